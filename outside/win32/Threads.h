// OS threads of the Windows kernel stand-in: suspended creation behind a start gate, resume, timed wait.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace win32 {

class Waitable;

// Results of waiting on an object, and the wait without time limit.
inline constexpr uint32_t kInfinite = 0xFFFFFFFFu;
inline constexpr uint32_t kWaitObject0 = 0x00000000u;
inline constexpr uint32_t kWaitAbandoned0 = 0x00000080u;
inline constexpr uint32_t kWaitTimeout = 0x00000102u;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// Result of a suspend-count call that failed.
inline constexpr uint32_t kSuspendCountFailed = 0xFFFFFFFFu;

// OS thread priorities.
inline constexpr int32_t kThreadPriorityIdle = -15;
inline constexpr int32_t kThreadPriorityLowest = -2;
inline constexpr int32_t kThreadPriorityBelowNormal = -1;
inline constexpr int32_t kThreadPriorityNormal = 0;
inline constexpr int32_t kThreadPriorityAboveNormal = 1;
inline constexpr int32_t kThreadPriorityHighest = 2;
inline constexpr int32_t kThreadPriorityTimeCritical = 15;

// Start routine of a thread; its result is the thread's exit code.
using ThreadStartRoutine = uint32_t (*)(void* argument);

// Exit code of a thread whose start routine ended by an exception.
inline constexpr uint32_t kExitCodeException = 0xFFFFFFFFu;

// A thread handle. The thread is created behind a gate with suspend count 1 and runs its start
// routine once the count drops to 0. A running thread cannot be suspended (POSIX has no safe
// form) and is never killed: it ends when its start routine returns.
class Thread {
public:
    // Creates a suspended thread (the C runtime's thread start with the suspended flag). The stack
    // is stackSizeBytes, rounded up to whole pages and at least 64 KiB; 0 means the default. On
    // failure answers null and sets the last error.
    static std::unique_ptr<Thread> CreateSuspended(ThreadStartRoutine start, void* argument,
                                                   uint32_t stackSizeBytes);

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // Closes the handle. A thread never resumed is released without running its start routine;
    // any other is left to end on its own (its state lives until then).
    ~Thread();

    // The thread identifier, unique in the process, fixed at creation.
    uint32_t Id() const { return id_; }

    // Before the start: raises the suspend count and answers the previous one. After the start:
    // answers kSuspendCountFailed with the last error kErrorNotSupported.
    uint32_t Suspend();
    // Lowers the suspend count (not below 0) and answers the previous one; the start routine
    // begins when the count reaches 0. A thread released without starting answers 0.
    uint32_t Resume();

    // Waits up to timeoutMs (kInfinite: no limit) for the thread to end; kWaitObject0 when it
    // has ended (also a thread released without starting), else kWaitTimeout.
    uint32_t Wait(uint32_t timeoutMs);
    // Releases a thread that was never resumed (suspend count above 0), so that it ends without
    // running its start routine. Answers true when it did so; false once the thread has been
    // resumed, even if its routine has not begun yet.
    bool CancelStart();
    // True when called on the thread itself.
    bool IsCurrent() const;
    // Waits without limit for the thread to end and reaps it. Idempotent; not from the thread itself.
    void Join();

    // The exit code once the thread has ended (the start routine's result).
    uint32_t ExitCode() const;

    // The thread's end as an object of WaitForEither (Waitable.h): signalled once the thread has
    // ended, as Wait sees it. Lives as long as this handle.
    Waitable& EndSignal();

    // Names the thread for the kernel (what a debugger, top or pthread_getname_np shows): the first
    // 15 bytes of the zero-terminated name. Call before the thread starts. False when the name is
    // null or the kernel refuses it.
    bool SetName(const char* name);

    // Stored and answered back; scheduling is left to the system. Answers true.
    bool SetPriority(int32_t osPriority);
    int32_t GetPriority() const;

    struct State; // shared between the handle and the thread

private:
    Thread(std::shared_ptr<State> state, uint32_t id);

    std::shared_ptr<State> state_;
    uint32_t id_;
    bool reaped_ = false; // joined or detached
};

// The calling thread's priority, stored as Thread::SetPriority stores it and never applied: on a
// thread made by Thread::CreateSuspended it is the value its handle reads and writes; any other
// thread keeps its own value, normal until set. Answers true.
int32_t GetCurrentThreadPriority();
bool SetCurrentThreadPriority(int32_t osPriority);

// Names the calling thread: the kernel keeps the first 15 bytes (what a debugger, top or
// pthread_getname_np shows) and CurrentThreadName answers the whole name. False for a null name.
bool SetCurrentThreadName(const char* name);
// The whole name last given by SetCurrentThreadName on this thread; empty when none was.
std::string CurrentThreadName();

// Blocks the calling thread for the given number of milliseconds; while SetTimedWaitsElapseForTesting
// is set it moves the clocks forward by them instead and returns at once.
void Sleep(uint32_t milliseconds);

// Gives the rest of the time slice to another ready thread. POSIX does not tell whether one
// ran; answers true when the processor was given up.
bool SwitchToThread();

} // namespace win32
