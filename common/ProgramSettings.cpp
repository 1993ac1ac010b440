// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ProgramSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <cmath>

namespace ws {
namespace {

// A stored value is taken only when it reads as its type in full: an INI file gives every value
// back as text, the Windows registry gives integers as numbers.
void readInt(const QSettings& store, const char* key, int& target) {
    const QVariant stored = store.value(QLatin1String(key));
    // A missing key gives an invalid QVariant; returning here keeps the default the caller put in
    // target.
    if (!stored.isValid()) return;
    bool ok = false;
    // Text has to be a whole number once trimmed: " 40 " gives 40, while "12.5" or an empty text
    // sets ok to false and leaves target alone.
    const int value = stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toInt(&ok) : stored.toInt(&ok);
    if (ok) target = value;
}

void readDouble(const QSettings& store, const char* key, double& target) {
    const QVariant stored = store.value(QLatin1String(key));
    if (!stored.isValid()) return;
    bool ok = false;
    const double value = stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toDouble(&ok)
                                                               : stored.toDouble(&ok);
    if (ok && std::isfinite(value)) target = value;
}

// Leaves target untouched when the key is absent or does not read as a number, so in fresh
// settings an empty optional means that no place was stored.
void readPlace(const QSettings& store, const char* key, std::optional<int>& target) {
    int value = 0;
    bool present = false;
    const QVariant stored = store.value(QLatin1String(key));
    if (stored.isValid()) {
        value = stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toInt(&present) : stored.toInt(&present);
    }
    if (present) target = value;
}

void readText(const QSettings& store, const char* key, QString& target) {
    const QVariant stored = store.value(QLatin1String(key));
    // A missing key has no string type either, so this one test covers both absence and a wrong
    // type.
    if (stored.typeId() == QMetaType::QString) target = stored.toString();
}

}  // namespace

std::unique_ptr<QSettings> OpenProgramSettings() {
    return std::make_unique<QSettings>(QLatin1String(kSettingsOrganization), QLatin1String(kSettingsApplication));
}

void readProgramSettings(QSettings& store, ProgramSettings& values) {
    readInt(store, "MainFormTop", values.MainFormTop);
    readInt(store, "MainFormLeft", values.MainFormLeft);
    readDouble(store, "InputCal", values.InputCal);
    readDouble(store, "InputFine", values.InputFine);
    readInt(store, "AudioInputIdx", values.AudioInputIdx);
    readText(store, "AudioInputName", values.AudioInputName);
    readText(store, "LastTableUsed", values.LastTableUsed);
    // Tests whatever the field holds now, read or not: an empty name, or a table deleted since the
    // last run, ends as "(none)".
    if (!QFileInfo(values.LastTableUsed).isFile()) values.LastTableUsed = QStringLiteral("(none)");
    readPlace(store, "TableFormTop", values.TableForm.top);
    readPlace(store, "TableFormLeft", values.TableForm.left);
    readPlace(store, "TableFormHeight", values.TableForm.height);
    // Replaces the list outright; a missing key gives an empty list, which matches
    // writeProgramSettings removing the key when there are no recent tables.
    values.RecentTables = store.value(QStringLiteral("RecentTables")).toStringList();
    readText(store, "LastFolderUsed", values.LastFolderUsed);
    readDouble(store, "RecognitionWindow", values.RecognitionWindow);
}

void KeepWindowPlaces(ProgramSettings& values, const WindowPlace& main, const std::optional<WindowPlace>& table,
                      bool positionsKnown) {
    if (positionsKnown) {
        values.MainFormTop = main.top.value_or(values.MainFormTop);
        values.MainFormLeft = main.left.value_or(values.MainFormLeft);
    }
    // Stands outside the test above because only tops and lefts depend on positionsKnown.
    values.MainFormHeight = main.height.value_or(values.MainFormHeight);
    if (!table) return;
    // Has to be copied before the assignment replaces all three fields. With a stored top of 80
    // and a reported top of 0 and height of 300, unknown positions give top 80 and height 300.
    const WindowPlace before = values.TableForm;
    values.TableForm = *table;
    if (!positionsKnown) {
        values.TableForm.top = before.top;
        values.TableForm.left = before.left;
    }
}

bool writeProgramSettings(QSettings& store, const ProgramSettings& values) {
    store.setValue(QStringLiteral("MainFormTop"), values.MainFormTop);
    store.setValue(QStringLiteral("MainFormLeft"), values.MainFormLeft);
    store.setValue(QStringLiteral("MainFormHeight"), values.MainFormHeight);
    store.setValue(QStringLiteral("AudioInputIdx"), values.AudioInputIdx);
    store.setValue(QStringLiteral("InputCal"), values.InputCal);
    store.setValue(QStringLiteral("InputFine"), values.InputFine);
    store.setValue(QStringLiteral("LastTableUsed"), values.LastTableUsed);
    store.setValue(QStringLiteral("AudioInputName"), values.AudioInputName);
    // An empty optional is skipped, not written, so a value already in the store under that key
    // survives.
    const auto place = [&store](const char* key, const std::optional<int>& value) {
        if (value) store.setValue(QLatin1String(key), *value);
    };
    place("TableFormTop", values.TableForm.top);
    place("TableFormLeft", values.TableForm.left);
    place("TableFormHeight", values.TableForm.height);
    if (values.RecentTables.isEmpty())
        store.remove(QStringLiteral("RecentTables"));
    else
        store.setValue(QStringLiteral("RecentTables"), values.RecentTables);
    // An empty folder likewise leaves the stored one in place.
    if (!values.LastFolderUsed.isEmpty()) store.setValue(QStringLiteral("LastFolderUsed"), values.LastFolderUsed);
    store.setValue(QStringLiteral("RecognitionWindow"), values.RecognitionWindow);
    // setValue may change only what QSettings holds in memory; sync writes it out, so the status
    // is read afterwards for a failed write to show.
    store.sync();
    return store.status() == QSettings::NoError;
}

}  // namespace ws
