// Transcode decisions, the (S)VCD multiplex check of a chain and the folders re-encodes go into.
#include "dvd/session/TranscodePass.h"

#include <cstdio>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/session/ParamViolations.h"
#include "dvd/session/Transcode.h"
#include "dvd/session/VCDMuxFitter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace TranscodePass {

namespace {

enum : uint32_t { kPassDVD = 0, kPassSVCD = 1, kPassVCD = 2 };
constexpr uint32_t kPassAC3Class = 0x30004;
constexpr std::size_t kFolderStemLength = 8;
constexpr int kFolderCandidates = 1000;

} // namespace

// The early refusals leave `violations` untouched. The set is not cleared here either, so a caller
// must pass an empty one: a violation left over from another stream would turn the answer to true.
bool NeedsTranscode(DREditor& project, PGCEditor& pgc, DVDStream& stream,
                    SourceMedia::ParamViolationSet& violations) {
    const bool audio = stream.IsAudio();
    const bool picture = stream.IsVideoOrStill();
    if (!audio && !picture) return false;
    if (!stream.HasSourceFile()) return false;
    // Only the pictures of a slideshow are let off; its audio goes on to the rules below.
    if (picture && pgc.IsSlideshow()) return false;
    CollectParamViolations(project, stream, violations);
    if (!violations.empty()) return true;
    if (Transcode::IsForcedForProject(project, stream)) return true;
    return audio && stream.GetStreamClassType() != kPassAC3Class &&
           project.GetOverview().GetConvertAudioToAC3();
}

void CheckVCDMultiplexing(DREditor& project, PGCEditor& pgc, const Tickler& tickler) {
    const auto type = static_cast<uint32_t>(project.GetProjectType());
    if (type != kPassSVCD && type != kPassVCD) return;
    const bool title = pgc.IsTitle() && !pgc.IsSlideshow();
    if (!title && !pgc.IsMotionMenu()) return;
    SourceMedia::ParamViolationSet violations;
    // The set is local and dropped, since only the count matters here. Video that breaks a rule
    // already gets a true from NeedsTranscode, so such a chain is not fitted as well.
    if (CountParamViolations(project, pgc, violations) != 0) return;
    VCDMuxFitter fitter;
    fitter.CheckOrTranscode(project, pgc, tickler);
}

void Run(DREditor& project, const Tickler& tickler) {
    const auto type = static_cast<uint32_t>(project.GetProjectType());
    PGCArray pgcs = project.GetPGCArray();
    for (uint32_t p = 0; p < pgcs.GetCount(); ++p) {
        PGCEditor pgc = pgcs.GetAt(p);
        // This must come before the segment loop: the fit check may mark a stream, and
        // NeedsTranscode reads that mark when the loop reaches it.
        if (type == kPassSVCD || type == kPassVCD) CheckVCDMultiplexing(project, pgc, tickler);
        TrackArray tracks = pgc.GetTrackArray();
        for (uint32_t t = 0; t < tracks.GetCount(); ++t) {
            SegmentArray segments = tracks.GetAt(t).GetStreamArray();
            for (uint32_t s = 0; s < segments.GetCount(); ++s) {
                StreamRefEditor ref = segments.GetAt(s).GetStreamRef();
                if (ref.GetSFRef().empty() || ref.GetStreamID() == 0) continue;
                // The manager must live until the end of the iteration, because NeedsTranscode
                // works on a stream reached through it.
                BasicSessionFileMgr manager(project, ref.GetSFRef(), ref.GetStreamID());
                // A fresh set for each segment keeps one source's violations out of the next one's
                // answer.
                SourceMedia::ParamViolationSet violations;
                if (!NeedsTranscode(project, pgc, manager.GetStream(), violations)) continue;
                // The set's order decides which message is thrown: lowest domain, then lowest
                // code, so -26560 goes before -26510.
                if (!violations.empty()) throw KV_X(violations.begin()->message);
                throw KV_X("Re-encoding a source for the disc is not available.");
            }
        }
    }
}

FileSpec MakeUniqueTranscodeFolder(const FileSpec& parent, const std::string& name) {
    const std::string stem = name.substr(0, kFolderStemLength);
    std::string candidate = stem;
    for (char& c : candidate)
        if (c == '.') c = '_';
    // The dot is sought in the shortened stem, not in the full name. "movie.final.mpg" has the
    // stem "movie.fi", so it tries "movie_fi", then "_movie001.fi"; "holiday1.mpg" has lost its
    // extension and tries "holiday1", then "_holiday1001".
    const std::size_t dot = stem.rfind('.');
    const std::string base = dot == std::string::npos ? stem : stem.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : stem.substr(dot + 1);
    for (int i = 1; parent.GetChild(candidate).Exists(); ++i) {
        // The plain name and the counters 001 to 999 make up the 1,000 tries; at i = 1000 the loop
        // gives up before a four-digit counter is formed.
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
