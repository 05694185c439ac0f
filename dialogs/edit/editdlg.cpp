#include "dialogs/edit/editdlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include <memory>

#include "app/dialogs/windowservices.h"
#include "core/board/boardcore.h"
#include "dialogs/positioneditor/editwidget.h"
#include "game/model/game.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"

EditDlg::EditDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    connect(ui.editWidget, &EditWidget::signalDataChanged, this, &EditDlg::updateUi);
    connect(ui.fenCopyBtn, &QPushButton::clicked, this, &EditDlg::copyFen);
    connect(ui.fenLineEdit, &QLineEdit::textEdited, this, &EditDlg::fenTyped);

    // The main game's position when it is of the current variant, else the
    // variant's start position.
    std::unique_ptr<quorvel::BoardCore> board;
    const quorvel::Game* game = WindowServices::currentMainGame();
    const quorvel::BoardCore* gameBoard = game ? game->getBoard() : nullptr;
    if (gameBoard && gameBoard->variant == quorvel::chessVariant) {
        board.reset(quorvel::Game::cloneBoardFrom(gameBoard));
    } else {
        board.reset(quorvel::Game::createBoard(quorvel::chessVariant));
        if (board) board->newGame(std::string());
    }
    if (board) ui.editWidget->setupStartingFen(QString::fromStdString(board->getFen(false, false)));
    languageChange();
    updateUi();
}

void EditDlg::buildForm()
{
    resize(584, 726);
    setWindowIcon(IconLookup::icon(":/edit@2x.png"));
    auto layout = new QVBoxLayout(this);
    auto fenRow = new QHBoxLayout;
    ui.fenLabel = new QLabel(this);
    ui.fenLineEdit = named<QLineEdit>(this, "fenLineEdit");
    ui.fenLineEdit->setClearButtonEnabled(true);
    ui.fenCopyBtn = named<QPushButton>(this, "fenCopyBtn");
    ui.fenCopyBtn->setAutoDefault(false);
    fenRow->addWidget(ui.fenLabel);
    fenRow->addWidget(ui.fenLineEdit, 1);
    fenRow->addWidget(ui.fenCopyBtn);
    layout->addLayout(fenRow);

    ui.editWidget = named<EditWidget>(this, "editWidget");
    ui.editWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(ui.editWidget, 1);
    ui.label_2 = named<QLabel>(this, "label_2");
    ui.label_3 = named<QLabel>(this, "label_3");
    layout->addWidget(ui.label_2);
    layout->addWidget(ui.label_3);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void EditDlg::languageChange()
{
    setWindowTitle(tr("Edit board"));
    ui.fenLabel->setText(tr("FEN:"));
    ui.fenLineEdit->setToolTip(tr("Copy, paste or edit"));
    ui.fenCopyBtn->setText(tr("Copy"));
    ui.label_2->setText(tr("Drag pieces from left bar and drop to board to add"));
    ui.label_3->setText(tr("Drag pieces from board and drop out side to remove"));
}

void EditDlg::setLegalOnly(bool on)
{
    legalOnly = on;
}

QString EditDlg::getFenString()
{
    return ui.editWidget->getFenString();
}

bool EditDlg::acceptable(const QString* typed) const
{
    if (!legalOnly) return true;
    if (!ui.editWidget->isBoardValid()) return false;
    if (!typed) return true;
    // A text the FEN reader cannot make a position of leaves the editor on
    // some other board: it is no legal position either.
    // The editor quietly drops castle rights and an en-passant square that
    // do not fit; typed ones are refused instead, or OK would hand over
    // another position than the line shows.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::chessVariant));
    const std::string fen = typed->trimmed().toStdString();
    if (!board || !board->isFenValid(fen)) return false;
    board->newGame(fen);
    if (!board->positionError().empty()) return false;
    // The reader also takes a side other than w or b, and castle rights whose
    // king or rook is missing, giving quietly another position.
    const QStringList fields = typed->simplified().split(' ');
    if (fields.size() > 1 && fields[1] != "w" && fields[1] != "b") return false;
    if (fields.size() > 2) {
        auto rights = [](const QString& field) { return field == "-" ? 0 : field.size(); };
        const QStringList kept = ui.editWidget->getFenString().split(' ');
        if (kept.size() < 3 || rights(fields[2]) != rights(kept[2])) return false;
    }
    return true;
}

void EditDlg::setOkEnabled(bool on)
{
    if (QPushButton* ok = ui.buttonBox->button(QDialogButtonBox::Ok)) ok->setEnabled(on);
}

void EditDlg::updateUi()
{
    setOkEnabled(acceptable(nullptr));
    UiLib::setRedBorderStyle(ui.fenLineEdit, false);
    const QString fen = ui.editWidget->getFenString();
    if (fen != ui.fenLineEdit->text()) {
        const QSignalBlocker blocker(ui.fenLineEdit);
        ui.fenLineEdit->setText(fen);
    }
}

void EditDlg::fenTyped(const QString& text)
{
    if (text.isEmpty()) return;
    {
        const QSignalBlocker blocker(ui.editWidget);
        ui.editWidget->setupStartingFen(text.trimmed());
    }
    // The line keeps what was typed; OK follows the position it gives.
    const bool ok = acceptable(&text);
    setOkEnabled(ok);
    UiLib::setRedBorderStyle(ui.fenLineEdit, !ok);
}

void EditDlg::copyFen()
{
    ui.fenLineEdit->selectAll();
    QApplication::clipboard()->setText(ui.fenLineEdit->text());
}
