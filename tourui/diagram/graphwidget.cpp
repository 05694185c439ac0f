/*
 * Turns the match list into a picture: a circle of players joined by lines for a round robin, rows
 * of pairs for a Swiss, a bracket for a knockout. A data-changed signal on GraphCtrlWidget is
 * passed on to GraphWidget, whose slot_setupData computes scores and positions under the mutex and
 * then asks for a repaint; paintEvent draws from those results. The circle uses items and lines,
 * the other two use rounds. Scores are counted in half points throughout, 2 for a win and 1 for a
 * draw.
 */
#include "tourui/diagram/graphwidget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/configs/configmng.h"
#include "game/tourmng/tourmng.h"

using namespace quorvel;

namespace {

QString u(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

void GItem::drawItem(QPainter& painter) const
{
    // The box is 220 by 20 and centred on (x, y). The score takes 30 pixels at one end, and the
    // name gets 178 of the rest.
    const QRectF box(x - 110, y - 10, 220, 20);
    painter.fillRect(box, QColor("#CCCCCC"));
    const QRectF scoreBox = scoreLeft ? QRectF(x - 110, y - 10, 30, 20) : QRectF(x + 80, y - 10, 30, 20);
    painter.fillRect(scoreBox, winner ? QColor("#00BB00") : QColor("#BBBB00"));
    // The score is in half points: 5 gives 5 / 2 = 2 and an odd remainder, so "2.5" is drawn.
    if (!empty) painter.drawText(scoreBox, Qt::AlignCenter, QString("%1%2").arg(score / 2).arg(score % 2 ? ".5" : ""));

    QString text = u(name);
    const int elo = configMng.getElo(name);
    if (elo > 0) text += ", " + QString::number(elo);
    const QRectF nameBox(scoreLeft ? x - 74 : x - 104, y - 10, 178, 20);
    painter.drawText(nameBox, Qt::AlignTop | (scoreLeft ? Qt::AlignRight : Qt::AlignLeft), text);
    painter.drawRect(box);
}

void GItemPair::add(const MatchRecordRow& record)
{
    // The first record fixes which player is first and which is second. Later games may have the
    // colours reversed, so the results below are matched by name and not by position.
    if (first.name.empty() && second.name.empty()) {
        first.setPlayer(record.players[0]);
        second.setPlayer(record.players[1]);
        round = record.round;
    }
    switch (record.result.result) {
    // An unplayed game adds no points, but its record has already given the pair its names and
    // round.
    case ResultType::noresult: break;
    case ResultType::draw:
        first.score += 1;
        second.score += 1;
        break;
    default: {
        // Player 0 plays Black; a "0-1" is his win.
        const bool blackWins = record.result.result == ResultType::loss;
        // Example: the pair was opened as A, B and this record has B as Black. A loss result is
        // then a win for B, so black refers to second, which gets the 2 half points.
        GItem& black = first.name == record.players[0] ? first : second;
        GItem& white = &black == &first ? second : first;
        (blackWins ? black : white).score += 2;
        break;
    }
    }
}

void GItemPair::adjust()
{
    // Puts the leader first; the knockout layout relies on this when it takes first.name as the
    // player who goes on. On equal scores the order stays and both are marked as winners, which
    // includes a pair at 0-0.
    if (first.score < second.score) std::swap(first, second);
    first.winner = true;
    second.winner = first.score == second.score;
}

void GItemPair::setupXY(double x_, double y_)
{
    x = x_;
    y = y_;
    first.x = x;
    first.y = y;
    second.x = x;
    // The boxes are 20 high, so a step of 24 leaves a gap of 4 between the two players.
    second.y = y + 24;
}

void GItemPair::drawItem(QPainter& painter) const
{
    first.drawItem(painter);
    second.drawItem(painter);
}

GItemRound::~GItemRound()
{
    // The round owns its pairs through this vector; pairMap holds the same pointers for look-up
    // and must not delete them.
    for (GItemPair* pair : pairs) delete pair;
}

QString GItemRound::stringKey(const std::string& a, const std::string& b)
{
    // The greater name goes first, so colours do not matter: A against B and B against A both give
    // "B-A".
    return a > b ? u(a) + "-" + u(b) : u(b) + "-" + u(a);
}

void GItemRound::add(const MatchRecordRow& record)
{
    const QString key = stringKey(record.players[0], record.players[1]);
    auto it = pairMap.find(key);
    GItemPair* pair = nullptr;
    if (it == pairMap.end()) {
        pair = new GItemPair();
        pairMap[key] = pair;
        pairs.push_back(pair);
    } else {
        pair = it->second;
    }
    pair->add(record);
}

void GItemRound::sortByOrder()
{
    std::sort(pairs.begin(), pairs.end(), [](const GItemPair* a, const GItemPair* b) { return a->order < b->order; });
}

GraphWidget::GraphWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(800, 800);
    connect(this, &GraphWidget::signalDataChanged, this, &GraphWidget::slot_setupData);
}

GraphWidget::~GraphWidget()
{
    clearItemMap();
    // The round-robin items are owned by this map and are separate from the rounds freed above.
    for (auto& entry : items) delete entry.second;
}

void GraphWidget::clearItemMap()
{
    for (auto& entry : rounds) delete entry.second;
    rounds.clear();
}

void GraphWidget::slot_setupData()
{
    // A copy of the match list: the tick changes records while we draw.
    const std::vector<MatchRecordRow> rows = tourMng.getMatchRecordRows();
    const std::vector<std::string> participants = tourMng.getParticipantList();
    {
        // paintEvent takes the same mutex, so it cannot draw from structures that are half
        // rebuilt. The lock ends before the repaint is requested.
        QMutexLocker locker(&mutex);
        tourType = static_cast<int>(tourMng.type);
        hasParticipants = !participants.empty();
        switch (tourMng.type) {
        case TourType::roundRobin: setupData_roundrobin(participants, rows); break;
        case TourType::knockout: setupData_knockout(rows); break;
        case TourType::swiss: setupData_swiss(rows); break;
        default: break;   // a gauntlet has no diagram
        }
    }
    update();
}

void GraphWidget::setupData_roundrobin(const std::vector<std::string>& participants,
                                       const std::vector<MatchRecordRow>& rows)
{
    const int side = std::max(800, 2 * radius + 460);
    // Resized before rect() is read further down, because the line ends are computed from the
    // widget's centre.
    setFixedSize(side, side);
    for (auto& entry : items) delete entry.second;
    items.clear();
    lines.clear();

    const int n = static_cast<int>(participants.size());
    if (n == 0) return;
    const double step = 6.283185308 / n;
    for (int i = 0; i < n; ++i) {
        const std::string& s = participants[static_cast<size_t>(i)];
        // A repeated name keeps its first place on the circle. Indexes are positions in the
        // participant list, so a duplicate leaves a gap in them.
        if (items.count(s)) continue;
        auto* item = new GItem();
        item->index = i;
        item->setPlayer(s);
        item->score = 0;
        item->winner = true;
        // Player 0 sits at the left and the rest follow at equal steps. As y grows downwards, the
        // order runs left, bottom, right, top: with 8 players, number 2 is at the bottom and
        // number 4 at the right.
        item->angle = 3.141592654 - i * step;
        item->y = 0;
        // Players on the right half, 2 to 5 of 8, are turned by their own angle. The others are
        // turned half a circle less and placed at -radius, which keeps their names from standing
        // upside down. In both halves the score end of the box faces the centre.
        if (i >= n / 4 && i < 3 * n / 4) {
            item->x = radius;
            item->rotation = item->angle;
            item->scoreLeft = true;
        } else {
            item->x = -radius;
            item->rotation = item->angle - 3.141592654;
            item->scoreLeft = false;
        }
        items[s] = item;
    }

    const QRect rc = rect();
    const QPointF c((rc.right() - rc.left()) / 2, (rc.bottom() - rc.top()) / 2);
    // Boxes are 220 wide and centred at the radius, so 110 less is their inner edge, where the
    // lines end.
    const double r2 = radius - 110;
    auto pointAt = [&c, r2](double angle) { return QPointF(c.x() + r2 * std::cos(angle), c.y() + r2 * std::sin(angle)); };
    // One hashed look-up of both players per record: scores and lines
    // together.
    std::unordered_map<std::string, GItem*> byName(items.begin(), items.end());
    for (const MatchRecordRow& r : rows) {
        const auto black = byName.find(r.players[0]);
        const auto white = byName.find(r.players[1]);
        const ResultType result = r.result.result;
        if (black != byName.end()) {
            if (result == ResultType::draw) black->second->score += 1;
            else if (result == ResultType::loss) black->second->score += 2;
        }
        if (white != byName.end()) {
            if (result == ResultType::win) white->second->score += 2;
            else if (result == ResultType::draw) white->second->score += 1;
        }
        // A record with one unknown player still counts for the other one's score, but gets no
        // line.
        if (black == byName.end() || white == byName.end()) continue;
        const int a = black->second->index, b = white->second->index;
        // The smaller index goes in the low 16 bits and the larger above them, so both colour
        // orders share one line: players 2 and 5 give 2 + (5 << 16) = 327682. Indexes must stay
        // below 32768 to fit an int.
        const int key = std::min(a, b) + (std::max(a, b) << 16);
        GLine& line = lines[key];
        if (line.games == 0) {
            line.first = pointAt(white->second->angle);
            line.second = pointAt(black->second->angle);
        }
        ++line.games;
        if (result == ResultType::noresult) ++line.unfinished;
    }
}

void GraphWidget::collectData(const std::vector<MatchRecordRow>& rows)
{
    clearItemMap();
    for (const MatchRecordRow& r : rows) {
        // A reference to the map's slot: a new round number inserts a null pointer, which the next
        // line replaces in place.
        GItemRound*& round = rounds[r.round];
        if (!round) round = new GItemRound();
        round->add(r);
    }
    // Runs after the last record has been added, since the leader of a pair is not known until its
    // games are summed.
    for (auto& entry : rounds) {
        for (GItemPair* pair : entry.second->pairs) pair->adjust();
    }
}

void GraphWidget::setupData_swiss(const std::vector<MatchRecordRow>& rows)
{
    collectData(rows);
    if (rounds.empty()) {
        setFixedSize(1470, 800);
        return;
    }
    double y = 30;
    for (auto& entry : rounds) {
        GItemRound* round = entry.second;
        round->y = y;
        y += 20;
        for (size_t j = 0; j < round->pairs.size(); ++j) {
            // Four pairs to a row, 270 apart. Pair 5 (j = 5) lands in column 1 of the second row,
            // at x = 270 + 120 = 390 and 70 below the first row.
            if (j > 0 && j % 4 == 0) y += 70;
            round->pairs[j]->setupXY(static_cast<double>((j % 4) * 270 + 120), y);
        }
        y = static_cast<int>(y + 80);
    }
    setFixedSize(1470, y > 750 ? static_cast<int>(y) + 50 : 800);
}

// Links a pair to the pairs of the round before from which its players came, found by their
// leader's name, so adjust() must have run. They get consecutive places: if counter is 2 and both
// are found, the first player's pair gets order 2, the second's gets 3, and counter becomes 4.
void GraphWidget::orderPreviousRounds(int round, GItemPair* pair)
{
    auto it = rounds.find(round - 1);
    if (it == rounds.end()) return;
    GItemRound* previous = it->second;
    int found = 0;
    for (GItemPair* q : previous->pairs) {
        if (q->first.name == pair->first.name) {
            q->next = pair->order;
            q->order = previous->counter;
            ++found;
        } else if (q->first.name == pair->second.name) {
            q->next = pair->order;
            q->order = previous->counter + 1;
            ++found;
        }
    }
    previous->counter += found;
}

bool GraphWidget::setXYNextRound(int round, int order, int y) const
{
    auto it = rounds.find(round);
    if (it == rounds.end()) return false;
    for (GItemPair* pair : it->second->pairs) {
        if (pair->order != order) continue;
        // A negative x marks a pair not placed yet. One that has a position keeps it, so the first
        // caller decides.
        if (pair->x < 0) {
            pair->setupXY(xByCol(round), y);
            return true;
        }
        return false;
    }
    return false;
}

void GraphWidget::setupData_knockout(const std::vector<MatchRecordRow>& rows)
{
    collectData(rows);
    if (rounds.empty()) return;
    for (auto& entry : rounds) entry.second->counter = 0;

    // Runs from the last round back, because the order within a round follows from the round after
    // it. Pairs that no later pair has claimed take the next free numbers.
    for (auto it = rounds.rbegin(); it != rounds.rend(); ++it) {
        GItemRound* round = it->second;
        for (GItemPair* pair : round->pairs) {
            if (pair->order < 0) pair->order = round->counter++;
        }
        // Sorting comes before the links are made, so the earlier round is numbered from top to
        // bottom in the same sequence and bracket lines do not cross needlessly.
        round->sortByOrder();
        for (GItemPair* pair : round->pairs) orderPreviousRounds(it->first, pair);
    }

    double y = 30;
    bool lowest = true;
    for (auto& entry : rounds) {
        GItemRound* round = entry.second;
        // The lowest round is stacked 70 apart. Later rounds get their heights from it, so the
        // rounds must be visited in ascending order.
        if (lowest) {
            for (GItemPair* pair : round->pairs) {
                pair->setupXY(120, y);
                y += 70;
            }
            lowest = false;
        }
        for (size_t k = 0; k < round->pairs.size(); ++k) {
            const GItemPair* r = round->pairs[k];
            if (r->next < 0) continue;
            // A pair of the next round is centred between its two feeders: heights 30 and 100 give
            // 65. With a single feeder it takes that one's height. The second feeder also gets
            // here, but setXYNextRound leaves the placed pair alone.
            int target = static_cast<int>(r->y);
            for (size_t m = k + 1; m < round->pairs.size(); ++m) {
                if (round->pairs[m]->next == r->next) {
                    target = static_cast<int>((r->y + round->pairs[m]->y) / 2);
                    break;
                }
            }
            setXYNextRound(entry.first + 1, r->next, target);
        }
    }
    setFixedSize(std::max(800, static_cast<int>(rounds.size()) * 270 + 120), std::max(800, static_cast<int>(y + 50)));
}

void GraphWidget::paintEvent(QPaintEvent*)
{
    // Gives up this repaint instead of waiting when the data is being rebuilt; slot_setupData
    // calls update() once it has released the lock.
    if (!mutex.tryLock()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    if (hasParticipants) {
        switch (tourType) {
        case static_cast<int>(TourType::roundRobin): drawRoundrobin(painter); break;
        case static_cast<int>(TourType::knockout): drawKnockout(painter); break;
        case static_cast<int>(TourType::swiss):
        case static_cast<int>(TourType::gauntlet): drawSwiss(painter); break;
        default: break;
        }
    }
    mutex.unlock();
}

void GraphWidget::drawRoundrobin(QPainter& painter)
{
    auto pen = [](Qt::GlobalColor color) { return QPen(QBrush(color), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin); };
    const QPen black = pen(Qt::black), green = pen(Qt::green), blue = pen(Qt::blue);
    for (const auto& entry : lines) {
        const GLine& line = entry.second;
        // Green means that the games between the two are finished, black that none is, and blue
        // that some are: 1 unfinished out of 4 gives blue.
        painter.setPen(line.unfinished == 0 ? green : line.unfinished == line.games ? black : blue);
        painter.drawLine(QPoint(static_cast<int>(line.first.x()), static_cast<int>(line.first.y())),
                         QPoint(static_cast<int>(line.second.x()), static_cast<int>(line.second.y())));
    }
    painter.setPen(black);
    const QRect rc = rect();
    const QPointF c((rc.right() - rc.left()) / 2, (rc.bottom() - rc.top()) / 2);
    for (const auto& entry : items) {
        // A fresh transform per item, so rotations do not add up. A point is first rotated and
        // then moved to the centre, which carries the item from (±radius, 0) to its place on the
        // circle.
        QTransform transform;
        transform.translate(c.x(), c.y());
        transform.rotateRadians(entry.second->rotation);
        painter.setTransform(transform);
        entry.second->drawItem(painter);
    }
    painter.resetTransform();
}

void GraphWidget::drawSwiss(QPainter& painter)
{
    const QPen blue(QBrush(Qt::darkBlue), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen black(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    for (const auto& entry : rounds) {
        const GItemRound* round = entry.second;
        painter.setPen(blue);
        // Rounds count from 0 in the data and from 1 on screen.
        const int number = round->pairs.empty() ? entry.first : round->pairs.front()->round;
        painter.drawText(QPoint(10, static_cast<int>(round->y)), tr("Round %1").arg(number + 1));
        painter.setPen(black);
        for (const GItemPair* pair : round->pairs) pair->drawItem(painter);
    }
}

void GraphWidget::drawKnockout(QPainter& painter)
{
    if (rounds.empty()) return;
    for (const auto& entry : rounds) {
        for (const GItemPair* pair : entry.second->pairs) pair->drawItem(painter);
    }
    for (const auto& entry : rounds) {
        for (const GItemPair* p : entry.second->pairs) {
            if (p->next < 0) continue;
            auto next = rounds.find(p->round + 1);
            // next is used as an index into the sorted pairs of the following round, so it is
            // checked against their number before the access.
            if (next == rounds.end() || p->next >= static_cast<int>(next->second->pairs.size())) continue;
            const GItemPair* e = next->second->pairs[static_cast<size_t>(p->next)];
            // The line ends at the box in the next pair that bears the leader's name, which may be
            // either one, since adjust() has put that pair's own leader first.
            const GItem& t = e->first.name == p->first.name ? e->first : e->second;
            drawKnockoutConnectLine(painter, p->first.point_right(), t.point_left());
        }
    }
}

void GraphWidget::drawKnockoutConnectLine(QPainter& painter, QPointF from, QPointF to)
{
    // Three strokes make the elbow: across to half way, up or down to the target's height, then
    // across to the target.
    const double middle = (from.x() + to.x()) / 2;
    painter.drawLine(from, QPointF(middle, from.y()));
    painter.drawLine(QPointF(middle, from.y()), QPointF(middle, to.y()));
    painter.drawLine(QPointF(middle, to.y()), to);
}

GraphCtrlWidget::GraphCtrlWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    top->addStretch();
    layout->addLayout(top);
    scrollArea = new QScrollArea(this);
    // The graph sets a fixed size for itself, so the area cannot stretch or shrink it and shows
    // scroll bars when it does not fit.
    scrollArea->setWidgetResizable(true);
    graphWidget = new GraphWidget();
    graphWidget->setGeometry(0, 0, 703, 390);
    // The scroll area takes ownership of the graph, which was created without a parent.
    scrollArea->setWidget(graphWidget);
    layout->addWidget(scrollArea);
    resize(705, 414);
    connect(this, &GraphCtrlWidget::signalDataChanged, graphWidget, &GraphWidget::signalDataChanged);
}
