/*
 * Estimates ratings and error bars for the players of a table from their colour-split results.
 * Control runs through calElo: virtual draws are added, strengths are fitted in repeated passes,
 * the curvature of the likelihood gives first error bars, and a scan over a rating grid replaces
 * them before scaling and rounding. The steps share the table behind stats and the opponent lists,
 * which addPrior builds and the later steps read, so it must come first. The cancel flag is polled
 * between steps and inside the long loops; when a poll finds it cleared, the remaining steps are
 * skipped.
 */
#include "game/stats/elo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "game/stats/ratingdistribution.h"

namespace quorvel {

namespace {

// (ln 10 / 400)^2: the rating scale's factor on the curvature.
const double ratingScaleSquared = 3.3136863190489995e-05;

// Reaching this cap is not reported: the strengths of the last pass are used as they are.
const int maxPasses = 10000;

// The floor is about 2.2e-308, with a logarithm near -708, so a practically impossible result
// costs much but stays finite. With minus infinity in all cells, LogNormalize would subtract
// infinity from infinity.
double lnProb(double p)
{
    // A probability that rounds to zero at the far ends of the grid must not
    // turn the whole distribution into NaN.
    return std::log(std::max(p, std::numeric_limits<double>::min()));
}

}  // namespace

Elo::Elo(EloTable* table, const std::atomic<bool>* keepRunningFlag)
    : keepRunning(keepRunningFlag)
{
    calElo(table);
}

void Elo::calElo(EloTable* table)
{
    // Without a table, stats keeps its old value, null in a new object. The other steps read stats
    // unchecked, so they need a table set here first.
    if (!table) return;
    stats = table;
    playerCount = stats->players.size();

    resolution = 1001;
    minValue = -1500.0;
    maxValue = 1500.0;
    eloScale = 1.0;
    confidence = 0.95;
    advantage = 32.8;
    drawElo = 97.3;

    addPrior(2.0);
    if (!running()) return;

    minorizationMaximization(0, 0, 1e-5);
    if (!running()) return;
    computeVariance();

    // This is the slope of the expected score between equal players, white advantage aside,
    // relative to the plain logistic curve. With drawElo 97.3, x is about 0.571 and the factor
    // about 0.9255, so a fitted 100 becomes 92.55 and is reported as 93.
    const double x = std::pow(10.0, -drawElo / 400.0);
    eloScale = 4 * x / ((1 + x) * (1 + x));
    if (!running()) return;

    exactDist();
    if (!running()) return;

    // velo and the raw errors stay unscaled because getPlayerDist and logLikelihood work on the
    // scale of the fit.
    for (auto& p : stats->players) {
        p.eloValue = p.velo * eloScale;
        p.eloPlusValue = p.plusError * eloScale;
        p.eloMinusValue = p.minusError * eloScale;
        // std::lround: halves away from zero, so -12.5 gives -13.
        p.elo = static_cast<int32_t>(std::lround(p.eloValue));
        p.eloPlus = static_cast<int32_t>(std::lround(p.eloPlusValue));
        p.eloMinus = static_cast<int32_t>(std::lround(p.eloMinusValue));
        p.eloOffset = 0;
    }
}

// Field names say which colour won, so turning the view swaps the player's colour but not the
// winner's: 3 in q's whiteWinsAsBlack are games p won with white, giving wWp = 3.
Elo::PairCounts Elo::countsOf(const MatchDetail& d, bool turned)
{
    PairCounts c;
    c.g = d.gameCount;
    if (!turned) {
        c.wWp = d.whiteWinsAsWhite;
        c.dWp = d.drawsAsWhite;
        c.lWp = d.blackWinsAsWhite;
        c.wWq = d.whiteWinsAsBlack;
        c.dWq = d.drawsAsBlack;
        c.lWq = d.blackWinsAsBlack;
        c.vW = d.virtualDrawsAsWhite;
        c.vB = d.virtualDrawsAsBlack;
    } else {
        // Only q's view is stored: turn it round to p's.
        c.wWp = d.whiteWinsAsBlack;
        c.dWp = d.drawsAsBlack;
        c.lWp = d.blackWinsAsBlack;
        c.wWq = d.whiteWinsAsWhite;
        c.dWq = d.drawsAsWhite;
        c.lWq = d.blackWinsAsWhite;
        c.vW = d.virtualDrawsAsBlack;
        c.vB = d.virtualDrawsAsWhite;
    }
    return c;
}

Elo::PairCounts Elo::getMatchDetail(const EloPlayer& p, const EloPlayer& q) const
{
    const auto& map = stats->matchDetailMap;
    auto it = map.find(p.name + "-" + q.name);
    if (it != map.end()) return countsOf(it->second, false);
    it = map.find(q.name + "-" + p.name);
    if (it != map.end()) return countsOf(it->second, true);
    return PairCounts();
}

// A key cannot simply be cut at its first dash: "a-b-c" is tried as "a" with "b-c" and as "a-b"
// with "c", and a split counts when both halves are known names. The pointers lead into the map
// and hold until their entries are erased.
std::vector<Elo::KeyPair> Elo::keyPairs() const
{
    std::unordered_map<std::string, std::vector<size_t>> byName;
    for (size_t i = 0; i < playerCount; ++i) byName[stats->players[i].name].push_back(i);
    std::vector<KeyPair> keys;
    keys.reserve(stats->matchDetailMap.size());
    for (auto& entry : stats->matchDetailMap) {
        const std::string& key = entry.first;
        for (size_t dash = key.find('-'); dash != std::string::npos; dash = key.find('-', dash + 1)) {
            const auto p = byName.find(key.substr(0, dash));
            if (p == byName.end()) continue;
            const auto q = byName.find(key.substr(dash + 1));
            if (q == byName.end()) continue;
            for (size_t pi : p->second)
                for (size_t qi : q->second)
                    if (pi != qi) keys.push_back({&entry.second, pi, qi});
        }
    }
    return keys;
}

// Copies the counts, virtual draws included, so the prior must already be in the table.
void Elo::buildPairs(const std::vector<KeyPair>& keys)
{
    // The table does not change during the fit: each pair is looked up once.
    // A pair's own key wins over the turned view of the other.
    std::unordered_map<uint64_t, const MatchDetail*> stored;
    stored.reserve(keys.size());
    // The code is unique because q is below playerCount: with 10 players, the pair 3, 7 becomes 37
    // and is split again by division and remainder.
    for (const KeyPair& k : keys) stored[static_cast<uint64_t>(k.p) * playerCount + k.q] = k.detail;
    opponents.assign(playerCount, std::vector<Opponent>());
    for (const auto& entry : stored) {
        const size_t p = static_cast<size_t>(entry.first / playerCount);
        const size_t q = static_cast<size_t>(entry.first % playerCount);
        opponents[p].push_back({q, countsOf(*entry.second, false)});
        // Without a key that starts with q, q gets the mirrored counts here. Adding them although
        // that key exists would count the games twice for q.
        if (!stored.count(static_cast<uint64_t>(q) * playerCount + p))
            opponents[q].push_back({p, countsOf(*entry.second, true)});
    }
    // The hash map's order is arbitrary and floating-point sums depend on order, so sorting keeps
    // results repeatable.
    for (auto& list : opponents)
        std::sort(list.begin(), list.end(), [](const Opponent& a, const Opponent& b) { return a.index < b.index; });
}

const std::vector<Elo::Opponent>& Elo::opponentsOf(size_t p) const
{
    static const std::vector<Opponent> none;
    return p < opponents.size() ? opponents[p] : none;
}

// The virtual draws keep a player with nothing but wins or losses at a finite rating; otherwise
// his best strength would be infinite or zero.
void Elo::addPrior(double priorValue)
{
    prior = priorValue;
    playerCount = stats->players.size();
    // Starting from zero lets the same table be rated again without piling one prior on another.
    for (auto& entry : stats->matchDetailMap) {
        entry.second.virtualDrawsAsWhite = 0;
        entry.second.virtualDrawsAsBlack = 0;
    }
    if (!running()) return;

    // Each player with games spreads his prior over the pairs he is in, in
    // the share of their games: a key "p-q" gets p's share and q's.
    const std::vector<KeyPair> keys = keyPairs();
    // With prior 2 and 10 games, the share is 2 / 4 / 10 = 0.05 per game. Five games against one
    // opponent then add 0.25 virtual draws for each colour.
    auto share = [this, priorValue](size_t i) {
        const int32_t games = stats->players[i].gameCount;
        return games > 0 ? priorValue / 4 / games : 0.0;
    };
    for (const KeyPair& k : keys) {
        MatchDetail& d = *k.detail;
        for (size_t i : {std::min(k.p, k.q), std::max(k.p, k.q)}) {
            const double x = share(i);
            if (x == 0) continue;
            const double v = d.gameCount * x;
            d.virtualDrawsAsWhite += v;
            d.virtualDrawsAsBlack += v;
        }
    }
    if (!running()) return;
    buildPairs(keys);
}

void Elo::minorizationMaximization(int, int, double epsilon)
{
    // Both switches are always off here: the advantage and the draw
    // parameter stay at their fixed values.
    thetaW = std::pow(10.0, advantage / 400.0);
    thetaD = std::pow(10.0, drawElo / 400.0);

    for (auto& p : stats->players) {
        p.gramma = 1;
        p.nextgramma = 0;
        p.velo = p.veloSaved = p.variance = p.minusError = p.plusError = 0;
    }

    for (int pass = 0; pass < maxPasses; ++pass) {
        if (!running()) return;
        updateGammas();
        if (!running()) return;
        // At 1e-5, two successive strengths differ by a factor of about 1.00002 at most, which is
        // roughly 0.0035 rating points.
        if (getDifference() < epsilon) break;
    }

    if (playerCount == 0) return;
    double sum = 0;
    for (auto& p : stats->players) {
        p.velo = 400 * std::log10(p.gramma);
        sum += p.velo;
    }
    // The model fixes strength ratios only, so the zero point is free; subtracting the mean puts
    // it at the average player.
    const double mean = sum / static_cast<double>(playerCount);
    for (auto& p : stats->players) p.velo -= mean;
}

void Elo::updateGammas()
{
    auto& players = stats->players;
    for (size_t p = 0; p < playerCount; ++p) {
        double numerator = 0, denominator = 0;
        const double gp = players[p].gramma;
        if (!running()) return;
        for (const Opponent& o : opponentsOf(p)) {
            const size_t q = o.index;
            const PairCounts& c = o.counts;
            const double gq = q < p ? players[q].gramma : players[q].nextgramma;
            // A draw counts in full, like a win, because the model's draw probability is
            // proportional to win probability times loss probability. For the same reason draws
            // appear in both denominator terms of their colour: one win, one draw and one loss
            // with white add 2 here and weight each white term with 2.
            numerator += c.wWp + c.dWp + c.vW + c.lWq + c.dWq + c.vB;
            denominator += (c.wWp + c.dWp + c.vW) * thetaW / (thetaW * gp + thetaD * gq)
                         + (c.dWp + c.lWp + c.vW) * thetaD * thetaW / (thetaD * thetaW * gp + gq)
                         + (c.wWq + c.dWq + c.vB) * thetaD / (thetaD * gp + thetaW * gq)
                         + (c.dWq + c.lWq + c.vB) / (thetaW * thetaD * gq + gp);
        }
        // A player without any result against the others has nothing to fit:
        // it keeps its strength instead of becoming 0/0.
        players[p].nextgramma = denominator > 0 ? numerator / denominator : gp;
    }
    // Afterwards gramma holds the new strengths and nextgramma the former ones, the two that
    // getDifference compares. A cancelled pass returns before this and leaves gramma untouched.
    for (auto& p : players) std::swap(p.gramma, p.nextgramma);
}

// Dividing by the sum makes the change independent of the strength's size: 1.0 against 1.1 gives
// 0.1 / 2.1, about 0.048.
double Elo::getDifference() const
{
    double diff = 0;
    for (const auto& p : stats->players) {
        const double sum = p.gramma + p.nextgramma;
        if (sum > 0) diff = std::max(diff, std::fabs(p.gramma - p.nextgramma) / sum);
    }
    return diff;
}

// Takes the curvature in each player's own rating with the others held fixed. Strengths are
// rebuilt from velo because the mean has been subtracted since the last pass.
void Elo::computeVariance()
{
    auto& players = stats->players;
    thetaW = std::pow(10.0, advantage / 400.0);
    thetaD = std::pow(10.0, drawElo / 400.0);
    for (auto& p : players) p.gramma = std::pow(10.0, p.velo / 400.0);

    for (size_t p = 0; p < playerCount; ++p) {
        const double gp = players[p].gramma;
        double h = 0;
        if (!running()) return;
        for (const Opponent& o : opponentsOf(p)) {
            const PairCounts& c = o.counts;
            const double gq = players[o.index].gramma;
            const double a = thetaD * gq + thetaW * gp;
            const double b = thetaW * thetaD * gp + gq;
            const double d = thetaD * gp + thetaW * gq;
            const double e = thetaW * thetaD * gq + gp;
            // A likelihood term ln(u + v) has curvature u * v / (u + v)^2, and in all four terms u
            // * v is this same product, hence the common factor.
            h -= gp * gq * thetaD * thetaW
               * ((c.wWp + c.dWp + c.vW) / (a * a) + (c.dWp + c.lWp + c.vW) / (b * b)
                  + (c.wWq + c.dWq + c.vB) / (d * d) + (c.dWq + c.lWq + c.vB) / (e * e));
        }
        // No curvature without results: leave the variance at 0 rather than
        // infinity (the exact distribution gives the error bars anyway).
        players[p].variance = h < 0 ? -1 / (h * ratingScaleSquared) : 0;
    }

    CDist normal(1000, -10, 10);
    normal.SetNormal(0, 1);
    // For 95 percent confidence this is about 1.96 standard deviations.
    const double z = normal.GetUpperValue(confidence);
    for (auto& p : players) {
        p.minusError = p.plusError = std::sqrt(p.variance) * z;
    }
}

double Elo::logLikelihood(size_t playerIdx) const
{
    const auto& players = stats->players;
    return logLikelihoodAt(playerIdx, players[playerIdx].velo, [&players](size_t q) { return players[q].velo; });
}

template <typename RatingOf>
double Elo::logLikelihoodAt(size_t playerIdx, double rating, const RatingOf& ratingOf) const
{
    const double A = advantage, D = drawElo;
    // Each of the four outcome probabilities is 1 / (1 + 10^(x / 400)) with
    // x = +-delta + a constant: one power of ten per opponent gives them all.
    const double drawOverAdvantage = std::pow(10.0, (D - A) / 400);
    const double drawAndAdvantage = std::pow(10.0, (A + D) / 400);

    double sum = 0;
    for (const Opponent& o : opponentsOf(playerIdx)) {
        const PairCounts& c = o.counts;
        const double delta = rating - ratingOf(o.index);
        const double e = std::pow(10.0, delta / 400);

        // p with white.
        const double pWin = 1 / (1 + drawOverAdvantage / e);
        const double pLoss = 1 / (1 + e * drawAndAdvantage);
        if (c.wWp > 0) sum += c.wWp * lnProb(pWin);
        if (c.dWp + c.vW > 0) sum += (c.dWp + c.vW) * lnProb(1 - pWin - pLoss);
        if (c.lWp > 0) sum += c.lWp * lnProb(pLoss);

        // q with white.
        const double qWin = 1 / (1 + e * drawOverAdvantage);
        const double qLoss = 1 / (1 + drawAndAdvantage / e);
        if (c.wWq > 0) sum += c.wWq * lnProb(qWin);
        if (c.dWq + c.vB > 0) sum += (c.dWq + c.vB) * lnProb(1 - qWin - qLoss);
        if (c.lWq > 0) sum += c.lWq * lnProb(qLoss);
    }
    return sum;
}

void Elo::exactDist()
{
    auto& players = stats->players;
    for (auto& p : players) p.veloSaved = p.velo;
    // Each player's distribution reads only the fitted ratings: the players
    // are shared out over the cores, each thread with a grid of its own.
    std::atomic<size_t> next{0};
    auto work = [this, &players, &next] {
        CDist dist(resolution, minValue, maxValue);
        for (size_t p = next++; p < playerCount; p = next++) {
            fillPlayerDist(p, dist);
            // A cancelled scan leaves the grid partly filled, so no bounds are read from it and
            // the curvature-based errors remain.
            if (!running()) return;
            players[p].minusError = players[p].velo - dist.GetLowerValue(confidence);
            players[p].plusError = dist.GetUpperValue(confidence) - players[p].velo;
        }
    };
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // 64 players allow two workers, one helper plus the calling thread, if there are two cores; 63
    // players stay on the calling thread.
    const size_t helpers = playerCount >= 64 ? std::min(cores, playerCount / 32) - 1 : 0;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
}

void Elo::getPlayerDist(size_t playerIdx, CDist& dist)
{
    for (auto& p : stats->players) p.veloSaved = p.velo;
    fillPlayerDist(playerIdx, dist);
}

// The ratings come from this object's range and resolution, not from dist, so dist must have been
// built with the same three values. veloSaved must be current.
void Elo::fillPlayerDist(size_t playerIdx, CDist& dist) const
{
    const auto& players = stats->players;
    const double savedP = players[playerIdx].veloSaved;
    const auto n = static_cast<int64_t>(dist.probabilities.size());
    for (int64_t i = n - 1; i >= 0; --i) {
        if (!running()) break;
        // Cell middles: with 1001 cells from -1500 to 1500, cell 500 lies at 0 and neighbours are
        // about 3 points apart.
        const double c = minValue + (maxValue - minValue) * (static_cast<double>(i) + 0.5) / resolution;
        // The others move against p so the mean rating stays 0.
        const double shift = playerCount > 1 ? (c - savedP) / static_cast<double>(playerCount - 1) : 0;
        // Among 11 players, raising p by 100 points lowers each of the other ten by 10.
        dist.probabilities[static_cast<size_t>(i)] =
            logLikelihoodAt(playerIdx, c, [&players, shift](size_t q) { return players[q].veloSaved - shift; });
    }
    dist.LogNormalize();
}

}  // namespace quorvel
