#pragma once
// Helpers of the query-tab tests: small game databases built by the
// program's own builder from generated games, an EPD database from the
// reference suite, the Main tab's part (open, clone into a tab) and bounded
// waits on conditions.
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QtTest/QTest>

#include "board/scene/metatypes.h"
#include "common/settingsfixture.h"
#include "dbui/query/sqlpqlwidget.h"
#include "gamedb/dbread.h"
#include "gamedb/gamedbtest.h"
#include "pql/pqlpositions.h"

namespace querytest {

// Waits (running the event loop) until the condition holds; false after
// the bound.
inline bool queryWaitFor(const std::function<bool()>& condition, int boundMs = 120000)
{
    return QTest::qWaitFor(condition, boundMs);
}

// Games of random moves, each with its own players ("White N", "Black N")
// and event, as PGN text.
inline std::string queryGamesPgn(int games, unsigned seed, int maxPlies)
{
    const std::vector<pqltest::RandomGame> moves = pqltest::randomGames(games, seed, maxPlies);
    std::string out;
    for (size_t g = 0; g < moves.size(); g++) {
        const std::string n = std::to_string(g + 1);
        out += "[Event \"Event " + n + "\"]\n[Site \"Site\"]\n[Date \"2001.01.01\"]\n[Round \"1\"]\n"
               "[White \"White " + n + "\"]\n[Black \"Black " + n + "\"]\n[Result \"*\"]\n\n";
        out += moves[g].moveText + " *\n\n";
    }
    return out;
}

// A game database of generated games at target; false when the build failed.
inline bool queryBuildGameDb(const qvgtest::TempDir& dir, const std::string& target, int games, unsigned seed,
                             int maxPlies = 60, const QString& key = QString())
{
    const std::string pgn = dir.file("games-" + std::to_string(seed) + ".pgn");
    gamedbtest::writeFile(pgn, queryGamesPgn(games, seed, maxPlies));
    gamedbtest::TestBuilder builder;
    gamedbtest::build(builder, {QString::fromStdString(pgn)}, QString::fromStdString(target), "", 2, key);
    return builder.errors.isEmpty() && QFile::exists(QString::fromStdString(target));
}

// One statement on a database file through the program's driver.
inline bool queryExec(const std::string& path, const QString& sql)
{
    const QString name = kelbo::DbCore::uniqueConnectionName("querytest");
    bool ok = false;
    {
        QSqlDatabase db = kelbo::DbCore::openDB(name, QString::fromStdString(path), QString());
        QSqlQuery q(db);
        ok = db.isOpen() && q.exec(sql);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The Main tab's part: opens a database and clones its connection into a
// tab under the tab's connection name, then tells the tab.
class QueryMainTab {
public:
    bool open(const std::string& path, const QString& key = QString())
    {
        reader.closeDb();
        reader.dbPath = QString::fromStdString(path);
        reader.dbKey = key;
        reader.mDb = kelbo::DbCore::openDB(kelbo::DbCore::uniqueConnectionName("querymain"), reader.dbPath, key);
        reader.dbType = kelbo::DbRead::getDbType(reader.mDb);
        reader.fieldSet.clear();
        if (reader.dbType == kelbo::DbType::kelbo) reader.extractGameTableInfo(reader.mDb);
        reader.queryInfoTable();
        return reader.mDb.isOpen();
    }
    template <class Tab>
    void giveTo(Tab& tab, const QString& connectionName)
    {
        // As the window does: the PQL tab clones on its search's thread.
        if constexpr (std::is_same_v<Tab, SqlPQLWidget>) tab.cloneDataFrom(&reader);
        else reader.cloneData(static_cast<kelbo::DbRead*>(&tab), connectionName);
        tab.setupForChangingDb(true);
    }

    kelbo::DbRead reader;
};

// A query tab given a database as the container does, with its messages.
template <class Tab>
class QueryTabHarness {
public:
    QueryTabHarness()
    {
        QObject::connect(&tab, &Tab::signalMessage, &tab,
                         [this](const QString& text, MsgType type) { messages.push_back({text, type}); });
    }
    bool open(const std::string& path, const QString& connectionName, const QString& key = QString())
    {
        if (!main.open(path, key)) return false;
        main.giveTo(tab, connectionName);
        return true;
    }
    template <class W>
    W* child(const char* name)
    {
        return tab.template findChild<W*>(name);
    }
    QString lastMessage() const { return messages.empty() ? QString() : messages.back().first; }

    QueryMainTab main;
    Tab tab;
    std::vector<std::pair<QString, MsgType>> messages;
};

class QueryFixture : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        qvgtest::SettingsFixture::SetUp();
        registerSceneMetaTypes();
    }
};

}  // namespace querytest
