// qvg-bench prefs-graphics [--steps N]
//   The graphics page open beside two boards, offscreen: an opacity step of
//   the board tab (write, save, event 63 and both boards repainted), a piece
//   style switch until both boards are repainted, the piece tab's preview of
//   two 720 px kings and the custom pieces dialog's twelve SVG previews.
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/dialogs/nullwindowservices.h"
#include "bench/benchjob.h"
#include "bench/offscreenapp.h"
#include "bench/childrun.h"
#include "bench/options.h"
#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "board/view/graphicsview.h"
#include "board/view/tabboard.h"
#include "prefs/graphics/custompieceselectordlg.h"
#include "prefs/graphics/setupgraphicswidget.h"
#include "prefs/graphics/setupgraphicswidget_piece.h"
#include "uikit/config/configpath.h"
#include "uikit/events/customeventmng.h"
#include "uikit/settings/secretstore.h"
#include "uikit/settings/settings.h"

namespace {

using namespace quorvel;

// Times changes made on the graphics page by how long two boards take to paint again. run() points
// the settings, configuration path and sinks at throwaway objects, opens BenchWindow with a
// PaintCounter on either board's viewport, then the page. untilBothRepainted() applies a change
// and turns the event loop until both counters have grown, while the two preview figures time
// direct calls. Medians are printed, and the exit status also depends on the number of saves.
struct QuietSound : SoundSink {
    void play(const QUrl&) override {}
};
struct QuietSpeech : SpeechSink {
    void speak(const QString&) override {}
};

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject {
public:
    // Grows for the life of the counter and is not reset; a caller notes the value and waits for a
    // larger one.
    long long paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        // The base class returns false, so the paint goes on to the widget after being counted.
        return QObject::eventFilter(watched, event);
    }
};

const char* const benchGamePgn = "[White \"hm::Human\"]\n[Black \"hm::Human\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n";

// All twelve pieces, each an element of its own id.
QByteArray twelvePieceSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"200\">";
    const char* const ids = "KQRBNPkqrbnp";
    // Two rows of six in cells of 100 by 100: for i = 8 the id is r, the centre is x = 50 + 2 *
    // 100 = 250, y = 50 + 1 * 100 = 150 and the fill is #333, while the six capitals get #fff.
    for (int i = 0; i < 12; ++i) {
        svg += QString("<g id=\"%1\"><circle cx=\"%2\" cy=\"%3\" r=\"40\" fill=\"%4\" stroke=\"#000\"/>"
                       "<path d=\"M%2 %3 l20 30 l-40 0 z\" fill=\"#888\"/></g>")
                   .arg(QChar(ids[i]))
                   .arg(50 + (i % 6) * 100)
                   .arg(50 + (i / 6) * 100)
                   .arg(i < 6 ? "#fff" : "#333")
                   .toUtf8();
    }
    return svg + "</svg>";
}

// Two boards side by side, both in view, and the graphics page beside them.
class BenchWindow : public NullWindowServices {
public:
    BenchWindow()
    {
        auto layout = new QHBoxLayout(&widget);
        for (auto& tab : tabs) {
            // Adding the tab to the layout makes widget its parent, which deletes it; tabs holds
            // plain pointers.
            tab = new TabBoard;
            layout->addWidget(tab, 1);
        }
        widget.resize(1400, 700);
    }
    QWidget* mainWidget() override { return &widget; }
    Game* mainGame() override { return tabs[0]->scene()->getGame(); }
    SceneBasic* mainScene() override { return tabs[0]->scene(); }

    QWidget widget;
    TabBoard* tabs[2] = {};
};

// Milliseconds of one change until both boards have painted again.
double untilBothRepainted(PaintCounter* counters, const std::function<void()>& change)
{
    // Taken before the change, so a paint that happens inside change() itself counts too.
    const long long before[2] = {counters[0].paints, counters[1].paints};
    QElapsedTimer clock;
    clock.start();
    change();
    // One board alone is not enough, and the 5 s limit turns a change that repaints nothing into a
    // sample of about 5000 ms instead of a hang. processEvents() returns when nothing is pending,
    // so the loop polls without sleeping and adds little to the time.
    while (!(counters[0].paints > before[0] && counters[1].paints > before[1]) && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return clock.nsecsElapsed() / 1e6;
}

int run(const std::vector<std::string>& args)
{
    long long steps = 100;
    qvgbench::Options options("prefs-graphics");
    if (!options.number("--steps", 10, 1000, steps).read(args)) return 2;

    qvgbench::OffscreenApp app;
    QTemporaryDir dir;
    auto settings = std::make_unique<Settings>(dir.filePath("QuorvelGUI.ini"), std::make_unique<MemorySecretStore>());
    mainConfigPath = dir.path() + "/";
    Sound::setSoundSink(std::make_unique<QuietSound>());
    Sound::setSpeechSink(std::make_unique<QuietSpeech>());

    // Declared outside the block, whose end destroys the page, the counters and the window while
    // the settings and the application are still there.
    int status = 0;
    {
        auto window = std::make_unique<BenchWindow>();
        WindowServices::instance = window.get();
        window->widget.show();
        PaintCounter counters[2];
        for (int i = 0; i < 2; ++i) {
            Scene* scene = window->tabs[i]->scene();
            scene->createGame(ChessVariant::standard, SceneBasic::createFromPgnText, benchGamePgn, GameType::normal,
                              -1);
            // The view paints on its viewport, so a filter on the view itself would miss these
            // events.
            window->tabs[i]->graphicsView()->viewport()->installEventFilter(&counters[i]);
        }
        SetupGraphicsWidget page(nullptr);
        page.show();
        // The first paints are let through here, so they do not end the first measured step early.
        qvgbench::waitUntil([&] {
            QCoreApplication::processEvents();
            return counters[0].paints > 0 && counters[1].paints > 0;
        }, 10000);

        auto slider = page.findChild<QSlider*>("boardOpacitySlider");
        auto styles = page.findChild<QComboBox*>("chessPieceStyleComboBox");
        auto pieceTab = page.findChild<SetupGraphicsWidget_Piece*>("pieceTab");
        if (!slider || !styles || !pieceTab) {
            std::fprintf(stderr, "prefs-graphics: the page lacks its controls\n");
            return 1;
        }
        const int savesBefore = settings->count;
        std::vector<double> stepTimes;
        for (long long i = 0; i < steps; ++i) {
            // Runs 99, 98 and so on to 0, then starts again at 99 (i = 100). Neighbouring values
            // differ because a slider emits nothing for a value it already has, and the wait would
            // then run to its limit.
            const int value = 100 - int(i % 100) - 1;
            stepTimes.push_back(untilBothRepainted(counters, [&] { slider->setValue(value); }));
        }
        // Read before the loop below, which calls save() itself.
        const int saves = settings->count - savesBefore;

        // Where a step goes: the save with the file written, event 63 until
        // both boards painted, and a bare repaint of both.
        std::vector<double> saveTimes, repaintTimes, plainTimes;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer clock;
            clock.start();
            settings->save();
            // sync() writes the file now; QSettings would otherwise leave that to a later moment,
            // outside the measured time.
            settings->settings->sync();
            saveTimes.push_back(clock.nsecsElapsed() / 1e6);
            repaintTimes.push_back(untilBothRepainted(counters, [] {
                CustomEventMng::doEmitCustomEvent(CustomEventType::graphicsBoardChanged, 0);
            }));
            plainTimes.push_back(untilBothRepainted(counters, [&] {
                // update() only schedules a paint, which the wait then delivers; this is the floor
                // to compare the other repaint figures with.
                for (auto tab : window->tabs) tab->graphicsView()->viewport()->update();
            }));
        }

        // Vector, all-in-one SVG and one-file-per-piece styles in turn.
        const int cycle[] = {0, 12, 20, 14};
        std::vector<double> switchTimes;
        for (int i = 0; i < 20; ++i) {
            const int style = cycle[i % 4];
            switchTimes.push_back(untilBothRepainted(counters, [&] { styles->setCurrentIndex(style); }));
        }

        std::vector<double> previewTimes;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer clock;
            clock.start();
            pieceTab->pieceSetup();
            previewTimes.push_back(clock.nsecsElapsed() / 1e6);
        }

        const QString svg = dir.filePath("twelve.svg");
        QFile file(svg);
        if (!file.open(QIODevice::WriteOnly) || file.write(twelvePieceSvg()) < 0) {
            std::fprintf(stderr, "prefs-graphics: cannot write %s\n", qPrintable(svg));
            return 1;
        }
        file.close();
        settings->piece_custom_svg_path = svg;
        std::vector<double> svgTimes;
        {
            // On the stack although it has a parent: the inner block destroys it before page,
            // which therefore does not delete it.
            CustomPieceSelectorDlg custom(&page);
            for (int i = 0; i < 10; ++i) {
                QElapsedTimer clock;
                clock.start();
                custom.updateSvgImg();
                svgTimes.push_back(clock.nsecsElapsed() / 1e6);
            }
        }

        qvgbench::report("steps", steps);
        qvgbench::report("saves", saves);
        qvgbench::report("slider_step_ms", qvgbench::median(stepTimes));
        qvgbench::report("save_ms", qvgbench::median(saveTimes));
        qvgbench::report("board_changed_ms", qvgbench::median(repaintTimes));
        qvgbench::report("plain_repaint_ms", qvgbench::median(plainTimes));
        qvgbench::report("style_switch_ms", qvgbench::median(switchTimes));
        qvgbench::report("preview_ms", qvgbench::median(previewTimes));
        qvgbench::report("svg_preview_ms", qvgbench::median(svgTimes));
        // Every step must save exactly once: 100 steps with 99 or 101 saves print their figures
        // and then return 1.
        if (saves != steps) status = 1;
        // The window goes at the end of this block, and the pointer must not outlive it.
        WindowServices::instance = nullptr;
    }
    return status;
}

const qvgbench::Register job("prefs-graphics",
                             "[--steps N]: the graphics page beside two boards, offscreen: slider_step_ms "
                             "(median of N opacity steps, 100), style_switch_ms, preview_ms, svg_preview_ms",
                             run);

}  // namespace
