#pragma once
// The "Strings, stats" dock: for each engine of the main game its name, every
// JSON table it sent and its text lines, rebuilt from the players whenever
// one of them sends something new. An engine may send hundreds of lines a
// second: per (kind, player) the first one rebuilds at once and the rest of
// the next 10 ms give one more rebuild when that time is up.
#include <QMutex>
#include <QWidget>

#include <array>
#include <map>
#include <string>

#include "engine/jsontable/extjsontable.h"
#include "game/base/gametypes.h"
#include "uikit/events/customeventmng.h"

class QScrollArea;
class QVBoxLayout;

class StatsWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatsWidget(QWidget* parent = nullptr);
    ~StatsWidget() override;

    void showData();
    void clear();
    void showHtmlString(const QString& text);
    void showJsonTable(const std::string& name, const quorvel::ExtJsonTable& table);

    QVBoxLayout* contentsLayout() const { return verticalLayout_2; }

    // Rebuilds asked by engine output, per score kind (benches and tests read them).
    std::array<int, 5> rebuildsByType{};

public slots:
    void onEval(int playerId, quorvel::EngineScoreType type, int);
    void onCustomEvent(CustomEvent event);

private:
    struct Throttle {
        bool cooling = false;   // a rebuild of this kind ran less than 10 ms ago
        bool dirty = false;     // more output came while cooling
    };

    bool acceptsEval(int playerId, quorvel::EngineScoreType type) const;
    void coolDown(int key, int playerId, quorvel::EngineScoreType type);

    std::map<int, Throttle> throttles;   // by kind | player id << 8, while cooling
    QMutex mutex;
    QVBoxLayout* verticalLayout = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
};
