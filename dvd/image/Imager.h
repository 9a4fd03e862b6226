// The imager: turns one disc-image script into a written image (prepare, build, finish per copy).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>

#include "dvd/image/StreamLocator.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/tree/AVTree.h"

class DREditor;
class KV_X;
class DVD_DDPPackage;
class FileSpec;
class ImageTarget;
class QSE_VOLUME;
class TesmarMessage;
class TesmarStatus;
class UDFBuilder;
class rt_stream;

namespace block_device {
class device;
struct device_address;
} // namespace block_device

namespace Image {

class DeviceInfoEditorBase;
class DirEntry;
class FileCache;
class FileDescriptor;
class Formatter;
class ImageFolders;
class ImageScript;
class ImageSink;
class MovedFileList;

// Device kinds of the target choice (ClassifyDevice, a target entry's "target_type").
inline constexpr int kDeviceUnusable = 0;
inline constexpr int kDeviceTape = 1;      // DLT tape drive: DDP master on tape
inline constexpr int kDeviceMmcDvd = 2;    // DVD recorder driven with MMC commands
inline constexpr int kDeviceModuleDvd = 3; // DVD recorder of the recording module
inline constexpr int kDeviceModuleCd = 4;  // CD recorder of the recording module

// The kind of a device from its inquiry data (type byte & 0x7f): 1 a tape whose product starts with
// "DLT" (another product: 0); 4 and 5 an MMC recorder (IsMtFujiDevice: 2), else the recording
// module's DVD (3) or CD (4) recorder, else 0; 64: 3; any other type 4 for a module CD recorder, else
// 0. The module queries work on transports 5 and 7 only and throw the plain text "Unknown Transport"
// (block_device::text_exception) on any other.
int ClassifyDevice(block_device::device& device);
// Whether the device is an MMC DVD recorder: it answers GET CONFIGURATION and its profile list names
// a CD-R/RW, DVD-R, DVD-RW or DVD+R/RW profile. The answer is kept in the device (its Fuji flag) and
// given again, with "Assuming fuji device" or "Assuming NOT fuji device" in the debug log, on every
// later call: a drive that answers the command but lists none of the profiles stays "not".
bool IsMtFujiDevice(block_device::device& device);
// The (S)VCD target of the recording module: flavor 2 VCD, 3 SVCD; the device's transport must be
// the module's (else the plain text "Unknown VCD Xpt!"); another flavor "Unknown FileSet flavor!".
std::unique_ptr<ImageTarget> CreateFileSetTarget(int flavor, const ImageSink& sink,
                                                 block_device::device& device, TesmarStatus* status,
                                                 const FileSpec& folder, DirEntry& directory,
                                                 int32_t ringBytes);
// The data-disc target of the device's transport: the recording module's (5) OstrelTarget, or
// OstrelCDRomTarget with cdRom; IMAPI's (7) ImapiTarget ("ImapiCDRomTarget Implementation?" with
// cdRom); another transport "Unknown FS flavor!". These texts are thrown as plain
// block_device::text_exception.
std::unique_ptr<ImageTarget> CreateDataDiscTarget(bool cdRom, const ImageSink& sink,
                                                  block_device::device& device, TesmarStatus* status);
// Whether text begins with prefix.
bool StartsWith(const std::string& text, const std::string& prefix);
// The volume of the device's "drive_name" when it names a drive ("X:"), through the local file-system
// server; false, volume untouched, for any other name ("UnknownDriveName" names no drive, and its
// first letter must never be taken for drive U:) or a volume the server does not know.
bool OpenDriveVolume(const DeviceInfoEditorBase& device, QSE_VOLUME& volume);

// One imager serves one build on the caller's thread: construct, Prepare, Build, Finish; on any
// failure Abort; in every case set_exclusive_access(false); then destroy. It owns the status object
// it made, the UDF builder, the copy of the script editor, the target, the directory tree, the
// formatter, the file cache and a project read from a file. While the builder writes, it asks the
// imager for each file's bytes (GetStream): the file cache first, then the formatter.
//
// Targets built here: a file or folder sink (FileTarget, FolderTarget), the dummy target of the
// "build_to_dummy_target" switch, and for a device sink the target of its kind and the project type
// (see Build in Imager.cpp), each wrapped in a PhysicalTarget when the sink asks for a physical
// image. Editing a disc (the options' "edit_on_disk" 1 or 2) keeps the VOB files the disc already
// holds that the project still uses and moves the others off it first (ImagerEditOnDisc.cpp).
//
// The imager also serves the engine's device facade: SearchDevices fills the script's "Targets"
// with the usable devices, SelectTarget makes the target of the device copied into the sink, and
// RefreshTarget identifies its medium again. Two flags hold the recorder for this application: the
// recorder lock (LockRecorder, through the target's device part) and the exclusive use of its
// volume (set_exclusive_access, which also switches the recording driver's filter).
class image : public StreamLocator {
public:
    // Copies the script editor, which must be bound ("Internal Software Error", 'DVer' -19024); the
    // status object (not owned) is used when given, else the imager's own.
    image(const ImageScript& script, TesmarStatus* status);
    ~image() override;

    // Collects the sources: an existing image file needs nothing more; otherwise the first source
    // folder that is an authoring script is formatted (only one project per image), every folder is
    // scanned into the directory tree and the UDF image laid out. A device sink gets a file cache.
    void Prepare();
    // Hands over a formatter that has already planned `project`, the project of the script's
    // authoring-script folder (its PrepareVolume ran, as for a VIDEO_TS folder written just before):
    // the next Prepare builds the image from that plan on that project instead of planning a working
    // copy again. The project then gets what the working copy would (its temporary folder, its session
    // cache cleared, the image's layer and sector sizes in its volume information, its file "build.dr" in
    // the volume's folder); the imager holds its tree until it is destroyed. A script without such a
    // folder leaves the formatter unused, and so does an edit-on-disc build, which plans anew: the
    // plan knows nothing of the disc's files. A missing formatter or an unbound project raises
    // "Internal Software Error".
    void UsePlannedFormatter(std::unique_ptr<Formatter> formatter, const DREditor& project);
    // Makes the target, takes exclusive use and opens the image on it ("Validating media").
    void Build();
    // Writes the image once per copy (see the copy rules in Imager.cpp).
    void Finish();
    // The target's abort, when there is a target; then the references to files moved for editing
    // the disc are pointed back (MovedFileList::Restore).
    void Abort();
    // Mode 0 (the only one callers use): with an open target, writes the sink device's flags and
    // the options' flags to the debug log, closes a recording the target left open (quietly), gives
    // the recorder lock and exclusive use back and releases the target, its package and its device;
    // a later SelectTarget or Build makes a new one. Nothing without an open target. Answers 0; a
    // failing close of the recording is raised after the target was released.
    int32_t Close(int32_t mode);
    // Exclusive use of the recorder: the recorder lock first (LockRecorder), then, for a target with
    // a device part whose lock now matches, the recording driver's filter, the owner's name in the
    // sink's device and the drive's volume (locked, or dismounted and unlocked; results ignored). A
    // device that cannot be opened or classified is reported busy (device_state 7, owner "Unknown
    // Application"). Releasing what was never taken does nothing.
    void set_exclusive_access(bool lock);
    // Takes or releases the recorder lock for the owner (the options' "application_name", else
    // "Tesmar Application"); a refused lock sets device_state 7 and names the holder in
    // "owner_app_name". A tape is never locked. Without a device part only the debug log hears of it.
    void LockRecorder(bool lock);
    // Fills the script's "Targets" with every device of kind 1 to 4, then ProbeTargets.
    void SearchDevices(int probeRounds);
    // Up to probeRounds rounds of identification over the target entries, a second apart while an
    // entry is not settled (device_state 1, 2, 4 or 5).
    void ProbeTargets(int probeRounds);
    // Makes the target of the device copied into the sink (a dummy target for transport 0), takes
    // the recorder lock and refreshes.
    void SelectTarget();
    // The target's identification into the sink's device (a path sink: the volume's free space as
    // its capacity), then a change notification of the script.
    void RefreshTarget();
    // Finalizes the current target (a recorder with nothing written releases and ejects the disc).
    void EjectMedia();
    // The current target's EraseDisc; false without a target.
    bool EraseMedia();
    // The drive-letter text the recording module gives the device at the address.
    void GetDriveLetter(const block_device::device_address& address, std::string& out);
    // The file's bytes: the cache's stream when it has one, else the formatter's, else nothing.
    void GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) override;

    // The image information: "transfer_byte_count"; "sector_size" x "first_layer_sector_count";
    // "sector_size"; "meta_data_start_sector".
    int64_t GetTransferBytes() const;
    int64_t GetFirstLayerBytes() const;
    int32_t GetSectorSize() const;
    uint32_t GetMetaDataStartSector() const;

    ImageTarget* GetTarget() const noexcept { return target_.get(); }
    UDFBuilder* GetBuilder() const noexcept { return builder_.get(); }
    FileCache* GetFileCache() const noexcept { return fileCache_.get(); }
    Formatter* GetFormatter() const noexcept { return formatter_.get(); }
    TesmarStatus* GetStatus() const noexcept { return status_; }
    DVD_DDPPackage* GetPackage() const noexcept { return package_.get(); }
    bool IsRecorderLocked() const noexcept { return recorderLocked_; }
    bool IsExclusive() const noexcept { return exclusive_; }
    // The root entry of the directory tree; unbound before Prepare scanned the sources.
    DirEntry GetDirectoryRoot() const;

protected:
    // The formatter of a project type: 0 DVDFormatter, 1 SVCDFormatter, 2 VCDFormatter; any other
    // "Internal Software Error".
    virtual std::unique_ptr<Formatter> CreateFormatter(uint32_t projectType);
    // Before every copy after the first: the target's device part waits for a new disc with the
    // prompt (DeviceTarget::WaitForMedia); a target without a device part needs no new medium.
    virtual void WaitForNextMedium(const TesmarMessage& prompt);

private:
    // The project of an authoring-script folder: the file its reference names, read into the
    // imager's own tree, or, without a reference, the running project the script belongs to (none:
    // KV_X 'KVer' 1).
    DREditor LoadProject(FileDescriptor& folder);
    void CreateFileCache();
    // Called in a handler of a failed write of the image (the writing or the target's end): raises the
    // stream failure the formatter kept (a source that cannot be read, named) when there is one; else,
    // when the target's destination has failed (ImageTarget::GetDestinationError), the exception's domain and
    // code with the destination in words ("No free blocks: " first when a recorder says its disc is full);
    // else rethrows the exception being handled.
    [[noreturn]] void RaiseWriteFailure(const KV_X& error);
    // Scans the folders into a new directory tree and lays the image out.
    void LayOutImage(ImageFolders& folders);
    // A DVD image that does not fit the disc of the build (BuildDiscSectors): when the project archive
    // the authoring-script folder added makes the difference, the archive is taken out of the tree
    // (Formatter::RemoveProjectArchive), the image laid out again and the build log says so with the
    // sizes; otherwise 'DVer' -27804 naming the sizes, before anything is written.
    void FitImageToDisc(FileDescriptor& folder, ImageFolders& folders);
    // The target of a device sink (Build): by the device's kind and the project type.
    void CreateDeviceTarget(ImageSink& sink);
    // Lists the files of the source image's "VIDEO_TS" folder (UDF) as entries of a "VIDEO_TS" child
    // of folder (made when missing): name, "Extent" and "sectors". firstExtent is the first file's
    // extent, span reaches to the end of the last one; both 0 when there is none. A file that cannot
    // be opened or mounted throws a file error naming it.
    void CollectSourceImage(DirEntry& folder, uint32_t& firstExtent, uint32_t& span);
    // Edit on disc, before the formatter plans: the sink must be a device that supports editing
    // ("Internal Software Error" otherwise), which is then kept in the drive at the end. Its disc is
    // mounted as a UDF volume over the device (a failure is a file-system error naming the drive),
    // the project's files are collected anew and the disc's VOB files among them are entered in
    // the folder's tree (Formatter::CollectSources, the drive name as the base of their paths).
    void CollectEditOnDisc(FileDescriptor& folder, DREditor& project);
    // Edit on disc, after planning: nothing when "edit_on_disk" is 0. Otherwise the formatter plans
    // moves of the disc's files into "Sources" beside the project folder, or, in mode 2, renames in
    // place (Formatter::QuerySourceHandling); planned files are copied with progress ("Extracting
    // Additional Files prior to Editing Disk"), mode 1 plans once more, and the project's references
    // are re-pointed. When the formatter says the moves must be kept they replace the moved-file
    // list, which Abort restores.
    void MoveEditOnDiscFiles(FileDescriptor& folder, DREditor& project);
    // The formatter's plan of the project; a disc too fragmented to edit in place
    // (EditDisc::errMustDefragmentThisDisc) gets its files moved off, the folder's tree cleared and
    // a second plan, whose own such error passes on.
    void FormatProject(DREditor& project, ImageSink& sink, FileDescriptor& folder);
    // The owner text of the recorder lock.
    std::string OwnerText();
    // The kind of the sink's device, opened anew; throws as opening and classifying throw.
    int ClassifySinkDevice(ImageSink& sink);
    void CopyImageFile(rt_stream* stream);
    void CheckCancel();
    void ShowMessage(int32_t code);
    // The copy count and the test flag of "automate.test" / "automate.write".
    void ReadAutomation(const char* name, uint32_t& copies, bool testCopies, bool& automated,
                        bool& testAfterFirst);

    TesmarStatus* status_ = nullptr;
    std::unique_ptr<TesmarStatus> ownStatus_;
    std::unique_ptr<UDFBuilder> builder_;
    std::unique_ptr<ImageScript> script_;
    std::unique_ptr<ImageTarget> target_;
    std::unique_ptr<DVD_DDPPackage> package_;
    std::unique_ptr<block_device::device> device_;
    NodePtr directoryTree_;
    std::unique_ptr<Formatter> formatter_;
    // A formatter handed over with its plan, and the project it planned, until Prepare takes them.
    std::unique_ptr<Formatter> plannedFormatter_;
    NodePtr plannedTree_;
    std::unique_ptr<FileCache> fileCache_;
    NodePtr projectTree_;
    NodePtr workingTree_;
    // The full paths of the files the project uses, collected for editing a disc.
    std::set<std::string> collectedNames_;
    std::unique_ptr<MovedFileList> movedFiles_;
    bool exclusive_ = false;
    bool recorderLocked_ = false;
};

} // namespace Image

// "description: (" vendor "|" product "," revision ")" of 36 bytes of inquiry data.
void WriteDeviceDescription(std::ostream& out, const uint8_t* inquiry);
