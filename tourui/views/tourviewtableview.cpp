/*
 * Turns the record under the pointer into a tool tip made of a rich-text brief and a board
 * picture. The event handler copies the record out of tourMng, takes a board of the right variant
 * and passes both to the text builder. Building the text also replays the record's moves on that
 * board, so it has to come before the board is shown. One board is kept between tips and replaced
 * when the variant changes.
 */
#include "tourui/views/tourviewtableview.h"

#include <QEvent>

#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

using namespace quorvel;

TourViewTableView::TourViewTableView(QWidget* parent) : ExportTableView(parent) {}

TourViewTableView::~TourViewTableView() = default;

QString TourViewTableView::toolTipText(const MatchRecord& record, BoardCore* board) const
{
    QString result = QString::fromStdString(resultType2String(record.result.result, false));
    if (record.result.result != ResultType::noresult && record.result.reason != ReasonType::noreason) {
        const int reason = static_cast<int>(record.result.reason);
        // An extracomment reason takes the record's own comment. Any other reason is range-checked
        // before it indexes reasonStrings, and one outside 0 to 18 gives an empty text.
        const std::string text = record.result.reason == ReasonType::extracomment ? record.result.comment
                                 : reason >= 0 && reason < 19                       ? reasonStrings[reason]
                                                                                    : std::string();
        result += "<br/>Reason: " + QString::fromStdString(text).toHtmlEscaped();
    }

    QString opening;
    if (!record.startFen.empty())
        opening = tr("Opening FEN: %1<br/>").arg(QString::fromStdString(record.startFen).toHtmlEscaped());
    if (!record.startMoves.empty())
        opening += tr("Opening length: %1 (plies)<br/>").arg(static_cast<int>(record.startMoves.size()));

    QString text = tr("White: %1<br/>Black: %2<br/>Pair ID: %3<br/>Round: %4<br/>Game length: %5 (plies)<br/>"
                      "Result: %6<br/>%7")
                       .arg(QString::fromStdString(RemotePlayer::getPureRemoteName(record.whiteName())).toHtmlEscaped(),
                            QString::fromStdString(RemotePlayer::getPureRemoteName(record.blackName())).toHtmlEscaped())
                       .arg(record.pairId)
                       .arg(record.round)
                       .arg(static_cast<int>(record.gameMoves.size()))
                       .arg(result, opening);

    if (!board) return text;
    board->newGame(record.startFen);
    // The opening name starts with that of the start position. In the chess family each later
    // position with a name replaces it, so the deepest named position wins; openingText is used
    // only when no name was found.
    std::string eco = board->getEcoString(board->key());
    // A record without game moves replays its opening moves, so the picture shows the position the
    // game would start from.
    const std::vector<Hist>& moves = record.gameMoves.empty() ? record.startMoves : record.gameMoves;
    const bool chess = isChessFamily(board->variant);
    int64_t elapsedMs = 0;
    for (const Hist& hist : moves) {
        // A move the board refuses ends the replay: the board stays at the last position reached,
        // and the times of the remaining moves are not counted.
        if (!board->checkMake(hist.move.from, hist.move.dest, static_cast<int>(hist.move.promotion))) break;
        if (!hist.engineScores.empty()) elapsedMs += std::max(0, hist.engineScores.front().time);
        if (chess) {
            const std::string found = board->getEcoString(hist.hashKey);
            if (!found.empty()) eco = found;
        }
    }
    if (eco.empty()) eco = record.openingText;
    if (!eco.empty()) text += tr("ECO: %1<br/>").arg(QString::fromStdString(eco).toHtmlEscaped());
    // Whole seconds are shown and the rest is dropped: 61500 ms is passed on as 61.
    if (elapsedMs > 0)
        text += tr("Elapsed: %1<br/>").arg(UiLib::secondToClockString(static_cast<int>(elapsedMs / 1000), ":"));
    return text;
}

bool TourViewTableView::event(QEvent* e)
{
    if (e->type() != QEvent::ToolTip || !Settings::instance || !Settings::instance->tour_tooltip)
        return ExportTableView::event(e);
    const int row = UiLib::pointerAtRow(this);
    MatchRecord record;
    if (row < 0 || !tourMng.copyMatchRecord(row, record)) return ExportTableView::event(e);

    const ChessVariant variant = tourMng.variant;
    // The board is rebuilt only for another variant; otherwise newGame in toolTipText resets the
    // old one.
    if (!toolTipBoard || toolTipBoard->variant != variant) toolTipBoard.reset(Game::createBoard(variant));
    const QString text = toolTipText(record, toolTipBoard.get());
    if (!toolTipBoard) return ExportTableView::event(e);
    UiLib::showBoardToolTip(toolTipBoard.get(), static_cast<int>(toolTipBoard->histList.size()), this, text);
    return true;
}
