#pragma once
// One evaluation panel per engine of the watched game, in a splitter: the
// tables are made and bound as the players change, and each engine-score
// signal goes to the table of the player that sent it. Where the panel is
// wide enough the tables stand side by side, so a second engine costs the
// board beside the panel no height.
#include <QList>
#include <QMap>
#include <QMutex>

#include <map>

#include "core/base/enums.h"
#include "game/base/gametypes.h"
#include "panels/eval/checkmaingame.h"
#include "uikit/widgets/panelwidget.h"

class EvalTableWidget;
class QSplitter;

namespace quorvel {
class CompPlayer;
}

class EvalWidget : public PanelWidget, public CheckMainGame {
    Q_OBJECT
public:
    EvalWidget(bool boundToGame, QWidget* parent = nullptr);
    ~EvalWidget() override;

    void playersChanged(bool keepUnchanged);
    void playersChanged(quorvel::Game* game, bool keepUnchanged);
    void addEngine(quorvel::Game* game, quorvel::CompPlayer* player, quorvel::Side side);
    void removePlayers();
    void _removePlayers(bool detach);
    void clear();
    void languageChange() override;
    // The least height once every table shows the status line of a running
    // engine: a dock kept this tall does not grow as a game starts.
    int leastHeightInPlay() const;

    const bool boundToGame;
    std::map<quorvel::CompPlayer*, quorvel::Side> playerSides;
    QMap<int, EvalTableWidget*> tables;
    QList<EvalTableWidget*> widgetsToDelete;

public slots:
    void onEval(int idNumber, quorvel::EngineScoreType type, int value);
    void onCustomEvent(CustomEvent event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Form {
        QSplitter* splitter = nullptr;
        EvalTableWidget* mainEvalWidget = nullptr;
    } ui;

    void arrangeTables();
    void onTableClosed(EvalTableWidget* table);
    void deleteDetachedLater();
    QMutex widgetMutex;
};
