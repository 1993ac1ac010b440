// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CalibrationDialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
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

constexpr int kTickMs = 60;

QString Number(double value, int decimals) { return QLocale::c().toString(value, 'f', decimals); }

}  // namespace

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
    level_ = new QDoubleSpinBox(this);
    level_->setObjectName(QStringLiteral("CalibrationLevel"));
    level_->setRange(0.1, 1000.0);
    level_->setDecimals(1);
    level_->setValue(20.0);
    level_->setSuffix(QStringLiteral(" mV"));
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("CalibrationUnit"));
    unit_->addItems({QStringLiteral("peak to peak (as the meter shows)"), QStringLiteral("RMS")});
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("CalibrationResult"));
    result_->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Input device:"), device_);
    // Alt and the underlined letter reach each field (the form makes each label its field's
    // buddy) and each button.
    form->addRow(QStringLiteral("&Known level:"), level_);
    form->addRow(QStringLiteral("&Given as:"), unit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Close"));
    measure_ = buttons->addButton(QStringLiteral("&Measure"), QDialogButtonBox::ActionRole);
    measure_->setDefault(true);
    connect(measure_, &QPushButton::clicked, this, &CalibrationDialog::measure);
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

void CalibrationDialog::measure() {
    CalibrationBlock block{};
    if (controls_.device().isEmpty() || !controls_.readBlock(block)) {
        notifier_.showWarning(QStringLiteral("Nothing records: choose the input device and switch STOP off, then calibrate."));
        return;
    }
    device_->setText(controls_.device());
    blocks_.clear();
    ticksLeft_ = static_cast<int>(std::lround(kCalibrationSeconds * 1000.0 / kTickMs));
    measure_->setEnabled(false);
    result_->setText(QStringLiteral("Measuring for 2 s..."));
    timer_.start();
}

void CalibrationDialog::tick() {
    CalibrationBlock block{};
    if (controls_.readBlock(block)) blocks_.push_back(block);
    if (--ticksLeft_ <= 0) finish();
}

void CalibrationDialog::finish() {
    timer_.stop();
    measure_->setEnabled(true);
    const KnownLevel known{level_->value(), unit_->currentIndex() == 1 ? KnownLevel::Unit::Rms : KnownLevel::Unit::PeakToPeak};
    const CalibrationOutcome outcome = CalibrateInput(blocks_, known, controls_.sliders());
    if (!outcome.sliders) {
        result_->setText(QStringLiteral("Not calibrated."));
        notifier_.showWarning(outcome.refusal);
        return;
    }
    controls_.apply(*outcome.sliders);
    const InputCalibration calibration{controls_.device(), *outcome.sliders, known, QDate::currentDate()};
    StoreCalibration(*OpenProgramSettings(), calibration);
    result_->setText(QStringLiteral("Input Gain %1, Fine Calib. %2 (a %3 Hz sine): %4.")
                         .arg(Number(outcome.sliders->inputGain, 2), Number(outcome.sliders->fineCal, 2), Number(outcome.frequency, 0),
                              CalibrationText(calibration)));
}

std::optional<InputCalibration> DeviceCalibration(const QString& device) {
    if (device.isEmpty()) return std::nullopt;
    return StoredCalibration(*OpenProgramSettings(), device);
}

QString CalibrationInUse(const QString& device, const CalibrationSliders& sliders) {
    const std::optional<InputCalibration> kept = DeviceCalibration(device);
    if (!kept || kept->sliders.inputGain != sliders.inputGain || kept->sliders.fineCal != sliders.fineCal) return {};
    return CalibrationText(*kept);
}

}  // namespace ws
