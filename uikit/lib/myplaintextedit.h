#pragma once
// A text edit whose height follows its text's height at a width.
#include <QTextEdit>

class MyPlainTextEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};
