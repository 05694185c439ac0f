/*
 * Fetches one player's games over HTTP as PGN, streams them into a scratch file beside the chosen
 * database and stores them there on a worker thread. One button drives the run through state: 0
 * waits for input, 1 downloads, 2 shows the outcome until a click leads back to 0. Data goes from
 * queryGames through slotStreamEvent to finished, which reports an error or hands the file to
 * storeGames. These steps share reply, pgnFile and writeError; the last also carries the reason
 * for an abort made by the code itself.
 */
#include "download/games/gamedownloadwidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "download/core/filewrite.h"
#include "download/core/gamestore.h"
#include "gamedb/addgame.h"
#include "panels/tableview/infobar.h"
#include "prefs/database/dboptionwidget.h"
#include "uikit/jobs/guithread.h"
#include "uikit/jobs/jobthread.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

// In milliseconds; the error text divides it by 1000, so 60000 reads as 60 s.
int GameDownloadWidget::stallTimeoutMs = 60000;

namespace {

// The reply tags, by source.
const char* const gameReplyTags[3] = {"lichessgames", "clouddbgames", "chesscomgames"};

}  // namespace

// Created on first use as a child of the application object, which must exist by then. The
// QPointer turns null when the application deletes the manager, so no dangling reference is handed
// out later.
QNetworkAccessManager& GameDownloadWidget::networkManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

GameDownloadWidget::GameDownloadWidget(QWidget* parent)
    : TheWidgetDialog(true, parent, "GameDownloader"), addGame(std::make_unique<kelbo::AddGame>())
{
    buildForm();
    restoreWinGeo();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "gamedownloader/aot");
    // The manager is shared, so this signal also brings replies that belong to other widgets;
    // finished compares each one with reply.
    connect(&networkManager(), &QNetworkAccessManager::finished, this, &GameDownloadWidget::finished);
    connect(this, &GameDownloadWidget::signalDownloadCompleted, this, &GameDownloadWidget::updateUI);
    ui.pathEditWidget->showCheckBox(false);
    ui.pathEditWidget->showDeleteBtn(true);
    ui.pathEditWidget->showViewBtn(true, nullptr);
    ui.pathEditWidget->browseMode = 1;
    ui.pathEditWidget->filter = getKELBOFilterString();
    ui.infoBar->showProgress(false, 0);
    ui.infoBar->showMsg(QString(), MsgType::success);
    // clicked comes from the user and not from setChecked, so source keeps its start value 0 for
    // the button that buildForm checks.
    connect(ui.lichessRB, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked) source = 0;
        updateUI();
    });
    connect(ui.chesscomRB, &QRadioButton::clicked, this, [this](bool checked) {
        if (checked) source = 2;
        updateUI();
    });
    connect(ui.pathEditWidget, &PathEditWidget::signalEditingFinished, this, &GameDownloadWidget::updateUI);
    connect(ui.ctrlBtn, &QPushButton::clicked, this, &GameDownloadWidget::on_ctrlBtn_clicked);
    stallTimer = new QTimer(this);
    stallTimer->setSingleShot(true);
    connect(stallTimer, &QTimer::timeout, this, [this]() {
        // finished stops the timer, but its last call of slotStreamEvent starts it again, so a
        // timeout can arrive after the transfer has ended. The null reply then makes it do
        // nothing.
        if (!reply) return;
        // Set before abort, because finished looks at writeError first and would otherwise report
        // a plain cancelled operation.
        writeError = tr("no data received for %1 s").arg(stallTimeoutMs / 1000);
        reply->abort();
    });
    languageChange();
}

GameDownloadWidget::~GameDownloadWidget()
{
    // reply is cleared before abort: the manager is still connected to this widget, and finished
    // must take the aborted reply for a foreign one and return before it touches the form.
    if (reply) {
        QNetworkReply* running = reply;
        reply = nullptr;
        running->disconnect(this);
        running->abort();
        running->deleteLater();
    }
    // A store in progress finishes before the widget goes.
    storer.reset();
    // Still set when a download was cut short. Once storeGames has taken over, pgnFile is null and
    // the job deletes the file itself.
    if (pgnFile) pgnFile->remove();
}

// Has to run before languageChange and the connections in the constructor, since both use the
// widgets made here.
void GameDownloadWidget::buildForm()
{
    setObjectName("GameDownloader");
    resize(521, 258);
    auto* column = new QVBoxLayout(this);
    ui.optionPanel = new QWidget(this);
    ui.optionPanel->setObjectName("optionPanel");
    // Rows added to this layout move their widgets under optionPanel, although they are created
    // with the dialog as parent. That is why updateUI can lock all inputs by disabling the panel,
    // while the button and the info bar stay usable.
    auto* form = new QFormLayout(ui.optionPanel);
    auto* sourceRow = new QHBoxLayout;
    ui.sourceLabel = new QLabel(this);
    ui.lichessRB = new QRadioButton(this);
    ui.lichessRB->setObjectName("lichessRB");
    ui.lichessRB->setChecked(true);
    ui.chesscomRB = new QRadioButton(this);
    ui.chesscomRB->setObjectName("chesscomRB");
    ui.userLabel = new QLabel(this);
    ui.userLineEdit = new QLineEdit(this);
    ui.userLineEdit->setObjectName("userLineEdit");
    sourceRow->addWidget(ui.lichessRB);
    sourceRow->addWidget(ui.chesscomRB);
    sourceRow->addWidget(ui.userLabel);
    sourceRow->addWidget(ui.userLineEdit, 1);
    form->addRow(ui.sourceLabel, sourceRow);
    ui.playersLabel = new QLabel(this);
    ui.playerLineEdit = new QLineEdit(this);
    ui.playerLineEdit->setObjectName("playerLineEdit");
    form->addRow(ui.playersLabel, ui.playerLineEdit);
    auto* monthRow = new QHBoxLayout;
    ui.monthLabel = new QLabel(this);
    ui.monthSpinBox = new QSpinBox(this);
    ui.monthSpinBox->setObjectName("monthSpinBox");
    // Month and year go into the Chess.com address; the Lichess address leaves them out.
    ui.monthSpinBox->setRange(1, 12);
    ui.monthSpinBox->setValue(1);
    ui.yearLabel = new QLabel(this);
    ui.yearSpinBox = new QSpinBox(this);
    ui.yearSpinBox->setObjectName("yearSpinBox");
    ui.yearSpinBox->setRange(2000, 2100);
    ui.yearSpinBox->setValue(2000);
    monthRow->addWidget(ui.monthSpinBox);
    monthRow->addWidget(ui.yearLabel);
    monthRow->addWidget(ui.yearSpinBox);
    monthRow->addStretch(1);
    form->addRow(ui.monthLabel, monthRow);
    ui.pathLabel = new QLabel(this);
    ui.pathEditWidget = new PathEditWidget(this);
    ui.pathEditWidget->setObjectName("pathEditWidget");
    form->addRow(ui.pathLabel, ui.pathEditWidget);
    ui.fieldsLabel = new QLabel(this);
    ui.dbOptionWidget = new DbOptionWidget(this, DbOptionMode(2));
    ui.dbOptionWidget->setObjectName("dbOptionWidget");
    // The builder's defaults: the moves are stored.
    ui.dbOptionWidget->setDbOption(kelbo::ParaRecord());
    form->addRow(ui.fieldsLabel, ui.dbOptionWidget);
    column->addWidget(ui.optionPanel);
    ui.infoBar = new InfoBar(this);
    ui.infoBar->setObjectName("infoBar");
    ui.infoBar->setMinimumHeight(20);
    column->addWidget(ui.infoBar);
    auto* bottom = new QHBoxLayout;
    ui.ctrlBtn = new QPushButton(this);
    ui.ctrlBtn->setObjectName("ctrlBtn");
    ui.ctrlBtn->setFocusPolicy(Qt::NoFocus);
    ui.ctrlBtn->setAutoDefault(false);
    ui.alwaysOnTopCheckBox = new QCheckBox(this);
    ui.alwaysOnTopCheckBox->setObjectName("alwaysOnTopCheckBox");
    bottom->addWidget(ui.ctrlBtn);
    bottom->addStretch(1);
    bottom->addWidget(ui.alwaysOnTopCheckBox);
    column->addLayout(bottom);
}

void GameDownloadWidget::languageChange()
{
    setWindowTitle(tr("Game Download"));
    ui.sourceLabel->setText(tr("Source:"));
    ui.lichessRB->setText(tr("Lichess"));
    ui.chesscomRB->setText(tr("Chess.com"));
    ui.userLabel->setText(tr("User:"));
    ui.playersLabel->setText(tr("Players:"));
    ui.monthLabel->setText(tr("Month:"));
    ui.yearLabel->setText(tr("Year:"));
    ui.pathLabel->setText(tr("Save path:"));
    ui.pathEditWidget->caption = tr("Database file");
    ui.pathEditWidget->setPlaceholderText(tr("KELBO (.kelob.db3)"));
    ui.fieldsLabel->setText(tr("Db fields:"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    updateUI();
}

// Derives the button and the input panel from state, storing and the two required fields. Call it
// after a change to any of these; signalDownloadCompleted is connected to it for the ends that
// come asynchronously.
void GameDownloadWidget::updateUI()
{
    static const QString texts[3] = {tr("Download"), tr("Stop downloading"), tr("Done")};
    ui.ctrlBtn->setText(texts[qBound(0, state, 2)]);
    // During a store state is already 2, and a click would lead back to 0 and open the way to a
    // second run while the database is being written.
    ui.ctrlBtn->setEnabled(!storing && !ui.pathEditWidget->getPath().isEmpty() &&
                           !ui.playerLineEdit->text().trimmed().isEmpty());
    // Locked inputs keep the database path that storeGames reads equal to the one queryGames built
    // the scratch file from.
    ui.optionPanel->setEnabled(state == 0);
}

// Builds the address from source: 0 is Lichess, 2 is Chess.com, and other values give an empty
// string. Without a Settings instance the built-in sites are used.
QString GameDownloadWidget::createUrlString() const
{
    // The name is one path segment whatever it holds.
    const QString player = QString::fromLatin1(QUrl::toPercentEncoding(ui.playerLineEdit->text().trimmed()));
    Settings* settings = Settings::instance;
    if (source == 0) {
        // Taken as it stands, so the setting must bring its own trailing slash. With the default,
        // the player "a b" ends the address in user/a%20b.
        const QString site = settings ? settings->gamedownloader_lichessSite : QStringLiteral("https://lichess.org/api/games/user/");
        return site + player;
    }
    if (source == 2) {
        QString site = settings ? settings->gamedownloader_chesscomSite : QStringLiteral("https://api.chess.com/pub/player/");
        if (!site.endsWith('/')) site += '/';
        return QString("%1%2/games/%3/%4/pgn").arg(site, player).arg(ui.yearSpinBox->value()).arg(ui.monthSpinBox->value());
    }
    return QString();
}

void GameDownloadWidget::on_ctrlBtn_clicked(bool)
{
    if (state == 0) {
        state = 1;
        updateUI();
        queryGames();
    } else if (state == 1) {
        // state changes before abort, so that finished sees 2 and reports a stop by the user
        // instead of an error.
        state = 2;
        if (reply) reply->abort();
        updateUI();
    } else {
        state = 0;
        ui.infoBar->showMsg(QString(), MsgType::success);
        updateUI();
    }
}

void GameDownloadWidget::queryGames()
{
    const QString url = createUrlString();
    if (url.isEmpty()) return;
    const QString dbPath = ui.pathEditWidget->getPath();
    // The scratch file lies next to the database: games.db3 gives games.db3.download.pgn. Truncate
    // drops what an earlier run may have left there.
    pgnFile = std::make_unique<QFile>(dbPath + ".download.pgn");
    if (!pgnFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ui.infoBar->showMsg(tr("Error: cannot write %1: %2").arg(pgnFile->fileName(), pgnFile->errorString()),
                            MsgType::error);
        pgnFile.reset();
        // No request exists yet, so finished will not run for this failure; the end state is set
        // here.
        state = 2;
        updateUI();
        return;
    }
    // Leftovers of the previous run would make slotStreamEvent drop the new data and finished
    // report an old error.
    writeError.clear();
    received = 0;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // Redirects are followed, at most five, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    reply = networkManager().get(request);
    // The reply holds at most 1 MiB (1 << 20 bytes) unread, so a slow disk slows the transfer down
    // instead of filling memory.
    reply->setReadBufferSize(1 << 20);
    reply->setProperty(gameReplyTags[source], 1);
    connect(reply, &QNetworkReply::readyRead, this, &GameDownloadWidget::slotStreamEvent);
    // Started before the first byte, so a connection that never answers is given up as well.
    stallTimer->start(stallTimeoutMs);
    ui.infoBar->showMsg(tr("Downloading..."), MsgType::info);
}

// Moves what has arrived into the scratch file. Runs for each readyRead and once more from
// finished for the tail.
void GameDownloadWidget::slotStreamEvent()
{
    if (!reply || !pgnFile) return;
    stallTimer->start(stallTimeoutMs);
    const QByteArray data = reply->readAll();
    // After a write error the data is still read but dropped, so nothing is appended behind a gap.
    if (data.isEmpty() || !writeError.isEmpty()) return;
    if (!writeWhole(*pgnFile, data.constData(), data.size(), writeError)) {
        reply->abort();
        return;
    }
    received += data.size();
    // Whole kilobytes, rounded down: 1536 bytes show as 1 KB.
    ui.infoBar->showMsg(tr("Downloading... %1 KB").arg(received / 1024), MsgType::info);
}

void GameDownloadWidget::finished(QNetworkReply* finishedReply)
{
    finishedReply->deleteLater();
    if (finishedReply != reply) return;
    stallTimer->stop();
    // Fetches bytes that came without a further readyRead. reply must still be set here, since
    // slotStreamEvent returns at once when it is null.
    slotStreamEvent();
    reply = nullptr;
    const int status = finishedReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString error;
    // Checked first: a failed write and a stall both end in abort, so the reply itself would speak
    // of a cancelled operation.
    if (!writeError.isEmpty()) {
        error = tr("Error: %1").arg(writeError);
    } else if (status >= 400) {
        // Asked before the general error, which is set for such a status too. Without any HTTP
        // answer the status is 0 and the checks below decide.
        error = tr("Error: HTTP %1 %2")
                    .arg(status)
                    .arg(finishedReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (finishedReply->error() == QNetworkReply::OperationCanceledError && state == 2) {
        error = tr("Stopped");
    } else if (finishedReply->error() != QNetworkReply::NoError) {
        error = tr("Error: %1").arg(finishedReply->errorString());
    }
    if (!error.isEmpty()) {
        // An incomplete PGN is not stored: the scratch file goes on every error, a stop by the
        // user included.
        if (pgnFile) pgnFile->remove();
        pgnFile.reset();
        const bool stopped = state == 2 && error == tr("Stopped");
        state = 2;
        ui.infoBar->showMsg(error, stopped ? MsgType::info : MsgType::error);
        emit signalDownloadCompleted();
        return;
    }
    storeGames();
}

// Hands the finished scratch file to the worker. Path and options are read here and copied into
// the job, because widgets may be used on the GUI thread only.
void GameDownloadWidget::storeGames()
{
    const QString pgnPath = pgnFile->fileName();
    // Closing flushes buffered data before the job opens the file by its path.
    pgnFile->close();
    pgnFile.reset();
    const QString dbPath = ui.pathEditWidget->getPath();
    const kelbo::ParaRecord options = ui.dbOptionWidget->getDbOption();
    storing = true;
    state = 2;
    ui.infoBar->showMsg(tr("Storing games..."), MsgType::info);
    updateUI();
    if (!storer) storer = std::make_unique<JobThread>();
    storer->start([this, pgnPath, dbPath, options]() {
        const GameStoreResult result = storeGamesInDatabase(pgnPath, dbPath, options);
        // The scratch file goes whether or not the store succeeded.
        QFile::remove(pgnPath);
        postToGui(this, [this, result]() {
            // Cleared before the signal below, because updateUI reads it to enable the button
            // again.
            storing = false;
            // Games the build dropped are said, as the database builder says them.
            if (result.error.isEmpty())
                ui.infoBar->showMsg(tr("Stored %1 games").arg(result.games) +
                                        (result.notes.isEmpty() ? QString() : ", " + result.notes),
                                    MsgType::success);
            else
                ui.infoBar->showMsg(tr("Error: %1").arg(result.error), MsgType::error);
            emit signalDownloadCompleted();
        });
    });
}
