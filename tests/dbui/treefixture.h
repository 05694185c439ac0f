#pragma once
// The Tree tab's tests: game databases built from PGN text by the real
// builder with their tree made by the real tree job, opened in a tab the way
// the window gives it a database.
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>

#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "dbui/tree/dbtreectrlwidget.h"
#include "dbui/tree/dbtreewidget.h"
#include "dbui/tree/treerowsmodel.h"
#include "gamedb/builder.h"
#include "gamedb/dbread.h"
#include "tables_testdb.h"

namespace treeui {

using tablestest::waitUntil;

inline std::string treeGame(const std::string& result, const std::string& moves, const std::string& extraTags = "")
{
    return "[White \"w\"]\n[Black \"b\"]\n[Result \"" + result + "\"]\n" + extraTags + "\n" + moves + " " + result +
           "\n\n";
}

// The three games of the one-of-each brief: 1.e4 won, drawn and lost,
// going on to different replies; 1.d4 twice.
inline std::string threeResults()
{
    return treeGame("1-0", "1. e4 e5 2. Nf3 Nc6") + treeGame("1/2-1/2", "1. e4 c5 2. Nf3 d6") +
           treeGame("0-1", "1. e4 e5 2. Nf3 Nf6") + treeGame("1-0", "1. d4 d5 2. c4") +
           treeGame("0-1", "1. d4 Nf6 2. c4");
}

// Builds the file's games (one worker: IDs in file order), then its tree.
inline bool makeTreeDb(const QString& path, const std::string& pgnText, int depth,
                       quorvel::ChessVariant variant = quorvel::ChessVariant::standard, const QString& key = QString())
{
    const QString pgn = path + ".pgn";
    tablestest::writeText(pgn.toStdString(), pgnText);
    kelbo::Builder b;
    b.paraRecord.chessVariant = variant;
    b.paraRecord.cpu = 1;
    b.paraRecord.inputPaths = QStringList{pgn};
    b.paraRecord.outputPaths = QStringList{path};
    b.paraRecord.encryptKey = key;
    b.isRunning = true;
    b.createDb_KELBO();
    b.isRunning = false;
    if (depth <= 0) return true;
    kelbo::DbTree tree;
    tree.openKELBO(path, key);
    tree.paraRecord.plyDepth = depth;
    tree.paraRecord.cpu = 2;
    tree.isRunning = true;
    return tree.createTree();
}

// A tab over a database, as the window sets it up; `main` stands for the
// Main tab's job.
struct TreeTab {
    explicit TreeTab(const QString& path, const QString& key = QString())
    {
        main.openKELBO(path, key);
        main.queryInfoTable();
        tab = std::make_unique<DbTreeWidget>(nullptr);
        tab->resize(900, 700);
        tab->cloneDataFrom(&main);
        emit tab->signalAfterLoadingDb(true);
    }
    DbTreeCtrlWidget* panel() const { return tab->panel(); }
    TreeRowsModel* rows() const { return panel()->rowsModel(); }
    // The shown flat-table rows' "Move" texts, in shown order.
    QStringList shownMoves() const
    {
        QStringList moves;
        QAbstractItemModel* shown = panel()->rowsProxy();
        const int column = rows()->record().indexOf("Move");
        for (int r = 0; r < shown->rowCount(); r++) moves << shown->index(r, column).data().toString();
        return moves;
    }
    // Waits until the flat table shows the position's rows.
    bool waitForPosition(const QString& epdStart)
    {
        return waitUntil([this, epdStart] {
            return !panel()->isTaskRunning() && panel()->queriedEpd().startsWith(epdStart) && rows()->rowCount() > 0 &&
                   rows()->record(0).value("EPD").toString().startsWith(epdStart);
        }, 20000);
    }
    kelbo::DbRead main;
    std::unique_ptr<DbTreeWidget> tab;
};

const QString kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const QString kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";

}  // namespace treeui
