// The base of the disc-kind formatters: construction, the build log, the verifier question, the stream
// lookup of the image's files, the naming helpers, and the slots whose base body is fixed.
#include "dvd/image/formatters/Formatter.h"

#include <cstdio>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/BuildProgress.h"
#include "dvd/files/FileCopy.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/image/ImageFeedBack.h"
#include "dvd/image/targets/MPEGMapStream.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/operations/SimpleAlert.h"
#include "dvd/platform/streams/RingStream.h"
#include "dvd/platform/system/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/EngineTime.h"
#include "dvd/session/SourceImport.h"
#include "dvd/session/StreamFiles.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace Image {

namespace {

constexpr uint32_t kFormatterSectorBytes = 2048;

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
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + placeholder.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

[[noreturn]] void FormatterUnimplemented() {
    ThrowTesmarMessage(FormatterMessage(-19010));
}

std::string FormatterEntryName(const DirEntry& entry) {
    std::string name;
    entry.GetName(&name);
    return name;
}

// "..\..\.." (three folders up from a session file in the archive's sources) and the folder.
std::string FormatterBasePath(const std::string& folder) {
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

} // namespace

VOBMapParts CollectVOBMapParts(DirEntry& entry, DirEntry& folder) {
    VOBMapParts parts;
    const std::string base = FormatterBasePath(FormatterEntryName(folder));
    std::string name = FormatterEntryName(entry);
    parts.paths.push_back(JoinPath(base, name));
    parts.lengths.push_back(uint64_t{entry.GetSectors()} * kFormatterSectorBytes);
    const std::size_t dot = name.rfind('.');
    const bool titleSetPart = name.size() > 4 && dot != std::string::npos && name.substr(dot + 1) == "VOB" &&
                              name[name.size() - 5] == '1';
    if (!titleSetPart) return parts;
    DirEntryArray siblings = folder.GetEntries();
    for (char digit = '2'; digit <= '9'; ++digit) {
        name[name.size() - 5] = digit;
        DirEntry part;
        if (!siblings.Lookup(name, part, true)) break;
        parts.paths.push_back(JoinPath(base, name));
        parts.lengths.push_back(uint64_t{part.GetSectors()} * kFormatterSectorBytes);
    }
    return parts;
}

Formatter::Formatter(TesmarStatus* status)
    : status_(nullptr), ownStatus_(std::make_unique<TesmarStatus>()),
      workFolder_(std::make_unique<FileSpec>()),
      timeStamp_(static_cast<uint32_t>(static_cast<int64_t>(EngineTime::Now()))),
      ui_(std::make_unique<CMainUI>()) {
    status_ = status != nullptr ? status : ownStatus_.get();
    if (status_ == nullptr || !workFolder_ || !ownStatus_) ThrowKVErr(1);
    feedback_ = std::make_unique<imageFeedBack>(status_);
    if (!feedback_ || !ui_) ThrowKVErr(1);
    ui_->SetSink(feedback_.get());
}

Formatter::~Formatter() {
    EndBuildLog();
}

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
        const uint64_t capacity = (uint64_t{estimate} + 1) * kFormatterSectorBytes;
        // An estimate beyond what a ring can hold gets the ring's own error for a bad capacity.
        const int32_t ringBytes =
            capacity > uint64_t{std::numeric_limits<int32_t>::max()} ? 0 : static_cast<int32_t>(capacity);
        CountedPtr<rt_stream> ring(new ring_rt_stream(ringBytes));
        if (const int32_t error = ring.Get()->GetError(); error != 0) ThrowDVDErr(error);
        Stream::SessionFileEditor session;
        entry.GetSessionFile(session);
        WriteAVTreeBinary(*ring.Get(), session.AsTree());
        session.GetTreeNode(); // the debug dump under the entry's name writes nothing
        const int64_t size = ring.Get()->GetWritePos();
        const uint64_t actual =
            (static_cast<uint64_t>(size) + kFormatterSectorBytes - 1) / kFormatterSectorBytes;
        if (estimate < actual) {
            std::printf("Actual Stream size : %llu exceeds estimated stream size: %u file: %s\n",
                        static_cast<unsigned long long>(actual), estimate, FormatterEntryName(entry).c_str());
            std::fflush(stdout);
            ThrowFileErrorMessageForPath(FormatterMessage(-27326), FormatterEntryName(entry));
        }
        uint32_t written = 0;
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
    entry.SetMpegMapPath("");
    DirEntry root;
    entry.GetRoot(root);
    DirEntry described;
    root.FindByPath(described, mapPath);
    Stream::SessionFileEditor session;
    described.GetSessionFile(session);
    const VOBMapParts parts = CollectVOBMapParts(entry, parent);
    MakeVOBMapStream(out, inner, session, parts, timeStamp_);
    if (out.Get() == nullptr) ThrowKVErr(1);
}

void Formatter::AddProjectArchive(DREditor& /*project*/, const FileSpec& /*temporaryFolder*/,
                                  FileDescriptor& folder) {
    if (SupportFileExists("add.egg")) {
        folder.SetIncludeAs(static_cast<as_inclusions>(2));
    } else if (SupportFileExists("dont.add.egg")) {
        folder.SetIncludeAs(static_cast<as_inclusions>(0));
    }
    if (static_cast<uint32_t>(folder.GetIncludeAs()) == 0) return; // the disc gets no archive
    FormatterUnimplemented();
}

void Formatter::SetMetaDataStartSector(uint32_t /*sector*/) {}

void Formatter::FinishPreparation() {}

void Formatter::SetForceADPIDBits(int32_t /*flag*/) {}

void Formatter::CollectSources(FileDescriptor& /*folder*/, const std::string& /*first*/,
                               const std::string& /*second*/, ImageSourceCollector* /*collector*/) {}

void Formatter::QuerySourceHandling(FileDescriptor& /*folder*/, const FileSpec& /*source*/, bool /*flag*/,
                                    ImageSourceCollector* /*collector*/, ImageSourceMover* /*mover*/,
                                    uint8_t& handling) {
    handling = 0;
}

void Formatter::PrepareProject(DREditor& /*project*/, FileDescriptor& /*folder*/) {}

void Formatter::SetImageAdditions(ImageAdditions& /*additions*/) {}

void Formatter::BeginBuildLog(const std::string& folder, DREditor& project) {
    std::string where = folder;
    if (where.empty()) {
        FileSpec temporary = project.GetTempFolder();
        if (!temporary.Exists()) {
            temporary.CreateFolderTree(); // the missing folders above it
            temporary.CreateFolder();
        }
        where = temporary.GetPath();
    }
    OpenLogsForBuild(where);
}

void Formatter::EndBuildLog() {
    CloseLogsForBuild();
}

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
    if (alert.Confirm(&FormatterMessage(question), 0, 0, 0)) return;
    ThrowTesmarMessage(FormatterMessage(-19012));
}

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

void Formatter::GatherSources(DREditor& /*project*/, FileDescriptor& /*folder*/, NameMap& /*sources*/) {
    FormatterUnimplemented();
}

void Formatter::ArchiveSlideshowSources(DREditor& /*project*/, FileDescriptor& /*folder*/,
                                        NameMap& /*sources*/) {
    FormatterUnimplemented();
}

bool Formatter::IsOnDisc(const FileSpec& /*file*/, FileDescriptor& /*folder*/) {
    return false;
}

void Formatter::WriteReadMePage(const FileSpec& resources, const FileSpec& destination,
                                const std::string& applicationName) {
    CopyFolderWithStatus(resources, destination, nullptr);
    const FileSpec page = destination.GetChild(kFormatterReadMePage);
    if (!page.Exists()) ThrowFileError(kFormatterReadMeMissing, page);
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    GetBinaryFileData(page, data, size);
    std::string text(reinterpret_cast<const char*>(data.get()), size);

    char year[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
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

void Formatter::AddFolderEntries(const FileSpec& folder, DirEntryArray& entries) {
    // Folders still to list, each with the entries it fills: a loop, not a recursion, since the
    // depth of the read-me resources is whatever the disk holds.
    std::vector<std::pair<FileSpec, DirEntryArray>> pending{{folder, entries}};
    while (!pending.empty()) {
        auto [disk, into] = pending.back();
        pending.pop_back();
        std::vector<FileSpec> batch;
        int32_t cursor = 0;
        for (;;) {
            int32_t count = kFormatterListBatch;
            disk.GetEntries(batch, cursor, count);
            for (int32_t i = 0; i < count && i < static_cast<int32_t>(batch.size()); ++i) {
                const FileSpec& item = batch[static_cast<std::size_t>(i)];
                DirEntry entry = into.AppendNew();
                const std::string name = item.GetName();
                entry.SetName(name);
                entry.SetPathname(item.GetPath());
                entry.SetHidden(name != kFormatterReadMePage);
                entry.SetModifiedDate(static_cast<uint32_t>(item.GetModifiedDate()));
                entry.SetCreationDate(static_cast<uint32_t>(item.GetCreationDate()));
                const bool isFolder = item.IsFolder();
                entry.SetIsDirectory(isFolder);
                if (isFolder) pending.emplace_back(item, entry.GetEntries());
            }
            if (count < kFormatterListBatch) break;
        }
    }
}

std::string Formatter::MakeUniqueEntryName(const std::string& name, DirEntryArray& entries) {
    std::string candidate = name;
    for (int32_t n = 1; entries.Contains(candidate, true); ++n) candidate = MakeNumberedName(name, n);
    return candidate;
}

std::string Formatter::MakeUniqueSessionName(const std::string& name, DREditor& project) {
    std::string candidate = DotsToUnderscores(name);
    for (int32_t n = 1; project.HasSessionFile(candidate); ++n)
        candidate = DotsToUnderscores(MakeNumberedName(name, n));
    return candidate;
}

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

void Formatter::RelinkSlideshowPGC(DREditor& /*project*/, PGCEditor& /*pgc*/, const std::string& /*discFile*/,
                                   NameMap& /*discFiles*/, int32_t& /*count*/) {
    FormatterUnimplemented();
}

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
        const double end = last.GetPgcRelativeStartTime() + last.GetPgcRelativePlayTime();
        const double start = first.GetPgcRelativeStartTime();
        // The earliest segment stays, now covering the whole track from the disc file's start; the
        // others are erased (from the last, one pass).
        const std::string keep = first.GetName();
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

void Formatter::EnsureStreamFileEntry(DREditor& project, const std::string& sessionName,
                                      uint32_t streamNumber, bool skip) {
    if (skip) return;
    SFEditor entry = project.GetSessionFileByName(sessionName);
    if (!entry.IsValid()) ThrowTesmarMessageWithContext(FormatterMessage(-19024), sessionName);
    if (entry.HasStreamFile(streamNumber)) return;
    Stream::StreamFileEditor file;
    entry.AddStreamFile(entry.GetStreamFileCount() + 1, file);
    PaletteEntryEditor top = project.GetPalette().GetPaletteEntry();
    Palette::AddStreamFile(file, top);
}

} // namespace Image
