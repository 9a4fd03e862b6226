// The still encoding core: colour conversion, chroma filters, transform, quantiser and the stream.
#include "dvd/transcode/mpeg2enc/StillEncodeCore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dvd/platform/pixmaps/Pixmap.h"
#include "dvd/platform/system/SimpleException.h"
#include "dvd/transcode/CodecTables.h"
#include "dvd/transcode/MallocDog.h"
#include "dvd/transcode/mpeg2enc/StillTables.h"

namespace {

StillEncodeState gStillEncodeState;

constexpr uint32_t kStillSequenceHeaderCode = 0x000001B3;
constexpr uint32_t kStillExtensionStartCode = 0x000001B5;
constexpr uint32_t kStillSequenceEndCode = 0x000001B7;
constexpr uint32_t kStillGroupStartCode = 0x000001B8;
constexpr uint32_t kStillPictureStartCode = 0x00000100;
constexpr uint32_t kStillSliceStartCode = 0x00000101;

// A working block of the encode from the current watchdog.
void* StillDogAlloc(int64_t size, int32_t line) {
    void* block = size >= 0 && size <= INT32_MAX ? dog_malloc(int32_t(size)) : nullptr;
    if (block == nullptr) throw simple_exception("dog_malloc failed\n", kModuleFrameEncoder, line);
    return block;
}

void PutStartCode(uint32_t code) {
    PadToByte();
    WriteBits(code, 32);
}

// ceil(bit rate / 400), the bit rate in units of 400 bit/s.
uint32_t BitRateUnits(const StillEncodeState& s) {
    return uint32_t(std::ceil(s.bitRate / 400.0));
}

// A sample of a line with its index clamped into 0..count-1.
inline int32_t ClampedSample(const uint8_t* line, int32_t index, int32_t count, int32_t step) {
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    return line[int64_t(index) * step];
}

// The between-samples half-band filter of MPEG-1 chroma: the weighted sum of the twelve samples around
// output position i/2, at(k) giving sample i + k.
template <typename At> inline int32_t BetweenSamplesTaps(At at) {
    return 228 * (at(0) + at(1)) + 70 * (at(-1) + at(2)) - 37 * (at(-2) + at(3)) - 21 * (at(-3) + at(4)) +
           11 * (at(-4) + at(5)) + 5 * (at(-5) + at(6));
}

// The co-sited filter of MPEG-2 (its taps add up to 514), at(k) giving sample i + k.
template <typename At> inline int32_t CoSitedTaps(At at) {
    return 256 * at(0) + 159 * (at(-1) + at(1)) - 52 * (at(-3) + at(3)) + 22 * (at(-5) + at(5));
}

inline uint8_t Clipped(const StillEncodeState& s, int32_t sum) {
    return s.clipTable[384 + ((sum + 256) >> 9)];
}

void FreeInputPlanes(StillEncodeState& s) {
    std::free(s.cbFull);
    std::free(s.crFull);
    std::free(s.cbHalf);
    std::free(s.crHalf);
    s.cbFull = s.crFull = s.cbHalf = s.crHalf = nullptr;
    s.inputWidth = s.inputHeight = 0;
}

// The picture-input planes for the coded size, allocated when absent or sized for another picture.
void EnsureInputPlanes(StillEncodeState& s) {
    if (s.cbFull != nullptr && s.inputWidth == s.codedWidth && s.inputHeight == s.codedHeight) return;
    FreeInputPlanes(s);
    const size_t full = size_t(s.codedWidth) * size_t(s.codedHeight);
    const size_t half = size_t(s.codedWidth / 2) * size_t(s.codedHeight);
    s.cbFull = static_cast<uint8_t*>(std::malloc(full));
    s.crFull = static_cast<uint8_t*>(std::malloc(full));
    s.cbHalf = static_cast<uint8_t*>(std::malloc(half));
    s.crHalf = static_cast<uint8_t*>(std::malloc(half));
    if (!s.cbFull || !s.crFull || !s.cbHalf || !s.crHalf) {
        FreeInputPlanes(s);
        throw simple_exception("malloc failed", kModuleReadPicture, __LINE__);
    }
    s.inputWidth = s.codedWidth;
    s.inputHeight = s.codedHeight;
}

// Copies one 8 x 8 block of a plane, minus the intra prediction 128, into `block`.
void TakeBlock(const uint8_t* plane, int32_t stride, int32_t x, int32_t y, int16_t* block) {
    for (int32_t row = 0; row < 8; ++row) {
        const int64_t at = int64_t(y + row) * stride + x;
        for (int32_t column = 0; column < 8; ++column)
            block[row * 8 + column] = int16_t(plane[at + column] - 128);
    }
}

// The intra quantiser of one scale: the DC divisor 8 rounds halves away from zero; each AC coefficient
// F with weight w becomes y = (32 |F| + w/2) / w, then (y + (3q + 2) / 4) / 2q, limited to the
// syntax's largest level, with F's sign. The divisions run as multiplies by exact reciprocals.
struct StillQuantiser {
    uint32_t weightReciprocal[64];
    uint32_t halfWeight[64];
    uint32_t scaleReciprocal;
    uint32_t scaleRounding;
    uint32_t limit;
};

void PrepareQuantiser(const StillEncodeState& s, int32_t q, StillQuantiser& quantiser) {
    for (int32_t k = 1; k < 64; ++k) {
        const uint32_t w = s.intraMatrix[k];
        quantiser.weightReciprocal[k] = stilldivide::Reciprocal(w);
        quantiser.halfWeight[k] = w / 2;
    }
    quantiser.scaleReciprocal = stilldivide::Reciprocal(uint32_t(2 * q));
    quantiser.scaleRounding = uint32_t((3 * q + 2) / 4);
    quantiser.limit = s.mpeg1 ? 255 : 2047;
}

void QuantiseWith(const StillQuantiser& quantiser, int16_t* block) {
    const int32_t dc = block[0];
    block[0] = int16_t(dc >= 0 ? (dc + 4) >> 3 : -((-dc + 4) >> 3));
    for (int32_t k = 1; k < 64; ++k) {
        const int32_t f = block[k];
        const auto magnitude = uint32_t(std::abs(f));
        uint32_t y =
            stilldivide::Divide(32 * magnitude + quantiser.halfWeight[k], quantiser.weightReciprocal[k]);
        y = std::min(stilldivide::Divide(y + quantiser.scaleRounding, quantiser.scaleReciprocal),
                     quantiser.limit);
        block[k] = int16_t(f < 0 ? -int32_t(y) : int32_t(y));
    }
}

void TransformAndQuantise(StillEncodeState& s) {
    const int32_t q = 2 * s.quality;
    StillQuantiser quantiser;
    PrepareQuantiser(s, q, quantiser);
    const int32_t chromaStride = s.chromaWidth;
    for (int32_t mbY = 0; mbY < s.mbRows; ++mbY) {
        for (int32_t mbX = 0; mbX < s.mbColumns; ++mbX) {
            const int64_t mb = int64_t(mbY) * s.mbColumns + mbX;
            s.macroblocks[mb] = StillMacroblock{1, q};
            int16_t* blocks = s.blocks + mb * 6 * 64;
            for (int32_t b = 0; b < 4; ++b)
                TakeBlock(s.planes[0], s.codedWidth, 16 * mbX + 8 * (b & 1), 16 * mbY + 8 * (b >> 1),
                          blocks + b * 64);
            TakeBlock(s.planes[1], chromaStride, 8 * mbX, 8 * mbY, blocks + 4 * 64);
            TakeBlock(s.planes[2], chromaStride, 8 * mbX, 8 * mbY, blocks + 5 * 64);
            for (int32_t b = 0; b < 6; ++b) {
                ForwardDct8x8(blocks + b * 64);
                QuantiseWith(quantiser, blocks + b * 64);
            }
        }
    }
}

// The bit writer of one block: codes gather in a local buffer that goes to the output in one write when
// the block is done or abandoned, so the file gets the same bytes as from the byte-at-a-time writer.
class BlockBits {
public:
    explicit BlockBits(StillEncodeState& s) : s_(s), bits_(s.pendingByte), count_(s.pendingBits) {}
    BlockBits(const BlockBits&) = delete;
    BlockBits& operator=(const BlockBits&) = delete;
    ~BlockBits() {
        while (count_ >= 8) {
            count_ -= 8;
            bytes_[used_++] = uint8_t(bits_ >> count_);
        }
        if (used_ != 0) {
            std::fwrite(bytes_, 1, used_, s_.output);
            s_.bytesWritten += used_;
        }
        s_.pendingByte = uint32_t(bits_ & ((1u << count_) - 1u));
        s_.pendingBits = count_;
    }
    // The low n bits of value (n 1..32); whole 32-bit words go to the buffer, most significant byte first.
    void Put(uint32_t value, int32_t n) {
        if (n < 32) value &= (1u << n) - 1u;
        bits_ = (bits_ << n) | value;
        count_ += n;
        if (count_ >= 32) {
            count_ -= 32;
            const auto word = uint32_t(bits_ >> count_);
            bytes_[used_] = uint8_t(word >> 24);
            bytes_[used_ + 1] = uint8_t(word >> 16);
            bytes_[used_ + 2] = uint8_t(word >> 8);
            bytes_[used_ + 3] = uint8_t(word);
            used_ += 4;
        }
    }

private:
    StillEncodeState& s_;
    uint64_t bits_; // the low count_ bits (fewer than 32) are pending; higher ones are spent
    int32_t count_;
    size_t used_ = 0;
    // A block is at most a 20-bit DC, 63 escaped coefficients of 28 bits and the end of block.
    uint8_t bytes_[256];
};

void PutDcDifferential(const StillEncodeState& s, BlockBits& bits, int32_t diff, bool luma) {
    const int32_t magnitude = std::abs(diff);
    if (magnitude >= (s.mpeg1 ? 256 : 2048)) {
        char text[64];
        std::snprintf(text, sizeof text, "DC value out of range (%d)\n", int(diff));
        throw simple_exception(text, kModulePutVlc, __LINE__);
    }
    int32_t size = 0;
    while ((magnitude >> size) != 0) ++size;
    const StillVlc& code = luma ? kDcSizeLuma[size] : kDcSizeChroma[size];
    bits.Put(code.code, code.length);
    if (size > 0) bits.Put(uint32_t(diff > 0 ? diff : diff + (1 << size) - 1), size);
}

// The codes of table zero with their sign bit appended, by run 0..31 and level -40..40; length 0 where the
// pair is escape-coded.
struct SignedCoefficientCodes {
    StillVlc code[32][81];
};

const SignedCoefficientCodes& SignedCodes() {
    static const SignedCoefficientCodes codes = [] {
        SignedCoefficientCodes built{};
        for (int32_t run = 0; run < 32; ++run)
            for (int32_t level = 1; level <= 40; ++level)
                if (const StillCoefficientVlc* vlc = FindCoefficientVlc(run, level)) {
                    const auto length = uint8_t(vlc->length + 1);
                    built.code[run][40 + level] = StillVlc{uint16_t(vlc->code << 1), length};
                    built.code[run][40 - level] = StillVlc{uint16_t(vlc->code << 1 | 1), length};
                }
        return built;
    }();
    return codes;
}

void PutCoefficient(const StillEncodeState& s, BlockBits& bits, const SignedCoefficientCodes& codes,
                    int32_t run, int32_t level) {
    if (run < 32 && level >= -40 && level <= 40 && level != 0) {
        const StillVlc& code = codes.code[run][40 + level];
        if (code.length != 0) {
            bits.Put(code.code, code.length);
            return;
        }
    }
    const int32_t magnitude = std::abs(level);
    if (run < 0 || run > 63 || level == 0 || magnitude > (s.mpeg1 ? 255 : 2047)) {
        char text[96];
        std::snprintf(text, sizeof text, "AC value out of range (run=%d, signed_level=%d)\n", int(run),
                      int(level));
        throw simple_exception(text, kModulePutVlc, __LINE__);
    }
    bits.Put(kEscape.code, kEscape.length);
    bits.Put(uint32_t(run), 6);
    if (!s.mpeg1) {
        bits.Put(uint32_t(level) & 0xFFF, 12);
    } else if (level > 127) {
        bits.Put(0x00, 8);
        bits.Put(uint32_t(level), 8);
    } else if (level < -127) {
        bits.Put(0x80, 8);
        bits.Put(uint32_t(level) & 0xFF, 8);
    } else {
        bits.Put(uint32_t(level) & 0xFF, 8);
    }
}

} // namespace

void PutIntraBlock(const int16_t* block, int32_t& predictor, bool luma) {
    StillEncodeState& s = gStillEncodeState;
    const SignedCoefficientCodes& codes = SignedCodes();
    BlockBits bits(s);
    const int32_t dc = block[0];
    PutDcDifferential(s, bits, dc - predictor, luma);
    predictor = dc;
    // The AC coefficients in scan order and a mask of the non-zero ones: each run is the gap between
    // two set bits.
    int16_t scanned[64];
    uint64_t present = 0;
    for (int32_t i = 1; i < 64; ++i) {
        scanned[i] = block[kZigzagScan[i]];
        present |= uint64_t(scanned[i] != 0) << i;
    }
    int32_t next = 1;
    while (present != 0) {
        const int32_t i = std::countr_zero(present);
        present &= present - 1;
        PutCoefficient(s, bits, codes, i - next, scanned[i]);
        next = i + 1;
    }
    bits.Put(kEndOfBlock.code, kEndOfBlock.length);
}

namespace {

void PutSequenceHeaders(const StillEncodeState& s) {
    PutStartCode(kStillSequenceHeaderCode);
    WriteBits(uint32_t(s.horizontalSize), 12);
    WriteBits(uint32_t(s.verticalSize), 12);
    WriteBits(uint32_t(s.aspectCode), 4);
    WriteBits(uint32_t(s.frameRateCode), 4);
    WriteBits(BitRateUnits(s) & 0x3FFFF, 18);
    WriteBits(1, 1);
    WriteBits(uint32_t(s.vbvBufferSize), 10);
    WriteBits(0, 1); // constrained_parameters_flag
    WriteBits(1, 1); // load_intra_quantiser_matrix
    for (int32_t i = 0; i < 64; ++i) WriteBits(s.intraMatrix[kZigzagScan[i]], 8);
    WriteBits(0, 1); // load_non_intra_quantiser_matrix
    if (s.mpeg1) return;

    PutStartCode(kStillExtensionStartCode);
    WriteBits(1, 4);
    WriteBits(uint32_t(s.profileAndLevel), 8);
    WriteBits(s.progressiveSequence ? 1 : 0, 1);
    WriteBits(uint32_t(s.chromaFormat), 2);
    WriteBits(uint32_t(s.horizontalSize >> 12), 2);
    WriteBits(uint32_t(s.verticalSize >> 12), 2);
    WriteBits((BitRateUnits(s) >> 18) & 0xFFF, 12);
    WriteBits(1, 1);
    WriteBits(0, 8); // vbv_buffer_size_extension
    WriteBits(0, 1); // low_delay
    WriteBits(0, 2); // frame_rate_extension_n
    WriteBits(0, 5); // frame_rate_extension_d

    PutStartCode(kStillExtensionStartCode);
    WriteBits(2, 4);
    WriteBits(uint32_t(s.videoFormat), 3);
    WriteBits(1, 1); // colour_description
    WriteBits(uint32_t(s.colourPrimaries), 8);
    WriteBits(uint32_t(s.transferCharacteristics), 8);
    WriteBits(uint32_t(s.matrixCoefficients), 8);
    WriteBits(uint32_t(s.displayHorizontalSize), 14);
    WriteBits(1, 1);
    WriteBits(uint32_t(s.displayVerticalSize), 14);
}

void PutGroupAndPictureHeaders(const StillEncodeState& s) {
    PutStartCode(kStillGroupStartCode);
    WriteBits(0, 1); // drop_frame_flag
    WriteBits(0, 5); // hours
    WriteBits(0, 6); // minutes
    WriteBits(1, 1); // marker
    WriteBits(0, 6); // seconds
    WriteBits(0, 6); // pictures
    WriteBits(1, 1); // closed_gop
    WriteBits(0, 1); // broken_link

    PutStartCode(kStillPictureStartCode);
    const int32_t vbvDelay = ComputeVbvDelay();
    WriteBits(0, 10); // temporal_reference
    WriteBits(1, 3);  // I picture
    WriteBits(uint32_t(vbvDelay), 16);
    WriteBits(0, 1); // extra_bit_picture
    if (s.mpeg1) return;

    PutStartCode(kStillExtensionStartCode);
    WriteBits(8, 4);
    for (int32_t i = 0; i < 4; ++i) WriteBits(uint32_t(s.fCode), 4);
    WriteBits(uint32_t(s.intraDcPrecision), 2);
    WriteBits(3, 2); // frame picture
    WriteBits(uint32_t(s.topFieldFirst), 1);
    WriteBits(uint32_t(s.frameBasedPrediction), 1);
    WriteBits(0, 1); // concealment_motion_vectors
    WriteBits(0, 1); // q_scale_type: linear
    WriteBits(0, 1); // intra_vlc_format
    WriteBits(0, 1); // alternate_scan
    WriteBits(0, 1); // repeat_first_field
    WriteBits(1, 1); // chroma_420_type
    WriteBits(1, 1); // progressive_frame
    WriteBits(0, 1); // composite_display_flag
}

void PutSlices(const StillEncodeState& s) {
    for (int32_t row = 0; row < s.mbRows; ++row) {
        PutStartCode(kStillSliceStartCode + uint32_t(row));
        WriteBits(uint32_t(row == 0 ? 1 : s.quality), 5);
        WriteBits(0, 1); // extra_bit_slice
        int32_t predictors[3] = {0, 0, 0};
        for (int32_t column = 0; column < s.mbColumns; ++column) {
            const int64_t mb = int64_t(row) * s.mbColumns + column;
            WriteBits(kAddressIncrementOne.code, kAddressIncrementOne.length);
            if (mb == 0 && s.quality != 1) {
                WriteBits(kMacroblockIntraQuant.code, kMacroblockIntraQuant.length);
                WriteBits(uint32_t(s.macroblocks[mb].quantiserScale / 2), 5);
            } else {
                WriteBits(kMacroblockIntra.code, kMacroblockIntra.length);
            }
            const int16_t* blocks = s.blocks + mb * 6 * 64;
            for (int32_t b = 0; b < 6; ++b) {
                const int32_t component = b < 4 ? 0 : b - 3;
                PutIntraBlock(blocks + b * 64, predictors[component], b < 4);
            }
        }
    }
}

} // namespace

StillEncodeState& GetStillEncodeState() {
    return gStillEncodeState;
}

void ResetStillParameters() {
    StillEncodeState& s = gStillEncodeState;
    s.profileAndLevel = 0x48;
    s.vbvBufferSize = s.mpeg1 ? 1023 : 112;
    s.chromaFormat = 1;
    s.colourPrimaries = s.transferCharacteristics = s.matrixCoefficients = 6;
    s.intraDcPrecision = 0;
    s.topFieldFirst = s.progressiveSequence ? 0 : 1;
    s.frameBasedPrediction = 1;
    s.fCode = 15;
    // Blocks of an earlier encode died with its watchdog.
    for (int32_t c = 0; c < 3; ++c) s.planes[c] = nullptr;
    s.blocks = nullptr;
    s.macroblocks = nullptr;
    s.clipTable = nullptr;
    s.intraMatrix = static_cast<uint8_t*>(StillDogAlloc(64, __LINE__));
    std::memcpy(s.intraMatrix, kDefaultIntraMatrix, 64);
}

void InitStillEncode() {
    StillEncodeState& s = gStillEncodeState;
    s.mbColumns = (s.horizontalSize + 15) / 16;
    s.mbRows =
        (s.progressiveSequence || s.mpeg1) ? (s.verticalSize + 15) / 16 : 2 * ((s.verticalSize + 31) / 32);
    s.codedWidth = 16 * s.mbColumns;
    s.codedHeight = 16 * s.mbRows;
    s.chromaWidth = s.codedWidth / 2;
    s.chromaHeight = s.codedHeight / 2;

    s.clipTable = codectables::SampleClipTable() - 384;
    const int64_t luma = int64_t(s.codedWidth) * s.codedHeight;
    const int64_t chroma = int64_t(s.chromaWidth) * s.chromaHeight;
    for (int32_t c = 0; c < 3; ++c) {
        const int64_t size = c == 0 ? luma : chroma;
        s.planes[c] = static_cast<uint8_t*>(StillDogAlloc(size, __LINE__));
    }
    const int64_t macroblocks = int64_t(s.mbColumns) * s.mbRows;
    s.blocks =
        static_cast<int16_t*>(StillDogAlloc(macroblocks * 6 * 64 * int64_t(sizeof(int16_t)), __LINE__));
    s.macroblocks = static_cast<StillMacroblock*>(
        StillDogAlloc(macroblocks * int64_t(sizeof(StillMacroblock)), __LINE__));
    s.pendingByte = 0;
    s.pendingBits = 0;
    s.bytesWritten = 0;
}

void ReleasePictureInputPlanes() {
    FreeInputPlanes(gStillEncodeState);
}

void WriteBits(uint32_t value, int32_t n) {
    StillEncodeState& s = gStillEncodeState;
    if (n <= 0) return;
    if (n < 32) value &= (1u << n) - 1u;
    // At most 7 pending bits and 32 new ones.
    const uint64_t bits = (uint64_t(s.pendingByte) << n) | value;
    int32_t count = s.pendingBits + n;
    while (count >= 8) {
        count -= 8;
        putc_unlocked(int((bits >> count) & 0xFF), s.output);
        ++s.bytesWritten;
    }
    s.pendingByte = uint32_t(bits & ((1u << count) - 1u));
    s.pendingBits = count;
}

void PadToByte() {
    const StillEncodeState& s = gStillEncodeState;
    if (s.pendingBits != 0) WriteBits(0, 8 - s.pendingBits);
}

uint64_t BitsWritten() {
    const StillEncodeState& s = gStillEncodeState;
    return 8 * s.bytesWritten + uint64_t(s.pendingBits);
}

void ReadPixmapPicture(WinPIPixmap* pixmap) {
    StillEncodeState& s = gStillEncodeState;
    if (pixmap == nullptr || pixmap->GetDepth() != 32 || pixmap->GetWidth() < s.horizontalSize ||
        pixmap->GetHeight() < s.verticalSize)
        throw simple_exception("Picture is not a 32-bit pixmap of the set size.", kModuleReadPicture,
                               __LINE__);
    EnsureInputPlanes(s);
    for (int32_t y = 0; y < s.verticalSize; ++y) {
        const uint8_t* row = pixmap->GetRowAddress(uint16_t(y));
        uint8_t* luma = s.planes[0] + int64_t(y) * s.codedWidth;
        uint8_t* cb = s.cbFull + int64_t(y) * s.codedWidth;
        uint8_t* cr = s.crFull + int64_t(y) * s.codedWidth;
        // Runs of equal pixels are converted once.
        uint32_t lastPixel = 0xFFFFFFFFu;
        uint8_t samples[3] = {};
        for (int32_t x = 0; x < s.horizontalSize; ++x) {
            const uint8_t* pixel = row + 4 * x;
            const uint32_t key = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
            if (key != lastPixel) {
                const double blue = pixel[0];
                const double green = pixel[1];
                const double red = pixel[2];
                const double yy = 0.299 * red + 0.587 * green + 0.114 * blue;
                const double u = (blue - yy) * 0.5 / (1.0 - 0.114);
                const double v = (red - yy) * 0.5 / (1.0 - 0.299);
                samples[0] = uint8_t(int32_t(yy * 219.0 / 256.0 + 16.5));
                samples[1] = uint8_t(int32_t(u * 224.0 / 256.0 + 128.5));
                samples[2] = uint8_t(int32_t(v * 224.0 / 256.0 + 128.5));
                lastPixel = key;
            }
            luma[x] = samples[0];
            cb[x] = samples[1];
            cr[x] = samples[2];
        }
    }
}

void ExtendPictureBorders() {
    StillEncodeState& s = gStillEncodeState;
    for (uint8_t* plane : {s.planes[0], s.cbFull, s.crFull}) {
        for (int32_t y = 0; y < s.verticalSize; ++y) {
            uint8_t* line = plane + int64_t(y) * s.codedWidth;
            for (int32_t x = s.horizontalSize; x < s.codedWidth; ++x) line[x] = line[s.horizontalSize - 1];
        }
        const uint8_t* last = plane + int64_t(s.verticalSize - 1) * s.codedWidth;
        for (int32_t y = s.verticalSize; y < s.codedHeight; ++y)
            std::memcpy(plane + int64_t(y) * s.codedWidth, last, size_t(s.codedWidth));
    }
}

void ConvertChroma444To422() {
    StillEncodeState& s = gStillEncodeState;
    const int32_t width = s.codedWidth;
    const int32_t halfWidth = width / 2;
    const uint8_t* inputs[2] = {s.cbFull, s.crFull};
    uint8_t* outputs[2] = {s.cbHalf, s.crHalf};
    // Outputs whose taps all lie inside the line (i from 6 while i + reach < width) read the samples
    // directly; the few at each end clamp their indices into the line. One pass per filter.
    auto filter = [&](auto taps, int32_t reach) {
        const int32_t last = (width - 1 - reach) & ~1;
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t y = 0; y < s.codedHeight; ++y) {
                const uint8_t* line = inputs[c] + int64_t(y) * width;
                uint8_t* out = outputs[c] + int64_t(y) * halfWidth;
                auto clamped = [&](int32_t i) {
                    out[i / 2] =
                        Clipped(s, taps([&](int32_t k) { return ClampedSample(line, i + k, width, 1); }));
                };
                for (int32_t i = 0; i < 6; i += 2) clamped(i);
                for (int32_t i = 6; i <= last; i += 2) {
                    const uint8_t* p = line + i;
                    out[i / 2] = Clipped(s, taps([p](int32_t k) { return int32_t(p[k]); }));
                }
                for (int32_t i = std::max(last + 2, 6); i < width; i += 2) clamped(i);
            }
        }
    };
    if (s.mpeg1)
        filter([](auto at) { return BetweenSamplesTaps(at); }, 6);
    else
        filter([](auto at) { return CoSitedTaps(at); }, 5);
}

void ConvertChroma422To420() {
    StillEncodeState& s = gStillEncodeState;
    const int32_t width = s.chromaWidth;
    const int32_t height = s.codedHeight;
    const uint8_t* inputs[2] = {s.cbHalf, s.crHalf};
    for (int32_t c = 0; c < 2; ++c) {
        uint8_t* out = s.planes[1 + c];
        // Output line j/2 weighs input lines j-5 .. j+6, each clamped into the picture; a whole line at a
        // time, so the reads run along the rows.
        for (int32_t j = 0; j < height; j += 2) {
            const uint8_t* line[12];
            for (int32_t k = 0; k < 12; ++k) {
                const int32_t index = std::clamp(j + k - 5, 0, height - 1);
                line[k] = inputs[c] + int64_t(index) * width;
            }
            uint8_t* target = out + int64_t(j / 2) * width;
            for (int32_t x = 0; x < width; ++x)
                target[x] =
                    Clipped(s, BetweenSamplesTaps([&line, x](int32_t k) { return int32_t(line[5 + k][x]); }));
        }
    }
}

namespace {

using codectables::DctLanes;

// Each coefficient is the same sum of products, in the same order, as the plain double-precision
// transform rows[i][k] = sum_j c[k][j] f[i][j], F[k][l] = sum_i c[k][i] rows[i][l]: the lanes only run
// the eight sums of a row or a column side by side. No fused multiply-add is asked for, so every
// product is rounded before it is added.
[[gnu::always_inline]] inline void LaneDct(const codectables::DctLaneBasis& basis, int16_t* block) {
    DctLanes rows[8][2];
    for (int32_t i = 0; i < 8; ++i) {
        DctLanes sums[2] = {};
        for (int32_t j = 0; j < 8; ++j) codectables::AddWeighted(sums, basis.columns[j], block[i * 8 + j]);
        rows[i][0] = sums[0];
        rows[i][1] = sums[1];
    }
    for (int32_t k = 0; k < 8; ++k) {
        DctLanes sums[2] = {};
        for (int32_t i = 0; i < 8; ++i) codectables::AddWeighted(sums, rows[i], basis.rows[k][i / 4][i % 4]);
        // floor(sum + 0.499999); the coefficients are small (at most 8 x 8 x 256 in magnitude).
        for (int32_t h = 0; h < 2; ++h) {
            const codectables::DctWhole rounded = codectables::FloorLanes(sums[h] + 0.499999);
            for (int32_t l = 0; l < 4; ++l) block[k * 8 + 4 * h + l] = int16_t(rounded[l]);
        }
    }
}

#if defined(__x86_64__)
// The same transform with 256-bit registers, for processors that have them.
[[gnu::target("avx")]] void LaneDctWide(const codectables::DctLaneBasis& basis, int16_t* block) {
    LaneDct(basis, block);
}
#endif

} // namespace

void ForwardDct8x8(int16_t* block) {
    const codectables::DctLaneBasis& basis = codectables::ReferenceDctLanes();
#if defined(__x86_64__)
    if (codectables::WideLanes()) return LaneDctWide(basis, block);
#endif
    LaneDct(basis, block);
}

void QuantiseIntraBlock(int16_t* block, int32_t q) {
    StillQuantiser quantiser;
    PrepareQuantiser(gStillEncodeState, q, quantiser);
    QuantiseWith(quantiser, block);
}

int32_t ComputeVbvDelay() {
    const StillEncodeState& s = gStillEncodeState;
    const double decodingTime = double(s.vbvBufferSize * 14336) / s.bitRate * 90000.0;
    const double delay = decodingTime - double(BitsWritten()) * 90000.0 / s.bitRate;
    if (!(delay > 0.0)) return 0;
    if (delay >= 65535.0) return 65535;
    return int32_t(delay);
}

void EncodeStillSequence(WinPIPixmap* pixmap) {
    StillEncodeState& s = gStillEncodeState;
    ReadPixmapPicture(pixmap);
    ExtendPictureBorders();
    ConvertChroma444To422();
    ConvertChroma422To420();
    TransformAndQuantise(s);

    PutSequenceHeaders(s);
    PutGroupAndPictureHeaders(s);
    PutSlices(s);
    PutStartCode(kStillSequenceEndCode);
}
