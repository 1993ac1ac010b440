// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"
#include "tests/measurement/CaptureFakes.h"

#include "measurement/AudioCapture.h"
#include "measurement/audio/RecordingEngine.h"

namespace ws {
namespace {

using ::testing::_;
using ::testing::AnyNumber;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgReferee;

// Drives AudioCapture through its public methods and checks the calls it makes on the audio
// library, the STOP switch, the refresh timer and the message boxes. The fixture joins one
// AudioCapture to a mock library and plain-value controls, and each test overrides just the
// defaults it is about. Tests set the remembered device and the switch first, call one method,
// then read the shared MeasurementState and the recorded messages. The gain test near the end
// swaps the mock for a real RecordingEngine fed by hand, so it checks the resulting sample levels
// instead of the calls.
constexpr std::uint32_t kHandle = 42;

class AudioCaptureTest : public ::testing::Test {
protected:
    // NiceMock keeps calls without an expectation quiet, so a test can state just the calls it
    // cares about. Once a test sets an EXPECT_CALL on a method, though, a call to that method that
    // matches no expectation fails.
    NiceMock<MockAudioLibrary> library;
    MeasurementState state;
    FakeStopSwitch stop;
    FakeTimer timer;
    FakeGainSlider gain;
    RecordingNotifier notifier;
    // Declared last because members are built in order and destroyed in reverse: the library,
    // state and controls passed in here must exist before capture and outlive it.
    AudioCapture capture{library, state, stop, timer, gain, notifier};

    void SetUp() override {
        // With these two pointers set, each recorded message also holds the switch and timer as
        // they were at that moment, which lets a test prove what happened before the box appeared.
        notifier.stop = &stop;
        notifier.timer = &timer;
        // A library whose calls succeed: one input per device, recording gives kHandle.
        ON_CALL(library, version()).WillByDefault(Return(kAudioLibraryVersion));
        ON_CALL(library, recordInit(_)).WillByDefault(Return(true));
        ON_CALL(library, recordSetDevice(_)).WillByDefault(Return(true));
        // Input 0 and the master input succeed, while input 1 and above fail. The failure is what
        // ends the walk that switches the inputs off one by one.
        ON_CALL(library, recordSetInput(_, _, _)).WillByDefault(Invoke([](int input, std::uint32_t, float) { return input <= 0; }));
        ON_CALL(library, recordStart(_, _, _)).WillByDefault(Return(kHandle));
        // An arbitrary code that the failure tests look for again in the message text, as "(error
        // code: 23)".
        ON_CALL(library, errorCode()).WillByDefault(Return(23));
    }
    // The library lists these devices.
    void devices(std::vector<QString> names) {
        // The names are captured by value because the lambda runs long after devices() has
        // returned and its parameter is gone.
        ON_CALL(library, recordDeviceInfo(_, _)).WillByDefault(Invoke([names](int device, AudioDeviceInfo& info) {
            // A false result marks the end of the list: with three names, devices 0 to 2 answer
            // and 3 does not. The check must come before the indexing below.
            if (device < 0 || device >= static_cast<int>(names.size())) return false;
            info.name = names[static_cast<std::size_t>(device)];
            return true;
        }));
    }
};

TEST_F(AudioCaptureTest, VersionCheckComparesTheHigh16Bits) {
    struct Case {
        std::uint32_t version;
        // Setting all the low 16 bits leaves the version acceptable, while a different high half
        // or a zero version is refused.
        bool accepted;
    } const cases[] = {{kAudioLibraryVersion, true}, {kAudioLibraryVersion | 0xFFFF, true}, {0x02040000, false}, {0, false}};
    for (const Case& c : cases) {
        notifier.messages.clear();
        // gmock searches the newest expectation first, so this round's answer is used although the
        // expectations of earlier rounds are still in place.
        EXPECT_CALL(library, version()).WillOnce(Return(c.version));
        EXPECT_EQ(capture.CheckLibraryVersion(), c.accepted) << std::hex << c.version;
        if (c.accepted) {
            EXPECT_TRUE(notifier.messages.empty());
        } else {
            // ASSERT rather than EXPECT, because the next lines index messages[0] and would read
            // past an empty vector.
            ASSERT_EQ(notifier.messages.size(), 1u);
            EXPECT_EQ(notifier.messages[0].text, "An incorrect version of the Wheelsight audio layer was loaded");
            EXPECT_TRUE(notifier.messages[0].error);
        }
    }
}

TEST_F(AudioCaptureTest, StartRecordingCallsInOrderAndSucceeds) {
    capture.AudioInputIdx = 2;
    stop.on = true;
    // Non-zero values beforehand, so that the zeros checked below can only come from the
    // successful start.
    state.HarmonicPercent.fill(3.0);
    {
        // Makes the expectations in this block order-dependent: inputs off, then device, then
        // master input on, then start. The same calls in another order fail the test.
        InSequence order;
        EXPECT_CALL(library, recordSetInput(0, kInputOff, kVolumeUnchanged)).WillOnce(Return(true));
        EXPECT_CALL(library, recordSetInput(1, kInputOff, kVolumeUnchanged)).WillOnce(Return(true));
        // The false result ends the walk over the inputs. This 2 is an input number, and matches
        // the device number in the next expectation by coincidence.
        EXPECT_CALL(library, recordSetInput(2, kInputOff, kVolumeUnchanged)).WillOnce(Return(false));
        EXPECT_CALL(library, recordSetDevice(2)).WillOnce(Return(true));
        // The volume is the slider's value over its top value of 125: the fake slider starts at
        // 100, and 100 / 125 = 0.8.
        EXPECT_CALL(library, recordSetInput(kMasterInput, kInputOn, 0.8f)).WillOnce(Return(true));
        EXPECT_CALL(library, recordStart(44100, 1, 0u)).WillOnce(Return(kHandle));
    }
    capture.StartRecording(2);
    EXPECT_EQ(state.RecordChannel, kHandle);
    EXPECT_FALSE(stop.on);
    EXPECT_TRUE(timer.enabled);
    for (double h : state.HarmonicPercent) EXPECT_EQ(h, 0.0);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(AudioCaptureTest, EveryFailureStopsCaptureThenShowsItsMessage) {
    struct Case {
        bool deviceSet;
        bool inputSet;
        const char* message;
        // An earlier channel of 5 survives a failure to set the device or input, since no start
        // was attempted. A failed recordStart returns 0, and that replaces the 5.
        std::uint32_t channelAfter;
    } const cases[] = {
        {false, false, "Can't set device. Please select other audio input.\r\n(error code: 23)", 5},
        {true, false, "Can't set input. Please select other audio input.\r\n(error code: 23)", 5},
        {true, true, "Can't start recording. Please select other audio input.\r\n(error code: 23)", 0},
    };
    for (const Case& c : cases) {
        notifier.messages.clear();
        state.RecordChannel = 5;  // an earlier recording
        stop.on = false;          // as after a click that switched STOP off
        timer.enabled = true;
        state.HarmonicPercent.fill(3.0);
        capture.AudioInputIdx = 1;
        // The expectations below cover just the master input, so without this one the calls that
        // switch inputs off would count as unexpected. It names no action, so the fixture's
        // default still answers.
        EXPECT_CALL(library, recordSetInput(_, kInputOff, _)).Times(AnyNumber());
        EXPECT_CALL(library, recordSetDevice(1)).WillOnce(Return(c.deviceSet));
        // A step that fails must keep the later ones from being tried, hence the Times(0) branches
        // here and for recordStart.
        if (c.deviceSet)
            EXPECT_CALL(library, recordSetInput(kMasterInput, kInputOn, _)).WillOnce(Return(c.inputSet));
        else
            EXPECT_CALL(library, recordSetInput(kMasterInput, kInputOn, _)).Times(0);
        if (c.inputSet)
            EXPECT_CALL(library, recordStart(_, _, _)).WillOnce(Return(0u));
        else
            EXPECT_CALL(library, recordStart(_, _, _)).Times(0);
        capture.StartRecording(1);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].text, QString::fromLatin1(c.message));
        EXPECT_FALSE(notifier.messages[0].error);
        // Ticks run while the box is open: with capture still on they read the failed recording
        // and stack "Input level invalid" on this box.
        EXPECT_TRUE(notifier.messages[0].stopOn) << "the switch is on before the message";
        EXPECT_FALSE(notifier.messages[0].timerEnabled) << "the timer is off before the message";
        EXPECT_TRUE(stop.on);
        EXPECT_FALSE(timer.enabled);
        EXPECT_EQ(state.RecordChannel, c.channelAfter);
        // The harmonics are cleared by a successful start alone, so after a failure the old
        // readings remain.
        EXPECT_EQ(state.HarmonicPercent[1], 3.0);
        ::testing::Mock::VerifyAndClearExpectations(&library);
    }
}

// A device call that a hanging sound server never answers: one box naming the device.
TEST_F(AudioCaptureTest, ADeviceThatDoesNotAnswerIsNamed) {
    // Index 1 must resolve to "pulse", since the message is expected to carry the device's name
    // instead of an error code.
    devices({"default", "pulse"});
    ON_CALL(library, recordStart(_, _, _)).WillByDefault(Return(0u));
    // A later ON_CALL takes precedence over the one from SetUp, so this code replaces 23 and
    // selects the other message.
    ON_CALL(library, errorCode()).WillByDefault(Return(kAudioErrorNotAnswering));
    stop.on = false;
    timer.enabled = true;
    capture.AudioInputIdx = 1;
    capture.StartRecording(1);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, "The sound server does not answer: pulse.");
    EXPECT_TRUE(notifier.messages[0].stopOn);
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(state.RecordChannel, 0u);
}

TEST_F(AudioCaptureTest, NegativeIndexOnlySwitchesStopOn) {
    // A negative index means that no device is chosen: the library is left alone and no box is
    // shown, but the switch still goes on.
    capture.AudioInputIdx = -1;
    stop.on = false;
    EXPECT_CALL(library, recordSetInput(_, _, _)).Times(0);
    EXPECT_CALL(library, recordSetDevice(_)).Times(0);
    EXPECT_CALL(library, recordStart(_, _, _)).Times(0);
    capture.StartRecording(-1);
    EXPECT_TRUE(stop.on);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(AudioCaptureTest, StopSwitchClickRestartsAfterAFailure) {
    capture.AudioInputIdx = 0;
    stop.on = false;  // the click switched it off
    // Exactly two starts are allowed, one failing and one succeeding. The third click below, with
    // the switch on, would exceed that count if it started anything.
    EXPECT_CALL(library, recordStart(_, _, _)).WillOnce(Return(0u)).WillOnce(Return(kHandle));
    capture.AbRockerSwitchStopClick();
    EXPECT_TRUE(stop.on);
    EXPECT_FALSE(timer.enabled);

    stop.on = false;  // the user tries again
    capture.AbRockerSwitchStopClick();
    EXPECT_FALSE(stop.on);
    EXPECT_TRUE(timer.enabled);
    EXPECT_EQ(state.RecordChannel, kHandle);

    stop.on = true;  // switching it on starts nothing
    capture.AbRockerSwitchStopClick();
    EXPECT_TRUE(stop.on);
}

TEST_F(AudioCaptureTest, MenuChoiceRemembersTheDeviceWithoutHotkeyMarks) {
    stop.on = false;
    // The check sits inside the mocked call because it concerns a state that lasts only during the
    // start; after ActionAudioInputsChange returns, the switch is off again.
    EXPECT_CALL(library, recordSetDevice(3)).WillOnce(Invoke([this](int) {
        EXPECT_TRUE(stop.on) << "STOP is on until the new start succeeds";
        return true;
    }));
    capture.ActionAudioInputsChange(3, QStringLiteral("&USB Au&dio"));
    EXPECT_EQ(capture.AudioInputIdx, 3);
    EXPECT_EQ(capture.AudioInputName, "USB Audio");
    EXPECT_FALSE(stop.on);
}

TEST_F(AudioCaptureTest, GainIsSentOnlyWhileRecording) {
    // Nothing has been started yet, so moving the slider must not reach the library. The
    // expectations are cleared afterwards because the start below does call this method; the
    // ON_CALL defaults survive that clearing.
    EXPECT_CALL(library, recordSetInput(_, _, _)).Times(0);
    capture.SliderLevelChange();
    ::testing::Mock::VerifyAndClearExpectations(&library);

    capture.StartRecording(capture.AudioInputIdx);
    ASSERT_EQ(state.RecordChannel, kHandle);
    struct Case {
        double slider;
        // Slider over 125: 80.5 / 125 = 0.644 and 125 / 125 = 1. The values are compared as exact
        // floats, so a change to the arithmetic or its precision can fail here.
        float volume;
    } const cases[] = {{100.0, 0.8f}, {80.5, 0.644f}, {125.0, 1.0f}};
    for (const Case& c : cases) {
        gain.level = c.slider;
        // Returns false on purpose, to show that a refused volume change produces no message.
        EXPECT_CALL(library, recordSetInput(kMasterInput, kInputVolumeOnly, c.volume)).WillOnce(Return(false));
        capture.SliderLevelChange();
        ::testing::Mock::VerifyAndClearExpectations(&library);
    }
    EXPECT_TRUE(notifier.messages.empty()) << "the result is ignored";
}

TEST_F(AudioCaptureTest, MenuListsEveryDeviceAndReselectsOnlyAnExactMatch) {
    const std::vector<QString> names = {"default", "USB Audio", "Line In"};
    struct Case {
        const char* what;
        int index;
        const char* name;
        bool ctrl;
        // Selecting a device again takes an index in range, the identical name at that index, and
        // Ctrl not held. The same value also predicts the checked item, the switch and whether
        // recordStart is called.
        int reselected;  // -1: none
    } const cases[] = {
        {"first run", 0, "", false, -1},
        {"index and name match", 1, "USB Audio", false, 1},
        {"device 1 has another name now", 1, "Line In", false, -1},
        {"name differs in case", 1, "usb audio", false, -1},
        {"Ctrl held", 1, "USB Audio", true, -1},
        {"index beyond the devices", 7, "USB Audio", false, -1},
        {"no device remembered", -1, "default", false, -1},
    };
    for (const Case& c : cases) {
        // Each case gets its own state, controls and AudioCapture, so a recording started by one
        // case cannot influence the next.
        MeasurementState freshState;
        FakeStopSwitch freshStop;
        // Starts off, so that finding it on afterwards proves the menu build switched it on when
        // no device was reselected.
        freshStop.on = false;
        FakeTimer freshTimer;
        AudioCapture fresh{library, freshState, freshStop, freshTimer, gain, notifier};
        fresh.AudioInputIdx = c.index;
        fresh.AudioInputName = QString::fromLatin1(c.name);
        devices(names);
        // The general expectation must come before the specific one for kInputVolumeOnly: gmock
        // tries the later one first, and the remaining calls fall through to this one.
        EXPECT_CALL(library, recordSetInput(_, _, _)).Times(AnyNumber());
        EXPECT_CALL(library, recordStart(_, _, _)).Times(c.reselected >= 0 ? 1 : 0);
        // Building the menu also sends the slider's gain once after a successful reselection, so
        // the new recording does not wait for a slider move.
        EXPECT_CALL(library, recordSetInput(kMasterInput, kInputVolumeOnly, 0.8f)).Times(c.reselected >= 0 ? 1 : 0);
        const auto items = fresh.BuildInputDeviceMenu(c.ctrl);
        ASSERT_EQ(items.size(), names.size()) << c.what;
        for (int i = 0; i < 3; ++i) {
            const auto& item = items[static_cast<std::size_t>(i)];
            EXPECT_EQ(item.caption, names[static_cast<std::size_t>(i)]);
            EXPECT_EQ(item.tag, i);
            EXPECT_EQ(item.name, QStringLiteral("Device%1").arg(i));
            EXPECT_EQ(item.checked, i == c.reselected) << c.what << ", item " << i;
        }
        EXPECT_EQ(freshStop.on, c.reselected < 0) << c.what;
        EXPECT_EQ(freshState.RecordChannel, c.reselected >= 0 ? kHandle : 0u) << c.what;
        ::testing::Mock::VerifyAndClearExpectations(&library);
    }
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(AudioCaptureTest, ADeviceThatFailsToInitialiseKeepsItsItem) {
    devices({"default", "USB Audio", "Line In"});
    capture.AudioInputIdx = 1;
    capture.AudioInputName = "USB Audio";
    EXPECT_CALL(library, recordInit(0)).WillOnce(Return(true));
    // The remembered device matches by index and name but fails to initialise. It keeps its menu
    // entry unchecked, recording is not started, and device 2 is still initialised after it.
    EXPECT_CALL(library, recordInit(1)).WillOnce(Return(false));
    EXPECT_CALL(library, recordInit(2)).WillOnce(Return(true));
    EXPECT_CALL(library, recordStart(_, _, _)).Times(0);
    const auto items = capture.BuildInputDeviceMenu(false);
    EXPECT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[1].checked);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, "Can't initialize device\r\n(error code: 23)");
    EXPECT_TRUE(stop.on);
}

// A name remembered from a menu caption with hotkey marks, or of a device whose own name holds
// an "&", still matches at the next start.
TEST_F(AudioCaptureTest, RememberedNameMatchesAfterHotkeyMarksWereRemoved) {
    for (const QString& deviceName : {QStringLiteral("USB Audio"), QStringLiteral("Rock & Roll Mic")}) {
        devices({"default", deviceName});
        // The second name yields "&Rock & Roll Mic", where one "&" is a hotkey mark and the other
        // belongs to the device. The remembered name must still match the listed device.
        capture.ActionAudioInputsChange(1, QStringLiteral("&") + deviceName);
        MeasurementState nextState;
        FakeStopSwitch nextStop;
        FakeTimer nextTimer;
        AudioCapture nextRun{library, nextState, nextStop, nextTimer, gain, notifier};
        // Copying the index and name into a new AudioCapture stands for a restart, where nothing
        // else of the previous run is carried over.
        nextRun.AudioInputIdx = capture.AudioInputIdx;
        nextRun.AudioInputName = capture.AudioInputName;
        const auto items = nextRun.BuildInputDeviceMenu(false);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_TRUE(items[1].checked) << deviceName.toStdString();
        EXPECT_FALSE(nextStop.on) << deviceName.toStdString();
    }
}

// On the real engine: whichever device is remembered among several, and whichever device the
// library initialised last, the slider sets the gain of the samples being recorded.
TEST(AudioCaptureGain, ReachesTheRecordingDeviceAfterStartUpAndOnEverySliderMove) {
    const char* const names[] = {"default", "pulse", "hw:1,0"};
    for (int remembered = 0; remembered < 3; ++remembered) {
        // The probes keep a reference to this counter, so it is declared before the engine that
        // owns them and outlives it.
        int openDevices = 0;
        ProbeDevice* probes[3] = {};
        std::vector<std::unique_ptr<DeviceSource>> sources;
        for (const char* name : names) {
            auto device = std::make_unique<ProbeDevice>(QString::fromLatin1(name), openDevices);
            // The raw pointer is taken before ownership moves to the sources, and sources.size()
            // is still this device's index because push_back comes after. The pointers are valid
            // for as long as the engine keeps its devices.
            probes[sources.size()] = device.get();
            sources.push_back(std::move(device));
        }
        RecordingEngine engine(std::move(sources));
        MeasurementState state;
        FakeStopSwitch stop;
        FakeTimer timer;
        FakeGainSlider gain;
        RecordingNotifier notifier;
        AudioCapture capture{engine, state, stop, timer, gain, notifier};
        capture.AudioInputIdx = remembered;
        capture.AudioInputName = QString::fromLatin1(names[remembered]);
        capture.BuildInputDeviceMenu(false);
        // A zero channel would mean that the menu build did not start the remembered device, and
        // the levels below would then say nothing about gain.
        ASSERT_NE(state.RecordChannel, 0u) << remembered;

        // A half-scale input: the level is 16384 x the slider's value / 125.
        struct Step {
            const char* what;
            double slider;
            std::uint32_t level;
        } const steps[] = {{"after start-up", 100, 13107}, {"slider at 50", 50, 6554}, {"slider at 125", 125, 16384}};
        for (const Step& s : steps) {
            gain.level = s.slider;
            capture.SliderLevelChange();
            // Fed after the slider change, because the gain is judged on samples that arrive under
            // it. At 44100 samples a second, 882 samples are 20 ms. A probe that was never started
            // has no sink and drops them.
            probes[remembered]->feed(0.5f, 882);
            EXPECT_EQ(engine.channelLevel(state.RecordChannel), s.level) << "remembered device " << remembered << ", " << s.what;
        }
        EXPECT_TRUE(notifier.messages.empty());
    }
}

TEST_F(AudioCaptureTest, FreeLibraryReleasesIt) {
    // The release is expected exactly once, even though no recording was started.
    EXPECT_CALL(library, release()).WillOnce(Return(true));
    capture.FreeLibrary();
}

}  // namespace
}  // namespace ws
