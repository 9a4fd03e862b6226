// The recorder facade over its own disc-image script and imager, and the end of its status chain.
#include "dvd/session/engine/ImagerAPI.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <type_traits>

#include "dvd/api/DravelAPI.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/image/Imager.h"
#include "dvd/image/targets/ImageTarget.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/streams/StatusTickler.h"
#include "dvd/tree/diagnostics/DebugLog.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/win32/Process.h"

namespace {

constexpr uint32_t kCdRomDriveType = 5;
// Device states of a recorder still settling after it was opened.
constexpr int32_t kStateBecomingReady = 3;
constexpr int32_t kStateNotSettled6 = 6;
constexpr int32_t kStateNotSettled8 = 8;
// With the wait below this bounds the settling of a paced recorder to 30 seconds of sleep, plus
// the time the probes take.
constexpr int kSettleWaits = 30;
constexpr uint32_t kSettleWaitMs = 1000;
constexpr uint32_t kLogStartOffset = 256;
constexpr uint32_t kLogSizeLimit = 0xA00000;
constexpr char kImagerLogName[] = "tesmar.log";

// Created, deleted and tested without a lock, so Instance, DeleteInstance and HasInstance belong
// on the one thread that uses the facade.
std::unique_ptr<DravelImagerAPI> gImagerFacade;

// The header declares its own callback alias instead of including the C interface; this stops the
// build if the two types ever drift apart.
static_assert(std::is_same_v<ImagerEraseCallback, DR_EraseCallback>);

// Written by the erase export's thread, read by whichever thread the target reports on.
std::mutex gEraseCallbackLock;
DR_EraseCallback gEraseCallback = nullptr;

// Hands out a copy so that the callback runs with the lock released. The mutex is not recursive,
// so a callback that installed another one while it was held would deadlock.
DR_EraseCallback EraseCallback() {
    std::lock_guard<std::mutex> hold(gEraseCallbackLock);
    return gEraseCallback;
}

// Opens the imager's log when no log is open and the support file exists; writes the host program
// and the time into it.
std::unique_ptr<CDebugLogFile> OpenImagerLog() {
    if (GetOpenDebugLogFile() != nullptr || !SupportFileExists(kImagerLogName)) return nullptr;
    const std::string path = FindSupportFile(kImagerLogName).GetPath();
    auto log = std::make_unique<CDebugLogFile>(path.c_str(), kLogStartOffset, kLogSizeLimit, true);
    // Asks for the open file again instead of assuming that constructing the log opened one.
    if (std::FILE* file = GetOpenDebugLogFile()) {
        char program[256] = {};
        // One byte is held back for the terminator. A failed call returns 0, which makes the name
        // an empty string, and a path that is too long is cut at 255 characters.
        const uint32_t n = win32::GetModuleFileNameA(nullptr, program, sizeof program - 1);
        program[n < sizeof program ? n : sizeof program - 1] = '\0';
        std::fprintf(file, "\n%s\n", program);
        const std::time_t now = std::time(nullptr);
        char when[64] = {};
        std::tm local{};
        // If the conversion fails, `when` stays empty and a blank line is written in place of the
        // time.
        if (localtime_r(&now, &local) != nullptr)
            std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &local);
        std::fprintf(file, "%s\n", when);
        (void)LogMarkEnd();
    }
    return log;
}

} // namespace

void SetImagerEraseCallback(DR_EraseCallback callback) {
    std::lock_guard<std::mutex> hold(gEraseCallbackLock);
    gEraseCallback = callback;
}

void ImagerAPITicklerImpl::Progress(double fraction) {
    // One copy serves both the null test and the call, so replacing the callback in between cannot
    // turn it null.
    const DR_EraseCallback callback = EraseCallback();
    if (!callback) return;
    const auto percent = uint16_t(int32_t(fraction * 100.0));
    // Cancelling works by exception: the answer 0 unwinds into the code that reported the
    // progress. A fraction of 0.999 is reported as 99, so 100 appears only when the fraction
    // reaches 1.
    if (callback(percent) == 0) throw KV_X(kDomainDVD, kErrUserCancel, "Operation cancelled by user");
}

void ImagerAPITicklerImpl::SetStatusText(const std::string& text) {
    SetEngineStatusText(text);
}

DravelImagerAPI& DravelImagerAPI::Instance() {
    // If the constructor throws, the pointer stays empty and the next call tries again.
    if (!gImagerFacade) gImagerFacade = std::make_unique<DravelImagerAPI>();
    return *gImagerFacade;
}

void DravelImagerAPI::DeleteInstance() {
    gImagerFacade.reset();
}

bool DravelImagerAPI::HasInstance() {
    return gImagerFacade != nullptr;
}

// The order follows the dependencies: the script edits the tree, the status tickler reports to the
// tickler, and the imager takes both the script and the status tickler. The last two are passed on
// as raw pointers, so the facade must keep their owners alive.
DravelImagerAPI::DravelImagerAPI() : scriptTree_(new AVTree) {
    AVTreeMultiNode* node = scriptTree_->AsMultiNode();
    script_ = std::make_unique<Image::ImageScript>(EditorLocator{node, node, AVUndoAccessor(), nullptr});
    script_->BindSchema(8);
    tickler_ = std::make_unique<ImagerAPITicklerImpl>();
    status_ = std::make_unique<TesmarStatusTickler>(Tickler(tickler_.get()));
    try {
        imager_ = std::make_unique<Image::image>(*script_, status_.get());
    } catch (const KV_X&) {
        // Without an imager the operations fail through the unbound editors.
        script_.reset();
    }
    logFile_ = OpenImagerLog();
}

// The explicit order matters. Left to the member declarations, the status tickler, the tickler and
// the script would be destroyed before the imager that was built on them, because members go in
// reverse order of declaration.
DravelImagerAPI::~DravelImagerAPI() {
    logFile_.reset();
    imager_.reset();
    status_.reset();
    tickler_.reset();
    script_.reset();
    scriptTree_.Reset();
}

Image::DeviceInfo& DravelImagerAPI::Device() {
    return selectedDescription_;
}

Image::DeviceInfo& DravelImagerAPI::SinkDevice() {
    if (!script_) ThrowKVErr(kErrOutOfMemory);
    Image::ImageSink sink;
    // This binds the same editor that Device returns, so a recording choice made before a
    // selection also changes what the plain queries read afterwards.
    script_->GetSink(sink).GetDevice(selectedDescription_);
    return selectedDescription_;
}

int32_t DravelImagerAPI::CountDevices(int32_t& count) {
    // The initial -1 means not counted yet. A count of 0 is kept like any other, so a drive that
    // appears later is noticed only by a new facade.
    if (deviceCount_ >= 0) {
        count = deviceCount_;
        return 0;
    }
    if (block_device::CountDrivesOfType(kCdRomDriveType) == 0) {
        count = deviceCount_ = 0;
        return 0;
    }
    // Throwing here leaves the count at -1, so a later call tries again.
    if (!script_ || !imager_) ThrowKVErr(kErrOutOfMemory);
    // The list is bound to the script first, then filled by the search, and only then counted.
    script_->GetTargets(targets_);
    imager_->SearchDevices(0);
    count = deviceCount_ = int32_t(targets_.GetChildCount());
    return 0;
}

int32_t DravelImagerAPI::SelectDevice(int32_t index) {
    try {
        // Stored before any check, so GetSelectedIndex reports the last index asked for even when
        // the selection failed.
        selectedIndex_ = int16_t(index);
        if (!script_ || !imager_) ThrowKVErr(kErrOutOfMemory);
        Image::ImageSink sink;
        script_->GetSink(sink);
        Image::ImageTargetArray targets;
        script_->GetTargets(targets);
        // The list is filled by the search in CountDevices, so that call has to come first for an
        // index to be in range.
        if (selectedIndex_ < 0 || uint32_t(selectedIndex_) >= targets.GetChildCount()) ThrowDVDErr(-108);
        // The entry must be in the sink before SelectTarget, which takes no argument and finds its
        // recorder through the script.
        sink.CopyDeviceFrom(targets.GetAt(uint32_t(selectedIndex_)));
        imager_->SelectTarget();
        block_device::device_address address;
        address.kind = 1;
        sink.GetDeviceAddress(address);
        selectedDevice_ = std::make_unique<block_device::device>(address);
        // SelectTarget has refreshed the record once; the recorder is probed again only after
        // each wait, so every answer of a settling recorder is paced by a second (a virtual one
        // answers at once: its state moves only with the probes).
        sink.GetDevice(selectedDescription_);
        const bool paced = !block_device::IsModuleVirtualDevice(*selectedDevice_);
        // The state is read before each wait, so a settled recorder costs no delay. One still in
        // state 3, 6 or 8 after 30 waits is selected all the same, and the result is 0.
        for (int waits = 0; waits < kSettleWaits; ++waits) {
            const auto state = int32_t(selectedDescription_.GetDeviceState());
            if (state != kStateBecomingReady && state != kStateNotSettled6 && state != kStateNotSettled8)
                break;
            if (paced) SleepMs(kSettleWaitMs);
            imager_->RefreshTarget();
        }
        return 0;
    } catch (...) {
        // Every failure becomes -1, but steps already taken are not undone: the sink may already
        // name the new device.
        return -1;
    }
}

int32_t DravelImagerAPI::UnselectDevice() {
    return imager_ ? imager_->Close(0) : 0;
}

int32_t DravelImagerAPI::EjectMedia() {
    // The result is 0 whether or not there was a target to eject from, so it does not tell the
    // caller that a disc came out.
    if (imager_ && imager_->GetTarget()) imager_->EjectMedia();
    return 0;
}

uint64_t DravelImagerAPI::GetDiscCapacity() {
    Image::ImageSink sink;
    return script_->GetSink(sink).GetCapacity();
}

uint32_t DravelImagerAPI::GetCopies() {
    Image::ImageSink sink;
    return script_->GetSink(sink).GetCopies();
}

void DravelImagerAPI::SetCopies(uint32_t copies) {
    Image::ImageSink sink;
    script_->GetSink(sink).SetCopies(copies);
}

int32_t DravelImagerAPI::CountSupportedSpeeds(int32_t& count) {
    count = int32_t(Device().GetSupportedSpeeds().GetChildCount());
    return 0;
}

int32_t DravelImagerAPI::GetSupportedSpeeds(uint32_t* speeds) {
    Image::SupportedSpeedsEditorArray list = Device().GetSupportedSpeeds();
    // The order written here is the one SetDeviceSpeed indexes by.
    for (uint32_t i = 0; i < list.GetChildCount(); ++i) speeds[i] = list.GetAt(i).GetSpeed();
    return 0;
}

int32_t DravelImagerAPI::SetDeviceSpeed(int32_t index) {
    int32_t n = 0;
    (void)CountSupportedSpeeds(n);
    // Leaving early also protects the clamp below, where n - 1 would turn into the largest
    // unsigned number.
    if (n == 0) return 0;
    std::vector<uint32_t> speeds(static_cast<size_t>(n));
    (void)GetSupportedSpeeds(speeds.data());
    // The unsigned comparison handles both bad ends at once: with four speeds, index 2 stays 2,
    // index 9 becomes 3, and -1 turns into 4294967295 and also becomes 3.
    const uint32_t i = uint32_t(index) <= uint32_t(n - 1) ? uint32_t(index) : uint32_t(n - 1);
    Device().SetSpeed(speeds[i]);
    return 0;
}

void DravelImagerAPI::SetTestMode(bool on) {
    SinkDevice().SetIntest(Image::testOptions(on ? 1 : 0));
}

bool DravelImagerAPI::IsTestMode() {
    // Only the value 1 counts as test mode; any other stored option reads as off.
    return int32_t(SinkDevice().GetIntest()) == 1;
}

void DravelImagerAPI::SetSpeedOnInsert(bool on) {
    // The record stores the refusal, so the flag is inverted on the way in; the ejection setter
    // does the same and its getter inverts it back.
    SinkDevice().SetNoSpeedOnInsert(!on);
}

void DravelImagerAPI::SetEjectOnCompletion(bool on) {
    SinkDevice().SetDontEjectOnCompletion(!on);
}

bool DravelImagerAPI::IsEjectOnCompletion() {
    return !SinkDevice().GetDontEjectOnCompletion();
}

void DravelImagerAPI::SetEraseMedia(bool on) {
    SinkDevice().SetEraseDisk(on);
}

bool DravelImagerAPI::IsEraseMedia() {
    return SinkDevice().GetEraseDisk();
}

void DravelImagerAPI::SetApplicationName(const std::string& name) {
    Image::ImageOptions options;
    // The name lives in the script's options, not in the sink's device record, so selecting
    // another recorder does not replace it.
    script_->GetOptions(options).SetApplicationName(name);
}

std::string DravelImagerAPI::GetApplicationName() {
    Image::ImageOptions options;
    return script_->GetOptions(options).GetApplicationName();
}

bool DravelImagerAPI::EraseMedia() {
    const bool erased = imager_ && imager_->GetTarget() && imager_->EraseMedia();
    // The description is updated by hand after a successful erase, so IsMediaBlank answers true
    // without the recorder being probed again.
    if (erased) Device().SetIsBlank(true);
    return erased;
}

// clang-format off
std::string DravelImagerAPI::GetVendor() { return Device().GetVendor(); }
std::string DravelImagerAPI::GetProduct() { return Device().GetProduct(); }
std::string DravelImagerAPI::GetVersion() { return Device().GetVersion(); }
std::string DravelImagerAPI::GetDriveName() { return Device().GetDriveName(); }
// This is the state SelectDevice waits on, read from the description and returned as a plain
// number; the query itself does not refresh the target.
int32_t DravelImagerAPI::GetDeviceState() { return int32_t(Device().GetDeviceState()); }
int32_t DravelImagerAPI::GetMediaType() { return int32_t(Device().GetMedia()); }
int32_t DravelImagerAPI::GetMediaState() { return int32_t(Device().GetMediaState()); }
bool DravelImagerAPI::SupportsDVDR() { return Device().GetSupportsDVDR(); }
bool DravelImagerAPI::SupportsTape() { return Device().GetSupportsTAPE(); }
bool DravelImagerAPI::SupportsDVDPlusRW() { return Device().GetSupportsDVDPlusRW(); }
bool DravelImagerAPI::IsMediaFormattable() { return Device().GetIsFormattable(); }
bool DravelImagerAPI::IsMediaErasable() { return Device().GetIsErasable(); }
bool DravelImagerAPI::IsMediaBlank() { return Device().GetIsBlank(); }
bool DravelImagerAPI::HasTestMode() { return Device().GetHasTestMode(); }
// clang-format on

bool DravelImagerAPI::CanBurnVCD() {
    // Before a selection there is no device address: the same invalid-editor failure (-1 at the
    // interface) as the other queries of the selected recorder.
    if (!selectedDevice_) throw BadEditorExcept("no recorder selected");
    // Unlike the queries above, this asks the device object made by SelectDevice, not the
    // description. UnselectDevice does not drop that object, so the question can still be put
    // after it.
    return block_device::IsModuleCDWriter(*selectedDevice_);
}
