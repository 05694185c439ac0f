/*
 * Connects a settings page to two separate stores: the engine log belongs to gameMng, the online
 * game log to Settings. Each path row is filled on opening and written back by its own slot when
 * editing finishes. The buttons for the configuration files and the error list do not open a
 * dialog themselves but go through requestDialog, which asks for this page to be closed and then
 * sends the event. The folder button opens the system's file browser directly.
 */
#include "prefs/pages/setuplogwidget.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "game/mng/analysisgamemng.h"
#include "prefs/pages/pagestore.h"
#include "uikit/config/configpath.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"

SetupLogWidget::SetupLogWidget(QWidget* parent)
    : BasicWidget(parent, 255, Qt::white)
{
    buildForm();
    languageChange();
    paintBackground = false;
    connect(ui.settingFileMngBtn, &QToolButton::clicked, this,
            [this] { requestDialog(CustomEventType::showConfigFilesDialog); });
    connect(ui.errorBtn, &QToolButton::clicked, this, [this] { requestDialog(CustomEventType::showErrorDialog); });
    connect(ui.openCfgFolderBtn, &QToolButton::clicked, this, &SetupLogWidget::openConfigFolder);

    // Read outside the settings check, since this path and mode live in gameMng and are there even
    // when Settings is not.
    ui.engineLogPathEditWidget->setPath(QString::fromStdString(gameMng.engineLogPath));
    // The check box carries the log mode, separately from the path, so a path can stay entered
    // while its box is off.
    ui.engineLogPathEditWidget->setCheckBox(gameMng.engineLogMode);
    if (const Settings* s = Settings::instance) {
        ui.gameLogPathEditWidget->setPath(s->log_game_path);
        ui.gameLogPathEditWidget->setCheckBox(s->log_game_mode);
    }
    // Connected after both rows are filled, so loading the values cannot start a save.
    connect(ui.engineLogPathEditWidget, &PathEditWidget::signalEditingFinished, this,
            &SetupLogWidget::engineLogEdited);
    connect(ui.gameLogPathEditWidget, &PathEditWidget::signalEditingFinished, this, &SetupLogWidget::gameLogEdited);
}

void SetupLogWidget::buildForm()
{
    setObjectName("SetupLogWidget");
    setWindowIcon(IconLookup::icon(":/edit@2x.png"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    // The default growth policy depends on the platform style; this one lets the path fields take
    // the spare width everywhere.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    ui.label = named<QLabel>(this, "label");
    ui.engineLogPathEditWidget = named<PathEditWidget>(this, "engineLogPathEditWidget");
    ui.engineLogPathEditWidget->browseMode = 0;
    // Only the engine log row turns on the view button; the game log row below turns on just the
    // delete button.
    ui.engineLogPathEditWidget->showViewBtn(true);
    ui.engineLogPathEditWidget->showDeleteBtn(true);
    form->addRow(ui.label, ui.engineLogPathEditWidget);

    ui.label_19 = named<QLabel>(this, "label_19");
    ui.gameLogPathEditWidget = named<PathEditWidget>(this, "gameLogPathEditWidget");
    ui.gameLogPathEditWidget->browseMode = 0;
    ui.gameLogPathEditWidget->showDeleteBtn(true);
    form->addRow(ui.label_19, ui.gameLogPathEditWidget);

    ui.label_20 = named<QLabel>(this, "label_20");
    ui.settingFileMngBtn = named<QToolButton>(this, "settingFileMngBtn");
    ui.openCfgFolderBtn = named<QToolButton>(this, "openCfgFolderBtn");
    auto* filesRow = new QHBoxLayout();
    filesRow->addWidget(ui.settingFileMngBtn);
    filesRow->addWidget(ui.openCfgFolderBtn);
    filesRow->addStretch();
    form->addRow(ui.label_20, filesRow);

    ui.errorBtn = named<QToolButton>(this, "errorBtn");
    auto* errorRow = new QHBoxLayout();
    errorRow->addWidget(ui.errorBtn);
    errorRow->addStretch();
    form->addRow(QString(), errorRow);

    layout->addLayout(form);
    layout->addStretch();
}

void SetupLogWidget::languageChange()
{
    setWindowTitle(tr("Log & Configuration"));
    ui.label->setText(tr("Engine log:"));
    ui.label_19->setText(tr("Online game log:"));
    // The caption and filter are members of the path widget and not visible text, but they are
    // translated and so are set here with the rest.
    ui.gameLogPathEditWidget->caption = tr("Select a PGN file or enter a new name");
    ui.gameLogPathEditWidget->filter = tr("PGN (*.pgn);;All Files (*.*)");
    ui.gameLogPathEditWidget->setToolTip(tr("To save games from ICS, Lichess..."));
    ui.label_20->setText(tr("Configuration files:"));
    ui.settingFileMngBtn->setText(tr("View/Edit/Delete"));
    ui.openCfgFolderBtn->setText(tr("View configuration folder"));
    ui.openCfgFolderBtn->setToolTip(tr("Open configuration folder to view"));
    ui.errorBtn->setText(tr("Info/Errors"));
}

// The order matters: directly connected slots finish inside the emit, so the close request is
// handled before the event goes out. After the emit only the local event number is used, so
// nothing here depends on the page's own state by then.
void SetupLogWidget::requestDialog(int event)
{
    emit signalRequestClose();
    CustomEventMng::doEmitCustomEvent(event, 0);
}

void SetupLogWidget::openConfigFolder()
{
    const QString folder = getConfigFilePath(ConfigFolder);
    // An empty path is skipped. fromLocalFile turns the path into a file URL, so characters such
    // as # stay part of the folder name.
    if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void SetupLogWidget::gameLogEdited()
{
    // The mode is put in place first, so both values are current when the store call for the path
    // runs.
    pagestore::keep(&Settings::log_game_mode, ui.gameLogPathEditWidget->isCheckedCheckBox());
    pagestore::store(&Settings::log_game_path, ui.gameLogPathEditWidget->getPath());
}

void SetupLogWidget::engineLogEdited()
{
    // toStdString gives UTF-8, which fromStdString reads back in the constructor, so names beyond
    // ASCII survive the round trip.
    gameMng.setEngineLogPath(ui.engineLogPathEditWidget->getPath().toStdString());
    gameMng.setEngineLogMode(ui.engineLogPathEditWidget->isCheckedCheckBox());
    // Saved last, after both setters, so one save covers the new path and the new mode.
    gameMng.save();
}
