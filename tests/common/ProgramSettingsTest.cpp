// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"

#include "common/ProgramSettings.h"

namespace ws {
namespace {

// Checks how program settings pass between an INI file and memory, and how window places enter
// them. The fixture gives each of its tests a temporary folder, deleted with the fixture; one test
// feeds hand-written INI text through readFrom, the others go through writeProgramSettings. A
// table's path survives a read only while its file exists. The window place test touches no file
// and so needs no fixture.
class ProgramSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("Wheelsight.conf")); }

    // Each call overwrites the same file, since WriteOnly truncates it, so no key of an earlier
    // case lingers. The open is checked with EXPECT_TRUE because a fatal ASSERT needs a function
    // returning void.
    ProgramSettings readFrom(const QByteArray& iniText) {
        QFile file(iniPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iniText);
        file.close();
        QSettings store(iniPath(), QSettings::IniFormat);
        ProgramSettings values;
        readProgramSettings(store, values);
        return values;
    }
};

TEST_F(ProgramSettingsTest, MissingAndMistypedValuesKeepTheirDefaults) {
    const ProgramSettings defaults;
    struct Case {
        const char* ini;
        ProgramSettings expected;
    };
    // Starts from a copy of the defaults, so a case names only the fields its text should change
    // while the comparison still covers the others.
    auto with = [&](auto change) {
        ProgramSettings v = defaults;
        change(v);
        return v;
    };
    const Case cases[] = {
        {"", defaults},
        {"[General]\nMainFormTop=120\nMainFormLeft=-8\n", with([](auto& v) { v.MainFormTop = 120; v.MainFormLeft = -8; })},
        {"[General]\nInputCal=80.5\nInputFine=-3.25\n", with([](auto& v) { v.InputCal = 80.5; v.InputFine = -3.25; })},
        {"[General]\nAudioInputIdx=2\nAudioInputName=Simulated generator\n",
         with([](auto& v) { v.AudioInputIdx = 2; v.AudioInputName = "Simulated generator"; })},
        // Text where a number belongs, a fraction where a whole number belongs, no number at all.
        {"[General]\nMainFormTop=top\nMainFormLeft=12.5\nInputCal=loud\nInputFine=nan\nAudioInputIdx=\n", defaults},
        // A list where a text belongs.
        {"[General]\nAudioInputName=Line In, Front\n", defaults},
        // Written but never read back.
        {"[General]\nMainFormHeight=700\n", defaults},
    };
    for (const Case& c : cases) {
        const ProgramSettings read = readFrom(c.ini);
        SCOPED_TRACE(c.ini);
        EXPECT_EQ(read.MainFormTop, c.expected.MainFormTop);
        EXPECT_EQ(read.MainFormLeft, c.expected.MainFormLeft);
        EXPECT_EQ(read.MainFormHeight, c.expected.MainFormHeight);
        EXPECT_EQ(read.InputCal, c.expected.InputCal);
        EXPECT_EQ(read.InputFine, c.expected.InputFine);
        EXPECT_EQ(read.AudioInputIdx, c.expected.AudioInputIdx);
        EXPECT_EQ(read.AudioInputName, c.expected.AudioInputName);
        EXPECT_EQ(read.LastTableUsed, "(none)");
    }
}

TEST_F(ProgramSettingsTest, WrittenValuesReadBackWithTheirTypesAndTheTableOnlyWhileItsFileExists) {
    const QString table = dir.filePath(QStringLiteral("generator 1.vra"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ProgramSettings written;
    written.MainFormTop = 77;
    written.MainFormLeft = 33;
    written.MainFormHeight = 700;
    written.InputCal = 80.5;
    // -0.1 has no exact binary form, so the exact comparison below holds only if the stored text
    // keeps enough digits.
    written.InputFine = -0.1;
    written.AudioInputIdx = 3;
    // The comma matters: unquoted in the file, it would split the text into a list, which the
    // reader replaces by the default.
    written.AudioInputName = QStringLiteral("Line In, Front & Rear");
    written.LastTableUsed = table;
    {
        // This store's destructor writes out pending changes at the end of the block, before a
        // second store opens the same file.
        QSettings store(iniPath(), QSettings::IniFormat);
        EXPECT_TRUE(writeProgramSettings(store, written));
    }
    QSettings store(iniPath(), QSettings::IniFormat);
    // Taken straight from the store, because readProgramSettings leaves the height at its default.
    EXPECT_EQ(store.value("MainFormHeight").toInt(), 700);
    ProgramSettings read;
    readProgramSettings(store, read);
    EXPECT_EQ(read.MainFormTop, 77);
    EXPECT_EQ(read.MainFormLeft, 33);
    EXPECT_EQ(read.InputCal, 80.5);
    EXPECT_EQ(read.InputFine, -0.1);
    EXPECT_EQ(read.AudioInputIdx, 3);
    EXPECT_EQ(read.AudioInputName, "Line In, Front & Rear");
    EXPECT_EQ(read.LastTableUsed, table);

    // read still holds the path from the first pass, so the second pass has to reset the field,
    // not merely skip it.
    QFile::remove(table);
    readProgramSettings(store, read);
    EXPECT_EQ(read.LastTableUsed, "(none)");
}

// A folder where the settings file belongs: the write fails and says so (a read-only file does
// the same for users other than root, who may write it anyway).
// Where the window system says where windows are, both windows' places are kept; where it does not
// (a Wayland compositor), only the heights: the places read at start-up stay.
TEST(WindowPlacesTest, PositionsTheWindowSystemDoesNotReportAreNotKept) {
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known);
        ProgramSettings values;
        values.MainFormTop = 40;
        values.MainFormLeft = 30;
        values.TableForm = {20, 600, 500};
        // Places are given as top, left, height. With known true the main window moves from 40, 30
        // to -3, -30, negative values included; with false only the heights 700 and 650 are taken
        // over.
        KeepWindowPlaces(values, {-3, -30, 700}, WindowPlace{-3, -30, 650}, known);
        EXPECT_EQ(values.MainFormTop, known ? -3 : 40);
        EXPECT_EQ(values.MainFormLeft, known ? -30 : 30);
        EXPECT_EQ(values.MainFormHeight, 700);
        EXPECT_EQ(values.TableForm.top, known ? -3 : 20);
        EXPECT_EQ(values.TableForm.left, known ? -30 : 600);
        EXPECT_EQ(values.TableForm.height, 650);
        KeepWindowPlaces(values, {1, 2, 3}, std::nullopt, known);
        EXPECT_EQ(values.TableForm.height, 650) << "no table window: its place stays";
    }
}

TEST_F(ProgramSettingsTest, WriteThatCannotReachTheStoreReportsIt) {
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    QSettings store(iniPath(), QSettings::IniFormat);
    EXPECT_FALSE(writeProgramSettings(store, ProgramSettings{}));
}

}  // namespace
}  // namespace ws
