// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QtMath>
#include <cmath>

#include "app/ProgramFont.h"
#include "app/ProgramVersion.h"
#include "app/widgets/BevelPanel.h"

namespace ws {
namespace {

// The dialog's picture: a tonewheel in front of its pickup, drawn rather than stored.
class TonewheelEmblem : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Places the wheel and trace from the widget's current size, so only the pickup's thickness,
    // the coil and the margins are fixed pixels. Later shapes cover earlier ones, so the
    // background comes first and the trace last.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0.0, QColor(24, 40, 24));
        sky.setColorAt(1.0, QColor(8, 16, 8));
        painter.fillRect(rect(), sky);

        // The wheel: a disc whose rim carries a sine of sixteen teeth, as a tonewheel's does.
        const QPointF centre(width() * 0.42, height() * 0.5);
        const double radius = height() * 0.36;
        constexpr int kTeeth = 16;
        QPainterPath rim;
        // One point per degree gives 22.5 points to each of the sixteen teeth. Including 360
        // brings the line back to its start and closes the outline.
        for (int i = 0; i <= 360; ++i) {
            const double a = qDegreesToRadians(double(i));
            // The rim swings between 0.94 and 1.06 of the radius. In a widget 256 pixels high the
            // radius is about 92, so the teeth rise and fall by about 5.5 pixels.
            const double r = radius + radius * 0.06 * std::sin(kTeeth * a);
            const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
            if (i == 0) rim.moveTo(p);
            else rim.lineTo(p);
        }
        // The focal point lies up and to the left of the centre, so the light colour falls there
        // and the disc looks lit from that side.
        QRadialGradient metal(centre, radius * 1.1, centre - QPointF(radius * 0.3, radius * 0.3));
        metal.setColorAt(0.0, QColor(230, 200, 140));
        metal.setColorAt(1.0, QColor(130, 95, 40));
        painter.setPen(QPen(QColor(60, 40, 10), 1.5));
        painter.setBrush(metal);
        painter.drawPath(rim);
        painter.setBrush(QColor(40, 40, 40));
        painter.drawEllipse(centre, radius * 0.12, radius * 0.12);

        // The pickup: a magnet rod with its coil, pointing at the rim.
        const double rodX = centre.x() + radius * 1.12;
        painter.setPen(QPen(QColor(20, 20, 20), 1));
        painter.setBrush(QColor(150, 150, 160));
        painter.drawRect(QRectF(rodX, centre.y() - 4, width() - rodX - 14, 8));
        painter.setBrush(QColor(170, 40, 30));
        // The coil covers the rod from 18 to 52 pixels along it. At a widget size of 305 by 256
        // the rod is about 60 pixels long, so its end still shows.
        painter.drawRoundedRect(QRectF(rodX + 18, centre.y() - 16, 34, 32), 4, 4);

        // A trace of the signal it gives.
        painter.setPen(QPen(QColor(0, 255, 0), 1.5));
        QPainterPath trace;
        for (int x = 0; x < width(); ++x) {
            // Dividing by 7 gives a wave about 44 pixels long, nearly seven of them across 305
            // pixels, between 36 and 16 pixels above the bottom edge.
            const QPointF p(x, height() - 26 + 10 * std::sin(x / 7.0));
            if (x == 0) trace.moveTo(p);
            else trace.lineTo(p);
        }
        // The coil's red brush is still set, and drawing an open path with a brush would fill the
        // area between the wave and its chord.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(trace);
    }
};

// The families are tried in order, and the pixel size keeps the title's height the same at any
// screen resolution.
QFont titleFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Arial Black"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setWeight(QFont::Black);
    font.setPixelSize(26);
    return font;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About LQV Wheelsight"));
    // Set on the dialog before the children exist, so that they inherit it. The title and the
    // version label then set fonts of their own.
    setFont(programFont());
    setFixedSize(585, 370);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Midlight));
    setPalette(face);
    setAutoFillBackground(true);

    auto* panel = new BevelPanel(BevelPanel::Bevel::Lowered, this);
    // The layout is in fixed pixels, which the fixed dialog size allows. The panel ends at 8 + 569
    // = 577, leaving the same 8 pixels on the right as on the left.
    panel->setGeometry(8, 8, 569, 266);
    auto* picture = new TonewheelEmblem(panel);
    picture->setGeometry(5, 5, 305, 256);

    auto* title = new QLabel(QStringLiteral("Tevo Wheelsight"), panel);
    title->setFont(titleFont());
    QPalette grey = title->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    title->setPalette(grey);
    title->setGeometry(322, 20, 240, 36);

    version_ = new QLabel(QStringLiteral("Version ") + programVersion(), panel);
    // Starts from the dialog's font, so the version differs from the other text in weight alone.
    QFont versionFont = font();
    versionFont.setBold(true);
    version_->setFont(versionFont);
    version_->setGeometry(324, 62, 230, 18);

    description_ = new QLabel(QStringList{QStringLiteral("Analyze Hammond organ generators, record "),
                                          QStringLiteral("tonewheel levels, export level tables for Vireo "),
                                          QStringLiteral("Tapering Editor.")}
                                  .join(QLatin1Char('\n')),
                              panel);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setWordWrap(true);
    description_->setGeometry(324, 96, 238, 70);

    advice_ = new QPlainTextEdit(this);
    advice_->setReadOnly(true);
    // The empty string between the two paragraphs becomes a blank line once the list is joined.
    advice_->setPlainText(QStringList{QStringLiteral("To calibrate, connect REF and INP on Wheelsight probe "),
                                      QStringLiteral("box and adjust \"Input Cal\" slider so \"Input Level\" indicator "),
                                      QStringLiteral("matches 20mV."), QString(),
                                      QStringLiteral("Right click in TG graph to select note.To edit TG note levels "),
                                      QStringLiteral("manually, set EDIT to ON and left click to set/draw point(s).")}
                              .join(QLatin1Char('\n')));
    // The text keeps the line breaks given above; a line wider than the box scrolls instead of
    // wrapping.
    advice_->setLineWrapMode(QPlainTextEdit::NoWrap);
    advice_->document()->setDocumentMargin(2);
    advice_->setGeometry(8, 280, 472, 86);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    // The button lines up with its neighbours: its right edge is at 577 like the panel's, its
    // bottom at 366 like the advice box's.
    ok_->setGeometry(490, 341, 87, 25);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event) {
    // Centred anew each time it is shown, within the part of the screen that task bars leave free.
    // Without a screen the dialog stays where it was.
    if (const QScreen* where = screen()) move(where->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

}  // namespace ws
