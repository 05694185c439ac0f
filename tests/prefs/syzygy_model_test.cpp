// The table of Syzygy tables: texts, colours and alignment by status, the
// headers, and each sort key with its ties, over the registry's own list.
#include <QColor>

#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"
#include "common/guiapp.h"
#include "prefs/syzygy/egtbfiletablemodel.h"

namespace {

using Tablebase::SyzygyInfo;

void setRecords(const std::vector<SyzygyInfo>& records)
{
    std::unique_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    Tablebase::syzygyInfoVec = records;
}

std::vector<std::string> recordNames()
{
    std::shared_lock<std::shared_mutex> lock(Tablebase::syzygyRegistryMutex());
    std::vector<std::string> names;
    for (const SyzygyInfo& info : Tablebase::syzygyInfoVec) names.push_back(info.name);
    return names;
}

class SyzygyModel : public testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        savedColumn = EgtbFileTableModel::sortColumn;
        savedAscending = EgtbFileTableModel::sortAscending;
    }
    void TearDown() override
    {
        setRecords({});
        EgtbFileTableModel::sortColumn = savedColumn;
        EgtbFileTableModel::sortAscending = savedAscending;
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.data(model.index(row, column), role);
    }
    EgtbFileTableModel model;
    int savedColumn = 0;
    bool savedAscending = false;
};

TEST_F(SyzygyModel, EmptyRegistryHasNoRows)
{
    setRecords({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 5);
    // Of no model: false; beyond the records: nothing.
    EXPECT_EQ(model.data(QModelIndex(), Qt::DisplayRole), QVariant(false));
    setRecords({{"KQvK", 0x10001, 80}});
    const QModelIndex last = model.index(0, 0);
    setRecords({});
    EXPECT_FALSE(model.data(last, Qt::DisplayRole).isValid());
}

// Texts and colours by status: one row per kind of table.
TEST_F(SyzygyModel, TextsAndColoursByStatus)
{
    const QColor darkRed(128, 0, 0);
    const struct {
        int32_t status;
        const char* type;
        const char* checksum;
        QVariant background;    // of every cell
        QVariant foreground0;   // column 0
        QVariant foreground4;   // column 4
    } cases[] = {
        {0x10001, "wdl dtz", "", QVariant(), QVariant(), QVariant()},
        {0x10001 | 0x60006, "wdl dtz", "Good", QVariant(), QVariant(), QColor(Qt::darkGreen)},
        {0x10001 | 0x6 | 0xA0000, "wdl dtz", "failed dtz", QColor(Qt::red), QColor(Qt::white), QColor(Qt::white)},
        {0x10001 | 0xA | 0x60000, "wdl dtz", "failed wdl ", QColor(Qt::red), QColor(Qt::white), QColor(Qt::white)},
        {0x10001 | 0xA | 0xA0000, "wdl dtz", "failed wdl failed dtz", QColor(Qt::red), QColor(Qt::white),
         QColor(Qt::white)},
        {0x10000, "? dtz", "", darkRed, QColor(Qt::white), QColor(Qt::white)},
        {0x1, "wdl ?", "", darkRed, QColor(Qt::white), QColor(Qt::white)},
        {0x0, "? ?", "", darkRed, QColor(Qt::white), QColor(Qt::white)},
        // Reset cleared the checked bit: the failure still colours the row.
        {0x10001 | 0x80000, "wdl dtz", "", QColor(Qt::red), QColor(Qt::white), QColor(Qt::white)},
        // A DTM file is no part of the type text.
        {0x10101, "wdl dtz", "", QVariant(), QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(c.status, 16).toStdString());
        setRecords({{"KRPvKR", c.status, 1234567}});
        EXPECT_EQ(cell(0, 0).toString(), "KRPvKR");
        EXPECT_EQ(cell(0, 1), QVariant(5));
        EXPECT_EQ(cell(0, 2).toString(), c.type);
        EXPECT_EQ(cell(0, 3).toString(), "1,234,567");
        EXPECT_EQ(cell(0, 4).toString(), c.checksum);
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(cell(0, column, Qt::StatusTipRole).toString(), c.checksum);
            EXPECT_EQ(cell(0, column, Qt::BackgroundRole), c.background) << column;
        }
        EXPECT_EQ(cell(0, 0, Qt::ForegroundRole), c.foreground0);
        EXPECT_EQ(cell(0, 4, Qt::ForegroundRole), c.foreground4);
    }
    EXPECT_EQ(cell(0, 1, Qt::TextAlignmentRole), QVariant(130));
    EXPECT_EQ(cell(0, 3, Qt::TextAlignmentRole), QVariant(130));
    EXPECT_FALSE(cell(0, 0, Qt::TextAlignmentRole).isValid());
    EXPECT_FALSE(cell(0, 0, Qt::ToolTipRole).isValid());
}

TEST_F(SyzygyModel, Headers)
{
    const char* titles[] = {"Name", "Men", "Type", "Size", "Checksum"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(model.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), titles[i]);
    EXPECT_FALSE(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(model.headerData(41, Qt::Vertical, Qt::DisplayRole).toString(), "42");
}

// Each key with its ties; descending reverses keys and ties alike.
TEST_F(SyzygyModel, SortKeysAndTies)
{
    const std::vector<SyzygyInfo> records = {
        {"KRvKN", 0x10001, 500},     {"KQvK", 0x10001 | 0xA, 80}, {"KRvK", 0x10001, 80},
        {"KQvKQ", 0x1, 500},         {"KBvK", 0x10101, 80},       {"KNvKP", 0x10001 | 0x60006, 200},
        {"KQ", 0x10001, 80},
    };
    const struct {
        int column;
        bool ascending;
        std::vector<std::string> order;
    } cases[] = {
        {0, true, {"KBvK", "KNvKP", "KQ", "KQvK", "KQvKQ", "KRvK", "KRvKN"}},
        {0, false, {"KRvKN", "KRvK", "KQvKQ", "KQvK", "KQ", "KNvKP", "KBvK"}},
        {1, true, {"KQ", "KBvK", "KQvK", "KRvK", "KNvKP", "KQvKQ", "KRvKN"}},
        {1, false, {"KRvKN", "KQvKQ", "KNvKP", "KRvK", "KQvK", "KBvK", "KQ"}},
        // 0x1, then 0x10001 by length and name, then 0x10101.
        {2, true, {"KQvKQ", "KQ", "KQvK", "KRvK", "KNvKP", "KRvKN", "KBvK"}},
        // Equal sizes by length, then name: KQvK before KRvK.
        {3, true, {"KQ", "KBvK", "KQvK", "KRvK", "KNvKP", "KQvKQ", "KRvKN"}},
        {3, false, {"KRvKN", "KQvKQ", "KNvKP", "KRvK", "KQvK", "KBvK", "KQ"}},
        // Verdict bits as a number: none, then WDL failed (0xA), then both good.
        {4, true, {"KQ", "KBvK", "KRvK", "KQvKQ", "KRvKN", "KQvK", "KNvKP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.ascending ? " up" : " down"));
        setRecords(records);
        model.sort(c.column, c.ascending);
        EXPECT_EQ(recordNames(), c.order);
        EXPECT_EQ(EgtbFileTableModel::sortColumn, c.column);
        EXPECT_EQ(EgtbFileTableModel::sortAscending, c.ascending);
    }

    // Column 5 keeps both the state and the order; sort() uses the state.
    setRecords(records);
    model.sort(1, false);
    const std::vector<std::string> byMenDown = recordNames();
    model.sort(5, true);
    EXPECT_EQ(recordNames(), byMenDown);
    EXPECT_EQ(EgtbFileTableModel::sortColumn, 1);
    EXPECT_FALSE(EgtbFileTableModel::sortAscending);
    setRecords(records);
    model.sort();
    EXPECT_EQ(recordNames(), byMenDown);
    // The view's own request changes nothing.
    setRecords(records);
    model.QAbstractItemModel::sort(0, Qt::AscendingOrder);
    EXPECT_EQ(recordNames().front(), "KRvKN");
}

}  // namespace
