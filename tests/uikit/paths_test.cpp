/*
 * Tests the lists of recently used files, how they are stored in an INI file, and where file
 * dialogs open. The list tests fill a DbNameList, save it through the static iniFile pointer,
 * reopen the file as a new run would and compare what is loaded. An entry is one text of four
 * fields joined by semicolons, so several tests deal with semicolons inside the fields. The dialog
 * test works on process-wide state, the last choice and the working folder, and resets it between
 * cases.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "common/modalanswer.h"
#include "common/testdata.h"
#include "uikit/paths/dbnamelist.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// DbNameList reaches the settings through a static pointer that does not own them. It is cleared
// in TearDown, before the fixture's members are destroyed.
class RecentPaths : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { DbNameList::iniFile = nullptr; }

    // (Re)opens the INI file, as a fresh start of the program would.
    void open()
    {
        // Cleared before the old object is deleted, so the static pointer does not dangle while
        // the file is being reopened.
        DbNameList::iniFile = nullptr;
        ini.reset();
        ini = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
        DbNameList::iniFile = ini.get();
    }
    void reopen()
    {
        // Writes pending values to the file, so that what is read back comes from disk.
        ini->sync();
        open();
    }

    static QStringList pathsOf(const DbNameList& list)
    {
        QStringList out;
        for (const DbNameItem& item : list.items) out << item.path;
        return out;
    }
    // Adds at the bottom, so the list ends up in the order given. It returns void because
    // ASSERT_TRUE needs that, and a failure ends only this helper, not the calling test.
    static void fill(DbNameList& list, const QStringList& paths)
    {
        for (const QString& p : paths) ASSERT_TRUE(list.appendPath(p, false)) << p.toStdString();
    }

    // Declared first: iniPath is built from it, and it is destroyed last, when the settings have
    // already been closed.
    qvgtest::TempDir dir;
    QString iniPath = QString::fromStdString(dir.file("QuorvelGUI.ini"));
    std::unique_ptr<QSettings> ini;
};

// Exactly five entries, enough to fill a list with a maximum of 5.
const QStringList ae = {"/d/A.db3", "/d/B.db3", "/d/C.db3", "/d/D.db3", "/d/E.db3"};

TEST_F(RecentPaths, PushingOnAFullListDropsFromTheOtherEnd)
{
    DbNameList top(DbPurpose::game, 5);
    fill(top, ae);
    // true adds at the top, so the list overflows at the bottom and E is dropped.
    ASSERT_TRUE(top.appendPath("/d/F.db3", true));
    EXPECT_EQ(pathsOf(top), (QStringList{"/d/F.db3", "/d/A.db3", "/d/B.db3", "/d/C.db3", "/d/D.db3"}));
    EXPECT_EQ(top.items.first().name, "F.db3");
    EXPECT_TRUE(top.items.first().text.isEmpty());
    EXPECT_EQ(top.items.first().number, 0);
    // Works only if dropping E removed it from paths as well as from items. D falls off in turn,
    // so the size stays 5.
    EXPECT_TRUE(top.appendPath("/d/E.db3", true)) << "a dropped path may come back";
    EXPECT_EQ(top.paths.size(), 5);

    DbNameList bottom(DbPurpose::game, 5);
    fill(bottom, ae);
    // Adding at the bottom drops from the top instead, here A.
    ASSERT_TRUE(bottom.append("F.db3", "/d/F.db3", false));
    EXPECT_EQ(pathsOf(bottom), (QStringList{"/d/B.db3", "/d/C.db3", "/d/D.db3", "/d/E.db3", "/d/F.db3"}));
    EXPECT_FALSE(bottom.paths.contains("/d/A.db3"));
}

TEST_F(RecentPaths, DuplicatesAndEmptyEntriesAreRefused)
{
    DbNameList list(DbPurpose::book, 5);
    fill(list, {"/b/one.bin", "/b/two.bin", "/b/three.bin"});

    // A listed path is refused at the bottom, yet the same call with true moves it to the top.
    EXPECT_FALSE(list.appendPath("/b/three.bin", false));
    EXPECT_EQ(pathsOf(list), (QStringList{"/b/one.bin", "/b/two.bin", "/b/three.bin"}));
    EXPECT_TRUE(list.appendPath("/b/three.bin", true)) << "listed path moves to the top";
    EXPECT_EQ(pathsOf(list), (QStringList{"/b/three.bin", "/b/one.bin", "/b/two.bin"}));

    // Duplicates are judged by path, not by name. Unlike appendPath, append refuses a listed path
    // even at the top.
    EXPECT_FALSE(list.append("other name", "/b/one.bin", true));
    EXPECT_FALSE(list.append("", "/b/x.bin", true));
    EXPECT_FALSE(list.append("x.bin", "", true));
    EXPECT_FALSE(list.appendPath("", true));
    EXPECT_EQ(list.items.size(), 3);
    EXPECT_EQ(list.paths.size(), 3);

    // With a maximum of 0 there is nothing to drop to make room, so adding must fail at either
    // end.
    DbNameList none(DbPurpose::book, 0);
    EXPECT_FALSE(none.appendPath("/b/x.bin", true));
    EXPECT_FALSE(none.appendPath("/b/x.bin", false));
    EXPECT_TRUE(none.items.isEmpty());
}

TEST_F(RecentPaths, InsertMoveAndRemove)
{
    DbNameList list(DbPurpose::game, 5);
    fill(list, ae);
    // The fields are name, path, text and number; the stored form puts them in another order.
    DbNameItem g{"G.db3", "/d/G.db3", "note", 7};
    list.insert(0, g);
    EXPECT_EQ(pathsOf(list), (QStringList{"/d/G.db3", "/d/A.db3", "/d/B.db3", "/d/C.db3", "/d/D.db3"}));
    EXPECT_FALSE(list.paths.contains("/d/E.db3"));

    // Index 2 is B in G, A, B, C, D, which becomes B, G, A, C, D.
    list.moveToTop(2);
    EXPECT_EQ(pathsOf(list).first(), "/d/B.db3");
    list.insert(0, g);   // already listed: only moves up
    EXPECT_EQ(pathsOf(list), (QStringList{"/d/G.db3", "/d/B.db3", "/d/A.db3", "/d/C.db3", "/d/D.db3"}));
    EXPECT_EQ(list.paths.size(), 5);

    // 0 is already at the top, and the others lie outside the five entries, so the order must stay
    // as it is.
    for (int bad : {0, -1, 5, 99}) list.moveToTop(bad);
    EXPECT_EQ(pathsOf(list).first(), "/d/G.db3");

    list.removeItemWithPath("/d/A.db3");
    EXPECT_EQ(pathsOf(list), (QStringList{"/d/G.db3", "/d/B.db3", "/d/C.db3", "/d/D.db3"}));
    EXPECT_FALSE(list.paths.contains("/d/A.db3"));

    DbNameList empty(DbPurpose::game, 5);
    // Position 3 is past the end of an empty list; the entry is still added, as the first one.
    empty.insert(3, g);
    EXPECT_EQ(pathsOf(empty), QStringList{"/d/G.db3"});
}

TEST_F(RecentPaths, SaveAndLoadKeepEntriesAndClearUnusedSlots)
{
    {
        DbNameList list(DbPurpose::game, 5);
        fill(list, ae);
        list.items[1].text = "kept";
        list.items[1].number = 42;
        list.save();
    }
    ini->setValue("book/mode", 3);   // a book setting in the same group
    {
        DbNameList books(DbPurpose::book, 5);
        fill(books, {"/b/x.bin"});
        books.save();
    }
    reopen();
    // The order of the stored fields is name, text, number, path. An empty text still keeps its
    // separator.
    EXPECT_EQ(ini->value("dbgame/0").toString(), "A.db3;;0;/d/A.db3");

    // The constructor loads the saved entries from iniFile, so the pointer must be set before a
    // list is made.
    DbNameList list(DbPurpose::game, 5);
    EXPECT_EQ(pathsOf(list), ae);
    EXPECT_EQ(list.items[1].text, "kept");
    EXPECT_EQ(list.items[1].number, 42);

    // Three entries remain, in slots 0 to 2. Saving must also remove slots 3 and 4, or the next
    // load would bring the dropped entries back.
    list.removeItemWithPath("/d/D.db3");
    list.removeItemWithPath("/d/E.db3");
    list.save();
    reopen();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ini->contains(QString("dbgame/%1").arg(i))) << i;
    EXPECT_FALSE(ini->contains("dbgame/3"));
    EXPECT_FALSE(ini->contains("dbgame/4"));

    DbNameList books(DbPurpose::book, 5);
    EXPECT_EQ(pathsOf(books), QStringList{"/b/x.bin"});
    EXPECT_EQ(ini->value("book/mode").toInt(), 3) << "non-numeric keys of the group are left alone";
}

TEST_F(RecentPaths, LoadSkipsBadAndMissingSlots)
{
    // Too few fields, so the slot is skipped and loading goes on with the next.
    ini->setValue("dbgame/0", "three;fields;only");
    // A number that cannot be read becomes 0 and does not cost the entry.
    ini->setValue("dbgame/2", "C.db3;;zz;/d/C.db3");   // slot 1 missing
    ini->setValue("dbgame/3", ";;0;/d/noname.db3");    // empty name
    ini->setValue("dbgame/4", "E.db3;t;5;/d/E.db3");
    ini->setValue("dbgame/5", "F.db3;;0;/d/F.db3");    // beyond maxCount
    DbNameList list(DbPurpose::game, 5);
    ASSERT_EQ(pathsOf(list), (QStringList{"/d/C.db3", "/d/E.db3"}));
    EXPECT_EQ(list.items[0].number, 0);
    EXPECT_EQ(list.items[1].text, "t");
    EXPECT_EQ(list.items[1].number, 5);

    // Loads again with room for 6. Nothing was saved in between, so slot 5 is still in the file
    // and now counts.
    list.setup(DbPurpose::game, 6);
    EXPECT_EQ(pathsOf(list), (QStringList{"/d/C.db3", "/d/E.db3", "/d/F.db3"}));
}

TEST_F(RecentPaths, SemicolonsInPathsSurviveSaveAndLoad)
{
    const QStringList awkward = {
        "/d/a;b/c.db3",          // in a folder name
        "/d/x;y.db3",            // in the file name, so in the name too
        "/d/back\\slash;.db3",   // escape character next to a separator
        "/d/plain\\name.db3",    // backslash without any ";": old form
        "/d/comma, and = sign.db3",
    };
    {
        DbNameList list(DbPurpose::game, 5);
        fill(list, awkward);
        // The text field needs the same care as name and path, so it gets a semicolon too.
        list.items[0].text = "t;1";
        list.save();
    }
    reopen();
    DbNameList list(DbPurpose::game, 5);
    ASSERT_EQ(pathsOf(list), awkward);
    EXPECT_EQ(list.items[1].name, "x;y.db3");
    EXPECT_EQ(list.items[0].text, "t;1");
    // No field contains a semicolon, so the text is stored unescaped; each doubled backslash in
    // this literal is a single character in the file.
    EXPECT_EQ(ini->value("dbgame/3").toString(), "plain\\name.db3;;0;/d/plain\\name.db3");

    // Every entry round-trips through the stored form.
    for (const DbNameItem& item : list.items) {
        const DbNameItem back = DbNameList::textToItem(DbNameList::itemToText(item));
        EXPECT_EQ(back.name, item.name);
        EXPECT_EQ(back.text, item.text);
        EXPECT_EQ(back.number, item.number);
        EXPECT_EQ(back.path, item.path);
    }
}

TEST_F(RecentPaths, ReadsUnescapedValuesOfOlderVersions)
{
    struct Case { const char* stored; const char* name; const char* text; int number; const char* path; };
    // Raw semicolons give more than four pieces, so the borders must be found another way. In the
    // third case "note" and 3 are text and number, with a;b;c.db3 before them and the rest as the
    // path. The last case has backslashes that must not be taken for escapes.
    const Case cases[] = {
        {"c.db3;;0;/d/a;b/c.db3", "c.db3", "", 0, "/d/a;b/c.db3"},
        {"x;y.db3;;0;/d/x;y.db3", "x;y.db3", "", 0, "/d/x;y.db3"},
        {"a;b;c.db3;note;3;/d/a;b;c.db3", "a;b;c.db3", "note", 3, "/d/a;b;c.db3"},
        {"C:\\games\\k.db3;;0;C:\\games\\k.db3", "C:\\games\\k.db3", "", 0, "C:\\games\\k.db3"},
    };
    for (const Case& c : cases) {
        const DbNameItem item = DbNameList::textToItem(QString::fromUtf8(c.stored));
        EXPECT_EQ(item.name, c.name) << c.stored;
        EXPECT_EQ(item.text, c.text) << c.stored;
        EXPECT_EQ(item.number, c.number) << c.stored;
        EXPECT_EQ(item.path, c.path) << c.stored;
    }
}

}  // namespace

namespace {

TEST(FileDialogStart, RememberedPathThenLastChoiceThenHomeNeverTheWorkingFolder)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    const QString games = QString::fromStdString(dir.path()) + "/games";
    ASSERT_TRUE(QDir().mkpath(games));
    // Separate from games, so the result shows which of the two sources was used.
    const QString lastUsed = QString::fromStdString(dir.path()) + "/last";
    ASSERT_TRUE(QDir().mkpath(lastUsed));
    // Opening on the working folder would show this one.
    const QString before = QDir::currentPath();
    // The working folder now exists and differs from home, so a relative path such as a.pgn would
    // give a visible wrong answer if it were resolved there.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.path())));

    const struct {
        QString remembered;
        QString chosenBefore;  // what a dialog of this run chose, empty: none
        QString start;
    } cases[] = {
        {"", "", QDir::homePath()},
        {games + "/a.pgn", "", games + "/a.pgn"},       // a file that may be gone, in a folder that is there
        {games, "", games},
        {games + "/gone/a.pgn", "", QDir::homePath()},  // its folder is gone
        {"a.pgn", "", QDir::homePath()},                // relative: the working folder's
        {"", lastUsed + "/b.pgn", lastUsed},
        {games + "/gone/a.pgn", lastUsed + "/b.pgn", lastUsed},
        {games + "/a.pgn", lastUsed + "/b.pgn", games + "/a.pgn"},
        {"", lastUsed, lastUsed},                        // a chosen folder
    };
    for (const auto& c : cases) {
        // The last choice outlives a case. A choice in a folder that does not exist is passed
        // over, which has the effect of having none.
        rememberFileDialogChoice(QDir::rootPath() + "nonexistent-qvg-folder/x");  // forgets the last case's
        if (!c.chosenBefore.isEmpty()) rememberFileDialogChoice(c.chosenBefore);
        // The remembered path wins if it or its folder exists, then the folder of the last choice,
        // then home. With games/gone/a.pgn remembered and last/b.pgn chosen, the result is last.
        EXPECT_EQ(fileDialogStart(c.remembered), c.start)
            << c.remembered.toStdString() << " after " << c.chosenBefore.toStdString();
    }

    // A path field's chooser opens there and keeps what is chosen in it.
    rememberFileDialogChoice(QDir::rootPath() + "nonexistent-qvg-folder/x");
    PathEditWidget edit;
    QString shownAt;
    // Set up before browse, so it is in place when the dialog appears. It emits the signal by hand
    // and then rejects the dialog, so the choice has to be picked up from the signal and not from
    // the dialog's result.
    qvgtest::whenShown<QFileDialog>([&shownAt, games](QFileDialog* dialog) {
        shownAt = QDir(dialog->directory()).absolutePath();
        emit dialog->fileSelected(games + "/c.pgn");
        dialog->reject();
    });
    edit.browse();
    // shownAt also serves as the sign that the handler has run.
    ASSERT_TRUE(qvgtest::waitFor([&] { return !shownAt.isEmpty(); }));
    // The field is empty and the last choice was just forgotten, so only home is left.
    EXPECT_EQ(shownAt, QDir(QDir::homePath()).absolutePath());
    // The chosen file need not exist: its folder is what is kept.
    EXPECT_EQ(fileDialogStart(), games);
    // The working folder belongs to the whole process, and the present one is about to be removed
    // with dir.
    QDir::setCurrent(before);
}

}  // namespace
