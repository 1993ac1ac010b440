// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes the recordings the tests play: WAV files made with libsndfile, 16-bit PCM from short
// samples, 32-bit floating point from float samples.
#include <QFile>
#include <QString>
#include <sndfile.h>
#include <type_traits>
#include <vector>

namespace ws {

// frames: interleaved samples, channels per frame. False when it cannot write.
template <typename Sample>
bool writeWav(const QString& path, int sampleRate, int channels, const std::vector<Sample>& frames) {
    constexpr bool isFloat = std::is_same_v<Sample, float>;
    static_assert(isFloat || std::is_same_v<Sample, short>);
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (isFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const sf_count_t count = static_cast<sf_count_t>(frames.size()) / channels;
    sf_count_t written = 0;
    if constexpr (isFloat)
        written = sf_writef_float(file, frames.data(), count);
    else
        written = sf_writef_short(file, frames.data(), count);
    return sf_close(file) == 0 && written == count;
}

}  // namespace ws
