#pragma once
// The "Tree" tab of an open ZLV book: the rows of one position, the line
// that leads to it, buttons to go back to the root, take a move back, play
// the selected row's move, and an edit mode in which cells are written to
// the book file.
#include "core/base/enums.h"
#include "dbui/window/dbtabhooks.h"
#include "gamedb/dbread.h"
#include "uikit/jobs/jobthread.h"

class MoveListBasic;
class QLabel;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
class QToolButton;
class ZlvTreeQueryModel;

class ZlvTreeViewWidget : public ZlvTreeViewWidgetBase, public kelbo::DbRead {
    Q_OBJECT
public:
    explicit ZlvTreeViewWidget(QWidget* parent = nullptr);
    ~ZlvTreeViewWidget() override;

    kelbo::DbRead* dbReader() override { return this; }
    bool couldCloseDown() override;
    void stopAndWait() override;

    // Opens the reader's connection on this thread.
    bool openDB(const QString& path, const QString& key);
    // Checks the book on a worker thread, then reports with signalAfterLoadingDb.
    void loadOpening(const QString& path, const QString& key);
    void queryEPDString(const QString& fen);
    // Plays the move of a row of the query model.
    void makeRow(int row);
    void setupTable(ZlvTreeQueryModel* model);
    void showReset();
    void removeAllOldModels();
    void updateUI();

    ZlvTreeQueryModel* queryModel() const { return model; }
    const quorvel::BoardCore* currentBoard() const { return board; }
    bool isEditMode() const { return editMode; }

    void on_makeBtn_clicked();
    void on_beginBtn_clicked();
    void on_prevBtn_clicked();
    void on_editModeBtn_clicked();

    // Fills the database window's hook for the tab.
    static void installFactory();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QSplitter* splitter = nullptr;
        QToolButton* makeBtn = nullptr;
        QToolButton* beginBtn = nullptr;
        QToolButton* prevBtn = nullptr;
        QLabel* moveOrderLabel = nullptr;
        QToolButton* editModeBtn = nullptr;
        QTableView* tableView = nullptr;
        MoveListBasic* moveList = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    void afterLoading(bool ok);
    void disconnectTable();
    // The query model's row of the first selected cell, or -1.
    int selectedRow() const;
    void showBoard();

    bool editMode = false;
    QString startFen;
    quorvel::BoardCore* board = nullptr;
    JobThread opener;
    ZlvTreeQueryModel* model = nullptr;
    QSortFilterProxyModel* proxy = nullptr;
    QList<QMetaObject::Connection> tableConnections;
};
