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
#include "uikit/lib/prompts.h"
#include "uikit/settings/settings.h"

namespace {

// The variant of a book file: a ".db3" book tells its own in Info
// "Variant" (the current variant when it has none), the others by name.
quorvel::ChessVariant bookVariant(const QString& path, const QString& key)
{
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
    if (gameMng.bookMng.hasBook(file)) {
        ui.normalInstallCheckBox->setEnabled(false);
        ui.normalInstallCheckBox->setText(ui.normalInstallCheckBox->text() + tr(" (installed)"));
    }
    if (tourMng.bookMng.hasBook(file)) {
        ui.tourInstallCheckBox->setEnabled(false);
        ui.tourInstallCheckBox->setText(ui.tourInstallCheckBox->text() + tr(" (installed)"));
    }
    if (path.toLower().endsWith(".db3")) {
        encrypted = !quorvel::isSqlite3File(file);
        if (Settings::instance) ui.encryptTextEdit->setText(Settings::instance->getEncryptKey(path));
    }
    if (!encrypted) {
        ui.encryptLabel->hide();
        ui.encryptTextEdit->hide();
    }
}

BookChoiceDlg::~BookChoiceDlg() = default;

void BookChoiceDlg::buildForm()
{
    setObjectName("BookChoiceDlg");
    setWindowTitle(tr("Opening Book tasks"));
    resize(514, 299);
    auto layout = new QVBoxLayout(this);
    auto selectable = [this](const QString& text) {
        auto label = new QLabel(text, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    ui.label = selectable(tr("Detected a dropped opening book path"));
    ui.pathLabel = selectable(QString());
    ui.pathLabel->setStyleSheet("QLabel{color:blue}");
    ui.pathLabel_2 = selectable(tr("What would you like to do:"));
    ui.viewCheckBox = new QCheckBox(tr("View"), this);
    ui.viewCheckBox->setChecked(true);
    ui.normalInstallCheckBox = new QCheckBox(tr("Install for normal games"), this);
    ui.tourInstallCheckBox = new QCheckBox(tr("Install for tournament"), this);
    ui.encryptLabel = selectable(tr("Encryption key:"));
    ui.encryptTextEdit = new QLineEdit(this);
    ui.encryptTextEdit->setEchoMode(QLineEdit::Password);
    ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ui.buttonBox->setCenterButtons(true);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &BookChoiceDlg::accept);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &BookChoiceDlg::reject);
    for (QWidget* w : QList<QWidget*>{ui.label, ui.pathLabel, ui.pathLabel_2, ui.viewCheckBox,
                                      ui.normalInstallCheckBox, ui.tourInstallCheckBox, ui.encryptLabel,
                                      ui.encryptTextEdit, ui.buttonBox}) {
        layout->addWidget(w);
    }
}

bool BookChoiceDlg::forViewing() const
{
    return ui.viewCheckBox->isChecked();
}

void BookChoiceDlg::accept()
{
    const QString path = ui.pathLabel->text();
    QString key;
    // A typed key goes to the store before the book loads, which reads it
    // there; a book that then fails to install gives the previous key back.
    bool keyStored = false;
    QString previousKey;
    if (encrypted && Settings::instance) {
        key = ui.encryptTextEdit->text().trimmed();
        if (!key.isEmpty()) {
            previousKey = Settings::instance->getEncryptKey(path);
            Settings::instance->storeEncryptKey(path, key);
            keyStored = true;
        }
    }

    const bool normal = ui.normalInstallCheckBox->isEnabled() && ui.normalInstallCheckBox->isChecked();
    const bool tour = ui.tourInstallCheckBox->isEnabled() && ui.tourInstallCheckBox->isChecked();
    if (normal || tour) {
        const QString storedKey = Settings::instance ? Settings::instance->getEncryptKey(path) : QString();
        const quorvel::ChessVariant variant = bookVariant(path, key.isEmpty() ? storedKey : key);
        const std::string file = path.toStdString();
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
        if (keyStored && !installed) {
            if (previousKey.isEmpty()) {
                Settings::instance->removeEncryptPath(path);
            } else {
                Settings::instance->storeEncryptKey(path, previousKey);
            }
        }
        if (failed) prompts::warning(this, QString(), tr("Cannot install the book"));
    }
    QDialog::accept();
}
