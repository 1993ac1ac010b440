// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/RunRecord.h"

#include <algorithm>
#include <cmath>

#include "measurement/TonewheelRanges.h"
#include "measurement/audio/SampleRateConverter.h"

namespace ws {
namespace {

// Valid ticks of one tonewheel before its history allocates: about 15 s of holding its key.
constexpr size_t kReservedTicks = 256;
constexpr double kClipFraction = 0.99;
constexpr double kFullScale = 32768.0;

}  // namespace

double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

bool ReachesFullScale(const std::array<std::int16_t, kSampleCount>& samples, double volume) {
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak >= kClipFraction * kFullScale * volume;
}

RunRecord::RunRecord() {
    for (History& history : histories_) history.frequencies.reserve(kReservedTicks);
    current_.samples.reserve(kLongestAnalysis);
    finished_.samples.reserve(kLongestAnalysis);
}

RunRecord::~RunRecord() = default;
RunRecord::RunRecord(RunRecord&&) noexcept = default;
RunRecord& RunRecord::operator=(RunRecord&&) noexcept = default;

void RunRecord::addValidTick(const MeasurementState& state, double volume) {
    const int t = state.DetectedTonewheel;
    if (t < 1 || t > kMeasuredTonewheels) return;
    History& history = histories_[static_cast<size_t>(t)];
    history.frequencies.push_back(state.MeasuredFrequency);
    history.clipped = history.clipped || ReachesFullScale(state.SampleBuffer, volume);
    history.sourceRate = history.sourceRate == 0 ? sourceRate_ : std::min(history.sourceRate, sourceRate_);
    collect(state);
}

void RunRecord::collect(const MeasurementState& state) {
    // The block ends at SamplePosition; what lies beyond the previous tick's end is new. A gap
    // wider than the block, or a step back (a new recording), breaks the stretch.
    const std::uint64_t position = state.SamplePosition;
    const bool continues = current_.tonewheel == state.DetectedTonewheel && position >= current_.end &&
                           position - current_.end <= static_cast<std::uint64_t>(kSampleCount);
    if (!continues) {
        endStretch();
        current_.tonewheel = state.DetectedTonewheel;
        current_.sourceRate = sourceRate_;
        // The first valid tick's whole block is steady: the tick before it was steady on the same tonewheel.
        current_.end = position - std::min<std::uint64_t>(position, kSampleCount);
    }
    const auto fresh = static_cast<size_t>(position - current_.end);
    current_.end = position;
    if (current_.handedOver) return;
    const size_t taken = std::min(fresh, static_cast<size_t>(kLongestAnalysis) - current_.samples.size());
    const auto first = state.SampleBuffer.end() - static_cast<std::ptrdiff_t>(fresh);
    current_.samples.insert(current_.samples.end(), first, first + static_cast<std::ptrdiff_t>(taken));
    if (current_.samples.size() == static_cast<size_t>(kLongestAnalysis)) handOver();
}

void RunRecord::handOver() {
    current_.handedOver = true;
    History& history = histories_[static_cast<size_t>(current_.tonewheel)];
    const int length = static_cast<int>(current_.samples.size());
    history.longestStretch = std::max(history.longestStretch, length);
    // Only a longer analysis than the one the tonewheel has replaces it.
    if (AnalysisLength(current_.samples.size()) <= (history.analysis ? history.analysis->samples : 0)) return;
    if (hasFinishedStretch()) analyseFinished();  // the previous one was not picked up after its tick
    std::swap(current_.samples, finished_.samples);
    finished_.tonewheel = current_.tonewheel;
    finished_.sourceRate = current_.sourceRate;
}

void RunRecord::endStretch() {
    if (current_.tonewheel != 0 && !current_.handedOver) handOver();
    current_.tonewheel = 0;
    current_.handedOver = false;
    current_.samples.clear();
}

void RunRecord::analyseFinished() {
    if (!hasFinishedStretch()) return;
    if (!analyser_) analyser_ = std::make_unique<SteadyToneAnalyser>();
    History& history = histories_[static_cast<size_t>(finished_.tonewheel)];
    auto analysis = analyser_->analyse(finished_.samples.data(), finished_.samples.size(), finished_.tonewheel,
                                       SampleRateConverter::passBandEdge(finished_.sourceRate));
    if (analysis && (!history.analysis || analysis->samples > history.analysis->samples)) history.analysis = std::move(analysis);
    finished_.tonewheel = 0;
    finished_.samples.clear();
}

void RunRecord::finish() {
    endStretch();
    analyseFinished();
}

void RunRecord::setSourceRate(int rate) {
    if (rate == sourceRate_ || rate <= 0) return;
    endStretch();
    sourceRate_ = rate;
}

void RunRecord::clear() {
    for (History& history : histories_) {
        history.frequencies.clear();
        history.clipped = false;
        history.longestStretch = 0;
        history.analysis.reset();
        history.sourceRate = 0;
    }
    current_.tonewheel = 0;
    current_.handedOver = false;
    current_.samples.clear();
    finished_.tonewheel = 0;
    finished_.samples.clear();
}

TonewheelRun RunRecord::tonewheel(int number) const {
    TonewheelRun run;
    if (number < 1 || number > kMeasuredTonewheels) return run;
    const History& history = histories_[static_cast<size_t>(number)];
    run.validTicks = static_cast<int>(history.frequencies.size());
    run.clipped = history.clipped;
    run.longestStretch = history.longestStretch;
    run.analysis = history.analysis;
    run.sourceRate = history.sourceRate != 0 ? history.sourceRate : sourceRate_;
    if (run.validTicks == 0) return run;
    run.frequency = history.analysis ? history.analysis->frequency : Median(history.frequencies);
    run.cents = CentsFromNominal(*run.frequency, number);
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
