// The day-and-date texts of the master report.
#pragma once

#include <cstddef>
#include <ctime>

// Size of the buffer the date texts are written into, terminating zero included.
inline constexpr size_t kReportDateBufferBytes = 128;

// "%A, %B %d %Y" of *time in the C library's current LC_TIME locale (in the C locale:
// "Wednesday, March 05 2003") into buffer, which holds kReportDateBufferBytes bytes. Answers
// the length written (strftime's result; 0 when the text does not fit). A null time or buffer
// answers 0 and writes nothing.
size_t FormatReportDate(const std::tm* time, char* buffer);
// The same with the time of day: "%A, %B %d %Y, %I:%M %p".
size_t FormatReportDateTime(const std::tm* time, char* buffer);
