// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: reads the command line, creates the main window (which runs start-up and the
// About dialog's creation) and runs the event loop until the main window closes.
#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/StartFailure.h"
#include "app/StartOptions.h"
#include "app/TerminationSignal.h"
#include "app/Vireo_Analyzer_main.h"
#include "app/WindowSystemChoice.h"
#include "measurement/audio/DeviceCalls.h"

int main(int argc, char** argv) {
    ws::catchStartFailures();
    std::optional<ws::StartOptions> options;
    {
        // The command line is read before any window system is opened, so --help works
        // anywhere; the core application only names the program in the help text.
        const QCoreApplication core(argc, argv);
        int exitCode = 0;
        QString message;
        options = ws::parseStartOptions(QCoreApplication::arguments(), exitCode, message);
        if (!options) {
            std::fputs(qPrintable(message), exitCode == 0 ? stdout : stderr);
            return exitCode;
        }
        const QByteArray platform = ws::PreferredPlatform(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
        if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
    }
    QApplication app(argc, argv);
    const QString appId = QStringLiteral("com.lindqvark.Wheelsight");
    // Lets Wayland compositors match the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(appId);
    // X11 window managers and task bars show the icon the windows carry (_NET_WM_ICON).
    QApplication::setWindowIcon(QIcon::fromTheme(appId, QIcon(QStringLiteral(":/icons/") + appId + QStringLiteral(".png"))));
    std::unique_ptr<ws::TForm12> form;
    // A message box waits in a loop of its own (while start-up runs there is no window to close
    // yet): it is closed first, and the program ends as soon as that loop is left.
    ws::TerminationSignal termination([&form] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
        if (form) form->closeWithoutAsking();
    });
    form = std::make_unique<ws::TForm12>(*options);
    int exitCode = 0;
    if (ws::TerminationSignal::received())
        form->closeWithoutAsking();
    else
        exitCode = QApplication::exec();
    form.reset();
    // A device call that the sound server never answered still runs: the exit handlers of the
    // audio libraries would wait for it.
    if (ws::DeviceCalls::hung()) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}
