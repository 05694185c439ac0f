// The main window's web traffic: the daily version check and the games
// downloaded from the addresses of the live-game list. Everything runs on
// the GUI thread through networkManager, for http and https alike.
#include <QAction>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

#include "app/window/mainwindow.h"
#include "app/window/mainwindowform.h"
#include "app/windowdialogs/aboutquorveldlg.h"
#include "app/windowdialogs/newversiondlg.h"
#include "app/windowdialogs/openurlgamedlg.h"
#include "app/windowdialogs/productlinks.h"
#include "board/scene/scene.h"
#include "board/view/tabboard.h"
#include "core/board/boardcore.h"
#include "core/text/pgnreader.h"
#include "game/errors/errormanager.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// This build's number; a published build above it is newer.
constexpr int thisBuildNumber = 58;

// The body as text, up to the first zero byte.
QString bodyText(QNetworkReply* reply)
{
    // Reading drains the reply, so a second call for the same reply would return an empty text.
    const QByteArray data = reply->readAll();
    return QString::fromUtf8(data.constData());
}

// No network error and a 2xx status.
bool replySucceeded(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) return false;
    // A reply without a status code reads as 0 and so counts as failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

// Covers both ways replySucceeded() can fail. A reply with no network error but status 304 gives
// "HTTP 304".
QString replyErrorText(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) return reply->errorString();
    return QStringLiteral("HTTP %1").arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
}

// Names match in any letter case, so "fen" finds the FEN tag. A missing tag and one with an empty
// value both return an empty string.
std::string tagValue(const std::map<std::string, std::string>& tags, const char* name)
{
    for (const auto& [key, value] : tags) {
        if (QString::fromStdString(key).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return value;
    }
    return std::string();
}

}  // namespace

void MainWindow::setupWebMembers()
{
    // Replies of all kinds arrive in this one slot; the property set on each when it is sent tells
    // them apart.
    connect(&networkManager, &QNetworkAccessManager::finished, this, &MainWindow::downloadPgnUrlFinished);
    connect(&liveGameMng, &LiveGameMng::signalRequestDownload, this, &MainWindow::downloadPgnUrl);
    connect(ui->actionOpenURL, &QAction::triggered, this, &MainWindow::openUrlGameWindow);
    connect(ui->actionAbout, &QAction::triggered, this, &MainWindow::showAboutDialog);

    // The first check waits 10 seconds and is not forced, so the interval in checkLatestVersion()
    // still applies.
    if (!crashMode && Settings::instance && Settings::instance->check_version_mode) {
        QTimer::singleShot(10000, this, [this]() { checkLatestVersion(false); });
    }
}

void MainWindow::onCustomEvent(CustomEvent event)
{
    if (event.type == CustomEventType::showNewVersionDialog) {
        // After the emitter's own work: the dialog runs its own event loop.
        QTimer::singleShot(10, this, &MainWindow::showNewVersionDialog);
    }
    // The base class gets the event too, including the one handled above.
    TourWindow::onCustomEvent(event);
}

void MainWindow::showNewVersionDialog()
{
    NewVersionDlg dlg(nullptr);
    dlg.exec();
}

void MainWindow::showAboutDialog()
{
    AboutQuorvelDlg dlg(nullptr);
    dlg.exec();
}

void MainWindow::openUrlGameWindow()
{
    // Built on first use and then kept. Until then the pointer is null, which timerEvent_1_0() and
    // reportToUrlWindow() allow for.
    if (!openUrlGameDlg) {
        openUrlGameDlg = new OpenUrlGameDlg(&liveGameMng, this);
    }
    openUrlGameDlg->showDialog();
}

void MainWindow::timerEvent_1_0()
{
    if (openUrlGameDlg) openUrlGameDlg->timerEvent_1_0();
    liveGameMng.timerEvent_1_0();
}

// ---- version check ----

void MainWindow::checkLatestVersion(bool force)
{
    Settings* s = Settings::instance;
    const QString site = ProductLinks::versionSite();
    // Without a configured site nothing is sent and nothing changes.
    if (!s || site.isEmpty()) return;
    // Both addresses are kept in members because readVersionReply() needs the second one later.
    versionUrl = site + "/dl/ver2.txt";
    sponsorUrl = site + "/dl/sponsor.txt";

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Whole hours count: 7199 seconds since the last check is 1 hour, not 2.
    if (!force && (now - s->check_version_date) / 3600 < versionCheckHours) return;

    QNetworkRequest request{QUrl(versionUrl)};
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = networkManager.get(request);
    // The transfer finishes through the event loop, so marking the reply after get() is still in
    // time for the finished slot.
    reply->setProperty("checkversion", 1);
}

void MainWindow::readVersionReply(QNetworkReply* reply, bool ok)
{
    Settings* s = Settings::instance;
    if (!s) return;
    // Stamped for a failed reply as well, so a failure also waits out the interval before the next
    // unforced check.
    s->check_version_date = static_cast<int>(QDateTime::currentSecsSinceEpoch());
    if (ok) {
        // The body is number;text;sponsor version. For "60;abc;4" the number is 60, the text abc
        // and the sponsor version 4; the third field may be absent.
        const QStringList fields = bodyText(reply).trimmed().split(';');
        if (fields.size() >= 2 && !fields.at(0).trimmed().isEmpty() && !fields.at(1).isEmpty()) {
            const int number = fields.at(0).trimmed().toInt();
            // Compared with the last number stored, so a published build is announced once. A new
            // number of 58 or less is stored without a dialog.
            if (number > s->check_version_number) {
                s->check_version_number = number;
                s->check_version_string = fields.at(1);
                quorvel::errorMng.add(quorvel::ErrorType::info, "Checked new update");
                if (number > thisBuildNumber) {
                    CustomEventMng::doEmitCustomEvent(CustomEventType::showNewVersionDialog, number);
                }
            }
        }
        if (fields.size() >= 3) {
            sponsorVersion = fields.at(2).trimmed().toInt();
            // Independent of the build number above: new sponsor text is fetched even when the
            // build is unchanged.
            if (sponsorVersion != s->check_version_sponsor_ver) {
                QNetworkRequest request{QUrl(sponsorUrl)};
                request.setTransferTimeout(transferTimeoutMs);
                networkManager.get(request)->setProperty("loadsponsor", 1);
            }
        }
    }
    s->save();
}

// ---- game downloads ----

void MainWindow::downloadPgnUrl(const QString& url)
{
    // One transfer per address: a new request replaces the one still running.
    if (QPointer<QNetworkReply> old = runningDownloads.take(url)) {
        // The mark must come before abort(), which emits finished() at once. Otherwise
        // downloadPgnUrlFinished() would report the replaced transfer as a failure.
        old->setProperty("superseded", true);
        old->abort();
    }

    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    request.setRawHeader("Accept", "*/*");
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = networkManager.get(request);
    reply->setProperty("url", url);
    runningDownloads.insert(url, reply);
}

void MainWindow::downloadPgnUrlFinished(QNetworkReply* reply)
{
    // Scheduled first so that the early returns below free the reply too; it stays readable until
    // control is back in the event loop.
    reply->deleteLater();
    const bool ok = replySucceeded(reply);
    if (reply->property("checkversion").toInt() == 1) {
        readVersionReply(reply, ok);
    } else if (reply->property("loadsponsor").toInt() == 1) {
        Settings* s = Settings::instance;
        if (!ok || !s) return;
        // Stored only when the text arrived, so after a failed transfer the versions still differ
        // and the next check asks again.
        s->check_version_sponsor_ver = sponsorVersion;
        s->check_version_sponsor_text = bodyText(reply);
        s->save();
    } else if (reply->property("url").isValid()) {
        if (reply->property("superseded").toBool()) return;
        const QString url = reply->property("url").toString();
        // Removes the entry only if it is this reply, so that a newer transfer for the same
        // address stays registered.
        if (runningDownloads.value(url) == reply) runningDownloads.remove(url);
        if (!ok) {
            downloadFailed(url, replyErrorText(reply));
            return;
        }
        // The text is handed to liveGameMng first, because downloadCompleted() reads it back from
        // the record.
        liveGameMng.downloadedData(url, bodyText(reply));
        downloadCompleted(url);
    }
}

// Without the window an error goes to the error list and plain information is dropped.
void MainWindow::reportToUrlWindow(const QString& text, bool error)
{
    if (openUrlGameDlg) {
        openUrlGameDlg->showMessage(text, error ? MsgType::error : MsgType::info);
    } else if (error) {
        quorvel::errorMng.add(quorvel::ErrorType::warning, text.toStdString());
    }
}

void MainWindow::downloadFailed(const QString& url, const QString& why)
{
    // Acts only on an address still marked as downloading, so a late failure does not change a
    // record that has moved on.
    if (liveGameMng.get(url).status != liveGameDownloading) return;
    liveGameMng.updateDownloadStatus(url, false);
    reportToUrlWindow(tr("Cannot download PGN from given URL. Please try later!") + " " + why, true);
}

void MainWindow::downloadCompleted(const QString& url)
{
    const LiveGameRecord record = liveGameMng.get(url);
    // An empty url means the list has no such record; one no longer downloading is left alone as
    // well.
    if (record.url.isEmpty() || record.status != liveGameDownloading) return;
    const bool ok = !record.content.isEmpty() && openUrlGame_show(url, record.content);
    liveGameMng.updateDownloadStatus(url, ok);
    if (!ok) reportToUrlWindow(tr("Cannot download PGN from given URL. Please try later!"), true);
}

// True means the text was dealt with, not that a game is on show: no games, or a game without
// readable tags, also return true. False makes downloadCompleted() report a failed download.
bool MainWindow::openUrlGame_show(const QString& url, const QString& text)
{
    // Skips whatever precedes the first game. Text without this marker, such as an HTML error
    // page, returns false.
    const int start = text.indexOf("[Event");
    if (start < 0) return false;
    const QString pgn = text.mid(start);
    const std::string pgnText = pgn.toStdString();

    const int games = quorvel::checkMultiGamesWithContent(pgnText);
    // Several games go to the database view; only a single one is opened on a board.
    if (games >= 2) {
        showDb(pgn, false);
        return true;
    }
    if (games == 0) return true;

    std::map<std::string, std::string> tags;
    std::vector<quorvel::Hist> moves;
    quorvel::Game::parsePGNString(pgnText, tags, moves);
    quorvel::ChessVariant variant = quorvel::chessVariant;
    const std::string variantTag = tagValue(tags, "variant");
    if (!variantTag.empty()) {
        const quorvel::ChessVariant tagged = quorvel::string2ChessVariant(variantTag);
        // A tag that maps to standard leaves the default variant in place.
        if (tagged != quorvel::ChessVariant::standard) variant = tagged;
    }
    if (tags.empty()) {
        reportToUrlWindow(tr("PGN from given URL is downloaded but error!"), true);
        return true;
    }

    const LiveGameRecord record = liveGameMng.get(url);
    if (record.url.isEmpty()) return false;

    // The address already has a tab, so the game there is updated in place. If the scene or its
    // game is gone, control falls through to opening a new tab.
    if (record.sceneIdx > 0) {
        Scene* scene = sceneWithSceneIdNumber(record.sceneIdx);
        quorvel::Game* game = scene ? scene->getGame() : nullptr;
        if (game && game->getBoard()) {
            // The board of the game's own variant: a Chess960 game keeps its board.
            quorvel::BoardCore* board = quorvel::Game::createBoard(game->getBoard()->variant);
            board->newGame(tagValue(tags, "fen"));
            for (const quorvel::Hist& hist : moves) {
                // Stops at the first move the board refuses and keeps those before it.
                if (!board->checkMake(hist, true)) break;
            }
            // A repeated download with nothing new leaves the scene alone, so a user looking at an
            // earlier move is not thrown to the last one.
            if (!game->getBoard()->sameContent(board)) {
                // Same variant, so the copy goes into the game's own board.
                quorvel::Game::cloneBoardFrom(game->getBoard(), board);
                scene->cloneBoards();
                scene->show();
                scene->goLast();
            }
            delete board;
            return true;
        }
    }

    Scene* scene = _tabNew(variant, nullptr, true);
    if (!scene) return false;
    // Ties the address to the new tab, so the next download for it takes the update path above.
    liveGameMng.updateSceneIdx(url, scene->sceneIdNumber);
    scene->createGame(variant, SceneBasic::createFromPgnText, pgn, quorvel::GameType::normal, -1);
    updateAfterGameChanged();
    if (const quorvel::Game* game = scene->getGame()) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, game->getIdNumber());
    }
    return true;
}
