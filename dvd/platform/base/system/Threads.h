// Engine threads: the abstract thread, its OS implementation and the class engine threads derive from.
#pragma once

#include <cstdint>
#include <memory>

namespace win32 {
class Thread;
} // namespace win32

// A thread whose body is Run. Virtual operations keep this order; derived thread classes add
// theirs after Run.
class BaseThread {
public:
    BaseThread() = default;
    BaseThread(const BaseThread&) = delete;
    BaseThread& operator=(const BaseThread&) = delete;
    virtual ~BaseThread();

    // Answers the previous suspend count.
    virtual int Suspend() = 0;
    // Answers the previous suspend count.
    virtual int Resume() = 0;
    virtual void EmptyHook() = 0;
    virtual int AlwaysTrue() = 0;
    // The level last given to SetPriority (2, normal, before any).
    virtual int GetPriority();
    // Stores the level and answers it.
    virtual int SetPriority(int level);

protected:
    // The thread body; called once, on the new thread.
    virtual void Run() = 0;

    int32_t priority_ = 2; // priority level, the last value given to SetPriority
};

// A thread over the OS thread stand-in. It is created suspended; the creator finishes
// constructing its own class and then calls Resume, so the body may use members of the most
// derived class. A thread destroyed before Resume never runs Run.
//
// Ending a thread is cooperative: destruction (StopAndJoin) requests a stop, waits up to 100 ms,
// writes "Thread will not exit.... killing thread\n" to standard output when the thread has not
// ended by then, and joins it; the thread is never killed. A body that loops without end must
// poll StopRequested (or sleep through WaitForStopRequest) and return once a stop is requested.
//
// Derived classes: the base destructor runs after the derived members are gone. A derived class
// whose Run uses its own members must call StopAndJoin first thing in its own destructor, so the
// body has ended before those members are destroyed.
class WinThread : public BaseThread {
public:
    // unusedA and unusedC are accepted and ignored (the engine passes 1 and 4). stackSizeBytes is
    // the new thread's stack size, 0 for the default. Throws KV_X 'OSer' with the OS error code
    // when the thread cannot be created.
    WinThread(int32_t unusedA, uint32_t stackSizeBytes, int32_t unusedC);
    ~WinThread() override;

    // Before the first Resume this raises the suspend count. Once the body has started the
    // thread cannot be suspended here: throws KV_X 'OSer' (not supported).
    int Suspend() override;
    // Lowers the suspend count; the body starts when it reaches 0. Throws KV_X 'OSer' when the
    // thread has already been stopped.
    int Resume() override;
    void EmptyHook() override;
    // Answers 1.
    int AlwaysTrue() override;
    // Stores the level, then sets the OS thread priority it maps to (0 idle, 1 below normal,
    // 2 normal, 3 above normal, 4 highest, 5 time critical, any other value normal). Answers
    // nonzero on success, the OS error code on failure; never throws.
    int SetPriority(int level) override;

    // The OS thread identifier, fixed at construction.
    uint32_t ThreadId() const { return threadId_; }

    // Asks the body to return; any thread may call it, any number of times.
    void RequestThreadStop();
    // True once a stop has been requested; bodies poll it.
    bool StopRequested() const;
    // Sleeps up to the given milliseconds, waking early when a stop is requested; answers
    // StopRequested. For bodies that pause between rounds of work.
    bool WaitForStopRequest(uint32_t milliseconds);

    // Requests a stop, waits up to 100 ms for the thread to end, writes the message above when it
    // has not, then joins it. A thread never resumed is released without running Run (the message
    // is still written, since it had not ended). Idempotent; must not be called from the thread
    // itself.
    void StopAndJoin();

private:
    struct StopSignal;
    static uint32_t StartRoutine(void* argument);

    std::unique_ptr<win32::Thread> thread_; // the OS thread handle; null once joined
    uint32_t threadId_ = 0;                 // the OS thread identifier
    std::unique_ptr<StopSignal> stop_;      // the cooperative stop request
};

// The thread class the engine names; every engine thread derives from it, is constructed with
// (1, 0, 4), started suspended and resumed by its creator.
class TesmarThread : public WinThread {
public:
    TesmarThread(int32_t unusedA, uint32_t stackSizeBytes, int32_t unusedC)
        : WinThread(unusedA, stackSizeBytes, unusedC) {}
};
