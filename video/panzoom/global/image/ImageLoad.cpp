// Image loading over FreeImage.
#include "video/panzoom/global/image/ImageLoad.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/PixConvert.h"

#include "outside/win32/DebuggerOutput.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace morvith {

namespace {

// The bytes the signature test reads from the start of a file.
constexpr int kSignatureBytes = 16;

// Guards g_initCount together with the library start and stop it triggers, so a second caller
// returns only after the first start has finished.
std::mutex g_initLock;
int g_initCount = 0;

// The decoder reads through the file calls: its handle is the file's.
unsigned ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    // The return value divides by size, so a zero size has to leave before that.
    if (size == 0 || count == 0) return 0;
    const uint64_t wanted = static_cast<uint64_t>(size) * count;
    // The 64-bit product cannot wrap before this test. In 32 bits, 65536 items of 65536 bytes
    // would come out as 0.
    if (wanted > 0x7FFFFFFF) return 0;
    uint32_t got = 0;
    if (!win32::ReadFile(static_cast<win32::Handle>(handle), buffer, static_cast<uint32_t>(wanted), &got,
                         nullptr))
        return 0;
    // Counts whole items as fread does: with size 4 and 10 bytes read the answer is 2, and a short
    // read at the end of the file is not an error.
    return got / size;
}

// Images are only loaded through this table, so a write reports that no items were written.
unsigned WriteProc(void*, unsigned, unsigned, fi_handle) {
    return 0;
}

// Follows fseek: 0 for success, nonzero for failure, the reverse of the Win32 result.
int SeekProc(fi_handle handle, long offset, int origin) {
    const uint32_t from = origin == SEEK_CUR   ? win32::kFileCurrent
                          : origin == SEEK_END ? win32::kFileEnd
                                               : win32::kFileBegin;
    return win32::SetFilePointerEx(static_cast<win32::Handle>(handle), offset, nullptr, from) ? 0 : -1;
}

long TellProc(fi_handle handle) {
    int64_t at = 0;
    // Moving by 0 from the current position leaves the file pointer where it is and reports its
    // place.
    if (!win32::SetFilePointerEx(static_cast<win32::Handle>(handle), 0, &at, win32::kFileCurrent)) return -1;
    return static_cast<long>(at);
}

FreeImageIO FileIo() {
    FreeImageIO io{};
    io.read_proc = ReadProc;
    io.write_proc = WriteProc;
    io.seek_proc = SeekProc;
    io.tell_proc = TellProc;
    return io;
}

// Opens, detects when asked and decodes; null when any of it fails.
FIBITMAP* Decode(const char* path, DecoderChoice choice) {
    win32::Handle file = win32::CreateFileA(path, win32::kGenericRead, win32::kFileShareRead, nullptr,
                                            win32::kOpenExisting, 0, nullptr);
    // CreateFileA reports failure with the invalid handle value and not with null, so a null test
    // would miss it.
    if (file == win32::kInvalidHandleValue) return nullptr;
    FreeImageIO io = FileIo();
    FIBITMAP* image = nullptr;
    // -2 is ChooseDecoder's answer for an extension outside its table. The choice is passed by
    // value, so overwriting it here does not reach the caller.
    if (choice.format == -2) {
        const FREE_IMAGE_FORMAT found = FreeImage_GetFileTypeFromHandle(&io, file, kSignatureBytes);
        choice.format = found;
        // Gives a JPEG found by signature the same flags as one found by extension, so both decode
        // alike.
        choice.flags = found == FIF_JPEG ? JPEG_ACCURATE : 0;
        // Decoding starts at the handle's current position, so the file goes back to its first
        // byte after the signature read.
        win32::SetFilePointerEx(file, 0, nullptr, win32::kFileBegin);
    }
    // An unrecognised signature gives FIF_UNKNOWN, which is -1; it fails the first test and the
    // image stays null.
    if (choice.format >= 0 && FreeImage_FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(choice.format)))
        image =
            FreeImage_LoadFromHandle(static_cast<FREE_IMAGE_FORMAT>(choice.format), &io, file, choice.flags);
    // The decoder does not close a handle it was lent. Every path after a successful open comes
    // through here, and the decoded image no longer needs the file.
    win32::CloseHandle(file);
    return image;
}

// Frees the decoder's image when it goes out of scope.
struct ImageHolder {
    // Owned by the holder; null means nothing to free. A holder must not be copied, because both
    // copies would unload the same image.
    FIBITMAP* image = nullptr;
    ~ImageHolder() {
        if (image != nullptr) FreeImage_Unload(image);
    }
    // Make the new image before calling this, since the old one it was converted from is unloaded
    // here. A null replacement is allowed and leaves the holder empty.
    void Replace(FIBITMAP* other) {
        if (image != nullptr) FreeImage_Unload(image);
        image = other;
    }
};

// The decoder's messages, and those libtiff gives beneath it (which would go to the standard error
// stream), go to the debug log.
void DecoderMessage(FREE_IMAGE_FORMAT, const char* message) {
    win32::OutputDebugStringA(message);
    win32::OutputDebugStringA("\n");
}

void TiffMessage(const char* module, const char* format, va_list arguments) {
    char text[512];
    // Longer messages are cut to 511 characters and stay terminated.
    std::vsnprintf(text, sizeof text, format, arguments);
    win32::OutputDebugStringA(module != nullptr ? module : "TIFF");
    win32::OutputDebugStringA(": ");
    DecoderMessage(FIF_TIFF, text);
}

// Expects 4 bytes per pixel with alpha in the last. It stops at the first nonzero alpha, so only
// an image that is wholly 0 is read to its end.
bool AllAlphaZero(const FXSBuffer& buffer) {
    for (int32_t row = 0; row < buffer.height; ++row) {
        const uint8_t* pixel = RowAt(buffer.pixels, buffer.stride, row);
        for (int32_t x = 0; x < buffer.width; ++x)
            if (pixel[4 * x + 3] != 0) return false;
    }
    return true;
}

// Writes every fourth byte, so a buffer with 3-byte pixels must not come here.
void SetAlphaOpaque(FXSBuffer& buffer) {
    for (int32_t row = 0; row < buffer.height; ++row) {
        uint8_t* pixel = RowAt(buffer.pixels, buffer.stride, row);
        for (int32_t x = 0; x < buffer.width; ++x) pixel[4 * x + 3] = 255;
    }
}

} // namespace

void ImageInit() {
    std::lock_guard<std::mutex> hold(g_initLock);
    // The old count decides: the first call sees 0 and goes on, while later ones only raise the
    // count and owe a matching ImageShutdown.
    if (g_initCount++ != 0) return;
    // TRUE keeps FreeImage to its built-in formats and loads no external plugins.
    FreeImage_Initialise(TRUE);
    FreeImage_SetOutputMessage(DecoderMessage);
    TIFFSetErrorHandler(TiffMessage);
    TIFFSetWarningHandler(TiffMessage);
}

void ImageShutdown() {
    std::lock_guard<std::mutex> hold(g_initLock);
    // Testing the count before lowering it keeps an extra stop from taking it below 0. After two
    // starts, the first stop goes from 2 to 1 and does nothing; the second reaches 0 and closes
    // the library.
    if (g_initCount > 0 && --g_initCount == 0) FreeImage_DeInitialise();
}

DecoderChoice ChooseDecoder(const char* path) {
    struct Entry {
        const char* extension;
        FREE_IMAGE_FORMAT format;
        int32_t flags;
    };
    static constexpr Entry kTable[] = {
        {"bmp", FIF_BMP, 0},
        {"jpg", FIF_JPEG, JPEG_ACCURATE},
        {"jpeg", FIF_JPEG, JPEG_ACCURATE},
        {"jng", FIF_JNG, 0},
        {"koa", FIF_KOALA, 0},
        {"iff", FIF_LBM, 0},
        {"mng", FIF_MNG, 0},
        {"pcd", FIF_PCD, 0},
        {"pcx", FIF_PCX, 0},
        {"ras", FIF_RAS, 0},
        {"tga", FIF_TARGA, 0},
        {"tif", FIF_TIFF, 0},
        {"tiff", FIF_TIFF, 0},
        {"wbmp", FIF_WBMP, 0},
        {"psd", FIF_PSD, 0},
        {"cut", FIF_CUT, 0},
    };
    DecoderChoice choice;
    if (path == nullptr) return choice;
    // The last dot of the whole path counts, including one in a folder name: "a.b\pic" gives the
    // extension "b\pic", which no entry matches, so the answer is -2.
    const char* dot = std::strrchr(path, '.');
    if (dot == nullptr) return choice;
    const char* extension = dot + 1;
    const size_t length = std::strlen(extension);
    for (const Entry& entry : kTable) {
        // The entry's own length selects the rule. "jpeg2" still matches "jpeg", but "bmpx" does
        // not match "bmp", and so "tif" and "tiff" never compete.
        const size_t entryLength = std::strlen(entry.extension);
        // A three-letter entry matches the whole extension; a four-letter one its first four letters.
        if (entryLength == 3 ? length != 3 : length < 4) continue;
        if (strncasecmp(extension, entry.extension, entryLength) != 0) continue;
        choice.format = entry.format;
        choice.flags = entry.flags;
        return choice;
    }
    choice.format = -2;
    return choice;
}

bool LoadImageBuffer(FXSBuffer* buffer, const char* path) {
    if (buffer == nullptr || path == nullptr) return false;
    const DecoderChoice choice = ChooseDecoder(path);
    // Only a name without a dot stops here; -2 goes on, and Decode settles it by signature.
    if (choice.format == -1) return false;
    // From here on the holder frees the image on every return.
    ImageHolder decoded{Decode(path, choice)};
    if (decoded.image == nullptr) return false;

    // The source: 8-bit 24- and 32-bit bitmaps as they are; everything else (palettes, 16-bit pixels,
    // 16 bits per channel) converted to what the buffer holds. Alpha counts when the image had more
    // than 24 bits per pixel.
    const unsigned bits = FreeImage_GetBPP(decoded.image);
    const bool plain = FreeImage_GetImageType(decoded.image) == FIT_BITMAP && (bits == 24 || bits == 32);
    // Taken from the image as decoded: an 8-bit palette image widened to 32 bits below still
    // counts as having no alpha.
    const bool hasAlpha = bits > 24;
    if (!plain) {
        FIBITMAP* converted = buffer->format == FxsFormatRGB24 ? FreeImage_ConvertTo24Bits(decoded.image)
                                                               : FreeImage_ConvertTo32Bits(decoded.image);
        decoded.Replace(converted);
        if (decoded.image == nullptr) return false;
    }
    // Depth and pitch are read after the possible conversion, because they belong to the image now
    // held. The depth is 24 or 32 by this point.
    const unsigned sourceBits = FreeImage_GetBPP(decoded.image);
    const unsigned pitch = FreeImage_GetPitch(decoded.image);
    FXSBuffer source;
    source.format = sourceBits == 24 ? FxsFormatRGB24 : FxsFormatRGBQ;
    source.bitsPerPixel = sourceBits;
    source.width = static_cast<int32_t>(FreeImage_GetWidth(decoded.image));
    source.height = static_cast<int32_t>(FreeImage_GetHeight(decoded.image));
    // The stride is a signed 32-bit value, so a larger pitch could not be negated into it.
    if (source.width <= 0 || source.height <= 0 || pitch > 0x7FFFFFFF) return false;
    // The decoder keeps rows bottom-up: start at its last row and walk backwards, top-down.
    source.stride = -static_cast<int32_t>(pitch);
    // With a pitch of 12 and 3 rows, row 0 lies at offset 24, row 1 at 12 and row 2 at 0. The
    // source only borrows this memory, so the decoded image must outlive the conversion.
    source.pixels = FreeImage_GetBits(decoded.image) + static_cast<size_t>(pitch) * (source.height - 1);

    if (buffer->pixels == nullptr || buffer->width == 0) {
        // The direction must be noted now, since the allocation replaces the stride that carries
        // it.
        const bool bottomUp = buffer->stride < 0;
        const uint32_t bufferBits =
            buffer->bitsPerPixel != 0 ? buffer->bitsPerPixel : FormatBits(buffer->format);
        const int64_t stride = PaddedStride(source.width, bufferBits);
        // Kept in 64 bits so that a huge image is refused by the limit and does not wrap to a
        // small size.
        const int64_t bytes = stride * source.height;
        if (stride <= 0 || bytes > kMaxBufferBytes) return false;
        // Works on a copy, so a failed allocation leaves the caller's record as it was.
        FXSBuffer sized = *buffer;
        sized.width = source.width;
        sized.height = source.height;
        sized.stride = static_cast<int32_t>(stride);
        if (!AllocateBuffer(&sized, static_cast<uint32_t>(bytes))) return false;
        if (bottomUp) {
            // Same memory, walked the other way: with a stride of 16 and 3 rows, the pixels move
            // on by 32 bytes and the stride becomes -16.
            sized.pixels = RowAt(sized.pixels, sized.stride, sized.height - 1);
            sized.stride = -sized.stride;
        }
        *buffer = sized;
    }
    (void)PixConvertScale(buffer, &source);

    // Runs after the conversion because it inspects the finished target pixels. The format and
    // depth tests come first since both helpers step 4 bytes per pixel.
    if (buffer->format == FxsFormatRGBQ && buffer->bitsPerPixel == 32 && hasAlpha && AllAlphaZero(*buffer))
        SetAlphaOpaque(*buffer);
    return true;
}

gdi::BitmapObject* LoadImageBitmap(const char* path) {
    FXSBuffer buffer;
    buffer.format = FxsFormatRGBQ;
    // Only the sign matters: it asks LoadImageBuffer for bottom-up rows, and the allocation sets
    // the real length.
    buffer.stride = -1;
    buffer.bitsPerPixel = 32;
    if (!LoadImageBuffer(&buffer, path)) {
        ReleaseBuffer(&buffer);
        return nullptr;
    }
    const int32_t rowBytes = std::abs(buffer.stride);
    gdi::BitmapInfoHeader header;
    header.size = sizeof(gdi::BitmapInfoHeader);
    header.width = buffer.width;
    // A positive height in a bitmap header means bottom-up rows and a negative one top-down, the
    // opposite sign to the buffer's stride.
    header.height = buffer.stride < 0 ? buffer.height : -buffer.height;
    header.planes = 1;
    header.bitCount = 32;
    header.compression = gdi::kBiRgb;
    // The pixels are later copied as one block of this size, which relies on the buffer's rows
    // being as long as the section's own, 4 bytes times the width.
    header.sizeImage = static_cast<uint32_t>(buffer.height) * static_cast<uint32_t>(rowBytes);
    gdi::HBITMAP bitmap = nullptr;
    gdi::HDC screen = gdi::CreateScreenDC();
    if (screen != nullptr) {
        void* bits = nullptr;
        // The system allocates the pixel memory and hands it back through bits; it belongs to the
        // bitmap and lasts as long as that does.
        bitmap = gdi::CreateDIBSection(screen, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
        // The block begins at the lowest row address, whichever way the rows run.
        const uint8_t* block =
            buffer.stride < 0 ? RowAt(buffer.pixels, buffer.stride, buffer.height - 1) : buffer.pixels;
        // Without a bitmap there is nowhere to copy to, and the null handle itself becomes the
        // result.
        if (bitmap != nullptr && bits != nullptr) std::memcpy(bits, block, header.sizeImage);
        gdi::DeleteDC(screen);
    }
    // The section has its own copy of the pixels by now, so the buffer can go whether or not the
    // bitmap was made.
    ReleaseBuffer(&buffer);
    return bitmap;
}

} // namespace morvith
