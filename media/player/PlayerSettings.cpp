// The playback record, its dialog, the display switches and the failure text in the registry.
#include "media/player/PlayerSettings.h"

#include "base/ByteOrder.h"

#include "media/support/HostServices.h"
#include "outside/host/HostRecords.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <atomic>
#include <cstring>

namespace delvar {

// Every byte not named here stays zero from the array's initialiser. Size and version are 32-bit
// little-endian fields, so writing just their low bytes makes them read back as 20 and 6.
PlayerSettings DefaultPlayerSettings() {
    PlayerSettings settings;
    settings[kSettingsSize] = uint8_t(kPlayerSettingsBytes);
    settings[kSettingsVersion] = uint8_t(kPlayerSettingsVersion);
    settings[kReservedFlag] = 1;
    settings[kVideoOnDevice] = 1;
    settings[kAudioOnDevice] = 1;
    settings[kAudioClock] = 1;
    settings[kTapeAudioOnDevice] = 1;
    settings[kDeviceAndDesktop] = 1;
    return settings;
}

// Works on a copy, so the caller's record keeps its choices. Bytes not assigned here carry over,
// among them size, version and both tape-audio choices: a record with tape audio on the device
// still has it there in the fallback.
PlayerSettings DesktopOnlySettings(const PlayerSettings& settings) {
    PlayerSettings fallback = settings;
    fallback[kReservedFlag] = 1;
    fallback[kAudioOnHardware] = 1;
    fallback[kVideoOnDevice] = 0;
    fallback[kAudioOnDevice] = 0;
    fallback[kDesktopOnly] = 1;
    fallback[kDeviceAndDesktop] = 0;
    fallback[kDeviceOnly] = 0;
    return fallback;
}

bool LoadSettings(PlayerSettings* target, const uint8_t* block, int32_t size) {
    // Tested before the null check, so a null block of length 0 gives the defaults instead of a
    // refusal. HostBlockBytes reports exactly that pair when the host has no bytes to offer.
    if (size == 0) {
        *target = DefaultPlayerSettings();
        return true;
    }
    if (size != kPlayerSettingsBytes || block == nullptr) return false;
    // The version sits at byte 4 and is read byte by byte as little-endian, so the block needs no
    // alignment. The check comes before the copy, which is what keeps the target unchanged on
    // refusal. The block's own size field at byte 0 is not examined.
    if (int32_t(byteorder::GetLE32(block + kSettingsVersion)) != kPlayerSettingsVersion) return false;
    std::memcpy(target->bytes.data(), block, size_t(kPlayerSettingsBytes));
    (*target)[kAudioClock] = 1;
    return true;
}

bool SettingsEqual(const PlayerSettings& a, const PlayerSettings& b) {
    // The loop ends at byte 17, so the two trailing bytes, 18 and 19, do not count either: records
    // that differ just there or in the audio clock are equal.
    for (size_t at = 0; at <= kDeviceOnly; ++at)
        if (at != kAudioClock && a[at] != b[at]) return false;
    return true;
}

// ---- The dialog.

namespace {

// Control identifiers shared by the template and Command. OK and Cancel carry the standard Win32
// values 1 and 2, which the dialog manager also sends for Enter and Escape. The group boxes use
// -1, as nothing addresses them.
enum : int32_t {
    kIdOk = 1,
    kIdCancel = 2,
    kIdVideoOnDevice = 100,
    kIdAudioOnDevice = 150,
    kIdAudioOnHardware = 151,
    kIdDesktopOnly = 400,
    kIdDeviceOnly = 401,
    kIdDeviceAndDesktop = 402,
    kIdTapeAudioOnDevice = 600,
    kIdTapeAudioOnHardware = 601,
    kIdUsingGDI = 800,
    kIdUsingDirect3D = 801,
};

constexpr uint32_t kCheck = win32::kBsAutoCheckBox | win32::kWsTabStop;
// The group style opens a new set of radio buttons, and the set runs on to the next control with
// that style. Automatic radio buttons clear the others of their own set, so the first button of
// each choice must carry it; without it, picking an audio output would clear the playback mode.
constexpr uint32_t kRadioFirst = win32::kBsAutoRadioButton | win32::kWsGroup | win32::kWsTabStop;
constexpr uint32_t kRadio = win32::kBsAutoRadioButton;
constexpr uint32_t kGroup = win32::kBsGroupBox;

// Positions and sizes are in dialog units. The order matters: it sets the tab order and decides
// which radio buttons form a set. The two "Currently using" texts share one rectangle, and
// InitDialog shows at most one of them.
const win32::DialogItem kSettingsItems[] = {
    {"button", "Video Playback", -1, kGroup, 7, 7, 140, 36},
    {"button", "Play &Video on DV Hardware", kIdVideoOnDevice, kCheck, 14, 22, 126, 12},
    {"button", "Audio Playback", -1, kGroup, 7, 49, 140, 52},
    {"button", "Play Audio on &DV Hardware", kIdAudioOnDevice, kRadioFirst, 14, 63, 126, 12},
    {"button", "Play Audio on &Audio Hardware", kIdAudioOnHardware, kRadio, 14, 80, 126, 12},
    {"button", "Real-Time Playback", -1, kGroup, 155, 7, 142, 68},
    {"button", "Playback on Desktop &Only", kIdDesktopOnly, kRadioFirst, 162, 21, 130, 12},
    {"button", "Playback on DV &Hardware Only", kIdDeviceOnly, kRadio, 162, 38, 130, 12},
    {"button", "&Playback on DV Hardware and Desktop", kIdDeviceAndDesktop, kRadio, 162, 55, 130, 12},
    {"button", "Export To Tape", -1, kGroup, 155, 81, 142, 52},
    {"button", "Play Audio on DV Hard&ware", kIdTapeAudioOnDevice, kRadioFirst, 162, 95, 130, 12},
    {"button", "Play Audio on A&udio Hardware", kIdTapeAudioOnHardware, kRadio, 162, 112, 130, 12},
    {"static", "Currently using GDI for Desktop Video.", kIdUsingGDI, win32::kSsLeft, 7, 145, 290, 10},
    {"static", "Currently using Direct3D\xAE for Desktop Video.", kIdUsingDirect3D, win32::kSsLeft, 7, 145,
     290, 10},
    {"button", "OK", kIdOk, win32::kBsDefPushButton | win32::kWsTabStop, 193, 183, 50, 14},
    {"button", "Cancel", kIdCancel, win32::kBsPushButton | win32::kWsTabStop, 247, 183, 50, 14},
};

const win32::DialogTemplate kSettingsDialog = {
    "DV Playback Settings",   win32::kDsModalFrame | win32::kDsSetFont, 304, 204, kSettingsItems,
    std::size(kSettingsItems)};

constexpr char kSettingsProperty[] = "SettingsPropertyKey";

// Null until InitDialog has attached the record, so a command that arrives earlier is dropped by
// SettingsProcedure.
PlayerSettings* RecordOf(win32::Hwnd dialog) {
    return reinterpret_cast<PlayerSettings*>(win32::GetPropA(dialog, kSettingsProperty));
}

// Reads the check state whether or not the control is enabled, so OK also stores the choices shown
// in greyed buttons.
bool Checked(win32::Hwnd dialog, int32_t id) {
    return win32::SendDlgItemMessageA(dialog, id, win32::kBmGetCheck, 0, 0) ==
           win32::LResult(win32::kBstChecked);
}

void SetCheck(win32::Hwnd dialog, int32_t id, bool checked) {
    win32::SendDlgItemMessageA(dialog, id, win32::kBmSetCheck,
                               checked ? win32::kBstChecked : win32::kBstUnchecked, 0);
}

void Enable(win32::Hwnd dialog, int32_t id, bool enable) {
    win32::EnableWindow(win32::GetDlgItem(dialog, id), enable);
}

// Changes just the controls and leaves the record's audio bytes alone, so that ApplyAudioRule can
// bring the user's earlier choice back. With audio on the device, choosing desktop only shows
// audio hardware; choosing device only afterwards restores audio on the device from the record.
void DisableAudioChoice(win32::Hwnd dialog) {
    Enable(dialog, kIdAudioOnDevice, false);
    Enable(dialog, kIdAudioOnHardware, false);
    SetCheck(dialog, kIdAudioOnDevice, false);
    SetCheck(dialog, kIdAudioOnHardware, true);
}

// Audio may go to the device only while playback goes there.
void ApplyAudioRule(win32::Hwnd dialog, const PlayerSettings& record) {
    // The mode is taken from the controls, not from the record, so callers must set the three mode
    // buttons before calling this.
    if (Checked(dialog, kIdDeviceAndDesktop) || Checked(dialog, kIdDeviceOnly)) {
        Enable(dialog, kIdAudioOnDevice, true);
        Enable(dialog, kIdAudioOnHardware, true);
        SetCheck(dialog, kIdAudioOnDevice, record[kAudioOnDevice] != 0);
        SetCheck(dialog, kIdAudioOnHardware, record[kAudioOnHardware] != 0);
    } else {
        DisableAudioChoice(dialog);
    }
}

// Over the host's main window when the dialog and that window lie in its monitor's work area,
// else over the work area; size and Z order kept, not activated.
void Centre(win32::Hwnd dialog) {
    const win32::Hwnd main = win32::Hwnd(uintptr_t(media::hostlib::GetMainWnd()));
    // With no main window, or no monitor found for it, the primary monitor is used.
    win32::HMonitor monitor = main != 0 ? win32::MonitorFromWindow(main, win32::kMonitorDefaultToPrimary) : 0;
    if (monitor == 0) monitor = win32::MonitorFromPoint(win32::Point{0, 0}, win32::kMonitorDefaultToPrimary);
    win32::MonitorInfoExA info;
    // 40 is the size of the plain MONITORINFO structure, without the device name that the extended
    // one adds; the work area is all that is needed here.
    info.cbSize = 40;
    win32::Rect work{};
    if (win32::GetMonitorInfoA(monitor, &info)) work = info.rcWork;
    win32::Rect mainRect{};
    const bool haveMain = main != 0 && win32::GetWindowRect(main, &mainRect);
    win32::Rect box{};
    win32::GetWindowRect(dialog, &box);
    // Shared edges count as inside, so a rectangle lies inside an equal one.
    const auto inside = [](const win32::Rect& inner, const win32::Rect& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    // Both tests must hold. A main window reaching past the work area, or one that does not
    // contain the dialog at its present position, sends the dialog to the centre of the work area.
    const win32::Rect& over = haveMain && inside(mainRect, work) && inside(box, mainRect) ? mainRect : work;
    // Half of the spare width is added to the left edge: a 400-pixel dialog over an area from 0 to
    // 1920 goes to (1920 - 400) / 2 = 760.
    const int32_t x = over.left + ((over.right - over.left) - (box.right - box.left)) / 2;
    const int32_t y = over.top + ((over.bottom - over.top) - (box.bottom - box.top)) / 2;
    win32::SetWindowPos(dialog, 0, x, y, 0, 0,
                        win32::kSwpNoSize | win32::kSwpNoZOrder | win32::kSwpNoActivate);
}

void InitDialog(win32::Hwnd dialog, PlayerSettings& record) {
    // Attaches the caller's record to the window, where RecordOf finds it for later commands. Just
    // the pointer is kept, so the record must outlive the dialog; RunSettingsDialog ensures this
    // by holding it as a local during the modal call.
    win32::SetPropA(dialog, kSettingsProperty, intptr_t(&record));
    SetCheck(dialog, kIdVideoOnDevice, record[kVideoOnDevice] != 0);
    SetCheck(dialog, kIdAudioOnDevice, record[kAudioOnDevice] != 0);
    SetCheck(dialog, kIdAudioOnHardware, record[kAudioOnHardware] != 0);
    // Without video on the device neither the audio output nor the playback mode can be chosen.
    // The tape choices stay enabled, as they do not depend on it.
    if (record[kVideoOnDevice] == 0) {
        for (const int32_t id :
             {kIdAudioOnDevice, kIdAudioOnHardware, kIdDesktopOnly, kIdDeviceOnly, kIdDeviceAndDesktop})
            Enable(dialog, id, false);
    } else if (record[kDesktopOnly] != 0) {
        Enable(dialog, kIdAudioOnDevice, false);
        Enable(dialog, kIdAudioOnHardware, false);
    }
    SetCheck(dialog, kIdDeviceAndDesktop, record[kDeviceAndDesktop] != 0);
    SetCheck(dialog, kIdDesktopOnly, record[kDesktopOnly] != 0);
    SetCheck(dialog, kIdDeviceOnly, record[kDeviceOnly] != 0);
    SetCheck(dialog, kIdTapeAudioOnDevice, record[kTapeAudioOnDevice] != 0);
    SetCheck(dialog, kIdTapeAudioOnHardware, record[kTapeAudioOnHardware] != 0);
    // The display in use comes from the class data, not from the record. With kind 0, before any
    // display has been chosen, both texts are hidden.
    const intptr_t kind = media::hostlib::GetClassData(kDisplayClassDataKey);
    win32::ShowWindow(win32::GetDlgItem(dialog, kIdUsingGDI),
                      kind == kDisplayKindGDI ? win32::kSwShow : win32::kSwHide);
    win32::ShowWindow(win32::GetDlgItem(dialog, kIdUsingDirect3D),
                      kind == kDisplayKindDirect3D ? win32::kSwShow : win32::kSwHide);
    Centre(dialog);
}

// Between clicks the record serves as memory for the audio and mode choices, while the controls
// show what currently applies. OK then takes all eight choices from the controls. Edits made to
// the record before Cancel do no harm, because RunSettingsDialog copies its local record out just
// after OK.
void Command(win32::Hwnd dialog, int32_t id, PlayerSettings& record) {
    switch (id) {
    case kIdOk:
        record[kVideoOnDevice] = Checked(dialog, kIdVideoOnDevice);
        record[kAudioOnDevice] = Checked(dialog, kIdAudioOnDevice);
        record[kAudioOnHardware] = Checked(dialog, kIdAudioOnHardware);
        record[kDeviceAndDesktop] = Checked(dialog, kIdDeviceAndDesktop);
        record[kDesktopOnly] = Checked(dialog, kIdDesktopOnly);
        record[kDeviceOnly] = Checked(dialog, kIdDeviceOnly);
        record[kTapeAudioOnDevice] = Checked(dialog, kIdTapeAudioOnDevice);
        record[kTapeAudioOnHardware] = Checked(dialog, kIdTapeAudioOnHardware);
        win32::EndDialog(dialog, 1);
        return;
    case kIdCancel:
        win32::EndDialog(dialog, 0);
        return;
    case kIdVideoOnDevice:
        // The automatic check box has already toggled when the command arrives, so this reads the
        // new state.
        if (Checked(dialog, kIdVideoOnDevice)) {
            for (const int32_t choice : {kIdDesktopOnly, kIdDeviceOnly, kIdDeviceAndDesktop})
                Enable(dialog, choice, true);
            SetCheck(dialog, kIdDesktopOnly, record[kDesktopOnly] != 0);
            SetCheck(dialog, kIdDeviceOnly, record[kDeviceOnly] != 0);
            SetCheck(dialog, kIdDeviceAndDesktop, record[kDeviceAndDesktop] != 0);
            // Must follow the three mode checks above, because the rule reads the mode from those
            // buttons.
            ApplyAudioRule(dialog, record);
        } else {
            DisableAudioChoice(dialog);
            for (const int32_t choice : {kIdDesktopOnly, kIdDeviceOnly, kIdDeviceAndDesktop})
                Enable(dialog, choice, false);
            // Desktop only is shown without being written to the record, so ticking video again
            // brings back the earlier mode. From device only, clearing the box shows desktop only,
            // and ticking it returns to device only.
            SetCheck(dialog, kIdDesktopOnly, true);
            SetCheck(dialog, kIdDeviceOnly, false);
            SetCheck(dialog, kIdDeviceAndDesktop, false);
        }
        return;
    case kIdAudioOnDevice:
    case kIdAudioOnHardware:
        // Remembered at once, so that a later change of mode and back through ApplyAudioRule
        // restores this click and not the choice the dialog opened with.
        record[kAudioOnDevice] = Checked(dialog, kIdAudioOnDevice);
        record[kAudioOnHardware] = Checked(dialog, kIdAudioOnHardware);
        return;
    case kIdDesktopOnly:
    case kIdDeviceOnly:
    case kIdDeviceAndDesktop:
        record[kDesktopOnly] = Checked(dialog, kIdDesktopOnly);
        record[kDeviceOnly] = Checked(dialog, kIdDeviceOnly);
        record[kDeviceAndDesktop] = Checked(dialog, kIdDeviceAndDesktop);
        ApplyAudioRule(dialog, record);
        return;
    default:
        return;
    }
}

intptr_t SettingsProcedure(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (message == win32::kWmInitDialog) {
        // The creation parameter is the record's address, passed as the last argument of
        // DialogBoxIndirectParamA.
        InitDialog(dialog, *reinterpret_cast<PlayerSettings*>(lParam));
        return 1;
    }
    if (message == win32::kWmDestroy) {
        win32::SendMessageA(dialog, win32::kWmClose, wParam & 0xFFFF, 1);
        return 0;
    }
    if (message == win32::kWmCommand) {
        // The low word of wParam is the control's identifier; the notification code in the high
        // word is not looked at.
        if (PlayerSettings* record = RecordOf(dialog)) Command(dialog, int32_t(wParam & 0xFFFF), *record);
        return 0;
    }
    return 0;
}

// Null when any link of the chain is missing, which callers treat as a host without memory
// functions.
const host::MemoryFunctions* MemoryOf(const host::HostStandardParams* parms) {
    return parms != nullptr && parms->callbacks != nullptr ? parms->callbacks->memory : nullptr;
}

} // namespace

intptr_t HostProperty(const host::HostStandardParams* parms, int32_t number) {
    intptr_t value = 0;
    // The query's result is not checked; the zero set beforehand is the answer if the host writes
    // nothing.
    media::HostServices(parms).SettingsQuery(number, &value);
    return value;
}

const uint8_t* HostBlockBytes(const host::HostStandardParams* parms, uint32_t block, int32_t* size) {
    *size = 0;
    const host::MemoryFunctions* memory = MemoryOf(parms);
    if (memory == nullptr || block == 0) return nullptr;
    // The length is asked for only once the block has an address, so null bytes always come with
    // length 0.
    const auto* bytes = static_cast<const uint8_t*>(memory->address(block));
    *size = bytes != nullptr ? memory->size(block) : 0;
    return bytes;
}

// Edits a local copy and touches the host's block in two places only: an invalid block is disposed
// before the dialog opens, and the choices are written after OK. Without a record or a block the
// dialog starts from the defaults.
int32_t RunSettingsDialog(const host::HostStandardParams* parms, PlaySettingsRec* record) {
    PlayerSettings local = DefaultPlayerSettings();
    const host::MemoryFunctions* memory = MemoryOf(parms);
    if (record != nullptr && record->settingsBlock != 0) {
        int32_t size = 0;
        const uint8_t* bytes = HostBlockBytes(parms, record->settingsBlock, &size);
        if (!LoadSettings(&local, bytes, size)) {
            if (memory != nullptr) memory->dispose(record->settingsBlock);
            // Clearing the reference keeps the disposed block from being used again and makes OK
            // allocate a new one. It stays cleared even if the user then cancels.
            record->settingsBlock = 0;
        }
    }
    const win32::Hwnd main = win32::Hwnd(uintptr_t(media::hostlib::GetMainWnd()));
    // The last active pop-up becomes the owner, so the modal dialog blocks the window the user was
    // working in, even when that is itself a dialog over the main window.
    const win32::Hwnd parent = main != 0 ? win32::GetLastActivePopup(main) : 0;
    // Only OK ends the dialog with 1. Cancel gives 0 and a dialog that could not be created gives
    // -1, and both are answered as cancelled.
    if (win32::DialogBoxIndirectParamA(nullptr, &kSettingsDialog, parent, &SettingsProcedure,
                                       win32::LParam(&local)) != 1)
        return kSettingsDialogCancelled;
    if (record == nullptr || memory == nullptr) return kSettingsDialogCancelled;
    // An existing block is reused, so the project's reference stays the same; allocation waits
    // until after OK, so cancelling creates nothing.
    if (record->settingsBlock == 0) record->settingsBlock = memory->newBlock(kPlayerSettingsBytes);
    auto* block =
        record->settingsBlock != 0 ? static_cast<uint8_t*>(memory->address(record->settingsBlock)) : nullptr;
    // Memory the host cannot give leaves the project's settings as they were.
    if (block == nullptr) return kSettingsDialogCancelled;
    std::memcpy(block, local.bytes.data(), size_t(kPlayerSettingsBytes));
    return kSettingsDialogStored;
}

// ---- Registry.

namespace {

// Atomic, so the switches can be read on one thread while a failing display sets the GDI one on
// another.
std::atomic<bool> g_forceGDI{false};
std::atomic<bool> g_forceStretchCopy{false};

constexpr const char* kObsoleteValues[] = {"DisableD3D_01", "DisableOverlay_01", "OverlayDisabledOnError_01",
                                           "AutoFallbackToGDIDisplayOnError_01"};

bool OpenSettingsKey(win32::HKey* key) {
    // Creating opens the key when it exists already, so a first run succeeds too. On success the
    // caller must close the key.
    return win32::RegCreateKeyA(win32::kHKeyCurrentUser, kPlayerSettingsKey, key) == 0;
}

void WriteText(win32::HKey key, const char* name, const std::string& text) {
    // The length includes the terminating zero that REG_SZ data should carry: "None" is written as
    // 5 bytes.
    win32::RegSetValueExA(key, name, 0, win32::kRegSz, reinterpret_cast<const uint8_t*>(text.c_str()),
                          uint32_t(text.size() + 1));
}

} // namespace

bool ReadAndKeepSwitch(win32::HKey key, const char* name) {
    uint32_t type = 0;
    // Capacity on the way in, actual length on the way out. A longer value makes the query fail,
    // and a shorter one fails the test for 4; both count as 0.
    uint32_t size = 4;
    uint8_t bytes[4] = {};
    uint32_t value = 0;
    if (win32::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) == 0 && type == win32::kRegDword &&
        size == 4)
        value = byteorder::GetLE32(bytes);
    uint8_t back[4];
    byteorder::PutLE32(back, value);
    // Writes the value as read, not reduced to 0 or 1: a DWORD of 5 stays 5 and answers true. A
    // value of another type, such as the text "1", is replaced by a DWORD of 0 and answers false.
    win32::RegSetValueExA(key, name, 0, win32::kRegDword, back, 4);
    return value != 0;
}

void StartUpRegistry() {
    win32::HKey key = nullptr;
    if (!OpenSettingsKey(&key)) {
        // Without the key both switches are off, whatever they held before.
        g_forceGDI = false;
        g_forceStretchCopy = false;
        return;
    }
    // Results are ignored, since a value that is already absent needs no deleting.
    for (const char* obsolete : kObsoleteValues) win32::RegDeleteValueA(key, obsolete);
    g_forceGDI = ReadAndKeepSwitch(key, kForceGDIValue);
    g_forceStretchCopy = ReadAndKeepSwitch(key, kForceStretchCopyValue);
    // Replaces the text left by an earlier run, so any other text found later was written by
    // WriteDisplayFailure since this start-up.
    WriteText(key, kFailureMessageValue, "None");
    win32::RegCloseKey(key);
}

bool ForceGDIDisplay() {
    return g_forceGDI;
}
bool ForceD3DStretchCopy() {
    return g_forceStretchCopy;
}
void SetForceGDIDisplay() {
    // The registry value is left alone, so the next StartUpRegistry returns to the stored switch
    // and Direct3D can be tried again.
    g_forceGDI = true;
}

// Opens and closes the key on each call, so it does not depend on StartUpRegistry having run. A
// later failure overwrites the text of an earlier one.
void WriteDisplayFailure(const std::string& text) {
    win32::HKey key = nullptr;
    if (!OpenSettingsKey(&key)) return;
    WriteText(key, kFailureMessageValue, text);
    win32::RegCloseKey(key);
}

void ResetSwitchesForTesting() {
    g_forceGDI = false;
    g_forceStretchCopy = false;
}

} // namespace delvar
