#pragma once
// "Game Download": fetches one player's games from a public game server as
// PGN, streams them into a scratch file and stores them in a game database.
#include <QPointer>

#include <atomic>
#include <memory>

#include "app/dialogs/thewidgetdialog.h"

class DbOptionWidget;
class InfoBar;
class JobThread;
class PathEditWidget;
class QCheckBox;
class QFile;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QWidget;

namespace kelbo {
class AddGame;
}

class GameDownloadWidget : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit GameDownloadWidget(QWidget* parent = nullptr);
    ~GameDownloadWidget() override;

    void updateUI();
    void queryGames();
    QString createUrlString() const;
    void languageChange() override;

    // The shared network access of every game download.
    static QNetworkAccessManager& networkManager();
    // A request that receives nothing for this long is given up.
    static int stallTimeoutMs;

    int state = 0;
    int source = 0;
    QNetworkReply* reply = nullptr;

signals:
    void signalDownloadCompleted();

public slots:
    void on_ctrlBtn_clicked(bool checked = false);
    void slotStreamEvent();

private:
    struct Form {
        QWidget* optionPanel = nullptr;
        QLabel* sourceLabel = nullptr;
        QRadioButton* lichessRB = nullptr;
        QRadioButton* chesscomRB = nullptr;
        QLabel* userLabel = nullptr;
        QLineEdit* userLineEdit = nullptr;
        QLabel* playersLabel = nullptr;
        QLineEdit* playerLineEdit = nullptr;
        QLabel* monthLabel = nullptr;
        QSpinBox* monthSpinBox = nullptr;
        QLabel* yearLabel = nullptr;
        QSpinBox* yearSpinBox = nullptr;
        QLabel* pathLabel = nullptr;
        PathEditWidget* pathEditWidget = nullptr;
        QLabel* fieldsLabel = nullptr;
        DbOptionWidget* dbOptionWidget = nullptr;
        InfoBar* infoBar = nullptr;
        QPushButton* ctrlBtn = nullptr;
        QCheckBox* alwaysOnTopCheckBox = nullptr;
    } ui;
    void buildForm();
    void finished(QNetworkReply* finishedReply);
    void storeGames();

    std::unique_ptr<kelbo::AddGame> addGame;
    std::unique_ptr<QFile> pgnFile;
    QString writeError;
    qint64 received = 0;
    QTimer* stallTimer = nullptr;
    std::unique_ptr<JobThread> storer;
    std::atomic<bool> storing{false};
};

