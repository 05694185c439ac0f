/*
 * Asks what to do with an opening book file: view it, install it for normal games, install it for
 * tournaments, or several of these at once. The constructor finds out whether either book manager
 * has the file already and whether a ".db3" file needs a key, and shapes the form accordingly.
 * accept() does the installing itself and saves each manager that took the book, while viewing is
 * left to the caller, who asks forViewing().
 */
#include "app/windowdialogs/bookchoicedlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/base/enums.h"
#include "core/base/helpers.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "gamedb/dbcore.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// The variant of a book file: a ".db3" book tells its own in Info
// "Variant" (the current variant when it has none), the others by name.
quorvel::ChessVariant bookVariant(const QString& path, const QString& key)
{
    // The lower-cased copy serves the suffix tests alone, so "Main.BIN" counts as ".bin";
    // detectVariant() gets the path as it was given, since file names can be case-sensitive.
    const QString lower = path.toLower();
    if (lower.endsWith(".bin")) return quorvel::ChessVariant::standard;
    if (lower.endsWith(".vntr")) return quorvel::ChessVariant::xiangqi;
    if (lower.endsWith(".db3")) return kelbo::DbCore::detectVariant(path, key);
    return quorvel::chessVariant;
}

}  // namespace

BookChoiceDlg::BookChoiceDlg(const QString& path, QWidget* parent)
    : MyDialog(parent, QString())
{
    buildForm();
    ui.pathLabel->setText(path);

    const std::string file = path.toStdString();
    // Looked up once and kept: the flags disable the boxes here, and languageChange() adds
    // "(installed)" from them.
    normalInstalled = gameMng.bookMng.hasBook(file);
    tourInstalled = tourMng.bookMng.hasBook(file);
    ui.normalInstallCheckBox->setEnabled(!normalInstalled);
    ui.tourInstallCheckBox->setEnabled(!tourInstalled);
    if (path.toLower().endsWith(".db3")) {
        // A ".db3" file that does not pass as plain SQLite is taken to be encrypted, which keeps
        // the key field visible.
        encrypted = !quorvel::isSqlite3File(file);
        // Filled in for a plain database too, but there the field is hidden and accept() does not
        // read it.
        if (Settings::instance) ui.encryptTextEdit->setText(Settings::instance->getEncryptKey(path));
    }
    if (!encrypted) {
        ui.encryptLabel->hide();
        ui.encryptTextEdit->hide();
    }
    languageChange();
}

BookChoiceDlg::~BookChoiceDlg() = default;

void BookChoiceDlg::buildForm()
{
    setObjectName("BookChoiceDlg");
    resize(514, 299);
    auto layout = new QVBoxLayout(this);
    auto selectable = [this](const char* name) {
        auto label = named<QLabel>(this, name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    ui.label = selectable("label");
    ui.pathLabel = selectable("pathLabel");
    ui.pathLabel->setStyleSheet("QLabel{color:blue}");
    ui.pathLabel_2 = selectable("pathLabel_2");
    ui.viewCheckBox = named<QCheckBox>(this, "viewCheckBox");
    ui.viewCheckBox->setChecked(true);
    ui.normalInstallCheckBox = named<QCheckBox>(this, "normalInstallCheckBox");
    ui.tourInstallCheckBox = named<QCheckBox>(this, "tourInstallCheckBox");
    ui.encryptLabel = selectable("encryptLabel");
    ui.encryptTextEdit = named<QLineEdit>(this, "encryptTextEdit");
    ui.encryptTextEdit->setEchoMode(QLineEdit::Password);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui.buttonBox->setCenterButtons(true);
    formrows::add(layout, {ui.label, ui.pathLabel, ui.pathLabel_2, ui.viewCheckBox, ui.normalInstallCheckBox,
                           ui.tourInstallCheckBox, ui.encryptLabel, ui.encryptTextEdit, ui.buttonBox});
}

void BookChoiceDlg::languageChange()
{
    setWindowTitle(tr("Opening Book tasks"));
    ui.label->setText(tr("Detected a dropped opening book path"));
    ui.pathLabel_2->setText(tr("What would you like to do:"));
    ui.viewCheckBox->setText(tr("View"));
    const QString installed = tr(" (installed)");
    ui.normalInstallCheckBox->setText(tr("Install for normal games") + (normalInstalled ? installed : QString()));
    ui.tourInstallCheckBox->setText(tr("Install for tournament") + (tourInstalled ? installed : QString()));
    ui.encryptLabel->setText(tr("Encryption key:"));
}

bool BookChoiceDlg::forViewing() const
{
    return ui.viewCheckBox->isChecked();
}

void BookChoiceDlg::accept()
{
    // The label is where the dialog keeps the path, so its text must stay exactly the path passed
    // in.
    const QString path = ui.pathLabel->text();
    QString key;
    // A typed key goes to the store before the book loads, which reads it
    // there; a book that then fails to install gives the previous key back.
    bool keyStored = false;
    QString previousKey;
    if (encrypted && Settings::instance) {
        // A key of nothing but spaces becomes empty and leaves the store as it was.
        key = ui.encryptTextEdit->text().trimmed();
        if (!key.isEmpty()) {
            // Has to be read before the next line overwrites it, or there would be nothing to give
            // back.
            previousKey = Settings::instance->getEncryptKey(path);
            Settings::instance->storeEncryptKey(path, key);
            keyStored = true;
        }
    }

    // A disabled box means the book is already installed there, so it never leads to a second
    // add().
    const bool normal = ui.normalInstallCheckBox->isEnabled() && ui.normalInstallCheckBox->isChecked();
    const bool tour = ui.tourInstallCheckBox->isEnabled() && ui.tourInstallCheckBox->isChecked();
    if (normal || tour) {
        // With an empty key field the variant is detected with the stored key, while add() below
        // receives the empty one.
        const QString storedKey = Settings::instance ? Settings::instance->getEncryptKey(path) : QString();
        const quorvel::ChessVariant variant = bookVariant(path, key.isEmpty() ? storedKey : key);
        const std::string file = path.toStdString();
        // The two flags are independent: if the normal install works and the tournament one fails,
        // both are true, so the warning appears and the new key stays.
        bool failed = false, installed = false;
        if (normal) {
            if (gameMng.bookMng.add(variant, file, key.toStdString())) {
                gameMng.save();
                installed = true;
            } else {
                failed = true;
            }
        }
        if (tour) {
            if (tourMng.bookMng.add(variant, file, key.toStdString())) {
                tourMng.save();
                installed = true;
            } else {
                failed = true;
            }
        }
        // The key is taken back when no manager accepted the book. With neither install box ticked
        // this is not reached, and a typed key stays stored.
        if (keyStored && !installed) {
            // An empty previous key stands for no entry, so the path is removed instead of being
            // stored with an empty key.
            if (previousKey.isEmpty()) {
                Settings::instance->removeEncryptPath(path);
            } else {
                Settings::instance->storeEncryptKey(path, previousKey);
            }
        }
        if (failed) prompts::warning(this, QString(), tr("Cannot install the book"));
    }
    // The dialog closes as accepted even after a failed install, so a ticked "View" can still be
    // carried out.
    QDialog::accept();
}
