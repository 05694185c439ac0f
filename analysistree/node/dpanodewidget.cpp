/*
 * Lets the user walk and edit the active tree from its current node: step in or back, preview a
 * child, expand by hand, delete a branch, and follow the main window's board. User actions and
 * board changes look up the active tree afresh and act on it; those that change the tree end in
 * updateDisplayingData, which re-sorts and re-copies the table, then rebuilds the summary and
 * button states. Display code takes the tree's mutex with a try-lock and keeps old text or
 * disables buttons when it is busy, while expansion and branch lookup wait for it. Rows are
 * handled by node key, since a row or node pointer may not outlive a refresh or a dialog.
 */
#include "analysistree/node/dpanodewidget.h"

#include <memory>
#include <mutex>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysistree/tree/tree.h"
#include "analysistree/tree/treemng.h"
#include "analysistree/tree/treerecord.h"
#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "core/board/boardcore.h"
#include "dialogs/moves/exclusivemovedialog.h"
#include "game/model/game.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/treenodetableview.h"

bool dpaCorrelateMode = false;

// Holds bare pointers to child widgets. Qt deletes the widgets through their parent, so deleting
// the Form frees just this struct.
struct DPANodeWidget::Form {
    QToolButton* beginBtn = nullptr;
    QToolButton* prevBtn = nullptr;
    QLabel* infoLabel = nullptr;
    QLabel* label = nullptr;
    QComboBox* evalViewComboBox = nullptr;
    QToolButton* expandBtn = nullptr;
    QToolButton* infoBtn = nullptr;
    QToolButton* delBtn = nullptr;
    QCheckBox* correlateCheckBox = nullptr;
    QLabel* correlateLabel = nullptr;
    TreeNodeTableView* tableView = nullptr;
};

namespace {

// Asks for a board repaint after delayMs. The timer is tied to context, so nothing fires once that
// object is gone. Calls do not replace one another: two of them give two events.
void emitShowBoard(int delayMs, QObject* context)
{
    QTimer::singleShot(delayMs, context,
                       [] { CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowBoard, 0); });
}

}  // namespace

// The order matters: buildForm creates the widgets that languageChange fills with text, and
// setModel must come before the selection connection because it installs the selection model. The
// sort indicator and the evaluation mode are set before their signals are connected, so start-up
// neither saves settings nor refreshes early; the explicit sort and refresh near the end do that
// work once.
DPANodeWidget::DPANodeWidget(QWidget* parent) : QWidget(parent), form(new Form)
{
    setObjectName(QStringLiteral("DPANodeWidget"));
    buildForm();
    languageChange();
    model = new DPANodeTableModel(this);
    delegate = new DPANodeTableDelegate(model, this);
    form->tableView->setModel(model);
    form->tableView->setItemDelegateForColumn(0, delegate);
    form->tableView->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);

    auto* table = form->tableView;
    // The clicked column decides the action in enterRow: 0 plays the move, any other previews the
    // line.
    connect(table, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { enterRow(index.row(), index.column()); });
    // Covers keyboard navigation too: moving the selection previews the row as column 1 and never
    // steps into it. An empty selection, as after a model reset, just updates the buttons.
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const int row = selectedDisplayRow();
        if (row >= 0) enterRow(row, 1);
        updateUi();
    });
    connect(table, &TreeNodeTableView::signalKeyEnter, this, [this] {
        const int row = selectedDisplayRow();
        if (row >= 0) enterRow(row, 0);
    });
    // Going back by key presses the real buttons, so it runs the same handlers as the mouse and
    // does nothing while a button is disabled.
    connect(table, &TreeNodeTableView::signalGoBack, this,
            [this](bool toBegin) { (toBegin ? form->beginBtn : form->prevBtn)->animateClick(100); });
    connect(form->beginBtn, &QToolButton::clicked, this, [this] {
        dpa::Tree* tree = dpa::treeMng.getActiveTree();
        if (tree && tree->moveFirst()) afterMove();
    });
    connect(form->prevBtn, &QToolButton::clicked, this, [this] {
        dpa::Tree* tree = dpa::treeMng.getActiveTree();
        if (!tree) return;
        tree->movePrev();
        afterMove();
    });
    connect(form->expandBtn, &QToolButton::clicked, this, &DPANodeWidget::expandManually);
    // The model must know the new order before the refresh copies and lays out the rows.
    connect(table->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                model->sort(section, order);
                model->refresh();
            });
    // The stored value is forced into the combo box's four entries: a saved 7 becomes 3, a saved
    // -2 becomes 0, and without settings it is 0.
    const int mode = Settings::instance ? std::clamp<int>(Settings::instance->vka_evalViewMode, 0, 3) : 0;
    form->evalViewComboBox->setCurrentIndex(mode);
    connect(form->evalViewComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (Settings::instance) {
            Settings::instance->vka_evalViewMode = index;
            Settings::instance->save();
        }
        model->refresh();
        // Column 5 is shown for every mode but 0, the "Not show" entry; the constructor applies
        // the same rule at start.
        form->tableView->setColumnHidden(5, index == 0);
        resizeTable();
    });
    connect(form->infoBtn, &QToolButton::clicked, this, &DPANodeWidget::infoSelectedNode);
    connect(form->delBtn, &QToolButton::clicked, this, &DPANodeWidget::removeSelectedNode);
    connect(form->correlateCheckBox, &QCheckBox::toggled, this, [this](bool checked) {
        // The flag is set first because modeMade reads it. With a main game on the board, ticking
        // correlates at once and unticking blanks the label, as that path ignores both arguments.
        dpaCorrelateMode = checked;
        modeMade(0, -1);
    });
    connect(model, &DPANodeTableModel::signalTreeChanged, this, &DPANodeWidget::updateDisplayingData);
    model->sort(2, Qt::DescendingOrder);
    model->refresh();
    // The transparent sheet leaves the "Ignored" boxes black either way:
    // plain boxes, filled when ticked.
    table->setStyleSheet(UiLib::transparentTableStyleSheet +
                         QStringLiteral("QTableView::indicator {width: 11px; height: 11px; border: 1px solid #666666; "
                                        "background-color: white;} "
                                        "QTableView::indicator:checked {background-color: #8b0000;}"));
    table->setColumnHidden(5, mode == 0);
    // Stays hidden until updateDisplayingData finds a tree with WDL data.
    table->setColumnHidden(3, true);
    updateUi();
}

// The preview board and the Form are not QObject children and must be deleted here; the model and
// the delegate go with their parent, this widget.
DPANodeWidget::~DPANodeWidget()
{
    delete previewBoard;
    delete form;
}

void DPANodeWidget::buildForm()
{
    resize(416, 133);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    form->beginBtn = named<QToolButton>(this, "beginBtn");
    form->beginBtn->setIcon(IconLookup::icon(QStringLiteral(":/begin@2x.png")));
    form->prevBtn = named<QToolButton>(this, "prevBtn");
    form->prevBtn->setIcon(IconLookup::icon(QStringLiteral(":/prev@2x.png")));
    form->infoLabel = named<QLabel>(this, "infoLabel");
    form->infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    form->infoLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    form->label = named<QLabel>(this, "label");
    form->evalViewComboBox = named<QComboBox>(this, "evalViewComboBox");
    // Four blank entries reserve the indexes; languageChange sets their texts in place.
    form->evalViewComboBox->addItems({QString(), QString(), QString(), QString()});
    form->expandBtn = named<QToolButton>(this, "expandBtn");
    form->infoBtn = named<QToolButton>(this, "infoBtn");
    form->infoBtn->setIcon(IconLookup::icon(QStringLiteral(":/info@2x.png")));
    form->delBtn = named<QToolButton>(this, "delBtn");
    form->delBtn->setIcon(IconLookup::icon(QStringLiteral(":/bin@2x.png")));
    formrows::add(first, {form->beginBtn, form->prevBtn, form->infoLabel, form->label, form->evalViewComboBox,
                          form->expandBtn, form->infoBtn, form->delBtn});
    outer->addLayout(first);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    form->correlateCheckBox = named<QCheckBox>(this, "correlateCheckBox");
    form->correlateLabel = named<QLabel>(this, "correlateLabel");
    form->correlateLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    form->correlateLabel->setIndent(10);
    form->correlateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    second->addWidget(form->correlateCheckBox);
    second->addWidget(form->correlateLabel);
    outer->addLayout(second);
    form->tableView = named<TreeNodeTableView>(this, "tableView");
    form->tableView->setAlternatingRowColors(false);
    form->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    form->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's built-in sorting stays off, as the constructor's own handler for the header both
    // sorts and refreshes. Clickable sections with a visible indicator are what let the user
    // change the order.
    form->tableView->setSortingEnabled(false);
    form->tableView->horizontalHeader()->setSortIndicatorShown(true);
    form->tableView->horizontalHeader()->setSectionsClickable(true);
    form->tableView->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(form->tableView, 1);
}

// Runs at construction and again on each language change. Replacing item texts by index keeps the
// chosen evaluation mode, so no index change is signalled and nothing is saved.
void DPANodeWidget::languageChange()
{
    form->label->setText(tr("Evaluation:"));
    const QStringList modes{tr("Not show"), tr("Show all"), tr("Score/Depth"), tr("Score only")};
    for (int i = 0; i < modes.size(); ++i) form->evalViewComboBox->setItemText(i, modes[i]);
    form->expandBtn->setText(tr("expand"));
    form->expandBtn->setToolTip(tr("Add all children"));
    form->correlateCheckBox->setText(tr("Correlate"));
    form->correlateCheckBox->setToolTip(tr("Correlate between tree and main board"));
    form->tableView->setToolTip(
        tr("Click on Moves to make move, other fields to select the line\nIgnored: select to not auto "
           "expanding\nUse keyboard buttons of enter, arrows, pages, W, A, S, D to fast navigate"));
}

void DPANodeWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

// The row is a display row, in sorted order as rowAt expects, or -1 when nothing is selected.
int DPANodeWidget::selectedDisplayRow() const
{
    const QModelIndexList rows = form->tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Null both without a selection and when the model's copy is stale. The row belongs to the model,
// so a caller that refreshes or opens a dialog must copy the fields it needs first.
const DPANodeTableModel::Row* DPANodeWidget::selectedRow() const
{
    const int row = selectedDisplayRow();
    return row >= 0 ? model->rowAt(row) : nullptr;
}

// The WDL part appears only beside a real score. A node with ScoreNull, 3 children and 12 subnodes
// gives "No score, children: 3, subnodes: 12", whatever hasWdl says.
QString DPANodeWidget::getBriefInfoString(int score, const uint8_t wdl[3], bool hasWdl, unsigned children,
                                          uint32_t subnodes)
{
    QString text;
    if (score == dpa::ScoreNull) {
        text = tr("No score");
    } else {
        text = tr("Node score: %1").arg(QString::fromStdString(dpa::Node::toString(score, DPANodeTableModel::pawnUnit())));
        if (hasWdl) text += tr(", WDL: %1 %2 %3").arg(wdl[0]).arg(wdl[1]).arg(wdl[2]);
    }
    return tr("%1, children: %2, subnodes: %3").arg(text).arg(children).arg(subnodes);
}

void DPANodeWidget::updateInfo()
{
    form->infoLabel->setText(info);
}

// The sort order is passed from the header each time, so the header stays the one source of it for
// the refresh.
void DPANodeWidget::updateDisplayingData()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    form->tableView->setColumnHidden(3, !(tree && tree->hasWdlData));
    const auto& header = *form->tableView->horizontalHeader();
    model->sort(header.sortIndicatorSection(), header.sortIndicatorOrder());
    // When the tree is busy the refresh returns false and the old summary stays beside the old
    // rows, so the two keep matching.
    if (model->refresh()) {
        info.clear();
        if (tree) {
            // A second, separate try-lock: if another thread takes the tree just after the table
            // was copied, the summary is left blank instead of blocking the interface.
            std::unique_lock<std::mutex> guard(tree->treeMutex, std::try_to_lock);
            if (guard && tree->currentNode) {
                const dpa::Node* n = tree->currentNode;
                info = getBriefInfoString(n->score, n->wdl, n->hasWDL(), n->childrenSize(), n->subtreeCnt);
            }
        }
    }
    updateInfo();
    updateUi();
}

// A busy tree counts as having no current node, so the expand, info and delete buttons are all off
// until a later update gets the lock.
void DPANodeWidget::updateUi()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    bool expandable = false, hasCurrent = false;
    if (tree) {
        std::unique_lock<std::mutex> guard(tree->treeMutex, std::try_to_lock);
        if (guard && tree->currentNode) {
            hasCurrent = true;
            expandable = tree->currentNode->has(dpa::Node::expandable);
        }
    }
    const bool selected = hasCurrent && selectedRow();
    form->expandBtn->setEnabled(hasCurrent && expandable);
    form->infoBtn->setEnabled(selected);
    // selected can be true only with a tree, so the short circuit keeps isComputing from being
    // called on null.
    form->delBtn->setEnabled(selected && !tree->isComputing());
}

void DPANodeWidget::resizeTable()
{
    form->tableView->resizeColumnsToContents();
    form->tableView->resizeRowsToContents();
    model->refresh();
}

// Shared end of the back, begin and manual-expand actions. The board event goes out at once here,
// whereas enterRow delays it.
void DPANodeWidget::afterMove()
{
    const auto& header = *form->tableView->horizontalHeader();
    model->sort(header.sortIndicatorSection(), header.sortIndicatorOrder());
    updateDisplayingData();
    CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowBoard, 0);
}

// Column 0 advances the tree's current node; any other column replays the line on a private board
// and leaves the current node alone. A stale or missing row is ignored.
void DPANodeWidget::enterRow(int row, int column)
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!tree || !tree->record) return;
    const DPANodeTableModel::Row* r = model->rowAt(row);
    if (!r) return;
    // Copied now because updateDisplayingData below may replace the rows that r points into.
    const uint64_t key = r->key;
    if (column != 0) {
        // One preview board is kept and reused; it is rebuilt only when the tree's variant
        // differs, since a board is created for a single variant.
        if (!previewBoard || previewBoard->variant != tree->record->variant) {
            delete previewBoard;
            previewBoard = quorvel::Game::createBoard(tree->record->variant);
        }
        if (!tree->updateBoardByKey(previewBoard, key, true)) return;
        emit signalShowBoard(previewBoard);
        // Two seconds after the preview another show-board event follows; a real move, below,
        // waits only 100 ms.
        emitShowBoard(2000, this);
        return;
    }
    tree->moveForwardByKey(key);
    const auto& header = *form->tableView->horizontalHeader();
    model->sort(header.sortIndicatorSection(), header.sortIndicatorOrder());
    updateDisplayingData();
    emitShowBoard(100, this);
}

// Two ways of following the main window. On an analysis board the tree grows by the moves played,
// whether or not "Correlate" is ticked; on any other board the tree is only matched against the
// game, and only when it is ticked. Without a scene or a loaded tree the label is cleared.
void DPANodeWidget::modeMade(int changeKind, int gameId)
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    SceneBasic* scene = WindowServices::currentMainScene();
    if (!WindowServices::instance || !scene || !tree || !tree->isDataLoaded()) {
        form->correlateLabel->clear();
        return;
    }
    QString message;
    quorvel::Game* game = scene->getGame();
    const bool analysisBoard = game && game->getGameType() == quorvel::GameType::analysisTreeView;
    if (analysisBoard) {
        // The review step that ends each move's animation comes as another
        // game's event: it leaves the count of the move standing.
        if (gameId != game->getIdNumber() || changeKind == 3) return;
        // A copy under the board's lock: the game may be moving.
        std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::cloneBoardFrom(game->getBoard()));
        // A board that could not be cloned counts as 0 new nodes, and the table is refreshed only
        // when something was added.
        const int n = board ? tree->expandByBoard(board.get(), 0, 10000, true) : 0;
        if (n != 0) updateDisplayingData();
        message = tr("Current tree has been being expanded. New added nodes: %1").arg(n);
    } else if (dpaCorrelateMode) {
        message = tr("No hit");
        std::unique_ptr<quorvel::BoardCore> board(quorvel::Game::cloneBoardFrom(scene->getShowBoard()));
        if (board) {
            // Entry 0 holds all hits, 1 and 2 those of white and black. Entry 3 is compared with
            // the history length: with 10 entries, 7 adds the "NOT hit" note and 10 does not.
            // Reading an absent key from the map yields 0.
            std::map<int, int> r = tree->correlate(board.get());
            if (r[0] != 0) {
                const int entries = static_cast<int>(board->histList.size());
                message = QStringLiteral("#hits: %1, #white hits: %2, #black hits: %3%4")
                              .arg(r[0])
                              .arg(r[1])
                              .arg(r[2])
                              .arg(r[3] < entries ? tr(". Current position is NOT hit") : QString());
                updateDisplayingData();
                CustomEventMng::doEmitCustomEvent(CustomEventType::vkaShowBoard, 0);
            }
        }
    }
    form->correlateLabel->setText(message);
}

// Everything the dialog needs is copied under the lock, which is then released, so the tree is not
// held while the user chooses.
void DPANodeWidget::expandManually()
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!tree) return;
    std::unique_ptr<quorvel::BoardCore> board;
    QSet<uint> existing;
    dpa::Node* current = nullptr;
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        current = tree->currentNode;
        if (!current || !tree->showBoard) return;
        // The codes of moves that already have a child, handed to the dialog with the board.
        for (const auto& c : current->children) existing.insert(ExclusiveMoveDialog::moveCode(c.move));
        board.reset(quorvel::Game::cloneBoardFrom(tree->showBoard));
    }
    ExclusiveMoveDialog dlg(board.get(), &existing, nullptr);
    dlg.setWindowTitle(tr("Select moves to expand current node"));
    if (prompts::runDialog(&dlg) != QDialog::Accepted) return;
    // Only this thread deletes nodes: the current node is still the tree's.
    if (tree != dpa::treeMng.getActiveTree()) return;
    if (tree->expand_manually(current, dlg.getAcceptedMoveList())) {
        afterMove();
        CustomEventMng::doEmitCustomEvent(CustomEventType::vkaTreeDataChanged, 0);
    }
}

// Builds the text for both the info box and the delete question; asking selects the wording.
// Returns false, leaving text untouched, when there is no tree or the key no longer finds a node.
// A branch that includes the root gets a warning in place of the counts.
bool DPANodeWidget::branchOf(uint64_t key, const QString& move, QString& text, bool& includesRoot, bool asking)
{
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!tree) return false;
    dpa::Node* node = nullptr;
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        node = tree->findNode(key);
    }
    if (!node) return false;
    uint64_t nodes = 0, evaluated = 0, outer = 0;
    tree->branchInfo(node, includesRoot, nodes, evaluated, outer);
    if (includesRoot) {
        text = asking ? tr("The branch %1 has included the root. Thus it is similar to delete the whole tree!\nAre "
                           "you sure to delete the tree?")
                            .arg(move)
                      : tr("The branch %1 has included the root. It is similar to the whole tree!").arg(move);
    } else {
        text = tr("The branch %1 has %2 nodes, %3 evaluated, %4 outter parents!")
                   .arg(move)
                   .arg(nodes)
                   .arg(evaluated)
                   .arg(outer);
        if (asking) text += tr("\nAre you sure to delete it?");
    }
    return true;
}

void DPANodeWidget::infoSelectedNode()
{
    const DPANodeTableModel::Row* r = selectedRow();
    if (!r) return;
    QString text;
    bool includesRoot = false;
    if (branchOf(r->key, r->moveText, text, includesRoot, false))
        prompts::information(this, tr("Branch info"), text);
}

// Deletes in steps: copy the row's key and move, confirm with the branch's figures, find the node
// again, remove it, reset the views, then report the count.
void DPANodeWidget::removeSelectedNode()
{
    const DPANodeTableModel::Row* r = selectedRow();
    dpa::Tree* tree = dpa::treeMng.getActiveTree();
    if (!r || !tree || tree->isComputing()) return;
    // The question box runs an event loop in which the model may refresh, so r is not used after
    // these copies.
    const uint64_t key = r->key;
    const QString move = r->moveText;
    QString text;
    bool includesRoot = false;
    if (!branchOf(key, move, text, includesRoot, true)) return;
    if (!prompts::question(this, tr("Delete a branch"), text)) return;
    // Looked up again by key, since the node may have gone while the question was open; then
    // nothing is deleted.
    dpa::Node* node = nullptr;
    {
        std::lock_guard<std::mutex> guard(tree->treeMutex);
        node = tree->findNode(key);
    }
    if (!node) return;
    const unsigned k = tree->removeBranch(node);
    // Every view lets go of the old tree before the box lets anything paint.
    emit signalNodesRemoved();
    updateDisplayingData();
    updateUi();
    prompts::information(this, tr("Delete a branch"),
                         tr("Total %1 nodes of the branch %2 have been deleted!").arg(k).arg(move));
}
