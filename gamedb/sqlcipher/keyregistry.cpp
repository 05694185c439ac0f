/*
 * Keeps one entry per canonical path and decides from it whether a connection receives the file's
 * key, may set it or is turned away. A member enters through attach(), passes offer() for a key
 * statement or firstUse() before another statement, and leaves through close(). Each of these
 * holds the one mutex while it changes the member's use and the entry's counts, which have to stay
 * in step.
 */
#include "gamedb/sqlcipher/keyregistry.h"

#include <sqlite3.h>

namespace kelbo {

KeyRegistry& KeyRegistry::instance()
{
    // Never destroyed: connections left open at exit close after every
    // static object of the program.
    static KeyRegistry* const registry = new KeyRegistry;
    return *registry;
}

bool KeyRegistry::giveKey(Entry& entry, Member& member)
{
    // A pager that already carries the key passes it on by itself.
    const bool carried = member.sharedCache && entry.keyedPagers.value(member.pager) > 0;
    if (!carried
        && sqlite3_key_v2(member.db, "main", entry.key.constData(), entry.key.size()) != SQLITE_OK)
        return false;
    member.use = Use::keyed;
    // Counted even when the pager already had the key: two members on one pager make 2, and only
    // the second close drops the pager.
    if (member.sharedCache)
        ++entry.keyedPagers[member.pager];
    return true;
}

void KeyRegistry::attach(Member& member)
{
    std::lock_guard<std::mutex> lock(mutex);
    Entry& entry = files[member.path];
    ++entry.connections;
    member.use = Use::fresh;
    // If SQLite does not take the key here, the member stays fresh and a later offer() or
    // firstUse() tries again.
    if (entry.keyed)
        giveKey(entry, member);
}

void KeyRegistry::close(Member& member)
{
    std::lock_guard<std::mutex> lock(mutex);
    sqlite3_close_v2(member.db);
    member.db = nullptr;
    auto it = files.find(member.path);
    if (it == files.end())
        return;
    if (member.use == Use::plain)
        --it->plainUsers;
    if (member.use == Use::keyed && member.sharedCache) {
        auto pager = it->keyedPagers.find(member.pager);
        if (pager != it->keyedPagers.end() && --*pager <= 0)
            it->keyedPagers.erase(pager);
    }
    member.use = Use::fresh;
    // With the last connection the key is forgotten, so the next one to open the file may set
    // another.
    if (--it->connections <= 0) {
        it->key.fill('\0');
        files.erase(it);
    }
}

KeyRegistry::Verdict KeyRegistry::offer(Member& member, const QByteArray& key)
{
    std::lock_guard<std::mutex> lock(mutex);
    Entry& entry = files[member.path];
    if (entry.keyed) {
        // An empty key also ends here, since a keyed entry never holds an empty one.
        if (key != entry.key)
            return Verdict::otherKey;
        if (member.use == Use::plain)
            return Verdict::afterUse;
        if (member.use == Use::keyed)
            return Verdict::accepted;
        return giveKey(entry, member) ? Verdict::accepted : Verdict::failed;
    }
    if (key.isEmpty())
        return Verdict::accepted;
    if (member.use == Use::plain)
        return Verdict::afterUse;
    if (entry.plainUsers > 0)
        return Verdict::openWithoutKey;
    // A buffer of the registry's own, wiped when the file closes.
    entry.key = QByteArray(key.constData(), key.size());
    entry.keyed = true;
    if (giveKey(entry, member))
        return Verdict::accepted;
    // Undone, so that a key SQLite did not take does not bind the file.
    entry.key.fill('\0');
    entry.key.clear();
    entry.keyed = false;
    return Verdict::failed;
}

void KeyRegistry::firstUse(Member& member)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (member.use != Use::fresh)
        return;
    Entry& entry = files[member.path];
    if (entry.keyed && giveKey(entry, member))
        return;
    // From now on an offer() of a first key by another connection gets openWithoutKey, until this
    // member closes.
    member.use = Use::plain;
    ++entry.plainUsers;
}

}  // namespace kelbo
