#pragma once
// The engine option table and the overall-options panel that the new-game
// dialog embeds are made by the engines page; it installs these makers.
// Without them the dialog shows empty frames in their places.
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {
class GameMng;
}

struct GameSetupParts {
    // An engine option table in embedded mode.
    static std::function<QWidget*(QWidget* parent)> makeOptionTable;
    // Shows the options of the named engine in a table made above.
    static std::function<void(QWidget* table, const QString& engineName)> showEngineOptions;
    // The overall engine options, bound to the game manager.
    static std::function<QWidget*(QWidget* parent, quorvel::GameMng* mng)> makeOverallOptions;
    // Runs the add-engine dialog over the parent; true when an engine was added.
    static std::function<bool(QWidget* parent)> addEngine;
};
