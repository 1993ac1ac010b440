// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the table's questions from a script instead of a message box.
#include <QStringList>
#include <vector>

#include "table/OpenAnywayQuestion.h"
#include "table/RestoreQuestion.h"
#include "table/UnsavedChangesQuestion.h"

namespace ws {

// Gives the scripted answers in order, Discard once they are used up, and notes every question.
class ScriptedQuestion final : public UnsavedChangesQuestion {
public:
    std::vector<Answer> answers;
    QStringList asked;

    Answer ask(const QString& text) override {
        asked.append(text);
        if (answers.empty()) return Answer::Discard;
        const Answer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// Answers whether a file that does not look like a table is opened; Cancel unless told otherwise.
class ScriptedOpenAnyway final : public OpenAnywayQuestion {
public:
    bool answer = false;
    QStringList asked;

    bool openAnyway(const QString& text) override {
        asked.append(text);
        return answer;
    }
};

// Answers whether the unsaved table of an earlier run comes back; Restore unless told otherwise.
class ScriptedRestoreQuestion final : public RestoreQuestion {
public:
    Answer answer = Answer::Restore;
    QStringList asked;

    Answer ask(const QString& text) override {
        asked.append(text);
        return answer;
    }
};

}  // namespace ws
