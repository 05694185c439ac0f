// The chess-server session's records and the server's lines read as values:
// games rows, players lines, seeks, what each kind of line is, and the
// state of seeks, shown games and results, and the sort taken a step at a
// time.
#include <QDateTime>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "ics/core/icslines.h"
#include "ics/core/icsmng.h"
#include "ics/core/icsrowsort.h"

using ics::LineKind;

namespace {

// Two accepted rows cover the variants between them: numeric ratings against ++++ and ----, a
// blank against p as the bracket's first letter, r against u as its last. The rejected rows then
// mark the limits of the format.
TEST(IcsLines, GamesRows)
{
    // In "[ br  2  12]" the blank means not private, b becomes "blitz", r sets rated, and 2 and 12
    // are the minutes and the increment. The 11 behind "W:" is the move number.
    const auto game = ics::parseGamesRow("93 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->gameNumber, 93);
    EXPECT_EQ(game->white, "GuestAB");
    EXPECT_EQ(game->black, "Someone");
    EXPECT_EQ(game->whiteElo, 1424);
    EXPECT_EQ(game->blackElo, 1500);
    EXPECT_EQ(game->type, "blitz");
    EXPECT_TRUE(game->rated);
    EXPECT_FALSE(game->isPrivate);
    EXPECT_EQ(game->baseMinutes, 2);
    EXPECT_EQ(game->incrementSeconds, 12);
    EXPECT_EQ(game->moveNumber, 11);

    // A player without a rating gets 0, whether the server writes ++++ or ----, so 0 must be read
    // as "no rating" and not as a number.
    const auto unrated = ics::parseGamesRow("7 ++++ GuestXY ---- GuestZZ [pbu  5   0] 5:00 - 5:00 (39-39) B: 1");
    ASSERT_TRUE(unrated);
    EXPECT_EQ(unrated->whiteElo, 0);
    EXPECT_EQ(unrated->blackElo, 0);
    EXPECT_TRUE(unrated->isPrivate);
    EXPECT_FALSE(unrated->rated);

    // Each row departs from the accepted shape in one place, so a failure points at one check.
    // Game number 93 passes where 1000 does not, and the last row has a short bracket and no
    // clocks.
    for (const char* row : {"93 1424 A 1500 B [ wr  2  12] 2:05 - 1:57 (39-39) W: 11",   // wild
                            "93 1424 A 1500 B [ Bu  2   0] 2:05 - 1:57 (39-39) W: 11",   // bughouse
                            "1000 1424 A 1500 B [ br  2  12] 2:05 - 1:57 (39-39) W: 11",  // number too big
                            "93 1424 1A 1500 B [ br  2  12] 2:05 - 1:57 (39-39) W: 11",   // handle not a letter
                            "93 1424 A 1500 B [ b] W: 11"}) {
        EXPECT_FALSE(ics::parseGamesRow(row)) << row;
    }
}

// Rating and handle may be joined by a dot or by a blank, and the letters in parentheses become
// the type, not part of the name.
TEST(IcsLines, PlayersLines)
{
    const QList<IcsPlayer> players = ics::parsePlayersLine("1803.Fred(U)   1702 Bob");
    ASSERT_EQ(players.size(), 2);
    EXPECT_EQ(players[0].name, "Fred");
    EXPECT_EQ(players[0].type, "U");
    EXPECT_EQ(players[0].elo, 1803);
    EXPECT_EQ(players[1].name, "Bob");
    EXPECT_EQ(players[1].type, "");
    EXPECT_EQ(players[1].elo, 1702);
    // The 1500 at the end has no handle behind it, so it makes no player: one entry comes back,
    // not two.
    EXPECT_EQ(ics::parsePlayersLine("++++ GuestAB(U) 1500").size(), 1);
    EXPECT_EQ(ics::parsePlayersLine("++++ GuestAB(U) 1500").at(0).elo, 0);
}

// The kind depends on the text and also on which list is being read. The same games row is a
// gamesRow with the games flag set and ignored with both flags off, so a caller has to keep the
// flags in step with the lists.
TEST(IcsLines, WhatEachLineIs)
{
    // games and players are the two flags handed to classifyLine; text and speaker are what it
    // must return beside the kind, and stay empty for kinds that carry neither.
    struct Case {
        const char* line;
        bool games, players;
        LineKind kind;
        const char* text;
        const char* speaker;
    };
    // Near misses stand beside the real forms: "tells me" is no chat while "tells you" is, "says:"
    // without words is ignored, and an "Exam." row is ignored even inside a games list. A speaker
    // keeps a title, as in "Tester(C)".
    const Case cases[] = {
        {"fics% 12 players displayed (of 321).", false, true, LineKind::playersListEnd, "", ""},
        {"1803.Fred(U)   1702 Bob           1500 Carol", false, true, LineKind::playersLine, "", ""},
        {"1803^Fred(U)   1702 Bob and more", false, true, LineKind::ignored, "", ""},
        {"93 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11", true, false, LineKind::gamesRow, "",
         ""},
        {"93 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (Exam. 39-39) W: 11", true, false, LineKind::ignored,
         "", ""},
        {"  2 games displayed (of 2).", true, false, LineKind::gamesListEnd, "", ""},
        {"93 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11", false, false, LineKind::ignored, "",
         ""},
        {"<12> rnbqkbnr pppppppp -------- -------- -------- -------- PPPPPPPP RNBQKBNR W -1 1 1 1 1 0 7 A B 1 5 0 39 39 "
         "300 300 1 none (0:00) none 0 0 0",
         false, false, LineKind::board, "", ""},
        {"Tester (1834) seeking 5 2 rated blitz (\"play 12\" to respond)", false, false, LineKind::seek, "", ""},
        {"{Game 7 (A vs. B) Creating rated blitz match.}", false, false, LineKind::gameCreating, "", ""},
        {"{Game 7 (A vs. B) A resigns} 0-1", false, false, LineKind::gameDone, "", ""},
        {"Removing game 7 from observation list.", false, false, LineKind::gameRemoved, "", ""},
        {"That seek is not available any more.", false, false, LineKind::refusal, "That seek is not available any more.", ""},
        {"Match request does not fit formula for Bob:", false, false, LineKind::refusal,
         "Match request does not fit formula for Bob:", ""},
        {"Your seek has been posted with index 5.", false, false, LineKind::seekPosted,
         "Your seek has been posted with index 5.", ""},
        {"Bob accepts the match offer.", false, false, LineKind::information, "Bob accepts the match offer.", ""},
        {"Tester tells you: hi there", false, false, LineKind::chat, "hi there", "Tester"},
        {"Tester says: hi", false, false, LineKind::chat, "hi", "Tester"},
        {"Tester(C) shouts: all of you", false, false, LineKind::chat, "all of you", "Tester(C)"},
        {"Tester tells me: hi", false, false, LineKind::ignored, "", ""},
        {"Tester says:", false, false, LineKind::ignored, "", ""},
        {"Illegal move (e2e5).", false, false, LineKind::error, "Illegal move (e2e5).", ""},
        {"You cannot send tells to guests.", false, false, LineKind::error, "You cannot send tells to guests.", ""},
        {"Some other notice", false, false, LineKind::ignored, "", ""},
    };
    // The checks are EXPECTs, so one wrong row does not hide the others; the line itself is
    // printed as the label.
    for (const Case& c : cases) {
        const ics::LineInfo info = ics::classifyLine(c.line, c.games, c.players);
        EXPECT_EQ(info.kind, c.kind) << c.line;
        EXPECT_EQ(info.text, QString(c.text)) << c.line;
        EXPECT_EQ(info.speaker, QString(c.speaker)) << c.line;
    }
    // The table compares only kind, text and speaker. The fields that belong to single kinds are
    // checked here: the game number, rated and the speed word of a game being created.
    const ics::LineInfo creating = ics::classifyLine("{Game 7 (A vs. B) Creating rated lightning match.}", false, false);
    EXPECT_EQ(creating.number, 7);
    EXPECT_TRUE(creating.rated);
    EXPECT_EQ(creating.speed, "lightning");
    // The kind refusal covers formula mismatches as well as vanished seeks; seekRefused is set for
    // this line, about a seek that is gone.
    EXPECT_TRUE(ics::classifyLine("That seek is not available any more.", false, false).seekRefused);
    EXPECT_EQ(ics::classifyLine("Removing game 12 from observation list.", false, false).number, 12);
}

TEST(IcsLines, WhichLinesABoardLineMayGoBefore)
{
    // A board line read behind these may be handled first: each is a list's
    // row or end, a bare prompt, or nothing a rule acts on.
    const char* const waiting[] = {
        "fics% ",
        "  7 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (39-39) W: 11",
        "93 1424 GuestAB 1500 Someone [ br  2  12] 2:05 - 1:57 (Exam. 39-39) W: 11",
        "  2 games displayed (of 2).",
        "1803.Fred(U)   1702 Bob           1500 Carol",
        "++++.GuestAB(U) ----.Other",
        "fics% 12 players displayed (of 321).",
        "-- 3 more",
    };
    // These keep their place: games, seeks, notices, chat, replies.
    const char* const inOrder[] = {
        "<12> rnbqkbnr pppppppp -------- -------- -------- -------- PPPPPPPP RNBQKBNR W -1 1 1 1 1 0 7 A B 1 5 0 39 39 "
        "300 300 1 none (0:00) none 0 0 0",
        "Tester (1834) seeking 5 2 rated blitz (\"play 12\" to respond)",
        "1834 seeking 5 2 rated blitz (\"play 12\" to respond)",
        "5 That seek is not available any more.",
        "{Game 7 (A vs. B) Creating rated blitz match.}",
        "{Game 7 (A vs. B) A resigns} 0-1",
        "fics% {Game 7 (A vs. B) A resigns} 0-1",
        "Removing game 7 from observation list.",
        "Match request does not fit formula for Bob:",
        "Tester tells you: 5 moves",
        "Illegal move (e2e5).",
        "login: ",
        "Press return to enter the server as \"GuestAB\": ",
    };
    // A line allowed to wait must be harmless in whatever state the session is when its turn
    // comes. So it is classified under all four combinations of the flags, and each result has to
    // be a list row, a list end or ignored.
    for (const char* line : waiting) {
        EXPECT_TRUE(ics::mayWaitForLaterBoards(line)) << line;
        for (bool games : {false, true})
            for (bool players : {false, true}) {
                // The first games row, for instance, is a gamesRow while a games list is open and
                // may be ignored otherwise; both are accepted. A kind such as chat or gameDone
                // would mean that a board could overtake a line that has to be handled before it.
                const LineKind kind = ics::classifyLine(line, games, players).kind;
                EXPECT_TRUE(kind == LineKind::ignored || kind == LineKind::gamesRow || kind == LineKind::gamesListEnd ||
                            kind == LineKind::playersLine || kind == LineKind::playersListEnd)
                    << line;
            }
    }
    // Several of these begin like a list row or a prompt: "1834 seeking", "5 That seek is not" and
    // "fics% {Game 7". Judging by the leading number or prompt alone would let them wait, so the
    // rest of the line has to count too.
    for (const char* line : inOrder) EXPECT_FALSE(ics::mayWaitForLaterBoards(line)) << line;
}

// The sorter hands back an order of row numbers and leaves the rows alone. std::stable_sort over
// 0, 1, 2 and so on gives the one right answer, since a stable order leaves no freedom among equal
// rows.
TEST(IcsRowSort, StepByStepGivesTheStableSortsOrder)
{
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 random(74);
    // The sizes sit on the edges: nothing to sort, one row, just under, at and just over one run,
    // and several runs with a short one of 17 rows at the end.
    for (int rows : {0, 1, 2, IcsRowSort::runLength - 1, IcsRowSort::runLength, IcsRowSort::runLength + 1, 1000,
                     3 * IcsRowSort::runLength + 17, 10000}) {
        // Few keys, so equal rows must keep their order.
        std::vector<int> keys(static_cast<size_t>(rows));
        // Keys lie in 0 to 49, so 1000 rows hold about 20 rows for each key.
        for (int& k : keys) k = int(random() % 50);
        // The comparison gets row numbers and looks the keys up by reference, so keys has to stay
        // alive and unchanged until both sorters are done.
        const auto less = [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; };
        std::vector<int> expected(static_cast<size_t>(rows));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), less);
        IcsRowSort whole, stepped;
        // This is the path without a time budget: finish() does all the work that start() has set
        // up.
        whole.start(rows, less);
        whole.finish();
        EXPECT_EQ(whole.order(), expected) << rows;
        // A budget already spent: one step per call.
        stepped.start(rows, less);
        // run() takes a running clock and a budget. With a budget of 0 each call returns after
        // little work, which shows that the sort can be left and taken up again anywhere between
        // its steps.
        QElapsedTimer clock;
        clock.start();
        // The loop counts only the calls that return false, so the count starts at 1 for the last
        // call, which returns true.
        int calls = 1;
        while (!stepped.run(clock, 0)) calls++;
        EXPECT_EQ(stepped.order(), expected) << rows;
        // This guards against a run() that ignores its budget and sorts everything in one call.
        // With 3 * runLength + 17 rows there are 3 full runs, so at least 4 calls are required;
        // small inputs are exempt.
        if (rows > 2 * IcsRowSort::runLength) { EXPECT_GT(calls, rows / IcsRowSort::runLength) << rows; }
    }
}

TEST(IcsSeeks, ParsingTheSeekLine)
{
    // elo and index matter only for valid lines. In the rows marked false they are never compared,
    // so the 1834 in the last row promises nothing.
    struct Case {
        const char* line;
        bool valid;
        int elo, index;
    };
    // The format is strict: a second blank after the handle or a missing "play 12" makes the seek
    // invalid, and "Suicide" counts only with its capital. A three-digit rating such as 834 does
    // not spoil the line, but reads as 0.
    const Case cases[] = {
        {"Tester (1834) seeking 5 2 rated blitz (\"play 12\" to respond)", true, 1834, 12},
        {"Tester (++++) seeking 5 2 rated blitz (\"play 12\" to respond)", true, 0, 12},
        {"Tester (834) seeking 5 2 rated blitz (\"play 12\" to respond)", true, 0, 12},
        {"Tester (1834) seeking 5 2 rated suicide (\"play 12\" to respond)", false, 0, -1},
        {"Tester (1834) seeking 5 2 rated Suicide (\"play 12\" to respond)", true, 1834, 12},
        {"Tester  (1834) seeking 5 2 rated blitz (\"play 12\" to respond)", false, 0, -1},
        {"Tester (1834) seeking 5 2 rated blitz to respond", false, 1834, -1},
    };
    for (const Case& c : cases) {
        const SeekingPlayer seek(c.line);
        EXPECT_EQ(seek.isValid(), c.valid) << c.line;
        // The other fields of an invalid seek are not defined by this test, so they are left
        // unread.
        if (!c.valid) continue;
        EXPECT_EQ(seek.elo, c.elo) << c.line;
        EXPECT_EQ(seek.index, c.index) << c.line;
    }
    const SeekingPlayer seek("Tester (1834) seeking 5 2 rated blitz (\"play 12\" to respond)");
    EXPECT_EQ(seek.name, "Tester");
    EXPECT_EQ(seek.type, "blitz");
    EXPECT_TRUE(seek.rated);
    EXPECT_EQ(seek.baseMinutes, 5);
    EXPECT_EQ(seek.incrementSeconds, 2);
}

// Storing a seek has two side effects: it pushes out the earlier seek of the same player, and it
// drops those that have grown too old.
TEST(IcsSeeks, StoringReplacesAndAges)
{
    IcsMng mng;
    // The handle is set before the seeks come in, so that the one from "Me" can be recognised as
    // the user's own.
    mng.userHandle = "Me";
    mng.addSeeking("Tester (1834) seeking 5 2 rated blitz (\"play 12\" to respond)");
    mng.addSeeking("Tester (1834) seeking 3 0 rated blitz (\"play 13\" to respond)");
    mng.addSeeking("Me (1500) seeking 15 0 unrated standard (\"play 14\" to respond)");
    // Three seeks went in and two remain, since index 13 took the place of Tester's index 12.
    ASSERT_EQ(mng.seekingList.size(), 2);
    EXPECT_EQ(mng.seekingList[0].index, 13);
    EXPECT_TRUE(mng.seekingList[1].mine);

    // The two ages lie one second to either side of ten minutes, 601 and 599. The younger one has
    // about a second left, so the next addSeeking has to follow quickly.
    mng.seekingList[0].createdAt = QDateTime::currentDateTime().addSecs(-601);
    mng.seekingList[1].createdAt = QDateTime::currentDateTime().addSecs(-599);
    ASSERT_EQ(mng.seekingList.size(), 2);   // nothing ages until a seek is stored
    mng.addSeeking("Other (1700) seeking 1 0 rated lightning (\"play 15\" to respond)");
    // Tester's seek went and Other's came, so the size is 2 again; the names show which one was
    // dropped.
    ASSERT_EQ(mng.seekingList.size(), 2);
    EXPECT_EQ(mng.seekingList[0].name, "Me");
    EXPECT_EQ(mng.seekingList[1].name, "Other");
}

// This walks one seek through its tryState values: 2 after a try without answer, 3 after a game
// came of it. Only one try runs at a time, and none starts while the user plays.
TEST(IcsSeeks, TheAutomaticTryCycle)
{
    IcsMng mng;
    mng.addSeeking("Tester (1834) seeking 5 2 rated blitz (\"play 12\" to respond)");
    ASSERT_TRUE(mng.seeking_canTry());
    // The first call takes the only slot, so the second is refused although the seek is still in
    // the list.
    ASSERT_TRUE(mng.seeking_doTry());
    EXPECT_FALSE(mng.seeking_doTry());
    EXPECT_TRUE(mng.seeking_offering(12));
    // Ten ticks without an answer: failed, and a new try is allowed at once.
    for (int i = 0; i < 10; i++) mng.timerTick(i);
    EXPECT_EQ(mng.seekingTryCountdown, 0);
    EXPECT_EQ(mng.seeking_at(0).tryState, 2);
    EXPECT_TRUE(mng.seeking_canTry());

    // A game starts: the seek succeeded, no try while the user plays.
    ASSERT_TRUE(mng.seeking_doTry());
    // The retry goes through the same steps in the same order: doTry, then the offer for index 12,
    // then the game, then the result.
    mng.seeking_offering(12);
    mng.setPlaying(7);
    EXPECT_TRUE(mng.seeking_updateResult(true));
    EXPECT_EQ(mng.seeking_at(0).tryState, 3);
    EXPECT_FALSE(mng.seeking_canTry());
    // A tick ends a try that got no answer, but it must not end the block caused by a running
    // game.
    mng.timerTick(0);
    EXPECT_FALSE(mng.seeking_canTry());
    // Game 7 was never put into showingMap, so there is no id to return and the result is -1. The
    // playing state has to be cleared all the same, or the next try would stay blocked for good.
    EXPECT_EQ(mng.showing_clear(7), -1);   // not shown, but the playing state ends
    EXPECT_EQ(mng.seekingState, 0);
    EXPECT_EQ(mng.playingGameNumber, -1);
    EXPECT_TRUE(mng.seeking_canTry());
}

// Games are keyed by game number but can also be found by their id. The values 7, 70 and 700
// differ so that a mix-up of the fields would show.
TEST(IcsState, ShownGamesAndResults)
{
    IcsMng mng;
    mng.showingMap.insert(7, IcsShowingGame{7, 70, 700, 5, 0, true, "Tester", "Rival"});
    mng.showingMap.insert(9, IcsShowingGame{9, 90, 900, 3, 2, false, "Alpha", "Beta"});
    EXPECT_EQ(mng.showing_getWithGameIdNumber(900).gameNumber, 9);
    // An unknown id gives a game with number -1, so callers have to test the number before they
    // use the rest.
    EXPECT_EQ(mng.showing_getWithGameIdNumber(5).gameNumber, -1);
    // The return value is the id of the game removed, 700, and not its number.
    EXPECT_EQ(mng.showing_clear(7), 700);
    EXPECT_FALSE(mng.showingMap.contains(7));

    EXPECT_EQ(mng.gameResult_sumary(), "Total: 0, wins: 0 (0.0%), draws: 0 (0.0%), losses: 0 (0.0%)");
    // The type is seen from White's side. With "rm::" before White's name the user had Black, so a
    // win there is counted as the user's loss.
    auto result = [](const char* white, quorvel::ResultType type) {
        IcsGameResult r;
        r.white = white;
        r.pgn = "pgn";
        r.result.result = type;
        return r;
    };
    mng.gameResult_add(result("Me", quorvel::ResultType::win));
    mng.gameResult_add(result("rm::Bob", quorvel::ResultType::win));   // the user had black and lost
    mng.gameResult_add(result("Me", quorvel::ResultType::draw));
    mng.gameResult_add(result("Me", quorvel::ResultType::noresult));   // aborted: counts nowhere
    // Four results were added and three count. Each share is 1 of 3, rounded to 33.3%, and the
    // shares are not evened out to reach 100%.
    EXPECT_EQ(mng.gameResult_sumary(), "Total: 3, wins: 1 (33.3%), draws: 1 (33.3%), losses: 1 (33.3%)");

    mng.gameResult_clear();
    // Of 52 results the newest 50 keep their game text. The two oldest, at 0 and 1, lose only the
    // text; their entries stay, so the indexes do not shift.
    for (int i = 0; i < 52; i++) mng.gameResult_add(result("Me", quorvel::ResultType::win));
    EXPECT_TRUE(mng.gameResult_at(0).pgn.isEmpty());
    EXPECT_TRUE(mng.gameResult_at(1).pgn.isEmpty());
    EXPECT_EQ(mng.gameResult_at(2).pgn, "pgn");
    EXPECT_EQ(mng.gameResult_at(51).pgn, "pgn");
}

TEST(IcsState, SortsAndThePlayerChoice)
{
    IcsMng mng;
    mng.playerList = {{"bob", "", 1500}, {"Alice", "C", 1500}, {"carl", "", 0}};
    // Column 1 is the rating. carl, who has none, counts as 0 and comes first.
    mng.player_sort(1, Qt::AscendingOrder);
    EXPECT_EQ(mng.player_at(0).name, "carl");
    EXPECT_EQ(mng.player_at(1).name, "Alice");   // equal ratings by the lower-cased name
    mng.player_sort(0, Qt::DescendingOrder);
    EXPECT_EQ(mng.player_at(0).name, "carl");
    EXPECT_EQ(mng.player_at(2).name, "Alice");

    // The start value is neither an index nor -1, so a call that left row untouched could not pass
    // for a result.
    int row = -2;
    auto items = mng.playerChoices("Alice", &row);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(IcsMng::playerChoiceText(items[row]), "Alice, 1500, C");
    EXPECT_EQ(items[row].name, "Alice");
    // A name that is not in the list is added behind the three players, at row 3, so a typed
    // recipient is not lost. An empty name adds nothing and gives -1.
    items = mng.playerChoices("Zed", &row);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(IcsMng::playerChoiceText(items[3]), "Zed");
    items = mng.playerChoices("", &row);
    EXPECT_EQ(items.size(), 3);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(IcsMng::playerChoiceText(items[0]), "carl");
    // The text leaves out what is missing: no type here, and neither rating nor type for carl.
    EXPECT_EQ(IcsMng::playerChoiceText({"Dora", "", 1700}), "Dora, 1700");

    // White's ratings are equal and Black's differ, 1200 against 1400. So column 2 has to fall
    // back on the number, while column 4 descending puts game 2 first by rating.
    mng.gameList = {IcsGame(5, "a", "b", " bu  3 0", 1600, 1200, 3), IcsGame(2, "c", "d", " bu  5 0", 1600, 1400, 9)};
    mng.game_sort(2, Qt::AscendingOrder);   // equal white ratings by game number
    EXPECT_EQ(mng.game_at(0).gameNumber, 2);
    mng.game_sort(4, Qt::DescendingOrder);
    EXPECT_EQ(mng.game_at(0).gameNumber, 2);
    // A column the sort does not know must do no harm, and a row past the end gives a game with
    // number -1.
    mng.game_sort(99, Qt::AscendingOrder);
    EXPECT_EQ(mng.game_at(0).gameNumber, 2);
    EXPECT_EQ(mng.game_at(5).gameNumber, -1);
}

}  // namespace
