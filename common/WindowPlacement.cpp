// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>

namespace ws {
namespace {

// Keeps frames reachable on the screens and finds places for new ones. The functions that place or
// size frames work only on the rectangles passed in; the last two ask Qt for the screens and the
// platform. ArrangeFirstStart builds on PlaceBeside, which tries the sides of a window and then
// searches the whole screen. PlaceBeside and TitleBarOnScreen clamp through the same helpers.
// QRect's right() and bottom() are the last pixels inside, hence the ones added and subtracted
// throughout.
constexpr int kGripWidth = 100;
// Pixels between the places tried when no place beside is free.
constexpr int kSearchStep = 8;

// Pixels between two rectangles, as the larger of the horizontal and vertical gaps; 0 when they
// meet.
int gap(const QRect& a, const QRect& b) {
    const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return std::max(dx, dy);
}

// The start of a span of length that lies inside [first, first + room) where it fits, nearest
// to wanted.
int within(int wanted, int length, int first, int room) {
    // Also keeps the bounds of std::clamp in order, which it requires. A span of 300 wanted at
    // 1900 in a room of 1920 from 0 starts at 1620.
    if (length >= room) return first;
    return std::clamp(wanted, first, first + room - length);
}

QPoint inside(const QRect& screen, QPoint wanted, const QSize& size) {
    return {within(wanted.x(), size.width(), screen.left(), screen.width()),
            within(wanted.y(), size.height(), screen.top(), screen.height())};
}

}  // namespace

QPoint TitleBarOnScreen(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty()) return frame.topLeft();
    const QRect titleBar(frame.left(), frame.top(), frame.width(), kTitleBarHeight);
    // A frame narrower than the grip could never show that many pixels, so its whole width is
    // asked for instead.
    const int grip = std::min(kGripWidth, frame.width());
    for (const QRect& screen : screens) {
        const QRect onScreen = titleBar.intersected(screen);
        if (onScreen.width() >= grip && onScreen.height() >= kTitleBarHeight / 2) return frame.topLeft();
    }
    const auto nearest = std::min_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
        return gap(titleBar, a) < gap(titleBar, b);
    });
    // Clamps the whole frame, not just its title bar. A frame larger than the screen gets the
    // screen's top or left edge, so the title bar stays in view.
    return inside(*nearest, frame.topLeft(), frame.size());
}

int HeightOnScreen(int height, const QRect& screen) { return std::min(height, screen.height() - kTitleBarHeight); }

QPoint PlaceBeside(const QRect& beside, const QSize& size, const QRect& screen, const QList<QRect>& instruments) {
    const QPoint right(beside.right() + 1, beside.top());
    struct Side {
        QPoint corner;
        bool besides;  // true: slides up or down along beside's edge, false: left or right
    };
    const Side sides[] = {{right, true},
                          {QPoint(beside.left(), beside.bottom() + 1), false},
                          {QPoint(beside.left() - size.width(), beside.top()), true}};
    for (const Side& side : sides) {
        // Slid along beside's edge as far as needed to stay on the screen.
        QPoint place = side.corner;
        if (side.besides) place.setY(within(place.y(), size.height(), screen.top(), screen.height()));
        else place.setX(within(place.x(), size.width(), screen.left(), screen.width()));
        // A frame too large for the screen was put at its first pixel by within and fails here, as
        // does one without room on this side.
        if (screen.contains(QRect(place, size))) return place;
    }

    using Score = std::tuple<int, std::int64_t, std::int64_t>;  // instruments, their area, distance²
    // The tuple compares count first, then area, then distance. The highest count as the start
    // lets the first place tried win over it.
    Score best{std::numeric_limits<int>::max(), 0, 0};
    QPoint bestPlace = inside(screen, right, size);
    const QPoint last = inside(screen, screen.bottomRight(), size);
    // The step is cut short at last, so the far edges are tried too: with last.x() at 1420, x goes
    // 1408, 1416, 1420. The loops end by the breaks on equality, and run once where the frame
    // leaves no room to move.
    for (int y = screen.top();; y = std::min(y + kSearchStep, last.y())) {
        for (int x = screen.left();; x = std::min(x + kSearchStep, last.x())) {
            const QRect place(QPoint(x, y), size);
            Score score{0, 0, 0};
            for (const QRect& instrument : instruments) {
                const QRect covered = place.intersected(instrument);
                if (covered.isEmpty()) continue;
                ++std::get<0>(score);
                std::get<1>(score) += std::int64_t{covered.width()} * covered.height();
            }
            const std::int64_t dx = x - right.x(), dy = y - right.y();
            std::get<2>(score) = dx * dx + dy * dy;
            // Strictly less, so among equal scores the topmost, then leftmost place stays.
            if (score < best) {
                best = score;
                bestPlace = place.topLeft();
            }
            if (x == last.x()) break;
        }
        if (y == last.y()) break;
    }
    return bestPlace;
}

FirstPlaces ArrangeFirstStart(const QRect& screen, const QRect& main, int mainMinimumWidth, QSize table, int tableMinimumWidth,
                              const QList<QRect>& instruments) {
    const QPoint beside = PlaceBeside(main, table, screen, instruments);
    const QRect besideFrame(beside, table);
    // PlaceBeside may have fallen back to its search, whose result can cover the main window, so
    // the overlap is checked too.
    if (screen.contains(main) && screen.contains(besideFrame) && !besideFrame.intersects(main)) return {main, besideFrame};
    // Both at their sizes, the main window moved left just as far as the table needs.
    const QRect slid = main.translated(std::min(0, screen.right() + 1 - table.width() - main.right() - 1), 0);
    const QRect right(QPoint(slid.right() + 1, slid.top()), table);
    if (screen.contains(slid) && screen.contains(right)) return {slid, right};
    // Needs mainMinimumWidth no greater than main's width. With a screen of 1280, a table of 600
    // and a minimum of 700, main gets 700 and the table the remaining 580.
    const int mainWidth = std::clamp(screen.width() - table.width(), mainMinimumWidth, main.width());
    const QRect narrowMain(screen.topLeft(), QSize(mainWidth, std::min(main.height(), screen.height())));
    const QRect tableBeside(narrowMain.right() + 1, screen.top(), std::min(table.width(), screen.right() - narrowMain.right()),
                            screen.height());
    if (tableBeside.width() >= tableMinimumWidth) return {narrowMain, tableBeside};
    return {main, besideFrame};
}

int MainWidthBesideTable(const QRect& main, int mainMinimumWidth, const QRect& table) {
    // A table starting at or left of main's left edge can't be cleared by narrowing, so the width
    // stays.
    if (!main.intersects(table) || table.left() <= main.left()) return main.width();
    return std::clamp(table.left() - main.left(), std::min(mainMinimumWidth, main.width()), main.width());
}

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    return areas;
}

// Compared by prefix, because Qt's Wayland plugins also go by longer names such as wayland-egl.
bool WindowPositionsKnown() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace ws
