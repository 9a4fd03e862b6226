// Engine locks over the synchronisation stand-in: spin guards, mutexes, semaphores, critical sections.
#include "dvd/platform/base/system/Locks.h"

#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"

#include <new>

BaseSpinLock::~BaseSpinLock() {
    heldWord_ = nullptr;
}

void BaseSpinLock::Unlock() {
    heldWord_ = nullptr;
}

int BaseSpinLock::Lock(int32_t* /*word*/) {
    return 0;
}

int BaseSpinLock::Release(int32_t* /*word*/) {
    return 0;
}

// A null word is taken as nothing to hold.
WinSpinLock::WinSpinLock(int32_t* word) {
    if (word == nullptr) return;
    WinSpinLock::Lock(word);
    heldWord_ = word;
}

WinSpinLock::~WinSpinLock() {
    WinSpinLock::Unlock();
}

void WinSpinLock::Unlock() {
    if (heldWord_ == nullptr) return;
    WinSpinLock::Release(heldWord_);
    heldWord_ = nullptr;
}

int WinSpinLock::Lock(int32_t* word) {
    if (word == nullptr) return 0;
    int32_t previous;
    // Sleeping rather than spinning: the sections guarded are short but the holder may be
    // descheduled.
    while ((previous = win32::InterlockedExchange(word, 1)) == 1) win32::Sleep(1);
    return previous;
}

int WinSpinLock::Release(int32_t* word) {
    if (word == nullptr) return 0;
    return win32::InterlockedExchange(word, 0);
}

BaseMutex::~BaseMutex() = default;

WinMutex::WinMutex() : mutex_(win32::CreateMutex()) {
    if (!mutex_) ThrowKVErr(kErrOutOfMemory);
}

WinMutex::~WinMutex() = default;

int WinMutex::Lock() {
    return static_cast<int>(mutex_->Wait(win32::kInfinite));
}

int WinMutex::Unlock() {
    return mutex_->Release() ? 1 : 0;
}

BaseSemaphore::~BaseSemaphore() = default;

WinSemaphore::WinSemaphore(int32_t initialCount) : semaphore_(win32::CreateSemaphore(initialCount, 1)) {
    if (!semaphore_) ThrowKVErr(kErrOutOfMemory);
}

WinSemaphore::~WinSemaphore() = default;

int WinSemaphore::Signal() {
    return semaphore_->Release(1, nullptr) ? 1 : 0;
}

int WinSemaphore::Wait() {
    const uint32_t result = semaphore_->Wait(win32::kInfinite);
    return result == win32::kWaitObject0 || result == win32::kWaitAbandoned0 ? 1 : 0;
}

BaseCriticalSection::~BaseCriticalSection() = default;

WinCriticalSection::WinCriticalSection() {
    try {
        section_ = std::make_unique<win32::CriticalSection>();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
}

WinCriticalSection::~WinCriticalSection() = default;

void WinCriticalSection::Enter() {
    section_->Enter();
}

void WinCriticalSection::Leave() {
    section_->Leave();
}

TesmarAutoCriticalSection::TesmarAutoCriticalSection(TesmarCriticalSection* section) : section_(section) {
    if (section_ != nullptr) section_->Enter();
}

TesmarAutoCriticalSection::~TesmarAutoCriticalSection() {
    if (section_ != nullptr) section_->Leave();
}
