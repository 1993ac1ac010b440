// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reading shown as a bold label in a lowered panel (frequency, tonewheel number, level, solder
// strip). Its caption says what it reads, for a screen reader, which reads the label's text as
// its value and hears every new reading.
#include <QLabel>

namespace ws {

class ReadoutLabel : public QLabel {
    Q_OBJECT
public:
    // caption: what the reading is ("Frequency est."), shown beside the panel by its owner.
    ReadoutLabel(const QString& caption, const QString& text, QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    // Shows text; a new reading is announced to assistive technology.
    void setReading(const QString& text);

private:
    QString caption_;
};

}  // namespace ws
