#include "measurement/audio/RecordingFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <sndfile.h>
#include <utility>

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
    std::unique_ptr<RecordingFile> recording(new RecordingFile(file, shown, info.channels, channel, info.frames, loop));
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    if (encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE) recording->countNonFinite();
    return recording;
}

RecordingFile::RecordingFile(sf_private_tag* file, QString shownPath, int channels, int channel, std::int64_t frames, bool loop)
    : file_(file), shownPath_(std::move(shownPath)), channels_(channels), channel_(channel), frames_(frames), loop_(loop),
      interleaved_(kReadFrames * static_cast<std::size_t>(channels)) {}

RecordingFile::~RecordingFile() { sf_close(file_); }

void RecordingFile::countNonFinite() {
    sf_count_t read = 0;
    while ((read = sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(kReadFrames))) > 0) {
        for (sf_count_t i = 0; i < read; ++i)
            if (!std::isfinite(interleaved_[static_cast<std::size_t>(i * channels_ + channel_)])) ++nonFinite_;
    }
    sf_seek(file_, 0, SEEK_SET);
}

QString RecordingFile::silencedNotice() const {
    if (nonFinite_ == 0) return {};
    return QStringLiteral("The recording %1 holds %2 samples that are not numbers (NaN or infinite). They are measured as silence.")
        .arg(shownPath_)
        .arg(nonFinite_);
}

void RecordingFile::render(float* out, std::size_t count) {
    bool rewound = false;  // a file that gives nothing even from its start ends in silence
    while (count > 0) {
        const std::size_t wanted = std::min(count, kReadFrames);
        const auto read = static_cast<std::size_t>(std::max<sf_count_t>(0, sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(wanted))));
        for (std::size_t i = 0; i < read; ++i) {
            const float sample = interleaved_[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel_)];
            out[i] = std::isfinite(sample) ? sample : 0.0f;
        }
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
