/*
 * Turns a command line into a child process and its raw output into lines. The constructor splits
 * the words that kickStart passes to the base; read_stdout and read_stderr then keep an unfinished
 * line in a tail per stream and pass finished ones to lineFunc. On the change to stopped, setState
 * hands out the tails of an exited process and calls finishedFunc last.
 */
#include "engine/toolengines/benchmarkengine.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvel {

BenchmarkEngine::BenchmarkEngine(const std::string& commandLine, const std::string& workingFolder_,
                                 Protocol protocol_, LineFunc lineFunc_, FinishedFunc finishedFunc_)
    : Engine(std::string()),
      lineFunc(std::move(lineFunc_)),
      finishedFunc(std::move(finishedFunc_)),
      workingFolder(workingFolder_)
{
    protocol = protocol_;
    auto words = splitCommandLine(commandLine);
    if (!words.empty()) {
        command = words.front();
        arguments.assign(words.begin() + 1, words.end());
    }
    setName(command);
}

BenchmarkEngine::~BenchmarkEngine()
{
    // Done here while the callbacks and the error tail still exist; in the base's destructor they
    // would be gone.
    disconnect();
}

// A quote ends the word before it and starts a new one: a"b c"d gives a, b c and d. An empty pair
// gives no word, a quote left open runs to the end of the line, and a tab does not separate.
std::vector<std::string> BenchmarkEngine::splitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    auto endWord = [&]() {
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (char c : commandLine) {
        if (quote) {
            if (c == quote) {
                endWord();
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == ' ') {
            endWord();
        } else if (c == '"' || c == '\'') {
            endWord();
            quote = c;
        } else {
            word += c;
        }
    }
    endWord();
    return words;
}

bool BenchmarkEngine::kickStart()
{
    return Engine::kickStart(command, workingFolder, arguments);
}

void BenchmarkEngine::setState(PlayerState s)
{
    // No handshake follows: the program's output is wanted from its first line.
    if (s == PlayerState::starting0) s = PlayerState::starting;
    // Asked before the base changes the state: a repeated stopped finds it already set, so
    // finishedFunc is not called twice for one stop.
    const bool finishing = s == PlayerState::stopped && getState() != PlayerState::stopped;
    Engine::setState(s);
    if (!finishing) return;
    // Once the process is gone its reader has ended, so the tails are ours.
    if (exited()) flushTails();
    if (finishedFunc) finishedFunc();
}

bool BenchmarkEngine::stop()
{
    return write(protocol == Protocol::uci ? "stop" : "force");
}

const std::vector<std::string>& BenchmarkEngine::protocolVector() const
{
    static const std::vector<std::string> none;
    return none;
}

const Engine::CmdMap& BenchmarkEngine::getEngineCmdMap() const
{
    static const CmdMap none;
    return none;
}

void BenchmarkEngine::parseLine(const std::string& line)
{
    if (lineFunc) lineFunc(line);
}

void BenchmarkEngine::read_stdout(const char* bytes, size_t n)
{
    if (n == 0 || !lineFunc) return;
    size_t start = 0;
    while (start < n) {
        const void* found = std::memchr(bytes + start, '\n', n - start);
        if (!found) break;
        const size_t end = static_cast<size_t>(static_cast<const char*>(found) - bytes);
        if (!cutting) {
            // The tail is kept within MaxLineBytes, so the subtraction cannot wrap. The carriage
            // return is stripped after joining, which catches one whose line feed came in the next
            // chunk.
            outputTail.append(bytes + start, std::min(end - start, MaxLineBytes - outputTail.size()));
            if (!outputTail.empty() && outputTail.back() == '\r') outputTail.pop_back();
            lineFunc(outputTail);
        }
        outputTail.clear();
        cutting = false;
        start = end + 1;
    }
    if (cutting || start >= n) return;
    // A line longer than the reader's limit is cut there, as the engine
    // reader cuts it: its first part is shown, the rest up to its end dropped.
    if (outputTail.size() + (n - start) > MaxLineBytes) {
        // With room for 10 bytes and 30 new ones, 10 are shown and 20 dropped; cutting then drops
        // the following chunks up to the next line feed.
        outputTail.append(bytes + start, MaxLineBytes - outputTail.size());
        lineFunc(outputTail);
        outputTail.clear();
        outputTail.shrink_to_fit();
        cutting = true;
        return;
    }
    outputTail.append(bytes + start, n - start);
}

void BenchmarkEngine::read_stderr(const char* bytes, size_t n)
{
    // The base splits into its own tail; lend it the one of this stream.
    outputTail.swap(errorTail);
    std::swap(cutting, errorCutting);
    read_stdout(bytes, n);
    std::swap(cutting, errorCutting);
    outputTail.swap(errorTail);
}

void BenchmarkEngine::terminate(int stage)
{
    if (stage >= 2) {
        hardKill();
    } else {
        signalChild();
    }
}

void BenchmarkEngine::flushTails()
{
    static const char lineEnd = '\n';
    // A lone line feed sends the tail through the usual path. Empty tails are skipped, or a blank
    // line the program never printed would appear.
    if (!outputTail.empty()) read_stdout(&lineEnd, 1);
    if (!errorTail.empty()) read_stderr(&lineEnd, 1);
}

}  // namespace quorvel
