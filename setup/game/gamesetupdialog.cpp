#include "setup/game/gamesetupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSizeGrip>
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
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "setup/engines/engineoveraloptionwidget.h"
#include "setup/game/playerselectionwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"

using quorvel::Side;

namespace {

// The resource picture, or the theme's icon of that name where the project
// has none.
QIcon iconOr(const QString& resource, const char* freedesktop)
{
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
        for (QRadioButton* b : {newGameTabRB, newGameRB, newPlayerRB}) b->setEnabled(false);
    }

    connect(editWidget, &EditWidget::signalDataChanged, this, &GameSetupDialog::updateUi);
    connect(fenLineEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) return;
        const QSignalBlocker blocker(editWidget);
        editWidget->setupStartingFen(text);
    });
    if (isChess960()) {
        connect(chess960PositionSelectorWidget, &Chess960PositionSelectorWidget::signalDataChanged, this, [this]() {
            {
                const QSignalBlocker blocker(editWidget);
                editWidget->setupStartingFen(chess960PositionSelectorWidget->selectedFenString());
            }
            updateFenBox();
        });
    }
    connect(m_whiteWidget, &PlayerSelectionWidget::signalHeightChanged, this, [this]() { adjustSize(); });
    connect(m_blackWidget, &PlayerSelectionWidget::signalHeightChanged, this, [this]() { adjustSize(); });
    connect(m_addBtn, &QToolButton::clicked, this, &GameSetupDialog::addEngine);
    connect(m_swapToolButton, &QToolButton::clicked, this, &GameSetupDialog::swapPlayers);
    connect(settingsBtn, &QToolButton::clicked, this, [this]() {
        accept();
        if (result() == QDialog::Accepted) {
            CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 0);
        }
    });
    connect(okBtn, &QPushButton::clicked, this, &GameSetupDialog::accept);
    connect(newGameTabRB, &QRadioButton::clicked, this, &GameSetupDialog::updateUi);
    connect(newGameRB, &QRadioButton::clicked, this, &GameSetupDialog::updateUi);
    connect(newPlayerRB, &QRadioButton::clicked, this, [this]() {
        if (newPlayerRB->isChecked()) editCheckBox->setChecked(false);
        updateUi();
    });
    connect(editCheckBox, &QCheckBox::clicked, this, &GameSetupDialog::updateUi);

    timeControlWidget->setupTimeController(TimeControlWidget::purposeGame, &gameMng.timeControllerRecord);

    for (Side side : {Side::black, Side::white}) {
        const int s = side == Side::white ? 1 : 0;
        humanNames[s] = gameMng.getHumanName(side);
        humanCountryCodes[s] = gameMng.getHumanCountryCode(side);
        humanLogoPaths[s] = gameMng.getHumanLogoPath(side);
    }
    for (Side side : {Side::black, Side::white}) {
        const int s = side == Side::white ? 1 : 0;
        QString selection;
        if (quorvel::Game* game = WindowServices::currentMainGame()) {
            if (const quorvel::Player* player = game->getPlayer(side)) {
                selection = QString::fromStdString(player->getName());
            }
        }
        PlayerSelectionWidget* widget = side == Side::white ? m_whiteWidget : m_blackWidget;
        widget->setup(selection, QString::fromStdString(humanNames[s]), QString::fromStdString(humanCountryCodes[s]),
                      QString::fromStdString(humanLogoPaths[s]), side);
    }
    connect(timeControlWidget, &TimeControlWidget::signalTypeChanged, m_whiteWidget,
            &PlayerSelectionWidget::updateForTimer);
    connect(timeControlWidget, &TimeControlWidget::signalTypeChanged, m_blackWidget,
            &PlayerSelectionWidget::updateForTimer);

    updateUi();
    m_whiteWidget->playerComboBox->setFocus();
    QTimer::singleShot(100, this, [this]() { adjustSize(); });
}

GameSetupDialog::~GameSetupDialog() = default;

void GameSetupDialog::buildForm()
{
    setModal(true);
    setSizeGripEnabled(true);
    setWindowIcon(iconOr(":/engine@2x.png", "games-config-options"));
    resize(678, 735);

    label_2 = new QLabel(this);
    newGameTabRB = new QRadioButton(this);
    newGameTabRB->setObjectName("newGameTabRB");
    newGameTabRB->setChecked(true);
    newGameRB = new QRadioButton(this);
    newGameRB->setObjectName("newGameRB");
    newPlayerRB = new QRadioButton(this);
    newPlayerRB->setObjectName("newPlayerRB");
    editCheckBox = new QCheckBox(this);
    editCheckBox->setObjectName("editCheckBox");
    auto choices = new QHBoxLayout;
    choices->addWidget(label_2);
    choices->addWidget(newGameTabRB);
    choices->addWidget(newGameRB);
    choices->addWidget(newPlayerRB);
    choices->addStretch();
    choices->addWidget(editCheckBox);

    chess960PositionSelectorFrame = new QFrame(this);
    chess960PositionSelectorFrame->setObjectName("chess960PositionSelectorFrame");
    chess960PositionSelectorFrame->setMinimumHeight(200);
    chess960PositionSelectorWidget = new Chess960PositionSelectorWidget(chess960PositionSelectorFrame);
    chess960PositionSelectorWidget->setObjectName("chess960PositionSelectorWidget");
    auto frameLayout = new QVBoxLayout(chess960PositionSelectorFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(chess960PositionSelectorWidget);

    m_whiteWidget = new PlayerSelectionWidget(this);
    m_whiteWidget->setObjectName("m_whiteWidget");
    m_swapToolButton = new QToolButton(this);
    m_swapToolButton->setObjectName("m_swapToolButton");
    m_swapToolButton->setText("...");
    m_swapToolButton->setIcon(IconLookup::icon(":/swapH@2x.png"));
    m_addBtn = new QToolButton(this);
    m_addBtn->setObjectName("m_addBtn");
    m_addBtn->setIcon(IconLookup::icon(":/plus@2x.png"));
    m_blackWidget = new PlayerSelectionWidget(this);
    m_blackWidget->setObjectName("m_blackWidget");
    auto playerButtons = new QHBoxLayout;
    playerButtons->addWidget(m_swapToolButton);
    playerButtons->addWidget(m_addBtn);
    playerButtons->addStretch();

    auto overall = new EngineOveralOptionWidget(this);
    overall->setup(&gameMng);
    overalOptionWidget = overall;
    overalOptionWidget->setObjectName("overalOptionWidget");
    timeControlWidget = new TimeControlWidget(this);
    timeControlWidget->setObjectName("timeControlWidget");
    // No fixed least heights here or above: one below the fields' own lets a
    // short screen squeeze them over each other.

    settingsBtn = new QToolButton(this);
    settingsBtn->setObjectName("settingsBtn");
    settingsBtn->setText("...");
    settingsBtn->setIcon(iconOr(":/settings@2x.png", "configure"));
    settingsBtn->setStyleSheet("border: 0px");
    okBtn = new QPushButton(this);
    okBtn->setObjectName("okBtn");
    okBtn->setDefault(true);
    okBtn->setAutoDefault(true);
    auto bottom = new QHBoxLayout;
    bottom->addWidget(settingsBtn);
    bottom->addStretch();
    bottom->addWidget(okBtn);

    auto leftFrame = new QFrame(this);
    leftFrame->setObjectName("leftFrame");
    auto left = new QVBoxLayout(leftFrame);
    left->setContentsMargins(0, 0, 0, 0);
    left->addLayout(choices);
    left->addWidget(chess960PositionSelectorFrame);
    left->addWidget(m_whiteWidget);
    left->addLayout(playerButtons);
    left->addWidget(m_blackWidget);
    left->addWidget(overalOptionWidget);
    left->addWidget(timeControlWidget, 1);
    left->addLayout(bottom);

    rightFrame = new QFrame(this);
    rightFrame->setObjectName("rightFrame");
    label = new QLabel(rightFrame);
    fenLineEdit = new QLineEdit(rightFrame);
    fenLineEdit->setObjectName("fenLineEdit");
    fenLineEdit->setClearButtonEnabled(true);
    editWidget = new EditWidget(rightFrame);
    editWidget->setObjectName("editWidget");
    auto fenRow = new QHBoxLayout;
    fenRow->addWidget(label);
    fenRow->addWidget(fenLineEdit, 1);
    auto right = new QVBoxLayout(rightFrame);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(fenRow);
    right->addWidget(editWidget, 1);

    auto whole = new QHBoxLayout(this);
    whole->addWidget(leftFrame);
    whole->addWidget(rightFrame, 1);
    languageChange();
}

void GameSetupDialog::languageChange()
{
    setWindowTitle(tr("Game setup"));
    label_2->setText(tr("New:"));
    newGameTabRB->setText(tr("game && tab"));
    newGameTabRB->setToolTip(tr("Create a new game and a new tab"));
    newGameRB->setText(tr("game"));
    newGameRB->setToolTip(tr("Create a new game on the current tab"));
    newPlayerRB->setText(tr("players"));
    newPlayerRB->setToolTip(tr("Change players only"));
    editCheckBox->setText(tr("Edit starting board"));
    settingsBtn->setToolTip(tr("General settings"));
    okBtn->setText(tr("OK"));
    label->setText(tr("FEN:"));
}

void GameSetupDialog::updateUi()
{
    rightFrame->setVisible(editCheckBox->isChecked());
    chess960PositionSelectorFrame->setVisible(isChess960() && !editCheckBox->isChecked()
                                              && !newPlayerRB->isChecked());
    okBtn->setEnabled(editWidget->isBoardValid());
    editCheckBox->setEnabled(!newPlayerRB->isChecked());
    updateFenBox();
    adjustSize();
}

void GameSetupDialog::updateFenBox()
{
    const QSignalBlocker blocker(fenLineEdit);
    fenLineEdit->setText(isChess960() ? chess960PositionSelectorWidget->selectedFenString()
                                      : editWidget->getFenString());
}

void GameSetupDialog::accept()
{
    if (saveSettings()) QDialog::accept();
}

void GameSetupDialog::refuse(const QString& text)
{
    QMessageBox::warning(this, windowTitle(), text);
}

QString GameSetupDialog::startFenProblem(const std::string& fen) const
{
    if (fen.empty()) return QString();   // the variant's start position
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::createBoard(quorvel::chessVariant));
    if (!board) return tr("The start position cannot be set up!");
    if (!board->isFenValid(fen)) return tr("Invalid FEN: %1").arg(QString::fromStdString(fen));
    board->newGame(fen);
    if (!board->isValid()) return tr("Invalid position: %1").arg(QString::fromStdString(fen));
    const Side other = board->side == Side::white ? Side::black : Side::white;
    if (board->isIncheck(other)) return tr("The side not to move is in check: %1").arg(QString::fromStdString(fen));
    return QString();
}

bool GameSetupDialog::saveSettings()
{
    const std::string fen = fenLineEdit->text().trimmed().toStdString();
    const QString problem = startFenProblem(fen);
    if (!problem.isEmpty()) {
        refuse(problem);
        return false;
    }

    gameMng.setHumanName(m_blackWidget->humanName().toStdString(), Side::black);
    gameMng.setHumanName(m_whiteWidget->humanName().toStdString(), Side::white);
    gameMng.setHumanCountryCode(m_blackWidget->humanCountryCode().toStdString(), Side::black);
    gameMng.setHumanCountryCode(m_whiteWidget->humanCountryCode().toStdString(), Side::white);
    gameMng.setHumanLogoPath(m_blackWidget->humanLogo().toStdString(), Side::black);
    gameMng.setHumanLogoPath(m_whiteWidget->humanLogo().toStdString(), Side::white);

    const std::string white = m_whiteWidget->currentSelection().toStdString();
    const std::string black = m_blackWidget->currentSelection().toStdString();
    int whiteTimer = m_whiteWidget->getTimerId();
    int blackTimer = m_blackWidget->getTimerId();

    const quorvel::TimeControllerRecord& record = gameMng.timeControllerRecord;
    if (record.multimode == quorvel::MultiType::multi) {
        if (whiteTimer >= 0 && whiteTimer <= 9 && blackTimer >= 0 && blackTimer <= 9) {
            gameMng.playerTimerIdMap[white] = whiteTimer;
            gameMng.playerTimerIdMap[black] = blackTimer;
        }
    } else if (record.multimode != quorvel::MultiType::single) {
        gameMng.playerTimerIdMap[white] = 0;
        gameMng.playerTimerIdMap[black] = 1;
        whiteTimer = 0;
        blackTimer = 1;
    }

    quorvel::Game* game = WindowServices::currentMainGame();
    if (game && newPlayerRB->isChecked() && game->getBoard() && game->getBoard()->variant == quorvel::chessVariant
        && !game->isGameTour()) {
        auto scene = WindowServices::instance ? qobject_cast<Scene*>(WindowServices::instance->mainScene()) : nullptr;
        if (!scene || !scene->changePlayer(QString::fromStdString(white), QString::fromStdString(black))) {
            refuse(tr("The players cannot be changed!"));
            return false;
        }
        game->set(record, whiteTimer, blackTimer);
        CustomEventMng::doEmitCustomEvent(CustomEventType::gameSetupApplied, 0);
    } else {
        auto taken = [](int n) { return tourMng.getGameWithIdx(n) || gameMng.getGameWithIdx(n); };
        auto takenId = [](int n) { return tourMng.getGameWithIdNumber(n) || gameMng.getGameWithIdNumber(n); };
        const int idx = freeNumber(taken);
        const int idNumber = freeNumber(takenId);
        newGame = gameMng.createMatch(quorvel::chessVariant, quorvel::GameType::normal, idx, idNumber,
                                      quorvel::Game::NewGameType::plain, white, black, whiteTimer, blackTimer, fen,
                                      {}, nullptr, &gameMng.timeControllerRecord);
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
    const QString white = m_whiteWidget->currentSelection();
    const QString black = m_blackWidget->currentSelection();
    humanNames[0] = m_whiteWidget->humanName().toStdString();
    humanCountryCodes[0] = m_whiteWidget->humanCountryCode().toStdString();
    humanNames[1] = m_blackWidget->humanName().toStdString();
    humanCountryCodes[1] = m_blackWidget->humanCountryCode().toStdString();
    humanLogoPaths[0] = m_blackWidget->humanLogo().toStdString();
    humanLogoPaths[1] = m_whiteWidget->humanLogo().toStdString();
    m_blackWidget->setup(white, QString::fromStdString(humanNames[0]), QString::fromStdString(humanCountryCodes[0]),
                         QString::fromStdString(humanLogoPaths[0]), Side::black);
    m_whiteWidget->setup(black, QString::fromStdString(humanNames[1]), QString::fromStdString(humanCountryCodes[1]),
                         QString::fromStdString(humanLogoPaths[1]), Side::white);
    adjustSize();
}

void GameSetupDialog::addEngine()
{
    AddEngineDialog dialog(this, nullptr, QString(), quorvel::Protocol::none, 0);
    if (dialog.exec() != QDialog::Accepted) return;
    m_whiteWidget->setupComboBoxes();
    m_blackWidget->setupComboBoxes();
    updateUi();
}
