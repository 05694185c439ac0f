// The bots file: a token of an older file moves into the credential store
// and leaves no file (nor backup) holding it; entries read back whole.
#include <QDir>
#include <QFile>

#include <json/value.h>

#include <string>
#include <vector>

#include "botfixture.h"
#include "core/base/damagedfiles.h"
#include "core/base/jsonsavable.h"

using namespace bottest;

namespace {

class BotsFile : public BotFixture {};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(BotsFile, ALegacyTokenMovesIntoTheStoreAndNoFileKeepsIt)
{
    const QString path = getConfigFilePath(BotsJson);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"libots":[{"name":"alpha","token":"lip_SECRET123","engineName":"sf",)"
                   R"("timer":{"mode":"standard","depth":7}},{"name":"","token":"x","engineName":"sf"}]})");
    }
    // A backup of the older file is there too.
    ASSERT_TRUE(QFile::copy(path, path + ".bk"));
    ASSERT_TRUE(libotMng.loadBots());
    ASSERT_EQ(libotMng.bots.size(), 1);
    LiBot* bot = libotMng.bots.first();
    EXPECT_EQ(bot->token, "lip_SECRET123");
    EXPECT_TRUE(bot->autoTimer);
    EXPECT_FALSE(bot->chatMode);
    EXPECT_EQ(bot->timer.timeController.mode, quorvel::TimeControlMode::depth);
    EXPECT_EQ(settings->getSecret(bot->secretName()), "lip_SECRET123");
    // Without "chat" the built-in templates come, written at once.
    EXPECT_EQ(libotMng.chatStartMsgs.size() + libotMng.chatReplyMsgs.size() + libotMng.chatEndMsgs.size(), 10);
    for (const QString& name : QDir(mainConfigPath).entryList(QDir::Files)) {
        EXPECT_FALSE(readAll(mainConfigPath + name).contains("lip_SECRET123")) << name.toStdString();
    }

    // Read again, the bot comes back with its token from the store.
    ASSERT_TRUE(libotMng.loadBots());
    ASSERT_EQ(libotMng.bots.size(), 1);
    EXPECT_EQ(libotMng.bots.first()->token, "lip_SECRET123");
    // Deleting the bot removes its token from the store.
    const QString secret = libotMng.bots.first()->secretName();
    libotMng.deleteLibotAt(0);
    EXPECT_TRUE(settings->getSecret(secret).isEmpty());
}

TEST_F(BotsFile, ANetworkLogFileNameKeepsOnlyPlainCharacters)
{
    LiBot* bot = addBot("../a b/c", "tok");
    EXPECT_TRUE(bot->networkLogPath().endsWith("/libot-___a_b_c.log")) << bot->networkLogPath().toStdString();
    EXPECT_EQ(QFileInfo(bot->networkLogPath()).dir().absolutePath(), QDir(mainConfigPath).absolutePath());
}

}  // namespace

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

Json::Value parsed(const QByteArray& bytes)
{
    Json::Value json;
    std::string errors;
    quorvel::JsonSavable::loadFromJsonString(bytes.toStdString(), json, errors);
    return json;
}

// A damaged bots file: what can be read is kept, the user is told which file
// and what was wrong, and a copy of the file as it was stays beside it after
// the next save. Each case has a configuration folder of its own (a file is
// told of once a run).
TEST_F(BotsFile, ADamagedFileKeepsWhatReadsAndACopyOfItself)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int bots;              // read and kept
        const char* told;      // in the note
    };
    const Case cases[] = {
        {"zero bytes", "", 0, "No bot could be read"},
        {"cut mid-object", R"({"libots":[{"name":"a","key":"k1","engineName":"sf"},{"name":"b")", 0,
         "No bot could be read"},
        {"not JSON at all", "[settings]\nname=a\n\x01\x02", 0, "No bot could be read"},
        {"an array for the document", R"([{"name":"a","key":"k1","engineName":"sf"}])", 0, "not a JSON object"},
        {"a text for the list", R"({"libots":"a","chat":{}})", 0, "\"libots\" is not a list"},
        {"entries of the wrong kind", R"({"libots":[5,{"name":"a","key":"k1","engineName":"sf"}],"chat":{}})", 1,
         "1 bot was read and kept; 1 could not be read"},
        {"members of the wrong kind",
         R"({"libots":[{"name":"a","key":"k1","engineName":"sf","gameCnt":"many","autoTimer":"no","timer":3}],)"
         R"("chat":{}})",
         1, "bot 1: \"gameCnt\" is not an integer; \"timer\" is not an object; \"autoTimer\" is not true or false"},
        {"a huge and a negative count",
         R"({"libots":[{"name":"a","key":"k1","engineName":"sf","gameCnt":1e300},)"
         R"({"name":"b","key":"k2","engineName":"sf","gameCnt":-5}],"chat":{}})",
         2, "bot 1: \"gameCnt\" is not an integer"},
        {"chat of the wrong kinds", R"({"libots":[],"chat":{"start":[1,"hi"],"end":"bye","pvMode":"on"}})", 0,
         "chat: \"pvMode\" is not true or false; an entry of \"start\" is not a text; \"end\" is not a list"},
    };
    const QString base = mainConfigPath;
    quorvel::takeDamagedFileNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mainConfigPath = base + QString::number(&c - cases) + "/";
        ASSERT_TRUE(QDir().mkpath(mainConfigPath));
        const QString path = getConfigFilePath(BotsJson);
        libotMng.setJsonPath(path.toStdString());
        writeFile(path, c.bytes);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        libotMng.loadBots();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(libotMng.bots.size(), c.bots);
        const std::vector<std::string> notes = quorvel::takeDamagedFileNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(path.toStdString()), std::string::npos) << notes[0];
        EXPECT_NE(notes[0].find(c.told), std::string::npos) << notes[0];

        // Saved twice (the second save's backup is the first save's file):
        // the copy beside it still holds the damaged bytes.
        ASSERT_TRUE(libotMng.saveToJsonFile(true));
        ASSERT_TRUE(libotMng.saveToJsonFile(true));
        const QStringList copies = QDir(mainConfigPath).entryList({"quorvelbots.json.2*.bk"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << copies.join(",").toStdString();
        EXPECT_EQ(readFile(mainConfigPath + copies[0]), c.bytes);
        // What was kept is in the new file.
        ASSERT_TRUE(libotMng.loadBots());
        EXPECT_EQ(libotMng.bots.size(), c.bots);
        EXPECT_TRUE(quorvel::takeDamagedFileNotes().empty());
    }
    mainConfigPath = base;
}

// A file of a newer version: the members this one does not know come back
// unchanged through a load and a save; a sound file is not told of.
TEST_F(BotsFile, MembersOfANewerVersionSurviveALoadAndASave)
{
    const QString path = getConfigFilePath(BotsJson);
    writeFile(path, R"({"libots":[{"name":"a","key":"k1","engineName":"sf","gameCnt":4,"rating":{"blitz":[1,2]}}],)"
                    R"("chat":{"start":["hi"],"emoji":true},"theme":"dark","version":9})");
    quorvel::takeDamagedFileNotes();
    ASSERT_TRUE(libotMng.loadBots());
    EXPECT_TRUE(quorvel::takeDamagedFileNotes().empty());
    ASSERT_EQ(libotMng.bots.size(), 1);
    EXPECT_EQ(libotMng.bots.first()->gameCnt, 4);
    libotMng.bots.first()->gameCnt = 5;
    ASSERT_TRUE(libotMng.saveToJsonFile(true));

    const Json::Value json = parsed(readFile(path));
    EXPECT_EQ(json["theme"], "dark");
    EXPECT_EQ(json["version"], 9);
    EXPECT_EQ(json["chat"]["emoji"], true);
    EXPECT_EQ(json["chat"]["start"][0], "hi");
    EXPECT_EQ(json["libots"][0]["rating"]["blitz"][1], 2);
    EXPECT_EQ(json["libots"][0]["gameCnt"], 5);
}

// Without a credential store (or on a machine whose store lacks the token) a
// bot has no token this run: it stays listed, and a save keeps it in the file.
TEST_F(BotsFile, ABotWhoseTokenCannotBeHadIsKept)
{
    const QString path = getConfigFilePath(BotsJson);
    const QByteArray bytes =
        R"({"libots":[{"name":"a","key":"k1","engineName":"sf","gameCnt":3}],"chat":{"start":["hi"]}})";
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the store fails" : "the store lacks the token");
        settings.reset();
        auto store = std::make_unique<MemorySecretStore>();
        store->failing = failing;
        settings = std::make_unique<Settings>(iniPath, std::move(store));
        writeFile(path, bytes);
        ASSERT_TRUE(libotMng.loadBots());
        ASSERT_EQ(libotMng.bots.size(), 1);
        EXPECT_TRUE(libotMng.bots.first()->token.isEmpty());
        EXPECT_FALSE(libotMng.bots.first()->isValid());
        ASSERT_TRUE(libotMng.saveToJsonFile(true));
        const Json::Value json = parsed(readFile(path));
        ASSERT_EQ(json["libots"].size(), 1u) << readFile(path).toStdString();
        EXPECT_EQ(json["libots"][0]["key"], "k1");
        EXPECT_EQ(json["libots"][0]["gameCnt"], 3);
        libotMng.shutdown();
    }
}

}  // namespace
