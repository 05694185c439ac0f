// A bot's token in the desktop's real credential store: a private D-Bus
// session with its own gnome-keyring in a scratch home. A child run of this
// test program reads a bots file of an earlier version (token in clear),
// moves the token into the store and logs the bot in against nothing; then
// secret-tool finds the token, and no file of the configuration folder, no
// backup, no log and no output holds it.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

#include "botfixture.h"
#include "uikit/settings/secretstore.h"

namespace {

const char* const keyringToken = "lip_KeyringCheck7Token";

bool anyFileHolds(const QString& folder, const QByteArray& text, QString* where)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) {
            *where = it.filePath();
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(BotKeyring, ALegacyTokenMovesIntoGnomeKeyringAndNowhereElse)
{
    qvgtest::ensureGuiApp();
    const QString dbus = QStandardPaths::findExecutable("dbus-run-session");
    const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
    const QString secretTool = QStandardPaths::findExecutable("secret-tool");
    if (dbus.isEmpty() || keyring.isEmpty() || secretTool.isEmpty()) {
        GTEST_SKIP() << "dbus-run-session, gnome-keyring-daemon or secret-tool not installed";
    }
    qvgtest::TempDir dir;
    const QString home = QString::fromStdString(dir.file("home"));
    const QString runtime = QString::fromStdString(dir.file("run"));
    const QString config = QString::fromStdString(dir.file("config")) + "/";
    for (const QString& d : {home, runtime, config}) QDir().mkpath(d);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        QFile bots(config + "quorvelbots.json");
        ASSERT_TRUE(bots.open(QIODevice::WriteOnly));
        bots.write(QString(R"({"libots":[{"name":"kb","token":"%1","engineName":"stockfish","autoTimer":true}]})")
                       .arg(keyringToken)
                       .toUtf8());
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QVG_KEYRING_CONFIG", config);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    const QString script =
        "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || "
        "{ echo 'keyring=failed'; exit 0; }; "
        "\"$0\" --gtest_also_run_disabled_tests --gtest_filter='BotKeyringChild.*' || echo 'child=failed'; "
        "echo '--- store'; secret-tool search --all --unlock server QuorvelGUI 2>&1";
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(dbus, {"--", "sh", "-c", script, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(p.waitForStarted(5000));
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        FAIL() << "the Secret Service session did not finish in time";
    }
    const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
    if (out.contains("keyring=failed")) GTEST_SKIP() << "no Secret Service could be started here";
    const int split = out.indexOf("--- store");
    ASSERT_GE(split, 0);
    const QByteArray child = out.left(split), store = out.mid(split);
    // Nothing of the token is printed by this test: only whether it was found.
    EXPECT_TRUE(child.contains("[  PASSED  ] 1 test")) << "child run failed";
    EXPECT_FALSE(child.contains(keyringToken)) << "the child's output holds the token";
    EXPECT_TRUE(store.contains(keyringToken)) << "secret-tool does not find the token";
    EXPECT_TRUE(store.contains("lichess-bot/")) << "the entry is not the bot's";
    QString where;
    EXPECT_FALSE(anyFileHolds(config, keyringToken, &where)) << "found in " << where.toStdString();
    EXPECT_TRUE(QFile::exists(config + "quorvelbots.json"));
    EXPECT_TRUE(QFile::exists(config + "libot-kb.log")) << "no network log was written";
}

// The child of the test above: run only inside its D-Bus session.
TEST(BotKeyringChild, DISABLED_MovesTheTokenAndLogsIn)
{
    const char* folder = std::getenv("QVG_KEYRING_CONFIG");
    if (!folder) GTEST_SKIP() << "run by BotKeyring only";
    qvgtest::ensureGuiApp();
    qvgtest::installFileHooks();
    mainConfigPath = QString::fromLocal8Bit(folder);
    {
        Settings settings(mainConfigPath + "QuorvelGUI.ini", std::make_unique<KeychainSecretStore>());
        settings.lichess_bot_logmode = true;
        // Nothing listens there: the requests fail, their lines are logged.
        settings.lichess_bot_base_url = "http://127.0.0.1:9/";
        libotMng.setJsonPath(getConfigFilePath(BotsJson).toStdString());
        ASSERT_TRUE(libotMng.loadBots());
        ASSERT_EQ(libotMng.bots.size(), 1);
        LiBot* bot = libotMng.bots.first();
        EXPECT_EQ(bot->token, QString::fromLatin1(keyringToken));
        EXPECT_TRUE(settings.secretStoreProblem().isEmpty());
        settings.save();
        bot->login();
        bottest::waitUntil([] { return false; }, 1500);
        bot->logout();
        libotMng.shutdown();
    }
    // A later start finds it in the store.
    Settings again(mainConfigPath + "QuorvelGUI.ini", std::make_unique<KeychainSecretStore>());
    ASSERT_TRUE(libotMng.loadBots());
    ASSERT_EQ(libotMng.bots.size(), 1);
    EXPECT_EQ(libotMng.bots.first()->token, QString::fromLatin1(keyringToken));
    libotMng.shutdown();
}
