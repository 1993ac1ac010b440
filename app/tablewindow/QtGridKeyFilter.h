// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>

#include "measurement/MeasurementState.h"

namespace ws {

// Watches the keys of the level grid and of its in-place editor (StringGridLevelsKeyDown):
// every key asks for a rescale, so a Level typed by hand reaches the Scaled column on the next
// tick, and the numeric keypad's decimal key always types ".", whatever the keyboard layout
// would give.
class GridKeyFilter : public QObject {
    Q_OBJECT
public:
    // The state is owned by the main window and outlives the grid.
    explicit GridKeyFilter(MeasurementState& state, QObject* parent = nullptr) : QObject(parent), state_(state) {}

signals:
    // A key was pressed in the grid or its editor, before either handles it.
    void keyPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MeasurementState& state_;
};

}  // namespace ws
