/*
 * Holds the database page of the preferences: three tabs over the shared Settings::instance, each
 * of which also opens without settings. The show tab stores the column mode and the custom column
 * list as soon as they change and announces them with dbShowingFieldsChanged. Its dialog or panel
 * choice and the fields of the save tab are read back only when the tabs are destroyed, while the
 * create tab leaves that to its option widget. A request to view the saving database travels from
 * the save tab through SetupDbWidget to whoever holds the page.
 */
#include "prefs/database/setupdbwidget.h"

#include <QComboBox>
#include <QEvent>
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
#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/patheditwidget.h"
#include "uikit/settings/settings.h"

namespace {

// Fills the rest of a row so that its controls stay at the left. The layout it is added to takes
// ownership.
QSpacerItem* rowSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// The height is only the preferred one; the spacer grows with the tab and keeps the controls at
// the top.
QSpacerItem* bottomSpacer(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QLabel* namedLabel(QWidget* parent, const char* name)
{
    return named<QLabel>(parent, name);
}

}  // namespace

// Fills the controls from the settings without triggering a save. The two radio buttons share this
// widget as parent, which makes them exclude each other, so looking at one of them is enough
// later.
SetupDbTabShowWidget::SetupDbTabShowWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    paintBackground = false;
    resize(548, 305);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    ui.label_7 = namedLabel(this, "label_7");
    ui.showDialogRB = named<QRadioButton>(this, "showDialogRB");
    ui.showPanelRB = named<QRadioButton>(this, "showPanelRB");
    auto* row0 = new QHBoxLayout();
    row0->addWidget(ui.showDialogRB);
    row0->addWidget(ui.showPanelRB);
    row0->addItem(rowSpacer());
    form->addRow(ui.label_7, row0);

    ui.label_2 = namedLabel(this, "label_2");
    ui.modeComboBox = new QComboBox(this);
    ui.modeComboBox->setObjectName("modeComboBox");
    for (int i = 0; i < 5; ++i) ui.modeComboBox->addItem(QString());
    auto* row1 = new QHBoxLayout();
    row1->addWidget(ui.modeComboBox);
    row1->addItem(rowSpacer());
    form->addRow(ui.label_2, row1);
    layout->addLayout(form);

    // No settings string is bound to this widget, so its destructor saves nothing; its text
    // reaches the settings through columnTextChanged() alone.
    ui.simpleDbOptionWidget = new SimpleDbOptionWidget(this);
    ui.simpleDbOptionWidget->setObjectName("simpleDbOptionWidget");
    ui.simpleDbOptionWidget->setMinimumHeight(100);
    layout->addWidget(ui.simpleDbOptionWidget);
    layout->addItem(bottomSpacer(40));

    // The combo box and the text are filled before their handlers listen:
    // opening the page saves and announces nothing.
    connect(ui.simpleDbOptionWidget, &DbOptionWidget::signalTextChanged, this,
            &SetupDbTabShowWidget::columnTextChanged);
    // The stored mode is used directly as combo box index, and it is set before the connection
    // below so that modeChanged() doesn't run for it.
    if (Settings::instance) ui.modeComboBox->setCurrentIndex(Settings::instance->db_showingMode);
    connect(ui.modeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SetupDbTabShowWidget::modeChanged);
    // Without settings, the dialog is the choice shown.
    const bool dialog = !Settings::instance || Settings::instance->db_dlgmode;
    (dialog ? ui.showDialogRB : ui.showPanelRB)->setChecked(true);
    // The text signal is already connected at this point; the blocker inside this method is what
    // keeps the first fill from being stored.
    setupFieldTextEdit();
    languageChange();
}

void SetupDbTabShowWidget::languageChange()
{
    ui.label_7->setText(tr("Database viewer:"));
    ui.showDialogRB->setText(tr("dialog"));
    ui.showPanelRB->setText(tr("panel"));
    ui.label_2->setText(tr("Games table with columns:"));
    // The index of a text is the number stored in db_showingMode and cast to DbShowingMode, so
    // changing the order here would change what a stored setting means.
    const QString modes[] = {tr("Standard"), tr("Standard with GID, FEN, Moves*"), tr("Very basic"), tr("Custom"),
                             tr("All")};
    for (int i = 0; i < 5; ++i) ui.modeComboBox->setItemText(i, modes[i]);
}

SetupDbTabShowWidget::~SetupDbTabShowWidget()
{
    // Stored for the dialog's closing save.
    pagestore::keep(&Settings::db_dlgmode, ui.showDialogRB->isChecked());
}

// Shows the column names of the stored mode and opens them for editing only if that mode is the
// custom one. Without settings it shows an empty, locked text.
void SetupDbTabShowWidget::setupFieldTextEdit()
{
    const int mode = Settings::instance ? Settings::instance->db_showingMode : dbShowingStandard;
    const QStringList names =
        Settings::instance ? Settings::instance->db_showing_getList(static_cast<DbShowingMode>(mode)) : QStringList();
    // Blocks the option widget, not the editor inside it: the editor still updates itself, but
    // signalTextChanged() doesn't reach columnTextChanged(), which would take the filled-in names
    // for an edit and save them.
    const QSignalBlocker blocker(ui.simpleDbOptionWidget);
    ui.simpleDbOptionWidget->setTagText(names.join(", "));
    ui.simpleDbOptionWidget->enableForSimpleMode(mode == dbShowingCustom);
}

void SetupDbTabShowWidget::modeChanged(int index)
{
    // Storing comes first because setupFieldTextEdit() reads the mode from the settings, not from
    // the combo box. If store() returns false, the text stays as it is and no event is sent.
    if (!pagestore::store(&Settings::db_showingMode, index)) return;
    setupFieldTextEdit();
    CustomEventMng::doEmitCustomEvent(CustomEventType::dbShowingFieldsChanged, 0);
}

// Runs on every edit of the text. Names are taken over in custom mode only, so the lists shown for
// the other modes can't overwrite the custom one.
void SetupDbTabShowWidget::columnTextChanged()
{
    if (!Settings::instance || Settings::instance->db_showingMode != dbShowingCustom) return;
    // Only commas separate: "White Elo" is one name here.
    QStringList names;
    // Undoes the join with ", " made by setupFieldTextEdit(): "White, White Elo" gives "White" and
    // "White Elo". Blank parts are passed on as well, so "Event," gives "Event" and an empty name
    // while the user is still typing.
    for (const QString& part : ui.simpleDbOptionWidget->getTagText().split(',', Qt::KeepEmptyParts))
        names.push_back(part.trimmed());
    Settings::instance->db_showing_setList(names);
    pagestore::saveAndEmit(CustomEventType::dbShowingFieldsChanged);
}

// The option widget gets a pointer into the settings object, which therefore has to live longer
// than this tab. Without settings it stays unbound and writes nothing.
SetupDbTabCreateWidget::SetupDbTabCreateWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    paintBackground = false;
    resize(496, 191);
    auto* layout = new QVBoxLayout(this);
    ui.createDbLabel = namedLabel(this, "createDbLabel");
    layout->addWidget(ui.createDbLabel);
    ui.dbOptionWidget = new DbOptionWidget(this, DbOptionMode::creating);
    ui.dbOptionWidget->setObjectName("dbOptionWidget");
    layout->addWidget(ui.dbOptionWidget);
    layout->addItem(bottomSpacer(120));
    // The panel writes the string back, and saves, when it goes.
    if (Settings::instance) ui.dbOptionWidget->setDbOptionFromStringPtr(&Settings::instance->db_optionPgn);
    languageChange();
}

void SetupDbTabCreateWidget::languageChange()
{
    ui.createDbLabel->setText(tr("Default new database structure and creating parameters:"));
    ui.createDbLabel->setToolTip(tr("For reading a PGN file into an internal database, save games, save tournament games"));
}

SetupDbTabSaveWidget::SetupDbTabSaveWidget(QWidget* parent) : BasicWidget(parent, 255, Qt::white)
{
    paintBackground = false;
    resize(534, 189);
    auto* layout = new QVBoxLayout(this);
    ui.label_3 = namedLabel(this, "label_3");
    layout->addWidget(ui.label_3);

    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    ui.label = namedLabel(this, "label");
    ui.dbPathEditWidget = new PathEditWidget(this);
    ui.dbPathEditWidget->setObjectName("dbPathEditWidget");
    ui.dbPathEditWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.dbPathEditWidget->setMinimumWidth(100);
    form->addRow(ui.label, ui.dbPathEditWidget);
    ui.label_4 = namedLabel(this, "label_4");
    ui.eventLineEdit = new QLineEdit(this);
    ui.eventLineEdit->setObjectName("eventLineEdit");
    ui.eventLineEdit->setClearButtonEnabled(true);
    form->addRow(ui.label_4, ui.eventLineEdit);
    ui.label_5 = namedLabel(this, "label_5");
    ui.siteLineEdit = new QLineEdit(this);
    ui.siteLineEdit->setObjectName("siteLineEdit");
    ui.siteLineEdit->setClearButtonEnabled(true);
    form->addRow(ui.label_5, ui.siteLineEdit);
    layout->addLayout(form);
    layout->addItem(bottomSpacer(48));

    ui.dbPathEditWidget->showCheckBox(false);
    ui.dbPathEditWidget->showDeleteBtn(true);
    // The callback captures this, which holds because the path widget is a child and goes together
    // with the tab.
    ui.dbPathEditWidget->showViewBtn(true, [this]() { viewDb(); });
    if (Settings::instance) {
        ui.dbPathEditWidget->setPath(Settings::instance->db_pathSaving);
        ui.eventLineEdit->setText(Settings::instance->db_event);
        ui.siteLineEdit->setText(Settings::instance->db_site);
    }
    languageChange();
}

void SetupDbTabSaveWidget::languageChange()
{
    ui.label_3->setText(tr("Default database for saving games:"));
    ui.label_3->setToolTip(tr("Save games from menu File"));
    ui.label->setText(tr("Path:"));
    ui.label_4->setText(tr("Event:"));
    ui.label_5->setText(tr("Site:"));
    ui.dbPathEditWidget->setPlaceholderText(tr("KELBO file with extension .kelbo.db3"));
    // Qt's file dialog syntax, with ";;" between entries. The first pattern, *db3, has no dot and
    // matches every name ending in db3, so it covers the two below it.
    ui.dbPathEditWidget->filter = tr("All Known Files (*db3);;KELBO (*.kelbo.db3);;SQLite (*.db3);;All files (*.*)");
}

SetupDbTabSaveWidget::~SetupDbTabSaveWidget()
{
    // Stored for the dialog's closing save.
    pagestore::keep(&Settings::db_pathSaving, ui.dbPathEditWidget->getPath());
    // No handler listens to these fields, so what was typed is picked up here; the child widgets
    // still exist until this body ends.
    pagestore::keep(&Settings::db_event, ui.eventLineEdit->text());
    pagestore::keep(&Settings::db_site, ui.siteLineEdit->text());
}

// The path is kept even when it is empty, which clears the stored one, but then the page stays
// open and nothing is viewed.
void SetupDbTabSaveWidget::viewDb()
{
    const QString path = ui.dbPathEditWidget->getPath();
    pagestore::keep(&Settings::db_pathSaving, path);
    if (path.isEmpty()) return;
    // The close request goes out before the database opens. A receiver may take this page down in
    // response, so the code after it uses the local copy of the path and no member.
    emit signalRequestClose();
    if (WindowServices::instance) WindowServices::instance->openDatabase(path);
}

// The tabs are created without a parent because addTab() hands them to the tab widget, which then
// destroys them along with the page; that is when they store their last values.
SetupDbWidget::SetupDbWidget(QWidget* parent) : QWidget(parent)
{
    resize(580, 415);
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
    for (QWidget* tab : {static_cast<QWidget*>(ui.showTab), static_cast<QWidget*>(ui.createTab),
                         static_cast<QWidget*>(ui.saveTab)}) {
        // Added without a title. languageChange() names the tabs by position, so the order in this
        // loop has to stay show, create, save.
        ui.tabWidget->addTab(tab, QString());
    }
    layout->addWidget(ui.tabWidget);
    connect(ui.saveTab, &SetupDbTabSaveWidget::signalRequestClose, this, &SetupDbWidget::signalRequestClose);
    languageChange();
}

void SetupDbWidget::languageChange()
{
    setWindowTitle(tr("Database"));
    ui.tabWidget->setTabText(0, tr("Show"));
    ui.tabWidget->setTabText(1, tr("Create"));
    ui.tabWidget->setTabText(2, tr("Save"));
}

// Renews the window title and the tab titles, the only texts this widget sets itself.
void SetupDbWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) languageChange();
}
