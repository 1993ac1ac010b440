// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/InputCalibrationStore.h"

#include <QSettings>
#include <cmath>
#include <vector>

namespace ws {

namespace {

// An array, not a group per device: device names hold "/" and "\", which QSettings reads as
// group separators.
constexpr char kArray[] = "InputCalibrations";

// Reads the element that setArrayIndex last selected, so the array must be open and its index set
// first. One bad field rejects the whole entry.
std::optional<InputCalibration> ReadEntry(QSettings& store) {
    bool gainOk = false, fineOk = false, levelOk = false;
    InputCalibration entry;
    entry.device = store.value(QStringLiteral("Device")).toString();
    entry.sliders.inputGain = store.value(QStringLiteral("InputCal")).toDouble(&gainOk);
    entry.sliders.fineCal = store.value(QStringLiteral("InputFine")).toDouble(&fineOk);
    entry.against.milliVolts = store.value(QStringLiteral("Level")).toDouble(&levelOk);
    // Any text other than exactly "RMS", a missing key included, reads as peak to peak and does
    // not make the entry invalid.
    entry.against.unit = store.value(QStringLiteral("Unit")).toString() == QLatin1String("RMS") ? KnownLevel::Unit::Rms : KnownLevel::Unit::PeakToPeak;
    entry.date = QDate::fromString(store.value(QStringLiteral("Date")).toString(), Qt::ISODate);
    const bool valid = gainOk && fineOk && levelOk && entry.date.isValid() && !entry.device.isEmpty() && std::isfinite(entry.sliders.inputGain) &&
                       std::isfinite(entry.sliders.fineCal);
    if (!valid) return std::nullopt;
    return entry;
}

std::vector<InputCalibration> ReadAll(QSettings& store) {
    std::vector<InputCalibration> entries;
    const int count = store.beginReadArray(QLatin1String(kArray));
    for (int i = 0; i < count; ++i) {
        store.setArrayIndex(i);
        // Damaged entries are dropped here, and since StoreCalibration rewrites the array from
        // this list, the next save removes them from the settings as well.
        if (std::optional<InputCalibration> entry = ReadEntry(store)) entries.push_back(*entry);
    }
    store.endArray();
    return entries;
}

}  // namespace

std::optional<InputCalibration> StoredCalibration(QSettings& store, const QString& device) {
    for (const InputCalibration& entry : ReadAll(store))
        if (entry.device == device) return entry;
    return std::nullopt;
}

QString CalibrationInUse(QSettings& store, const QString& device, const CalibrationSliders& sliders) {
    const std::optional<InputCalibration> kept = device.isEmpty() ? std::nullopt : StoredCalibration(store, device);
    // Compared exactly: with 10 kept, a Fine Calib. of 10.01 already gives an empty text, and
    // setting it back to 10 brings the text back.
    if (!kept || kept->sliders.inputGain != sliders.inputGain || kept->sliders.fineCal != sliders.fineCal) return {};
    return CalibrationText(*kept);
}

void StoreCalibration(QSettings& store, const InputCalibration& calibration) {
    std::vector<InputCalibration> entries = ReadAll(store);
    std::erase_if(entries, [&](const InputCalibration& entry) { return entry.device == calibration.device; });
    entries.push_back(calibration);
    // The array may shrink: with three stored entries, one of them damaged, recalibrating a known
    // device writes two, and without this the third element's keys would stay behind.
    store.remove(QLatin1String(kArray));
    store.beginWriteArray(QLatin1String(kArray), static_cast<int>(entries.size()));
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        const InputCalibration& entry = entries[static_cast<std::size_t>(i)];
        store.setArrayIndex(i);
        store.setValue(QStringLiteral("Device"), entry.device);
        store.setValue(QStringLiteral("InputCal"), entry.sliders.inputGain);
        store.setValue(QStringLiteral("InputFine"), entry.sliders.fineCal);
        store.setValue(QStringLiteral("Level"), entry.against.milliVolts);
        // ReadEntry tests for this exact "RMS"; a different spelling here would turn RMS levels
        // into peak to peak when read back.
        store.setValue(QStringLiteral("Unit"), entry.against.unit == KnownLevel::Unit::Rms ? QStringLiteral("RMS") : QStringLiteral("pp"));
        store.setValue(QStringLiteral("Date"), entry.date.toString(Qt::ISODate));
    }
    store.endArray();
}

}  // namespace ws
