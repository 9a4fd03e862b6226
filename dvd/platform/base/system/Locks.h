// Locks of the engine: spin-lock guards over static words, mutexes, semaphores and critical sections.
#pragma once

#include <cstdint>
#include <memory>

namespace win32 {
class Mutex;
class Semaphore;
class CriticalSection;
} // namespace win32

// A scope guard over a process-wide 32-bit lock word (0 free, 1 held). A zeroed static word is a
// ready lock: it needs no OS object and no initialisation order. Every access to the word goes
// through Lock and Release, which are atomic. Not recursive and no owner: one thread must never
// nest two guards on one word. The base class holds nothing and takes nothing.
class BaseSpinLock {
public:
    BaseSpinLock() = default;
    BaseSpinLock(const BaseSpinLock&) = delete;
    BaseSpinLock& operator=(const BaseSpinLock&) = delete;
    // Forgets the held word without releasing it.
    virtual ~BaseSpinLock();

    // Forgets the held word without releasing it.
    virtual void Unlock();
    // No effect; answers 0.
    virtual int Lock(int32_t* word);
    // No effect; answers 0.
    virtual int Release(int32_t* word);

protected:
    int32_t* heldWord_ = nullptr; // the word this guard holds, null when none
};

class WinSpinLock : public BaseSpinLock {
public:
    // A guard that holds nothing; its destruction touches no word.
    WinSpinLock() = default;
    // Takes the word (sleeping 1 ms between attempts until it is free) and holds it until the
    // guard is destroyed or unlocked, also when the scope is left by an exception.
    explicit WinSpinLock(int32_t* word);
    ~WinSpinLock() override;

    // When a word is held, releases it and forgets it; otherwise nothing.
    void Unlock() override;
    // Waits until the word was free and leaves it set to 1; answers the old value (always 0 on
    // return). Does not record the word in the guard.
    int Lock(int32_t* word) override;
    // Sets the word to 0 atomically and answers the old value.
    int Release(int32_t* word) override;
};

class BaseMutex {
public:
    BaseMutex() = default;
    BaseMutex(const BaseMutex&) = delete;
    BaseMutex& operator=(const BaseMutex&) = delete;
    virtual ~BaseMutex();

    virtual int Lock() = 0;
    virtual int Unlock() = 0;
};

// A recursive, owner-checked mutex: each Lock by the owning thread must be matched by an Unlock.
class WinMutex : public BaseMutex {
public:
    // Creates an unnamed mutex that nobody owns. Throws KV_X 'KVer' 1 when it cannot be created.
    WinMutex();
    ~WinMutex() override;

    // Waits without time limit; answers the wait result (0 when acquired).
    int Lock() override;
    // Releases one level of ownership; nonzero on success, 0 when the caller does not own it.
    int Unlock() override;

private:
    std::unique_ptr<win32::Mutex> mutex_; // the OS mutex handle
};

class TesmarMutex : public WinMutex {
public:
    TesmarMutex() = default;
};

class BaseSemaphore {
public:
    BaseSemaphore() = default;
    BaseSemaphore(const BaseSemaphore&) = delete;
    BaseSemaphore& operator=(const BaseSemaphore&) = delete;
    virtual ~BaseSemaphore();

    virtual int Signal() = 0;
    virtual int Wait() = 0;
};

// A semaphore whose count never exceeds 1: several signals before a wait wake one wait. Used as
// a wake-up signal between threads.
class WinSemaphore : public BaseSemaphore {
public:
    // Creates an unnamed semaphore with the given initial count (0 or 1) and a maximum count of 1.
    // Throws KV_X 'KVer' 1 when it cannot be created (also for a count outside 0..1).
    explicit WinSemaphore(int32_t initialCount);
    ~WinSemaphore() override;

    // Adds 1; nonzero on success. When the count is already 1 it fails, answers 0 and changes
    // nothing.
    int Signal() override;
    // Waits without time limit; 1 when the semaphore was acquired, 0 for any other wait result.
    int Wait() override;

private:
    std::unique_ptr<win32::Semaphore> semaphore_; // the OS semaphore handle
};

class TesmarSemaphore : public WinSemaphore {
public:
    explicit TesmarSemaphore(int32_t initialCount) : WinSemaphore(initialCount) {}
};

class BaseCriticalSection {
public:
    BaseCriticalSection() = default;
    BaseCriticalSection(const BaseCriticalSection&) = delete;
    BaseCriticalSection& operator=(const BaseCriticalSection&) = delete;
    virtual ~BaseCriticalSection();
};

// A critical section, recursive for the owning thread. The engine enters it only through
// TesmarAutoCriticalSection.
class WinCriticalSection : public BaseCriticalSection {
public:
    WinCriticalSection();
    ~WinCriticalSection() override;

    // Blocks until the calling thread owns the section; recursive for the owner.
    void Enter();
    // Leaves one level of ownership; only the owning thread may call it.
    void Leave();

private:
    std::unique_ptr<win32::CriticalSection> section_; // the OS critical-section record
};

class TesmarCriticalSection : public WinCriticalSection {
public:
    TesmarCriticalSection() = default;
};

// Enters a critical section for the life of the guard. A null section is neither entered nor left.
class TesmarAutoCriticalSection {
public:
    explicit TesmarAutoCriticalSection(TesmarCriticalSection* section);
    TesmarAutoCriticalSection(const TesmarAutoCriticalSection&) = delete;
    TesmarAutoCriticalSection& operator=(const TesmarAutoCriticalSection&) = delete;
    ~TesmarAutoCriticalSection();

private:
    TesmarCriticalSection* section_; // the section entered, null when none
};
