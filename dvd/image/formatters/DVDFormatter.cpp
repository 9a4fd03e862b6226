// DVD-Video formatter: the phases of a build from project to VIDEO_TS folder, the folder sink's
// questions, session file estimates and the size table.
#include "dvd/image/formatters/DVDFormatter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iomanip>
#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BlockLists.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/BuildProgress.h"
#include "dvd/build/PlanningPasses.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VideoTSWriter.h"
#include "dvd/build/VobNodes.h"
#include "dvd/build/VolumeAnalysis.h"
#include "dvd/build/VolumeFolders.h"
#include "dvd/build/VolumeNavigation.h"
#include "dvd/build/VolumePlanDump.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/build/WriterStream.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/compilation/FileMovers.h"
#include "dvd/operations/compilation/JacketPictures.h"
#include "dvd/operations/compilation/RemoteKeys.h"
#include "dvd/operations/compilation/StreamKinds.h"
#include "dvd/operations/compilation/StructureEstimator.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/AUList.h"
#include "dvd/planning/EditOnDiscLayout.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/streams/DVDBaseSession.h"
#include "dvd/transcode/MPEGStillEncoder.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/VolumeLayoutNames.h"

namespace Image {

namespace {

constexpr int32_t kDvdNotAFolderQuestion = -27315;
constexpr int32_t kDvdExistingFolderQuestion = -27316;
constexpr int32_t kDvdUserCancel = -19012;
constexpr double kDvdSessionBytesPerSector = 0.005;
constexpr uint32_t kDvdSessionBaseSectors = 8;
// Coded bytes of a session file's map, each several times what it was measured to take on DVD streams
// (about 110 bytes per group of pictures, 18 per picture and 90 per VOBU entry of an audio stream): the
// file's header, code table and names; each stream file's records; a group of pictures; a picture's
// headers (user data up to 128 bytes and matrices included) and position; a VOBU entry.
constexpr uint64_t kDvdMapFixedBytes = 8192;
constexpr uint64_t kDvdMapStreamBytes = 2048;
constexpr uint64_t kDvdMapGOPBytes = 256;
constexpr uint64_t kDvdMapPictureBytes = 96;
constexpr uint64_t kDvdMapUnitBytes = 192;
constexpr int32_t kDvdUnimplemented = -19010;
constexpr int32_t kDvdInternalError = -19024;
constexpr int32_t kDvdStreamFileType = 3;
constexpr int32_t kDvdMuxMode = 1;
// Bytes of a VOB sector without a sector header.
constexpr uint64_t kDvdSectorBytes = 2048;
constexpr int kDvdWriterChannel = 69;
constexpr int32_t kDvdExistingBatch = 20;
constexpr int32_t kDvdNameLength = 256;
constexpr int kDvdDumpWriting = 1;
constexpr int kDvdDumpNavigation = 6;
// Progress presenter phases of a build.
constexpr uint32_t kDvdPhaseStart = 2;
constexpr uint32_t kDvdPhaseVolume = 3;
constexpr uint32_t kDvdPhaseProject = 4;
constexpr uint32_t kDvdPhaseAnalysis = 5;
constexpr uint32_t kDvdPhasePlanning = 6;
constexpr uint32_t kDvdPhaseNavigation = 15;
constexpr uint32_t kDvdPhaseWriting = 17;

const TesmarMessage& DvdFormatterMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, code);
}

// Asks the question; Cancel throws "User cancel".
void ConfirmOrCancel(int32_t question) {
    TesmarSimpleAlert alert;
    if (!alert.ConfirmOrRaise(DvdFormatterMessage(question)))
        ThrowTesmarMessage(DvdFormatterMessage(kDvdUserCancel));
}

std::string DvdEntryName(const DirEntry& entry) {
    std::string name;
    entry.GetName(&name);
    return name;
}

// The text up to and including the last backslash; empty without one.
std::string DvdParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name of more than 4 characters ending in ".VOB" (exact case).
bool DvdIsVOBName(const std::string& name) {
    return name.size() > 4 && name.ends_with(".VOB");
}

// The digit before ".VOB" of a name DvdIsVOBName accepts.
char DvdVOBPart(const std::string& name) {
    return name[name.size() - 5];
}

// The folder entry of that exact name below `parent`; -19024 naming it when there is none.
DirEntry DvdRequiredFolder(DirEntry& parent, const std::string& name) {
    DirEntry found;
    if (!parent.LookupEntry(name, found, true))
        ThrowTesmarMessageWithContext(DvdFormatterMessage(kDvdInternalError), name);
    return found;
}

// Takes out of the image's VIDEO_TS the disc's files that no title set of the plan took: the volume
// gives every VIDEO_TS file it describes (kept in place, or rewritten over a disc file's entry) its type
// code, while the entries CollectSources made for the disc carry none. Such a file is not a file of the
// new disc (the layout may reuse its sectors, and the volume has no stream for it), so its entry is
// erased; the answer is the original paths of the erased entries, in folder order.
std::vector<std::string> DvdTakeUnplannedDiscFiles(DirEntry& root) {
    std::vector<std::string> originals;
    DirEntry videoTS;
    if (!root.LookupEntry(VolumeLayoutNames::kVideoFolder, videoTS, true)) return originals;
    DirEntryArray entries = videoTS.GetEntries();
    for (uint32_t i = 0; i < entries.GetChildCount();) {
        const DirEntry entry = entries.GetEntry(i);
        if (!entry.GetExistsOnTarget() || entry.GetFileType() != 0) {
            ++i;
            continue;
        }
        originals.push_back(entry.GetOriginalName());
        entries.EraseChildAt(i);
    }
    return originals;
}

// The domain whose VOB file has that name (the first part of a title VOB stands for all its parts);
// null when the volume has none of that name or its layout is not ready.
const DomainContent* DvdDomainOfVOB(CVolumeNode& volume, const std::string& name) {
    try {
        if (volume.Manager().VOBFileName(0) == name) return &volume.Manager().Menu();
        for (CVTSNode& set : volume.TitleSets()) {
            if (set.VOBFileName(0) == name) return &set.Menu();
            if (set.VOBFileName(1) == name) return &set.Title();
        }
    } catch (const KV_X&) {
        // a title set without a number: no count, the sector estimate stands
    }
    return nullptr;
}

// The counts of the map of a domain's VOBs, from their plan (the video's access-unit lists where the
// planning made them; without, every field period a picture and every picture a group).
SessionMapCounts DvdMapCounts(const DomainContent& content) {
    SessionMapCounts counts;
    for (const CBlockNode& block : content.vobs.Blocks()) {
        for (const std::shared_ptr<CVNode>& vob : block.VOBs()) {
            const uint64_t vobus = vob->CellVOBUCount();
            for (const KeyIndexPair& key : vob->Streams()) {
                if (key.kind == kStreamNAV || key.kind == kStreamHLI || key.kind == kStreamProgramEnd)
                    continue;
                ++counts.streams;
                if (key.kind != kStreamVideo) {
                    counts.unitEntries += vobus;
                    continue;
                }
                const auto* video =
                    dynamic_cast<const VideoAUList*>(vob->AULists().Find(kStreamVideo, key.number));
                uint64_t pictures = 0, gops = 0;
                if (video != nullptr) {
                    pictures = video->Count();
                    gops = video->GOPCount();
                } else {
                    pictures = gops = uint64_t(vob->PlayTime / FieldPeriod(content.video.VideoFormat)) + 1;
                }
                counts.pictures += pictures;
                // Each VOBU opens a group of pictures.
                counts.gops += std::max(gops, vobus);
            }
        }
    }
    return counts;
}

// A VOB's writer stream as the image reads it: a read that fails keeps the writer's own exception
// (a source that cannot be read, naming the file) in the formatter's note, which the imager raises
// in place of the bare code the read answers. Everything passes through unchanged.
class DvdNotedStream final : public filter_rt_stream {
public:
    DvdNotedStream(CountedPtr<rt_stream> inner, std::shared_ptr<std::exception_ptr> note)
        : filter_rt_stream(inner.Get()), inner_(std::move(inner)), note_(std::move(note)) {}

    int32_t SetReadPos(int64_t pos) override { return Noted(filter_rt_stream::SetReadPos(pos)); }
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        return Noted(filter_rt_stream::ReadAt(pos, buf, n, got));
    }
    int32_t SkipRead(int64_t n) override { return Noted(filter_rt_stream::SkipRead(n)); }
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override {
        return Noted(filter_rt_stream::Read(buf, n, got));
    }
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override {
        return Noted(filter_rt_stream::CopyTo(dst, n, copied));
    }

private:
    int32_t Noted(int32_t result) {
        if (result == 0 || *note_) return result;
        if (const auto* writer = dynamic_cast<const dvd_writer_rt_stream*>(inner_.Get()))
            *note_ = writer->Failure();
        return result;
    }

    CountedPtr<rt_stream> inner_;
    std::shared_ptr<std::exception_ptr> note_;
};

// Installed by the engine at start-up; called by every PrepareVolume.
VHSNavigationStep gDvdVHSNavigationStep = nullptr;

} // namespace

std::string ProjectVolumeName(DREditor& project) {
    return WideToNarrow(project.GetVolInfo().GetDisk_name());
}

void PrepareFolderSink(const std::string& outputPath, const std::string& volumeName) {
    // The folders the writing pass will make; a name leading out of outputPath is refused here.
    const std::string video = VolumeFolderPath(outputPath, volumeName, VolumeLayoutNames::kVideoFolder);
    const std::string audio = VolumeFolderPath(outputPath, volumeName, VolumeLayoutNames::kAudioFolder);

    if (!FileSpec(outputPath).Exists()) CreateFolderTree(outputPath);
    FileSpec folder(outputPath);
    if (!folder.IsFolder()) {
        ConfirmOrCancel(kDvdNotAFolderQuestion);
        const int32_t result = folder.Remove();
        if (result != 0) ThrowFileErrorForPath(result, outputPath);
        CreateFolderTree(outputPath);
    }

    FileSpec videoFolder(video);
    FileSpec audioFolder(audio);
    if (!videoFolder.Exists() && !audioFolder.Exists()) return;
    ConfirmOrCancel(kDvdExistingFolderQuestion);
    if (videoFolder.Exists()) RemoveTreeOf(videoFolder);
    if (audioFolder.Exists()) RemoveTreeOf(audioFolder);
}

uint32_t SessionFileSectors(uint64_t vobSectors) {
    return static_cast<uint32_t>(std::ceil(static_cast<double>(vobSectors) * kDvdSessionBytesPerSector)) +
           kDvdSessionBaseSectors;
}

uint32_t SessionMapSectors(const SessionMapCounts& counts) {
    const uint64_t bytes = kDvdMapFixedBytes + counts.streams * kDvdMapStreamBytes +
                           counts.gops * kDvdMapGOPBytes + counts.pictures * kDvdMapPictureBytes +
                           counts.unitEntries * kDvdMapUnitBytes;
    const uint64_t sectors = (bytes + kDvdSectorBytes - 1) / kDvdSectorBytes;
    return sectors > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sectors);
}

void PrintSizeTable(std::ostream& out, const VolumeSizeTable& sizes) {
    out << '\n';
    out << "VMGM_IFO " << std::setw(19) << sizes.managerIfo << '\n';
    out << "VMGM_VOBS" << std::setw(19) << sizes.managerMenuVobs << '\n';
    for (std::size_t i = 0; i < sizes.titleSets.size(); ++i) {
        const VolumeSizeTable::TitleSet& set = sizes.titleSets[i];
        out << "VTS_IFO    " << std::setw(2) << i << std::setw(15) << set.ifo << '\n';
        out << "VTSM_VOBS  " << std::setw(2) << i << std::setw(15) << set.menuVobs << '\n';
        out << "VTS_TT_VOBS" << std::setw(2) << i << std::setw(15) << set.titleVobs << '\n';
    }
    out << "Total:    " << std::setw(18) << sizes.total << '\n';
    out << "Total+FS: " << std::setw(18) << sizes.totalWithFileSystem << '\n';
    out << '\n';
}

void InstallVHSNavigationStep(VHSNavigationStep step) {
    gDvdVHSNavigationStep = step;
}

DVDFormatter::DVDFormatter(TesmarStatus* status) : Formatter(status) {}

DVDFormatter::~DVDFormatter() {
    EndBuildLog();
    volume_.reset();
}

CVolumeNode& DVDFormatter::CurrentVolume() const {
    if (!volume_) ThrowKVErr(1); // no PrepareVolume or ReplanVolume ran
    return *volume_;
}

void DVDFormatter::PrepareVolume(DREditor& project, ImageSink& sink, FileDescriptor& folder) {
    bool editOnDisk = false;
    if (sink.IsPathNameEmpty()) {
        DeviceInfo device;
        editOnDisk = sink.GetDevice(device).GetSupportsEditOnDisk();
    }
    GetStatus().SetEnabled(false);
    GetUI().SetPhase(kDvdPhaseStart, 0, nullptr);
    if (gDvdVHSNavigationStep != nullptr) gDvdVHSNavigationStep(project);
    ConfirmVerified(project);
    // The pre-build link pass: remote keys and user operations of the copy that is built.
    LinkMenusForBuild(project);
    unplannedDiscFiles_.clear();

    std::string outputPath = project.GetDirectoryReferencePath();
    madeFolders_.clear();
    if (sink.GetIsFolder()) {
        buildToFolder_ = 1;
        outputPath = sink.GetPathName();
        if (!FileSpec(outputPath).Exists()) CreateFolderTree(outputPath);
        outputPath = FileSpec(outputPath).GetPath();
        project.SetDirectoryReferencePath(outputPath);
        PrepareFolderSink(outputPath, ProjectVolumeName(project));
        // The folders the plan makes below the output folder, innermost first, for a build refused
        // before its image is written (RemoveMadeFolders).
        const std::string name = ProjectVolumeName(project);
        madeFolders_.push_back(VolumeFolderPath(outputPath, name, VolumeLayoutNames::kVideoFolder));
        madeFolders_.push_back(VolumeFolderPath(outputPath, name, VolumeLayoutNames::kAudioFolder));
        const std::string volumeFolder = VolumeFolderPath(outputPath, std::string(), name);
        if (!name.empty() && !FileSpec(volumeFolder).Exists()) madeFolders_.push_back(volumeFolder);
    }
    BeginBuildLog(outputPath, project);
    RunPhases(project, folder, editOnDisk, false);

    DirEntry root;
    folder.GetDirEntry(root);
    root.SetIsDirectory(true);
    volume_->AddToImageScript(root, nullptr);
    unplannedDiscFiles_ = DvdTakeUnplannedDiscFiles(root);
    root.SetCreationDate(GetTimeStamp());
    root.SetModifiedDate(GetTimeStamp());
    GetStatus().SetEnabled(true);
}

void DVDFormatter::RunPhases(DREditor& project, FileDescriptor& folder, bool editOnDisk,
                             bool ignoreExistingFolder) {
    writtenADPFlag_ = -1;
    volume_ = std::make_unique<CVolumeNode>(project);
    CVolumeNode& volume = *volume_;
    CMainUI& ui = GetUI();
    ui.SetPhase(kDvdPhaseVolume, 0, nullptr);
    ui.SetPhase(kDvdPhaseProject, 0, &volume);
    // The volume name is checked against the output folder before any folder is made.
    volume.SetupFolders(ProjectVolumeName(project), buildToFolder_ != 0);
    ui.SetPhase(kDvdPhaseAnalysis, 0, &volume);
    // Chains without video (command menus, the generated remote-control menus) get blank stills.
    MPEGStillEncoder stills;
    VolumeAnalysis(volume, &stills).Run(0);
    ui.SetPhase(kDvdPhasePlanning, 0, &volume);

    PlanningContext context{&volume, &ui};
    DirEntry root;
    folder.GetDirEntry(root);
    DirEntry videoTS;
    if (root.LookupEntry(VolumeLayoutNames::kVideoFolder, videoTS, true)) {
        DirEntryArray entries = videoTS.GetEntries();
        std::string existingFolder;
        for (uint32_t i = 0; i < entries.GetChildCount(); ++i) {
            const DirEntry entry = entries.GetEntry(i);
            if (!entry.GetExistsOnTarget() || entry.GetOriginalName().empty()) continue;
            existingFolder = DvdParentOf(entry.GetOriginalName());
            break;
        }
        VolumePlanner(context).RunAll(ignoreExistingFolder ? std::string() : existingFolder);
        for (uint32_t i = 0; i < entries.GetChildCount(); ++i) {
            const DirEntry entry = entries.GetEntry(i);
            volume.Layout().RecordExistingFile(DvdEntryName(entry), entry.GetExtent());
        }
        // With the disc's files placed, the title sets it still holds unchanged keep their packs.
        CompareVolumeWithDisc(volume);
    } else {
        VolumePlanner(context).RunAll(std::string());
    }
    StreamPlanner(context).Run(kDvdMuxMode);

    DebugLogLevel log(1);
    log.Write(1, true, "ENTERING NAVULATION PHASE\n");
    {
        TickleImplBaseUI progress(&ui);
        const Tickler tickler(&progress);
        ui.SetPhase(kDvdPhaseNavigation, 0, &volume);
        BuildVolumeNavigation(volume, tickler, editOnDisk ? 1 : 0);
    }
    {
        LogFileScope dump(kDvdDumpNavigation, "After execution of Navulator");
        if (dump.IsEnabled()) {
            DumpVolumePlan(dump.Stream(), volume);
            dump.Stream() << std::endl;
        }
    }
    log.Write(1, true, "LEAVING NAVULATION PHASE\n");
    log.Write(1, true, "ENTERING WRITING PHASE\n");
    LogChannelScope channel(kDvdWriterChannel, "Starting Writer\n");
    if (channel.IsEnabled()) channel.Stream() << "Done!\n";
}

void DVDFormatter::WriteVolume() {
    CVolumeNode& volume = CurrentVolume();
    GetStatus().SetEnabled(false);
    {
        LogChannelScope channel(kDvdWriterChannel, "Starting Writer\n");
        VideoTSWriter writer(volume);
        TickleImplBaseUI progress(&GetUI());
        const Tickler tickler(&progress);
        GetUI().SetPhase(kDvdPhaseWriting, 0, &volume);
        writtenADPFlag_ = -1;
        writer.Write(tickler);
        writtenADPFlag_ = volume.ADPFlag();
    }
    {
        LogFileScope dump(kDvdDumpWriting, "After completion of writing");
        if (dump.IsEnabled()) dump.Stream() << std::endl;
    }
    GetStatus().SetEnabled(true);
}

void DVDFormatter::ReplanVolume(DREditor& project, FileDescriptor& folder) {
    writtenADPFlag_ = -1;
    volume_ = std::make_unique<CVolumeNode>(project);
    CVolumeNode& volume = *volume_;
    VolumeAnalysis(volume).Run(1);
    PlanningContext context{&volume, nullptr};
    VolumePlanner(context).RunAll(std::string());

    // Domain sizes estimated from the planned program chains.
    StructureEstimator sizes(project, volume);
    DirEntry root;
    folder.GetDirEntry(root);
    root.SetIsDirectory(true);
    volume.AddToImageScript(root, &sizes);

    VolumeSizeTable table;
    table.managerIfo = static_cast<uint64_t>(sizes.VMGIFOSectors());
    table.managerMenuVobs = static_cast<uint64_t>(sizes.VMGMenuSectors());
    for (std::size_t i = 0; i < volume.TitleSetCount(); ++i) {
        VolumeSizeTable::TitleSet set;
        set.ifo = static_cast<uint64_t>(sizes.VTSIFOSectors(i));
        set.menuVobs = static_cast<uint64_t>(sizes.VTSMenuSectors(i));
        set.titleVobs = static_cast<uint64_t>(sizes.VTSTitleSectors(i));
        table.titleSets.push_back(set);
    }
    table.total = static_cast<uint64_t>(sizes.TotalSectors());
    table.totalWithFileSystem = static_cast<uint64_t>(sizes.TotalWithFileSystemSectors());
    PrintSizeTable(DebugStream(), table);
    DebugStream().flush();
}

void DVDFormatter::SetForceADPIDBits(int32_t flag) {
    if (volume_) volume_->SetADPFlag(static_cast<uint8_t>(flag));
}

void DVDFormatter::CompletePlan() {
    CurrentVolume().SetBuildProjectFile();
}

void DVDFormatter::SetImageAdditions(ImageAdditions& additions) {
    CurrentVolume().AddImageAdditions(additions);
}

void DVDFormatter::RelinkTitles(DREditor& project, FileDescriptor& /*folder*/, NameMap& discFiles) {
    const PGCArray pgcs = project.GetPGCArray();
    const uint32_t titleSets = project.GetVTSCount();
    for (uint32_t t = 0; t < titleSets; ++t) {
        VTSEditor vts = project.GetVTSAt(t);
        const uint32_t count = vts.GetTitleSRPCount();
        for (uint32_t i = 0; i < count; ++i) {
            PGCEditor pgc = vts.GetTitleSRPAt(i).GetPGC(pgcs);
            if (!pgc.IsValid()) ThrowTesmarMessage(DvdFormatterMessage(kDvdUnimplemented));
            std::string vobName;
            if (volume_) {
                for (CVTSNode& node : volume_->TitleSets()) {
                    if (node.Title().nav.FindPGC(pgc.GetName(), false) == nullptr) continue;
                    vobName = node.VOBFileName(1);
                    break;
                }
            }
            if (pgc.IsSlideshow()) {
                int32_t slides = 0;
                RelinkSlideshowPGC(project, pgc, vobName, discFiles, slides);
            } else {
                RelinkMoviePGC(project, pgc, vobName, discFiles);
            }
        }
    }
}

void DVDFormatter::AddDiscSessionFiles(DREditor& project, FileDescriptor& folder, NameMap& discFiles) {
    discFiles.clear();
    DirEntry root;
    folder.GetDirEntry(root);
    DirEntry videoTS = DvdRequiredFolder(root, VolumeLayoutNames::kVideoFolder);
    DirEntry archive = DvdRequiredFolder(root, "Velmarin");
    DirEntry sources = DvdRequiredFolder(archive, "Sources");

    DirEntryArray entries = videoTS.GetEntries();
    const uint32_t count = entries.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        DirEntry vob = entries.GetEntry(i);
        const std::string name = DvdEntryName(vob);
        if (!DvdIsVOBName(name) || vob.GetSkipExtent()) continue;
        const std::string session = MakeUniqueSessionName(name, project);
        DirEntryArray sourceEntries = sources.GetEntries();
        DirEntry sessionFolder = sourceEntries.Append();
        sessionFolder.SetName(session);
        sessionFolder.SetIsDirectory(true);
        sessionFolder.SetHidden(true);
        DirEntryArray folderEntries = sessionFolder.GetEntries();
        DirEntry sessionFile = folderEntries.Append();
        sessionFile.SetIsDirectory(false);
        sessionFile.SetHidden(true);
        sessionFile.SetName(session + ".ses");
        sessionFile.SetFileType(kSessionFileType);
        sessionFile.SetFileCreator(kSessionFileCreator);

        // The title VOBs of one title set (parts 2 to 9 after a part 1) make one session.
        uint64_t total = vob.GetSectors();
        if (DvdVOBPart(name) == '1') {
            while (i + 1 < count) {
                const DirEntry next = entries.GetEntry(i + 1);
                const std::string nextName = DvdEntryName(next);
                if (!DvdIsVOBName(nextName) || DvdVOBPart(nextName) < '2' || DvdVOBPart(nextName) > '9')
                    break;
                total += next.GetSectors();
                ++i;
            }
        }
        // The map's own bound from the plan, the sector rule as the least: a map grows with pictures
        // and VOBUs, which a low bit rate packs into few sectors.
        uint32_t sectors = SessionFileSectors(total);
        if (volume_) {
            if (const DomainContent* domain = DvdDomainOfVOB(*volume_, name))
                sectors = std::max(sectors, SessionMapSectors(DvdMapCounts(*domain)));
        }
        sessionFile.SetSectors(sectors);
        std::string sessionPath;
        vob.SetMpegMapPath(sessionFile.GetPath(sessionPath));

        SFEditor stream = project.GetOrAddSessionFile(session);
        stream.SetSFType(static_cast<DravelCore::SFType>(kDvdStreamFileType));
        NodePtr scratch(new AVTree(InternName("SessionFileRef")));
        FileRef reference(scratch->AsMultiNode());
        reference.SetPathText(JoinPath(JoinPath("Sources", session), session + ".ses"));
        stream.SetSessionFileRef(reference);
        discFiles[name] = session;
    }
}

void DVDFormatter::PrepareProject(DREditor& project, FileDescriptor& folder) {
    if (!MakeJacketPictures(project)) return;
    ReplaceRootFolderEntry(folder, "JACKET_P", ProjectFolders::Project(project).GetChild("JACKET_P"));
}

void DVDFormatter::GetFormatFolders(std::set<std::string>& folders) {
    folders.clear();
    folders.insert(VolumeLayoutNames::kVideoFolder);
    folders.insert(VolumeLayoutNames::kAudioFolder);
}

CountedPtr<rt_stream> DVDFormatter::OpenWrittenVOB(CVolumeNode& volume, const std::string& name,
                                                   uint32_t sectors) const {
    // The NAV packs carry the ADP_ID flag; sector headers change every sector.
    if (writtenADPFlag_ < 0 || writtenADPFlag_ != volume.ADPFlag() || volume.EncryptionStatus() == 1 ||
        !DvdIsVOBName(name))
        return CountedPtr<rt_stream>();
    try {
        FileSpec file(JoinPath(volume.VideoTSPath(), name));
        if (!file.Exists() || file.IsFolder() || file.GetSize() != uint64_t{sectors} * kDvdSectorBytes)
            return CountedPtr<rt_stream>();
        CountedPtr<rt_stream> stream(new universal_file_rt_stream(&file, kFileStreamRead));
        if (stream->GetError() == 0) return stream;
    } catch (const KV_X&) {
        // A file that cannot be read now is made again.
    }
    return CountedPtr<rt_stream>();
}

void DVDFormatter::GetFormatFileStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value) {
    CVolumeNode& volume = CurrentVolume();
    const std::string name = DvdEntryName(entry);
    if (value == 0) {
        out = OpenWrittenVOB(volume, name, entry.GetSectors());
        if (out.Get() != nullptr) return;
    }
    CountedPtr<rt_stream> writer = OpenVIDEOTSStream(volume, name, value != 0);
    if (dynamic_cast<const dvd_writer_rt_stream*>(writer.Get()) == nullptr) {
        out = writer;
        return;
    }
    out = CountedPtr<rt_stream>(new DvdNotedStream(writer, streamFailure_));
}

void DVDFormatter::RemoveMadeFolders() {
    for (const std::string& path : madeFolders_) RemoveFolderIfEmpty(path);
    madeFolders_.clear();
}

std::exception_ptr DVDFormatter::TakeStreamFailure() {
    std::exception_ptr failure = *streamFailure_;
    *streamFailure_ = nullptr;
    return failure;
}

bool DVDFormatter::IsOnDisc(const FileSpec& file, FileDescriptor& folder) {
    DirEntry root;
    folder.GetDirEntry(root);
    DirEntry videoTS;
    if (!root.LookupEntry(VolumeLayoutNames::kVideoFolder, videoTS, true)) return false;
    const std::string path = file.GetPath();
    DirEntryArray entries = videoTS.GetEntries();
    for (uint32_t i = 0; i < entries.GetChildCount(); ++i) {
        const DirEntry entry = entries.GetEntry(i);
        const std::string original = entry.GetOriginalName();
        if (!entry.GetExistsOnTarget() || !entry.GetSkipExtent() || original.empty()) continue;
        if (DvdParentOf(original) + DvdEntryName(entry) == path) return true;
    }
    return false;
}

std::string DVDFormatter::GetDiscKindName() {
    static const std::string kind = "DVD";
    return kind;
}

void DVDFormatter::CollectSources(FileDescriptor& folder, const FileSpec& volumeRoot,
                                  const std::string& basePath, DREditorMacros::DRCollector* collector) {
    if (collector == nullptr) return;
    const FileSpec& root = volumeRoot;
    QSE_VOLUME volume;
    root.GetVolume(volume);
    uint32_t partitionStart = 0;
    if (const int32_t error = volume.GetPartitionStart(&partitionStart)) ThrowFileError(error, root);
    const FileSpec discFolder = root.GetChild(VolumeLayoutNames::kVideoFolder);
    if (!discFolder.Exists() || !discFolder.IsFolder()) return;

    DirEntry imageRoot;
    folder.GetDirEntry(imageRoot);
    DirEntry videoTS;
    if (!imageRoot.LookupEntry(VolumeLayoutNames::kVideoFolder, videoTS, true)) {
        videoTS = imageRoot.GetEntries().Append();
        videoTS.SetName(VolumeLayoutNames::kVideoFolder);
        videoTS.SetIsDirectory(true);
    }
    std::string imagePath;
    videoTS.GetPath(imagePath);
    DirEntryArray entries = videoTS.GetEntries();
    const DREditorMacros::PathSet& used = collector->GetPaths();
    std::vector<FileSpec> batch;
    for (int32_t cursor = 0;;) {
        int32_t count = kDvdExistingBatch;
        discFolder.GetEntries(batch, cursor, count);
        for (int32_t i = 0; i < count; ++i) {
            const FileSpec& file = batch[static_cast<size_t>(i)];
            if (file.IsFolder() || CompareNoCase(file.GetExtension(), "vob") != 0) continue;
            const std::string name = file.GetName();
            // The file as the project names it (a disc volume's own entries have no path text).
            std::string joined = basePath;
            if (!joined.empty() && joined.back() != '\\') joined += '\\';
            joined += imagePath + '\\' + name;
            const std::string path = FileSpec(joined).GetPathNoThrow();
            DirEntry existing;
            if (entries.Lookup(name, existing, true)) {
                DebugStream() << "Entry already exists: " << path << std::endl;
                ThrowTesmarMessageWithContext(DvdFormatterMessage(kDvdInternalError), path);
            }
            if (used.count(path) == 0) continue;
            DirEntry entry = entries.Append();
            entry.SetName(name);
            entry.SetOriginalName(path);
            entry.SetIsDirectory(false);
            entry.SetExtent(static_cast<uint32_t>(file.GetMediaByteLocation() / kDvdSectorBytes) +
                            partitionStart);
            entry.SetSectorSize(static_cast<uint32_t>(kDvdSectorBytes));
            entry.SetSectors(static_cast<uint32_t>(file.GetSize() / kDvdSectorBytes));
            entry.SetCreationDate(static_cast<uint32_t>(file.GetCreationDate()));
            entry.SetModifiedDate(static_cast<uint32_t>(file.GetModifiedDate()));
            entry.SetExistsOnTarget(true);
        }
        if (count < kDvdExistingBatch) break;
    }
}

void DVDFormatter::QuerySourceHandling(FileDescriptor& folder, const FileSpec& sources, bool rename,
                                       DREditorMacros::DRCollector* /*collector*/,
                                       DREditorMacros::DRMoverBase* mover, uint8_t& handling) {
    handling = 0;
    if (mover == nullptr || mover->GetMoves() == nullptr) return;
    DREditorMacros::MoveTable& moves = *mover->GetMoves();
    DirEntry imageRoot;
    folder.GetDirEntry(imageRoot);
    DirEntry videoTS;
    if (!imageRoot.LookupEntry(VolumeLayoutNames::kVideoFolder, videoTS, true)) return;
    // A file leaving the disc is copied into `sources`, below its original folders.
    const auto relocate = [&](const std::string& original) {
        const std::string destination = DREditorMacros::EnsureMirrorFolder(sources, original);
        moves[original] = destination + '\\' + GetFileNameTruncated(original, kDvdNameLength);
    };
    DirEntryArray entries = videoTS.GetEntries();
    for (uint32_t i = 0; i < entries.GetChildCount(); ++i) {
        const DirEntry entry = entries.GetEntry(i);
        const std::string original = entry.GetOriginalName();
        if (!entry.GetExistsOnTarget() || original.empty() || moves.count(original) != 0) continue;
        const std::string name = DvdEntryName(entry);
        if (entry.GetSkipExtent() && rename) {
            if (name != GetFileNameTruncated(original, kDvdNameLength)) {
                moves[original] = DvdParentOf(original) + name;
                handling = 1;
            }
            continue;
        }
        relocate(original);
    }
    // The disc's files the plan took out of the folder: the build overwrites them where they lie.
    for (const std::string& original : unplannedDiscFiles_) {
        if (!original.empty() && moves.count(original) == 0) relocate(original);
    }
}

} // namespace Image
