// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/BevelPanel.h"

#include <QPainter>

#include "app/widgets/InstrumentAccessibility.h"

namespace ws {

// Fills a panel with its face colour, rules a bevel round the edge and, when there is a caption,
// writes it in bold in the middle. The caption and colour setters ask for a repaint only on a
// change. The reading is not painted: it goes to assistive technology through AnnounceReading.
BevelPanel::BevelPanel(Bevel bevel, QWidget* parent) : QWidget(parent), bevel_(bevel) { EnsureInstrumentAccessibility(); }

void BevelPanel::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

void BevelPanel::setColours(const QColor& face, const QColor& text) {
    if (face_ == face && text_ == text) return;
    face_ = face;
    text_ = text;
    update();
}

void BevelPanel::setReading(const QString& reading) {
    // Kept because the announcement names the old words too; the new ones are stored first, so a
    // screen reader that asks back gets them.
    const QString shown = reading_;
    reading_ = reading;
    AnnounceReading(this, shown, reading_);
}

QColor BevelPanel::faceColour() const { return face_.isValid() ? face_ : palette().color(QPalette::Button); }

QColor BevelPanel::textColour() const { return text_.isValid() ? text_ : palette().color(QPalette::WindowText); }

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, faceColour());
    // One-pixel bevel: light on the lit edges, dark on the shaded ones; swapped when lowered.
    QColor light = palette().color(QPalette::Light);
    QColor dark = palette().color(QPalette::Dark);
    if (bevel_ == Bevel::Lowered) std::swap(light, dark);
    painter.setPen(light);
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    // Drawn second, so the corners both pens touch, top right and bottom left, end in this colour.
    painter.setPen(dark);
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    if (caption_.isEmpty()) return;
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(textColour());
    painter.drawText(box, Qt::AlignCenter, caption_);
}

}  // namespace ws
