/*
 * Asks for the key of an encrypted database and remembers it between prompts. A caller runs
 * askKey, opens the file with the answer and then calls keepKey; if the key fails, it calls askKey
 * again with storedKeyFailed set. The static recentEncryptKey and recentTaken are shared by all
 * prompts of the run and decide what the field is filled with. Settings hold the keys stored by
 * path, and these are written only through keyOpened.
 */
#include "app/dialogs/passdlg.h"

#include <QFileInfo>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/base/helpers.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

QString PassDlg::recentEncryptKey;
bool PassDlg::recentTaken = false;

PassDlg::PassDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("PassDlg");
    buildForm();
    connect(ui.showCheckBox, &QCheckBox::toggled, this, [this](bool show) {
        ui.textEdit->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    });
    languageChange();
    // Fills the field for a first attempt; setWrongKey() empties it again for a retry.
    ui.textEdit->setText(rememberedKey());
}

void PassDlg::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto label = [this, layout](const char* name, bool bold, bool italic) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = l->font();
        f.setBold(bold);
        f.setItalic(italic);
        l->setFont(f);
        layout->addWidget(l);
        return l;
    };
    ui.label = label("label", true, false);
    ui.label_2 = label("label_2", false, false);
    auto* keyRow = new QHBoxLayout;
    ui.textEdit = new QLineEdit(this);
    ui.textEdit->setObjectName("textEdit");
    ui.textEdit->setEchoMode(QLineEdit::Password);
    ui.textEdit->setMinimumWidth(320);
    keyRow->addWidget(ui.textEdit, 1);
    ui.showCheckBox = new QCheckBox(this);
    ui.showCheckBox->setObjectName("showCheckBox");
    keyRow->addWidget(ui.showCheckBox);
    layout->addLayout(keyRow);
    ui.storeCheckBox = new QCheckBox(this);
    ui.storeCheckBox->setObjectName("storeCheckBox");
    ui.storeCheckBox->setChecked(true);
    layout->addWidget(ui.storeCheckBox);
    ui.label_3 = label("label_3", false, true);
    ui.label_4 = label("label_4", false, true);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void PassDlg::languageChange()
{
    setWindowTitle(tr("Encryption password"));
    // wrongKey stays set for the life of the dialog, so a language change keeps the retry message
    // and its red color.
    ui.label->setText(wrongKey ? tr("Wrong key: the database did not open with it")
                               : tr("It looks like the database (.db3) is encrypted (or broken)"));
    ui.label->setStyleSheet(wrongKey ? QStringLiteral("QLabel{color:red}") : QString());
    ui.label_2->setText(tr("Please enter the encrypt key (password):"));
    ui.showCheckBox->setText(tr("Show key"));
    ui.storeCheckBox->setText(tr("Store this key"));
    ui.label_3->setText(tr("- the key may not be stored if the app cannot open the database"));
    ui.label_4->setText(tr("- edit, delete key by using dialog Encrypt Key Management in menu Tools"));
}

void PassDlg::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QDialog::changeEvent(event);
}

QString PassDlg::rememberedKey()
{
    // Settings are read once, and recentTaken then guards the result, even an empty one. Without a
    // Settings instance the flag stays false, so a later call tries again.
    if (!recentTaken && Settings::instance) {
        const Settings& s = *Settings::instance;
        recentEncryptKey =
            s.olderRecentEncryptKey.isEmpty() ? s.db_keys_recentEncryptKey : s.olderRecentEncryptKey;
        recentTaken = true;
    }
    return recentEncryptKey;
}

void PassDlg::forgetRecentKey()
{
    recentEncryptKey.clear();
    recentTaken = false;
}

QString PassDlg::getPass() const
{
    const QString key = ui.textEdit->text().trimmed();
    // Remembered before the file has been opened, so a mistyped key is also kept until askKey()
    // clears it on the retry.
    recentEncryptKey = key;
    recentTaken = true;
    return key;
}

void PassDlg::setWrongKey()
{
    wrongKey = true;
    ui.textEdit->clear();
    // The heading depends on wrongKey, so the texts are set again.
    languageChange();
}

void PassDlg::keyOpened(const QString& path, const QString& key, bool store)
{
    // The key becomes the one offered next even when store is false; only the settings below
    // depend on store.
    recentEncryptKey = key;
    recentTaken = true;
    Settings* s = Settings::instance;
    if (!s || !store) return;
    // The settings are saved here only when the recent key changes, but the key is stored for this
    // path in either case.
    if (s->db_keys_recentEncryptKey != key) {
        s->db_keys_recentEncryptKey = key;
        s->save();
    }
    s->storeEncryptKey(path, key);
}

bool PassDlg::shouldSavePass() const
{
    return ui.storeCheckBox->isChecked();
}

DbKeyAnswer PassDlg::askKey(QWidget* parent, const QString& path, bool storedKeyFailed)
{
    DbKeyAnswer answer;
    // An empty file is no encrypted one: the open says what it is.
    answer.needsKey = path.toLower().endsWith(".db3") && QFileInfo(path).size() > 0 &&
                      !quorvel::isSqlite3File(path.toStdString());
    if (!answer.needsKey) return answer;
    // A stored key is returned with typed false, so keepKey() later leaves it as it is. For
    // example, "Games.DB3" with a stored key returns here without a prompt.
    if (!storedKeyFailed && Settings::instance) answer.key = Settings::instance->getEncryptKey(path);
    if (!answer.key.isEmpty()) return answer;
    // A key that failed is never offered again: the stored one goes, the
    // typed one is forgotten.
    if (storedKeyFailed) {
        if (Settings::instance && !Settings::instance->getEncryptKey(path).isEmpty())
            Settings::instance->removeEncryptPath(path);
        recentEncryptKey.clear();
        // Marks the cleared key as this run's value; otherwise rememberedKey() would fill it from
        // the settings again.
        recentTaken = true;
    }
    PassDlg dlg(parent);
    if (storedKeyFailed) dlg.setWrongKey();
    if (prompts::runDialog(&dlg) != QDialog::Accepted) {
        // The answer keeps needsKey true and an empty key, so callers must check cancelled before
        // they open the file.
        answer.cancelled = true;
        return answer;
    }
    answer.typed = true;
    answer.key = dlg.getPass();
    answer.store = dlg.shouldSavePass();
    return answer;
}

void PassDlg::keepKey(const QString& path, const DbKeyAnswer& answer, bool openedAsKnownKind)
{
    // A key that opened the file but showed no known kind of database is not stored.
    if (answer.typed && openedAsKnownKind) keyOpened(path, answer.key, answer.store);
}
