// The "openings" section of the main and tournament JSON, the select types,
// and the tournament openings the manager prepares from its books.
#include <fstream>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <json/json.h>

#include "book/manager/bookmng.h"
#include "book/tablebase/egtbbook.h"
#include "common/testdata.h"
#include "core/base/helpers.h"

using namespace quorvel;

namespace {

Json::Value parseOpenings(const std::string& text)
{
    Json::Value v;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
    // function that returns one. Broken JSON is reported here and the test goes on.
    EXPECT_TRUE(Json::Reader().parse(text, v)) << text;
    return v;
}

// A book kind with fixed openings, standing in for the file kinds.
class ListBook : public Book {
public:
    ListBook(const std::string& name_, int n) : Book(BookType::pgn)
    {
        name = name_;
        // Each name gives its own path, so two of these books aren't taken for duplicates when
        // added to one manager.
        path = "/books/" + name_ + ".pgn";
        for (int i = 1; i <= n; ++i) {
            FenMoves fm;
            fm.variant = ChessVariant::unknown;
            // The fen is a label such as "b1-2", not a position, so a test can read off which book
            // and which entry an opening came from.
            fm.fen = name_ + "-" + std::to_string(i);
            fm.ecoText = "E" + std::to_string(i);
            list.push_back(fm);
        }
    }
    bool isEmpty() const override { return list.empty(); }
    int64_t size() const override { return static_cast<int64_t>(list.size()); }
    std::vector<FenMoves> generateOpenings(unsigned long count, const BookParam&) const override
    {
        // Cut to the list size, so asking for 10 from a list of 3 gives 3, and 0 gives none.
        return std::vector<FenMoves>(list.begin(), list.begin() + std::min<size_t>(count, list.size()));
    }
    bool getOpeningLine(ChessVariant, std::string& fen, std::vector<Hist>&, const BookParam&, int index,
                        bool) const override
    {
        // Must come before the modulo below, which would divide by zero on an empty list. With 3
        // entries, index 3 wraps to the first.
        if (list.empty()) return false;
        fen = list[static_cast<size_t>(index) % list.size()].fen;
        return true;
    }
    Book* convert(BookType, int, int, bool, Progress) override { return nullptr; }
    bool add(BoardCore*) override { return false; }
    void loadData(const std::string&) override { loaded = true; }

    std::vector<FenMoves> list;
};

std::vector<std::string> handOut(BookMng& mng, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        // Fresh strings for each call: if generateOpenings_next left them alone, the result would
        // show an empty entry and not the previous opening.
        std::string fen, eco;
        std::vector<Hist> hist;
        mng.generateOpenings_next(ChessVariant::standard, fen, hist, eco);
        out.push_back(fen);
    }
    return out;
}

}  // namespace

TEST(OpeningsSection, SelectTypeTexts)
{
    struct Case {
        const char* text;
        BookSelectType type;
    } cases[] = {{"allnew", BookSelectType::allnew},
                 {"allnewsequence", BookSelectType::allnewsequence},
                 {"allone", BookSelectType::allone},
                 {"none", BookSelectType::none},
                 {"AllNew", BookSelectType::none},
                 {"", BookSelectType::none}};
    // The match is exact and case-sensitive, so "AllNew" and the empty text both fall back to
    // none.
    for (const auto& c : cases) EXPECT_EQ(BookMng::string2BookSelectType(c.text), c.type) << c.text;
    EXPECT_EQ(BookMng::bookSelectType2String(BookSelectType::allone), "allone");
    // A value outside the enum must still give a usable text, the same "none" that unknown texts
    // are read as.
    EXPECT_EQ(BookMng::bookSelectType2String(static_cast<BookSelectType>(7)), "none");
    EXPECT_EQ(BookMng::string2BookPairSelectType("one2games"), BookPairSelectType::one2games);
    EXPECT_EQ(BookMng::string2BookPairSelectType("two"), BookPairSelectType::none);
    EXPECT_EQ(BookMng::bookPairSelectType2String(BookPairSelectType::one), "one");
    EXPECT_EQ(BookMng::bookPairSelectType2String(static_cast<BookPairSelectType>(3)), "none");
}

TEST(OpeningsSection, BaseSettings)
{
    BookMng mng;
    // Set to false first, so that the true seen after loading can only come from load().
    mng.mode = false;
    // load() answers false because the section has no books, yet the settings in "base" are taken
    // over all the same.
    EXPECT_FALSE(mng.load(parseOpenings(R"({"base": {"seed": "7", "select type": 2, "top100": 50}})")));
    EXPECT_TRUE(mng.mode);                                    // "base" without "mode"
    EXPECT_EQ(mng.seed, -1);                                  // a string seed is ignored
    EXPECT_EQ(mng.selectType, BookSelectType::allnew);       // a number is no select text
    EXPECT_EQ(mng.getBookParam().top100, 50);
    mng.load(parseOpenings(R"({"base": {"mode": false, "seed": 7, "select type": "allone",
                                "pair select type": "one", "maxply": 8, "lossfactor": -3}})"));
    EXPECT_FALSE(mng.mode);
    EXPECT_EQ(mng.seed, 7);
    EXPECT_EQ(mng.selectType, BookSelectType::allone);
    EXPECT_EQ(mng.pairSelectType, BookPairSelectType::one);
    EXPECT_EQ(mng.getBookParam().maxply, 8);
    EXPECT_EQ(mng.getBookParam().lossfactor, -3);
    // A mode of an odd JSON type leaves the mode alone instead of throwing.
    EXPECT_NO_THROW(mng.load(parseOpenings(R"({"base": {"mode": "yes"}})")));
    EXPECT_FALSE(mng.mode);
    // mode and seed still hold the values of the loads above, which shows that load() doesn't
    // reset settings it finds no entry for.
    mng.load(parseOpenings(R"({"books": []})"));                      // no "base": nothing changes
    EXPECT_FALSE(mng.mode);
    EXPECT_EQ(mng.seed, 7);
}

TEST(OpeningsSection, FixedOpenings)
{
    BookMng mng;
    mng.load(parseOpenings(R"({"base": {"fen-moves": [
        {"variant": "chess960"},
        {"fen": "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
        {"variant": "nocastling", "moves": "e4 e5 Nf3"},
        {"variant": "nocastling", "moves": "d4 d5"}]}})"));
    EXPECT_FALSE(mng.hasFixedOpening(ChessVariant::chess960));   // only a variant: dropped
    ASSERT_TRUE(mng.hasFixedOpening(chessVariant));               // no variant: the current one
    ASSERT_TRUE(mng.hasFixedOpening(ChessVariant::nocastling));
    // Two plies belong to "d4 d5"; the earlier nocastling entry "e4 e5 Nf3" would have left three.
    EXPECT_EQ(mng.fenMovesMap[ChessVariant::nocastling].hist.size(), 2u);   // the later entry wins

    Json::Value out = mng.saveToJson();
    // Of the four entries read, one was dropped and one replaced, so two are written back.
    ASSERT_EQ(out["base"]["fen-moves"].size(), 2u);
    BookMng back;
    back.load(out);
    EXPECT_TRUE(back.fenMovesMap[ChessVariant::nocastling].isEqual(mng.fenMovesMap[ChessVariant::nocastling]));
    EXPECT_EQ(back.fenMovesMap[chessVariant].fen, mng.fenMovesMap[chessVariant].fen);

    // allone: every game takes the fixed opening.
    mng.selectType = BookSelectType::allone;
    std::string fen;
    std::vector<Hist> hist;
    // The manager holds no books here, so success shows that the fixed opening alone is enough,
    // its two plies copied into hist.
    EXPECT_TRUE(mng.getRandomBook(ChessVariant::nocastling, fen, hist));
    EXPECT_EQ(hist.size(), 2u);
}

TEST(OpeningsSection, BookEntries)
{
    BookMng mng;
    // The default main JSON: one polyglot book with an empty path.
    EXPECT_TRUE(mng.load(parseOpenings(R"({"base": {"seed": -1, "select type": "allnew"},
        "books": [{"type": "polyglot", "path": ""}]})")));
    // An entry with an empty path counts as accepted, so load() answers true, but no book is added
    // for it.
    EXPECT_EQ(mng.count(), 0);
    EXPECT_TRUE(mng.mode);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(mng.loadSingle(parseOpenings(R"({"type": "foo", "path": "/x.foo"})")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: does not support yet book type foo\n");
    // GetCapturedStderr ends the capture, so it has to be started again. Both refusals below must
    // be silent, unlike the unknown type above.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mng.loadSingle(parseOpenings(R"({"type": "zlv", "path": "/x.zlv.db3"})")));   // no factory
    EXPECT_FALSE(mng.loadSingle(parseOpenings(R"({"path": "/x.bin"})")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Books are listed unread; a duplicate is refused but still counts.
    EXPECT_TRUE(mng.load(parseOpenings(R"({"books": [
        {"type": "polyglot", "path": "/books/main.bin", "mode": true, "white": true},
        {"type": "polyglot", "path": "/books/main.bin", "variant": "standard"},
        {"type": "polyglot", "path": "/books/other.bin", "variant": "chess960", "name": "Other"}]})")));
    EXPECT_EQ(mng.count(), 2);
    // The entry gives no name, so the book is found under its file name without folder and
    // extension.
    Book* main = mng.bookWithName(chessVariant, "main");
    // ASSERT, because the pointer is used on the next lines.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->loadState, 0);
    EXPECT_TRUE(main->white);
    // A colour missing from the entry reads as false; only "white" was given.
    EXPECT_FALSE(main->black);
    EXPECT_NE(mng.bookWithName(ChessVariant::chess960, "Other"), nullptr);

    // Tablebase books are never written.
    ASSERT_TRUE(mng.add(new EgtbBook()));
    Json::Value out = mng.saveToJson();
    ASSERT_EQ(out["books"].size(), 2u);
    for (const auto& b : out["books"]) EXPECT_NE(b["type"].asString(), "egtb");
    BookMng back;
    EXPECT_TRUE(back.load(out));
    EXPECT_EQ(back.count(), 2);
}

TEST(OpeningsSection, NoBooksWritesNull)
{
    BookMng mng;
    mng.seed = 42;
    mng.selectType = BookSelectType::none;
    mng.pairSelectType = BookPairSelectType::one2games;
    // The arguments are maxply, top100, winfactor, drawfactor and lossfactor, as the checks at the
    // end show. They all differ, so swapped fields would be noticed.
    mng.setBookParam(BookParam(12, 30, 2, 1, -2));
    Json::Value out = mng.saveToJson();
    // With no books the value is null rather than an empty array; loading it gives false again but
    // still restores the settings.
    EXPECT_TRUE(out["books"].isNull());
    EXPECT_FALSE(out["base"].isMember("fen-moves"));
    BookMng back;
    EXPECT_FALSE(back.load(out));
    EXPECT_EQ(back.seed, 42);
    EXPECT_EQ(back.selectType, BookSelectType::none);
    EXPECT_EQ(back.pairSelectType, BookPairSelectType::one2games);
    BookParam p = back.getBookParam();
    EXPECT_EQ(p.maxply, 12);
    EXPECT_EQ(p.top100, 30);
    EXPECT_EQ(p.winfactor, 2);
    EXPECT_EQ(p.drawfactor, 1);
    EXPECT_EQ(p.lossfactor, -2);
}

TEST(TournamentOpenings, RoundRobinMergeAndHandOut)
{
    BookMng mng;
    mng.selectType = BookSelectType::allnewsequence;   // no shuffle
    ASSERT_TRUE(mng.add(new ListBook("b1", 3)));
    ASSERT_TRUE(mng.add(new ListBook("b2", 1)));
    auto* off = new ListBook("b3", 2);
    // A book switched off is held by the manager but gives nothing: no "b3" entry appears in the
    // lists below.
    off->mode = false;
    ASSERT_TRUE(mng.add(off));

    mng.generateOpenings_init(chessVariant, 3);
    ASSERT_EQ(mng.openings.size(), 3u);
    // The books take turns: b1-1, b2-1, then b1-2 since b2 is used up, which makes three. The
    // fourth and fifth calls start again at the front.
    EXPECT_EQ(handOut(mng, 5), (std::vector<std::string>{"b1-1", "b2-1", "b1-2", "b1-1", "b2-1"}));
    EXPECT_TRUE(mng.generateOpenings_isValid());

    mng.generateOpenings_init(chessVariant, 10);
    // b1 has three openings and b2 one, so a wish for ten ends at four without repeats.
    EXPECT_EQ(mng.openings.size(), 4u);   // every list exhausted
    std::string fen, eco;
    std::vector<Hist> hist;
    mng.generateOpenings_next(chessVariant, fen, hist, eco);
    EXPECT_EQ(eco, "E1");

    // Shuffled: the same openings in some order, cut to the count.
    mng.selectType = BookSelectType::allnew;
    mng.generateOpenings_init(chessVariant, 3);
    auto got = handOut(mng, 3);
    // Compared as sets because the order is random. The members are fixed, and b1-3 is not among
    // them, so the cut to three comes before the shuffle.
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), (std::set<std::string>{"b1-1", "b2-1", "b1-2"}));

    // Nothing prepared: the outputs stay as they were.
    mng.generateOpenings_init(ChessVariant::xiangqi, 3);
    fen = "keep";
    mng.generateOpenings_next(ChessVariant::xiangqi, fen, hist, eco);
    EXPECT_EQ(fen, "keep");

    mng.openings.push_back(mng.openings.empty() ? FenMoves() : mng.openings[0]);
    // A default FenMoves brings no opening to play from, and one such entry is enough to make the
    // prepared list invalid.
    mng.openings.push_back(FenMoves());
    EXPECT_FALSE(mng.generateOpenings_isValid());
}

TEST(TournamentOpenings, RandomBookBySelectType)
{
    BookMng mng;
    std::string fen;
    std::vector<Hist> hist;
    EXPECT_FALSE(mng.getRandomBook(chessVariant, fen, hist));   // no books

    ASSERT_TRUE(mng.add(new ListBook("b1", 3)));
    mng.bookAt(chessVariant, 0)->loadData();
    mng.initForTour();   // the call count restarts
    mng.selectType = BookSelectType::allnewsequence;
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(mng.getRandomBook(chessVariant, fen, hist));
        seen.push_back(fen);
    }
    // The call count picks the entry: calls 0, 1 and 2 give the three openings and call 3 wraps to
    // the first.
    EXPECT_EQ(seen, (std::vector<std::string>{"b1-1", "b1-2", "b1-3", "b1-1"}));

    // allone without a fixed opening: the first call's opening for all.
    mng.initForTour();
    mng.selectType = BookSelectType::allone;
    EXPECT_TRUE(mng.getRandomBook(chessVariant, fen, hist));
    const std::string first = fen;
    EXPECT_TRUE(mng.getRandomBook(chessVariant, fen, hist));
    EXPECT_EQ(fen, first);
}

TEST(TournamentOpenings, FromAPolyglotBook)
{
    QVG_REQUIRE_DATA("polyglot/lasker-trap.bin", lasker);
    const char* gnu = "/usr/share/games/gnuchess/book.bin";
    // Takes the installed book if it exists and isn't empty, otherwise the small one from the test
    // data.
    const std::string path = getFileSize(gnu) > 0 ? gnu : lasker;
    BookMng mng;
    Json::Value section;
    section["books"][0]["type"] = "polyglot";
    section["books"][0]["path"] = path;
    section["books"][0]["mode"] = true;
    ASSERT_TRUE(mng.load(section));
    mng.generateOpenings_init(chessVariant, 4);   // loads the unread book first
    EXPECT_TRUE(mng.bookAt(chessVariant, 0)->loaded);
    ASSERT_FALSE(mng.openings.empty());
    // An upper limit and not an exact count, since the number of openings depends on which of the
    // two books was found.
    EXPECT_LE(mng.openings.size(), 4u);
    // These openings are made of moves, so one without any would be useless for a game.
    for (const auto& fm : mng.openings) EXPECT_FALSE(fm.hist.empty());
}

TEST(TournamentOpenings, FromEpdAndPgnFiles)
{
    std::unique_ptr<Book> epdKind(createKnownBook(BookType::epd)), pgnKind(createKnownBook(BookType::pgn));
    // createKnownBook gives null for a kind that has no factory; without both kinds there is
    // nothing to compare, so the test is skipped.
    if (!epdKind || !pgnKind) GTEST_SKIP() << "EPD or PGN book kind not built";
    qvgtest::TempDir dir;
    const std::string epd = dir.file("lines.epd"), pgn = dir.file("games.pgn");
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before the manager reads it.
    std::ofstream(epd) << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"
                          "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -\n"
                          "rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b KQkq -\n";
    std::ofstream(pgn) << "[Event \"a\"]\n\n1. e4 c5 2. Nf3 *\n\n[Event \"b\"]\n\n1. d4 Nf6 *\n";
    BookMng mng;
    mng.selectType = BookSelectType::allnewsequence;
    // Only a path is passed, so the book kind has to come from the file itself; the type checks
    // below confirm it.
    ASSERT_TRUE(mng.add(chessVariant, epd));
    ASSERT_TRUE(mng.add(chessVariant, pgn));
    EXPECT_EQ(mng.bookAt(chessVariant, 0)->type, BookType::epd);
    EXPECT_EQ(mng.bookAt(chessVariant, 1)->type, BookType::pgn);
    mng.generateOpenings_init(chessVariant, 4);
    ASSERT_EQ(mng.openings.size(), 4u);
    // Thirty characters reach into the second rank, enough to tell the three positions apart
    // without depending on the fields that follow.
    EXPECT_EQ(mng.openings[0].fen.substr(0, 30), "rnbqkbnr/pppppppp/8/8/4P3/8/PP");
    // The books alternate: first EPD line, first game (e4 c5 Nf3, three plies), second EPD line,
    // second game (d4 Nf6, two plies). The third EPD line is past the count.
    EXPECT_EQ(mng.openings[1].hist.size(), 3u);
    EXPECT_EQ(mng.openings[2].fen.substr(0, 30), "rnbqkbnr/pppppppp/8/8/3P4/8/PP");
    EXPECT_EQ(mng.openings[3].hist.size(), 2u);
    EXPECT_TRUE(mng.generateOpenings_isValid());
}
