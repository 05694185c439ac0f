/*
 * Shows and stores where the tournament keeps its engine log, PGN log and game database, and
 * deletes the two logs on request. Both dialogs edit the one LogSettings value held by tourMng:
 * they copy it into their widgets when built and write it back with setLogSettings() followed by
 * save(). They differ in when that happens: TourLogDlg stores in accept(), so leaving it through
 * reject() drops the edits, while SetDbPathDlg stores in its destructor, however it was closed. In
 * both, buildForm() must run first, because the later steps write through the ui pointers.
 */
#include "tourui/dialogs/tourlogdlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "game/tourmng/tourmng.h"
#include "prefs/database/dboptionwidget.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

TourLogDlg::TourLogDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    showStoredSettings();
    connect(ui.deleteAllBtn, &QPushButton::clicked, this, &TourLogDlg::on_deleteAllBtn_clicked);
    connect(ui.okBtn, &QPushButton::clicked, this, &TourLogDlg::accept);
    languageChange();
}

void TourLogDlg::buildForm()
{
    auto layout = new QVBoxLayout(this);
    auto topRow = new QHBoxLayout;
    topRow->addStretch();
    ui.deleteAllBtn = named<QPushButton>(this, "deleteAllBtn");
    topRow->addWidget(ui.deleteAllBtn);
    topRow->addStretch();
    layout->addLayout(topRow);

    auto form = new QFormLayout;
    ui.engineLabel = new QLabel(this);
    ui.engineLogPathEditWidget = named<PathEditWidget>(this, "engineLogPathEditWidget");
    ui.gameLabel = new QLabel(this);
    ui.gameLogPathEditWidget = named<PathEditWidget>(this, "gameLogPathEditWidget");
    ui.dbLabel = new QLabel(this);
    ui.gameDbPathEditWidget = named<PathEditWidget>(this, "gameDbPathEditWidget");
    form->addRow(ui.engineLabel, ui.engineLogPathEditWidget);
    form->addRow(ui.gameLabel, ui.gameLogPathEditWidget);
    form->addRow(ui.dbLabel, ui.gameDbPathEditWidget);
    layout->addLayout(form);

    auto okRow = new QHBoxLayout;
    okRow->addStretch();
    ui.okBtn = named<QPushButton>(this, "okBtn");
    // Enter presses OK and so stores the paths, unless another button has the focus.
    ui.okBtn->setDefault(true);
    okRow->addWidget(ui.okBtn);
    okRow->addStretch();
    layout->addLayout(okRow);

    for (PathEditWidget* box : {ui.engineLogPathEditWidget, ui.gameLogPathEditWidget, ui.gameDbPathEditWidget}) {
        box->showDeleteBtn(true);
    }
    ui.engineLogPathEditWidget->showViewBtn(true);
    ui.gameLogPathEditWidget->showViewBtn(true);
    // The database gets its own view action instead of the plain one, because this dialog has to
    // close before the database opens.
    ui.gameDbPathEditWidget->showViewBtn(true, [this] { viewDatabase(); });
}

void TourLogDlg::showStoredSettings()
{
    const quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    ui.engineLogPathEditWidget->setPath(QString::fromStdString(logs.enginePath));
    ui.engineLogPathEditWidget->setCheckBox(logs.engineMode);
    ui.gameLogPathEditWidget->setPath(QString::fromStdString(logs.pgnPath));
    ui.gameLogPathEditWidget->setCheckBox(logs.pgnMode);
    ui.gameDbPathEditWidget->setPath(QString::fromStdString(logs.dbPath));
    ui.gameDbPathEditWidget->setCheckBox(logs.dbMode);
}

// Opens the path as it stands in the field, stored or not. An empty path or one that does not
// exist does nothing and leaves the dialog open.
void TourLogDlg::viewDatabase()
{
    const QString path = ui.gameDbPathEditWidget->getPath();
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    // The path was copied before this call, and after it only that copy and the static
    // WindowServices instance are used. Leaving through reject() means that edits in the dialog
    // are not stored.
    reject();
    if (WindowServices::instance) WindowServices::instance->openDatabase(path);
}

void TourLogDlg::languageChange()
{
    setWindowTitle(tr("Tournament Logs"));
    ui.deleteAllBtn->setText(tr("Delete all but game database"));
    ui.engineLabel->setText(tr("Engines:"));
    ui.gameLabel->setText(tr("Games:"));
    ui.dbLabel->setText(tr("Game to database:"));
    ui.dbLabel->setToolTip(tr("Suggested"));
    ui.gameDbPathEditWidget->setPlaceholderText(tr("KELBO file with extension .kelbo.db3"));
    ui.gameDbPathEditWidget->filter =
        tr("All Known Files (*db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*))");
    ui.okBtn->setText(tr("OK"));
    // Texts differ in length between languages, so the dialog is fitted again after they are set.
    adjustSize();
}

void TourLogDlg::accept()
{
    // Starts from a fresh LogSettings, not from the stored one, so each of the six fields has to
    // be filled here; one left out would be stored with its default.
    quorvel::TourMng::LogSettings logs;
    logs.enginePath = ui.engineLogPathEditWidget->getPath().toStdString();
    logs.engineMode = ui.engineLogPathEditWidget->isCheckedCheckBox();
    logs.pgnPath = ui.gameLogPathEditWidget->getPath().toStdString();
    logs.pgnMode = ui.gameLogPathEditWidget->isCheckedCheckBox();
    logs.dbPath = ui.gameDbPathEditWidget->getPath().toStdString();
    logs.dbMode = ui.gameDbPathEditWidget->isCheckedCheckBox();
    tourMng.setLogSettings(logs);
    tourMng.save();
    QDialog::accept();
}

void TourLogDlg::on_deleteAllBtn_clicked(bool)
{
    deleteAllLog(this);
}

// Works from the stored settings, not from the fields of an open dialog, so a path that was typed
// but not yet accepted is not looked at. Being static, it needs only a parent for its boxes.
void TourLogDlg::deleteAllLog(QWidget* parent)
{
    const quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    QStringList existing;
    // The database path is left out of this list on purpose: that keeps the database from being
    // deleted. The switches play no part, so a log that is turned off still counts. With an
    // existing engine log and a PGN path that leads to no file, the list holds one entry and the
    // question says 1.
    for (const std::string& path : {logs.enginePath, logs.pgnPath}) {
        const QFileInfo info(QString::fromStdString(path));
        if (!path.empty() && info.exists() && info.isFile()) existing.append(info.filePath());
    }
    if (existing.isEmpty()) {
        prompts::information(parent, tr("No Existent"), tr("All log files are not existent"));
        return;
    }
    // The question names the files: a path typed in the wrong field must
    // not take a file nobody meant to lose.
    const QString text = tr("%1 log files will be deleted!").arg(existing.size()) + "\n" + existing.join("\n") + "\n" +
                         tr("Are you sure?");
    if (!prompts::question(parent, QString(), text)) return;
    for (const QString& path : existing) QFile::remove(path);
}

SetDbPathDlg::SetDbPathDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    languageChange();
    ui.dbPathEditWidget->showDeleteBtn(true);
    ui.dbPathEditWidget->showViewBtn(true, [this] {
        if (WindowServices::instance) WindowServices::instance->openDatabase(ui.dbPathEditWidget->getPath());
    });
    const quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    ui.dbPathEditWidget->setPath(QString::fromStdString(logs.dbPath));
    // Closing stores the box: it starts from the stored switch, so opening
    // and closing the dialog never turns the database off.
    ui.dbPathEditWidget->setCheckBox(logs.dbMode);

    // Without a Settings instance this step is skipped and the widget stays as it was built.
    if (Settings::instance) ui.dbOptionWidget->setDbOptionFromStringPtr(&Settings::instance->db_optionPgn);
    ui.dbOptionWidget->showCreatingOptions(false);
}

void SetDbPathDlg::buildForm()
{
    auto layout = new QVBoxLayout(this);
    auto pathRow = new QHBoxLayout;
    ui.pathLabel = named<QLabel>(this, "pathLabel");
    pathRow->addWidget(ui.pathLabel);
    ui.dbPathEditWidget = named<PathEditWidget>(this, "dbPathEditWidget");
    pathRow->addWidget(ui.dbPathEditWidget, 1);
    auto buttonBox = formrows::buttons(this, QDialogButtonBox::Close);
    pathRow->addWidget(buttonBox);
    layout->addLayout(pathRow);
    ui.structureLabel = named<QLabel>(this, "structureLabel");
    layout->addWidget(ui.structureLabel);
    ui.dbOptionWidget = new DbOptionWidget(this, DbOptionMode::creating);
    ui.dbOptionWidget->setObjectName("dbOptionWidget");
    layout->addWidget(ui.dbOptionWidget, 1);
}

void SetDbPathDlg::languageChange()
{
    setWindowTitle(tr("Setup Tournament database path"));
    ui.pathLabel->setText(tr("Database path:"));
    ui.structureLabel->setText(tr("Database structure:"));
    ui.dbPathEditWidget->setPlaceholderText(tr("KELBO file with extension .kelbo.db3"));
    ui.dbPathEditWidget->filter = tr("All Known Files (*.db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*)");
}

// The child widgets can still be read here, since Qt deletes them in the base class destructor,
// after this body has run.
SetDbPathDlg::~SetDbPathDlg()
{
    // Begins with the stored settings and replaces just the two database fields; a fresh
    // LogSettings would wipe the paths and switches of the engine and PGN logs.
    quorvel::TourMng::LogSettings logs = tourMng.getLogSettings();
    logs.dbPath = ui.dbPathEditWidget->getPath().toStdString();
    logs.dbMode = ui.dbPathEditWidget->isCheckedCheckBox();
    tourMng.setLogSettings(logs);
    tourMng.save();
}
