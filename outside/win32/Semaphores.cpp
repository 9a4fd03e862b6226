// Named semaphores over a shared block: a process-shared robust mutex and condition variable guard
// the count, in a named file mapping whose handle counting gives the name its lifetime.
#include "outside/win32/Semaphores.h"

#include "outside/win32/FileMapping.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/KernelObjects.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>

namespace win32 {

namespace {

// The shared block. `state` says whether the mutex and condition are set up: 0 not yet, 1 being
// set up by the first process that got there, 2 ready. Only this code reads it, on this machine.
struct SharedSemaphore {
    std::atomic<uint32_t> state;
    int32_t count;
    int32_t maximum;
    pthread_mutex_t mutex;
    pthread_cond_t changed;
};

// Semaphores are kept apart from mappings of the same name.
std::string MappingName(const char* name) {
    return std::string("Semaphore\\") + name;
}

// Locks the shared mutex; a holder that died leaves it consistent again (the count is a plain
// number, whole at every moment).
bool Lock(SharedSemaphore& shared) {
    const int result = pthread_mutex_lock(&shared.mutex);
    if (result == EOWNERDEAD) pthread_mutex_consistent(&shared.mutex);
    return result == 0 || result == EOWNERDEAD;
}

class SemaphoreObject : public detail::SelfWaitingObject {
public:
    SemaphoreObject(Handle mapping, SharedSemaphore* shared) : mapping_(mapping), shared_(shared) {}
    ~SemaphoreObject() override {
        UnmapViewOfFile(shared_);
        CloseHandle(mapping_);
    }

    uint32_t WaitFor(uint32_t timeoutMs) override {
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += timeoutMs / 1000;
        deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            ++deadline.tv_sec;
            deadline.tv_nsec -= 1000000000L;
        }
        if (!Lock(*shared_)) {
            SetLastError(kErrorInvalidHandle);
            return kWaitFailed;
        }
        uint32_t answer = kWaitObject0;
        while (shared_->count == 0) {
            if (timeoutMs == 0) {
                answer = kWaitTimeout;
                break;
            }
            const int result = timeoutMs == kInfinite
                                   ? pthread_cond_wait(&shared_->changed, &shared_->mutex)
                                   : pthread_cond_timedwait(&shared_->changed, &shared_->mutex, &deadline);
            if (result == EOWNERDEAD) pthread_mutex_consistent(&shared_->mutex);
            if (result == ETIMEDOUT && shared_->count == 0) {
                answer = kWaitTimeout;
                break;
            }
        }
        if (answer == kWaitObject0) --shared_->count;
        pthread_mutex_unlock(&shared_->mutex);
        return answer;
    }

    bool Release(int32_t releaseCount, int32_t* previousCount) {
        if (!Lock(*shared_)) {
            SetLastError(kErrorInvalidHandle);
            return false;
        }
        const int32_t before = shared_->count;
        const bool fits = releaseCount <= shared_->maximum - before;
        if (fits) {
            shared_->count += releaseCount;
            pthread_cond_broadcast(&shared_->changed);
        }
        pthread_mutex_unlock(&shared_->mutex);
        if (!fits) {
            SetLastError(kErrorTooManyPosts);
            return false;
        }
        if (previousCount != nullptr) *previousCount = before;
        return true;
    }

private:
    Handle mapping_;
    SharedSemaphore* shared_;
};

// The process that made the block sets it up; the others wait until it is ready. False when it never
// gets ready (its maker ended between making and setting up).
bool SetUp(SharedSemaphore& shared, int32_t initialCount, int32_t maximumCount, bool made) {
    uint32_t expected = 0;
    if (made && shared.state.compare_exchange_strong(expected, 1)) {
        pthread_mutexattr_t mutexAttributes;
        pthread_mutexattr_init(&mutexAttributes);
        pthread_mutexattr_setpshared(&mutexAttributes, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&mutexAttributes, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(&shared.mutex, &mutexAttributes);
        pthread_mutexattr_destroy(&mutexAttributes);
        pthread_condattr_t conditionAttributes;
        pthread_condattr_init(&conditionAttributes);
        pthread_condattr_setpshared(&conditionAttributes, PTHREAD_PROCESS_SHARED);
        pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
        pthread_cond_init(&shared.changed, &conditionAttributes);
        pthread_condattr_destroy(&conditionAttributes);
        shared.count = initialCount;
        shared.maximum = maximumCount;
        shared.state.store(2);
        return true;
    }
    // Setting up takes the maker microseconds; a block that stays unready this long never will be.
    for (int tries = 0; tries < 1000000; ++tries) {
        if (shared.state.load() == 2) return true;
        std::this_thread::yield();
    }
    return false;
}

Handle Adopt(Handle mapping, int32_t initialCount, int32_t maximumCount, bool made) {
    auto* shared = static_cast<SharedSemaphore*>(MapViewOfFile(mapping, kFileMapAllAccess, 0, 0, 0));
    if (shared == nullptr) {
        CloseHandle(mapping);
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    if (!SetUp(*shared, initialCount, maximumCount, made)) {
        UnmapViewOfFile(shared);
        CloseHandle(mapping);
        SetLastError(kErrorAccessDenied);
        return nullptr;
    }
    Handle handle = detail::AddObject(std::make_shared<SemaphoreObject>(mapping, shared));
    if (handle == nullptr) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    SetLastError(made ? kErrorSuccess : kErrorAlreadyExists);
    return handle;
}

} // namespace

Handle CreateSemaphoreA(const void*, int32_t initialCount, int32_t maximumCount, const char* name) {
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    const bool named = name != nullptr && *name != '\0';
    Handle mapping = CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0,
                                        sizeof(SharedSemaphore), named ? MappingName(name).c_str() : nullptr);
    if (mapping == nullptr) return nullptr;
    const bool made = GetLastError() != kErrorAlreadyExists;
    return Adopt(mapping, initialCount, maximumCount, made);
}

Handle OpenSemaphoreA(uint32_t, bool, const char* name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(kErrorFileNotFound);
        return nullptr;
    }
    Handle mapping = OpenFileMappingA(kFileMapAllAccess, false, MappingName(name).c_str());
    if (mapping == nullptr) return nullptr;
    return Adopt(mapping, 0, 1, false);
}

bool ReleaseSemaphore(Handle semaphore, int32_t releaseCount, int32_t* previousCount) {
    if (releaseCount < 1) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const auto object = detail::FindObjectAs<SemaphoreObject>(semaphore);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    return object->Release(releaseCount, previousCount);
}

} // namespace win32
