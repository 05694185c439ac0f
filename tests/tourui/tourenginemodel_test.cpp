// The engine list of the tournament and combination dialogs: which
// configurations it lists, its shared sort, and the drag records it writes
// and reads back.
#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QPoint>

#include <memory>

#include <gtest/gtest.h>

#include "common/guiapp.h"
#include "core/base/enums.h"
#include "engine/config/config.h"
#include "engine/configs/configmng.h"
#include "tourui/model/tourenginemodel.h"

using quorvel::Config;
using quorvel::configMng;

namespace {

// Checks the engine list against a small set of configurations held in the global configMng. The
// fixture refills that set before each test with three engines and one combination, and resets the
// static sort column and order that the model instances share. The tests then fill models through
// the constructor, updateConfigList, addConfig or a drop, sort them, and compare the row order
// that names() reads from top to bottom. Without the resets, one test's configurations or sort
// would carry over into the next.
Config* addEngine(const std::string& name, int elo, quorvel::Protocol protocol = quorvel::Protocol::uci)
{
    auto* config = new Config();
    config->name = name;
    config->fullName = name;
    config->protocol = protocol;
    config->command = "/usr/games/stockfish";
    config->detailsPending = false;
    config->elo = elo;
    configMng.insert(config, true);
    // The result is looked up by name, so callers get the entry the manager holds under that name.
    return configMng.get(name);
}

class TourEngineModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvgtest::ensureGuiApp();
        quorvel::chessVariant = quorvel::ChessVariant::standard;
        configMng.clear();
        // These are static members, so a sort done by an earlier test would otherwise still apply
        // here.
        TourEngineModel::sortColumn = 0;
        TourEngineModel::sortOrder = Qt::AscendingOrder;
        // beta and gamma share an Elo of 2000 so that an Elo sort has a tie to settle; Alpha
        // stands apart at 2500.
        addEngine("beta", 2000);
        addEngine("Alpha", 2500);
        addEngine("gamma", 2000);
        auto* mix = new Config();
        mix->name = mix->fullName = "combo";
        mix->protocol = quorvel::Protocol::mix;
        mix->detailsPending = false;
        // The combination refers to its members by name, and both names are already in the manager
        // at this point.
        quorvel::MixConfig a, b;
        a.name = "beta";
        b.name = "gamma";
        mix->mixType = quorvel::MixType::random;
        mix->engines = { a, b };
        ASSERT_TRUE(configMng.insert(mix, true));
    }
    void TearDown() override { configMng.clear(); }

    static std::vector<std::string> names(const TourEngineModel& model)
    {
        std::vector<std::string> list;
        for (int row = 0; row < model.rowCount(); ++row) list.push_back(model.getEngineName(row));
        return list;
    }
};

TEST_F(TourEngineModelTest, ListsCombinationsUnlessAskedNotTo)
{
    TourEngineModel all(nullptr, true);
    EXPECT_EQ(all.rowCount(), 4);
    EXPECT_TRUE(all.isExist("combo"));
    // With false the constructor leaves the list empty; updateConfigList then brings in the three
    // engines and still leaves the combination out.
    TourEngineModel members(nullptr, false);
    EXPECT_EQ(members.rowCount(), 0);
    members.updateConfigList(true);
    EXPECT_EQ(members.rowCount(), 3);
    EXPECT_FALSE(members.isExist("combo"));
    EXPECT_FALSE(members.isExist("ALPHA"));   // exact names only
    EXPECT_EQ(members.getEngineName(-1), "");
    // Row 3 is one past the last of three rows; like -1, it gives an empty name instead of reading
    // out of range.
    EXPECT_EQ(members.getEngineName(3), "");
    EXPECT_EQ(members.columnCount(), 5);
}

TEST_F(TourEngineModelTest, SortsByNameWithoutCaseAndByEloWithNameTies)
{
    TourEngineModel model(nullptr, false);
    model.updateConfigList(true);
    model.sortTable(3, Qt::AscendingOrder);
    EXPECT_EQ(names(model), (std::vector<std::string>{ "Alpha", "beta", "gamma" }));
    model.sortTable(4, Qt::DescendingOrder);
    // The tie follows the sort direction too: descending puts 2500 first, then gamma before beta
    // among the two at 2000.
    EXPECT_EQ(names(model), (std::vector<std::string>{ "Alpha", "gamma", "beta" }));
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toInt(), 2500);
    // The Time Id and Locked headers change nothing, G is stored.
    model.sortTable(0, Qt::AscendingOrder);
    model.sortTable(1, Qt::AscendingOrder);
    EXPECT_EQ(TourEngineModel::sortColumn, 4);
    model.sortTable(2, Qt::AscendingOrder);
    EXPECT_EQ(TourEngineModel::sortColumn, 2);
    // Sorting by column 2 is remembered but moves nothing here, so the rows keep the order of the
    // earlier Elo sort.
    EXPECT_EQ(names(model), (std::vector<std::string>{ "Alpha", "gamma", "beta" }));
}

TEST_F(TourEngineModelTest, DragRecordsDropBackAtTheirSortedPlace)
{
    TourEngineModel source(nullptr, false);
    // Sorted by name, row 0 is Alpha and row 2 is gamma, so the three cells below yield two
    // records, gamma first.
    source.updateConfigList(true);
    source.sortTable(3, Qt::AscendingOrder);
    // Two cells of one row make one record.
    std::unique_ptr<QMimeData> mime(
        source.mimeData({ source.index(2, 3), source.index(2, 4), source.index(0, 3) }));
    ASSERT_TRUE(mime->hasFormat("text/string"));
    QByteArray bytes = mime->data("text/string");
    QDataStream in(&bytes, QIODevice::ReadOnly);
    // QDataStream stores no field names, so the reads must follow the order and the types of the
    // writes; qint32 fixes the width of the Elo.
    QString fullName, name;
    QPoint point;
    qint32 elo = 0;
    in >> fullName >> point >> name >> elo;
    EXPECT_EQ(fullName, "gamma");
    EXPECT_EQ(name, "gamma");
    EXPECT_EQ(point, QPoint(0, 0));
    EXPECT_EQ(elo, 2000);

    TourEngineModel target(nullptr, false);
    target.addConfig(configMng.get("beta"));
    // A null configuration adds no row: the final list holds just beta and the two dropped
    // engines.
    target.addConfig(nullptr);
    int changed = 0;
    QObject::connect(&target, &TourEngineModel::dataChanged, [&changed] { ++changed; });
    // The drop position 0, 0 does not decide the place. The shared sort is still by name, so Alpha
    // lands before beta and gamma after it, with one dataChanged for both records.
    EXPECT_TRUE(target.dropMimeData(mime.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(names(target), (std::vector<std::string>{ "Alpha", "beta", "gamma" }));

    QMimeData other;
    other.setData("text/plain", "x");
    EXPECT_FALSE(target.dropMimeData(&other, Qt::CopyAction, 0, 0, QModelIndex()));
    // An ignored drop counts as handled but adds nothing, so the list stays at three rows.
    EXPECT_TRUE(target.dropMimeData(mime.get(), Qt::IgnoreAction, 0, 0, QModelIndex()));
    EXPECT_EQ(target.rowCount(), 3);

    target.remove("beta");
    target.remove("nobody");
    EXPECT_EQ(names(target), (std::vector<std::string>{ "Alpha", "gamma" }));
}

TEST_F(TourEngineModelTest, FlagsHeadersAndHumanColour)
{
    auto* human = new Config();
    human->name = human->fullName = Config::humanFullName;
    human->detailsPending = false;
    ASSERT_TRUE(configMng.insert(human, true));
    TourEngineModel model(nullptr, true);
    model.sortTable(3, Qt::AscendingOrder);
    // The row is searched for because its place depends on the sort, not on the order of
    // insertion.
    int humanRow = -1;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.getEngineName(row) == Config::humanFullName) humanRow = row;
    }
    ASSERT_GE(humanRow, 0);
    EXPECT_EQ(model.data(model.index(humanRow, 3), Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    // Picks a row that is not the human one, whichever place that took; other names have no colour
    // of their own.
    EXPECT_FALSE(model.data(model.index(humanRow == 0 ? 1 : 0, 3), Qt::ForegroundRole).isValid());
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Time Id");
    // Vertical headers count from one, so section 1 reads "2".
    EXPECT_EQ(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "2");
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

}  // namespace
