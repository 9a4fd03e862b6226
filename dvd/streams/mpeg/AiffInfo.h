// Reading the header of an AIFF file: where its big-endian sample data begins and how it is made.
#pragma once

#include <cstdint>
#include <string>

// What the "COMM" and "SSND" chunks of an AIFF file say.
struct AIFFInfo {
    int64_t dataOffset = 0; // byte position of the first sample in the file
    uint16_t channels = 0;
    uint32_t sampleFrames = 0;
    uint16_t sampleSize = 0; // bits
    double sampleRate = 0;   // samples per second
};

// Reads the header of the AIFF file at `path` (an engine path). The chunks inside the FORM are
// walked in any order; a chunk of odd size is followed by a pad byte; the walk ends at the end of
// the FORM, at the end of the file, or at a chunk that runs past the end of the file. The data
// offset is the position after the "SSND" chunk's offset and block-size fields plus the offset.
//
// Throws KV_X 'DVer' -1: "No FORM ID in AIFF file", "No AIFF ID in AIFF file", "No COMM chunk in
// AIFF file", "No SSND chunk in AIFF file", and "Invalid sample rate in AIFF file" for a rate that
// is not a finite number above 0 (infinite or NaN 80-bit values). Errors of the file-system layer
// throw KV_X 'OSer' with the layer's code. Each call decodes into its own record.
AIFFInfo ReadAIFFInfo(const std::string& path);

// The same, handing back the data offset, sample rate, sample size and channels.
void ReadAIFFInfo(const std::string& path, int64_t& dataOffset, double& sampleRate, uint16_t& sampleSize,
                  uint16_t& channels);
