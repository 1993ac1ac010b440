#pragma once
// Answers the question about unsaved changes of the table from a script instead of a message box.
#include <QStringList>
#include <vector>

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

}  // namespace ws
