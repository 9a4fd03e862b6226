// Filling a movie's tracks with whole streams, clearing selected tracks, stream languages, and the
// chapter points of a movie: adding, moving, finding a free legal position, marking and deleting.
#pragma once

#include <cstdint>

class DREditor;
class DVDStream;
class EntryPointEditor;
class PGCEditor;
class SFEditor;
class StreamAttributesEditor;
class TrackEditor;

// Times are seconds on the movie's time line. The entry point at index 0 is the movie's start: the
// chapter-point operations never mark, move or delete it. Only ClearSelectedTracks opens an undo
// action of its own; the others edit inside the caller's. Errors of the tree and the streams pass.
namespace TrackContent {

// Chapter times closer than this are the same time.
inline constexpr double kChapterTimeTolerance = 5e-06;

// The track's segments are erased (a video track's movie also loses its chapter points), then one
// segment plays the whole stream from time 0.
void ReplaceTrackContent(TrackEditor& track, SFEditor& sessionFile, DVDStream& stream);
// One segment playing the whole stream is added after the track's current length (the sum of its
// segments' play times).
void AppendStreamToTrack(TrackEditor& track, SFEditor& sessionFile, DVDStream& stream);
// Of the project's selected movie (nothing without one), in one undo action (17): every selected
// track loses its segments (a video track also the movie's chapter points), and with `eraseTracks`
// is erased; the title set's audio and subpicture attribute lists follow the remaining numbers of
// those tracks when such a track was cleared; the tracks are renumbered.
void ClearSelectedTracks(DREditor& root, bool eraseTracks);
// In a menu, the first segments of the highlight and subpicture tracks play as long as the last
// segment of the audio track (the menu's pictures last as long as its sound); nothing for a title or
// an audio track without segments.
void FitMenuToAudio(PGCEditor& pgc, TrackEditor& audio);
// Stream attribute "logicalSequence" - 1 of the "Audio" (audio track) or "Subpicture"
// (subpicture track) list gets the three values; any other track raises the editor's error for an
// unbound editor.
void SetTrackStreamLanguage(TrackEditor& track, StreamAttributesEditor& attributes, uint32_t type,
                            uint32_t specificCode, uint32_t codeExtension);

// Whether an entry point of the chain lies at the time (within kChapterTimeTolerance).
bool HasEntryPointAt(PGCEditor& pgc, double time);
// A title holds at most 99 chapters (parts of title), the movie's start counting as the first.
inline constexpr uint32_t kMostChapters = 99;
// -43018 'DVer' ("Maxium number of chapter points reached", naming the movie) when the movie already
// has kMostChapters chapters; nothing otherwise.
void RequireChapterRoom(PGCEditor& pgc);
// A program entry ("PGENTRY"), seamless and a chapter, inserted in time order. Refused, with an error
// naming the movie and the time and nothing added: -43009 'DVer' ("Chapter Point Range") at or
// before the movie's start (a time that is no number too) or, when the movie has video, at or past
// its end; -43011 ("No Legal Chapter Point Time") where an entry point already is; -43018 past
// kMostChapters (RequireChapterRoom).
void AddChapterPoint(PGCEditor& pgc, double time);
// The entry point takes the time and its place in time order.
void MoveChapterPoint(PGCEditor& pgc, EntryPointEditor& entryPoint, double time);
// The legal chapter position nearest `time` (GOP starts of the movie's video) that no entry point
// other than `replaceable` (may be unbound) occupies: from the position the time snaps to, one step
// forward and one back at a time, the nearer usable one taken and the later of two equally near.
// False when the time cannot be positioned or no free position is left in either direction.
bool FindFreeChapterPosition(PGCEditor& pgc, double time, double& out, const EntryPointEditor& replaceable);
// Entry points after the first with from <= time < to become selected; their number.
uint32_t MarkChapterPointsInRange(PGCEditor& pgc, double from, double to);
// The first entry point after the first at exactly `time` becomes selected; false when none is.
bool MarkChapterPointAt(PGCEditor& pgc, double time);
// Entry points after the first with from <= time < to are erased (one logged erase each).
void DeleteChapterPointsInRange(PGCEditor& pgc, double from, double to);

} // namespace TrackContent
