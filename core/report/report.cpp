/*
 * Passes each message to the installed sink, or prints it when there is none. One mutex guards the
 * sink pointer and is held just to copy or swap it, so a sink runs outside that lock and may
 * itself report or install another. A second mutex keeps printed lines from different threads
 * whole.
 */
#include "core/report/report.h"

#include <iostream>
#include <memory>
#include <mutex>

namespace quorvel {

namespace {

// Built on first use, so reports made during static initialization find it ready.
std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Shared, so a report in flight keeps its sink while another is installed.
std::shared_ptr<const ReportSink>& currentSink()
{
    static std::shared_ptr<const ReportSink> sink;
    return sink;
}

}  // namespace

bool isReportedOnStandardError(ReportKind kind)
{
    switch (kind) {
    case ReportKind::error:
    case ReportKind::systemError:
    case ReportKind::engineError:
    case ReportKind::warning:
        return true;
    case ReportKind::info:
    case ReportKind::outWarning:
    case ReportKind::outError:
        return false;
    }
    return true;
}

void printReport(ReportKind kind, const std::string& text)
{
    static std::mutex printMutex;
    std::lock_guard<std::mutex> lock(printMutex);
    std::ostream& stream = isReportedOnStandardError(kind) ? std::cerr : std::cout;
    stream << text << std::endl;
}

ReportSink setReportSink(ReportSink sink)
{
    // An empty function becomes a null pointer, which report takes as no sink.
    auto next = sink ? std::make_shared<const ReportSink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> lock(sinkMutex());
    auto previous = std::move(currentSink());
    currentSink() = std::move(next);
    return previous ? *previous : ReportSink();
}

void report(ReportKind kind, const std::string& text)
{
    std::shared_ptr<const ReportSink> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) (*sink)(kind, text);
    else printReport(kind, text);
}

}  // namespace quorvel
