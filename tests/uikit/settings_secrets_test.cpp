// Users' secrets: kept in the credential store, never in the settings file;
// older files with clear values are migrated; recover mode and a missing
// store lose nothing.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <memory>

#include "common/guiapp.h"
#include "common/promptrecorder.h"
#include "common/testdata.h"
#include "uikit/settings/settings.h"

namespace {

// A restart is played by the pair open() and close(): the credential store is a MemorySecretStore
// handed over to the Settings object, so close() copies its secrets out before the object goes,
// and the next open() seeds a fresh store with them. Checks on secrets see the state of the last
// close(), checks on memory->secrets the live store.
class SettingsSecretsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        // Both flags are globals that outlive a test, and building a Settings object already
        // depends on recoverMode, so they must be down before the first open().
        recoverMode = crashMode = false;
        ini = QString::fromStdString(dir.file("QuorvelGUI.ini"));
    }
    void TearDown() override
    {
        recoverMode = crashMode = false;
    }

    // The notices told, with the warning sign, since the last look.
    int toldSinceLastLook()
    {
        // A prompt of another kind or sign fails the test; only notices are counted.
        int told = 0;
        for (const prompts::Prompt& prompt : recorder.seen) {
            EXPECT_EQ(prompt.kind, prompts::Kind::notice);
            EXPECT_EQ(prompt.sign, prompts::Sign::warning);
            if (prompt.kind == prompts::Kind::notice) {
                told++;
                message = prompt.text;
            }
        }
        // Clearing the recorder makes the next call count from here. message is left alone, so
        // after a call that returns 0 it still holds an older text.
        recorder.seen.clear();
        return told;
    }

    // With failing set, the store is down before the constructor runs, so the first read of the
    // file already meets it. memory only observes the store: the Settings object owns it, and the
    // pointer must not be used after close().
    std::unique_ptr<Settings> open(bool failing = false)
    {
        auto mem = std::make_unique<MemorySecretStore>();
        mem->secrets = secrets;
        mem->failing = failing;
        memory = mem.get();
        return std::make_unique<Settings>(ini, std::move(mem));
    }
    void close(std::unique_ptr<Settings>& s)
    {
        // Copied while the store still exists. A failing store is left out, so secrets keeps what
        // the last working run held.
        if (!memory->failing) secrets = memory->secrets;
        s.reset();
    }
    QByteArray fileBytes() const
    {
        QFile f(ini);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // w is destroyed on return, which flushes the key to disk before a Settings object is built on
    // the same file.
    void write(const QString& key, const QVariant& value)
    {
        QSettings w(ini, QSettings::IniFormat);
        w.setValue(key, value);
    }

    qvgtest::TempDir dir;
    QString ini;
    QMap<QString, QString> secrets;
    MemorySecretStore* memory = nullptr;
    qvgtest::PromptRecorder recorder;
    QString message;   // of the last notice
};

TEST_F(SettingsSecretsTest, NoSecretReachesTheFile)
{
    auto s = open();
    s->ics_password = "Pa55word";
    s->db_builder_encryptPass = "BuilderKey";
    s->db_builder_encryptPass_zlv = "ZlvKey";
    s->storeEncryptKey("/data/games.kelbo.db3", "DbKey");
    s->save();
    close(s);
    const QByteArray text = fileBytes();
    for (const char* secret : {"Pa55word", "BuilderKey", "ZlvKey", "DbKey"}) {
        EXPECT_FALSE(text.contains(secret)) << secret;
    }
    // In the store, the password of the settings page is filed under the prefix "settings:", while
    // a database key is filed under the bare path of its database. The list in the INI file holds
    // that path alone.
    EXPECT_EQ(secrets.value("settings:ics/password"), "Pa55word");
    EXPECT_EQ(secrets.value("/data/games.kelbo.db3"), "DbKey");
    s = open();
    EXPECT_EQ(s->ics_password, "Pa55word");
    EXPECT_EQ(s->db_builder_encryptPass_zlv, "ZlvKey");
    EXPECT_EQ(s->getEncryptKey("/data/games.kelbo.db3"), "DbKey");
    EXPECT_EQ(s->settings->value("Encryption/0").toString(), "/data/games.kelbo.db3");
}

// Named secrets (a bot's token, a server account's password) outlive the
// saves, whose sweep drops database keys no longer listed, and a restart.
TEST_F(SettingsSecretsTest, NamedSecretsSurviveSavesAndARestart)
{
    auto s = open();
    ASSERT_TRUE(s->storeSecret("lichess-bot/k1", "lip_TOKEN"));
    s->setIcsPassword("127.0.0.1:5000", "member", "icsPass");
    s->save();
    s->save();
    close(s);
    s = open();
    EXPECT_EQ(s->getSecret("lichess-bot/k1"), "lip_TOKEN");
    EXPECT_EQ(s->icsPassword("127.0.0.1:5000", "member"), "icsPass");
    // Passwords are filed by server and member together, so the same member on another server has
    // none.
    EXPECT_TRUE(s->icsPassword("other:5000", "member").isEmpty());
    s->removeSecret("lichess-bot/k1");
    // An empty password works as a removal: after the restart icsPassword() gives an empty text
    // again.
    s->setIcsPassword("127.0.0.1:5000", "member", QString());
    s->save();
    close(s);
    s = open();
    EXPECT_TRUE(s->getSecret("lichess-bot/k1").isEmpty());
    EXPECT_TRUE(s->icsPassword("127.0.0.1:5000", "member").isEmpty());
    close(s);
    EXPECT_FALSE(fileBytes().contains("lip_TOKEN"));
}

TEST_F(SettingsSecretsTest, OlderFileWithClearValuesIsMigrated)
{
    write("ics/password", "old pass");
    write("db-builder/encryptPass", "old key");
    write("Encryption/0", "/db/one.kelbo.db3;;;k1");
    // Only ";;;" parts path and key in the old form, so single semicolons stay in both halves:
    // path "/db/two;x.zlv.db3", key "k;2". The entry after it holds the separator twice, so where
    // its path ends is open; it gets no place in the map, which ends with 2 entries.
    write("Encryption/1", "/db/two;x.zlv.db3;;;k;2");
    write("Encryption/2", "/db/bad;;;a;;;b");
    auto s = open();
    EXPECT_EQ(s->ics_password, "old pass");
    EXPECT_EQ(s->db_builder_encryptPass, "old key");
    EXPECT_EQ(s->getEncryptKey("/db/one.kelbo.db3"), "k1");
    EXPECT_EQ(s->getEncryptKey("/db/two;x.zlv.db3"), "k;2");
    EXPECT_EQ(s->encryptKeyMap.size(), 2);
    // The key group is rewritten at once, without the clear keys.
    EXPECT_EQ(memory->secrets.value("/db/one.kelbo.db3"), "k1");
    s->save();
    close(s);
    const QByteArray text = fileBytes();
    EXPECT_FALSE(text.contains("old pass"));
    EXPECT_FALSE(text.contains("old key"));
    EXPECT_FALSE(text.contains("k1"));
    EXPECT_FALSE(text.contains("k;2"));
    EXPECT_FALSE(QSettings(ini, QSettings::IniFormat).contains("ics/password"));
    s = open();
    EXPECT_EQ(s->ics_password, "old pass");
    EXPECT_EQ(s->getEncryptKey("/db/two;x.zlv.db3"), "k;2");
}

TEST_F(SettingsSecretsTest, PathsWithSeparatorsComeBackWhole)
{
    const QString odd = "/db/a;;;b;c.kelbo.db3";
    auto s = open();
    s->storeEncryptKey(odd, "key;;;with;;;separators");
    s->storeEncryptKey("/db/plain.kelbo.db3", "p");
    // No save() stands between storing and closing: paths and keys have to come back without one.
    close(s);
    s = open();
    EXPECT_EQ(s->getEncryptKey(odd), "key;;;with;;;separators");
    EXPECT_EQ(s->getEncryptKey("/db/plain.kelbo.db3"), "p");
    EXPECT_EQ(s->encryptKeyMap.size(), 2);
}

TEST_F(SettingsSecretsTest, EmptyKeyRemoveAndCase)
{
    auto s = open();
    s->storeEncryptKey("/db/A.kelbo.db3", "a");
    s->storeEncryptKey("/db/B.kelbo.db3", "b");
    s->storeEncryptKey("/db/C.kelbo.db3", "c");
    // Paths are compared with their case, so the key of "A" is not found under "a".
    EXPECT_EQ(s->getEncryptKey("/db/a.kelbo.db3"), "");
    s->storeEncryptKey("/db/B.kelbo.db3", "");
    EXPECT_TRUE(s->encryptKeyMap.contains("/db/B.kelbo.db3"));
    EXPECT_FALSE(memory->secrets.contains("/db/B.kelbo.db3"));
    s->removeEncryptPath("/db/C.kelbo.db3");
    s->save();
    EXPECT_FALSE(memory->secrets.contains("/db/C.kelbo.db3"));
    s->settings->beginGroup("Encryption");
    // Only A is listed, as B has an empty key and C was removed. B stays in the map of this run
    // and is gone after the restart.
    EXPECT_EQ(s->settings->childKeys(), QStringList({"0"}));
    s->settings->endGroup();
    s->storeEncryptKey("/db/D.kelbo.db3", "d");
    s->storeEncryptKey("/db/E.kelbo.db3", "e");
    s->removeEncryptPath("/db/D.kelbo.db3");
    s->save();
    s->settings->beginGroup("Encryption");
    // D and E would have been entries 1 and 2. With D removed E moves up to 1, since a save
    // numbers the list without gaps.
    EXPECT_EQ(s->settings->childKeys(), QStringList({"0", "1"}));
    s->settings->endGroup();
    close(s);
    s = open();
    EXPECT_EQ(s->getEncryptKey("/db/B.kelbo.db3"), "");
    EXPECT_FALSE(s->encryptKeyMap.contains("/db/B.kelbo.db3"));
    EXPECT_EQ(s->getEncryptKey("/db/A.kelbo.db3"), "a");
    EXPECT_EQ(s->getEncryptKey("/db/E.kelbo.db3"), "e");
    EXPECT_EQ(secrets.size(), 2);
}

TEST_F(SettingsSecretsTest, WithoutACredentialStoreSecretsStayInMemory)
{
    write("Encryption/0", "/db/old.kelbo.db3;;;oldkey");
    // An entry in the newer form, a path without its key. The key cannot be read while the store
    // is down, so the path has to stay listed for a later run to find it.
    write("Encryption/1", "/db/stored.kelbo.db3");
    write("ics/password", "clear pass");
    auto s = open(true);
    s->db_builder_encryptPass = "new key";
    s->storeEncryptKey("/db/new.kelbo.db3", "fresh");
    s->save();
    s->save();
    EXPECT_EQ(toldSinceLastLook(), 1);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(s->secretStoreProblem(), message);
    EXPECT_EQ(s->getEncryptKey("/db/new.kelbo.db3"), "fresh");
    EXPECT_EQ(s->db_builder_encryptPass, "new key");
    close(s);
    const QByteArray text = fileBytes();
    EXPECT_FALSE(text.contains("new key"));
    EXPECT_FALSE(text.contains("fresh"));
    // What the file held is not thrown away: it has nowhere else to go.
    QSettings r(ini, QSettings::IniFormat);
    EXPECT_EQ(r.value("ics/password").toString(), "clear pass");
    QStringList entries;
    r.beginGroup("Encryption");
    for (const QString& k : r.childKeys()) entries << r.value(k).toString();
    EXPECT_TRUE(entries.contains("/db/old.kelbo.db3;;;oldkey"));
    EXPECT_TRUE(entries.contains("/db/stored.kelbo.db3"));
}

TEST_F(SettingsSecretsTest, AMissingStoreIsToldOncePerFolderAndAgainForANewSecret)
{
    write("ics/password", "clear pass");
    // Runs one after another on the same folder, each without a store.
    struct Run {
        const char* what;
        QString newKey;       // stored by the user in this run; empty: none
        int expectedTold;
    };
    // Each run builds a new object and a new store, so the fact that the user was told has to
    // outlast both. Storing the same key twice counts once: the run "a new key" stores "fresh" two
    // times, saves after each, and still expects 1.
    for (const Run& run : {Run{"first start", "", 1}, Run{"second start", "", 0}, Run{"third start", "", 0},
                           Run{"a new key", "fresh", 1}, Run{"a start after it", "", 0},
                           Run{"another key", "other", 1}}) {
        SCOPED_TRACE(run.what);
        toldSinceLastLook();
        auto s = open(true);
        s->save();
        if (!run.newKey.isEmpty()) {
            // Told when it is stored, once however often it is saved.
            s->storeEncryptKey("/db/new.kelbo.db3", run.newKey);
            s->save();
            s->storeEncryptKey("/db/new.kelbo.db3", run.newKey);
            s->save();
        }
        EXPECT_EQ(toldSinceLastLook(), run.expectedTold);
        // The problem can be asked for in a silent run too; only the notice is held back.
        EXPECT_FALSE(s->secretStoreProblem().isEmpty());
        close(s);
    }
    // A working store in between tells nothing, and a folder of its own is told again.
    toldSinceLastLook();
    auto working = open();
    working->save();
    close(working);
    EXPECT_EQ(toldSinceLastLook(), 0);
    ini = QString::fromStdString(dir.file("other.ini"));
    auto other = open(true);
    // The notice is out once the object is built: nothing was stored or saved on the new file yet.
    EXPECT_EQ(toldSinceLastLook(), 1);
}

TEST_F(SettingsSecretsTest, RecoverModeKeepsFileCopyAndStoredKeys)
{
    {
        auto s = open();
        s->ics_password = "keep me";
        s->notation = 2;
        s->storeEncryptKey("/db/x.kelbo.db3", "kx");
        s->storeEncryptKey("/db/y.kelbo.db3", "ky");
        s->setLangString(langStringMove, "%piece nach %to");
        s->save();
        close(s);
    }
    const QByteArray before = fileBytes();

    // Raised before open(), so the object starts from the defaults (notation 0, not the 2 just
    // saved) and an empty key list, while the file and the store still hold the old data.
    recoverMode = true;
    auto s = open();
    EXPECT_EQ(s->notation, 0);
    EXPECT_TRUE(s->encryptKeyMap.isEmpty());
    s->save();   // the first-start save of the main window
    recoverMode = false;
    s->storeEncryptKey("/db/z.kelbo.db3", "kz");
    s->save();
    // Asked for before close(), which destroys the object.
    const QString copy = s->recoverBackupPath();
    close(s);

    ASSERT_FALSE(copy.isEmpty());
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The key list was empty in recover mode, yet the saves must not sweep x and y out of the
    // store. After the restart both are listed again beside z.
    EXPECT_EQ(secrets.value("/db/x.kelbo.db3"), "kx");
    EXPECT_EQ(secrets.value("/db/y.kelbo.db3"), "ky");
    EXPECT_EQ(secrets.value("settings:ics/password"), "keep me");

    s = open();
    EXPECT_EQ(s->getEncryptKey("/db/x.kelbo.db3"), "kx");
    EXPECT_EQ(s->getEncryptKey("/db/y.kelbo.db3"), "ky");
    EXPECT_EQ(s->getEncryptKey("/db/z.kelbo.db3"), "kz");
    EXPECT_EQ(s->ics_password, "keep me");
    EXPECT_EQ(s->getLangString(langStringMove), "%piece nach %to");
}

}  // namespace
