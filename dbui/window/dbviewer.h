#pragma once
// The database window: one file at a time, in the tab container for game
// and EPD databases, ZLV books and PGN or EPD text, in the book tree viewer
// for Polyglot, Vintaro and OBK books; beside it a board with a move list
// for what the user picks. A dialog of its own or the content of a dock.
#include <QByteArray>
#include <QSqlRecord>
#include <QString>

#include <memory>

#include "app/dialogs/thewidgetdialog.h"
#include "core/base/enums.h"
#include "uikit/events/customeventmng.h"

class BookTreeViewWidgetBase;
class DbWidget;
class EmbededBoardMoveListViewWidget;
class FileListSelector;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTemporaryFile;
class QToolButton;

namespace quorvel {
class BoardCore;
}

class DbViewer : public TheWidgetDialog {
    Q_OBJECT
public:
    DbViewer(const QString& path, bool listMode, QWidget* parent = nullptr);
    ~DbViewer() override;

    // The column names of which a record must hold one to be shown.
    static const QStringList boardFieldNames;

    void reload(const QString& path, bool listMode);
    // Puts the path at the top of the recent list and loads it.
    void show(const QString& path);
    using TheWidgetDialog::show;
    void loadDb();
    void setupUI() override;
    void languageChange() override;

    static bool viewAsTree(const QString& path);
    static bool isBook(const QString& path);

    QString getPath() const { return path; }
    bool isListMode() const { return listMode; }
    int shownGameId() const { return gameId; }
    int shownMoveKind() const { return moveKind; }
    // The board of the shown game; null until one was shown.
    const quorvel::BoardCore* shownBoard() const { return board.get(); }
    DbWidget* dbWidget() const { return ui.kelboWidget; }
    EmbededBoardMoveListViewWidget* boardView() const { return ui.boardViewWidget; }

public slots:
    void slot_showGameWithSqlRecord(quorvel::ChessVariant variant, const QSqlRecord& record);
    void slot_showGameWithBlob(quorvel::ChessVariant variant, int gameId, int moveKind, const QString& fen,
                               const QString& moveText, const QByteArray& moveCodes, const QString& result);
    void slot_showBoard(const quorvel::BoardCore* board, int gameId);
    void slot_setupTitle(quorvel::ChessVariant variant);
    void on_exportBtn_clicked();
    void on_settingsBtn_clicked();
    void on_keyMngBtn_clicked();
    void on_openGameBtn_clicked();
    virtual void onCustomEvent(CustomEvent) {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Form {
        QLabel* label = nullptr;
        QToolButton* keyMngBtn = nullptr;
        FileListSelector* fileListSelector = nullptr;
        QPushButton* exportBtn = nullptr;
        QCheckBox* switchModeCheckBox = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QSplitter* splitter = nullptr;
        DbWidget* kelboWidget = nullptr;
        BookTreeViewWidgetBase* bookTreeViewWidget = nullptr;
        QToolButton* openGameBtn = nullptr;
        QToolButton* settingsBtn = nullptr;
        EmbededBoardMoveListViewWidget* boardViewWidget = nullptr;
    } ui;

    void buildForm();
    void insertRecent(const QString& path);
    void switchMode();
    // The close of the base, after the tab container has let its jobs go.
    void closeNow();
    // Pasted or downloaded PGN text goes to a temporary file the Main tab
    // builds from; empty when the text could not be written.
    QString contentFilePath();

    QString path;
    bool listMode = true;
    std::unique_ptr<quorvel::BoardCore> board;
    std::unique_ptr<QTemporaryFile> contentFile;
    int gameId = -1;
    int moveKind = 0;
    // A postponed close is on its way: the next close request does not ask again.
    bool closePending = false;
    bool closing = false;
};
