#include "prefs/database/setupdbwidget.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "prefs/database/dboptionwidget.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

void saveSettings()
{
    Settings::saveInstance();
}

QSpacerItem* rowSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem* bottomSpacer(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

}  // namespace

SetupDbTabShowWidget::SetupDbTabShowWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    paintBackground = false;
    resize(548, 305);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    ui.label_7 = namedLabel(this, "label_7", tr("Database viewer:"));
    ui.showDialogRB = new QRadioButton(tr("dialog"), this);
    ui.showDialogRB->setObjectName("showDialogRB");
    ui.showPanelRB = new QRadioButton(tr("panel"), this);
    ui.showPanelRB->setObjectName("showPanelRB");
    auto* row0 = new QHBoxLayout();
    row0->addWidget(ui.showDialogRB);
    row0->addWidget(ui.showPanelRB);
    row0->addItem(rowSpacer());
    form->addRow(ui.label_7, row0);

    ui.label_2 = namedLabel(this, "label_2", tr("Games table with columns:"));
    ui.modeComboBox = new QComboBox(this);
    ui.modeComboBox->setObjectName("modeComboBox");
    ui.modeComboBox->addItems({tr("Standard"), tr("Standard with GID, FEN, Moves*"), tr("Very basic"), tr("Custom"),
                               tr("All")});
    auto* row1 = new QHBoxLayout();
    row1->addWidget(ui.modeComboBox);
    row1->addItem(rowSpacer());
    form->addRow(ui.label_2, row1);
    layout->addLayout(form);

    ui.simpleDbOptionWidget = new SimpleDbOptionWidget(this);
    ui.simpleDbOptionWidget->setObjectName("simpleDbOptionWidget");
    ui.simpleDbOptionWidget->setMinimumHeight(100);
    layout->addWidget(ui.simpleDbOptionWidget);
    layout->addItem(bottomSpacer(40));

    // The combo box and the text are filled before their handlers listen:
    // opening the page saves and announces nothing.
    connect(ui.simpleDbOptionWidget, &DbOptionWidget::signalTextChanged, this,
            &SetupDbTabShowWidget::columnTextChanged);
    if (Settings::instance) ui.modeComboBox->setCurrentIndex(Settings::instance->db_showingMode);
    connect(ui.modeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SetupDbTabShowWidget::modeChanged);
    const bool dialog = !Settings::instance || Settings::instance->db_dlgmode;
    (dialog ? ui.showDialogRB : ui.showPanelRB)->setChecked(true);
    setupFieldTextEdit();
}

SetupDbTabShowWidget::~SetupDbTabShowWidget()
{
    // Stored for the dialog's closing save.
    if (Settings::instance) Settings::instance->db_dlgmode = ui.showDialogRB->isChecked();
}

void SetupDbTabShowWidget::setupFieldTextEdit()
{
    const int mode = Settings::instance ? Settings::instance->db_showingMode : dbShowingStandard;
    const QStringList names =
        Settings::instance ? Settings::instance->db_showing_getList(static_cast<DbShowingMode>(mode)) : QStringList();
    const QSignalBlocker blocker(ui.simpleDbOptionWidget);
    ui.simpleDbOptionWidget->setTagText(names.join(", "));
    ui.simpleDbOptionWidget->enableForSimpleMode(mode == dbShowingCustom);
}

void SetupDbTabShowWidget::modeChanged(int index)
{
    if (!Settings::instance) return;
    Settings::instance->db_showingMode = index;
    saveSettings();
    setupFieldTextEdit();
    CustomEventMng::doEmitCustomEvent(CustomEventType::dbShowingFieldsChanged, 0);
}

void SetupDbTabShowWidget::columnTextChanged()
{
    if (!Settings::instance || Settings::instance->db_showingMode != dbShowingCustom) return;
    // Only commas separate: "White Elo" is one name here.
    QStringList names;
    for (const QString& part : ui.simpleDbOptionWidget->getTagText().split(',', Qt::KeepEmptyParts))
        names.push_back(part.trimmed());
    Settings::instance->db_showing_setList(names);
    saveSettings();
    CustomEventMng::doEmitCustomEvent(CustomEventType::dbShowingFieldsChanged, 0);
}

SetupDbTabCreateWidget::SetupDbTabCreateWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    paintBackground = false;
    resize(496, 191);
    auto* layout = new QVBoxLayout(this);
    ui.createDbLabel = namedLabel(this, "createDbLabel", tr("Default new database structure and creating parameters:"));
    ui.createDbLabel->setToolTip(tr("For reading a PGN file into an internal database, save games, save tournament games"));
    layout->addWidget(ui.createDbLabel);
    ui.dbOptionWidget = new DbOptionWidget(this, DbOptionMode::creating);
    ui.dbOptionWidget->setObjectName("dbOptionWidget");
    layout->addWidget(ui.dbOptionWidget);
    layout->addItem(bottomSpacer(120));
    // The panel writes the string back, and saves, when it goes.
    if (Settings::instance) ui.dbOptionWidget->setDbOptionFromStringPtr(&Settings::instance->db_optionPgn);
}

SetupDbTabSaveWidget::SetupDbTabSaveWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    paintBackground = false;
    resize(534, 189);
    auto* layout = new QVBoxLayout(this);
    ui.label_3 = namedLabel(this, "label_3", tr("Default database for saving games:"));
    ui.label_3->setToolTip(tr("Save games from menu File"));
    layout->addWidget(ui.label_3);

    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ui.label = namedLabel(this, "label", tr("Path:"));
    ui.dbPathEditWidget = new PathEditWidget(this);
    ui.dbPathEditWidget->setObjectName("dbPathEditWidget");
    ui.dbPathEditWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.dbPathEditWidget->setMinimumWidth(100);
    form->addRow(ui.label, ui.dbPathEditWidget);
    ui.label_4 = namedLabel(this, "label_4", tr("Event:"));
    ui.eventLineEdit = new QLineEdit(this);
    ui.eventLineEdit->setObjectName("eventLineEdit");
    ui.eventLineEdit->setClearButtonEnabled(true);
    form->addRow(ui.label_4, ui.eventLineEdit);
    ui.label_5 = namedLabel(this, "label_5", tr("Site:"));
    ui.siteLineEdit = new QLineEdit(this);
    ui.siteLineEdit->setObjectName("siteLineEdit");
    ui.siteLineEdit->setClearButtonEnabled(true);
    form->addRow(ui.label_5, ui.siteLineEdit);
    layout->addLayout(form);
    layout->addItem(bottomSpacer(48));

    ui.dbPathEditWidget->setPlaceholderText(tr("KELBO file with extension .kelbo.db3"));
    ui.dbPathEditWidget->showCheckBox(false);
    ui.dbPathEditWidget->showDeleteBtn(true);
    ui.dbPathEditWidget->filter = tr("All Known Files (*db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*)");
    ui.dbPathEditWidget->showViewBtn(true, [this]() { viewDb(); });
    if (Settings::instance) {
        ui.dbPathEditWidget->setPath(Settings::instance->db_pathSaving);
        ui.eventLineEdit->setText(Settings::instance->db_event);
        ui.siteLineEdit->setText(Settings::instance->db_site);
    }
}

SetupDbTabSaveWidget::~SetupDbTabSaveWidget()
{
    // Stored for the dialog's closing save.
    if (!Settings::instance) return;
    Settings::instance->db_pathSaving = ui.dbPathEditWidget->getPath();
    Settings::instance->db_event = ui.eventLineEdit->text();
    Settings::instance->db_site = ui.siteLineEdit->text();
}

void SetupDbTabSaveWidget::viewDb()
{
    const QString path = ui.dbPathEditWidget->getPath();
    if (Settings::instance) Settings::instance->db_pathSaving = path;
    if (path.isEmpty()) return;
    emit signalRequestClose();
    if (WindowServices::instance) WindowServices::instance->openDatabase(path);
}

SetupDbWidget::SetupDbWidget(QWidget* parent) : QWidget(parent)
{
    resize(580, 415);
    setWindowTitle(tr("Database"));
    setWindowIcon(IconLookup::icon(":/dbviewer.png"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    ui.tabWidget = new QTabWidget(this);
    ui.tabWidget->setObjectName("tabWidget");
    ui.showTab = new SetupDbTabShowWidget(nullptr);
    ui.showTab->setObjectName("showTab");
    ui.createTab = new SetupDbTabCreateWidget(nullptr);
    ui.createTab->setObjectName("createTab");
    ui.saveTab = new SetupDbTabSaveWidget(nullptr);
    ui.saveTab->setObjectName("saveTab");
    ui.tabWidget->addTab(ui.showTab, tr("Show"));
    ui.tabWidget->addTab(ui.createTab, tr("Create"));
    ui.tabWidget->addTab(ui.saveTab, tr("Save"));
    layout->addWidget(ui.tabWidget);
    connect(ui.saveTab, &SetupDbTabSaveWidget::signalRequestClose, this, &SetupDbWidget::signalRequestClose);
}
