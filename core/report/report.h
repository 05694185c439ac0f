#pragma once
// The one channel for the libraries' messages (failures, warnings, progress
// lines): nothing below the interface writes to standard output or error
// itself.  The sink is the program's choice: the start-up hands the messages
// to the error list, the console mode prints them.  With no sink installed
// they are printed, so a tool or test without start-up still sees them.
#include <functional>
#include <string>

namespace quorvel {

// What a message is, and where the printing sink puts it.
enum class ReportKind {
    error,        // a failure (standard error)
    systemError,  // a file, memory or system failure (standard error)
    engineError,  // an engine misbehaved or could not be handled (standard error)
    warning,      // standard error
    info,         // progress and results the console shows (standard output)
    outWarning,   // a caution the console shows among its progress lines (standard output)
    outError,     // a failure the console shows among its progress lines (standard output)
};

using ReportSink = std::function<void(ReportKind kind, const std::string& text)>;

// Hands one message (no line end) to the installed sink; any thread.
void report(ReportKind kind, const std::string& text);

// Installs the sink (null: the printing sink) and gives the one it replaces.
ReportSink setReportSink(ReportSink sink);

// The printing sink: the text and a line end on the kind's stream, flushed,
// one message at a time.
void printReport(ReportKind kind, const std::string& text);

// True for the kinds the printing sink puts on standard error.
bool isReportedOnStandardError(ReportKind kind);

// Installs a sink for the scope's life, then puts the previous one back.
class ScopedReportSink {
public:
    explicit ScopedReportSink(ReportSink sink) : previous(setReportSink(std::move(sink))) {}
    ~ScopedReportSink() { setReportSink(std::move(previous)); }
    ScopedReportSink(const ScopedReportSink&) = delete;
    ScopedReportSink& operator=(const ScopedReportSink&) = delete;

private:
    ReportSink previous;
};

}  // namespace quorvel
