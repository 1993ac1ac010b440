// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/InstrumentAccessibility.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include "app/StatusHints.h"
#include "app/widgets/BevelPanel.h"
#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/PaintBox.h"
#include "app/widgets/PointerMeter.h"
#include "app/widgets/ReadoutLabel.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"

namespace ws {
namespace {

// Name, description and value text of an instrument; the name set on the widget, if any, wins.
// An instrument that shows a reading in words also hands it on as read-only text: AT-SPI carries
// Qt's value text nowhere, so a screen reader finds a reading's words (and its unit) only there.
class InstrumentInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    InstrumentInterface(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    // Answers from the widget at each call, so nothing here goes stale. Name and description set
    // on the widget come first; only when they are empty do the instrument's own name() and the
    // status hint step in.
    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? name() : own;
        }
        case QAccessible::Description: {
            const QString own = widget()->accessibleDescription();
            return own.isEmpty() ? StatusHints::hintFor(widget()) : own;
        }
        case QAccessible::Value: return value();
        default: return QAccessibleWidget::text(t);
        }
    }

    // The cast matters: the text interface is a second base at another address than this, and Qt
    // turns the void pointer straight back into a QAccessibleTextInterface. Instruments whose
    // showsWords() is false get the base class's answer.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface && showsWords()) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The reading as read-only text, without a cursor or a selection.
    QString text(int startOffset, int endOffset) const override { return value().mid(startOffset, endOffset - startOffset); }
    // Counted in QChar units, the same units text() cuts by, so offsets from 0 to this count cover
    // the whole reading.
    int characterCount() const override { return static_cast<int>(value().size()); }
    // Equal ends mean that nothing is selected.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    // -1 says that no character lies at the point, in keeping with the empty characterRect.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The reading has no formatting to report: an empty run at the offset and no attributes.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return QString();
    }

protected:
    // name() is only the fallback for a widget without an accessible name. value() feeds both the
    // value text and the read-only text, so the two agree.
    virtual QString name() const = 0;
    virtual QString value() const = 0;
    // False for an instrument whose state says all (a switch), or that shows no words.
    virtual bool showsWords() const { return true; }
};

// A number the instrument shows between a minimum and a maximum.
class NumberInterface : public InstrumentInterface, public QAccessibleValueInterface {
public:
    using InstrumentInterface::InstrumentInterface;

    // Adds the number and passes other requests on, so one instrument can offer number and words
    // side by side. The cast is needed for the same reason as in the base class.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return InstrumentInterface::interface_cast(type);
    }
};

// MeterInterface::value() picks the overload by the meter's type, which lets one template serve
// meters that name their full reading differently.
QString readingOf(const PointerMeter& meter) { return meter.reading(); }
// Its value text carries the unit already.
QString readingOf(const HorizontalMeter& meter) { return meter.valueText(); }

// A meter's value can be read, not set.
template <typename Meter>
class MeterInterface final : public NumberInterface {
public:
    explicit MeterInterface(Meter* meter) : NumberInterface(meter, QAccessible::ProgressBar) {}

    // Extends the base state instead of replacing it, so what Qt reports for a widget is kept.
    QAccessible::State state() const override {
        QAccessible::State s = NumberInterface::state();
        s.readOnly = true;
        return s;
    }
    // HorizontalMeter does not clamp its value: 1.5 on a scale from -1 to 1 is reported as 1.5
    // though the pointer stands at 1.
    QVariant currentValue() const override { return meter()->value(); }
    // Ignored, as the read-only state promises.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return meter()->maximum(); }
    QVariant minimumValue() const override { return meter()->minimum(); }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // Holds because the constructor takes nothing but a Meter; the other interfaces cast object()
    // on the same ground.
    const Meter* meter() const { return static_cast<const Meter*>(object()); }
    QString name() const override { return meter()->title(); }
    QString value() const override { return readingOf(*meter()); }
};

// Unlike a meter, a slider takes a number from assistive technology and states its step.
class SliderInterface final : public NumberInterface {
public:
    explicit SliderInterface(ValueSlider* slider) : NumberInterface(slider, QAccessible::Slider) {}

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok) slider()->setValue(number);
    }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->step(); }

private:
    ValueSlider* slider() const { return static_cast<ValueSlider*>(object()); }
    QString name() const override { return slider()->caption(); }
    QString value() const override { return slider()->valueText(); }
};

// Speaks through its checked state alone: value() is empty and showsWords() false, so no text
// interface is offered for it.
class SwitchInterface final : public InstrumentInterface {
public:
    explicit SwitchInterface(RockerSwitch* rocker) : InstrumentInterface(rocker, QAccessible::CheckBox) {}

    QAccessible::State state() const override {
        QAccessible::State s = InstrumentInterface::state();
        s.checkable = true;
        s.checked = rocker()->isChecked();
        return s;
    }
    // Each name added here must be handled in doAction; those of the base class are passed back to
    // it there.
    QStringList actionNames() const override {
        return QStringList{toggleAction(), pressAction()} + InstrumentInterface::actionNames();
    }
    void doAction(const QString& action) override {
        // Both names lead to the same click(), so a press changes the switch just as a toggle
        // does.
        if (action == toggleAction() || action == pressAction())
            rocker()->click();
        else
            InstrumentInterface::doAction(action);
    }

private:
    RockerSwitch* rocker() const { return static_cast<RockerSwitch*>(object()); }
    QString name() const override { return rocker()->caption(); }
    QString value() const override { return QString(); }
    bool showsWords() const override { return false; }
};

// Serves the label's text as its reading and the caption as its name, so the two are read apart.
class ReadoutInterface final : public InstrumentInterface {
public:
    explicit ReadoutInterface(ReadoutLabel* label) : InstrumentInterface(label, QAccessible::StaticText) {}

private:
    const ReadoutLabel* label() const { return static_cast<const ReadoutLabel*>(object()); }
    QString name() const override { return label()->caption(); }
    QString value() const override { return label()->text(); }
};

class ViewInterface final : public InstrumentInterface {
public:
    explicit ViewInterface(PaintBox* box) : InstrumentInterface(box, QAccessible::Chart) {}

private:
    const PaintBox* box() const { return static_cast<const PaintBox*>(object()); }
    // A view has no caption, so its name is the accessible name set on the widget, or none.
    QString name() const override { return QString(); }
    QString value() const override { return box()->readout(); }
};

// A panel with a caption is a lamp (VALID): its reading says whether it is lit, read as a
// readout's is (AT-SPI knows no lamp: Qt's indicator reaches it as an unknown role). A plain
// panel only holds other controls, and is the plain widget it was.
class PanelInterface final : public InstrumentInterface {
public:
    explicit PanelInterface(BevelPanel* panel) : InstrumentInterface(panel, QAccessible::Client) {}

    // Decided at each call, not in the constructor: the panel is built without a caption and may
    // get one after this interface exists.
    QAccessible::Role role() const override { return isLamp() ? QAccessible::StaticText : QAccessible::Client; }
    // A plain panel skips the instrument texts, so neither a status hint nor a reading is added to
    // it. Overriding this text() hides the one with offsets, hence the using declaration below.
    QString text(QAccessible::Text t) const override {
        return isLamp() ? InstrumentInterface::text(t) : QAccessibleWidget::text(t);
    }
    using InstrumentInterface::text;

private:
    const BevelPanel* panel() const { return static_cast<const BevelPanel*>(object()); }
    bool isLamp() const { return !panel()->caption().isEmpty(); }
    QString name() const override { return panel()->caption(); }
    QString value() const override { return panel()->reading(); }
    bool showsWords() const override { return isLamp(); }
};

// Qt calls this for an object that needs an interface and takes over the one returned; null leaves
// the object to other factories and Qt's own. The casts decide, not the class name, and match
// subclasses too, so a type derived from another listed here must be tested before it. A new
// instrument needs a line here and the Ensure call in its constructor.
QAccessibleInterface* instrumentInterface(const QString&, QObject* object) {
    if (auto* meter = qobject_cast<PointerMeter*>(object)) return new MeterInterface<PointerMeter>(meter);
    if (auto* meter = qobject_cast<HorizontalMeter*>(object)) return new MeterInterface<HorizontalMeter>(meter);
    if (auto* slider = qobject_cast<ValueSlider*>(object)) return new SliderInterface(slider);
    if (auto* rocker = qobject_cast<RockerSwitch*>(object)) return new SwitchInterface(rocker);
    if (auto* label = qobject_cast<ReadoutLabel*>(object)) return new ReadoutInterface(label);
    if (auto* box = qobject_cast<PaintBox*>(object)) return new ViewInterface(box);
    if (auto* panel = qobject_cast<BevelPanel*>(object)) return new PanelInterface(panel);
    return nullptr;
}

}  // namespace

void AnnounceReading(QObject* instrument, const QString& before, const QString& after) {
    if (before == after) return;
    // Reported as one replacement from offset 0: from "12.3 mV" to "12.4 mV" the whole text goes
    // out, not just the digit. Callers store the new reading first, so the text interface already
    // agrees with the event.
    QAccessibleTextUpdateEvent event(instrument, 0, before, after);
    QAccessible::updateAccessibility(&event);
}

void EnsureInstrumentAccessibility() {
    // The initialiser of a static local runs on the first call only, so the factory is installed
    // once however many instruments are built.
    static const bool installed = [] {
        QAccessible::installFactory(instrumentInterface);
        return true;
    }();
    (void)installed;
}

}  // namespace ws
