#pragma once
// The concrete chess-server panel: routes every line of a logged-in session
// (lists, style-12 boards, game notices, seeks, replies, chat), runs the
// session's one-second tick with list refreshes and automatic seeking, and
// mirrors each server game the user plays or watches by a local game whose
// server side is a ServerPlayer.
#include <string>

#include "ics/ui/icsbasicctrlwidget.h"

struct Style12;
namespace quorvel {
class Game;
struct Result;
}  // namespace quorvel

class IcsCtrlWidget : public IcsBasicCtrlWidget {
    Q_OBJECT
public:
    explicit IcsCtrlWidget(QWidget* parent = nullptr);
    ~IcsCtrlWidget() override;

    bool processLine_board(const QString& line);
    void processLine_gameDone(const QString& line);
    bool try2VsSeeking(const SeekingPlayer& seek);

    int creatingGameNumber = -1;
    bool creatingRated = false;
    QString creatingSpeed;

signals:
    void signalResultUpdated();

protected:
    void processLine(const QString& line) override;
    void endMirroredGames() override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool createServerGame(const Style12& board);
    // Ends the local game of a shown server game without a result.
    void endShownGame(int gameNumber);
    // The game log's append, with a message when it fails; the game's PGN text.
    std::string logFinishedGame(const quorvel::Game* game);
    // The user's finished game in the results.
    void addResult(const quorvel::Game* game, const quorvel::Result& result, const std::string& pgn);
    // The player the panel's engine box names for the user's side.
    QString userPlayerName() const;
};
