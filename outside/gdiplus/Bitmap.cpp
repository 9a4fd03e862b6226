// Bitmaps of the 2-D graphics stand-in: creation, locking, pixels, colour tables and cloning.
#include "outside/gdiplus/Bitmap.h"

#include "outside/gdi/DibFormat.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Raster.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gdiplus {

// A lock in progress: the area, the flags, and for a converted lock the copy handed out.
struct Bitmap::LockState {
    // In the bitmap's coordinates. The copy starts at its own 0,0, so UnlockBits has to add X and
    // Y when it writes back.
    Rect area;
    uint32_t flags = 0;
    PixelFormat format = PixelFormatDontCare;
    std::unique_ptr<uint8_t[]> copy; // null when the caller works on the bitmap itself
    int32_t copyStride = 0;
};

namespace {

// Answers an empty table for formats that are not indexed, which View then passes on as a null
// palette with count 0.
std::vector<ARGB> DefaultPalette(PixelFormat format) {
    std::vector<ARGB> table;
    switch (format) {
    case PixelFormat1bppIndexed:
        table = {0xFF000000u, 0xFFFFFFFFu};
        break;
    case PixelFormat4bppIndexed:
        table = {0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u,
                 0xFF008080u, 0xFF808080u, 0xFFC0C0C0u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u,
                 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu};
        break;
    case PixelFormat8bppIndexed:
        // Blue runs fastest, so a colour sits at index 36 * r + 6 * g + b: r = 1, g = 2, b = 3 is
        // entry 51 with the channels 51, 102 and 153. The cube takes entries 0 to 215.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    table.push_back(MakeARGB(255, uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
        // The ramp fills entries 216 to 255 with greys from 6 to 248. Dividing by 41 leaves out
        // both ends, since black and white are already in the cube.
        for (int i = 0; i < 40; ++i) {
            const uint8_t v = uint8_t((i + 1) * 255 / 41);
            table.push_back(MakeARGB(255, v, v, v));
        }
        break;
    default:
        break;
    }
    return table;
}

// An empty or negative size is outside too. The sums are made in 64 bits, because X = 2147483647
// with Width = 1 would overflow 32 bits and could pass the test.
bool InsidePicture(const Rect& r, int32_t width, int32_t height) {
    return r.Width > 0 && r.Height > 0 && r.X >= 0 && r.Y >= 0 && int64_t(r.X) + r.Width <= width &&
           int64_t(r.Y) + r.Height <= height;
}

} // namespace

// Defined here and not in the header because destroying lock_ needs the full LockState, which only
// this file has.
Bitmap::~Bitmap() = default;

// Hands the status back so that callers can record and return in one step. Ok does not clear an
// earlier failure. It can be const because lastStatus_ is mutable.
Status Bitmap::Record(Status status) const {
    if (status != Ok) lastStatus_ = status;
    return status;
}

std::unique_ptr<Bitmap> Bitmap::Create(int32_t width, int32_t height, PixelFormat format, Status* status) {
    if (width < 1 || height < 1 || !IsKnownPixelFormat(format)) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    const int32_t stride = detail::PaddedRowBytes(width, format);
    // Made in 64 bits before the limit is tested: 30000 x 30000 at 32 bits per pixel is 3600000000
    // bytes, more than an int32_t can hold.
    const int64_t size = int64_t(stride) * height;
    if (stride == 0 || size > INT32_MAX) {
        detail::SetStatus(status, OutOfMemory);
        return nullptr;
    }
    // The nothrow form turns a failed allocation into a null that can be reported as a status, and
    // the trailing parentheses zero the pixels.
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[size_t(size)]());
    if (!memory) {
        detail::SetStatus(status, OutOfMemory);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<Bitmap> bitmap(new Bitmap);
    // The address must be taken before the move in the next step, which leaves memory null.
    bitmap->scan0_ = memory.get();
    bitmap->own_ = std::move(memory);
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->stride_ = stride;
    bitmap->format_ = format;
    bitmap->palette_ = DefaultPalette(format);
    detail::SetStatus(status, Ok);
    return bitmap;
}

std::unique_ptr<Bitmap> Bitmap::FromScan0(int32_t width, int32_t height, int32_t stride, PixelFormat format,
                                          uint8_t* scan0, Status* status) {
    // The given stride is ignored on this path, since Create works out its own.
    if (!scan0) return Create(width, height, format, status);
    if (width < 1 || height < 1 || !IsKnownPixelFormat(format)) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    const int32_t minimum = detail::PaddedRowBytes(width, format);
    // Widened before the sign is changed, because the lowest int32_t has no positive counterpart
    // in 32 bits.
    const int64_t magnitude = stride < 0 ? -int64_t(stride) : int64_t(stride);
    if (minimum == 0 || stride % 4 != 0 || magnitude < minimum) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    std::unique_ptr<Bitmap> bitmap(new Bitmap);
    bitmap->scan0_ = scan0;
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->stride_ = stride;
    bitmap->format_ = format;
    bitmap->palette_ = DefaultPalette(format);
    detail::SetStatus(status, Ok);
    return bitmap;
}

std::unique_ptr<Bitmap> Bitmap::ForGraphics(int32_t width, int32_t height, const Graphics& target,
                                            Status* status) {
    PixelFormat format = target.GetTargetFormat();
    if (!IsKnownPixelFormat(format) || IsIndexedPixelFormat(format)) format = PixelFormat32bppARGB;
    return Create(width, height, format, status);
}

std::unique_ptr<Bitmap> Bitmap::FromGdiDib(const void* bitmapInfo, const void* bits, Status* status) {
    gdi::detail::DibFormat dib;
    if (!bitmapInfo || !bits || !gdi::detail::ReadDibFormat(bitmapInfo, dib)) {
        detail::SetStatus(status, InvalidParameter);
        return nullptr;
    }
    // The raster's view of the DIB; the stand-in only reads through it.
    const gdi::PixelImage image = gdi::detail::DibImage(dib, static_cast<uint8_t*>(const_cast<void*>(bits)));
    PixelFormat format = PixelFormatDontCare;
    switch (image.layout) {
    case gdi::PixelLayout::Index1:
        format = PixelFormat1bppIndexed;
        break;
    case gdi::PixelLayout::Index4:
        format = PixelFormat4bppIndexed;
        break;
    case gdi::PixelLayout::Index8:
        format = PixelFormat8bppIndexed;
        break;
    case gdi::PixelLayout::Rgb555:
        format = PixelFormat16bppRGB555;
        break;
    case gdi::PixelLayout::Rgb565:
        format = PixelFormat16bppRGB565;
        break;
    case gdi::PixelLayout::Bgr24:
        format = PixelFormat24bppRGB;
        break;
    case gdi::PixelLayout::Bgrx32:
    case gdi::PixelLayout::Bgra32:
        format = PixelFormat32bppRGB;
        break;
    default:
        format = PixelFormatDontCare; // other masks: converted below
        break;
    }
    // Settled before format is replaced below. It decides later whether rows are copied byte for
    // byte or each pixel goes through the colour masks.
    const bool verbatim = format != PixelFormatDontCare;
    if (!verbatim) format = PixelFormat32bppRGB;
    const int32_t width = image.width, height = image.height;
    const int32_t stride = detail::PaddedRowBytes(width, format);
    const int64_t size = int64_t(stride) * height;
    if (width < 1 || height < 1 || stride == 0 || size > INT32_MAX) {
        detail::SetStatus(status, width < 1 || height < 1 ? InvalidParameter : OutOfMemory);
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[size_t(size)]());
    if (!memory) {
        detail::SetStatus(status, OutOfMemory);
        return nullptr;
    }
    std::unique_ptr<Bitmap> bitmap(new Bitmap);
    // Rows keep the DIB's order in memory: a bottom-up DIB has row 0 last.
    const bool upward = image.stride < 0;
    // For an upward bitmap row 0 is the last row of the block. With 3 rows of 8 bytes scan0_
    // points at byte 16, and the stride of -8 leads on to bytes 8 and 0. own_ still holds the
    // start of the block, which is the address that has to be freed.
    bitmap->scan0_ = upward ? memory.get() + size_t(height - 1) * size_t(stride) : memory.get();
    bitmap->stride_ = upward ? -stride : stride;
    bitmap->own_ = std::move(memory);
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->format_ = format;
    if (IsIndexedPixelFormat(format)) {
        bitmap->palette_.clear();
        for (uint32_t i = 0; i < image.colourCount; ++i) {
            const gdi::RgbQuad& c = image.colours[i];
            bitmap->palette_.push_back(MakeARGB(255, c.red, c.green, c.blue));
        }
        // An indexed DIB that brings no colours would leave its indexes without meaning, so the
        // default table steps in.
        if (bitmap->palette_.empty()) bitmap->palette_ = DefaultPalette(format);
    }
    // Taken only now because a view copies the start address, stride, format and palette pointer
    // as they stand.
    const detail::RasterView view = bitmap->View();
    if (verbatim) {
        // The bytes that hold pixels, rounded up, without the padding: 10 pixels of 1 bit take 2
        // bytes of a 4-byte row. The padding of the new rows stays zero.
        const size_t rowBytes = size_t((int64_t(width) * GetPixelFormatSize(format) + 7) / 8);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(view.Row(y), image.top + std::ptrdiff_t(y) * image.stride, rowBytes);
    } else {
        // Bit-field layouts: each pixel through the masks.
        std::vector<ARGB> row(static_cast<size_t>(width));
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* from = image.top + std::ptrdiff_t(y) * image.stride;
            const int32_t bytes = gdi::LayoutBits(image.layout) / 8;
            for (int32_t x = 0; x < width; ++x) {
                uint32_t pixel = 0;
                // The pixel is put together low byte first, the order in which a DIB stores it, so
                // that the masks apply to its value.
                for (int32_t k = 0; k < bytes; ++k) pixel |= uint32_t(from[x * bytes + k]) << (8 * k);
                // Moves the channel down to bit 0 and stretches it to 0 to 255. For the mask 7C00
                // in hex the shift is 10 and top is 31, so a stored 16 becomes 16 * 255 / 31 =
                // 131. A zero mask has to leave first, as the search for its lowest set bit would
                // find none.
                auto channel = [pixel](uint32_t mask) -> uint8_t {
                    if (mask == 0) return 0;
                    int32_t shift = 0;
                    while (!((mask >> shift) & 1)) ++shift;
                    // In 64 bits: a mask wider than 24 bits times 255 does not fit 32.
                    const uint64_t top = mask >> shift;
                    return uint8_t(uint64_t((pixel & mask) >> shift) * 255u / top);
                };
                row[size_t(x)] =
                    MakeARGB(255, channel(image.masks[0]), channel(image.masks[1]), channel(image.masks[2]));
            }
            detail::WriteRow(view, 0, y, width, row.data());
        }
    }
    detail::SetStatus(status, Ok);
    return bitmap;
}

Status Bitmap::GetHBITMAP(ARGB background, gdi::HBITMAP* out) {
    if (!out) return Record(InvalidParameter);
    *out = nullptr;
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width_;
    // A negative height asks for a top-down section, so that row 0 comes first in memory and the
    // positive stride used below fits.
    header.height = -height_;
    header.planes = 1;
    header.bitCount = 32;
    header.compression = gdi::kBiRgb;
    void* bits = nullptr;
    gdi::HBITMAP section = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    if (!section || !bits) return Record(OutOfMemory);
    // Four bytes per pixel always end on a multiple of 4, so width_ * 4 is the section's row
    // length with no padding to add.
    const detail::RasterView to{static_cast<uint8_t*>(bits), width_, height_, width_ * 4,
                                PixelFormat32bppARGB};
    const detail::RasterView from = View();
    std::vector<ARGB> row(static_cast<size_t>(width_));
    for (int32_t y = 0; y < height_; ++y) {
        detail::ReadRow(from, 0, y, width_, row.data());
        // Each pixel is blended over the background before it is stored, row by row in the buffer,
        // so the bitmap itself stays unchanged.
        for (ARGB& pixel : row) pixel = detail::SourceOver(pixel, background);
        detail::WriteRow(to, 0, y, width_, row.data());
    }
    *out = section;
    return Ok;
}

// The view owns nothing: it points at the pixels and into palette_. Replacing the colour table can
// move that storage, so take a new view after such a change.
detail::RasterView Bitmap::View() const {
    detail::RasterView view;
    view.scan0 = scan0_;
    view.width = width_;
    view.height = height_;
    view.stride = stride_;
    view.format = format_;
    view.palette = palette_.empty() ? nullptr : palette_.data();
    view.paletteCount = int32_t(palette_.size());
    return view;
}

Status Bitmap::LockBits(const Rect* rect, uint32_t flags, PixelFormat format, BitmapData* data) {
    if (!data) return Record(InvalidParameter);
    if (lock_) return Record(WrongState);
    if (flags & ImageLockModeUserInputBuf) return Record(NotImplemented);
    const Rect area = rect ? *rect : Rect{0, 0, width_, height_};
    if (!InsidePicture(area, width_, height_)) return Record(InvalidParameter);
    if (format == PixelFormatDontCare) format = format_;
    if (!IsKnownPixelFormat(format)) return Record(InvalidParameter);

    // The lock is built in a local and moved into lock_ only at the end, so a refusal on the way
    // leaves the bitmap unlocked and frees the copy.
    auto state = std::make_unique<LockState>();
    state->area = area;
    state->flags = flags;
    state->format = format;
    const detail::RasterView view = View();
    if (format == format_) {
        // Scan0 can only point at a whole byte. At 4 bits per pixel X = 2 is bit 8, thus byte 1,
        // while X = 3 is bit 12 and is refused.
        const int64_t bitOffset = int64_t(area.X) * GetPixelFormatSize(format);
        if (bitOffset % 8 != 0) return Record(InvalidParameter);
        data->Scan0 = view.Row(area.Y) + bitOffset / 8;
        // This is the bitmap's own signed stride, negative for rows that run upward, so callers
        // must step by it and not by a row length of their own.
        data->Stride = stride_;
    } else {
        if (IsIndexedPixelFormat(format)) return Record(InvalidParameter);
        state->copyStride = detail::PaddedRowBytes(area.Width, format);
        // The copy starts as zeros, and only a read lock fills it. UnlockBits writes the whole
        // area back, so with a write-only lock the caller has to set every pixel of it.
        state->copy.reset(new (std::nothrow) uint8_t[size_t(state->copyStride) * size_t(area.Height)]());
        if (!state->copy) return Record(OutOfMemory);
        if (flags & ImageLockModeRead) {
            // The copy is described as a small picture of its own, so the same row functions
            // convert between any two formats by way of ARGB.
            detail::RasterView target{state->copy.get(), area.Width, area.Height, state->copyStride, format};
            std::vector<ARGB> row(static_cast<size_t>(area.Width));
            for (int32_t y = 0; y < area.Height; ++y) {
                detail::ReadRow(view, area.X, area.Y + y, area.Width, row.data());
                detail::WriteRow(target, 0, y, area.Width, row.data());
            }
        }
        data->Scan0 = state->copy.get();
        data->Stride = state->copyStride;
    }
    data->Width = uint32_t(area.Width);
    data->Height = uint32_t(area.Height);
    data->Format = format;
    data->Reserved = 0;
    lock_ = std::move(state);
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* data) {
    // All that is needed was kept in lock_, so changes the caller made to data play no part.
    if (!lock_) return Record(WrongState);
    (void)data;
    // Without a copy the caller wrote straight into the bitmap and nothing is left to do. Changes
    // to the copy of a read-only lock are dropped.
    if (lock_->copy && (lock_->flags & ImageLockModeWrite)) {
        const Rect& area = lock_->area;
        detail::RasterView source{lock_->copy.get(), area.Width, area.Height, lock_->copyStride,
                                  lock_->format};
        const detail::RasterView view = View();
        std::vector<ARGB> row(static_cast<size_t>(area.Width));
        for (int32_t y = 0; y < area.Height; ++y) {
            detail::ReadRow(source, 0, y, area.Width, row.data());
            detail::WriteRow(view, area.X, area.Y + y, area.Width, row.data());
        }
    }
    // This also frees the copy, so the Scan0 handed out for a converted lock is no longer valid
    // from here on.
    lock_.reset();
    return Ok;
}

Status Bitmap::GetPixel(int32_t x, int32_t y, ARGB* colour) {
    if (!colour || x < 0 || y < 0 || x >= width_ || y >= height_) return Record(InvalidParameter);
    // The caller's variable serves as a row of one pixel, which gives GetPixel the same conversion
    // as whole rows.
    detail::ReadRow(View(), x, y, 1, colour);
    return Ok;
}

Status Bitmap::SetPixel(int32_t x, int32_t y, ARGB colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Record(InvalidParameter);
    detail::WriteRow(View(), x, y, 1, &colour);
    return Ok;
}

Status Bitmap::GetPalette(ARGB* entries, int32_t count) {
    // For a bitmap without a colour table any count from 0 up is accepted and nothing is copied.
    if (!entries || count < int32_t(palette_.size())) return Record(InvalidParameter);
    std::copy(palette_.begin(), palette_.end(), entries);
    return Ok;
}

Status Bitmap::SetPalette(const ARGB* entries, int32_t count) {
    if (!IsIndexedPixelFormat(format_) || !entries || count < 1 || count > (1 << GetPixelFormatSize(format_)))
        return Record(InvalidParameter);
    // Only the table changes. The stored indexes stay, so existing pixels take on the new colours.
    // The table may be shorter than the depth allows, and GetPaletteCount then answers the shorter
    // length.
    palette_.assign(entries, entries + count);
    return Ok;
}

std::unique_ptr<Bitmap> Bitmap::Clone(const Rect& area, PixelFormat format, Status* status) {
    if (format == PixelFormatDontCare) format = format_;
    if (!InsidePicture(area, width_, height_) || !IsKnownPixelFormat(format)) {
        detail::SetStatus(status, Record(InvalidParameter));
        return nullptr;
    }
    // Create is static and cannot record on this bitmap, so its status is caught here and recorded
    // below as well as handed to the caller.
    Status made = Ok;
    std::unique_ptr<Bitmap> copy = Create(area.Width, area.Height, format, &made);
    if (!copy) {
        detail::SetStatus(status, Record(made));
        return nullptr;
    }
    const detail::RasterView from = View();
    const detail::RasterView to = copy->View();
    // Indexes are copied as they are. Going through ARGB would search for the nearest entry and
    // could merge two entries that hold the same colour.
    if (format == format_ && IsIndexedPixelFormat(format)) {
        copy->palette_ = palette_;
        for (int32_t y = 0; y < area.Height; ++y)
            for (int32_t x = 0; x < area.Width; ++x)
                detail::WriteIndex(to, x, y, detail::ReadIndex(from, area.X + x, area.Y + y));
    } else {
        // Other cases go through ARGB. A clone into a different indexed format keeps the default
        // table that Create gave it, and its pixels are matched to that table.
        std::vector<ARGB> row(static_cast<size_t>(area.Width));
        for (int32_t y = 0; y < area.Height; ++y) {
            detail::ReadRow(from, area.X, area.Y + y, area.Width, row.data());
            detail::WriteRow(copy->View(), 0, y, area.Width, row.data());
        }
    }
    detail::SetStatus(status, Ok);
    return copy;
}

} // namespace gdiplus
