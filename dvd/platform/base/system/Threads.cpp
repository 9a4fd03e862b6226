// Engine threads over the OS thread stand-in: suspended start, priorities, cooperative stop and join.
#include "dvd/platform/base/system/Threads.h"

#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>

namespace {

// How long destruction waits for a thread to end before it says so.
constexpr uint32_t kEndWaitMs = 100;

// OS thread priority selected by each priority level; other levels select normal.
constexpr int32_t kPriorityOfLevel[] = {
    win32::kThreadPriorityIdle,        // 0
    win32::kThreadPriorityBelowNormal, // 1
    win32::kThreadPriorityNormal,      // 2
    win32::kThreadPriorityAboveNormal, // 3
    win32::kThreadPriorityHighest,     // 4
    win32::kThreadPriorityTimeCritical // 5
};

int32_t OsPriorityOfLevel(int level) {
    if (level < 0 || level >= static_cast<int>(std::size(kPriorityOfLevel)))
        return win32::kThreadPriorityNormal;
    return kPriorityOfLevel[level];
}

[[noreturn]] void ThrowLastOSError() {
    ThrowOSErr(static_cast<int32_t>(win32::GetLastError()));
}

} // namespace

BaseThread::~BaseThread() = default;

int BaseThread::GetPriority() {
    return priority_;
}

int BaseThread::SetPriority(int level) {
    priority_ = level;
    return level;
}

struct WinThread::StopSignal {
    std::mutex mutex;
    std::condition_variable requested;
    std::atomic<bool> stop{false};
};

WinThread::WinThread(int32_t /*unusedA*/, uint32_t stackSizeBytes, int32_t /*unusedC*/) {
    try {
        stop_ = std::make_unique<StopSignal>();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    // The start argument is the object as its base; the start routine checks the down-cast.
    thread_ = win32::Thread::CreateSuspended(&WinThread::StartRoutine, static_cast<BaseThread*>(this),
                                             stackSizeBytes);
    if (!thread_) ThrowLastOSError();
    threadId_ = thread_->Id();
}

WinThread::~WinThread() {
    StopAndJoin();
}

uint32_t WinThread::StartRoutine(void* argument) {
    try {
        auto* self = dynamic_cast<WinThread*>(static_cast<BaseThread*>(argument));
        if (self == nullptr) ThrowKVErr(kErrOutOfMemory);
        self->Run();
    } catch (const KV_X&) {
        // Its constructor has already written the exception's line.
        return win32::kExitCodeException;
    } catch (const std::exception& error) {
        DebugPrintf("Thread ended by exception: %s\n", error.what());
        return win32::kExitCodeException;
    }
    return 0;
}

int WinThread::Suspend() {
    if (!thread_) ThrowOSErr(static_cast<int32_t>(win32::kErrorInvalidHandle));
    const uint32_t previous = thread_->Suspend();
    if (previous == win32::kSuspendCountFailed) ThrowLastOSError();
    return static_cast<int>(previous);
}

int WinThread::Resume() {
    if (!thread_) ThrowOSErr(static_cast<int32_t>(win32::kErrorInvalidHandle));
    const uint32_t previous = thread_->Resume();
    if (previous == win32::kSuspendCountFailed) ThrowLastOSError();
    return static_cast<int>(previous);
}

void WinThread::EmptyHook() {}

int WinThread::AlwaysTrue() {
    return 1;
}

int WinThread::SetPriority(int level) {
    priority_ = level;
    if (!thread_) return static_cast<int>(win32::kErrorInvalidHandle);
    if (!thread_->SetPriority(OsPriorityOfLevel(level))) return static_cast<int>(win32::GetLastError());
    return 1;
}

void WinThread::RequestThreadStop() {
    std::lock_guard lock(stop_->mutex);
    stop_->stop.store(true, std::memory_order_release);
    stop_->requested.notify_all();
}

bool WinThread::StopRequested() const {
    return stop_->stop.load(std::memory_order_acquire);
}

bool WinThread::WaitForStopRequest(uint32_t milliseconds) {
    std::unique_lock lock(stop_->mutex);
    return stop_->requested.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                     [&] { return stop_->stop.load(std::memory_order_acquire); });
}

void WinThread::StopAndJoin() {
    if (!thread_) return;
    RequestThreadStop();
    if (thread_->IsCurrent()) {
        // A thread ending its own object cannot wait for itself: it is let go, and ends when its
        // body returns.
        thread_.reset();
        return;
    }
    // A thread never resumed had not ended either; it is released without running its body.
    // The OS form killed the thread after this message; here the thread is always joined.
    if (thread_->CancelStart() || thread_->Wait(kEndWaitMs) != win32::kWaitObject0)
        DebugPrintf("Thread will not exit.... killing thread\n");
    thread_->Join();
    thread_.reset();
}
