// The imager's steps for editing a disc in place: the disc's files gathered before planning, the
// files moved off it after planning, and the moved-file list a failed build restores.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BuildErrors.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/image/Imager.h"
#include "dvd/image/MovedFileList.h"
#include "dvd/image/formatters/Formatter.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/image/udf/ImageFileSystems.h"
#include "dvd/model/DREditor.h"
#include "dvd/operations/compilation/FileMovers.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/DeviceStream.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

namespace Image {

namespace {

// 'HLer' -1064 "Extracting Additional Files prior to Editing Disk".
constexpr int32_t kEditOnDiscExtracting = -1064;
// "edit_on_disk" 2: files kept on the disc under a new name are renamed in place.
constexpr uint32_t kEditOnDiscRenameMode = 2;
constexpr uint32_t kEditOnDiscCopyMode = 1;

// The disc in the recorder as a stream a volume reader can read at any byte: each read asks the
// device for the whole blocks that hold the bytes (the device itself transfers whole blocks only)
// and hands out the part asked for. Bytes past what the device returned are not read (`got`
// counts the rest). Writes go to the device as they come.
class EditDiscReadStream final : public device_rt_stream {
public:
    using device_rt_stream::device_rt_stream;
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        *got = 0;
        const int64_t block = GetBlockSize();
        if (n == 0 || block <= 0 || pos < 0) return device_rt_stream::ReadAt(pos, buf, n, got);
        const int64_t first = pos / block * block;
        const int64_t end = (pos + int64_t(n) + block - 1) / block * block;
        std::vector<uint8_t> blocks(static_cast<size_t>(end - first));
        uint32_t read = 0;
        if (const int32_t error =
                device_rt_stream::ReadAt(first, blocks.data(), static_cast<uint32_t>(blocks.size()), &read))
            return error;
        const int64_t skip = pos - first;
        if (int64_t(read) <= skip) return 0;
        const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(n, int64_t(read) - skip));
        std::memcpy(buf, blocks.data() + skip, count);
        *got = count;
        return 0;
    }
};

} // namespace

MovedFileList::MovedFileList(const DREditor& project, MoveTable moves)
    : project_(std::make_unique<DREditor>(project)), moves_(std::move(moves)) {}

MovedFileList::~MovedFileList() {
    try {
        Restore();
    } catch (...) { // a destructor reports nothing
    }
}

void MovedFileList::Restore() {
    DREditorMacros::MoveTable back;
    for (const auto& [original, moved] : moves_) {
        if (GetDriveOfPath(original) == GetDriveOfPath(moved)) back[moved] = original;
    }
    if (!back.empty()) {
        // The new names may never have been written: those references are matched by their path.
        DREditorMacros::DREggMover mover(back, true);
        mover.ApplyToProject(*project_, true);
    }
    moves_.clear();
}

void image::CollectEditOnDisc(FileDescriptor& folder, DREditor& project) {
    ImageSink sink;
    script_->GetSink(sink);
    DeviceInfo device;
    sink.GetDevice(device);
    if (sink.HasPathName() || !device.GetSupportsEditOnDisk()) {
        ThrowTesmarMessage(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages,
                                                targetmessages::kInternalSoftwareError));
    }
    device.SetDontEjectOnCompletion(true);
    const std::string drive = device.GetDriveName();
    block_device::device_address address;
    sink.GetDeviceAddress(address);
    std::unique_ptr<block_device::device> disc = block_device::device::OpenDevice(address);
    if (!disc) ThrowKVErr(kErrOutOfMemory);
    // The stream, the volume and the root handle live until the formatter has read the disc.
    EditDiscReadStream stream(disc.get());
    RegisterUdfFileSystem();
    QSE_VOLUME volume(kVolumeTypeUdf, &stream);
    if (volume.empty()) ThrowFileErrorForPath(kFsVolumeNotFound, drive);
    if (const int32_t error = volume.mount()) ThrowFileErrorForPath(error, drive);
    FsHandle root;
    if (const int32_t error = volume.getRootDir(root)) ThrowFileErrorForPath(error, drive);
    collectedNames_.clear();
    DREditorMacros::DRCollector collector(collectedNames_);
    collector.ApplyToProject(project, true);
    formatter_->CollectSources(folder, FileSpec(root), drive, &collector);
    // Checkpoint "EditOnDisk1.avt": the debug dump writes nothing.
}

void image::MoveEditOnDiscFiles(FileDescriptor& folder, DREditor& project) {
    // Checkpoint "EditOnDisk2.avt": the debug dump writes nothing.
    ImageOptions options;
    script_->GetOptions(options);
    const uint32_t mode = static_cast<uint32_t>(options.GetEditOnDisk());
    if (mode == 0 || !formatter_) return;
    const FileSpec sources = project.GetProjectFolder().GetParent().GetChild("Sources");
    DREditorMacros::MoveTable moves;
    DREditorMacros::DREggMover mover(moves);
    DREditorMacros::DRCollector collector(collectedNames_);
    const bool rename = mode == kEditOnDiscRenameMode;
    uint8_t keep = 0;
    formatter_->QuerySourceHandling(folder, sources, rename, &collector, &mover, keep);
    if (!moves.empty()) {
        status_->SetMessage(
            targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, kEditOnDiscExtracting));
        mover.CopyPlannedFiles(status_);
        if (mode == kEditOnDiscCopyMode) {
            moves.clear();
            formatter_->QuerySourceHandling(folder, sources, rename, &collector, &mover, keep);
        }
        mover.ApplyToProject(project, true);
    }
    // Checkpoints "EditOnDisk3.avt" and "EditOnDiskAS.avt": the debug dump writes nothing.
    if (keep != 0) movedFiles_ = std::make_unique<MovedFileList>(project, moves);
}

void image::FormatProject(DREditor& project, ImageSink& sink, FileDescriptor& folder) {
    try {
        formatter_->PrepareVolume(project, sink, folder);
        return;
    } catch (const EditDisc::errMustDefragmentThisDisc&) {
        // The disc's files cannot stay where they are: they are moved off and planned anew.
    }
    MoveEditOnDiscFiles(folder, project);
    DirEntry root;
    folder.GetDirEntry(root);
    root.Clear();
    formatter_->PrepareVolume(project, sink, folder);
}

} // namespace Image
