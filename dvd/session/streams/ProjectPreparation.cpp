// Project steps the exports share before a build and after an import.
#include "dvd/session/streams/ProjectPreparation.h"

#include <algorithm>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/streams/EngineTime.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/AVTree.h"

namespace ProjectPreparation {

namespace {

enum : int32_t { kPrepVideoTrack = 1, kPrepAudioTrack = 2 };
constexpr uint32_t kMenuSessionFile = 1;
constexpr int32_t kMediaNameLength = 256;
// "include_as" of the authoring script: the project itself goes on the disc (0 leaves it out).
constexpr uint32_t kIncludeProject = 2;
constexpr const char* kResourcesFolder = "TesmarResources";

// The comparison key of a stored path: its folder and its name cut to 256 characters.
std::string MediaKey(const std::string& path) {
    return GetParentFolder(path) + GetFileNameTruncated(path, kMediaNameLength);
}

// Of two times in seconds, whether the first lies before the second by more than rounding.
bool PrepBefore(double a, double b) {
    return a < b - 1e-6;
}

// The end of the audio segment when the video ends `wanted` seconds into it: on the access unit
// boundary there when it falls on one, else the video's end itself, inside the unit that plays when
// the pictures stop (the block planner cuts sound into whole frames, so that unit stays whole while the
// program chain keeps the video's length); never past a boundary after it. The old play time when the
// stream gives no access unit.
double PlayTimeOnAccessUnit(DVDStream& stream, double esStart, double wanted, double playTime) {
    const VideoAccessUnit* unit = nullptr;
    if (stream.SeekToTime(esStart + wanted)) {
        unit = stream.GetCurrentAccessUnit();
        if (unit == nullptr) return playTime;
        if (PrepBefore(wanted, unit->presentationTime - esStart) && stream.PrevAccessUnit())
            unit = stream.GetCurrentAccessUnit();
    } else {
        // The seek failed: back one access unit at a time until a step succeeds; a cursor that cannot
        // step back (at the stream's start) keeps the play time.
        if (!stream.PrevAccessUnit()) return playTime;
        unit = stream.GetCurrentAccessUnit();
    }
    if (unit == nullptr) return playTime;
    const double start = unit->presentationTime - esStart;
    if (!PrepBefore(start, wanted)) return start;
    return std::min(wanted, start + unit->duration);
}

} // namespace

void AddHistoryEntry(DREditor& root, uint32_t kind, const std::string& text, const std::string& application) {
    const double now = EngineTime::Now();
    const uint32_t date = now > 0 ? uint32_t(now) : 0; // whole seconds; before the clock's base: 0
    root.GetHistory().RecordEdit(DravelCore::eApplication(kind), 0, date, text, application, 0);
}

void SetApplicationNameAndFolders(DREditor& root, const std::string& applicationName) {
    root.GetVolInfo().SetApplication_name(applicationName);
    Image::ImageScript script = root.GetImageScript();
    Image::ImageSource source;
    script.GetSource(source);
    Image::FileDescriptor folder;
    source.GetAuthoringScriptFolder(folder); // the five standard folders made first
    folder.SetIsAuthoringScript(true);
    folder.SetIncludeAs(static_cast<Image::as_inclusions>(kIncludeProject));
    FileSpec resources;
    GetAppRelativeSpec(kResourcesFolder, resources);
    if (!resources.Exists()) return;
    Image::ImageOptions options;
    script.GetOptions(options);
    options.SetApplicationName(applicationName);
    folder.SetFileRef(resources, FileSpec());
    folder.SetClickMeApplication(options.GetApplicationName());
}

void TrimAudioToVideo(DREditor& root) {
    PGCArray chains = root.GetPGCArray();
    for (uint32_t i = 0; i < chains.GetCount(); ++i) {
        PGCEditor chain = chains.GetAt(i);
        if (chain.IsTitle()) TrimTitleAudioToVideo(chain);
    }
}

void TrimTitleAudioToVideo(PGCEditor& title) {
    SegmentEditor last = title.GetVideoTrack().GetLastSegment();
    const double videoEnd = last.GetPgcRelativeStartTime() + last.GetPgcRelativePlayTime();
    const uint32_t tracks = title.CountTracksOfType(kPrepAudioTrack);
    for (uint32_t t = 0; t < tracks; ++t) {
        TrackEditor track = title.GetTrackOfType(kPrepAudioTrack, t);
        while (track.GetSegmentCount() != 0 && track.GetLastSegment().GetPgcRelativeStartTime() >= videoEnd) {
            track.SetAllSegmentsSelected(false);
            track.GetLastSegment().GetOverview().SetSelected(true);
            track.EraseSelectedSegments();
        }
        if (track.GetSegmentCount() == 0) continue;
        SegmentEditor segment = track.GetLastSegment();
        const double start = segment.GetPgcRelativeStartTime();
        const double play = segment.GetPgcRelativePlayTime();
        const double end = start + play;
        const double esStart = segment.GetEsRelativeStart();
        StreamRefEditor reference = segment.GetStreamRef();
        BasicSessionFileMgr manager(GetDREditor(title), reference.GetSFRef(), reference.GetStreamID());
        DVDStream& stream = manager.GetStream();
        double newPlay = play;
        if (stream.IsDataAvailable()) {
            newPlay = PlayTimeOnAccessUnit(stream, esStart, std::min(play, videoEnd - start), play);
        } else if (end > videoEnd) {
            newPlay = play - (end - videoEnd);
        }
        segment.SetPgcRelativePlayTime(newPlay);
    }
}

bool FindMediaFileInProject(DREditor& root, const FileSpec& file, std::string& name, uint32_t& index,
                            uint32_t& count) {
    count = 0;
    NodePtr scratch(new AVTree(InternName("File")));
    const FileRef wanted(scratch->AsMultiNode(), file, root.GetProjectFile());
    const std::string key = MediaKey(wanted.GetFullPath());
    SFSet set = root.GetSessionFilesSet();
    for (uint32_t i = 0; i < set.GetCount(); ++i) {
        SFEditor entry = set.GetAt(i);
        if (static_cast<uint32_t>(entry.GetSFType()) == kMenuSessionFile) continue;
        const uint32_t streams = entry.GetStreamFileCount();
        for (uint32_t r = 0; r < streams; ++r) {
            Stream::StreamFileEditor streamFile;
            entry.GetStreamFileAt(r, streamFile);
            FileRef part;
            streamFile.GetFirstPartFile(part);
            if (!part.IsValid() || MediaKey(part.GetFullPath()) != key) continue;
            name = entry.GetName();
            index = r;
            count = streams;
            return true;
        }
    }
    return false;
}

FileSpec& GetSegmentDataFile(FileSpec& out, DREditor& root, SegmentEditor& segment) {
    StreamRefEditor reference = segment.GetStreamRef();
    BasicSessionFileMgr manager(root, reference.GetSFRef(), reference.GetStreamID());
    out = manager.GetStream().GetDataFileSpec(GetDefaultResolveFlags());
    return out;
}

} // namespace ProjectPreparation
