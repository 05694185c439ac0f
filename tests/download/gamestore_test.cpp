// Downloaded games stored into a database the user already has: the games
// appended keep their tags, comments and moves, read back by the export as
// pgn-extract reads the downloads themselves.
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "common/testdata.h"
#include "download/core/gamestore.h"
#include "gamedb/exporter.h"

namespace {

// Small PGN downloads are written to a scratch folder, pushed through storeGamesInDatabase one or
// more times into the same .db3 file, and the outcome is read back from outside. The first call
// for a path finds no database and builds one; a later call with the same path appends to it, so
// the order of calls decides which options shape the file. Results are checked in two ways: SQL
// run through the sqlite3 program, and a PGN export that is compared as text. GameStoreResult
// carries an error that is empty on success, the number of games stored and notes on what was left
// out.
QString runText(const QString& program, const QStringList& args)
{
    // A program that cannot start or prints nothing gives an empty string, so callers compare with
    // a definite text such as "2" or "ok". Trimming removes the newline sqlite3 puts after each
    // row.
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void writeText(const QString& path, const QByteArray& text)
{
    // The ASSERT macros return from the function they stand in, which is why this helper is void.
    // WriteOnly truncates, so a test can reuse one path for its next download. The file closes,
    // and so flushes, when the helper returns, before another program reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

// The games as pgn-extract writes them: tags sorted out of the way, moves
// in coordinates, comments kept.
QString normalised(const QString& pgn)
{
    // The wide line limit matters to movesOf below: with narrow lines a clock comment could be
    // broken so that "[%clk" starts a line, and that line would be dropped as if it were a tag.
    return runText("/usr/games/pgn-extract", {"-s", "-Wlalg", "-w1000", pgn});
}

TEST(GameStore, GamesAppendedToAnExistingDatabaseKeepTheirNewTagsCommentsAndMoves)
{
    qvgtest::TempDir dir;
    const QString first = QString::fromStdString(dir.file("first.pgn"));
    const QString second = QString::fromStdString(dir.file("second.pgn"));
    const QString db = QString::fromStdString(dir.file("games.kelbo.db3"));
    // The names hold letters outside ASCII, so the stored and exported text also goes through
    // UTF-8.
    writeText(first,
              "[Event \"Rated blitz game\"]\n[Site \"Loopback\"]\n[Date \"2021.03.01\"]\n[Round \"-\"]\n"
              "[White \"Müller\"]\n[Black \"Ærø\"]\n[Result \"1-0\"]\n\n"
              "1. e4 { [%clk 0:03:00] } e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n");
    // A tag the first download did not have, a comment before the first move
    // and on a later one.
    writeText(second,
              "[Event \"Rated bullet game\"]\n[Site \"Loopback\"]\n[Date \"2021.03.02\"]\n[Round \"-\"]\n"
              "[White \"Ærø\"]\n[Black \"Smith\"]\n[Result \"0-1\"]\n[Termination \"Time forfeit\"]\n\n"
              "{ Opening comment } 1. d4 d5 2. c4 { [%clk 0:00:58] } e6 0-1\n\n");

    kelbo::ParaRecord options;
    // Set for both calls, though it is the second that brings a tag the database has not met,
    // Termination.
    options.optionFlag |= kelbo::opt_acceptnewtags;
    GameStoreResult r = storeGamesInDatabase(first, db, options);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.games, 1);
    r = storeGamesInDatabase(second, db, options);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.games, 1);
    // Counted in the file itself, so the second call is shown to have added to the first game and
    // not replaced it.
    EXPECT_EQ(runText("sqlite3", {db, "SELECT COUNT(*) FROM Games"}), "2");

    kelbo::Exporter exporter;
    ASSERT_TRUE(exporter.openKELBO(db, QString()));
    exporter.isRunning = true;
    const QString out = QString::fromStdString(dir.file("out.pgn"));
    ASSERT_TRUE(exporter.exportToPGN(out, nullptr));
    exporter.isRunning = false;

    const QString both = QString::fromStdString(dir.file("both.pgn"));
    QFile a(first), b(second);
    // The downloads are joined in the order they were stored, since the comparison below is of one
    // long text and a swapped pair would fail. Each text ends with a blank line, which keeps the
    // two games apart.
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    writeText(both, a.readAll() + b.readAll());
    const QString exported = normalised(out);
    // Looked for by itself because movesOf throws the tag lines away.
    EXPECT_TRUE(exported.contains("[Termination \"Time forfeit\"]")) << exported.toStdString();
    // Moves and comments as downloaded.
    auto movesOf = [](const QString& text) {
        QStringList lines;
        // Tag lines and blank lines go, and the rest is joined by single blanks, so differences in
        // tag order or line breaks do not count.
        for (const QString& line : text.split('\n'))
            if (!line.startsWith('[') && !line.trimmed().isEmpty()) lines << line.trimmed();
        return lines.join(' ');
    };
    EXPECT_EQ(movesOf(exported), movesOf(normalised(both)));
}

// The game's address the builder keeps apart from the sites: the appended
// game keeps it too.
TEST(GameStore, AnAppendedGameKeepsItsAddress)
{
    qvgtest::TempDir dir;
    const QString first = QString::fromStdString(dir.file("first.pgn"));
    const QString second = QString::fromStdString(dir.file("second.pgn"));
    const QString db = QString::fromStdString(dir.file("games.kelbo.db3"));
    writeText(first, "[Event \"Casual\"]\n[Site \"Club\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n"
                     "1. e4 e5 1-0\n\n");
    writeText(second, "[Event \"Rated\"]\n[Site \"https://lichess.org/AbCdEfGh\"]\n[White \"B\"]\n[Black \"A\"]\n"
                      "[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n");
    kelbo::ParaRecord options;
    // The first game has a plain place name as its Site and the second a web address; the same
    // flag covers both calls.
    options.optionFlag |= kelbo::opt_keepsite;
    ASSERT_TRUE(storeGamesInDatabase(first, db, options).error.isEmpty());
    const GameStoreResult r = storeGamesInDatabase(second, db, options);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    // The appended game is the second row, so its ID is 2. Its Site must come back whole from the
    // Source column.
    EXPECT_EQ(runText("sqlite3", {db, "SELECT Source FROM Games WHERE ID = 2"}), "https://lichess.org/AbCdEfGh");
}

}  // namespace

namespace {

// The form's move field and the one the user's database keeps differ: the
// appended games keep their moves in the database's own field.
TEST(GameStore, AppendedGamesKeepTheirMovesWhateverFieldTheFormNames)
{
    // Nine pairs less the three equal ones leave six runs, each with one field for building the
    // database and another for appending.
    const int32_t fields[] = {kelbo::opt_moves, kelbo::opt_moves1, kelbo::opt_moves2};
    for (const int32_t mine : fields)
        for (const int32_t form : fields) {
            if (mine == form) continue;
            // Adds the pair of flags to any failure message, as the same assertions run for each
            // pair.
            SCOPED_TRACE(std::to_string(mine) + " " + std::to_string(form));
            // A new folder for each pair, so that the first store builds the database with this
            // pair's field instead of appending to the last one.
            qvgtest::TempDir dir;
            const QString first = QString::fromStdString(dir.file("first.pgn"));
            const QString second = QString::fromStdString(dir.file("second.pgn"));
            const QString db = QString::fromStdString(dir.file("games.kelbo.db3"));
            writeText(first, "[Event \"A\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n");
            writeText(second, "[Event \"B\"]\n[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n\n1. d4 d5 2. c4 0-1\n\n");
            kelbo::ParaRecord options;
            // All three move bits are cleared before one is set. Without that, a bit already in
            // the default flags would stay on and two fields would be asked for at once.
            options.optionFlag = (options.optionFlag & ~(kelbo::opt_moves | kelbo::opt_moves1 | kelbo::opt_moves2)) | mine;
            ASSERT_TRUE(storeGamesInDatabase(first, db, options).error.isEmpty());
            // Only the requested field changes between the two calls; the remaining flags stay as
            // they were when the database was built.
            options.optionFlag = (options.optionFlag & ~(kelbo::opt_moves | kelbo::opt_moves1 | kelbo::opt_moves2)) | form;
            const GameStoreResult r = storeGamesInDatabase(second, db, options);
            ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();

            kelbo::Exporter exporter;
            ASSERT_TRUE(exporter.openKELBO(db, QString()));
            exporter.isRunning = true;
            const QString out = QString::fromStdString(dir.file("out.pgn"));
            ASSERT_TRUE(exporter.exportToPGN(out, nullptr));
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Blanks are removed so the check does not depend on how the exporter spaces move
            // numbers: "1. e4 e5 2. Nf3 1-0" becomes "1.e4e52.Nf31-0".
            const QString text = QString::fromUtf8(file.readAll()).remove(' ');
            EXPECT_TRUE(text.contains("1.e4e52.Nf31-0")) << text.toStdString();
            EXPECT_TRUE(text.contains("1.d4d52.c40-1")) << text.toStdString();
        }
}

// What the database cannot hold of the games is said with the count of
// stored games: side lines, annotation symbols, fields the user's file lacks.
TEST(GameStore, WhatIsNotKeptIsNamed)
{
    qvgtest::TempDir dir;
    const QString pgn = QString::fromStdString(dir.file("export.pgn"));
    const QString db = QString::fromStdString(dir.file("games.kelbo.db3"));
    // One game with both losses: the mark on 2. Qh5 and the side line in parentheses. Its ECO tag
    // fits a newly built database, so the notes below do not mention it.
    writeText(pgn, "[Event \"A\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[ECO \"C20\"]\n\n"
                   "1. e4 e5 2. Qh5?! (2. Nf3 Nc6) 2... Nc6 1-0\n\n");
    kelbo::ParaRecord options;
    const GameStoreResult r = storeGamesInDatabase(pgn, db, options);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.games, 1);
    EXPECT_EQ(r.notes, "side lines not kept (1 game), annotation symbols not kept (1 game)");

    // The user's file keeps no ECO field.
    ASSERT_EQ(runText("sqlite3", {db, "ALTER TABLE Games DROP COLUMN ECO; SELECT 'ok'"}), "ok");
    // This game has no side line or symbol, so the missing column is the one thing left to report.
    writeText(pgn, "[Event \"B\"]\n[White \"B\"]\n[Black \"A\"]\n[Result \"0-1\"]\n[ECO \"D06\"]\n\n1. d4 d5 0-1\n\n");
    const GameStoreResult appended = storeGamesInDatabase(pgn, db, options);
    ASSERT_TRUE(appended.error.isEmpty()) << appended.error.toStdString();
    EXPECT_EQ(appended.notes, "fields the database lacks, not kept: ECO");
}

// A Chess960 database the user made takes the Chess960 games downloaded
// into it, though the form builds standard databases.
TEST(GameStore, GamesAppendedToAChess960DatabaseAreBuiltForIt)
{
    qvgtest::TempDir dir;
    const QString pgn = QString::fromStdString(dir.file("export.pgn"));
    const QString db = QString::fromStdString(dir.file("games960.kelbo.db3"));
    // The rooks stand on the f and h files, which the castling field names as HFhf. The moves need
    // this setup: 2. Nd3 is played by the knight on e1, while from the standard setup no knight
    // reaches d3 on the second move.
    auto game = [](const char* white) {
        return QByteArray("[Event \"Rated Chess960 game\"]\n[White \"") + white +
               "\"]\n[Black \"B\"]\n[Result \"0-1\"]\n[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
               "[FEN \"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1\"]\n\n1. d4 d5 2. Nd3 Nd6 0-1\n\n";
    };
    writeText(pgn, game("A"));
    kelbo::ParaRecord options;
    // Given for the first call, which builds the file, and left out of the second.
    options.chessVariant = quorvel::ChessVariant::chess960;
    GameStoreResult r = storeGamesInDatabase(pgn, db, options);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_EQ(r.games, 1) << r.notes.toStdString();

    writeText(pgn, game("C"));
    // Fresh options without the variant, so it has to come from the database. The game count and
    // the empty notes then show that nothing was dropped.
    r = storeGamesInDatabase(pgn, db, kelbo::ParaRecord());
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.games, 1) << r.notes.toStdString();
    EXPECT_EQ(r.notes, "");
    EXPECT_EQ(runText("sqlite3", {db, "SELECT COUNT(*) FROM Games"}), "2");
}

// A large export built on several threads, then appended once more: each
// game keeps its place and its comments stay with it.
TEST(GameStore, GamesKeepTheirOrderAndCommentsWhenBuiltOnThreadsAndAppended)
{
    qvgtest::TempDir dir;
    const QString pgn = QString::fromStdString(dir.file("export.pgn"));
    const QString db = QString::fromStdString(dir.file("games.kelbo.db3"));
    QByteArray text;
    // Each %1 in the template takes the same number, so event, white player and comment of a game
    // all tell its place in the file.
    for (int i = 0; i < 5000; i++)
        text += QString("[Event \"E%1\"]\n[White \"W%1\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 { c%1 } Nc6 1-0\n\n").arg(i).toUtf8();
    writeText(pgn, text);
    kelbo::ParaRecord options;
    // Asks for four threads; the order must still be that of the file.
    options.cpu = 4;
    GameStoreResult r = storeGamesInDatabase(pgn, db, options);
    ASSERT_TRUE(r.error.isEmpty());
    r = storeGamesInDatabase(pgn, db, options);
    ASSERT_TRUE(r.error.isEmpty());
    // IDs start at 1 and the file is stored twice, so (ID - 1) % 5000 gives the game's number: ID
    // 1 and ID 5001 both belong to E0, ID 5000 to E4999. The query counts the games that break
    // this.
    const QString bad = runText("sqlite3", {db, "SELECT COUNT(*) FROM Games g JOIN Events e ON e.ID = g.EventID WHERE e.Name <> 'E' || ((g.ID - 1) % 5000)"});
    EXPECT_EQ(bad, "0");
    const QString badc = runText("sqlite3", {db, "SELECT COUNT(*) FROM Comments c WHERE c.Comment NOT LIKE '%c' || ((c.GameID - 1) % 5000) || '%'"});
    EXPECT_EQ(badc, "0");
    // A count of mismatches is also zero for an empty table, so the total is checked too: 5000
    // games with one comment each, stored twice.
    EXPECT_EQ(runText("sqlite3", {db, "SELECT COUNT(*) FROM Comments"}), "10000");
}

}  // namespace
