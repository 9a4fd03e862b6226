// Remote calls over a named slot per listening process: the call's words and sequence numbers in a
// named mapping, a semaphore that posts a call, one that says a call ended, and one that lets one
// caller at a time use the slot.
#include "outside/win32/RemoteCalls.h"

#include "outside/win32/FileMapping.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Semaphores.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/FileErrors.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>

namespace win32 {

namespace {

// The slot: only this code reads it, on this machine.
struct CallSlot {
    uint64_t routine;
    uint32_t argument;
    uint32_t posted;   // the number of the last posted call
    uint32_t finished; // the number of the last ended call
    int32_t result;
};

std::string SlotName(const char* what, uint32_t processId) {
    return std::string("RemoteCall") + what + "-" + std::to_string(processId);
}

// The handles of one process's slot.
struct Slot {
    Handle mapping = nullptr;
    CallSlot* view = nullptr;
    Handle post = nullptr;
    Handle done = nullptr;
    Handle lock = nullptr;

    void Close() {
        if (view != nullptr) UnmapViewOfFile(view);
        for (Handle handle : {mapping, post, done, lock})
            if (handle != nullptr) CloseHandle(handle);
        *this = Slot{};
    }
    bool Complete() const { return view != nullptr && post != nullptr && done != nullptr && lock != nullptr; }
};

std::mutex g_listenerLock;
Slot g_ownSlot;
std::thread g_listener;
std::atomic<bool> g_stop{false};
std::atomic<RemoteCallHandler> g_handler{nullptr};

void Listen(Slot slot) {
    while (WaitForSingleObject(slot.post, kInfinite) == kWaitObject0 && !g_stop.load()) {
        const RemoteCallHandler handler = g_handler.load();
        const int32_t answer = handler != nullptr ? handler(slot.view->routine, slot.view->argument) : 0;
        slot.view->result = answer;
        std::atomic_ref<uint32_t>(slot.view->finished).store(slot.view->posted);
        ReleaseSemaphore(slot.done, 1, nullptr);
    }
}

} // namespace

uint32_t GetCurrentProcessId() {
    return static_cast<uint32_t>(getpid());
}

bool StartRemoteCallListener(RemoteCallHandler handler) {
    std::lock_guard<std::mutex> hold(g_listenerLock);
    g_handler.store(handler);
    if (g_listener.joinable()) return true;
    const uint32_t self = GetCurrentProcessId();
    Slot slot;
    slot.mapping = CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0, sizeof(CallSlot),
                                      SlotName("Slot", self).c_str());
    if (slot.mapping != nullptr)
        slot.view = static_cast<CallSlot*>(MapViewOfFile(slot.mapping, kFileMapAllAccess, 0, 0, 0));
    slot.post = CreateSemaphoreA(nullptr, 0, 1, SlotName("Post", self).c_str());
    slot.done = CreateSemaphoreA(nullptr, 0, 1, SlotName("Done", self).c_str());
    slot.lock = CreateSemaphoreA(nullptr, 1, 1, SlotName("Lock", self).c_str());
    if (!slot.Complete()) {
        slot.Close();
        return false;
    }
    g_stop.store(false);
    g_ownSlot = slot;
    g_listener = std::thread(Listen, slot);
    return true;
}

void StopRemoteCallListener() {
    std::lock_guard<std::mutex> hold(g_listenerLock);
    if (!g_listener.joinable()) return;
    g_stop.store(true);
    ReleaseSemaphore(g_ownSlot.post, 1, nullptr);
    g_listener.join();
    g_ownSlot.Close();
}

uint32_t CallInProcess(uint32_t processId, uint64_t routine, uint32_t argument, uint32_t timeoutMs,
                       int32_t* result) {
    // A process that is gone may have left its slot's names behind: ask the system first.
    if (processId == 0 || (kill(static_cast<pid_t>(processId), 0) != 0 && errno == ESRCH)) {
        SetLastError(kErrorInvalidParameter);
        return kWaitFailed;
    }
    Slot slot;
    slot.mapping = OpenFileMappingA(kFileMapAllAccess, false, SlotName("Slot", processId).c_str());
    if (slot.mapping != nullptr)
        slot.view = static_cast<CallSlot*>(MapViewOfFile(slot.mapping, kFileMapAllAccess, 0, 0, 0));
    slot.post = OpenSemaphoreA(kSemaphoreAllAccess, false, SlotName("Post", processId).c_str());
    slot.done = OpenSemaphoreA(kSemaphoreAllAccess, false, SlotName("Done", processId).c_str());
    slot.lock = OpenSemaphoreA(kSemaphoreAllAccess, false, SlotName("Lock", processId).c_str());
    if (!slot.Complete()) {
        slot.Close();
        SetLastError(kErrorInvalidParameter);
        return kWaitFailed;
    }
    uint32_t answer = WaitForSingleObject(slot.lock, timeoutMs);
    if (answer == kWaitObject0) {
        slot.view->routine = routine;
        slot.view->argument = argument;
        const uint32_t number = slot.view->posted + 1;
        slot.view->posted = number;
        ReleaseSemaphore(slot.post, 1, nullptr);
        // An end signalled for an earlier call that ran out of time is passed over.
        do {
            answer = WaitForSingleObject(slot.done, timeoutMs);
        } while (answer == kWaitObject0 && std::atomic_ref<uint32_t>(slot.view->finished).load() != number);
        if (answer == kWaitObject0 && result != nullptr) *result = slot.view->result;
        ReleaseSemaphore(slot.lock, 1, nullptr);
    }
    slot.Close();
    return answer;
}

} // namespace win32
