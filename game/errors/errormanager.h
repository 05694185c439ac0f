#pragma once
// The process-wide list of time-stamped messages that the core and the
// interface add to from any thread and the error dialog lists.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/report/report.h"

namespace quorvel {

enum class ErrorType : int32_t {
    engine = 0,
    system = 1,
    application = 2,
    warning = 3,
    info = 4
};

// Texts of the kinds, indexed by the kind's value.
extern const char* const errorTypeStrings[5];

class ErrorRecord {
public:
    ErrorRecord() = default;
    // The record's time is the local time of this call.
    ErrorRecord(ErrorType type, const std::string& message);

    std::string getErrorTypeString() const;

    ErrorType errorType = ErrorType::info;
    std::string timeString;   // "%H:%M:%S"
    std::string message;
};

class ErrorMng {
public:
    virtual ~ErrorMng() = default;

    void add(ErrorType type, const std::string& message);
    int size();
    // A copy (0 is the oldest); an index outside the list gives an info
    // record with empty texts.
    ErrorRecord at(int index);

    uint64_t maxSize = 4096;

private:
    std::mutex mutex;
    std::vector<ErrorRecord> errorList;   // oldest first
};

extern ErrorMng errorMng;

// The list's kind of a library message.
ErrorType errorTypeOfReport(ReportKind kind);
// The report sink of a start without the console: every library message
// goes to the list.
void addReportToErrorList(ReportKind kind, const std::string& text);

}  // namespace quorvel
