// Transcode decisions, the (S)VCD multiplex check of a chain and the folders re-encodes go into.
#include "dvd/session/engine/TranscodePass.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dvd/build/BuildLogs.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/session/compilation/ParamViolations.h"
#include "dvd/session/compilation/VCDMuxFitter.h"
#include "dvd/session/engine/TranscodeUtilities.h"
#include "dvd/session/streams/ChapterAlignment.h"
#include "dvd/session/streams/Transcode.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace TranscodePass {

namespace {

enum : uint32_t { kPassDVD = 0, kPassSVCD = 1, kPassVCD = 2 };
constexpr uint32_t kPassAC3Class = 0x30004;
// The classes of streams mapped inside an imported program stream.
constexpr uint32_t kPassVideoMapClass = 0x10003;
constexpr uint32_t kPassPCMMapClass = 0x30007;
constexpr uint32_t kPassMPEGAudioMapClass = 0x30008;
constexpr uint32_t kPassAC3MapClass = 0x30009;
constexpr int32_t kPassUserCancel = -19012;
// "No audio decoder available for this stream type.": no decoder of the machine opens the file.
constexpr int32_t kPassNoAudioDecoder = -47002;
// "Asset mod date has changed": a source that is not the file its session file was made from.
constexpr int32_t kPassSourceChanged = -19922;
constexpr std::size_t kFolderStemLength = 8;
constexpr int kFolderCandidates = 1000;
constexpr double kPlayTimeTolerance = 5e-06;
// The engine's aspect code of a wide (16:9) picture.
constexpr uint32_t kPassAspectWide = 2;

// Re-encodes the used span of the segment's video or audio source into a folder of its own under
// the project's "Transcodes" folder and points the segment at the result, stream 1 of a new session
// beside it; the segment's play time follows the new stream and, after a video re-encode, the
// PGC's entry points move to the new stream's GOP starts. Errors pass on (the segment may then
// already name the new session).
// Whether every segment of the chain's video track plays a wide (16:9) stream: such a title is
// re-encoded wide; one that mixes wide and narrow sources is re-encoded 4:3, its wide ones
// letterboxed.
bool AllVideoWide(DREditor& project, PGCEditor& pgc) {
    TrackEditor video = pgc.GetVideoTrack();
    if (!video.IsValid() || video.GetSegmentCount() == 0) return false;
    for (uint32_t i = 0; i < video.GetSegmentCount(); ++i) {
        StreamRefEditor reference = video.GetSegmentAt(i).GetStreamRef();
        BasicSessionFileMgr manager(project, reference.GetSFRef(), reference.GetStreamID());
        if (static_cast<uint32_t>(manager.GetStream().GetStreamInfo().GetAspectRatio()) != kPassAspectWide)
            return false;
    }
    return true;
}

void TranscodeSegment(DREditor& project, PGCEditor& pgc, SegmentEditor& segment, DVDStream& source,
                      const Tickler& tickler) {
    const bool wideTitle = source.IsVideo() && AllVideoWide(project, pgc);
    const double in = segment.GetEsRelativeStart();
    const double out = in + segment.GetPgcRelativePlayTime();
    FileSpec parent = project.GetProjectFolder().GetChild("Transcodes");
    if (!parent.Exists()) parent.CreateFolder();
    const FileSpec folder = MakeUniqueTranscodeFolder(parent, source.GetDataFileSpec(0).GetName());

    SFEditor entry = project.GetSessionFilesSet().AddNew();
    BasicSessionFileMgr manager(project, entry.GetName());
    DVDSession session = manager.GetSession();
    StreamRefEditor ref = segment.GetStreamRef();
    ref.SetSFRef(entry.GetName());
    ref.SetStreamID(1);

    // The encoder settings are a copy: nothing written below reaches the project's own.
    NodePtr copyTree, copyRoot;
    const uint32_t requested =
        Transcode::IsForcedForProject(project, source) ? Transcode::GetTargetBitRate(project, source) : 0;
    const bool video = source.IsVideo();
    if (video) {
        Stream::MPVEPARAMEditor target;
        CopyVideoEncodeParams(project, copyTree, copyRoot, target);
        if (requested != 0) target.SetMeanBitRate(requested);
        if (wideTitle) target.SetAspectRatio(static_cast<eAspectRatioType>(kPassAspectWide));
        TranscodeUtilities::TranscodeVideoStream(source, session, folder, target, in, out, tickler);
    } else {
        Stream::AudioEncParamsEditor target;
        CopyAudioEncodeParams(project, copyTree, copyRoot, target);
        if (requested != 0) target.SetAudioBitRate(requested);
        TranscodeUtilities::TranscodeAudioStream(source, session, folder, target, in, out, tickler);
    }

    segment.SetEsRelativeStart(0.0);
    session.Open(folder.GetChild(ReplaceExtension(folder.GetName(), ".ses", true)));
    manager.OpenStream(1);
    DVDStream& made = manager.GetStream();
    const double duration = made.GetDuration();
    if (std::abs(segment.GetPgcRelativePlayTime() - duration) > kPlayTimeTolerance)
        segment.SetPgcRelativePlayTime(duration);
    segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(made.GetStreamClassType()));
    session.Save();
    ChapterAlignment::AlignSegmentToGOPs(segment, project);
    if (video) ChapterAlignment::AlignEntryPointsToGOPs(pgc);
}

// The texts of the violations, in set order, joined by "; " (each in the user's language when its message
// file has it).
std::string ViolationText(const SourceMedia::ParamViolationSet& violations) {
    std::string text;
    for (const auto& violation : violations) {
        if (!text.empty()) text += "; ";
        text += SourceMedia::ViolationText(violation);
    }
    return text;
}

// An error's own text, or its message, with its domain and code.
std::string ErrorReason(const KV_X& error) {
    CErrorMessageFinder finder;
    std::string text = std::strcmp(error.what(), DomainName(error.GetDomain())) != 0
                           ? std::string(error.what())
                           : finder.GetMessage(error.GetError(), error.GetDomain());
    CErrorMessageFinder::AppendDomainAndCode(text, error.GetError(), error.GetDomain());
    return text;
}

// The path of the stream's source file, or its name when it has none that resolves.
std::string SourceName(DVDStream& source) {
    try {
        const std::string path = source.GetDataPath();
        if (!path.empty()) return path;
    } catch (const KV_X&) {
        // no source file: the stream's name below
    }
    return source.GetName();
}

} // namespace

void RefuseChangedSource(DVDStream& source) {
    // Imported program streams only: the engine's own files (menus, stills it makes, re-encodes) are
    // rewritten by later steps of a build.
    const uint32_t kind = source.GetStreamClassType();
    if (kind != kPassVideoMapClass && kind != kPassMPEGAudioMapClass && kind != kPassAC3MapClass &&
        kind != kPassPCMMapClass)
        return;
    if (source.Get() == nullptr || !source.HasSourceFile() || !source.Get()->IsSourceModified()) return;
    // A source that is gone is not a changed one: the file the project was made from, where it was.
    if (!source.DataFileExists(GetDefaultResolveFlags() & ~kResolveInteractive)) {
        FileRef reference;
        source.Get()->GetFileRef(reference);
        const std::string full = reference.IsEmpty() ? std::string() : reference.GetFullPathName();
        throw FileError(
            kFsFileNotFound,
            "The source cannot be found: it was moved or removed after it was added to the project",
            full.empty() ? SourceName(source) : full, 0, 0);
    }
    throw KV_X(
        kDomainDVD, kPassSourceChanged,
        SourceName(source) +
            ": the file changed after it was added to the project (its date or size is not the one its "
            "session file noted); add it again");
}

bool NeedsTranscode(DREditor& project, PGCEditor& pgc, DVDStream& stream,
                    SourceMedia::ParamViolationSet& violations) {
    const bool audio = stream.IsAudio();
    const bool picture = stream.IsVideoOrStill();
    if (!audio && !picture) return false;
    if (!stream.HasSourceFile()) return false;
    if (picture && pgc.IsSlideshow()) return false;
    CollectParamViolations(project, stream, violations);
    if (!violations.empty()) return true;
    if (Transcode::IsForcedForProject(project, stream)) return true;
    return audio && stream.GetStreamClassType() != kPassAC3Class &&
           project.GetOverview().GetConvertAudioToAC3();
}

std::string NoVideoReencodeReason() {
    int32_t count = 0;
    if (GetTranscoderCount(&count) == 0 && count > 0) return std::string();
    return "no MPEG video transcoder plug-in is installed (the \"TranscoderPlugins\" folder beside the "
           "program holds none)";
}

void RefuseSoundNoDecoderOpens(DREditor& project) {
    PGCArray pgcs = project.GetPGCArray();
    for (uint32_t p = 0; p < pgcs.GetCount(); ++p) {
        PGCEditor pgc = pgcs.GetAt(p);
        TrackArray tracks = pgc.GetTrackArray();
        for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
            SegmentArray segments = tracks.GetAt(t).GetStreamArray();
            for (uint32_t s = 0; s < segments.GetCount(); ++s) {
                StreamRefEditor ref = segments.GetAt(s).GetStreamRef();
                if (ref.GetSFRef().empty() || ref.GetStreamID() == 0) continue;
                BasicSessionFileMgr manager(project, ref.GetSFRef(), ref.GetStreamID());
                DVDStream& source = manager.GetStream();
                if (!source.IsAudio()) continue;
                SourceMedia::ParamViolationSet violations;
                if (!NeedsTranscode(project, pgc, source, violations) || violations.empty()) continue;
                try {
                    CWinDecoders decoders;
                    decoders.OpenAudio(source.GetDataFileSpec(0));
                } catch (const KV_X& error) {
                    // Any other failure is the re-encode's to report, with its own cause.
                    if (error.GetError() != kPassNoAudioDecoder) continue;
                    const TesmarMessage& first = violations.begin()->message;
                    throw KV_X(first.GetDomain(), first.GetCode(),
                               ViolationText(violations) + " (" + SourceName(source) +
                                   "): the stream breaks this, and no decoder opens it to re-encode it: " +
                                   ErrorReason(error));
                }
            }
        }
    }
}

void CheckVCDMultiplexing(DREditor& project, PGCEditor& pgc, const Tickler& tickler) {
    const auto type = static_cast<uint32_t>(project.GetProjectType());
    if (type != kPassSVCD && type != kPassVCD) return;
    const bool title = pgc.IsTitle() && !pgc.IsSlideshow();
    if (!title && !pgc.IsMotionMenu()) return;
    SourceMedia::ParamViolationSet violations;
    if (CountParamViolations(project, pgc, violations) != 0) return;
    VCDMuxFitter fitter;
    fitter.CheckOrTranscode(project, pgc, tickler);
}

void Run(DREditor& project, const Tickler& tickler) {
    PGCArray pgcs = project.GetPGCArray();
    for (uint32_t p = 0; p < pgcs.GetCount(); ++p) {
        PGCEditor pgc = pgcs.GetAt(p);
        TranscodePGC(project, pgc, tickler);
    }
}

void TranscodePGC(DREditor& project, PGCEditor& pgc, const Tickler& tickler) {
    CheckVCDMultiplexing(project, pgc, tickler);
    TrackArray tracks = pgc.GetTrackArray();
    for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
        TrackEditor track = tracks.GetAt(t);
        TranscodeTrack(project, pgc, track, tickler);
    }
}

void TranscodeTrack(DREditor& project, PGCEditor& pgc, TrackEditor& track, const Tickler& tickler) {
    SegmentArray segments = track.GetStreamArray();
    for (uint32_t s = 0; s < segments.GetCount(); ++s) {
        SegmentEditor segment = segments.GetAt(s);
        TranscodeSegmentIfNeeded(project, pgc, segment, tickler);
    }
}

void TranscodeSegmentIfNeeded(DREditor& project, PGCEditor& pgc, SegmentEditor& segment,
                              const Tickler& tickler) {
    StreamRefEditor ref = segment.GetStreamRef();
    if (ref.GetSFRef().empty() || ref.GetStreamID() == 0) return;
    BasicSessionFileMgr manager(project, ref.GetSFRef(), ref.GetStreamID());
    SourceMedia::ParamViolationSet violations;
    DVDStream& source = manager.GetStream();
    RefuseChangedSource(source);
    if (!NeedsTranscode(project, pgc, source, violations)) return;
    const std::string reasons = ViolationText(violations);
    {
        LogChannelScope log(kAnyChannel);
        if (log.IsEnabled())
            log.Stream() << "Re-encoding " << SourceName(source) << ": " << reasons << std::endl;
    }
    // A still has no re-encode: the segment stays.
    if (!source.IsAudio() && !source.IsVideo()) return;
    if (violations.empty()) {
        TranscodeSegment(project, pgc, segment, source, tickler);
        return;
    }
    // A stream that breaks the disc's rules and cannot be re-encoded fails with the rule it breaks and
    // its file, and the re-encode's own error after them; a cancel stays a cancel.
    try {
        TranscodeSegment(project, pgc, segment, source, tickler);
    } catch (const KV_X& error) {
        if (error.GetError() == kPassUserCancel) throw;
        const TesmarMessage& first = violations.begin()->message;
        // Where no video re-encode can run at all, that is why, before the error it ended with.
        const std::string missing = source.IsVideo() ? NoVideoReencodeReason() : std::string();
        throw KV_X(first.GetDomain(), first.GetCode(),
                   reasons + " (" + SourceName(source) +
                       "): the stream breaks this and could not be re-encoded: " +
                       (missing.empty() ? std::string() : missing + ": ") + ErrorReason(error));
    }
}

namespace {

// The copy lives in `tree` with `root` as its own document root, which holds the unique-name
// counters of what the encoders add to the copy (the bound settings node has no place for them).
TranscodeParamsEditor CopyTranscodeParams(DREditor& project, NodePtr& tree, NodePtr& root) {
    tree = NodePtr(new AVTree(InternName("TranscodeParams")));
    root = NodePtr(new AVTree(InternName("TranscodeCopy")));
    TranscodeParamsEditor params(
        EditorLocator{tree->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    params.AssignTree(project.GetTranscodeParams().GetNode());
    params.BindSchema(8);
    return params;
}

} // namespace

void CopyAudioEncodeParams(DREditor& project, NodePtr& tree, NodePtr& root,
                           Stream::AudioEncParamsEditor& target) {
    CopyTranscodeParams(project, tree, root).GetAudioEncodeParams(target);
}

void CopyVideoEncodeParams(DREditor& project, NodePtr& tree, NodePtr& root, Stream::MPVEPARAMEditor& target) {
    CopyTranscodeParams(project, tree, root).GetMPEGEncodeParams(target);
}

FileSpec MakeUniqueTranscodeFolder(const FileSpec& parent, const std::string& name) {
    const std::string stem = name.substr(0, kFolderStemLength);
    std::string candidate = stem;
    for (char& c : candidate)
        if (c == '.') c = '_';
    const std::size_t dot = stem.rfind('.');
    const std::string base = dot == std::string::npos ? stem : stem.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : stem.substr(dot + 1);
    for (int i = 1; parent.GetChild(candidate).Exists(); ++i) {
        if (i >= kFolderCandidates) ThrowFileError(kFsNameExists, parent);
        char counter[8];
        std::snprintf(counter, sizeof counter, "%03d", i);
        candidate = "_" + base + counter + (extension.empty() ? std::string() : "." + extension);
    }
    FileSpec folder = parent.GetChild(candidate);
    folder.CreateFolder();
    return folder;
}

} // namespace TranscodePass
