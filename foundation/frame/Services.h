// The Toolbox-emulation calls the frame makes, as one table of entries: the emulation fills it when
// the library loads, tests fill it with fakes. An empty entry means the service is absent, and the
// frame then behaves as the comment of the entry says.
#pragma once

#include "foundation/frame/Export.h"

namespace elvast {

typedef int32_t (*GrowZoneProcedure)(int32_t bytesNeeded);

struct FrameServices {
    // Owner window of task-modal boxes. Absent: no owner (0).
    uint32_t (*getModalOwner)() = nullptr;
    // Modifier-key state; bit 0x200 is Shift. Absent: no key down.
    uint32_t (*getModifiersState)() = nullptr;
    // The scrap: the current one, and one flavour put on it. Absent: nothing goes to the clipboard.
    int32_t (*getCurrentScrap)(void** scrap) = nullptr;
    int32_t (*putScrapFlavor)(void* scrap, OSType type, uint32_t flags, int32_t size,
                              const void* data) = nullptr;
    // Debugger output of a length-prefixed text. Absent: dropped.
    void (*debugStr)(const uint8_t* text) = nullptr;
    // A pseudo-random number of -32767..32767. Absent: 0.
    int16_t (*random)() = nullptr;

    // The emulation's Memory Manager. Absent: no emulation handles (allocation fails, sizes are 0).
    Handle (*newHandle)(int32_t size) = nullptr;
    int32_t (*getHandleSize)(Handle handle) = nullptr;
    void (*disposeHandle)(Handle handle) = nullptr;
    OSErr (*memError)() = nullptr;              // absent: 0
    int32_t (*maxMem)(int32_t* grow) = nullptr; // absent: nothing is purged
    void (*setGrowZone)(GrowZoneProcedure procedure) = nullptr;
    // Memory figures, bytes. Absent: installed 0; used = the heaps' usage (MEM_GetMemUsage).
    OSErr (*totalRAMInstalled)(uint64_t* bytes) = nullptr;
    OSErr (*totalMemoryUsed)(uint64_t* bytes) = nullptr;
    void (*disableProactivePrePurging)() = nullptr;
    void (*enableProactivePrePurging)() = nullptr;
    OSErr (*nonPurgableRAMLimitReached)(Boolean* reached) = nullptr; // absent: reached stays true

    // The Resource Manager. Absent: no resource exists; detaching does nothing; no error.
    Handle (*getResource)(OSType type, int16_t id) = nullptr;
    void (*detachResource)(Handle resource) = nullptr;
    OSErr (*resError)() = nullptr;

    // Text classification of the byte at offset: 0 single-byte character, -1 first byte of a
    // double-byte one, 1 its last byte. Absent: every byte is a single-byte character.
    int16_t (*charByte)(const char* text, int16_t offset) = nullptr;
    // Locale ordering of two texts (negative, 0, positive). Absent: strcoll.
    int16_t (*compareText)(const void* a, const void* b, int16_t lengthA, int16_t lengthB,
                           Handle table) = nullptr;
    // Script Manager variable; selector 36 tells whether double-byte text is in use. Absent: 0.
    int32_t (*getScriptManagerVariable)(int16_t selector) = nullptr;

    // A platform error number as a Toolbox error code. Absent: the number's low 16 bits.
    OSErr (*convertError)(uint32_t platformError) = nullptr;
    // An integer of the profile settings. Absent: the default.
    int32_t (*getRequiredProfileInt)(const char* key, int32_t defaultValue) = nullptr;

    // The main graphics device: its bounds and pixel depth; the menu bar's height. Absent: an empty
    // rectangle, depth 0, height 0.
    void (*getMainScreenBounds)(Rect* bounds) = nullptr;
    int16_t (*getMainScreenDepth)() = nullptr;
    int16_t (*getMBarHeight)() = nullptr;
    // The system beep. Absent: silent.
    void (*sysBeep)(int16_t duration) = nullptr;
    // Whether the mouse button is still down. Absent: false.
    Boolean (*stillDown)() = nullptr;
};

// The table in force; every entry is empty until InstallFrameServices.
const FrameServices& Services();
// Replaces the whole table (main thread, between calls of the frame).
void InstallFrameServices(const FrameServices& services);

} // namespace elvast
