// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/SessionWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "tests/ScriptedQuestion.h"
#include "tests/measurement/SteppedTick.h"
#include "tests/session/TonewheelTone.h"

#include "common/NumberFormat.h"
#include "graph/GraphEditing.h"
#include "measurement/Tonewheels.h"
#include "table/ReportDetails.h"
#include "table/TableFiles.h"
#include "table/TableRecovery.h"

namespace ws {
namespace {

// Drives a measuring session with commands picked by two numbers and checks after each one that
// the table, its files, the run record, the cursor and the recovery file agree. act() snapshots
// the folder, carryOut() performs one command on the session that Parts holds, and check()
// compares the outcome with that snapshot and with the table. Commands that judge their own result
// append lines starting with BROKEN to actions_, and check() picks those out. So actions_ is more
// than a log: some checks depend on its exact texts.
constexpr std::size_t kTickSamples = 2646;  // 60 ms
const QSize kGraphSize(766, 341);
// The files the technician works with; Save As and Open choose among them.
const QStringList kTables = {QStringLiteral("organ.vra"), QStringLiteral("copy.vra"), QStringLiteral("other.vra")};
const QString kLevels = QStringLiteral("levels.txt");
// A subfolder, so files(), which lists only the files directly in the folder, does not see
// recovery writes and checkFiles() does not count them as table writes.
const QString kRecovery = QStringLiteral("recovery");

// Gives the file the walk picked; empty for Cancel.
class PickedFile final : public FileChooser {
public:
    // One answer serves every dialog until the walk sets another, so a command that may ask twice
    // gets the same file both times.
    QString answer;
    QString chooseFile(const FileDialogSetup&) override { return answer; }
};

// Every cell but the Scaled ones, which follow from Level and Rec Shift at the next tick.
QStringList KeptCells(const std::vector<QStringList>& rows) {
    // Flattens the rows in reading order, so two tables compare equal only when the kept cells
    // match in both content and order.
    QStringList all;
    for (const QStringList& row : rows)
        for (int c = 0; c < row.size(); ++c)
            if (c != ColScaled) all << row[c];
    return all;
}

// Copies every cell as text, row 0 and the Scaled column included. Callers that compare across a
// tick, a file or a replay pass the result through KeptCells(); the crash and recovery checks
// compare it whole.
std::vector<QStringList> RowsOf(const LevelTable& table) {
    std::vector<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < kTableColumns; ++c) row << table.cell(c, r);
        rows.push_back(row);
    }
    return rows;
}

// The callers pass argument >> 4, the same bits the action log prints, so "answering 0" in a
// failure means Save, 1 Discard and 2 Cancel.
UnsavedChangesQuestion::Answer AnswerOf(std::uint32_t argument) {
    switch (argument % 3) {
    case 0:
        return UnsavedChangesQuestion::Answer::Save;
    case 1:
        return UnsavedChangesQuestion::Answer::Discard;
    default:
        return UnsavedChangesQuestion::Answer::Cancel;
    }
}

}  // namespace

// One running session and the handles the walk steers it by. The raw pointers reach into objects
// that run owns, directly or through its document, so they are valid only as long as the run they
// were taken from.
struct SessionWalk::Parts {
    TonewheelTone* tone = nullptr;  // owned by the stepped device
    std::unique_ptr<SteppedTick> run;
    PickedFile* chooser = nullptr;       // owned by the document
    ScriptedQuestion* question = nullptr;  // owned by the document

    MeasuringSession& session() { return run->session; }
    LevelTable& table() { return run->session.table(); }

    // Builds a fresh session; used for the first start and again after a crash. Each raw pointer
    // is taken before its unique_ptr is moved away, since the moved-from pointer is null
    // afterwards. The scripted dialogs are installed before start(), so that a question asked from
    // then on reaches them.
    void begin(const QString& recoveryFolder) {
        auto generator = std::make_unique<TonewheelTone>();
        generator->amplitude = 0.3;
        tone = generator.get();
        run = std::make_unique<SteppedTick>(std::move(generator));
        auto picked = std::make_unique<PickedFile>();
        chooser = picked.get();
        auto asked = std::make_unique<ScriptedQuestion>();
        question = asked.get();
        session().document().useDialogs({std::move(picked), std::move(asked), std::make_unique<ScriptedOpenAnyway>()});
        session().setViewSizes(kGraphSize, kDesignedScopeSize, kDesignedSpectrumSize);
        session().start(SessionStart{nullptr, recoveryFolder});
    }
};

SessionWalk::SessionWalk(const QString& folder) : folder_(folder), parts_(std::make_unique<Parts>()) {
    // The organ's table and a second one as the technician brings them, and a column of levels.
    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    // Fills every third tonewheel from 13 with a level from 4 to 20: 13 gives 17, 16 gives 20 and
    // 19 wraps to 6. All are positive, and the tonewheels between keep their default.
    for (int t = 13; t <= kMeasuredTonewheels; t += 3) table.setCell(ColLevel, t, QString::number(t % 17 + 4));
    SaveStringGrid(table, QDir(folder_).filePath(kTables[0])).ok();
    // The loop above goes 13, 16, 19, 22 and so passes over 20. This cell tells the second table
    // from the first, so opening the wrong file shows.
    table.setCell(ColLevel, 20, QStringLiteral("33.3"));
    SaveStringGrid(table, QDir(folder_).filePath(kTables[2])).ok();
    QFile levels(QDir(folder_).filePath(kLevels));
    if (levels.open(QIODevice::WriteOnly)) {
        for (int t = 1; t <= kMeasuredTonewheels; ++t) levels.write(QByteArray::number(t % 23 + 1) + "\r\n");
    }
    levels.close();

    parts_->begin(QDir(folder_).filePath(kRecovery));
    ScriptedRestoreQuestion restore;
    parts_->session().openStartTables(restore, QDir(folder_).filePath(kTables[0]));
}

SessionWalk::~SessionWalk() = default;

// Reads the whole content rather than times or sizes, so a rewrite with the same bytes does not
// count as a change. A file that cannot be opened is left out, which checkFiles() reports as
// disappeared if the earlier snapshot had it.
QMap<QString, QByteArray> SessionWalk::files() const {
    QMap<QString, QByteArray> all;
    for (const QFileInfo& info : QDir(folder_).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) all.insert(info.fileName(), file.readAll());
    }
    return all;
}

// Both snapshots must be taken before the command runs: Open or Reset can save the old table and
// then change the name, and afterwards nothing else here tells which file was rightly written.
QString SessionWalk::act(std::uint32_t choice, std::uint32_t argument) {
    filesBefore_ = files();
    namedBefore_ = QFileInfo(parts_->table().fileName()).fileName();
    Writes writes = Writes::None;
    carryOut(choice, argument, writes);
    mostMeasured_ = std::max(mostMeasured_, parts_->session().runRecord().measuredCount());
    return check(writes);
}

// Maps choice to one of 25 cases, four of them measuring, and cuts argument into bit groups so
// that one number sets several details. writes stays None unless the case sets it, which makes any
// changed table file a failure for the commands that should not write.
void SessionWalk::carryOut(std::uint32_t choice, std::uint32_t argument, Writes& writes) {
    MeasuringSession& session = parts_->session();
    LevelTable& table = parts_->table();
    TableDocument& document = session.document();
    // Different shifts keep the file to open apart from the file to save as: argument 512 gives
    // 512 >> 8 = 2, other.vra, for the save, and 512 >> 2 = 128, 128 % 3 = 2, for the open.
    const auto file = [this, argument](std::uint32_t shift) {
        return QDir(folder_).filePath(kTables[static_cast<qsizetype>((argument >> shift) % 3)]);
    };
    // Gives 13 to 91: argument 100 leaves 21 after % 79 and picks tonewheel 34.
    const auto tonewheel = [argument] { return static_cast<int>(13 + argument % 79); };
    // Sets the file along with the answer, because Save on an untitled table goes on to ask for a
    // name.
    const auto answer = [this, argument, &file] {
        parts_->question->answers = {AnswerOf(argument >> 4)};
        parts_->chooser->answer = file(8);
    };
    // Gives 10 to 309, which lies within the graph's height of 341.
    const auto y = [argument] { return static_cast<int>(10 + (argument >> 8) % 300); };
    // A command that finds nothing unsaved asks nothing: no answer is left over for the next.
    parts_->question->answers.clear();
    switch (choice % 25) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // A key held, then let go; sometimes a tone that changes without a gap.
        parts_->tone->tonewheel = tonewheel();
        // From 1 to 20 ticks of 60 ms, so a key is held for 60 ms up to 1.2 s.
        const int ticks = static_cast<int>(1 + (argument >> 8) % 20);
        actions_ << QStringLiteral("measure %1 for %2 ticks").arg(parts_->tone->tonewheel).arg(ticks);
        for (int i = 0; i < ticks; ++i) parts_->run->tick(kTickSamples);
        // An odd bit 16 silences the probe, an even one lets the tone go on. The loop below then
        // runs 0 to 3 more ticks; with 0 the silence is not heard at all, and the next measuring
        // action changes tonewheel without a gap.
        parts_->tone->tonewheel = (argument >> 16) % 2 ? 0 : parts_->tone->tonewheel;
        for (std::uint32_t i = 0; i < (argument >> 20) % 4; ++i) parts_->run->tick(kTickSamples);
        return;
    }
    case 4:
        actions_ << QStringLiteral("press on %1 at y %2").arg(tonewheel()).arg(y());
        session.editing().DrawingBoxMouseDown({true, false}, session.geometry().TonewheelToX(tonewheel()), y(), true,
                                              table.recShift());
        pressed_ = true;
        return;
    case 5:
    case 6:
        actions_ << QStringLiteral("move to %1 at y %2%3").arg(tonewheel()).arg(y()).arg(pressed_ ? "" : " (no button)");
        session.editing().DrawingBoxMouseMove({pressed_, false}, session.geometry().TonewheelToX(tonewheel()), y(), true,
                                              table.recShift());
        return;
    case 7:
        actions_ << QStringLiteral("release");
        session.editing().DrawingBoxMouseUp();
        // Moves pass pressed_ as the button's state, so it has to follow each press and release
        // for a later move to count as a drag or a plain hover.
        pressed_ = false;
        return;
    case 8:
        if (argument % 2) {
            actions_ << QStringLiteral("focus lost");
            // Ends the stroke but leaves pressed_ alone: the button is still down as far as the
            // mouse goes, and later moves go on reporting it held.
            session.endStroke();
        } else {
            actions_ << QStringLiteral("a box");
            session.notifier().showWarning(QStringLiteral("a box"));
        }
        return;
    case 9: {
        // Numbers, a zero, plain text, a path and an empty text. checkMeasured() accepts only
        // blanks and numbers from the Level column on, so "abc" or the path must not remain in
        // such a cell.
        static const QStringList texts = {QStringLiteral("12.5"), QStringLiteral("0"), QStringLiteral("abc"),
                                          QStringLiteral("/home/tech/organ.vra"), QString(), QStringLiteral("7")};
        const QString text = texts[static_cast<qsizetype>((argument >> 8) % texts.size())];
        // Mostly the editable columns; now and then a fixed one, which refuses the text.
        const int column = static_cast<int>((argument >> 12) % 4 == 0 ? (argument >> 16) % ColLevel
                                                                        : ColLevel + (argument >> 16) % 9);
        actions_ << QStringLiteral("type \"%1\" into column %2 of %3").arg(text).arg(column).arg(tonewheel());
        const QString before = table.cell(column, tonewheel());
        // The refusal's message box ends an open stroke, which becomes a step of its own.
        const int steps = table.history().count() + (table.strokeOpen() ? 1 : 0);
        const bool taken = table.setData(table.index(tonewheel(), column), text);
        // An editable cell may take or refuse the text; what it then holds is judged by the checks
        // that follow every action.
        if (LevelTable::isEditable(column, tonewheel())) return;
        // A refusal has to show in three ways: setData() returns false, the cell keeps its text,
        // and the history grows by no more than the stroke that was open.
        if (taken || table.cell(column, tonewheel()) != before || table.history().count() > steps)
            actions_ << QStringLiteral("BROKEN: the fixed cell took the text or made a step");
        return;
    }
    case 10:
    case 11:
        actions_ << QStringLiteral("undo");
        table.undo();
        return;
    case 12:
        actions_ << QStringLiteral("redo");
        table.redo();
        return;
    case 13:
        actions_ << QStringLiteral("save (as %1 if untitled)").arg(QFileInfo(file(8)).fileName());
        parts_->chooser->answer = file(8);
        writes = Writes::Saving;
        document.saveTable();
        return;
    case 14:
        actions_ << QStringLiteral("save as %1").arg(QFileInfo(file(8)).fileName());
        parts_->chooser->answer = file(8);
        writes = Writes::Saving;
        document.saveTableAs();
        return;
    case 15:
        actions_ << QStringLiteral("open %1, answering %2").arg(QFileInfo(file(2)).fileName()).arg((argument >> 4) % 3);
        answer();
        // Save as the answer writes the old table before the new one is read, so this command may
        // change files although it opens one. The same holds for reset, clear and import below.
        writes = Writes::Saving;
        document.openTable(file(2));
        return;
    case 16:
        actions_ << QStringLiteral("reset, answering %1").arg((argument >> 4) % 3);
        answer();
        writes = Writes::Saving;
        document.resetToDefault();
        return;
    case 17:
        actions_ << QStringLiteral("clear levels, answering %1").arg((argument >> 4) % 3);
        answer();
        writes = Writes::Saving;
        document.clearLevels();
        return;
    case 18:
        actions_ << QStringLiteral("import levels, answering %1").arg((argument >> 4) % 3);
        answer();
        // PickedFile gives one answer to all dialogs, so a titled table is offered levels.txt
        // while an untitled one is offered a table file, even where the import itself asks.
        parts_->chooser->answer = QDir(folder_).filePath(kLevels);
        // The question's Save may ask for a name first; the import's own choice comes second.
        if (table.fileName().isEmpty()) parts_->chooser->answer = file(8);
        writes = Writes::Saving;
        document.importColumn(ColLevel);
        return;
    case 19: {
        // Steps of 5 from -50 to 50: a remainder of 3 gives 15 - 50 = -35. The cast to int comes
        // before the subtraction because in unsigned arithmetic 0 - 50 would wrap to a huge
        // positive number.
        const double percent = static_cast<double>(static_cast<int>((argument >> 8) % 21) * 5 - 50);
        actions_ << QStringLiteral("rec shift %1").arg(percent);
        session.setRecShift(percent);
        return;
    }
    case 20: {
        ReportDetails details = table.reportDetails();
        // Starts from the table's current details and changes one field, with only four values, so
        // that setting details equal to the present ones also occurs.
        details.technician = QStringLiteral("T%1").arg((argument >> 8) % 4);
        actions_ << QStringLiteral("report details %1").arg(details.technician);
        session.setReportDetails(details);
        return;
    }
    case 21:
        // A cell's editor opens or closes in the table window: measuring meanwhile waits to move
        // the cursor.
        actions_ << (argument % 2 ? QStringLiteral("editor opens") : QStringLiteral("editor closes"));
        table.holdCurrentCell(argument % 2 != 0);
        return;
    case 22:
        // checkRecoveryFile() looks for exactly this text as the last action; with another wording
        // it would return early and check nothing.
        actions_ << QStringLiteral("recovery timer");
        timerFires();
        return;
    case 23: {
        // A click or an arrow key in the table window, fixed columns included: the cursor goes
        // there at once, held or not, and the graph selects its tonewheel.
        const int column = static_cast<int>((argument >> 8) % kTableColumns);
        actions_ << QStringLiteral("select column %1 of %2").arg(column).arg(tonewheel());
        if (!table.selectCell(column, tonewheel()) || table.currentColumn() != column ||
            table.currentRow() != tonewheel() || session.state().SelectedTonewheel != tonewheel())
            actions_ << QStringLiteral("BROKEN: the selection did not move the cursor and the selected tonewheel there");
        return;
    }
    default:
        actions_ << QStringLiteral("crash and restore");
        crashAndRestore();
        return;
    }
}

// The recovery timer's write, if a change asked for one: a change that asks for none is lost at
// the next crash.
void SessionWalk::timerFires() {
    TableRecovery* recovery = parts_->session().recovery();
    if (recovery && recovery->writePending()) recovery->writeNow();
}

// Ends the session without a save or a question and starts another on the same recovery folder.
// The stroke is ended and the pending write done first, so the rows, name and status noted next
// are what the recovery file should bring back.
void SessionWalk::crashAndRestore() {
    MeasuringSession& session = parts_->session();
    // What the timer would have written by then.
    session.endStroke();
    timerFires();
    const std::vector<QStringList> rows = RowsOf(parts_->table());
    const bool modified = parts_->table().isModified();
    const QString fileName = parts_->table().fileName();
    const QString status = session.measuredStatus();
    pressed_ = false;
    // Destroys the old session before the new one is built, so the two do not exist side by side.
    // tone, chooser and question dangle from here until begin() sets them again.
    parts_->run.reset();
    parts_->begin(QDir(folder_).filePath(kRecovery));
    ScriptedRestoreQuestion restore;
    // A file manager names the table at the start.
    parts_->session().openStartTables(restore, fileName);
    LevelTable& table = parts_->table();
    // Without unsaved changes there is nothing to recover; a named table is then compared with its
    // file by checkSavedTable().
    if (!modified) return;
    if (RowsOf(table) != rows) actions_ << QStringLiteral("BROKEN: the restored table is not the one left");
    if (table.fileName() != fileName) actions_ << QStringLiteral("BROKEN: the restored table names another file");
    if (!table.isModified()) actions_ << QStringLiteral("BROKEN: the restored table is marked saved");
    if (parts_->session().measuredStatus() != status)
        actions_ << QStringLiteral("BROKEN: restored status \"%1\", left \"%2\"").arg(parts_->session().measuredStatus(), status);
}

// Gathers every problem instead of stopping at the first, and adds the full list of actions so
// that a failure can be followed step by step. BROKEN lines stay in actions_, so once one is there
// each later call reports it again.
QString SessionWalk::check(Writes writes) {
    QStringList broken;
    for (const QString& line : actions_)
        if (line.startsWith(QStringLiteral("BROKEN"))) broken << line;
    for (const QString& problem : {checkFiles(writes), checkSavedTable(), checkMeasured(), checkCursor(), checkRecoveryFile()})
        if (!problem.isEmpty()) broken << problem;
    // The costlier checks now and then, and never inside a stroke, whose steps are not yet pushed.
    ++checks_;
    // Runs on every 16th action, at most 25 times in a walk of 400. If a stroke is open at that
    // count, the turn is skipped and the next chance comes 16 actions later.
    if (!parts_->table().strokeOpen() && checks_ % 16 == 0) {
        for (const QString& problem : {checkReport(), checkReplay()})
            if (!problem.isEmpty()) broken << problem;
    }
    if (broken.isEmpty()) return {};
    return broken.join(QLatin1Char('\n')) + QStringLiteral("\nafter:\n  ") + actions_.join(QStringLiteral("\n  "));
}

// Compares the folder with the snapshot act() took. A changed or new file needs both a command
// that may save and a name the command could have meant; a file that vanishes is a failure
// whatever the command.
QString SessionWalk::checkFiles(Writes writes) const {
    const QMap<QString, QByteArray> now = files();
    // A command that asks first may save the table it replaces: the file named before it.
    const QString named = QFileInfo(parts_->table().fileName()).fileName();
    // Or the one the user chose in the dialog that Save asked with.
    const QString chosen = QFileInfo(parts_->chooser->answer).fileName();
    // Accepts a table file or the report details file that goes with it. Empty names are passed
    // over, since an untitled table or a cancelled dialog names no file.
    const auto isNamed = [&named, &chosen, this](const QString& file) {
        for (const QString& name : {named, namedBefore_, chosen})
            if (!name.isEmpty() && (file == name || file == QFileInfo(ReportDetailsPath(name)).fileName())) return true;
        return false;
    };
    for (auto file = now.cbegin(); file != now.cend(); ++file) {
        // A file that was absent before yields empty bytes here, so a new file with content counts
        // as a change.
        if (filesBefore_.value(file.key()) == file.value()) continue;
        if (writes == Writes::None || !isNamed(file.key()))
            return QStringLiteral("%1 was written (%2 bytes, %3 before), the caption names \"%4\"")
                .arg(file.key())
                .arg(file.value().size())
                .arg(filesBefore_.value(file.key()).size())
                .arg(named);
    }
    for (auto file = filesBefore_.cbegin(); file != filesBefore_.cend(); ++file)
        if (!now.contains(file.key())) return QStringLiteral("%1 disappeared").arg(file.key());
    return {};
}

// A table without the unsaved mark must equal its file. Scaled cells are left out through
// KeptCells(), because they may change at a tick without the table being changed by the user.
QString SessionWalk::checkSavedTable() const {
    // A stroke under way is pushed (and marks the table) at its end; every command ends it first.
    const LevelTable& table = parts_->table();
    if (table.isModified() || table.fileName().isEmpty() || table.strokeOpen()) return {};
    const TableFileRows read = ReadTableFile(table.fileName());
    if (!read.outcome.ok()) return QStringLiteral("marked saved, but its file reads: ") + read.outcome.warning;
    if (KeptCells(read.rows) != KeptCells(RowsOf(table))) return QStringLiteral("marked saved, but differs from its file");
    return {};
}

// Row t of the table is tonewheel t. A tonewheel with valid ticks must have a Level above zero, so
// whatever empties or undoes a Level must also take back its measurement; and every cell from the
// Level column on must be blank or parse as a number.
QString SessionWalk::checkMeasured() const {
    const LevelTable& table = parts_->table();
    const RunRecord& run = parts_->session().runRecord();
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        if (run.tonewheel(t).validTicks > 0 && TextToNumber(table.cell(ColLevel, t)) <= 0.0)
            return QStringLiteral("tonewheel %1 counts as measured with the Level \"%2\"").arg(t).arg(table.cell(ColLevel, t));
    }
    for (int r = 1; r < table.rowCount(); ++r)
        for (int c = ColLevel; c < kTableColumns; ++c)
            if (!table.cell(c, r).isEmpty() && !numberFormat().parse(table.cell(c, r)))
                return QStringLiteral("cell %1 of row %2 holds \"%3\"").arg(c).arg(r).arg(table.cell(c, r));
    return {};
}

// With no rows beyond row 0 the cursor must stand at row -1; otherwise it must be on a selectable
// cell of an existing row.
QString SessionWalk::checkCursor() const {
    const LevelTable& table = parts_->table();
    const int column = table.currentColumn();
    const int row = table.currentRow();
    const bool inTable = table.rowCount() > 1 ? LevelTable::isSelectable(column, row) && row < table.rowCount() : row == -1;
    return inTable ? QString() : QStringLiteral("the cursor stands at column %1 of row %2").arg(column).arg(row);
}

QString SessionWalk::checkReport() {
    MeasuringSession& session = parts_->session();
    const QString file = QDir(folder_).filePath(QStringLiteral("report/report.csv"));
    // A subfolder again, so that the report does not appear among the files checkFiles() compares
    // after the next action.
    QDir(folder_).mkpath(QStringLiteral("report"));
    const FileOutcome written = session.writeReport(file, QString());
    if (!written.ok()) return QStringLiteral("the report was not written: ") + written.warning;
    QFile csv(file);
    if (!csv.open(QIODevice::ReadOnly)) return QStringLiteral("the report cannot be read");
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
    const LevelTable& table = parts_->table();
    const RunRecord& run = session.runRecord();
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const QString row = rows.value(t);
        // section() counts from 0, so this is the 20th field. A row counts as measured when that
        // field carries neither of the two marks, and this must match the valid ticks in the run
        // record.
        const bool measured = !row.section(',', 19, 19).contains(QStringLiteral("not-measured")) &&
                              !row.section(',', 19, 19).contains(QStringLiteral("from-table"));
        if (measured != (run.tonewheel(t).validTicks > 0))
            return QStringLiteral("the report's row %1 says measured %2: %3").arg(t).arg(measured).arg(row);
        // Compares numbers rather than texts, so a level may be formatted differently in the
        // report and in the table.
        if (TextToNumber(row.section(',', 4, 4)) != TextToNumber(table.cell(ColLevel, t)))
            return QStringLiteral("the report's level of %1 is %2, the table's %3").arg(t).arg(row.section(',', 4, 4), table.cell(ColLevel, t));
    }
    return {};
}

// Undoes the whole history and redoes it to where it stood, which must give back the same table,
// name, status, Rec Shift and unsaved mark. It works on the live session, so a correct replay also
// leaves the walk where it was.
QString SessionWalk::checkReplay() {
    MeasuringSession& session = parts_->session();
    LevelTable& table = session.table();
    const std::vector<QStringList> rows = RowsOf(table);
    const QString fileName = table.fileName();
    const QString status = session.measuredStatus();
    const double recShift = table.recShift();
    const bool modified = table.isModified();
    // The position, not the end: with 10 steps of which 3 are undone it is 7, and the replay goes
    // down to 0 and back up to 7, leaving those 3 still to redo.
    const int at = table.history().index();
    while (table.history().canUndo()) table.undo();
    while (table.history().index() < at) table.redo();
    if (KeptCells(RowsOf(table)) != KeptCells(rows)) return QStringLiteral("the history replayed gives another table");
    if (table.fileName() != fileName) return QStringLiteral("the history replayed names %1, not %2").arg(table.fileName(), fileName);
    if (session.measuredStatus() != status)
        return QStringLiteral("the history replayed says \"%1\", not \"%2\"").arg(session.measuredStatus(), status);
    if (table.recShift() != recShift) return QStringLiteral("the history replayed has another Rec Shift");
    if (table.isModified() != modified) return QStringLiteral("the history replayed changed the unsaved mark");
    return {};
}

// Applies only right after the timer action, because at other times the file may lag behind a
// change whose write is still pending.
QString SessionWalk::checkRecoveryFile() const {
    if (actions_.isEmpty() || actions_.last() != QStringLiteral("recovery timer")) return {};
    const LevelTable& table = parts_->table();
    QFile file(QDir(folder_).filePath(kRecovery + QStringLiteral("/unsaved-table.json")));
    // A table without unsaved changes must have no recovery file, or the next start would find one
    // for work that is already saved.
    if (!table.isModified()) return file.exists() ? QStringLiteral("a saved table left its recovery file") : QString();
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("the unsaved table has no recovery file");
    const std::optional<RecoveredTable> kept = ReadRecoveryText(file.readAll());
    if (!kept) return QStringLiteral("the recovery file cannot be read back");
    if (kept->rows != RowsOf(table) || kept->fileName != table.fileName() || kept->recShift != table.recShift())
        return QStringLiteral("the recovery file holds another table");
    const RunRecord& run = parts_->session().runRecord();
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        // Compares the tick count and whether an analysis exists for each tonewheel, not the
        // values within the analysis.
        if (kept->run.tonewheel(t).validTicks != run.tonewheel(t).validTicks ||
            kept->run.history(t).analysis.has_value() != run.history(t).analysis.has_value())
            return QStringLiteral("the recovery file holds another run of tonewheel %1").arg(t);
    }
    return {};
}

}  // namespace ws
