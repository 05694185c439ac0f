/*
 * Shows the state of the tournament held by the global tourMng and turns clicks and menu commands
 * into calls on it. The widget keeps little state of its own: ctrlState decides what the control
 * button does, and playingRange remembers which rows were last known to be playing. Changes come
 * back through onCustomEvent, which refreshes the table model first and then runs setupUI to redo
 * the labels, buttons and row sizes. Commands that change records directly follow the same order,
 * model refresh before setupUI. Larger commands on the whole tournament go to WindowServices as
 * action numbers.
 */
#include "tourui/views/tourviewwidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

#include "app/dialogs/windowservices.h"
#include "core/board/boardcore.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "game/tourmng/tourmng.h"
#include "panels/boardview/boardviews.h"
#include "tourui/dialogs/manuallyadjudicatedlg.h"
#include "tourui/log/logviewerwidget.h"
#include "tourui/views/tourtablemodel.h"
#include "tourui/views/tourviewtableview.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/stringlib.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"
#include "uikit/widgets/mymenu.h"

using namespace quorvel;

namespace {

QToolButton* smallButton(const char* icon, QWidget* parent, const char* name)
{
    auto* btn = named<QToolButton>(parent, name);
    btn->setIcon(IconLookup::icon(QString::fromLatin1(icon)));
    btn->setStyleSheet("border:0px");
    return btn;
}

}  // namespace

TourViewWidget::TourViewWidget(QWidget* parent) : BasicWidget(parent, 0, Qt::white)
{
    // The form comes first because languageChange writes into its widgets. The table has no model
    // yet at that point, which languageChange allows for.
    buildForm();
    languageChange();
    // Model and delegate get no parent, so this widget owns them and the destructor deletes them.
    model = new TourTableModel(nullptr);
    delegate = new TourTableDelegate(nullptr);
    // setModel also creates the view's selection model, so the connections to selectionModel()
    // below must come after it. Setting another model later would leave them tied to the old
    // selection model.
    ui.tableView->setModel(model);
    ui.tableView->setItemDelegate(delegate);
    ui.tableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    ui.tableView->setColumnWidth(0, 80);

    connect(ui.upBtn, &QToolButton::clicked, this, [this]() { moveSelection(true); });
    connect(ui.downBtn, &QToolButton::clicked, this, [this]() { moveSelection(false); });
    connect(ui.delBtn, &QToolButton::clicked, this, [this]() {
        if (!ui.tableView->selectionModel()->hasSelection()) return;
        model->removeSelectedMatchRecords(ui.tableView->selectionModel()->selectedRows(0));
        model->refresh();
        setupUI();
    });
    // The saved mode is restored before the signal is connected; otherwise opening the dock would
    // save the settings again and could open all tournament games.
    ui.viewComboBox->setCurrentIndex(Settings::instance ? Settings::instance->tour_showGameMode : 0);
    connect(ui.viewComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [](int index) {
        if (Settings::instance) Settings::instance->tour_showGameMode = index;
        Settings::saveInstance();
        if (index != 0 && WindowServices::instance) WindowServices::instance->showAllTourGames();
    });
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this]() { enableRowButtons(); });
    connect(ui.tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) showRecordAt(index.row());
    });

    ui.concurrencySpinBox->setValue(tourMng.getConcurrency());
    ui.concurrencyThreadCheckBox->setChecked(tourMng.getConcurrencyThreads());
    // Both concurrency handlers pass the pair of values together, since setConcurrency takes the
    // number and the thread flag in one call. The setupUI at the end then shows what tourMng
    // really holds, should it differ from what was entered.
    connect(ui.concurrencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        tourMng.setConcurrency(value, ui.concurrencyThreadCheckBox->isChecked());
        tourMng.save();
        setupUI();
    });
    connect(ui.concurrencyThreadCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        tourMng.setConcurrency(ui.concurrencySpinBox->value(), on);
        tourMng.save();
        setupUI();
    });
    connect(ui.ctrlBtn, &QPushButton::clicked, this, &TourViewWidget::onCtrlClicked);
    connect(ui.warningCloseBtn, &QToolButton::clicked, this, [this]() {
        ui.warningLabel->clear();
        ui.warningLabel->hide();
        ui.warningCloseBtn->hide();
    });

    updateWarning();
    setupUI();
    CustomEventMng::doConnect(this);

    // A second pass after the constructor, when the view is likely to have its real size, because
    // row sizing depends on the viewport height. With this widget as context, the call is dropped
    // if the widget is destroyed earlier.
    QTimer::singleShot(1500, this, [this]() { setupUI(); });

}

TourViewWidget::~TourViewWidget()
{
    // Events are cut off first, so that none reaches onCustomEvent while the model is going away.
    // The view is a child widget and outlives this destructor's body, so it is detached from model
    // and delegate before they are deleted.
    CustomEventMng::removeConnect(this);
    ui.tableView->setModel(nullptr);
    ui.tableView->setItemDelegate(nullptr);
    delete model;
    delete delegate;
}

void TourViewWidget::buildForm()
{
    setObjectName("TourViewWidget");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    ui.splitter = named<QSplitter>(this, "splitter", Qt::Vertical);
    outer->addWidget(ui.splitter);

    // A widget created with the splitter as parent becomes its next pane: this one is the upper
    // pane, and the preview board created at the end is the lower.
    auto* top = new QWidget(ui.splitter);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);

    ui.titleLabel = named<QLabel>(top, "titleLabel");
    QFont bold = ui.titleLabel->font();
    bold.setBold(true);
    ui.titleLabel->setFont(bold);
    ui.titleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.titleLabel);
    ui.infoLabel = named<QLabel>(top, "infoLabel");
    ui.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ui.infoLabel);

    auto* row1 = new QHBoxLayout();
    ui.ctrlBtn = named<QPushButton>(top, "ctrlBtn", "Resume");
    ui.ctrlBtn->setFixedWidth(110);
    ui.ctrlBtn->setAutoDefault(false);
    ui.viewComboBox = named<QComboBox>(top, "viewComboBox");
    // Three empty items are made here because languageChange sets their texts by index, and
    // setItemText has no effect on an item that does not exist. Their indexes 0 to 2 are also the
    // values stored in tour_showGameMode.
    ui.viewComboBox->addItems({QString(), QString(), QString()});
    ui.viewComboBox->setMinimumWidth(120);
    ui.viewComboBox->setMinimumContentsLength(10);
    row1->addWidget(ui.ctrlBtn);
    row1->addWidget(ui.viewComboBox);
    row1->addStretch();
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    ui.concurrencyLabel = named<QLabel>(top, "concurrencyLabel");
    ui.concurrencySpinBox = named<QSpinBox>(top, "concurrencySpinBox");
    // Zero is a permitted value; setupUI marks it with a red border.
    ui.concurrencySpinBox->setRange(0, 1024);
    ui.concurrencySpinBox->setMinimumWidth(50);
    ui.concurrencyThreadCheckBox = named<QCheckBox>(top, "concurrencyThreadCheckBox");
    ui.upBtn = smallButton(":/up@2x.png", top, "upBtn");
    ui.downBtn = smallButton(":/down@2x.png", top, "downBtn");
    ui.delBtn = smallButton(":/minus.png", top, "delBtn");
    row2->addWidget(ui.concurrencyLabel);
    row2->addWidget(ui.concurrencySpinBox);
    row2->addWidget(ui.concurrencyThreadCheckBox);
    row2->addStretch();
    row2->addWidget(ui.upBtn);
    row2->addWidget(ui.downBtn);
    row2->addWidget(ui.delBtn);
    layout->addLayout(row2);

    ui.tableView = named<TourViewTableView>(top, "tableView");
    ui.tableView->setDragEnabled(true);
    ui.tableView->setDragDropMode(QAbstractItemView::DragDrop);
    ui.tableView->setDefaultDropAction(Qt::MoveAction);
    // With overwriting off, a drop goes in between rows instead of replacing the row it lands on,
    // which is what reordering by drag needs.
    ui.tableView->setDragDropOverwriteMode(false);
    ui.tableView->setAlternatingRowColors(false);
    // Each click toggles a row without clearing the others, and moveSelection relies on this mode
    // to select several rows one after another.
    ui.tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->setShowGrid(true);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    // Sizing column 0 lays out rich text: only the rows on screen count.
    ui.tableView->horizontalHeader()->setResizeContentsPrecision(0);
    layout->addWidget(ui.tableView, 1);

    auto* row3 = new QHBoxLayout();
    ui.warningLabel = named<QLabel>(top, "warningLabel");
    ui.warningLabel->setStyleSheet("QLabel{color:red}");
    ui.warningLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui.warningLabel->setAlignment(Qt::AlignCenter);
    ui.warningCloseBtn = smallButton(":/stop@2x.png", top, "warningCloseBtn");
    ui.warningCloseBtn->setStyleSheet("border: 0px");
    row3->addWidget(ui.warningLabel, 1);
    row3->addWidget(ui.warningCloseBtn);
    layout->addLayout(row3);

    auto* board = new PvBoardViewWidget(ui.splitter);
    board->hideAutoCheckBox();
    // The preview stays hidden to match previewShown, which starts as false.
    board->hide();
    ui.boardViewWidget = board;
}

void TourViewWidget::languageChange()
{
    setWindowTitle("TourViewWidget");
    setToolTip(tr("Right click for popup menu"));
    ui.ctrlBtn->setToolTip(tr("Stop/resume the current tournament"));
    ui.viewComboBox->setItemText(0, tr("None"));
    ui.viewComboBox->setItemText(1, tr("Open games"));
    ui.viewComboBox->setItemText(2, tr("Open & view"));
    ui.viewComboBox->setToolTip(tr("View tournament games\n- Open games: auto open to view all playing tournament "
                                "games\n- Open & view: auto open to view all playing tournament games and set focus "
                                "to the latest one"));
    ui.concurrencyLabel->setText(tr("Concurrency:"));
    ui.concurrencyThreadCheckBox->setText(tr("#threads"));
    const QString tip = stringLib ? stringLib->concurrencyToolTip : QString();
    // The casts give the list one element type; the three pointers have different classes, and the
    // loop could not deduce a common one.
    for (QWidget* w : {static_cast<QWidget*>(ui.concurrencyLabel), static_cast<QWidget*>(ui.concurrencySpinBox),
                       static_cast<QWidget*>(ui.concurrencyThreadCheckBox)})
        w->setToolTip(tip);
    ui.upBtn->setToolTip(tr("Move up selected matches"));
    ui.downBtn->setToolTip(tr("Move down selected matches"));
    ui.delBtn->setToolTip(tr("Remove selected matches"));
    ui.tableView->setToolTip(tr("Drag & drop to change item orders; Right click for popup menu"));
    // Makes the view fetch the translated column titles again. During construction there is no
    // model and nothing to announce.
    if (QAbstractItemModel* m = ui.tableView->model()) emit m->headerDataChanged(Qt::Horizontal, 0, m->columnCount() - 1);
    // Title, progress and the button's caption are translated text too, and showBrief is where
    // they are made.
    showBrief();
}

// Works out ctrlState along with the texts, so the caption and the action of the button change
// together. Without records it is 0; with unfinished matches or games left to play it is 2; a
// tourState of 1 overrides both with 1. If records exist but nothing is left to play, it stays 0
// and the button offers a new tournament.
void TourViewWidget::showBrief()
{
    const int n = tourMng.getMatchRecordListSize();
    ctrlState = 0;
    QString title, info;
    if (n == 0) {
        info = tr("No tournament");
    } else {
        const int u = tourMng.uncompletedMatches();
        if (u > 0 || tourMng.hasGamesToPlay()) ctrlState = 2;
        // Each arg call fills the lowest marker still left, so the gap in the numbering does no
        // harm. With 10 records of which 4 are uncompleted, the text begins with "games: 6/10".
        info = tr("games: %1/%3; timer: %4")
                   .arg(n - u)
                   .arg(n)
                   .arg(QString::fromStdString(tourMng.tourTimeControl().displayText()));
        const int state = tourMng.tourState.load();
        if (state == 1) ctrlState = 1;
        if (state == 2) info = tr(" Tournament completed!");
        if (tourMng.type != TourType::unknown)
            title = QString::fromStdString(tourType2String(tourMng.type) + chessVariant2PartlyTitle(tourMng.variant));
    }
    ui.titleLabel->setText(title);
    ui.titleLabel->setVisible(!title.isEmpty());
    ui.infoLabel->setText(info);
    // QT_TR_NOOP only marks the words for the translation tools; the lookup happens in tr below.
    // The order of the array must follow the values of ctrlState.
    static const char* const texts[] = {QT_TR_NOOP("New"), QT_TR_NOOP("Stop"), QT_TR_NOOP("Resume")};
    ui.ctrlBtn->setText(tr(texts[ctrlState]));
}

void TourViewWidget::enableRowButtons()
{
    const bool selected = ui.tableView->selectionModel() && ui.tableView->selectionModel()->hasSelection();
    ui.upBtn->setEnabled(selected);
    ui.downBtn->setEnabled(selected);
    ui.delBtn->setEnabled(selected);
}

// Brings all controls in line with tourMng. It does not refresh the model, so callers that changed
// records do that beforehand, or the rows are sized from old contents.
void TourViewWidget::setupUI()
{
    showBrief();
    enableRowButtons();
    {
        // Without the blockers, writing a changed value here would run the concurrency handlers,
        // which set and save the concurrency and call setupUI again.
        QSignalBlocker b1(ui.concurrencySpinBox), b2(ui.concurrencyThreadCheckBox);
        ui.concurrencySpinBox->setValue(tourMng.getConcurrency());
        ui.concurrencyThreadCheckBox->setChecked(tourMng.getConcurrencyThreads());
    }
    UiLib::setRedBorderStyle(ui.concurrencySpinBox, ui.concurrencySpinBox->value() == 0);
    ui.tableView->resizeColumnToContents(0);
    resizeVisibleRows();
}

// Sizing every row lays out two rich-text cells per record; only the rows
// on screen (and a screenful around them) are sized.
void TourViewWidget::resizeVisibleRows()
{
    const int count = model->rowCount();
    if (count == 0) return;
    int first = ui.tableView->rowAt(0);
    int last = ui.tableView->rowAt(ui.tableView->viewport()->height() - 1);
    // rowAt gives -1 where no row lies. At the bottom edge this happens when the rows end above
    // it, and then up to 60 rows after the first are taken, limited by the row count: with 5
    // records, last becomes 4.
    if (first < 0) first = 0;
    if (last < 0) last = std::min(count - 1, first + 60);
    // Widens the range by its own height on both sides, so that a short scroll meets rows already
    // sized. With rows 20 to 39 on screen the span is 20, and rows 0 to 59 are sized if there are
    // that many.
    const int span = last - first + 1;
    first = std::max(0, first - span);
    last = std::min(count - 1, last + span);
    for (int row = first; row <= last; ++row) ui.tableView->resizeRowToContents(row);
}

QString TourViewWidget::createTourBrief() const
{
    auto brief = tourMng.getBrief();
    // A key missing from the brief counts as 0. The count check comes first because operator[]
    // would insert the missing key.
    auto get = [&brief](const char* key) { return brief.count(key) ? brief[key] : 0; };
    const int w = get("win"), d = get("draw"), l = get("loss");
    // At least 1, so that the percentages do not divide by zero before a game has finished. They
    // are integer divisions and may not add up to 100: one win, one draw and one loss give
    // 33-33-33.
    const int t = std::max(1, w + d + l);
    return tr("<table><tr><td><strong>Games</strong></td></tr><tr><td>Total:</td><td>%1</td></tr><tr><td>Completed:"
              "</td><td>%2</td></tr><tr><td>Time out/crashes:</td><td>%3</td></tr><tr><td>WDL:</td><td>%4-%5-%6</td>"
              "</tr><tr><td>WDL%:</td><td>%7-%8-%9</td></tr><tr><td></td></tr><tr><td><strong>Playing</strong></td>"
              "</tr><tr><td>Total:</td><td>%10</td></tr><tr><td>Max threads:</td><td>%11</td></tr><tr><td>Memory:"
              "</td><td>%12 MB</td></tr>%13</table>")
        .arg(tourMng.getMatchRecordListSize())
        .arg(get("completed"))
        .arg(get("fail"))
        .arg(w)
        .arg(d)
        .arg(l)
        .arg(w * 100 / t)
        .arg(d * 100 / t)
        .arg(l * 100 / t)
        .arg(get("playing"))
        .arg(get("threads"))
        .arg(get("mem"))
        .arg(QString());
}

// The close button only hides the label and remembers nothing, so the warning returns with the
// next call that still finds corrupted records.
void TourViewWidget::updateWarning()
{
    const int c = tourMng.corruptedMatchRecordCount();
    ui.warningLabel->setText(c > 0 ? tr("#Corrupted games: %1").arg(c) : QString());
    ui.warningLabel->setVisible(c > 0);
    ui.warningCloseBtn->setVisible(c > 0);
}

void TourViewWidget::moveSelection(bool up)
{
    if (!ui.tableView->selectionModel()->hasSelection()) return;
    const QList<QModelIndex> selected = ui.tableView->selectionModel()->selectedRows(0);
    // The row numbers are taken before the move, because afterwards the old indexes no longer tell
    // where the records went.
    const QList<int> rows = TourTableModel::sortedRows(selected);
    model->moveSelectedMatchRecords(selected, up);
    model->refresh();
    setupUI();
    const int count = model->rowCount();
    for (int row : rows) {
        // The selection follows the records, so repeated clicks keep moving the same ones. Rows 3
        // and 5 moved up are selected again as 2 and 4; a row that would leave the table, such as
        // row 0 moved up, is skipped.
        const int next = up ? row - 1 : row + 1;
        if (next >= 0 && next < count) ui.tableView->selectRow(next);
    }
}

void TourViewWidget::onCtrlClicked()
{
    // Acts on the state from the last showBrief, which is the one the caption shows, and not on a
    // fresh look at tourState.
    switch (ctrlState) {
    case 0: CustomEventMng::doEmitCustomEvent(CustomEventType::showCreateTourDialog, 0); break;
    case 1: tourMng.stopTournament(); break;
    case 2: tourMng.startTournament(TourPurpose::normal); break;
    default: break;
    }
}

void TourViewWidget::storePlayingRange()
{
    // Two row numbers come packed in one value, the first in the low 32 bits and the last in the
    // high 32. For rows 3 to 7 the value is 7 * 2^32 + 3. The casts to int32_t bring back the sign
    // of a negative half.
    const int64_t r = tourMng.matchRecordList_playingRange();
    playingRange[0] = static_cast<int32_t>(r & 0xffffffff);
    playingRange[1] = static_cast<int32_t>(r >> 32);
}

void TourViewWidget::onCustomEvent(CustomEvent event)
{
    if (event.type < 48 || event.type > 56) return;
    switch (event.type) {
    case 55:
        updateWarning();
        // fall through
    case 48:
    case 49:
    case 52:
    case 54:
        // These events refresh the whole table, and the playing range is stored anew so that later
        // partial refreshes compare with what is now on display.
        model->refresh();
        storePlayingRange();
        // Sizing is put off for a moment so that the handler returns quickly and the view can take
        // in the refreshed model first.
        QTimer::singleShot(10, this, [this]() { setupUI(); });
        if (event.type == 49 && tourMng.tourState.load() == 2)
            QTimer::singleShot(1000, this, [this]() { ui.tableView->scrollToBottom(); });
        break;
    case 50:
    case 51: {
        const int64_t r = tourMng.matchRecordList_playingRange();
        const int first = static_cast<int32_t>(r & 0xffffffff), last = static_cast<int32_t>(r >> 32);
        // With the same range as before there is nothing to redraw, and the costly setupUI is
        // skipped as well.
        if (first == playingRange[0] && last == playingRange[1]) break;
        // Old and new range are refreshed as one block, so rows that have stopped playing are
        // redrawn too. Going from 3..7 to 5..9 refreshes rows 3 to 9. The end is limited to the
        // last row of the model, and a negative end means no refresh.
        const int from = std::max(0, std::min(first, playingRange[0]));
        const int to = std::max(last, playingRange[1]);
        if (to >= 0) model->refresh(from, std::min(to, std::max(0, model->rowCount() - 1)));
        playingRange[0] = first;
        playingRange[1] = last;
        QTimer::singleShot(10, this, [this]() { setupUI(); });
        break;
    }
    case 56: {
        Game* game = WindowServices::currentMainGame();
        if (!game || game->getGameType() != GameType::tournament) break;
        const int idx = game->getIdx();
        const auto rows = tourMng.getMatchRecordRows();
        // Finds the record of the game now in the main window by its index and scrolls the table
        // to it; the position in this list is also the row in the model.
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].gameIdx != idx) continue;
            ui.tableView->scrollTo(model->index(static_cast<int>(i), 0), QAbstractItemView::PositionAtTop);
            break;
        }
        break;
    }
    default: break;
    }
}

void TourViewWidget::adjudicateRecord(int row)
{
    ManuallyAdjudicateDlg dlg(row, this);
    dlg.exec();
}

void TourViewWidget::showRecordAt(int row)
{
    MatchRecordRow record;
    if (row < 0 || !tourMng.getMatchRecordRow(row, record)) return;
    // A game in play is shown live in its own tab. For other records a board is built, and a null
    // result leaves the preview as it was.
    if (record.state == MatchRecord::playing) {
        CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, record.gameIdx);
        return;
    }
    std::unique_ptr<BoardCore> board(tourMng.getBoardForMatchRecord(row));
    if (!board) return;
    ui.boardViewWidget->show();
    ui.boardViewWidget->showBoard(board.get(), -1);
    // Kept in step with the board's visibility, since the context menu picks its show or hide
    // caption from this flag.
    previewShown = true;
}

bool TourViewWidget::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && Settings::instance && Settings::instance->tour_tooltip) {
        const QPoint pos = ui.tableView->mapFromGlobal(QCursor::pos());
        // Over the table the base class handles the event, because the table makes its own tips
        // for records. Elsewhere on the dock the tournament brief appears in place of the fixed
        // tip.
        if (!ui.tableView->rect().contains(pos)) {
            QToolTip::showText(QCursor::pos(), createTourBrief(), this);
            return true;
        }
    }
    return BasicWidget::event(e);
}

void TourViewWidget::tourAction(int action)
{
    if (WindowServices::instance) WindowServices::instance->tourAction(action);
}

void TourViewWidget::playRecords(const QList<int>& rows)
{
    std::vector<int> indexes(rows.begin(), rows.end());
    // Marking comes before starting, because a start with the selected purpose plays the marked
    // records. If none could be marked, nothing is started.
    if (tourMng.markRecordsForPlay(indexes) == 0) return;
    model->refresh();
    // A tournament already playing all its games goes on doing so: the
    // records reset here are played with the rest, and none still waiting
    // is left out of it.
    const bool playingAll = tourMng.tourState.load() == static_cast<int32_t>(TourMng::TourState::playing)
        && tourMng.tourPurpose.load() == static_cast<int32_t>(TourPurpose::normal);
    if (!playingAll) tourMng.startTournament(TourPurpose::selected);
}

void TourViewWidget::resignMainGame()
{
    Game* game = WindowServices::currentMainGame();
    if (!game || game->isGameOver() || game->getGameType() != GameType::tournament) return;
    const Player* white = game->getPlayer(Side::white);
    const Player* black = game->getPlayer(Side::black);
    const bool whiteHuman = white && white->getType() == PlayerType::human;
    const bool blackHuman = black && black->getType() == PlayerType::human;
    if (!whiteHuman && !blackHuman) return;
    // Only the index is kept across the question. The box runs its own event loop, so the game
    // pointer must not be used after it and is looked up again.
    const int idx = game->getIdx();
    if (!prompts::question(this, tr("Confirm"), tr("You want to resign this game!\nAre you sure?"), prompts::Default::no))
        return;

    // The game may have ended and gone while the box was open.
    game = tourMng.getGameWithIdx(idx);
    if (!game || game->isGameOver()) return;
    // The result is given from White's side: White resigning is a loss, Black resigning a win. If
    // both players are human, White is the one who resigns.
    game->setGameOver(Result(whiteHuman ? ResultType::loss : ResultType::win, ReasonType::resign));
}

void TourViewWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const bool playing = tourMng.tourState.load() == 1;
    QItemSelectionModel* selection = ui.tableView->selectionModel();
    const bool s = selection && selection->hasSelection();
    // The row is fixed when the menu opens, and the row commands capture it by value, so moving
    // the pointer to a menu item does not change their target. Rows count from 0, while the
    // captions show game numbers from 1.
    const int r = UiLib::pointerAtRow(ui.tableView);
    const int count = model->rowCount();
    const bool v = r >= 0 && r < count;
    const QString game = QString::number(r + 1);

    std::unique_ptr<MyMenu> menu(new MyMenu(this));
    menu->addAction(tr("New tournament"), this,
                    []() { CustomEventMng::doEmitCustomEvent(CustomEventType::showCreateTourDialog, 0); });
    menu->addSeparator();
    // The numbers given to tourAction are a contract with WindowServices and do not follow the
    // order of the menu, so a new entry needs a number that is agreed there.
    menu->addAction(tr("Delete all"), this, [this]() { tourAction(3); })->setEnabled(!playing);
    menu->addAction(tr("Reset selections"), this, [this]() {
            const QList<int> rows = TourTableModel::sortedRows(ui.tableView->selectionModel()->selectedRows(0));
            if (rows.isEmpty()) return;
            if (!prompts::question(this, QString(), tr("%1 records will be reset!\nAre you sure?").arg(rows.size()),
                                  prompts::Default::no))
                return;
            // All rows are reset first and the records saved once at the end, not once per row.
            for (int row : rows) tourMng.matchRecordList_reset4reuse(row);
            tourMng.saveMatchRecords();
            model->refresh();
            setupUI();
        })->setEnabled(!playing && s);
    menu->addAction(tr("Reset all to reuse"), this, [this]() { tourAction(0); })->setEnabled(!playing);
    menu->addAction(tr("Reset all timeout games"), this, [this]() { tourAction(1); })->setEnabled(!playing);
    menu->addAction(tr("Reset all crash games"), this, [this]() { tourAction(2); })->setEnabled(!playing);
    menu->addAction(tr("Shuffle games"), this, [this]() { tourAction(4); })->setEnabled(!playing && count >= 2);
    menu->addAction(tr("Edit JSON"), this, [this]() { tourAction(5); })->setEnabled(!playing);
    menu->addSeparator();
    menu->addAction(previewShown ? tr("Hide preview board") : tr("Show preview board"), this, [this]() {
        previewShown = !previewShown;
        ui.boardViewWidget->setVisible(previewShown);
    });

    if (s || v) {
        menu->addSeparator();
        const int n = s ? TourTableModel::sortedRows(selection->selectedRows(0)).size() : 0;
        const QString text = s ? tr("Play %1 selected game%2").arg(n).arg(n >= 2 ? "s" : "") : tr("Play game %1").arg(game);
        // Whether a selection existed is remembered from the opening of the menu, but the rows
        // themselves are read again when the command runs.
        menu->addAction(text, this, [this, s, r]() {
            if (s) {
                const QList<int> rows = TourTableModel::sortedRows(ui.tableView->selectionModel()->selectedRows(0));
                if (rows.isEmpty()) {
                    tourMng.markRecordsForPlay({});
                    return;
                }
                playRecords(rows);
            } else {
                playRecords({r});
            }
        });
    }
    if (v) {
        menu->addAction(tr("Open a copy of game %1").arg(game), this, [r]() {
            const std::string pgn = tourMng.getPGNForMatchRecord(r);
            if (!pgn.empty() && WindowServices::instance)
                WindowServices::instance->newGameWithContent(static_cast<int>(tourMng.variant),
                                                             QString::fromStdString(pgn));
        });
        MatchRecordRow row;
        if (tourMng.getMatchRecordRow(r, row)) {
            menu->addAction(tr("Manually adjudicate game %1").arg(game), this, [this, r]() {
                adjudicateRecord(r);
            });
        }
        menu->addAction(tr("View engine-log of game %1").arg(game), this, [this, r]() {
            // The log window has no parent and is reused between calls. Its QPointer turns null if
            // the window is destroyed, and the next call then makes a new one.
            if (!logViewerWindow) logViewerWindow = new LogViewerWidget(nullptr);
            logViewerWindow->showDialog();
            logViewerWindow->showLogWithGameRow(r);
        });
        menu->addAction(tr("Copy PGN of game %1").arg(game), this, [r]() {
            const std::string pgn = tourMng.getPGNForMatchRecord(r);
            if (!pgn.empty()) QApplication::clipboard()->setText(QString::fromStdString(pgn));
        });
        menu->addSeparator();
        menu->addAction(tr("Delete game %1").arg(game), this, [this, r]() {
            if (!prompts::warningQuestion(this, tr("Remove a game"), tr("Game %1 will be deleted!\nAre you sure?").arg(r + 1)))
                return;
            tourMng.matchRecordList_erase(r);
            model->refresh();
            setupUI();
            // The erase was made directly on tourMng, so the change is announced for other
            // listeners.
            CustomEventMng::doEmitCustomEvent(CustomEventType::tourMatchListChanged, 0);
        });
    }
    menu->addSeparator();
    menu->addAction(tr("Export PGN of all played games"), this, [this]() { tourAction(6); });
    menu->addAction(tr("Copy PGN of all played games"), this, [this]() { tourAction(7); });
    menu->addSeparator();
    QAction* tips = menu->addAction(tr("Show brief, last positions as Tooltips"), this, []() {
        if (!Settings::instance) return;
        Settings::instance->tour_tooltip = !Settings::instance->tour_tooltip;
        Settings::saveInstance();
    });
    tips->setCheckable(true);
    // The action flips the setting and does not read its own check mark, so the mark has to start
    // out equal to the setting. setChecked does not emit triggered, so this line does not flip it.
    tips->setChecked(Settings::instance && Settings::instance->tour_tooltip);
    menu->exec(event->globalPos());
}
