// Host memory over the heap, class data, globals, the host profile, file identifiers, and indexed strings
// read from the 'STR#' resources of module tables.
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "outside/host/HostRecords.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Profile.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

namespace host {

namespace {

// Counts blocks from MqNewPtr, including those behind MqNewRef references; handle blocks come
// straight from NewBlock and are counted in g_liveHandles instead.
std::atomic<uint32_t> g_livePointers{0};
// Guards g_resFiles and g_currentResFile together, since the current number is only meaningful as
// an index into the list.
std::mutex g_resFileMutex;
std::vector<void*> g_resFiles; // number n is g_resFiles[n - 1]
// Zero means no file is current. UseResFile keeps any other value within 1 to g_resFiles.size(),
// which lets GetIndString index without a check of its own.
int16_t g_currentResFile = 0;
constexpr uint16_t kStringListMapId = 1000;

// A list that the module declares in its 'STR#' 1000 instead of holding it: a 16-bit zero, a
// 16-bit count, then count pairs (list number, block), all little-endian; text n of list L is
// string-table entry block x 100 + n, in the ANSI code page. Nothing for an undeclared list or a
// declaration cut short.
void MappedIndString(uint8_t* text, void* module, int16_t listId, int16_t index) {
    const win32::HRSRC map = win32::FindResourceA(module, win32::MakeIntResourceA(kStringListMapId), "STR#");
    if (map == nullptr) return;
    const auto* at = static_cast<const uint8_t*>(win32::LoadResource(module, map));
    const uint32_t size = win32::SizeofResource(module, map);
    // Assembles each value from two bytes, low byte first, so neither the alignment of the
    // resource nor the byte order of the machine matters.
    const auto u16 = [at](uint32_t offset) { return uint16_t(at[offset] | at[offset + 1] << 8); };
    if (size < 4 || u16(0) != 0) return;
    const uint32_t count = u16(2);
    // A pair takes bytes 4 + 4i to 7 + 4i, so requiring 8 + 4i <= size keeps both reads inside the
    // resource even when the count promises more pairs than are there.
    for (uint32_t i = 0; i < count && 8 + 4 * i <= size; ++i) {
        // The first pair with the list number wins; a later duplicate is not reached.
        if (u16(4 + 4 * i) != uint16_t(listId)) continue;
        char narrow[256];
        // With block 3 and index 5 this asks for string 305. The 256-byte buffer leaves room for
        // 255 characters and the terminator, so the length fits the single length byte of the
        // result.
        const int32_t length = win32::LoadStringA(module, uint32_t(u16(6 + 4 * i)) * 100 + uint32_t(index),
                                                  narrow, int32_t(sizeof narrow));
        text[0] = uint8_t(length);
        std::memcpy(text + 1, narrow, size_t(length));
        return;
    }
}

// Blocks carry their size in front of the bytes handed out.
constexpr size_t kBlockHeader = 16;

// The new bytes are zeroed. A size of zero still yields a non-null block, so null means a negative
// size or no memory.
void* NewBlock(int32_t size) {
    if (size < 0) return nullptr;
    auto* block = static_cast<uint8_t*>(std::calloc(1, kBlockHeader + size_t(size)));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    return block + kBlockHeader;
}

// Steps back to the start of the allocation, so it may be given only what NewBlock returned and no
// pointer into the middle of a block.
void FreeBlock(void* bytes) {
    if (bytes != nullptr) std::free(static_cast<uint8_t*>(bytes) - kBlockHeader);
}

int32_t BlockSize(const void* bytes) {
    if (bytes == nullptr) return 0;
    int32_t size = 0;
    std::memcpy(&size, static_cast<const uint8_t*>(bytes) - kBlockHeader, sizeof size);
    return size;
}

std::atomic<uint32_t> g_liveHandles{0};
// How many coming MqNewHandle calls are to fail; zero or less means none.
std::atomic<int32_t> g_failHandles{0};

// The block's bytes [offset, offset + size), or null when they do not lie inside it.
uint8_t* FieldBytes(MqHandle handle, const int32_t* offset, int32_t size) {
    if (handle == nullptr || *handle == nullptr || offset == nullptr) return nullptr;
    // Only the widths that PackHandle and UnpackHandle can move as one integer are accepted.
    if (size != 1 && size != 2 && size != 4 && size != 8) return nullptr;
    // The sum is taken in 64 bits so that an offset near INT32_MAX cannot wrap round and pass the
    // range check.
    const int64_t end = int64_t(*offset) + size;
    if (*offset < 0 || end > BlockSize(*handle)) return nullptr;
    return static_cast<uint8_t*>(*handle) + *offset;
}

// Guards the four containers below it: class data, globals, the host profile path and the file
// list.
std::mutex g_hostMutex;
std::map<uint32_t, void*> g_classData;
std::map<int32_t, intptr_t> g_globals;
std::string g_hostProfile;
std::vector<std::pair<std::string, uint32_t>> g_files; // identifier n is g_files[n - 1]: path, type

} // namespace

void* MqNewPtr(int32_t size) {
    void* pointer = NewBlock(size);
    if (pointer != nullptr) ++g_livePointers;
    return pointer;
}

void MqDisposePtr(void* pointer) {
    if (pointer == nullptr) return;
    // The count drops once for each non-null pointer, matching the increment in MqNewPtr.
    --g_livePointers;
    FreeBlock(pointer);
}

int32_t MqGetPtrSize(const void* pointer) {
    return BlockSize(pointer);
}

uint32_t LiveHostPointers() {
    return g_livePointers.load();
}

// A handle is a separately allocated cell holding the block's address. The cell stays put while
// MqSetHandleSize replaces the block, so callers keep the handle and read the address again after
// a resize.
MqHandle MqNewHandle(int32_t size) {
    // The plain load comes first so that ordinary calls do not count down below zero. After
    // FailNewHandlesForTesting(2), the next two calls return null and the third allocates.
    if (g_failHandles.load() > 0 && g_failHandles.fetch_sub(1) > 0) return nullptr;
    void* block = NewBlock(size);
    if (block == nullptr) return nullptr;
    auto* cell = static_cast<void**>(std::malloc(sizeof(void*)));
    if (cell == nullptr) {
        // The block is not yet reachable from any handle, so it has to be freed here or it would
        // leak.
        FreeBlock(block);
        return nullptr;
    }
    *cell = block;
    ++g_liveHandles;
    return cell;
}

void MqDisposeHandle(MqHandle handle) {
    if (handle == nullptr) return;
    // The block goes first, because its address is stored in the cell that the next line frees.
    FreeBlock(*handle);
    std::free(handle);
    --g_liveHandles;
}

int32_t MqGetHandleSize(MqHandle handle) {
    return handle != nullptr ? BlockSize(*handle) : 0;
}

// Moves the contents to a fresh block even when shrinking, so any address read from the handle
// before a successful call is stale. Bytes gained by growing are zero. On failure the old block
// and its contents remain.
bool MqSetHandleSize(MqHandle handle, int32_t size) {
    if (handle == nullptr || size < 0) return false;
    void* block = NewBlock(size);
    if (block == nullptr) return false;
    // Copies the smaller of the two sizes: going from 10 bytes to 4 keeps the first 4, going from
    // 4 to 10 keeps all 4.
    std::memcpy(block, *handle, size_t(std::min(size, BlockSize(*handle))));
    FreeBlock(*handle);
    *handle = block;
    return true;
}

void FailNewHandlesForTesting(int32_t count) {
    g_failHandles.store(count);
}

// Opens a gap at the offset and fills it with the item. Inserting CD at offset 2 of ABEF grows the
// block to 6 bytes, moves EF to offset 4 and writes CD at 2. An offset equal to the old size
// appends.
bool InsertHandItem(MqHandle handle, int32_t offset, const void* item, int32_t size) {
    if (handle == nullptr || item == nullptr || size < 0) return false;
    const int32_t old = MqGetHandleSize(handle);
    // The size is compared with the room left below INT32_MAX, because old + size itself could
    // overflow.
    if (offset < 0 || offset > old || size > INT32_MAX - old) return false;
    // The item may lie inside the block, which moves when it grows.
    const std::vector<uint8_t> bytes(static_cast<const uint8_t*>(item),
                                     static_cast<const uint8_t*>(item) + size);
    if (!MqSetHandleSize(handle, old + size)) return false;
    auto* block = static_cast<uint8_t*>(*handle);
    if (size > 0) {
        // The tail overlaps its new place whenever it is longer than the item, hence memmove. It
        // must move before the item is written over its old position.
        std::memmove(block + offset + size, block + offset, size_t(old - offset));
        std::memcpy(block + offset, bytes.data(), size_t(size));
    }
    return true;
}

// Writes one integer of 1, 2, 4 or 8 bytes, low byte first, and moves the offset past it, so
// successive calls lay fields end to end. The 16-bit value 0x1234 is stored as 34 12. The block
// does not grow: a field that would pass its end fails and leaves the offset as it was.
bool PackHandle(MqHandle handle, int32_t* offset, int32_t size, const void* field) {
    uint8_t* bytes = FieldBytes(handle, offset, size);
    if (bytes == nullptr || field == nullptr) return false;
    uint64_t value = 0;
    // The field is read at its own width, so the value comes out right whatever the machine's byte
    // order; copying bytes would not ensure that.
    switch (size) {
    case 1:
        value = *static_cast<const uint8_t*>(field);
        break;
    case 2:
        value = *static_cast<const uint16_t*>(field);
        break;
    case 4:
        value = *static_cast<const uint32_t*>(field);
        break;
    default:
        value = *static_cast<const uint64_t*>(field);
        break;
    }
    for (int32_t i = 0; i < size; ++i) bytes[i] = uint8_t(value >> (8 * i));
    *offset += size;
    return true;
}

// The counterpart of PackHandle: the same widths, byte order and offset movement, so reading with
// the same sequence of sizes gives back what was packed. On failure neither the field nor the
// offset changes.
bool UnpackHandle(MqHandle handle, int32_t* offset, int32_t size, void* field) {
    const uint8_t* bytes = FieldBytes(handle, offset, size);
    if (bytes == nullptr || field == nullptr) return false;
    uint64_t value = 0;
    for (int32_t i = 0; i < size; ++i) value |= uint64_t(bytes[i]) << (8 * i);
    switch (size) {
    case 1:
        *static_cast<uint8_t*>(field) = uint8_t(value);
        break;
    case 2:
        *static_cast<uint16_t*>(field) = uint16_t(value);
        break;
    case 4:
        *static_cast<uint32_t*>(field) = uint32_t(value);
        break;
    default:
        *static_cast<uint64_t*>(field) = value;
        break;
    }
    *offset += size;
    return true;
}

void HandleClear(MqHandle handle) {
    if (handle != nullptr) std::memset(*handle, 0, size_t(BlockSize(*handle)));
}

uint32_t LiveHostHandles() {
    return g_liveHandles.load();
}

namespace {

// Blocks of 32-bit references, numbered from 1 and never reused while the host runs.
std::mutex g_refMutex;
// Maps each live reference to its MqNewPtr block; an entry owns its block until MqDisposeRef
// removes it.
std::map<uint32_t, void*> g_refs;
// Starts at 1 because MqNewRef returns 0 for failure.
uint32_t g_nextRef = 1;
std::atomic<int64_t> g_maxFileSize{0};

} // namespace

uint32_t MqNewRef(int32_t size) {
    void* block = MqNewPtr(size);
    if (block == nullptr) return 0;
    std::lock_guard lock(g_refMutex);
    const uint32_t reference = g_nextRef++;
    g_refs.emplace(reference, block);
    return reference;
}

// The lock covers the lookup alone. The address returned stays usable until the reference is
// disposed, which callers on different threads must arrange between themselves.
void* MqRefAddress(uint32_t reference) {
    std::lock_guard lock(g_refMutex);
    const auto found = g_refs.find(reference);
    return found != g_refs.end() ? found->second : nullptr;
}

int32_t MqRefSize(uint32_t reference) {
    // An unknown reference gives a null address, for which the size is 0.
    return MqGetPtrSize(MqRefAddress(reference));
}

void MqDisposeRef(uint32_t reference) {
    void* block = nullptr;
    {
        std::lock_guard lock(g_refMutex);
        const auto found = g_refs.find(reference);
        if (found == g_refs.end()) return;
        block = found->second;
        // Removing the entry under the lock gives the block to one caller. A second disposal of
        // the same reference, even from another thread, finds nothing and returns without freeing
        // twice.
        g_refs.erase(found);
    }
    MqDisposePtr(block);
}

int64_t MqGetMaxFileSize(const char* /*path*/) {
    const int64_t set = g_maxFileSize.load();
    // Zero or a negative setting means no limit.
    return set > 0 ? set : INT64_MAX;
}

void SetMaxFileSizeForTesting(int64_t bytes) {
    g_maxFileSize.store(bytes);
}

void* GetClassData(uint32_t key) {
    std::lock_guard lock(g_hostMutex);
    const auto found = g_classData.find(key);
    return found != g_classData.end() ? found->second : nullptr;
}

// Storing null removes the key, so a later GetClassData returns null just as for a key never set.
// The map keeps the address only: replacing, erasing or clearing an entry does not free the block.
int32_t SetClassData(uint32_t key, void* block) {
    std::lock_guard lock(g_hostMutex);
    if (block == nullptr)
        g_classData.erase(key);
    else
        g_classData[key] = block;
    return 0;
}

void ClearClassDataForTesting() {
    std::lock_guard lock(g_hostMutex);
    g_classData.clear();
}

// An index that was never set reads as 0, the same as one set to 0.
intptr_t GetAGlobal(int32_t index) {
    std::lock_guard lock(g_hostMutex);
    const auto found = g_globals.find(index);
    return found != g_globals.end() ? found->second : 0;
}

void SetAGlobal(int32_t index, intptr_t value) {
    std::lock_guard lock(g_hostMutex);
    g_globals[index] = value;
}

void SetHostProfile(const std::string& path) {
    std::lock_guard lock(g_hostMutex);
    g_hostProfile = path;
}

// A null or empty profile name selects the path from SetHostProfile; when that is empty too, the
// default is returned without a file being read.
uint32_t MqGetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                                const char* profileName) {
    std::string file = profileName != nullptr ? profileName : "";
    if (file.empty()) {
        // The path is copied inside this small scope so that the mutex is free again before the
        // profile is read.
        std::lock_guard lock(g_hostMutex);
        file = g_hostProfile;
    }
    if (file.empty()) return uint32_t(defaultValue);
    return win32::GetPrivateProfileIntA(section, key, defaultValue, file.c_str());
}

uint32_t MqGetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* text,
                                   uint32_t size, const char* profileName) {
    if (text == nullptr || size == 0) return 0;
    std::string file = profileName != nullptr ? profileName : "";
    if (file.empty()) {
        std::lock_guard lock(g_hostMutex);
        file = g_hostProfile;
    }
    if (file.empty()) {
        const std::string fallback = defaultValue != nullptr ? defaultValue : "";
        // One byte is kept for the terminator: a default of abcdef in a buffer of size 4 gives abc
        // and returns 3. The size was checked above to be nonzero, so size - 1 cannot wrap.
        const size_t length = std::min<size_t>(fallback.size(), size - 1);
        std::memcpy(text, fallback.data(), length);
        text[length] = '\0';
        return uint32_t(length);
    }
    return win32::GetPrivateProfileStringA(section, key, defaultValue, text, size, file.c_str());
}

// Flipping the top bit converts 8-bit samples between unsigned, with silence at 0x80, and signed,
// with silence at 0. A second call restores the samples.
void Negate(uint8_t* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i) samples[i] ^= 0x80;
}

// The same conversion for 16-bit samples, whose unsigned midpoint is 0x8000.
void NegateWord(uint16_t* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i) samples[i] ^= 0x8000;
}

// Swaps the two bytes of each sample, 0x1234 becoming 0x3412. The shift is done in int, and the
// cast drops the bits above sixteen.
void FlipEnd(uint16_t* samples, int32_t count) {
    for (int32_t i = 0; i < count; ++i) samples[i] = uint16_t(samples[i] << 8 | samples[i] >> 8);
}

namespace {
// Guards the cursor record, the cursor hook and the host messages.
std::mutex g_cursorMutex;
std::vector<int32_t> g_cursorsSet;
} // namespace

void (*g_cursorHook)(int32_t) = nullptr;
std::vector<std::pair<uint32_t, int32_t>> g_hostMessages;

void MySetCursor(int32_t cursor) {
    void (*hook)(int32_t) = nullptr;
    {
        std::lock_guard lock(g_cursorMutex);
        g_cursorsSet.push_back(cursor);
        hook = g_cursorHook;
    }
    // The hook is copied and called after the lock is released, because a hook that called
    // MySetCursor or CursorsSetForTesting would otherwise wait on the mutex its own thread holds.
    if (hook != nullptr) hook(cursor);
}

void SetCursorHookForTesting(void (*hook)(int32_t cursor)) {
    std::lock_guard lock(g_cursorMutex);
    g_cursorHook = hook;
}

// Computes position x movieScale / unitsPerSecond, rounded down: position 5 at 30 units a second
// with a scale of 600 gives 100. A rate of zero or less gives 0.
int32_t TDB_TimePosConvert(int32_t position, int32_t unitsPerFrame, int32_t unitsPerSecond,
                           int32_t movieScale) {
    (void)unitsPerFrame;
    if (unitsPerSecond <= 0) return 0;
    const int64_t time = int64_t(position) * movieScale;
    // Division in C++ rounds toward zero, so a negative remainder takes one more off. For a
    // product of -1 and a rate of 2, the quotient 0 becomes -1.
    const int64_t whole = time / unitsPerSecond - (time % unitsPerSecond < 0 ? 1 : 0);
    return int32_t(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
}

uint32_t TickCount() {
    // Turns milliseconds into sixtieths of a second, 1000 giving 60. Multiplying first keeps the
    // fraction, and the 32-bit result wraps round in time.
    return uint32_t(win32::GetTickCount64() * 60 / 1000);
}

void MqSendHostMessage(uint32_t message, int32_t code) {
    std::lock_guard lock(g_cursorMutex);
    g_hostMessages.emplace_back(message, code);
}

std::vector<std::pair<uint32_t, int32_t>> HostMessagesForTesting() {
    std::lock_guard lock(g_cursorMutex);
    return g_hostMessages;
}

void ClearHostMessagesForTesting() {
    std::lock_guard lock(g_cursorMutex);
    g_hostMessages.clear();
}

std::vector<int32_t> CursorsSetForTesting() {
    std::lock_guard lock(g_cursorMutex);
    return g_cursorsSet;
}

void ClearCursorsSetForTesting() {
    std::lock_guard lock(g_cursorMutex);
    g_cursorsSet.clear();
}

namespace {

// A duration of `scale` units a second as the host shows it.
std::string DurationText(int64_t value, const int32_t* timeBlock) {
    // Entry 1 of the time block is units a second and entry 2 is units a frame. Without a block or
    // a positive scale, the bare number is shown.
    const int64_t scale = timeBlock != nullptr ? timeBlock[1] : 0;
    if (scale <= 0) return std::to_string(value);
    const int64_t seconds = value / scale, rest = value % scale;
    const int64_t frame = timeBlock[2];
    char text[64];
    // For 2205 units at a scale of 600, seconds are 3 and the rest is 405. Without a frame length
    // the text is "3s 405"; with 20 units a frame it is "0:00:03:20".
    if (frame <= 0) {
        std::snprintf(text, sizeof text, "%llds %lld", static_cast<long long>(seconds),
                      static_cast<long long>(rest));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                      static_cast<long long>(rest / frame));
    }
    return text;
}

} // namespace

// Replaces a mark and digit by the argument of that number: ^ as a number, / as C text, & as an
// indexed string, % as a duration. "^0 of ^1" with 3 and 10 gives "3 of 10". The argument array
// must reach the highest digit used. Returns 0, or -1 when the template or output is null or the
// output cannot grow.
int32_t MqDoExpandString(const char* templateText, int32_t templateLength, MqHandle output,
                         int32_t* outputLength, const intptr_t* arguments, const int32_t* timeBlock,
                         int32_t listOrFormat) {
    if (templateText == nullptr || output == nullptr) return -1;
    std::string text;
    const auto argument = [arguments](char digit) {
        return arguments != nullptr ? arguments[digit - '0'] : 0;
    };
    for (int32_t i = 0; i < templateLength && templateText[i] != '\0'; ++i) {
        const char c = templateText[i];
        const bool mark = c == '^' || c == '/' || c == '&' || c == '%';
        const char next = i + 1 < templateLength ? templateText[i + 1] : '\0';
        // A doubled mark stands for the mark itself. A mark followed by anything but itself or a
        // digit falls through to the last branch and is copied as it is.
        if (mark && next == c) {
            text += c;
            ++i;
        } else if (mark && next >= '0' && next <= '9') {
            const intptr_t value = argument(next);
            if (c == '^') {
                text += std::to_string(static_cast<long long>(value));
            } else if (c == '/') {
                if (value != 0) text += reinterpret_cast<const char*>(value);
            } else if (c == '&') {
                uint8_t word[256] = {};
                // The list number comes from listOrFormat and the text number from the argument.
                // The string is looked up in the current resource file, so that choice must be
                // made beforehand; a failed lookup adds nothing.
                GetIndString(word, int16_t(listOrFormat), int16_t(value));
                text.append(reinterpret_cast<const char*>(word + 1), word[0]);
            } else {
                text += DurationText(value, timeBlock);
            }
            ++i;
        } else {
            text += c;
        }
    }
    const auto length = int32_t(text.size());
    // The output grows when needed but is not shrunk, so its size may exceed the text; the length
    // is reported through outputLength, without the terminator.
    if (MqGetHandleSize(output) < length + 1 && !MqSetHandleSize(output, length + 1)) return -1;
    std::memcpy(*output, text.c_str(), size_t(length) + 1);
    if (outputLength != nullptr) *outputLength = length;
    return 0;
}

// Writes eleven characters and a terminator, so text needs 12 bytes. Negative frames count as 0
// and hours start again at 0 after 99. The mark before the frames carries the standard, which
// ParseTimecode reads back.
void FormatTimecode(int32_t frame, int32_t standard, bool dropFrame, char* text) {
    if (text == nullptr) return;
    const int64_t fps = standard == kTimecodePal ? 25 : standard == kTimecodeFilm ? 24 : 30;
    const bool drop = dropFrame && standard == kTimecodeNtsc;
    int64_t count = std::max<int64_t>(frame, 0);
    if (drop) {
        // 17,982 frames every ten minutes: the first minute keeps all 1,800, the nine others 1,798.
        const int64_t tens = count / 17982, rest = count % 17982;
        // Adds back the skipped numbers, 18 per ten minutes and 2 for each later minute begun.
        // Frame 1799 gets none and shows 00:00:59;29; frame 1800 gets 2 and shows 00:01:00;02;
        // frame 17982 gets 18 and shows 00:10:00;00.
        count += 18 * tens + (rest >= 2 ? 2 * ((rest - 2) / 1798) : 0);
    }
    const int64_t frames = count % fps, seconds = count / fps;
    const char mark = drop ? ';' : standard == kTimecodePal ? ':' : standard == kTimecodeFilm ? '.' : ',';
    std::snprintf(text, 12, "%02lld:%02lld:%02lld%c%02lld", static_cast<long long>(seconds / 3600 % 100),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60), mark,
                  static_cast<long long>(frames));
}

// Each output pointer may be null, and none is written unless the whole text is accepted.
bool ParseTimecode(const char* text, int32_t* frame, int32_t* standard, bool* dropFrame) {
    if (text == nullptr) return false;
    unsigned h = 0, m = 0, s = 0, f = 0;
    char mark = 0;
    int used = 0;
    // The %n conversion does not add to the five results but records where reading stopped, which
    // lets text after the frames be rejected.
    if (std::sscanf(text, "%2u:%2u:%2u%c%2u%n", &h, &m, &s, &mark, &f, &used) != 5 || text[used] != '\0')
        return false;
    if (mark != ':' && mark != '.' && mark != ',' && mark != ';') return false;
    const int32_t kind = mark == ':' ? kTimecodePal : mark == '.' ? kTimecodeFilm : kTimecodeNtsc;
    const bool drop = mark == ';';
    const int64_t fps = kind == kTimecodePal ? 25 : kind == kTimecodeFilm ? 24 : 30;
    // A drop-frame count has no frames 0 and 1 in minutes other than each tenth.
    if (m >= 60 || s >= 60 || f >= fps || (drop && s == 0 && f < 2 && m % 10 != 0)) return false;
    int64_t count = (int64_t(h) * 3600 + m * 60 + s) * fps + f;
    if (drop) {
        const int64_t minutes = int64_t(h) * 60 + m;
        // Takes off two numbers for each minute except every tenth, undoing FormatTimecode:
        // 00:01:00;02 is 1802 - 2 = 1800, and 00:10:00;00 is 18000 - 18 = 17982.
        count -= 2 * (minutes - minutes / 10);
    }
    if (frame != nullptr) *frame = int32_t(count);
    if (standard != nullptr) *standard = kind;
    if (dropFrame != nullptr) *dropFrame = drop;
    return true;
}

int16_t HDelete(int16_t volume, int32_t folder, const char* path) {
    (void)volume;
    (void)folder;
    // The path alone decides what is deleted. A null path and a failed deletion both give -43.
    return path != nullptr && win32::DeleteFileA(path) ? 0 : -43;
}

int16_t FSpDelete(int16_t volume, int32_t folder, const char* name) {
    return HDelete(volume, folder, name);
}

namespace {
std::mutex g_frameCacheMutex;
// The frame cache functions below do nothing but add their name, and for PurgeTypeFrames the type,
// to this list in call order.
std::vector<std::string> g_frameCacheCalls;
void NoteFrameCacheCall(std::string call) {
    std::lock_guard lock(g_frameCacheMutex);
    g_frameCacheCalls.push_back(std::move(call));
}
} // namespace

void PurgeBigFrames() {
    NoteFrameCacheCall("PurgeBigFrames");
}

void PurgeTypeFrames(int32_t type) {
    NoteFrameCacheCall("PurgeTypeFrames " + std::to_string(type));
}

void BenchmarkFrameAdd() {
    NoteFrameCacheCall("BenchmarkFrameAdd");
}

std::vector<std::string> FrameCacheCallsForTesting() {
    std::lock_guard lock(g_frameCacheMutex);
    return g_frameCacheCalls;
}

void ClearFrameCacheCallsForTesting() {
    std::lock_guard lock(g_frameCacheMutex);
    g_frameCacheCalls.clear();
}

// Every call adds an entry, so the same path given twice gets two identifiers. They start at 1,
// leaving 0 free, and the type is 0 until SetFileTypeID sets it.
int32_t NewHostFileID(const std::string& path) {
    std::lock_guard lock(g_hostMutex);
    g_files.emplace_back(path, 0);
    return int32_t(g_files.size());
}

bool ValidFileID(int32_t id) {
    std::lock_guard lock(g_hostMutex);
    return id >= 1 && size_t(id) <= g_files.size();
}

void SetFileTypeID(int32_t id, uint32_t fileType) {
    std::lock_guard lock(g_hostMutex);
    if (id >= 1 && size_t(id) <= g_files.size()) g_files[size_t(id - 1)].second = fileType;
}

uint32_t FileTypeOfID(int32_t id) {
    std::lock_guard lock(g_hostMutex);
    return id >= 1 && size_t(id) <= g_files.size() ? g_files[size_t(id - 1)].second : 0;
}

// The file number is the host handle itself carried as an integer.
int16_t FSClose(intptr_t file) {
    return win32::CloseHandle(reinterpret_cast<win32::Handle>(file)) ? 0 : -1;
}

// A module already entered gets its earlier number back, so repeated calls do not lengthen the
// list. Entering does not make the file current; UseResFile does that.
int16_t EnterResFile(void* module) {
    std::lock_guard lock(g_resFileMutex);
    for (size_t i = 0; i < g_resFiles.size(); ++i) {
        if (g_resFiles[i] == module) return int16_t(i + 1);
    }
    // Numbers are 16-bit signed, so 32,767 is the last one that fits; beyond it 0 is returned.
    if (g_resFiles.size() >= 0x7FFF) return 0;
    g_resFiles.push_back(module);
    return int16_t(g_resFiles.size());
}

int16_t CurResFile() {
    std::lock_guard lock(g_resFileMutex);
    return g_currentResFile;
}

void UseResFile(int16_t file) {
    std::lock_guard lock(g_resFileMutex);
    // Zero is accepted and leaves no file current. A number that was not handed out is ignored and
    // the previous choice stays.
    if (file >= 0 && size_t(file) <= g_resFiles.size()) g_currentResFile = file;
}

void* ResFileModule(int16_t file) {
    std::lock_guard lock(g_resFileMutex);
    return file >= 1 && size_t(file) <= g_resFiles.size() ? g_resFiles[size_t(file - 1)] : nullptr;
}

// Writes a length byte and up to 255 characters without a terminator, so text needs 256 bytes.
// Texts count from 1.
void GetIndString(uint8_t* text, int16_t listId, int16_t index) {
    if (text == nullptr) return;
    // Set before anything can fail, so each early return below leaves an empty string.
    text[0] = 0;
    void* module = nullptr;
    {
        std::lock_guard lock(g_resFileMutex);
        if (g_currentResFile == 0) return;
        module = g_resFiles[size_t(g_currentResFile - 1)];
    }
    if (index < 1 || listId < 0) return;
    const win32::HRSRC list = win32::FindResourceA(module, win32::MakeIntResourceA(uint16_t(listId)), "STR#");
    const auto* at = static_cast<const uint8_t*>(win32::LoadResource(module, list));
    const uint8_t* end = at + win32::SizeofResource(module, list);
    // List 1000 may be declared by the declarations themselves ('STR#' 1000 opens with a 16-bit zero,
    // which as a list of its own would be empty).
    const bool declaration = listId == int16_t(kStringListMapId) && end - at >= 4 && at[0] == 0 && at[1] == 0;
    // MappedIndString finds 'STR#' 1000 for itself, so both a missing list and a request for list
    // 1000 that meets the declarations can be passed on.
    if (list == nullptr || declaration) {
        MappedIndString(text, module, listId, index);
        return;
    }
    // A big-endian count, then texts of a length byte each.
    if (end - at < 2) return;
    const int count = at[0] << 8 | at[1];
    at += 2;
    if (index > count) return;
    // Lengths vary, so the texts before the wanted one are stepped over one by one. In 00 02 02 H
    // i 03 B y e, index 2 skips three bytes and copies 03 B y e.
    for (int i = 1; i <= index; ++i) {
        // The position is tested before its length byte is read, and the 1 taken off accounts for
        // that byte. A text running past the end of the resource leaves the result empty.
        if (at >= end || end - at - 1 < at[0]) return;
        if (i == index) {
            std::memcpy(text, at, size_t(at[0]) + 1);
            return;
        }
        at += size_t(at[0]) + 1;
    }
}

} // namespace host
