// "Remove move info": what it counts, what each box removes, the first
// comment, a game without anything, no game, and event 41 once.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include <QFile>
#include <QProcess>

#include <memory>
#include <string>
#include <vector>

#include "common/testdata.h"

#include "core/board/boardfactory.h"
#include "core/board/lockedreads.h"
#include "core/text/pgnreader.h"
#include "dialogs/analysis/removecomputerinfodlg.h"
#include "gamedialogsfixture.h"

namespace {

using gamedialogstest::GameDialogFixture;

// Each test opens a PGN game through the fixture, builds the dialog with a null parent, ticks
// boxes and clicks OK, then reads the game's board again. The dialog gets no game as an argument:
// it works on the one opened last, so a game must be opened and filled before the dialog is
// constructed. The expected counts come from two places, the dialog's own label and counted(), and
// the two differ for a ply that carries both a comment and scores. Boards are read and changed
// only inside withBoardLocked, and events holds the number of move list events since it was last
// set to 0.
class RemoveInfoTest : public GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        // The comparison yields 0 or 1, so other event types leave the sum as it is. Passing
        // context as the receiver ties the connection to the fixture's life, which the captured
        // this needs.
        QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &context,
                         [this](CustomEvent event) { events += event.type == CustomEventType::moveListContentChanged; });
    }

    // A game of 12 plies: `comments` commented plies first, then `scores`
    // plies with engine scores only; `both` more plies carry both.
    quorvel::Game* gameWith(int comments, int scores, int both = 0, const std::string& first = std::string())
    {
        // The three counts together must not exceed 12, because ply is not checked against the
        // size of histList. gameWith(3, 5, 1) fills plies 0 to 2 with comments, 3 to 7 with scores
        // and 8 with both, and leaves 9 to 11 bare.
        quorvel::Game* game = openGame("[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 "
                                       "5. O-O Be7 6. Re1 b5 *\n")->getGame();
        quorvel::withBoardLocked(game->getBoard(), [&](quorvel::BoardCore& b) {
            b.gameComment = first;
            size_t ply = 0;
            for (int i = 0; i < comments; i++) b.histList[ply++].comment = "note";
            // One default score is enough here: the counting asks only whether engineScores is
            // empty.
            for (int i = 0; i < scores; i++) b.histList[ply++].engineScores.resize(1);
            for (int i = 0; i < both; i++) {
                b.histList[ply].comment = "both";
                // Only this second statement advances ply, so the comment and the scores land on
                // the same move.
                b.histList[ply++].engineScores.resize(2);
            }
        });
        return game;
    }
    // Counts comments and scores independently, so a ply with both adds to both sums. After
    // gameWith(3, 5, 1) it gives 4 comments and 6 scores, where the dialog's label puts such a ply
    // under the comments alone.
    static void counted(quorvel::Game* game, int& comments, int& scores, std::string& first)
    {
        comments = scores = 0;
        quorvel::withBoardLocked(game->getBoard(), [&](const quorvel::BoardCore& b) {
            first = b.gameComment;
            for (const quorvel::Hist& h : b.histList) {
                comments += !h.comment.empty();
                scores += !h.engineScores.empty();
            }
        });
    }
    // The lookup goes by object name and the result is used unchecked, so renaming buttonBox in
    // the dialog's form breaks each test that calls this.
    static QPushButton* okOf(RemoveComputerInfoDlg& dlg)
    {
        return dlg.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    static QCheckBox* box(RemoveComputerInfoDlg& dlg, const char* name) { return dlg.findChild<QCheckBox*>(name); }
    static QString info(RemoveComputerInfoDlg& dlg) { return dlg.findChild<QLabel*>("infoLabel")->text(); }

    // Declared as a member so that its destruction, with the fixture, ends the signal connection
    // made in SetUp.
    QObject context;
    // Tests that open several games set this back to 0 just before the dialog they measure.
    int events = 0;
};

TEST_F(RemoveInfoTest, CountsCommentsAndScoresAPlyWithBothAsAComment)
{
    gameWith(3, 5);
    {
        RemoveComputerInfoDlg dlg(nullptr);
        EXPECT_EQ(info(dlg), "#Computer info: 5, #comments: 3");
        EXPECT_TRUE(box(dlg, "removeCompInfoCheckBox")->isEnabled());
        EXPECT_TRUE(box(dlg, "removeCommentCheckBox")->isEnabled());
        // There is something to remove, yet OK stays off until at least one box is ticked.
        EXPECT_FALSE(okOf(dlg)->isEnabled());
        box(dlg, "removeCommentCheckBox")->setChecked(true);
        EXPECT_TRUE(okOf(dlg)->isEnabled());
    }
    // One commented ply, two with scores and two with both: the last two join the comments, which
    // gives 1 + 2 = 3 comments and 2 computer infos.
    gameWith(1, 2, 2);
    RemoveComputerInfoDlg dlg(nullptr);
    EXPECT_EQ(info(dlg), "#Computer info: 2, #comments: 3");
}

TEST_F(RemoveInfoTest, EachBoxRemovesOnlyItsOwn)
{
    struct Case {
        const char* label;
        bool scores, comments;
        int commentsLeft, scoresLeft;
        std::string firstLeft;
    };
    // Each game has 3 commented plies, 5 with scores and 1 with both, so 4 comments and 6 scores
    // before the removal. Removing one kind must leave the other kind's full number, including the
    // shared ply. The game's first comment goes with the comments, not with the computer info.
    const Case cases[] = {
        {"computer info", true, false, 4, 0, "Before"},
        {"comments", false, true, 0, 6, ""},
        {"both", true, true, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quorvel::Game* game = gameWith(3, 5, 1, "Before");
        // All cases run in one fixture, so the event of the previous case has to be cleared.
        events = 0;
        RemoveComputerInfoDlg dlg(nullptr);
        box(dlg, "removeCompInfoCheckBox")->setChecked(c.scores);
        box(dlg, "removeCommentCheckBox")->setChecked(c.comments);
        // click() does nothing on a disabled button, so the Accepted result below also proves that
        // ticking a box enabled OK.
        okOf(dlg)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        int comments = 0, scores = 0;
        std::string first;
        counted(game, comments, scores, first);
        EXPECT_EQ(comments, c.commentsLeft);
        EXPECT_EQ(scores, c.scoresLeft);
        EXPECT_EQ(first, c.firstLeft);
        // Removing both kinds is still a single change of the move list, so the third case expects
        // one event as well.
        EXPECT_EQ(events, 1);
    }
}

TEST_F(RemoveInfoTest, NothingToRemove)
{
    // Only the first comment: nothing is counted, so it cannot be removed.
    quorvel::Game* game = gameWith(0, 0, 0, "Before");
    {
        RemoveComputerInfoDlg dlg(nullptr);
        EXPECT_EQ(info(dlg), "There is no comment nor computer info");
        EXPECT_FALSE(box(dlg, "removeCompInfoCheckBox")->isEnabled());
        EXPECT_FALSE(box(dlg, "removeCommentCheckBox")->isEnabled());
        EXPECT_FALSE(okOf(dlg)->isEnabled());
    }
    int comments = 0, scores = 0;
    std::string first;
    // The dialog was only opened and destroyed, which must leave the first comment alone.
    counted(game, comments, scores, first);
    EXPECT_EQ(first, "Before");

    // Computer info asked of a game with comments only: no change, no
    // event, and the dialog closes.
    gameWith(2, 0);
    events = 0;
    RemoveComputerInfoDlg dlg(nullptr);
    // setChecked works on a disabled box too, so this step does not depend on whether the dialog
    // offers the box for a game without scores.
    box(dlg, "removeCompInfoCheckBox")->setChecked(true);
    okOf(dlg)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(events, 0);
}

TEST_F(RemoveInfoTest, TheCommentOpeningASideLineCountsAndGoes)
{
    // {Or} stands before the side line's first move and {Main} after a main line move. The dialog
    // counts both, although the first is kept in leadComment and not in comment.
    quorvel::Game* game = openGame("[White \"A\"]\n[Black \"B\"]\n\n1. e4 e5 ({Or} 1... c5) 2. Nf3 {Main} *\n")
                              ->getGame();
    RemoveComputerInfoDlg dlg(nullptr);
    EXPECT_EQ(info(dlg), "#Computer info: 0, #comments: 2");
    box(dlg, "removeCommentCheckBox")->setChecked(true);
    okOf(dlg)->click();
    quorvel::withBoardLocked(game->getBoard(), [](const quorvel::BoardCore& b) {
        // Side line moves share histList with the main line: e4, e5, c5 and Nf3 make four records.
        // A failed ASSERT here leaves only the lambda, and the event check after it still runs.
        ASSERT_EQ(b.histList.size(), 4u);
        for (const quorvel::Hist& h : b.histList) {
            EXPECT_TRUE(h.comment.empty());
            EXPECT_TRUE(h.leadComment.empty());
        }
    });
    EXPECT_EQ(events, 1);
}

TEST_F(RemoveInfoTest, WithoutAGameEverythingIsOff)
{
    RemoveComputerInfoDlg dlg(nullptr);
    EXPECT_FALSE(box(dlg, "removeCompInfoCheckBox")->isEnabled());
    EXPECT_FALSE(box(dlg, "removeCommentCheckBox")->isEnabled());
    EXPECT_FALSE(okOf(dlg)->isEnabled());
    // Without a game the label is empty, unlike the "There is no comment nor computer info" text
    // of a game that has nothing to remove.
    EXPECT_TRUE(info(dlg).isEmpty());
}

TEST_F(RemoveInfoTest, TheScenesCopiesFollowTheRemoval)
{
    gameWith(2, 2);
    RemoveComputerInfoDlg dlg(nullptr);
    box(dlg, "removeCommentCheckBox")->setChecked(true);
    okOf(dlg)->click();
    // The scene shows a board of its own, so clearing the game's comments alone would leave the
    // old ones on screen.
    quorvel::withBoardLocked(window.scene->getShowBoard(), [](const quorvel::BoardCore& b) {
        for (const quorvel::Hist& h : b.histList) EXPECT_TRUE(h.comment.empty());
    });
}

// A game read from a file keeps each move's engine text inside its comment.
// Each box removes its own part of that text: saved and read again, the
// removed part stays away and the other part is still there.
TEST_F(RemoveInfoTest, EngineTextReadFromAFileGoesWithTheComputerInfoOnly)
{
    // The first comment is pure engine text, the second has the word "idea" after it and the third
    // has "nice" after bracketed commands. The label therefore counts 1 computer info and 2
    // comments, while three moves hold a score.
    const std::string moves = "1. e4 {+0.25/20 1.2s} e5 {-0.10/18 0.9s; idea} 2. Nf3 {[%eval 0.31] [%d 12] nice} *";
    struct Case {
        const char* label;
        bool scores, comments;
        int infoCount, commentCount;
        std::vector<std::string> commentsLeft;
        size_t scoresLeft;
    };
    // The two counts are those shown before the removal, hence equal in all cases; commentsLeft
    // and scoresLeft describe the game after it has been saved and read again.
    const Case cases[] = {
        {"computer info", true, false, 1, 2, {"", "idea", "nice"}, 0},
        {"comments", false, true, 1, 2, {"", "", ""}, 3},
        {"both", true, true, 1, 2, {"", "", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quorvel::Game* game = openGame("[White \"A\"]\n[Black \"B\"]\n\n" + moves + "\n")->getGame();
        RemoveComputerInfoDlg dlg(nullptr);
        EXPECT_EQ(info(dlg).toStdString(),
                  QString("#Computer info: %1, #comments: %2").arg(c.infoCount).arg(c.commentCount).toStdString());
        box(dlg, "removeCompInfoCheckBox")->setChecked(c.scores);
        box(dlg, "removeCommentCheckBox")->setChecked(c.comments);
        okOf(dlg)->click();

        std::string saved;
        quorvel::withBoardLocked(game->getBoard(), [&](const quorvel::BoardCore& b) {
            saved = b.toMoveListString(quorvel::Notation::san, 0, true, quorvel::CommentComputerInfoType::standard,
                                       true, 1);
        });
        SCOPED_TRACE(saved);
        // A fresh board reads the saved text, so the checks below see what a later reader would
        // get and not what is left in the game's memory.
        std::unique_ptr<quorvel::BoardCore> back(quorvel::createBoard(quorvel::ChessVariant::standard));
        back->newGame("");
        quorvel::PgnRecord record;
        record.moves = saved;
        ASSERT_TRUE(back->fromMoveList(record, quorvel::Notation::san, quorvel::parseComputerInfo));
        ASSERT_EQ(back->histList.size(), 3u);
        size_t scores = 0;
        for (size_t i = 0; i < 3; i++) {
            const quorvel::Hist& h = back->histList[i];
            std::string comment = h.comment;
            // A move without a score skips the parsing below and has its raw comment compared, so
            // engine text left behind after its score was removed would fail the test.
            if (!h.engineScores.empty() && h.engineScores.front().hasScore()) {
                scores++;
                // Only the user's words count: the engine text is read again.
                quorvel::Hist user;
                quorvel::BoardCore::_parseComment(comment, user);
                comment = user.comment;
            }
            EXPECT_EQ(comment, c.commentsLeft[i]) << i;
        }
        EXPECT_EQ(scores, c.scoresLeft);
    }
}

// A game saved by the program with two engines' lines on its moves, side
// lines among them, read again: removing the computer info leaves exactly
// the game with the user's words (the file as the program writes that game,
// byte for byte), removing the comments exactly the game with both engines'
// lines; pgn-extract reads each file as one game.
TEST_F(RemoveInfoTest, TwoEnginesLinesInEveryStyleLeaveTheOtherHalfByteForByte)
{
    const std::string pgnExtract = qvgtest::findProgram("pgn-extract");
    // Ten moves in all: five in the main line, three in the side line and two in the line nested
    // inside it. words has one entry for each.
    const std::string game = "[Event \"E\"]\n[Site \"S\"]\n[Date \"2026.01.02\"]\n[Round \"1\"]\n"
                             "[White \"M\xc3\xbcller\"]\n[Black \"B\"]\n[Result \"*\"]\n\n"
                             "1. e4 e5 (1... c5 2. Nf3 (2. c3 d5) d6) 2. Nf3 $1 Nc6 3. Bb5 *\n";
    const std::vector<std::string> words = {"", "my idea", "side, words; more", "", "", "alapin", "", "", "", "ok"};
    // words: the user's comments; scores: both engines' lines.
    auto fill = [&](quorvel::Game* g, bool withWords, bool withScores) {
        quorvel::withBoardLocked(g->getBoard(), [&](quorvel::BoardCore& b) {
            ASSERT_EQ(b.histList.size(), words.size());
            for (size_t i = 0; i < b.histList.size(); i++) {
                quorvel::Hist& h = b.histList[i];
                h.comment = withWords ? words[i] : std::string();
                // Scores from an earlier fill would otherwise stay, and the text without scores
                // would not be free of them.
                h.engineScores.clear();
                // Record 3 has no word either, so one move stays without any comment in all texts.
                if (!withScores || i == 3) continue;
                for (int k = 0; k < 2; k++) {
                    quorvel::EngineScore s;
                    s.id = k + 1;
                    // The engines differ in sign and value: for i = 2 the scores are 34 and -35,
                    // the depths 12 and 16, and the times 3900 and 3901.
                    s.score = (k ? -1 : 1) * (20 + 7 * int(i) + k);
                    s.depth = 10 + int(i) + 4 * k;
                    s.selDepth = 25;
                    s.time = 1300 * int(i + 1) + k;
                    s.nodes = 50000 + 100 * k;
                    s.nps = 1000000;
                    h.engineScores.push_back(s);
                }
            }
        });
    };
    using Style = quorvel::CommentComputerInfoType;
    for (Style style : {Style::standard, Style::tcec, Style::enhancedpgn}) {
        auto written = [style](quorvel::Game* g) {
            return g->toPgn(quorvel::Notation::san, quorvel::moveFormat, style, -1, true);
        };
        // The expected texts are written from this same game by the same writer as the result, so
        // a byte of difference comes from reading or from the removal.
        quorvel::Game* source = openGame(game)->getGame();
        fill(source, true, true);
        const std::string saved = written(source);
        fill(source, true, false);
        const std::string wordsOnly = written(source);
        fill(source, false, true);
        const std::string scoresOnly = written(source);

        const struct {
            const char* box;
            // These are references, so the strings they name must outlive the loop over cases;
            // wordsOnly and scoresOnly live until the end of the style's round.
            const std::string& expected;
        } cases[] = {{"removeCompInfoCheckBox", wordsOnly}, {"removeCommentCheckBox", scoresOnly}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.box) + " in style " + std::to_string(int(style)) + " of\n" + saved);
            // The saved text is opened anew for each case, because the removal changes the game it
            // works on.
            quorvel::Game* reopened = openGame(saved)->getGame();
            RemoveComputerInfoDlg dlg(nullptr);
            // Four of the ten records have words. Of the other six, record 3 has no scores, which
            // leaves 5 with computer info only.
            EXPECT_EQ(info(dlg).toStdString(), "#Computer info: 5, #comments: 4");
            box(dlg, c.box)->setChecked(true);
            okOf(dlg)->click();
            const std::string after = written(reopened);
            EXPECT_EQ(after, c.expected);

            // Without pgn-extract only this outside check is left out; the byte comparison above
            // has already run.
            if (pgnExtract.empty()) continue;
            const std::string path = dir.file("after.pgn");
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(after.data(), static_cast<qint64>(after.size()));
            // Closing writes out the buffered data before the other process opens the file.
            file.close();
            QProcess check;
            check.start(QString::fromStdString(pgnExtract), {"-s", "--output", QString::fromStdString(dir.file("out.pgn")),
                                                          QString::fromStdString(path)});
            ASSERT_TRUE(check.waitForFinished(20000));
            EXPECT_EQ(check.exitCode(), 0);
            QFile out(QString::fromStdString(dir.file("out.pgn")));
            ASSERT_TRUE(out.open(QIODevice::ReadOnly));
            // Each game in the output has one Event tag, so the number of tags is the number of
            // games read.
            EXPECT_EQ(out.readAll().count("[Event "), 1);
        }
    }
}

}  // namespace
