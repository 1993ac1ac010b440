// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests of the program under a real window manager: frames, positions, focus and keys.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>

namespace ws {

// An X server of its own (Xvfb, on a display it picks) with the openbox window manager, which
// puts frames around windows as a desktop does.
class WindowManagerSession {
public:
    // screen: the X screen's size in pixels, "1920x1080" as Xvfb takes it.
    explicit WindowManagerSession(const QString& screen = QStringLiteral("1920x1080")) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            return;
        // Xvfb writes the display it took to standard output once it is ready.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               screen + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        if (!server_.waitForReadyRead(20000)) return;
        display_ = QStringLiteral(":") + QString::fromLatin1(server_.readAllStandardOutput()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        manager_.setProcessEnvironment(environment);
        manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        manager_.waitForStarted(10000);
        // Until the manager has taken the screen (and named the window by which it says so on the
        // root window), windows would open without frames.
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(50))
            if (client(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains("window id"))
                break;
    }
    ~WindowManagerSession() {
        for (QProcess* process : {&manager_, &server_}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
    // Empty when Xvfb, openbox, xdotool or xprop is missing.
    QString display() const { return display_; }

    // Runs an X client (xdotool, xprop) on this display; its standard output.
    QByteArray client(const QString& program, const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        tool.waitForFinished(30000);
        return tool.readAllStandardOutput();
    }
    QByteArray xdotool(const QStringList& arguments) const { return client(QStringLiteral("xdotool"), arguments); }

    // A window's frame as the window manager drew it: the client's place on the screen
    // (xwininfo's absolute corner; xdotool's geometry gives the place inside the frame) grown by
    // openbox's frame extents.
    QRect frame(const QByteArray& window) const {
        const QString info = QString::fromLatin1(client(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(window)}));
        const auto value = [&](const char* key) {
            return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(key))).match(info).captured(1).toInt();
        };
        const QString extents = QString::fromLatin1(
            client(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(window), QStringLiteral("_NET_FRAME_EXTENTS")}));
        const auto numbers = QRegularExpression(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))")).match(extents);
        const int left = numbers.captured(1).toInt(), right = numbers.captured(2).toInt(), top = numbers.captured(3).toInt(),
                  bottom = numbers.captured(4).toInt();
        return QRect(value("Absolute upper-left X") - left, value("Absolute upper-left Y") - top,
                     value("Width") + left + right, value("Height") + top + bottom);
    }

private:
    QProcess server_;
    QProcess manager_;
    QString display_;
};

}  // namespace ws
