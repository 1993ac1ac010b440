// SPDX-License-Identifier: GPL-3.0-or-later
// The instruments as a screen reader on a Linux desktop reads them: the program on an X server
// of its own with the accessibility bus of a private D-Bus session, read over AT-SPI by a small
// pyatspi script while the simulated generator is measured.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <functional>
#include <iostream>
#include <optional>

#include "tests/ProgramHome.h"
#include "tests/app/AccessibilityBus.h"
#include "tests/app/RememberedGenerator.h"
#include "tests/app/WindowManagerSession.h"

namespace ws {
namespace {

// The Debian interpreter, whose packages hold pyatspi (a python3 of its own earlier on the
// path would not).
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kReader = QStringLiteral(WHEELSIGHT_SOURCE_DIR "/tests/app/read_accessibility_tree.py");

struct Node {
    QString text;       // AT-SPI's Text: the reading in words
    QStringList states;
    QVariant number;    // AT-SPI's Value, where there is one
};

// What the reader found, by name and role.
using Tree = QMap<std::pair<QString, QString>, Node>;

class Reader {
public:
    Reader(QProcessEnvironment environment, qint64 pid) : environment_(std::move(environment)), pid_(pid) {}

    // Runs the reader script; its standard output, or nothing when it failed (the program not on
    // the bus yet).
    std::optional<QByteArray> run(const QStringList& more = {}) const {
        QProcess script;
        script.setProcessEnvironment(environment_);
        script.start(kPython, QStringList{kReader, QString::number(pid_)} + more);
        if (!script.waitForFinished(60000)) {
            script.kill();
            script.waitForFinished(5000);
            return std::nullopt;
        }
        lastError_ = QString::fromLocal8Bit(script.readAllStandardError());
        if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) return std::nullopt;
        return script.readAllStandardOutput();
    }

    // The tree, read again until wanted holds, for up to a minute; the last one read.
    Tree readUntil(const std::function<bool(const Tree&)>& wanted, QByteArray* printed = nullptr) const {
        Tree tree;
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QTest::qWait(200)) {
            const std::optional<QByteArray> output = run();
            if (!output) continue;
            tree = parse(*output);
            if (printed != nullptr) *printed = *output;
            if (wanted(tree)) break;
        }
        return tree;
    }

    QString lastError() const { return lastError_; }

private:
    static Tree parse(const QByteArray& output) {
        Tree tree;
        for (const QByteArray& line : output.split('\n')) {
            const QJsonObject node = QJsonDocument::fromJson(line).object();
            const QString name = node.value(QStringLiteral("name")).toString();
            if (name.isEmpty()) continue;
            QStringList states;
            for (const auto& state : node.value(QStringLiteral("states")).toArray()) states << state.toString();
            const QString role = node.value(QStringLiteral("role")).toString();
            // The caption beside a readout is a plain label of the same name without text: the
            // readout, which has one, is kept.
            if (tree.contains({name, role}) && !node.contains(QStringLiteral("text"))) continue;
            tree.insert({name, role}, Node{node.value(QStringLiteral("text")).toString(), states,
                                           node.value(QStringLiteral("number")).toVariant()});
        }
        return tree;
    }

    QProcessEnvironment environment_;
    qint64 pid_;
    mutable QString lastError_;
};

QString textOf(const Tree& tree, const char* name, const char* role) {
    return tree.value({QString::fromLatin1(name), QString::fromLatin1(role)}).text;
}

// Names and values as a reader would say them, one instrument a line, for the test's log.
void PrintInstruments(const QByteArray& printed) {
    for (const QByteArray& line : printed.split('\n')) {
        const QJsonObject node = QJsonDocument::fromJson(line).object();
        if (!node.contains(QStringLiteral("text")) && !node.value(QStringLiteral("role")).toString().contains(QStringLiteral("check")))
            continue;
        std::cout << "  " << node.value(QStringLiteral("role")).toString().toStdString() << " \""
                  << node.value(QStringLiteral("name")).toString().toStdString() << "\": "
                  << node.value(QStringLiteral("text")).toString().toStdString()
                  << (node.value(QStringLiteral("states")).toArray().contains(QStringLiteral("checked")) ? " [checked]" : "")
                  << '\n';
    }
}

TEST(AccessibilityTreeTest, EveryInstrumentIsReadWithItsValueAndFollowsTheMeasuring) {
    if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
        GTEST_SKIP() << "needs " << kPython.toStdString() << " with pyatspi (package python3-pyatspi)";
    const ProgramHome home;
    const AccessibilityBus bus(home.path(QStringLiteral("run")));
    if (!bus.problem().isEmpty()) GTEST_SKIP() << bus.problem().toStdString();
    const WindowManagerSession x(QStringLiteral("1366x768"));
    if (x.display().isEmpty()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    {
        QSettings stored(home.settingsFile(), QSettings::IniFormat);
        RememberSimulatedGenerator(stored);
    }
    QProcessEnvironment environment = bus.environment(home.environment(QStringLiteral("xcb")));
    environment.insert(QStringLiteral("DISPLAY"), x.display());
    // As on a desktop whose screen reader is on.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {QStringLiteral("--demo")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto end = qScopeGuard([&] {
        program.terminate();
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    });
    const Reader reader(bus.environment(home.environment()), program.processId());

    // A tonewheel measured: its number shown, the lamp lit, the graph naming it.
    QByteArray printed;
    const Tree first = reader.readUntil(
        [](const Tree& tree) {
            return textOf(tree, "TG Number", "label").toInt() > 0 && textOf(tree, "VALID", "label") == "valid" &&
                   textOf(tree, "Level graph", "chart").startsWith(QStringLiteral("TG "));
        },
        &printed);
    std::cout << "The instruments as read over AT-SPI:\n";
    PrintInstruments(printed);
    ASSERT_FALSE(first.isEmpty()) << "the program is not on the accessibility bus: " << reader.lastError().toStdString()
                                  << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();

    const struct {
        const char* name;
        const char* role;
        const char* text;  // a pattern of the whole text
        std::optional<double> number;
    } instruments[] = {
        {"Input Level (pp)", "progress bar", R"(\d*\.\d mV)", std::nullopt},
        {"Frequ", "progress bar", R"(-?\d*\.\d cent)", std::nullopt},
        {"VALID", "label", "valid", std::nullopt},
        {"Frequency est.", "label", R"(\d+\.\d Hz)", std::nullopt},
        {"TG Number", "label", R"([1-9]\d*)", std::nullopt},
        {"TG Recorded Level", "label", R"(\d+(\.\d)?)", std::nullopt},
        {"Solder Strip Number", "label", R"(\d+)", std::nullopt},
        {"Input Gain", "slider", "100 %", 100.0},
        {"Fine Calib.", "slider", "10 %", 10.0},
        {"Rec Shift", "slider", "0 %", 0.0},
        {"Level graph", "chart", R"(TG \d+  \S+  Factory \S+ mV  Ref \S+ mV  Level \S+ mV  Scaled \S+ mV  Distort .*)", std::nullopt},
    };
    for (const auto& instrument : instruments) {
        SCOPED_TRACE(instrument.name);
        const auto it = first.find({QString::fromLatin1(instrument.name), QString::fromLatin1(instrument.role)});
        ASSERT_NE(it, first.end()) << "not in the tree with its role";
        EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(instrument.text))).match(it->text).hasMatch())
            << it->text.toStdString();
        if (instrument.number) {
            EXPECT_EQ(it->number.toDouble(), *instrument.number);
        }
    }
    EXPECT_GT(first.value({QStringLiteral("Input Level (pp)"), QStringLiteral("progress bar")}).number.toDouble(), 0.0);
    const struct {
        const char* name;
        bool checked;
    } switches[] = {{"STOP", false}, {"EDIT", false}, {"LOG", true}};
    for (const auto& rocker : switches) {
        SCOPED_TRACE(rocker.name);
        const auto it = first.find({QString::fromLatin1(rocker.name), QStringLiteral("check box")});
        ASSERT_NE(it, first.end());
        EXPECT_EQ(it->states.contains(QStringLiteral("checked")), rocker.checked);
    }

    // The generator moves on to the next tonewheel: what the reader finds follows.
    const Tree next = reader.readUntil([&](const Tree& tree) {
        const int tonewheel = textOf(tree, "TG Number", "label").toInt();
        return tonewheel > 0 && tonewheel != textOf(first, "TG Number", "label").toInt() &&
               textOf(tree, "Level graph", "chart").startsWith(QStringLiteral("TG %1  ").arg(tonewheel));
    });
    EXPECT_NE(textOf(next, "TG Number", "label"), textOf(first, "TG Number", "label"));
    EXPECT_NE(textOf(next, "Level graph", "chart"), textOf(first, "Level graph", "chart"));

    // And says so as it shows them: a reader hears each new reading, not only when it asks.
    const std::optional<QByteArray> changes = reader.run({QStringLiteral("3")});
    ASSERT_TRUE(changes.has_value()) << reader.lastError().toStdString();
    QStringList announcing;
    for (const QByteArray& line : changes->split('\n'))
        if (!line.isEmpty()) announcing << QJsonDocument::fromJson(line).object().value(QStringLiteral("name")).toString();
    for (const char* name : {"Input Level (pp)", "Frequency est.", "TG Number", "Level graph"})
        EXPECT_TRUE(announcing.contains(QString::fromLatin1(name))) << name;
}

}  // namespace
}  // namespace ws
