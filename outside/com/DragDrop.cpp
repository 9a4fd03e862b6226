// OLE drag and drop of the COM stand-in: the drop-target table, the scripted drag loop, the shell's
// file-list data object and task memory.
#include "outside/com/DragDrop.h"
#include "outside/com/CountedObject.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace com {

const GUID kIidIDataObject = GuidFromString("{0000010E-0000-0000-C000-000000000046}");
const GUID kIidIDropSource = GuidFromString("{00000121-0000-0000-C000-000000000046}");
const GUID kIidIDropTarget = GuidFromString("{00000122-0000-0000-C000-000000000046}");

namespace {

constexpr uint32_t kDropFilesHeader = 20; // offset, point (x, y), not-client flag, wide flag

struct DragState {
    std::map<win32::Hwnd, IDropTarget*> targets;
    std::vector<DragStep> script;
    HRESULT failNext = 0;
};

DragState& Drags() {
    static DragState state;
    return state;
}

std::atomic<bool> g_taskAllocatorGone{false};
std::atomic<size_t> g_liveTaskBlocks{0};

void PutLE32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t GetLE32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The registered target of the window at the screen point, or of its nearest registered parent.
win32::Hwnd TargetWindowAt(POINTL point) {
    const DragState& state = Drags();
    for (win32::Hwnd window = win32::WindowFromPoint(win32::Point{point.x, point.y}); window != 0;
         window = win32::GetParent(window))
        if (state.targets.count(window) != 0) return window;
    return 0;
}

IDropTarget* TargetOf(win32::Hwnd window) {
    const auto found = Drags().targets.find(window);
    return found == Drags().targets.end() ? nullptr : found->second;
}

// The loop both drags share; `source` null for a drag from another program.
HRESULT RunDrag(IDataObject* data, IDropSource* source, uint32_t allowed, uint32_t* effect) {
    if (data == nullptr || effect == nullptr) return kEInvalidArg;
    *effect = kDropEffectNone;
    DragState& state = Drags();
    if (state.failNext != 0) {
        const HRESULT failure = std::exchange(state.failNext, 0);
        state.script.clear();
        return failure;
    }
    const std::vector<DragStep> steps = std::exchange(state.script, {});
    win32::Hwnd entered = 0; // the target window told of the drag, 0 for none
    const auto leave = [&]() {
        if (IDropTarget* target = TargetOf(entered)) target->DragLeave();
        entered = 0;
    };
    HRESULT decision = kDragDropSDrop;
    POINTL at;
    uint32_t keys = 0;
    for (const DragStep& step : steps) {
        at = step.point;
        keys = step.keyState;
        if (source != nullptr)
            decision = source->QueryContinueDrag(step.escape ? 1 : 0, step.keyState);
        else
            decision = step.escape                                   ? kDragDropSCancel
                       : (step.keyState & (kMkLButton | kMkRButton)) ? kSOk
                                                                     : kDragDropSDrop;
        if (decision != kSOk) break;
        const win32::Hwnd under = TargetWindowAt(step.point);
        uint32_t answer = allowed;
        if (under != entered) {
            leave();
            IDropTarget* target = TargetOf(under);
            if (target != nullptr && Succeeded(target->DragEnter(data, step.keyState, step.point, &answer)))
                entered = under;
        } else if (IDropTarget* target = TargetOf(entered)) {
            target->DragOver(step.keyState, step.point, &answer);
        }
        *effect = entered != 0 ? (answer & allowed) : kDropEffectNone;
        if (source != nullptr) source->GiveFeedback(*effect);
    }
    if (decision == kSOk) decision = kDragDropSDrop; // the script ended: the buttons were let go
    if (decision == kDragDropSCancel) {
        leave();
        *effect = kDropEffectNone;
        return kDragDropSCancel;
    }
    IDropTarget* target = TargetOf(entered);
    if (target == nullptr) {
        *effect = kDropEffectNone;
        return kDragDropSDrop;
    }
    uint32_t answer = allowed;
    if (Failed(target->Drop(data, keys, at, &answer))) answer = kDropEffectNone;
    *effect = answer & allowed;
    return kDragDropSDrop;
}

class ShellFileDrop final : public CountedObject<IDataObject> {
public:
    explicit ShellFileDrop(const std::vector<std::string>& paths) : paths_(paths) {}

    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return kEInvalidArg;
        if (QueryGetData(format) != kSOk) return kDvEFormatEtc;
        size_t bytes = kDropFilesHeader + 1;
        for (const std::string& path : paths_) bytes += path.size() + 1;
        const win32::HGlobal block = win32::GlobalAlloc(win32::kGmemMoveable | win32::kGmemZeroInit, bytes);
        auto* at = block != nullptr ? static_cast<uint8_t*>(win32::GlobalLock(block)) : nullptr;
        if (at == nullptr) {
            if (block != nullptr) win32::GlobalFree(block);
            return kEOutOfMemory;
        }
        PutLE32(at, kDropFilesHeader);
        size_t offset = kDropFilesHeader;
        for (const std::string& path : paths_) {
            std::memcpy(at + offset, path.c_str(), path.size() + 1);
            offset += path.size() + 1;
        }
        win32::GlobalUnlock(block);
        medium->tymed = kTymedHGlobal;
        medium->hGlobal = block;
        medium->pUnkForRelease = nullptr;
        return kSOk;
    }
    HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return kENotImpl; }
    HRESULT QueryGetData(const FORMATETC* format) override {
        return format != nullptr && format->cfFormat == kCfHDrop && (format->tymed & kTymedHGlobal) != 0
                   ? kSOk
                   : kDvEFormatEtc;
    }
    HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) override { return kENotImpl; }
    HRESULT SetData(const FORMATETC*, STGMEDIUM*, int32_t) override { return kENotImpl; }
    HRESULT EnumFormatEtc(uint32_t, IUnknown**) override { return kENotImpl; }
    HRESULT DAdvise(const FORMATETC*, uint32_t, IUnknown*, uint32_t*) override { return kENotImpl; }
    HRESULT DUnadvise(uint32_t) override { return kENotImpl; }
    HRESULT EnumDAdvise(IUnknown**) override { return kENotImpl; }

private:
    const GUID& InterfaceId() const override { return kIidIDataObject; }
    std::vector<std::string> paths_;
};

// Task blocks carry their size in front, so that the live count and Realloc need no table.
constexpr size_t kTaskHeader = 16;

class TaskAllocator final : public IMalloc {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (object == nullptr) return kEPointer;
        *object = iid == kIidIUnknown ? static_cast<IMalloc*>(this) : nullptr;
        return *object != nullptr ? kSOk : kENoInterface;
    }
    uint32_t AddRef() override { return 2; } // one allocator for the process, never freed
    uint32_t Release() override { return 1; }
    void* Alloc(size_t bytes) override {
        if (g_taskAllocatorGone || bytes > SIZE_MAX - kTaskHeader) return nullptr;
        auto* block = static_cast<uint8_t*>(std::malloc(bytes + kTaskHeader));
        if (block == nullptr) return nullptr;
        std::memcpy(block, &bytes, sizeof bytes);
        ++g_liveTaskBlocks;
        return block + kTaskHeader;
    }
    void* Realloc(void* block, size_t bytes) override {
        if (block == nullptr) return Alloc(bytes);
        if (g_taskAllocatorGone || bytes > SIZE_MAX - kTaskHeader) return nullptr;
        void* moved = std::realloc(static_cast<uint8_t*>(block) - kTaskHeader, bytes + kTaskHeader);
        if (moved == nullptr) return nullptr;
        std::memcpy(moved, &bytes, sizeof bytes);
        return static_cast<uint8_t*>(moved) + kTaskHeader;
    }
    void Free(void* block) override {
        if (block == nullptr) return;
        std::free(static_cast<uint8_t*>(block) - kTaskHeader);
        --g_liveTaskBlocks;
    }
};

TaskAllocator& Allocator() {
    static TaskAllocator allocator;
    return allocator;
}

} // namespace

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr) return;
    if (medium->pUnkForRelease != nullptr)
        medium->pUnkForRelease->Release();
    else if (medium->tymed == kTymedHGlobal && medium->hGlobal != nullptr)
        win32::GlobalFree(medium->hGlobal);
    *medium = STGMEDIUM{};
}

HRESULT RegisterDragDrop(win32::Hwnd window, IDropTarget* target) {
    if (!win32::IsWindow(window)) return kDragDropEInvalidHwnd;
    if (target == nullptr) return kEInvalidArg;
    DragState& state = Drags();
    if (state.targets.count(window) != 0) return kDragDropEAlreadyRegistered;
    target->AddRef();
    state.targets[window] = target;
    return kSOk;
}

HRESULT RevokeDragDrop(win32::Hwnd window) {
    DragState& state = Drags();
    const auto found = state.targets.find(window);
    if (found == state.targets.end()) return kDragDropENotRegistered;
    IDropTarget* target = found->second;
    state.targets.erase(found);
    target->Release();
    return kSOk;
}

void SetDragScriptForTesting(std::vector<DragStep> steps) {
    Drags().script = std::move(steps);
}

void FailNextDragForTesting(HRESULT result) {
    Drags().failNext = result;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, uint32_t allowedEffects, uint32_t* effect) {
    if (source == nullptr) return kEInvalidArg;
    return RunDrag(data, source, allowedEffects, effect);
}

HRESULT RunExternalDragForTesting(IDataObject* data, uint32_t allowedEffects, uint32_t* effect) {
    return RunDrag(data, nullptr, allowedEffects, effect);
}

IDataObject* CreateShellFileDropForTesting(const std::vector<std::string>& paths) {
    return new ShellFileDrop(paths);
}

uint32_t DragQueryFileA(win32::HGlobal drop, uint32_t index, char* buffer, uint32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(win32::GlobalLock(drop));
    if (bytes == nullptr) return 0;
    const size_t total = win32::GlobalSize(drop);
    uint32_t answer = 0;
    if (total >= kDropFilesHeader) {
        // Walk the NUL-terminated names inside the block; a name running past its end ends the list.
        size_t offset = std::min<size_t>(GetLE32(bytes), total);
        uint32_t count = 0;
        while (offset < total && bytes[offset] != 0) {
            const void* end = std::memchr(bytes + offset, 0, total - offset);
            if (end == nullptr) break;
            const size_t length = size_t(static_cast<const uint8_t*>(end) - (bytes + offset));
            if (count == index) {
                if (buffer == nullptr || size == 0) {
                    answer = uint32_t(length);
                } else {
                    const size_t copied = std::min<size_t>(length, size - 1);
                    std::memcpy(buffer, bytes + offset, copied);
                    buffer[copied] = '\0';
                    answer = uint32_t(copied);
                }
            }
            ++count;
            offset += length + 1;
        }
        if (index == 0xFFFFFFFFu) answer = count;
    }
    win32::GlobalUnlock(drop);
    return answer;
}

HRESULT CoGetMalloc(uint32_t, IMalloc** allocator) {
    if (allocator == nullptr) return kEPointer;
    *allocator = g_taskAllocatorGone ? nullptr : &Allocator();
    return *allocator != nullptr ? kSOk : kEOutOfMemory;
}

void* CoTaskMemAlloc(size_t bytes) {
    return Allocator().Alloc(bytes);
}

void* CoTaskMemRealloc(void* block, size_t bytes) {
    return Allocator().Realloc(block, bytes);
}

void CoTaskMemFree(void* block) {
    Allocator().Free(block);
}

void SetTaskAllocatorUnavailableForTesting(bool unavailable) {
    g_taskAllocatorGone = unavailable;
}

size_t LiveTaskBlocksForTesting() {
    return g_liveTaskBlocks;
}

void ResetDragDropForTesting() {
    DragState& state = Drags();
    const auto targets = std::exchange(state.targets, {});
    for (const auto& entry : targets) entry.second->Release();
    state.script.clear();
    state.failNext = 0;
}

} // namespace com
