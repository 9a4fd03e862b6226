// The default name of a new menu or movie, and the timing of a program chain's end: hold the last
// picture, run on for some seconds, or end plainly, bounded by the project's minimum play time.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class EditorBase;
class PGCEditor;

namespace PGCNames {

// "Menu n" for a menu chain (n from the number of menu chains of the project), "Movie n" for any other
// (n from the number of title chains); n grows by one while a chain of the same kind bears the name as
// its user name. A first-play chain raises -43002 'DVer' "Wrong PGC Type".
std::string MakeDefaultName(DREditor& root, PGCEditor& pgc);

} // namespace PGCNames

namespace DROverview {

// Seconds of one frame: 1001/30000 when the project overview's "isNTSC" is true, else 0.04.
double FrameDuration(DREditor& root);

} // namespace DROverview

// Times are seconds on the program chain's time line. End modes: 0 hold (the last entry point stops
// with an endless still, "stillTime" 255), 1 run on (a title's "userPlayTime" or a menu's subpicture
// track reaches past its video and audio), 2 plain end.
namespace PGCTiming {

inline constexpr uint32_t kEndHold = 0;
inline constexpr uint32_t kEndRunOn = 1;
inline constexpr uint32_t kEndPlain = 2;
// The still time of an endless still.
inline constexpr uint32_t kEndlessStill = 255;

// 12 frames (0.4004 s) when the project overview's "isNTSC" is true, else 10 frames (0.4 s).
double MinimumPlayTime(DREditor& root);
// The same, found through the root of the project the editor belongs to.
double MinimumPlayTimeOf(const EditorBase& editor);
// The later of the ends of the longest video and the longest audio track; 0 without either.
double ContentEnd(PGCEditor& pgc);
// How far the chain runs past ContentEnd: a title by its "userPlayTime", a menu by its longest
// subpicture track; never below 0; 0 for any other chain.
double GetExtraTime(PGCEditor& pgc);
// kEndHold, kEndRunOn or kEndPlain as above.
uint32_t GetEndMode(PGCEditor& pgc);
// The last entry point at or before the end of the first video track (0 without one) stops with an
// endless still; nothing when no entry point lies there.
void SetHoldAtEnd(PGCEditor& pgc);
// Back to a plain end: "userPlayTime" 0, overlays ending with the content, and the last entry point
// at or before the end of the longest track without a still.
void ClearEnd(PGCEditor& pgc);
// Makes the chain run `seconds` past its content: a title through "userPlayTime" (the end of its
// longest track plus the seconds, at least the minimum play time), a menu by extending its overlays;
// any other chain is left as it is. NaN and infinite seconds raise KV_X ('DVer', -1) and change
// nothing.
void SetExtraTime(PGCEditor& pgc, double seconds);
// The last segment (latest start) of every subpicture track, then of every highlight track, is
// lengthened or shortened to end at `end`, but never to less than the minimum play time. NaN and
// infinite ends raise KV_X ('DVer', -1) and change nothing.
void ExtendOverlays(PGCEditor& pgc, double end);

} // namespace PGCTiming
