// The playing file: the running tournament's definition, playing time and
// every match record, written a few ticks after each change and read back
// to resume a stopped tournament.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/base/enums.h"
#include "core/base/helpers.h"
#include "core/base/jsonfields.h"
#include "core/base/jsonsavable.h"
#include "core/board/boardcore.h"
#include "core/report/report.h"
#include "engine/configs/configmng.h"
#include "engine/player/player.h"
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
    report(ReportKind::info, "No answer before the end of input: the last tournament is not resumed.");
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
    saveMatchRecordCountdown = -1;
    writePlayingFile();
    saveMatchRecordCountdown = -1;
}

void TourMng::saveMatchRecordsInBackground()
{
    if (!backupMng.name.empty()) playingFileWriter.request();
}

void TourMng::waitForPlayingFileWrites()
{
    playingFileWriter.drain();
}

namespace {

// The document's text around its records, as the JSON writer gives it: the
// head up to the first record, what comes between two records and the tail.
struct RecordListFrame {
    std::string head, separator, tail;
};

// The records' place is found through a string element the document's own
// texts cannot hold anywhere else (tried until it is found once).
RecordListFrame recordListFrame(Json::Value obj, bool indented)
{
    for (int k = 0;; ++k) {
        const std::string marker = "\x01records " + std::to_string(k) + "\x01";
        Json::Value list(Json::arrayValue);
        list.append(marker);
        obj["recordList"] = list;
        const std::string text = JsonSavable::jsonText(obj, indented);
        const std::string quoted = JsonSavable::jsonText(Json::Value(marker), indented);
        const size_t at = text.find(quoted);
        if (at == std::string::npos || text.find(quoted, at + 1) != std::string::npos) continue;
        const size_t open = text.rfind('[', at);
        RecordListFrame frame;
        frame.head = text.substr(0, at);
        frame.separator = "," + text.substr(open + 1, at - open - 1);
        frame.tail = text.substr(at + quoted.size());
        return frame;
    }
}

// What the writer puts before each record of the list: the records' own
// line breaks are followed by it too, as they are nested there.
const std::string& recordLead(bool indented)
{
    static const std::string leads[2] = {recordListFrame(Json::Value(Json::objectValue), false).separator.substr(1),
                                         recordListFrame(Json::Value(Json::objectValue), true).separator.substr(1)};
    return leads[indented ? 1 : 0];
}

std::shared_ptr<const MatchRecord::SavedText> makeSavedText(const SavedMatchRecord& saved, uint64_t revision,
                                                           uint64_t fieldsPrint, bool indented)
{
    auto text = std::make_shared<MatchRecord::SavedText>();
    text->revision = revision;
    text->fieldsPrint = fieldsPrint;
    text->indented = indented;
    const std::string plain = JsonSavable::jsonText(saved.toJson(), indented);
    const std::string& lead = recordLead(indented);
    if (lead.empty()) {
        text->json = plain;
        return text;
    }
    // A line break inside a JSON text is always the writer's own: a string's is escaped.
    text->json.reserve(plain.size() + plain.size() / 8);
    for (const char c : plain) {
        if (c == '\n') {
            text->json += lead;
        } else {
            text->json += c;
        }
    }
    return text;
}

std::shared_ptr<const MatchRecord::SavedText> makeSavedText(const MatchRecord& record, bool indented)
{
    SavedMatchRecord saved = record.savedForm();
    if (!record.compactGameForm()) saved.gameMoves = record.gameMoves;
    return makeSavedText(saved, record.revisionNumber(), record.savedFieldsPrint(), indented);
}

}  // namespace

void TourMng::writePlayingFile()
{
    std::lock_guard<std::mutex> writeLock(playingFileWriteMutex);
    // Before initData there is no playing file to write.
    if (backupMng.name.empty()) return;
    const bool indented = backupMng.indent;

    // Under the locks an unchanged record costs one pointer copy: its saved
    // text, kept from an earlier write. A changed record has its saved
    // fields and moves copied, to be made into text once the locks are let
    // go; the file is then a concatenation of the texts.
    struct Changed {
        size_t listAt;
        size_t textAt;
        const MatchRecord* source;
        uint64_t revision;
        uint64_t fieldsPrint;
        SavedMatchRecord saved;
    };
    Json::Value obj(Json::objectValue);
    std::vector<std::shared_ptr<const MatchRecord::SavedText>> texts;
    std::vector<Changed> changed;
    {
        std::lock_guard<std::mutex> logLock(pgnLogMutex);
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        const auto copyStart = std::chrono::steady_clock::now();
        runningTourData.addJson(obj);
        const std::time_t started = startTime.load();
        const std::time_t now = std::time(nullptr);
        int64_t total = elapsed;
        if (started > 0 && now > started) total += static_cast<int64_t>(now - started);
        obj["base"]["fileIdx"] = fileIdx;
        obj["base"]["elapsed"] = static_cast<Json::Int64>(total);
        texts.reserve(matchRecordList.size());
        for (size_t i = 0; i < matchRecordList.size(); ++i) {
            const MatchRecord* r = matchRecordList[i];
            if (!r) continue;
            std::shared_ptr<const MatchRecord::SavedText> text = r->currentSavedText(indented);
            if (!text) {
                changed.push_back({i, texts.size(), r, r->revisionNumber(), r->savedFieldsPrint(), r->savedForm()});
                if (!r->compactGameForm()) changed.back().saved.gameMoves = r->gameMoves;
            }
            texts.push_back(std::move(text));
        }
        lastPlayingFileCopyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                          copyStart).count();
    }
    for (Changed& c : changed) {
        texts[c.textAt] = makeSavedText(c.saved, c.revision, c.fieldsPrint, indented);
        c.saved = SavedMatchRecord();
    }
    if (!changed.empty()) {
        // Kept for the next writes unless the record changed meanwhile.
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        for (const Changed& c : changed) {
            if (c.listAt < matchRecordList.size() && matchRecordList[c.listAt] == c.source &&
                c.source->revisionNumber() == c.revision) {
                c.source->keepSavedText(texts[c.textAt]);
            }
        }
    }
    changed.clear();

    errno = 0;
    bool ok = false;
    if (texts.empty()) {
        obj["recordList"] = Json::Value(Json::arrayValue);
        ok = backupMng.saveToJsonFile(obj, std::string());
    } else {
        const RecordListFrame frame = recordListFrame(std::move(obj), indented);
        ok = backupMng.saveToFile(
            [&frame, &texts](std::ostream& out) {
                out << frame.head;
                for (size_t i = 0; i < texts.size(); ++i) {
                    if (i > 0) out << frame.separator;
                    out << texts[i]->json;
                }
                out << frame.tail;
            },
            std::string());
    }
    if (!ok) reportWriteFailure("playing file", backupMng.getMainJsonPath(), std::strerror(errno ? errno : EIO));
}

double TourMng::lastPlayingFileCopyTime() const
{
    return lastPlayingFileCopyMs.load();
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

namespace {

// The variant a playing file was written for, read before its records.
ChessVariant fileVariant(const Json::Value& json)
{
    const Json::Value& base = JsonFields(json).value("base");
    return JsonFields(base).has("variant") ? string2ChessVariant(JsonFields::textOf(base, "variant"))
                                            : chessVariant;
}

}  // namespace

std::string TourMng::readPlayingFile(const std::string& path, Json::Value& json, std::vector<MatchRecord*>& records)
{
    deleteRecords(records);
    json = Json::Value();
    std::string why;
    if (!JsonSavable::loadFromJsonFile(path, json, why)) return why;
    if (!json.isObject()) return "the document is not an object";
    std::vector<std::string> errors;
    records = straightLoadMatchRecords(fileVariant(json), json, &errors);
    if (errors.empty()) return std::string();
    deleteRecords(records);
    why = errors.front();
    if (errors.size() > 1) why += " (and " + std::to_string(errors.size() - 1) + " more)";
    return why;
}

bool TourMng::loadMatchRecords(bool yes, const ResumeQuestion& ask)
{
    resumeRefused = false;
    if (!resumable || backupMng.name.empty()) return false;
    const std::string path = backupMng.getMainJsonPath();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;   // nothing to resume

    Json::Value json;
    std::vector<MatchRecord*> records;
    const std::string why = readPlayingFile(path, json, records);
    if (why.empty()) return takeOverMatchRecords(json, records, yes, ask, std::string());

    report(ReportKind::error, "Error: the playing file " + path + " cannot be read: " + why + ".");
    for (const std::string& backup : backupMng.backupPathsNewestFirst()) {
        if (!readPlayingFile(backup, json, records).empty()) continue;
        report(ReportKind::outWarning, "Warning: the tournament is taken from the backup " + backup + ".");
        return takeOverMatchRecords(json, records, yes, ask, path);
    }
    if (!consoleMode) {
        // The window goes on and its next tournament writes the playing file:
        // the damaged one is kept under a name of its own first.
        report(ReportKind::error, "Error: no backup of the playing file in " + backupMng.backupFolder +
                                      " reads cleanly: the tournament is not resumed.");
        setUnreadableFileAside(path);
        resumeRefused = true;
        return false;
    }
    report(ReportKind::error,
           "Error: no backup of the playing file in " + backupMng.backupFolder +
               " reads cleanly: the tournament is not resumed and no file is changed. Mend or remove " + path +
               ", or start a new tournament with -no.");
    resumeRefused = true;
    return false;
}

bool TourMng::loadMatchRecords(const std::string& path, bool yes)
{
    if (!resumable) return false;
    Json::Value json;
    std::vector<MatchRecord*> records;
    const std::string why = readPlayingFile(path, json, records);
    if (!why.empty()) {
        report(ReportKind::error, "Error: " + path + " cannot be read: " + why + ".");
        return false;
    }
    return takeOverMatchRecords(json, records, yes, ResumeQuestion(), std::string());
}

bool TourMng::loadMatchRecords(const Json::Value& json, bool yes)
{
    return loadMatchRecords(json, yes, ResumeQuestion());
}

bool TourMng::loadMatchRecords(const Json::Value& json, bool yes, const ResumeQuestion& ask)
{
    std::vector<std::string> errors;
    std::vector<MatchRecord*> records = straightLoadMatchRecords(fileVariant(json), json, &errors);
    if (!errors.empty()) {
        for (const auto& e : errors) report(ReportKind::error, "Error: " + e + ".");
        deleteRecords(records);
        return false;
    }
    return takeOverMatchRecords(json, records, yes, ask, std::string());
}

std::vector<std::string> TourMng::missingPlayers(const std::vector<MatchRecord*>& records)
{
    std::vector<std::string> missing;
    for (const std::string& name : getRealParticipantList(records)) {
        if (!configMng.isNameExistent(name) && !RemotePlayer::isRemoteName(name)) missing.push_back(name);
    }
    return missing;
}

void TourMng::setUnreadableFileAside(const std::string& path)
{
    // The first free name: an earlier damaged file is never replaced.
    auto taken = [](const std::string& name) {
        struct stat st;
        return ::lstat(name.c_str(), &st) == 0;
    };
    std::string aside = path + ".unreadable";
    for (int k = 1; taken(aside) && k < 1000; ++k) aside = path + ".unreadable." + std::to_string(k);
    renameFile(path, aside);
    if (!taken(aside) || taken(path)) {
        report(ReportKind::error, "Error: the unreadable playing file " + path + " could not be renamed to " + aside +
                                      ": the next save of the tournament writes over it.");
        return;
    }
    report(ReportKind::outWarning, "Warning: the unreadable playing file is kept as " + aside + ".");
}

bool TourMng::takeOverMatchRecords(const Json::Value& json, std::vector<MatchRecord*>& records, bool yes,
                                   const ResumeQuestion& ask, const std::string& unreadablePath)
{
    if (consoleMode) {
        // Unknown names would become human players who lose every game on time.
        const std::vector<std::string> missing = missingPlayers(records);
        if (!missing.empty()) {
            std::string list;
            for (const auto& name : missing) list += (list.empty() ? "" : ", ") + name;
            report(ReportKind::error, std::string("Error: the playing file names player") +
                                          (missing.size() > 1 ? "s" : "") +
                                          " missing from the engine configurations (" + engineConfigPath +
                                          "): " + list + ". The tournament is not resumed and no file is changed.");
            deleteRecords(records);
            resumeRefused = true;
            return false;
        }
        if (!enginesCanStart(getRealParticipantList(records))) {
            deleteRecords(records);
            resumeRefused = true;
            return false;
        }
    }

    TourMngData::variant = chessVariant;
    loadJson(json);
    // The resumed games keep the time control they were planned with.
    setTourTimeControl(TourMngData::timeControllerRecord, TourMngData::playerTimerIdMap);
    runningTourData = static_cast<const TourMngData&>(*this);
    // Byes are not saved: the file's bye records tell who had one.
    runningTourData.countByes(records);

    if (json.isObject() && json.isMember("base") && json["base"].isObject()) {
        const Json::Value& base = json["base"];
        fileIdx = JsonFields::intOf(base, "fileIdx", fileIdx);
        elapsed = JsonFields::intOf(base, "elapsed", 0);
    }
    participantList = getRealParticipantList(records);

    // The damaged file is neither lost nor overwritten by the next save.
    auto retire = [this, &unreadablePath] {
        if (unreadablePath.empty()) {
            removeMatchRecordFile();
        } else {
            setUnreadableFileAside(unreadablePath);
        }
    };

    // The saved texts of the loaded records are made before they go into
    // the list, off its lock: the first write after a resume copies no moves.
    const bool indented = backupMng.indent;
    auto keepSavedTexts = [&records, indented] {
        for (const MatchRecord* r : records) {
            if (r) r->keepSavedText(makeSavedText(*r, indented));
        }
    };

    if (!consoleMode) {
        if (!unreadablePath.empty()) setUnreadableFileAside(unreadablePath);
        keepSavedTexts();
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
    // A knockout or Swiss stopped between two rounds goes on with the next
    // one: only a tournament with nothing left to play is made anew.
    if (!waiting && !runningTourData.hasNextRound(records)) {
        deleteRecords(records);
        retire();
        return false;
    }
    if (!askResume(yes, ask)) {
        deleteRecords(records);
        retire();
        report(ReportKind::info, "Discarded last tournament!");
        return false;
    }
    if (!unreadablePath.empty()) setUnreadableFileAside(unreadablePath);

    keepSavedTexts();
    {
        std::lock_guard<std::mutex> lock(matchRecordMutex);
        replaceMatchRecordList(records);
    }
    raise(TourEvent::matchListLoaded, -1);
    // Resumed from a backup, the log may hold whole games the records do not know.
    reconcilePgnLog(!unreadablePath.empty());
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
    std::vector<std::string> errors;
    auto records = straightLoadMatchRecords(variant, json, &errors);
    for (const auto& e : errors) report(ReportKind::error, "Error: " + e + ".");
    return records;
}

std::vector<MatchRecord*> TourMng::straightLoadMatchRecords(ChessVariant variant, const Json::Value& json,
                                                            std::vector<std::string>* errors)
{
    std::vector<MatchRecord*> records;
    const Json::Value& list = JsonFields(json).value("recordList");
    if (!list.isArray()) {
        if (errors && json.isObject() && json.isMember("recordList")) {
            errors->push_back("\"recordList\" is not a list of records");
        } else if (errors && json.isObject()) {
            errors->push_back("\"recordList\" is missing");
        }
        return records;
    }

    std::unique_ptr<BoardCore> board(Game::createBoard(variant));
    std::set<int> seen;
    bool duplicated = false;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        MatchRecord record;
        std::string why;
        if (!record.load(board.get(), list[i], why)) {
            if (errors) errors->push_back("record " + std::to_string(i + 1) + " of \"recordList\": " + why);
            continue;
        }
        // A resumed tournament holds its finished games compact too.
        record.compactGame(record.gameMoves);
        records.push_back(new MatchRecord(record));
        if (!seen.insert(record.gameIdx).second) {
            report(ReportKind::error, "Error: Duplicated gameIdx in tour records");
            duplicated = true;
        }
    }
    if (duplicated) {
        for (size_t i = 0; i < records.size(); ++i) {
            records[i]->gameIdx = static_cast<int32_t>(i);
            records[i]->changed();
        }
    }
    return records;
}

int TourMng::corruptedMatchRecordCount() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(matchRecordMutex));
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
