#pragma once
// The tournament diagram: a round robin as a circle of participants joined
// by one line per pair, a Swiss tournament as rows of pairings round under
// round, a knockout as a bracket. Rebuilt from a copy of the match list.
#include <QMutex>
#include <QPointF>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QPainter;
class QScrollArea;

namespace quorvel {
struct MatchRecordRow;
}

struct GItem {
    int index = 0;
    std::string name;
    double x = 0, y = 0;
    double angle = 0, rotation = 0;
    int score = 0;   // half points
    bool scoreLeft = false;
    bool winner = true;
    bool empty = true;

    void setPlayer(const std::string& player)
    {
        name = player;
        empty = player.empty();
    }
    QPointF point_left() const { return QPointF(x - 110, y); }
    QPointF point_right() const { return QPointF(x + 110, y); }
    void drawItem(QPainter& painter) const;
};

struct GItemPair {
    GItem first, second;
    int order = -1;
    int next = -1;
    int round = 0;
    double x = -1, y = -1;

    void add(const quorvel::MatchRecordRow& record);
    void adjust();
    void setupXY(double x, double y);
    void drawItem(QPainter& painter) const;
};

struct GItemRound {
    ~GItemRound();
    std::map<QString, GItemPair*> pairMap;
    std::vector<GItemPair*> pairs;
    double y = 0;
    int counter = 0;

    void add(const quorvel::MatchRecordRow& record);
    void sortByOrder();
    static QString stringKey(const std::string& a, const std::string& b);
};

struct GLine {
    QPointF first, second;
    int games = 0;
    int unfinished = 0;
};

class GraphWidget : public QWidget {
    Q_OBJECT
public:
    explicit GraphWidget(QWidget* parent = nullptr);
    ~GraphWidget() override;

    // The pieces of one rebuild, public for the tests of the layouts.
    void clearItemMap();
    void collectData(const std::vector<quorvel::MatchRecordRow>& rows);
    void setupData_roundrobin(const std::vector<std::string>& participants,
                              const std::vector<quorvel::MatchRecordRow>& rows);
    void setupData_swiss(const std::vector<quorvel::MatchRecordRow>& rows);
    void setupData_knockout(const std::vector<quorvel::MatchRecordRow>& rows);
    void orderPreviousRounds(int round, GItemPair* pair);
    bool setXYNextRound(int round, int order, int y) const;
    int xByCol(int column) const { return column * 270 + 120; }

    const int radius = 300;
    std::map<int, GItemRound*> rounds;
    std::map<std::string, GItem*> items;
    std::map<int, GLine> lines;
    // The tournament's type and participants at the last rebuild.
    int tourType = 4;
    bool hasParticipants = false;

signals:
    void signalDataChanged();

public slots:
    void slot_setupData();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawRoundrobin(QPainter& painter);
    void drawSwiss(QPainter& painter);
    void drawKnockout(QPainter& painter);
    static void drawKnockoutConnectLine(QPainter& painter, QPointF from, QPointF to);

    QMutex mutex;
};

// The diagram's page: the widget in a scroll area.
class GraphCtrlWidget : public QWidget {
    Q_OBJECT
public:
    explicit GraphCtrlWidget(QWidget* parent = nullptr);

    GraphWidget* graphWidget = nullptr;
    QScrollArea* scrollArea = nullptr;

signals:
    void signalDataChanged();
};
