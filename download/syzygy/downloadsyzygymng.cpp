/*
 * Downloads selected Syzygy tables over several parallel transfers, checks them and puts them into
 * the first tablebase folder. start fills a queue from the registry, createRequest opens transfers
 * up to the concurrency limit, and each transfer writes a .tmp file. A complete file goes to a
 * worker that verifies and renames it one at a time, after which verified updates the registry.
 * The set live names the files from request to final verdict, and the registry's downloading bits
 * mirror it. The registry, the queue and the set of replies each have a lock of their own.
 */
#include "download/syzygy/downloadsyzygymng.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <mutex>
#include <shared_mutex>
#include <string>

#include "book/syzygy/cityhash.h"
#include "core/base/durablefile.h"
#include "book/syzygy/syzygytablebase.h"
#include "download/core/filewrite.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/jobs/jobthread.h"

// A global object, constructed before main and thus before the application object. Therefore the
// managers are created on demand and the event registration waits for start.
DownloadSyzygyMng downloadSyzygyMng;
int DownloadSyzygyMng::stallTimeoutMs = 60000;

namespace {

// A table consists of two files: .rtbw holds WDL data, .rtbz holds DTZ data. Each has its own
// downloading and present bits, and a table is complete when both present bits are set.
constexpr int syzygyActiveMask = Tablebase::SyzygyWdlDownloading | Tablebase::SyzygyDtzDownloading;
constexpr int syzygyCompleteMask = Tablebase::SyzygyWdlPresent | Tablebase::SyzygyDtzPresent;

int syzygyActiveBit(bool rtbw)
{
    return rtbw ? Tablebase::SyzygyWdlDownloading : Tablebase::SyzygyDtzDownloading;
}

}  // namespace

DownloadSyzygyMng::DownloadSyzygyMng() = default;

DownloadSyzygyMng::~DownloadSyzygyMng()
{
    // The worker goes first, because its job refers to this object.
    verifier.reset();
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
        Transfer* transfer = it.value();
        // At program exit the managers and their transfers have gone with
        // the application; otherwise they are ended here.
        if (transfer->slot < managers.size() && managers[transfer->slot]) {
            // Disconnected before abort; otherwise transferEnded would take entries out of the map
            // during this loop and delete the transfer a second time.
            it.key()->disconnect(this);
            it.key()->abort();
            it.key()->deleteLater();
        }
        // A table cut short is no file to keep in the tablebase folder.
        transfer->tmp->close();
        transfer->tmp->remove();
        delete transfer;
    }
}

// The folder new tables go to, as a copy taken under the shared lock; empty when no path is set.
// Do not call it with the registry lock already held, as std::shared_mutex is not recursive.
QString DownloadSyzygyMng::destinationFolder()
{
    std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    return Tablebase::syzygyPathVec.empty() ? QString() : QString::fromStdString(Tablebase::syzygyPathVec.front());
}

// Maps a table file to its place on the mirror. The name holds one letter per piece plus the v, so
// up to 7 characters mean up to six pieces: KRPvKR.rtbw lies in 3-6men. KRPPvKRP has 8 characters
// with the v at index 4, which gives 4 and 8 - 4 - 1 = 3 pieces, and its P makes the folder
// 7men/4v3_pawnful.
QUrl DownloadSyzygyMng::fileUrl(const QString& base, const QString& fileName)
{
    const QString table = fileName.section('.', 0, 0);
    if (table.size() <= 7) return QUrl(QStringLiteral("%1/3-6men/%2").arg(base, fileName));
    const int v = table.indexOf('v');
    const QString group = QStringLiteral("%1v%2_pawn%3")
                              .arg(v)
                              .arg(table.size() - v - 1)
                              .arg(table.contains('P') ? QStringLiteral("ful") : QStringLiteral("less"));
    return QUrl(QStringLiteral("%1/7men/%2/%3").arg(base, group, fileName));
}

// Counts open transfers; files waiting for their check or being checked are no longer included.
int DownloadSyzygyMng::runningCount() const
{
    return replies.size();
}

// Each slot has its own manager, owned by the application. The list grows with null entries as
// needed, and a manager that is missing or was deleted is created anew.
QNetworkAccessManager* DownloadSyzygyMng::managerForSlot(int slot)
{
    while (managers.size() <= slot) managers << QPointer<QNetworkAccessManager>();
    if (!managers[slot]) managers[slot] = new QNetworkAccessManager(QCoreApplication::instance());
    return managers[slot];
}

// Sets the downloading bit again for each file in live. Needed whenever the registry was rebuilt
// or its bits were cleared while transfers or checks go on.
void DownloadSyzygyMng::restoreLiveBits()
{
    for (const QString& file : live) {
        const QString table = file.section('.', 0, 0);
        Tablebase::syzygyAllVec_addFlagWithName(table.toStdString(), syzygyActiveBit(file.endsWith(".rtbw")));
    }
}

void DownloadSyzygyMng::onCustomEvent(CustomEvent event)
{
    // The loader rebuilt the registry: the transfers still run.
    if (event.type == CustomEventType::tablebasesLoaded) restoreLiveBits();
}

void DownloadSyzygyMng::start()
{
    // Registers for events once, however often start is called.
    if (!listening) {
        listening = true;
        CustomEventMng::doConnect(this);
    }
    if (destinationFolder().isEmpty()) return;
    // Bits of the last run's transfers that still live stay set.
    Tablebase::syzygyAllVec_clearFlag(syzygyActiveMask);
    restoreLiveBits();
    state = 1;
    QStringList files;
    {
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec) {
            // Skips tables that are not selected and those with both files present. A table with
            // one file present goes on, and just the other file is queued below.
            if (!(info.flags & Tablebase::SyzygySelected) || (info.flags & syzygyCompleteMask) == syzygyCompleteMask)
                continue;
            const QString name = QString::fromStdString(info.name);
            // A file in live is being fetched or checked already; a second transfer would write to
            // the same .tmp file.
            if (wantRtbw && !(info.flags & Tablebase::SyzygyWdlPresent) && !live.contains(name + ".rtbw"))
                files << name + ".rtbw";
            if (wantRtbz && !(info.flags & Tablebase::SyzygyDtzPresent) && !live.contains(name + ".rtbz"))
                files << name + ".rtbz";
        }
    }
    {
        QMutexLocker locker(&queueMutex);
        // A second start may find files still waiting from the first one.
        for (const QString& file : files)
            if (!queue.contains(file)) queue << file;
    }
    // Called after the locked blocks have ended, since it takes the queue lock itself.
    createRequest();
    emit signalStateChanged();
    finishIfDone();
}

// Opens transfers until the limit is reached or the queue is empty. In state 0 or 2 it opens none,
// which is what keeps stop final.
void DownloadSyzygyMng::createRequest()
{
    if (baseUrl.isEmpty()) return;
    while (state == 1 && replies.size() < concurrency) {
        // Held through the request and the signal, while the request takes replyMutex in turn.
        // stop releases one lock before it takes the other, so the two are not locked in reverse
        // order.
        QMutexLocker locker(&queueMutex);
        if (queue.isEmpty()) break;
        const QString fileName = queue.takeFirst();
        createRequest(fileName);
        emit signalDownloadFileStart();
    }
}

// Sets up one transfer: slot, downloading bit, .tmp file, request and stall timer. A name without
// a dot or a missing folder ends it before anything is created.
void DownloadSyzygyMng::createRequest(const QString& fileName)
{
    const QStringList parts = fileName.split('.');
    if (parts.size() < 2) return;
    const QString folder = destinationFolder();
    if (folder.isEmpty()) return;
    auto* transfer = new Transfer;
    transfer->fileName = fileName;
    transfer->table = parts.first();
    transfer->rtbw = fileName.contains("rtbw");
    // A free slot: its manager has no transfer of ours.
    QSet<int> used;
    // Takes the next free number: if slots 0 and 2 are in use, a search from 0 ends at 1.
    for (const Transfer* t : transfers) used.insert(t->slot);
    while (used.contains(transfer->slot)) transfer->slot++;

    Tablebase::syzygyAllVec_addFlagWithName(transfer->table.toStdString(), syzygyActiveBit(transfer->rtbw));
    const QString dest = folder + "/" + fileName;
    // Removes an earlier file of that name and a leftover .tmp before the new download begins.
    QFile::remove(dest);
    QFile::remove(dest + ".tmp");
    transfer->tmp = std::make_unique<QFile>(dest + ".tmp");
    // A failed open does not end the set-up. The reason is kept in writeError, readChunk aborts on
    // it, and transferEnded reports it and cleans up.
    if (!transfer->tmp->open(QIODevice::WriteOnly | QIODevice::Truncate))
        transfer->writeError = transfer->tmp->errorString();

    QUrl url = fileUrl(baseUrl, fileName);
    // The stored login is added for ftp alone, and not when the address already names a user.
    if (url.scheme() == "ftp" && url.userName().isEmpty() && !userName.isEmpty()) {
        url.setUserName(userName);
        url.setPassword(password);
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = managerForSlot(transfer->slot)->get(request);
    // Limits unread data to 1 MiB per transfer, so a slow disk holds back the network and not the
    // memory.
    reply->setReadBufferSize(1 << 20);
    connect(reply, &QNetworkReply::sslErrors, this, &DownloadSyzygyMng::sslErrors);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply]() { readChunk(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { transferEnded(reply); });
    // A mirror that takes the request and sends nothing would hold the slot
    // for ever.
    transfer->stallTimer = std::make_unique<QTimer>();
    QTimer* stall = transfer->stallTimer.get();
    stall->setSingleShot(true);
    stall->setInterval(stallTimeoutMs);
    // writeError is set before abort so that transferEnded can name the cause; an earlier reason
    // is kept.
    connect(stall, &QTimer::timeout, reply, [transfer, reply]() {
        if (transfer->writeError.isEmpty())
            transfer->writeError = QStringLiteral("no data received for %1 s").arg(stallTimeoutMs / 1000);
        reply->abort();
    });
    // Any progress starts the full interval again, so the limit applies to silence and not to the
    // whole transfer.
    connect(reply, &QNetworkReply::downloadProgress, stall, [stall]() { stall->start(); });
    stall->start();
    live.insert(fileName);
    transfers.insert(reply, transfer);
    QMutexLocker locker(&replyMutex);
    replies.insert(reply);
}

// Appends what has arrived to the .tmp file. After transferEnded has taken the transfer out of the
// map, the lookup gives null and nothing happens.
void DownloadSyzygyMng::readChunk(QNetworkReply* reply)
{
    Transfer* transfer = transfers.value(reply);
    if (!transfer) return;
    const QByteArray data = reply->readAll();
    if (data.isEmpty() || !transfer->writeError.isEmpty()) {
        if (!transfer->writeError.isEmpty()) reply->abort();
        return;
    }
    // A short write never ends in a damaged table renamed into place.
    if (!writeWhole(*transfer->tmp, data.constData(), data.size(), transfer->writeError)) reply->abort();
}

// Runs for success, failure and abort alike. Taking the transfer out of the map first makes a
// repeated call harmless to the record, which is deleted below.
void DownloadSyzygyMng::transferEnded(QNetworkReply* reply)
{
    Transfer* transfer = transfers.take(reply);
    if (!transfer) return;
    transfer->stallTimer.reset();
    {
        QMutexLocker locker(&replyMutex);
        replies.remove(reply);
    }
    reply->deleteLater();
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (ok && transfer->writeError.isEmpty()) {
        // Bytes may still be in the reply's buffer at the end; without them the file would be too
        // short. A failed write here sets writeError and leads to the error branch.
        const QByteArray rest = reply->readAll();
        writeWhole(*transfer->tmp, rest.constData(), rest.size(), transfer->writeError);
    }
    const QString tmpPath = transfer->tmp->fileName();
    transfer->tmp->close();
    if (ok && transfer->writeError.isEmpty()) {
        // The check reads the whole file: a worker does it, on the file where
        // it was written (the tablebase folders may have changed since).
        verifyQueue << qMakePair(transfer->fileName, tmpPath);
        startNextVerify();
    } else {
        QFile::remove(tmpPath);
        live.remove(transfer->fileName);
        Tablebase::syzygyAllVec_clearFlagWithName(transfer->table.toStdString(), syzygyActiveBit(transfer->rtbw));
        // A cancel in state 0 comes from stop and needs no message. Other failures are reported,
        // with writeError preferred over the reply's text because it names the reason for an
        // abort.
        if (state != 0 || reply->error() != QNetworkReply::OperationCanceledError) {
            const QString why = transfer->writeError.isEmpty() ? reply->errorString() : transfer->writeError;
            emit signalMessage(QStringLiteral("Error: download of %1 failed: %2").arg(transfer->fileName, why), true);
        }
    }
    delete transfer;
    emit signalDownloadFileEnd();
    finishIfDone();
    // The ended transfer has left replies, so there is room for the next file in the queue.
    createRequest();
}

// Starts the next check if none is running. The flag and the list are used on the GUI thread only;
// the job gets copies of both names and posts its result back.
void DownloadSyzygyMng::startNextVerify()
{
    if (verifying || verifyQueue.isEmpty()) return;
    const QString fileName = verifyQueue.first().first;
    const QString tmpPath = verifyQueue.takeFirst().second;
    verifying = true;
    if (!verifier) verifier = std::make_unique<JobThread>();
    verifier->start([this, fileName, tmpPath]() {
        const std::string tmp = QFile::encodeName(tmpPath).toStdString();
        const int verdict = Tablebase::syzygyVerifyFile(tmp);
        // The sync before the rename waits for the disk: here, not on the GUI thread.
        const bool inPlace = verdict == 1 && quorvel::replaceFileDurably(tmp, tmp.substr(0, tmp.size() - 4));
        postToGui(this, [this, fileName, tmpPath, verdict, inPlace]() {
            // Must be false before startNextVerify, which would otherwise return at once and leave
            // the rest waiting.
            verifying = false;
            verified(fileName, tmpPath, verdict, inPlace);
            startNextVerify();
        });
    });
}

// Takes the result of a check on the GUI thread. A table is accepted when the verdict is 1 and the
// rename succeeded; otherwise the .tmp file and the downloading bit are removed.
void DownloadSyzygyMng::verified(const QString& fileName, const QString& tmpPath, int verdict, bool inPlace)
{
    live.remove(fileName);
    const bool rtbw = fileName.endsWith(".rtbw");
    const std::string name = fileName.section('.', 0, 0).toStdString();
    if (verdict != 1 || !inPlace) {
        QFile::remove(tmpPath);
        Tablebase::syzygyAllVec_clearFlagWithName(name, syzygyActiveBit(rtbw));
        emit signalMessage(verdict == 1 ? QStringLiteral("Error: downloaded table %1 cannot be put in place").arg(fileName)
                                        : QStringLiteral("Error: downloaded table %1 fails its checksum").arg(fileName),
                           true);
        emit signalDownloadFileEnd();
        finishIfDone();
        return;
    }
    // Reads the table's new state before the exclusive lock is taken, so the lock covers just the
    // change of one record.
    const Tablebase::SyzygyInfo info = Tablebase::SyzygyTablebase::tbInit(name);
    {
        std::unique_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        for (Tablebase::SyzygyInfo& record : Tablebase::syzygyAllVec) {
            if (record.name != name) continue;
            // Starts from the fresh flags without selection and downloading bits. Example: the
            // .rtbw is in place while the .rtbz still loads. The record gets WDL present, keeps
            // the DTZ downloading bit and stays selected; once both files are present the
            // selection is dropped.
            int flags = info.flags & ~(Tablebase::SyzygySelected | syzygyActiveMask);
            // The table's other file may still be on its way.
            flags |= record.flags & syzygyActiveBit(!rtbw);
            if ((flags & syzygyCompleteMask) != syzygyCompleteMask) flags |= record.flags & Tablebase::SyzygySelected;
            record.flags = flags;
            break;
        }
    }
    emit signalDownloadFileEnd();
    finishIfDone();
}

// Moves state from 1 to 2 as soon as the queue is empty. Transfers and checks may still be running
// then, so 2 does not mean that all files are in place.
void DownloadSyzygyMng::finishIfDone()
{
    bool done;
    {
        QMutexLocker locker(&queueMutex);
        done = state == 1 && queue.isEmpty();
    }
    if (!done) return;
    state = 2;
    emit signalStateChanged();
}

// Ends the open transfers and empties the queue. Files already fetched are still checked and put
// in place, since the verify list is left alone.
void DownloadSyzygyMng::stop()
{
    // Comes first: each abort below leads to transferEnded, which must find state 0 so that it
    // opens no new transfer and reports no error.
    state = 0;
    Tablebase::syzygyAllVec_clearFlag(syzygyActiveMask);
    emit signalStateChanged();
    QSet<QNetworkReply*> running;
    {
        QMutexLocker locker(&replyMutex);
        // The set is emptied under the lock but aborted after it is released, because
        // transferEnded locks replyMutex itself.
        running.swap(replies);
    }
    for (QNetworkReply* reply : running) reply->abort();
    QMutexLocker locker(&queueMutex);
    queue.clear();
}

// Clears the bits in the registry only; running transfers go on, and restoreLiveBits can set their
// bits again.
void DownloadSyzygyMng::clearDownloading()
{
    Tablebase::syzygyAllVec_clearFlag(syzygyActiveMask);
}

// Changes one file's downloading bit: rtbw true means the .rtbw file, false the .rtbz file. The
// queue and live are not affected.
void DownloadSyzygyMng::setDownloadFlag(const QString& name, bool rtbw, bool on)
{
    if (on)
        Tablebase::syzygyAllVec_addFlagWithName(name.toStdString(), syzygyActiveBit(rtbw));
    else
        Tablebase::syzygyAllVec_clearFlagWithName(name.toStdString(), syzygyActiveBit(rtbw));
}

void DownloadSyzygyMng::sslErrors(const QList<QSslError>&)
{
    // Not ignored: the transfer fails with them.
}

// Frees the reply alone; the transfer's record is the business of transferEnded.
void DownloadSyzygyMng::downloadFinished(QNetworkReply* reply)
{
    reply->deleteLater();
}
