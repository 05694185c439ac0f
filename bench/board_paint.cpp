// qvg-bench board-paint [--frames N] [--size 800] [--style S] [--png FILE]
// A main board with 32 pieces, coordinates, the evaluation bar, move marks
// and highlights in a view of size x size (offscreen). Each frame replaces
// three thinking lines of five moves and two bubbles and moves the bar, as
// engine output does, then repaints at once. Also times a board picture
// (board2ImageHtml at height 200).
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "board/item/boardg.h"
#include "board/picture/boardpicturescene.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// Takes the vector by value, so sorting leaves the caller's timings in their order. Index size / 2
// picks the upper of the two middle values for an even count: {1, 2, 3, 4} gives 3, where
// qvgbench::median gives the mean, 2.5.
double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Divides nanoseconds by a floating-point million, so parts of a millisecond survive; a fast frame
// would otherwise round to 0 or 1.
double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Packs a move into one int with the origin in the low byte: code(52, 36) is 52 + 256 * 36 = 9268.
// Square numbers run from 0 to 63, so the two parts cannot overlap.
int code(int from, int to) { return from + 256 * to; }

int runBoardPaint(const std::vector<std::string>& args)
{
    int frames = 200, size = 800, style = 14;
    std::string png;
    qvgbench::Options options("board-paint");
    options.number("--frames", 1, 1000000, frames).number("--size", 100, 8000, size).number("--style", 0, 22, style);
    options.text("--png", png);
    if (!options.read(args)) return 2;
    qvgbench::OffscreenApp app;

    // Declared before settings and so destroyed after it: the folder is removed once the Settings
    // object that has its file there is gone.
    QTemporaryDir dir;
    Settings settings(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    settings.piece_style = style;
    settings.coordinate_mode = 4;
    settings.score_indicator_mode = 2;

    std::unique_ptr<quorvel::BoardCore> core(quorvel::createBoard(quorvel::ChessVariant::standard));
    core->newGame("");

    QGraphicsScene scene;
    auto board = new BoardG();
    board->setPurpose(boardPurposeMain);
    // The scene takes ownership of the board and deletes it, so the plain new has no matching
    // delete here.
    scene.addItem(board);
    for (int pos = 0; pos < 64; ++pos) board->setNewPiece(core->pieces[pos], pos);
    board->setMark_move(quorvel::Move(52, 36));
    board->setHighlights({45, 47});

    QGraphicsView view(&scene);
    view.setRenderHint(QPainter::Antialiasing);
    view.setRenderHint(QPainter::SmoothPixmapTransform);
    // With both scroll bars off, none can appear and take space from the viewport, so the painted
    // area keeps its size from frame to frame.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(size, size);

    QElapsedTimer timer;
    // Started before show(), so first_frame_ms holds the showing, the fitting and the first
    // painting together.
    timer.start();
    view.show();
    view.fitInView(scene.itemsBoundingRect(), Qt::KeepAspectRatio);
    QCoreApplication::processEvents();
    // repaint() paints before it returns, while update() would just queue a paint event; the clock
    // read on the next line therefore includes the painting.
    view.viewport()->repaint();
    const double firstFrame = msSince(timer);

    // Three lines of five moves each, as engines send them.
    const std::vector<std::vector<int>> lines = {
        {code(52, 36), code(12, 28), code(62, 45), code(1, 18), code(61, 34)},
        {code(51, 35), code(11, 27), code(50, 34), code(12, 20), code(57, 42)},
        {code(62, 45), code(6, 21), code(54, 46), code(14, 22), code(61, 54)},
    };
    std::vector<double> times;
    times.reserve(frames);
    for (int f = 0; f < frames; ++f) {
        timer.restart();
        for (int id = 0; id < 3; ++id) {
            QList<int> moves;
            for (size_t k = 0; k < lines[id].size(); ++k) moves << lines[(id + f + int(k)) % 3][k];
            // The ids passed are 1 to 3. The subtraction changes the lowest byte alone, giving
            // 0xcc0000ff, 0xcc0000bf and 0xcc00007f.
            board->showArrow(id + 1, moves, 0xcc0000ffu - unsigned(id) * 0x40, 0, true, arrowTypeThinking);
        }
        board->clearBubbles(arrowTypeBook);
        board->showBubble(10, 51, 35, 0xff008800u, arrowTypeBook, 1, QString("%1%").arg(f % 100), "+0.2", false);
        board->showBubble(10, 62, 45, 0xff008800u, arrowTypeBook, 0, QString::number(f % 37), "", false);
        // Sweeps the bar from -600 to at most 599 in steps of 37: frame 0 gives -600, frame 32
        // gives 584, and frame 33 wraps to -579.
        board->updateScoreIndicator((f * 37) % 1200 - 600);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        times.push_back(msSince(timer));
    }
    // Grabbed after the loop, so saving the picture adds nothing to the frame times.
    if (!png.empty()) view.grab().save(QString::fromStdString(png));

    BoardPictureScene::install();
    UiLib::board2ImageHtml(core.get(), -1, 200);   // builds the hidden board
    std::vector<double> pictures;
    for (int i = 0; i < 10; ++i) {
        timer.restart();
        const QString html = UiLib::board2ImageHtml(core.get(), -1, 200);
        pictures.push_back(msSince(timer));
        if (html.isEmpty()) {
            std::cerr << "board-paint: no board picture\n";
            return 1;
        }
    }

    qvgbench::report("frames", frames);
    // The floor of 1e-9 keeps the division below from meeting zero. Times are in milliseconds,
    // hence the factor 1000: 200 frames in 4000 ms report 50 fps.
    const double total = std::max(1e-9, [&] {
        double sum = 0;
        for (double t : times) sum += t;
        return sum;
    }());
    qvgbench::report("fps", int(frames * 1000.0 / total));
    qvgbench::report("frame_ms_median", median(times));
    // Dereferencing the result needs a non-empty vector, which the lower limit of 1 on --frames
    // ensures.
    qvgbench::report("frame_ms_max", *std::max_element(times.begin(), times.end()));
    qvgbench::report("first_frame_ms", firstFrame);
    qvgbench::report("picture_ms", median(pictures));
    BoardPictureSource::setFactory(nullptr);
    return 0;
}

const qvgbench::Register reg("board-paint",
                             "[--frames N] [--size 800] [--style S] [--png FILE]: paint a main board with engine "
                             "arrows and bubbles changing every frame",
                             runBoardPaint);

}  // namespace
