// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/RecordingFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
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

std::uint32_t U32(const unsigned char* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24; }
std::uint64_t U64(const unsigned char* p) { return U32(p) | std::uint64_t{U32(p + 4)} << 32; }

// What a RIFF or RF64 WAV header says of its format and data, read without libsndfile: it refuses
// a header whose rate is 0 without saying why, and takes a data size of 0 at its word.
struct WavLayout {
    std::uint32_t rate = 0;
    int channels = 0;
    int format = 0;        // the libsndfile subtype of the samples (SF_FORMAT_PCM_16, ...); 0: another
    int frameBytes = 0;    // block align
    off_t dataOffset = 0;  // 0: no data chunk found
    std::uint64_t dataSize = 0;
};

int SampleFormat(std::uint16_t tag, int bits) {
    if (tag == 1) {
        switch (bits) {
            case 8: return SF_FORMAT_PCM_U8;
            case 16: return SF_FORMAT_PCM_16;
            case 24: return SF_FORMAT_PCM_24;
            case 32: return SF_FORMAT_PCM_32;
            default: return 0;
        }
    }
    if (tag == 3) return bits == 32 ? SF_FORMAT_FLOAT : bits == 64 ? SF_FORMAT_DOUBLE : 0;
    return 0;
}

std::optional<WavLayout> ReadWavLayout(int fd) {
    unsigned char head[12];
    if (pread(fd, head, sizeof head, 0) != sizeof head || std::memcmp(head + 8, "WAVE", 4) != 0) return std::nullopt;
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
    if (!rf64 && std::memcmp(head, "RIFF", 4) != 0) return std::nullopt;
    WavLayout layout;
    std::uint64_t ds64DataSize = 0;
    off_t at = 12;
    unsigned char chunk[48];
    for (int chunks = 0; chunks < 64 && pread(fd, chunk, 8, at) == 8; ++chunks) {
        const std::uint32_t size = U32(chunk + 4);
        const ssize_t body = pread(fd, chunk + 8, sizeof chunk - 8, at + 8);
        if (std::memcmp(chunk, "ds64", 4) == 0 && body >= 16) ds64DataSize = U64(chunk + 16);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && body >= 16) {
            std::uint16_t tag = static_cast<std::uint16_t>(chunk[8] | chunk[9] << 8);
            // WAVE_FORMAT_EXTENSIBLE: the format is the first two bytes of the sub-format GUID.
            if (tag == 0xFFFE && body >= 26) tag = static_cast<std::uint16_t>(chunk[32] | chunk[33] << 8);
            layout.channels = chunk[10] | chunk[11] << 8;
            layout.rate = U32(chunk + 12);
            layout.frameBytes = chunk[20] | chunk[21] << 8;
            layout.format = SampleFormat(tag, chunk[22] | chunk[23] << 8);
        }
        if (std::memcmp(chunk, "data", 4) == 0) {
            layout.dataOffset = at + 8;
            layout.dataSize = rf64 && size == 0xFFFFFFFF ? ds64DataSize : size;
            break;
        }
        at += 8 + static_cast<off_t>(size) + (size & 1);
    }
    return layout;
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

}  // namespace

QString MinutesAndSeconds(std::int64_t frames, int rate) {
    const std::int64_t seconds = frames / rate;
    const QString minutesAndSeconds = QStringLiteral("%1:%2").arg(seconds / 60 % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds) : minutesAndSeconds;
}

namespace {

QString RateRefusal(const QString& shown, long long rate) {
    return QStringLiteral("The recording %1 has %2 samples per second. Recordings from %3 to %4 samples per second can be measured.")
        .arg(shown)
        .arg(rate)
        .arg(SampleRateConverter::kLowestRate)
        .arg(SampleRateConverter::kHighestRate);
}

}  // namespace

// libsndfile's virtual file: the bytes of fd from offset on.
struct RecordingFile::DataAfterHeader {
    int fd;
    off_t offset;
    off_t length;
    off_t position = 0;

    static DataAfterHeader& of(void* data) { return *static_cast<DataAfterHeader*>(data); }
    static sf_count_t length_(void* data) { return of(data).length; }
    static sf_count_t seek(sf_count_t offset, int whence, void* data) {
        DataAfterHeader& self = of(data);
        const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.position : self.length;
        self.position = std::clamp<off_t>(base + offset, 0, self.length);
        return self.position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* data) {
        DataAfterHeader& self = of(data);
        const ssize_t n = pread(self.fd, out, static_cast<std::size_t>(std::min<sf_count_t>(count, self.length - self.position)), self.offset + self.position);
        if (n <= 0) return 0;
        self.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* data) { return of(data).position; }
    static inline SF_VIRTUAL_IO kCalls{&length_, &seek, &read, &write, &tell};
};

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
    const std::optional<WavLayout> wav = ReadWavLayout(fd);
    // A recorder that lost power leaves a header whose data size is 0, or runs past the end of
    // the file: what follows the data chunk's start is the recording, read as far as it goes.
    const bool damagedHeader = wav && wav->dataOffset > 0 && wav->format != 0 && wav->channels > 0 && wav->frameBytes > 0 &&
                               (wav->dataSize == 0 || static_cast<std::uint64_t>(wav->dataOffset) + wav->dataSize > static_cast<std::uint64_t>(status.st_size));
    SF_INFO info{};
    std::unique_ptr<DataAfterHeader> data;
    SNDFILE* file = nullptr;
    if (damagedHeader) {
        // The samples from the data chunk's start on, read as a headerless file; fd stays ours.
        data = std::make_unique<DataAfterHeader>(DataAfterHeader{fd, wav->dataOffset, status.st_size - wav->dataOffset});
        info.samplerate = static_cast<int>(std::min<std::uint32_t>(wav->rate, std::numeric_limits<int>::max()));
        info.channels = wav->channels;
        info.format = SF_FORMAT_RAW | wav->format | SF_ENDIAN_LITTLE;
        file = sf_open_virtual(&DataAfterHeader::kCalls, SFM_READ, &info, data.get());
        if (file == nullptr) ::close(fd);
    } else {
        // From here on libsndfile owns fd: it closes it with the file, or at once when it fails.
        file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    }
    if (file == nullptr) {
        if (wav && !SampleRateConverter::accepts(static_cast<int>(std::min<std::uint32_t>(wav->rate, SampleRateConverter::kHighestRate + 1)))) {
            error = RateRefusal(shown, wav->rate);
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
    recording->truncated_ = cutShort;
    recording->damagedHeader_ = damagedHeader;
    recording->data_ = std::move(data);
    return recording;
}

RecordingFile::RecordingFile(sf_private_tag* file, QString shownPath, int channels, int channel, int sampleRate, std::int64_t frames, bool loop)
    : file_(file), shownPath_(std::move(shownPath)), channels_(channels), channel_(channel), sampleRate_(sampleRate),
      frames_(frames), sourceFrames_(frames), loop_(loop), interleaved_(kReadFrames * static_cast<std::size_t>(channels)), mono_(kReadFrames) {
    if (sampleRate_ != kSampleRate) {
        converter_ = std::make_unique<SampleRateConverter>(sampleRate_, kReadFrames);
        frames_ = static_cast<std::int64_t>(std::llround(static_cast<double>(frames) * kSampleRate / sampleRate_));
    }
}

RecordingFile::~RecordingFile() {
    sf_close(file_);
    if (data_) ::close(data_->fd);
}

QString RecordingFile::silencedNotice() const {
    if (nonFinite_ == 0) return {};
    return QStringLiteral("The recording %1 holds %2 samples that are not numbers (NaN or infinite). They are measured as silence.")
        .arg(shownPath_)
        .arg(nonFinite_);
}

QString RecordingFile::damagedHeaderNotice() const {
    if (!damagedHeader_) return {};
    return QStringLiteral("the header of this recording is damaged; %1 s read").arg(QLocale::c().toString(static_cast<double>(frames_) / kSampleRate, 'f', 1));
}

QString RecordingFile::notice() const {
    QStringList parts;
    if (const QString damaged = damagedHeaderNotice(); !damaged.isEmpty()) parts.append(damaged);
    if (sourceFrames_ > std::int64_t{kProgressAboveSeconds} * sampleRate_)
        parts.append(QStringLiteral("%1 of %2 played").arg(MinutesAndSeconds(position_, sampleRate_), MinutesAndSeconds(sourceFrames_, sampleRate_)));
    if (nonFinite_ > 0) parts.append(QStringLiteral("%1 samples that are not numbers measured as silence").arg(nonFinite_));
    return parts.join(QStringLiteral("; "));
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
            playedThrough_ = true;
            if (loop_ && !rewound) {
                // The converter runs on across the loop's seam, as it would across a cut in a tape.
                sf_seek(file_, 0, SEEK_SET);
                position_ = 0;
                rewound = true;
                continue;
            }
            ended_ = true;
            break;
        }
        rewound = false;
        position_ += static_cast<std::int64_t>(read);
        for (std::size_t i = 0; i < read; ++i) {
            const float sample = interleaved_[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel_)];
            const bool number = std::isfinite(sample);
            if (!number && !playedThrough_) ++nonFinite_;
            const float finite = number ? sample : 0.0f;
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
