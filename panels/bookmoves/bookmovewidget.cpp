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

QToolButton* flatButton(QWidget* parent, const char* name, const QString& icon)
{
    auto button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(QStringLiteral("border: 0px"));
    button->setIcon(IconLookup::icon(icon));
    return button;
}

}  // namespace

BookMoveWidget::BookMoveWidget(QWidget* parent) : PanelWidget(parent)
{
    buildForm();
    setupBookNames();

    bookModel = new BookMoveTableModel();
    proxyModel = new QSortFilterProxyModel();
    proxyModel->setDynamicSortFilter(true);
    proxyModel->setSourceModel(bookModel);
    bookMoveTableView->setModel(proxyModel);
    bookMoveTableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    bookMoveTableView->setMinimumWidth(30);
    bookMoveTableView->setColumnWidth(0, 60);
    bookMoveTableView->setColumnWidth(1, 70);
    bookMoveTableView->setColumnWidth(2, 40);
    bookMoveTableView->horizontalHeader()->setSortIndicator(
        sortColumn, sortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    bookMoveTableView->verticalHeader()->setVisible(true);

    connectWidgets();
    // The names were filled before the combo box was connected: the first
    // book's switches and moves are set up here, not only when it is touched.
    bookMoveNameComboBox->setCurrentIndex(bookModel->bookIndex);
    onBookIndexChanged(bookMoveNameComboBox->currentIndex());
    // PanelWidget registered the panel with the event bus.
}

BookMoveWidget::~BookMoveWidget()
{
    CustomEventMng::removeConnect(this);
    bookMoveTableView->setModel(nullptr);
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

    auto row1 = new QHBoxLayout();
    row1->setObjectName(QStringLiteral("horizontalLayout_2"));
    row1->setSpacing(2);
    activeCheckBox = new QCheckBox(this);
    activeCheckBox->setObjectName(QStringLiteral("activeCheckBox"));
    bestMoveLabel = new ClickableLabel(this);
    bestMoveLabel->setObjectName(QStringLiteral("bestMoveLabel"));
    bestMoveLabel->setMinimumWidth(80);
    bestMoveLabel->setAlignment(Qt::AlignCenter);
    prevBookBtn = flatButton(this, "prevBookBtn", QStringLiteral(":/prev@2x.png"));
    nextBookBtn = flatButton(this, "nextBookBtn", QStringLiteral(":/next@2x.png"));
    addGameToolButton = flatButton(this, "addGameToolButton", QStringLiteral(":/add2book@2x.png"));
    bookSetupToolButton = flatButton(this, "bookSetupToolButton", QStringLiteral(":/setting@2x.png"));
    row1->addWidget(activeCheckBox);
    row1->addWidget(bestMoveLabel);
    row1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row1->addWidget(prevBookBtn);
    row1->addWidget(nextBookBtn);
    row1->addWidget(addGameToolButton);
    row1->addWidget(bookSetupToolButton);
    verticalLayout->addLayout(row1);

    auto row2 = new QHBoxLayout();
    row2->setObjectName(QStringLiteral("horizontalLayout"));
    row2->setSpacing(4);
    bubbleCheckBox = new QCheckBox(this);
    bubbleCheckBox->setObjectName(QStringLiteral("bubbleCheckBox"));
    bookMoveNameComboBox = new QComboBox(this);
    bookMoveNameComboBox->setObjectName(QStringLiteral("bookMoveNameComboBox"));
    bookMoveNameComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bookMoveNameComboBox->setMinimumWidth(120);
    row2->addWidget(bubbleCheckBox);
    row2->addWidget(bookMoveNameComboBox);
    verticalLayout->addLayout(row2);

    bookMoveTableView = new QTableView(this);
    bookMoveTableView->setObjectName(QStringLiteral("bookMoveTableView"));
    bookMoveTableView->setAlternatingRowColors(true);
    bookMoveTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    bookMoveTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    bookMoveTableView->setSortingEnabled(true);
    bookMoveTableView->setWordWrap(true);
    bookMoveTableView->horizontalHeader()->setStretchLastSection(true);
    bookMoveTableView->verticalHeader()->setHighlightSections(false);
    bookMoveTableView->verticalHeader()->setSortIndicatorShown(false);
    bookMoveTableView->verticalHeader()->setStretchLastSection(false);
    verticalLayout->addWidget(bookMoveTableView);

    bookInfoLabel = new QLabel(this);
    bookInfoLabel->setObjectName(QStringLiteral("bookInfoLabel"));
    bookInfoLabel->setStyleSheet(QStringLiteral("QLabel{background-color:white}"));
    verticalLayout->addWidget(bookInfoLabel);

    languageChange();
}

void BookMoveWidget::languageChange()
{
    activeCheckBox->setText(tr("active"));
    bestMoveLabel->setToolTip(tr("Best move, click to play"));
    addGameToolButton->setToolTip(tr("Add current game to book"));
    bookSetupToolButton->setToolTip(tr("Opening book settings"));
    bubbleCheckBox->setText(tr("bubble"));
    bookMoveTableView->setToolTip(tr("Double click to \"move\" column to play, green columns to edit"));
}

void BookMoveWidget::connectWidgets()
{
    connect(bookMoveNameComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BookMoveWidget::onBookIndexChanged);
    connect(nextBookBtn, &QToolButton::clicked, this, [this]() {
        const int n = bookMoveNameComboBox->count();
        if (n == 0) return;
        const int i = bookMoveNameComboBox->currentIndex() + 1;
        bookMoveNameComboBox->setCurrentIndex(i >= n ? 0 : i);
    });
    connect(prevBookBtn, &QToolButton::clicked, this, [this]() {
        const int n = bookMoveNameComboBox->count();
        if (n == 0) return;
        const int i = bookMoveNameComboBox->currentIndex();
        bookMoveNameComboBox->setCurrentIndex(i <= 0 ? n - 1 : i - 1);
    });
    connect(activeCheckBox, &QCheckBox::toggled, this, [this](bool on) { setBookFlag(false, on); });
    connect(bubbleCheckBox, &QCheckBox::toggled, this, [this](bool on) { setBookFlag(true, on); });
    connect(addGameToolButton, &QToolButton::clicked, this,
            []() { CustomEventMng::doEmitCustomEvent(CustomEventType::addGameToBook, 0); });
    connect(bookSetupToolButton, &QToolButton::clicked, this,
            []() { CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 1); });
    connect(bestMoveLabel, &ClickableLabel::clicked, this, [this]() {
        if (bestMove.isValid()) playMove(bestMove);
    });
    connect(bookMoveTableView, &QTableView::doubleClicked, this, &BookMoveWidget::onDoubleClicked);
    connect(bookMoveTableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BookMoveWidget::onSelectionChanged);
}

void BookMoveWidget::onBookIndexChanged(int index)
{
    bookModel->bookIndex = index;
    setupUI();
    showBookInfo();
    updateModel();
}

void BookMoveWidget::setBookFlag(bool bubble, bool on)
{
    quorvel::Book* book = gameMng.bookMng.bookAt(quorvel::chessVariant, bookMoveNameComboBox->currentIndex());
    if (!book) return;
    if (bubble) book->bubble = on;
    else book->mode = on;
    gameMng.save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::bubbleChanged, 0);
}

void BookMoveWidget::setupBookNames()
{
    bookMoveNameComboBox->clear();
    for (quorvel::Book* book : gameMng.bookMng.books(quorvel::chessVariant))
        bookMoveNameComboBox->addItem(QString::fromStdString(book->name));
}

void BookMoveWidget::setupUI()
{
    const int count = gameMng.bookMng.bookCnt(quorvel::chessVariant);
    bookModel->bookIndex = count == 0 ? 0 : std::max(0, std::min(bookModel->bookIndex, count - 1));
    quorvel::Book* book = bookModel->selectedBook();
    // The switches mirror the book; they must not write it back.
    const QSignalBlocker a(activeCheckBox), b(bubbleCheckBox);
    activeCheckBox->setChecked(book && book->mode);
    bubbleCheckBox->setChecked(book && book->bubble);
    addGameToolButton->setVisible(gameMng.bookMng.hasEditableBooks(quorvel::chessVariant));
}

void BookMoveWidget::showBookInfo()
{
    const int count = gameMng.bookMng.bookCnt(quorvel::chessVariant);
    if (!bookModel || bookModel->bookIndex < 0 || bookModel->bookIndex >= count) {
        showInfo(QString(), false);
        return;
    }
    quorvel::Book* book = bookModel->selectedBook();
    if (!book || book->loadState != 1) {
        showInfo(tr("Book error"), true);
        return;
    }
    quorvel::Game* game = BookMoveTableModel::mainGame();
    if (!game || !game->getBoard() || book->variant == game->getBoard()->variant) {
        showInfo(QString(), false);
        return;
    }
    showInfo(tr("Different chess variant"), false);
}

void BookMoveWidget::showInfo(const QString& text, bool isError)
{
    if (text.isEmpty()) {
        bookInfoLabel->hide();
        return;
    }
    bookInfoLabel->setText(text);
    bookInfoLabel->setStyleSheet(QStringLiteral("QLabel{color: %1}").arg(isError ? "red" : "blue"));
    bookInfoLabel->show();
}

void BookMoveWidget::updateModel()
{
    if (!WindowServices::instance) return;
    bookModel->doBeginResetModel();
    bookModel->doEndResetModel();
    resizeColumns();
}

void BookMoveWidget::resizeColumns()
{
    bookMoveTableView->resizeColumnsToContents();
    bookMoveTableView->resizeRowsToContents();
}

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
    const int row = proxyModel->mapToSource(index).row();
    if (!bookModel->selectedBook() || !BookMoveTableModel::mainGame()) return;
    const auto list = bookModel->probeList();
    if (row < 0 || static_cast<size_t>(row) >= list.size()) return;
    const quorvel::Move move = list[static_cast<size_t>(row)].hist.move;
    if (move.isValid()) playMove(move);
}

void BookMoveWidget::onSelectionChanged()
{
    const QModelIndexList selected = bookMoveTableView->selectionModel()->selectedIndexes();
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
        setupBookNames();
        showBookInfo();
        updateModel();
        break;
    case CustomEventType::mainTabChanged:
    case CustomEventType::bookProbeResult: updateModel(); break;
    default: break;
    }
}
