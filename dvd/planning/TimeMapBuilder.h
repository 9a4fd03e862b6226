// The time map of a title program chain: one entry per time unit, naming the VOBU that plays then.
#pragma once

#include <cstdint>

class CCellNode;
class VTSI;
class VTS_TMAP;

// Fills VTS_TMAP p of the title set's time map table while the title-set builder walks the chain's
// cells. Times are 27 MHz ticks. The record is a view that must outlive the builder.
class TimeMapBuilder {
public:
    // Everything 0, no map.
    explicit TimeMapBuilder(VTSI& vtsi);

    // Starts map p (from 1) of a chain playing `playTime` ticks: the time unit U is the map's unit in
    // seconds x 27,000,000 (x 1001 / 1000 for NTSC). With U not 0 the map gets (playTime - 1) / U
    // cleared entries, the first for time U. More than 2048 entries raise KV_X 'DVer' -1
    // "(playTime / mTMU) > 2048" after writing the figures to the debug log. No time map table: U is 0.
    void Start(uint32_t pgcNumber, int64_t playTime, bool ntsc);
    // Gives each entry time that falls in a VOBU of the cell (a time on a VOBU boundary belongs to the
    // later VOBU) that VOBU's start sector, with flag 0; the last entry the call wrote gets flag 1. When
    // the map has no entry left for a time, the VOBU gets no more entries, unless it plays on for more
    // than a time unit past that time: then std::out_of_range "MAP_EN overflow". Nothing without a map.
    void AddCell(const CCellNode& cell);
    // Cuts the map to the entries written; a map that received none loses its entries and gets time
    // unit 0. Nothing without a map.
    void End();

    uint32_t EntriesWritten() const noexcept { return next_ - 1; }

private:
    bool HasMap() const;

    VTSI& vtsi_;
    VTS_TMAP* map_ = nullptr;
    uint32_t pgcNumber_ = 0;
    int64_t unit_ = 0;     // U
    int64_t played_ = 0;   // accumulated playback time
    int64_t nextTime_ = 0; // time of the next entry
    uint32_t next_ = 1;    // number of the next entry, from 1
    int64_t playTime_ = 0;
};
