/*
 * Lets the user edit one move's evaluation symbol and comment, and puts both into the caller's
 * history record when the dialog is accepted. The constructor builds the widgets, sets their texts
 * and then fills them through reset(), which the Reset button calls as well. The record pointer is
 * kept, so the record must outlive the dialog; Cancel leaves it as it was. A symbol's number is at
 * once its enum value, its index in the button list and its place in the name and label tables, so
 * these must keep one order.
 */
#include "dialogs/moves/moveevaluationsymboldlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/types.h"
#include "uikit/lib/formrows.h"

namespace {

// Object names in symbol order (the values of MoveEvaluationSymbol).
const char* const symbolButtonNames[] = {"blunderRadioButton",     "mistakeRadioButton", "dubiousRadioButton",
                                         "interestingRadioButton", "goodRadioButton",    "brilliantRadioButton",
                                         "noneRadioButton"};
// Bounds the loops over names, buttons and labels. The name table takes its length from its own
// entries, so a larger count here without a new name would read past its end.
constexpr int symbolCount = 7;

}  // namespace

MoveEvaluationSymbolDlg::MoveEvaluationSymbolDlg(const QString& moveText, quorvel::Hist* record_, QWidget* parent)
    : QDialog(parent), record(record_)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buildForm();
    languageChange();
    ui.moveLabel->setText(moveText);
    reset();
    connect(ui.resetBtn, &QToolButton::clicked, this, &MoveEvaluationSymbolDlg::reset);
    connect(ui.clearBtn, &QToolButton::clicked, ui.plainTextEdit, &QPlainTextEdit::clear);
}

void MoveEvaluationSymbolDlg::buildForm()
{
    resize(400, 342);
    auto layout = new QVBoxLayout(this);
    auto moveRow = new QHBoxLayout;
    ui.moveTitleLabel = new QLabel(this);
    ui.moveLabel = new QLabel(this);
    ui.moveLabel->setObjectName("moveLabel");
    moveRow->addWidget(ui.moveTitleLabel);
    moveRow->addWidget(ui.moveLabel, 1);
    layout->addLayout(moveRow);

    // One parent for all seven: exactly one is selected at a time.
    for (int value = 0; value < symbolCount; value++) {
        auto button = new QRadioButton(this);
        button->setObjectName(QString::fromLatin1(symbolButtonNames[value]));
        ui.symbolButtons.append(button);
    }
    layout->addWidget(ui.symbolButtons[6]);
    // None stands alone on the line above; this loop lays out buttons 0 to 2 (blunder to dubious)
    // and then 3 to 5 (interesting to brilliant).
    for (int first : {0, 3}) {
        auto row = new QHBoxLayout;
        for (int value = first; value < first + 3; value++) row->addWidget(ui.symbolButtons[value]);
        layout->addLayout(row);
    }

    auto commentRow = new QHBoxLayout;
    ui.commentLabel = new QLabel(this);
    ui.resetBtn = new QToolButton(this);
    ui.resetBtn->setObjectName("resetBtn");
    ui.clearBtn = new QToolButton(this);
    ui.clearBtn->setObjectName("clearBtn");
    commentRow->addWidget(ui.commentLabel);
    commentRow->addStretch();
    commentRow->addWidget(ui.resetBtn);
    commentRow->addWidget(ui.clearBtn);
    layout->addLayout(commentRow);
    ui.plainTextEdit = new QPlainTextEdit(this);
    ui.plainTextEdit->setObjectName("plainTextEdit");
    layout->addWidget(ui.plainTextEdit, 1);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void MoveEvaluationSymbolDlg::languageChange()
{
    setWindowTitle(tr("Move Evaluation Symbols & comment"));
    ui.moveTitleLabel->setText(tr("Move: "));
    const QString labels[symbolCount] = {tr("?? (Blunder)"),      tr("? (Mistake)"), tr("?! (Dubious)"),
                                         tr("!? (Interesting)"),  tr("! (Good)"),    QString(QChar(0x203C)) + tr(" (Brilliant)"),
                                         tr("None")};
    for (int value = 0; value < symbolCount; value++) ui.symbolButtons[value]->setText(labels[value]);
    ui.commentLabel->setText(tr("Comments:"));
    ui.resetBtn->setText(tr("Reset"));
    ui.clearBtn->setText(tr("Clear"));
}

void MoveEvaluationSymbolDlg::reset()
{
    int value = static_cast<int>(record->mes);
    // A value outside 0 to 6 has no button and is shown as none: a stored 9 selects button 6.
    if (value < 0 || value >= symbolCount) value = static_cast<int>(quorvel::MoveEvaluationSymbol::none);
    ui.symbolButtons[value]->setChecked(true);
    ui.plainTextEdit->setPlainText(QString::fromStdString(record->comment));
    // Read back from the editor instead of copied from the record, so that accept() compares like
    // with like. A comment with CR LF line ends reads back with plain LF both times, counts as
    // untouched and keeps its CRs in the record.
    shownComment = ui.plainTextEdit->toPlainText();
}

void MoveEvaluationSymbolDlg::accept()
{
    const QString text = ui.plainTextEdit->toPlainText();
    if (text != shownComment) record->comment = text.toStdString();
    for (int value = 0; value < symbolCount; value++) {
        if (ui.symbolButtons[value]->isChecked()) {
            record->mes = static_cast<quorvel::MoveEvaluationSymbol>(value);
            break;
        }
    }
    QDialog::accept();
}
