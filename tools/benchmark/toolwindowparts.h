#pragma once
// What the benchmark and perft windows share of their forms: the italic
// note on top, the engine table, the output panel and its two buttons.
class QLabel;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class QString;

namespace toolwindow {

void setupNote(QLabel* label);
// The note's text, in the current language.
QString noteText();
// Single whole-row selection, sort indicator shown, last column stretched.
void setupEngineTable(QTableView* table);
// Read-only, in "Courier New", without undo steps for every line, keeping
// the last outputViewBlocks text blocks (of up to 32 lines each).
constexpr int outputViewBlocks = 4000;
void setupOutputView(QPlainTextEdit* view);
void setupOutputButtons(QToolButton* copyBtn, QToolButton* clearBtn);
// The texts that change with the language.
void translateOutputButtons(QToolButton* copyBtn, QToolButton* clearBtn);
// Empties the view 10 ms later.
void clearOutputSoon(QPlainTextEdit* view);
// Selects the whole output and puts it on the clipboard.
void copyOutput(QPlainTextEdit* view);

}  // namespace toolwindow
