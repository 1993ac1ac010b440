// Program entry: reads the command line, creates the main window (which runs start-up and the
// About dialog's creation) and runs the event loop until the main window closes.
#include <QApplication>
#include <cstdio>

#include "app/StartFailure.h"
#include "app/StartOptions.h"
#include "app/TerminationSignal.h"
#include "app/Vireo_Analyzer_main.h"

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
    }
    QApplication app(argc, argv);
    // Lets Wayland compositors match the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.lindqvark.Wheelsight"));
    ws::TForm12 form(*options);
    ws::TerminationSignal termination([&form] { form.CloseAnalyzer1->trigger(); });
    return QApplication::exec();
}
