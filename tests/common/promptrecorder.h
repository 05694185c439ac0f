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
    // The answer to the questions. A countdown is always cancelled, so no
    // test goes ahead with what it counts down to.
    bool answerYes = true;
    // The answer to Save / Discard / Cancel.
    prompts::Keep keepAnswer = prompts::Keep::cancel;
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
        if (prompt.kind == prompts::Kind::openFile || prompt.kind == prompts::Kind::saveFile ||
            prompt.kind == prompts::Kind::folder) {
            prompt.path = answerPath;
        }
        if (prompt.kind == prompts::Kind::colour) prompt.colour = answerColour;
        // Noted before a dialog runs: the prompts it puts up come after it.
        seen.push_back(prompt);
        switch (prompt.kind) {
        case prompts::Kind::question:
        case prompts::Kind::warningQuestion:
            return answerYes ? 1 : 0;
        case prompts::Kind::dialog:
            return onDialog ? onDialog(prompt.dialog) : int(QDialog::Rejected);
        case prompts::Kind::saveQuestion:
            return keepAnswer == prompts::Keep::save ? 1 : keepAnswer == prompts::Keep::discard ? 2 : 0;
        default:
            return 0;
        }
    }
};

}  // namespace qvgtest
