/*
 * Collects two players, a time control and a starting position, and either changes the players of
 * the current game or creates a new one. The FEN box is the meeting point for the position:
 * updateFenBox fills it from the board editor or the Chess960 selector, and saveSettings takes the
 * position from it alone. accept runs saveSettings, which checks the position and any engine
 * combination before it writes the players into gameMng, and the dialog stays open on a refusal.
 * The overall engine options go into gameMng as they are changed, without waiting for OK.
 */
#include "setup/game/gamesetupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

#include "app/dialogs/addenginedialog.h"
#include "app/dialogs/windowservices.h"
#include "board/scene/scene.h"
#include "core/board/boardcore.h"
#include "dialogs/chess960/chess960positionselectorwidget.h"
#include "dialogs/positioneditor/editwidget.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "setup/engines/engineoveraloptionwidget.h"
#include "setup/game/playerselectionwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

using quorvel::Side;

namespace {

// The resource picture, or the theme's icon of that name where the project
// has none.
QIcon iconOr(const QString& resource, const char* freedesktop)
{
    // An icon without any available size counts as not found; the second name is then looked up in
    // the desktop's icon theme.
    QIcon icon = IconLookup::icon(resource);
    if (icon.availableSizes().isEmpty()) icon = QIcon::fromTheme(QString::fromLatin1(freedesktop));
    return icon;
}

bool isChess960()
{
    return quorvel::chessVariant == quorvel::ChessVariant::chess960;
}

// A game index or id number that neither manager holds: event 46 and the
// tabs look games up by them.
template <class Taken>
int freeNumber(Taken taken)
{
    // Draws again while taken(n) holds, with 1000 redraws as the bound that ends the loop in any
    // case. If the first draw is taken and the second free, one pass runs and the second is
    // returned.
    int n = std::rand();
    for (int tries = 0; tries < 1000 && taken(n); tries++) n = std::rand();
    return n;
}

}  // namespace

GameSetupDialog::GameSetupDialog(bool lockMode, const QString&, QWidget* parent)
    : MyDialog(parent, QString())
{
    buildForm();
    if (lockMode) {
        // With these three off, the choice stays at the one buildForm checked, a new game in a new
        // tab, so saveSettings takes its branch that creates a game.
        for (QRadioButton* b : {ui.newGameTabRB, ui.newGameRB, ui.newPlayerRB}) b->setEnabled(false);
    }

    connect(ui.editWidget, &EditWidget::signalDataChanged, this, &GameSetupDialog::updateUi);
    // textEdited comes from the user's editing, not from updateFenBox's setText. The editor is
    // muted because its signal would run updateUi, which writes the FEN box again while the user
    // is still typing. An emptied box leaves the board as it is.
    connect(ui.fenLineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) return;
        const QSignalBlocker blocker(ui.editWidget);
        ui.editWidget->setupStartingFen(text);
    });
    // Connected only if the variant is Chess960 when the dialog is built. The editor is muted so
    // that the selection reaches the FEN box once, through updateFenBox, and not also through
    // updateUi.
    if (isChess960()) {
        connect(ui.chess960PositionSelectorWidget, &Chess960PositionSelectorWidget::signalDataChanged, this, [this]() {
            {
                const QSignalBlocker blocker(ui.editWidget);
                ui.editWidget->setupStartingFen(ui.chess960PositionSelectorWidget->selectedFenString());
            }
            updateFenBox();
        });
    }
    connect(ui.m_whiteWidget, &PlayerSelectionWidget::signalHeightChanged, this, [this]() { adjustSize(); });
    connect(ui.m_blackWidget, &PlayerSelectionWidget::signalHeightChanged, this, [this]() { adjustSize(); });
    connect(ui.m_addBtn, &QToolButton::clicked, this, &GameSetupDialog::addEngine);
    connect(ui.m_swapToolButton, &QToolButton::clicked, this, &GameSetupDialog::swapPlayers);
    connect(ui.settingsBtn, &QToolButton::clicked, this, [this]() {
        accept();
        // accept may refuse and leave the dialog open; the result is then still not Accepted, and
        // the settings dialog is not asked for.
        if (result() == QDialog::Accepted) {
            CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 0);
        }
    });
    connect(ui.okBtn, &QPushButton::clicked, this, &GameSetupDialog::accept);
    connect(ui.newGameTabRB, &QRadioButton::clicked, this, &GameSetupDialog::updateUi);
    connect(ui.newGameRB, &QRadioButton::clicked, this, &GameSetupDialog::updateUi);
    connect(ui.newPlayerRB, &QRadioButton::clicked, this, [this]() {
        // setChecked emits no clicked, so the editor frame would stay visible without the updateUi
        // call that follows.
        if (ui.newPlayerRB->isChecked()) ui.editCheckBox->setChecked(false);
        updateUi();
    });
    connect(ui.editCheckBox, &QCheckBox::clicked, this, &GameSetupDialog::updateUi);

    // Gets the address of the manager's own record, the same one saveSettings reads the multimode
    // from and passes on to the game.
    ui.timeControlWidget->setupTimeController(TimeControlWidget::purposeGame, &gameMng.timeControllerRecord);

    // Index 1 is white and 0 is black in the three human arrays, here and in swapPlayers.
    for (Side side : {Side::black, Side::white}) {
        const int s = side == Side::white ? 1 : 0;
        humanNames[s] = gameMng.getHumanName(side);
        humanCountryCodes[s] = gameMng.getHumanCountryCode(side);
        humanLogoPaths[s] = gameMng.getHumanLogoPath(side);
    }
    for (Side side : {Side::black, Side::white}) {
        const int s = side == Side::white ? 1 : 0;
        QString selection;
        // Without a current game, or without a player on that side, the selection stays empty.
        if (quorvel::Game* game = WindowServices::currentMainGame()) {
            if (const quorvel::Player* player = game->getPlayer(side)) {
                selection = QString::fromStdString(player->getName());
            }
        }
        PlayerSelectionWidget* widget = side == Side::white ? ui.m_whiteWidget : ui.m_blackWidget;
        widget->setup(selection, QString::fromStdString(humanNames[s]), QString::fromStdString(humanCountryCodes[s]),
                      QString::fromStdString(humanLogoPaths[s]), side);
    }
    connect(ui.timeControlWidget, &TimeControlWidget::signalTypeChanged, ui.m_whiteWidget,
            &PlayerSelectionWidget::updateForTimer);
    connect(ui.timeControlWidget, &TimeControlWidget::signalTypeChanged, ui.m_blackWidget,
            &PlayerSelectionWidget::updateForTimer);

    updateUi();
    ui.m_whiteWidget->focusPlayerChoice();
    // Adjusts the size once more after 100 ms, when the event loop is running; passing this as
    // context cancels the call if the dialog is gone by then.
    QTimer::singleShot(100, this, [this]() { adjustSize(); });
}

GameSetupDialog::~GameSetupDialog() = default;

void GameSetupDialog::buildForm()
{
    setModal(true);
    setSizeGripEnabled(true);
    setWindowIcon(iconOr(":/engine@2x.png", "games-config-options"));
    resize(678, 735);

    ui.label_2 = named<QLabel>(this, "label_2");
    ui.newGameTabRB = named<QRadioButton>(this, "newGameTabRB");
    ui.newGameTabRB->setChecked(true);
    ui.newGameRB = named<QRadioButton>(this, "newGameRB");
    ui.newPlayerRB = named<QRadioButton>(this, "newPlayerRB");
    ui.editCheckBox = named<QCheckBox>(this, "editCheckBox");
    auto choices = new QHBoxLayout;
    choices->addWidget(ui.label_2);
    choices->addWidget(ui.newGameTabRB);
    choices->addWidget(ui.newGameRB);
    choices->addWidget(ui.newPlayerRB);
    choices->addStretch();
    choices->addWidget(ui.editCheckBox);

    ui.chess960PositionSelectorFrame = named<QFrame>(this, "chess960PositionSelectorFrame");
    ui.chess960PositionSelectorFrame->setMinimumHeight(200);
    ui.chess960PositionSelectorWidget =
        named<Chess960PositionSelectorWidget>(ui.chess960PositionSelectorFrame, "chess960PositionSelectorWidget");
    auto frameLayout = new QVBoxLayout(ui.chess960PositionSelectorFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(ui.chess960PositionSelectorWidget);

    ui.m_whiteWidget = named<PlayerSelectionWidget>(this, "m_whiteWidget");
    ui.m_swapToolButton = named<QToolButton>(this, "m_swapToolButton");
    ui.m_swapToolButton->setText("...");
    ui.m_swapToolButton->setIcon(IconLookup::icon(":/swapH@2x.png"));
    ui.m_addBtn = named<QToolButton>(this, "m_addBtn");
    ui.m_addBtn->setIcon(IconLookup::icon(":/plus@2x.png"));
    ui.m_blackWidget = named<PlayerSelectionWidget>(this, "m_blackWidget");
    auto playerButtons = new QHBoxLayout;
    playerButtons->addWidget(ui.m_swapToolButton);
    playerButtons->addWidget(ui.m_addBtn);
    playerButtons->addStretch();

    auto overall = named<EngineOveralOptionWidget>(this, "overalOptionWidget");
    overall->setup(&gameMng);
    ui.overalOptionWidget = overall;
    ui.timeControlWidget = named<TimeControlWidget>(this, "timeControlWidget");
    // No fixed least heights here or above: one below the fields' own lets a
    // short screen squeeze them over each other.

    ui.settingsBtn = named<QToolButton>(this, "settingsBtn");
    ui.settingsBtn->setText("...");
    ui.settingsBtn->setIcon(iconOr(":/settings@2x.png", "configure"));
    ui.settingsBtn->setStyleSheet("border: 0px");
    ui.okBtn = named<QPushButton>(this, "okBtn");
    ui.okBtn->setDefault(true);
    ui.okBtn->setAutoDefault(true);
    auto bottom = new QHBoxLayout;
    bottom->addWidget(ui.settingsBtn);
    bottom->addStretch();
    bottom->addWidget(ui.okBtn);

    auto leftFrame = named<QFrame>(this, "leftFrame");
    auto left = new QVBoxLayout(leftFrame);
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(choices);
    left->addWidget(ui.chess960PositionSelectorFrame);
    left->addWidget(ui.m_whiteWidget);
    left->addLayout(playerButtons);
    left->addWidget(ui.m_blackWidget);
    left->addWidget(ui.overalOptionWidget);
    left->addWidget(ui.timeControlWidget, 1);
    left->addLayout(bottom);

    ui.rightFrame = named<QFrame>(this, "rightFrame");
    ui.label = named<QLabel>(ui.rightFrame, "label");
    ui.fenLineEdit = named<QLineEdit>(ui.rightFrame, "fenLineEdit");
    ui.fenLineEdit->setClearButtonEnabled(true);
    ui.editWidget = named<EditWidget>(ui.rightFrame, "editWidget");
    auto fenRow = new QHBoxLayout;
    fenRow->addWidget(ui.label);
    fenRow->addWidget(ui.fenLineEdit, 1);
    auto right = new QVBoxLayout(ui.rightFrame);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(fenRow);
    right->addWidget(ui.editWidget, 1);

    auto whole = new QHBoxLayout(this);
    whole->addWidget(leftFrame);
    whole->addWidget(ui.rightFrame, 1);
    languageChange();
}

void GameSetupDialog::languageChange()
{
    setWindowTitle(tr("Game setup"));
    ui.label_2->setText(tr("New:"));
    ui.newGameTabRB->setText(tr("game && tab"));
    ui.newGameTabRB->setToolTip(tr("Create a new game and a new tab"));
    ui.newGameRB->setText(tr("game"));
    ui.newGameRB->setToolTip(tr("Create a new game on the current tab"));
    ui.newPlayerRB->setText(tr("players"));
    ui.newPlayerRB->setToolTip(tr("Change players only"));
    ui.editCheckBox->setText(tr("Edit starting board"));
    ui.settingsBtn->setToolTip(tr("General settings"));
    ui.okBtn->setText(tr("OK"));
    ui.label->setText(tr("FEN:"));
}

void GameSetupDialog::updateUi()
{
    ui.rightFrame->setVisible(ui.editCheckBox->isChecked());
    // The selector shows only for Chess960, with neither the editor open nor only the players
    // changing: ticking the edit box swaps it for the editor frame.
    ui.chess960PositionSelectorFrame->setVisible(isChess960() && !ui.editCheckBox->isChecked()
                                              && !ui.newPlayerRB->isChecked());
    ui.okBtn->setEnabled(ui.editWidget->isBoardValid());
    ui.editCheckBox->setEnabled(!ui.newPlayerRB->isChecked());
    updateFenBox();
    adjustSize();
}

void GameSetupDialog::updateFenBox()
{
    const QSignalBlocker blocker(ui.fenLineEdit);
    ui.fenLineEdit->setText(isChess960() ? ui.chess960PositionSelectorWidget->selectedFenString()
                                      : ui.editWidget->getFenString());
}

// Closing depends on saveSettings: a false result leaves the dialog open with what was entered, so
// the user can correct it.
void GameSetupDialog::accept()
{
    if (saveSettings()) QDialog::accept();
}

void GameSetupDialog::refuse(const QString& text)
{
    prompts::warning(this, windowTitle(), text);
}

// Gives the text of the first problem found, or an empty string when there is none. The FEN is
// checked as text before newGame sets it up, and the resulting position only after that, on a
// temporary board owned by this call.
QString GameSetupDialog::startFenProblem(const std::string& fen) const
{
    if (fen.empty()) return QString();   // the variant's start position
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::chessVariant));
    if (!board) return tr("The start position cannot be set up!");
    if (!board->isFenValid(fen)) return tr("Invalid FEN: %1").arg(QString::fromStdString(fen));
    board->newGame(fen);
    if (!board->isValid()) return tr("Invalid position: %1").arg(QString::fromStdString(fen));
    // The side that has just moved must not be in check. With white to move and black's king
    // attacked, white could take the king, so the position is refused.
    const Side other = board->side == Side::white ? Side::black : Side::white;
    if (board->isIncheck(other)) return tr("The side not to move is in check: %1").arg(QString::fromStdString(fen));
    return QString();
}

QString GameSetupDialog::combinationProblem(const std::string& player) const
{
    // Only combinations are checked: a human, a plain engine or a name without a configuration
    // passes with an empty text.
    const quorvel::Config* config = quorvel::configMng.get(player);
    if (!config || config->protocol != quorvel::Protocol::mix) return QString();
    // The player pool leaves out members it cannot build: a combination left
    // without enough of them would never get ready, and its game would wait
    // forever.
    quorvel::Config playable = *config;
    QStringList missing;
    playable.engines.clear();
    for (const quorvel::MixConfig& member : config->engines) {
        const quorvel::Config* memberConfig = quorvel::configMng.get(member.name);
        // A member counts if it has a valid configuration, is not human and is not the combination
        // itself; the last test compares keys, so a combination cannot serve as its own engine.
        if (memberConfig && !memberConfig->isHuman() && memberConfig->isValid()
            && quorvel::ConfigMng::toKey(memberConfig->name) != quorvel::ConfigMng::toKey(config->name)) {
            playable.engines.push_back(member);
        } else {
            missing << QString::fromStdString(member.name);
        }
    }
    // Missing members alone are no reason to refuse. If one of three is gone, playable holds the
    // other two and isValid decides whether they are enough.
    if (missing.isEmpty() || playable.isValid()) return QString();
    return tr("The engine combination %1 cannot play: its engines %2 are not in the engine list, or are no engines.")
        .arg(QString::fromStdString(player), missing.join(", "));
}

// Both checks come before the first write to gameMng, so a position or combination refused here
// leaves the stored names and timer numbers as they were.
bool GameSetupDialog::saveSettings()
{
    const std::string fen = ui.fenLineEdit->text().trimmed().toStdString();
    const QString problem = startFenProblem(fen);
    if (!problem.isEmpty()) {
        refuse(problem);
        return false;
    }
    for (const PlayerSelectionWidget* side : {ui.m_whiteWidget, ui.m_blackWidget}) {
        const QString combination = combinationProblem(side->currentSelection().toStdString());
        if (!combination.isEmpty()) {
            refuse(combination);
            return false;
        }
    }

    gameMng.setHumanName(ui.m_blackWidget->humanName().toStdString(), Side::black);
    gameMng.setHumanName(ui.m_whiteWidget->humanName().toStdString(), Side::white);
    gameMng.setHumanCountryCode(ui.m_blackWidget->humanCountryCode().toStdString(), Side::black);
    gameMng.setHumanCountryCode(ui.m_whiteWidget->humanCountryCode().toStdString(), Side::white);
    gameMng.setHumanLogoPath(ui.m_blackWidget->humanLogo().toStdString(), Side::black);
    gameMng.setHumanLogoPath(ui.m_whiteWidget->humanLogo().toStdString(), Side::white);

    const std::string white = ui.m_whiteWidget->currentSelection().toStdString();
    const std::string black = ui.m_blackWidget->currentSelection().toStdString();
    int whiteTimer = ui.m_whiteWidget->getTimerId();
    int blackTimer = ui.m_blackWidget->getTimerId();

    const quorvel::TimeControllerRecord& record = gameMng.timeControllerRecord;
    if (record.multimode == quorvel::MultiType::multi) {
        // The map is keyed by player name: if one player has both sides, black's number replaces
        // white's in it, while the game still gets both numbers as arguments. Numbers outside 0 to
        // 9 leave the map alone.
        if (whiteTimer >= 0 && whiteTimer <= 9 && blackTimer >= 0 && blackTimer <= 9) {
            gameMng.playerTimerIdMap[white] = whiteTimer;
            gameMng.playerTimerIdMap[black] = blackTimer;
        }
    } else if (record.multimode != quorvel::MultiType::single) {
        // In the remaining modes, neither multi nor single, the sides have fixed timers: 0 for
        // white and 1 for black, whatever the player widgets returned. For single, the map is not
        // touched and the widgets' numbers go on unchanged.
        gameMng.playerTimerIdMap[white] = 0;
        gameMng.playerTimerIdMap[black] = 1;
        whiteTimer = 0;
        blackTimer = 1;
    }

    // The current game is kept only if every condition holds. With no game, another variant or a
    // tournament game, a new game is created even when changing only the players was chosen.
    quorvel::Game* game = WindowServices::currentMainGame();
    if (game && ui.newPlayerRB->isChecked() && game->getBoard() && game->getBoard()->variant == quorvel::chessVariant
        && !game->isGameTour()) {
        auto scene = WindowServices::instance ? qobject_cast<Scene*>(WindowServices::instance->mainScene()) : nullptr;
        // The scene makes the change and may decline it; the game gets the time control and timer
        // numbers only after that has succeeded.
        if (!scene || !scene->changePlayer(QString::fromStdString(white), QString::fromStdString(black))) {
            refuse(tr("The players cannot be changed!"));
            return false;
        }
        game->set(record, whiteTimer, blackTimer);
        CustomEventMng::doEmitCustomEvent(CustomEventType::gameSetupApplied, 0);
    } else {
        // Both managers are asked, and index and id number are drawn separately, so the two
        // numbers need not match.
        auto taken = [](int n) { return tourMng.getGameWithIdx(n) || gameMng.getGameWithIdx(n); };
        auto takenId = [](int n) { return tourMng.getGameWithIdNumber(n) || gameMng.getGameWithIdNumber(n); };
        const int idx = freeNumber(taken);
        const int idNumber = freeNumber(takenId);
        newGame = gameMng.createMatch(quorvel::chessVariant, quorvel::GameType::normal, idx, idNumber,
                                      quorvel::Game::NewGameType::plain, white, black, whiteTimer, blackTimer, fen,
                                      {}, nullptr, &gameMng.timeControllerRecord);
        // Saved even without a game, since the names and timers above are already in gameMng.
        if (!newGame) {
            gameMng.save();
            refuse(tr("The game cannot be created!"));
            return false;
        }
        CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, newGame->getIdx());
    }
    gameMng.save();
    return true;
}

void GameSetupDialog::swapPlayers()
{
    // Everything is read from both widgets before the first setup call, so no value comes from a
    // widget that already has the other side's player. Each name and country code is filed under
    // the index of the side it moves to: white's go to 0.
    const QString white = ui.m_whiteWidget->currentSelection();
    const QString black = ui.m_blackWidget->currentSelection();
    humanNames[0] = ui.m_whiteWidget->humanName().toStdString();
    humanCountryCodes[0] = ui.m_whiteWidget->humanCountryCode().toStdString();
    humanNames[1] = ui.m_blackWidget->humanName().toStdString();
    humanCountryCodes[1] = ui.m_blackWidget->humanCountryCode().toStdString();
    humanLogoPaths[0] = ui.m_blackWidget->humanLogo().toStdString();
    humanLogoPaths[1] = ui.m_whiteWidget->humanLogo().toStdString();
    ui.m_blackWidget->setup(white, QString::fromStdString(humanNames[0]), QString::fromStdString(humanCountryCodes[0]),
                         QString::fromStdString(humanLogoPaths[0]), Side::black);
    ui.m_whiteWidget->setup(black, QString::fromStdString(humanNames[1]), QString::fromStdString(humanCountryCodes[1]),
                         QString::fromStdString(humanLogoPaths[1]), Side::white);
    adjustSize();
}

void GameSetupDialog::addEngine()
{
    // exec returns only when the dialog is closed. Cancelled, it leaves the player boxes as they
    // are; accepted, both sides fill theirs again, as the engine list may have grown.
    AddEngineDialog dialog(this, nullptr, QString(), quorvel::Protocol::none, 0);
    if (dialog.exec() != QDialog::Accepted) return;
    ui.m_whiteWidget->setupComboBoxes();
    ui.m_blackWidget->setupComboBoxes();
    updateUi();
}
