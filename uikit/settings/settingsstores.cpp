// Settings groups written beside the key table: the look, database keys,
// speech patterns; and the small lookups built on the members.
#include "uikit/settings/settings.h"

#include <QLocale>
#include <QSettings>

#include <algorithm>

namespace {

// Tells saveTheme and loadTheme which type to cast a row's void pointer to, so a new kind needs a
// case in both switches and must match the member's real type.
enum class TKind { B, I, U, S, SL, QC };

struct ThemeRow {
    const char* key;
    TKind kind;
    void* (*ref)(Settings&);
    int lo;
    int hi;
};

// Each macro expands to two values and so fills both lo and hi at the end of a row.
#define NOCLAMP INT_MIN, INT_MAX
#define CLAMP(a, b) a, b

// Every THEME_KEY line becomes one row. The def argument is not used here: a key that is absent
// from the settings falls back to the member's present value in loadTheme.
const ThemeRow themeRows[] = {
#define THEME_KEY(kind, key, member, def, clamp) \
    {key, TKind::kind, [](Settings& s) -> void* { return &s.member; }, clamp},
#include "uikit/settings/themekeys.def"
#undef THEME_KEY
};
#undef NOCLAMP
#undef CLAMP

const char* const encryptGroup = "Encryption";
const char* const langGroup = "LangStrings";
// Joins the fields inside one stored value, in both groups.
const QLatin1String sep(";;;");

// The type of the stored value carries meaning: bytes are one whole path, a string may still be
// split. As a string, the path "a;;;b" would be read back as path "a" with key "b".
QVariant encryptEntry(const QString& path)
{
    // A path holding the separator goes in as bytes, so it is never read as
    // an older "path;;;key" entry.
    if (path.contains(sep)) {
        return QVariant(path.toUtf8());
    }
    return QVariant(path);
}

// Gets the path out of any of the stored forms: bytes are taken whole, while "a.db;;;k" and "a.db"
// both give "a.db".
QString entryPath(const QVariant& raw)
{
    if (raw.type() == QVariant::ByteArray) {
        return QString::fromUtf8(raw.toByteArray());
    }
    return raw.toString().split(sep, Qt::KeepEmptyParts).value(0);
}

// The group's entries "0", "1", ... in number order.
QStringList numberedKeys(QSettings* ini)
{
    // Compared as text, "10" would come before "2". The order matters to the loaders, where a
    // later entry replaces an earlier one with the same path or pattern number.
    QStringList keys = ini->childKeys();
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        bool okA = false, okB = false;
        const int na = a.toInt(&okA), nb = b.toInt(&okB);
        // Names that are not numbers go after all the numbers and are compared as text among
        // themselves, which keeps the ordering consistent for the sort.
        if (okA != okB) {
            return okA;
        }
        return okA ? na < nb : a < b;
    });
    return keys;
}

// "locale;;;number;;;pattern": the pattern comes last, so everything after the
// second separator is the pattern, separators included.
bool parseLangEntry(const QString& text, QString* locale, int* number, QString* pattern)
{
    // "en;;;3;;;a;;;b" splits into four parts and gives the pattern "a;;;b". Empty parts are kept,
    // so "en;;;3;;;" is still valid and means an empty pattern; a number that does not parse
    // becomes 0.
    const QStringList parts = text.split(sep, Qt::KeepEmptyParts);
    if (parts.size() < 3) {
        return false;
    }
    *locale = parts[0];
    *number = parts[1].toInt();
    *pattern = parts.mid(2).join(sep);
    return true;
}

}  // namespace

// ---- the look ------------------------------------------------------------

void Settings::saveTheme(int index)
{
    settings->beginGroup(QString("theme-%1").arg(index));
    // A negative index is written as well, to a group such as "theme--1", but gets no "active"
    // mark and is never listed by availableThemeList.
    if (index >= 0) {
        settings->setValue("active", true);
    }
    for (const ThemeRow& row : themeRows) {
        void* p = row.ref(*this);
        switch (row.kind) {
        case TKind::B:
            settings->setValue(row.key, *static_cast<bool*>(p));
            break;
        case TKind::I:
            settings->setValue(row.key, *static_cast<int*>(p));
            break;
        case TKind::U:
            settings->setValue(row.key, *static_cast<unsigned*>(p));
            break;
        case TKind::S:
            settings->setValue(row.key, *static_cast<QString*>(p));
            break;
        case TKind::SL:
            settings->setValue(row.key, *static_cast<QStringList*>(p));
            break;
        case TKind::QC:
            settings->setValue(row.key, *static_cast<QColor*>(p));
            break;
        }
    }
    settings->endGroup();
}

// Each member is its own default, so a key missing from the group leaves that member as it was.
// Loading an index that was never saved therefore keeps the present look, apart from the clamping
// of integers.
void Settings::loadTheme(int index)
{
    settings->beginGroup(QString("theme-%1").arg(index));
    for (const ThemeRow& row : themeRows) {
        void* p = row.ref(*this);
        switch (row.kind) {
        case TKind::B: {
            auto& m = *static_cast<bool*>(p);
            m = settings->value(row.key, m).toBool();
            break;
        }
        case TKind::I: {
            auto& m = *static_cast<int*>(p);
            // The clamp comes after the fallback, so a present value outside the range is pulled
            // in too. Text that is not a number reads as 0 and is then clamped.
            m = std::clamp(settings->value(row.key, m).toInt(), row.lo, row.hi);
            break;
        }
        case TKind::U: {
            auto& m = *static_cast<unsigned*>(p);
            m = settings->value(row.key, m).toUInt();
            break;
        }
        case TKind::S: {
            auto& m = *static_cast<QString*>(p);
            m = settings->value(row.key, m).toString();
            break;
        }
        case TKind::SL: {
            auto& m = *static_cast<QStringList*>(p);
            m = settings->value(row.key, m).toStringList();
            break;
        }
        case TKind::QC: {
            auto& m = *static_cast<QColor*>(p);
            m = settings->value(row.key, m).value<QColor>();
            break;
        }
        }
    }
    settings->endGroup();
}

void Settings::removeTheme(int index)
{
    // The groups that saveTheme writes for negative indexes cannot be removed through here.
    if (index < 0) {
        return;
    }
    settings->beginGroup(QString("theme-%1").arg(index));
    settings->remove("");
    settings->endGroup();
}

QList<int> Settings::availableThemeList() const
{
    // childGroups looks below the group that is open at the moment, so this must be called with no
    // group open.
    const QStringList groups = settings->childGroups();
    QList<int> list;
    // Only the numbers 1 to 5 are looked for; the result is ascending and may have gaps, such as
    // 1, 3.
    for (int n = 1; n <= 5; n++) {
        if (groups.contains(QString("theme-%1").arg(n))) {
            list.append(n);
        }
    }
    return list;
}

// ---- database keys -------------------------------------------------------

void Settings::loadEncryptKeys()
{
    // Sorts the stored entries into the key map, the raw entries to keep for later (encryptKept)
    // and the keys found in clear (encryptClear). All three start empty, so a second load does not
    // mix with the first.
    encryptKeyMap.clear();
    encryptKept.clear();
    encryptClear.clear();
    bool clearFound = false;
    settings->beginGroup(encryptGroup);
    for (const QString& k : numberedKeys(settings)) {
        const QVariant raw = settings->value(k);
        if (raw.type() == QVariant::ByteArray) {
            QString key;
            const QString path = QString::fromUtf8(raw.toByteArray());
            // A failed read is not the same as an empty key: on failure the raw entry is kept so
            // that the next save writes it back, while a successful read of an empty key lets the
            // entry go.
            if (!secretRead(path, &key)) {
                encryptKept.append(raw);
            } else if (!key.isEmpty()) {
                encryptKeyMap.insert(path, key);
            }
            // A byte entry is one whole path and must not reach the split below.
            continue;
        }
        const QStringList parts = raw.toString().split(sep, Qt::KeepEmptyParts);
        if (parts.size() == 2) {
            // Written by an older version with the key in clear.
            encryptKeyMap.insert(parts[0], parts[1]);
            // Remembered so that saveEncryptKeys can leave this entry in its old form if the
            // credential store refuses the key.
            encryptClear.insert(parts[0], parts[1]);
            heldSecrets.insert(parts[0], parts[1]);
            clearFound = true;
        } else if (parts.size() == 1 && !parts[0].isEmpty()) {
            QString key;
            if (!secretRead(parts[0], &key)) {
                encryptKept.append(raw);
            } else if (!key.isEmpty()) {
                encryptKeyMap.insert(parts[0], key);
            }
        }
    }
    settings->endGroup();
    // Set before the save below, which would otherwise capture the file's entries again. The group
    // has to be closed by then too, since groups nest and the save opens the same one.
    encryptLoaded = true;
    if (clearFound) {
        saveEncryptKeys();
    }
}

void Settings::captureEncryptEntries()
{
    // The map was never loaded (recover mode): keep every entry of the file
    // as it is, so a save cannot forget the user's keys.
    encryptKept.clear();
    settings->beginGroup(encryptGroup);
    for (const QString& k : numberedKeys(settings)) {
        encryptKept.append(settings->value(k));
    }
    settings->endGroup();
    // Later saves must not capture again, or entries written by this run would be taken for kept
    // ones.
    encryptLoaded = true;
}

// Rewrites the whole group: first the paths of the key map, then the kept entries that nothing has
// replaced, and last it drops secrets whose path no longer has a key.
void Settings::saveEncryptKeys()
{
    // Has to come before the group is opened and rewritten, because the capture reads the old
    // entries and opens the group itself.
    if (!encryptLoaded) {
        captureEncryptEntries();
    }
    settings->beginGroup(encryptGroup);
    settings->remove("");
    // One counter runs through both loops, so mapped and kept entries never share a number.
    int n = 0;
    QSet<QString> written;
    for (auto it = encryptKeyMap.constBegin(); it != encryptKeyMap.constEnd(); ++it) {
        // An empty key works as a removal: no entry is written, the path's presence in the map
        // also blocks a kept entry for it, and the sweep at the end drops its secret.
        if (it.value().isEmpty()) {
            continue;
        }
        const QString& path = it.key();
        QVariant entry = encryptEntry(path);
        // Once the store has the key, the file holds only the path, and the clear copy is
        // forgotten so that a later failure cannot bring it back. The comparison below lets
        // through only an unchanged key, and a path with a separator is left out because it could
        // not be split again.
        if (secretPut(path, it.value())) {
            encryptClear.remove(path);
        } else if (encryptClear.value(path) == it.value() && !path.contains(sep)) {
            // No credential store: an older file's clear entry stays as it was
            // rather than losing the key at exit. Nothing new is written in clear.
            entry = QVariant(path + sep + it.value());
        }
        settings->setValue(QString::number(n++), entry);
        written.insert(path);
    }
    for (const QVariant& raw : encryptKept) {
        const QString path = entryPath(raw);
        // A kept entry gives way if its path was already written, has a place in the map, or was
        // removed during this run.
        if (written.contains(path) || encryptKeyMap.contains(path) || encryptRemoved.contains(path)) {
            continue;
        }
        settings->setValue(QString::number(n++), raw);
        written.insert(path);
    }
    settings->endGroup();

    // Loops over a copy of the names, so the container may change while secrets are dropped.
    const QStringList known = knownSecrets.keys();
    for (const QString& name : known) {
        if (name.startsWith(QLatin1String("settings:"))) {
            continue;
        }
        // value() gives an empty string for a missing path as well, so both unknown paths and
        // emptied keys are swept.
        if (encryptKeyMap.value(name).isEmpty()) {
            secretDrop(name);
        }
    }
}

void Settings::storeEncryptKey(const QString& path, const QString& key)
{
    encryptKeyMap.insert(path, key);
    encryptRemoved.remove(path);
    saveEncryptKeys();
    publishThreadCopies();
}

// Looks in the map alone. An unknown path gives an empty string, as does a key that could not be
// read at load.
QString Settings::getEncryptKey(const QString& path) const
{
    return encryptKeyMap.value(path);
}

void Settings::removeEncryptPath(const QString& path)
{
    if (!encryptLoaded) {
        captureEncryptEntries();
    }
    const int before = encryptKeyMap.size();
    encryptKeyMap.remove(path);
    // Keeps a later save from writing back a kept entry for this path; storeEncryptKey lifts the
    // mark again.
    encryptRemoved.insert(path);
    secretDrop(path);
    settings->beginGroup(encryptGroup);
    for (int i = 0; i < before; i++) {
        settings->remove(QString::number(i));
    }
    settings->endGroup();
    publishThreadCopies();
}

namespace {
// Named secrets live under the settings' own prefix, which the sweep of
// database keys at every save leaves alone.
QString namedSecret(const QString& name)
{
    return QStringLiteral("settings:") + name;
}
}  // namespace

// Storing an empty value removes the secret and reports true whatever the removal did; otherwise
// the result is that of secretPut.
bool Settings::storeSecret(const QString& name, const QString& value)
{
    if (value.isEmpty()) {
        removeSecret(name);
        return true;
    }
    return secretPut(namedSecret(name), value);
}

// Asks heldSecrets first, then knownSecrets, and reads the store only if neither has the name. The
// tests use contains, so an empty value found there also ends the search. A failed read looks the
// same as no secret: both give an empty string.
QString Settings::getSecret(const QString& name)
{
    const QString stored = namedSecret(name);
    if (heldSecrets.contains(stored)) return heldSecrets.value(stored);
    if (knownSecrets.contains(stored)) return knownSecrets.value(stored);
    QString value;
    return secretRead(stored, &value) ? value : QString();
}

void Settings::removeSecret(const QString& name)
{
    const QString stored = namedSecret(name);
    heldSecrets.remove(stored);
    // With the store down no read is tried and the drop is made directly.
    if (!knownSecrets.contains(stored) && !storeDown) {
        // Stored by an earlier run: learn of it first, so it is removed.
        QString value;
        if (!secretRead(stored, &value) || value.isEmpty()) return;
    }
    secretDrop(stored);
}

// ---- speech patterns -----------------------------------------------------

QString Settings::currentLocale() const
{
    // The fallback means patterns are never filed under an empty locale.
    const QString locale = getDefaultLocale();
    return locale.isEmpty() ? QStringLiteral("en_EN") : locale;
}

void Settings::loadLangStrings()
{
    langStringMap.clear();
    settings->beginGroup(langGroup);
    for (const QString& k : numberedKeys(settings)) {
        QString locale, pattern;
        int number = 0;
        // Entries with fewer than three fields are skipped; of two entries with the same locale
        // and number, the later one wins.
        if (parseLangEntry(settings->value(k).toString(), &locale, &number, &pattern)) {
            langStringMap[locale][number] = pattern;
        }
    }
    settings->endGroup();
    langLoaded = true;
}

void Settings::saveLangStrings()
{
    // Works on a copy, so patterns merged in from the file are written back without entering
    // langStringMap.
    QMap<QString, QMap<int, QString>> all = langStringMap;
    settings->beginGroup(langGroup);
    if (!langLoaded) {
        // Patterns of a file that was not read stay beside this run's ones.
        for (const QString& k : numberedKeys(settings)) {
            QString locale, pattern;
            int number = 0;
            // A pattern set in this run wins over the file's pattern with the same locale and
            // number.
            if (parseLangEntry(settings->value(k).toString(), &locale, &number, &pattern) &&
                !all.value(locale).contains(number)) {
                all[locale][number] = pattern;
            }
        }
    }
    int n = 0;
    for (auto loc = all.constBegin(); loc != all.constEnd(); ++loc) {
        for (auto p = loc.value().constBegin(); p != loc.value().constEnd(); ++p) {
            // The pattern is appended after the arg calls, so a "%1" inside it stays as text.
            settings->setValue(QString::number(n++),
                               QString("%1;;;%2;;;").arg(loc.key()).arg(p.key()) + p.value());
        }
    }
    settings->endGroup();
}

// Changes memory only; saveLangStrings does the writing. The pattern belongs to the locale current
// at this moment, so after a change of language another set is read and written.
void Settings::setLangString(LangString which, const QString& pattern)
{
    langStringMap[currentLocale()][which] = pattern;
}

QString Settings::getLangString(LangString which) const
{
    // Chained value calls insert nothing into the map; a missing locale or number gives an empty
    // string.
    return langStringMap.value(currentLocale()).value(which);
}

// ---- lookups -------------------------------------------------------------

QStringList Settings::db_showing_getList(DbShowingMode mode) const
{
    switch (mode) {
    case dbShowingStandard:
        return db_showing_standardList;
    case dbShowingStandard2:
        return db_showing_standardList2;
    case dbShowingBasic:
        return db_showing_basicList;
    case dbShowingAll:
        return QStringList();
    default:
        return db_showingCustom;
    }
}

void Settings::db_showing_setList(const QStringList& list)
{
    // In any other mode the list is ignored without notice, which keeps the built-in lists
    // unchanged.
    if (db_showingMode == dbShowingCustom) {
        db_showingCustom = list;
    }
}

// The result is an image path or, for material 1, a colour name such as "#102030", so callers must
// handle both forms. Colour names carry no alpha.
QString Settings::getMaterial(int material, QColor colour, QString imagePath)
{
    static const char* const textures[] = {
        ":/dark-marble.jpg",   ":/peach-marble.jpg",  ":/bronze-marble.jpg", ":/lightmarble.jpg",
        ":/stone.jpg",         ":/wood0.jpg",         ":/wood1.jpg",         ":/wood2.jpg",
        ":/pinewood.jpg",      ":/gum.jpg",           ":/redoak.jpg",        ":/ocean.jpg",
        ":/blue.jpg",          ":/water.jpg",         ":/lake.jpg",          ":/lightsquares.png",
        ":/darksquares.png",   ":/lightred.png",      ":/darkred.png",       ":/lightgreen.png",
        ":/darkgreen.png",     ":/metallic.jpg",      ":/goldmetal.jpg",     ":/darkoldmagazin.png",
        ":/oldpaper_light.png", ":/oldpaper_dark.png", ":/oldpaper.jpg"};
    // 0 is the user's image, 1 the plain colour, and 2 to 28 are the 27 textures. The clamp keeps
    // the index below within 0 to 26, so 40 becomes 28 and gives the last texture.
    material = std::clamp(material, 0, 28);
    if (material == 0) {
        return imagePath.isEmpty() ? QStringLiteral(":/dark-marble.jpg") : imagePath;
    }
    if (material == 1) {
        return colour.name();
    }
    return QLatin1String(textures[material - 2]);
}

QString Settings::getMaterial(int material, bool board) const
{
    return board ? getMaterial(material, boardColor, boardImgPath)
                 : getMaterial(material, bgColor, bgImgPath);
}

int Settings::getShowGameAtMove() const
{
    switch (showGameAtMoveMode) {
    case 1:
        return -1;
    case 2:
        return showGameAtMoveCustom;
    default:
        return 0;
    }
}

QString Settings::getDefaultLocale() const
{
    // Read relative to the open group, so this and currentLocale must be called with no group
    // open.
    const QString language = settings->value("language", QString()).toString();
    if (!language.isEmpty()) {
        return language;
    }
    const QString name = QLocale::system().name();
    // "pt_BR" is cut to "pt". A system name without an underscore, such as "C", gives an empty
    // string, which currentLocale turns into its fallback.
    const int cut = name.lastIndexOf('_');
    return cut < 0 ? QString() : name.left(cut);
}

// Resets the members only; nothing is saved here.
void Settings::lichess_reset_draw_resign()
{
    lichess_bot_draw_mode = false;
    lichess_bot_draw_game_length = 600;
    lichess_bot_draw_from_fly = 100;
    lichess_bot_draw_range = 20;
    lichess_bot_draw_score = 9;
    lichess_bot_draw_egtb = false;
    lichess_bot_resign_mode = false;
    lichess_bot_resign_ply_range = 4;
    lichess_bot_resign_score = -600;
    lichess_bot_resign_egtb = 0;
    lichess_bot_egtb_local = false;
    lichess_bot_egtb_online_mode = 0;
    lichess_bot_egtb_online_timeout_ms = 2000;
}

// ---- chess-server passwords ------------------------------------------------

const QString Settings::icsDefaultServer = QStringLiteral("freechess.org:5000");

namespace {

// The host is trimmed but the account is not, so " host:5000" and "host:5000" share one password
// while "me" and "me " have two.
QString icsSecretName(const QString& host, const QString& account)
{
    return QStringLiteral("ics/password/") + host.trimmed() + '/' + account;
}

bool isDefaultIcsAccount(const QString& host, const QString& account, const QString& storedAccount)
{
    return host.trimmed() == Settings::icsDefaultServer && account == storedAccount;
}

}  // namespace

QString Settings::icsPassword(const QString& host, const QString& account)
{
    // Tested before the empty account, so on the default server an empty account that equals the
    // stored one still gets ics_password.
    if (isDefaultIcsAccount(host, account, ics_account)) return ics_password;
    if (account.isEmpty()) return QString();
    return getSecret(icsSecretName(host, account));
}

void Settings::setIcsPassword(const QString& host, const QString& account, const QString& password)
{
    // Must pick the same place as icsPassword, or a password would be written where it is never
    // looked for. Here the member changes and all settings are saved; otherwise an empty password
    // removes the named secret.
    if (isDefaultIcsAccount(host, account, ics_account)) {
        ics_password = password;
        save();
        return;
    }
    if (account.isEmpty()) return;
    storeSecret(icsSecretName(host, account), password);
}
