// The token goes only over verified HTTPS: the mock's certificate, made by
// openssl for this test, is trusted through the bots' CA file alone;
// untrusted, nothing is logged in; plain HTTP leaves only for this machine.
#include "botfixture.h"

using namespace bottest;

namespace {

class BotTls : public BotFixture {};

TEST_F(BotTls, OnlyATrustedCertificateCarriesTheToken)
{
    const std::string openssl = qvgtest::findProgram("openssl");
    if (openssl.empty()) GTEST_SKIP() << "openssl missing";
    const QString cert = QString::fromStdString(dir.file("cert.pem"));
    const QString key = QString::fromStdString(dir.file("key.pem"));
    QProcess req;
    req.start(QString::fromStdString(openssl),
              {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
               "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    ASSERT_TRUE(req.waitForFinished(60000));
    ASSERT_EQ(req.exitCode(), 0);
    startMock({"--cert", cert, "--key", key});
    if (HasFatalFailure()) return;
    // Control requests go over TLS too: the helper trusts the certificate.
    settings->lichess_bot_base_url = mock->base("https");

    libotMng.caFile = cert;
    LiBot* bot = addBot("alpha", "tok-a");
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return bot->eventStream != nullptr && bot->state == LibotState::ready; }, 20000))
        << lines.join(" | ").toStdString();
    bot->logout();

    // Without the trust a server with that certificate gets nothing (a
    // second one: a verified connection stays verified while it is open).
    MockBot other({"--cert", cert, "--key", key});
    ASSERT_GT(other.port, 0);
    other.account("tok-a", "alpha", "BOT");
    settings->lichess_bot_base_url = other.base("https");
    libotMng.caFile.clear();
    lines.clear();
    bot->login();
    ASSERT_TRUE(waitUntil([&] { return !bot->online; }, 20000)) << "an unverified server got the token";
    EXPECT_TRUE(logged("[red]"));
    EXPECT_TRUE(other.log().isEmpty());

    // Plain HTTP to another machine never carries the token.
    settings->lichess_bot_base_url = "http://192.0.2.1/";
    lines.clear();
    bot->login();
    EXPECT_TRUE(logged("not a secure address"));
}

}  // namespace
