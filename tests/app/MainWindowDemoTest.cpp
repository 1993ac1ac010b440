// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "tests/QtPrinters.h"
#include "tests/WavFile.h"
#include "tests/app/AppTestSupport.h"

#include "common/ProgramSettings.h"
#include "app/widgets/BevelPanel.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "common/MenuMnemonics.h"
#include "common/NumberFormat.h"
#include "measurement/InputCalibrationStore.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/RunRecord.h"
#include "measurement/audio/RecordingEngine.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

// Runs the whole main window through the fixture: tests start it with the simulated generator,
// replayed recordings or a scripted device, act through its menus, switches and sliders, and read
// back the table, the report and the stored settings. Settings outlive a window, so a test can
// write them before start() and read what was saved after quit(). Most tests use real time and let
// the window's own timer tick while QTest::qWait runs the event loop. The scripted device instead
// goes with a clock the test moves, and ticks are called by hand. Messages to the user land in the
// notifier, where their number and text are checked.
class MainWindowDemoTest : public ::testing::Test, public MainWindowFixture {
protected:
    StartOptions demo() const {
        StartOptions options;
        options.demo = true;
        return options;
    }
    // Compares captions with their mnemonic marks removed, since a menu text may carry an
    // ampersand the device name lacks. Returns null when the generator is not listed, so a test
    // that is not sure of it asserts on the result first.
    static QAction* simulatedDevice(const TForm12& window) {
        for (QAction* item : window.SelectInputDevice1->actions())
            if (WithoutMnemonics(item->text()) == SimulatedGeneratorName()) return item;
        return nullptr;
    }
    static bool anyDeviceChecked(const TForm12& window) {
        for (const QAction* item : window.SelectInputDevice1->actions())
            if (item->isChecked()) return true;
        return false;
    }
};

// Each device keeps its own calibration: choosing it sets both sliders to it, InputCal and
// InputFine keep the values in use, and printouts name the calibration while the sliders hold it.
TEST_F(MainWindowDemoTest, ChoosingADeviceRestoresItsCalibration) {
    {
        // The inner block ends the life of this QSettings before the window starts; its destructor
        // writes pending changes out, so the window reads both calibrations.
        QSettings store{QLatin1String(kSettingsOrganization), QLatin1String(kSettingsApplication)};
        StoreCalibration(store, {SimulatedGeneratorName(), {93.25, -4.5}, {100.0, KnownLevel::Unit::PeakToPeak}, QDate(2026, 12, 17)});
        // A decoy under another name: if the lookup ignored the device name, the sliders could end
        // at 50 and 20 instead of 93.25 and -4.5.
        StoreCalibration(store, {QStringLiteral("another interface"), {50.0, 20.0}, {10.0, KnownLevel::Unit::Rms}, QDate(2026, 12, 1)});
    }
    auto window = start(demo());
    // Stored calibrations do nothing until a device is chosen, so the sliders still stand at their
    // defaults of 100 and 10.
    EXPECT_EQ(window->SliderLevel->value(), 100.0);
    EXPECT_EQ(window->SliderFineCal->value(), 10.0);
    EXPECT_FALSE(window->tableWindow()->PrintConditions().contains(QStringLiteral("calibrated")));

    simulatedDevice(*window)->trigger();
    EXPECT_EQ(window->SliderLevel->value(), 93.25);
    EXPECT_EQ(window->SliderFineCal->value(), -4.5);
    EXPECT_TRUE(window->tableWindow()->PrintConditions().endsWith(QStringLiteral("  calibrated 17 Dec 2026 against 100.0 mV pp")))
        << window->tableWindow()->PrintConditions().toStdString();
    window->SliderFineCal->setValue(-4.0);
    EXPECT_FALSE(window->tableWindow()->PrintConditions().contains(QStringLiteral("calibrated"))) << "moved since";
    // Moving back to -4.5 matters for the end of the test: quit() saves the sliders as they stand,
    // and InputFine is expected to hold -4.5, not -4.0.
    window->SliderFineCal->setValue(-4.5);
    quit(window);

    const QSettings stored{QLatin1String(kSettingsOrganization), QLatin1String(kSettingsApplication)};
    EXPECT_EQ(stored.value(QStringLiteral("InputCal")).toDouble(), 93.25);
    EXPECT_EQ(stored.value(QStringLiteral("InputFine")).toDouble(), -4.5);
}

TEST_F(MainWindowDemoTest, MeasuresTheSimulatedGeneratorFromEndToEnd) {
    auto window = start(demo());
    QAction* device = simulatedDevice(*window);
    ASSERT_NE(device, nullptr);
    // The action's data is the device index, and the object name is built from it: index 2 gives
    // "Device2". The same number is expected in AudioInputIdx after quitting.
    EXPECT_EQ(device->objectName(), QStringLiteral("Device%1").arg(device->data().toInt()));
    EXPECT_FALSE(anyDeviceChecked(*window)) << "a first run selects no device";
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());

    device->trigger();
    EXPECT_TRUE(device->isChecked());
    EXPECT_FALSE(window->AbRockerSwitchStop->isChecked());
    // Zero stands for no recording, so a nonzero channel shows that choosing the device really
    // started one.
    EXPECT_NE(window->state().RecordChannel, 0u);

    // The generator sounds tonewheels 1, 2, 3, ... for a second each, from the start of recording.
    bool lampLit = false;
    // The loop makes 59 passes of 60 ms, about 3.5 s: enough for tonewheels 1 to 3 at a second
    // each, with half a second to spare.
    for (int waited = 0; waited < 3500; waited += 60) {
        QTest::qWait(60);
        // The lamp is sampled on each pass and the result kept, because it may be dark again by
        // the time the loop ends.
        lampLit = lampLit || window->LED_Valid->faceColour() == QColor(32, 208, 0);
    }
    EXPECT_TRUE(lampLit);
    EXPECT_NE(window->LabelTGnum->text(), "0") << "a valid measurement shows its tonewheel";
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join('\n').toStdString();
    for (int tonewheel = 1; tonewheel <= 3; ++tonewheel) {
        const double level = TextToNumber(window->table().cell(ColLevel, tonewheel));
        // The tolerance of 12 % is wider than the generator's own 8 % spread, which leaves room
        // for measuring error. A wheel with a factory level of 10 could sound at 10.8 and may read
        // up to 11.2.
        const double factory = FactoryLevel[static_cast<size_t>(tonewheel)];
        // The generator plays each wheel within 8 % of its factory level.
        EXPECT_NEAR(level, factory, 0.12 * factory) << "tonewheel " << tonewheel;
    }
    EXPECT_EQ(window->table().cell(ColLevel, 60), "0") << "not sounded yet";

    // The table window tells how far the sweep has come, and the report holds what it measured.
    const RunRecord& run = window->runRecord();
    ASSERT_GE(run.measuredCount(), 3);
    // Wheels 1 to 3 are measured, so the first gap lies beyond 3; the sweep needs far longer than
    // this wait to reach 91, so the last wheel must still be missing.
    EXPECT_TRUE(run.missing().front() > 3 && run.missing().back() == 91);
    EXPECT_EQ(window->tableWindow()->LabelMeasured->text(), MeasuredStatusText(run));
    EXPECT_TRUE(window->tableWindow()->LabelMeasured->isVisible());
    const QString reportFile = settingsDir.filePath(QStringLiteral("sweep.csv"));
    chooser->answers << reportFile;
    window->tableWindow()->SaveReport1->trigger();
    QFile report(reportFile);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << notifier.warnings.join('\n').toStdString();
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 92);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2,C#1,%1,").arg(run.tonewheel(2).validTicks))) << lines[2].toStdString();
    // Fields count from 0: number, note, valid ticks, a field filled only by a steady analysis,
    // then the level, which must be the very text the table shows.
    EXPECT_EQ(lines[2].section(',', 4, 4), window->table().cell(ColLevel, 2)) << lines[2].toStdString();
    // The generator holds each tonewheel for a second: long enough for a steady stretch to be
    // analysed, unless a busy machine delays the ticks so much that every stretch breaks.
    const bool analysed = std::any_of(lines.begin() + 1, lines.begin() + 4, [](const QString& line) { return !line.section(',', 3, 3).isEmpty(); });
    EXPECT_TRUE(analysed) << lines[1].toStdString() << "\n" << lines[2].toStdString() << "\n" << lines[3].toStdString();
    EXPECT_EQ(lines[60], "60,B5,0,,,0,,,,,,,,,,,,,,not-measured,,,,,");

    // Printouts and reports state what the rows were measured with, not the sliders as they
    // stand when printing; and say so when rows differ.
    const QString measuredWith = QStringLiteral("Measured with %1, Input Gain 100, Fine Calib. 10").arg(SimulatedGeneratorName());
    EXPECT_TRUE(window->tableWindow()->PrintConditions().endsWith(measuredWith)) << window->tableWindow()->PrintConditions().toStdString();
    window->SliderFineCal->setValue(5.0);
    window->SliderLevel->setValue(66.67);
    EXPECT_TRUE(window->tableWindow()->PrintConditions().endsWith(measuredWith)) << "moved after measuring";
    // Real ticks have to run with the moved sliders before any row can carry the new conditions;
    // 1.5 s takes the generator on to at least one further tonewheel.
    QTest::qWait(1500);
    const QString mixed = window->tableWindow()->PrintConditions();
    EXPECT_TRUE(mixed.contains(QStringLiteral("Rows measured under different conditions: 1-")) && mixed.contains("Input Gain 66.67, Fine Calib. 5"))
        << mixed.toStdString();
    window->tableWindow()->ClearLevels1->trigger();
    EXPECT_EQ(window->tableWindow()->LabelMeasured->text(), "0 of 91 measured; missing 1-91") << "a new run begins";

    window->AbRockerSwitchEdit->setChecked(true);
    window->CopytoReference1->trigger();
    EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
    // Row 0 is skipped, as tonewheels start at row 1. The check after the loop rules out a pass in
    // which both columns merely hold zeros.
    for (int r = 1; r < window->table().rowCount(); ++r)
        ASSERT_EQ(window->table().cell(ColRef, r), window->table().cell(ColScaled, r)) << r;
    EXPECT_NE(window->table().cell(ColRef, 1), "0");

    // Read before quitting, because the action belongs to this window's menu; for the same reason
    // the device is looked up again in the second window.
    const int index = device->data().toInt();
    quit(window);
    EXPECT_EQ(stored()->value(QStringLiteral("AudioInputIdx")).toInt(), index);
    EXPECT_EQ(stored()->value(QStringLiteral("AudioInputName")).toString(), SimulatedGeneratorName());

    // The next run records from the same device at once.
    window = start(demo());
    device = simulatedDevice(*window);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isChecked());
    EXPECT_FALSE(window->AbRockerSwitchStop->isChecked());
    EXPECT_TRUE(window->TimerRefresh.isActive());
}

// The calibration sine is no tonewheel: while the dialog is open no tick measures it into the
// table or the run's record; afterwards measuring goes on.
TEST_F(MainWindowDemoTest, NoTickMeasuresWhileTheCalibrationDialogIsOpen) {
    auto window = start(demo());
    simulatedDevice(*window)->trigger();
    ASSERT_TRUE(window->TimerRefresh.isActive());
    bool tickingMeanwhile = true;
    QString before, after;
    // Queued before the dialog opens, since the call below does not return while it is open. The
    // dialog's own event loop runs this function, which looks at the window from inside and then
    // closes the dialog to let the test go on.
    QTimer::singleShot(0, window.get(), [&] {
        before = window->table().cell(ColLevel, 1);
        tickingMeanwhile = window->TimerRefresh.isActive();
        QTest::qWait(1500);  // the generator sounds tonewheel 1 meanwhile
        after = window->table().cell(ColLevel, 1);
        QApplication::activeModalWidget()->close();
    });
    window->CalibrateInput1Click();
    EXPECT_FALSE(tickingMeanwhile);
    EXPECT_EQ(after, before);
    EXPECT_EQ(window->runRecord().measuredCount(), 0);
    EXPECT_TRUE(window->TimerRefresh.isActive());
}

TEST_F(MainWindowDemoTest, StoredInputGainSetsTheSliderAndTheRecordingVolume) {
    auto engine = std::make_unique<ObservedLibrary>(createRecordingEngine(AudioDeviceOptions{true, {}}, notifier));
    int index = 0;
    // Walks the devices until the name matches or the engine has no more, leaving the generator's
    // position in index. It is stored along with the name, so that both point to the same device.
    for (AudioDeviceInfo info; engine->recordDeviceInfo(index, info) && info.name != SimulatedGeneratorName();) ++index;
    {
        const auto store = stored();
        store->setValue(QStringLiteral("InputCal"), 80.5);
        store->setValue(QStringLiteral("AudioInputIdx"), index);
        store->setValue(QStringLiteral("AudioInputName"), SimulatedGeneratorName());
    }
    // Taken before ownership moves on through the services to the window; the pointer is good for
    // as long as the window lives.
    ObservedLibrary* noted = engine.get();
    MainWindowServices services;
    services.notifier = &notifier;
    services.audio = std::move(engine);
    TForm12 window(demo(), std::move(services));

    EXPECT_EQ(window.SliderLevel->value(), 80.5);
    // Without this check the loop below would pass on an empty list. Every volume must fit, so the
    // window may not start at another volume and correct it later.
    ASSERT_FALSE(noted->masterVolumes.empty());
    // The volume is the slider's percentage of 0.8: 80.5 / 100 * 0.8 = 0.644, and a slider at 100
    // gives 0.8.
    for (float volume : noted->masterVolumes) EXPECT_FLOAT_EQ(volume, 0.644f);
    EXPECT_FALSE(window.AbRockerSwitchStop->isChecked()) << "the remembered device records";

    // Moving the slider while recording sets the volume at once.
    window.SliderLevel->setValue(100);
    EXPECT_FLOAT_EQ(noted->masterVolumes.back(), 0.8f);
}

TEST_F(MainWindowDemoTest, WrongLibraryVersionEndsStartUpAfterTheMessage) {
    auto engine = std::make_unique<ObservedLibrary>(createRecordingEngine(AudioDeviceOptions{true, {}}, notifier));
    // Set before the window starts, because the version is checked during start-up. The window
    // still opens and its menus work, but no devices are listed and no timer runs.
    engine->reportedVersion = 0x02040000;
    auto window = start(demo(), std::move(engine));
    EXPECT_EQ(notifier.errors, QStringList{"An incorrect version of the Wheelsight audio layer was loaded"});
    EXPECT_EQ(window->windowTitle(), "Tevo Wheelsight Version 0.96");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->SelectInputDevice1->actions().isEmpty());
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());
    EXPECT_FALSE(window->TimerRefresh.isActive()) << "nothing to capture";
    EXPECT_EQ(window->table().cell(ColNote, 1), "") << "no reset";
    EXPECT_FALSE(window->tableWindow()->isVisible());
    window->ShowLevlelstable1->trigger();
    EXPECT_TRUE(window->tableWindow()->isVisible());
    quit(window);
    EXPECT_EQ(stored()->value(QStringLiteral("InputCal")).toString(), "100");
}

TEST_F(MainWindowDemoTest, StopSwitchStopsCaptureAndStartsItAgain) {
    auto window = start(demo());
    simulatedDevice(*window)->trigger();
    const std::uint32_t first = window->state().RecordChannel;
    QTest::mouseClick(window->AbRockerSwitchStop, Qt::LeftButton);
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());
    // Calls the tick directly instead of waiting for the timer, so the stopped state is checked
    // after exactly this tick.
    window->TimerRefreshTimer();
    EXPECT_FALSE(window->state().SignalStable);
    QTest::mouseClick(window->AbRockerSwitchStop, Qt::LeftButton);
    EXPECT_FALSE(window->AbRockerSwitchStop->isChecked());
    EXPECT_NE(window->state().RecordChannel, first) << "a new recording";
}

// Each --replay adds its recording's devices; one that cannot be replayed is said in a box, and
// a replay's status-bar hint names the rate it was recorded at.
TEST_F(MainWindowDemoTest, EveryReplayAddsItsDevicesAndARefusedOneIsShown) {
    const QString first = settingsDir.filePath(QStringLiteral("first.wav")), second = settingsDir.filePath(QStringLiteral("second.wav"));
    // Both recordings last a tenth of a second: 4800 samples at 48000 and 4410 at 44100. The rates
    // differ so that only the first needs converting.
    ASSERT_TRUE(writeWav(first, 48000, 1, std::vector<short>(4800, 3000)));
    ASSERT_TRUE(writeWav(second, 44100, 1, std::vector<short>(4410, 3000)));
    const QString missing = settingsDir.filePath(QStringLiteral("missing.wav"));
    StartOptions options;
    // The missing file stands between the two good ones, which shows that a refusal does not keep
    // later recordings from being added.
    options.replayFiles = {first, missing, second};
    auto window = start(options);
    ASSERT_EQ(notifier.warnings.size(), 1);
    EXPECT_TRUE(notifier.warnings[0].startsWith(QStringLiteral("Cannot read the recording ") + missing)) << notifier.warnings[0].toStdString();
    QStringList replays;
    for (const QAction* item : window->SelectInputDevice1->actions())
        if (item->text().contains(QStringLiteral(".wav"))) replays.append(WithoutMnemonics(item->text()));
    EXPECT_EQ(replays, (QStringList{ReplayDeviceName(first, 0, 1), ReplayDeviceName(second, 0, 1)}));
    // The replays are the last two items in the order given, so the last but one is the 48000
    // recording, whose hint must tell of the conversion.
    QAction* converted = window->SelectInputDevice1->actions().value(static_cast<qsizetype>(window->SelectInputDevice1->actions().size()) - 2);
    EXPECT_EQ(converted->statusTip(), "Records at 48000 samples per second, converted from 48000 to 44100 samples per second");
}

TEST_F(MainWindowDemoTest, AnEmptyDeviceMenuSaysSo) {
    auto window = start({}, std::make_unique<RecordingEngine>(std::vector<std::unique_ptr<DeviceSource>>{}));
    const QList<QAction*> items = window->SelectInputDevice1->actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "(no recording device)");
    EXPECT_FALSE(items[0]->isEnabled());
}

// A device that delivers only when the test feeds it, as a sound server that hangs does.
class ScriptedDevice final : public DeviceSource {
public:
    QString name() const override { return QStringLiteral("Scripted"); }
    // Only keeps the sink; no thread or timer is started, so samples arrive solely through
    // deliver().
    bool start(SampleSink& sink) override {
        sink_ = &sink;
        return true;
    }
    // Clearing the sink makes a later deliver() write nothing, rather than reach a sink whose
    // recording has ended.
    void stop() override { sink_ = nullptr; }
    // 60 ms of a 440 Hz tone at half of full scale.
    void deliver() {
        // 2646 samples are 0.06 s at 44100 per second. The phase runs on from block to block, so
        // the tone has no jump at the joins.
        std::vector<float> block(2646);
        for (std::size_t n = 0; n < block.size(); ++n) block[n] = 0.5f * std::sin(0.0627f * (phase_++));
        if (sink_ != nullptr) sink_->write(block.data(), block.size());
    }

private:
    SampleSink* sink_ = nullptr;
    std::size_t phase_ = 0;
};

TEST_F(MainWindowDemoTest, InputThatStopsDeliveringStopsCaptureUntilADeviceIsChosenAgain) {
    std::chrono::steady_clock::time_point now{};
    auto device = std::make_unique<ScriptedDevice>();
    // The device is moved into the engine next; this reference lets the test go on feeding it
    // while the window keeps the engine alive.
    ScriptedDevice& scripted = *device;
    std::vector<std::unique_ptr<DeviceSource>> devices;
    devices.push_back(std::move(device));
    // The engine asks the test's clock for the time, so seconds of silence pass without waiting.
    // The clock is declared before the window and so outlives it.
    auto window = start({}, std::make_unique<RecordingEngine>(std::move(devices), [&now] { return now; }));
    QAction* item = window->SelectInputDevice1->actions().value(0);
    ASSERT_NE(item, nullptr);

    // Each tick comes 60 ms after the last; the device delivers for a while, then hangs.
    const auto tick = [&](bool delivers) {
        // Time moves first, then the samples come, then the tick: the tick finds input delivered
        // at the current time, or none since an earlier one.
        now += std::chrono::milliseconds(60);
        if (delivers) scripted.deliver();
        window->TimerRefreshTimer();
    };
    item->trigger();
    for (int i = 0; i < 20; ++i) tick(true);
    EXPECT_FALSE(window->AbRockerSwitchStop->isChecked());
    EXPECT_GT(window->state().InputLevel, 8000u);
    EXPECT_TRUE(notifier.warnings.isEmpty());

    int ticksUntilStop = 0;
    // The bound of 100 ticks, 6 s on the test's clock, ends the loop even if capture never stops.
    while (!window->AbRockerSwitchStop->isChecked() && ticksUntilStop < 100) {
        tick(false);
        ++ticksUntilStop;
    }
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());
    // 50 silent ticks make exactly 3000 ms; the 51st, at 3060 ms, is the first beyond the limit.
    EXPECT_EQ(ticksUntilStop, 51) << "3 s of 60 ms ticks: a source may deliver in bursts";
    EXPECT_EQ(notifier.warnings,
              QStringList{"Input level invalid, data capture stopped.\rPlease select valid audio input."});

    // Chosen again, the device that delivers again is measured again.
    item->trigger();
    for (int i = 0; i < 20; ++i) tick(true);
    EXPECT_FALSE(window->AbRockerSwitchStop->isChecked());
    // Still the one warning from before: choosing the device again starts afresh, and the earlier
    // silence does not count against it.
    EXPECT_EQ(notifier.warnings.size(), 1);
    EXPECT_GT(window->state().InputLevel, 8000u);
}

}  // namespace
}  // namespace ws
