// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/AcquisitionCycle.h"

#include <cmath>

#include "common/NumberFormat.h"
#include "measurement/InputCalibration.h"
#include "measurement/TableColumns.h"
#include "measurement/ToneContinuity.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

constexpr int kTableHarmonics = ColK7 - ColK2 + 1;  // k2 to k7 = HarmonicPercent[1] to [6]

constexpr double kNominalOffset = 0.01;  // Hz added to the nominal frequency
constexpr double kCentsFactor = 1750.0;
constexpr double kMinimumHarmonicLevel = 5.0;  // mV, strictly more
constexpr double kSmallestHarmonic = 0.01;     // per cent, strictly more
constexpr double kLargestHarmonic = 25.0;      // per cent, strictly less
constexpr double kSmallestScaled = 0.1;        // mV; below it Scaled reads "0"

double smooth(double old, double sample) { return 0.9 * old + sample / 10.0; }

double scaled(double recShift, double level) { return (100.0 + recShift) * level / 100.0; }

}  // namespace

void SetValidLed(Readouts& readouts, bool valid) {
    readouts.Valid = valid;
    readouts.LedColour = valid ? Rgb(32, 208, 0) : Rgb(0, 48, 0);
    readouts.LedTextColour = valid ? kWhite : Rgb(48, 48, 48);
}

AcquisitionCycle::AcquisitionCycle(MeasurementState& state, LevelCells& table, QImage& spectrumBitmap)
    : state_(state), table_(table), spectrumView_(spectrumBitmap) {}

const Readouts& AcquisitionCycle::TimerRefreshTimer(const Controls& controls) {
    if (CaptureAndDrawScope) CaptureAndDrawScope();
    spectrumView_.AnalyzeSpectrum(state_, state_.SignalStable, 0, controls.LogAxis);
    // The analysis recognised a tonewheel in this tick: mains hum or a tone far from the
    // generator's pitch is none, and breaks the sequence of ticks that make a measurement valid;
    // a tone that changed within the block leaves this tick out.
    QString heard;
    if (state_.SignalStable) {
        if (!recognition_.judge(state_)) {
            heard = recognition_.heard();
            state_.DetectedTonewheel = 0;
            state_.LevelValid = false;
        } else if (state_.LevelValid && !HoldsOneTone(state_.SampleBuffer, state_.MeasuredFrequency)) {
            state_.LevelValid = false;
        }
    }
    SetValidLed(readouts_, state_.LevelValid);

    const double milliVolts = LevelMilliVolts(state_.InputLevel, static_cast<double>(controls.FineCal));
    const double scaledLabel = scaled(controls.RecShift, state_.SmoothedLevel);  // before this tick's smoothing
    const int selected = state_.SelectedTonewheel;
    readouts_.LabelStripNumber = selected >= 1 && selected <= kTonewheelCount
                                     ? QString::number(SolderStrip[static_cast<size_t>(selected)])
                                     : QStringLiteral("0");

    if (state_.LevelValid) {
        const int t = state_.DetectedTonewheel;
        // What consecutive valid ticks of one tonewheel write is one step: a tonewheel measured
        // again by mistake comes back with one undo.
        const TableStep step(table_, QStringLiteral("Measure tonewheel %1").arg(t), t);
        state_.SelectedTonewheel = t;
        readouts_.LabelTGnum = QString::number(t);

        const double nominal = TonewheelFreq[static_cast<size_t>(t)] + kNominalOffset;
        const double cents = (state_.MeasuredFrequency - nominal) * kCentsFactor / nominal;
        state_.SmoothedCents = smooth(state_.SmoothedCents, cents);
        readouts_.DeviationCents = state_.SmoothedCents;

        state_.SmoothedLevel = smooth(state_.SmoothedLevel, milliVolts);
        table_.setCell(ColLevel, t, FormatFloat(u"###.#", state_.SmoothedLevel));

        table_.setCurrentRow(t);
        state_.GraphRedrawPending = true;

        readouts_.LabelTGlevel = FormatFloat(u"##.#", scaledLabel);
        table_.setCell(ColScaled, t, readouts_.LabelTGlevel);

        if (milliVolts > kMinimumHarmonicLevel) {
            double sumOfSquares = 0.0;
            for (int i = 1; i <= kTableHarmonics; ++i) {
                const double h = state_.HarmonicPercent[static_cast<size_t>(i)];
                const int column = ColK2 + i - 1;
                if (h <= kSmallestHarmonic || h >= kLargestHarmonic) {
                    table_.setCell(column, t, QStringLiteral("0"));
                } else {
                    table_.setCell(column, t, FormatFloat(u"##.##", h));
                    sumOfSquares += h * h;
                }
            }
            table_.setCell(ColDistort, t, FormatFloat(u"##.##", std::sqrt(sumOfSquares)));
        }

        table_.setCurrentColumn(ColLevel);
        readouts_.LabelFrequ = FormatFloat(u"#.# Hz", state_.MeasuredFrequency);
        recognition_.measured(t, state_.MeasuredFrequency);
        if (Record) Record->addValidTick(state_, controls.InputGain / kFullInputGain);
    } else {
        readouts_.LabelFrequ = heard.isEmpty() ? QStringLiteral("0.0 Hz") : heard;
        if (Record) Record->endStretch();
        // The analysis smooths on from the harmonics stored for the selected tonewheel.
        for (int i = 1; i <= kTableHarmonics; ++i)
            state_.HarmonicPercent[static_cast<size_t>(i)] =
                TextToNumber(table_.cell(ColK2 + i - 1, selected));
        state_.SmoothedLevel = milliVolts;
        state_.SmoothedCents = 0.0;
        readouts_.DeviationCents = 0.0;
    }

    readouts_.MeterLevel = state_.SmoothedLevel;
    readouts_.GraphRedrawn = CarryOutRequests(controls.RecShift);
    return readouts_;
}

void RescaleLevels(LevelCells& table, double recShift) {
    for (int r = 1; r < table.gridRowCount(); ++r) {
        const double v = scaled(recShift, TextToNumber(table.cell(ColLevel, r)));
        const QString text = v < kSmallestScaled ? QStringLiteral("0") : FormatFloat(u"##.#", v);
        table.setDerivedCell(ColScaled, r, text);
    }
}

bool AcquisitionCycle::CarryOutRequests(double recShift) {
    if (state_.RescalePending) {
        state_.RescalePending = false;
        state_.GraphRedrawPending = true;
        RescaleLevels(table_, recShift);
    }

    if (!state_.GraphRedrawPending) return false;
    state_.GraphRedrawPending = false;
    if (DrawGraph) DrawGraph();
    return true;
}

}  // namespace ws
