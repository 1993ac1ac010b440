// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/install-deps on machines it must not harm: it runs with a PATH that holds only stand-ins
// for dpkg-query (answering from a table of package states), apt-get (noting its calls), id and
// sudo.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"

namespace ws {
namespace {

// The defaults describe root on a machine with every package installed, no sudo and a working
// apt-get; a case names only what differs.
struct Machine {
    QStringList states;  // "package status" lines; a package not named is "install ok installed"
    int uid = 0;
    bool sudo = false;
    bool aptFails = false;
};

// exitCode is -1 when the script did not exit normally.
struct Outcome {
    int exitCode;
    QString out, err;
    QStringList aptCalls;  // each call's arguments, "sudo " first when run through sudo
};

// The owner's execute bit is needed for the script to be run by name from the PATH. False means
// the file could not be opened or its permissions not set.
bool writeScript(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(("#!/bin/sh\n" + text).toUtf8());
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

Outcome runInstallDeps(const QString& mode, const Machine& machine) {
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    QFile states(dir.filePath("states"));
    EXPECT_TRUE(states.open(QIODevice::WriteOnly));
    states.write((machine.states.join('\n') + '\n').toUtf8());
    states.close();
    const QString log = dir.filePath("apt.log");
    // dpkg-query -W -f='${Status}' PACKAGE
    EXPECT_TRUE(writeScript(bin + "/dpkg-query", QStringLiteral(R"(for p; do :; done
line=$(/bin/grep "^$p " "%1")
if [ -n "$line" ]; then printf '%s' "${line#* }"; else printf 'install ok installed'; fi
)").arg(states.fileName())));
    // The call is logged before it can fail, so a failed install still shows in aptCalls. Only
    // install fails, with status 100 and the last package named; update still succeeds.
    EXPECT_TRUE(writeScript(bin + "/apt-get", QStringLiteral(R"(echo "$*" >>"%1"
for p; do :; done
if [ "%2" = yes ] && [ "$1" = install ]; then echo "E: Unable to locate package $p"; exit 100; fi
echo "Reading package lists..."
)").arg(log, machine.aptFails ? "yes" : "no")));
    EXPECT_TRUE(writeScript(bin + "/id", QStringLiteral("echo %1\n").arg(machine.uid)));
    // Writes "sudo " without a line end, so that the apt-get it then starts completes the same log
    // line, as in "sudo update". Without this file the script finds no sudo on its PATH.
    if (machine.sudo) EXPECT_TRUE(writeScript(bin + "/sudo", QStringLiteral("printf 'sudo ' >>\"%1\"\nexec \"$@\"\n").arg(log)));
    for (const char* tool : {"mktemp", "cat", "rm"}) QFile::link(QStringLiteral("/bin/") + tool, bin + "/" + tool);

    QProcess process;
    QProcessEnvironment environment;
    // The environment starts empty, so PATH is the only variable handed over from here and the
    // tester's own settings cannot sway the result.
    environment.insert("PATH", bin);
    process.setProcessEnvironment(environment);
    process.start("/bin/bash", {QStringLiteral(WHEELSIGHT_SOURCE_DIR "/scripts/install-deps"), mode});
    process.waitForFinished(30000);
    QFile calls(log);
    // No log file means apt-get was never called, which gives an empty list.
    const QString logged = calls.open(QIODevice::ReadOnly) ? QString::fromUtf8(calls.readAll()) : QString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError()), logged.split('\n', Qt::SkipEmptyParts)};
}

// Package names follow in the order the script passes them, since the whole logged line is
// compared.
const QString kInstall = QStringLiteral("install -y --no-install-recommends ");

TEST(InstallDepsTest, AsksAptOnlyForWhatTheMachineLacksAndNeverForWhatHarmsIt) {
    const QString notInstalled = QStringLiteral(" unknown ok not-installed");
    // A package not listed counts as installed, so a machine without PipeWire has to say so for
    // both packages.
    const QString noPipeWire[] = {"pipewire-audio" + notInstalled, "pipewire-pulse" + notInstalled};
    struct Case {
        const char* what;
        QString mode;
        Machine machine;
        int exitCode;
        QStringList aptCalls;
        QString out = {};  // part of standard output
        QString err = {};  // part of standard error
    } const cases[] = {
        {"everything there", "test", {{noPipeWire[0], noPipeWire[1]}}, 0, {}},
        {"removed but not purged counts as missing", "test",
         {{noPipeWire[0], noPipeWire[1], "pulseaudio deinstall ok config-files", "cmake deinstall ok config-files"}}, 0,
         {"update", kInstall + "cmake pulseaudio"}},
        {"a PipeWire desktop keeps its sound", "test",
         {{"pipewire-audio install ok installed", "pipewire-pulse" + notInstalled, "pulseaudio" + notInstalled, "libgtest-dev" + notInstalled}},
         0, {"update", kInstall + "libgtest-dev"}, "tests that need a private sound server skip"},
        {"PipeWire's PulseAudio server alone", "test",
         {{"pipewire-audio" + notInstalled, "pipewire-pulse install ok installed", "pulseaudio" + notInstalled}}, 0, {}},
        {"running needs no test packages", "run",
         {{noPipeWire[0], noPipeWire[1], "pulseaudio" + notInstalled, "libgtest-dev" + notInstalled, "lintian" + notInstalled,
           "libsoxr-dev" + notInstalled}},
         0, {"update", kInstall + "libsoxr-dev"}},
        {"no root and no sudo", "run", {{"cmake" + notInstalled}, 1000}, 1, {}, {},
         "\napt-get install -y --no-install-recommends cmake\n"},
        {"sudo", "run", {{"cmake" + notInstalled}, 1000, true}, 0, {"sudo update", "sudo " + kInstall + "cmake"}},
        {"apt fails and says why", "run", {{"cmake" + notInstalled}, 0, false, true}, 1, {"update", kInstall + "cmake"}, {},
         "E: Unable to locate package cmake\n"},
        {"no mode", "", {}, 2, {}, {}, "usage: scripts/install-deps run|test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = runInstallDeps(c.mode, c.machine);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err.toStdString();
        // Compares the whole list, so an extra call, a missing one or a different order fails; an
        // empty list demands that apt-get was left alone.
        EXPECT_EQ(outcome.aptCalls, c.aptCalls);
        // A case that gives no text passes here, as every string contains the empty one.
        EXPECT_TRUE(outcome.out.contains(c.out)) << outcome.out.toStdString();
        EXPECT_TRUE(outcome.err.contains(c.err)) << outcome.err.toStdString();
    }
}

}  // namespace
}  // namespace ws
