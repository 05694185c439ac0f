#pragma once
// Fetches Syzygy table files from an FTP (or HTTP) mirror into the first
// tablebase folder, several at once. Which tables to fetch is the registry's
// "selected" bit; the transfers running are its "active" bits. Each file is
// streamed into "<file>.tmp", checked against its own checksum on a worker,
// renamed into place and registered with the prober at once.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QSslError;
class QTimer;
class QUrl;
class JobThread;
#include "uikit/events/customeventmng.h"

class DownloadSyzygyMng : public QObject {
    Q_OBJECT
public:
    DownloadSyzygyMng();
    ~DownloadSyzygyMng() override;

    void start();
    void stop();
    void createRequest();
    void createRequest(const QString& fileName);
    void clearDownloading();
    void setDownloadFlag(const QString& name, bool rtbw, bool on);

    // The file's address on the mirror.
    static QUrl fileUrl(const QString& base, const QString& fileName);
    // The folder downloads go to: the first tablebase folder, empty when none.
    static QString destinationFolder();
    // Files being fetched or checked, such as "KQvK.rtbw".
    QSet<QString> liveFiles() const { return live; }
    int runningCount() const;

    QString baseUrl;
    QString userName, password;
    int concurrency = 1;
    int state = 0;
    // The kinds a run fetches.
    bool wantRtbw = true, wantRtbz = true;
    // A transfer that receives nothing for this long is given up.
    static int stallTimeoutMs;

signals:
    void signalStateChanged();
    void signalDownloadFileStart();
    void signalDownloadFileEnd();
    void signalPercent(int percent);
    // A failed file, for the view's line: text such as
    // "Error: downloaded table KQvK.rtbw fails its checksum".
    void signalMessage(const QString& text, bool error);

public slots:
    void sslErrors(const QList<QSslError>& errors);
    void downloadFinished(QNetworkReply* reply);
    void onCustomEvent(CustomEvent event);

private:
    struct Transfer {
        QString fileName;
        QString table;
        bool rtbw = true;
        int slot = 0;
        std::unique_ptr<QFile> tmp;
        QString writeError;
        std::unique_ptr<QTimer> stallTimer;
    };
    void readChunk(QNetworkReply* reply);
    void transferEnded(QNetworkReply* reply);
    // inPlace: the checked file was synced and renamed over its target.
    void verified(const QString& fileName, const QString& tmpPath, int verdict, bool inPlace);
    void startNextVerify();
    void finishIfDone();
    void restoreLiveBits();
    QNetworkAccessManager* managerForSlot(int slot);

    QMutex queueMutex;
    QStringList queue;
    QMutex replyMutex;
    QSet<QNetworkReply*> replies;
    QHash<QNetworkReply*, Transfer*> transfers;
    // One manager per slot: Qt runs one manager's FTP transfers to a host
    // one after another.
    QList<QPointer<QNetworkAccessManager>> managers;
    QSet<QString> live;
    // Files to check: name and the ".tmp" path it was written to.
    QList<QPair<QString, QString>> verifyQueue;
    std::unique_ptr<JobThread> verifier;
    bool verifying = false;
    bool listening = false;
};

extern DownloadSyzygyMng downloadSyzygyMng;
