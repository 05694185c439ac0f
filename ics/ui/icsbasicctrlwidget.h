#pragma once
// The chess-server session and the control panel's form: connects over the
// shared telnet client, answers the login dialogue, sets the session up,
// hands every later line to processLine, sends commands, moves and seek
// answers, and logs out. A connection that drops by itself ends the session
// as a logout does.
#include <QAbstractSocket>
#include <QList>
#include <QString>
#include <QStringList>

#include "ics/core/icslineassembler.h"
#include "ics/core/icsrecords.h"
#include "ics/remote/remotebasewidget.h"

namespace quorvel {
struct Move;
}

class IcsColumnSizer;
class IcsGameTableModel;
class IcsListLanding;
class IcsPlayerTableModel;
class IcsSeekingPlayerTableModel;
class MemComboBox;
class PlainTextLog;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;

class IcsBasicCtrlWidget : public RemoteBaseWidget {
    Q_OBJECT
public:
    enum MessageType { information = 0, error = 1, html = 2 };
    // A table's sort column and Qt::SortOrder.
    struct ListOrder {
        int column = -1;
        int order = 0;
    };

    explicit IcsBasicCtrlWidget(QWidget* parent = nullptr);
    ~IcsBasicCtrlWidget() override;

    void languageChange() override;

    void sendCmd(const QString& cmd);
    void sendMove(int gameNumber, const quorvel::Move& move);
    void sendPlay(const SeekingPlayer& seek);
    // Server text (msg) is escaped by the callers; type html is for the
    // program's own markup only.
    void showMessage(const QString& msg, MessageType type);
    void showMessage(const QString& msg, const QString& from);
    void query_games();
    void query_players();
    void requestUpdateInfo();
    void updateUI();
    void showChallengeDlg(const QString& name);
    void sortAndResizeGameTable();
    void sortAndResizePlayerTable();
    void sortAndResizeChallengerTable();
    // A games or players list read whole is not in its table yet.
    bool listsPending() const;

    // "host:port" with a host holding a dot after its first character and
    // a port of 1 to 65535.
    static bool parseAddress(const QString& address, QString* host, quint16* port);
    // A server that has not led the login to its session prompt by then
    // (unreachable, silent, stuck) is given up; tests shorten it.
    static int loginTimeoutMs;

signals:
    void signalNeedSendCmd(const QString& cmd);
    void signalSentCmd(const QString& cmd);
    void signalLogin();
    void signalRequestLogout();

public slots:
    void on_connectBtn_clicked();
    void login();
    void logout();
    void onStateChanged(QAbstractSocket::SocketState state);
    void hasText(const char* msg, int count);
    void onActionDraw();
    void onActionResign();
    void on_seekBtn_clicked();
    void on_stopSeekingBtn_clicked();

protected:
    virtual void processLine(const QString& line) = 0;
    void processLine_initial(const QString& line);
    // Ends every mirrored game without a result (the connection is gone).
    virtual void endMirroredGames() = 0;

    struct Form {
        QFrame* loginFrame = nullptr;
        MemComboBox* hostComboBox = nullptr;
        QLineEdit* userNameLineEdit = nullptr;
        QLineEdit* passwordLineEdit = nullptr;
        QToolButton* connectBtn = nullptr;
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QLabel* label_3 = nullptr;
        QCheckBox* autoUpdateCheckBox = nullptr;
        QSpinBox* periodSpinBox = nullptr;
        QCheckBox* openGameCheckBox = nullptr;
        QCheckBox* closeGameCheckBox = nullptr;
        QComboBox* playerComboBox = nullptr;
        QPushButton* seekBtn = nullptr;
        QPushButton* stopSeekingBtn = nullptr;
        QFrame* frame = nullptr;
        QCheckBox* acceptSeekCheckBox = nullptr;
        QCheckBox* unratedCheckBox = nullptr;
        QCheckBox* ratedCheckBox = nullptr;
        QCheckBox* registerCheckBox = nullptr;
        QCheckBox* guestCheckBox = nullptr;
        QCheckBox* standardCheckBox = nullptr;
        QCheckBox* blitzCheckBox = nullptr;
        QCheckBox* lightningCheckBox = nullptr;
        QSplitter* splitter = nullptr;
        QTabWidget* tabWidget = nullptr;
        QTableView* gameTableView = nullptr;
        QTableView* playerTableView = nullptr;
        QTableView* challengerTableView = nullptr;
        PlainTextLog* chatPainTextEdit = nullptr;
        QComboBox* chatTypeComboBox = nullptr;
        QComboBox* chatPlayerComboBox = nullptr;
        QLineEdit* chatLineEdit = nullptr;
    } ui;

    bool gameListing = false;
    bool playerListing = false;
    int timerId = -1;
    int tickCount = 0;
    int updateCountdown = -1;
    IcsGameTableModel* gameModel = nullptr;
    IcsPlayerTableModel* playerModel = nullptr;
    IcsSeekingPlayerTableModel* seekingModel = nullptr;
    IcsColumnSizer* gameSizer = nullptr;
    IcsColumnSizer* playerSizer = nullptr;
    IcsColumnSizer* seekingSizer = nullptr;
    bool sessionActive = false;
    bool loginPhase = true;
    QString seekCmd;
    int challengeMode = 0;
    int autoSeekPeriod = 0;
    int autoSeekCounter = -1;
    // Lines read while a list arrives that board lines read after them go
    // before (mayWaitForLaterBoards); handled in order after the text
    // waiting to be read, a slice at a time.
    QStringList waitingLines;
    int waitingDone = 0;
    QTimer* waitingDrain = nullptr;
    // The rows of the lists arriving, parsed once a list is whole.
    QStringList gameLines;
    QStringList playerLines;
    IcsListLanding* lists = nullptr;
    // The table order a list landing was sorted in (a header click since
    // then sorts it again).
    ListOrder gamesSortedAs, playersSortedAs;
    // The chat box gets a new players list in a turn of its own.
    QTimer* playerBoxFill = nullptr;

    // The host of the session (for the game log and the password).
    QString sessionHost() const;

private:
    void buildForm();
    void bindSettings();
    void writeCmd(const QString& cmd);
    // Handles the waiting lines in order, all of them or until sliceNs ran.
    void processWaitingLines(bool all);
    void dropWaitingLines();
    void loginTimedOut();
    void fillPlayerCombo();
    void landGames(const QList<IcsGame>& games);
    void landPlayers(const QList<IcsPlayer>& players);
    void fillChatPlayers();
    void loadPassword();
    void sendChat();
    // The player box's handle, or its typed text up to a comma.
    QString chatRecipient() const;
    void customGameMenuRequested(const QPoint& pos);
    void customPlayerMenuRequested(const QPoint& pos);
    void customChallengerMenuRequested(const QPoint& pos);
    void tableDoubleClicked(QTableView* view, int row);

    IcsLineAssembler assembler;
    // The socket reached the connected state in this session.
    bool wasConnected = false;
    // This session's connection attempt has begun.
    bool connectStarted = false;
    QTimer* loginTimer = nullptr;
};
