// The update-all dialog over Stockfish, Fairy-Max and Fairy-Stockfish:
// a whole run, an early stop, the remembered concurrency, and closing the
// dialog while engines are running.
#include <dirent.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "common/formchild.h"
#include "enginesfixture.h"
#include "setup/engines/updateallenginedlg.h"

namespace {

class UpdateAllTest : public qvgtest::EnginesFixture {};

TEST_F(UpdateAllTest, RunsEveryEngineAndSavesTheRefreshedOptions)
{
    ASSERT_EQ(quorvel::configMng.size(), 3u);
    stockfish()->getOption("Hash")->spinValue = 48;   // a user's value survives the re-probe
    UpdateAllEngineDlg::lastConcurrency = 2;
    // The engine table holds the listed configurations: they change on the
    // GUI thread only.
    std::mutex changeMutex;
    std::vector<bool> changedOnGuiThread;
    quorvel::configMng.setChangeFunc([&] {
        std::lock_guard<std::mutex> guard(changeMutex);
        changedOnGuiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
    });
    UpdateAllEngineDlg dlg;
    dlg.show();
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(dlg, "spinBox")->value(), 2);
    EXPECT_FALSE(qvgtest::formChild<QProgressBar>(dlg, "progressBar")->isVisible());
    EXPECT_EQ(qvgtest::formChild<QPushButton>(dlg, "updateBtn")->text(), "Update");
    qvgtest::formChild<QPushButton>(dlg, "updateBtn")->click();
    EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text(), "Working...");
    EXPECT_EQ(qvgtest::formChild<QPushButton>(dlg, "updateBtn")->text(), "Stop");
    EXPECT_TRUE(qvgtest::formChild<QProgressBar>(dlg, "progressBar")->isVisible());
    ASSERT_TRUE(qvgtest::waitFor([&] { return qvgtest::formChild<QLabel>(dlg, "infoLabel")->text() == "Completed!"; }, 90000));
    EXPECT_EQ(dlg.doneCount, 3);
    EXPECT_EQ(dlg.totalCount, 3);
    EXPECT_EQ(qvgtest::formChild<QProgressBar>(dlg, "progressBar")->maximum(), 3);
    EXPECT_EQ(qvgtest::formChild<QProgressBar>(dlg, "progressBar")->value(), 3);
    EXPECT_EQ(qvgtest::formChild<QPushButton>(dlg, "updateBtn")->text(), "Update");
    EXPECT_FALSE(qvgtest::formChild<QProgressBar>(dlg, "progressBar")->isVisible());
    EXPECT_EQ(quorvel::configMng.size(), 3u);
    ASSERT_NE(stockfish(), nullptr);
    EXPECT_EQ(stockfish()->getOption("Hash")->spinValue, 48);
    const std::string file = qvgtest::readText(enginesPath);
    EXPECT_NE(file.find("SyzygyPath"), std::string::npos);
    EXPECT_NE(file.find("UCI_Variant"), std::string::npos);
    EXPECT_TRUE(qvgtest::waitFor([] { return qvgtest::childProcesses() == 0; }, 10000));
    quorvel::configMng.setChangeFunc(nullptr);
    EXPECT_EQ(changedOnGuiThread, std::vector<bool>(3, true));
}

TEST_F(UpdateAllTest, StopAtOnceKeepsWorkingAndTheConcurrencyIsRemembered)
{
    {
        UpdateAllEngineDlg dlg;
        dlg.show();
        qvgtest::formChild<QSpinBox>(dlg, "spinBox")->setValue(6);
        qvgtest::formChild<QPushButton>(dlg, "updateBtn")->click();
        qvgtest::formChild<QPushButton>(dlg, "updateBtn")->click();
        qvgtest::spin(100);
        EXPECT_EQ(qvgtest::formChild<QLabel>(dlg, "infoLabel")->text(), "Working...");
        EXPECT_EQ(qvgtest::formChild<QPushButton>(dlg, "updateBtn")->text(), "Update");
        EXPECT_FALSE(qvgtest::formChild<QProgressBar>(dlg, "progressBar")->isVisible());
    }
    UpdateAllEngineDlg next;
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(next, "spinBox")->value(), 6);
    EXPECT_EQ(next.windowTitle(), "Update All Engines Options");
}

TEST_F(UpdateAllTest, ClosingMidRunLeavesNoEngineProcess)
{
    auto dlg = std::make_unique<UpdateAllEngineDlg>();
    dlg->show();
    qvgtest::formChild<QSpinBox>(*dlg, "spinBox")->setValue(3);
    qvgtest::formChild<QPushButton>(*dlg, "updateBtn")->click();
    // Wait until the engines are up, then close the dialog under them.
    EXPECT_TRUE(qvgtest::waitFor([] { return qvgtest::childProcesses() > 0; }, 10000));
    dlg.reset();
    qvgtest::spin(50);   // queued reports of the job must find nothing
    EXPECT_TRUE(qvgtest::waitFor([] { return qvgtest::childProcesses() == 0; }, 10000));
}

TEST_F(UpdateAllTest, NoEngineCompletesAtOnce)
{
    quorvel::configMng.clear();
    UpdateAllEngineDlg dlg;
    dlg.show();
    qvgtest::formChild<QPushButton>(dlg, "updateBtn")->click();
    ASSERT_TRUE(qvgtest::waitFor([&] { return qvgtest::formChild<QLabel>(dlg, "infoLabel")->text() == "Completed!"; }, 10000));
    EXPECT_EQ(qvgtest::formChild<QPushButton>(dlg, "updateBtn")->text(), "Update");
}

// An engine that now reports a narrower range than the stored one (another
// build, another machine): the user's value is kept inside the new range,
// or the option would no longer be valid and be dropped at the next start.
TEST_F(UpdateAllTest, AKeptValueFitsTheRangeTheEngineNowReports)
{
    quorvel::Option* multiPv = stockfish()->getOption("MultiPV");
    ASSERT_NE(multiPv, nullptr);
    const int reportedMax = multiPv->maxValue;
    multiPv->maxValue = reportedMax * 4;
    multiPv->spinValue = reportedMax * 2;
    stockfish()->getOption("Threads")->spinValue = 3;   // inside: kept as it is
    const std::string name = stockfish()->name;
    {
        UpdateAllEngineDlg dlg;
        dlg.show();
        qvgtest::formChild<QPushButton>(dlg, "updateBtn")->click();
        ASSERT_TRUE(qvgtest::waitFor([&] { return qvgtest::formChild<QLabel>(dlg, "infoLabel")->text() == "Completed!"; },
                                     90000));
    }
    ASSERT_NE(stockfish(), nullptr);
    multiPv = stockfish()->getOption("MultiPV");
    ASSERT_NE(multiPv, nullptr);
    EXPECT_EQ(multiPv->maxValue, reportedMax);
    EXPECT_EQ(multiPv->spinValue, reportedMax);
    EXPECT_EQ(stockfish()->getOption("Threads")->spinValue, 3);
    EXPECT_TRUE(stockfish()->isValid());

    // The saved file gives the same engine back, the option included.
    quorvel::ConfigMng reread;
    ASSERT_TRUE(reread.loadFromJsonFile(enginesPath, false));
    const quorvel::Config* again = reread.get(name);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->getOption("MultiPV"), nullptr);
    EXPECT_EQ(again->getOption("MultiPV")->spinValue, reportedMax);
    EXPECT_EQ(again->getOption("Threads")->spinValue, 3);
    EXPECT_EQ(again->optionList.size(), stockfish()->optionList.size());
    EXPECT_TRUE(qvgtest::waitFor([] { return qvgtest::childProcesses() == 0; }, 10000));
}

}  // namespace
