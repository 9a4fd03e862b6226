// The program-chain error and its context record.
#include "dvd/operations/compilation/PGCError.h"

#include <iomanip>
#include <ostream>
#include <sstream>

#include "dvd/operations/compilation/PlaybackTime.h"

namespace {

// Ticks of one 29.97 Hz field period: times on this grid are frame-exact at 30 frames a second.
constexpr uint64_t kFieldPeriod30 = 450450;

} // namespace

void PGCInfo::SetTimeKind(uint64_t duration) {
    // Rounding to the nearest multiple of the field period leaves the duration unchanged exactly when
    // it is a multiple.
    if (duration == 0)
        videoType = 0;
    else
        videoType = duration % kFieldPeriod30 == 0 ? kVideoType30 : kVideoType25;
}

void PGCInfo::FormatTime(std::string& out, int32_t type) const {
    std::ostringstream text;
    if (type == kVideoType25 || type == kVideoType30) {
        // The split works on a magnitude; a negative time is written with its sign in front.
        const uint64_t magnitude = time < 0 ? uint64_t(0) - uint64_t(time) : uint64_t(time);
        PlaybackTime split;
        CalcPlaybackTime(magnitude, type, split);
        if (time < 0) text << '-';
        text << std::setfill('0') << std::setw(2) << split.hours << ':' << std::setw(2) << split.minutes
             << ':' << std::setw(2) << split.seconds << ':' << std::setw(2) << split.frames;
    } else {
        text << std::fixed << std::setprecision(4) << double(time) / 27000000.0 << 's';
    }
    out = text.str();
}

std::ostream& operator<<(std::ostream& out, const PGCInfo& info) {
    std::string time;
    info.FormatTime(time);
    return out << time << " in PGC \"" << info.name << '"';
}

pgc_error::pgc_error(const std::string& message, const PGCInfo& info)
    : pgc_error(message, kPGCErrorDefaultCode, info) {}

pgc_error::pgc_error(const std::string& message, int32_t code, const PGCInfo& info)
    : KV_X(kDomainDVD, code, message), info_(info) {}

pgc_error::pgc_error(const pgc_error& other) : KV_X(other), info_(other.info_) {}

pgc_error& pgc_error::operator=(const pgc_error& other) {
    KV_X::operator=(other);
    info_ = other.info_;
    return *this;
}

pgc_error::~pgc_error() = default;
