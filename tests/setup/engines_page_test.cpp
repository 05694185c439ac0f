// The engines page: its buttons and count, removing and duplicating with
// their questions, the bus events that reload it, and which dialog each
// button opens.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "common/formchild.h"
#include "app/dialogs/addenginedialog.h"
#include "common/promptrecorder.h"
#include "enginesfixture.h"
#include "setup/engines/duplicateenginedlg.h"
#include "setup/engines/engineconfigurationtablemodel.h"
#include "setup/engines/enginemanagementwidget.h"
#include "setup/engines/engineoptionwidget.h"
#include "setup/game/setuplogodlg.h"
#include "setup/mix/mixenginedlg.h"
#include "uikit/events/customeventmng.h"

using quorvel::Config;
using quorvel::configMng;

namespace {

// Drives a real EngineManagementWidget over the engines the base fixture puts into configMng,
// clicking child buttons found by object name and then checking the page, the manager and the
// saved engines file. Modal dialogs and message boxes block inside click(), so an answer or
// observer is armed before the click and its recorded values are read after it. Configurations
// inserted straight into configMng reach the page through refresh() or a bus event. The sort order
// lives in static members of the table model, so SetUp resets it before a page is built.
class EnginesPageTest : public qvgtest::EnginesFixture {
protected:
    void SetUp() override
    {
        EnginesFixture::SetUp();
        // An existing bus is kept. One made here belongs to the fixture object and lives until
        // after TearDown, so it outlasts the page, which is local to the test body.
        if (!CustomEventMng::instance) bus = std::make_unique<CustomEventMng>();
        EngineConfigurationTableModel::sortColumn = 0;
        EngineConfigurationTableModel::sortOrder = Qt::AscendingOrder;
    }
    void TearDown() override
    {
        EnginesFixture::TearDown();
    }
    // Compares pointers, not names, so the result follows the current sort order and a copy with
    // equal contents does not match. Gives -1 when the configuration is not listed.
    static int rowOf(EngineManagementWidget& page, const Config* config)
    {
        for (int row = 0; row < page.model->rowCount(); ++row) {
            if (page.model->getConfig(row) == config) return row;
        }
        return -1;
    }
    std::unique_ptr<CustomEventMng> bus;
};

TEST_F(EnginesPageTest, ButtonsFollowTheSelectionAndTheCount)
{
    EngineManagementWidget page;
    EXPECT_EQ(page.windowTitle(), "Engines");
    EXPECT_EQ(qvgtest::formChild<QLabel>(page, "engineLabel")->text(), "Engines (3):");
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(page, "m_configureBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(page, "m_removeBtn")->isEnabled());
    EXPECT_FALSE(qvgtest::formChild<QAbstractButton>(page, "duplicateBtn")->isEnabled());
    EXPECT_TRUE(qvgtest::formChild<QToolButton>(page, "combineBtn")->isEnabled());
    qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectRow(rowOf(page, stockfish()));
    EXPECT_TRUE(qvgtest::formChild<QPushButton>(page, "m_removeBtn")->isEnabled());
    EXPECT_EQ(qvgtest::formChild<EngineOptionWidget>(page, "m_engineOptionWidget")->shownConfig(), stockfish());

    // Combining needs two engines.
    configMng.remove(fairyMax()->name);
    configMng.remove(fairyStockfish()->name);
    page.refresh();
    page.updateUi();
    EXPECT_FALSE(qvgtest::formChild<QToolButton>(page, "combineBtn")->isEnabled());
    configMng.clear();
    page.refresh();
    page.updateUi();
    EXPECT_EQ(qvgtest::formChild<QLabel>(page, "engineLabel")->text(), "Engines (0):");
    EXPECT_FALSE(qvgtest::formChild<QPushButton>(page, "m_configureBtn")->isEnabled());
}

TEST_F(EnginesPageTest, RemovalAsksFirstAndNoChangesNothing)
{
    EngineManagementWidget page;
    Config* engine = fairyMax();
    const std::string name = engine->name;
    qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectRow(rowOf(page, engine));
    auto box = qvgtest::answerBox(QMessageBox::No);
    qvgtest::formChild<QPushButton>(page, "m_removeBtn")->click();
    // Spins 360 ms, longer than the 300 ms for which the No answer stays armed, so that it cannot
    // take the second box below.
    qvgtest::settle();
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(box->title, "Warning");
    EXPECT_EQ(box->text.toStdString(), "Engine " + name + " will be deleted! Are you sure?");
    EXPECT_EQ(configMng.size(), 3u);
    // The base fixture fills the list without writing it, so a file here would mean that the
    // refused removal had saved.
    EXPECT_FALSE(fileExists(enginesPath));

    box = qvgtest::answerBox(QMessageBox::Yes);
    // No row is selected again: the click relies on the selection having survived the No.
    qvgtest::formChild<QPushButton>(page, "m_removeBtn")->click();
    qvgtest::settle();
    EXPECT_TRUE(box->seen);
    EXPECT_EQ(configMng.get(name), nullptr);
    EXPECT_EQ(page.model->rowCount(), 2);
    EXPECT_EQ(qvgtest::readText(enginesPath).find(name), std::string::npos);
    EXPECT_FALSE(qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectionModel()->hasSelection());
    delete engine;   // unlinked from the list, so ours to free
}

TEST_F(EnginesPageTest, DuplicateAddsACopyUnderTheNewNameAndColour)
{
    EngineManagementWidget page;
    qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectRow(rowOf(page, stockfish()));
    unsigned colour = 0;
    // Runs while the click on the page's button below is still blocked in the dialog, so the
    // captured local is alive. The colour is read before the dialog's own button closes it, since
    // the dialog cannot be asked afterwards.
    qvgtest::whenShown<DuplicateEngineDlg>([&colour](DuplicateEngineDlg* dlg) {
        qvgtest::formChild<QLineEdit>(*dlg, "nameLineEdit")->setText("Fish Copy");
        colour = dlg->color;
        qvgtest::formChild<QAbstractButton>(*dlg, "duplicateBtn")->click();
    });
    qvgtest::formChild<QAbstractButton>(page, "duplicateBtn")->click();
    // Looked up in lower case although Fish Copy was typed: the lookup ignores case, while the
    // file keeps the typed spelling.
    Config* copy = configMng.get("fish copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->command, stockfish()->command);
    EXPECT_EQ(copy->optionList.size(), stockfish()->optionList.size());
    EXPECT_EQ(copy->color, colour);
    EXPECT_EQ(page.model->rowCount(), 4);
    EXPECT_FALSE(qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectionModel()->hasSelection());
    EXPECT_NE(qvgtest::readText(enginesPath).find("Fish Copy"), std::string::npos);
}

TEST_F(EnginesPageTest, ListEventsReloadThePage)
{
    EngineManagementWidget page;
    int count = 3;
    // Each pass adds one engine that the page has not been told of and then sends one event, so
    // the expected count goes 4, 5, 6 and a missed event shows up at its own pass.
    for (int type : { CustomEventType::engineListChanged, CustomEventType::remoteEnginesChanged,
                      CustomEventType::networkConnectionChanged }) {
        auto* copy = new Config(*stockfish());
        // The event type in the name keeps the three copies from clashing with each other.
        copy->name = copy->fullName = "Copy " + std::to_string(type);
        ASSERT_TRUE(configMng.insert(copy, true));
        ++count;
        CustomEventMng::doEmitCustomEvent(type, 0);
        // Polls for up to two seconds, because the reload need not be finished when the emit
        // returns.
        EXPECT_TRUE(qvgtest::waitFor([&] { return page.model->rowCount() == count; }, 2000)) << type;
        EXPECT_EQ(qvgtest::formChild<QLabel>(page, "engineLabel")->text(), QString("Engines (%1):").arg(count));
    }
}

TEST_F(EnginesPageTest, ButtonsOpenTheirDialogs)
{
    EngineManagementWidget page;
    std::vector<Config*> asked;
    {
        qvgtest::PromptRecorder prompts;
        bool logos = false;
        // Decides the result of the dialogs the recorder is given: engine dialogs count as
        // accepted, others, the logo dialog among them, as rejected. The vector keeps which
        // configuration each engine dialog was to modify, with null for a new engine.
        prompts.onDialog = [&asked, &logos](QDialog* dialog) {
            logos = logos || qobject_cast<SetupLogoDlg*>(dialog);
            auto* engineDialog = qobject_cast<AddEngineDialog*>(dialog);
            if (!engineDialog) return int(QDialog::Rejected);
            asked.push_back(engineDialog->modifiedConfig);
            return int(QDialog::Accepted);
        };
        qvgtest::formChild<QPushButton>(page, "m_addBtn")->click();
        qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectRow(rowOf(page, stockfish()));
        qvgtest::formChild<QPushButton>(page, "m_configureBtn")->click();
        qvgtest::formChild<QToolButton>(page, "logoBtn")->click();
        EXPECT_EQ(prompts.seen.size(), 3u);
        EXPECT_TRUE(logos);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], nullptr);
    EXPECT_EQ(asked[1], stockfish());

    QString title;
    // The recorder is gone by now, so the combination dialog really opens, and rejecting it lets
    // the click below return.
    qvgtest::whenShown<MixEngineDlg>([&title](MixEngineDlg* dlg) {
        title = dlg->windowTitle();
        dlg->reject();
    });
    qvgtest::formChild<QToolButton>(page, "combineBtn")->click();
    EXPECT_EQ(title, "Create A New Engine Combination");

    // Configuring a combination opens the combination editor.
    auto* mix = new Config();
    mix->name = mix->fullName = "Pair";
    mix->protocol = quorvel::Protocol::mix;
    mix->detailsPending = false;
    mix->mixType = quorvel::MixType::sequence;
    quorvel::MixConfig a, b;
    a.name = stockfish()->name;
    b.name = fairyMax()->name;
    mix->engines = { a, b };
    ASSERT_TRUE(configMng.insert(mix, true));
    page.refresh();
    qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectRow(rowOf(page, configMng.get("Pair")));
    // Emptied so that the title left by the combine button cannot stand in for a dialog that never
    // opened.
    title.clear();
    qvgtest::whenShown<MixEngineDlg>([&title](MixEngineDlg* dlg) {
        title = dlg->windowTitle();
        dlg->reject();
    });
    qvgtest::formChild<QPushButton>(page, "m_configureBtn")->click();
    EXPECT_EQ(title, "Edit Engine Combination");
    EXPECT_EQ(asked.size(), 2u);
}

// No PromptRecorder exists here, so the page runs its dialogs for real and a click returns only
// once the armed observer has rejected the dialog.
TEST_F(EnginesPageTest, WithoutATestRunnerTheRealDialogsOpen)
{
    EngineManagementWidget page;
    // Which dialog came up, and the engine it modifies (null: a new one).
    struct Seen {
        bool shown = false;
        const Config* modified = nullptr;
    };
    // Stores into the caller's Seen by reference, so that object must live until the click is
    // over. The engine is read before reject() ends the dialog.
    auto watch = [](Seen& seen) {
        qvgtest::whenShown<AddEngineDialog>([&seen](AddEngineDialog* dlg) {
            seen.shown = true;
            seen.modified = dlg->modifiedConfig;
            dlg->reject();
        });
    };
    Seen add;
    watch(add);
    qvgtest::formChild<QPushButton>(page, "m_addBtn")->click();
    EXPECT_TRUE(add.shown);
    EXPECT_EQ(add.modified, nullptr);

    Seen configure;
    watch(configure);
    qvgtest::formChild<QTableView>(page, "m_engineTableView")->selectRow(rowOf(page, stockfish()));
    qvgtest::formChild<QPushButton>(page, "m_configureBtn")->click();
    EXPECT_TRUE(configure.shown);
    EXPECT_EQ(configure.modified, stockfish());

    bool logos = false;
    qvgtest::whenShown<SetupLogoDlg>([&logos](SetupLogoDlg* dlg) {
        logos = true;
        dlg->reject();
    });
    qvgtest::formChild<QToolButton>(page, "logoBtn")->click();
    EXPECT_TRUE(logos);
}

}  // namespace
