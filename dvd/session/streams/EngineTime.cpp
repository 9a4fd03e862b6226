// The engine clock and the date-time text of the disc image.
#include "dvd/session/streams/EngineTime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "dvd/files/LocalTime.h"

namespace {

// The zone the cached base belongs to: the TZ text, or a mark for an unset TZ.
std::string EngineTimeZoneKey() {
    const char* zone = std::getenv("TZ");
    return zone != nullptr ? std::string("=") + zone : std::string("unset");
}

// The digit value of a character: its code minus that of '0' (not checked).
int EngineTimeDigit(char c) {
    return c - '0';
}

int EngineTimeNumber(std::string_view text, size_t first, size_t count) {
    int value = 0;
    for (size_t i = first; i < first + count; ++i) value = value * 10 + EngineTimeDigit(text[i]);
    return value;
}

} // namespace

std::string CurrentTimeText() {
    const std::time_t now = std::time(nullptr);
    char buffer[64] = {};
    // ctime_r writes 26 bytes at most for the years a 64-bit clock gives today.
    if (ctime_r(&now, buffer) == nullptr) return std::string();
    return std::string(buffer);
}

namespace EngineTime {

std::time_t Base() {
    static std::mutex lock;
    static std::string zone;
    static bool computed = false;
    static std::time_t base = 0;
    const std::lock_guard<std::mutex> guard(lock);
    std::string key = EngineTimeZoneKey();
    if (!computed || key != zone) {
        tzset();
        std::tm start{};
        start.tm_year = 100;
        start.tm_mon = 0;
        start.tm_mday = 1;
        start.tm_isdst = -1;
        base = std::mktime(&start);
        zone = std::move(key);
        computed = true;
    }
    return base;
}

double FromCalendar(std::time_t calendar) {
    return std::difftime(calendar, Base());
}

std::time_t ToCalendar(int32_t seconds) {
    return Base() + seconds;
}

double Now() {
    return FromCalendar(std::time(nullptr));
}

} // namespace EngineTime

void FormatDateTimeText(int32_t seconds, char (&out)[kDateTimeTextBytes]) {
    const std::time_t t = EngineTime::ToCalendar(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) throw std::runtime_error("FormatDateTimeText: time out of range");
    // Quarters of an hour west of Greenwich, truncated toward zero, as the layout counts them.
    const long quarters = -local.tm_gmtoff / 900;
    const long distance = quarters < 0 ? -quarters : quarters;
    // 32-bit engine seconds reach the years 1932 to 2068: every field has its width and the text is
    // 19 characters; the wider scratch buffer keeps the formatting bounded whatever the fields hold.
    char text[64] = {};
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d00%c%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  quarters <= 0 ? '+' : '-', distance % 100);
    std::memcpy(out, text, kDateTimeTextBytes - 1);
    out[kDateTimeTextBytes - 1] = '\0';
}

std::time_t ParseDateTimeText(std::string_view text) {
    if (text.size() != 19) return static_cast<std::time_t>(-1);
    std::tm fields{};
    fields.tm_year = EngineTimeNumber(text, 0, 4) - 1900;
    fields.tm_mon = EngineTimeNumber(text, 4, 2) - 1;
    fields.tm_mday = EngineTimeNumber(text, 6, 2);
    fields.tm_hour = EngineTimeNumber(text, 8, 2);
    fields.tm_min = EngineTimeNumber(text, 10, 2);
    fields.tm_sec = EngineTimeNumber(text, 12, 2);
    fields.tm_isdst = -1;
    return LocalTime::FromLocalFields(fields);
}

int16_t ParseDateTimeZone(std::string_view text) {
    constexpr int16_t kUnspecifiedZone = -2047;
    if (text.size() < 19) return kUnspecifiedZone;
    int32_t minutes = (10 * EngineTimeDigit(text[17]) + EngineTimeDigit(text[18])) * 15;
    if (text[16] != '+') minutes = -minutes;
    const auto zone = static_cast<int16_t>(minutes);
    if (zone > 1440 || zone < -1440) return kUnspecifiedZone;
    return zone;
}
