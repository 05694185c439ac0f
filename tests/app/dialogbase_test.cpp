// The dialog bases: geometry under a name, the delayed restore, the
// always-on-top rule, browse buttons and the close signal of tool windows.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include "app/dialogs/mydialog.h"
#include "app/dialogs/thewidgetdialog.h"
#include "common/modalanswer.h"
#include "common/settingsfixture.h"

namespace {

class DialogBaseTest : public qvgtest::SettingsFixture {
protected:
    // Picks keys by their ending, whatever dialog name stands in front. A dialog that wrote its
    // geometry without a name would therefore be noticed too.
    QStringList geometryKeys() const
    {
        QStringList keys;
        for (const QString& k : ini()->allKeys()) {
            if (k.endsWith("/pos") || k.endsWith("/size") || k.endsWith("/maximized")) keys << k;
        }
        return keys;
    }
};

TEST_F(DialogBaseTest, GeometryIsWrittenAtDestructionOnlyWithAName)
{
    {
        // The inner blocks matter: the geometry is written by the destructors, so the settings can
        // only be checked after the closing brace.
        MyDialog unnamed;
        unnamed.resize(300, 200);
        TheWidgetDialog tool(false);
        tool.resize(300, 200);
    }
    EXPECT_TRUE(geometryKeys().isEmpty());
    {
        MyDialog named(nullptr, "probeDlg");
        named.setGeometry(60, 70, 310, 210);
        TheWidgetDialog tool(false, nullptr, "probeTool");
        tool.setGeometry(80, 90, 330, 230);
    }
    EXPECT_EQ(ini()->value("probeDlg/size").toSize(), QSize(310, 210));
    EXPECT_EQ(ini()->value("probeDlg/pos").toPoint(), QPoint(60, 70));
    EXPECT_EQ(ini()->value("probeTool/size").toSize(), QSize(330, 230));
    EXPECT_TRUE(ini()->contains("probeTool/maximized"));
}

TEST_F(DialogBaseTest, NoContextHelpButton)
{
    MyDialog dialog;
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(DialogBaseTest, MyDialogRestoresAtOnceAndAgainAfterItsForm)
{
    // The values have to be stored before the dialog is constructed, because its constructor
    // already reads them.
    ini()->setValue("restoreDlg/size", QSize(345, 234));
    ini()->setValue("restoreDlg/pos", QPoint(20, 30));
    MyDialog dialog(nullptr, "restoreDlg");
    EXPECT_EQ(dialog.size(), QSize(345, 234)) << "at once";
    dialog.resize(500, 500);   // what a form does after the base constructor
    // Waits well past the 100 ms delay so that the second restore has run. Without that restore
    // the size would stay at 500 x 500.
    qvgtest::spin(250);
    EXPECT_EQ(dialog.size(), QSize(345, 234)) << "and 100 ms later";
}

TEST_F(DialogBaseTest, ToolWindowRestoresOnlyLater)
{
    ini()->setValue("restoreTool/size", QSize(222, 111));
    TheWidgetDialog tool(false, nullptr, "restoreTool");
    // Sets a size different from the stored one. If the constructor had restored already, or if
    // the later restore never came, one of the two checks would fail.
    tool.resize(400, 300);
    EXPECT_EQ(tool.size(), QSize(400, 300)) << "nothing at construction";
    qvgtest::spin(250);
    EXPECT_EQ(tool.size(), QSize(222, 111));
}

TEST_F(DialogBaseTest, ADialogGoneBeforeTheDelayIsNotRestored)
{
    ini()->setValue("shortDlg/size", QSize(333, 222));
    ini()->setValue("shortTool/size", QSize(333, 222));
    for (int round = 0; round < 3; ++round) {
        auto dialog = new MyDialog(nullptr, "shortDlg");
        auto tool = new TheWidgetDialog(false, nullptr, "shortTool");
        // 50 ms is less than the restore delay, so both windows are deleted while their restore is
        // still pending.
        qvgtest::spin(50);
        delete dialog;
        delete tool;
    }
    qvgtest::spin(200);   // the dropped restores would touch freed widgets (AddressSanitizer)
    SUCCEED();
}

// Counts Hide events. QWidget::setWindowFlags hides a visible widget, so the count reveals whether
// the flags were set again, even when the window is visible again afterwards.
class FlagCounter : public QObject {
public:
    int hides = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) ++hides;
        // Returning false lets the event go on to the window, so the counting does not change its
        // behaviour.
        return false;
    }
};

TEST_F(DialogBaseTest, AlwaysOnTopRule)
{
    TheWidgetDialog tool(false);
    // Both hints are set before show(), so this change causes no Hide event that the counter could
    // see.
    tool.setWindowFlags(tool.windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    tool.show();
    QApplication::processEvents();
    FlagCounter counter;
    tool.installEventFilter(&counter);

    // The first argument is the wanted state, the second says whether to show the window again
    // after a change. The return value tells whether anything changed.
    EXPECT_FALSE(tool.updateAlwaysOnTop(true, true)) << "already on top: setWindowFlags is not called";
    EXPECT_EQ(counter.hides, 0);
    EXPECT_TRUE(tool.isVisible());

    EXPECT_TRUE(tool.updateAlwaysOnTop(false, true));
    EXPECT_EQ(int(tool.windowFlags() & 0x40400), 0) << "both hints cleared";
    EXPECT_EQ(counter.hides, 1);
    EXPECT_TRUE(tool.isVisible()) << "shown again";

    // Asking for the state that is already set must not hide the window, or it would flicker for
    // no reason; the count stays at 1.
    EXPECT_FALSE(tool.updateAlwaysOnTop(false, true));
    EXPECT_EQ(counter.hides, 1);
    EXPECT_TRUE(tool.updateAlwaysOnTop(true, false));
    EXPECT_TRUE(tool.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(tool.isVisible()) << "not shown again";
}

TEST_F(DialogBaseTest, AlwaysOnTopBox)
{
    TheWidgetDialog tool(true);
    QCheckBox box;
    // Links the box with the settings key and the window: the stored value sets the box and the
    // flag now, and later toggling writes the key and changes the flag.
    tool.setupAlwaysOnTop(&box, "probe/aot");
    EXPECT_FALSE(box.isChecked()) << "a missing key reads false";
    EXPECT_FALSE(tool.windowFlags() & Qt::WindowStaysOnTopHint);
    tool.show();
    box.setChecked(true);
    EXPECT_TRUE(ini()->value("probe/aot").toBool());
    EXPECT_TRUE(tool.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(tool.isVisible());

    // A second window with the same key starts from what the first one stored, which shows that
    // the value is read back at setup.
    TheWidgetDialog second(true);
    QCheckBox secondBox;
    second.setupAlwaysOnTop(&secondBox, "probe/aot");
    EXPECT_TRUE(secondBox.isChecked());
    EXPECT_TRUE(second.windowFlags() & Qt::WindowStaysOnTopHint);
    tool.close();
}

class BrowseTool : public TheWidgetDialog {
public:
    BrowseTool() : TheWidgetDialog(false) {}
    // Records the text of the edit and not a file name handed over. A correct entry in selected
    // thus proves that the edit was filled before this hook was called.
    void newFileSelected(QLineEdit* edit) override { selected << edit->text(); }
    QStringList selected;
};

TEST_F(DialogBaseTest, BrowseStartsInTheEditsTextAndCancelCallsNothing)
{
    BrowseTool tool;
    QPushButton button;
    QLineEdit edit;
    edit.setText(QString::fromStdString(dir.path()));
    // The caption and the file mode are kept as dynamic properties of the button. The second half
    // of the test relies on this when it changes the caption after the setup.
    tool.setupBrowerBtn(&button, &edit, "Pick", "PGN Files (*.pgn)", QFileDialog::ExistingFile,
                        QFileDialog::AcceptOpen);
    EXPECT_EQ(button.property("caption").toString(), "Pick");
    EXPECT_EQ(button.property("fileMode").toInt(), int(QFileDialog::ExistingFile));

    QString startDir, caption;
    bool seen = false;
    // The handler has to be registered before the click, as it acts on the dialog that the click
    // brings up. reject() plays the user's cancel.
    qvgtest::whenShown<QFileDialog>([&](QFileDialog* dialog) {
        seen = true;
        startDir = dialog->directory().absolutePath();
        caption = dialog->windowTitle();
        dialog->reject();
    });
    button.click();
    ASSERT_TRUE(qvgtest::waitFor([&] { return seen; }));
    // Leaves time for a late call of newFileSelected, so the empty list really means that
    // cancelling called nothing.
    qvgtest::spin(100);
    EXPECT_EQ(startDir, QString::fromStdString(dir.path()));
    EXPECT_EQ(caption, "Pick");
    EXPECT_TRUE(tool.selected.isEmpty());
    EXPECT_EQ(edit.text(), QString::fromStdString(dir.path()));

    const QString chosen = QString::fromStdString(dir.file("game.pgn"));
    button.setProperty("caption", "Later caption");
    qvgtest::whenShown<QFileDialog>([&](QFileDialog* dialog) {
        caption = dialog->windowTitle();
        // Emitting the signal stands for the user's choice, so game.pgn does not have to exist on
        // disk.
        emit dialog->fileSelected(chosen);
        dialog->close();
    });
    button.click();
    ASSERT_TRUE(qvgtest::waitFor([&] { return !tool.selected.isEmpty(); }));
    EXPECT_EQ(caption, "Later caption") << "properties are read at click time";
    EXPECT_EQ(tool.selected, QStringList{chosen});
    EXPECT_EQ(edit.text(), chosen);
}

TEST_F(DialogBaseTest, ClosingATopLevelToolWindowEmitsOnceAndDeletes)
{
    // With true the window deletes itself once closed, so it has to live on the heap. QPointer
    // turns null at that moment, which makes the deletion visible.
    QPointer<TheWidgetDialog> tool = new TheWidgetDialog(true, nullptr, "closingTool");
    int closes = 0;
    QObject::connect(tool, &TheWidgetDialog::signalCloseEvent, [&closes] { ++closes; });
    tool->showDialog();
    QApplication::processEvents();
    EXPECT_TRUE(tool->isVisible());
    tool->close();
    qvgtest::waitFor([&] {
        // Deferred deletions depend on the event loop level and may not be carried out by plain
        // event processing. They are therefore delivered explicitly on each round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return tool.isNull();
    }, 2000);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(tool.isNull());
    EXPECT_TRUE(ini()->contains("closingTool/size"));

    // With false the window survives its closing, which is why it can live on the stack here. The
    // signal is still emitted exactly once.
    TheWidgetDialog embedded(false);
    QSignalSpy spy(&embedded, &TheWidgetDialog::signalCloseEvent);
    embedded.show();
    embedded.close();
    QApplication::processEvents();
    EXPECT_EQ(spy.size(), 1);
}

TEST_F(DialogBaseTest, LanguageChangeReachesTheHook)
{
    struct Retranslated : MyDialog {
        void languageChange() override { ++count; }
        int count = 0;
    } dialog;
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers at once, so the counter can be read on the next line without running an
    // event loop.
    QApplication::sendEvent(&dialog, &change);
    EXPECT_EQ(dialog.count, 1);
}

TEST_F(DialogBaseTest, FilterStrings)
{
    EXPECT_TRUE(TheWidgetDialog::getOpeningDialogFilterString(true).startsWith(
        "All known Opening Book files (*.bin *.zlv.db3 *.pgn *.epd);;"));
    // The flag decides whether PGN files are offered as opening books.
    EXPECT_FALSE(TheWidgetDialog::getOpeningDialogFilterString(false).contains("*.pgn"));
    EXPECT_TRUE(TheWidgetDialog::getDbFilterString().endsWith("All files (*.*)"));
    EXPECT_EQ(TheWidgetDialog::getKELBOFilterString(),
              "Kelbo Game Database Standard Files (*.kelbo.db3);;SQLite Files (*.db3);;All files (*.*)");
}

}  // namespace

namespace {

TEST_F(DialogBaseTest, NoSettingsNoGeometryWrite)
{
    auto dialog = std::make_unique<MyDialog>(nullptr, "lateDlg");
    auto tool = std::make_unique<TheWidgetDialog>(false, nullptr, "lateTool");
    // The settings go away before the two windows do. Both have names, so their destructors would
    // normally write geometry and must cope with having nowhere to put it.
    settings.reset();
    dialog.reset();
    tool.reset();
    SUCCEED();
}

}  // namespace

namespace {

// Centre-to-centre distance of two frames, in pixels.
int offCentre(const QWidget& a, const QWidget& b)
{
    // Adds the horizontal and the vertical distance: 12 pixels across and 5 down give 17. The test
    // allows 40 in total, which leaves room for window frames.
    return (a.frameGeometry().center() - b.frameGeometry().center()).manhattanLength();
}

// A tool window or dialog opens centred on its owner the first time and
// whenever its saved place lies on no screen now; a saved place on a screen
// is kept. Either way it ends inside the usable area.
TEST_F(DialogBaseTest, FirstShowCentresOnTheOwnerInsideTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.left() + 40, area.top() + 40, area.width() / 2, area.height() / 2);
    owner.show();
    QApplication::processEvents();
    const struct {
        const char* name;
        // QPoint(0, 0) counts as null, so this table cannot express a saved place in the corner at
        // the origin.
        QPoint saved;   // null: nothing saved
        bool centred;
    } cases[] = {
        {"placeNew", QPoint(), true},
        {"placeGone", QPoint(area.right() + 5000, 10), true},
        {"placeKept", area.topLeft() + QPoint(7, 9), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the position is stored, not a size, so the 200 x 150 set below remains in force
        // after the restore.
        if (!c.saved.isNull()) ini()->setValue(QString(c.name) + "Tool/pos", c.saved);
        if (!c.saved.isNull()) ini()->setValue(QString(c.name) + "Dlg/pos", c.saved);
        // The tool window is on the heap because it deletes itself on close. The dialog is local
        // and goes at the end of each round. Each case uses its own names, so geometry written by
        // one cannot reach the next.
        auto tool = new TheWidgetDialog(true, &owner, QString(c.name) + "Tool");
        tool->resize(200, 150);
        tool->show();
        MyDialog dialog(&owner, QString(c.name) + "Dlg");
        dialog.resize(200, 150);
        dialog.show();
        // Waits until the delayed restore has run as well, since it could still move a window that
        // was placed correctly at first.
        qvgtest::spin(250);
        for (QWidget* w : {static_cast<QWidget*>(tool), static_cast<QWidget*>(&dialog)}) {
            EXPECT_TRUE(area.contains(w->geometry())) << w->x() << "," << w->y();
            if (c.centred) EXPECT_LE(offCentre(*w, owner), 40) << w->x() << "," << w->y();
            else EXPECT_EQ(w->pos(), c.saved);
        }
        tool->close();
    }
    // An owner near the screen's corner: centred as far as the screen allows.
    owner.move(area.right() - owner.width() / 3, area.bottom() - owner.height() / 3);
    QApplication::processEvents();
    // The owner's centre now lies beyond the screen: with a width of 600 it starts 200 pixels
    // before the right edge, so its centre is 100 pixels past it. Exact centring would push the
    // window out, so it has to be moved back inside. It has no name, so no saved place takes part.
    TheWidgetDialog corner(false, &owner);
    // Makes the window top-level in spite of its owner, so its geometry is in screen coordinates
    // and can be compared with the usable area.
    corner.setWindowFlags(Qt::Window);
    corner.resize(300, 200);
    corner.show();
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(corner.geometry())) << corner.x() << "," << corner.y();
}

}  // namespace
