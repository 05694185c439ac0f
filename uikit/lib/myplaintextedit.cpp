/*
 * Measures a clone of the document at the asked width, so the shown text keeps its own layout.
 */
#include "uikit/lib/myplaintextedit.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

int MyPlainTextEdit::heightForWidth(int width) const
{
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(width);
    return std::max(int(std::lround(copy->size().height())), minimumHeight());
}
