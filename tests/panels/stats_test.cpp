// Engine statistics: JSON tables, text lines and Lc0 move statistics of the
// main game's engines, fed through the UCI parser of an engine without a
// process (a scripted engine's lines).
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <json/reader.h>

#include <gtest/gtest.h>

#include <memory>

#include "common/formchild.h"
#include "engine/uci/uciengine.h"
#include "game/base/timecontroller.h"
#include "game/model/gameconfig.h"
#include "panelhost.h"
#include "panels/stats/jsontablemodel.h"
#include "panels/stats/jsontablewidget.h"
#include "panels/stats/lctablemodel.h"
#include "panels/stats/statswidget.h"

namespace {

using quorvel::EngineScoreType;

// Parses in two steps, from text to Json::Value and from there to the table. A fatal assertion
// can't stand in a function that returns a value, so a text that doesn't parse marks the test
// failed with the reader's message and the function still goes on.
quorvel::ExtJsonTable tableOf(const std::string& json)
{
    Json::Value value;
    std::string errors;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(json.data(), json.data() + json.size(), &value, &errors)) << errors;
    quorvel::ExtJsonTable table;
    table.parse(value);
    return table;
}

TEST(StatsJsonTable, CellsAndHeadersOfAHeaderlessTable)
{
    qvgtest::ensureGuiApp();
    // The rows hold three, two and one cells, so the column count of 3 comes from the widest row.
    // The last number doesn't fit into 32 bits and has to come through as a 64-bit value.
    const auto table = tableOf(R"({"table":{"rows":[[1, 2.5, "x"], [true, null], [12345678901234]]}})");
    JsonTableModel model;
    model.setJsonData(table);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 3);
    // Without a header the columns are lettered from A, and the rows get no header text.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "A");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "B");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "C");
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    const QVariant one = model.data(model.index(0, 0), Qt::DisplayRole);
    EXPECT_EQ(one.type(), QVariant::LongLong);
    EXPECT_EQ(one.toLongLong(), 1);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toDouble(), 2.5);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).type(), QVariant::Double);
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "x");
    // A boolean, a null and a cell past the end of its shorter row give an invalid QVariant, not a
    // text such as "true".
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DisplayRole).isValid());   // true
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DisplayRole).isValid());   // null
    EXPECT_FALSE(model.data(model.index(1, 2), Qt::DisplayRole).isValid());   // missing
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toLongLong(), 12345678901234LL);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());

    const auto named = tableOf(R"({"table":{"name":"t","header":["move","n"],"rows":[["e4",3],["d4",9],["c4",5]]}})");
    JsonTableWidget widget;
    widget.setJsonData(named);
    EXPECT_EQ(widget.model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "n");
    EXPECT_EQ(widget.height(), qvgtest::formChild<QTableView>(widget, "tableView")->minimumHeight());
    // Moving the sort indicator reorders the model itself, as row 0 is read from the model and not
    // through the view. Column n holds 3, 9 and 5, so ascending order puts e4 (3) first and
    // descending order d4 (9).
    qvgtest::formChild<QTableView>(widget, "tableView")->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(widget.model->data(widget.model->index(0, 0), Qt::DisplayRole).toString(), "e4");
    qvgtest::formChild<QTableView>(widget, "tableView")->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(widget.model->data(widget.model->index(0, 0), Qt::DisplayRole).toString(), "d4");
    // A new table is sorted by the view's indicator at once.
    widget.setJsonData(named);
    // Descending order is still set, so the rows are d4 (9), c4 (5) and e4 (3). In the order of
    // the JSON text row 2 would be c4.
    EXPECT_EQ(widget.model->data(widget.model->index(2, 0), Qt::DisplayRole).toString(), "e4");
}

// Puts a game between an engine and a human into the host window. A test feeds lines to the
// engine's parser and then calls the widget's event handler itself, so it decides when the widget
// learns of them.
class StatsTest : public panelhost::PanelHostFixture {
protected:
    void SetUp() override
    {
        PanelHostFixture::SetUp();
        quorvel::Config config;
        config.name = "Fake <i>engine</i>";
        engine = std::make_unique<quorvel::UciEngine>(config);
        human = std::make_unique<quorvel::Human>("hm::Human");
        quorvel::TimeControllerRecord tc;
        tc.timeController.setup(quorvel::TimeControlMode::depth, 5, 60, 0, 0.5);
        // The game gets plain pointers to the players, which stay owned by this fixture.
        own.reset(new quorvel::Game(quorvel::ChessVariant::standard, quorvel::GameType::normal, 1, 4242,
                                    engine.get(), human.get(), tc, 0, 0, quorvel::GameConfig(),
                                    quorvel::GameCallback()));
        engine->updateBoard();
        engine->setState(quorvel::PlayerState::playing);
        window.game = own.get();
    }
    void TearDown() override
    {
        // The window's pointer is cleared before the game goes, so it isn't left pointing to a
        // deleted object. The players are detached and the game deleted while both player objects
        // still exist; they go only with the fixture.
        window.game = nullptr;
        own->deattachPlayer(quorvel::Side::black);
        own->deattachPlayer(quorvel::Side::white);
        own.reset();
        PanelHostFixture::TearDown();
    }
    void feed(const std::string& line) { engine->parseLine(line); }

    // Walks the layout from top to bottom and takes the labels, skipping the tables. The tests
    // rely on the order: the engine's name comes first and the block of text lines last, so last()
    // reads the text lines.
    QStringList labelTexts(StatsWidget& widget)
    {
        QStringList out;
        for (int i = 0; i < widget.contentsLayout()->count(); ++i)
            if (auto label = qobject_cast<QLabel*>(widget.contentsLayout()->itemAt(i)->widget()))
                out << label->text();
        return out;
    }
    int tableCount(StatsWidget& widget)
    {
        int n = 0;
        for (int i = 0; i < widget.contentsLayout()->count(); ++i)
            n += qobject_cast<JsonTableWidget*>(widget.contentsLayout()->itemAt(i)->widget()) ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so own stands after the players it points to.
    std::unique_ptr<quorvel::UciEngine> engine;
    std::unique_ptr<quorvel::Human> human;
    std::unique_ptr<quorvel::Game> own;
};

TEST_F(StatsTest, TablesAndTextLinesOfTheMainGamesEngine)
{
    StatsWidget widget;
    const int id = engine->getIdNumber();
    // The JSON object sits in the middle of the info line, so the parser has to find where it ends
    // and leave "nodes 5" out of it.
    feed(R"(info depth 1 json {"table":{"rows":[[1, 2.5, "x"], [true]]}} nodes 5)");
    widget.onEval(id, EngineScoreType::newLine, -1);
    EXPECT_EQ(widget.contentsLayout()->count(), 0);   // only texts and tables count
    widget.onEval(id, EngineScoreType::json, -1);
    // No info string has come yet, so the label for the text lines is there but empty.
    EXPECT_EQ(labelTexts(widget), (QStringList{"<b>Fake &lt;i&gt;engine&lt;/i&gt;:</b>", ""}));
    EXPECT_EQ(tableCount(widget), 1);   // the unnamed table has no caption

    feed(R"(info depth 2 json {"table":{"name":"a<b>","header":["move","n"],"rows":[["e4",3]]}} nodes 9)");
    feed("info string first <b>x</b> & more");
    feed("info string second");
    // A text event redraws the tables as well: the second table and its caption show up although
    // no json event followed them. Tables add up, so the first one stays.
    widget.onEval(id, EngineScoreType::textLine, -1);
    const QStringList texts = labelTexts(widget);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "<b>Fake &lt;i&gt;engine&lt;/i&gt;:</b>");
    EXPECT_EQ(texts[1], "<i>a&lt;b&gt;:</i>");
    // Each line gets "* " in front and a break behind. The text has to be escaped before the
    // breaks are added, or the breaks themselves would be shown as text.
    EXPECT_EQ(texts[2], "* first &lt;b&gt;x&lt;/b&gt; &amp; more<br/>* second<br/>");
    EXPECT_EQ(tableCount(widget), 2);
    // The rendered label shows the mark-up as text.
    auto label = qobject_cast<QLabel*>(widget.contentsLayout()->itemAt(widget.contentsLayout()->count() - 2)->widget());
    ASSERT_NE(label, nullptr);
    // In rich text an unescaped "<b>" would be taken as formatting, which is why the lines above
    // must arrive escaped.
    EXPECT_EQ(label->textFormat(), Qt::RichText);

    // A player of neither side, or no playable game, keeps the contents.
    feed("info string third");
    // The engine already holds the third line here; it is the widget that turns the event down.
    widget.onEval(human->getIdNumber() + 1000, EngineScoreType::textLine, -1);
    EXPECT_FALSE(labelTexts(widget).last().contains("third"));
    own->setState(quorvel::GameState::stopped);
    widget.onEval(id, EngineScoreType::textLine, -1);
    EXPECT_FALSE(labelTexts(widget).last().contains("third"));
    own->setState(quorvel::GameState::none);
    // A change of players rebuilds the contents without an engine's id, so the line held back
    // until now appears at once.
    widget.onCustomEvent({CustomEventType::playersChanged, 0, QString()});
    EXPECT_TRUE(labelTexts(widget).last().contains("third"));
}

TEST_F(StatsTest, ABurstOfOutputGivesOneMoreRebuildWhenItsTimeIsUp)
{
    StatsWidget widget;
    const int id = engine->getIdNumber();
    // The rebuild counters are indexed by the numeric value of the event type.
    const auto texts = static_cast<size_t>(EngineScoreType::textLine);
    const auto tables = static_cast<size_t>(EngineScoreType::json);
    feed(R"(info depth 1 json {"table":{"rows":[[1]]}} nodes 5)");
    feed("info string line 0");

    // The first line of each kind shows at once; the rest of the burst waits.
    for (int i = 1; i <= 20; i++) {
        feed("info string line " + std::to_string(i));
        widget.onEval(id, EngineScoreType::textLine, -1);
        widget.onEval(id, EngineScoreType::json, -1);
    }
    EXPECT_EQ(widget.rebuildsByType[texts], 1);
    EXPECT_EQ(widget.rebuildsByType[tables], 1);
    EXPECT_TRUE(labelTexts(widget).last().contains("line 1<br/>"));
    EXPECT_FALSE(labelTexts(widget).last().contains("line 20"));

    ASSERT_TRUE(qvgtest::waitFor([&] { return widget.rebuildsByType[texts] == 2; }, 2000));
    // The wait ends at the second rebuild. Spinning on shows that no third one follows, as it
    // would if each event of the burst had its own timer.
    qvgtest::spin(60);
    EXPECT_EQ(widget.rebuildsByType[texts], 2);
    EXPECT_EQ(widget.rebuildsByType[tables], 2);
    EXPECT_TRUE(labelTexts(widget).last().contains("line 20"));
    EXPECT_EQ(tableCount(widget), 1);

    // Once the burst is over a single line shows at once again.
    feed("info string line 21");
    widget.onEval(id, EngineScoreType::textLine, -1);
    EXPECT_EQ(widget.rebuildsByType[texts], 3);
    EXPECT_TRUE(labelTexts(widget).last().contains("line 21"));

    // Output that waits for a game which has meanwhile stopped is dropped.
    widget.onEval(id, EngineScoreType::textLine, -1);
    own->setState(quorvel::GameState::stopped);
    qvgtest::spin(60);
    EXPECT_EQ(widget.rebuildsByType[texts], 3);
    own->setState(quorvel::GameState::none);
}

TEST_F(StatsTest, Lc0FieldsGiveOneColumnEach)
{
    feed("info depth 3 multipv 1 score cp 21 nodes 100 pv e2e4 e7e5");
    // The move statistics come as info strings. The numbers without a label, such as (322 ) and (+
    // 2), get no column of their own, and the line for d2d4 has no Q field.
    feed("info string e2e4 (322 ) N:     123 (+ 2) (P: 10.52%) (Q:  0.01234)");
    feed("info string d2d4 (293 ) N:      99 (+ 1) (P:  9.11%)");
    engine->lc0RawMapProcessing();
    std::mutex mutex;
    quorvel::EvalRecord record;
    engine->cloneEvalRecordTo(record);
    LcTableModel model;
    EXPECT_EQ(model.columnCount(), 0);
    // The model is handed the addresses of the mutex and the record. Both are declared before it
    // and so outlive it.
    model.setRecord(&mutex, &record);
    // The columns are the move and the fields found in either line: N, P and Q, though only e2e4
    // has a Q.
    ASSERT_EQ(model.columnCount(), 4);
    ASSERT_EQ(model.rowCount(), 2);
    const QStringList headers = {model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                                 model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                                 model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                                 model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString()};
    EXPECT_EQ(headers, (QStringList{"move", "N", "P", "Q"}));
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2");
    // The test doesn't count on an order of the moves: d4 is the row of d2d4 and 1 - d4 the other
    // one.
    int d4 = model.data(model.index(0, 0), Qt::DisplayRole).toString() == "d2d4" ? 0 : 1;
    EXPECT_EQ(model.data(model.index(d4, 0), Qt::DisplayRole).toString(), "d2d4");
    EXPECT_EQ(model.data(model.index(d4, 1), Qt::DisplayRole).toString().trimmed(), "99");
    EXPECT_FALSE(model.data(model.index(d4, 3), Qt::DisplayRole).isValid());   // no Q for d4
    EXPECT_EQ(model.data(model.index(1 - d4, 3), Qt::DisplayRole).toString().trimmed(), "0.01234");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::BackgroundRole).isValid());
    // Of the two rows only the second has a background of its own, which sets neighbouring rows
    // apart.
    EXPECT_TRUE(model.data(model.index(1, 1), Qt::BackgroundRole).isValid());
    // An index outside the two rows gives an invalid value instead of a read past the end of the
    // record.
    EXPECT_FALSE(model.data(model.index(5, 1), Qt::DisplayRole).isValid());
}

}  // namespace
