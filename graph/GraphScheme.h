// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours of the level graph in its two schemes: 0 for the dark screen, 1 for paper.
#include <array>

#include "common/Rgb.h"

namespace ws {

struct GraphSchemeColours {
    Rgb Background;    // the whole area and the opaque box behind every text
    Rgb PedalBand;     // behind tonewheels 1 to 12
    Rgb MajorGrid;     // every fifth grid line
    Rgb MinorGrid;
    Rgb SelectedLine;  // the vertical line of the selected tonewheel
    Rgb LabelText;     // grid numbers
    Rgb TitleText;     // axis titles
};

// The four curves in drawing order, each from one table column.
enum GraphCurve : int { CurveFactory, CurveReference, CurveMeasured, CurveDistortion, kGraphCurveCount };

// Row 0 the screen scheme, row 1 the print scheme.
inline constexpr std::array<GraphSchemeColours, 2> GraphScheme = {{
    {Rgb(16, 32, 16), Rgb(16, 56, 16), Rgb(88, 88, 88), Rgb(64, 64, 64), Rgb(160, 160, 160), Rgb(160, 160, 160),
     Rgb(255, 255, 0)},
    {Rgb(255, 255, 255), Rgb(240, 240, 240), Rgb(144, 144, 144), Rgb(208, 208, 208), Rgb(64, 64, 64),
     Rgb(160, 160, 160), Rgb(0, 0, 0)},
}};

inline constexpr std::array<std::array<Rgb, kGraphCurveCount>, 2> CurveColors = {{
    {Rgb(95, 158, 160), Rgb(255, 208, 0), Rgb(0, 255, 0), Rgb(255, 0, 255)},
    {Rgb(32, 178, 170), Rgb(208, 144, 0), Rgb(0, 128, 0), Rgb(148, 0, 211)},
}};

// The dots of the selected tonewheel, in every curve and scheme.
inline constexpr Rgb kSelectedDotColour = kWhite;

// The colours of a scheme: 0 is the screen, any other the print scheme.
constexpr const GraphSchemeColours& SchemeColours(int Scheme) { return GraphScheme[Scheme == 0 ? 0 : 1]; }
constexpr Rgb CurveColour(int Scheme, GraphCurve curve) { return CurveColors[Scheme == 0 ? 0 : 1][curve]; }

}  // namespace ws
