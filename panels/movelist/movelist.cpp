/*
 * Ties the HTML move list to a board scene, either the one given to attachScene or the main
 * window's current main scene, which is looked up afresh on each use. A render clones the scene's
 * main board and its ply mark into the base class's fields, and the base class then builds the
 * page. Links in that page carry record indexes, which clicks and hovers turn back into plies. Bus
 * events ask for a redraw through signalSetupMoveList, while a comment edit writes to the game's
 * board under its lock and then reloads the scene.
 */
#include "panels/movelist/movelist.h"

#include <QContextMenuEvent>
#include <QToolTip>

#include <memory>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "game/model/game.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/mymenu.h"

namespace {

// A menu entry that flips a setting and saves.
QAction* addFlip(QMenu* menu, const QString& text, bool& member, std::function<void()> after)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    action->setChecked(member);
    // The setting is captured by reference, so it must outlive the menu. It is saved before the
    // callback runs, and an empty callback is allowed.
    QObject::connect(action, &QAction::triggered, menu, [&member, after]() {
        member = !member;
        Settings::instance->save();
        if (after) after();
    });
    return action;
}

}  // namespace

MoveList::MoveList(QWidget* parent)
    : MoveListBasic(parent)
{
    connect(this, &MoveListBasic::signalLinkClicked, this, &MoveList::onLinkClicked);
    connect(this, &MoveListBasic::signalMoveHighlighted, this, &MoveList::onMoveHighlighted);
    CustomEventMng::doConnect(this);
}

MoveList::~MoveList()
{
    // Undoes the doConnect of the constructor; the two calls must stay paired.
    CustomEventMng::removeConnect(this);
}

void MoveList::attachScene(SceneBasic* s)
{
    attachedScene = s;
    // Kept apart from the pointer: when a bound scene dies, attachedScene turns null but ownScene
    // stays true, so the list goes empty instead of switching to the main scene.
    ownScene = s != nullptr;
}

SceneBasic* MoveList::scene() const
{
    return ownScene ? attachedScene.data() : WindowServices::currentMainScene();
}

bool MoveList::followsNewMoves() const
{
    // The base class asks this once the mark is at ply 5 or later. True scrolls to the end; false,
    // also the answer without a main scene, keeps the scroll position.
    const SceneBasic* s = WindowServices::currentMainScene();
    return s && s->followGame;
}

void MoveList::onLinkClicked(const QUrl& url)
{
    SceneBasic* s = scene();
    if (!s || s->variation_mode()) return;
    bool ok = false;
    const int n = url.toString().toInt(&ok);
    if (!ok) {
        qWarning("MoveList: invalid move number: %s", qPrintable(url.toString()));
        return;
    }
    // The link holds the index of a record, and the position after that move is one ply further: a
    // click on the third move sends "2" and goes to ply 3.
    s->goMoveAtPly(n + 1);
    if (ownScene) emit signalSetupMoveList();
}

void MoveList::onMoveHighlighted(const QUrl& url)
{
    if (!Settings::instance || !Settings::instance->move_list_tooltipMode || !WindowServices::instance) return;
    bool ok = false;
    const int n = url.toString().toInt(&ok);
    SceneBasic* s = scene();
    quorvel::Game* game = s ? s->getGame() : nullptr;
    if (!ok || n < 0 || !game || !game->getBoard()) {
        // QTextBrowser reports an empty URL when the mouse leaves a link; toInt then fails, and
        // the empty text hides the tooltip.
        QToolTip::showText(QPoint(), QString());
        return;
    }
    UiLib::showBoardToolTip(game->getBoard(), n + 1, this, "");
}

void MoveList::renderScene(SceneBasic* s)
{
    if (!s || !s->getGame()) {
        setHtml(QString());
        return;
    }
    markedPly = 0;
    unsigned long ply = 0;
    // The old copy is handed in and replaced by the returned one, so boardCopy must not be used
    // through another pointer across this call. The mark comes back in ply.
    boardCopy = s->cloneMainBoard(boardCopy, ply);
    markedPly = ply;
    // The qualified call is needed: a virtual one would land in the override below, which calls
    // renderScene again without end.
    MoveListBasic::setupMoveList();
}

void MoveList::setupMoveList()
{
    if (ownScene) {
        renderScene(attachedScene.data());
        return;
    }
    if (!WindowServices::instance) return;
    SceneBasic* s = WindowServices::currentMainScene();
    headline = s ? s->variation_infoString() : QString();
    // A non-empty variation text gives both the headline and the red border; an empty one clears
    // both on the next redraw.
    setStyleSheet(headline.isEmpty() ? QString() : QStringLiteral("QTextBrowser{border:2px solid red;}"));
    renderScene(s);
}

void MoveList::editComment()
{
    SceneBasic* s = scene();
    if (!s || !boardCopy) return;
    quorvel::Game* game = s->getGame();
    const quorvel::BoardCore* show = s->getShowBoard();
    if (!game || !show || show->histList.empty() || !game->canGamePlay()) return;
    quorvel::BoardCore* board = game->getBoard();
    if (!board) return;
    // The shown board picks the move: with five records on show, index 4 is edited even if the
    // game has gone further. An empty list has returned above, so the index is not negative.
    const int index = static_cast<int>(show->histList.size()) - 1;

    // The game may go on while the dialog is open: edit a copy and write it
    // back only onto the same move.
    quorvel::Hist copy = board->getHistAt(index);
    if (!copy.isValid()) return;
    const int notation = Settings::instance ? Settings::instance->notation : 0;
    const QString title =
        QString::fromStdString(board->toString(copy, static_cast<quorvel::Notation>(notation), quorvel::moveFormat));
    if (!WindowServices::instance || !WindowServices::instance->editMoveSymbols(title, &copy)) return;
    // The check and the write share one lock. If moves were taken back and only three records
    // remain, index 4 is out of range and nothing is written. Only the comment and the symbol are
    // copied, so other fields that changed meanwhile survive.
    quorvel::withBoardLocked(board, [index, &copy](quorvel::BoardCore& b) {
        if (index >= static_cast<int>(b.histList.size())) return;
        quorvel::Hist& target = b.histList[static_cast<size_t>(index)];
        if (target.move == copy.move && target.hashKey == copy.hashKey) {
            target.comment = copy.comment;
            target.mes = copy.mes;
        }
    });
    s->reloadBoardsKeepingView();
    setupMoveList();
}

void MoveList::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::graphicsBackgroundChanged:
    case CustomEventType::moveListContentChanged:
    case CustomEventType::scoreUnitChanged:
        emit signalSetupMoveList();
        break;
    case CustomEventType::mainTabChanged:
    case CustomEventType::variationEdited:
    case CustomEventType::variationChanged:
        // These events concern the main window's scene, so a list with its own scene ignores them.
        if (!ownScene) emit signalSetupMoveList();
        break;
    default:
        break;
    }
}

void MoveList::contextMenuEvent(QContextMenuEvent* event)
{
    if (!Settings::instance) return;
    Settings* settings = Settings::instance;
    std::unique_ptr<MyMenu> menu(new MyMenu(this));
    auto render = [this]() { setupMoveList(); };
    addFlip(menu.get(), tr("Show comments"), settings->move_list_commentMode, render);
    addFlip(menu.get(), tr("Show Scores"), settings->move_list_scoreMode, render);
    menu->addAction(tr("Remove info"), this, [this]() {
        if (WindowServices::instance) WindowServices::instance->removeComputerInfo();
    });
    menu->addSeparator();
    // No redraw is needed, since onMoveHighlighted reads the setting at each hover.
    addFlip(menu.get(), tr("Show positions as Tooltips"), settings->move_list_tooltipMode, nullptr);
    menu->addSeparator();
    menu->addAction(tr("Zoom In"), this, [settings]() {
        settings->move_list_fontSize++;
        settings->save();
        // Sent over the bus instead of redrawing directly, so other connected lists pick up the
        // shared font size too; this list gets it through onCustomEvent.
        CustomEventMng::doEmitCustomEvent(CustomEventType::moveListContentChanged, 0);
    });
    menu->addAction(tr("Zoom Out"), this, [settings]() {
        // The size stops at 5, which keeps it above the floor of 4 in setupStyleSheet.
        if (settings->move_list_fontSize <= 5) return;
        settings->move_list_fontSize--;
        settings->save();
        CustomEventMng::doEmitCustomEvent(CustomEventType::moveListContentChanged, 0);
    });
    if (SceneBasic* s = WindowServices::currentMainScene(); s && s->variation_isAble()) {
        menu->addSeparator();
        QAction* action;
        if (s->variation_mode()) {
            action = menu->addAction(IconLookup::icon(":/variationstop.png"), tr("Stop Editing Variations"), this,
                                     [s]() { s->variation_edit(false); });
        } else {
            action = menu->addAction(IconLookup::icon(":/variation.png"),
                                     tr("Add/Edit Variations for %1").arg(s->currentMoveString(true)), this,
                                     [s]() { s->variation_edit(true); });
        }
        action->setEnabled(s->variation_isAble());
    }
    menu->exec(event->globalPos());
}
