// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/RecordingFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "measurement/MeasurementState.h"

namespace ws {

namespace {

// 24 dB above full scale: more headroom than any recording that is not damaged holds.
constexpr float kLargestConvertedSample = 16.0f;

constexpr std::size_t kReadFrames = 4096;

// The sample rate a RIFF WAV header gives, read without libsndfile, which refuses a header whose
// rate is 0 without saying why.
std::optional<std::uint32_t> WavHeaderRate(int fd) {
    const auto u32 = [](const unsigned char* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24; };
    unsigned char head[12];
    if (pread(fd, head, sizeof head, 0) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    off_t at = 12;
    unsigned char chunk[16];
    for (int chunks = 0; chunks < 64 && pread(fd, chunk, sizeof chunk, at) == sizeof chunk; ++chunks) {
        if (std::memcmp(chunk, "fmt ", 4) == 0) return u32(chunk + 12);
        at += 8 + static_cast<off_t>(u32(chunk + 4)) + (u32(chunk + 4) & 1);
    }
    return std::nullopt;
}

// libsndfile reads a file that ends inside its data as far as it goes, and notes in its log the
// data length its header claims: "data : 88200 (should be 20000)".
bool LogTellsDataCutShort(SNDFILE* file) {
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    for (const QByteArray& line : QByteArray(log).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if ((trimmed.startsWith("data") || trimmed.startsWith("SSND")) && trimmed.contains("(should be")) return true;
    }
    return false;
}

QString RateRefusal(const QString& shown, long long rate) {
    return QStringLiteral("The recording %1 has %2 samples per second. Recordings from %3 to %4 samples per second can be measured.")
        .arg(shown)
        .arg(rate)
        .arg(SampleRateConverter::kLowestRate)
        .arg(SampleRateConverter::kHighestRate);
}

}  // namespace

std::unique_ptr<RecordingFile> RecordingFile::open(const QString& path, int channel, bool loop, QString& error) {
    const QString shown = QDir::toNativeSeparators(path);
    const auto cannotRead = [&](const QString& why) {
        error = QStringLiteral("Cannot read the recording %1:\n%2").arg(shown, why);
        return nullptr;
    };
    // Opened without waiting, so that a FIFO or a device is refused instead of blocking the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cannotRead(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = QStringLiteral("The recording %1 is not a regular file. Only recording files can be measured.").arg(shown);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const std::optional<std::uint32_t> rate = WavHeaderRate(fd);
    SF_INFO info{};
    // From here on libsndfile owns fd: it closes it with the file, or at once when it fails.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (file == nullptr) {
        if (rate && (*rate < SampleRateConverter::kLowestRate || *rate > SampleRateConverter::kHighestRate)) {
            error = RateRefusal(shown, *rate);
            return nullptr;
        }
        return cannotRead(QString::fromLocal8Bit(sf_strerror(nullptr)));
    }
    const auto refuse = [&](const QString& message) {
        sf_close(file);
        error = message;
        return nullptr;
    };
    if (info.samplerate != kSampleRate && !SampleRateConverter::accepts(info.samplerate)) return refuse(RateRefusal(shown, info.samplerate));
    if (info.frames <= 0) return refuse(QStringLiteral("The recording %1 holds no samples.").arg(shown));
    if (channel < 0 || channel >= info.channels)
        return refuse(QStringLiteral("The recording %1 has %2 %3: there is no channel %4.")
                          .arg(shown)
                          .arg(info.channels)
                          .arg(info.channels == 1 ? QStringLiteral("channel") : QStringLiteral("channels"))
                          .arg(channel + 1));
    const bool cutShort = LogTellsDataCutShort(file);
    std::unique_ptr<RecordingFile> recording(new RecordingFile(file, shown, info.channels, channel, info.samplerate, info.frames, loop));
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    recording->scan(info.frames, encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE);
    recording->truncated_ = recording->truncated_ || cutShort;
    return recording;
}

RecordingFile::RecordingFile(sf_private_tag* file, QString shownPath, int channels, int channel, int sampleRate, std::int64_t frames, bool loop)
    : file_(file), shownPath_(std::move(shownPath)), channels_(channels), channel_(channel), sampleRate_(sampleRate),
      frames_(frames), loop_(loop), interleaved_(kReadFrames * static_cast<std::size_t>(channels)), mono_(kReadFrames) {
    if (sampleRate_ != kSampleRate) {
        converter_ = std::make_unique<SampleRateConverter>(sampleRate_, kReadFrames);
        frames_ = static_cast<std::int64_t>(std::llround(static_cast<double>(frames) * kSampleRate / sampleRate_));
    }
}

RecordingFile::~RecordingFile() { sf_close(file_); }

void RecordingFile::scan(std::int64_t headerFrames, bool floatingPoint) {
    std::int64_t read = 0;
    sf_count_t n = 0;
    while ((n = sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(kReadFrames))) > 0) {
        if (floatingPoint)
            for (sf_count_t i = 0; i < n; ++i)
                if (!std::isfinite(interleaved_[static_cast<std::size_t>(i * channels_ + channel_)])) ++nonFinite_;
        read += n;
    }
    truncated_ = read < headerFrames;
    sf_seek(file_, 0, SEEK_SET);
}

QString RecordingFile::silencedNotice() const {
    if (nonFinite_ == 0) return {};
    return QStringLiteral("The recording %1 holds %2 samples that are not numbers (NaN or infinite). They are measured as silence.")
        .arg(shownPath_)
        .arg(nonFinite_);
}

QString RecordingFile::conversionNotice() const {
    if (!converter_) return {};
    return QStringLiteral("converted from %1 to %2 samples per second").arg(sampleRate_).arg(kSampleRate);
}

void RecordingFile::refill() {
    bool rewound = false;  // a file that gives nothing even from its start ends
    while (!ended_) {
        const auto read = static_cast<std::size_t>(std::max<sf_count_t>(0, sf_readf_float(file_, interleaved_.data(), static_cast<sf_count_t>(kReadFrames))));
        if (read == 0) {
            if (loop_ && !rewound) {
                // The converter runs on across the loop's seam, as it would across a cut in a tape.
                sf_seek(file_, 0, SEEK_SET);
                rewound = true;
                continue;
            }
            ended_ = true;
            break;
        }
        rewound = false;
        for (std::size_t i = 0; i < read; ++i) {
            const float sample = interleaved_[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel_)];
            const float finite = std::isfinite(sample) ? sample : 0.0f;
            // A damaged floating-point file can hold values near the float limit, which the
            // converter's filter sums would overflow to infinity. So far beyond full scale they
            // are clipped later all the same.
            mono_[i] = converter_ ? std::clamp(finite, -kLargestConvertedSample, kLargestConvertedSample) : finite;
        }
        pending_ = converter_ ? converter_->convert(mono_.data(), read) : std::span<const float>(mono_.data(), read);
        if (!pending_.empty()) return;
    }
    pending_ = converter_ ? converter_->flush() : std::span<const float>();
}

void RecordingFile::render(float* out, std::size_t count) {
    while (count > 0) {
        if (pending_.empty()) refill();
        if (pending_.empty()) {
            std::fill(out, out + count, 0.0f);
            return;
        }
        const std::size_t n = std::min(count, pending_.size());
        std::copy_n(pending_.begin(), n, out);
        pending_ = pending_.subspan(n);
        out += n;
        count -= n;
    }
}

}  // namespace ws
