// Program entry: reads the command line, creates the main window (which runs start-up and the
// About dialog's creation) and runs the event loop until the main window closes.
#include <QApplication>

#include "app/StartOptions.h"
#include "app/TerminationSignal.h"
#include "app/Vireo_Analyzer_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int exitCode = 0;
    const std::optional<ws::StartOptions> options = ws::parseStartOptions(QApplication::arguments(), exitCode);
    if (!options) return exitCode;
    ws::TForm12 form(*options);
    ws::TerminationSignal termination([&form] { form.CloseAnalyzer1->trigger(); });
    return QApplication::exec();
}
