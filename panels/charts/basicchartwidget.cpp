/*
 * Paints a chart panel and answers tooltips from what the last paint left behind. Bus events
 * merely request a repaint; paintEvent() then starts over, copying the history, letting each pack
 * collect its data, placing it in the chart rectangle and drawing it. The pack list, the history
 * and the game pointer stay as they are until the next paint, and event() uses them to turn a
 * mouse position into a ply. All packs of a paint share one rectangle and one copy of the history.
 */
#include "panels/charts/basicchartwidget.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <map>
#include <mutex>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/mymenu.h"

// The long and the short list name the same graphs in the same order, so one index serves both.
const QStringList BasicChartWidget::chartContentNameList_long = {
    QObject::tr("Score graph"),  QObject::tr("Depth graph"), QObject::tr("Elapse graph"),
    QObject::tr("Nodes graph"),  QObject::tr("Speed graph"), QObject::tr("TbHits graph"),
};
const QStringList BasicChartWidget::chartContentNameList_short = {
    QObject::tr("Score"), QObject::tr("Depth"), QObject::tr("Elapse"),
    QObject::tr("Nodes"), QObject::tr("Speed"), QObject::tr("TbHits"),
};

namespace {

// Bars first, dots last; the smoothed styles go with their straight forms.
int styleRank(int style)
{
    switch (style) {
    case chartStyleBar: return 0;
    case chartStyleLineDot:
    case chartStyleCurveDot: return 1;
    case chartStyleLine:
    case chartStyleCurve: return 2;
    // Plain dots end up here. paintEvent() draws low ranks first, so dots lie on top of bars and
    // lines.
    default: return 3;
    }
}

// Maps player ids to colours. If both sides have the same id, White's colour wins because White is
// read last. A side without a player is simply absent.
std::map<int, unsigned> playerColours(quorvel::Game* game)
{
    std::map<int, unsigned> colours;
    for (auto side : {quorvel::Side::black, quorvel::Side::white}) {
        if (const quorvel::Player* p = game->getPlayer(side)) colours[p->getIdNumber()] = p->getColor();
    }
    return colours;
}

}  // namespace

BasicChartWidget::BasicChartWidget(ChartContent content_, QWidget* parent) : PanelWidget(parent), content(content_)
{
    showMoveLabels = content == chartContentCoach;
}

// The panel base leaves the event bus; the packs go with their list.
BasicChartWidget::~BasicChartWidget() = default;

void BasicChartWidget::onCustomEvent(CustomEvent event)
{
    PanelWidget::onCustomEvent(event);
    switch (event.type) {
    case CustomEventType::gameOpened:
    case CustomEventType::moveMade:
    case CustomEventType::moveReviewMade:
    case CustomEventType::chartSettingsChanged:
    case CustomEventType::mainTabChanged:
    case CustomEventType::scoreUnitChanged: updateGraphWithDelay(); break;
    default: break;
    }
}

void BasicChartWidget::updateGraph()
{
    update();
}

// The first request starts the timer and later ones are dropped until it fires, so a burst of
// moves costs one repaint. The timer is not restarted, so a steady stream of events cannot hold
// the repaint back.
void BasicChartWidget::updateGraphWithDelay()
{
    if (updatePending) return;
    updatePending = true;
    QTimer::singleShot(50, this, [this]() {
        updatePending = false;
        update();
    });
}

// A 300 by 200 widget gives left 44, width 252 and top 4, with a height of 176 with move labels or
// 192 without. Below a height of 41 the box is a fixed 20 pixels high.
QRect BasicChartWidget::chartRect(int w, int h, bool moveLabels)
{
    // Narrow widgets keep the whole chart inside, without a label margin.
    const int left = w >= 89 ? 44 : 0;
    const int width = w >= 89 ? w - 48 : w;
    if (h < 41) return QRect(left, 0, width, 20);
    return QRect(left, 4, width, h - (moveLabels ? 24 : 8));
}

// The width is shared by count + 1 moves of two plies each. With count 9 and a width of 200, a ply
// takes 10 pixels, so 50 pixels from the left edge is ply 5. The result is at least 1 but has no
// upper limit; event() applies that one.
int BasicChartWidget::plyAt(const ChartDataPack& pack, int x)
{
    if (pack.rect.width() <= 0) return 1;
    const qint64 q = qint64(x - pack.rect.left()) * (2 * qint64(pack.count) + 2) / pack.rect.width();
    return static_cast<int>(std::max<qint64>(1, q));
}

void BasicChartWidget::paintEvent(QPaintEvent*)
{
    if (!WindowServices::instance) return;
    const Settings* s = Settings::instance;
    QPainter painter(this);
    if (s && qAlpha(s->chart_color_bg) > 0) painter.fillRect(rect(), UiLib::colorWithAlpha(s->chart_color_bg));

    // Cleared before the early return below, so that a tooltip cannot use packs of a game that is
    // no longer shown.
    packList.clear();
    game = WindowServices::currentMainGame();
    quorvel::BoardCore* board = game ? game->getBoard() : nullptr;
    if (!board || width() < 30 || height() < 30) return;

    const QRect box = chartRect(width(), height(), showMoveLabels);
    history = quorvel::historyCopy(board);

    const bool onePanel = s ? s->chart_onePanel : true;
    const bool oneBox = s ? s->chart_oneBox : false;
    std::vector<ChartContent> contents;
    // In the shared box the score is always present and the other kinds join when active. A coach
    // panel keeps to its own content whatever the settings say.
    if (content != chartContentCoach && onePanel && oneBox) {
        for (int c = chartContentScore; c <= chartContentCoach; ++c)
            if (c == chartContentScore || (s && s->chart_active[c])) contents.push_back(static_cast<ChartContent>(c));
    } else {
        contents.push_back(content);
    }
    const auto colours = playerColours(game);
    for (ChartContent c : contents) {
        auto pack = std::make_unique<ChartDataPack>(c);
        pack->showMoveLabels = showMoveLabels;
        // Data first, rectangle second: setRect() adjusts the grid step that dataCollect()
        // chooses.
        pack->dataCollect(history, colours);
        pack->setRect(box);
        packList.push_back(std::move(pack));
    }

    // The large start value matches no move, so nothing is highlighted without a shown board.
    // Otherwise plies 7 and 8 both give move 4.
    int currentMove = 10000000;
    if (SceneBasic* scene = WindowServices::instance->mainScene()) {
        if (const quorvel::BoardCore* show = scene->getShowBoard()) currentMove = (quorvel::plyCount(show) + 1) / 2;
    }

    if (packList.size() > 1) {
        // The stable sort keeps packs of equal rank in the order of their content.
        std::stable_sort(packList.begin(), packList.end(), [](const auto& a, const auto& b) {
            return styleRank(a->options.style) < styleRank(b->options.style);
        });
    }
    // Drawn before the graphs so that it lies behind them, and for the score pack alone.
    if (s && s->chart_wdl_type != 0) {
        for (const auto& pack : packList) {
            if (pack->content != chartContentScore) continue;
            if (pack->count != 0) pack->drawWDL(&painter, history);
            break;
        }
    }
    for (const auto& pack : packList) pack->draw(&painter, history, currentMove);
}

bool BasicChartWidget::event(QEvent* e)
{
    if (e->type() != QEvent::ToolTip) return PanelWidget::event(e);
    auto help = static_cast<QHelpEvent*>(e);
    const Settings* s = Settings::instance;
    // The packs of the last paint belong to the game painted then.
    quorvel::BoardCore* board = game && game == WindowServices::currentMainGame() ? game->getBoard() : nullptr;
    const int plies = quorvel::plyCount(board);
    if (s && s->chart_boardToolTipMode && plies > 0) {
        for (const auto& pack : packList) {
            if (!pack->rect.contains(help->pos())) continue;
            // The box reaches past the last played ply, so the result is capped there. The tooltip
            // takes a zero-based index, hence the minus one.
            const int ply = std::min(plyAt(*pack, help->pos().x()), plies);
            UiLib::showBoardToolTip(board, ply - 1, this, QString());
            return true;
        }
    }
    // An empty text hides a tooltip that is still open from an earlier position.
    QToolTip::showText(QPoint(0, 0), QString());
    return PanelWidget::event(e);
}

void BasicChartWidget::contextMenuEvent(QContextMenuEvent* event)
{
    Settings* s = Settings::instance;
    if (!s) return;
    auto menu = new MyMenu(this);
    QAction* action = menu->addAction(tr("Show positions as Tooltips"));
    action->setCheckable(true);
    action->setChecked(s->chart_boardToolTipMode);
    // Flips the stored setting rather than taking the action's state, and fetches the settings
    // again when triggered.
    connect(action, &QAction::triggered, this, [](bool) {
        if (Settings* settings = Settings::instance) {
            settings->chart_boardToolTipMode = !settings->chart_boardToolTipMode;
            settings->save();
        }
    });
    // exec() returns once the menu has closed, so the action has been handled by the time the menu
    // is deleted.
    menu->exec(event->globalPos());
    delete menu;
}
