// The pixel-buffer suite of the host stand-in over Ivrane's buffers.
#include "outside/host/VrpixSuite.h"

#include <cstring>
#include <map>
#include <mutex>

namespace host {

namespace {

// One entry for each slot of the suite table, so a slot's index serves directly as the index into
// g_failing and g_calls. Slots 4 and 7 hold no function, so their counts stay 0.
constexpr int32_t kPositions = 9;

struct BufferValues {
    uint32_t format = LowFirstCode('b', 'g', 'r', 'a');
    std::array<int32_t, 3> key{};
    int32_t renderTime = 0;
};

std::mutex g_mutex;
// Keyed by buffer address and filled only by the setters; a buffer with no entry reads as a
// default BufferValues.
std::map<const Vrpix*, BufferValues> g_values;
bool g_failing[kPositions] = {};
int32_t g_calls[kPositions] = {};
int32_t g_disposals = 0;
bool g_missing = false;

// Counts the call; false when the position is made to fail or the buffer is null.
bool Enter(int32_t position, const Vrpix* buffer) {
    // The lock ends with this function, which lets callers go on to ValuesOf or Dispose's own
    // lock; std::mutex must not be locked twice by one thread. The count rises before the test, so
    // refused calls are counted too.
    std::lock_guard lock(g_mutex);
    ++g_calls[position];
    return !g_failing[position] && buffer != nullptr;
}

BufferValues ValuesOf(const Vrpix* buffer) {
    std::lock_guard lock(g_mutex);
    // Looked up with find, since operator[] would add an entry on a mere read. The result is a
    // copy, usable after the lock is gone.
    const auto found = g_values.find(buffer);
    return found != g_values.end() ? found->second : BufferValues{};
}

int32_t Dispose(Vrpix* buffer) {
    if (!Enter(0, buffer)) return -1;
    {
        // The entry goes before the buffer does: once disposed of, its address may be reused, and
        // a new buffer would then inherit the old format, key and time.
        std::lock_guard lock(g_mutex);
        g_values.erase(buffer);
        ++g_disposals;
    }
    vrpixDispose(buffer);
    return 0;
}
int32_t GetPixels(Vrpix* buffer, int32_t /*accessMode*/, uint8_t** pixels) {
    if (!Enter(1, buffer) || pixels == nullptr) return -1;
    *pixels = vrpixGetPixels(buffer);
    return 0;
}
int32_t GetBounds(Vrpix* buffer, Rect* bounds) {
    if (!Enter(2, buffer) || bounds == nullptr) return -1;
    *bounds = vrpixGetBounds(buffer);
    return 0;
}
int32_t GetRowBytes(Vrpix* buffer, int32_t* rowBytes) {
    if (!Enter(3, buffer) || rowBytes == nullptr) return -1;
    *rowBytes = vrpixGetRowbytes(buffer);
    return 0;
}
int32_t GetPixelFormat(Vrpix* buffer, uint32_t* format) {
    if (!Enter(5, buffer) || format == nullptr) return -1;
    *format = ValuesOf(buffer).format;
    return 0;
}
int32_t GetUniqueKey(Vrpix* buffer, void* key, int32_t keyBytes) {
    // The key is three 4-byte integers, so only exactly 12 bytes are accepted, neither more nor
    // less.
    if (!Enter(6, buffer) || key == nullptr || keyBytes != 12) return -1;
    const std::array<int32_t, 3> values = ValuesOf(buffer).key;
    std::memcpy(key, values.data(), 12);
    return 0;
}
int32_t GetRenderTime(Vrpix* buffer, int32_t* milliseconds) {
    if (!Enter(8, buffer) || milliseconds == nullptr) return -1;
    *milliseconds = ValuesOf(buffer).renderTime;
    return 0;
}

// The order must agree with the number each function passes to Enter: GetPixelFormat stands at
// index 5 and calls Enter(5, ...).
const VrpixSuite kSuite = {&Dispose,        &GetPixels,    &GetBounds, &GetRowBytes,  nullptr,
                           &GetPixelFormat, &GetUniqueKey, nullptr,    &GetRenderTime};

int32_t Acquire(const char* name, int32_t version, const void** suite) {
    // The cell is cleared before any other check, so each refusal below leaves it null.
    if (suite == nullptr) return kSuiteErrBadParameter;
    *suite = nullptr;
    {
        std::lock_guard lock(g_mutex);
        if (g_missing) return kSuiteErrUnsupported;
    }
    if (name == nullptr || version != kSuiteVersion || std::strcmp(name, kVrpixSuiteName) != 0)
        return kSuiteErrUnsupported;
    *suite = &kSuite;
    return kSuiteErrNone;
}
// Nothing is counted or freed, because the table is a constant that lives as long as the program.
int32_t Release(const char* /*name*/, int32_t /*version*/) {
    return kSuiteErrNone;
}

const SuiteAcquirer kAcquirer = {&Acquire, &Release};

} // namespace

const VrpixSuite* VrpixSuiteTable() {
    return &kSuite;
}

const SuiteAcquirer* VrpixSuiteAcquirer() {
    return &kAcquirer;
}

void SetVrpixSuiteMissingForTesting(bool missing) {
    std::lock_guard lock(g_mutex);
    g_missing = missing;
}

void FailVrpixSuiteCallForTesting(int32_t position, bool fail) {
    std::lock_guard lock(g_mutex);
    if (position >= 0 && position < kPositions) g_failing[position] = fail;
}

void SetVrpixFormat(Vrpix* buffer, uint32_t format) {
    std::lock_guard lock(g_mutex);
    // operator[] creates a missing entry with the defaults, so setting one value leaves the other
    // two as they were.
    g_values[buffer].format = format;
}

void SetVrpixUniqueKey(Vrpix* buffer, const std::array<int32_t, 3>& key) {
    std::lock_guard lock(g_mutex);
    g_values[buffer].key = key;
}

void SetVrpixRenderTime(Vrpix* buffer, int32_t milliseconds) {
    std::lock_guard lock(g_mutex);
    g_values[buffer].renderTime = milliseconds;
}

int32_t VrpixSuiteDisposals() {
    std::lock_guard lock(g_mutex);
    return g_disposals;
}

int32_t VrpixSuiteCalls(int32_t position) {
    std::lock_guard lock(g_mutex);
    return position >= 0 && position < kPositions ? g_calls[position] : 0;
}

void ResetVrpixSuiteForTesting() {
    std::lock_guard lock(g_mutex);
    g_values.clear();
    for (int32_t i = 0; i < kPositions; ++i) {
        g_failing[i] = false;
        g_calls[i] = 0;
    }
    g_disposals = 0;
    g_missing = false;
}

} // namespace host
