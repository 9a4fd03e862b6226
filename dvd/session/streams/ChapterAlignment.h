// Keeping a movie's stored cut times on GOP starts of its MPEG video: entry points, segment in and
// out points, and the legal cut times that movie trimming snaps to.
#pragma once

#include <cstdint>

class BasicSessionFileMgr;
class DREditor;
class EntryPointArray;
class PGCEditor;
class SegmentEditor;

// Times are seconds (doubles). A segment plays its stream from "esRelativeStart" for
// "pgcRelativePlayTime" seconds, placed on the movie's time line at "pgcRelativeStartTime".
// Errors are KV_X of the 'DVer' domain: a seek that fails raises -19901 "End of stream has been
// reached"; a session-file entry or stream that cannot be opened raises what the session-file
// manager raises, and a stream that is empty after opening ('KVer', 1). Edits run inside the
// caller's undo action.
namespace ChapterAlignment {

// Every entry point of every video track's segments moves to the start of the GOP that holds it.
// An entry point outside every segment (or whose time is not a number) stays where it is.
void AlignEntryPointsToGOPs(PGCEditor& movie);
// The segment's in point moves back to the start of its GOP; its out point to the start of the GOP
// that holds it, or to the end of the stream when it lies within 0.4 s of it (or past it).
void AlignSegmentToGOPs(SegmentEditor& segment, DREditor& root);
// 30000/1001 when the project overview says NTSC, else 25.
double GetFrameRate(DREditor& root);
// 0.4 s rounded to whole frames of the project: 0.4004 s (NTSC) or 0.4 s (PAL). KV_X ('DVer',
// -37002 "PGC is not valid") unless the editor is bound, a title and no slideshow.
double GetMinimumMovieLength(PGCEditor& movie);
// The legal cut time for `time` in the manager's current stream: with readable data, the start of
// the GOP (or access unit) that a seek to it reaches; without, `time` on the frame grid of `rate`,
// a time half-way between frames going to the later one. False, `snapped` untouched, when the
// manager has no stream, the seek fails, or the time is not a finite number.
bool SnapToLegalTime(BasicSessionFileMgr& manager, double rate, double time, double& snapped);
// SnapToLegalTime over the segment's own stream at the project's frame rate; false when the
// segment names no session file.
bool SnapSegmentTime(SegmentEditor& segment, DREditor& root, double time, double& snapped);
// The legal cut time of the movie's first video segment (smallest start) nearest `time`: the
// snapped time, or the segment's "streamDuration" when that lies nearer. False when the movie has
// no video segment or the snap fails.
bool FindLegalCutTime(PGCEditor& movie, double time, double& legal);
// True for an index not below the number of entry points, else the entry point's "selected": the
// stop test of a walk over the selected entry points.
bool IsEntryPointSelectedOrEnd(EntryPointArray& entryPoints, uint32_t index);

} // namespace ChapterAlignment
