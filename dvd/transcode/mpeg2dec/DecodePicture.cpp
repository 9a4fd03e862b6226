// Picture layer of the decoding core: the decode-one-frame driver, the frame stores, slices and
// macroblocks, block coefficients with inverse quantisation, the inverse DCT, motion compensation and
// the DC capture of thumbnail mode.
#include "dvd/transcode/mpeg2dec/DecodeCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dvd/platform/base/system/SimpleException.h"
#include "dvd/transcode/CodecTables.h"
#include "dvd/transcode/mpeg2dec/DecodeTables.h"
#include "dvd/transcode/mpeg2dec/ThumbnailTables.h"

namespace {

constexpr int32_t kFieldMotion = 1; // field prediction (frame and field pictures)
constexpr int32_t kFrameMotion = 2; // frame prediction (frame pictures)
constexpr int32_t k16x8Motion = 2;  // 16 x 8 prediction (field pictures)
constexpr int32_t kDualPrime = 3;

// What macroblock_modes and the motion vectors of one macroblock said.
struct MacroblockModes {
    int32_t type = 0; // kMb* flags
    int32_t motionType = 0;
    bool dctField = false;
    int32_t fieldSelect[2][2] = {}; // [vector][direction]
    int32_t dualPrimeVector[2] = {};
};

// ---- Small helpers.

int32_t SaturateCoefficient(int32_t value) {
    return value < -2048 ? -2048 : (value > 2047 ? 2047 : value);
}

// Decodes with a lookup table; -1 when no code starts with the next bits.
int32_t ReadVlc(const DecodeVlcTable& table) {
    const DecodeVlcEntry& entry = table.entries[ShowBits(table.bits)];
    if (entry.length == 0) return -1;
    FlushBits(entry.length);
    return entry.value;
}

void Diagnose(bool toError, const char* text) {
    DecodeDiagnostic(toError, text);
}

// Marks the slice as damaged, with the diagnostic unless quiet.
void Fault(Mpeg2DecodeState& s, bool toError, const char* text) {
    if (!s.quiet && text != nullptr) Diagnose(toError, text);
    s.fault = true;
}

int32_t QuantiserScaleOf(const Mpeg2DecodeState& s, int32_t code) {
    if (!s.mpeg2) return code;
    return s.qScaleType ? kNonLinearQuantiserScale[code] : code << 1;
}

// The DC differential of size bits.
int32_t DcDifferential(int32_t size) {
    if (size == 0) return 0;
    const int32_t bits = int32_t(GetBits(size));
    return (bits >> (size - 1)) != 0 ? bits : bits - (1 << size) + 1;
}

// ---- Thumbnail mode.

void StoreThumbnailDc(Mpeg2DecodeState& s, int32_t block, int32_t value) {
    const int32_t n = s.thumbnailBlocks / 6;
    const int32_t m = s.codedWidth / 16;
    const uint32_t row = uint32_t(n / m);
    const uint32_t column = uint32_t(n % m);
    if (block < 4)
        ThumbnailLumaDC().at(2 * row + (block >= 2 ? 1 : 0), 2 * column + uint32_t(block & 1)) = value;
    else if (block == 4)
        ThumbnailCbDC().at(row, column) = value;
    else if (block == 5)
        ThumbnailCrDC().at(row, column) = value;
    ++s.thumbnailBlocks;
}

// Passes over the AC codes of an intra block without storing them.
void SkipBlockCoefficients(Mpeg2DecodeState& s) {
    const DecodeVlcTable& table = CoefficientTable(s.intraVlcFormat != 0);
    for (;;) {
        const int32_t value = ReadVlc(table);
        if (value == kCoefEndOfBlock) return;
        if (value == -1) {
            Fault(s, false, "invalid Huffman code in Decode_MPEG2_Intra_Block()\n");
            return;
        }
        if (value == kCoefEscape) {
            if (s.mpeg2) {
                (void)GetBits(18);
            } else {
                (void)GetBits(6);
                const uint32_t level = GetBits(8);
                if (level == 0x00 || level == 0x80) (void)GetBits(8);
            }
            continue;
        }
        (void)GetBits(1);
    }
}

// ---- Blocks.

int32_t ComponentOf(int32_t block) {
    return block < 4 ? 0 : (block & 1) + 1;
}

void DecodeMpeg2IntraBlock(Mpeg2DecodeState& s, int32_t block, int16_t* coefficients) {
    const int32_t cc = ComponentOf(block);
    const int32_t size = ReadVlc(DcSizeTable(cc == 0));
    s.dcPredictor[cc] += DcDifferential(size);
    if (s.thumbnailMode) {
        StoreThumbnailDc(s, block, s.dcPredictor[cc]);
        SkipBlockCoefficients(s);
        return;
    }
    const uint8_t* matrix = cc == 0 ? s.intraMatrix : s.chromaIntraMatrix;
    const uint8_t* scan = kDecodeScan[s.alternateScan ? 1 : 0];
    // The predictor counts from mid-grey; the absolute DC adds 1024, which changes no parity.
    int32_t value = s.dcPredictor[cc] * (1 << (3 - s.intraDcPrecision));
    value = value < -3072 ? -3072 : (value > 1023 ? 1023 : value);
    coefficients[0] = int16_t(value);
    int32_t sum = value;
    const DecodeVlcTable& table = CoefficientTable(s.intraVlcFormat != 0);
    for (int32_t i = 1;; ++i) {
        const int32_t code = ReadVlc(table);
        if (code == kCoefEndOfBlock) break;
        int32_t run = 0;
        int32_t level = 0;
        if (code == -1) {
            Fault(s, false, "invalid Huffman code in Decode_MPEG2_Intra_Block()\n");
            return;
        }
        if (code == kCoefEscape) {
            run = int32_t(GetBits(6));
            level = int32_t(GetBits(12));
            if ((level & 2047) == 0) {
                Fault(s, false, "invalid escape in Decode_MPEG2_Intra_Block()\n");
                return;
            }
            if (level >= 2048) level -= 4096;
        } else {
            run = code >> 8;
            level = code & 0xFF;
            if (GetBits(1)) level = -level;
        }
        i += run;
        if (i >= 64) {
            Fault(s, true, "DCT coeff index (i) out of bounds (intra2)\n");
            return;
        }
        const int32_t j = scan[i];
        int32_t magnitude = (std::abs(level) * s.quantiserScale * matrix[j]) >> 4;
        value = SaturateCoefficient(level < 0 ? -magnitude : magnitude);
        coefficients[j] = int16_t(value);
        sum ^= value;
    }
    if ((sum & 1) == 0) coefficients[63] ^= 1;
}

void DecodeMpeg2NonIntraBlock(Mpeg2DecodeState& s, int32_t block, int16_t* coefficients) {
    const int32_t cc = ComponentOf(block);
    const uint8_t* matrix = cc == 0 ? s.nonIntraMatrix : s.chromaNonIntraMatrix;
    const uint8_t* scan = kDecodeScan[s.alternateScan ? 1 : 0];
    const DecodeVlcTable& table = CoefficientTable(false);
    int32_t sum = 0;
    for (int32_t i = 0;; ++i) {
        int32_t run = 0;
        int32_t level = 0;
        if (i == 0 && ShowBits(1)) {
            FlushBits(1);
            level = GetBits(1) ? -1 : 1;
        } else {
            const int32_t code = ReadVlc(table);
            if (code == kCoefEndOfBlock) break;
            if (code == -1) {
                Fault(s, false, "invalid Huffman code in Decode_MPEG2_Non_Intra_Block()\n");
                return;
            }
            if (code == kCoefEscape) {
                run = int32_t(GetBits(6));
                level = int32_t(GetBits(12));
                if ((level & 2047) == 0) {
                    Fault(s, false, nullptr);
                    return;
                }
                if (level >= 2048) level -= 4096;
            } else {
                run = code >> 8;
                level = code & 0xFF;
                if (GetBits(1)) level = -level;
            }
        }
        i += run;
        if (i >= 64) {
            Fault(s, true, "DCT coeff index (i) out of bounds (inter2)\n");
            return;
        }
        const int32_t j = scan[i];
        const int32_t magnitude = ((2 * std::abs(level) + 1) * s.quantiserScale * matrix[j]) >> 5;
        const int32_t value = SaturateCoefficient(level < 0 ? -magnitude : magnitude);
        coefficients[j] = int16_t(value);
        sum ^= value;
    }
    if ((sum & 1) == 0) coefficients[63] ^= 1;
}

// MPEG-1 escape level: 8 bits, extended by 8 more for 0x00 and 0x80.
int32_t Mpeg1EscapeLevel() {
    int32_t level = int32_t(GetBits(8));
    if (level == 0) return int32_t(GetBits(8));
    if (level == 0x80) return int32_t(GetBits(8)) - 256;
    return level > 127 ? level - 256 : level;
}

// MPEG-1 reconstruction makes every non-zero coefficient odd, toward zero.
int32_t Mpeg1Odd(int32_t magnitude) {
    return magnitude == 0 ? 0 : ((magnitude - 1) | 1);
}

void DecodeMpeg1IntraBlock(Mpeg2DecodeState& s, int32_t block, int16_t* coefficients) {
    const int32_t cc = ComponentOf(block);
    const int32_t size = ReadVlc(DcSizeTable(cc == 0));
    s.dcPredictor[cc] += DcDifferential(size) * 8;
    if (s.thumbnailMode) {
        StoreThumbnailDc(s, block, s.dcPredictor[cc]);
        if (s.pictureCodingType != 4) SkipBlockCoefficients(s);
        return;
    }
    coefficients[0] =
        int16_t(s.dcPredictor[cc] < -3072 ? -3072 : (s.dcPredictor[cc] > 1023 ? 1023 : s.dcPredictor[cc]));
    if (s.pictureCodingType == 4) return; // D pictures carry the DC only
    const DecodeVlcTable& table = CoefficientTable(false);
    for (int32_t i = 1;; ++i) {
        const int32_t code = ReadVlc(table);
        if (code == kCoefEndOfBlock) break;
        if (code == -1) {
            Fault(s, false, "invalid Huffman code in Decode_MPEG1_Intra_Block()\n");
            return;
        }
        int32_t run = 0;
        int32_t level = 0;
        if (code == kCoefEscape) {
            run = int32_t(GetBits(6));
            level = Mpeg1EscapeLevel();
        } else {
            run = code >> 8;
            level = code & 0xFF;
            if (GetBits(1)) level = -level;
        }
        i += run;
        if (i >= 64) {
            Fault(s, true, "DCT coeff index (i) out of bounds (intra)\n");
            return;
        }
        const int32_t j = kDecodeScan[0][i];
        const int32_t magnitude = Mpeg1Odd((std::abs(level) * s.quantiserScale * s.intraMatrix[j]) >> 3);
        coefficients[j] = int16_t(SaturateCoefficient(level < 0 ? -magnitude : magnitude));
    }
}

void DecodeMpeg1NonIntraBlock(Mpeg2DecodeState& s, int16_t* coefficients) {
    const DecodeVlcTable& table = CoefficientTable(false);
    for (int32_t i = 0;; ++i) {
        int32_t run = 0;
        int32_t level = 0;
        if (i == 0 && ShowBits(1)) {
            FlushBits(1);
            level = GetBits(1) ? -1 : 1;
        } else {
            const int32_t code = ReadVlc(table);
            if (code == kCoefEndOfBlock) break;
            if (code == -1) {
                Fault(s, false, "invalid Huffman code in Decode_MPEG1_Non_Intra_Block()\n");
                return;
            }
            if (code == kCoefEscape) {
                run = int32_t(GetBits(6));
                level = Mpeg1EscapeLevel();
            } else {
                run = code >> 8;
                level = code & 0xFF;
                if (GetBits(1)) level = -level;
            }
        }
        i += run;
        if (i >= 64) {
            Fault(s, true, "DCT coeff index (i) out of bounds (inter)\n");
            return;
        }
        const int32_t j = kDecodeScan[0][i];
        const int32_t magnitude =
            Mpeg1Odd(((2 * std::abs(level) + 1) * s.quantiserScale * s.nonIntraMatrix[j]) >> 4);
        coefficients[j] = int16_t(SaturateCoefficient(level < 0 ? -magnitude : magnitude));
    }
}

// ---- Motion vectors.

// One motion vector component into its predictor; rSize = f_code - 1. fieldOfFrame: a field vector of a
// frame picture, whose vertical predictor holds twice the field value.
void DecodeMotionComponent(Mpeg2DecodeState& s, int32_t& predictor, int32_t rSize, bool fieldOfFrame) {
    int32_t code = ReadVlc(MotionCodeTable());
    if (code < 0) {
        if (!s.quiet) {
            char text[80];
            std::snprintf(text, sizeof text, "Invalid motion_vector code (MBA %d, pic %d)\n",
                          s.macroblockAddress, s.pictureCount);
            Diagnose(false, text);
        }
        s.fault = true;
        return;
    }
    if (code != 0 && GetBits(1)) code = -code;
    const int32_t residual = (rSize != 0 && code != 0) ? int32_t(GetBits(rSize)) : 0;
    int32_t delta = code;
    if (rSize != 0 && code != 0) {
        delta = ((std::abs(code) - 1) << rSize) + residual + 1;
        if (code < 0) delta = -delta;
    }
    const int32_t limit = 16 << rSize;
    int32_t vector = (fieldOfFrame ? predictor >> 1 : predictor) + delta;
    if (vector >= limit) vector -= 2 * limit;
    if (vector < -limit) vector += 2 * limit;
    predictor = fieldOfFrame ? vector * 2 : vector;
}

int32_t DualPrimeComponent() {
    if (GetBits(1) == 0) return 0;
    return GetBits(1) ? -1 : 1;
}

// motion_vector(r, s).
void DecodeMotionVector(Mpeg2DecodeState& s, MacroblockModes& modes, int32_t r, int32_t direction,
                        bool fieldFormat, bool dualPrime) {
    const int32_t rSizeH = s.fCode[direction][0] - 1;
    const int32_t rSizeV = s.fCode[direction][1] - 1;
    const bool fieldOfFrame = fieldFormat && s.pictureStructure == kFramePicture;
    // f_code 0 is forbidden; taking it as 1 keeps the shifts defined.
    DecodeMotionComponent(s, s.motionPredictor[r][direction][0], rSizeH < 0 ? 0 : rSizeH, false);
    if (dualPrime) modes.dualPrimeVector[0] = DualPrimeComponent();
    DecodeMotionComponent(s, s.motionPredictor[r][direction][1], rSizeV < 0 ? 0 : rSizeV, fieldOfFrame);
    if (dualPrime) modes.dualPrimeVector[1] = DualPrimeComponent();
}

// motion_vectors(s).
void DecodeMotionVectors(Mpeg2DecodeState& s, MacroblockModes& modes, int32_t direction, int32_t count,
                         bool fieldFormat, bool dualPrime) {
    if (count == 1) {
        if (fieldFormat && !dualPrime) modes.fieldSelect[0][direction] = int32_t(GetBits(1));
        DecodeMotionVector(s, modes, 0, direction, fieldFormat, dualPrime);
        s.motionPredictor[1][direction][0] = s.motionPredictor[0][direction][0];
        s.motionPredictor[1][direction][1] = s.motionPredictor[0][direction][1];
    } else {
        modes.fieldSelect[0][direction] = int32_t(GetBits(1));
        DecodeMotionVector(s, modes, 0, direction, true, false);
        modes.fieldSelect[1][direction] = int32_t(GetBits(1));
        DecodeMotionVector(s, modes, 1, direction, true, false);
    }
}

// ---- Prediction.

// Predicts a w x h area at (x, y) of one plane from the reference plane, displaced by (dx, dy) half
// samples; lines of both planes are `stride` apart and the reference has `lines` lines. average: the
// prediction is averaged with what dst already holds. False, with nothing written, when the displaced
// area is not wholly inside the reference.
bool PredictArea(const uint8_t* src, uint8_t* dst, int32_t stride, int32_t width, int32_t lines, int32_t w,
                 int32_t h, int32_t x, int32_t y, int32_t dx, int32_t dy, bool average) {
    const int32_t xi = x + (dx >> 1);
    const int32_t yi = y + (dy >> 1);
    const int32_t xh = dx & 1;
    const int32_t yh = dy & 1;
    if (xi < 0 || yi < 0 || xi + w + xh > width || yi + h + yh > lines) return false;
    const uint8_t* s = src + ptrdiff_t(yi) * stride + xi;
    uint8_t* d = dst + ptrdiff_t(y) * stride + x;
    for (int32_t j = 0; j < h; ++j, s += stride, d += stride) {
        for (int32_t i = 0; i < w; ++i) {
            int32_t v = 0;
            if (!xh && !yh)
                v = s[i];
            else if (xh && !yh)
                v = (s[i] + s[i + 1] + 1) >> 1;
            else if (!xh && yh)
                v = (s[i] + s[i + stride] + 1) >> 1;
            else
                v = (s[i] + s[i + 1] + s[i + stride] + s[i + stride + 1] + 2) >> 2;
            d[i] = uint8_t(average ? (d[i] + v + 1) >> 1 : v);
        }
    }
    return true;
}

// Predicts the three components of a w x h luma area. sourceField / destField: the field (0 top,
// 1 bottom) when fieldLines, whose lines are then every other frame line; (x, y) and (dx, dy) in the
// luma samples and half samples of that frame or field.
bool Predict(const Mpeg2DecodeState& s, uint8_t* const reference[3], int32_t sourceField,
             uint8_t* const dest[3], int32_t destField, bool fieldLines, int32_t w, int32_t h, int32_t x,
             int32_t y, int32_t dx, int32_t dy, bool average) {
    const int32_t lumaStride = fieldLines ? 2 * s.codedWidth : s.codedWidth;
    const int32_t lumaLines = fieldLines ? s.codedHeight / 2 : s.codedHeight;
    if (!PredictArea(reference[0] + sourceField * s.codedWidth, dest[0] + destField * s.codedWidth,
                     lumaStride, s.codedWidth, lumaLines, w, h, x, y, dx, dy, average))
        return false;
    int32_t cw = w, ch = h, cx = x, cy = y, cdx = dx, cdy = dy;
    if (s.storeChromaFormat != 3) {
        cw >>= 1;
        cx >>= 1;
        cdx /= 2;
    }
    if (s.storeChromaFormat == 1) {
        ch >>= 1;
        cy >>= 1;
        cdy /= 2;
    }
    const int32_t chromaStride = fieldLines ? 2 * s.chromaWidth : s.chromaWidth;
    const int32_t chromaLines = fieldLines ? s.chromaHeight / 2 : s.chromaHeight;
    for (int32_t c = 1; c < 3; ++c)
        if (!PredictArea(reference[c] + sourceField * s.chromaWidth, dest[c] + destField * s.chromaWidth,
                         chromaStride, s.chromaWidth, chromaLines, cw, ch, cx, cy, cdx, cdy, average))
            return false;
    return true;
}

// Dual-prime vectors of the opposite-parity predictions from the field vector (mvx, mvy) and the
// differential: frame pictures give one for the top field (from the bottom reference field) and one for
// the bottom field; field pictures one.
void DualPrimeVectors(const Mpeg2DecodeState& s, int32_t mvx, int32_t mvy, const int32_t dmv[2],
                      int32_t out[2][2]) {
    auto scaled = [](int32_t v, int32_t m) { return (v * m + (v > 0 ? 1 : 0)) >> 1; };
    if (s.pictureStructure == kFramePicture) {
        const int32_t mTop = s.topFieldFirst ? 1 : 3;    // top field from the bottom reference field
        const int32_t mBottom = s.topFieldFirst ? 3 : 1; // bottom field from the top reference field
        out[0][0] = scaled(mvx, mTop) + dmv[0];
        out[0][1] = scaled(mvy, mTop) + dmv[1] - 1;
        out[1][0] = scaled(mvx, mBottom) + dmv[0];
        out[1][1] = scaled(mvy, mBottom) + dmv[1] + 1;
    } else {
        out[0][0] = scaled(mvx, 1) + dmv[0];
        out[0][1] = scaled(mvy, 1) + dmv[1] + (s.pictureStructure == kTopField ? -1 : 1);
        out[1][0] = out[0][0];
        out[1][1] = out[0][1];
    }
}

// Forms the motion-compensated prediction of the macroblock at luma (bx, by) of the current picture (by
// in the lines of the field for field pictures). False when a vector reaches outside a reference.
bool FormPredictions(Mpeg2DecodeState& s, const MacroblockModes& modes, int32_t bx, int32_t by) {
    uint8_t* const* current = s.currentFrame;
    const bool fullPel[2] = {s.fullPelForward != 0, s.fullPelBackward != 0};
    auto vector = [&](int32_t r, int32_t direction, int32_t component) {
        const int32_t v = s.motionPredictor[r][direction][component];
        return fullPel[direction] && !s.mpeg2 ? v * 2 : v;
    };
    bool ok = true;
    bool average = false;
    for (int32_t direction = 0; direction < 2; ++direction) {
        const bool used = direction == 0 ? (modes.type & kMbForward) != 0 : (modes.type & kMbBackward) != 0;
        if (!used) continue;
        uint8_t* const* reference = direction == 0 ? s.forwardFrame : s.backwardFrame;
        if (s.pictureStructure == kFramePicture) {
            if (modes.motionType == kFrameMotion || !s.mpeg2) {
                ok = ok && Predict(s, reference, 0, current, 0, false, 16, 16, bx, by,
                                   vector(0, direction, 0), vector(0, direction, 1), average);
            } else if (modes.motionType == kFieldMotion) {
                for (int32_t field = 0; field < 2; ++field)
                    ok = ok && Predict(s, reference, modes.fieldSelect[field][direction], current, field,
                                       true, 16, 8, bx, by >> 1, vector(field, direction, 0),
                                       vector(field, direction, 1) >> 1, average);
            } else if (modes.motionType == kDualPrime) {
                const int32_t mvx = vector(0, direction, 0);
                const int32_t mvy = vector(0, direction, 1) >> 1;
                int32_t derived[2][2];
                DualPrimeVectors(s, mvx, mvy, modes.dualPrimeVector, derived);
                for (int32_t field = 0; field < 2; ++field) {
                    ok = ok && Predict(s, reference, field, current, field, true, 16, 8, bx, by >> 1, mvx,
                                       mvy, false);
                    ok = ok && Predict(s, reference, 1 - field, current, field, true, 16, 8, bx, by >> 1,
                                       derived[field][0], derived[field][1], true);
                }
            }
        } else {
            const int32_t currentField = s.pictureStructure == kBottomField ? 1 : 0;
            // In the second field of a P frame the field of opposite parity is this frame's first field.
            auto fieldSource = [&](int32_t selected) -> uint8_t* const* {
                if (direction == 0 && s.secondField && s.pictureCodingType == 2 && selected != currentField)
                    return s.backwardFrame;
                return reference;
            };
            if (modes.motionType == kFieldMotion) {
                const int32_t sel = modes.fieldSelect[0][direction];
                ok = ok && Predict(s, fieldSource(sel), sel, current, currentField, true, 16, 16, bx, by,
                                   vector(0, direction, 0), vector(0, direction, 1), average);
            } else if (modes.motionType == k16x8Motion) {
                for (int32_t half = 0; half < 2; ++half) {
                    const int32_t sel = modes.fieldSelect[half][direction];
                    ok = ok && Predict(s, fieldSource(sel), sel, current, currentField, true, 16, 8, bx,
                                       by + 8 * half, vector(half, direction, 0), vector(half, direction, 1),
                                       average);
                }
            } else if (modes.motionType == kDualPrime) {
                const int32_t mvx = vector(0, direction, 0);
                const int32_t mvy = vector(0, direction, 1);
                int32_t derived[2][2];
                DualPrimeVectors(s, mvx, mvy, modes.dualPrimeVector, derived);
                ok = ok && Predict(s, reference, currentField, current, currentField, true, 16, 16, bx, by,
                                   mvx, mvy, false);
                ok = ok && Predict(s, fieldSource(1 - currentField), 1 - currentField, current, currentField,
                                   true, 16, 16, bx, by, derived[0][0], derived[0][1], true);
            }
        }
        average = true;
    }
    return ok;
}

// ---- Inverse DCT and block addition.

// Adds (non-intra) or writes with 128 added (intra) the transformed block into the current picture.
void AddBlock(Mpeg2DecodeState& s, int32_t block, const int16_t* values, int32_t bx, int32_t by,
              bool dctField, bool intra) {
    const bool fieldPicture = s.pictureStructure != kFramePicture;
    const int32_t fieldOffset = s.pictureStructure == kBottomField ? 1 : 0;
    uint8_t* plane = nullptr;
    int32_t stride = 0;
    int32_t x = bx;
    int32_t y = by;
    int32_t lineStep = 0;
    bool interleaved = false;
    if (block < 4) {
        stride = s.codedWidth;
        plane = s.currentFrame[0];
        x += (block & 1) * 8;
        if (dctField) {
            y += (block & 2) ? 1 : 0;
            interleaved = true;
        } else {
            y += (block & 2) * 4;
        }
    } else {
        stride = s.chromaWidth;
        plane = s.currentFrame[ComponentOf(block)];
        if (s.storeChromaFormat != 3) x >>= 1;
        if (s.storeChromaFormat == 1) {
            y >>= 1;
        } else {
            x += (block & 8) ? 8 : 0;
            if (dctField) {
                y += (block & 2) ? 1 : 0;
                interleaved = true;
            } else {
                y += (block & 2) * 4;
            }
        }
    }
    // In a field picture the picture's lines are every other frame line; a field DCT of a frame picture
    // interleaves its block's lines with the other field's.
    uint8_t* dst = nullptr;
    if (fieldPicture) {
        dst = plane + ptrdiff_t(2 * y + fieldOffset) * stride + x;
        lineStep = 2 * stride;
    } else if (interleaved) {
        dst = plane + ptrdiff_t(y) * stride + x;
        lineStep = 2 * stride;
    } else {
        dst = plane + ptrdiff_t(y) * stride + x;
        lineStep = stride;
    }
    const uint8_t* clip = s.clip;
    for (int32_t j = 0; j < 8; ++j, dst += lineStep)
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t v = values[8 * j + i];
            dst[i] = clip[intra ? v + 128 : v + dst[i]];
        }
}

// ---- Macroblocks and slices.

int32_t GetMacroblockAddressIncrement(Mpeg2DecodeState& s) {
    int32_t value = 0;
    for (;;) {
        const int32_t code = ReadVlc(MbaIncrementTable());
        if (code < 0) {
            Fault(s, false, "Invalid macroblock_address_increment code\n");
            return 1;
        }
        if (code == kMbaEscape) {
            value += 33;
            continue;
        }
        if (code == kMbaStuffing) continue;
        return value + code;
    }
}

// macroblock_modes; false on a damaged code.
bool ReadMacroblockModes(Mpeg2DecodeState& s, MacroblockModes& modes) {
    if (s.pictureCodingType < 1 || s.pictureCodingType > 4) {
        Diagnose(false, "Get_macroblock_type(): unrecognized picture coding type\n");
        s.fault = true;
        return false;
    }
    const int32_t type = ReadVlc(MacroblockTypeTable(s.pictureCodingType));
    if (type < 0) {
        Fault(s, false, "Invalid macroblock_type code\n");
        return false;
    }
    modes.type = type;
    const bool frame = s.pictureStructure == kFramePicture;
    modes.motionType = frame ? kFrameMotion : kFieldMotion;
    if (s.mpeg2 && (type & (kMbForward | kMbBackward))) {
        if (!frame || !s.framePredFrameDct) {
            modes.motionType = int32_t(GetBits(2));
            if (modes.motionType == 0) {
                Diagnose(false, "invalid motion_type\n");
                s.fault = true;
                return false;
            }
        }
    }
    modes.dctField = false;
    if (s.mpeg2 && frame && !s.framePredFrameDct && (type & (kMbIntra | kMbPattern)))
        modes.dctField = GetBits(1) != 0;
    return true;
}

// Decodes the coded macroblock at mba (its modes read) and reconstructs it; false when the slice must
// be abandoned.
bool DecodeMacroblock(Mpeg2DecodeState& s, MacroblockModes& modes, int32_t bx, int32_t by) {
    const bool intra = (modes.type & kMbIntra) != 0;
    const bool frame = s.pictureStructure == kFramePicture;
    if (modes.type & kMbQuant) s.quantiserScale = QuantiserScaleOf(s, int32_t(GetBits(5)));
    // Motion vectors: count and format from the motion type.
    int32_t count = 1;
    bool fieldFormat = !frame;
    bool dualPrime = false;
    if (s.mpeg2 && !intra) {
        if (frame) {
            count = modes.motionType == kFieldMotion ? 2 : 1;
            fieldFormat = modes.motionType != kFrameMotion;
        } else {
            count = modes.motionType == k16x8Motion ? 2 : 1;
        }
        dualPrime = modes.motionType == kDualPrime;
    }
    if ((modes.type & kMbForward) || (intra && s.concealmentMotionVectors))
        DecodeMotionVectors(s, modes, 0, count, fieldFormat, dualPrime);
    if (s.fault) return false;
    if (modes.type & kMbBackward) DecodeMotionVectors(s, modes, 1, count, fieldFormat, dualPrime);
    if (s.fault) return false;
    if (intra && s.concealmentMotionVectors) (void)GetBits(1); // marker
    int32_t pattern = 0;
    if (modes.type & kMbPattern) {
        pattern = ReadVlc(CodedBlockPatternTable());
        if (pattern < 0) {
            Fault(s, false, "Invalid coded_block_pattern code\n");
            return false;
        }
        if (s.storeChromaFormat == 2) pattern = (pattern << 2) | int32_t(GetBits(2));
        if (s.storeChromaFormat == 3) pattern = (pattern << 6) | int32_t(GetBits(6));
    } else if (intra) {
        pattern = (1 << s.blocksPerMacroblock) - 1;
    }
    // Predictor resets.
    if (!intra) {
        s.dcPredictor[0] = s.dcPredictor[1] = s.dcPredictor[2] = 0;
    }
    if (intra && !s.concealmentMotionVectors) std::memset(s.motionPredictor, 0, sizeof s.motionPredictor);
    if (s.pictureCodingType == 2 && !intra && !(modes.type & kMbForward)) {
        // A P macroblock without a forward vector is predicted with the zero vector from the same field.
        std::memset(s.motionPredictor, 0, sizeof s.motionPredictor);
        modes.type |= kMbForward;
        modes.motionType = frame ? kFrameMotion : kFieldMotion;
        modes.fieldSelect[0][0] = s.pictureStructure == kBottomField ? 1 : 0;
    }
    int16_t coefficients[12][64];
    for (int32_t b = 0; b < s.blocksPerMacroblock; ++b) {
        if (!(pattern & (1 << (s.blocksPerMacroblock - 1 - b)))) continue;
        std::memset(coefficients[b], 0, sizeof coefficients[b]);
        if (intra) {
            if (s.mpeg2)
                DecodeMpeg2IntraBlock(s, b, coefficients[b]);
            else
                DecodeMpeg1IntraBlock(s, b, coefficients[b]);
        } else if (s.mpeg2) {
            DecodeMpeg2NonIntraBlock(s, b, coefficients[b]);
        } else {
            DecodeMpeg1NonIntraBlock(s, coefficients[b]);
        }
        if (s.fault) return false;
    }
    if (s.pictureCodingType == 4) (void)GetBits(1); // end_of_macroblock
    if (s.thumbnailMode) return true;
    if (!intra && !FormPredictions(s, modes, bx, by)) {
        Fault(s, false, "motion vector points outside the reference picture\n");
        return false;
    }
    for (int32_t b = 0; b < s.blocksPerMacroblock; ++b) {
        if (!(pattern & (1 << (s.blocksPerMacroblock - 1 - b)))) continue;
        InverseDct8x8(coefficients[b]);
        AddBlock(s, b, coefficients[b], bx, by, modes.dctField, intra);
    }
    return true;
}

// A skipped macroblock: P pictures predict it from the same place, B pictures repeat the previous
// macroblock's prediction.
bool ReconstructSkipped(Mpeg2DecodeState& s, MacroblockModes& previous, int32_t bx, int32_t by) {
    s.dcPredictor[0] = s.dcPredictor[1] = s.dcPredictor[2] = 0;
    const bool frame = s.pictureStructure == kFramePicture;
    MacroblockModes modes = previous;
    if (s.pictureCodingType == 2) {
        std::memset(s.motionPredictor, 0, sizeof s.motionPredictor);
        modes = MacroblockModes();
        modes.type = kMbForward;
        modes.motionType = frame ? kFrameMotion : kFieldMotion;
        modes.fieldSelect[0][0] = s.pictureStructure == kBottomField ? 1 : 0;
    } else {
        modes.type &= kMbForward | kMbBackward;
    }
    if (s.thumbnailMode) return true;
    if (!(modes.type & (kMbForward | kMbBackward))) return true; // nothing to predict from
    if (!FormPredictions(s, modes, bx, by)) {
        Fault(s, false, "motion vector points outside the reference picture\n");
        return false;
    }
    return true;
}

// One slice from its start code. Answers false when the picture has ended (all macroblocks decoded or a
// start code that is no slice).
bool DecodeSlice(Mpeg2DecodeState& s, int32_t mbaMax, int32_t mbRowsPicture) {
    NextStartCode();
    const uint32_t code = ShowBits(32);
    if (code < 0x101 || code > 0x1AF) {
        if (!s.quiet) Diagnose(false, "start_of_slice(): Premature end of picture\n");
        return false;
    }
    FlushBits(32);
    int32_t verticalPosition = int32_t(code & 0xFF);
    if (s.mpeg2 && s.verticalSize > 2800) verticalPosition += int32_t(GetBits(3)) << 7;
    s.quantiserScale = QuantiserScaleOf(s, int32_t(GetBits(5)));
    if (GetBits(1)) {
        (void)GetBits(8); // intra_slice, reserved bits
        while (GetBits(1)) (void)GetBits(8);
    }
    s.dcPredictor[0] = s.dcPredictor[1] = s.dcPredictor[2] = 0;
    std::memset(s.motionPredictor, 0, sizeof s.motionPredictor);
    s.fault = false;
    if (verticalPosition - 1 >= mbRowsPicture) {
        // A slice below the picture: nothing of it can be placed.
        Fault(s, false, "slice vertical position beyond the picture\n");
        s.fault = false;
        return true;
    }
    const int32_t increment = GetMacroblockAddressIncrement(s);
    if (s.fault) {
        Diagnose(false, "start_of_slice(): MBAinc unsuccessful\n");
        s.fault = false;
        return true;
    }
    int32_t mba = (verticalPosition - 1) * s.mbColumns + increment - 1;
    int32_t remaining = 1; // macroblocks up to and including the next coded one
    MacroblockModes modes;
    for (;;) {
        if (mba >= mbaMax) return false;
        if (remaining == 0) {
            if (ShowBits(23) == 0) return true; // the slice ends at the next start code
            remaining = GetMacroblockAddressIncrement(s);
            if (s.fault) {
                s.fault = false;
                return true;
            }
            if (mba >= mbaMax) return false;
        }
        s.macroblockAddress = mba;
        const int32_t bx = 16 * (mba % s.mbColumns);
        const int32_t by = 16 * (mba / s.mbColumns);
        if (remaining == 1) {
            MacroblockModes next;
            const bool ok = ReadMacroblockModes(s, next) && DecodeMacroblock(s, next, bx, by);
            if (!ok) {
                s.fault = false;
                return true;
            }
            modes = next;
        } else if (!ReconstructSkipped(s, modes, bx, by)) {
            s.fault = false;
            return true;
        }
        ++mba;
        --remaining;
    }
}

void DecodeOnePicture(Mpeg2DecodeState& s) {
    if (s.pictureStructure == kFramePicture && s.secondField) {
        Diagnose(false, "odd number of field pictures\n");
        s.secondField = false;
    }
    if (!s.secondField) {
        if (s.pictureCodingType == 1 || s.pictureCodingType == 2) {
            for (int32_t c = 0; c < 3; ++c) {
                uint8_t* held = s.forwardFrame[c];
                s.forwardFrame[c] = s.backwardFrame[c];
                s.backwardFrame[c] = held;
            }
        }
    }
    for (int32_t c = 0; c < 3; ++c)
        s.currentFrame[c] = s.pictureCodingType == 3 ? s.auxFrame[c] : s.backwardFrame[c];
    if (s.spatialScalableExtension && !s.secondField) {
        // The lower layer of spatial scalability would come from files this engine does not keep; the
        // picture is refused without opening any.
        throw simple_exception("Couldn;t open YUV file for reading.", kModuleDecodeSpatial, __LINE__);
    }
    const int32_t mbRowsPicture = s.pictureStructure == kFramePicture ? s.mbRows : s.mbRows / 2;
    const int32_t mbaMax = s.mbColumns * mbRowsPicture;
    while (DecodeSlice(s, mbaMax, mbRowsPicture)) {
    }
    ++s.pictureCount;
    if (s.pictureStructure != kFramePicture) s.secondField = !s.secondField;
}

// A cleared plane: a picture that leaves macroblocks out shows black there, not old memory. Zeroed
// allocation lets the system hand out fresh zero pages, so that stores a picture never touches
// cost nothing to clear. Freed with std::free.
uint8_t* AllocatePlane(size_t size, const char* failure) {
    auto* plane = static_cast<uint8_t*>(std::calloc(size, 1));
    if (plane == nullptr) throw simple_exception(failure, kModuleDecodeDriver, __LINE__);
    return plane;
}

// floor(sum + 0.5) clipped to -256..255, for four outputs at once: truncation corrected by one where it
// went up is the floor exactly for sums this small (at most 64 x 2048 in magnitude), and needs no library
// call per sample. Clipping before the floor gives the same value as after it, the bounds being whole.
[[gnu::always_inline]] inline void StoreIdctLanes(int16_t* out, const codectables::DctLanes& sums) {
    const codectables::DctLanes low = {-256.0, -256.0, -256.0, -256.0}, high = {255.0, 255.0, 255.0, 255.0};
    codectables::DctLanes t = sums + 0.5;
    t = t < low ? low : t;
    t = t > high ? high : t;
    const codectables::DctWhole floored = codectables::FloorLanes(t);
    for (int32_t x = 0; x < 4; ++x) out[x] = int16_t(floored[x]);
}

// The two passes over the rows that hold anything, eight sums side by side in lanes: each sum takes the
// same products in the same order as the plain transform.
[[gnu::always_inline]] inline void LaneIdct(int16_t* block, const int32_t* rowsUsed, int32_t rowCount) {
    using codectables::DctLanes;
    const codectables::DctLaneBasis& basis = codectables::ReferenceDctLanes();
    // Horizontal pass: rows[u][x] = sum over v of F[u][v] c[v][x].
    DctLanes rows[8][2];
    for (int32_t k = 0; k < rowCount; ++k) {
        const int32_t u = rowsUsed[k];
        DctLanes sums[2] = {};
        for (int32_t v = 0; v < 8; ++v)
            if (const int16_t f = block[8 * u + v]; f != 0) codectables::AddWeighted(sums, basis.rows[v], f);
        rows[u][0] = sums[0];
        rows[u][1] = sums[1];
    }
    // Vertical pass: out[y][x] = sum over u of c[u][y] rows[u][x], rounded and clipped.
    for (int32_t y = 0; y < 8; ++y) {
        DctLanes sums[2] = {};
        for (int32_t k = 0; k < rowCount; ++k)
            codectables::AddWeighted(sums, rows[rowsUsed[k]], basis.rows[rowsUsed[k]][y / 4][y % 4]);
        StoreIdctLanes(block + 8 * y, sums[0]);
        StoreIdctLanes(block + 8 * y + 4, sums[1]);
    }
}

#if defined(__x86_64__)
// The same passes with 256-bit registers, for processors that have them.
[[gnu::target("avx")]] void LaneIdctWide(int16_t* block, const int32_t* rowsUsed, int32_t rowCount) {
    LaneIdct(block, rowsUsed, rowCount);
}
#endif

} // namespace

void InverseDct8x8(int16_t* block) {
    const double(&c)[8][8] = codectables::ReferenceDctMatrix();
    // Every output is the same sum of products in the same order as the plain double-precision
    // transform; a zero coefficient or a zero row adds only exact zeros to those sums, so leaving
    // them out changes no bit of the result.
    int32_t rowsUsed[8];
    int32_t rowCount = 0;
    for (int32_t u = 0; u < 8; ++u) {
        const int16_t* row = block + 8 * u;
        if ((row[0] | row[1] | row[2] | row[3] | row[4] | row[5] | row[6] | row[7]) != 0)
            rowsUsed[rowCount++] = u;
    }
    if (rowCount == 0) return; // every sum is 0: the block stays zero
    if (rowCount == 1 && rowsUsed[0] == 0 &&
        (block[1] | block[2] | block[3] | block[4] | block[5] | block[6] | block[7]) == 0) {
        // Only the DC coefficient: the first basis row is one constant, so all 64 outputs are equal.
        const double value = c[0][0] * (c[0][0] * block[0]);
        const codectables::DctLanes values = {value, value, value, value};
        for (int32_t x = 0; x < 64; x += 4) StoreIdctLanes(block + x, values);
        return;
    }
#if defined(__x86_64__)
    if (codectables::WideLanes()) return LaneIdctWide(block, rowsUsed, rowCount);
#endif
    LaneIdct(block, rowsUsed, rowCount);
}

void InitDecoderTables() {
    GetDecodeState().clip = codectables::SampleClipTable();
}

void AllocateDecoderFrames() {
    Mpeg2DecodeState& s = GetDecodeState();
    if (s.horizontalSize <= 0 || s.verticalSize <= 0 || s.horizontalSize > kDecodeMaxWidth ||
        s.verticalSize > kDecodeMaxHeight)
        throw simple_exception("Picture size out of range in sequence header.\n", kModuleDecodeDriver,
                               __LINE__);
    if (s.chromaFormat < 1) s.chromaFormat = 1; // 0 is reserved; read as 4:2:0
    // Earlier stores (a decode that failed before releasing) go first.
    for (uint8_t** frame : {s.backwardFrame, s.forwardFrame, s.auxFrame})
        for (int32_t c = 0; c < 3; ++c) {
            std::free(frame[c]);
            frame[c] = nullptr;
        }
    s.mbColumns = (s.horizontalSize + 15) / 16;
    s.mbRows =
        s.mpeg2 && !s.progressiveSequence ? 2 * ((s.verticalSize + 31) / 32) : (s.verticalSize + 15) / 16;
    s.codedWidth = 16 * s.mbColumns;
    s.codedHeight = 16 * s.mbRows;
    s.storeChromaFormat = s.chromaFormat;
    s.chromaWidth = s.chromaFormat == 3 ? s.codedWidth : s.codedWidth / 2;
    s.chromaHeight = s.chromaFormat == 1 ? s.codedHeight / 2 : s.codedHeight;
    s.blocksPerMacroblock = s.chromaFormat == 1 ? 6 : (s.chromaFormat == 2 ? 8 : 12);
    s.storeHorizontalSize = s.horizontalSize;
    s.storeVerticalSize = s.verticalSize;
    const size_t luma = size_t(s.codedWidth) * size_t(s.codedHeight);
    const size_t chroma = size_t(s.chromaWidth) * size_t(s.chromaHeight);
    const struct {
        uint8_t** frame;
        const char* failure;
    } stores[] = {{s.backwardFrame, "backward_reference_frame[] malloc failed\n"},
                  {s.forwardFrame, "forward_reference_frame[] malloc failed\n"},
                  {s.auxFrame, "auxframe[] malloc failed\n"}};
    for (const auto& store : stores)
        for (int32_t c = 0; c < 3; ++c) store.frame[c] = AllocatePlane(c == 0 ? luma : chroma, store.failure);
}

void DecodePictures() {
    Mpeg2DecodeState& s = GetDecodeState();
    s.secondField = false;
    DecodeOnePicture(s);
    while (s.secondField) {
        if (ReadNextHeaders() != 1) break;
        DecodeOnePicture(s);
    }
}

void ReleaseDecoderFrames() {
    Mpeg2DecodeState& s = GetDecodeState();
    for (uint8_t** frame : {s.backwardFrame, s.forwardFrame, s.auxFrame, s.currentFrame})
        for (int32_t c = 0; c < 3; ++c) {
            if (frame != s.currentFrame) std::free(frame[c]);
            frame[c] = nullptr;
        }
    s.clip = nullptr;
    s.mpeg2 = false;
}

void DecodeFirstPicture(rt_stream* stream, int64_t startPosition, uint16_t& horizontalSize,
                        uint16_t& verticalSize) {
    Mpeg2DecodeState& s = GetDecodeState();
    s.quiet = false;
    s.verbose = 0;
    s.systemStream = false;
    s.mpeg2 = false;
    s.fault = false;
    s.secondField = false;
    s.pictureCount = 0;
    BindDecoderInput(stream);
    SetDecoderReadPosition(0);
    if (ShowBits(8) == 0x47)
        throw simple_exception("Decoder currently does not parse transport streams\n", kModuleDecodeDriver,
                               __LINE__);
    NextStartCode();
    const uint32_t code = ShowBits(32);
    if (code == 0x1BA || code == 0x1E0 || code == 0x1B8)
        s.systemStream = true;
    else if (code != 0x1B3)
        throw simple_exception("Unable to recognize stream type\n", kModuleDecodeDriver, __LINE__);
    SetDecoderReadPosition(startPosition);
    InitDecoderTables();
    SetDecoderReadPosition(0);
    (void)ReadNextHeaders();
    SetDecoderReadPosition(startPosition);
    if (ReadNextHeaders() != 1)
        throw simple_exception("No picture follows the start position.\n", kModuleDecodeDriver, __LINE__);
    AllocateDecoderFrames();
    DecodePictures();
    horizontalSize = uint16_t(s.storeHorizontalSize);
    verticalSize = uint16_t(s.storeVerticalSize);
}
