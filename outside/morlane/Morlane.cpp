// Morlane's calls over the kernel stand-in: a handle table of pointer-sized numbers, each naming one
// mutex, semaphore, event or thread of the stand-in.
#include "outside/morlane/Morlane.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "outside/win32/Modules.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Waitable.h"
#include "outside/win32/files/Kernel.h"

namespace morlane {

namespace {

enum class Kind { kMutex, kSemaphore, kEvent, kThread };

// One object of the table. Waits keep a reference, so closing a handle never frees an object that
// another thread still waits on.
struct SysObject {
    explicit SysObject(Kind k) : kind(k) {}
    ~SysObject() {
        if (event) win32::CloseHandle(event);
    }
    SysObject(const SysObject&) = delete;
    SysObject& operator=(const SysObject&) = delete;

    const Kind kind;
    std::unique_ptr<win32::Mutex> mutex;
    std::unique_ptr<win32::Semaphore> semaphore;
    win32::Handle event = nullptr;
    std::unique_ptr<win32::Thread> thread;
};

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<SysHandle, std::shared_ptr<SysObject>> objects;
    SysHandle next = 0;
};

HandleTable& Table() {
    static HandleTable* table = new HandleTable; // outlives every static destructor's calls
    return *table;
}

SysHandle Enter(std::shared_ptr<SysObject> object) {
    HandleTable& table = Table();
    std::lock_guard guard(table.mutex);
    const SysHandle handle = ++table.next;
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<SysObject> Find(SysHandle handle, Kind kind) {
    HandleTable& table = Table();
    std::lock_guard guard(table.mutex);
    const auto found = table.objects.find(handle);
    if (found == table.objects.end() || found->second->kind != kind) return nullptr;
    return found->second;
}

std::shared_ptr<SysObject> FindAny(SysHandle handle) {
    HandleTable& table = Table();
    std::lock_guard guard(table.mutex);
    const auto found = table.objects.find(handle);
    return found == table.objects.end() ? nullptr : found->second;
}

// Takes the handle out of the table; the object goes with its last reference.
int32_t Close(SysHandle handle, Kind kind) {
    std::shared_ptr<SysObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard guard(table.mutex);
        const auto found = table.objects.find(handle);
        if (found == table.objects.end() || found->second->kind != kind) return 0;
        object = std::move(found->second);
        table.objects.erase(found);
    }
    return 1;
}

constexpr char kModuleName[] = "MORLANE.dll";

std::atomic<bool> g_failMutexCreation{false};

// The object a two-object wait takes, held for the wait (an event's kernel object lives on while
// held); null for a handle with nothing to wait on.
std::shared_ptr<win32::Waitable> WaitTarget(const std::shared_ptr<SysObject>& object) {
    if (!object) return nullptr;
    switch (object->kind) {
    case Kind::kMutex:
        return std::shared_ptr<win32::Waitable>(object, object->mutex.get());
    case Kind::kSemaphore:
        return std::shared_ptr<win32::Waitable>(object, object->semaphore.get());
    case Kind::kEvent:
        return win32::WaitableOf(object->event);
    case Kind::kThread:
        return std::shared_ptr<win32::Waitable>(object, &object->thread->EndSignal());
    }
    return nullptr;
}

} // namespace

extern "C" {

SysHandle SysCreateMutex() {
    if (g_failMutexCreation.load()) return 0;
    try {
        auto object = std::make_shared<SysObject>(Kind::kMutex);
        object->mutex = win32::CreateMutex();
        return object->mutex ? Enter(std::move(object)) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysLockMutex(SysHandle mutex) {
    const auto object = Find(mutex, Kind::kMutex);
    return object && object->mutex->Wait(win32::kInfinite) == win32::kWaitObject0 ? 1 : 0;
}

int32_t SysTryLockMutex(SysHandle mutex) {
    const auto object = Find(mutex, Kind::kMutex);
    return object && object->mutex->Wait(0) == win32::kWaitObject0 ? 1 : 0;
}

int32_t SysUnlockMutex(SysHandle mutex) {
    const auto object = Find(mutex, Kind::kMutex);
    return object && object->mutex->Release() ? 1 : 0;
}

int32_t SysDestroyMutex(SysHandle mutex) {
    return Close(mutex, Kind::kMutex);
}

SysHandle SysCreateSemaphore(int32_t initial, int32_t maximum, const char*) {
    try {
        auto object = std::make_shared<SysObject>(Kind::kSemaphore);
        object->semaphore = win32::CreateSemaphore(initial, maximum);
        return object->semaphore ? Enter(std::move(object)) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysReleaseSemaphore(SysHandle semaphore, int32_t count, int32_t* previous) {
    const auto object = Find(semaphore, Kind::kSemaphore);
    return object && object->semaphore->Release(count, previous) ? 1 : 0;
}

int32_t SysDestroySemaphore(SysHandle semaphore) {
    return Close(semaphore, Kind::kSemaphore);
}

int32_t SysWaitForObject(SysHandle handle, int32_t timeoutMs) {
    const auto object = FindAny(handle);
    if (!object) return kSysWaitFailed;
    const uint32_t limit = timeoutMs < 0 ? win32::kInfinite : uint32_t(timeoutMs);
    uint32_t result = win32::kWaitFailed;
    switch (object->kind) {
    case Kind::kMutex:
        result = object->mutex->Wait(limit);
        break;
    case Kind::kSemaphore:
        result = object->semaphore->Wait(limit);
        break;
    case Kind::kEvent:
        result = win32::WaitForSingleObject(object->event, limit);
        break;
    case Kind::kThread:
        result = object->thread->Wait(limit);
        break;
    }
    if (result == win32::kWaitObject0) return kSysWaitSignalled;
    if (result == win32::kWaitTimeout) return kSysWaitTimedOut;
    return kSysWaitFailed;
}

int32_t SysWaitForEitherObject(SysHandle first, SysHandle second, uint8_t* firstEnded, int32_t timeoutMs) {
    const auto one = WaitTarget(FindAny(first));
    const auto other = WaitTarget(FindAny(second));
    if (!one || !other) return kSysWaitFailed;
    const uint32_t limit = timeoutMs < 0 ? win32::kInfinite : uint32_t(timeoutMs);
    const uint32_t result = win32::WaitForEither(*one, *other, limit);
    if (result == win32::kWaitTimeout) return kSysWaitTimedOut;
    if (result != win32::kWaitObject0 && result != win32::kWaitObject0 + 1) return kSysWaitFailed;
    if (firstEnded) *firstEnded = result == win32::kWaitObject0 ? 1 : 0;
    return kSysWaitSignalled;
}

int32_t SysIncrementCount(int32_t* count) {
    if (!count) return 0;
    return int32_t(uint32_t(std::atomic_ref<int32_t>(*count).fetch_add(1)) + 1u);
}

int32_t SysDecrementCount(int32_t* count) {
    if (!count) return 0;
    return int32_t(uint32_t(std::atomic_ref<int32_t>(*count).fetch_sub(1)) - 1u);
}

uint32_t SysGetCurrentThreadId() {
    static std::atomic<uint32_t> next{0};
    thread_local const uint32_t id = ++next;
    return id;
}

SysHandle SysCreateEvent(int32_t manualReset, int32_t initiallySet, const char*) {
    try {
        auto object = std::make_shared<SysObject>(Kind::kEvent);
        object->event = win32::CreateEvent(manualReset != 0, initiallySet != 0);
        return object->event ? Enter(std::move(object)) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysSetEvent(SysHandle event) {
    const auto object = Find(event, Kind::kEvent);
    return object && win32::SetEvent(object->event) ? 1 : 0;
}

int32_t SysDestroyEvent(SysHandle event) {
    return Close(event, Kind::kEvent);
}

SysHandle SysStartThread(SysThreadFunction function, void* argument, uint32_t stackBytes, int32_t mode,
                         const char* name, int32_t nameBytes) {
    if (!function) return 0;
    try {
        auto object = std::make_shared<SysObject>(Kind::kThread);
        object->thread = win32::Thread::CreateSuspended(function, argument, stackBytes);
        if (!object->thread) return 0;
        if (name) {
            const std::string text =
                nameBytes > 0 ? std::string(name, strnlen(name, size_t(nameBytes))) : name;
            object->thread->SetName(text.c_str());
        }
        win32::Thread& thread = *object->thread;
        const SysHandle handle = Enter(std::move(object));
        if (mode == 0) thread.Resume();
        return handle;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t SysRunThread(SysHandle thread) {
    const auto object = Find(thread, Kind::kThread);
    return object && object->thread->Resume() == 1 ? 1 : 0;
}

int32_t SysCloseThread(SysHandle thread) {
    return Close(thread, Kind::kThread);
}

} // extern "C"

void SetMutexCreationFailureForTesting(bool fail) {
    g_failMutexCreation.store(fail);
}

bool Install() {
    static const win32::ModuleExport exports[] = {
        {4, "SysGetCurrentThreadId", reinterpret_cast<void*>(&SysGetCurrentThreadId)},
        {5, "SysRunThread", reinterpret_cast<void*>(&SysRunThread)},
        {9, "SysCloseThread", reinterpret_cast<void*>(&SysCloseThread)},
        {15, "SysCreateSemaphore", reinterpret_cast<void*>(&SysCreateSemaphore)},
        {16, "SysReleaseSemaphore", reinterpret_cast<void*>(&SysReleaseSemaphore)},
        {17, "SysDestroySemaphore", reinterpret_cast<void*>(&SysDestroySemaphore)},
        {18, "SysWaitForObject", reinterpret_cast<void*>(&SysWaitForObject)},
        {32, "SysWaitForEitherObject", reinterpret_cast<void*>(&SysWaitForEitherObject)},
        {20, "SysDestroyMutex", reinterpret_cast<void*>(&SysDestroyMutex)},
        {21, "SysLockMutex", reinterpret_cast<void*>(&SysLockMutex)},
        {35, "SysTryLockMutex", reinterpret_cast<void*>(&SysTryLockMutex)},
        {22, "SysCreateMutex", reinterpret_cast<void*>(&SysCreateMutex)},
        {23, "SysUnlockMutex", reinterpret_cast<void*>(&SysUnlockMutex)},
        {24, "SysIncrementCount", reinterpret_cast<void*>(&SysIncrementCount)},
        {25, "SysDecrementCount", reinterpret_cast<void*>(&SysDecrementCount)},
        {26, "SysCreateEvent", reinterpret_cast<void*>(&SysCreateEvent)},
        {29, "SysSetEvent", reinterpret_cast<void*>(&SysSetEvent)},
        {30, "SysDestroyEvent", reinterpret_cast<void*>(&SysDestroyEvent)},
        {101, "SysStartThread", reinterpret_cast<void*>(&SysStartThread)},
    };
    return win32::RegisterModule(kModuleName, exports, std::size(exports));
}

void Uninstall() {
    win32::UnregisterModule(kModuleName);
}

} // namespace morlane
