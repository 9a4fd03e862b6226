// Picture files of the 2-D graphics stand-in over libpng, libjpeg, libtiff and giflib; BMP files are
// read here.
#include "outside/gdiplus/ImageCodecs.h"

#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/win32/files/WinPath.h"

#include <cstdio> // before the JPEG library's headers, which use FILE

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace gdiplus {

namespace {

constexpr uint32_t kCodecDecoderFlags =
    ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
// Upper bound on width times height for the pictures this code decodes or scales. It is 268435456
// pixels, so 16384 x 16384 is just allowed and 16384 x 16385 is refused.
constexpr int64_t kCodecMaxImagePixels = int64_t(1) << 28;

// One row per decoder, in the order they are listed.
constexpr ImageCodecInfo kImageDecoders[] = {
    {u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp", kCodecDecoderFlags, 1},
    {u"Built-in JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", kCodecDecoderFlags, 1},
    {u"Built-in GIF Codec", u"GIF", u"*.GIF", u"image/gif", kCodecDecoderFlags, 1},
    {u"Built-in TIFF Codec", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff", kCodecDecoderFlags, 1},
    {u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png", kCodecDecoderFlags, 1},
};
constexpr uint32_t kImageDecoderCount = uint32_t(std::size(kImageDecoders));

// Turns the zero-terminated UTF-16 path into UTF-8 one code point at a time. The result is what
// fopen and TIFFOpen are given.
std::string CodecUtf8Path(const char16_t* path) {
    std::string out;
    for (const char16_t* p = path; *p; ++p) {
        uint32_t c = *p;
        // Looking at p[1] stays inside the string, because *p is not the terminator and p[1] is at
        // worst the terminator. A valid pair is joined into one code point and the second unit is
        // skipped: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which the last branch
        // writes as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The host file a picture path names: a drive path ("B:\pictures\a.png") through the drive mapping,
// as the engine passes them; any other as a host path. Empty when a drive path names no file.
std::string CodecHostPath(const char16_t* path) {
    // The test for < 0x80 comes first because isalpha is defined only for unsigned char values and
    // EOF. An empty path fails at isalpha(0), so path[1] is not read past the terminator.
    const bool drivePath = path[0] < 0x80 && std::isalpha(int(path[0])) && path[1] == u':';
    if (!drivePath) return CodecUtf8Path(path);
    const win32::detail::HostPath where = win32::detail::ResolvePath(path);
    // The empty string is the failure signal here; GdipLoadImageFromFile turns it into
    // FileNotFound.
    if (where.error != 0 || !where.exists) return {};
    return where.path;
}

// The sides are taken as 64-bit values so that a product such as 65536 x 65536 is compared as it
// is and does not wrap to a small number. Zero and negative sides are refused too, so callers may
// divide the work into rows and columns without a separate check for emptiness.
bool CodecSizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width * height <= kCodecMaxImagePixels;
}

// A bitmap of the size whose rows the caller fills through the locked data.
struct CodecFilledBitmap {
    // Stays null when the size is refused or the bitmap cannot be created, so callers must look at
    // status before using Row or Finish.
    std::unique_ptr<Bitmap> bitmap;
    BitmapData data;
    Status status = Ok;
    // Checks the size before anything is allocated, then creates the bitmap and locks all of it
    // for writing in its own format. The pixels are locked only when status ends as Ok; from then
    // on a loader has to call Finish, on its failure paths as well, to release the lock.
    CodecFilledBitmap(int64_t width, int64_t height, PixelFormat format) {
        if (!CodecSizeAllowed(width, height)) {
            status = OutOfMemory;
            return;
        }
        bitmap = Bitmap::Create(int32_t(width), int32_t(height), format, &status);
        if (bitmap) status = bitmap->LockBits(nullptr, ImageLockModeWrite, format, &data);
    }
    // Valid only between a successful construction and Finish. The offset is computed in 64 bits
    // from the stride, not from width times bytes per pixel, since rows may be padded.
    uint8_t* Row(uint32_t y) { return static_cast<uint8_t*>(data.Scan0) + int64_t(data.Stride) * y; }
    // Ends the lock and hands over ownership, which leaves the member null. It needs a locked
    // bitmap and can be called once; row pointers obtained earlier must not be used afterwards.
    std::unique_ptr<Bitmap> Finish() {
        bitmap->UnlockBits(&data);
        return std::move(bitmap);
    }
};

// ---- BMP

Status LoadBmp(const std::vector<uint8_t>& file, std::unique_ptr<Image>* image) {
    // A BMP starts with a 14-byte file header, and the smallest information header after it takes
    // 12 bytes. Anything shorter cannot be read at the fixed offsets used below.
    if (file.size() < 14 + 12) return UnknownImageFormat;
    const uint32_t offBits =
        uint32_t(file[10]) | uint32_t(file[11]) << 8 | uint32_t(file[12]) << 16 | uint32_t(file[13]) << 24;
    // The pixel offset must leave room for both headers and lie within the file, which keeps the
    // two iterator ranges below valid. An offset equal to the file size passes and gives an empty
    // pixel vector.
    if (offBits < 14 + 12 || offBits > file.size()) return UnknownImageFormat;
    // The header and the pixels are checked by the DIB reader against what the file holds.
    std::vector<uint8_t> header(file.begin() + 14, file.begin() + offBits);
    // With an offset of 26 the vector holds just 12 bytes, yet the code below reads up to
    // header[17]. Zero padding keeps such fixed-offset reads inside the vector.
    header.resize(std::max<size_t>(header.size(), 1132), 0);
    std::vector<uint8_t> bits(file.begin() + offBits, file.end());
    const uint32_t headerSize = uint32_t(header[0]) | uint32_t(header[1]) << 8;
    if (headerSize >= 40) {
        const int32_t width = int32_t(uint32_t(header[4]) | uint32_t(header[5]) << 8 |
                                      uint32_t(header[6]) << 16 | uint32_t(header[7]) << 24);
        const int32_t height = int32_t(uint32_t(header[8]) | uint32_t(header[9]) << 8 |
                                       uint32_t(header[10]) << 16 | uint32_t(header[11]) << 24);
        const uint32_t depth = uint32_t(header[14]) | uint32_t(header[15]) << 8;
        // A negative height marks a top-down picture, so the row count is its magnitude. Widening
        // before negating matters for the lowest int32_t value, whose negation does not fit in 32
        // bits.
        const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
        if (!CodecSizeAllowed(width, rows)) return OutOfMemory;
        // Rows are padded to whole 32-bit words. For 3 pixels at 24 bits, (72 + 31) / 32 = 3
        // words, hence 12 bytes per row although the pixels fill 9.
        const int64_t need = ((int64_t(width) * depth + 31) / 32) * 4 * rows;
        const uint32_t compression = uint32_t(header[16]) | uint32_t(header[17]) << 8;
        // The computed size holds only for uncompressed pixels; compressed data can rightly be
        // shorter, so it is not measured against it.
        if (compression == 0 && int64_t(bits.size()) < need) return UnknownImageFormat;
    }
    Status status = Ok;
    std::unique_ptr<Bitmap> bitmap = Bitmap::FromGdiDib(header.data(), bits.data(), &status);
    if (!bitmap) return status == OutOfMemory ? OutOfMemory : UnknownImageFormat;
    // For a BMP the reported file format is the format of the bitmap that was built, whereas the
    // other loaders work it out from the file's own header. It is taken while this pointer still
    // owns the bitmap.
    const PixelFormat format = bitmap->GetPixelFormat();
    *image = std::make_unique<Image>(std::move(bitmap), format);
    return Ok;
}

// ---- PNG

Status LoadPng(const std::vector<uint8_t>& file, std::unique_ptr<Image>* image) {
    // Uses libpng's simplified interface: the begin call reads the header and fills in size and
    // format, the format is then overwritten with the layout wanted, and the finish call decodes
    // into it. The structure must be zeroed and carry the version before the first call.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) return UnknownImageFormat;
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // What the file held is recorded separately from how the pixels are stored. A palette or grey
    // PNG without alpha is reported as 8-bit indexed, yet its pixels are expanded to 24-bit
    // colour. The 16-bit test comes first, so deep grey pictures are reported as 48 or 64 bits.
    // All of this has to be read before png.format is overwritten below.
    PixelFormat fileFormat = PixelFormat24bppRGB;
    if (png.format & PNG_FORMAT_FLAG_LINEAR)
        fileFormat = alpha ? PixelFormat64bppARGB : PixelFormat48bppRGB;
    else if (png.format & PNG_FORMAT_FLAG_COLORMAP)
        fileFormat = PixelFormat8bppIndexed;
    else if (alpha)
        fileFormat = PixelFormat32bppARGB;
    else if (!(png.format & PNG_FORMAT_FLAG_COLOR))
        fileFormat = PixelFormat8bppIndexed;
    CodecFilledBitmap out(png.width, png.height, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);
    if (out.status != Ok) {
        png_image_free(&png);
        return out.status == OutOfMemory ? OutOfMemory : UnknownImageFormat;
    }
    if (png.format & PNG_FORMAT_FLAG_LINEAR) {
        // 16 bits per channel read as they stand and kept to their high bytes.
        const uint32_t channels = alpha ? 4 : 3;
        png.format = alpha ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_LINEAR_RGB;
        std::vector<uint16_t> deep(size_t(png.width) * png.height * channels);
        if (!png_image_finish_read(&png, nullptr, deep.data(), 0, nullptr)) {
            png_image_free(&png);
            out.Finish();
            return UnknownImageFormat;
        }
        for (uint32_t y = 0; y < png.height; ++y) {
            uint8_t* row = out.Row(y);
            const uint16_t* from = deep.data() + size_t(y) * png.width * channels;
            for (uint32_t x = 0; x < png.width; ++x, from += channels, row += channels) {
                // libpng delivers red, green, blue while the bitmap stores blue first, so channels
                // 0 and 2 change places. Shifting by 8 keeps the high byte: 0x12FF becomes 0x12,
                // without rounding.
                row[0] = uint8_t(from[2] >> 8);
                row[1] = uint8_t(from[1] >> 8);
                row[2] = uint8_t(from[0] >> 8);
                if (alpha) row[3] = uint8_t(from[3] >> 8);
            }
        }
    } else {
        png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
        // The stride argument counts components, not bytes. With 8-bit components the two are
        // equal, so the bitmap's byte stride can be passed directly and libpng writes straight
        // into the locked rows.
        if (!png_image_finish_read(&png, nullptr, out.Row(0), out.data.Stride, nullptr)) {
            png_image_free(&png);
            out.Finish();
            return UnknownImageFormat;
        }
    }
    *image = std::make_unique<Image>(out.Finish(), fileFormat);
    return Ok;
}

// ---- JPEG

struct CodecJpegError {
    // Must stay the first member: the callbacks receive a pointer to the manager and cast it back
    // to the whole structure to reach the jump buffer and the flag.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated = false;
};

// libjpeg requires that its fatal error handler does not return, so control goes back to the
// setjmp in LoadJpeg, which answers UnknownImageFormat.
void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<CodecJpegError*>(info->err)->jump, 1);
}

// Receives warnings (negative level) and trace messages. It prints nothing and lets decoding go
// on; LoadJpeg looks at the flag between rows and again at the end.
void JpegMessage(j_common_ptr info, int level) {
    // A warning that the data ended early makes the file unreadable here: the rest would be grey.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<CodecJpegError*>(info->err)->truncated = true;
}

Status LoadJpeg(const std::vector<uint8_t>& file, std::unique_ptr<Image>* image) {
    jpeg_decompress_struct info;
    CodecJpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegMessage;
    std::unique_ptr<CodecFilledBitmap> out;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (out && out->bitmap) out->Finish();
        return UnknownImageFormat;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return UnknownImageFormat;
    }
    // Has to follow jpeg_read_header, which sets the default output colour space. Blue-green-red
    // order matches the 24-bit rows, so scanlines need no conversion, and grey files are expanded
    // to three equal channels.
    info.out_color_space = JCS_EXT_BGR;
    if (!CodecSizeAllowed(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return OutOfMemory;
    }
    out = std::make_unique<CodecFilledBitmap>(info.image_width, info.image_height, PixelFormat24bppRGB);
    if (out->status != Ok) {
        jpeg_destroy_decompress(&info);
        return out->status;
    }
    jpeg_start_decompress(&info);
    // jpeg_read_scanlines advances output_scanline, which serves both as loop counter and as the
    // index of the next row to fill. The flag ends the loop early, as the rest of a truncated file
    // is of no use.
    while (info.output_scanline < info.output_height && !error.truncated) {
        JSAMPROW row = out->Row(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    // Finishing while rows are still unread is an error in libjpeg, so a truncated picture goes
    // directly to destroy, which is allowed at any stage.
    if (!error.truncated) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::unique_ptr<Bitmap> bitmap = out->Finish();
    if (error.truncated) return UnknownImageFormat;
    *image = std::make_unique<Image>(std::move(bitmap), grey ? PixelFormat8bppIndexed : PixelFormat24bppRGB);
    return Ok;
}

// ---- GIF

struct CodecGifSource {
    const std::vector<uint8_t>* file;
    size_t at = 0;
};

// Feeds giflib from memory. The position never passes the end, so the subtraction cannot wrap, and
// near the end fewer bytes than requested are copied and reported, which giflib takes as a read
// failure.
int GifRead(GifFileType* gif, GifByteType* buffer, int count) {
    auto* source = static_cast<CodecGifSource*>(gif->UserData);
    const size_t n = std::min(size_t(count), source->file->size() - source->at);
    std::memcpy(buffer, source->file->data() + source->at, n);
    source->at += n;
    return int(n);
}

// The first picture of the file on its logical screen: the screen starts transparent when that
// picture has a transparent colour, else in the background colour.
Status LoadGif(const std::vector<uint8_t>& file, std::unique_ptr<Image>* image) {
    CodecGifSource source{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, GifRead, &error);
    if (!gif) return UnknownImageFormat;
    // Closes the decoder on each way out of the function, including the many early returns in the
    // record loop.
    struct Closer {
        GifFileType* gif;
        ~Closer() {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    } closer{gif};
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR || type == TERMINATE_RECORD_TYPE)
            return UnknownImageFormat;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return UnknownImageFormat;
            while (block) {
                // A block begins with its length. In a graphics control block, bit 0 of byte 1
                // says whether a transparent index is given and byte 4 holds it: 4, 1, 10, 0, 7
                // makes index 7 transparent. The extension precedes its picture, so the value must
                // outlive this iteration, and a later control block replaces an earlier one.
                if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4)
                    transparent = (block[1] & 1) ? block[4] : -1;
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return UnknownImageFormat;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) return UnknownImageFormat;
        const GifImageDesc& desc = gif->Image;
        // A picture's own colour table takes precedence over the one shared by the whole file.
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colours || !CodecSizeAllowed(gif->SWidth, gif->SHeight) ||
            !CodecSizeAllowed(desc.Width, desc.Height))
            return UnknownImageFormat;
        const bool alpha = transparent >= 0;
        CodecFilledBitmap out(gif->SWidth, gif->SHeight, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);
        if (out.status != Ok) return out.status;
        const int bytes = alpha ? 4 : 3;
        // Stays black when the file has no shared table or its background index lies outside that
        // table.
        GifColorType background{0, 0, 0};
        if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount)
            background = gif->SColorMap->Colors[gif->SBackGroundColor];
        for (int y = 0; y < gif->SHeight; ++y) {
            uint8_t* row = out.Row(uint32_t(y));
            for (int x = 0; x < gif->SWidth; ++x) {
                uint8_t* p = row + bytes * x;
                if (alpha) {
                    std::memset(p, 0, 4);
                } else {
                    p[0] = background.Blue;
                    p[1] = background.Green;
                    p[2] = background.Red;
                }
            }
        }
        std::vector<GifPixelType> line(size_t(desc.Width));
        // Lists the picture rows in the order in which their data arrives. An interlaced picture
        // of 10 rows gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        std::vector<int> order;
        if (desc.Interlace) {
            for (int pass = 0; pass < 4; ++pass) {
                static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
                for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < desc.Height; ++y) order.push_back(y);
        }
        for (int y : order) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                out.Finish();
                return UnknownImageFormat;
            }
            const int64_t screenY = int64_t(desc.Top) + y;
            // The picture may reach beyond the logical screen. This test comes after DGifGetLine
            // because the row's data must be consumed even when it is not shown; otherwise later
            // rows would be decoded from the wrong place.
            if (screenY < 0 || screenY >= gif->SHeight) continue;
            uint8_t* row = out.Row(uint32_t(screenY));
            for (int x = 0; x < desc.Width; ++x) {
                const int64_t screenX = int64_t(desc.Left) + x;
                const int index = line[size_t(x)];
                // Skipped pixels keep what the screen was filled with. Without a transparent
                // colour the value is -1, which no index equals. The last test keeps the lookup
                // inside the colour table.
                if (screenX < 0 || screenX >= gif->SWidth || index == transparent ||
                    index >= colours->ColorCount)
                    continue;
                uint8_t* p = row + bytes * screenX;
                p[0] = colours->Colors[index].Blue;
                p[1] = colours->Colors[index].Green;
                p[2] = colours->Colors[index].Red;
                if (alpha) p[3] = 255;
            }
        }
        *image = std::make_unique<Image>(out.Finish(), PixelFormat8bppIndexed);
        // Returning inside the loop is what limits the result to the first picture; later frames
        // are not read.
        return Ok;
    }
}

// ---- TIFF

void CodecTiffQuiet(const char*, const char*, va_list) {}

Status LoadTiff(const std::string& path, std::unique_ptr<Image>* image) {
    // libtiff keeps these handlers for the whole process, so messages are also silenced for other
    // code that uses the library, and they stay that way after this call.
    TIFFSetErrorHandler(CodecTiffQuiet);
    TIFFSetWarningHandler(CodecTiffQuiet);
    // This loader takes a path, not the bytes already read, so libtiff opens the file a second
    // time. The path must be the converted host path.
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return UnknownImageFormat;
    struct Closer {
        TIFF* tiff;
        ~Closer() { TIFFClose(tiff); }
    } closer{tiff};
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1, photometric = 0, extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    // A side of zero means an unusable file, while a picture over the pixel limit is reported as a
    // lack of memory.
    if (!CodecSizeAllowed(width, height)) return width && height ? OutOfMemory : UnknownImageFormat;
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) return UnknownImageFormat;
    const bool alpha = extraCount > 0;
    PixelFormat fileFormat = PixelFormat24bppRGB;
    if (photometric == PHOTOMETRIC_PALETTE || photometric == PHOTOMETRIC_MINISBLACK ||
        photometric == PHOTOMETRIC_MINISWHITE)
        fileFormat = bits == 1    ? PixelFormat1bppIndexed
                     : bits == 4  ? PixelFormat4bppIndexed
                     : bits == 16 ? PixelFormat16bppGrayScale
                                  : PixelFormat8bppIndexed;
    else if (bits == 16)
        fileFormat = alpha ? PixelFormat64bppARGB : PixelFormat48bppRGB;
    else if (alpha)
        fileFormat = PixelFormat32bppARGB;
    std::vector<uint32_t> raster(size_t(width) * height);
    // Top-left orientation makes the first raster row the top one, matching the bitmap; libtiff's
    // plain call would start at the bottom. The final 0 asks it to carry on after a read error
    // instead of stopping at the first.
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return UnknownImageFormat;
    CodecFilledBitmap out(width, height, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);
    if (out.status != Ok) return out.status;
    const int bytes = alpha ? 4 : 3;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = out.Row(y);
        for (uint32_t x = 0; x < width; ++x) {
            // Each raster value packs alpha in the high byte down to red in the low byte.
            // 0xFF102030 is stored as 10 20 30 FF, that is blue, green, red, alpha.
            const uint32_t abgr = raster[size_t(y) * width + x];
            uint8_t* p = row + bytes * size_t(x);
            p[0] = uint8_t(TIFFGetB(abgr));
            p[1] = uint8_t(TIFFGetG(abgr));
            p[2] = uint8_t(TIFFGetR(abgr));
            if (alpha) p[3] = uint8_t(TIFFGetA(abgr));
        }
    }
    *image = std::make_unique<Image>(out.Finish(), fileFormat);
    return Ok;
}

} // namespace

// Takes ownership of the pixels. The file format is kept beside them because it can differ from
// the bitmap's own, as with a GIF reported as indexed but held in 24 or 32 bits.
Image::Image(std::unique_ptr<Bitmap> bitmap, PixelFormat fileFormat)
    : bitmap_(std::move(bitmap)), fileFormat_(fileFormat) {}
Image::~Image() = default;
uint32_t Image::GetWidth() const {
    return bitmap_ ? bitmap_->GetWidth() : 0;
}
uint32_t Image::GetHeight() const {
    return bitmap_ ? bitmap_->GetHeight() : 0;
}

// The first half of a two-step query: the caller gets the number of entries and their total size
// in bytes, provides room for them, and passes both values on to GdipGetImageDecoders.
Status GdipGetImageDecodersSize(uint32_t* count, uint32_t* size) {
    if (!count || !size) return InvalidParameter;
    *count = kImageDecoderCount;
    *size = uint32_t(sizeof kImageDecoders);
    return Ok;
}

Status GdipGetImageDecoders(uint32_t count, uint32_t size, ImageCodecInfo* decoders) {
    // Both values must match exactly, so a larger buffer is refused as well as a smaller one, and
    // nothing is copied in either case.
    if (!decoders || count != kImageDecoderCount || size != sizeof kImageDecoders) return InvalidParameter;
    std::copy(std::begin(kImageDecoders), std::end(kImageDecoders), decoders);
    return Ok;
}

Status GdipLoadImageFromFile(const char16_t* path, std::unique_ptr<Image>* image) {
    if (!path || !image) return InvalidParameter;
    // Cleared before any work, so after a failure the caller holds no image, not the previous one.
    image->reset();
    const std::string narrow = CodecHostPath(path);
    if (narrow.empty()) return FileNotFound;
    std::FILE* file = std::fopen(narrow.c_str(), "rb");
    if (!file) return FileNotFound;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    // Compares lengths first so that short or empty files are not read past their end. The loader
    // is chosen by content alone; a PNG named with a .bmp ending still loads as PNG.
    auto startsWith = [&](std::initializer_list<uint8_t> magic) {
        return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    if (startsWith({'B', 'M'})) return LoadBmp(bytes, image);
    if (startsWith({0x89, 'P', 'N', 'G'})) return LoadPng(bytes, image);
    if (startsWith({0xFF, 0xD8, 0xFF})) return LoadJpeg(bytes, image);
    if (startsWith({'G', 'I', 'F', '8'})) return LoadGif(bytes, image);
    // TIFF states its byte order first: II is little-endian and MM big-endian, so the number 42
    // after it appears as 42, 0 or 0, 42.
    if (startsWith({'I', 'I', 42, 0}) || startsWith({'M', 'M', 0, 42})) return LoadTiff(narrow, image);
    return UnknownImageFormat;
}

// Scales the whole picture to exactly the requested size, so the proportions change when the two
// differ in shape. The output pointer is assigned only on success and otherwise keeps what it
// held.
Status GdipGetImageThumbnail(const Image* image, uint32_t width, uint32_t height,
                             std::unique_ptr<Image>* thumbnail) {
    if (!image || !image->GetBitmap() || !thumbnail || width < 1 || height < 1 || width > INT32_MAX ||
        height > INT32_MAX)
        return InvalidParameter;
    if (!CodecSizeAllowed(width, height)) return OutOfMemory;
    Status status = Ok;
    std::unique_ptr<Bitmap> scaled =
        Bitmap::Create(int32_t(width), int32_t(height), PixelFormat32bppARGB, &status);
    if (!scaled) return status;
    std::unique_ptr<Graphics> graphics = Graphics::FromImage(scaled.get(), &status);
    if (!graphics) return status;
    graphics->SetInterpolationMode(InterpolationModeHighQualityBicubic);
    Bitmap* source = image->GetBitmap();
    status = graphics->DrawImage(source, Rect{0, 0, int32_t(width), int32_t(height)}, 0, 0,
                                 int32_t(source->GetWidth()), int32_t(source->GetHeight()), UnitPixel);
    // The graphics draws into the bitmap without owning it, so it is ended before the bitmap is
    // handed to the thumbnail.
    graphics.reset();
    if (status != Ok) return status;
    *thumbnail = std::make_unique<Image>(std::move(scaled), PixelFormat32bppARGB);
    return Ok;
}

} // namespace gdiplus
