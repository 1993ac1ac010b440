// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowArrangement.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "common/WindowPlacement.h"

namespace ws {
namespace {

// Puts a framed window's frame at frameTopLeft. QWidget::move() places a window on X11 by its
// client area; a position of the frame is one the window manager honours as such.
void placeFrame(QWidget& window, QPoint frameTopLeft) { window.windowHandle()->setFramePosition(frameTopLeft); }

}  // namespace

QRect FramedWindow(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (frame != window.geometry()) return frame;
    constexpr int border = 4;
    return QRect(window.pos(), window.size() + QSize(2 * border, kTitleBarHeight + border));
}

void WhenFramed(QWidget& main, QWidget& table, std::function<void()> arrange) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        arrange();
        return;
    }
    auto* wait = new QTimer(&main);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(wait, &QTimer::timeout, &main, [&main, &table, wait, waited, arrange = std::move(arrange)] {
        const bool framed = !main.windowHandle()->frameMargins().isNull() && !table.windowHandle()->frameMargins().isNull();
        if (!framed && !waited.hasExpired(2000)) return;
        wait->deleteLater();
        arrange();
    });
    wait->start(20);
}

QPoint TablePlaceBeside(const QWidget& main, const QWidget& table, const QList<QRect>& instruments) {
    return PlaceBeside(FramedWindow(main), FramedWindow(table).size(), main.screen()->availableGeometry(), instruments);
}

void ArrangeAtFirstStart(QWidget& main, QWidget& table, const QList<QRect>& instruments) {
    const QRect mainFrame = FramedWindow(main);
    const QSize mainBorders = mainFrame.size() - main.size();
    const QSize tableFrame = FramedWindow(table).size();
    const QSize tableBorders = tableFrame - table.size();
    const FirstPlaces places = ArrangeFirstStart(main.screen()->availableGeometry(), mainFrame, main.minimumWidth() + mainBorders.width(),
                                                 tableFrame, table.minimumWidth() + tableBorders.width(), instruments);
    // Resized first: a resize puts the window back where it was last placed by its client area.
    main.resize(places.main.size() - mainBorders);
    placeFrame(main, places.main.topLeft());
    table.resize(places.table.size() - tableBorders);
    placeFrame(table, places.table.topLeft());
}

void KeepBesideTable(QWidget& main, QWidget& table) {
    const QRect mainFrame = FramedWindow(main);
    const int borders = mainFrame.width() - main.width();
    const QRect tableFrame = FramedWindow(table);
    const int frameWidth = MainWidthBesideTable(mainFrame, main.minimumWidth() + borders, tableFrame);
    if (frameWidth < mainFrame.width()) main.resize(frameWidth - borders, main.height());
    // The table was narrowed to the screen's edge by its client area, which its frame's border
    // then pushes past it.
    const int past = tableFrame.right() - table.screen()->availableGeometry().right();
    if (past > 0) table.resize(std::max(table.minimumWidth(), table.width() - past), table.height());
    placeFrame(main, mainFrame.topLeft());
}

}  // namespace ws
