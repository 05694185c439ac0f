#pragma once
// The move list bound to a board scene: the scene's game, clicks on moves,
// position tooltips, comment editing, the context menu and bus events.
#include <functional>

#include <QPointer>

#include "panels/movelist/movelistbasic.h"
#include "uikit/events/customeventmng.h"

class SceneBasic;

namespace quorvel {
struct Hist;
}

class MoveList : public MoveListBasic {
    Q_OBJECT
public:
    explicit MoveList(QWidget* parent = nullptr);
    ~MoveList() override;

    // Binds the list to a scene of its own; without one it follows the main
    // window's main scene. A bound scene that is gone leaves the list empty.
    void attachScene(SceneBasic* scene);
    bool hasOwnScene() const { return ownScene; }

    SceneBasic* scene() const;

public slots:
    void onLinkClicked(const QUrl& url);
    void setupMoveList() override;
    void onCustomEvent(CustomEvent event);
    void editComment();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool followsNewMoves() const override;

private:
    void onMoveHighlighted(const QUrl& url);
    void renderScene(SceneBasic* scene);

    // Guarded: the scene's view may go before the list while their parent is
    // taken down, and a resize then still asks for the moves.
    QPointer<SceneBasic> attachedScene;
    bool ownScene = false;
};
