// Test helper: what the engine writes to its debug output (DebugOutput.h) between Start and Take,
// gathered by a sink of its own in place of whatever sink was installed.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "dvd/tree/diagnostics/DebugOutput.h"

namespace debugcapture {

struct State {
    std::mutex mutex;
    std::string text;
    DebugOutputSink previous = nullptr;
};

inline State& Captured() {
    static State state;
    return state;
}

inline void Gather(const char* text) {
    State& state = Captured();
    std::lock_guard lock(state.mutex);
    state.text += text;
}

// Starts gathering (what was gathered before is dropped).
inline void Start() {
    State& state = Captured();
    {
        std::lock_guard lock(state.mutex);
        state.text.clear();
    }
    state.previous = SetDebugOutputSink(&Gather);
}

// The text gathered so far; gathering goes on.
inline std::string Peek() {
    State& state = Captured();
    std::lock_guard lock(state.mutex);
    return state.text;
}

// Stops gathering, puts the previous sink back and answers the text.
inline std::string Take() {
    State& state = Captured();
    SetDebugOutputSink(state.previous);
    std::lock_guard lock(state.mutex);
    return std::exchange(state.text, std::string());
}

} // namespace debugcapture
