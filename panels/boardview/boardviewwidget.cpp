/*
 * Builds a small board view and keeps its parts in step: the board with its scene, the navigation
 * row, an optional move list and an analysis panel. Input arrives as a board, a FEN or a move line
 * and is written into the view's own game, from which the scene then refreshes its clones. The
 * buttons act on the scene directly, and the scene's move signals lead back to
 * updateToolbarButtons, which recomputes the button states and the move counter. The purpose given
 * at construction decides which parts are made.
 */
#include "panels/boardview/boardviewwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/view/clockandboard.h"
#include "board/view/graphicsview.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "panels/eval/evalwidget.h"
#include "panels/movelist/movelist.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using quorvel::BoardCore;
using quorvel::Game;

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // A null name leaves the button without an icon; the auto-play button uses this because its
    // two-state icon is assembled later.
    if (icon) button->setIcon(IconLookup::icon(icon));
    return button;
}

QLabel* selectableLabel(QWidget* parent, const char* name, const QString& text)
{
    QLabel* label = UiLib::createAccessibilyLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The board of a game made ready for a variant: missing or of another
// variant, it is replaced by a fresh one.
BoardCore* boardForVariant(Game* game, quorvel::ChessVariant variant)
{
    game->updateVariant(variant);
    return game->getBoard();
}

}  // namespace

BoardViewWidget::BoardViewWidget(QWidget* parent, BoardPurpose boardPurpose, bool window)
    : TheWidgetDialog(window, parent, QString()), purpose(boardPurpose), builtPurpose(boardPurpose)
{
    board = new ClockAndBoard(parent, purpose);
    board->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only the position editor takes mouse input on the board.
    board->setEnabled(purpose == boardPurposeEditor);

    // The steps below use the form's widgets, so it has to be built first. It already adds the
    // button row to the layout, which is why the board is inserted at index 0, above that row.
    buildForm();
    ui.movesCheckBox->setVisible(purpose == boardPurposeMoveList);
    Scene* boardScene = scene();
    // A move-list view gets its splitter now. For other purposes ui.splitter stays null until
    // analysis is first started.
    if (purpose == boardPurposeMoveList) {
        moves = new MoveList;
        moves->attachScene(boardScene);
        ui.splitter = new QSplitter(Qt::Vertical);
        ui.splitter->setObjectName("splitter");
        ui.splitter->addWidget(board);
        ui.splitter->addWidget(moves);
        ui.splitter->setSizes({1000, 800});
        connect(boardScene, &SceneBasic::signalMoveReviewMade, moves, &MoveListBasic::signalSetupMoveList);
        ui.verticalLayout->insertWidget(0, ui.splitter);
    } else {
        ui.verticalLayout->insertWidget(0, board, 0, Qt::AlignTop | Qt::AlignHCenter);
    }
    boardScene->currentTab = true;
    connect(ui.movesCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        // moves is null unless the view was built with a move list.
        if (moves) moves->setVisible(on);
    });

    connect(ui.goFirstBtn, &QToolButton::clicked, boardScene, &SceneBasic::goFirst);
    connect(ui.goPrevBtn, &QToolButton::clicked, boardScene, &SceneBasic::goPrev);
    connect(ui.goNextBtn, &QToolButton::clicked, boardScene, &SceneBasic::goNext);
    connect(ui.goLastBtn, &QToolButton::clicked, boardScene, &SceneBasic::goLast);
    connect(ui.autoPlayBtn, &QToolButton::clicked, boardScene, &SceneBasic::goAutoNext);
    connect(ui.copyBtn, &QToolButton::clicked, this, &BoardViewWidget::copyPgn);
    connect(ui.analysisBtn, &QToolButton::clicked, this, &BoardViewWidget::on_analysisBtn_clicked);
    connect(this, &BoardViewWidget::signalupdateToolbarButtons, this, &BoardViewWidget::updateToolbarButtons);
    connect(boardScene, &SceneBasic::signalMoveReviewMade, this, &BoardViewWidget::updateToolbarButtons);
    connect(boardScene, &Scene::signalMoveMade, this, &BoardViewWidget::updateToolbarButtons);
    connect(this, &BoardViewWidget::signalShow, this, [this] {
        if (Scene* s = scene()) s->show();
        updateToolbarButtons();
    });
    // Both showBoard overloads end by emitting this signal, so the jump to the ply happens here,
    // after the boards were copied. The scene moves first and the buttons are then refreshed from
    // the position it reached.
    connect(this, &BoardViewWidget::signalShowAt, this, [this](int ply) {
        if (Scene* s = scene()) {
            s->goMoveAtPly(ply);
            s->show();
        }
        updateToolbarButtons();
    });
    // The signal carries an untyped pointer and the cast is unchecked, so the emitter must pass a
    // BoardCore. A null pointer is dropped by showBoard.
    connect(this, &BoardViewWidget::signalShowBoard, this,
            [this](void* source, int ply) { showBoard(static_cast<const BoardCore*>(source), ply); });

    // Set before the toggled signal is connected, so that loading the stored value does not save
    // the settings again. Without settings the box starts checked.
    ui.autoCheckBox->setChecked(Settings::instance ? Settings::instance->pv_auto : true);
    connect(ui.autoCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        // builtPurpose is tested instead of purpose, so a later setPurpose does not change whether
        // this view writes the shared setting. In a view built for another purpose the box stays a
        // local choice.
        if (builtPurpose != boardPurposePv || !Settings::instance) return;
        Settings::instance->pv_auto = on;
        Settings::instance->save();
    });
    ui.analysisBtn->setVisible(purpose != boardPurposePv);

    updateCaptures();
    applyPurposeRules();
    updateToolbarButtons();
    if (purpose == boardPurposePv) CustomEventMng::doConnect(this);
}

BoardViewWidget::~BoardViewWidget()
{
    // Custom events are cut off first, so that none arrives during the teardown. Replay and
    // analysis are stopped while the board still exists, because scene() returns null once it is
    // gone.
    CustomEventMng::removeConnect(this);
    if (Scene* s = scene()) {
        s->turnOffAutoNext();
        if (analysing) s->analyseGameStop();
    }
    // A splitter deletes its children, so the panel, the board and the move list have to go before
    // it. In the other order these pointers would dangle and the widgets would be deleted twice.
    delete evalPanel;
    evalPanel = nullptr;
    delete board;
    board = nullptr;
    delete moves;
    moves = nullptr;
    delete ui.splitter;
    ui.splitter = nullptr;
    for (QLayout* layout : captureLayouts) UiLib::removeLayout(layout);
}

void BoardViewWidget::buildForm()
{
    setObjectName("BoardViewWidget");
    resize(400, 300);
    // The width its row of boxes and buttons needs comes from the layout.
    setMinimumHeight(200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowTitle(QString());

    ui.verticalLayout = new QVBoxLayout(this);
    ui.verticalLayout->setObjectName("verticalLayout");
    ui.verticalLayout->setSpacing(0);
    ui.verticalLayout->setContentsMargins(4, 4, 4, 4);

    ui.horizontalLayout = new QHBoxLayout;
    ui.horizontalLayout->setObjectName("horizontalLayout");
    ui.horizontalLayout->setSpacing(0);
    auto* boxes = new QHBoxLayout;
    boxes->setObjectName("horizontalLayout_3");
    ui.autoCheckBox = new QCheckBox(this);
    ui.autoCheckBox->setObjectName("autoCheckBox");
    ui.autoCheckBox->setChecked(true);
    ui.movesCheckBox = new QCheckBox(this);
    ui.movesCheckBox->setObjectName("movesCheckBox");
    ui.movesCheckBox->setChecked(true);
    boxes->addWidget(ui.autoCheckBox);
    boxes->addWidget(ui.movesCheckBox);
    ui.horizontalLayout->addLayout(boxes);

    ui.indexLabel = selectableLabel(this, "indexLabel", QString());
    ui.horizontalLayout->addWidget(ui.indexLabel);
    // The expanding spacers on both sides push the navigation buttons and the counter to the
    // middle. They are kept as members so that hideAllBtns can collapse them.
    leftSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.horizontalLayout->addItem(leftSpacer);

    ui.goFirstBtn = toolButton(this, "goFirstBtn", ":/begin@2x.png");
    ui.goPrevBtn = toolButton(this, "goPrevBtn", ":/prev@2x.png");
    ui.goNextBtn = toolButton(this, "goNextBtn", ":/next@2x.png");
    ui.goLastBtn = toolButton(this, "goLastBtn", ":/end@2x.png");
    ui.autoPlayBtn = toolButton(this, "autoPlayBtn", nullptr);
    ui.autoPlayBtn->setCheckable(true);
    QIcon replay = IconLookup::icon(":/replay@2x.png");
    const QIcon replaying = IconLookup::icon(":/replayd@2x.png");
    // The second image is registered for the On state in Normal and in Active mode, so a checked
    // button shows it whether or not the mouse is over it. One icon then covers both looks, and
    // updateToolbarButtons only has to set the checked flag.
    for (const QSize& size : replaying.availableSizes()) {
        replay.addPixmap(replaying.pixmap(size), QIcon::Active, QIcon::On);
        replay.addPixmap(replaying.pixmap(size), QIcon::Normal, QIcon::On);
    }
    ui.autoPlayBtn->setIcon(replay);
    for (QToolButton* button : {ui.goFirstBtn, ui.goPrevBtn, ui.goNextBtn, ui.goLastBtn, ui.autoPlayBtn}) {
        ui.horizontalLayout->addWidget(button);
    }
    ui.moveInfoLabel = selectableLabel(this, "moveInfoLabel", "0/1");
    ui.horizontalLayout->addWidget(ui.moveInfoLabel);
    rightSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.horizontalLayout->addItem(rightSpacer);
    ui.analysisBtn = toolButton(this, "analysisBtn", ":/analysis@2x.png");
    ui.copyBtn = toolButton(this, "copyBtn", ":/copy@2x.png");
    ui.copyBtn->setAutoRaise(true);
    ui.horizontalLayout->addWidget(ui.analysisBtn);
    ui.horizontalLayout->addWidget(ui.copyBtn);
    ui.verticalLayout->addLayout(ui.horizontalLayout);

    // Comes last because it writes to the widgets created above. It can be run again at any later
    // time to retranslate them.
    languageChange();
}

void BoardViewWidget::languageChange()
{
    ui.autoCheckBox->setText(tr("auto"));
    ui.autoCheckBox->setToolTip(tr("Auto update board"));
    ui.movesCheckBox->setText(tr("moves"));
    ui.movesCheckBox->setToolTip(tr("Show move list"));
    ui.goFirstBtn->setText("...");
    ui.goFirstBtn->setToolTip(tr("Go first"));
    ui.goPrevBtn->setText("...");
    ui.goPrevBtn->setToolTip(tr("Go previous move"));
    ui.goNextBtn->setText("...");
    ui.goNextBtn->setToolTip(tr("Go next move"));
    ui.goLastBtn->setText("...");
    ui.goLastBtn->setToolTip(tr("Go last move"));
    ui.autoPlayBtn->setToolTip(tr("Auto play moves"));
    ui.analysisBtn->setToolTip(tr("Analyse on the fly. Hold the shift key when clicking to setup"));
    ui.copyBtn->setToolTip(tr("Copy PGN into clipboard"));
}

Scene* BoardViewWidget::scene() const
{
    return board ? board->scene() : nullptr;
}

// Passes the purpose on to the board and restyles the button row. What the constructor chose from
// the first purpose stays: the move list, the visibility of the analysis button and builtPurpose.
void BoardViewWidget::setPurpose(BoardPurpose newPurpose)
{
    purpose = newPurpose;
    if (Scene* s = scene()) s->getBoardG()->setPurpose(newPurpose);
    applyPurposeRules();
}

// An empty style sheet takes the flat look away again, so the rule works in both directions. The
// auto box is set as well, which overrides an earlier hideAutoCheckBox or showAutoDisplayPv when
// setPurpose is called.
void BoardViewWidget::applyPurposeRules()
{
    const bool flat = purpose == boardPurposePv || purpose == boardPurposeActiveGame;
    for (QToolButton* button : {ui.goFirstBtn, ui.goPrevBtn, ui.goNextBtn, ui.goLastBtn, ui.autoPlayBtn, ui.copyBtn, ui.analysisBtn}) {
        button->setStyleSheet(flat ? "border:0px" : QString());
    }
    ui.autoCheckBox->setVisible(purpose == boardPurposePv);
}

void BoardViewWidget::updateToolbarButtons()
{
    Scene* s = scene();
    if (!s || !s->getGame() || !s->getShowBoard() || !s->getBoard()) return;
    const bool back = s->canGoBack();
    const bool next = s->canGoNext();
    ui.goFirstBtn->setEnabled(back);
    ui.goPrevBtn->setEnabled(back);
    ui.goNextBtn->setEnabled(next);
    ui.goLastBtn->setEnabled(next);
    // The shown board may stand at an earlier ply than the full one. histList counts half-moves,
    // and adding 1 before halving rounds up to full moves: 5 of 8 plies read as 3/4, and a game
    // without moves reads as 0/0.
    const int shown = int(s->getShowBoard()->histList.size());
    const int total = int(s->getBoard()->histList.size());
    ui.moveInfoLabel->setText(QString("%1/%2").arg((shown + 1) / 2).arg((total + 1) / 2));
    ui.autoPlayBtn->setEnabled(back || next);
    // The scene owns the replay state, so the button follows it even when the replay was stopped
    // by code, as showBoard does.
    ui.autoPlayBtn->setChecked(s->autoMode != 0);
    updateCaptures();
}

// Has to follow a change of the game's board, because the scene works on clones that are out of
// date until cloneBoards runs. The move list is told afterwards, when the clones are current.
// There is no null check here: callers have already made sure that a scene exists.
void BoardViewWidget::afterBoardChanged()
{
    scene()->cloneBoards();
    if (moves) emit moves->signalSetupMoveList();
}

void BoardViewWidget::showBoard(const BoardCore* source, int ply)
{
    if (!source) return;
    // Both showBoard overloads hide the index, so showBoardIndex has to be called after them to
    // have an effect.
    ui.indexLabel->hide();
    Scene* s = scene();
    Game* game = s ? s->getGame() : nullptr;
    if (!game) return;
    // The replay is stopped before the board under it is replaced; otherwise it could go on
    // stepping through the new game.
    s->turnOffAutoNext();
    // The view's own game is a private one: nothing else reads its board.
    Game::cloneBoardFrom(boardForVariant(game, source->variant), source);
    afterBoardChanged();
    emit signalShowAt(ply);
}

void BoardViewWidget::showBoard(const QString& fen, quorvel::ChessVariant variant)
{
    ui.indexLabel->hide();
    Scene* s = scene();
    Game* game = s ? s->getGame() : nullptr;
    if (!game) return;
    s->turnOffAutoNext();
    boardForVariant(game, variant)->newGame(fen.toStdString());
    afterBoardChanged();
    emit signalShowAt(0);
}

void BoardViewWidget::showBoardWithSetup(const BoardCore* source)
{
    // Without settings the ply is -1, which stands for the last position.
    showBoard(source, Settings::instance ? Settings::instance->getShowGameAtMove() : -1);
}

void BoardViewWidget::showLine(const QString& fen, const std::vector<quorvel::MoveFull>& line,
                               quorvel::ChessVariant variant)
{
    Scene* s = scene();
    if (!s) return;
    // Read before the replay is turned off, so that a replay in progress can be restarted on the
    // new line below.
    const bool replaying = s->autoMode != 0;
    s->turnOffAutoNext();
    Game* game = s->getGame();
    if (!game) return;
    BoardCore* target = boardForVariant(game, variant);
    target->newGame(fen.toStdString());
    // Moves are made on the board one by one: if the third of five is illegal, the first two stay
    // and the rest is dropped.
    for (const quorvel::MoveFull& move : line) {
        if (!target->checkMake(move.from, move.dest, move.promotion)) break;
    }
    s->cloneBoards();
    s->show();
    updateToolbarButtons();
    if (moves) emit moves->signalSetupMoveList();
    // The replay resumes from the first move of the new line. If no move could be made there is
    // nothing to step through, and it stays off.
    if (replaying && !target->histList.empty()) {
        s->goFirst();
        s->goAutoNext();
    }
}

void BoardViewWidget::showMove(int from, int dest, unsigned colour)
{
    quorvel::Move move;
    move.from = from;
    move.dest = dest;
    showMoves({move}, colour);
}

void BoardViewWidget::showMoves(const QList<quorvel::Move>& moves, unsigned colour)
{
    Scene* s = scene();
    if (!s) return;
    // Old move arrows go first, so each call replaces the previous set and an empty list just
    // clears it. In this method moves is the parameter, which hides the MoveList member of the
    // same name.
    s->getBoardG()->clearArrows(arrowTypeMove);
    for (const quorvel::Move& move : moves) s->showMoveArrow(move.from, move.dest, colour);
}

void BoardViewWidget::clearMoveArrows()
{
    if (Scene* s = scene()) s->getBoardG()->clearArrows(arrowTypeMove);
}

void BoardViewWidget::hideAllBtns()
{
    for (QWidget* widget : std::initializer_list<QWidget*>{ui.goFirstBtn, ui.goPrevBtn, ui.goNextBtn, ui.goLastBtn, ui.autoPlayBtn,
                                                           ui.copyBtn, ui.moveInfoLabel}) {
        widget->hide();
    }
    // The spacers would go on taking up width with no buttons between them. The layout caches its
    // size calculation and has to be told to redo it. The check boxes and the analysis button are
    // left as they were.
    UiLib::showHorizontalSpacerItem(leftSpacer, false);
    UiLib::showHorizontalSpacerItem(rightSpacer, false);
    ui.horizontalLayout->invalidate();
}

void BoardViewWidget::hideAutoCheckBox()
{
    ui.autoCheckBox->hide();
}

void BoardViewWidget::hidePlayBtn()
{
    ui.autoPlayBtn->hide();
}

void BoardViewWidget::showAutoDisplayPv(bool show)
{
    ui.autoCheckBox->setVisible(show);
}

// Reads the stored setting, and is false for a purpose other than PV or when there are no
// settings. isAutoDisplayPvChecked reads this view's own box instead, and the two can differ, for
// example after another view has changed the setting.
bool BoardViewWidget::isAutoDisplayPv() const
{
    return purpose == boardPurposePv && Settings::instance && Settings::instance->pv_auto;
}

// Goes through the box, so in a view built for PV the toggled handler also saves the new value.
// Setting the value it already has emits no signal and saves nothing.
void BoardViewWidget::setAutoDisplayPv(bool on)
{
    ui.autoCheckBox->setChecked(on);
}

bool BoardViewWidget::isAutoDisplayPvChecked() const
{
    return ui.autoCheckBox->isChecked();
}

// A negative index hides the label; index 3 reads as "3) ".
void BoardViewWidget::showBoardIndex(int index)
{
    ui.indexLabel->setVisible(index >= 0);
    ui.indexLabel->setText(QString("%1) ").arg(index));
}

// Equal minimum and maximum pin the width. The height in size is not used and stays with the
// layout.
void BoardViewWidget::setExactSize(const QSize& size)
{
    setMinimumWidth(size.width());
    setMaximumWidth(size.width());
}

void BoardViewWidget::updateCaptures()
{
    for (const QList<QWidget*>& side : capturedPieces) {
        for (QWidget* widget : side) widget->hide();
    }
}

QSize BoardViewWidget::sizeHint() const
{
    return QSize(100, 120);
}

void BoardViewWidget::copyPgn()
{
    Scene* s = scene();
    Game* game = s ? s->getGame() : nullptr;
    if (!game) return;
    const QString text = QString::fromStdString(
        game->toPgn(quorvel::Notation::san, quorvel::moveFormat, quorvel::CommentComputerInfoType::standard, -1, false));
    // An empty text leaves the clipboard as it was.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void BoardViewWidget::on_analysisBtn_clicked(bool)
{
    Scene* s = scene();
    if (!s) return;
    // Without a move list the board sits directly in the layout. The first click moves it into a
    // splitter so that the analysis panel can share the height with it, and the splitter remains
    // after the analysis stops.
    if (!ui.splitter) {
        ui.verticalLayout->removeWidget(board);
        ui.splitter = new QSplitter(Qt::Vertical);
        ui.splitter->setObjectName("splitter");
        ui.splitter->addWidget(board);
        ui.verticalLayout->insertWidget(0, ui.splitter);
    }
    // Each click flips the state, whatever the checked argument says. The destructor reads this
    // flag to decide whether an analysis has to be stopped.
    analysing = !analysing;
    if (analysing) {
        if (analysisIcons.isEmpty()) {
            analysisIcons << IconLookup::icon(":/analysis@2x.png") << IconLookup::icon(":/analysisstop@2x.png");
        }
        if (!evalPanel) {
            evalPanel = new EvalWidget(true);
            evalPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            ui.splitter->addWidget(evalPanel);
            // Proportions for board, move list and panel. Without a move list the splitter holds
            // two widgets, and QSplitter ignores the surplus third value.
            ui.splitter->setSizes({1000, 800, 600});
            evalPanel->playersChanged(s->getGame(), true);
            connect(s, &Scene::signalEngineScore, evalPanel, &EvalWidget::onEval);
        }
        // Started after the panel is connected, so that the first scores already have a receiver.
        s->analyseOnTheFly();
    } else {
        s->analyseGameStop();
        if (evalPanel) {
            // The panel lives only as long as the analysis: it is detached from the scene and
            // deleted at each stop, and the next start builds a new one.
            disconnect(s, nullptr, evalPanel, nullptr);
            delete evalPanel;
            evalPanel = nullptr;
        }
    }
    if (!analysisIcons.isEmpty()) ui.analysisBtn->setIcon(analysisIcons.at(analysing ? 1 : 0));
}

void BoardViewWidget::paintEvent(QPaintEvent* event)
{
    // The colour is filled in first so that the base class paints over it. The block also ends
    // this painter before the base class runs, since a widget may have just one active painter at
    // a time.
    if (purpose == boardPurposePv) {
        QPainter painter(this);
        painter.fillRect(rect(), UiLib::subPanelColor);
    }
    TheWidgetDialog::paintEvent(event);
}

void BoardViewWidget::onCustomEvent(CustomEvent event)
{
    if (event.type != CustomEventType::panelBackgroundChanged) return;
    if (board && board->graphicsView()) board->graphicsView()->fitToRect();
}
