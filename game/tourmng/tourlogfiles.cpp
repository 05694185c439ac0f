// The tournament's own files under faults: the logs and the playing file are
// checked before the first game, a game goes into the PGN log whole or not at
// all, a failed write is told at once and ends the run with exit code 1, and
// a resumed run cuts from the PGN log the games its records do not know (a
// kill between the log's append and the playing file's rewrite), or removes
// their files when each game has its own, so every game is there exactly once.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/base/helpers.h"
#include "core/base/jsonsavable.h"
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

const std::string eventTag = "[Event ";

std::vector<PgnBlock> pgnBlocks(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t pos = 0; pos < text.size();) {
        const size_t next = text.find('\n', pos);
        if (text.compare(pos, eventTag.size(), eventTag) == 0) {
            starts.push_back(pos);
        } else if (next == std::string::npos && eventTag.compare(0, text.size() - pos, text, pos) == 0) {
            // A kill inside the first tag line of the last game.
            starts.push_back(pos);
        }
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

int TourMng::reconcilePgnLog(bool keepCut)
{
    if (!logMode || !pgnLogMode || pgnLogPath.empty()) return 0;
    if (!pgnLogOneFile) return reconcilePgnLogFiles();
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
    std::string keptAt;
    if (keepCut) {
        // The first free name: an earlier resume's cut games stay too.
        keptAt = pgnLogPath + ".cut.pgn";
        struct stat st;
        for (int k = 1; ::stat(keptAt.c_str(), &st) == 0 && k < 1000; ++k) {
            keptAt = pgnLogPath + ".cut." + std::to_string(k) + ".pgn";
        }
        const std::string cutText = text.substr(cutAt);
        errno = 0;
        if (!JsonSavable::saveToFile(keptAt, std::string(), [&cutText](std::ostream& out) { out << cutText; })) {
            reportWriteFailure("PGN log", keptAt, std::strerror(errno ? errno : EIO));
            return 0;   // the log keeps them: played again, they are there twice, not lost
        }
    }
    if (::truncate(pgnLogPath.c_str(), static_cast<off_t>(cutAt)) != 0) {
        reportWriteFailure("PGN log", pgnLogPath, std::strerror(errno));
        return 0;
    }
    printText("The PGN log " + pgnLogPath + " held " + std::to_string(cut) +
              " game(s) the playing file does not know: cut back, they are played again" +
              (keptAt.empty() ? std::string(".") : "; the games cut are kept in " + keptAt + "."));
    return cut;
}

int TourMng::reconcilePgnLogFiles()
{
    // A game's own file is named after the log path with its game number
    // (see createLogPath): "<stem><sep><number>) ...<extension>".
    const std::string folder = getFolder(pgnLogPath);
    const std::string name = getFileNameAndExt(pgnLogPath);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    const std::string separator = pgnLogGameTitleSurfix ? ", " : "-";

    // Only files written after the playing file was last saved are the
    // killed run's: an older file belongs to a game the records knew then.
    struct stat playing;
    if (::stat(backupMng.getMainJsonPath().c_str(), &playing) != 0) return 0;
    auto notOlder = [&playing](const struct stat& st) {
        if (st.st_mtim.tv_sec != playing.st_mtim.tv_sec) return st.st_mtim.tv_sec > playing.st_mtim.tv_sec;
        return st.st_mtim.tv_nsec >= playing.st_mtim.tv_nsec;
    };

    std::set<int> unfinished;
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        for (const MatchRecord* r : matchRecordList) {
            if (r && r->gameIdx >= 0 && r->state != MatchRecord::completed) unfinished.insert(r->gameIdx);
        }
    }
    if (unfinished.empty()) return 0;

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> doomed;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() <= stem.size() + separator.size() + extension.size()) continue;
        if (file.compare(0, stem.size() + separator.size(), stem + separator) != 0) continue;
        if (file.compare(file.size() - extension.size(), extension.size(), extension) != 0) continue;
        const std::string rest = file.substr(stem.size() + separator.size());
        const size_t close = rest.find(") ");
        if (close == 0 || close == std::string::npos ||
            rest.find_first_not_of("0123456789") != close) continue;
        const int gameIdx = std::atoi(rest.substr(0, close).c_str()) - 1;
        if (!unfinished.count(gameIdx)) continue;
        const std::string path = folder.empty() ? file : folder + "/" + file;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && notOlder(st)) doomed.push_back(path);
    }
    ::closedir(dir);

    int removed = 0;
    for (const std::string& path : doomed) {
        if (::unlink(path.c_str()) == 0) {
            ++removed;
        } else {
            reportWriteFailure("PGN log", path, std::strerror(errno));
        }
    }
    if (removed > 0) {
        printText("The PGN log " + pgnLogPath + " had " + std::to_string(removed) +
                  " game file(s) the playing file does not know: removed, the games are played again.");
    }
    return removed;
}

}  // namespace quorvel
