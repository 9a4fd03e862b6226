// The pass statistics stream of two-pass encoding: a stream with no data operations of its own
// through whose aux messages the encoder library opens, writes, reads, rewinds, closes and removes
// up to eight numbered files "<base>.md<i>".
#pragma once

#include <cstdint>

namespace vivezudadev {
struct bufstream;
}

namespace gildane {

// Aux requests; the file index comes as the call's value, and only the low 8 bits of a record
// size count.
inline constexpr uint32_t kStatsOpenWrite = 0x100001; // "wb": -1 when open already or not opened
inline constexpr uint32_t kStatsOpenRead = 0x100002;  // "rb": as kStatsOpenWrite
inline constexpr uint32_t kStatsClose = 0x100003;     // 0 in every case
inline constexpr uint32_t kStatsWrite = 0x100004;     // one record; -1 when not open or short
inline constexpr uint32_t kStatsRead = 0x100005;      // one record; -1 when not open or short
inline constexpr uint32_t kStatsRewind = 0x100006;    // -1 when not open
inline constexpr uint32_t kStatsRemove = 0x100007;    // -1 when open; also marks remove-on-finish
inline constexpr uint32_t kStatsRemoveWhenDone = 0x100008;
inline constexpr uint32_t kStatsFiles = 8;

// A stream on the Windows base path (1 to 255 characters), allocated with the C runtime; null
// for a null, empty or longer path or when memory is short. Its close operation closes every
// open file and, once kStatsRemoveWhenDone or kStatsRemove was sent, removes all eight files
// (those never opened too); destroy does the same and frees the stream. An index of 8 or more
// and an unknown request answer -1.
vivezudadev::bufstream* CreateStatisticsStream(const char* basePath);

} // namespace gildane
