#pragma once
// Writes the recordings the tests play: 16-bit PCM WAV files made with libsndfile.
#include <QFile>
#include <QString>
#include <sndfile.h>
#include <vector>

namespace ws {

// frames: interleaved 16-bit samples, channels per frame. False when it cannot write.
inline bool writeWav(const QString& path, int sampleRate, int channels, const std::vector<short>& frames) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const sf_count_t count = static_cast<sf_count_t>(frames.size()) / channels;
    const bool written = sf_writef_short(file, frames.data(), count) == count;
    return sf_close(file) == 0 && written;
}

}  // namespace ws
