// The records, command numbers and result codes that the host's second exporter interface and its
// exporter libraries exchange through ZPIExecute. The records are the host's in-memory records in its
// field order (64-bit pointers where the host hands addresses); their first field, where they have one,
// is the record's size in bytes, which the plug-in checks against the record's minimum before anything
// else is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "outside/win32-ui/Dialogs.h"

namespace zpi {

// Result codes of ZPIExecute.
inline constexpr int32_t kZpiOk = 0;
inline constexpr int32_t kZpiNotHandled = 1;
inline constexpr int32_t kZpiFailed = 2; // no module, no object, or the export failed
inline constexpr int32_t kZpiMissing = 4;
inline constexpr int32_t kZpiTooSmall = 5;
inline constexpr int32_t kZpiNoEntry = 6;
inline constexpr int32_t kZpiCancelled = 7;
inline constexpr int32_t kZpiWrongState = 8;
inline constexpr int32_t kZpiCannotCreate = 9;
inline constexpr int32_t kZpiNoMemory = 10;
inline constexpr int32_t kZpiUnsupported = 11;

// Commands of the module (handle 0).
inline constexpr uint32_t ZPICmd_GetModuleInfo = 1;
inline constexpr uint32_t ZPICmd_Initialize = 2;
inline constexpr uint32_t ZPICmd_Terminate = 3;
// Commands of an entry (handle 1 to 65535).
inline constexpr uint32_t ZPICmd_GetEntryInfo = 0x101;
inline constexpr uint32_t ZPICmd_GetEntryStrings = 0x102;
inline constexpr uint32_t ZPICmd_EntryHook = 0x10001;
inline constexpr uint32_t ZPICmd_CreateExporter = 0x10002;
// Commands of an exporter object (a handle above 65535: the object's address).
inline constexpr uint32_t ZPICmd_Release = 0x201;
inline constexpr uint32_t ZPICmd_StoreZero = 0x202;
inline constexpr uint32_t ZPICmd_Answer203 = 0x203;
inline constexpr uint32_t ZPICmd_Answer204 = 0x204;
inline constexpr uint32_t ZPICmd_ShowSettings = 0x10003;
inline constexpr uint32_t ZPICmd_Answer10004 = 0x10004;
inline constexpr uint32_t ZPICmd_SetOutput = 0x10005;
inline constexpr uint32_t ZPICmd_Export = 0x10006;
inline constexpr uint32_t ZPICmd_SetHostCallbacks = 0x10007;

// The largest handle that is an entry number.
inline constexpr uintptr_t kZpiLastEntryHandle = 65535;

// Codes hook A is asked for: the host's message box, file dialog and dialog creation.
inline constexpr int32_t kZpiHookMessageBox = 257;
inline constexpr int32_t kZpiHookFileDialog = 258;
inline constexpr int32_t kZpiHookCreateDialog = 259;
// What hook B provides: the caption text, the owner window.
inline constexpr int32_t kZpiWhatCaption = 1;
inline constexpr int32_t kZpiWhatOwner = 2;

// Hook A: answers the address of the host's replacement for the service of the code, or null.
using ZPIHookA = void* (*)(int32_t code);
// Hook B: (what, buffer, size); for the caption the text's length (null buffer, size 0) or the text
// copied into the buffer; for the owner the window.
using ZPIHookB = intptr_t (*)(int32_t what, char* buffer, int32_t size);
// The host's replacements that hook A answers.
using ZPIMessageBoxHook = int32_t (*)(win32::Hwnd owner, const char* text, uint32_t style);
using ZPIFileDialogHook = int32_t (*)(win32::Hwnd owner, char* path, int32_t save, const char* title,
                                      const char* filter, const char* defaultExtension,
                                      uint32_t* filterIndex);
using ZPICreateDialogHook = win32::Hwnd (*)(win32::HInstance instance, const char* dialogTemplate,
                                            win32::Hwnd parent, win32::DlgProc procedure,
                                            win32::LParam parameter);

// Answer to GetModuleInfo (at least 16 bytes).
struct ZPIModuleInfo {
    uint32_t size = 0;
    uint16_t word1 = 0;
    uint16_t word2 = 0;
    uint32_t value = 0;
    uint32_t moduleValue = 0;
};
static_assert(sizeof(ZPIModuleInfo) == 16);

// Answer to GetEntryInfo (at least 28 bytes).
struct ZPIEntryInfo {
    uint32_t size = 0;
    uint32_t values[5] = {};
    uint32_t zero = 0;
};
static_assert(sizeof(ZPIEntryInfo) == 28);

// The caller's three text buffers of GetEntryStrings, each with its capacity in characters.
struct ZPIEntryStrings {
    int32_t nameCapacity = 0;
    char* name = nullptr;
    int32_t kindCapacity = 0;
    char* kind = nullptr;
    int32_t descriptionCapacity = 0;
    char* description = nullptr;
};

// Initialize's record: two host values (kept, not used) and the two hooks.
struct ZPIHostServices {
    uint32_t size = 0;
    uint32_t hostValue1 = 0;
    uint32_t hostValue2 = 0;
    ZPIHookA hookA = nullptr;
    ZPIHookB hookB = nullptr;
};

// SetHostCallbacks' record.
struct ZPIHostHooks {
    ZPIHookA hookA = nullptr;
    ZPIHookB hookB = nullptr;
};

// ShowSettings' record: the host window that contains the page; receives the page's window (0: none).
struct ZPISettingsRequest {
    uint32_t size = 0;
    win32::Hwnd parent = 0;
    win32::Hwnd page = 0;
};

// The audio part of the output description (24 bytes).
struct ZPIAudioDesc {
    int32_t word0 = 0;
    int32_t word1 = 0;
    int32_t channels = 0; // 0: no audio
    int32_t sampleRate = 0;
    int32_t blockAlign = 0; // bytes per sample frame of all channels
    int32_t bitsPerSample = 0;
};
static_assert(sizeof(ZPIAudioDesc) == 24);

// The output description (80 bytes); fields no exporter reads are kept as the host gave them.
struct ZPIOutputDesc {
    int32_t word0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t words12[6] = {};
    int32_t fieldOrder = 0; // 1 upper field first, 2 lower field first
    int32_t frameCount = 0;
    int32_t timeScale = 0;
    int32_t frameDuration = 0; // a frame lasts frameDuration / timeScale seconds
    ZPIAudioDesc audio;
    int32_t word76 = 0;
};
static_assert(sizeof(ZPIOutputDesc) == 80);
static_assert(offsetof(ZPIOutputDesc, fieldOrder) == 36 && offsetof(ZPIOutputDesc, audio) == 52);

// SetOutput's record (at least 84 bytes).
struct ZPIOutputRecord {
    uint32_t size = 0;
    ZPIOutputDesc desc;
};
static_assert(sizeof(ZPIOutputRecord) == 84);

struct ZPIFrameRecord;
struct ZPIAudioRecord;
// The host's callbacks (C calling convention): (host value, record) answering 0 when done.
using ZPIVideoCallback = int32_t (*)(intptr_t hostValue, ZPIFrameRecord* frame);
using ZPIAudioCallback = int32_t (*)(intptr_t hostValue, ZPIAudioRecord* audio);

// Export's record; both callbacks must be present.
struct ZPIExportRequest {
    uint32_t size = 0;
    uint32_t unused = 0;
    intptr_t hostValue = 0;
    ZPIVideoCallback video = nullptr;
    ZPIAudioCallback audio = nullptr;
};

// Pixel formats of a frame record.
inline constexpr int32_t kZpiPixelYuy2 = 0;
inline constexpr int32_t kZpiPixelBgra = 1;
inline constexpr int32_t kZpiPixelBgr = 3;

// The exporter's frame buffer, handed to the video callback.
struct ZPIFrameRecord {
    uint32_t size = sizeof(ZPIFrameRecord);
    int32_t pixelFormat = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // a multiple of 4; negative for bottom-up rows
    int32_t bitsPerPixel = 0;
    uint8_t* topRow = nullptr;
    int32_t constant3 = 3;
    int32_t frame = 0; // counted from 0
    int32_t reserved = 0;
};

// The exporter's audio buffer, handed to the audio callback.
struct ZPIAudioRecord {
    uint32_t size = sizeof(ZPIAudioRecord);
    ZPIAudioDesc audio; // the description's, with word1 set to 1
    int32_t sampleFrames = 0;
    uint8_t* buffer = nullptr; // sampleFrames × blockAlign bytes
    int64_t firstSampleFrame = 0;
};

} // namespace zpi
