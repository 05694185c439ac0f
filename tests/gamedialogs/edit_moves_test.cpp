// "Inclusive searching moves" on the main game and on a given board, and
// the move evaluation symbol dialog.
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <QToolButton>

#include "common/promptrecorder.h"
#include "core/base/types.h"
#include "core/board/boardfactory.h"
#include "core/text/pgnreader.h"
#include "dialogs/moves/exclusivemovedialog.h"
#include "dialogs/moves/moveevaluationsymboldlg.h"
#include "engine/player/player.h"
#include "gamedialogsfixture.h"

namespace {

using gamedialogstest::GameDialogFixture;
using gamedialogstest::RecordingScene;

// The dialog has two modes. With a null board it lists the moves of the main game, and OK passes
// the ticks to the player to move as search limits. With a board and a set of taken moves it
// leaves the game alone, and the caller asks for the accepted moves. The helpers read the list by
// move text and the limits from the player.
class ExclusiveMovesTest : public GameDialogFixture {
protected:
    static QListWidget* listOf(ExclusiveMoveDialog& dlg) { return dlg.findChild<QListWidget*>("listWidget"); }
    static QPushButton* okOf(ExclusiveMoveDialog& dlg)
    {
        return dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    // The row of the move with that text ("e4", "Nf3").
    static QListWidgetItem* entry(ExclusiveMoveDialog& dlg, const QString& move)
    {
        QListWidget* list = listOf(dlg);
        for (int i = 0; i < list->count(); i++) {
            // A row reads "1) e4", and the part after the first ") " is "e4". It is compared in
            // full, so a longer move that contains the text does not match.
            if (list->item(i)->text().section(") ", 1) == move) return list->item(i);
        }
        return nullptr;
    }
    static void limitsOf(quorvel::Player* player, std::vector<quorvel::Move>& excluded,
                         std::vector<std::string>& included)
    {
        // Both vectors are outputs: the excluded moves as Move values, the included ones as
        // coordinate text such as "e2e4". One test passes the same vectors twice and relies on
        // their old content being replaced.
        player->getSearchMoves(excluded, included);
    }
};

TEST_F(ExclusiveMovesTest, TheStartPositionListsTwentyNumberedTickedMoves)
{
    openGame("", true);
    ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
    QListWidget* list = listOf(dlg);
    // Sixteen pawn moves and four knight moves.
    ASSERT_EQ(list->count(), 20);
    for (int i = 0; i < 20; i++) {
        EXPECT_TRUE(list->item(i)->text().startsWith(QString("%1) ").arg(i + 1))) << list->item(i)->text().toStdString();
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
    }
    EXPECT_NE(entry(dlg, "e4"), nullptr);
    EXPECT_NE(entry(dlg, "Nf3"), nullptr);
    // The guide label belongs to the main game mode; the board mode test expects it hidden.
    EXPECT_FALSE(dlg.findChild<QLabel*>("guideLabel0")->isHidden());
}

TEST_F(ExclusiveMovesTest, OneUntickedMoveLimitsThePlayerToMoveToTheOtherNineteen)
{
    RecordingScene* scene = openGame("", true);
    quorvel::Player* white = scene->getGame()->playerToMove();
    ASSERT_NE(white, nullptr);
    std::vector<int> events;
    // Ends the connection when the test ends. It is declared after the vector, so it is destroyed
    // first and the lambda cannot write to a vector that is gone.
    QObject context;
    QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &context,
                     [&events](CustomEvent event) { events.push_back(event.type); });
    {
        ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
        entry(dlg, "e4")->setCheckState(Qt::Unchecked);
        okOf(dlg)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    std::vector<quorvel::Move> excluded;
    std::vector<std::string> included;
    limitsOf(white, excluded, included);
    ASSERT_EQ(excluded.size(), 1u);
    // Squares count from a8 = 0 along each rank: e2 is 6 * 8 + 4 = 52 and e4 is 4 * 8 + 4 = 36.
    EXPECT_EQ(excluded[0].from, 52);
    EXPECT_EQ(excluded[0].dest, 36);
    // Limiting a move fills both lists: the one unticked move is excluded and the other 19 are
    // named as included.
    EXPECT_EQ(included.size(), 19u);
    EXPECT_EQ(std::count(included.begin(), included.end(), "e2e4"), 0);
    EXPECT_EQ(std::count(included.begin(), included.end(), "g1f3"), 1);
    // The change event is given up to two seconds, so the test does not depend on it arriving
    // before OK returns.
    ASSERT_TRUE(gamedialogstest::waitUntil([&events] {
        return std::count(events.begin(), events.end(), int(CustomEventType::exclusiveMovesChanged)) > 0;
    }, 2000));

    // Opened again, e4 starts unticked; with every move ticked the limit goes.
    ExclusiveMoveDialog again(nullptr, nullptr, nullptr);
    EXPECT_EQ(entry(again, "e4")->checkState(), Qt::Unchecked);
    EXPECT_EQ(entry(again, "d4")->checkState(), Qt::Checked);
    // Ticking everything must empty both lists. Twenty included moves would also allow every move,
    // but would leave a limit tied to this position.
    again.findChild<QPushButton*>("tickAllBtn")->click();
    okOf(again)->click();
    limitsOf(white, excluded, included);
    EXPECT_TRUE(excluded.empty());
    EXPECT_TRUE(included.empty());
}

TEST_F(ExclusiveMovesTest, PromotionsOfOnePawnShareTheirTick)
{
    RecordingScene* scene = openGame("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", true);
    // Only the queen promotion b7-b8 (9 to 1) is excluded, and only e1d1 is included. All four
    // promotions must come up unticked, so the piece is ignored when matching. The other king
    // moves stay ticked, so the ticks follow the excluded list and not the included one.
    scene->getGame()->playerToMove()->setSearchMoves({quorvel::Move(9, 1, quorvel::QUEEN)}, {"e1d1"});
    ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
    int promotions = 0;
    for (int i = 0; i < listOf(dlg)->count(); i++) {
        QListWidgetItem* item = listOf(dlg)->item(i);
        // The white king on e1 cannot reach b8, so each row naming that square is a promotion of
        // the pawn.
        const bool promotion = item->text().contains("b8");
        promotions += promotion;
        EXPECT_EQ(item->checkState(), promotion ? Qt::Unchecked : Qt::Checked) << item->text().toStdString();
    }
    EXPECT_EQ(promotions, 4);
}

TEST_F(ExclusiveMovesTest, NothingTickedIsRefusedAndTheDialogStays)
{
    RecordingScene* scene = openGame("k7/2K5/8/8/8/8/8/1R6 b - - 0 1", true);
    qvgtest::PromptRecorder prompts;
    ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
    // Black's only move is Ka7: the rook guards b8 and b7, and the king on c7 guards them too.
    ASSERT_EQ(listOf(dlg)->count(), 1);
    dlg.findChild<QPushButton*>("clearBtn")->click();
    okOf(dlg)->click();
    // Exactly one warning appears; the recorder takes it, so the test does not wait for a user.
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::warning);
    EXPECT_EQ(prompts.seen[0].title, "Error");
    EXPECT_EQ(prompts.seen[0].text, "All moves are unticked!");
    EXPECT_EQ(dlg.result(), 0);
    std::vector<quorvel::Move> excluded;
    std::vector<std::string> included;
    limitsOf(scene->getGame()->playerToMove(), excluded, included);
    // A refused OK must leave the player's limits untouched.
    EXPECT_TRUE(excluded.empty() && included.empty());
}

TEST_F(ExclusiveMovesTest, AGameThatMovedOnGetsNoLimit)
{
    struct Case {
        const char* label;
        bool otherGame;
    };
    // The position can change under an open dialog in two ways: a move is played in its game, or
    // another game becomes the main one. OK has to notice both.
    for (const Case c : {Case{"the same game moved", false}, Case{"another main game", true}}) {
        SCOPED_TRACE(c.label);
        RecordingScene* scene = openGame("", true);
        // Kept because the limits are checked on the game the dialog was opened for, even after
        // another has taken its place.
        quorvel::Game* game = scene->getGame();
        qvgtest::PromptRecorder prompts;
        ExclusiveMoveDialog dlg(nullptr, nullptr, nullptr);
        entry(dlg, "e4")->setCheckState(Qt::Unchecked);
        if (c.otherGame) {
            openGame("", true);
        } else {
            // Plays e2-e4 straight on the board behind the dialog's back, so the listed moves now
            // belong to the wrong side.
            ASSERT_TRUE(game->getBoard()->checkMake(52, 36, 0));
        }
        okOf(dlg)->click();
        ASSERT_EQ(prompts.seen.size(), 1u);
        EXPECT_EQ(prompts.seen[0].kind, prompts::Kind::information);
        EXPECT_EQ(prompts.seen[0].text, "The position has changed; no moves were restricted.");
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // Both players are checked: after e2-e4 it is Black's turn, so a late limit could land on
        // either of them.
        for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
            std::vector<quorvel::Move> excluded;
            std::vector<std::string> included;
            limitsOf(game->getPlayer(side), excluded, included);
            EXPECT_TRUE(excluded.empty() && included.empty());
        }
    }
}

TEST_F(ExclusiveMovesTest, BoardModeKeepsTheCallersMovesOut)
{
    // The test owns this board and the dialog works on the raw pointer. The board is declared
    // first, so it outlives the dialog.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    board->newGame(std::string());
    std::vector<quorvel::MoveFull> moves;
    board->genLegal(moves, board->side, -1, -1, 0);
    QSet<uint> taken;
    for (const quorvel::MoveFull& m : moves) {
        // The key comes from a generated move through the dialog's own moveCode, so it matches the
        // codes the dialog computes for its rows.
        if (m.from == 52 && m.dest == 36) taken.insert(ExclusiveMoveDialog::moveCode(m));
    }
    ASSERT_EQ(taken.size(), 1);
    ExclusiveMoveDialog dlg(board.get(), &taken, nullptr);
    EXPECT_TRUE(dlg.findChild<QLabel*>("guideLabel0")->isHidden());
    QListWidgetItem* e4 = entry(dlg, "e4");
    ASSERT_NE(e4, nullptr);
    // Without any flags the row can be neither selected nor ticked by the user.
    EXPECT_EQ(e4->flags(), Qt::NoItemFlags);
    dlg.findChild<QPushButton*>("clearBtn")->click();
    // Clear passes over the caller's move, which keeps its tick. The accepted list is still empty,
    // so a ticked row that is taken does not count as accepted.
    EXPECT_EQ(e4->checkState(), Qt::Checked);
    EXPECT_TRUE(dlg.getAcceptedMoveList().empty());
    dlg.findChild<QPushButton*>("tickAllBtn")->click();
    const std::vector<quorvel::MoveFull> accepted = dlg.getAcceptedMoveList();
    // Twenty start moves less the one already taken.
    EXPECT_EQ(accepted.size(), 19u);
    for (const quorvel::MoveFull& m : accepted) EXPECT_FALSE(m.from == 52 && m.dest == 36);
    okOf(dlg)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// ---- move evaluation symbols ----

class MoveSymbolsTest : public GameDialogFixture {
protected:
    static QRadioButton* button(MoveEvaluationSymbolDlg& dlg, const char* name)
    {
        return dlg.findChild<QRadioButton*>(name);
    }
    static QPushButton* okOf(MoveEvaluationSymbolDlg& dlg)
    {
        return dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
};

TEST_F(MoveSymbolsTest, EachButtonStoresItsValue)
{
    const struct {
        const char* name;
        quorvel::MoveEvaluationSymbol value;
        const char* text;
    } table[] = {
        {"blunderRadioButton", quorvel::MoveEvaluationSymbol::blunder, "??"},
        {"mistakeRadioButton", quorvel::MoveEvaluationSymbol::mistake, "?"},
        {"dubiousRadioButton", quorvel::MoveEvaluationSymbol::dubious, "?!"},
        {"interestingRadioButton", quorvel::MoveEvaluationSymbol::interesting, "!?"},
        {"goodRadioButton", quorvel::MoveEvaluationSymbol::good, "!"},
        {"brilliantRadioButton", quorvel::MoveEvaluationSymbol::brilliant, "!!"},
        {"noneRadioButton", quorvel::MoveEvaluationSymbol::none, ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // A new record for every row, so each starts without a symbol and no choice carries over.
        // Its comment must come through OK unchanged.
        quorvel::Hist record;
        record.comment = "kept";
        MoveEvaluationSymbolDlg dlg("1. e4", &record, nullptr);
        EXPECT_TRUE(button(dlg, "noneRadioButton")->isChecked());
        button(dlg, row.name)->click();
        okOf(dlg)->click();
        EXPECT_EQ(record.mes, row.value);
        EXPECT_EQ(quorvel::moveEvaluationSymbol2String(record.mes), row.text);
        EXPECT_EQ(record.comment, "kept");
    }
    quorvel::Hist record;
    MoveEvaluationSymbolDlg dlg("1. e4", &record, nullptr);
    // The button shows the single character U+203C, while the text form of the same symbol is two
    // plain exclamation marks.
    EXPECT_TRUE(button(dlg, "brilliantRadioButton")->text().startsWith(QChar(0x203C)));
    EXPECT_EQ(dlg.findChild<QLabel*>("moveLabel")->text(), "1. e4");
}

TEST_F(MoveSymbolsTest, ResetClearCancelAndANonAsciiComment)
{
    quorvel::Hist record;
    record.mes = quorvel::MoveEvaluationSymbol::good;
    record.comment = "Très fort — 強い";
    {
        MoveEvaluationSymbolDlg dlg("e4", &record, nullptr);
        auto text = dlg.findChild<QPlainTextEdit*>("plainTextEdit");
        // The record holds UTF-8 bytes, so they have to be decoded as UTF-8 for the editor and
        // encoded the same way when stored.
        EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Très fort — 強い"));
        EXPECT_TRUE(button(dlg, "goodRadioButton")->isChecked());
        button(dlg, "blunderRadioButton")->click();
        dlg.findChild<QToolButton*>("clearBtn")->click();
        EXPECT_TRUE(text->toPlainText().isEmpty());
        // Clear empties only the comment; the chosen symbol stays.
        EXPECT_TRUE(button(dlg, "blunderRadioButton")->isChecked());
        // Reset brings back both symbol and comment from the record, which is possible because
        // nothing is written to it before OK.
        dlg.findChild<QToolButton*>("resetBtn")->click();
        EXPECT_TRUE(button(dlg, "goodRadioButton")->isChecked());
        EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Très fort — 強い"));
        button(dlg, "mistakeRadioButton")->click();
        text->setPlainText("gone");
        // Both fields differ from the record at this point, so the checks below show that
        // cancelling discards them.
        dlg.reject();
    }
    EXPECT_EQ(record.mes, quorvel::MoveEvaluationSymbol::good);
    EXPECT_EQ(record.comment, "Très fort — 強い");

    MoveEvaluationSymbolDlg dlg("e4", &record, nullptr);
    // OK without any edit has to give back the same bytes and the same symbol.
    okOf(dlg)->click();
    EXPECT_EQ(record.comment, "Très fort — 強い");
    EXPECT_EQ(record.mes, quorvel::MoveEvaluationSymbol::good);
}

// A PGN game whose comments hold characters the comment editor turns into
// others: setting, changing and clearing symbols through the dialog reaches
// the game, and the saved text reads back with every untouched comment and
// every other glyph ($146, $220) as it was.
TEST_F(MoveSymbolsTest, SymbolEditsLeaveCommentsAndGlyphsThroughPgn)
{
    // The comments hold a no-break space, a carriage return and the line separator U+2028. A plain
    // text edit returns these as an ordinary space and line breaks, so storing its text unasked
    // would alter comments nobody touched. The moves begin with $1 (good), no symbol and $2
    // (mistake), which gives one to change, one to set and one to clear.
    const std::string pgn = "1. e4 $1 $146 {Fort\xC2\xA0!} e5 {a\rb} 2. Nf3 $2 $220 {x\xE2\x80\xA8y} *";
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    quorvel::PgnRecord record;
    record.moves = pgn;
    ASSERT_TRUE(board->fromMoveList(record, quorvel::Notation::san, 0));
    ASSERT_EQ(board->histList.size(), 3u);
    // A full copy made before any dialog runs; the reread game is compared with this and not with
    // the edited board.
    const std::vector<quorvel::Hist> before = board->histList;

    const struct {
        const char* button;   // null: OK without touching anything
        quorvel::MoveEvaluationSymbol expected;
    } table[] = {
        {"interestingRadioButton", quorvel::MoveEvaluationSymbol::interesting},   // changed
        {"brilliantRadioButton", quorvel::MoveEvaluationSymbol::brilliant},       // set
        {"noneRadioButton", quorvel::MoveEvaluationSymbol::none},                 // cleared
    };
    for (size_t i = 0; i < 3; i++) {
        // The dialog writes through a pointer into the move list, so the list must not grow or
        // shrink while it is open.
        MoveEvaluationSymbolDlg dlg("move", &board->histList[i], nullptr);
        button(dlg, table[i].button)->click();
        okOf(dlg)->click();
        EXPECT_EQ(board->histList[i].mes, table[i].expected) << i;
    }

    const std::string saved = board->toMoveListString(quorvel::Notation::san, 0, true,
                                                      quorvel::CommentComputerInfoType::none, false, 0);
    std::unique_ptr<quorvel::BoardCore> reread(quorvel::createBoard(quorvel::ChessVariant::standard));
    reread->newGame("");
    // The record is reused with only its move text replaced by the saved game.
    record.moves = saved;
    ASSERT_TRUE(reread->fromMoveList(record, quorvel::Notation::san, 0)) << saved;
    ASSERT_EQ(reread->histList.size(), 3u) << saved;
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(saved);
        // Comparing with the copy catches a loss in the dialog as well as one in writing or
        // reading the PGN.
        EXPECT_EQ(reread->histList[i].comment, before[i].comment) << i;
        EXPECT_EQ(reread->histList[i].mes, table[i].expected) << i;
        // The other glyphs are kept apart from the evaluation symbol, so changing or clearing the
        // symbol must not disturb them.
        EXPECT_EQ(reread->histList[i].nags, before[i].nags) << i;
    }

    // A comment the user did edit is stored as typed.
    MoveEvaluationSymbolDlg dlg("e4", &board->histList[0], nullptr);
    // Here the editor's text really differs from what it was given, so OK has to store it in place
    // of the old comment.
    dlg.findChild<QPlainTextEdit*>("plainTextEdit")->setPlainText("new");
    okOf(dlg)->click();
    EXPECT_EQ(board->histList[0].comment, "new");
}

}  // namespace
