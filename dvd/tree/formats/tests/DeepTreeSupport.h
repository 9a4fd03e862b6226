// Test support for deep trees: an engine thread with a 1 MB stack (the engine threads' default) to run a
// body on, and a stream buffer that counts what is written and keeps nothing.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <streambuf>
#include <utility>

#include "dvd/platform/base/system/Threads.h"

namespace deeptree {

// Runs a body on an engine thread with a 1 MB stack and rethrows what it raised.
class OneMegabyteThread : public WinThread {
public:
    explicit OneMegabyteThread(std::function<void()> body)
        : WinThread(1, 1024 * 1024, 4), body_(std::move(body)) {}
    ~OneMegabyteThread() override { StopAndJoin(); }

    void RunToEnd() {
        std::future<void> done = done_.get_future();
        Resume();
        done.get();
    }

protected:
    void Run() override {
        try {
            body_();
            done_.set_value();
        } catch (...) {
            done_.set_exception(std::current_exception());
        }
    }

private:
    std::function<void()> body_;
    std::promise<void> done_;
};

inline void OnOneMegabyteStack(std::function<void()> body) {
    OneMegabyteThread thread(std::move(body));
    thread.RunToEnd();
}

// Counts the bytes written to it and keeps none.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    int overflow(int c) override {
        if (c != traits_type::eof()) ++count;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

} // namespace deeptree
