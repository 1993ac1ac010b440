// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Actions > "Calibrate Input...": the user feeds a steady sine of known level into the input
// device that records, enters the level (mV peak to peak, as the meter shows it, or RMS), and
// the dialog measures it for 2 s and works out Fine Calib. (and Input Gain where Fine Calib.
// alone cannot reach it) so that the reading equals it. It shows the result; OK sets the sliders
// and keeps the calibration for the device, by the name it is remembered by, with its date;
// Cancel leaves the calibration there was.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "measurement/InputCalibration.h"

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;

namespace ws {

class Notifier;

// What the dialog works with, wired by the main window.
struct CalibrationControls {
    // The newest 4096 samples of the recording; false when nothing records or STOP is on.
    std::function<bool(CalibrationBlock&)> readBlock;
    std::function<CalibrationSliders()> sliders;          // "Input Gain" and "Fine Calib." now
    std::function<void(const CalibrationSliders&)> apply;  // sets both sliders
    std::function<QString()> device;                      // the device that records, without "&"
};

class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    CalibrationDialog(CalibrationControls controls, Notifier& notifier, QWidget* parent = nullptr);

    // Starts the 2 s measurement with the level entered ("Measure"); a level that is not one is
    // refused with the field marked.
    void measure();
    // OK: sets the sliders to the result and keeps it.
    void accept() override;

private:
    void tick();
    void finish();
    void markLevel(bool wrong);

    CalibrationControls controls_;
    Notifier& notifier_;
    QLabel* device_;
    QLineEdit* level_;
    QComboBox* unit_;
    QLabel* result_;
    QPushButton* measure_;
    QPushButton* ok_;
    QTimer timer_;
    std::vector<CalibrationBlock> blocks_;
    int ticksLeft_ = 0;
    KnownLevel known_;
    std::optional<InputCalibration> measured_;  // measured, kept on OK
};

// "1.00", never "-0.00".
QString CalibrationNumber(double value, int decimals);

// The calibration kept for device in the program's settings, if any.
std::optional<InputCalibration> DeviceCalibration(const QString& device);

}  // namespace ws
