/*
 * Edits how a tournament picks its openings: the selection type, the rule for a pair, and one
 * fixed opening given as a FEN, SAN moves or both. The constructor builds and labels the form,
 * then fills it from tourMng.bookMng; setupUI keeps the pair box and the hint in step with the
 * selected type. These choices are held in the widgets until OK, when accept passes the types to
 * tourMng, has checkOpening replay the opening on a board, and stores and saves it only if that
 * returns no error text.
 */
#include "tourui/dialogs/tourbookdlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <iostream>
#include <memory>

#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "prefs/books/bookmngwidget.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

// languageChange already calls setupUI, but the stored selection is loaded after it, so setupUI
// runs once more at the end. That call also covers a stored index equal to the current one, for
// which the box emits no signal.
TourBookDlg::TourBookDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    languageChange();

    connect(ui.openingSelectTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TourBookDlg::setupUI);
    connect(ui.okBtn, &QPushButton::clicked, this, &TourBookDlg::accept);

    // An exception while loading is logged and the dialog still opens, with the fields filled up
    // to that point.
    try {
        const quorvel::BookMng& books = tourMng.bookMng;
        // The type "none" is not offered: the box then shows no item, and OK
        // keeps the type.
        const int selectType = static_cast<int>(books.selectType);
        QComboBox* types = ui.openingSelectTypeComboBox;
        types->setCurrentIndex(selectType < types->count() ? selectType : -1);
        // Here and in accept the list index and the enum value are converted directly into each
        // other, so the item order must follow the enum.
        ui.bookForPairComboBox->setCurrentIndex(static_cast<int>(books.pairSelectType));
        // The fixed opening is kept per chess variant. Without an entry for the current one, both
        // fields stay empty.
        auto it = books.fenMovesMap.find(quorvel::chessVariant);
        if (it != books.fenMovesMap.end()) {
            ui.alloneFenLineEdit->setText(QString::fromLatin1(it->second.fen.c_str()));
            ui.alloneSanMoveLineEdit->setText(QString::fromLatin1(it->second.moves.c_str()));
        }
    } catch (const std::exception& e) {
        std::cerr << "Error: Exception when parsing json file - " << e.what() << std::endl;
    }

    ui.bookMngWidget->setPurpose(true);
    setupUI();
}

void TourBookDlg::buildForm()
{
    resize(439, 329);
    auto layout = new QVBoxLayout(this);

    auto typeFrame = new QFrame(this);
    typeFrame->setFrameShape(QFrame::StyledPanel);
    auto typeForm = new QFormLayout(typeFrame);
    ui.label_22 = named<QLabel>(typeFrame, "label_22");
    ui.openingSelectTypeComboBox = named<QComboBox>(typeFrame, "openingSelectTypeComboBox");
    ui.openingSelectTypeComboBox->setMinimumWidth(160);
    // The items are still empty when the box is built, so a minimum length gives it a usable
    // width.
    ui.openingSelectTypeComboBox->setMinimumContentsLength(8);
    // Placeholders for indexes 0 to 2. The texts come from languageChange, whose setItemText works
    // only on items that exist.
    ui.openingSelectTypeComboBox->addItems({QString(), QString(), QString()});
    ui.infoLabel = named<QLabel>(typeFrame, "infoLabel");
    QFont italic = ui.infoLabel->font();
    italic.setItalic(true);
    ui.infoLabel->setFont(italic);
    ui.infoLabel->setAlignment(Qt::AlignCenter);
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto typeBox = new QVBoxLayout;
    typeBox->addWidget(ui.openingSelectTypeComboBox);
    typeBox->addWidget(ui.infoLabel);
    typeForm->addRow(ui.label_22, typeBox);
    ui.label_23 = named<QLabel>(typeFrame, "label_23");
    ui.bookForPairComboBox = named<QComboBox>(typeFrame, "bookForPairComboBox");
    ui.bookForPairComboBox->addItems({QString(), QString(), QString()});
    typeForm->addRow(ui.label_23, ui.bookForPairComboBox);
    layout->addWidget(typeFrame);

    auto openingFrame = new QFrame(this);
    openingFrame->setFrameShape(QFrame::StyledPanel);
    auto openingForm = new QFormLayout(openingFrame);
    ui.alloneFenLabel = named<QLabel>(openingFrame, "alloneFenLabel");
    ui.alloneFenLineEdit = named<QLineEdit>(openingFrame, "alloneFenLineEdit");
    ui.alloneFenLineEdit->setClearButtonEnabled(true);
    ui.alloneSanMoveLabel = named<QLabel>(openingFrame, "alloneSanMoveLabel");
    ui.alloneSanMoveLineEdit = named<QLineEdit>(openingFrame, "alloneSanMoveLineEdit");
    ui.alloneSanMoveLineEdit->setClearButtonEnabled(true);
    openingForm->addRow(ui.alloneFenLabel, ui.alloneFenLineEdit);
    openingForm->addRow(ui.alloneSanMoveLabel, ui.alloneSanMoveLineEdit);
    layout->addWidget(openingFrame);

    auto bookFrame = new QFrame(this);
    bookFrame->setFrameShape(QFrame::StyledPanel);
    auto bookLayout = new QVBoxLayout(bookFrame);
    ui.bookMngWidget = named<BookMngWidget>(bookFrame, "bookMngWidget");
    bookLayout->addWidget(ui.bookMngWidget);
    // The stretch of 1 gives extra window height to the book list; the frames above have none.
    layout->addWidget(bookFrame, 1);

    auto okRow = new QHBoxLayout;
    okRow->addStretch();
    ui.okBtn = named<QPushButton>(this, "okBtn");
    okRow->addWidget(ui.okBtn);
    okRow->addStretch();
    layout->addLayout(okRow);
}

void TourBookDlg::languageChange()
{
    setWindowTitle(tr("Tournament Opening Books"));
    ui.label_22->setText(tr("Select type:"));
    // The selection is put back after the renaming, including -1, which leaves the box without a
    // selected item.
    const int selectType = ui.openingSelectTypeComboBox->currentIndex();
    ui.openingSelectTypeComboBox->setItemText(0, tr("All new"));
    ui.openingSelectTypeComboBox->setItemText(1, tr("All new in sequence"));
    ui.openingSelectTypeComboBox->setItemText(2, tr("One opening for all games"));
    ui.openingSelectTypeComboBox->setCurrentIndex(selectType);
    ui.openingSelectTypeComboBox->setToolTip(
        tr("all new: a new opening for a new game; all new in sequence: an opening in sequence (for PGN, EPD books) "
           "for a new game; one for all: one opening for all games; one for each pair: a player pair uses one "
           "opening"));
    ui.label_23->setText(tr("For a pair:"));
    ui.bookForPairComboBox->setItemText(0, tr("No special"));
    ui.bookForPairComboBox->setItemText(1, tr("One for all games"));
    ui.bookForPairComboBox->setItemText(2, tr("One for 2 games"));
    ui.alloneFenLabel->setText(tr("FEN:"));
    ui.alloneFenLabel->setToolTip(tr("Use FEN for all matches"));
    ui.alloneFenLineEdit->setPlaceholderText(tr("FEN used as opening for all games"));
    ui.alloneSanMoveLabel->setText(tr("SAN moves:"));
    ui.alloneSanMoveLabel->setToolTip(tr("Use SAN moves for all matches"));
    ui.alloneSanMoveLineEdit->setPlaceholderText(tr("SAN moves used as opening for all games"));
    ui.alloneFenLineEdit->setToolTip(ui.alloneFenLabel->toolTip());
    ui.alloneSanMoveLineEdit->setToolTip(ui.alloneSanMoveLabel->toolTip());
    ui.okBtn->setText(tr("OK"));
    // The hint is translated text as well, so it is set again here.
    setupUI();
}

// Derives the state of the pair box and the hint from the selected type alone, so it can be called
// at any time after buildForm.
void TourBookDlg::setupUI()
{
    // An index of -1 passes through the minimum unchanged: the pair box stays enabled and no hint
    // is shown.
    const int index = std::min(ui.openingSelectTypeComboBox->currentIndex(), 2);
    // With index 2 one opening serves all games, which leaves nothing to choose for a pair.
    ui.bookForPairComboBox->setEnabled(index != 2);
    QString hint;
    if (index == 0) hint = tr("(A new opening for a new game)");
    else if (index == 1) hint = tr("(Sequently set opening, works well with PGN, EPD books only)");
    ui.infoLabel->setText(hint);
    ui.infoLabel->setVisible(!hint.isEmpty());
}

// Returns an empty string when the opening can be used, otherwise the message to show. It works on
// a board of its own and changes neither the form nor the tournament.
QString TourBookDlg::checkOpening(const QString& fen, const QString& moves)
{
    // Two empty fields mean that no fixed opening is wanted, which is a valid choice.
    if (fen.isEmpty() && moves.isEmpty()) return QString();
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::chessVariant));
    if (!board) return tr("Error: opening FEN is invalid");
    const std::string fenText = fen.toStdString();
    board->newGame(fenText);
    // A position with the side that has just moved still in check is no
    // position a game can reach.
    if (!fen.isEmpty() && (!board->isValid() || board->isIncheck(quorvel::xSide(board->side)))) {
        return tr("Error: opening FEN is invalid");
    }
    if (!moves.isEmpty()) {
        quorvel::PgnRecord record;
        // The record carries the same FEN as the board, so the moves are read from the typed
        // position.
        record.fen = fenText;
        record.moves = moves.toStdString();
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, 17);
        // Counting errors is not enough: text that yields no move at all could leave the count at
        // zero, and the empty move list catches that.
        if (board->moveErrorCount > 0 || board->histList.empty()) return tr("Error: opening SAN string is invalid");
    }
    return QString();
}

// Replaces QDialog::accept for the OK button, so the dialog closes only when the last line is
// reached.
void TourBookDlg::accept()
{
    const int selectType = ui.openingSelectTypeComboBox->currentIndex();
    const auto storedSelectType = tourMng.bookMng.selectType;
    // No selected item gives -1, which is not a valid type to cast, so the stored type is passed
    // instead. The pair index is read even when its box is disabled, so that choice is kept for a
    // later change of type.
    tourMng.setOpeningSelectTypes(selectType >= 0 ? static_cast<quorvel::BookSelectType>(selectType) : storedSelectType,
                                  static_cast<quorvel::BookPairSelectType>(ui.bookForPairComboBox->currentIndex()));

    // After trimming, a field with nothing but spaces counts as empty.
    const QString fen = ui.alloneFenLineEdit->text().trimmed();
    const QString moves = ui.alloneSanMoveLineEdit->text().trimmed();
    const QString refusal = checkOpening(fen, moves);
    if (!refusal.isEmpty()) {
        prompts::critical(this, tr("Error"), refusal);
        // Leaves the dialog open with the typed text, so the user can correct it; the fixed
        // opening is not replaced and save is not reached.
        return;
    }

    try {
        quorvel::FenMoves opening;
        opening.variant = quorvel::chessVariant;
        opening.setup(fen.toStdString(), moves.toStdString());
        // Either part is enough to count as an opening. With both empty, a null pointer tells
        // tourMng that there is no fixed opening for this variant. The object is local, so its
        // address is valid only during the call.
        const bool used = !opening.fen.empty() || !opening.hist.empty();
        tourMng.setFixedOpening(quorvel::chessVariant, used ? &opening : nullptr);
    } catch (const std::exception& e) {
        std::cerr << "Error: Exception when parsing json file - " << e.what() << std::endl;
    }

    tourMng.save();
    // The base class is named explicitly, since a plain accept() would call this method again
    // without end.
    QDialog::accept();
}
