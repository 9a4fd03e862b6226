// QuickTime stand-in: graphics importers for Targa files (FFmpeg's decoder) and the merged composite
// of layered Dapplor files.
#include "outside/quicktime/GraphicsImport.h"

#include "outside/avload/PictureRows.h"
#include "outside/quicktime/GWorldRecord.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace qt {

// Decodes a picture file into 32-bit pixels kept in a record, then paints them, scaled and
// clipped, into a pixel buffer. GetGraphicsImporterForFile loads the whole file, picks a decoder
// and hands the record out only when decoding succeeds; GraphicsImportSetDataFile reuses that path
// and takes over the result. The buffer and bounds setters only store values, which
// GraphicsImportDraw reads when called, so a buffer must be set before drawing. The importer does
// not own that buffer, which must stay alive while it is drawn into.
struct GraphicsImporterRecord {
    ImageDescription description;
    std::vector<uint8_t> bgra; // width x height pixels, rows top first, blue, green, red, alpha
    GWorldPtr world = nullptr;
    Rect bounds;
    bool boundsSet = false;
};

namespace {

// 67108864 pixels, so the 4-byte pixels of one picture take at most 256 MiB.
constexpr int64_t kImportMaxPixels = int64_t(1) << 26;
// The largest int16_t, because the description stores both sides through that type.
constexpr int32_t kImportMaxSide = 32767;
constexpr OSType kTargaType = 0x74676120;   // 'tga '
constexpr OSType kDapplorType = 0x33515457; // '3QTW'

// The sides are tested before the product, which therefore stays small in 64 bits. 32767 x 2048 is
// 67106816 and passes; 32767 x 32767 passes the side test but fails the pixel limit.
bool ImportSizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kImportMaxSide && height <= kImportMaxSide &&
           width * height <= kImportMaxPixels;
}

// Most significant byte first: 33 51 54 57 (hex) gives 0x33515457, the value of kDapplorType. The
// caller makes sure that four bytes are there.
uint32_t ImportBig32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t ImportBig16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// A Targa file through FFmpeg's decoder, converted to 32-bit pixels.
OSErr DecodeTarga(const std::vector<uint8_t>& file, GraphicsImporterRecord& record) {
    // The Targa header takes 18 bytes, so the size fields read next lie inside the file.
    if (file.size() < 18) return badImageDescription;
    // Both sides are stored low byte first: the bytes 0x80 0x02 mean 640.
    const int32_t width = file[12] | file[13] << 8, height = file[14] | file[15] << 8;
    if (!ImportSizeAllowed(width, height)) return badImageDescription;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_TARGA);
    if (!codec) return cantFindHandler;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    OSErr result = badImageDescription;
    // FFmpeg's decoders may read past the end of a packet, so the data needs zeroed padding behind
    // it. The packet's size leaves the padding out, and this vector must live until decoding is
    // done.
    std::vector<uint8_t> padded(file.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::copy(file.begin(), file.end(), padded.begin());
    if (context && packet && frame && avcodec_open2(context, codec, nullptr) == 0) {
        packet->data = padded.data();
        packet->size = int(file.size());
        // The decoded frame must have the header's size, since the limits were checked on that
        // size and the pixel buffer is allocated from it.
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0 &&
            frame->width == width && frame->height == height) {
            const AVPixelFormat format = AVPixelFormat(frame->format);
            record.bgra.assign(size_t(width) * size_t(height) * 4, 0);
            avload::PictureRows rows;
            if (rows.Convert(*frame, width, height, AV_PIX_FMT_BGRA,
                             {record.bgra.data(), ptrdiff_t(width) * 4}, SWS_POINT)) {
                record.description.cType = kTargaType;
                record.description.width = int16_t(width);
                record.description.height = int16_t(height);
                // The depth describes the decoder's frame format, not the converted pixels: grey
                // gives 40, which keeps it apart from the 8 of a palette picture.
                record.description.depth = format == AV_PIX_FMT_BGRA    ? 32
                                           : format == AV_PIX_FMT_GRAY8 ? 40
                                           : format == AV_PIX_FMT_PAL8  ? 8
                                           : format == AV_PIX_FMT_RGB555LE || format == AV_PIX_FMT_BGR555LE
                                               ? 16
                                               : 24;
                result = noErr;
            }
        }
    }
    // These calls accept pointers that are still null, so a failed allocation above can share this
    // one way out.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return result;
}

// The merged composite that follows the layer and mask section of a Dapplor file: 8-bit planes red,
// green, blue (and transparency with 4 or more channels), raw or PackBits rows.
OSErr DecodeDapplorComposite(const std::vector<uint8_t>& file, GraphicsImporterRecord& record) {
    // The fixed header ends at byte 26, after the mode field at 24 and 25; the first section
    // starts there.
    size_t at = 26;
    if (file.size() < at) return badImageDescription;
    const uint16_t channels = ImportBig16(&file[12]);
    const uint32_t height = ImportBig32(&file[14]), width = ImportBig32(&file[18]);
    const uint16_t depth = ImportBig16(&file[22]), mode = ImportBig16(&file[24]);
    if (channels < 3 || depth != 8 || mode != 3 || !ImportSizeAllowed(width, height))
        return badImageDescription;
    // Colour mode data, image resources, layer and mask information: each a length and its bytes.
    for (int section = 0; section < 3; ++section) {
        // `at` never passes the file's end, so the subtraction cannot wrap. The length is compared
        // with what is left instead of being added first: with 12 bytes left, a length of 10 is
        // refused because only 8 follow the length field.
        if (file.size() - at < 4) return badImageDescription;
        const uint64_t length = ImportBig32(&file[at]);
        if (length > file.size() - at - 4) return badImageDescription;
        at += 4 + size_t(length);
    }
    if (file.size() - at < 2) return badImageDescription;
    const uint16_t compression = ImportBig16(&file[at]);
    at += 2;
    const size_t w = width, h = height, planeCount = std::min<size_t>(channels, 4);
    // Filling with 0xFF makes the picture opaque when there is no fourth plane to supply alpha.
    record.bgra.assign(w * h * 4, 0xFF);
    // Maps the plane order red, green, blue, alpha to the byte order blue, green, red, alpha:
    // plane 0 (red) goes to byte 2 of each pixel.
    static const size_t kByteOfPlane[4] = {2, 1, 0, 3};
    if (compression == 0) {
        // All channels must be present, even those past the fourth that are not copied. The
        // product is taken in 64 bits, as up to 65535 channels of 2^26 pixels would overflow 32.
        if (uint64_t(file.size() - at) < uint64_t(channels) * w * h) return badImageDescription;
        for (size_t plane = 0; plane < planeCount; ++plane)
            for (size_t i = 0; i < w * h; ++i)
                record.bgra[4 * i + kByteOfPlane[plane]] = file[at + plane * w * h + i];
    } else if (compression == 1) {
        // Packed data start with a table of 2-byte row lengths for every row of every channel, and
        // the rows follow in the same order.
        const uint64_t countBytes = 2 * uint64_t(channels) * h;
        if (uint64_t(file.size() - at) < countBytes) return badImageDescription;
        size_t data = at + size_t(countBytes);
        for (size_t plane = 0; plane < channels; ++plane) {
            for (size_t y = 0; y < h; ++y) {
                // With 100 rows, row 2 of plane 1 is entry 102, at byte 204 of the table.
                const size_t count = ImportBig16(&file[at + 2 * (plane * h + y)]);
                if (count > file.size() - data) return badImageDescription;
                // Planes past the fourth are not unpacked, but their rows are still checked
                // against the file's end.
                if (plane < planeCount) {
                    uint8_t* row = record.bgra.data() + 4 * w * y;
                    size_t x = 0;
                    // A row stops at its packed bytes or at the picture's width, whichever comes
                    // first; pixels that a short row does not reach keep the 0xFF fill.
                    for (size_t i = data; i < data + count && x < w;) {
                        const int8_t control = int8_t(file[i++]);
                        if (control >= 0) {
                            // A control byte of 2 copies the next 3 bytes as they are. The run is
                            // cut to the bytes left in this row so that it cannot read into the
                            // next one.
                            const size_t run = std::min<size_t>(size_t(control) + 1, data + count - i);
                            for (size_t k = 0; k < run && x < w; ++k)
                                row[4 * x++ + kByteOfPlane[plane]] = file[i + k];
                            i += run;
                        } else if (control != -128 && i < data + count) {
                            // A negative control byte repeats one byte: -3 writes it 1 - (-3) = 4
                            // times. -128 is skipped without taking a byte after it.
                            for (int k = 0; k < 1 - control && x < w; ++k)
                                row[4 * x++ + kByteOfPlane[plane]] = file[i];
                            ++i;
                        }
                    }
                }
                // Advances by the table's length, not by where unpacking stopped, so a row with
                // surplus bytes does not shift the rows after it.
                data += count;
            }
        }
    } else {
        return badImageDescription;
    }
    record.description.cType = kDapplorType;
    record.description.width = int16_t(width);
    record.description.height = int16_t(height);
    record.description.depth = channels >= 4 ? 32 : 24;
    return noErr;
}

bool EndsWithTga(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char for
    // bytes above 127.
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".tga";
}

} // namespace

OSErr GetGraphicsImporterForFile(const FSSpec* file, GraphicsImportComponent* importer) {
    if (!file || !importer) return paramErr;
    *importer = nullptr;
    std::FILE* stream = std::fopen(file->path.c_str(), "rb");
    if (!stream) return fnfErr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stream)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(stream);
    // Owned here until release, so a failed decode frees the record and leaves the caller's
    // importer null.
    auto record = std::make_unique<GraphicsImporterRecord>();
    OSErr result = cantFindHandler;
    // The signature is tested before the name: a Dapplor file named "a.tga" is decoded as Dapplor.
    if (bytes.size() >= 4 && ImportBig32(bytes.data()) == kDapplorType)
        result = DecodeDapplorComposite(bytes, *record);
    else if (EndsWithTga(file->path))
        result = DecodeTarga(bytes, *record);
    if (result != noErr) return result;
    *importer = record.release();
    return noErr;
}

OSErr GraphicsImportGetImageDescription(GraphicsImportComponent importer, ImageDescription* description) {
    if (!importer || !description) return paramErr;
    *description = importer->description;
    return noErr;
}

OSErr GraphicsImportSetGWorld(GraphicsImportComponent importer, GWorldPtr world) {
    if (!importer) return paramErr;
    importer->world = world;
    return noErr;
}

OSErr GraphicsImportSetBoundsRect(GraphicsImportComponent importer, const Rect* bounds) {
    if (!importer || !bounds) return paramErr;
    importer->bounds = *bounds;
    importer->boundsSet = true;
    return noErr;
}

OSErr GraphicsImportGetBoundsRect(GraphicsImportComponent importer, Rect* bounds) {
    if (!importer || !bounds) return paramErr;
    *bounds = importer->boundsSet ? importer->bounds
                                  : Rect{0, 0, importer->description.height, importer->description.width};
    return noErr;
}

OSErr GraphicsImportSetDataFile(GraphicsImportComponent importer, const FSSpec* file) {
    if (!importer || !file) return paramErr;
    GraphicsImportComponent fresh = nullptr;
    // Loads into a separate importer first, so a failure leaves the present picture, bounds and
    // buffer as they were.
    const OSErr rc = GetGraphicsImporterForFile(file, &fresh);
    if (rc != noErr) return rc;
    // The new picture replaces the old one; the buffer stays and the bounds go back to the picture's.
    importer->description = fresh->description;
    importer->bgra = std::move(fresh->bgra);
    importer->boundsSet = false;
    // The pixels have been moved out, so this frees the temporary record without touching them.
    CloseComponent(fresh);
    return noErr;
}

OSErr GraphicsImportDraw(GraphicsImportComponent importer) {
    if (!importer || !importer->world) return paramErr;
    GWorldRecord* world = importer->world;
    // Unset bounds mean the whole buffer here, not the picture's own rectangle that
    // GraphicsImportGetBoundsRect answers: a 100 x 50 picture fills a 640 x 480 buffer.
    const Rect bounds =
        importer->boundsSet ? importer->bounds : Rect{0, 0, int16_t(world->height), int16_t(world->width)};
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return paramErr;
    const int32_t sourceWidth = importer->description.width, sourceHeight = importer->description.height;
    // The picture at the bounds' size, 32-bit.
    std::vector<uint8_t> scaled;
    // At equal size the decoded pixels are used directly, without a scaled copy.
    const uint8_t* pixels = importer->bgra.data();
    if (width != sourceWidth || height != sourceHeight) {
        scaled.assign(size_t(width) * size_t(height) * 4, 0);
        avload::PictureRows rows;
        if (!rows.Convert(importer->bgra.data(), ptrdiff_t(sourceWidth) * 4, sourceWidth, sourceHeight,
                          AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_BGRA,
                          {scaled.data(), ptrdiff_t(width) * 4}, SWS_BICUBIC))
            return badImageDescription;
        pixels = scaled.data();
    }
    for (int32_t y = 0; y < height; ++y) {
        // Clipping is done per row and per pixel. With bounds.top at -10, picture rows 0 to 9 are
        // skipped and row 10 lands on buffer row 0.
        const int32_t worldY = bounds.top + y;
        if (worldY < 0 || worldY >= world->height) continue;
        uint8_t* row = world->Base() + size_t(worldY) * size_t(world->rowBytes);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t worldX = bounds.left + x;
            if (worldX < 0 || worldX >= world->width) continue;
            // The source order is blue, green, red, alpha, so a 3-byte pixel takes the first three
            // and drops alpha. The copy overwrites the buffer; alpha is not blended.
            std::memcpy(row + size_t(worldX) * size_t(world->bytesPerPixel),
                        pixels + 4 * (size_t(y) * size_t(width) + size_t(x)), size_t(world->bytesPerPixel));
        }
    }
    return noErr;
}

void CloseComponent(GraphicsImportComponent importer) {
    delete importer;
}

} // namespace qt
