#pragma once
// "Broadcast games": publishes the current board's game to a broadcast
// server, once or after every move, lists the games others publish there,
// opens or previews them, and chats with everyone logged in.  JSON
// datagrams over UDP.  No window builds it.
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QVariant>

#include "uikit/widgets/panelwidget.h"

namespace quorvel {
class BoardCore;
class Game;
}
namespace Json {
class Value;
}

class BroadcastingGameTableModel;
class EmbededBoardViewWidget;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTextEdit;
class QUdpSocket;
class SceneBasic;

class BroadcastWidget : public PanelWidget {
    Q_OBJECT
public:
    explicit BroadcastWidget(QWidget* parent = nullptr);
    ~BroadcastWidget() override;

    void languageChange() override;
    // Without a confirmation from the server this long after a login, the
    // panel gives up; tests shorten it.
    static int loginTimeoutMs;
    // The largest UDP payload: a longer game cannot be published.
    static constexpr int maxDatagramBytes = 65507;

    void login();
    void connectNetwork();
    void disconnectNetwork();
    void updateUI();
    void broadcast(quorvel::Game* game, bool live);
    void stopBroadcasting();
    Json::Value createJsonItem(const QMap<QString, QVariant>& message) const;
    void sendString(const QString& text);
    void openGame(int id, int view, const QString& pgn);
    void sendChatMessage(const QString& text);
    void showMessage(const QString& user, const QString& text);
    void sortAndResizeTable();
    void clearAll();
    // Starts a live broadcast of that scene's game, as the Broadcast button
    // does for the main board's.
    void broadcastScene(SceneBasic* scene);

    bool isLoggedIn() const { return loggedIn; }
    bool isBroadcasting() const { return broadcasting; }
    int getLocalPort() const { return localPort; }
    BroadcastingGameTableModel* gameModel() const { return model; }
    // The guid a game of that id number is published under.
    static int makeGuid(int ownerId, int idNumber);

public slots:
    void onCustomEvent(CustomEvent event) override;
    void on_connectBtn_clicked(bool checked = false);
    void on_broadcastBtn_clicked(bool checked = false);
    void send(const QMap<QString, QVariant>& message);
    void readPendingDatagrams();
    void requestGamePgn(int guid, int view);
    void returnPressed();
    void customUserMenuRequested(const QPoint& pos);

signals:
    void signalSend(const QMap<QString, QVariant>& message);
    void signalRequestGamePgn(int guid, int view);

private:
    struct Form {
        QLineEdit* nameEdit = nullptr;
        QCheckBox* autoCheckBox = nullptr;
        QPushButton* connectBtn = nullptr;
        QFrame* frame = nullptr;
        QCheckBox* liveCheckBox = nullptr;
        QPushButton* broadcastBtn = nullptr;
        QLabel* infoLabel = nullptr;
        QTextEdit* chatEdit = nullptr;
        QTableView* tableView = nullptr;
        EmbededBoardViewWidget* boardView = nullptr;
        QLineEdit* chatLineEdit = nullptr;
    } ui;
    void buildForm();
    void readServerAddress();
    void handle(const Json::Value& json);

    QHostAddress serverAddress;
    quint16 serverPort = 6666;
    int localPort = -1;
    QUdpSocket* socket = nullptr;
    QMutex mutex;
    bool loggedIn = false;
    bool loginAnswered = false;
    bool broadcasting = false;
    int broadcastGameId = -1;
    QPointer<SceneBasic> liveScene;
    // Games asked for, by guid, with the view asked: only their answers open.
    QMap<int, int> pendingRequests;
    BroadcastingGameTableModel* model = nullptr;
    quorvel::BoardCore* previewBoard = nullptr;
};
