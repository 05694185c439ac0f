#include "uikit/settings/settings.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "core/base/damagedfiles.h"
#include "core/base/enums.h"
#include "core/report/report.h"
#include "uikit/config/configpath.h"
#include "uikit/lib/prompts.h"

bool recoverMode = false;
bool crashMode = false;

Settings* Settings::instance = nullptr;

void Settings::saveInstance()
{
    if (instance) instance->save();
}

namespace {
std::mutex threadCopiesMutex;
Settings::ThreadCopies threadCopiesValue;
}  // namespace
QString Settings::defaultDbImportOptions;

namespace {

enum class Kind { B, I, U, D, S, SL, IL, B01, SEC, QC, VAR, MARK, CHART };

// An INI file the program cannot have written: empty (it always writes a
// key at once), a zero byte, or a line that is neither blank, a comment, a
// section nor a key. Qt reads such a file without a word and keeps
// whatever keys it finds.
bool isDamagedIni(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.contains('\0')) return true;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || line.contains('=')) continue;
        if (line.startsWith('[') && line.endsWith(']')) continue;
        return true;
    }
    return false;
}

struct KeyRow {
    const char* group;
    const char* key;
    Kind kind;
    void* (*ref)(Settings&);
    int lo;
    int hi;
    bool fontRule;   // 0 stays 0 (system size), other values below 7 become 7
};

#define NOCLAMP INT_MIN, INT_MAX, false
#define CLAMP(a, b) a, b, false
#define FONTCLAMP INT_MIN, 200, true   // up to the appearance page's limit

const KeyRow keyRows[] = {
#define SETTINGS_KEY(kind, group, key, member, def, clamp) \
    {group, key, Kind::kind, [](Settings& s) -> void* { return &s.member; }, clamp},
#define SETTINGS_SPECIAL(kind, group, key) {group, key, Kind::kind, nullptr, NOCLAMP},
#include "uikit/settings/settingskeys.def"
#undef SETTINGS_KEY
#undef SETTINGS_SPECIAL
};
#undef NOCLAMP
#undef CLAMP
#undef FONTCLAMP


const char* const secretPrefix = "settings:";
const char* const markFields[] = {"style", "percent", "color", "border", "gradient"};

QString secretName(const KeyRow& row)
{
    return QString::fromLatin1(secretPrefix) + QLatin1String(row.group) + '/' + QLatin1String(row.key);
}

int clampInt(const KeyRow& row, int v)
{
    if (row.fontRule) {
        return v == 0 ? 0 : std::clamp(v, 7, row.hi);
    }
    return std::clamp(v, row.lo, row.hi);
}

// Reads one plain row into its member; the member's value is the default.
void readRow(QSettings* ini, Settings& s, const KeyRow& row)
{
    const QString key = QLatin1String(row.key);
    void* p = row.ref(s);
    switch (row.kind) {
    case Kind::B: {
        auto& m = *static_cast<bool*>(p);
        m = ini->value(key, m).toBool();
        break;
    }
    case Kind::I: {
        auto& m = *static_cast<int*>(p);
        m = clampInt(row, ini->value(key, m).toInt());
        break;
    }
    case Kind::U: {
        auto& m = *static_cast<unsigned*>(p);
        m = ini->value(key, m).toUInt();
        break;
    }
    case Kind::D: {
        auto& m = *static_cast<double*>(p);
        m = ini->value(key, m).toDouble();
        break;
    }
    case Kind::S: {
        auto& m = *static_cast<QString*>(p);
        m = ini->value(key, m).toString();
        break;
    }
    case Kind::SL: {
        auto& m = *static_cast<QStringList*>(p);
        m = ini->value(key, m).toStringList();
        break;
    }
    case Kind::IL: {
        // No default: a missing key gives an empty list.
        auto& m = *static_cast<QList<int>*>(p);
        m.clear();
        for (const QVariant& v : ini->value(key).toList()) {
            m.append(v.toInt());
        }
        break;
    }
    case Kind::B01: {
        auto& m = *static_cast<int*>(p);
        m = ini->value(key, m != 0).toBool() ? 1 : 0;
        break;
    }
    case Kind::QC: {
        auto& m = *static_cast<QColor*>(p);
        m = ini->value(key, m).value<QColor>();
        break;
    }
    default:
        break;
    }
}

void writeRow(QSettings* ini, Settings& s, const KeyRow& row)
{
    const QString key = QLatin1String(row.key);
    void* p = row.ref(s);
    switch (row.kind) {
    case Kind::B:
        ini->setValue(key, *static_cast<bool*>(p));
        break;
    case Kind::I:
    case Kind::B01:
        ini->setValue(key, *static_cast<int*>(p));
        break;
    case Kind::U:
        ini->setValue(key, *static_cast<unsigned*>(p));
        break;
    case Kind::D:
        ini->setValue(key, *static_cast<double*>(p));
        break;
    case Kind::S:
        ini->setValue(key, *static_cast<QString*>(p));
        break;
    case Kind::SL:
        ini->setValue(key, *static_cast<QStringList*>(p));
        break;
    case Kind::IL: {
        QVariantList list;
        for (int v : *static_cast<QList<int>*>(p)) {
            list.append(v);
        }
        ini->setValue(key, list);
        break;
    }
    case Kind::QC:
        ini->setValue(key, *static_cast<QColor*>(p));
        break;
    default:
        break;
    }
}

// The current group of the handle follows the rows; "" is the top level.
class GroupWalker {
public:
    explicit GroupWalker(QSettings* ini) : ini(ini) {}
    ~GroupWalker() { enter(""); }
    void enter(const char* group)
    {
        if (current == group) {
            return;
        }
        if (!current.isEmpty()) {
            ini->endGroup();
        }
        current = QLatin1String(group);
        if (!current.isEmpty()) {
            ini->beginGroup(current);
        }
    }

private:
    QSettings* ini;
    QString current;
};

int variantFromText(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    bool isNumber = false;
    int v = text.toInt(&isNumber);
    if (!isNumber) {
        v = static_cast<int>(quorvel::string2ChessVariant(text.toStdString()));
    }
    // Only the two variants with rules of their own besides standard survive.
    return (v == 3 || v == 4) ? v : 2;
}

}  // namespace

const QStringList Settings::db_showing_standardList = {
    "Event", "Site", "Round", "White", "WhiteElo", "Black", "BlackElo", "Result", "Date",
    "TimeControl", "ECO", "PlyCount"};
const QStringList Settings::db_showing_standardList2 = {
    "GID", "Event", "Site", "Round", "White", "WhiteElo", "Black", "BlackElo", "Result",
    "Date", "TimeControl", "ECO", "PlyCount", "FEN", "Moves", "Moves1", "Moves2"};
const QStringList Settings::db_showing_basicList = {"Event", "White", "Black", "Result", "Date",
                                                    "PlyCount"};

Settings::Settings(const QString& iniPath, std::unique_ptr<SecretStore> secretStore)
    : store(std::move(secretStore))
{
    if (!store) {
        store = std::make_unique<KeychainSecretStore>();
    }
    // Copies started in the same second must not draw the same ids.
    network_id = int(QRandomGenerator::system()->bounded(1u, 0x7fffffffu));
    broadcast_id = int(QRandomGenerator::system()->bounded(1u, 0x7fffffffu));

    instance = this;

    QString path = iniPath;
    if (path.isEmpty() && !mainConfigPath.isEmpty()) {
        path = getConfigFilePath(SettingsIni);
    }
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
               "/QuorvelGUI.ini";
    }
    // "startingTimeList" is a typed value; make sure it can be streamed even
    // when the program's entry has not registered it yet.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    settings = new QSettings(path, QSettings::IniFormat);
    // A file edited by hand holds UTF-8 text: read as Latin-1 a path with
    // "ü" in it would come back, and be saved, as another path. The escapes
    // that earlier files hold read the same either way.
    settings->setIniCodec("UTF-8");

    if (recoverMode) {
        keepRecoverCopy(path);
    } else {
        settings->sync();
        if (isDamagedIni(path) || settings->status() == QSettings::FormatError) {
            const int kept = settings->allKeys().size();
            quorvel::noteDamagedFile(path.toStdString(),
                                     "Of its settings, " + std::to_string(kept) + " were read and kept; every "
                                     "other setting has its default.");
        }
        startTime = QDateTime::currentSecsSinceEpoch();
        const QVariant stored = settings->value("startingTimeList");
        startingTimeList = stored.userType() == qMetaTypeId<QList<int>>()
                               ? stored.value<QList<int>>()
                               : QList<int>();
        if (startingTimeList.size() < 4) {
            startingTimeList.append(static_cast<int>(startTime));
        } else {
            recoverMode = crashMode = true;
            keepRecoverCopy(path);
            startingTimeList.clear();
        }
        settings->setValue("startingTimeList", QVariant::fromValue(startingTimeList));
        // A crash soon after start must still count.
        settings->sync();
    }
    if (recoverMode) {
        // The file is not read, but a folder saved before is no first start:
        // the window's first-start save would write the defaults over the
        // file the user is sent to look at before anything was changed.
        count = std::max(0, settings->value("count").toInt());
    }

    DbNameList::iniFile = settings;
    dbNameList.setup(DbPurpose::game, 5);
    bookNameList.setup(DbPurpose::book, 5);

    setupMoveListColors(false);
    db_showingCustom = db_showing_standardList2;
    if (!defaultDbImportOptions.isEmpty()) {
        db_optionPgn = defaultDbImportOptions;
    }
    db_event = "QuorvelEvent";
    db_site = "QuorvelSite";

    move_markFrom.reset(markStyleTheme1);
    move_markDest.reset(markStyleTheme1);
    for (int i = 0; i < 4; i++) {
        markStylePresets[i].reset(static_cast<MarkStyleTheme>(i));
    }
    setMoveMarkTheme(markStyleTheme1);
    image_viewer_paths = QStringList{"", "", "", "", ""};
    image_viewer_flags = QList<int>{255, 255, 255, 255, 255};

    if (!recoverMode) {
        load();
    }
    publishThreadCopies();
}

Settings::ThreadCopies Settings::threadCopies()
{
    std::lock_guard<std::mutex> lock(threadCopiesMutex);
    return threadCopiesValue;
}

void Settings::publishThreadCopies() const
{
    ThreadCopies copies;
    copies.present = true;
    copies.db_optionPgn = db_optionPgn;
    copies.tour_adjudicationServer = tour_adjudicationServer;
    copies.tour_adjudicationTimeout = tour_adjudicationTimeout;
    copies.book_onlineTimeOut = book_onlineTimeOut;
    copies.encryptKeys = encryptKeyMap;
    std::lock_guard<std::mutex> lock(threadCopiesMutex);
    threadCopiesValue = std::move(copies);
}

void Settings::markCleanExit()
{
    if (recoverMode) return;
    startingTimeList.clear();
    settings->setValue("startingTimeList", QVariant::fromValue(QList<int>()));
}

Settings::~Settings()
{
    markCleanExit();
    if (DbNameList::iniFile == settings) {
        DbNameList::iniFile = nullptr;
    }
    if (instance == this) {
        instance = nullptr;
        std::lock_guard<std::mutex> lock(threadCopiesMutex);
        threadCopiesValue = ThreadCopies();
    }
    delete settings;
    settings = nullptr;
}

void Settings::keepRecoverCopy(const QString& iniPath)
{
    // Recover mode starts from defaults and the first save writes them over
    // the file; keep what the user had.
    if (!QFileInfo::exists(iniPath)) {
        return;
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString target = iniPath + "." + stamp + ".bk";
    for (int n = 1; QFileInfo::exists(target); n++) {
        target = iniPath + "." + stamp + "-" + QString::number(n) + ".bk";
    }
    if (QFile::copy(iniPath, target)) {
        recoverBackup = target;
    }
}

void Settings::load()
{
    {
        GroupWalker walk(settings);
        bool botReset = false;
        for (const KeyRow& row : keyRows) {
            walk.enter(row.group);
            if (!botReset && qstrcmp(row.group, "lichess-bot") == 0) {
                // Keys missing from the file take the defaults, not stale values.
                lichess_reset_draw_resign();
                botReset = true;
            }
            switch (row.kind) {
            case Kind::VAR: {
                const QVariant v = settings->value(row.key);
                if (v.isValid()) {
                    quorvel::chessVariant = static_cast<quorvel::ChessVariant>(variantFromText(v));
                }
                break;
            }
            case Kind::MARK:
                (qstrcmp(row.key, "movemark_from") == 0 ? move_markFrom : move_markDest)
                    .load(settings, QLatin1String(row.key));
                break;
            case Kind::CHART:
                for (int i = 0; i < 8; i++) {
                    chart_active[i] = settings->value(QString("active%1").arg(i), chart_active[i]).toBool();
                    chart_type[i] = settings->value(QString("type%1").arg(i), chart_type[i]).toInt();
                }
                chart_active[0] = true;
                break;
            case Kind::SEC:
                loadSecret(secretName(row), QLatin1String(row.key), static_cast<QString*>(row.ref(*this)));
                break;
            default:
                readRow(settings, *this, row);
                break;
            }
        }
    }
    while (image_viewer_paths.size() < 5) {
        image_viewer_paths.append(QString());
    }
    while (image_viewer_flags.size() < 5) {
        image_viewer_flags.append(255);
    }
    loaded = true;
    const QVariant olderRecent = settings->value("recentEncryptKey");
    if (olderRecent.isValid()) {
        olderRecentEncryptKey = olderRecent.toString();
        settings->remove("recentEncryptKey");
        settings->sync();
    }

    loadTheme(-1);
    loadEncryptKeys();
    loadLangStrings();
    publishThreadCopies();
}

void Settings::save()
{
    count++;
    {
        GroupWalker walk(settings);
        for (const KeyRow& row : keyRows) {
            walk.enter(row.group);
            switch (row.kind) {
            case Kind::VAR:
                settings->setValue(row.key, static_cast<int>(quorvel::chessVariant));
                break;
            case Kind::MARK:
                (qstrcmp(row.key, "movemark_from") == 0 ? move_markFrom : move_markDest)
                    .save(settings, QLatin1String(row.key));
                break;
            case Kind::CHART:
                for (int i = 0; i < 8; i++) {
                    settings->setValue(QString("active%1").arg(i), chart_active[i]);
                    settings->setValue(QString("type%1").arg(i), chart_type[i]);
                }
                break;
            case Kind::SEC:
                saveSecret(secretName(row), QLatin1String(row.key), *static_cast<QString*>(row.ref(*this)));
                break;
            default:
                writeRow(settings, *this, row);
                break;
            }
        }
    }
    saveTheme(-1);
    saveEncryptKeys();
    saveLangStrings();
    publishThreadCopies();
    // Written now, so that a file that cannot be written is told of, not
    // found out at the next start.
    settings->sync();
    if (settings->status() == QSettings::NoError) {
        writeWarned = false;
        return;
    }
    const QString text = tr("The settings could not be saved to %1: the folder or the file cannot be written (a "
                            "read-only or full disk?). They are kept until the program ends and saved with the "
                            "next change once the file can be written.")
                             .arg(QDir::toNativeSeparators(settings->fileName()));
    quorvel::report(quorvel::ReportKind::error, "Error: " + text.toStdString());
    if (!writeWarned) {
        writeWarned = true;
        prompts::notice(nullptr, QString(), text, prompts::Sign::warning);
    }
}

QStringList Settings::writeOrder()
{
    QStringList order;
    for (const KeyRow& row : keyRows) {
        const QString prefix = *row.group ? QLatin1String(row.group) + QLatin1Char('/') : QString();
        switch (row.kind) {
        case Kind::SEC:
            break;
        case Kind::MARK:
            for (const char* f : markFields) {
                order << prefix + QLatin1String(row.key) + QLatin1String(f);
            }
            break;
        case Kind::CHART:
            for (int i = 0; i < 8; i++) {
                order << prefix + QString("active%1").arg(i) << prefix + QString("type%1").arg(i);
            }
            break;
        default:
            order << prefix + QLatin1String(row.key);
            break;
        }
    }
    return order;
}

void Settings::setupMoveListColors(bool dark)
{
    move_list_colorMain = dark ? 0xffffffffu : 0xff000000u;
    move_list_colorAfter = dark ? 0xffbbbbbbu : 0xff666666u;
    move_list_colorComment = dark ? 0xff00cc00u : 0xff008800u;
}

void Settings::setMoveMarkTheme(MarkStyleTheme theme)
{
    move_movemark_theme = theme;
    move_movemark_above = theme == markStyleTheme3;
}

// ---- secrets -------------------------------------------------------------

namespace {
// Set once the user was told that there is no credential store.
const char* const storeWarnedKey = "secretStoreWarned";
}  // namespace

void Settings::storeFailed(bool storing)
{
    if (!storeDown) {
        storeDown = true;
        QString why = store->lastError();
        storeProblem = tr("The system's credential store is not available%1. Passwords and database "
                          "keys are kept only until the program ends; they are not written to the "
                          "settings file.")
                           .arg(why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    }
    // Told once a run at most: at the first start in this folder, and in a
    // later run when a new secret is about to be kept in memory only.
    // A look of its own at the file: this can come while a group is open.
    QSettings file(settings->fileName(), settings->format());
    file.setIniCodec("UTF-8");
    if (storeWarned || (!storing && file.value(storeWarnedKey).toBool())) {
        return;
    }
    storeWarned = true;
    file.setValue(storeWarnedKey, true);
    // Told while the settings are read, before the window exists: the
    // notice waits for the event loop and for nobody.
    prompts::notice(nullptr, QString(), storeProblem, prompts::Sign::warning);
}

bool Settings::secretRead(const QString& name, QString* value)
{
    if (storeDown) {
        return false;
    }
    switch (store->read(name, value)) {
    case SecretStore::Result::ok:
        knownSecrets.insert(name, *value);
        return true;
    case SecretStore::Result::notFound:
        value->clear();
        return true;
    case SecretStore::Result::failed:
        storeFailed(false);
        return false;
    }
    return false;
}

bool Settings::secretPut(const QString& name, const QString& value)
{
    auto it = knownSecrets.constFind(name);
    if (it != knownSecrets.constEnd() && it.value() == value) {
        return true;
    }
    const bool fresh = heldSecrets.value(name) != value;
    if (!storeDown && store->write(name, value) == SecretStore::Result::ok) {
        knownSecrets.insert(name, value);
        heldSecrets.remove(name);
        return true;
    }
    heldSecrets.insert(name, value);
    storeFailed(fresh);
    return false;
}

void Settings::secretDrop(const QString& name)
{
    // Only what this run knows to be stored is removed.
    if (!knownSecrets.contains(name) || storeDown) {
        return;
    }
    if (store->remove(name) == SecretStore::Result::failed) {
        storeFailed(false);
        return;
    }
    knownSecrets.remove(name);
}

void Settings::loadSecret(const QString& name, const QString& key, QString* member)
{
    // An older file may hold the value in clear; the next save moves it.
    const QString clear = settings->value(key).toString();
    if (!clear.isEmpty()) {
        *member = clear;
        heldSecrets.insert(name, clear);
        return;
    }
    QString value;
    if (secretRead(name, &value) && !value.isEmpty()) {
        *member = value;
    }
}

void Settings::saveSecret(const QString& name, const QString& key, const QString& value)
{
    if (value.isEmpty()) {
        // Without a load the empty value is only the default: keep what is stored.
        if (loaded) {
            secretDrop(name);
            settings->remove(key);
        }
        return;
    }
    if (secretPut(name, value)) {
        settings->remove(key);
    } else if (settings->contains(key) && settings->value(key).toString() != value) {
        // In memory only: a clear value of an older file stays while it is the
        // one in use (it has nowhere else to go); a stale one goes.
        settings->remove(key);
    }
}
