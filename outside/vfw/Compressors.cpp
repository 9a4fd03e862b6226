// Installed video compressors and their instances.
#include "outside/vfw/Compressors.h"

#include "outside/vfw/CinepakCompressor.h"
#include "outside/vfw/MjpegCompressor.h"
#include "outside/vfw/WaveFormat.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vfw {

// Keeps a table of driver functions by type and handler code, and sends messages to opened
// instances of them. Opening looks the driver up and pairs it with the value it answers to
// kDrvOpen; from then on messages reach it through that pair without the table. One mutex guards
// the table, while an atomic counts open instances outside it. The calls that use the table
// install the built-ins before they take the mutex.
struct CompressorInstance {
    CompressorDriver driver;
    uintptr_t value;
};

namespace {

std::mutex g_mutex;
struct Installed {
    CompressorDriver driver;
    uint32_t handler; // as installed
    std::string description;
};
// Keyed by type, then folded handler, so codes differing only in case share one entry.
std::map<std::pair<uint32_t, uint32_t>, Installed> g_installed;
std::atomic<int32_t> g_open{0};
std::once_flag g_builtIns;

// Handler codes compare without regard to the case of their ASCII letters.
uint32_t Folded(uint32_t code) {
    // Works byte by byte, leaving bytes outside A to Z as they are: 0x44495643 ('CVID') becomes
    // 0x64697663 ('cvid').
    uint32_t folded = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = (code >> shift) & 0xFF;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        folded |= c << shift;
    }
    return folded;
}

// The built-in compressors are installed before the first look at the installations.
void EnsureBuiltIns() {
    // The lambda takes g_mutex itself, and that mutex is not recursive, so a caller already
    // holding it would deadlock here on the first call.
    std::call_once(g_builtIns, [] {
        std::lock_guard lock(g_mutex);
        g_installed[{kIcTypeVideo, Folded(kMjpegHandler)}] = {&MjpegDriver, kMjpegHandler, "Motion JPEG"};
        g_installed[{kIcTypeVideo, Folded(kCinepakHandler)}] = {&CinepakDriver, kCinepakHandler, "Cinepak"};
    });
}

} // namespace

bool UncompressedFrameFormat(const uint8_t* format, uint32_t most, int32_t* width, int32_t* height,
                             uint16_t* depth) {
    // The caller must supply at least 40 readable bytes once the size field says so. Compression,
    // at byte 16, must be 0.
    if (format == nullptr || Le32(format) < 40 || Le32(format + 16) != 0) return false;
    const auto w = int32_t(Le32(format + 4));
    const auto h = int32_t(Le32(format + 8));
    const uint16_t bits = Le16(format + 14);
    // The sign tests come first, so the casts to unsigned only meet positive values; a negative
    // height, the mark of a top-down bitmap, is refused. On failure the three outputs stay
    // untouched.
    if (w <= 0 || h <= 0 || uint32_t(w) > most || uint32_t(h) > most || (bits != 24 && bits != 32))
        return false;
    *width = w;
    *height = h;
    *depth = bits;
    return true;
}

intptr_t AnswerInfo(intptr_t first, intptr_t second, uint32_t handler, uint32_t flags) {
    auto* info = reinterpret_cast<CompressorInfo*>(first);
    // Too little room leaves the buffer unwritten. Otherwise the whole structure is reset, which
    // also fills in its size field, and fields not set below read as zero.
    if (info == nullptr || size_t(second) < sizeof *info) return 0;
    *info = CompressorInfo{};
    info->type = kIcTypeVideo;
    info->handler = handler;
    info->flags = flags;
    return intptr_t(sizeof *info);
}

bool ICInstall(uint32_t type, uint32_t handler, CompressorDriver driver, const char* description,
               uint32_t flags) {
    if (driver == nullptr || flags != kIcInstallFunction) return false;
    // Built-ins go in first, so that their one-time installation cannot later overwrite an entry
    // the caller puts under the same code.
    EnsureBuiltIns();
    std::lock_guard lock(g_mutex);
    g_installed[{type, Folded(handler)}] = {driver, handler, description != nullptr ? description : ""};
    return true;
}

bool ICInfo(uint32_t type, uint32_t index, CompressorListing* listing) {
    if (listing == nullptr) return false;
    EnsureBuiltIns();
    std::lock_guard lock(g_mutex);
    uint32_t seen = 0;
    for (const auto& [key, installed] : g_installed) {
        // The count advances only for entries of the wanted type, because the type test
        // short-circuits. With index 1, the first match raises seen from 0 to 1 and is skipped,
        // and the second is returned.
        if (key.first != type || seen++ != index) continue;
        listing->handler = installed.handler;
        // A description longer than 127 characters is cut to fit with its terminator.
        std::snprintf(listing->description, sizeof listing->description, "%s", installed.description.c_str());
        return true;
    }
    return false;
}

bool ICRemove(uint32_t type, uint32_t handler, uint32_t /*flags*/) {
    // Running the one-time installation before erasing means a removed built-in does not come
    // back.
    EnsureBuiltIns();
    std::lock_guard lock(g_mutex);
    return g_installed.erase({type, Folded(handler)}) > 0;
}

HIC ICOpen(uint32_t type, uint32_t handler, uint32_t mode) {
    CompressorDriver driver = nullptr;
    EnsureBuiltIns();
    {
        std::lock_guard lock(g_mutex);
        const auto found = g_installed.find({type, Folded(handler)});
        if (found == g_installed.end()) return nullptr;
        // The pointer is copied out so the driver runs without the lock and may itself call
        // functions that take it. Instances already open also survive a later ICRemove.
        driver = found->second.driver;
    }
    auto* instance = new CompressorInstance{driver, 0};
    // During kDrvOpen the driver sees a driver value of 0, since its own is not yet known.
    const intptr_t value = driver(0, instance, kDrvOpen, intptr_t(mode), 0);
    // A refused open gets no kDrvClose and is not counted in g_open.
    if (value == 0) {
        delete instance;
        return nullptr;
    }
    instance->value = uintptr_t(value);
    ++g_open;
    return instance;
}

intptr_t ICSendMessage(HIC instance, uint32_t message, intptr_t first, intptr_t second) {
    if (instance == nullptr) return kIcErrUnsupported;
    return instance->driver(instance->value, instance, message, first, second);
}

intptr_t ICGetInfo(HIC instance, CompressorInfo* info, uint32_t size) {
    if (instance == nullptr || info == nullptr) return 0;
    return ICSendMessage(instance, kIcmGetInfo, reinterpret_cast<intptr_t>(info), intptr_t(size));
}

intptr_t ICCompress(HIC instance, uint32_t flags, uint8_t* outputFormat, void* output,
                    const uint8_t* inputFormat, const void* input, uint32_t* chunkId, uint32_t* outFlags,
                    int32_t frameNumber, uint32_t frameSize, uint32_t quality, const uint8_t* previousFormat,
                    const void* previous) {
    // The request lives on this stack frame, so a driver may use its address only until the
    // message returns. A null instance is answered by ICSendMessage.
    IcCompress request;
    request.flags = flags;
    request.outputFormat = outputFormat;
    request.output = output;
    request.inputFormat = inputFormat;
    request.input = input;
    request.chunkId = chunkId;
    request.outFlags = outFlags;
    request.frameNumber = frameNumber;
    request.frameSize = frameSize;
    request.quality = quality;
    request.previousFormat = previousFormat;
    request.previous = previous;
    return ICSendMessage(instance, kIcmCompress, reinterpret_cast<intptr_t>(&request),
                         intptr_t(sizeof request));
}

intptr_t ICDecompress(HIC instance, uint32_t flags, const uint8_t* inputFormat, const void* input,
                      const uint8_t* outputFormat, void* output) {
    IcDecompress request;
    request.flags = flags;
    request.inputFormat = inputFormat;
    request.input = input;
    request.outputFormat = outputFormat;
    request.output = output;
    return ICSendMessage(instance, kIcmDecompress, reinterpret_cast<intptr_t>(&request),
                         intptr_t(sizeof request));
}

intptr_t ICClose(HIC instance) {
    if (instance == nullptr) return kIcErrUnsupported;
    // The driver gets kDrvClose while the instance still exists, and its answer is ignored. The
    // handle is invalid afterwards.
    instance->driver(instance->value, instance, kDrvClose, 0, 0);
    delete instance;
    --g_open;
    return kIcErrOk;
}

int32_t OpenCompressorsForTesting() {
    return g_open.load();
}

} // namespace vfw
