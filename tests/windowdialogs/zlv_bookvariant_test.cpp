// A dropped ZLV book installs for the variant its Info names, read with the
// key the dialog was given.
#include <QDialogButtonBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/windowdialogs/bookchoicedlg.h"
#include "book/manager/bookfactories.h"
#include "booktools/zlv/bookzolv.h"
#include "booktools/zlv_fixture.h"
#include "common/filehooks.h"
#include "common/settingsfixture.h"
#include "game/mng/analysisgamemng.h"
#include "common/formchild.h"

namespace {

// Redirects the global game manager to a JSON file of the test and plugs in the ZLV reader, then
// undoes both. The manager and the static hooks outlive each test, so anything left behind would
// reach the next one.
class ZlvBookVariant : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        qvgtest::installFileHooks();
        // The current path is saved before it is replaced, since TearDown needs it to put the
        // manager back.
        mainJson = gameMng.getJsonPath();
        gameMng.setJsonPath(dir.file("quorvelmain.json"));
        quorvel::BookFactorySlots::zlv = []() -> quorvel::Book* { return new BookZOLV(); };
        quorvel::installBookFactories();
        // The lambda captures this fixture, which is destroyed after the test. TearDown therefore
        // clears the hook, or a later lookup would call into a dead object.
        BookZOLV::encryptKeyLookup = [this](const QString& path) { return settings->getEncryptKey(path); };
    }
    void TearDown() override
    {
        // The books go while the manager still uses the test's JSON path. Only after that is the
        // main path restored.
        for (const auto& p : added) gameMng.bookMng.removeByPath(p);
        gameMng.setJsonPath(mainJson);
        quorvel::BookFactorySlots::zlv = nullptr;
        BookZOLV::encryptKeyLookup = nullptr;
        SettingsFixture::TearDown();
    }
    // Installs the book for normal games through the dialog.
    void install(const std::string& path, const QString& typedKey)
    {
        // Noted before the dialog runs, so TearDown also covers a book whose installation stops
        // halfway.
        added.push_back(path);
        BookChoiceDlg dialog(QString::fromStdString(path));
        if (!typedKey.isEmpty()) qvgtest::formChild<QLineEdit>(dialog, "encryptTextEdit")->setText(typedKey);
        qvgtest::formChild<QCheckBox>(dialog, "viewCheckBox")->setChecked(false);
        qvgtest::formChild<QCheckBox>(dialog, "normalInstallCheckBox")->setChecked(true);
        // Clicking the button directly runs the dialog's OK handling without exec(), which would
        // block waiting for a user.
        qvgtest::formChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    }
    std::string mainJson;
    std::vector<std::string> added;
};

}  // namespace

TEST_F(ZlvBookVariant, BookInstallsForItsOwnVariant)
{
    // The names match the variants only for the reader's sake. The variant is written into the
    // book by bookSql, and the key with an apostrophe checks that quoting holds.
    struct {
        const char* program;
        const char* name;
        const char* variant;
        const char* key;
        quorvel::ChessVariant expected;
    } const cases[] = {
        {"sqlite3", "plain960.zlv.db3", "chess960", "", quorvel::ChessVariant::chess960},
        {"sqlite3", "plain.zlv.db3", "standard", "", quorvel::ChessVariant::standard},
        {"sqlcipher", "keyed960.zlv.db3", "chess960", "k'ey", quorvel::ChessVariant::chess960},
    };
    for (const auto& c : cases) {
        const std::string program = qvgtest::findProgram(c.program);
        // GTEST_SKIP leaves the whole test, not just this case. The sqlcipher row stands last, so
        // the two plain books are still checked where only that program is missing.
        if (program.empty()) GTEST_SKIP() << c.program << " missing";
        const std::string path = dir.file(c.name);
        const auto r = tablestest::shell(program, QString::fromStdString(path),
                                         zlvtest::bookSql({{{}, "e2e4", 1, 1, 0, 0, ""}}, true, c.variant), c.key);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        install(path, c.key);
        EXPECT_TRUE(gameMng.bookMng.existPath(c.expected, path)) << c.name;
    }
}
