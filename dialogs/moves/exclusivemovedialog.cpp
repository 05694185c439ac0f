/*
 * Lists the legal moves of a position with tick boxes, to restrict a search to the ticked ones.
 * Given a board, the dialog only collects the choice, which the caller reads through
 * getAcceptedMoveList(). Without one it works on a clone of the main game's board, and accept()
 * hands the choice to the player to move and to the engine of an on-the-fly analysis. List rows,
 * `items` and `moveList` share one index, so their order must stay the same. The game's id and
 * position are noted on opening and compared again before anything is applied.
 */
#include "dialogs/moves/exclusivemovedialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "core/board/boardcore.h"
#include "engine/player/compplayer.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "panels/boardview/boardviews.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

ExclusiveMoveDialog::ExclusiveMoveDialog(quorvel::BoardCore* givenBoard, QSet<uint>* moves, QWidget* parent)
    : MyDialog(parent, QString())
{
    buildForm();
    connect(ui.tickAllBtn, &QPushButton::clicked, this, &ExclusiveMoveDialog::tickAll);
    connect(ui.clearBtn, &QPushButton::clicked, this, &ExclusiveMoveDialog::clearAll);
    languageChange();

    if (givenBoard) {
        ui.guideLabel0->hide();
        ui.guideLabel1->hide();
        board = givenBoard;
    } else {
        mainGameMode = true;
        const quorvel::Game* game = WindowServices::currentMainGame();
        if (game && game->getBoard()) {
            // A clone keeps the list and its move texts tied to the position at opening, even if
            // the main game moves on while the dialog is open. `board` only points into ownBoard
            // here, while a board given by the caller stays the caller's.
            ownBoard.reset(quorvel::Game::cloneBoardFrom(game->getBoard()));
            board = ownBoard.get();
            gameIdNumber = game->getIdNumber();
            position = quorvel::keyAndPlies(board);
        }
    }
    if (board) fillList(board, moves);
    // Connected after the list is filled, so row changes during filling show no preview.
    connect(ui.listWidget, &QListWidget::currentRowChanged, this, &ExclusiveMoveDialog::showPreview);
}

ExclusiveMoveDialog::~ExclusiveMoveDialog()
{
    // The list widget owns the items and clear() deletes them; the pointers left in `items` are
    // then dropped without being used.
    ui.listWidget->clear();
    items.clear();
}

uint ExclusiveMoveDialog::moveCode(const quorvel::MoveFull& move)
{
    // Packs the move into one number: `from` in bits 0 to 6, `dest` from bit 7, `promotion` from
    // 14, the piece's type from 18 and its side from 22. Squares must stay below 128, and
    // promotion and type below 16, or the fields overlap. From 12 to 28 with type 1 and the rest 0
    // gives 12 + 3584 + 262144 = 265740. A set passed to the constructor must hold codes built
    // this way.
    return uint(move.from) | uint(move.dest) << 7 | uint(move.promotion) << 14 | uint(move.piece.type) << 18 |
           uint(move.piece.side) << 22;
}

void ExclusiveMoveDialog::buildForm()
{
    resize(425, 462);
    setWindowIcon(IconLookup::icon(":/exclusive@2x.png"));
    auto layout = new QVBoxLayout(this);
    ui.label = new QLabel(this);
    layout->addWidget(ui.label);
    auto middle = new QHBoxLayout;
    ui.listWidget = named<QListWidget>(this, "listWidget");
    ui.listWidget->setFixedWidth(110);
    ui.listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.listWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    middle->addWidget(ui.listWidget);
    ui.boardViewWidget = named<EmbededBoardViewWidget>(this, "boardViewWidget");
    ui.boardViewWidget->setPurpose(boardPurposeExclusion);
    ui.boardViewWidget->hideAllBtns();
    ui.boardViewWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    middle->addWidget(ui.boardViewWidget, 1);
    layout->addLayout(middle, 1);

    auto buttons = new QHBoxLayout;
    ui.tickAllBtn = named<QPushButton>(this, "tickAllBtn");
    ui.clearBtn = named<QPushButton>(this, "clearBtn");
    for (QPushButton* b : {ui.tickAllBtn, ui.clearBtn}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    ui.guideLabel0 = named<QLabel>(this, "guideLabel0");
    ui.guideLabel1 = named<QLabel>(this, "guideLabel1");
    for (QLabel* l : {ui.guideLabel0, ui.guideLabel1}) {
        l->setWordWrap(true);
        layout->addWidget(l);
    }
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void ExclusiveMoveDialog::languageChange()
{
    setWindowTitle(tr("Inclusive searching moves"));
    ui.label->setText(tr("All legal moves:"));
    ui.tickAllBtn->setText(tr("Tick all"));
    ui.clearBtn->setText(tr("Clear all"));
    ui.guideLabel0->setText(tr("Unticked moves will be excluded from searching and making."));
    ui.guideLabel1->setText(tr("If they are changed, stop engines then search again to take effect."));
}

void ExclusiveMoveDialog::fillList(const quorvel::BoardCore* source, const QSet<uint>* disabled)
{
    ui.boardViewWidget->showBoard(source, -1);
    // Generated on a copy: genLegal makes and takes back moves.
    std::unique_ptr<quorvel::BoardCore> work(quorvel::Game::cloneBoardFrom(source));
    if (!work) return;
    work->genLegal(moveList, work->side, -1, -1, 0);

    // The moves the player to move already leaves out start unticked.
    std::vector<quorvel::Move> excluded;
    // With a board from the caller no player is asked, so `excluded` stays empty and every move
    // starts ticked.
    if (mainGameMode) {
        if (quorvel::Game* game = WindowServices::currentMainGame()) {
            if (const quorvel::Player* player = game->playerToMove()) {
                std::vector<std::string> texts;
                player->getSearchMoves(excluded, texts);
            }
        }
    }
    int number = 0;
    for (const quorvel::MoveFull& move : moveList) {
        bool ticked = true;
        for (const quorvel::Move& out : excluded) {
            if (out.from == move.from && out.dest == move.dest) ticked = false;
        }
        auto item = new QListWidgetItem(QString("%1) %2").arg(++number).arg(UiLib::moveToString(move, source->variant)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        // Without flags the item is greyed out and the user cannot change it, but it keeps its
        // check state. That is why getAcceptedMoveList() tests the flags as well as the tick.
        if (disabled && disabled->contains(moveCode(move))) item->setFlags(Qt::NoItemFlags);
        ui.listWidget->addItem(item);
        items.append(item);
    }
}

void ExclusiveMoveDialog::showPreview(int row)
{
    // The list reports row -1 when no item is current, which would be an invalid index below.
    if (row < 0 || row >= static_cast<int>(moveList.size())) return;
    const quorvel::MoveFull& move = moveList[static_cast<size_t>(row)];
    ui.boardViewWidget->showMove(move.from, move.dest, 0xffff0000u);
}

void ExclusiveMoveDialog::tickAll()
{
    for (QListWidgetItem* item : items) item->setCheckState(Qt::Checked);
}

void ExclusiveMoveDialog::clearAll()
{
    for (QListWidgetItem* item : items) {
        if (item->flags() != Qt::NoItemFlags) item->setCheckState(Qt::Unchecked);
    }
}

std::vector<quorvel::MoveFull> ExclusiveMoveDialog::getAcceptedMoveList()
{
    std::vector<quorvel::MoveFull> accepted;
    for (int i = 0; i < items.size() && i < static_cast<int>(moveList.size()); i++) {
        if (items[i]->flags() != Qt::NoItemFlags && items[i]->checkState() == Qt::Checked) {
            accepted.push_back(moveList[static_cast<size_t>(i)]);
        }
    }
    return accepted;
}

bool ExclusiveMoveDialog::samePosition() const
{
    const quorvel::Game* game = WindowServices::currentMainGame();
    // The id tells another game apart, and the key with the ply count tells whether this game has
    // moved on. With no main game the answer is false.
    return game && game->getIdNumber() == gameIdNumber && quorvel::keyAndPlies(game->getBoard()) == position;
}

void ExclusiveMoveDialog::accept()
{
    // Nothing is applied in this mode; the caller reads the ticks after the dialog closes.
    if (!mainGameMode) {
        QDialog::accept();
        return;
    }
    int ticked = 0;
    for (QListWidgetItem* item : items) ticked += item->checkState() == Qt::Checked;
    // Returning without closing leaves the dialog open, so the user can tick a move and try again.
    if (ticked == 0) {
        prompts::warning(this, tr("Error"), tr("All moves are unticked!"));
        return;
    }
    // The lists are only meaningful on the position they were made of.
    if (!samePosition()) {
        prompts::information(this, windowTitle(), tr("The position has changed; no moves were restricted."));
        reject();
        return;
    }
    quorvel::Game* game = WindowServices::currentMainGame();
    if (quorvel::Player* player = game ? game->playerToMove() : nullptr) {
        std::vector<quorvel::Move> excluded;
        std::vector<std::string> included;
        // With every move ticked both lists stay empty, and passing them on replaces an earlier
        // restriction with none. With 3 of 20 moves unticked, `excluded` gets 3 entries and
        // `included` 17.
        if (ticked < static_cast<int>(items.size())) {
            for (int i = 0; i < items.size() && i < static_cast<int>(moveList.size()); i++) {
                const quorvel::MoveFull& move = moveList[static_cast<size_t>(i)];
                if (items[i]->checkState() == Qt::Checked) {
                    // Ticked moves are kept as coordinate text and unticked ones as moves, because
                    // setSearchMoves() takes the two lists in these different forms.
                    included.push_back(board->toString_coordinate(move, quorvel::moveFormat));
                } else {
                    excluded.push_back(move);
                }
            }
        }
        // Both lists in one step: the engine's thread never sees half of it.
        player->setSearchMoves(excluded, included);
    }
    // The engine analysing the position searches the same moves, from now on.
    if (quorvel::CompPlayer* analyser = game && game->getGameType() == quorvel::GameType::onTheFlyAnalysis
                                            ? game->getAnalyser() : nullptr) {
        std::vector<quorvel::Move> excluded;
        std::vector<std::string> included;
        // The lists are read back from the player, so the analyser gets what the player now holds.
        // Without a player to move both stay empty.
        if (quorvel::Player* player = game->playerToMove()) player->getSearchMoves(excluded, included);
        analyser->setSearchMoves(excluded, included);
        // Called after setSearchMoves(), so the new lists are already in place when the analysis
        // is told to go.
        game->analysis_onfly_go(game->getBoard());
    }
    QDialog::accept();
    // Sent last, after the lists have been handed over, so a listener that asks for them finds the
    // new ones. The early returns above send nothing.
    CustomEventMng::doEmitCustomEvent(CustomEventType::exclusiveMovesChanged, 0);
}
