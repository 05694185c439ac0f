#include "dbui/stats/dbstatswidget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <QVariant>

#include <mutex>

#include "board/scene/metatypes.h"
#include "core/base/types.h"
#include "core/board/boardcore.h"
#include "tourui/results/tourresultwidget.h"
#include "uikit/jobs/guithread.h"
#include "uikit/lib/uilib.h"

namespace {

// Above this many players the report computes neither Elo nor the crosstable.
constexpr int statsPlayerLimit = 1000;

}  // namespace

DbStatsWidget::DbStatsWidget(QWidget* parent) : DbStatsWidgetBase(parent)
{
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

void DbStatsWidget::setupUI()
{
    ui.startBtn->setText(state == computing ? tr("Stop") : tr("Start"));
    ui.eloCheckBox->setEnabled(state != computing);
    ui.techCheckBox->setEnabled(state != computing);
    ui.infoWidget->setVisible(state != shown);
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
    state = state == computing ? idle : computing;
    ui.progressLabel->clear();

    if (state == computing) {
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
        const int run = ++runCount;
        const bool withTech = ui.techCheckBox->isChecked();
        const bool withElo = ui.eloCheckBox->isChecked();
        const QString source = mDb.connectionName();
        task.start([this, source, withTech, withElo, run]() { compute(source, withTech, withElo, run); });
    } else {
        // The task stops before its next game, or the report at its next check.
        running = false;
    }
    setupUI();
}

void DbStatsWidget::compute(const QString& sourceConnection, bool withTech, bool withElo, int run)
{
    emit signalStatsProgress(0, "Collecting data...");
    // A connection of this thread's own, cloned from the tab's.
    const QString name = uniqueConnectionName("DbStats");
    {
        QSqlDatabase db = sourceConnection.isEmpty() ? QSqlDatabase()
                                                     : QSqlDatabase::cloneDatabase(sourceConnection, name);
        if (db.isValid()) db.open();
        collectStats(withTech, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);

    if (running) resultWidget->updateResult(withElo, false, &running);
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
    state = completed ? shown : idle;
    if (!completed) ui.progressLabel->clear();
    setupUI();
}

quorvel::ResultType DbStatsWidget::resultOf(const QString& text)
{
    if (text == QLatin1String("1-0")) return quorvel::ResultType::win;
    if (text == QLatin1String("0-1")) return quorvel::ResultType::loss;
    if (text == QLatin1String("1/2-1/2") || text == QLatin1String("0.5-0.5") || text == QLatin1String("1/2") ||
        text == QLatin1String("0.5"))
        return quorvel::ResultType::draw;
    return quorvel::ResultType::noresult;
}

QString DbStatsWidget::readingQuery() const
{
    // Only what is read here: the joins stay, the move columns are not copied out.
    auto column = [this](const char* name, const char* field) {
        return fieldSet.contains(QLatin1String(field)) ? QString::fromLatin1(name)
                                                       : QString("NULL AS %1").arg(QLatin1String(name));
    };
    return QString("SELECT GID, %1, %2, %3, %4 FROM (%5)")
        .arg(column("White", "WhiteID"), column("Black", "BlackID"), column("Result", "Result"),
             column("FEN", "FEN"), queryString);
}

void DbStatsWidget::collectStats(bool withTech, QSqlDatabase& db)
{
    using quorvel::Side;
    tourStats.resetAllStats();
    processedGameCnt = 0;
    fieldSet.clear();
    queryString.clear();
    if (db.isOpen()) extractGameTableInfo(db);
    QSqlQuery games(db);
    games.setForwardOnly(true);
    if (queryString.isEmpty() || !fieldSet.contains(QStringLiteral("ID")) || !games.exec(readingQuery())) {
        emit signalMessage(tr("Error: can't read the database"), MsgType::error);
        return;
    }
    QSqlQuery comments(db);
    const bool commentsReady = withTech && comments.prepare("SELECT * FROM Comments WHERE GameID = ?");
    comments.setForwardOnly(true);

    int64_t rows = 0;
    while (running && games.next()) {
        if (++rows % 1024 == 0) processedGameCnt = rows;
        const quorvel::ResultType result = resultOf(games.value(3).toString());
        if (result == quorvel::ResultType::noresult) continue;
        // Indexed by quorvel::Side: black 0, white 1.
        const std::string names[2] = {games.value(2).toString().toStdString(),
                                      games.value(1).toString().toStdString()};

        quorvel::EngineTechStats tech[2];
        if (withTech) {
            for (int sd = 0; sd < 2; sd++) {
                if (names[sd].empty()) continue;
                if (const quorvel::EngineTechStats* known = tourStats.getStats(names[sd])) tech[sd] = *known;
            }
            if (commentsReady) comments.bindValue(0, games.value(0));
            if (commentsReady && comments.exec()) {
                const bool blackFirst = games.value(4).toString().indexOf(QLatin1String(" b")) > 0;
                const int first = static_cast<int>(blackFirst ? Side::black : Side::white);
                const int plyIndex = comments.record().indexOf("Ply");
                const int commentIndex = comments.record().indexOf("Comment");
                while (comments.next()) {
                    const int ply = comments.value(plyIndex).toInt();
                    if (ply < 0) continue;
                    const QString text = comments.value(commentIndex).toString();
                    if (text.isEmpty()) continue;
                    quorvel::Hist hist;
                    quorvel::BoardCore::_parseComment(text.toStdString(), hist);
                    if (hist.engineScores.empty()) continue;
                    const quorvel::EngineScore& eval = hist.engineScores.front();
                    if (eval.nodes == 0 && !eval.hasScore()) continue;
                    quorvel::EngineTechStats& side = tech[ply % 2 == 0 ? first : 1 - first];
                    side.nodeTotal += eval.nodes;
                    side.depthTotal += eval.depth;
                    side.timeTotal += eval.time / 1000.0;
                    side.moveCount++;
                }
            }
        }

        for (int sd = 0; sd < 2; sd++) {
            const std::string& name = names[sd];
            if (name.empty()) continue;
            tourStats.playerNames.insert(name);
            auto it = tourStats.playerMap.find(name);
            if (it == tourStats.playerMap.end()) it = tourStats.playerMap.emplace(name, quorvel::TourPlayer(name)).first;
            quorvel::TourPlayer& player = it->second;
            player.gameCount++;
            const bool white = sd == static_cast<int>(Side::white);
            if (result == quorvel::ResultType::draw) player.drawCount++;
            else if ((result == quorvel::ResultType::win) == white) player.winCount++;
            else player.lossCount++;
            if (withTech) {
                tech[sd].gameCount++;
                tourStats.engineStatsMap[name] = tech[sd];
            }
        }

        std::lock_guard<std::mutex> lock(tourStats.mutex);
        quorvel::TourStats::addCrossScoreTable(names[1], names[0], result, tourStats.crossTable,
                                               tourStats.matchDetailMap);
    }
    processedGameCnt = rows;
    if (running) tourStats.setupAllElos();
}
