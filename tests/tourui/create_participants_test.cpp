// The participants table: duplicates, the gauntlet tick, the timer and
// locked-side editors and the shared sort, as tourMng sees them.
#include <QColor>
#include <QComboBox>
#include <QDataStream>
#include <QHeaderView>
#include <QIODevice>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTableView>

#include <algorithm>

#include <memory>

#include "createfixture.h"
#include "tourui/create/tourparticipalmodel.h"

using createtour::CreateFixture;

namespace {

// Exercises TourParticipalModel and TourEngineDelegate directly, without a view, and then the same
// model inside the dialog for sorting and dropping. Rows hold engines, while timer, locked side
// and gauntlet tick are kept in tourMng under the engine's name. Rows with the same name therefore
// share these settings, and the tests check both the cells and the tourMng containers behind them.
// The sort column is static and shared by the models, so sorting one list concerns the other too.
class ParticipantsTest : public CreateFixture {
protected:
    void SetUp() override
    {
        CreateFixture::SetUp();
        model = std::make_unique<TourParticipalModel>(nullptr);
        delegate = std::make_unique<TourEngineDelegate>(model.get(), nullptr);
    }
    void TearDown() override
    {
        // The delegate was built with a pointer to the model, so it goes first; both go before the
        // base fixture cleans up.
        delegate.reset();
        model.reset();
        CreateFixture::TearDown();
    }

    void add(const std::string& name) { model->addConfig(quorvel::configMng.get(name)); }

    // Opens the cell's editor as a double click would, chooses the item and
    // commits it.
    QString chooseInEditor(int row, int column, int item)
    {
        const QModelIndex index = model->index(row, column);
        // Created without a parent widget, so the unique_ptr is its only owner.
        std::unique_ptr<QWidget> editor(delegate->createEditor(nullptr, QStyleOptionViewItem(), index));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        // Returned as text, so a wrong editor type fails the caller's comparison instead of
        // crashing here.
        if (!combo) return "no combo";
        delegate->setEditorData(combo, index);
        // Read before the new item is chosen: the result is what the editor showed for the stored
        // value, not the choice just made.
        const QString shown = combo->currentText();
        combo->setCurrentIndex(item);
        delegate->setModelData(combo, model.get(), index);
        return shown;
    }

    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->data(model->index(row, column), role);
    }

    std::unique_ptr<TourParticipalModel> model;
    std::unique_ptr<TourEngineDelegate> delegate;
};

}  // namespace

TEST_F(ParticipantsTest, DuplicatesAreLightRedAndOnlyTheFirstShowsTheGauntletTick)
{
    add("alpha");
    add("gamma");
    add("alpha");
    // Rows 0 and 2 are both alpha, and the warning colour covers all their columns. The single
    // gamma in row 1 keeps the column colours, with none for the name.
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(cell(0, column, Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 200)) << column;
        EXPECT_EQ(cell(2, column, Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 200)) << column;
    }
    EXPECT_EQ(cell(1, 0, Qt::BackgroundRole).value<QColor>(), QColor(255, 200, 255));
    EXPECT_EQ(cell(1, 1, Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 200));
    EXPECT_EQ(cell(1, 2, Qt::BackgroundRole).value<QColor>(), QColor(200, 255, 255));
    EXPECT_FALSE(cell(1, 3, Qt::BackgroundRole).isValid());

    // The empty QOverload picks the signal without arguments; Qt's item model base has a
    // dataChanged of its own that takes indexes.
    QSignalSpy changed(model.get(), QOverload<>::of(&TourEngineModel::dataChanged));
    // The tick is set on the second alpha but stored by name, so it shows up on the first alpha in
    // row 0 and row 2 stays unticked.
    EXPECT_TRUE(model->setData(model->index(2, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tourMng.gauntletNameSet, (std::set<std::string>{ "alpha" }));
    EXPECT_EQ(cell(0, 2, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(cell(2, 2, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(cell(1, 2, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // checkGauntletName() works on tourMng, so the participants are put there by hand here.
    tourMng.participantList = { "alpha", "gamma", "alpha" };
    EXPECT_TRUE(tourMng.checkGauntletName());

    // Unticking the shown tick frees the name for both rows.
    EXPECT_TRUE(model->setData(model->index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(tourMng.gauntletNameSet.empty());
    EXPECT_FALSE(tourMng.checkGauntletName());
}

TEST_F(ParticipantsTest, CellsAndFlags)
{
    add("alpha");
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(cell(0, 0).toInt(), 1);
    EXPECT_EQ(cell(0, 1).toString(), QString("none"));
    // The gauntlet column has no display text; its state is given only for CheckStateRole.
    EXPECT_FALSE(cell(0, 2).isValid());
    EXPECT_EQ(cell(0, 3).toString(), QString("alpha"));
    EXPECT_EQ(cell(0, 4).toInt(), 2800);
    EXPECT_EQ(cell(0, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(cell(0, 4, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Row 5 does not exist, and the answer is an empty value.
    EXPECT_FALSE(cell(5, 3).isValid());

    const Qt::ItemFlags timer = model->flags(model->index(0, 0));
    EXPECT_TRUE(timer & Qt::ItemIsEditable);
    // Editable but not selectable, unlike the gauntlet cell below, which can be both ticked and
    // selected.
    EXPECT_FALSE(timer & Qt::ItemIsSelectable);
    const Qt::ItemFlags g = model->flags(model->index(0, 2));
    EXPECT_TRUE(g & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(g & Qt::ItemIsSelectable);
    EXPECT_FALSE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
    // An invalid index stands for the space outside the rows, which must still accept a drop.
    EXPECT_EQ(model->flags(QModelIndex()), Qt::ItemIsDropEnabled);
    // Other roles and columns are accepted without a change.
    EXPECT_TRUE(model->setData(model->index(0, 3), "x", Qt::EditRole));
    EXPECT_FALSE(model->setData(QModelIndex(), 1, Qt::CheckStateRole));
    EXPECT_EQ(model->getEngineName(0), "alpha");
}

TEST_F(ParticipantsTest, TimeIdEditorStoresTheIndexAndOneRemovesIt)
{
    add("alpha");
    add("Beta");
    EXPECT_EQ(chooseInEditor(0, 0, 2), QString("1"));   // "3"
    // The map holds the item's index counted from zero and the cell shows it plus one: item 2 is
    // stored as 2 and shown as 3.
    EXPECT_EQ(tourMng.GameMng::playerTimerIdMap.at("alpha"), 2);
    EXPECT_EQ(cell(0, 0).toInt(), 3);
    EXPECT_EQ(chooseInEditor(0, 0, 0), QString("3"));   // "1"
    // The first timer is the default, so choosing it erases the entry instead of storing 0.
    EXPECT_EQ(tourMng.GameMng::playerTimerIdMap.count("alpha"), 0u);
    EXPECT_EQ(cell(0, 0).toInt(), 1);
    // An index of 10 or more shows the first item.
    tourMng.GameMng::playerTimerIdMap["Beta"] = 12;
    EXPECT_EQ(chooseInEditor(1, 0, 9), QString("1"));
    // Item 9 is the last one below the limit, and choosing it replaces the stored 12.
    EXPECT_EQ(tourMng.GameMng::playerTimerIdMap.at("Beta"), 9);
}

TEST_F(ParticipantsTest, LockedEditorSetsSidesAndNoneRemovesTheEntry)
{
    add("gamma");
    // The items are black, white and none, in this order. An engine without an entry opens on
    // "none", which is item 2.
    EXPECT_EQ(chooseInEditor(0, 1, 1), QString("none"));
    EXPECT_EQ(tourMng.lockedSideMap.at("gamma"), quorvel::Side::white);
    EXPECT_EQ(cell(0, 1).toString(), QString("white"));
    EXPECT_EQ(chooseInEditor(0, 1, 0), QString("white"));
    EXPECT_EQ(tourMng.lockedSideMap.at("gamma"), quorvel::Side::black);
    EXPECT_EQ(chooseInEditor(0, 1, 2), QString("black"));
    // "none" has no side value of its own in the map; the missing entry is what says it.
    EXPECT_EQ(tourMng.lockedSideMap.count("gamma"), 0u);
    EXPECT_EQ(cell(0, 1).toString(), QString("none"));
    // Other columns get the ordinary editor.
    std::unique_ptr<QWidget> editor(delegate->createEditor(nullptr, QStyleOptionViewItem(), model->index(0, 3)));
    EXPECT_EQ(qobject_cast<QComboBox*>(editor.get()), nullptr);
}

TEST_F(ParticipantsTest, HeaderClicksSortOnlyByGNameAndElo)
{
    CreateTourWidget dialog(nullptr);
    // The dialog brings its own models; the fixture's model and delegate are not used here.
    for (const char* name : { "gamma", "alpha", "Beta" }) pick(dialog, name);
    QHeaderView* header = dialog.findChild<QTableView*>("participatorTableView")->horizontalHeader();
    header->setSortIndicator(0, Qt::DescendingOrder);
    header->setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "gamma", "alpha", "Beta" }));
    // Columns 0 and 1 change neither the rows nor the shared sort column.
    EXPECT_EQ(TourEngineModel::sortColumn, 0);
    header->setSortIndicator(2, Qt::DescendingOrder);
    EXPECT_EQ(TourEngineModel::sortColumn, 2);
    // Nobody is ticked, so all three rows tie and stay in the order they were picked.
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "gamma", "alpha", "Beta" }));

    header->setSortIndicator(3, Qt::AscendingOrder);
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "alpha", "Beta", "gamma" }));
    // Elo descending: the equal pair in descending name order.
    header->setSortIndicator(4, Qt::DescendingOrder);
    // alpha has the highest elo. gamma and Beta are equal, and descending order applies to the
    // name as well, so gamma comes first.
    EXPECT_EQ(names(dialog.participantModel), (std::vector<std::string>{ "alpha", "gamma", "Beta" }));

    // A drop lands at its sorted place, not where it was dropped.
    QModelIndexList dragged{ dialog.availableModel->index(0, 3) };
    std::unique_ptr<QMimeData> mime(dialog.availableModel->mimeData(dragged));
    // The available list follows the shared sort too, so the name in its first row is asked for,
    // not assumed.
    const std::string draggedName = dialog.availableModel->getEngineName(0);
    ASSERT_TRUE(dialog.participantModel->dropMimeData(mime.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(dialog.participantModel->rowCount(), 4);
    std::vector<std::string> after = names(dialog.participantModel);
    std::vector<std::string> sorted = after;
    // Rebuilds the expected order independently: higher elo first, then the lowered name,
    // descending. The two rows of the dragged engine compare equal, so their mutual order does not
    // matter.
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        const int ea = quorvel::configMng.get(a)->elo, eb = quorvel::configMng.get(b)->elo;
        if (ea != eb) return ea > eb;
        std::string la = a, lb = b;
        quorvel::toLower(la);
        quorvel::toLower(lb);
        return lb < la;
    });
    EXPECT_EQ(after, sorted);
    // The engine was already picked once, so the drop makes it a duplicate.
    EXPECT_EQ(std::count(after.begin(), after.end(), draggedName), 2);
    EXPECT_EQ(dialog.findChild<QLabel*>("participantLabel")->text(), QString("Participants (4):"));
}

TEST_F(ParticipantsTest, DropFindsAnEngineByItsListedNameWhenTheFullNameIsUnknown)
{
    // A network engine's record: its full name is not the one it is listed under.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Full name, point, listed name and number have to be written in the order and with the types
    // that the drop reads back.
    stream << QString("gamma (peer 192.168.1.7)") << QPoint() << QString("gamma") << qint32(2500);
    // Known under neither name: this record is skipped, yet the drop as a whole still succeeds
    // with one row.
    stream << QString("nobody (peer)") << QPoint() << QString("nobody") << qint32(0);
    QMimeData mime;
    mime.setData("text/string", bytes);
    // Row and column -1 are what Qt passes for a drop that hits no particular item.
    ASSERT_TRUE(model->dropMimeData(&mime, Qt::CopyAction, -1, -1, QModelIndex()));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->getEngineName(0), "gamma");
}
