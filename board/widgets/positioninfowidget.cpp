/*
 * Shows facts about the current main game's position, together with the raw answers of two online
 * evaluation services. An event or the start timer leads to queryContents, which copies the board,
 * compares its key with the last one, sends the requests and draws the page at once. Replies come
 * in later through onReplyFinished, which redraws the page with the added text. lastKey ties the
 * steps together: it prevents repeated queries and marks which replies still belong to the
 * position shown.
 */
#include "board/widgets/positioninfowidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollArea>
#include <QSettings>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <mutex>

#include "app/dialogs/windowservices.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "uikit/settings/settings.h"

// These property names tag a reply with its position's key, and the name that is present tells
// which service answered.
const char* const PositionInfoWidget::lichessProperty = "lichesseval";
const char* const PositionInfoWidget::chessDbProperty = "chessdbeval";

namespace {

// The hosts of the two services live in the settings file ("host" or
// "host:port"), so a user can point them elsewhere.
void setServiceHost(QUrl& url, const char* key, const char* fallback)
{
    const Settings* s = Settings::instance;
    QString host = s && s->settings ? s->settings->value(QString("position-info/") + key).toString().trimmed()
                                    : QString();
    // A missing or blank entry means the built-in host.
    if (host.isEmpty()) host = QString::fromLatin1(fallback);
    // The leading slashes make QUrl read the text as host and port. With them "myhost:8080" gives
    // host myhost and port 8080; without them myhost would be taken for a scheme.
    const QUrl parsed(QStringLiteral("//") + host);
    // An entry that yields no host also falls back to the built-in one.
    url.setHost(parsed.host().isEmpty() ? QString::fromLatin1(fallback) : parsed.host());
    // port() is -1 when none was given, and the scheme's default then applies.
    if (parsed.port() > 0) url.setPort(parsed.port());
}

}  // namespace

QNetworkAccessManager* PositionInfoWidget::networkManager()
{
    static QNetworkAccessManager* manager = nullptr;
    // Made on first use and owned by the application object, which must exist by then. All panels
    // share it, so a closing panel does not take the manager with it.
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}

PositionInfoWidget::PositionInfoWidget(QWidget* parent) : PanelWidget(parent)
{
    setObjectName("PositionInfoWidget");
    auto* verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName("verticalLayout_2");
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName("horizontalLayout");
    auto* label_2 = new QLabel(tr("Update:"), this);
    label_2->setObjectName("label_2");
    horizontalLayout->addWidget(label_2);
    comboBox = new QComboBox(this);
    comboBox->setObjectName("comboBox");
    comboBox->addItems({tr("None"), tr("Last position"), tr("Displaying position")});
    horizontalLayout->addWidget(comboBox);
    checkBox = new QCheckBox(this);
    checkBox->setObjectName("checkBox");
    horizontalLayout->addWidget(checkBox);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addLayout(horizontalLayout);

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName("scrollArea");
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName("scrollAreaWidgetContents");
    auto* verticalLayout = new QVBoxLayout(contents);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(2, 2, 2, 2);
    label = new QLabel(contents);
    label->setObjectName("label");
    verticalLayout->addWidget(label);
    textBrowser = new QTextBrowser(contents);
    textBrowser->setObjectName("textBrowser");
    verticalLayout->addWidget(textBrowser);
    // The scroll area takes ownership of contents here, which had no parent until now.
    scrollArea->setWidget(contents);
    verticalLayout_2->addWidget(scrollArea);

    connect(this, &PositionInfoWidget::signalQueryContents, this, &PositionInfoWidget::queryContents);
    connect(networkManager(), &QNetworkAccessManager::finished, this, &PositionInfoWidget::onReplyFinished);
    setupStyleSheet();
    // The first query waits a second and runs whether or not the panel is visible. Qt drops the
    // call if the panel is destroyed sooner.
    QTimer::singleShot(1000, this, &PositionInfoWidget::queryContents);
}

PositionInfoWidget::~PositionInfoWidget()
{
    delete board;
}

void PositionInfoWidget::setupStyleSheet()
{
    defaultStyleSheet = ".title { color: darkblue; font-family: Times; font-weight: bold; }  "
                        "table, th, td { border: 1px solid black; border-collapse: collapse;}";
    // A default style sheet affects only HTML set afterwards, so it has to be in place before the
    // first updateContents.
    textBrowser->document()->setDefaultStyleSheet(defaultStyleSheet);
}

void PositionInfoWidget::languageChange() {}

void PositionInfoWidget::onCustomEvent(CustomEvent event)
{
    PanelWidget::onCustomEvent(event);
    switch (event.type) {
    case CustomEventType::gameOpened:
    case CustomEventType::moveMade:
    case CustomEventType::mainTabChanged:
        // A hidden panel sends no requests for these events; it catches up at the first such event
        // after it is shown.
        if (isVisible()) emit signalQueryContents();
        break;
    default: break;
    }
}

void PositionInfoWidget::queryContents()
{
    QMutexLocker locker(&mutex);
    quorvel::Game* game = WindowServices::currentMainGame();
    if (!game || !game->getBoard()) return;
    // The old copy goes in and the returned one takes its place. The panel owns what it holds
    // here, and the destructor deletes it.
    board = game->cloneTheBoard(board);
    const int64_t key = static_cast<int64_t>(board->key());
    // The same position again, for example after switching between tabs that show it, causes no
    // new requests and keeps the answers already received.
    if (key == lastKey) return;
    lastKey = key;
    fen = QString::fromStdString(board->getFen(false, false));
    // Cleared before asking, so that answers about the previous position never appear under the
    // new one.
    lichessAnswer.clear();
    chessDbAnswer.clear();
    queryCloudEvals(cloudLichess);
    queryCloudEvals(cloudChessDb);
    // Shows the FEN and piece counts right away; the two service sections stay empty until their
    // replies arrive.
    updateContents();
}

void PositionInfoWidget::queryCloudEvals(CloudService service)
{
    // Other variants are not sent to the services, but their basic facts are still shown.
    if (!board || !quorvel::isChessFamily(board->variant)) return;
    QUrl url;
    QUrlQuery query;
    const char* property;
    if (service == cloudLichess) {
        url.setScheme("https");
        setServiceHost(url, "lichessHost", "lichess.org");
        url.setPath("/api/cloud-eval");
        query.addQueryItem("fen", fen);
        property = lichessProperty;
    } else {
        url.setScheme("http");
        setServiceHost(url, "chessDbHost", "www.chessdb.cn");
        url.setPath("/cdb.php");
        query.addQueryItem("action", "querypv");
        query.addQueryItem("board", fen);
        property = chessDbProperty;
    }
    url.setQuery(query);
    QNetworkReply* reply = networkManager()->get(QNetworkRequest(url));
    // Tagging after get() is early enough, because finished is delivered later from the event
    // loop. The key travels with the reply, since lastKey may have moved on by then.
    reply->setProperty(property, QVariant::fromValue<qlonglong>(lastKey));
}

void PositionInfoWidget::onReplyFinished(QNetworkReply* reply)
{
    const QVariant lichess = reply->property(lichessProperty);
    const QVariant chessDb = reply->property(chessDbProperty);
    if (!lichess.isValid() && !chessDb.isValid()) return;   // someone else's request
    // Every panel hears every reply; the first one to handle it deletes it.
    const QVariant keyValue = lichess.isValid() ? lichess : chessDb;
    // Drops late replies: if the key went from 7 to 9 meanwhile, a reply tagged 7 is not shown,
    // though it is still deleted below.
    if (keyValue.toLongLong() == lastKey) {
        const QString body = QString::fromLocal8Bit(reply->readAll());
        if (lichess.isValid())
            parseReply_lichess(body);
        else
            parseReply_chessdb(body);
        updateContents();
    }
    // Deferred, because other panels connected to the shared manager may still receive this same
    // pointer during the current signal. Repeated calls are harmless.
    reply->deleteLater();
}

// Both answers are stored unescaped; createHtml does the escaping when it builds the page.
void PositionInfoWidget::parseReply_lichess(const QString& text) { lichessAnswer = text; }
void PositionInfoWidget::parseReply_chessdb(const QString& text) { chessDbAnswer = text; }

QString PositionInfoWidget::createHtml()
{
    if (!board) {
        // Forgets the last position, so that the next board with a nonzero key counts as new.
        lastKey = 0;
        return QString();
    }
    int total = 0, white = 0, black = 0;
    for (const quorvel::Piece& p : quorvel::piecesCopy(board)) {
        if (p.isEmpty()) continue;
        // Counts every piece, including one that belongs to neither side. The chess starting
        // position gives 32, 16 and 16.
        total++;
        if (p.side == quorvel::Side::white) white++;
        else if (p.side == quorvel::Side::black) black++;
    }
    // The answers come from outside: shown as text, never as markup.
    QString html = "<span class='title'>Basic</span><br/>\n";
    html += "<table><tr><td>FEN</td><td>" + fen.toHtmlEscaped() + "</td></tr>\n";
    // The numbers are filled into this piece alone, not into the whole page, so a percent sign in
    // the FEN or an answer is never taken for a placeholder.
    html += QString("<tr><td>Total</td><td>%1</td></tr>\n<tr><td>White</td><td>%2</td></tr>\n"
                    "<tr><td>Black</td><td>%3</td></tr>\n")
                .arg(total)
                .arg(white)
                .arg(black);
    html += "</table>";
    html += "<br /><br />";
    html += "<span class='title'>Lichess</span><br/>\n" + lichessAnswer.toHtmlEscaped();
    html += "<br /><br />";
    html += "<span class='title'>ChessDB</span><br/>\n" + chessDbAnswer.toHtmlEscaped();
    return html;
}

void PositionInfoWidget::updateContents()
{
    textBrowser->setHtml(createHtml());
}
