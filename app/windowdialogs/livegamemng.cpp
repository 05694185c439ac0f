#include "app/windowdialogs/livegamemng.h"

#include <QMutexLocker>
#include <QStringList>
#include <QTableView>

#include "app/windowdialogs/openurlitem.h"

void LiveGameMng::dropWidget(LiveGameRecord& record)
{
    // Deferred: the row's own remove button may be what asked for this.
    if (record.itemWidget) record.itemWidget->deleteLater();
    record.itemWidget = nullptr;
}

bool LiveGameMng::add(const QString& url, bool live, int interval)
{
    QMutexLocker lock(&mutex);
    if (map.contains(url)) return false;
    LiveGameRecord record;
    record.url = url;
    record.live = live;
    record.timeLeft = 1;
    record.interval = live && interval > 0 ? interval : 1;
    map.insert(url, record);
    return true;
}

bool LiveGameMng::remove(const QString& url)
{
    {
        QMutexLocker lock(&mutex);
        auto it = map.find(url);
        if (it == map.end()) return false;
        dropWidget(it.value());
        map.erase(it);
    }
    emit signalListChanged();
    return true;
}

void LiveGameMng::removeAll()
{
    QMutexLocker lock(&mutex);
    map.clear();
}

void LiveGameMng::removeAllItemWidgets()
{
    QMutexLocker lock(&mutex);
    for (LiveGameRecord& record : map) dropWidget(record);
}

LiveGameRecord LiveGameMng::get(const QString& url)
{
    QMutexLocker lock(&mutex);
    return _get(url);
}

LiveGameRecord LiveGameMng::_get(const QString& url) const
{
    return map.value(url);
}

int LiveGameMng::count()
{
    QMutexLocker lock(&mutex);
    return map.size();
}

bool LiveGameMng::downloadedData(const QString& url, const QString& text)
{
    QMutexLocker lock(&mutex);
    auto it = map.find(url);
    if (it == map.end()) return false;
    it->content += text;
    return true;
}

bool LiveGameMng::updateSceneIdx(const QString& url, int index)
{
    QMutexLocker lock(&mutex);
    auto it = map.find(url);
    if (it == map.end()) return false;
    it->sceneIdx = index;
    return true;
}

bool LiveGameMng::updateInterval(const QString& url, int seconds)
{
    QMutexLocker lock(&mutex);
    auto it = map.find(url);
    if (it == map.end()) return false;
    it->interval = seconds;
    return true;
}

bool LiveGameMng::updateDownloadStatus(const QString& url, bool ok)
{
    QMutexLocker lock(&mutex);
    auto it = map.find(url);
    if (it == map.end()) return false;
    it->updateCount++;
    it->timeLeft = it->live ? it->interval : 0;
    it->status = ok ? liveGameDownloaded : liveGameFailed;
    return true;
}

bool LiveGameMng::downloadNow(const QString& url)
{
    {
        QMutexLocker lock(&mutex);
        auto it = map.find(url);
        if (it == map.end()) return false;
        it->timeLeft = 0;
        it->content.clear();
        it->status = liveGameDownloading;
    }
    emit signalRequestDownload(url);
    return true;
}

void LiveGameMng::createRowWidgets(QTableView* view)
{
    QMutexLocker lock(&mutex);
    QAbstractItemModel* model = view->model();
    if (!model) return;
    int i = 0;
    for (auto it = map.begin(); it != map.end() && i < model->rowCount(); ++it, ++i) {
        const QModelIndex index = model->index(i, 0);
        if (it->itemWidget && it->itemWidget == view->indexWidget(index)) continue;
        dropWidget(it.value());
        auto item = new OpenUrlItem(this);
        it->itemWidget = item;
        item->setup(it.key());
        view->setIndexWidget(index, item);
    }
}

void LiveGameMng::timerEvent_1_0()
{
    if (!mutex.tryLock()) return;
    QStringList toDownload, toRemove;
    for (auto it = map.begin(); it != map.end(); ++it) {
        LiveGameRecord& record = it.value();
        record.timeLeft--;
        if (record.itemWidget) record.itemWidget->timerEvent_1_0();
        if (record.timeLeft == 0) {
            record.content.clear();
            record.status = liveGameDownloading;
            toDownload << it.key();
        } else if (record.timeLeft < 0 && !record.live && record.status != liveGameDownloading &&
                   (record.status == liveGameDownloaded || record.timeLeft < -5)) {
            dropWidget(record);
            toRemove << it.key();
        }
    }
    for (const QString& url : toRemove) map.remove(url);
    mutex.unlock();

    if (!toRemove.isEmpty()) emit signalListChanged();
    for (const QString& url : toDownload) emit signalRequestDownload(url);
}
