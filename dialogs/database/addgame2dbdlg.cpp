/*
 * Lets the user pick a game database and stores the main game in it on a worker thread. accept()
 * gathers the input on the GUI thread and starts the job, whose result is posted back to
 * storeEnded(). Two flags steer the dialog: storing is set while the job runs, stored once it has
 * succeeded. With either set, setupUI() and accept() do nothing, so OK stays off; a failure clears
 * storing and allows another try.
 */
#include "dialogs/database/addgame2dbdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

#include "app/dialogs/thewidgetdialog.h"
#include "app/dialogs/windowservices.h"
#include "game/mng/gamemng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filelistselector.h"
#include "uikit/settings/settings.h"

namespace {

// How long the success text stays before the dialog closes.
constexpr int closeDelayMs = 2000;

}  // namespace

AddGame2DbDlg::AddGame2DbDlg(QWidget* parent) : MyDialog(parent, QString())
{
    // The widgets must exist first: languageChange() and the calls below it use the ui pointers
    // unchecked.
    buildForm();
    languageChange();
    ui.fileListSelector->caption = tr("Game database");
    ui.fileListSelector->filter = TheWidgetDialog::getDbFilterString();
    if (Settings::instance) ui.fileListSelector->setupList(&Settings::instance->dbNameList);
    connect(ui.fileListSelector, &FileListSelector::signalDataChanged, this, &AddGame2DbDlg::setupUI);
    // languageChange() has cleared the info label, so the first state of OK and of the message is
    // set here.
    setupUI();
}

void AddGame2DbDlg::buildForm()
{
    resize(385, 120);
    setWindowIcon(IconLookup::icon(":/add2db@2x.png"));
    auto layout = new QVBoxLayout(this);
    auto pathRow = new QHBoxLayout;
    ui.label = new QLabel(this);
    ui.label->setObjectName("label");
    ui.fileListSelector = new FileListSelector(this);
    ui.fileListSelector->setObjectName("fileListSelector");
    pathRow->addWidget(ui.label);
    pathRow->addWidget(ui.fileListSelector, 1);
    layout->addLayout(pathRow);
    ui.infoLabel = new QLabel(this);
    ui.infoLabel->setObjectName("infoLabel");
    ui.infoLabel->setWordWrap(true);
    layout->addWidget(ui.infoLabel);
    ui.buttonBox = formrows::buttons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(ui.buttonBox);
}

void AddGame2DbDlg::languageChange()
{
    setWindowTitle(tr("Add current game to a database"));
    ui.label->setText(tr("Db path:"));
    ui.infoLabel->clear();
}

void AddGame2DbDlg::setOkEnabled(bool on)
{
    if (QPushButton* ok = ui.buttonBox->button(QDialogButtonBox::Ok)) ok->setEnabled(on);
}

void AddGame2DbDlg::setupUI()
{
    // During and after a store the dialog only waits.
    if (stored || storing) return;
    const bool hasPath = !ui.fileListSelector->getCurrentString().isEmpty();
    setOkEnabled(hasPath);
    UiLib::showMsg(ui.infoLabel, hasPath ? QString() : QStringLiteral("Data path is empty"), MsgType::error);
}

void AddGame2DbDlg::accept()
{
    if (stored || storing) return;
    const QString path = ui.fileListSelector->getCurrentString();
    if (path.isEmpty()) return;
    // Without a main game OK has no effect and the dialog stays open.
    const quorvel::Game* game = WindowServices::currentMainGame();
    if (!game) return;
    const Settings* s = Settings::instance;
    const std::string event = s ? s->db_event.toStdString() : std::string("QuorvelEvent");
    const std::string site = s ? s->db_site.toStdString() : std::string("QuorvelSite");
    // Set before the job starts, because storeEnded() clears it again. From here on reject() is
    // refused too.
    storing = true;
    setOkEnabled(false);
    ui.fileListSelector->setEnabled(false);
    UiLib::showMsg(ui.infoLabel, QString(), MsgType::error);
    // The dialog is modal: the main game stays while it is open.
    job.start([this, file = path.toStdString(), game, event, site] {
        // The worker uses its own copies of the path and the two names and touches no widget; the
        // outcome goes to the GUI thread, where storeEnded() may change the form.
        std::string error;
        const bool ok = quorvel::GameMng::append2Db(file, game, event, site, nullptr, &error);
        postToGui(this, [this, ok, error] { storeEnded(ok, error); });
    });
}

void AddGame2DbDlg::storeEnded(bool ok, const std::string& error)
{
    storing = false;
    ui.fileListSelector->setEnabled(true);
    if (ok) {
        stored = true;
        UiLib::showMsg(ui.infoLabel, QStringLiteral("Game is stored!"), MsgType::success);
        // Calls the base class because this class's accept() returns at once when stored is set.
        // With the dialog as context, the timer does nothing if the dialog is destroyed earlier.
        QTimer::singleShot(closeDelayMs, this, [this]() { QDialog::accept(); });
        return;
    }
    // Reached after a failure only, so the same or another path can be tried.
    setOkEnabled(true);
    QString text = QStringLiteral("Error: cannot open or add game to the database!");
    if (!error.empty()) text += "\n" + QString::fromStdString(error);
    UiLib::showMsg(ui.infoLabel, text, MsgType::error);
    // The reason may take several lines: the dialog grows to show them all.
    if (layout()) layout()->activate();
    // The height the wrapped text needs at the current width, less what the label has: 48 needed
    // and 16 present makes the dialog 32 pixels taller. It is never made smaller.
    const int missing = ui.infoLabel->heightForWidth(ui.infoLabel->width()) - ui.infoLabel->height();
    if (missing > 0) resize(width(), height() + missing);
}

void AddGame2DbDlg::reject()
{
    // Escape and closing the window also end up here in a QDialog, so they wait for the store as
    // well.
    if (storing) return;
    QDialog::reject();
}
