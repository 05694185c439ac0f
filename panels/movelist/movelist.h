#pragma once
// The move list bound to a board scene: the scene's game, clicks on moves,
// position tooltips, comment editing, the context menu and bus events.
#include <functional>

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

    // The scene shown; null follows the main window's main scene.
    SceneBasic* attachedScene = nullptr;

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
};
