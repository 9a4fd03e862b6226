// The engine-wide recorder facade: devices enumerated, selected, queried and configured, and discs
// erased, through one disc-image script and the imager working on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"

class CDebugLogFile;
class TesmarStatusTickler;

namespace Image {
class ImageScript;
class image;
} // namespace Image
namespace block_device {
class device;
}

// The end of the imager's status chain: progress goes to the erase callback as a percentage, phase
// texts become the engine status text.
class ImagerAPITicklerImpl : public TickleImplBase {
public:
    void Refresh() override {}
    // With an erase callback: percent = fraction x 100 cut toward zero, kept in 16 bits; a 0 answer
    // raises KV_X ('DVer', -19012, "Operation cancelled by user"). Nothing without a callback.
    void Progress(double fraction) override;
    void SetStatusText(const std::string& text) override;
};

// The caller's erase progress function of the C interface (DR_EraseCallback): the percentage done;
// an answer of 0 cancels.
using ImagerEraseCallback = int32_t (*)(int32_t percent);

// Keeps the erase callback the erase export hands over; it stays in force until replaced, also
// across facades. Null: no callback.
void SetImagerEraseCallback(ImagerEraseCallback callback);

// The device queries and setters read the selected device's description (the sink's "device");
// before a selection it is unbound and they raise the unbound-editor error. Used on the caller's
// thread; the imager's status thread reports only through the status chain.
class DravelImagerAPI {
public:
    // The facade, made on first use and kept until DeleteInstance.
    static DravelImagerAPI& Instance();
    // Deletes the facade when there is one (engine shut-down); the next Instance makes a new one.
    static void DeleteInstance();
    static bool HasInstance();

    DravelImagerAPI();
    DravelImagerAPI(const DravelImagerAPI&) = delete;
    DravelImagerAPI& operator=(const DravelImagerAPI&) = delete;
    virtual ~DravelImagerAPI();

    // The number of recorder targets, counted once per facade: 0 without asking the imager when no
    // drive letter a: to z: is a CD-ROM drive, else what the imager's device search lists. 0.
    int32_t CountDevices(int32_t& count);
    // Selects "Targets" entry `index` (taken as a signed 16-bit number, so 65537 is 1): the sink's
    // device becomes that entry, the imager opens its target, the device is made from the sink's
    // address, and the status is refreshed, then again after each 1000 ms wait while the device
    // state is 3, 6 or 8, at most 30 waits. 0, or -1 on any failure.
    int32_t SelectDevice(int32_t index);
    // Closes the imager's open target (mode 0 of its close): the recorder is unlocked and
    // released, and the next SelectDevice opens a new target. The selection and the settings in the
    // script stay. The close's result; 0 without an imager or an open target.
    int32_t UnselectDevice();
    // Asks the open target to eject the disc; nothing without a target. 0.
    int32_t EjectMedia();

    uint64_t GetDiscCapacity();
    uint32_t GetCopies();
    void SetCopies(uint32_t copies);
    int32_t CountSupportedSpeeds(int32_t& count);
    // Writes every supported speed; the caller gives room for CountSupportedSpeeds entries.
    int32_t GetSupportedSpeeds(uint32_t* speeds);
    // Device "speed" := supported speed `index`; an index past the end or negative takes the last
    // one; no supported speeds changes nothing. 0.
    int32_t SetDeviceSpeed(int32_t index);
    // The recording choices (test mode, ejection, erasing, speed on insert) work on the sink's
    // device record also before a selection, which then keeps its defaults for the others.
    void SetTestMode(bool on);
    bool IsTestMode();
    void SetSpeedOnInsert(bool on);
    void SetEjectOnCompletion(bool on);
    bool IsEjectOnCompletion();
    void SetEraseMedia(bool on);
    bool IsEraseMedia();
    void SetApplicationName(const std::string& name);
    std::string GetApplicationName();
    void SetEraseCallback(ImagerEraseCallback callback) { SetImagerEraseCallback(callback); }
    // The open target's erase (percentages reach the erase callback); true marks the disc blank.
    // False without an open target.
    bool EraseMedia();
    std::string GetVendor();
    std::string GetProduct();
    std::string GetVersion();
    std::string GetDriveName();
    int32_t GetDeviceState();
    int32_t GetMediaType();
    int32_t GetMediaState();
    bool SupportsDVDR();
    bool SupportsTape();
    bool SupportsDVDPlusRW();
    bool IsMediaFormattable();
    bool IsMediaErasable();
    bool IsMediaBlank();
    bool HasTestMode();
    // Whether the selected recorder writes (S)VCD discs; a device on another transport than the
    // recording module's raises "Unknown Transport".
    bool CanBurnVCD();

    int16_t GetSelectedIndex() const noexcept { return selectedIndex_; }
    // The selected device's description (the sink's "device"); unbound before a selection.
    Image::DeviceInfo& GetSelectedDevice() noexcept { return selectedDescription_; }
    Image::image* GetImager() const noexcept { return imager_.get(); }
    // The facade's disc-image script; null when the imager could not be made.
    Image::ImageScript* GetScript() const noexcept { return script_.get(); }
    bool HasLog() const noexcept { return logFile_ != nullptr; }

private:
    Image::DeviceInfo& Device();
    // The selection's editor bound anew to the sink's "device" (created empty before a selection):
    // the recording choices below are set and read there at any time.
    Image::DeviceInfo& SinkDevice();

    NodePtr scriptTree_;
    std::unique_ptr<Image::image> imager_;
    std::unique_ptr<Image::ImageScript> script_;
    std::unique_ptr<CDebugLogFile> logFile_;
    int32_t deviceCount_ = -1;
    Image::ImageTargetArray targets_;
    std::unique_ptr<ImagerAPITicklerImpl> tickler_;
    std::unique_ptr<TesmarStatusTickler> status_;
    std::unique_ptr<block_device::device> selectedDevice_;
    Image::DeviceInfo selectedDescription_;
    int16_t selectedIndex_ = 0;
};
