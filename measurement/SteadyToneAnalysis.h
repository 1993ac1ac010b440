// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The generator report's own reading of one tonewheel: a long steady stretch of its recording
// seen through a 4-term Blackman-Harris window, where the 60 ms instrument sees 93 ms through a
// Hann window. The frequency is read at the fundamental's interpolated peak; the level of every
// line from the power summed over its main lobe, which a tone that drifts spreads but keeps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "measurement/MeasurementState.h"
#include "measurement/WindowedPowerSpectrum.h"

namespace ws {

// The lengths a stretch is cut to, in samples at 44100 per second: 0.5 to 1.5 s in quarter
// seconds, so that at most five transforms are ever planned. Each is a product of 2, 3, 5 and 7,
// which FFTW transforms about as fast as a power of two.
inline constexpr std::array<int, 5> kAnalysisLengths{22050, 33075, 44100, 55125, 66150};
inline constexpr int kShortestAnalysis = kAnalysisLengths.front();
inline constexpr int kLongestAnalysis = kAnalysisLengths.back();

// The longest analysis length that count samples fill; 0 when they are shorter than 0.5 s.
int AnalysisLength(std::size_t count);

// Lines closer than this to one another cannot be told apart: the window's main lobe reaches
// 4 bins either side, a line's power is summed over 3 bins either side of it (all but 0.0001 dB
// of it), and the line may lie half a bin from where it is expected. A tone that drifts over its
// stretch widens every line by as much as the fundamental shows, in proportion to its frequency.
inline constexpr double kResolutionBins = 6.0;
// Mains hum is searched up to this frequency (Hz), in the 50 Hz and the 60 Hz family.
inline constexpr double kHumSearchHz = 1000.0;
// Leakage weaker than this against the fundamental is not named (dB).
inline constexpr double kLeakageFloorDb = -80.0;

// One tonewheel's analysis. Plain values: the record of a run keeps and stores it as it is.
struct ToneAnalysis {
    int samples = 0;         // the length analysed
    double frequency = 0.0;  // Hz, of the fundamental
    double cents = 0.0;      // from the tonewheel's nominal frequency
    // The fundamental lies beyond what the recording holds (above its converter's pass band):
    // frequency and cents are read, nothing else is.
    bool beyondRecording = false;
    // k2 to k7 in per cent of the fundamental, each from the power summed over its line; empty
    // above the recording's pass band or too close to it to be resolved, and where another
    // tonewheel's line shows in it (harmonicPartners).
    std::array<std::optional<double>, 6> harmonics;
    // The tonewheel whose line, too close to be told apart, shows in k2 to k7; 0: none.
    std::array<int, 6> harmonicPartners{};
    std::optional<double> thd;        // per cent, over the harmonics measured; empty when none was
    // The strongest other tonewheel's line against the fundamental (dB), named only where it lies
    // at that tonewheel's frequency and stands above the floor.
    std::optional<double> leakageDb;
    int leakageFrom = 0;              // that tonewheel
    // Without a named line: every line that could be read lies below this (dB), -80 or the noise
    // floor where that is higher; empty when no other tonewheel could be resolved.
    std::optional<double> leakageBelowDb;
    std::vector<int> notResolved;     // other tonewheels whose line lies on the fundamental, on one of
                                      // its harmonics or on a line of mains hum, in rising order
    // Mains hum: 50 or 60 (Hz) when that family of lines was found, else 0; its lines found
    // together against the fundamental (dB); and whether one of them lies on the fundamental or a
    // measured harmonic with power enough to move its printed value, which then holds hum too.
    int humFamily = 0;
    std::optional<double> humDb;
    bool humOnTone = false;
    int humTopHz = 0;  // the highest line of it found (Hz); 0 without hum
};

class SteadyToneAnalyser {
public:
    SteadyToneAnalyser();
    ~SteadyToneAnalyser();
    SteadyToneAnalyser(const SteadyToneAnalyser&) = delete;
    SteadyToneAnalyser& operator=(const SteadyToneAnalyser&) = delete;

    // Analyses the newest AnalysisLength(count) of count samples (oldest first) of tonewheel
    // 1 to 91; empty when they are shorter than 0.5 s. The fundamental is the strongest line
    // within a quarter tone of the tonewheel's nominal frequency. passBandHz: what the recording
    // holds (SampleRateConverter::passBandEdge of its rate). Plans each length's transform at its
    // first use; not thread-safe.
    std::optional<ToneAnalysis> analyse(const std::int16_t* samples, std::size_t count, int tonewheel,
                                        double passBandHz = kSampleRate / 2.0);

private:
    WindowedPowerSpectrum& transform(int length);

    std::array<std::unique_ptr<WindowedPowerSpectrum>, kAnalysisLengths.size()> transforms_;
    std::vector<double> power_;   // of each bin
    std::vector<double> sorted_;  // for the noise floor
    std::vector<double> local_;   // for the floor around a line
};

}  // namespace ws
