// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Holds back what libraries print on the standard error stream while one call runs. The sound
// libraries under PortAudio (ALSA, JACK) report every device they look at and every server that
// is not running there; only when the call fails does that text explain anything.
#include <QByteArray>
#include <cstdio>

namespace ws {

class StderrCapture {
public:
    // From here on, standard error (descriptor 2) goes to a temporary file. User-interface
    // thread; whatever any thread prints meanwhile is held back too.
    StderrCapture();
    // Restores standard error and drops what was held back, unless passOn() ran.
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns what was printed since the capture began.
    QByteArray release();
    // Restores standard error and prints there what was held back: the reasons of a failure.
    void passOn();

private:
    std::FILE* held_ = nullptr;  // null when standard error could not be redirected
    int savedStderr_ = -1;
};

}  // namespace ws
