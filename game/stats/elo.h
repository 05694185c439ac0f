#pragma once
// Ratings and error bars of tournament players: the Bradley-Terry model with
// draws and a white advantage, fitted by minorization-maximization with a
// prior of virtual draws; error bars from the exact likelihood on a grid.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/base/timemeasure.h"
#include "game/stats/matchdetail.h"

class CDist;

namespace quorvel {

// The estimator's share of one player's statistics.
struct EloPlayer {
    std::string name;
    int32_t gameCount = 0;

    // Working values, on the estimator's own scale.
    double gramma = 0;       // strength
    double nextgramma = 0;   // the other iterate of the fit
    double velo = 0;         // rating, mean 0 over the players
    double veloSaved = 0;
    double variance = 0;
    double minusError = 0;
    double plusError = 0;

    // Results: scaled, and rounded to whole points.
    int32_t elo = -10000;    // -10000: not computed
    int32_t eloPlus = 0;
    int32_t eloMinus = 0;
    int32_t eloOffset = 0;
    double eloValue = -10000.0;
    double eloPlusValue = 0;
    double eloMinusValue = 0;
};

// What the estimator reads and writes: the players in a fixed order and the
// pair table keyed "name-name" (both keys of a pair are normally present).
struct EloTable {
    std::vector<EloPlayer> players;
    std::unordered_map<std::string, MatchDetail> matchDetailMap;
};

class Elo : public TimeMeasure {
public:
    // Computes at once; keepRunning (null: never cleared) may be cleared by
    // another thread to cancel, leaving what was written so far.
    Elo(EloTable* table, const std::atomic<bool>* keepRunning);

    void calElo(EloTable* table);

    // The colour-split counts of p against q plus the prior's virtual draws.
    struct PairCounts {
        double wWp = 0, dWp = 0, lWp = 0;   // p with white: wins, draws, losses
        double wWq = 0, dWq = 0, lWq = 0;   // q with white: q's wins, draws, q's losses
        double g = 0;                       // games between them
        double vW = 0, vB = 0;              // virtual draws with p white, with q white
    };
    PairCounts getMatchDetail(const EloPlayer& p, const EloPlayer& q) const;

    void addPrior(double prior);
    void minorizationMaximization(int advantageSwitch, int drawSwitch, double epsilon);
    void updateGammas();
    double getDifference() const;
    void computeVariance();
    void exactDist();
    void getPlayerDist(size_t playerIdx, CDist& dist);
    double logLikelihood(size_t playerIdx) const;

    const std::atomic<bool>* keepRunning = nullptr;
    int32_t resolution = 1001;
    double minValue = -1500.0;
    double maxValue = 1500.0;
    double eloScale = 1.0;
    double confidence = 0.95;
    double prior = 2.0;
    double advantage = 32.8;      // Elo points of the white advantage
    double drawElo = 97.3;        // Elo points of the draw parameter
    double thetaW = 1.0;
    double thetaD = 1.0;
    EloTable* stats = nullptr;

private:
    // A player's results against one opponent he met.
    struct Opponent {
        size_t index;
        PairCounts counts;
    };
    // A table entry and the two players its key "p-q" names.
    struct KeyPair {
        MatchDetail* detail;
        size_t p, q;
    };

    bool running() const { return !keepRunning || keepRunning->load(); }
    static PairCounts countsOf(const MatchDetail& d, bool turned);
    // Every split of every key into two player names (names may hold '-').
    std::vector<KeyPair> keyPairs() const;
    void buildPairs(const std::vector<KeyPair>& keys);
    // Empty before the prior is added.
    const std::vector<Opponent>& opponentsOf(size_t p) const;
    // p's distribution over the grid from the saved ratings; only reads.
    void fillPlayerDist(size_t playerIdx, CDist& dist) const;
    // p at `rating`, each opponent q at ratingOf(q).
    template <typename RatingOf>
    double logLikelihoodAt(size_t playerIdx, double rating, const RatingOf& ratingOf) const;

    size_t playerCount = 0;
    // By player, the opponents in index order (the sums keep that order):
    // a pair that never met adds nothing, and most pairs of a large field
    // never met.
    std::vector<std::vector<Opponent>> opponents;
};

}  // namespace quorvel
