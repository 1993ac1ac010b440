#pragma once
// What the main-window tests share: a settings location of their own, failures recorded instead
// of shown in message boxes, and starting and ending the program's main window.
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "tests/PrintTestSupport.h"

#include "app/StartOptions.h"
#include "app/Vireo_Analyzer_main.h"

namespace ws {

class MainWindowFixture {
public:
    MainWindowFixture() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    }

    // The program's settings key, as the windows open it.
    std::unique_ptr<QSettings> stored() const {
        return std::make_unique<QSettings>(QStringLiteral("Lindqvark"), QStringLiteral("Wheelsight"));
    }

    std::unique_ptr<TForm12> start(const StartOptions& options = {}) {
        return std::make_unique<TForm12>(options, &notifier);
    }

    // Ends the program as the user does: "Close Wheelsight", then the windows are destroyed.
    static void quit(std::unique_ptr<TForm12>& window) {
        window->CloseAnalyzer1->trigger();
        window.reset();
    }

    QTemporaryDir settingsDir;
    RecordingNotifier notifier;
};

}  // namespace ws
