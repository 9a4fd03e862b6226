// Preservation of the VOBs of a disc being edited, and the VOBU timing of a preserved VOB.
#include "dvd/planning/PreservedVOBs.h"

#include <iostream>
#include <memory>
#include <set>
#include <vector>

#include "dvd/build/BuildErrors.h"
#include "dvd/build/NavNodes.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/FileRef.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/planning/AUPasses.h"
#include "dvd/planning/AccessorAUReader.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace {

// Tolerance of every time compared here (seconds).
constexpr double kPreservedTimeTolerance = 5e-06;
// How much shorter than its stream an audio segment may play and still be the whole stream (seconds).
constexpr double kPreservedAudioSlack = 0.03;
// This value marks a time that is not known. It must be tested for before any arithmetic, because
// the conversion to ticks would turn it into an ordinary large number.
constexpr uint32_t kPreservedUnknownTime = 0xFFFFFFFF;
constexpr uint32_t kPreservedVOBUEntry = 1;
constexpr uint32_t kPreservedMPEGMapClass = 0x10003;
constexpr int32_t kPreservedTitleDomain = 4;
constexpr int32_t kPreservedVideoTrack = 1;
constexpr int32_t kPreservedSubpictureTrack = 3;

// Both times carry the tolerance, so values that differ only by floating-point rounding still
// count as equal.
bool PreservedSameTime(double a, double b) {
    return FuzzyTime(a, kPreservedTimeTolerance).Overlaps(FuzzyTime(b, kPreservedTimeTolerance));
}

// The stream's record in its session (the wrapper's own error for an empty handle).
Stream::StreamFileEditor& PreservedStreamFile(DVDStream& stream) {
    if (stream.IsEmpty()) stream.GetUniqueID(); // raises the empty wrapper's error
    return stream.Get()->GetStreamFile();
}

// Full path of a system-stream part, resolved against the stream's session folder.
std::string PreservedPartPath(DVDStream& stream, Stream::SystemStreamPartEditor part) {
    FileRef reference;
    part.GetFile(reference);
    FileSpec resolved;
    // The interactive flag is taken out of the default flags, and the others stay as they are, so
    // a mere test of where a part lies does not resolve interactively.
    reference.ResolveFrom(resolved, stream.Get()->GetSessionFolderSpec(),
                          GetDefaultResolveFlags() & ~kResolveInteractive, nullptr);
    return resolved.GetPath();
}

// The project root the program chain belongs to.
const DREditor& PreservedProjectOf(PGCEditor& pgc) {
    // The cast is done on a pointer, so a root of another type gives null and the project's own
    // error instead of std::bad_cast.
    auto* root = dynamic_cast<DREditor*>(&pgc.GetRootEditor());
    if (root == nullptr) ThrowKVErr(1);
    return *root;
}

// `point` serves as the cursor: each call to GetNextChapterPoint starts from the point found last
// and overwrites it. A stream without a first point gives an empty list, which CheckPreservable
// then matches only with a chain that has no entry points.
std::vector<double> PreservedChapterTimes(DVDStream& stream) {
    std::vector<double> times;
    DVDChapterPoint point;
    if (!stream.GetChapterPointAtTime(0.0, point)) return times;
    times.push_back(point.time);
    // Each point is moved onto the stream's own access points, which may move it back onto an earlier
    // one: the walk takes at most the stream's number of points.
    const uint32_t count = stream.GetChapterPointCount();
    while (times.size() < count && stream.GetNextChapterPoint(point)) times.push_back(point.time);
    return times;
}

// The largest multiple of d not above x.
int64_t PreservedFloorMultiple(int64_t x, int64_t d) {
    // Integer division rounds toward zero, so a negative x with a remainder needs one step more:
    // for x = -7 and d = 5 the quotient -1 becomes -2 and the result is -10, not -5. d must be
    // positive; ImportPreservedVOBUs checks this before its first call.
    int64_t q = x / d;
    if (x % d != 0 && x < 0) --q;
    return q * d;
}

[[noreturn]] void PreservedInconsistent() {
    throw EditDisc::errInconsistantDisc();
}

// Field period of a stream's television system: 525/60 (2) or 625/50.
constexpr int64_t kPreservedNTSCField = 450450;
// Field lengths are in 27 MHz ticks: 27,000,000 / 50 gives 540,000, and at 60000/1001 fields a
// second the other system gives 450,450.
constexpr int64_t kPreservedPALField = 540000;
constexpr uint32_t kPreservedNTSCSystem = 2;

// The VOB of the chain's first cell; a chain without cells has no VOB to keep.
CVNode& PreservedFirstVOB(const CPGCNode& node) {
    // Both levels are tested before front() is used, since front() on an empty container is
    // undefined.
    if (node.PGs().empty() || node.PGs().front().Cells().empty()) PreservedInconsistent();
    CVNode* vob = node.PGs().front().Cells().front().Resolve().VOB();
    if (vob == nullptr) PreservedInconsistent();
    return *vob;
}

} // namespace

// The constant answer lets a test report its reason and fail in a single return statement.
bool ReportNotPreserved(PGCEditor& pgc, const std::string& reason) {
    DebugStream() << "PGC " << pgc.GetUserName() << " (" << pgc.GetName() << ") not preserved because "
                  << reason << ".\n";
    return false;
}

bool IsVOBStream(DVDStream& stream) {
    Stream::MPEGMapEditor map;
    PreservedStreamFile(stream).GetMPEGMap(map);
    Stream::EntryArray entries = map.GetEntryPoints();
    if (entries.GetChildCount() == 0) return false;
    const Stream::EntryEditor first = entries.GetAt(0);
    // Only the first entry is examined, which makes this a quick test of the kind of stream.
    // Unknown times in later VOBU entries come to light in ImportPreservedVOBUs, which throws.
    return first.GetEntryType() == kPreservedVOBUEntry && first.GetVOBUSPTM() != kPreservedUnknownTime &&
           first.GetVOBUEPTM() != kPreservedUnknownTime && first.GetVOBUSEPTM() != kPreservedUnknownTime;
}

bool IsStreamOnDisc(DVDStream& stream, const std::string& discRoot) {
    // An empty root would be a prefix of every path and so match any stream.
    if (discRoot.empty()) return false;
    // A part that can't be read or resolved counts as not on the disc, so FindDiscSession simply
    // goes on to the next segment.
    try {
        auto parts = PreservedStreamFile(stream).GetSystemStreamParts();
        const uint32_t count = parts.GetChildCount();
        // Without this test a stream with no parts would pass the loop unchecked and answer true.
        if (count == 0) return false;
        for (uint32_t i = 0; i < count; ++i)
            if (PreservedPartPath(stream, parts.GetAt(i)).rfind(discRoot, 0) != 0) return false;
        return true;
    } catch (...) {
        return false;
    }
}

std::string GetStreamPartPath(DVDStream& stream, uint32_t n) {
    auto parts = PreservedStreamFile(stream).GetSystemStreamParts();
    const uint32_t count = parts.GetChildCount();
    if (count == 0) throw EditDisc::errInconsistantDisc();
    // Part numbers start at 1 and indexes at 0: n = 3 reads index 2, while n = 0 and n = 1 both
    // read index 0.
    const uint32_t index = n == 0 ? 0 : n - 1;
    if (index >= count) return std::string();
    return PreservedPartPath(stream, parts.GetAt(index));
}

bool FindDiscSession(PGCEditor& pgc, const std::string& discRoot, std::string& sessionFile) {
    const DREditor& project = PreservedProjectOf(pgc);
    const uint32_t tracks = pgc.GetTrackCount();
    for (uint32_t t = 0; t < tracks; ++t) {
        TrackEditor track = pgc.GetTrackAt(t);
        const uint32_t segments = track.GetSegmentCount();
        for (uint32_t s = 0; s < segments; ++s) {
            StreamRefEditor reference = track.GetSegmentAt(s).GetStreamRef();
            BasicSessionFileMgr manager(project, reference.GetSFRef());
            manager.OpenStream(reference.GetStreamID());
            // The proxy test comes first, so the paths of a proxy's parts are not resolved. The
            // search stops at the first match, and `sessionFile` keeps its old value when there is
            // none.
            if (!manager.GetStream().IsProxy() && IsStreamOnDisc(manager.GetStream(), discRoot)) {
                sessionFile = reference.GetSFRef();
                return true;
            }
        }
    }
    return false;
}

// The tests run from the chain's own structure to the opened streams, and the first failure ends
// them, so at most one reason is reported for a chain.
bool CheckPreservable(PGCEditor& pgc, const std::string& discRoot, std::string* sessionFile) {
    if (pgc.GetDomainType() != kPreservedTitleDomain) return false;
    if (pgc.CountTracksOfType(kPreservedVideoTrack) != 1)
        return ReportNotPreserved(pgc, "multi-angle is not supported");
    if (pgc.CountTracksOfType(kPreservedSubpictureTrack) != 0)
        return ReportNotPreserved(pgc, "sub-picture is not supported");
    TrackEditor hilite = pgc.GetHiliteTrack();
    if (hilite.IsValid() && hilite.GetSegmentCount() != 0)
        return ReportNotPreserved(pgc, "HLI is not supported");
    // A slideshow is excused from two tests: it may have more than one video segment, and its
    // stream's duration is not compared with the segment's play time.
    const bool slideshow = pgc.IsSlideshow();
    TrackEditor video = pgc.GetVideoTrack();
    if (!slideshow && video.GetSegmentCount() != 1) return ReportNotPreserved(pgc, "video was edited");

    SegmentEditor s = video.GetFirstSegment();
    if (s.GetEsRelativeStart() != 0.0) return ReportNotPreserved(pgc, "the start of the video was trimmed");
    StreamRefEditor videoReference = s.GetStreamRef();
    const std::string videoSession = videoReference.GetSFRef();

    std::unique_ptr<BasicSessionFileMgr> manager;
    try {
        manager = std::make_unique<BasicSessionFileMgr>(PreservedProjectOf(pgc), videoSession);
        manager->OpenStream(videoReference.GetStreamID());
    } catch (...) {
        return ReportNotPreserved(pgc, "there was an error setting the video stream");
    }
    // The reference belongs to the manager, which opens other streams in the track loop below.
    // Every use of the video stream therefore has to come before that loop.
    DVDStream& stream = manager->GetStream();
    if (stream.IsProxy()) return ReportNotPreserved(pgc, "the video stream is a proxy.");
    if (stream.GetStreamClassType() != kPreservedMPEGMapClass)
        return ReportNotPreserved(pgc, "the video stream is not MPEG");
    if (!IsVOBStream(stream)) return ReportNotPreserved(pgc, "the video stream is not a VOB");
    if (!IsStreamOnDisc(stream, discRoot))
        return ReportNotPreserved(pgc, "the video stream is not on the target disc");
    if (!slideshow && !PreservedSameTime(stream.GetDuration(), s.GetPgcRelativePlayTime()))
        return ReportNotPreserved(pgc, "the end of the video was trimmed");

    const std::vector<double> chapters = PreservedChapterTimes(stream);
    const uint32_t entryPoints = pgc.GetEntryPointCount();
    bool sameChapters = chapters.size() == entryPoints;
    // The counts are compared first, and `sameChapters` is part of the loop condition. Unequal
    // counts skip the loop, so `chapters` is not read past its end, and the first differing time
    // stops it.
    for (uint32_t i = 0; sameChapters && i < entryPoints; ++i)
        sameChapters = PreservedSameTime(chapters[i], pgc.GetEntryPointAt(i).GetPgcRelativeTime());
    if (!sameChapters) return ReportNotPreserved(pgc, "the chapter points have changed");

    const uint32_t tracks = pgc.GetTrackCount();
    for (uint32_t i = 0; i < tracks; ++i) {
        TrackEditor track = pgc.GetTrackAt(i);
        const uint32_t segments = track.GetSegmentCount();
        if (segments > 1) return ReportNotPreserved(pgc, "the audio stream was edited");
        // An empty track has nothing that could have changed, so it does not stand in the way.
        if (segments == 0) continue;
        SegmentEditor t = track.GetFirstSegment();
        StreamRefEditor reference = t.GetStreamRef();
        if (reference.GetSFRef() != videoSession)
            return ReportNotPreserved(pgc, "the audio stream was changed");
        if (t.GetEsRelativeStart() != 0.0)
            return ReportNotPreserved(pgc, "the start of the audio stream was trimmed");
        // The stream ID is opened in the video's session; the comparison of session references
        // above makes that the right one.
        manager->OpenStream(reference.GetStreamID());
        // The slack works in one direction: a stream of 60.00 seconds passes with a play time of
        // 59.97 or more, and a longer play time passes too.
        if (t.GetPgcRelativePlayTime() < manager->GetStream().GetDuration() - kPreservedAudioSlack)
            return ReportNotPreserved(pgc, "the end of the audio stream was trimmed");
    }
    if (sessionFile != nullptr) *sessionFile = videoSession;
    return true;
}

void ImportPreservedVOBUs(CVNode& vob, Stream::MPEGMapEditor& map, int64_t fieldPeriod, bool slideshow) {
    std::vector<CCellNode>& cells = vob.Cells();
    Stream::EntryArray entries = map.GetEntryPoints();
    const uint32_t count = entries.GetChildCount();
    // These checks guard the code below: cells[0] and entry 0 must exist, and the field period is
    // a divisor.
    if (cells.empty() || count == 0 || fieldPeriod <= 0) PreservedInconsistent();
    const int64_t d = fieldPeriod;
    // Adding half a field before rounding down gives the nearest whole field instead of the one
    // below.
    const int64_t h = d / 2;
    // One 90 kHz unit is 300 ticks of 27 MHz. The widening must come before the multiplication,
    // because in 32 bits the product would overflow for starts above 14,316,557.
    const int64_t b = int64_t(entries.GetAt(0).GetVOBUSPTM()) * 300;
    std::size_t current = 0;
    cells[0].StartTime = b;
    int64_t cellDuration = 0;

    for (uint32_t i = 0; i < count; ++i) {
        const Stream::EntryEditor entry = entries.GetAt(i);
        // Entries of other types are passed over and add nothing to the cell's duration.
        if (entry.GetEntryType() != kPreservedVOBUEntry) continue;
        const uint32_t startPTM = entry.GetVOBUSPTM();
        const uint32_t endPTM = entry.GetVOBUEPTM();
        const uint32_t seqEndPTM = entry.GetVOBUSEPTM();
        if (startPTM == kPreservedUnknownTime || endPTM == kPreservedUnknownTime ||
            seqEndPTM == kPreservedUnknownTime)
            PreservedInconsistent();
        // Starts are rounded by their distance from the first start, not from the previous VOBU,
        // so rounding errors don't build up. With a first start of 1000, b is 300,000; a start of
        // 46,046 lies 13,513,800 ticks later, which rounds to 30 fields of 450,450 and gives
        // 13,813,500. A start of 46,045 gives the same result.
        const int64_t start = b + PreservedFloorMultiple(int64_t(startPTM) * 300 - b + h, d);
        // The length is rounded on its own: 1502 units are 450,600 ticks, which become one field
        // of 450,450. Both times are widened before the subtraction, so an end before the start
        // gives a negative length and not a huge unsigned one.
        const int64_t playTime = PreservedFloorMultiple((int64_t(endPTM) - int64_t(startPTM)) * 300 + h, d);
        DebugStream() << " vobuStartTime = " << start << " vobuPlayTime = " << playTime;

        const uint32_t cellID = entry.GetCellID();
        // A new cell number closes the current cell. Its duration must be compared before
        // `current` moves on and the sum is cleared, and the next cell must be known to exist
        // before it is indexed.
        if (cellID != cells[current].ID) {
            if (cellID != uint32_t(cells[current].ID) + 1) PreservedInconsistent();
            if (!slideshow && cells[current].PlayTime != cellDuration) PreservedInconsistent();
            if (current + 1 >= cells.size()) PreservedInconsistent();
            ++current;
            cellDuration = 0;
            // The new cell starts at its first VOBU's rounded start, so cell and VOBU times lie on
            // the same field grid.
            cells[current].StartTime = start;
        }

        CVobuNode& vobu = cells[current].AppendVOBU();
        // The entry holds the address of the VOBU's last sector counted from its first, so 119
        // means 120 sectors.
        vobu.PackCount = entry.GetVOBUEA() + 1;
        vobu.StartTime = start;
        vobu.PlayTime = playTime;
        // A sequence-end time counts only when it is later than the start; 0 or a time equal to
        // the start means there is none. An end 3003 units after the start is 900,900 ticks, an
        // offset of two fields.
        if (seqEndPTM > startPTM) {
            vobu.SeqEnd = true;
            vobu.SeqEndOffset =
                uint32_t(PreservedFloorMultiple((int64_t(seqEndPTM) - int64_t(startPTM)) * 300 + h, d));
        } else {
            vobu.SeqEnd = false;
            // Without a sequence end the offset is the whole play time if the entry gives a
            // nonzero first-reference address, and 0 otherwise.
            vobu.SeqEndOffset = entry.GetVOBU1STREFEA() != 0 ? uint32_t(playTime) : 0;
        }
        vobu.LBNumber = entry.GetVOBULBN();
        // The sum is made of rounded play times, so the cell's PlayTime must itself be the exact
        // total in whole fields; no tolerance is applied.
        cellDuration += playTime;
        DebugStream() << " GetPlayTime = " << playTime << " cellDuration = " << cellDuration << std::endl;
    }
    // No further cell number follows the last cell to trigger its comparison, so it is made here.
    if (cells[current].PlayTime != cellDuration) PreservedInconsistent();
}

// The whole import runs during construction, and an error from it means that no object comes into
// being. The plan is kept by pointer and must outlive the object; the disc name is copied.
PreservedVOBImport::PreservedVOBImport(CVolumeNode& plan, const std::string& discName)
    : plan_(&plan), discName_(discName) {
    Import();
}

// Each title set takes two passes: the first only collects chains and settles the file entry, and
// the second changes VOBs. The constructor has already run this, and another run would append the
// VOBUs of the kept VOBs again.
void PreservedVOBImport::Import() {
    DREditor& project = plan_->ProjectTree();
    for (CVTSNode& vts : plan_->TitleSets()) {
        // A title set is kept whole or rewritten whole: first every title chain is tested, and only when
        // each one still plays its disc VOB unchanged and their first cells' VOBs are all the VOBs of the
        // title domain is any of them preserved. A VOB preserved beside one to plan could be neither
        // taken from the disc (its title set is rewritten) nor planned (it has no access-unit lists).
        struct KeptChain {
            // This points at the node inside the title set's own chains, so no chain may be added
            // or removed between the two passes.
            CPGCNode* node;
            PGCEditor pgc;
            std::string session;
        };
        std::vector<KeptChain> kept;
        // It stays null until a chain with a stream on the disc turns up; a title set without one
        // is left alone, with no source path and no rebuild mark set here.
        VOBFileEntry* file = nullptr;
        bool whole = true;
        for (CLUNode& unit : vts.Title().nav.LUs()) {
            for (CPGCNode& node : unit.PGCs()) {
                PGCEditor pgc = project.GetPGCByName(node.Ref);
                // A chain without a program chain in the project does not clear `whole` by itself.
                // If it has a VOB that no kept chain starts with, the comparison of the VOBs below
                // does so.
                if (!pgc.IsValid()) continue;
                std::string session;
                // The loop goes on after a failure, because a later chain may still lie on the
                // disc and supply the source path.
                if (!FindDiscSession(pgc, discName_, session)) {
                    whole = false; // a title of other material: the title set is written anew
                    continue;
                }
                BasicSessionFileMgr manager(project, session);
                DVDStream stream;
                manager.OpenStreamByIndex(0, stream);
                file = &plan_->VOBFiles()[vts.VOBFileName(1)];
                // The source path is set before the chain is tested, so a title set that will be
                // rewritten has it as well.
                file->SourcePath = GetStreamPartPath(stream, 1);
                if (!CheckPreservable(pgc, discName_, nullptr)) {
                    whole = false;
                    continue;
                }
                kept.push_back({&node, pgc, session});
            }
        }
        if (file == nullptr) continue;
        // VOBs are compared by address. If the domain holds VOBs A and B and the kept chains start
        // only with A, B is not found and the title set is not whole. This also catches a chain
        // whose later cells play a second VOB.
        std::set<const CVNode*> firstVOBs;
        for (const KeptChain& chain : kept) firstVOBs.insert(&PreservedFirstVOB(*chain.node));
        for (CBlockNode& block : vts.Title().vobs.Blocks())
            for (const auto& vob : block.VOBs())
                if (firstVOBs.count(vob.get()) == 0) whole = false;
        // The mark is written in both cases, and before any VOB is touched, so a title set to be
        // rewritten leaves the loop with its nodes unchanged.
        file->Rebuild = !whole;
        if (!whole) continue;

        for (KeptChain& chain : kept) {
            // The first pass kept only the session reference, not its manager, so the session is
            // opened again here.
            BasicSessionFileMgr manager(project, chain.session);
            DVDStream stream;
            manager.OpenStreamByIndex(0, stream);
            // Any television system other than the 525/60 one gets the 625/50 field period.
            const int64_t field = uint32_t(stream.GetStreamInfo().GetTVSystem()) == kPreservedNTSCSystem
                                      ? kPreservedNTSCField
                                      : kPreservedPALField;
            CVNode& vob = PreservedFirstVOB(*chain.node);
            vob.Preserved = true;
            Stream::MPEGMapEditor map;
            PreservedStreamFile(stream).GetMPEGMap(map);
            ImportPreservedVOBUs(vob, map, field, chain.pgc.IsSlideshow());
            // The VOB is not planned again: its streams still give the domain its attributes.
            ApplyVOBStreamAttributes(vob, false, AccessorReaderFactory(*plan_));
        }
    }
}
