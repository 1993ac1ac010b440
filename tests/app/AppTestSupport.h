// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the main-window tests share: a home folder and settings location of their own, failures
// recorded instead of shown in message boxes, and starting and ending the program's main window.
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "tests/PrintTestSupport.h"
#include "tests/ScriptedQuestion.h"

#include "app/StartOptions.h"
#include "app/Vireo_Analyzer_main.h"
#include "measurement/audio/AudioLibrary.h"
#include "table/FileChooser.h"

namespace ws {

// A recording library that passes every call on to another (the engine as the program makes
// it), noting the master input volumes it is given; it may report another version word.
class ObservedLibrary final : public AudioLibrary {
public:
    explicit ObservedLibrary(std::unique_ptr<AudioLibrary> engine) : engine_(std::move(engine)) {}
    std::vector<float> masterVolumes;
    std::optional<std::uint32_t> reportedVersion;

    std::uint32_t version() override { return reportedVersion.value_or(engine_->version()); }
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
    std::uint64_t channelPosition(std::uint32_t channel) override { return engine_->channelPosition(channel); }

private:
    std::unique_ptr<AudioLibrary> engine_;
};

// Answers the table window's file dialogs from a script: each answer a full path, or empty text
// for Cancel. Owned by the window; the test keeps a pointer.
class ScriptedChooser final : public FileChooser {
public:
    QStringList answers;
    QString chooseFile(const FileDialogSetup&) override { return answers.isEmpty() ? QString() : answers.takeFirst(); }
};

class MainWindowFixture {
public:
    MainWindowFixture() {
        qputenv("HOME", settingsDir.path().toLocal8Bit());
        // The recovery file's folder lies under it.
        qputenv("XDG_DATA_HOME", settingsDir.filePath(QStringLiteral("data")).toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    ~MainWindowFixture() {
        qputenv("HOME", previousHome);
        if (previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
    }

    // The program's settings key, as the windows open it.
    std::unique_ptr<QSettings> stored() const {
        return std::make_unique<QSettings>(QStringLiteral("Lindqvark"), QStringLiteral("Wheelsight"));
    }

    std::unique_ptr<TForm12> start(const StartOptions& options = {}, std::unique_ptr<AudioLibrary> audio = nullptr) {
        MainWindowServices services;
        services.notifier = &notifier;
        services.audio = std::move(audio);
        auto scripted = std::make_unique<ScriptedChooser>();
        chooser = scripted.get();
        services.tableDialogs.chooser = std::move(scripted);
        auto answers = std::make_unique<ScriptedQuestion>();
        question = answers.get();
        services.tableDialogs.unsavedChanges = std::move(answers);
        auto shape = std::make_unique<ScriptedOpenAnyway>();
        openAnyway = shape.get();
        services.tableDialogs.openAnyway = std::move(shape);
        auto restoring = std::make_unique<ScriptedRestoreQuestion>();
        restore = restoring.get();
        restoring->answer = restoreAnswer;
        services.restoreQuestion = std::move(restoring);
        return std::make_unique<TForm12>(options, std::move(services));
    }

    // Ends the program as the user does: "Close Wheelsight", then the windows are destroyed.
    static void quit(std::unique_ptr<TForm12>& window) {
        window->CloseAnalyzer1->trigger();
        window.reset();
    }

    QByteArray previousHome = qgetenv("HOME");
    QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    QTemporaryDir settingsDir;
    RecordingNotifier notifier;
    ScriptedChooser* chooser = nullptr;    // of the window started last
    ScriptedQuestion* question = nullptr;  // of the window started last
    ScriptedOpenAnyway* openAnyway = nullptr;
    ScriptedRestoreQuestion* restore = nullptr;
    // How the next start answers the question whether to restore an unsaved table.
    RestoreQuestion::Answer restoreAnswer = RestoreQuestion::Answer::Restore;
};

}  // namespace ws
