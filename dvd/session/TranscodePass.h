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
class Tickler;

namespace SourceMedia {
class ParamViolationSet;
}
namespace Stream {
class AudioEncParamsEditor;
class MPVEPARAMEditor;
} // namespace Stream

namespace TranscodePass {

// Visits every segment of every track of every chain in array order, after the multiplex check of
// each (S)VCD chain, and decides for each whether its source must be re-encoded (NeedsTranscode).
//
// A video or audio source that must be re-encoded is, over the span the segment uses, into a folder
// of its own under the project folder's "Transcodes" (MakeUniqueTranscodeFolder), with the copied
// "TranscodeParams" (a marked source's own bit rate); the segment then names stream 1 of a new
// session in that folder, starts at 0, plays the new stream's length and is aligned to it; after a
// video re-encode the chain's entry points move to GOP starts of the new stream. The violations of
// every source that must be re-encoded are printed, one per line. A still is left as it is.
// Segments that name no stream are passed over; session, decoder, encoder (a video re-encode
// without a transcoder registry: 'KVer' 1) and cancel errors pass on.
void Run(DREditor& project, const Tickler& tickler);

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
