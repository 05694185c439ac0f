// Replaying a whole game database, one game after the other. Kept in a file
// of its own: the database reader's headers bring their own message kinds.
#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "gamedb/sequentread.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"

void SceneBasic::demoDatabase(const QString& path)
{
    delete demoReader;
    demoReader = new kelbo::SequentRead;
    demoReader->blockSize = 4096;
    const quorvel::ChessVariant variant = board ? board->variant : quorvel::ChessVariant::standard;
    demoReader->start(variant, path, QString());
    autoMode = 2;
    demoDatabaseNext();
    if (autoMode != 0) armAutoPlayTimer();
}

bool SceneBasic::demoDatabaseNext()
{
    if (!demoReader || autoMode != 2) return false;
    const QString pgn = demoReader->getNextGameAsPGN();
    if (pgn.trimmed().isEmpty()) {
        // The end of the database (or a source that could not be read): stop
        // instead of replaying empty games forever.
        demoDatabaseStop();
        CustomEventMng::doEmitCustomEvent(CustomEventType::autoNextChanged, 0);
        prompts::notice(WindowServices::parentWidget(), tr("Replay"),
                        tr("The replay of the database has ended: there is no further game."),
                        prompts::Sign::information, QStringLiteral("demoDatabaseEndBox"));
        return false;
    }
    const quorvel::ChessVariant variant =
        demoReader->board ? demoReader->board->variant : quorvel::ChessVariant::standard;
    createGame(variant, createFromPgnText, pgn, quorvel::GameType::normal, -1);
    switchAutoOff();
    clearMoveDirections();
    firstPlyStep();
    autoMode = 2;
    const quorvel::Game* g = game;
    CustomEventMng::doEmitCustomEvent(CustomEventType::gameOpened, g ? g->getIdNumber() : 0);
    return true;
}

void SceneBasic::demoDatabaseStop()
{
    autoMode = 0;
    delete demoReader;
    demoReader = nullptr;
}
