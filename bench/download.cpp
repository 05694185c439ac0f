// Downloads against the loopback mocks of the test folder, and the Syzygy
// tab under a stream of transfer ends:
//   download-item: one archive fetched, checked and unpacked by a list item,
//     beside curl on the same address and unzip on the same archive;
//   syzygy-download: table files from a throttled FTP mirror with one and
//     four transfers at once;
//   game-download: a chunked PGN export fetched by the game downloader, and
//     its games stored into a new and an existing database beside the
//     database builder on the same file.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <json/value.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <shared_mutex>

#include "bench/benchjob.h"
#include "bench/latencyprobe.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "book/syzygy/cityhash.h"
#include "book/syzygy/syzygytablebase.h"
#include "download/core/downloadmng.h"
#include "download/core/gamestore.h"
#include "download/games/gamedownloadwidget.h"
#include "download/syzygy/downloadsyzygymng.h"
#include "download/views/downloadsyzygytablemodel.h"
#include "download/views/downloadsyzygywidget.h"
#include "gamedb/builder.h"
#include "panels/tableview/infobar.h"
#include "uikit/config/configpath.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

// QStringLiteral takes string literals only, so the macro has to expand to one. DlMock joins a
// slash and the script's relative path behind it.
const QString dlMockDir = QStringLiteral(QVG_BENCH_MOCK_DIR);

// Tests the condition about every 5 ms and runs a local event loop in between, so that network
// replies, timers and queued signals still reach the objects under test on this thread. The
// condition is tested before the clock, hence a zero limit still succeeds when it already holds.
// False means that more than ms milliseconds went by.
bool dlWait(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QEventLoop loop;
        // Gives the loop an end even when nothing else happens; without it exec() would not come
        // back and neither the condition nor the limit would be looked at again.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A mock server of the test folder, ended with the object.
class DlMock {
public:
    // Starts the script and waits up to about 20 seconds for its first full line, whose second
    // word is the port: "ready 40123" would give 40123. A line without a number there, or no line
    // at all, leaves port at 0.
    DlMock(const QString& script, const QStringList& args)
    {
        process.start("/usr/bin/python3", QStringList{dlMockDir + "/" + script} + args);
        process.waitForStarted(20000);
        QElapsedTimer timer;
        timer.start();
        // Output can arrive in pieces, so it is gathered until a line break shows that the port
        // has come in whole. Half a line could give a port with its last digits cut off.
        while (!log.contains('\n') && timer.elapsed() < 20000) {
            process.waitForReadyRead(200);
            log += QString::fromUtf8(process.readAllStandardOutput());
        }
        port = log.section('\n', 0, 0).section(' ', 1, 1).toInt();
    }
    ~DlMock()
    {
        // Closing the channel gives the script end of file on its standard input, so one that
        // reads it can end by itself. It is killed when it still runs after 5 seconds, and the
        // second wait collects it before QProcess is destroyed.
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
    }
    // Returns the whole output since the start, the port line included, because log is added to
    // and not cleared. It picks up what QProcess has already taken from the pipe, which happens
    // while an event loop or a waitFor call runs.
    QStringList lines()
    {
        log += QString::fromUtf8(process.readAllStandardOutput());
        return log.split('\n', Qt::SkipEmptyParts);
    }
    int port = 0;

private:
    QProcess process;
    QString log;
};

// Reads a field of /proc/self/status, where memory sizes are given in kB. Whole words are
// compared, so the key needs its colon: "VmRSS:" followed by 204800 gives 200. A key that is not
// found gives 0, as does a system without that file.
double memoryMb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == key) {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
    return 0;
}

double secondsOf(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// ---- download-item ----

int downloadItemJob(const std::vector<std::string>& args)
{
    // The job makes the archive, times curl, times unzip, and only then lets the item do both.
    // These steps don't overlap, so the peers and the item don't compete for the processor or the
    // mock server.
    int sizeMb = 200;
    int rateMb = 100;
    qvgbench::Options options("download-item");
    options.number("--size-mb", 1, 4000, sizeMb).number("--rate-mb", 1, 10000, rateMb);
    if (!options.read(args)) return 2;
    // Declared before the event loops and widgets that need an application object, and so
    // destroyed after them.
    qvgbench::OffscreenApp app;
    QTemporaryDir work;
    const QString root = work.path() + "/site";
    const QString src = work.path() + "/src";
    QDir().mkpath(root + "/dl");
    QDir().mkpath(src + "/data");
    {
        // Half text, half noise: the archive is about three quarters of it.
        QFile payload(src + "/data/payload.bin");
        payload.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, 0);
        // A fixed seed gives the same payload for the same size, so results of separate runs can
        // be compared.
        QRandomGenerator random(7);
        for (int i = 0; i < sizeMb; i++) {
            // Works on four bytes at a time. In the first half the random word picks one of the
            // letters a to d and repeats it, so v % 4 == 2 writes "cccc", which packs well. The
            // second half takes the word as it is, which hardly packs at all.
            for (int j = 0; j < block.size(); j += 4) {
                const quint32 v = random.generate();
                if (j < block.size() / 2)
                    block[j] = block[j + 1] = block[j + 2] = block[j + 3] = char('a' + v % 4);
                else
                    memcpy(block.data() + j, &v, 4);
            }
            payload.write(block);
        }
    }
    QProcess zip;
    // Run from here, zip stores the entries as data/..., without the path of the scratch folder in
    // front.
    zip.setWorkingDirectory(src);
    zip.start("zip", {"-q", "-r", root + "/dl/item.zip", "data"});
    zip.waitForFinished(-1);
    QFile archive(root + "/dl/item.zip");
    archive.open(QIODevice::ReadOnly);
    // Taken over the finished zip file, not the payload, since the item is given the digest of
    // what it fetches.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&archive);
    const qint64 archiveBytes = archive.size();
    archive.close();

    DlMock mock("window/web_mock_server.py", {root});
    // The rate is a part of the path; by default the address ends in /rate/100/dl/item.zip. curl
    // and the item use this same string and so meet the same limit.
    const QString url = QString("http://127.0.0.1:%1/rate/%2/dl/item.zip").arg(mock.port).arg(rateMb);
    QProcess curl;
    QElapsedTimer curlTimer;
    curlTimer.start();
    // The body goes to /dev/null, so curl's figure holds no disk write, though it does include the
    // start of the process.
    curl.start("curl", {"-s", "-o", "/dev/null", url});
    curl.waitForFinished(-1);
    const double curlSeconds = secondsOf(curlTimer);
    QProcess unzip;
    QDir().mkpath(work.path() + "/unzipped");
    QElapsedTimer unzipTimer;
    unzipTimer.start();
    unzip.start("unzip", {"-q", "-o", root + "/dl/item.zip", "-d", work.path() + "/unzipped"});
    unzip.waitForFinished(-1);
    const double unzipSeconds = secondsOf(unzipTimer);
    QDir(work.path() + "/unzipped").removeRecursively();

    // Assigned ahead of the getConfigFilePath() call below, so that the path is asked for with the
    // scratch folder already in place.
    mainConfigPath = work.path() + "/";
    Settings settings(getConfigFilePath(SettingsIni));
    settings.dl_path_db = work.path() + "/saved";
    settings.dl_autoAddDb = false;
    QDir().mkpath(settings.dl_path_db);
    DownloadMng mng;
    Json::Value json(Json::objectValue);
    json["name"] = "item";
    json["url"] = url.toStdString();
    json["main"] = "payload.bin";
    json["size"] = int(archiveBytes);
    json["sha256"] = hash.result().toHex().toStdString();
    DownloadItem item(DownloadPurpose::database, json);
    QElapsedTimer timer;
    double transferSeconds = 0;
    bool done = false;
    // The first 100 percent marks the end of the transfer, and the time from there to completion
    // counts as checking and unpacking. The test for zero keeps that first time if 100 is
    // signalled again.
    QObject::connect(&item, &DownloadItem::signalPercent, [&](int percent) {
        if (percent == 100 && transferSeconds == 0) transferSeconds = secondsOf(timer);
    });
    // The argument is ignored because success and failure both end the wait; item.status tells
    // them apart when the job returns.
    QObject::connect(&item, &DownloadItem::signalDownloadCompleted, [&](bool) { done = true; });
    const double rssBefore = memoryMb("VmRSS:");
    qvgbench::LatencyProbe probe;
    probe.start();
    timer.start();
    item.doDownload();
    dlWait([&]() { return done; }, 3600 * 1000);
    const double totalSeconds = secondsOf(timer);
    probe.stop();
    const double mb = archiveBytes / 1048576.0;
    qvgbench::report("status", DownloadItem::statusToString(item.status).toStdString());
    qvgbench::report("archive_mb", mb);
    qvgbench::report("download_mb_per_s", mb / transferSeconds);
    qvgbench::report("curl_mb_per_s", mb / curlSeconds);
    // Counts unpacked megabytes, while the download rate counts archive megabytes. With a payload
    // of 200 MB, 6 seconds in total and 2 of them for the transfer, this gives 200 / 4 = 50.
    qvgbench::report("unpack_mb_per_s", sizeMb / (totalSeconds - transferSeconds));
    qvgbench::report("unzip_mb_per_s", sizeMb / unzipSeconds);
    // VmHWM is the highest resident size the process has had, so a short peak during unpacking
    // shows even when the memory is free again by now. 60 MB before and a peak of 95 give 35.
    qvgbench::report("rss_growth_mb", memoryMb("VmHWM:") - rssBefore);
    qvgbench::report("gui_stall_ms_max", probe.max());
    return item.status == DownloadStatus::downloaded ? 0 : 1;
}

// ---- syzygy-download ----

// A table file of `bytes` bytes that passes the table checksum.
void writeCheckedTable(const QString& path, qint64 bytes, quint32 seed)
{
    // The table is a random body with a 16-byte checksum behind it. The body is hashed in pieces
    // of 16 MiB, 32 bytes of hash for each, and the joined hashes are hashed again into the final
    // 16 bytes. A 40 MiB table has three pieces and thus 96 bytes of hashes. bytes must be above
    // 16, and the body's length has to fit an int.
    QByteArray body(int(bytes - 16), 0);
    QRandomGenerator random(seed);
    // fillRange() writes whole 32-bit words, so the body's length should be a multiple of 4; up to
    // three bytes left over would stay zero.
    random.fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
    std::string hashes;
    const int chunk = 1 << 24;
    for (int at = 0; at < body.size(); at += chunk) {
        uint64_t r[4];
        Tablebase::CityHashCrc256(body.constData() + at, size_t(std::min(chunk, body.size() - at)), r);
        hashes.append(reinterpret_cast<const char*>(r), 32);
    }
    uint64_t sum[2];
    Tablebase::CityHashCrc128(hashes.data(), hashes.size(), sum);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.write(reinterpret_cast<const char*>(sum), 16);
}

int syzygyDownloadJob(const std::vector<std::string>& args)
{
    int files = 8, sizeMb = 4, rateMb = 1;
    qvgbench::Options options("syzygy-download");
    options.number("--files", 1, 100, files).number("--size-mb", 1, 1000, sizeMb).number("--rate-mb", 1, 1000, rateMb);
    if (!options.read(args)) return 2;
    qvgbench::OffscreenApp app;
    QTemporaryDir work;
    // The mock is given the mirror folder as its root, so pub/syzygy here has to agree with the
    // path in baseUrl below, and 3-6men with the folder the manager asks for under it.
    const QString men = work.path() + "/mirror/pub/syzygy/3-6men";
    QDir().mkpath(men);
    const QString dest = work.path() + "/tables";
    QDir().mkpath(dest);
    Tablebase::SyzygyTablebase::tb_init(dest.toStdString());
    QStringList names;
    {
        // The registry is shared, so it is read under its lock. The names are copied out and the
        // lock ends with this block, before the downloads and flag changes begin.
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        // Six characters with the "v" among them, as in KRPvKR, mean five men, which belongs in
        // the 3-6men folder. There can be fewer such names than files asks for.
        for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec)
            if (info.name.size() == 6 && names.size() < files) names << QString::fromStdString(info.name);
    }
    // The index serves as seed, so the tables differ in content and checksum though they are
    // equally long.
    for (int i = 0; i < names.size(); i++) writeCheckedTable(men + "/" + names[i] + ".rtbw", qint64(sizeMb) << 20, quint32(i));
    QElapsedTimer verifyTimer;
    verifyTimer.start();
    for (const QString& name : names) Tablebase::syzygyVerifyFile((men + "/" + name + ".rtbw").toStdString());
    const double verifySeconds = secondsOf(verifyTimer);

    DlMock ftp("download/ftp_mock_server.py",
               {work.path() + "/mirror", "chessdb", "chessdb", QString::number(qint64(rateMb) << 20)});
    // Restores the same start for both measurements: copies from an earlier run are deleted, the
    // tables are selected again and a new manager is made. Otherwise the run with four transfers
    // would begin with the files of the first already in place.
    auto run = [&](int concurrency) {
        for (const QString& name : names) {
            QFile::remove(dest + "/" + name + ".rtbw");
            Tablebase::syzygyAllVec_addFlagWithName(name.toStdString(), Tablebase::SyzygySelected);
        }
        DownloadSyzygyMng mng;
        mng.baseUrl = QString("ftp://127.0.0.1:%1/pub/syzygy").arg(ftp.port);
        mng.userName = mng.password = "chessdb";
        mng.concurrency = concurrency;
        // The mirror holds .rtbw files only, so a request for .rtbz files would find nothing
        // there.
        mng.wantRtbz = false;
        QElapsedTimer timer;
        timer.start();
        mng.start();
        // A run counts as over when state has left 1 and no file is live any more; both are needed
        // before the clock is read and the manager destroyed.
        dlWait([&]() { return mng.state != 1 && mng.liveFiles().isEmpty(); }, 3600 * 1000);
        return secondsOf(timer);
    };
    const double c1 = run(1);
    const double c4 = run(4);
    // The highest number of transfers the server saw at once, over both runs. A line like "RETR
    // x.rtbw active=3" gives 3, the text behind "active=".
    int most = 0;
    for (const QString& line : ftp.lines())
        if (line.startsWith("RETR")) most = std::max(most, line.section("active=", 1).toInt());
    qvgbench::report("seconds_c1", c1);
    qvgbench::report("seconds_c4", c4);
    // Above 1 when four transfers beat one: 32 seconds against 8 give 4.
    qvgbench::report("speedup_c4", c1 / c4);
    qvgbench::report("server_max_active", most);
    qvgbench::report("verify_mb_per_s", files * sizeMb / verifySeconds);
    // Done while the scratch folder still exists, as work deletes it when the job returns.
    Tablebase::SyzygyTablebase::tb_init("");
    return 0;
}

// ---- game-download ----

QByteArray benchGames(int count)
{
    // The games take these openings in turn, so game 4 gets the second. Site is different in each
    // game, while the players come from a pool of 500 names. White and Black never share a name:
    // that would need 6i + 1 to be a multiple of 500, and it is odd.
    const char* const moves[] = {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6",
                                 "1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 h6 7. Bh4 b6",
                                 "1. c4 e5 2. Nc3 Nf6 3. g3 d5 4. cxd5 Nxd5 5. Bg2 Nb6 6. Nf3 Nc6 7. O-O Be7"};
    QByteArray pgn;
    // A chained arg() fills the lowest marker left, so the values must come in the order %1 to %6,
    // and none may bring in a marker of its own.
    for (int i = 0; i < count; i++)
        pgn += QString("[Event \"Rated game\"]\n[Site \"https://lichess.org/g%1\"]\n[White \"Player%2\"]\n"
                       "[Black \"Player%3\"]\n[Result \"1-0\"]\n[WhiteElo \"%4\"]\n[BlackElo \"%5\"]\n\n%6 1-0\n\n")
                   .arg(i)
                   .arg(i % 500)
                   .arg((i * 7 + 1) % 500)
                   .arg(1500 + i % 900)
                   .arg(1600 + i % 800)
                   .arg(moves[i % 3])
                   .toUtf8();
    return pgn;
}

int gameDownloadJob(const std::vector<std::string>& args)
{
    int games = 10000;
    qvgbench::Options options("game-download");
    options.number("--games", 1, 10000000, games);
    if (!options.read(args)) return 2;
    qvgbench::OffscreenApp app;
    QTemporaryDir work;
    const QString site = work.path() + "/site";
    QDir().mkpath(site);
    {
        QFile file(site + "/export.pgn");
        file.open(QIODevice::WriteOnly);
        file.write(benchGames(games));
    }
    mainConfigPath = work.path() + "/";
    Settings settings(getConfigFilePath(SettingsIni));
    DlMock mock("window/web_mock_server.py", {site});
    // The address ends in a slash because the name typed into the player field is to follow it;
    // "export.pgn" entered as a player thus leads to the file written above.
    settings.gamedownloader_lichessSite = QString("http://127.0.0.1:%1/chunkrate/100/").arg(mock.port);

    // The whole road once: fetched, streamed to a file, stored.
    GameDownloadWidget widget;
    widget.findChild<QLineEdit*>("playerLineEdit")->setText("export.pgn");
    widget.findChild<PathEditWidget*>("pathEditWidget")->setPath(work.path() + "/online.kelbo.db3");
    // Lets the widget take in the two fields before the click, since click() does nothing on a
    // disabled button.
    widget.updateUI();
    QElapsedTimer timer;
    timer.start();
    widget.findChild<QPushButton*>("ctrlBtn")->click();
    auto* label = widget.findChild<InfoBar*>("infoBar")->findChild<QLabel*>("label");
    // The end is recognised by the text of the info bar. If the wording of either message changes,
    // this waits for the full hour.
    dlWait([&]() { return label->text().startsWith("Stored") || label->text().startsWith("Error"); }, 3600 * 1000);
    qvgbench::report("download_and_store_seconds", secondsOf(timer));
    qvgbench::report("message", label->text().toStdString());

    const QString pgn = site + "/export.pgn";
    const kelbo::ParaRecord para;
    // Each measured three times in turn, the fastest counts: a busy machine
    // disturbs the single runs.
    double builderSeconds = 1e9, newSeconds = 1e9, existingSeconds = 1e9;
    // These keep the results of the last round only, while the times below are the best of the
    // three.
    GameStoreResult fresh, appended;
    for (int round = 0; round < 3; round++) {
        const QString built = work.path() + QString("/builder%1.kelbo.db3").arg(round);
        QElapsedTimer builderTimer;
        builderTimer.start();
        {
            // The builder lives in a block of its own, so its destructor runs before the clock is
            // read and counts towards its time.
            kelbo::Builder builder;
            builder.paraRecord = para;
            builder.paraRecord.inputPaths = QStringList({pgn});
            builder.paraRecord.outputPaths = QStringList({built});
            builder.isRunning = true;
            builder.createDb_KELBO();
        }
        builderSeconds = std::min(builderSeconds, secondsOf(builderTimer));
        const QString db = work.path() + QString("/new%1.kelbo.db3").arg(round);
        QElapsedTimer newTimer;
        newTimer.start();
        // The file name is new in each round, so this call has to create the database. The second
        // call below stores the same file into it again and so measures a database that already
        // holds games.
        fresh = storeGamesInDatabase(pgn, db, para);
        newSeconds = std::min(newSeconds, secondsOf(newTimer));
        QElapsedTimer existingTimer;
        existingTimer.start();
        appended = storeGamesInDatabase(pgn, db, para);
        existingSeconds = std::min(existingSeconds, secondsOf(existingTimer));
        QFile::remove(built);
        QFile::remove(db);
    }
    qvgbench::report("games", games);
    qvgbench::report("builder_games_per_s", games / builderSeconds);
    qvgbench::report("store_games_per_s_new", fresh.games / newSeconds);
    qvgbench::report("store_games_per_s_existing", appended.games / existingSeconds);
    // Store speed as a share of the builder's: 20000 games a second against 40000 give 0.5.
    qvgbench::report("new_ratio", (fresh.games / newSeconds) / (games / builderSeconds));
    qvgbench::report("existing_ratio", (appended.games / existingSeconds) / (games / builderSeconds));
    return fresh.error.isEmpty() && appended.error.isEmpty() ? 0 : 1;
}

// The constructor runs with the static initialisers and hands the job over under this name;
// nothing else in the file refers to the object.
const qvgbench::Register downloadItemRegister("download-item", "[--size-mb N] [--rate-mb R]: one archive item fetched and unpacked",
                                              downloadItemJob);
const qvgbench::Register syzygyDownloadRegister("syzygy-download",
                                                "[--files N] [--size-mb S] [--rate-mb R]: tables from a throttled FTP mirror",
                                                syzygyDownloadJob);
const qvgbench::Register gameDownloadRegister("game-download", "[--games N]: a chunked export stored", gameDownloadJob);

}  // namespace

namespace {

// ---- syzygy-view ----

// The Syzygy tab over all 1511 tables while four transfers end every
// second: each end resets the model as the manager's signals do; the longest
// reset with the repaint that follows, and one full paint.
int syzygyViewJob(const std::vector<std::string>& args)
{
    int seconds = 5;
    qvgbench::Options options("syzygy-view");
    options.number("--seconds", 1, 600, seconds);
    if (!options.read(args)) return 2;
    qvgbench::OffscreenApp app;
    QTemporaryDir work;
    mainConfigPath = work.path() + "/";
    Settings settings(getConfigFilePath(SettingsIni));
    Tablebase::SyzygyTablebase::tb_init((work.path() + "/tables").toStdString());
    // The filters are opened before the view is made, so that its first fill already covers the
    // tables of all sizes, downloaded ones included.
    for (bool& shown : showEgtb) shown = true;
    showDownloadedEgtbs = true;
    DownloadSyzygyWidget view;
    view.resize(800, 600);
    view.show();
    auto* table = view.findChild<QTableView*>("tableView");
    auto* model = qobject_cast<DownloadSyzygyTableModel*>(table->model());
    // Lets the first layout and paint happen here, outside the times measured below.
    QCoreApplication::processEvents();
    std::vector<std::string> names;
    {
        std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
        for (const Tablebase::SyzygyInfo& info : Tablebase::syzygyAllVec) names.push_back(info.name);
    }
    double worst = 0;
    QElapsedTimer clock;
    clock.start();
    size_t next = 0;
    int refreshes = 0;
    // The time is checked once per pass, and a pass is four refreshes and a pause of one second.
    // The default of 5 seconds thus gives about 20 refreshes.
    while (clock.elapsed() < seconds * 1000) {
        for (int i = 0; i < 4; i++, next++) {
            const std::string& name = names[next % names.size()];
            Tablebase::syzygyAllVec_addFlagWithName(name, Tablebase::SyzygyWdlDownloading);
            // Keeps four tables marked as downloading: at next = 10, table 10 gets the flag and
            // table 6 loses it. Adding the size before taking off 4 keeps the unsigned value from
            // wrapping; with 1511 names, next = 0 clears 1507, which had not been set.
            Tablebase::syzygyAllVec_clearFlagWithName(names[(next + names.size() - 4) % names.size()],
                                                      Tablebase::SyzygyWdlDownloading);
            QElapsedTimer one;
            one.start();
            model->reload();
            view.updateInfo();
            // repaint() draws at once, inside the measured time, where update() would only queue
            // the drawing for later.
            table->viewport()->repaint();
            worst = std::max(worst, one.nsecsElapsed() / 1e6);
            refreshes++;
        }
        // The condition never holds, so this is a pause of one second in which events are still
        // handled.
        dlWait([]() { return false; }, 1000);
    }
    // One paint of the table: the fastest of five (a busy machine stretches
    // single ones).
    double paintMs = 1e9;
    QPixmap picture;
    for (int i = 0; i < 5; i++) {
        QElapsedTimer paint;
        paint.start();
        // grab() renders the whole viewport into a pixmap, so this is a full paint, whatever part
        // of it was due for an update.
        picture = table->viewport()->grab();
        paintMs = std::min(paintMs, paint.nsecsElapsed() / 1e6);
    }
    qvgbench::report("rows", model->rowCount());
    qvgbench::report("refreshes", refreshes);
    qvgbench::report("refresh_ms_max", worst);
    qvgbench::report("paint_ms", paintMs);
    Tablebase::SyzygyTablebase::tb_init("");
    return picture.isNull() ? 1 : 0;
}

const qvgbench::Register syzygyViewRegister("syzygy-view", "[--seconds N]: the Syzygy tab while transfers end",
                                            syzygyViewJob);

}  // namespace
