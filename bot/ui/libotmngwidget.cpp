/*
 * Builds the page that manages the bots: a table with buttons in some cells, an event log, a
 * result line and the shared switches. Adding, deleting or editing a bot changes libotMng and
 * broadcasts botStateChanged; onCustomEvent answers with a delayed refreshTable and updateUI, so
 * the handlers here do not rebuild the table themselves. Switches write to Settings and save at
 * once. Signals of each bot are wired by connecttBot, which feeds the log, passes game lines on
 * and counts results.
 */
#include "bot/ui/libotmngwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "bot/core/libotmng.h"
#include "bot/ui/keepselection.h"
#include "bot/ui/libotchatdlg.h"
#include "bot/ui/libotdrawresignsetupdlg.h"
#include "bot/ui/libotmngmodel.h"
#include "bot/ui/libotrowbuttons.h"
#include "panels/enginelog/plaintextlog.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/formrows.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

// Has no initial values, so buildForm must run before any method that uses it. Qt parents own the
// widgets; only the struct is deleted by the destructor.
struct LibotMngWidget::Form {
    QToolButton* addBtn;
    QToolButton* delBtn;
    QLabel* label_3;
    QSpinBox* concurrencySpinBox;
    QCheckBox* showPlayingGameCheckBox;
    QCheckBox* newGameNotifyCheckBox;
    QCheckBox* logCheckBox;
    QToolButton* drawresignSetupBtn;
    QToolButton* chatBtn;
    QToolButton* settingsBtn;
    QSplitter* splitter;
    QTableView* tableView;
    PlainTextLog* plainTextEdit;
    QLabel* infoLabel;
};

LibotMngWidget::LibotMngWidget(QWidget* parent)
    : BasicWidget(parent, 0, Qt::white), form(new Form), model(new LibotMngModel), delegate(new LibotMngDelegate)
{
    // The list belongs to the global manager and may have been loaded already; the flag prevents a
    // second load.
    if (!libotMng.botsLoaded) libotMng.loadBots();
    // The upgrade to a BOT account is for ever: only on the user's yes.
    libotMng.confirmUpgrade = [this](LiBot*, const QString& account) {
        return prompts::warningQuestion(this, tr("Upgrade to a BOT account"),
                                        tr("%1 is not a BOT account. Upgrade it to a BOT account? This cannot be undone.")
                                            .arg(account));
    };
    // The order matters: connecttBot needs the log panel made by buildForm, and updateUI needs the
    // view's selection model. The event connection comes last, so no event meets a half-built
    // page.
    buildForm();
    for (LiBot* bot : libotMng.bots) connecttBot(bot);
    languageChange();
    refreshTable();
    updateUI();
    CustomEventMng::doConnect(this);
}

LibotMngWidget::~LibotMngWidget()
{
    CustomEventMng::removeConnect(this);
    // A view owns neither its model nor its delegate, so both are deleted here. The view itself is
    // a child widget that goes after this body, so it is detached from the model first.
    form->tableView->setModel(nullptr);
    delete model;
    delete delegate;
    delete form;
}

void LibotMngWidget::buildForm()
{
    setObjectName("LibotMngWidget");
    Form& f = *form;
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    layout->setSpacing(4);
    layout->setContentsMargins(6, 4, 6, 6);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->setSpacing(6);
    // Makes a named tool button; an empty icon path leaves it without an icon, for buttons that
    // get a text in languageChange.
    auto tool = [this](const char* name, const QString& icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        if (!icon.isEmpty()) b->setIcon(IconLookup::icon(icon));
        return b;
    };
    f.addBtn = tool("addBtn", ":/plus@2x.png");
    f.delBtn = tool("delBtn", ":/minus.png");
    f.label_3 = new QLabel(this);
    f.label_3->setObjectName("label_3");
    f.label_3->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       | Qt::LinksAccessibleByKeyboard);
    f.concurrencySpinBox = new QSpinBox(this);
    f.concurrencySpinBox->setObjectName("concurrencySpinBox");
    f.concurrencySpinBox->setRange(0, 10000);
    f.concurrencySpinBox->setMinimumWidth(50);
    f.concurrencySpinBox->setStyleSheet(UiLib::transparentStyleSheet);
    f.showPlayingGameCheckBox = new QCheckBox(this);
    f.showPlayingGameCheckBox->setObjectName("showPlayingGameCheckBox");
    f.newGameNotifyCheckBox = new QCheckBox(this);
    f.newGameNotifyCheckBox->setObjectName("newGameNotifyCheckBox");
    f.logCheckBox = new QCheckBox(this);
    f.logCheckBox->setObjectName("logCheckBox");
    f.drawresignSetupBtn = tool("drawresignSetupBtn", "");
    f.drawresignSetupBtn->setMinimumWidth(80);
    f.chatBtn = tool("chatBtn", "");
    f.chatBtn->setMinimumWidth(80);
    f.settingsBtn = tool("settingsBtn", ":/setting@2x.png");
    f.settingsBtn->setStyleSheet("QToolButton{border: 0px}");
    formrows::add(row, {f.addBtn, f.delBtn, f.label_3, f.concurrencySpinBox, f.showPlayingGameCheckBox,
                        f.newGameNotifyCheckBox, f.logCheckBox});
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(f.drawresignSetupBtn);
    row->addWidget(f.chatBtn);
    row->addWidget(f.settingsBtn);
    layout->addLayout(row);

    f.splitter = new QSplitter(Qt::Horizontal, this);
    f.splitter->setObjectName("splitter");
    f.tableView = new QTableView(f.splitter);
    f.tableView->setObjectName("tableView");
    f.tableView->setAlternatingRowColors(true);
    // In this mode a plain click adds or removes a row from the selection, so several bots can be
    // deleted in one go.
    f.tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    f.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    f.tableView->setSortingEnabled(false);
    f.tableView->horizontalHeader()->setSortIndicatorShown(false);
    f.tableView->horizontalHeader()->setStretchLastSection(true);
    f.tableView->setStyleSheet(UiLib::transparentTableStyleSheet);
    f.tableView->setModel(model);
    f.tableView->setItemDelegate(delegate);
    // Eight widths for nine columns: the last one, the status, stretches over the remaining space.
    const int widths[8] = {70, 80, 40, 130, 65, 90, 50, 50};
    for (int i = 0; i < 8; i++) f.tableView->setColumnWidth(i, widths[i]);
    f.plainTextEdit = new PlainTextLog(f.splitter);
    f.plainTextEdit->setObjectName("plainTextEdit");
    // The bots' lines carry markup the bot built; outside text in them is escaped.
    f.plainTextEdit->escapeHtml = false;
    f.plainTextEdit->setStyleSheet(UiLib::transparentPlainTextEditStyleSheet);
    f.splitter->setSizes({600, 50});
    layout->addWidget(f.splitter, 1);
    f.infoLabel = new QLabel(this);
    f.infoLabel->setObjectName("infoLabel");
    f.infoLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                         | Qt::LinksAccessibleByKeyboard);
    layout->addWidget(f.infoLabel);

    // The stored values are set before the signals are connected below, so filling the controls
    // does not save the settings again. Without a Settings object the controls keep their
    // defaults.
    if (const Settings* s = Settings::instance) {
        f.concurrencySpinBox->setValue(s->lichess_bot_concurrency);
        f.showPlayingGameCheckBox->setChecked(s->lichess_bot_show);
        f.newGameNotifyCheckBox->setChecked(s->lichess_bot_notify);
        f.logCheckBox->setChecked(s->lichess_bot_logmode);
    }
    connect(f.concurrencySpinBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        if (Settings* s = Settings::instance) {
            // The box allows 0 but the setting never gets less than 1: entering 0 stores 1, while
            // the box keeps 0 and updateUI gives it a red border.
            s->lichess_bot_concurrency = std::max(1, value);
            s->save();
        }
        updateUI();
    });
    // Takes a pointer to a bool member of Settings, so one function serves all three boxes. The
    // settings object is looked up at each toggle, not captured.
    auto bindCheck = [](QCheckBox* box, bool Settings::*member) {
        connect(box, &QCheckBox::toggled, box, [member](bool on) {
            if (Settings* s = Settings::instance) {
                s->*member = on;
                s->save();
            }
        });
    };
    bindCheck(f.showPlayingGameCheckBox, &Settings::lichess_bot_show);
    bindCheck(f.newGameNotifyCheckBox, &Settings::lichess_bot_notify);
    bindCheck(f.logCheckBox, &Settings::lichess_bot_logmode);
    connect(f.addBtn, &QToolButton::clicked, this, [this] {
        // A new bot has to be wired here, since the constructor's loop covered only the bots that
        // existed then. The event that follows brings its row into the table.
        connecttBot(libotMng.addEmptyLibot());
        CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
    });
    connect(f.delBtn, &QToolButton::clicked, this, &LibotMngWidget::deleteSelected);
    connect(f.settingsBtn, &QToolButton::clicked, this,
            [] { CustomEventMng::doEmitCustomEvent(CustomEventType::showSettingsDialog, 0); });
    connect(f.drawresignSetupBtn, &QToolButton::clicked, this, [] {
        // The dialog lives on the stack, so this relies on runDialog not returning before the
        // dialog is closed.
        LibotDrawResignSetupDlg dialog;
        prompts::runDialog(&dialog);
    });
    connect(f.chatBtn, &QToolButton::clicked, this, [] {
        LibotChatDlg dialog;
        prompts::runDialog(&dialog);
        // Closed by OK or by the window's close button alike.
        if (libotMng.chatModified) libotMng.saveToJsonFile(true);
    });
    // Comes after setModel, because that call creates the selection model; setting another model
    // later would replace it and lose this connection.
    connect(f.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateUI(); });
}

void LibotMngWidget::languageChange()
{
    Form& f = *form;
    f.label_3->setText(tr("Concurrency:"));
    f.label_3->setToolTip(tr("Total concurrent playing games"));
    f.concurrencySpinBox->setToolTip(tr("Total concurrent playing games"));
    f.showPlayingGameCheckBox->setText(tr("Show"));
    f.showPlayingGameCheckBox->setToolTip(tr("Show playing games"));
    f.newGameNotifyCheckBox->setText(tr("Notify"));
    f.newGameNotifyCheckBox->setToolTip(tr("Notify when a new game created"));
    f.logCheckBox->setText(tr("Log"));
    f.logCheckBox->setToolTip(tr("Log network input/output to log files"));
    f.drawresignSetupBtn->setText(tr("Bot Settings"));
    f.chatBtn->setText(tr("Chat setup"));
    f.plainTextEdit->setToolTip(tr("Event logs"));
}

// Call it once per bot: a second call would double its log lines and count each result twice.
void LibotMngWidget::connecttBot(LiBot* bot)
{
    connect(bot, &LiBotBasic::signalLogEvent, form->plainTextEdit, &PlainTextLog::signalLog);
    connect(bot, &LiBotBasic::signalLogGame, this, &LibotMngWidget::signalLogGame);
    connect(bot, &LiBotBasic::signalUpdateResult, this, [this](int result) {
        // Each result counts as a game, and codes 1, 2 and 3 also count as win, draw and loss.
        // Starting from zero, the results 1, 1, 3 give "#games: 3, #WDL: 2, 0, 1"; another code
        // raises only the number of games.
        gameCount++;
        if (result == 1) winCount++;
        if (result == 2) drawCount++;
        if (result == 3) lossCount++;
        createBriefInfo();
    });
}

void LibotMngWidget::createBriefInfo()
{
    const QString text =
        QString("#games: %1, #WDL: %2, %3, %4").arg(gameCount).arg(winCount).arg(drawCount).arg(lossCount);
    // The text is built now and captured by value, so the label shows the counts as they were at
    // this call. updateUI writes to the same label, and the later message replaces the earlier
    // one.
    QTimer::singleShot(5, this, [this, text] { UiLib::showMsg(form->infoLabel, text, MsgType::success); });
}

void LibotMngWidget::refreshTable()
{
    QTableView* view = form->tableView;
    // A model reset makes the view drop the widgets set on its cells, so the buttons have to be
    // made again after it, not before.
    resetKeepingSelection(view, [this] { model->refresh(); });
    for (int i = 0; i < libotMng.bots.size(); i++) {
        // The columns for login, timer and challenge. A null result from createButton leaves the
        // cell without a button.
        for (int column : {0, 4, 5}) {
            if (QToolButton* b = libotrow::createButton(libotMng.bots.at(i), column)) {
                // The view takes ownership of the button, so it is not deleted here.
                view->setIndexWidget(model->index(i, column), b);
            }
        }
    }
}

void LibotMngWidget::updateUI()
{
    Form& f = *form;
    // Runs on each selection change and after each refresh, so the button is enabled only while
    // there is something to delete.
    f.delBtn->setEnabled(f.tableView->selectionModel()->hasSelection());
    QSet<QString> tokens;
    for (const LiBot* bot : libotMng.bots) {
        if (tokens.contains(bot->token)) {
            UiLib::showMsg(f.infoLabel, tr("Error: some bots have same tokens"), MsgType::error);
            break;
        }
        tokens.insert(bot->token);
    }
    UiLib::setRedBorderStyle(f.concurrencySpinBox, f.concurrencySpinBox->value() == 0);
}

void LibotMngWidget::deleteSelected()
{
    QList<int> rows;
    // Rows are selected whole, so selectedRows gives one index per bot and no duplicates.
    for (const QModelIndex& i : form->tableView->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty()) return;
    if (!prompts::question(this, tr("Delete Libots"), tr("Are you sure to delete all selected bots?"),
                           prompts::Default::no)) {
        return;
    }
    // Deletes from the bottom up, because removing a bot shifts those after it. For rows 1 and 3,
    // deleting 3 first leaves 1 valid; deleting 1 first would move the other bot to row 2, and row
    // 3 would then be the wrong one.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) libotMng.deleteLibotAt(r);
    // One save and one event after the loop cover the whole deletion.
    libotMng.saveToJsonFile(true);
    CustomEventMng::doEmitCustomEvent(CustomEventType::botStateChanged, 0);
}

void LibotMngWidget::onCustomEvent(CustomEvent event)
{
    if (event.type != CustomEventType::botStateChanged && event.type != CustomEventType::botGameChanged
        && event.type != CustomEventType::botChallengeChanged) {
        return;
    }
    // The delay lets the sender finish first. An edit in the table raises its event from within
    // setData, and a reset at that moment would remove the cell editor while it is still
    // committing. The timer is dropped if the widget is destroyed before it fires.
    QTimer::singleShot(10, this, [this] {
        // The table comes first, so that updateUI judges the selection as it stands after the
        // reset.
        refreshTable();
        updateUI();
    });
}
