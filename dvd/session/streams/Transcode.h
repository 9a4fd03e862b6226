// The marks that tell the transcoder which sources to re-encode for the project's disc type, and the
// bit rate to re-encode them at.
#pragma once

#include <cstdint>

class DREditor;
class DVDStream;
class PGCEditor;
class SegmentEditor;

// The mark of a stream is its StreamInfo's "ForceToTranscodeForDVD", "ForceToTranscodeForSVD" or
// "ForceToTranscodeForVCD", chosen by the project type (0 DVD, 1 SVCD, 2 VCD; another type has no
// mark). The target bit rate lives in the stream file: "AudioBitRate" of its "AudioEncParams" for
// audio, else "MEANBITRATE" of its MPEG video parameters. A stream handle without a stream object
// raises -19926 'DVer' "Stream wrapper not initialized".
namespace Transcode {

// The stream's mark for the project type; false for another project type.
bool IsForcedForProject(DREditor& root, DVDStream& stream);
// Opens the segment's stream through a session-file manager, sets its mark and the target bit rate
// of its stream file, and saves the session file; true.
bool MarkSegment(DREditor& root, SegmentEditor& segment, uint32_t bitRate);
// The target bit rate of a marked stream; 0 when the mark is clear or the stream file holds neither
// parameter set (nothing is created).
uint32_t GetTargetBitRate(DREditor& root, DVDStream& stream);
// Marks the chain's first video segment (a video stream not yet "Transcoded") with the project's video
// bit rate, and its first audio segment (an audio stream not yet "Transcoded" whose own "BitRate" is
// above the project's audio bit rate) with the project's audio bit rate; true when either was marked.
// An audio stream at or below the project's rate gets its mark in the open session only; nothing is
// saved for it.
bool ApplyProjectSettings(DREditor& root, PGCEditor& pgc);

} // namespace Transcode
