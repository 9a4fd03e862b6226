// The video compressors of the Video for Windows stand-in: Motion JPEG ('MJPG') and Cinepak ('cvid',
// temporal), both over libavcodec, installed from the start, and compressors installed by a driver function
// under a type and handler code, opened for a mode, sent messages and closed. A driver function gets
// kDrvOpen when an instance opens (its answer, not 0, becomes the instance's driver value handed to
// every later message), the messages sent to the instance, and kDrvClose when it closes.
#pragma once

#include <cstdint>

namespace vfw {

struct CompressorInstance;
using HIC = CompressorInstance*;
using CompressorDriver = intptr_t (*)(uintptr_t driverValue, HIC instance, uint32_t message, intptr_t first,
                                      intptr_t second);

// Codes keep the first character in the least significant byte.
inline constexpr uint32_t kIcTypeVideo = 0x63646976; // 'vidc'
inline constexpr uint32_t kIcModeCompress = 1;
inline constexpr uint32_t kIcInstallFunction = 1;

// Driver messages.
inline constexpr uint32_t kDrvOpen = 3;
inline constexpr uint32_t kDrvClose = 4;
// Compressor messages: state (first: the buffer or null to ask its size, second: its size), the
// compressor's own settings dialog (first: the owner window; ICERR_OK when the user confirmed it).
inline constexpr uint32_t kIcmGetState = 0x5000;
inline constexpr uint32_t kIcmSetState = 0x5001;
inline constexpr uint32_t kIcmConfigure = 0x500A;
// ICM_GETINFO: first a CompressorInfo, second its size; the answer is the bytes filled.
inline constexpr uint32_t kIcmGetInfo = 0x5002;
// ICM_GETDEFAULTQUALITY: first a uint32_t receiving the quality (0 to 10,000).
inline constexpr uint32_t kIcmGetDefaultQuality = 0x501E;
// Compression: the output format for an input format (first the input bitmap header, second the
// output's room or null: the answer is the format's size); the largest output of a frame; whether the
// compressor takes an input (first the input, second the output format or null); begin and end (first
// input, second output format); one frame (first an IcCompress, second its size).
inline constexpr uint32_t kIcmCompressGetFormat = 0x4004;
inline constexpr uint32_t kIcmCompressGetSize = 0x4005;
inline constexpr uint32_t kIcmCompressQuery = 0x4006;
inline constexpr uint32_t kIcmCompressBegin = 0x4007;
inline constexpr uint32_t kIcmCompress = 0x4008;
inline constexpr uint32_t kIcmCompressEnd = 0x4009;
inline constexpr uint32_t kIcmCompressFramesInfo = 0x4046;
// Decompression into the caller's previous-frame buffer of a temporal compressor: the bitmap format
// a compressed format decodes to (first the compressed format, second the room or null: the answer is
// the format's size); begin and end (first compressed, second decoded format); one frame (first an
// IcDecompress, second its size).
inline constexpr uint32_t kIcmDecompressGetFormat = 0x400A;
inline constexpr uint32_t kIcmDecompressBegin = 0x400C;
inline constexpr uint32_t kIcmDecompress = 0x400D;
inline constexpr uint32_t kIcmDecompressEnd = 0x400E;

inline constexpr intptr_t kIcErrOk = 0;
inline constexpr intptr_t kIcErrUnsupported = -1;
inline constexpr intptr_t kIcErrBadFormat = -2;
inline constexpr intptr_t kIcErrMemory = -3;

// Capability flags of CompressorInfo.
inline constexpr uint32_t kVidcfQuality = 0x0001;        // takes a quality
inline constexpr uint32_t kVidcfCrunch = 0x0002;         // keeps a size limit itself
inline constexpr uint32_t kVidcfTemporal = 0x0004;       // makes delta frames
inline constexpr uint32_t kVidcfCompressFrames = 0x0008; // takes ICM_COMPRESS_FRAMES_INFO

struct CompressorInfo {
    uint32_t size = sizeof(CompressorInfo);
    uint32_t type = 0;
    uint32_t handler = 0;
    uint32_t flags = 0;
    uint32_t version = 0;
    uint32_t versionIcm = 0;
    char16_t name[16] = {};
    char16_t description[128] = {};
    char16_t driver[128] = {};
};

// ICCOMPRESS: input and output are bitmap headers (40 bytes and their colour table) and bits; the
// compressor sets the output header's image size (byte 20) and *outFlags (kAviIfKeyFrame for a key
// frame). frameSize is the size limit (0: none), quality 0 to 10,000.
inline constexpr uint32_t kIcCompressKeyFrame = 0x0001; // flags: a key frame is asked for
inline constexpr uint32_t kAviIfKeyFrame = 0x0010;
struct IcCompress {
    uint32_t flags = 0;
    uint8_t* outputFormat = nullptr;
    void* output = nullptr;
    const uint8_t* inputFormat = nullptr;
    const void* input = nullptr;
    uint32_t* chunkId = nullptr;
    uint32_t* outFlags = nullptr;
    int32_t frameNumber = 0;
    uint32_t frameSize = 0;
    uint32_t quality = 0;
    const uint8_t* previousFormat = nullptr;
    const void* previous = nullptr;
};

// ICM_COMPRESS_FRAMES_INFO (second: its size): what the whole sequence will be, before
// ICM_COMPRESS_BEGIN. dataRate in bytes a second (0: none), keyRate a key frame every n frames.
struct IcCompressFrames {
    uint32_t flags = 0;
    const uint8_t* outputFormat = nullptr;
    const uint8_t* inputFormat = nullptr;
    int32_t startFrame = 0;
    int32_t frameCount = 0;
    int32_t quality = 0;
    int32_t dataRate = 0;
    int32_t keyRate = 0;
    uint32_t rate = 0;
    uint32_t scale = 0;
};

// ICDECOMPRESS: one compressed frame (its format's image size at byte 20 tells its bytes) into a
// bitmap of the decoded format.
struct IcDecompress {
    uint32_t flags = 0;
    const uint8_t* inputFormat = nullptr;
    const void* input = nullptr;
    const uint8_t* outputFormat = nullptr;
    void* output = nullptr;
};

// Width, height and depth of an uncompressed 24- or 32-bit bitmap header (40 bytes at least) of at
// most `most` pixels each way: the frames the stand-in's compressors take.
bool UncompressedFrameFormat(const uint8_t* format, uint32_t most, int32_t* width, int32_t* height,
                             uint16_t* depth);

// A built-in compressor's answer to ICM_GETINFO (first the CompressorInfo, second its size): the
// bytes filled, 0 when the room is short.
intptr_t AnswerInfo(intptr_t first, intptr_t second, uint32_t handler, uint32_t flags);

// Installs the driver function for the type and handler (replacing an earlier one); flags must be
// kIcInstallFunction. False for a null function or other flags.
bool ICInstall(uint32_t type, uint32_t handler, CompressorDriver driver, const char* description,
               uint32_t flags);
// The installation number `index` of the type (in handler order): its handler and description.
// False past the last.
struct CompressorListing {
    uint32_t handler = 0;
    char description[128] = {};
};
bool ICInfo(uint32_t type, uint32_t index, CompressorListing* listing);
// Removes the installation; false when there was none.
bool ICRemove(uint32_t type, uint32_t handler, uint32_t flags);
// An instance of the installed compressor (handler codes compared without regard to case), or null when
// none is installed or its driver refuses to open.
HIC ICOpen(uint32_t type, uint32_t handler, uint32_t mode);
// The driver's answer to the message; kIcErrUnsupported for a null instance.
intptr_t ICSendMessage(HIC instance, uint32_t message, intptr_t first, intptr_t second);
// ICM_GETINFO into info (size bytes); the bytes filled, 0 on failure.
intptr_t ICGetInfo(HIC instance, CompressorInfo* info, uint32_t size);
// One frame through ICM_COMPRESS; the compressor's answer.
intptr_t ICCompress(HIC instance, uint32_t flags, uint8_t* outputFormat, void* output,
                    const uint8_t* inputFormat, const void* input, uint32_t* chunkId, uint32_t* outFlags,
                    int32_t frameNumber, uint32_t frameSize, uint32_t quality, const uint8_t* previousFormat,
                    const void* previous);
// One frame through ICM_DECOMPRESS; the compressor's answer.
intptr_t ICDecompress(HIC instance, uint32_t flags, const uint8_t* inputFormat, const void* input,
                      const uint8_t* outputFormat, void* output);
// Closes the instance: kIcErrOk, or kIcErrUnsupported for a null one.
intptr_t ICClose(HIC instance);
// Instances open now, for tests that look for one left open.
int32_t OpenCompressorsForTesting();

} // namespace vfw
