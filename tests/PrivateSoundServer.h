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
#include <QThread>
#include <csignal>
#include <string>

#include "common/Notifier.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/AudioLibrary.h"

namespace ws {

// The environment a PulseAudio client finds its daemon by, pointed into a temporary folder for
// the test's time.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "PULSE_SOURCE", "PULSE_SERVER"})
            saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        QDir(dir_.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir_.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", QFile::encodeName(dir_.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("run"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral(".config"))));
        // A program started here keeps its recovery lock here too, apart from other tests' programs.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral(".local/share"))));
        qunsetenv("PULSE_SERVER");
        // The pulse device records the null sink's monitor: silence, paced in real time.
        qputenv("PULSE_SOURCE", "probe.monitor");
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
            problem_ = "pulseaudio is not installed";
            return;
        }
        start();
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
    // Ends the daemon and waits until it has gone.
    void end() {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        for (int waited = 0; ::kill(pid_, 0) == 0 && waited < 5000; waited += 20) QThread::msleep(20);
        pid_ = 0;
    }
    // Starts it again after end(); false when it does not come back.
    bool startAgain() {
        start();
        return problem_.empty();
    }

private:
    void start() {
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

public:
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

// Why a test of the daemon's ALSA device "pulse" cannot run (no daemon, no such device: it
// needs libasound2-plugins); empty when it can. pulse: the device's index as an engine made now
// numbers it.
inline std::string PulseProblem(const PrivateSoundServer& server, int& pulse) {
    if (!server.problem().empty()) return server.problem();
    struct Silent final : Notifier {
        void showWarning(const QString&) override {}
        void showError(const QString&) override {}
    } notifier;
    const std::unique_ptr<AudioLibrary> library = createRecordingEngine({}, notifier);
    AudioDeviceInfo info;
    pulse = -1;
    for (int device = 0; library->recordDeviceInfo(device, info); ++device)
        if (info.name == QLatin1String("pulse")) pulse = device;
    return pulse < 0 ? "no ALSA device \"pulse\" (libasound2-plugins)" : std::string();
}

}  // namespace ws
