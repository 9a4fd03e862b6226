// Putting media into the project: movies, track streams, audio tracks, languages and chapter moves.
#include "dvd/operations/engine/MovieBuilding.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/LanguageTable.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace MovieBuilding {

namespace {

// Undo action kinds.
enum : uint32_t { kUndoBuildMovie = 0, kUndoAddAudioTrack = 4, kUndoSetTrackStream = 5, kUndoAddVideo = 8 };
enum : uint32_t { kUndoMoveChapters = 12, kUndoSetLanguage = 21 };
// Track types. The first video track holds the movie; a Video CD still's second picture plays on
// the second.
enum : int32_t { kVideoTrackType = 1, kAudioTrackType = 2 };
constexpr uint32_t kProjectVCD = 2;

const TesmarMessage& kNoStreamToImport = AuthoringMessages::kAuthoringErrors[1];     // -43000
const TesmarMessage& kVideoTrackRequired = AuthoringMessages::kAuthoringErrors[7];   // -43006
const TesmarMessage& kCannotShiftAll = AuthoringMessages::kAuthoringErrors[14];      // -43013
const TesmarMessage& kPGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];      // -37002
const TesmarMessage& kMostChaptersReached = AuthoringMessages::kAuthoringErrors[19]; // -43018

// The first entry's stream, current in a manager over its session file.
std::unique_ptr<BasicSessionFileMgr> OpenFirstEntry(DREditor& root,
                                                    const std::vector<PaletteEntryEditor>& entries) {
    if (entries.empty()) ThrowTesmarMessage(kNoStreamToImport);
    const PaletteEntryEditor& entry = entries.front();
    return std::make_unique<BasicSessionFileMgr>(root, entry.GetRef(),
                                                 static_cast<uint32_t>(entry.GetStreamID()));
}

// A Video CD project whose stream is no video: the still's second picture is the next stream.
bool HasSecondPicture(DREditor& root, DVDStream& stream) {
    return static_cast<uint32_t>(root.GetProjectType()) == kProjectVCD && !stream.IsVideo();
}

std::unique_ptr<BasicSessionFileMgr> OpenSecondPicture(DREditor& root, const PaletteEntryEditor& entry) {
    return std::make_unique<BasicSessionFileMgr>(root, entry.GetRef(),
                                                 static_cast<uint32_t>(entry.GetStreamID()) + 1);
}

// The chain's second video track, appended when the chain has fewer than two.
TrackEditor SecondVideoTrack(PGCEditor& pgc) {
    while (pgc.CountTracksOfType(kVideoTrackType) < 2) pgc.InsertTrackOfType(kVideoTrackType, true);
    return pgc.GetTrackOfType(kVideoTrackType, 1);
}

// The kind of the stream's chapter points a movie takes: 0 when any has kind 0, else 1 when any
// has kind 1, else 2.
uint32_t ChapterKindToUse(Stream::StreamFileEditor& file) {
    bool hasKind0 = false;
    bool hasKind1 = false;
    Stream::ChapterPointEditor point;
    file.FindChapterPointAtOrAfter(FuzzyTime(-1.0, TrackContent::kChapterTimeTolerance), point);
    while (point.IsValid()) {
        hasKind0 = hasKind0 || point.GetType() == 0;
        hasKind1 = hasKind1 || point.GetType() == 1;
        file.FindChapterPointAfter(FuzzyTime(point.GetTime(), TrackContent::kChapterTimeTolerance), point);
    }
    return hasKind0 ? 0 : (hasKind1 ? 1 : 2);
}

// The times of the stream's chapter points of the kind a movie takes (ChapterKindToUse), in order.
std::vector<double> StreamChapterTimes(DVDStream& stream) {
    Stream::StreamFileEditor& file = stream.Get()->GetStreamFile();
    const uint32_t kind = ChapterKindToUse(file);
    std::vector<double> times;
    Stream::ChapterPointEditor point;
    file.FindChapterPointAtOrAfter(FuzzyTime(-1.0, TrackContent::kChapterTimeTolerance), point);
    while (point.IsValid()) {
        const double time = point.GetTime();
        if (point.GetType() == kind) times.push_back(time);
        file.FindChapterPointAfter(FuzzyTime(time, TrackContent::kChapterTimeTolerance), point);
    }
    return times;
}

// Refused before any chain is made: a stream whose chapter points would give the movie more chapters
// than a title holds (its start is the first; a point at the start is that one).
void RequireStreamChapterRoom(DVDStream& stream, const std::vector<double>& times) {
    uint32_t chapters = 1;
    for (double time : times) chapters += time > TrackContent::kChapterTimeTolerance ? 1 : 0;
    if (chapters > TrackContent::kMostChapters)
        ThrowTesmarMessageAbout(kMostChaptersReached, "the movie of stream \"" + stream.GetName() +
                                                          "\" would have " + std::to_string(chapters) +
                                                          " chapters");
}

void AddStreamChapters(PGCEditor& pgc, const std::vector<double>& times) {
    // A stream's point where an entry point already stands (the chain's start at 0) would make a
    // chapter of no length.
    for (double time : times)
        if (!TrackContent::HasEntryPointAt(pgc, time)) TrackContent::AddChapterPoint(pgc, time);
}

SFEditor SessionFileOf(DREditor& root, const PaletteEntryEditor& entry) {
    return root.GetSessionFileByName(entry.GetRef());
}

double HalfFrame(DREditor& root) {
    return DROverview::FrameDuration(root) / 2.0;
}

VTSEditor TitleSetOf(DREditor& root, PGCEditor& pgc) {
    return root.GetVTSByName(pgc.GetVtsIDReference());
}

} // namespace

void BuildMovie(DREditor& root, const std::vector<PaletteEntryEditor>& entries, const FileSpec& folder,
                const Tickler& tickler, PGCEditor& movie, bool navigationOnly) {
    (void)folder;
    AVUndo::Action action(root, kUndoBuildMovie);
    const std::unique_ptr<BasicSessionFileMgr> manager = OpenFirstEntry(root, entries);
    DVDStream& stream = manager->GetStream();
    stream.BuildNavigation(&StreamFiles::NavigationProgress, const_cast<Tickler*>(&tickler));
    std::unique_ptr<BasicSessionFileMgr> second;
    if (HasSecondPicture(root, stream)) second = OpenSecondPicture(root, entries.front());
    const std::vector<double> chapters = StreamChapterTimes(stream);
    if (!navigationOnly) RequireStreamChapterRoom(stream, chapters);
    if (navigationOnly) {
        action.Commit();
        return;
    }
    PGCEditor pgc;
    root.AddPGC(pgc);
    pgc.SetUseGlobalPalette(true);
    ColorPaletteArray palette = pgc.GetPGC_PLTArray();
    while (palette.GetCount() != 0) palette.Erase(palette.GetCount() - 1);
    NavLayout::PlaceTitle(root, pgc);
    SFEditor sessionFile = SessionFileOf(root, entries.front());
    TrackEditor video = pgc.GetVideoTrack();
    TrackContent::ReplaceTrackContent(video, sessionFile, stream);
    if (second) {
        TrackEditor stillTrack = SecondVideoTrack(pgc);
        TrackContent::ReplaceTrackContent(stillTrack, sessionFile, second->GetStream());
    }
    SelectPGC(pgc);
    pgc.SetUserName(PGCNames::MakeDefaultName(root, pgc));
    AddStreamChapters(pgc, chapters);
    movie = pgc;
    action.Commit();
}

void SetTrackStream(DREditor& root, TrackEditor& track, const std::vector<PaletteEntryEditor>& entries) {
    AVUndo::Action action(root, kUndoSetTrackStream);
    const std::unique_ptr<BasicSessionFileMgr> manager = OpenFirstEntry(root, entries);
    SFEditor sessionFile = SessionFileOf(root, entries.front());
    TrackContent::ReplaceTrackContent(track, sessionFile, manager->GetStream());
    action.Commit();
}

void AddVideoToMovie(DREditor& root, TrackEditor& track, const std::vector<PaletteEntryEditor>& entries) {
    AVUndo::Action action(root, kUndoAddVideo);
    const std::unique_ptr<BasicSessionFileMgr> manager = OpenFirstEntry(root, entries);
    SFEditor sessionFile = SessionFileOf(root, entries.front());
    DVDStream& stream = manager->GetStream();
    TrackContent::AppendStreamToTrack(track, sessionFile, stream);
    if (HasSecondPicture(root, stream)) {
        const std::unique_ptr<BasicSessionFileMgr> second = OpenSecondPicture(root, entries.front());
        PGCEditor* pgc = track.GetParentPGC(); // the parent's cached editor, not ours to delete
        TrackEditor stillTrack = SecondVideoTrack(*pgc);
        TrackContent::AppendStreamToTrack(stillTrack, sessionFile, second->GetStream());
    }
    action.Commit();
}

void AddAudioTrackToPGC(PGCEditor& pgc) {
    DREditor& root = GetDREditor(pgc);
    AVUndo::Action action(root, kUndoAddAudioTrack);
    // The attributes of the chain's domain: a video-manager menu has no title set.
    StreamAttributesEditor attributes;
    pgc.GetStreamAttributes(attributes);
    AudioSPUAttributeEditor audio = attributes.GetAudio();
    // The new stream's record too, so that the build and the language setter find it.
    audio.ResizeStreams(audio.GetStreamCount() + 1);
    const int32_t domain = pgc.GetDomainType();
    const std::string setName = pgc.GetVtsIDReference();
    PGCArray chains = root.GetPGCArray();
    for (uint32_t i = 0; i < chains.GetCount(); ++i) {
        PGCEditor chain = chains.GetAt(i);
        if (chain.GetDomainType() != domain || chain.GetVtsIDReference() != setName) continue;
        TrackArray tracks = chain.GetTrackArray();
        tracks.Append().SetTrackTypeCode(kAudioTrackType);
        tracks.RenumberLogicalSequences();
    }
    action.Commit();
}

void SetAudioLanguageCode(PGCEditor& pgc, TrackEditor& track, uint32_t languageIndex) {
    DREditor& root = GetDREditor(pgc);
    AVUndo::Action action(root, kUndoSetLanguage);
    StreamAttributesEditor attributes = TitleSetOf(root, pgc).GetTitleStreamAttributes();
    TrackContent::SetTrackStreamLanguage(track, attributes, 1, LanguageTable::CodeAt(languageIndex), 0);
    action.Commit();
}

SegmentEditor& SegmentAtEntryPoint(PGCEditor& pgc, EntryPointEditor& entryPoint, SegmentEditor& out) {
    TrackEditor video = pgc.GetVideoTrack();
    if (!video.IsValid()) ThrowTesmarMessageWithContext(kVideoTrackRequired, "Couldn't find a video track");
    if (video.GetSegmentCount() == 0) return out;
    const double time = entryPoint.GetPgcRelativeTime();
    if (time == 0.0) {
        out = video.GetFirstSegment();
        return out;
    }
    SegmentEditor found = video.FindSegmentByTime(time, 0.0, TrackContent::kChapterTimeTolerance);
    if (found.IsValid()) out = found;
    return out;
}

bool FindLegalEntryPointTime(PGCEditor& pgc, double time, double& out) {
    return TrackContent::FindFreeChapterPosition(pgc, time, out, EntryPointEditor());
}

bool FindLegalEntryPointTime(PGCEditor& pgc, double time, double& out, const EntryPointEditor& entryPoint) {
    return TrackContent::FindFreeChapterPosition(pgc, time, out, entryPoint);
}

bool MoveEntryPoint(EntryPointEditor& entryPoint, double time, double& out) {
    PGCEditor* owner = entryPoint.GetParentPGC(); // the parent's cached editor, not ours to delete
    if (owner == nullptr) ThrowTesmarMessage(kPGCNotValid);
    PGCEditor& pgc = *owner;
    DREditor& root = GetDREditor(pgc);
    const double current = entryPoint.GetPgcRelativeTime();
    out = current;
    if (std::fabs(current - time) < HalfFrame(root)) return time == current;
    double position = current;
    if (!FindLegalEntryPointTime(pgc, time, position, entryPoint)) return false;
    out = position;
    if (std::fabs(position - current) < TrackContent::kChapterTimeTolerance) return false;
    AVUndo::Action action(root, kUndoMoveChapters);
    TrackContent::MoveChapterPoint(pgc, entryPoint, position);
    action.Commit();
    return position == time;
}

bool ShiftEntryPoints(PGCEditor& pgc, double amount, double& actual) {
    if (!pgc.IsValid()) ThrowTesmarMessage(kPGCNotValid);
    DREditor& root = GetDREditor(pgc);
    AVUndo::Action action(root, kUndoMoveChapters);
    std::vector<EntryPointEditor> selected;
    for (uint32_t i = 0; i < pgc.GetEntryPointCount(); ++i) {
        EntryPointEditor point = pgc.GetEntryPointAt(i);
        if (point.GetSelected()) selected.push_back(point);
    }
    actual = amount;
    if (selected.empty()) {
        action.Commit();
        return true;
    }
    const double first = selected.front().GetPgcRelativeTime();
    double target = first;
    // The first selected point's own place counts as free: it is the one that moves there.
    if (!FindLegalEntryPointTime(pgc, first + amount, target, selected.front())) target = first;
    const double shift = target - first;
    const double halfFrame = HalfFrame(root);
    if (std::fabs(shift) < halfFrame) {
        actual = shift;
        action.Commit();
        return amount == shift;
    }
    // Moving the far end first keeps each point clear of the ones still to move.
    const auto move = [&](EntryPointEditor& point) {
        const double wanted = point.GetPgcRelativeTime() + shift;
        double reached = wanted;
        (void)MoveEntryPoint(point, wanted, reached);
        if (std::fabs(reached - wanted) > halfFrame) ThrowTesmarMessage(kCannotShiftAll);
    };
    if (shift > 0) {
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) move(*it);
    } else {
        for (EntryPointEditor& point : selected) move(point);
    }
    actual = shift;
    action.Commit();
    return amount == shift;
}

} // namespace MovieBuilding
