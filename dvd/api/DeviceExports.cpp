// The engine's exported C functions that count, select and query recorders, set the options of the
// next recording, and erase or eject discs, all through the one recorder facade.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/ImagerAPI.h"

using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

// The recorder last selected (-1 before any selection) and the count DR_CountDevices last gave.
// Process-wide; neither unselecting nor engine shut-down resets them.
int32_t gSelectedRecorder = -1;
uint32_t gStoredRecorderCount = 0;

// Device state of a recorder whose disc is present and identified.
constexpr int32_t kDiscIdentified = 5;

DravelImagerAPI& Facade() {
    return DravelImagerAPI::Instance();
}

// A value export's frame: `value` starts as given and is what the body left after a failure.
template <typename T, typename Body> T ValueFramed(T value, Body body) {
    RunFramed([&] { value = body(); });
    return value;
}

// Copies a text with its zero into a record's buffer, never past its length field's units.
void CopyDeviceText(const std::string& text, DR_String* record) {
    const DR_String& target = ExportSupport::RequireRecord(record);
    if (target.data == nullptr) throw std::invalid_argument("a text record without a buffer");
    const size_t copied = std::min<size_t>(text.size(), target.length);
    std::memcpy(target.data, text.data(), copied);
    static_cast<char*>(target.data)[copied] = '\0';
}

} // namespace

void ExportSupport::ForgetRecorderSelection() {
    gSelectedRecorder = -1;
    gStoredRecorderCount = 0;
}

DR_API_EXPORT int32_t DR_CountDevices(int32_t* count) {
    return RunStatusFramed([&] {
        if (count == nullptr) throw std::invalid_argument("no place for the recorder count");
        *count = 0;
        int32_t found = 0;
        (void)Facade().CountDevices(found);
        *count = found;
        gStoredRecorderCount = uint32_t(found);
        if (found != 0 && gSelectedRecorder < 0) {
            (void)Facade().SelectDevice(0);
            gSelectedRecorder = 0;
        }
    });
}

DR_API_EXPORT int32_t DR_GetCurSelectedDeviceID(void) {
    return gSelectedRecorder;
}

DR_API_EXPORT int32_t DR_SelectDevice(int32_t index) {
    if (gStoredRecorderCount == 0) {
        int32_t counted = 0;
        const int32_t code = DR_CountDevices(&counted);
        if (code != 0) return code;
        if (gStoredRecorderCount == 0) return 0;
    }
    return RunStatusFramed([&] {
        // The whole index is checked here: the facade takes only its low 16 bits.
        if (index < 0 || uint32_t(index) >= gStoredRecorderCount)
            throw std::out_of_range("no recorder at that index");
        DravelImagerAPI& facade = Facade();
        const bool test = facade.IsTestMode();
        const bool erase = facade.IsEraseMedia();
        const bool eject = facade.IsEjectOnCompletion();
        const std::string application = facade.GetApplicationName();
        (void)facade.SelectDevice(index); // a recorder that fails to open stays selected, unsettled
        gSelectedRecorder = index;
        facade.SetTestMode(test);
        facade.SetEjectOnCompletion(eject);
        facade.SetEraseMedia(erase);
        facade.SetApplicationName(application);
    });
}

DR_API_EXPORT void DR_UnSelectDevice(void) {
    try {
        (void)Facade().UnselectDevice();
    } catch (...) {
        // No frame: a release that fails leaves nothing to report.
    }
}

DR_API_EXPORT bool DR_IsDVDDevice(int32_t index) {
    return ValueFramed(false, [&] {
        Image::ImageScript* script = Facade().GetScript();
        if (script == nullptr) throw std::runtime_error("the recorder facade has no image script");
        Image::ImageTargetArray targets;
        script->GetTargets(targets);
        if (index < 0 || uint32_t(index) >= targets.GetChildCount())
            throw std::out_of_range("no recorder at that index");
        Image::ImageTargets target = targets.GetAt(uint32_t(index));
        return target.GetSupportsDVDR() || target.GetSupportsDVDPlusRW();
    });
}

DR_API_EXPORT int32_t DR_DeviceName(DR_String* vendor, DR_String* product, DR_String* version) {
    return RunStatusFramed([&] {
        DravelImagerAPI& facade = Facade();
        CopyDeviceText(facade.GetVendor(), vendor);
        CopyDeviceText(facade.GetProduct(), product);
        CopyDeviceText(facade.GetVersion(), version);
    });
}

DR_API_EXPORT int32_t DR_GetDriveLetter(char* driveName) {
    return RunStatusFramed([&] {
        if (driveName == nullptr) throw std::invalid_argument("no buffer for the drive name");
        const std::string name = Facade().GetDriveName();
        if (name.size() >= DR_DRIVE_NAME_SIZE) throw std::length_error("the drive name does not fit");
        std::memcpy(driveName, name.c_str(), name.size() + 1);
    });
}

DR_API_EXPORT int32_t DR_GetDeviceState(void) {
    return ValueFramed(int32_t(0), [] { return Facade().GetDeviceState(); });
}

DR_API_EXPORT bool DR_DeviceHasTestMode(void) {
    return ValueFramed(false, [] { return Facade().HasTestMode(); });
}

DR_API_EXPORT bool DR_CanBurnVCD(void) {
    return ValueFramed(false, [] { return Facade().CanBurnVCD(); });
}

DR_API_EXPORT bool DR_CanBurnDVD(void) {
    return ValueFramed(false, [] {
        DravelImagerAPI& facade = Facade();
        return facade.SupportsDVDR() || facade.SupportsDVDPlusRW() || facade.SupportsTape();
    });
}

DR_API_EXPORT int32_t DR_GetMediaType(void) {
    return ValueFramed(int32_t(0), [] { return Facade().GetMediaType(); });
}

DR_API_EXPORT int32_t DR_GetMediaState(void) {
    return ValueFramed(int32_t(0), [] {
        DravelImagerAPI& facade = Facade();
        return facade.GetDeviceState() == kDiscIdentified ? facade.GetMediaState() : 0;
    });
}

DR_API_EXPORT bool DR_IsMediaErasable(void) {
    return ValueFramed(false, [] { return Facade().IsMediaErasable(); });
}

DR_API_EXPORT bool DR_IsMediaFormattable(void) {
    return ValueFramed(false, [] { return Facade().IsMediaFormattable(); });
}

DR_API_EXPORT bool DR_IsMediaBlank(void) {
    return ValueFramed(false, [] { return Facade().IsMediaBlank(); });
}

DR_API_EXPORT uint64_t DR_GetDiscCapacity(void) {
    return ValueFramed(uint64_t(0), [] { return Facade().GetDiscCapacity(); });
}

DR_API_EXPORT int32_t DR_GetNumOfDiscCopies(void) {
    return ValueFramed(int32_t(1), [] { return int32_t(Facade().GetCopies()); });
}

DR_API_EXPORT void DR_SetNumOfDiscCopies(uint32_t copies) {
    RunFramed([&] {
        // DR_GetNumOfDiscCopies answers the number as a signed 32-bit value.
        if (copies > uint32_t(INT32_MAX))
            throw std::invalid_argument(std::to_string(copies) +
                                        " copies are more than the copy count holds");
        if (copies != 0) Facade().SetCopies(copies);
    });
}

DR_API_EXPORT int32_t DR_GetNumOfSupportedSpeeds(void) {
    return ValueFramed(int32_t(0), [] {
        int32_t count = 0;
        (void)Facade().CountSupportedSpeeds(count);
        return count;
    });
}

DR_API_EXPORT void DR_GetSupportedSpeedArray(uint32_t* speeds) {
    RunFramed([&] {
        if (speeds == nullptr) throw std::invalid_argument("no array for the speeds");
        (void)Facade().GetSupportedSpeeds(speeds);
    });
}

DR_API_EXPORT void DR_SetDeviceSpeed(uint32_t index) {
    RunFramed([&] { (void)Facade().SetDeviceSpeed(int32_t(index)); });
}

DR_API_EXPORT void DR_SetMediaInTest(bool on) {
    RunFramed([&] { Facade().SetTestMode(on); });
}

DR_API_EXPORT void DR_SetToEraseMedia(bool on) {
    RunFramed([&] { Facade().SetEraseMedia(on); });
}

DR_API_EXPORT void DR_SetToEjectMedia(bool on) {
    RunFramed([&] { Facade().SetEjectOnCompletion(on); });
}

DR_API_EXPORT void DR_SetSpeedOnInsert(bool on) {
    RunFramed([&] { Facade().SetSpeedOnInsert(on); });
}

DR_API_EXPORT void DR_EjectMedia(void) {
    RunFramed([] { (void)Facade().EjectMedia(); });
}

DR_API_EXPORT bool DR_EraseMedia(DR_EraseCallback callback) {
    return ValueFramed(false, [&] {
        DravelImagerAPI& facade = Facade();
        if (callback != nullptr) facade.SetEraseCallback(callback);
        return facade.EraseMedia();
    });
}
