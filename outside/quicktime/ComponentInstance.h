// QuickTime stand-in: what an opened component instance holds, shared by the sound calls (the 'snd '
// exporter and the sound compressors) and the compression calls (the image compressors and their
// settings).
#pragma once

#include "outside/quicktime/Sound.h"

#include <cstdint>

namespace qt {

// The chroma sampling of the 'jpeg' compressor's settings.
enum class JpegSampling : int32_t { k420 = 0, k422 = 1, k444 = 2 };

struct MovieExportRecord {
    bool described = false;
    OSType format = kTwosComplement;
    int16_t sampleSize = 16;
    // A sound compressor's instance: its format, and the block size of the IMA block format.
    OSType compressor = 0;
    int32_t blockBytes = 1024;
    // An image compressor's instance: its type, and the settings the 'jpeg' one keeps.
    OSType imageCompressor = 0;
    JpegSampling sampling = JpegSampling::k420;
};

// The settings of the live image-compressor instance a codec argument names (a compression sequence
// may be given an instance in place of a component of the table); false for anything else.
bool ImageCompressorSettingsOf(const void* codec, OSType* type, JpegSampling* sampling);

} // namespace qt
