// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets the desktop session, a service manager or a terminal end the program as the user would:
// SIGTERM, SIGHUP (the terminal or session went away) and SIGINT run a handler on the
// user-interface thread (the main window's close without a question), so settings are saved,
// unsaved changes of the table kept in the recovery file and the audio released. Made before the main window, so that
// a signal during start-up is handled too: the handler runs in the next event loop, which may be
// that of a message box start-up shows.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace ws {

class TerminationSignal : public QObject {
    Q_OBJECT
public:
    // One instance per process.
    explicit TerminationSignal(std::function<void()> handler, QObject* parent = nullptr);
    ~TerminationSignal() override;

    // Whether one of the signals has arrived, even when no event loop has run the handler yet.
    static bool received();

private:
    std::function<void()> handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ws
