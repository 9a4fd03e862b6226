// The player's settings: the 20-byte playback record the host keeps with its project (where video and
// audio go during playback and export to tape), its dialog, the display switches under the current
// user's key read once per process, and the class data that says which desktop display is in use.
#pragma once

#include "outside/win32/Registry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {
struct HostStandardParams;
}

namespace delvar {

// Byte positions of the playback record.
inline constexpr size_t kSettingsSize = 0;    // int32, 20
inline constexpr size_t kSettingsVersion = 4; // int32, 6
inline constexpr size_t kReservedFlag = 8;    // copied, never read
inline constexpr size_t kAudioOnHardware = 9; // real-time playback: audio on the audio hardware
inline constexpr size_t kVideoOnDevice = 10;  // video on the DV device
inline constexpr size_t kAudioOnDevice = 11;  // real-time playback: audio on the DV device
inline constexpr size_t kAudioClock = 12;     // every copy into the player sets it to 1
inline constexpr size_t kTapeAudioOnDevice = 13;
inline constexpr size_t kTapeAudioOnHardware = 14;
inline constexpr size_t kDesktopOnly = 15;
inline constexpr size_t kDeviceAndDesktop = 16;
inline constexpr size_t kDeviceOnly = 17;

inline constexpr int32_t kPlayerSettingsBytes = 20;
inline constexpr int32_t kPlayerSettingsVersion = 6;

// The record as the host stores it, little-endian.
struct PlayerSettings {
    std::array<uint8_t, kPlayerSettingsBytes> bytes{};

    uint8_t& operator[](size_t at) { return bytes[at]; }
    uint8_t operator[](size_t at) const { return bytes[at]; }
};

// Size 20, version 6 and the defaults: reserved 1, video, audio and tape audio on the device, audio
// clock set, playback on the device and the desktop.
PlayerSettings DefaultPlayerSettings();
// The record with desktop-only playback and audio on the audio hardware, used when the device cannot
// be: bytes 8 and 9 set, 10 and 11 clear, 15 set, 16 and 17 clear.
PlayerSettings DesktopOnlySettings(const PlayerSettings& settings);

// size 20: taken (byte 12 set to 1) only when the block's version is 6; size 0: the defaults; any
// other size, or a null block of size 20: refused, target unchanged.
bool LoadSettings(PlayerSettings* target, const uint8_t* block, int32_t size);
// Bytes 0-11 and 13-17 equal; the audio-clock byte is not compared.
bool SettingsEqual(const PlayerSettings& a, const PlayerSettings& b);

// The fourth argument of the settings dialog selector: the host's settings block (a host memory
// reference, 0 when the project has none) at byte 12.
struct PlaySettingsRec {
    int32_t unused0[3];
    uint32_t settingsBlock;
};
inline constexpr int32_t kSettingsDialogCancelled = 0;
inline constexpr int32_t kSettingsDialogStored = 17;

// Shows dialog 1000 over the last active pop-up of the host's main window, on the record's block
// when it holds a valid one (an invalid block is disposed and the record's reference cleared).
// OK stores the choices into the block (allocated when the record holds none) and answers 17;
// Cancel answers 0 and stores nothing.
int32_t RunSettingsDialog(const host::HostStandardParams* parms, PlaySettingsRec* record);
// The host block's bytes and length through the host's memory functions (null and 0 without one).
const uint8_t* HostBlockBytes(const host::HostStandardParams* parms, uint32_t block, int32_t* size);
// Host property `number` (the host utilities' first function), 0 when the host answers nothing.
intptr_t HostProperty(const host::HostStandardParams* parms, int32_t number);

// ---- Display switches and the display in use.

// Under HKEY_CURRENT_USER; the registry stand-in takes key paths without a trailing separator.
inline constexpr char kPlayerSettingsKey[] = "Software\\Corvane\\Marquel\\7.0\\Settings\\Delvar";
inline constexpr char kForceGDIValue[] = "ForceGDIDisplay_01";
inline constexpr char kForceStretchCopyValue[] = "ForceD3DStretchCopy_01";
inline constexpr char kFailureMessageValue[] = "D3DFailureMessage_DELVAR_D3D_FAILURE_MESSAGE";

// Reads a DWORD switch of the open key (0 when absent, unreadable or of another type) and writes it
// back, so that it exists afterwards; whether it is non-zero.
bool ReadAndKeepSwitch(win32::HKey key, const char* name);

// Start-up of the library: deletes the four obsolete values, reads and keeps the two switches and
// writes "None" as the failure text. Registry failures are silent (the switches read 0).
void StartUpRegistry();
// The switches as read at start-up; a primary display failure sets the GDI switch in memory only.
bool ForceGDIDisplay();
bool ForceD3DStretchCopy();
void SetForceGDIDisplay();
// Writes the failure text of the Direct3D display into the registry (REG_SZ with its zero).
void WriteDisplayFailure(const std::string& text);
// Forgets the switches (tests of start-up).
void ResetSwitchesForTesting();

// Class data 'pmDV' (first character in the low byte): 0 written by each new instance, 1 when an
// instance's display becomes the Direct3D one, 2 when it becomes the GDI one.
inline constexpr uint32_t kDisplayClassDataKey = 0x56446D70;
inline constexpr int32_t kDisplayKindNone = 0;
inline constexpr int32_t kDisplayKindDirect3D = 1;
inline constexpr int32_t kDisplayKindGDI = 2;

} // namespace delvar
