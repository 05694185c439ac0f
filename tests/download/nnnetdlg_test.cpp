// The network file dialog: the networks of a folder, a choice written into
// the engine's network option and the engines file, names that are not
// plain ".nnue" file names refused, and Stockfish's own network fetched from
// the mock under its name (taken) and with one byte changed (refused).
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include "common/filehooks.h"
#include "common/settingsfixture.h"
#include "dlmock.h"
#include "download/nnue/downloadnnnetdlg.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// A stub engine with an EvalFile option is registered in a scratch folder, and the network dialog
// is driven through its child widgets, found by object name. A choice or a finished download must
// end up in the engine's option, and a choice from the list in the engines file as well. Downloads
// come from a WebMock that serves a local folder, with the site and target folder passed to the
// dialog through the settings. The engine manager is global, so the fixture points it at a scratch
// file and puts its path back afterwards.
void touch(const QString& path, const QByteArray& data = QByteArray("x"))
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

// Each test gets one engine named "sf" whose folder holds no network yet.
class NnNetDlgTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        // The manager outlives a single test, so it is emptied first; its path is saved before it
        // is changed, or TearDown would restore the scratch path.
        quorvel::configMng.clear();
        savedEnginesPath = quorvel::configMng.getJsonPath();
        enginesFile = dir.file("quorvelengines.json");
        quorvel::configMng.setJsonPath(enginesFile);
        folder = QString::fromStdString(dir.path()) + "/engine";
        QDir().mkpath(folder);
        // A shell script stands in for the engine, with the execute bit set as on a real program.
        touch(folder + "/sf", "#!/bin/sh\n");
        QFile::setPermissions(folder + "/sf", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        auto* config = new quorvel::Config();
        config->name = config->fullName = "sf";
        config->command = (folder + "/sf").toStdString();
        config->protocol = quorvel::Protocol::uci;
        config->detailsPending = false;
        quorvel::Option evalFile(quorvel::OptionType::string, "EvalFile");
        // No file of this name is created, which is why the dialog starts by saying that the
        // network is not found.
        evalFile.setDefaultValue(std::string("nn-default.nnue"));
        config->optionList.push_back(evalFile);
        quorvel::Option use(quorvel::OptionType::check, "Use NNUE");
        use.setDefaultValue(true);
        config->optionList.push_back(use);
        ASSERT_TRUE(quorvel::configMng.insert(config, true));
        // The tests work on the object the manager hands back for the name, so a change made
        // through the dialog is read from the registered engine.
        registered = quorvel::configMng.get("sf");
        ASSERT_NE(registered, nullptr);
    }
    void TearDown() override
    {
        // Emptied while the path still points at the scratch file, then the saved path is put
        // back; the base class goes last, the reverse of SetUp.
        quorvel::configMng.clear();
        quorvel::configMng.setJsonPath(savedEnginesPath);
        SettingsFixture::TearDown();
    }
    // Looked up on each call, so the tests read the option as it stands at that moment.
    quorvel::Option* evalOption() { return registered->getOption("EvalFile"); }
    QByteArray enginesText() const
    {
        QFile file(QString::fromStdString(enginesFile));
        // A file that cannot be opened, for example because nothing was saved yet, reads as empty
        // text.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::string savedEnginesPath, enginesFile;
    QString folder;
    quorvel::Config* registered = nullptr;
};

// Files are made out of order and beside others, so the two rows show both the filter on .nnue and
// the sorting by name.
TEST_F(NnNetDlgTest, FolderListingAndChoice)
{
    touch(folder + "/b.nnue");
    touch(folder + "/a.nnue");
    touch(folder + "/c.txt");
    DownloadNNNetDlg dlg(registered, evalOption(), false, nullptr);
    auto* table = dlg.findChild<QTableView*>("tableView");
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->data(table->model()->index(0, 0)).toString(), "a.nnue");
    EXPECT_EQ(table->model()->data(table->model()->index(1, 0)).toString(), "b.nnue");
    EXPECT_EQ(dlg.findChild<QLabel*>("infoLabel")->text(), "nn-default.nnue not found");
    EXPECT_TRUE(dlg.findChild<QLabel*>("infoLabel2")->text().contains("(missing)"));
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("useNNUECheckBox")->isChecked());

    // Selecting the row is enough to make the choice: the option then holds the full path, not the
    // bare name, and the engines file on disk already has it.
    table->selectRow(1);
    EXPECT_EQ(evalOption()->valueString, (folder + "/b.nnue").toStdString());
    EXPECT_TRUE(enginesText().contains((folder + "/b.nnue").toUtf8())) << enginesText().toStdString();

    // Another folder left empty: nothing listed, nothing to fetch.
    dlg.findChild<QRadioButton*>("specificFolderRB")->click();
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_FALSE(dlg.findChild<QPushButton*>("dlBtn")->isEnabled());
    EXPECT_EQ(dlg.findChild<QLabel*>("infoLabel")->text(), "The folder must not be empty");
    // Back to the engine's folder before names are tried. With an empty folder the button is
    // disabled whatever the name is, and the checks below would prove nothing.
    dlg.findChild<QRadioButton*>("sfFolderRB")->click();

    // Typed names are file names, nothing else.
    auto* name = dlg.findChild<QLineEdit*>("lineEdit");
    // Parent steps, subfolders and absolute paths are refused, and so are a wrong suffix and a
    // suffix with no name before it.
    for (const char* bad : {"../x.nnue", "a/b.nnue", "/etc/x.nnue", "net.bin", ".nnue"}) {
        name->setText(bad);
        EXPECT_FALSE(dlg.findChild<QPushButton*>("dlBtn")->isEnabled()) << bad;
    }
    // A well-formed name enables the button again, so it was the names that disabled it.
    name->setText("nn-0123456789ab.nnue");
    EXPECT_TRUE(dlg.findChild<QPushButton*>("dlBtn")->isEnabled());
}

TEST_F(NnNetDlgTest, StockfishNetworkFetchedByNameAndDamagedOneRefused)
{
    const std::string stockfish = qvgtest::findProgram("stockfish");
    if (stockfish.empty()) GTEST_SKIP() << "no stockfish";
    qvgtest::TempDir site;
    const QString good = QString::fromStdString(site.path()) + "/good";
    const QString bad = QString::fromStdString(site.path()) + "/bad";
    QDir().mkpath(good);
    QDir().mkpath(bad);
    QProcess sf;
    // Without a file name export_net writes the network into the working directory under its own
    // name, so the process has to run in the good folder.
    sf.setWorkingDirectory(good);
    sf.start(QString::fromStdString(stockfish), QStringList());
    sf.write("export_net\nquit\n");
    ASSERT_TRUE(sf.waitForFinished(60000));
    const QStringList nets = QDir(good).entryList({"nn-*.nnue"});
    ASSERT_EQ(nets.size(), 1);
    const QString net = nets.first();
    // Stockfish names a network after the first twelve hex digits of its SHA-256. The damaged copy
    // keeps the name, so its content no longer agrees with it.
    QFile::copy(good + "/" + net, bad + "/" + net);
    QFile damaged(bad + "/" + net);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // ReadWrite does not truncate, so one byte is overwritten in place and the size stays the
    // same; a check of length alone would not notice.
    damaged.seek(1000);
    damaged.write("\x7f");
    // Closed so that the changed byte is on disk before the mock serves the file.
    damaged.close();
    dltest::WebMock mock(QString::fromStdString(site.path()));

    const QString target = QString::fromStdString(dir.path()) + "/nets";
    QDir().mkpath(target);
    // Downloads go to a separate folder and not the engine's own.
    settings->sfnnue_mainfolder = false;
    settings->sfnnue_folder = target;
    struct Case {
        const char* where;
        bool ok;
    } cases[] = {{"/rate/200/bad/", false}, {"/rate/200/good/", true}};
    // The damaged network comes first, while the target is still empty. After the good one a file
    // of that name would be there, and its absence could not be checked.
    for (const Case& c : cases) {
        settings->sfnnue_site = mock.httpUrl(c.where);
        DownloadNNNetDlg dlg(registered, evalOption(), false, nullptr);
        dlg.findChild<QLineEdit*>("lineEdit")->setText(net);
        auto* info = dlg.findChild<QLabel*>("infoLabel");
        dlg.findChild<QPushButton*>("dlBtn")->click();
        // All three closing messages end the wait, so a wrong outcome fails at the checks below
        // with its reason and not by running out of time.
        ASSERT_TRUE(dltest::waitFor(
            [&]() { return info->text() == "Downloaded" || info->text() == "Download failed" || info->text().endsWith(" exists"); },
            120000))
            << info->text().toStdString();
        EXPECT_EQ(QFile::exists(target + "/" + net), c.ok) << c.where;
        // The partial file must be gone after a refusal as well as after a success.
        EXPECT_FALSE(QFile::exists(target + "/" + net + ".part")) << c.where;
        if (c.ok) { EXPECT_EQ(evalOption()->valueString, (target + "/" + net).toStdString()); }
    }
}

// A network sent without its length (chunked): the progress shown is a
// percentage or nothing, never the count of bytes.
TEST_F(NnNetDlgTest, ProgressOfABodyWithoutLengthIsNoByteCount)
{
    qvgtest::TempDir site;
    touch(QString::fromStdString(site.path()) + "/big.nnue", QByteArray(400000, 'n'));
    dltest::WebMock mock(QString::fromStdString(site.path()));
    const QString target = QString::fromStdString(dir.path()) + "/nets";
    QDir().mkpath(target);
    settings->sfnnue_mainfolder = false;
    settings->sfnnue_folder = target;
    settings->sfnnue_site = mock.httpUrl("/chunkrate/2/");
    DownloadNNNetDlg dlg(registered, evalOption(), false, nullptr);
    dlg.findChild<QLineEdit*>("lineEdit")->setText("big.nnue");
    // The spy is attached before the click so that early messages are recorded too.
    QSignalSpy shown(&dlg, &DownloadNNNetDlg::signalShowMsg);
    dlg.findChild<QPushButton*>("dlBtn")->click();
    // Gives the first closing message, or an empty string while the download is still running.
    auto ended = [&]() {
        for (const QList<QVariant>& message : shown)
            if (message.at(0).toString() == "Downloaded" || message.at(0).toString() == "Download failed")
                return message.at(0).toString();
        return QString();
    };
    ASSERT_TRUE(dltest::waitFor([&]() { return !ended().isEmpty(); }, 60000));
    EXPECT_EQ(ended(), "Downloaded");
    for (const QList<QVariant>& message : shown) {
        const QString text = message.at(0).toString();
        // "Downloading " is 12 characters long, so mid(12) is what follows it. A bare byte count
        // such as 65536 would be over 100 and fail; an empty rest converts to 0 and passes, as a
        // message may come without a percentage.
        if (!text.startsWith("Downloading ")) continue;
        const int percent = text.mid(12).toInt();
        EXPECT_TRUE(percent >= 0 && percent <= 100) << text.toStdString();
    }
}

}  // namespace
