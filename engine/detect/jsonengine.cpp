#include "engine/detect/jsonengine.h"

#include "core/base/helpers.h"
#include "core/board/boardfactory.h"
#include "engine/process/cputime.h"

namespace quorvel {

namespace {

Config probeConfig(const Config& candidate)
{
    Config config = candidate;
    if (config.protocol == Protocol::none) config.protocol = Protocol::uci;
    return config;
}

}  // namespace

JsonEngine::JsonEngine() : JsonEngine(Config())
{
}

JsonEngine::JsonEngine(const Config& candidate)
    : requestedProtocol(candidate.protocol),
      config(probeConfig(candidate)),
      uciEngine(config),
      wbEngine(config)
{
}

JsonEngine::~JsonEngine() = default;

void JsonEngine::kickStart(ResultFunc callback)
{
    state = stateRunning;
    resultFunc = std::move(callback);
    setupEngine();
    countdown = tryLength;
    windowCpuTicks = -1;
}

void JsonEngine::setupEngine()
{
    currentEngine = config.protocol == Protocol::uci ? static_cast<Engine*>(&uciEngine)
                                                     : static_cast<Engine*>(&wbEngine);
    currentEngine->setBoard(createBoard(chessVariant));
    currentEngine->attach(chessVariant, &timeController,
                          [](bool, const Move&, const std::string&, double, int, int, EngineComputingState) {},
                          nullptr);
    currentEngine->getConfig() = config;
    currentEngine->setName(getFileNameAndExt(config.command));
    currentEngine->setState(PlayerState::none);
}

void JsonEngine::tickWork()
{
    if (state == stateFinished || !currentEngine) return;

    // The UCI try left behind when WinBoard is tried: its quit-then-kill
    // countdown still has to run.
    if (currentEngine == &wbEngine && !uciEngine.exited()) uciEngine.tickWork();

    if (startPending) {
        startPending = false;
        currentEngine->setState(PlayerState::none);
        currentEngine->kickStart();
        return;
    }

    currentEngine->tickWork();

    switch (currentEngine->getState()) {
    // A WinBoard engine goes on from ready to playing at its first pong,
    // possibly between two ticks.
    case PlayerState::ready:
    case PlayerState::playing: {
        // Ready without a word of the protocol (a WinBoard engine that held
        // its output back) is no answer yet: the try's time runs on.
        if (currentEngine->getRecognisedLines() == 0) break;
        Config& engineConfig = currentEngine->getConfig();
        if (config.protocol == Protocol::uci && engineConfig.getOption("WeightsFile")
            && engineConfig.getOption("VerboseMoveStats") && !engineConfig.getOption("LogLiveStats")) {
            Option live(OptionType::check, "LogLiveStats");
            live.setDefaultValue(false);
            live.setValue(false);
            engineConfig.appendOption(live);
        }
        completed(&engineConfig);
        return;
    }
    case PlayerState::stopped: {
        // Many WinBoard engines crash on the unknown "uci"; one that said
        // no word of UCI before it did still gets its WinBoard try.  So does
        // one given up while its program still runs (the stall limit): GNU
        // Chess keeps using processor time after rejecting "uci", so its
        // try is extended until the stall limit ends it.
        const bool stalled = !currentEngine->exited();
        if ((currentEngine->getCrashSignal() > 0 || stalled) && currentEngine->getRecognisedLines() == 0
            && switchToWinBoard()) {
            return;
        }
        completed(nullptr);
        return;
    }
    default:
        break;
    }

    if (countdown == busyWindow) {
        windowCpuTicks = TinyProcessLib::processCpuTicks(currentEngine->getPid());
        windowStart = std::chrono::steady_clock::now();
    }
    if (countdown > 1) {
        --countdown;
        return;
    }
    // Late ticks come in a burst, which must not pass the window at once.
    if (windowCpuTicks >= 0 && std::chrono::steady_clock::now() - windowStart < busyWindowTime) return;

    if (extensionsLeft > 0 && (currentEngine->getRecognisedLines() >= 3 || busyInWindow())) {
        --extensionsLeft;
        countdown = tryLength;
        windowCpuTicks = -1;
    } else if (!switchToWinBoard()) {
        completed(nullptr);
    }
}

int JsonEngine::uciCrashSignal() const
{
    return uciEngine.getCrashSignal();
}

bool JsonEngine::busyInWindow() const
{
    if (windowCpuTicks < 0) return false;
    return TinyProcessLib::processCpuTicks(currentEngine->getPid()) > windowCpuTicks;
}

bool JsonEngine::switchToWinBoard()
{
    if (requestedProtocol != Protocol::none || config.protocol == Protocol::wb) return false;
    currentEngine->stop();
    currentEngine->quit();
    config.protocol = Protocol::wb;
    setupEngine();
    startPending = true;
    countdown = tryLength;
    extensionsLeft = 3;
    windowCpuTicks = -1;
    return true;
}

void JsonEngine::abandon()
{
    // The UCI try left behind may still be in its quit countdown.
    if (currentEngine == &wbEngine && !uciEngine.exited()) uciEngine.kill();
    if (!currentEngine) return;
    currentEngine->stop();
    currentEngine->quit();
    currentEngine->deattach();
    currentEngine->setState(PlayerState::stopped);
    currentEngine->kill();
    currentEngine->tickWork();
    currentEngine = nullptr;
}

void JsonEngine::completed(Config* result)
{
    abandon();
    state = stateFinished;
    resultFunc(result);
}

}  // namespace quorvel
