// The imager: sources, formatter, directory tree and UDF layout; the target; the copies.
#include "dvd/image/Imager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/BuildLogs.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/FileCache.h"
#include "dvd/image/ImageCapacity.h"
#include "dvd/image/ImageServices.h"
#include "dvd/image/MovedFileList.h"
#include "dvd/image/TreeScanner.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/formatters/CDFormatter.h"
#include "dvd/image/formatters/DVDFormatter.h"
#include "dvd/image/formatters/Formatter.h"
#include "dvd/image/placement/ExtentAllocator.h"
#include "dvd/image/targets/ADPIDTarget.h"
#include "dvd/image/targets/DDPTarget.h"
#include "dvd/image/targets/DVDRMasterTarget.h"
#include "dvd/image/targets/DeviceTarget.h"
#include "dvd/image/targets/DummyTarget.h"
#include "dvd/image/targets/MtFujiTarget.h"
#include "dvd/image/targets/OstrelCDTarget.h"
#include "dvd/image/targets/OstrelTarget.h"
#include "dvd/image/targets/PhysicalTarget.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/image/udf/ImageFileSystems.h"
#include "dvd/image/udf/UDFBuilder.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/FeatureSet.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/InquiryText.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/SenseTexts.h"

namespace Image {

namespace {

// Ring of the file and folder targets, and of the dummy target.
constexpr int32_t kImagerPathRingBytes = 0x280000;
constexpr int32_t kImagerDummyRingBytes = 40960;
// First physical sector of a physical image.
constexpr int32_t kImagerPhysicalStart = 0x22000;
// Bytes copied from an image file at a time (rounded down to whole units).
constexpr int64_t kImagerCopyBytes = 0x140000;
// Copy counts of the automation switches.
constexpr uint32_t kImagerAutomatedCopies = 20;
// Ceiling for a count read from a marker file; the copy count of the sink itself is not cut by it.
constexpr uint32_t kImagerMostCopies = 999;

// Rings of the recorder targets: the MMC recorder's, and the cutting master's and the tape's of a
// selected device.
constexpr int32_t kImagerRecorderRingBytes = 0x800000;
constexpr int32_t kImagerMasterRingBytes = 0x280000;
// The tape's ring of a build: whole blocks of 16 sectors, as many as fit in 0x1FFFF bytes and one.
constexpr int32_t kImagerTapeBlockSectors = 16;
constexpr int32_t kImagerTapeRingSpan = 0x1FFFF;
// Entries read from a folder of a source image at a time; its sectors' size.
constexpr int32_t kImagerEntriesPerRead = 20;
constexpr uint64_t kImagerSectorBytes = 2048;
// Pause between two probe rounds of a device search.
constexpr uint32_t kImagerProbePauseMs = 1000;

// Inquiry device types (byte 0 & 0x7f) of the target choice.
constexpr uint8_t kInquiryTypeMask = 0x7f;
constexpr uint8_t kInquiryTypeSequential = 1;
constexpr uint8_t kInquiryTypeWorm = 4;
constexpr uint8_t kInquiryTypeCdDvd = 5;
constexpr uint8_t kInquiryTypeModuleDvd = 64;

// Profiles of an MMC DVD recorder: CD-R, CD-RW, DVD-R, DVD-RAM, DVD-RW restricted overwrite and
// sequential, DVD+RW, DVD+R.
constexpr std::initializer_list<uint16_t> kImagerFujiProfiles = {0x09, 0x0A, 0x11, 0x12,
                                                                 0x13, 0x14, 0x1A, 0x1B};
// This list and the next two set the support flags of a found device in SearchDevices, while the
// longer list above decides whether a drive counts as an MMC recorder. 0x13 stands in that one
// alone, so a drive offering just 0x13 is an MMC recorder without the DVD-R flag.
constexpr std::initializer_list<uint16_t> kImagerDvdRProfiles = {0x11, 0x12, 0x14, 0x1A, 0x1B};
constexpr std::initializer_list<uint16_t> kImagerDvdPlusRwProfiles = {0x1A};
constexpr std::initializer_list<uint16_t> kImagerCdRProfiles = {0x09, 0x0A};

// Device states: held by another application; what counts as settled after an identification.
constexpr uint32_t kImagerDeviceBusy = 7;

constexpr int32_t kImagerNextCopyPrompt = -27230;
// "User cancel": no failure to explain.
constexpr int32_t kImagerUserCancel = -19012;
// Progress messages ('HLer').
constexpr int32_t kImagerValidatingMedia = -1001;
constexpr int32_t kImagerPreroll = -1002;
constexpr int32_t kImagerPostroll = -1003;
constexpr int32_t kImagerBuildingMap = -1014;
constexpr int32_t kImagerWritingImageFile = -1015;
constexpr int32_t kImagerWritingFile = -1037;
constexpr int32_t kImagerCompleted = -1059;
constexpr int32_t kImagerUnknownApplication = -1061;
constexpr int32_t kImagerTesmarApplication = -1062;

const TesmarMessage& BuilderMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, code);
}

// The noreturn mark lets a function such as CreateFormatter end a branch with this call and return
// no value there.
[[noreturn]] void ThrowInternalError() {
    ThrowTesmarMessage(BuilderMessage(targetmessages::kInternalSoftwareError));
}

// One line of the debug log when it is open.
__attribute__((format(printf, 1, 2))) void ImagerLog(const char* format, ...) {
    std::FILE* log = GetDebugLogFile();
    // Leaves before va_start, so no va_end is owed when the log is closed.
    if (log == nullptr) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(log, format, arguments);
    va_end(arguments);
    LogMarkEnd();
}

const char* TrueOrFalse(bool value) {
    return value ? "TRUE" : "FALSE";
}

// States 1, 2, 4 and 5 end the probing of a device in ProbeTargets; any other state, such as 0 or
// busy (7), asks for another round.
bool IsSettled(uint32_t deviceState) {
    return deviceState == 1 || deviceState == 2 || deviceState == 4 || deviceState == 5;
}

// A block device at the address; KV_X 'KVer' 1 when none is made. Opening errors pass on.
std::unique_ptr<block_device::device> OpenBlockDevice(const block_device::device_address& address) {
    std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(address);
    if (!device) ThrowKVErr(kErrOutOfMemory);
    return device;
}

// A recorder over the device's address and inquiry data; sends nothing.
std::unique_ptr<mt_fuji_recorder> RecorderOf(block_device::device& device) {
    return std::make_unique<mt_fuji_recorder>(*device.GetAddress(), device.GetInquiry());
}

// The first decimal number of the text (leading blanks skipped); false when it starts with none.
// Digits beyond what the copy rules need are read as "very many".
bool ParseCount(const std::string& text, uint32_t& out) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    // Returns before `out` is touched, so the caller keeps the count it passed in. A sign is not a
    // digit: "-3" and "+3" are refused like plain text.
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        // The cap is applied after each digit, so the value is at most 1,000,000 before the next
        // multiplication and a text of any length cannot overflow: "12345678" reaches 1234567, is
        // cut to 1000000 and stays there.
        value = std::min<uint64_t>(value * 10 + uint64_t(text[at] - '0'), 1000000);
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// The first bytes of a small marker file; "" when it cannot be read.
std::string ReadMarker(FileSpec file) {
    // The FileSpec is taken by value because the stream constructor gets a pointer to a changeable
    // one. A failure becomes an empty text, which ParseCount refuses: an unreadable marker still
    // switches the automation on but brings no count.
    try {
        universal_file_rt_stream stream(&file, kFileStreamRead);
        char buffer[64] = {};
        uint32_t got = 0;
        if (stream.Read(buffer, sizeof buffer, &got) != 0) return std::string();
        // Built from the byte count, since a marker that fills all 64 bytes leaves no terminating
        // zero in the buffer.
        return std::string(buffer, got);
    } catch (const KV_X&) {
        return std::string();
    }
}

} // namespace

// compare cuts its range at the end of the text, so a text shorter than the prefix compares
// unequal instead of throwing. An empty prefix matches every text.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Answers from the flag kept on the device object when that is 0 or 1; any other value means the
// drive has not been asked yet. Both answers are stored on the object, so later calls with the
// same one skip the query.
bool IsMtFujiDevice(block_device::device& device) {
    const int32_t known = device.GetFujiFlag();
    if (known == 0 || known == 1) {
        ImagerLog(known == 1 ? "Assuming fuji device\n" : "Assuming NOT fuji device\n");
        return known == 1;
    }
    std::unique_ptr<mt_fuji_recorder> recorder = RecorderOf(device);
    if (!recorder->IsMMCDrive()) {
        ImagerLog("Is Fuji set to 0\n");
        device.SetFujiFlag(0);
        return false;
    }
    ImagerLog("Is Fuji set to 1\n");
    // The answer given now is the one every later call gives: a drive that answers GET
    // CONFIGURATION but lists none of the recorder profiles is not taken for an MMC recorder later.
    const bool listed = block_device::ProfileListHolds(recorder.get(), kImagerFujiProfiles);
    device.SetFujiFlag(listed ? 1 : 0);
    return listed;
}

// Sorts a device by its inquiry type first and asks the drive itself where the type leaves the
// choice open. The result selects the target class in CreateDeviceTarget, SelectTarget and
// ProbeTargets, so a new kind has to be handled in all three.
int ClassifyDevice(block_device::device& device) {
    const uint8_t* inquiry = device.GetInquiry();
    // The mask drops bit 7 alone. The module type 64 (0x40) needs bit 6, so the five-bit mask of
    // the standard SCSI device type would turn it into 0 and lose the device.
    switch (inquiry[0] & kInquiryTypeMask) {
    case kInquiryTypeSequential: {
        // The product name takes bytes 16 to 31 of the inquiry data and has no terminating zero,
        // so the length is given. A sequential device whose product name does not begin with "DLT"
        // is unusable here.
        const std::string product(reinterpret_cast<const char*>(inquiry) + 16, 16);
        return StartsWith(product, "DLT") ? kDeviceTape : kDeviceUnusable;
    }
    case kInquiryTypeWorm:
    case kInquiryTypeCdDvd:
        // The order decides for a drive that would pass more than one test: the MMC recorder comes
        // before the module DVD writer, and that before the module CD writer.
        if (IsMtFujiDevice(device)) return kDeviceMmcDvd;
        if (block_device::IsModuleWriter(device)) return kDeviceModuleDvd;
        if (block_device::IsModuleCDWriter(device)) return kDeviceModuleCd;
        return kDeviceUnusable;
    case kInquiryTypeModuleDvd:
        return kDeviceModuleDvd;
    default:
        // A device of any other type can still be a module CD writer, so that test is made before
        // it is given up.
        return block_device::IsModuleCDWriter(device) ? kDeviceModuleCd : kDeviceUnusable;
    }
}

// The flavor is not the project type: 2 makes the VCD target and 3 the SVCD target. The transport
// is checked before the flavor, and each unsupported combination throws, so the caller gets a
// target or an exception but no null pointer.
std::unique_ptr<ImageTarget> CreateFileSetTarget(int flavor, const ImageSink& sink,
                                                 block_device::device& device, TesmarStatus* status,
                                                 const FileSpec& folder, DirEntry& directory,
                                                 int32_t ringBytes) {
    if (block_device::GetTransportKind(device) != block_device::kTransportOstrel)
        throw block_device::text_exception("Unknown VCD Xpt!");
    switch (flavor) {
    case 2:
        return std::make_unique<OstrelVCDTarget>(sink, folder, directory, device, status, ringBytes);
    case 3:
        return std::make_unique<OstrelSVCDTarget>(sink, folder, directory, device, status, ringBytes);
    default:
        throw block_device::text_exception("Unknown FileSet flavor!");
    }
}

// Picks the class by transport and then by disc kind. The IMAPI transport has a DVD target here
// but no CD-ROM one, so that pair throws like an unknown transport does; a returned pointer is not
// null.
std::unique_ptr<ImageTarget> CreateDataDiscTarget(bool cdRom, const ImageSink& sink,
                                                  block_device::device& device, TesmarStatus* status) {
    switch (block_device::GetTransportKind(device)) {
    case block_device::kTransportOstrel:
        if (cdRom) return std::make_unique<OstrelCDRomTarget>(sink, device, status);
        return std::make_unique<OstrelTarget>(sink, device, status);
    case block_device::kTransportImapi:
        if (cdRom) throw block_device::text_exception("ImapiCDRomTarget Implementation?");
        return std::make_unique<ImapiTarget>(sink, device, status);
    default:
        throw block_device::text_exception("Unknown FS flavor!");
    }
}

// `volume` is assigned on success alone and keeps its old value when false comes back. A device
// without a usable drive letter gives false, which set_exclusive_access takes as "no volume to
// lock" and not as an error.
bool OpenDriveVolume(const DeviceInfoEditorBase& device, QSE_VOLUME& volume) {
    const char letter = DriveLetterOfName(device.GetDriveName());
    if (letter == 0) return false;
    // The volume is looked up by letter and colon, for example "R:", without a backslash.
    const char name[] = {letter, ':', '\0'};
    QSE_SERVER server(0);
    QSE_VOLUME found;
    if (server.lookupVolumeByName(found, name, false, false) != 0 || found.empty()) return false;
    volume = found;
    return true;
}

// The order matters: status_ has to be chosen before the builder is made, because the builder
// receives it together with this object, whose GetStream supplies the contents of generated and
// cached entries.
image::image(const ImageScript& script, TesmarStatus* status) {
    ownStatus_ = std::make_unique<TesmarStatus>();
    status_ = status != nullptr ? status : ownStatus_.get();
    script_ = std::make_unique<ImageScript>(script);
    builder_ = std::make_unique<UDFBuilder>(status_, this);
    if (!builder_ || !ownStatus_ || !script_) ThrowKVErr(kErrOutOfMemory);
    if (!script_->IsValid()) ThrowInternalError();
    // A file of the disk goes straight from its file into the target's files where the target can
    // take it so (an image file, a folder), never through the image's stream.
    builder_->SetFilePlacer([this](int64_t position, universal_file_rt_stream& file, int64_t bytes) {
        // target_ is looked up at each call and not captured, because Build makes a new target for
        // every copy. False sends the file through the image's stream instead.
        return target_ != nullptr && target_->PlaceFile(position, file, bytes);
    });
}

image::~image() {
    formatter_.reset();
    plannedFormatter_.reset();
    plannedTree_ = NodePtr();
    // The recorder is given back while target_ and script_ still exist, since set_exclusive_access
    // reads both.
    if (script_ && script_->IsValid()) {
        try {
            set_exclusive_access(false);
        } catch (...) { // a destructor reports nothing
        }
    }
    movedFiles_.reset();
    collectedNames_.clear();
    fileCache_.reset();
    workingTree_ = NodePtr();
    projectTree_ = NodePtr();
    directoryTree_ = NodePtr();
    // The target reads the package and may hold the recorder: it goes first.
    target_.reset();
    package_.reset();
    device_.reset();
    script_.reset();
    // The builder was given status_, which may point to ownStatus_, so it goes before that object.
    builder_.reset();
    ownStatus_.reset();
}

// The size is read from the script at each call and not kept here, so it follows every new layout.
// FitImageToDisc depends on this when it lays the image out a second time.
int64_t image::GetTransferBytes() const {
    ImageInfo info;
    script_->GetInfo(info);
    return static_cast<int64_t>(info.GetTransferByteCount());
}

int64_t image::GetFirstLayerBytes() const {
    ImageInfo info;
    script_->GetInfo(info);
    // Both factors are widened before they are multiplied: 2,295,104 sectors of 2048 bytes are
    // 4,700,372,992 bytes, more than 32 bits hold.
    return int64_t(info.GetSectorSize()) * int64_t(info.GetFirstLayerSectorCount());
}

int32_t image::GetSectorSize() const {
    ImageInfo info;
    script_->GetInfo(info);
    return static_cast<int32_t>(info.GetSectorSize());
}

uint32_t image::GetMetaDataStartSector() const {
    ImageInfo info;
    script_->GetInfo(info);
    return info.GetMetaDataStartSector();
}

// Gives an editor on the directory tree, so entries appended through it stay in directoryTree_.
// The tree is its own document root and records no undo. Before a tree is made the result is an
// empty entry.
DirEntry image::GetDirectoryRoot() const {
    if (!directoryTree_) return DirEntry();
    return DirEntryInfo(EditorLocator{directoryTree_->AsMultiNode(), directoryTree_->AsMultiNode(),
                                      AVUndoAccessor(), nullptr});
}

void image::CheckCancel() {
    status_->CheckCancel();
}

void image::ShowMessage(int32_t code) {
    status_->SetMessage(targetmessages::ImagerProgress(code));
}

// Project type 0 is DVD, 1 SVCD and 2 VCD. An unknown type throws, so the result is not null.
std::unique_ptr<Formatter> image::CreateFormatter(uint32_t projectType) {
    switch (projectType) {
    case 0:
        return std::make_unique<DVDFormatter>(status_);
    case 1:
        return std::make_unique<SVCDFormatter>(status_);
    case 2:
        return std::make_unique<VCDFormatter>(status_);
    default:
        ThrowInternalError();
    }
}

// Finish calls this before Build replaces the target, so the target of the previous copy does the
// waiting. With a target that is not a DeviceTarget, or with none, it returns at once. The answer
// of the wait is dropped; Finish checks for a cancel right after it.
void image::WaitForNextMedium(const TesmarMessage& prompt) {
    if (auto* deviceTarget = dynamic_cast<DeviceTarget*>(target_.get()); deviceTarget != nullptr)
        (void)deviceTarget->WaitForMedia(prompt);
}

// Gives the project an authoring folder stands for. Without a file reference that is the running
// project itself, so a caller that wants to change it must copy it first, as Prepare does;
// otherwise the project file is opened into a new tree.
DREditor image::LoadProject(FileDescriptor& folder) {
    FileRef reference;
    if (folder.GetFileRef(reference).IsEmpty()) {
        // The running project: the project tree the script belongs to.
        try {
            return GetDREditor(*script_);
        } catch (const std::exception&) {
            ThrowKVErr(kErrOutOfMemory); // a script outside any project names none
        }
    }
    FileSpec file;
    folder.GetFileSpec(file, FileSpec());
    // The tree is kept in the member because the returned editor works on its node after this
    // function has ended.
    projectTree_ = NodePtr(new AVTree(InternName("DR")));
    ProjectFile::Open(*projectTree_->AsMultiNode(), file, EngineTempFolder::Get(GetTempFolderSpec()),
                      AVUndoAccessor());
    return DREditor(projectTree_->AsMultiNode(), AVUndoAccessor());
}

// Takes over a formatter that has already planned the project, with a hold on that project's tree.
// The two belong together, so a missing one is refused. Prepare uses them when it meets an
// authoring folder without edit-on-disc, and moves both out, so a plan serves one Prepare.
void image::UsePlannedFormatter(std::unique_ptr<Formatter> formatter, const DREditor& project) {
    if (!formatter || project.GetNode() == nullptr) ThrowInternalError();
    plannedFormatter_ = std::move(formatter);
    plannedTree_ = NodePtr(project.GetNode());
}

// Runs everything that must be settled before a target exists: project and formatter, archive,
// directory tree and layout, the check against the disc, and the file cache. Each step reads what
// the one before it left in the script, the working tree or the directory tree, so they cannot
// change places.
void image::Prepare() {
    // The tree and the cache of an earlier run go first; the cached locations of one layout mean
    // nothing in another.
    directoryTree_ = NodePtr();
    fileCache_.reset();
    // Checkpoint "script0.avt": the debug dump writes nothing.
    ImageSource source;
    script_->GetSource(source);
    if (source.HasFile()) {
        FileSpec imageFile;
        source.GetFileSpec(imageFile, FileSpec());
        // An existing image file needs no project, tree or layout, so working tree and formatter
        // stay unset on this path.
        if (imageFile.IsSet() && imageFile.Exists()) return; // Finish copies the file
    }
    ImageFolders folders;
    source.GetFolders(folders);
    FileDescriptor authoring;
    for (FileDescriptor folder : folders) {
        // Folders without a project are passed over here; LayOutImage scans them together with the
        // project's folder.
        if (!folder.GetIsAuthoringScript()) continue;
        authoring = folder;
        ImageOptions options;
        script_->GetOptions(options);
        // With edit-on-disc a ready plan cannot be used: CollectEditOnDisc has to work on the
        // project before FormatProject plans it.
        if (plannedFormatter_ && options.GetEditOnDisk() == 0) {
            // Planned already: the plan and the project it planned serve the image.
            workingTree_ = std::move(plannedTree_);
            formatter_ = std::move(plannedFormatter_);
            DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
            working.SetTempFolder(ProjectFolders::Temp(working));
        } else {
            DREditor loaded = LoadProject(folder);
            // The loaded project may be the running one, so its tree is assigned to a new one and
            // the formatter's changes go there.
            workingTree_ = NodePtr(new AVTree(InternName("DR")));
            DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
            working.AssignTree(loaded.GetNode());
            working.SetProjectFile(loaded.GetProjectFile());
            working.SetTempFolder(ProjectFolders::Temp(loaded));
            formatter_ = CreateFormatter(static_cast<uint32_t>(working.GetProjectType()));
            if (!formatter_) ThrowKVErr(kErrOutOfMemory);
            ImageSink sink;
            script_->GetSink(sink);
            // Must come before FormatProject, so that the plan already takes in what is collected
            // from the disc.
            if (options.GetEditOnDisk() != 0) CollectEditOnDisc(folder, working);
            FormatProject(working, sink, folder);
        }
        DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
        // An (S)VCD build recorded where its control files, segments and tracks lie on the disc:
        // the image places them there.
        const uint32_t projectType = static_cast<uint32_t>(working.GetProjectType());
        if (projectType == 1 || projectType == 2) {
            SVCDEditor recorded = working.GetSVCD();
            builder_->SetRecordedCDAddresses(ReadRecordedCDAddresses(recorded));
        }
        // The script takes the project's settings over after formatting, because the layout
        // further down works from the script.
        script_->SetFromProject(working, 0);
        ImageAdditions additions;
        script_->GetAdditions(additions);
        formatter_->SetImageAdditions(additions);
        MoveEditOnDiscFiles(folder, working);
        FileSpec temporary;
        options.GetTempDirectory(temporary, FileSpec());
        // Without a folder of the options' own, the archive is assembled in the project's temporary
        // folder: its working folder has one fixed name, and a build removes what that folder holds,
        // so in the system's temporary folder, which every process of the user shares, two builds at
        // once would delete each other's working files.
        if (!temporary.IsSet()) temporary = working.GetTempFolder();
        // The archive relinks and strips a copy of its own; the working copy stays the project the
        // formatter planned and writes.
        NodePtr archiveTree(new AVTree(InternName("DR")));
        DREditor archived(archiveTree->AsMultiNode(), AVUndoAccessor());
        archived.AssignTree(working.GetNode());
        archived.SetProjectFile(working.GetProjectFile());
        archived.SetTempFolder(working.GetTempFolder());
        formatter_->AddProjectArchive(archived, temporary, folder);
        archived.ClearSessionFileCache();
        working.ClearSessionFileCache();
        // The jacket pictures of a DVD project join the image beside VIDEO_TS.
        formatter_->PrepareProject(working, folder);
        // Clears the progress left by the planning before the directory map is built.
        status_->SetTotal(0);
        break; // one project per image
    }
    ShowMessage(kImagerBuildingMap);
    LayOutImage(folders);
    // Needs the sizes of the layout just made. It may drop the archive and lay the image out
    // again, so nothing before this point may keep positions from the first layout.
    if (workingTree_ && formatter_) FitImageToDisc(authoring, folders);
    DirEntry root = GetDirectoryRoot();
    // The layer break and the sector size are final only now, after a possible second layout. They
    // go into the project before CompletePlan, which finishes the formatter's plan with them in
    // place.
    if (workingTree_) {
        DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
        VolInfoEditor volume = working.GetVolInfo();
        volume.SetLayer1StartByte(static_cast<uint64_t>(GetFirstLayerBytes()));
        volume.SetSectorSize(static_cast<uint32_t>(GetSectorSize()));
        if (formatter_) formatter_->CompletePlan();
    }
    ImageSink sink;
    script_->GetSink(sink);
    // The cache serves device writes; a file or folder sink reads its sources directly.
    if (!sink.HasPathName()) CreateFileCache();
}

// Gathers the small files of the laid-out image in one temporary file. The folder comes from the
// options, or else is the general temporary folder.
void image::CreateFileCache() {
    ImageOptions options;
    script_->GetOptions(options);
    FileSpec folder;
    if (options.HasTempDirectory()) options.GetTempDirectory(folder, FileSpec());
    if (!folder.IsSet()) folder = GetTempFolderSpec();
    // A missing folder is no error: without a cache, GetStream goes on to the formatter.
    if (!folder.Exists() || !builder_) return;
    fileCache_ = std::make_unique<FileCache>(status_);
    // The builder has this list only after LayOutImage. FileCache takes the forks of 1 to 131,071
    // bytes from it and leaves the larger ones in their files.
    std::vector<DirEntryInfo> files = builder_->GetPlacedFiles();
    fileCache_->Build(files, folder);
}

// Makes a new directory tree each time, so a second layout, after the archive was removed, carries
// no entry or position over from the first.
void image::LayOutImage(ImageFolders& folders) {
    directoryTree_ = NodePtr(new AVTree(InternName("DirEntry")));
    DirEntry root = GetDirectoryRoot();
    {
        // The scanner is destroyed at the end of this block, before the builder lays out the tree
        // it filled.
        TreeScanner scanner(root, status_, 1);
        scanner.ScanSources(folders);
    }
    if (const int32_t error = builder_->layoutImage(root, *script_)) ThrowDVDErr(error);
}

// Compares the laid-out image with the disc and, when it is too large, tries again without the
// project archive. It ends with an image that fits or with an exception; in the second case the
// folders the formatter made are removed first.
void image::FitImageToDisc(FileDescriptor& folder, ImageFolders& folders) {
    DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
    if (static_cast<uint32_t>(working.GetProjectType()) != 0) return; // a CD formatter checks its own
    ImageSink sink;
    script_->GetSink(sink);
    const uint64_t disc = BuildDiscSectors(working, sink);
    // A function and not a value, because the size is needed twice: for the first layout and again
    // after the second one. A sector size of 0 gives 0 sectors instead of a division by zero.
    const auto imageSectors = [this] {
        const int64_t unit = GetSectorSize();
        return unit > 0 ? uint64_t(GetTransferBytes() / unit) : 0;
    };
    const uint64_t whole = imageSectors();
    // An image of exactly the disc's size fits: 2,295,104 sectors pass on a disc of 2,295,104.
    if (whole <= disc) return;
    const std::string room = "; the disc holds " + GroupedCount(disc);
    DirEntry root = GetDirectoryRoot();
    const uint64_t archive = ArchiveSectors(root);
    // Nothing can be dropped when the archive takes no sectors or when Prepare met no authoring
    // folder to remove it from.
    if (archive == 0 || !folder.IsValid()) {
        // Comes before the refusal, since RefuseImageTooLarge does not return.
        formatter_->RemoveMadeFolders();
        RefuseImageTooLarge("the image takes " + GroupedCount(whole) + " sectors of 2048 bytes" + room);
    }
    // The archive is what a disc can do without: the disc is made without it, as "dont.add.egg"
    // leaves it out, when the rest fits.
    formatter_->RemoveProjectArchive(folder);
    // The first layout still counts and places the archive's files, so tree and positions have to
    // be made anew once it is gone.
    LayOutImage(folders);
    // The texts give the archive's share as the difference of the two layouts and not as
    // ArchiveSectors, so whatever the layout adds for it is counted too: 2,400,000 sectors with it
    // and 2,200,000 without make 200,000.
    const uint64_t without = imageSectors();
    if (without > disc) {
        formatter_->RemoveMadeFolders();
        RefuseImageTooLarge(
            "the image takes " + GroupedCount(without) +
            " sectors of 2048 bytes even without the project archive \"Velmarin\" (which would add " +
            GroupedCount(whole - without) + ")" + room);
    }
    DebugLogLevel log(1);
    log.Write(1, true,
              "The project archive \"Velmarin\" is left out of the image: with it the image would take " +
                  GroupedCount(whole) + " sectors of 2048 bytes (" + GroupedCount(whole - without) +
                  " of them the archive's), without it " + GroupedCount(without) + room + "\n");
}

// Makes the target for one copy and begins the image on it. It needs the sizes the layout left in
// the script, or those of the source image, so it follows Prepare; Finish calls it again for each
// further copy.
void image::Build() {
    // The target may still read the package and the device, so it is released before them.
    target_.reset();
    package_.reset();
    device_.reset();
    ImageSink sink;
    script_->GetSink(sink);
    // This marker is looked at before the sink, so it overrides a file, a folder and a recorder
    // alike.
    if (SupportFileExists("build_to_dummy_target")) {
        TesmarSimpleAlert alert;
        alert.Show("Writing to dummy target. To stop delete the file: \"build_to_dummy_target\"",
                   kAlertKindAlert, kAlertButtonsOk, 0, 0);
        target_ = std::make_unique<DummyTarget>(sink, nullptr, kImagerDummyRingBytes);
    } else if (sink.HasPathName()) {
        ImageOptions options;
        script_->GetOptions(options);
        if (formatter_) formatter_->SetForceADPIDBits(options.GetForceADPIDBits() ? 1 : 0);
        FileSpec path;
        sink.GetFileSpec(path);
        if (sink.GetIsFolder()) {
            target_ =
                std::make_unique<FolderTarget>(sink, path, GetDirectoryRoot(), status_, kImagerPathRingBytes);
        } else {
            target_ = std::make_unique<FileTarget>(sink, path, 0, status_, kImagerPathRingBytes);
        }
    } else {
        CreateDeviceTarget(sink);
    }
    // CreateDeviceTarget leaves target_ empty for a device it cannot record on; the build ends
    // here, before anything is locked or begun.
    if (!target_) ThrowKVErr(kErrOutOfMemory);
    if (sink.GetIsPhysical()) {
        // The physical target takes over the one just made and stands in its place, so the calls
        // below reach the destination through it.
        target_ = std::make_unique<PhysicalTarget>(sink, std::move(target_), status_, kImagerPhysicalStart);
    }
    // The lock is taken through target_, so it must follow the target's creation, and it comes
    // before BeginImage so that the recorder is already held when the image starts.
    set_exclusive_access(true);
    ShowMessage(kImagerValidatingMedia);
    target_->BeginImage(GetTransferBytes(), GetFirstLayerBytes(), GetSectorSize());
}

// Applies one marker file to the copy settings. It changes nothing when the file is absent and
// does not clear a flag, so the calls for the two markers add up.
void image::ReadAutomation(const char* name, uint32_t& copies, bool testCopies, bool& automated,
                           bool& testAfterFirst) {
    if (!SupportFileExists(name)) return;
    uint32_t count = copies;
    (void)ParseCount(ReadMarker(FindSupportFile(name)), count); // junk keeps the count
    // A count of 0 or 1 means the standard 20: the marker "5" gives 5 copies, "1" gives 20 and
    // "5000" gives 999. An empty marker keeps the count asked for, so 3 stays 3 and a single copy
    // becomes 20.
    copies = count <= 1 ? kImagerAutomatedCopies : std::min(count, kImagerMostCopies);
    automated = true;
    if (testCopies) testAfterFirst = true;
}

// Writes all copies. The first one goes to the target an earlier Build made and began; each later
// one waits for a new disc and builds its own target. Every copy then runs through Preroll, the
// writing and EndImage in that order, with a cancel check between the steps.
void image::Finish() {
    ImageSink sink;
    script_->GetSink(sink);
    DeviceInfo device;
    sink.GetDevice(device);
    const int32_t asked = static_cast<int32_t>(sink.GetCopies());
    // A file or folder is written once whatever the sink asks for, and a count of 0 or less
    // becomes 1 before it is made unsigned.
    uint32_t copies = sink.HasPathName() || asked <= 0 ? 1u : static_cast<uint32_t>(asked);
    AutomatedTestMode = false;
    bool automated = false;
    bool testAfterFirst = false;
    ReadAutomation("automate.test", copies, true, automated, testAfterFirst);
    // Read second, so its number wins when both markers exist, while the test mode set by
    // "automate.test" stays on.
    ReadAutomation("automate.write", copies, false, automated, testAfterFirst);
    if (automated) AutomatedTestMode = true;
    bool test = false;
    switch (static_cast<uint32_t>(device.GetIntest())) {
    case 0:
        break;
    case 1:
        test = true;
        break;
    case 2:
        test = true;
        // Copy 0 is the test run and the later ones take testAfterFirst, so one more is needed: 3
        // copies asked for become 4 passes, a test and then three recordings, unless
        // "automate.test" makes those tests as well.
        ++copies;
        break;
    default:
        break;
    }
    // Kept because the loop switches the setting on after each copy; the value the user chose is
    // put back after the last one.
    const bool eraseDisk = device.GetEraseDisk();
    ImageSource source;
    script_->GetSource(source);
    const bool fromImageFile = source.HasFile();
    for (uint32_t n = 0; n < copies; ++n) {
        if (n > 0) {
            WaitForNextMedium(
                targetmessages::Find(ImageBuilderMessages::kMediaPrompts, kImagerNextCopyPrompt));
            CheckCancel();
            // The test setting of the device counts for the first copy; from the second on the
            // marker file decides.
            test = testAfterFirst;
            status_->SetProgress(0);
            Build();
        }
        if (std::FILE* log = GetDebugLogFile()) {
            std::fprintf(log, "Building copy number %u", n);
            LogMarkEnd();
        }
        if (!target_) ThrowKVErr(kErrOutOfMemory);
        ShowMessage(kImagerPreroll);
        target_->Preroll(test ? 1 : 0, device.GetSpeed());
        CheckCancel();
        // The total is in bytes because the copy reports the write position of the target's stream
        // as progress.
        status_->SetTotal(GetTransferBytes());
        if (fromImageFile) {
            ShowMessage(kImagerWritingImageFile);
            CopyImageFile(target_->GetStream());
        } else {
            // Writing starts: the disc no longer holds the files where a restore would point.
            if (movedFiles_) movedFiles_->Forget();
            // A DVD-type image can consist of plain folders and then has no formatter; types 1 and
            // 2 are written with theirs.
            if (script_->GetProjectType() == 0 || formatter_) {
                DirEntry root = GetDirectoryRoot();
                try {
                    // The builder walks the tree and asks GetStream of this object for the entries
                    // that are streams, so the cache and the formatter must still be there.
                    builder_->writeImage(root, target_->GetStream());
                } catch (const KV_X& error) {
                    RaiseWriteFailure(error);
                }
            }
        }
        CheckCancel();
        ShowMessage(kImagerPostroll);
        try {
            // Closing can fail on the destination just as writing can, so its errors get the same
            // treatment.
            target_->EndImage();
        } catch (const KV_X& error) {
            RaiseWriteFailure(error);
        }
        CheckCancel();
        ShowMessage(kImagerCompleted);
        device.SetEraseDisk(true);
    }
    device.SetEraseDisk(eraseDisk);
}

// Chooses which exception leaves a failed write: the user's cancel unchanged, then a failure the
// formatter kept, then the error itself or, for a destination error, one that names the
// destination. The plain throw statements raise the exception being handled again, so this may be
// called from inside a catch block only.
void image::RaiseWriteFailure(const KV_X& error) {
    if (error.GetError() == kImagerUserCancel) throw;
    if (formatter_) {
        // The formatter may hold the exception behind the stream error that arrived here; that one
        // is raised because it tells more than the code.
        if (const std::exception_ptr failure = formatter_->TakeStreamFailure())
            std::rethrow_exception(failure);
    }
    const int32_t code = error.GetError();
    // The target keeps the failure of its destination; a source's failure leaves it clean.
    if (!target_ || code == 0 || target_->GetDestinationError() == 0) throw;
    std::string text = "the image cannot be written to " + target_->DescribeDestination();
    if (SenseMeansMediumFull(code)) text = "No free blocks: " + text;
    // Domain and code stay as they were, so code that tests them still matches; the text alone is
    // new.
    throw KV_X(error.GetDomain(), code, text);
}

// Copies the source image's bytes to the target, as many as the script's image information counts.
// Everything that can be checked about the file is checked before the first byte goes out, because
// a write-once disc cannot take it back.
void image::CopyImageFile(rt_stream* stream) {
    if (stream == nullptr) ThrowKVErr(kErrOutOfMemory);
    ImageSource source;
    script_->GetSource(source);
    FileSpec file;
    source.GetFileSpec(file, FileSpec());
    const int64_t length = GetTransferBytes();
    const int64_t unit = GetSectorSize();
    status_->SetMessageText(std::string(targetmessages::ImagerProgress(kImagerWritingFile).GetDefaultText()) +
                            file.GetName());
    CheckCancel();
    // A unit of 0 would never end the copy.
    if (unit <= 0) ThrowInternalError();
    if (!file.IsSet() || !file.Exists()) throw KV_X(kDomainDVD, -16019, file.GetPathNoThrow());
    std::unique_ptr<universal_file_rt_stream> input;
    try {
        input = std::make_unique<universal_file_rt_stream>(&file, kFileStreamRead);
    } catch (const KV_X& error) {
        throw KV_X(kDomainDVD, error.GetError(), file.GetPathNoThrow());
    }
    if (const int32_t error = input->GetError()) throw KV_X(kDomainDVD, error, file.GetPathNoThrow());
    int64_t size = 0;
    if (const int32_t error = input->GetSize(&size)) throw KV_X(kDomainDVD, error, file.GetPathNoThrow());
    if (size < length) ThrowInternalError(); // before anything is written
    // An image file or a folder target takes the bytes straight from the file (the host kernel's copy,
    // a clone where the file system shares extents); the buffer below moves them where it cannot.
    if (length > 0 && target_ != nullptr && target_->PlaceFile(stream->GetWritePos(), *input, length)) {
        status_->SetProgress(stream->GetWritePos());
        CheckCancel();
        return;
    }
    buffered_rt_stream buffered(input.get(), static_cast<int32_t>(kImagerCopyBytes), 0);
    int64_t remaining = length;
    while (remaining >= unit) {
        // Rounds the request down to whole units. 1,310,720 bytes are exactly 640 sectors of 2048,
        // but with units of 2054 the request becomes 638 * 2054 = 1,310,452.
        const int64_t ask = std::min(remaining, kImagerCopyBytes) / unit * unit;
        // The destination's error is looked at before the next piece is read, so it is raised as
        // such and not as an error of the source file.
        if (const int32_t error = stream->GetError()) ThrowDVDErr(error);
        uint32_t copied = 0;
        const int32_t result = stream->CopyFrom(&buffered, static_cast<uint32_t>(ask), &copied);
        // The end of the source is not a failure here: the bytes that did arrive are counted
        // first, and the loop then stops below.
        if (result != 0 && result != kStreamNoMoreData) ThrowFileError(result, file);
        remaining -= copied;
        status_->SetProgress(stream->GetWritePos());
        CheckCancel();
        if (result == kStreamNoMoreData || int64_t(copied) < ask) break;
    }
    // Sends what is left after the whole units: a length of 5000 with units of 2048 leaves 5000 -
    // 4096 = 904 bytes for this step.
    if (remaining > 0 && remaining < unit) {
        std::vector<uint8_t> last(static_cast<size_t>(unit), 0);
        uint32_t got = 0;
        if (const int32_t error = buffered.Read(last.data(), static_cast<uint32_t>(remaining), &got)) {
            if (error != kStreamNoMoreData) ThrowDVDErr(error);
        }
        uint32_t written = 0;
        if (const int32_t error = stream->Write(last.data(), got, &written)) ThrowDVDErr(error);
        status_->SetProgress(stream->GetWritePos());
        CheckCancel();
    }
}

// The target stops first, then the files moved for edit-on-disc go back. Once Finish has begun to
// write, it has called Forget on that list, and an abort after that moves nothing back.
void image::Abort() {
    if (target_) target_->Abort();
    if (movedFiles_) movedFiles_->Restore();
}

int32_t image::Close(int32_t /*mode*/) {
    // Without a target there is nothing to close, so a repeated call answers 0.
    if (!target_) return 0;
    ImageSink sink;
    script_->GetSink(sink);
    ImageOptions options;
    script_->GetOptions(options);
    if (!sink.HasPathName()) {
        block_device::device_address address;
        sink.GetDeviceAddress(address);
        DeviceInfo device;
        sink.GetDevice(device);
        ImagerLog(
            "Close device(%d:%d): intest=%u erase_disk=%s format=%s dont_eject_on_completion=%s tlo=%s\n",
            int(address.hostAdapter), int(address.target), unsigned(device.GetIntest()),
            TrueOrFalse(device.GetEraseDisk()), TrueOrFalse(device.GetFormat()),
            TrueOrFalse(device.GetDontEjectOnCompletion()), TrueOrFalse(device.GetTlo()));
    }
    ImagerLog("Close options: is_master=%s build_udf=%s build_joliet=%s use_long_file_names=%s\n",
              TrueOrFalse(options.GetIsMaster()), TrueOrFalse(options.GetBuildUdf()),
              TrueOrFalse(options.GetBuildJoliet()), TrueOrFalse(options.GetUseLongFileNames()));
    // A recording left open is closed without status; the recorder is given back and the target
    // released even when that close fails, and the failure is raised afterwards.
    std::exception_ptr failure;
    if (auto* recording = dynamic_cast<FileSetTarget*>(target_.get()); recording != nullptr) {
        try {
            recording->CloseRecording(true);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Works through target_, so it has to come before the target is released.
    set_exclusive_access(false);
    // The target reads the package and the device: it goes first.
    target_.reset();
    package_.reset();
    device_.reset();
    // Both flags are cleared whatever the unlocking achieved; a flag left on would make
    // LockRecorder return early for the next target and leave that one unlocked.
    recorderLocked_ = false;
    exclusive_ = false;
    if (failure) std::rethrow_exception(failure);
    return 0;
}

std::string image::OwnerText() {
    ImageOptions options;
    script_->GetOptions(options);
    const std::string name = options.GetApplicationName();
    return name.empty()
               ? std::string(targetmessages::ImagerProgress(kImagerTesmarApplication).GetDefaultText())
               : name;
}

// Opens a device object of its own and does not touch device_. It can throw when the device cannot
// be opened; both callers take that as a sign that another application holds the drive.
int image::ClassifySinkDevice(ImageSink& sink) {
    block_device::device_address address;
    sink.GetDeviceAddress(address);
    std::unique_ptr<block_device::device> device = OpenBlockDevice(address);
    return ClassifyDevice(*device);
}

// Takes or gives back the lock on the recorder and records the outcome in recorderLocked_ and in
// the sink's device information, where the interface can read the state and the owner's name. It
// does not throw for a busy drive: callers look at recorderLocked_ afterwards.
void image::LockRecorder(bool lock) {
    DeviceTarget* deviceTarget = dynamic_cast<DeviceTarget*>(target_.get());
    if (deviceTarget == nullptr) {
        ImagerLog("set_exclusive_access(%s): NULL device target\n", TrueOrFalse(lock));
        return;
    }
    if (lock == recorderLocked_) return;
    ImageSink sink;
    script_->GetSink(sink);
    DeviceInfo device;
    sink.GetDevice(device);
    // Passed to LockDevice as a changeable text, so it can come back with another application's
    // name.
    std::string owner = OwnerText();
    int kind = kDeviceUnusable;
    try {
        kind = ClassifySinkDevice(sink);
    } catch (...) {
        ImagerLog("set_exclusive_access(%s) ERROR, assuming device is busy, exclusive set to false\n",
                  TrueOrFalse(lock));
        device.SetDeviceState(static_cast<device_state>(kImagerDeviceBusy));
        device.SetOwnerAppName(targetmessages::ImagerProgress(kImagerUnknownApplication).GetDefaultText());
        recorderLocked_ = false;
        return;
    }
    // For a tape only exclusive_ changes. recorderLocked_ stays false, so
    // set_exclusive_access(true) stops right after this function, and on release its own tape
    // branch sets exclusive_ back to false.
    if (kind == kDeviceTape) { // a tape drive is not locked
        exclusive_ = lock;
        return;
    }
    // A busy state from an earlier attempt is cleared before the new one; a failed lock sets it
    // again below.
    if (uint32_t(device.GetDeviceState()) == kImagerDeviceBusy)
        device.SetDeviceState(static_cast<device_state>(0));
    if (deviceTarget->LockDevice(sink, lock, owner)) {
        ImagerLog("set_exclusive_access(%s) Request Volume Lock success, exclusive set to %s\n",
                  TrueOrFalse(lock), TrueOrFalse(lock));
        recorderLocked_ = lock;
    } else {
        // A failed lock marks the device busy, a failed unlock does not; in both cases
        // recorderLocked_ ends up false.
        if (lock) device.SetDeviceState(static_cast<device_state>(kImagerDeviceBusy));
        recorderLocked_ = false;
    }
    device.SetOwnerAppName(owner); // the holder's name when the recorder is busy
}

// Adds two more holds to the recorder lock: the filter of the recording driver and the lock on the
// drive's volume. It goes on only when LockRecorder has reached the wanted state, so neither is
// taken for a drive that another application holds.
void image::set_exclusive_access(bool lock) {
    LockRecorder(lock);
    if (recorderLocked_ != lock) return;
    // The recorder lock may have been held since SelectTarget, so exclusive_ is tested on its own;
    // it tells whether the other two holds are in place.
    if (dynamic_cast<DeviceTarget*>(target_.get()) == nullptr || exclusive_ == lock) return;
    ImageSink sink;
    script_->GetSink(sink);
    DeviceInfo device;
    sink.GetDevice(device);
    const std::string owner = OwnerText();
    int kind = kDeviceUnusable;
    try {
        kind = ClassifySinkDevice(sink);
    } catch (...) {
        device.SetDeviceState(static_cast<device_state>(kImagerDeviceBusy));
        device.SetOwnerAppName(targetmessages::ImagerProgress(kImagerUnknownApplication).GetDefaultText());
        exclusive_ = false;
        ImagerLog("set_exclusive_access(%s) Request Volume Lock failed, exclusive set to false\n",
                  TrueOrFalse(lock));
        return;
    }
    if (kind == kDeviceTape) {
        exclusive_ = lock;
        return;
    }
    if (uint32_t(device.GetDeviceState()) == kImagerDeviceBusy)
        device.SetDeviceState(static_cast<device_state>(0));
    target_->SetExclusiveAccess(lock); // the recording driver's filter
    exclusive_ = lock;
    device.SetOwnerAppName(owner);
    // The drive's volume: a failed lock does not fail the build.
    QSE_VOLUME volume;
    if (!OpenDriveVolume(device, volume)) return;
    // On release the volume is unmounted before it is unlocked, so it is given back with its old
    // mount already ended. The results are dropped in both directions.
    if (lock) {
        (void)volume.lockVolume();
    } else {
        (void)volume.unmount();
        (void)volume.unlockVolume();
    }
}

// The target of a device sink. A tape (kind 1), or any device when the options ask for a master,
// gets a DDP package filled from the script (T5 media type "Tape" or "DVD-R", disc id the volume
// id). An (S)VCD needs an MMC or module DVD recorder (else "Internal Software Error") and gets the
// module's (S)VCD target. A DVD: kind 1 the tape target (ring: whole 16-sector blocks in 0x1FFFF
// bytes and one, 0x20000 for 2048-byte sectors); kind 2 the MMC recorder target (ring 0x800000),
// or the cutting-master target (0x280000) with a package; kind 3 the module's data-disc target;
// kinds 0 and 4 none. On a DVD-R or DVD-RW in an MMC recorder the ADP_ID region is on: the formatter
// marks it, and an image-file source is sent through the ADP_ID target over its VIDEO_TS files.
void image::CreateDeviceTarget(ImageSink& sink) {
    block_device::device_address address;
    sink.GetDeviceAddress(address);
    // Kept in the member because the targets made below refer to this object for as long as they
    // live.
    device_ = OpenBlockDevice(address);
    const int kind = ClassifyDevice(*device_);
    ImageOptions options;
    script_->GetOptions(options);
    // A tape gets its package even when the options ask for no master, so the tape branch below
    // can rely on package_ being set.
    const char* masterMedia = kind == kDeviceTape ? "Tape" : options.GetIsMaster() ? "DVD-R" : nullptr;
    if (masterMedia != nullptr) {
        MasterOptions master;
        options.GetMaster(master);
        T5Text text;
        master.GetT5Text(text);
        text.SetMediaType(masterMedia);
        text.SetDiskId(WideToNarrow(options.GetVolumeId()));
        package_ = std::make_unique<DVD_DDPPackage>(status_);
        // Follows the two settings above: they go into the script's options, and the package is
        // filled from the script.
        package_->FillFromScript(*script_);
    }
    DeviceInfo device;
    sink.GetDevice(device);
    const uint32_t projectType = static_cast<uint32_t>(options.GetProjectType());
    if (projectType == 1 || projectType == 2) {
        // A module CD writer is refused here as well, although ClassifyDevice knows it as a
        // recorder.
        if (kind != kDeviceMmcDvd && kind != kDeviceModuleDvd) ThrowInternalError();
        FileSpec folder;
        // After an image-file source Prepare leaves no tree, and the root taken below needs one.
        if (!directoryTree_) directoryTree_ = NodePtr(new AVTree(InternName("DirEntry")));
        if (formatter_ && workingTree_) {
            DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
            folder = ProjectFolders::TempBuilds(working);
        }
        DirEntry root = GetDirectoryRoot();
        // Turns the project type into the flavor: type 1 (SVCD) becomes 3 and type 2 (VCD) stays
        // 2.
        target_ = CreateFileSetTarget(projectType == 1 ? 3 : 2, sink, *device_, status_, folder, root,
                                      kImagerPathRingBytes);
        return;
    }
    if (projectType != 0) return;
    bool adpIdOn = false;
    switch (kind) {
    case kDeviceTape: {
        const int32_t sectorSize = GetSectorSize();
        if (sectorSize <= 0) ThrowInternalError(); // no whole block of sectors
        const int32_t block = kImagerTapeBlockSectors * sectorSize;
        // Gives the smallest number of whole blocks above 0x1FFFF bytes. With sectors of 2054
        // bytes a block is 32,864, (32,864 + 131,071) / 32,864 is 4, and the ring becomes 131,456
        // bytes.
        const int32_t ring = (block + kImagerTapeRingSpan) / block * block;
        target_ = std::make_unique<DDPTarget>(sink, *package_, *device_, status_, ring);
        break;
    }
    case kDeviceMmcDvd:
        // For this kind a package exists only when the options ask for a master, so it decides
        // between the cutting-master target and plain recording.
        if (package_) {
            target_ = std::make_unique<DVDRMasterTarget>(sink, *package_, *device_, status_,
                                                         kImagerMasterRingBytes);
        } else {
            auto recorder = std::make_unique<MtFujiTarget>(sink, *device_, status_, kImagerRecorderRingBytes);
            const uint32_t media = static_cast<uint32_t>(device.GetMedia());
            // DVD-R or DVD-RW: the ADP_ID region of the image is marked.
            adpIdOn = (media == 1 || media == 3) && recorder->UsesADPID();
            // With a formatter the region is known from the layout. An image-file source has none,
            // and its region is read from the image's own files further down.
            if (adpIdOn && formatter_) {
                ImageInfo info;
                script_->GetInfo(info);
                recorder->SetADPIDStart(GetMetaDataStartSector());
                recorder->SetADPIDSectorCount(info.GetSectorCountForAdp());
                formatter_->SetForceADPIDBits(1);
            }
            // Moved only now, because the ADP_ID calls above need the recorder's own type and
            // target_ knows just the base class.
            target_ = std::move(recorder);
        }
        break;
    case kDeviceModuleDvd:
        target_ = CreateDataDiscTarget(false, sink, *device_, status_);
        break;
    default:
        break; // no target
    }
    ImageSource source;
    script_->GetSource(source);
    if (!source.HasFile()) return;
    FileSpec imageFile;
    source.GetFileSpec(imageFile, FileSpec());
    if (!imageFile.IsSet() || !imageFile.Exists()) return;
    // The VIDEO_TS files of the image: where the ADP_ID region lies.
    if (!directoryTree_) directoryTree_ = NodePtr(new AVTree(InternName("DirEntry")));
    DirEntry root = GetDirectoryRoot();
    uint32_t firstExtent = 0;
    uint32_t span = 0;
    // Reads the file system inside the image file and adds its VIDEO_TS files to the tree; the
    // position and length of the region come back in the two numbers.
    CollectSourceImage(root, firstExtent, span);
    DirEntry videoTs;
    if (!root.GetEntries().Lookup("VIDEO_TS", videoTs, true) || videoTs.GetEntries().GetChildCount() == 0 ||
        !adpIdOn)
        return;
    // The region is set on the recorder before the statement below moves it into the ADP_ID
    // target.
    if (auto* recorder = dynamic_cast<MtFujiTarget*>(target_.get()); recorder != nullptr) {
        recorder->SetADPIDStart(firstExtent);
        recorder->SetADPIDSectorCount(span);
    }
    // A sector of 2054 bytes is 6 bytes of header and 2048 of data; other sizes are taken to have
    // no header.
    const int32_t headerBytes = GetSectorSize() == 2054 ? 6 : 0;
    target_ = std::make_unique<ADPIDTarget>(std::move(target_), sink, videoTs, headerBytes, 2048, 0,
                                            span != 0, status_);
}

// Mounts the source image file as a UDF volume and records the extents of its VIDEO_TS files below
// `folder`. `firstExtent` and `span` are both 0 when the image has no such folder or no files in
// it, which the caller passes on as "no region".
void image::CollectSourceImage(DirEntry& folder, uint32_t& firstExtent, uint32_t& span) {
    firstExtent = 0;
    span = 0;
    ImageSource source;
    script_->GetSource(source);
    FileSpec file;
    source.GetFileSpec(file, FileSpec());
    std::unique_ptr<universal_file_rt_stream> stream;
    try {
        stream = std::make_unique<universal_file_rt_stream>(&file, kFileStreamRead);
    } catch (const KV_X& error) {
        ThrowFileError(error.GetError(), file);
    }
    if (const int32_t error = stream->GetError()) ThrowFileError(error, file);
    // The UDF type has to be known before the volume below is opened with it.
    RegisterUdfFileSystem();
    // The volume reads through the stream, which is declared earlier and therefore outlives it.
    QSE_VOLUME volume(kVolumeTypeUdf, stream.get());
    if (volume.empty()) ThrowFileError(kFsVolumeNotFound, file);
    if (const int32_t error = volume.mount()) ThrowFileError(error, file);
    FsHandle volumeRoot;
    if (const int32_t error = volume.getRootDir(volumeRoot)) ThrowFileError(error, file);
    uint32_t volumeStart = 0;
    if (const int32_t error = volume.GetPartitionStart(&volumeStart)) ThrowFileError(error, file);
    FsHandle videoTsFolder;
    // An image without VIDEO_TS is not an error here; the two results stay 0.
    if (volumeRoot.lookup("VIDEO_TS", videoTsFolder, 0) != 0) return;
    DirEntry videoTs;
    DirEntryArray entries = folder.GetEntries();
    // The tree may already hold the folder from an earlier build, so it is looked up before one is
    // appended.
    if (!entries.Lookup("VIDEO_TS", videoTs, true)) {
        videoTs = entries.Append();
        videoTs.SetName("VIDEO_TS");
        videoTs.SetIsDirectory(true);
    }
    DirEntryArray files = videoTs.GetEntries();
    bool any = false;
    uint32_t lastEnd = 0;
    // getEntries moves the index on by itself; the loop ends with an error or with a batch of
    // fewer than 20 entries, after the entries of that batch have been taken.
    for (int32_t index = 0;;) {
        FsHandle batch[kImagerEntriesPerRead];
        int32_t count = kImagerEntriesPerRead;
        const int32_t result = videoTsFolder.getEntries(&index, &count, batch);
        for (int32_t i = 0; i < count; ++i) {
            bool directory = false;
            char name[256] = {};
            if (batch[i].isDirectory(&directory) != 0 || directory) continue;
            if (batch[i].getName(name, sizeof name) != 0 || name[0] == '\0') continue;
            uint64_t location = 0;
            uint64_t size = 0;
            if (const int32_t error = batch[i].getMediaByteLocation(&location)) ThrowFileError(error, file);
            if (const int32_t error = batch[i].getLogicalSize(&size)) ThrowFileError(error, file);
            // The position counts from the start of the partition, so its first sector is added:
            // byte 1,048,576 is sector 512, and in a partition starting at 272 the extent is 784.
            const uint32_t extent = uint32_t(location / kImagerSectorBytes) + volumeStart;
            const uint32_t sectors = uint32_t(size / kImagerSectorBytes);
            DirEntry entry = files.Append();
            entry.SetName(name);
            entry.SetExtent(extent);
            entry.SetSectors(sectors);
            if (!any) firstExtent = extent;
            any = true;
            lastEnd = extent + sectors;
        }
        if (result != 0 || count < kImagerEntriesPerRead) break;
    }
    // Reaches from the start of the first file listed to the end of the last one listed, gaps
    // included: a first extent of 784 and a last file at 5000 with 100 sectors give 5100 - 784 =
    // 4316.
    if (any) span = lastEnd - firstExtent;
    // Checkpoint "CollectSource.avt": the debug dump writes nothing.
}

// Replaces the script's target list with the usable devices found now, has them probed and then
// notifies the script's listeners once, so they see the finished list and not its growth.
void image::SearchDevices(int probeRounds) {
    ImageTargetArray targets;
    script_->GetTargets(targets);
    targets.Clear();
    block_device::device_manager manager;
    ImagerLog("Search for device targets: devMgr.Size=%ld\n", long(manager.size()));
    for (size_t index = 0; index < manager.size(); ++index) {
        block_device::device& device = manager[index];
        const int kind = ClassifyDevice(device);
        // The range test relies on the usable kinds being numbered in one run, from the tape's 1
        // to the module CD writer's 4, with "unusable" as 0 outside it.
        if (kind < kDeviceTape || kind > kDeviceModuleCd) continue;
        const block_device::device_address address = *device.GetAddress();
        std::ostringstream description;
        WriteDeviceDescription(description, device.GetInquiry());
        ImagerLog("Found device(%d:%d) is %s\n", int(address.hostAdapter), int(address.target),
                  description.str().c_str());
        ImageTargets entry = targets.Append();
        entry.SetDevice(address, device.GetInquiry());
        // The kind is stored as the target type unchanged, and ProbeTargets compares it with the
        // same constants, so the two numberings must stay equal.
        entry.SetTargetType(static_cast<target_types>(kind));
        if (kind == kDeviceTape) entry.SetSupportsTAPE(true);
        if (kind == kDeviceMmcDvd) {
            // Only MMC recorders are asked for their profiles; the other kinds leave these three
            // flags as they are.
            std::unique_ptr<mt_fuji_recorder> recorder = RecorderOf(device);
            entry.SetSupportsDVDR(block_device::ProfileListHolds(recorder.get(), kImagerDvdRProfiles));
            entry.SetSupportsDVDPlusRW(
                block_device::ProfileListHolds(recorder.get(), kImagerDvdPlusRwProfiles));
            entry.SetSupportsCDR(block_device::ProfileListHolds(recorder.get(), kImagerCdRProfiles));
        }
    }
    ProbeTargets(probeRounds);
    script_->NotifySubtree();
}

// Brings the state of each found recorder up to date, in at most `probeRounds` rounds, and stops
// after the first round in which all of them have settled. A round asks every recorder again,
// settled ones included. With 0 or fewer rounds nothing is probed.
void image::ProbeTargets(int probeRounds) {
    if (probeRounds <= 0) return;
    ImageTargetArray targets;
    script_->GetTargets(targets);
    for (int round = 0; round < probeRounds; ++round) {
        // A pause lets an unsettled drive move on; one that answers at once moves with the probes.
        bool unsettled = false;
        bool pacedUnsettled = false;
        for (uint32_t index = 0; index < targets.GetChildCount(); ++index) {
            ImageTargets entry = targets.GetAt(index);
            const uint32_t type = static_cast<uint32_t>(entry.GetTargetType());
            // Tapes are left out: they keep what SearchDevices recorded.
            if (type != kDeviceMmcDvd && type != kDeviceModuleDvd && type != kDeviceModuleCd) continue;
            // A sink of its own whose device is a copy of the entry; its editors count unique
            // names in the script's document.
            NodePtr sinkNode(new AVTree(InternName("sink")));
            ImageSinkEditorBase::kSchema.BindSchema(sinkNode->AsMultiNode(), 0);
            AVTreeMultiNode* documentRoot =
                script_->GetRoot() != nullptr ? script_->GetRoot() : sinkNode->AsMultiNode();
            ImageSink sink(EditorLocator{sinkNode->AsMultiNode(), documentRoot, AVUndoAccessor(), nullptr});
            sink.SetDevice(entry);
            block_device::device_address address;
            entry.GetDeviceAddress(address);
            std::unique_ptr<block_device::device> device = OpenBlockDevice(address);
            std::unique_ptr<ImageTarget> target;
            if (type == kDeviceMmcDvd) {
                target = std::make_unique<MtFujiTarget>(sink, *device, status_, kImagerRecorderRingBytes);
            } else {
                target = CreateDataDiscTarget(type == kDeviceModuleCd, sink, *device, status_);
            }
            target->UpdateTargetInfo();
            // Destroyed before its results are read and before the device it works on is released.
            target.reset();
            DeviceInfo probed;
            sink.GetDevice(probed);
            // The target wrote its findings into the copy in its own sink, so they are carried
            // back to the list entry.
            entry.AssignTree(probed.GetNode());
            if (!IsSettled(static_cast<uint32_t>(probed.GetDeviceState()))) {
                unsettled = true;
                // A virtual device moves on with the probes themselves, so it asks for another
                // round but not for a pause.
                if (!block_device::IsModuleVirtualDevice(*device)) pacedUnsettled = true;
            }
        }
        if (!unsettled) break;
        // No pause follows the last round, as nothing is asked after it: 3 rounds pause at most
        // twice, 2 seconds in all.
        if (pacedUnsettled && round + 1 < probeRounds) SleepMs(kImagerProbePauseMs);
    }
    // Checkpoint "update_targets.avt": the debug dump writes nothing.
}

// Makes a target for the sink's device without beginning an image, so that its state and medium
// can be shown and its disc ejected or erased. Build later replaces this target with one made for
// the write.
void image::SelectTarget() {
    // The old recorder is unlocked through its target, so this comes before the target is
    // released.
    LockRecorder(false);
    target_.reset();
    device_.reset();
    ImageSink sink;
    script_->GetSink(sink);
    DeviceInfo device;
    sink.GetDevice(device);
    const bool deviceSink = !sink.HasPathName();
    if (deviceSink) {
        // A device sink without a transport has no drive chosen yet and gets the dummy target.
        if (device.GetTransportId() != 0) {
            block_device::device_address address;
            sink.GetDeviceAddress(address);
            device_ = OpenBlockDevice(address);
            const int kind = ClassifyDevice(*device_);
            switch (kind) {
            case kDeviceTape:
                // The DDP target needs a package to refer to; unlike in CreateDeviceTarget, it is
                // not filled from the script.
                package_ = std::make_unique<DVD_DDPPackage>(status_);
                target_ =
                    std::make_unique<DDPTarget>(sink, *package_, *device_, status_, kImagerMasterRingBytes);
                break;
            case kDeviceMmcDvd:
                target_ = std::make_unique<MtFujiTarget>(sink, *device_, status_, kImagerRecorderRingBytes);
                break;
            case kDeviceModuleDvd:
            case kDeviceModuleCd:
                target_ = CreateDataDiscTarget(kind == kDeviceModuleCd, sink, *device_, status_);
                break;
            default:
                break;
            }
        } else {
            target_ = std::make_unique<DummyTarget>(sink, status_, kImagerDummyRingBytes);
        }
    }
    LockRecorder(true);
    // The old states are cleared before RefreshTarget asks the drive. If the lock above failed,
    // RefreshTarget tries it once more, and a second failure marks the device busy again.
    if (deviceSink) {
        device.SetDeviceState(static_cast<device_state>(0));
        device.SetMediaState(static_cast<media_state>(0));
    }
    RefreshTarget();
}

// Updates what the script says about the destination and notifies its listeners. For a file or
// folder the capacity is the free space of its volume; for a device the target asks the drive.
void image::RefreshTarget() {
    ImageSink sink;
    script_->GetSink(sink);
    if (sink.HasPathName()) {
        FileSpec path;
        sink.GetFileSpec(path);
        sink.SetCapacity(path.GetVolumeFreeSpace());
        script_->NotifySubtree();
        return;
    }
    if (!target_) return;
    // A drive that was busy before may be free by now, so the lock is tried again at each refresh.
    if (!recorderLocked_) LockRecorder(true);
    target_->UpdateTargetInfo();
    script_->NotifySubtree();
}

void image::EjectMedia() {
    // Ejecting goes through the target's Finalize; before a target is chosen the call does
    // nothing.
    if (target_) target_->Finalize();
}

bool image::EraseMedia() {
    // Without a target the answer is false, the same as for a disc that was not erased.
    return target_ ? target_->EraseDisc() : false;
}

// Works with a device and a target of its own for the given address, so the selected target_ stays
// untouched. The device is declared first because the target refers to it.
void image::GetDriveLetter(const block_device::device_address& address, std::string& out) {
    ImageSink sink;
    script_->GetSink(sink);
    std::unique_ptr<block_device::device> device = OpenBlockDevice(address);
    OstrelTarget recorder(sink, *device, status_);
    out = recorder.GetDriveLetter();
}

// Supplies an entry's contents, asking the file cache first and the formatter second; `out` stays
// empty when neither has them. Cached forks all come from one shared reader that each call moves
// to a new position, so a stream must be read before the next one is asked for.
void image::GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) {
    out = CountedPtr<rt_stream>();
    if (fileCache_) {
        fileCache_->GetStream(out, entry, value, flag);
        if (out) return;
    }
    if (formatter_) formatter_->GetStream(out, entry, value, flag);
}

} // namespace Image

// Writes, for example, "description: (VENDOR|PRODUCT,1.00)" from the inquiry data; SearchDevices
// puts it into the debug log.
void WriteDeviceDescription(std::ostream& out, const uint8_t* inquiry) {
    out << "description: (" << GetVendorText(inquiry) << "|" << GetProductText(inquiry) << ","
        << GetVersionText(inquiry) << ")";
}
