// The (S)VCD formatters of the imager: folder preparation, the CD build's planning, multiplexing,
// navigation and writing phases, the volume's directory tree and the disc's session files.
#include "dvd/image/formatters/CDFormatter.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <ostream>
#include <string>

#include "dvd/build/BuildLogs.h"
#include "dvd/build/BuildProgress.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/image/formatters/DVDFormatter.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/operations/compilation/VCDDefaults.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/compilation/VcdContentStreams.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/control/SVCDUnits.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"

namespace Image {

namespace {

constexpr int32_t kCdNotAFolderQuestion = -27315;
constexpr int32_t kCdEarlierBuildQuestion = -27316;
constexpr int32_t kCdUserCancel = -19012;
constexpr int32_t kCdInternalError = -19024;
constexpr int32_t kCdInsufficientSpace = -27804;

const TesmarMessage& CdFormatterMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, code);
}

const TesmarMessage& CdSpaceMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kRecordingDeviceErrors, code);
}

// Asks the question; a refusal raises "User cancel".
void CdConfirmOrCancel(int32_t question) {
    TesmarSimpleAlert alert;
    if (!alert.ConfirmOrRaise(CdFormatterMessage(question)))
        ThrowTesmarMessage(CdFormatterMessage(kCdUserCancel));
}

// The status object is off for the lifetime of a phase and on again when it ends, also by an exception.
class CdStatusOff {
public:
    explicit CdStatusOff(TesmarStatus& status) : status_(status) { status_.SetEnabled(false); }
    ~CdStatusOff() { status_.SetEnabled(true); }
    CdStatusOff(const CdStatusOff&) = delete;
    CdStatusOff& operator=(const CdStatusOff&) = delete;

private:
    TesmarStatus& status_;
};

// One build-log line at level 1: the time stamp, the text and a line feed.
void CdLogLine(const std::string& text) {
    DebugLogLevel log(1);
    log.Write(1, true, text + "\n");
}

// The build-log line of a failed phase: "Error: " and the error's text, then the file of a file error.
std::string CdFailureLine(const std::exception& error) {
    std::string line = std::string("Error: ") + error.what();
    if (const auto* file = dynamic_cast<const FileError*>(&error); file && !file->GetPath().empty())
        line += ": " + file->GetPath();
    return line;
}

std::string CdEntryName(const DirEntry& entry) {
    std::string name;
    entry.GetName(&name);
    return name;
}

// The child folder of `parent` named exactly `name`; -19024 naming it when there is none.
DirEntry CdRequiredChild(DirEntry& parent, const std::string& name) {
    DirEntry child;
    if (!parent.LookupEntry(name, child, true))
        ThrowTesmarMessageWithContext(CdFormatterMessage(kCdInternalError), name);
    return child;
}

} // namespace

CDFormatter::CDFormatter(TesmarStatus* status) : Formatter(status) {}

CDFormatter::~CDFormatter() = default;

SVCDVolumePlan& CDFormatter::GetVolumePlan() {
    if (!svcdFormatter_ || svcdFormatter_->GetVolumePlan() == nullptr) ThrowKVErr(1);
    return *svcdFormatter_->GetVolumePlan();
}

namespace {

// The movie, segment, control and "EXT" folders the build's plan made (its root and checked volume
// name, not a path built again from the project), with whatever they hold.
void RemovePlannedFolders(CDFormatter& formatter) {
    const SVCDVolumePlan& plan = formatter.GetVolumePlan();
    for (const std::string& name : {formatter.GetMovieFolderName(), formatter.GetSegmentFolderName(),
                                    formatter.GetControlFolderName(), formatter.GetExtFolderName()}) {
        FileSpec written(plan.GetFolderPath(name));
        if (written.Exists()) (void)written.RemoveTree();
    }
}

} // namespace

void CDFormatter::MultiplexAndNavulate(DREditor& project, uint32_t capacity) {
    CdStatusOff off(GetStatus());
    CdLogLine("ENTERING SVCD or VCD Mutiplexing");
    svcdFormatter_.reset();
    TickleImplBaseUI progress(&GetUI());
    Tickler tickler(&progress);
    try {
        svcdFormatter_ = std::make_unique<CSVCDFormatter>(project); // makes the volume's folders
        GetUI().SetPhase(6, 0, nullptr);
        (void)svcdFormatter_->BuildTracks();
        GetUI().SetPhase(13, 0, nullptr);
        (void)svcdFormatter_->Multiplex(tickler);
    } catch (const std::exception& error) {
        // A source refused, a file that cannot be read or a volume folder that cannot be made: the
        // build log shows why the job ended before its writing phase, the empty folders the plan made
        // in a folder build go; the error passes on.
        CdLogLine(CdFailureLine(error));
        if (buildToFolder_ == 1 && svcdFormatter_ && svcdFormatter_->GetVolumePlan() != nullptr)
            RemovePlannedFolders(*this);
        throw;
    }

    // Every build is held to the addresses a disc time can name (a folder's sink has no capacity of
    // its own, 0), and to the medium's capacity where the sink has one: nothing is written before.
    const uint32_t sectors = svcdFormatter_->GetTotalSectors();
    const bool byMedium = capacity != 0 && capacity < kSVCDAddressableSectors;
    const uint32_t limit = byMedium ? capacity : kSVCDAddressableSectors;
    if (sectors > limit) {
        char line[160];
        std::snprintf(
            line, sizeof line,
            "Error: Calculated total numbers of sectors = %d is larger than maximum disc capacity %d",
            static_cast<int>(sectors), static_cast<int>(limit));
        CdLogLine(line);
        if (buildToFolder_ == 1) RemovePlannedFolders(*this);
        const std::string holds =
            byMedium ? "the medium holds " + std::to_string(limit)
                     : "a CD's addresses (00:00:00 to 99:59:74) hold " + std::to_string(limit);
        const TesmarMessage& space = CdSpaceMessage(kCdInsufficientSpace);
        throw KV_X(space.GetDomain(), space.GetCode(),
                   std::string(space.GetDefaultText()) + ": the disc needs " + std::to_string(sectors) +
                       " sectors; " + holds);
    }
    svcdFormatter_->BuildPlaySequence();
    CdLogLine("LEAVING SVCD or VCD Mutiplexing PHASE");
    CdLogLine("ENTERING NAVULATION PHASE");
    TickleImplBaseUI navigation(&GetUI());
    GetUI().SetPhase(15, 0, nullptr);
    svcdFormatter_->AssignStartSectors(Tickler(&navigation));
    CdLogLine("LEAVING NAVULATION PHASE");
    LogChannelScope channel(kAnyChannel);
    if (channel.IsEnabled()) channel.Stream() << "Starting Writer" << std::endl << "Done!" << std::endl;
}

void CDFormatter::PrepareVolume(DREditor& project, ImageSink& sink, FileDescriptor& folder) {
    CdStatusOff off(GetStatus());
    GetUI().SetPhase(2, 0, nullptr);
    ConfirmVerified(project);
    MakeDefaultVCDMenu(project);
    MakeDefaultVCDMovie(project);

    std::string location = project.GetDirectoryReferencePath();
    if (sink.GetIsFolder()) {
        buildToFolder_ = 1;
        // The volume name is project text and names the folders removed below: checked before
        // anything is asked, removed or made.
        const std::string volume = SVCDBuildVolumeName(project);
        CheckVolumeFolderName(volume);

        FileSpec target;
        sink.GetFileSpec(target);
        location = target.GetPath();
        if (!target.Exists()) CreateFolderTree(location);
        project.SetDirectoryReferencePath(location);
        FileSpec place(location);
        if (!place.IsFolder()) {
            CdConfirmOrCancel(kCdNotAFolderQuestion);
            ThrowIfFileSystemError(place.Remove());
            place.CreateFolder();
        }

        const std::string base = volume.empty() ? location : JoinPath(location, volume);
        const std::string earlier[] = {
            JoinPath(base, GetMovieFolderName()), JoinPath(base, GetSegmentFolderName()),
            JoinPath(base, GetControlFolderName()), JoinPath(base, GetExtFolderName())};
        if (FileSpec(earlier[0]).Exists() || FileSpec(earlier[1]).Exists() || FileSpec(earlier[2]).Exists()) {
            CdConfirmOrCancel(kCdEarlierBuildQuestion);
            for (const std::string& path : earlier) {
                FileSpec old(path);
                if (old.Exists()) (void)old.RemoveTree();
            }
        }
    }

    BeginBuildLog(location, project);
    MultiplexAndNavulate(project, static_cast<uint32_t>(sink.GetCapacity()));

    DirEntry root;
    folder.GetDirEntry(root);
    root.Clear();
    root.SetIsDirectory(true);
    GetVolumePlan().FillDirectory(root);
    root.SetCreationDate(GetTimeStamp());
    root.SetModifiedDate(GetTimeStamp());
    (void)root.GetTreeNode(); // the debug dump "FileStructre.debug.avt" writes nothing
}

void CDFormatter::ReplanVolume(DREditor& project, FileDescriptor& folder) {
    GetUI().SetPhase(2, 0, nullptr);
    MultiplexAndNavulate(project, 0);
    DirEntry root;
    folder.GetDirEntry(root);
    root.SetIsDirectory(true);
    GetVolumePlan().FillDirectory(root);
}

void CDFormatter::WriteVolume() {
    if (!svcdFormatter_) ThrowKVErr(1);
    CdStatusOff off(GetStatus());
    CdLogLine("ENTERING WRITING PHASE");
    TickleImplBaseUI progress(&GetUI());
    Tickler tickler(&progress);
    GetUI().SetPhase(17, 0, nullptr);
    try {
        svcdFormatter_->WriteControlFiles();
        svcdFormatter_->WriteTrackData(tickler);
    } catch (const std::exception& error) {
        // A volume that could not be written whole (a full disk, a read-only folder, a source that
        // ends early) is not left behind as if it were one: the failure goes to the build log and a
        // folder sink's volume folders go, as they would before a new build; the error passes on.
        CdLogLine(CdFailureLine(error));
        if (buildToFolder_ == 1) RemovePlannedFolders(*this);
        throw;
    }
    CdLogLine("LEAVING WRITING PHASE");
}

void CDFormatter::CompletePlan() {
    GetVolumePlan().SetBuildProjectFile();
}

void CDFormatter::AddDiscSessionFiles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) {
    discFiles.clear();
    DirEntry root;
    folder.GetDirEntry(root);
    DirEntry archive = CdRequiredChild(root, "Velmarin");
    DirEntry sources = CdRequiredChild(archive, "Sources");
    DirEntryArray sessionFolders = sources.GetEntries();
    for (const std::string& folderName : {GetSegmentFolderName(), GetMovieFolderName()}) {
        DirEntry files = CdRequiredChild(root, folderName);
        DirEntryArray entries = files.GetEntries();
        for (uint32_t i = 0; i < entries.GetCount(); ++i) {
            DirEntry file = entries.GetAt(i);
            const std::string fileName = CdEntryName(file);
            const std::string session = MakeUniqueSessionName(fileName, project);

            DirEntry holder = sessionFolders.Append();
            holder.SetName(session);
            holder.SetIsDirectory(true);
            holder.SetHidden(true);
            DirEntry described = holder.GetEntries().Append();
            described.SetIsDirectory(false);
            described.SetHidden(true);
            described.SetName(session + ".ses");
            described.SetFileType(FourCharacterField("XqSn"));
            described.SetFileCreator(FourCharacterField("QbWk"));
            described.SetSectors(SessionFileSectors(file.GetSectors()));
            std::string path;
            file.SetMpegMapPath(described.GetPath(path));

            SFEditor entry = project.GetOrAddSessionFile(session);
            entry.SetSFType(static_cast<DravelCore::SFType>(3));
            FileRef reference = entry.GetSessionFileRef();
            reference.SetFromPath(JoinPath(JoinPath("Sources", session), session + ".ses"), FileSpec());
            discFiles[fileName] = session;
        }
    }
}

void CDFormatter::RelinkTitles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) {
    DirEntry root;
    folder.GetDirEntry(root);
    const uint32_t count = project.GetPGCCount();
    int32_t segmentIndex = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (project.GetPGCAt(i).IsMenu()) ++segmentIndex;
    uint32_t trackIndex = 0;
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (pgc.IsMenu() || pgc.IsFirstPlay()) continue;
        std::string discFile;
        int32_t used = 1;
        if (HasVideoMenuOrSlideshow(pgc)) {
            DirEntry segments = CdRequiredChild(root, GetSegmentFolderName());
            discFile = CdEntryName(segments.GetEntries().GetEntry(static_cast<uint32_t>(segmentIndex)));
            if (pgc.IsSlideshow())
                RelinkSlideshowPGC(project, pgc, discFile, discFiles, used);
            else
                RelinkMoviePGC(project, pgc, discFile, discFiles);
            segmentIndex += used;
        } else {
            DirEntry movies = CdRequiredChild(root, GetMovieFolderName());
            discFile = CdEntryName(movies.GetEntries().GetEntry(trackIndex++));
            RelinkMoviePGC(project, pgc, discFile, discFiles);
        }
    }
}

void CDFormatter::GetFormatFolders(std::set<std::string>& folders) {
    folders.clear();
    folders.insert(GetMovieFolderName());
    folders.insert(GetControlFolderName());
    folders.insert(GetSegmentFolderName());
    folders.insert(GetExtFolderName());
}

void CDFormatter::GetFormatFileStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value) {
    out = MakeSVCDContentStream(svcdFormatter_.get(), entry, (value & 0xFF) != 0);
}

bool CDFormatter::IsStillProgramChain(PGCEditor& pgc) {
    return HasVideoMenuOrSlideshow(pgc);
}

bool CDFormatter::IsSilentSlideshow(PGCEditor& pgc) {
    return ::IsSilentSlideshow(pgc);
}

std::string CDFormatter::NextNumberedName(const std::string& name) {
    if (name.size() < 8) return name;
    uint64_t number = 0;
    for (std::size_t i = 4; i < 8; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return name;
        number = number * 10 + static_cast<uint64_t>(name[i] - '0');
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(number + 1));
    return name.substr(0, 4) + digits + name.substr(8);
}

std::string CDFormatter::GetSegmentFolderName() {
    return "SEGMENT";
}

std::string CDFormatter::GetExtFolderName() {
    return "EXT";
}

std::string SVCDFormatter::GetDiscKindName() {
    return "SVCD";
}

std::string SVCDFormatter::GetMovieFolderName() {
    return "MPEG2";
}

std::string SVCDFormatter::GetControlFolderName() {
    return "SVCD";
}

std::string VCDFormatter::GetDiscKindName() {
    return "VCD";
}

std::string VCDFormatter::GetMovieFolderName() {
    return "MPEGAV";
}

std::string VCDFormatter::GetControlFolderName() {
    return "VCD";
}

} // namespace Image
