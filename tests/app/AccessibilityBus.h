// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A desktop's accessibility plumbing of its own for tests: a private D-Bus session bus and, on it,
// the accessibility bus that at-spi2-core's launcher starts (with the registry a screen reader
// asks for the applications). A program given environment() shows its accessibility tree there,
// and a reader given it reads that tree, never the desktop's of the person running the tests, nor
// another test's.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

namespace ws {

class AccessibilityBus {
public:
    // runtimeFolder: the XDG_RUNTIME_DIR where the accessibility bus keeps its socket (by
    // default the same one for every bus of the user).
    explicit AccessibilityBus(const QString& runtimeFolder) {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            problem_ = QStringLiteral("needs dbus-daemon (package dbus-daemon)");
            return;
        }
        if (!QFile::exists(kLauncher)) {
            problem_ = QStringLiteral("needs %1 (package at-spi2-core)").arg(kLauncher);
            return;
        }
        // The bus says its address on standard output once it listens.
        session_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!session_.waitForReadyRead(20000)) {
            problem_ = QStringLiteral("the D-Bus session bus does not start");
            return;
        }
        address_ = QString::fromLatin1(session_.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        launcher_.setProcessEnvironment(environment);
        // At once, as a desktop session starts it: Qt joins the accessibility bus only once it
        // is there, and would not start it itself.
        launcher_.start(kLauncher, {QStringLiteral("--launch-immediately")});
        if (!launcher_.waitForStarted(10000)) problem_ = QStringLiteral("at-spi-bus-launcher does not start");
    }
    ~AccessibilityBus() {
        // The launcher ends the accessibility bus it started, and the registry ends with that bus.
        for (QProcess* process : {&launcher_, &session_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // Why the buses cannot run here; empty when they run.
    QString problem() const { return problem_; }

    // environment with this session bus, for the program and for the reader.
    QProcessEnvironment environment(QProcessEnvironment environment) const {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        return environment;
    }

private:
    inline static const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    QProcess session_;
    QProcess launcher_;
    QString address_;
    QString problem_;
};

}  // namespace ws
