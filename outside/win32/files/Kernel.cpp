// Kernel objects of the file stand-in: the handle table, events and cooperatively stopped threads.
#include "outside/win32/files/Kernel.h"

#include "outside/win32/Clock.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Waitable.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/KernelObjects.h"

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace win32::detail {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100; // steps of 4 like OS handles; never reused
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

uintptr_t HandleKey(Handle handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

// The stop request and end of one thread of BeginThreadEx, shared by the thread and its handle.
struct ThreadControl : Waitable {
    uint32_t TryTake() override {
        std::lock_guard lock(mutex);
        return ended ? kWaitObject0 : kWaitTimeout;
    }
    // Under mutex, once ended is set.
    void NotifyEnd() { NotifyWatchers(); }

    std::atomic<bool> stopRequested{false};
    std::mutex mutex;
    std::condition_variable endedChanged;
    std::shared_ptr<EventObject> waitingOn; // the event the thread waits on, if any
    bool ended = false;
    uint32_t exitCode = 0;
};

thread_local ThreadControl* t_control = nullptr;

class ThreadObject : public KernelObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadControl> control) : control(std::move(control)) {}
    ~ThreadObject() override {
        // A handle closed while the thread runs leaves it running, as with the OS.
        std::lock_guard lock(joinMutex);
        if (thread.joinable()) thread.detach();
    }

    std::mutex joinMutex; // one joiner at a time
    std::thread thread;
    const std::shared_ptr<ThreadControl> control;
};

uint32_t WaitForThread(ThreadControl& control, uint32_t timeoutMs) {
    std::unique_lock lock(control.mutex);
    const auto ended = [&] { return control.ended; };
    if (timeoutMs == kInfinite) {
        control.endedChanged.wait(lock, ended);
        return kWaitObject0;
    }
    if (!ended() && ElapseTimedWait(timeoutMs)) return kWaitTimeout;
    return control.endedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended) ? kWaitObject0
                                                                                            : kWaitTimeout;
}

} // namespace

Handle AddObject(std::shared_ptr<KernelObject> object) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const uintptr_t key = table.next;
    try {
        table.objects.emplace(key, std::move(object));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    table.next += 4;
    return reinterpret_cast<Handle>(key);
}

std::shared_ptr<KernelObject> FindObject(Handle handle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(HandleKey(handle));
    return found == table.objects.end() ? nullptr : found->second;
}

std::shared_ptr<KernelObject> TakeObjectIf(Handle handle, bool (*accept)(const KernelObject&)) {
    std::shared_ptr<KernelObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        const auto found = table.objects.find(HandleKey(handle));
        if (found == table.objects.end() || !accept(*found->second)) return nullptr;
        object = std::move(found->second);
        table.objects.erase(found);
    }
    object->OnClose();
    return object;
}

uint32_t EventObject::TryTake() {
    std::lock_guard lock(mutex_);
    if (!set_) return kWaitTimeout;
    if (!manualReset_) set_ = false;
    return kWaitObject0;
}

void EventObject::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        NotifyWatchers();
    }
    if (manualReset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void EventObject::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

void EventObject::WakeAll() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

uint32_t EventObject::Wait(uint32_t timeoutMs) {
    ThreadControl* const self = t_control;
    std::unique_lock lock(mutex_);
    if (self != nullptr) {
        // Registered before the stop flag is read: a stop request then either is seen by the
        // predicate or finds this event and wakes it (lock order: event, then control).
        std::lock_guard controlLock(self->mutex);
        self->waitingOn = shared_from_this();
    }
    const auto stopped = [self] { return self != nullptr && self->stopRequested.load(); };
    const auto ready = [&] { return set_ || stopped(); };
    if (timeoutMs == kInfinite) {
        changed_.wait(lock, ready);
    } else if (ready() || !ElapseTimedWait(timeoutMs)) {
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    uint32_t result = kWaitTimeout;
    if (stopped()) {
        SetLastError(kErrorOperationAborted);
        result = kWaitFailed;
    } else if (set_) {
        if (!manualReset_) set_ = false;
        result = kWaitObject0;
    }
    if (self != nullptr) {
        std::lock_guard controlLock(self->mutex);
        self->waitingOn.reset();
    }
    return result;
}

} // namespace win32::detail

namespace win32 {

using detail::EventObject;
using detail::KernelObject;
using detail::ThreadControl;
using detail::ThreadObject;

bool CloseHandle(Handle handle) {
    if (detail::TakeObjectIf(
            handle, [](const KernelObject& object) { return object.ClosableByCloseHandle(); }) == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return true;
}

Handle CreateEvent(bool manualReset, bool initiallySet) {
    try {
        const Handle handle = detail::AddObject(std::make_shared<EventObject>(manualReset, initiallySet));
        if (handle != nullptr) return handle;
    } catch (const std::bad_alloc&) {
    }
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
}

namespace {

// Names of the named events; an entry whose event is gone is a free name.
struct EventNames {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<EventObject>> events;
};

EventNames& Names() {
    static EventNames names;
    return names;
}

Handle AddEventHandle(const std::shared_ptr<EventObject>& event) {
    try {
        const Handle handle = detail::AddObject(event);
        if (handle != nullptr) return handle;
    } catch (const std::bad_alloc&) {
    }
    SetLastError(kErrorNotEnoughMemory);
    return nullptr;
}

} // namespace

Handle CreateEventA(const void*, bool manualReset, bool initiallySet, const char* name) {
    if (name == nullptr || *name == 0) return CreateEvent(manualReset, initiallySet);
    EventNames& names = Names();
    std::lock_guard lock(names.mutex);
    std::weak_ptr<EventObject>& entry = names.events[name];
    if (const std::shared_ptr<EventObject> existing = entry.lock()) {
        const Handle handle = AddEventHandle(existing);
        if (handle != nullptr) SetLastError(kErrorAlreadyExists);
        return handle;
    }
    std::shared_ptr<EventObject> made;
    try {
        made = std::make_shared<EventObject>(manualReset, initiallySet);
    } catch (const std::bad_alloc&) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    const Handle handle = AddEventHandle(made);
    if (handle == nullptr) return nullptr;
    entry = made;
    SetLastError(0);
    return handle;
}

Handle OpenEventA(uint32_t, bool, const char* name) {
    EventNames& names = Names();
    std::lock_guard lock(names.mutex);
    const auto found = name != nullptr ? names.events.find(name) : names.events.end();
    const std::shared_ptr<EventObject> existing =
        found != names.events.end() ? found->second.lock() : nullptr;
    if (!existing) {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    return AddEventHandle(existing);
}

bool SetEvent(Handle event) {
    const std::shared_ptr<EventObject> object = detail::FindObjectAs<EventObject>(event);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    object->Set();
    return true;
}

bool ResetEvent(Handle event) {
    const std::shared_ptr<EventObject> object = detail::FindObjectAs<EventObject>(event);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    object->Reset();
    return true;
}

std::shared_ptr<Waitable> WaitableOf(Handle handle) {
    const std::shared_ptr<KernelObject> object = detail::FindObject(handle);
    if (auto event = std::dynamic_pointer_cast<EventObject>(object)) return event;
    if (const auto thread = std::dynamic_pointer_cast<ThreadObject>(object)) return thread->control;
    return object ? object->SignalOf() : nullptr;
}

uint32_t WaitForSingleObject(Handle handle, uint32_t timeoutMs) {
    const std::shared_ptr<KernelObject> object = detail::FindObject(handle);
    if (const auto event = std::dynamic_pointer_cast<EventObject>(object)) return event->Wait(timeoutMs);
    if (const auto own = std::dynamic_pointer_cast<detail::SelfWaitingObject>(object))
        return own->WaitFor(timeoutMs);
    if (const auto thread = std::dynamic_pointer_cast<ThreadObject>(object)) {
        return detail::WaitForThread(*thread->control, timeoutMs);
    }
    if (const std::shared_ptr<Waitable> signal = object ? object->SignalOf() : nullptr) {
        Waitable* objects[] = {signal.get()};
        return WaitForAny(objects, 1, timeoutMs);
    }
    SetLastError(kErrorInvalidHandle);
    return kWaitFailed;
}

uint32_t WaitForMultipleObjects(uint32_t count, const Handle* handles, bool waitAll, uint32_t timeoutMs) {
    if (count == 0 || count > kMaximumWaitObjects || handles == nullptr || waitAll) {
        SetLastError(kErrorInvalidParameter);
        return kWaitFailed;
    }
    std::vector<std::shared_ptr<Waitable>> held;
    std::vector<Waitable*> objects;
    for (uint32_t i = 0; i < count; ++i) {
        held.push_back(WaitableOf(handles[i]));
        if (!held.back()) {
            SetLastError(kErrorInvalidHandle);
            return kWaitFailed;
        }
        objects.push_back(held.back().get());
    }
    return WaitForAny(objects.data(), objects.size(), timeoutMs);
}

namespace {
std::atomic<bool> g_failThreadStarts{false};
} // namespace

void SetThreadStartFailureForTesting(bool fail) noexcept {
    g_failThreadStarts.store(fail);
}

Handle BeginThreadEx(uint32_t (*start)(void* argument), void* argument, uint32_t* threadId) {
    static std::atomic<uint32_t> nextId{0x1000};
    if (start == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    if (g_failThreadStarts.load()) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    try {
        auto control = std::make_shared<ThreadControl>();
        auto object = std::make_shared<ThreadObject>(control);
        const Handle handle = detail::AddObject(object);
        if (handle == nullptr) throw std::bad_alloc();
        {
            std::lock_guard lock(object->joinMutex);
            try {
                object->thread = std::thread([control, start, argument] {
                    detail::t_control = control.get();
                    uint32_t exitCode = kExitCodeException;
                    try {
                        exitCode = start(argument);
                    } catch (...) {
                        // An exception may not leave the thread; it ends with the exception code.
                    }
                    detail::t_control = nullptr;
                    std::lock_guard endLock(control->mutex);
                    if (!control->stopRequested.load()) control->exitCode = exitCode;
                    control->ended = true;
                    control->endedChanged.notify_all();
                    control->NotifyEnd();
                });
            } catch (const std::system_error&) {
                detail::TakeObjectIf(handle, [](const KernelObject&) { return true; });
                throw std::bad_alloc();
            }
        }
        if (threadId != nullptr) *threadId = nextId.fetch_add(4);
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
}

bool TerminateThread(Handle thread, uint32_t exitCode) {
    const std::shared_ptr<ThreadObject> object = detail::FindObjectAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    ThreadControl& control = *object->control;
    std::shared_ptr<EventObject> waitingOn;
    {
        std::lock_guard lock(control.mutex);
        if (!control.ended) control.exitCode = exitCode;
        control.stopRequested.store(true);
        waitingOn = control.waitingOn;
    }
    if (waitingOn) waitingOn->WakeAll();
    if (detail::t_control == &control) return true;
    std::lock_guard joinLock(object->joinMutex);
    if (object->thread.joinable()) object->thread.join();
    return true;
}

bool GetExitCodeThread(Handle thread, uint32_t* exitCode) {
    const std::shared_ptr<ThreadObject> object = detail::FindObjectAs<ThreadObject>(thread);
    if (!object || exitCode == nullptr) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    std::lock_guard lock(object->control->mutex);
    *exitCode = object->control->ended ? object->control->exitCode : kStillActive;
    return true;
}

bool IsThreadStopRequested() {
    return detail::t_control != nullptr && detail::t_control->stopRequested.load();
}

} // namespace win32
