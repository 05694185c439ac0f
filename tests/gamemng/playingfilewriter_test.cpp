// The playing file's writer thread: requests made while a write is on its
// way fold into one more write from the newest state, the tick never waits
// for the disk, and a shut-down leaves the last state on disk.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "core/base/helpers.h"
#include "core/base/jsonsavable.h"
#include "game/tourmng/coalescedtask.h"
#include "game/tourmng/tourfilemng.h"
#include "common/filehooks.h"
#include "common/testdata.h"
#include "tests/gamemng/tourrecordfixture.h"

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A door the work waits at until the test opens it; every wait is bounded.
class Gate {
public:
    void waitOpen()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        changed.notify_all();
        changed.wait_for(lock, 20s, [this] { return open; });
    }
    bool waitArrivals(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return arrived >= count; });
    }
    void openUp()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;
};

TEST(CoalescedTask, RequestsDuringARunFoldIntoOneMoreRun)
{
    Gate gate;
    std::atomic<int> runs{0};
    CoalescedTask task([&] {
        if (++runs == 1) gate.waitOpen();
    });
    task.drain();   // never started: nothing to wait for
    task.request();
    ASSERT_TRUE(gate.waitArrivals(1));
    for (int i = 0; i < 50; ++i) task.request();
    EXPECT_TRUE(task.busy());
    gate.openUp();
    task.drain();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_FALSE(task.busy());

    // Stopped, it drops nothing it has begun and starts again when asked.
    task.stop();
    task.request();
    task.drain();
    EXPECT_EQ(runs.load(), 3);
}

TEST(CoalescedTask, StopDropsAPendingRunAndWaitsForTheRunningOne)
{
    Gate gate;
    std::atomic<int> runs{0}, finished{0};
    CoalescedTask task([&] {
        if (++runs == 1) gate.waitOpen();
        ++finished;
    });
    task.request();
    ASSERT_TRUE(gate.waitArrivals(1));
    task.request();
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        gate.openUp();
    });
    task.stop();
    opener.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(finished.load(), 1);
}

class PlayingFileWriter : public qvgtour::TourRecordFixture {
protected:
    qvgtest::TempDir dir;

    void SetUp() override
    {
        TourRecordFixture::SetUp();
        qvgtest::installFileHooks();
        tourFileMng.folder = dir.path();
    }
    void TearDown() override
    {
        qvgtest::installFileHooks();
        tourFileMng.folder.clear();
        TourRecordFixture::TearDown();
    }

    // Holds the first write of the playing file at its start (the backup
    // folder is made once per write) until the gate opens, noting the
    // thread that writes.
    void holdWritesAt(Gate& gate, std::atomic<int>& writes, std::thread::id& writer, std::mutex& writerMutex)
    {
        const auto plain = createFolder;
        createFolder = [plain, &gate, &writes, &writer, &writerMutex](const std::string& path) {
            if (path.size() >= 7 && path.compare(path.size() - 7, 7, "/tourbk") == 0) {
                {
                    std::lock_guard<std::mutex> lock(writerMutex);
                    writer = std::this_thread::get_id();
                }
                if (++writes == 1) gate.waitOpen();
            }
            plain(path);
        };
    }

    Json::Value fileJson(const std::string& path)
    {
        Json::Value json;
        EXPECT_TRUE(JsonSavable::loadFromJsonFile(path, json, false));
        return json;
    }
};

TEST_F(PlayingFileWriter, TheTickHandsTheWriteOverAndTheNewestStateIsWritten)
{
    TourMng m;
    m.initData();
    const std::string path = m.backupMng.getMainJsonPath();
    add(m, "E1", "E2");

    Gate gate;
    std::atomic<int> writes{0};
    std::thread::id writer;
    std::mutex writerMutex;
    holdWritesAt(gate, writes, writer, writerMutex);

    m.requestSaveMatchRecords();
    for (int i = 0; i < 5; ++i) m.tick();
    // The first write is held on the disk, yet the tick goes on: finished
    // games and new records meanwhile ask for writes of their own.
    ASSERT_TRUE(gate.waitArrivals(1));
    {
        std::lock_guard<std::mutex> lock(writerMutex);
        EXPECT_NE(writer, std::this_thread::get_id());
    }
    for (const char* name : {"E3", "E4", "E5"}) {
        add(m, name, "E1");
        m.requestSaveMatchRecords();
        for (int i = 0; i < 5; ++i) m.tick();
    }
    EXPECT_EQ(writes.load(), 1);
    gate.openUp();
    m.waitForPlayingFileWrites();

    EXPECT_EQ(writes.load(), 2);
    const Json::Value json = fileJson(path);
    ASSERT_EQ(json["recordList"].size(), 4u);
    EXPECT_EQ(json["recordList"][3]["players"][1].asString(), "E5");
    m.shutdownTour();
}

TEST_F(PlayingFileWriter, ShutDownWritesTheLastStateWhileAWriteIsOnItsWay)
{
    const std::string path = dir.file("quorvelplaying.json");
    {
        TourMng m;
        m.initData();
        add(m, "E1", "E2");

        Gate gate;
        std::atomic<int> writes{0};
        std::thread::id writer;
        std::mutex writerMutex;
        holdWritesAt(gate, writes, writer, writerMutex);
        m.saveMatchRecordsInBackground();
        ASSERT_TRUE(gate.waitArrivals(1));
        add(m, "E3", "E4");
        std::thread opener([&] {
            std::this_thread::sleep_for(50ms);
            gate.openUp();
        });
        m.shutdownTour();
        opener.join();
        EXPECT_FALSE(m.saveMatchRecordCountdown.load() >= 0);
    }
    EXPECT_EQ(fileJson(path)["recordList"].size(), 2u);
}

}  // namespace
