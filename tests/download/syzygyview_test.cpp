// The Syzygy tab offscreen over a registry of an empty folder and of the
// shared tables: rows by the Show boxes, choices by men and rank ("top 100
// of 7 men" selects 98), the summary line, Start's rules, and the state file
// read back by the next view.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>

#include "book/syzygy/syzygytablebase.h"
#include "common/settingsfixture.h"
#include "common/jsonfile.h"
#include "download/views/downloadsyzygytablemodel.h"
#include "download/views/downloadsyzygywidget.h"
#include "uikit/config/configpath.h"

namespace {

namespace TB = Tablebase;

// Works the controls of DownloadSyzygyWidget, found by object name, and reads the outcome from the
// global table registry, the summary label and the saved JSON file. SetUp points the config path
// at a temporary folder, registers an empty tablebase folder and resets the selection and the Show
// flags, because these globals outlive a test. Choices in the combo box and ticks in the table end
// up as flags in the registry, where selected() counts them. A separate test turns flags into
// status texts without any view.
class SyzygyViewTest : public qvgtest::SettingsFixture {
protected:
    void SetUp() override
    {
        // The base class comes first here and last in TearDown, since dir belongs to its setup.
        SettingsFixture::SetUp();
        oldConfig = mainConfigPath;
        mainConfigPath = QString::fromStdString(dir.path()) + "/";
        ASSERT_TRUE(TB::SyzygyTablebase::tb_init(tables.path()));
        TB::syzygyAllVec_clearFlag(TB::SyzygySelected);
        // Index i stands for i + 3 men, so 3 to 6 men are shown and 7 men are hidden.
        for (int i = 0; i < 5; i++) showEgtb[i] = i < 4;
        showDownloadedEgtbs = false;
    }
    void TearDown() override
    {
        TB::SyzygyTablebase::tb_init("");
        mainConfigPath = oldConfig;
        SettingsFixture::TearDown();
    }
    int selected()
    {
        std::shared_lock<std::shared_mutex> lock(TB::syzygyRegistryMutex());
        int n = 0;
        for (const TB::SyzygyInfo& info : TB::syzygyAllVec) n += (info.flags & TB::SyzygySelected) != 0;
        return n;
    }
    template <class T>
    T* child(QWidget& w, const char* name)
    {
        // ASSERT cannot be used in a function that returns a value, so a missing widget is
        // recorded by name and null is returned.
        T* found = w.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    qvgtest::TempDir tables;
    QString oldConfig;
};

TEST_F(SyzygyViewTest, ChoicesSummaryAndStart)
{
    DownloadSyzygyWidget view;
    auto* table = child<QTableView>(view, "tableView");
    auto* info = child<QLabel>(view, "infoLabel");
    auto* start = child<QPushButton>(view, "startBtn");
    auto* select = child<QComboBox>(view, "selectComboBox");
    // 510 rows, one for each table of 3 to 6 men; those of 7 men are hidden.
    EXPECT_EQ(table->model()->rowCount(), 5 + 30 + 110 + 365);
    EXPECT_EQ(info->text(), "Downloaded: 0; Selected: 0");
    EXPECT_FALSE(start->isEnabled());

    select->setCurrentIndex(10);   // top 100 of 7 men
    // Tables of 7 men are selected although no row shows them: a choice works on the registry, not
    // on the visible rows.
    EXPECT_EQ(selected(), 98);
    select->setCurrentIndex(8);    // top 3: adds nothing new
    EXPECT_EQ(selected(), 98);
    select->setCurrentIndex(2);    // all 3 men
    // Choices add up: 98 + 5 = 103.
    EXPECT_EQ(selected(), 103);
    EXPECT_EQ(info->text(), "Downloaded: 0; Selected: 103");
    EXPECT_TRUE(start->isEnabled());
    EXPECT_EQ(start->text(), "Start");

    // Both kinds unticked: nothing to fetch.
    child<QCheckBox>(view, "rtbwCheckBox")->click();
    child<QCheckBox>(view, "rtbzCheckBox")->click();
    EXPECT_FALSE(start->isEnabled());
    // One kind is enough for Start, and the selection has survived both boxes being off.
    child<QCheckBox>(view, "rtbwCheckBox")->click();
    EXPECT_TRUE(start->isEnabled());

    // Only 3 men shown: the five tables, ticked by the choice.
    for (int men : {4, 5, 6}) child<QCheckBox>(view, QString("checkBox%1").arg(men).toLatin1().constData())->click();
    ASSERT_EQ(table->model()->rowCount(), 5);
    // Column 2 holds the tick box of a row.
    EXPECT_EQ(table->model()->data(table->model()->index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Unticking a row in the table.
    table->model()->setData(table->model()->index(0, 2), Qt::Unchecked, Qt::CheckStateRole);
    // The untick reaches the registry: 103 - 1 = 102.
    EXPECT_EQ(selected(), 102);

    select->setCurrentIndex(13);   // deselect all
    // This also clears the 98 tables of 7 men that have no row.
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(start->isEnabled());
    for (int men : {4, 5, 6}) child<QCheckBox>(view, QString("checkBox%1").arg(men).toLatin1().constData())->click();
}

TEST_F(SyzygyViewTest, StateFileRoundTrip)
{
    {
        // The view is destroyed at the end of this block, before the file is read.
        DownloadSyzygyWidget view;
        child<QComboBox>(view, "selectComboBox")->setCurrentIndex(4);   // all 5 men
        // Set in the registry directly, past the view, and saved all the same.
        TB::syzygyAllVec_addFlagWithName("KQvK", TB::SyzygySelected);
        child<QCheckBox>(view, "rtbzCheckBox")->click();
    }
    Json::Value json = qvgtest::readJsonFile(getConfigFilePath(SyzygyDownloadJson).toStdString());
    EXPECT_EQ(json["rtbw"].asBool(), true);
    EXPECT_EQ(json["rtbz"].asBool(), false);
    // A fully selected group is stored as its number of men, here 5, and not as 110 names. Only
    // KQvK, whose group is incomplete, is stored by name.
    ASSERT_EQ(json["all"].size(), 1u);
    EXPECT_EQ(json["all"][0].asInt(), 5);
    ASSERT_EQ(json["selections"].size(), 1u);
    EXPECT_EQ(json["selections"][0].asString(), "KQvK");

    // With the registry cleared, the selection found below can only come from the file: 110 tables
    // of 5 men + KQvK = 111.
    TB::syzygyAllVec_clearFlag(TB::SyzygySelected);
    DownloadSyzygyWidget again;
    EXPECT_EQ(selected(), 111);
    EXPECT_FALSE(child<QCheckBox>(again, "rtbzCheckBox")->isChecked());
}

TEST(SyzygyViewStatus, Texts)
{
    struct Case {
        int flags;
        const char* text;
    } cases[] = {
        {0, ""},
        {TB::SyzygyWdlPresent, "missing rtbz"},
        {TB::SyzygyDtzPresent, "missing rtbw"},
        {TB::SyzygyWdlPresent | TB::SyzygyDtzPresent, "downloaded"},
        {TB::SyzygyWdlDownloading, "downloading rtbw"},
        {TB::SyzygyWdlDownloading | TB::SyzygyDtzDownloading, "downloading rtbw, rtbz"},
    };
    // With one file present the text names the other as missing; with both present it is
    // "downloaded". Files on their way are listed with rtbw before rtbz.
    for (const Case& c : cases) EXPECT_EQ(DownloadSyzygyTableModel::statusText(c.flags), c.text);
}

}  // namespace
