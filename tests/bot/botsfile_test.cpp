// The bots file: a token of an older file moves into the credential store
// and leaves no file (nor backup) holding it; entries read back whole.
#include <QDir>
#include <QFile>

#include "botfixture.h"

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
