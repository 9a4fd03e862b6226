// Build preparation: domain video facts, program-chain timing, stream controls and the navigation sweep.
#pragma once

#include <cstdint>
#include <string>

class AMGEditor;
class DREditor;
class EntryPointEditor;
class PGCArray;
class PGCEditor;
class SRPArray;
class SegmentEditor;
class VMGEditor;
class VTSEditor;

// Free operations over a project's program chains. Times are seconds (double) on the program
// chain's time line; two times closer than 1/3000 s are the same point. Domain numbers are a
// program chain's (2 video-manager menu, 3 title-set menu, 4 title, 6 audio-manager menu).
//
// The video facts come from the first segment of the first video track of a domain's program
// chains, whose stream the installed BuildHooks::loadStreamVideo loads. A load that throws (or no
// installed loader) ends the search of that search-pointer list with false, after one line on the
// debug output naming the session file, the stream and the error: a domain whose video cannot be
// read then counts as NTSC 4:3.
namespace PGCStreamInfo {

// Walks the search pointers of `list` in order: the program chain each names in `pgcs`, its first
// video track, that track's first segment and its stream reference; the first such stream gives
// not16x9 (`AspectRatio` != 2) and isNTSC (`TVSystem` == 2) and true. Search pointers whose program
// chain has no video track or whose video track has no segment are passed over; false when the
// list is exhausted (outputs unchanged) or a load fails (see above). A loaded session file without
// a current stream raises KV_X ('KVer', 1, "PGCStreamInfo::GetSRPVideoAttributes() No MPEG stream
// available."). A search pointer naming no program chain raises the invalid-editor error, one with
// an empty reference std::runtime_error "Node name is empty".
bool GetSRPVideoAttributes(SRPArray& list, bool& not16x9, bool& isNTSC, PGCArray& pgcs);
// GetSRPVideoAttributes over the menu search pointers of each menu language unit in order, up to
// the first unit that gives an answer; false when none does.
bool GetVMGMVideoAttributes(VMGEditor& vmg, bool& not16x9, bool& isNTSC, PGCArray& pgcs);
bool GetAMGMVideoAttributes(AMGEditor& amg, bool& not16x9, bool& isNTSC, PGCArray& pgcs);
bool GetVTSMVideoAttributes(VTSEditor& vts, bool& not16x9, bool& isNTSC, PGCArray& pgcs);
// GetSRPVideoAttributes over the title set's title search pointers.
bool GetVTSVideoAttributes(VTSEditor& vts, bool& not16x9, bool& isNTSC, PGCArray& pgcs);
// Both outputs true, then the video facts of the domain of the project that `pgcs` (the project's
// program chains) belongs to: 2 the video manager's menus, 3 the named title set's menus, 4 its
// titles, 6 the audio manager's menus. Any other domain: false, both outputs true. A title-set
// name that names no title set raises the invalid-editor error, an empty one std::runtime_error
// "Node name is empty".
bool GetDomainVideoAttributes(PGCArray& pgcs, int32_t domain, const std::string& vtsName, bool& isNTSC,
                              bool& not16x9);
// GetDomainVideoAttributes for the program chain's own domain and title set, over the project's
// program chains.
bool GetPGCVideoAttributes(PGCEditor& pgc, bool& isNTSC, bool& not16x9);
// The outputs of GetPGCVideoAttributes: true when the domain has no video to tell.
bool IsNTSC(PGCEditor& pgc);
bool IsNot16x9(PGCEditor& pgc);

// 29.970029970029973 (30 / 1.001) frames per second for NTSC, else 25.
double FrameRateFor(bool isNTSC);
// 1 / FrameRateFor: 1001/30000 s for NTSC, else 0.04 s.
double FrameDurationFor(bool isNTSC);
// 0.4 s rounded to whole frames: 0.4 at 25 frames per second, 12 frames (0.4004 s) for NTSC.
double MinimumSegmentDurationFor(bool isNTSC);
// FrameRateFor(IsNTSC).
double GetFrameRate(PGCEditor& pgc);
// 1 / GetFrameRate.
double GetFrameDuration(PGCEditor& pgc);
// 0.4 s rounded to whole frames: 0.4 at 25 frames per second, 12 frames (0.4004 s) for NTSC.
double GetMinimumSegmentDuration(PGCEditor& pgc);
// The playing time of the program chain, rounded to the nearest half frame: the latest end of the
// last segment of each track (a segment shorter than the minimum segment duration counts as that
// long); a tail of non-video tracks past the video shorter than the minimum is stretched to the
// minimum. `userPlayTime` takes its place when it is larger or the chain is a timeline title;
// otherwise a non-zero `userPlayTime` is set to 0 (a logged edit).
double GetPGCDuration(PGCEditor& pgc);
// The entry point whose range holds the segment's start: for each entry point in order (copied
// into `entryPoint`), its range ends at the next entry point's time, the last one's at
// GetPGCDuration (computed only when the last is reached); an entry point whose range ends before
// the segment's start, or within 1/3000 s of it, is passed over. On success
// `*endsWithSegment` says whether the range ends with the segment (within 1/3000 s) and
// `*reachesSegmentEnd` whether the segment ends within the range (true when it ends with it);
// either may be null. False when no entry point qualifies (`entryPoint` then holds the last one
// examined).
bool FindEntryPointOfSegment(PGCEditor& pgc, SegmentEditor& segment, EntryPointEditor& entryPoint,
                             bool* endsWithSegment = nullptr, bool* reachesSegmentEnd = nullptr);
// The same with the program chain's duration given by the caller (GetPGCDuration computed once
// for a walk over many segments).
bool FindEntryPointOfSegment(PGCEditor& pgc, double pgcDuration, SegmentEditor& segment,
                             EntryPointEditor& entryPoint, bool* endsWithSegment = nullptr,
                             bool* reachesSegmentEnd = nullptr);
// Each entry point's `seamlessFlag` := PGCEditor::IsEntryPointSeamless (the user asked for it,
// it is neither first nor at time 0, the entry point before has no still or cell commands, and
// the angles agree at its time). Logged edits.
void UpdateSeamlessFlags(PGCEditor& pgc);

} // namespace PGCStreamInfo

// No DVD domain holds more audio streams / subpicture streams than these.
inline constexpr uint32_t kMaxDomainAudioStreams = 8;
inline constexpr uint32_t kMaxDomainSubpictureStreams = 32;

// Makes the program chain's stream-control tables follow its domain's stream attributes (domains
// 2, 3, 4 and 6; nothing for any other): one available audio control per declared audio stream,
// decoding stream i; one available subpicture control per declared subpicture stream, whose
// 4:3, wide, letterbox and pan-scan streams come from the chain's run of subpicture tracks
// grouped by `logicalSequence` (from 1) and told apart by `decodeType`. Logged edits, not rolled
// back on failure. Failures:
// - a declared audio `streamCount` above 8, a subpicture `streamCount` above 32, or a subpicture
//   track's `logicalSequence` above 32: KV_X ('DVer', -1), before any table is resized for the
//   counts, before any list is sized for a sequence;
// - a subpicture track of decode type PANSCAN, WIDE or LETTERBOX with `logicalSequence` 0:
//   std::out_of_range "invalid vector<T> subscript";
// - logical subpicture streams not matching the subpicture `streamCount`: KV_X ('DVer', -1, "PGC
//   SPU track count does not match domain SPU attribute count"), after the tables were resized
//   and the audio controls set.
// The video facts of the domain (GetPGCVideoAttributes) decide 4:3 against 16:9.
void SetPGCStreamControlsFromDomain(DREditor& root, PGCEditor& pgc);

// Puts the project's navigation in order before a volume is built, in six steps:
// 1. the video manager's empty menu language units are erased;
// 2. each title set loses its titles no title search pointer refers to, then its empty menu
//    language units;
// 3. title sets left with neither titles nor menu units are erased, and when any was, the video
//    manager's parental tables are cleared;
// 4. each title set without a title gets a new program chain (BuildHooks::addPGC) placed as a
//    title of that set (BuildHooks::placePGC, domain 4); the hooks not installed when needed:
//    KV_X ('KVer', 1);
// 5. every program chain: UpdateSeamlessFlags, then SetPGCStreamControlsFromDomain;
// 6. DREditor::PrepareTitleNavigation.
// Logged edits; an error leaves the changes made before it in place (and in the undo log).
void PrepareNavigationForBuild(DREditor& root);
