// Time maps of title program chains.
#include "dvd/planning/TimeMapBuilder.h"

#include <ostream>
#include <stdexcept>
#include <vector>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/VobNodes.h"
#include "dvd/ifo/BSPLists.h"
#include "dvd/ifo/Maps.h"
#include "dvd/ifo/VTSI.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Fills one chain's time map by moving two clocks forward together: the play time of the VOBUs
// passed so far and the time of the next entry. Start sizes the map and resets both clocks,
// AddCell must then get the cells in play order, and End trims what was not written. Without a
// usable map AddCell and End do nothing.
constexpr int64_t kTimeMapTicksPerSecond = 27000000;
// The most entries one time map holds.
constexpr int64_t kTimeMapMaxEntries = 2048;

} // namespace

TimeMapBuilder::TimeMapBuilder(VTSI& vtsi) : vtsi_(vtsi) {}

bool TimeMapBuilder::HasMap() const {
    return unit_ != 0 && map_ != nullptr && !vtsi_.timeMaps.empty() && !vtsi_.timeMaps[0].maps.empty();
}

void TimeMapBuilder::Start(uint32_t pgcNumber, int64_t playTime, bool ntsc) {
    pgcNumber_ = pgcNumber;
    playTime_ = playTime;
    played_ = 0;
    map_ = nullptr;
    unit_ = 0;
    if (vtsi_.timeMaps.empty()) return;
    // Chain numbers start at 1; 0 wraps to a huge index, which at() rejects with an exception just
    // like a number past the table.
    VTS_TMAP& map = vtsi_.timeMaps[0].maps.at(pgcNumber - 1);
    unit_ = static_cast<int64_t>(map.timeUnit.Get()) * kTimeMapTicksPerSecond;
    // Multiplying first keeps the integer division exact for whole seconds: 4 s is 108,000,000
    // ticks and becomes 108,108,000.
    if (ntsc) unit_ = unit_ * 1001 / 1000;
    if (unit_ == 0) return;

    map_ = &map;
    nextTime_ = unit_;
    next_ = 1;
    // The - 1 drops an entry that would fall exactly on the chain's end, where no VOBU plays: 3
    // units of play time give 2 entries.
    const int64_t entries = (playTime - 1) / unit_;
    if (entries > kTimeMapMaxEntries) {
        DebugLogLevel log(1);
        if (log.IsEnabled())
            log.Stream() << "(playTime / mTMU) > 2048\n"
                         << "Playtime: " << playTime << "\n"
                         << "TMU: " << unit_ << "\n"
                         << "Don't forget we are in 27Mhz\n";
        ThrowDVDErrMsg(-1, "(playTime / mTMU) > 2048");
    }
    MAP_ENT& list = map.Entries();
    BSPResizeCleared(list.entries, entries > 0 ? static_cast<std::size_t>(entries) : 0, &list);
}

void TimeMapBuilder::AddCell(const CCellNode& cell) {
    if (!HasMap()) return;
    std::vector<MAP_EN>& entries = map_->Entries().entries;
    MAP_EN* lastWritten = nullptr;
    for (const CVobuNode& vobu : cell.VOBUs()) {
        const int64_t duration = vobu.PlayTime;
        // A VOBU longer than the unit takes several entries, all with its sector. An entry time
        // equal to the VOBU's end fails the strict comparison and waits for the next VOBU.
        while (nextTime_ >= played_ && played_ + duration > nextTime_) {
            if (next_ > entries.size()) {
                if (played_ + duration - nextTime_ > unit_) throw std::out_of_range("MAP_EN overflow");
                break;
            }
            MAP_EN& entry = entries[next_ - 1];
            entry.flag.Set(0);
            // The sector is copied here, so the VOBU must have its LBNumber before the cell is
            // added.
            entry.sector.Set(vobu.LBNumber);
            lastWritten = &entry;
            nextTime_ += unit_;
            ++next_;
        }
        played_ += duration;
    }
    if (lastWritten != nullptr) lastWritten->flag.Set(1);
}

void TimeMapBuilder::End() {
    if (!HasMap()) return;
    std::vector<MAP_EN>& entries = map_->Entries().entries;
    const std::size_t written = next_ - 1;
    if (entries.size() >= written) entries.resize(written);
    if (written == 0) {
        entries.clear();
        map_->timeUnit.Set(0);
    }
}
