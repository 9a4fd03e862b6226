// The imager: sources, formatter, directory tree and UDF layout; the target; the copies.
#include "dvd/image/Imager.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/FileCache.h"
#include "dvd/image/ImageServices.h"
#include "dvd/image/TreeScanner.h"
#include "dvd/image/formatters/CDFormatter.h"
#include "dvd/image/formatters/DVDFormatter.h"
#include "dvd/image/formatters/Formatter.h"
#include "dvd/image/placement/ExtentAllocator.h"
#include "dvd/image/targets/DummyTarget.h"
#include "dvd/image/targets/PhysicalTarget.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/image/udf/UDFBuilder.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/SimpleAlert.h"
#include "dvd/platform/streams/BufferedStream.h"
#include "dvd/platform/streams/FileStreams.h"
#include "dvd/platform/streams/rt_stream.h"
#include "dvd/platform/system/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/session/ProjectFiles.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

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
constexpr uint32_t kImagerMostCopies = 999;

constexpr int32_t kImagerUnimplemented = -19010;
constexpr int32_t kImagerNextCopyPrompt = -27230;
// Progress messages ('HLer').
constexpr int32_t kImagerValidatingMedia = -1001;
constexpr int32_t kImagerPreroll = -1002;
constexpr int32_t kImagerPostroll = -1003;
constexpr int32_t kImagerBuildingMap = -1014;
constexpr int32_t kImagerWritingImageFile = -1015;
constexpr int32_t kImagerWritingFile = -1037;
constexpr int32_t kImagerCompleted = -1059;

const TesmarMessage& BuilderMessage(int32_t code) {
    return targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, code);
}

const TesmarMessage& ProgressMessage(int32_t code) {
    return targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, code);
}

[[noreturn]] void ThrowInternalError() {
    ThrowTesmarMessage(BuilderMessage(targetmessages::kInternalSoftwareError));
}

// The first decimal number of the text (leading blanks skipped); false when it starts with none.
// Digits beyond what the copy rules need are read as "very many".
bool ParseCount(const std::string& text, uint32_t& out) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = std::min<uint64_t>(value * 10 + uint64_t(text[at] - '0'), 1000000);
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// The first bytes of a small marker file; "" when it cannot be read.
std::string ReadMarker(FileSpec file) {
    try {
        universal_file_rt_stream stream(&file, kFileStreamRead);
        char buffer[64] = {};
        uint32_t got = 0;
        if (stream.Read(buffer, sizeof buffer, &got) != 0) return std::string();
        return std::string(buffer, got);
    } catch (const KV_X&) {
        return std::string();
    }
}

} // namespace

image::image(const ImageScript& script, TesmarStatus* status) {
    ownStatus_ = std::make_unique<TesmarStatus>();
    status_ = status != nullptr ? status : ownStatus_.get();
    script_ = std::make_unique<ImageScript>(script);
    builder_ = std::make_unique<UDFBuilder>(status_, this);
    if (!builder_ || !ownStatus_ || !script_) ThrowKVErr(kErrOutOfMemory);
    if (!script_->IsValid()) ThrowInternalError();
}

image::~image() {
    formatter_.reset();
    if (script_ && script_->IsValid()) {
        try {
            set_exclusive_access(false);
        } catch (const KV_X&) {
        }
    }
    fileCache_.reset();
    workingTree_ = NodePtr();
    projectTree_ = NodePtr();
    directoryTree_ = NodePtr();
    target_.reset();
    script_.reset();
    builder_.reset();
    ownStatus_.reset();
}

int64_t image::GetTransferBytes() const {
    ImageInfo info;
    script_->GetInfo(info);
    return static_cast<int64_t>(info.GetTransferByteCount());
}

int64_t image::GetFirstLayerBytes() const {
    ImageInfo info;
    script_->GetInfo(info);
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

DirEntry image::GetDirectoryRoot() const {
    if (!directoryTree_) return DirEntry();
    return DirEntryInfo(EditorLocator{directoryTree_->AsMultiNode(), directoryTree_->AsMultiNode(),
                                      AVUndoAccessor(), nullptr});
}

void image::CheckCancel() {
    status_->CheckCancel();
}

void image::ShowMessage(int32_t code) {
    status_->SetMessage(ProgressMessage(code));
}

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

void image::WaitForNextMedium(const TesmarMessage&) {}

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
    projectTree_ = NodePtr(new AVTree(InternName("DR")));
    ProjectFile::Open(*projectTree_->AsMultiNode(), file, EngineTempFolder::Get(GetTempFolderSpec()),
                      AVUndoAccessor());
    return DREditor(projectTree_->AsMultiNode(), AVUndoAccessor());
}

void image::Prepare() {
    directoryTree_ = NodePtr();
    fileCache_.reset();
    // Checkpoint "script0.avt": the debug dump writes nothing.
    ImageSource source;
    script_->GetSource(source);
    if (source.HasFile()) {
        FileSpec imageFile;
        source.GetFileSpec(imageFile, FileSpec());
        if (imageFile.IsSet() && imageFile.Exists()) return; // Finish copies the file
    }
    ImageFolders folders;
    source.GetFolders(folders);
    for (FileDescriptor folder : folders) {
        if (!folder.GetIsAuthoringScript()) continue;
        ImageOptions options;
        script_->GetOptions(options);
        if (options.GetEditOnDisk() != 0) ThrowTesmarMessage(BuilderMessage(kImagerUnimplemented));
        DREditor loaded = LoadProject(folder);
        workingTree_ = NodePtr(new AVTree(InternName("DR")));
        DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
        working.AssignTree(loaded.GetNode());
        working.SetProjectFile(loaded.GetProjectFile());
        working.SetTempFolder(ProjectFolders::Temp(loaded));
        formatter_ = CreateFormatter(static_cast<uint32_t>(working.GetProjectType()));
        if (!formatter_) ThrowKVErr(kErrOutOfMemory);
        ImageSink sink;
        script_->GetSink(sink);
        formatter_->PrepareVolume(working, sink, folder);
        // An (S)VCD build recorded where its control files, segments and tracks lie on the disc:
        // the image places them there.
        const uint32_t projectType = static_cast<uint32_t>(working.GetProjectType());
        if (projectType == 1 || projectType == 2) {
            SVCDEditor recorded = working.GetSVCD();
            builder_->SetRecordedCDAddresses(ReadRecordedCDAddresses(recorded));
        }
        script_->SetFromProject(working, 0);
        ImageAdditions additions;
        script_->GetAdditions(additions);
        formatter_->SetImageAdditions(additions);
        FileSpec temporary;
        options.GetTempDirectory(temporary, FileSpec());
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
        status_->SetTotal(0);
        break; // one project per image
    }
    ShowMessage(kImagerBuildingMap);
    directoryTree_ = NodePtr(new AVTree(InternName("DirEntry")));
    DirEntry root = GetDirectoryRoot();
    {
        TreeScanner scanner(root, status_, 1);
        scanner.ScanSources(folders);
    }
    if (const int32_t error = builder_->layoutImage(root, *script_)) ThrowDVDErr(error);
    if (workingTree_) {
        DREditor working(workingTree_->AsMultiNode(), AVUndoAccessor());
        VolInfoEditor volume = working.GetVolInfo();
        volume.SetLayer1StartByte(static_cast<uint64_t>(GetFirstLayerBytes()));
        volume.SetSectorSize(static_cast<uint32_t>(GetSectorSize()));
        if (formatter_) formatter_->CompletePlan();
    }
    ImageSink sink;
    script_->GetSink(sink);
    if (!sink.HasPathName()) CreateFileCache();
}

void image::CreateFileCache() {
    ImageOptions options;
    script_->GetOptions(options);
    FileSpec folder;
    if (options.HasTempDirectory()) options.GetTempDirectory(folder, FileSpec());
    if (!folder.IsSet()) folder = GetTempFolderSpec();
    if (!folder.Exists() || !builder_) return;
    fileCache_ = std::make_unique<FileCache>(status_);
    std::vector<DirEntryInfo> files = builder_->GetPlacedFiles();
    fileCache_->Build(files, folder);
}

void image::Build() {
    target_.reset();
    ImageSink sink;
    script_->GetSink(sink);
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
    }
    if (!target_) ThrowKVErr(kErrOutOfMemory);
    if (sink.GetIsPhysical()) {
        target_ = std::make_unique<PhysicalTarget>(sink, std::move(target_), status_, kImagerPhysicalStart);
    }
    set_exclusive_access(true);
    ShowMessage(kImagerValidatingMedia);
    target_->BeginImage(GetTransferBytes(), GetFirstLayerBytes(), GetSectorSize());
}

void image::ReadAutomation(const char* name, uint32_t& copies, bool testCopies, bool& automated,
                           bool& testAfterFirst) {
    if (!SupportFileExists(name)) return;
    uint32_t count = copies;
    (void)ParseCount(ReadMarker(FindSupportFile(name)), count); // junk keeps the count
    copies = count <= 1 ? kImagerAutomatedCopies : std::min(count, kImagerMostCopies);
    automated = true;
    if (testCopies) testAfterFirst = true;
}

void image::Finish() {
    ImageSink sink;
    script_->GetSink(sink);
    DeviceInfo device;
    sink.GetDevice(device);
    const int32_t asked = static_cast<int32_t>(sink.GetCopies());
    uint32_t copies = sink.HasPathName() || asked <= 0 ? 1u : static_cast<uint32_t>(asked);
    AutomatedTestMode = false;
    bool automated = false;
    bool testAfterFirst = false;
    ReadAutomation("automate.test", copies, true, automated, testAfterFirst);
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
        ++copies;
        break;
    default:
        break;
    }
    const bool eraseDisk = device.GetEraseDisk();
    ImageSource source;
    script_->GetSource(source);
    const bool fromImageFile = source.HasFile();
    for (uint32_t n = 0; n < copies; ++n) {
        if (n > 0) {
            WaitForNextMedium(
                targetmessages::Find(ImageBuilderMessages::kMediaPrompts, kImagerNextCopyPrompt));
            CheckCancel();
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
        status_->SetTotal(GetTransferBytes());
        if (fromImageFile) {
            ShowMessage(kImagerWritingImageFile);
            CopyImageFile(target_->GetStream());
        } else if (script_->GetProjectType() == 0 || formatter_) {
            DirEntry root = GetDirectoryRoot();
            builder_->writeImage(root, target_->GetStream());
        }
        CheckCancel();
        ShowMessage(kImagerPostroll);
        target_->EndImage();
        CheckCancel();
        ShowMessage(kImagerCompleted);
        device.SetEraseDisk(true);
    }
    device.SetEraseDisk(eraseDisk);
}

void image::CopyImageFile(rt_stream* stream) {
    if (stream == nullptr) ThrowKVErr(kErrOutOfMemory);
    ImageSource source;
    script_->GetSource(source);
    FileSpec file;
    source.GetFileSpec(file, FileSpec());
    const int64_t length = GetTransferBytes();
    const int64_t unit = GetSectorSize();
    status_->SetMessageText(std::string(ProgressMessage(kImagerWritingFile).GetDefaultText()) +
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
    buffered_rt_stream buffered(input.get(), static_cast<int32_t>(kImagerCopyBytes), 0);
    int64_t remaining = length;
    while (remaining >= unit) {
        const int64_t ask = std::min(remaining, kImagerCopyBytes) / unit * unit;
        if (const int32_t error = stream->GetError()) ThrowDVDErr(error);
        uint32_t copied = 0;
        const int32_t result = stream->CopyFrom(&buffered, static_cast<uint32_t>(ask), &copied);
        if (result != 0 && result != kStreamNoMoreData) ThrowFileError(result, file);
        remaining -= copied;
        status_->SetProgress(stream->GetWritePos());
        CheckCancel();
        if (result == kStreamNoMoreData || int64_t(copied) < ask) break;
    }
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

void image::Abort() {
    if (target_) target_->Abort();
}

void image::set_exclusive_access(bool lock) {
    // No target of this imager has a device part to lock.
    if (std::FILE* log = GetDebugLogFile()) {
        std::fprintf(log, "set_exclusive_access(%s): NULL device target\n", lock ? "TRUE" : "FALSE");
        LogMarkEnd();
    }
    recorderLocked_ = false;
    exclusive_ = false;
}

void image::GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) {
    out = CountedPtr<rt_stream>();
    if (fileCache_) {
        fileCache_->GetStream(out, entry, value, flag);
        if (out) return;
    }
    if (formatter_) formatter_->GetStream(out, entry, value, flag);
}

} // namespace Image
