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

#include "table/QtUnsavedChangesQuestion.h"

namespace ws {
namespace {

// Answers the next modal message box once it is open, after noting its texts and buttons.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Must be called before ask, which does not return until the box is closed: the timer fires in the
// event loop that the open box runs. The answer is copied into the callback because this function
// returns before it is used, while seen is held by reference and has to outlive the call to ask.
void answerNextBox(BoxSeen& seen, const std::function<void(QMessageBox&)>& answer) {
    QTimer::singleShot(0, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Read before answering, since the answer closes the box.
        seen = {box->windowTitle(), box->text(), box->standardButtons(),
                box->standardButton(box->defaultButton())};
        answer(*box);
    });
}

TEST(QtUnsavedChangesQuestionTest, EachButtonGivesItsAnswerAndEscapeCancels) {
    using Answer = UnsavedChangesQuestion::Answer;
    // Gives a function that presses one chosen button, so that the table below can store clicks
    // and the Escape key alike.
    const auto click = [](QMessageBox::StandardButton button) {
        return [button](QMessageBox& box) { box.button(button)->click(); };
    };
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        Answer expected;
    } cases[] = {
        {"Save", click(QMessageBox::Save), Answer::Save},
        {"Discard", click(QMessageBox::Discard), Answer::Discard},
        {"Cancel", click(QMessageBox::Cancel), Answer::Cancel},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, Answer::Cancel},
    };
    QtUnsavedChangesQuestion question(nullptr);
    for (const auto& c : cases) {
        // New for each case, so that texts noted from an earlier box cannot satisfy the checks.
        BoxSeen seen;
        answerNextBox(seen, c.answer);
        EXPECT_EQ(question.ask("Save them?"), c.expected) << c.name;
        EXPECT_EQ(seen.title, "Unsaved changes");
        EXPECT_EQ(seen.text, "Save them?");
        EXPECT_EQ(seen.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        EXPECT_EQ(seen.defaultButton, QMessageBox::Save);
    }
}

}  // namespace
}  // namespace ws
