// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording library as the program uses it: fourteen numbered operations, called one at a
// time from the user-interface thread. RecordingEngine implements them over every kind of
// recording device; tests script their own.
#include <QString>
#include <array>
#include <cstdint>

#include "measurement/MeasurementState.h"

namespace ws {

// Version word of this interface: the high 16 bits are the interface version (1.0), the low 16
// bits the revision. The program refuses a library whose high 16 bits differ.
inline constexpr std::uint32_t kAudioLibraryVersion = 0x01000000;

// Flags of recordSetInput.
inline constexpr std::uint32_t kInputVolumeOnly = 0;       // change the volume only
inline constexpr std::uint32_t kInputOff = 0x10000;        // mute the input
inline constexpr std::uint32_t kInputOn = 0x20000;         // unmute the input
inline constexpr int kMasterInput = -1;                    // the device's master input
inline constexpr float kVolumeUnchanged = -1.0f;

// Recording format of recordStart: the only one recorded.
inline constexpr int kRecordChannels = 1;
inline constexpr std::uint32_t kRecordFlags = 0;           // 16-bit samples, start at once

// channelLevel: low 16 bits the peak level 0 to 32768, or this value when the stream failed.
inline constexpr std::uint32_t kLevelFailed = 0xFFFF;

// Error codes, one per cause. errorCode() gives the code of the latest failed call.
enum AudioErrorCode : int {
    kAudioOk = 0,                  // no call has failed yet
    kAudioErrorNoDevice = 1,       // the index names no recording device
    kAudioErrorNotInitialised = 2, // the device was not initialised (recordInit), or no device is current
    kAudioErrorNoInput = 3,        // the current device has no such input: each device has one
                                   // input, number 0, which is also its master input (-1)
    kAudioErrorParameter = 4,      // flags or a volume that the operation does not take
    kAudioErrorFormat = 5,         // a recording format other than 44100 per second, mono, 16-bit
    kAudioErrorDeviceOpen = 6,     // the device could not be opened or started
    kAudioErrorHandle = 7,         // not the handle of the channel now recording
    kAudioErrorStreamFailed = 8,   // the recording stopped by itself (device lost, stream error)
    kAudioErrorStreamStalled = 9,  // the recording delivered no new samples for longer than its
                                   // bursts and latency explain, without an error (a sound server
                                   // that hangs)
    kAudioErrorNotAnswering = 10,  // the device did not open, start or stop within 2 s (a sound
                                   // server that hangs); the call goes on without the program
    kAudioErrorListing = 11,       // the system's devices are being listed anew: the device can
                                   // record once the new list has come
};

// Where reading the list of devices anew stands (operation 16).
enum class DeviceListState {
    Current,       // the list is as last read
    Reading,       // being read anew; the devices listed so far stay as they are meanwhile
    NotAnswering,  // being read anew, and not answered within 2 s (a sound server that hangs)
};

struct AudioDeviceInfo {
    QString name;        // as the device's driver names it
    QString id;          // DeviceSource::id: what the device is remembered by
    int sampleRate = 0;  // the rate it runs at, or ran at when it last recorded; 0 while not known
    QString notice;      // DeviceSource::notice: for its hint, beside the rate
};

class AudioLibrary {
public:
    virtual ~AudioLibrary() = default;

    // 1. The version word (kAudioLibraryVersion for this interface).
    virtual std::uint32_t version() = 0;
    // 2. Fills info for recording device 0, 1, 2, ...; false once the index names no device.
    virtual bool recordDeviceInfo(int device, AudioDeviceInfo& info) = 0;
    // 3. Makes a device ready to be selected and makes it the current device. Opens nothing:
    //    a device is opened only while it records.
    virtual bool recordInit(int device) = 0;
    // 4, 6, 7. Switches or sets the volume of an input of the current device: input 0, 1, ...
    //    or kMasterInput; flags kInputOff, kInputOn or kInputVolumeOnly; volume 0 to 1, or
    //    kVolumeUnchanged. The volume is the gain applied to the device's samples.
    virtual bool recordSetInput(int input, std::uint32_t flags, float volume) = 0;
    // 5. Makes an initialised device the current device.
    virtual bool recordSetDevice(int device) = 0;
    // 8. Records from the current device: sampleRate 44100, kRecordChannels, kRecordFlags.
    //    Stops and closes the recording before it first. The new channel's handle, 0 on failure.
    virtual std::uint32_t recordStart(int sampleRate, int channels, std::uint32_t flags) = 0;
    // 9. The newest 4096 samples, index 0 the oldest, zeros where nothing was recorded yet.
    //    Bytes delivered (8192), -1 on failure.
    virtual int channelSamples(std::uint32_t channel, std::array<std::int16_t, kSampleCount>& samples) = 0;
    // 10. The 4096-point magnitude spectrum (Spectrum4096): asked first after a channelSamples,
    //    of the block it gave, so that a tick's samples, spectrum and level describe one block;
    //    else of the newest 4096 samples. Bytes delivered (8192), -1 on failure.
    virtual int channelSpectrum(std::uint32_t channel, std::array<float, kSpectrumBins>& magnitudes) = 0;
    // 11. Low 16 bits: largest absolute sample of the newest 20 ms (882 samples) of the same
    //    block as 10 takes, 0 to 32768; kLevelFailed when the stream has failed or stalled, or
    //    the handle is not the recording channel.
    virtual std::uint32_t channelLevel(std::uint32_t channel) = 0;
    // 12. The code of the latest failed call (AudioErrorCode).
    virtual int errorCode() = 0;
    // 13. Stops and closes the recording and forgets every initialised device.
    virtual bool release() = 0;
    // 14. How many samples the recording had delivered up to the newest one that the latest
    //    channelSamples gave: where that block lies in the recording. 0 when the handle is not
    //    the recording channel.
    virtual std::uint64_t channelPosition(std::uint32_t channel) = 0;
    // 15. Reads the system's recording devices anew, without waiting: devices plugged in or
    //    removed since. The list changes when the answer comes (16). False when it cannot now:
    //    a system device records (PortAudio lists anew only with no stream open), or it is
    //    being read already.
    virtual bool recordDevicesRefresh() { return false; }
    // 16. Where reading the list stands. Takes an answer that has come: then every device is
    //    numbered anew (a device that records keeps recording under its new number) and
    //    changes, the count of lists taken, grows.
    virtual DeviceListState recordDeviceList(int& changes) {
        changes = 0;
        return DeviceListState::Current;
    }
};

}  // namespace ws
