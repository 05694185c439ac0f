/*
 * Computes tournament statistics of the open database on a worker thread and shows them in a panel
 * that takes the place of the start form. Control passes from on_startBtn_clicked to compute,
 * which gathers the data with collectStats, lets the panel build its result and posts
 * computationEnded to the GUI thread. That thread alone changes state, which decides what is
 * visible; running is shared, and clearing it asks the task to stop. The task fills tourStats and
 * the panel reads it, so the panel's own work must end before a new task starts.
 */
#include "dbui/stats/dbstatswidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSqlDatabase>
#include <QVBoxLayout>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "board/scene/metatypes.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "gamedb/commentcursor.h"
#include "tourui/results/tourresultwidget.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

namespace {

// Above this many players the report computes neither Elo nor the crosstable.
constexpr int statsPlayerLimit = 1000;

}  // namespace

DbStatsWidget::DbStatsWidget(QWidget* parent) : DbStatsWidgetBase(parent)
{
    // Progress and messages are emitted on the task's thread and reach this one as queued signals,
    // whose argument types Qt must know beforehand.
    registerSceneMetaTypes();
    qRegisterMetaType<MsgType>("MsgType");
    buildForm();
    languageChange();
    connect(this, &DbStatsWidget::signalStatsProgress, this, [this](long long, const std::string& text) {
        assertGuiThread("DbStatsWidget::signalStatsProgress");
        ui.progressLabel->setText(QString::fromLatin1(text.c_str()));
    });
    connect(this, &DbStatsWidgetBase::signalAfterLoadingDb, this, &DbStatsWidget::slot_setupForChangingDb);
    setupWarning();
    setupUI();
}

DbStatsWidget::~DbStatsWidget()
{
    // The task is stopped and waited for first, since it uses both tourStats and the panel. The
    // panel is then deleted by hand: left to Qt's parent and child cleanup, it would go only after
    // tourStats.
    running = false;
    task.wait();
    // The panel's own job reads tourStats, which goes with this object.
    delete resultWidget;
    resultWidget = nullptr;
}

void DbStatsWidget::buildForm()
{
    resize(561, 304);
    // Painted as a white panel.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    ui.verticalLayout_2 = new QVBoxLayout(this);
    ui.verticalLayout_2->setObjectName("verticalLayout_2");
    ui.verticalLayout_2->setSpacing(0);
    ui.verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    // This form and the result panel share the outer layout. setupUI shows one of them at a time,
    // so the visible one gets the whole tab.
    ui.infoWidget = new QWidget(this);
    ui.infoWidget->setObjectName("infoWidget");
    auto* infoLayout = new QVBoxLayout(ui.infoWidget);
    infoLayout->addItem(new QSpacerItem(20, 70, QSizePolicy::Minimum, QSizePolicy::Expanding));

    const auto selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard;
    ui.warningLabel_2 = new QLabel(ui.infoWidget);
    ui.warningLabel_2->setObjectName("warningLabel_2");
    ui.warningLabel_2->setAlignment(Qt::AlignCenter);
    ui.warningLabel_2->setTextInteractionFlags(selectable);
    ui.warningLabel_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    infoLayout->addWidget(ui.warningLabel_2);

    ui.horizontalLayout_2 = new QHBoxLayout();
    ui.horizontalLayout_2->setObjectName("horizontalLayout_2");
    ui.horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.startBtn = new QPushButton(ui.infoWidget);
    ui.startBtn->setObjectName("startBtn");
    ui.horizontalLayout_2->addWidget(ui.startBtn);
    ui.horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.eloCheckBox = new QCheckBox(ui.infoWidget);
    ui.eloCheckBox->setObjectName("eloCheckBox");
    ui.eloCheckBox->setChecked(true);
    ui.horizontalLayout_2->addWidget(ui.eloCheckBox);
    ui.techCheckBox = new QCheckBox(ui.infoWidget);
    ui.techCheckBox->setObjectName("techCheckBox");
    ui.techCheckBox->setChecked(false);
    ui.horizontalLayout_2->addWidget(ui.techCheckBox);
    infoLayout->addLayout(ui.horizontalLayout_2);

    ui.progressLabel = new QLabel(ui.infoWidget);
    ui.progressLabel->setObjectName("progressLabel");
    ui.progressLabel->setAlignment(Qt::AlignCenter);
    ui.progressLabel->setMinimumWidth(100);
    ui.progressLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    infoLayout->addWidget(ui.progressLabel);

    ui.horizontalLayout_3 = new QHBoxLayout();
    ui.horizontalLayout_3->setObjectName("horizontalLayout_3");
    ui.horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui.warningLabel = new QLabel(ui.infoWidget);
    ui.warningLabel->setObjectName("warningLabel");
    QFont italic = ui.warningLabel->font();
    italic.setItalic(true);
    italic.setBold(false);
    ui.warningLabel->setFont(italic);
    ui.warningLabel->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    ui.warningLabel->setTextInteractionFlags(selectable);
    ui.horizontalLayout_3->addWidget(ui.warningLabel);
    ui.horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    infoLayout->addLayout(ui.horizontalLayout_3);

    infoLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    ui.verticalLayout_2->addWidget(ui.infoWidget);

    connect(ui.startBtn, &QPushButton::clicked, this, &DbStatsWidget::on_startBtn_clicked);
}

void DbStatsWidget::languageChange()
{
    ui.warningLabel_2->setText(tr("Calculate scores, create crosstable"));
    ui.eloCheckBox->setText(tr("Elo"));
    ui.eloCheckBox->setToolTip(tr("Calculate Elo for players, may take much time if their number is large"));
    ui.techCheckBox->setText(tr("Tech"));
    ui.techCheckBox->setToolTip(tr("Collect and display tech stats, may take much more time for big databases"));
    // The label is empty on the constructor's first call, which sets the warning itself
    // afterwards; later calls only translate a warning that is already there.
    if (!ui.warningLabel->text().isEmpty()) setupWarning();
    setupUI();
}

void DbStatsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) languageChange();
    DbStatsWidgetBase::changeEvent(event);
}

void DbStatsWidget::setupWarning()
{
    UiLib::showMsg(ui.warningLabel,
                   tr("Warning about this function:\n- Good for small databases containing only one typical "
                      "tournament\n- Maybe not suitable for normal databases\n- Large number (above several "
                      "hundreds) of players may take very long time\n- If players are over %1, it won't calculate "
                      "Elo nor create crosstable")
                       .arg(statsPlayerLimit),
                   MsgType::info);
}

// Brings the widgets in line with state, so each change of state is followed by a call. The
// options are locked during a computation because their values were read at its start.
void DbStatsWidget::setupUI()
{
    ui.startBtn->setText(state == computing ? tr("Stop") : tr("Start"));
    ui.eloCheckBox->setEnabled(state != computing);
    ui.techCheckBox->setEnabled(state != computing);
    ui.infoWidget->setVisible(state != shown);
    // The panel is null until the first Start.
    if (resultWidget) resultWidget->setVisible(state == shown);
}

void DbStatsWidget::slot_setupForChangingDb(bool loaded)
{
    assertGuiThread("DbStatsWidget::slot_setupForChangingDb");
    if (!loaded) return;
    resetForNewDb();
    setupWarning();
}

void DbStatsWidget::resetForNewDb()
{
    // The end report of the task waited for here may still be queued. It carries the current run
    // number but finds state idle, so it only clears the progress text.
    if (task.isRunning()) {
        running = false;
        task.wait();
    }
    state = idle;
    setupUI();
    ui.progressLabel->clear();
    setupWarning();
}

bool DbStatsWidget::couldCloseDown()
{
    // Read before the flag is cleared, so the answer tells whether a task was running at the time
    // of the call. Nothing is waited for: the task ends by itself, and computationEnded then sets
    // state back to idle.
    const bool idleNow = !task.isRunning();
    running = false;
    return idleNow;
}

void DbStatsWidget::stopAndWait()
{
    running = false;
    task.wait();
}

void DbStatsWidget::on_startBtn_clicked(bool)
{
    assertGuiThread("DbStatsWidget::on_startBtn_clicked");
    // A stopped task may still be ending; one computation at a time.
    if (state != computing && task.isRunning()) task.wait();
    // One button serves as Start and Stop. Stop makes state idle at once, before the task has
    // ended, which is why the wait above can be needed at the next Start.
    state = state == computing ? idle : computing;
    ui.progressLabel->clear();

    if (state == computing) {
        // The panel is made once and kept. It holds a pointer to tourStats, so later runs refill
        // the same object.
        if (!resultWidget) {
            resultWidget = new TourResultWidget(
                this, &tourStats,
                [this](long long step, const std::string& text) { emit signalStatsProgress(step, text); }, true);
            resultWidget->setObjectName("resultWidget");
            ui.verticalLayout_2->addWidget(resultWidget);
        } else {
            // The panel's own work over these statistics ends before the task refills them.
            resultWidget->settle();
        }
        resultWidget->hide();
        running = true;
        // The number travels with the task and comes back in computationEnded, where it tells this
        // run from a later one.
        const int run = ++runCount;
        const bool withTech = ui.techCheckBox->isChecked();
        const bool withElo = ui.eloCheckBox->isChecked();
        const QString source = mDb.connectionName();
        // The settings are read here: the task only computes.
        resultWidget->setStatsFlags(withElo);
        task.start([this, source, withTech, withElo, run]() { compute(source, withTech, withElo, run); });
    } else {
        // The task stops before its next game, or the report at its next check.
        running = false;
    }
    setupUI();
}

// Runs on the task's thread. It touches no state and leaves the change of view to
// computationEnded.
void DbStatsWidget::compute(const QString& sourceConnection, bool withTech, bool withElo, int run)
{
    emit signalStatsProgress(0, "Collecting data...");
    // A connection of this thread's own, cloned from the tab's.
    const QString name = uniqueConnectionName("DbStats");
    {
        // A connection may be used only on the thread that made it, hence the clone. Without a
        // source name db stays invalid, and collectStats reports that the database can't be read.
        QSqlDatabase db = sourceConnection.isEmpty() ? QSqlDatabase()
                                                     : QSqlDatabase::cloneDatabase(sourceConnection, name);
        if (db.isValid()) db.open();
        collectStats(withTech, db);
        db.close();
    }
    // Outside the block on purpose: Qt wants no QSqlDatabase object of that name left when the
    // connection is removed, and db is gone by here.
    QSqlDatabase::removeDatabase(name);

    if (running) resultWidget->_updateResult(withElo, &running);
    // One step reads whether a stop was asked for and leaves the flag cleared. If Stop came first,
    // the value is false and the run counts as not completed.
    const bool completed = running.exchange(false);
    if (!completed) emit signalStatsProgress(0, "");
    postToGui(this, [this, run, completed]() { computationEnded(run, completed); });
}

void DbStatsWidget::computationEnded(int run, bool completed)
{
    // A later Start owns the tab now.
    if (run != runCount) return;
    if (state != computing) {
        // Stopped by the user while the task was ending.
        ui.progressLabel->clear();
        return;
    }
    // A run that was cut short without the Stop button, for instance by couldCloseDown, goes back
    // to the start form.
    state = completed ? shown : idle;
    if (!completed) ui.progressLabel->clear();
    setupUI();
}

quorvel::ResultType DbStatsWidget::resultOf(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return resultOfText(utf8.constData(), static_cast<size_t>(utf8.size()));
}

quorvel::ResultType DbStatsWidget::resultOfText(const char* text, size_t length)
{
    // A null pointer becomes an empty view and so gives noresult. The comparison is exact: "*", an
    // empty text or "1-0" with a space in front are all unfinished games.
    const std::string_view t(text ? text : "", text ? length : 0);
    if (t == "1-0") return quorvel::ResultType::win;
    if (t == "0-1") return quorvel::ResultType::loss;
    if (t == "1/2-1/2" || t == "0.5-0.5" || t == "1/2" || t == "0.5") return quorvel::ResultType::draw;
    return quorvel::ResultType::noresult;
}

// Needs fieldSet filled beforehand. A missing column is read as NULL instead of being left out, so
// the positions stay fixed for collectStats: 0 ID, 1 Result, 2 FEN, 3 WhiteID, 4 BlackID, 5
// EventID, 6 SiteID.
QString DbStatsWidget::readingQuery() const
{
    // The games alone, only the columns read here: the names are read once
    // from their tables, not joined to every game.
    auto column = [this](const char* field) {
        return fieldSet.contains(QLatin1String(field)) ? QString::fromLatin1(field) : QStringLiteral("NULL");
    };
    return QString("SELECT ID, %1, %2, %3, %4, %5, %6 FROM Games")
        .arg(column("Result"), column("FEN"), column("WhiteID"), column("BlackID"), column("EventID"),
             column("SiteID"));
}

namespace {

// A statement on a connection's own handle, finalized when it goes.
class StatsStatement {
public:
    StatsStatement(sqlite3* handle, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        // With a null handle nothing is prepared and stmt stays null, so ready() has to be asked
        // before next().
        if (handle && sqlite3_prepare_v2(handle, text.constData(), text.size(), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    }
    ~StatsStatement() { sqlite3_finalize(stmt); }
    // A copy would finalize the same statement a second time.
    StatsStatement(const StatsStatement&) = delete;
    StatsStatement& operator=(const StatsStatement&) = delete;

    bool ready() const { return stmt != nullptr; }
    bool next() { return sqlite3_step(stmt) == SQLITE_ROW; }
    // Must be asked before the value is read, as SQLite may convert the column while reading it.
    // number() gives 0 for NULL, which could not be told from an ID of 0.
    bool isNull(int column) const { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }
    sqlite3_int64 number(int column) const { return sqlite3_column_int64(stmt, column); }
    // The view points into SQLite's own memory and holds only until the next step or the
    // statement's end; what has to last is copied, as the player names are. The length is asked
    // for after the text, since fetching the text may convert the value.
    std::string_view text(int column) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return t ? std::string_view(t, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string_view();
    }

private:
    sqlite3_stmt* stmt = nullptr;
};

// Row numbers of a table by ID: a plain array when the IDs are about as
// dense as a table's own keys, else a hash.
class RowIndex {
public:
    // The row number of an ID is its place in the order of these calls. The use is in three
    // stages: add every ID, seal once, then find.
    void add(sqlite3_int64 id) { ids.push_back(id); }
    void seal()
    {
        if (ids.empty()) return;
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        lowest = *low;
        const auto n = static_cast<sqlite3_int64>(ids.size());
        // 1000 IDs from 1 to 5000 span 4999, below 4 * 1000 + 4096 = 8096, and get an array of
        // 5000 numbers. The two IDs 1 and 1000000 span 999999, far above 4104, and go to the hash.
        if (*high - lowest < 4 * n + 4096) {
            dense.assign(static_cast<size_t>(*high - lowest + 1), -1);
            for (size_t i = 0; i < ids.size(); ++i) dense[static_cast<size_t>(ids[i] - lowest)] = static_cast<int32_t>(i);
        } else {
            for (size_t i = 0; i < ids.size(); ++i) sparse.emplace(ids[i], static_cast<int32_t>(i));
        }
        // Assigning a new vector gives the memory back; clear() would keep it for the rest of the
        // pass.
        ids = std::vector<sqlite3_int64>();
    }
    // -1 when no row has the ID.
    int32_t find(sqlite3_int64 id) const
    {
        if (!dense.empty()) {
            // IDs outside the array's range are answered before the subtraction is used as an
            // index. Gaps inside the range hold -1 from the fill in seal.
            if (id < lowest || id - lowest >= static_cast<sqlite3_int64>(dense.size())) return -1;
            return dense[static_cast<size_t>(id - lowest)];
        }
        auto it = sparse.find(id);
        return it == sparse.end() ? -1 : it->second;
    }

private:
    std::vector<sqlite3_int64> ids;
    sqlite3_int64 lowest = 0;
    std::vector<int32_t> dense;
    std::unordered_map<sqlite3_int64, int32_t> sparse;
};

}  // namespace

void DbStatsWidget::collectStats(bool withTech, QSqlDatabase& db)
{
    using quorvel::Side;
    tourStats.resetAllStats();
    processedGameCnt = 0;
    fieldSet.clear();
    if (db.isOpen()) extractGameTableInfo(db);
    // The one pass over the games reads the driver's handle straight: a
    // million rows through the driver's row copies take twice as long.
    const bool readable = db.isOpen() && fieldSet.contains(QStringLiteral("ID"));
    // The statement is local, so it is finalized on every return from here, before compute closes
    // the connection. A null handle leaves it not ready, which covers a closed database and a
    // table without ID in one check.
    StatsStatement games(readable ? getHandle(db) : nullptr, readingQuery());
    if (!games.ready()) {
        emit signalMessage(tr("Error: can't read the database"), MsgType::error);
        return;
    }
    // The comments in one pass beside the games: a query a game read the
    // whole table for every game.
    std::unique_ptr<kelbo::CommentCursor> comments;
    if (withTech) comments = std::make_unique<kelbo::CommentCursor>(db);
    kelbo::GameComments gameComments;

    // Only games whose event, site and players all have their rows count:
    // the tallies and the crosstable go by those names.
    const bool byEvent = fieldSet.contains(QStringLiteral("EventID"));
    const bool bySite = fieldSet.contains(QStringLiteral("SiteID"));
    const bool byWhite = fieldSet.contains(QStringLiteral("WhiteID"));
    const bool byBlack = fieldSet.contains(QStringLiteral("BlackID"));
    RowIndex events, sites, players;
    // Filled in step with players.add, so the row number that players.find returns is also the
    // index of the name.
    std::vector<std::string> names;   // by row of Players
    auto readRows = [&db](const char* sql, const std::function<void(StatsStatement&)>& take) {
        StatsStatement rows(getHandle(db), QString::fromLatin1(sql));
        if (!rows.ready()) return false;
        while (rows.next()) take(rows);
        return true;
    };
    // The short circuit skips a table whose column Games does not have. A table that is needed but
    // can't be read stops the whole collection, as no game could be matched to it.
    const bool joinable =
        (!byEvent || readRows("SELECT ID FROM Events", [&events](StatsStatement& r) { events.add(r.number(0)); }))
        && (!bySite || readRows("SELECT ID FROM Sites", [&sites](StatsStatement& r) { sites.add(r.number(0)); }))
        && (!(byWhite || byBlack) || readRows("SELECT ID, Name FROM Players", [&](StatsStatement& r) {
               players.add(r.number(0));
               names.emplace_back(r.text(1));
           }));
    if (!joinable) {
        emit signalMessage(tr("Error: can't read the database"), MsgType::error);
        return;
    }
    events.seal();
    sites.seal();
    players.seal();
    // The game's row in the table, or false when the game has none.
    auto rowOf = [&games](bool by, int column, const RowIndex& index, int32_t& row) {
        row = -1;
        // Without the column the game passes with row -1. With it, a NULL or an ID that has no row
        // in the table rejects the game.
        if (!by) return true;
        if (games.isNull(column)) return false;
        row = index.find(games.number(column));
        return row >= 0;
    };

    // A player's record by his row in Players: the names are unique there.
    struct Known {
        const std::string* name = nullptr;
        quorvel::TourPlayer* player = nullptr;   // null for the empty name
    };
    static const std::string noName;
    // Sized once by the number of player rows and filled on first use, so a player's name is
    // looked up in playerMap once however many games he has.
    std::vector<Known> known(names.size());
    auto playerOf = [&](int32_t row) -> Known {
        if (row < 0) return Known{&noName, nullptr};
        Known& k = known[static_cast<size_t>(row)];
        if (k.name) return k;
        const std::string& name = names[static_cast<size_t>(row)];
        k.name = &name;
        if (!name.empty()) {
            auto at = tourStats.playerMap.find(name);
            if (at == tourStats.playerMap.end()) {
                tourStats.playerNames.insert(name);
                at = tourStats.playerMap.emplace(name, quorvel::TourPlayer(name)).first;
            }
            // Both pointers lead into playerMap and are kept for the whole pass, so its elements
            // have to stay where they are while others are added.
            k = {&at->first, &at->second};
        }
        return k;
    };

    // The finished games by their players' rows, for the crosstable: only a
    // report small enough to have one needs it.
    struct Played {
        int32_t white, black;
        quorvel::ResultType result;
    };
    std::vector<Played> played;

    int64_t rows = 0;
    while (running && games.next()) {
        int32_t whiteRow, blackRow, row;
        if (!rowOf(byEvent, 5, events, row) || !rowOf(bySite, 6, sites, row) || !rowOf(byWhite, 3, players, whiteRow)
            || !rowOf(byBlack, 4, players, blackRow))
            continue;
        // Counts the games that passed the row checks, finished or not. The shared number moves in
        // steps of 1024: with 3000 such games it shows 1024, then 2048, and 3000 after the loop.
        if (++rows % 1024 == 0) processedGameCnt = rows;
        const std::string_view resultText = games.text(1);
        const quorvel::ResultType result = resultOfText(resultText.data(), resultText.size());
        if (result == quorvel::ResultType::noresult) continue;
        // Indexed by quorvel::Side: black 0, white 1.
        const Known sides[2] = {playerOf(blackRow), playerOf(whiteRow)};

        quorvel::EngineTechStats tech[2];
        if (withTech) {
            for (int sd = 0; sd < 2; sd++) {
                if (!sides[sd].player) continue;
                // Starts from the player's totals so far. This game's values are added to the
                // copy, which is stored back in engineStatsMap below.
                if (const quorvel::EngineTechStats* had = tourStats.getStats(*sides[sd].name)) tech[sd] = *had;
            }
            if (comments) {
                gameComments.clear();
                comments->commentsOf(static_cast<int>(games.number(0)), gameComments);
                const std::string_view fen = games.text(2);
                const size_t at = fen.find(" b");
                const bool blackFirst = at != std::string_view::npos && at > 0;
                const int first = static_cast<int>(blackFirst ? Side::black : Side::white);
                for (const auto& [ply, text] : gameComments) {
                    if (ply < 0) continue;
                    if (text.empty()) continue;
                    quorvel::Hist hist;
                    quorvel::BoardCore::_parseComment(text, hist);
                    if (hist.engineScores.empty()) continue;
                    const quorvel::EngineScore& eval = hist.engineScores.front();
                    // A comment with neither nodes nor a score is left out entirely, so that
                    // moveCount counts only moves that have engine data.
                    if (eval.nodes == 0 && !eval.hasScore()) continue;
                    // Even plies belong to the side that moved first. With black first, first is
                    // 0: ply 0 goes to index 0, black, and ply 1 to 1 - 0 = 1, white.
                    quorvel::EngineTechStats& side = tech[ply % 2 == 0 ? first : 1 - first];
                    side.nodeTotal += eval.nodes;
                    side.depthTotal += eval.depth;
                    // Divided as a floating-point number so that fractions are kept: a time of
                    // 2500 adds 2.5.
                    side.timeTotal += eval.time / 1000.0;
                    side.moveCount++;
                }
            }
        }

        for (int sd = 0; sd < 2; sd++) {
            quorvel::TourPlayer* player = sides[sd].player;
            if (!player) continue;
            player->gameCount++;
            const bool white = sd == static_cast<int>(Side::white);
            // The last two branches turn White's result into the player's own. For a win, true ==
            // true makes White a winner and true == false makes Black a loser; for a loss, false
            // == false makes Black the winner.
            if (result == quorvel::ResultType::draw) player->drawCount++;
            else if ((result == quorvel::ResultType::win) == white) player->winCount++;
            else player->lossCount++;
            if (withTech) {
                tech[sd].gameCount++;
                tourStats.engineStatsMap[*sides[sd].name] = tech[sd];
            }
        }
        played.push_back({whiteRow, blackRow, result});
    }
    processedGameCnt = rows;
    // A stopped pass has only part of the games, so neither the crosstable nor the Elo is worked
    // out from it.
    if (!running) return;

    if (tourStats.playerMap.size() <= quorvel::TourStats::fullReportPlayers) {
        // The crosstable entries of a pair of players by their rows, White's first.
        struct PairEntries {
            quorvel::ScoreDetail *c1, *c2;
            quorvel::MatchDetail *d1, *d2;
        };
        // Keeps each pair's entries at hand, so the name keys are built and looked up once a pair
        // and not once a game. The pointers rely on the tables keeping their entries in place as
        // more are added.
        std::unordered_map<quint64, PairEntries> pairs;
        tourStats.editCrossTables([&](auto& cross, auto& details) {
            for (const Played& g : played) {
                const std::string& white = *playerOf(g.white).name;
                const std::string& black = *playerOf(g.black).name;
                // These games go by name. A row of -1 would turn into all one bits in the pair
                // key, and for a player against himself both name keys would be equal and the two
                // entries the same one.
                if (g.white < 0 || g.black < 0 || g.white == g.black) {
                    quorvel::TourStats::addCrossScoreTable(white, black, g.result, cross, details);
                    continue;
                }
                // White's row fills the upper half and Black's the lower: rows 2 and 5 give 2 *
                // 4294967296 + 5 = 8589934597. With the colours reversed the key differs, but the
                // entries found are the same ones, swapped.
                const quint64 pairKey = (static_cast<quint64>(g.white) << 32) | static_cast<quint64>(g.black);
                auto it = pairs.find(pairKey);
                if (it == pairs.end()) {
                    const std::string key1 = white + "-" + black, key2 = black + "-" + white;
                    it = pairs.emplace(pairKey, PairEntries{&cross[key1], &cross[key2], &details[key1], &details[key2]})
                             .first;
                }
                const PairEntries& e = it->second;
                quorvel::TourStats::addCrossScore(g.result, *e.c1, *e.c2, *e.d1, *e.d2);
            }
        });
    }
    // Comes last, when the players' tallies and any crosstable entries are complete.
    tourStats.setupAllElos();
}
