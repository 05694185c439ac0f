// Adding a book file to a book manager: an encrypted ".db3" book brings up
// the key prompt unless its key is stored; the typed key is offered again
// by the next prompt and stored only when the book was added.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

#include "app/dialogs/passdlg.h"
#include "book/manager/bookmng.h"
#include "common/filehooks.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "prefs/books/bookinstaller.h"

using quorvel::ChessVariant;

namespace {

class BookInstallTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        PassDlg::forgetRecentKey();
    }

    QString file(const char* name, const std::string& bytes)
    {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return QString::fromStdString(dir.file(name));
    }

    // Answers the next key prompt: types the key (unless empty), sets the
    // store box and presses OK, or Cancel.
    QPointer<QTimer> answer(const QString& key, bool store, bool ok)
    {
        return qvgtest::whenShown<PassDlg>([this, key, store, ok](PassDlg* dlg) {
            ++prompts;
            auto* keyEdit = dlg->findChild<QLineEdit*>("textEdit");
            auto* storeBox = dlg->findChild<QCheckBox*>("storeCheckBox");
            shownText = keyEdit->text();
            storeTicked = storeBox->isChecked();
            if (!key.isEmpty()) keyEdit->setText("  " + key + "\t");
            storeBox->setChecked(store);
            dlg->findChild<QDialogButtonBox*>("buttonBox")
                ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
    }

    int prompts = 0;
    QString shownText;
    bool storeTicked = false;
};

const std::string notSqlite = std::string("\x8a\x13\xfe\x01 scrambled pages of a book", 30);

TEST_F(BookInstallTest, OnlyAnEncryptedDb3FileNeedsAKey)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"book.bin", notSqlite},
        {"plain.zlv.db3", std::string("SQLite format 3\0", 16) + std::string(84, '\0')},
        {"book.pgn", "1. e4 e5 *\n"},
    };
    for (const Case& c : cases) {
        QString key = "old";
        bool store = true;
        EXPECT_FALSE(BookInstaller::getPathEncryptKey(file(c.name, c.bytes), key, store)) << c.name;
        EXPECT_TRUE(key.isEmpty());
        EXPECT_FALSE(store);
    }
    EXPECT_EQ(prompts, 0);
}

TEST_F(BookInstallTest, TheStoredKeyIsTakenWithoutAsking)
{
    const QString path = file("secret.ZLV.DB3", notSqlite);
    settings->storeEncryptKey(path, "kept key");
    QString key;
    bool store = true;
    const auto watcher = answer("typed", true, true);
    EXPECT_TRUE(BookInstaller::getPathEncryptKey(path, key, store));
    qvgtest::stopWatching(watcher);
    EXPECT_EQ(key, "kept key");
    EXPECT_FALSE(store);
    EXPECT_EQ(prompts, 0);
}

TEST_F(BookInstallTest, ThePromptGivesTheTrimmedKeyAndOffersItAgain)
{
    const QString path = file("secret.zlv.db3", notSqlite);
    QString key;
    bool store = false;
    answer("first key", true, true);
    EXPECT_TRUE(BookInstaller::getPathEncryptKey(path, key, store));
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(shownText.isEmpty());
    EXPECT_TRUE(storeTicked);   // offered ticked
    EXPECT_EQ(key, "first key");
    EXPECT_TRUE(store);

    // The next prompt shows the key typed last, also after a Cancel.
    answer(QString(), true, false);
    EXPECT_FALSE(BookInstaller::getPathEncryptKey(path, key, store));
    EXPECT_EQ(shownText, "first key");
    EXPECT_TRUE(key.isEmpty());
    EXPECT_FALSE(store);
    answer(QString(), false, true);
    EXPECT_TRUE(BookInstaller::getPathEncryptKey(path, key, store));
    EXPECT_EQ(shownText, "first key");
    EXPECT_EQ(key, "first key");
    EXPECT_FALSE(store);
    EXPECT_EQ(prompts, 3);
    EXPECT_TRUE(settings->getEncryptKey(path).isEmpty());   // the prompt itself stores nothing
}

TEST_F(BookInstallTest, AKeyIsStoredOnlyForABookThatWasAdded)
{
    quorvel::BookMng manager;
    // Nothing can read this file: the book is refused and the key forgotten,
    // whether the prompt was answered or cancelled.
    const QString broken = file("broken.zlv.db3", notSqlite);
    answer("typed key", true, true);
    EXPECT_FALSE(BookInstaller::installBook(ChessVariant::standard, manager, broken));
    answer(QString(), true, false);
    EXPECT_FALSE(BookInstaller::installBook(ChessVariant::standard, manager, broken));
    EXPECT_EQ(prompts, 2);
    EXPECT_TRUE(settings->getEncryptKey(broken).isEmpty());
    EXPECT_EQ(manager.bookCnt(ChessVariant::standard), 0);

    // A Polyglot book goes in without a prompt; a second time it is refused.
    std::string entry(16, '\0');
    entry[9] = 1;   // weight
    const QString bin = file("one.bin", entry);
    EXPECT_TRUE(BookInstaller::installBook(ChessVariant::standard, manager, bin));
    EXPECT_FALSE(BookInstaller::installBook(ChessVariant::standard, manager, bin));
    EXPECT_EQ(manager.bookCnt(ChessVariant::standard), 1);
    EXPECT_EQ(prompts, 2);
}

}  // namespace
