// The base of the disc-kind formatters: construction, the build log, the verifier question, the stream
// lookup of the image's files, the naming helpers, and the slots whose base body is fixed.
#include "dvd/image/formatters/Formatter.h"

#include <cstdio>
#include <ctime>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/BuildProgress.h"
#include "dvd/files/FileCopy.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/FrameCache.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/image/FolderEntryWalk.h"
#include "dvd/image/ImageFeedBack.h"
#include "dvd/image/targets/MPEGMapStream.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SlideEditors.h"
#include "dvd/model/SlideshowEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/streams/EngineTime.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SourceImport.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace Image {

namespace {

// Builds what the disc kinds share: it hands out the byte stream of an image entry and packs the
// project with its sources into an archive folder of the image. AddProjectArchive enters the
// session files, relinks the title chains to them, drops sessions no longer used, then gathers
// slides and other sources and writes the project last, when its references point into the
// archive. A map from source path to stored place runs through the gathering, so a shared file is
// stored once. GetStream later serves session files from their trees and wraps mapped VOBs so that
// reading them fills those trees.
constexpr uint32_t kFormatterSectorBytes = 2048;

// Scans the message table for the code. An unlisted code raises a KV error instead of returning,
// so the reference handed back refers to a record of the table.
const TesmarMessage& FormatterMessage(int32_t code) {
    for (const TesmarMessage& record : ImageBuilderMessages::kImageBuilderMessages) {
        if (record.GetCode() == code) return record;
    }
    ThrowKVErr(1); // every code asked for is in the table
}

constexpr const char* kFormatterReadMePage = "ClickMe.htm";
constexpr int32_t kFormatterReadMeMissing = -19028;
constexpr int32_t kFormatterListBatch = 64;
constexpr int32_t kFormatterVideoTrack = 1;
constexpr int32_t kFormatterAudioTrack = 2;

// Every `placeholder` of `text` replaced by `value`; the search goes on after each inserted value,
// so a value that holds the placeholder itself is inserted as it is and the pass always ends.
std::string ReplacePlaceholder(const std::string& text, const std::string& placeholder,
                               const std::string& value) {
    // The text before each match and then the value are appended, and from moves past the match in
    // the source text, so the inserted value is not searched. The placeholder must not be empty,
    // because from advances by its length. With "a~x~b", "~x~" and "1", the loop builds "a1" and
    // the tail adds "b".
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + placeholder.size();
    }
    // Adds what follows the last match, or the whole text when nothing matched.
    out.append(text, from, std::string::npos);
    return out;
}

std::string FormatterEntryName(const DirEntry& entry) {
    std::string name;
    entry.GetName(&name);
    return name;
}

// "..\..\.." (three folders up from a session file in the archive's sources) and the folder.
std::string FormatterBasePath(const std::string& folder) {
    // Gives "..\..\..\VIDEO_TS" for the folder VIDEO_TS. The three steps lead from
    // Velmarin\Sources\<session folder> back to the disc's root, so the path holds only while
    // session files lie at that depth.
    return JoinPath(JoinPath(JoinPath("..", ".."), ".."), folder);
}

// The map stream over a format file's stream: the MPEG map builder over the session file takes the
// bytes as they pass, and the map records the parts with their lengths and the build's date stamp.
void MakeVOBMapStream(CountedPtr<rt_stream>& out, const CountedPtr<rt_stream>& inner,
                      Stream::SessionFileEditor& session, const VOBMapParts& parts, uint32_t timeStamp) {
    MPEGMapStreamSetup setup;
    setup.session = session;
    setup.fileNames = parts.paths;
    setup.lengths = parts.lengths;
    setup.dateStamp = static_cast<int32_t>(timeStamp);
    out = CountedPtr<rt_stream>(new MPEG_map_rt_stream(inner, setup));
}

// The archive's fixed names.
constexpr const char* kArchiveFolder = "Velmarin";
constexpr const char* kArchiveSources = "Sources";
constexpr const char* kArchiveSlides = "SlideShow";
constexpr const char* kArchiveWorkFolder = "TesmarDRWork0000";
constexpr const char* kArchiveProjectFile = "Egg0000.dr";
constexpr const char* kArchiveReadMeWork = "TempClickMe";
constexpr const char* kArchiveResources = "TesmarResources";
constexpr int32_t kArchiveNoWorkFolder = -27325;
constexpr int32_t kArchiveInternalError = -19024;
constexpr int32_t kArchiveSessionRefused = -19028;
constexpr uint32_t kArchivePlacedSession = 3; // "SFType" of a session the archive placed already

// The entry of `parent` named exactly `name`; -19024 naming it when there is none.
DirEntry ArchiveRequiredChild(DirEntry& parent, const std::string& name) {
    // The lookup fills child and reports success. Callers can use the returned entry without
    // testing it, since a missing name has already raised the error.
    DirEntry child;
    if (!parent.LookupEntry(name, child, true))
        ThrowFileErrorMessageForPath(FormatterMessage(kArchiveInternalError), name);
    return child;
}

// Erases the first entry named exactly `name`, when there is one.
void ArchiveEraseEntry(DirEntryArray& entries, const std::string& name) {
    // Stops right after the erase: the indices behind it have shifted, and a second entry of the
    // same name would stay.
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        if (FormatterEntryName(entries.GetEntry(i)) != name) continue;
        entries.Erase(i);
        return;
    }
}

// A new folder entry at the end of `entries`.
DirEntry ArchiveAddFolder(DirEntryArray entries, const std::string& name, bool hidden) {
    // The array comes by value but works as a handle on the tree: callers pass temporaries such as
    // archive.GetEntries(), and the new folder is found there by later lookups.
    DirEntry entry = entries.AppendNew();
    entry.SetName(name);
    entry.SetIsDirectory(true);
    if (hidden) entry.SetHidden(true);
    return entry;
}

// Makes the folder when it is missing; -27325 naming it when it still does not exist.
void ArchiveEnsureFolder(FileSpec& folder) {
    // The second test catches a creation that failed without raising anything, so that the build
    // stops here and not at the first file written into the folder.
    if (!folder.Exists()) folder.CreateFolder();
    if (!folder.Exists()) ThrowFileErrorMessage(FormatterMessage(kArchiveNoWorkFolder), folder);
}

// The reference now names `path`, relative, with no base folder and no full path.
void ArchivePointAt(FileRef& reference, const std::string& path) {
    // The full path is emptied after the relative one is set. The archived project is read from
    // the disc, where a path of the building machine would mean nothing.
    reference.SetFromPath(path, FileSpec());
    reference.SetFullPathName("");
}

// The file the reference names, resolved against `base` (a file stands for its folder); a file
// that cannot be found raises the file error of the resolution.
FileSpec ArchiveResolve(FileRef& reference, const FileSpec& base) {
    FileSpec out;
    reference.ResolveFrom(out, base, GetDefaultResolveFlags(), GetLocateChooser());
    return out;
}

// Where the archived project finds the source file at `path`: the place the source map holds, else a
// new name unique among `entries` (from `name`) in the folder `folder` (relative to the archived
// project), entered into the map and added to `entries` as a file taken from `path`. The map keeps the
// whole relative path, so that a second user of the file finds it where the first one stored it.
std::string ArchiveStoreSource(Formatter& formatter, NameMap& sources, const std::string& path,
                               const std::string& name, DirEntryArray entries, const std::string& folder,
                               bool hidden) {
    // A path seen before returns its stored place at once and adds no entry. Otherwise, with
    // folder "Sources" and the free name "a.mpg", the map gets "Sources\a.mpg", while the image
    // entry is named "a.mpg" and keeps the original path as the place to read the bytes from.
    if (const auto found = sources.find(path); found != sources.end()) return found->second;
    const std::string stored = formatter.MakeUniqueEntryName(name, entries);
    const std::string place = JoinPath(folder, stored);
    sources[path] = place;
    DirEntry entry = entries.AppendNew();
    entry.SetName(stored);
    if (hidden) entry.SetHidden(true);
    entry.SetPathname(path);
    return place;
}

// The stream files of a session, in index order.
std::vector<Stream::StreamFileEditor> ArchiveStreamFiles(Stream::SessionFileEditor& session) {
    // Collects the editors in a vector first, so that callers can change references and parts in a
    // plain loop without going back to the session's index.
    std::vector<Stream::StreamFileEditor> files;
    const uint32_t count = session.GetStreamFileCount();
    for (uint32_t i = 0; i < count; ++i) {
        Stream::StreamFileEditor file;
        session.GetStreamFile(i, file);
        files.push_back(file);
    }
    return files;
}

} // namespace

// Lists the files that one session map describes: the entry itself and, for the first title VOB of
// a title set, the parts that follow it. paths and lengths are filled in step, so equal indices
// belong together.
VOBMapParts CollectVOBMapParts(DirEntry& entry, DirEntry& folder) {
    VOBMapParts parts;
    const std::string base = FormatterBasePath(FormatterEntryName(folder));
    std::string name = FormatterEntryName(entry);
    parts.paths.push_back(JoinPath(base, name));
    // Widened to 64 bits before the multiplication: 2,097,152 sectors of 2048 bytes are exactly 4
    // GiB, which no longer fits 32 bits.
    parts.lengths.push_back(uint64_t{entry.GetSectors()} * kFormatterSectorBytes);
    const std::size_t dot = name.rfind('.');
    // With the extension "VOB" the fifth character from the end is the one before the dot.
    // "VTS_01_1.VOB" has '1' there and starts a chain; "VTS_01_0.VOB" and "VIDEO_TS.VOB" do not
    // and are described alone. The size test keeps the index inside the name.
    const bool titleSetPart = name.size() > 4 && dot != std::string::npos && name.substr(dot + 1) == "VOB" &&
                              name[name.size() - 5] == '1';
    if (!titleSetPart) return parts;
    DirEntryArray siblings = folder.GetEntries();
    // Tries the digits 2 to 9 in the same name and ends at the first one missing, so a title set
    // with parts 1, 2 and 3 gives three paths in playing order and at most nine can result.
    for (char digit = '2'; digit <= '9'; ++digit) {
        name[name.size() - 5] = digit;
        DirEntry part;
        if (!siblings.Lookup(name, part, true)) break;
        parts.paths.push_back(JoinPath(base, name));
        parts.lengths.push_back(uint64_t{part.GetSectors()} * kFormatterSectorBytes);
    }
    return parts;
}

// Uses the caller's status object when there is one, else the formatter's own; a passed one is not
// owned and must outlive the formatter. The time stamp is taken once here, so the map streams and
// the session files of one build carry the same time.
Formatter::Formatter(TesmarStatus* status)
    : status_(nullptr), ownStatus_(std::make_unique<TesmarStatus>()),
      workFolder_(std::make_unique<FileSpec>()),
      timeStamp_(static_cast<uint32_t>(static_cast<int64_t>(EngineTime::Now()))),
      ui_(std::make_unique<CMainUI>()) {
    status_ = status != nullptr ? status : ownStatus_.get();
    if (status_ == nullptr || !workFolder_ || !ownStatus_) ThrowKVErr(1);
    // Made in the body because it needs the status pointer chosen above. The user interface object
    // then gets a plain pointer to it, so the feedback object must live as long as that pointer is
    // used.
    feedback_ = std::make_unique<imageFeedBack>(status_);
    if (!feedback_ || !ui_) ThrowKVErr(1);
    ui_->SetSink(feedback_.get());
}

// Closes the log also when an exception ended the build before anyone called EndBuildLog.
Formatter::~Formatter() {
    EndBuildLog();
}

// Returns the bytes of one image entry by one of two routes, chosen by its parent folder. In a
// format folder the derived formatter makes the stream, with a map stream around it when the entry
// names a session file. Elsewhere an entry with stream files is written out as a session tree. An
// empty out means that the formatter has no stream of its own for the entry.
void Formatter::GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) {
    out = CountedPtr<rt_stream>();
    if (flag || !entry.IsValid()) return;
    DirEntry& parent = entry.GetParentEntry();
    const std::string folderName = FormatterEntryName(parent);
    std::set<std::string> formatFolders;
    GetFormatFolders(formatFolders);

    if (formatFolders.count(folderName) == 0) {
        // A session file of the archive: its binary tree, exactly as long as its estimate.
        if (!entry.HasStreamFiles()) return;
        const uint32_t estimate = entry.GetSectors();
        Stream::SessionFileEditor session;
        entry.GetSessionFile(session);
        // Measured first, so that a file larger than the sectors laid out for it is refused with both
        // sizes rather than failing inside the ring it would overflow.
        null_rt_stream measure;
        WriteAVTreeBinary(measure, session.AsTree());
        // Rounds up to whole sectors: a tree of 5000 bytes gives (5000 + 2047) / 2048 = 3.
        const uint64_t actual = (static_cast<uint64_t>(measure.GetWritePos()) + kFormatterSectorBytes - 1) /
                                kFormatterSectorBytes;
        // The image's layout is fixed by now and the following files have their positions, so a
        // larger tree cannot be given more room and has to end the build.
        if (estimate < actual) {
            const TesmarMessage& invalid = FormatterMessage(-27326);
            throw FileError(invalid.GetCode(),
                            std::string(invalid.GetDefaultText()) + ": the session file takes " +
                                std::to_string(actual) + " sectors, " + std::to_string(estimate) +
                                " were laid out for it",
                            FormatterEntryName(entry), 0, 0);
        }
        // One sector more than the estimate, so that tree and padding together stay below the
        // ring's capacity. The sum is made in 64 bits, since the estimate plus one could overflow
        // 32.
        const uint64_t capacity = (uint64_t{estimate} + 1) * kFormatterSectorBytes;
        // An estimate beyond what a ring can hold gets the ring's own error for a bad capacity.
        const int32_t ringBytes =
            capacity > uint64_t{std::numeric_limits<int32_t>::max()} ? 0 : static_cast<int32_t>(capacity);
        CountedPtr<rt_stream> ring(new ring_rt_stream(ringBytes));
        if (const int32_t error = ring.Get()->GetError(); error != 0) ThrowDVDErr(error);
        // Writes the tree as it stands at this call. The map of a VOB gets in when that VOB's
        // stream has been read before, so VOBs have to be read ahead of their session files.
        WriteAVTreeBinary(*ring.Get(), session.AsTree());
        session.GetTreeNode(); // the debug dump under the entry's name writes nothing
        const int64_t size = ring.Get()->GetWritePos();
        uint32_t written = 0;
        // Cannot go below zero, because a tree larger than the estimate was refused above. With an
        // estimate of 4 sectors and 5000 bytes, 8192 - 5000 = 3192 zeros follow, and the stream
        // has exactly the length that was laid out.
        const uint64_t padding = uint64_t{estimate} * kFormatterSectorBytes - static_cast<uint64_t>(size);
        if (padding != 0) {
            if (const int32_t error = ring.Get()->WriteZeros(static_cast<uint32_t>(padding), &written);
                error != 0)
                ThrowDVDErr(error);
        }
        out = ring;
        return;
    }

    CountedPtr<rt_stream> inner;
    GetFormatFileStream(inner, entry, value);
    const std::string mapPath = entry.GetMpegMapPath();
    if (mapPath.empty()) {
        out = inner;
        return;
    }
    // The path is used up by the first request. A second GetStream on the same entry gets the bare
    // stream, so the session's map is not built twice over.
    entry.SetMpegMapPath("");
    DirEntry root;
    entry.GetRoot(root);
    DirEntry described;
    root.FindByPath(described, mapPath);
    Stream::SessionFileEditor session;
    described.GetSessionFile(session);
    // Taken before the first byte flows, since the map stream needs the paths and lengths of all
    // parts at its construction, also when the entry is the first of several VOBs.
    const VOBMapParts parts = CollectVOBMapParts(entry, parent);
    MakeVOBMapStream(out, inner, session, parts, timeStamp_);
    if (out.Get() == nullptr) ThrowKVErr(1);
}

// Works on the project it is given and leaves it changed: chains relinked, sessions removed,
// references relative to the disc. A caller that still needs the working project must pass another
// one. The calls build on each other's results, so their order matters.
void Formatter::AddProjectArchive(DREditor& project, const FileSpec& temporaryFolder,
                                  FileDescriptor& folder) {
    // A support file overrides the inclusion chosen in the image. "add.egg" is looked for first
    // and wins when both exist. The result is stored in the folder, so later readers of the
    // setting see it too.
    if (SupportFileExists("add.egg")) {
        folder.SetIncludeAs(static_cast<as_inclusions>(2));
    } else if (SupportFileExists("dont.add.egg")) {
        folder.SetIncludeAs(static_cast<as_inclusions>(0));
    }
    const uint32_t inclusion = static_cast<uint32_t>(folder.GetIncludeAs());
    if (inclusion == 0) return; // the disc gets no archive

    // The caller's temporary folder is used when it is set, else the default one. The work goes
    // into a fixed subfolder, so that the removal below takes that subfolder and not the temporary
    // folder itself.
    FileSpec work =
        (temporaryFolder.IsSet() ? temporaryFolder : GetTempFolderSpec()).GetChild(kArchiveWorkFolder);
    if (!work.IsSet()) ThrowFileErrorMessage(FormatterMessage(kArchiveNoWorkFolder), work);
    // What an earlier build left there goes; the folder is then made anew.
    if (work.Exists()) ThrowIfFileSystemError(work.RemoveTree());
    ArchiveEnsureFolder(work);
    *workFolder_ = work;

    DirEntry root;
    folder.GetDirEntry(root);
    DirEntryArray top = root.GetEntries();
    // An archive entry left in the image by an earlier run goes first, so that repeating the call
    // gives one archive folder and not two.
    ArchiveEraseEntry(top, kArchiveFolder);
    DirEntry archive = ArchiveAddFolder(top, kArchiveFolder, false);
    FileSpec archiveWork = work.GetChild(kArchiveFolder);
    // The disk folders repeat the image's Velmarin\Sources. GatherSessionFile makes its own
    // folders below them and relies on both being there.
    ArchiveEnsureFolder(archiveWork);
    ArchiveAddFolder(archive.GetEntries(), kArchiveSources, true);
    FileSpec sourcesWork = archiveWork.GetChild(kArchiveSources);
    ArchiveEnsureFolder(sourcesWork);
    (void)project.GetTreeNode(); // the debug dumps "IncludeDR_01" and "FileDescriptor_01" write nothing
    (void)folder.GetTreeNode();

    project.GetOverview().SetIsEgg(true);
    NameMap discFiles;
    // Needs the Velmarin and Sources entries made above. It fills discFiles with the session name
    // of each VOB, and RelinkTitles reads that map, so the two cannot change places.
    AddDiscSessionFiles(project, folder, discFiles);
    RelinkTitles(project, folder, discFiles);
    // With an inclusion of 1 the menus leave the archive; from 2 on they stay.
    if (inclusion < 2) StripMenuSessions(project);
    // The removals follow the relinking: only when the chains point at the disc's VOBs does it
    // show which old sessions have lost their users. Pruning the palette comes after them, when
    // the remaining sessions are settled.
    RemoveEmptySessionFiles(project);
    StreamFiles::RemoveUnusedSessionFiles(project);
    Palette::PruneProject(project);
    project.GetCache().Clear();

    NameMap sources;
    // Runs before GatherSources, which would otherwise store the slides under Sources. The
    // slideshow pass marks its sessions as placed, and both enter their files in the same map.
    ArchiveSlideshowSources(project, folder, sources);
    GatherSources(project, folder, sources);

    const FileSpec egg = work.GetChild(kArchiveProjectFile);
    // Written only now, because the tree has to hold the rewritten references. Any change to the
    // project after this line would be absent from the disc.
    ProjectFile::WriteTree(egg, project.AsTree());
    DirEntry archived = archive.GetEntries().AppendNew();
    // On the disc the file bears the project's own name with the extension ".dvd"; the fixed
    // working name shows up only in the path its bytes are read from.
    archived.SetName(ReplaceExtension(project.GetProjectFile().GetName(), ".dvd", true));
    archived.SetIsDirectory(false);
    archived.SetPathname(egg.GetPath());

    if (!folder.ClickMeDataFolderExists()) {
        FileSpec resources;
        GetAppRelativeSpec(kArchiveResources, resources);
        folder.SetClickMeDataFolder(resources);
    }
    // Asked again, because the resource folder set just above may not exist either. The archive
    // then simply has no read-me page.
    if (folder.ClickMeDataFolderExists()) {
        FileSpec page = work.GetChild(kArchiveReadMeWork);
        if (page.Exists()) ThrowIfFileSystemError(page.RemoveTree());
        page.CreateFolder();
        FileSpec resources;
        folder.GetClickMeDataFolderSpec(resources);
        ImageOptions options;
        project.GetImageScript().GetOptions(options);
        WriteReadMePage(resources, page, options.GetApplicationName());
        DirEntryArray archiveEntries = archive.GetEntries();
        AddFolderEntries(page, archiveEntries);
    }
    (void)project.GetTreeNode(); // the debug dumps "IncludeDR_06" and "FileDescriptor_06" write nothing
}

// Undoes the image side of AddProjectArchive: both archive folders go, and the VOB entries forget
// their session files. The project and the working folder on disk are not touched.
void Formatter::RemoveProjectArchive(FileDescriptor& folder) {
    DirEntry root;
    folder.GetDirEntry(root);
    DirEntryArray top = root.GetEntries();
    ArchiveEraseEntry(top, kArchiveFolder);
    ArchiveEraseEntry(top, kArchiveSlides);
    std::set<std::string> formatFolders;
    GetFormatFolders(formatFolders);
    std::vector<DirEntry> pending;
    for (uint32_t i = 0; i < top.GetCount(); ++i) {
        DirEntry entry = top.GetEntry(i);
        if (entry.GetIsDirectory() && formatFolders.count(FormatterEntryName(entry)) != 0)
            pending.push_back(entry);
    }
    // Walks the format folders with a list instead of recursion. A map path left behind would make
    // GetStream look for a session file in the archive that has just been erased.
    while (!pending.empty()) {
        DirEntry entry = pending.back();
        pending.pop_back();
        if (!entry.GetMpegMapPath().empty()) entry.SetMpegMapPath(std::string());
        DirEntryArray entries = entry.GetEntries();
        for (uint32_t i = 0; i < entries.GetCount(); ++i) pending.push_back(entries.GetEntry(i));
    }
}

// The base keeps no record of failed reads, so null means that there is nothing to report.
std::exception_ptr Formatter::TakeStreamFailure() {
    return nullptr;
}

void Formatter::RemoveMadeFolders() {}

void Formatter::SetMetaDataStartSector(uint32_t /*sector*/) {}

void Formatter::FinishPreparation() {}

void Formatter::SetForceADPIDBits(int32_t /*flag*/) {}

void Formatter::CollectSources(FileDescriptor& /*folder*/, const FileSpec& /*volumeRoot*/,
                               const std::string& /*basePath*/, DREditorMacros::DRCollector* /*collector*/) {}

void Formatter::QuerySourceHandling(FileDescriptor& /*folder*/, const FileSpec& /*source*/, bool /*flag*/,
                                    DREditorMacros::DRCollector* /*collector*/,
                                    DREditorMacros::DRMoverBase* /*mover*/, uint8_t& handling) {
    // Set although nothing is planned, so that the caller can read the value whatever the disc
    // kind.
    handling = 0;
}

void Formatter::PrepareProject(DREditor& /*project*/, FileDescriptor& /*folder*/) {}

// Swaps a top folder of the image for the contents of a disk folder. A missing source folder is
// made, so the image then gets an empty folder instead of an error. The path is taken by value
// because making it needs an object that can be changed.
void Formatter::ReplaceRootFolderEntry(FileDescriptor& folder, const std::string& name, FileSpec source) {
    DirEntry root;
    folder.GetDirEntry(root);
    DirEntryArray top = root.GetEntries();
    ArchiveEraseEntry(top, name);
    DirEntry entry = ArchiveAddFolder(top, name, false);
    ArchiveEnsureFolder(source);
    DirEntryArray entries = entry.GetEntries();
    AddFolderEntries(source, entries);
}

void Formatter::SetImageAdditions(ImageAdditions& /*additions*/) {}

// An empty folder name sends the logs to the project's temporary folder, which is made when
// missing. A folder passed by name is used as it is.
void Formatter::BeginBuildLog(const std::string& folder, DREditor& project) {
    std::string where = folder;
    if (where.empty()) {
        FileSpec temporary = project.GetTempFolder();
        if (!temporary.Exists()) CreateFolderTree(temporary.GetPath()); // with the missing folders above it
        where = temporary.GetPath();
    }
    OpenLogsForBuild(where);
}

void Formatter::EndBuildLog() {
    CloseLogsForBuild();
}

// Lets a checked project without violations pass silently. The missing check is tested first,
// because a violation count says something only after a check has run. A confirmed question
// continues the build; a refused one raises the "User cancel" message.
void Formatter::ConfirmVerified(DREditor& project) {
    const ToDoEditor todo(project.GetToDoNode());
    int32_t question = 0;
    if (!todo.GetHasBeenChecked()) {
        question = -27318;
    } else if (todo.GetViolationCount() > 0) {
        question = -27319;
    } else {
        return;
    }
    TesmarSimpleAlert alert;
    if (alert.ConfirmOrRaise(FormatterMessage(question))) return;
    ThrowTesmarMessage(FormatterMessage(-19012));
}

// Only sessions of type 1 have their menu cleared and their type set back to 0. One that has no
// stream files is then dropped by RemoveEmptySessionFiles, which therefore has to run later.
void Formatter::StripMenuSessions(DREditor& project) {
    for (const std::string& name : StreamFiles::CollectUsedSessionFiles(project)) {
        SFEditor entry = project.GetSessionFileByName(name);
        if (!entry.IsValid() || static_cast<uint32_t>(entry.GetSFType()) != 1) continue;
        MenuCore::MenuEditor menu;
        entry.GetMenu(menu);
        menu.Clear();
        entry.SetSFType(static_cast<DravelCore::SFType>(0));
    }
}

void Formatter::RemoveEmptySessionFiles(DREditor& project) {
    // One pass: the names of the entries without stream files, then their removal.
    SFSet set = project.GetSessionFilesSet();
    std::vector<std::string> empty;
    for (uint32_t i = 0; i < set.GetCount(); ++i) {
        SFEditor entry = set.GetAt(i);
        if (entry.GetStreamFileCount() == 0) empty.push_back(entry.GetName());
    }
    for (const std::string& name : empty) project.RemoveSessionFile(name);
}

// Stores the files behind each session of the project and points the project at the copies. A
// session with a file of its own gets a folder through GatherSessionFile; for the others the first
// part file of each stream goes straight into Sources.
void Formatter::GatherSources(DREditor& project, FileDescriptor& folder, NameMap& sources) {
    DirEntry root;
    folder.GetDirEntry(root);
    DirEntry archive = ArchiveRequiredChild(root, kArchiveFolder);
    DirEntry holder = ArchiveRequiredChild(archive, kArchiveSources);
    DirEntryArray stored = holder.GetEntries();
    const FileSpec projectFile = project.GetProjectFile();

    SFSet set = project.GetSessionFilesSet();
    for (uint32_t i = 0; i < set.GetCount(); ++i) {
        SFEditor entry = set.GetAt(i);
        // ArchiveSlideshowSources has already stored these files and rewritten their references.
        // The mark is taken back here so that it does not reach the written project.
        if (static_cast<uint32_t>(entry.GetSFType()) == kArchivePlacedSession) {
            entry.SetSFType(static_cast<DravelCore::SFType>(0));
            continue;
        }
        Stream::SessionFileEditor summary;
        entry.GetSession(summary);
        {
            // The inner block bounds the manager's life: it has to be gone before
            // UncacheSessionFile runs below.
            BasicSessionFileMgr manager(entry);
            if (manager.IsSessionFileMissing()) ThrowDVDErr(kArchiveSessionRefused);
            // A referenced session keeps its streams in a file on disk, so that file is loaded and
            // rewritten. The project itself holds a summary, whose reference and parts are
            // adjusted separately.
            if (summary.IsReferenced()) {
                const DVDSession session = manager.GetSession();
                const FileSpec sessionFile = session.GetSessionFileSpec();
                // A session file that could not be found at all is refused the same way.
                if (!sessionFile.IsSet() || !sessionFile.Exists()) ThrowDVDErr(kArchiveSessionRefused);
                Stream::SessionFileEditor loaded = session.GetSessionFile();
                const std::string name = GatherSessionFile(loaded, sessionFile, folder, stored, sources);
                NodePtr scratch(new AVTree(InternName("SessionFileRef")));
                FileRef reference(scratch->AsMultiNode());
                // For a folder "clip" and a session file "session.xml" the reference becomes
                // "Sources\clip\session.xml", read from the archived project's place in Velmarin.
                ArchivePointAt(reference, JoinPath(JoinPath(kArchiveSources, name), sessionFile.GetName()));
                summary.SetSessionFileRef(reference);
                // The session file on the disc carries the parts now.
                for (Stream::StreamFileEditor& file : ArchiveStreamFiles(summary)) {
                    auto parts = file.GetSystemStreamParts();
                    for (uint32_t p = parts.GetCount(); p-- > 0;) parts.Erase(p);
                }
            } else {
                for (Stream::StreamFileEditor& file : ArchiveStreamFiles(summary)) {
                    FileRef reference;
                    file.GetFirstPartFile(reference);
                    if (!reference.IsValid() || reference.IsEmpty()) continue;
                    // Resolved to a full path first. It is the key of the source map, so two
                    // references written differently but leading to one file share one stored
                    // copy.
                    const std::string path = ArchiveResolve(reference, projectFile).GetPath();
                    ArchivePointAt(reference,
                                   ArchiveStoreSource(*this, sources, path, reference.GetFileName(), stored,
                                                      kArchiveSources, true));
                }
            }
        } // the manager leaves the cache entry before the entry is dropped
        UncacheSessionFile(entry);
    }
}

// Copies one session into a folder of its own under Sources and returns that folder's name. The
// loaded session is changed on the way: its part references are rewritten before the tree is
// saved, while the original file on disk stays as it is.
std::string Formatter::GatherSessionFile(Stream::SessionFileEditor& session, const FileSpec& sessionFile,
                                         FileDescriptor& folder, DirEntryArray& stored, NameMap& sources) {
    const std::string sessionPath = sessionFile.GetPath();
    // A session file used by several entries is gathered once; later callers get the same folder
    // name. For a session file the map holds just this name, whereas ArchiveStoreSource enters
    // whole relative paths.
    if (const auto found = sources.find(sessionPath); found != sources.end()) return found->second;
    // Takes the name of the folder the session file lies in, not of the file itself, and numbers
    // it when Sources already has such an entry.
    const std::string name = MakeUniqueEntryName(sessionFile.GetParent().GetName(), stored);
    sources[sessionPath] = name;
    DirEntry holder = ArchiveAddFolder(stored, name, true);
    DirEntryArray inside = holder.GetEntries();
    (void)session.GetTreeNode(); // the debug dump "session_file_01" writes nothing

    for (Stream::StreamFileEditor& file : ArchiveStreamFiles(session)) {
        // The thumbnail, audio navigation and parameter files are not taken along, so their
        // references are emptied here; otherwise the archived session would name files the disc
        // does not have.
        file.ClearThumbFile();
        FileRef side;
        file.GetMPEGAudioNavDataFile(side).Clear();
        Stream::MPVNavContainersEditor containers;
        file.GetMPVNavContainers(containers).GetParamDataFile(side).Clear();
        auto parts = file.GetSystemStreamParts();
        for (uint32_t p = 0; p < parts.GetCount(); ++p) {
            FileRef reference;
            parts.GetAt(p).GetFile(reference);
            if (reference.IsEmpty()) continue;
            const std::string full = reference.GetFullPath();
            // The recorded full path is tried first. The resolution against the session file's
            // place follows only when that path is empty or no longer leads to a file.
            FileSpec source = full.empty() ? FileSpec() : FileSpec(full);
            if (!source.IsSet() || !source.Exists()) source = ArchiveResolve(reference, sessionFile);
            // A part that the new disc holds anyway is not stored again. The reference leads to it
            // across the disc's root, for instance "..\..\..\VIDEO_TS\VTS_01_1.VOB".
            if (IsOnDisc(source, folder)) {
                ArchivePointAt(reference,
                               MakeDiscRelativePath(source.GetParent().GetName(), source.GetName()));
                continue;
            }
            // A file gathered by an earlier part keeps its stored name; another file of a name in use
            // gets a numbered one, so that no two entries of the folder share a name.
            DirEntry earlier;
            std::string storedName;
            if (inside.LookupByPathname(source.GetPath(), earlier, true)) {
                earlier.GetName(&storedName);
            } else {
                storedName = MakeUniqueEntryName(source.GetName(), inside);
                DirEntry entry = inside.AppendNew();
                entry.SetName(storedName);
                entry.SetIsDirectory(false);
                entry.SetHidden(true);
                entry.SetPathname(source.GetPath());
            }
            // The bare name is enough, because the session file is stored in the same folder as
            // its parts.
            ArchivePointAt(reference, storedName);
        }
    }

    // The session file itself, written once into a working folder of its own: session files of equal
    // names from different folders never share a working file.
    DirEntry written = inside.AppendNew();
    written.SetName(sessionFile.GetName());
    written.SetHidden(true);
    written.SetIsDirectory(false);
    written.SetFileType(FourCharacterField("XqSn"));
    written.SetFileCreator(FourCharacterField("QbWk"));
    written.SetModifiedDate(timeStamp_ - 1);
    written.SetCreationDate(timeStamp_);
    // The working folder was set by AddProjectArchive, which has to have run. The unique name
    // chosen above keeps the session folders apart on disk as well.
    FileSpec work = workFolder_->GetChild(kArchiveFolder).GetChild(kArchiveSources).GetChild(name);
    ArchiveEnsureFolder(work);
    FileSpec target = work.GetChild(sessionFile.GetName());
    if (target.Exists()) ThrowIfFileSystemError(target.Remove());
    ProjectFile::WriteTree(target, session.AsTree());
    target.SetModifiedDate(static_cast<int32_t>(timeStamp_));
    // Sectors are taken from the file just written, rounded up: 4097 bytes count as 3. The size
    // must be read after WriteTree, since the rewritten references change the length.
    written.SetSectors(
        static_cast<uint32_t>((target.GetSize() + kFormatterSectorBytes - 1) / kFormatterSectorBytes));
    written.SetPathname(target.GetPath());
    return name;
}

// Gives each slideshow that archives its slides a folder under SlideShow and stores the slides'
// source files there. The chains are collected first, so that a project without such a slideshow
// gets no SlideShow folder.
void Formatter::ArchiveSlideshowSources(DREditor& project, FileDescriptor& folder, NameMap& sources) {
    std::vector<PGCEditor> archived;
    const uint32_t chains = project.GetPGCCount();
    for (uint32_t i = 0; i < chains; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (pgc.IsSlideshow() && pgc.GetSlideshow().GetArchiveSlides()) archived.push_back(pgc);
    }
    if (archived.empty()) return;

    DirEntry root;
    folder.GetDirEntry(root);
    DirEntryArray top = root.GetEntries();
    ArchiveEraseEntry(top, kArchiveSlides);
    DirEntry slides = ArchiveAddFolder(top, kArchiveSlides, false);
    const FileSpec projectFile = project.GetProjectFile();

    for (PGCEditor& pgc : archived) {
        const uint32_t tracks = pgc.GetTrackCount();
        for (uint32_t t = 0; t < tracks; ++t) {
            TrackEditor track = pgc.GetTrackAt(t);
            if (track.GetTrackTypeCode() != kFormatterVideoTrack) continue;
            const std::u16string wide = pgc.GetOverview().DravelCore::PGCOverviewEditorBase::GetUserName();
            const std::string name = WideToNarrow(wide);
            DirEntryArray show = slides.GetEntries();
            DirEntry holder;
            // Slideshows whose names narrow to the same text share one folder. Their files still
            // stay apart, because ArchiveStoreSource numbers a name already in use.
            if (!show.Lookup(name, holder, true)) {
                holder = ArchiveAddFolder(show, name, false);
                holder.SetNamew(wide);
            }
            SegmentArray segments = track.GetStreamArray();
            for (uint32_t m = 0; m < segments.GetCount(); ++m) {
                SFEditor entry = project.GetSessionFileByName(segments.GetAt(m).GetStreamRef().GetSFRef());
                if (!entry.IsValid()) continue;
                Stream::SessionFileEditor session;
                entry.GetSession(session);
                NodePtr scratch(new AVTree(InternName("SessionFileRef")));
                // Replaces the session's reference with an empty one, so the archived entry no
                // longer leads to a session file of the building machine.
                session.SetSessionFileRef(FileRef(scratch->AsMultiNode()));
                for (Stream::StreamFileEditor& file : ArchiveStreamFiles(session)) {
                    FileRef reference;
                    file.GetFirstPartFile(reference);
                    if (!reference.IsValid() || reference.IsEmpty() || reference.GetFullPathName().empty())
                        continue;
                    const std::string path = ArchiveResolve(reference, projectFile).GetPath();
                    // The archived project lies in Velmarin, next to SlideShow, so one step up is
                    // enough: "..\SlideShow\Holiday" for a slideshow named Holiday. The source map
                    // keeps this path for later users of the same slide.
                    const std::string folderPath = JoinPath(JoinPath("..", kArchiveSlides), name);
                    ArchivePointAt(reference,
                                   ArchiveStoreSource(*this, sources, path, reference.GetFileName(),
                                                      holder.GetEntries(), folderPath, false));
                }
                // Tells GatherSources to leave this session alone; it would otherwise resolve the
                // rewritten references, which do not lead anywhere on the building machine.
                entry.SetSFType(static_cast<DravelCore::SFType>(kArchivePlacedSession));
            }
        }
    }
}

// With this answer GatherSessionFile stores every part that it finds; a disc kind whose files stay
// on the disc has to override it.
bool Formatter::IsOnDisc(const FileSpec& /*file*/, FileDescriptor& /*folder*/) {
    return false;
}

// Copies the resource folder whole and then fills in the page's placeholders. The page is
// required: a resource folder without it ends the call with a file error.
void Formatter::WriteReadMePage(const FileSpec& resources, const FileSpec& destination,
                                const std::string& applicationName) {
    CopyFolderWithStatus(resources, destination, nullptr);
    const FileSpec page = destination.GetChild(kFormatterReadMePage);
    if (!page.Exists()) ThrowFileError(kFormatterReadMeMissing, page);
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    GetBinaryFileData(page, data, size);
    // The length is passed along because the buffer is raw file data with no promised end mark.
    std::string text(reinterpret_cast<const char*>(data.get()), size);

    char year[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The "~date~" placeholder gets just the four-digit local year; tm_year counts from 1900, so
    // 125 gives "2025".
    std::snprintf(year, sizeof year, "%04d", local.tm_year + 1900);
    text = ReplacePlaceholder(text, "~application~", applicationName);
    text = ReplacePlaceholder(text, "~date~", year);
    text = ReplacePlaceholder(text, "~disc~", GetDiscKindName());
    text += '\n';

    // Rewritten whole: removed, made anew and filled.
    FileSpec out = page;
    if (const int32_t error = out.Remove(); error != 0) ThrowFileError(error, page);
    out.CreateFile();
    WriteFileData(out, text.data(), static_cast<uint32_t>(text.size()));
}

// Lists a disk folder into image entries that read their bytes from the listed files. Everything
// is hidden except the read-me page, so that page is what a user sees on opening the archive.
void Formatter::AddFolderEntries(const FileSpec& folder, DirEntryArray& entries) {
    WalkFolderEntries(folder, entries, kFormatterListBatch, [](const FileSpec& item, DirEntry& entry) {
        const std::string name = item.GetName();
        entry.SetName(name);
        entry.SetPathname(item.GetPath());
        entry.SetHidden(name != kFormatterReadMePage);
        entry.SetModifiedDate(static_cast<uint32_t>(item.GetModifiedDate()));
        entry.SetCreationDate(static_cast<uint32_t>(item.GetCreationDate()));
    });
}

// Each try numbers the original name, not the previous candidate, so numbers do not pile up.
// Nothing is reserved: the caller must add the entry before asking again, or it gets the same name
// twice.
std::string Formatter::MakeUniqueEntryName(const std::string& name, DirEntryArray& entries) {
    std::string candidate = name;
    for (int32_t n = 1; entries.Contains(candidate, true); ++n) candidate = MakeNumberedName(name, n);
    return candidate;
}

// The number is put into the name while it still has its dots, and the dots are replaced
// afterwards. The check uses the converted text, since that is what the project would store.
std::string Formatter::MakeUniqueSessionName(const std::string& name, DREditor& project) {
    std::string candidate = DotsToUnderscores(name);
    for (int32_t n = 1; project.HasSessionFile(candidate); ++n)
        candidate = DotsToUnderscores(MakeNumberedName(name, n));
    return candidate;
}

// Counts its steps up from a session folder in Velmarin\Sources, like the paths of
// CollectVOBMapParts, so both name a VOB by the same text.
std::string Formatter::MakeDiscRelativePath(const std::string& folder, const std::string& file) {
    return JoinPath(JoinPath(JoinPath(JoinPath("..", ".."), ".."), folder), file);
}

bool Formatter::IsStillProgramChain(PGCEditor& /*pgc*/) {
    return false;
}

bool Formatter::IsSilentSlideshow(PGCEditor& /*pgc*/) {
    return false;
}

std::string Formatter::NextNumberedName(const std::string& name) {
    return name;
}

// Turns a slideshow chain into one that plays from the finished disc files. Slides are the
// segments lasting exactly one frame; the longer ones serve to time the transitions and are mostly
// erased at the end. count returns how many disc files the slides call for, which goes above 1
// only for project types 1 and 2. An empty disc file name leaves chain and count untouched.
void Formatter::RelinkSlideshowPGC(DREditor& project, PGCEditor& pgc, const std::string& discFile,
                                   NameMap& discFiles, int32_t& count) {
    if (discFile.empty()) return;
    count = 1;
    const double frame = DROverview::FrameDuration(project);
    SlideshowEditor slideshow = pgc.GetSlideshow();
    const bool keep = slideshow.GetArchiveSlides();
    slideshow.SetCanArchiveSlides(keep);
    EntryPointArray entryPoints = pgc.GetEntryPointArray();
    // Runs from the last entry point down to index 1, so the erasing shifts no index still to come
    // and the first entry point stays.
    for (uint32_t i = entryPoints.GetCount(); i-- > 1;) entryPoints.Erase(i);

    const double userPlayTime = pgc.GetUserPlayTime();
    const uint32_t projectType = static_cast<uint32_t>(project.GetProjectType());
    const bool cdProject = projectType == 1 || projectType == 2;
    // A name the map lacks is added with an empty session. The find further down therefore has an
    // entry to start from.
    std::string session = discFiles[discFile];
    bool fromSlide = false;
    // Without a session for the disc file, the slides keep to the session of the first slide's
    // transcoded stream. fromSlide then keeps EnsureStreamFileEntry from adding stream files to
    // it.
    if (session.empty()) {
        fromSlide = true;
        TrackEditor video = pgc.GetVideoTrack();
        if (video.IsValid() && video.GetSegmentCount() != 0) {
            StreamRefEditor transcoded;
            video.GetSegmentAt(0).GetSlide().GetTranscodedStream(transcoded);
            session = transcoded.GetSFRef();
        }
    }
    auto current = discFiles.find(discFile);
    // A copy, because session may move on to later disc files while the slides are handled; audio
    // segments stay with the first one.
    const std::string audioSession = session;
    TrackEditor audio = pgc.GetAudioTrack();
    const double audioEnd = audio.IsValid() ? audio.GetEndTime() : 0.0;
    uint32_t stream = 1;

    const uint32_t tracks = pgc.GetTrackCount();
    for (uint32_t t = 0; t < tracks; ++t) {
        TrackEditor track = pgc.GetTrackAt(t);
        const int32_t type = track.GetTrackTypeCode();
        if (type != kFormatterVideoTrack && type != kFormatterAudioTrack) continue;
        SegmentArray segments = track.GetStreamArray();
        const uint32_t segmentCount = segments.GetCount();
        if (segmentCount != 0) {
            SegmentEditor previous;
            for (uint32_t m = 0; m < segmentCount; ++m) {
                SegmentEditor segment = segments.GetAt(m);
                segment.SetStreamDuration(userPlayTime);
                if (type == kFormatterAudioTrack) {
                    StreamRefEditor reference = segment.GetStreamRef();
                    reference.SetSFRef(audioSession);
                    // Project type 2 numbers its audio one higher than the running stream number:
                    // 3 where the others use 2.
                    reference.SetStreamID(projectType == 2 ? stream + 1 : stream);
                    // The old start has to be saved as the position in the stream before the next
                    // line sets the start in the chain to 0.
                    segment.SetEsRelativeStart(segment.GetPgcRelativeStartTime());
                    segment.SetPgcRelativeStartTime(0.0);
                    continue;
                }
                // An exact comparison: a slide's play time must be the very value FrameDuration
                // gives. Any other segment is remembered, since the next slide's transition takes
                // its start from it.
                if (segment.GetPgcRelativePlayTime() != frame) {
                    previous = segment;
                    continue;
                }
                // A slide.
                SlideEditor slide = segment.GetSlide();
                slEditor currentSettings, lastSettings;
                slide.GetCurrentSettings(currentSettings);
                slide.GetLastSettings(lastSettings);
                currentSettings.SetMod_date(0);
                lastSettings.SetMod_date(0);
                const double duration = lastSettings.GetDuration();
                // A slide without a duration starts at 0, and so does one in a type 1 or 2 project
                // that would start after the audio has ended.
                double start = duration != 0.0 ? segment.GetPgcRelativeStartTime() : 0.0;
                if (cdProject && start > audioEnd) start = 0.0;

                StreamRefEditor transcoded;
                slide.GetTranscodedStream(transcoded);
                if (!transcoded.GetSFRef().empty()) {
                    transcoded.SetSFRef(session);
                    transcoded.SetStreamID(stream);
                    slide.SetEsRelativeStart(start);
                }
                TransitionEditor transition = segment.GetTransition();
                StreamRefEditor transitionStream;
                transition.GetTransitionStream(transitionStream);
                if (!transitionStream.GetSFRef().empty()) {
                    transitionStream.SetSFRef(session);
                    transitionStream.SetStreamID(stream);
                    // Without a segment before it since the last slide, the transition starts at 0.
                    transition.SetEsRelativeStart(previous.IsValid() ? previous.GetPgcRelativeStartTime()
                                                                     : 0.0);
                }
                // Forgets the segment once a slide has used it, so that a later slide without a
                // segment of its own in front does not take over an old start.
                previous = SegmentEditor();

                StreamRefEditor original;
                slide.GetOriginalStream(original);
                // With the slides archived, the segment goes back to its original still, which
                // ArchiveSlideshowSources has stored; otherwise it plays from the disc file. The
                // original reference is cleared in both cases, but only after its session and
                // stream number have been copied.
                if (keep) {
                    if (!original.GetSFRef().empty() && original.GetStreamID() != 0) {
                        StreamRefEditor reference = segment.GetStreamRef();
                        reference.SetSFRef(original.GetSFRef());
                        reference.SetStreamID(original.GetStreamID());
                        SFEditor source = project.GetSessionFileByName(original.GetSFRef());
                        Stream::StreamFileEditor file;
                        if (source.IsValid()) source.FindStreamFile(original.GetStreamID(), file);
                        if (file.IsValid()) {
                            Stream::StreamInfoEditor info;
                            segment.SetStreamClassType(file.GetStreamInfo(info).GetStreamClassType());
                        }
                    }
                    original.Clear();
                } else {
                    StreamRefEditor reference = segment.GetStreamRef();
                    reference.SetSFRef(session);
                    reference.SetStreamID(stream);
                    segment.SetEsRelativeStart(start);
                    segment.SetPgcRelativeStartTime(0.0);
                    original.Clear();
                    currentSettings.SetRotation(0);
                    lastSettings.SetRotation(0);
                }
                EnsureStreamFileEntry(project, session, stream, fromSlide);

                if (cdProject) {
                    const bool last = m + 1 == segmentCount;
                    // Decides whether the next slide begins another disc file. With the audio
                    // ending at 60 s, a slide at 55 s lasting 10 s reaches 65 and moves on; one at
                    // 40 s reaches 50 and does not. The last slide has no follower, so it adds no
                    // file.
                    if (!last && (duration == 0.0 || segment.GetEsRelativeStart() + duration > audioEnd)) {
                        // The following slides go into the next disc file; beyond the map's last name
                        // they stay in the current one.
                        if (current != discFiles.end() && std::next(current) != discFiles.end()) {
                            ++current;
                            session = current->second;
                        }
                        // Counted even when the map has no further name, so count tells how many
                        // files are called for, not how many names were found.
                        ++count;
                    }
                } else if (duration == 0.0) {
                    // In the other project types a slide without a duration has a stream to
                    // itself, so the following slide takes the next number.
                    ++stream;
                }
            }
            // Only the slides stay: every other segment but the first goes, the last first.
            for (uint32_t m = segments.GetCount(); m-- > 1;)
                if (segments.GetAt(m).GetPgcRelativePlayTime() != frame) segments.Erase(m);
            // Moves on only for tracks with segments; an empty track uses up no stream number.
            ++stream;
        }
        track.SetTrackUsesRelativeTiming(true);
    }
}

// Reduces each video and audio track of a movie chain to one segment that plays from the disc
// file's session. Nothing changes when the disc file has no name or no session. Tracks are
// numbered from 1 in track order, and empty ones are passed over.
void Formatter::RelinkMoviePGC(DREditor& project, PGCEditor& pgc, const std::string& discFile,
                               NameMap& discFiles) {
    if (discFile.empty()) return;
    const std::string session = discFiles[discFile]; // a name the map lacks is added, empty
    if (session.empty()) return;
    uint32_t stream = 1;
    const uint32_t tracks = pgc.GetTrackCount();
    for (uint32_t t = 0; t < tracks; ++t) {
        TrackEditor track = pgc.GetTrackAt(t);
        const int32_t type = track.GetTrackTypeCode();
        if ((type != kFormatterVideoTrack && type != kFormatterAudioTrack) || track.GetSegmentCount() == 0)
            continue;
        SegmentArray segments = track.GetStreamArray();
        SegmentEditor first = segments.GetFirstByStartTime();
        const SegmentEditor last = segments.GetLastByStartTime();
        // Both times are read before any segment is erased or changed. With a first segment at 2 s
        // and a last one at 10 s lasting 5 s, end is 15: the play time becomes 15 and the stream
        // duration 13.
        const double end = last.GetPgcRelativeStartTime() + last.GetPgcRelativePlayTime();
        const double start = first.GetPgcRelativeStartTime();
        // The earliest segment stays, now covering the whole track from the disc file's start; the
        // others are erased (from the last, one pass).
        const std::string keep = first.GetName();
        // Compares names instead of indices, because the earliest segment may stand anywhere in
        // the list. Names must differ within a track, or more than one segment would remain.
        for (uint32_t i = segments.GetCount(); i-- > 0;)
            if (segments.GetAt(i).GetName() != keep) segments.Erase(i);
        SegmentEditor only = segments.GetAt(0);
        only.GetStreamRef().SetSFRef(session);
        only.GetStreamRef().SetStreamID(static_cast<int32_t>(stream));
        only.SetPgcRelativePlayTime(end);
        only.SetStreamDuration(end - start);
        only.SetPgcRelativeStartTime(0.0);
        only.SetEsRelativeStart(0.0);
        // The track's stream number needs a stream file in the disc file's session.
        EnsureStreamFileEntry(project, session, stream, false);
        ++stream;
    }
}

// Makes sure that a session has a stream file for a stream number the chains now refer to. A
// session the project lacks raises -19024 with its name; a number already present changes nothing.
void Formatter::EnsureStreamFileEntry(DREditor& project, const std::string& sessionName,
                                      uint32_t streamNumber, bool skip) {
    if (skip) return;
    SFEditor entry = project.GetSessionFileByName(sessionName);
    if (!entry.IsValid()) ThrowTesmarMessageWithContext(FormatterMessage(-19024), sessionName);
    if (entry.HasStreamFile(streamNumber)) return;
    Stream::StreamFileEditor file;
    // The new stream file gets the number after the present count. As the tracks are numbered
    // upward from 1, a session holding stream 1 gets stream 2 when the second track asks for it.
    entry.AddStreamFile(entry.GetStreamFileCount() + 1, file);
    // The new stream file is also entered in the project's palette, at the top entry, so that it
    // is listed there like the others.
    PaletteEntryEditor top = project.GetPalette().GetPaletteEntry();
    Palette::AddStreamFile(file, top);
}

} // namespace Image
