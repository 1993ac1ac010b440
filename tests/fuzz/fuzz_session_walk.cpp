// SPDX-License-Identifier: GPL-3.0-or-later
// The session's random walk with the fuzzer choosing the actions: five bytes an action (which
// one, and its argument), at most 300 actions an input. Any broken invariant aborts with the
// actions that led there.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstring>

#include "FuzzSupport.h"
#include "tests/session/SessionWalk.h"

using namespace ws;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The views draw texts, which need the platform's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kActionBytes = 5;
    constexpr std::size_t kMostActions = 300;
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir folder(base + QStringLiteral("/wheelsight-walk-XXXXXX"));
    FUZZ_CHECK(folder.isValid());
    SessionWalk walk(folder.path());
    for (std::size_t at = 0; at + kActionBytes <= size && at / kActionBytes < kMostActions; at += kActionBytes) {
        std::uint32_t argument = 0;
        std::memcpy(&argument, data + at + 1, sizeof argument);
        const QString broken = walk.act(data[at], argument);
        if (!broken.isEmpty()) {
            std::fprintf(stderr, "%s\n", broken.toLocal8Bit().constData());
            std::abort();
        }
    }
    return 0;
}
