// The test-suite tables over the manager: the model tester's checks, the
// engine columns appearing with the first answer, the check boxes fixed
// during a run, and the colours of the cells.
#include <QAbstractItemModelTester>
#include <QColor>

#include <gtest/gtest.h>

#include "common/settingsfixture.h"
#include "tools/testsuite/testsuitemng.h"
#include "tools/testsuite/testsuitemodels.h"

namespace {

// Sets up three positions and three engine names in testSuiteMng and checks what the two table
// models make of them. The models take their content from that shared manager, so a test writes
// answers into its records, sets resultCnt and calls reset before reading cells. The positions
// differ on purpose: one has a best move, one an avoid move and one neither. Two of the names
// differ in case alone, which makes ties when sorting by name.
class SuiteModels : public qvgtest::SettingsFixture {
protected:
    // The base part runs first because the next step already uses settings.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        settings->testsuite_bestmoveMode = true;
        const QString fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
        testSuiteMng.variant = quorvel::ChessVariant::standard;
        testSuiteMng.clearRecordList();
        testSuiteMng.loadData_EPD({fen + " bm e4; id \"a\";", fen + " am d4; id \"b\";", fen + " id \"c\";"});
        testSuiteMng.setEngineNameVec({"sf", "SF", "other"});
        testSuiteMng.startTesting(true);
    }
    // Undoes the set-up before the base part is torn down: the run status, the records and the
    // engine names all go back to an idle, empty manager.
    void TearDown() override
    {
        testSuiteMng.status = 0;
        testSuiteMng.clearRecordList();
        testSuiteMng.setEngineNameVec({});
        SettingsFixture::TearDown();
    }
    // Writes lap 0 of one engine and does not touch resultCnt, so the caller has to set that to
    // the number of answers given.
    void answer(int record, int engine, bool correct, int correctCount = 0)
    {
        auto& res = testSuiteMng.records[record]->engineResultMap[engine].results;
        res.resize(1);
        res[0].computed = true;
        res[0].correct = correct;
        res[0].correctCount = correctCount;
    }
};

}  // namespace

TEST_F(SuiteModels, DetailTable)
{
    TestSuiteDetailTableModel model;
    // In Warning mode a broken model rule is logged as a warning and does not by itself fail the
    // test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);   // no answer yet
    EXPECT_EQ(model.data(model.index(1, 3), Qt::DisplayRole).toString(), "d4 (am)");
    EXPECT_EQ(model.data(model.index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    // Row 2 has neither a best nor an avoid move, and its cells get a half-transparent red
    // background.
    EXPECT_EQ(model.data(model.index(2, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0, 88));

    answer(0, 0, true);
    answer(0, 1, false, 2);
    answer(0, 2, false);
    testSuiteMng.resultCnt = 3;
    // The answers were written past the model, so reset is needed before it shows them. The
    // columns then go from 4 to 7, one more for each engine, and column 5 belongs to engine 1.
    model.reset();
    ASSERT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "SF");
    EXPECT_EQ(model.data(model.index(0, 4), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    // A wrong answer with a correctCount above 0 is magenta and reads "hit"; without such a count
    // it is red.
    EXPECT_EQ(model.data(model.index(0, 5), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkMagenta));
    EXPECT_EQ(model.data(model.index(0, 6), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(model.data(model.index(0, 5), Qt::DisplayRole).toString().startsWith("No, hit,"));

    // The check boxes are fixed while a run goes.
    testSuiteMng.status = 1;
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    // Status 1 blocks the check box and status 2 frees it again; the change must reach the
    // record's active flag.
    testSuiteMng.status = 2;
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(testSuiteMng.records[0]->active);
    EXPECT_FALSE(model.setData(model.index(0, 1), "x", Qt::EditRole));
    EXPECT_FALSE(model.index(3, 0).isValid());
}

TEST_F(SuiteModels, ResultTableSorts)
{
    TestSuiteResultTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    answer(0, 2, true);
    answer(1, 0, false);
    testSuiteMng.resultCnt = 2;
    // Column 1 holds the correct count and column 2 the failed count. "other" leads with 1
    // correct; "sf" and "SF" tie at 0, and the one failure of "sf" puts it ahead.
    model.sort(1, Qt::DescendingOrder);
    model.reset();
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "other");
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toInt(), 1);
    // Descending ties: by failed count, then by name, then by index.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), "sf");
    EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toString(), "SF");
    // Column 3 or above changes nothing.
    model.sort(3, Qt::AscendingOrder);
    // sortColumn is static, so the chosen column belongs to the class and not to this model
    // object.
    EXPECT_EQ(TestSuiteResultTableModel::sortColumn, 1);
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), "other");
    // By plain character codes "SF" would come before "sf". Here the engine with index 0 stays
    // ahead of the one with index 1.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), "sf");
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toString(), "SF");
}
