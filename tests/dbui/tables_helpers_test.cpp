// The table helpers of the database window: comments, copying a row,
// the columns of the showing modes and the named combo box.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include "cellcounter.h"
#include "common/settingsfixture.h"
#include "dbui/tables/dbtablemodel.h"
#include "dbui/tables/tablehelpers.h"
#include "gamedb/dbcore.h"
#include "tables_testdb.h"

namespace {

// Calls the helpers directly for text, clipboard and combo box, and over a real games table for
// the visibility of columns. For the latter the fixture loads a small database into a model and
// puts a view on it. The tests write a showing mode and a custom list to the settings, have
// getDbShowingFieldSet turn them into a set of names, and pass that to updateShowingFields.
// shownColumns then reads the outcome back from the view.
TEST(TablesTrimComments, EdgesOfTheCommentRule)
{
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // The cut runs from the slashes through the line feed, a carriage return included, and the
    // space before the slashes stays: "a // one\nb // two\nc" leaves "a ", "b " and "c". Outer
    // spaces go only when a comment was cut, so "  SELECT 1  " is unchanged while "  a // x\n  "
    // becomes "a".
    const Case cases[] = {
        // A comment ends with its line feed; the next line follows directly.
        {"SELECT * // all\nFROM Games", "SELECT * FROM Games"},
        {"SELECT 1 // end", "SELECT 1"},
        {"  SELECT 1  ", "  SELECT 1  "},
        {"", ""},
        {"// only\n", ""},
        {"a // x\r\nb", "a b"},
        {"a // one\nb // two\nc", "a b c"},
        {"  a // x\n  ", "a"},
        // Inside a quoted string it is a comment too.
        {"SELECT 'http://x' FROM t", "SELECT 'http:"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        trimComments(text);
        EXPECT_EQ(text.toStdString(), std::string(c.trimmed)) << "text: " << c.text;
    }
}

TEST(TablesCopy, ValuesJoinedWithNullsEmpty)
{
    qvgtest::ensureGuiApp();
    QSqlRecord record;
    record.append(QSqlField("ID", QVariant::Int));
    record.append(QSqlField("Name", QVariant::String));
    record.append(QSqlField("Elo", QVariant::Int));
    record.setValue(0, 42);
    record.setValue(1, "Carlsen");
    // A known text first, so that what is read afterwards can only come from copy. Elo was given
    // no value and is null: it adds nothing after its separator, hence the trailing ", ".
    QGuiApplication::clipboard()->setText("before");
    copy(record);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "42, Carlsen, ");

    // An empty record leaves the clipboard alone.
    copy(QSqlRecord());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "42, Carlsen, ");
}

TEST(TablesComboBox, FirstItemThenNamedValues)
{
    qvgtest::ensureGuiApp();
    QComboBox box;
    box.addItem("old");
    setupComboBox(&box, "Samples", {}, {});
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0), "Samples");
    EXPECT_FALSE(box.itemData(0).isValid());

    // The values are one longer than the names, and the surplus "3" is dropped. Name i and value i
    // land in item i + 1, since item 0 is the heading, which has no data.
    setupComboBox(&box, "Pick", {"one", "two"}, {"1", "2", "3"});
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(2), "two");
    EXPECT_EQ(box.itemData(1).toString(), "1");
    EXPECT_EQ(box.itemData(2).toString(), "2");
}

// Holds one games table in a model with a view on it. Column names come from the model's record
// and visibility from the view, so both must have the same column order.
class TablesShowingFields : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        path = QString::fromStdString(dir.file("fields.kelbo.db3"));
        ASSERT_TRUE(tablestest::makeGamesDb(path, 10, QString(), 4, 2));
        name = kelbo::DbCore::uniqueConnectionName("tablesfields");
        db = kelbo::DbCore::openDB(name, path, QString());
        model = std::make_unique<DbTableModel>();
        model->setConnection(db);
        // The spy must exist before the query is started, or the signal could be missed. Waiting
        // for the first page ensures that the record's fields are there before a test asks for
        // columns.
        QSignalSpy first(model.get(), &DbTableModel::firstPageShown);
        model->showIdQuery(tablestest::standardQuery(path), "GID", 10);
        ASSERT_TRUE(tablestest::waitUntil([&] { return first.count() == 1; }));
        view = std::make_unique<QTableView>();
        view->setModel(model.get());
    }
    // The order matters: the view goes before the model it shows, and the model before its
    // connection. Assigning an empty QSqlDatabase drops this fixture's handle, because
    // removeDatabase must not run while a handle to the connection is still held.
    void TearDown() override
    {
        view.reset();
        model.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        SettingsFixture::TearDown();
    }
    QStringList shownColumns() const
    {
        QStringList names;
        for (int i = 0; i < model->columnCount(); ++i) {
            if (!view->isColumnHidden(i)) names << model->record().fieldName(i);
        }
        return names;
    }

    QString path;
    QString name;
    QSqlDatabase db;
    std::unique_ptr<DbTableModel> model;
    // Made once the application is.
    std::unique_ptr<QTableView> view;
};

TEST_F(TablesShowingFields, ModesShowTheirListsOnTheGamesTableOnly)
{
    settings->db_showingCustom = QStringList{"White", "Black", "Result"};
    QStringList all;
    for (int i = 0; i < model->columnCount(); ++i) all << model->record().fieldName(i);
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        settings->db_showingMode = mode;
        const QSet<QString> fields = getDbShowingFieldSet();
        // Mode 4 shows everything and is expressed as an empty set, so an empty set means no
        // restriction, not that nothing is shown.
        EXPECT_EQ(fields.isEmpty(), mode == 4);
        updateShowingFields(model.get(), view.get(), fields, true);
        EXPECT_TRUE(fromGamesTable);
        QStringList expected;
        for (const QString& n : all) {
            // The expected list is built in the model's column order, so the unordered set has no
            // influence on the comparison.
            if (mode == 4 || fields.contains(n)) expected << n;
        }
        EXPECT_EQ(shownColumns(), expected);
        // Not the games table: every column.
        updateShowingFields(model.get(), view.get(), fields, false);
        EXPECT_FALSE(fromGamesTable);
        EXPECT_EQ(shownColumns(), all);
    }
    settings->db_showingMode = 2;
    updateShowingFields(model.get(), view.get(), getDbShowingFieldSet(), true);
    for (const QString& n : shownColumns()) {
        EXPECT_TRUE(Settings::db_showing_basicList.contains(n)) << n.toStdString();
    }
    // A null model or view must simply be tolerated; returning from these calls is the whole
    // check.
    updateShowingFields(nullptr, view.get(), {}, true);
    updateShowingFields(model.get(), nullptr, {}, true);
}

TEST_F(TablesShowingFields, HideFieldsHidesTheNamedOnes)
{
    updateHideFields(model.get(), view.get(), {"White", "Black"}, false);
    const QStringList shown = shownColumns();
    EXPECT_FALSE(shown.contains("White"));
    EXPECT_FALSE(shown.contains("Black"));
    EXPECT_TRUE(shown.contains("GID"));
    EXPECT_EQ(shown.size(), model->columnCount() - 2);
    // With true as the last argument all columns come back, including Black, which the first call
    // hid and this list does not name.
    updateHideFields(model.get(), view.get(), {"White"}, true);
    EXPECT_EQ(shownColumns().size(), model->columnCount());
    updateHideFields(model.get(), view.get(), {}, false);
    EXPECT_EQ(shownColumns().size(), model->columnCount());
}

TEST_F(TablesShowingFields, OnlyTheViewsColumnsAreTouched)
{
    // A view whose model has two columns while the record has more.
    QStandardItemModel narrow(1, 2);
    QTableView small;
    small.setModel(&narrow);
    settings->db_showingMode = 3;
    settings->db_showingCustom = QStringList{"Event"};
    // The model passed here is not the view's own: it supplies the field names, while the loop
    // must stop at the view's two columns.
    updateShowingFields(model.get(), &small, getDbShowingFieldSet(), true);
    // Column 0 is GID (not in the list), column 1 Event.
    EXPECT_TRUE(small.isColumnHidden(0));
    EXPECT_FALSE(small.isColumnHidden(1));
    // Visibility is set anew rather than added to: GID, hidden by the call before, shows again,
    // and Event is hidden.
    updateHideFields(model.get(), &small, {"Event"}, false);
    EXPECT_FALSE(small.isColumnHidden(0));
    EXPECT_TRUE(small.isColumnHidden(1));
}

}  // namespace

namespace {

// A user statement over table Games: the showing mode hides only the
// games' own fields it leaves out; computed columns and aliases stay.
TEST_F(TablesShowingFields, ComputedColumnsAndAliasesAlwaysShow)
{
    struct Case {
        const char* sql;
        QStringList shown;
    };
    // A column is judged by its name in the result. In the third statement ID and Round are games'
    // fields outside the basic set and are hidden, while longest is no such field and stays. FEN
    // renamed to start stays for the same reason.
    const Case cases[] = {
        {"SELECT count(*) FROM games", {"count(*)"}},
        {"SELECT Result, count(*) AS n FROM games GROUP BY Result", {"Result", "n"}},
        {"SELECT ID, Result, max(PlyCount) AS longest, Round FROM Games GROUP BY Result",
         {"Result", "longest"}},
        {"SELECT FEN AS start, Moves FROM Games", {"start"}},
    };
    settings->db_showingMode = dbShowingBasic;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // A new spy for each statement, so a count of 1 means this statement's page. Model and
        // view are reused: column 0 is hidden as ID in the third case and must show as start in
        // the fourth.
        QSignalSpy first(model.get(), &DbTableModel::firstPageShown);
        model->showStatement(c.sql);
        ASSERT_TRUE(tablestest::waitUntil([&] { return first.count() == 1; }));
        updateShowingFields(model.get(), view.get(), getDbShowingFieldSet(), true);
        EXPECT_EQ(shownColumns(), c.shown);
    }
}

// Each shown column is read once per row to its contents' width; a hidden
// column is not read at all, nor the moves and start position, which would
// be as wide as a whole game.
TEST_F(TablesShowingFields, ShownColumnsAreSizedToTheirContentsAndHiddenOnesAreNotMeasured)
{
    // Moves is in the custom list, so that mode covers a column which is shown and yet must not be
    // measured.
    settings->db_showingCustom = QStringList{"White", "Black", "Moves"};
    for (const DbShowingMode mode : {dbShowingStandard, dbShowingStandard2, dbShowingCustom, dbShowingAll}) {
        SCOPED_TRACE(mode);
        settings->db_showingMode = mode;
        QHeaderView* header = view->horizontalHeader();
        // All columns start 3 pixels wide, so a fitting width afterwards can only come from the
        // update.
        for (int c = 0; c < model->columnCount(); ++c) header->resizeSection(c, 3);
        QAbstractItemDelegate* const delegate = view->itemDelegate();
        CellCounter counter;
        view->setItemDelegate(&counter);
        updateShowingFields(model.get(), view.get(), getDbShowingFieldSet(), true);
        // The view does not own its delegate, and the counter dies at the end of this pass, so the
        // former one is put back. Doing it before the checks also keeps later reads through the
        // view out of the counts.
        view->setItemDelegate(delegate);
        EXPECT_GE(expectShownColumnsSizedOnce(*view, *model, counter, model->rowCount()), 2);
    }
}

}  // namespace
