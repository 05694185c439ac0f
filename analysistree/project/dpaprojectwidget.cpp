/*
 * Shows the project list beside the setup page of the selected project and runs the actions on
 * them. The selection drives the page: a change of row re-evaluates the buttons and then hands the
 * record to the setup widget, which edits it in place. Expansion by files runs in a DPAThread
 * whose signals are queued back to this widget; the pointer expandThread marks it as running, from
 * its start until expansionFinished, and while it is set the model refuses to switch the active
 * project. Changes to the list or the tree are announced as custom events, and messages go through
 * signalShowInfoMsg, which this widget also shows itself.
 */
#include "analysistree/project/dpaprojectwidget.h"

#include <memory>

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "analysistree/dialogs/dpabackupdlg.h"
#include "analysistree/dialogs/dpafunctiondlg.h"
#include "analysistree/dialogs/dpastatsdlg.h"
#include "analysistree/files/dpathread.h"
#include "analysistree/panel/dpawidget.h"
#include "analysistree/project/dpacreatenewprojectdlg.h"
#include "analysistree/project/dpaprojecttablemodel.h"
#include "analysistree/project/dpasetupwidget.h"
#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "app/dialogs/windowservices.h"
#include "core/board/boardcore.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

// Plain pointers to the controls. The widgets belong to their Qt parents, so deleting the struct
// frees no control.
struct DPAProjectWidget::Form {
    QTableView* tableView = nullptr;
    QFrame* frame_2 = nullptr;
    QPushButton* newBtn = nullptr;
    QPushButton* testBtn = nullptr;
    QPushButton* cloneBtn = nullptr;
    QPushButton* deleteBtn = nullptr;
    QPushButton* openBtn = nullptr;
    QWidget* rangeWidget = nullptr;
    QLabel* label = nullptr;
    QSpinBox* fromSpinBox = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* toSpinBox = nullptr;
    QPushButton* addCurrentGameBtn = nullptr;
    QPushButton* backupBtn = nullptr;
    QPushButton* statsBtn = nullptr;
    QPushButton* moreBtn = nullptr;
    QFrame* frame = nullptr;
    DPASetupWidget* setupWidget = nullptr;
    QLabel* infoLabel = nullptr;
};

DPAProjectWidget::DPAProjectWidget(QWidget* parent) : QWidget(parent), form(new Form)
{
    setObjectName(QStringLiteral("DPAProjectWidget"));
    // The controls must exist before languageChange gives them their texts.
    buildForm();
    languageChange();
    form->testBtn->hide();
    model = new DPAProjectTableModel(this);
    // expandThread stays set after a stop request until the thread has reported its end, so a
    // switch is refused during that time as well.
    model->activationRefusal = [this] {
        return expandThread ? tr("Stop the expansion first") : QString();
    };
    connect(model, &DPAProjectTableModel::signalRefused, this,
            [this](const QString& text) { emit signalShowInfoMsg(text, true); });
    form->tableView->setModel(model);
    // Starting point for updateDisplayingData, which compares later counts with this one.
    shownRecordCount = model->rowCount();
    // Widths for the first four columns; the fifth, the variant, takes the remaining space because
    // the last section stretches.
    const int widths[] = {50, 80, 250, 80};
    for (int c = 0; c < 4; ++c) form->tableView->setColumnWidth(c, widths[c]);

    // Connected after setModel, because the view gets a new selection model there and a connection
    // to the earlier one would be lost.
    connect(form->tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        setupUI();
        updateSelection();
    });
    connect(form->setupWidget, &DPASetupWidget::signalDataChanged, this, [this] {
        const dpa::TreeRecord* shown = form->setupWidget->getRecord();
        dpa::Tree* tree = dpa::treeMng.getActiveTree();
        // The setup page has already written the record when this signal comes. The tree is told
        // only when the edited project is the one it works on, compared by idx: editing project 3
        // while the tree holds project 7 just changes the record.
        if (shown && tree && tree->state < 5 && tree->record && tree->record->idx == shown->idx) tree->limitNodes();
    });
    // The open button depends on "from" being below "to", so a change of either box re-evaluates
    // the buttons.
    for (QSpinBox* box : {form->fromSpinBox, form->toSpinBox})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &DPAProjectWidget::setupUI);
    // Connected to its own signal: a message emitted once reaches the info line here and whoever
    // else listens.
    connect(this, &DPAProjectWidget::signalShowInfoMsg, this, [this](const QString& text, bool isError) {
        UiLib::showMsg(form->infoLabel, text, isError ? MsgType::error : MsgType::success);
    });
    connect(form->newBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_newBtn_clicked);
    connect(form->openBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_openBtn_clicked);
    connect(form->deleteBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_deleteBtn_clicked);
    connect(form->addCurrentGameBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_addCurrentGameBtn_clicked);
    connect(form->statsBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_statsBtn_clicked);
    connect(form->moreBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_moreBtn_clicked);
    connect(form->cloneBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_cloneBtn_clicked);
    connect(form->backupBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_backupBtn_clicked);
    connect(form->testBtn, &QPushButton::clicked, this, &DPAProjectWidget::on_testBtn_clicked);
    // No row is selected yet, so the setup page has no record to write to; updateSelection enables
    // it.
    form->setupWidget->setEnabled(false);
    form->infoLabel->hide();
    setupUI();
}

DPAProjectWidget::~DPAProjectWidget()
{
    // The expansion writes into the active tree: it ends before the tree
    // can go with the window.
    if (expandThread) {
        // Cut off before the delete, so that signals sent while the thread winds down do not start
        // a slot of a widget that is being destroyed.
        expandThread->disconnect(this);
        delete expandThread;   // stops and joins
        expandThread = nullptr;
    }
    delete form;
}

// Builds the controls without texts, which languageChange sets, so that a change of language needs
// no rebuilding.
void DPAProjectWidget::buildForm()
{
    resize(513, 360);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* row = new QHBoxLayout;
    form->tableView = named<QTableView>(this, "tableView");
    form->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    form->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    form->tableView->setAlternatingRowColors(false);
    form->tableView->horizontalHeader()->setStretchLastSection(true);
    form->tableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    form->tableView->setEditTriggers(QAbstractItemView::DoubleClicked);
    row->addWidget(form->tableView, 1);

    auto* column = new QVBoxLayout;
    form->frame_2 = named<QFrame>(this, "frame_2");
    form->frame_2->setFrameShape(QFrame::Panel);
    form->frame_2->setFrameShadow(QFrame::Sunken);
    form->frame_2->setMaximumWidth(300);
    auto* grid = new QGridLayout(form->frame_2);
    grid->setSpacing(2);
    // Takes the form's pointer by reference: one call creates the button, stores it in the form
    // and places it in the grid.
    auto button = [this, grid](QPushButton*& b, const char* name, int r, int c) {
        b = named<QPushButton>(form->frame_2, name);
        grid->addWidget(b, r, c);
    };
    button(form->newBtn, "newBtn", 1, 0);
    button(form->testBtn, "testBtn", 1, 1);
    button(form->cloneBtn, "cloneBtn", 3, 0);
    button(form->deleteBtn, "deleteBtn", 3, 1);
    button(form->openBtn, "openBtn", 4, 0);
    // The two ply boxes share one container in the cell beside the open button, so setupUI can
    // switch the pair together with their labels.
    form->rangeWidget = named<QWidget>(form->frame_2, "rangeWidget");
    auto* range = new QHBoxLayout(form->rangeWidget);
    range->setContentsMargins(0, 0, 0, 0);
    range->setSpacing(2);
    form->label = named<QLabel>(form->rangeWidget, "label");
    form->fromSpinBox = named<QSpinBox>(form->rangeWidget, "fromSpinBox");
    // The starting range of 0 to 1000 is the widest the boxes allow.
    form->fromSpinBox->setRange(0, 1000);
    form->fromSpinBox->setValue(0);
    form->label_2 = named<QLabel>(form->rangeWidget, "label_2");
    form->toSpinBox = named<QSpinBox>(form->rangeWidget, "toSpinBox");
    form->toSpinBox->setRange(0, 1000);
    form->toSpinBox->setValue(1000);
    range->addWidget(form->label);
    range->addWidget(form->fromSpinBox);
    range->addWidget(form->label_2);
    range->addWidget(form->toSpinBox);
    grid->addWidget(form->rangeWidget, 4, 1);
    button(form->addCurrentGameBtn, "addCurrentGameBtn", 5, 0);
    button(form->backupBtn, "backupBtn", 5, 1);
    button(form->statsBtn, "statsBtn", 6, 0);
    button(form->moreBtn, "moreBtn", 6, 1);
    column->addWidget(form->frame_2);

    form->frame = named<QFrame>(this, "frame");
    form->frame->setFrameShape(QFrame::Panel);
    form->frame->setFrameShadow(QFrame::Sunken);
    form->frame->setMaximumWidth(290);
    auto* frameLayout = new QVBoxLayout(form->frame);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    form->setupWidget = named<DPASetupWidget>(form->frame, "setupWidget");
    form->setupWidget->setMinimumSize(180, 150);
    frameLayout->addWidget(form->setupWidget);
    column->addWidget(form->frame);
    // The expanding spacer takes the spare height and keeps both frames at the top.
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(column);
    outer->addLayout(row, 1);

    form->infoLabel = named<QLabel>(this, "infoLabel");
    form->infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(form->infoLabel);
}

void DPAProjectWidget::languageChange()
{
    form->tableView->setToolTip(
        tr("Double click to field 'active' to set active a project\ndouble click to 'name' to edit"));
    form->newBtn->setText(tr("New project"));
    form->testBtn->setText(tr("Test"));
    form->cloneBtn->setText(tr("Clone"));
    form->deleteBtn->setText(tr("Delete"));
    // The same choice as in setupUI, so that a change of language during an expansion keeps the
    // stop label.
    form->openBtn->setText(expandThread ? tr("Stop expanding") : tr("Expand by files"));
    form->label->setText(tr("from:"));
    form->fromSpinBox->setToolTip(tr("From ply/depth"));
    form->label_2->setText(tr("to:"));
    form->toSpinBox->setToolTip(tr("To ply"));
    form->addCurrentGameBtn->setText(tr("Add current game"));
    form->backupBtn->setText(tr("Data files"));
    form->statsBtn->setText(tr("Stats"));
    form->moreBtn->setText(tr("More..."));
}

void DPAProjectWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

int DPAProjectWidget::selectedRow() const
{
    // Selecting a row selects its five cells, which share one row number, so the first index is
    // enough. With single selection there is no second row to consider; no selection gives -1.
    const QModelIndexList rows = form->tableView->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Derives the state of the buttons from the selection, the active tree and the running expansion.
// It has to be called after a change to one of these, since nothing is cached here.
void DPAProjectWidget::setupUI()
{
    const int row = selectedRow();
    const dpa::TreeRecord* selected = row >= 0 ? dpa::treeMng.getRecordByRow(row) : nullptr;
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    const bool S = selected != nullptr;
    // A is true when the selected record is the one in the active tree. For a selected inactive
    // project, A is false: delete and clone are on, while the range, the tools and adding a game
    // are off.
    const bool A = S && tree && tree->record && tree->record->idx == selected->idx;
    const bool C = tree && tree->isComputing();
    const bool L = tree && tree->isDataLoaded();
    form->rangeWidget->setEnabled(A);
    // The active project cannot be deleted here; another must be made active, or this one
    // deactivated, first.
    form->deleteBtn->setEnabled(S && !A);
    // An inactive project can be cloned at once, the active one only while its tree is not
    // computing.
    form->cloneBtn->setEnabled((S && !A) || (A && !C));
    // The tools work on the active tree, so they wait until its data is loaded and it is not
    // computing.
    const bool tools = A && !C && L;
    form->statsBtn->setEnabled(tools);
    form->moreBtn->setEnabled(tools);
    form->backupBtn->setEnabled(tools);
    const bool expanding = expandThread != nullptr;
    // The thread received its ply range at the start, so the boxes are locked until it ends.
    form->fromSpinBox->setEnabled(!expanding);
    form->toSpinBox->setEnabled(!expanding);
    form->openBtn->setText(expanding ? tr("Stop expanding") : tr("Expand by files"));
    form->addCurrentGameBtn->setEnabled(A && WindowServices::currentMainGame());
    // During an expansion the button means stop and stays enabled whatever row is selected.
    // Otherwise the range must not be empty: from 10 to 10 disables it, from 10 to 11 enables it.
    form->openBtn->setEnabled(expanding || (A && form->fromSpinBox->value() < form->toSpinBox->value()));
}

void DPAProjectWidget::updateSelection()
{
    const int row = selectedRow();
    dpa::TreeRecord* record = row >= 0 ? dpa::treeMng.getRecordByRow(row) : nullptr;
    // Sent only for a real record, so clearing the selection leaves the receivers with the last
    // position.
    if (record) emit signalFENChanged(QString::fromStdString(record->fen), record->variant);
    // Null is passed on as well: it makes the setup page let go of its previous record, so that
    // later edits are not written to it.
    form->setupWidget->setupRecord(record);
    form->setupWidget->setEnabled(record != nullptr);
}

// The row count is read live from the manager, so the view learns of added or removed rows only
// here. With the count unchanged, 4 and still 4, the cells are repainted and the selection
// survives; going from 4 to 5 resets the model, which drops the selection.
void DPAProjectWidget::updateDisplayingData()
{
    const int rows = model->rowCount();
    if (rows == shownRecordCount) {
        // An empty list is left out because row -1 would give an invalid index.
        if (rows > 0) emit model->dataChanged(model->index(0, 0), model->index(rows - 1, model->columnCount() - 1));
    } else {
        model->refresh();
        shownRecordCount = rows;
    }
}

void DPAProjectWidget::updateActiveProject()
{
    // The buttons need refreshing as well as the rows, since which record counts as active decides
    // most of them.
    updateDisplayingData();
    setupUI();
}

// ---- the tools of the active project ----

bool DPAProjectWidget::openStatsDialog(QWidget*)
{
    // Without an active tree there is nothing to show, and the hook answers false without opening
    // a dialog.
    if (!dpa::treeMng.getActiveTree()) return false;
    DPAStatsDlg dlg;
    prompts::runDialog(&dlg);
    return true;
}

bool DPAProjectWidget::openDataFilesDialog(QWidget* parent)
{
    // The dialog needs the job runner that belongs to the panel around the parent, so a parent
    // that yields none is refused like a missing tree. openFunctionDialog follows the same rule.
    TreeToolJobs* jobs = DPAWidget::toolJobsFor(parent);
    if (!jobs || !dpa::treeMng.getActiveTree()) return false;
    DPABackupDlg dlg(*jobs, parent);
    prompts::runDialog(&dlg);
    return true;
}

bool DPAProjectWidget::openFunctionDialog(QWidget* parent)
{
    TreeToolJobs* jobs = DPAWidget::toolJobsFor(parent);
    if (!jobs || !dpa::treeMng.getActiveTree()) return false;
    DPAFunctionDlg dlg(*jobs, parent);
    prompts::runDialog(&dlg);
    return true;
}

void DPAProjectWidget::on_statsBtn_clicked()
{
    openStatsDialog(this);
}

void DPAProjectWidget::on_moreBtn_clicked()
{
    openFunctionDialog(this);
}

void DPAProjectWidget::on_backupBtn_clicked()
{
    openDataFilesDialog(this);
}

// ---- projects ----

void DPAProjectWidget::on_newBtn_clicked()
{
    // The dialog hands the new record to the manager itself; what remains here is to announce the
    // changed list once it was accepted.
    DPACreateNewProjectDlg dlg(this);
    if (prompts::runDialog(&dlg) == QDialog::Accepted)
        CustomEventMng::doEmitCustomEvent(CustomEventType::vkaProjectListChanged, 0);
}

void DPAProjectWidget::on_deleteBtn_clicked()
{
    const int row = selectedRow();
    const dpa::TreeRecord* record = row >= 0 ? dpa::treeMng.getRecordByRow(row) : nullptr;
    if (!record) return;
    if (!prompts::question(this, tr("Delete a project"),
                           tr("Are you sure to delete project %1 and its data?").arg(QString::fromStdString(record->name))))
        return;
    const int now = selectedRow();
    if (now < 0) return;
    dpa::treeMng.removeByRow(now);
    // Triggers updateSelection, which gives the setup page a null record in place of the removed
    // one. A model reset would not do that, as it drops the selection without emitting
    // selectionChanged.
    form->tableView->clearSelection();
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaProjectListChanged, 0);
}

void DPAProjectWidget::on_cloneBtn_clicked()
{
    const int row = selectedRow();
    if (row < 0) return;
    // A row without a record and a failed copy end in the same warning, and no event is sent for
    // them.
    if (dpa::treeMng.getRecordByRow(row) && dpa::treeMng.cloneByRow(row)) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::vkaProjectListChanged, 0);
        prompts::information(this, tr("Clone the project"), tr("The selected project has been cloned"));
    } else {
        prompts::warning(this, tr("Can't clone the project"), tr("The selected project was cloned unsuccessfully"));
    }
}

void DPAProjectWidget::on_addCurrentGameBtn_clicked()
{
    quorvel::Game* game = WindowServices::currentMainGame();
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!game || !tree) return;
    // A copy under the board's lock: the game's engine may be moving.
    std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::cloneBoardFrom(game->getBoard()));
    if (!board) return;
    // Adds the game's moves within the chosen ply range and returns the number of new nodes. The
    // copied board stays owned by this function and is freed when it returns.
    const int n = tree->expandByBoard(board.get(), form->fromSpinBox->value(), form->toSpinBox->value(), true);
    // A game already in the tree gives 0: no event is sent, but the message still reports the
    // count.
    if (n > 0) CustomEventMng::doEmitCustomEvent(CustomEventType::vkaTreeDataChanged, 0);
    prompts::information(this, tr("Current game added"), tr("Current game is added, total new nodes: %1").arg(n));
}

void DPAProjectWidget::on_testBtn_clicked()
{
    if (dpa::Tree* tree = dpa::treeMng.getActiveTree()) tree->expandToPly(5);
}

// ---- expansion by files ----

void DPAProjectWidget::on_openBtn_clicked()
{
    // The button is a toggle. Stopping only makes the request; the label changes back once
    // expansionFinished has run.
    if (expandThread) {
        stopExpandingByFile();
        return;
    }
    const QStringList files = prompts::openFiles(
        this, tr("Open files"), QDir::homePath(),
        tr("All Known types (*.db3 *.pgn *.bin);;Kelbo Game Database/SQLite (*.kelbo.db3);;Zolv Opening Book "
           "Standard (*.zlv.db3);;SQLite (*.db3);;Portable Game Notation (*.pgn);;Polyglot Opening Book "
           "(*.bin);;All Files (*.*)"));
    // A cancelled file dialog gives an empty list and starts nothing.
    if (!files.isEmpty()) startExpandingByFile(files, form->fromSpinBox->value(), form->toSpinBox->value());
}

void DPAProjectWidget::startExpandingByFile(const QStringList& paths, int fromPly, int toPly)
{
    // One expansion at a time, and only into an existing tree. The method is public, so it cannot
    // rely on the state of the button.
    if (expandThread || !dpa::treeMng.getActiveTree()) return;
    // Has no parent: this widget owns the thread and deletes it in expansionFinished or in the
    // destructor, whichever comes first.
    expandThread = new DPAThread(paths, fromPly, toPly);
    // Queued because the slot deletes the sender: called directly, it would destroy the thread
    // object while that is still emitting.
    connect(expandThread, &DPAThread::finished, this, &DPAProjectWidget::expansionFinished, Qt::QueuedConnection);
    connect(
        expandThread, &DPAThread::report, this,
        [this](const QString& file, int games, int moves, int nodes) {
            // A report with no games leaves out the game and move counts: 0 games and 120 nodes
            // reads "#nodes: 120".
            const QString text = games != 0
                                     ? tr("Expanding... file: %1, #games: %2, #moves: %3, #nodes: %4")
                                           .arg(file)
                                           .arg(games)
                                           .arg(moves)
                                           .arg(nodes)
                                     : tr("Expanding... file: %1, #nodes: %2").arg(file).arg(nodes);
            emit signalShowInfoMsg(text, false);
        },
        Qt::QueuedConnection);
    connect(
        expandThread, &DPAThread::reportString, this,
        [this, paths](const QString& text) {
            emit signalShowInfoMsg(text, false);
            // With a single file its result also opens a message box; with several, the texts go
            // to the info line alone, so that the user need not close a box for each.
            if (paths.size() == 1) prompts::information(this, tr("Expanded by files"), text);
        },
        Qt::QueuedConnection);
    emit signalShowInfoMsg(tr("Expanding by data..."), false);
    expandThread->start();
    // Called once expandThread is set, which turns the open button into the stop button and locks
    // the ply boxes.
    setupUI();
}

void DPAProjectWidget::stopExpandingByFile()
{
    // The pointer is kept: the thread may still be writing into the tree, and the finished signal
    // leads to its deletion.
    if (expandThread) expandThread->stop();
}

void DPAProjectWidget::expansionFinished()
{
    delete expandThread;
    // Reset before setupUI, which would otherwise still show the stop button and keep the boxes
    // locked.
    expandThread = nullptr;
    setupUI();
    emit signalShowInfoMsg(tr("Expanding completed!"), false);
    // After three seconds an empty text replaces the message. With this widget as context, the
    // timer does nothing once the widget is destroyed.
    QTimer::singleShot(3000, Qt::CoarseTimer, this, [this] { emit signalShowInfoMsg(QString(), false); });
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaTreeDataChanged, 0);
}
