/*
 * Edits the book list and probing parameters of one of two global game managers, which setPurpose
 * picks. The constructor only builds the form; until setPurpose has run there is no manager or
 * model, and the add and remove methods return at once. Added and removed books go through
 * listChanged, which saves immediately, while the parameter boxes write into the manager in memory
 * and leave the saving to the destructor. The online timeout is separate: it belongs to the
 * application settings and not to a manager.
 */
#include "prefs/books/bookmngwidget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/thewidgetdialog.h"
#include "book/online/bookol.h"
#include "game/mng/analysisgamemng.h"
#include "game/mng/gamemng.h"
#include "game/tourmng/tourmng.h"
#include "prefs/books/bookinstaller.h"
#include "prefs/books/booktablemodel.h"
#include "prefs/pages/pagestore.h"
#include "uikit/events/customeventmng.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/paths/filedialogstart.h"
#include "uikit/settings/settings.h"

namespace {

// QSpinBox clamps later values to this range: 20000 set on a box of -10000 to 10000 shows as
// 10000.
QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    return box;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

BookMngWidget::BookMngWidget(QWidget* parent) : QWidget(parent)
{
    // The form must exist before languageChange, which writes the texts through the ui pointers.
    buildForm();
    languageChange();

    // Loaded before the signal is connected, so showing the stored value does not store it again.
    if (Settings::instance) ui.onlineBookTimeoutDoubleSpinBox->setValue(Settings::instance->book_onlineTimeOut);
    connect(ui.onlineBookTimeoutDoubleSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [](double value) { pagestore::store(&Settings::book_onlineTimeOut, value); });
    connect(ui.addOnlineComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Entry 0 is only the caption. The entries after it map to kinds one lower: picking entry
        // 2 calls addOnlineBook(1).
        if (index <= 0) return;
        addOnlineBook(index - 1);
        // Going back to the caption lets the same entry be picked again, as currentIndexChanged
        // fires only on a change. The reset itself arrives here as index 0, which the check above
        // ignores. With this as the context, the timer does nothing if the widget is gone by then.
        QTimer::singleShot(2000, this, [this] { ui.addOnlineComboBox->setCurrentIndex(0); });
    });
    connect(ui.addBtn, &QToolButton::clicked, this, &BookMngWidget::on_addBtn_clicked);
    connect(ui.removeBtn, &QToolButton::clicked, this, &BookMngWidget::on_removeBtn_clicked);
}

// Creates the widgets without their translated texts, which languageChange sets. Their parent is
// this widget, so Qt deletes them with it.
void BookMngWidget::buildForm()
{
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    ui.scoreFactorLabel = label(this, "scoreFactorLabel");
    ui.winLabel = label(this, "winLabel");
    ui.winSpinBox = spinBox(this, "winSpinBox", -10000, 10000);
    ui.drawLabel = label(this, "drawLabel");
    ui.drawSpinBox = spinBox(this, "drawSpinBox", -10000, 10000);
    ui.lossLabel = label(this, "lossLabel");
    ui.lossSpinBox = spinBox(this, "lossSpinBox", -10000, 10000);
    layout->addLayout(formrows::row(
        {ui.scoreFactorLabel, ui.winLabel, ui.winSpinBox, ui.drawLabel, ui.drawSpinBox, ui.lossLabel, ui.lossSpinBox}));

    auto row2 = new QHBoxLayout;
    ui.seedLabel = label(this, "seedLabel");
    ui.seedSpinBox = spinBox(this, "seedSpinBox", -1, 10000);
    ui.maxplyLabel = label(this, "maxplyLabel");
    ui.maxPlySpinBox = spinBox(this, "maxPlySpinBox", 0, 10000);
    ui.topLabel = label(this, "topLabel");
    ui.topSpinBox = spinBox(this, "topSpinBox", 0, 100);
    ui.topSpinBox->setSuffix("%");
    ui.onlineBookTimeoutLabel = label(this, "onlineBookTimeoutLabel");
    ui.onlineBookTimeoutDoubleSpinBox = new QDoubleSpinBox(this);
    ui.onlineBookTimeoutDoubleSpinBox->setObjectName("onlineBookTimeoutDoubleSpinBox");
    ui.onlineBookTimeoutDoubleSpinBox->setDecimals(1);
    ui.onlineBookTimeoutDoubleSpinBox->setMinimum(0.1);
    ui.onlineBookTimeoutDoubleSpinBox->setSuffix("s");
    ui.infoLabel = label(this, "infoLabel");
    ui.infoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui.addBtn = new QToolButton(this);
    ui.addBtn->setObjectName("addBtn");
    ui.addBtn->setIcon(IconLookup::icon(":/plus@2x.png"));
    ui.removeBtn = new QToolButton(this);
    ui.removeBtn->setObjectName("removeBtn");
    ui.removeBtn->setIcon(IconLookup::icon(":/minus.png"));
    ui.addOnlineComboBox = new QComboBox(this);
    ui.addOnlineComboBox->setObjectName("addOnlineComboBox");
    ui.addOnlineComboBox->setMinimumWidth(110);
    // Three blank entries make room for setItemText in languageChange, which has no effect on an
    // entry that does not exist.
    ui.addOnlineComboBox->addItems({QString(), QString(), QString()});
    formrows::add(row2, {ui.seedLabel, ui.seedSpinBox, ui.maxplyLabel, ui.maxPlySpinBox, ui.topLabel, ui.topSpinBox,
                         ui.onlineBookTimeoutLabel, ui.onlineBookTimeoutDoubleSpinBox, ui.infoLabel, ui.addBtn,
                         ui.removeBtn, ui.addOnlineComboBox});
    layout->addLayout(row2);

    ui.tableView = new QTableView(this);
    ui.tableView->setObjectName("tableView");
    // Tab moves on to the next widget instead of the next cell.
    ui.tableView->setTabKeyNavigation(false);
    ui.tableView->setAlternatingRowColors(true);
    ui.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tableView->horizontalHeader()->setStretchLastSection(true);
    // Rows are dropped on each other's places; the model swaps the books
    // and never removes a row itself, so the drop copies.
    ui.tableView->setDragEnabled(true);
    ui.tableView->setAcceptDrops(true);
    ui.tableView->setDragDropMode(QAbstractItemView::DragDrop);
    ui.tableView->setDefaultDropAction(Qt::CopyAction);
    ui.tableView->setDropIndicatorShown(true);
    layout->addWidget(ui.tableView);

    ui.noteLabel = label(this, "noteLabel");
    QFont italic = ui.noteLabel->font();
    italic.setItalic(true);
    ui.noteLabel->setFont(italic);
    layout->addWidget(ui.noteLabel);
}

// Runs once from the constructor and again on each language change, so a translated text of the
// form must be set here or in showNote to follow the language.
void BookMngWidget::languageChange()
{
    ui.scoreFactorLabel->setText(tr("Score factors for ZLV books:"));
    ui.winLabel->setText(tr("win:"));
    ui.drawLabel->setText(tr("draw:"));
    ui.lossLabel->setText(tr("loss:"));
    ui.seedLabel->setText(tr("Seed:"));
    ui.maxplyLabel->setText(tr("max ply:"));
    ui.topLabel->setText(tr("top:"));
    ui.onlineBookTimeoutLabel->setText(tr("timeout:"));
    ui.addOnlineComboBox->setItemText(0, tr("-add online-"));
    ui.addOnlineComboBox->setItemText(1, tr("Chessdb"));
    ui.addOnlineComboBox->setItemText(2, tr("Lichess"));
    const QString factorTip =
        tr("Factors to calculate scores from win/draw/loss numbers\nscore = winCount * winfactor + "
           "drawCount * drawfactor + lossCount * lossfactor");
    for (QWidget* w : std::initializer_list<QWidget*>{ui.scoreFactorLabel, ui.winLabel, ui.winSpinBox, ui.drawLabel,
                                                      ui.drawSpinBox, ui.lossLabel, ui.lossSpinBox}) {
        w->setToolTip(factorTip);
    }
    ui.seedSpinBox->setToolTip(tr("Seed for random, -1 means total random"));
    ui.maxPlySpinBox->setToolTip(tr("Play to the ply, apply for PGN and Polyglot books"));
    ui.topSpinBox->setToolTip(tr("Select moves randomly from top-moves. Apply for Polyglot books only"));
    ui.onlineBookTimeoutDoubleSpinBox->setToolTip(tr("Timeout for probing online books"));
    // The labels copy the tool tips of their boxes, so the boxes must have theirs first.
    ui.seedLabel->setToolTip(ui.seedSpinBox->toolTip());
    ui.maxplyLabel->setToolTip(ui.maxPlySpinBox->toolTip());
    ui.topLabel->setToolTip(ui.topSpinBox->toolTip());
    ui.onlineBookTimeoutLabel->setToolTip(ui.onlineBookTimeoutDoubleSpinBox->toolTip());
    ui.addBtn->setToolTip(tr("Add a new book"));
    ui.removeBtn->setToolTip(tr("Remove the selected book"));
    ui.addOnlineComboBox->setToolTip(tr("Add online/EGTB books"));
    ui.tableView->setToolTip(tr("Name & path fields are editable. Double click to edit"));

    showNote();
}

BookMngWidget::~BookMngWidget()
{
    // mng points to a global object that this widget does not own, so it is saved and never
    // deleted.
    if (mng && modified) mng->save();
}

// Has to run before the widget can edit anything. Each call creates a model and connects the
// boxes, so a second call would add a second set of handlers.
void BookMngWidget::setPurpose(bool tournament)
{
    purpose = tournament;
    // The casts give both branches the same type, as the conditional operator needs.
    mng = tournament ? static_cast<quorvel::GameMng*>(&tourMng) : static_cast<quorvel::GameMng*>(&gameMng);
    bookTableModel = new BookTableModel(mng, this);
    ui.tableView->setModel(bookTableModel);
    UiLib::setColumnWidths(ui.tableView, {120, 70, 40, 40, 40, 40, 70});

    if (tournament) {
        ui.addOnlineComboBox->hide();
        // Columns 3, 4 and 5 are white, black and bubble in the model's Column enum; keep the
        // numbers in step with it.
        for (int c : {3, 4, 5}) ui.tableView->hideColumn(c);
        ui.onlineBookTimeoutLabel->hide();
        ui.onlineBookTimeoutDoubleSpinBox->hide();
    }
    showNote();

    connect(bookTableModel, &BookTableModel::signalDataChanged, this, &BookMngWidget::setupUI);
    // setModel creates a new selection model, so this connection can only be made after it.
    connect(ui.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BookMngWidget::setupUI);

    quorvel::BookMng& books = mng->bookMng;
    const quorvel::BookParam param = books.getBookParam();
    // The boxes are filled before bindParam connects them, so loading does not count as an edit.
    ui.seedSpinBox->setValue(books.seed);
    ui.maxPlySpinBox->setValue(param.maxply);
    ui.topSpinBox->setValue(param.top100);
    ui.winSpinBox->setValue(param.winfactor);
    ui.drawSpinBox->setValue(param.drawfactor);
    ui.lossSpinBox->setValue(param.lossfactor);

    // Binds one box to one field of BookParam, given as a member pointer. On a change the whole
    // struct is read, that one field replaced and the struct written back, so the other fields
    // keep their values.
    auto bindParam = [this](QSpinBox* box, int32_t quorvel::BookParam::*field) {
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, field](int value) {
            quorvel::BookParam p = mng->bookMng.getBookParam();
            modified = p.*field != value;
            p.*field = value;
            mng->bookMng.setBookParam(p);
        });
    };
    bindParam(ui.maxPlySpinBox, &quorvel::BookParam::maxply);
    bindParam(ui.topSpinBox, &quorvel::BookParam::top100);
    bindParam(ui.winSpinBox, &quorvel::BookParam::winfactor);
    bindParam(ui.drawSpinBox, &quorvel::BookParam::drawfactor);
    bindParam(ui.lossSpinBox, &quorvel::BookParam::lossfactor);
    connect(ui.seedSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        modified = mng->bookMng.seed != value;
        mng->bookMng.seed = value;
    });
    // The look of this box depends on its value, so it also calls setupUI, after the handler that
    // stores the value.
    connect(ui.maxPlySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &BookMngWidget::setupUI);
    setupUI();
}

void BookMngWidget::showNote()
{
    if (!mng) return;   // set with the manager
    if (purpose) {
        ui.noteLabel->setText(tr("Accept: Polyglot, ZLV, PGN, EPD books"));
    } else {
        ui.noteLabel->setText(tr("Accept: Polyglot, ZLV and online books") + "\n" +
                              tr("Multi active books: randomly select one for probing for each position"));
    }
}

void BookMngWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

// Refreshes what depends on the current state: the remove button needs a selected row, and a max
// ply of 0 gets a red border. The selection model is null until a model is set.
void BookMngWidget::setupUI()
{
    const bool selected = ui.tableView->selectionModel() && ui.tableView->selectionModel()->hasSelection();
    ui.removeBtn->setEnabled(selected);
    UiLib::setRedBorderStyle(ui.maxPlySpinBox, ui.maxPlySpinBox->value() == 0);
}

// Callers check mng first; setPurpose sets it together with the model, so both pointers are valid
// here. The save comes before the event, so listeners react to a list that has already been
// through the save.
void BookMngWidget::listChanged()
{
    bookTableModel->refresh();
    mng->save();
    CustomEventMng::doEmitCustomEvent(CustomEventType::bookListChanged, 0);
}

void BookMngWidget::on_addBtn_clicked(bool)
{
    if (!mng) return;
    // The chosen path arrives in the callback. The result of addBookFile can be ignored there, as
    // it shows its own warning.
    prompts::chooser(this, prompts::Pick::openFile, QString(), fileDialogStart(),
                     TheWidgetDialog::getOpeningDialogFilterString(purpose), [this](const QString& path) {
                         rememberFileDialogChoice(path);
                         addBookFile(path);
                     });
}

bool BookMngWidget::addBookFile(const QString& path)
{
    if (!mng || path.isEmpty()) return false;
    if (!BookInstaller::installBook(quorvel::chessVariant, mng->bookMng, path)) {
        prompts::warning(this, tr("Cannot add book"), tr("The book may exist already or be broken!"));
        return false;
    }
    listChanged();
    return true;
}

void BookMngWidget::addOnlineBook(int kind)
{
    if (!mng) return;
    auto book = new quorvel::BookOL(kind);
    // The manager takes over the pointer only when add succeeds; a refused book still belongs to
    // this method and must be deleted here.
    if (!mng->bookMng.add(book)) {
        delete book;
        prompts::warning(this, tr("Cannot add book"), tr("The book may exist already!"));
        return;
    }
    listChanged();
}

void BookMngWidget::on_removeBtn_clicked(bool)
{
    if (!mng) return;
    const QModelIndex index = ui.tableView->currentIndex();
    if (!index.isValid()) return;
    // Table rows and the manager's positions for the current variant are the same numbers, so the
    // row can be used directly.
    const quorvel::Book* book = mng->bookMng.bookAt(quorvel::chessVariant, index.row());
    if (!book) return;
    if (!prompts::question(this, tr("Warning"),
                           tr("The book %1 will be removed. Are you sure?").arg(QString::fromStdString(book->name)))) {
        return;
    }
    // The type is copied first because book may no longer be valid once removeAt has run.
    const quorvel::BookType type = book->type;
    if (!mng->bookMng.removeAt(quorvel::chessVariant, index.row())) return;
    // egtbMode is static, so this clears it for every game manager.
    if (type == quorvel::BookType::egtb) quorvel::GameMng::egtbMode = false;
    listChanged();
}
