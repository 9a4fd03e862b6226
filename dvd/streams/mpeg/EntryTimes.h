// Presentation time, duration and start time of one video entry of an MPEG map, placed on the map's
// continuous time line.
#pragma once

#include <cstdint>
#include <functional>

namespace Stream {
class EntryEditor;
}
class GOPBuilder;

// Times one entry. running: the time line's current end in 27 MHz ticks (advanced to the entry's end);
// gopBytes: the running byte total (the entry's "GOPEnd" added); fieldDuration: ticks of one field.
// An entry with both "VOBU_S_PTM" and "VOBU_E_PTM" set and a "VOBU_1ST_REF_EA" of 0 is a navigation
// unit without a reference picture and spans its VOBU times rounded to whole fields; any other entry is
// timed by a GOP builder over its "HeaderData" (from its "PTS" and "PTSPictureNumber", or from the
// running time when "PTS" is -1), and onGOPTimes, when given, sees that builder. An entry whose time lies
// after the running time starts the nearest whole number of fields after it, unless it is the last entry;
// every other entry starts exactly at the running time. Writes "PTS" (90 kHz), "VideoDuration" (90 kHz,
// 0 for a navigation unit), "PTSPictureNumber" -1 and, when it is -1, "SPTM". Answers 0, the code of a
// KV_X met on the way (-20409 for an incomplete GOP), or -1 for any other failure; a GOP that fails leaves
// the entry, running and gopBytes as they were.
int32_t EntryTimes(Stream::EntryEditor& entry, uint64_t& running, uint64_t& gopBytes, uint64_t fieldDuration,
                   bool progressiveSequence, bool last,
                   const std::function<void(GOPBuilder&)>& onGOPTimes = nullptr);
