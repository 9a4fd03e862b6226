// The still encoding core: one RGB pixmap into a complete MPEG-2 (or MPEG-1) video elementary stream of
// one intra-coded frame picture. All state is process-wide; one encode runs at a time.
#pragma once

#include <cstdint>
#include <cstdio>

class WinPIPixmap;

// Module names carried by the core's exceptions.
inline constexpr const char* kModuleFrameEncoder = "SWVideoCodec\\libraries\\M2VFrameEncoder";
inline constexpr const char* kModuleReadPicture = "SWVideoCodec\\mpeg2enc\\readpic";
inline constexpr const char* kModulePutVlc = "SWVideoCodec\\mpeg2enc\\putvlc";

// Per-macroblock record: coding type (1 intra) and quantiser scale.
struct StillMacroblock {
    int32_t type;
    int32_t quantiserScale;
};

struct StillEncodeState {
    // Settings (M2VFrameEncoder::SetMode and SetQuality); the defaults are a new encoder's.
    int32_t horizontalSize = 720;
    int32_t verticalSize = 480;
    int32_t aspectCode = 2;
    int32_t frameRateCode = 4;
    double bitRate = 9000000.0; // bits per second
    bool mpeg1 = false;
    bool progressiveSequence = false;
    int32_t videoFormat = 2;
    int32_t displayHorizontalSize = 720;
    int32_t displayVerticalSize = 480;
    int32_t quality = 1; // 1..31, quantiser_scale_code on the linear scale

    // Fixed parameters (ResetStillParameters).
    int32_t profileAndLevel = 0x48;
    int32_t vbvBufferSize = 112; // units of 16,384 bits
    int32_t chromaFormat = 1;
    int32_t colourPrimaries = 6;
    int32_t transferCharacteristics = 6;
    int32_t matrixCoefficients = 6;
    int32_t intraDcPrecision = 0;
    int32_t topFieldFirst = 1;
    int32_t frameBasedPrediction = 1; // frame_pred_frame_dct
    int32_t fCode = 15;
    uint8_t* intraMatrix = nullptr; // raster order, 64 entries, from dog_malloc

    // Coded sizes (InitStillEncode).
    int32_t mbColumns = 0;
    int32_t mbRows = 0;
    int32_t codedWidth = 0;
    int32_t codedHeight = 0;
    int32_t chromaWidth = 0;
    int32_t chromaHeight = 0;

    // Output and bit writer.
    std::FILE* output = nullptr;
    uint32_t pendingByte = 0;
    int32_t pendingBits = 0;
    uint64_t bytesWritten = 0;

    // Working storage of one encode, from dog_malloc.
    uint8_t* planes[3] = {}; // Y, Cb, Cr of the coded picture
    StillMacroblock* macroblocks = nullptr;

    // Picture-input planes: Cb and Cr at full and at half width, kept between encodes.
    uint8_t* cbFull = nullptr;
    uint8_t* crFull = nullptr;
    uint8_t* cbHalf = nullptr;
    uint8_t* crHalf = nullptr;
    int16_t* filterSamples = nullptr; // one line's samples for the chroma filter, split even and odd
    int32_t inputWidth = 0;
    int32_t inputHeight = 0;
};

// The process-wide record.
StillEncodeState& GetStillEncodeState();

// Sets the fixed still-picture parameters; simple_exception "dog_malloc failed\n" when its table
// cannot be allocated.
void ResetStillParameters();
// Derives the coded sizes, allocates the working storage
// and starts the bit count; simple_exception "dog_malloc failed\n" on a failed allocation.
void InitStillEncode();
// Writes the whole stream for the pixmap to the output file. The pixmap must be 32 bits per pixel and
// at least the set size; anything else is refused with a simple_exception before a pixel is read.
void EncodeStillSequence(WinPIPixmap* pixmap);
// Frees the picture-input planes.
void ReleasePictureInputPlanes();

// Bit writer: the low n bits of value (n 0..32), most significant first.
void WriteBits(uint32_t value, int32_t n);
// Completes a partly filled byte with zero bits.
void PadToByte();
// Bits written since InitStillEncode.
uint64_t BitsWritten();

// The steps of the encode, open for tests.
void ReadPixmapPicture(WinPIPixmap* pixmap);
void ExtendPictureBorders();
void ConvertChroma444To422();
void ConvertChroma422To420();
// 8 x 8 forward DCT of `block` (raster order) in place.
void ForwardDct8x8(int16_t* block);
// Quantises an intra block in place with quantiser scale q (2 x quality, so 2..62); raster order.
void QuantiseIntraBlock(int16_t* block, int32_t q);

// Exact division through a multiply in double precision: for a divisor d >= 1 and a numerator n below
// 2^39, trunc(n x r) with r = (1 + 2^-40) / d rounded is floor(n / d). The product lies at or above n / d
// (the factor's excess outweighs the two roundings of 2^-53 each) and above it by less than n / d x 2^-39,
// which is below the 1/d that separates n / d from the next whole number; so the truncation lands on the
// quotient. The quantiser divides numerators below 2^21 by at most 2 x 62 x 255. Lanes of four run the
// same operations, so they give the same quotients.
namespace stilldivide {
inline constexpr uint32_t kMaxDivisor = 2 * 62 * 255;
inline constexpr uint32_t kMaxNumerator = (1u << 21) + 255;
inline constexpr double Reciprocal(uint32_t d) {
    return (1.0 + 0x1p-40) / double(d);
}
inline uint32_t Divide(uint32_t n, double reciprocal) {
    return uint32_t(double(n) * reciprocal);
}
} // namespace stilldivide

// Writes one quantised intra block (raster order): the DC differential to `predictor` (which then
// holds the block's DC), the AC coefficients in zigzag order and the end of block. A DC differential or
// an AC run or level beyond the syntax range raises "DC value out of range (%d)\n" or "AC value out of
// range (run=%d, signed_level=%d)\n".
void PutIntraBlock(const int16_t* block, int32_t& predictor, bool luma);
// vbv_delay of the picture whose start code was just written.
int32_t ComputeVbvDelay();
