// The effect's host commands: about text, global and sequence set-up, the three parameters, render
// (under one lock for every instance of the process) and the control panel's events.
#pragma once

#include <cstdint>

#include "outside/jostrum/Effect.h"

namespace stabiliser {

// The parameter list: the input layer, the panel, the two sliders.
inline constexpr int32_t kParamInput = 0;
inline constexpr int32_t kParamControls = 1;
inline constexpr int32_t kParamSmoothness = 2;
inline constexpr int32_t kParamMaxCorrection = 3;
inline constexpr int32_t kParamCount = 4;

// Word 0 of the sequence block once the engine has stored its state behind it.
inline constexpr uint32_t kStateMarker = 0x3AC9F20B;

inline constexpr uint32_t kEffectVersion = 0x80600;
inline constexpr int32_t kGlobalFlags = 0x8003; // keep open, frames at other times, custom interface
inline constexpr int32_t kGlobalFlags2 = -9;

// The sequence block's size for the host's total time: 16 + 20 x total + 64008 bytes, 16 + 100000
// for a total of 0; 0 (no block can be had) for a negative total.
uint64_t SequenceBlockSize(int32_t totalTime);

// The draft render's source rectangle along one axis of the output extent: near + far x m and
// far - far x m, truncated, with m = Max Correction x 0.01 in single precision.
struct CropAxis {
    int32_t nearEdge;
    int32_t farEdge;
};
CropAxis DraftCrop(int32_t nearEdge, int32_t farEdge, int32_t maxCorrection);

// Runs one command: 0 success, the host's error passed on, 4 when memory ran out, 1 for any other
// failure; no exception leaves.
jostrum::ErrorCode RunCommand(int32_t command, jostrum::InputRecord* in, jostrum::OutputRecord* out,
                              jostrum::ParamDef* params[], jostrum::World* output, void* extra) noexcept;

} // namespace stabiliser
