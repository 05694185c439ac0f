/*
 * Keeps a grid of preview boards in step with the games held by gameMng and tourMng. Changed
 * controls, program events and the dock becoming visible lead to updateActiveGames, which first
 * retires previews whose game no longer qualifies and then fills the free room through _addNew.
 * The flow layout is the list of previews, and a retired one may stay in it parked until _addNew
 * gives it another game. Each move signalled by a shown scene comes back through onMoveMade, which
 * renews the highlight.
 */
#include "panels/activegames/activegamewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "panels/activegames/activegamerules.h"
#include "panels/boardview/boardviews.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/layout/flowlayout.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/clickablelabel.h"
#include "uikit/widgets/customdockwidget.h"

using quorvel::Game;
using quorvel::GameState;
using quorvel::GameType;

namespace {

// The kinds listed under the first entry of the type box. Games of kind tournament are left out,
// while demoTournament counts as normal here.
bool isNormalKind(GameType type)
{
    return type == GameType::normal || type == GameType::onlineBot || type == GameType::demoTournament;
}

bool tourPlaying()
{
    return tourMng.tourState.load() == int32_t(quorvel::TourMng::TourState::playing);
}

}  // namespace

ActiveGameWidget::ActiveGameWidget(QWidget* parent) : QWidget(parent)
{
    flowLayout = new FlowLayout(0, 0, 0);
    buildForm();
    ui.scrollAreaWidgetContents->setLayout(flowLayout);

    Settings* s = Settings::instance;
    if (s) {
        // The stored type is forced into the box's three entries: 7 becomes 2 and -1 becomes 0.
        ui.gameTypeComboBox->setCurrentIndex(std::max(0, std::min(2, s->show_active_games_type)));
        ui.limitCheckBox->setChecked(s->show_active_games_limitMode);
        ui.limitSpinBox->setValue(s->show_active_games_limitGameMax);
        ui.gamePerRowSpinBox->setValue(s->show_active_games_gameRow);
        ui.highLightCheckBox->setChecked(s->show_active_games_highlightMode);
        ui.highLightScoreSpinBox->setValue(s->show_active_games_highlightScore);
        ui.highLightColorLabel->setColor(s->show_active_games_highlightColor, true);
    }
    // Connected only after the controls took their stored values, otherwise loading them would run
    // the handlers and save the settings again.
    connectWidgets();
    connect(this, &ActiveGameWidget::signalUpdateActiveGames, this, &ActiveGameWidget::updateActiveGames);

    // The parent is looked at two seconds later, since the panel may not sit in its dock yet while
    // it is being constructed. With this as the timer's context, the call is dropped if the panel
    // dies first.
    QTimer::singleShot(2000, Qt::CoarseTimer, this, [this] {
        if (auto* dock = qobject_cast<CustomDockWidget*>(parentWidget())) {
            connect(dock, &CustomDockWidget::signalBecomeVisible, this, [this](bool visible) {
                if (visible) updateActiveGames();
            });
        }
    });
    setupUI();
    updateActiveGames();
    CustomEventMng::doConnect(this);
}

ActiveGameWidget::~ActiveGameWidget()
{
    CustomEventMng::removeConnect(this);
    // The previews are child widgets and die only in the QWidget destructor, when this class's own
    // members are already gone. Cutting the signals here keeps a late move from reaching
    // onMoveMade in between.
    for (int i = 0; i < boardCount(); ++i) {
        if (PreviewBoardViewWidget* preview = boardAt(i)) disconnectPreview(preview);
    }
    qDeleteAll(spareWidgets);
}

void ActiveGameWidget::buildForm()
{
    setObjectName("ActiveGameWidget");
    resize(387, 105);
    setWindowIcon(IconLookup::icon(":/active@2x.png"));
    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setObjectName("verticalLayout");
    ui.verticalLayout->setSpacing(0);
    ui.verticalLayout->setContentsMargins(0, 0, 0, 0);

    ui.horizontalLayout = new QHBoxLayout;
    ui.horizontalLayout->setObjectName("horizontalLayout");
    ui.horizontalLayout->setSpacing(2);
    ui.gameTypeComboBox = new QComboBox(this);
    ui.gameTypeComboBox->setObjectName("gameTypeComboBox");
    // Three blank entries are made so that languageChange can set their texts by index. The same
    // indexes 0, 1 and 2 are the type values that updateActiveGames tests.
    ui.gameTypeComboBox->addItems({QString(), QString(), QString()});
    ui.limitCheckBox = new QCheckBox(this);
    ui.limitCheckBox->setObjectName("limitCheckBox");
    ui.limitSpinBox = new QSpinBox(this);
    ui.limitSpinBox->setObjectName("limitSpinBox");
    ui.limitSpinBox->setMinimumWidth(40);
    ui.limitSpinBox->setMinimum(1);
    ui.label = UiLib::createAccessibilyLabel(QString(), this);
    ui.label->setObjectName("label");
    ui.gamePerRowSpinBox = new QSpinBox(this);
    ui.gamePerRowSpinBox->setObjectName("gamePerRowSpinBox");
    ui.gamePerRowSpinBox->setMinimumWidth(40);
    ui.gamePerRowSpinBox->setRange(1, 8);
    ui.highLightCheckBox = new QCheckBox(this);
    ui.highLightCheckBox->setObjectName("highLightCheckBox");
    ui.highLightScoreSpinBox = new QSpinBox(this);
    ui.highLightScoreSpinBox->setObjectName("highLightScoreSpinBox");
    ui.highLightScoreSpinBox->setMinimum(1);
    ui.highLightColorLabel = new ClickableLabel(this);
    ui.highLightColorLabel->setObjectName("highLightColorLabel");
    ui.highLightColorLabel->setFixedSize(18, 18);
    ui.highLightColorLabel->setFrameShape(QFrame::Box);
    for (QWidget* widget : std::initializer_list<QWidget*>{ui.gameTypeComboBox, ui.limitCheckBox, ui.limitSpinBox, ui.label,
                                                           ui.gamePerRowSpinBox, ui.highLightCheckBox,
                                                           ui.highLightScoreSpinBox, ui.highLightColorLabel}) {
        ui.horizontalLayout->addWidget(widget);
    }
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.verticalLayout->addLayout(ui.horizontalLayout);

    ui.scrollArea = new QScrollArea(this);
    ui.scrollArea->setObjectName("scrollArea");
    ui.scrollArea->setFrameShape(QFrame::NoFrame);
    ui.scrollArea->setWidgetResizable(true);
    ui.scrollAreaWidgetContents = new QWidget;
    ui.scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
    ui.scrollAreaWidgetContents->setGeometry(0, 0, 386, 80);
    // The scroll area takes ownership of the contents widget, which was created without a parent.
    ui.scrollArea->setWidget(ui.scrollAreaWidgetContents);
    ui.scrollArea->setStyleSheet(UiLib::transparentStyleSheet);
    ui.scrollAreaWidgetContents->setStyleSheet(UiLib::transparentStyleSheet);
    ui.verticalLayout->addWidget(ui.scrollArea);
    languageChange();
}

void ActiveGameWidget::languageChange()
{
    setWindowTitle(tr("Playing games"));
    ui.gameTypeComboBox->setItemText(0, tr("Normal games"));
    ui.gameTypeComboBox->setItemText(1, tr("Tournament"));
    ui.gameTypeComboBox->setItemText(2, tr("All games"));
    ui.limitCheckBox->setText(tr("max"));
    ui.limitCheckBox->setToolTip(tr("Limit number of games to show"));
    ui.label->setText(tr("Col:"));
    ui.gamePerRowSpinBox->setToolTip(tr("Column"));
    ui.highLightCheckBox->setText(tr("Highlight:"));
    ui.highLightCheckBox->setToolTip(tr("Highlight when score over this value, unit Pawns"));
    ui.highLightScoreSpinBox->setToolTip(tr("Highlight when score over this value, unit Pawns"));
    ui.scrollArea->setToolTip(tr("Double click to open a game"));
}

void ActiveGameWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

void ActiveGameWidget::connectWidgets()
{
    auto save = [] {
        Settings::saveInstance();
    };
    // The setting is written before the signal goes out, because updateActiveGames reads the type
    // and the limit from Settings and not from the controls.
    connect(ui.gameTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, save](int index) {
        if (Settings::instance) Settings::instance->show_active_games_type = index;
        save();
        setupUI();
        emit signalUpdateActiveGames();
    });
    connect(ui.limitCheckBox, &QCheckBox::toggled, this, [this, save](bool on) {
        if (Settings::instance) Settings::instance->show_active_games_limitMode = on;
        save();
        setupUI();
        emit signalUpdateActiveGames();
    });
    connect(ui.limitSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, save](int value) {
        if (Settings::instance) Settings::instance->show_active_games_limitGameMax = value;
        save();
        emit signalUpdateActiveGames();
    });
    // The column count does not change which games are shown; the refresh is needed for its last
    // step, which sizes the previews from this box.
    connect(ui.gamePerRowSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, save](int value) {
        if (Settings::instance) Settings::instance->show_active_games_gameRow = value;
        save();
        emit signalUpdateActiveGames();
    });
    // Highlighting affects only the marks on the boards, so the grid itself is not refreshed.
    connect(ui.highLightCheckBox, &QCheckBox::toggled, this, [this, save](bool on) {
        if (Settings::instance) Settings::instance->show_active_games_highlightMode = on;
        save();
        updateHighLightThresholdForAllBoards();
    });
    connect(ui.highLightScoreSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, save](int value) {
        if (Settings::instance) Settings::instance->show_active_games_highlightScore = value;
        save();
        updateHighLightThresholdForAllBoards();
    });
    connect(ui.highLightColorLabel, &ClickableLabel::clicked, this, [this] {
        // The picker saves the settings when a colour was chosen.
        if (Settings::instance) {
            UiLib::colorPickup(this, ui.highLightColorLabel, Settings::instance->show_active_games_highlightColor);
        }
    });
}

void ActiveGameWidget::setupUI()
{
    ui.limitSpinBox->setVisible(ui.limitCheckBox->isChecked());
}

int ActiveGameWidget::boardCount() const
{
    // Parked previews count too, so this can be higher than the number of games on show.
    return flowLayout->count();
}

PreviewBoardViewWidget* ActiveGameWidget::boardAt(int index) const
{
    // Null stands both for a position without an item and for an item that is not a preview, so
    // callers test the result.
    QLayoutItem* item = flowLayout->itemAt(index);
    return item ? qobject_cast<PreviewBoardViewWidget*>(item->widget()) : nullptr;
}

QSize ActiveGameWidget::size4Board() const
{
    // The sizes come from the scroll area and not from its contents, whose size depends on the
    // previews themselves.
    return activegames::previewSize(ui.scrollArea->width(), ui.scrollArea->height(), flowLayout->margin(),
                                    flowLayout->spacing(), flowLayout->count(), ui.gamePerRowSpinBox->value());
}

void ActiveGameWidget::setupAllBoardSizes()
{
    // sizeMutex is not recursive: a caller that already holds it would block here for ever.
    QMutexLocker locker(&sizeMutex);
    const QSize size = size4Board();
    for (int i = 0; i < boardCount(); ++i) {
        if (PreviewBoardViewWidget* preview = boardAt(i)) preview->setMinimumSize(size);
    }
}

void ActiveGameWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setupAllBoardSizes();
}

void ActiveGameWidget::disconnectPreview(PreviewBoardViewWidget* preview)
{
    // Drops all connections from this scene to the panel at once. The handler made in _addNew is a
    // lambda and could not be named in a disconnect; other receivers of the scene stay connected.
    if (Scene* scene = preview->scene()) disconnect(scene, nullptr, this, nullptr);
}

void ActiveGameWidget::removeAllViews()
{
    QMutexLocker locker(&sizeMutex);
    while (flowLayout->count() > 0) {
        // takeAt hands over the layout item but does not delete its widget, so the preview and the
        // item are deleted separately.
        QLayoutItem* item = flowLayout->takeAt(0);
        if (auto* preview = qobject_cast<PreviewBoardViewWidget*>(item->widget())) {
            disconnectPreview(preview);
            delete preview;
        }
        delete item;
    }
}

Game* ActiveGameWidget::findGame(int idNumber, bool playing)
{
    // gameMng is asked first, and tourMng only while a tournament plays. Null means that neither
    // holds the id any more, and callers treat the game as gone.
    Game* game = gameMng.getGameWithIdNumber(idNumber);
    if (!game && playing) game = tourMng.getGameWithIdNumber(idNumber);
    return game;
}

void ActiveGameWidget::updateActiveGames()
{
    // Under a hidden parent the previews are freed instead of refreshed. The dock's visible signal
    // calls this method again and the grid is then rebuilt from the managers.
    if (parentWidget() && !parentWidget()->isVisible()) {
        removeAllViews();
        return;
    }
    // A refresh asked for while another is running is dropped. Waiting instead would hang the
    // thread if the second call came from inside the first.
    if (!refreshMutex.tryLock()) return;

    Settings* s = Settings::instance;
    const int type = s ? s->show_active_games_type : 0;
    // Without settings the limit mode counts as off, so the result is noLimit and the 20 has no
    // effect.
    const int limit = activegames::gameLimit(s && s->show_active_games_limitMode, s ? s->show_active_games_limitGameMax : 20);
    const bool playing = tourPlaying();
    const bool normalKinds = type == 0 || type == 2;
    const bool tourKinds = type == 1 || type == 2;

    sizeMutex.lock();
    std::set<int> shownIds;
    QList<PreviewBoardViewWidget*> dropped;
    int kept = 0;
    for (int i = 0; i < boardCount(); ++i) {
        PreviewBoardViewWidget* preview = boardAt(i);
        if (!preview) continue;
        Scene* scene = preview->scene();
        bool stays = false;
        if (scene && scene->getGame() && kept < limit) {
            // A manager may have deleted the game already: it is reached
            // only through its id number, found again in its manager.
            const int id = preview->gameIdNumber;
            // Entered even if the preview is dropped below, so the filling loops pass over this
            // game for the rest of this refresh.
            shownIds.insert(id);
            Game* game = findGame(id, playing);
            // The scene's pointer is only compared here and not followed, as it may be stale. The
            // calls go through the pointer just obtained from the manager, and a different game
            // under the same id fails the test.
            if (game && game == scene->getGame() && game->viewCount.load() > 0) {
                const GameType kind = game->getGameType();
                const GameState state = game->getState();
                // Relies on the order of GameState: a normal game keeps its preview up to and
                // including stopped, a tournament game only up to and including playing.
                stays = (normalKinds && isNormalKind(kind) && state <= GameState::stopped) ||
                        (tourKinds && kind == GameType::tournament && state <= GameState::playing);
            }
        }
        if (stays) {
            ++kept;
        } else {
            dropped.append(preview);
        }
    }

    int toDelete = dropped.size();
    // While a tournament plays, only the surplus over its concurrent games is deleted and other
    // dropped previews can be parked. With 6 previews, concurrency 4 and limit 20, toDelete is 6 -
    // 4 = 2. It may be negative, which deletes none on this ground. In the other case it equals
    // the number dropped, so all of them go.
    if (playing && tourKinds) toDelete = boardCount() - std::min(std::max(1, int(tourMng.concurrency)), limit);
    for (PreviewBoardViewWidget* preview : dropped) {
        // Done before deleting and before parking alike: a parked scene is connected again when
        // reused, and a leftover connection would handle each move twice.
        disconnectPreview(preview);
        Scene* scene = preview->scene();
        const Game* game = scene && scene->getGame() ? findGame(preview->gameIdNumber, playing) : nullptr;
        if (toDelete > 0 || (game && game->getGameType() == GameType::normal) || !scene) {
            flowLayout->removeWidget(preview);
            delete preview;
            --toDelete;
        } else {
            // A parked preview keeps its place in the layout, where _addNew finds it by this
            // state.
            scene->setupViewState(SceneBasic::viewStateParked);
        }
    }

    // Counted afresh before each addition, since _addNew may wake a parked preview or append a new
    // one. Parked ones do not use up the limit.
    auto shownCount = [this] {
        int count = 0;
        for (int i = 0; i < boardCount(); ++i) {
            PreviewBoardViewWidget* preview = boardAt(i);
            if (preview && preview->scene() && preview->scene()->viewState != SceneBasic::viewStateParked) ++count;
        }
        return count;
    };
    if (normalKinds) {
        for (int i = 0; i < gameMng.gameList_size() && shownCount() < limit; ++i) {
            Game* game = gameMng.gameList_at(i);
            if (!game || shownIds.count(game->getIdNumber())) continue;
            if (game->viewCount.load() > 0 && isNormalKind(game->getGameType()) &&
                game->getState() <= GameState::stopped) {
                _addNew(game);
            }
        }
    }
    if (tourKinds) {
        for (int i = 0; i < tourMng.gameList_size() && shownCount() < limit; ++i) {
            Game* game = tourMng.gameList_at(i);
            if (!game || shownIds.count(game->getIdNumber())) continue;
            // Unlike the loop over gameMng, this one does not ask for a view count, so a
            // tournament game with a count of 0 is taken as well.
            if (game->getState() <= GameState::playing) _addNew(game);
        }
    }
    // Released first because setupAllBoardSizes locks the same mutex. The sizing comes after the
    // filling, as the side of a preview depends on how many there are.
    sizeMutex.unlock();
    setupAllBoardSizes();
    refreshMutex.unlock();
}

void ActiveGameWidget::_addNew(Game* game)
{
    PreviewBoardViewWidget* preview = nullptr;
    {
        QMutexLocker locker(&addMutex);
        // A parked preview is preferred to a new one, and the search runs from the end, so the
        // last parked one is reused first.
        for (int i = boardCount() - 1; i >= 0 && !preview; --i) {
            PreviewBoardViewWidget* candidate = boardAt(i);
            if (candidate && candidate->scene() && candidate->scene()->viewState == SceneBasic::viewStateParked) {
                preview = candidate;
            }
        }
        if (!preview) {
            // Created without a parent; adding it to the layout makes it a child of the scroll
            // area's contents.
            preview = new PreviewBoardViewWidget(nullptr, boardPurposeActiveGame, false, -1);
            preview->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            flowLayout->addWidget(preview);
        }
        preview->setupForReuse(true);
    }
    Scene* scene = preview->scene();
    scene->createWithGame(game);
    scene->currentTab = true;
    // Outside normal games, the id and the move handler are set only if the scene connected and
    // the game has not reached stopped by now.
    if (game->getGameType() == GameType::normal ||
        (scene->connected && game->getState() < GameState::stopped)) {
        preview->gameIdNumber = game->getIdNumber();
        if (game->getGameType() == GameType::tournament) preview->showBoardIndex(game->getIdx() + 1);
        // The lambda keeps a bare pointer to the preview while its context is the panel, so
        // disconnectPreview has to run before a preview is deleted.
        connect(scene, &Scene::signalMoveMade, this,
                [this, preview](int idNumber, const quorvel::MoveFull& move) { onMoveMade(preview, idNumber, move); });
        emit preview->signalupdateToolbarButtons();
    }
}

void ActiveGameWidget::_add(PreviewBoardViewWidget* preview)
{
    flowLayout->addWidget(preview);
}

int ActiveGameWidget::threshold() const
{
    // The box counts pawns and the scores centipawns: 3 becomes 300.
    return ui.highLightScoreSpinBox->value() * 100;
}

bool ActiveGameWidget::highLightThreshold(const std::vector<quorvel::Hist>& history, int limit) const
{
    return activegames::highScores(history, limit);
}

void ActiveGameWidget::updateHighLightThresholdForAllBoards()
{
    for (int i = boardCount() - 1; i >= 0; --i) {
        PreviewBoardViewWidget* preview = boardAt(i);
        Scene* scene = preview ? preview->scene() : nullptr;
        Game* game = scene ? scene->getGame() : nullptr;
        if (!game || !game->getBoard()) continue;
        BoardG* item = scene->getBoardG();
        // With highlighting switched off the left side is false, which clears marks set earlier
        // without reading any history.
        item->highlighted = ui.highLightCheckBox->isChecked() && highLightThreshold(quorvel::historyCopy(game->getBoard()), threshold());
        item->update();
    }
}

void ActiveGameWidget::onMoveMade(PreviewBoardViewWidget* preview, int idNumber, const quorvel::MoveFull&)
{
    // The id test ignores a move from a game other than the one this preview is registered for.
    if (!ui.highLightCheckBox->isChecked() || idNumber != preview->gameIdNumber) return;
    Scene* scene = preview->scene();
    Game* game = scene ? scene->getGame() : nullptr;
    if (!game || !game->getBoard()) return;
    const std::vector<quorvel::Hist> history = quorvel::historyCopy(game->getBoard());
    // With fewer than three entries highScores could only answer false, so the work is skipped and
    // the mark stays as it is.
    if (history.size() <= 2) return;
    BoardG* item = scene->getBoardG();
    item->highlighted = highLightThreshold(history, threshold());
    item->update();
}

void ActiveGameWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::gameConnected:
    case CustomEventType::gameReturned:
    case CustomEventType::mainTabChanged:
    case CustomEventType::tourStopped:
    case CustomEventType::tourMatchStarted:
    case CustomEventType::tourMatchCompleted:
        // The refresh runs half a second after the event, outside its handler, and sees the game
        // states of that later moment. Several events in a row each start their own timer, which
        // is harmless as each refresh starts from the current lists.
        QTimer::singleShot(500, this, [this] { emit signalUpdateActiveGames(); });
        break;
    default:
        break;
    }
}
