#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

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

struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

// A tone of a tonewheel: fundamental of amplitude `amplitude` (16-bit units) with 2nd and 3rd
// harmonics in per cent of it, for `seconds`.
std::vector<short> tone(int tonewheel, double amplitude, double k2, double k3, double seconds) {
    const double f = TonewheelFreq[static_cast<std::size_t>(tonewheel)];
    std::vector<short> samples(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double p = 2 * std::numbers::pi * f * static_cast<double>(n) / 44100;
        const double v = amplitude * (std::sin(p) + k2 / 100 * std::sin(2 * p + 0.4) + k3 / 100 * std::sin(3 * p + 1.1));
        samples[n] = static_cast<short>(std::lround(v));
    }
    return samples;
}

int peakOf(const std::vector<short>& samples) {
    int peak = 0;
    for (short s : samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
}

class MeasureToolTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    MeasurementState state;
    LevelTable table{state};
    QString path(const QString& name) const { return dir.filePath(name); }
    void load(const QString& file) {
        const FileOutcome loaded = LoadStringGrid(table, file);
        ASSERT_TRUE(loaded.ok()) << loaded.warning.toStdString();
    }
};

TEST_F(MeasureToolTest, MeasuresTheTonewheelOfARecording) {
    // The analysis compares the peak bins of fundamental and harmonics, so k2 and k3 come out
    // within the tolerance only for harmonics of a few per cent; it searches harmonics up to
    // about 5.2 kHz, so tonewheel 91 shows none.
    struct Case {
        int tonewheel;
        double amplitude, k2, k3;
        double gain, fine, shift;
        bool harmonicsSearched = true;
    } const cases[] = {
        {10, 12000, 3.0, 2.0, 100, 10, 0},     // 55 Hz, pedal range
        {30, 6000, 4.0, 1.5, 80, 25, 10},
        {46, 3000, 2.5, 3.5, 100, 10, 0},      // 440 Hz
        {69, 8000, 3.0, 2.0, 120, -5, -20},    // 1660.54 Hz: the highest wheel whose 3rd harmonic is searched
        {91, 4000, 2.0, 3.0, 100, 0, 0, false},  // 5593.04 Hz, the highest measured
    };
    for (const Case& c : cases) {
        const QString id = QString::number(c.tonewheel);
        const auto samples = tone(c.tonewheel, c.amplitude, c.k2, c.k3, 3.0);
        ASSERT_TRUE(writeWav(path(id + ".wav"), 44100, 1, samples));
        const ToolRun run = runTool({path(id + ".wav"), "-o", path(id + ".vra"), "--export", path(id + ".txt"),
                                 "--gain", QString::number(c.gain), "--fine", QString::number(c.fine), "--shift", QString::number(c.shift)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        load(path(id + ".vra"));

        const double level = peakOf(samples) * c.gain / 125 / 200 * (75 + c.fine) / 100;
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, c.tonewheel)), level, 0.01 * level + 0.05) << c.tonewheel;
        EXPECT_NEAR(TextToNumber(table.cell(ColK2, c.tonewheel)), c.harmonicsSearched ? c.k2 : 0.0, 0.5) << c.tonewheel;
        EXPECT_NEAR(TextToNumber(table.cell(ColK2 + 1, c.tonewheel)), c.harmonicsSearched ? c.k3 : 0.0, 0.5) << c.tonewheel;
        const double scaled = level * (100 + c.shift) / 100;
        EXPECT_NEAR(TextToNumber(table.cell(ColScaled, c.tonewheel)), scaled, 0.01 * scaled + 0.05) << c.tonewheel;
        for (int row = 1; row < table.rowCount(); ++row) {
            if (row == c.tonewheel) continue;
            ASSERT_EQ(table.cell(ColLevel, row), "0") << c.tonewheel << ": row " << row << " measured too";
        }

        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << run.out.toStdString();
        EXPECT_TRUE(lines[0].simplified().startsWith(QStringLiteral("%1 %2 %3 mV").arg(id, NoteName(c.tonewheel), table.cell(ColLevel, c.tonewheel))))
            << lines[0].toStdString();

        QFile exported(path(id + ".txt"));
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QStringList exportedLines = QString::fromUtf8(exported.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GT(exportedLines.size(), c.tonewheel);
        EXPECT_EQ(exportedLines[c.tonewheel], table.cell(ColScaled, c.tonewheel)) << c.tonewheel;
    }
}

TEST_F(MeasureToolTest, StartsFromAGivenTable) {
    table.resetToDefault();
    table.setCell(ColLevel, 20, QStringLiteral("30"));
    table.setCell(ColRef, 46, QStringLiteral("12.5"));
    ASSERT_TRUE(SaveStringGrid(table, path("start.vra")).ok());
    ASSERT_TRUE(writeWav(path("a4.wav"), 44100, 1, tone(46, 3000, 3, 2, 2.0)));

    const ToolRun run = runTool({path("a4.wav"), "-o", path("out.vra"), "--table", path("start.vra"), "--shift", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    load(path("out.vra"));
    EXPECT_EQ(table.cell(ColLevel, 20), "30");
    EXPECT_EQ(table.cell(ColScaled, 20), "33") << "the whole Scaled column follows the shift";
    EXPECT_EQ(table.cell(ColRef, 46), "12.5");
    EXPECT_NE(table.cell(ColLevel, 46), "0");
}

TEST_F(MeasureToolTest, SamplesThatAreNotNumbersAreMeasuredAsSilence) {
    // A floating-point recording of tonewheel 46 whose every 7th sample is NaN: once these gave
    // full-scale spikes, measured as tonewheel 91.
    const auto samples = tone(46, 3000, 3, 2, 2.0);
    std::vector<float> damaged(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n)
        damaged[n] = n % 7 == 6 ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(samples[n]) / 32768;
    ASSERT_TRUE(writeWav(path("nan.wav"), 44100, 1, damaged));
    const ToolRun run = runTool({path("nan.wav"), "-o", path("out.vra")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("holds %1 samples that are not numbers (NaN or infinite). They are measured as silence.")
                                     .arg(samples.size() / 7)))
        << run.err.toStdString();
    load(path("out.vra"));
    const double level = peakOf(samples) * 100.0 / 125 / 200 * 85 / 100;
    EXPECT_NEAR(TextToNumber(table.cell(ColLevel, 46)), level, 0.01 * level);
    for (int row = 1; row < table.rowCount(); ++row)
        if (row != 46) EXPECT_EQ(table.cell(ColLevel, row), "0") << "row " << row;
}

TEST_F(MeasureToolTest, TellsItsVersion) {
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "wheelsight-measure " WHEELSIGHT_VERSION "\n");
}

TEST_F(MeasureToolTest, BadInputOrOutputWritesNothing) {
    ASSERT_TRUE(writeWav(path("ok.wav"), 44100, 1, tone(46, 3000, 3, 2, 0.5)));
    ASSERT_TRUE(writeWav(path("48k.wav"), 48000, 1, std::vector<short>(4800, 1000)));
    struct Case {
        const char* what;
        QStringList arguments;
        QString message;  // part of what the tool says
        int exitCode;
    } const cases[] = {
        {"missing recording", {path("none.wav"), "-o", path("out.vra"), "--export", path("out.txt")}, "Cannot read the recording", 1},
        {"wrong sample rate", {path("48k.wav"), "-o", path("out.vra"), "--export", path("out.txt")}, "48000 samples per second", 1},
        {"table into a missing folder", {path("ok.wav"), "-o", path("no/out.vra"), "--export", path("out.txt")}, "Cannot write", 1},
        {"export into a missing folder", {path("ok.wav"), "-o", path("out.vra"), "--export", path("no/out.txt")}, "Cannot write", 1},
        {"missing start table", {path("ok.wav"), "-o", path("out.vra"), "--table", path("none.vra"), "--export", path("out.txt")}, "none.vra", 1},
        {"gain out of range", {path("ok.wav"), "-o", path("out.vra"), "--gain", "130"}, "--gain takes a number from", 2},
        {"no output", {path("ok.wav")}, "usage", 2},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(run.err.contains(c.message)) << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.vra"))) << c.what;
        EXPECT_FALSE(QFile::exists(path("out.txt"))) << c.what;
        EXPECT_TRUE(run.out.isEmpty()) << c.what;
    }
}

}  // namespace
}  // namespace ws
