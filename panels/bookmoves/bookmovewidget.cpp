/*
 * Builds the book panel's widgets by hand and feeds a move table through a sorting proxy. The
 * combo box steers the panel: the arrow buttons only change its index, and its signal leads to
 * onBookIndexChanged(), which hands the index to the model and then refreshes the switches, the
 * message and the rows. Bus events refill the names or reset the rows. View rows are proxy rows,
 * so the click and selection handlers map them back before they index a freshly probed list.
 * Playing a move goes through a short timer and reaches the game only while a human is to move.
 */
#include "panels/bookmoves/bookmovewidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/windowservices.h"
#include "board/scene/scenebasic.h"
#include "book/base/book.h"
#include "core/board/boardcore.h"
#include "book/manager/bookmng.h"
#include "engine/player/player.h"
#include "game/mng/analysisgamemng.h"
#include "game/model/game.h"
#include "panels/bookmoves/bookmovetablemodel.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/uilib.h"
#include "uikit/widgets/clickablelabel.h"

namespace {

// The parent owns the button. The name is read as Latin-1, so it must stay within that character
// set.
QToolButton* flatButton(QWidget* parent, const char* name, const QString& icon)
{
    auto button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(QStringLiteral("border: 0px"));
    button->setIcon(IconLookup::icon(icon));
    return button;
}

}  // namespace

// The order matters: the form must exist before the names are filled in, and the names are filled
// in before connectWidgets(), because the first addItem() changes the combo index and
// onBookIndexChanged() would then follow a null bookModel.
BookMoveWidget::BookMoveWidget(QWidget* parent) : PanelWidget(parent)
{
    buildForm();
    setupBookNames();

    // Neither the model nor the proxy gets a parent, so the destructor has to delete both.
    bookModel = new BookMoveTableModel();
    proxyModel = new QSortFilterProxyModel();
    // With dynamic sorting the proxy sorts again whenever the source model is reset, so
    // updateModel() need not ask for it.
    proxyModel->setDynamicSortFilter(true);
    proxyModel->setSourceModel(bookModel);
    ui.bookMoveTableView->setModel(proxyModel);
    ui.bookMoveTableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    ui.bookMoveTableView->setMinimumWidth(30);
    // These widths are only a start: updateModel() fits the columns to their contents through
    // resizeColumns().
    ui.bookMoveTableView->setColumnWidth(0, 60);
    ui.bookMoveTableView->setColumnWidth(1, 70);
    ui.bookMoveTableView->setColumnWidth(2, 40);
    // Sorting was switched on in buildForm(), so moving the indicator also sorts the proxy. With
    // the defaults, column 1 and order 1, the rows start in descending order of the second column.
    ui.bookMoveTableView->horizontalHeader()->setSortIndicator(
        sortColumn, sortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    ui.bookMoveTableView->verticalHeader()->setVisible(true);

    connectWidgets();
    // The names were filled before the combo box was connected: the first
    // book's switches and moves are set up here, not only when it is touched.
    ui.bookMoveNameComboBox->setCurrentIndex(bookModel->bookIndex);
    // Setting the combo box to the index it already has emits no signal, so the slot is called
    // directly. With no books the index is -1, which setupUI() turns into 0.
    onBookIndexChanged(ui.bookMoveNameComboBox->currentIndex());
    // PanelWidget registered the panel with the event bus.
}

// Tears down from the outside in: first the bus connection, then the view's link to the proxy,
// then the proxy and last the model it reads from. Deleting the model first would leave the proxy
// working on a dying source.
BookMoveWidget::~BookMoveWidget()
{
    CustomEventMng::removeConnect(this);
    ui.bookMoveTableView->setModel(nullptr);
    delete proxyModel;
    delete bookModel;
}

void BookMoveWidget::buildForm()
{
    setObjectName(QStringLiteral("BookMoveWidget"));
    resize(400, 300);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    // The row layouts are created without a parent; addLayout() on the vertical layout takes
    // ownership of them.
    auto row1 = new QHBoxLayout();
    row1->setObjectName(QStringLiteral("horizontalLayout_2"));
    row1->setSpacing(2);
    ui.activeCheckBox = new QCheckBox(this);
    ui.activeCheckBox->setObjectName(QStringLiteral("activeCheckBox"));
    ui.bestMoveLabel = new ClickableLabel(this);
    ui.bestMoveLabel->setObjectName(QStringLiteral("bestMoveLabel"));
    ui.bestMoveLabel->setMinimumWidth(80);
    ui.bestMoveLabel->setAlignment(Qt::AlignCenter);
    ui.prevBookBtn = flatButton(this, "prevBookBtn", QStringLiteral(":/prev@2x.png"));
    ui.nextBookBtn = flatButton(this, "nextBookBtn", QStringLiteral(":/next@2x.png"));
    ui.addGameToolButton = flatButton(this, "addGameToolButton", QStringLiteral(":/add2book@2x.png"));
    ui.bookSetupToolButton = flatButton(this, "bookSetupToolButton", QStringLiteral(":/setting@2x.png"));
    row1->addWidget(ui.activeCheckBox);
    row1->addWidget(ui.bestMoveLabel);
    row1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row1->addWidget(ui.prevBookBtn);
    row1->addWidget(ui.nextBookBtn);
    row1->addWidget(ui.addGameToolButton);
    row1->addWidget(ui.bookSetupToolButton);
    verticalLayout->addLayout(row1);

    auto row2 = new QHBoxLayout();
    row2->setObjectName(QStringLiteral("horizontalLayout"));
    row2->setSpacing(4);
    ui.bubbleCheckBox = new QCheckBox(this);
    ui.bubbleCheckBox->setObjectName(QStringLiteral("bubbleCheckBox"));
    ui.bookMoveNameComboBox = new QComboBox(this);
    ui.bookMoveNameComboBox->setObjectName(QStringLiteral("bookMoveNameComboBox"));
    ui.bookMoveNameComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.bookMoveNameComboBox->setMinimumWidth(120);
    row2->addWidget(ui.bubbleCheckBox);
    row2->addWidget(ui.bookMoveNameComboBox);
    verticalLayout->addLayout(row2);

    ui.bookMoveTableView = new QTableView(this);
    ui.bookMoveTableView->setObjectName(QStringLiteral("bookMoveTableView"));
    ui.bookMoveTableView->setAlternatingRowColors(true);
    ui.bookMoveTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.bookMoveTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Header clicks now sort through whatever model the view holds, which is the proxy. From then
    // on a row number in the view says nothing about the row in bookModel.
    ui.bookMoveTableView->setSortingEnabled(true);
    ui.bookMoveTableView->setWordWrap(true);
    ui.bookMoveTableView->horizontalHeader()->setStretchLastSection(true);
    ui.bookMoveTableView->verticalHeader()->setHighlightSections(false);
    ui.bookMoveTableView->verticalHeader()->setSortIndicatorShown(false);
    ui.bookMoveTableView->verticalHeader()->setStretchLastSection(false);
    verticalLayout->addWidget(ui.bookMoveTableView);

    ui.bookInfoLabel = new QLabel(this);
    ui.bookInfoLabel->setObjectName(QStringLiteral("bookInfoLabel"));
    ui.bookInfoLabel->setStyleSheet(QStringLiteral("QLabel{background-color:white}"));
    verticalLayout->addWidget(ui.bookInfoLabel);

    // Must come last, since it dereferences the widgets created above.
    languageChange();
}

// Sets the fixed texts only. The text of bookInfoLabel depends on the book and is written by
// showBookInfo().
void BookMoveWidget::languageChange()
{
    ui.activeCheckBox->setText(tr("active"));
    ui.bestMoveLabel->setToolTip(tr("Best move, click to play"));
    ui.addGameToolButton->setToolTip(tr("Add current game to book"));
    ui.bookSetupToolButton->setToolTip(tr("Opening book settings"));
    ui.bubbleCheckBox->setText(tr("bubble"));
    ui.bookMoveTableView->setToolTip(tr("Double click to \"move\" column to play, green columns to edit"));
}

void BookMoveWidget::connectWidgets()
{
    connect(ui.bookMoveNameComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BookMoveWidget::onBookIndexChanged);
    // Wraps at the end: with three books, index 2 becomes 3 and then 0. With a single book the
    // index stays the same and no signal follows.
    connect(ui.nextBookBtn, &QToolButton::clicked, this, [this]() {
        const int n = ui.bookMoveNameComboBox->count();
        if (n == 0) return;
        const int i = ui.bookMoveNameComboBox->currentIndex() + 1;
        ui.bookMoveNameComboBox->setCurrentIndex(i >= n ? 0 : i);
    });
    // Wraps at the start: with three books, index 0 leads to 2. An index of -1 also goes to the
    // last book.
    connect(ui.prevBookBtn, &QToolButton::clicked, this, [this]() {
        const int n = ui.bookMoveNameComboBox->count();
        if (n == 0) return;
        const int i = ui.bookMoveNameComboBox->currentIndex();
        ui.bookMoveNameComboBox->setCurrentIndex(i <= 0 ? n - 1 : i - 1);
    });
    // toggled also fires when code changes the box, not just on a click, which is why setupUI()
    // blocks the signals of both switches.
    connect(ui.activeCheckBox, &QCheckBox::toggled, this, [this](bool on) { setBookFlag(false, on); });
    connect(ui.bubbleCheckBox, &QCheckBox::toggled, this, [this](bool on) { setBookFlag(true, on); });
    connect(ui.addGameToolButton, &QToolButton::clicked, this,
            []() { CustomEventMng::doEmitCustomEvent(CustomEventType::addGameToBook, 0); });
    connect(ui.bookSetupToolButton, &QToolButton::clicked, this,
            []() { CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 1); });
    connect(ui.bestMoveLabel, &ClickableLabel::clicked, this, [this]() {
        if (bestMove.isValid()) playMove(bestMove);
    });
    connect(ui.bookMoveTableView, &QTableView::doubleClicked, this, &BookMoveWidget::onDoubleClicked);
    // setModel() gives the view a new selection model, so this connection has to be made after the
    // proxy is set and would be lost if another model were set later.
    connect(ui.bookMoveTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BookMoveWidget::onSelectionChanged);
}

// setupUI() has to run first: it clamps the index just stored, and the other two calls read the
// clamped value. The combo box sends -1 here when it is cleared.
void BookMoveWidget::onBookIndexChanged(int index)
{
    bookModel->bookIndex = index;
    setupUI();
    showBookInfo();
    updateModel();
}

// The flag is written to the book at the combo box's row, then saved, and only then announced. The
// same event goes out for both switches.
void BookMoveWidget::setBookFlag(bool bubble, bool on)
{
    quorvel::Book* book = gameMng.bookMng.bookAt(quorvel::chessVariant, ui.bookMoveNameComboBox->currentIndex());
    if (!book) return;
    if (bubble) book->bubble = on;
    else book->mode = on;
    gameMng.save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::bubbleChanged, 0);
}

// Row numbers double as book indexes in bookAt() and bookIndex, so the rows must keep the order of
// books(). Once the combo box is connected, clear() reports index -1 and the first addItem()
// reports 0, so a refill ends on the first book and refreshes the panel on the way.
void BookMoveWidget::setupBookNames()
{
    ui.bookMoveNameComboBox->clear();
    for (quorvel::Book* book : gameMng.bookMng.books(quorvel::chessVariant))
        ui.bookMoveNameComboBox->addItem(QString::fromStdString(book->name));
}

void BookMoveWidget::setupUI()
{
    const int count = gameMng.bookMng.bookCnt(quorvel::chessVariant);
    // Keeps the index usable after the list has shrunk: with three books, 5 becomes 2 and -1
    // becomes 0. With no books it is 0 and selectedBook() returns null, which the lines below
    // allow for.
    bookModel->bookIndex = count == 0 ? 0 : std::max(0, std::min(bookModel->bookIndex, count - 1));
    quorvel::Book* book = bookModel->selectedBook();
    // The switches mirror the book; they must not write it back.
    const QSignalBlocker a(ui.activeCheckBox), b(ui.bubbleCheckBox);
    ui.activeCheckBox->setChecked(book && book->mode);
    ui.bubbleCheckBox->setChecked(book && book->bubble);
    // Depends on the books of the current variant as a whole, not on the selected one, so the
    // button can show while a read-only book is selected.
    ui.addGameToolButton->setVisible(gameMng.bookMng.hasEditableBooks(quorvel::chessVariant));
}

void BookMoveWidget::showBookInfo()
{
    const int count = gameMng.bookMng.bookCnt(quorvel::chessVariant);
    // Tested before the load state, so an empty book list hides the label instead of reporting an
    // error.
    if (!bookModel || bookModel->bookIndex < 0 || bookModel->bookIndex >= count) {
        showInfo(QString(), false);
        return;
    }
    quorvel::Book* book = bookModel->selectedBook();
    // Any load state other than 1 counts as an error here.
    if (!book || book->loadState != 1) {
        showInfo(tr("Book error"), true);
        return;
    }
    quorvel::Game* game = BookMoveTableModel::mainGame();
    // With no game or board there is nothing to compare the book's variant with, so the label is
    // hidden as it is for a match.
    if (!game || !game->getBoard() || book->variant == game->getBoard()->variant) {
        showInfo(QString(), false);
        return;
    }
    showInfo(tr("Different chess variant"), false);
}

void BookMoveWidget::showInfo(const QString& text, bool isError)
{
    if (text.isEmpty()) {
        ui.bookInfoLabel->hide();
        return;
    }
    ui.bookInfoLabel->setText(text);
    // Replaces the whole style sheet, including the white background given in buildForm().
    ui.bookInfoLabel->setStyleSheet(QStringLiteral("QLabel{color: %1}").arg(isError ? "red" : "blue"));
    ui.bookInfoLabel->show();
}

// The model holds no data of its own, so an empty begin and end pair is enough to make the proxy
// and the view read everything again. The reset also drops the current selection.
void BookMoveWidget::updateModel()
{
    if (!WindowServices::instance) return;
    bookModel->doBeginResetModel();
    bookModel->doEndResetModel();
    resizeColumns();
}

void BookMoveWidget::resizeColumns()
{
    ui.bookMoveTableView->resizeColumnsToContents();
    ui.bookMoveTableView->resizeRowsToContents();
}

// The move is captured by value because the caller's variable is gone when the timer fires. Game
// and player are looked up at that moment, since either may have changed in between. With the
// panel as context, the timer does nothing once the panel is destroyed.
void BookMoveWidget::playMove(const quorvel::Move& move)
{
    QTimer::singleShot(10, this, [move]() {
        quorvel::Game* game = BookMoveTableModel::mainGame();
        if (!game) return;
        quorvel::Player* player = game->playerToMove();
        if (player && player->getType() == quorvel::PlayerType::human) player->humanMove(move, -1, -1);
    });
}

void BookMoveWidget::onDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || index.column() != 0 || !WindowServices::instance) return;
    // The view row depends on the sort order, while the probe list has the order of the source
    // model. Without the mapping, a double click in a sorted table would play another row's move.
    const int row = proxyModel->mapToSource(index).row();
    if (!bookModel->selectedBook() || !BookMoveTableModel::mainGame()) return;
    const auto list = bookModel->probeList();
    // The list was probed just now and may be shorter than the one the table was drawn from.
    if (row < 0 || static_cast<size_t>(row) >= list.size()) return;
    const quorvel::Move move = list[static_cast<size_t>(row)].hist.move;
    if (move.isValid()) playMove(move);
}

void BookMoveWidget::onSelectionChanged()
{
    // A selected row arrives as one index per column, all with the same row, so the first is
    // enough. The list is empty when a selection is cleared.
    const QModelIndexList selected = ui.bookMoveTableView->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !WindowServices::instance) return;
    const int row = proxyModel->mapToSource(selected.first()).row();
    if (!bookModel->selectedBook() || !BookMoveTableModel::mainGame()) return;
    const auto list = bookModel->probeList();
    if (row < 0 || static_cast<size_t>(row) >= list.size()) return;
    const quorvel::Move move = list[static_cast<size_t>(row)].hist.move;
    SceneBasic* scene = WindowServices::instance->mainScene();
    if (scene && move.isValid()) scene->showTempArrow(move.from, move.dest, 0xff00aa00u, 1000);
}

void BookMoveWidget::onCustomEvent(CustomEvent event)
{
    switch (event.type) {
    case CustomEventType::bookListChanged:
        // The refill usually refreshes the panel through the combo box's signal, but an empty list
        // that stays empty emits none, so the message and rows are refreshed explicitly as well.
        setupBookNames();
        showBookInfo();
        updateModel();
        break;
    case CustomEventType::mainTabChanged:
    case CustomEventType::bookProbeResult: updateModel(); break;
    default: break;
    }
}
