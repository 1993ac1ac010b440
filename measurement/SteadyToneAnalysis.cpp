// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/SteadyToneAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "measurement/MeasurementState.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

// Side lobes 92 dB down, main lobe 4 bins either side.
constexpr double kBlackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};
constexpr int kHighestExcludedHarmonic = 8;
constexpr double kQuarterTone = 1.0 / 24.0;  // octaves
constexpr int kHarmonicSearchBins = 2;       // either side of where a harmonic should lie

// A line read at its interpolated peak: position in bins, magnitude as if centred on a bin.
struct Line {
    double position = 0.0;
    double magnitude = 0.0;
    bool flank = false;  // the strongest bin of the search lies at its edge, beside a stronger one
};

// The strongest bin from first to last and the parabola through the logarithms of it and its two
// neighbours: the window's main lobe is close to a Gaussian, whose logarithm that parabola is.
std::optional<Line> LineBetween(const std::vector<float>& magnitudes, int first, int last) {
    const int size = static_cast<int>(magnitudes.size());
    first = std::max(first, 1);
    last = std::min(last, size - 2);
    if (first > last) return std::nullopt;
    const auto at = [&magnitudes](int bin) { return static_cast<double>(magnitudes[static_cast<size_t>(bin)]); };
    int peak = first;
    for (int b = first + 1; b <= last; ++b)
        if (at(b) > at(peak)) peak = b;
    if (at(peak) <= 0.0) return std::nullopt;
    constexpr double kTiny = 1e-30;
    const double a = std::log(std::max(at(peak - 1), kTiny));
    const double b = std::log(at(peak));
    const double c = std::log(std::max(at(peak + 1), kTiny));
    const double curvature = a - 2.0 * b + c;
    const double offset = curvature < 0.0 ? std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0;
    const bool flank = (peak == first && at(peak - 1) > at(peak)) || (peak == last && at(peak + 1) > at(peak));
    return Line{peak + offset, std::exp(b - 0.25 * (a - c) * offset), flank};
}

}  // namespace

int AnalysisLength(std::size_t count) {
    int length = 0;
    for (const int candidate : kAnalysisLengths)
        if (static_cast<std::size_t>(candidate) <= count) length = candidate;
    return length;
}

// FFTW's aligned buffers for one length, the window and the plan that binds them.
struct SteadyToneAnalyser::Transform {
    int length;
    float* input;
    fftwf_complex* output;
    std::vector<float> window;
    fftwf_plan plan;

    explicit Transform(int n)
        : length(n), input(fftwf_alloc_real(static_cast<size_t>(n))),
          output(fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1))), window(static_cast<size_t>(n)),
          plan(fftwf_plan_dft_r2c_1d(n, input, output, FFTW_ESTIMATE)) {
        // Periodic, so that a line centred on a bin falls on the window's nulls everywhere else.
        for (int i = 0; i < n; ++i) {
            const double x = 2.0 * std::numbers::pi * i / n;
            window[static_cast<size_t>(i)] = static_cast<float>(kBlackmanHarris[0] - kBlackmanHarris[1] * std::cos(x) +
                                                                kBlackmanHarris[2] * std::cos(2.0 * x) -
                                                                kBlackmanHarris[3] * std::cos(3.0 * x));
        }
    }
    ~Transform() {
        fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
};

SteadyToneAnalyser::SteadyToneAnalyser() = default;
SteadyToneAnalyser::~SteadyToneAnalyser() = default;

SteadyToneAnalyser::Transform& SteadyToneAnalyser::transform(int length) {
    const auto index = static_cast<size_t>(std::find(kAnalysisLengths.begin(), kAnalysisLengths.end(), length) -
                                           kAnalysisLengths.begin());
    if (!transforms_[index]) transforms_[index] = std::make_unique<Transform>(length);
    return *transforms_[index];
}

std::optional<ToneAnalysis> SteadyToneAnalyser::analyse(const std::int16_t* samples, std::size_t count, int tonewheel) {
    const int length = AnalysisLength(count);
    if (length == 0 || tonewheel < 1 || tonewheel > kMeasuredTonewheels) return std::nullopt;
    samples += count - static_cast<std::size_t>(length);
    Transform& t = transform(length);
    for (size_t n = 0; n < static_cast<size_t>(length); ++n) t.input[n] = static_cast<float>(samples[n]) * t.window[n];
    fftwf_execute(t.plan);
    magnitudes_.resize(static_cast<size_t>(length / 2 + 1));
    for (size_t k = 0; k < magnitudes_.size(); ++k)
        magnitudes_[k] = std::hypot(t.output[k][0], t.output[k][1]);

    const double binWidth = static_cast<double>(kSampleRate) / length;
    const double nyquist = length / 2.0;  // bins
    const double nominal = TonewheelFreq[static_cast<size_t>(tonewheel)];
    const auto fundamental = LineBetween(magnitudes_, static_cast<int>(std::floor(nominal * std::exp2(-kQuarterTone) / binWidth)),
                                         static_cast<int>(std::ceil(nominal * std::exp2(kQuarterTone) / binWidth)));
    if (!fundamental) return std::nullopt;
    const double f0 = fundamental->position;  // bins

    ToneAnalysis result;
    result.samples = length;
    result.frequency = f0 * binWidth;
    result.cents = CentsFromNominal(result.frequency, tonewheel);

    double sumOfSquares = 0.0;
    for (size_t i = 0; i < result.harmonics.size(); ++i) {
        const double centre = static_cast<double>(i + 2) * f0;
        if (centre + kResolutionBins >= nyquist) continue;
        const int near = static_cast<int>(std::lround(centre));
        const auto line = LineBetween(magnitudes_, near - kHarmonicSearchBins, near + kHarmonicSearchBins);
        const double percent = line ? 100.0 * line->magnitude / fundamental->magnitude : 0.0;
        result.harmonics[i] = percent;
        sumOfSquares += percent * percent;
        result.thd = std::sqrt(sumOfSquares);
    }

    // The other tonewheels turn on the same shafts: the generator's speed moves them all alike.
    const double speed = result.frequency / nominal;
    for (int other = 1; other <= kMeasuredTonewheels; ++other) {
        if (other == tonewheel) continue;
        const double position = TonewheelFreq[static_cast<size_t>(other)] * speed / binWidth;
        if (position + kResolutionBins >= nyquist) continue;
        const double harmonic = std::round(position / f0);
        if (harmonic >= 1.0 && harmonic <= kHighestExcludedHarmonic && std::abs(position - harmonic * f0) < kResolutionBins) {
            result.notResolved.push_back(other);
            continue;
        }
        const int near = static_cast<int>(std::lround(position));
        const auto line = LineBetween(magnitudes_, near - 1, near + 1);
        // A flank belongs to a line elsewhere: at this tonewheel there is none to be seen.
        if (!line || line->flank) continue;
        const double db = 20.0 * std::log10(line->magnitude / fundamental->magnitude);
        if (!result.leakageDb || db > *result.leakageDb) {
            result.leakageDb = db;
            result.leakageFrom = other;
        }
    }
    return result;
}

}  // namespace ws
