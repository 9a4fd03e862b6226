// Kernel objects of the file stand-in (internal): handle table, events and thread stop requests.
#pragma once

#include "outside/win32/Waitable.h"
#include "outside/win32/files/Kernel.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace win32::detail {

// Base of every object a handle stands for. Objects live while the table or a call holds them.
class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;
    // Called once when the handle is closed, before the table lets go (releases what must not
    // wait for the last holder, such as sharing records and volume locks).
    virtual void OnClose() {}
    // False for objects that close through their own call (searches: FindClose).
    virtual bool ClosableByCloseHandle() const { return true; }
    // The signal of an object that waits take (a started process's end), or null; events and
    // threads of BeginThreadEx are waited on through their own paths.
    virtual std::shared_ptr<Waitable> SignalOf() { return nullptr; }
};

// An object that does its own waiting (named semaphores): WaitForSingleObject hands it the wait.
class SelfWaitingObject : public KernelObject {
public:
    // kWaitObject0, kWaitTimeout or kWaitFailed with the last error set.
    virtual uint32_t WaitFor(uint32_t timeoutMs) = 0;
};

// Adds an object to the table and answers its new handle (null when it cannot be added).
Handle AddObject(std::shared_ptr<KernelObject> object);
// The object of a handle; null for a bad or closed handle.
std::shared_ptr<KernelObject> FindObject(Handle handle);
template <class T> std::shared_ptr<T> FindObjectAs(Handle handle) {
    return std::dynamic_pointer_cast<T>(FindObject(handle));
}
// Takes the object of a handle out of the table when accept answers true for it, and runs its
// OnClose; null (nothing taken) otherwise.
std::shared_ptr<KernelObject> TakeObjectIf(Handle handle, bool (*accept)(const KernelObject&));

// An event; waits on it are cut short when the waiting thread's stop is requested (those of
// WaitForEither excepted).
class EventObject : public KernelObject, public Waitable, public std::enable_shared_from_this<EventObject> {
public:
    EventObject(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}
    uint32_t TryTake() override;
    void Set();
    void Reset();
    // kWaitObject0, kWaitTimeout, or kWaitFailed (last error kErrorOperationAborted) when the
    // calling thread's stop was requested.
    uint32_t Wait(uint32_t timeoutMs);
    // Wakes the waiters so that they look at their stop requests again.
    void WakeAll();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const bool manualReset_;
    bool set_;
};

} // namespace win32::detail
