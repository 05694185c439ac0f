// The plain-text report: result table, cross table and technical table.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>

#include "game/stats/elo.h"
#include "game/stats/tourstats.h"

namespace quorvel {

namespace {

// One digit after the point, rounded: 1 of 3 games is 33.333 and gives "33.3". The sign is left to
// the callers, since in the percent style it stands in the column heading.
std::string percentText(double value)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.1f", value);
    return buf;
}

// 1 win in 3 games reads "1", "33.3" or "1 33.3%", depending on the style. With a gameCount of 0
// the divisor becomes 1, so a player without games gets 0.0 instead of a division by zero.
std::string wdlCell(int32_t count, const TourPlayer& p, ScoreResultType type)
{
    const std::string pct = percentText(count * 100.0 / (p.gameCount == 0 ? 1 : p.gameCount));
    switch (type) {
    case ScoreResultType::percent: return pct;
    case ScoreResultType::performant: return std::to_string(count) + " " + pct + "%";
    default: return std::to_string(count);
    }
}

// score() is in half points, hence the factor 0.5. Two wins, a draw and a loss make 5 half points
// in 4 games: 5 * 0.5 * 100 / 4 = 62.5. The divisor is the sum of the three counts, not gameCount
// as in wdlCell.
std::string scoreCell(const TourPlayer& p, ScoreResultType type)
{
    const int32_t played = p.winCount + p.drawCount + p.lossCount;
    const std::string pct = percentText(p.score() * 0.5 * 100 / (played == 0 ? 1 : played));
    switch (type) {
    case ScoreResultType::percent: return pct;
    case ScoreResultType::performant: return p.scoreText + " " + pct + "%";
    default: return p.scoreText;
    }
}

// Only the percent style needs the sign in the heading; in the performant style each cell carries
// its own.
std::string scoreHeading(ScoreResultType type)
{
    return type == ScoreResultType::percent ? "score%" : "score";
}

// Text builder for the columns. Each call sets the width again, because a stream forgets setw
// after one output, while the alignment and the number format stay in force. Doubles show one
// digit, so 4 prints as "4.0". A value longer than its width is not cut but pushes the rest of the
// row to the right.
class Stream {
public:
    Stream() { out << std::fixed << std::setprecision(1); }

    template <typename T>
    Stream& right(int width, const T& value)
    {
        out << std::right << std::setw(width) << value;
        return *this;
    }
    template <typename T>
    Stream& left(int width, const T& value)
    {
        out << std::left << std::setw(width) << value;
        return *this;
    }
    // setw(0) means no padding, so separators and line ends keep their own length whichever
    // alignment was used last.
    template <typename T>
    Stream& operator<<(const T& value)
    {
        out << std::setw(0) << value;
        return *this;
    }
    std::string str() const { return out.str(); }

private:
    std::ostringstream out;
};

// The groups of players joined by finished games, each sorted by name;
// keys of the cross table are "white-black" and names may hold '-'.
std::vector<std::vector<std::string>> meetingGroups(const std::unordered_map<std::string, TourPlayer>& players,
                                                    const std::unordered_map<std::string, ScoreDetail>& cross)
{
    // Union-find over names: a player who is his own parent stands for a group, and at the start
    // each player is a group of one.
    std::unordered_map<std::string, std::string> parent;
    for (const auto& kv : players) parent[kv.first] = kv.first;
    // Finds the name that stands for the group and shortens the path on the way back, so later
    // lookups take fewer steps. The result refers into parent, which is why the loop below copies
    // both roots before it changes one.
    std::function<const std::string&(const std::string&)> root = [&](const std::string& name) -> const std::string& {
        std::string& up = parent[name];
        if (up != name) up = root(up);
        return up;
    };
    for (const auto& kv : cross) {
        const ScoreDetail& d = kv.second;
        // A pair whose games all lack a result does not join two groups.
        if (d.winCount + d.drawCount + d.lossCount == 0) continue;
        const std::string& key = kv.first;
        // Each dash is tried as the separator until both sides are known players. For "a-b-c" that
        // means "a" with "b-c" first, then "a-b" with "c"; the first split that fits is taken.
        for (size_t at = key.find('-'); at != std::string::npos; at = key.find('-', at + 1)) {
            const std::string a = key.substr(0, at), b = key.substr(at + 1);
            if (!players.count(a) || !players.count(b)) continue;
            const std::string ra = root(a), rb = root(b);
            if (ra != rb) parent[ra] = rb;
            break;
        }
    }
    // Which name stands for a group depends on the order of the hash maps. Sorting the names
    // within a group and then the groups themselves makes the result independent of that.
    std::map<std::string, std::vector<std::string>> byRoot;
    for (const auto& kv : players) byRoot[root(kv.first)].push_back(kv.first);
    std::vector<std::vector<std::string>> groups;
    for (auto& kv : byRoot) {
        std::sort(kv.second.begin(), kv.second.end());
        groups.push_back(std::move(kv.second));
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

}  // namespace

// Copies the players into the estimator's table, lets Elo work there and takes the figures back.
// Other data, such as the win counts, stays untouched. After a stop it still writes back whatever
// the table holds; the caller then sees the cleared flag and returns an empty text.
void TourStats::computeElos(const std::atomic<bool>* keepRunning)
{
    // The estimator works on its own table; the results go back by name.
    EloTable table;
    table.players.reserve(playerMap.size());
    for (const auto& kv : playerMap) {
        const TourPlayer& p = kv.second;
        EloPlayer e;
        e.name = p.name;
        e.gameCount = p.gameCount;
        e.gramma = p.gramma;
        e.nextgramma = p.nextgramma;
        e.velo = p.velo;
        e.veloSaved = p.veloSaved;
        e.variance = p.veloVariance;
        e.minusError = p.veloMinus;
        e.plusError = p.veloPlus;
        e.elo = p.elo;
        e.eloPlus = p.eloPlus;
        e.eloMinus = p.eloMinus;
        e.eloOffset = p.eloOffset;
        e.eloValue = p.eloValue;
        e.eloPlusValue = p.eloPlusValue;
        e.eloMinusValue = p.eloMinusValue;
        table.players.push_back(e);
    }
    table.matchDetailMap = matchDetailMap;

    // The object is not used again: the estimating happens in its constructor, and the results are
    // read from table right after.
    Elo elo(&table, keepRunning);

    for (const auto& e : table.players) {
        auto it = playerMap.find(e.name);
        if (it == playerMap.end()) continue;
        TourPlayer& p = it->second;
        p.gramma = e.gramma;
        p.nextgramma = e.nextgramma;
        p.velo = e.velo;
        p.veloSaved = e.veloSaved;
        p.veloVariance = e.variance;
        p.veloMinus = e.minusError;
        p.veloPlus = e.plusError;
        p.elo = e.elo;
        p.eloPlus = e.eloPlus;
        p.eloMinus = e.eloMinus;
        // Cleared instead of copied back, because createTournamentStats works out the offset anew
        // once all ratings are in place.
        p.eloOffset = 0;
        p.eloValue = e.eloValue;
        p.eloPlusValue = e.eloPlusValue;
        p.eloMinusValue = e.eloMinusValue;
    }
    matchDetailMap = std::move(table.matchDetailMap);
}

// The order of the steps matters: ratings, score texts and offsets go into playerMap first,
// because ranking is a copy of the players taken after that. A stop returns an empty text but does
// not undo what was already written to the maps. The progress number starts at 0 and grows by one
// with each message.
std::string TourStats::createTournamentStats(ProgressFunc progress, const std::atomic<bool>* keepRunning)
{
    auto running = [keepRunning]() { return !keepRunning || keepRunning->load(); };
    int64_t step = 0;
    auto report = [&](const char* text) {
        if (progress) progress(step++, text);
    };

    const size_t n = playerMap.size();
    const bool full = n <= fullReportPlayers;

    // Ratings
    if (calcElo && full) {
        report("Calculating Elo for players (take time if the list is large)...");
        computeElos(keepRunning);
        if (!running()) return std::string();
    }

    // Score texts: with any odd draw count every text shows a half.
    report("Calculating results...");
    bool anyHalf = false;
    for (const auto& kv : playerMap)
        if (kv.second.drawCount % 2 != 0) anyHalf = true;
    for (auto& kv : playerMap) {
        TourPlayer& p = kv.second;
        const int32_t points = p.score();
        // Points are halves: 3 wins and 1 draw give 7, so 7 / 2 = 3 and the odd draw count adds
        // ".5". An even draw count gets ".0" as soon as some player has a half, so that the
        // decimals line up.
        if (points > 0) {
            p.scoreText = std::to_string(points / 2);
            if (anyHalf) p.scoreText += (p.drawCount % 2 != 0) ? ".5" : ".0";
        }
        if (!running()) return std::string();
    }

    // Rating offset: tie the named player's shown rating to eloOffset.
    if (calcElo) {
        // With eloOffset 2800 and the named player at 35, the offset is 2765 and he is shown at
        // 2800. If no player has that name, eloOffset itself is added to everyone's rating.
        int32_t offset = eloOffset;
        for (const auto& kv : playerMap) {
            if (!running()) return std::string();
            if (kv.second.name == eloOffsetName) {
                offset = eloOffset - kv.second.elo;
                break;
            }
        }
        for (auto& kv : playerMap) kv.second.eloOffset = offset;
    }

    // Ranking
    report("Sorting...");
    std::vector<TourPlayer> ranking = getTourPlayerList();
    int W = 0;
    int64_t F = 0;
    for (const auto& p : ranking) {
        W = std::max(W, static_cast<int>(p.name.size()));
        F += p.faultLossCount;
    }
    // Higher rating first, then more points, then fewer losses. The loop above gives all players
    // the same offset, so raw ratings sort like the shown ones. Players equal in all three come in
    // no fixed order.
    std::sort(ranking.begin(), ranking.end(), [](const TourPlayer& a, const TourPlayer& b) {
        if (a.elo != b.elo) return a.elo > b.elo;
        if (a.score() != b.score()) return a.score() > b.score();
        return a.lossCount < b.lossCount;
    });
    report("Sorted");

    // With columns of width 8 the table takes 5 + (W + 2) + 5 + 24 + 8 + 17 = W + 61 characters,
    // so the rule is one dash longer. The wider performant columns run past it.
    const std::string rule = std::string(static_cast<size_t>(W) + 62, '-') + "\n";
    // The performant style puts two figures into one cell, such as "12 40.0%", and so needs a
    // wider column.
    const int C = wdlType == ScoreResultType::performant ? 16 : 8;
    const int S = scoreType == ScoreResultType::performant ? 16 : 8;
    const std::string pctMark = wdlType == ScoreResultType::percent ? "%" : "";

    Stream out;

    // Result table
    out << "Result:" << "\n" << rule;
    out << "  #  ";
    out.left(W + 2, "name") << "games";
    out.right(C, "wins" + pctMark).right(C, "draws" + pctMark).right(C, "losses" + pctMark);
    out.right(S, scoreHeading(scoreType)) << "    elo    +    -" << "\n";

    int i = 0;
    for (const auto& p : ranking) {
        out.right(3, ++i) << ". ";
        out.left(W + 2, p.name).right(5, p.gameCount);
        out.right(C, wdlCell(p.winCount, p, wdlType))
            .right(C, wdlCell(p.drawCount, p, wdlType))
            .right(C, wdlCell(p.lossCount, p, wdlType));
        out.right(S, scoreCell(p, scoreType));
        // A rating of -10000 or less leaves the last three columns empty. The offset is added only
        // here, for display; elo itself stays as estimated.
        if (p.elo > -10000) out.right(7, p.elo + p.eloOffset).right(5, p.eloPlus).right(5, p.eloMinus);
        out << "\n";
        if (!running()) return std::string();
    }

    if (calcElo && full) {
        const auto groups = meetingGroups(playerMap, crossTable);
        // A single group means that finished games link all players, directly or through others.
        // If A met only B and C met only D, there are two groups and the note appears.
        if (groups.size() > 1) {
            out << "\nNote: these groups of players never met, not even through others; Elo compares only within a "
                   "group:\n";
            for (size_t g = 0; g < groups.size(); g++) {
                out << "  group " << g + 1 << ": ";
                for (size_t k = 0; k < groups[g].size(); k++) out << (k ? ", " : "") << groups[g][k];
                out << "\n";
            }
        }
    }

    if (!full) {
        // Large fields: the result table alone, and the big tables are freed.
        out << "\n";
        engineStatsMap.clear();
        crossTable.clear();
        matchDetailMap.clear();
        report("All done! Prepair for showing...");
        return out.str();
    }

    // Cross table
    report("Create crosstable...");
    out << "\nCross table:\n" << rule;
    // The mark styles need room for the longest string and a space before it: 14 marks give a
    // width of 15, while up to 9 marks fit the minimum of 10.
    size_t V = 10;
    if (crosstableScore == 1 || crosstableScore == 2) {
        for (const auto& kv : crossTable) {
            const std::string& marks = crosstableScore == 1 ? kv.second.finishedResults : kv.second.allResults;
            V = std::max(V, marks.size() + 1);
        }
    }
    const int vw = static_cast<int>(V);

    out << "  #  ";
    out.left(W + 2, "name").right(S, scoreHeading(scoreType)).right(8, "games");
    for (size_t j = 1; j <= n; j++) out.right(vw, j);
    out << "\n";

    i = 0;
    for (const auto& p : ranking) {
        out.right(3, ++i) << ". ";
        out.left(W + 2, p.name).right(S, scoreCell(p, scoreType)).right(8, p.gameCount);
        // Columns follow the same ranking as the rows, so the number above a column is the rank of
        // that opponent and the "x" cells form the diagonal.
        for (const auto& q : ranking) {
            if (!running()) return std::string();
            if (q.name == p.name) {
                out.right(vw, "x");
                continue;
            }
            const ScoreDetail d = scoreBetweenPlayers(p.name, q.name);
            if (crosstableScore == 1) {
                out.right(vw, d.finishedResults);
            } else if (crosstableScore == 2) {
                out.right(vw, d.allResults);
            } else if (!d.finishedResults.empty()) {
                // Points from the row player's side: 3 wins and 1 draw make (6 + 1) * 0.5 = 3.5.
                out.right(vw, (2 * d.winCount + d.drawCount) * 0.5);
            } else {
                // Without a finished game there are no points to show, and allResults holds at
                // most "-" marks.
                out.right(vw, d.allResults);
            }
        }
        out << "\n";
    }

    // Technical table
    report("Create Tech Table...");
    out << "\nTech:\n" << rule
        << "\nTech (average nodes, depths, time/m per move, others per game), counted for computing moves "
           "only, ignored moves with zero nodes:\n";
    out << "  #  ";
    out.left(W + 2, "name").right(9, "nodes/m").right(12, "NPS").right(9, "depth/m").right(9, "time/m");
    out.right(9, "moves").right(9, "time");
    if (F != 0) out.right(9, "#fails");
    out << "\n";

    report("Create Engine Table...");
    i = 0;
    for (const auto& p : ranking) {
        // The lookup adds a zero entry for a player without figures. Such entries change nothing
        // in the totals further down.
        const EngineTechStats& s = engineStatsMap[p.name];
        // At least 1, so that a player without counted moves or games gets zeros and no division
        // by zero.
        const int64_t M = s.moveCount > 0 ? s.moveCount : 1;
        const int64_t G = s.gameCount > 0 ? s.gameCount : 1;
        const double T = s.timeTotal;
        const int64_t q = s.nodeTotal / M;

        out.right(3, ++i) << ". ";
        out.left(W + 2, p.name);
        // Rounds to the nearest thousand: 1499 nodes per move show as "1K", 1500 as "2K".
        out.right(9, std::to_string((q + 500) / 1000) + "K");
        // A total below 0.1 seconds counts as 0.1, which keeps the speed finite when no time was
        // recorded.
        out.right(12, static_cast<int64_t>(s.nodeTotal / std::max(T, 0.1)));
        out.right(9, static_cast<double>(s.depthTotal) / M).right(9, T / M);
        out.right(9, static_cast<double>(s.moveCount) / G).right(9, T / G);
        if (F != 0) {
            if (p.faultLossCount != 0) out.right(9, p.faultLossCount);
            else out << std::string(9, ' ');
        }
        out << "\n";
        if (!running()) return std::string();
    }

    int64_t N = 0, D = 0, Mt = 0, Gt = 0;
    double Tt = 0;
    // The totals run over the engine map and not the ranking, so an engine without a player entry
    // counts too.
    for (const auto& kv : engineStatsMap) {
        N += kv.second.nodeTotal;
        D += kv.second.depthTotal;
        Mt += kv.second.moveCount;
        Gt += kv.second.gameCount;
        Tt += kv.second.timeTotal;
    }
    const int64_t M = Mt > 0 ? Mt : 1;
    const int64_t G = Gt > 0 ? Gt : 1;
    out << "     ";
    out.left(W + 2, "all ---");
    out.right(9, std::to_string(N / (M * 1024)) + "K");
    out.right(12, static_cast<int64_t>(N / std::max(Tt, 0.1)));
    out.right(9, static_cast<double>(D) / M).right(9, Tt / M);
    out.right(9, static_cast<double>(Mt) / G).right(9, Tt / G);
    if (F != 0) out.right(9, F);
    out << "\n";

    report("All done! Prepair for showing...");
    return out.str();
}

}  // namespace quorvel
