// The overall engine options bound to the program's game manager: binding
// saves nothing, each change is stored and saved at once, and the games'
// override options follow.
#include <QCheckBox>
#include <QSignalSpy>
#include <QSpinBox>

#include <json/json.h>

#include "common/formchild.h"
#include "core/base/jsonsavable.h"
#include "enginesfixture.h"
#include "setup/engines/engineoveraloptionwidget.h"

namespace {

// The tests work on the program's global game manager. SetUp therefore keeps its override fields
// and sets known ones, and TearDown puts the old ones back so that later tests do not inherit
// them.
class OverallOptionsTest : public qvgtest::EnginesFixture {
protected:
    void SetUp() override
    {
        EnginesFixture::SetUp();
        std::lock_guard<std::mutex> guard(gameMng.overrideMutex);
        // TearDown restores by position, so the order matters: mode, ponder, tablebases here, then
        // threads, GPU threads and memory in savedNumbers.
        saved = { gameMng.overrideMode, gameMng.overridePonder, gameMng.overrideEgtbMode };
        savedNumbers = { gameMng.overrideThreads, gameMng.overrideGpuThreads, gameMng.overrideMemory };
        gameMng.overrideMode = false;
        gameMng.overridePonder = false;
        gameMng.overrideEgtbMode = true;
        gameMng.overrideThreads = 1;
        gameMng.overrideGpuThreads = 1;
        // 0 lies below the minimum of 1 that the hash box shows, which lets the tests tell the
        // stored value from the shown one.
        gameMng.overrideMemory = 0;
    }
    void TearDown() override
    {
        {
            // Held for the inner block alone. std::mutex is not recursive, so calling
            // updateOverrideOptions() under the lock would hang if it takes the same mutex.
            std::lock_guard<std::mutex> guard(gameMng.overrideMutex);
            gameMng.overrideMode = saved[0];
            gameMng.overridePonder = saved[1];
            gameMng.overrideEgtbMode = saved[2];
            gameMng.overrideThreads = savedNumbers[0];
            gameMng.overrideGpuThreads = savedNumbers[1];
            gameMng.overrideMemory = savedNumbers[2];
        }
        gameMng.updateOverrideOptions();
        EnginesFixture::TearDown();
    }
    // Reads the file anew on every call, so it shows what has been saved by then. A missing key
    // gives a null value, which reads as 0 or false.
    Json::Value mainFile() const
    {
        Json::Value root;
        EXPECT_TRUE(quorvel::JsonSavable::loadFromJsonFile(dir.file("main.json"), root, false));
        return root["overall options"]["base"];
    }
    std::vector<bool> saved;
    std::vector<int> savedNumbers;
};

TEST_F(OverallOptionsTest, BindingSavesNothingAndShowsOnlyTheSwitch)
{
    EngineOveralOptionWidget widget;
    // Connected before setup(), so a signal sent during binding would be counted.
    QSignalSpy changed(&widget, &EngineOveralOptionWidget::signalDataChanged);
    widget.setup(&gameMng);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(fileExists(dir.file("main.json")));
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(widget, "overallOptionCheckBox")->isChecked());
    // The widget is never shown, so isVisible() would be false for all its parts. isVisibleTo()
    // tells whether a part would appear if the widget did.
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(widget, "overallOptionCheckBox")->isVisibleTo(&widget));
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(widget, "hashSizeSpinBox")->isVisibleTo(&widget));
    EXPECT_FALSE(qvgtest::formChild<QCheckBox>(widget, "ponderCheckBox")->isVisibleTo(&widget));
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(widget, "hashSizeSpinBox")->value(), 1);   // stored 0 shows the minimum
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(widget, "coreSpinBox")->value(), 1);
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(widget, "syzygyCheckBox")->isChecked());
}

TEST_F(OverallOptionsTest, TickingStoresTheModeAndGamesGetTheOverrides)
{
    EngineOveralOptionWidget widget;
    widget.setup(&gameMng);
    QSignalSpy changed(&widget, &EngineOveralOptionWidget::signalDataChanged);
    qvgtest::formChild<QCheckBox>(widget, "overallOptionCheckBox")->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(qvgtest::formChild<QSpinBox>(widget, "hashSizeSpinBox")->isVisibleTo(&widget));
    EXPECT_TRUE(mainFile()["mode"].asBool());
    EXPECT_EQ(mainFile()["memory"].asInt(), 1);   // the first change stores the shown 1

    // setValue() alone must store and save the number, with no further step.
    qvgtest::formChild<QSpinBox>(widget, "hashSizeSpinBox")->setValue(128);
    qvgtest::formChild<QSpinBox>(widget, "coreSpinBox")->setValue(3);
    EXPECT_EQ(mainFile()["memory"].asInt(), 128);
    EXPECT_EQ(mainFile()["threads"].asInt(), 3);
    {
        // The lock ends with this block, before getOverrideOption() is called, which may need the
        // mutex itself.
        std::lock_guard<std::mutex> guard(gameMng.overrideMutex);
        EXPECT_TRUE(gameMng.overrideMode);
        EXPECT_EQ(gameMng.overrideMemory, 128);
    }
    // The override reaches the games as an option whose default is the chosen number: 128 from the
    // hash box, 3 from the core box.
    EXPECT_EQ(gameMng.getOverrideOption("hash", false).spinDefault, 128);
    EXPECT_EQ(gameMng.getOverrideOption("threads", false).spinDefault, 3);

    // Another widget bound later reads the same values.
    EngineOveralOptionWidget again;
    again.setup(&gameMng);
    EXPECT_TRUE(qvgtest::formChild<QCheckBox>(again, "overallOptionCheckBox")->isChecked());
    EXPECT_EQ(qvgtest::formChild<QSpinBox>(again, "hashSizeSpinBox")->value(), 128);

    // A second click turns the mode off again, which must be saved at once and hide the details.
    qvgtest::formChild<QCheckBox>(widget, "overallOptionCheckBox")->click();
    EXPECT_FALSE(mainFile()["mode"].asBool());
    EXPECT_FALSE(qvgtest::formChild<QSpinBox>(widget, "hashSizeSpinBox")->isVisibleTo(&widget));
}

}  // namespace
