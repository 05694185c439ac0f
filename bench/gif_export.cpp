// gif-export: the animated GIF export dialog offscreen over a game of
// --plies plies at --height pixels, in colour or with --gray: frames, the
// GUI's render time per frame, the job's encoding, the whole export, the
// peak memory and its growth per frame pixel, the longest the GUI thread
// left a 5 ms timer waiting, and ImageMagick's convert on the same frames
// as PNG files in the same run.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dialogs/gifexport/createanimatedgifdlg.h"
#include "dialogs/gifexport/gifexportjob.h"
#include "dialogs/gif/qgifimage.h"
#include "panels/boardview/boardviewpicturesource.h"
#include "panels/boardview/boardviews.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

// A game of the plies wanted (fewer when it ends): each move the legal move
// picked by a fixed step through the list.
std::unique_ptr<quorvel::BoardCore> benchGame(int plies)
{
    // The same plies give the same game in each run, so runs can be compared. The caller owns the
    // board, left at the last move made.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::createBoard(quorvel::ChessVariant::standard));
    board->newGame("");
    for (int ply = 0; ply < plies; ++ply) {
        std::vector<quorvel::MoveFull> moves;
        board->genLegalOnly(moves, board->side);
        if (moves.empty()) break;
        // The step keeps the picks moving through the list: with 20 legal moves, ply 0 takes index
        // 3 and ply 1 index 10. The empty check above must come first, or this would divide by
        // zero.
        const quorvel::MoveFull& move = moves[(ply * 7 + 3) % moves.size()];
        if (!board->checkMake(move.from, move.dest, move.promotion)) break;
    }
    return board;
}

class GifBenchServices : public NullWindowServices {
public:
    // The object puts itself in instance for as long as it lives, so run() declares it before the
    // dialog, which is then destroyed first.
    GifBenchServices() { instance = this; }
    ~GifBenchServices() override { instance = nullptr; }
};

// The process's resident and peak resident memory in megabytes.
double statusMb(const char* key)
{
    // The key includes its colon and must start the line. The value is in kB, so "VmRSS: 204800
    // kB" gives 200. A missing file or key gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::istringstream fields(line.substr(std::string(key).size()));
        double kb = 0;
        fields >> kb;
        return kb / 1024.0;
    }
    return 0;
}

// The longest a 5 ms timer on the GUI thread waited beyond its time.
class StallWatch {
public:
    StallWatch()
    {
        // Qt's default coarse timer may itself be off by some percent, which would show up as
        // waiting.
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double now = clock.nsecsElapsed() / 1e6;
            // The gap between two ticks less the period: ticks at 5 ms and 42 ms give a wait of 32
            // ms. A gap is counted by the tick that ends it, so an event loop must be running on
            // this thread.
            worst = std::max(worst, now - last - periodMs);
            last = now;
        });
        // The clock starts with last at 0, so the first tick is measured from here.
        clock.start();
        timer.start(periodMs);
    }
    double worstMs() const { return std::max(0.0, worst); }

private:
    static constexpr int periodMs = 5;
    QTimer timer;
    QElapsedTimer clock;
    double last = 0;
    double worst = 0;
};

// Returns 2 for bad options, 1 when a step fails and 0 otherwise, also when convert is not
// installed.
int run(const std::vector<std::string>& args)
{
    int plies = 80, height = 720;
    bool gray = false;
    qvgbench::Options options("gif-export");
    options.number("--plies", 1, 2000, plies).number("--height", 20, 4000, height).flag("--gray", gray);
    if (!options.read(args)) return 2;

    qvgbench::OffscreenApp app;
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 1;
    // Settings go to the scratch folder and secrets stay in memory, so the user's own are not
    // touched.
    Settings settings(scratch.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    GifBenchServices services;

    const std::unique_ptr<quorvel::BoardCore> game = benchGame(plies);
    auto dialog = std::make_unique<CreateAnimatedGifDlg>(nullptr);
    // Widgets are found by object name and used without a null check: renaming one in the dialog
    // means renaming it here.
    auto preview = dialog->findChild<EmbededBoardGifViewWidget*>("boardWidget");
    preview->showBoard(game.get(), -1);
    const QString path = scratch.filePath("game.gif");
    dialog->findChild<PathEditWidget*>("pathEditWidget")->setPath(path);
    dialog->findChild<QSpinBox*>("heightSpinBox")->setValue(height);
    dialog->findChild<QRadioButton*>(gray ? "grayRB" : "colorRB")->setChecked(true);
    dialog->updateUI();
    dialog->show();
    // Handles the events of showing the dialog now, so that they count neither in the memory
    // baseline nor in the export's time.
    QApplication::processEvents();

    bool ended = false;
    // Connected before the click, so an end signalled during the click itself is also seen.
    QObject::connect(dialog.get(), &CreateAnimatedGifDlg::signalWorkDone, [&ended] { ended = true; });
    const double rssBefore = statusMb("VmRSS:");
    StallWatch stalls;
    QElapsedTimer total;
    total.start();
    dialog->findChild<QPushButton*>("processBtn")->click();
    {
        QEventLoop loop;
        QTimer poll;
        // A flag polled each millisecond, rather than quit() on the signal, because a quit before
        // exec() would be lost. It adds about a millisecond to the total at most.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ended) loop.quit();
        });
        poll.start(1);
        // After ten minutes the loop ends with ended still false, and the job fails below.
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double totalMs = total.nsecsElapsed() / 1e6;
    // VmHWM is the peak of the process's whole life, so it must be read before the frames for
    // convert are rendered.
    const double peak = statusMb("VmHWM:");
    const GifExportJob::Result& result = dialog->lastResult();
    if (!ended || !result.saved) {
        std::cerr << "Error: the export did not end with a file: " << result.error.toStdString() << std::endl;
        return 1;
    }
    const QSize frameSize = QGifImage(path).frame(0).size();
    // The product starts as a double because long, large exports exceed an int: 2000 frames of
    // 4000 by 4000 are 3.2e10 pixels.
    const double framePixels = double(result.frames) * frameSize.width() * frameSize.height();
    qvgbench::report("frames", result.frames);
    qvgbench::report("frame_width", frameSize.width());
    qvgbench::report("frame_height", frameSize.height());
    qvgbench::report("render_ms_per_frame", dialog->renderMs() / std::max(1, result.frames));
    qvgbench::report("frames_ms", result.framesMs);
    qvgbench::report("encode_ms", result.encodeMs);
    qvgbench::report("total_ms", totalMs);
    qvgbench::report("peak_rss_mb", peak);
    // Megabytes back to bytes, then per pixel: 40 MB of growth over 81 frames of 720 by 720 is
    // about 1.0.
    qvgbench::report("rss_growth_bytes_per_frame_pixel", (peak - rssBefore) * 1024 * 1024 / framePixels);
    qvgbench::report("max_gui_stall_ms", stalls.worstMs());
    qvgbench::report("file_kb", QFileInfo(path).size() / 1024.0);

    // The same frames, before their colours are reduced, for ImageMagick.
    const QString convert = QStandardPaths::findExecutable("convert");
    if (convert.isEmpty()) return 0;
    QDir().mkpath(scratch.filePath("png"));
    Scene* scene = preview->scene();
    QStringList convertArgs = {"-delay", "100", "-loop", "0"};
    for (int ply = 0; ply < result.frames; ++ply) {
        scene->goMoveAtPly(ply);
        const QImage frame = BoardViewPictureSource::renderBoard(scene, height)
                                 .convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        // The ply is padded to five digits, f00007.png for ply 7. The order of the frames comes
        // from the argument list.
        const QString png = scratch.filePath(QString("png/f%1.png").arg(ply, 5, 10, QChar('0')));
        if (!frame.save(png)) return 1;
        convertArgs << png;
    }
    convertArgs << scratch.filePath("magick.gif");
    QProcess magick;
    QElapsedTimer clock;
    // Started once the PNG files are written, so the time covers convert's start, its reading of
    // the files and its GIF encoding.
    clock.start();
    magick.start(convert, convertArgs);
    if (!magick.waitForFinished(600000) || magick.exitCode() != 0) {
        std::cerr << "Error: convert failed: " << magick.readAllStandardError().toStdString() << std::endl;
        return 1;
    }
    qvgbench::report("magick_ms", clock.nsecsElapsed() / 1e6);
    return 0;
}

// Constructed at program start, which hands over the name, the usage text and run. The usage text
// has to follow the options read in run().
const qvgbench::Register job("gif-export",
                             "[--plies N] [--height PX] [--gray]: the animated GIF export offscreen: frames, render "
                             "time per frame, encoding, total, peak memory, GUI stalls, and ImageMagick's convert "
                             "on the same frames",
                             run);

}  // namespace
