// Opening a database that may be encrypted: which files need a key, the
// stored key taken without a prompt, a wrong stored key that brings the
// prompt back, Cancel, and a typed key stored only once the file opened as
// a known kind. The encrypted file is made by the builder dialog and read
// with the sqlcipher shell.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <fstream>

#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "dbui/main/dbbuilderdlg.h"
#include "gamedb/dbread.h"
#include "keysfixture.h"
#include "uikit/paths/patheditwidget.h"

namespace {

class KeysOpen : public keystest::KeysFixture {
protected:
    // A game database of three games, keyed with "right key", made by the
    // builder dialog.
    QString keyedDatabase()
    {
        const QString pgn = path("keyed.pgn");
        std::ofstream out(pgn.toStdString());
        for (int i = 0; i < 3; i++) out << "[White \"W" << i << "\"]\n[Result \"*\"]\n\n1. e4 e5 *\n\n";
        out.close();
        const QString db = path("keyed.kelbo.db3");
        DbBuilderDlg builder(nullptr);
        for (auto [name, text] : {std::pair{"inputPathEditWdget", pgn}, std::pair{"outputPathEditWdget", db}}) {
            auto* box = builder.findChild<PathEditWidget*>(name);
            box->findChild<QLineEdit*>("lineEdit")->setText(text);
            emit box->signalEditingFinished();
        }
        builder.findChild<QCheckBox*>("modeCheckBox")->setChecked(true);
        builder.findChild<QPlainTextEdit*>("encryptTextEdit")->setPlainText("right key");
        QSignalSpy ended(&builder, &DbBuilderDlg::signalBuildEnded);
        builder.findChild<QPushButton*>("processBtn")->click();
        EXPECT_TRUE(qvgtest::waitFor([&] { return ended.count() > 0; }, 60000));
        return db;
    }

    // The prompt answered with a key, the store box set, OK.
    void answerWith(qvgtest::PromptRecorder& recorder, const QString& key, bool store)
    {
        recorder.onDialog = [key, store](QDialog* dialog) {
            dialog->findChild<QLineEdit*>("textEdit")->setText(key);
            dialog->findChild<QCheckBox*>("storeCheckBox")->setChecked(store);
            return int(QDialog::Accepted);
        };
    }

    // Opens as the database window does: the answer's key, then keepKey.
    bool openWith(const QString& db, const DbKeyAnswer& answer)
    {
        bool ok = false;
        if (!answer.cancelled) {
            kelbo::DbRead reader;
            ok = reader.openKELBO(db, answer.key);
        }
        PassDlg::keepKey(db, answer, ok);
        return ok;
    }
};

}  // namespace

TEST_F(KeysOpen, OnlyAnEncryptedDb3FileNeedsAKey)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipher);
    const QString db = keyedDatabase();
    QProcess shell;
    shell.start(QString::fromStdString(cipher), {"-batch", db});
    shell.write("PRAGMA key = 'right key';\nSELECT count(*) FROM Games;\n");
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), QString("3"));

    const QString upper = path("KEYED.KELBO.DB3");
    QFile::copy(db, upper);
    const QString plain = path("plain.db3");
    std::ofstream(plain.toStdString(), std::ios::binary) << std::string("SQLite format 3\0", 16) << std::string(84, '\0');
    qvgtest::PromptRecorder recorder;
    EXPECT_FALSE(PassDlg::askKey(nullptr, plain).needsKey);
    EXPECT_FALSE(PassDlg::askKey(nullptr, path("keyed.pgn")).needsKey);
    EXPECT_EQ(recorder.seen.size(), 0u);
    const DbKeyAnswer a = PassDlg::askKey(nullptr, upper);   // any case of ".db3"
    EXPECT_TRUE(a.needsKey);
    EXPECT_EQ(recorder.count(prompts::Kind::dialog), 1);
}

TEST_F(KeysOpen, AStoredKeyOpensWithoutPrompt)
{
    const QString db = keyedDatabase();
    settings->storeEncryptKey(db, "right key");
    qvgtest::PromptRecorder recorder;
    const DbKeyAnswer a = PassDlg::askKey(nullptr, db);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_FALSE(a.typed);
    EXPECT_TRUE(openWith(db, a));
    // The key for exactly that path only.
    EXPECT_TRUE(settings->getEncryptKey(db + " ").isEmpty());
}

TEST_F(KeysOpen, AWrongStoredKeyAsksAgainAndTheTickedKeyReplacesIt)
{
    const QString db = keyedDatabase();
    settings->storeEncryptKey(db, "wrong key");
    qvgtest::PromptRecorder recorder;
    DbKeyAnswer a = PassDlg::askKey(nullptr, db);
    EXPECT_TRUE(recorder.seen.empty());
    ASSERT_FALSE(openWith(db, a));
    EXPECT_EQ(settings->getEncryptKey(db), QString("wrong key"));   // a failed open stores nothing

    answerWith(recorder, "right key", true);
    a = PassDlg::askKey(nullptr, db, true);
    EXPECT_EQ(recorder.count(prompts::Kind::dialog), 1);
    EXPECT_TRUE(openWith(db, a));
    EXPECT_EQ(settings->getEncryptKey(db), QString("right key"));
    EXPECT_FALSE(iniText().contains("right key"));
}

TEST_F(KeysOpen, CancelOpensNothingAndRemembersNothing)
{
    const QString db = keyedDatabase();
    qvgtest::PromptRecorder recorder;   // rejects the prompt
    recorder.onDialog = [](QDialog* dialog) {
        dialog->findChild<QLineEdit*>("textEdit")->setText("typed then cancelled");
        return int(QDialog::Rejected);
    };
    const DbKeyAnswer a = PassDlg::askKey(nullptr, db);
    EXPECT_TRUE(a.cancelled);
    EXPECT_TRUE(a.key.isEmpty());
    EXPECT_FALSE(openWith(db, a));
    EXPECT_TRUE(settings->getEncryptKey(db).isEmpty());
    recorder.onDialog = [](QDialog* dialog) {
        EXPECT_TRUE(dialog->findChild<QLineEdit*>("textEdit")->text().isEmpty());
        return int(QDialog::Rejected);
    };
    PassDlg::askKey(nullptr, db);
}

TEST_F(KeysOpen, ATypedKeyIsStoredOnlyWhenTickedAndTheFileOpened)
{
    const QString db = keyedDatabase();
    qvgtest::PromptRecorder recorder;
    struct Case {
        const char* key;
        bool ticked;
        bool opens;
        const char* stored;
    };
    for (const Case& c : {Case{"wrong key", true, false, ""}, Case{"right key", false, true, ""},
                          Case{"  right key  ", true, true, "right key"}}) {
        SCOPED_TRACE(c.key);
        answerWith(recorder, c.key, c.ticked);
        const DbKeyAnswer a = PassDlg::askKey(nullptr, db);
        EXPECT_TRUE(a.typed);
        EXPECT_EQ(openWith(db, a), c.opens);
        EXPECT_EQ(settings->getEncryptKey(db), QString(c.stored));
    }
}
