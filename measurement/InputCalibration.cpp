// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/InputCalibration.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "measurement/CalibrationSignal.h"
#include "measurement/CaptureControls.h"

namespace ws {

namespace {

constexpr double kLowestFrequency = 30.0, kHighestFrequency = 6000.0;
// A frequency counter's error on a block of 93 ms, and a generator's own tolerance.
constexpr double kFrequencyMargin = 0.03;
// Below this peak (-50 dB of full scale) the input carries hum and noise, not a sine.
constexpr double kLeastLevel = 100.0;
// A frequency that moves by more than this share during the measurement is not steady.
constexpr double kSteadyShare = 0.02;
// Anything beside the one steady sine, and how far its level may move, in per cent of it.
constexpr double kMostOtherPercent = 1.0;
// The known levels a calibration takes, in mV as entered.
constexpr double kLeastKnownLevel = 0.1, kMostKnownLevel = 1000.0;
// The highest peak a calibration aims at: the rest is headroom for a generator a little louder.
constexpr double kHighestLevel = 30000.0;
constexpr double kLowestFine = -25.0, kHighestFine = 25.0;
constexpr double kLowestGain = 0.000001;

double BlockLevel(const CalibrationBlock& block) {
    int peak = 0;
    for (std::size_t i = block.size() - kLevelSamples; i < block.size(); ++i) peak = std::max(peak, std::abs(int{block[i]}));
    return peak;
}

// Whether the card delivered full scale somewhere in block, recorded at volume (Input Gain / 125):
// the gain is applied after the card, so a sine clipped there reaches only full scale times the
// volume in the recording (the 1 allows for its rounding).
bool ClippedAtTheCard(const CalibrationBlock& block, double volume) {
    const double fullScale = 32767.0 * volume - 1.0;
    return std::any_of(block.begin(), block.end(), [fullScale](std::int16_t s) { return std::abs(int{s}) >= fullScale; });
}

// Frequency of the sine in block from its rising zero crossings, interpolated between samples; a
// crossing counts only after the signal went below -hysteresis, so that noise on a slow sine
// does not count twice. 0 when there are fewer than two crossings.
double BlockFrequency(const CalibrationBlock& block, double hysteresis) {
    bool armed = false;
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < block.size(); ++i) {
        const double previous = block[i - 1], sample = block[i];
        if (sample < -hysteresis) armed = true;
        if (armed && previous < 0.0 && sample >= 0.0) {
            const double at = static_cast<double>(i - 1) + (-previous) / (sample - previous);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
            armed = false;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * kSampleRate / (last - first);
}

double Spread(const std::vector<double>& values, double mean) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return (*high - *low) / mean;
}

QString Number(double value, int decimals) { return QLocale::c().toString(value, 'f', decimals); }

CalibrationOutcome Refuse(const QString& why, double frequency = 0.0) { return CalibrationOutcome{std::nullopt, why, frequency}; }

}  // namespace

double KnownLevel::peakToPeak() const { return unit == Unit::Rms ? milliVolts * 2.0 * std::sqrt(2.0) : milliVolts; }

QString KnownLevel::text() const {
    return QStringLiteral("%1 mV %2").arg(Number(milliVolts, 1), unit == Unit::Rms ? QStringLiteral("RMS") : QStringLiteral("pp"));
}

std::optional<KnownLevel> ReadKnownLevel(const QString& text, KnownLevel::Unit unit, QString& refusal) {
    static const QRegularExpression form(QStringLiteral(R"(^\s*([+-]?[0-9]*(?:\.[0-9]*)?(?:[eE][+-]?[0-9]+)?)\s*(?:mv)?\s*(pp|rms)?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    bool number = false;
    const double value = match.hasMatch() ? match.captured(1).toDouble(&number) : 0.0;
    if (!number || !std::isfinite(value) || value < kLeastKnownLevel || value > kMostKnownLevel) {
        refusal = QStringLiteral("The known level \"%1\" is not a level: enter a number of mV from 0.1 to 1000.").arg(text.trimmed());
        return std::nullopt;
    }
    if (!match.captured(2).isEmpty())
        unit = match.captured(2).compare(QLatin1String("rms"), Qt::CaseInsensitive) == 0 ? KnownLevel::Unit::Rms : KnownLevel::Unit::PeakToPeak;
    refusal.clear();
    return KnownLevel{value, unit};
}

CalibrationOutcome CalibrateInput(std::span<const CalibrationBlock> blocks, const KnownLevel& known, const CalibrationSliders& current) {
    if (!(known.milliVolts > 0.0) || !std::isfinite(known.milliVolts)) return Refuse(QStringLiteral("Enter the known level as a number of mV above 0."));
    if (blocks.empty()) return Refuse(QStringLiteral("Nothing was recorded during the measurement: choose the input device and switch STOP off."));
    std::vector<double> levels;
    for (const CalibrationBlock& block : blocks) levels.push_back(BlockLevel(block));
    const double level = std::accumulate(levels.begin(), levels.end(), 0.0) / static_cast<double>(levels.size());
    if (level < kLeastLevel)
        return Refuse(QStringLiteral("There is no signal at the input: feed the sine of known level into it and try again."));
    const double volume = current.inputGain / kFullInputGain;
    if (std::any_of(blocks.begin(), blocks.end(), [volume](const CalibrationBlock& block) { return ClippedAtTheCard(block, volume); }))
        return Refuse(QStringLiteral("The signal is clipped at the sound card: feed a smaller level or lower the level of the sound card's "
                                     "input, and try again."));
    const SignalContent content = AnalyseCalibrationSignal(blocks);
    const double hz = content.frequency;
    if (content.otherPercent > kMostOtherPercent)
        return Refuse(QStringLiteral("The signal is not one sine: it holds a second tone at %1 Hz, %2 % of the sine (at most 1 %). Feed one "
                                     "sine alone and try again.")
                          .arg(Number(content.otherFrequency, 0), Number(content.otherPercent, 1)),
                      hz);
    if (content.harmonicsPercent > kMostOtherPercent)
        return Refuse(QStringLiteral("The signal is not a clean sine: its harmonics come to %1 % of it (THD, at most 1 %). Feed a clean "
                                     "sine and try again.")
                          .arg(Number(content.harmonicsPercent, 1)),
                      hz);
    if (content.humPercent > kMostOtherPercent)
        return Refuse(QStringLiteral("The signal carries mains hum of %1 % of the sine (at most 1 %). Remove the hum and try again.")
                          .arg(Number(content.humPercent, 1)),
                      hz);
    std::vector<double> frequencies;
    for (const CalibrationBlock& block : blocks) frequencies.push_back(BlockFrequency(block, level / 4.0));
    const double frequency = std::accumulate(frequencies.begin(), frequencies.end(), 0.0) / static_cast<double>(frequencies.size());
    const bool counted = std::none_of(frequencies.begin(), frequencies.end(), [](double f) { return f == 0.0; });
    if (counted && content.levelMovePercent > kMostOtherPercent)
        return Refuse(QStringLiteral("The signal is not steady: its level moved by %1 % while it was measured (at most 1 %). Feed a steady "
                                     "sine and try again.")
                          .arg(Number(content.levelMovePercent, 1)),
                      frequency);
    if (counted && Spread(frequencies, frequency) > kSteadyShare)
        return Refuse(QStringLiteral("The signal is not steady: its frequency changed while it was measured. Feed a steady sine and try "
                                     "again."),
                      frequency);
    if (!counted || frequency < kLowestFrequency * (1.0 - kFrequencyMargin) || frequency > kHighestFrequency * (1.0 + kFrequencyMargin))
        return Refuse(QStringLiteral("The signal's frequency%1 is outside 30 Hz to 6 kHz: feed a sine from 30 Hz to 6 kHz.")
                          .arg(counted ? QStringLiteral(", %1 Hz,").arg(Number(frequency, 0)) : QString()),
                      frequency);

    // The reading is linear in the level, and the level in the gain: level x (75 + fine) / 20000
    // mV at this gain.
    const double target = known.peakToPeak();
    const double levelPerGain = level / current.inputGain;
    const auto fineFor = [&](double gain) { return target * 20000.0 / (levelPerGain * gain) - 75.0; };
    if (const double fine = fineFor(current.inputGain); fine >= kLowestFine && fine <= kHighestFine)
        return CalibrationOutcome{CalibrationSliders{current.inputGain, fine}, {}, frequency};
    const double highestReading = LevelMilliVolts(kHighestLevel, kHighestFine);
    if (target > highestReading)
        return Refuse(QStringLiteral("No setting reads %1 without clipping: calibrate against a level of at most %2 mV pp.")
                          .arg(known.text(), Number(highestReading, 0)),
                      frequency);
    // Input Gain brings the level to where Fine Calib. 0 reads the target, within the headroom.
    const double wantedLevel = std::min(target * 20000.0 / 75.0, kHighestLevel);
    const double gain = std::clamp(wantedLevel / levelPerGain, kLowestGain, kFullInputGain);
    const double fine = fineFor(gain);
    if (fine > kHighestFine)
        return Refuse(QStringLiteral("The signal is too weak to read as %1 even at full Input Gain: feed a larger level or raise the "
                                     "level of the sound card's input.")
                          .arg(known.text()),
                      frequency);
    if (fine < kLowestFine)
        return Refuse(QStringLiteral("The signal is too strong to read as %1 even at the lowest Input Gain: feed a smaller level.").arg(known.text()),
                      frequency);
    return CalibrationOutcome{CalibrationSliders{gain, fine}, {}, frequency};
}

QString CalibrationText(const InputCalibration& calibration) {
    return QStringLiteral("calibrated %1 against %2").arg(QLocale::c().toString(calibration.date, QStringLiteral("d MMM yyyy")), calibration.against.text());
}

}  // namespace ws
