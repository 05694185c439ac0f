#pragma once
// What the client knows of the current chess-server session: seek offers,
// games shown on boards, the server's players and games lists, the user's
// handle, the session's finished games, and the automatic-seek cycle. No
// window and no network of its own; nothing of it is saved.
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <optional>

#include "ics/core/icsrecords.h"
#include "ics/core/icsrowsort.h"

class IcsMng {
public:
    // ---- seeks ----
    // Parses a seek line; a valid seek replaces the stored ones of its name.
    // The parsed record is returned whether valid or not.
    SeekingPlayer addSeeking(const QString& line);
    // Drops seeks parsed more than 600 s ago; the caller holds seekingMutex.
    bool maintainance_seeking();
    SeekingPlayer seeking_at(int row);
    void sortSeekingPlayerList(int column, Qt::SortOrder order);
    // Marks the first seek of that number as being tried.
    bool seeking_offering(int index);
    bool seeking_canTry() const;
    bool seeking_doTry();
    // Ends the running tries; true when the seeks table should be refreshed.
    bool seeking_updateResult(bool success);
    void timerTick(int tick);

    // ---- shown games ----
    void setPlaying(int gameNumber);
    // The shown game's id number, or -1.
    int showing_clear(int gameNumber);
    bool showing_remove(int gameNumber);
    IcsShowingGame showing_getWithGameIdNumber(int idNumber);
    // Each locks the map itself, so window code holds no lock of ours.
    std::optional<IcsShowingGame> showing_find(int gameNumber);
    void showing_add(const IcsShowingGame& record);
    QList<int> showing_numbers();
    // A watched game the user closed: its record goes, and board lines of
    // it still on their way (white, black) make no new game until the
    // server confirms the end of the watch or of the game.
    void showing_close(int gameNumber);
    bool showing_isClosed(int gameNumber, const QString& white, const QString& black);
    void showing_forgetClosed(int gameNumber);

    // ---- players and games (GUI thread) ----
    IcsPlayer player_at(int row);
    IcsGame game_at(int row);
    void player_sort(int column, Qt::SortOrder order);
    void game_sort(int column, Qt::SortOrder order);
    // The comparison of two rows of a list by a table column; empty for a
    // column that does not sort. It holds the list it was made for.
    static IcsRowSort::Less playerOrder(const QList<IcsPlayer>& list, int column, Qt::SortOrder order);
    static IcsRowSort::Less gameOrder(const QList<IcsGame>& list, int column, Qt::SortOrder order);
    // The players a player box offers: the players list (shared, not
    // copied) and, last, a current handle no player has. *currentRow is the
    // one to select, -1 for none.
    QList<IcsPlayer> playerChoices(const QString& current, int* currentRow) const;
    // A player box's text of a player: "name, rating, type" without the
    // parts a player lacks.
    static QString playerChoiceText(const IcsPlayer& player);

    // ---- results ----
    void gameResult_add(const IcsGameResult& result);
    IcsGameResult gameResult_at(int row);
    void gameResult_clear();
    int gameResult_count();
    QString gameResult_sumary();

    // ---- session ----
    void resetForLogin();
    void clearAll();

    QMutex seekingMutex;
    QList<SeekingPlayer> seekingList;
    QMutex showingMutex;
    QMap<int, IcsShowingGame> showingMap;
    QMap<int, QPair<QString, QString>> closedShowingMap;   // under showingMutex
    QMutex playerMutex;
    QList<IcsPlayer> playerList;
    QString userHandle;
    QMutex gameMutex;
    QList<IcsGame> gameList;
    int seekingState = 0;   // 0 idle, 1 trying, 3 playing
    int playingGameNumber = -1;
    int seekingCoolDown = -1;
    int seekingTryCountdown = -1;
    QMutex resultMutex;
    QList<IcsGameResult> resultList;
};

extern IcsMng icsMng;
