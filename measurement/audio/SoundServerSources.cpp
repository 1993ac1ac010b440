// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/SoundServerSources.h"

#include <pulse/pulseaudio.h>

#include <QHash>
#include <algorithm>

#include "measurement/MeasurementState.h"
#include "measurement/audio/AudioLibrary.h"

namespace ws {

namespace {

// How long after losing the server, or not finding it, it is looked for again.
constexpr pa_usec_t kReconnectDelay = 1000 * 1000;
const pa_sample_spec kRecordSpec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(kSampleRate), kRecordChannels};

// libpulse's lock, held for the scope: the user-interface thread holds it only to hand work to
// libpulse's thread, which never waits for the server while it holds it.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

}  // namespace

std::vector<std::pair<SoundServerSource, QString>> CaptionedSources(std::vector<SoundServerSource> sources) {
    std::stable_partition(sources.begin(), sources.end(), [](const SoundServerSource& source) { return !source.monitor; });
    std::vector<std::pair<SoundServerSource, QString>> captioned;
    QHash<QString, int> uses;
    for (SoundServerSource& source : sources) {
        QString caption = source.description.isEmpty() ? source.name : source.description;
        if (source.monitor && !caption.startsWith(QLatin1String("Monitor of "))) caption = QStringLiteral("Monitor of %1").arg(caption);
        ++uses[caption];
        captioned.emplace_back(std::move(source), caption);
    }
    for (auto& [source, caption] : captioned)
        if (uses[caption] > 1) caption = QStringLiteral("%1 (%2)").arg(caption, source.name);
    return captioned;
}

// One connection to the server on libpulse's own thread. Everything below marked "loop thread"
// runs there, under the loop's lock.
class SoundServer {
public:
    SoundServer() : loop_(pa_threaded_mainloop_new()) {
        if (loop_ == nullptr) {
            settled_ = true;
            return;
        }
        const LoopLock lock(loop_);
        if (pa_threaded_mainloop_start(loop_) < 0) {
            settled_ = true;
            return;
        }
        running_ = true;
        connect();
    }
    ~SoundServer() {
        if (loop_ == nullptr) return;
        if (running_) pa_threaded_mainloop_stop(loop_);
        if (context_ != nullptr) endContext();
        if (ended_ != nullptr) pa_context_unref(ended_);
        pa_threaded_mainloop_free(loop_);
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    pa_threaded_mainloop* loop() const { return loop_; }
    // Loop thread, or with the loop's lock held: the connection when it is ready for streams.
    pa_context* readyContext() const {
        return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY ? context_ : nullptr;
    }

    int generation() const { return generation_.load(); }
    bool settled() const { return settled_.load(); }
    std::vector<SoundServerSource> sources() const {
        const std::lock_guard guard(mutex_);
        return sources_;
    }

private:
    // Loop thread.
    void connect() {
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Wheelsight");
        if (context_ == nullptr) return lost();
        pa_context_set_state_callback(context_, &SoundServer::stateChanged, this);
        pa_context_set_subscribe_callback(context_, &SoundServer::sourceEvent, this);
        // No server is started for the program: where none runs, PortAudio's devices are the list.
        // A connection that fails at once may have said so through stateChanged already.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && context_ != nullptr) lost();
    }

    // Silences the connection and ends it; it is let go of later, outside its own callbacks.
    void endContext() {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        if (ended_ != nullptr) pa_context_unref(ended_);
        ended_ = context_;
        context_ = nullptr;
    }

    // The server is not there, or went away: no sources until it is found again. A listing
    // that was under way went with the connection.
    void lost() {
        if (context_ != nullptr) endContext();
        listing_ = false;
        listAgain_ = false;
        found_.clear();
        publish({});
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), kReconnectDelay);
        api->time_new(api, &when, &SoundServer::retry, this);
    }

    static void retry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
        api->time_free(event);
        auto* self = static_cast<SoundServer*>(data);
        if (self->ended_ != nullptr) {
            pa_context_unref(self->ended_);
            self->ended_ = nullptr;
        }
        self->connect();
    }

    static void stateChanged(pa_context* context, void* data) {
        auto* self = static_cast<SoundServer*>(data);
        if (context != self->context_) return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            pa_operation_unref(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr));
            self->list();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->lost();
            break;
        default:
            break;
        }
    }

    static void sourceEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* self) {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SOURCE) static_cast<SoundServer*>(self)->list();
    }

    // Reads the whole list anew; an event during a reading reads it once more afterwards.
    void list() {
        if (listing_) {
            listAgain_ = true;
            return;
        }
        pa_operation* operation = pa_context_get_source_info_list(context_, &SoundServer::sourceListed, this);
        if (operation == nullptr) return;
        pa_operation_unref(operation);
        listing_ = true;
        listAgain_ = false;
        found_.clear();
    }

    static void sourceListed(pa_context*, const pa_source_info* info, int end, void* data) {
        auto* self = static_cast<SoundServer*>(data);
        if (end == 0 && info != nullptr) {
            self->found_.push_back({QString::fromUtf8(info->name), QString::fromUtf8(info->description),
                                    info->monitor_of_sink != PA_INVALID_INDEX});
            return;
        }
        self->listing_ = false;
        if (end > 0) self->publish(std::move(self->found_));
        if (self->listAgain_) self->list();
    }

    void publish(std::vector<SoundServerSource> sources) {
        {
            const std::lock_guard guard(mutex_);
            const auto same = [](const SoundServerSource& a, const SoundServerSource& b) {
                return a.name == b.name && a.description == b.description && a.monitor == b.monitor;
            };
            if (!std::equal(sources.begin(), sources.end(), sources_.begin(), sources_.end(), same)) {
                sources_ = std::move(sources);
                ++generation_;
            }
        }
        settled_ = true;
    }

    pa_threaded_mainloop* loop_;
    bool running_ = false;
    pa_context* context_ = nullptr;           // loop thread
    pa_context* ended_ = nullptr;             // loop thread: a lost connection not let go of yet
    bool listing_ = false, listAgain_ = false;  // loop thread
    std::vector<SoundServerSource> found_;    // loop thread: the list being read
    mutable std::mutex mutex_;
    std::vector<SoundServerSource> sources_;  // guarded by mutex_
    std::atomic<int> generation_{0};
    std::atomic<bool> settled_{false};
};

namespace {

// Records one source by its stable name. The stream is made DONT_MOVE: a source that goes away
// ends the recording rather than the server moving it to another source without a word.
class SoundServerDevice final : public DeviceSource {
public:
    SoundServerDevice(std::shared_ptr<SoundServer> server, QString source, QString caption)
        : server_(std::move(server)), source_(std::move(source)), caption_(std::move(caption)) {}
    ~SoundServerDevice() override { stop(); }

    QString name() const override { return caption_; }
    QString id() const override { return source_; }

    bool start(SampleSink& sink) override {
        stop();
        const LoopLock lock(server_->loop());
        pa_context* context = server_->readyContext();
        if (context == nullptr) return false;
        pa_stream* stream = pa_stream_new(context, "Wheelsight", &kRecordSpec, nullptr);
        if (stream == nullptr) return false;
        sink_ = &sink;
        failed_ = false;
        pa_stream_set_read_callback(stream, &SoundServerDevice::readable, this);
        pa_stream_set_state_callback(stream, &SoundServerDevice::stateChanged, this);
        // Blocks of 20 ms, as every device delivers.
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(kCaptureBlock * sizeof(std::int16_t));
        const QByteArray name = source_.toUtf8();
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream, name.constData(), &buffer, flags) < 0) {
            release(stream);
            return false;
        }
        stream_ = stream;
        return true;
    }

    void stop() override {
        if (stream_ == nullptr) return;
        const LoopLock lock(server_->loop());
        pa_stream_disconnect(stream_);
        release(stream_);
        stream_ = nullptr;
    }

private:
    // With the loop's lock held: no callback reaches this device or its sink afterwards.
    void release(pa_stream* stream) {
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        sink_ = nullptr;
    }

    // Loop thread.
    static void readable(pa_stream* stream, std::size_t, void* data) {
        auto* self = static_cast<SoundServerDevice*>(data);
        const void* samples = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_peek(stream, &samples, &bytes) == 0 && bytes > 0) {
            // A hole (no data for a stretch) carries no samples.
            if (samples != nullptr) self->sink_->write(static_cast<const std::int16_t*>(samples), bytes / sizeof(std::int16_t));
            pa_stream_drop(stream);
        }
    }

    static void stateChanged(pa_stream* stream, void* data) {
        auto* self = static_cast<SoundServerDevice*>(data);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !self->failed_) {
            self->failed_ = true;
            self->sink_->streamFailed();
        }
    }

    std::shared_ptr<SoundServer> server_;
    QString source_;
    QString caption_;
    pa_stream* stream_ = nullptr;   // while recording; changed under the loop's lock
    SampleSink* sink_ = nullptr;    // the same
    bool failed_ = false;           // loop thread: the failure was told
};

}  // namespace

SoundServerWatch::SoundServerWatch() : server_(std::make_shared<SoundServer>()) {}

SoundServerWatch::~SoundServerWatch() = default;

int SoundServerWatch::generation() const { return server_->generation(); }

bool SoundServerWatch::settled() const { return server_->settled(); }

std::vector<std::unique_ptr<DeviceSource>> SoundServerWatch::devices() {
    std::vector<std::unique_ptr<DeviceSource>> devices;
    for (auto& [source, caption] : CaptionedSources(server_->sources()))
        devices.push_back(std::make_unique<SoundServerDevice>(server_, source.name, caption));
    return devices;
}

}  // namespace ws
