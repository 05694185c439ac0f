#pragma once
// "Game setup": the players of both sides, the start position, the overall
// engine options and the default time control of gameMng. Accepting it
// creates the game (or changes the players of the main game) and saves the
// game manager. GUI thread only.
#include <QString>

#include <string>

#include "app/dialogs/mydialog.h"

class Chess960PositionSelectorWidget;
class EditWidget;
class PlayerSelectionWidget;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TimeControlWidget;

namespace quorvel {
class Game;
}

class GameSetupDialog : public MyDialog {
    Q_OBJECT
public:
    // lockMode disables the three choices, so only a new game in a new tab
    // can be made. The text is accepted and not used.
    GameSetupDialog(bool lockMode, const QString& text, QWidget* parent = nullptr);
    ~GameSetupDialog() override;

    void accept() override;
    // False, with a message shown, when nothing could be done: the dialog
    // then stays open.
    bool saveSettings();
    void updateUi();
    void updateFenBox();
    void languageChange() override;

    // The game this dialog created; null when none was (yet).
    quorvel::Game* createdGame() const { return newGame; }

private:
    struct Form {
        QLabel* label_2 = nullptr;
        QRadioButton* newGameTabRB = nullptr;
        QRadioButton* newGameRB = nullptr;
        QRadioButton* newPlayerRB = nullptr;
        QCheckBox* editCheckBox = nullptr;
        QFrame* chess960PositionSelectorFrame = nullptr;
        Chess960PositionSelectorWidget* chess960PositionSelectorWidget = nullptr;
        PlayerSelectionWidget* m_whiteWidget = nullptr;
        QToolButton* m_swapToolButton = nullptr;
        QToolButton* m_addBtn = nullptr;
        PlayerSelectionWidget* m_blackWidget = nullptr;
        QWidget* overalOptionWidget = nullptr;
        TimeControlWidget* timeControlWidget = nullptr;
        QToolButton* settingsBtn = nullptr;
        QPushButton* okBtn = nullptr;
        QFrame* rightFrame = nullptr;
        QLabel* label = nullptr;
        QLineEdit* fenLineEdit = nullptr;
        EditWidget* editWidget = nullptr;
    } ui;

    void buildForm();
    void swapPlayers();
    void addEngine();
    // The message that refuses the start FEN; empty when it can be played.
    QString startFenProblem(const std::string& fen) const;
    // The message that refuses an engine combination too few of whose
    // engines are still in the engine list; empty for any other player.
    QString combinationProblem(const std::string& player) const;
    void refuse(const QString& text);

    // By side: 0 black, 1 white.
    std::string humanNames[2];
    std::string humanCountryCodes[2];
    std::string humanLogoPaths[2];
    quorvel::Game* newGame = nullptr;
};
