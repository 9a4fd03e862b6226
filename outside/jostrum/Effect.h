// The compositing host's effect plug-in interface: the command codes of the entry, the records the
// host hands it (input, output, parameters, output world, event), the host callbacks it reaches
// through the input record, and the error codes it answers.
#pragma once

#include <cstdint>

#include "outside/gdi/Gdi.h"

namespace jostrum {

// What the entry and the callbacks answer: 0 success, else one of the codes below (or any code a
// callback gave, passed on).
using ErrorCode = int32_t;
inline constexpr ErrorCode kErrNone = 0;
inline constexpr ErrorCode kErrFailed = 1;             // any other failure
inline constexpr ErrorCode kErrOutOfMemory = 4;        // an allocation failed
inline constexpr ErrorCode kErrBadParameter = 5;       // a callback refused its arguments
inline constexpr ErrorCode kErrNoSequenceMemory = 512; // the host gave no sequence memory

// The entry's command codes.
inline constexpr int32_t kCommandAbout = 0;
inline constexpr int32_t kCommandGlobalSetup = 1;
inline constexpr int32_t kCommandGlobalSetdown = 3;
inline constexpr int32_t kCommandParamsSetup = 4;
inline constexpr int32_t kCommandSequenceSetup = 5;
inline constexpr int32_t kCommandSequenceResetup = 6;
inline constexpr int32_t kCommandSequenceFlatten = 7;
inline constexpr int32_t kCommandSequenceSetdown = 8;
inline constexpr int32_t kCommandRender = 11;
inline constexpr int32_t kCommandUserChangedParam = 13;
inline constexpr int32_t kCommandUpdateParamsUi = 14;
inline constexpr int32_t kCommandEvent = 15;
inline constexpr int32_t kCommandCount = 16; // codes 0 to 15; 2, 9, 10 and 12 carry nothing here

// A block of host memory: a pointer to the block's own data pointer (*handle is the data). Made,
// freed and measured only through the callbacks; new blocks are zero-filled.
using Handle = void**;

// A rectangle; right and bottom lie outside it.
struct Rect16 {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
};
struct Rect32 {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
struct Point32 {
    int32_t x = 0;
    int32_t y = 0;
};

// A picture: rows from the top, each pixel four bytes alpha, red, green, blue. Not owned.
struct World {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* data = nullptr;
};

// Parameter kinds, interface flags, flags and change flags.
inline constexpr int32_t kParamLayer = 0;
inline constexpr int32_t kParamSlider = 1;      // an integer slider
inline constexpr int32_t kParamNoData = 9;      // no value: a custom control only
inline constexpr int32_t kUiCustomControl = 2;  // the effect draws the control itself
inline constexpr int32_t kUiHidden = 8;         // not shown in the host's standard control list
inline constexpr int32_t kFlagCannotVary = 2;   // no keyframes: one value for all times
inline constexpr int32_t kFlagSupervise = 0x40; // the effect hears of each change
inline constexpr int32_t kChangeValue = 1;      // set by whoever changed the value

struct SliderValue {
    int32_t value = 0;
    int32_t validMin = 0;
    int32_t validMax = 0;
    int32_t sliderMin = 0;
    int32_t sliderMax = 0;
    int32_t defaultValue = 0;
    char valueText[32] = {};
    char description[32] = {};
};

// One parameter: its definition and, in the list the entry receives, its current value.
struct ParamDef {
    int32_t type = kParamLayer;
    char name[32] = {};
    int32_t id = 0;
    int32_t uiFlags = 0;
    int32_t flags = 0;
    int32_t changeFlags = 0;
    int16_t uiWidth = 0; // a custom control's area
    int16_t uiHeight = 0;
    SliderValue slider;
    World layer; // kParamLayer: the picture at the time asked for
};

// Custom interface registration: the windows whose events the effect wants, its sizes and
// alignment (0: the host's choice).
inline constexpr int32_t kEventMaskEffectWindow = 4;
struct CustomUiInfo {
    int32_t eventMask = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t horizontalAlign = 0;
    int32_t verticalAlign = 0;
};

// Events of command 15.
inline constexpr int32_t kEventMouseDown = 2;
inline constexpr int32_t kEventDrag = 3;
inline constexpr int32_t kEventDraw = 4;
inline constexpr int32_t kEventIdle = 7;
inline constexpr int32_t kEventAdjustCursor = 9;
inline constexpr int32_t kWindowEffectControls = 1;
inline constexpr int32_t kAreaControl = 2;
inline constexpr int32_t kEventInDontDraw = 1; // inFlags bit 0
inline constexpr int32_t kEventOutHandled = 1; // outFlags bit 0
// The host's cursor that marks a clickable link.
inline constexpr int32_t kCursorLink = 23;

// The host's drawing surface of one draw event; its device context comes from drawingDc.
struct DrawContextTag;
using DrawContext = DrawContextTag*;

struct EventRecord {
    int32_t kind = 0;
    int32_t inFlags = 0;
    int32_t outFlags = 0;   // the effect sets kEventOutHandled
    int32_t windowKind = 0; // kWindowEffectControls for the effect-control window
    int32_t area = 0;       // kAreaControl: the custom control's area
    int32_t paramIndex = 0; // the parameter whose control the event concerns
    Rect32 frame;           // the control's area in the window's coordinates
    Point32 mouse;          // in the window's coordinates
    DrawContext context = nullptr;
    int32_t sendDrag = 0; // mouse down: the effect sets 1 to get the drags that follow
    int32_t cursor = 0;   // adjust cursor: the effect sets the cursor code to show
};

// The instance's identity in every callback.
struct EffectRefTag;
using EffectRef = EffectRefTag*;

// What the platform-data callback answers: kPlatformModuleInstance writes the effect module's
// handle (a void*).
inline constexpr int32_t kPlatformModuleInstance = 4;

struct HostCallbacks {
    ErrorCode (*addParam)(EffectRef ref, int32_t index, const ParamDef* def); // index -1 appends
    ErrorCode (*registerUi)(EffectRef ref, const CustomUiInfo* info);
    // Checks out parameter index at time (in timeScale units; timeStep is the frame length the effect
    // assumes) into *out, to be given back with checkinParam.
    ErrorCode (*checkoutParam)(EffectRef ref, int32_t index, int32_t time, int32_t timeStep,
                               uint32_t timeScale, ParamDef* out);
    ErrorCode (*checkinParam)(EffectRef ref, ParamDef* def);
    // Non-zero when the user asked to stop.
    ErrorCode (*progress)(EffectRef ref, int32_t done, int32_t total);
    // Copies the source rectangle of one picture onto the target rectangle of another, scaling.
    ErrorCode (*copy)(EffectRef ref, const World* source, World* target, const Rect32* sourceRect,
                      const Rect32* targetRect);
    Handle (*newHandle)(uint64_t size); // null when the memory cannot be had
    void (*disposeHandle)(Handle handle);
    uint64_t (*handleSize)(Handle handle);
    ErrorCode (*platformData)(EffectRef ref, int32_t item, void* out);
    // snprintf: at most size bytes, terminated; answers what snprintf answers.
    int32_t (*print)(char* buffer, uint32_t size, const char* format, ...);
    ErrorCode (*drawingDc)(EffectRef ref, DrawContext context, gdi::HDC* dc);
};

// What the host tells the entry. Times are in timeScale units.
struct InputRecord {
    const HostCallbacks* callbacks = nullptr;
    EffectRef effectRef = nullptr;
    int32_t quality = 0;   // 0 draft, else full
    int32_t fieldMode = 0; // 0 whole frames, else fields
    int32_t currentTime = 0;
    int32_t timeStep = 0;
    int32_t totalTime = 0;
    uint32_t timeScale = 0;
    int32_t pixelAspectNum = 1;
    uint32_t pixelAspectDen = 1;
    Rect16 extent;               // the part of the output world to render
    Handle globalData = nullptr; // the effect's, as it left them in the output record
    Handle sequenceData = nullptr;
};

// What the entry tells the host. The host puts the current global and sequence handles in before
// each command and takes them back after it.
inline constexpr int32_t kOutFlagRefreshUi = 0x20000; // redraw the effect's controls
struct OutputRecord {
    uint32_t version = 0;
    int32_t flags = 0;
    // Text for the user: the about text, or why a command that answered a failure failed (the host
    // shows it then).
    char message[256] = {};
    Handle globalData = nullptr;
    Handle sequenceData = nullptr;
    int32_t paramCount = 0;
    // The second flags word, which a 32-bit host keeps at byte 358 of this record.
    int32_t flags2 = 0;
};

// The entry: command, records, parameter list (index 0 the input layer), output world and the
// command's extra record (the EventRecord of kCommandEvent, else null).
using EffectEntry = ErrorCode (*)(int32_t command, InputRecord* in, OutputRecord* out, ParamDef* params[],
                                  World* output, void* extra);

} // namespace jostrum
