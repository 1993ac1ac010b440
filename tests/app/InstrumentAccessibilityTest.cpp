// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds of the main window's instruments, read through Qt's accessibility
// interfaces (those the AT-SPI bridge hands on): each with its role, name, description and
// value, and the values following a measurement.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QTest>

#include "tests/app/AppTestSupport.h"

#include "app/StatusHints.h"
#include "app/widgets/BevelPanel.h"
#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/PaintBox.h"
#include "app/widgets/PointerMeter.h"
#include "app/widgets/ReadoutLabel.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "common/MenuMnemonics.h"
#include "measurement/audio/AudioDevices.h"

namespace ws {
namespace {

struct Found {
    QAccessible::Role role;
    QString description;
    QString value;
    QVariant number;  // of the value interface, where there is one
    QAccessible::State state;
};

// Every object of the accessibility tree under root, by name and role, as a screen reader walks
// it. The plain labels are left out: the caption beside a readout is one, of the same name.
QMap<std::pair<QString, QAccessible::Role>, Found> walk(QAccessibleInterface* root) {
    QMap<std::pair<QString, QAccessible::Role>, Found> found;
    const std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        if (node == nullptr) return;
        const QString name = node->text(QAccessible::Name);
        if (!name.isEmpty() && node->object()->metaObject() != &QLabel::staticMetaObject) {
            const QAccessibleValueInterface* value = node->valueInterface();
            found.insert({name, node->role()}, Found{node->role(), node->text(QAccessible::Description), node->text(QAccessible::Value),
                                                     value != nullptr ? value->currentValue() : QVariant(), node->state()});
        }
        for (int i = 0; i < node->childCount(); ++i) visit(node->child(i));
    };
    visit(root);
    return found;
}

class InstrumentAccessibilityTest : public ::testing::Test, public MainWindowFixture {};

TEST_F(InstrumentAccessibilityTest, EveryInstrumentHasItsRoleNameDescriptionAndValue) {
    StartOptions options;
    options.demo = true;
    auto window = start(options);
    const auto tree = walk(QAccessible::queryAccessibleInterface(window.get()));
    const struct {
        const char* name;
        QAccessible::Role role;
        const char* description;
        const char* value;
    } cases[] = {
        {"Input Level (pp)", QAccessible::ProgressBar, "Input level on selected input device", ".0 mV"},
        {"VALID", QAccessible::StaticText, "Valid level detected, applied to table and graph", "not valid"},
        {"Frequ", QAccessible::ProgressBar,
         "Deviation of input frequency in cents (may fluctuate on low frequencies)", "0.0 cent"},
        {"Frequency est.", QAccessible::StaticText, "Estimated frequency based on FFT sprectrum", "0.0 Hz"},
        {"TG Number", QAccessible::StaticText, "Tone wheel number according to Hammond B3/A100 numbering scheme", "0"},
        {"TG Recorded Level", QAccessible::StaticText, "Level entry in table", "0 mV"},
        {"Solder Strip Number", QAccessible::StaticText, "Solder strip number, counted up from leftmost lug (1)", nullptr},
        {"STOP", QAccessible::CheckBox, "Stop aquisition and graph/meter update", ""},
        {"EDIT", QAccessible::CheckBox, "Switch to edit mode so left mouse click will set level", ""},
        {"LOG", QAccessible::CheckBox, "Set FFT analyzer to linear (frequency) or logarithmic (octave) display", ""},
        {"Input Gain", QAccessible::Slider, "Calibrate input gain", "100 %"},
        {"Fine Calib.", QAccessible::Slider, "Calibrate input level (fine)", "10 %"},
        {"Rec Shift", QAccessible::Slider,
         "Scaling applied to all level measurements (shift complete recording up/down)", "0 %"},
        {"Level graph", QAccessible::Chart, "", nullptr},
        {"Oscilloscope", QAccessible::Chart, "Oscilloscope display of input signal", ""},
        {"Spectrum", QAccessible::Chart,
         "Spectrum Analyzer, set to linear (frequency scale) or logarithmic (octave scale)  X axis", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = tree.find({QString::fromLatin1(c.name), c.role});
        ASSERT_NE(it, tree.end()) << "not in the tree with its role";
        EXPECT_EQ(it->description, QString::fromLatin1(c.description));
        if (c.value != nullptr) {
            EXPECT_EQ(it->value, QString::fromLatin1(c.value));
        }
    }
    const auto in = [&](const char* name, QAccessible::Role role) { return tree.value({QString::fromLatin1(name), role}); };
    EXPECT_TRUE(in("STOP", QAccessible::CheckBox).state.checkable);
    EXPECT_TRUE(in("STOP", QAccessible::CheckBox).state.checked) << "on at start";
    EXPECT_FALSE(in("EDIT", QAccessible::CheckBox).state.checked);
    EXPECT_EQ(in("Input Gain", QAccessible::Slider).number.toDouble(), 100.0);
    EXPECT_TRUE(in("Input Level (pp)", QAccessible::ProgressBar).state.readOnly);
    // The graph names the selected tonewheel and its values from the first tick on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->DrawingBox->readout().startsWith(QStringLiteral("TG 1  C1  Factory")); }, 2000))
        << window->DrawingBox->readout().toStdString();
}

// As the simulated generator is measured, the values a screen reader reads follow what the
// window shows.
TEST_F(InstrumentAccessibilityTest, ValuesFollowATonewheelBeingMeasured) {
    StartOptions options;
    options.demo = true;
    auto window = start(options);
    QAction* device = nullptr;
    for (QAction* item : window->SelectInputDevice1->actions())
        if (WithoutMnemonics(item->text()) == SimulatedGeneratorName()) device = item;
    ASSERT_NE(device, nullptr);
    device->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->LabelTGnum->text() != QStringLiteral("0"); }, 5000));
    QTest::qWait(200);

    const auto tree = walk(QAccessible::queryAccessibleInterface(window.get()));
    const auto in = [&](const char* name, QAccessible::Role role) { return tree.value({QString::fromLatin1(name), role}); };
    EXPECT_EQ(in("TG Number", QAccessible::StaticText).value, window->LabelTGnum->text());
    EXPECT_EQ(in("TG Recorded Level", QAccessible::StaticText).value, window->LabelTGlevel->text());
    EXPECT_EQ(in("Frequency est.", QAccessible::StaticText).value, window->LabelFrequ->text());
    EXPECT_NE(in("Frequency est.", QAccessible::StaticText).value, "0.0 Hz");
    EXPECT_FALSE(in("STOP", QAccessible::CheckBox).state.checked);
    const Found meter = in("Input Level (pp)", QAccessible::ProgressBar);
    EXPECT_GT(meter.number.toDouble(), 0.0);
    EXPECT_EQ(meter.value, window->Ab120Meter1->valueText() + QStringLiteral(" mV"));
    // The lamp says in words what its light says.
    const bool lit = window->LED_Valid->faceColour() == QColor(32, 208, 0);
    EXPECT_EQ(in("VALID", QAccessible::StaticText).value, lit ? QStringLiteral("valid") : QStringLiteral("not valid"));
    const QString graph = in("Level graph", QAccessible::Chart).value;
    const int selected = window->state().SelectedTonewheel;
    EXPECT_TRUE(graph.startsWith(QStringLiteral("TG %1  ").arg(selected))) << graph.toStdString();
    EXPECT_TRUE(graph.contains(QStringLiteral("Level %1 mV").arg(window->table().cell(ColLevel, selected)))) << graph.toStdString();
}

// AT-SPI hands on no value text: a reading in words reaches a screen reader as the instrument's
// text. Instruments whose state says all, and plain panels, show no text. (That each new reading
// is announced as a text change is seen over AT-SPI, where the announcements go: Qt passes none
// on without a platform's accessibility.)
TEST(InstrumentTextTest, EachReadingIsTheInstrumentsText) {
    PointerMeter pointer;
    pointer.setUnit(QStringLiteral("mV"));
    pointer.setValueMask(QStringLiteral("###.0"));
    HorizontalMeter deviation;
    deviation.setUnit(QStringLiteral("cent"));
    deviation.setScale(-20, 20, 10, 5, Qt::green);
    deviation.setValueMask(QStringLiteral("#0.0"));
    ValueSlider slider;
    slider.setRange(-50, 50);
    slider.setValueText(QStringLiteral("###"), QStringLiteral("%"));
    ReadoutLabel readout(QStringLiteral("TG Number"), QStringLiteral("0"));
    PaintBox view;
    BevelPanel lamp(BevelPanel::Bevel::Lowered);
    lamp.setCaption(QStringLiteral("VALID"));
    lamp.setReading(QStringLiteral("not valid"));
    const struct {
        QWidget* instrument;
        std::function<void()> change;
        const char* before;
        const char* after;
    } cases[] = {
        {&pointer, [&] { pointer.setValue(12.34); }, ".0 mV", "12.3 mV"},
        {&deviation, [&] { deviation.setValue(-1.5); }, "0.0 cent", "-1.5 cent"},
        {&slider, [&] { slider.setValue(12); }, "0 %", "12 %"},
        {&readout, [&] { readout.setReading(QStringLiteral("46")); }, "0", "46"},
        {&view, [&] { view.setReadout(QStringLiteral("TG 46  A#3")); }, "", "TG 46  A#3"},
        {&lamp, [&] { lamp.setReading(QStringLiteral("valid")); }, "not valid", "valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(c.instrument)->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(c.before));
        c.change();
        EXPECT_EQ(text->text(0, text->characterCount()), QString::fromUtf8(c.after));
        EXPECT_EQ(text->text(3, 5), QString::fromUtf8(c.after).mid(3, 2));
    }

    RockerSwitch rocker;
    rocker.setCaption(QStringLiteral("STOP"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&rocker)->textInterface(), nullptr);
    BevelPanel plain(BevelPanel::Bevel::Raised);
    StatusHints::setHint(&plain, QStringLiteral("a hint"));
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&plain);
    EXPECT_EQ(panel->textInterface(), nullptr);
    EXPECT_EQ(panel->role(), QAccessible::Client);
    EXPECT_EQ(panel->text(QAccessible::Description), QString());
}

// A screen reader acts on the instruments through the same interfaces: it toggles a switch as a
// click does (running the click handler) and sets a slider.
TEST(InstrumentActionsTest, SwitchTogglesAndSliderTakesAValue) {
    RockerSwitch rocker;
    rocker.setCaption(QStringLiteral("EDIT"));
    int clicks = 0;
    QObject::connect(&rocker, &RockerSwitch::clicked, [&] { ++clicks; });
    QAccessibleInterface* rockerInterface = QAccessible::queryAccessibleInterface(&rocker);
    ASSERT_NE(rockerInterface->actionInterface(), nullptr);
    rockerInterface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(rocker.isChecked());
    EXPECT_TRUE(rockerInterface->state().checked);
    EXPECT_EQ(clicks, 1);

    ValueSlider slider;
    slider.setRange(-50, 50);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(&slider)->valueInterface();
    ASSERT_NE(value, nullptr);
    value->setCurrentValue(12.0);
    EXPECT_EQ(slider.value(), 12.0);
    value->setCurrentValue(QStringLiteral("not a number"));
    EXPECT_EQ(slider.value(), 12.0);
    EXPECT_EQ(value->minimumValue().toDouble(), -50.0);
    EXPECT_EQ(value->maximumValue().toDouble(), 50.0);
}

}  // namespace
}  // namespace ws
