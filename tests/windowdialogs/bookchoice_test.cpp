// The dropped-book dialog: what it shows for installed, plain and encrypted
// books, which keys it keeps, which books it installs for which variant, and
// a failed install, which says so and gives the path its previous key back.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/windowdialogs/bookchoicedlg.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "core/base/enums.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "common/formchild.h"

namespace {

// Drives BookChoiceDlg through its child widgets against the shared gameMng and tourMng, whose
// JSON paths are pointed at files in the fixture's directory. A test makes a book file with one of
// the helpers, opens the dialog on its path, and then looks at the managers' books, the JSON files
// or the stored keys. A helper that cannot make its file returns an empty path, and the test is
// skipped. Paths that were made are collected in added, so that TearDown can take the books out of
// the managers again.
class BookChoiceTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The current paths have to be read before setJsonPath replaces them, since TearDown puts
        // them back into managers that outlive the test.
        mainJson = gameMng.getJsonPath();
        tourJson = tourMng.getJsonPath();
        // An install writes its manager's JSON file, so both go into dir. The tests look for these
        // two names to tell whether anything was saved.
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        tourMng.setJsonPath(dir.file("quorveltour.json"));
    }
    void TearDown() override
    {
        // Each path is removed from both managers, whether or not the test installed it, so no
        // book is left for a later test. This happens while the managers still point at the test's
        // files, before the old paths return.
        for (const std::string& path : added) {
            gameMng.bookMng.removeByPath(path);
            tourMng.bookMng.removeByPath(path);
        }
        gameMng.setJsonPath(mainJson);
        tourMng.setJsonPath(tourJson);
        SettingsFixture::TearDown();
    }

    // A copy of the small Polyglot book under the given name.
    QString polyglotBook(const std::string& name)
    {
        const std::string source = qvgtest::dataPath("polyglot/lasker-trap.bin");
        if (source.empty()) return QString();
        const QString path = QString::fromStdString(dir.file(name));
        // The copy carries exactly the requested name, because the extension and its letter case
        // are part of what a test tries.
        QFile::copy(QString::fromStdString(source), path);
        added.push_back(path.toStdString());
        return path;
    }

    // A SQLite file made by sqlcipher, encrypted with the key when it has one.
    QString sqliteFile(const std::string& name, const QString& key)
    {
        const QString path = QString::fromStdString(dir.file(name));
        QProcess tool;
        tool.start("sqlcipher", {path});
        // A sqlcipher that does not start within five seconds is treated as not installed: the
        // empty path makes the caller skip.
        if (!tool.waitForStarted(5000)) return QString();
        QByteArray script;
        if (!key.isEmpty()) script += "PRAGMA key='" + key.toUtf8() + "';\n";
        script += "CREATE TABLE info(name TEXT);\nINSERT INTO info VALUES('book');\n.quit\n";
        tool.write(script);
        // Ends the tool's input, so that it cannot sit waiting for more statements.
        tool.closeWriteChannel();
        // A timeout, a non-zero exit code and a missing file all count as no book, and such a path
        // is not added to the list.
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0 || !QFile::exists(path)) return QString();
        added.push_back(path.toStdString());
        return path;
    }

    std::string mainJson, tourJson;
    // Filled by both helpers once a file has been made, and read only by TearDown.
    std::vector<std::string> added;
};

TEST_F(BookChoiceTest, PolyglotBookInstallsForBothManagersAsStandardChess)
{
    // The upper-case extension is deliberate input: the book must be accepted as Polyglot despite
    // it.
    const QString path = polyglotBook("LASKER.BIN");
    if (path.isEmpty()) GTEST_SKIP() << "reference data missing";
    BookChoiceDlg dialog(path);
    // The dialog is never shown here, so isVisible() would be false for all its children.
    // isHidden() tells which ones were hidden explicitly.
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(dialog, "encryptTextEdit")->isHidden());
    EXPECT_TRUE(dialog.forViewing());
    qvgtest::formChild<QCheckBox>(dialog, "viewCheckBox")->setChecked(false);
    qvgtest::formChild<QCheckBox>(dialog, "normalInstallCheckBox")->setChecked(true);
    qvgtest::formChild<QCheckBox>(dialog, "tourInstallCheckBox")->setChecked(true);
    // The installs run inside this click, so the managers can be checked right after it.
    qvgtest::formChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.forViewing());
    EXPECT_TRUE(gameMng.bookMng.existPath(quorvel::ChessVariant::standard, path.toStdString()));
    EXPECT_TRUE(tourMng.bookMng.existPath(quorvel::ChessVariant::standard, path.toStdString()));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("quorvelmain.json"))));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("quorveltour.json"))));

    // Installed for both: both boxes disabled and marked.
    BookChoiceDlg again(path);
    // The dialog looks the path up when it is built, so the installs made through the first dialog
    // show here without a click.
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(again, "normalInstallCheckBox")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(again, "tourInstallCheckBox")->isEnabled());
    EXPECT_EQ(qvgtest::formChild<QCheckBox>(again, "normalInstallCheckBox")->text(), "Install for normal games (installed)");
    EXPECT_EQ(qvgtest::formChild<QCheckBox>(again, "tourInstallCheckBox")->text(), "Install for tournament (installed)");
}

TEST_F(BookChoiceTest, CancelStoresAndInstallsNothing)
{
    const QString path = polyglotBook("cancel.bin");
    if (path.isEmpty()) GTEST_SKIP() << "reference data missing";
    BookChoiceDlg dialog(path);
    // Ticked so that there is an install for Cancel to drop; with no box ticked the checks below
    // would prove nothing.
    qvgtest::formChild<QCheckBox>(dialog, "normalInstallCheckBox")->setChecked(true);
    qvgtest::formChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(gameMng.bookMng.hasBook(path.toStdString()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("quorvelmain.json"))));
}

TEST_F(BookChoiceTest, PlainDatabaseBookHidesTheKey)
{
    const QString path = sqliteFile("plain.zlv.db3", QString());
    if (path.isEmpty()) GTEST_SKIP() << "sqlcipher not installed";
    BookChoiceDlg dialog(path);
    // The name ends in .zlv.db3 just like the encrypted books in the next tests, so the ending
    // alone cannot decide this.
    EXPECT_FALSE(dialog.isEncrypted());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dialog, "encryptLabel")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(dialog, "encryptTextEdit")->isHidden());
}

TEST_F(BookChoiceTest, EncryptedBookShowsItsStoredKeyMasked)
{
    const QString path = sqliteFile("secret.zlv.db3", "k3y");
    if (path.isEmpty()) GTEST_SKIP() << "sqlcipher not installed";
    // Differs from the file's real key "k3y", which shows that the field repeats the stored text
    // without trying it on the book. It must be stored before the dialog is built.
    settings->storeEncryptKey(path, "stored");
    BookChoiceDlg dialog(path);
    EXPECT_TRUE(dialog.isEncrypted());
    EXPECT_FALSE(qvgtest::formChild<QLineEdit>(dialog, "encryptTextEdit")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(dialog, "encryptTextEdit")->text(), "stored");
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(dialog, "encryptTextEdit")->echoMode(), QLineEdit::Password);
}

TEST_F(BookChoiceTest, KeysKeptOnlyWhenTypedAndNotForAFailedInstall)
{
    const QString path = sqliteFile("view.zlv.db3", "k3y");
    if (path.isEmpty()) GTEST_SKIP() << "sqlcipher not installed";

    // Typed text is trimmed: " k3y " is stored as "k3y", and three blanks become empty, so nothing
    // is stored. With install set, "wrong" cannot open the book, and the settings return to what
    // they held before, either no key or "old".
    struct Case {
        const char* name;
        QString before;   // stored before the dialog opens
        QString typed;
        bool install;
        QString after;
        bool warned;
    } cases[] = {
        {"view only keeps the typed key", "", " k3y ", false, "k3y", false},
        {"blanks are no key", "", "   ", false, "", false},
        {"failed install forgets a new key", "", "wrong", true, "", true},
        {"failed install gives the old key back", "old", "wrong", true, "old", true},
    };
    for (const Case& c : cases) {
        // All cases share one path, and the first leaves "k3y" behind, so the stored key is set or
        // removed anew each time.
        if (c.before.isEmpty()) {
            settings->removeEncryptPath(path);
        } else {
            settings->storeEncryptKey(path, c.before);
        }
        BookChoiceDlg dialog(path);
        qvgtest::formChild<QLineEdit>(dialog, "encryptTextEdit")->setText(c.typed);
        qvgtest::formChild<QCheckBox>(dialog, "normalInstallCheckBox")->setChecked(c.install);
        // A short watch, over before the next case, so no case sees another's box.
        auto box = std::make_shared<qvgtest::MessageBoxRecord>();
        // The warning comes inside accept(); its watcher ends with it.
        auto watcher = qvgtest::whenShown<QMessageBox>(
            [box](QMessageBox* shown) {
                // The lambda holds its own reference to the record, so the record lives as long as
                // the watcher may use it.
                box->seen = true;
                box->text = shown->text();
                // The warning is modal: until it is closed, the dialog's accept() does not return.
                shown->accept();
            },
            60000);
        dialog.accept();
        qvgtest::stopWatching(watcher);
        QCoreApplication::processEvents();
        // A failed install still closes the dialog as accepted; only the warning and the restored
        // key tell of the failure.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(settings->getEncryptKey(path), c.after) << c.name;
        EXPECT_EQ(box->seen, c.warned) << c.name;
        if (c.warned) {
            EXPECT_EQ(box->text, "Cannot install the book") << c.name;
        }
        EXPECT_FALSE(gameMng.bookMng.hasBook(path.toStdString())) << c.name;
    }
}

}  // namespace
