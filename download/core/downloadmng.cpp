/*
 * Builds the list of downloadable items from a built-in JSON copy with a local file merged into
 * it, and keeps the result in lists and urls. reload is the hub: the constructor calls it, and
 * replaceWithFetched writes a fetched list to the local file and calls it again, so new data
 * reaches memory by way of that file. Items are raw pointers the manager owns; those a reload
 * drops move to retired and are deleted in the destructor. Sorting hands its column and direction
 * to the comparison through two file-level variables, so two sorts must not run at the same time.
 */
#include "download/core/downloadmng.h"

#include <QFile>
#include <QFileInfo>

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/base/jsonsavable.h"
#include "uikit/config/configpath.h"
#include "uikit/settings/settings.h"

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initDownloadQrc()
{
    Q_INIT_RESOURCE(download);
}

DownloadMng* DownloadMng::instance = nullptr;
QString DownloadMng::builtInPath = QStringLiteral("://quorveldllist.json");

namespace {

// The column and direction the comparison reads (set just before a sort).
int dlSortColumn = 0;
bool dlSortAscending = true;

// A column without a case here, such as 5, makes all items equal, and the stable sort then leaves
// the list in its present order.
bool dlItemBefore(const DownloadItem* x, const DownloadItem* y)
{
    // Swapping the arguments reverses the order while equal items still compare as equal; negating
    // the result would report each of two equal items as before the other.
    if (!dlSortAscending) std::swap(x, y);
    switch (dlSortColumn) {
    case 0:
        return x->name < y->name;
    case 1:
        return x->ver < y->ver;
    case 2:
        // Ratings are compared as text, the shorter one first: "950" comes before "2800", which
        // plain text order would turn round. Equal ratings fall back to the name.
        if (x->elo.size() != y->elo.size()) return x->elo.size() < y->elo.size();
        if (x->elo != y->elo) return x->elo < y->elo;
        return x->name < y->name;
    case 3:
        if (x->size > 0 && y->size != 0) return x->size < y->size;
        return x->sizeString < y->sizeString;
    case 4:
        return x->type < y->type;
    case 6:
        return int(x->status) < int(y->status);
    default:
        return false;
    }
}

// Reads the sections of a parsed list; a wrongly typed key ends the reading
// (the section being read is lost, earlier ones stay). False then.
bool readListJson(const Json::Value& json, QStringList& urls, DownloadLists& lists, QString& error)
{
    if (!json.isObject()) {
        error = QStringLiteral("not a download list");
        return false;
    }
    const Json::Value& base = json["base"];
    if (base.isObject() && base["urls"].isArray())
        for (const Json::Value& url : base["urls"])
            if (url.isString()) urls << QString::fromLatin1(url.asCString());
    for (int purpose = 0; purpose < downloadPurposeCount; purpose++) {
        const char* section = DownloadMng::sectionName(DownloadPurpose(purpose));
        if (!json.isMember(section)) continue;
        // Items gather here and reach lists only once the whole section is read, so the catch
        // block can delete them without touching the sections before.
        QList<DownloadItem*> list;
        try {
            const Json::Value& array = json[section];
            // Leaves by the same route as an exception from the JSON library, so the cleanup and
            // the error text are handled in one place.
            if (!array.isArray()) throw std::runtime_error(std::string("\"") + section + "\" is not an array");
            for (const Json::Value& element : array) {
                auto* item = new DownloadItem(DownloadPurpose(purpose), element);
                if (item->status == DownloadStatus::otherPlatform || !item->isValid()) {
                    delete item;
                    continue;
                }
                list << item;
            }
        } catch (const std::exception& e) {
            qDeleteAll(list);
            fprintf(stderr, "Error: Exception when parsing json from string - %s\n", e.what());
            error = QString::fromUtf8(e.what());
            return false;
        }
        lists[purpose] = list;
    }
    return true;
}

Json::Value listJson(const QStringList& urls, const DownloadLists& lists)
{
    Json::Value json(Json::objectValue);
    // Created as an array so that no addresses are written as [] and not as null, which the
    // isArray check in readListJson would pass over. The item arrays below follow the same rule.
    Json::Value urlArray(Json::arrayValue);
    for (const QString& url : urls) urlArray.append(url.toStdString());
    json["base"]["urls"] = urlArray;
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        Json::Value array(Json::arrayValue);
        for (const DownloadItem* item : it.value()) array.append(item->saveToJson());
        json[DownloadMng::sectionName(DownloadPurpose(it.key()))] = array;
    }
    return json;
}

}  // namespace

DownloadMng::DownloadMng()
{
    instance = this;
    // Must be set before reload, which looks for the local file there.
    path = getConfigFilePath(DownloadListJson);
    reload();
}

DownloadMng::~DownloadMng()
{
    // An item is either in lists or in retired, never in both, because reload retires it just as
    // it leaves the lists. Joining the two therefore deletes each item once.
    for (const QList<DownloadItem*>& list : lists) retired << list;
    qDeleteAll(retired);
    if (instance == this) instance = nullptr;
}

const char* DownloadMng::sectionName(DownloadPurpose purpose)
{
    // Indexed by the number of the purpose, so the order must follow the enum. These strings are
    // also the section keys in the JSON files: changing one makes existing files lose that section
    // on reading.
    static const char* const names[downloadPurposeCount] = {"engines", "db", "books", "nnue"};
    return names[int(purpose)];
}

// Reports no failure. A file that cannot be opened or parsed adds nothing, while a list that
// breaks off in one section still delivers the sections read before it.
void DownloadMng::loadJson(const QString& path, QStringList& urls, DownloadLists& lists)
{
    Json::Value json;
    bool ok;
    if (path.startsWith("://")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return;
        ok = quorvel::JsonSavable::loadFromJsonString(file.readAll().toStdString(), json, true);
    } else {
        ok = quorvel::JsonSavable::loadFromJsonFile(path.toStdString(), json, true);
    }
    if (!ok) return;
    QString error;
    readListJson(json, urls, lists, error);
}

bool DownloadMng::parseList(const QByteArray& text, QStringList& urls, DownloadLists& lists, QString& error)
{
    Json::Value json;
    std::string errors;
    if (!quorvel::JsonSavable::loadFromJsonString(text.toStdString(), json, errors)) {
        error = QString::fromStdString(errors);
        return false;
    }
    // Reading goes into fresh containers, which is what keeps the caller's untouched on failure.
    // On success the caller takes over the new items; pointers its lists held before are
    // overwritten, not deleted.
    QStringList newUrls;
    DownloadLists newLists;
    if (!readListJson(json, newUrls, newLists, error)) {
        for (const QList<DownloadItem*>& list : newLists) qDeleteAll(list);
        return false;
    }
    urls = newUrls;
    lists = newLists;
    return true;
}

// Takes over the items of other: each one is moved into lists, or deleted once an item there has
// absorbed it through its own merge. The caller must not use or delete the pointers in other
// afterwards.
void DownloadMng::merge(DownloadLists& lists, const DownloadLists& other)
{
    for (auto it = other.begin(); it != other.end(); ++it) {
        if (!lists.contains(it.key())) {
            lists[it.key()] = it.value();
            continue;
        }
        QList<DownloadItem*>& mine = lists[it.key()];
        for (DownloadItem* offered : it.value()) {
            bool taken = false;
            for (DownloadItem* item : mine)
                if (item->merge(offered)) {
                    taken = true;
                    break;
                }
            if (taken)
                delete offered;
            else
                mine << offered;
        }
    }
}

void DownloadMng::merge(QStringList& urls, const QStringList& other)
{
    for (const QString& url : other)
        if (!urls.contains(url)) urls << url;
}

void DownloadMng::reload()
{
    // The static's initialiser runs once, on the first reload, and registers the resource before
    // loadJson opens a path that starts with "://".
    static const bool resourcesReady = (initDownloadQrc(), true);
    (void)resourcesReady;
    // A download still running stays in the list in place of its new copy:
    // its end is then shown and recorded.
    QList<DownloadItem*> running;
    for (const QList<DownloadItem*>& list : lists)
        for (DownloadItem* item : list) {
            if (item->status == DownloadStatus::downloading) running << item;
            else retired << item;
        }
    QStringList builtInUrls;
    DownloadLists builtIn;
    loadJson(builtInPath, builtInUrls, builtIn);
    if (QFile::exists(path)) {
        QStringList localUrls;
        DownloadLists local;
        loadJson(path, localUrls, local);
        if (!local.isEmpty()) merge(builtIn, local);
        // The built-in first base URL stays first.
        merge(builtInUrls, localUrls);
    }
    // The download host the user set completes relative addresses first.
    const QString site = Settings::instance ? Settings::instance->dl_site : QString();
    if (!site.isEmpty()) {
        // The closing slash comes first so that the address equals an entry already in the list;
        // removing that entry and prepending then moves it to the front without a duplicate.
        const QString siteBase = site.endsWith('/') ? site : site + "/";
        builtInUrls.removeAll(siteBase);
        builtInUrls.prepend(siteBase);
    }
    for (DownloadItem* item : running) {
        // Indexing creates an empty list when the new data lacks this purpose, so a running item
        // always has a list to go back to.
        QList<DownloadItem*>& list = builtIn[int(item->purpose)];
        bool replaced = false;
        // fresh refers to the pointer inside the list, so the running item takes the exact place
        // of its new copy. Name, version, system and type together decide that two items are the
        // same.
        for (DownloadItem*& fresh : list)
            if (fresh->name == item->name && fresh->ver == item->ver && fresh->os == item->os &&
                fresh->type == item->type) {
                retired << fresh;
                fresh = item;
                replaced = true;
                break;
            }
        if (!replaced) list << item;
    }
    urls = builtInUrls;
    lists = builtIn;
}

bool DownloadMng::saveFileList()
{
    return quorvel::JsonSavable::saveToJsonFile(path.toStdString(), std::string(), listJson(urls, lists), true);
}

// Until the file is written only local containers change, so each return of false leaves the lists
// in memory as they were.
bool DownloadMng::replaceWithFetched(const QByteArray& body, QString& error)
{
    QStringList fetchedUrls;
    DownloadLists fetched;
    if (!parseList(body, fetchedUrls, fetched, error)) return false;
    if (fetched.isEmpty()) {
        error = QStringLiteral("the list has no items");
        return false;
    }
    // A fetched list says what can be downloaded, not what is installed
    // here: its own "out" and "status" go, the items' state stays.
    QList<DownloadItem*> keptState;
    for (const QList<DownloadItem*>& list : lists)
        for (DownloadItem* item : list)
            if (item->status == DownloadStatus::downloaded) keptState << item;
    for (QList<DownloadItem*>& list : fetched)
        for (DownloadItem* item : list) {
            item->out.clear();
            item->status = DownloadStatus::none;
            // A matched item is used up, so what remains in keptState afterwards is just the
            // downloaded items the new list does not name. The break has to follow removeOne,
            // since the loop is walking that same list.
            for (DownloadItem* old : keptState)
                if (old->purpose == item->purpose && old->name == item->name && old->ver == item->ver &&
                    old->os == item->os && old->type == item->type) {
                    item->out = old->out;
                    item->status = DownloadStatus::downloaded;
                    keptState.removeOne(old);
                    break;
                }
        }
    Json::Value json = listJson(fetchedUrls, fetched);
    // Downloaded items the new list no longer names keep their record.
    for (const DownloadItem* old : keptState) json[sectionName(old->purpose)].append(old->saveToJson());
    // From here the fetched items live on only in the JSON; reload creates new objects from the
    // file.
    for (const QList<DownloadItem*>& list : fetched) qDeleteAll(list);
    if (!quorvel::JsonSavable::saveToJsonFile(path.toStdString(), std::string(), json, true)) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    reload();
    return true;
}

// Reorders the list in place, so a later saveFileList writes the items in the sorted order.
void DownloadMng::sort(DownloadPurpose purpose, int column, bool ascending)
{
    auto it = lists.find(int(purpose));
    if (it == lists.end()) return;
    dlSortColumn = column;
    dlSortAscending = ascending;
    // Column 3 mixes numbers and texts, no strict order: a merge sort stays in bounds.
    std::stable_sort(it->begin(), it->end(), dlItemBefore);
}

QString DownloadMng::saveFolder(DownloadPurpose purpose)
{
    Settings* settings = Settings::instance;
    // An empty result means that there are no settings yet or, from the default case, that the
    // purpose has no folder setting here.
    if (!settings) return QString();
    switch (purpose) {
    case DownloadPurpose::engine:
        return settings->dl_path_engine;
    case DownloadPurpose::database:
        return settings->dl_path_db;
    case DownloadPurpose::book:
        return settings->dl_path_book;
    default:
        return QString();
    }
}

QString DownloadMng::folderKey(DownloadPurpose purpose)
{
    return purpose == DownloadPurpose::database ? QStringLiteral("dlgamedbfolder") : QStringLiteral("dlbookfolder");
}
