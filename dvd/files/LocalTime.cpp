// Local calendar conversions that spare mktime's reading of the zone file where the zone is steady.
#include "dvd/files/LocalTime.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace LocalTime {
namespace {

// Two days: local offsets lie within 26 hours of each other, so a moment whose zone is steady
// this long on both sides is the only one that has its local fields.
constexpr std::time_t kSteadySpan = 2 * 86'400;

bool SameZoneState(const std::tm& a, const std::tm& b) {
    return a.tm_gmtoff == b.tm_gmtoff && a.tm_isdst == b.tm_isdst;
}

// localtime_r reads the zone's rules once per process; mktime reads TZ (and the zone file it
// names) at every call. A TZ changed since this thread last looked is read again here, so that a
// conversion follows the setting as mktime would; a zone file replaced under an unchanged TZ is
// read at the next mktime.
void FollowZoneSetting() {
    thread_local bool seen = false;
    thread_local std::string last;
    const char* zone = std::getenv("TZ");
    const std::string now = zone != nullptr ? std::string(1, '=') + zone : std::string();
    if (seen && now == last) return;
    tzset();
    seen = true;
    last = now;
}

} // namespace

std::optional<long> SteadyOffsetAt(std::time_t moment, std::tm& local) {
    FollowZoneSetting();
    if (moment < std::numeric_limits<std::time_t>::min() + kSteadySpan ||
        moment > std::numeric_limits<std::time_t>::max() - kSteadySpan)
        return std::nullopt;
    const std::time_t before = moment - kSteadySpan;
    const std::time_t after = moment + kSteadySpan;
    std::tm earlier{};
    std::tm later{};
    if (localtime_r(&moment, &local) == nullptr || localtime_r(&before, &earlier) == nullptr ||
        localtime_r(&after, &later) == nullptr || !SameZoneState(local, earlier) ||
        !SameZoneState(local, later))
        return std::nullopt;
    return local.tm_gmtoff;
}

std::time_t FromLocalFields(const std::tm& fields) {
    // The fields read as UTC (carried over as mktime carries them); the moment is that less the
    // offset, when the zone is steady around it and the moment's own local fields are those asked
    // for. A summer-time hint that the moment contradicts leaves the choice to mktime, as does
    // every time near a change of the zone's rules.
    FollowZoneSetting();
    std::tm normal = fields;
    const std::time_t asUtc = timegm(&normal);
    std::tm near{};
    std::time_t moment = 0;
    if (asUtc != static_cast<std::time_t>(-1) && localtime_r(&asUtc, &near) != nullptr &&
        !__builtin_sub_overflow(asUtc, near.tm_gmtoff, &moment)) {
        std::tm at{};
        const std::optional<long> offset = SteadyOffsetAt(moment, at);
        if (offset && *offset == near.tm_gmtoff && at.tm_year == normal.tm_year &&
            at.tm_mon == normal.tm_mon && at.tm_mday == normal.tm_mday && at.tm_hour == normal.tm_hour &&
            at.tm_min == normal.tm_min && at.tm_sec == normal.tm_sec &&
            (fields.tm_isdst < 0 || (fields.tm_isdst > 0) == (at.tm_isdst > 0)))
            return moment;
    }
    std::tm copy = fields;
    return std::mktime(&copy);
}

} // namespace LocalTime
