#include "gamedb/sqlcipher/keyregistry.h"

namespace kelbo {

KeyRegistry& KeyRegistry::instance()
{
    static KeyRegistry registry;
    return registry;
}

QByteArray KeyRegistry::attach(const QString& path)
{
    std::lock_guard<std::mutex> lock(mutex);
    Entry& entry = files[path];
    ++entry.connections;
    return entry.keyed ? entry.key : QByteArray();
}

void KeyRegistry::detach(const QString& path, Use use)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = files.find(path);
    if (it == files.end())
        return;
    if (use == Use::plain)
        --it->plainUsers;
    if (--it->connections <= 0) {
        it->key.fill('\0');
        files.erase(it);
    }
}

KeyRegistry::Verdict KeyRegistry::offer(const QString& path, Use use, const QByteArray& key)
{
    std::lock_guard<std::mutex> lock(mutex);
    Entry& entry = files[path];
    if (entry.keyed) {
        if (key != entry.key)
            return Verdict::otherKey;
        if (use == Use::plain)
            return Verdict::afterUse;
        return use == Use::keyed ? Verdict::nothingToDo : Verdict::apply;
    }
    if (key.isEmpty())
        return Verdict::nothingToDo;
    if (use == Use::plain)
        return Verdict::afterUse;
    if (entry.plainUsers > 0)
        return Verdict::openWithoutKey;
    entry.key = key;
    entry.keyed = true;
    return Verdict::apply;
}

bool KeyRegistry::firstUse(const QString& path, QByteArray& key)
{
    std::lock_guard<std::mutex> lock(mutex);
    Entry& entry = files[path];
    if (entry.keyed) {
        key = entry.key;
        return true;
    }
    ++entry.plainUsers;
    return false;
}

}  // namespace kelbo
