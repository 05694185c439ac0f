// Path fields, the relative path line edit and the recent-path selector.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>

#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"
#include "uikit/paths/dbnamelist.h"
#include "uikit/paths/filelistselector.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/paths/pathlineedit.h"

namespace {

// Exercises the path widgets on real files in a temporary folder and on an ini-backed settings
// object, checking the text shown, the signals sent, the message boxes opened and the values
// stored. Child controls are reached by object name, so renaming one in a form breaks these tests.
// A blocking box would stop the test, so its answer is armed before the call that opens it, and
// the returned record is read afterwards. The selector tests extend the same fixture with a list
// of three paths and a selector bound to it.
class PathWidgetsTest : public qvgtest::SettingsFixture {
protected:
    QString makeFile(const char* name, const QByteArray& content = "x")
    {
        const QString path = QString::fromStdString(dir.file(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
};

TEST_F(PathWidgetsTest, FormAfterConstruction)
{
    PathEditWidget w;
    EXPECT_EQ(w.size(), QSize(342, 33));
    EXPECT_EQ(w.minimumHeight(), 32);
    EXPECT_TRUE(w.acceptDrops());
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(w, "lineEdit")->placeholderText(), "File path");
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(w, "lineEdit")->isClearButtonEnabled());
    // isHidden() is used because the form is never shown: isVisible() would be false for every
    // child, while isHidden() is true just for those hidden on purpose.
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(w, "viewBtn")->isHidden());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(w, "delBtn")->isHidden());
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(w, "checkBox")->isHidden());
    EXPECT_EQ(qvgtest::formChild<QToolButton>(w, "viewBtn")->toolTip(), "View, edit the file");
    EXPECT_EQ(qvgtest::formChild<QToolButton>(w, "delBtn")->toolTip(), "Delete file");
    for (QToolButton* b : {qvgtest::formChild<QToolButton>(w, "browserBtn"), qvgtest::formChild<QToolButton>(w, "viewBtn"), qvgtest::formChild<QToolButton>(w, "delBtn")}) EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(w.findChild<QLineEdit*>("lineEdit"), qvgtest::formChild<QLineEdit>(w, "lineEdit"));
}

TEST_F(PathWidgetsTest, DeleteChecksThePathFirst)
{
    PathEditWidget w;
    // Armed first, because deleteFile() does not return until the box is closed. The seen flag is
    // asserted before the title and text, which mean nothing if no box came.
    auto empty = qvgtest::answerMessageBox(QMessageBox::Ok);
    w.deleteFile();
    ASSERT_TRUE(empty->seen);
    EXPECT_EQ(empty->title, "Error");
    EXPECT_EQ(empty->text, "Path is empty");

    // An existing folder passes the check for an empty path but fails the one for a file, so it
    // gets the second message and must still be there afterwards.
    w.setPath(QString::fromStdString(dir.path()));
    auto folder = qvgtest::answerMessageBox(QMessageBox::Ok);
    w.deleteFile();
    EXPECT_EQ(folder->text, "Path is not existent or not a file");
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).exists());
}

TEST_F(PathWidgetsTest, DeleteAsksAndNoKeepsTheFile)
{
    const QString file = makeFile("keep.pgn");
    PathEditWidget w;
    w.setPath(file);
    QSignalSpy edited(&w, &PathEditWidget::signalEditingFinished);
    auto question = qvgtest::answerMessageBox(QMessageBox::No);
    w.deleteFile();
    EXPECT_EQ(question->title, "File will be deleted");
    EXPECT_EQ(question->text, "Are you sure?");
    EXPECT_TRUE(QFile::exists(file));

    // The same widget is asked again, now with Yes. The spy has been listening since before the
    // first call, so its being empty covers both the refused and the completed deletion.
    qvgtest::answerMessageBox(QMessageBox::Yes);
    w.deleteFile();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(w.getPath(), file) << "the text stays";
    EXPECT_TRUE(edited.isEmpty());
}

TEST_F(PathWidgetsTest, AFailedRemovalIsShown)
{
    const QString file = makeFile("vanishing.pgn");
    PathEditWidget w;
    w.setPath(file);
    // The file goes away while the question is open, so the removal fails.
    std::shared_ptr<qvgtest::MessageBoxRecord> error;
    // The answer to the error box is armed inside the handler, so it is in place only once the
    // question is open. If the question never came, error would stay null, hence the null check
    // below.
    auto question = qvgtest::answerMessageBox(QMessageBox::Yes, [file, &error] {
        QFile::remove(file);
        error = qvgtest::answerMessageBox(QMessageBox::Ok);
    });
    w.deleteFile();
    ASSERT_TRUE(question->seen);
    ASSERT_TRUE(error && error->seen) << "the failure is reported";
    EXPECT_EQ(error->title, "Error");
    EXPECT_TRUE(error->text.startsWith("Cannot delete the file")) << error->text.toStdString();
}

TEST_F(PathWidgetsTest, ViewOnAMissingFileShowsTheError)
{
    PathEditWidget w;
    int viewed = 0;
    // Installing the handler also reveals the button. The handler must run only when the path
    // names a file: the count stays 0 for missing.txt and becomes 1 for there.txt.
    w.showViewBtn(true, [&viewed] { ++viewed; });
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(w, "viewBtn")->isHidden());
    w.setPath(QString::fromStdString(dir.file("missing.txt")));
    auto error = qvgtest::answerMessageBox(QMessageBox::Ok);
    qvgtest::formChild<QToolButton>(w, "viewBtn")->click();
    EXPECT_EQ(error->text, "Path is not exist or not a file");
    EXPECT_EQ(viewed, 0);

    w.setPath(makeFile("there.txt"));
    qvgtest::formChild<QToolButton>(w, "viewBtn")->click();
    EXPECT_EQ(viewed, 1);
}

TEST_F(PathWidgetsTest, SavingKeyLoadsAndDestructionWrites)
{
    // Setting a key loads its value at once, but only a non-empty one replaces the text: "/typed"
    // survives the empty and the missing key and gives way to "/stored/one.pgn".
    ini()->setValue("path/probe", "/stored/one.pgn");
    ini()->setValue("path/emptyValue", "");
    {
        PathEditWidget w;
        w.setPath("/typed");
        w.setSavingKey("path/emptyValue");
        EXPECT_EQ(w.getPath(), "/typed") << "an empty stored value leaves the text";
        w.setSavingKey("path/missing");
        EXPECT_EQ(w.getPath(), "/typed");
        w.setSavingKey("path/probe");
        EXPECT_EQ(w.getPath(), "/stored/one.pgn");
        w.setPath("/new/two.pgn");
    }
    // Read after the inner scope has closed, because the widget writes its text in its destructor,
    // under the key set last.
    EXPECT_EQ(ini()->value("path/probe").toString(), "/new/two.pgn");
    {
        PathEditWidget w;
        w.setSavingKey("path/probe");
        w.setPath(QString());
    }
    EXPECT_EQ(ini()->value("path/probe").toString(), "/new/two.pgn") << "an empty text is never written";
}

TEST_F(PathWidgetsTest, NoSettingsNoWriteAtDestruction)
{
    // Held by pointer so that the widget can be destroyed after the settings. Its destructor
    // normally saves the text, so it has to cope with Settings::instance being null.
    auto w = std::make_unique<PathEditWidget>();
    w->setSavingKey("path/late");
    w->setPath("/somewhere");
    settings.reset();
    ASSERT_EQ(Settings::instance, nullptr);
    w.reset();   // must not touch the settings that are gone
}

// Sends the enter and drop events straight to the target, with no real drag. The drop follows even
// when the enter was refused, so the drop handler must itself ignore data it cannot use.
void dropOnPath(QWidget* target, QMimeData* data, bool* enterAccepted)
{
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    *enterAccepted = enter.isAccepted();
    QDropEvent event(QPointF(2, 2), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(PathWidgetsTest, DropsTakeTheFirstFile)
{
    PathEditWidget w;
    QSignalSpy edited(&w, &PathEditWidget::signalEditingFinished);
    QMimeData files;
    // Of two URLs only the first becomes the path, converted to a local file name, and the whole
    // drop sends one signal.
    files.setUrls({QUrl::fromLocalFile("/data/first.bin"), QUrl::fromLocalFile("/data/second.bin")});
    bool accepted = false;
    dropOnPath(&w, &files, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(w.getPath(), "/data/first.bin");
    EXPECT_EQ(edited.size(), 1);

    QMimeData text;
    text.setText("/data/plain");
    dropOnPath(&w, &text, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(w.getPath(), "/data/first.bin");
    EXPECT_EQ(edited.size(), 1);
}

TEST_F(PathWidgetsTest, SignalsOfEditsAndSetters)
{
    PathEditWidget w;
    QSignalSpy edited(&w, &PathEditWidget::signalEditingFinished);
    // The setters are silent, so code that fills the form does not set off its own change handler.
    // Only what stands for user action, such as click(), raises the signal.
    w.setPath("/quiet");
    w.setCheckBox(true);
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_TRUE(w.isCheckedCheckBox());
    qvgtest::formChild<QCheckBox>(w, "checkBox")->click();
    EXPECT_EQ(edited.size(), 1);
    // Emitted by hand in place of pressing Return or leaving the field; the widget must pass it on
    // as its own signal, raising the count from 1 to 2.
    emit qvgtest::formChild<QLineEdit>(w, "lineEdit")->editingFinished();
    EXPECT_EQ(edited.size(), 2);
    w.setPathEditable(false);
    EXPECT_TRUE(qvgtest::formChild<QLineEdit>(w, "lineEdit")->isReadOnly());
    w.setImageFilter();
    EXPECT_TRUE(w.filter.startsWith("All Known Images"));
}

TEST_F(PathWidgetsTest, BrowseStartsAtThePathAndTakesTheChoice)
{
    const QString file = makeFile("chosen.pgn");
    PathEditWidget w;
    w.browseMode = 1;
    w.setPath(file);
    QSignalSpy edited(&w, &PathEditWidget::signalEditingFinished);
    QString startDir;
    qvgtest::whenShown<QFileDialog>([&startDir, file](QFileDialog* dialog) {
        startDir = dialog->directory().absolutePath();
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    w.browse();
    // The choice may arrive after browse() has returned, so the test waits for the signal. This
    // also keeps startDir alive for the handler that refers to it.
    ASSERT_TRUE(qvgtest::waitFor([&] { return !edited.isEmpty(); }));
    EXPECT_EQ(startDir, QFileInfo(file).absolutePath());
    EXPECT_EQ(w.getPath(), file);
    EXPECT_EQ(edited.size(), 1);
}

TEST_F(PathWidgetsTest, PathLineEditShowsPathsRelativeToItsFolder)
{
    QDir base(QString::fromStdString(dir.path()));
    base.mkpath("a/b");
    const QString root = base.absoluteFilePath("a/b");
    PathLineEdit edit(PathLineEdit::file);
    edit.setDefaultDirectory(root);
    // Neither file is created, so shortening works without them. With a/b as the folder,
    // a/b/c/d.txt is shown as c/d.txt, while a/x.txt would need "../" and is kept absolute.
    edit.setPath(root + "/c/d.txt");
    EXPECT_EQ(edit.text(), "c/d.txt");
    edit.setPath(base.absoluteFilePath("a/x.txt"));
    EXPECT_EQ(edit.text(), base.absoluteFilePath("a/x.txt")) << "a path above the folder stays whole";
    // A null path is ignored and does not clear the field.
    edit.setPath(QString());
    EXPECT_EQ(edit.text(), base.absoluteFilePath("a/x.txt"));

    edit.show();
    edit.resize(200, 24);
    // Lets the resize take effect before the geometry is read. The button is a square of the
    // edit's height at the right end, 200 - 24 = 176, and the equal text margin keeps the text
    // from running under it.
    QApplication::processEvents();
    EXPECT_EQ(qvgtest::formChild<QToolButton>(edit, "button")->geometry(), QRect(176, 0, 24, 24));
    EXPECT_EQ(qvgtest::formChild<QToolButton>(edit, "button")->text(), "...");
    EXPECT_EQ(edit.textMargins().right(), 24);
}

class SelectorTest : public PathWidgetsTest {
protected:
    void SetUp() override
    {
        PathWidgetsTest::SetUp();
        // The base set-up has to come first. Appended with false, the paths keep this order, A, B,
        // C, on which the expectations below rely.
        for (const char* p : {"/d/A.kelbo.db3", "/d/B.kelbo.db3", "/d/C.kelbo.db3"}) list.appendPath(p, false);
        selector = std::make_unique<FileListSelector>();
        selector->setupList(&list);
    }
    QStringList comboItems() const
    {
        QStringList items;
        for (int i = 0; i < qvgtest::formChild<QComboBox>(*selector, "pathComboBox")->count(); ++i) items << qvgtest::formChild<QComboBox>(*selector, "pathComboBox")->itemText(i);
        return items;
    }
    void TearDown() override
    {
        // The selector works on the list and the settings, so it goes before the base fixture is
        // taken down.
        selector.reset();
        PathWidgetsTest::TearDown();
    }
    DbNameList list{DbPurpose::game, 5};
    std::unique_ptr<FileListSelector> selector;   // made once the application exists
};

TEST_F(SelectorTest, ChoosingAnEntryMovesItToTheTop)
{
    EXPECT_EQ(selector->size(), QSize(480, 32));
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(*selector, "addBtn")->icon().isNull());
    EXPECT_EQ(comboItems(), (QStringList{"/d/A.kelbo.db3", "/d/B.kelbo.db3", "/d/C.kelbo.db3"}));
    EXPECT_EQ(selector->getCurrentString(), "/d/A.kelbo.db3");
    QSignalSpy changed(selector.get(), &FileListSelector::signalDataChanged);

    // Entry 0 is already current, so choosing it is no change and must not signal.
    qvgtest::formChild<QComboBox>(*selector, "pathComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(changed.isEmpty());

    // A, B, C becomes C, A, B and the selection returns to index 0. Refilling the box also moves
    // its index, and that must not count as another choice: one signal in all.
    qvgtest::formChild<QComboBox>(*selector, "pathComboBox")->setCurrentIndex(2);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(comboItems(), (QStringList{"/d/C.kelbo.db3", "/d/A.kelbo.db3", "/d/B.kelbo.db3"}));
    EXPECT_EQ(qvgtest::formChild<QComboBox>(*selector, "pathComboBox")->currentIndex(), 0);
    EXPECT_EQ(ini()->value(list.key(0)).toString(), "C.kelbo.db3;;0;/d/C.kelbo.db3") << "saved";
}

TEST_F(SelectorTest, AddingThroughTheFileDialog)
{
    const QString file = makeFile("new.kelbo.db3");
    selector->caption = "Game database";
    QSignalSpy changed(selector.get(), &FileListSelector::signalDataChanged);
    QString caption;
    qvgtest::whenShown<QFileDialog>([&caption, file](QFileDialog* dialog) {
        caption = dialog->windowTitle();
        // The signal is emitted by hand and the dialog closed without accepting, so the path can
        // reach the selector only through fileSelected.
        emit dialog->fileSelected(file);
        dialog->close();
    });
    qvgtest::formChild<QToolButton>(*selector, "addBtn")->click();
    ASSERT_TRUE(qvgtest::waitFor([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(caption, "Game database");
    EXPECT_EQ(selector->getCurrentString(), file);
    EXPECT_EQ(list.items.first().path, file);
    // The path is the fourth field of the stored entry; section(';', 3) takes everything from
    // there to the end.
    EXPECT_EQ(ini()->value(list.key(0)).toString().section(';', 3), file);

    // The path already selected changes nothing.
    qvgtest::whenShown<QFileDialog>([file](QFileDialog* dialog) {
        emit dialog->fileSelected(file);
        dialog->close();
    });
    qvgtest::formChild<QToolButton>(*selector, "addBtn")->click();
    // There is no signal to wait for here, so the loop is run for a fixed time to let an unwanted
    // one arrive. Four items are the three of the set-up plus the file added once.
    qvgtest::spin(300);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(list.items.size(), 4);
}

}  // namespace
