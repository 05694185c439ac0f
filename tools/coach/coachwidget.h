#pragma once
// The "Coach" dock: has the moves of the main game judged by an engine of
// the shared pool (each new move, the move shown, or all moves in turn),
// looks them up in the opening books, and shows the verdict of the move on
// the board with its scores, lines, a per-side summary and the gap chart.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base/move.h"
#include "engine/toolengines/enginewatch.h"
#include "game/base/timecontroller.h"
#include "uikit/widgets/panelwidget.h"

class BasicChartWidget;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTimer;
class QToolButton;

namespace quorvel {
class Analyser;
class BoardCore;
class Game;
}  // namespace quorvel

// A score as the settings write scores ("unit_pawn", "white_view").
QString score2String(int score, bool mate, bool whiteSide);

class CoachWidget : public PanelWidget {
    Q_OBJECT
public:
    using Factory = std::function<quorvel::Analyser*(const std::string& engineName)>;

    explicit CoachWidget(QWidget* parent = nullptr);
    ~CoachWidget() override;

    // The third argument is not used.
    void coach(quorvel::Game* game, int ply, int = 0);
    // The number of analysers set up, -1 when none.
    int coachInit();
    void reCoach(bool all);
    void updateShowingChart();
    void languageChange() override;

    bool isAllMovesOn() const { return allMoves; }
    // What the engine did when it ended a run or was restarted; empty otherwise.
    QString engineMessage() const { return engineText; }
    int allMovesPly() const { return runPly; }
    quorvel::TimeControllerRecord& coachTimeControl() { return timeControl; }
    BasicChartWidget* chartWidget() const { return chart; }

public slots:
    void on_coachBtn_clicked(bool checked = false);
    void on_coachAllBtn_clicked(bool checked = false);
    void on_setupBtn_clicked(bool checked = false);
    void onCustomEvent(CustomEvent event) override;
    void updateUI();

signals:
    void signalRunNextCoach();
    void signalRequestUpdateUI();

private:
    struct Form {
        QLabel* iconLabel = nullptr;
        QLabel* infoLabel = nullptr;
        QCheckBox* modeCheckBox = nullptr;
        QToolButton* coachBtn = nullptr;
        QToolButton* coachAllBtn = nullptr;
        QToolButton* setupBtn = nullptr;
        QSplitter* splitter = nullptr;
        QPlainTextEdit* plainTextEdit = nullptr;
    } ui;

    void buildForm();
    void onModeToggled(bool on);
    void onCoachUpdated(bool done);
    void runNextCoach();
    void startAllMoves(quorvel::Game* game);
    void stopAllMoves();
    void lookUpBooks(quorvel::Game* game, int ply);
    void repaintChart();
    bool coachesMover(quorvel::Game* game) const;
    bool dockVisible() const;
    // The engine by the tools' rule, while a check is under way or waited for.
    void watchEngine();

    bool allMoves = false;
    int runPly = 0;
    int runGameId = -1;
    BasicChartWidget* chart = nullptr;
    std::unique_ptr<quorvel::BoardCore> bookBoard;
    quorvel::TimeControllerRecord timeControl;
    Factory factory;
    quorvel::EngineRunGuard engineGuard;
    QString engineText;
    QTimer* watchTimer = nullptr;
    bool waitingForEngine = false;      // the ply runPly waits for a ready engine
};
