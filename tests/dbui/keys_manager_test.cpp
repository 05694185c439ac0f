// The key manager: the stored keys as rows in path order, edits of paths and
// keys that persist at once, deleting selected rows, and keys shown as a
// mask until "Show keys" is ticked.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

#include "common/promptrecorder.h"
#include "dbui/keys/passmngdlg.h"
#include "dbui/keys/passmngtablemodel.h"
#include "keysfixture.h"

namespace {

// Checks the key manager at two levels: PassMngTableModel directly through data() and setData(),
// and PassMngDlg through its table, buttons and editor. Both work on the fixture's settings, so a
// test stores its keys first and builds the model or dialog afterwards. Persistence is checked by
// calling restart() and reading the store again. The last test follows keys from the model, the
// prompt and the builder setting, and searches the settings file for them.
class KeysManager : public keystest::KeysFixture {
protected:
    // Flattens the table to "path=key" strings. The default is EditRole because DisplayRole gives
    // the mask instead of the key until keys are shown.
    QStringList rows(const PassMngTableModel& m, int role = Qt::EditRole) const
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); r++) {
            out << m.data(m.index(r, 0), role).toString() + "=" + m.data(m.index(r, 1), role).toString();
        }
        return out;
    }
};

}  // namespace

// Stored as b, B, a and expected as B, a, b. Paths that differ only in case are separate entries,
// hence three rows.
TEST_F(KeysManager, RowsFollowTheStoreInPathOrder)
{
    settings->storeEncryptKey("/db/b.kelbo.db3", "key b");
    settings->storeEncryptKey("/db/B.kelbo.db3", "key B");
    settings->storeEncryptKey("/db/a.kelbo.db3", "key a");
    PassMngTableModel m;
    // Checks the model's consistency now and on its later signals, and aborts the test at the
    // first violation.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 2);
    // Character order: capitals first.
    EXPECT_EQ(rows(m), QStringList({"/db/B.kelbo.db3=key B", "/db/a.kelbo.db3=key a", "/db/b.kelbo.db3=key b"}));
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Path"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Encryption key"));
    EXPECT_FALSE(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(m.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), QString("1"));
    EXPECT_EQ(m.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QString("3"));
    EXPECT_FALSE(m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The flags are compared for equality, so an additional flag fails the test just as a missing
    // one does.
    EXPECT_EQ(m.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_EQ(m.flags(m.index(1, 1)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::ToolTipRole).isValid());

    // Keys read as a mask, the same for every key, until they are to be shown.
    EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), PassMngTableModel::keyMask);
    EXPECT_EQ(m.data(m.index(1, 1), Qt::DisplayRole).toString(), PassMngTableModel::keyMask);
    EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString(), QString("/db/B.kelbo.db3"));
    m.setShowKeys(true);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::DisplayRole).toString(), QString("key B"));
}

TEST_F(KeysManager, EditsOfKeysAndPathsPersistAtOnce)
{
    struct Case {
        const char* what;
        int row;
        int column;
        const char* value;
        QStringList after;
    };
    // Row 0 is "/a" and row 1 is "/c" at the start of each case. Renaming "/a" to "/d" puts it
    // behind "/c" and its key moves along. Renaming "/c" to "/a" hits an existing path: the old
    // "key a" is dropped and "/a" keeps "key c". Blanks around a key survive here, whereas a key
    // typed into the prompt is stored trimmed.
    const std::vector<Case> cases = {
        {"a new key", 0, 1, "new a", {"/a=new a", "/c=key c"}},
        {"a path that sorts after the next row moves the row", 0, 0, "/d", {"/c=key c", "/d=key a"}},
        {"the path of another row leaves one row with the edited key", 1, 0, "/a", {"/a=key c"}},
        {"a key typed with blanks is stored as typed", 1, 1, " k ", {"/a=key a", "/c= k "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings outlive a case, so rows left by the one before must go first.
        settings->encryptKeyMap.clear();
        settings->storeEncryptKey("/a", "key a");
        settings->storeEncryptKey("/c", "key c");
        PassMngTableModel m;
        // The empty QOverload picks the model's own dataChanged without arguments, not the one
        // inherited from Qt that carries indexes and roles.
        QSignalSpy changed(&m, QOverload<>::of(&PassMngTableModel::dataChanged));
        EXPECT_TRUE(m.setData(m.index(c.row, c.column), QString(c.value)));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(rows(m), c.after);
        // Persisted: a new run reads the same store.
        restart();
        PassMngTableModel again;
        EXPECT_EQ(rows(again), c.after);
    }
    // Uses the two rows the last case left, so row 0 exists and the refusals below come from the
    // column or the value.
    PassMngTableModel m;
    EXPECT_FALSE(m.setData(QModelIndex(), "x"));
    EXPECT_FALSE(m.setData(m.index(0, 2), "x"));
    EXPECT_FALSE(m.setData(m.index(0, 0), QString()));   // a path needs a name
}

TEST_F(KeysManager, DeleteRemovesExactlyTheSelectedRows)
{
    // The paths are listed in sorted order already, so they become rows 0, 1 and 2 as written.
    for (const char* p : {"/one", "/three", "/two"}) settings->storeEncryptKey(p, QString("key ") + p);
    PassMngDlg dlg(nullptr);
    auto* view = dlg.findChild<QTableView*>("tableView");
    auto* del = dlg.findChild<QToolButton*>("delBtn");
    ASSERT_TRUE(view && del);
    EXPECT_EQ(dlg.windowTitle(), QString("Edit Encryption Keys"));
    EXPECT_EQ(view->toolTip(), QString("Double click to any column to edit"));
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::MultiSelection);

    // A baseline, since storing the keys may have counted saves already; only differences are
    // compared.
    const int saves = settings->count;
    del->click();   // nothing selected: nothing happens, nothing is saved
    EXPECT_EQ(settings->encryptKeyMap.size(), 3);
    EXPECT_EQ(settings->count, saves);

    // Rows 1 and 3 ("/one" and "/two").
    QItemSelectionModel* selection = view->selectionModel();
    selection->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select without Clear adds to the first selection, and Rows widens the cell to its whole row.
    // The gap matters: once row 0 is removed, "/two" moves from row 2 to row 1, so deleting by
    // outdated row numbers would hit the wrong key.
    selection->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    del->click();
    EXPECT_EQ(settings->encryptKeyMap.keys(), QStringList({"/three"}));
    // Both rows go in a single save.
    EXPECT_EQ(settings->count, saves + 1);
    EXPECT_EQ(view->model()->rowCount(), 1);
    restart();
    EXPECT_EQ(settings->encryptKeyMap.keys(), QStringList({"/three"}));
    EXPECT_EQ(settings->getEncryptKey("/three"), QString("key /three"));
}

TEST_F(KeysManager, CellsAndTheirEditorStayMaskedUntilShowKeys)
{
    settings->storeEncryptKey("/secret.kelbo.db3", "the key");
    PassMngDlg dlg(nullptr);
    dlg.show();
    auto* view = dlg.findChild<QTableView*>("tableView");
    auto* show = dlg.findChild<QCheckBox*>("showKeysCheckBox");
    ASSERT_TRUE(view && show);
    EXPECT_FALSE(show->isChecked());
    // This plain index is used to the end of the test. That works because only the key is edited;
    // a changed path could move the row.
    const QModelIndex keyCell = view->model()->index(0, 1);
    EXPECT_EQ(keyCell.data(Qt::DisplayRole).toString(), PassMngTableModel::keyMask);

    // Editing stays: the editor holds the key, masked.
    view->edit(keyCell);
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // The editor is filled with the real key, not the mask; otherwise committing it untouched
    // would store the mask as the key.
    EXPECT_EQ(editor->text(), QString("the key"));
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    editor->setText("edited key");
    // commitData() is a protected slot, so it is called by name. It passes the editor's text to
    // the model as finishing the edit would.
    QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
    EXPECT_EQ(settings->getEncryptKey("/secret.kelbo.db3"), QString("edited key"));

    show->setChecked(true);
    EXPECT_EQ(keyCell.data(Qt::DisplayRole).toString(), QString("edited key"));
    show->setChecked(false);
    EXPECT_EQ(keyCell.data(Qt::DisplayRole).toString(), PassMngTableModel::keyMask);
}

TEST_F(KeysManager, TheEntryPointRunsTheManagerModally)
{
    settings->storeEncryptKey("/x.db3", "k");
    qvgtest::PromptRecorder recorder;
    // Stays -1 if the dialog never ran or has no table, which keeps those apart from an empty
    // table with 0 rows.
    int rowsSeen = -1;
    // Looks at the dialog while it is open, then returns Rejected so that runKeyManager() ends
    // without a user.
    recorder.onDialog = [&rowsSeen](QDialog* dialog) {
        auto* view = dialog->findChild<QTableView*>("tableView");
        rowsSeen = view ? view->model()->rowCount() : -1;
        return int(QDialog::Rejected);
    };
    PassMngDlg::runKeyManager(nullptr);
    ASSERT_EQ(recorder.count(prompts::Kind::dialog), 1);
    EXPECT_EQ(rowsSeen, 1);
}

TEST_F(KeysManager, NoKeyEverReachesTheSettingsFile)
{
    settings->storeEncryptKey(path("a.kelbo.db3"), "stored key one");
    settings->storeEncryptKey(path("b.kelbo.db3"), "stored key two");
    PassMngTableModel m;
    // The key is edited before the path. Row 1 is "b" here; renaming "a" to "c" first would sort
    // it behind "b", and this line would then change the wrong key.
    m.setData(m.index(1, 1), QString("edited key three"));
    m.setData(m.index(0, 0), path("c.kelbo.db3"));
    {
        PassDlg prompt(nullptr);
        prompt.findChild<QLineEdit*>("textEdit")->setText("prompt key four");
        // Kept once it opened its database.
        PassDlg::keyOpened(path("d.kelbo.db3"), prompt.getPass(), prompt.shouldSavePass());
    }
    // Only sets the member, so the save() below is needed before the restart.
    settings->db_builder_encryptPass = "builder key five";
    settings->save();
    restart();
    // Saves again after the restart, so that keys read back into memory get their chance to leak
    // into the file as well.
    settings->save();

    const QString text = iniText();
    for (const char* key : {"stored key one", "stored key two", "edited key three", "prompt key four",
                            "builder key five"}) {
        EXPECT_FALSE(text.contains(key)) << key;
    }
    // The paths are there, the keys are in the credential store.
    EXPECT_TRUE(text.contains("c.kelbo.db3"));
    // The key followed its path from "a" to "c" and is still the first one stored.
    EXPECT_EQ(settings->getEncryptKey(path("c.kelbo.db3")), QString("stored key one"));
    EXPECT_EQ(settings->getEncryptKey(path("b.kelbo.db3")), QString("edited key three"));
    EXPECT_EQ(settings->db_builder_encryptPass, QString("builder key five"));
    // The prompt's key comes back after the restart as the recent key.
    EXPECT_EQ(settings->db_keys_recentEncryptKey, QString("prompt key four"));
}
