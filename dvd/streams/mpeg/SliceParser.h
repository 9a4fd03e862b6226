// Walks the macroblocks of one MPEG-1 or MPEG-2 video slice without decoding pixels: counts them,
// checks the count and prepares the bytes that end a damaged last macroblock cleanly.
#pragma once

#include <cstdint>

class StreamBitReader;

// The picture's coding values a slice needs (from the picture header, its coding extension and the
// sequence extension).
struct SliceCodingValues {
    uint8_t mpeg2 = 1;
    uint8_t pictureCodingType = 1; // 1 I, 2 P, 3 B, 4 D (MPEG-1)
    // MPEG-1 picture header values.
    uint8_t fullPelForward = 0;
    uint8_t forwardFCode = 1;
    uint8_t fullPelBackward = 0;
    uint8_t backwardFCode = 1;
    // MPEG-2 f_code[s][t]: s 0 forward, 1 backward; t 0 horizontal, 1 vertical.
    uint8_t fCode[2][2] = {{15, 15}, {15, 15}};
    uint8_t pictureStructure = 3; // 1 top field, 2 bottom field, 3 frame
    uint8_t framePredFrameDct = 1;
    uint8_t concealmentMotionVectors = 0;
    uint8_t intraVlcFormat = 0;
    uint8_t chroma420Type = 0;
    uint8_t chromaFormat = 1; // 1 4:2:0, 2 4:2:2, 3 4:4:4
};

// What a failed slice parse found. Fields are in their stored order.
struct SliceResult {
    int32_t fault = 0; // 0 none, -1 damaged slice, 1 repair bytes prepared, 2 more macroblocks than expected
    uint8_t repairBytes[4] = {}; // bytes that end the damaged last macroblock
    uint64_t repairPosition =
        0; // byte position where the repair bytes go (for fault 2: after the expected macroblocks)
    int32_t repairLength = 0; // 0 to 4
    uint8_t keptByte = 0;     // the original byte that holds the damaged code
    uint8_t unused[3] = {};
    uint64_t keptBytePosition = 0;
    int32_t keptByteFlag = 0; // 1 when the kept byte is recorded
};

class CMPEGSliceParser {
public:
    // The reader (not owned) stands after the slice start code. A chroma_format outside 1-3 makes
    // every slice damaged.
    CMPEGSliceParser(StreamBitReader* reader, const SliceCodingValues& values);

    // 0 when the slice holds exactly expectedMacroblocks macroblocks (any number when 0) and is
    // followed by a start code or the end of the data; the reader then stands on the byte boundary
    // before it. Otherwise -1 with the result filled. Never throws.
    int32_t Slice(SliceResult* result, int32_t expectedMacroblocks);

private:
    struct MacroblockType {
        bool quant = false;
        bool motionForward = false;
        bool motionBackward = false;
        bool pattern = false;
        bool intra = false;
    };

    [[noreturn]] void Fail(const char* message);
    uint64_t BitPosition() const;
    bool HasData() const;
    int64_t BitsLeftInData() const;

    void SliceHeader();
    int32_t MacroblockAddressIncrement();
    MacroblockType ReadMacroblockType();
    void Macroblock();
    void MotionVectors(int32_t s, int32_t vectorCount, bool fieldFormat, bool dualPrime);
    void MotionVector(int32_t s, bool dualPrime);
    int32_t MotionCode();
    void Block(int32_t index, bool intra);
    void IntraDc(int32_t index);
    // Walks run-level codes from coefficient index i until end of block.
    void Coefficients(int32_t index, bool intra, int32_t i);
    // Fills the repair fields for a damaged code starting at the bit position in the block, when the
    // macroblock is the last expected one of a 4:2:0 slice and the ending fits in four bytes.
    void PrepareRepair(int32_t damagedBlock, uint64_t codeBitPosition, bool firstCoefficient);
    // Reads n bits and keeps them in the history of the bits read last.
    uint32_t Bits(int32_t n);

    StreamBitReader* reader_;
    SliceCodingValues values_;
    int32_t blocksPerMacroblock_ = 6;
    int16_t blocks_[12][64] = {};
    uint32_t codedBlockPattern_ = 0;
    bool currentIntra_ = false;
    int32_t expected_ = 0;
    int32_t counted_ = 0;
    SliceResult result_;
    uint64_t history_ = 0;
};
