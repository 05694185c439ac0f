// The PQL tab over real database files: its found IDs against the landed
// search's, the controls during a game search, stopping, the samples of
// each variant, the main-board sample, exports for pgn-extract and the
// help page.
#include <atomic>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include "app/dialogs/nullwindowservices.h"
#include "cellcounter.h"
#include "board/scene/scenebasic.h"
#include "common/promptrecorder.h"
#include "core/board/boardcore.h"
#include "core/board/boardfactory.h"
#include "dbui/query/sqlpqlwidget.h"
#include "dbui/tables/dbtablemodel.h"
#include "pql/pqldb.h"
#include "queryfixture.h"
#include "tables_testdb.h"

using querytest::queryWaitFor;

namespace {

// The PQL tab with the states its controls took.
class PqlTabHarness : public querytest::QueryTabHarness<SqlPQLWidget> {
public:
    PqlTabHarness()
    {
        // Connected after the tab's own handler, so it sees the controls as set.
        QObject::connect(&tab, &SqlPQLWidget::signalUpdateUI_PQL, &tab, [this](bool enabled) {
            controls.push_back({enabled, child<QPushButton>("execPQLBtn")->isEnabled() &&
                                             child<QTextEdit>("pqlTextEdit")->isEnabled()});
        });
    }
    bool open(const std::string& path, const QString& key = QString())
    {
        return QueryTabHarness::open(path, "PqlQuery", key);
    }
    bool hasMessage(const QString& text) const
    {
        for (const auto& m : messages)
            if (m.first == text) return true;
        return false;
    }
    // Types the query, clicks Run and waits for the search's last word.
    bool search(const QString& text)
    {
        messages.clear();
        child<QTextEdit>("pqlTextEdit")->setPlainText(text);
        child<QPushButton>("execPQLBtn")->click();
        return queryWaitFor([this] {
            for (const auto& m : messages)
                if (m.first == "Searching aborted!" || m.first.startsWith("Completed searching.") ||
                    m.first.startsWith("Error: "))
                    return true;
            return false;
        });
    }
    // Waits until the table shows every found record.
    bool resultShown()
    {
        DbTableModel* model = tab.resultModel();
        const int found = static_cast<int>(tab.foundIds().size());
        return queryWaitFor([model, found] { return model->isRowCountKnown() && model->rowCount() == found; });
    }
    // Each report of the controls: the state told, the state the form took.
    std::vector<std::pair<bool, bool>> controls;
};

// The landed search of a file, run on the calling thread.
std::set<int> queryLandedIds(const std::string& path, const QString& text)
{
    kelbo::PqlSearch search;
    if (!search.openDatabase(QString::fromStdString(path), QString())) return {};
    search.searchPosition(text);
    return search.foundIds();
}

// A main board scene whose shown board stands at a FEN.
class QueryBoardScene : public SceneBasic {
public:
    explicit QueryBoardScene(const std::string& fen) : SceneBasic(boardPurposeMain)
    {
        quorvel::BoardCore* board = quorvel::createBoard(quorvel::ChessVariant::standard);
        board->newGame(fen);
        setShowBoard(board);
    }
    void createGame(quorvel::ChessVariant, CreateGameType, QString, quorvel::GameType, int) override {}
    void autoSaveGame() override {}
    void updateSpecialString() override {}
    void updateAllBubbles() override {}
    void tryMove(PieceG*, int, int) override {}
};

class QueryMainWindow : public NullWindowServices {
public:
    SceneBasic* mainScene() override { return scene; }
    SceneBasic* scene = nullptr;
};

class QueryPqlTab : public querytest::QueryFixture {
protected:
    void TearDown() override
    {
        WindowServices::instance = nullptr;
        querytest::QueryFixture::TearDown();
    }
    std::string gameDb(int games, unsigned seed, int maxPlies)
    {
        const std::string path = dir.file("games" + std::to_string(seed) + ".kelbo.db3");
        EXPECT_TRUE(querytest::queryBuildGameDb(dir, path, games, seed, maxPlies));
        return path;
    }
};

}  // namespace

TEST_F(QueryPqlTab, FoundIdsEqualTheLandedSearchAndTheTableShowsThem)
{
    const std::string db = gameDb(300, 11, 80);
    PqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    const QString queries[] = {
        "// castled short\n{K[g1], R[f1], <}",
        "N[c3] and n[c6]",
        "Q = 0 and q = 0",
        "fen[rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1]",
    };
    bool someButNotAll = false;
    for (const QString& q : queries) {
        ASSERT_TRUE(h.search(q)) << q.toStdString();
        EXPECT_TRUE(h.lastMessage().startsWith("Completed searching. #results: ")) << h.lastMessage().toStdString();
        const std::set<int> landed = queryLandedIds(db, q);
        EXPECT_EQ(h.tab.foundIds(), landed) << q.toStdString();
        someButNotAll = someButNotAll || (!landed.empty() && landed.size() < 300);
        if (landed.empty()) continue;
        ASSERT_TRUE(h.resultShown()) << q.toStdString();
        const QVector<qint64> shown = h.tab.resultModel()->ids();
        EXPECT_EQ(std::set<int>(shown.begin(), shown.end()), landed);
        EXPECT_EQ(h.tab.shownQueryText(), h.main.reader.queryString + " WHERE pqlInResultSet(g.ID)");
        EXPECT_EQ(h.tab.getRecordNumber(), static_cast<int>(landed.size()));
    }
    EXPECT_TRUE(someButNotAll);
}

// The found games' first page is read once per shown column, to size it to
// its contents; hidden columns, the moves and the rows not in yet are not.
TEST_F(QueryPqlTab, AResultSizesEachShownColumnOnceToItsFirstPage)
{
    const std::string db = gameDb(300, 11, 80);
    PqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    auto* view = h.child<QTableView>("pqlTableView");
    QAbstractItemDelegate* const delegate = view->itemDelegate();
    CellCounter counter;
    view->setItemDelegate(&counter);
    // Every game has its white king.
    ASSERT_TRUE(h.search("K = 1"));
    ASSERT_TRUE(h.resultShown());
    view->setItemDelegate(delegate);
    DbTableModel* model = h.tab.resultModel();
    ASSERT_GT(model->rowCount(), DbTableModel::pageSize);
    EXPECT_GE(expectShownColumnsSizedOnce(*view, *model, counter, DbTableModel::pageSize), 3);
}

TEST_F(QueryPqlTab, TheControlsAreOffDuringAGameSearch)
{
    PqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb(200, 12, 40)));
    ASSERT_TRUE(h.search("P[e4]"));
    ASSERT_EQ(h.controls.size(), 2u);
    EXPECT_EQ(h.controls[0], std::make_pair(false, false));
    EXPECT_EQ(h.controls[1], std::make_pair(true, true));
    EXPECT_TRUE(h.child<QComboBox>("sampleComboBox")->isEnabled());
    EXPECT_TRUE(h.child<QPushButton>("clearPQLBtn")->isEnabled());
}

TEST_F(QueryPqlTab, StopGivesSearchingAbortedAndKeepsTheIdsFound)
{
    const int games = 4000;
    PqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb(games, 13, 4)));
    // Every game matches at its first position; the stop comes with the
    // early display (more than 200 found), on the searching thread.
    std::atomic<bool> stopped{false};
    QObject::connect(
        &h.tab, &SqlPQLWidget::signalShowQuery_PQL, &h.tab,
        [&h, &stopped] {
            if (!stopped.exchange(true)) h.tab.isRunning = false;
        },
        Qt::DirectConnection);
    ASSERT_TRUE(h.search("K"));
    EXPECT_EQ(h.lastMessage(), "Searching aborted!");
    EXPECT_TRUE(h.hasMessage("Searching aborted!"));
    const std::set<int> kept = h.tab.foundIds();
    EXPECT_GT(kept.size(), 200u);
    EXPECT_LT(kept.size(), static_cast<size_t>(games));
    EXPECT_GE(*kept.begin(), 1);
    EXPECT_LE(*kept.rbegin(), games);
    // The controls came back; the found IDs stay for the table and export.
    ASSERT_FALSE(h.controls.empty());
    EXPECT_EQ(h.controls.back(), std::make_pair(true, true));
    EXPECT_EQ(h.tab.foundIds(), kept);
}

TEST_F(QueryPqlTab, SampleListsFollowTheDatabasesVariant)
{
    struct Case {
        const char* variant;
        int samples;
        QString first;
    } cases[] = {
        {"standard", 11, "Three Black Queens"},
        {"chess960", 11, "Three Black Queens"},
        {"xiangqi", 12, "White has from 10 pieces and black has under 5"},
    };
    const std::string base = gameDb(3, 14, 10);
    for (const Case& c : cases) {
        const std::string db = dir.file(std::string(c.variant) + ".kelbo.db3");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(base), QString::fromStdString(db)));
        ASSERT_TRUE(querytest::queryExec(db, QString("UPDATE Info SET Value = '%1' WHERE Name = 'Variant'").arg(c.variant)));
        PqlTabHarness h;
        ASSERT_TRUE(h.open(db));
        auto box = h.child<QComboBox>("sampleComboBox");
        ASSERT_EQ(box->count(), c.samples + 1) << c.variant;
        EXPECT_EQ(box->itemText(0), "-Select a sample query in PQL-");
        EXPECT_EQ(box->itemText(1), c.first);
        EXPECT_EQ(box->itemText(c.samples), "Find the current main board");
        EXPECT_EQ(box->itemText(c.samples - 1), "Find pattern: defending King, shifted around");
        EXPECT_EQ(SqlPQLWidget::sampleTexts(quorvel::string2ChessVariant(c.variant)).size(), c.samples);
    }
}

TEST_F(QueryPqlTab, TheMainBoardSampleWithAndWithoutABoard)
{
    const std::string db = gameDb(20, 15, 20);
    PqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    auto box = h.child<QComboBox>("sampleComboBox");
    auto editor = h.child<QTextEdit>("pqlTextEdit");
    const int last = box->count() - 1;

    // No main window, then a window without a board tab.
    box->setCurrentIndex(last);
    EXPECT_EQ(editor->toPlainText(), "// Find the current main board\n");
    QueryMainWindow window;
    WindowServices::instance = &window;
    box->setCurrentIndex(0);
    box->setCurrentIndex(last);
    EXPECT_EQ(editor->toPlainText(), "// Find the current main board\n");

    // A board at the start position: every game passes through it.
    QueryBoardScene scene(quorvel::getOriginFen(quorvel::ChessVariant::standard));
    window.scene = &scene;
    box->setCurrentIndex(0);
    box->setCurrentIndex(last);
    const QString fen = QString::fromStdString(scene.getShowBoard()->getFen(false, false));
    EXPECT_EQ(editor->toPlainText(), "// Find the current main board\nfen[" + fen + "]");
    ASSERT_TRUE(h.search(editor->toPlainText()));
    EXPECT_EQ(h.tab.foundIds().size(), 20u);
    EXPECT_TRUE(queryWaitFor([box] { return box->currentIndex() == 0; }, 10000));
}

TEST_F(QueryPqlTab, ReportsParseErrorsAndCountsNothingBeforeASearch)
{
    PqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb(20, 16, 20)));
    EXPECT_EQ(h.tab.getRecordNumber(), 0);
    ASSERT_TRUE(h.search("(Q"));
    EXPECT_EQ(h.lastMessage(), "Error: missing close bracket");

    ASSERT_TRUE(h.search("K"));
    ASSERT_TRUE(h.resultShown());
    EXPECT_EQ(h.tab.getRecordNumber(), 20);
    h.child<QPushButton>("clearPQLBtn")->click();
    EXPECT_EQ(h.tab.getRecordNumber(), 0);
    // An empty editor starts nothing.
    h.messages.clear();
    h.child<QPushButton>("execPQLBtn")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.messages.empty());
}

TEST_F(QueryPqlTab, SearchesAnEpdDatabase)
{
    const std::string db = dir.file("positions.epd.db3");
    ASSERT_TRUE(pqltest::makeEpdDb(db, {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
                                        "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3", "",
                                        "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6"}));
    PqlTabHarness h;
    ASSERT_TRUE(h.open(db));
    ASSERT_TRUE(h.search("P[e4]"));
    EXPECT_EQ(h.tab.foundIds(), (std::set<int>{1, 4}));
    EXPECT_TRUE(h.controls.empty() || h.controls.back().first);
    ASSERT_TRUE(h.resultShown());
    EXPECT_EQ(h.tab.shownQueryText(), "SELECT * FROM EPD WHERE pqlInResultSet(EID)");
    EXPECT_EQ(h.tab.resultModel()->record(0).value("EID").toInt(), 1);
}

TEST_F(QueryPqlTab, ExportsTheFoundGamesOnAWorker)
{
    QVG_REQUIRE_PROGRAM("pgn-extract", extract);
    PqlTabHarness h;
    ASSERT_TRUE(h.open(gameDb(60, 17, 40)));
    h.tab.saveAs(QString::fromStdString(dir.file("none.pgn")), QString());
    ASSERT_TRUE(queryWaitFor([&h] { return !h.messages.empty(); }));
    EXPECT_EQ(h.lastMessage(), "Error: cannot export, data empty");

    ASSERT_TRUE(h.search("N[c3]"));
    const size_t found = h.tab.foundIds().size();
    ASSERT_GT(found, 0u);
    auto exported = [&h](const std::string& path) {
        h.messages.clear();
        h.tab.saveAs(QString::fromStdString(path), QString());
        return queryWaitFor([&h] { return !h.messages.empty() && !h.messages.back().first.endsWith("..."); });
    };
    const std::string pgn = dir.file("found.PGN");
    ASSERT_TRUE(exported(pgn));
    EXPECT_EQ(h.lastMessage(), "Export completed");
    EXPECT_EQ(gamedbtest::pgnExtractCount(extract, pgn), static_cast<int>(found));
    ASSERT_TRUE(exported(dir.file("found.txt")));
    EXPECT_EQ(h.lastMessage(), "Error: cannot export");
}

// Found games of an encrypted database exported into a new database are
// keyed as their source is, and its stored key is stored for the new file.
TEST_F(QueryPqlTab, AKeyedDatabasesFoundGamesGoOutKeyed)
{
    QVG_REQUIRE_PROGRAM("sqlcipher", cipher);
    const QString key = "pql \"key\"";
    const std::string db = dir.file("keyed.kelbo.db3");
    ASSERT_TRUE(querytest::queryBuildGameDb(dir, db, 30, 17, 40, key));
    settings->storeEncryptKey(QString::fromStdString(db), key);
    PqlTabHarness h;
    ASSERT_TRUE(h.open(db, key));
    ASSERT_TRUE(h.search("N[c3]"));
    const size_t found = h.tab.foundIds().size();
    ASSERT_GT(found, 0u);
    const QString out = QString::fromStdString(dir.file("found.kelbo.db3"));
    h.messages.clear();
    h.tab.saveAs(out, QString());
    ASSERT_TRUE(queryWaitFor([&h] { return h.hasMessage("Export completed") || h.hasMessage("Error: cannot export"); }));
    EXPECT_EQ(h.lastMessage(), "Export completed");
    EXPECT_EQ(tablestest::shell(cipher, out, "SELECT count(*) FROM Games", key).out, QString::number(found));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3")) << "written in clear";
    ASSERT_TRUE(queryWaitFor([&] { return settings->getEncryptKey(out) == key; }));
}

TEST_F(QueryPqlTab, TheHelpButtonOpensTheHelpPage)
{
    PqlTabHarness h;
    qvgtest::PromptRecorder recorder;
    QString title, page;
    recorder.onDialog = [&](QDialog* dialog) {
        title = dialog->windowTitle();
        if (auto text = dialog->findChild<QPlainTextEdit*>("helpTextEdit")) page = text->toPlainText();
        return int(QDialog::Rejected);
    };
    h.child<QToolButton>("pqlHelpBtn")->click();
    ASSERT_EQ(recorder.count(prompts::Kind::dialog), 1);
    EXPECT_EQ(title, "PQL Help");
    EXPECT_TRUE(page.contains("Position Query Language (PQL)"));
    EXPECT_TRUE(page.contains("EBNF"));
    EXPECT_TRUE(page.contains("{K[g1], P[f2, g2], R[e2], B[e3], #}"));
    EXPECT_TRUE(page.contains("Q != 0"));
}

// "Edit board" asks the window's board editor for a position and puts its
// FEN into the query: after the query's text on a line of its own, alone
// when there is none; a cancelled editor changes nothing.
TEST_F(QueryPqlTab, EditBoardPutsTheEditedPositionIntoTheQuery)
{
    class EditingWindow : public NullWindowServices {
    public:
        QString editPositionFen() override
        {
            ++asked;
            return answer;
        }
        QString answer;
        int asked = 0;
    } window;
    WindowServices::instance = &window;
    PqlTabHarness h;
    auto* button = h.child<QToolButton>("editBoardBtn");
    auto* query = h.child<QTextEdit>("pqlTextEdit");
    ASSERT_TRUE(button->isEnabled());
    const QString fen = "4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1";
    const struct {
        QString before, answer, after;
    } cases[] = {
        {"", fen, fen},
        {"  // castled kings\n\n", fen, "// castled kings\n" + fen},
        {"K[g1]", "", "K[g1]"},
    };
    for (const auto& c : cases) {
        query->setPlainText(c.before);
        window.answer = c.answer;
        button->click();
        EXPECT_EQ(query->toPlainText(), c.after) << c.before.toStdString();
    }
    EXPECT_EQ(window.asked, 3);
}

// The search read through the window's clone, made on the interface thread,
// from a thread of its own; now its connection is cloned, used and closed on
// the search's thread, for every database the tab is given.
TEST_F(QueryPqlTab, TheSearchsConnectionBelongsToTheSearchsThread)
{
    const std::string first = gameDb(40, 5, 40);
    const std::string second = gameDb(60, 6, 40);
    PqlTabHarness h;
    ASSERT_TRUE(h.open(first));
    ASSERT_TRUE(h.tab.mDb.isOpen());
    QThread* search = h.tab.mDb.driver()->thread();
    EXPECT_NE(search, QThread::currentThread());
    EXPECT_EQ(h.main.reader.mDb.driver()->thread(), QThread::currentThread());
    for (const std::string& db : {first, second}) {
        SCOPED_TRACE(db);
        if (db == second) ASSERT_TRUE(h.open(db));
        ASSERT_TRUE(h.search("P > 6"));
        EXPECT_EQ(h.tab.foundIds(), queryLandedIds(db, "P > 6"));
        EXPECT_FALSE(h.tab.foundIds().empty());
        ASSERT_TRUE(h.resultShown());
        EXPECT_EQ(h.tab.mDb.driver()->thread(), search);
        EXPECT_EQ(QFileInfo(h.tab.mDb.databaseName()).fileName(), QFileInfo(QString::fromStdString(db)).fileName());
    }
}
