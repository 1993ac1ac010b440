// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <sys/stat.h>
#include <vector>

#include "tests/ProgramHome.h"
#include "tests/QtPrinters.h"
#include "tests/WavFile.h"

#include "common/NumberFormat.h"
#include "measurement/MeasurementState.h"
#include "measurement/Tonewheels.h"
#include "table/LevelColumnFiles.h"
#include "table/LevelTable.h"
#include "table/TableFiles.h"

namespace ws {
namespace {

// Synthesises 16-bit or float recordings, runs the wheelsight-measure executable on them as a
// child process, and checks its exit code, its printed text and the files it leaves. A typical
// test builds samples from tones and silence, writes them as a WAV file into the fixture's
// temporary folder, runs the tool and loads the table it wrote back into the fixture's LevelTable.
// Expected levels come from the synthesised peak by the same formula of gain and fine calibration.
// Tests that need a special environment, such as a full disk, a pipe or a file size limit, start
// the process themselves.
struct ToolRun {
    // A process that crashed gives -1, a value that no expected exit code in these tests has.
    int exitCode;
    QString out;
    QString err;
};

// The tool runs in a home of its own: whatever it did to settings, the tester's stay as they are.
ToolRun runTool(const QStringList& arguments, const ProgramHome& home = ProgramHome()) {
    QProcess process;
    // A ProgramHome made by the default argument lives until the end of the full expression that
    // calls runTool, so it outlasts the process that uses its environment.
    process.setProcessEnvironment(home.environment());
    process.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"), arguments);
    // Blocks for at most two minutes. Exit code and output are read after this wait, once a
    // finished process has delivered the whole of both.
    process.waitForFinished(120000);
    // QProcess's exit code means something only after a normal exit, so the exit status is asked
    // first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

// A tone of a tonewheel: fundamental of amplitude `amplitude` (16-bit units) with 2nd and 3rd
// harmonics in per cent of it, for `seconds`, at rate samples per second.
std::vector<short> tone(int tonewheel, double amplitude, double k2, double k3, double seconds, int rate = 44100) {
    // The table is indexed by the tonewheel number itself, with no offset of one: 46 gives 440 Hz.
    const double f = TonewheelFreq[static_cast<std::size_t>(tonewheel)];
    // The count is cut to whole samples: 1.003 s at 44100 are 44232.3, so 44232 samples.
    std::vector<short> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        // The phase is worked out afresh from n instead of being added up, so rounding errors
        // don't pile up over a long tone. A tone starts at phase 0, wherever in a recording it is
        // appended.
        const double p = 2 * std::numbers::pi * f * static_cast<double>(n) / rate;
        // The offsets 0.4 and 1.1 keep the harmonics from peaking together with the fundamental,
        // so the peak of the sum isn't simply the amplitude plus its percentages; tests with
        // harmonics take it from peakOf. The sum must stay within 16 bits: amplitude 12000 with 3
        // and 2 per cent reaches at most 12600.
        const double v = amplitude * (std::sin(p) + k2 / 100 * std::sin(2 * p + 0.4) + k3 / 100 * std::sin(3 * p + 1.1));
        samples[n] = static_cast<short>(std::lround(v));
    }
    return samples;
}

// Counts at 44100 samples per second whatever the tone before it used; fadedSweep, which works at
// other rates, makes its own zeros.
std::vector<short> silence(double seconds) { return std::vector<short>(static_cast<std::size_t>(seconds * 44100), 0); }

void append(std::vector<short>& recording, const std::vector<short>& part) { recording.insert(recording.end(), part.begin(), part.end()); }

// Interleaves one recording per channel.
std::vector<short> interleaved(const std::vector<std::vector<short>>& channels) {
    std::vector<short> frames;
    // The first channel sets the number of frames, so there must be at least one channel and the
    // others must be no shorter than it. Channels {a0, a1} and {b0, b1} become a0, b0, a1, b1.
    for (std::size_t n = 0; n < channels.front().size(); ++n)
        for (const auto& channel : channels) frames.push_back(channel[n]);
    return frames;
}

// Level in mV that the tool shows for a peak at the default gain and fine calibration.
double shownLevel(int peak) { return peak * 100.0 / 125 / 200 * (75 + 10) / 100; }

// A file that can't be opened gives the same empty array as an empty file, so a comparison of
// bytes shows a loss only for files that had content.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Works in int because the magnitude of the lowest short, 32768, doesn't fit a short. An empty
// recording has peak 0.
int peakOf(const std::vector<short>& samples) {
    int peak = 0;
    for (short s : samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
}

// GoogleTest builds a new fixture for each test, so no test sees the files or table cells of
// another. Within one test the folder and the table are shared by all its runs.
class MeasureToolTest : public ::testing::Test {
protected:
    // Deleted with all its content when the fixture goes, including whatever a failed test left
    // there.
    QTemporaryDir dir;
    MeasurementState state;
    // Declared after state because it is constructed from it: members are built in the order of
    // declaration and destroyed in reverse.
    LevelTable table{state};
    // Only forms the name and creates nothing, so a test can also name a file that is absent or
    // lies in a missing folder.
    QString path(const QString& name) const { return dir.filePath(name); }
    // A failed ASSERT leaves load but not the test that called it: the test is marked failed and
    // its later checks read whatever the table then holds.
    void load(const QString& file) {
        const FileOutcome loaded = LoadStringGrid(table, file);
        ASSERT_TRUE(loaded.ok()) << loaded.warning.toStdString();
    }
};

// Every case goes the whole way: the synthesised tone is written, measured with its own
// calibration, and then checked in the saved table, the printed report and the exported column.
TEST_F(MeasureToolTest, MeasuresTheTonewheelOfARecording) {
    // The analysis compares the peak bins of fundamental and harmonics, so k2 and k3 come out
    // within the tolerance only for harmonics of a few per cent; it searches harmonics up to
    // about 5.2 kHz, so tonewheel 91 shows none.
    struct Case {
        int tonewheel;
        // Amplitude is in 16-bit units; k2 and k3 are per cent of it, as tone takes them and as
        // the table shows them.
        double amplitude, k2, k3;
        // These go to the tool as --gain, --fine and --shift and into the expected values below.
        // For a peak of exactly 6000 with gain 80, fine 25 and shift 10, the level is 6000 * 80 /
        // 125 / 200 * 100 / 100 = 19.2 mV and the scaled level 19.2 * 110 / 100 = 21.12 mV.
        double gain, fine, shift;
        // Where this is false, both harmonic columns are expected to read 0 although the recording
        // contains the harmonics.
        bool harmonicsSearched = true;
    } const cases[] = {
        {10, 12000, 3.0, 2.0, 100, 10, 0},     // 55 Hz, pedal range
        {30, 6000, 4.0, 1.5, 80, 25, 10},
        {46, 3000, 2.5, 3.5, 100, 10, 0},      // 440 Hz
        {69, 8000, 3.0, 2.0, 120, -5, -20},    // 1660.54 Hz: the highest wheel whose 3rd harmonic is searched
        {91, 4000, 2.0, 3.0, 100, 0, 0, false},  // 5593.04 Hz, the highest measured
    };
    for (const Case& c : cases) {
        // The number also names the files, so the cases don't overwrite one another's recordings
        // and tables.
        const QString id = QString::number(c.tonewheel);
        const auto samples = tone(c.tonewheel, c.amplitude, c.k2, c.k3, 3.0);
        ASSERT_TRUE(writeWav(path(id + ".wav"), 44100, 1, samples));
        const ToolRun run = runTool({path(id + ".wav"), "-o", path(id + ".vra"), "--export", path(id + ".txt"),
                                 "--gain", QString::number(c.gain), "--fine", QString::number(c.fine), "--shift", QString::number(c.shift)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        load(path(id + ".vra"));

        // Starts from the peak of the samples, not from c.amplitude, because the harmonics move
        // the peak.
        const double level = peakOf(samples) * c.gain / 125 / 200 * (75 + c.fine) / 100;
        // The fixed 0.05 mV keeps the tolerance from becoming tiny at low levels: around 10 mV the
        // band is 0.1 + 0.05 = 0.15 mV.
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, c.tonewheel)), level, 0.01 * level + 0.05) << c.tonewheel;
        // Harmonics are compared in percentage points, so 3.0 passes from 2.5 to 3.5. The third
        // harmonic's column follows directly after ColK2.
        EXPECT_NEAR(TextToNumber(table.cell(ColK2, c.tonewheel)), c.harmonicsSearched ? c.k2 : 0.0, 0.5) << c.tonewheel;
        EXPECT_NEAR(TextToNumber(table.cell(ColK2 + 1, c.tonewheel)), c.harmonicsSearched ? c.k3 : 0.0, 0.5) << c.tonewheel;
        const double scaled = level * (100 + c.shift) / 100;
        EXPECT_NEAR(TextToNumber(table.cell(ColScaled, c.tonewheel)), scaled, 0.01 * scaled + 0.05) << c.tonewheel;
        // Row numbers are tonewheel numbers, so the loop starts at 1 and leaves out row 0, which
        // belongs to no tonewheel. A row that wasn't measured holds exactly the text "0".
        for (int row = 1; row < table.rowCount(); ++row) {
            if (row == c.tonewheel) continue;
            ASSERT_EQ(table.cell(ColLevel, row), "0") << c.tonewheel << ": row " << row << " measured too";
        }

        // The output ends in a newline, which would give an empty last piece. What remains is one
        // line for the measured tonewheel and the summary.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
        // The spaces that pad the columns are collapsed first, so the check doesn't depend on
        // column widths. The level must be the same text as in the table, not just a close number.
        EXPECT_TRUE(lines[0].simplified().startsWith(QStringLiteral("%1 %2 %3 mV").arg(id, NoteName(c.tonewheel), table.cell(ColLevel, c.tonewheel))))
            << lines[0].toStdString();
        // Tonewheel 10 gives "1-9, 11-91". The last one leaves no range above it and so needs a
        // form of its own.
        const QString notMeasured = c.tonewheel == 91 ? QStringLiteral("1-90") : QStringLiteral("1-%1, %2-91").arg(c.tonewheel - 1).arg(c.tonewheel + 1);
        EXPECT_EQ(lines[1], QStringLiteral("1 of 91 tonewheels measured; not measured: ") + notMeasured);

        QFile exported(path(id + ".txt"));
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QStringList exportedLines = QString::fromUtf8(exported.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GT(exportedLines.size(), c.tonewheel);
        // The export carries the scaled level, shift included, in exactly the table's text.
        EXPECT_EQ(exportedLines[c.tonewheel], table.cell(ColScaled, c.tonewheel)) << c.tonewheel;
    }
}

TEST_F(MeasureToolTest, StartsFromAGivenTable) {
    table.resetToDefault();
    // Tonewheel 20 isn't in the recording, so its level can reach the output only through the
    // start table.
    table.setCell(ColLevel, 20, QStringLiteral("30"));
    table.setCell(ColRef, 46, QStringLiteral("12.5"));
    ASSERT_TRUE(SaveStringGrid(table, path("start.vra")).ok());
    ASSERT_TRUE(writeWav(path("a4.wav"), 44100, 1, tone(46, 3000, 3, 2, 2.0)));

    // The shift applies to rows that weren't measured as well: 30 * 110 / 100 = 33 in row 20.
    const ToolRun run = runTool({path("a4.wav"), "-o", path("out.vra"), "--table", path("start.vra"), "--shift", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    load(path("out.vra"));
    EXPECT_EQ(table.cell(ColLevel, 20), "30");
    EXPECT_EQ(table.cell(ColScaled, 20), "33") << "the whole Scaled column follows the shift";
    EXPECT_EQ(table.cell(ColRef, 46), "12.5");
    // The default is "0", so any other text shows that the tone was entered. How exact the level
    // is gets checked by other tests.
    EXPECT_NE(table.cell(ColLevel, 46), "0");
}

// A tone that stops keeps the level it had, whenever within a tick it stops, and whatever
// follows it.
TEST_F(MeasureToolTest, AToneThatStopsKeepsItsLevel) {
    // 3000 * 100 / 125 / 200 * 85 / 100 = 10.2 mV, so the 2 per cent allowed below are about 0.2
    // mV.
    const double level = shownLevel(3000);
    for (int step = 0; step < 20; ++step) {
        const double stop = 1.0 + step * 0.003;  // 20 stop times within one 60 ms tick
        // Without harmonics the peak is the amplitude itself, which is what shownLevel expects.
        auto recording = tone(46, 3000, 0, 0, stop);
        // Half a second is more than eight ticks, so the tool sees whole ticks of silence after
        // the one in which the tone stops.
        append(recording, silence(0.5));
        ASSERT_TRUE(writeWav(path("stop.wav"), 44100, 1, recording));
        const ToolRun run = runTool({path("stop.wav"), "-o", path("stop.vra")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        load(path("stop.vra"));
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 46)), level, 0.02 * level) << "stop after " << stop << " s";
    }
    // Without a gap: a quieter, an equal and a louder tone of tonewheel 50 follows.
    for (const int next : {1000, 3000, 6000})
        for (const double stop : {1.0, 1.021, 1.047}) {
            auto recording = tone(46, 3000, 0, 0, stop);
            // The tones meet without a gap, so a tick can hold parts of both. Counted in 60 ms
            // ticks from the start, 1.0, 1.021 and 1.047 s fall 40, 1 and 27 ms into a tick. With
            // the louder follower, a peak taken from such a shared tick would give tonewheel 46
            // too high a level.
            append(recording, tone(50, next, 0, 0, 1.0));
            ASSERT_TRUE(writeWav(path("follow.wav"), 44100, 1, recording));
            const ToolRun run = runTool({path("follow.wav"), "-o", path("follow.vra")});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            load(path("follow.vra"));
            EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 46)), level, 0.02 * level) << "followed by " << next << " after " << stop << " s";
            EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 50)), shownLevel(next), 0.02 * shownLevel(next)) << next;
        }
}

// A sweep over every tonewheel with a gap after each, each stopping at another time of its tick.
TEST_F(MeasureToolTest, ASweepWithGapsFillsEveryRow) {
    std::vector<short> recording;
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel) {
        // 7 and 20 have no common factor, so any 20 successive tonewheels get all 20 different
        // extra lengths from 0 to 57 ms: tonewheel 1 lasts 0.521 s, tonewheel 3 lasts 0.503 s.
        append(recording, tone(tonewheel, 4000, 0, 0, 0.5 + (tonewheel * 7 % 20) * 0.003));
        append(recording, silence(0.2));
    }
    ASSERT_TRUE(writeWav(path("sweep.wav"), 44100, 1, recording));
    const ToolRun run = runTool({path("sweep.wav"), "-o", path("sweep.vra")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    load(path("sweep.vra"));
    // Amplitude 4000 shows as 13.6 mV, and each row must be within 2 per cent of it, the lowest
    // pedal tones as well as the highest.
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel)
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, tonewheel)), shownLevel(4000), 0.02 * shownLevel(4000)) << tonewheel;
    // With nothing left out, the summary ends without a "not measured" list.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("91 of 91 tonewheels measured\n"))) << run.out.toStdString();
}

// Most recorders write 48000 samples per second: converted, a sweep reads as at 44100. Its tones
// fill whole ticks and fade in and out over 5 ms, as a recorder's band limit makes them do: a
// tone cut off within one sample rings in a band-limited recording, and conversion band-limits
// the one at 48000 only; a tick that holds a few milliseconds of a tone reads its peak from a
// few periods, at other sample positions at each rate.
std::vector<short> fadedSweep(int rate) {
    // 60 ms are a whole number of samples at both rates used: 2646 at 44100 and 2880 at 48000.
    const auto tick = static_cast<std::size_t>(rate * 6 / 100);
    // 5 ms, cut to whole samples: 220 at 44100 and 240 at 48000.
    const auto ramp = static_cast<std::size_t>(rate / 200);
    std::vector<short> recording;
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel) {
        // Tones last 8, 9 or 10 ticks in turn, 480 to 600 ms. The length is set in ticks and
        // turned into seconds because that is what tone takes.
        std::vector<short> part = tone(tonewheel, 4000, 0, 0, static_cast<double>((8 + tonewheel % 3) * tick) / rate, rate);
        for (std::size_t n = 0; n < ramp; ++n) {
            // Half a cosine wave: 0 at the first sample, 0.5 halfway, and almost 1 at the end of
            // the ramp, so the fade joins the steady tone without a step.
            const double gain = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(n) / static_cast<double>(ramp));
            part[n] = static_cast<short>(std::lround(part[n] * gain));
            // The same gain mirrored at the end. The tone must be longer than two ramps or some
            // samples would be scaled twice; the shortest, 8 ticks, has 21168 samples at 44100
            // against 440 for both ramps.
            part[part.size() - 1 - n] = static_cast<short>(std::lround(part[part.size() - 1 - n] * gain));
        }
        append(recording, part);
        // Four ticks of zeros counted at this rate, which silence can't give.
        append(recording, std::vector<short>(4 * tick, 0));
    }
    return recording;
}

TEST_F(MeasureToolTest, ASweepAt48000ReadsAsAt44100) {
    ASSERT_TRUE(writeWav(path("44.wav"), 44100, 1, fadedSweep(44100)));
    // On the second channel, which alone is converted and measured.
    const std::vector<short> at48000 = fadedSweep(48000);
    // The first channel is a constant 20000, far above the tones, so using or mixing it in would
    // show in the levels.
    ASSERT_TRUE(writeWav(path("48.wav"), 48000, 2, interleaved({std::vector<short>(at48000.size(), 20000), at48000})));
    // The measure for the second run is what the tool itself reads at 44100, not a calculated
    // level, so the comparison shows the effect of conversion alone.
    const ToolRun reference = runTool({path("44.wav"), "-o", path("44.vra")});
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    const ToolRun converted = runTool({path("48.wav"), "-o", path("48.vra"), "--channel", "2"});
    ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
    EXPECT_TRUE(converted.out.endsWith(QStringLiteral("91 of 91 tonewheels measured; converted from 48000 to 44100 samples per second\n")))
        << converted.out.toStdString();
    load(path("44.vra"));
    // Both tables are loaded into the same LevelTable, so the first run's levels must be copied
    // out before the second load replaces them.
    std::vector<double> expected;
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel) expected.push_back(TextToNumber(table.cell(ColLevel, tonewheel)));
    load(path("48.vra"));
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel) {
        // The vector counts from 0 and tonewheels from 1.
        const double level = expected[static_cast<std::size_t>(tonewheel - 1)];
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, tonewheel)), level, 0.01 * level) << tonewheel;
    }
}

// A recorder that lost power: the data chunk ends before its header says.
// A recorder that lost power: its header's data size is 0 (never written) or the data ends
// before the size it gives.
TEST_F(MeasureToolTest, ARecordingWithADamagedHeaderIsMeasuredToItsEndAndSaidToBe) {
    struct Case {
        const char* file;
        // Changes a well-formed file in place and returns false if it couldn't, so a failed
        // preparation isn't mistaken for a result of the tool.
        std::function<bool(const QString&)> damage;
    } const cases[] = {
        {"lost-power.wav",
         [](const QString& f) {
             QFile file(f);
             // In a plain 44-byte WAV header the data size is the four bytes from offset 40.
             // ReadWrite keeps the content; opening with WriteOnly alone would empty the file.
             return file.open(QIODevice::ReadWrite) && file.seek(40) && file.write(QByteArray(4, '\0')) == 4;
         }},
        {"cut.wav", [](const QString& f) { return QFile::resize(f, 44 + 2 * 3 * 44100 / 2); }},
    };
    for (const Case& c : cases) {
        // Adds the file's name to every failure in this round of the loop.
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeWav(path(c.file), 44100, 1, tone(46, 3000, 0, 0, 3.0)));
        ASSERT_TRUE(c.damage(path(c.file)));
        const ToolRun run = runTool({path(c.file), "-o", path("out.vra")});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The cut file keeps 44 bytes of header and 132300 bytes of samples; at 2 bytes each that
        // is 66150 samples, or 1.5 s. The other file lost only the size in its header, so its full
        // 3 s are still there to be read.
        const QString seconds = QString::fromLatin1(c.file) == "cut.wav" ? "1.5" : "3.0";
        EXPECT_TRUE(run.out.endsWith(QStringLiteral("1 of 91 tonewheels measured; not measured: 1-45, 47-91; the header of this recording "
                                                    "is damaged; %1 s read\n")
                                         .arg(seconds)))
            << run.out.toStdString();
        load(path("out.vra"));
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 46)), shownLevel(3000), 0.02 * shownLevel(3000));
    }
}

// Calibrated against a recording of a 20 mV pp sine of amplitude 6000 made on the same input, a
// tone of amplitude 3000 reads 10 mV, whatever the sound card's sensitivity.
TEST_F(MeasureToolTest, CalibratesAgainstARecordingOfAKnownSine) {
    // 1000 Hz is not taken from the tonewheel table, so the sine is made here and not by tone.
    std::vector<short> sine(static_cast<std::size_t>(3 * 44100));
    for (std::size_t n = 0; n < sine.size(); ++n) sine[n] = static_cast<short>(std::lround(6000 * std::sin(2 * std::numbers::pi * 1000.0 * static_cast<double>(n) / 44100)));
    ASSERT_TRUE(writeWav(path("sine.wav"), 44100, 1, sine));
    ASSERT_TRUE(writeWav(path("tone.wav"), 44100, 1, tone(46, 3000, 0, 0, 3.0)));
    const ToolRun run = runTool({path("tone.wav"), "-o", path("out.vra"), "--calibrate", path("sine.wav"), "--known-level", "20pp"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The C locale gives English month names whatever the tester's language is.
    const QString date = QLocale::c().toString(QDate::currentDate(), QStringLiteral("d MMM yyyy"));
    // At gain 100 an amplitude of 6000 gives 6000 * 100 / 125 / 200 = 24, times (75 + fine) / 100.
    // For 20 mV that factor must be 0.8333, so fine is 8.33. Half the amplitude then reads 10 mV,
    // as checked below.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("; calibrated %1 against 20.0 mV pp: Input Gain 100.00, Fine Calib. 8.33\n").arg(date)))
        << run.out.toStdString();
    load(path("out.vra"));
    EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 46)), 10.0, 0.1);

    // The dialog's refusals of a signal that is not one steady sine, with the same words.
    const auto writeSine = [&](const char* name, double partner, double share) {
        std::vector<short> samples(static_cast<std::size_t>(3 * 44100));
        for (std::size_t n = 0; n < samples.size(); ++n) {
            const double t = static_cast<double>(n) / 44100;
            samples[n] = static_cast<short>(std::lround(6000 * (std::sin(2 * std::numbers::pi * 1000.0 * t) + share * std::sin(2 * std::numbers::pi * partner * t))));
        }
        return writeWav(path(name), 44100, 1, samples);
    };
    // 3000 Hz is the third harmonic of 1000 Hz, while 1500 Hz is no multiple of it. The two files
    // must therefore be refused for different reasons, which the texts below tell apart.
    ASSERT_TRUE(writeSine("harmonic.wav", 3000.0, 0.1));
    ASSERT_TRUE(writeSine("twotones.wav", 1500.0, 0.5));
    struct Refused {
        QStringList arguments;
        // Part of the message on standard error, so that a refusal for another reason doesn't
        // pass.
        const char* says;
    } const refusals[] = {
        {{"--calibrate", path("tone.wav")}, "--calibrate and --known-level go together"},
        {{"--calibrate", path("sine.wav"), "--known-level", "loud"}, "The known level \"loud\" is not a level"},
        {{"--calibrate", path("sine.wav"), "--known-level", "0"}, "The known level \"0\" is not a level"},
        {{"--calibrate", path("sine.wav"), "--known-level", "500"}, "without clipping"},
        {{"--calibrate", path("harmonic.wav"), "--known-level", "20"}, "its harmonics come to"},
        {{"--calibrate", path("twotones.wav"), "--known-level", "20"}, "a second tone at 1500 Hz"},
    };
    for (const Refused& r : refusals) {
        // The recording to be measured is the one that succeeded above, so the refusal can come
        // only from the calibration arguments added to it.
        const ToolRun refused = runTool(QStringList{path("tone.wav"), "-o", path("refused.vra")} + r.arguments);
        EXPECT_NE(refused.exitCode, 0) << r.says;
        EXPECT_TRUE(refused.err.contains(QLatin1String(r.says))) << refused.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("refused.vra"))) << r.says;
    }
}

// A probe on one channel of a stereo recorder: the other channel cancels it when mixed.
TEST_F(MeasureToolTest, MeasuresTheChosenChannel) {
    const auto probe = tone(46, 3000, 0, 0, 2.0);
    // Summed with the probe, these samples give 0 throughout.
    std::vector<short> inverted(probe.size());
    std::transform(probe.begin(), probe.end(), inverted.begin(), [](short s) { return static_cast<short>(-s); });
    // Averaging the channels would halve the level in this file and wipe it out in the next, so
    // the right level in both shows that one channel alone was read. Both channels must have equal
    // length: 2 s of silence and of tone are 88200 samples each.
    ASSERT_TRUE(writeWav(path("stereo.wav"), 44100, 2, interleaved({silence(2.0), probe})));
    ASSERT_TRUE(writeWav(path("cancelling.wav"), 44100, 2, interleaved({probe, inverted})));
    for (const QString& file : {path("stereo.wav"), path("cancelling.wav")}) {
        // The option counts channels from 1, so "2" is the second one given to interleaved.
        const QString channel = file == path("stereo.wav") ? "2" : "1";
        const ToolRun run = runTool({file, "-o", path("out.vra"), "--channel", channel});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        load(path("out.vra"));
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 46)), shownLevel(3000), 0.02 * shownLevel(3000)) << file.toStdString();
    }
}

// Measured tonewheels beyond the rows of a shorter start table are named, not counted.
TEST_F(MeasureToolTest, RowsMissingFromTheTableAreReported) {
    table.resetToDefault();
    ASSERT_TRUE(SaveStringGrid(table, path("full.vra")).ok());
    // Splits the saved table into its rows to make a shorter one in the same format, without
    // building it by hand.
    QStringList rows = QString::fromUtf8(bytesOf(path("full.vra"))).split(QStringLiteral("\r\n"));
    QFile shorter(path("short.vra"));
    ASSERT_TRUE(shorter.open(QIODevice::WriteOnly));
    // The first 41 lines are row 0 and the rows of tonewheels 1 to 40, so 30 has a row and 46 has
    // none. Joining puts line ends between the rows only, hence the one added after the last.
    shorter.write((rows.mid(0, 41).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // Closing writes out what is still buffered; the tool is another process and sees only what
    // has reached the file.
    shorter.close();
    auto recording = tone(30, 3000, 0, 0, 1.0);
    append(recording, tone(46, 3000, 0, 0, 1.0));
    ASSERT_TRUE(writeWav(path("two.wav"), 44100, 1, recording));

    const ToolRun run = runTool({path("two.wav"), "-o", path("out.vra"), "--table", path("short.vra")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    EXPECT_TRUE(lines[0].simplified().startsWith(QStringLiteral("30 "))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "not written: the table has no row 46");
    // Tonewheel 46 was heard but has no row, so it falls in the range 31-91 and the count stays at
    // 1.
    EXPECT_EQ(lines[2], "1 of 91 tonewheels measured; not measured: 1-29, 31-91");
    load(path("out.vra"));
    // The output keeps the length of the start table and isn't filled up to 91 rows.
    EXPECT_EQ(table.rowCount(), 41);
    EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 30)), shownLevel(3000), 0.02 * shownLevel(3000));
}

TEST_F(MeasureToolTest, SamplesThatAreNotNumbersAreMeasuredAsSilence) {
    // A floating-point recording of tonewheel 46 whose every 7th sample is NaN: once these gave
    // full-scale spikes, measured as tonewheel 91.
    const auto samples = tone(46, 3000, 3, 2, 2.0);
    std::vector<float> damaged(samples.size());
    // Indices 6, 13, 20 and so on become NaN, one in each full group of seven. A shorter group at
    // the end holds none, so the number is exactly samples.size() / 7, here 88200 / 7 = 12600. The
    // rest is divided by 32768 because full scale in a floating-point recording is 1.0.
    for (std::size_t n = 0; n < samples.size(); ++n)
        damaged[n] = n % 7 == 6 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(samples[n]) / 32768;
    ASSERT_TRUE(writeWav(path("nan.wav"), 44100, 1, damaged));
    const ToolRun run = runTool({path("nan.wav"), "-o", path("out.vra")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // This is a warning and not a failure: the run still exits with 0 and writes its table.
    EXPECT_TRUE(run.err.contains(QStringLiteral("holds %1 samples that are not numbers (NaN or infinite). They are measured as silence.")
                                     .arg(samples.size() / 7)))
        << run.err.toStdString();
    load(path("out.vra"));
    // The peak of the undamaged samples is still right, because a steady tone repeats its peak in
    // many periods and the NaN samples hit only some of them.
    const double level = peakOf(samples) * 100.0 / 125 / 200 * 85 / 100;
    EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 46)), level, 0.01 * level);
    for (int row = 1; row < table.rowCount(); ++row) {
        if (row != 46) {
            EXPECT_EQ(table.cell(ColLevel, row), "0") << "row " << row;
        }
    }
}

TEST_F(MeasureToolTest, TellsItsVersion) {
    // No recording or output is named: this option must work alone.
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "wheelsight-measure " WHEELSIGHT_VERSION "\n");
}

TEST_F(MeasureToolTest, BadInputOrOutputWritesNothing) {
    // Half a second is enough to measure, so when a case with this file fails, the fault lies in
    // its other arguments.
    ASSERT_TRUE(writeWav(path("ok.wav"), 44100, 1, tone(46, 3000, 3, 2, 0.5)));
    ASSERT_TRUE(writeWav(path("4k.wav"), 4000, 1, std::vector<short>(4000, 1000)));
    ASSERT_TRUE(writeWav(path("rate0.wav"), 44100, 1, tone(46, 3000, 0, 0, 0.5)));
    {
        // The block ends the life of this QFile, which closes it and writes the change out before
        // the tool reads the file.
        QFile damaged(path("rate0.wav"));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(damaged.seek(24));  // the fmt chunk's sample rate
        ASSERT_EQ(damaged.write(QByteArray(4, '\0')), 4);
    }
    // Opened for reading, a FIFO waits for a writer that never comes.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.wav")).constData(), 0600), 0);
    ASSERT_TRUE(writeWav(path("stereo.wav"), 44100, 2, interleaved({tone(46, 3000, 0, 0, 1.0), tone(46, 3000, 0, 0, 1.0)})));
    ASSERT_TRUE(writeWav(path("silent.wav"), 44100, 1, silence(2.0)));
    ASSERT_TRUE(writeWav(path("quiet.wav"), 44100, 1, tone(46, 240, 0, 0, 2.0)));  // below the scope's trigger
    ASSERT_TRUE(writeWav(path("short.wav"), 44100, 1, tone(46, 3000, 0, 0, 0.1)));
    ASSERT_TRUE(writeWav(path("empty.wav"), 44100, 1, std::vector<short>{}));
    table.resetToDefault();
    ASSERT_TRUE(SaveStringGrid(table, path("start.vra")).ok());
    // Row 0 and the rows of tonewheels 1 to 29. The one tonewheel in ok.wav, 46, therefore has
    // nowhere to go.
    QStringList shortRows = QString::fromUtf8(bytesOf(path("start.vra"))).split(QStringLiteral("\r\n")).mid(0, 30);
    QFile shortTable(path("rows29.vra"));
    ASSERT_TRUE(shortTable.open(QIODevice::WriteOnly));
    shortTable.write((shortRows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    shortTable.close();
    QFile badDetails(path("bad.details"));
    ASSERT_TRUE(badDetails.open(QIODevice::WriteOnly));
    badDetails.write("organ: B3\n");
    badDetails.close();
    // Files that cases pass as inputs, some of them also as an output. Their bytes are taken once
    // everything is prepared and compared after each case, so a refused run that had already
    // overwritten one would be noticed.
    const QStringList kept = {"ok.wav", "stereo.wav", "start.vra", "rows29.vra", "bad.details"};
    QList<QByteArray> keptBytes;
    for (const QString& name : kept) keptBytes.push_back(bytesOf(path(name)));
    const QString noTonewheel = QStringLiteral("No tonewheel was recognised");
    // Some cases name one file in two ways, such as out.vra and ./out.vra, so comparing the
    // arguments as text wouldn't find the clash.
    struct Case {
        const char* what;
        QStringList arguments;
        QString message;  // part of what the tool says
        // 2 goes with refused arguments and with the unusable details file, 1 with recordings,
        // tables and output paths that can't be used. Channel 0 gives 2, but channel 3 of a stereo
        // file gives 1, since only the recording shows that it's missing.
        int exitCode;
    } const cases[] = {
        {"missing recording", {path("none.wav"), "-o", path("out.vra"), "--export", path("out.txt")}, "Cannot read the recording", 1},
        {"4000 samples per second", {path("4k.wav"), "-o", path("out.vra"), "--export", path("out.txt")},
         "has 4000 samples per second. Recordings from 8000 to 384000 samples per second can be measured.", 1},
        {"a rate of 0", {path("rate0.wav"), "-o", path("out.vra")}, "has 0 samples per second", 1},
        {"a FIFO", {path("fifo.wav"), "-o", path("out.vra")}, "is not a regular file", 1},
        {"table into a missing folder", {path("ok.wav"), "-o", path("no/out.vra"), "--export", path("out.txt")}, "Cannot write", 1},
        {"export into a missing folder", {path("ok.wav"), "-o", path("out.vra"), "--export", path("no/out.txt")}, "Cannot write", 1},
        {"missing start table", {path("ok.wav"), "-o", path("out.vra"), "--table", path("none.vra"), "--export", path("out.txt")}, "none.vra", 1},
        {"gain out of range", {path("ok.wav"), "-o", path("out.vra"), "--gain", "130"}, "--gain takes a number from", 2},
        {"report into a missing folder", {path("ok.wav"), "-o", path("out.vra"), "--report", path("no/r.csv")}, "Cannot write", 1},
        {"leakage limit above 0 dB", {path("ok.wav"), "-o", path("out.vra"), "--report", path("r.csv"), "--leakage-limit", "5"},
         "--leakage-limit takes a number from -100 to 0", 2},
        {"no output", {path("ok.wav")}, "usage", 2},
        {"an unknown option", {path("ok.wav"), "-o", path("out.vra"), "--colour", "red"}, "Unknown option 'colour'.", 2},
        {"a Qt option", {path("ok.wav"), "-o", path("out.vra"), "-platform", "xcb"}, "Unknown option", 2},
        {"stereo without --channel", {path("stereo.wav"), "-o", path("out.vra"), "--export", path("out.txt")}, "has 2 channels. Choose the probe's channel with --channel N (1 to 2).", 1},
        {"a channel the recording lacks", {path("stereo.wav"), "-o", path("out.vra"), "--channel", "3"}, "has 2 channels: there is no channel 3.", 1},
        {"channel 0", {path("ok.wav"), "-o", path("out.vra"), "--channel", "0"}, "--channel takes a channel number", 2},
        {"silence", {path("silent.wav"), "-o", path("out.vra"), "--export", path("out.txt")}, noTonewheel, 1},
        {"a tone below the trigger", {path("quiet.wav"), "-o", path("out.vra")}, noTonewheel, 1},
        {"100 ms", {path("short.wav"), "-o", path("out.vra")}, noTonewheel, 1},
        {"no frames", {path("empty.wav"), "-o", path("out.vra")}, "holds no samples", 1},
        {"the measured row is not in the table", {path("ok.wav"), "-o", path("out.vra"), "--table", path("rows29.vra")},
         "has no row for the tonewheels measured (46)", 1},
        {"-o is --export", {path("ok.wav"), "-o", path("out.vra"), "--export", path("./out.vra")}, "-o and --export are the same file", 1},
        {"-o is the recording", {path("ok.wav"), "-o", path("ok.wav")}, "-o and the recording are the same file", 1},
        {"a details file that is not one", {path("ok.wav"), "-o", path("out.vra"), "--report", path("r.csv"), "--details", path("bad.details")},
         "could not be read: it is not a details file.", 2},
        {"--export is the recording", {path("ok.wav"), "-o", path("out.vra"), "--export", path("../") + QDir(dir.path()).dirName() + "/ok.wav"},
         "--export and the recording are the same file", 1},
        {"--export is the start table", {path("ok.wav"), "-o", path("out.vra"), "--table", path("start.vra"), "--export", path("start.vra")},
         "--export and --table are the same file", 1},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.vra"))) << c.what;
        EXPECT_FALSE(QFile::exists(path("out.txt"))) << c.what;
        // A refused run prints nothing on standard output, so a script reading it never takes a
        // partial report for a result.
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
        for (qsizetype i = 0; i < kept.size(); ++i) EXPECT_EQ(bytesOf(path(kept[i])), keptBytes[i]) << c.what << ": " << kept[i].toStdString();
        QFile::remove(path("out.vra"));  // so that each case shows its own fault
        QFile::remove(path("out.txt"));
    }
}

// The disk fills up after the table is staged and before the export is: neither is written, and
// the message says so. Runs the tool in a mount namespace of its own on an 8 KiB disk.
TEST_F(MeasureToolTest, AFullDiskWritesNeitherOutput) {
    ASSERT_TRUE(writeWav(path("ok.wav"), 44100, 1, tone(46, 3000, 0, 0, 1.0)));
    // The small disk is mounted over this folder, which has to exist first.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    const QString disk = path("disk");
    // $1 is the mount point; after the shift, "$@" is the tool with its arguments. The tool's exit
    // code is printed instead of returned, and the script ends with the status of ls. A non-zero
    // exit thus means that the preparation failed, with 99 for the mount, and not that the tool
    // did.
    const QString script = QStringLiteral(
        "disk=$1; shift; mount -t tmpfs -o size=8k tmpfs \"$disk\" || exit 99; \"$@\"; echo \"exit $?\"; ls -A \"$disk\"");
    const ProgramHome home;
    QProcess process;
    process.setProcessEnvironment(home.environment());
    // Mapping the user to root inside a new user namespace lets an ordinary user mount. The mount
    // exists only in that namespace and goes with it, so nothing has to be unmounted. The "sh"
    // after the script becomes $0, which makes the disk $1.
    process.start(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh", disk,
                                              QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"), path("ok.wav"), "-o",
                                              disk + "/out.vra", "--export", disk + "/out.txt"});
    process.waitForFinished(120000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        GTEST_SKIP() << "no private mount namespace here: " << process.readAllStandardError().toStdString();
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    const QStringList out = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Named as the user gave it, not as it was staged.
    EXPECT_TRUE(err.contains(QStringLiteral("\"%1/out.txt\": No space left on device. Nothing was saved.").arg(disk))) << err.toStdString();
    ASSERT_FALSE(out.isEmpty());
    // ls -A lists hidden names too, so a leftover output or staging folder would add a line, as
    // would a report printed by the tool.
    EXPECT_EQ(out, QStringList{"exit 1"}) << "the disk holds no file afterwards";
}

// Run from cron or a container, with no desktop session around it, a run that succeeds says
// nothing on standard error.
TEST_F(MeasureToolTest, ACleanRunInABareEnvironmentPrintsNoWarning) {
    ASSERT_TRUE(writeWav(path("ok.wav"), 44100, 1, tone(46, 3000, 0, 0, 1.0)));
    // Starts empty and replaces the inherited environment as a whole, so the process gets PATH and
    // HOME but no display, locale or session variables of the tester.
    QProcessEnvironment bare;
    bare.insert("PATH", "/usr/bin:/bin");
    // With a home in the temporary folder, anything the tool stores there goes with the fixture.
    bare.insert("HOME", dir.path());
    QProcess process;
    process.setProcessEnvironment(bare);
    process.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"), {path("ok.wav"), "-o", path("out.vra")});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(QFile::exists(path("out.vra")));
}

// The tool measures with the desktop program's libraries but is no copy of it: whatever it is
// told, the program's settings stay byte for byte as they were.
TEST_F(MeasureToolTest, AnyOptionLeavesTheProgramsSettingsAsTheyWere) {
    ASSERT_TRUE(writeWav(path("ok.wav"), 44100, 1, tone(46, 3000, 0, 0, 1.0)));
    // Local to this test and hides the fixture's member of the same name; the start table is built
    // on this one.
    MeasurementState state;
    LevelTable start(state);
    start.resetToDefault();
    ASSERT_TRUE(SaveStringGrid(start, path("start.vra")).ok());
    // Made here and handed to runTool, because the settings must be in place before the run and be
    // read after it. A home from the default argument would be a new one and be gone by then.
    const ProgramHome home;
    // QFile creates files but no folders, so the path has to exist before the settings are
    // written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home.settingsFile()).path()));
    // Holds values that the options below could tempt the tool to change, such as the last table
    // used, which differs from the one given with --table.
    const QByteArray settings = "[General]\nAudioInputName=USB Audio\nInputCal=77\nLastTableUsed=/home/tech/organ.vra\n"
                                "MainFormTop=123\nRecentTables=/home/tech/organ.vra\n";
    QFile file(home.settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    const ToolRun run = runTool({path("ok.wav"), "-o", path("t.vra"), "--make", "X", "--model", "B3", "--serial", "1",
                                 "--owner", "O", "--place", "P", "--technician", "T", "--date", "2026-12-17", "--table",
                                 path("start.vra"), "--shift", "10", "--report", path("r.csv"), "--export", path("s.txt")},
                                home);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settings);
}

// A pipe named as an output stays a pipe: the table is written into it, and the other outputs
// are moved into place as usual.
TEST_F(MeasureToolTest, AnOutputThatIsNotARegularFileIsWrittenIntoNotReplaced) {
    ASSERT_TRUE(writeWav(path("ok.wav"), 44100, 1, tone(46, 3000, 0, 0, 1.0)));
    const QString pipe = path("table.pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess reader;
    // Opening a FIFO for writing waits until a reader opens it, so cat must be started before the
    // tool. It ends by itself when the writer closes the pipe.
    reader.start("cat", {pipe});
    ASSERT_TRUE(reader.waitForStarted());
    const ToolRun run = runTool({path("ok.wav"), "-o", pipe, "--report", path("r.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // If the tool replaced the pipe by a file, cat would wait for ever. The limit of 10 s turns
    // that into a failure, and the kill keeps the process from outliving the test.
    const bool readerEnded = reader.waitForFinished(10000);
    if (!readerEnded) reader.kill();
    EXPECT_TRUE(readerEnded) << "the pipe was never written";
    // The word struct is needed because stat is also the name of the function called next.
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // LoadStringGrid takes a file name, so what cat passed on is stored in an ordinary file first.
    QFile fromPipe(path("from-pipe.vra"));
    ASSERT_TRUE(fromPipe.open(QIODevice::WriteOnly));
    fromPipe.write(reader.readAllStandardOutput());
    fromPipe.close();
    load(fromPipe.fileName());
    EXPECT_NE(TextToNumber(table.cell(ColLevel, 46)), 0.0) << "the measured table came through the pipe";
    EXPECT_TRUE(QFile::exists(path("r.csv")));
}

// Beyond the file size limit the run fails with the reason, writes nothing and leaves no staging
// folder behind; a staging folder that a killed run left is removed by the next, while that of a
// run still going stays.
TEST_F(MeasureToolTest, StagingSurvivesTheFileSizeLimitAndKilledRuns) {
    ASSERT_TRUE(writeWav(path("ok.wav"), 44100, 1, tone(46, 3000, 0, 0, 1.0)));
    const QString out = path("out/out.vra");
    // A folder apart from the recording, so that its listing shows only what the tool puts beside
    // its output.
    ASSERT_TRUE(QDir().mkpath(path("out")));
    const QString tool = QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure");
    const auto stagingFolders = [this] {
        // The names begin with a dot, so without QDir::Hidden the list would be empty and the
        // checks below would pass for nothing.
        return QDir(path("out")).entryList({".wheelsight-measure-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const ProgramHome home;
    QProcess limited;
    limited.setProcessEnvironment(home.environment());
    // The limit is one block and is inherited through exec. Since exec replaces the shell, the
    // exit status is that of the tool itself.
    limited.start("sh", {"-c", "ulimit -f 1 && exec \"$@\"", "sh", tool, path("ok.wav"), "-o", out});
    ASSERT_TRUE(limited.waitForFinished(120000));
    // Writing past the limit raises SIGXFSZ, which by default kills the process. A normal exit
    // shows that the tool lived to report the error and tidy up.
    EXPECT_EQ(limited.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(limited.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(limited.readAllStandardError()).contains("File too large"));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(stagingFolders(), QStringList());

    QProcess ended;
    // Prints the shell's own process id and ends; after the wait, that id belongs to a process
    // known to be finished.
    ended.start("sh", {"-c", "echo $$"});
    ASSERT_TRUE(ended.waitForFinished());
    const QString endedPid = QString::fromLatin1(ended.readAllStandardOutput()).trimmed();
    const QString killed = ".wheelsight-measure-" + endedPid + "-a1b2c3";
    // The test's own process id, which is sure to be alive while the tool runs. The two folder
    // names differ in nothing else that matters, so the id must decide which one goes.
    const QString running = ".wheelsight-measure-" + QString::number(QCoreApplication::applicationPid()) + "-d4e5f6";
    for (const QString& stage : {killed, running}) {
        ASSERT_TRUE(QDir().mkpath(path("out/") + stage));
        // Gives each folder a file, so removing the stale one has to work on a folder that isn't
        // empty.
        QFile staged(path("out/") + stage + "/out.vra");
        ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    }
    const ToolRun run = runTool({path("ok.wav"), "-o", out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Exactly one folder is left: the killed run's is gone, the live one's is untouched, and this
    // run has removed its own.
    EXPECT_EQ(stagingFolders(), QStringList{running});
}

}  // namespace
}  // namespace ws
