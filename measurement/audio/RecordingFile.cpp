#include "measurement/audio/RecordingFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sndfile.h>

#include "measurement/MeasurementState.h"

namespace ws {

namespace {

constexpr std::size_t kReadFrames = 4096;

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::open(const QString& path, int channel, bool loop, QString& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    const QString shown = QDir::toNativeSeparators(path);
    if (file == nullptr) {
        error = QStringLiteral("Cannot read the recording %1:\n%2").arg(shown, QString::fromLocal8Bit(sf_strerror(nullptr)));
        return nullptr;
    }
    if (info.samplerate != kSampleRate) {
        sf_close(file);
        error = QStringLiteral("The recording %1 has %2 samples per second. Only recordings with %3 samples per second can be measured.")
                    .arg(shown)
                    .arg(info.samplerate)
                    .arg(kSampleRate);
        return nullptr;
    }
    if (channel < 0 || channel >= info.channels) {
        sf_close(file);
        error = QStringLiteral("The recording %1 has %2 %3: there is no channel %4.")
                    .arg(shown)
                    .arg(info.channels)
                    .arg(info.channels == 1 ? QStringLiteral("channel") : QStringLiteral("channels"))
                    .arg(channel + 1);
        return nullptr;
    }
    return std::unique_ptr<RecordingFile>(new RecordingFile(file, info.channels, channel, info.frames, loop));
}

RecordingFile::RecordingFile(sf_private_tag* file, int channels, int channel, std::int64_t frames, bool loop)
    : file_(file), channels_(channels), channel_(channel), frames_(frames), loop_(loop),
      interleaved_(kReadFrames * static_cast<std::size_t>(channels)) {}

RecordingFile::~RecordingFile() { sf_close(file_); }

void RecordingFile::render(float* out, std::size_t count) {
    bool rewound = false;  // a file that gives nothing even from its start ends in silence
    while (count > 0) {
        const std::size_t wanted = std::min(count, kReadFrames);
        const auto read = static_cast<std::size_t>(std::max<sf_count_t>(0, sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(wanted))));
        for (std::size_t i = 0; i < read; ++i)
            out[i] = interleaved_[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel_)];
        out += read;
        count -= read;
        if (read > 0) rewound = false;
        if (read < wanted) {
            if (loop_ && !rewound) {
                sf_seek(file_, 0, SEEK_SET);
                rewound = true;
            } else {
                std::fill(out, out + count, 0.0f);
                return;
            }
        }
    }
}

}  // namespace ws
