// The day-and-date texts of the master report, formatted by the C library.
#include "dvd/platform/base/streams/ReportDate.h"

namespace {

size_t Format(const std::tm* time, char* buffer, const char* format) {
    if (time == nullptr || buffer == nullptr) return 0;
    return std::strftime(buffer, kReportDateBufferBytes, format, time);
}

} // namespace

size_t FormatReportDate(const std::tm* time, char* buffer) {
    return Format(time, buffer, "%A, %B %d %Y");
}

size_t FormatReportDateTime(const std::tm* time, char* buffer) {
    return Format(time, buffer, "%A, %B %d %Y, %I:%M %p");
}
