// The animated GIF export: frames per ply of the range as PIL reads them,
// grey frames, refused ranges, Stop, a failing write and closing while the
// job runs, the messages and the remembered path.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/scene/scene.h"
#include "common/filesizelimit.h"
#include "common/modalanswer.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "dialogs/gif/qgifimage.h"
#include "dialogs/gifexport/createanimatedgifdlg.h"
#include "dialogs/gifexport/gifexportjob.h"
#include "gamedialogsfixture.h"
#include "game/model/game.h"
#include "panels/boardview/boardviewpicturesource.h"
#include "panels/boardview/boardviews.h"
#include "uikit/paths/patheditwidget.h"

namespace {

// e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7: ten plies.
const char* const gifTenPlies = "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7";

// Turns a move list into a played board. A move is four characters and a separator, so the index
// steps by five. The test start + 4 <= size lets the last move go without a trailing space: ten
// moves take 49 characters, the last starts at 45, and 45 + 4 = 49 still passes. An empty string
// leaves the start position with no ply. Four characters have no room for a promotion piece.
std::unique_ptr<quorvel::BoardCore> gifBoard(const std::string& moves)
{
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    for (size_t start = 0; start + 4 <= moves.size(); start += 5) {
        const int from = board->coordinateStringToPos(moves.substr(start, 2), quorvel::moveFormat);
        const int dest = board->coordinateStringToPos(moves.substr(start + 2, 2), quorvel::moveFormat);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. A refused move is reported by its text and the loop goes on
        // with the next.
        EXPECT_TRUE(board->checkMake(from, dest, 0)) << moves.substr(start, 4);
    }
    return board;
}

// A file that cannot be opened and an empty file both give an empty array, so a caller can tell
// them apart from the old content only if that content is not empty.
QByteArray gifFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// PIL's view of a file: frame count, loop, durations, size of the first
// frame and whether every pixel of every frame has equal channels.
QJsonObject gifPilRead(const QString& path)
{
    // The pixel scan is skipped once a coloured frame is found, but durations are still collected
    // for the later frames. A file without loop information prints null for loop, which the caller
    // can tell from a loop count of 0.
    const char* script = R"(
import sys, json
from PIL import Image
im = Image.open(sys.argv[1])
grey = True
durations = []
for i in range(im.n_frames):
    im.seek(i)
    durations.append(im.info.get('duration'))
    rgb = im.convert('RGB')
    if grey:
        grey = all(r == g == b for r, g, b in rgb.getdata())
print(json.dumps({'n_frames': im.n_frames, 'loop': im.info.get('loop', None), 'durations': durations,
                  'size': list(im.size), 'grey': grey}))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path});
    // False also means that python did not start. After kill() the second wait lets the process
    // end before the QProcess object is destroyed. The empty object reads as 0 frames, so the
    // caller's frame count check fails.
    if (!python.waitForFinished(60000)) {
        python.kill();
        python.waitForFinished(5000);
        return QJsonObject();
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Needs both the interpreter and the module: a missing interpreter fails the wait, a missing
// module gives a non-zero exit code. The exit status is checked before the code because the code
// means something only after a normal exit.
bool gifHasPil()
{
    QProcess python;
    python.start("/usr/bin/python3", {"-c", "import PIL.Image"});
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// The largest difference between two board pictures of one size, square
// by square: each square's mean colour, 0 to 255 (the dither of the
// reduction to 256 colours averages out within a square); 255 for
// pictures of different sizes.
double gifDistance(const QImage& a, const QImage& b)
{
    // Two null images have equal sizes, so the size test alone would let them through to the
    // scaling.
    if (a.size() != b.size() || a.isNull()) return 255;
    // Both pictures are brought to one pixel format and to 16 by 16 cells, finer than the 8 by 8
    // squares of a board. Smooth scaling averages the source pixels of a cell, which evens out
    // dither but keeps a moved piece visible.
    const auto squares = [](const QImage& image) {
        return image.convertToFormat(QImage::Format_RGB32).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage x = squares(a), y = squares(b);
    double largest = 0;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 16; ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // A cell's difference is the mean over the three channels: 30 in red alone counts as
            // 10. The largest cell is kept instead of an average over the picture, since one moved
            // piece would nearly vanish among 256 cells.
            largest = std::max(largest, (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                                         + std::abs(qBlue(p) - qBlue(q))) / 3.0);
        }
    }
    return largest;
}

// Holds one dialog at a time and drives it through its child widgets, as a user would. The
// accessors look the widgets up in the current dialog, so they may be called only after open() or
// after the test has made a dialog itself.
class GifExportTest : public gamedialogstest::GameDialogFixture {
protected:
    void SetUp() override
    {
        GameDialogFixture::SetUp();
        output = QString::fromStdString(dir.file("game.gif"));
    }
    void TearDown() override
    {
        // The dialog goes first, while the window services and the main game's scene still exist.
        // The base class then drops both and waits for the game manager's list to become empty.
        dialog.reset();
        GameDialogFixture::TearDown();
    }

    // A dialog showing the board, writing to output.
    CreateAnimatedGifDlg& open(const quorvel::BoardCore* board)
    {
        // On a second call the new dialog is built before the assignment destroys the old one, so
        // the two exist side by side for a moment. Tests that need the old one gone first call
        // dialog.reset() themselves.
        dialog = std::make_unique<CreateAnimatedGifDlg>(nullptr);
        preview()->showBoard(board, -1);
        path()->setPath(output);
        // Board and path were set from code, so the message and the state of the Process button
        // are brought up to date explicitly before a test reads them.
        dialog->updateUI();
        // Shown, so the preview has its size and draws a real board.
        dialog->show();
        return *dialog;
    }
    // Both the widget type and the object name must match. A mismatch is recorded with the name
    // and null is returned, so renaming a widget in the dialog means changing the string here too.
    template <class T>
    T* child(const char* name) const
    {
        T* found = dialog->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    EmbededBoardGifViewWidget* preview() const { return child<EmbededBoardGifViewWidget>("boardWidget"); }
    PathEditWidget* path() const { return child<PathEditWidget>("pathEditWidget"); }
    QPushButton* process() const { return child<QPushButton>("processBtn"); }
    QLabel* info() const { return child<QLabel>("infoLabel"); }
    // The job steps the preview through the game, so this count also serves the tests as a
    // progress indicator while an export runs.
    int shownPly() const { return quorvel::plyCount(preview()->scene()->getShowBoard()); }

    // Process, then the job's end.
    bool runExport()
    {
        bool ended = false;
        // Connected before the click, so an end signalled during the click itself is not missed.
        const auto c = QObject::connect(dialog.get(), &CreateAnimatedGifDlg::signalWorkDone, [&ended] { ended = true; });
        process()->click();
        const bool done = qvgtest::waitFor([&ended] { return ended; }, 60000);
        // The lambda holds a reference to the local variable ended, while the dialog lives on
        // after this function. Without the disconnect, a later end signal, after a timeout or from
        // the next export, would write to a dead stack variable.
        QObject::disconnect(c);
        return done;
    }

    std::unique_ptr<CreateAnimatedGifDlg> dialog;
    QString output;
};

// Eleven frames because the start position counts as ply 0, ahead of the ten plies. The file is
// read twice, by PIL and by QGifImage, so the result does not rest on one decoder.
TEST_F(GifExportTest, TenPliesGiveElevenFramesOfTheChosenHeightLoopingEverySecond)
{
    if (!gifHasPil()) GTEST_SKIP() << "/usr/bin/python3 with PIL is missing";
    const auto board = gifBoard(gifTenPlies);
    open(board.get());
    EXPECT_EQ(process()->text(), "Process");
    EXPECT_TRUE(process()->isEnabled());
    ASSERT_TRUE(runExport());
    EXPECT_EQ(dialog->jobState(), 2);
    EXPECT_EQ(process()->text(), "Done");
    EXPECT_TRUE(dialog->lastResult().saved) << dialog->lastResult().error.toStdString();
    EXPECT_TRUE(info()->isHidden());

    const QJsonObject read = gifPilRead(output);
    EXPECT_EQ(read["n_frames"].toInt(), 11);
    // The default of -1 keeps a missing loop entry from passing as 0, the value that means endless
    // repetition.
    EXPECT_EQ(read["loop"].toInt(-1), 0);
    EXPECT_EQ(read["size"].toArray().at(1).toInt(), 720);
    for (const QJsonValue& duration : read["durations"].toArray()) EXPECT_EQ(duration.toInt(), 1000);
    EXPECT_FALSE(read["grey"].toBool());

    // Frame by frame the board differs: a ply is shown in each.
    QGifImage gif(output);
    ASSERT_EQ(gif.frameCount(), 11);
    for (int i = 1; i < 11; ++i) EXPECT_NE(gif.frame(i), gif.frame(i - 1)) << i;
    EXPECT_EQ(gif.frame(0).width(), gif.frame(10).width());

    // Done goes back to Process.
    process()->click();
    // The click on Done only resets the button and the job state; a further click is needed to
    // start another export.
    EXPECT_EQ(process()->text(), "Process");
    EXPECT_EQ(dialog->jobState(), 0);
}

TEST_F(GifExportTest, GreyFramesHaveEqualChannelsAndTheDelayIsTheChosenOne)
{
    if (!gifHasPil()) GTEST_SKIP() << "/usr/bin/python3 with PIL is missing";
    const auto board = gifBoard("e2e4 e7e5");
    open(board.get());
    // Parameters are set before the export starts, since their pane is disabled while a job runs.
    child<QRadioButton>("grayRB")->setChecked(true);
    child<QSpinBox>("heightSpinBox")->setValue(100);
    child<QSpinBox>("delaySpinBox")->setValue(10);
    ASSERT_TRUE(runExport());
    const QJsonObject read = gifPilRead(output);
    EXPECT_EQ(read["n_frames"].toInt(), 3);
    EXPECT_TRUE(read["grey"].toBool());
    EXPECT_EQ(read["size"].toArray().at(1).toInt(), 100);
    QGifImage gif(output);
    ASSERT_EQ(gif.frameCount(), 3);
    EXPECT_EQ(gif.frameDelay(0), 10);
}

// A range holds the positions after its plies, both ends included, and is cut at the game's last
// ply: 3 to 5 gives 3 frames, 3 to 1000 gives plies 3 to 10, that is 8. Starting at 12 lies beyond
// the ten plies and 5 to 4 is reversed, so both are refused.
TEST_F(GifExportTest, RangesGiveTheirPliesAndAnEmptyOneIsRefused)
{
    const auto board = gifBoard(gifTenPlies);
    struct Case {
        int from, to, frames;   // frames 0: refused
    };
    for (const Case& c : std::vector<Case>{{3, 5, 3}, {3, 1000, 8}, {10, 10, 1}, {12, 1000, 0}, {5, 4, 0}}) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        // Removes the file of the previous case; otherwise the refused cases would find it and
        // their check for a missing file would fail.
        QFile::remove(output);
        open(board.get());
        child<QCheckBox>("allCheckBox")->setChecked(false);
        child<QSpinBox>("fromSpinBox")->setValue(c.from);
        child<QSpinBox>("toSpinBox")->setValue(c.to);
        child<QSpinBox>("heightSpinBox")->setValue(60);
        if (c.frames == 0) {
            process()->click();
            EXPECT_EQ(dialog->jobState(), 0);
            EXPECT_EQ(process()->text(), "Process");
            EXPECT_EQ(info()->text(), "Error: no move in the chosen range");
            EXPECT_FALSE(info()->isHidden());
            // Gives the event loop time to run, so that a job started in spite of the refusal
            // could show itself before the file check.
            qvgtest::spin(50);
            EXPECT_FALSE(QFile::exists(output));
            continue;
        }
        ASSERT_TRUE(runExport());
        QGifImage gif(output);
        EXPECT_EQ(gif.frameCount(), c.frames);
        // The last frame is the position after the range's last ply.
        EXPECT_EQ(shownPly(), std::min(10, c.to));
    }
}

TEST_F(GifExportTest, StopAndAFailingWriteLeaveTheOldFileAsItWas)
{
    const QByteArray old(5000, 'x');
    const auto writeOld = [this, &old] {
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    };
    writeOld();
    const auto board = gifBoard(gifTenPlies);
    open(board.get());

    // Stopped once a few plies are out.
    process()->click();
    EXPECT_EQ(process()->text(), "Stop");
    EXPECT_FALSE(child<QWidget>("parameterPane")->isEnabled());
    // Waits until the job is well under way but has plies left, so that the next click acts as
    // Stop on a running export.
    ASSERT_TRUE(qvgtest::waitFor([this] { return shownPly() >= 3; }, 30000));
    bool ended = false;
    QObject::connect(dialog.get(), &CreateAnimatedGifDlg::signalWorkDone, [&ended] { ended = true; });
    process()->click();
    // The button changes within the click, while the job's end is reported later by the signal
    // awaited on the next line. The result is read only after that signal.
    EXPECT_EQ(process()->text(), "Done");
    ASSERT_TRUE(qvgtest::waitFor([&ended] { return ended; }, 30000));
    EXPECT_TRUE(dialog->lastResult().stopped);
    EXPECT_EQ(gifFileBytes(output), old);
    EXPECT_TRUE(child<QWidget>("parameterPane")->isEnabled());
    // Takes the button from Done back to Process. runExport() clicks once, so without this its
    // click would only reset the dialog and its wait would time out.
    process()->click();
    EXPECT_EQ(process()->text(), "Process");

    // A file-size limit makes the write fail midway.
    {
        // The limit lies above the 5000 bytes of the old file and below what this export needs, so
        // the write starts and then fails. The block ends the limit before the files are checked.
        qvgtest::FileSizeLimit limit(20000);
        ASSERT_TRUE(runExport());
    }
    EXPECT_FALSE(dialog->lastResult().saved);
    EXPECT_TRUE(dialog->lastResult().error.startsWith("Error: ")) << dialog->lastResult().error.toStdString();
    EXPECT_EQ(info()->text(), dialog->lastResult().error);
    EXPECT_EQ(gifFileBytes(output), old);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList({"game.gif*"}, QDir::Files), QStringList({"game.gif"}));
}

TEST_F(GifExportTest, ClosingWhileTheJobRunsStopsAndWaitsForIt)
{
    const auto board = gifBoard(gifTenPlies);
    open(board.get());
    process()->click();
    ASSERT_TRUE(qvgtest::waitFor([this] { return shownPly() >= 2; }, 30000));
    dialog->reject();
    // Read straight after reject(), with no event loop run in between, so the job must already
    // have ended inside that call.
    EXPECT_EQ(dialog->jobState(), 2);
    EXPECT_TRUE(dialog->lastResult().error.isEmpty());
    dialog.reset();
    qvgtest::spin(50);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).entryList({"game.gif*"}, QDir::Files).isEmpty());
}

// Drives the job without a dialog: start, pictures in frame order, finish, then wait. The picture
// added after the null one shows that the job still accepts input once a frame has failed.
TEST_F(GifExportTest, AFrameThatCannotBeMadeEndsTheJobWithAnErrorAndNothingWritten)
{
    GifExportJob job;
    GifExportJob::Result result;
    bool done = false;
    GifExportJob::Params params;
    params.path = output;
    params.height = 50;
    std::mutex m;
    // The callback refers to locals of this test and shares them under the mutex. wait() has to
    // come before they are read: the result must have been delivered by then.
    job.start(params, [&](const GifExportJob::Result& r) {
        std::lock_guard<std::mutex> lock(m);
        result = r;
        done = true;
    });
    QImage picture(80, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    job.addPicture(picture);
    job.addPicture(QImage());   // as a picture that could not be allocated
    job.addPicture(picture);
    job.finish();
    job.wait();
    std::lock_guard<std::mutex> lock(m);
    ASSERT_TRUE(done);
    EXPECT_FALSE(result.saved);
    // Frames are numbered from 1 in the message, so the second picture added is frame 2.
    EXPECT_EQ(result.error, "Error: not enough memory for frame 2");
    EXPECT_FALSE(QFile::exists(output));

    // No picture at all: the range was empty.
    GifExportJob none;
    // This callback must not lock m: the guard taken above is held until the test ends, so a
    // callback on another thread would block and wait() would not return.
    none.start(params, [&](const GifExportJob::Result& r) { result = r; });
    none.finish();
    none.wait();
    EXPECT_EQ(result.error, "Error: no move in the chosen range");
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(GifExportTest, MessagesFollowThePathAndTheMoves)
{
    const auto empty = gifBoard("");
    open(empty.get());
    EXPECT_EQ(info()->text(), "Current game has no move");
    EXPECT_FALSE(process()->isEnabled());
    path()->setPath(QString());
    // Setting the path from code is followed by the signal that a finished edit sends, because
    // that is what makes the dialog check its input again. Both problems are then listed, one per
    // line.
    emit path()->signalEditingFinished();
    EXPECT_EQ(info()->text(), "Current game has no move\nGIF path is empty");

    const auto board = gifBoard("e2e4");
    preview()->showBoard(board.get(), -1);
    emit path()->signalEditingFinished();
    EXPECT_EQ(info()->text(), "GIF path is empty");
    EXPECT_FALSE(process()->isEnabled());
    path()->setPath(output);
    emit path()->signalEditingFinished();
    EXPECT_TRUE(info()->isHidden());
    EXPECT_TRUE(process()->isEnabled());

    // Paste: an empty board; the message waits for the next refresh.
    child<QPushButton>("pasteBtn")->click();
    EXPECT_EQ(quorvel::plyCount(preview()->scene()->getGame()->getBoard()), 0);
    EXPECT_TRUE(info()->isHidden());
    ASSERT_TRUE(runExport());
    // A board without moves still exports as one frame, its start position, since the button was
    // enabled at the last refresh and stays so after the paste.
    EXPECT_EQ(QGifImage(output).frameCount(), 1);

    // The path is there again on the next opening.
    dialog.reset();
    // No path is set on this dialog: it must come from what the earlier one stored. That one was
    // destroyed first, so the two do not overlap.
    dialog = std::make_unique<CreateAnimatedGifDlg>(nullptr);
    EXPECT_EQ(path()->getPath(), output);
    EXPECT_EQ(dialog->windowTitle(), "Create Animated GIF from a game");
}

TEST_F(GifExportTest, TheMainGameIsShownAtOpeningAndOnCurrent)
{
    // The game has to be in place before the dialog is built, because the constructor already
    // loads the main game into the preview.
    openGame("1. e4 e5 2. Nf3 *");
    ASSERT_NE(window.game, nullptr);
    dialog = std::make_unique<CreateAnimatedGifDlg>(nullptr);
    EXPECT_EQ(quorvel::plyCount(preview()->scene()->getGame()->getBoard()), 3);
    child<QPushButton>("pasteBtn")->click();
    EXPECT_EQ(quorvel::plyCount(preview()->scene()->getGame()->getBoard()), 0);
    child<QPushButton>("currentBtn")->click();
    EXPECT_EQ(quorvel::plyCount(preview()->scene()->getGame()->getBoard()), 3);
    // The preview holds a copy: the main game is never moved.
    EXPECT_EQ(quorvel::plyCount(window.game->getBoard()), 3);
}

// Each position of the game is one frame, in the order played: frame i is
// the board after ply i, as the preview draws it, for games that start
// from a position, promote, castle in Chess960 and for a long game.
// Side lines are stored between the moves of the game: the frames are the
// game's own positions, the same as those of the game without them, and the
// range counts the game's plies.
TEST_F(GifExportTest, SideLinesMakeNoFrames)
{
    const std::string plain = "1. e4 e5 2. Nf3 Nc6 3. Bb5 *";
    const std::string lines = "1. e4 {a} e5 (1... c5 2. Nf3 (2. c3 d5) d6) ({or} 1... e6 2. d4) 2. Nf3 Nc6 "
                              "(2... d6 3. d4) 3. Bb5 (3. Bc4 Bc5) *";
    // Exports one PGN with a new dialog and returns the frames with the FEN of the board shown at
    // the end. The range 2 to 4 is entered even when all moves are chosen, which checks that it is
    // then ignored.
    auto exported = [this](const std::string& pgn, bool all) {
        QFile::remove(output);
        openGame(pgn);
        dialog = std::make_unique<CreateAnimatedGifDlg>(nullptr);
        path()->setPath(output);
        child<QSpinBox>("heightSpinBox")->setValue(60);
        child<QCheckBox>("allCheckBox")->setChecked(all);
        child<QSpinBox>("fromSpinBox")->setValue(2);
        child<QSpinBox>("toSpinBox")->setValue(4);
        dialog->updateUI();
        dialog->show();
        std::vector<QImage> frames;
        EXPECT_TRUE(runExport());
        EXPECT_TRUE(dialog->lastResult().saved) << dialog->lastResult().error.toStdString();
        const std::string fen = preview()->scene()->getShowBoard()->getFen(true, false);
        QGifImage gif(output);
        for (int i = 0; i < gif.frameCount(); ++i) frames.push_back(gif.frame(i).convertToFormat(QImage::Format_RGB32));
        dialog.reset();
        return std::make_pair(frames, fen);
    };
    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "all moves" : "plies 2 to 4");
        const auto expected = exported(plain, all);
        const auto got = exported(lines, all);
        // Five plies and the start position make 6 frames; plies 2 to 4 make 3. The sizes are
        // asserted before the loop because it uses one index for both lists.
        ASSERT_EQ(expected.first.size(), all ? 6u : 3u);
        ASSERT_EQ(got.first.size(), expected.first.size());
        // Frames drawn apart differ a little: each is nearest to its own.
        const auto& want = expected.first;
        for (size_t i = 0; i < got.first.size(); ++i) {
            const double own = gifDistance(got.first[i], want[i]);
            EXPECT_LT(own, 8) << "frame " << i;
            if (i > 0) {
                // The comparison with the neighbours catches frames shifted by one ply, which
                // could stay under the fixed bound of 8 if the positions look alike. The first and
                // last frames have one neighbour only.
                EXPECT_LT(own, gifDistance(got.first[i], want[i - 1])) << "frame " << i;
            }
            if (i + 1 < want.size()) {
                EXPECT_LT(own, gifDistance(got.first[i], want[i + 1])) << "frame " << i;
            }
        }
        EXPECT_EQ(got.second, expected.second);
    }
}

TEST_F(GifExportTest, EveryGameGivesOneFramePerPositionInOrder)
{
    std::string longGame;
    // Each round is four plies, so 75 rounds give 300, numbered from move 1 to move 150. The
    // knights go out and back, so the game ends on the start placement with all castling rights,
    // yet neighbouring positions always differ.
    for (int i = 0; i < 75; ++i) longGame += std::to_string(2 * i + 1) + ". Nf3 Nf6 " + std::to_string(2 * i + 2) + ". Ng1 Ng8 ";
    struct Case {
        const char* name;
        std::string pgn;
        quorvel::ChessVariant variant;
        int plies;
        std::string lastFen;   // the position of the last frame, without the counters
    } cases[] = {
        {"one move", "1. d4 *", quorvel::ChessVariant::standard, 1,
         "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq"},
        {"from a position, Black first, promotions",
         "[FEN \"8/8/8/8/4K3/8/p5P1/7k b - - 0 1\"]\n[SetUp \"1\"]\n\n"
         "1... a1=Q 2. g4 Qb2 3. g5 Qb3 4. g6 Qb2 5. g7 Qb3 6. g8=N *",
         quorvel::ChessVariant::standard, 10, "6N1/8/8/8/4K3/1q6/8/7k b"},
        {"Chess960 castling",
         "[Variant \"chess960\"]\n[FEN \"bnrqbkrn/pppppppp/8/8/8/8/PPPPPPPP/BNRQBKRN w KQkq - 0 1\"]\n[SetUp \"1\"]\n\n"
         "1. O-O O-O 2. d4 d5 *",
         quorvel::ChessVariant::chess960, 4, "bnrqbrkn/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/BNRQBRKN w"},
        {"300 plies", longGame + "*", quorvel::ChessVariant::standard, 300,
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        openGame(c.pgn, false, c.variant);
        // Makes sure the whole PGN was read; a game cut short would otherwise appear below as a
        // wrong frame count.
        ASSERT_EQ(plies(window.game->getBoard()), c.plies);
        dialog = std::make_unique<CreateAnimatedGifDlg>(nullptr);
        path()->setPath(output);
        child<QSpinBox>("heightSpinBox")->setValue(80);
        child<QSpinBox>("delaySpinBox")->setValue(10);
        dialog->updateUI();
        dialog->show();
        ASSERT_TRUE(runExport());
        ASSERT_TRUE(dialog->lastResult().saved) << dialog->lastResult().error.toStdString();
        if (!c.lastFen.empty()) {
            // Must be read before goMoveAtPly(0) below moves the preview away from the last
            // position. Only as many characters as lastFen has are compared, so the Chess960 case
            // stops at the side to move and leaves the castling field out.
            const std::string fen = preview()->scene()->getShowBoard()->getFen(true, false);
            EXPECT_EQ(fen.substr(0, c.lastFen.size()), c.lastFen);
        }
        // The first frame is the game's own start position.
        {
            const std::string start = window.game->getBoard()->startFen;
            preview()->scene()->goMoveAtPly(0);
            const std::string fen = preview()->scene()->getShowBoard()->getFen(true, false);
            // An empty startFen stands for the standard start position. Cutting two characters
            // after the first space keeps the placement and the side to move, for example
            // "8/8/8/8/4K3/8/p5P1/7k b".
            const std::string placed = start.empty() ? "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w" : start;
            EXPECT_EQ(fen.substr(0, fen.find(' ') + 2), placed.substr(0, placed.find(' ') + 2));
        }

        QGifImage gif(output);
        ASSERT_EQ(gif.frameCount(), c.plies + 1);
        // Qt's own decoder reads the same frames.
        QImageReader reader(output);
        // Each read() moves on to the next frame, so the frames have to be taken in order.
        // Equality is exact here because both decoders read the same file; the null image after
        // the loop proves there is no further frame.
        for (int ply = 0; ply <= c.plies; ++ply) {
            const QImage decoded = reader.read();
            ASSERT_FALSE(decoded.isNull()) << "frame " << ply << ": " << reader.errorString().toStdString();
            EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), gif.frame(ply).convertToFormat(QImage::Format_RGB32))
                << "frame " << ply;
        }
        EXPECT_TRUE(reader.read().isNull());
        // Each frame is nearly the preview's picture of its ply (a drawing
        // made apart differs a little), and nearer to it than to the
        // pictures of the plies before and after.
        Scene* scene = preview()->scene();
        std::vector<QImage> expected;
        for (int ply = 0; ply <= c.plies; ++ply) {
            scene->goMoveAtPly(ply);
            // The height of 80 repeats the value given to the spin box. With another size
            // gifDistance() would return 255 for every pair and the bound of 8 would fail.
            expected.push_back(GifExportJob::makeFrame(BoardViewPictureSource::renderBoard(scene, 80), 80, false));
        }
        for (int ply = 0; ply <= c.plies; ++ply) {
            const QImage frame = gif.frame(ply);
            const double own = gifDistance(frame, expected[ply]);
            EXPECT_LT(own, 8) << "frame " << ply;
            if (ply > 0) {
                EXPECT_LT(own, gifDistance(frame, expected[ply - 1])) << "frame " << ply;
            }
            if (ply < c.plies) {
                EXPECT_LT(own, gifDistance(frame, expected[ply + 1])) << "frame " << ply;
            }
        }
        dialog.reset();
    }
}

}  // namespace
