// The Syzygy downloader against pyftpdlib serving the shared tables in the
// mirror's layout: a whole run into an empty folder, the tables probed at
// once, the server never sees more transfers than the concurrency; Stop,
// a second Start, an unticked kind and a damaged file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"
#include "common/testdata.h"
#include "dlmock.h"
#include "download/syzygy/downloadsyzygymng.h"
#include "download/views/downloadsyzygywidget.h"
#include "uikit/config/configpath.h"

namespace {

namespace TB = Tablebase;

// Runs DownloadSyzygyMng against an FTP server in a child process and judges the run from three
// sides: the flags in the global table registry, the files in the destination folder and the
// transfers the server logged. The mirror folder is copied once for the suite, while each test
// gets its own destination, config folder and manager. SetUp registers the destination as
// tablebase folder before a test marks tables as selected, and the run is then started on that
// selection. As the registry outlives a test, TearDown first stops the manager and waits for its
// files to go, then initialises the registry again.
class FtpMirror {
public:
    // Blocks until the server has printed its first line, at most 20 s, because the port is known
    // only from there. The rate is passed on only when it is above 0.
    FtpMirror(const QString& root, int rate = 0)
    {
        QStringList args = {QString::fromStdString(qvgtest::sourceFile("tests/download/ftp_mock_server.py")), root,
                            "chessdb", "chessdb"};
        if (rate > 0) args << QString::number(rate);
        server.start("/usr/bin/python3", args);
        EXPECT_TRUE(server.waitForStarted(20000));
        QElapsedTimer timer;
        timer.start();
        // The output may arrive in pieces, so it is collected until a line break shows that the
        // first line is whole.
        while (!log.contains('\n') && timer.elapsed() < 20000) {
            server.waitForReadyRead(200);
            log += QString::fromUtf8(server.readAllStandardOutput());
        }
        // Takes what follows the first space of the first line, so "word 2121" gives 2121. Without
        // a number there the port is 0, which the next check reports together with the log.
        port = log.section('\n', 0, 0).section(' ', 1).toInt();
        EXPECT_GT(port, 0) << log.toStdString();
    }
    ~FtpMirror()
    {
        // The server first gets its input closed and 5 s to end by itself. The kill is for one
        // that does not, and the second wait lets the killed process finish before the QProcess
        // goes.
        server.closeWriteChannel();
        if (!server.waitForFinished(5000)) server.kill();
        server.waitForFinished(5000);
    }
    // The output read so far is kept in log, because QProcess hands out each byte once. Repeated
    // calls therefore return the whole history, not just the news.
    QStringList lines()
    {
        log += QString::fromUtf8(server.readAllStandardOutput());
        return log.split('\n', Qt::SkipEmptyParts);
    }
    // The highest number logged as active: "active=2" and later "active=3" give 3. A log without
    // such a line gives 0.
    int maxActive()
    {
        int most = 0;
        static const QRegularExpression re("active=(\\d+)");
        for (const QString& line : lines()) {
            const auto m = re.match(line);
            if (m.hasMatch()) most = std::max(most, m.captured(1).toInt());
        }
        return most;
    }
    int retrCount(const QString& file)
    {
        int n = 0;
        // The slash before and the space after make the whole file name match, so a longer name
        // that merely contains it is not counted.
        for (const QString& line : lines()) n += line.startsWith("RETR") && line.contains("/" + file + " ");
        return n;
    }
    int port = 0;

private:
    QProcess server;
    QString log;
};

// GoogleTest builds a new fixture object for each test, so all but the static mirror folder starts
// afresh.
class SyzygyDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qvgtest::ensureGuiApp();
        mirrorRoot = new qvgtest::TempDir();
        const QString tables = QString::fromStdString(qvgtest::dataPath("syzygy"));
        // The tables lie one folder below the base URL that startWith sets, so the manager has to
        // add "3-6men" itself.
        const QString men = QString::fromStdString(mirrorRoot->path()) + "/pub/syzygy/3-6men";
        QDir().mkpath(men);
        for (const QString& name : QDir(tables).entryList(QDir::Files)) QFile::copy(tables + "/" + name, men + "/" + name);
    }
    static void TearDownTestSuite() { delete mirrorRoot; }
    void SetUp() override
    {
        if (qvgtest::dataPath("syzygy").empty()) GTEST_SKIP() << "no shared Syzygy tables";
        oldConfig = mainConfigPath;
        // What is stored under mainConfigPath during the test lands in the test's own folder;
        // TearDown puts the old path back.
        mainConfigPath = QString::fromStdString(config.path()) + "/";
        ASSERT_TRUE(TB::SyzygyTablebase::tb_init(dest.path()));
        // The registry lists tables whether or not their files exist: 5 + 30 + 110 + 365 of 3 to 6
        // men and 1001 of 7 men make 1511.
        ASSERT_EQ(TB::syzygyAllVec.size(), 1511u);
    }
    void TearDown() override
    {
        mng.stop();
        // The members live on until after TearDown, so the manager must be at rest before the
        // registry changes under it. The result is ignored: a transfer that hangs costs 20 s but
        // not the rest of the cleanup.
        dltest::waitFor([&]() { return mng.liveFiles().isEmpty(); }, 20000);
        TB::SyzygyTablebase::tb_init("");
        mainConfigPath = oldConfig;
    }
    // Adds the selection bit to the tables with this many men and keeps their other bits. The lock
    // is exclusive because flags are written.
    void selectMen(int men)
    {
        std::unique_lock<std::shared_mutex> lock(TB::syzygyRegistryMutex());
        for (TB::SyzygyInfo& info : TB::syzygyAllVec)
            if (int(info.name.size()) - 1 == men) info.flags |= TB::SyzygySelected;
    }
    // Returns a copy of the flags made under the shared lock, or -1 when the registry has no table
    // of that name.
    int flagsOf(const std::string& name)
    {
        std::shared_lock<std::shared_mutex> lock(TB::syzygyRegistryMutex());
        for (const TB::SyzygyInfo& info : TB::syzygyAllVec)
            if (info.name == name) return info.flags;
        return -1;
    }
    int countFlags(int mask)
    {
        std::shared_lock<std::shared_mutex> lock(TB::syzygyRegistryMutex());
        int n = 0;
        // A table counts only if it has all bits of the mask, so a mask of both present bits
        // leaves out tables with just one file.
        for (const TB::SyzygyInfo& info : TB::syzygyAllVec) n += (info.flags & mask) == mask;
        return n;
    }
    // The settings go in before start(), which takes the first transfers at once. Flags such as
    // wantRtbz have to be set by the test before this call.
    void startWith(FtpMirror& ftp, int concurrency)
    {
        mng.baseUrl = QString("ftp://127.0.0.1:%1/pub/syzygy").arg(ftp.port);
        mng.userName = mng.password = "chessdb";
        mng.concurrency = concurrency;
        mng.start();
    }
    bool runEnds()
    {
        // State 1 is a run in progress; the tests see 2 after a complete run and 0 after a stop.
        // The live files are awaited too, as they can outlast the change of state.
        return dltest::waitFor([&]() { return mng.state != 1 && mng.liveFiles().isEmpty(); }, 120000);
    }
    // QDir sorts by name by default, so tests can compare the result with a literal list.
    QStringList destFiles() const { return QDir(QString::fromStdString(dest.path())).entryList(QDir::Files); }

    static qvgtest::TempDir* mirrorRoot;
    qvgtest::TempDir dest, config;
    QString oldConfig;
    // Declared after the folders, so it is destroyed before them.
    DownloadSyzygyMng mng;
};

qvgtest::TempDir* SyzygyDownloadTest::mirrorRoot = nullptr;

TEST_F(SyzygyDownloadTest, WholeRunFetchesVerifiesAndRegisters)
{
    // Throttled: the larger tables take seconds, so the slots fill up.
    FtpMirror ftp(QString::fromStdString(mirrorRoot->path()), 100000);
    selectMen(3);
    selectMen(4);
    QStringList messages;
    // Connected before the start, so that a message sent during start() is not missed.
    QObject::connect(&mng, &DownloadSyzygyMng::signalMessage, [&](const QString& text, bool) { messages << text; });
    startWith(ftp, 3);
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(mng.state, 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    const QStringList files = destFiles();
    // 5 tables of 3 men and 30 of 4 men, with an .rtbw and an .rtbz each: 35 * 2 = 70.
    EXPECT_EQ(files.size(), 70);
    EXPECT_TRUE(files.filter(".tmp").isEmpty());
    EXPECT_EQ(countFlags(TB::SyzygyWdlPresent | TB::SyzygyDtzPresent), 35);
    // A table whose two files have arrived loses its selection, so nothing is left to fetch.
    EXPECT_EQ(countFlags(TB::SyzygySelected), 0);
    EXPECT_EQ(countFlags(TB::SyzygyWdlDownloading), 0);
    EXPECT_EQ(countFlags(TB::SyzygyDtzDownloading), 0);
    // Equality checks both directions: the limit of 3 was kept, and all three slots were in use at
    // some moment.
    EXPECT_EQ(ftp.maxActive(), 3);

    // Registered without a reload: KQvK with White to move is won.
    const uint64_t wk = 1ull << 0, wq = 1ull << 3, bk = 1ull << 36;
    // Squares count from a1 = 0 rank by rank, so 36 = 4 * 8 + 4 is e5. White has the king on a1
    // and the queen on d1, as in the FEN given to fathom below; the result 4 stands for a win.
    EXPECT_EQ(TB::tbResultWdl(TB::SyzygyTablebase::tb_probe_wdl_impl(wk | wq, bk, wk | bk, wq, 0, 0, 0, 0, 0, true)), 4u);

    // The tab's summary.
    {
        DownloadSyzygyWidget view;
        EXPECT_EQ(view.findChild<QLabel*>("infoLabel")->text(), "Downloaded: 35, full men: 3, 4; Selected: 0");
    }

    // Stockfish finds them all.
    const std::string stockfish = qvgtest::findProgram("stockfish");
    // Without the program this check is left out and the test still passes; the same holds for
    // fathom.
    if (!stockfish.empty()) {
        QProcess sf;
        sf.start(QString::fromStdString(stockfish), QStringList());
        // QProcess holds back input written before the program is up. The closing "quit" makes
        // Stockfish exit, which the next line waits for.
        sf.write(QString("uci\nsetoption name SyzygyPath value %1\nisready\nquit\n").arg(QString::fromStdString(dest.path())).toUtf8());
        ASSERT_TRUE(sf.waitForFinished(60000));
        const QString out = QString::fromUtf8(sf.readAllStandardOutput());
        EXPECT_TRUE(out.contains("Found 35 tablebases")) << out.toStdString();
    }

    // Another prober reads the files as they are.
    const std::string fathom = qvgtest::findProgram("fathom");
    if (!fathom.empty()) {
        QProcess probe;
        probe.start(QString::fromStdString(fathom),
                    {"--path=" + QString::fromStdString(dest.path()), "8/8/8/4k3/8/8/8/K2Q4 w - - 0 1"});
        ASSERT_TRUE(probe.waitForFinished(30000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_TRUE(out.contains("1-0")) << out.toStdString();
    }
}

TEST_F(SyzygyDownloadTest, UntickedKindStopAndSecondStart)
{
    FtpMirror ftp(QString::fromStdString(mirrorRoot->path()), 20000);
    selectMen(3);
    mng.wantRtbz = false;
    startWith(ftp, 2);
    // Checked with no event loop turn in between: start() itself fills both slots. The low server
    // rate keeps the two transfers alive through the checks that follow.
    EXPECT_EQ(mng.runningCount(), 2);
    // A second Start while both transfers live makes no second transfer.
    mng.start();
    EXPECT_EQ(mng.runningCount(), 2);
    EXPECT_EQ(countFlags(TB::SyzygyWdlDownloading), 2);
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(destFiles().filter(".rtbz").size(), 0);
    EXPECT_EQ(destFiles().filter(".rtbw").size(), 5);
    // One request per file, although start() was called twice.
    for (const char* file : {"KQvK.rtbw", "KRvK.rtbw", "KPvK.rtbw"}) EXPECT_EQ(ftp.retrCount(file), 1) << file;
    // The tables lack their rtbz: still selected.
    EXPECT_EQ(flagsOf("KQvK") & (TB::SyzygySelected | TB::SyzygyWdlPresent), TB::SyzygySelected | TB::SyzygyWdlPresent);

    // Stop aborts everything and leaves no bit.
    mng.wantRtbz = true;
    // The five .rtbw files are there by now, so this run has only the .rtbz files to fetch.
    startWith(ftp, 2);
    ASSERT_TRUE(dltest::waitFor([&]() { return mng.runningCount() == 2; }));
    mng.stop();
    // stop() resets the state and the flags before it returns, while the files of the aborted
    // transfers may take a little longer, hence the wait below.
    EXPECT_EQ(mng.state, 0);
    EXPECT_EQ(countFlags(TB::SyzygyWdlDownloading) + countFlags(TB::SyzygyDtzDownloading), 0);
    ASSERT_TRUE(dltest::waitFor([&]() { return mng.liveFiles().isEmpty(); }));
    EXPECT_EQ(destFiles().filter(".rtbz").size(), 0);
    EXPECT_TRUE(destFiles().filter(".tmp").isEmpty());
}

TEST_F(SyzygyDownloadTest, DamagedTableIsRefusedAndStaysSelected)
{
    // A mirror of its own, because damage done in the shared one would reach the other tests.
    qvgtest::TempDir bad;
    const QString men = QString::fromStdString(bad.path()) + "/pub/syzygy/3-6men";
    QDir().mkpath(men);
    QFile::copy(QString::fromStdString(qvgtest::dataPath("syzygy/KQvK.rtbw")), men + "/KQvK.rtbw");
    QFile file(men + "/KQvK.rtbw");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2);
    QByteArray byte = file.peek(1);
    // XOR with a nonzero value changes the byte whatever it was, and the size stays the same, so
    // the length cannot give the damage away. peek() leaves the position alone, so the write hits
    // the same byte.
    byte[0] = char(byte[0] ^ 0x5a);
    file.write(byte);
    file.close();
    FtpMirror ftp(QString::fromStdString(bad.path()));
    TB::syzygyAllVec_addFlagWithName("KQvK", TB::SyzygySelected);
    QStringList messages;
    QObject::connect(&mng, &DownloadSyzygyMng::signalMessage, [&](const QString& text, bool) { messages << text; });
    // This mirror has no KQvK.rtbz, so only the .rtbw is asked for.
    mng.wantRtbz = false;
    startWith(ftp, 1);
    ASSERT_TRUE(runEnds());
    EXPECT_TRUE(messages.contains("Error: downloaded table KQvK.rtbw fails its checksum")) << messages.join("|").toStdString();
    // Neither the table nor its .tmp piece is left.
    EXPECT_EQ(destFiles(), QStringList());
    // Compared as a whole: no present and no downloading bit may remain beside the selection.
    EXPECT_EQ(flagsOf("KQvK"), int(TB::SyzygySelected));
}

// The tablebase folders change while a table is on its way: the table is
// checked and put in place where it was written, and no piece stays.
TEST_F(SyzygyDownloadTest, FoldersChangedMidTransfer)
{
    FtpMirror ftp(QString::fromStdString(mirrorRoot->path()), 100000);
    TB::syzygyAllVec_addFlagWithName("KBNvK", TB::SyzygySelected);
    QStringList messages;
    QObject::connect(&mng, &DownloadSyzygyMng::signalMessage, [&](const QString& text, bool) { messages << text; });
    mng.wantRtbw = false;
    startWith(ftp, 1);
    const QString tmp = QString::fromStdString(dest.path()) + "/KBNvK.rtbz.tmp";
    // A .tmp with bytes in it proves that the transfer is under way. A new QFileInfo for each look
    // avoids a cached size.
    ASSERT_TRUE(dltest::waitFor([&]() { return QFileInfo(tmp).size() > 0; }, 30000));
    qvgtest::TempDir other;
    // From here the registry stands for the other folder, while the open .tmp is still in dest.
    ASSERT_TRUE(TB::SyzygyTablebase::tb_init(other.path()));
    ASSERT_TRUE(dltest::waitFor([&]() { return mng.liveFiles().isEmpty(); }, 60000));
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(destFiles(), QStringList({"KBNvK.rtbz"}));
    EXPECT_EQ(QDir(QString::fromStdString(other.path())).entryList(QDir::Files), QStringList());
}

// The program quits mid-run: the tables on their way leave no ".tmp" file
// in the tablebase folder.
TEST_F(SyzygyDownloadTest, QuittingMidRunLeavesNoPieces)
{
    qvgtest::TempDir root;
    dltest::WebMock web(QString::fromStdString(root.path()));
    TB::syzygyAllVec_addFlagWithName("KQvK", TB::SyzygySelected);
    // Not the fixture's manager, because this one has to be destroyed within the test.
    auto other = std::make_unique<DownloadSyzygyMng>();
    other->baseUrl = web.httpUrl("/silent/pub/syzygy");
    other->concurrency = 2;
    other->start();
    // start() creates both pieces before it returns. The silent server sends nothing, so they
    // cannot become finished tables.
    EXPECT_EQ(destFiles(), QStringList({"KQvK.rtbw.tmp", "KQvK.rtbz.tmp"}));
    other.reset();
    EXPECT_EQ(destFiles(), QStringList());
    // The condition is never true, so this waits the full 200 ms and lets events still queued
    // after the manager's end be handled within the test.
    dltest::waitFor([&]() { return false; }, 200);
}

// A mirror that takes the request and never answers does not hold the run:
// the transfer is given up with the reason and the run ends.
TEST_F(SyzygyDownloadTest, AMirrorThatNeverAnswersIsGivenUp)
{
    qvgtest::TempDir root;
    dltest::WebMock web(QString::fromStdString(root.path()));
    const int saved = DownloadSyzygyMng::stallTimeoutMs;
    // The limit is static and shared by all managers, and 1000 ms is the "1 s" of the expected
    // message.
    DownloadSyzygyMng::stallTimeoutMs = 1000;
    TB::syzygyAllVec_addFlagWithName("KQvK", TB::SyzygySelected);
    QStringList messages;
    QObject::connect(&mng, &DownloadSyzygyMng::signalMessage, [&](const QString& text, bool) { messages << text; });
    mng.wantRtbz = false;
    mng.baseUrl = web.httpUrl("/silent/pub/syzygy");
    mng.concurrency = 1;
    mng.start();
    const bool ended = runEnds();
    // Put back before the first ASSERT, which would leave the test on failure and keep the short
    // limit for later ones.
    DownloadSyzygyMng::stallTimeoutMs = saved;
    ASSERT_TRUE(ended);
    EXPECT_TRUE(messages.contains("Error: download of KQvK.rtbw failed: no data received for 1 s"))
        << messages.join("|").toStdString();
    EXPECT_EQ(destFiles(), QStringList());
    EXPECT_EQ(flagsOf("KQvK"), int(TB::SyzygySelected));
}

}  // namespace
