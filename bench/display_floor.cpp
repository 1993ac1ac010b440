// SPDX-License-Identifier: GPL-3.0-or-later
// Not a benchmark: the least that showing what the program shows costs on this machine. A window
// of the main window's size repaints the scope's and the spectrum's areas from still images every
// 60 ms and, given a device name, keeps a recording from that device open as the program does;
// nothing is measured or drawn. bench/cpu-while-measuring --floor runs it in the program's place,
// so that the program's figure can be read against what no program doing its job goes below.
// Usage: wheelsight-display-floor [device name]
#include <QApplication>
#include <QImage>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "app/widgets/PaintBox.h"
#include "measurement/audio/PortAudioDevices.h"
#include "measurement/audio/RecordingRing.h"

namespace {

// As the main window (app/Vireo_Analyzer_main.cpp) lays them out: its client area, and the two
// views that change every tick, placed in their panels.
const QSize kClient(1106, 661);
const QRect kScope(238, 385, 258, 180);
const QRect kSpectrum(521, 385, 483, 238);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(kClient);
    const std::array<QRect, 2> places = {kScope, kSpectrum};
    std::array<QImage, 2> images;
    std::array<ws::PaintBox*, 2> views{};
    for (std::size_t i = 0; i < places.size(); ++i) {
        images[i] = QImage(places[i].size(), QImage::Format_RGB32);
        images[i].fill(Qt::darkGreen);
        views[i] = new ws::PaintBox(&window);
        views[i]->setGeometry(places[i]);
        views[i]->setBitmap(&images[i]);
    }
    window.show();

    ws::RecordingRing ring;
    std::vector<std::unique_ptr<ws::DeviceSource>> devices;
    if (argc > 1) {
        const QString name = QString::fromLocal8Bit(argv[1]);
        devices = ws::ListPortAudioDevices();
        const auto device = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d->name() == name; });
        if (device == devices.end() || !(*device)->start(ring)) {
            QTextStream(stderr) << "cannot record from " << name << '\n';
            return 1;
        }
    }

    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        for (ws::PaintBox* view : views) view->update();
    });
    tick.start(60);
    return app.exec();
}
