/*
 * Shows the running bot games in a table and passes abort, resign and chat requests to the bot
 * that plays the chosen game. The table model stores no rows: it asks the bot core for the record
 * at a row whenever a cell is read, so the list can change between two calls. Bot events lead to a
 * delayed model reset, run through resetKeepingSelection. Both buttons and the chat box go through
 * requestBot, which turns the selection into a record, finds the bot with the same token and hands
 * it the task.
 */
#include "bot/ui/libotgamewidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "bot/core/libotmng.h"
#include "bot/ui/keepselection.h"
#include "core/board/boardcore.h"
#include "core/board/lockedreads.h"
#include "engine/player/player.h"
#include "game/model/game.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/memcombobox.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"

using namespace quorvel;

QModelIndex LibotGameTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // The column count 4 is repeated in columnCount, headerData and the widths in buildForm, and
    // data has a case per column; a new column has to change them all.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 4) return QModelIndex();
    // The index carries a row and a column but no pointer to a record, so after a change in the
    // list it can name another game or none, but it cannot dangle.
    return createIndex(row, column);
}

int LibotGameTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : playingGameTotal();
}

int LibotGameTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant LibotGameTableModel::data(const QModelIndex& index, int role) const
{
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) {
        // White's name is right-aligned and Black's left-aligned, so the two names meet at the
        // border between columns 0 and 1.
        return c == 0 ? int(Qt::AlignRight | Qt::AlignVCenter)
                      : c == 1 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    const LiBotGameRecord* record = getLiBotGameRecord(index.row());
    // A game may have left the list since the last reset, so the view can still ask for a row
    // without a record; such a cell is blank until the refresh.
    if (!record || !record->game) return QVariant();
    const Game* game = record->game;
    switch (c) {
    case 0:
    case 1: {
        const Player* p = game->getPlayer(c == 0 ? Side::white : Side::black);
        if (!p) return QString();
        // The opponent's name without the program's human-player prefix.
        return QString::fromStdString(Human::isHumanName(p->getName()) ? Human::getPureHumanName(p->getName())
                                                                       : p->getName());
    }
    case 2:
        return plyCount(game->getBoard());
    case 3:
        return record->speed + " " + record->timeControl;
    default:
        return QVariant();
    }
}

QVariant LibotGameTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    // Sections count from 0, so the first row is labelled 1.
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    static const char* const headers[4] = {QT_TR_NOOP("White"), QT_TR_NOOP("Black"), QT_TR_NOOP("#len"),
                                           QT_TR_NOOP("Timer")};
    // QT_TR_NOOP only marks the texts for translation; the lookup happens here on each call, so
    // the header follows the current language.
    return section >= 0 && section < 4 ? tr(headers[section]) : QVariant();
}

Qt::ItemFlags LibotGameTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void LibotGameTableModel::refresh()
{
    // Nothing is cached, so an empty reset is enough: it makes the view ask for the row count and
    // the cells again. It also clears the view's selection, which is why the widget does not call
    // this directly.
    beginResetModel();
    endResetModel();
}

// Filled by buildForm and not initialised before it. The widgets belong to their Qt parents; the
// destructor deletes just this struct.
struct LibotGameWidget::Form {
    QSplitter* splitter;
    QTableView* tableView;
    PlainTextLog* plainTextEdit;
    QToolButton* abortBtn;
    QToolButton* resignBtn;
    QLabel* label;
    MemComboBox* chatComboBox;
};

LibotGameWidget::LibotGameWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white), form(new Form), model(new LibotGameTableModel)
{
    // buildForm comes first because languageChange writes to its widgets. Events are connected
    // last, when everything a refresh touches exists.
    buildForm();
    languageChange();
    CustomEventMng::doConnect(this);
}

LibotGameWidget::~LibotGameWidget()
{
    // Events are cut off first so that none arrives during teardown. The view is a child widget
    // and is destroyed after this body has run, so it has to let go of the model before the model
    // is deleted.
    CustomEventMng::removeConnect(this);
    form->tableView->setModel(nullptr);
    delete model;
    delete form;
}

void LibotGameWidget::buildForm()
{
    setObjectName("LibotGameWidget");
    Form& f = *form;
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(4);
    layout->setContentsMargins(6, 6, 6, 6);
    f.splitter = new QSplitter(Qt::Horizontal, this);
    f.splitter->setObjectName("splitter");
    f.tableView = new QTableView(f.splitter);
    f.tableView->setObjectName("tableView");
    f.tableView->setAlternatingRowColors(true);
    f.tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    f.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    f.tableView->horizontalHeader()->setStretchLastSection(true);
    f.tableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    f.tableView->setModel(model);
    const int widths[4] = {120, 120, 40, 80};
    // The last column also stretches to fill the view, so its 80 is just a starting width.
    for (int i = 0; i < 4; i++) f.tableView->setColumnWidth(i, widths[i]);
    f.plainTextEdit = new PlainTextLog(f.splitter);
    f.plainTextEdit->setObjectName("plainTextEdit");
    // With escaping off, lines are shown as ready markup, so text from outside has to be escaped
    // before it is sent through signalLog.
    f.plainTextEdit->escapeHtml = false;
    f.plainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    layout->addWidget(f.splitter, 1);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    f.abortBtn = new QToolButton(this);
    f.abortBtn->setObjectName("abortBtn");
    f.resignBtn = new QToolButton(this);
    f.resignBtn->setObjectName("resignBtn");
    f.resignBtn->setIcon(IconLookup::icon(":/resign@2x.png"));
    f.label = new QLabel(this);
    f.label->setObjectName("label");
    f.label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                     | Qt::LinksAccessibleByKeyboard);
    f.chatComboBox = new MemComboBox(this);
    f.chatComboBox->setObjectName("chatComboBox");
    f.chatComboBox->setEditable(true);
    f.chatComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    f.chatComboBox->setHistorial({"Hello", "How are you?", "I am fine, thanks", "Do you want to play a game?"});
    // Clears the edit field after the history is set, so the box starts blank and the greetings
    // are just choices in its list.
    f.chatComboBox->setCurrentText(QString());
    f.chatComboBox->setStyleSheet(UiLib::transparentStyleSheet);
    row->addWidget(f.abortBtn);
    row->addWidget(f.resignBtn);
    row->addWidget(f.label);
    row->addWidget(f.chatComboBox, 1);
    layout->addLayout(row);

    connect(this, &LibotGameWidget::signalLog, f.plainTextEdit, &PlainTextLog::signalLog);
    connect(f.abortBtn, &QToolButton::clicked, this, [this] { requestBot(LibotTask::gameAbort, QString()); });
    connect(f.resignBtn, &QToolButton::clicked, this, [this] { requestBot(LibotTask::gameResign, QString()); });
    connect(f.chatComboBox, &MemComboBox::command, this, [this](const QString& text) {
        // The typed line is cleared only when requestBot returns true; after a warning it stays in
        // the box and can be sent again once a game is selected.
        if (!text.isEmpty() && requestBot(LibotTask::gameChat, text)) form->chatComboBox->setCurrentText(QString());
    });
    connect(f.tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The table lags behind the game list until the delayed refresh, so the clicked row is
        // checked against the current count. The event then carries the game's own index, not the
        // row.
        if (!index.isValid() || index.row() >= model->rowCount()) return;
        const LiBotGameRecord* record = getLiBotGameRecord(index.row());
        if (record && record->game) CustomEventMng::doEmitCustomEvent(CustomEventType::showGameInTab, record->game->getIdx());
    });
}

void LibotGameWidget::languageChange()
{
    form->abortBtn->setText(tr("abort"));
    form->label->setText(tr("Chat:"));
}

bool LibotGameWidget::requestBot(LibotTask task, const QString& text)
{
    const int n = model->rowCount();
    // A single game needs no selection: row 0 is used. With three games and the third row
    // selected, row becomes 2; with three games and no selection, the user gets a warning and
    // nothing is sent.
    int row = 0;
    QString error;
    if (n == 0) {
        error = tr("There is no game");
    } else if (n > 1) {
        const QModelIndexList selected = form->tableView->selectionModel()->selectedIndexes();
        if (selected.isEmpty()) {
            error = tr("There are more than one games. Please select one first");
        } else {
            // Whole rows are selected one at a time, so the selected cells share one row and the
            // first cell is enough.
            row = selected.first().row();
        }
    }
    if (!error.isEmpty()) {
        prompts::warning(this, tr("Error"), error);
        return false;
    }
    const LiBotGameRecord* record = getLiBotGameRecord(row);
    if (!record) return true;
    LiBot* owner = nullptr;
    // A record names its bot by token, so the owner is found by comparing tokens with those of the
    // manager's bots.
    for (LiBot* bot : libotMng.bots) {
        if (bot->token == record->token) {
            owner = bot;
            break;
        }
    }
    if (!owner) return true;
    // Copied before the question is shown, because the game list can change while the dialog is
    // open. The record is not read again after the answer.
    const QString gameId = record->gameId;
    if (task == LibotTask::gameResign || task == LibotTask::gameAbort) {
        const QString title = record->game ? QString::fromStdString(record->game->getGameTitleString(false)) : QString();
        const QString ask = task == LibotTask::gameResign ? tr("Are you sure to resign?") : tr("Are you sure to abort?");
        // Abort and resign end a game, so the preset answer is no, and a declined question returns
        // false before anything is sent. Chat skips this step.
        if (!prompts::question(this, tr("Confirmation"), QString("%1\n%2").arg(title, ask), prompts::Default::no)) {
            return false;
        }
    }
    owner->sendRequest(task, gameId, text, QString(), 0);
    return true;
}

void LibotGameWidget::refresh()
{
    resetKeepingSelection(form->tableView, [this] { model->refresh(); });
}

void LibotGameWidget::onCustomEvent(CustomEvent event)
{
    // A botGameChanged event with value 3 leaves the table as it is; any other value of that type,
    // and any botStateChanged, rebuilds it.
    const bool rows = event.type == CustomEventType::botStateChanged
                      || (event.type == CustomEventType::botGameChanged && event.value != 3);
    // The reset runs 100 ms later, outside the code that raised the event. Each event starts its
    // own timer, so a burst gives several resets. With this as context object, a timer still
    // pending when the widget dies does nothing.
    if (rows) QTimer::singleShot(100, this, [this] { refresh(); });
}
