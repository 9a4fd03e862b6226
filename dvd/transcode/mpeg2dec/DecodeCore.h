// The MPEG-1/MPEG-2 video decoding core: reads a video elementary stream or the video stream 0xE0 of a
// program or system stream and decodes the first frame at a position, or in thumbnail mode only gathers
// the DC values of its intra blocks. All state is process-wide; one decode runs at a time.
#pragma once

#include <cstdint>

class rt_stream;

// Module names carried by the core's exceptions.
inline constexpr const char* kModuleDecodeDriver = "SWVideoCodec\\mpeg2dec\\mpeg2dec";
inline constexpr const char* kModuleDecodeHeaders = "SWVideoCodec\\mpeg2dec\\gethdr";
inline constexpr const char* kModuleDecodeSystems = "SWVideoCodec\\mpeg2dec\\systems";
inline constexpr const char* kModuleDecodeSpatial = "SWVideoCodec\\mpeg2dec\\spatscal";

// picture_structure values.
inline constexpr int32_t kTopField = 1;
inline constexpr int32_t kBottomField = 2;
inline constexpr int32_t kFramePicture = 3;

// Largest horizontal and vertical size a stream may declare: the bounds of MPEG-2's High level, above
// every size the engine decodes (DVD, (S)VCD, motion menus and HD sources). A larger or a zero size is
// refused before the frame stores are allocated, so that a header of a few bytes cannot make a decode
// allocate and clear tens of megabytes and convert a picture of that size.
inline constexpr int32_t kDecodeMaxWidth = 1920;
inline constexpr int32_t kDecodeMaxHeight = 1152;

// Receives each diagnostic line; toError marks an error line (the default sink writes both to the
// engine's debug output).
using DecodeDiagnosticSink = void (*)(bool toError, const char* text);

struct Mpeg2DecodeState {
    // Input: the stream, 2048 bytes of buffer and 4 of head room, the bit window.
    rt_stream* stream = nullptr;
    uint8_t buffer[2048 + 4] = {};
    uint8_t* readPointer = nullptr;
    uint8_t* endPointer = nullptr;
    uint64_t bitWindow = 0; // next bits, most significant first
    int32_t bitCount = 0;   // valid bits in bitWindow
    bool systemStream = false;
    int32_t packetRemaining = 0; // video bytes left in the current packet of a system stream
    bool inputEnded = false;     // a read came back short: the buffer now ends in sequence end codes
    bool endCodesOnly = false;   // every further input byte comes from sequence end codes

    // Options set by the driver before every decode.
    bool quiet = false;
    int32_t verbose = 0;
    DecodeDiagnosticSink diagnostics = nullptr; // null: standard output and error

    // Sequence values.
    int32_t horizontalSize = 0;
    int32_t verticalSize = 0;
    int32_t aspectRatioCode = 0;
    int32_t frameRateCode = 0;
    int32_t bitRateValue = 0;
    int32_t vbvBufferSize = 0;
    int32_t constrainedParameters = 0;
    int32_t profileAndLevel = 0;
    int32_t profile = 0;
    int32_t level = 0;
    int32_t progressiveSequence = 0;
    int32_t chromaFormat = 1; // 1 4:2:0, 2 4:2:2, 3 4:4:4
    int32_t lowDelay = 0;
    int32_t frameRateExtensionN = 0;
    int32_t frameRateExtensionD = 0;
    int32_t videoFormat = 0;
    int32_t colourPrimaries = 0;
    int32_t transferCharacteristics = 0;
    int32_t matrixCoefficients = 0;
    int32_t displayHorizontalSize = 0;
    int32_t displayVerticalSize = 0;
    bool mpeg2 = false;
    // A sequence extension was read; only the thumbnail path reads and clears it.
    bool sequenceExtensionSeen = false;

    // Quantiser matrices in raster order.
    uint8_t intraMatrix[64] = {};
    uint8_t nonIntraMatrix[64] = {};
    uint8_t chromaIntraMatrix[64] = {};
    uint8_t chromaNonIntraMatrix[64] = {};

    // Group of pictures.
    int32_t dropFrame = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t frame = 0;
    int32_t closedGop = 0;
    int32_t brokenLink = 0;

    // Picture header and extensions.
    int32_t temporalReference = 0;
    int32_t pictureCodingType = 0; // 1 I, 2 P, 3 B, 4 D
    int32_t vbvDelay = 0;
    int32_t fullPelForward = 0;
    int32_t fullPelBackward = 0;
    int32_t fCode[2][2] = {};
    int32_t intraDcPrecision = 0;
    int32_t pictureStructure = kFramePicture;
    int32_t topFieldFirst = 0;
    int32_t framePredFrameDct = 1;
    int32_t concealmentMotionVectors = 0;
    int32_t qScaleType = 0;
    int32_t intraVlcFormat = 0;
    int32_t alternateScan = 0;
    int32_t repeatFirstField = 0;
    int32_t chroma420Type = 0;
    int32_t progressiveFrame = 1;
    int32_t compositeDisplay = 0;
    int32_t frameCentreOffsets[3][2] = {};
    int32_t copyrightFlag = 0;
    int32_t copyrightIdentifier = 0;
    int32_t originalOrCopy = 0;
    int64_t copyrightNumber = 0;
    bool spatialScalableExtension = false; // the current picture carries one
    int32_t lowerLayerTemporalReference = 0;
    int32_t lowerLayerHorizontalOffset = 0;
    int32_t lowerLayerVerticalOffset = 0;

    // Coded geometry, fixed when the frame stores are allocated.
    int32_t mbColumns = 0;
    int32_t mbRows = 0;
    int32_t codedWidth = 0;
    int32_t codedHeight = 0;
    int32_t chromaWidth = 0;
    int32_t chromaHeight = 0;
    int32_t blocksPerMacroblock = 6;
    int32_t storeChromaFormat = 1;
    int32_t storeHorizontalSize = 0;
    int32_t storeVerticalSize = 0;

    // Frame stores: three planes each (Y, Cb, Cr), cleared at allocation.
    uint8_t* backwardFrame[3] = {};
    uint8_t* forwardFrame[3] = {};
    uint8_t* auxFrame[3] = {};
    uint8_t* currentFrame[3] = {};
    const uint8_t* clip = nullptr; // clip[-384 .. 639]: the codecs' shared clip table once bound

    // Slice and macroblock state.
    bool fault = false;
    int32_t quantiserScale = 0;
    int32_t dcPredictor[3] = {};
    int32_t motionPredictor[2][2][2] = {}; // [vector][direction][horizontal, vertical]
    bool secondField = false;
    int32_t pictureCount = 0;      // pictures decoded in this decode
    int32_t macroblockAddress = 0; // of the macroblock being decoded

    // Thumbnail state.
    bool thumbnailMode = false;
    int32_t thumbnailBlocks = 0;
};

// The process-wide record.
inline Mpeg2DecodeState& GetDecodeState() {
    static Mpeg2DecodeState state;
    return state;
}

// Decodes the first frame (both fields of a field-picture frame) at startPosition of the stream, after
// reading the sequence header at position 0; its picture lands in backwardFrame when it is an I or P
// picture. Answers the sequence's horizontal and vertical size. Failures are simple_exception; the frame
// stores may then be allocated and are freed by ReleaseDecoderFrames.
void DecodeFirstPicture(rt_stream* stream, int64_t startPosition, uint16_t& horizontalSize,
                        uint16_t& verticalSize);
// Frees the frame stores, unbinds the clip table and clears the MPEG-2 flag. Safe to call at any time.
void ReleaseDecoderFrames();

// ---- The steps, open for tests and for the other parts of the core.

// Input: binds the stream, positions it and empties the buffer and bit window.
void BindDecoderInput(rt_stream* stream);
void SetDecoderReadPosition(int64_t position);
// Reads the next 2048 bytes; a short read pads with zero bytes to a multiple of 4, then sequence end
// codes.
void FillInputBuffer();
// Tops the bit window up to more than 56 bits from the input.
void RefillDecoderBits(Mpeg2DecodeState& s);
// The bit reader, inline for the macroblock loop; n 1..32.
inline uint32_t ShowBits(int32_t n) {
    Mpeg2DecodeState& s = GetDecodeState();
    if (s.bitCount < n) RefillDecoderBits(s);
    return uint32_t(s.bitWindow >> (64 - n));
}
inline void FlushBits(int32_t n) {
    Mpeg2DecodeState& s = GetDecodeState();
    if (s.bitCount < n) RefillDecoderBits(s);
    s.bitWindow <<= n;
    s.bitCount -= n;
}
inline uint32_t GetBits(int32_t n) {
    const uint32_t value = ShowBits(n);
    FlushBits(n);
    return value;
}
// Byte-aligns and skips to the next 00 00 01.
void NextStartCode();
// The system layer: enters the next packet of stream 0xE0.
void EnterNextVideoPacket();

// One diagnostic line through the sink.
void DecodeDiagnostic(bool toError, const char* text);

// Headers: 1 at a picture header (read with its extensions), 0 at a sequence end code.
int32_t ReadNextHeaders();
// Binds the shared clip table; the inverse DCT reads the shared reference basis.
void InitDecoderTables();
void AllocateDecoderFrames();
// Decodes the picture whose header was just read, and the second field when it is a first field.
void DecodePictures();
// The double-precision 8 x 8 inverse DCT of a raster-order block in place, each output rounded and
// clipped to -256..255.
void InverseDct8x8(int16_t* block);
