// The VST 2 plug-in interface as 64-bit Linux hosts see it: the effect record, the two callback
// directions with their opcode numbers, and the records that travel through them (time information,
// speaker arrangements, key codes, editor rectangles).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst2 {

// A four-character code as the interface uses it: the first character in the most significant byte.
constexpr int32_t FourCC(const char (&code)[5]) {
    return static_cast<int32_t>((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                                (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

inline constexpr int32_t kEffectMagic = FourCC("VstP");
// The interface version an effect and a host of VST 2.4 answer.
inline constexpr int32_t kVstVersion = 2400;

struct AEffect;

// Host to effect: opcode, index, value, pointer and float argument; the answer depends on the opcode.
using DispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt);
// Effect to host, with the same arguments; the effect is null while the entry is still building it.
using HostCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t frames);
using SetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using GetParameterProc = float (*)(AEffect* effect, int32_t index);

// The record an effect hands its host. Hosts read and call its fields in place, so its layout is the
// interface: pointer-sized function and object fields, 192 bytes in all.
struct AEffect {
    int32_t magic = kEffectMagic;
    DispatcherProc dispatcher = nullptr;
    ProcessProc process = nullptr; // accumulating; older hosts only
    SetParameterProc setParameter = nullptr;
    GetParameterProc getParameter = nullptr;
    int32_t numPrograms = 0;
    int32_t numParams = 0;
    int32_t numInputs = 0;
    int32_t numOutputs = 0;
    int32_t flags = 0;
    intptr_t resvd1 = 0; // the host's
    intptr_t resvd2 = 0;
    int32_t initialDelay = 0; // latency in samples
    int32_t realQualities = 0;
    int32_t offQualities = 0;
    float ioRatio = 1.0f;
    void* object = nullptr; // the effect's own object
    void* user = nullptr;
    int32_t uniqueID = 0;
    int32_t version = 1;
    ProcessProc processReplacing = nullptr;
    ProcessDoubleProc processDoubleReplacing = nullptr;
    char future[56] = {};
};
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);

// Bits of AEffect::flags.
inline constexpr int32_t kFlagHasEditor = 1 << 0;
inline constexpr int32_t kFlagCanMono = 1 << 3;
inline constexpr int32_t kFlagCanReplacing = 1 << 4;
inline constexpr int32_t kFlagProgramChunks = 1 << 5;
inline constexpr int32_t kFlagIsSynth = 1 << 8;
inline constexpr int32_t kFlagNoSoundInStop = 1 << 9;
inline constexpr int32_t kFlagCanDoubleReplacing = 1 << 12;

// Opcodes of DispatcherProc (host to effect).
enum EffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1, // the effect deletes itself after close()
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10, // opt: the rate
    effSetBlockSize = 11,  // value: the size
    effMainsChanged = 12,  // value 0 suspends, any other resumes
    effEditGetRect = 13,   // ptr: ERect** out
    effEditOpen = 14,      // ptr: the parent window
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23, // ptr: void** out; index 1 a preset, 0 a bank; answers the size
    effSetChunk = 24, // ptr: data; value: size; index as for effGetChunk
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42, // value: input arrangement pointer; ptr: output arrangement
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59, // index: character; value: virtual key; opt: modifiers
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetSpeakerArrangement = 69,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetProcessPrecision = 77,
};

// Opcodes of HostCallback (effect to host).
enum HostOpcode : int32_t {
    audioMasterAutomate = 0, // index: parameter; opt: its normalised value
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4, // index: pin; value 0 input, 1 output; answer 0 means connected
    audioMasterGetTime = 7,      // value: the fields asked for; answers a VstTimeInfo pointer or 0
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33, // ptr: a text of 64 bytes
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Plug-in categories of effGetPlugCategory.
enum PlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
};

// Text limits the interface names (terminator included).
inline constexpr size_t kMaxProgNameLen = 24;
inline constexpr size_t kMaxParamStrLen = 8;
inline constexpr size_t kMaxVendorStrLen = 64;
inline constexpr size_t kMaxProductStrLen = 64;
inline constexpr size_t kMaxEffectNameLen = 32;

// The host's transport and tempo state (audioMasterGetTime).
struct VstTimeInfo {
    double samplePos = 0;
    double sampleRate = 0;
    double nanoSeconds = 0;
    double ppqPos = 0;
    double tempo = 0;
    double barStartPos = 0;
    double cycleStartPos = 0;
    double cycleEndPos = 0;
    int32_t timeSigNumerator = 0;
    int32_t timeSigDenominator = 0;
    int32_t smpteOffset = 0;
    int32_t smpteFrameRate = 0;
    int32_t samplesToNextClock = 0;
    int32_t flags = 0;
};
static_assert(sizeof(VstTimeInfo) == 88);

// Bits of VstTimeInfo::flags.
inline constexpr int32_t kVstTransportChanged = 1 << 0;
inline constexpr int32_t kVstTransportPlaying = 1 << 1;
inline constexpr int32_t kVstTransportCycleActive = 1 << 2;
inline constexpr int32_t kVstTransportRecording = 1 << 3;
inline constexpr int32_t kVstNanosValid = 1 << 8;
inline constexpr int32_t kVstPpqPosValid = 1 << 9;
inline constexpr int32_t kVstTempoValid = 1 << 10;

struct VstSpeakerProperties {
    float azimuth = 0;
    float elevation = 0;
    float radius = 0;
    float reserved = 0;
    char name[64] = {};
    int32_t type = 0;
    char future[28] = {};
};
static_assert(sizeof(VstSpeakerProperties) == 112);

// A channel layout; hosts allocate room for more speakers behind a layout of more than 8 channels.
struct VstSpeakerArrangement {
    int32_t type = 0;
    int32_t numChannels = 0;
    VstSpeakerProperties speakers[8] = {};
};
static_assert(sizeof(VstSpeakerArrangement) == 904);

inline constexpr int32_t kSpeakerArrMono = 0;
inline constexpr int32_t kSpeakerArrStereo = 1;

// A key press in the editor window (effEditKeyDown).
struct VstKeyCode {
    int32_t character = 0;
    uint8_t virt = 0;     // a VirtualKey, 0 for a character key
    uint8_t modifier = 0; // Modifier bits
};

enum VirtualKey : uint8_t {
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_RETURN = 4,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_ENTER = 19,
    VKEY_DELETE = 22,
    VKEY_F1 = 40,
    VKEY_F2 = 41,
    VKEY_F3 = 42,
    VKEY_F4 = 43,
    VKEY_F5 = 44,
    VKEY_F6 = 45,
    VKEY_F12 = 51,
    VKEY_SHIFT = 54,
    VKEY_CONTROL = 55,
    VKEY_ALT = 56,
};

enum Modifier : uint8_t {
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,
    MODIFIER_COMMAND = 4,
    MODIFIER_CONTROL = 8,
};

// An editor window's rectangle (effEditGetRect).
struct ERect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};

} // namespace vst2
