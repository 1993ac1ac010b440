// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Selecting tonewheels and drawing levels with the mouse in the level graph. The main window's
// DrawingBox handlers gather the pointer, the buttons held, the EDIT switch and Rec Shift and
// call this; it writes the table, redraws GraphBitmap and says what the readouts show.
#include <QString>
#include <optional>

#include "graph/ScreenGraph.h"
#include "table/LevelTable.h"
#include "measurement/MeasurementState.h"

namespace ws {

// The mouse buttons held during a pointer event; other buttons and keys do not matter.
struct PointerButtons {
    bool Left = false;
    bool Right = false;
};

// What the main window shows after a pointer event that selected a tonewheel.
struct GraphPointerReadouts {
    int Tonewheel = 0;     // the tonewheel selected, 1 to 91
    QString LabelTGnum;    // its number
    QString LabelTGlevel;  // its Level cell followed by " mV"
};

class GraphEditing {
public:
    // All three are owned by the measuring session and outlive this object. The pointer maps
    // through the screen graph's geometry, the layout of the last graph drawing.
    GraphEditing(LevelTable& table, MeasurementState& state, ScreenGraph& screenGraph);

    // A button went down: the same as a move with the buttons now held. The first button down
    // begins a stroke: everything it writes until the last button is up again (or endStroke, or
    // a command's step) is one step of the table's history, "Draw Levels", together with what the
    // ticks measured meanwhile. Once ended, the drag draws nothing more until the next press.
    std::optional<GraphPointerReadouts> DrawingBoxMouseDown(PointerButtons Shift, int X, int Y, bool EditOn,
                                                            double RecShift);
    // Pointer (X, Y) in GraphBitmap's pixels, possibly outside it while dragging. With no left or
    // right button held nothing happens (nullopt). Otherwise the tonewheel under the pointer is
    // selected: GraphBitmap is redrawn with it highlighted (copy it to DrawingBox), the table
    // moves to its row and SelectedTonewheel becomes it. With the left button held, EditOn, a
    // tonewheel above the pedal range and the pointer below the top edge, its Scaled cell first
    // becomes the level at the pointer and its Level cell that level unscaled by RecShift
    // (per cent, -50 to 50).
    std::optional<GraphPointerReadouts> DrawingBoxMouseMove(PointerButtons Shift, int X, int Y, bool EditOn,
                                                            double RecShift);
    // A button was released; stillHeld are the buttons held after it. The next tick rescales the
    // Scaled column from the Level column. With no button held the stroke ends.
    void DrawingBoxMouseUp(PointerButtons stillHeld = {});
    // Ends the stroke as if every button were released: the window was deactivated or lost the
    // focus, or a message box is about to open and would swallow the release.
    void endStroke();

private:
    void WriteLevel(int n, int Y, double RecShift);

    LevelTable& table_;
    MeasurementState& state_;
    ScreenGraph& screenGraph_;
    bool dragging_ = false;  // a stroke of this drag was begun and its last button is still held
};

}  // namespace ws
