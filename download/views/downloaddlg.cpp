/*
 * Builds the download dialog and fetches a fresh download list over https. A press of the update
 * button runs downloadJSonConfig, which checks the address from listUrl, starts one request and
 * arms a stall timer that incoming data restarts. Success, network error, timeout and an oversized
 * answer end alike in downloadFinished, which clears reply and turns the button back on. A
 * non-null reply therefore marks a fetch in progress and blocks a second one.
 */
#include "download/views/downloaddlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "download/core/downloadmng.h"
#include "download/views/downloadsyzygywidget.h"
#include "download/views/downloadwidget.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

int DownloadDlg::listTimeoutMs = 60000;

DownloadDlg::DownloadDlg(QWidget* parent) : TheWidgetDialog(true, parent, "dldlg")
{
    buildForm();
    setupAlwaysOnTop(ui.alwaysOnTopCheckBox, "dlDlg/aot");
    connect(ui.updateAllListBtn, &QPushButton::clicked, this, &DownloadDlg::downloadJSonConfig);
    ui.engineTab->setPurpose(DownloadPurpose::engine);
    ui.gdbTab->setPurpose(DownloadPurpose::database);
    ui.bookTab->setPurpose(DownloadPurpose::book);
    connect(&networkManager, &QNetworkAccessManager::finished, this, &DownloadDlg::downloadFinished);
    timeout = new QTimer(this);
    timeout->setSingleShot(true);
    // Aborting makes the reply finish with an error, so a stalled fetch is cleaned up and reported
    // by downloadFinished like other failures.
    connect(timeout, &QTimer::timeout, this, [this]() {
        if (reply) reply->abort();
    });
    languageChange();
    restoreWinGeo();
}

DownloadDlg::~DownloadDlg()
{
    if (reply) {
        reply->disconnect(this);
        reply->abort();
    }
}

void DownloadDlg::buildForm()
{
    setObjectName("DownloadDlg");
    resize(633, 417);
    setMinimumSize(200, 200);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ui.alwaysOnTopCheckBox = new QCheckBox(this);
    ui.alwaysOnTopCheckBox->setObjectName("alwaysOnTopCheckBox");
    ui.updateAllListBtn = new QPushButton(this);
    ui.updateAllListBtn->setObjectName("updateAllListBtn");
    top->addWidget(ui.alwaysOnTopCheckBox);
    top->addWidget(ui.updateAllListBtn);
    top->addStretch(1);
    column->addLayout(top);
    ui.tabWidget = new QTabWidget(this);
    ui.tabWidget->setObjectName("tabWidget");
    // The tab pages are created without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    ui.engineTab = new DownloadWidget;
    ui.engineTab->setObjectName("engineTab");
    ui.gdbTab = new DownloadWidget;
    ui.gdbTab->setObjectName("gdbTab");
    ui.bookTab = new DownloadWidget;
    ui.bookTab->setObjectName("bookTab");
    ui.syzygyTab = new DownloadSyzygyWidget;
    ui.syzygyTab->setObjectName("syzygyTab");
    // Titles stay empty until languageChange sets them by position, 0 to 3, so the order here must
    // match the indexes there.
    ui.tabWidget->addTab(ui.engineTab, QString());
    ui.tabWidget->addTab(ui.gdbTab, QString());
    ui.tabWidget->addTab(ui.bookTab, QString());
    ui.tabWidget->addTab(ui.syzygyTab, QString());
    ui.tabWidget->setCurrentIndex(0);
    column->addWidget(ui.tabWidget, 1);
    ui.noteLabel = new QLabel(this);
    QFont italic = ui.noteLabel->font();
    italic.setItalic(true);
    ui.noteLabel->setFont(italic);
    ui.noteLabel->setStyleSheet("QLabel{color:darkgray}");
    ui.noteLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    ui.noteLabel->setOpenExternalLinks(true);
    column->addWidget(ui.noteLabel);
}

void DownloadDlg::languageChange()
{
    setWindowTitle(tr("Download"));
    ui.alwaysOnTopCheckBox->setText(tr("Always on top"));
    ui.updateAllListBtn->setText(tr("Update all lists"));
    ui.tabWidget->setTabText(0, tr("Engines"));
    ui.tabWidget->setTabText(1, tr("Game databases"));
    ui.tabWidget->setTabText(2, tr("Opening books"));
    ui.tabWidget->setTabText(3, tr("Syzygy"));
    ui.noteLabel->setText(
        tr("(if you are an author of chess engines/data and want to publish them on this system, contact us)"));
}

QUrl DownloadDlg::listUrl()
{
    QString site = Settings::instance ? Settings::instance->dl_site : QString();
    // The empty result tells downloadJSonConfig that no host is set. Otherwise trailing slashes
    // are cut, so that joining the path gives exactly one slash.
    if (site.isEmpty()) return QUrl();
    while (site.endsWith('/')) site.chop(1);
    return QUrl(site + "/dl/quorveldllist.json");
}

void DownloadDlg::downloadJSonConfig()
{
    if (reply) return;
    const QUrl url = listUrl();
    if (url.isEmpty()) {
        prompts::warning(nullptr, tr("Error"),
                         tr("No download list is configured: set the download host under \"dl/site\" in "
                            "QuorvelGUI.ini."));
        return;
    }
    // The list names programs to run: it comes over https only.
    if (url.scheme() != "https") {
        prompts::warning(nullptr, tr("Error"), tr("Download lists are fetched over https only."));
        return;
    }
    QNetworkRequest request(url);
    // Redirects may not drop from https to http, so the scheme check above also holds for the
    // address finally reached.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    reply = networkManager.get(request);
    // Clears the verdict of an earlier fetch; left set, it would make downloadFinished reject a
    // good answer.
    listTooLarge = false;
    connect(reply, &QNetworkReply::downloadProgress, timeout, [this](qint64 received, qint64 total) {
        // The total is -1 when the server gives no length, so the bytes received are checked too.
        // The flag is set before abort because abort can run downloadFinished at once; returning
        // then keeps the timer from being restarted after it was stopped there.
        if (received > maxListBytes || total > maxListBytes) {
            listTooLarge = true;
            if (reply) reply->abort();
            return;
        }
        timeout->start(listTimeoutMs);
    });
    timeout->start(listTimeoutMs);
    ui.updateAllListBtn->setEnabled(false);
}

void DownloadDlg::downloadFinished(QNetworkReply* finished)
{
    if (finished != reply) return;
    timeout->stop();
    reply = nullptr;
    // Deleted later, not now: the reply is still emitting its signal, and its data and error are
    // read below.
    finished->deleteLater();
    ui.updateAllListBtn->setEnabled(true);
    QString error;
    // The limit is 4194304 bytes, and shifting it right by 20 gives the 4 shown in the text.
    if (listTooLarge) error = QStringLiteral("the answer is larger than %1 MiB").arg(maxListBytes >> 20);
    // The order of the tests matters: the answer is handed to replaceWithFetched only if it stayed
    // within the limit and arrived without a network error.
    const bool ok = !listTooLarge && finished->error() == QNetworkReply::NoError && DownloadMng::instance &&
                    DownloadMng::instance->replaceWithFetched(finished->readAll(), error);
    if (!ok) {
        if (error.isEmpty()) error = finished->errorString();
        fprintf(stderr, "Download list not updated: %s\n", error.toLocal8Bit().constData());
        prompts::warning(nullptr, tr("Error"), tr("Cannot update the lists. Please try later!"));
        return;
    }
    for (DownloadWidget* tab : {ui.engineTab, ui.gdbTab, ui.bookTab}) tab->refreshTable();
    prompts::information(nullptr, tr("Success"), tr("All lists are updated!"));
}
