#pragma once
// The tabs and panes of the database window behind small bases. Two come
// from libraries built above this one and are installed at start-up: the
// ZLV book browser (booktools/browser) and the book tree viewer
// (booktools/treeview); without them the ZLV tab is not made and the book
// pane stays empty. The position-tree and statistics tabs are this
// library's own, made when no factory is set; a factory stands in for them
// in tests.
#include <QSqlRecord>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/base/enums.h"
#include "core/base/move.h"
#include "core/base/msgtype.h"

namespace kelbo {
class DbCore;
class DbRead;
}  // namespace kelbo

namespace quorvel {
class BoardCore;
}

// What every extra tab answers when the window opens another database or
// closes: couldCloseDown tells a running job to stop (true when it was
// idle); stopAndWait stops it and returns only when it has ended.
class DbJobTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual bool couldCloseDown() = 0;
    virtual void stopAndWait() = 0;
};

// The position-tree tab.
class DbTreeWidgetBase : public DbJobTab {
    Q_OBJECT
public:
    using DbJobTab::DbJobTab;
    // Takes the Main tab's connection.
    virtual void cloneDataFrom(kelbo::DbCore* mainCore) = 0;
    // Finishes its shown query, so that no query keeps the file locked.
    virtual void closeShowingQuery() = 0;

signals:
    void signalShowGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record);
    void signalShowBoard(const quorvel::BoardCore* board, int gameId);
    void signalMessage(const QString& text, MsgType type);
    void signalProgress(long long done, long long total, bool finished);
    // Asks that every shown query be finished; above 0: the tab's task
    // starts afterwards (signalDoTask).
    void signalRequestCloseAllQueries(int task);
    void signalAfterLoadingDb(bool ok);
    void signalDoTask();
    // The task started by signalDoTask has ended (done, stopped or failed).
    void signalTaskEnded();
};

// The statistics tab.
class DbStatsWidgetBase : public DbJobTab {
    Q_OBJECT
public:
    using DbJobTab::DbJobTab;
    // The tab's job, into which the Main tab's connection is cloned.
    virtual kelbo::DbCore* dbCore() = 0;

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalAfterLoadingDb(bool ok);
};

// The ZLV book browser, the tree tab of an opening book.
class ZlvTreeViewWidgetBase : public DbJobTab {
    Q_OBJECT
public:
    using DbJobTab::DbJobTab;
    // The tab's reader, into which the Main tab's reader is cloned.
    virtual kelbo::DbRead* dbReader() = 0;

signals:
    void signalShowGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record);
    void signalMessage(const QString& text, MsgType type);
    void signalAfterLoadingDb(bool ok);
};

// The tree viewer of Polyglot, Vintaro and OBK books. This base is itself
// the empty pane shown while no viewer is installed.
class BookTreeViewWidgetBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void loadOpening(const QString& path) { (void)path; }

signals:
    void signalShowBoard(const QString& fen, const std::vector<quorvel::MoveFull>& moves,
                         quorvel::ChessVariant variant);
    // A book's size after loading, or why it failed or a weight was not written.
    void signalShowInfo(const QString& text, bool error);
};

namespace dbtabs {

template <typename T>
using Factory = std::function<T*(QWidget* parent)>;

// Filled once at start-up, on the GUI thread (installWindowHooks()), and by
// tests.
struct Factories {
    Factory<DbTreeWidgetBase> tree;
    Factory<DbStatsWidgetBase> stats;
    Factory<ZlvTreeViewWidgetBase> zlvTree;
    Factory<BookTreeViewWidgetBase> bookTree;
};
Factories& factories();

}  // namespace dbtabs
