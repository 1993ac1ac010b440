// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One channel of a recording file (WAV, FLAC, anything libsndfile reads) as a source of mono
// samples at 44100 per second, read block by block as it plays: opening reads only the header. Channels are never mixed: a probe on one channel of a stereo
// recorder would read half its level, or nothing where the channels cancel. Samples that are not
// numbers (NaN or infinite, which only floating-point files can hold) are silence. A recording
// at another rate from 8000 to 384000 per second is converted; only the channel read is.
#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/SampleRateConverter.h"

struct sf_private_tag;

namespace ws {

// "3:05" for frames at rate, "6:45:47" from an hour on.
QString MinutesAndSeconds(std::int64_t frames, int rate);

class RecordingFile final : public SampleGenerator {
public:
    // Opens channel (0 = the first) of path for reading. Null, with a message for the user in
    // error, when the file is not a regular file, cannot be read, holds no samples (even read to
    // its end, past a damaged header), is recorded
    // at a rate that cannot be converted or has no such channel. loop: start again after the last
    // sample; otherwise silence follows it.
    static std::unique_ptr<RecordingFile> open(const QString& path, int channel, bool loop, QString& error);
    ~RecordingFile() override;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Length in samples per channel at 44100 per second (converted, for another rate).
    std::int64_t frames() const { return frames_; }
    // Channels of the file, of which one is read.
    int channels() const { return channels_; }
    // The rate the file was recorded at.
    int sampleRate() const override { return sampleRate_; }
    // How many samples of the channel read were not numbers, counted as they were read the first
    // time through: the file is read only as it plays.
    std::int64_t nonFiniteSamples() const { return nonFinite_; }
    // An AIFF whose sound data ends before its header says (a recorder that lost power): what it
    // holds is read.
    bool truncated() const { return truncated_; }
    // For the user when the channel held such samples so far, else empty: how many, and that they
    // are measured as silence.
    QString silencedNotice() const;
    // "the header of this recording is damaged; 12.5 s read" for a WAV or RF64 whose header gives
    // a data size of 0 or one that runs past the end of the file, else empty.
    QString damagedHeaderNotice() const;
    // "converted from 48000 to 44100 samples per second" for a recording at another rate, else
    // empty.
    QString conversionNotice() const;
    // What a replay device's hint tells of the file: a damaged header, how far a recording longer
    // than kProgressAboveSeconds has played, samples that were not numbers.
    static constexpr int kProgressAboveSeconds = 60;
    QString notice() const override;
    void render(float* out, std::size_t count) override;

private:
    RecordingFile(sf_private_tag* file, QString shownPath, int channels, int channel, int sampleRate, std::int64_t frames, bool loop);
    // Reads the next block of the channel into pending_, converted; empty at the end of a
    // recording that does not loop.
    void refill();

    struct DataAfterHeader;
    sf_private_tag* file_;
    std::unique_ptr<DataAfterHeader> data_;  // a damaged header's recording, read past the header
    QString shownPath_;
    int channels_;
    int channel_;
    int sampleRate_;
    std::int64_t frames_;
    std::int64_t sourceFrames_;  // at the file's own rate
    bool loop_;
    std::int64_t nonFinite_ = 0;
    bool truncated_ = false;
    bool damagedHeader_ = false;
    bool ended_ = false;
    bool playedThrough_ = false;  // read to its end once
    std::int64_t position_ = 0;   // frames read since the file's start, at its own rate
    std::vector<float> interleaved_;
    std::vector<float> mono_;
    std::unique_ptr<SampleRateConverter> converter_;  // null at 44100 per second
    std::span<const float> pending_;                  // read, not yet rendered
};

}  // namespace ws
