// Layout files: the byte format, save and restore, the "Custom" entries,
// removal, and damaged files.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <string>

#include "common/promptrecorder.h"
#include "core/base/damagedfiles.h"
#include "core/report/report.h"
#include "windowfixture.h"

namespace {

using windowtest::WindowFixture;

// Saves, loads and removes numbered window layouts and checks the files, the menu entries and
// which docks are visible afterwards. A test usually puts a dock into one state, saves, turns it
// round and loads, so that a load without effect is noticed. The docks returned by moves and pv
// serve as these markers. Between steps settle gives the window time to apply what was asked, and
// checks made without it could see the old state.
class LayoutsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        open();
        window->resize(1200, 800);
        window->show();
        settle();
    }
    // The condition is never true, so waitFor uses up its whole limit; this is a short pause and
    // its result does not matter.
    void settle() { windowtest::waitFor([] { return false; }, 30); }
    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }
    int customEntries(int slot)
    {
        int n = 0;
        for (QAction* a : part<QMenu>("menuCustom")->actions()) {
            // Without the validity test, an action that has no such property would read as 0 and
            // be counted for slot 0.
            if (a->property("idx").isValid() && a->property("idx").toInt() == slot) n++;
        }
        return n;
    }
    CustomDockWidget* moves() { return window->getDockWidget(2); }
    CustomDockWidget* pv() { return window->getDockWidget(1); }
};

TEST_F(LayoutsTest, FileNames)
{
    // Slot -1 is the layout without a number in its name.
    EXPECT_EQ(window->layoutPath(-1), file("quorvellayout.dat"));
    EXPECT_EQ(window->layoutPath(3), file("quorvellayout3.dat"));
    EXPECT_EQ(window->layoutPath(5), file("quorvellayout5.dat"));
}

TEST_F(LayoutsTest, SlotTwoSavesAndRestores)
{
    window->saveLayout(2);
    QFile saved(file("quorvellayout2.dat"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QByteArray geometry = window->saveGeometry();
    // The file is one length byte, then the geometry, then the state. With a geometry of 66 bytes
    // the first byte is 66, bytes 1 to 66 are the geometry and the state begins at 67. A longer
    // file than the first two parts proves that a state follows.
    ASSERT_GT(bytes.size(), 1 + geometry.size());
    // The cast keeps lengths from 128 to 255 positive where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), geometry.size());
    EXPECT_EQ(bytes.mid(1, geometry.size()), geometry);
    // The 1 is the version number Qt stores in the state; restoring refuses a state saved under
    // another number.
    EXPECT_EQ(bytes.mid(1 + geometry.size()), window->saveState(1));
    EXPECT_EQ(customEntries(2), 1);

    // Both docks are turned round, so the load has to show one and hide the other.
    moves()->hide();
    pv()->show();
    settle();
    window->loadLayout(2);
    settle();
    EXPECT_FALSE(moves()->isHidden());
    EXPECT_TRUE(pv()->isHidden());
    EXPECT_TRUE(part<QStatusBar>("statusBar")->isHidden());
    EXPECT_FALSE(part("actionPuzzleGenerator")->isVisible());

    // Saving to a used slot again must keep the single entry and not add a second.
    window->saveLayout(2);
    EXPECT_EQ(customEntries(2), 1);
}

// A save writes a new file and renames it over the old one: a second name
// of the old file (a hard link) keeps the old bytes, which a write into the
// file itself would change, and a place that cannot be written is told.
TEST_F(LayoutsTest, ASaveReplacesTheFileWholeOrToldFails)
{
    window->saveLayout(3);
    const QString path = file("quorvellayout3.dat");
    const QString link = file("kept.dat");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    QFile old(link);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    // The window is changed so that the second save has other bytes than the first; equal ones
    // could not show which file was written.
    moves()->hide();
    window->resize(900, 700);
    settle();
    window->saveLayout(3);
    QFile saved(path), kept(link);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_NE(saved.readAll(), before);
    EXPECT_EQ(kept.readAll(), before);

    // The layout's place is a folder now: nothing is saved, the failure is told.
    ASSERT_TRUE(QFile::remove(file("quorvellayout4.dat")) || !QFile::exists(file("quorvellayout4.dat")));
    // The folder inside makes the target a directory that is not empty, which a rename cannot
    // replace.
    ASSERT_TRUE(QDir().mkpath(file("quorvellayout4.dat") + "/inside"));
    std::string out;
    {
        // Lives for this block alone, so the text holds just the reports of this save.
        quorvel::ScopedReportSink sink([&out](quorvel::ReportKind, const std::string& text) { out += text + "\n"; });
        window->saveLayout(4);
    }
    EXPECT_NE(out.find("Error: the layout could not be saved to " + file("quorvellayout4.dat").toStdString()),
              std::string::npos)
        << out;
    // A failed save must not leave a menu entry for a layout that does not exist.
    EXPECT_EQ(customEntries(4), 0);
    EXPECT_TRUE(QFileInfo(file("quorvellayout4.dat") + "/inside").isDir());
}

TEST_F(LayoutsTest, MenuEntryLoadsItsLayout)
{
    pv()->show();
    settle();
    window->saveLayout(4);
    // Hidden after the save, so it can be visible at the end only if the entry loaded its file.
    pv()->hide();
    settle();
    QAction* entry = nullptr;
    for (QAction* a : window->layoutActions) {
        if (a->property("idx").toInt() == 4) entry = a;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Layout 4");
    EXPECT_EQ(part<QMenu>("menuCustom")->actions().last(), entry);
    entry->trigger();
    settle();
    EXPECT_FALSE(pv()->isHidden());
}

TEST_F(LayoutsTest, RemovingTheMiddleOfThreeKeepsTheOthers)
{
    // Slots 1 and 2 are saved with this dock hidden and slot 3 with it shown, so after the removal
    // each load reveals which file it read.
    pv()->hide();
    settle();
    window->saveLayout(1);
    window->saveLayout(2);
    pv()->show();
    settle();
    window->saveLayout(3);

    window->removeLayout(2);
    EXPECT_FALSE(QFile::exists(file("quorvellayout2.dat")));
    EXPECT_EQ(window->availableLayoutList(), QList<int>({1, 3}));
    EXPECT_EQ(customEntries(2), 0);

    window->loadLayout(1);
    settle();
    EXPECT_TRUE(pv()->isHidden());
    window->loadLayout(3);
    settle();
    EXPECT_FALSE(pv()->isHidden());

    window->removeLayout(-1);   // negative slots are not removable
    window->removeLayout(3);
    EXPECT_EQ(window->availableLayoutList(), QList<int>({1}));
}

TEST_F(LayoutsTest, DamagedFilesChangeNothing)
{
    // Taken while the pv dock is still hidden; it is shown before the loads. The last case pairs
    // refused geometry with this valid state, so applying the state anyway would hide the dock and
    // be noticed.
    const QByteArray state = window->saveState(1);
    const QByteArray geometry = window->saveGeometry();
    // The cases break the format at successive points: a length of 5 with nothing behind it, a
    // true length with 10 bytes of geometry, whole geometry with no state, and a length of 4 that
    // matches its bytes but is no geometry.
    const QByteArray cases[] = {
        QByteArray(1, '\x05'),                                            // one byte
        QByteArray(1, static_cast<char>(geometry.size())) + geometry.left(10),   // short geometry
        QByteArray(1, static_cast<char>(geometry.size())) + geometry,     // no state
        QByteArray(1, '\x04') + QByteArray("abcd") + state,              // geometry Qt refuses
    };
    pv()->show();
    settle();
    for (const QByteArray& bytes : cases) {
        QFile out(file("quorvellayout.dat"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        window->loadLayout(-1);
        settle();
        EXPECT_FALSE(pv()->isHidden());
        EXPECT_TRUE(part<QStatusBar>("statusBar")->isHidden());
    }
    // A missing file: nothing either.
    QFile::remove(file("quorvellayout.dat"));
    window->loadLayout(-1);
    EXPECT_FALSE(pv()->isHidden());
}

TEST_F(LayoutsTest, ADamagedLayoutIsToldOnceInANoticeThatBlocksNothing)
{
    // Must exist before the first damaged load, so that it sees any prompt raised from then on.
    qvgtest::PromptRecorder recorder;
    quorvel::takeDamagedFileNotes();   // what earlier tests left
    // A good save first, because it is what creates the menu entry used below.
    window->saveLayout(2);
    QAction* layoutTwo = nullptr;
    for (QAction* a : part<QMenu>("menuCustom")->actions()) {
        if (a->text() == "Layout 2") layoutTwo = a;
    }
    ASSERT_NE(layoutTwo, nullptr);
    const QString path = file("quorvellayout2.dat");
    // Chosen twice from the menu, damaged both times, then asked again.
    for (int i = 0; i < 2; i++) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray(1, '\x05'));
        out.close();
        layoutTwo->trigger();
        settle();
    }
    // The third request for the notes; the count of one below covers both loads and this call.
    window->showDamagedFileNotes();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // ASSERT and not EXPECT, as the next line reads the first element.
    ASSERT_EQ(recorder.seen.size(), 1u);
    const prompts::Prompt& told = recorder.seen[0];
    EXPECT_EQ(told.kind, prompts::Kind::notice);
    EXPECT_EQ(told.sign, prompts::Sign::warning);
    EXPECT_EQ(told.title, "Damaged files");
    EXPECT_TRUE(told.text.contains(path)) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(".bk")) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("The window keeps the layout it had.")) << told.text.toStdString();
}

}  // namespace
