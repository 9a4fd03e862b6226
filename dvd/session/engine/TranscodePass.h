// The transcode pass's decisions: which segments' sources a build must re-encode for the project's
// disc type, where each re-encode goes, and the (S)VCD multiplex check that can force one.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class DVDStream;
class FileSpec;
class NodePtr;
class PGCEditor;
class SegmentEditor;
class Tickler;
class TrackEditor;

namespace SourceMedia {
class ParamViolationSet;
}
namespace Stream {
class AudioEncParamsEditor;
class MPVEPARAMEditor;
} // namespace Stream

namespace TranscodePass {

// Runs TranscodePGC on every chain of the project in array order.
//
// A video or audio source that must be re-encoded is, over the span the segment uses, into a folder
// of its own under the project folder's "Transcodes" (MakeUniqueTranscodeFolder), with the copied
// "TranscodeParams" (a marked source's own bit rate); the segment then names stream 1 of a new
// session in that folder, starts at 0, plays the new stream's length and is aligned to it; after a
// video re-encode the chain's entry points move to GOP starts of the new stream. The violations of
// every source that must be re-encoded go to the debug log. A still is left as it is. Segments that
// name no stream are passed over; session, decoder, encoder (a video re-encode without a transcoder
// registry: 'KVer' 1) and cancel errors pass on, except that the re-encode of a source that breaks a
// rule fails with that rule's code, its text and the source's file, the re-encode's error after them.
void Run(DREditor& project, const Tickler& tickler);
// One chain: the multiplex check (CheckVCDMultiplexing, which does nothing outside (S)VCD), then
// TranscodeTrack on each of its tracks in array order.
void TranscodePGC(DREditor& project, PGCEditor& pgc, const Tickler& tickler);
// TranscodeSegmentIfNeeded on each segment of the track in array order.
void TranscodeTrack(DREditor& project, PGCEditor& pgc, TrackEditor& track, const Tickler& tickler);
// One segment: nothing when it names no stream; otherwise RefuseChangedSource, the decision
// (NeedsTranscode), the logged violations and, for a video or audio source that must be re-encoded,
// the re-encode with the segment pointed at its result.
void TranscodeSegmentIfNeeded(DREditor& project, PGCEditor& pgc, SegmentEditor& segment,
                              const Tickler& tickler);
// A stream mapped in an imported program stream whose file was replaced since the session was made
// (DVDBaseStream::IsSourceModified) fails the build before anything is written from it: 'DVer' -19922,
// naming the file. The project's chapters, menus and play times were made from the old stream. A
// source that cannot be found any more is refused as the file error -16019 naming where it was.
void RefuseChangedSource(DVDStream& source);

// Before a build writes anything: an audio source that breaks a rule of the project's disc and that
// no decoder of the machine opens (a caller that has not joined the component system reaches none)
// cannot be re-encoded, so the build is refused with the rule's code, its text and the source's file,
// and the decoder's error after them. Other failures to open are left to the re-encode to report.
void RefuseSoundNoDecoderOpens(DREditor& project);
// Why no video re-encode can run: no MPEG video transcoder plug-in is installed (the registry holds
// none, or there is no registry); empty when one is. A failed re-encode of video that breaks a rule
// says it before the re-encode's own error.
std::string NoVideoReencodeReason();

// Whether the stream of a segment of `pgc` must be re-encoded, its violations collected into
// `violations`. Only audio, video and still streams with a source file are considered, and no video
// or still of a slideshow. Then, in this order: any violation; the stream's mark for the project
// type (Transcode::IsForcedForProject); an audio stream that is not AC-3 (0x30004) in a project
// whose overview asks "convertAudioToAC3".
bool NeedsTranscode(DREditor& project, PGCEditor& pgc, DVDStream& stream,
                    SourceMedia::ParamViolationSet& violations);

// For an SVCD or VCD project: when the chain is a title that is no slideshow, or a motion menu, and
// its video with source files breaks no rule (CountParamViolations answers 0), the multiplex fit
// check runs over it (VCDMuxFitter::CheckOrTranscode), which may mark its video for re-encoding.
// Nothing for DVD projects and other chains.
void CheckVCDMultiplexing(DREditor& project, PGCEditor& pgc, const Tickler& tickler);

// Creates and answers the folder in `parent` that receives one re-encode of the source `name`: the
// first 8 characters of the name with every "." made "_", or when that is taken "_" + those
// characters without their extension + a three-digit counter from 001 (+ "." and the extension when
// there is one). All 1,000 taken: FileError -16027 ("Name already exists") for the parent.
FileSpec MakeUniqueTranscodeFolder(const FileSpec& parent, const std::string& name);

// A scratch copy of the project's "TranscodeParams", held by `tree` with its own document root
// `root` (both must outlive the editor), with `target` bound to its audio or MPEG video encoding
// parameters: nothing written there reaches the project.
void CopyAudioEncodeParams(DREditor& project, NodePtr& tree, NodePtr& root,
                           Stream::AudioEncParamsEditor& target);
void CopyVideoEncodeParams(DREditor& project, NodePtr& tree, NodePtr& root, Stream::MPVEPARAMEditor& target);

} // namespace TranscodePass
