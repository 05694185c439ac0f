// The playing file: the running tournament's definition, playing time and
// every match record, written a few ticks after each change and read back
// to resume a stopped tournament.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>

#include "core/base/enums.h"
#include "core/base/helpers.h"
#include "core/base/jsonsavable.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"

namespace quorvel {

namespace {

// The resume question on standard input; the end of input is a "no".
bool readResumeFromStdin()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        trim(line);
        if (line == "y" || line == "yes") return true;
        if (line == "n" || line == "no") return false;
    }
    std::cout << "No answer before the end of input: the last tournament is not resumed." << std::endl;
    return false;
}

}  // namespace

Json::Value TourMng::createMatchRecordsJsonObject()
{
    Json::Value obj(Json::objectValue);
    runningTourData.addJson(obj);

    const std::time_t started = startTime.load();
    const std::time_t now = std::time(nullptr);
    int64_t total = elapsed;
    if (started > 0 && now > started) total += static_cast<int64_t>(now - started);
    obj["base"]["fileIdx"] = fileIdx;
    obj["base"]["elapsed"] = static_cast<Json::Int64>(total);

    Json::Value list(Json::arrayValue);
    for (const MatchRecord* r : matchRecordList) {
        if (r) list.append(r->saveToJson());
    }
    obj["recordList"] = list;
    return obj;
}

void TourMng::saveMatchRecords()
{
    std::lock_guard<std::mutex> logLock(pgnLogMutex);
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    saveMatchRecordCountdown = -1;
    // Before initData there is no playing file to write.
    if (!backupMng.name.empty() && !backupMng.saveToJsonFile(createMatchRecordsJsonObject(), std::string())) {
        reportWriteFailure("playing file", backupMng.getMainJsonPath(), std::strerror(errno ? errno : EIO));
    }
    saveMatchRecordCountdown = -1;
}

bool TourMng::saveMatchRecords2Path(const std::string& path)
{
    std::lock_guard<std::mutex> lock(matchRecordMutex);
    return JsonSavable::saveToJsonFile(path, std::string(), createMatchRecordsJsonObject(), true);
}

bool TourMng::loadMatchRecords(bool yes)
{
    return loadMatchRecords(yes, ResumeQuestion());
}

bool TourMng::loadMatchRecords(bool yes, const ResumeQuestion& ask)
{
    if (!resumable || backupMng.name.empty()) return false;
    Json::Value json;
    if (!JsonSavable::loadFromJsonFile(backupMng.getMainJsonPath(), json, false)) return false;
    return loadMatchRecords(json, yes, ask);
}

bool TourMng::loadMatchRecords(const std::string& path, bool yes)
{
    if (!resumable) return false;
    Json::Value json;
    if (!JsonSavable::loadFromJsonFile(path, json, false)) return false;
    return loadMatchRecords(json, yes);
}

bool TourMng::loadMatchRecords(const Json::Value& json, bool yes)
{
    return loadMatchRecords(json, yes, ResumeQuestion());
}

bool TourMng::loadMatchRecords(const Json::Value& json, bool yes, const ResumeQuestion& ask)
{
    TourMngData::variant = chessVariant;
    loadJson(json);
    runningTourData = static_cast<const TourMngData&>(*this);

    std::vector<MatchRecord*> records = straightLoadMatchRecords(TourMngData::variant, json);

    if (json.isObject() && json.isMember("base") && json["base"].isObject()) {
        const Json::Value& base = json["base"];
        if (base.isMember("fileIdx") && base["fileIdx"].isConvertibleTo(Json::intValue)) {
            fileIdx = base["fileIdx"].asInt();
        }
        const Json::Value& e = base["elapsed"];
        elapsed = e.isConvertibleTo(Json::intValue) && !e.isNull() ? e.asInt() : 0;
    }
    participantList = getRealParticipantList(records);

    if (!consoleMode) {
        {
            std::lock_guard<std::mutex> lock(matchRecordMutex);
            replaceMatchRecordList(records);
        }
        raise(TourEvent::matchListLoaded, -1);
        return true;
    }

    bool waiting = false;
    for (const MatchRecord* r : records) {
        if (r && r->state == MatchRecord::unplayed) waiting = true;
    }
    if (!waiting) {
        deleteRecords(records);
        removeMatchRecordFile();
        return false;
    }
    if (!askResume(yes, ask)) {
        deleteRecords(records);
        removeMatchRecordFile();
        std::cout << "Discarded last tournament!" << std::endl;
        return false;
    }

    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        replaceMatchRecordList(records);
    }
    raise(TourEvent::matchListLoaded, -1);
    reconcilePgnLog();
    // Written anew at once: a kill before the first result must not lose
    // the games already played.
    saveMatchRecords();
    startTournament(TourPurpose::normal);
    return true;
}

bool TourMng::askResume(bool yes, const ResumeQuestion& ask)
{
    if (yes) return true;
    return ask ? ask() : readResumeFromStdin();
}

void TourMng::replaceMatchRecordList(std::vector<MatchRecord*>& records)
{
    deleteRecords(matchRecordList);
    matchRecordList.swap(records);
    for (size_t i = 0; i < matchRecordList.size(); ++i) {
        if (matchRecordList[i]) matchRecordList[i]->listIdx = static_cast<int32_t>(i);
    }
    // The figures of the old list must not mix with the loaded games'.
    engineStatsMap.clear();
    for (const MatchRecord* r : matchRecordList) addEngineStats(r);
}

std::vector<MatchRecord*> TourMng::straightLoadMatchRecords(ChessVariant variant, const Json::Value& json)
{
    std::vector<MatchRecord*> records;
    if (!json.isObject() || !json.isMember("recordList") || !json["recordList"].isArray()) return records;

    std::unique_ptr<BoardCore> board(Game::createBoard(variant));
    std::set<int> seen;
    bool duplicated = false;
    for (const Json::Value& element : json["recordList"]) {
        MatchRecord record;
        record.load(board.get(), element);
        records.push_back(new MatchRecord(record));
        if (!seen.insert(record.gameIdx).second) {
            std::cerr << "Error: Duplicated gameIdx in tour records" << std::endl;
            duplicated = true;
        }
    }
    if (duplicated) {
        for (size_t i = 0; i < records.size(); ++i) records[i]->gameIdx = static_cast<int32_t>(i);
    }
    return records;
}

int TourMng::corruptedMatchRecordCount() const
{
    int count = 0;
    for (const MatchRecord* r : matchRecordList) {
        if (r && r->isCorrupted()) ++count;
    }
    return count;
}

void TourMng::removeMatchRecordFile()
{
    if (backupMng.name.empty()) return;
    const std::string path = backupMng.getMainJsonPath();
    if (removeFile) {
        removeFile(path);
    } else {
        std::remove(path.c_str());
    }
}

}  // namespace quorvel
