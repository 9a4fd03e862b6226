// Putting media into the project: a movie built from an imported stream with its chapter points,
// streams set into or added to tracks, audio tracks for a title set's chains, track languages, and
// chapter points moved or shifted to legal positions.
#pragma once

#include <cstdint>
#include <vector>

class DREditor;
class EntryPointEditor;
class FileSpec;
class PaletteEntryEditor;
class PGCEditor;
class SegmentEditor;
class Tickler;
class TrackEditor;

// Times are seconds on the chain's time line. Each edit below runs in one undo action of its own
// kind (0 build a movie, 4 add an audio track, 5 set a track's stream, 8 add video, 12 move
// chapter points, 21 set a stream language); an error rolls the action's changes back. Media come
// as palette entries naming a session-file entry and a stream's unique ID; an empty list raises
// KV_X ('DVer', -43000 "No Stream to Import"). Errors of the sessions and streams pass.
namespace MovieBuilding {

// The first entry's stream gets its navigation built (progress to the tickler, which may cancel);
// in a Video CD project a stream that is not video brings the stream of the next unique ID too.
// Unless `navigationOnly`: a new title chain, placed by the project's title policy, plays the
// stream on its video track (a Video CD still's second picture on a second video track), is
// selected and named "Movie n", gets the stream's chapter points of one kind (0 when any has kind
// 0, else 1 when any has kind 1, else 2), and `movie` is bound to it. `folder` is not used.
void BuildMovie(DREditor& root, const std::vector<PaletteEntryEditor>& entries, const FileSpec& folder,
                const Tickler& tickler, PGCEditor& movie, bool navigationOnly);
// The track plays the first entry's whole stream (ReplaceTrackContent).
void SetTrackStream(DREditor& root, TrackEditor& track, const std::vector<PaletteEntryEditor>& entries);
// The first entry's whole stream is added after the track's content (a Video CD still's second
// picture after the chain's second video track's).
void AddVideoToMovie(DREditor& root, TrackEditor& track, const std::vector<PaletteEntryEditor>& entries);
// The chain's domain declares one audio stream more, with its attribute record (the video
// manager's menu attributes for a manager menu, its title set's menu attributes for a title-set
// menu, else its title set's title attributes), and every chain of the same domain and title set
// gets an audio track.
void AddAudioTrackToPGC(PGCEditor& pgc);
// The track's stream attribute in the title set's title attributes: type 1 (language given) with
// the code of language `languageIndex` of the language table.
void SetAudioLanguageCode(PGCEditor& pgc, TrackEditor& track, uint32_t languageIndex);
// The video segment the entry point starts: the first segment for time 0, else the one starting
// at the entry point's time; `out` unchanged when the track has no segments or none starts there.
// KV_X ('DVer', -43006 "Video Track Required", context "Couldn't find a video track") without a
// video track.
SegmentEditor& SegmentAtEntryPoint(PGCEditor& pgc, EntryPointEditor& entryPoint, SegmentEditor& out);
// The free legal chapter position nearest `time` (see TrackContent::FindFreeChapterPosition); the
// second form lets `entryPoint`'s own position count as free.
bool FindLegalEntryPointTime(PGCEditor& pgc, double time, double& out);
bool FindLegalEntryPointTime(PGCEditor& pgc, double time, double& out, const EntryPointEditor& entryPoint);
// Moves the entry point to the free legal position nearest `time`, which `out` receives. A move of
// less than half a frame changes nothing (`out` the current time; true only when `time` equals it);
// a position equal to the current time changes nothing and answers false; otherwise the answer is
// whether the position equals `time` exactly.
bool MoveEntryPoint(EntryPointEditor& entryPoint, double time, double& out);
// Shifts the selected entry points by the amount that brings the first one to the legal position
// nearest its time + `amount`; `actual` receives that amount and the answer is whether it equals
// `amount` exactly. No selected entry point: `actual` = `amount`, true; an actual amount under half a
// frame moves nothing. KV_X ('DVer', -37002 "PGC is not valid") for an unbound chain and -43013
// "Can't move all selected chapter points the same amount" when one cannot follow (the action rolls
// back the moves made before).
bool ShiftEntryPoints(PGCEditor& pgc, double amount, double& actual);

} // namespace MovieBuilding
