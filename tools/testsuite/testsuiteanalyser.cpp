/*
 * Passes the engine's score reports of type 0 on to scoreHandler, through a listener stored before
 * the base kickStart runs.
 */
#include "tools/testsuite/testsuiteanalyser.h"

TestsuiteAnalyser::TestsuiteAnalyser(const std::string& engineName_, LogFunc logFunc_)
    : Analyser(AnalyserType::testSuite, engineName_, std::move(logFunc_))
{
}

TestsuiteAnalyser::~TestsuiteAnalyser()
{
    // Called here while scoreHandler still exists; the members are gone before the base destructor
    // runs.
    prepare2Delete();
}

void TestsuiteAnalyser::kickStart(quorvel::ChessVariant variant_)
{
    {
        std::lock_guard<std::mutex> guard(callbacks.scoreMutex);
        callbacks.scoreFuncs[listenerId] = [this](const quorvel::Game* g, int, quorvel::EngineScoreType type, int) {
            if (type != quorvel::EngineScoreType(0) || !scoreHandler || abandoned) return;
            scoreHandler(g, type);
        };
    }
    Analyser::kickStart(variant_);
}
