// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Wayland desktop of its own for tests: weston's headless backend (no screen, no GPU) with
// XWayland, as a Wayland desktop runs X11 programs. Clients reach it through the socket in the
// runtime folder given and the X display it names.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <sys/stat.h>

namespace ws {

class WestonSession {
public:
    // runtimeFolder: the XDG_RUNTIME_DIR of weston and of its clients. screen: "1366x768".
    WestonSession(const QString& runtimeFolder, const QString& screen) {
        for (const char* program : {"weston", "Xwayland"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                problem_ = QStringLiteral("needs %1 (packages weston, xwayland)").arg(QString::fromLatin1(program));
                return;
            }
        // XWayland's sockets live there; an X server makes it on a machine that never ran one.
        ::mkdir("/tmp/.X11-unix", 01777);
        if (!QDir(QStringLiteral("/tmp/.X11-unix")).exists()) {
            problem_ = QStringLiteral("cannot make /tmp/.X11-unix for XWayland");
            return;
        }
        const QStringList size = screen.split(QLatin1Char('x'));
        const QString log = QDir(runtimeFolder).filePath(QStringLiteral("weston.log"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        for (const char* inherited : {"WAYLAND_DISPLAY", "DISPLAY"}) environment.remove(QString::fromLatin1(inherited));
        weston_.setProcessEnvironment(environment);
        weston_.start(QStringLiteral("weston"),
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + kSocket,
                       QStringLiteral("--xwayland"), QStringLiteral("--width=") + size.value(0),
                       QStringLiteral("--height=") + size.value(1), QStringLiteral("--idle-time=0"),
                       QStringLiteral("--log=") + log});
        if (!weston_.waitForStarted(10000)) {
            problem_ = QStringLiteral("weston does not start");
            return;
        }
        // Ready once it says on which display XWayland listens.
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired() && weston_.state() == QProcess::Running; QThread::msleep(50)) {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const auto match = listening.match(QString::fromUtf8(file.readAll()));
            if (match.hasMatch() && QFile::exists(QDir(runtimeFolder).filePath(kSocket))) {
                display_ = match.captured(1);
                return;
            }
        }
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        problem_ = QStringLiteral("weston's headless backend with XWayland does not come up: ") +
                   QString::fromUtf8(file.readAll().right(600));
    }
    ~WestonSession() {
        weston_.terminate();
        weston_.waitForFinished(5000);
    }

    // Why the session cannot run here; empty when it runs.
    QString problem() const { return problem_; }
    QString waylandDisplay() const { return kSocket; }
    // XWayland's X display.
    QString display() const { return display_; }

private:
    inline static const QString kSocket = QStringLiteral("wheelsight-test");
    QProcess weston_;
    QString problem_;
    QString display_;
};

}  // namespace ws
