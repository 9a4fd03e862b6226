// The (S)VCD targets over the disc-recording module: the volume's files are written into a
// temporary folder by a folder target, then burned from there by the (S)VCD burner, which lets the
// module build the CD file system itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/image/targets/OstrelTarget.h"

class CVcdBurner;
class FileSpec;
class FolderTarget;
struct ICdpFileSysNode;
struct ICdpImageData;

namespace Image {
class DirEntry;
class DirEntryInfo;
} // namespace Image

// What the burn's progress follows of the burner's worker: whether it has ended within a wait, and
// its percentage.
class BurnWatch {
public:
    virtual ~BurnWatch() = default;
    // True once the worker has ended (waiting up to `milliseconds` for it).
    virtual bool Done(uint32_t milliseconds) = 0;
    virtual int32_t Percent() = 0;
};

// Follows a running burn on the target's status until the worker ends: the writing progress (0 to
// 100, polled each second), then the lead-out phase (once the percentage stays at 98 or more for two
// polls the scale becomes 120 and "Writing leadout" is shown), then the progress is stepped to 120.
// Pauses go through SleepMs. status (may be null) is the target's status object, whose total the
// phases set.
void FollowBurn(ImageTarget& target, TesmarStatus* status, BurnWatch& watch);

// Driven by the build's thread: BeginImage, Preroll, the image through GetStream (into the folder),
// EndImage (files closed, the disc burned, the folder removed). Abort may come while the burner's
// worker runs: it cancels the burn and waits for the worker.
class OstrelCDTarget : public OstrelTarget {
public:
    // `folder` unset: no folder target (GetStream answers null). The directory editor must be
    // bound; its copy that cannot be made raises 'KVer' 1.
    OstrelCDTarget(const Image::ImageSink& sink, const FileSpec& folder, const Image::DirEntry& root,
                   block_device::device& device, TesmarStatus* status, int32_t ringBytes);
    ~OstrelCDTarget() override;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    // Keeps both values for the burn; the folder target's Preroll.
    void Preroll(int32_t testMode, uint32_t speed) override;
    rt_stream* GetStream() override;
    // The folder target's EndImage, Burn, Finalize, and the temporary folder removed.
    void EndImage() override;
    // A running burn is cancelled and waited for (until the module has reset the cancel event or
    // the worker has ended); then the folder target's Abort and the folder removed.
    void Abort() override;

    // Slots 30 to 34: the kind and its folder names.
    virtual bool IsSVCD() const = 0;
    virtual std::string GetMpegFolderName() const = 0;
    virtual std::string GetControlFolderName() const = 0;
    virtual std::string GetSegmentFolderName() const;
    virtual std::string GetExtFolderName() const;
    // Slot 35: burns the folder's files. Open, prepare, mount or start failures: 'DVer' 6 (the
    // burner closed first). A burn whose worker reports failure also raises 'DVer' 6 once the disc
    // is closed.
    virtual void Burn();

    // The module's node tree of the volume: "\" with the control, "EXT" (when the image has one),
    // segment and MPEG folders and their files, then every other entry of the root. A new
    // reference. Missing control, segment or MPEG folder: "Internal Software Error"; a file missing
    // from the folder: FileError -16019.
    ICdpFileSysNode* BuildNodeTree();
    // The module's image data from the image's volume parameters; maxBlocks is the burner's
    // table-of-contents size. A new reference; 'DVer' 6 when it cannot be made.
    ICdpImageData* BuildImageData(int32_t maxBlocks);

protected:
    // The source path of a file entry at `relative` (backslashes, below the volume's top folder).
    std::string SourceOf(const Image::DirEntry& entry, const std::string& relative) const;

private:
    std::unique_ptr<FolderTarget> folderTarget_;
    std::unique_ptr<FileSpec> folder_;
    std::unique_ptr<CVcdBurner> burner_;
    std::unique_ptr<Image::DirEntryInfo> tree_;
    int32_t testMode_ = 0;
    int32_t speed_ = 0;
};

class OstrelVCDTarget final : public OstrelCDTarget {
public:
    using OstrelCDTarget::OstrelCDTarget;
    bool IsSVCD() const override { return false; }
    std::string GetMpegFolderName() const override { return "MPEGAV"; }
    std::string GetControlFolderName() const override { return "VCD"; }
};

class OstrelSVCDTarget final : public OstrelCDTarget {
public:
    using OstrelCDTarget::OstrelCDTarget;
    bool IsSVCD() const override { return true; }
    std::string GetMpegFolderName() const override { return "MPEG2"; }
    std::string GetControlFolderName() const override { return "SVCD"; }
};

class device_rt_stream;
struct ICdxCDReader;

// A data-CD target that only identifies the medium through the module's reader and ejects it; it
// cannot write (BeginImage, Preroll and EndImage raise 'DVer' -19010 "Unimplemented").
class OstrelCDRomTarget final : public OstrelTarget {
public:
    // The device copy and its stream ('KVer' 1 when either cannot be made).
    OstrelCDRomTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status);
    ~OstrelCDRomTarget() override;

    // "supports_VCD" and "supports_CD_R" false; a "device_state" of 0 leaves the device alone and
    // becomes 3, any other has the reader tell the device and media states, blankness, erasability
    // and capacity. Then "media" 11 for a usable medium, no test mode, the drive name.
    void UpdateTargetInfo() override;
    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
    void Preroll(int32_t testMode, uint32_t speed) override;
    void EndImage() override;
    // The device stream.
    rt_stream* GetStream() override;
    // Both open the reader and close the medium keeping it loaded.
    void Finalize() override;
    void Abort() override;
    bool ReleaseDevice() override;
    // keepLoaded (quiet) false: "Ejecting disk" while the medium is unmounted and unloaded.
    void CloseRecording(bool keepLoaded) override;

    // Opens the module's reader on the unit (kept until closed); 'DVer' -27807 when none opens.
    ICdxCDReader* OpenReader();
    // Unmounts and closes an open reader.
    void CloseReader();

private:
    std::unique_ptr<block_device::device> device_;
    std::unique_ptr<device_rt_stream> deviceStream_;
    ICdxCDReader* reader_ = nullptr;
};

// The placeholder for recorders reached through the system's recording interface: it does nothing.
class ImapiTarget final : public FileSetTarget {
public:
    ImapiTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status);
    void EnableDCDFilter() override {}
    void DisableDCDFilter() override {}
    // "UnknownDriveName".
    std::string GetDriveLetter() override;
    // -1.
    int32_t GetDeviceIndex() override { return unitIndex_; }

private:
    int32_t unitIndex_ = -1;
};
