/*
 * Drives the checks of moves by a pooled engine and paints their results from the game's own
 * records. A check starts in coach(), which takes an analyser from the pool and asks the books;
 * answers come back through onCoachUpdated or a callback posted to the GUI thread, and both end in
 * updateUI. A run of all moves is a chain: each finished check queues runNextCoach, which raises
 * runPly and calls coach() again. The flags allMoves and waitingForEngine steer that chain, and a
 * timer calls watchEngine to handle engine failures and to retry a ply that found no ready engine.
 */
#include "tools/coach/coachwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "book/manager/bookmng.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/analysers/analyser.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "panels/charts/basicchartwidget.h"
#include "tools/coach/coachanalyser.h"
#include "tools/coach/coachboard.h"
#include "tools/coach/coachrules.h"
#include "tools/coach/coachsetupdlg.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/customdockwidget.h"

using quorvel::Analyser;
using quorvel::Game;

namespace {

// The text is kept untranslated, since the table is built before a language is known; updateUI
// passes it through tr() when it shows it.
struct ResultLook {
    const char* icon;
    const char* text;
};

// Per coach outcome, from "not coached" to "error".
const ResultLook resultLooks[] = {
    {nullptr, ""},
    {":/ballyellow@2x.png", QT_TRANSLATE_NOOP("CoachWidget", "Computing...")},
    {":/ballyellow@2x.png", QT_TRANSLATE_NOOP("CoachWidget", "No info")},
    {":/ballgreen@2x.png", QT_TRANSLATE_NOOP("CoachWidget", "Fine (matched)")},
    {":/ballgreen@2x.png", QT_TRANSLATE_NOOP("CoachWidget", "Fine!")},
    {":/ballred@2x.png", QT_TRANSLATE_NOOP("CoachWidget", "Blunder move detected!")},
    {":/ballred@2x.png", QT_TRANSLATE_NOOP("CoachWidget", "Error")},
};
// Taken from the table, so a new outcome row widens the range check in updateUI by itself. With
// seven rows the outcomes 1 to 6 get an icon.
constexpr int resultLookCount = static_cast<int>(sizeof(resultLooks) / sizeof(resultLooks[0]));

// Ordinary games are searched first, then those of tournaments. The id may belong to a game closed
// in the meantime, so callers must test the result for null.
Game* coachGameById(int id)
{
    Game* game = gameMng.getGameWithIdNumber(id);
    return game ? game : tourMng.getGameWithIdNumber(id);
}

int mainGameId()
{
    Game* game = WindowServices::currentMainGame();
    return game ? game->getIdNumber() : -1;
}

}  // namespace

// Works without settings too: scores are then written in pawn units and not from White's view.
QString score2String(int score, bool mate, bool whiteSide)
{
    const Settings* s = Settings::instance;
    return QString::fromStdString(quorvel::EngineScore::score2string(
        score, mate, s ? s->score_unit_pawn : true, whiteSide, s ? s->score_white_view : false, 2));
}

CoachWidget::CoachWidget(QWidget* parent) : PanelWidget(parent)
{
    buildForm();
    languageChange();

    timeControl.timeController.setup(quorvel::TimeControlMode::movetime, 0, 3, 0, 0);
    // The copy is taken before the stored text is read, so a text that fails to load, or loads as
    // an invalid control, is replaced by the default whatever the load had already written.
    const quorvel::TimeControllerRecord fallback = timeControl;
    if (Settings::instance && !Settings::instance->coach_timer.isEmpty()) {
        if (!timeControl.loadFromJsonString(Settings::instance->coach_timer.toStdString()) || !timeControl.isValid())
            timeControl = fallback;
    }
    // Set before toggled is connected below; otherwise restoring the stored state would run
    // onModeToggled, which saves the settings and sets up the engine during construction.
    ui.modeCheckBox->setChecked(Settings::instance && Settings::instance->coach_mode);

    // Called when the pool needs a new analyser. It reads timeControl at that moment, so an engine
    // made after a change in the settings dialog gets the new time. It captures this, so it must
    // not be called once the panel is gone.
    factory = [this](const std::string& name) -> Analyser* {
        auto analyser = new CoachAnalyser(name, nullptr);
        analyser->setTimer(timeControl);
        return analyser;
    };

    connect(ui.modeCheckBox, &QCheckBox::toggled, this, &CoachWidget::onModeToggled);
    connect(ui.coachBtn, &QToolButton::clicked, this, &CoachWidget::on_coachBtn_clicked);
    connect(ui.coachAllBtn, &QToolButton::clicked, this, &CoachWidget::on_coachAllBtn_clicked);
    connect(ui.setupBtn, &QToolButton::clicked, this, &CoachWidget::on_setupBtn_clicked);
    connect(this, &CoachWidget::signalRequestUpdateUI, this, &CoachWidget::updateUI);
    // Queued: a check that ends at once must not recurse into the next one.
    connect(this, &CoachWidget::signalRunNextCoach, this, &CoachWidget::runNextCoach, Qt::QueuedConnection);

    updateShowingChart();
    updateUI();
    CustomEventMng::doConnect(this);

    // Only prepared here. coach() starts it when a check begins or has to wait, and watchEngine
    // stops it again when nothing is left to watch.
    watchTimer = new QTimer(this);
    watchTimer->setInterval(500);
    connect(watchTimer, &QTimer::timeout, this, &CoachWidget::watchEngine);

    // The engine starts in advance, so that it runs when a move comes.
    QTimer::singleShot(1000, this, [this] {
        // The parent is looked up when the timer fires, not in the constructor, so a dock that
        // takes the panel in within that second is still found. Without a dock by then, showing
        // the panel later does not start the engine.
        if (auto dock = qobject_cast<CustomDockWidget*>(parentWidget())) {
            connect(dock, &CustomDockWidget::signalBecomeVisible, this, [this](bool visible) {
                if (visible && Settings::instance && Settings::instance->coach_mode) coachInit();
            });
        }
        if (Settings::instance && Settings::instance->coach_mode) coachInit();
    });
}

// The coach analysers live in the shared pool, not in this widget, so they have to be removed
// explicitly or they would outlive the panel that made them.
CoachWidget::~CoachWidget()
{
    quorvel::analyserMng.removeAllAnalysers(Analyser::coach);
    CustomEventMng::removeConnect(this);
}

// Creates the widgets without any texts; languageChange sets those, so it must run after this.
void CoachWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    auto top = new QHBoxLayout;
    top->setSpacing(8);
    ui.iconLabel = named<QLabel>(this, "iconLabel");
    ui.iconLabel->setMaximumSize(32, 32);
    ui.iconLabel->setFrameShape(QFrame::NoFrame);
    ui.infoLabel = named<QLabel>(this, "infoLabel");
    ui.infoLabel->setWordWrap(true);
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.modeCheckBox = named<QCheckBox>(this, "modeCheckBox");
    ui.coachBtn = named<QToolButton>(this, "coachBtn");
    ui.coachBtn->setIcon(IconLookup::icon(":/coach.png"));
    ui.coachBtn->setStyleSheet("QToolButton{border: 0px}");
    ui.coachAllBtn = named<QToolButton>(this, "coachAllBtn");
    ui.coachAllBtn->setIcon(IconLookup::icon(":/coachalloff.png"));
    ui.setupBtn = named<QToolButton>(this, "setupBtn");
    ui.setupBtn->setIcon(IconLookup::icon(":/fix.png"));
    top->addWidget(ui.iconLabel);
    top->addWidget(ui.infoLabel, 1);
    top->addWidget(ui.modeCheckBox);
    top->addWidget(ui.coachBtn);
    top->addWidget(ui.coachAllBtn);
    top->addWidget(ui.setupBtn);
    layout->addLayout(top);

    ui.splitter = named<QSplitter>(this, "splitter", Qt::Vertical);
    ui.plainTextEdit = named<QPlainTextEdit>(ui.splitter, "plainTextEdit");
    ui.plainTextEdit->setReadOnly(true);
    ui.plainTextEdit->setFrameShape(QFrame::NoFrame);
    ui.plainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    ui.splitter->addWidget(ui.plainTextEdit);
    layout->addWidget(ui.splitter, 1);
}

void CoachWidget::languageChange()
{
    ui.modeCheckBox->setText(tr("auto"));
    ui.modeCheckBox->setToolTip(tr("Auto run coach for human moves"));
    ui.coachBtn->setToolTip(tr("Coach/recoach for current showing move"));
    ui.coachAllBtn->setToolTip(tr("Run coach for all moves"));
    ui.setupBtn->setToolTip(tr("Settings for coach"));
    // The constructor calls this function before updateShowingChart, so there may be no chart yet.
    if (chart) chart->setToolTip(tr("Graph of score gaps between human and the engine"));
    updateUI();
}

namespace {

// The chosen engine, or with none chosen the first configured UCI engine of
// the variant; empty when there is none.
QString coachEngineName()
{
    const QString chosen = Settings::instance ? Settings::instance->coach_engine : QString();
    if (!chosen.isEmpty()) return chosen;
    const auto configs = quorvel::configMng.configList(quorvel::chessVariant, {quorvel::ConfigSelection::uci});
    for (const quorvel::Config* config : configs) {
        if (config) return QString::fromStdString(config->name);
    }
    return QString();
}

}  // namespace

// Looks at the parent and not at the panel itself; a panel without a parent counts as hidden.
bool CoachWidget::dockVisible() const
{
    return parentWidget() && parentWidget()->isVisible();
}

// Brings the pool in line with the present state: a visible dock with an engine gets one analyser
// set up, while a hidden dock or a missing engine has the coach analysers removed. It does not
// look at the auto mode, so callers that care about it test it first.
int CoachWidget::coachInit()
{
    const QString engine = coachEngineName();
    if (dockVisible() && !engine.isEmpty()) {
        return static_cast<int>(quorvel::analyserMng
                                    .setupEngine(Analyser::coach, quorvel::chessVariant, engine.toStdString(), 1,
                                                 factory)
                                    .size());
    }
    quorvel::analyserMng.removeAllAnalysers(Analyser::coach);
    return -1;
}

// Starts the check of one ply, counted from 1, and returns at once; the verdict arrives later
// through onCoachUpdated. The books are asked even when no engine is configured or free.
void CoachWidget::coach(Game* game, int ply, int)
{
    if (!game || !game->getBoard()) return;
    const QString engine = coachEngineName();
    if (!engine.isEmpty()) {
        const auto list = quorvel::analyserMng.getAvaiList(Analyser::coach, game->getBoard()->variant,
                                                           engine.toStdString(), 1, factory);
        // An empty list and an analyser of another class both end as null, and both are treated as
        // an engine that is not ready.
        auto analyser = list.empty() ? nullptr : qobject_cast<CoachAnalyser*>(list.front());
        if (!analyser) {
            // Busy or still starting: the engine does not coach the move (its
            // books are still asked); a run of all moves waits for its engine,
            // which the watch holds to its bounds.
            if (allMoves) {
                waitingForEngine = true;
                watchTimer->start();
            }
        } else {
            waitingForEngine = false;
            watchTimer->start();
            // The pool may hand out the same analyser for check after check. Without the
            // disconnect its connections would pile up, and one finished check would call
            // onCoachUpdated twice, raise runPly twice and skip a move of the run.
            disconnect(analyser, nullptr, this, nullptr);
            connect(analyser, &CoachAnalyser::signalCoachUpdated, this, &CoachWidget::onCoachUpdated);
            // The time control goes along with each check, so a change made in the dialog also
            // reaches an analyser that already exists.
            analyser->coach(game, ply, timeControl);
        }
    }
    lookUpBooks(game, ply);
    emit signalRequestUpdateUI();
}

// Asks the books whether the move of the given ply is a book move. It works on a private clone,
// because the board has to be wound back to that ply while the game's own board must stay as it
// is.
void CoachWidget::lookUpBooks(Game* game, int ply)
{
    if (!Settings::instance || !Settings::instance->coach_book_info) return;
    quorvel::BoardCore* gameBoard = game->getBoard();
    // The ply may be larger than the game: 65535 in a game of 40 plies gives m = 40, and record 39
    // is looked at.
    const int m = std::min(ply, quorvel::plyCount(gameBoard));
    // A move with a hit on record is not asked again. A move without one is, since a miss leaves
    // no trace here.
    if (m <= 0 || gameBoard->getHistAt(m - 1).bookHitCount != 0) return;

    // release() gives up the previous clone without deleting it, as cloneBoardFrom takes it as an
    // argument; the board it returns is then owned by bookBoard.
    bookBoard.reset(Game::cloneBoardFrom(bookBoard.release(), gameBoard));
    if (!bookBoard) return;
    while (static_cast<int>(bookBoard->histList.size()) > ply) bookBoard->_takeBack();
    if (bookBoard->histList.empty()) return;
    // After the loop the last record is the move in question, so n is its ply: for ply 12 of a
    // 40-ply game, 28 records are taken back and n is 12. Move and key must be read before the
    // next step takes the board back.
    const int n = static_cast<int>(bookBoard->histList.size());
    const quorvel::Move move = bookBoard->histList.back().move;
    const uint64_t key = bookBoard->histList.back().hashKey;
    if (!coachboard::takeBackOnItsLine(*bookBoard)) return;

    // Online books answer later, from the network: the answer finds the
    // panel and the game again on the GUI thread, and the writer checks that
    // record n - 1 still holds the move.
    QPointer<CoachWidget> panel(this);
    // The id is kept instead of the pointer, since the game may be closed before a slow book
    // answers.
    const int gameId = game->getIdNumber();
    gameMng.bookMng.probe(bookBoard.get(), [panel, gameId, n, move, key](uint64_t positionKey,
                                                                          const std::vector<quorvel::BookMove>& moves) {
        // An answer for any other position says nothing about this move and is dropped.
        if (positionKey != key) return;
        const bool hit = std::any_of(moves.begin(), moves.end(), [&move](const quorvel::BookMove& b) {
            // The cast compares the book's entry as a plain Move, the type of the captured one,
            // and leaves aside whatever its own type adds.
            return static_cast<const quorvel::Move&>(b.hist.move) == move;
        });
        if (!hit) return;
        // Posted to the application object and not to the panel, which may be destroyed by then;
        // the QPointer is tested only after the switch to the GUI thread, where widgets are
        // deleted.
        postToGui(qApp, [panel, gameId, n, move, key] {
            if (!panel) return;
            Game* now = coachGameById(gameId);
            if (!now || !now->getBoard()) return;
            // The panel is refreshed only when the hit was really written to the record.
            if (now->getBoard()->addBookHit(n, move, key)) emit panel->signalRequestUpdateUI();
        });
    });
}

// Called for interim results as well, so the panel and the chart follow the engine while it
// thinks. Only a finished check moves the run on, and only if the run has not been stopped
// meanwhile.
void CoachWidget::onCoachUpdated(bool done)
{
    assertGuiThread("CoachWidget::onCoachUpdated");
    emit signalRequestUpdateUI();
    repaintChart();
    if (done && allMoves) emit signalRunNextCoach();
}

void CoachWidget::runNextCoach()
{
    // The call is queued, so the run may have been stopped between the signal and this point.
    if (!allMoves) return;
    ++runPly;
    Game* game = WindowServices::currentMainGame();
    // The run ends when another game has become the main one or the plies are used up: in a 40-ply
    // game the check of ply 40 is followed by runPly = 41, which fails the test.
    if (game && game->getIdNumber() == runGameId && quorvel::plyCount(game->getBoard()) >= runPly) {
        coach(game, runPly);
        return;
    }
    stopAllMoves();
}

// Runs on each tick of watchTimer, in three steps: deal with failed engines, retry a waiting ply,
// then decide whether the timer is still needed. The order matters, as a failure handled first can
// set or clear the wait that the second step reads.
void CoachWidget::watchEngine()
{
    assertGuiThread("CoachWidget::watchEngine");
    for (const quorvel::EngineFailure& failure : quorvel::analyserMng.checkEngines(Analyser::coach)) {
        // The guard is told the ply of the run, or -1 for a check outside a run, and decides
        // whether to go on.
        const bool goesOn = engineGuard.onFailure(failure, allMoves ? runPly : -1);
        engineText = QString::fromStdString(engineGuard.message());
        if (goesOn) {
            engineText += tr(", restarted");
            coachInit();
            // runPly is left as it is, so the ply whose check was lost is tried again instead of
            // being passed over.
            if (allMoves) waitingForEngine = true;
        } else {
            engineText += tr(". Stopped!");
            waitingForEngine = false;
            stopAllMoves();
        }
        updateUI();
    }
    if (waitingForEngine && allMoves) {
        Game* game = WindowServices::currentMainGame();
        // coach() clears waitingForEngine once it gets an analyser; until then each tick tries the
        // same ply again.
        if (game && game->getIdNumber() == runGameId) coach(game, runPly);
        else stopAllMoves();
    }
    const auto busy = quorvel::analyserMng.isThereAnalyserWorking(Analyser::coach);
    // A single check keeps the timer alive through busy, so a failure of its engine is noticed
    // too.
    if (!allMoves && !waitingForEngine && !busy) watchTimer->stop();
}

// The ply and the game id are set before the first check, since coach() may leave the ply waiting
// and watchEngine then continues from these fields. Clearing engineText lets the verdict line show
// again instead of an old failure.
void CoachWidget::startAllMoves(Game* game)
{
    engineGuard.reset();
    engineText.clear();
    allMoves = true;
    runPly = 1;
    runGameId = game->getIdNumber();
    coach(game, 1);
}

// Clears the flags but does not interrupt a check under way: its result is still shown, and
// onCoachUpdated then starts no further one.
void CoachWidget::stopAllMoves()
{
    allMoves = false;
    waitingForEngine = false;
    updateUI();
}

void CoachWidget::reCoach(bool all)
{
    SceneBasic* scene = WindowServices::currentMainScene();
    Game* game = WindowServices::currentMainGame();
    if (!scene || !game || quorvel::plyCount(game->getBoard()) == 0) return;
    coachInit();
    // A single check also ends a run in progress, so that its result does not set off the next
    // ply.
    allMoves = false;
    if (all) {
        startAllMoves(game);
        return;
    }
    // The board on show may stand at an earlier move than the game, and that move is the one
    // checked. At the start position there is no move to judge.
    const int shown = quorvel::plyCount(scene->getShowBoard());
    if (shown != 0) coach(game, shown);
}

void CoachWidget::on_coachBtn_clicked(bool)
{
    reCoach(false);
}

void CoachWidget::on_coachAllBtn_clicked(bool)
{
    // While a run is on, the button ends it instead of starting another.
    if (allMoves) {
        allMoves = false;
        emit signalRequestUpdateUI();
        return;
    }
    reCoach(true);
}

void CoachWidget::on_setupBtn_clicked(bool)
{
    CoachSetupDlg dialog(&timeControl, nullptr);
    prompts::runDialog(&dialog);
    // The dialog may have changed the engine or the chart setting, so both are brought up to date
    // after it closes.
    coachInit();
    updateShowingChart();
}

void CoachWidget::onModeToggled(bool on)
{
    if (Settings::instance) {
        Settings::instance->coach_mode = on;
        Settings::instance->save();
    }
    coachInit();
    updateUI();
}

// Called after a move was made, when the side to move is already the opponent: if Black is to
// move, White made the move. Setting 2 accepts everyone, 1 only engines, and other values only
// humans; remote players are refused except under setting 2.
bool CoachWidget::coachesMover(Game* game) const
{
    const int setting = Settings::instance ? Settings::instance->coach_player : 0;
    if (setting == 2) return true;
    const quorvel::Side toMove = quorvel::sideToMove(game->getBoard());
    const quorvel::Player* mover =
        game->getPlayer(toMove == quorvel::Side::white ? quorvel::Side::black : quorvel::Side::white);
    if (!mover || quorvel::RemotePlayer::isRemoteName(mover->getName())) return false;
    const quorvel::PlayerType wanted = setting == 1 ? quorvel::PlayerType::engine : quorvel::PlayerType::human;
    return mover->getType() == wanted;
}

void CoachWidget::onCustomEvent(CustomEvent event)
{
    PanelWidget::onCustomEvent(event);
    switch (event.type) {
    case CustomEventType::gameOpened:
    case CustomEventType::mainTabChanged:
        // These events also come for games in other tabs, which this panel does not show.
        if (event.value == mainGameId()) {
            updateUI();
            repaintChart();
        }
        break;
    case CustomEventType::moveReviewMade:
        updateUI();
        repaintChart();
        break;
    case CustomEventType::moveMade: {
        if (!Settings::instance || !Settings::instance->coach_mode || !dockVisible()) break;
        Game* game = WindowServices::currentMainGame();
        if (!game || game->getIdNumber() != event.value || !game->getBoard() || !coachesMover(game)) break;
        // A new move takes the engine over from a run of all moves, which ends here.
        allMoves = false;
        // A ply beyond the end of the game: lookUpBooks cuts it down to the last move, so the ply
        // count need not be known here.
        coach(game, 65535);
        repaintChart();
        break;
    }
    case CustomEventType::chartSettingsChanged: updateShowingChart(); break;
    default: break;
    }
}

void CoachWidget::repaintChart()
{
    if (chart) chart->updateGraph();
}

// Creates, refreshes or deletes the chart to match the setting, so it can be called again at any
// time. The pointer is set to null after the delete because repaintChart and languageChange test
// it.
void CoachWidget::updateShowingChart()
{
    const bool on = Settings::instance && Settings::instance->chart_active[chartContentCoach];
    if (!on) {
        delete chart;
        chart = nullptr;
        return;
    }
    if (chart) {
        chart->updateGraph();
        return;
    }
    chart = new BasicChartWidget(chartContentCoach, ui.splitter);
    chart->setObjectName("coachChart");
    chart->setToolTip(tr("Graph of score gaps between human and the engine"));
    ui.splitter->addWidget(chart);
}

// Rebuilds the whole display from the record of one move and keeps nothing between calls, so it
// can be called after any change. It returns early when there are no window services to ask for
// the game.
void CoachWidget::updateUI()
{
    if (!WindowServices::instance) return;
    const Settings* s = Settings::instance;
    const bool detail = s && s->coach_detail;
    const int limit = coachrules::threshold(s ? s->coach_blunder : 70);
    Game* game = WindowServices::currentMainGame();
    SceneBasic* scene = WindowServices::currentMainScene();
    quorvel::BoardCore* gameBoard = game ? game->getBoard() : nullptr;

    // During a run the panel follows the ply being checked, otherwise the position on the board.
    // Plies count from 1 and records from 0, so ply 5 reads record 4.
    const int ply = allMoves ? runPly : (scene ? quorvel::plyCount(scene->getShowBoard()) : 0);
    const quorvel::Hist record = gameBoard ? gameBoard->getHistAt(ply - 1) : quorvel::Hist();
    const int result = record.coachVerdict;
    // Also guards the index into resultLooks, which is used only when this is true.
    const bool withIcon = result >= 1 && result < resultLookCount;
    const bool moverWhite = record.move.piece.side == quorvel::Side::white;
    const quorvel::EngineScore& best = record.coach.bestScore();
    const quorvel::EngineScore& played = record.coach.moveScore();

    QString line;
    if (withIcon) {
        QString diff;
        // A mate score and an ordinary score cannot be subtracted sensibly, so the difference is
        // shown only when both are of the same kind. It is played minus best: best 50 and played
        // 20 give -30.
        if (result >= coachrules::matched && result <= coachrules::blunder && best.mating == played.mating)
            diff = tr(", diff %1").arg(score2String(played.score - best.score, best.mating, moverWhite));
        const QString book = record.bookHitCount > 0 ? tr(", book move") : QString();
        line = tr("%1 #ply %2%3%4").arg(tr(resultLooks[result].text)).arg(ply).arg(diff, book);
    }

    QString text;
    if (withIcon) {
        const QPixmap pixmap = IconLookup::icon(resultLooks[result].icon).pixmap(64, 64);
        ui.iconLabel->setPixmap(pixmap.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        ui.iconLabel->show();
        if (detail) {
            const auto notation = static_cast<quorvel::Notation>(s ? s->notation : 0);
            const bool family = quorvel::isChessFamily(gameBoard ? gameBoard->variant : quorvel::chessVariant);
            auto pvText = [&](const quorvel::EngineScore& e) {
                // The lines go into appendHtml, so characters with a meaning in HTML have to be
                // escaped.
                return QString::fromStdString(e.getPVString(notation, quorvel::moveFormat, family)).toHtmlEscaped();
            };
            if (result >= coachrules::noInfo) {
                const QString score = score2String(best.score, best.mating, moverWhite);
                if (result == coachrules::matched) {
                    text = tr("<p>score: %1</p><p>pv: %2</p>").arg(score, pvText(best));
                } else {
                    text = tr("<p style='color:blue'><strong>Coach move score</strong>: %1</p><p>pv: %2</p>")
                               .arg(score, pvText(best));
                    // The move played gets a line of its own only here; for a matched move the
                    // coach's line already covers it, and without info there is nothing to
                    // compare.
                    if (result > coachrules::matched) {
                        text += tr("<p style='color:blue'><strong>Actual move score</strong>: %1</p><p>pv: %2</p>")
                                    .arg(score2String(played.score, played.mating, moverWhite), pvText(played));
                    }
                }
            }

            // The summary over the whole game, blunders by the verdict's rule.
            int sum[2] = {0, 0}, count[2] = {0, 0}, blunders[2] = {0, 0};
            for (const quorvel::Hist& h : quorvel::historyCopy(gameBoard)) {
                const auto& b = h.coach.bestScore();
                const auto& p = h.coach.moveScore();
                // Moves without a usable verdict or with a score missing are skipped, and so are
                // mates, whose values would swamp an average of ordinary scores.
                if (h.coachVerdict < coachrules::noInfo || b.empty() || p.empty() || b.mating || p.mating) continue;
                const int side = h.move.piece.side == quorvel::Side::white ? 0 : 1;
                // The sum takes played minus best, while the blunder test takes the loss the other
                // way round: best 80 and played -20 add -100 to the sum and pass a loss of 100.
                sum[side] += p.score - b.score;
                ++count[side];
                if (coachrules::isBlunderLoss(b.score - p.score, limit)) ++blunders[side];
            }
            // One judged move is no average, so the summary waits for two, counted over both
            // sides.
            if (count[0] + count[1] >= 2) {
                const QString names[2] = {tr("White"), tr("Black")};
                for (int side = 0; side < 2; ++side) {
                    // A side without judged moves is left out, which also keeps the division below
                    // from dividing by zero.
                    if (count[side] == 0) continue;
                    if (!text.isEmpty()) text += "<br/>";
                    // The average is an integer division that drops the fraction: -250 over 3
                    // moves gives -83.
                    text += tr("%1: average diff %2, blunders %3 of %4")
                                .arg(names[side], score2String(sum[side] / count[side], false, true))
                                .arg(blunders[side])
                                .arg(count[side]);
                }
            }
        }
    } else {
        ui.iconLabel->hide();
    }

    ui.plainTextEdit->clear();
    if (!text.isEmpty()) {
        ui.plainTextEdit->appendHtml(text);
        ui.plainTextEdit->show();
    } else {
        ui.plainTextEdit->setVisible(detail && s && s->coach_chart);
    }
    if (line.isEmpty() && coachEngineName().isEmpty()) line = tr("Choose an engine");
    // An engine message takes the place of the verdict, except while a run is on and the ply has a
    // result to show; then progress matters more.
    ui.infoLabel->setText(engineText.isEmpty() || (withIcon && allMoves) ? line : engineText);
    ui.coachAllBtn->setIcon(IconLookup::icon(allMoves ? ":/coachallon.png" : ":/coachalloff.png"));
}
