#pragma once
// Lets the desktop session or a terminal end the program as the user would: SIGTERM and SIGINT
// run a handler on the user-interface thread (the main window's close command), so settings are
// saved and the audio released as after "Close Wheelsight".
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

private:
    std::function<void()> handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ws
