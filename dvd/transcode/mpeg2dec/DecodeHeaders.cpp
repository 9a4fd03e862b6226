// Header layer of the decoding core: sequence, group-of-pictures and picture headers with their
// extensions, read up to the next picture header.
#include "dvd/transcode/mpeg2dec/DecodeCore.h"

#include <cstdio>
#include <cstring>

#include "dvd/platform/base/system/SimpleException.h"
#include "dvd/transcode/mpeg2dec/DecodeTables.h"
#include "dvd/transcode/mpeg2enc/StillTables.h"

namespace {

// These constants hold the 24-bit prefix 00 00 01 together with the code byte, so they compare
// directly with a 32-bit read made where NextStartCode stops.
constexpr uint32_t kPictureStartCode = 0x100;
constexpr uint32_t kUserDataStartCode = 0x1B2;
constexpr uint32_t kSequenceHeaderCode = 0x1B3;
constexpr uint32_t kExtensionStartCode = 0x1B5;
constexpr uint32_t kSequenceEndCode = 0x1B7;
constexpr uint32_t kGroupStartCode = 0x1B8;

// A matrix sent in zigzag order into raster order.
void ReadMatrix(uint8_t* matrix) {
    // The loop index is the position in sent order and the table gives the raster index. The block
    // decoders look weights up by raster index, so one stored matrix serves both the zigzag and
    // the alternate scan.
    for (int32_t i = 0; i < 64; ++i) matrix[kDecodeScan[0][i]] = uint8_t(GetBits(8));
}

void ReadSequenceExtension(Mpeg2DecodeState& s) {
    // This extension alone marks the stream as MPEG-2. ReadPictureHeader and the macroblock code
    // choose their syntax by this flag, and a later sequence header does not clear it.
    s.mpeg2 = true;
    s.sequenceExtensionSeen = true;
    s.profileAndLevel = int32_t(GetBits(8));
    // With the top bit clear, the byte splits into two fields: 0x48 gives profile 4 and level 8.
    // An escaped byte whose low nibble is not 5 leaves both fields as they were.
    if ((s.profileAndLevel >> 7) & 1) {
        // Escaped profile_and_level_indication: level nibble 5 is the 4:2:2 profile at Main level.
        if ((s.profileAndLevel & 15) == 5) {
            s.profile = 133;
            s.level = 8;
        }
    } else {
        s.profile = s.profileAndLevel >> 4;
        s.level = s.profileAndLevel & 15;
    }
    s.progressiveSequence = int32_t(GetBits(1));
    // AllocateDecoderFrames copies this to storeChromaFormat and sizes the planes from it: 1, 2
    // and 3 give 6, 8 and 12 blocks per macroblock, and 0 is taken as 1.
    s.chromaFormat = int32_t(GetBits(2));
    const int32_t horizontalExtension = int32_t(GetBits(2));
    const int32_t verticalExtension = int32_t(GetBits(2));
    const int32_t bitRateExtension = int32_t(GetBits(12));
    (void)GetBits(1); // marker
    const int32_t vbvExtension = int32_t(GetBits(8));
    s.lowDelay = int32_t(GetBits(1));
    s.frameRateExtensionN = int32_t(GetBits(2));
    s.frameRateExtensionD = int32_t(GetBits(5));
    // The sequence header holds the low 12 bits and the extension the two above them. An extension
    // of 1 with low bits 904 gives 4096 + 904 = 5000, and the mask makes a second reading give
    // 5000 again.
    s.horizontalSize = (horizontalExtension << 12) | (s.horizontalSize & 0x0FFF);
    s.verticalSize = (verticalExtension << 12) | (s.verticalSize & 0x0FFF);
    // The extension gives the high bits of the sequence header's fields. They are set, not added: a
    // stream repeats its sequence extension, and adding would grow the value past 32 bits.
    s.bitRateValue = (bitRateExtension << 18) | (s.bitRateValue & 0x3FFFF);
    s.vbvBufferSize = (vbvExtension << 10) | (s.vbvBufferSize & 0x3FF);
}

void ReadSequenceDisplayExtension(Mpeg2DecodeState& s) {
    s.videoFormat = int32_t(GetBits(3));
    // The colour description is optional. Without it the three fields keep their earlier values.
    if (GetBits(1)) {
        s.colourPrimaries = int32_t(GetBits(8));
        s.transferCharacteristics = int32_t(GetBits(8));
        s.matrixCoefficients = int32_t(GetBits(8));
    }
    s.displayHorizontalSize = int32_t(GetBits(14));
    (void)GetBits(1);
    s.displayVerticalSize = int32_t(GetBits(14));
}

void ReadQuantMatrixExtension(Mpeg2DecodeState& s) {
    // A new luma matrix also replaces the chroma one. The chroma matrices come last in the stream,
    // so a separately sent one overwrites this copy; a matrix whose flag is 0 stays unchanged
    // unless its luma counterpart was sent.
    if (GetBits(1)) {
        ReadMatrix(s.intraMatrix);
        std::memcpy(s.chromaIntraMatrix, s.intraMatrix, 64);
    }
    if (GetBits(1)) {
        ReadMatrix(s.nonIntraMatrix);
        std::memcpy(s.chromaNonIntraMatrix, s.nonIntraMatrix, 64);
    }
    if (GetBits(1)) ReadMatrix(s.chromaIntraMatrix);
    if (GetBits(1)) ReadMatrix(s.chromaNonIntraMatrix);
}

void ReadCopyrightExtension(Mpeg2DecodeState& s) {
    s.copyrightFlag = int32_t(GetBits(1));
    s.copyrightIdentifier = int32_t(GetBits(8));
    s.originalOrCopy = int32_t(GetBits(1));
    (void)GetBits(7);
    (void)GetBits(1);
    // The 64-bit number arrives in pieces of 20, 22 and 22 bits with a marker bit before each.
    // Pieces 0, 1 and 5 give 4194304 + 5 = 4194309.
    const int64_t first = GetBits(20);
    (void)GetBits(1);
    const int64_t second = GetBits(22);
    (void)GetBits(1);
    const int64_t third = GetBits(22);
    s.copyrightNumber = (first << 44) | (second << 22) | third;
}

void ReadPictureDisplayExtension(Mpeg2DecodeState& s) {
    int32_t count = 0;
    // The number of offsets depends on fields set by ReadPictureCodingExtension, so that extension
    // has to come earlier for the same picture. An interlaced frame picture has 2 offsets, or 3
    // when its first field is repeated; a field picture has 1.
    if (s.progressiveSequence)
        count = s.repeatFirstField ? (s.topFieldFirst ? 3 : 2) : 1;
    else if (s.pictureStructure != kFramePicture)
        count = 1;
    else
        count = s.repeatFirstField ? 3 : 2;
    for (int32_t i = 0; i < count; ++i) {
        // The cast to 16 bits restores the sign: 0xFFF0 becomes -16.
        s.frameCentreOffsets[i][0] = int16_t(GetBits(16));
        (void)GetBits(1);
        s.frameCentreOffsets[i][1] = int16_t(GetBits(16));
        (void)GetBits(1);
    }
}

void ReadPictureCodingExtension(Mpeg2DecodeState& s) {
    // The first index is the direction, 0 forward and 1 backward; the second is the component, 0
    // horizontal and 1 vertical. These four values replace the ones ReadPictureHeader took from
    // the picture header.
    s.fCode[0][0] = int32_t(GetBits(4));
    s.fCode[0][1] = int32_t(GetBits(4));
    s.fCode[1][0] = int32_t(GetBits(4));
    s.fCode[1][1] = int32_t(GetBits(4));
    s.intraDcPrecision = int32_t(GetBits(2));
    // This decides whether DecodeOnePicture covers all macroblock rows or half of them, and
    // whether DecodePictures goes on to read a second field.
    s.pictureStructure = int32_t(GetBits(2));
    s.topFieldFirst = int32_t(GetBits(1));
    s.framePredFrameDct = int32_t(GetBits(1));
    s.concealmentMotionVectors = int32_t(GetBits(1));
    s.qScaleType = int32_t(GetBits(1));
    s.intraVlcFormat = int32_t(GetBits(1));
    s.alternateScan = int32_t(GetBits(1));
    s.repeatFirstField = int32_t(GetBits(1));
    s.chroma420Type = int32_t(GetBits(1));
    s.progressiveFrame = int32_t(GetBits(1));
    s.compositeDisplay = int32_t(GetBits(1));
    if (s.compositeDisplay) (void)GetBits(20); // v_axis, field_sequence, sub_carrier, burst, phase
}

void ReadPictureSpatialScalableExtension(Mpeg2DecodeState& s) {
    // DecodeOnePicture throws when it finds this flag set on a frame or a first field.
    s.spatialScalableExtension = true;
    s.lowerLayerTemporalReference = int32_t(GetBits(10));
    (void)GetBits(1);
    s.lowerLayerHorizontalOffset = int32_t(GetBits(15));
    (void)GetBits(1);
    s.lowerLayerVerticalOffset = int32_t(GetBits(15));
    (void)GetBits(4); // weight table index, lower-layer progressive frame, deinterlaced field select
}

// Extensions and user data after a header, up to the next other start code (left unread).
void ReadExtensionsAndUserData(Mpeg2DecodeState& s) {
    for (;;) {
        NextStartCode();
        // The code is only looked at here, so one that belongs to the caller stays in the bit
        // window and the caller's next search finds it at once.
        const uint32_t code = ShowBits(32);
        if (code == kUserDataStartCode) {
            FlushBits(32); // the data is passed over by the next search
            continue;
        }
        if (code != kExtensionStartCode) return;
        FlushBits(32);
        const int32_t id = int32_t(GetBits(4));
        switch (id) {
        case 1:
            ReadSequenceExtension(s);
            break;
        case 2:
            ReadSequenceDisplayExtension(s);
            break;
        case 3:
            ReadQuantMatrixExtension(s);
            break;
        case 4:
            ReadCopyrightExtension(s);
            break;
        case 5:
            // Only a message is given; the body is left unread and the next start-code search
            // passes over it, as for the reserved IDs below.
            DecodeDiagnostic(true, "Scalable_extension not supported\n");
            break;
        case 7:
            ReadPictureDisplayExtension(s);
            break;
        case 8:
            ReadPictureCodingExtension(s);
            break;
        case 9:
            ReadPictureSpatialScalableExtension(s);
            break;
        case 10:
            throw simple_exception("temporal scalability not supported\n", kModuleDecodeHeaders, __LINE__);
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "reserved extension start code ID %d\n", id);
            DecodeDiagnostic(true, text);
            break;
        }
        }
    }
}

void ReadSequenceHeader(Mpeg2DecodeState& s) {
    s.horizontalSize = int32_t(GetBits(12));
    s.verticalSize = int32_t(GetBits(12));
    s.aspectRatioCode = int32_t(GetBits(4));
    s.frameRateCode = int32_t(GetBits(4));
    s.bitRateValue = int32_t(GetBits(18));
    (void)GetBits(1);
    s.vbvBufferSize = int32_t(GetBits(10));
    s.constrainedParameters = int32_t(GetBits(1));
    // A clear flag restores the default matrix instead of keeping the previous one, so each
    // sequence header discards matrices loaded earlier.
    if (GetBits(1))
        ReadMatrix(s.intraMatrix);
    else
        std::memcpy(s.intraMatrix, kDefaultIntraMatrix, 64);
    if (GetBits(1))
        ReadMatrix(s.nonIntraMatrix);
    else
        std::memset(s.nonIntraMatrix, 16, 64);
    // Chroma starts out equal to luma. This must come before the extensions are read, since a
    // quant matrix extension may set chroma matrices of its own.
    std::memcpy(s.chromaIntraMatrix, s.intraMatrix, 64);
    std::memcpy(s.chromaNonIntraMatrix, s.nonIntraMatrix, 64);
    ReadExtensionsAndUserData(s);
}

void ReadGroupOfPicturesHeader(Mpeg2DecodeState& s) {
    s.dropFrame = int32_t(GetBits(1));
    s.hour = int32_t(GetBits(5));
    s.minute = int32_t(GetBits(6));
    (void)GetBits(1);
    s.second = int32_t(GetBits(6));
    s.frame = int32_t(GetBits(6));
    s.closedGop = int32_t(GetBits(1));
    s.brokenLink = int32_t(GetBits(1));
    ReadExtensionsAndUserData(s);
}

// An MPEG-1 stream codes everything as progressive frame pictures of 4:2:0.
void SetMpeg1PictureValues(Mpeg2DecodeState& s) {
    // The picture layer reads these fields for both standards, so they are set again for each
    // MPEG-1 picture. A pictureStructure left over from field pictures, for example, would make
    // DecodeOnePicture halve the rows.
    s.progressiveSequence = 1;
    s.progressiveFrame = 1;
    s.pictureStructure = kFramePicture;
    s.framePredFrameDct = 1;
    s.chromaFormat = 1;
    s.matrixCoefficients = 5;
    s.intraDcPrecision = 0;
    s.concealmentMotionVectors = 0;
    s.qScaleType = 0;
    s.intraVlcFormat = 0;
    s.alternateScan = 0;
    s.topFieldFirst = 0;
    s.repeatFirstField = 0;
}

void ReadPictureHeader(Mpeg2DecodeState& s) {
    s.temporalReference = int32_t(GetBits(10));
    s.pictureCodingType = int32_t(GetBits(3));
    s.vbvDelay = int32_t(GetBits(16));
    // Cleared first because only types 2 and 3 carry the forward flag and only type 3 the backward
    // one.
    s.fullPelForward = 0;
    s.fullPelBackward = 0;
    if (s.pictureCodingType == 2 || s.pictureCodingType == 3) {
        s.fullPelForward = int32_t(GetBits(1));
        const int32_t code = int32_t(GetBits(3));
        // One code serves both components. Code 3 gives DecodeMotionComponent an rSize of 2 and a
        // limit of 16 << 2 = 64, so vectors wrap into -64 to 63.
        s.fCode[0][0] = code;
        s.fCode[0][1] = code;
    }
    if (s.pictureCodingType == 3) {
        s.fullPelBackward = int32_t(GetBits(1));
        const int32_t code = int32_t(GetBits(3));
        s.fCode[1][0] = code;
        s.fCode[1][1] = code;
    }
    while (GetBits(1)) (void)GetBits(8); // extra information
    // Cleared before the extensions are read, so the flag describes this picture and not an
    // earlier one.
    s.spatialScalableExtension = false;
    ReadExtensionsAndUserData(s);
    // This waits until the extensions are read, when a sequence extension has had its chance to
    // set the flag.
    if (!s.mpeg2) SetMpeg1PictureValues(s);
}

} // namespace

// Answers 1 after a picture header, with the input standing at the start code that follows its
// extensions, where DecodeSlice begins. Answers 0 at a sequence end code; the input layer pads the
// end of the data with such codes, so the loop also ends on a truncated stream.
int32_t ReadNextHeaders() {
    Mpeg2DecodeState& s = GetDecodeState();
    for (;;) {
        NextStartCode();
        const uint32_t code = GetBits(32);
        switch (code) {
        case kPictureStartCode:
            ReadPictureHeader(s);
            return 1;
        case kSequenceHeaderCode:
            ReadSequenceHeader(s);
            break;
        case kGroupStartCode:
            ReadGroupOfPicturesHeader(s);
            break;
        case kSequenceEndCode:
            return 0;
        // Slices of a picture that was not decoded to its end arrive here too. Their data is
        // passed over by the next search.
        default:
            if (!s.quiet) {
                char text[64];
                std::snprintf(text, sizeof text, "Unexpected next_start_code %08x (ignored)\n",
                              unsigned(code));
                DecodeDiagnostic(true, text);
            }
            break;
        }
    }
}
