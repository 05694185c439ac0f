/*
 * Edits a chess position by changing the scene's show board directly, with the controls acting as
 * a second view of that board. Piece labels, buttons and the side choice go through the scene's
 * editingDuty(), while castle rights and counters are written here under the board lock and
 * announced with signalEditModified. That signal leads back to updateUi(), which first repairs
 * castle rights and the en-passant square and then copies the board's state into the controls;
 * signalDataChanged follows for the owner. Because refreshing a control can itself fire a signal,
 * each control needs a way to keep that loop from running on.
 */
#include "dialogs/positioneditor/editwidget.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "board/scene/scene.h"
#include "core/board/chessboard.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "panels/boardview/boardviews.h"
#include "uikit/icons/iconlookup.h"

using quorvel::Side;

namespace {

// Piece types offered by the bar, by variant (xiangqi, jieqi, standard,
// Chess960); the variants without rules of their own get the chess pieces.
int pieceTypeCount(quorvel::ChessVariant variant)
{
    switch (variant) {
    case quorvel::ChessVariant::xiangqi: return 7;
    case quorvel::ChessVariant::jeiqi: return 8;
    default: return 6;
    }
}

// Null for a missing board and for variants outside the chess family, which have no castle rights
// or en-passant square to look after; the two checkAndFix methods stop on that null.
quorvel::ChessBoard* chessBoard(quorvel::BoardCore* board)
{
    if (!board || !quorvel::isChessFamily(board->variant)) return nullptr;
    return dynamic_cast<quorvel::ChessBoard*>(board);
}

// A negative square means "no such square" and holds nothing. The upper end is not tested, so
// callers must pass a square that lies on the board.
bool holds(const quorvel::BoardCore* board, int square, int type, Side side)
{
    if (square < 0) return false;
    const auto& p = board->pieces[size_t(square)];
    return p.type == type && p.side == side;
}

}  // namespace

EditWidget::EditWidget(QWidget* parent)
    : QWidget(parent)
{
    buildForm();
    languageChange();
    // The bar is built for the variant current at construction. It needs the scene, and so must
    // come after buildForm().
    createPieceBtns(quorvel::chessVariant);
    if (!quorvel::isChessFamily(quorvel::chessVariant)) {
        for (QCheckBox* box : {ui.whiteOOCheckBox, ui.whiteOOOCheckBox, ui.blackOOCheckBox, ui.blackOOOCheckBox}) box->hide();
    }

    // The scene is the context object of these connections, so they end with it and the captured
    // pointer is not used after its death. The side buttons listen to clicked, which setChecked()
    // does not emit; updateUi() can therefore move the selection without sending another edit to
    // the scene.
    Scene* s = scene();
    connect(ui.fullBtn, &QPushButton::clicked, s, [s]() { s->editingDuty(2, -1, Side::none, -1); });
    connect(ui.clearBtn, &QPushButton::clicked, s, [s]() { s->editingDuty(1, -1, Side::none, -1); });
    connect(ui.rotateBtn, &QPushButton::clicked, s, [s]() { s->editingDuty(6, -1, Side::none, -1); });
    connect(ui.flipColorBtn, &QPushButton::clicked, s, [s]() { s->editingDuty(7, -1, Side::none, -1); });
    connect(ui.rotateBoardBtn, &QToolButton::clicked, s, [s]() { s->flip(); });
    connect(ui.whiteRadioButton, &QRadioButton::clicked, s, [s]() { s->editingDuty(5, -1, Side::white, -1); });
    connect(ui.blackRadioButton, &QRadioButton::clicked, s, [s]() { s->editingDuty(5, -1, Side::black, -1); });
    connect(ui.whiteOOCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { setCastleRight(Side::white, quorvel::ChessBoard::CastleKingSide, on); });
    connect(ui.whiteOOOCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { setCastleRight(Side::white, quorvel::ChessBoard::CastleQueenSide, on); });
    connect(ui.blackOOCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { setCastleRight(Side::black, quorvel::ChessBoard::CastleKingSide, on); });
    connect(ui.blackOOOCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { setCastleRight(Side::black, quorvel::ChessBoard::CastleQueenSide, on); });
    // Runs for changes made by the user: updateUi() blocks the box's signals while it sets the
    // value. The signal emitted at the end brings the refresh and tells the owner, so neither is
    // called here directly.
    connect(ui.halfMoveSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        // The board keeps the FEN's fifth field as it stands.
        quorvel::withBoardLocked(showBoard(), [value](quorvel::BoardCore& board) { board.quietCnt = value; });
        emit scene()->signalEditModified();
    });
    connect(ui.moveCountSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        quorvel::withBoardLocked(showBoard(), [value](quorvel::BoardCore& board) { board.startFullMove = value; });
        emit scene()->signalEditModified();
    });

    ui.boardViewWidget->hideAllBtns();
    ui.boardViewWidget->setPurpose(boardPurposeEditor);
    // The refresh comes first, so whoever listens to signalDataChanged and asks for the FEN or the
    // validity gets a position whose castle rights and en-passant square are already repaired.
    connect(s, &Scene::signalEditModified, this, [this]() {
        updateUi();
        emit signalDataChanged();
    });
    updateUi();
}

EditWidget::~EditWidget()
{
    // The labels were created without a parent and were given the scene. Deleting them here,
    // before the base class destroys the child widgets, lets them go while the board view still
    // exists; a deleted child also leaves its parent's list, so it is not deleted twice.
    qDeleteAll(pieceLabels);
}

void EditWidget::buildForm()
{
    resize(433, 321);
    ui.buttonGridLayout = new QGridLayout;
    ui.buttonGridLayout->setObjectName("buttonGridLayout");
    auto bar = new QVBoxLayout;
    bar->addLayout(ui.buttonGridLayout);
    bar->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    ui.boardViewWidget = new EditBoardViewWidget(this);
    ui.boardViewWidget->setObjectName("boardViewWidget");
    ui.boardViewWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto top = new QHBoxLayout;
    top->addLayout(bar);
    top->addWidget(ui.boardViewWidget, 1);

    ui.whiteRadioButton = new QRadioButton(this);
    ui.whiteRadioButton->setObjectName("whiteRadioButton");
    ui.whiteRadioButton->setChecked(true);
    ui.blackRadioButton = new QRadioButton(this);
    ui.blackRadioButton->setObjectName("blackRadioButton");
    ui.halfMoveSpinBox = new QSpinBox(this);
    ui.halfMoveSpinBox->setObjectName("halfMoveSpinBox");
    ui.halfMoveSpinBox->setRange(0, 50);
    ui.halfMoveSpinBox->setMinimumWidth(40);
    ui.moveCountSpinBox = new QSpinBox(this);
    ui.moveCountSpinBox->setObjectName("moveCountSpinBox");
    ui.moveCountSpinBox->setRange(1, 2000);
    ui.moveCountSpinBox->setMinimumWidth(50);
    ui.rotateBoardBtn = new QToolButton(this);
    ui.rotateBoardBtn->setObjectName("rotateBoardBtn");
    ui.rotateBoardBtn->setIcon(IconLookup::icon(":/flip@2x.png"));
    auto sideRow = new QHBoxLayout;
    sideRow->addWidget(ui.whiteRadioButton);
    sideRow->addWidget(ui.blackRadioButton);
    ui.halfMoveLabel = new QLabel(this);
    ui.halfMoveLabel->setObjectName("halfMoveLabel");
    sideRow->addWidget(ui.halfMoveLabel);
    sideRow->addWidget(ui.halfMoveSpinBox);
    ui.moveCountLabel = new QLabel(this);
    ui.moveCountLabel->setObjectName("moveCountLabel");
    sideRow->addWidget(ui.moveCountLabel);
    sideRow->addWidget(ui.moveCountSpinBox);
    sideRow->addWidget(ui.rotateBoardBtn);
    sideRow->addStretch();

    ui.whiteOOCheckBox = new QCheckBox(this);
    ui.whiteOOCheckBox->setObjectName("whiteOOCheckBox");
    ui.whiteOOOCheckBox = new QCheckBox(this);
    ui.whiteOOOCheckBox->setObjectName("whiteOOOCheckBox");
    ui.blackOOCheckBox = new QCheckBox(this);
    ui.blackOOCheckBox->setObjectName("blackOOCheckBox");
    ui.blackOOOCheckBox = new QCheckBox(this);
    ui.blackOOOCheckBox->setObjectName("blackOOOCheckBox");
    auto castleRow = new QHBoxLayout;
    for (QCheckBox* box : {ui.whiteOOCheckBox, ui.whiteOOOCheckBox, ui.blackOOCheckBox, ui.blackOOOCheckBox}) {
        castleRow->addWidget(box);
    }
    castleRow->addStretch();

    ui.rotateBtn = new QPushButton(this);
    ui.rotateBtn->setObjectName("rotateBtn");
    ui.flipColorBtn = new QPushButton(this);
    ui.flipColorBtn->setObjectName("flipColorBtn");
    ui.fullBtn = new QPushButton(this);
    ui.fullBtn->setObjectName("fullBtn");
    ui.clearBtn = new QPushButton(this);
    ui.clearBtn->setObjectName("clearBtn");
    auto buttonRow = new QHBoxLayout;
    for (QPushButton* b : {ui.rotateBtn, ui.flipColorBtn, ui.fullBtn, ui.clearBtn}) buttonRow->addWidget(b);

    auto whole = new QVBoxLayout(this);
    whole->addLayout(top, 1);
    whole->addLayout(sideRow);
    whole->addLayout(castleRow);
    whole->addLayout(buttonRow);
}

void EditWidget::languageChange()
{
    ui.whiteRadioButton->setText(tr("white"));
    ui.blackRadioButton->setText(tr("black"));
    ui.halfMoveLabel->setText(tr("half moves:"));
    ui.moveCountLabel->setText(tr("#moves:"));
    ui.whiteOOCheckBox->setText(tr("white O-O"));
    ui.whiteOOOCheckBox->setText(tr("white O-O-O"));
    ui.blackOOCheckBox->setText(tr("black O-O"));
    ui.blackOOOCheckBox->setText(tr("black O-O-O"));
    ui.rotateBtn->setText(tr("Flip vertically"));
    ui.flipColorBtn->setText(tr("Flip colours"));
    ui.fullBtn->setText(tr("Origin"));
    ui.clearBtn->setText(tr("Clear all"));
}

// Qt sends this event when a translator is installed or removed. None arrives for the texts of a
// new widget, which is why the constructor calls languageChange() itself.
void EditWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

Scene* EditWidget::scene() const
{
    return ui.boardViewWidget->scene();
}

// Asked anew at each use instead of being stored, so a board the scene has exchanged in the
// meantime is not reached through an old pointer.
quorvel::BoardCore* EditWidget::showBoard() const
{
    Scene* s = scene();
    return s ? s->getShowBoard() : nullptr;
}

// Types count from 1 and serve as the grid row too, so row 0 stays empty; white goes into column 0
// and black into column 1. With six types that makes twelve labels, in rows 1 to 6. A label
// reports a piece type, a side and a target square, which become one edit of the scene's board.
void EditWidget::createPieceBtns(quorvel::ChessVariant variant)
{
    int count = pieceTypeCount(variant);
    if (count < 2) count = 1;
    for (int type = 1; type <= count; type++) {
        for (Side side : {Side::white, Side::black}) {
            auto label = new PieceImgLabel(scene(), type, side);
            ui.buttonGridLayout->addWidget(label, type, side == Side::white ? 0 : 1);
            connect(label, &PieceImgLabel::signalAddNewPiece, this, [this](int pieceType, Side pieceSide, int square) {
                scene()->editingDuty(3, pieceType, pieceSide, square);
                updateUi();
            });
            pieceLabels.append(label);
        }
    }
}

// Adds or removes a single right and keeps the side's other one. White's rights are in slot 1 and
// black's in slot 0. Whether the right suits the position is not decided here: the signal leads to
// checkAndFixCastleRights(), which takes it away again if king or rook is not at home.
void EditWidget::setCastleRight(Side side, int right, bool on)
{
    auto board = chessBoard(showBoard());
    quorvel::withBoardLocked(board, [side, right, on](quorvel::ChessBoard& b) {
        auto& rights = b.castleRights[side == Side::white ? 1 : 0];
        rights = static_cast<int8_t>(on ? (rights | right) : (rights & ~right));
    });
    emit scene()->signalEditModified();
}

// Removes the rights the pieces no longer support and enables a box only where king and rook both
// stand at home. It never grants a right: putting the rook back enables the box, but the user has
// to tick it. Boxes start disabled, so the loop below has only the permitted ones to switch on.
void EditWidget::checkAndFixCastleRights(quorvel::BoardCore* core)
{
    auto board = chessBoard(core);
    if (!board) return;
    for (QCheckBox* box : {ui.whiteOOCheckBox, ui.whiteOOOCheckBox, ui.blackOOCheckBox, ui.blackOOOCheckBox}) {
        box->setEnabled(false);
    }
    int8_t rights[2];
    quorvel::withBoardLocked(board, [&rights](const quorvel::ChessBoard& b) {
        rights[0] = b.castleRights[0];
        rights[1] = b.castleRights[1];
    });
    struct Home {
        Side side;
        int king, queenRook, kingRook;
        QCheckBox* ooo;
        QCheckBox* oo;
    };
    // The home columns are the board's own: e, a and h on a standard board,
    // those of its start position on a Chess960 board.
    int columns[3];
    quorvel::withBoardLocked(board, [&columns](const quorvel::ChessBoard& b) {
        columns[0] = b.kingColumn;
        columns[1] = b.queenRookColumn;
        columns[2] = b.kingRookColumn;
    });
    // Turns a home column into a square, with black's home rank starting at 0 and white's at 56.
    // For column 4 the kings' squares are 4 and 60. A column outside 0 to 7 gives -1, which
    // holds() answers with false, so the right that depends on it is dropped.
    const auto onRank = [](int rankStart, int column) { return column >= 0 && column < 8 ? rankStart + column : -1; };
    const Home homes[2] = {
        {Side::white, onRank(56, columns[0]), onRank(56, columns[1]), onRank(56, columns[2]), ui.whiteOOOCheckBox,
         ui.whiteOOCheckBox},
        {Side::black, onRank(0, columns[0]), onRank(0, columns[1]), onRank(0, columns[2]), ui.blackOOOCheckBox,
         ui.blackOOCheckBox}};
    for (const Home& home : homes) {
        auto& r = rights[home.side == Side::white ? 1 : 0];
        // Both castlings need the king at home, so without it the two rights go together and both
        // boxes stay disabled, wherever the rooks are.
        if (!holds(board, home.king, quorvel::KING, home.side)) {
            r = 0;
            continue;
        }
        if (holds(board, home.queenRook, quorvel::ROOK, home.side)) {
            home.ooo->setEnabled(true);
        } else {
            r = static_cast<int8_t>(r & ~quorvel::ChessBoard::CastleQueenSide);
        }
        if (holds(board, home.kingRook, quorvel::ROOK, home.side)) {
            home.oo->setEnabled(true);
        } else {
            r = static_cast<int8_t>(r & ~quorvel::ChessBoard::CastleKingSide);
        }
    }
    // The board must have the repaired rights before the boxes are touched. A box that changes
    // calls setCastleRight() at once and so runs this method again, nested; that run reads the
    // board and would otherwise start from the old rights.
    quorvel::withBoardLocked(board, [&rights](quorvel::ChessBoard& b) {
        b.castleRights[0] = rights[0];
        b.castleRights[1] = rights[1];
    });
    // A box ticked here writes the same right back and refreshes once more,
    // which then finds nothing to change.
    ui.whiteOOCheckBox->setChecked(rights[1] & quorvel::ChessBoard::CastleKingSide);
    ui.whiteOOOCheckBox->setChecked(rights[1] & quorvel::ChessBoard::CastleQueenSide);
    ui.blackOOCheckBox->setChecked(rights[0] & quorvel::ChessBoard::CastleKingSide);
    ui.blackOOOCheckBox->setChecked(rights[0] & quorvel::ChessBoard::CastleQueenSide);
}

void EditWidget::checkAndFixEnpassant(quorvel::BoardCore* core)
{
    auto board = chessBoard(core);
    if (!board) return;
    // The editor has no control for the square: one that no longer fits the
    // position (a pawn of the side not to move just passed it, with it and
    // the square the pawn left empty) is dropped rather than kept stale.
    quorvel::withBoardLocked(board, [](quorvel::ChessBoard& b) {
        const int square = b.enpassant;
        if (square <= 0) return;
        // Squares count eight to a rank from black's side. For square 20, 20 >> 3 is 2, so a black
        // pawn must have come from 12 to 28, and white must be to move. For square 44 the rank is
        // 5: a white pawn went from 52 to 36, and black is to move.
        const bool passedByBlack = (square >> 3) == 2;
        const bool passedByWhite = (square >> 3) == 5;
        const Side mover = passedByBlack ? Side::black : Side::white;
        const int pawnAt = passedByBlack ? square + 8 : square - 8;
        const int origin = passedByBlack ? square - 8 : square + 8;
        // The rank test has to stay first: it limits the square to 16-23 or 40-47, and only then
        // are the squares eight before and after it sure to be on the board.
        const bool fits = (passedByBlack || passedByWhite) && b.side == quorvel::xSide(mover) &&
                          holds(&b, pawnAt, quorvel::PAWN, mover) &&
                          b.pieces[size_t(square)].type == quorvel::EMPTY &&
                          b.pieces[size_t(origin)].type == quorvel::EMPTY;
        if (!fits) b.enpassant = -1;
    });
}

void EditWidget::updateUi()
{
    quorvel::BoardCore* board = showBoard();
    if (!board) return;
    checkAndFixCastleRights(board);
    checkAndFixEnpassant(board);
    // Radio buttons under one parent exclude each other, and Qt ignores unchecking the selected
    // one. For black to move the first call thus changes nothing, and the second selects black and
    // releases white.
    ui.whiteRadioButton->setChecked(board->side == Side::white);
    ui.blackRadioButton->setChecked(board->side == Side::black);
    {
        // The box holds 0 to 50 and clamps what it is given. With its signals blocked, a board
        // count of 80 shows as 50 and stays 80 on the board; unblocked, the handler would write
        // the 50 back and start another refresh.
        const QSignalBlocker blocker(ui.halfMoveSpinBox);
        ui.halfMoveSpinBox->setValue(board->quietCnt);
    }
    {
        // Blocked for the same reason, here with a range of 1 to 2000.
        const QSignalBlocker blocker(ui.moveCountSpinBox);
        ui.moveCountSpinBox->setValue(board->startFullMove);
    }
}

bool EditWidget::isBoardValid() const
{
    // The board's own check covers the kings, piece counts, pawns on the
    // end ranks, castle rights and the en-passant square.
    quorvel::BoardCore* board = showBoard();
    // The side that is not to move may not be in check, since its king could then be captured at
    // once. The order matters: the check test is reached only when positionError() had nothing to
    // report.
    return board && board->positionError().empty() && !board->isIncheck(quorvel::xSide(board->side));
}

QString EditWidget::getFenString()
{
    quorvel::BoardCore* board = showBoard();
    return board ? QString::fromStdString(board->getFen(false, false)) : QString();
}

// Reads the FEN on a temporary board of the current variant and hands that to the view for
// display. The temporary is destroyed at the end of the block, so nothing may hold on to it here.
void EditWidget::setupStartingFen(const QString& fen)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::chessVariant));
    if (board) {
        board->newGame(fen.toStdString());
        ui.boardViewWidget->showBoard(board.get(), -1);
    }
    // Done even when no board could be created: the controls then show the position that was there
    // before, and the owner is notified all the same.
    updateUi();
    emit signalDataChanged();
}
