// Scene: analyses, saving, move sounds and spoken moves.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSaveFile>

#include "uikit/config/configpath.h"
#include "app/dialogs/windowservices.h"
#include "board/item/boardg.h"
#include "board/scene/scene.h"
#include "board/scene/sound.h"
#include "core/base/enums.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/errors/errormanager.h"
#include "game/model/game.h"
#include "uikit/lib/stringlib.h"

using namespace quorvel;

// Starts either an on-the-fly or a whole-game analysis on the bound game, then brings the scene in
// line with the game's new type. It returns without touching anything when no game is bound, the
// game's type is above 6, neither side is chosen, or the ply range is empty (fromPly 10, toPly
// 10).
void Scene::analysis(AnalyseMode mode, const QStringList& engines, bool white, bool black, bool forward,
                     int fromPly, int toPly, int count, const TimeControllerRecord& timeControl, bool threat,
                     bool replaceEvaluations)
{
    Game* g = game.load();
    if (!g || int(g->getGameType()) > 6 || (!white && !black) || fromPly >= toPly) return;
    if (gameType == 7 && board && board->histList.empty()) return;

    // Taken before gameType is overwritten below; analyseGameFinish reads it to decide whether
    // arrows and bubbles stay and whether playersChanged goes out.
    onTheFlyBefore = gameType == 9;
    std::vector<std::string> names;
    for (const QString& e : engines) names.push_back(e.toStdString());

    if (mode == AnalyseMode::onfly) {
        g->analysis_onfly_init(names, showBoard, timeControl, GameType::onTheFlyAnalysis, threat);
    } else {
        const int boardPlies = board ? int(board->histList.size()) : 0;
        // Callers may pass a toPly beyond the game's end: 1000 on a board with 60 plies is stored
        // as 60. analysis_init still gets the unclipped value.
        analyseToPly = std::min(toPly, boardPlies);
        g->analyseReplacesEvaluations = replaceEvaluations;
        g->analysis_init(mode, white, black, forward, fromPly, toPly, count, timeControl, names);
        // The show board takes the analysis board's position, and that board's history length, not
        // the fromPly argument, becomes the stored first ply.
        if (BoardCore* ab = g->getAnalysisBoard()) {
            clone2ShowBoard(ab);
            analyseFromPly = int(ab->histList.size());
        }
        CustomEventMng::doEmitCustomEvent(CustomEventType::gameConnected, g->idNumber);
    }
    // Must come before the calls below: onMoveReviewMade sends the show board to the engines only
    // when gameType is 9, so a stale type would skip that.
    gameType = int(g->getGameType());
    updateSpecialString();
    onMoveReviewMade();
    show();
    CustomEventMng::doEmitCustomEvent(CustomEventType::playersChanged, 0);
}

// Runs with the stored engines and time control. The dialog opens first when no engine is stored
// or Shift is held, and declining it cancels the start.
void Scene::analyseOnTheFly()
{
    Settings* s = Settings::instance;
    if (!s) return;
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (s->analysis_analysers.isEmpty() || shift) {
        if (!WindowServices::instance || !WindowServices::instance->runAnalysisDialog(this, true)) return;
    }
    // The engine list is checked again because an accepted dialog may still leave it empty.
    if (s->analysis_analysers.isEmpty()) return;
    TimeControllerRecord timeControl;
    if (!timeControl.loadFromJsonString(s->analysis_timerOnFly.toStdString()) || !timeControl.isValid()) {
        // A fresh record drops whatever a failed or invalid load left behind before the infinite
        // mode is set.
        timeControl = TimeControllerRecord();
        timeControl.timeController.setup(TimeControlMode::infinite, 40, 300, 0, 0);
    }
    // The range 0 to 1000 only has to pass the fromPly < toPly check; the on-the-fly branch uses
    // neither the range nor the count of 800.
    analysis(AnalyseMode::onfly, s->analysis_analysers, true, true, true, 0, 1000, 800, timeControl,
             s->analysis_threat, false);
    emit signalAnalyseChanged(true);
}

void Scene::analyseGameFinish()
{
    if (!onTheFlyBefore) {
        boardG->clearArrows();
        boardG->clearBubbles();
    }
    // The type is read back before the calls below, since autoSaveGame writes only when gameType
    // is 0.
    if (Game* g = game.load()) {
        gameState = g->getState();
        gameType = int(g->getGameType());
    }
    followGame = true;
    updateSpecialString();
    autoSaveGame();
    emit signalShowGameResult();
    emit signalMoveReviewMade();
    if (!onTheFlyBefore) CustomEventMng::doEmitCustomEvent(CustomEventType::playersChanged, 0);
    emit signalAnalyseChanged(false);
}

// Besides the base handling and the bubbles, this hands the show board to a running on-the-fly
// analysis, so the engines follow the position being viewed.
void Scene::onMoveReviewMade()
{
    SceneBasic::onMoveReviewMade();
    updateAllBubbles();
    Game* g = game.load();
    if (g && gameType == 9 && showBoard) g->analysis_onfly_go(showBoard);
}

void Scene::analyseUpdateTimer(const TimeControllerRecord& timeControl)
{
    if (Game* g = game.load()) g->analysis_update(timeControl);
}

QString Scene::autoSaveGamePath()
{
    return getConfigFilePath(AutoSaveGame);
}

void Scene::autoSaveGame()
{
    if (!isWorking() || gameType != 0 || boardG->getPurpose() != boardPurposeMain) return;
    // Shared by all scenes and never reset, so failed auto-saves add one error per program run,
    // while each call still tries to write.
    static bool reported = false;
    const QString path = autoSaveGamePath();
    if (!saveGame(path) && !reported) {
        reported = true;
        errorMng.add(ErrorType::system, "Error: cannot write the auto-saved game " + path.toStdString());
    }
}

// The extension picks the format regardless of case: "a.EPD" takes the EPD branch, any other name
// gets PGN.
bool Scene::saveGame(const QString& path)
{
    Game* g = game.load();
    if (!g || path.isEmpty()) return false;
    std::string text;
    if (path.endsWith(QLatin1String(".epd"), Qt::CaseInsensitive)) {
        text = g->toEdpString();
    } else {
        const Notation notation = Notation(Settings::instance ? Settings::instance->notation : 0);
        text = g->toPgn(notation, quorvel::moveFormat, quorvel::commentComputerInfoType, -1, true);
    }
    // Written beside the old file and swapped in, so a failed write keeps it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.data(), qint64(text.size()));
    // commit() also fails if the write before it failed, so the result of write() needs no check
    // of its own.
    return file.commit();
}

// Settings filter by game type and by who moved. A sound_move of 0 is silent, 2 speaks the move,
// and other values play a sound.
void Scene::playMoveSound(const MoveFull& move)
{
    const Settings* s = Settings::instance;
    Game* g = game.load();
    if (!s || s->sound_move == 0 || !g || boardG->getPurpose() != boardPurposeMain) return;
    switch (gameType) {
    case 0:
    case 3:
    case 5:
        if (!s->sound_normal) return;
        break;
    case 1:
        if (!s->sound_tour) return;
        break;
    default:
        return;
    }
    const Player* mover = g->getPlayer(move.piece.side);
    if (!mover) return;
    if (mover->getType() == PlayerType::human ? !s->sound_human : !s->sound_engine) return;

    if (s->sound_move == 2) {
        Sound::speak(parseForSpeech(langStringMove, move.piece.type, move.piece.side, move.from, move.dest,
                                    move.promotion, true));
        return;
    }
    Sound::SoundType type = Sound::move;
    if (board) {
        const Hist last = lastRecord(board);
        // The last record describes this move only if both match; otherwise the plain move sound
        // stays. Check is tested first, so a capture written with '+' sounds as a check.
        if (last.isValid() && Move(last.move) == Move(move)) {
            if (last.moveString.find('+') != std::string::npos) type = Sound::check;
            else if (!last.cap.isEmpty()) type = Sound::capture;
        }
    }
    Sound::playSound(type);
}

QString Scene::pattern_default(LangString which)
{
    switch (which) {
    case langStringMove:
        return isChessFamily(quorvel::chessVariant)
            ? QCoreApplication::translate("Scene", "%side %piece %from moves to %to {promotes to %promote}")
            : QCoreApplication::translate("Scene", "%side %piece %from moves to %to {reveals to %reveal}");
    case langStringSquare:
        return QCoreApplication::translate("Scene", "{%side %piece at} %pos");
    default:
        return QString();
    }
}

// A user's pattern wins; clearing it brings back the default.
QString Scene::pattern_get(LangString which)
{
    const QString own = Settings::instance ? Settings::instance->getLangString(which) : QString();
    return own.isEmpty() ? pattern_default(which) : own;
}

QString Scene::parseForSpeech(LangString which, int pieceType, Side side, int from, int to, int promotion,
                              bool keepUnknown)
{
    return parseForSpeech(pattern_get(which), pieceType, side, from, to, promotion, keepUnknown);
}

// Fills a pattern's placeholders and drops braced words whose value is missing. Lower-casing lets
// "%Side" match, but also lowers the literal words.
QString Scene::parseForSpeech(const QString& pattern, int pieceType, Side side, int from, int to, int promotion,
                              bool keepUnknown)
{
    QString text = pattern.toLower();
    // The added spaces make each brace a word of its own, so "{promotes" splits into "{" and
    // "promotes".
    text.replace(QLatin1String("{"), QLatin1String(" { "));
    text.replace(QLatin1String("}"), QLatin1String(" } "));
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QStringList words;
    QList<int> depths;
    int depth = 0;
    for (const QString& part : parts) {
        if (part == QLatin1String("{")) {
            ++depth;
        } else if (part == QLatin1String("}")) {
            // A stray closing brace cannot push the depth below zero.
            depth = std::max(0, depth - 1);
        } else {
            words.append(part);
            depths.append(depth);
        }
    }

    auto square = [](int pos) {
        return pos >= 0 ? QString::fromStdString(chessPosToCoordinateString(pos)) : QString();
    };
    auto pieceName = [](int type) {
        return stringLib && type > 0 ? stringLib->pieceType2FullNames(quorvel::chessVariant, type) : QString();
    };

    QList<bool> emptied;
    for (int i = 0; i < words.size(); ++i) emptied.append(false);
    for (int i = 0; i < words.size(); ++i) {
        const QString w = words[i];
        if (!w.startsWith(QLatin1Char('%'))) continue;
        QString r;
        // Placeholders must be whole words: "%to," with its comma counts as unknown. "%pos" reads
        // the from argument, so callers describing a single square pass it there.
        if (w == QLatin1String("%side")) r = stringLib && side != Side::none ? stringLib->side2String(side) : QString();
        else if (w == QLatin1String("%piece")) r = pieceName(pieceType);
        else if (w == QLatin1String("%promote") || w == QLatin1String("%reveal")) r = pieceName(promotion);
        else if (w == QLatin1String("%from") || w == QLatin1String("%pos")) r = square(from);
        else if (w == QLatin1String("%to")) r = square(to);
        else r = keepUnknown ? w : QStringLiteral("#error");
        words[i] = r;
        // An empty value inside braces also drops its neighbours at the same depth. With
        // Side::none, "{%side %piece at} %pos" shrinks to the coordinate alone. At depth 0 only
        // the empty word itself disappears.
        if (r.isEmpty() && depths[i] > 0) {
            const int d = depths[i];
            for (int j = i; j < words.size() && depths[j] == d; ++j) emptied[j] = true;
            for (int j = i - 1; j >= 0 && depths[j] == d; --j) emptied[j] = true;
        }
    }
    QStringList out;
    for (int i = 0; i < words.size(); ++i) {
        if (!emptied[i] && !words[i].isEmpty()) out.append(words[i]);
    }
    return out.join(QLatin1Char(' '));
}
