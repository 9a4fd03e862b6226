// What one encoding pass of the codec holds between begin pass and end pass: the encoder
// library's encoding calls and instance, the output, index and statistics streams, the chapter
// table and the frame counter.
#pragma once

#include <cstdint>
#include <string>

#include "outside/vivezudadev/EncoderLibrary.h"

namespace gildane {

struct EncodingCalls {
    vivezudadev::CreateFunction create = nullptr;
    vivezudadev::InitFunction init = nullptr;
    vivezudadev::EncodeFunction encode = nullptr;
    vivezudadev::FinishFunction finish = nullptr;
    vivezudadev::FreeFunction free = nullptr;
};

// False, with calls cleared, when the module (a win32 HMODULE) lacks one of the ordinals.
bool LoadEncodingCalls(void* module, EncodingCalls* calls);

// Chapter table capacity when marks are found automatically; the chapter count holds this value
// when no automatic marks are to be added.
inline constexpr uint32_t kAutomaticChapters = 100000;

struct EncodingPass {
    EncodingCalls calls;
    vivezudadev::EncoderInstance* instance = nullptr;
    vivezudadev::bufstream* main = nullptr;
    vivezudadev::bufstream* indexFile = nullptr;
    vivezudadev::bufstream* indexing = nullptr;
    // Lives from begin pass 1 to end pass 2.
    vivezudadev::bufstream* statistics = nullptr;
    std::string statisticsPath;
    // From the Memory Service; ends with an entry of frame kChapterEnd.
    vivezudadev::ChapterEntry* chapters = nullptr;
    uint32_t chapterCount = kAutomaticChapters;
    uint32_t frameCounter = 0;
    float frameRate = 25.0f;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fourcc = vivezudadev::FourCC("BGR4");
};

// The frame number of a time code at rate frames per second, as the pass converts the start
// frame: milliseconds and clock times rounded, 100-ns units truncated, frames as they are.
uint32_t PassFrame(const uint32_t (&values)[4], uint32_t form, float rate);

// text with its first "%x" replaced by code in lower-case hexadecimal; other text unchanged.
std::string FormatCode(const char* text, uint32_t code);

// The statistics path: folder (a backslash added when it lacks one), "1" and the output file's
// name without its folder and last extension.
std::string StatisticsPath(const std::string& folder, const std::string& output);

// The pixel format of an input colour space; 0 for a code the encoder does not take.
uint32_t FourCCOfColourSpace(uint32_t colourSpace);

} // namespace gildane
