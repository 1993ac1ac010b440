// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowSettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <cmath>

namespace ws {
namespace {

// A stored value is taken only when it reads as its type in full: an INI file gives every value
// back as text, the Windows registry gives integers as numbers.
void readInt(const QSettings& store, const char* key, int& target) {
    // The target changes only on success, so the caller's value serves as the default for a
    // missing or unreadable key.
    const QVariant stored = store.value(QLatin1String(key));
    if (!stored.isValid()) return;
    bool ok = false;
    // Text must be a whole number from end to end: "50" is taken, while "50.5" and "50px" fail and
    // leave the target alone.
    const int value = stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toInt(&ok) : stored.toInt(&ok);
    if (ok) target = value;
}

void readDouble(const QSettings& store, const char* key, double& target) {
    const QVariant stored = store.value(QLatin1String(key));
    if (!stored.isValid()) return;
    bool ok = false;
    const double value = stored.typeId() == QMetaType::QString ? stored.toString().trimmed().toDouble(&ok)
                                                               : stored.toDouble(&ok);
    // The texts "nan" and "inf" convert without an error, so they have to be refused separately.
    if (ok && std::isfinite(value)) target = value;
}

void readText(const QSettings& store, const char* key, QString& target) {
    const QVariant stored = store.value(QLatin1String(key));
    // A missing key gives a value of no type and fails this test too. A stored empty text passes
    // and replaces the target.
    if (stored.typeId() == QMetaType::QString) target = stored.toString();
}

}  // namespace

// The fields must hold their defaults beforehand, since keys that cannot be used are passed over.
void readMainWindowSettings(QSettings& store, MainWindowSettings& values) {
    readInt(store, "MainFormTop", values.MainFormTop);
    readInt(store, "MainFormLeft", values.MainFormLeft);
    readDouble(store, "InputCal", values.InputCal);
    readDouble(store, "InputFine", values.InputFine);
    readInt(store, "AudioInputIdx", values.AudioInputIdx);
    readText(store, "AudioInputName", values.AudioInputName);
    readText(store, "LastTableUsed", values.LastTableUsed);
    // Checked even when the key was missing. A table deleted or moved since the last run, or a
    // path to a folder, ends up as "(none)".
    if (!QFileInfo(values.LastTableUsed).isFile()) values.LastTableUsed = QStringLiteral("(none)");
}

bool writeMainWindowSettings(QSettings& store, const MainWindowSettings& values) {
    store.setValue(QStringLiteral("MainFormTop"), values.MainFormTop);
    store.setValue(QStringLiteral("MainFormLeft"), values.MainFormLeft);
    store.setValue(QStringLiteral("MainFormHeight"), values.MainFormHeight);
    store.setValue(QStringLiteral("AudioInputIdx"), values.AudioInputIdx);
    store.setValue(QStringLiteral("InputCal"), values.InputCal);
    store.setValue(QStringLiteral("InputFine"), values.InputFine);
    store.setValue(QStringLiteral("LastTableUsed"), values.LastTableUsed);
    store.setValue(QStringLiteral("AudioInputName"), values.AudioInputName);
    // Values set above may still be only in memory. Writing them out now lets the status below
    // tell whether the store took them.
    store.sync();
    return store.status() == QSettings::NoError;
}

}  // namespace ws
