#pragma once
// One channel of a recording file (WAV, FLAC, anything libsndfile reads) as a source of mono
// samples at 44100 per second. Channels are never mixed: a probe on one channel of a stereo
// recorder would read half its level, or nothing where the channels cancel. Samples that are not
// numbers (NaN or infinite, which only floating-point files can hold) are silence.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "measurement/audio/GeneratedDevices.h"

struct sf_private_tag;

namespace ws {

class RecordingFile final : public SampleGenerator {
public:
    // Opens channel (0 = the first) of path for reading. Null, with a message for the user in
    // error, when the file cannot be read, is not recorded at 44100 samples per second or has no
    // such channel. loop: start again after the last sample; otherwise silence follows it.
    static std::unique_ptr<RecordingFile> open(const QString& path, int channel, bool loop, QString& error);
    ~RecordingFile() override;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Length in samples per channel.
    std::int64_t frames() const { return frames_; }
    // Channels of the file, of which one is read.
    int channels() const { return channels_; }
    // How many samples of the channel read are not numbers, found when the file opened.
    std::int64_t nonFiniteSamples() const { return nonFinite_; }
    // For the user when the channel holds such samples, else empty: how many, and that they are
    // measured as silence.
    QString silencedNotice() const;
    void render(float* out, std::size_t count) override;

private:
    RecordingFile(sf_private_tag* file, QString shownPath, int channels, int channel, std::int64_t frames, bool loop);
    // Reads the whole file once and counts the non-finite samples of its channel, then goes back
    // to its start.
    void countNonFinite();

    sf_private_tag* file_;
    QString shownPath_;
    int channels_;
    int channel_;
    std::int64_t frames_;
    bool loop_;
    std::int64_t nonFinite_ = 0;
    std::vector<float> interleaved_;
};

}  // namespace ws
