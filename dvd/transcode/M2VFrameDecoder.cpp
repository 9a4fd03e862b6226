// The engine's MPEG-2 frame decoder object: full-size and thumbnail output of the decoding core.
#include "dvd/transcode/M2VFrameDecoder.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "dvd/platform/base/pixmaps/ColourConversion.h"
#include "dvd/platform/base/system/SimpleException.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/mpeg2dec/DecodeCore.h"
#include "dvd/transcode/mpeg2dec/ThumbnailTables.h"

namespace {

// Decodes the first picture at a stream position into an RGB pixmap, either at full size from the
// decoded planes or at one eighth scale from the DC values of its blocks. Both ways set up the
// state that GetDecodeState hands out, run DecodeFirstPicture, check the pixmap against the size
// it reports and then write pixels. The mode flag has to be set before the decode, and the
// full-size planes have to be read before the frames are released. A standard exception on either
// way releases the frames and becomes -1 with its text kept in the decoder.
constexpr size_t kDecoderErrorTextSize = 256;
constexpr const char* kModuleFrameDecoder = "SWVideoCodec\\libraries\\M2VFrameDecoder";

// Terms of one chroma value: the blue (Cb) or red (Cr) term and the green term.
struct ChromaTerms {
    int16_t colour;
    int16_t green;
};

struct YCbCrTables {
    int16_t luma[256];
    ChromaTerms cb[256];
    ChromaTerms cr[256];
};

// Built on first use in the process; every value truncated toward zero.
const YCbCrTables& BuildYCbCrTables() {
    static const YCbCrTables tables = [] {
        YCbCrTables t{};
        for (int32_t v = 0; v < 256; ++v) {
            // The cast drops the fraction: 235 gives 219 * 1.164 = 254.9, stored as 254, while 236
            // and above give 255.
            t.luma[v] = int16_t(v > 235 ? 255 : (v < 16 ? 0 : int32_t((v - 16) * 1.164)));
            if (v > 240) {
                t.cb[v] = ChromaTerms{255, 255};
                t.cr[v] = ChromaTerms{255, 255};
            } else if (v < 16) {
                t.cb[v] = ChromaTerms{0, 0};
                t.cr[v] = ChromaTerms{0, 0};
            } else {
                // Truncation toward zero also holds below the midpoint: 100 gives -28 * 2.017 =
                // -56.5, stored as -56. The green terms are stored with this sign and subtracted
                // later.
                t.cb[v] = ChromaTerms{int16_t((v - 128) * 2.017), int16_t((v - 128) * 0.392)};
                t.cr[v] = ChromaTerms{int16_t((v - 128) * 1.596), int16_t((v - 128) * 0.813)};
            }
        }
        return t;
    }();
    return tables;
}

uint8_t ClampByte(int32_t v) {
    return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// ConvertRow is instantiated just for 3 and 4 bytes per pixel, so both decode methods turn other
// depths away before they touch the stream.
bool UsableDepth(const WinPIPixmap* pixmap) {
    return pixmap->GetDepth() == 24 || pixmap->GetDepth() == 32;
}

// Sets every DC table entry to 0, so that no earlier decode shows through whatever the picture's size.
void ClearThumbnailPlanes() {
    for (array<int>* table : {&ThumbnailLumaDC(), &ThumbnailCbDC(), &ThumbnailCrDC()})
        std::memset(table->data, 0, sizeof(int) * table->columns * table->rows);
}

// Fills the odd rows of a field picture's thumbnail from the even rows around them; the last row copies
// the one above it.
void InterpolateThumbnailRows(WinPIPixmap* pixmap, int32_t rows, int32_t columns) {
    using Channel = uint8_t* (WinPIPixmap::*)(uint16_t, uint16_t);
    const Channel channels[3] = {&WinPIPixmap::GetRedPointer, &WinPIPixmap::GetGreenPointer,
                                 &WinPIPixmap::GetBluePointer};
    // Neighbours beyond the left or right edge repeat the edge column, so column -1 reads column
    // 0.
    auto clampColumn = [columns](int32_t c) {
        return uint16_t(c < 0 ? 0 : (c >= columns ? columns - 1 : c));
    };
    for (const Channel channel : channels) {
        auto p = [&](int32_t row, int32_t column) -> int32_t {
            return *(pixmap->*channel)(uint16_t(row), clampColumn(column));
        };
        // Each pixel above and below weighs 1/4 and each of the four diagonals 1/8. The two
        // divisions truncate separately, so a flat area of 255 becomes 127 + 127 = 254. Working in
        // place is possible because just even rows are read and odd ones written. With 3 decoded
        // rows this fills rows 1 and 3, and row 5 is left to the copy below.
        for (int32_t j = 1; j <= 2 * rows - 3; j += 2)
            for (int32_t c = 0; c < columns; ++c) {
                const int32_t value =
                    (p(j - 1, c) + p(j + 1, c)) / 4 +
                    (p(j - 1, c - 1) + p(j - 1, c + 1) + p(j + 1, c - 1) + p(j + 1, c + 1)) / 8;
                *(pixmap->*channel)(uint16_t(j), uint16_t(c)) = ClampByte(value);
            }
        // With no decoded rows the target would be row -1, hence the test.
        if (rows >= 1)
            for (int32_t c = 0; c < columns; ++c)
                *(pixmap->*channel)(uint16_t(2 * rows - 1), uint16_t(c)) = uint8_t(p(2 * rows - 2, c));
    }
}

// ClampByte of every sum the conversion forms (luma 0..255 plus a term of -255..255, or less both green
// terms, down to -510), at index sum + kConvertClampBias.
constexpr int32_t kConvertClampBias = 512;
struct ConvertClampTable {
    uint8_t value[kConvertClampBias + 512];
};

const ConvertClampTable& BuildConvertClamp() {
    static const ConvertClampTable table = [] {
        ConvertClampTable t{};
        // Index 0 stands for the sum -512, index 512 for 0 and index 1023 for 511.
        for (int32_t i = 0; i < int32_t(sizeof t.value); ++i) t.value[i] = ClampByte(i - kConvertClampBias);
        return t;
    }();
    return table;
}

// One row of `width` pixels, 3 or 4 bytes each (the fourth 0): the two pixels of a chroma sample share
// its terms, looked up once.
template <int32_t BytesPerPixel>
void ConvertRow(const YCbCrTables& t, const uint8_t* clamp, const uint8_t* y, const uint8_t* u,
                const uint8_t* v, int32_t width, uint8_t* out) {
    // The clamp pointer is already moved to the entry for 0, so negative sums are valid indexes.
    // Bytes go out in the order blue, green, red.
    auto put = [&](int32_t l, int32_t blue, int32_t green, int32_t red) {
        out[0] = clamp[l + blue];
        out[1] = clamp[l - green];
        out[2] = clamp[l + red];
        if constexpr (BytesPerPixel == 4) out[3] = 0;
        out += BytesPerPixel;
    };
    for (int32_t x = 0; x < width; x += 2) {
        const ChromaTerms& b = t.cb[u[x / 2]];
        const ChromaTerms& r = t.cr[v[x / 2]];
        const int32_t green = b.green + r.green;
        put(t.luma[y[x]], b.colour, green, r.colour);
        // An odd width leaves the last chroma sample with one pixel: at width 5, x = 4 uses sample
        // 2 and writes once, so nothing is read or written past the row.
        if (x + 1 < width) put(t.luma[y[x + 1]], b.colour, green, r.colour);
    }
}

} // namespace

// The pixmap must be 24 or 32 bits deep and at least width by height. Neither is checked here;
// DecodeFrame does so before it calls.
void ConvertPictureToPixmap(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int32_t width,
                            int32_t height, WinPIPixmap* pixmap) {
    const YCbCrTables& t = BuildYCbCrTables();
    const uint8_t* clamp = BuildConvertClamp().value + kConvertClampBias;
    PixLock lock(pixmap);
    // Picture row i is written to row address i, so the pixmap has to be top-down. It is not
    // switched back afterwards.
    if (!pixmap->IsTopDown()) pixmap->ToggleRowOrder();
    // The planes are laid out in whole macroblocks of 16 pixels: a width of 710 has a luma stride
    // of 720 and a chroma stride of 360. Using the plain width would slant the image.
    const int32_t lumaStride = (width + 15) / 16 * 16;
    const int32_t chromaStride = lumaStride / 2;
    const bool fourBytes = pixmap->GetDepth() == 32;
    for (int32_t i = 0; i < height; ++i) {
        uint8_t* out = pixmap->GetRowAddress(uint16_t(i));
        const uint8_t* y = luma + size_t(i) * lumaStride;
        // Chroma has half the rows of luma, so picture rows 4 and 5 both read chroma row 2.
        const uint8_t* u = cb + size_t(i / 2) * chromaStride;
        const uint8_t* v = cr + size_t(i / 2) * chromaStride;
        if (fourBytes)
            ConvertRow<4>(t, clamp, y, u, v, width, out);
        else
            ConvertRow<3>(t, clamp, y, u, v, width, out);
    }
}

M2VFrameDecoder::M2VFrameDecoder() : errorText(new char[kDecoderErrorTextSize]) {
    errorText[0] = '\0';
}

M2VFrameDecoder::~M2VFrameDecoder() = default;

// Text longer than 255 characters is cut to fit with its terminator, and null becomes an empty
// text.
void M2VFrameDecoder::SetErrorText(const char* text) {
    std::snprintf(errorText.get(), kDecoderErrorTextSize, "%s", text ? text : "");
}

// Just remembers the position, which is used when a decode is called without a source. Nothing is
// read here, and an earlier error text is dropped.
int32_t M2VFrameDecoder::SetStartPosition(int64_t position) {
    startPosition = position;
    errorText[0] = '\0';
    return 0;
}

int32_t M2VFrameDecoder::DecodeFrame(WinPIPixmap* pixmap, rt_stream* source, int64_t position) {
    // Without a source, the position argument is ignored too and the remembered one is used.
    if (source == nullptr) {
        source = stream;
        position = startPosition;
    }
    try {
        if (source == nullptr || pixmap == nullptr)
            throw simple_exception("No stream or pixmap to decode with.", kModuleFrameDecoder, __LINE__);
        if (!UsableDepth(pixmap))
            throw simple_exception("Pixmap is not 24 or 32 bits per pixel.", kModuleFrameDecoder, __LINE__);
        Mpeg2DecodeState& s = GetDecodeState();
        // The thumbnail path shares this state, so the mode is set explicitly before each
        // full-size decode.
        s.thumbnailMode = false;
        uint16_t width = 0;
        uint16_t height = 0;
        DecodeFirstPicture(source, position, width, height);
        // The size is known only once the picture has been decoded, so this check cannot come
        // earlier.
        if (pixmap->GetWidth() < width || pixmap->GetHeight() < height)
            throw simple_exception("Pixmap is smaller than the picture.", kModuleFrameDecoder, __LINE__);
        ConvertPictureToPixmap(s.backwardFrame[0], s.backwardFrame[1], s.backwardFrame[2], width, height,
                               pixmap);
        ReleaseDecoderFrames();
        errorText[0] = '\0';
        return 0;
    } catch (const std::exception& failure) {
        ReleaseDecoderFrames();
        SetErrorText(failure.what());
        return -1;
    }
}

int32_t M2VFrameDecoder::DecodeThumbnail(WinPIPixmap* pixmap, int32_t* lumaSum, rt_stream* source,
                                         int64_t position) {
    if (source == nullptr) {
        source = stream;
        position = startPosition;
    }
    // Fetched outside the try block because the handler has to reset the mode through it.
    Mpeg2DecodeState& s = GetDecodeState();
    try {
        if (source == nullptr || pixmap == nullptr)
            throw simple_exception("No stream or pixmap to decode with.", kModuleFrameDecoder, __LINE__);
        if (!UsableDepth(pixmap))
            throw simple_exception("Pixmap is not 24 or 32 bits per pixel.", kModuleFrameDecoder, __LINE__);
        s.thumbnailBlocks = 0;
        ClearThumbnailPlanes();
        // The flag is read after the decode to tell MPEG-2 from MPEG-1, so a value left by an
        // earlier stream would pick the wrong DC scale.
        s.sequenceExtensionSeen = false;
        s.thumbnailMode = true;
        s.intraVlcFormat = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        DecodeFirstPicture(source, position, width, height);
        s.thumbnailMode = false;
        // The frames can go already, since the pixels below come from the DC tables.
        ReleaseDecoderFrames();
        const bool mpeg2 = s.sequenceExtensionSeen;
        // Brings a DC value to a sample centred on 128. At precision 0 the offset is 128 with no
        // shift, at precision 2 it is 512 with a shift of 2, and MPEG-1 uses 1024 with a shift of
        // 3; a DC of 0 gives 128 in each case.
        const int32_t offset = mpeg2 ? 1 << (7 + s.intraDcPrecision) : 1024;
        const int32_t shift = mpeg2 ? s.intraDcPrecision : 3;
        const bool fieldPicture = s.pictureStructure != kFramePicture;
        const int32_t columns = width / 8;
        // A field holds every other line, so a 480-line picture gives 30 rows instead of 60. They
        // are spread over 60 pixmap rows and the gaps filled afterwards.
        const int32_t rows = fieldPicture ? height / 16 : height / 8;
        if (pixmap->GetWidth() < columns || pixmap->GetHeight() < (fieldPicture ? 2 * rows : rows))
            throw simple_exception("Pixmap is smaller than the thumbnail.", kModuleFrameDecoder, __LINE__);
        PixLock lock(pixmap);
        if (lumaSum != nullptr) *lumaSum = 0;
        const bool topDown = pixmap->IsTopDown();
        for (int32_t r = 0; r < rows; ++r) {
            // The row order of the pixmap is kept, and a bottom-up one is filled from its last
            // row: of 60 rows, picture row 0 goes to row 59. A field picture then uses the even
            // row 2 * t.
            const int32_t t = topDown ? r : rows - 1 - r;
            const uint16_t row = uint16_t(fieldPicture ? 2 * t : t);
            for (int32_t c = 0; c < columns; ++c) {
                const int16_t y = int16_t((ThumbnailLumaDC().at(uint32_t(r), uint32_t(c)) + offset) >> shift);
                const int16_t cr =
                    int16_t((ThumbnailCrDC().at(uint32_t(r / 2), uint32_t(c / 2)) + offset) >> shift);
                const int16_t cb =
                    int16_t((ThumbnailCbDC().at(uint32_t(r / 2), uint32_t(c / 2)) + offset) >> shift);
                *pixmap->GetRedPointer(row, uint16_t(c)) = YCrToRed(y, cr);
                *pixmap->GetGreenPointer(row, uint16_t(c)) = YCbCrToGreen(y, cb, cr);
                *pixmap->GetBluePointer(row, uint16_t(c)) = YCbToBlue(y, cb);
                // Adds the luma sample itself, not the converted colour. Interpolated rows are not
                // counted, so a field picture sums half as many pixels as its thumbnail shows.
                if (lumaSum != nullptr) *lumaSum += y;
            }
        }
        // Has to wait until the even rows are complete, as each odd row reads the one after it.
        if (fieldPicture) InterpolateThumbnailRows(pixmap, rows, columns);
        errorText[0] = '\0';
        return 0;
    } catch (const std::exception& failure) {
        // The exception may have come while the mode was on, and it must not carry over into a
        // later decode.
        s.thumbnailMode = false;
        ReleaseDecoderFrames();
        SetErrorText(failure.what());
        return -1;
    }
}
