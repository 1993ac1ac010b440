// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private PulseAudio daemon with a null sink "probe", for tests of a real sound server paced in
// real time; the ALSA device "pulse" records the sink's monitor.
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <string>

namespace ws {

// The environment a PulseAudio client finds its daemon by, pointed into a temporary folder for
// the test's time.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_SOURCE", "PULSE_SERVER"})
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        QDir(dir_.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", QFile::encodeName(dir_.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("run"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral(".config"))));
        qunsetenv("PULSE_SERVER");
        // The pulse device records the null sink's monitor: silence, paced in real time.
        qputenv("PULSE_SOURCE", "probe.monitor");
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
            problem_ = "pulseaudio is not installed";
            return;
        }
        QProcess daemon;
        daemon.start(QStringLiteral("pulseaudio"), {"--start", "-n", "-F", "/dev/null", "--exit-idle-time=-1",
                                                    "--load=module-null-sink sink_name=probe", "--load=module-native-protocol-unix"});
        if (!daemon.waitForFinished(20000) || daemon.exitCode() != 0) {
            problem_ = "no PulseAudio daemon could be started: " + daemon.readAllStandardError().toStdString();
            return;
        }
        QFile pidFile(dir_.filePath(QStringLiteral("run/pulse/pid")));
        if (pidFile.open(QIODevice::ReadOnly)) pid_ = pidFile.readAll().trimmed().toInt();
        if (pid_ <= 0) problem_ = "the PulseAudio daemon left no pid file";
    }
    ~PrivateSoundServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGCONT);
            ::kill(pid_, SIGTERM);
        }
        for (const auto& [name, value, set] : saved_)
            if (set) qputenv(name, value);
            else qunsetenv(name);
    }
    // A folder of the test's own beside the daemon's.
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Why no daemon runs; empty when one does.
    const std::string& problem() const { return problem_; }
    void stop() const { ::kill(pid_, SIGSTOP); }
    void resume() const { ::kill(pid_, SIGCONT); }
    // How many streams record from the daemon now.
    int recordingStreams() const {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        if (!pactl.waitForFinished(10000)) return -1;
        return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir dir_;
    QList<Saved> saved_;
    std::string problem_;
    int pid_ = 0;
};

}  // namespace ws
