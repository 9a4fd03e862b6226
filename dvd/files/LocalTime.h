// Local calendar conversions that spare mktime's reading of the zone file where the zone is steady.
#pragma once

#include <ctime>
#include <optional>

namespace LocalTime {

// The local zone's offset east of UTC in seconds at the moment, with the moment's local fields in
// `local`, when the offset and the summer-time flag are the same two days before and two days after
// it: local offsets lie within 26 hours of each other, so the moment's local fields then name it
// alone. None near a
// change of the zone's rules, or for a moment the host cannot convert. Any thread.
std::optional<long> SteadyOffsetAt(std::time_t moment, std::tm& local);

// The moment whose local calendar fields `fields` are, as std::mktime gives it (fields out of their
// range carry over, tm_isdst is a hint as it is to mktime; -1 when no moment has them); `fields` is
// left as it was. Where the zone is steady around the moment the answer is found from the fields
// alone, elsewhere (a change of offset near, where mktime chooses between the hours a change repeats
// or skips) mktime decides. mktime reads the zone file again at every call: this reads it again
// only when TZ has changed since the calling thread's last conversion (or when it asks mktime).
// Any thread.
std::time_t FromLocalFields(const std::tm& fields);

} // namespace LocalTime
