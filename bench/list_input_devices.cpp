// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the "Input Device" menu as the program builds it, one device a line: its number (the
// settings value AudioInputIdx) and its name. bench/cpu-while-measuring finds the device to
// remember this way, since the PortAudio devices differ from one machine to the next.
// Usage: wheelsight-input-devices [--demo]
#include <QCoreApplication>
#include <QTextStream>

#include "common/Notifier.h"
#include "measurement/audio/AudioDevices.h"

namespace {

struct StderrNotifier final : ws::Notifier {
    void showWarning(const QString& text) override { QTextStream(stderr) << text << '\n'; }
    void showError(const QString& text) override { QTextStream(stderr) << text << '\n'; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    StderrNotifier notifier;
    ws::AudioDeviceOptions options;
    options.demo = QCoreApplication::arguments().contains(QStringLiteral("--demo"));
    auto library = ws::createRecordingEngine(options, notifier);
    QTextStream out(stdout);
    ws::AudioDeviceInfo info;
    for (int device = 0; library->recordDeviceInfo(device, info); ++device) out << device << '\t' << info.name << '\n';
    return 0;
}
