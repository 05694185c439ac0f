/*
 * Builds a dialog that lists the configuration folder and seven files, and acts on them. The
 * constructor creates the widgets, fills in texts and paths, connects the buttons and then calls
 * updateUI(), which runs again whenever a delete tick changes. Choosing a folder only stores its
 * path in QSettings and quits, since the running program goes on with the folder it started with.
 * Deleting collects the ticked paths, asks, stops the writers through WindowServices, removes the
 * files and ends the process through exitFunction. The state of the running tournament limits what
 * can be edited or ticked.
 */
#include "prefs/files/settingfileeditdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

#include <cstdio>

#include "app/dialogs/editjsondlg.h"
#include "app/dialogs/windowservices.h"
#include "engine/configs/configmng.h"
#include "game/mng/analysisgamemng.h"
#include "game/tourmng/tourmng.h"
#include "uikit/config/configpath.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

// _exit() skips static destructors, atexit handlers and the flushing of stdio buffers, so no code
// that saves on a normal exit can recreate a file just deleted. Whatever must still be written has
// to be written before the call.
std::function<void(int)> SettingFileEditDlg::exitFunction = [](int status) { ::_exit(status); };

namespace {

// Shared by the code that stores the folder and the code that reads it back, so both use the same
// QSettings entry.
const char mainConfigPathKey[] = "mainConfigPath";

// Reads the state afresh at each call. Click handlers ask again rather than rely on a button being
// disabled, because updateUI() does not run when a tournament starts or stops.
bool tournamentPlaying()
{
    return tourMng.tourState.load() == static_cast<int32_t>(quorvel::TourMng::TourState::playing);
}

// Empty both when the entry was never written and when it was set back to the default.
QString storedConfigFolder()
{
    return QSettings().value(mainConfigPathKey).toString();
}

}  // namespace

// The order matters: languageChange() and connectRows() use the widgets made by buildForm(), and
// updateUI() reads the ticks of all rows.
SettingFileEditDlg::SettingFileEditDlg(QWidget* parent) : MyDialog(parent, QString())
{
    buildForm();
    languageChange();
    ui.configFolderLineEdit->setText(getConfigFilePath(ConfigFolder));
    connectRows();
    updateUI();
}

// Creates one file row and appends it to the form. The widgets are children of the dialog, and the
// form takes over the row's layout, so the returned struct holds plain pointers and may be copied
// freely. A null editBtn name means a row without an edit button; its pointer then stays null, and
// code that loops over all rows has to test it.
SettingFileEditDlg::FileRow SettingFileEditDlg::makeRow(QFormLayout* form, const char* label, const char* lineEdit,
                                                        const char* copyBtn, const char* editBtn,
                                                        const char* checkBox, int purpose)
{
    FileRow row;
    row.label = new QLabel(this);
    row.label->setObjectName(QLatin1String(label));
    row.layout = new QHBoxLayout;
    row.layout->setSpacing(2);
    row.lineEdit = new QLineEdit(this);
    row.lineEdit->setObjectName(QLatin1String(lineEdit));
    row.lineEdit->setReadOnly(true);
    // The header declares the purpose as an int, so it is cast back here. The path is read once,
    // when the row is built.
    row.lineEdit->setText(getConfigFilePath(static_cast<ConfigFilePathPurpose>(purpose)));
    row.layout->addWidget(row.lineEdit);
    row.copyBtn = new QToolButton(this);
    row.copyBtn->setObjectName(QLatin1String(copyBtn));
    row.copyBtn->setIcon(IconLookup::icon(QStringLiteral(":/copy@2x.png")));
    row.layout->addWidget(row.copyBtn);
    if (editBtn) {
        row.editBtn = new QToolButton(this);
        row.editBtn->setObjectName(QLatin1String(editBtn));
        row.editBtn->setIcon(IconLookup::icon(QStringLiteral(":/edit@2x.png")));
        row.layout->addWidget(row.editBtn);
    }
    row.checkBox = new QCheckBox(this);
    row.checkBox->setObjectName(QLatin1String(checkBox));
    row.layout->addWidget(row.checkBox);
    form->addRow(row.label, row.layout);
    return row;
}

// Builds the widgets without visible texts, which come from languageChange(). Object names are set
// throughout, so widgets can be found by name. The first form holds the folder and the two files
// without an edit button, the second the five JSON files.
void SettingFileEditDlg::buildForm()
{
    resize(440, 375);
    QFont bold = font();
    bold.setWeight(75);

    ui.verticalLayout = named<QVBoxLayout>(this, "verticalLayout");
    ui.label_6 = named<QLabel>(this, "label_6");
    ui.label_6->setFont(bold);
    ui.verticalLayout->addWidget(ui.label_6);

    ui.formLayout_2 = new QFormLayout;

    ui.formLayout_2->setObjectName(QStringLiteral("formLayout_2"));
    ui.label = named<QLabel>(this, "label");
    auto folderRow = new QHBoxLayout;
    ui.configFolderLineEdit = named<QLineEdit>(this, "configFolderLineEdit");
    ui.configFolderLineEdit->setReadOnly(true);
    ui.configFolderBtn = named<QToolButton>(this, "configFolderBtn");
    folderRow->addWidget(ui.configFolderLineEdit);
    folderRow->addWidget(ui.configFolderBtn);
    ui.formLayout_2->addRow(ui.label, folderRow);

    ui.horizontalLayout_4 = new QHBoxLayout;

    ui.horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    ui.selectFolderBtn = named<QPushButton>(this, "selectFolderBtn");
    ui.defaultFolderBtn = named<QPushButton>(this, "defaultFolderBtn");
    for (QPushButton* button : {ui.selectFolderBtn, ui.defaultFolderBtn}) {
        // Keeps Enter from triggering a folder change while another widget of the dialog has the
        // focus.
        button->setAutoDefault(false);
        ui.horizontalLayout_4->addWidget(button);
    }
    ui.horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.formLayout_2->addRow(ui.horizontalLayout_4);

    ui.initFile = makeRow(ui.formLayout_2, "label_10", "initFileLineEdit", "initFileCopyBtn", nullptr,
                          "initFileCheckBox", SettingsIni);
    ui.layoutFile = makeRow(ui.formLayout_2, "label_11", "layoutFileLineEdit", "layoutFileCopyBtn", nullptr,
                            "layoutFileCheckBox", LayoutFile);
    ui.verticalLayout->addLayout(ui.formLayout_2);

    ui.label_8 = named<QLabel>(this, "label_8");
    ui.label_8->setFont(bold);
    ui.verticalLayout->addWidget(ui.label_8);

    ui.formLayout = new QFormLayout;

    ui.formLayout->setObjectName(QStringLiteral("formLayout"));
    ui.gameMngJson = makeRow(ui.formLayout, "label_3", "jsonGameMngLineEdit", "gameMngJsonCopyBtn",
                             "gameMngJsonEditBtn", "jsonGameMngCheckBox", MainJson);
    ui.engineJson = makeRow(ui.formLayout, "label_2", "jsonEngineLineEdit", "engineJsonCopyBtn",
                            "engineJsonEditBtn", "jsonEngineCheckBox", EnginesJson);
    ui.tourJson = makeRow(ui.formLayout, "label_4", "jsonTourLineEdit", "tourJsonCopyBtn", "tourJsonEditBtn",
                          "jsonTourCheckBox", TourJson);
    ui.playingJson = makeRow(ui.formLayout, "label_5", "jsonPlayingLineEdit", "playingJsonCopyBtn",
                             "playingJsonEditBtn", "jsonPlayingCheckBox", PlayingJson);
    ui.dlJson = makeRow(ui.formLayout, "label_7", "jsonDlLineEdit", "jsonDlCopyBtn", "jsonDlEditBtn",
                        "jsonDlCheckBox", DownloadListJson);
    ui.verticalLayout->addLayout(ui.formLayout);

    ui.horizontalLayout = new QHBoxLayout;

    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.delBtn = named<QPushButton>(this, "delBtn");
    ui.horizontalLayout->addWidget(ui.delBtn);
    ui.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.verticalLayout->addLayout(ui.horizontalLayout);
}

// Sets each visible text again, so it can run at any time after buildForm(). The paths are left
// alone, as they do not depend on the language.
void SettingFileEditDlg::languageChange()
{
    setWindowTitle(tr("Configuration files"));
    ui.label_6->setText(tr("Main:"));
    ui.label->setText(tr("Folder:"));
    ui.configFolderBtn->setText(tr("Browser"));
    ui.selectFolderBtn->setText(tr("Select new folder"));
    ui.defaultFolderBtn->setText(tr("Set back to default folder"));
    ui.initFile.label->setText(tr("Init file:"));
    ui.layoutFile.label->setText(tr("Layout file:"));
    ui.label_8->setText(tr("JSON files:"));
    ui.gameMngJson.label->setText(tr("Management:"));
    ui.engineJson.label->setText(tr("Engine:"));
    ui.tourJson.label->setText(tr("Tournament:"));
    ui.playingJson.label->setText(tr("Playing:"));
    ui.dlJson.label->setText(tr("Download:"));
    for (const FileRow* row : {&ui.initFile, &ui.layoutFile, &ui.gameMngJson, &ui.engineJson, &ui.tourJson,
                               &ui.playingJson, &ui.dlJson}) {
        row->copyBtn->setToolTip(tr("Copy path to clipboard"));
        // The init and layout rows have no edit button, so the pointer is null there.
        if (row->editBtn) row->editBtn->setToolTip(tr("Edit JSON"));
    }
    ui.delBtn->setText(tr("Delete ticked files"));
}

// Called once, from the constructor; a second call would connect each button twice.
void SettingFileEditDlg::connectRows()
{
    connect(ui.configFolderBtn, &QToolButton::clicked, this, [this] {
        const QString folder = ui.configFolderLineEdit->text();
        if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    });
    connect(ui.selectFolderBtn, &QPushButton::clicked, this, &SettingFileEditDlg::on_selectFolderBtn_clicked);
    connect(ui.defaultFolderBtn, &QPushButton::clicked, this, &SettingFileEditDlg::on_defaultFolderBtn_clicked);
    for (const FileRow* row : {&ui.initFile, &ui.layoutFile, &ui.gameMngJson, &ui.engineJson, &ui.tourJson,
                               &ui.playingJson, &ui.dlJson}) {
        // The lambda gets its own copy of the field pointer, since the loop variable is gone by
        // the time of the click.
        QLineEdit* field = row->lineEdit;
        connect(row->copyBtn, &QToolButton::clicked, this, [this, field] { copyPath(field); });
        // Keeps the delete button in step with the ticks. updateUI() changes no tick itself, so
        // this cannot loop.
        connect(row->checkBox, &QCheckBox::toggled, this, [this] { updateUI(); });
    }
    // These three files are edited through the live objects that own them, whereas the download
    // list below is opened by its path.
    connect(ui.gameMngJson.editBtn, &QToolButton::clicked, this, [this] { editJson(&gameMng); });
    connect(ui.engineJson.editBtn, &QToolButton::clicked, this, [this] { editJson(&quorvel::configMng); });
    connect(ui.tourJson.editBtn, &QToolButton::clicked, this, [this] { editJson(&tourMng); });
    // This one goes through the main window's services instead of an editor opened here. Nothing
    // happens while a tournament plays or when no services object is set.
    connect(ui.playingJson.editBtn, &QToolButton::clicked, this, [] {
        if (tournamentPlaying() || !WindowServices::instance) return;
        WindowServices::instance->tourAction(5);
    });
    connect(ui.dlJson.editBtn, &QToolButton::clicked, this, [this] {
        if (tournamentPlaying()) return;
        EditJsonDlg dlg(ui.dlJson.lineEdit->text(), EditJsonDlg::jsonPath, parentWidget());
        prompts::runDialog(&dlg);
    });
    connect(ui.delBtn, &QPushButton::clicked, this, [this] { deleteTickedFiles(); });
}

void SettingFileEditDlg::updateUI()
{
    const bool playing = tournamentPlaying();
    ui.playingJson.editBtn->setEnabled(!playing);
    ui.tourJson.checkBox->setEnabled(!playing);
    bool anyTicked = false;
    for (const FileRow* row : {&ui.initFile, &ui.layoutFile, &ui.gameMngJson, &ui.engineJson, &ui.tourJson,
                               &ui.playingJson, &ui.dlJson}) {
        // One ticked row is enough to enable deletion, whichever row it is.
        anyTicked = anyTicked || row->checkBox->isChecked();
    }
    ui.delBtn->setEnabled(anyTicked);
    // Going back to the default makes sense only while a folder of the user's own is stored.
    ui.defaultFolderBtn->setEnabled(!storedConfigFolder().isEmpty());
}

void SettingFileEditDlg::copyPath(QLineEdit* field)
{
    // Selecting the text shows the user what was copied; the clipboard gets the full path either
    // way.
    field->selectAll();
    QApplication::clipboard()->setText(field->text());
}

void SettingFileEditDlg::editJson(quorvel::JsonSavable* object)
{
    // The editor lives on the stack, so it is gone when this method returns, and nothing may keep
    // a pointer to it.
    EditJsonDlg dlg(object, this);
    prompts::runDialog(&dlg);
}

// Asks first, then opens the folder chooser, which hands its result to folderSelected(). Until
// then nothing is stored, so answering no changes nothing.
void SettingFileEditDlg::on_selectFolderBtn_clicked(bool)
{
    if (!prompts::question(this, tr("New folder"),
                           tr("You are selecting a new folder for the configuration folder.\nAre you sure?"))) {
        return;
    }
    prompts::chooser(this, prompts::Pick::folder, tr("Select a folder"), QString(), QString(),
                     [this](const QString& folder) { folderSelected(folder); });
}

// Stores the path for the next start. Existing configuration files are neither moved nor copied
// here.
void SettingFileEditDlg::folderSelected(const QString& folder)
{
    // An empty path means that no folder was chosen; the stored one stays and the program keeps
    // running.
    if (folder.isEmpty()) return;
    QSettings().setValue(mainConfigPathKey, folder);
    prompts::warning(this, tr("New selected folder"),
                     tr("A new folder is set for the configuration folder.\nReload the app needed.\n"
                        "Press OK button to quit!"));
    // Tied to the dialog: closing it within the delay cancels the quit.
    QTimer::singleShot(500, this, [] { QCoreApplication::quit(); });
}

void SettingFileEditDlg::on_defaultFolderBtn_clicked(bool)
{
    if (!prompts::question(this, tr("Default folder"),
                           tr("The configuration folder will be set back to default folder.\nAre you "
                              "sure?\n(Reload app needed)"))) {
        return;
    }
    // An empty value stands for the default folder, which is how storedConfigFolder() reports it.
    // Unlike folderSelected(), this does not end the program.
    QSettings().setValue(mainConfigPathKey, QString());
}

// Works in three stages: collect the paths, ask, then delete and leave. Up to the question nothing
// has been touched, so answering no is free of effects; after prepareExit() there is no way back
// into normal running.
void SettingFileEditDlg::deleteTickedFiles()
{
    // The order files go in.
    const struct {
        const FileRow* row;
        ConfigFilePathPurpose purpose;
    } order[] = {
        {&ui.initFile, SettingsIni},   {&ui.layoutFile, LayoutFile}, {&ui.engineJson, EnginesJson},
        {&ui.gameMngJson, MainJson},   {&ui.tourJson, TourJson},     {&ui.playingJson, PlayingJson},
        {&ui.dlJson, DownloadListJson},
    };
    QStringList paths;
    for (const auto& item : order) {
        if (item.row->checkBox->isChecked()) paths << getConfigFilePath(item.purpose);
    }
    const int count = paths.size();
    // Covers a call with no tick set, although the button is disabled then.
    if (count == 0) return;
    // With the init and tournament files ticked, count is 2 and the text starts "2 files will be
    // deleted"; with one tick the second argument is empty and it reads "1 file".
    const QString text = tr("%1 file%2 will be deleted\nAfter deleting, the app will be closed\nAre you sure?")
                             .arg(count)
                             .arg(count >= 2 ? QStringLiteral("s") : QString());
    if (!prompts::question(this, tr("Files Deleting"), text)) return;

    // Nothing may write these files again: every writer stops first.
    if (WindowServices::instance) WindowServices::instance->prepareExit(!ui.initFile.checkBox->isChecked());
    for (const QString& path : paths) {
        // A file that does not exist is passed over silently. A failed removal is reported and the
        // loop goes on, so one locked file does not keep the others from being deleted.
        if (QFile::exists(path) && !QFile::remove(path)) {
            std::fprintf(stderr, "Error: cannot delete %s\n", QFile::encodeName(path).constData());
        }
    }
    // Needed before exitFunction, whose default does not flush stdio.
    std::fflush(stderr);
    // Calling an empty std::function would throw, hence the test. The status is 0 even if some
    // file could not be removed.
    if (exitFunction) exitFunction(0);
}
