/*
 * Lets the user edit the shared player list and the game terms, then copies both into the caller's
 * parameter record. Table edits go through the model into the list held by libotMng, and the
 * resulting signals lead back to one method that decides which buttons are usable and which
 * message is shown. Online bots arrive asynchronously: a search stores its speed and range in
 * members, and the reply handler filters by them later. Nothing reaches the parameter record until
 * the user confirms, and accepting the dialog is the last step of that.
 */
#include "bot/ui/libotchallengedlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <random>

#include "bot/core/libotjson.h"
#include "bot/core/libotmng.h"
#include "bot/ui/libotaddonlinebotdlg.h"
#include "bot/ui/libotchallengertablemodel.h"
#include "uikit/icons/iconlookup.h"
#include "uikit/lib/prompts.h"
#include "uikit/lib/uilib.h"
#include "uikit/settings/settings.h"

namespace {

// The font is copied, changed and set back, because a widget hands out its font read-only.
QLabel* labelled(QWidget* parent, const char* name, bool italic = false)
{
    auto* label = named<QLabel>(parent, name);
    if (italic) {
        QFont f = label->font();
        f.setItalic(true);
        label->setFont(f);
    }
    return label;
}

// The range also limits values set later: a stored timeout of 10 shows as 30 in a box that starts
// at 30.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high, const QString& suffix = QString())
{
    auto* box = named<QSpinBox>(parent, name);
    box->setRange(low, high);
    box->setSuffix(suffix);
    return box;
}

// Fisher-Yates over the minimal-standard generator, seeded from the clock.
void shuffle(QStringList& names)
{
    const auto ns = std::chrono::steady_clock::now().time_since_epoch().count();
    // The generator works modulo 2147483647 and a state of zero would stay zero, so the seed is
    // reduced first and 0 is replaced by 1. Clock bits of exactly 2147483647 reduce to 0 and take
    // that path.
    std::uint32_t seed = static_cast<std::uint32_t>(ns & 0xffffffffu) % 2147483647u;
    if (seed == 0) seed = 1;
    std::minstd_rand generator(seed);
    for (int i = names.size() - 1; i > 0; i--) {
        // The pick includes i itself, so a name may stay where it is; without that not every order
        // could come up. For three names i is 2, then 1; an empty list skips the loop.
        std::uniform_int_distribution<int> pick(0, i);
        names.swapItemsAt(i, pick(generator));
    }
}

}  // namespace

// The order matters: the form must exist before the model is attached, and attaching the model
// creates the selection model that connectControls() listens to. Button states come last, since
// they read the model, the list and the bot.
LibotChallengeDlg::LibotChallengeDlg(LiBotBasic* bot_, LibotChallengeParam* param_, QWidget* parent)
    : MyDialog(parent, QString()), param(param_), bot(bot_), model(nullptr)
{
    setObjectName("LibotChallengeDlg");
    buildForm();
    libotMng.challenge_loadFirst();
    model = new LibotChallengerTableModel(this);
    ui.tableView->setModel(model);
    const int widths[5] = {36, 130, 60, 50, 50};
    for (int i = 0; i < 5; i++) ui.tableView->setColumnWidth(i, widths[i]);
    loadParam();
    connectControls();
    ui.tableView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // Called directly as well, because the header reports only a change of its indicator and may
    // already stand at this column and order.
    model->sortTable(0, Qt::AscendingOrder);
    languageChange();
    // Set before the connection below, so that showing the stored limit does not write the
    // settings file again.
    if (Settings::instance) ui.limit24SpinBox->setValue(Settings::instance->lichess_bot_challenge_limit24);
    // The cap is saved at each change, apart from the other terms, so it stays changed even if the
    // dialog is cancelled.
    connect(ui.limit24SpinBox, qOverload<int>(&QSpinBox::valueChanged), this, [](int value) {
        if (!Settings::instance) return;
        Settings::instance->lichess_bot_challenge_limit24 = value;
        Settings::instance->save();
    });
    setupUI();
}

// Detaches the view while the model is still alive. Both are children of the dialog and are
// deleted later by the base classes, so the view no longer depends on which of them goes first.
LibotChallengeDlg::~LibotChallengeDlg()
{
    ui.tableView->setModel(nullptr);
}

// Creates the widgets and layouts without their translated texts, which languageChange() adds.
// Each pointer in the form must be set here, as the other methods use them without a check.
void LibotChallengeDlg::buildForm()
{
    Form& f = ui;
    auto* layout = new QVBoxLayout(this);

    // The stop button and its label share one parent widget, so activeBtns() can show or hide the
    // strip with a single call.
    f.stopChallengingWidget = named<QWidget>(this, "stopChallengingWidget");
    auto* stopRow = new QHBoxLayout(f.stopChallengingWidget);
    f.stopChallengingBtn = named<QPushButton>(f.stopChallengingWidget, "stopChallengingBtn");
    f.label_10 = labelled(f.stopChallengingWidget, "label_10", true);
    f.label_10->setAlignment(Qt::AlignCenter);
    stopRow->addWidget(f.stopChallengingBtn);
    stopRow->addWidget(f.label_10, 1);
    layout->addWidget(f.stopChallengingWidget);

    auto* panes = new QHBoxLayout;
    f.frame_3 = named<QFrame>(this, "frame_3");
    auto* left = new QVBoxLayout(f.frame_3);
    auto* listRow = new QHBoxLayout;
    auto tool = [](QWidget* parent, const char* name, const QString& icon = QString()) {
        auto* b = named<QToolButton>(parent, name);
        if (!icon.isEmpty()) b->setIcon(IconLookup::icon(icon));
        return b;
    };
    f.addOnlineBotBtn = tool(f.frame_3, "addOnlineBotBtn");
    f.addBtn = tool(f.frame_3, "addBtn", ":/plus@2x.png");
    f.delBtn = tool(f.frame_3, "delBtn", ":/minus.png");
    f.upBtn = tool(f.frame_3, "upBtn");
    f.upBtn->setArrowType(Qt::UpArrow);
    f.downBtn = tool(f.frame_3, "downBtn");
    f.downBtn->setArrowType(Qt::DownArrow);
    listRow->addWidget(f.addOnlineBotBtn);
    listRow->addStretch(1);
    for (QToolButton* b : {f.addBtn, f.delBtn, f.upBtn, f.downBtn}) listRow->addWidget(b);
    left->addLayout(listRow);
    f.tableView = named<QTableView>(f.frame_3, "tableView");
    f.tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // In this mode a plain click toggles a row and leaves the others highlighted, so several rows
    // can be moved or removed together without a modifier key.
    f.tableView->setSelectionMode(QAbstractItemView::MultiSelection);
    f.tableView->setAlternatingRowColors(true);
    // Sorting is done by the model's own sortTable(), not by the view. This call also hides the
    // sort indicator, so the line that shows it has to come after.
    f.tableView->setSortingEnabled(false);
    f.tableView->horizontalHeader()->setSectionsClickable(true);
    f.tableView->horizontalHeader()->setSortIndicatorShown(true);
    f.tableView->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(f.tableView, 1);
    auto* selectRow = new QHBoxLayout;
    f.selectAllBtn = tool(f.frame_3, "selectAllBtn");
    f.selectAllOnlineBtn = tool(f.frame_3, "selectAllOnlineBtn");
    f.unselectAllBtn = tool(f.frame_3, "unselectAllBtn");
    for (QToolButton* b : {f.selectAllBtn, f.selectAllOnlineBtn, f.unselectAllBtn}) selectRow->addWidget(b);
    selectRow->addStretch(1);
    left->addLayout(selectRow);
    panes->addWidget(f.frame_3, 3);

    auto* right = new QVBoxLayout;
    auto* variantRow = new QHBoxLayout;
    f.label_9 = labelled(this, "label_9");
    f.chessStandardRadioButton = named<QRadioButton>(this, "chessStandardRadioButton");
    // Radio buttons exclude each other among those with the same parent. The two variant buttons
    // belong to the dialog and the three side buttons to the game frame, so choosing a side leaves
    // the variant alone.
    f.chessStandardRadioButton->setChecked(true);
    f.chess960RadioButton = named<QRadioButton>(this, "chess960RadioButton");
    variantRow->addWidget(f.label_9);
    variantRow->addWidget(f.chessStandardRadioButton);
    variantRow->addWidget(f.chess960RadioButton);
    variantRow->addStretch(1);
    right->addLayout(variantRow);

    auto* repeatFrame = new QFrame(this);
    f.repeatFrame = repeatFrame;
    repeatFrame->setFrameShape(QFrame::StyledPanel);
    auto* repeatGrid = new QGridLayout(repeatFrame);
    f.label_6 = labelled(repeatFrame, "label_6");
    f.repeatCheckBox = named<QCheckBox>(repeatFrame, "repeatCheckBox");
    f.label_5 = labelled(repeatFrame, "label_5");
    f.delaySpinBox = spin(repeatFrame, "delaySpinBox", 0, 1000, "s");
    f.label_8 = labelled(repeatFrame, "label_8");
    // No timeout below 30 seconds can be entered, while the delay above may be 0.
    f.timeoutSpinBox = spin(repeatFrame, "timeoutSpinBox", 30, 9999, "s");
    repeatGrid->addWidget(f.label_6, 0, 0);
    repeatGrid->addWidget(f.repeatCheckBox, 0, 1);
    repeatGrid->addWidget(f.label_5, 1, 0);
    repeatGrid->addWidget(f.delaySpinBox, 1, 1);
    repeatGrid->addWidget(f.label_8, 2, 0);
    repeatGrid->addWidget(f.timeoutSpinBox, 2, 1);
    right->addWidget(repeatFrame);

    auto* gameFrame = new QFrame(this);
    f.gameFrame = gameFrame;
    gameFrame->setFrameShape(QFrame::StyledPanel);
    auto* gameGrid = new QGridLayout(gameFrame);
    f.label_7 = labelled(gameFrame, "label_7");
    f.ratedCheckBox = named<QCheckBox>(gameFrame, "ratedCheckBox");
    f.label_2 = labelled(gameFrame, "label_2");
    f.randomRadioButton = named<QRadioButton>(gameFrame, "randomRadioButton");
    f.randomRadioButton->setChecked(true);
    f.blackRadioButton = named<QRadioButton>(gameFrame, "blackRadioButton");
    f.whiteRadioButton = named<QRadioButton>(gameFrame, "whiteRadioButton");
    auto* sides = new QHBoxLayout;
    for (QRadioButton* b : {f.randomRadioButton, f.blackRadioButton, f.whiteRadioButton}) sides->addWidget(b);
    f.label_3 = labelled(gameFrame, "label_3");
    // The upper end, 10800 seconds, is three hours.
    f.initialTimeSpinBox = spin(gameFrame, "initialTimeSpinBox", 0, 10800, " s");
    f.label_4 = labelled(gameFrame, "label_4");
    f.incrementSpinBox = spin(gameFrame, "incrementSpinBox", 0, 60, " s");
    gameGrid->addWidget(f.label_7, 0, 0);
    gameGrid->addWidget(f.ratedCheckBox, 0, 1);
    gameGrid->addWidget(f.label_2, 1, 0);
    gameGrid->addLayout(sides, 1, 1);
    gameGrid->addWidget(f.label_3, 2, 0);
    gameGrid->addWidget(f.initialTimeSpinBox, 2, 1);
    gameGrid->addWidget(f.label_4, 3, 0);
    gameGrid->addWidget(f.incrementSpinBox, 3, 1);
    right->addWidget(gameFrame);

    auto* limitRow = new QHBoxLayout;
    f.label = labelled(this, "label");
    f.limit24SpinBox = spin(this, "limit24SpinBox", 1, 10000);
    limitRow->addWidget(f.label);
    limitRow->addWidget(f.limit24SpinBox);
    limitRow->addStretch(1);
    right->addLayout(limitRow);
    f.limit24InfoLabel = labelled(this, "limit24InfoLabel", true);
    right->addWidget(f.limit24InfoLabel);
    right->addStretch(1);
    panes->addLayout(right, 2);
    layout->addLayout(panes, 1);

    f.infoLabel = labelled(this, "infoLabel");
    layout->addWidget(f.infoLabel);
    auto* buttons = new QHBoxLayout;
    f.shuffleCheckBox = named<QCheckBox>(this, "shuffleCheckBox");
    f.shuffleCheckBox->setChecked(true);
    f.okBtn = named<QPushButton>(this, "okBtn");
    // Enter presses this button, as long as activeBtns() leaves it enabled.
    f.okBtn->setDefault(true);
    f.cancelBtn = named<QPushButton>(this, "cancelBtn");
    buttons->addWidget(f.shuffleCheckBox);
    buttons->addStretch(1);
    buttons->addWidget(f.okBtn);
    buttons->addWidget(f.cancelBtn);
    layout->addLayout(buttons);
    resize(760, 480);
}

// Sets the texts again on the existing widgets, so it can run at any time after buildForm().
// Values the user has entered are not touched.
void LibotChallengeDlg::languageChange()
{
    Form& f = ui;
    // The dialog can be opened without a bot; the title then has an empty name.
    setWindowTitle(tr("Challenges by %1").arg(bot ? bot->name : QString()));
    f.stopChallengingBtn->setText(tr("Stop challenging"));
    f.label_10->setText(tr("The bot is challenging! Stopping won't affect playing games"));
    f.frame_3->setToolTip(tr("Player list to be challenged"));
    f.addOnlineBotBtn->setText(tr("Add online bots"));
    f.addOnlineBotBtn->setToolTip(tr("Query and add online bots from Lichess"));
    f.tableView->setToolTip(tr("Green players are current online\nMark lines to remove, move around"));
    f.selectAllBtn->setText(tr("select all"));
    f.selectAllOnlineBtn->setText(tr("select all online"));
    f.unselectAllBtn->setText(tr("unselect all"));
    f.label_9->setText(tr("Variant:"));
    f.chessStandardRadioButton->setText(tr("chess"));
    f.chess960RadioButton->setText(tr("chess960"));
    f.repeatFrame->setToolTip(tr("Repeat playing"));
    f.label_6->setText(tr("Repeat:"));
    f.repeatCheckBox->setText(tr("(repeat after a lap)"));
    f.label_5->setText(tr("Delay:"));
    f.delaySpinBox->setToolTip(tr("Delay between challenges"));
    f.label_8->setText(tr("Timeout:"));
    f.timeoutSpinBox->setToolTip(tr("Timeout for a challenge"));
    f.gameFrame->setToolTip(tr("Game parametters"));
    f.label_7->setText(tr("Rated:"));
    f.label_2->setText(tr("Your bot side:"));
    f.randomRadioButton->setText(tr("Random"));
    f.blackRadioButton->setText(tr("black"));
    f.whiteRadioButton->setText(tr("white"));
    f.label_3->setText(tr("Initial time:"));
    f.label_4->setText(tr("Increment:"));
    f.label->setText(tr("Limit 24h:"));
    // The count is taken at the moment the texts are set.
    f.limit24InfoLabel->setText(tr("#Challenges within 24h: %1").arg(libotMng.challenge_limit_count()));
    f.shuffleCheckBox->setText(tr("Shuffle players"));
    f.shuffleCheckBox->setToolTip(tr("Shuffle randomly the list before challenging"));
    f.okBtn->setText(tr("Challenge"));
    f.cancelBtn->setText(tr("Cancel"));
    // The info message is translated text too, so an open dialog has to rebuild it. During
    // construction the dialog is not visible yet, and setupUI() does this at the end instead.
    if (isVisible()) activeBtns();
}

// Copies the record into the widgets; param must not be null. Numbers outside a box's range are
// pulled to its nearest end, and a colour other than "white" or "black", the empty one included,
// selects random. The record itself is not changed until challenge() runs.
void LibotChallengeDlg::loadParam()
{
    Form& f = ui;
    f.repeatCheckBox->setChecked(param->repeat);
    f.ratedCheckBox->setChecked(param->rated);
    f.initialTimeSpinBox->setValue(param->time);
    f.incrementSpinBox->setValue(param->increment);
    f.delaySpinBox->setValue(param->delay);
    f.timeoutSpinBox->setValue(param->timeout);
    (param->chess960 ? f.chess960RadioButton : f.chessStandardRadioButton)->setChecked(true);
    (param->color == "white"   ? f.whiteRadioButton
     : param->color == "black" ? f.blackRadioButton
                               : f.randomRadioButton)
        ->setChecked(true);
}

// Needs the model and the view's selection model, so it runs after setModel(). It runs once per
// dialog: a second call would make each click act twice.
void LibotChallengeDlg::connectControls()
{
    Form& f = ui;
    // A click on a header moves the indicator, and it is that move which sorts the list.
    connect(f.tableView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { model->sortTable(column, order); });
    // Bound to the present selection model. Another setModel() would install a new one, and this
    // connection would not follow.
    connect(f.tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LibotChallengeDlg::activeBtns);
    connect(model, &LibotChallengerTableModel::signalTableChanged, this, &LibotChallengeDlg::activeBtns);
    // New status can change the values the list is sorted by, so the current order is applied
    // again.
    connect(&libotMng, &LibotMng::signalChallengeStatusUpdated, this, &LibotChallengeDlg::sortByHeader);
    connect(f.addBtn, &QToolButton::clicked, this, [this] {
        libotMng.challenge_addEmptyRecord();
        model->refresh();
    });
    connect(f.delBtn, &QToolButton::clicked, this, &LibotChallengeDlg::removeHighlighted);
    connect(f.upBtn, &QToolButton::clicked, this, [this] { moveSelection(true); });
    connect(f.downBtn, &QToolButton::clicked, this, [this] { moveSelection(false); });
    connect(f.selectAllBtn, &QToolButton::clicked, this, [this] { selectAll(true, false); });
    connect(f.selectAllOnlineBtn, &QToolButton::clicked, this, [this] { selectAll(true, true); });
    connect(f.unselectAllBtn, &QToolButton::clicked, this, [this] { selectAll(false, false); });
    connect(f.stopChallengingBtn, &QPushButton::clicked, this, &LibotChallengeDlg::stopChallenging);
    connect(f.addOnlineBotBtn, &QToolButton::clicked, this, &LibotChallengeDlg::addOnlineBots);
    connect(f.okBtn, &QPushButton::clicked, this, &LibotChallengeDlg::challenge);
    connect(f.cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void LibotChallengeDlg::setupUI()
{
    activeBtns();
}

// Takes column and direction from the header, so the rows agree with the arrow the user sees.
void LibotChallengeDlg::sortByHeader()
{
    const QHeaderView* header = ui.tableView->horizontalHeader();
    model->sortTable(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

// Works out the button states and the message afresh from the bot and the list, so it can be
// called after any change and keeps no state of its own. The Challenge button is enabled exactly
// when no message applies.
void LibotChallengeDlg::activeBtns()
{
    Form& f = ui;
    // A missing bot counts as logged out, and one that is not logged in as not working; the
    // short-circuit keeps the calls off a null pointer.
    const bool loggedIn = bot && bot->isLoggedIn();
    const bool working = loggedIn && bot->challenge_isWorking();
    f.stopChallengingWidget->setVisible(working);
    const bool any = model->hasSelection();
    for (QToolButton* b : {f.upBtn, f.downBtn, f.delBtn}) b->setEnabled(any);
    QString message;
    // The first match wins. With a filled list, no login and nobody selected, the login message is
    // shown; the one about the selection appears only after the login.
    if (working) {
        message = tr("The bot has been challenging...");
    } else if (libotMng.challengeList.isEmpty()) {
        message = tr("Error: Player list is empty");
    } else if (!loggedIn) {
        message = tr("Error: The bot is not logged in yet");
    } else if (!libotMng.challenge_hasSelected()) {
        message = tr("Error: None player is selected");
    }
    f.okBtn->setEnabled(message.isEmpty());
    UiLib::showMsg(f.infoLabel, message, MsgType::error);
}

// Row numbers are collected before the first removal, because the list and the view change with
// each one. They are removed from the bottom up so that the numbers still waiting stay right: with
// rows 1 and 3, removing 1 first would turn the old row 3 into row 2.
void LibotChallengeDlg::removeHighlighted()
{
    QList<int> rows;
    for (const QModelIndex& i : ui.tableView->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        libotMng.challenge_remove(row);
        model->refresh();
    }
}

// Moves each highlighted row by one place and highlights it again at its new position. The saved
// numbers are needed because each move refreshes the model.
void LibotChallengeDlg::moveSelection(bool up)
{
    QList<int> rows;
    for (const QModelIndex& i : ui.tableView->selectionModel()->selectedRows()) rows << i.row();
    if (rows.isEmpty()) return;
    std::sort(rows.begin(), rows.end());
    // The row nearest the target edge goes first, so a block keeps its inner order. Moving rows 2
    // and 3 up takes 2 to 1, then 3 to 2; moving them down takes 3 to 4, then 2 to 3.
    if (!up) std::reverse(rows.begin(), rows.end());
    for (int row : rows) model->challengeList_move(row, up ? row - 1 : row + 1);
    QItemSelectionModel* selection = ui.tableView->selectionModel();
    selection->clearSelection();
    for (int row : rows) {
        const int moved = up ? row - 1 : row + 1;
        // A position outside the table has no row to highlight.
        if (moved < 0 || moved >= model->rowCount()) continue;
        // The index names column 0 only; the Rows flag widens it to the whole row.
        selection->select(model->index(moved, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The three buttons call this with (true, false) for everyone, (true, true) for those online and
// (false, false) to clear. The states are worked out again afterwards, since the Challenge button
// depends on the result.
void LibotChallengeDlg::selectAll(bool check, bool onlineOnly)
{
    libotMng.challenge_selectAll(check, onlineOnly);
    model->refresh();
    setupUI();
}

// The bot is stopped first, so that setupUI() already sees its new state when it decides about the
// strip and the Challenge button.
void LibotChallengeDlg::stopChallenging()
{
    if (bot) bot->challenge_stop();
    setupUI();
    model->refresh();
}

// Asks for speed and range, then starts the request and returns at once; the result comes in
// through replyFinished(). Cancelling leaves the values of the previous search as they were.
void LibotChallengeDlg::addOnlineBots()
{
    LibotAddOnlineBotDlg ask(this);
    if (prompts::runDialog(&ask) != QDialog::Accepted) return;
    // Kept in members because the form is gone by the time the reply arrives; the reply is
    // filtered by what they hold then.
    ask.getEloRange(speed, eloFrom, eloTo);
    // Created at the first search and then reused. The connection belongs inside this block: made
    // at every search, it would call the handler several times for one reply.
    if (!nam) {
        nam = new QNetworkAccessManager(this);
        connect(nam, &QNetworkAccessManager::finished, this, &LibotChallengeDlg::replyFinished);
    }
    // Base and path are joined without a separator, so the stored base has to end with a slash.
    const QString base = Settings::instance ? Settings::instance->lichess_bot_base_url : QString();
    QNetworkRequest request(QUrl(base + "api/bot/online"));
    if (!libotMng.caFile.isEmpty()) {
        // Starts from a copy of the default configuration, so other connections keep theirs. For
        // this request the certificates of the file replace the default authorities; they are not
        // added to them.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.setCaCertificates(QSslCertificate::fromPath(libotMng.caFile));
        request.setSslConfiguration(trusted);
    }
    QNetworkReply* reply = nam->get(request);
    // The mark by which replyFinished() recognises its own replies.
    reply->setProperty("challenge", QStringLiteral("challenge"));
}

// Reads the body as one JSON object per line and adds the bots that fit the last chosen speed and
// range. A line that does not parse to an object is passed over without losing the others.
void LibotChallengeDlg::replyFinished(QNetworkReply* reply)
{
    // Deletion waits for the event loop, so the reply can still be read below, and each early
    // return is covered too.
    reply->deleteLater();
    if (!reply->property("challenge").isValid()) return;
    const QByteArray body = reply->readAll();
    QList<LibotChallengeRecord> users;
    for (const QByteArray& piece : body.split('\n')) {
        Json::Value user;
        if (!libotjson::parseLine(piece, user) || !user.isObject()) continue;
        const QString name = libotjson::text(user, "username");
        // A name the service sent goes into request paths later: plain ones only.
        if (!libotjson::safeId(name)) continue;
        LibotChallengeRecord record;
        record.name = name;
        const std::string key = speed.toStdString();
        // The speed picks the rating: "blitz" leads to the member "rating" inside "blitz" inside
        // "perfs".
        const Json::Value& perf = libotjson::member(libotjson::member(user, "perfs"), key.c_str());
        // A bot without a numeric rating for this speed is still added, unfiltered and with the
        // record's initial elo. Otherwise both limits are inclusive: for 1500 to 2000, a rating of
        // 2000 stays and 2001 is dropped.
        if (libotjson::member(perf, "rating").isNumeric()) {
            const int rating = libotjson::number(perf, "rating");
            if (rating < eloFrom || rating > eloTo) continue;
            record.elo = rating;
        }
        users << record;
    }
    // All matches go over in one call, so the table is refreshed once, and not at all when nobody
    // fits.
    if (!users.isEmpty()) model->addNewUsers(users);
}

// Fills the caller's record from the widgets and closes the dialog; the challenging itself is not
// started here. With nobody selected it returns early and the dialog stays open.
void LibotChallengeDlg::challenge()
{
    Form& f = ui;
    param->names = libotMng.challenge_selectedList();
    if (param->names.isEmpty()) return;
    // Shuffles the copied names, so the order in the shared list and the table stays as it is.
    if (param->names.size() >= 2 && f.shuffleCheckBox->isChecked()) shuffle(param->names);
    // These words must match the ones loadParam() compares with, or the side would come back as
    // random.
    param->color = f.whiteRadioButton->isChecked() ? "white" : f.blackRadioButton->isChecked() ? "black" : "random";
    param->chess960 = f.chess960RadioButton->isChecked();
    param->repeat = f.repeatCheckBox->isChecked();
    param->rated = f.ratedCheckBox->isChecked();
    param->delay = f.delaySpinBox->value();
    param->timeout = f.timeoutSpinBox->value();
    param->time = f.initialTimeSpinBox->value();
    param->increment = f.incrementSpinBox->value();
    // The terms are also saved as settings. Names, colour and variant go only into the record.
    if (Settings* s = Settings::instance) {
        s->lichess_bot_challenge_send_rated = param->rated;
        s->lichess_bot_challenge_repeat = param->repeat;
        s->lichess_bot_challenge_delay = param->delay;
        s->lichess_bot_challenge_timeout = param->timeout;
        s->lichess_bot_challenge_time = param->time;
        s->lichess_bot_challenge_increment = param->increment;
        s->save();
    }
    // Comes last, so whoever sees the dialog accepted finds the record complete.
    accept();
}
