// SPDX-License-Identifier: GPL-3.0-or-later
// The recording reader over libsndfile: any file is either refused with a message or gives
// samples that are all finite numbers, however the file was damaged.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "measurement/audio/RecordingFile.h"

using namespace ws;

namespace {

// Enough to pass several of the reader's blocks without letting a claimed length of hours
// slow the run.
constexpr std::int64_t kMostSamples = 1 << 16;
constexpr std::size_t kBlock = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::Files files;
    const QString input = files.write(QStringLiteral("input"), data, size);

    QString error;
    const auto recording = RecordingFile::open(input, 0, false, error);
    if (!recording) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(recording->frames() >= 0);
    std::vector<float> block(kBlock);
    for (std::int64_t done = 0; done < std::min(recording->frames(), kMostSamples); done += kBlock) {
        recording->render(block.data(), block.size());
        for (const float sample : block) FUZZ_CHECK(std::isfinite(sample));
    }
    return 0;
}
