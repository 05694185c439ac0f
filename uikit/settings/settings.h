#pragma once
// The one store of every interface preference, backed by "QuorvelGUI.ini".
// Callers change a public member and call save(), which rewrites every key.
#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <climits>
#include <memory>

#include "uikit/paths/dbnamelist.h"
#include "uikit/settings/markstyle.h"
#include "uikit/settings/secretstore.h"

class QSettings;

// Set by "-r" or by the crash guard; while set the settings file is not read
// (but for its save counter: a folder saved before is no first start).
extern bool recoverMode;
// Set by the crash guard together with recoverMode (four unclean exits in a row).
extern bool crashMode;

// Customisable speech patterns.
enum LangString : int {
    langStringMove = 0,     // the sentence of a spoken move
    langStringSquare = 1,   // the square sentence of the accessibility mode
};

// Columns of the database games tables.
enum DbShowingMode : int {
    dbShowingStandard = 0,
    dbShowingStandard2 = 1,   // with GID, FEN and moves
    dbShowingBasic = 2,
    dbShowingCustom = 3,
    dbShowingAll = 4,
};

// Member types of the key tables.
namespace settingskind {
using B = bool;
using I = int;
using U = unsigned;      // colour, 0xAARRGGBB
using D = double;
using S = QString;
using SL = QStringList;
using IL = QList<int>;
using B01 = int;         // 0 or 1, written as a number, read as yes/no
using SEC = QString;     // a secret: kept in the credential store, never in the file
using QC = QColor;
}  // namespace settingskind

class Settings : public QObject {
    Q_OBJECT

public:
    // iniPath empty: "QuorvelGUI.ini" of the configuration folder, or of the
    // per-user folder while none is set. store null: the desktop's
    // credential store.
    explicit Settings(const QString& iniPath = QString(),
                      std::unique_ptr<SecretStore> store = nullptr);
    ~Settings() override;

    static Settings* instance;
    // Saves the instance's settings; nothing without an instance.
    static void saveInstance();

    // The database import options a new configuration starts with; the
    // database library, above this one, gives the program's entry the value
    // before the object is built.
    static QString defaultDbImportOptions;

    void load();
    void save();

    // The values that threads other than the GUI thread read. The GUI
    // thread copies them from the members whenever the settings are built,
    // loaded or saved; any thread reads the copy. Without a settings object
    // (console mode) `present` is false and the defaults stand.
    struct ThreadCopies {
        bool present = false;
        QString db_optionPgn;
        int tour_adjudicationServer = 0;
        int tour_adjudicationTimeout = 2000;
        double book_onlineTimeOut = 1.0;
        // Keys of encrypted files by path, for books opened on other threads.
        QMap<QString, QString> encryptKeys;
    };
    static ThreadCopies threadCopies();

    void setupMoveListColors(bool dark);
    void setMoveMarkTheme(MarkStyleTheme theme);

    // The look, in group "theme-%1"; -1 is the current look, 1..5 the user's slots.
    void saveTheme(int index);
    void loadTheme(int index);
    void removeTheme(int index);
    QList<int> availableThemeList() const;

    // Keys of encrypted databases and books, per file path.
    void loadEncryptKeys();
    void saveEncryptKeys();
    void storeEncryptKey(const QString& path, const QString& key);
    QString getEncryptKey(const QString& path) const;
    void removeEncryptPath(const QString& path);
    // Other secrets by name (a bot's access token under "lichess-bot/<key>"):
    // straight to the credential store, held in memory while it fails.
    bool storeSecret(const QString& name, const QString& value);
    QString getSecret(const QString& name);
    void removeSecret(const QString& name);

    // The chess-server password of one host and account, in the credential
    // store. ics_password is the default server's (with ics_account); any
    // other pair has its own entry, empty when none was stored.
    QString icsPassword(const QString& host, const QString& account);
    void setIcsPassword(const QString& host, const QString& account, const QString& password);
    static const QString icsDefaultServer;   // "freechess.org:5000"

    // Speech patterns of the current locale.
    void loadLangStrings();
    void saveLangStrings();
    void setLangString(LangString which, const QString& pattern);
    QString getLangString(LangString which) const;

    QStringList db_showing_getList(DbShowingMode mode) const;
    void db_showing_setList(const QStringList& list);
    static QString getMaterial(int material, QColor colour, QString imagePath);
    QString getMaterial(int material, bool board) const;
    int getShowGameAtMove() const;
    QString getDefaultLocale() const;
    void lichess_reset_draw_resign();

    static const QStringList db_showing_standardList;
    static const QStringList db_showing_standardList2;
    static const QStringList db_showing_basicList;

    // "group/key" of every key save() writes to the file, in write order
    // (the secrets, kept elsewhere, are not among them).
    static QStringList writeOrder();

    // Empty while the credential store works; else the text told to the user.
    QString secretStoreProblem() const { return storeProblem; }
    // The copy of the settings file kept when this run started in recover
    // mode (empty when none was made).
    QString recoverBackupPath() const { return recoverBackup; }

    QSettings* settings = nullptr;
    qint64 startTime = 0;
    QList<int> startingTimeList;
    // A clean end of the run: the crash guard forgets its start times.
    void markCleanExit();

    // Members of the key table: <group>_<key>, "-" of a group name as "_";
    // top-level keys by their own name. Defaults are the table's.
#define SETTINGS_KEY(kind, group, key, member, def, clamp) settingskind::kind member = def;
#define SETTINGS_SPECIAL(kind, group, key)
#include "uikit/settings/settingskeys.def"
#undef SETTINGS_KEY
#undef SETTINGS_SPECIAL

    // chart/active%1 and chart/type%1, i = 0..7; chart 0 is always shown.
    bool chart_active[8] = {true, false, false, false, false, false, false, false};
    int chart_type[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    // move/movemark_from*, move/movemark_dest* and the presets of themes 0..3.
    MarkStyleRec move_markFrom;
    MarkStyleRec move_markDest;
    MarkStyleRec markStylePresets[4];

    DbNameList dbNameList;     // game databases, "dbgame"
    DbNameList bookNameList;   // opening books, "book"

    QMap<QString, QString> encryptKeyMap;
    // The key prompt's last key as an older version left it in clear at the
    // top level; load() takes it out of the file, so it lives for this run only.
    QString olderRecentEncryptKey;
    QMap<QString, QMap<int, QString>> langStringMap;

    // The look (group "theme-%1").
#define THEME_KEY(kind, key, member, def, clamp) settingskind::kind member = def;
#include "uikit/settings/themekeys.def"
#undef THEME_KEY

private:
    void publishThreadCopies() const;
    bool secretRead(const QString& name, QString* value);
    bool secretPut(const QString& name, const QString& value);
    void secretDrop(const QString& name);
    // storing: a new secret was to be stored.
    void storeFailed(bool storing);
    void loadSecret(const QString& name, const QString& key, QString* member);
    void saveSecret(const QString& name, const QString& key, const QString& value);
    void captureEncryptEntries();
    void keepRecoverCopy(const QString& iniPath);
    QString currentLocale() const;

    std::unique_ptr<SecretStore> store;
    bool storeDown = false;
    QString storeProblem;
    // name -> value as far as this run knows it stands in the store; only
    // these are ever removed, so a map that was never loaded loses nothing.
    QMap<QString, QString> knownSecrets;
    // name -> value held in memory only: read in clear from an older file or
    // refused by the store. Storing one of these again tells nothing new.
    QMap<QString, QString> heldSecrets;
    bool storeWarned = false;       // told in this run
    bool writeWarned = false;       // a failed save told, and none has worked since

    bool loaded = false;            // load() ran
    bool encryptLoaded = false;     // the "Encryption" group was read (or captured)
    bool langLoaded = false;
    QList<QVariant> encryptKept;    // entries of the file whose keys this run does not hold
    QMap<QString, QString> encryptClear;   // keys an older file held in clear
    QSet<QString> encryptRemoved;
    QString recoverBackup;
};
