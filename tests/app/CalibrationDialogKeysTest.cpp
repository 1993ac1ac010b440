// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QApplication>
#include <QTest>

#include "tests/PrintTestSupport.h"

#include "app/CalibrationDialog.h"

namespace ws {
namespace {

// Every field and button of the calibration dialog has an access key of its own, and Alt with it
// takes the keys there: the fields get the focus, Cancel closes.
TEST(CalibrationDialogKeysTest, EachFieldAndButtonHasItsOwnAccessKey) {
    RecordingNotifier notifier;
    CalibrationControls controls{[](CalibrationBlock&) { return false; }, [] { return CalibrationSliders{100, 10}; },
                                 [](const CalibrationSliders&) {}, [] { return QString(); }};
    CalibrationDialog dialog(std::move(controls), notifier);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    QSet<QKeySequence> keys;
    const auto take = [&](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        EXPECT_FALSE(key.isEmpty()) << text.toStdString();
        EXPECT_FALSE(keys.contains(key)) << text.toStdString();
        keys.insert(key);
    };
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) take(button->text());
    // The labels of the fields that take keys (the device's name is only shown).
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() != nullptr && label->buddy()->focusPolicy() != Qt::NoFocus) take(label->text());

    auto* level = dialog.findChild<QLineEdit*>(QStringLiteral("CalibrationLevel"));
    auto* unit = dialog.findChild<QComboBox*>(QStringLiteral("CalibrationUnit"));
    ASSERT_NE(level, nullptr);
    ASSERT_NE(unit, nullptr);
    const struct {
        Qt::Key key;
        QWidget* focus;
    } fields[] = {{Qt::Key_G, unit}, {Qt::Key_K, level}};
    for (const auto& field : fields) {
        QTest::keyClick(&dialog, field.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), field.focus) << field.focus->objectName().toStdString();
    }
    EXPECT_EQ(keys.size(), 5) << "Known level, Given as, Measure, OK, Cancel";
    // A button's access key clicks it the way a click shows, a moment later.
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000));
}

}  // namespace
}  // namespace ws
