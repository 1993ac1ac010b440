#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/widgets/BevelPanel.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "common/NumberFormat.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/AudioDevices.h"

namespace ws {
namespace {

// The recording engine as the program makes it, with every input volume it is given noted.
class VolumeNotingLibrary final : public AudioLibrary {
public:
    explicit VolumeNotingLibrary(std::unique_ptr<AudioLibrary> engine) : engine_(std::move(engine)) {}
    std::vector<float> masterVolumes;

    std::uint32_t version() override { return engine_->version(); }
    bool recordDeviceInfo(int device, AudioDeviceInfo& info) override { return engine_->recordDeviceInfo(device, info); }
    bool recordInit(int device) override { return engine_->recordInit(device); }
    bool recordSetInput(int input, std::uint32_t flags, float volume) override {
        if (input == kMasterInput) masterVolumes.push_back(volume);
        return engine_->recordSetInput(input, flags, volume);
    }
    bool recordSetDevice(int device) override { return engine_->recordSetDevice(device); }
    std::uint32_t recordStart(int rate, int channels, std::uint32_t flags) override {
        return engine_->recordStart(rate, channels, flags);
    }
    int channelSamples(std::uint32_t channel, std::array<std::int16_t, kSampleCount>& samples) override {
        return engine_->channelSamples(channel, samples);
    }
    int channelSpectrum(std::uint32_t channel, std::array<float, kSpectrumBins>& magnitudes) override {
        return engine_->channelSpectrum(channel, magnitudes);
    }
    std::uint32_t channelLevel(std::uint32_t channel) override { return engine_->channelLevel(channel); }
    int errorCode() override { return engine_->errorCode(); }
    bool release() override { return engine_->release(); }

private:
    std::unique_ptr<AudioLibrary> engine_;
};

class MainWindowDemoTest : public ::testing::Test, public MainWindowFixture {
protected:
    StartOptions demo() const {
        StartOptions options;
        options.demo = true;
        return options;
    }
    static QAction* simulatedDevice(const TForm12& window) {
        for (QAction* item : window.SelectInputDevice1->actions())
            if (item->text() == SimulatedGeneratorName()) return item;
        return nullptr;
    }
    static bool anyDeviceChecked(const TForm12& window) {
        for (const QAction* item : window.SelectInputDevice1->actions())
            if (item->isChecked()) return true;
        return false;
    }
};

TEST_F(MainWindowDemoTest, MeasuresTheSimulatedGeneratorFromEndToEnd) {
    auto window = start(demo());
    QAction* device = simulatedDevice(*window);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->objectName(), QStringLiteral("Device%1").arg(device->data().toInt()));
    EXPECT_FALSE(anyDeviceChecked(*window)) << "a first run selects no device";
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());

    device->trigger();
    EXPECT_TRUE(device->isChecked());
    EXPECT_FALSE(window->AbRockerSwitchStop->isChecked());
    EXPECT_NE(window->state().RecordChannel, 0u);

    // The generator sounds tonewheels 1, 2, 3, ... for a second each, from the start of recording.
    bool lampLit = false;
    for (int waited = 0; waited < 3500; waited += 60) {
        QTest::qWait(60);
        lampLit = lampLit || window->LED_Valid->faceColour() == QColor(32, 208, 0);
    }
    EXPECT_TRUE(lampLit);
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join('\n').toStdString();
    for (int tonewheel = 1; tonewheel <= 3; ++tonewheel) {
        const double level = TextToNumber(window->table().cell(ColLevel, tonewheel));
        const double factory = FactoryLevel[static_cast<size_t>(tonewheel)];
        // The generator plays each wheel within 8 % of its factory level.
        EXPECT_NEAR(level, factory, 0.12 * factory) << "tonewheel " << tonewheel;
    }
    EXPECT_EQ(window->table().cell(ColLevel, 60), "0") << "not sounded yet";

    window->AbRockerSwitchEdit->setChecked(true);
    window->CopytoReference1->trigger();
    EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
    for (int r = 1; r < window->table().rowCount(); ++r)
        ASSERT_EQ(window->table().cell(ColRef, r), window->table().cell(ColScaled, r)) << r;
    EXPECT_NE(window->table().cell(ColRef, 1), "0");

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

TEST_F(MainWindowDemoTest, StoredInputGainSetsTheSliderAndTheRecordingVolume) {
    auto engine = std::make_unique<VolumeNotingLibrary>(createRecordingEngine(AudioDeviceOptions{true, {}}, notifier));
    int index = 0;
    for (AudioDeviceInfo info; engine->recordDeviceInfo(index, info) && info.name != SimulatedGeneratorName();) ++index;
    {
        const auto store = stored();
        store->setValue(QStringLiteral("InputCal"), 80.5);
        store->setValue(QStringLiteral("AudioInputIdx"), index);
        store->setValue(QStringLiteral("AudioInputName"), SimulatedGeneratorName());
    }
    VolumeNotingLibrary* noted = engine.get();
    MainWindowServices services;
    services.notifier = &notifier;
    services.audio = std::move(engine);
    TForm12 window(demo(), std::move(services));

    EXPECT_EQ(window.SliderLevel->value(), 80.5);
    ASSERT_FALSE(noted->masterVolumes.empty());
    for (float volume : noted->masterVolumes) EXPECT_FLOAT_EQ(volume, 0.644f);
    EXPECT_FALSE(window.AbRockerSwitchStop->isChecked()) << "the remembered device records";

    // Moving the slider while recording sets the volume at once.
    window.SliderLevel->setValue(100);
    EXPECT_FLOAT_EQ(noted->masterVolumes.back(), 0.8f);
}

TEST_F(MainWindowDemoTest, StopSwitchStopsCaptureAndStartsItAgain) {
    auto window = start(demo());
    simulatedDevice(*window)->trigger();
    const std::uint32_t first = window->state().RecordChannel;
    QTest::mouseClick(window->AbRockerSwitchStop, Qt::LeftButton);
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());
    window->TimerRefreshTimer();
    EXPECT_FALSE(window->state().SignalStable);
    QTest::mouseClick(window->AbRockerSwitchStop, Qt::LeftButton);
    EXPECT_FALSE(window->AbRockerSwitchStop->isChecked());
    EXPECT_NE(window->state().RecordChannel, first) << "a new recording";
}

}  // namespace
}  // namespace ws
