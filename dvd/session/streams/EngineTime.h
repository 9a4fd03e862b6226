// The engine's clock (seconds from local midnight starting 1 January 2000) and the 19-character
// date-time text in which the disc image carries file and volume dates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The C library's ctime text of the current time: 24 characters and a line feed.
std::string CurrentTimeText();

namespace EngineTime {

// The base: the calendar time of local midnight starting 1 January 2000 (mktime, daylight saving
// left to the library). Computed on first use and kept while the process's zone (TZ) stays the
// same; a changed zone gives the base of the new zone. Safe from any thread.
std::time_t Base();
// Engine seconds of a calendar time (difftime against the base).
double FromCalendar(std::time_t calendar);
// The calendar time of engine seconds: the seconds plus the base.
std::time_t ToCalendar(int32_t seconds);
// Engine seconds of the current time.
double Now();

} // namespace EngineTime

// Bytes of a date-time text buffer: the 19 characters and the terminating zero.
inline constexpr size_t kDateTimeTextBytes = 20;

// Writes the date-time text of engine seconds into `out`: "YYYYMMDDhhmmss00" in local time, then
// '+' for a zone at or east of Greenwich or '-' west of it, and the distance from Greenwich in
// quarters of an hour, two digits (1 hour east: "+04"). The distance is the one in effect at that
// instant, summer time included, so the text names the same instant as the engine seconds.
void FormatDateTimeText(int32_t seconds, char (&out)[kDateTimeTextBytes]);

// The calendar time of the date and time fields of a date-time text (characters 0 to 13, read as
// local time with daylight saving left to the library; hundredths and zone not read). A text that
// is not 19 characters long answers (time_t)-1, the C library's value for a time it cannot give.
std::time_t ParseDateTimeText(std::string_view text);

// The zone of a date-time text in minutes east of Greenwich: (10 * digit 17 + digit 18) * 15,
// negative unless character 16 is '+'. Beyond 24 hours either way, and for a text shorter than 19
// characters, -2047 (an unspecified zone).
int16_t ParseDateTimeZone(std::string_view text);
