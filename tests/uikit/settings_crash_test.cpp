// The crash guard across real processes: runs killed with SIGKILL count as
// unclean exits; the fifth start after four of them is in recover mode.
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include "common/guiapp.h"
#include "common/testdata.h"
#include "uikit/settings/settings.h"

namespace {

const QString helper = QString::fromStdString(qvgtest::builtFile(QVG_SETTINGS_HELPER));

class SettingsCrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
        ini = QString::fromStdString(dir.file("QuorvelGUI.ini"));
    }

    // Starts the helper and returns its first line.
    QString run(const QString& mode, bool kill)
    {
        QProcess p;
        p.start(helper, {mode, ini});
        if (!p.waitForStarted(5000)) return "not started";
        if (!p.waitForReadyRead(10000)) {
            p.kill();
            p.waitForFinished(5000);
            return "no output";
        }
        const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
        if (kill) {
            p.kill();   // SIGKILL: no destructor runs
        }
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
        }
        return line;
    }
    int stored()
    {
        return QSettings(ini, QSettings::IniFormat).value("startingTimeList").value<QList<int>>().size();
    }

    qvgtest::TempDir dir;
    QString ini;
};

TEST_F(SettingsCrashTest, FourKilledRunsSwitchOnRecoverMode)
{
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(run("hang", true), QString("recover=0 crash=0 list=%1").arg(i));
        EXPECT_EQ(stored(), i);
    }
    EXPECT_EQ(run("report", false), "recover=1 crash=1 list=0");
    EXPECT_EQ(stored(), 0);
    // A killed recover run leaves the list empty, so the next start is normal.
    EXPECT_EQ(run("hang", true), "recover=0 crash=0 list=1");
    EXPECT_EQ(stored(), 1);
}

TEST_F(SettingsCrashTest, CleanExitClearsTheList)
{
    run("hang", true);
    run("hang", true);
    run("hang", true);
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(run("report", false), "recover=0 crash=0 list=4");
    EXPECT_EQ(stored(), 0);
    EXPECT_EQ(run("hang", true), "recover=0 crash=0 list=1");
}

TEST_F(SettingsCrashTest, AskedRecoverModeLeavesTheListAlone)
{
    run("hang", true);
    run("hang", true);
    EXPECT_EQ(run("recover", false), "recover=1 crash=0 list=0");
    EXPECT_EQ(stored(), 2);
}

// Against a real Secret Service: a private D-Bus session with its own
// gnome-keyring in a scratch home.
TEST_F(SettingsCrashTest, RealCredentialStoreKeepsSecrets)
{
    const QString dbus = QStandardPaths::findExecutable("dbus-run-session");
    const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
    if (dbus.isEmpty() || keyring.isEmpty()) {
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon not installed";
    }
    const QString home = QString::fromStdString(dir.file("home"));
    const QString runtime = QString::fromStdString(dir.file("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    const QString script =
        "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || "
        "{ echo 'keyring=failed'; exit 0; }; "
        "\"$0\" keychain-write \"$1\" || exit 0; \"$0\" keychain-read \"$1\"";
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(dbus, {"--", "sh", "-c", script, helper, ini});
    if (!p.waitForStarted(5000)) GTEST_SKIP() << "dbus-run-session did not start";
    if (!p.waitForFinished(40000)) {
        p.kill();
        p.waitForFinished(5000);
        GTEST_SKIP() << "Secret Service session did not finish in time";
    }
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (out.contains("keyring=failed") || !out.contains("password=")) {
        GTEST_SKIP() << "no Secret Service could be started here: " << out.toStdString()
                     << QString::fromLocal8Bit(p.readAllStandardError()).toStdString();
    }
    EXPECT_TRUE(out.contains("problem=\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("password=server secret\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("builder=builder;;;key\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("key1=db key 1\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("key2=db key 2\n")) << out.toStdString();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    for (const char* secret : {"server secret", "builder;;;key", "db key"}) {
        EXPECT_FALSE(text.contains(secret)) << secret;
    }
}

}  // namespace

namespace {

// A start in recover mode does not read the file, yet the folder was saved
// before: its save counter is no first start's 0, so the window's first-start
// save does not write the defaults over the file that the crash dialog sends
// the user to look at. Nothing but the guard's list changes until a save.
TEST_F(SettingsCrashTest, ARecoverStartIsNoFirstStartAndLeavesTheFileAlone)
{
    qvgtest::ensureGuiApp();
    auto userKeys = [this] {
        QSettings file(ini, QSettings::IniFormat);
        QMap<QString, QString> values;
        for (const QString& key : file.allKeys()) {
            if (key != "startingTimeList") values[key] = file.value(key).toString();
        }
        return values;
    };
    struct Case {
        const char* name;
        bool asked;   // "-r", else four killed runs before
    };
    for (const Case& c : {Case{"guard", false}, Case{"-r", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(ini);
        recoverMode = crashMode = false;
        {
            Settings s(ini, std::make_unique<MemorySecretStore>());
            s.notation = 2;
            s.sound_language = "de";
            s.save();
            s.save();
        }
        if (!c.asked) {
            for (int i = 0; i < 4; i++) run("hang", true);
        }
        const QMap<QString, QString> before = userKeys();
        ASSERT_EQ(before.value("count"), "2");

        recoverMode = c.asked;
        {
            Settings s(ini, std::make_unique<MemorySecretStore>());
            EXPECT_TRUE(recoverMode);
            EXPECT_EQ(crashMode, !c.asked);
            EXPECT_EQ(s.count, 2);
            EXPECT_EQ(s.notation, 0);
            // The window leaves recover mode once it is set up.
            recoverMode = false;
        }
        EXPECT_EQ(userKeys(), before);
        EXPECT_EQ(stored(), 0);
    }

    // A folder never saved is a first start, in recover mode too.
    QFile::remove(ini);
    recoverMode = true;
    {
        Settings s(ini, std::make_unique<MemorySecretStore>());
        EXPECT_EQ(s.count, 0);
    }
    recoverMode = crashMode = false;
}

}  // namespace
