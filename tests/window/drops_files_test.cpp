// Files dropped on the main window, by kind: games open in a tab, books ask
// what to do, databases open in the database window, piece sets and pictures
// change the look, folders and programs go to the add-engine dialog, and
// only a drop of nothing but unknown files is reported.
#include <sys/stat.h>

#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>

#include <fstream>

#include "app/dialogs/addenginedialog.h"
#include "app/window/mainwindow.h"
#include "app/windowdialogs/bookchoicedlg.h"
#include "board/pieces/piecesets.h"
#include "common/formchild.h"
#include "common/modalanswer.h"
#include "common/promptrecorder.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "uikit/settings/settings.h"
#include "uikit/events/customeventmng.h"
#include "uikit/paths/patheditwidget.h"
#include "windowfixture.h"

namespace {

// Listens on the event bus and keeps just the two events that tell of a changed look, in their
// order of arrival. Other events are left out so that a test can compare the list exactly. The
// Q_OBJECT in a source file is why the moc output is included at the end.
class LookEvents : public QObject {
    Q_OBJECT
public:
    QList<int> types;
public slots:
    void onCustomEvent(CustomEvent event)
    {
        if (event.type == CustomEventType::pieceStyleChanged || event.type == CustomEventType::graphicsBgChanged) {
            types << event.type;
        }
    }
};

// Takes drags and drops as the window system hands them over.
struct DropWindow : MainWindow {
    using MainWindow::dragEnterEvent;
    using MainWindow::dropEvent;
};

// Gives each test a main window whose two drop hooks only record paths. A test then sees where a
// dropped file would open without a game being loaded or the database window being shown. Message
// boxes and dialogs are real and are answered by watchers.
class DropsTest : public windowtest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        main = std::make_unique<DropWindow>();
        // TearDown waits for this flag, so the connection is made straight after the window is
        // constructed, before the event loop gets to run the startup.
        QObject::connect(main.get(), &MainWindow::signalStartupDone, [this] { startupDone = true; });
        main->dropOpenGame = [this](const QString& path) { opened << path; };
        main->dropShowDb = [this](const QString& path) { shownDb << path; };
        CustomEventMng::doConnect(&look);
    }
    void TearDown() override
    {
        // Taken off the bus before the window goes, so events sent while it closes no longer reach
        // the recorder.
        CustomEventMng::removeConnect(&look);
        if (main) {
            // The window is destroyed only after its startup and data load have ended. The result
            // of the wait is not checked, so a startup that takes too long still leads to the rest
            // of the clean-up.
            windowtest::waitFor([this] { return startupDone; }, 5000);
            main->waitForDataLoad();
            main.reset();
        }
        WindowFixture::TearDown();
    }

    // Writes a file into the test's own folder and returns it as a local URL, the form in which
    // drops arrive. The content "x" serves the tests in which the name alone matters; the
    // executable flag is what marks a program.
    QUrl file(const std::string& name, const QByteArray& content = "x", bool executable = false)
    {
        const std::string path = dir.file(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the mode is set and the file is dropped.
        std::ofstream(path, std::ios::binary) << content.toStdString();
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }

    // Draws the smallest svg that passes as a piece set: 12 squares in a row, each with the id of
    // one piece. Square i starts at x = i * 100, so the last one, i = 11, covers 1100 to 1200, the
    // full width.
    static QByteArray pieceSet()
    {
        QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1200' height='100'>";
        for (int i = 0; i < 12; ++i) {
            svg += QString("<rect id='%1' x='%2' y='0' width='100' height='100' fill='#f00'/>")
                       .arg(piecesets::elementIds(i)[1]).arg(i * 100).toUtf8();
        }
        return svg + "</svg>";
    }

    // Watches for a box of type T and acts on it. The boxes of a drop come
    // inside the drop's call: stopWatchers() after it ends those not shown.
    template <class T>
    std::shared_ptr<bool> watch(std::function<void(T*)> act)
    {
        // The flag is shared between the caller and the watcher's callback, so it stays valid
        // whichever of them lives longer.
        auto seen = std::make_shared<bool>(false);
        watchers.push_back(qvgtest::whenShown<T>(
            [seen, act](T* shown) {
                *seen = true;
                act(shown);
            },
            60000));
        return seen;
    }
    void stopWatchers()
    {
        for (const auto& watcher : watchers) qvgtest::stopWatching(watcher);
        watchers.clear();
    }
    // Guarded pointers, because a watcher's timer may be deleted before stopWatchers() gets to it.
    std::vector<QPointer<QTimer>> watchers;

    std::unique_ptr<DropWindow> main;
    bool startupDone = false;
    QStringList opened, shownDb;
    LookEvents look;
};

// The capital .PGN shows that the case of the ending does not matter. An .epd goes to the database
// view and not to a tab, together with .kelbo.db3.
TEST_F(DropsTest, GamesAndDatabasesGoWhereTheyOpen)
{
    const QUrl pgn = file("Game.PGN");
    const QUrl epd = file("tests.epd");
    const QUrl kelbo = file("games.kelbo.db3");
    main->slot_dropUrls({pgn});
    main->slot_dropUrls({epd});
    main->slot_dropUrls({kelbo});
    EXPECT_EQ(opened, QStringList({pgn.toLocalFile()}));
    EXPECT_EQ(shownDb, QStringList({epd.toLocalFile(), kelbo.toLocalFile()}));
}

// The window's own handling of a dropped game: it opens in a new tab, and a
// file that holds no game says so instead of the drop doing nothing.
TEST_F(DropsTest, ADroppedGameOpensInANewTabOrSaysWhyNot)
{
    // A window of its own, with the drop hooks it sets itself.
    windowtest::waitFor([this] { return startupDone; }, 5000);
    // The fixture's first window is allowed to finish its startup and loading before it is
    // replaced, as TearDown does it.
    main->waitForDataLoad();
    main.reset();
    // The flag is reset and connected again for the new window. Left at true from the first one,
    // it would make TearDown skip the wait for this window's startup.
    startupDone = false;
    main = std::make_unique<DropWindow>();
    QObject::connect(main.get(), &MainWindow::signalStartupDone, [this] { startupDone = true; });
    const int tabs = main->tabCount();
    // One move by each side gives two history entries, the size expected below.
    const QUrl good = file("good.pgn", "[Event \"x\"]\n\n1. e4 e5 *\n");
    main->slot_dropUrls({good});
    EXPECT_EQ(main->tabCount(), tabs + 1);
    ASSERT_NE(main->mainGame(), nullptr);
    EXPECT_EQ(main->mainGame()->getBoard()->histList.size(), 2u);

    // The recorder starts only after the good drop, so the single prompt it must hold belongs to
    // the file without a game.
    qvgtest::PromptRecorder recorder;
    main->slot_dropUrls({file("notes.pgn", "just some notes\n")});
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].kind, prompts::Kind::critical);
    EXPECT_EQ(recorder.seen[0].text, "Cannot read or parse this pgn!");
    EXPECT_EQ(main->tabCount(), tabs + 1);
    // Only the file that opened is listed as recent; the one that could not be read leaves no
    // entry.
    EXPECT_EQ(Settings::instance->recentFiles, QStringList{good.toLocalFile()});
}

TEST_F(DropsTest, BooksAskFirstAndOpenOnlyForViewing)
{
    // Both answers are needed before a book is shown. A cancelled dialog shows nothing even with
    // the view box checked, an accepted one shows nothing with the box off, and only the third
    // case has both.
    struct Case {
        const char* name;
        bool accept;
        bool view;
        bool shown;
    } cases[] = {
        {"book.BIN", false, true, false},
        {"book.bin", true, false, false},
        {"book.zlv.db3", true, true, true},
    };
    for (const Case& c : cases) {
        shownDb.clear();
        const QUrl url = file(c.name);
        auto seen = watch<BookChoiceDlg>([c](BookChoiceDlg* dialog) {
            // The box is set to the wanted state instead of being clicked, so the case does not
            // depend on how the dialog starts out.
            qvgtest::formChild<QCheckBox>(*dialog, "viewCheckBox")->setChecked(c.view);
            if (c.accept) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        main->slot_dropUrls({url});
        // The watcher is ended in each round; one left over would act on the dialog of the next
        // case with the old answers.
        stopWatchers();
        EXPECT_TRUE(*seen) << c.name;
        EXPECT_EQ(shownDb.size(), c.shown ? 1 : 0) << c.name;
    }
}

// The folder comes first in the drop and a game second. After No the game is not opened either, so
// the answer ends the whole drop and not just the folder's part.
TEST_F(DropsTest, FolderAnsweredNoDoesNothingMore)
{
    qvgtest::TempDir folder;
    auto box = qvgtest::answerMessageBox(QMessageBox::No);
    main->slot_dropUrls({QUrl::fromLocalFile(QString::fromStdString(folder.path())), file("later.pgn")});
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->title, "You dropped a folder");
    EXPECT_EQ(box->text, "Do you want to detect all engines in that folder, including sub folder?");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DropsTest, FolderAnsweredYesOpensTheAddEngineDialogOnIt)
{
    qvgtest::TempDir folder;
    QString seenFolder;
    auto box = qvgtest::answerMessageBox(QMessageBox::Yes, [&seenFolder] {
        // The watcher for the second dialog is set up from the message box's callback, since that
        // dialog follows the Yes. It rejects the dialog so that the drop call can return.
        qvgtest::whenShown<AddEngineDialog>([&seenFolder](AddEngineDialog* dialog) {
            seenFolder = qvgtest::formChild<PathEditWidget>(*dialog, "engineFolderPathEditWidget")->getPath();
            dialog->reject();
        });
    });
    main->slot_dropUrls({QUrl::fromLocalFile(QString::fromStdString(folder.path()))});
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(seenFolder, QString::fromStdString(folder.path()));
}

TEST_F(DropsTest, PieceSetsAndPicturesChangeTheLook)
{
    const QUrl set = file("pieces.svg", pieceSet());
    main->slot_dropUrls({set});
    EXPECT_EQ(settings->piece_custom_svg_path, set.toLocalFile());
    EXPECT_TRUE(settings->piece_custom_svg_mode);
    // The whole list is compared: one piece event, and no background event for the same svg.
    EXPECT_EQ(look.types, QList<int>({CustomEventType::pieceStyleChanged}));

    look.types.clear();
    // Any value other than 0 would do here. The drop of a picture has to bring it back to 0, which
    // the first round shows.
    settings->bgMat = 5;
    // The svg has no piece elements, so it is taken as a background and not as a piece set. The
    // other two names hold the same svg text and are still taken as pictures.
    for (const char* name : {"drawing.svg", "photo.JPG", "scan.webp"}) {
        const QUrl picture = file(name, "<svg xmlns='http://www.w3.org/2000/svg'/>");
        main->slot_dropUrls({picture});
        EXPECT_EQ(settings->bgImgPath, picture.toLocalFile()) << name;
        EXPECT_EQ(settings->bgMat, 0);
    }
    EXPECT_EQ(look.types.size(), 3);
    EXPECT_EQ(look.types.count(CustomEventType::graphicsBgChanged), 3);
    // Written to the settings file at once.
    ini()->sync();
    // The file is read directly and not through the settings object, so a value that exists only
    // in memory would not pass. After the loop the path is the one of scan.webp.
    QFile written(iniPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains(QFileInfo(settings->bgImgPath).fileName().toUtf8()));
}

TEST_F(DropsTest, ProgramsOpenTheAddEngineDialogOnThem)
{
    // The name has no ending to go by, so the execute bit and the script line are what can tell
    // this file from an unknown one.
    const QUrl program = file("engine-build", "#!/bin/sh\nexit 0\n", true);
    QString seenPath;
    auto seen = watch<AddEngineDialog>([&seenPath](AddEngineDialog* dialog) {
        seenPath = qvgtest::formChild<PathEditWidget>(*dialog, "enginePathEditWidget")->getPath();
        dialog->reject();
    });
    main->slot_dropUrls({program});
    stopWatchers();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(seenPath, program.toLocalFile());
}

TEST_F(DropsTest, OnlyADropOfUnknownFilesIsReported)
{
    // A known file beside an unknown one keeps the warning away, and the game still opens. A path
    // that does not exist ends the drop without a word: gone.pgn is only named and never written,
    // so h.pgn behind it stays unopened.
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool warned;
        int games;
    } cases[] = {
        {"unknown then game", {file("notes.txt"), file("g.pgn")}, false, 1},
        {"unknown only", {file("a.txt"), file("b.doc")}, true, 0},
        {"missing path ends it", {QUrl::fromLocalFile(QString::fromStdString(dir.file("gone.pgn"))), file("h.pgn")},
         false, 0},
    };
    for (const Case& c : cases) {
        opened.clear();
        auto box = std::make_shared<qvgtest::MessageBoxRecord>();
        int boxes = 0;
        auto watcher = qvgtest::whenShown<QMessageBox>(
            [box, &boxes](QMessageBox* shown) {
                ++boxes;
                box->seen = true;
                box->title = shown->windowTitle();
                box->text = shown->text();
                // Closing the box lets the drop call go on; it would otherwise wait in the box.
                shown->accept();
            },
            60000);
        main->slot_dropUrls(c.urls);
        // In the cases without a warning the watcher has not fired. It is ended here so that it
        // cannot take the box of a later case.
        qvgtest::stopWatching(watcher);
        EXPECT_EQ(box->seen, c.warned) << c.name;
        EXPECT_EQ(opened.size(), c.games) << c.name;
        if (c.warned) {
            EXPECT_EQ(box->title, "Error");
            EXPECT_EQ(box->text.toStdString(),
                      "Dropped file is not recognized. QuorvelGUI accepts engines, images, svg, games (.pgn .epd), "
                      ".bin (Polyglot), .kelbo.db3 or .zlv.db3");
        }
    }
}

TEST_F(DropsTest, DropEventReachesTheHandlerAfterTheDrag)
{
    const QUrl pgn = file("dragged.pgn");
    // The two events hold only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({pgn});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so the accepted state checked below can only come from the window's handler.
    enter.setAccepted(false);
    main->dragEnterEvent(&enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    main->dropEvent(&drop);
    EXPECT_TRUE(opened.isEmpty());   // handled once the drag is over
    ASSERT_TRUE(windowtest::waitFor([this] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, QStringList({pgn.toLocalFile()}));

    // A drop on a board comes the same way.
    opened.clear();
    // The first path is cleared above, so the wait can only end through this second drop.
    main->dropUrls({pgn});
    ASSERT_TRUE(windowtest::waitFor([this] { return !opened.isEmpty(); }, 5000));
}

}  // namespace

#include "drops_files_test.moc"
