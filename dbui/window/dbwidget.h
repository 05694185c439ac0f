#pragma once
// The tab container of the database window: the Main, SQL Query and PQL
// tabs that every database gets, the tree and statistics tabs of a game
// database or the ZLV browser of a book, each on its own clone of the Main
// tab's connection; the info bar of their jobs; the export.
#include <QSqlRecord>
#include <QString>
#include <QWidget>

#include "core/base/enums.h"
#include "core/base/msgtype.h"
#include "gamedb/core.h"
#include "uikit/events/customeventmng.h"

class DbJobTab;
class DbMainWidget;
class DbStatsWidgetBase;
class DbTreeWidgetBase;
class InfoBar;
class QTabWidget;
class QVBoxLayout;
class SqlPQLWidget;
class SqlQueryWidget;
class ZlvTreeViewWidgetBase;

namespace quorvel {
class BoardCore;
}

class DbWidget : public QWidget {
    Q_OBJECT
public:
    explicit DbWidget(QWidget* parent = nullptr);
    ~DbWidget() override;

    // Stops every tab's job, then lets the Main tab open the path on its
    // background job; the end comes through slot_setupForChangingDb.
    void openGameDb(const QString& path);
    // Nothing: the next openGameDb replaces the database.
    void closeDb() {}

    kelbo::DbType getDbType() const;
    bool getCurrentPGN(int gameId, quorvel::ChessVariant& variant, QString& pgn);
    bool isEncryptedDb() const;

    // Asks every tab; each running job is told to stop. True when all were idle.
    bool couldCloseDown();
    // Tells every tab's job to stop and waits until each has ended.
    void stopAllJobs();

    void tab_update();
    void tab_delete();
    void tab_setFirstName();
    void updateInfoBar();

    // The tabs, for the window and the tests.
    DbMainWidget* mainTab() const { return ui.sqlMainWidget; }
    SqlQueryWidget* sqlQueryTab() const { return ui.sqlQueryWidget; }
    SqlPQLWidget* pqlTab() const { return ui.kelboPQLWidget; }
    DbTreeWidgetBase* treeTab() const { return dbTreeWidget; }
    DbStatsWidgetBase* statsTab() const { return dbStatsWidget; }
    ZlvTreeViewWidgetBase* zlvTreeTab() const { return zlvTreeViewWidget; }
    InfoBar* infoBar() const { return ui.infoBarWidget; }
    QTabWidget* tabWidget() const { return ui.tabWidget; }

signals:
    void signalMessage(const QString& text, MsgType type);
    void signalProgress(long long done, long long total, bool finished);
    void signalShowGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record);
    void signalShowBoard(const quorvel::BoardCore* board, int gameId);
    void signalSetupTitle(quorvel::ChessVariant variant);
    void signalEnableSaveAsBtn(bool enable);
    void signalSaveAs();
    void signalMessageBox(const QString& text);

public slots:
    virtual void showMessage(const QString& text, bool ok);
    virtual void showProgress(long long done, long long total, bool finished);
    void saveAs();
    void slot_closeAllQueries(int task);
    void slot_setupForChangingDb(bool ok);
    void slot_message(const QString& text, MsgType type);
    void slot_progress(long long done, long long total, bool finished);
    void _updateShowingFields(bool fromGamesTable);
    void onCustomEvent(CustomEvent event);

private:
    struct Form {
        QVBoxLayout* verticalLayout = nullptr;
        QTabWidget* tabWidget = nullptr;
        QWidget* tabMain = nullptr;
        DbMainWidget* sqlMainWidget = nullptr;
        QWidget* tabSQLQuery = nullptr;
        SqlQueryWidget* sqlQueryWidget = nullptr;
        QWidget* tabPQL = nullptr;
        SqlPQLWidget* kelboPQLWidget = nullptr;
        InfoBar* infoBarWidget = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    void connectTabs();
    void createTreeTab();
    void createStatsTab();
    void createZlvTreeTab();
    // The extra tabs that exist now.
    QList<DbJobTab*> extraTabs() const;
    void showMessageBox(const QString& text);

    ZlvTreeViewWidgetBase* zlvTreeViewWidget = nullptr;
    DbStatsWidgetBase* dbStatsWidget = nullptr;
    DbTreeWidgetBase* dbTreeWidget = nullptr;
};
