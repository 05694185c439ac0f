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

TourBookDlg::TourBookDlg(QWidget* parent) : MyDialog(parent, QString())
{
    resize(439, 329);
    auto layout = new QVBoxLayout(this);

    auto typeFrame = new QFrame(this);
    typeFrame->setFrameShape(QFrame::StyledPanel);
    auto typeForm = new QFormLayout(typeFrame);
    label_22 = new QLabel(typeFrame);
    openingSelectTypeComboBox = new QComboBox(typeFrame);
    openingSelectTypeComboBox->setObjectName("openingSelectTypeComboBox");
    openingSelectTypeComboBox->setMinimumWidth(160);
    openingSelectTypeComboBox->setMinimumContentsLength(8);
    openingSelectTypeComboBox->addItems({QString(), QString(), QString()});
    infoLabel = new QLabel(typeFrame);
    infoLabel->setObjectName("infoLabel");
    QFont italic = infoLabel->font();
    italic.setItalic(true);
    infoLabel->setFont(italic);
    infoLabel->setAlignment(Qt::AlignCenter);
    infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto typeBox = new QVBoxLayout;
    typeBox->addWidget(openingSelectTypeComboBox);
    typeBox->addWidget(infoLabel);
    typeForm->addRow(label_22, typeBox);
    label_23 = new QLabel(typeFrame);
    bookForPairComboBox = new QComboBox(typeFrame);
    bookForPairComboBox->setObjectName("bookForPairComboBox");
    bookForPairComboBox->addItems({QString(), QString(), QString()});
    typeForm->addRow(label_23, bookForPairComboBox);
    layout->addWidget(typeFrame);

    auto openingFrame = new QFrame(this);
    openingFrame->setFrameShape(QFrame::StyledPanel);
    auto openingForm = new QFormLayout(openingFrame);
    alloneFenLabel = new QLabel(openingFrame);
    alloneFenLineEdit = new QLineEdit(openingFrame);
    alloneFenLineEdit->setObjectName("alloneFenLineEdit");
    alloneFenLineEdit->setClearButtonEnabled(true);
    alloneSanMoveLabel = new QLabel(openingFrame);
    alloneSanMoveLineEdit = new QLineEdit(openingFrame);
    alloneSanMoveLineEdit->setObjectName("alloneSanMoveLineEdit");
    alloneSanMoveLineEdit->setClearButtonEnabled(true);
    openingForm->addRow(alloneFenLabel, alloneFenLineEdit);
    openingForm->addRow(alloneSanMoveLabel, alloneSanMoveLineEdit);
    layout->addWidget(openingFrame);

    auto bookFrame = new QFrame(this);
    bookFrame->setFrameShape(QFrame::StyledPanel);
    auto bookLayout = new QVBoxLayout(bookFrame);
    bookMngWidget = new BookMngWidget(bookFrame);
    bookLayout->addWidget(bookMngWidget);
    layout->addWidget(bookFrame, 1);

    auto okRow = new QHBoxLayout;
    okRow->addStretch();
    okBtn = new QPushButton(this);
    okBtn->setObjectName("okBtn");
    okRow->addWidget(okBtn);
    okRow->addStretch();
    layout->addLayout(okRow);

    languageChange();

    connect(openingSelectTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TourBookDlg::setupUI);
    connect(okBtn, &QPushButton::clicked, this, &TourBookDlg::accept);

    try {
        const quorvel::BookMng& books = tourMng.bookMng;
        // The type "none" is not offered: the box then shows no item, and OK
        // keeps the type.
        const int selectType = static_cast<int>(books.selectType);
        openingSelectTypeComboBox->setCurrentIndex(selectType < openingSelectTypeComboBox->count() ? selectType : -1);
        bookForPairComboBox->setCurrentIndex(static_cast<int>(books.pairSelectType));
        auto it = books.fenMovesMap.find(quorvel::chessVariant);
        if (it != books.fenMovesMap.end()) {
            alloneFenLineEdit->setText(QString::fromLatin1(it->second.fen.c_str()));
            alloneSanMoveLineEdit->setText(QString::fromLatin1(it->second.moves.c_str()));
        }
    } catch (const std::exception& e) {
        std::cerr << "Error: Exception when parsing json file - " << e.what() << std::endl;
    }

    bookMngWidget->setPurpose(true);
    setupUI();
}

void TourBookDlg::languageChange()
{
    setWindowTitle(tr("Tournament Opening Books"));
    label_22->setText(tr("Select type:"));
    const int selectType = openingSelectTypeComboBox->currentIndex();
    openingSelectTypeComboBox->setItemText(0, tr("All new"));
    openingSelectTypeComboBox->setItemText(1, tr("All new in sequence"));
    openingSelectTypeComboBox->setItemText(2, tr("One opening for all games"));
    openingSelectTypeComboBox->setCurrentIndex(selectType);
    openingSelectTypeComboBox->setToolTip(
        tr("all new: a new opening for a new game; all new in sequence: an opening in sequence (for PGN, EPD books) "
           "for a new game; one for all: one opening for all games; one for each pair: a player pair uses one "
           "opening"));
    label_23->setText(tr("For a pair:"));
    bookForPairComboBox->setItemText(0, tr("No special"));
    bookForPairComboBox->setItemText(1, tr("One for all games"));
    bookForPairComboBox->setItemText(2, tr("One for 2 games"));
    alloneFenLabel->setText(tr("FEN:"));
    alloneFenLabel->setToolTip(tr("Use FEN for all matches"));
    alloneFenLineEdit->setPlaceholderText(tr("FEN used as opening for all games"));
    alloneSanMoveLabel->setText(tr("SAN moves:"));
    alloneSanMoveLabel->setToolTip(tr("Use SAN moves for all matches"));
    alloneSanMoveLineEdit->setPlaceholderText(tr("SAN moves used as opening for all games"));
    alloneFenLineEdit->setToolTip(alloneFenLabel->toolTip());
    alloneSanMoveLineEdit->setToolTip(alloneSanMoveLabel->toolTip());
    okBtn->setText(tr("OK"));
    setupUI();
}

void TourBookDlg::setupUI()
{
    const int index = std::min(openingSelectTypeComboBox->currentIndex(), 2);
    bookForPairComboBox->setEnabled(index != 2);
    QString hint;
    if (index == 0) hint = tr("(A new opening for a new game)");
    else if (index == 1) hint = tr("(Sequently set opening, works well with PGN, EPD books only)");
    infoLabel->setText(hint);
    infoLabel->setVisible(!hint.isEmpty());
}

QString TourBookDlg::checkOpening(const QString& fen, const QString& moves)
{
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
        record.fen = fenText;
        record.moves = moves.toStdString();
        board->fromMoveList(record, quorvel::Notation::san, quorvel::moveFormat, 17);
        if (board->moveErrorCount > 0 || board->histList.empty()) return tr("Error: opening SAN string is invalid");
    }
    return QString();
}

void TourBookDlg::accept()
{
    const int selectType = openingSelectTypeComboBox->currentIndex();
    const auto storedSelectType = tourMng.bookMng.selectType;
    tourMng.setOpeningSelectTypes(selectType >= 0 ? static_cast<quorvel::BookSelectType>(selectType) : storedSelectType,
                                  static_cast<quorvel::BookPairSelectType>(bookForPairComboBox->currentIndex()));

    const QString fen = alloneFenLineEdit->text().trimmed();
    const QString moves = alloneSanMoveLineEdit->text().trimmed();
    const QString refusal = checkOpening(fen, moves);
    if (!refusal.isEmpty()) {
        prompts::critical(this, tr("Error"), refusal);
        return;
    }

    try {
        quorvel::FenMoves opening;
        opening.variant = quorvel::chessVariant;
        opening.setup(fen.toStdString(), moves.toStdString());
        const bool used = !opening.fen.empty() || !opening.hist.empty();
        tourMng.setFixedOpening(quorvel::chessVariant, used ? &opening : nullptr);
    } catch (const std::exception& e) {
        std::cerr << "Error: Exception when parsing json file - " << e.what() << std::endl;
    }

    tourMng.save();
    QDialog::accept();
}
