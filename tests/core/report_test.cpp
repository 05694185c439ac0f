// The libraries' message channel: the printing default puts each kind on the
// stream it has always used, an installed sink takes every message, and a
// scoped sink hands the channel back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/report/report.h"

using namespace quorvel;

namespace {

TEST(Report, PrintingSinkPutsEachKindOnItsStream)
{
    struct Case {
        ReportKind kind;
        bool onError;
    };
    const Case cases[] = {
        {ReportKind::error, true},     {ReportKind::systemError, true}, {ReportKind::engineError, true},
        {ReportKind::warning, true},   {ReportKind::info, false},       {ReportKind::outWarning, false},
        {ReportKind::outError, false},
    };
    const ReportSink previous = setReportSink(nullptr);
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        report(c.kind, "Error: a \"line\"");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(isReportedOnStandardError(c.kind), c.onError);
        EXPECT_EQ(c.onError ? err : out, "Error: a \"line\"\n") << static_cast<int>(c.kind);
        EXPECT_EQ(c.onError ? out : err, "") << static_cast<int>(c.kind);
    }
    setReportSink(previous);
}

TEST(Report, ScopedSinkTakesEveryMessageThenHandsBack)
{
    std::vector<std::pair<ReportKind, std::string>> outer, inner;
    ScopedReportSink first([&](ReportKind k, const std::string& t) { outer.emplace_back(k, t); });
    {
        ScopedReportSink second([&](ReportKind k, const std::string& t) { inner.emplace_back(k, t); });
        testing::internal::CaptureStderr();
        report(ReportKind::warning, "w");
        report(ReportKind::info, "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    report(ReportKind::error, "e");
    const std::vector<std::pair<ReportKind, std::string>> innerWanted = {{ReportKind::warning, "w"},
                                                                         {ReportKind::info, ""}};
    EXPECT_EQ(inner, innerWanted);
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].first, ReportKind::error);
    EXPECT_EQ(outer[0].second, "e");
}

// A sink may install another sink while it runs (the start-up does so while
// an engine thread reports): the message in flight keeps its sink.
TEST(Report, SinkMayReplaceItselfWhileRunning)
{
    int taken = 0;
    ReportSink previous = setReportSink([&](ReportKind, const std::string&) {
        ++taken;
        setReportSink([&](ReportKind, const std::string&) { taken += 10; });
    });
    report(ReportKind::info, "one");
    report(ReportKind::info, "two");
    EXPECT_EQ(taken, 11);
    setReportSink(previous);
}

}  // namespace
