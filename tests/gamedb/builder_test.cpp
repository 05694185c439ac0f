// Building game databases from PGN, checked with the sqlite3 shell and
// pgn-extract.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "gamedbtest.h"

using namespace gamedbtest;
using kelbo::Builder;

namespace {

const char* kGame1 =
    "[Event \"Club\"]\n[Site \"Town\"]\n[Date \"2021.??.??\"]\n[Round \"1\"]\n[White \"Alice\"]\n"
    "[Black \"Bob\"]\n[Result \"1-0\"]\n[WhiteElo \"2100\"]\n\n"
    "{Opening note} 1. e4 {best by test} e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n";

}  // namespace

TEST(Builder, SchemaCountsAndNames)
{
    QVG_REQUIRE_PROGRAM("sqlite3", shell);
    qvgtest::TempDir dir;
    const std::string pgn = dir.file("in.pgn");
    writeFile(pgn, std::string(kGame1) +
                       game("[Event \"club\"]\n[White \"alice\"]\n[Black \"?\"]\n[Date \"2021.05\"]\n[Result \"*\"]",
                            "1. d4 d5 *") +
                       game("[Event \"Open\"]\n[White \"Carol\"]\n[Black \"\"]\n[Date \"????.??.??\"]\n"
                            "[Result \"1/2-1/2\"]\n[WhiteElo \"2300\"]",
                            "1. c4 c5 1/2-1/2"));
    const std::string db = dir.file("out.kelbo.db3");
    TestBuilder b;
    // One worker: names are spelt as met first, in file order.
    build(b, {QString::fromStdString(pgn)}, QString::fromStdString(db), "", 1);
    ASSERT_TRUE(b.errors.isEmpty()) << b.errors.join("\n").toStdString();
    EXPECT_EQ(sqlite3Shell(shell, db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT name FROM pragma_table_info('Games')").split('\n').join(","),
              "ID,EventID,SiteID,Date,Round,WhiteID,WhiteElo,BlackID,BlackElo,Result,TimeControl,ECO,PlyCount,FEN,"
              "Moves2");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games"), "3");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='GameCount'"), "3");
    // Names differing in case share the first spelling; "?" and "" are ID 1.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ID||':'||Name||':'||ifnull(Elo,'-') FROM Players ORDER BY ID")
                  .split('\n')
                  .join(","),
              "1::-,2:Alice:2100,3:Bob:-,4:Carol:2300");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ID||':'||Name FROM Events ORDER BY ID").split('\n').join(","),
              "1:,2:Club,3:Open");
    // Dates keep "?"; one separator is no date; "?" first is none.
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT ifnull(Date,'NULL') FROM Games g JOIN Players w ON w.ID=g.WhiteID "
                                      "ORDER BY w.ID, PlyCount DESC")
                  .split('\n')
                  .join(","),
              "2021-?" "?-?" "?,,NULL");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT count(*) FROM Games WHERE Result IS NULL"), "1");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Ply||':'||Comment FROM Comments ORDER BY Ply").split('\n').join(","),
              "-1:Opening note,0:best by test");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='CommentCount'"), "2");
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT Value FROM Info WHERE Name='PlayerCount'"), "4");
    EXPECT_TRUE(sqlite3Shell(shell, db, "SELECT ECO FROM Games WHERE PlyCount=6").startsWith("C6"));
    EXPECT_EQ(sqlite3Shell(shell, db, "SELECT length(Moves2) FROM Games WHERE PlyCount=6"), "12");
    // Nothing left beside the target.
    int files = 0;
    for (const auto& e : QDir(QString::fromStdString(dir.path())).entryList(QDir::Files)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 2);
}
