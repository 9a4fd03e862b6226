// The player's entry: the host's selectors dispatched to the library's start-up and shut-down, the
// creation of instances with their format check, the two format descriptions, and the operations of
// an instance. The exported entry of the play module hands its calls here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {
struct HostStandardParams;
} // namespace host

namespace delvar {

// Four-character codes, first character in the most significant byte (host file types and classes).
inline constexpr uint32_t kFileTypeAvi = 0x41564956;   // 'AVIV'
inline constexpr uint32_t kFileTypeMovie = 0x4D6F6F56; // 'MooV'
inline constexpr uint32_t kSubtypeDvc = 0x64766320;    // 'dvc '
inline constexpr uint32_t kSubtypeDvcPro = 0x64766370; // 'dvcp'
inline constexpr uint32_t kClassPlayer = 0x44584D53;   // 'DXMS'
// and first character in the least significant byte (DV subtypes).
inline constexpr uint32_t kHostSubtypeDvsd = 0x64737664; // 'dvsd'

// The host's selectors of the entry.
enum PlaySelector : int32_t {
    PlaySel_Startup = 1,
    PlaySel_Shutdown = 2,
    PlaySel_NewInstance = 3,
    PlaySel_GetFrameSizes = 4,
    PlaySel_SetDisplayWindow = 5,
    PlaySel_Redraw = 6,
    PlaySel_Stop = 10,
    PlaySel_Idle = 11,
    PlaySel_DisposeInstance = 12,
    PlaySel_GetIndexedFormat = 14,
    PlaySel_NewInstance2 = 21,
    PlaySel_AddRenderSegment = 31,
    PlaySel_GetRenderSegment = 32,
    PlaySel_SettingsDialog = 34,
    PlaySel_ApplySettings = 46,
    PlaySel_ShowStill = 49,
    PlaySel_SetDisplayMode = 53,
    PlaySel_SetRate = 54,
    PlaySel_Preroll = 55,
    PlaySel_SetPosition = 56,
    PlaySel_GetPosition = 57,
    PlaySel_StepPosition = 59,
    PlaySel_Play = 60,
    PlaySel_SetDisplayAdjustments = 61,
    PlaySel_SetActive = 62,
    PlaySel_PlayFrameAudio = 63,
    PlaySel_StopAudio = 64,
    PlaySel_SetSourceRect = 65,
    PlaySel_SetDesktopEnabled = 66,
    PlaySel_GetDisplayFormat = 67,
    PlaySel_Answer19 = 68,
};

// Answers of the entry beside the instance's own.
inline constexpr int32_t kPlayBadSetup = 3;
inline constexpr int32_t kPlayNoMoreFormats = 4;
inline constexpr int32_t kPlayAnswer19 = 19;

// The setup records' fields (byte offsets, 32-bit little-endian values).
inline constexpr size_t kSetupRateNumerator = 284;
inline constexpr size_t kSetupRateDenominator = 288;
inline constexpr size_t kSetupRateThird = 292;
inline constexpr size_t kSetupFileType = 296;
inline constexpr size_t kSetupSubtype = 300;
inline constexpr size_t kSetupInstanceId = 304;
inline constexpr size_t kSetupSettingsBlock = 316;
inline constexpr size_t kSetupAspectNumerator = 320;
inline constexpr size_t kSetupAspectDenominator = 324;
inline constexpr size_t kSetupRecordBytes = 328;
inline constexpr size_t kSetup2InstanceId = 32;
inline constexpr size_t kSetup2SettingsBlock = 44;
inline constexpr size_t kSetup2RecordBytes = 48;
inline constexpr size_t kFrameSizeRecordBytes = 24;
inline constexpr size_t kFormatRecordBytes = 28;

// The window record of selector 5, in the host's field order: the window, then width and height at
// the third and fourth 32-bit places after it.
struct PlayWindowRec {
    uintptr_t window;
    int32_t unused[2];
    int32_t width;
    int32_t height;
};

// One call of the entry: 0 success, 9 a selector not handled (also for a missing instance or
// record, and for any exception a handler lets escape), else the selector's own answer.
int32_t PlayDispatch(int32_t selector, const host::HostStandardParams* parms, void* third,
                     intptr_t fourth) noexcept;

} // namespace delvar
