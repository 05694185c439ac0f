/*
 * Reads one entry of the download list, transfers its file and hands the result to the program.
 * doDownload() checks the entry and starts the request, readChunk() writes and hashes the pieces
 * as they arrive, and downloadFinished() checks size and digest. installInBackground() then moves
 * or unpacks the file on the item's own thread, and installed() takes over again on the GUI
 * thread. Once the folder check has passed, an attempt ends in finishWith(), which sets the
 * status, tells listeners and saves the list. reply marks the current request, and writeError
 * holds the item's own reason for breaking it off.
 */
#include "download/core/downloaditem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <stdexcept>

#include "core/base/durablefile.h"
#include "download/core/downloadinstaller.h"
#include "download/core/downloadmng.h"
#include "download/core/filewrite.h"
#include "download/core/safeunzip.h"
#include "uikit/events/customeventmng.h"
#include "uikit/jobs/guithread.h"
#include "uikit/jobs/jobthread.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

// The order must follow DownloadStatus. otherPlatform (4) has no text here, so the loops and range
// checks stop at 4.
const char* const statusNames[4] = {"none", "downloaded", "downloading", "error"};
const char* const downloadPlatformName = "linux";
DownloadInstaller* DownloadInstaller::instance = nullptr;
int DownloadItem::stallTimeoutMs = 60000;

QNetworkAccessManager& downloadNetworkManager()
{
    // Built on the first call and not before main(), when there is no application object yet.
    static QNetworkAccessManager manager;
    return manager;
}

namespace {

// The text of a key that must hold a text; throws on any other kind, which
// ends the reading of the list.
QString dlText(const Json::Value& item, const char* key, bool latin1 = false)
{
    // A missing key reads as null on a const value, so absent and null both give a null QString.
    const Json::Value& value = item[key];
    if (value.isNull()) return QString();
    if (!value.isString()) throw std::runtime_error(std::string("Value of \"") + key + "\" is not a string");
    return latin1 ? QString::fromLatin1(value.asCString()) : QString::fromUtf8(value.asCString());
}

// Accepts lower-case digits only, so the text has to be lowered first, as the constructor does.
// The digest it is later compared with comes from toHex(), which is lower case too.
bool isSha256Text(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

QByteArray local8(const QString& text)
{
    return text.toLocal8Bit();
}

}  // namespace

DownloadItem::DownloadItem() = default;

// Throws on a malformed entry, so no half-read item comes into being.
DownloadItem::DownloadItem(DownloadPurpose purpose_, const Json::Value& item) : purpose(purpose_)
{
    if (!item.isObject()) throw std::runtime_error("an item is not an object");
    name = dlText(item, "name");
    ver = dlText(item, "ver");
    os = dlText(item, "os");
    type = dlText(item, "type");
    author = dlText(item, "author");
    file = dlText(item, "file");
    elo = dlText(item, "elo");
    main = dlText(item, "main");
    url = dlText(item, "url");
    out = dlText(item, "out");
    sha256 = dlText(item, "sha256").toLower();
    if (!sha256.isEmpty() && !isSha256Text(sha256)) throw std::runtime_error("Value of \"sha256\" is not 64 hex digits");
    const Json::Value& sizeValue = item["size"];
    // A size may be a number or a text. The text "12 MB" stays in sizeString for display, while
    // size becomes 0, which means unknown and turns the size checks off. A number that does not
    // fit an int ends in the throw below.
    if (sizeValue.isIntegral() && sizeValue.isInt()) {
        size = sizeValue.asInt();
        sizeString = QString::number(size);
    } else if (sizeValue.isString()) {
        sizeString = QString::fromUtf8(sizeValue.asCString());
        size = sizeString.toInt();
    } else if (!sizeValue.isNull()) {
        throw std::runtime_error("Value of \"size\" is not an integer or a string");
    }
    status = statusFromString(dlText(item, "status", true));
    // Only "downloaded" survives loading, and only while its result is still on the disk. A saved
    // "downloading" or "error" starts again as none.
    if (status != DownloadStatus::downloaded || !isDownloaded()) status = DownloadStatus::none;
    // Comes last, so it overrides the status read above. An entry without the key fits any
    // platform.
    if (item.isMember("os") && os != QLatin1String(downloadPlatformName)) status = DownloadStatus::otherPlatform;
}

DownloadItem::~DownloadItem()
{
    // The unpacking job must not outlive the item it reports to.
    unpacker.reset();
    // Disconnected before the abort, because abort() makes the reply emit finished() and
    // downloadFinished() must not run on an item being destroyed.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // A piece on its way when the program quits is no file of the user's.
    removePart();
}

Json::Value DownloadItem::saveToJson() const
{
    Json::Value json(Json::objectValue);
    json["name"] = name.toStdString();
    // The size is saved as its text, so a wording that is no plain number survives a round trip.
    json["size"] = sizeString.toStdString();
    json["type"] = type.toStdString();
    json["author"] = author.toStdString();
    json["url"] = url.toStdString();
    json["file"] = file.toStdString();
    json["out"] = out.toStdString();
    json["status"] = statusToString(status).toStdString();
    if (!elo.isEmpty()) json["elo"] = elo.toStdString();
    if (!ver.isEmpty()) json["ver"] = ver.toStdString();
    // An empty "os" must not be written: on loading, a key that is present is compared with the
    // platform, and an empty text would mark the item as otherPlatform.
    if (!os.isEmpty()) json["os"] = os.toStdString();
    if (!main.isEmpty()) json["main"] = main.toStdString();
    if (!sha256.isEmpty()) json["sha256"] = sha256.toStdString();
    return json;
}

// Same keys and same rule for optional ones as saveToJson(); a new field belongs in both.
QVariantMap DownloadItem::toVariant() const
{
    QVariantMap map{{"name", name}, {"size", sizeString}, {"type", type},  {"author", author},
                    {"url", url},   {"file", file},       {"out", out},    {"status", statusToString(status)}};
    if (!elo.isEmpty()) map["elo"] = elo;
    if (!ver.isEmpty()) map["ver"] = ver;
    if (!os.isEmpty()) map["os"] = os;
    if (!main.isEmpty()) map["main"] = main;
    if (!sha256.isEmpty()) map["sha256"] = sha256;
    return map;
}

// Name, version, platform and type together identify an item; if one differs, nothing is changed
// and the result is false. Otherwise the other item only fills gaps: an `out` or a size already
// known here is kept.
bool DownloadItem::merge(const DownloadItem* other)
{
    if (!other || other->name != name || other->ver != ver || other->os != os || other->type != type) return false;
    if (out.isEmpty()) out = other->out;
    if (size == 0) {
        size = other->size;
        if (sizeString.isEmpty()) sizeString = other->sizeString;
    }
    // The local copy records what is installed: a built-in item downloaded
    // before reads as downloaded while its result is there.
    if (other->status == DownloadStatus::downloaded && out == other->out && isDownloaded())
        status = DownloadStatus::downloaded;
    return true;
}

DownloadStatus DownloadItem::statusFromString(const QString& text)
{
    for (int i = 0; i < 4; i++)
        if (text == QLatin1String(statusNames[i])) return DownloadStatus(i);
    // Unknown and empty texts count as not downloaded.
    return DownloadStatus::none;
}

QString DownloadItem::statusToString(DownloadStatus status)
{
    const int i = int(status);
    return i >= 0 && i < 4 ? QString::fromLatin1(statusNames[i]) : QString();
}

bool DownloadItem::isDownloaded() const
{
    // Asks the disk and not status; `out` may name a file or a folder.
    return !out.isEmpty() && QFileInfo::exists(out);
}

bool DownloadItem::isValid() const
{
    return !name.isEmpty() && !url.isEmpty();
}

QUrl DownloadItem::requestUrl(const QString& url, const QString& base)
{
    if (url.startsWith("http")) return QUrl(url);
    if (base.isEmpty()) return QUrl();
    // The two are joined as they are, with no slash put between them: "a/" and "b.zip" give
    // "a/b.zip".
    return QUrl(base + url);
}

QUrl DownloadItem::requestUrl() const
{
    const QString base = DownloadMng::instance && !DownloadMng::instance->urls.isEmpty()
                             ? DownloadMng::instance->urls.first()
                             : QString();
    return requestUrl(url, base);
}

QString DownloadItem::saveFolder() const
{
    // A network file brings its folder in `out`. For the other purposes installed() sets `out` to
    // the first unpacked path, so it cannot serve as the folder.
    return purpose == DownloadPurpose::nnue ? out : DownloadMng::saveFolder(purpose);
}

QString DownloadItem::saveFileName(const QUrl& url) const
{
    return saveFileName(url, saveFolder());
}

QString DownloadItem::saveFileName(const QUrl& url, const QString& folder)
{
    // Only the last part of the decoded path is used, without any query: "/x/my%20book.zip" gives
    // "my book.zip".
    const QString fileName = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    return folder.isEmpty() ? fileName : folder + "/" + fileName;
}

void DownloadItem::doDownload()
{
    // This refusal leaves the status as it is and emits no signalDownloadCompleted; the later ones
    // go through finishWith().
    if (purpose != DownloadPurpose::nnue && saveFolder().isEmpty()) {
        prompts::warning(nullptr, tr("Error"), tr("Path of saving folder is empty"));
        return;
    }
    lastError.clear();
    if (needsChecksum()) {
        fail(QStringLiteral("no checksum"));
        finishWith(DownloadStatus::error);
        return;
    }
    const QUrl requested = requestUrl();
    // An empty URL from requestUrl() ends here, as does a base address with another scheme.
    if (!requested.isValid() || (requested.scheme() != "http" && requested.scheme() != "https")) {
        fail(QStringLiteral("no valid address"));
        finishWith(DownloadStatus::error);
        return;
    }
    // The file keeps the name asked for: a redirect's address may name
    // another file of the folder, or none at all.
    const QString target = saveFileName(requested);
    // Two transfers into one ".part" file would mix their bytes.
    if (DownloadMng::instance)
        for (const QList<DownloadItem*>& list : DownloadMng::instance->lists)
            for (const DownloadItem* other : list)
                if (other != this && other->status == DownloadStatus::downloading && other->targetPath == target) {
                    // The status is part of the test because targetPath keeps its value after a
                    // transfer. An item still unpacking counts as well: it stays downloading until
                    // installed() has run.
                    fail(QStringLiteral("%1 is already being downloaded").arg(target));
                    finishWith(DownloadStatus::error);
                    return;
                }
    status = DownloadStatus::downloading;
    emit signalPercent(0);
    targetPath = target;
    partFile = std::make_unique<QFile>(targetPath + ".part");
    // Truncated, so a leftover piece is never continued: the hash has to cover the file from its
    // first byte.
    if (!partFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "Could not open %s for writing: %s\n", local8(partFile->fileName()).constData(),
                local8(partFile->errorString()).constData());
        fflush(stderr);
        lastError = partFile->errorString();
        partFile.reset();
        finishWith(DownloadStatus::error);
        return;
    }
    hash = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    received = 0;
    // A reason left from the last attempt would make downloadFinished() refuse this one.
    writeError.clear();

    QNetworkRequest request(requested);
    // A redirect may not lead from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    reply = downloadNetworkManager().get(request);
    // The socket waits while a piece is written: memory stays bounded and
    // no piece keeps the window busy for long.
    reply->setReadBufferSize(1 << 20);
    // The handlers below keep their own pointer, so a late signal of an earlier reply can be told
    // from the current one.
    QNetworkReply* own = reply;
    connect(own, &QNetworkReply::sslErrors, this, &DownloadItem::sslErrors);
    connect(own, &QNetworkReply::readyRead, this, &DownloadItem::readChunk);
    connect(own, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        // Progress restarts the clock, so a slow transfer may take as long as it likes while data
        // keeps coming. For the percentage, 512 of 2048 bytes give 25.
        if (stallTimer) stallTimer->start();
        // Without a length there is no percentage to show.
        if (total > 0) emit signalPercent(int(got * 100 / total));
    });
    connect(own, &QNetworkReply::finished, this, [this, own]() { downloadFinished(own); });
    // Nothing received for a while: the request is given up.
    delete stallTimer;
    stallTimer = new QTimer(this);
    stallTimer->setSingleShot(true);
    stallTimer->setInterval(stallTimeoutMs);
    // The reply is the context object, so the timeout is no longer delivered once the reply is
    // deleted.
    connect(stallTimer, &QTimer::timeout, own, [this, own]() {
        if (reply != own) return;
        // Set before the abort, since downloadFinished() can run inside abort() and takes its
        // message from here. 60000 ms reads as "60 s".
        writeError = QStringLiteral("no data received for %1 s").arg(stallTimeoutMs / 1000);
        own->abort();
    });
    stallTimer->start();
}

void DownloadItem::doStopDownloading()
{
    // While an archive is being unpacked reply is already null, so that stage cannot be stopped
    // here.
    if (status != DownloadStatus::downloading || !reply) return;
    status = DownloadStatus::none;
    reply->abort();
}

void DownloadItem::readChunk()
{
    if (!reply || !partFile) return;
    const QByteArray data = reply->readAll();
    if (data.isEmpty()) return;
    // Tested before writing. With size 1000 and 900 bytes received, a piece of 100 passes and one
    // of 101 ends the transfer. Size 0 sets no limit.
    if (size > 0 && received + data.size() > size) {
        // A body past the published size is not the file: it is not kept
        // growing on the disk.
        writeError = QStringLiteral("larger than expected (more than %1 bytes)").arg(size);
        // downloadFinished() may run inside abort() and clear reply and partFile, so neither may
        // be touched afterwards.
        reply->abort();
        return;
    }
    if (!writeWhole(*partFile, data.constData(), data.size(), writeError)) {
        // A full disk or a size limit: the transfer ends here.
        reply->abort();
        return;
    }
    // Hashed and counted only after the whole piece is written, so digest, received and file cover
    // the same bytes.
    hash->addData(data);
    received += data.size();
}

void DownloadItem::sslErrors(const QList<QSslError>&)
{
    // Not ignored: the request fails with them.
}

// Does nothing without a piece, so it may be called twice. Once downloadFinished() has handed the
// piece to the job, partFile is null and the file is left to the job.
void DownloadItem::removePart()
{
    if (!partFile) return;
    partFile->close();
    partFile->remove();
    partFile.reset();
}

// Records and prints the reason only. Callers follow with finishWith(), in that order, so that
// listeners find lastError set.
void DownloadItem::fail(const QString& why)
{
    lastError = why;
    const QUrl requested = requestUrl();
    fprintf(stderr, "Download of %s failed: %s\n", requested.toEncoded().constData(), local8(why).constData());
    fflush(stderr);
}

void DownloadItem::downloadFinished(QNetworkReply* finished)
{
    if (finished != reply) return;
    if (stallTimer) stallTimer->stop();
    // The address after redirects, used for the success message; the target keeps the name asked
    // for.
    const QUrl replyUrl = finished->url();
    reply = nullptr;
    // Deleted later, as this runs inside a signal of the reply itself.
    finished->deleteLater();

    // The item's own reason is preferred: after its own abort the reply would only report a
    // cancelled operation.
    if (finished->error() != QNetworkReply::NoError || !writeError.isEmpty()) {
        removePart();
        fail(writeError.isEmpty() ? finished->errorString() : writeError);
        finishWith(DownloadStatus::error);
        return;
    }
    if (status != DownloadStatus::downloading) {
        removePart();
        finishWith(DownloadStatus::error);
        return;
    }
    readChunk();
    if (!writeError.isEmpty()) {
        removePart();
        fail(writeError);
        finishWith(DownloadStatus::error);
        return;
    }
    emit signalPercent(100);
    const QString digest = QString::fromLatin1(hash->result().toHex());
    QString why;
    // readChunk() already stops a body that is too long, so a difference here means too few bytes.
    // The digest is compared only when the size passes and a checksum was published.
    if (size > 0 && received != size)
        why = QStringLiteral("size differs (%1 bytes, expected %2)").arg(received).arg(size);
    else if (!sha256.isEmpty() && digest != sha256)
        why = QStringLiteral("checksum differs");
    const QString target = targetPath;
    if (why.isEmpty() && purpose == DownloadPurpose::nnue) {
        // A network's name carries the start of its SHA-256.
        static const QRegularExpression netName(QStringLiteral("^nn-([0-9a-f]{12})\\.nnue$"));
        // "nn-0123456789ab.nnue" needs a digest starting with 0123456789ab. A name of another form
        // skips this test.
        const QRegularExpressionMatch m = netName.match(QFileInfo(target).fileName());
        if (m.hasMatch() && !digest.startsWith(m.captured(1))) why = QStringLiteral("checksum differs");
    }
    if (!why.isEmpty()) {
        removePart();
        fail(why);
        finishWith(DownloadStatus::error);
        return;
    }
    // Closing writes out what is still buffered; the job opens the file again by name.
    partFile->close();
    const QString part = partFile->fileName();
    partFile.reset();
    hash.reset();
    installInBackground(part, target, replyUrl);
}

void DownloadItem::installInBackground(const QString& part, const QString& target, const QUrl& from)
{
    const QString folder = QFileInfo(target).absolutePath();
    const bool archive = purpose != DownloadPurpose::nnue;
    if (!unpacker) unpacker = std::make_unique<JobThread>();
    // Syncing a large file waits for the disk, unpacking for much longer:
    // both on the item's own thread. An archive is unpacked from its piece
    // and takes its name only then: a file of that name already in the
    // folder stays when the download is refused.
    unpacker->start([this, part, target, folder, from, archive]() {
        // The job works on copies and uses the item only as the address to report to, so it reads
        // no member that the GUI thread may change.
        UnzipResult result;
        bool inPlace = false;
        if (!archive) {
            inPlace = quorvel::replaceFileDurably(QFile::encodeName(part).toStdString(),
                                                  QFile::encodeName(target).toStdString());
        } else if (!target.endsWith(".zip")) {
            result.error = QStringLiteral("not a zip archive");
        } else {
            result = unzipArchiveSafely(part, folder);
            // The archive is renamed only after unpacking without an error.
            if (result.error.isEmpty())
                inPlace = quorvel::replaceFileDurably(QFile::encodeName(part).toStdString(),
                                                      QFile::encodeName(target).toStdString());
        }
        // After a refusal or a failed rename the piece is still there and is dropped.
        if (!inPlace) QFile::remove(part);
        postToGui(this, [this, target, from, inPlace, result]() { installed(target, from, inPlace, result); });
    });
}

void DownloadItem::installed(const QString& target, const QUrl& from, bool inPlace, const UnzipResult& result)
{
    // Looked at before inPlace, which is false after a failed unpacking too; the error text says
    // more.
    if (!result.error.isEmpty()) {
        fail(result.error);
        finishWith(DownloadStatus::error);
        return;
    }
    if (!inPlace) {
        fail(QStringLiteral("cannot rename into %1").arg(target));
        finishWith(DownloadStatus::error);
        return;
    }
    if (purpose == DownloadPurpose::nnue) {
        finishWith(isDownloaded() ? DownloadStatus::downloaded : DownloadStatus::error);
        return;
    }
    printf("Download of %s succeeded (saved to %s)\n", from.toEncoded().constData(), local8(target).constData());
    fflush(stdout);
    // Set before finishWith(), which tests it through isDownloaded() and saves it with the list.
    // first() needs at least one path, so a result without an error has to name what was unpacked.
    out = result.paths.first();
    activeDownloadedItem(result.paths);
    finishWith(isDownloaded() ? DownloadStatus::downloaded : DownloadStatus::error);
}

void DownloadItem::finishWith(DownloadStatus result)
{
    status = result;
    // The status is set first so that listeners read the new one. A slot must not delete the item
    // here, as its members are still used below.
    emit signalDownloadCompleted(status == DownloadStatus::downloaded);
    if (purpose == DownloadPurpose::nnue) return;
    if (DownloadMng::instance) DownloadMng::instance->saveFileList();
}

bool DownloadItem::activeDownloadedItem(const QStringList& paths)
{
    if (main.isEmpty()) return false;
    QString mainFile;
    // The first path ending in `main` wins, so `main` may be a bare file name or carry some
    // folders before it.
    for (const QString& path : paths)
        if (path.endsWith(main)) {
            mainFile = path;
            break;
        }
    if (mainFile.isEmpty()) return false;
    Settings* settings = Settings::instance;
    // True without settings as well: the result says that the main file was found, not that it was
    // added.
    if (!settings) return true;
    switch (purpose) {
    case DownloadPurpose::book:
        // installBook() runs only when the setting is on and an installer exists; the event and
        // the recent list follow only when a manager took the book.
        if (settings->dl_autoAddBook && DownloadInstaller::instance &&
            DownloadInstaller::instance->installBook(mainFile)) {
            CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
            settings->bookNameList.appendPath(mainFile, true);
            settings->bookNameList.save();
            settings->save();
        }
        break;
    case DownloadPurpose::database:
        // Databases need no installer, only their list of names.
        if (settings->dl_autoAddDb) {
            settings->dbNameList.appendPath(mainFile, true);
            settings->dbNameList.save();
            settings->save();
        }
        break;
    case DownloadPurpose::engine:
        if (settings->dl_autoAddEngine && DownloadInstaller::instance) {
            const int eloValue = elo.toInt();
            // Elo below 101 and texts that are no number are passed as 0, unknown: "3200" gives
            // 3200, "100" and "" give 0.
            DownloadInstaller::instance->addEngine(mainFile, type, eloValue >= 101 ? eloValue : 0);
        }
        break;
    default:
        break;
    }
    return true;
}
