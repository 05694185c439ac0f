/*
 * Sets up and drives the widgets that several tool windows have in common. Each function works on
 * widgets the caller passes in and keeps no state of its own. Setup of looks and behaviour is
 * apart from the translated texts, which are looked up on each call, so a window can ask for them
 * again after a language change.
 */
#include "tools/benchmark/toolwindowparts.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "uikit/icons/iconlookup.h"

namespace toolwindow {

void setupNote(QLabel* label)
{
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

QString noteText()
{
    return QCoreApplication::translate("ToolWindow",
                                       "This function is to run frequently engines with parameters such as taking "
                                       "benchmarks or for any purposes. Double click on parameters column and edit to "
                                       "change permanently, edit command line (Cmd) to change temporarily.");
}

void setupEngineTable(QTableView* table)
{
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setSectionsClickable(true);
    table->horizontalHeader()->setStretchLastSection(true);
    // Columns grow with the font, so larger texts keep their titles whole.
    QHeaderView* header = table->horizontalHeader();
    // Only ever widens: with an average character of 8 pixels the floor is 120, so a default of
    // 100 becomes 120 and one of 150 stays.
    header->setDefaultSectionSize(std::max(header->defaultSectionSize(), 15 * header->fontMetrics().averageCharWidth()));
}

void setupOutputView(QPlainTextEdit* view)
{
    view->setReadOnly(true);
    view->setUndoRedoEnabled(false);
    // A tail: the oldest text goes once the view holds outputViewBlocks blocks.
    view->setMaximumBlockCount(outputViewBlocks);
    QFont mono("Courier New");
    // The style hint lets Qt pick another fixed-pitch font where Courier New is not installed, so
    // columns of output still line up.
    mono.setStyleHint(QFont::Monospace);
    view->setFont(mono);
}

void setupOutputButtons(QToolButton* copyBtn, QToolButton*)
{
    copyBtn->setIcon(IconLookup::icon(":/copy@2x.png"));
}

void translateOutputButtons(QToolButton* copyBtn, QToolButton* clearBtn)
{
    copyBtn->setToolTip(QCoreApplication::translate("ToolWindow", "Copy output to clipboard"));
    clearBtn->setText(QCoreApplication::translate("ToolWindow", "clear"));
    clearBtn->setToolTip(QCoreApplication::translate("ToolWindow", "Clear output"));
}

void clearOutputSoon(QPlainTextEdit* view)
{
    // The view is also the timer's context object, so the call is dropped if the view is destroyed
    // within the 10 ms.
    QTimer::singleShot(10, view, [view]() { view->clear(); });
}

void copyOutput(QPlainTextEdit* view)
{
    // The selection only shows the user what was copied; the clipboard text comes from the whole
    // document, with line separators turned into newlines.
    view->selectAll();
    QApplication::clipboard()->setText(view->toPlainText());
}

}  // namespace toolwindow
