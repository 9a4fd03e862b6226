// Test helper of the image cache library: waiting until another thread queues for a lock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "title/imagecache/ReaderWriterLock.h"

namespace imagecache_testing {

// Returns once another thread holds the lock's gate, that is, waits in the lock as a newcomer.
inline void WaitUntilQueued(imagecache::ReaderWriterLock& lock) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (morlane::SysWaitForObject(lock.GateForTesting(), 0) == morlane::kSysWaitSignalled) {
        morlane::SysReleaseSemaphore(lock.GateForTesting(), 1, nullptr);
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "no thread came to wait";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace imagecache_testing
