// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The generator report's own reading of one tonewheel: a long steady stretch of its recording
// seen through a 4-term Blackman-Harris window, where the 60 ms instrument sees 93 ms through a
// Hann window. Frequency, harmonics and the lines of other tonewheels are each read at their
// interpolated peak.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ws {

// The lengths a stretch is cut to, in samples at 44100 per second: 0.5 to 1.5 s in quarter
// seconds, so that at most five transforms are ever planned. Each is a product of 2, 3, 5 and 7,
// which FFTW transforms about as fast as a power of two.
inline constexpr std::array<int, 5> kAnalysisLengths{22050, 33075, 44100, 55125, 66150};
inline constexpr int kShortestAnalysis = kAnalysisLengths.front();
inline constexpr int kLongestAnalysis = kAnalysisLengths.back();

// The longest analysis length that count samples fill; 0 when they are shorter than 0.5 s.
int AnalysisLength(std::size_t count);

// Lines closer than this to the fundamental or to one of its harmonics 2 to 8 cannot be told
// apart from them: the window's main lobe reaches 4 bins either side, the interpolation reads
// the bins beside a line's peak, and the peak may lie half a bin from the line.
inline constexpr double kResolutionBins = 6.0;

// One tonewheel's analysis. Plain values: the record of a run keeps and stores it as it is.
struct ToneAnalysis {
    int samples = 0;         // the length analysed
    double frequency = 0.0;  // Hz, of the fundamental
    double cents = 0.0;      // from the tonewheel's nominal frequency
    // k2 to k7 in per cent of the fundamental; empty above the Nyquist frequency or too close
    // to it to be resolved.
    std::array<std::optional<double>, 6> harmonics;
    std::optional<double> thd;        // per cent, over the harmonics measured; empty when none was
    std::optional<double> leakageDb;  // the strongest other tonewheel's line against the fundamental;
                                      // empty when no other tonewheel could be resolved
    int leakageFrom = 0;              // that tonewheel
    std::vector<int> notResolved;     // other tonewheels whose line lies on the fundamental or one of
                                      // its harmonics 2 to 8, in rising order
};

class SteadyToneAnalyser {
public:
    SteadyToneAnalyser();
    ~SteadyToneAnalyser();
    SteadyToneAnalyser(const SteadyToneAnalyser&) = delete;
    SteadyToneAnalyser& operator=(const SteadyToneAnalyser&) = delete;

    // Analyses the newest AnalysisLength(count) of count samples (oldest first) of tonewheel
    // 1 to 91; empty when they are shorter than 0.5 s. The fundamental is the strongest line
    // within a quarter tone of the tonewheel's nominal frequency. Plans each length's transform
    // at its first use; not thread-safe.
    std::optional<ToneAnalysis> analyse(const std::int16_t* samples, std::size_t count, int tonewheel);

private:
    struct Transform;
    Transform& transform(int length);

    std::array<std::unique_ptr<Transform>, kAnalysisLengths.size()> transforms_;
    std::vector<float> magnitudes_;
};

}  // namespace ws
