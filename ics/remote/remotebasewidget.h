#pragma once
// The base of the online panels: one game listener, registered with both
// game managers from login to logout so the panel hears every game, and the
// game log through which both online clients append their finished games.
#include <QMutex>

#include <functional>
#include <string>

#include "uikit/widgets/basicwidget.h"

namespace quorvel {
class Game;
struct MoveFull;
enum class GameEvent : int32_t;
}  // namespace quorvel

class RemoteBaseWidget : public BasicWidget {
    Q_OBJECT
public:
    using GameEventListener = std::function<void(const quorvel::Game*, quorvel::GameEvent, const quorvel::MoveFull&)>;

    explicit RemoteBaseWidget(QWidget* parent = nullptr);
    ~RemoteBaseWidget() override;

    // Registers the listener with both managers once; a second call without
    // a callback_remove between does nothing.
    void callback_add();
    // Removes every listener kept under listenerId from both managers.
    void callback_remove();

    // Appends the finished game to the game log (when logging is on and a
    // path is set) and returns its PGN text, else an empty text. source
    // names the caller's server; it is not written. When the log cannot be
    // written, *error (if given) says why; it is emptied otherwise.
    static std::string logGame(const quorvel::Game* game, const QString& source, std::string* error = nullptr);

    int listenerId;
    GameEventListener gameEventListener;

    // Serialises every append to the game log, for both online clients.
    static QMutex logGameMutex;
};
