// Menu stream records, source session files and imports, and the project's list of used session
// files.
#include "dvd/session/streams/StreamFiles.h"

#include <algorithm>
#include <typeinfo>

#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/DREditorCache.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/EngineMessages.h"

namespace {

// Stream kinds (file types) and classes of the menu streams.
constexpr uint32_t kKindStream = 2;
constexpr uint32_t kKindHighlight = 1;
constexpr uint32_t kClassMotionVideo = 0x10001;
constexpr uint32_t kClassStill = 0x20009;
constexpr uint32_t kClassSubpicture = 0x40000;
constexpr uint32_t kClassHighlight = 0x50000;
constexpr uint32_t kProjectTypeVCD = 2;
// Characters of the source path in an import status line.
constexpr int32_t kStatusPathLength = 45;

// The session-file entry that holds the menu.
SFEditor OwnerOf(const MenuCore::MenuEditor& menu) {
    // The cast is to a reference, so a menu whose parent is not a session-file entry raises
    // std::bad_cast instead of yielding an empty editor.
    return dynamic_cast<const SFEditor&>(menu.GetParentEditor());
}

// Takes the stream of `id` from the manager's session, or adds it there under that ID; names it.
void PrepareStream(BasicSessionFileMgr& mgr, uint32_t id, uint32_t kind, uint32_t classType,
                   const std::string& name, DVDStream& out) {
    DVDSession session = mgr.GetSession();
    // The callers pass a fixed ID for each menu stream, so a repeated update finds the stream it
    // made before instead of adding a second one.
    if (session.HasStream(id)) {
        mgr.OpenStream(id);
        out = mgr.GetStream();
    } else {
        DVDBaseSession& base = *session.Get();
        base.CreateStream(session.GetHolder(), kind, classType, name, base.NextSuggestedIndex(classType), out,
                          id, 0, 0.0);
    }
    // Runs on both paths: a stream that was already there may still carry a name built before the
    // PGC or the entry was renamed.
    out.SetName(name);
}

// "_P_S" and the extension: the record name's tail after its prefix.
std::string RecordTail(const PGCEditor& pgc, const MenuCore::MenuEditor& menu, const char* extension) {
    // With PGC "Menu1", entry "SF3" and ".spu" this gives "Menu1_SF3.spu"; WriteSPU puts "SPU_" in
    // front.
    return pgc.GetName() + "_" + OwnerOf(menu).GetName() + extension;
}

// Whether the path lies below the folder (at any depth): it starts with the folder's path and a
// backslash, letters compared without case as the file system compares names, and no part of it
// climbs with "..".
bool LiesInside(const std::string& path, const FileSpec& folder) {
    if (!folder.IsSet()) return false;
    std::string prefix = folder.GetPath();
    if (prefix.empty()) return false;
    // Without the closing backslash, "C:\Proj" would also match "C:\Project2\a.mpg".
    if (prefix.back() != '\\') prefix += '\\';
    // A path no longer than the prefix cannot name something below the folder. The test also keeps
    // path[i] within range in the loop that follows.
    if (path.size() <= prefix.size()) return false;
    // Folds A to Z and leaves other characters as they are, so accented letters must match
    // exactly.
    const auto lower = [](char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(path[i]) != lower(prefix[i])) return false;
    // The added backslashes make the search match whole path parts: "..\x.mpg" becomes
    // "\..\x.mpg\" and is refused, while "a..b.mpg" becomes "\a..b.mpg\" and passes.
    const std::string rest = "\\" + path.substr(prefix.size()) + "\\";
    return rest.find("\\..\\") == std::string::npos;
}

// Deletes the stream's data file when it is set, exists, may be written and lies in one of the
// project's folders (the project folder or its temporary folder): the next build makes it anew. A
// read-only file is kept, and so is a file elsewhere, whatever the session file names.
void DropDataFile(const DVDStream& stream, DREditor& project) {
    FileSpec data = stream.GetDataFileSpec(GetDefaultResolveFlags() & ~kResolveInteractive);
    if (!data.IsSet() || !data.Exists() || data.IsReadOnly()) return;
    const std::string path = data.GetPath();
    // Either folder is enough. An unset folder counts as not containing the path, so with neither
    // folder set nothing is deleted.
    if (!LiesInside(path, project.GetProjectFolder()) && !LiesInside(path, project.GetTempFolder())) return;
    (void)data.Remove();
}

// The folder "Sources" inside `folder`, created when missing.
FileSpec SourcesIn(const FileSpec& folder) {
    FileSpec sources = folder.GetChild("Sources");
    if (!sources.Exists()) sources.CreateFolder();
    return sources;
}

// "<folder>\B_ses\B.ses" for the source B.x.
FileSpec SessionFileInDataFolder(const FileSpec& folder, const std::string& sourceName) {
    const std::string dataFolder = SesDataPath(JoinPath(folder.GetPath(), sourceName));
    return FileSpec(SesPath(JoinPath(dataFolder, sourceName)));
}

// An unset spec counts as missing, so callers need not test IsSet first.
bool IsMissing(const FileSpec& file) {
    return !file.IsSet() || !file.Exists();
}

// Adds the stream reference's session-file name unless it is empty.
void AddName(std::vector<std::string>& names, const std::string& name) {
    if (!name.empty()) names.push_back(name);
}

// The session files of the layers that are on of one menu item. Absent layers are not created.
void CollectItemNames(MenuCore::MenuItemEditor& item, std::vector<std::string>& names) {
    // One reference editor serves each layer in turn; its name is taken before the next GetStream
    // binds it again.
    StreamRefEditor stream;
    // HasChild is asked before the getter, so that merely listing names does not add a layer to
    // the item.
    if (item.HasChild("ImageLayer")) {
        MenuCore::ImageLayerEditor layer;
        item.GetImageLayer(layer);
        if (layer.GetOn() && layer.HasChild("Stream")) AddName(names, layer.GetStream(stream).GetSFRef());
    }
    if (item.HasChild("SubpictureLayer")) {
        MenuCore::SubpictureLayerEditor layer;
        item.GetSubpictureLayer(layer);
        if (layer.GetOn() && layer.HasChild("Stream")) AddName(names, layer.GetStream(stream).GetSFRef());
    }
    if (item.HasChild("ThumbLayer")) {
        MenuCore::ThumbLayerEditor layer;
        item.GetThumbLayer(layer);
        if (layer.GetOn() && layer.HasChild("AlphaMask")) {
            MenuCore::AlphaMaskEditor mask;
            layer.GetAlphaMask(mask);
            // This name needs two switches on, the layer's and its mask's, and it comes from the
            // mask's stream.
            if (mask.GetOn() && mask.HasChild("Stream")) AddName(names, mask.GetStream(stream).GetSFRef());
        }
    }
}

} // namespace

// ---- Menu stream records -------------------------------------------------------------------------

void StreamFiles::UpdateMenuStreams(PGCEditor& pgc, MenuCore::MenuEditor& menu, BasicSessionFileMgr* opened) {
    const SFEditor owner = OwnerOf(menu);
    BasicSessionFileMgr mgr(owner);
    // One stream object is refilled by each step below, so nothing may rely on its contents from
    // the step before.
    DVDStream stream;
    WriteVideo(mgr, pgc, menu, stream);
    WriteSPU(mgr, pgc, menu, stream);
    WriteHLI(mgr, pgc, menu, stream);
    if (static_cast<uint32_t>(owner.GetDREditor().GetProjectType()) == kProjectTypeVCD)
        WriteSecondVideo(mgr, pgc, menu, stream);
    // Handed over last, so the caller's manager is assigned once the stream records are written;
    // if a step throws, it keeps its earlier value.
    if (opened != nullptr) *opened = mgr;
}

void StreamFiles::WriteVideo(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu,
                             DVDStream& out) {
    // Motion and still menus share one stream ID, and the class is used just when the stream is
    // created: PrepareStream does not change the class of a stream it finds.
    const uint32_t classType = pgc.IsMotionMenu() ? kClassMotionVideo : kClassStill;
    PrepareStream(mgr, kMenuVideoStreamID, kKindStream, classType, "Video_" + RecordTail(pgc, menu, ".mpg"),
                  out);
    const bool ntsc = GetDREditor(pgc).GetOverview().GetIsNTSC();
    Stream::StreamInfoEditor info = out.GetStreamInfo();
    info.SetCompression(static_cast<eMPEGType>(1));
    info.SetTVSystem(static_cast<eVideoFormatType>(ntsc ? 2 : 1));
    info.SetFrameRight(720);
    // The height follows the TV system set above: 720 x 480 for NTSC, otherwise 720 x 576.
    info.SetFrameBottom(ntsc ? 480 : 576);
    info.SetAspectRatio(static_cast<eAspectRatioType>(1));
}

void StreamFiles::WriteSPU(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu,
                           DVDStream& out) {
    PrepareStream(mgr, kMenuSubpictureStreamID, kKindStream, kClassSubpicture,
                  "SPU_" + RecordTail(pgc, menu, ".spu"), out);
    DREditor project = OwnerOf(menu).GetDREditor();
    // Drops the file but keeps the stream record. WriteVideo and WriteHLI have no such step, so
    // their data files stay.
    DropDataFile(out, project);
}

void StreamFiles::WriteHLI(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu,
                           DVDStream& out) {
    PrepareStream(mgr, kMenuHighlightStreamID, kKindHighlight, kClassHighlight,
                  "HLI_" + RecordTail(pgc, menu, ".hli"), out);
}

void StreamFiles::WriteSecondVideo(BasicSessionFileMgr& mgr, PGCEditor& pgc, MenuCore::MenuEditor& menu,
                                   DVDStream& out) {
    PrepareStream(mgr, kMenuSecondVideoStreamID, kKindStream, kClassStill,
                  "Video_2nd" + RecordTail(pgc, menu, ".mpg"), out);
    DREditor project = OwnerOf(menu).GetDREditor();
    DropDataFile(out, project);
}

// ---- Source session files ------------------------------------------------------------------------

FileSpec StreamFiles::ChooseSessionFilePath(const FileSpec& source, const FileSpec& target,
                                            DREditor& project) {
    const std::string name = source.GetName();
    // A given target folder wins outright: the session file goes directly into it, with no "_ses"
    // folder, and neither existence nor read-only state is checked.
    if (target.IsSet()) return FileSpec(SesPath(JoinPath(target.GetPath(), name)));
    const FileSpec folder = source.GetParent();
    FileSpec chosen = SessionFileInDataFolder(folder, name);
    // Either a read-only folder, as on a disc, or a read-only source file counts; the Exists tests
    // keep the flag from being asked of something that is not there.
    const bool readOnlySource = (folder.IsSet() && folder.Exists() && folder.IsReadOnly()) ||
                                (source.Exists() && source.IsReadOnly());
    // A session file already beside a read-only source is still chosen; the project folders are
    // tried when there is none. For a writable source the path is returned even if no file exists
    // yet.
    if (IsMissing(chosen) && readOnlySource) {
        // Choosing a path can touch the disk: SourcesIn creates the "Sources" folder here, even
        // when the search then moves on to the project folder.
        chosen = SessionFileInDataFolder(SourcesIn(project.GetProjectFileFolder()), name);
        // With no project folder set, the missing path beside the project file stands as the
        // answer.
        if (IsMissing(chosen) && project.GetEditorCache().projectFolder.IsSet()) {
            chosen = SessionFileInDataFolder(SourcesIn(project.GetProjectFolder()), name);
            // A path with no file yet passes and is returned.
            if (chosen.Exists() && chosen.IsReadOnly())
                ThrowFileErrorMessage(EngineMessages::kProjectErrors[12], chosen); // -45012
        }
    }
    return chosen;
}

// ---- Imports -------------------------------------------------------------------------------------

std::string StreamFiles::ImportStatusPrefix(uint32_t classType) {
    const TesmarMessage* record = nullptr;
    if (classType >= 0x10001 && classType <= 0x10003)
        record = &EngineMessages::kImportProgressPrefixes[2]; // -45182
    else if (classType == 0x20000 || classType == 0x20009)
        record = &EngineMessages::kImportProgressPrefixes[3]; // -45183
    else if ((classType >= 0x30001 && classType <= 0x30004) || classType == 0x30006)
        record = &EngineMessages::kImportProgressPrefixes[4]; // -45184
    // Classes outside the ranges above, such as 0x30005 or 0x40000, get an empty prefix, so the
    // status line is then just the path.
    if (record == nullptr) return std::string();
    CErrorMessageFinder finder;
    return finder.FindMessage(record->GetCode(), record->GetDomain(), record->GetDefaultText());
}

int32_t StreamFiles::ImportProgress(uint64_t done, uint64_t total, const Tickler* tickler) {
    // Without a tickler nobody can cancel, so the answer is 0, go on.
    if (tickler == nullptr) return 0;
    // The total must not be 0, or the fraction is no usable number; NavigationProgress passes a
    // fixed 1000000.
    tickler->Tickle(static_cast<double>(done) / static_cast<double>(total));
    return tickler->IsCancelled() ? 1 : 0;
}

bool StreamFiles::NavigationProgress(double fraction, void* userValue) {
    constexpr uint64_t kScale = 1000000;
    const auto* tickler = static_cast<const Tickler*>(userValue);
    // Converting a negative double to an unsigned integer is undefined, so the fraction is first
    // held to 0 to 1: 0.25 becomes 250000 of 1000000, and 1.2 becomes the full 1000000.
    const double clamped = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
    // The sense flips here: ImportProgress answers 0 to go on, while this callback answers true.
    return ImportProgress(static_cast<uint64_t>(clamped * kScale), kScale, tickler) == 0;
}

void StreamFiles::ImportSource(DVDSession& session, const FileSpec& source, uint32_t fileType,
                               uint32_t classType, const Tickler& tickler, std::vector<DVDStream>& streams) {
    // The caller's vector may already hold streams. Starting from the old size builds navigation
    // just for those this import appends: with 2 held and 3 added, indexes 2 to 4.
    const size_t first = streams.size();
    session.ImportFile(source, fileType, classType, streams, tickler);
    const std::string status =
        ImportStatusPrefix(classType) + ElideMiddle(source.GetPath(), kStatusPathLength);
    for (size_t i = first; i < streams.size(); ++i) {
        tickler.SetStatusText(status);
        // The const_cast merely fits the tickler into the callback's void pointer;
        // NavigationProgress turns it back into a const pointer before use.
        streams[i].BuildNavigation(&NavigationProgress, const_cast<Tickler*>(&tickler));
    }
    // Saved after the navigation of the new streams is built; an exception before this point skips
    // the save.
    session.Save();
}

// ---- Used session files --------------------------------------------------------------------------

std::vector<std::string> StreamFiles::CollectUsedSessionFiles(DREditor& project) {
    std::vector<std::string> names;
    PGCArray pgcs = project.GetPGCArray();
    const uint32_t pgcCount = pgcs.GetChildCount();
    for (uint32_t p = 0; p < pgcCount; ++p) {
        PGCEditor pgc = pgcs.GetAt(p);
        ForEachSegment(pgc, [&](SegmentEditor& segment) {
            const std::string name = segment.GetStreamRef().GetSFRef();
            // Leaves the lambda for this segment alone; the walk goes on with the next one.
            if (name.empty()) return;
            names.push_back(name);
            SFEditor entry = project.GetSessionFileByName(name);
            // The segment's own name is already listed by now. Entries of type 1 are opened
            // further, because their menu items can refer to more session files.
            if (!entry.IsValid() || static_cast<uint32_t>(entry.GetSFType()) != 1) return;
            MenuCore::MenuEditor menu;
            entry.GetMenu(menu);
            MenuCore::MenuItemArray items = menu.GetMenuItems();
            const uint32_t itemCount = items.GetChildCount();
            for (uint32_t i = 0; i < itemCount; ++i) {
                MenuCore::MenuItemEditor item = items.GetAt(i);
                CollectItemNames(item, names);
            }
        });
        // The walk above took the segments' main streams; a slideshow also refers to files through
        // its slides and transitions, gathered below from the video track.
        if (!pgc.IsSlideshow()) continue;
        TrackEditor video = pgc.GetVideoTrack();
        if (!video.IsValid()) continue;
        const uint32_t segmentCount = video.GetSegmentCount();
        for (uint32_t s = 0; s < segmentCount; ++s) {
            SegmentEditor segment = video.GetSegmentAt(s);
            StreamRefEditor stream;
            SlideEditor slide = segment.GetSlide();
            slide.GetTranscodedStream(stream);
            AddName(names, stream.GetSFRef());
            // Both the transcoded and the original stream are listed, so RemoveUnusedSessionFiles
            // keeps the entry of the original as well.
            slide.GetOriginalStream(stream);
            AddName(names, stream.GetSFRef());
            segment.GetTransition().GetTransitionStream(stream);
            AddName(names, stream.GetSFRef());
        }
    }
    if (static_cast<uint32_t>(project.GetProjectType()) == 0)
        AddName(names, project.GetJacket_P().GetSFRef());
    std::sort(names.begin(), names.end());
    // std::unique drops just neighbouring duplicates, hence the sort first: b, a, b becomes a, b,
    // b and then a, b. RemoveUnusedSessionFiles also needs this order for its binary search.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void StreamFiles::RemoveUnusedSessionFiles(DREditor& project) {
    // Collected in full before anything is erased, since collecting looks entries up by name in
    // the same project.
    const std::vector<std::string> used = CollectUsedSessionFiles(project);
    SFSet set = project.GetSessionFilesSet();
    // From the last entry down: erasing one leaves the indexes of those before it as they were.
    for (uint32_t i = set.GetChildCount(); i > 0; --i) {
        // The unsigned counter runs from the count down to 1 and the index is one less, so an
        // empty set is skipped without wrapping below 0.
        const std::string name = set.GetAt(i - 1).GetName();
        // Names are compared exactly, case included. Empty names are not collected, so an entry
        // without a name is erased.
        if (!std::binary_search(used.begin(), used.end(), name)) set.EraseChildAt(i - 1);
    }
}

ButtonActionArray GetSegmentButtons(DREditor& project, const std::string& pgcName,
                                    const std::string& trackName, const std::string& segmentName) {
    // An empty name or a failed lookup at any level gives an empty array rather than an error, so
    // a caller cannot tell a missing segment from one without buttons.
    if (pgcName.empty() || trackName.empty() || segmentName.empty()) return ButtonActionArray();
    PGCEditor pgc = project.GetPGCByName(pgcName);
    if (!pgc.IsValid()) return ButtonActionArray();
    TrackEditor track = pgc.GetTrackByName(trackName);
    if (!track.IsValid()) return ButtonActionArray();
    SegmentEditor segment = track.FindSegmentByName(segmentName);
    if (!segment.IsValid()) return ButtonActionArray();
    return segment.GetButtonsArray();
}
