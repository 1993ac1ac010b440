#include "measurement/RunRecord.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measurement/SpectrumAnalysis.h"
#include "measurement/TonewheelRanges.h"

namespace ws {
namespace {

// Valid ticks of one tonewheel before its history allocates: about 15 s of holding its key.
constexpr size_t kReservedTicks = 256;
constexpr double kClipFraction = 0.99;
constexpr double kFullScale = 32768.0;
// Lines this close to a harmonic of the fundamental (in bins) are the fundamental's own.
constexpr double kHarmonicExclusionBins = 2.0;
// Beyond this distance the fundamental's window spreads less than -80 dB into a bin.
constexpr double kSkirtReachBins = 16.0;

// Magnitude of the Hann window's spectrum d bins from a sine, relative to its peak: 1 at 0,
// 0.5 one bin away, 0 at two bins and beyond whole bins, side lobes below -31 dB in between.
double HannKernel(double d) {
    d = std::abs(d);
    if (d < 1e-9) return 1.0;
    if (std::abs(d - 1.0) < 1e-9) return 0.5;
    const double x = std::numbers::pi * d;
    return std::abs(std::sin(x) / (x * (1.0 - d * d)));
}

// A sine seen through the Hann window: its peak magnitude as if centred on a bin, and its
// position in bins, from its strongest bin and that bin's neighbours.
struct Line {
    double amplitude = 0.0;
    double position = 0.0;
};

Line LineAt(int bin, double left, double centre, double right) {
    if (centre <= 0.0) return {0.0, static_cast<double>(bin)};
    const double ratio = std::max(left, right) / centre;
    const double offset = std::clamp((2.0 * ratio - 1.0) / (ratio + 1.0), 0.0, 0.5);
    return {centre / HannKernel(offset), bin + (right >= left ? offset : -offset)};
}

}  // namespace

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

double CentsFromNominal(double frequency, int tonewheel) {
    return 1200.0 * std::log2(frequency / TonewheelFreq[static_cast<size_t>(tonewheel)]);
}

double LeakageDb(const std::array<float, kSpectrumBins>& spectrum, double fundamental, int tonewheel) {
    const auto magnitude = [&spectrum](int bin) { return static_cast<double>(spectrum[static_cast<size_t>(bin)]); };
    constexpr int kLastBin = kSpectrumBins - 2;  // every bin looked at has a right neighbour
    const double peakPosition = fundamental / kBinWidth;

    // The fundamental's strongest bin lies within one bin of its interpolated position.
    const int centre = std::clamp(static_cast<int>(std::lround(peakPosition)), 2, kLastBin - 1);
    int peakBin = centre;
    for (int b = centre - 1; b <= centre + 1; ++b)
        if (magnitude(b) > magnitude(peakBin)) peakBin = b;
    const Line peak = LineAt(peakBin, magnitude(peakBin - 1), magnitude(peakBin), magnitude(peakBin + 1));
    const double reference = std::max(peak.amplitude, kDisplayFloor);

    // What is left of a bin once the fundamental's own window spread is taken away.
    const auto residual = [&](int bin) {
        const double distance = bin - peak.position;
        const double skirt = std::abs(distance) < kSkirtReachBins ? reference * HannKernel(distance) : 0.0;
        return std::max(0.0, magnitude(bin) - skirt);
    };

    const double speed = fundamental / TonewheelFreq[static_cast<size_t>(tonewheel)];
    double strongest = 0.0;
    for (int other = 1; other <= kMeasuredTonewheels; ++other) {
        if (other == tonewheel) continue;
        const double expected = TonewheelFreq[static_cast<size_t>(other)] * speed / kBinWidth;
        const double harmonic = std::round(expected / peakPosition);
        if (harmonic >= 1.0 && std::abs(expected - harmonic * peakPosition) <= kHarmonicExclusionBins) continue;
        const int near = static_cast<int>(std::lround(expected));
        if (near - 2 < 1 || near + 2 > kLastBin) continue;
        int bin = near;
        for (int b = near - 1; b <= near + 1; ++b)
            if (residual(b) > residual(bin)) bin = b;
        const double left = residual(bin - 1), centreValue = residual(bin), right = residual(bin + 1);
        // A line is a peak of its own; a slope is another line's flank.
        if (centreValue <= 0.0 || left > centreValue || right > centreValue) continue;
        strongest = std::max(strongest, LineAt(bin, left, centreValue, right).amplitude);
    }
    return 20.0 * std::log10(std::max(strongest, kDisplayFloor) / reference);
}

bool ReachesFullScale(const std::array<std::int16_t, kSampleCount>& samples, double volume) {
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak >= kClipFraction * kFullScale * volume;
}

RunRecord::RunRecord() {
    for (History& history : histories_) {
        history.frequencies.reserve(kReservedTicks);
        history.leakages.reserve(kReservedTicks);
    }
}

void RunRecord::addValidTick(const MeasurementState& state, double volume) {
    const int t = state.DetectedTonewheel;
    if (t < 1 || t > kMeasuredTonewheels) return;
    History& history = histories_[static_cast<size_t>(t)];
    history.frequencies.push_back(state.MeasuredFrequency);
    history.leakages.push_back(static_cast<float>(LeakageDb(state.SpectrumData, state.MeasuredFrequency, t)));
    history.clipped = history.clipped || ReachesFullScale(state.SampleBuffer, volume);
}

void RunRecord::clear() {
    for (History& history : histories_) {
        history.frequencies.clear();
        history.leakages.clear();
        history.clipped = false;
    }
}

TonewheelRun RunRecord::tonewheel(int number) const {
    TonewheelRun run;
    if (number < 1 || number > kMeasuredTonewheels) return run;
    const History& history = histories_[static_cast<size_t>(number)];
    run.validTicks = static_cast<int>(history.frequencies.size());
    run.clipped = history.clipped;
    if (run.validTicks == 0) return run;
    run.frequency = Median(history.frequencies);
    run.cents = CentsFromNominal(*run.frequency, number);
    run.leakageDb = Median(std::vector<double>(history.leakages.begin(), history.leakages.end()));
    return run;
}

std::vector<int> RunRecord::missing() const {
    std::vector<int> numbers;
    for (int t = 1; t <= kMeasuredTonewheels; ++t)
        if (histories_[static_cast<size_t>(t)].frequencies.empty()) numbers.push_back(t);
    return numbers;
}

QString MeasuredStatusText(const RunRecord& record) {
    const std::vector<int> missing = record.missing();
    const QString count = QStringLiteral("%1 of %2 measured").arg(record.measuredCount()).arg(kMeasuredTonewheels);
    if (missing.empty()) return count;
    return count + QStringLiteral("; missing ") + FormatTonewheelRanges(missing);
}

}  // namespace ws
