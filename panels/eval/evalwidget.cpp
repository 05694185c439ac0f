/*
 * Ties the engines of a game to their tables and passes scores on by engine id. A change of
 * players leads through playersChanged, which lists the computer players, takes down the old
 * tables and has addEngine bind a table for each engine; onEval then finds the table by id. The
 * table made in the constructor is reused from game to game, while further ones come and go.
 * widgetMutex is taken by the outer calls; _removePlayers and the playersChanged that takes a game
 * do not lock, since QMutex is not recursive by default and their callers may hold it.
 */
#include "panels/eval/evalwidget.h"

#include <algorithm>

#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "engine/player/compplayer.h"
#include "game/model/game.h"
#include "panels/eval/evaltablewidget.h"

EvalWidget::EvalWidget(bool boundToGame, QWidget* parent)
    : PanelWidget(parent)
    , boundToGame(boundToGame)
{
    setObjectName("EvalWidget");
    auto layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.splitter = new QSplitter(Qt::Vertical, this);
    ui.splitter->setObjectName("splitter");
    ui.splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(ui.splitter);
    // Goes into the splitter first and so stands at index 0, which onTableClosed relies on to tell
    // it from the tables that may be closed.
    ui.mainEvalWidget = new EvalTableWidget(true, ui.splitter);
    ui.mainEvalWidget->setObjectName("mainEvalWidget");
    ui.mainEvalWidget->showExtraButtons = !boundToGame;
    ui.mainEvalWidget->updateUI();
    ui.splitter->addWidget(ui.mainEvalWidget);
}

EvalWidget::~EvalWidget()
{
    CustomEventMng::removeConnect(this);
    _removePlayers(false);
    // Detached tables whose timer has not yet fired are freed here; the timer has this widget as
    // its context and so dies with it.
    qDeleteAll(widgetsToDelete);
}

void EvalWidget::languageChange()
{
    setWindowTitle(QString());
}

void EvalWidget::onEval(int idNumber, quorvel::EngineScoreType type, int value)
{
    if (!isVisible()) return;
    quorvel::Game* g;
    if (boundToGame) {
        g = game;
    } else {
        if (!isMainGameValid(false)) return;
        g = WindowServices::currentMainGame();
    }
    // The comparison uses the order of GameState: a state that comes after playing drops the
    // score, as does a game that no view shows.
    if (!g || g->viewCount.load() == 0 || g->getState() > quorvel::GameState::playing) return;
    // An unknown id may mean that the players changed since the tables were made. Passing true
    // leaves the tables alone when the players are the same; if the id is still unknown
    // afterwards, the score is dropped.
    if (!tables.contains(idNumber)) playersChanged(true);
    if (EvalTableWidget* table = tables.value(idNumber)) emit table->signalEval(idNumber, type, value);
}

void EvalWidget::playersChanged(bool keepUnchanged)
{
    if (!WindowServices::instance) return;
    QMutexLocker lock(&widgetMutex);
    if (boundToGame) {
        playersChanged(game, keepUnchanged);
    } else if (quorvel::Game* main = WindowServices::currentMainGame(); main && CheckMainGame::isMainGameValid(main, false)) {
        playersChanged(main, keepUnchanged);
    }
}

void EvalWidget::deleteDetachedLater()
{
    // Each timer empties the whole list, so a table detached while an earlier timer is pending
    // goes with that one, and the later timer may find nothing to do.
    QTimer::singleShot(1000, this, [this]() {
        QMutexLocker lock(&widgetMutex);
        qDeleteAll(widgetsToDelete);
        widgetsToDelete.clear();
    });
}

// Expects widgetMutex to be held when called through the other overload. A null game, or one that
// cannot be played, still becomes the current one and leaves no table bound.
void EvalWidget::playersChanged(quorvel::Game* g, bool keepUnchanged)
{
    if (!g || !g->canGamePlay()) {
        game = g;
        if (!tables.isEmpty()) {
            _removePlayers(true);
            deleteDetachedLater();
        }
        return;
    }
    std::vector<std::pair<quorvel::CompPlayer*, quorvel::Side>> list;
    // An analyser takes the place of both players and is listed as white. Otherwise the cast gives
    // null for a player that is no CompPlayer, so a person against an engine yields one entry.
    if (quorvel::CompPlayer* analyser = g->getAnalyser()) {
        list.push_back({analyser, quorvel::Side::white});
    } else {
        for (quorvel::Side side : {quorvel::Side::white, quorvel::Side::black}) {
            if (auto p = dynamic_cast<quorvel::CompPlayer*>(g->getPlayer(side))) list.push_back({p, side});
        }
    }
    // Equal sizes plus a match for each entry mean the same players on the same sides. Two engines
    // that swap colours still give size 2, but the sides differ and the tables are rebuilt.
    if (keepUnchanged && game == g && list.size() == playerSides.size()) {
        bool same = true;
        for (const auto& [player, side] : list) {
            auto it = playerSides.find(player);
            same = same && it != playerSides.end() && it->second == side;
        }
        if (same) return;
    }
    game = g;
    if (!tables.isEmpty()) {
        _removePlayers(true);
        deleteDetachedLater();
    }
    for (const auto& [player, side] : list) addEngine(g, player, side);
}

// Records the player in playerSides but keys the tables by the id of each engine within it. The
// first engine takes the main table if that is unbound, and others get a new one: with one engine
// on each side, white has the main table and black the one at index 1.
void EvalWidget::addEngine(quorvel::Game* g, quorvel::CompPlayer* player, quorvel::Side side)
{
    playerSides[player] = side;
    for (int i = 0; i < player->getEngineCount(); i++) {
        quorvel::CompPlayer* member = player->getEngineAt(i);
        if (!member) continue;
        EvalTableWidget* table = ui.mainEvalWidget;
        if (ui.mainEvalWidget->getPlayer()) {
            table = new EvalTableWidget(true, nullptr);
            connect(table, &EvalTableWidget::signalClose, this, &EvalWidget::onTableClosed);
            ui.splitter->addWidget(table);
        }
        table->setPlayer(g, member, side, true);
        tables[member->getIdNumber()] = table;
    }
    arrangeTables();
}

void EvalWidget::resizeEvent(QResizeEvent* event)
{
    PanelWidget::resizeEvent(event);
    arrangeTables();
}

// Chooses between a row and a stack from the least widths of the tables. With two tables of 300
// and a handle of 5 the sum is 610: a panel 700 wide sets them side by side with a minimum width
// of 300, one 600 wide stacks them.
void EvalWidget::arrangeTables()
{
    int widths = 0;
    int widest = 0;
    int shown = 0;
    for (int i = 0; i < ui.splitter->count(); i++) {
        QWidget* table = ui.splitter->widget(i);
        // A closed table stays in the splitter until its deferred deletion, hidden, and must not
        // count.
        if (table->isHidden()) continue;
        const int least = table->minimumSizeHint().width();
        widths += least + ui.splitter->handleWidth();
        widest = std::max(widest, least);
        shown++;
    }
    const bool sideBySide = shown > 1 && widths <= width();
    if (ui.splitter->orientation() != (sideBySide ? Qt::Horizontal : Qt::Vertical)) {
        ui.splitter->setOrientation(sideBySide ? Qt::Horizontal : Qt::Vertical);
    }
    // Side by side the panel may still narrow to one table's width (and
    // then stacks them); 0 leaves the splitter's own minimum.
    ui.splitter->setMinimumWidth(sideBySide ? widest : 0);
}

int EvalWidget::leastHeightInPlay() const
{
    const bool sideBySide = ui.splitter->orientation() == Qt::Horizontal;
    int added = 0;
    for (int i = 0; i < ui.splitter->count(); i++) {
        auto table = qobject_cast<const EvalTableWidget*>(ui.splitter->widget(i));
        if (!table || table->isHidden()) continue;
        const int height = table->hiddenStatusHeight();
        // Tables in a row share their height, so the largest addition counts; in a stack they add
        // up. Two hidden lines of 20 give 20 in a row and 40 in a stack.
        added = sideBySide ? std::max(added, height) : added + height;
    }
    return minimumSizeHint().height() + added;
}

void EvalWidget::removePlayers()
{
    QMutexLocker lock(&widgetMutex);
    _removePlayers(false);
}

// With detach, the extra tables move to widgetsToDelete and the caller has to arrange their
// deletion; without it they are deleted at once. The main table is merely unbound. Both maps are
// cleared at the end, as they would otherwise keep pointers to deleted tables.
void EvalWidget::_removePlayers(bool detach)
{
    QList<EvalTableWidget*> seen;
    for (EvalTableWidget* table : qAsConst(tables)) {
        if (seen.contains(table)) continue;
        seen << table;
        if (table == ui.mainEvalWidget) {
            table->removePlayer();
        } else if (detach) {
            table->detachToRemove();
            widgetsToDelete << table;
        } else {
            delete table;
        }
    }
    tables.clear();
    playerSides.clear();
    arrangeTables();
}

// Empties the tables but keeps them and their players bound, unlike removePlayers.
void EvalWidget::clear()
{
    QMutexLocker lock(&widgetMutex);
    QList<EvalTableWidget*> seen;
    for (EvalTableWidget* table : qAsConst(tables)) {
        if (seen.contains(table)) continue;
        seen << table;
        table->clear();
    }
}

void EvalWidget::onTableClosed(EvalTableWidget* table)
{
    // Gives -1 for a table that is not in the splitter and 0 for the main table; neither is
    // closed.
    if (ui.splitter->indexOf(table) < 1) return;
    // playerSides keeps its entry on purpose: when the engine's next score finds no table,
    // playersChanged(true) sees the same players and does not bring the closed table back.
    for (auto it = tables.begin(); it != tables.end();) {
        it = it.value() == table ? tables.erase(it) : it + 1;
    }
    table->hide();
    // Deferred because this slot answers a signal of the table itself, which must outlive the
    // emit.
    table->deleteLater();
    arrangeTables();
}

void EvalWidget::onCustomEvent(CustomEvent event)
{
    PanelWidget::onCustomEvent(event);
    switch (event.type) {
    case CustomEventType::gameOpened:
    case CustomEventType::playersChanged:
    case CustomEventType::mainTabChanged:
        // Runs from the event loop once the handler has returned. Passing false rebuilds the
        // tables even for the same players.
        QTimer::singleShot(10, this, [this]() {
            playersChanged(false);
            clear();
        });
        break;
    case CustomEventType::windowStateChanged:
        QTimer::singleShot(10, this, [this]() {
            QWidget* window = WindowServices::instance ? WindowServices::instance->mainWidget() : nullptr;
            // A minimised window gives up its tables; once it is back, the empty map is the sign
            // to build them again. The lock covers just this branch because playersChanged takes
            // it itself.
            if (!window || window->isMinimized()) {
                QMutexLocker lock(&widgetMutex);
                _removePlayers(false);
            } else if (tables.isEmpty()) {
                playersChanged(false);
            }
        });
        break;
    default:
        break;
    }
}
