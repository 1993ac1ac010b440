// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/StderrCapture.h"

#include <unistd.h>

namespace ws {

// Points descriptor 2 at a temporary file for the object's lifetime and keeps a duplicate of the
// old one to put back. A null held_ means nothing is redirected, so release() does its work once
// even when the destructor calls it again.
StderrCapture::StderrCapture() {
    std::fflush(stderr);
    held_ = std::tmpfile();
    if (held_ == nullptr) return;
    savedStderr_ = ::dup(STDERR_FILENO);
    if (savedStderr_ < 0 || ::dup2(::fileno(held_), STDERR_FILENO) < 0) {
        if (savedStderr_ >= 0) ::close(savedStderr_);
        savedStderr_ = -1;
        std::fclose(held_);
        held_ = nullptr;
    }
}

StderrCapture::~StderrCapture() { release(); }

QByteArray StderrCapture::release() {
    if (held_ == nullptr) return {};
    // Text still buffered in stderr must reach the temporary file before descriptor 2 is switched
    // back.
    std::fflush(stderr);
    ::dup2(savedStderr_, STDERR_FILENO);
    ::close(savedStderr_);
    QByteArray text;
    std::rewind(held_);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held_)) > 0;) text.append(buffer, static_cast<qsizetype>(n));
    std::fclose(held_);
    held_ = nullptr;
    savedStderr_ = -1;
    return text;
}

void StderrCapture::passOn() {
    const QByteArray text = release();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
}

}  // namespace ws
