#pragma once
// What the main-window tests share: a home folder and settings location of their own, failures
// recorded instead of shown in message boxes, and starting and ending the program's main window.
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "tests/PrintTestSupport.h"

#include "app/StartOptions.h"
#include "app/Vireo_Analyzer_main.h"
#include "table/FileChooser.h"

namespace ws {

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
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }
    ~MainWindowFixture() { qputenv("HOME", previousHome); }

    // The program's settings key, as the windows open it.
    std::unique_ptr<QSettings> stored() const {
        return std::make_unique<QSettings>(QStringLiteral("Lindqvark"), QStringLiteral("Wheelsight"));
    }

    std::unique_ptr<TForm12> start(const StartOptions& options = {}) {
        MainWindowServices services;
        services.notifier = &notifier;
        auto scripted = std::make_unique<ScriptedChooser>();
        chooser = scripted.get();
        services.fileChooser = std::move(scripted);
        return std::make_unique<TForm12>(options, std::move(services));
    }

    // Ends the program as the user does: "Close Wheelsight", then the windows are destroyed.
    static void quit(std::unique_ptr<TForm12>& window) {
        window->CloseAnalyzer1->trigger();
        window.reset();
    }

    QByteArray previousHome = qgetenv("HOME");
    QTemporaryDir settingsDir;
    RecordingNotifier notifier;
    ScriptedChooser* chooser = nullptr;  // of the window started last
};

}  // namespace ws
