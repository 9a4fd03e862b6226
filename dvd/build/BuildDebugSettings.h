// The switches of a build's diagnostics: log level, debug channels and plan dump switches, with defaults.
#pragma once

#include <cstdint>

// Debug channels 0 to 67 and plan dump kinds 0 to 15 that the record switches.
inline constexpr int kBuildDebugChannels = 68;
inline constexpr int kBuildPlanChoices = 16;

// A plain record built on the stack wherever the diagnostics are armed; nothing reads it from a file, so a
// build runs with these defaults: build-log level 1, every debug channel and plan dump off.
struct BuildDebugSettings {
    int32_t TicksPerMinute = 0; // not read by the back end
    // Maximum level of the build log; 0 turns it off. A line of level L is written when it is at least L.
    int32_t LogLevel = 1;
    // One byte per debug channel; a channel is on when its byte is not 0.
    uint8_t DebugChoices[kBuildDebugChannels] = {};
    // One byte per plan dump kind; a kind is on when its byte is not 0.
    uint8_t PlanChoices[kBuildPlanChoices] = {};
    bool WriteToImage = false; // not read by the back end
};
