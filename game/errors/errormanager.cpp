#include "game/errors/errormanager.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "core/base/helpers.h"

namespace quorvel {

// Plain pointers so the table is ready before any other static object can
// add a record.  The application's kind carries the program's name.
const char* const errorTypeStrings[5] = {"engine", "system", "QuorvelGUI", "warning", "info"};

ErrorMng errorMng;

namespace {

// Trimming drops a whole block at once so the move of the rest is paid once
// every this many additions, not on every one.
const size_t trimBlock = 1024;

}  // namespace

ErrorRecord::ErrorRecord(ErrorType type, const std::string& msg)
    : errorType(type), message(msg)
{
    const struct tm local = localtime_xp(std::time(nullptr));
    char buf[32];
    const size_t n = std::strftime(buf, sizeof(buf), "%H:%M:%S", &local);
    timeString.assign(buf, n);
}

std::string ErrorRecord::getErrorTypeString() const
{
    const auto idx = static_cast<int32_t>(errorType);
    if (idx < 0 || idx >= 5) return std::string();
    return errorTypeStrings[idx];
}

void ErrorMng::add(ErrorType type, const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    ErrorRecord record(type, message);
    if (errorList.size() >= maxSize) {
        const size_t n = std::min(trimBlock, errorList.size());
        errorList.erase(errorList.begin(), errorList.begin() + static_cast<std::ptrdiff_t>(n));
    }
    errorList.push_back(std::move(record));
}

int ErrorMng::size()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(errorList.size());
}

ErrorRecord ErrorMng::at(int index)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (index < 0 || static_cast<size_t>(index) >= errorList.size()) return ErrorRecord();
    return errorList[static_cast<size_t>(index)];
}

ErrorType errorTypeOfReport(ReportKind kind)
{
    switch (kind) {
    case ReportKind::systemError:
        return ErrorType::system;
    case ReportKind::engineError:
        return ErrorType::engine;
    case ReportKind::warning:
    case ReportKind::outWarning:
        return ErrorType::warning;
    case ReportKind::info:
        return ErrorType::info;
    case ReportKind::error:
    case ReportKind::outError:
        break;
    }
    return ErrorType::application;
}

void addReportToErrorList(ReportKind kind, const std::string& text)
{
    errorMng.add(errorTypeOfReport(kind), text);
}

}  // namespace quorvel
