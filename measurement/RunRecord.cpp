// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/RunRecord.h"

#include <algorithm>
#include <cmath>

#include "measurement/TonewheelRanges.h"
#include "measurement/audio/SampleRateConverter.h"

namespace ws {
namespace {

constexpr double kClipFraction = 0.99;
constexpr double kFullScale = 32768.0;

}  // namespace

bool ReachesFullScale(const std::array<std::int16_t, kSampleCount>& samples, double volume) {
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak >= kClipFraction * kFullScale * volume;
}

RunRecord::RunRecord() {
    current_.samples.reserve(kLongestAnalysis);
    finished_.samples.reserve(kLongestAnalysis);
}

RunRecord::~RunRecord() = default;
RunRecord::RunRecord(RunRecord&&) noexcept = default;
RunRecord& RunRecord::operator=(RunRecord&& other) noexcept {
    // The record in place keeps its own watcher: whoever watches it sees every tonewheel change.
    if (WillChange) WillChange(0);
    histories_ = std::move(other.histories_);
    current_ = std::move(other.current_);
    finished_ = std::move(other.finished_);
    analyser_ = std::move(other.analyser_);
    sourceRate_ = other.sourceRate_;
    return *this;
}

const RunRecord::History& RunRecord::history(int number) const {
    static const History none;
    const auto& history = histories_[static_cast<size_t>(number)];
    return history ? *history : none;
}

void RunRecord::setHistory(int number, const History& history) {
    if (WillChange) WillChange(number);
    histories_[static_cast<size_t>(number)] = std::make_shared<History>(history);
}

void RunRecord::setHistoryRef(int number, HistoryRef history) {
    // Shared histories are changed in place only by what completes a step (a stretch and its
    // analysis); changing() copies them before anything else changes them, so dropping const
    // here only lets this record copy it before its next change.
    histories_[static_cast<size_t>(number)] = std::const_pointer_cast<History>(std::move(history));
}

RunRecord::History& RunRecord::changing(int tonewheel) {
    if (WillChange) WillChange(tonewheel);
    std::shared_ptr<History>& history = histories_[static_cast<size_t>(tonewheel)];
    if (!history)
        history = std::make_shared<History>();
    else if (history.use_count() > 1)
        history = std::make_shared<History>(*history);
    return *history;
}

void RunRecord::addValidTick(const MeasurementState& state, double volume) {
    const int t = state.DetectedTonewheel;
    if (t < 1 || t > kMeasuredTonewheels) return;
    History& history = changing(t);
    history.frequencies.add(state.MeasuredFrequency);
    history.clipped = history.clipped || ReachesFullScale(state.SampleBuffer, volume);
    history.sourceRate = history.sourceRate == 0 ? sourceRate_ : std::min(history.sourceRate, sourceRate_);
    if (conditions_) history.conditions = conditions_;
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
    // The stretch completes what the valid ticks that collected it recorded: changed in place,
    // so the undo step that holds those ticks holds the stretch too. Gone when the run was
    // emptied meanwhile.
    const std::shared_ptr<History>& shared = histories_[static_cast<size_t>(current_.tonewheel)];
    if (!shared) return;
    History& history = *shared;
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
    // As the stretch itself, the analysis completes what the step that measured it recorded.
    const std::shared_ptr<History>& shared = histories_[static_cast<size_t>(finished_.tonewheel)];
    if (!shared) {
        finished_.tonewheel = 0;
        finished_.samples.clear();
        return;
    }
    History& history = *shared;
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
    if (WillChange) WillChange(0);
    for (auto& history : histories_) history.reset();
    current_.tonewheel = 0;
    current_.handedOver = false;
    current_.samples.clear();
    finished_.tonewheel = 0;
    finished_.samples.clear();
}

void RunRecord::forget(int tonewheel) {
    if (tonewheel < 1 || tonewheel > kMeasuredTonewheels || !histories_[static_cast<size_t>(tonewheel)]) return;
    if (WillChange) WillChange(tonewheel);
    histories_[static_cast<size_t>(tonewheel)].reset();
    // Nor may a stretch begun before complete a history measured after.
    if (current_.tonewheel == tonewheel) {
        current_.tonewheel = 0;
        current_.handedOver = false;
        current_.samples.clear();
    }
    if (finished_.tonewheel == tonewheel) {
        finished_.tonewheel = 0;
        finished_.samples.clear();
    }
}

TonewheelRun RunRecord::tonewheel(int number) const {
    TonewheelRun run;
    if (number < 1 || number > kMeasuredTonewheels) return run;
    const History& history = this->history(number);
    run.validTicks = history.frequencies.count();
    run.clipped = history.clipped;
    run.longestStretch = history.longestStretch;
    run.analysis = history.analysis;
    run.sourceRate = history.sourceRate != 0 ? history.sourceRate : sourceRate_;
    run.conditions = history.conditions;
    if (run.validTicks == 0) return run;
    run.frequency = history.analysis ? history.analysis->frequency : *history.frequencies.median();
    run.cents = CentsFromNominal(*run.frequency, number);
    return run;
}

size_t RunRecord::heldBytes() const {
    size_t bytes = (current_.samples.capacity() + finished_.samples.capacity()) * sizeof(std::int16_t);
    for (const auto& history : histories_)
        if (history) bytes += history->heldBytes();
    return bytes;
}

size_t RunRecord::History::heldBytes() const {
    return sizeof(History) + frequencies.heldBytes() + (analysis ? analysis->notResolved.capacity() * sizeof(int) : 0);
}

std::vector<int> RunRecord::missing() const {
    std::vector<int> numbers;
    for (int t = 1; t <= kMeasuredTonewheels; ++t)
        if (history(t).frequencies.empty()) numbers.push_back(t);
    return numbers;
}

int RunRecord::measuredCount() const {
    int measured = 0;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) measured += history(t).frequencies.empty() ? 0 : 1;
    return measured;
}

QString MeasuredStatusText(const RunRecord& record) {
    const int measured = record.measuredCount();
    const QString count = QStringLiteral("%1 of %2 measured").arg(measured).arg(kMeasuredTonewheels);
    if (measured == kMeasuredTonewheels) return count;
    return count + QStringLiteral("; missing ") + FormatTonewheelRanges(record.missing());
}

}  // namespace ws
