// Scene: engine scores, thinking arrows, bubbles, the status line, book
// probes and the scene's custom events.
#include <QCoreApplication>
#include <QLocale>

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "book/base/book.h"
#include "book/manager/bookmng.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/driver/engine.h"
#include "engine/player/compplayer.h"
#include "engine/pool/playermng.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "uikit/jobs/guithread.h"

using namespace quorvel;

namespace {

// Turns engine output, book probes and settings events into what the main board shows: thinking
// arrows, bubbles, the score indicator and the status line. Engine results enter at onEngineScore,
// which finds the reporting player and then either refreshes the bubbles or redraws the arrows and
// the indicator. updateAllBubbles rebuilds the bubble layer from nothing and ends with one
// showBookProbe per book, while onCustomEvent redraws just the part an event touches. The drawing
// code reads the current game, board and showBoard, and mostly holds back when the two boards
// stand at different plies. Scores reach the indicator from White's point of view, so Black's are
// negated on the way.
QString jsonText(const Json::Value& v)
{
    // The integer tests come before isDouble because JsonCpp answers true there for integers as
    // well. Numbers above the signed 64-bit range fall to the unsigned branch, and 0.25 reaches
    // the shortest text that still reads back as the same double.
    if (v.isInt() || v.isInt64()) return QString::number(v.asInt64());
    if (v.isUInt() || v.isUInt64()) return QString::number(v.asUInt64());
    if (v.isDouble()) return QString::number(v.asDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isString()) return QString::fromStdString(v.asString());
    // Null, booleans, arrays and objects give an empty text, so the bubble is drawn without a
    // label.
    return QString();
}

}  // namespace

// Finds the player behind idNumber, then takes one of two paths: lc0Stats reports refresh the
// bubbles and return, other reports redraw the thinking arrows and perhaps the score indicator.
// Reports of type special are dropped at once.
void Scene::onEngineScore(int idNumber, EngineScoreType type, int)
{
    assertGuiThread("Scene::onEngineScore");
    Game* g = game.load();
    if (!isWorking() || !g) return;
    if (type == EngineScoreType::special) return;
    // The players found below are used to the end: an ended game's players
    // go back to the pool, which deletes none while this is held.
    const auto held = playerMng.holdPlayer(idNumber);

    CompPlayer* player = nullptr;
    Side side = Side::none;
    if (gameType < 7) {
        // While the user looks at another ply than the game's last one, arrows for the live
        // position would land on the wrong pieces, so the report is dropped.
        if (plyCount(board) != plyCount(showBoard)) return;
        Player* white = g->getPlayer(Side::white);
        Player* black = g->getPlayer(Side::black);
        if (!white || !black) return;
        Player* found = nullptr;
        if (white->hasIdNumber(idNumber)) {
            found = white;
            side = Side::white;
        } else if (black->hasIdNumber(idNumber)) {
            found = black;
            side = Side::black;
        }
        if (!found) return;
        // A human or other player that is not a CompPlayer casts to null and is dropped by the
        // check below.
        player = dynamic_cast<CompPlayer*>(found);
    } else {
        player = g->getAnalyser();
        // The analyser belongs to neither side, so its score is read as that of the side to move
        // on the board.
        side = board ? board->side : Side::none;
    }
    if (!player) return;

    if (type == EngineScoreType::lc0Stats) {
        if (isWorking()) CustomEventMng::doEmitCustomEvent(CustomEventType::moveStatsChanged, 0);
        updateAllBubbles();
        return;
    }

    const int mode = Settings::instance ? Settings::instance->arrow_thinking_mode : 1;
    if (mode == 0 || player->getEngineScoreListSize(-1) == 0) {
        boardG->clearArrows(arrowTypeThinking);
    } else {
        // Old arrows of this id and all score bubbles go first, then every member engine is drawn
        // again. Clearing the score bubbles for one engine means the others must be redrawn too,
        // hence the loop over the whole player.
        boardG->clearArrows(idNumber);
        boardG->clearBubbles(arrowTypeScore);
        for (int i = 0; i < player->getEngineCount(); ++i) {
            CompPlayer* member = player->getEngineAt(i);
            if (member) showThinkingArrows_singleEngine(member->getIdNumber(), member);
        }
    }

    const Player* toMove = g->playerToMove();
    // In a game between two engines just the one to move drives the indicator, so a pondering
    // opponent does not make it jump. An analyser, or a game where a non-engine is to move, may
    // update it at any time.
    if ((board && side == board->side) || gameType > 6 || (toMove && toMove->getType() != PlayerType::engine)) {
        const EngineScore current = player->getWorkingScore();
        // Scores come from the engine's own side: 35 for Black is shown as -35.
        if (current.hasScore()) boardG->updateScoreIndicator(side == Side::white ? current.score : -current.score);
    }
}

// Draws one arrow chain per principal variation of one engine, plus a score bubble on its first
// move if the settings ask for it. It clears nothing itself, so the caller must have removed the
// old arrows first.
void Scene::showThinkingArrows_singleEngine(int, CompPlayer* engine)
{
    if (!engine) return;
    const Settings* s = Settings::instance;
    const int mode = s ? s->arrow_thinking_mode : 1;
    const bool oppSide = s && s->arrow_thinking_oppSide;
    std::set<int> drawn;
    for (const EngineScore& score : engine->getEngineScoreList(-1)) {
        // The first entry with a given multiPv wins and later ones with the same number are
        // skipped. Lines without moves are skipped before they can claim the number.
        if (score.pv.empty() || drawn.count(score.multiPv)) continue;
        drawn.insert(score.multiPv);
        unsigned color = engine->getColor();
        // Colour 0 counts as not set and is replaced by the settings' colour for unknown engines.
        if (color == 0) color = s ? s->engine_unknownColor : 0xffff0000u;
        int offset = 0;
        // The offset belongs to the engine that sent this score, looked up by its own id. If that
        // id is no Engine, the offset stays 0.
        if (auto* member = dynamic_cast<Engine*>(playerMng.getPlayer(score.id))) offset = member->arrowOffset;
        QList<int> moves;
        // The mode doubles as the limit on moves per line. With mode 2 the arrows are moves 0 and
        // 2 of the line, or moves 0 and 1 if the opponent's moves are shown too.
        for (size_t i = 0; i < score.pv.size() && moves.size() < mode; ++i) {
            if (i % 2 == 1 && !oppSide) continue;
            const MoveFull& m = score.pv[i].move;
            // Both squares travel in one int: from 12 to 28 gives 12 + 256 * 28 = 7180.
            moves.append(m.from + 256 * m.dest);
        }
        if (moves.isEmpty()) continue;
        boardG->showArrow(score.id, moves, color, offset, false, arrowTypeThinking);
        if (s && s->arrow_thinking_scores) {
            const MoveFull& first = score.pv.front().move;
            const QString text = QString::fromStdString(
                score.score2string(s->score_unit_pawn, first.piece.side == Side::white, s->score_white_view, 1));
            boardG->showScore(score.id, text, score.score >= 0, first.from, first.dest);
        }
    }
}

// Does the arrow part of onEngineScore for a given player, without its ply check. The old arrows
// are cleared before the null check, so passing no player just removes them.
void Scene::showThinkingArrows(int idNumber, CompPlayer* player)
{
    boardG->clearArrows(idNumber);
    boardG->clearBubbles(arrowTypeScore);
    if (!player) return;
    const int mode = Settings::instance ? Settings::instance->arrow_thinking_mode : 1;
    if (mode == 0 || player->getEngineScoreListSize(-1) == 0) {
        boardG->clearArrows(arrowTypeThinking);
        return;
    }
    for (int i = 0; i < player->getEngineCount(); ++i) {
        CompPlayer* member = player->getEngineAt(i);
        if (member) showThinkingArrows_singleEngine(member->getIdNumber(), member);
    }
}

void Scene::lc0Stats(CompPlayer* player, int)
{
    if (!isWorking() || !player) return;
    CustomEventMng::doEmitCustomEvent(CustomEventType::moveStatsChanged, 0);
    updateAllBubbles();
}

// Takes the indicator's value from the recorded history instead of a running engine. With no
// board, game or moves it falls back to 0.
void Scene::updateScore()
{
    if (!boardG->isScoreIndicatorVisible()) return;
    int value = 0;
    Game* g = game.load();
    if (board && g) {
        const std::vector<Hist> hist = historyCopy(board);
        const int n = int(hist.size());
        // A record's score is from the view of the side that made the move, so -25 stored with a
        // Black move becomes 25. A record without a score counts as 0.
        auto whiteView = [&](const Hist& h) {
            if (h.engineScores.empty() || !h.engineScores.front().hasScore()) return 0;
            const int sc = h.engineScores.front().score;
            return h.move.piece.side == Side::white ? sc : -sc;
        };
        if (n > 0) {
            value = whiteView(hist[size_t(n - 1)]);
            const Player* white = g->getPlayer(Side::white);
            const Player* black = g->getPlayer(Side::black);
            const bool computer = (white && white->getType() != PlayerType::human)
                || (black && black->getType() != PlayerType::human);
            const Player* mover = g->getPlayer(hist[size_t(n - 1)].move.piece.side);
            // A human's move usually carries no score, which would reset the indicator after each
            // reply. When the last mover is human and a non-human also plays, the record before it
            // is used: an engine's 40 as White stays 40 after the human answers as Black.
            if (value == 0 && n > 1 && computer && mover && mover->getType() == PlayerType::human) {
                value = whiteView(hist[size_t(n - 2)]);
            }
        }
    }
    boardG->updateScoreIndicator(value);
}

// Looks up one named field of a move's statistics and returns its trimmed text with a flag. A
// field that is unset, "none" or not among the stats gives an empty text and false.
std::pair<QString, bool> Scene::statsString(const LcStats& stats, const QString& fieldName, bool findBest) const
{
    if (fieldName.isEmpty() || fieldName == QLatin1String("none")) return {QString(), false};
    const std::string key = fieldName.toStdString();
    auto it = stats.fields.find(key);
    if (it == stats.fields.end()) return {QString(), false};
    const QString text = QString::fromStdString(it->second).trimmed();
    if (!findBest) return {text, text.isEmpty()};
    bool best = true;
    Game* g = game.load();
    auto* toMove = g ? dynamic_cast<CompPlayer*>(g->playerToMove()) : nullptr;
    // With no computer player to move there is nothing to compare with, and the flag stays true.
    if (toMove) {
        for (const LcStats& other : toMove->getLcStatsList(-1)) {
            auto o = other.fields.find(key);
            if (o != other.fields.end() && o->second > it->second) {
                best = false;
                break;
            }
        }
    }
    return {text, best};
}

// Rebuilds all bubbles of the main board in layers: move statistics, then the engines' own JSON
// bubbles and arrows, then the books.
void Scene::updateAllBubbles()
{
    if (!isWorking() || boardG->getPurpose() != boardPurposeMain) return;
    boardG->clearBubbles();
    boardG->clearArrows(arrowTypeEngine);
    // This check comes after the clearing on purpose of order: when another ply is shown, the old
    // bubbles vanish and no new ones are drawn.
    if (plyCount(board) != plyCount(showBoard)) return;
    Game* g = game.load();
    if (!g) return;
    const Settings* s = Settings::instance;
    if (s && s->bubble_showMoveStats) {
        Player* source = gameType >= 7 && g->getAnalyser() ? g->getAnalyser() : g->playerToMove();
        if (auto* engine = dynamic_cast<CompPlayer*>(source)) {
            for (const LcStats& stats : engine->getLcStatsList(-1)) {
                const auto main = statsString(stats, s->bubble_main_string, true);
                const auto second = statsString(stats, s->bubble_second_string, false);
                boardG->updateBubble(stats.id, stats.move.from, stats.move.dest, s->bubble_color_stats,
                                     arrowTypeEngine, s->bubble_size_moveStats, main.first, second.first,
                                     main.second);
            }
        }
        std::vector<Player*> senders;
        // The analyser may be null here; the cast in the loop keeps it null and the next check
        // skips it.
        if (gameType >= 7) senders.push_back(g->getAnalyser());
        senders.push_back(g->getPlayer(Side::black));
        senders.push_back(g->getPlayer(Side::white));
        for (Player* p : senders) {
            auto* engine = dynamic_cast<CompPlayer*>(p);
            if (!engine || engine->getType() != PlayerType::engine) continue;
            for (const ExtJsonBubble& bubble : engine->getExtJsonBubbles()) {
                const QString text = bubble.values.empty() ? QString() : jsonText(bubble.values.front());
                boardG->updateBubble(engine->getIdNumber(), bubble.from, bubble.square, s->bubble_color_stats,
                                     arrowTypeEngine, s->bubble_size_moveStats, text, QString(), false);
            }
            if (s->arrow_custom_mode) {
                int index = 0;
                for (const Move& arrow : engine->getExtJsonArrows()) {
                    // The running index gives each arrow of one engine its own id: engine 5 uses
                    // 128, 129 and so on.
                    boardG->showArrow(engine->getIdNumber() + 123 + index++, arrow.from, arrow.dest,
                                      s->arrow_custom_color, 0, false, arrowTypeEngine);
                }
            }
        }
    }
    BookMng& books = gameMng.bookMng;
    // The clearing above took the book bubbles too, so each book has to be drawn again even if
    // just the engine statistics changed.
    for (int i = 0; i < books.bookCnt(quorvel::chessVariant); ++i) showBookProbe(books.bookAt(quorvel::chessVariant, i));
}

// Draws the known moves of one book as bubbles, from results already stored in the game's probe
// map.
void Scene::showBookProbe(Book* book)
{
    if (!book) return;
    // Clearing comes before the checks, so a book whose bubbles were switched off, or that has no
    // moves here, loses its old ones.
    boardG->clearBubbles(book->bookId);
    Game* g = game.load();
    if (!book->bubble.load() || !g) return;
    const std::vector<BookMove> moves = g->probeMap_get(book);
    if (moves.empty()) return;
    const BoardCore* own = g->getBoard();
    // The game's own board decides between tablebase and opening style, not the kind of book.
    // Without a board the opening style is used.
    const bool tablebase = own && own->attackerCnt() < 9;
    const Settings* s = Settings::instance;
    const int size = tablebase ? (s ? s->bubble_size_egtb : 1) : (s ? s->bubble_size_opening : 1);
    const ArrowType kind = tablebase ? arrowTypeTablebase : arrowTypeBook;
    // The search starts from a real move and not from 0, because all values can be negative in a
    // lost position.
    int best = moves.front().hist.move.value;
    for (const BookMove& m : moves) best = std::max(best, m.hist.move.value);
    for (const BookMove& m : moves) {
        const int v = m.hist.move.value;
        QString text, text2;
        unsigned color = s ? s->bubble_color_opening : 0x88668800u;
        if (tablebase) {
            const QString sign = v > 0 ? QStringLiteral("+") : QStringLiteral("-");
            if (book->type == BookType::online) {
                // An online value counts down from 30000 with the distance: 29995 is shown as M+5
                // and -29990 as M-10.
                text = v == 0 ? QStringLiteral("D") : QStringLiteral("M%1%2").arg(sign).arg(30000 - std::abs(v));
            } else if (v == -1000) {
                text = QStringLiteral("L");
            } else if (v == 1000) {
                text = QStringLiteral("W");
            } else if (v == 0) {
                text = QStringLiteral("D");
            } else {
                // Other values count down from 1000 in the same way: 990 gives C+10. The exact
                // values 1000, -1000 and 0 were handled before as plain letters.
                text = QStringLiteral("C%1%2").arg(sign).arg(1000 - std::abs(v));
            }
            if (s) color = v > 0 ? s->bubble_color_egtb_win : v == 0 ? s->bubble_color_egtb_draw : s->bubble_color_egtb_lose;
        } else {
            text = QString::number(v);
            if (s && s->bubble_opening_2nd_para) {
                // Online books have learn divided by 100, so 1250 reads 12.5; other books show it
                // as a plain unsigned number.
                text2 = book->type == BookType::online ? QString::number(m.learn / 100.0, 'g', 6)
                                                       : QString::number(unsigned(m.learn));
            }
        }
        // Moves that tie for the highest value are all marked as best.
        boardG->showBubble(book->bookId, m.hist.move.from, m.hist.move.dest, color, kind, size, text, text2, v == best);
    }
}

// Redraws the books with the given name, or all of them if the name is empty. Books with bubbles
// switched off are passed over.
void Scene::showBookProbe(const QString& bookName)
{
    BookMng& books = gameMng.bookMng;
    const std::string name = bookName.toStdString();
    for (int i = 0; i < books.bookCnt(quorvel::chessVariant); ++i) {
        Book* book = books.bookAt(quorvel::chessVariant, i);
        if (!book || !book->bubble.load()) continue;
        if (!name.empty() && book->name != name) continue;
        showBookProbe(book);
    }
}

// Builds the status text for the game types that have one. An empty result lets
// updateSpecialString show the variation text instead.
QString Scene::specialString() const
{
    switch (gameType) {
    case 4:
        return QCoreApplication::translate("Scene", "VKA board");
    case 5: {
        const Game* g = game.load();
        const Player* white = g ? g->getPlayer(Side::white) : nullptr;
        const Player* black = g ? g->getPlayer(Side::black) : nullptr;
        if (!white || !black) return QString();
        const std::string wn = white->getName(), bn = black->getName();
        const ScoreDetail d = gameMng.demoTourStats.scoreBetweenPlayers(wn, bn);
        QString text = QCoreApplication::translate("Scene", "Demo, win-draw-loss: %1-%2-%3")
                           .arg(d.winCount).arg(d.drawCount).arg(d.lossCount);
        const TourPlayer* w = nullptr;
        const TourPlayer* b = nullptr;
        // w and b point into this list, so it must stay alive and unchanged until the text is
        // built.
        const std::vector<TourPlayer> list = gameMng.demoTourStats.getTourPlayerList();
        for (const TourPlayer& p : list) {
            if (p.name == wn) w = &p;
            if (p.name == bn) b = &p;
        }
        if (w && b) {
            if (w->faultLossCount + b->faultLossCount > 0) {
                text += QCoreApplication::translate("Scene", ", crash: %1-%2").arg(w->faultLossCount).arg(b->faultLossCount);
            }
            // Ratings appear just when both are at least -9999. Each is shown with its offset
            // added, followed by its own plus and minus margins, White first.
            if (w->elo >= -9999 && b->elo >= -9999) {
                text += QCoreApplication::translate("Scene", ", elo: %1 +%2 -%3 vs %4 +%5 -%6")
                            .arg(w->elo + w->eloOffset).arg(w->eloPlus).arg(w->eloMinus)
                            .arg(b->elo + b->eloOffset).arg(b->eloPlus).arg(b->eloMinus);
            }
        }
        return text;
    }
    case 6:
        return QCoreApplication::translate("Scene", "Computing board");
    case 7: {
        const int shown = plyCount(showBoard);
        // Counts both ends of the range: from ply 10 to 19, a board at ply 12 reads 3 of 10.
        // Before the first ply, or with an empty range, there is no text.
        if (analyseToPly >= analyseFromPly && shown >= analyseFromPly) {
            return QCoreApplication::translate("Scene", "Analysing... %1 of %2")
                .arg(shown - analyseFromPly + 1)
                .arg(analyseToPly - analyseFromPly + 1);
        }
        return QString();
    }
    case 9:
        return QCoreApplication::translate("Scene", "Analysing on fly...");
    default:
        return QString();
    }
}

void Scene::updateSpecialString()
{
    QString text = specialString();
    if (text.isEmpty()) text = variation_infoString();
    boardG->showGameSpecialString(text);
}

// Maps each event type to the smallest redraw that covers it; unknown types are ignored.
void Scene::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::graphicsBackgroundChanged:
        boardG->graphicsBackgroundChanged();
        break;
    case CustomEventType::scoreIndicatorChanged:
        boardG->updateScoreIndicatorVisiualization();
        updateScore();
        break;
    case CustomEventType::bookListChanged:
    case CustomEventType::bubbleChanged:
        updateAllBubbles();
        break;
    case CustomEventType::bookProbeResult:
        if (boardG->getPurpose() == boardPurposeMain) showBookProbe(event.text);
        break;
    case CustomEventType::pieceStyleChanged:
        boardG->clearPiecesForNewStyle();
        showPieces();
        break;
    case CustomEventType::graphicsBoardChanged:
        // Pieces and the view size are refreshed only if setupSizes reports true, while the
        // background is redrawn in both cases.
        if (boardG->setupSizes()) {
            show();
            update();
            emit signalRequestUpdateSize();
        }
        boardG->graphicsBackgroundChanged();
        break;
    case CustomEventType::centerTextChanged:
        boardG->centerTextChanged();
        break;
    case CustomEventType::helpersChanged:
        showHelpers();
        break;
    case CustomEventType::moveMarkChanged:
        // The ply check keeps lastRecord from being asked on a board without moves.
        if (showBoard && plyCount(showBoard) > 0) {
            const Hist last = lastRecord(showBoard);
            boardG->setMark_move(Move(last.move.from, last.move.dest, last.move.promotion));
        }
        break;
    default:
        break;
    }
}
