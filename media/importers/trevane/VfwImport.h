// The AVI importer Trevane: its per-file private data and the handlers of its entry's selectors.
#pragma once

#include <cstdint>

#include "outside/host/Hadrel.h"
#include "outside/host/ImporterRecords.h"
#include "outside/vfw/Acm.h"

namespace host {
struct HostStandardParams;
}
namespace media {
class ImporterAudioCache;
}

namespace trevane {

// Host globals of the readers.
inline constexpr int32_t kGlobalReading = 269; // set to 1 before every read
inline constexpr int32_t kGlobalPassed = 253;  // handed to the media-utility library as it is

// Room for the video format header: 40 bytes and up to 256 colour entries.
inline constexpr int32_t kVideoFormatRoom = 1064;
// Audio kinds the importer gives the host (ImportFileInfoRec offset 182) beyond the cache's formats.
inline constexpr int32_t kAudioAcmDecoded =
    12; // 16-bit PCM from a compression manager decoder, read in sequence
inline constexpr int32_t kAudioUnsupported = 14;
// The audio window is sized for this many stored bytes.
inline constexpr int32_t kAudioWindowBytes = 32768;

// One file's private data: a zero-filled host memory block made when the file is first described and
// freed when it is closed; the fields in the host's order.
struct VfwImportPrivate {
    host::AviHandle avi;                   // 0 while the file is not open
    uint8_t videoFormat[kVideoFormatRoom]; // the video stream's bitmap header as stored
    host::AviFrameReader* frameReader;     // made on the first decoded frame
    host::ImportFileInfoRec savedInfo;     // the record as the first description gave it
    int32_t acmOutputBytesPerBlock;
    uint8_t destinationFormat[18]; // the PCM format the compression manager proposed
    uint8_t* sourceFormat;         // host memory: the audio stream's wave format
    int32_t sourceFormatLength;
    int32_t hostFileId;               // of the file record seen when it was described
    int32_t releasing;                // set while the file is being released
    media::ImporterAudioCache* cache; // null without audio
    vfw::HACMSTREAM acmStream;
    uint8_t acmOpen;
    int32_t blocksPerRead; // source blocks a conversion takes
    int32_t blockPosition; // the next source block to decode
    int32_t totalBlocks;   // the audio stream's length in blocks (decoded audio)
    uint8_t restart;       // the next conversion is the first after a restart
};

// The module's own resource file (the host enters it when it loads the plug-in).
int16_t OwnResFile();

// Opens the AVI on the file reference if it is not open, else rebinds it; false when it cannot.
bool EnsureOpen(VfwImportPrivate& file, intptr_t fileRef);
// Frees everything the private data holds and the block itself.
void FreePrivate(VfwImportPrivate* file);

int32_t Dispatch(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second);
int32_t DescribeFile(const host::ImportFileRec* file, host::ImportFileInfoRec* info);
int32_t ImportFrame(intptr_t fileRef, host::ImportFrameRec* request);
int32_t ImportAudio(intptr_t fileRef, host::ImportAudioRec* request);
int32_t GetCompressedFrame(const host::ImportCompressedFrameRequest* request,
                           host::ImportCompressedFrameRec* frame);
int32_t ReadRawFrame(const host::ImportRawFrameRequest* request, void** cell);
// The reader of random-access audio the cache calls: PCM sample frames at the position.
int32_t ReadSamples(void* privateData, media::ImporterAudioCache* cache, int64_t first, int32_t frames,
                    uint8_t* raw, int32_t* windowFrames);

// A stream's rate and scale as the host is told them (Trevane's normalisation of 29.97, 15 and 10
// frames per second and of rates of a thousand and more).
struct Timebase {
    int32_t rate = 0;  // units per second
    int32_t scale = 0; // units per frame
};
Timebase NormaliseRate(uint32_t scale, uint32_t rate);

} // namespace trevane
