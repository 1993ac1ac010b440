// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignal.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ws {
namespace {

// The signal handler may only set a flag and write to a descriptor; the notifier reads it on the
// event loop.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalReceived = 0;

void onSignal(int) {
    // Set before the byte is sent, so received() is already true when the notifier runs handler_.
    signalReceived = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

TerminationSignal::TerminationSignal(std::function<void()> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    // Without the socket pair no handler is installed and the signals keep their previous action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // One byte stands for one signal: with two waiting, handler_ runs twice.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        handler_();
    });
    // Installed last, since onSignal writes to the socket pair.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool TerminationSignal::received() { return signalReceived != 0; }

TerminationSignal::~TerminationSignal() {
    // The default actions come back first, so that no later signal makes onSignal write to a
    // closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    // Deleted here, as the QObject base would delete it only after its descriptor was closed.
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

}  // namespace ws
