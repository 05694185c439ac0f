#pragma once
// One downloadable file of the download list: its record (read from and
// written to the list's JSON), and its transfer: streamed into
// "<target>.part", checked by size and SHA-256, renamed into place, then
// unpacked and added to the program.
#include <QCryptographicHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <json/value.h>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QSslError;
class QTimer;
class QUrl;
class QWidget;
class JobThread;
struct UnzipResult;

enum class DownloadPurpose : int { engine = 0, database = 1, book = 2, nnue = 3 };
constexpr int downloadPurposeCount = 4;

enum class DownloadStatus : int { none = 0, downloaded = 1, downloading = 2, error = 3, otherPlatform = 4 };

// The texts of the JSON key "status", indexed by DownloadStatus.
extern const char* const statusNames[4];

// The platform this build compares an item's "os" with.
extern const char* const downloadPlatformName;

// The shared network access of every download item.
QNetworkAccessManager& downloadNetworkManager();

class DownloadItem : public QObject {
    Q_OBJECT
public:
    DownloadItem();
    DownloadItem(DownloadPurpose purpose, const Json::Value& item);
    ~DownloadItem() override;

    Json::Value saveToJson() const;
    QVariantMap toVariant() const;
    bool merge(const DownloadItem* other);

    static DownloadStatus statusFromString(const QString& text);
    static QString statusToString(DownloadStatus status);
    bool isDownloaded() const;
    bool isValid() const;
    // Engines are programs: without a published checksum they are not
    // fetched at all.
    bool needsChecksum() const { return purpose == DownloadPurpose::engine && sha256.isEmpty(); }

    // The URL requested: `url` when absolute, else the first base URL of the
    // manager followed by `url`. Empty when it cannot be built.
    QUrl requestUrl() const;
    static QUrl requestUrl(const QString& url, const QString& base);

    QString saveFileName(const QUrl& url) const;
    static QString saveFileName(const QUrl& url, const QString& folder);
    // The folder the item saves into: its purpose's setting, or `out` for a
    // network file.
    QString saveFolder() const;

    void doDownload();
    void doStopDownloading();

    // Adds what was unpacked to the program; true when `main` was found.
    bool activeDownloadedItem(const QStringList& paths);

    QString name, ver, os, type, author, file, elo, main;
    QString sizeString;
    QString url;
    QString out;
    // Lower-case hex SHA-256 of the file as published; empty when none.
    QString sha256;
    int32_t size = 0;
    DownloadStatus status = DownloadStatus::none;
    const DownloadPurpose purpose = DownloadPurpose::engine;
    QWidget* widget = nullptr;
    QNetworkReply* reply = nullptr;
    // Why the last attempt failed, for the item's row.
    QString lastError;

    // A request that receives nothing for this long is aborted.
    static int stallTimeoutMs;

signals:
    void signalPercent(int percent);
    void signalDownloadCompleted(bool ok);

public slots:
    void downloadFinished(QNetworkReply* reply);
    void sslErrors(const QList<QSslError>& errors);

private:
    void readChunk();
    void fail(const QString& why);
    void finishWith(DownloadStatus result);
    // The checked ".part" file unpacked, then synced and renamed into place,
    // on the item's thread; installed() takes the outcome on the GUI thread.
    void installInBackground(const QString& part, const QString& target, const QUrl& from);
    void installed(const QString& target, const QUrl& from, bool inPlace, const UnzipResult& result);
    void removePart();

    // Where the file goes, after the address requested.
    QString targetPath;
    std::unique_ptr<QFile> partFile;
    std::unique_ptr<QCryptographicHash> hash;
    int64_t received = 0;
    QString writeError;
    QTimer* stallTimer = nullptr;
    std::unique_ptr<JobThread> unpacker;
};
