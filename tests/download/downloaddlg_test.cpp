// The download dialog offscreen: its tabs and columns, the status cells of
// each item state, the red empty folder, and "Update all lists" against the
// TLS mock: a 28-engine list for four platforms shows the Linux items; an
// HTML page or broken JSON brings the error box and leaves the local copy.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "dlmock.h"
#include "download/core/downloadmng.h"
#include "download/views/downloaddlg.h"
#include "download/views/downloaditemwidget.h"
#include "download/views/downloadwidget.h"
#include "uikit/config/configpath.h"

namespace {

// Builds the list the mock serves: 28 engines, then one database entry that claims to be
// downloaded already, with localFile as its place. By index, 0 to 9 are mac, 10 to 19 win, 20 to
// 26 linux and 27 applesilicon, so seven engines are for Linux.
QByteArray engineList(const QString& localFile)
{
    QString engines;
    const char* const oses[] = {"mac", "win", "linux", "applesilicon"};
    for (int i = 0; i < 28; i++) {
        const QString os = oses[i < 10 ? 0 : i < 20 ? 1 : i < 27 ? 2 : 3];
        engines += QString(R"({"os":"%1","name":"Engine %2","type":"uci","ver":"1.%2","size":%3,"elo":"%4",)"
                           R"("main":"e%2","author":"A","url":"dl/e%2.zip"},)")
                       .arg(os)
                       .arg(i)
                       .arg(1000 + i)
                       .arg(2000 + i);
    }
    // Each entry ends in a comma, which JSON forbids after the last one.
    engines.chop(1);
    // The two-text form of arg fills both places in one pass, so a percent sign inside engines is
    // not taken for a place of its own.
    return QString(R"({"base":{"urls":["https://h/"]},"engines":[%1],)"
                   R"("db":[{"name":"Games","type":"kelbo","size":10,"main":"g.kelbo.db3","url":"dl/g.zip",)"
                   R"("status":"downloaded","out":"%2"}],"books":[]})")
        .arg(engines, localFile)
        .toUtf8();
}

// One site folder and one server last for the suite, while the config path and the manager are set
// up for each test. What serve() wrote stays, so a test that fetches must serve its own list
// first.
class DownloadDlgTest : public qvgtest::SettingsFixture {
protected:
    static void SetUpTestSuite()
    {
        qvgtest::ensureGuiApp();
        site = new qvgtest::TempDir();
        QDir().mkpath(QString::fromStdString(site->path()) + "/dl");
        mock = new dltest::WebMock(QString::fromStdString(site->path()));
    }
    static void TearDownTestSuite()
    {
        // The server goes first, since it serves from the folder deleted next.
        delete mock;
        delete site;
    }
    void SetUp() override
    {
        SettingsFixture::SetUp();
        oldConfig = mainConfigPath;
        // The trailing slash is part of the value. It is set before the manager is made, so the
        // manager never runs with the user's own path.
        mainConfigPath = QString::fromStdString(dir.path()) + "/";
        mng = std::make_unique<DownloadMng>();
    }
    void TearDown() override
    {
        // The dialog goes before the manager whose lists it shows, and the path is put back after
        // both are gone.
        dlg.reset();
        mng.reset();
        mainConfigPath = oldConfig;
        SettingsFixture::TearDown();
    }
    static void serve(const QByteArray& body)
    {
        // Truncation matters: a shorter body would otherwise leave the tail of the one before.
        QFile file(QString::fromStdString(site->path()) + "/dl/quorveldllist.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
    }
    QByteArray localCopy() const
    {
        QFile file(mng->path);
        // A list that was never written reads as empty, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Clicks "Update all lists" and waits for the box it ends with.
    void update(qvgtest::PromptRecorder& prompts)
    {
        // Boxes pile up in the recorder, so the count before the click tells the new one from
        // those seen earlier.
        const size_t before = prompts.seen.size();
        dlg->findChild<QPushButton*>("updateAllListBtn")->click();
        ASSERT_TRUE(dltest::waitFor([&]() { return prompts.seen.size() > before; }));
    }
    // The tabs each have a child called "tableView", so the search goes through the tab first.
    QTableView* table(const char* tab) const { return dlg->findChild<DownloadWidget*>(tab)->findChild<QTableView*>("tableView"); }

    static qvgtest::TempDir* site;
    static dltest::WebMock* mock;
    QString oldConfig;
    std::unique_ptr<DownloadMng> mng;
    std::unique_ptr<DownloadDlg> dlg;
};

qvgtest::TempDir* DownloadDlgTest::site = nullptr;
dltest::WebMock* DownloadDlgTest::mock = nullptr;

TEST_F(DownloadDlgTest, TabsColumnsAndEmptyFolder)
{
    dlg = std::make_unique<DownloadDlg>();
    auto* tabs = dlg->findChild<QTabWidget*>("tabWidget");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Engines");
    EXPECT_EQ(tabs->tabText(3), "Syzygy");
    EXPECT_EQ(dlg->windowTitle(), "Download");
    QTableView* engines = table("engineTab");
    QTableView* books = table("bookTab");
    EXPECT_EQ(engines->model()->columnCount(), 7);
    EXPECT_EQ(engines->model()->headerData(5, Qt::Horizontal).toString(), "authors");
    EXPECT_FALSE(engines->isColumnHidden(1));
    EXPECT_FALSE(engines->isColumnHidden(2));
    EXPECT_TRUE(books->isColumnHidden(1));
    EXPECT_TRUE(books->isColumnHidden(2));
    // No list and no host: the tab says how to set one.
    auto* info = dlg->findChild<DownloadWidget*>("engineTab")->findChild<QLabel*>("infoLabel");
    EXPECT_TRUE(info->text().contains("dl/site")) << info->text().toStdString();

    auto* folder = dlg->findChild<DownloadWidget*>("gdbTab")->findChild<QLineEdit*>("saveFolderLineEdit");
    EXPECT_TRUE(folder->styleSheet().contains("red"));
    // Setting a folder writes the setting and clears the red at once; no button is pressed.
    // Clearing the field undoes both, and the setting becomes empty again.
    folder->setText("/tmp/x");
    EXPECT_EQ(settings->dl_path_db, "/tmp/x");
    EXPECT_TRUE(folder->styleSheet().isEmpty());
    folder->clear();
    EXPECT_EQ(settings->dl_path_db, "");
    EXPECT_TRUE(folder->styleSheet().contains("red"));
}

TEST_F(DownloadDlgTest, ItemCellsFollowTheStatus)
{
    Json::Value json(Json::objectValue);
    json["name"] = "x";
    json["url"] = "https://h/x.zip";
    // An engine with no hash offers no button, and its label says why. A downloaded database has
    // "Show", a downloaded engine no button.
    struct Case {
        DownloadPurpose purpose;
        DownloadStatus status;
        bool hash;
        const char* button;   // empty: hidden
        const char* label;    // empty: hidden
        bool progress;
    } cases[] = {
        {DownloadPurpose::database, DownloadStatus::none, false, "Download", "", false},
        {DownloadPurpose::database, DownloadStatus::downloaded, false, "Show", "Downloaded", false},
        {DownloadPurpose::engine, DownloadStatus::downloaded, true, "", "Downloaded", false},
        {DownloadPurpose::book, DownloadStatus::downloading, false, "Stop", "", true},
        {DownloadPurpose::book, DownloadStatus::error, false, "Download", "Error", false},
        {DownloadPurpose::engine, DownloadStatus::none, false, "", "no checksum", false},
        {DownloadPurpose::engine, DownloadStatus::none, true, "Download", "", false},
    };
    QWidget host;
    for (const Case& c : cases) {
        // The one json object serves all rows, so a hash set for one row must be taken out for the
        // next that has none.
        if (c.hash) json["sha256"] = std::string(64, 'a');
        else json.removeMember("sha256");
        DownloadItem item(c.purpose, json);
        item.status = c.status;
        auto* cell = new DownloadItemWidget(&item, &host);
        // The item learns of its cell by hand here; deleting the cell must clear that pointer, or
        // the item would keep a dangling one.
        item.widget = cell;
        cell->setupUI();
        host.show();
        cell->show();
        auto* button = cell->findChild<QToolButton*>("toolButton");
        auto* label = cell->findChild<QLabel*>("label");
        // A hidden part gives a null string, which equals the "" of the table. Visibility is asked
        // relative to host, whatever the state of host itself.
        EXPECT_EQ(button->isVisibleTo(&host) ? button->text() : QString(), c.button) << int(c.status);
        EXPECT_EQ(label->isVisibleTo(&host) ? label->text() : QString(), c.label) << int(c.status);
        EXPECT_EQ(cell->findChild<QProgressBar*>("progressBar")->isVisibleTo(&host), c.progress);
        delete cell;
        EXPECT_EQ(item.widget, nullptr);
    }
}

TEST_F(DownloadDlgTest, UpdateAllListsOverHttps)
{
    qvgtest::PromptRecorder prompts;
    // The file exists, so the list's claim that it is downloaded would look true if its "status"
    // and "out" were read.
    const QString kept = QString::fromStdString(dir.file("games.kelbo.db3"));
    QFile db(kept);
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    serve(engineList(kept));
    settings->dl_site = mock->httpsUrl("/static");
    dlg = std::make_unique<DownloadDlg>();
    update(prompts);
    EXPECT_EQ(prompts.seen.back().text, "All lists are updated!");
    QTableView* engines = table("engineTab");
    // Of the 28 engines, those with index 20 to 26 remain.
    ASSERT_EQ(engines->model()->rowCount(), 7);
    EXPECT_EQ(mng->lists[0].size(), 7);
    for (const DownloadItem* item : mng->lists[0]) EXPECT_EQ(item->os, "linux");
    // The fetched list's own "status" and "out" are not taken.
    ASSERT_EQ(mng->lists[1].size(), 1);
    EXPECT_EQ(mng->lists[1].first()->status, DownloadStatus::none);
    // Relative addresses go to the host set.
    EXPECT_EQ(mng->urls.first(), mock->httpsUrl("/static/"));
    EXPECT_NE(engines->indexWidget(engines->model()->index(0, 6)), nullptr);
    // Kept as the yardstick: the failed updates below must leave the file byte for byte the same.
    const QByteArray good = localCopy();
    EXPECT_TRUE(good.contains("Engine 20"));

    // An error page, broken JSON and a missing list change nothing.
    for (const QByteArray& body : {QByteArray("<html><body>Moved</body></html>"), QByteArray("{\"engines\": [")}) {
        serve(body);
        update(prompts);
        EXPECT_EQ(prompts.seen.back().text, "Cannot update the lists. Please try later!");
        EXPECT_EQ(localCopy(), good);
        EXPECT_EQ(mng->lists[0].size(), 7);
    }
    // An answer past the largest list is given up while it arrives.
    serve(QByteArray(DownloadDlg::maxListBytes + (2 << 20), ' '));
    // The body just served is maxListBytes plus 2 << 20, which is 2097152 bytes more than allowed.
    settings->dl_site = mock->httpsUrl("/rate/200");
    // Standard error is where the reason goes; the box shows the same text as for the other failed
    // fetches.
    testing::internal::CaptureStderr();
    update(prompts);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(prompts.seen.back().text, "Cannot update the lists. Please try later!");
    EXPECT_NE(err.find("larger than 4 MiB"), std::string::npos) << err;
    EXPECT_EQ(localCopy(), good);
    settings->dl_site = mock->httpsUrl("/nothing");
    update(prompts);
    EXPECT_EQ(prompts.seen.back().text, "Cannot update the lists. Please try later!");
    // A certificate nobody trusts is an error too, and plain http is refused.
    settings->dl_site = mock->untrustedUrl("/static");
    update(prompts);
    EXPECT_EQ(prompts.seen.back().text, "Cannot update the lists. Please try later!");
    settings->dl_site = mock->httpUrl("/static");
    // Plain http has a message of its own, so the refusal is told from a failed fetch.
    update(prompts);
    EXPECT_EQ(prompts.seen.back().text, "Download lists are fetched over https only.");
    EXPECT_EQ(localCopy(), good);
}

}  // namespace
