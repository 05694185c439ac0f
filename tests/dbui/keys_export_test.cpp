// The export dialog: which source it offers and starts on, the texts for
// game and EPD databases, and the target paths it accepts or refuses.
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dbui/main/dbexportdlg.h"
#include "gamedb/core.h"
#include "keysfixture.h"
#include "uikit/paths/patheditwidget.h"

using kelbo::DbType;

namespace {

// Each test builds a DbExportDlg that is never shown, wraps it in a View that looks up its
// widgets, clicks a source or types a path, and reads back the message, the OK button and
// getExportSource(). No export is run, so the /tmp paths are only text to be judged. The verdict
// depends on the database kind, the in-memory flag, the source and the path together. The last
// test also needs the fixture's settings, which carry a path from one dialog to the next.
class KeysExportDlg : public keystest::KeysFixture {
protected:
    // Holds plain pointers to widgets owned by the dialog, so a View must not be used after its
    // dialog is gone.
    struct View {
        // The strings are Qt object names, and findChild() gives null when none matches. A widget
        // renamed in the dialog has to be renamed here too.
        explicit View(DbExportDlg& d)
            : first(d.findChild<QRadioButton*>("firstRB")),
              sql(d.findChild<QRadioButton*>("sqlTabRB")),
              pql(d.findChild<QRadioButton*>("pqlTabRB")),
              info(d.findChild<QLabel*>("infoLabel")),
              ok(d.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)),
              path(d.findChild<PathEditWidget*>("pathEditWidget"))
        {
        }
        void type(const QString& text) const
        {
            // QLineEdit::setText() does not emit editingFinished, so the next line emits the path
            // widget's signal by hand. Without it the dialog would not learn that the user had
            // finished typing.
            path->findChild<QLineEdit*>("lineEdit")->setText(text);
            emit path->signalEditingFinished();
        }
        // Asks isHidden() and not isVisible(): the dialog is never shown, so isVisible() would be
        // false for the label even when it carries an error.
        QString message() const { return info->isHidden() ? QString() : info->text(); }
        QRadioButton* first;
        QRadioButton* sql;
        QRadioButton* pql;
        QLabel* info;
        QPushButton* ok;
        PathEditWidget* path;
    };
};

const char* const keysCopyHint =
    "Error: whole database is an KELBO file in the hard disk already, just copy it. Instead, you may export to PGN "
    "file (use extension .pgn)";
// Expected for an empty path in both the game and the EPD test.
const char* const keysEmptyPath = "Error: file must not be empty, have extension .pgn (text) or .kelbo.db3 (SQLite)";

}  // namespace

TEST_F(KeysExportDlg, TheStartingChoiceAndTheEmptyMarks)
{
    struct Case {
        bool mainEmpty, queryEmpty, pqlEmpty, inMemory;
        // 0 whole database, 1 SQL tab, 2 PQL tab, 3 nothing to export.
        int source;   // what the dialog starts on
        bool firstOn, sqlOn, pqlOn;
    };
    // The start follows an order: the SQL tab if it has rows, else the whole database if it is in
    // memory, else the PQL tab if it has rows, else the whole database. Rows four and five differ
    // only in inMemory and start on 0 and 2. An empty main list overrides all this: the last row
    // gives 3 and disables all three buttons although both tabs have rows.
    const std::vector<Case> cases = {
        {false, false, false, false, 1, true, true, true},
        {false, false, true, true, 1, true, true, false},
        {false, true, true, false, 0, true, false, false},
        {false, true, false, true, 0, true, false, true},
        {false, true, false, false, 2, true, false, true},
        {true, true, true, false, 3, false, false, false},
        {true, false, false, false, 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mainEmpty << c.queryEmpty << c.pqlEmpty << c.inMemory);
        // The constructor takes inMemory before the three empty flags, while Case lists it last.
        // All four are bool, so the compiler would not notice a swap.
        DbExportDlg d(DbType::kelbo, c.inMemory, c.mainEmpty, c.queryEmpty, c.pqlEmpty, nullptr);
        View v(d);
        EXPECT_EQ(d.getExportSource(), c.source);
        EXPECT_EQ(v.first->isEnabled(), c.firstOn);
        EXPECT_EQ(v.sql->isEnabled(), c.sqlOn);
        EXPECT_EQ(v.pql->isEnabled(), c.pqlOn);
        // Each mark follows its own flag and not the button: in the last case only the first label
        // says "(empty)", though all the buttons are off.
        EXPECT_EQ(d.findChild<QLabel*>("warninglabel1")->text(), QString(c.mainEmpty ? "(empty)" : ""));
        EXPECT_EQ(d.findChild<QLabel*>("warninglabel2")->text(), QString(c.queryEmpty ? "(empty)" : ""));
        EXPECT_EQ(d.findChild<QLabel*>("warninglabel3")->text(), QString(c.pqlEmpty ? "(empty)" : ""));
        // With no source even a good path must leave OK off, and no error appears because the path
        // is not to blame.
        if (c.source == 3) {
            v.type("/tmp/out.pgn");
            EXPECT_FALSE(v.ok->isEnabled());
            EXPECT_TRUE(v.message().isEmpty());
        }
    }
}

TEST_F(KeysExportDlg, TargetPathsOfAGameDatabase)
{
    struct Case {
        bool inMemory;
        int source;   // 0 whole, 1 SQL tab, 2 PQL tab
        const char* path;
        const char* message;   // empty: accepted
    };
    // One path, three verdicts: /tmp/copy.kelbo.db3 is refused for the whole database on disk and
    // accepted when that database is in memory, and the same extension is fine for the SQL tab.
    // Extensions match in any case, but .db3 without .kelbo before it is not enough.
    const std::vector<Case> cases = {
        {false, 0, "", keysEmptyPath},
        {false, 0, "/tmp/games.pgn", ""},
        {false, 1, "/tmp/Games.PGN", ""},
        {false, 2, "/tmp/games.pgn", ""},
        {false, 0, "/tmp/copy.kelbo.db3", keysCopyHint},
        {false, 0, "/tmp/copy.KELBO.DB3", keysCopyHint},
        {true, 0, "/tmp/copy.kelbo.db3", ""},
        {false, 1, "/tmp/part.kelbo.db3", ""},
        {false, 1, "/tmp/part.db3", "Error: file must have extension .pgn (text) or .kelbo.db3 (SQLite)"},
        {false, 0, "/tmp/games.txt", "Error: file must have extension .pgn (text) or .kelbo.db3 (SQLite)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inMemory << " " << c.source << " " << c.path);
        DbExportDlg d(DbType::kelbo, c.inMemory, false, false, false, nullptr);
        View v(d);
        (c.source == 0 ? v.first : c.source == 1 ? v.sql : v.pql)->click();
        // Typed after the click, so that the path is judged for the source of this case.
        v.type(c.path);
        EXPECT_EQ(d.getExportSource(), c.source);
        EXPECT_EQ(v.message(), QString(c.message));
        EXPECT_EQ(v.ok->isEnabled(), QString(c.message).isEmpty());
        EXPECT_EQ(d.outPath(), QString(c.path));   // as typed
    }
}

// No red error before the user did anything: an empty target is judged
// once the field was used, the OK button stays off meanwhile.
TEST_F(KeysExportDlg, AnEmptyTargetIsJudgedOnlyAfterUse)
{
    DbExportDlg d(DbType::kelbo, false, false, false, false, nullptr);
    View v(d);
    // Clears the line edit without emitting signalEditingFinished(), so the field does not count
    // as used yet.
    v.path->findChild<QLineEdit*>("lineEdit")->clear();
    v.first->click();
    EXPECT_TRUE(v.message().isEmpty());
    EXPECT_FALSE(v.ok->isEnabled());
    // The text is still empty; only the signal sent by type() is new, and it brings the error.
    v.type("");
    EXPECT_EQ(v.message(), QString(keysEmptyPath));
}

TEST_F(KeysExportDlg, ChangingTheChoiceChecksAgainAtOnce)
{
    DbExportDlg d(DbType::kelbo, false, false, false, false, nullptr);
    View v(d);
    v.first->click();
    v.type("/tmp/copy.kelbo.db3");
    EXPECT_EQ(v.message(), QString(keysCopyHint));
    // No type() follows this click: the path refused for the whole database has to be judged anew
    // by the change of source alone.
    v.sql->click();
    EXPECT_TRUE(v.message().isEmpty());
    EXPECT_TRUE(v.ok->isEnabled());
}

TEST_F(KeysExportDlg, AnEpdDatabaseTakesEpdTargets)
{
    struct Case {
        int source;
        const char* path;
        const char* message;
    };
    // The same pattern as for games with .epd and .epd.db3: the whole database is not exported to
    // its own format, a tab is. The .pgn target that games accept is refused here.
    const std::vector<Case> cases = {
        {0, "", keysEmptyPath},
        {0, "/tmp/p.epd", ""},
        {1, "/tmp/p.epd.db3", ""},
        {0, "/tmp/p.EPD.db3",
         "Error: whole database is an epd.db3 file in the hard disk already, just copy it. Instead, you may export "
         "to EPD file (use extension .epd)"},
        {1, "/tmp/p.pgn", "Error: file must have extension .epd (text) or .epd.db3 (SQLite)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DbExportDlg d(DbType::epdDb, false, false, false, false, nullptr);
        View v(d);
        EXPECT_EQ(d.findChild<QLabel*>("toFileLabel")->text(), QString("Export to EPD text/database file:"));
        (c.source == 0 ? v.first : v.sql)->click();
        v.type(c.path);
        EXPECT_EQ(v.message(), QString(c.message));
        EXPECT_EQ(v.ok->isEnabled(), QString(c.message).isEmpty());
    }
    // Another kind takes any path that is not empty.
    DbExportDlg book(DbType::zlv, false, false, false, false, nullptr);
    View b(book);
    // A game database refuses the .txt extension.
    b.type("/tmp/anything.txt");
    EXPECT_TRUE(b.ok->isEnabled());
}

TEST_F(KeysExportDlg, TheLastTargetIsOfferedAgain)
{
    {
        DbExportDlg d(DbType::kelbo, false, false, false, false, nullptr);
        View v(d);
        EXPECT_EQ(d.windowTitle(), QString("Export data into a file"));
        EXPECT_EQ(d.findChild<QLabel*>("toFileLabel")->text(), QString("Export to PGN/KELBO file:"));
        EXPECT_EQ(v.path->findChild<QLineEdit*>("lineEdit")->placeholderText(),
                  QString("Path with extension .pgn (text) or .kelbo.db3 (SQLite)"));
        // The dialog is neither accepted nor is OK clicked, so a typed path must be remembered
        // without an export.
        v.type(path("saved.pgn"));
    }
    EXPECT_EQ(settings->settings->value("path/dbexport").toString(), path("saved.pgn"));
    DbExportDlg again(DbType::kelbo, false, false, false, false, nullptr);
    EXPECT_EQ(again.outPath(), path("saved.pgn"));
    // The restored path enables OK at once, before the field is used in this dialog.
    EXPECT_TRUE(View(again).ok->isEnabled());
}
