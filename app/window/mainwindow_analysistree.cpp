// What the analysis-tree panel asks of the window: the board tab of its
// analysis board.
#include "app/window/mainwindow.h"

#include "board/scene/scene.h"
#include "game/base/gametypes.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"

SceneBasic* MainWindow::sceneWithGameIdNumber(int idNumber)
{
    return TourWindow::sceneWithGameIdNumber(idNumber);
}

SceneBasic* MainWindow::openAnalysisBoardTab(int variant, int idNumber)
{
    const auto v = static_cast<quorvel::ChessVariant>(variant);
    _tabNew(v, nullptr, true);
    SceneBasic* scene = TourWindow::mainScene();
    if (!scene) return nullptr;
    scene->createGame(v, SceneBasic::createFromFen, QString(), quorvel::GameType::analysisTreeView, idNumber);
    scene->updateSpecialString();
    TourWindow::updateAfterGameChanged();
    if (quorvel::Game* game = scene->getGame()) {
        // The scene starts only normal games; a board whose players never
        // start holds the user's moves for ever.
        game->kickStart();
        CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, game->getIdNumber());
    }
    return scene;
}
