// qvg-bench charts [--plies 600] [--paints 100] [--size 800x400] [--png FILE]
// Paints every chart kind in one box, as a chart dock does with "onePanel"
// and "oneBox": a 600-ply history with two engine lines per move (scores,
// win/draw/loss, depth, time, nodes, speed, tablebase hits and coach scores),
// each paint collecting the packs from the history afresh. The scores
// wander by up to 40 centipawns a move, times and node counts with them.
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/options.h"
#include "core/base/types.h"
#include "panels/charts/chartdatapack.h"
#include "uikit/settings/settings.h"

namespace {

// The generator has a fixed seed, so each call with the same number of plies gives the same
// history and paint times can be compared between runs.
std::vector<quorvel::Hist> benchHistory(int plies)
{
    std::mt19937 rng(7);
    // Scores wander as in a game, not as noise.
    std::uniform_int_distribution<int> drift(-40, 40);
    int walk[2] = {20, -20};
    std::vector<quorvel::Hist> history;
    for (int i = 0; i < plies; ++i) {
        quorvel::Hist h;
        // The squares only need to lie in 0 to 63; the moves are not legal chess. Ply 60 goes from
        // 60 to (60 + 9) % 64 = 5.
        h.move = quorvel::MoveFull(i % 64, (i + 9) % 64, 0,
                                   quorvel::Piece(6, i % 2 == 0 ? quorvel::Side::white : quorvel::Side::black));
        for (int line = 0; line < 2; ++line) {
            quorvel::EngineScore e;
            // Both lines of a ply share one id, 1 on even plies and 2 on odd ones. These are the
            // keys of the colours map in runCharts.
            e.id = i % 2 == 0 ? 1 : 2;
            // Each line walks on from its score at the ply before, held within 900 either way: 890
            // with a drift of 30 becomes 900, not 920.
            walk[line] = std::max(-900, std::min(900, walk[line] + drift(rng)));
            e.score = walk[line];
            // Evaluated left to right, the middle term runs from 0 to 7 and steps up every six
            // plies. At i = 46 it is 23 % 24 / 3 = 7, so the lines get depths 19 and 20.
            e.depth = 12 + (i / 2) % 24 / 3 + line;
            // With scores held to 900, time stays within 200 to 3800, and nodes within 300,000 to
            // 5,700,000.
            e.time = 200 + 4 * std::abs(walk[line]);
            e.nodes = e.time * 1500LL;
            e.tbhits = i / 40;
            e.win = 300 + i % 200;
            e.draw = 500;
            e.loss = 200;
            h.engineScores.push_back(e);
        }
        h.coach.editMoveScore() = h.engineScores[0];
        h.coach.editBestScore() = h.engineScores[1];
        history.push_back(h);
    }
    return history;
}

int runCharts(const std::vector<std::string>& args)
{
    long long plies = 600, paints = 100, width = 800, height = 400;
    std::string png, size;
    qvgbench::Options options("charts");
    options.number("--plies", 1, 100000, plies).number("--paints", 1, 100000, paints).text("--size", size);
    if (!options.text("--png", png).read(args)) return 2;
    if (!size.empty()) {
        const auto x = size.find('x');
        // A missing x must be tested first, as the substr calls rely on its position. "800x400"
        // splits at index 3 into 800 and 400.
        if (x == std::string::npos || !qvgbench::Options::parseWhole(size.substr(0, x), 100, 8000, width) ||
            !qvgbench::Options::parseWhole(size.substr(x + 1), 100, 8000, height))
            return options.refuse("--size wants WxH, each from 100 to 8000");
    }
    qvgbench::OffscreenApp app;
    QTemporaryDir dir;
    // The folder is declared before the settings, so it is removed only after they are destroyed.
    Settings settings(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    settings.chart_onePanel = settings.chart_oneBox = true;
    settings.chart_area = true;
    const int styles[7] = {chartStyleLineDot, chartStyleBar, chartStyleLine, chartStyleDot,
                           chartStyleCurveDot, chartStyleCurve, chartStyleLineDot};
    for (int c = 0; c < 7; ++c) {
        settings.chart_active[c] = true;
        settings.chart_type[c] = styles[c];
    }

    const auto history = benchHistory(static_cast<int>(plies));
    const std::map<int, unsigned> colours = {{1, 0xffcc0000u}, {2, 0xff0000ccu}};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (long long p = 0; p < paints; ++p) {
        QElapsedTimer timer;
        timer.start();
        image.fill(Qt::white);
        QPainter painter(&image);
        // Leaves 44 pixels free on the left, 4 at the top and right, and 20 at the bottom: 800x400
        // gives a box of 752x376.
        const QRect box(44, 4, image.width() - 48, image.height() - 24);
        std::vector<std::unique_ptr<ChartDataPack>> packs;
        for (int c = chartContentScore; c <= chartContentCoach; ++c) {
            auto pack = std::make_unique<ChartDataPack>(static_cast<ChartContent>(c));
            pack->showMoveLabels = c == chartContentScore;
            pack->dataCollect(history, colours);
            pack->setRect(box);
            packs.push_back(std::move(pack));
        }
        // Drawn before the packs' own charts, which therefore lie on top of it.
        packs.front()->drawWDL(&painter, history);
        for (const auto& pack : packs) pack->draw(&painter, history, static_cast<int>(plies / 2));
        // Painting ends before the clock is read, so the time covers the whole paint.
        painter.end();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Every paint starts by filling the image white, so the file shows the last paint alone.
    if (!png.empty() && !image.save(QString::fromStdString(png), "PNG")) {
        std::cerr << "cannot write " << png << "\n";
        return 1;
    }
    std::sort(times.begin(), times.end());
    qvgbench::report("plies", plies);
    qvgbench::report("paints", paints);
    // At least one paint is required by the option's range, so times is not empty. For an even
    // count this is the upper middle value: index 50 of 100.
    qvgbench::report("paint_ms_median", times[times.size() / 2]);
    qvgbench::report("paint_ms_max", times.back());
    return 0;
}

qvgbench::Register reg("charts", "paint time of every chart kind in one box (--plies 600 --paints 100 --png FILE)", runCharts);

}  // namespace
