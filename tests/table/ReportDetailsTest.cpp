// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "app/tablewindow/QtReportDetailsDialog.h"
#include "table/ReportDetails.h"

namespace ws {
namespace {

// Checks that report details survive a file, a JSON object and the editing dialog, and that a
// failed read changes nothing. These values fill every field and serve both as input and as
// expected result, so a field lost on the way shows up as a difference. Reading fills an object
// passed by reference and returns an outcome, so the failure cases start from filled details and
// look at both.
const ReportDetails kFilled{"Hammond", "B3", "A-41233", "M. Ekdahl", "Sankt Olai, Norrköping", "J. Lindqvist", "2026-12-17"};

TEST(ReportDetailsTest, FileBesideTheTableReadsBackWhatWasWritten) {
    EXPECT_EQ(ReportDetailsPath("/home/u/organs/organ.vra"), "/home/u/organs/organ.details");
    // Only the last suffix is replaced; the earlier dot belongs to the name.
    EXPECT_EQ(ReportDetailsPath("/home/u/b3.2026.vra"), "/home/u/b3.2026.details");
    QTemporaryDir dir;
    const QString path = dir.filePath("organ.details");
    ASSERT_TRUE(WriteReportDetails(path, kFilled).ok());
    ReportDetails read;
    ASSERT_TRUE(ReadReportDetails(path, read).ok());
    EXPECT_EQ(read, kFilled);
    EXPECT_EQ(ReportDetailsLines(read), (QStringList{"Organ: Hammond", "Model: B3", "Serial: A-41233", "Owner: M. Ekdahl",
                                                     "Place: Sankt Olai, Norrköping", "Technician: J. Lindqvist",
                                                     "Date of measurement: 2026-12-17"}));
    // A field without text gives no line, so empty details give an empty list.
    EXPECT_TRUE(ReportDetailsLines(ReportDetails{}).isEmpty());
    // What a recovery file keeps of them.
    EXPECT_EQ(ReportDetailsFromJson(ReportDetailsToJson(kFilled)), kFilled);
    ReportDetails owner;
    owner.owner = "K. Berg";
    // Keys that are absent leave their fields empty, whereas a value of the wrong type, such as
    // the number 2026 below, rejects the whole object.
    EXPECT_EQ(ReportDetailsFromJson(QJsonObject{{"owner", "K. Berg"}}), owner);
    EXPECT_FALSE(ReportDetailsFromJson(QJsonObject{{"date", 2026}}).has_value());
    EXPECT_TRUE(ReportDetails{}.isEmpty());
}

// A file that is no details file leaves the details as they were, with a message naming it.
TEST(ReportDetailsTest, BadFilesChangeNothing) {
    QTemporaryDir dir;
    // The large file holds 70000 blanks and "{}", 70002 bytes against a limit of 65536. Its
    // content would be a valid empty object, so the size alone causes the refusal.
    struct Case {
        const char* name;
        QByteArray content;
        const char* reason;
    } const cases[] = {
        {"text.details", "make=Hammond\n", "it is not a details file."},
        {"array.details", "[\"Hammond\"]", "it is not a details file."},
        {"number.details", "{\"make\": \"Hammond\", \"serial\": 41233}", "its \"serial\" is not a text."},
        {"large.details", QByteArray(70000, ' ') + "{}", "it is larger than 64 KiB."},
    };
    for (const Case& c : cases) {
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Flushes the buffered bytes, so that the read below finds the complete content.
        file.close();
        ReportDetails details = kFilled;
        const FileOutcome outcome = ReadReportDetails(dir.filePath(c.name), details);
        EXPECT_EQ(outcome.warning, QStringLiteral("The report details %1 could not be read: %2").arg(dir.filePath(c.name), c.reason));
        EXPECT_EQ(details, kFilled) << c.name;
    }
    ReportDetails details = kFilled;
    EXPECT_FALSE(ReadReportDetails(dir.filePath("missing.details"), details).ok());
    EXPECT_EQ(details, kFilled);
    // Writing does not create missing folders; it fails with a warning.
    EXPECT_TRUE(WriteReportDetails(dir.filePath("no/such/folder.details"), kFilled).warning.startsWith("The report details could not be written to "));
}

TEST(ReportDetailsTest, DialogEditsEveryField) {
    QtReportDetailsDialog dialog(kFilled);
    EXPECT_EQ(dialog.windowTitle(), "Report Details");
    EXPECT_EQ(dialog.details(), kFilled);
    // The line edits are found by object name. Blanks around a typed text are trimmed when
    // details() collects the fields.
    dialog.findChild<QLineEdit*>("owner")->setText("  K. Berg ");
    dialog.findChild<QLineEdit*>("date")->setText("");
    ReportDetails expected = kFilled;
    expected.owner = "K. Berg";
    expected.date = "";
    EXPECT_EQ(dialog.details(), expected);
}

}  // namespace
}  // namespace ws
