/*
 * Fills the book managers of gameMng and tourMng and sets up the Syzygy tables, each part only if
 * its bit is set; flags of 3 does both, books first.
 */
#include "app/window/startupdata.h"

#include "book/manager/bookmng.h"
#include "book/syzygy/syzygytablebase.h"
#include "book/tablebase/egtbbook.h"
#include "core/base/enums.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/events/customeventmng.h"

void StartupData::load(int flags)
{
    if (flags & loadBooks) {
        gameMng.bookMng.loadData(quorvel::chessVariant);
        tourMng.bookMng.loadData(quorvel::chessVariant);
        CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
    }
    if (flags & loadSyzygy) {
        const std::string path = quorvel::GameMng::getSyzygyPathForAdjudication();
        Tablebase::SyzygyTablebase::tb_init(path);
        if (!path.empty() && Tablebase::numWdl + Tablebase::numDtz > 0 && quorvel::GameMng::egtbMode) {
            auto book = new quorvel::EgtbBook();
            // A refused book still belongs to this function, so it is deleted here.
            if (!gameMng.bookMng.add(book)) delete book;
        }
    }
}
