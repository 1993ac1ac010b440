// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowLayout.h"

#include <algorithm>

namespace ws {
namespace {

// The views' designed sizes: the growth is shared among them in these proportions.
constexpr int kGraphHeight = 341;
constexpr int kBottomViewsHeight = 238;
constexpr int kScopeWidth = 258;
constexpr int kSpectrumWidth = 483;

}  // namespace

MainWindowLayout LayOutMainWindow(QSize size, QSize designed) {
    const int dx = std::max(size.width() - designed.width(), -kMostNarrowing);
    const int dy = std::max(size.height() - designed.height(), 0);
    // Taller: graph and the views below it in proportion to their heights.
    const int dyGraph = dy * kGraphHeight / (kGraphHeight + kBottomViewsHeight);
    const int dyBottom = dy - dyGraph;
    // Wider: the scope and the spectrum in proportion to their widths. Narrower: the spectrum
    // alone, since the deviation meter under the scope keeps the scope panel's designed width.
    const int dxScope = dx > 0 ? dx * kScopeWidth / (kScopeWidth + kSpectrumWidth) : 0;
    const int dxSpectrum = dx - dxScope;

    MainWindowLayout l;
    l.AbPanel1 = QRect(228, 7, 869 + dx, 361 + dyGraph);
    l.DrawingBox = QRect(10, 10, 766 + dx, kGraphHeight + dyGraph);
    l.legendLeft = 784 + dx;
    l.AbRockerSwitchEdit = QRect(l.legendLeft, 117, 75, 33);
    // The slider stands at the panel's bottom edge, as designed.
    l.SliderScale = QRect(l.legendLeft, 164 + dyGraph, 75, 183);
    l.AbPanel2 = QRect(228, 375 + dyGraph, 278 + dxScope, 200 + dyBottom);
    l.PaintBoxScope = QRect(10, 10, kScopeWidth + dxScope, 180 + dyBottom);
    l.AbHMeterDeviation = QRect(228, 581 + dy, 278, 52);
    l.AbPanel3 = QRect(511 + dxScope, 375 + dyGraph, 586 + dxSpectrum, 258 + dyBottom);
    l.PaintBoxFFT = QRect(10, 10, kSpectrumWidth + dxSpectrum, kBottomViewsHeight + dyBottom);
    l.LogFFTswitch = QRect(500 + dxSpectrum, 110 + dyBottom / 2, 76, 33);
    return l;
}

}  // namespace ws
