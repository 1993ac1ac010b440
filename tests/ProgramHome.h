// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A home of its own for the built program that a test starts: its settings, its recovery file
// with the lock that tells a second copy of the program, and its runtime folder. Tests that run
// side by side then never share that lock, where the later program would take itself for a
// second copy and keep no settings.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace ws {

class ProgramHome {
public:
    ProgramHome() {
        // A runtime folder must be the user's alone, or Qt complains on standard error.
        QDir(dir_.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(path(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString& relative) const { return dir_.filePath(relative); }
    // The settings file the program keeps in this home.
    QString settingsFile() const { return path(QStringLiteral("config/Lindqvark/Wheelsight.conf")); }

    // This process's environment with this home, for the platform plugin named (offscreen, or
    // xcb with a DISPLAY the caller adds).
    QProcessEnvironment environment(const QString& platform = QStringLiteral("offscreen")) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("HOME"), dir_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        return environment;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace ws
