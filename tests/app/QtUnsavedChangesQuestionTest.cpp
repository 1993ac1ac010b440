// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/QtPrinters.h"

#include "app/dialogs/QtUnsavedChangesQuestion.h"

namespace ws {
namespace {

// Answers the next modal message box once it is open, after noting its texts and buttons.
struct BoxSeen {
    QString title;
    QString text;
    QStringList buttons;  // their texts, access keys marked with "&"
    QString defaultButton;
};

void answerNextBox(BoxSeen& seen, const std::function<void(QMessageBox&)>& answer) {
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), {}, box->defaultButton() ? box->defaultButton()->text() : QString()};
        for (const QAbstractButton* button : box->buttons()) seen.buttons.append(button->text());
        // Access keys are shortcuts of the active window.
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        // A key that answers nothing must not leave the test waiting for ever.
        QTimer::singleShot(5000, box, [box] {
            ADD_FAILURE() << "the key closed no box";
            box->done(-1);
        });
        answer(*box);
    });
}

// The keyboard alone answers: each button's access key, Enter for Save, Escape for Cancel.
TEST(QtUnsavedChangesQuestionTest, EachAccessKeyGivesItsAnswerEnterSavesAndEscapeCancels) {
    using Answer = UnsavedChangesQuestion::Answer;
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return [key, modifiers](QMessageBox& box) { QTest::keyClick(&box, key, modifiers); };
    };
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        Answer expected;
    } cases[] = {
        {"Alt+S", key(Qt::Key_S, Qt::AltModifier), Answer::Save},
        {"Alt+D", key(Qt::Key_D, Qt::AltModifier), Answer::Discard},
        {"Alt+C", key(Qt::Key_C, Qt::AltModifier), Answer::Cancel},
        {"Enter", key(Qt::Key_Return, Qt::NoModifier), Answer::Save},
        {"Escape", key(Qt::Key_Escape, Qt::NoModifier), Answer::Cancel},
    };
    QtUnsavedChangesQuestion question(nullptr);
    for (const auto& c : cases) {
        BoxSeen seen;
        answerNextBox(seen, c.answer);
        EXPECT_EQ(question.ask("Save them?"), c.expected) << c.name;
        EXPECT_EQ(seen.title, "Unsaved changes");
        EXPECT_EQ(seen.text, "Save them?");
        EXPECT_EQ(seen.buttons.size(), 3);
        for (const char* button : {"&Save", "&Discard", "&Cancel"}) EXPECT_TRUE(seen.buttons.contains(button)) << button;
        EXPECT_EQ(seen.defaultButton, "&Save");
    }
}

}  // namespace
}  // namespace ws
