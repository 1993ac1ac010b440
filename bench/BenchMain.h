// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main of every benchmark program: runs the benchmarks with this program's default
// arguments, which any argument given on the command line overrides (a later flag wins).
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

namespace ws {

inline int RunBenchmarks(int argc, char** argv, std::initializer_list<const char*> defaults = {}) {
    std::vector<char*> arguments{argv[0]};
    for (const char* flag : defaults) arguments.push_back(const_cast<char*>(flag));
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace ws
