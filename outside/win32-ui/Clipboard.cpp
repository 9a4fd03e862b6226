// The process clipboard: blocks by format, an open flag and the registered names.
#include "outside/win32-ui/Clipboard.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace win32 {
namespace {

// Keeps one process-wide clipboard in a single state object, whose mutex each entry point holds
// while it touches the state. A caller opens first: emptying, storing and fetching blocks fail
// while the open flag is clear, and closing leaves the blocks in place for the next opener. The
// flag records no owner. Registered names live apart from the blocks and outlast both emptying and
// a reset.
struct ClipboardState {
    std::mutex lock;
    bool open = false;
    bool shut = false;
    bool refuseEmpty = false;
    std::map<uint32_t, HGlobal> blocks;
    std::map<std::string, uint32_t> names;
};

ClipboardState& Clipboard() {
    static ClipboardState state;
    return state;
}

// The caller must hold the lock. Clearing the map afterwards keeps freed handles from being found
// or freed again.
void FreeAll(ClipboardState& c) {
    for (auto& entry : c.blocks) GlobalFree(entry.second);
    c.blocks.clear();
}

} // namespace

bool OpenClipboard(Hwnd) {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.open || c.shut) return false;
    c.open = true;
    return true;
}

bool CloseClipboard() {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    const bool was = c.open;
    c.open = false;
    return was;
}

bool EmptyClipboard() {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.open || c.refuseEmpty) return false;
    FreeAll(c);
    return true;
}

HGlobal SetClipboardData(uint32_t format, HGlobal block) {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.open || block == nullptr) return nullptr;
    HGlobal& slot = c.blocks[format];
    // A format new to the map starts as a null slot, with nothing to free. Storing the block
    // already held must not free it, as it stays in use.
    if (slot != nullptr && slot != block) GlobalFree(slot);
    slot = block;
    return block;
}

HGlobal GetClipboardData(uint32_t format) {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.open) return nullptr;
    const auto found = c.blocks.find(format);
    return found == c.blocks.end() ? nullptr : found->second;
}

uint32_t RegisterClipboardFormatA(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    std::string key(name);
    for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    const auto found = c.names.find(key);
    if (found != c.names.end()) return found->second;
    // Names are not removed, so the count gives a fresh number: the first name gets 0xC000, the
    // second 0xC001.
    const uint32_t number = 0xC000 + static_cast<uint32_t>(c.names.size());
    c.names[key] = number;
    return number;
}

void ShutClipboardForTesting(bool shut) {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    c.shut = shut;
}

void RefuseEmptyClipboardForTesting(bool refuse) {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    c.refuseEmpty = refuse;
}

void ResetClipboardForTesting() {
    ClipboardState& c = Clipboard();
    std::lock_guard<std::mutex> guard(c.lock);
    FreeAll(c);
    c.open = c.shut = c.refuseEmpty = false;
}

} // namespace win32
