#pragma once
// Answers the program's prompts in a test: for its lifetime it records every
// question, warning, error, note, notice, chooser and dialog the code under
// test puts up and answers each, so no box waits for a click.
#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

#include "uikit/lib/prompts.h"

namespace qvgtest {

class PromptRecorder {
public:
    PromptRecorder()
    {
        prompts::setHandler([this](prompts::Prompt& prompt) { return take(prompt); });
    }
    ~PromptRecorder() { prompts::setHandler(nullptr); }
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    // Every prompt in order; a dialog's pointer is valid only in onDialog.
    std::vector<prompts::Prompt> seen;
    // The answer to the questions.
    bool answerYes = true;
    // The answers of the file and folder choosers and of the colour
    // chooser; empty and invalid cancel them.
    QString answerPath;
    QColor answerColour;
    // Looks at a dialog while it would be shown and answers its result;
    // without it every dialog is rejected.
    std::function<int(QDialog*)> onDialog;

    int count(prompts::Kind kind) const
    {
        int n = 0;
        for (const prompts::Prompt& prompt : seen) n += prompt.kind == kind;
        return n;
    }

private:
    int take(prompts::Prompt& prompt)
    {
        int answer = 0;
        switch (prompt.kind) {
        case prompts::Kind::question:
        case prompts::Kind::warningQuestion:
            answer = answerYes ? 1 : 0;
            break;
        case prompts::Kind::dialog:
            answer = onDialog ? onDialog(prompt.dialog) : int(QDialog::Rejected);
            break;
        case prompts::Kind::openFile:
        case prompts::Kind::saveFile:
        case prompts::Kind::folder:
            prompt.path = answerPath;
            break;
        case prompts::Kind::colour:
            prompt.colour = answerColour;
            break;
        default:
            break;
        }
        seen.push_back(prompt);
        return answer;
    }
};

}  // namespace qvgtest
