// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>

namespace ws {

// The windows' face: Tahoma, or its nearest installed stand-in. 11 pixels is 8 points at 96
// dots per inch, the size the layouts are made for; pixels keep them independent of the
// screen's resolution.
inline QFont programFont(int pixelSize = 11) {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace ws
