// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/SteadyToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measurement/MeasurementState.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

constexpr double kQuarterTone = 1.0 / 24.0;  // octaves
// The tone's own lines are summed over this many bins either side: all but 0.0001 dB of a line.
constexpr double kToneLobeBins = 3.0;
// The lines of other tonewheels and of hum, over fewer (all but 0.007 dB of a line), so that they
// start where the tone's lines have no power left.
constexpr double kOtherLobeBins = 2.5;
// A line's power centre lies this close to where the line is expected, or the power is another
// line's (bins; drift spreads a line evenly about its centre).
constexpr double kCentredBins = 0.3;
// The mains frequency wanders by up to this fraction.
constexpr double kMainsTolerance = 0.002;
// A line stands out of the noise this many times the floor's power over the same bins.
constexpr double kAboveFloor = 10.0;
// The floor around a line is the median over this many bins either side.
constexpr int kLocalFloorBins = 40;
// A line of hum counts in a value of the tone from this share of the value's power on.
constexpr double kHumShare = 0.01;
// A harmonic is printed to 0.01 %: hum that moves it by half of that holds in its value.
constexpr double kHumMovesHarmonic = 0.005;
// A family of hum lines is taken as present with at least this many of its lines found.
constexpr int kHumLinesFound = 2;

// The power of a steady line spreads over the bins about its centre with this variance (bins²);
// more is drift. The fundamental's spread is measured over a reach this much wider, in octaves.
constexpr double kSteadySpread = 0.619;
constexpr double kDriftSearch = 2.0 / 1200.0;
// From the spread that drift adds (its standard deviation) to how far a line reaches: a glide
// reaches about 3 standard deviations of the spread the window's weighting leaves it, and a
// little more is kept for safety.
constexpr double kDriftReach = 3.5;

// The strongest bin from first to last and the parabola through the logarithms of its power and
// its two neighbours': the window's main lobe is close to a Gaussian, whose logarithm that
// parabola is. The position in bins.
std::optional<double> PeakBetween(const std::vector<double>& power, int first, int last) {
    const int size = static_cast<int>(power.size());
    first = std::max(first, 1);
    last = std::min(last, size - 2);
    if (first > last) return std::nullopt;
    const auto at = [&power](int bin) { return power[static_cast<size_t>(bin)]; };
    int peak = first;
    for (int b = first + 1; b <= last; ++b)
        if (at(b) > at(peak)) peak = b;
    if (at(peak) <= 0.0) return std::nullopt;
    constexpr double kTiny = 1e-60;
    const double a = std::log(std::max(at(peak - 1), kTiny));
    const double b = std::log(at(peak));
    const double c = std::log(std::max(at(peak + 1), kTiny));
    const double curvature = a - 2.0 * b + c;
    return peak + (curvature < 0.0 ? std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0);
}

// The power of the bins within reach of position, and where its centre lies.
struct Lobe {
    double power = 0.0;
    double centre = 0.0;  // bins
    double spread = 0.0;  // variance about the centre, bins²
    int bins = 0;
};

Lobe LobeAt(const std::vector<double>& power, double position, double reach) {
    const int first = std::max(1, static_cast<int>(std::ceil(position - reach)));
    const int last = std::min(static_cast<int>(power.size()) - 2, static_cast<int>(std::floor(position + reach)));
    Lobe lobe;
    double moment = 0.0;
    for (int k = first; k <= last; ++k) {
        lobe.power += power[static_cast<size_t>(k)];
        moment += k * power[static_cast<size_t>(k)];
    }
    lobe.bins = std::max(0, last - first + 1);
    if (lobe.power <= 0.0) {
        lobe.centre = position;
        return lobe;
    }
    lobe.centre = moment / lobe.power;
    for (int k = first; k <= last; ++k) lobe.spread += (k - lobe.centre) * (k - lobe.centre) * power[static_cast<size_t>(k)];
    lobe.spread /= lobe.power;
    return lobe;
}

double Db(double powerRatio) { return 10.0 * std::log10(powerRatio); }

}  // namespace

int AnalysisLength(std::size_t count) {
    int length = 0;
    for (const int candidate : kAnalysisLengths)
        if (static_cast<std::size_t>(candidate) <= count) length = candidate;
    return length;
}

SteadyToneAnalyser::SteadyToneAnalyser() = default;
SteadyToneAnalyser::~SteadyToneAnalyser() = default;

WindowedPowerSpectrum& SteadyToneAnalyser::transform(int length) {
    const auto index = static_cast<size_t>(std::find(kAnalysisLengths.begin(), kAnalysisLengths.end(), length) -
                                           kAnalysisLengths.begin());
    if (!transforms_[index]) transforms_[index] = std::make_unique<WindowedPowerSpectrum>(length);
    return *transforms_[index];
}

std::optional<ToneAnalysis> SteadyToneAnalyser::analyse(const std::int16_t* samples, std::size_t count, int tonewheel,
                                                        double passBandHz) {
    const int length = AnalysisLength(count);
    if (length == 0 || tonewheel < 1 || tonewheel > kMeasuredTonewheels) return std::nullopt;
    samples += count - static_cast<std::size_t>(length);
    transform(length).compute(samples, 1.0f, power_);

    const double binWidth = static_cast<double>(kSampleRate) / length;
    const double top = std::min(length / 2.0, passBandHz / binWidth);  // bins: what the recording holds
    const double nominal = TonewheelFreq[static_cast<size_t>(tonewheel)];
    const auto f0 = PeakBetween(power_, static_cast<int>(std::floor(nominal * std::exp2(-kQuarterTone) / binWidth)),
                                static_cast<int>(std::ceil(nominal * std::exp2(kQuarterTone) / binWidth)));
    if (!f0) return std::nullopt;
    // How far drift spreads a line, in bins per bin of its position: measured on the fundamental.
    const Lobe wide = LobeAt(power_, *f0, kToneLobeBins + *f0 * kDriftSearch);
    const double driftPerBin = kDriftReach * std::sqrt(std::max(0.0, wide.spread - kSteadySpread)) / *f0;
    const auto drift = [driftPerBin](double position) { return position * driftPerBin; };
    const auto toneReach = [&](double position) { return kToneLobeBins + drift(position); };
    const auto otherReach = [&](double position) { return kOtherLobeBins + drift(position); };
    // How far apart two lines must lie to be told apart, in bins.
    const auto resolution = [&](double position, double other) { return kResolutionBins + drift(position) + drift(other); };
    const auto readable = [top](double position, double reach) { return position + reach + 1.0 < top; };

    ToneAnalysis result;
    result.samples = length;
    result.frequency = *f0 * binWidth;
    result.cents = CentsFromNominal(result.frequency, tonewheel);
    if (!readable(*f0, toneReach(*f0))) {
        result.beyondRecording = true;
        return result;
    }
    const double fundamental = LobeAt(power_, *f0, toneReach(*f0)).power;
    if (fundamental <= 0.0) return std::nullopt;

    // The noise per bin: most bins hold nothing but noise, whose power is spread exponentially,
    // so its mean is the median over ln 2.
    sorted_.assign(power_.begin() + 1, power_.begin() + static_cast<std::ptrdiff_t>(top));
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    const double noisePerBin = *middle / std::numbers::ln2;
    const auto standsOut = [noisePerBin](const Lobe& lobe) { return lobe.power > kAboveFloor * noisePerBin * lobe.bins; };
    // Near the tone the floor may lie higher than over the whole spectrum (a stretch that begins
    // on the tone's onset spreads some of it): a line is named only above the floor around it.
    const auto standsOutLocally = [&](const Lobe& lobe) {
        const int centre = static_cast<int>(std::lround(lobe.centre));
        const auto first = power_.begin() + std::max(1, centre - kLocalFloorBins);
        const auto last = power_.begin() + std::min(static_cast<int>(top), centre + kLocalFloorBins + 1);
        if (last <= first) return standsOut(lobe);
        local_.assign(first, last);
        const auto median = local_.begin() + static_cast<std::ptrdiff_t>(local_.size() / 2);
        std::nth_element(local_.begin(), median, local_.end());
        return standsOut(lobe) && lobe.power > kAboveFloor * (*median / std::numbers::ln2) * lobe.bins;
    };

    // Whether position lies on the fundamental or one of its harmonics, up to the top; widened
    // by spread bins.
    const auto onTone = [&](double position, double spread = 0.0) {
        const double harmonic = std::max(1.0, std::round(position / *f0));
        return std::abs(position - harmonic * *f0) < resolution(harmonic * *f0, position) + spread;
    };

    // Mains hum, line by line: each line of the 50 Hz and the 60 Hz family at its nominal frequency
    // as far as the mains holds it; the family with more power in the lines found is the hum. A
    // line that is not found is not there, unless it lies on one of the tone's own lines, where it
    // cannot be read: it is then taken as strong as the stronger of the lines beside it, where
    // those were found.
    struct HumLine {
        double power = 0.0;  // 0: not found
        bool hidden = false; // on the tone's own lines
    };
    constexpr int kLines = static_cast<int>(kHumSearchHz) / 50;
    std::array<HumLine, kLines + 1> humLines{};  // by number, 1 on; index 0 unused
    double humPower = 0.0;
    for (const int family : {50, 60}) {
        std::array<HumLine, kLines + 1> lines{};
        double familyPower = 0.0;
        int found = 0;
        for (int m = 1; m * family <= kHumSearchHz; ++m) {
            const double position = m * family / binWidth;
            const double wander = kMainsTolerance * position;
            if (!readable(position, otherReach(position) + wander)) continue;
            if (onTone(position, 2.0 * wander)) {
                lines[static_cast<size_t>(m)].hidden = true;
                continue;
            }
            const Lobe lobe = LobeAt(power_, position, otherReach(position) + wander);
            // Under -80 dB lie the side lobes of the tone's own lines.
            if (!standsOut(lobe) || Db(lobe.power / fundamental) < kLeakageFloorDb ||
                std::abs(lobe.centre - position) > kCentredBins + wander)
                continue;
            lines[static_cast<size_t>(m)].power = lobe.power;
            familyPower += lobe.power;
            ++found;
        }
        if (found >= kHumLinesFound && familyPower > humPower) {
            humPower = familyPower;
            humLines = lines;
            result.humFamily = family;
        }
    }
    if (result.humFamily != 0) {
        result.humDb = Db(humPower / fundamental);
        for (int m = 1; m <= kLines; ++m)
            if (humLines[static_cast<size_t>(m)].power > 0.0) result.humTopHz = m * result.humFamily;
    }
    const auto linePower = [&](int m) {
        if (result.humFamily == 0 || m < 1 || m > kLines) return 0.0;
        const HumLine& line = humLines[static_cast<size_t>(m)];
        if (!line.hidden) return line.power;
        return std::max(m > 1 ? humLines[static_cast<size_t>(m - 1)].power : 0.0, m < kLines ? humLines[static_cast<size_t>(m + 1)].power : 0.0);
    };
    // The strongest line of the hum within within bins of position, as far as the mains wanders:
    // its power, 0 for none.
    const auto humNear = [&](double position, double within) {
        if (result.humFamily == 0) return 0.0;
        const double spacing = result.humFamily / binWidth;
        double strongest = 0.0;
        const int first = std::max(1, static_cast<int>(std::floor((position - within) / spacing)));
        const int last = static_cast<int>(std::ceil((position + within) / spacing)) + 1;
        for (int m = first; m <= last; ++m)
            if (std::abs(position - m * spacing) < within + kMainsTolerance * m * spacing) strongest = std::max(strongest, linePower(m));
        return strongest;
    };
    const auto onHum = [&](double position) { return humNear(position, resolution(position, position)) > 0.0; };
    // A line of hum found among a value's bins moves it: the fundamental (every value's reference)
    // by half a per cent from a hundredth of its power; a harmonic, whose power is the share of the
    // fundamental's it prints, by half its printed 0.01 %.
    const auto humIn = [&](double position, double power, bool isFundamental) {
        const double hum = humNear(position, toneReach(position) + 1.0);
        if (hum <= 0.0) return false;
        if (isFundamental) return hum > kHumShare * power;
        return 100.0 * (std::sqrt((power + hum) / fundamental) - std::sqrt(power / fundamental)) >= kHumMovesHarmonic;
    };
    result.humOnTone = humIn(*f0, fundamental, true);

    // The other tonewheels turn on the same shafts: the generator's speed moves them all alike.
    const double speed = result.frequency / nominal;
    const auto positionOf = [&](int other) { return TonewheelFreq[static_cast<size_t>(other)] * speed / binWidth; };

    double sumOfSquares = 0.0;
    for (size_t i = 0; i < result.harmonics.size(); ++i) {
        const double centre = static_cast<double>(i + 2) * *f0;
        if (!readable(centre, toneReach(centre))) continue;
        const Lobe lobe = LobeAt(power_, centre, toneReach(centre));
        const bool hum = onHum(centre);
        result.humOnTone = result.humOnTone || humIn(centre, lobe.power, false);
        // Power off the harmonic's centre is a line beside it: named when a tonewheel lies there.
        if (!hum && std::abs(lobe.centre - centre) > kCentredBins && standsOut(lobe)) {
            int nearest = 0;
            for (int other = 1; other <= kMeasuredTonewheels; ++other) {
                const double distance = std::abs(positionOf(other) - centre);
                if (other != tonewheel && distance < resolution(centre, positionOf(other)) &&
                    (nearest == 0 || distance < std::abs(positionOf(nearest) - centre)))
                    nearest = other;
            }
            if (nearest != 0) {
                result.harmonicPartners[i] = nearest;
                continue;
            }
        }
        const double percent = 100.0 * std::sqrt(lobe.power / fundamental);
        result.harmonics[i] = percent;
        sumOfSquares += percent * percent;
        result.thd = std::sqrt(sumOfSquares);
    }

    // Above the pedal range a tonewheel is nearly a pure sine: what lies on its harmonics above
    // the 7th is another wheel's line, most often the compartment partner's four octaves up (the
    // 16th harmonic). A pedal tonewheel's own high harmonics are strong: there the two cannot be
    // told apart.
    const auto onOwnLine = [&](double position) {
        if (tonewheel > kPedalTonewheels && std::round(position / *f0) > static_cast<double>(result.harmonics.size() + 1))
            return false;
        return onTone(position);
    };
    std::optional<double> strongest;  // dB, of any line read, named or not
    for (int other = 1; other <= kMeasuredTonewheels; ++other) {
        if (other == tonewheel) continue;
        const double position = positionOf(other);
        if (!readable(position, otherReach(position))) continue;
        if (onOwnLine(position) || onHum(position)) {
            result.notResolved.push_back(other);
            continue;
        }
        const Lobe lobe = LobeAt(power_, position, otherReach(position));
        const double db = Db(std::max(lobe.power, 1e-300) / fundamental);
        strongest = std::max(strongest.value_or(db), db);
        // Power whose centre lies off this tonewheel's frequency belongs to a line elsewhere.
        const bool named = db >= kLeakageFloorDb && std::abs(lobe.centre - position) <= kCentredBins && standsOutLocally(lobe);
        if (named && (!result.leakageDb || db > *result.leakageDb)) {
            result.leakageDb = db;
            result.leakageFrom = other;
        }
    }
    if (strongest && !result.leakageDb) {
        const double floorDb = Db(kAboveFloor * noisePerBin * (2.0 * kOtherLobeBins + 1.0) / fundamental);
        result.leakageBelowDb = std::max(kLeakageFloorDb, std::ceil(floorDb));
    }
    return result;
}

}  // namespace ws
