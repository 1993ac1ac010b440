// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CalibrationDialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <cmath>

#include "common/ProgramSettings.h"
#include "common/Notifier.h"
#include "measurement/InputCalibrationStore.h"

namespace ws {

namespace {

// The time between two reads of the recording. A block is 4096 samples, about 85 ms at 48 kHz, so
// at that rate successive blocks overlap and no part of the signal is skipped.
constexpr int kTickMs = 60;

// Readings are level x Input Gain x (75 + Fine Calib.).
double ReadingScale(const CalibrationSliders& sliders) { return sliders.inputGain * (75.0 + sliders.fineCal); }

}  // namespace

// Rounds before formatting, so that a small negative value can be caught once it has become zero:
// -0.004 with two decimals rounds to -0.0, is replaced by 0.0 and gives "0.00". The C locale keeps
// the decimal point whatever the user's language.
QString CalibrationNumber(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0) rounded = 0.0;  // and not -0.0
    return QLocale::c().toString(rounded, 'f', decimals);
}

// Builds the form and leaves the dialog waiting for measure(). From there the timer calls tick()
// until finish() works out the result, and only accept() applies and stores it.
CalibrationDialog::CalibrationDialog(CalibrationControls controls, Notifier& notifier, QWidget* parent)
    : QDialog(parent), controls_(std::move(controls)), notifier_(notifier) {
    setObjectName(QStringLiteral("CalibrationDialog"));
    setWindowTitle(QStringLiteral("Calibrate Input"));
    auto* intro = new QLabel(QStringLiteral("Feed a steady sine of known level, 30 Hz to 6 kHz, into the input device and enter its "
                                            "level. Wheelsight measures it for 2 s and sets Fine Calib. (and Input Gain where needed) "
                                            "so that Input Level reads that level."),
                             this);
    intro->setWordWrap(true);
    device_ = new QLabel(this);
    level_ = new QLineEdit(QStringLiteral("20"), this);
    level_->setObjectName(QStringLiteral("CalibrationLevel"));
    level_->setToolTip(QStringLiteral("mV, 0.1 to 1000"));
    // Typing takes the red mark away at once; the new text is not checked until the next
    // measurement.
    connect(level_, &QLineEdit::textEdited, this, [this] { markLevel(false); });
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("CalibrationUnit"));
    // measure() takes index 1 as RMS, so the order of these items matters.
    unit_->addItems({QStringLiteral("peak to peak (as the meter shows)"), QStringLiteral("RMS")});
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("CalibrationResult"));
    result_->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Input device:"), device_);
    // Alt and the underlined letter reach each field (the form makes each label its field's
    // buddy) and each button.
    form->addRow(QStringLiteral("&Known level (mV):"), level_);
    form->addRow(QStringLiteral("&Given as:"), unit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Not every platform theme gives the standard buttons access keys.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    // A button with the action role triggers neither accepted nor rejected, so it needs its own
    // connection and leaves the dialog open.
    measure_ = buttons->addButton(QStringLiteral("&Measure"), QDialogButtonBox::ActionRole);
    // Enter measures first; finish() passes the default on to OK when there is something to keep.
    measure_->setDefault(true);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setEnabled(false);
    connect(measure_, &QPushButton::clicked, this, &CalibrationDialog::measure);
    connect(buttons, &QDialogButtonBox::accepted, this, &CalibrationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(result_);
    layout->addWidget(buttons);
    setMinimumWidth(420);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &CalibrationDialog::tick);
    const QString device = controls_.device();
    device_->setText(device.isEmpty() ? QStringLiteral("(none records)") : device);
    if (const std::optional<InputCalibration> kept = DeviceCalibration(device))
        result_->setText(QStringLiteral("This device was %1.").arg(CalibrationText(*kept)));
}

void CalibrationDialog::markLevel(bool wrong) {
    level_->setStyleSheet(wrong ? QStringLiteral("QLineEdit { border: 2px solid rgb(208, 0, 0); }") : QString());
    level_->setProperty("wrong", wrong);
}

// Both checks come before any state changes, so a refused start leaves an earlier result in place
// and OK still able to keep it.
void CalibrationDialog::measure() {
    QString refusal;
    const std::optional<KnownLevel> known =
        ReadKnownLevel(level_->text(), unit_->currentIndex() == 1 ? KnownLevel::Unit::Rms : KnownLevel::Unit::PeakToPeak, refusal);
    if (!known) {
        markLevel(true);
        level_->setFocus();
        notifier_.showWarning(refusal);
        return;
    }
    markLevel(false);
    CalibrationBlock block{};
    // This block only proves that samples arrive and is not measured. With no device the read is
    // not tried at all.
    if (controls_.device().isEmpty() || !controls_.readBlock(block)) {
        notifier_.showWarning(QStringLiteral("Nothing records: choose the input device and switch STOP off, then calibrate."));
        return;
    }
    // The level is copied here, so editing the field while the measurement runs does not change
    // what it is compared with.
    known_ = *known;
    // An earlier result is dropped with OK disabled, so it cannot be kept under the new level.
    measured_.reset();
    ok_->setEnabled(false);
    device_->setText(controls_.device());
    blocks_.clear();
    // For 2 s this is 2000 / 60 = 33.3, rounded to 33 ticks.
    ticksLeft_ = static_cast<int>(std::lround(kCalibrationSeconds * 1000.0 / kTickMs));
    // Stays off until finish(), so a second click cannot clear the blocks halfway.
    measure_->setEnabled(false);
    result_->setText(QStringLiteral("Measuring for 2 s..."));
    timer_.start();
}

void CalibrationDialog::tick() {
    CalibrationBlock block{};
    // A failed read adds no block but still uses up a tick, so the measurement ends on time even
    // if the recording stops meanwhile.
    if (controls_.readBlock(block)) blocks_.push_back(block);
    if (--ticksLeft_ <= 0) finish();
}

// On refusal measured_ stays empty and OK disabled, while Measure is available again for another
// try.
void CalibrationDialog::finish() {
    timer_.stop();
    measure_->setEnabled(true);
    const CalibrationSliders before = controls_.sliders();
    const CalibrationOutcome outcome = CalibrateInput(blocks_, known_, before);
    if (!outcome.sliders) {
        result_->setText(QStringLiteral("Not calibrated: %1").arg(outcome.refusal));
        notifier_.showWarning(outcome.refusal);
        return;
    }
    measured_ = InputCalibration{controls_.device(), *outcome.sliders, known_, QDate::currentDate()};
    // With Input Gain unchanged at 1.00 and Fine Calib. going from 10 to 20, this is 95 / 85 =
    // 1.1176, so 100.0 mV becomes 111.8 mV in the text below.
    const double factor = ReadingScale(*outcome.sliders) / ReadingScale(before);
    result_->setText(QStringLiteral("Input Gain %1, Fine Calib. %2 (a %3 Hz sine). Readings change by the factor %4: what reads 100.0 mV pp "
                                    "now reads %5 mV pp once calibrated. OK keeps this calibration.")
                         .arg(CalibrationNumber(outcome.sliders->inputGain, 2), CalibrationNumber(outcome.sliders->fineCal, 2),
                              CalibrationNumber(outcome.frequency, 0), CalibrationNumber(factor, 4), CalibrationNumber(100.0 * factor, 1)));
    ok_->setEnabled(true);
    ok_->setDefault(true);
}

void CalibrationDialog::accept() {
    // Without a result the dialog stays open and nothing is set or stored.
    if (!measured_) return;
    controls_.apply(measured_->sliders);
    StoreCalibration(*OpenProgramSettings(), *measured_);
    QDialog::accept();
}

// An empty name means that no device records, so the settings are not opened for it.
std::optional<InputCalibration> DeviceCalibration(const QString& device) {
    if (device.isEmpty()) return std::nullopt;
    return StoredCalibration(*OpenProgramSettings(), device);
}

}  // namespace ws
