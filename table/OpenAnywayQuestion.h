// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question before a file that does not look like a level table is opened, behind an
// interface so that Open Table can run without a message box on screen.
#include <QString>

namespace ws {

class OpenAnywayQuestion {
public:
    virtual ~OpenAnywayQuestion() = default;
    // text names the file's first line; true when the user answered Open, false for Cancel.
    virtual bool openAnyway(const QString& text) = 0;
};

}  // namespace ws
