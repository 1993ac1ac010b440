// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values that capture, analysis, the acquisition tick, the table and the graph share.
// One instance, owned by the main window and passed by reference; user-interface thread only.
#include <array>
#include <cstdint>

namespace ws {

inline constexpr int kSampleCount = 4096;    // samples per capture, mono, 44100 per second
inline constexpr int kSpectrumBins = 2048;   // magnitudes of the 4096-point spectrum
inline constexpr int kSampleRate = 44100;
inline constexpr double kBinWidth = 44100.0 / 4096.0;  // Hz per spectrum bin
inline constexpr int kLevelSamples = 882;    // the newest 20 ms of a block, whose peak is the level

struct MeasurementState {
    // Handle of the recording channel now recording; 0 = none.
    std::uint32_t RecordChannel = 0;
    // The latest block of input samples, index 0 the oldest.
    std::array<std::int16_t, kSampleCount> SampleBuffer{};
    // Samples recorded since the recording started, up to the newest one of SampleBuffer: how
    // far two blocks overlap.
    std::uint64_t SamplePosition = 0;
    // Linear magnitudes of the latest input's spectrum; bin k is k x 10.77 Hz.
    std::array<float, kSpectrumBins> SpectrumData{};
    // Raw peak level of the latest input, 0 (silence) to 32768 (full scale).
    double InputLevel = 0.0;
    // The level is steady and the oscilloscope found its trigger in this tick.
    bool SignalStable = false;
    // Interpolated frequency of the strongest spectral peak, Hz.
    double MeasuredFrequency = 0.0;
    // Tonewheel recognised in the latest stable tick, 0 = none; and the one before it.
    int DetectedTonewheel = 0;
    int PreviousTonewheel = 0;
    // This tick is a valid measurement of DetectedTonewheel.
    bool LevelValid = false;
    // Smoothed harmonic levels in per cent of the fundamental; index 0 the fundamental,
    // index n harmonic n + 1 (1 to 6 are k2 to k7 of the table).
    std::array<double, 8> HarmonicPercent{};
    // Low-pass filtered level (mV) and deviation (cents) of the recognised tonewheel.
    double SmoothedLevel = 0.0;
    double SmoothedCents = 0.0;
    // The tonewheel shown as selected in table, graph and labels (a table row, 1 to 96).
    int SelectedTonewheel = 0;
    // Requests carried out once by the next tick: redraw the level graph; recompute the
    // Scaled column from the Level column and then redraw.
    bool GraphRedrawPending = false;
    bool RescalePending = false;

    // The input stopped: the views and meters show silence rather than the last tone heard.
    void forgetInput() {
        SampleBuffer.fill(0);
        SpectrumData.fill(0.0f);
        InputLevel = 0.0;
        SignalStable = false;
        MeasuredFrequency = 0.0;
        DetectedTonewheel = 0;
        PreviousTonewheel = 0;
        LevelValid = false;
    }
};

}  // namespace ws
