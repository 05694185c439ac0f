// The tournament's own files under faults: the logs and the playing file are
// checked before the first game, a game goes into the PGN log whole or not at
// all, a failed write is told at once and ends the run with exit code 1, and
// a resumed run cuts from the PGN log the games its records do not know (a
// kill between the log's append and the playing file's rewrite), so every
// game is there exactly once.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "core/base/helpers.h"
#include "game/errors/errormanager.h"
#include "game/mng/gamelogs.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

namespace {

// One game of a PGN text: where it begins and ends, and the tags that tie it
// to a match record.
struct PgnBlock {
    size_t begin = 0, end = 0;
    std::map<std::string, std::string> tags;
    bool whole = false;   // ends with the game termination its Result names
};

std::vector<PgnBlock> pgnBlocks(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t pos = 0; pos < text.size();) {
        if (text.compare(pos, 7, "[Event ") == 0) starts.push_back(pos);
        const size_t next = text.find('\n', pos);
        if (next == std::string::npos) break;
        pos = next + 1;
    }
    std::vector<PgnBlock> blocks;
    for (size_t i = 0; i < starts.size(); ++i) {
        PgnBlock block;
        block.begin = starts[i];
        block.end = i + 1 < starts.size() ? starts[i + 1] : text.size();
        std::istringstream in(text.substr(block.begin, block.end - block.begin));
        std::string line, lastWord;
        while (std::getline(in, line)) {
            trim(line);
            if (line.empty()) continue;
            if (line[0] == '[') {
                const size_t space = line.find(' ');
                const size_t q1 = line.find('"'), q2 = line.rfind('"');
                if (space != std::string::npos && q1 != std::string::npos && q2 > q1) {
                    block.tags[line.substr(1, space - 1)] = line.substr(q1 + 1, q2 - q1 - 1);
                }
                continue;
            }
            const size_t lastSpace = line.find_last_of(' ');
            lastWord = lastSpace == std::string::npos ? line : line.substr(lastSpace + 1);
        }
        const auto result = block.tags.find("Result");
        block.whole = result != block.tags.end() && !lastWord.empty() && lastWord == result->second;
        blocks.push_back(std::move(block));
    }
    return blocks;
}

}  // namespace

void TourMng::reportWriteFailure(const std::string& what, const std::string& path, const std::string& reason)
{
    writeFailed = true;
    const std::string message = "Error: cannot write the " + what + " " + path + ": " + reason;
    report(ReportKind::systemError, message);
}

bool TourMng::checkFilesWritable()
{
    bool ok = true;
    std::string reason;
    if (logMode && pgnLogMode && !pgnLogPath.empty() &&
        !gamelogs::canWriteLog(pgnLogPath, pgnLogOneFile, reason)) {
        reportWriteFailure("PGN log", pgnLogPath, reason);
        ok = false;
    }
    if (logMode && engineLogMode && !engineLogPath.empty() &&
        !gamelogs::canWriteLog(engineLogPath, engineLogOneFile, reason)) {
        reportWriteFailure("engine log", engineLogPath, reason);
        ok = false;
    }
    if (!backupMng.name.empty()) {
        if (createFolder) createFolder(backupMng.folder);
        if (!gamelogs::canWriteLog(backupMng.getMainJsonPath() + ".tmp", true, reason)) {
            reportWriteFailure("playing file", backupMng.getMainJsonPath(), reason);
            ok = false;
        }
    }
    // Nothing failed for good yet: only the run's own writes count from here.
    if (ok) writeFailed = false;
    return ok;
}

void TourMng::appendToPgnLog(const std::string& path, const std::string& text)
{
    std::string reason;
    if (!gamelogs::appendWhole(path, text, reason)) reportWriteFailure("PGN log", path, reason);
}

int TourMng::reconcilePgnLog()
{
    if (!logMode || !pgnLogMode || !pgnLogOneFile || pgnLogPath.empty()) return 0;
    std::string text;
    {
        std::ifstream in(pgnLogPath, std::ios::binary);
        if (!in) return 0;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::vector<PgnBlock> blocks = pgnBlocks(text);

    size_t cutAt = std::string::npos;
    int cut = 0;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
            bool unknown = !it->whole;   // cut off in the middle by the kill
            if (!unknown) {
                const auto board = it->tags.find("Board");
                const int gameIdx = board == it->tags.end() ? -1 : std::atoi(board->second.c_str()) - 1;
                for (const MatchRecord* r : matchRecordList) {
                    if (!r || r->gameIdx != gameIdx || gameIdx < 0) continue;
                    const auto white = it->tags.find("White"), black = it->tags.find("Black");
                    unknown = r->state != MatchRecord::completed && white != it->tags.end() &&
                              black != it->tags.end() && white->second == r->whiteName() &&
                              black->second == r->blackName();
                    break;
                }
            }
            if (!unknown) break;
            cutAt = it->begin;
            ++cut;
        }
    }
    if (cutAt == std::string::npos) return 0;
    if (::truncate(pgnLogPath.c_str(), static_cast<off_t>(cutAt)) != 0) {
        reportWriteFailure("PGN log", pgnLogPath, std::strerror(errno));
        return 0;
    }
    printText("The PGN log " + pgnLogPath + " held " + std::to_string(cut) +
              " game(s) the playing file does not know: cut back, they are played again.");
    return cut;
}

}  // namespace quorvel
