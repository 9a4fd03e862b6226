// The television frame formats the tool renders for, from the installation's preset file
// "<DestDir>\Presets\TvFormats.cfg": one profile section per format with the keys "Frame" (width x
// height), "PAspect" (the pixel aspect ratio) and "Underscan" (left, top, right, bottom).
#pragma once

#include <cstdint>
#include <vector>

namespace morvith {

struct TvFormat {
    uint16_t width = 0;
    uint16_t height = 0;
    float pixelAspect = 1.0f;
    uint16_t underscan[4] = {}; // left, top, right, bottom
};

// The formats of a preset file, in section order: sections whose "Frame" or "Underscan" does not read
// as two or four integers (C rules: decimal, 0x hexadecimal, leading-0 octal; each kept as 16 bits)
// are left out; a missing, zero or unreadable "PAspect" is 1.0. Empty for a file that cannot be read
// or holds no sections.
std::vector<TvFormat> ReadTvFormats(const char* profilePath);

// Reads the installation's preset file into this process's table (empty without "DestDir"), and
// frees it again. Process attach and detach call them.
void LoadTvFormats();
void FreeTvFormats();

// The first format of the table with the frame size (width in the low 16 bits, height in the high):
// true with its pixel aspect and underscan written; false with both untouched.
bool CheckVideoFormat(uint32_t frameSize, float* pixelAspect, uint16_t underscan[4]);

} // namespace morvith
