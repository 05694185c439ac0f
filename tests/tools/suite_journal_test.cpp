// The results journal on the program's SQLite: saving, listing one kind,
// loading and deleting, and a file that is no database; checked with the
// sqlite3 shell where it is installed.
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "common/testdata.h"
#include "tools/journal/journaldb.h"
#include "tools/journal/journaldlg.h"
#include "tools/journal/journaltablemodel.h"

namespace {

// Takes a results journal through its life in a temporary folder: rows are written by JournalDb,
// counted through JournalTableModel, then loaded and deleted through the buttons of JournalDlg.
// The path string is what these objects share, so data passes between them through the database
// file. Where an sqlite3 shell is found, journalSql reads and alters that file from outside the
// program; an empty answer from it means no usable result, and the checks that need it are
// skipped. The last test gives JournalDb a file of junk bytes and expects it back unchanged.
QString journalSql(const QString& path, const QString& sql)
{
    const std::string shell = qvgtest::findProgram("sqlite3");
    if (shell.empty()) return QString();
    QProcess p;
    p.start(QString::fromStdString(shell), {path, sql});
    if (!p.waitForFinished(20000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(SuiteJournal, TypeTexts)
{
    EXPECT_EQ(journalType2String(JournalTestSuite), "testsuite");
    // The stream operator prints v, so a failure tells which number got a text.
    for (int v : {0, 2, 3, 9}) EXPECT_TRUE(journalType2String(static_cast<JournalType>(v)).isEmpty()) << v;
    EXPECT_EQ(::string2ResultType("testsuite"), JournalTestSuite);
    EXPECT_EQ(::string2ResultType("TESTSUITE"), JournalNone);
}

TEST(SuiteJournal, SavesListsLoadsAndDeletes)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("qvgjournal.db3"));
    {
        // The inner block destroys this JournalDb before the file is looked at, so the check below
        // sees what is left after closing.
        JournalDb db(path);
        // Empty content: nothing stored, no file or table made.
        EXPECT_TRUE(db.save(JournalTestSuite, "b", QString()).isEmpty());
    }
    EXPECT_TRUE(!QFile::exists(path) || QFile(path).size() == 0);

    QString first, second;
    {
        JournalDb db(path);
        first = db.save(JournalTestSuite, "bratko-kopec.epd; tests: 24; engines: 1; completed: 24", "{\"a\":1}");
        second = db.save(JournalTestSuite, "two", "{\"b\":2}");
    }
    ASSERT_TRUE(first.startsWith("ID: 1\nDate: ")) << first.toStdString();
    ASSERT_TRUE(second.startsWith("ID: 2\nDate: ")) << second.toStdString();
    // section from field 1 drops the ID line. The rest must be 25 characters, 6 for "Date: " and
    // 19 for the time stamp, so a trailing line break would fail too.
    EXPECT_EQ(first.section('\n', 1).size(), QString("Date: dd.MM.yyyy hh:mm:ss").size());

    const QString shown = journalSql(path, "SELECT Type, Brief FROM Journal WHERE ID = 1");
    if (!shown.isEmpty()) { EXPECT_EQ(shown, "testsuite|bratko-kopec.epd; tests: 24; engines: 1; completed: 24"); }
    // A row of another kind stays hidden.
    if (!journalSql(path, "INSERT INTO Journal (Date, Type, Brief, Content) VALUES ('d', 'other', 'x', 'y'); "
                          "SELECT count(*) FROM Journal").isEmpty()) {
        // The table now holds three rows, two "testsuite" and one "other", yet the model must
        // count 2.
        JournalTableModel model(nullptr, path);
        EXPECT_EQ(model.rowCount(), 2);
    }

    {
        JournalDb db(path);
        EXPECT_EQ(db.load(2), "{\"b\":2}");
        EXPECT_TRUE(db.load(99).isEmpty());
    }

    JournalDlg dlg(nullptr, path);
    auto view = dlg.findChild<QTableView*>("tableView");
    auto load = dlg.findChild<QToolButton*>("loadBtn");
    auto del = dlg.findChild<QToolButton*>("delBtn");
    ASSERT_TRUE(view && load && del);
    EXPECT_FALSE(load->isEnabled());
    QSignalSpy loaded(&dlg, &JournalDlg::signalLoadedData);
    // Row 1 must be the second record saved, as the signal is expected to carry its content.
    view->selectRow(1);
    EXPECT_TRUE(load->isEnabled());
    load->click();
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toString(), "{\"b\":2}");
    view->selectRow(0);
    del->click();
    // The first deletion moves the remaining record up to row 0, so the same row is selected again
    // to delete the second.
    view->selectRow(0);
    del->click();
    EXPECT_EQ(view->model()->rowCount(), 0);
    EXPECT_FALSE(del->isEnabled());
    // With no record left, a click must not emit the signal again; the count stays at the 1 from
    // before.
    load->click();
    EXPECT_EQ(loaded.count(), 1);
    JournalDb db(path);
    EXPECT_TRUE(db.loadAll(JournalTestSuite).isEmpty());
}

TEST(SuiteJournal, AFileThatIsNoDatabaseIsLeftAlone)
{
    qvgtest::ensureGuiApp();
    qvgtest::TempDir dir;
    const QString path = QString::fromStdString(dir.file("qvgjournal.db3"));
    // 4096 bytes of "x" lack the header an SQLite file starts with, so the file is not empty and
    // not a database either.
    const QByteArray junk(4096, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    {
        JournalDb db(path);
        EXPECT_TRUE(db.save(JournalTestSuite, "b", "c").isEmpty());
        EXPECT_TRUE(db.loadAll(JournalTestSuite).isEmpty());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
}
