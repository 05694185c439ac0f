// The combination editor and dialog over Stockfish, Fairy-Max and
// Fairy-Stockfish: error lines per type, reordering, drags from either
// table, names that another engine has, and rebuilding a combination.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "common/formchild.h"
#include "enginesfixture.h"
#include "setup/mix/mixenginedlg.h"
#include "setup/mix/mixenginetablemodel.h"
#include "setup/mix/mixenginewidget.h"
#include "tourui/model/tourenginemodel.h"
#include "uikit/events/customeventmng.h"

using quorvel::Config;
using quorvel::configMng;
using quorvel::MixType;

namespace {

// Runs each case with the three real engines in the configuration list and an event bus in place,
// since both the model and the dialog look engines up there.
class MixEditorTest : public qvgtest::EnginesFixture {
protected:
    void SetUp() override
    {
        EnginesFixture::SetUp();
        // An existing bus is reused. Otherwise the fixture owns the new one, which lives until the
        // test object is destroyed, after the widgets of the test body.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        // Every case needs all three engines; a probe that missed its budget
        // fails the case here instead of handing it a null configuration.
        ASSERT_NE(stockfish(), nullptr);
        // A fatal assertion in SetUp() makes GoogleTest skip the test body, so the cases can
        // dereference these pointers without checks of their own.
        ASSERT_NE(fairyMax(), nullptr);
        ASSERT_NE(fairyStockfish(), nullptr);
    }
    // Copies the member names in list order and keeps duplicates, so one comparison checks order,
    // count and repeats.
    static std::vector<std::string> names(const MixEngineWidget& widget)
    {
        std::vector<std::string> list;
        for (const auto& member : widget.getCombinedConfigList()) list.push_back(member.name);
        return list;
    }
    std::unique_ptr<CustomEventMng> bus;
};

// One widget walks through the types with a growing member list, so each step depends on the
// members and ranges left by the one before.
TEST_F(MixEditorTest, ErrorLinesNameWhatTheTypeNeeds)
{
    MixEngineWidget widget;
    // isVisible() is false for any child of a window that is not shown, so without show() the
    // checks for a hidden error label would prove nothing.
    widget.show();
    EXPECT_FALSE(qvgtest::formChild<QLabel>(widget, "errorLabel")->isVisible());   // no members, no error
    EXPECT_FALSE(widget.isValid());

    // The enum value serves as the combo index here, so the entries of the combo box must stay in
    // the order of MixType.
    qvgtest::formChild<QComboBox>(widget, "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::random));
    widget.addEngineList({ stockfish() });
    // One member is below the minimum of two for this type. The second one, added next, clears the
    // line and makes the widget valid.
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "errorLabel")->text(), "Engine total must be from 2");
    widget.addEngineList({ fairyMax() });
    EXPECT_FALSE(qvgtest::formChild<QLabel>(widget, "errorLabel")->isVisible());
    EXPECT_TRUE(widget.isValid());

    // Changing the type checks the present members again: the two that were enough for random fall
    // short of the three needed here.
    qvgtest::formChild<QComboBox>(widget, "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::highestVote));
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "errorLabel")->text(), "Engine total must be from 3");
    EXPECT_FALSE(widget.isValid());
    widget.addEngineList({ fairyStockfish() });
    EXPECT_TRUE(widget.isValid());

    qvgtest::formChild<QComboBox>(widget, "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::rangeByPieceTotal));
    // Three members satisfy the count, but none has a range yet, so the error moves on from the
    // total to the ranges.
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "errorLabel")->text(), "Range (from, to) must be set");
    EXPECT_EQ(widget.model->columnCount(), 4);
    // Columns 1 and 2 hold the two ends of the range. All three rows get 0 to 32, so identical,
    // overlapping ranges are accepted.
    for (int row = 0; row < 3; ++row) {
        widget.model->setData(widget.model->index(row, 1), 0);
        widget.model->setData(widget.model->index(row, 2), 32);
    }
    EXPECT_TRUE(widget.isValid());
    // One bad end in one row is enough to make the whole combination invalid again, and the label
    // follows the edit without a further call.
    widget.model->setData(widget.model->index(0, 1), -1);   // piece totals are never negative
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "errorLabel")->text(), "Range (from, to) must be set");

    // Each type keeps its own ranges.
    qvgtest::formChild<QComboBox>(widget, "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::rangeByScores));
    EXPECT_EQ(qvgtest::formChild<QLabel>(widget, "infoLabel")->text(), "Score in centipawn");
    // Row 1 was given 0 to 32 as piece totals only. Under scores the same cell is empty, and
    // switching back below brings the 32 up again.
    EXPECT_FALSE(widget.model->data(widget.model->index(1, 1), Qt::DisplayRole).isValid());
    qvgtest::formChild<QComboBox>(widget, "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::rangeByPieceTotal));
    EXPECT_EQ(widget.model->data(widget.model->index(1, 2), Qt::DisplayRole).toInt(), 32);
    qvgtest::formChild<QComboBox>(widget, "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::highestScore));
    // Types without ranges drop the range columns, so code that addresses columns 1 and 2 has to
    // check the type first.
    EXPECT_EQ(widget.model->columnCount(), 1);
}

TEST_F(MixEditorTest, MovesKeepTheEndsInPlace)
{
    MixEngineTableModel model;
    model.addEngineList({ stockfish(), fairyMax(), fairyStockfish() });
    // A target before the first row is refused and leaves the order alone, unlike a target past
    // the last row, which counts as done.
    EXPECT_FALSE(model.matchRecordList_move(0, -1));
    EXPECT_TRUE(model.matchRecordList_move(2, 3));   // last down: same order, still true
    EXPECT_EQ(model.members[2].name, fairyStockfish()->name);
    // The order goes from Stockfish, Fairy-Max, Fairy-Stockfish to Fairy-Max, Stockfish,
    // Fairy-Stockfish. The move (2, 0) then takes the last row to the front, and the count stays
    // 3.
    EXPECT_TRUE(model.matchRecordList_move(0, 1));
    EXPECT_EQ(model.members[0].name, fairyMax()->name);
    EXPECT_EQ(model.members[1].name, stockfish()->name);
    EXPECT_TRUE(model.matchRecordList_move(2, 0));
    EXPECT_EQ(model.members[0].name, fairyStockfish()->name);
    EXPECT_EQ(model.members.size(), 3u);

    MixEngineWidget widget;
    // The same engine may be a member twice. Moving row 1 down swaps Fairy-Max with the second
    // Stockfish.
    widget.addEngineList({ stockfish(), fairyMax(), stockfish() });
    qvgtest::formChild<QTableView>(widget, "tableView")->selectRow(1);
    qvgtest::formChild<QToolButton>(widget, "downBtn")->click();
    EXPECT_EQ(names(widget), (std::vector<std::string>{ stockfish()->name, stockfish()->name, fairyMax()->name }));
    // The selection travels with the moved row, so pressing the button again would go on moving
    // the same member.
    EXPECT_TRUE(qvgtest::formChild<QTableView>(widget, "tableView")->selectionModel()->isRowSelected(2, QModelIndex()));
    // Removing a selected duplicate removes its first occurrence.
    qvgtest::formChild<QTableView>(widget, "tableView")->clearSelection();
    qvgtest::formChild<QTableView>(widget, "tableView")->selectRow(1);
    // With a row selected, clear() takes out just that member: two Stockfish entries and Fairy-Max
    // become one of each. The second call finds no such selection and empties the list.
    widget.clear();
    EXPECT_EQ(names(widget), (std::vector<std::string>{ stockfish()->name, fairyMax()->name }));
    widget.clear();
    EXPECT_TRUE(names(widget).empty());
}

TEST_F(MixEditorTest, DropsFromEitherTableAddOneMemberPerEngine)
{
    TourEngineModel available(nullptr, false);
    available.updateConfigList(true);
    // The later checks address rows 0 and 2, so the list has to hold exactly the three engines of
    // the fixture.
    ASSERT_EQ(available.rowCount(), 3);
    // mimeData() hands over a new object that the caller must delete, hence the unique_ptr. Rows 0
    // and 2 are taken and row 1 is skipped, so the payload has to carry the chosen rows and not a
    // span.
    std::unique_ptr<QMimeData> fromList(available.mimeData({ available.index(0, 3), available.index(2, 3) }));
    MixEngineTableModel model;
    model.addEngineList({ fairyMax() });
    // The drop position is 0, 0, yet the new members land at 1 and 2 behind the existing one:
    // drops append and do not insert.
    EXPECT_TRUE(model.dropMimeData(fromList.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    ASSERT_EQ(model.members.size(), 3u);
    EXPECT_EQ(model.members[1].name, available.getEngineName(0));
    EXPECT_EQ(model.members[2].name, available.getEngineName(2));
    // A dropped member starts with its range unset, so a range type will ask for one before the
    // combination is valid.
    EXPECT_EQ(model.members[2].scoreFrom, quorvel::mixRangeUnset);

    // The same row is passed twice, as happens when several cells of one row are selected. It must
    // count once: three members become four, not five.
    std::unique_ptr<QMimeData> own(model.mimeData({ model.index(0, 0), model.index(0, 0) }));
    EXPECT_TRUE(model.dropMimeData(own.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    ASSERT_EQ(model.members.size(), 4u);
    // Dragging a row of the table onto itself adds a copy at the end and does not move the
    // original, which is still at position 0.
    EXPECT_EQ(model.members[3].name, fairyMax()->name);

    QMimeData wrong;
    wrong.setData("text/plain", "x");
    EXPECT_FALSE(model.dropMimeData(&wrong, Qt::CopyAction, 0, 0, QModelIndex()));
}

TEST_F(MixEditorTest, DialogCreatesAndRefusesTakenNames)
{
    // The copy brings the name and full name of Stockfish with it, so both are replaced before the
    // insert. The list then holds four engines, two of them with the same settings.
    auto* copy = new Config(*stockfish());
    copy->name = copy->fullName = "Fish Twin";
    ASSERT_TRUE(configMng.insert(copy, true));
    int events = 0;
    // The context object ties the connection to this scope. It is declared after the counter and
    // so destroyed first, which means the lambda cannot run on a dead counter.
    QObject receiver;
    QObject::connect(CustomEventMng::instance, &CustomEventMng::signalCustomEvent, &receiver,
                     [&events](CustomEvent e) { events += e.type == CustomEventType::engineListChanged; });

    MixEngineDlg dlg(nullptr);
    EXPECT_EQ(dlg.windowTitle(), "Create A New Engine Combination");
    EXPECT_EQ(dlg.availableModel->rowCount(), 4);
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "createBtn")->isEnabled());
    // ':' '.' '/' '\' cannot be typed.
    int pos = 0;
    // validate() takes the text and the cursor position by non-const reference, so both have to be
    // variables.
    QString typed = "a.b";
    EXPECT_EQ(qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->validator()->validate(typed, pos), QValidator::Invalid);

    // The combo box is searched inside the embedded editor, not in the whole dialog, so the lookup
    // names the right parent.
    qvgtest::formChild<QComboBox>(*qvgtest::formChild<MixEngineWidget>(dlg, "mixEngineWidget"), "typeComboBox")->setCurrentIndex(static_cast<int>(MixType::sequence));
    // Two members make the sequence valid, so from here on the name alone decides whether the
    // button is enabled.
    qvgtest::formChild<MixEngineWidget>(dlg, "mixEngineWidget")->addEngineList({ stockfish(), configMng.get("Fish Twin") });
    // A name of blanks only counts as empty.
    qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText("   ");
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(dlg, "createBtn")->isEnabled());

    // Another engine's name in other letter case would overwrite it.
    std::string taken = fairyMax()->name;
    quorvel::toLower(taken);
    qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText(QString::fromStdString(taken));
    // A taken name does not disable the button while typing. The clash is found on the click,
    // which then shows the error and leaves the dialog open.
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(dlg, "createBtn")->isEnabled());
    dlg.show();
    qvgtest::formChild<QPushButton>(dlg, "createBtn")->click();
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dlg, "infoLabel")->isVisible());
    EXPECT_TRUE(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text().startsWith("Error:"));
    // The lookup ignores letter case, so the lower-case name finds Fairy-Max. Its protocol is
    // still wb, which shows that no combination took its place.
    EXPECT_EQ(configMng.get(taken)->protocol, quorvel::Protocol::wb);
    EXPECT_EQ(dlg.result(), 0);

    // The same dialog is used again after the refusal, so a failed attempt must not lose the
    // chosen type or members.
    qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText("Twin Fish");
    qvgtest::formChild<QPushButton>(dlg, "createBtn")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    Config* mix = configMng.get("Twin Fish");
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->protocol, quorvel::Protocol::mix);
    EXPECT_EQ(mix->mixType, MixType::sequence);
    ASSERT_EQ(mix->engines.size(), 2u);
    // Members are stored by name and in the order they were added, which matters for a sequence.
    EXPECT_EQ(mix->engines[1].name, "Fish Twin");
    // Accepting the dialog also writes the engine file, so the combination is there without a
    // separate save.
    EXPECT_NE(qvgtest::readText(enginesPath).find("Twin Fish"), std::string::npos);
    // The event loop gets a turn before counting, so an event delivered late is caught too.
    // Exactly one is expected: the refused attempt must not announce a change.
    qvgtest::spin(30);
    EXPECT_EQ(events, 1);
}

TEST_F(MixEditorTest, RebuildingKeepsTheOldEntryUntilTheNewOneIsStored)
{
    auto* mix = new Config();
    mix->name = mix->fullName = "Pair";
    mix->protocol = quorvel::Protocol::mix;
    mix->detailsPending = false;
    mix->mixType = MixType::random;
    quorvel::MixConfig a, b;
    a.name = stockfish()->name;
    b.name = fairyMax()->name;
    mix->engines = { a, b };
    ASSERT_TRUE(configMng.insert(mix, true));
    // Kept to compare addresses later: it tells an entry edited in place from one that was
    // replaced.
    Config* live = configMng.get("Pair");

    {
        MixEngineDlg dlg(live);
        EXPECT_EQ(dlg.windowTitle(), "Edit Engine Combination");
        EXPECT_EQ(qvgtest::formChild<QPushButton>(dlg, "createBtn")->text(), "Update");
        EXPECT_EQ(qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->text(), "Pair");
        // Its own name in other case is allowed, and stays one entry.
        qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText("PAIR");
        qvgtest::formChild<QPushButton>(dlg, "createBtn")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Under its own name the entry keeps its address, so other holders of this pointer stay valid
    // after an update.
    EXPECT_EQ(configMng.get("pair"), live);
    // Three engines plus the pair make 4. A count of 5 would mean that "PAIR" was stored beside
    // "Pair".
    EXPECT_EQ(configMng.size(), 4u);
    {
        // A name that another engine has is refused: both stay.
        MixEngineDlg dlg(live);
        qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText(QString::fromStdString(fairyStockfish()->name));
        qvgtest::formChild<QPushButton>(dlg, "createBtn")->click();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(configMng.get("pair"), live);
        // The other engine is still a uci engine, so the refused rename did not overwrite it with
        // the combination.
        EXPECT_EQ(fairyStockfish()->protocol, quorvel::Protocol::uci);
    }
    {
        // A free name: the new entry is stored, then the old one goes.
        MixEngineDlg dlg(live);
        qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText("Duo");
        qvgtest::formChild<QPushButton>(dlg, "createBtn")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(configMng.get("pair"), nullptr);
    ASSERT_NE(configMng.get("Duo"), nullptr);
    EXPECT_EQ(configMng.get("Duo")->engines.size(), 2u);
    // One entry came and one went, so the total is still 4. The lookup of "pair" finds nothing
    // because the new name replaced it.
    EXPECT_EQ(configMng.size(), 4u);
    delete live;   // unlinked from the list, so ours to free
}

// Rebuilding under its own name or a new one keeps what the engine list set
// and this dialog does not show.
TEST_F(MixEditorTest, RebuildingKeepsEloLogoCountryAndComment)
{
    // The two names take different paths: "Pair" updates the entry in place, while "Duo" stores a
    // new one and unlinks the old. Each pass builds its own "Pair" and removes its result, so the
    // second pass starts clean.
    for (const char* newName : {"Pair", "Duo"}) {
        auto* mix = new Config();
        mix->name = mix->fullName = "Pair";
        mix->protocol = quorvel::Protocol::mix;
        mix->detailsPending = false;
        mix->mixType = MixType::random;
        mix->elo = 2850;
        mix->logo = "/logos/pair.png";
        mix->countryCode = "NO";
        mix->comment = "blitz pair";
        mix->color = 0x123456;
        quorvel::MixConfig a, b;
        a.name = stockfish()->name;
        b.name = fairyMax()->name;
        mix->engines = { a, b };
        ASSERT_TRUE(configMng.insert(mix, true));
        Config* live = configMng.get("Pair");
        {
            MixEngineDlg dlg(live);
            // The type is changed as well, so a dialog that saved nothing could not pass by
            // leaving the old entry as it was.
            qvgtest::formChild<QComboBox>(*qvgtest::formChild<MixEngineWidget>(dlg, "mixEngineWidget"), "typeComboBox")
                ->setCurrentIndex(static_cast<int>(MixType::sequence));
            qvgtest::formChild<QLineEdit>(dlg, "nameLineEdit")->setText(newName);
            qvgtest::formChild<QPushButton>(dlg, "createBtn")->click();
            ASSERT_EQ(dlg.result(), QDialog::Accepted) << newName;
        }
        const Config* rebuilt = configMng.get(newName);
        ASSERT_NE(rebuilt, nullptr) << newName;
        EXPECT_EQ(rebuilt->mixType, MixType::sequence);
        EXPECT_EQ(rebuilt->elo, 2850) << newName;
        EXPECT_EQ(rebuilt->logo, "/logos/pair.png") << newName;
        EXPECT_EQ(rebuilt->countryCode, "NO") << newName;
        EXPECT_EQ(rebuilt->comment, "blitz pair") << newName;
        EXPECT_EQ(rebuilt->color, 0x123456u) << newName;
        const std::string stored = qvgtest::readText(enginesPath);
        EXPECT_NE(stored.find("/logos/pair.png"), std::string::npos) << newName;
        // Unlinked from the list, so ours to free.
        configMng.remove(newName);
        // After an update in place both pointers are the same object, which must be freed once.
        // After a rename they differ, and both are freed.
        if (rebuilt != live) delete live;
        delete rebuilt;
    }
}

}  // namespace
