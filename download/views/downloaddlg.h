#pragma once
// The download dialog: a tab per purpose of the download list, the Syzygy
// tab, and the button that fetches a newer list from the download host.
#include <QNetworkAccessManager>
#include <QPointer>

#include "app/dialogs/thewidgetdialog.h"

class DownloadSyzygyWidget;
class DownloadWidget;
class QCheckBox;
class QLabel;
class QNetworkReply;
class QTabWidget;
class QTimer;

class DownloadDlg : public TheWidgetDialog {
    Q_OBJECT
public:
    explicit DownloadDlg(QWidget* parent = nullptr);
    ~DownloadDlg() override;

    void languageChange() override;
    // The address the list is fetched from; empty when no host is set.
    static QUrl listUrl();

    // A request that receives nothing for this long is given up.
    static int listTimeoutMs;
    // A list is a few hundred items; an answer past this is no list and is
    // not kept growing in memory.
    static constexpr qint64 maxListBytes = 4 << 20;

public slots:
    void downloadFinished(QNetworkReply* reply);
    void downloadJSonConfig();

private:
    struct Form {
        QCheckBox* alwaysOnTopCheckBox = nullptr;
        QPushButton* updateAllListBtn = nullptr;
        QTabWidget* tabWidget = nullptr;
        DownloadWidget* engineTab = nullptr;
        DownloadWidget* gdbTab = nullptr;
        DownloadWidget* bookTab = nullptr;
        DownloadSyzygyWidget* syzygyTab = nullptr;
        QLabel* noteLabel = nullptr;
    } ui;
    void buildForm();

    QNetworkAccessManager networkManager;
    QPointer<QNetworkReply> reply;
    QTimer* timeout = nullptr;
    bool listTooLarge = false;
};
