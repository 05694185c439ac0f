#pragma once
// Helpers of the database-window tests: games whose last moves tell them
// apart, game, EPD and ZLV files made with the program's own builder or
// plain SQL, a main window that records what the viewer asks of it, and
// bounded waits on conditions.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QtTest/QTest>

#include "app/dialogs/nullwindowservices.h"
#include "common/formchild.h"
#include "dbui/main/dbmainwidget.h"
#include "dbui/window/dbviewer.h"
#include "dbui/window/dbwidget.h"
#include "panels/tableview/infobar.h"
#include "board/scene/metatypes.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "gamedb/dbcore.h"
#include "gamedb/gamedbtest.h"
#include "pql/pqlpositions.h"

namespace wintest {

inline bool winWaitFor(const std::function<bool()>& condition, int boundMs = 120000)
{
    return QTest::qWaitFor(condition, boundMs);
}

// Game k: one-step pawn moves of both sides in an order and a length of its
// own (2 to 16 plies), so every move is legal and neighbours end differently.
inline std::vector<std::string> winGameMoves(int k)
{
    std::vector<std::string> white, black, moves;
    for (int i = 0; i < 8; i++) {
        white.push_back(std::string(1, static_cast<char>('a' + (i + k) % 8)) + "3");
        black.push_back(std::string(1, static_cast<char>('a' + (i + k / 8) % 8)) + "6");
    }
    const int plies = 2 + k % 15;
    for (int ply = 0; ply < plies; ply++) moves.push_back(ply % 2 == 0 ? white[ply / 2] : black[ply / 2]);
    return moves;
}

// Games first .. first + count - 1 as PGN text, played by "White k" and "Black k".
inline std::string winGamesPgn(int count, int first = 1)
{
    std::string out;
    for (int k = first; k < first + count; k++) {
        const std::string n = std::to_string(k);
        out += "[Event \"Event " + std::to_string(k % 5) + "\"]\n[Site \"Here\"]\n[Date \"2020.01.01\"]\n[Round \"" + n +
               "\"]\n[White \"White " + n + "\"]\n[Black \"Black " + n + "\"]\n[Result \"1-0\"]\n\n";
        const std::vector<std::string> moves = winGameMoves(k);
        for (size_t ply = 0; ply < moves.size(); ply++) {
            if (ply % 2 == 0) out += std::to_string(ply / 2 + 1) + ". ";
            out += moves[ply] + " ";
        }
        out += "1-0\n\n";
    }
    return out;
}

// One statement on a database file through the program's driver.
inline bool winExec(const QString& path, const QStringList& statements)
{
    const QString name = kelbo::DbCore::uniqueConnectionName("wintest");
    bool ok = true;
    {
        QSqlDatabase db = kelbo::DbCore::openDB(name, path, QString());
        QSqlQuery q(db);
        ok = db.isOpen();
        for (const QString& sql : statements) ok = ok && q.exec(sql);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A game database of the PGN text at target; with copies > 1 its game rows
// are then copied until there are that many times as many.
inline bool winBuildDbFromPgn(const std::string& target, const std::string& pgnText, int copies = 1)
{
    const std::string pgn = target + ".source.pgn";
    gamedbtest::writeFile(pgn, pgnText);
    gamedbtest::TestBuilder builder;
    gamedbtest::build(builder, {QString::fromStdString(pgn)}, QString::fromStdString(target));
    if (!builder.errors.isEmpty() || !QFile::exists(QString::fromStdString(target))) return false;
    const QString db = QString::fromStdString(target);
    const int count = builder.gameCnt;
    for (int have = count; have < count * copies; have *= 2) {
        const int add = std::min(have, count * copies - have);
        // Every column as the builder made them, under new IDs.
        if (!winExec(db, {QString("CREATE TEMP TABLE c AS SELECT * FROM Games ORDER BY ID LIMIT %1").arg(add),
                          "UPDATE c SET ID = NULL", "INSERT INTO Games SELECT * FROM c", "DROP TABLE c"}))
            return false;
    }
    return winExec(db, {QString("UPDATE Info SET Value = '%1' WHERE Name = 'GameCount'").arg(count * copies)});
}

// Games 1..count of winGamesPgn.
inline bool winBuildGameDb(const std::string& target, int count)
{
    return winBuildDbFromPgn(target, winGamesPgn(count));
}

// Long games of random moves, copied: a search over them takes a while.
inline bool winBuildBigDb(const std::string& target, int games, int copies)
{
    return winBuildDbFromPgn(target, pqltest::randomGamesPgn(games, 4611), copies);
}

// An EPD database of three positions.
inline bool winBuildEpdDb(const std::string& target)
{
    const std::string epd = target + ".source.epd";
    gamedbtest::writeFile(epd,
                          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - bm e5; id \"one\";\n"
                          "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id \"two\";\n"
                          "8/8/8/8/8/4k3/8/4K2R w K - bm Rh3+; id \"three\";\n");
    gamedbtest::TestBuilder builder;
    builder.paraRecord.cpu = 2;
    builder.paraRecord.inputPaths = QStringList{QString::fromStdString(epd)};
    builder.paraRecord.outputPaths = QStringList{QString::fromStdString(target)};
    builder.isRunning = true;
    builder.createDb_EPD();
    builder.isRunning = false;
    return QFile::exists(QString::fromStdString(target));
}

// The tables a ZLV book opens with: its Info and a Book of two moves.
inline bool winBuildZlvBook(const std::string& target)
{
    return winExec(QString::fromStdString(target),
                   {"CREATE TABLE Info (Name TEXT UNIQUE NOT NULL, Value TEXT)",
                    "INSERT INTO Info VALUES ('Type', 'ZLV'), ('Variant', 'standard'), ('ItemCount', '2')",
                    "CREATE TABLE Book (ID INTEGER PRIMARY KEY, EPD TEXT, Move TEXT, Win INTEGER, Draw INTEGER, "
                    "Loss INTEGER)",
                    "INSERT INTO Book VALUES (1, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -', 'e2e4', 3, "
                    "1, 1), (2, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -', 'd2d4', 2, 2, 1)"});
}

// The main window as the viewer sees it: it records the requests.
class WinServices : public NullWindowServices {
public:
    WinServices() { instance = this; }
    ~WinServices() override { instance = nullptr; }
    void showDb(const QString& path, bool listMode) override { showDbCalls.push_back({path, listMode}); }
    void newGameWithContent(int variant, const QString& content) override
    {
        newGames.push_back({variant, content});
    }
    std::vector<std::pair<QString, bool>> showDbCalls;
    std::vector<std::pair<int, QString>> newGames;
};

// Opens the path in the viewer and waits for the Main tab's answer.
inline bool winOpenIn(DbViewer& v, const std::string& file)
{
    bool ended = false, ok = false;
    auto c = QObject::connect(v.dbWidget()->mainTab(), &DbMainWidget::signalAfterLoadingDb,
                              [&](bool result) { ended = true; ok = result; });
    v.reload(QString::fromStdString(file), true);
    const bool answered = winWaitFor([&]() { return ended; });
    QObject::disconnect(c);
    // The container's own reaction runs after the signal.
    QCoreApplication::processEvents();
    return answered && ok;
}

// A viewer over the recent list, once its own first load (of the empty
// list, 100 ms after it opens, quietly) is over.
inline std::unique_ptr<DbViewer> winNewViewer()
{
    auto v = std::make_unique<DbViewer>(QString(), true, nullptr);
    v->setAttribute(Qt::WA_DeleteOnClose, false);
    QTest::qWait(300);
    EXPECT_TRUE(qvgtest::formChild<QLabel>(*v->dbWidget()->infoBar(), "label")->text().isEmpty());
    return v;
}

class WinFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        qvgtest::SettingsFixture::SetUp();
        registerSceneMetaTypes();
    }
    std::string path(const std::string& name) const { return dir.file(name); }

    WinServices services;
    qvgtest::PromptRecorder prompts;
};

}  // namespace wintest
