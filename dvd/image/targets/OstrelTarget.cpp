// The recording target over the disc-recording COM module: disc check, erase, the track laid out
// and written through the module's writer, lead-out and eject, and the recorder's drive letter.
#include "dvd/image/targets/OstrelTarget.h"

#include "dvd/files/SupportFiles.h"
#include "dvd/image/ImageCapacity.h"
#include "dvd/image/targets/ModuleObject.h"
#include "dvd/image/targets/OstrelStream.h"
#include "dvd/image/targets/Retry.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"
#include "outside/com/Automation.h"
#include "recording/CdxInterfaces.h"
#include "recording/DiscInterfaces.h"
#include "recording/VariantAddress.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Records an image as one data track through the recording module's COM objects, and identifies,
// erases and ejects discs on the same recorder. BeginImage notes the image size and makes sure the
// disc is blank. Preroll then allocates the write queue, lays out the table of contents and opens
// medium, session and track. The image passes through GetStream's view into the block stream, and
// EndImage flushes, closes in reverse order and ejects. The steps share writer_, opened on demand
// by OpenRecorder; writeQueue_ and the three open flags tell CloseRecording what is left to undo.
constexpr int32_t kOstrelNoDisc = -27204;
constexpr int32_t kOstrelNotBlank = -27203;
constexpr int32_t kOstrelCannotErase = -27224;
constexpr int32_t kOstrelInitFailure = -27801;
constexpr int32_t kOstrelInvalidMedia = -27803;
constexpr int32_t kOstrelInsufficientSpace = -27804;
constexpr int32_t kOstrelIndexOutOfRange = -27807;
constexpr int32_t kOstrelErasing = -1057;
constexpr int32_t kOstrelWritingLeadout = -1024;
constexpr int32_t kOstrelEjecting = -1025;
// Numbered engine errors: 'DVer' 6 medium object, 9 erase checks, 13 write start and end.
constexpr int32_t kOstrelMediumError = 6;
constexpr int32_t kOstrelEraseError = 9;
constexpr int32_t kOstrelWriteError = 13;

// The numbered errors with the step that failed in words: the recording module answered false.
[[noreturn]] void ThrowOstrelStep(int32_t code, const char* step) {
    throw KV_X(kDomainDVD, code, std::string("The recording module could not ") + step);
}

constexpr int32_t kOstrelNoDriveLetter = -1;
constexpr int32_t kOstrelReadyMilliseconds = 30000;
constexpr int64_t kOstrelLongOperationMilliseconds = 300000;
constexpr int64_t kOstrelQueueBytes = 4194304;
constexpr int64_t kOstrelQueueBlockBytes = 2448; // the largest raw block the queue must carry
constexpr int32_t kOstrelTocFlags = 0x300;
constexpr int64_t kOstrelSectorBytes = 2048;
constexpr int32_t kOstrelPregapBlocks = 150;
constexpr int32_t kOstrelTrailerBlocks = 2;
constexpr int32_t kOstrelCapacityWithoutDisc = 359999;
// Lies just above the low byte that carries the speed in the write flags, so the two do not
// overlap.
constexpr int32_t kOstrelTestWriteFlag = 0x100;
constexpr uint16_t kOstrelVtInt = 22; // VT_INT: the write queue's "none" is VT_INT 0

// Device information states (the recorder targets' common values).
constexpr uint32_t kOstrelDeviceProbe = 0;
constexpr uint32_t kOstrelDeviceNoDisc = 2;
constexpr uint32_t kOstrelDeviceIdentify = 3;
constexpr uint32_t kOstrelDeviceIdentified = 5;
constexpr uint32_t kOstrelMediaUnknown = 0;
constexpr uint32_t kOstrelMediaCannotRecord = 7;
constexpr uint32_t kOstrelMediaCleaning = 10;
constexpr uint32_t kOstrelMediaIncompatible = 11;
constexpr uint32_t kOstrelMediaUsable = 12;
constexpr uint32_t kOstrelMediaBlank = 9;
constexpr uint32_t kOstrelMediaWritten = 8;

// Raises a failed call as a COM error of the object's interface.
void OstrelCheck(com::HRESULT result, com::IUnknown* object, const com::GUID& iid) {
    com::CheckResult(result, object, iid);
}

[[noreturn]] void ThrowOstrelMessage(const TesmarMessage (&group)[8], int32_t code) {
    ThrowTesmarMessage(targetmessages::Find(group, code));
}

[[noreturn]] void ThrowOstrelRetry(int32_t code) {
    throw retry(&targetmessages::Find(ImageBuilderMessages::kRecorderMessages, code), 0);
}

// "X:" for letters A to Z, else "UnknownDriveName". read() answers the module's lDriveLetter; an
// unknown letter is read once more outside the NT family, where the module may learn it late.
template <class Read> std::string OstrelDriveLetterText(Read read) {
    int32_t letter = read();
    if (letter == kOstrelNoDriveLetter && !IsWindowsNT()) {
        const int32_t again = read();
        // The second answer replaces the first when it names a letter; otherwise -1 stays and ends
        // as the unknown name.
        if (again != kOstrelNoDriveLetter) letter = again;
    }
    // Letters past Z name no drive; they are not turned into other characters.
    if (letter < 0 || letter >= 26) return "UnknownDriveName";
    // The braces make a string of two characters: letter 3 gives "D:". Parentheses would select
    // the count-and-character constructor and give 68 colons instead.
    return std::string{char('A' + letter), ':'};
}

// A new medium object (index 0; with `erasing` cleared and errors logged) in *medium, and whether
// the writer finds the drive ready with it. A medium object that cannot be made raises what
// onMissing raises.
template <class Missing>
bool OstrelMediumReady(ICdxCDWriter* writer, ModuleRef<ICdxMedium>& medium, bool erasing, Missing onMissing) {
    medium.p = CreateModuleObject<ICdxMedium>(CLSID_CdxMedium, IID_ICdxMedium);
    // onMissing must not return, because the medium is used on the next lines; the callers here
    // pass functions that throw.
    if (medium.p == nullptr) onMissing();
    const com::VARIANT_BOOL flag = erasing ? com::kVariantTrue : com::kVariantFalse;
    OstrelCheck(medium->SetIndex(0, flag), medium.p, IID_ICdxMedium);
    com::VARIANT_BOOL mounted = com::kVariantFalse, ready = com::kVariantFalse;
    // The mounted answer is not passed on: callers that need the disc mounted still call
    // MediumMountAny themselves.
    OstrelCheck(writer->Ready(kOstrelReadyMilliseconds, medium.p, flag, &mounted, &ready), writer,
                IID_ICdxCDWriter);
    return ready != com::kVariantFalse;
}

// The recording driver's filter of the module's device switched on or off, noted in the debug log.
void OstrelFilterDrive(int32_t deviceIndex, bool on) {
    // Noted before the module is called, so the log shows the attempt even when the call raises.
    // Without a log file the switch goes ahead unlogged.
    if (std::FILE* log = GetDebugLogFile()) {
        std::fprintf(log, on ? "EnableDCDFilter for device %ld\n" : "DisableDCDFilter for device %ld\n",
                     long(deviceIndex));
        LogMarkEnd();
    }
    block_device::OstrelDeviceManager module;
    ICdxDeviceMgr* manager = module.GetDeviceManager();
    com::VARIANT_BOOL answer = com::kVariantFalse;
    OstrelCheck(manager->FilterDrive(deviceIndex, on ? com::kVariantTrue : com::kVariantFalse,
                                     module.GetLog(), &answer),
                manager, IID_ICdxDeviceMgr);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// construction

OstrelTarget::OstrelTarget(const Image::ImageSink& sink, block_device::device& device, TesmarStatus* status)
    : FileSetTarget(sink, status, device) {
    // VT_INT 0 is the "no queue" value that QueueIsSet tests for; it must be in place before
    // anything asks.
    writeQueue_.vt = kOstrelVtInt;
    writeQueue_.lVal = 0;
    deviceIndex_ = block_device::FindModuleDevice(*device.GetAddress(), &deviceInfo_);
    // A unit that the module does not list ends the construction here, so the methods below can
    // use deviceIndex_ without testing it.
    if (deviceIndex_ < 0) {
        block_device::OstrelDeviceManager::Reset();
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelIndexOutOfRange);
    }
}

OstrelTarget::~OstrelTarget() {
    try {
        // Closing the writer makes module calls that can throw, and an exception leaving a
        // destructor would end the process.
        ReleaseRecorder();
    } catch (...) {
        // A module failure while giving the recorder back cannot be reported from here.
    }
    // The view holds a plain pointer to the block stream, so it goes first.
    dataView_.reset();
    blockStream_.reset();
    writeQueue_.vt = kOstrelVtInt;
    writeQueue_.lVal = 0;
    if (toc_ != nullptr) toc_->Release();
    if (deviceInfo_ != nullptr) deviceInfo_->Release();
}

// ---------------------------------------------------------------------------------------------
// recorder and module

ICdxCDWriter* OstrelTarget::OpenRecorder() {
    // An open writer is reused, so the steps of a recording share one. The pointer returned is
    // still the target's: callers must not release it, and it is gone after ReleaseRecorder or
    // CloseWriter.
    if (writer_ == nullptr) {
        block_device::OstrelDeviceManager module;
        ICdxDeviceMgr* manager = module.GetDeviceManager();
        ICdxLog* log = module.GetLog();
        int32_t blocksMax = 0;
        OstrelCheck(deviceInfo_->get_lBlocksMax(&blocksMax), deviceInfo_, IID_ICdxDeviceInfo);
        com::HRESULT opened = com::kSOk;
        if (ICdxCDChangerRange* range =
                CreateModuleObject<ICdxCDChangerRange>(CLSID_CdxCDChangerRange, IID_ICdxCDChangerRange)) {
            const bool made = OpenUnitWriter(manager, deviceIndex_, blocksMax, range, log, com::VARIANT{},
                                             &writer_, &opened);
            // Released before either result is looked at, so that neither raise below leaks it.
            range->Release();
            if (!made) ThrowKVErr(kErrOutOfMemory);
        }
        OstrelCheck(opened, manager, IID_ICdxDeviceMgr);
    }
    // Reached without a writer when the range object could not be made (opened is then still a
    // success) or when the call succeeded but gave no writer.
    if (writer_ == nullptr)
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelIndexOutOfRange);
    return writer_;
}

void OstrelTarget::ReleaseRecorder() {
    // Without an open writer this does nothing, so it may be called again after a close. The disc
    // is unmounted but stays in the drive.
    if (writer_ != nullptr) CloseWriter(false);
}

// Needs an open writer. Unmounts, unloads if asked, then closes through the device manager; the
// order matters because the first two calls go to the writer that the last one closes.
void OstrelTarget::CloseWriter(bool unload) {
    // The block stream writes into this writer: it goes first.
    dataView_.reset();
    blockStream_.reset();
    ModuleRef<ICdxCDWriter> writer;
    writer.p = writer_;
    // Cleared before the first call that can throw, so a failed unmount cannot leave a half-closed
    // writer for OpenRecorder to hand out again, nor have the destructor close it twice.
    writer_ = nullptr;
    com::VARIANT_BOOL answer = com::kVariantFalse;
    OstrelCheck(writer->MediumUnmount(nullptr, &answer), writer.p, IID_ICdxCDWriter);
    if (unload) OstrelCheck(writer->MediumUnload(&answer), writer.p, IID_ICdxCDWriter);
    block_device::OstrelDeviceManager module;
    ICdxDeviceMgr* manager = module.GetDeviceManager();
    OstrelCheck(manager->CDWriterClose(writer.p, module.GetLog(), &answer), manager, IID_ICdxDeviceMgr);
}

int32_t OstrelTarget::GetDeviceIndex() {
    return deviceIndex_;
}

std::string OstrelTarget::GetDriveLetter() {
    return OstrelDriveLetterText([this] {
        int32_t letter = kOstrelNoDriveLetter;
        OstrelCheck(deviceInfo_->get_lDriveLetter(&letter), deviceInfo_, IID_ICdxDeviceInfo);
        return letter;
    });
}

void OstrelTarget::EnableDCDFilter() {
    OstrelFilterDrive(deviceIndex_, true);
}

void OstrelTarget::DisableDCDFilter() {
    OstrelFilterDrive(deviceIndex_, false);
}

void OstrelTarget::SetExclusiveAccess(bool exclusive) {
    if (exclusive)
        EnableDCDFilter();
    else
        DisableDCDFilter();
}

int32_t OstrelTarget::WaitForMedia(const TesmarMessage& prompt) {
    // The wait is the prompt itself: the disc is not looked at here, and 0 is answered once the
    // prompt returns.
    AskToContinue(prompt);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// medium state

void OstrelTarget::UpdateTargetInfo() {
    // The device state found on entry chooses the work. State 0 just moves on to 3 without opening
    // the recorder, so that a later call does the identification; with another state the writer is
    // opened and the disc examined. The recorder is given back at the end, so it is not held
    // between updates.
    Image::ImageSink& sink = GetSink();
    Image::DeviceInfo info;
    sink.GetDevice(info);
    info.SetSupportsVCD(true);
    info.SetSupportsCDR(true);
    Image::SupportedSpeedsEditorArray speeds = info.GetSupportedSpeeds();
    // Filled just when the list is empty, so repeated updates do not append the same speeds again.
    // The current speed ends up as the last one listed.
    if (speeds.GetCount() == 0) {
        block_device::device* device = GetDevice();
        block_device::ostrel_device recorder(*device->GetAddress(), device->GetInquiry());
        for (auto speed = recorder.SpeedsBegin(); speed != recorder.SpeedsEnd(); speed.Next()) {
            speeds.Append().SetSpeed(uint32_t(*speed));
            info.SetSpeed(uint32_t(*speed));
        }
    }
    if (uint32_t(info.GetDeviceState()) == kOstrelDeviceProbe) {
        info.SetDeviceState(Image::device_state(kOstrelDeviceIdentify));
    } else {
        uint32_t deviceState = uint32_t(info.GetDeviceState());
        uint32_t mediaState = uint32_t(info.GetMediaState());
        ICdxCDWriter* writer = OpenRecorder();
        // Stands until a blank disc's table of contents has been read; a missing, written or
        // unreadable disc keeps this figure.
        sink.SetCapacity(kOstrelCapacityWithoutDisc);
        ModuleRef<ICdxMedium> medium;
        const bool ready = OstrelMediumReady(writer, medium, false, [] {
            ThrowOstrelStep(kOstrelMediumError, "make the medium object of the recorder's disc");
        });
        if (!ready) {
            deviceState = kOstrelDeviceNoDisc;
            mediaState = kOstrelMediaUnknown;
        } else {
            deviceState = kOstrelDeviceIdentified;
            // A disc that is ready but cannot be mounted keeps the media state read from the
            // device information, unless the medium's error below changes it.
            com::VARIANT_BOOL any = com::kVariantFalse;
            OstrelCheck(writer->MediumMountAny(medium.p, &any), writer, IID_ICdxCDWriter);
            if (any != com::kVariantFalse) {
                mediaState = kOstrelMediaUsable;
                com::VARIANT_BOOL blank = com::kVariantFalse, erasable = com::kVariantFalse;
                OstrelCheck(medium->IsBlank(&blank), medium.p, IID_ICdxMedium);
                OstrelCheck(medium->IsErasable(&erasable), medium.p, IID_ICdxMedium);
                info.SetIsBlank(blank != com::kVariantFalse);
                info.SetIsErasable(erasable != com::kVariantFalse);
                if (blank != com::kVariantFalse) {
                    // The module answers success without an object when it cannot read the disc.
                    ModuleRef<ICdxTOC> toc;
                    if (com::Succeeded(writer->TOC(0, &toc.p)) && toc.p != nullptr) {
                        int32_t freeBlocks = 0, usedBlocks = 0;
                        OstrelCheck(toc->TOCSize(&freeBlocks, &usedBlocks), toc.p, IID_ICdxTOC);
                        // Free and used blocks together are the disc's whole size. Widening before
                        // the addition keeps two large counts from overflowing 32 bits.
                        sink.SetCapacity(uint64_t(int64_t(freeBlocks) + usedBlocks));
                    }
                }
            }
            int32_t error = 0;
            OstrelCheck(medium->GetError(&error), medium.p, IID_ICdxMedium);
            // The medium's own error outranks what the mount found. Code -3 sets the device state
            // back to 0, so the next update takes the short branch and the identification starts
            // over; codes not listed leave both states as they are.
            switch (error) {
            case -5:
                mediaState = kOstrelMediaCleaning;
                break;
            case -4:
                mediaState = kOstrelMediaIncompatible;
                break;
            case -3:
                deviceState = kOstrelDeviceProbe;
                mediaState = kOstrelMediaUnknown;
                break;
            case -2:
                mediaState = kOstrelMediaCannotRecord;
                break;
            default:
                break;
            }
        }
        info.SetMediaState(Image::media_state(mediaState));
        info.SetDeviceState(Image::device_state(deviceState));
    }
    // The kind of medium is set just for a usable disc: 9 when blank, 8 when written. For other
    // states the earlier kind stays in the device information.
    if (uint32_t(info.GetMediaState()) == kOstrelMediaUsable)
        info.SetMedia(block_device::targetMedia(info.GetIsBlank() ? kOstrelMediaBlank : kOstrelMediaWritten));
    info.SetSupportsEditOnDisk(SupportFileExists("test_edit_on_disk"));
    info.SetHasTestMode(true);
    // The letter comes from the device information kept since construction, not from the writer,
    // so it is also available when no recorder was opened.
    info.SetDriveName(GetDriveLetter());
    ReleaseRecorder();
}

// Returns with a blank disc or raises. A blank disc passes, a written erasable one is erased, and
// other cases raise a retry. Both successful ways give the recorder back, and Preroll opens it
// again; a raise leaves writer_ open, so another attempt reuses it. Must run before Preroll, which
// sizes the track from the byte count kept here.
void OstrelTarget::BeginImage(int64_t transferBytes, int64_t /*firstLayerBytes*/, int32_t /*sectorSize*/) {
    // The image's size sizes the track and the capacity check of Preroll.
    imageBytes_ = transferBytes > 0 ? uint64_t(transferBytes) : 0;
    ICdxCDWriter* writer = OpenRecorder();
    ModuleRef<ICdxMedium> medium;
    const auto initFailure = [] {
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelInitFailure);
    };
    if (!OstrelMediumReady(writer, medium, false, initFailure)) ThrowOstrelRetry(kOstrelNoDisc);
    com::VARIANT_BOOL answer = com::kVariantFalse;
    OstrelCheck(writer->MediumMountAny(medium.p, &answer), writer, IID_ICdxCDWriter);
    // A drive that is not ready and a disc that cannot be mounted are reported alike, as no disc.
    if (answer == com::kVariantFalse) ThrowOstrelRetry(kOstrelNoDisc);
    // The same variable takes one answer after another, so each has to be tested before the next
    // call overwrites it.
    OstrelCheck(medium->IsBlank(&answer), medium.p, IID_ICdxMedium);
    if (answer != com::kVariantFalse) {
        ReleaseRecorder();
        return;
    }
    OstrelCheck(medium->IsErasable(&answer), medium.p, IID_ICdxMedium);
    // Reached with a written disc. One that cannot be erased is reported as not blank, while a
    // failed erase below has its own message.
    if (answer == com::kVariantFalse) ThrowOstrelRetry(kOstrelNotBlank);
    ModuleRef<ICdxActiveCluster> cluster;
    cluster.p = CreateModuleObject<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
    if (cluster.p == nullptr) ThrowKVErr(kErrOutOfMemory);
    SetMessage(targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, kOstrelErasing));
    OstrelCheck(writer->MediumErase(1, cluster.p, &answer), writer, IID_ICdxCDWriter);
    // The call can succeed as a COM call and still answer false, so OstrelCheck alone would let a
    // failed erase pass as done.
    if (answer == com::kVariantFalse) ThrowOstrelRetry(kOstrelCannotErase);
    ReleaseRecorder();
}

// Failures are raised, so the answer is true whenever the method returns.
bool OstrelTarget::EraseDisc() {
    TesmarStatus* status = GetStatusObject();
    int64_t keptTotal = 0;
    if (status != nullptr) {
        status->SetProgress(0);
        // The total is set aside because the erase runs with a total of zero and its own timed
        // progress; it is put back once the erase is complete.
        keptTotal = status->GetTotal();
        status->SetTotal(0);
        status->SetStartTime(0);
    }
    SetStatus(kOstrelLongOperationMilliseconds);
    SetMessage(targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, kOstrelErasing));
    ICdxCDWriter* writer = OpenRecorder();
    ModuleRef<ICdxMedium> medium;
    // Here the erasing flag is set, for both the medium object and the readiness test; the other
    // callers pass false.
    if (!OstrelMediumReady(writer, medium, true, [] {
            ThrowOstrelStep(kOstrelEraseError, "make the medium object of the disc to erase");
        }))
        ThrowOstrelStep(kOstrelEraseError, "find the disc to erase ready");
    com::VARIANT_BOOL answer = com::kVariantFalse;
    // Kept apart from answer, which the questions below overwrite, because the unmount at the end
    // depends on it.
    com::VARIANT_BOOL mountAnswer = com::kVariantFalse;
    OstrelCheck(writer->MediumMountAny(medium.p, &mountAnswer), writer, IID_ICdxCDWriter);
    if (mountAnswer == com::kVariantFalse) ThrowOstrelStep(kOstrelEraseError, "mount the disc to erase");
    OstrelCheck(medium->IsBlank(&answer), medium.p, IID_ICdxMedium);
    // A disc that is already blank skips the erase and counts as a success.
    if (answer == com::kVariantFalse) {
        ModuleRef<ICdxActiveCluster> cluster;
        cluster.p = CreateModuleObject<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
        if (cluster.p == nullptr) ThrowOstrelStep(kOstrelEraseError, "make the unit set of the erase");
        OstrelCheck(medium->IsErasable(&answer), medium.p, IID_ICdxMedium);
        if (answer == com::kVariantFalse) ThrowOstrelStep(kOstrelEraseError, "erase the disc");
        OstrelCheck(writer->MediumErase(1, cluster.p, &answer), writer, IID_ICdxCDWriter);
        if (answer == com::kVariantFalse) ThrowOstrelStep(kOstrelEraseError, "erase the disc");
    }
    if (mountAnswer != com::kVariantFalse)
        OstrelCheck(writer->MediumUnmount(nullptr, &answer), writer, IID_ICdxCDWriter);
    ReleaseRecorder();
    if (status != nullptr) {
        status->CompleteTimedProgress();
        status->SetTotal(keptTotal);
    }
    SetStatus(0);
    return true;
}

// ---------------------------------------------------------------------------------------------
// recording

bool OstrelTarget::QueueIsSet() const noexcept {
    // The "none" value, VT_INT 0, reads as address 0, so no separate flag is needed.
    return recording::AddressOf(writeQueue_) != 0;
}

void OstrelTarget::FreeQueue() {
    block_device::OstrelDeviceManager module;
    ICdxDeviceMgr* manager = module.GetDeviceManager();
    // The member is reset before the module call. If freeing raises, QueueIsSet already answers
    // false and a later clean-up does not free the same queue twice.
    com::VARIANT queue = writeQueue_;
    writeQueue_.vt = kOstrelVtInt;
    writeQueue_.lVal = 0;
    com::VARIANT_BOOL freed = com::kVariantFalse;
    OstrelCheck(manager->QueueFree(queue, module.GetLog(), &freed), manager, IID_ICdxDeviceMgr);
}

std::string OstrelTarget::DescribeDestination() const {
    return Image::RecorderDiscName(GetSink());
}

void OstrelTarget::Preroll(int32_t testMode, uint32_t speed) {
    // OpenRecording can raise at many points, with the recorder open and perhaps a queue
    // allocated. Both are given back here, and the bare throw passes the original exception on
    // with its type unchanged.
    try {
        OpenRecording(testMode, speed);
    } catch (const KV_X&) {
        ReleaseRecorder();
        // The raise may have come before the allocation, in which case there is nothing to free.
        if (QueueIsSet()) FreeQueue();
        throw;
    }
}

void OstrelTarget::OpenRecording(int32_t testMode, uint32_t speed) {
    // N: the image in whole sectors; an image whose track length a block count cannot hold does not
    // fit on any disc.
    const uint64_t sectors = (imageBytes_ + kOstrelSectorBytes - 1) / kOstrelSectorBytes;
    // A started sector counts whole: 2049 bytes are 2 sectors. The limit is 2147483647 less 152,
    // so adding the pregap and trailer to the block count for the track size below cannot
    // overflow.
    if (sectors > uint64_t(INT32_MAX - kOstrelPregapBlocks - kOstrelTrailerBlocks))
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelInsufficientSpace);
    const int32_t imageBlocks = int32_t(sectors);
    ICdxCDWriter* writer = OpenRecorder();
    block_device::OstrelDeviceManager module;
    ICdxDeviceMgr* manager = module.GetDeviceManager();
    ICdxLog* log = module.GetLog();

    int32_t blocksMax = 0;
    OstrelCheck(deviceInfo_->get_lBlocksMax(&blocksMax), deviceInfo_, IID_ICdxDeviceInfo);
    const int64_t chunkBytes = int64_t(blocksMax) * kOstrelQueueBlockBytes;
    // A recorder that takes no blocks per transfer gets no queue.
    if (chunkBytes <= 0 || chunkBytes > INT32_MAX) ThrowKVErr(kErrOutOfMemory);
    // The queue's total size is fixed, so larger transfers mean fewer entries. With 26 blocks per
    // transfer an entry is 26 * 2448 = 63648 bytes, and 4194304 / 63648 gives 65 entries.
    OstrelCheck(manager->QueueAllocate(int32_t(kOstrelQueueBytes / chunkBytes), int32_t(chunkBytes), log,
                                       com::kVariantTrue, &writeQueue_),
                manager, IID_ICdxDeviceMgr);
    if (!QueueIsSet()) ThrowKVErr(kErrOutOfMemory);

    ModuleRef<ICdxMedium> medium;
    const bool ready = OstrelMediumReady(writer, medium, false, [] {
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelInitFailure);
    });
    // Stays false when the drive is not ready, so the one test below covers both that case and a
    // disc that will not mount.
    com::VARIANT_BOOL answer = com::kVariantFalse;
    if (ready) OstrelCheck(writer->MediumMountAny(medium.p, &answer), writer, IID_ICdxCDWriter);
    if (answer == com::kVariantFalse)
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelInvalidMedia);
    // Asked again although BeginImage did so: the recorder was given back in between, and the disc
    // may have been changed.
    OstrelCheck(medium->IsBlank(&answer), medium.p, IID_ICdxMedium);
    if (answer == com::kVariantFalse)
        ThrowTesmarMessage(targetmessages::Find(ImageBuilderMessages::kRecorderMessages, kOstrelNotBlank));

    // A table left by an earlier Preroll is released first; overwriting the pointer would lose its
    // reference.
    if (toc_ != nullptr) {
        toc_->Release();
        toc_ = nullptr;
    }
    // Kept as a member because closing the medium in CloseRecording passes the same table to the
    // writer again.
    OstrelCheck(writer->TOC(kOstrelTocFlags, &toc_), writer, IID_ICdxCDWriter);
    if (toc_ == nullptr)
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelInsufficientSpace);
    int32_t freeBlocks = 0, usedBlocks = 0;
    OstrelCheck(toc_->TOCSize(&freeBlocks, &usedBlocks), toc_, IID_ICdxTOC);
    // Beyond being blank, the disc's table must show no used blocks, since the layout below
    // assumes an empty disc.
    if (usedBlocks != 0)
        ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelInsufficientSpace);
    // The image and its trailer take the disc's blocks from block 0 (the recorder lays the pregap
    // before it): all of them must fit, or the last writes would run past the disc's end.
    const int64_t writtenBlocks = int64_t(imageBlocks) + kOstrelTrailerBlocks;
    // An image of 734003200 bytes is 358400 sectors and needs 358402 free blocks; a disc with
    // 358401 is refused. The 150 pregap blocks are left out here, though the track size below
    // includes them.
    if (freeBlocks < writtenBlocks)
        Image::RefuseImageTooLarge("the image takes " + Image::GroupedCount(uint64_t(imageBlocks)) +
                                   " sectors of 2048 bytes and its track's trailer " +
                                   std::to_string(kOstrelTrailerBlocks) + " more; " +
                                   Image::RecorderDiscName(GetSink()) + " holds " +
                                   Image::GroupedCount(uint64_t(std::max(freeBlocks, 0))));

    ModuleRef<ICdxTrack> track;
    track.p = CreateModuleObject<ICdxTrack>(CLSID_CdxTrack, IID_ICdxTrack);
    if (track.p == nullptr) ThrowKVErr(kErrOutOfMemory);
    int32_t sessionCount = 0;
    OstrelCheck(toc_->SessionTot(&sessionCount), toc_, IID_ICdxTOC);
    ModuleRef<ICdxSession> session;
    OstrelCheck(toc_->GetSession(sessionCount, &session.p), toc_, IID_ICdxTOC);
    const com::GUID& trackIid = IID_ICdxTrack;
    OstrelCheck(track->put_fNewMedium(com::kVariantTrue), track.p, trackIid);
    OstrelCheck(track->put_enMode(1), track.p, trackIid);
    OstrelCheck(track->put_enStatus(0), track.p, trackIid);
    // For 358400 image blocks the size is 358552: 150 of pregap, the image and 2 of trailer.
    OstrelCheck(track->put_lSize(imageBlocks + kOstrelPregapBlocks + kOstrelTrailerBlocks), track.p,
                trackIid);
    OstrelCheck(track->put_bCtrl(4), track.p, trackIid);
    OstrelCheck(track->put_lOffset(0), track.p, trackIid);
    // The region is set from the size read back from the track, so the two agree even if the
    // module adjusted the value.
    int32_t trackSize = 0;
    OstrelCheck(track->get_lSize(&trackSize), track.p, trackIid);
    OstrelCheck(track->put_lRegion(trackSize), track.p, trackIid);
    // Existing indexes are cleared before the three are added. Their block counts, pregap, image
    // and trailer, add up to the track size set above, so a change to one of them has to be made
    // in both places.
    OstrelCheck(track->RemoveAllIndexes(), track.p, trackIid);
    OstrelCheck(track->InsertIndex(kOstrelPregapBlocks, 1), track.p, trackIid);
    OstrelCheck(track->InsertIndex(imageBlocks, 2), track.p, trackIid);
    OstrelCheck(track->InsertIndex(2, 3), track.p, trackIid);
    // The track joins the session after its size, mode and indexes are set, and the writing below
    // starts from the finished table.
    OstrelCheck(session->AddTrack(track.p), session.p, IID_ICdxSession);
    OstrelCheck(session->put_enType(1), session.p, IID_ICdxSession);
    OstrelCheck(toc_->put_lFirstSessionNum(1), toc_, IID_ICdxTOC);
    OstrelCheck(toc_->put_lFirstTrackNum(1), toc_, IID_ICdxTOC);

    ModuleRef<ICdxActiveCluster> cluster;
    cluster.p = CreateModuleObject<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
    if (cluster.p == nullptr) ThrowKVErr(kErrOutOfMemory);
    writeFormat_ = 0;
    // The speed is cut to its low byte so that it cannot reach the test bit: speed 8 in test mode
    // gives 0x108, and a speed of 0x1FF counts as 0xFF. Format and flags are members because the
    // closing call repeats them.
    writeFlags_ = int32_t(speed & 0xFF) | (testMode != 0 ? kOstrelTestWriteFlag : 0);

    OstrelCheck(writer->WriteMedium(com::kVariantTrue, toc_, writeFormat_, writeQueue_, writeFlags_,
                                    cluster.p, &answer),
                writer, IID_ICdxCDWriter);
    // Medium, session and track are opened in this order, and each answer is kept in its flag
    // before a refusal raises. The flags thus show how far the opening came.
    mediumOpen_ = answer != com::kVariantFalse;
    if (!mediumOpen_) ThrowOstrelStep(kOstrelWriteError, "start writing the disc");
    int32_t unused = 0;
    OstrelCheck(toc_->TOCSize(&freeBlocks, &usedBlocks), toc_, IID_ICdxTOC);
    OstrelCheck(toc_->SessionTot(&unused), toc_, IID_ICdxTOC);
    OstrelCheck(toc_->SessionAddress(0, &unused), toc_, IID_ICdxTOC);

    OstrelCheck(writer->WriteSession(com::kVariantTrue, 0, &answer), writer, IID_ICdxCDWriter);
    sessionOpen_ = answer != com::kVariantFalse;
    if (!sessionOpen_) ThrowOstrelStep(kOstrelWriteError, "start the disc's session");
    ModuleRef<ICdxSession> firstSession;
    OstrelCheck(toc_->GetSession(0, &firstSession.p), toc_, IID_ICdxTOC);
    ModuleRef<ICdxTrack> firstTrack;
    OstrelCheck(firstSession->GetTrack(0, &firstTrack.p), firstSession.p, IID_ICdxSession);
    // Also fills in blockType_, from which the block size is derived below. The block stream
    // therefore cannot be built until the track is open.
    OstrelCheck(writer->WriteTrack(com::kVariantTrue, 0, &blockType_, &answer), writer, IID_ICdxCDWriter);
    trackOpen_ = answer != com::kVariantFalse;
    if (!trackOpen_) ThrowOstrelStep(kOstrelWriteError, "start the disc's track");

    ModuleRef<ICdxHelper> helper;
    helper.p = CreateModuleObject<ICdxHelper>(CLSID_CdxHelper, IID_ICdxHelper);
    if (helper.p == nullptr) ThrowKVErr(kErrOutOfMemory);
    uint32_t blockSize = 0;
    OstrelCheck(helper->CdxBlockSizeFromType(blockType_, &blockSize), helper.p, IID_ICdxHelper);
    blockSize_ = int32_t(blockSize);

    // Asks for as many blocks per buffer as the recorder takes in one transfer, the same count
    // that sized the queue's entries. The stream borrows the writer, so CloseWriter drops the
    // stream first.
    blockStream_ = std::make_unique<Ostrel_rt_stream>(writer, blocksMax, blockSize_);
    // The view starts at offset 0 and does not own the block stream beneath it.
    dataView_ = std::make_unique<offset_rt_stream>(blockStream_.get(), 0);
    PadTrack();
}

// Called on a stream that has just been made, where the flush finds no held buffer and sends
// nothing.
void OstrelTarget::PadTrack() {
    if (!blockStream_) return;
    // The track is written track at once: the recorder lays the 150-block pregap of the disc's first
    // track itself, before block 0, where no reader looks. Blocks sent for it would land at block 0
    // and push the image (its volume descriptors at blocks 16 and 256) out of where every reader
    // finds them, so none are sent: the image's block 0 is the disc's block 0. The track's size in
    // the table of contents still counts the pregap, as a disc's does.
    const int32_t result = blockStream_->Flush();
    if (result != 0) ThrowDVDErr(result);
}

// The first flush pads the image to a whole block, so the trailer starts on a block boundary; the
// second sends the trailer itself. With 2048-byte blocks the trailer is 4096 zero bytes. Without a
// block stream there is nothing to do.
void OstrelTarget::FlushWriter() {
    if (!blockStream_) return;
    int32_t result = blockStream_->Flush();
    if (result != 0) ThrowDVDErr(result);
    // A block size of zero or less gives an empty vector, and the write is then skipped.
    const std::vector<uint8_t> zeros(size_t(blockSize_ > 0 ? blockSize_ : 0) * kOstrelTrailerBlocks, 0);
    uint32_t written = 0;
    if (!zeros.empty()) {
        result = blockStream_->Write(zeros.data(), uint32_t(zeros.size()), &written);
        if (result != 0) ThrowDVDErr(result);
    }
    result = blockStream_->Flush();
    if (result != 0) ThrowDVDErr(result);
}

rt_stream* OstrelTarget::GetStream() {
    // Null until Preroll has opened the track, and again once the writer is closed. The target
    // keeps ownership.
    return dataView_.get();
}

void OstrelTarget::CloseRecording(bool quiet) {
    // The remaining data and the trailer must reach the writer while the track is still open.
    if (blockStream_) FlushWriter();
    // The module answers false when SYNCHRONIZE CACHE or CLOSE TRACK/SESSION fails: the disc is then
    // not complete. Every closing call is still made and the writer released; the failure is raised
    // once they are done, unless the close is a quiet clean-up (eject, abort) after an earlier error.
    bool closed = true;
    com::VARIANT_BOOL answer = com::kVariantFalse;
    if (writer_ != nullptr) {
        // Undoes OpenRecording from the inside out: track, session, medium, each by the same call
        // with false as its first argument. The flags skip levels that were not opened, as when a
        // disc is just being ejected.
        if (trackOpen_) {
            OstrelCheck(writer_->WriteTrack(com::kVariantFalse, 0, &blockType_, &answer), writer_,
                        IID_ICdxCDWriter);
            // Joined with the earlier result, so one refusal is remembered while the remaining
            // closing calls are still made.
            closed = closed && answer != com::kVariantFalse;
        }
        if (sessionOpen_) {
            OstrelCheck(writer_->WriteSession(com::kVariantFalse, 0, &answer), writer_, IID_ICdxCDWriter);
            closed = closed && answer != com::kVariantFalse;
        }
        ModuleRef<ICdxActiveCluster> cluster;
        cluster.p = CreateModuleObject<ICdxActiveCluster>(CLSID_CdxActiveCluster, IID_ICdxActiveCluster);
        if (mediumOpen_) {
            OstrelCheck(writer_->WriteMedium(com::kVariantFalse, toc_, writeFormat_, writeQueue_, writeFlags_,
                                             cluster.p, &answer),
                        writer_, IID_ICdxCDWriter);
            closed = closed && answer != com::kVariantFalse;
        }
    }
    // Cleared so that a later close, such as Finalize after EndImage, does not close the same
    // track, session and medium again.
    trackOpen_ = sessionOpen_ = mediumOpen_ = false;
    if (TesmarStatus* status = GetStatusObject()) status->CompleteTimedProgress();
    SetStatus(0);
    // Comes after the medium is closed, because that call still hands the queue to the writer.
    if (QueueIsSet()) FreeQueue();
    if (!quiet)
        SetMessage(targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, kOstrelEjecting));
    // True unloads the disc, so a finished recording and a quiet clean-up both eject it.
    if (writer_ != nullptr) CloseWriter(true);
    if (!quiet) SetMessageText("");
    // Raised last, when the queue and the writer are already given back, so the caller has nothing
    // left to clean up after this error.
    if (!closed && !quiet) ThrowOstrelStep(kOstrelWriteError, "close the disc's track, session and disc");
}

void OstrelTarget::EndImage() {
    // Progress, total and start time are zeroed for the lead-out, which runs on timed progress as
    // the erase does. CloseRecording completes that progress and resets the status.
    if (TesmarStatus* status = GetStatusObject()) {
        status->SetProgress(0);
        status->SetTotal(0);
        status->SetStartTime(0);
    }
    SetStatus(kOstrelLongOperationMilliseconds);
    SetMessage(targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, kOstrelWritingLeadout));
    CloseRecording(false);
}

bool OstrelTarget::ReleaseDevice() {
    // CloseRecording ejects through the writer, so one is opened first if needed. This lets the
    // disc be ejected even after EndImage or BeginImage has given the recorder back.
    OpenRecorder();
    CloseRecording(true);
    return true;
}

void OstrelTarget::Finalize() {
    ReleaseDevice();
}

void OstrelTarget::Abort() {
    // When an image is being written, this still flushes the stream, writes the trailer and closes
    // track, session and medium before the eject. A refused close is not raised, because the close
    // is quiet.
    ReleaseDevice();
}

// ---------------------------------------------------------------------------------------------
// free functions

std::string GetOstrelDriveLetter(block_device::device& device) {
    return OstrelDriveLetterText([&device] {
        int32_t letter = kOstrelNoDriveLetter;
        // Works without a target by asking the module about the device. A failed lookup raises,
        // whereas a letter outside A to Z gives "UnknownDriveName".
        if (!block_device::GetModuleDriveLetter(device, letter))
            ThrowOstrelMessage(ImageBuilderMessages::kRecordingDeviceErrors, kOstrelIndexOutOfRange);
        return letter;
    });
}

// The reverse of the drive name text: "D:" gives 'D'. "UnknownDriveName", a lower-case "d:" and a
// longer path such as "D:\" give 0, so callers must test for 0 before using the letter.
char DriveLetterOfName(const std::string& driveName) {
    if (driveName.size() != 2 || driveName[1] != ':') return 0;
    return driveName[0] >= 'A' && driveName[0] <= 'Z' ? driveName[0] : 0;
}
