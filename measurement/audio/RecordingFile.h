#pragma once
// A recording file (WAV, FLAC, anything libsndfile reads) as a source of mono samples at 44100
// per second: several channels are mixed to one.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "measurement/audio/GeneratedDevices.h"

struct sf_private_tag;

namespace ws {

class RecordingFile final : public SampleGenerator {
public:
    // Opens path for reading. Null, with a message for the user in error, when the file cannot
    // be read or is not recorded at 44100 samples per second. loop: start again after the last
    // sample; otherwise silence follows it.
    static std::unique_ptr<RecordingFile> open(const QString& path, bool loop, QString& error);
    ~RecordingFile() override;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;

    // Length in samples per channel.
    std::int64_t frames() const { return frames_; }
    void render(float* out, std::size_t count) override;

private:
    RecordingFile(sf_private_tag* file, int channels, std::int64_t frames, bool loop);

    sf_private_tag* file_;
    int channels_;
    std::int64_t frames_;
    bool loop_;
    std::vector<float> interleaved_;
};

}  // namespace ws
