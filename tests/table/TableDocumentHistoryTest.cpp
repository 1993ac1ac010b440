// SPDX-License-Identifier: GPL-3.0-or-later
// Where the table's history meets the document and the other hands on the table: Save As
// against undo and redo, a graph stroke against commands and ticks, a hand-written level against
// the run's measurement, and Rec Shift.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <memory>

#include "tests/ScriptedQuestion.h"
#include "tests/table/TableFileFixture.h"

#include "common/Notifier.h"
#include "measurement/RunRecord.h"
#include "table/TableDocument.h"
#include "table/TableFiles.h"

namespace ws {
namespace {

class Warnings final : public Notifier {
public:
    QStringList texts;
    void showWarning(const QString& text) override { texts << text; }
    void showError(const QString& text) override { texts << text; }
};

class PickedFile final : public FileChooser {
public:
    QString answer;
    std::vector<FileDialogSetup> setups;
    QString chooseFile(const FileDialogSetup& setup) override {
        setups.push_back(setup);
        return answer;
    }
};

class TableDocumentHistoryTest : public TableFileFixture {
protected:
    Warnings warnings;
    TableDocument document{table, warnings};
    PickedFile* chooser = nullptr;
    RunRecord run;

    void SetUp() override {
        TableFileFixture::SetUp();
        auto picked = std::make_unique<PickedFile>();
        chooser = picked.get();
        document.useDialogs({std::move(picked), std::make_unique<ScriptedQuestion>(), nullptr});
        table.keepRunRecord(run);
        table.history().clear();
        table.setModified(false);
    }
    // A table file whose tonewheel 30 has level.
    QString tableFile(const char* name, const char* level) {
        MeasurementState otherState;
        LevelTable other(otherState);
        other.resetToDefault();
        other.setCell(ColLevel, 30, QString::fromLatin1(level));
        other.setCell(ColScaled, 30, QString::fromLatin1(level));
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(SaveStringGrid(other, path).ok());
        return path;
    }
    // What a run measured of tonewheel: a few ticks at 440 Hz.
    void measured(int tonewheel) {
        RunRecord::History history;
        history.frequencies = {440.0, 440.1, 439.9};
        history.sourceRate = kSampleRate;
        const TableStep step(table, QStringLiteral("Measure tonewheel %1").arg(tonewheel), tonewheel);
        run.setHistory(tonewheel, history);
        table.setCell(ColLevel, tonewheel, QStringLiteral("21.5"));
    }
};

// Open organ.vra, Save As copy.vra, undo, redo, type, Save: organ.vra stays as it was.
TEST_F(TableDocumentHistoryTest, SaveAsRenamesTheDocumentForEveryStepSoUndoAndRedoNeverBringBackTheOldName) {
    const QString organ = tableFile("organ.vra", "12.5");
    const QByteArray organBytes = read(organ);
    ASSERT_TRUE(document.openTable(organ));
    table.setData(table.index(31, ColLevel), QStringLiteral("8"));
    chooser->answer = dir.filePath(QStringLiteral("copy.vra"));
    ASSERT_TRUE(document.saveTableAs());
    table.undo();
    table.redo();
    table.setData(table.index(32, ColLevel), QStringLiteral("9"));
    ASSERT_TRUE(document.saveTable());
    EXPECT_EQ(read(organ), organBytes) << "the file the user saved away from";
    EXPECT_EQ(table.fileName(), dir.filePath(QStringLiteral("copy.vra")));

    // Back before the typing and forward again past the Open: the copy is the document.
    table.undo();
    table.undo();
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 30), "0") << "before the Open";
    table.redo();
    EXPECT_EQ(table.fileName(), dir.filePath(QStringLiteral("copy.vra")));
    EXPECT_TRUE(table.isModified()) << "the copy holds the typed levels, the table now does not";
    EXPECT_EQ(read(organ), organBytes);
}

// Reset leaves the table untitled; its Save dialog still opens beside the organ's table.
TEST_F(TableDocumentHistoryTest, AfterResetTheSaveDialogOpensInTheFolderOfTheTableLastWorkedOn) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("organs")));
    const QString organ = tableFile("organs/organ.vra", "12.5");
    ASSERT_TRUE(document.openTable(organ));
    ASSERT_TRUE(document.resetToDefault());
    chooser->answer.clear();  // Cancel
    EXPECT_FALSE(document.saveTable());
    ASSERT_EQ(chooser->setups.size(), 1u);
    EXPECT_EQ(chooser->setups[0].initialFolder, dir.filePath(QStringLiteral("organs")));
}

// A command while the button is held ends the stroke first, as its own step before it; a tick
// meanwhile joins the stroke. Undoing everything gives back the table before the stroke.
TEST_F(TableDocumentHistoryTest, AStrokeIsOneStepBeforeACommandAndTakesTheTicksWithinIt) {
    table.setCell(ColLevel, 40, QStringLiteral("5"));
    table.setModified(false);
    const int before = table.history().count();

    table.beginStroke(QStringLiteral("Draw Levels"));
    table.setStrokeCell(ColLevel, 40, QStringLiteral("30"));
    measured(40);  // a tick measures the stroked tonewheel
    table.setStrokeCell(ColLevel, 41, QStringLiteral("31"));
    table.clearLevels();  // Ctrl+N with the button held
    EXPECT_FALSE(table.strokeOpen());
    ASSERT_EQ(table.history().count(), before + 2);
    EXPECT_EQ(table.history().text(before), "Draw Levels");
    EXPECT_EQ(table.history().text(before + 1), "Clear Levels");

    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 40), "21.5") << "the tick's measurement, within the stroke";
    EXPECT_EQ(table.cell(ColLevel, 41), "31");
    EXPECT_EQ(run.tonewheel(40).validTicks, 3);
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 40), "5");
    EXPECT_EQ(table.cell(ColLevel, 41), "0");
    EXPECT_EQ(run.tonewheel(40).validTicks, 0) << "nothing is measured that the table does not show";
    EXPECT_FALSE(table.isModified());
    table.redo();
    EXPECT_EQ(table.cell(ColLevel, 40), "21.5");
    EXPECT_EQ(run.tonewheel(40).validTicks, 3);
}

// Ctrl+S or a command that discards, with the button still held: the stroke is work like any
// other, saved with the table or asked about.
TEST_F(TableDocumentHistoryTest, SaveAndTheDiscardQuestionEndAStrokeUnderWayFirst) {
    const QString organ = tableFile("organ.vra", "12.5");
    ASSERT_TRUE(document.openTable(organ));
    table.beginStroke(QStringLiteral("Draw Levels"));
    table.setStrokeCell(ColLevel, 40, QStringLiteral("30"));
    ASSERT_TRUE(document.saveTable());
    EXPECT_FALSE(table.strokeOpen());
    EXPECT_FALSE(table.isModified());
    EXPECT_EQ(ReadTableFile(organ).rows[40][ColLevel], "30") << "saved with the table";

    table.beginStroke(QStringLiteral("Draw Levels"));
    table.setStrokeCell(ColLevel, 41, QStringLiteral("31"));
    auto question = std::make_unique<ScriptedQuestion>();
    question->answers = {UnsavedChangesQuestion::Answer::Cancel};
    ScriptedQuestion& asked = *question;
    document.dropDialogs({false, true, false});
    document.useDialogs({nullptr, std::move(question), nullptr});
    EXPECT_FALSE(document.clearLevels()) << "the stroke is unsaved work: Cancel keeps it";
    EXPECT_EQ(asked.asked.size(), 1);
    EXPECT_EQ(table.cell(ColLevel, 41), "31");
}

TEST_F(TableDocumentHistoryTest, AHandWrittenLevelDetachesTheMeasurementAndOnlyNumbersAreTaken) {
    measured(50);
    measured(51);
    measured(52);
    QSignalSpy refused(&table, &LevelTable::cellRefused);
    const struct {
        int column;
        const char* typed;
        bool taken;
    } cases[] = {
        {ColLevel, "abc", false},
        {ColLevel, "/home/tech/organ.vra", false},
        {ColK2, "1,5", false},
        {ColDistort, "2.5", true},
        {ColK7, "", true},
        {ColLevel, " 7.25 ", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.typed);
        const QString before = table.cell(each.column, 51);
        const int refusals = refused.count();
        EXPECT_EQ(table.setData(table.index(51, each.column), QString::fromLatin1(each.typed)), each.taken);
        EXPECT_EQ(table.cell(each.column, 51), each.taken ? QString::fromLatin1(each.typed) : before);
        EXPECT_EQ(refused.count(), refusals + (each.taken ? 0 : 1));
    }
    EXPECT_EQ(run.tonewheel(51).validTicks, 0) << "the typed Level is no measurement";
    EXPECT_EQ(run.tonewheel(50).validTicks, 3);

    // Drawn over, the same; undone, the measurement is back with its level.
    table.beginStroke(QStringLiteral("Draw Levels"));
    table.setStrokeCell(ColLevel, 52, QStringLiteral("40"));
    table.endStroke();
    EXPECT_EQ(run.tonewheel(52).validTicks, 0);
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 52), "21.5");
    EXPECT_EQ(run.tonewheel(52).validTicks, 3);
    // Harmonics typed by hand leave the level's measurement alone.
    EXPECT_EQ(run.tonewheel(50).validTicks, 3);
}

// Moving Rec Shift rewrites every Scaled text, which the file keeps: a step, and unsaved work.
TEST_F(TableDocumentHistoryTest, RecShiftIsAStepThatMarksTheTableUnsaved) {
    const QString organ = tableFile("organ.vra", "20");
    ASSERT_TRUE(document.openTable(organ));
    QSignalSpy followed(&table, &LevelTable::recShiftChanged);
    for (double percent : {5.0, 10.0})  // one drag of the slider
        table.setRecShift(percent);
    EXPECT_TRUE(table.isModified());
    EXPECT_EQ(table.cell(ColScaled, 30), "22");
    EXPECT_EQ(table.history().undoText(), "Rec Shift 10 %");
    table.undo();
    EXPECT_EQ(table.recShift(), 0.0);
    EXPECT_EQ(followed.takeLast().value(0).toDouble(), 0.0) << "the slider follows";
    EXPECT_EQ(table.cell(ColScaled, 30), "20");
    EXPECT_FALSE(table.isModified()) << "one step for the whole drag";
    table.redo();
    EXPECT_EQ(table.recShift(), 10.0);
    EXPECT_EQ(table.cell(ColScaled, 30), "22");
}

}  // namespace
}  // namespace ws
