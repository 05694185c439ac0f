/*
 * Lets the user configure a new tournament, keeps the global tourMng in step with the form and
 * launches match list generation. The constructor builds the widgets, attaches the two engine
 * models, loads tourMng through read() and then connects the form controls. Edits to the type, the
 * round counts or the participants end in setupUI(), which also writes part of the form back to
 * tourMng to count games; save() writes the form as a whole, guarded by the saved flag. Start runs
 * a few checks, hands createMatchList() to a job with the form disabled, and matchListDone() then
 * accepts the dialog or returns it to editing.
 */
#include "tourui/create/createtourwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "app/dialogs/addenginedialog.h"
#include "app/dialogs/editjsondlg.h"
#include "app/dialogs/windowservices.h"
#include "book/base/book.h"
#include "core/base/enums.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "game/tourmng/tourmng.h"
#include "setup/engines/engineoptionwidget.h"
#include "setup/engines/engineoveraloptionwidget.h"
#include "setup/game/timecontrolwidget.h"
#include "tourui/create/tourparticipalmodel.h"
#include "tourui/dialogs/adjudicationdlg.h"
#include "tourui/dialogs/tourbookdlg.h"
#include "tourui/dialogs/tourlogdlg.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/stringlib.h"
#include "uikit/lib/uilib.h"

namespace {

// Indexes of tourTypeComboBox, where 0 is round robin. read() and save() cast the index straight
// from and to quorvel::TourType, so these constants, the order of the combo entries and the enum
// values have to change together.
const int typeKnockout = 1;
const int typeSwiss = 2;
const int typeGauntlet = 3;

// An empty text or icon path leaves that property unset, so the same helper serves text buttons
// such as setupBookBtn and icon buttons such as jsonBtn. The parent widget owns the result.
QToolButton* toolButton(QWidget* parent, const QString& objectName, const QString& text,
                        const QString& icon = QString())
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    if (!text.isEmpty()) button->setText(text);
    if (!icon.isEmpty()) button->setIcon(IconLookup::icon(icon));
    return button;
}

QLabel* label(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    return l;
}

QCheckBox* checkBox(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    return box;
}

// The range also clamps what read() loads: with a minimum of 1, a stored swissRounds of 0 shows as
// 1, and 1 is what goes back to tourMng.
QSpinBox* spinBox(QWidget* parent, const QString& objectName, int minimum, int maximum)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(objectName);
    box->setRange(minimum, maximum);
    box->setMinimumWidth(60);
    return box;
}

// Shared by both tables. The participant table passes true and takes drops; the available table
// passes false and can only be dragged from.
void setupEngineTable(QTableView* table, bool acceptDrops)
{
    table->setDragEnabled(true);
    table->setAcceptDrops(acceptDrops);
    table->setDragDropMode(acceptDrops ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
    table->setDragDropOverwriteMode(acceptDrops);
    // Copy rather than move, so dragging an engine does not ask the source model to remove its
    // row.
    table->setDefaultDropAction(Qt::CopyAction);
    table->setAlternatingRowColors(true);
    // In this mode a click toggles a row without clearing the others, which lets the copy and
    // remove buttons work on several engines without a modifier key.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->horizontalHeader()->setStretchLastSection(true);
}

}  // namespace

// The order matters: buildForm() creates the widgets that the later steps dereference,
// setupEngineSelector() creates the models that read() fills, and the form controls are connected
// after read() so that loading does not trigger their handlers.
CreateTourWidget::CreateTourWidget(QWidget* parent)
    : MyDialog(parent, "tourdlg")
{
    buildForm();
    startBtn->setDefault(true);

    setupEngineSelector();
    read();

    // A direct connection runs the handler inside setCurrentIndex() or setValue(), before the call
    // returns. read() therefore has to block these three senders when it is called again from
    // editJson().
    connect(tourTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CreateTourWidget::typeChanged, Qt::DirectConnection);
    connect(swissRoundSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CreateTourWidget::setupUI,
            Qt::DirectConnection);
    connect(gamePerPairSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CreateTourWidget::setupUI,
            Qt::DirectConnection);
    connect(startBtn, &QPushButton::clicked, this, &CreateTourWidget::startBtnClicked);
    connect(jsonBtn, &QToolButton::clicked, this, &CreateTourWidget::editJson);
    connect(addEngineBtn, &QToolButton::clicked, this, &CreateTourWidget::addEngine);
    // The setup dialogs edit settings outside this form, so the summary label beside the button is
    // recomputed after exec(), whichever way the dialog was closed.
    connect(setupBookBtn, &QToolButton::clicked, this, [this]() {
        TourBookDlg dialog(this);
        dialog.exec();
        showInfo_books();
    });
    connect(setupLogBtn, &QToolButton::clicked, this, [this]() {
        TourLogDlg dialog(this);
        dialog.exec();
        showInfo_logs();
    });
    connect(clearLogBtn, &QToolButton::clicked, this, [this]() { TourLogDlg::deleteAllLog(this); });
    connect(adjudicationByScoreBtn, &QToolButton::clicked, this, [this]() {
        AdjudicationDlg dialog(this);
        dialog.exec();
        showInfo_adjudication();
    });
    // clicked fires for user action but not for setChecked(), so read() can set the box without
    // running the handler.
    connect(lockedSideCheckBox, &QCheckBox::clicked, this, &CreateTourWidget::lockedSideClicked);
    connect(timeControlWidget, &TimeControlWidget::signalTypeChanged, this,
            &CreateTourWidget::updateShowColumn4ParticipatorTableView);
    connect(this, &CreateTourWidget::signalAccept, this, &QDialog::accept);
    // With the default connection type Qt compares threads when the signal is emitted. An emission
    // from another thread is queued to the dialog's thread, so matchListDone() can touch widgets.
    connect(this, &CreateTourWidget::signalMatchListDone, this, &CreateTourWidget::matchListDone);

    showInfo_books();
    showInfo_adjudication();
    showInfo_logs();
    resetModel(availableModel);
    resetModel(participantModel);

    // Connected after buildForm() has checked the play box, so the shutdown box starts visible and
    // follows later toggles only.
    connect(playCheckBox, &QCheckBox::toggled, shutdownComputerCheckBox, &QCheckBox::setVisible);

    // First full refresh: it fills the counts in the labels, decides whether Start is enabled and
    // hides the rows that do not apply to the loaded type.
    setupUI();
    updateShowColumn4ParticipatorTableView();
    CustomEventMng::doConnect(this);

    mainSplitter->setSizes({ 380, 400 });
    rightSplitter->setSizes({ 250, 200 });

    setWindowTitle(QString("%1 - %2").arg(tr("New tournament"),
                                          QString::fromStdString(quorvel::chessVariant2String(quorvel::chessVariant))));

    siteLabel->setToolTip(siteLineEdit->placeholderText());
    siteLineEdit->setToolTip(siteLineEdit->placeholderText());
    eventLabel->setToolTip(eventLineEdit->placeholderText());
    eventLineEdit->setToolTip(eventLineEdit->placeholderText());
    shuffleLabel->setToolTip(shuffleComboBox->toolTip());
    // stringLib is a pointer that may be null here; the concurrency controls then simply have no
    // tooltip.
    if (stringLib) {
        for (QWidget* w : std::initializer_list<QWidget*>{ concurrencyLabel, concurrencySpinBox,
                                                           concurrencyThreadCheckBox }) {
            w->setToolTip(stringLib->concurrencyToolTip);
        }
    }
    adjustSize();
    restoreWinGeo();
}

// Closing the dialog without starting still keeps the edits, because save() runs here unless the
// saved flag shows that they were already written.
CreateTourWidget::~CreateTourWidget()
{
    // Unregistered first, so that onCustomEvent() is not called while the models it uses are being
    // torn down.
    CustomEventMng::removeConnect(this);
    // The job captures this and works on tourMng. Waiting here keeps the dialog alive until the
    // job ends and keeps save() from writing the same settings at the same time.
    job.wait();
    // Has to come before the models are deleted, because the participant names are read from
    // participantModel->configList.
    save();
    // The delegate was constructed with a pointer to participantModel, so it goes before the
    // model.
    delete participantDelegate;
    participantDelegate = nullptr;
    // The views outlive this body, since Qt deletes child widgets later in the base destructor.
    // Detaching them keeps them from using a deleted model.
    participatorTableView->setModel(nullptr);
    availableEngineTableView->setModel(nullptr);
    delete availableModel;
    delete participantModel;
    availableModel = nullptr;
    participantModel = nullptr;
}

// Creates widgets and layouts only; no settings are read and no signals are connected. Widgets
// that other methods use are kept in members, the rest belong to their Qt parents.
void CreateTourWidget::buildForm()
{
    setWindowIcon(IconLookup::icon(":/tour@2x.png"));
    resize(765, 644);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(4);
    mainSplitter = new QSplitter(Qt::Horizontal, this);
    mainSplitter->setObjectName("mainSplitter");
    outer->addWidget(mainSplitter);

    // ---- left column ----
    auto* left = new QWidget(mainSplitter);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* typeRow = new QHBoxLayout();
    label_2 = label(left, "label_2", tr("Type:"));
    tourTypeComboBox = new QComboBox(left);
    tourTypeComboBox->setObjectName("tourTypeComboBox");
    // The position of an entry is its stored value: picking Swiss gives index 2, which save()
    // casts to TourType. Inserting an entry in the middle would change the meaning of saved
    // settings.
    tourTypeComboBox->addItems({ tr("Round Robin"), tr("Knockout"), tr("Swiss"), tr("Gauntlet") });
    tourTypeComboBox->setMinimumContentsLength(10);
    tourCountLabel = label(left, "tourCountLabel", QString());
    QFont italic = tourCountLabel->font();
    italic.setItalic(true);
    tourCountLabel->setFont(italic);
    tourCountLabel->setStyleSheet("QLabel{color:darkgray}");
    tourCountLabel->setMinimumWidth(50);
    typeRow->addWidget(label_2);
    typeRow->addWidget(tourTypeComboBox);
    typeRow->addWidget(tourCountLabel);
    typeRow->addStretch();
    column->addLayout(typeRow);

    auto* swissRow = new QHBoxLayout();
    swissLabel = label(left, "swissLabel", tr("Swiss rounds:"));
    swissRoundSpinBox = spinBox(left, "swissRoundSpinBox", 1, 10000);
    // Kept as a member because a spacer item is not a widget and has no setVisible(); setupUI()
    // collapses it through UiLib when the Swiss controls are hidden.
    swissSpacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    label_20 = label(left, "label_20", tr("Games/pair:"));
    gamePerPairSpinBox = spinBox(left, "gamePerPairSpinBox", 1, 100000);
    swapSideCheckBox = checkBox(left, "swapSideCheckBox", tr("Swap sides"));
    swissRow->addWidget(swissLabel);
    swissRow->addWidget(swissRoundSpinBox);
    swissRow->addItem(swissSpacer);
    swissRow->addWidget(label_20);
    swissRow->addWidget(gamePerPairSpinBox);
    swissRow->addWidget(swapSideCheckBox);
    swissRow->addStretch();
    column->addLayout(swissRow);

    auto* concurrencyRow = new QHBoxLayout();
    concurrencyLabel = label(left, "concurrencyLabel", tr("Concurrency:"));
    concurrencySpinBox = spinBox(left, "concurrencySpinBox", 1, 100000);
    concurrencyThreadCheckBox = checkBox(left, "concurrencyThreadCheckBox", tr("#threads"));
    concurrencyRow->addWidget(concurrencyLabel);
    concurrencyRow->addWidget(concurrencySpinBox);
    concurrencyRow->addWidget(concurrencyThreadCheckBox);
    concurrencyRow->addStretch();
    column->addLayout(concurrencyRow);

    auto* siteRow = new QHBoxLayout();
    siteLabel = label(left, "siteLabel", tr("Site:"));
    siteLineEdit = new QLineEdit(left);
    siteLineEdit->setObjectName("siteLineEdit");
    siteLineEdit->setPlaceholderText(tr("Site to write to PGN file"));
    siteRow->addWidget(siteLabel);
    siteRow->addWidget(siteLineEdit);
    column->addLayout(siteRow);

    auto* eventRow = new QHBoxLayout();
    eventLabel = label(left, "eventLabel", tr("Event:"));
    eventLineEdit = new QLineEdit(left);
    eventLineEdit->setObjectName("eventLineEdit");
    eventLineEdit->setPlaceholderText(tr("Event to write to PGN file"));
    eventRow->addWidget(eventLabel);
    eventRow->addWidget(eventLineEdit);
    column->addLayout(eventRow);

    auto* seedingRow = new QHBoxLayout();
    seedingLabel = label(left, "seedingLabel", tr("Seeding:"));
    seedingModeComboBox = new QComboBox(left);
    seedingModeComboBox->setObjectName("seedingModeComboBox");
    // As with the tournament type, the index is cast directly to SeedingMode, and the shuffle
    // entries below are cast to ShuffleType, so the order of both lists is part of the settings
    // format.
    seedingModeComboBox->addItems({ tr("Random"), tr("Similar Elo"), tr("Strongest-weakest") });
    seedingFirstRoundCheckBox = checkBox(left, "seedingFirstRoundCheckBox", tr("First round only"));
    seedingSpacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum);
    shuffleLabel = label(left, "shuffleLabel", tr("Shuffle:"));
    shuffleComboBox = new QComboBox(left);
    shuffleComboBox->setObjectName("shuffleComboBox");
    shuffleComboBox->addItems({ tr("None"), tr("Players"), tr("Games"), tr("Carousel") });
    shuffleComboBox->setMinimumContentsLength(8);
    shuffleComboBox->setToolTip(tr("- none: as it (game list)\n- players: shuffle randomly player list before "
                                   "creating games\n- games: shuffle randomly game list after creating games\n- "
                                   "carousel: sort games by pair IDs (to group them)"));
    seedingRow->addWidget(seedingLabel);
    seedingRow->addWidget(seedingModeComboBox);
    seedingRow->addWidget(seedingFirstRoundCheckBox);
    seedingRow->addItem(seedingSpacer);
    seedingRow->addWidget(shuffleLabel);
    seedingRow->addWidget(shuffleComboBox);
    seedingRow->addStretch();
    column->addLayout(seedingRow);

    auto* timerFrame = new QFrame(left);
    timerFrame->setObjectName("timerFrame");
    auto* timerLayout = new QVBoxLayout(timerFrame);
    timerLayout->setContentsMargins(0, 0, 0, 0);
    timeControlWidget = new TimeControlWidget(timerFrame);
    timeControlWidget->setObjectName("timeControlWidget");
    timerLayout->addWidget(timeControlWidget);
    column->addWidget(timerFrame, 1);

    // Builds one row of title, check box, setup button and summary label. The pointers are taken
    // by reference so that the lambda can assign the class members, and the row is returned so
    // that a caller can add to it.
    auto switchRow = [left, column](QLabel*& title, const QString& titleName, const QString& titleText,
                                    QCheckBox*& mode, const QString& modeName, QToolButton*& setup,
                                    const QString& setupName, QLabel*& info, const QString& infoName) {
        auto* row = new QHBoxLayout();
        title = label(left, titleName, titleText);
        mode = checkBox(left, modeName, QString());
        setup = toolButton(left, setupName, tr("setup"));
        info = label(left, infoName, QString());
        info->setStyleSheet("color: darkgray");
        row->addWidget(title);
        row->addWidget(mode);
        row->addWidget(setup);
        row->addWidget(info);
        row->addStretch();
        column->addLayout(row);
        return row;
    };
    switchRow(label_5, "label_5", tr("Openings:"), bookModeCheckBox, "bookModeCheckBox", setupBookBtn,
              "setupBookBtn", bookInfoLabel, "bookInfoLabel");
    switchRow(label_16, "label_16", tr("Adjudication:"), adjudicationModeCheckBox, "adjudicationModeCheckBox",
              adjudicationByScoreBtn, "adjudicationByScoreBtn", adjudicationInfoLabel, "adjudicationInfoLabel");
    QHBoxLayout* logRow = switchRow(label_7, "label_7", tr("Games/Logs:"), logModeCheckBox, "logModeCheckBox",
                                    setupLogBtn, "setupLogBtn", logInfoLabel, "logInfoLabel");
    clearLogBtn = toolButton(left, "clearLogBtn", QString(), ":/bin@2x.png");
    clearLogBtn->setToolTip(tr("Quick delete all logs except game database"));
    // The row holds five items, the last being the stretch. count() - 1 is 4, so the button lands
    // after the info label and before the stretch, staying next to the other controls.
    logRow->insertWidget(logRow->count() - 1, clearLogBtn);

    auto* overallFrame = new QFrame(left);
    overallFrame->setObjectName("overallOptionFrame");
    auto* overallLayout = new QVBoxLayout(overallFrame);
    overallLayout->setContentsMargins(0, 0, 0, 0);
    overalOptionWidget = new EngineOveralOptionWidget(overallFrame);
    overalOptionWidget->setObjectName("overalOptionWidget");
    overalOptionWidget->setMinimumHeight(100);
    overallLayout->addWidget(overalOptionWidget);
    column->addWidget(overallFrame);

    auto* bottomRow = new QHBoxLayout();
    jsonBtn = toolButton(left, "jsonBtn", QString(), ":/json@2x.png");
    playCheckBox = checkBox(left, "playCheckBox", tr("Play"));
    playCheckBox->setChecked(true);
    shutdownComputerCheckBox = checkBox(left, "shutdownComputerCheckBox", tr("Shutdown after"));
    shutdownComputerCheckBox->setToolTip(tr("Shutdown computer when tournament completed"));
    shutdownComputerCheckBox->setChecked(false);
    startBtn = new QPushButton(tr("Start"), left);
    startBtn->setObjectName("startBtn");
    bottomRow->addWidget(jsonBtn);
    bottomRow->addStretch();
    bottomRow->addWidget(playCheckBox);
    bottomRow->addWidget(shutdownComputerCheckBox);
    bottomRow->addWidget(startBtn);
    column->addLayout(bottomRow);

    // ---- right side: participants, buttons, available engines; options below ----
    rightSplitter = new QSplitter(Qt::Vertical, mainSplitter);
    rightSplitter->setObjectName("rightSplitter");
    tableSplitter = new QSplitter(Qt::Horizontal, rightSplitter);
    tableSplitter->setObjectName("tableSplitter");

    auto* participantsPane = new QWidget(tableSplitter);
    auto* participantsLayout = new QVBoxLayout(participantsPane);
    participantsLayout->setContentsMargins(0, 0, 0, 0);
    auto* participantsHead = new QHBoxLayout();
    // The %1 is still unfilled here; updateEngineTotals() replaces the whole text with the current
    // count.
    participantLabel = label(participantsPane, "participantLabel", tr("Participants (%1):"));
    lockedSideCheckBox = checkBox(participantsPane, "lockedSideCheckBox", tr("Locked side"));
    lockedSideCheckBox->setToolTip(tr("Lock engines to sides. Double click to yellow column to change"));
    participantsHead->addWidget(participantLabel);
    participantsHead->addStretch();
    participantsHead->addWidget(lockedSideCheckBox);
    participantsLayout->addLayout(participantsHead);
    participatorTableView = new QTableView(participantsPane);
    participatorTableView->setObjectName("participatorTableView");
    participatorTableView->setToolTip(tr("Double click remove"));
    participatorTableView->setMinimumWidth(200);
    setupEngineTable(participatorTableView, true);
    participantsLayout->addWidget(participatorTableView);

    auto* middle = new QWidget(tableSplitter);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->addStretch();
    copyEnginesBtn = toolButton(middle, "copyEnginesBtn", QString(), ":/moveleft@2x.png");
    copyEnginesBtn->setToolTip(tr("Copy selected engines or all"));
    copyEnginesBtn->setMaximumWidth(30);
    clearEnginesBtn = toolButton(middle, "clearEnginesBtn", QString(), ":/moveright@2x.png");
    clearEnginesBtn->setToolTip(tr("Remove selected engines or all"));
    middleLayout->addWidget(copyEnginesBtn);
    middleLayout->addWidget(clearEnginesBtn);
    middleLayout->addStretch();

    auto* availablePane = new QWidget(tableSplitter);
    auto* availableLayout = new QVBoxLayout(availablePane);
    availableLayout->setContentsMargins(0, 0, 0, 0);
    auto* availableHead = new QHBoxLayout();
    availableLabel = label(availablePane, "availableLabel", tr("Available (%1):"));
    addEngineBtn = toolButton(availablePane, "addEngineBtn", QString(), ":/plus@2x.png");
    addEngineBtn->setToolTip(tr("Add a new engine"));
    availableHead->addWidget(availableLabel);
    availableHead->addStretch();
    availableHead->addWidget(addEngineBtn);
    availableLayout->addLayout(availableHead);
    availableEngineTableView = new QTableView(availablePane);
    availableEngineTableView->setObjectName("availableEngineTableView");
    availableEngineTableView->setToolTip(tr("Double click to pickup engines"));
    setupEngineTable(availableEngineTableView, false);
    availableLayout->addWidget(availableEngineTableView);

    auto* bottom = new QWidget(rightSplitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto* optionFrame = new QFrame(bottom);
    optionFrame->setObjectName("optionFrame");
    auto* optionLayout = new QVBoxLayout(optionFrame);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    engineOptionWidget = new EngineOptionWidget(optionFrame);
    engineOptionWidget->setObjectName("engineOptionWidget");
    engineOptionWidget->setMinimumHeight(100);
    optionLayout->addWidget(engineOptionWidget);
    bottomLayout->addWidget(optionFrame, 1);
    infoLabel = label(bottom, "infoLabel", QString());
    infoLabel->setStyleSheet("QLabel{color:red;}");
    infoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    infoLabel->setWordWrap(true);
    bottomLayout->addWidget(infoLabel);
}

// Needs the tables from buildForm(), and has to run before read(), which uses both models.
void CreateTourWidget::setupEngineSelector()
{
    // Set before sortIndicatorChanged is connected, so the arrow appears on column 3 without
    // calling sortTable().
    participatorTableView->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
    availableEngineTableView->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);

    participantModel = new TourParticipalModel(this);
    participantDelegate = new TourEngineDelegate(participantModel, this);
    participatorTableView->setModel(participantModel);
    participatorTableView->setItemDelegate(participantDelegate);
    availableModel = new TourEngineModel(this, true);
    availableEngineTableView->setModel(availableModel);

    connect(participatorTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, participantModel,
            &TourEngineModel::sortTable);
    connect(availableEngineTableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, availableModel,
            &TourEngineModel::sortTable);
    connect(availableEngineTableView, &QTableView::doubleClicked, this, &CreateTourWidget::pick);
    connect(participatorTableView, &QTableView::doubleClicked, this, &CreateTourWidget::unpick);
    // Changes reported by the participant model itself, rather than made by the handlers below,
    // reach the game count and the Start button through this connection.
    connect(participantModel, QOverload<>::of(&TourEngineModel::dataChanged), this, &CreateTourWidget::setupUI);
    // setModel() gives the view a new selection model, so this connection has to follow it.
    // Setting another model later would leave the handler attached to the old selection model.
    connect(participatorTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                updateOptionView(participantModel, selected);
            });
    connect(availableEngineTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                updateOptionView(availableModel, selected);
            });
    connect(copyEnginesBtn, &QToolButton::clicked, this, &CreateTourWidget::copyEngines);
    connect(clearEnginesBtn, &QToolButton::clicked, this, &CreateTourWidget::removeEngines);

    // One width for each of the five columns, used for both tables. The loop bound is written
    // separately, so a change in the number of columns has to be made in both places.
    const int widths[] = { 50, 50, 30, 150, 50 };
    for (int c = 0; c < 5; ++c) {
        participatorTableView->setColumnWidth(c, widths[c]);
        availableEngineTableView->setColumnWidth(c, widths[c]);
    }
    // The first three columns describe an engine's role in the tournament, so the available list
    // hides them for good, while the participant table shows them as the settings require.
    for (int c = 0; c < 3; ++c) availableEngineTableView->setColumnHidden(c, true);

    updateShowColumn4ParticipatorTableView();
}

// Shows a leading column only when its setting applies: column 0 for the multi time control mode,
// column 1 for locked sides and column 2 for a gauntlet. The first two conditions come from
// tourMng, the third from the combo box, so callers have to update tourMng first.
void CreateTourWidget::updateShowColumn4ParticipatorTableView()
{
    if (!participatorTableView) return;
    participatorTableView->setColumnHidden(0, tourMng.tourTimeControl().multimode != quorvel::MultiType::multi);
    participatorTableView->setColumnHidden(1, !tourMng.lockedMode);
    participatorTableView->setColumnHidden(2, tourTypeComboBox->currentIndex() != typeGauntlet);
}

// Copies tourMng into the form. It is called by the constructor and again by editJson() after new
// settings were loaded, when the form's signals are already connected.
void CreateTourWidget::read()
{
    // A stored type outside 0 to 3 falls back to round robin, so the combo box gets an index it
    // has.
    const int type = static_cast<int>(tourMng.type);
    if (type < 0 || type > typeGauntlet) tourMng.type = quorvel::TourType::roundRobin;
    // The type handler would reset the list while it is being read.
    {
        QSignalBlocker block(tourTypeComboBox);
        tourTypeComboBox->setCurrentIndex(static_cast<int>(tourMng.type));
    }
    // Both blockers last until the method returns. Without them the first setValue() would run
    // setupUI() and then updateTourGameCount(), which copies widgets not yet loaded into tourMng
    // and rebuilds participantList from the old model before the list is read below.
    QSignalBlocker blockRounds(swissRoundSpinBox);
    QSignalBlocker blockGames(gamePerPairSpinBox);
    concurrencySpinBox->setValue(tourMng.getConcurrency());
    concurrencyThreadCheckBox->setChecked(tourMng.getConcurrencyThreads());
    siteLineEdit->setText(QString::fromStdString(tourMng.site));
    eventLineEdit->setText(QString::fromStdString(tourMng.event));
    swissRoundSpinBox->setValue(tourMng.swissRounds);
    gamePerPairSpinBox->setValue(tourMng.gamePerPair);
    shuffleComboBox->setCurrentIndex(static_cast<int>(tourMng.shuffle));
    seedingModeComboBox->setCurrentIndex(static_cast<int>(tourMng.seedingMode));
    seedingFirstRoundCheckBox->setChecked(tourMng.seeding1stRound);
    swapSideCheckBox->setChecked(tourMng.swapPairSides);

    // The widget gets the address of the manager's record rather than a copy, and save() has no
    // separate step for the time control.
    timeControlWidget->setupTimeController(TimeControlWidget::purposeTour, &tourMng.GameMng::timeControllerRecord);

    bookModeCheckBox->setChecked(tourMng.bookMng.mode.load());
    adjudicationModeCheckBox->setChecked(tourMng.gameConfig.mode);
    logModeCheckBox->setChecked(tourMng.logMode);
    overalOptionWidget->setup(&tourMng);
    lockedSideCheckBox->setChecked(tourMng.lockedMode);

    participantModel->configList.clear();
    // A copy, because updateTourGameCount() clears and refills tourMng.participantList. If filling
    // the model led to a refresh, iterating over the original would use invalid iterators.
    const std::vector<std::string> names = tourMng.participantList;
    for (const std::string& name : names) {
        // Names missing from the available engines are skipped. The next refresh or save()
        // rebuilds participantList from the model, so they then disappear from the settings as
        // well.
        if (availableModel->isExist(name)) participantModel->addConfig(quorvel::configMng.get(name));
    }
}

// Writes the form to tourMng and stores it. Called before the JSON editor, before Start and from
// the destructor.
void CreateTourWidget::save()
{
    // The flag stops the destructor from saving again after a successful start. Callers that
    // return to editing set it back to false, otherwise later edits would be dropped.
    if (saved) return;
    if (WindowServices::instance)
        WindowServices::instance->setShutdownAfterTournament(shutdownComputerCheckBox->isChecked());
    tourMng.bookMng.mode = bookModeCheckBox->isChecked();
    tourMng.type = static_cast<quorvel::TourType>(tourTypeComboBox->currentIndex());
    tourMng.site = siteLineEdit->text().toStdString();
    tourMng.event = eventLineEdit->text().toStdString();
    tourMng.swissRounds = swissRoundSpinBox->value();
    tourMng.gamePerPair = gamePerPairSpinBox->value();
    tourMng.swapPairSides = swapSideCheckBox->isChecked();
    tourMng.shuffle = static_cast<quorvel::ShuffleType>(shuffleComboBox->currentIndex());
    tourMng.seedingMode = static_cast<quorvel::SeedingMode>(seedingModeComboBox->currentIndex());
    tourMng.seeding1stRound = seedingFirstRoundCheckBox->isChecked();
    tourMng.gameConfig.mode = adjudicationModeCheckBox->isChecked();
    tourMng.logMode = logModeCheckBox->isChecked();
    // The tick reads the concurrency: it goes in under the records lock.
    tourMng.setConcurrency(concurrencySpinBox->value(), concurrencyThreadCheckBox->isChecked());
    // Rebuilt from the model in display order. An engine picked twice has two entries, so its name
    // is stored twice.
    tourMng.participantList.clear();
    for (const quorvel::Config* config : participantModel->configList) {
        tourMng.participantList.push_back(config->name);
    }
    tourMng.lockedMode = lockedSideCheckBox->isChecked();
    tourMng.save();
    saved = true;
}

// Central refresh after a change to the type, the rounds or the participants. Besides updating
// widgets it changes tourMng through updateTourGameCount(), so it must not run between loading new
// settings and read().
void CreateTourWidget::setupUI()
{
    // Lets the method be called before setupEngineSelector() has created the model.
    if (!participantModel) return;
    const int type = tourTypeComboBox->currentIndex();
    const bool swiss = type == typeSwiss;
    swissLabel->setVisible(swiss);
    swissRoundSpinBox->setVisible(swiss);
    UiLib::showHorizontalSpacerItem(swissSpacer, swiss);
    // Seeding applies to the formats paired round by round, knockout and Swiss; the row's spacer
    // is hidden with its controls so that no gap remains.
    const bool seeding = type == typeKnockout || type == typeSwiss;
    seedingLabel->setVisible(seeding);
    seedingModeComboBox->setVisible(seeding);
    seedingFirstRoundCheckBox->setVisible(seeding);
    UiLib::showHorizontalSpacerItem(seedingSpacer, seeding);

    // A tournament needs two entries, so one participant leaves Start disabled. While a list is
    // being generated the button is left alone, so a refresh cannot enable it again.
    if (!generating) startBtn->setEnabled(participantModel->rowCount() >= 2);

    lockedSideCheckBox->setStyleSheet(lockedSideCheckBox->isChecked() ? "QCheckBox {background-color:#ffffc8;}"
                                                                      : QString());
    tourTypeComboBox->setStyleSheet(type == typeGauntlet ? "QComboBox {background-color:#c8ffff;}" : QString());

    infoPlaying();
    updateEngineTotals();
    updateTourGameCount();
}

void CreateTourWidget::updateEngineTotals()
{
    availableLabel->setText(tr("Available (%1):").arg(availableModel->rowCount()));
    participantLabel->setText(tr("Participants (%1):").arg(participantModel->rowCount()));
}

// calculateMatchGameNumber() works from tourMng, not from the widgets, so the fields it may need
// are copied there first. As a result tourMng follows the form during editing, even before save().
void CreateTourWidget::updateTourGameCount()
{
    if (!participantModel) return;
    const int type = tourTypeComboBox->currentIndex();
    tourMng.type = static_cast<quorvel::TourType>(type);
    tourMng.swissRounds = swissRoundSpinBox->value();
    tourMng.gamePerPair = gamePerPairSpinBox->value();
    tourMng.seedingMode = static_cast<quorvel::SeedingMode>(seedingModeComboBox->currentIndex());
    tourMng.seeding1stRound = seedingFirstRoundCheckBox->isChecked();
    tourMng.participantList.clear();
    for (const quorvel::Config* config : participantModel->configList) {
        tourMng.participantList.push_back(config->name);
    }
    const int games = tourMng.calculateMatchGameNumber();
    // For knockout and Swiss the label marks the number as covering the first round. With 8 games
    // a Swiss shows "#games: 8 (1st round)", while a round robin shows just the number.
    const bool firstRound = type == typeKnockout || type == typeSwiss;
    tourCountLabel->setText(tr("#games: %1 %2").arg(games).arg(firstRound ? tr("(1st round)") : QString()));
}

// Picks at most one warning for infoLabel. The Lc0 statistics warning outranks the GPU/human one,
// and with neither the message passed on is empty.
void CreateTourWidget::infoPlaying()
{
    QString message;
    bool noted = false;
    for (const quorvel::Config* participant : participantModel->configList) {
        // Looked up again by name to get the manager's current entry; a name it does not know
        // gives null and is passed over.
        const quorvel::Config* config = quorvel::configMng.get(participant->name);
        if (!config) continue;
        if (config->isOnLc0VerboseMoveStats()) {
            message = tr("Warning: Lc0 option VerboseMoveStats & LogLiveStats are on,\nit may create too much data "
                         "and freeze all sometimes");
            // Nothing can outrank this warning, so the search ends. A GPU or human engine only
            // sets a flag below, because a later participant may still bring the stronger one.
            break;
        }
        if (config->gpu || config->isHuman()) noted = true;
    }
    if (message.isEmpty() && noted) {
        message = tr("Warning: There are games with GPU engines/human.\nThe playing order/concurrency maybe auto "
                     "adjusted");
    }
    UiLib::showMsg(infoLabel, message, MsgType::error);
}

// Counts the opening sources that would be used for the current variant. A variant entry in
// fenMovesMap adds one, and so does each book that is switched on and has a path: with that entry
// and two of three books enabled the label shows 3.
void CreateTourWidget::showInfo_books()
{
    const quorvel::ChessVariant variant = quorvel::chessVariant;
    int count = tourMng.bookMng.fenMovesMap.count(variant) ? 1 : 0;
    const int books = tourMng.bookMng.bookCnt(variant);
    for (int i = 0; i < books; ++i) {
        const quorvel::Book* book = tourMng.bookMng.bookAt(variant, i);
        if (book && book->mode.load() && !book->path.empty()) count++;
    }
    bookInfoLabel->setText(count ? tr("(#books: %1)").arg(count) : tr("(empty)"));
}

// Counts the active adjudication rules, from 0 to 4. The tablebase rule needs both its switch and
// a non-empty path, and the length rule counts from a limit of 1 upwards, so 0 means it is off.
void CreateTourWidget::showInfo_adjudication()
{
    int count = 0;
    if (quorvel::GameMng::egtbMode && !quorvel::GameMng::getSyzygyPathForAdjudication().empty()) count++;
    const quorvel::GameConfig& config = tourMng.gameConfig;
    if (config.drawIfGameLengthOver > 0) count++;
    if (config.scoreDrawMode) count++;
    if (config.scoreResignMode) count++;
    adjudicationInfoLabel->setText(count ? tr("(#funcs: %1)").arg(count) : tr("(empty)"));
}

// A log counts only when it is enabled and has a path, so a ticked log without a path does not
// raise the number. The result lies between 0 and 3.
void CreateTourWidget::showInfo_logs()
{
    int count = 0;
    if (tourMng.engineLogMode && !tourMng.engineLogPath.empty()) count++;
    if (tourMng.pgnLogMode && !tourMng.pgnLogPath.empty()) count++;
    if (tourMng.dbLogMode && !tourMng.dbLogPath.empty()) count++;
    logInfoLabel->setText(count ? tr("(#logs: %1)").arg(count) : tr("(no log)"));
}

// Shared by both tables, so the option panel follows whichever one was clicked last.
void CreateTourWidget::updateOptionView(TourEngineModel* model, const QItemSelection& selected)
{
    std::string name;
    // selected holds only the rows added by this change, not the whole selection. Clicking a
    // further row shows that engine, while deselecting a row sends an empty name even if others
    // remain selected.
    if (!selected.indexes().isEmpty()) name = model->getEngineName(selected.indexes().first().row());
    emit engineOptionWidget->signalUpdateWithEngineName(name);
    setupUI();
}

// Called through the CustomEventMng registration made in the constructor. The list is rebuilt
// before the reset so that the view and the count in setupUI() see the new engines.
void CreateTourWidget::onCustomEvent(CustomEvent event)
{
    if (event.type != CustomEventType::engineListChanged) return;
    availableModel->updateConfigList(false);
    resetModel(availableModel);
    setupUI();
}

// ---- handlers ----

void CreateTourWidget::typeChanged()
{
    // The participants themselves are kept; the reset makes the view read them again under the new
    // type and drops its selection.
    resetModel(participantModel);
    setupUI();
    updateShowColumn4ParticipatorTableView();
}

void CreateTourWidget::lockedSideClicked(bool checked)
{
    // Stored at once instead of waiting for save(), because the column update on the next line
    // reads tourMng.lockedMode rather than the check box.
    tourMng.lockedMode = checked;
    updateShowColumn4ParticipatorTableView();
    setupUI();
}

// The form is saved first so that the JSON text shows the current edits and not the settings as
// last stored.
void CreateTourWidget::editJson()
{
    save();
    EditJsonDlg editor(QString::fromStdString(tourMng.getJsonString()), static_cast<EditJsonDlg::StringType>(1),
                       this);
    if (editor.exec() == QDialog::Accepted) {
        if (tourMng.loadFromJsonString(editor.getEditedJSonString().toStdString(), false)) {
            // read() has to come before setupUI(). In the other order setupUI() would copy the old
            // widget values over the settings just loaded.
            read();
            setupUI();
            resetModel(participantModel);
            adjustSize();
        } else {
            prompts::warning(this, tr("Error:"), tr("Cannot parse JSON string, ignored!"));
        }
    }
    // save() above set the flag. Clearing it, whether the editor was accepted or cancelled, lets
    // the next save() write again.
    saved = false;
}

void CreateTourWidget::addEngine()
{
    AddEngineDialog dialog(this, nullptr, QString(), quorvel::Protocol::none, 0);
    dialog.exec();
    // The dialog's result is not examined; the view is refreshed either way. The engine list
    // itself is rebuilt in onCustomEvent().
    resetModel(availableModel);
}

// Adds the double-clicked engine to the participants. There is no check for duplicates, so picking
// an engine twice enters it twice.
void CreateTourWidget::pick(const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= availableModel->rowCount()) return;
    // Both lists then hold the same Config pointer; the configuration is not copied.
    participantModel->configList.push_back(availableModel->configList[static_cast<size_t>(index.row())]);
    resetModel(participantModel);
    setupUI();
}

void CreateTourWidget::unpick(const QModelIndex& index)
{
    // Double clicks in columns 0 and 1 do not remove the row, which leaves them free for editing,
    // such as the side column mentioned in the tooltip of lockedSideCheckBox.
    if (!index.isValid() || index.column() < 2 || index.row() >= participantModel->rowCount()) return;
    // Erases by position, so only the clicked entry goes even when the same engine appears in
    // other rows.
    participantModel->configList.erase(participantModel->configList.begin() + index.row());
    resetModel(participantModel);
    setupUI();
}

// Appends the selected engines, or the whole available list if nothing is selected. The source
// list is not changed, so the row numbers stay valid throughout the loop.
void CreateTourWidget::copyEngines()
{
    const QModelIndexList rows = availableEngineTableView->selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        for (const QModelIndex& index : rows) {
            if (index.row() < availableModel->rowCount()) {
                participantModel->configList.push_back(availableModel->configList[static_cast<size_t>(index.row())]);
            }
        }
        availableEngineTableView->clearSelection();
        participatorTableView->clearSelection();
    } else {
        // Pressing the button again adds the list again: with 5 engines available, two presses
        // without a selection append 10 entries.
        for (quorvel::Config* config : availableModel->configList) participantModel->configList.push_back(config);
    }
    resetModel(participantModel);
    setupUI();
}

// Mirror of copyEngines(): removes the selected participants, or all of them if nothing is
// selected.
void CreateTourWidget::removeEngines()
{
    const QModelIndexList rows = participatorTableView->selectionModel()->selectedRows();
    if (!rows.isEmpty()) {
        // Names are collected before anything is removed, because removal shifts the rows. With A,
        // B, C, D and rows 1 and 3 selected, taking out B first would leave no row 3 for D.
        std::vector<std::string> names;
        for (const QModelIndex& index : rows) {
            const std::string name = participantModel->getEngineName(index.row());
            if (!name.empty()) names.push_back(name);
        }
        for (const std::string& name : names) participantModel->remove(name);
        participatorTableView->clearSelection();
    } else {
        participantModel->configList.clear();
    }
    resetModel(participantModel);
    setupUI();
}

// The handlers change configList directly, which a Qt view cannot notice, so they call this
// afterwards to make the view read the rows again. A reset also clears the view's selection. Null
// is accepted.
void CreateTourWidget::resetModel(TourEngineModel* model)
{
    if (!model) return;
    model->doBeginResetModel();
    model->doEndResetModel();
}

// Takes the number of participants from tourMng, not from the model, so the list has to be written
// there first; startBtnClicked() does that with save(). The wide type leaves room for counts above
// the limit it is compared with.
long long CreateTourWidget::plannedGames() const
{
    return static_cast<long long>(tourMng.plannedGameCount(static_cast<int64_t>(tourMng.participantList.size())));
}

// ---- Start ----

void CreateTourWidget::startBtnClicked()
{
    // Ignores further clicks while a job is running, so only one list is generated at a time.
    if (generating) return;
    // The checks below and the job read tourMng, so the form has to be stored before them.
    save();

    if (tourMng.tourState.load() == static_cast<int32_t>(quorvel::TourMng::TourState::playing)) {
        // Agreeing stops the running tournament but does not start the new one. The dialog stays
        // open and Start has to be pressed again.
        if (prompts::question(this, tr("Error"), tr("A tournament is playing\nStop the tournament?"))) {
            tourMng.stopTournament();
        }
    } else if (tourTypeComboBox->currentIndex() == typeGauntlet && !tourMng.checkGauntletName()) {
        prompts::warning(this, tr("Error"), tr("At least one participant must be ticked as the gauntlet"));
    } else if (plannedGames() > maxGames) {
        prompts::warning(this, tr("Error"),
                    tr("The tournament would have %1 games, more than the limit of %2")
                        .arg(QLocale().toString(plannedGames()), QLocale().toString(maxGames)));
    } else {
        generating = true;
        // Only direct children are visited; the widgets inside them are disabled along with their
        // parent. An explicitly disabled child stays so when the dialog is enabled again, which is
        // why matchListDone() repeats this loop.
        for (QObject* child : children()) {
            if (auto* widget = qobject_cast<QWidget*>(child)) widget->setEnabled(false);
        }
        UiLib::showMsg(infoLabel, tr("Generating match list..."), MsgType::success);
        setEnabled(false);
        // Read here and captured by value, so the job does not touch a widget.
        const bool play = playCheckBox->isChecked();
        // The dialog waits for the job in its destructor, so the signal
        // always has a receiver.
        job.start([this, play]() {
            const bool created = tourMng.createMatchList();
            emit signalMatchListDone(created, play);
        });
        // Leaves saved set: the destructor then has nothing to write and cannot overwrite settings
        // after the list was created.
        return;
    }
    // Reached when no job was started, after a refusal or after the question about a running
    // tournament. Editing goes on, so a later save() has to take effect.
    saved = false;
}

void CreateTourWidget::matchListDone(bool created, bool play)
{
    // The list and the settings the job wrote are read from here on.
    job.wait();
    if (created) {
        // Accepts the dialog before the tournament is started. generating stays true on this path,
        // so a late refresh cannot enable Start.
        emit signalAccept();
        if (WindowServices::instance) WindowServices::instance->startTournament(play);
        return;
    }
    // Nothing to start: back to editing with the reason.
    generating = false;
    // generating was cleared first because setupUI() below skips the Start button while it is set;
    // now the button again depends on the number of participants.
    setEnabled(true);
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child)) widget->setEnabled(true);
    }
    saved = false;
    setupUI();
    // Comes after setupUI(), because infoPlaying() writes to the same label and would replace the
    // error.
    UiLib::showMsg(infoLabel, tr("Error: cannot create the match list"), MsgType::error);
}
