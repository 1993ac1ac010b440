// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A technician's day as a random walk over the measuring session, without a window: ticks of the
// simulated generator, graph strokes with commands, boxes and focus losses in between, typed
// cells (fixed ones refusing), selections of any cell, undo, redo, Save, Save As, Open, Reset,
// Clear, Import, Rec Shift, report details, the recovery file's writes, a crash and its restore. After every action the invariants that hold
// between the parts are checked. The ctest run drives it from seeded generators, the fuzz target
// from its input.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace ws {

class SessionWalk {
public:
    // folder: where the walk's table files and its recovery folder lie; outlives the walk.
    explicit SessionWalk(const QString& folder);
    ~SessionWalk();

    // Carries out the action choice picks (argument tunes it), then checks every invariant.
    // Returns what broke, naming the actions so far; empty when all hold.
    QString act(std::uint32_t choice, std::uint32_t argument);

    // What the walk did, one action a line.
    const QStringList& actions() const { return actions_; }
    // The most tonewheels the run record held after any action: a walk that measured nothing
    // proved little.
    int mostMeasured() const { return mostMeasured_; }

private:
    struct Parts;
    enum class Writes { None, Saving };

    void carryOut(std::uint32_t choice, std::uint32_t argument, Writes& writes);
    QString check(Writes writes);
    QString checkFiles(Writes writes) const;
    QString checkSavedTable() const;
    QString checkMeasured() const;
    QString checkCursor() const;
    QString checkReport();
    QString checkReplay();
    QString checkRecoveryFile() const;
    QMap<QString, QByteArray> files() const;
    void timerFires();
    void crashAndRestore();

    QString folder_;
    std::unique_ptr<Parts> parts_;
    QStringList actions_;
    QMap<QString, QByteArray> filesBefore_;
    QString namedBefore_;
    bool pressed_ = false;
    int checks_ = 0;
    int mostMeasured_ = 0;
};

}  // namespace ws
