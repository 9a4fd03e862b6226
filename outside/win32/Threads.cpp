// OS threads of the Windows kernel stand-in over pthreads, with a start gate for suspended creation.
#include "outside/win32/Threads.h"

#include "outside/win32/Clock.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Waitable.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace win32 {

struct Thread::State : Waitable {
    enum class Phase { Gated, Running, Ended };

    uint32_t TryTake() override {
        std::lock_guard lock(mutex);
        return phase == Phase::Ended ? kWaitObject0 : kWaitTimeout;
    }
    // Under mutex: the end wakes the single and the two-object waits.
    void EndLocked() {
        phase = Phase::Ended;
        changed.notify_all();
        NotifyWatchers();
    }

    ThreadStartRoutine start = nullptr;
    void* argument = nullptr;
    pthread_t handle{};

    std::mutex mutex;
    std::condition_variable changed;
    Phase phase = Phase::Gated;
    bool cancelled = false; // released from the gate without running the start routine
    uint32_t suspendCount = 1;
    uint32_t exitCode = 0;
    int32_t priority = kThreadPriorityNormal;
};

namespace {

constexpr uint32_t kMinimumStackBytes = 64 * 1024;

// The state of the thread stand-in running on this OS thread; null on any other thread.
thread_local Thread::State* t_ownState = nullptr;
// The priority of a thread the stand-in did not make.
thread_local int32_t t_foreignPriority = kThreadPriorityNormal;

std::atomic<uint32_t> g_nextThreadId{4};

// What a failed thread creation reports: the thread stand-in only sees EINVAL, EAGAIN and ENOMEM.
uint32_t ThreadErrorFromErrno(int error) {
    switch (error) {
    case EINVAL:
        return kErrorInvalidParameter;
    case EAGAIN:
    case ENOMEM:
    default:
        return kErrorNotEnoughMemory;
    }
}

// Bytes of static thread-local storage of every loaded module. The C library carves a new thread's
// static TLS out of the stack it is given, while a Windows thread keeps its TLS elsewhere; a sanitizer
// runtime keeps a large per-thread state there. Added to the requested size, so that the body gets
// the stack it asked for.
size_t StaticTlsBytes() {
    static const size_t bytes = [] {
        size_t total = 0;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                for (int i = 0; i < info->dlpi_phnum; ++i)
                    if (info->dlpi_phdr[i].p_type == PT_TLS)
                        *static_cast<size_t*>(data) +=
                            info->dlpi_phdr[i].p_memsz + info->dlpi_phdr[i].p_align;
                return 0;
            },
            &total);
        return total;
    }();
    return bytes;
}

size_t StackBytesFor(uint32_t requested) {
    size_t bytes = (requested < kMinimumStackBytes ? kMinimumStackBytes : requested) + StaticTlsBytes();
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pageBytes = page > 0 ? static_cast<size_t>(page) : 4096;
    return (bytes + pageBytes - 1) / pageBytes * pageBytes;
}

void* Trampoline(void* raw) {
    // The thread owns one reference to the shared state for its whole life.
    std::unique_ptr<std::shared_ptr<Thread::State>> holder(static_cast<std::shared_ptr<Thread::State>*>(raw));
    Thread::State& state = **holder;
    t_ownState = &state;
    {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.cancelled || state.suspendCount == 0; });
        if (state.cancelled) {
            state.EndLocked();
            return nullptr;
        }
        state.phase = Thread::State::Phase::Running;
        state.changed.notify_all();
    }
    uint32_t exitCode = kExitCodeException;
    try {
        exitCode = state.start(state.argument);
    } catch (...) {
        // An exception may not cross the thread's start; the thread ends with the exception code.
    }
    std::lock_guard lock(state.mutex);
    state.exitCode = exitCode;
    state.EndLocked();
    return nullptr;
}

} // namespace

std::unique_ptr<Thread> Thread::CreateSuspended(ThreadStartRoutine start, void* argument,
                                                uint32_t stackSizeBytes) {
    if (start == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    std::shared_ptr<State> state;
    std::unique_ptr<Thread> thread;
    std::unique_ptr<std::shared_ptr<State>> threadReference;
    try {
        state = std::make_shared<State>();
        state->start = start;
        state->argument = argument;
        thread.reset(new Thread(state, g_nextThreadId.fetch_add(4, std::memory_order_relaxed)));
        threadReference = std::make_unique<std::shared_ptr<State>>(state);
    } catch (const std::bad_alloc&) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }

    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0 && stackSizeBytes != 0)
        error = pthread_attr_setstacksize(&attributes, StackBytesFor(stackSizeBytes));
    if (error == 0) error = pthread_create(&state->handle, &attributes, Trampoline, threadReference.get());
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        thread->reaped_ = true; // there is no OS thread to join
        SetLastError(ThreadErrorFromErrno(error));
        return nullptr;
    }
    threadReference.release(); // the new thread owns it now
    return thread;
}

Thread::Thread(std::shared_ptr<State> state, uint32_t id) : state_(std::move(state)), id_(id) {}

Thread::~Thread() {
    if (reaped_) return;
    CancelStart();
    pthread_detach(state_->handle);
}

uint32_t Thread::Suspend() {
    std::lock_guard lock(state_->mutex);
    if (state_->phase != State::Phase::Gated || state_->cancelled) {
        SetLastError(kErrorNotSupported);
        return kSuspendCountFailed;
    }
    return state_->suspendCount++;
}

uint32_t Thread::Resume() {
    std::lock_guard lock(state_->mutex);
    if (state_->phase != State::Phase::Gated || state_->cancelled) return 0;
    const uint32_t previous = state_->suspendCount;
    if (previous > 0 && --state_->suspendCount == 0) state_->changed.notify_all();
    return previous;
}

uint32_t Thread::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(state_->mutex);
    auto ended = [&] { return state_->phase == State::Phase::Ended; };
    if (timeoutMs == kInfinite) {
        state_->changed.wait(lock, ended);
        return kWaitObject0;
    }
    return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended) ? kWaitObject0
                                                                                       : kWaitTimeout;
}

bool Thread::CancelStart() {
    std::lock_guard lock(state_->mutex);
    if (state_->phase != State::Phase::Gated || state_->suspendCount == 0) return false;
    state_->cancelled = true;
    state_->changed.notify_all();
    return true;
}

bool Thread::IsCurrent() const {
    return pthread_equal(pthread_self(), state_->handle) != 0;
}

void Thread::Join() {
    if (reaped_) return;
    pthread_join(state_->handle, nullptr);
    reaped_ = true;
}

uint32_t Thread::ExitCode() const {
    std::lock_guard lock(state_->mutex);
    return state_->exitCode;
}

Waitable& Thread::EndSignal() {
    return *state_;
}

bool Thread::SetName(const char* name) {
    if (name == nullptr) return false;
    char shortName[16] = {}; // the kernel keeps 15 bytes and the terminator
    std::memcpy(shortName, name, strnlen(name, sizeof shortName - 1));
    return pthread_setname_np(state_->handle, shortName) == 0;
}

namespace {
thread_local std::string t_threadName;
} // namespace

bool SetCurrentThreadName(const char* name) {
    if (name == nullptr) return false;
    t_threadName = name;
    char shortName[16] = {};
    std::memcpy(shortName, name, strnlen(name, sizeof shortName - 1));
    pthread_setname_np(pthread_self(), shortName);
    return true;
}

std::string CurrentThreadName() {
    return t_threadName;
}

bool Thread::SetPriority(int32_t osPriority) {
    std::lock_guard lock(state_->mutex);
    state_->priority = osPriority;
    return true;
}

int32_t Thread::GetPriority() const {
    std::lock_guard lock(state_->mutex);
    return state_->priority;
}

int32_t GetCurrentThreadPriority() {
    if (t_ownState == nullptr) return t_foreignPriority;
    std::lock_guard lock(t_ownState->mutex);
    return t_ownState->priority;
}

bool SetCurrentThreadPriority(int32_t osPriority) {
    if (t_ownState == nullptr) {
        t_foreignPriority = osPriority;
        return true;
    }
    std::lock_guard lock(t_ownState->mutex);
    t_ownState->priority = osPriority;
    return true;
}

void Sleep(uint32_t milliseconds) {
    // A sleep is a wait that nothing ends early: while timed waits elapse at once, so does it.
    if (ElapseTimedWait(milliseconds)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool SwitchToThread() {
    return sched_yield() == 0;
}

} // namespace win32
