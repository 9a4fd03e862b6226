// Test helpers of the title framework: counted test objects over each lock kind, a watchdog that fails
// a stuck test instead of letting it hang, and forked children for tests of process-wide state.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "title/framework/MutexThreadSafe.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"

namespace framework_testing {

using Lumaret::LockToken;
using Lumaret::Implementation::MutexThreadSafe;
using Lumaret::Implementation::NotThreadSafe;
using Lumaret::Implementation::TransactionSafety_base;

// The interfaces of an object, as callers reach them.
template <class Object> Lumaret::ThreadSafetyRead& ReadSide(Object& object) {
    return static_cast<Lumaret::ThreadSafetyRead&>(object);
}
template <class Object> Lumaret::ThreadSafetyWrite& WriteSide(Object& object) {
    return static_cast<Lumaret::ThreadSafetyWrite&>(object);
}
template <class Object> Lumaret::ThreadSafetyExclusive& ExclusiveSide(Object& object) {
    return static_cast<Lumaret::ThreadSafetyExclusive&>(object);
}
template <class Object> Lumaret::Implementation::ThreadSafetyInternal& InternalSide(Object& object) {
    return static_cast<Lumaret::Implementation::ThreadSafetyInternal&>(object);
}

// A counted object with mutex locks.
class MutexObject : public Lumaret::Implementation::ReferenceCount, public MutexThreadSafe {
public:
    MutexObject() : ReferenceCount("MutexObject") {}
};

// A counted object with transaction safety over the policy.
template <class Policy>
class TransactionObject : public Lumaret::Implementation::ReferenceCount,
                          public TransactionSafety_base<Policy> {
public:
    TransactionObject() : ReferenceCount("TransactionObject") {}
};

// Aborts the program, naming the test's step, when it is still armed after the limit: a deadlock fails
// the run instead of hanging it. Disarmed by its destructor.
class Watchdog {
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(60))
        : thread_([this, what, limit] {
              std::unique_lock lock(mutex_);
              if (!disarmed_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: %s did not finish: deadlock\n", what);
                  std::abort();
              }
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        disarmed_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread thread_;
};

// How a child ends once its body has run: at once (nothing of the process's end runs), or through
// exit(), which runs the static destructors and exit handlers as a program's end does.
enum class ChildEnd { kImmediate, kNormalExit };

// Runs body in a forked child of this test process and expects it to end with status 0: its checks
// report in the child's output, and any failure makes the status 1. The process-wide deferred task
// manager and thread registry are made only in children, so each child starts without them. A child
// still running after 60 s is ended by its alarm, which fails the test instead of hanging it.
inline void InChild(const std::function<void()>& body, ChildEnd end = ChildEnd::kImmediate) {
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        alarm(60);
        body();
        std::fflush(nullptr);
        const int status = ::testing::Test::HasFailure() ? 1 : 0;
        if (end == ChildEnd::kNormalExit) std::exit(status);
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
        ADD_FAILURE() << "the child was ended by signal " << WTERMSIG(status)
                      << (WTERMSIG(status) == SIGALRM ? " (its watchdog: it hung)" : "");
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child ended with status " << WEXITSTATUS(status);
    }
}

} // namespace framework_testing
