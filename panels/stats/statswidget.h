#pragma once
// The "Strings, stats" dock: for each engine of the main game its name, every
// JSON table it sent and its text lines, rebuilt from the players whenever
// one of them sends something new.
#include <QMutex>
#include <QWidget>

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

public slots:
    void onEval(int playerId, quorvel::EngineScoreType type, int);
    void onCustomEvent(CustomEvent event);

private:
    QMutex mutex;
    QVBoxLayout* verticalLayout = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
};
