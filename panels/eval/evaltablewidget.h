#pragma once
// What one engine is doing: its side, an engine selector, threads and hash,
// the search speed, its button options, its special information and the
// evaluation table of its lines. Bound to one computer player of a game, or
// to none. Engine output arrives as signals; bursts are coalesced per kind
// into one refresh every 10 ms.
#include <QMutex>
#include <QString>

#include <array>
#include <set>

#include "core/base/enums.h"
#include "game/base/gametypes.h"
#include "panels/eval/checkmaingame.h"
#include "uikit/events/customeventmng.h"
#include "uikit/widgets/basicwidget.h"

class ClickableLabel;
class EvalDelegate;
class EvalTableModel;
class EvalTableView;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSpinBox;
class QTableView;
class QTextBrowser;
class QToolButton;
struct EvalTableRecord;

namespace quorvel {
class BoardCore;
class CompPlayer;
class Game;
}

class EvalTableWidget : public BasicWidget, public CheckMainGame {
    Q_OBJECT
public:
    EvalTableWidget(bool anyGame, QWidget* parent = nullptr);
    ~EvalTableWidget() override;

    void setPlayer(quorvel::Game* game, quorvel::CompPlayer* player, quorvel::Side side, bool withIcon);
    void removePlayer();
    quorvel::CompPlayer* getPlayer() const;
    void detachToRemove();
    void remove();
    void copyToClipboard() const;
    void copyPGNToClipboard() const;
    static QString speedToString(int nodesPerSecond);
    QString getPlainText() const;
    // The height the status line a running engine shows adds to the table
    // while it is hidden; 0 while it shows.
    int hiddenStatusHeight() const;

    void updateUI();
    void setupByEngineName();
    void setupEngineComboBox();
    void onEngineChanged();
    // Sends an option to the bound engine while it is idle: at once when it
    // is, else when its search ends; an analysis is stopped for it and goes
    // on afterwards.
    void sendOption(const QString& name, int value);
    void createEngineBtnList();
    bool hasSpecialText() const;
    bool isCurrentPlayerValid() const;
    void setupPlayerIcon(quorvel::ChessVariant variant, quorvel::Side side);
    void showSpecialColumns();
    void setupForMoveStats();
    void refresh_resizeToFitTableView();
    void setupTableViewFontSize();
    void setupBriefTooltips();
    void flipShowPVBoard();
    void updatePvBoard(int row);

    const bool anyGame;
    bool showExtraButtons = false;
    int playerIdNumber = -1;
    std::set<int> pendingEvals;
    int evalCount = 0;
    int tooltipCountdown = 0;
    // Evaluations taken (table refreshes), in all and per score type; read
    // by the benches.
    int refreshCount = 0;
    std::array<int, 5> refreshesByType{};

signals:
    void signalClose(EvalTableWidget* widget);
    void signalAddEvalWidget();
    void signalEval(int playerIdNumber, quorvel::EngineScoreType est, int value);

public slots:
    void onEval(int playerIdNumber, quorvel::EngineScoreType est, int value);
    void clear();
    void colorPickup();
    void onCustomEvent(CustomEvent event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void languageChange() override;

private:
    struct Form {
        QFrame* frame = nullptr;
        ClickableLabel* colorLabel = nullptr;
        QLabel* sideLabel = nullptr;
        QCheckBox* activeCheckBox = nullptr;
        QComboBox* engineComboBox = nullptr;
        QSpinBox* coreSpinBox = nullptr;
        QSpinBox* hashSizeSpinBox = nullptr;
        QLabel* infoLabel = nullptr;
        QComboBox* funcComboBox = nullptr;
        QCheckBox* statsCheckBox = nullptr;
        QToolButton* addEngineBtn = nullptr;
        QToolButton* pvBoardBtn = nullptr;
        QToolButton* copyBtn = nullptr;
        QToolButton* m_reloadEnginesBtn = nullptr;
        QToolButton* settingsBtn = nullptr;
        QToolButton* closeBtn = nullptr;
        QFrame* textLine = nullptr;
        QTextBrowser* textBrowser = nullptr;
        QFrame* moveStatsLine = nullptr;
        QTableView* moveStatsTableView = nullptr;
        QFrame* tableViewLine = nullptr;
        EvalTableView* tableView = nullptr;
    } ui;

    void buildForm();
    void coalesceEval(int id, quorvel::EngineScoreType type, int value);
    QString threadsOptionName;
    QString hashOptionName;

    // The widget's own: the bound game and player and the table record.
    mutable QMutex bindingMutex;
    QMutex recordMutex;
    EvalDelegate* delegate = nullptr;
    EvalTableModel* model = nullptr;
    EvalTableRecord* tableRecord = nullptr;
    quorvel::BoardCore* pvBoard = nullptr;

    bool controlsFollowEngine = false;
};
