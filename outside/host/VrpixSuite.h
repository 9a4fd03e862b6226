// Stand-in for the host's pixel-buffer suite "Marquel Vrpix Suite" over Ivrane's pixel buffers: the
// suite's function table, each buffer's pixel format, unique key and render time as tests set them, and
// failures tests inject by table position.
#pragma once

#include "outside/host/HostRecords.h"
#include "outside/host/Ivrane.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

inline constexpr char kVrpixSuiteName[] = "Marquel Vrpix Suite";

// The suite's function table, in the host's slot order. Every function answers 0 on success and a
// negative value on failure (-1 for a null buffer or cell). Slots 4 and 7 are not filled by this host.
struct VrpixSuite {
    int32_t (*dispose)(Vrpix* buffer);                                         // 0
    int32_t (*getPixels)(Vrpix* buffer, int32_t accessMode, uint8_t** pixels); // 1
    int32_t (*getBounds)(Vrpix* buffer, Rect* bounds);                         // 2
    int32_t (*getRowBytes)(Vrpix* buffer, int32_t* rowBytes);                  // 3
    void* slot4;
    // The format keeps the first character in the lowest byte ('bgra' is 0x61726762).
    int32_t (*getPixelFormat)(Vrpix* buffer, uint32_t* format);          // 5
    int32_t (*getUniqueKey)(Vrpix* buffer, void* key, int32_t keyBytes); // 6 (12 bytes)
    void* slot7;
    int32_t (*getRenderTime)(Vrpix* buffer, int32_t* milliseconds); // 8
};

const VrpixSuite* VrpixSuiteTable();
// Answers the pixel-buffer suite for its name at version 1 (unless made missing), null with
// kSuiteErrUnsupported for anything else.
const SuiteAcquirer* VrpixSuiteAcquirer();
// While set, the acquirer refuses the pixel-buffer suite as well (answer kSuiteErrUnsupported).
void SetVrpixSuiteMissingForTesting(bool missing);
// While set, the function at that table position answers -1 and does nothing.
void FailVrpixSuiteCallForTesting(int32_t position, bool fail);

// What the suite answers for a buffer: 'bgra', key (0, 0, 0) and render time 0 until set.
void SetVrpixFormat(Vrpix* buffer, uint32_t format);
void SetVrpixUniqueKey(Vrpix* buffer, const std::array<int32_t, 3>& key);
void SetVrpixRenderTime(Vrpix* buffer, int32_t milliseconds);
// Buffers the suite has disposed of, and the calls of each table position, since the last reset.
int32_t VrpixSuiteDisposals();
int32_t VrpixSuiteCalls(int32_t position);
// Forgets injected failures, the missing flag, the counts and every buffer's set values.
void ResetVrpixSuiteForTesting();

} // namespace host
