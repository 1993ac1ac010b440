// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recovery file: while the level table holds unsaved changes, its whole content, the file it
// came from and the run's record are kept in the user's data folder, so that a program that was
// killed, crashed or lost its power offers them back at the next start. A running program holds
// a lock beside the file; a second program started meanwhile finds the lock held and keeps no
// recovery file of its own (it neither offers nor overwrites the first one's).
#include <QDateTime>
#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <vector>

#include "measurement/RunRecord.h"
#include "table/LevelTable.h"

namespace ws {

// What a recovery file holds.
struct RecoveredTable {
    std::vector<QStringList> rows;  // every row from the header row down, 14 texts each
    QString fileName;               // the table's file; empty for none
    ReportDetails details;
    QDateTime lastChange;
    double recShift = 0.0;          // per cent, that the Scaled texts were written with
    RunRecord run;

    // Tonewheels 1 to 91 whose Level cell holds a level above 0.
    int measuredLevels() const;
};

// The recovery file's bytes (JSON) and back; nothing when the bytes are not a complete one.
QByteArray RecoveryText(const LevelTable& table, const RunRecord& run, const QDateTime& lastChange);
std::optional<RecoveredTable> ReadRecoveryText(const QByteArray& bytes);

// The folder of the recovery file: the program's folder in the user's local data folder
// (~/.local/share/Lindqvark/Wheelsight, %LOCALAPPDATA%\Lindqvark\Wheelsight).
QString RecoveryFolder();

// The question asked at start-up about what a run that did not end normally left behind.
QString RestoreQuestionText(const RecoveredTable& table);

class TableRecovery : public QObject {
    Q_OBJECT
public:
    // Changes are written at most this often, and this long after the first change that is
    // not written yet, in milliseconds.
    static constexpr int kWriteIntervalMs = 2000;

    // table and run are owned by the measuring session and outlive this object. Takes the lock in
    // folder (created when missing, readable by the user alone whatever the umask, as are the
    // files in it: an unsaved table is nobody else's business) and from then on keeps the
    // recovery file while the table holds unsaved changes.
    TableRecovery(LevelTable& table, RunRecord& run, const QString& folder, QObject* parent = nullptr);
    // Leaves the recovery file where it is: only removeFile() or saving the table removes it.
    ~TableRecovery() override;

    // Whether this program holds the lock, and so keeps a recovery file; false while another
    // program holds it.
    bool holdsLock() const { return lock_.isLocked(); }
    // Whether the last write failed: unsaved changes are not kept until a write works again.
    bool failing() const { return failing_; }
    QString filePath() const { return filePath_; }

    // What an earlier program that did not end normally left behind, read completely; asked once
    // at start-up, before the table is used. A file that cannot be read is renamed aside
    // (unsaved-table.json.unreadable) and warning tells the user where it is.
    struct LeftBehind {
        std::optional<RecoveredTable> table;
        QString warning;
    };
    LeftBehind leftBehind();

    // Puts the recovered rows, file name, Rec Shift and run back; the table is then unsaved and
    // has nothing to undo, and the Scaled texts stay as they were.
    void restore(RecoveredTable recovered);
    // Writes the file now when the table holds unsaved changes: the program is about to end
    // without a question (termination signal, the desktop's logout).
    void writeNow();
    // The run changed outside any step of the table (a stretch was analysed after the table's last
    // change): written with the next write, which it asks for; the time of the last change stays.
    void runChanged();
    // Whether a change waits for the write its timer will make.
    bool writePending() const { return timer_.isActive(); }
    // Removes the file this program wrote: its changes were saved or discarded.
    void removeFile();
    // Removes the file leftBehind() found: the user discarded it.
    void discardLeftBehind();

signals:
    // The file was written (for tests and the benchmark's counting).
    void written();
    // Writing failed where it worked before (or at the first write); text says why. Later
    // writes try again and say nothing until one has worked again.
    void writeFailed(const QString& text);
    // The file is kept again (true) or cannot be kept any more (false).
    void workingChanged(bool working);

private:
    void tableChanged();
    void write();

    LevelTable& table_;
    RunRecord& run_;
    QString filePath_;
    QLockFile lock_;
    QTimer timer_;
    QDateTime lastChange_;
    // Started at every change: a tick changes several cells, and reading the clock is cheaper
    // than a local date and time each time. The write turns it into lastChange_.
    QElapsedTimer sinceLastChange_;
    bool fileWritten_ = false;
    bool failing_ = false;
};

}  // namespace ws
