// Flavours on the clipboard, the scrap number with its absorbed increments, and the promise.
#include "foundation/toolbox/ScrapManager.h"

#include "foundation/toolbox/MemoryManager.h"

#include "outside/win32-ui/Clipboard.h"
#include "outside/win32/DebuggerOutput.h"

#include <algorithm>
#include <cstring>

uint32_t gJostrumClipboardFormat = 0;

namespace {

constexpr OSType kTextFlavour = 0x54455854; // 'TEXT'
constexpr OSType kKzFlavour = 0x4B5A4342;   // 'KZCB'

int32_t g_scrapNumber = 0;
int32_t g_pendingIncrements = 0;
uint32_t g_kzFormat = 0;

struct Promise {
    ScrapRef scrap = 0;
    ScrapPromiseKeeperProcPtr keeper = nullptr;
    void* userData = nullptr;
    OSType flavour = 0;
};
Promise g_promise;

uint32_t FormatOf(OSType flavour) {
    if (flavour == kTextFlavour) return win32::kCfText;
    if (flavour == kKzFlavour) return g_kzFormat;
    return flavour;
}

// Reads the flavour's block into the buffer (when given) and answers the block's size.
int32_t ReadFlavour(OSType flavour, int32_t capacity, void* buffer) {
    if (buffer != nullptr && capacity > 0) std::memset(buffer, 0, size_t(capacity));
    if (!win32::OpenClipboard(0)) return 0;
    int32_t size = 0;
    win32::HGlobal block = win32::GetClipboardData(FormatOf(flavour));
    if (block != nullptr) {
        const size_t blockSize = win32::GlobalSize(block);
        size = static_cast<int32_t>(std::min<size_t>(blockSize, 0x7FFFFFFF));
        const auto* source = static_cast<const uint8_t*>(win32::GlobalLock(block));
        const size_t room = std::min<size_t>(blockSize, capacity > 0 ? size_t(capacity) : 0);
        if (buffer != nullptr && source != nullptr && room > 0) {
            auto* out = static_cast<uint8_t*>(buffer);
            if (flavour == kTextFlavour) {
                // room - 1 source bytes at most, so that the terminator fits; none for a room of 0.
                size_t written = 0;
                for (size_t i = 0; i + 1 < room && source[i] != 0; ++i) {
                    if (source[i] == '\r' && i + 2 < room && source[i + 1] == '\n') {
                        out[written++] = '\r';
                        ++i;
                        continue;
                    }
                    out[written++] = source[i];
                }
                out[written] = 0;
            } else {
                BlockMove(source, out, Size(room));
            }
        }
        if (source != nullptr) win32::GlobalUnlock(block);
    }
    win32::CloseClipboard();
    return size;
}

} // namespace

void elvast::toolbox::RegisterScrapFormat() {
    g_kzFormat = win32::RegisterClipboardFormatA("CORVANE KZ3");
}

OSErr GetCurrentScrap(ScrapRef* scrap) {
    if (scrap != nullptr) *scrap = g_scrapNumber;
    return 0;
}

OSErr EMUL_IncrementScrapRef() {
    if (g_pendingIncrements > 0)
        --g_pendingIncrements;
    else
        ++g_scrapNumber;
    return 0;
}

OSErr ClearCurrentScrap() {
    g_promise = Promise{};
    if (!win32::OpenClipboard(0)) return 0;
    if (!win32::EmptyClipboard()) win32::OutputDebugStringA("Emptying clipboard failed.\r\n");
    // Every clear is a new scrap; the one increment that reports this same change afterwards is
    // absorbed (a count that grew by one per clear would also swallow the increments of later,
    // real changes).
    ++g_scrapNumber;
    g_pendingIncrements = 1;
    win32::CloseClipboard();
    return 0;
}

OSErr PutScrapFlavor(ScrapRef, OSType flavourType, uint32_t, uint32_t size, const void* data) {
    if (size == 0xFFFFFFFF) {
        g_promise.flavour = flavourType;
        return 0;
    }
    if (!win32::OpenClipboard(0)) return 0;
    bool set = false;
    win32::HGlobal block = win32::GlobalAlloc(win32::kGmemMoveable | win32::kGmemShare, size_t(size) + 1);
    if (block != nullptr) {
        auto* bytes = static_cast<uint8_t*>(win32::GlobalLock(block));
        if (bytes != nullptr) {
            if (size > 0 && data != nullptr) std::memcpy(bytes, data, size);
            bytes[size] = 0;
            win32::GlobalUnlock(block);
            set = win32::SetClipboardData(FormatOf(flavourType), block) != nullptr;
        }
        if (!set) win32::GlobalFree(block);
    }
    if (!set) win32::OutputDebugStringA("Setting clipboard failed.\r\n");
    win32::CloseClipboard();
    return 0;
}

OSErr GetScrapFlavorSize(ScrapRef, OSType flavourType, int32_t* size) {
    const int32_t found = ReadFlavour(flavourType, 0, nullptr);
    if (size != nullptr) *size = found;
    return 0;
}

OSErr GetScrapFlavorData(ScrapRef, OSType flavourType, int32_t* size, void* buffer) {
    const int32_t capacity = size != nullptr ? *size : 0;
    const int32_t found = ReadFlavour(flavourType, capacity, buffer);
    if (size != nullptr) *size = found;
    return 0;
}

OSErr SetScrapPromiseKeeper(ScrapRef scrap, ScrapPromiseKeeperProcPtr keeper, void* userData) {
    g_promise.scrap = scrap;
    g_promise.keeper = keeper;
    g_promise.userData = userData;
    return 0;
}

OSErr CallInScrapPromises() {
    if (g_promise.keeper == nullptr || g_scrapNumber != g_promise.scrap) return 0;
    return g_promise.keeper(g_scrapNumber, g_promise.flavour, g_promise.userData);
}
