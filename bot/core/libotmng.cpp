/*
 * Keeps the bots, ticks them once a second, and holds the chat templates and the challenge list.
 * Two stores lie behind it: bots and chat go through the JSON file (loadBots,
 * parseJsonAfterLoading, createJsonForSaving), while the challenge list and the times of sent
 * challenges live in Settings. Loading gathers its counts and problems in members that loadBots
 * reads afterwards to decide whether the file is reported and written again. The challenge_limit
 * methods go through dropExpired, which trims the list of times in place. shutdown() has to run
 * while the application still exists, because the destructor logs nobody out.
 */
#include "bot/core/libotmng.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimerEvent>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "core/base/damagedfiles.h"
#include "core/base/jsonfields.h"
#include "core/report/report.h"
#include "uikit/config/configpath.h"
#include "uikit/settings/settings.h"

// Built before main, so the constructor does nothing beyond the member defaults; the timer waits
// for startTick().
LibotMng libotMng;

// The one clock of the challenge limit: storing a time, dropping it and the wait are all reckoned
// from it, so replacing it moves them together.
std::function<qint64()> LibotMng::epochSeconds = [] { return static_cast<qint64>(std::time(nullptr)); };

namespace {

// The column and order last given to sort(); its comparator captures nothing and reads them from
// here.
int sortColumn = 1;
Qt::SortOrder sortOrder = Qt::AscendingOrder;
// In seconds: 300 more than a day of 86400, so a time leaves the list a little after its 24 hours.
constexpr qint64 window24 = 86700;
// Set by parseJsonAfterLoading when an entry holds a "token" member, and cleared only by loadBots
// before it reads.
bool migratedToken = false;

}  // namespace

LibotMng::LibotMng() = default;

LibotMng::~LibotMng()
{
    // Program exit: the application (and the network stack) may be gone.
    qDeleteAll(bots);
    bots.clear();
}

// The timer goes first, so no tick reaches a bot that is logging out. Every bot is logged out
// before the first is deleted. A second call finds no timer and no bots and does nothing.
void LibotMng::shutdown()
{
    if (timerId >= 0) killTimer(timerId);
    timerId = -1;
    for (LiBot* bot : bots) bot->logout();
    qDeleteAll(bots);
    bots.clear();
}

// May be called again: timerId is -1 only while no timer runs, so there is never a second one.
void LibotMng::startTick()
{
    if (timerId < 0) timerId = startTimer(1000, Qt::CoarseTimer);
}

void LibotMng::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId) return;
    tickCnt++;
    // A tick may add or remove bots; the loop walks its own copy of the list, so its iterators
    // stay valid.
    const QList<LiBot*> copy = bots;
    for (LiBot* bot : copy) bot->timeTick(tickCnt);
}

// The manager owns the bot returned. It is not written to the file until it has a name.
LiBot* LibotMng::addEmptyLibot()
{
    auto* bot = new LiBot;
    bots.append(bot);
    return bot;
}

bool LibotMng::deleteLibotAt(int index)
{
    if (index < 0 || index >= bots.size()) return false;
    // Out of the list before the logout, so whatever the logout sets off no longer finds this bot
    // among the others.
    LiBot* bot = bots.takeAt(index);
    bot->logout();
    if (Settings::instance && !bot->key.isEmpty()) Settings::instance->removeSecret(bot->secretName());
    delete bot;
    return true;
}

int LibotMng::onlineCount() const
{
    int count = 0;
    for (const LiBot* bot : bots) {
        if (bot->isValid() && bot->isLoggedIn()) count++;
    }
    return count;
}

void LibotMng::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column > 8) return;
    sortColumn = column;
    sortOrder = order;
    std::sort(bots.begin(), bots.end(), [](const LiBot* a, const LiBot* b) {
        // Swapping the arguments, not negating the result, gives the descending order: std::sort
        // needs equal bots to compare false both ways, and a negated "less" would make them true
        // both ways.
        if (sortOrder == Qt::DescendingOrder) std::swap(a, b);
        switch (sortColumn) {
        case 1:
            return a->name.toLower() < b->name.toLower();
        case 2:
            return a->token.toLower() < b->token.toLower();
        case 3:
            return a->engineName.toLower() < b->engineName.toLower();
        case 7:
            return a->gameCnt < b->gameCnt;
        case 8:
            return a->state < b->state;
        // Columns without a case (0, 4, 5 and 6) have no key: all bots count as equal there.
        default:
            return false;
        }
    });
}

void LibotMng::chat_clear()
{
    chatStartMsgs.clear();
    chatReplyMsgs.clear();
    chatEndMsgs.clear();
    saveToJsonFile(true);
}

// Adds to the texts already there; after chat_clear() the defaults stand alone.
void LibotMng::chat_addDefaults()
{
    addDefaultChat();
    saveToJsonFile(true);
}

void LibotMng::addDefaultChat()
{
    // Translated at the moment they are added, so the lists and the file keep the language of that
    // moment. The names in angle brackets stay in the text as they are.
    auto tr = [](const char* text) { return QCoreApplication::translate("LibotMng", text); };
    chatStartMsgs << tr("Hello") << tr("Hi") << tr("Greeting from a desktop computer :)")
                  << tr("Hello <RivalName> from <BotName>") << tr("Hello, I am a bot, using <EngineName>");
    chatReplyMsgs << tr("Love to play with you") << tr("I am a bot with engine <EngineName>, nice to play with you");
    chatEndMsgs << tr("Thank you for the game") << tr("Thanks <RivalName>!") << tr("See you <RivalName>, bye!");
}

// A type other than reply or start takes the end texts. An empty list gives an empty text.
QString LibotMng::chatGetMsg(ChatMsgType type) const
{
    const QStringList& list =
        type == ChatMsgType::reply ? chatReplyMsgs : type == ChatMsgType::start ? chatStartMsgs : chatEndMsgs;
    return list.isEmpty() ? QString() : list.at(std::rand() % list.size());
}

void LibotMng::releaseRecord(LiBotGameRecord* record)
{
    if (!record) return;
    if (record->reply) {
        BotHttpReply* reply = record->reply;
        record->reply = nullptr;
        // Disconnected before the abort, so a signal sent while aborting cannot reach a handler
        // that still uses this record. deleteLater keeps the reply alive until control is back in
        // the event loop, which also holds when one of its own signals led here.
        reply->disconnect();
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
    delete record;
}

bool LibotMng::loadBots()
{
    botsLoaded = true;
    migratedToken = false;
    chatDefaulted = false;
    // Cleared here as well as in parseJsonAfterLoading, so a load that fails before getting there
    // does not report the numbers of the one before.
    readCount = leftOutCount = 0;
    loadProblems.clear();
    const std::string path = getConfigFilePath(BotsJson).toStdString();
    const bool ok = loadFromJsonFile(path, true);
    // An empty file counts too: it is what a write cut short leaves.
    if (QFile::exists(QString::fromStdString(path)) && (!ok || leftOutCount > 0 || !loadProblems.isEmpty())) {
        // With 1 bot read and 2 left out this gives "1 bot was read and kept; 2 could not be
        // read."; with none of either, or a failed load, the first text.
        std::string kept = !ok || readCount + leftOutCount == 0
                               ? std::string("No bot could be read from it.")
                               : std::to_string(readCount) + " bot" + (readCount == 1 ? " was" : "s were") +
                                     " read and kept; " + std::to_string(leftOutCount) + " could not be read.";
        if (!loadProblems.isEmpty()) kept += " " + loadProblems.join("; ").toStdString() + ".";
        if (migratedToken) {
            // A copy would keep the tokens in clear: the user is told only.
            quorvel::report(quorvel::ReportKind::warning,
                            "Warning: " + path + " could not be read whole. " + kept);
        } else {
            quorvel::noteDamagedFile(path, kept);
        }
    }
    if (migratedToken) {
        // The older file held tokens in clear: neither it nor a backup of it stays.
        saveToJsonFile(false);
        // The backup goes only if it still holds a "token" member; one without it is kept. It is
        // closed before the removal, since Windows does not remove a file held open.
        const QString backup = QString::fromStdString(jsonPath + ".bk");
        QFile file(backup);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("\"token\"")) {
            file.close();
            QFile::remove(backup);
        }
    } else if (chatDefaulted) {
        // Writes the default texts into the file. This comes after the damage report above, which
        // has to see the file before it is overwritten.
        saveToJsonFile(true);
    }
    return ok;
}

// Replaces all bots and chat texts with those of the file. It returns true even for bad content:
// what is wrong is collected in loadProblems and leftOutCount, which loadBots judges. A null
// document counts as an empty one, not as a problem.
bool LibotMng::parseJsonAfterLoading(Json::Value& json)
{
    qDeleteAll(bots);
    bots.clear();
    readCount = leftOutCount = 0;
    loadProblems.clear();
    otherMembers = Json::Value(Json::objectValue);
    if (!json.isObject() && !json.isNull()) loadProblems << QStringLiteral("it is not a JSON object");
    quorvel::JsonFields fields(json);
    const Json::Value& list = fields.value("libots");
    if (!list.isArray() && !list.isNull()) loadProblems << QStringLiteral("\"libots\" is not a list");
    if (list.isArray()) {
        int number = 0;
        for (const Json::Value& entry : list) {
            // Counts every entry, also those left out, so "bot 3" in a problem is the third entry
            // of the file.
            ++number;
            auto* bot = new LiBot;
            // Looked at before load(), so an entry that fails to load still marks the file as
            // holding tokens in clear.
            if (entry.isObject() && entry.isMember("token")) migratedToken = true;
            const bool loaded = bot->load(entry);
            if (!bot->loadProblem.isEmpty()) {
                loadProblems << QStringLiteral("bot %1: %2").arg(number).arg(bot->loadProblem);
            }
            // A bot is kept by its name, also while its token is not to be
            // had (no credential store this run): the file must not lose it.
            if (loaded && !bot->name.isEmpty()) {
                bots.append(bot);
                ++readCount;
            } else {
                // An entry that loads but has no name is dropped without being counted as
                // unreadable.
                if (!loaded) ++leftOutCount;
                delete bot;
            }
        }
    }
    chatModified = false;
    chatStartMsgs.clear();
    chatReplyMsgs.clear();
    chatEndMsgs.clear();
    for (const std::string& member : json.isObject() ? json.getMemberNames() : std::vector<std::string>()) {
        // Kept to be written back: createJsonForSaving starts from these members and sets "libots"
        // and "chat" over them.
        if (member != "libots" && member != "chat") otherMembers[member] = json[member];
    }
    const Json::Value& chat = fields.value("chat");
    if (chat.isObject()) {
        quorvel::JsonFields chatFields(chat);
        toPlayer = chatFields.getBool("toPlayer", toPlayer);
        infoMode = chatFields.getBool("infoMode", infoMode);
        pvMode = chatFields.getBool("pvMode", pvMode);
        auto read = [&chatFields](const char* key, QStringList& texts) {
            const Json::Value& array = chatFields.value(key);
            // A missing list is no problem, since saving leaves out the empty ones.
            if (array.isNull()) return;
            if (!array.isArray()) {
                chatFields.addError(std::string("\"") + key + "\" is not a list");
                return;
            }
            for (const Json::Value& v : array) {
                const QString text = QString::fromStdString(quorvel::JsonFields::textOf(v));
                if (!text.isEmpty()) texts << text;
                // An entry that is not a string is noted, yet any text it gave above is still
                // used.
                if (!v.isString()) chatFields.addError(std::string("an entry of \"") + key + "\" is not a text");
            }
        };
        read("start", chatStartMsgs);
        read("reply", chatReplyMsgs);
        read("end", chatEndMsgs);
        for (const std::string& member : chat.getMemberNames()) {
            // The known members must stay out of otherMembers: saving skips an empty list, so an
            // old "start" kept here would come back after the user cleared it.
            if (member != "toPlayer" && member != "infoMode" && member != "pvMode" && member != "start" &&
                member != "reply" && member != "end") {
                otherMembers["chat"][member] = chat[member];
            }
        }
        if (!chatFields.ok()) loadProblems << QString::fromStdString("chat: " + chatFields.errorText());
    } else {
        if (!chat.isNull()) loadProblems << QStringLiteral("\"chat\" is not an object");
        addDefaultChat();
        // Makes loadBots save, so the defaults reach the file.
        chatDefaulted = true;
    }
    return true;
}

Json::Value LibotMng::createJsonForSaving()
{
    Json::Value json = otherMembers.isObject() ? otherMembers : Json::Value(Json::objectValue);
    // Null until the first append turns it into an array. Without a named bot "libots" is written
    // as null, which reading takes as no bots.
    Json::Value list(Json::nullValue);
    for (const LiBot* bot : bots) {
        // A new row is written once it has a name; its token may come later.
        if (!bot->name.isEmpty()) list.append(bot->saveToJson());
    }
    json["libots"] = list;
    Json::Value chat = json["chat"].isObject() ? json["chat"] : Json::Value(Json::objectValue);
    auto write = [&chat](const char* key, const QStringList& texts) {
        Json::Value array(Json::arrayValue);
        for (const QString& t : texts) {
            if (!t.isEmpty()) array.append(t.toStdString());
        }
        if (!array.empty()) chat[key] = array;
    };
    write("start", chatStartMsgs);
    write("reply", chatReplyMsgs);
    write("end", chatEndMsgs);
    chat["toPlayer"] = toPlayer;
    chat["infoMode"] = infoMode;
    chat["pvMode"] = pvMode;
    json["chat"] = chat;
    chatModified = false;
    return json;
}

// ---- the challenge list ------------------------------------------------------

void LibotMng::challenge_loadFirst()
{
    // Later calls keep the list in memory, with its unnamed rows and online marks;
    // challenge_load() would drop both, as Settings holds neither.
    if (!challengeListLoaded) challenge_load();
}

void LibotMng::challenge_load()
{
    challengeListLoaded = true;
    challengeList.clear();
    if (!Settings::instance) return;
    for (const QString& text : Settings::instance->lichess_bot_challenge_list) {
        LibotChallengeRecord record;
        if (record.fromSettingString(text)) challengeList.append(record);
    }
}

// Names are compared without case and the first row wins: of "Ann" and "ann" only "Ann" stays, in
// the list and in Settings.
void LibotMng::challenge_save()
{
    QStringList strings;
    QList<LibotChallengeRecord> kept;
    QSet<QString> seen;
    for (const LibotChallengeRecord& r : challengeList) {
        // A row still to be named stays in the list (not in the file), so
        // saving another row's edit does not take it from under the table.
        if (r.name.isEmpty()) {
            kept << r;
            continue;
        }
        if (seen.contains(r.name.toLower())) continue;
        seen.insert(r.name.toLower());
        strings << r.toSettingString();
        kept << r;
    }
    challengeList = kept;
    if (!Settings::instance) return;
    Settings::instance->lichess_bot_challenge_list = strings;
    dropExpired();
    Settings::instance->save();
}

// Merges by lower-case name. If the list has "Bob" with hitCnt 4 and "bob" comes with elo 1900,
// the row stays "Bob" with hitCnt 4 and gets elo 1900. The list ends up ordered by lower-case
// name, as the map gives it.
void LibotMng::challenge_addUsers(const QList<LibotChallengeRecord>& users)
{
    QMap<QString, LibotChallengeRecord> map;
    for (const LibotChallengeRecord& r : challengeList) {
        if (!r.name.isEmpty()) map.insert(r.name.toLower(), r);
    }
    for (const LibotChallengeRecord& u : users) {
        if (u.name.isEmpty()) continue;
        auto it = map.find(u.name.toLower());
        if (it == map.end()) {
            map.insert(u.name.toLower(), u);
        } else {
            it->elo = u.elo;
            it->selected = u.selected;
        }
    }
    challengeList = map.values();
    QStringList strings;
    for (const LibotChallengeRecord& r : challengeList) strings << r.toSettingString();
    if (!Settings::instance) return;
    Settings::instance->lichess_bot_challenge_list = strings;
    dropExpired();
    Settings::instance->save();
}

void LibotMng::challenge_addEmptyRecord()
{
    challengeList.append(LibotChallengeRecord());
}

void LibotMng::challenge_remove(int index)
{
    if (index < 0 || index >= challengeList.size()) return;
    challengeList.removeAt(index);
    challenge_save();
}

// Changes memory only: the online mark is not part of the setting text, so there is nothing to
// save.
bool LibotMng::challenge_setOnline(const QString& name, bool online)
{
    for (LibotChallengeRecord& r : challengeList) {
        if (r.name == name) {
            r.online = online;
            return true;
        }
    }
    return false;
}

QStringList LibotMng::challenge_selectedList() const
{
    QStringList names;
    for (const LibotChallengeRecord& r : challengeList) {
        if (r.selected) names << r.name;
    }
    return names;
}

bool LibotMng::challenge_hasSelected() const
{
    return std::any_of(challengeList.begin(), challengeList.end(),
                       [](const LibotChallengeRecord& r) { return r.selected; });
}

void LibotMng::challenge_selectAll(bool select, bool onlineOnly)
{
    for (LibotChallengeRecord& r : challengeList) {
        // Offline rows keep the mark they had. When clearing, onlineOnly has no effect and every
        // row is cleared.
        if (select && onlineOnly && !r.online) continue;
        r.selected = select;
    }
    challenge_save();
}

// Both numbers are added to the row's counters, not put in their place. False when no row has the
// name.
bool LibotMng::challenge_update(const QString& name, int hits, int successes)
{
    for (LibotChallengeRecord& r : challengeList) {
        if (r.name == name) {
            r.hitCnt += hits;
            r.succCnt += successes;
            // challenge_save() replaces challengeList, so the loop must not go on after it.
            challenge_save();
            return true;
        }
    }
    return false;
}

bool LibotMng::challenge_updateResult(const QString& name, int wins, int draws, int losses)
{
    for (LibotChallengeRecord& r : challengeList) {
        if (r.name == name) {
            r.winCnt += wins;
            r.drawCnt += draws;
            r.lossCnt += losses;
            challenge_save();
            return true;
        }
    }
    return false;
}

// Times are appended as they occur, so the oldest is first and the loop can stop at the first one
// inside the window. At now = 100000 the edge is 13300: 13299 is dropped, 13300 stays. Nothing is
// saved here; that is left to the caller.
bool LibotMng::dropExpired() const
{
    if (!Settings::instance) return false;
    auto& list = Settings::instance->lichess_bot_challenge_timeList24;
    const qint64 now = epochSeconds();
    bool dropped = false;
    while (!list.isEmpty() && list.first() < now - window24) {
        list.removeFirst();
        dropped = true;
    }
    return dropped;
}

int LibotMng::challenge_limit_count() const
{
    dropExpired();
    return Settings::instance ? Settings::instance->lichess_bot_challenge_timeList24.size() : 0;
}

bool LibotMng::challenge_limit_isOK() const
{
    return !Settings::instance || challenge_limit_count() < Settings::instance->lichess_bot_challenge_limit24;
}

qint64 LibotMng::challenge_limit_wait_for() const
{
    if (challenge_limit_isOK()) return 0;
    // Settings exists here, since without it the check above is true. A first time of 50000 at now
    // = 100000 gives 36700 seconds.
    return Settings::instance->lichess_bot_challenge_timeList24.first() - epochSeconds() + window24;
}

void LibotMng::challenge_limit_addnow() const
{
    if (!Settings::instance) return;
    // Appended at the end, which keeps the oldest-first order dropExpired() relies on.
    Settings::instance->lichess_bot_challenge_timeList24.append(static_cast<int>(epochSeconds()));
    Settings::instance->save();
}

// True when a time was dropped, that is, when the count has changed.
bool LibotMng::challenge_limit_maintenance() const
{
    return dropExpired();
}
