// One control of an effect's editor window as the skin describes it.
#pragma once

#include <cstdint>

namespace audio {

inline constexpr int32_t kControlTextSize = 64;
inline constexpr int32_t kTooltipTextSize = 255;
inline constexpr int32_t kColourTextSize = 32;

struct ControlRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0; // -1: from the bitmaps
    int32_t height = 0;
    int32_t tag = 0;         // the record's position in the record array
    int32_t parameter = -1;  // the bound parameter
    int32_t background = -1; // bitmap resource ids, -1 none
    int32_t handle = -1;
    int32_t backgroundOver = -1;
    int32_t handleOver = -1;
    int32_t groupValue = -1; // the plain value the control stands for, -1 none
    int32_t fontSize = -1;
    int32_t container = -1; // -1: the frame itself
    int32_t drawMode = 0;
    int32_t tooltipWidth = 0;
    int32_t tooltipHeight = 0;
    float alpha = 255;
    float logBase = 0;
    char groupName[kControlTextSize] = {};
    char name[kControlTextSize] = {};
    char type[kControlTextSize] = {};
    char style[kControlTextSize] = {};
    char buttonText[kControlTextSize] = {};
    char tooltipText[kTooltipTextSize] = {};
    char textColour[kColourTextSize] = {}; // "%d,%d,%d,%d" or empty for the default
    char backgroundColour[kColourTextSize] = {};
    bool normalised = true;
    bool followsParameter = false;
    bool hasTooltip = false;
};

} // namespace audio
