#pragma once
// The key prompt for an encrypted ".db3" file that has no stored key. The
// key is typed into a masked field; the key typed last is offered again for
// the rest of the run and kept in the credential store only when the user
// ticks "Store this key".
#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// What a caller needs to open a ".db3" file that may be encrypted.
struct DbKeyAnswer {
    bool needsKey = false;    // an encrypted ".db3" file
    bool cancelled = false;   // the prompt was cancelled: open nothing
    bool typed = false;       // the key came from the prompt
    bool store = false;       // "Store this key" was ticked
    QString key;
};

class PassDlg : public QDialog {
    Q_OBJECT
public:
    explicit PassDlg(QWidget* parent);

    // The typed key, trimmed; remembered for the next prompt of this run.
    // Nothing is stored until the key has opened the file (keyOpened).
    QString getPass() const;
    bool shouldSavePass() const;
    // The prompt again after a key that did not open the file: it says so
    // and offers no key.
    void setWrongKey();

    // The prompt's calling order for opening a file: a path ending in ".db3"
    // (any case) that is not a plain SQLite file takes its stored key; without
    // one, or when the stored key did not open the file, the prompt runs
    // modally over parent.
    static DbKeyAnswer askKey(QWidget* parent, const QString& path, bool storedKeyFailed = false);
    // After the open: a typed key with "Store this key" ticked is stored for
    // the path, replacing a wrong one, only when the file opened as a known
    // kind of database.
    static void keepKey(const QString& path, const DbKeyAnswer& answer, bool openedAsKnownKind);
    // A typed key opened the file: it becomes the key offered first, and is
    // stored for the path when store.
    static void keyOpened(const QString& path, const QString& key, bool store);

    // The key typed last, for this run of the program only.
    static QString recentEncryptKey;
    // The next prompt starts again from what the settings hold (a new run).
    static void forgetRecentKey();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Form {
        QLabel* label = nullptr;
        QLabel* label_2 = nullptr;
        QLineEdit* textEdit = nullptr;
        QCheckBox* showCheckBox = nullptr;
        QCheckBox* storeCheckBox = nullptr;
        QLabel* label_3 = nullptr;
        QLabel* label_4 = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
    } ui;

    void buildForm();
    void languageChange();
    // The key to offer: this run's, else the one an older settings file held
    // in clear, else the stored one.
    static QString rememberedKey();

    static bool recentTaken;   // recentEncryptKey holds this run's key
    bool wrongKey = false;
};
