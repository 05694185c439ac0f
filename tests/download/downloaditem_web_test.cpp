// Downloading list items from the loopback mock over real HTTP and TLS: an
// engine, a database and a book zipped by zip are checked, unpacked and
// added; every failure ends in "error" with its line on standard error and
// leaves neither the ".part" file nor the target behind.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "common/durabletrace.h"
#include "common/filesizelimit.h"
#include "common/promptrecorder.h"
#include "common/settingsfixture.h"
#include "dlmock.h"
#include "download/core/downloadinstaller.h"
#include "download/core/downloadmng.h"
#include "download/core/filewrite.h"
#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"

namespace {

// Takes the installer's place and notes what it is asked to add, so tests can compare path,
// protocol and rating without a real engine or book list.
class RecordingInstaller : public DownloadInstaller {
public:
    void addEngine(const QString& path, const QString& protocol, int elo) override
    {
        engines << QString("%1|%2|%3").arg(path, protocol).arg(elo);
    }
    bool installBook(const QString& path) override
    {
        books << path;
        return true;
    }
    QStringList engines, books;
};

// Gathers the types of events from CustomEventMng while it lives. Q_OBJECT in a source file needs
// the .moc include at the end.
class DlEventCounter : public QObject {
    Q_OBJECT
public:
    DlEventCounter() { CustomEventMng::doConnect(this); }
    ~DlEventCounter() override { CustomEventMng::removeConnect(this); }
    QList<int> types;
public slots:
    void onCustomEvent(CustomEvent event) { types << event.type; }
};

// The archives and the server are made once for the suite; each test gets its own "saved" folder,
// manager and recording installer. Tests add an item with addItem, mostly take it to its end with
// run, then check its status, the folder and what the installer was told.
class DownloadItemWebTest : public qvgtest::SettingsFixture {
protected:
    static void SetUpTestSuite()
    {
        qvgtest::ensureGuiApp();
        files = new qvgtest::TempDir();
        // src holds the plain files and site the archives made from them; the mock is given site
        // alone.
        const QString src = QString::fromStdString(files->path()) + "/src";
        QDir().mkpath(src + "/myengine");
        QFile exe(src + "/myengine/myengine-linux");
        exe.open(QIODevice::WriteOnly);
        exe.write("#!/bin/sh\necho uciok\n");
        // Closed before it is zipped so the bytes are in the file and not in the buffer; the mode
        // set next travels in the archive, and a test checks that the unpacked engine can be run.
        exe.close();
        ::chmod(QFile::encodeName(exe.fileName()).constData(), 0755);
        QFile db(src + "/games.kelbo.db3");
        db.open(QIODevice::WriteOnly);
        // Bytes that do not compress: the archive is as large as the data.
        QByteArray noise(30000, 0);
        // A fixed seed gives the same bytes on each run. quint32 wraps: the first step makes
        // 3554416254, whose top byte is 211. The low bits of such a generator repeat soon, so the
        // top byte is taken.
        quint32 x = 12345;
        for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
        db.write(noise);
        db.close();
        QFile book(src + "/small.bin");
        book.open(QIODevice::WriteOnly);
        book.write(QByteArray(1600, 'b'));
        book.close();
        const QString site = QString::fromStdString(files->path()) + "/site";
        QDir().mkpath(site + "/dl");
        // zip runs inside src so that the archive holds "myengine/myengine-linux" and not the full
        // path; the main names given to addItem are relative to the archive in the same way.
        dltest::runProgram("zip", {"-r", "-q", site + "/dl/engine.zip", "myengine"}, src);
        dltest::runProgram("zip", {"-q", site + "/dl/db.zip", "games.kelbo.db3"}, src);
        dltest::runProgram("zip", {"-q", site + "/dl/book.zip", "small.bin"}, src);
        QFile page(site + "/dl/page.html");
        page.open(QIODevice::WriteOnly);
        page.write("<html>moved</html>");
        page.close();
        // A server's error page under the archive's name.
        QFile fake(site + "/dl/fake.zip");
        fake.open(QIODevice::WriteOnly);
        fake.write("<!DOCTYPE html><html><body>Service unavailable</body></html>");
        fake.close();
        mock = new dltest::WebMock(site);
    }
    static void TearDownTestSuite()
    {
        delete mock;
        delete files;
    }
    void SetUp() override
    {
        SettingsFixture::SetUp();
        oldConfig = mainConfigPath;
        mainConfigPath = QString::fromStdString(dir.path()) + "/";
        const QString folder = QString::fromStdString(dir.path()) + "/saved";
        QDir().mkpath(folder);
        // The three purposes share one folder, so leftovers() has a single place to look and items
        // of different purposes can clash there.
        settings->dl_path_engine = settings->dl_path_db = settings->dl_path_book = folder;
        mng = std::make_unique<DownloadMng>();
        // Items with a relative url are resolved against this base: "dl/db.zip" is fetched from
        // "/static/dl/db.zip".
        mng->urls = QStringList({mock->httpUrl("/static/")});
        // The static pointer refers to a member of the fixture, so TearDown must clear it before
        // the member is gone.
        DownloadInstaller::instance = &installer;
    }
    void TearDown() override
    {
        DownloadInstaller::instance = nullptr;
        mng.reset();
        mainConfigPath = oldConfig;
        SettingsFixture::TearDown();
    }
    static QByteArray siteFile(const QString& name)
    {
        QFile file(QString::fromStdString(files->path()) + "/site/dl/" + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    static QString sha(const QString& name)
    {
        // The hash of the archive as served, in lower-case hex. It is worked out from the file
        // because zip stores file times, so the archive's bytes differ from run to run.
        return QString::fromLatin1(QCryptographicHash::hash(siteFile(name), QCryptographicHash::Sha256).toHex());
    }
    QString savedFolder() const { return QString::fromStdString(dir.path()) + "/saved"; }
    DownloadItem* addItem(DownloadPurpose purpose, const QString& url, const QString& main, const QString& hash,
                          int size = 0)
    {
        Json::Value json(Json::objectValue);
        json["name"] = "item";
        json["url"] = url.toStdString();
        json["main"] = main.toStdString();
        json["type"] = purpose == DownloadPurpose::engine ? "uci" : purpose == DownloadPurpose::book ? "polyglot" : "kelbo";
        json["elo"] = "2600";
        json["size"] = size;
        // An empty hash leaves the field out altogether, which is how "no checksum" is put to the
        // item; size is always written, with 0 for a size not given.
        if (!hash.isEmpty()) json["sha256"] = hash.toStdString();
        auto* item = new DownloadItem(purpose, json);
        // Lists are indexed by purpose. The list takes the item over: it goes when the manager
        // does, so tests never delete it.
        mng->lists[int(purpose)] << item;
        return item;
    }
    // Runs the item's download to its end; the captured standard error.
    std::string run(DownloadItem* item, const std::function<void()>& whileRunning = nullptr)
    {
        testing::internal::CaptureStderr();
        // The spy is in place before the start, since an item refused at once may end inside
        // doDownload.
        QSignalSpy done(item, &DownloadItem::signalDownloadCompleted);
        item->doDownload();
        if (whileRunning) whileRunning();
        // Either the signal or a status other than downloading ends this wait, which covers an
        // item refused before it starts.
        EXPECT_TRUE(dltest::waitFor([&]() { return !done.isEmpty() || item->status != DownloadStatus::downloading; }));
        // The status can change before the signal is sent, so the signal gets up to 5 seconds
        // more. Its absence is not a failure here.
        dltest::waitFor([&]() { return !done.isEmpty(); }, 5000);
        return testing::internal::GetCapturedStderr();
    }
    QStringList leftovers() const
    {
        QStringList found;
        // Hidden entries and folders count too, so a stray dot file or an empty unpacking folder
        // would show.
        QDirIterator it(savedFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) found << QDir(savedFolder()).relativeFilePath(it.next());
        return found;
    }

    static qvgtest::TempDir* files;
    static dltest::WebMock* mock;
    QString oldConfig;
    std::unique_ptr<DownloadMng> mng;
    RecordingInstaller installer;
};

qvgtest::TempDir* DownloadItemWebTest::files = nullptr;
dltest::WebMock* DownloadItemWebTest::mock = nullptr;

TEST_F(DownloadItemWebTest, EngineIsCheckedUnpackedAndOffered)
{
    DownloadItem* item = addItem(DownloadPurpose::engine, "dl/engine.zip", "myengine/myengine-linux", sha("engine.zip"),
                                 siteFile("engine.zip").size());
    // Two captures run side by side: success is told on standard output, taken here, while run
    // takes standard error.
    testing::internal::CaptureStdout();
    const std::string err = run(item);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(item->status, DownloadStatus::downloaded) << err;
    EXPECT_NE(out.find("Download of " + mock->httpUrl("/static/dl/engine.zip").toStdString() + " succeeded (saved to "),
              std::string::npos)
        << out;
    // For an engine, out is the unpacked folder; for a database, as a later test shows, it is the
    // file itself.
    EXPECT_EQ(item->out, savedFolder() + "/myengine");
    ASSERT_EQ(installer.engines.size(), 1);
    EXPECT_EQ(installer.engines.first(), savedFolder() + "/myengine/myengine-linux|uci|2600");
    EXPECT_FALSE(QFile::exists(savedFolder() + "/engine.zip.part"));
    EXPECT_TRUE(QFileInfo(savedFolder() + "/myengine/myengine-linux").isExecutable());

    // The state survives a restart.
    DownloadMng again;
    bool found = false;
    for (const DownloadItem* i : again.lists.value(0))
        if (i->url == "dl/engine.zip") found = i->status == DownloadStatus::downloaded;
    EXPECT_TRUE(found);
}

// The archive and what it unpacks are each on disk before their rename into
// place, and their folder synced after, seen by strace over a child run.
TEST_F(DownloadItemWebTest, ArchiveAndUnpackedFilesAreSyncedBeforeTheirRename)
{
    // This test runs twice: the outer run starts a child of itself under strace with this variable
    // set, and the child takes this branch. The value is the folder to download into.
    if (const char* child = std::getenv("QVG_DURABLE_CHILD")) {
        settings->dl_path_engine = QString::fromLocal8Bit(child);
        DownloadItem* item = addItem(DownloadPurpose::engine, "dl/engine.zip", "myengine/myengine-linux",
                                     sha("engine.zip"), siteFile("engine.zip").size());
        run(item);
        EXPECT_EQ(item->status, DownloadStatus::downloaded);
        return;
    }
    QVG_REQUIRE_PROGRAM("strace", strace);
    const std::string folder = dir.file("traced");
    // The parent makes the folder and the child gets it by path: the parent must know the full
    // names to look for in the log.
    QDir().mkpath(QString::fromStdString(folder));
    const std::string log = dir.file("trace.log");
    ASSERT_TRUE(qvgtest::traceCurrentTestInChild(strace, "QVG_DURABLE_CHILD", folder, log));
    const std::string trace = qvgtest::readWholeText(log);
    // The order is the point: a rename that reaches the disk before the data could leave a good
    // name on an empty file after a power cut, and without the folder sync the rename itself could
    // be lost.
    const std::vector<std::string> durable{"sync file", "rename", "sync folder"};
    EXPECT_EQ(qvgtest::durableSteps(trace, folder + "/engine.zip"), durable) << trace;
    EXPECT_EQ(qvgtest::durableSteps(trace, folder + "/myengine/myengine-linux"), durable) << trace;
}

TEST_F(DownloadItemWebTest, DatabaseAndBookGoToTheRecentListsOverHttps)
{
    mng->urls = QStringList({mock->httpsUrl("/static/")});
    DlEventCounter events;
    // main is an ending here, not a name: "games.kelbo.db3" in the archive matches it. A database
    // may come without a hash; the size is then what is compared.
    DownloadItem* db = addItem(DownloadPurpose::database, "dl/db.zip", ".kelbo.db3", QString(), siteFile("db.zip").size());
    run(db);
    EXPECT_EQ(db->status, DownloadStatus::downloaded);
    ASSERT_FALSE(settings->dbNameList.items.isEmpty());
    EXPECT_EQ(settings->dbNameList.items.first().path, savedFolder() + "/games.kelbo.db3");

    DownloadItem* book = addItem(DownloadPurpose::book, "dl/book.zip", "small.bin", sha("book.zip"));
    run(book);
    EXPECT_EQ(book->status, DownloadStatus::downloaded);
    EXPECT_EQ(installer.books, QStringList({savedFolder() + "/small.bin"}));
    ASSERT_FALSE(settings->bookNameList.items.isEmpty());
    EXPECT_EQ(settings->bookNameList.items.first().path, savedFolder() + "/small.bin");
    // The event may be delivered after the item is done, so the loop runs on until it arrives; the
    // check below reports it if it does not.
    dltest::waitFor([&]() { return events.types.contains(CustomEventType::bookListChanged); }, 5000);
    EXPECT_TRUE(events.types.contains(CustomEventType::bookListChanged));
}

TEST_F(DownloadItemWebTest, FailuresEndInErrorAndLeaveNothing)
{
    struct Case {
        const char* what;
        QString url;
        QString hash;
        int size;
        const char* reason;
    };
    const QString good = sha("db.zip");
    const int goodSize = siteFile("db.zip").size();
    // Rows are built to have one thing wrong. "wrong hash" states the true size, and "wrong size",
    // one byte over, states no hash. "no zip" gives neither, leaving the content as the ground for
    // refusal. Nothing is expected to listen on port 1, so connecting there is refused.
    const Case cases[] = {
        {"404", mock->httpUrl("/static/dl/none.zip"), good, 0, "Not Found"},
        {"refused", "http://127.0.0.1:1/dl/db.zip", good, 0, "refused"},
        {"untrusted certificate", mock->untrustedUrl("/static/dl/db.zip"), good, 0, "SSL"},
        {"wrong hash", mock->httpUrl("/static/dl/db.zip"), QString(64, 'a'), goodSize, "checksum differs"},
        {"wrong size", mock->httpUrl("/static/dl/db.zip"), QString(), goodSize + 1, "size differs"},
        {"500", mock->httpUrl("/status/500"), good, 0, "server replied"},
        {"no zip", mock->httpUrl("/static/dl/page.html"), QString(), 0, "not a zip archive"},
        {"a page named like the archive", mock->httpUrl("/static/dl/fake.zip"), QString(), 0, "not a zip archive"},
        {"cut body", mock->httpUrl("/cut/dl/db.zip"), good, 0, "closed"},
        {"less safe redirect", mock->httpsUrl("/toplain/" + QString::number(mock->http) + "/static/dl/db.zip"), good, 0,
         "redirect"},
    };
    // Nothing tidies up between rows, so the folder must be empty after each; a piece left by one
    // row fails the check at once.
    for (const Case& c : cases) {
        DownloadItem* item = addItem(DownloadPurpose::database, c.url, ".kelbo.db3", c.hash, c.size);
        const std::string err = run(item);
        EXPECT_EQ(item->status, DownloadStatus::error) << c.what;
        EXPECT_NE(err.find("Download of "), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(QString::fromStdString(err).indexOf(c.reason, 0, Qt::CaseInsensitive), -1) << c.what << ": " << err;
        EXPECT_EQ(leftovers(), QStringList()) << c.what;
        EXPECT_EQ(item->reply, nullptr);
    }
    EXPECT_TRUE(settings->dbNameList.items.isEmpty());
}

// The folder already holds files of the names downloaded (the user's own, an
// earlier archive): a refused download leaves them as they were.
TEST_F(DownloadItemWebTest, ARefusedDownloadLeavesTheFileOfItsNameAlone)
{
    for (const char* name : {"page.html", "fake.zip"}) {
        QFile mine(savedFolder() + "/" + name);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mine.write("mine");
        mine.close();
        // No hash or size is given, so the refusal must come from the content. The user's file of
        // the same name has to survive that.
        DownloadItem* item = addItem(DownloadPurpose::database, mock->httpUrl(QString("/static/dl/") + name), ".kelbo.db3",
                                     QString());
        const std::string err = run(item);
        EXPECT_EQ(item->status, DownloadStatus::error) << name;
        EXPECT_NE(err.find("not a zip archive"), std::string::npos) << name << ": " << err;
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), "mine") << name;
        mine.close();
        mine.remove();
        EXPECT_EQ(leftovers(), QStringList()) << name;
    }
}

TEST_F(DownloadItemWebTest, RedirectsAreFollowedUpToFive)
{
    // Four hops lie under the limit of five, and the six below lie over it.
    DownloadItem* ok = addItem(DownloadPurpose::database, mock->httpUrl("/redirect/4/static/dl/db.zip"), ".kelbo.db3",
                               sha("db.zip"));
    run(ok);
    EXPECT_EQ(ok->status, DownloadStatus::downloaded);
    DownloadItem* tooMany = addItem(DownloadPurpose::database, mock->httpUrl("/redirect/6/static/dl/db.zip"),
                                    ".kelbo.db3", sha("db.zip"));
    run(tooMany);
    EXPECT_EQ(tooMany->status, DownloadStatus::error);
}

// File hosts redirect to addresses that name no file, or another one: the
// file keeps the name asked for and nothing else in the folder is touched.
TEST_F(DownloadItemWebTest, ARedirectDoesNotRenameTheFile)
{
    dltest::HostileHttp hostile(QString::fromStdString(files->path()) + "/site");
    QFile mine(savedFolder() + "/notes.txt");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own");
    mine.close();
    DownloadItem* item =
        addItem(DownloadPurpose::database, hostile.url("/away/dl/db.zip"), ".kelbo.db3", sha("db.zip"));
    const std::string err = run(item);
    EXPECT_EQ(item->status, DownloadStatus::downloaded) << err;
    QStringList found = leftovers();
    // The iterator gives no fixed order, so the names are sorted before they are compared. The
    // archive stays beside the file unpacked from it.
    found.sort();
    EXPECT_EQ(found, (QStringList{"db.zip", "games.kelbo.db3", "notes.txt"}));
    ASSERT_FALSE(settings->dbNameList.items.isEmpty());
    EXPECT_EQ(settings->dbNameList.items.first().path, savedFolder() + "/games.kelbo.db3");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "the user's own");
}

// A body that never ends stops at the published size, and nothing stays.
TEST_F(DownloadItemWebTest, AnEndlessBodyStopsAtThePublishedSize)
{
    dltest::HostileHttp hostile(QString::fromStdString(files->path()) + "/site");
    const int size = siteFile("db.zip").size();
    // The published size is what bounds the body; the hash could not, as it is known only once a
    // body has ended.
    DownloadItem* item = addItem(DownloadPurpose::database, hostile.url("/endless"), ".kelbo.db3", sha("db.zip"), size);
    const std::string err = run(item);
    EXPECT_EQ(item->status, DownloadStatus::error);
    EXPECT_NE(err.find("larger than expected"), std::string::npos) << err;
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(item->reply, nullptr);
}

TEST_F(DownloadItemWebTest, EngineWithoutChecksumIsNotFetched)
{
    DownloadItem* item = addItem(DownloadPurpose::engine, "dl/engine.zip", "myengine/myengine-linux", QString());
    // Counting requests on the server's side shows that nothing was asked for, which the status
    // alone would not.
    const int before = mock->requests().size();
    run(item);
    EXPECT_EQ(item->status, DownloadStatus::error);
    EXPECT_EQ(item->lastError, "no checksum");
    EXPECT_EQ(mock->requests().size(), before);
    EXPECT_TRUE(installer.engines.isEmpty());
}

TEST_F(DownloadItemWebTest, StopUnwritableFolderAndFullDisk)
{
    // Stop while the body is on its way.
    DownloadItem* slow = addItem(DownloadPurpose::database, mock->httpUrl("/rate/0.01/dl/db.zip"), ".kelbo.db3",
                                 sha("db.zip"));
    // The stop waits for the ".part" file, so it hits a transfer that has begun and has something
    // to clean up.
    std::string err = run(slow, [&]() {
        dltest::waitFor([&]() { return QFile::exists(savedFolder() + "/db.zip.part"); }, 5000);
        slow->doStopDownloading();
    });
    EXPECT_EQ(slow->status, DownloadStatus::error);
    EXPECT_NE(err.find("failed"), std::string::npos) << err;
    EXPECT_EQ(leftovers(), QStringList());

    // A folder that cannot be written (root writes anywhere: a file stands
    // where the folder should be).
    const QString notFolder = QString::fromStdString(dir.path()) + "/plainfile";
    QFile plain(notFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    settings->dl_path_db = notFolder;
    DownloadItem* denied = addItem(DownloadPurpose::database, "dl/db.zip", ".kelbo.db3", sha("db.zip"));
    err = run(denied);
    EXPECT_EQ(denied->status, DownloadStatus::error);
    EXPECT_NE(err.find("Could not open "), std::string::npos) << err;
    settings->dl_path_db = savedFolder();

    // A full disk while the body is written.
    DownloadItem* full = addItem(DownloadPurpose::database, "dl/db.zip", ".kelbo.db3", sha("db.zip"));
    {
        // The archive is over 30000 bytes, as its data does not compress, so the 5000-byte limit
        // cuts the write short. The block confines the limit to this run, so later writes are not
        // cut.
        qvgtest::FileSizeLimit limit(5000);
        err = run(full);
    }
    EXPECT_EQ(full->status, DownloadStatus::error);
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_EQ(leftovers(), QStringList());

    // An empty folder asks nothing of the network.
    qvgtest::PromptRecorder prompts;
    settings->dl_path_db.clear();
    DownloadItem* noFolder = addItem(DownloadPurpose::database, "dl/db.zip", ".kelbo.db3", sha("db.zip"));
    noFolder->doDownload();
    EXPECT_EQ(noFolder->status, DownloadStatus::none);
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen.front().text, "Path of saving folder is empty");
}

// The lists are updated while an item downloads: the list keeps the running
// item, whose end is shown and recorded, also after a restart.
TEST_F(DownloadItemWebTest, UpdatingTheListsMidDownloadKeepsTheDownload)
{
    const QString url = mock->httpUrl("/rate/0.05/dl/db.zip");
    DownloadItem* item = addItem(DownloadPurpose::database, url, ".kelbo.db3", sha("db.zip"));
    QSignalSpy done(item, &DownloadItem::signalDownloadCompleted);
    item->doDownload();
    // The fetched list has an entry with the url and name of the running item, so a plain
    // replacement would either drop the item or show it twice.
    const QByteArray fetched = QString(R"({"base": {"urls": []}, "db": [{"name": "item", "type": "kelbo", "url": "%1",
        "main": ".kelbo.db3", "sha256": "%2"}]})").arg(url, sha("db.zip")).toUtf8();
    QString error;
    ASSERT_TRUE(mng->replaceWithFetched(fetched, error)) << error.toStdString();
    const QList<DownloadItem*> dbs = mng->lists.value(int(DownloadPurpose::database));
    // Compared by pointer: the object that is downloading must itself stay in the list, since its
    // end is still to come.
    EXPECT_EQ(dbs.count(item), 1);
    int named = 0;
    for (const DownloadItem* listed : dbs) named += listed->name == "item";
    EXPECT_EQ(named, 1);

    ASSERT_TRUE(dltest::waitFor([&]() { return !done.isEmpty(); }));
    EXPECT_EQ(item->status, DownloadStatus::downloaded);
    // The items die with the manager, so item is not to be used from here on; the new manager has
    // just what was saved.
    mng.reset();
    mng = std::make_unique<DownloadMng>();
    DownloadItem* again = nullptr;
    for (DownloadItem* listed : mng->lists.value(int(DownloadPurpose::database)))
        if (listed->name == "item") again = listed;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->status, DownloadStatus::downloaded);
    EXPECT_EQ(again->out, savedFolder() + "/games.kelbo.db3");
}

// Two items of the same file name in one folder: the second waits for no
// mixed ".part" file, it is refused while the first runs.
TEST_F(DownloadItemWebTest, TwoItemsOfOneFileDoNotShareItsPiece)
{
    DownloadItem* first = addItem(DownloadPurpose::database, mock->httpUrl("/rate/0.05/dl/db.zip"), ".kelbo.db3",
                                  sha("db.zip"));
    // Another purpose and another address, yet the same "db.zip" in the same folder, so both would
    // write "db.zip.part".
    DownloadItem* second = addItem(DownloadPurpose::book, mock->httpUrl("/static/dl/db.zip"), ".kelbo.db3", QString());
    QSignalSpy firstDone(first, &DownloadItem::signalDownloadCompleted);
    first->doDownload();
    const std::string err = run(second);
    EXPECT_EQ(second->status, DownloadStatus::error);
    EXPECT_NE(err.find("is already being downloaded"), std::string::npos) << err;
    ASSERT_TRUE(dltest::waitFor([&]() { return !firstDone.isEmpty(); }));
    EXPECT_EQ(first->status, DownloadStatus::downloaded);
}

// The program quits while an item downloads: the list's items go with the
// manager, and the piece on its way leaves nothing in the user's folder.
TEST_F(DownloadItemWebTest, QuittingMidDownloadLeavesNoPiece)
{
    DownloadItem* slow = addItem(DownloadPurpose::database, mock->httpUrl("/silent/dl/db.zip"), ".kelbo.db3",
                                 sha("db.zip"));
    slow->doDownload();
    ASSERT_TRUE(QFile::exists(savedFolder() + "/db.zip.part"));
    // The condition never holds, so this is a plain 300 ms of event loop in which the connection
    // can open.
    dltest::waitFor([&]() { return false; }, 300);
    mng.reset();
    EXPECT_EQ(leftovers(), QStringList());
}

// A piece the system writes only in part: the rest fails with the system's
// reason, whether the piece went through the file's buffer or past it.
TEST(WriteWhole, APieceCutShortByAFullDiskSaysWhy)
{
    // Both sizes exceed the 5000-byte limit; 8000 fits in the file's write buffer and fails when
    // flushed, 40000 goes straight to the system.
    for (const qint64 piece : {8000, 40000}) {
        QTemporaryDir folder;
        QFile file(folder.filePath("piece.part"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray data(int(piece), 'x');
        QString error;
        bool written = true;
        {
            qvgtest::FileSizeLimit limit(5000);
            written = writeWhole(file, data.constData(), data.size(), error);
        }
        EXPECT_FALSE(written) << piece;
        EXPECT_TRUE(error.contains("File too large")) << piece << ": " << error.toStdString();
    }
}

}  // namespace

#include "downloaditem_web_test.moc"
