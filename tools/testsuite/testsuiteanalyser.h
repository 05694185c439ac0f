#pragma once
// The engine wrapper of the test suites (pool type 2): links each report of
// its engine back to the position it computes.
#include <atomic>
#include <functional>
#include <string>

#include "engine/analysers/analyser.h"

class TestsuiteAnalyser : public quorvel::Analyser {
    Q_OBJECT
public:
    using ScoreHandler = std::function<void(const quorvel::Game*, quorvel::EngineScoreType)>;

    TestsuiteAnalyser(const std::string& engineName, LogFunc logFunc);
    ~TestsuiteAnalyser() override;

    void kickStart(quorvel::ChessVariant variant) override;

    ScoreHandler scoreHandler;
    // Row of the position being computed; -1 for none. Guarded by the
    // test-suite manager's lock.
    int recordIdx = -1;
    std::string fen;
};
