#pragma once
// The list of web addresses whose PGN games are downloaded once, or again
// and again for a game still being played. The list only decides when an
// address is due; the main window downloads it and reports back.
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

class OpenUrlItem;
class QTableView;

enum LiveGameStatus : int {
    liveGameNone = 0,
    liveGameDownloading = 1,
    liveGameDownloaded = 2,
    liveGameFailed = 3,
};

struct LiveGameRecord {
    QString url;
    QString content;   // the text of the current download
    bool live = false;
    int sceneIdx = 0;  // the scene showing the game; 0 = none yet
    int timeLeft = 0;  // seconds to the next download, may go negative
    int interval = 0;
    int updateCount = 0;
    LiveGameStatus status = liveGameNone;
    // The row of an open window; the view may delete it, hence the guard.
    QPointer<OpenUrlItem> itemWidget;
};

class LiveGameMng : public QObject {
    Q_OBJECT
public:
    LiveGameMng() = default;
    ~LiveGameMng() override = default;

    bool add(const QString& url, bool live, int interval);
    bool remove(const QString& url);
    void removeAll();
    void removeAllItemWidgets();

    LiveGameRecord get(const QString& url);
    // For callers that already hold the mutex (row widgets refreshed under it).
    LiveGameRecord _get(const QString& url) const;
    int count();

    bool downloadedData(const QString& url, const QString& text);
    bool updateSceneIdx(const QString& url, int index);
    bool updateInterval(const QString& url, int seconds);
    bool updateDownloadStatus(const QString& url, bool ok);
    bool downloadNow(const QString& url);

    void createRowWidgets(QTableView* view);

    // Once a second.
    virtual void timerEvent_1_0();

signals:
    void signalListChanged();
    void signalRequestDownload(QString url);

private:
    static void dropWidget(LiveGameRecord& record);

    QMutex mutex;
    QMap<QString, LiveGameRecord> map;
};
