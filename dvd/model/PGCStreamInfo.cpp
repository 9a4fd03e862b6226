// Build preparation: domain video facts, program-chain timing, stream controls and the navigation sweep.
#include "dvd/model/PGCStreamInfo.h"

#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/BuildHooks.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Two times closer than this (seconds) are the same point of the time line.
constexpr double kSweepTimeTolerance = 1.0 / 3000.0;
// The shortest segment a program chain may play, before rounding to whole frames (seconds).
constexpr double kMinimumSegmentSeconds = 0.4;
// `AspectRatio` of 16:9 pictures; `TVSystem` of NTSC (525-line) video.
constexpr uint32_t kAspect16x9 = 2;
constexpr uint32_t kTVSystemNTSC = 2;
// Track type code of video and subpicture tracks.
constexpr int32_t kVideoTrackType = 1;
constexpr int32_t kSubpictureTrackType = 3;
// Decode type codes of the display variants of one logical subpicture stream.
constexpr int32_t kDecodePanScan = 0;
constexpr int32_t kDecodeWide = 1;
constexpr int32_t kDecodeLetterbox = 2;

// Loads the stream of the segment's reference through the installed hook. No value when the load
// failed (the reason is on the debug output); a loaded session file without a current stream
// raises KV_X ('KVer', 1).
std::optional<StreamVideoFacts> LoadSegmentVideoFacts(DREditor& root, SegmentEditor& segment) {
    StreamRefEditor reference = segment.GetStreamRef();
    const std::string sfRef = reference.GetSFRef();
    const uint32_t streamID = reference.GetStreamID();
    const BuildHooks& hooks = GetBuildHooks();
    if (!hooks.loadStreamVideo) {
        DebugPrintf("PGCStreamInfo::GetSRPVideoAttributes() stream %u of session file \"%s\" not loaded: no "
                    "session-file loader installed\n",
                    streamID, sfRef.c_str());
        return std::nullopt;
    }
    std::optional<StreamVideoFacts> facts;
    try {
        facts = hooks.loadStreamVideo(root, sfRef, streamID);
    } catch (const std::exception& error) {
        DebugPrintf(
            "PGCStreamInfo::GetSRPVideoAttributes() stream %u of session file \"%s\" not loaded: %s\n",
            streamID, sfRef.c_str(), error.what());
        return std::nullopt;
    } catch (...) {
        DebugPrintf(
            "PGCStreamInfo::GetSRPVideoAttributes() stream %u of session file \"%s\" not loaded: unknown "
            "error\n",
            streamID, sfRef.c_str());
        return std::nullopt;
    }
    if (!facts) ThrowKVErrMsg(1, "PGCStreamInfo::GetSRPVideoAttributes() No MPEG stream available.");
    return facts;
}

// GetSRPVideoAttributes over each unit's menu search pointers, up to the first that answers.
bool MenuUnitsVideoAttributes(LUArray units, bool& not16x9, bool& isNTSC, PGCArray& pgcs) {
    const uint32_t count = units.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        MenuSRPArray list = units.GetAt(i).GetLU_PGCI_SRPArray();
        if (PGCStreamInfo::GetSRPVideoAttributes(list, not16x9, isNTSC, pgcs)) return true;
    }
    return false;
}

// The entry point walk of FindEntryPointOfSegment; the duration of the last range is the given
// one, or GetPGCDuration computed when the walk reaches the last entry point.
bool FindEntryPointInRanges(PGCEditor& pgc, const double* givenDuration, SegmentEditor& segment,
                            EntryPointEditor& entryPoint, bool* endsWithSegment, bool* reachesSegmentEnd) {
    const double start = segment.GetPgcRelativeStartTime();
    const double end = segment.GetPgcRelativeEndTime();
    EntryPointArray entryPoints = pgc.GetEntryPointArray();
    const uint32_t count = entryPoints.GetChildCount();
    if (count == 0) return false;
    EntryPointEditor current = entryPoints.GetAt(0);
    for (uint32_t i = 0; i < count; ++i) {
        entryPoint = current;
        double rangeEnd = 0.0;
        if (i + 1 < count) {
            current = entryPoints.GetAt(i + 1);
            rangeEnd = current.GetPgcRelativeTime();
        } else {
            rangeEnd = givenDuration != nullptr ? *givenDuration : PGCStreamInfo::GetPGCDuration(pgc);
        }
        if (start > rangeEnd || std::fabs(start - rangeEnd) < kSweepTimeTolerance) continue;
        const bool endsWith = std::fabs(rangeEnd - end) < kSweepTimeTolerance;
        const bool reaches = endsWith || end < rangeEnd;
        if (endsWithSegment != nullptr) *endsWithSegment = endsWith;
        if (reachesSegmentEnd != nullptr) *reachesSegmentEnd = reaches;
        return true;
    }
    return false;
}

// The subpicture stream numbers (within the program chain) of the display variants of one logical
// subpicture stream; -1 where the chain has no track of that variant.
struct SubpictureVariants {
    int32_t panScan = -1;
    int32_t wide = -1;
    int32_t letterbox = -1;
};

// The logical subpicture streams of the chain's run of subpicture tracks (from its first
// subpicture track while the tracks are subpicture tracks), entry L - 1 for `logicalSequence` L.
std::vector<SubpictureVariants> CollectSubpictureVariants(PGCEditor& pgc) {
    std::vector<SubpictureVariants> streams;
    TrackArray tracks = pgc.GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    uint32_t index = 0;
    while (index < count && tracks.GetAt(index).GetTrackTypeCode() != kSubpictureTrackType) ++index;
    for (int32_t number = 0; index < count; ++index, ++number) {
        const TrackEditor track = tracks.GetAt(index);
        if (track.GetTrackTypeCode() != kSubpictureTrackType) break;
        // A sequence read from a file is refused before the list is sized for it.
        const uint32_t sequence = track.GetLogicalSequence();
        if (sequence > kMaxDomainSubpictureStreams)
            ThrowDVDErrMsg(-1,
                           "PGC SPU track logical sequence exceeds the 32 subpicture streams of a domain");
        if (streams.size() < sequence) streams.resize(sequence);
        const int32_t decodeType = track.GetDecodeTypeCode();
        if (decodeType != kDecodePanScan && decodeType != kDecodeWide && decodeType != kDecodeLetterbox)
            continue;
        if (sequence == 0) throw std::out_of_range("invalid vector<T> subscript");
        SubpictureVariants& variants = streams[sequence - 1];
        if (decodeType == kDecodePanScan)
            variants.panScan = number;
        else if (decodeType == kDecodeWide)
            variants.wide = number;
        else
            variants.letterbox = number;
    }
    return streams;
}

// A stream number that the variant list holds (-1: none) as a table value, or the fallback.
uint32_t StreamOr(int32_t stream, uint32_t fallback) {
    return stream >= 0 ? static_cast<uint32_t>(stream) : fallback;
}

} // namespace

// ---- Video facts --------------------------------------------------------------------------------------

bool PGCStreamInfo::GetSRPVideoAttributes(SRPArray& list, bool& not16x9, bool& isNTSC, PGCArray& pgcs) {
    const uint32_t count = list.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const SRPEditor srp = list.GetAt(i);
        PGCEditor pgc = pgcs.FindByName(srp.GetBpIDReference());
        TrackEditor video = pgc.GetVideoTrack();
        if (!video.IsValid() || video.GetSegmentCount() == 0) continue;
        SegmentEditor first = video.GetFirstSegment();
        const std::optional<StreamVideoFacts> facts = LoadSegmentVideoFacts(GetDREditor(pgcs), first);
        if (!facts) return false;
        not16x9 = static_cast<uint32_t>(facts->aspectRatio) != kAspect16x9;
        isNTSC = static_cast<uint32_t>(facts->tvSystem) == kTVSystemNTSC;
        return true;
    }
    return false;
}

bool PGCStreamInfo::GetVMGMVideoAttributes(VMGEditor& vmg, bool& not16x9, bool& isNTSC, PGCArray& pgcs) {
    return MenuUnitsVideoAttributes(vmg.GetVMGM_LUArray(), not16x9, isNTSC, pgcs);
}

bool PGCStreamInfo::GetAMGMVideoAttributes(AMGEditor& amg, bool& not16x9, bool& isNTSC, PGCArray& pgcs) {
    return MenuUnitsVideoAttributes(amg.GetAMGM_LUArray(), not16x9, isNTSC, pgcs);
}

bool PGCStreamInfo::GetVTSMVideoAttributes(VTSEditor& vts, bool& not16x9, bool& isNTSC, PGCArray& pgcs) {
    return MenuUnitsVideoAttributes(vts.GetVTSM().GetVTSM_LUArray(), not16x9, isNTSC, pgcs);
}

bool PGCStreamInfo::GetVTSVideoAttributes(VTSEditor& vts, bool& not16x9, bool& isNTSC, PGCArray& pgcs) {
    TitleSRPArray list = vts.GetVTS_PGCI_SRPArray();
    return GetSRPVideoAttributes(list, not16x9, isNTSC, pgcs);
}

bool PGCStreamInfo::GetDomainVideoAttributes(PGCArray& pgcs, int32_t domain, const std::string& vtsName,
                                             bool& isNTSC, bool& not16x9) {
    isNTSC = true;
    not16x9 = true;
    switch (domain) {
    case 2: {
        VMGEditor vmg = GetDREditor(pgcs).GetVMG();
        return GetVMGMVideoAttributes(vmg, not16x9, isNTSC, pgcs);
    }
    case 3: {
        VTSEditor vts = GetDREditor(pgcs).GetVTSByName(vtsName);
        return GetVTSMVideoAttributes(vts, not16x9, isNTSC, pgcs);
    }
    case 4: {
        VTSEditor vts = GetDREditor(pgcs).GetVTSByName(vtsName);
        return GetVTSVideoAttributes(vts, not16x9, isNTSC, pgcs);
    }
    case 6: {
        AMGEditor amg = GetDREditor(pgcs).GetAMG();
        return GetAMGMVideoAttributes(amg, not16x9, isNTSC, pgcs);
    }
    default:
        return false;
    }
}

bool PGCStreamInfo::GetPGCVideoAttributes(PGCEditor& pgc, bool& isNTSC, bool& not16x9) {
    int32_t domain = 0;
    std::string vtsName;
    pgc.GetDomainAndVTS(domain, vtsName);
    PGCArray pgcs = GetDREditor(pgc).GetPGCArray();
    return GetDomainVideoAttributes(pgcs, domain, vtsName, isNTSC, not16x9);
}

bool PGCStreamInfo::IsNTSC(PGCEditor& pgc) {
    bool isNTSC = true;
    bool not16x9 = true;
    GetPGCVideoAttributes(pgc, isNTSC, not16x9);
    return isNTSC;
}

bool PGCStreamInfo::IsNot16x9(PGCEditor& pgc) {
    bool isNTSC = true;
    bool not16x9 = true;
    GetPGCVideoAttributes(pgc, isNTSC, not16x9);
    return not16x9;
}

// ---- Timing -------------------------------------------------------------------------------------------

double PGCStreamInfo::FrameRateFor(bool isNTSC) {
    // 30 / 1.001, which is 29.970029970029973 in double precision (one unit in the last place above
    // 30000 / 1001): the value the stored durations were computed with.
    return isNTSC ? 30.0 / 1.001 : 25.0;
}

double PGCStreamInfo::FrameDurationFor(bool isNTSC) {
    return 1.0 / FrameRateFor(isNTSC);
}

double PGCStreamInfo::MinimumSegmentDurationFor(bool isNTSC) {
    const double frame = FrameDurationFor(isNTSC);
    return frame * std::floor(kMinimumSegmentSeconds / frame + 0.5);
}

double PGCStreamInfo::GetFrameRate(PGCEditor& pgc) {
    return FrameRateFor(IsNTSC(pgc));
}

double PGCStreamInfo::GetFrameDuration(PGCEditor& pgc) {
    return FrameDurationFor(IsNTSC(pgc));
}

double PGCStreamInfo::GetMinimumSegmentDuration(PGCEditor& pgc) {
    return MinimumSegmentDurationFor(IsNTSC(pgc));
}

double PGCStreamInfo::GetPGCDuration(PGCEditor& pgc) {
    const bool isNTSC = IsNTSC(pgc);
    const double minimum = MinimumSegmentDurationFor(isNTSC);

    double end = 0.0;
    double videoEnd = 0.0;
    TrackArray tracks = pgc.GetTrackArray();
    const uint32_t count = tracks.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        TrackEditor track = tracks.GetAt(i);
        if (track.GetSegmentCount() > 0) {
            const SegmentEditor last = track.GetLastSegment();
            double length = last.GetPgcRelativePlayTime();
            if (length < minimum) length = minimum;
            const double segmentEnd = last.GetPgcRelativeStartTime() + length;
            if (segmentEnd > end) end = segmentEnd;
        }
        if (track.GetTrackTypeCode() == kVideoTrackType) videoEnd = end;
    }
    const double tail = end - videoEnd;
    if (tail > kSweepTimeTolerance && tail < minimum) end = videoEnd + minimum;

    const double userPlayTime = pgc.GetUserPlayTime();
    if (userPlayTime > end || pgc.IsTimeline())
        end = userPlayTime;
    else if (userPlayTime != 0.0)
        pgc.SetUserPlayTime(0.0);

    const double rate = FrameRateFor(isNTSC);
    return std::floor(2.0 * rate * end + 0.5) / (2.0 * rate);
}

bool PGCStreamInfo::FindEntryPointOfSegment(PGCEditor& pgc, SegmentEditor& segment,
                                            EntryPointEditor& entryPoint, bool* endsWithSegment,
                                            bool* reachesSegmentEnd) {
    return FindEntryPointInRanges(pgc, nullptr, segment, entryPoint, endsWithSegment, reachesSegmentEnd);
}

bool PGCStreamInfo::FindEntryPointOfSegment(PGCEditor& pgc, double pgcDuration, SegmentEditor& segment,
                                            EntryPointEditor& entryPoint, bool* endsWithSegment,
                                            bool* reachesSegmentEnd) {
    return FindEntryPointInRanges(pgc, &pgcDuration, segment, entryPoint, endsWithSegment, reachesSegmentEnd);
}

// ---- Sweeps -------------------------------------------------------------------------------------------

void PGCStreamInfo::UpdateSeamlessFlags(PGCEditor& pgc) {
    EntryPointArray entryPoints = pgc.GetEntryPointArray();
    const uint32_t count = entryPoints.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        EntryPointEditor entryPoint = entryPoints.GetAt(i);
        entryPoint.SetSeamlessFlag(pgc.IsEntryPointSeamless(entryPoint));
    }
}

void SetPGCStreamControlsFromDomain(DREditor& root, PGCEditor& pgc) {
    int32_t domain = 0;
    std::string vtsName;
    pgc.GetDomainAndVTS(domain, vtsName);
    StreamAttributesEditor attributes;
    switch (domain) {
    case 2:
        attributes = root.GetVMG().GetMenuStreamAttributes();
        break;
    case 3:
        attributes = root.GetVTSByName(vtsName).GetMenuStreamAttributes();
        break;
    case 4:
        attributes = root.GetVTSByName(vtsName).GetTitleStreamAttributes();
        break;
    case 6:
        attributes = root.GetAMG().GetMenuStreamAttributes();
        break;
    default:
        return;
    }
    bool isNTSC = true;
    bool not16x9 = true;
    PGCStreamInfo::GetPGCVideoAttributes(pgc, isNTSC, not16x9);

    // Counts read from a file are refused before the tables are sized for them.
    const uint32_t audioCount = attributes.GetAudio().GetStreamCount();
    const uint32_t subpictureCount = attributes.GetSubpicture().GetStreamCount();
    if (audioCount > kMaxDomainAudioStreams)
        ThrowDVDErrMsg(-1, "Domain audio attribute count exceeds the 8 audio streams of a domain");
    if (subpictureCount > kMaxDomainSubpictureStreams)
        ThrowDVDErrMsg(-1, "Domain SPU attribute count exceeds the 32 subpicture streams of a domain");

    pgc.SetAudStreamControlCount(audioCount);
    pgc.SetSPStreamControlCount(subpictureCount);
    for (uint32_t i = 0; i < audioCount; ++i) pgc.SetAudStreamControl(i, true, i);

    const std::vector<SubpictureVariants> streams = CollectSubpictureVariants(pgc);
    if (streams.size() != subpictureCount)
        ThrowDVDErrMsg(-1, "PGC SPU track count does not match domain SPU attribute count");

    for (uint32_t i = 0; i < subpictureCount; ++i) {
        const SubpictureVariants& variants = streams[i];
        uint32_t fallback = 0;
        if (variants.panScan >= 0)
            fallback = static_cast<uint32_t>(variants.panScan);
        else if (!not16x9 && variants.wide >= 0)
            fallback = static_cast<uint32_t>(variants.wide);
        else if (!not16x9 && variants.letterbox >= 0)
            fallback = static_cast<uint32_t>(variants.letterbox);
        if (not16x9) {
            pgc.SetSPStreamControl(i, true, StreamOr(variants.panScan, 0), 0, 0, 0);
        } else {
            pgc.SetSPStreamControl(i, true, 0, StreamOr(variants.wide, fallback),
                                   StreamOr(variants.letterbox, fallback),
                                   StreamOr(variants.panScan, fallback));
        }
    }
}

void PrepareNavigationForBuild(DREditor& root) {
    // 1. The video manager's menu units without search pointers.
    VMGEditor vmg = root.GetVMG();
    vmg.RemoveEmptyMenuLUs();

    // 2. Titles no title search pointer refers to, then empty menu units, per title set; 3. title
    // sets left with nothing, after which the parental tables no longer fit the title sets.
    if (NavLayout::CompactTitleSets(root)) vmg.ClearPTL_MAI();

    PGCArray pgcs = root.GetPGCArray();
    VTSArray titleSets = root.GetVTSArray();

    // 4. A title for every title set that has only menus.
    for (uint32_t i = 0; i < titleSets.GetChildCount(); ++i) {
        VTSEditor vts = titleSets.GetAt(i);
        if (vts.GetTitleCount() != 0) continue;
        const BuildHooks& hooks = GetBuildHooks();
        if (!hooks.addPGC || !hooks.placePGC)
            ThrowKVErrMsg(1, "PrepareNavigationForBuild() no program-chain placement installed");
        PGCEditor pgc = hooks.addPGC(root);
        hooks.placePGC(root, pgc, 4, vts.GetName());
    }

    // 5. Seamless flags and stream controls of every program chain, the new ones included.
    for (uint32_t i = 0; i < pgcs.GetChildCount(); ++i) {
        PGCEditor pgc = pgcs.GetAt(i);
        PGCStreamInfo::UpdateSeamlessFlags(pgc);
        SetPGCStreamControlsFromDomain(root, pgc);
    }

    // 6. Parental fields and title types.
    root.PrepareTitleNavigation();
}
