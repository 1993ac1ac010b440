// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A panel with a bevelled edge that holds other controls. With a caption and colours of its own
// it doubles as a lamp (LED_Valid).
#include <QColor>
#include <QString>
#include <QWidget>

namespace ws {

class BevelPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { Raised, Lowered };

    explicit BevelPanel(Bevel bevel, QWidget* parent = nullptr);

    // Drawn centred in bold; empty by default.
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    // Face and caption colours; until set, the palette's button face and window text.
    void setColours(const QColor& face, const QColor& text);
    QColor faceColour() const;
    QColor textColour() const;

    // What a lamp's light means, in words ("valid"), for assistive technology, which cannot see
    // the colours; a new reading is announced. Empty by default.
    void setReading(const QString& reading);
    QString reading() const { return reading_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel bevel_;
    QString caption_;
    QColor face_;
    QColor text_;
    QString reading_;
};

}  // namespace ws
