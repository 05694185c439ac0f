#pragma once
// The local-network panel's base: the form with its connection row, the
// user and engine tables, the chat and event text, the user menu and the
// remote-act button; closes network games of users who leave.
#include <functional>
#include <set>

#include "game/base/gamecallback.h"
#include "uikit/widgets/basicwidget.h"

namespace quorvel {
class Game;
struct MoveFull;
}
namespace Json {
class Value;
}

class NetCommands;
class NetEngineTableModel;
class NetUserTableModel;
class QDoubleSpinBox;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTextEdit;
class QToolButton;

class BasicNetWidget : public BasicWidget {
    Q_OBJECT
public:
    // The lines the event and chat view keeps.
    static constexpr int maxEventLines = 2000;

    explicit BasicNetWidget(QWidget* parent = nullptr);
    ~BasicNetWidget() override;

    void languageChange() override;
    virtual void doConnectNetwork() = 0;
    virtual void disConnectNetwork() = 0;
    virtual void broadcastAvaiEngines(const QString& toName) = 0;

    void updateUI();
    void refreshUserTable();
    void clearAllInfo();
    void callback_add();
    void callback_remove();
    void appendMessage(const QString& nickName, const QString& text);
    // A gray line of the event view.
    void appendNote(const QString& text);
    void sendChatMessage(const QString& text);
    bool updateTimer(quorvel::Game* game, const Json::Value& json, bool withTimeLeft) const;
    bool closeGame(quorvel::Game* game);

    std::function<void(const quorvel::Game*, quorvel::GameEvent, const quorvel::MoveFull&)> gameEventListener;

public slots:
    void returnPressed();
    void customUserMenuRequested(const QPoint& pos);
    void on_connectBtn_clicked(bool checked = false);
    void on_remoteActBtn_clicked(bool checked = false);
    void removedUser(const QString& nickName, int userId);

signals:
    void signalSendString(const QString& message, const QString& toName);

protected:
    struct Form {
        QLabel* label = nullptr;
        QLineEdit* nameLineEdit = nullptr;
        QCheckBox* autoConnectCheckBox = nullptr;
        QPushButton* connectBtn = nullptr;
        QLabel* label_5 = nullptr;
        QDoubleSpinBox* moveIncrementDoubleSpinBox = nullptr;
        QFrame* frame = nullptr;
        QSplitter* mainSplitter = nullptr;
        QTableView* userTableView = nullptr;
        QSplitter* splitter = nullptr;
        QTableView* gameTableView = nullptr;
        QTextEdit* textEdit = nullptr;
        QToolButton* remoteActBtn = nullptr;
        QLabel* label_2 = nullptr;
        QLineEdit* chatLineEdit = nullptr;
    } ui;

    // The selected user of the table when it is a peer's, or null.
    class NetUser* selectedPeer() const;
    void openSharedGame(const QModelIndex& index);

    NetCommands* commands = nullptr;
    NetUserTableModel* userModel = nullptr;
    NetEngineTableModel* engineModel = nullptr;
    std::set<int> gameIdSet;
    int listenerId = 0;

private:
    void buildForm();
};
