/*
 * Checks the in-memory error list: how records are stamped, read back by index, bounded in number
 * and shared between threads. Records go in through add() and come out of at() oldest first, index
 * 0 being the oldest still kept. The last two tests work on the global errorMng, the final one by
 * way of report() and a sink, so they compare with the size found beforehand instead of a fixed
 * number.
 */
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/helpers.h"
#include "game/errors/errormanager.h"

using namespace quorvel;

TEST(ErrorManager, KindTexts)
{
    // The application kind is the one whose text is not a fixed word: it is whatever getAppName()
    // returns.
    const std::vector<std::pair<ErrorType, std::string>> kinds = {
        {ErrorType::engine, "engine"},
        {ErrorType::system, "system"},
        {ErrorType::application, getAppName()},
        {ErrorType::warning, "warning"},
        {ErrorType::info, "info"},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(ErrorRecord(k.first, "m").getErrorTypeString(), k.second);
    }
    // A value that matches no kind gives an empty text, so a caller must be ready to show a record
    // without a kind.
    EXPECT_EQ(ErrorRecord(static_cast<ErrorType>(9), "m").getErrorTypeString(), "");
}

TEST(ErrorManager, RecordsCarryTimeAndMessage)
{
    ErrorMng mng;
    mng.add(ErrorType::engine, "Error: engine stopped");
    mng.add(ErrorType::warning, "second");
    ASSERT_EQ(mng.size(), 2);
    const ErrorRecord r = mng.at(0);
    EXPECT_EQ(r.errorType, ErrorType::engine);
    EXPECT_EQ(r.message, "Error: engine stopped");
    // regex_match needs the whole string to fit, so a date or fraction around the time fails.
    // Seconds may begin with 6, which lets a leap second of 60 through.
    EXPECT_TRUE(std::regex_match(r.timeString, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << r.timeString;
    EXPECT_EQ(mng.at(1).message, "second");
}

TEST(ErrorManager, OutOfRangeGivesEmptyRecord)
{
    ErrorMng mng;
    EXPECT_TRUE(mng.at(0).message.empty());
    mng.add(ErrorType::system, "x");
    // With one record stored only index 0 is valid: -1 lies below it, 1 is the first index past
    // the end, 1000 is far outside.
    for (int idx : {-1, 1, 1000}) {
        const ErrorRecord r = mng.at(idx);
        EXPECT_TRUE(r.message.empty()) << idx;
        EXPECT_TRUE(r.timeString.empty()) << idx;
    }
}

TEST(ErrorManager, TrimsOldestBlockWhenFull)
{
    ErrorMng mng;
    for (int i = 0; i < 4096; ++i) mng.add(ErrorType::info, std::to_string(i));
    EXPECT_EQ(mng.size(), 4096);
    EXPECT_EQ(mng.at(0).message, "0");

    // The add that finds 4096 records drops the oldest 1024 and then appends: 4096 - 1024 + 1 =
    // 3073, and the first record left is "1024".
    mng.add(ErrorType::info, "4096");
    EXPECT_EQ(mng.size(), 3073);
    EXPECT_EQ(mng.at(0).message, "1024");
    EXPECT_EQ(mng.at(3072).message, "4096");

    // These 1023 adds fill the list from 3073 to exactly 4096 without a trim; the next one trims
    // again.
    for (int i = 4097; i < 5120; ++i) mng.add(ErrorType::info, std::to_string(i));
    EXPECT_EQ(mng.size(), 4096);
    mng.add(ErrorType::info, "5120");
    EXPECT_EQ(mng.size(), 3073);
    EXPECT_EQ(mng.at(0).message, "2048");
}

TEST(ErrorManager, ConcurrentAddsAndReads)
{
    ErrorMng mng;
    const int threads = 4, perThread = 3000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&mng, t] {
            for (int i = 0; i < perThread; ++i) {
                mng.add(ErrorType::engine, std::to_string(t));
                const ErrorRecord r = mng.at(mng.size() - 1);   // may shift: must still be a copy
                (void)r;
            }
        });
    }
    for (auto& th : pool) th.join();
    // Past 4096 records the count runs 3073 .. 4096 and starts over.
    const int n = threads * perThread;
    // Here n is 12000: (12000 - 4097) % 1024 = 735, so 3808 records remain. A lost or doubled add
    // would change that number.
    EXPECT_EQ(mng.size(), 3073 + (n - 4097) % 1024);
}

TEST(ErrorManager, GlobalManagerExists)
{
    // The exact step of one holds while the list is below 4096 records; a full list would shrink
    // to 3073 instead.
    const int before = errorMng.size();
    errorMng.add(ErrorType::application, "started");
    EXPECT_EQ(errorMng.size(), before + 1);
    EXPECT_EQ(errorMng.at(errorMng.size() - 1).getErrorTypeString(), getAppName());
}

// The sink of a windowless start: each kind of library message lands in the
// list under its own kind, with its text unchanged.
TEST(ErrorManager, ReportSinkKeepsTheKindAndText)
{
    struct Case {
        ReportKind kind;
        ErrorType type;
    };
    // Seven report kinds fold into five types: error and outError both become application, warning
    // and outWarning both become warning.
    const Case cases[] = {
        {ReportKind::error, ErrorType::application},
        {ReportKind::systemError, ErrorType::system},
        {ReportKind::engineError, ErrorType::engine},
        {ReportKind::warning, ErrorType::warning},
        {ReportKind::info, ErrorType::info},
        {ReportKind::outWarning, ErrorType::warning},
        {ReportKind::outError, ErrorType::application},
    };
    ScopedReportSink sink(addReportToErrorList);
    for (const auto& c : cases) {
        const int before = errorMng.size();
        report(c.kind, "engine x refused to stop");
        ASSERT_EQ(errorMng.size(), before + 1);
        // Indexes start at 0, so the size before the report is the index of the new record.
        const ErrorRecord record = errorMng.at(before);
        EXPECT_EQ(record.errorType, c.type) << static_cast<int>(c.kind);
        EXPECT_EQ(record.message, "engine x refused to stop");
    }
}
