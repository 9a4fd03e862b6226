// The still-picture decoder: opening, description, drawing, play clock, overlay and highlight.
#include "dvd/preview/decoders/WinImageDecoder.h"

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/preview/decoders/QzvParse.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/ImageCodecs.h"
#include "outside/quicktime/GraphicsImport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Seconds a newly opened still plays before IsDone says so, until SetDuration or SetFrameInfo
// changes it.
constexpr double kStillDuration = 30.0;
constexpr double kStillFramePeriod = 1.0 / 29.97;
constexpr int32_t kThumbnailLimit = 352;
// The largest value of a signed 16-bit integer. QuickTime rectangles hold 16-bit sides and row
// numbers are passed as uint16_t, so sizes within this limit survive those casts.
constexpr int32_t kStillMaxSide = 32767;

// Guards the extension map, which all decoders share; the lock of a single decoder would not
// protect it.
std::mutex gStillExtensionLock;
std::map<std::string, MediaKind>& StillExtensionMap() {
    static std::map<std::string, MediaKind> map;
    return map;
}

std::string StillExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot inside a directory name is not an extension: "a.b/picture" yields an empty string,
    // while "a.b/picture.TGA" yields "tga".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char is required, because tolower is undefined for the negative values
    // a plain char may hold.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The size of the still's file, read as the picture codecs find the file: a drive path ("C:\...", as
// the engine names files) through the engine's file layer, any other text as a host path. False when
// no file is there.
bool StillFileSize(const std::string& path, uint64_t& bytes) {
    if (HasDrive(path)) {
        try {
            // The file layer reports trouble by throwing KV_X, which here just means the size is
            // not available.
            const FileSpec file(path);
            if (!file.IsSet() || !file.Exists() || !file.IsFile()) return false;
            bytes = file.GetSize();
            return true;
        } catch (const KV_X&) {
            return false;
        }
    }
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return false;
    bytes = size;
    return true;
}

std::u16string StillWidePath(const std::string& path) {
    // Paths are UTF-8 here; the picture files take UTF-16.
    std::u16string wide;
    for (size_t i = 0; i < path.size();) {
        const auto c = static_cast<unsigned char>(path[i]);
        uint32_t code = c;
        size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The lead byte keeps only its payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. So C3 A9 starts as 3, then 3 << 6 | 0x29 gives 0xE9.
        if (extra) code = c & (0x3F >> extra);
        ++i;
        // The loop also stops at the end of the text, so a sequence cut short does not read past
        // it.
        for (; extra && i < path.size(); --extra, ++i)
            code = code << 6 | (static_cast<unsigned char>(path[i]) & 0x3F);
        // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // splits into 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += char16_t(0xD800 + (code >> 10));
            wide += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            wide += char16_t(code);
        }
    }
    return wide;
}

int32_t StillDepthOfFormat(gdiplus::PixelFormat format) {
    using namespace gdiplus;
    switch (format) {
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat16bppARGB1555:
    case PixelFormat16bppGrayScale:
        return 16;
    case PixelFormat24bppRGB:
        return 24;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB:
        return 32;
    case PixelFormat1bppIndexed:
        return 1;
    case PixelFormat4bppIndexed:
        return 4;
    case PixelFormat8bppIndexed:
        return 8;
    case PixelFormat48bppRGB:
        return 48;
    case PixelFormat64bppARGB:
    case PixelFormat64bppPARGB:
        return 64;
    default:
        // A format not listed is described with depth 0 rather than refused.
        return 0;
    }
}

// Pictures kept at 32 bits: those whose file format carries 32, 48 or 64 bits.
bool IsDeepStillFormat(gdiplus::PixelFormat format) {
    using namespace gdiplus;
    return format == PixelFormat32bppRGB || format == PixelFormat32bppARGB ||
           format == PixelFormat32bppPARGB || format == PixelFormat48bppRGB ||
           format == PixelFormat64bppARGB || format == PixelFormat64bppPARGB;
}

int32_t StillLE32(const void* at, size_t offset) {
    const auto* p = static_cast<const uint8_t*>(at) + offset;
    // The value is assembled byte by byte, so it needs no alignment and does not depend on the
    // machine's byte order.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
uint16_t StillLE16(const void* at, size_t offset) {
    const auto* p = static_cast<const uint8_t*>(at) + offset;
    return uint16_t(p[0] | p[1] << 8);
}

// Picture row y (0 the top): GDI+ pixmaps count rows from the top, DIB pixmaps in memory order.
uint8_t* StillPictureRow(PIPixmap* pixmap, int32_t y) {
    const bool pictureOrder = dynamic_cast<WinGDIPIPixmap*>(pixmap) != nullptr || pixmap->IsTopDown();
    // In a bottom-up bitmap of 480 rows, picture row 0 is memory row 479. Copies that go through
    // this function on both sides come out upright whatever the two orders are.
    return pixmap->GetRowPointer(uint16_t(pictureOrder ? y : pixmap->GetHeight() - 1 - y));
}

StillStreamInfo PlainStillEntry(int32_t width, int32_t height, int32_t depth) {
    // Used for pictures without layers, which are described as a single still with id 1.
    StillStreamInfo still;
    still.id = 1;
    still.width = width;
    still.height = height;
    still.bitsPerPixel = depth;
    return still;
}

// QuickTime's graphics importer for the file; the caller closes it.
qt::OSErr OpenStillImporter(const std::string& path, qt::GraphicsImportComponent& importer) {
    qt::FSSpec spec;
    const qt::OSErr rc = qt::NativePathNameToFSSpec(path.c_str(), &spec);
    if (rc != qt::noErr) return rc;
    return qt::GetGraphicsImporterForFile(&spec, &importer);
}

// What QuickTime says of a Targa or Dapplor file.
qt::OSErr ReadPictureInfo(const std::string& path, int32_t& width, int32_t& height, int32_t& depth) {
    qt::GraphicsImportComponent importer = nullptr;
    qt::OSErr rc = OpenStillImporter(path, importer);
    if (rc != qt::noErr) return rc;
    qt::ImageDescription description;
    rc = qt::GraphicsImportGetImageDescription(importer, &description);
    // The importer is closed before the result is tested, so a failed description does not leak
    // it.
    qt::CloseComponent(importer);
    if (rc != qt::noErr) return rc;
    width = description.width;
    height = description.height;
    // QuickTime marks grey pictures by adding 32 to the depth, so 40 means 8 bits of grey.
    depth = description.depth > 32 ? description.depth - 32 : description.depth;
    return qt::noErr;
}

// The picture drawn by QuickTime into a buffer of the pixmap depth (24 or 32) and copied into a
// new GDI+ pixmap of width x height.
qt::OSErr ImportWithQuickTime(const std::string& path, std::unique_ptr<WinGDIPIPixmap>& out, int32_t width,
                              int32_t height, int32_t depth) {
    qt::GraphicsImportComponent importer = nullptr;
    qt::OSErr rc = OpenStillImporter(path, importer);
    if (rc != qt::noErr) return rc;
    // From here on each return and each throw releases the drawing world first and the importer
    // last.
    struct Closer {
        qt::GraphicsImportComponent importer;
        qt::GWorldPtr world = nullptr;
        ~Closer() {
            if (world) {
                qt::UnlockPixels(world);
                qt::DisposeGWorld(world);
            }
            qt::CloseComponent(importer);
        }
    } closer{importer};
    const qt::Rect bounds{0, 0, int16_t(height), int16_t(width)};
    rc = qt::NewGWorld(&closer.world, depth == 32 ? qt::k32BGRAPixelFormat : qt::k24BGRPixelFormat, &bounds);
    // Lack of memory for the drawing is thrown, while the other QuickTime failures here come back
    // as an error code.
    if (rc != qt::noErr) ThrowOSErrMsg(rc, "QuickTime could not allocate space to hold image data");
    if (!closer.world) ThrowKVErrMsg(1, "QuickTime could not allocate space to hold image data");
    qt::LockPixels(closer.world);
    qt::GraphicsImportSetGWorld(importer, closer.world);
    qt::GraphicsImportSetBoundsRect(importer, &bounds);
    rc = qt::GraphicsImportDraw(importer);
    if (rc != qt::noErr) return rc;
    auto pixmap = std::make_unique<WinGDIPIPixmap>(width, height, depth, nullptr, false);
    PixLock held(pixmap.get());
    const uint8_t* base = qt::GetPixBaseAddr(closer.world);
    const int32_t rowBytes = qt::GetPixRowBytes(closer.world);
    // Rows are copied singly because the two buffers may pad their rows differently; only width
    // times 3 or 4 bytes of each row are picture.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(pixmap->GetRowPointer(uint16_t(y)), base + size_t(y) * size_t(rowBytes),
                    size_t(width) * size_t(depth / 8));
    // The result is handed over only when complete, so out is untouched on every failure.
    out = std::move(pixmap);
    return qt::noErr;
}

} // namespace

// ---- extension map

MediaKind CWinImageDecoder::KindFromMimeType(const std::u16string& mime) {
    static const std::pair<const char16_t*, MediaKind> kMimeKinds[] = {
        {u"image/bmp", kMediaStillBMP},   {u"image/png", kMediaStillPNG}, {u"image/jpeg", kMediaStillJPEG},
        {u"image/tiff", kMediaStillTIFF}, {u"image/gif", kMediaStillGIF},
    };
    for (const auto& [text, kind] : kMimeKinds)
        if (mime == text) return kind;
    // A codec whose type is not in the table is unknown, and RegisterGdiplusExtensions then leaves
    // its extensions out.
    return kMediaUnknown;
}

// Asks GDI+ which picture formats it can read and enters their file extensions in the shared map.
// Failure is silent: the map stays as it was, and files are then of unknown kind.
void CWinImageDecoder::RegisterGdiplusExtensions() {
    uint32_t count = 0, size = 0;
    if (gdiplus::GdipGetImageDecodersSize(&count, &size) != gdiplus::Ok || count == 0) return;
    std::vector<gdiplus::ImageCodecInfo> decoders(count);
    if (gdiplus::GdipGetImageDecoders(count, size, decoders.data()) != gdiplus::Ok) return;
    std::lock_guard<std::mutex> guard(gStillExtensionLock);
    for (const gdiplus::ImageCodecInfo& decoder : decoders) {
        if ((decoder.Flags & 6) == 0 || !decoder.MimeType || !decoder.FilenameExtension) continue;
        const MediaKind kind = KindFromMimeType(decoder.MimeType);
        if (kind == kMediaUnknown) continue;
        const std::u16string list = decoder.FilenameExtension;
        size_t start = 0;
        // Walks a list such as "*.BMP;*.DIB;*.RLE", keeping what follows the last dot of each
        // item: bmp, dib, rle. Without a final semicolon, end becomes the list's length, and start
        // then passes it and ends the loop.
        while (start <= list.size()) {
            size_t end = list.find(u';', start);
            if (end == std::u16string::npos) end = list.size();
            const std::u16string item = list.substr(start, end - start);
            const size_t dot = item.find_last_of(u'.');
            std::string ext;
            for (char16_t c : item.substr(dot == std::u16string::npos ? 0 : dot + 1))
                ext += char(c < 0x80 ? std::tolower(int(c)) : '?');
            // emplace keeps an entry that already exists, so registering again with each new
            // decoder changes nothing and the first codec to claim an extension keeps it.
            if (!ext.empty()) StillExtensionMap().emplace(ext, kind);
            start = end + 1;
        }
    }
}

// Depends on the map filled by the constructor. Extensions handled by QuickTime or the layer
// parser are not GDI+ kinds, so unknown does not yet mean unreadable.
MediaKind CWinImageDecoder::GetKindFromExtension(const std::string& path) {
    std::lock_guard<std::mutex> guard(gStillExtensionLock);
    const auto found = StillExtensionMap().find(StillExtension(path));
    return found == StillExtensionMap().end() ? kMediaUnknown : found->second;
}

// ---- life

CWinImageDecoder::CWinImageDecoder() : framePeriod_(kStillFramePeriod) {
    RegisterGdiplusExtensions();
}

CWinImageDecoder::~CWinImageDecoder() {
    // Each of the two calls takes the lock for itself. The overlay has to be dropped separately,
    // because Close leaves it alone.
    DetachOverlay();
    Close();
}

bool CWinImageDecoder::IsOpen() {
    TesmarAutoCriticalSection guard(&lock_);
    return picture_ != nullptr;
}

// Names ending in Locked expect the caller to hold lock_. This one drops the picture and the layer
// parser together, as both belong to the same opened file.
void CWinImageDecoder::ReleaseLocked() {
    picture_.reset();
    dapplor_.reset();
}

void CWinImageDecoder::ReleasePicture() {
    TesmarAutoCriticalSection guard(&lock_);
    ReleaseLocked();
}

void CWinImageDecoder::StopLocked() {
    liveFrame_ = false;
    // The state moves to stopped only when there is a picture, so stopping a closed decoder leaves
    // it closed.
    if (picture_) state_ = kStillStopped;
}

// Returns the decoder to its closed values. openPath_ is not cleared, so GetMediaInfo can still
// describe the last file afterwards.
void CWinImageDecoder::CloseLocked() {
    StopLocked();
    fixedPosition_ = 0.0;
    ReleaseLocked();
    duration_ = -1.0;
    frameCount_ = 0;
    framePeriod_ = kStillFramePeriod;
    startTime_ = 0.0;
    // This must follow StopLocked, which may just have set the state to stopped.
    state_ = kStillClosed;
    visible_ = false;
    done_ = true;
    info_.reset();
}

void CWinImageDecoder::Close() {
    TesmarAutoCriticalSection guard(&lock_);
    CloseLocked();
}

// The common end of every successful open. An empty path marks a picture with no file behind it,
// which GetMediaInfo then describes from the pixels.
void CWinImageDecoder::OpenedLocked(const std::string& path) {
    state_ = kStillStopped;
    duration_ = kStillDuration;
    openPath_ = path;
    // A description kept from an earlier picture must not answer for the new one; Open fills it
    // again afterwards.
    info_.reset();
}

// ---- opening

int32_t CWinImageDecoder::OpenFileLocked(const std::string& path, bool thumbnail,
                                         const PixelPoint* targetSize) {
    const std::string ext = StillExtension(path);
    const MediaKind kind = GetKindFromExtension(path);
    if (kind == kMediaUnknown) {
        // Only these three extensions are tried through QuickTime; any other unknown file is
        // refused before it is touched.
        if (ext != "qzv" && ext != "tga" && ext != "pct") return -1;
        int32_t width = 0, height = 0, depth = 0;
        const qt::OSErr info = ReadPictureInfo(path, width, height, depth);
        if (info == qt::noErr) {
            // A target size replaces the file's own size and is tested against the same limits, so
            // the picture is scaled while it is imported.
            const int32_t w = targetSize ? targetSize->x : width, h = targetSize ? targetSize->y : height;
            if (w < 1 || h < 1 || w > kStillMaxSide || h > kStillMaxSide) return -1;
            std::unique_ptr<WinGDIPIPixmap> pixmap;
            // Depths above 24 are kept at 32 bits and all others are drawn at 24, the two depths
            // BuildComposite can blend.
            if (ImportWithQuickTime(path, pixmap, w, h, depth > 24 ? 32 : 24) == qt::noErr)
                picture_ = std::move(pixmap);
        }
        // A layered file keeps its layers readable without a composite.
        if (!picture_ && ext != "qzv") return -1;
        // For qzv this is also reached with picture_ empty. The decoder then counts as open, and
        // selected layers can be drawn although there is no composite.
        return 0;
    }
    std::unique_ptr<gdiplus::Image> image;
    if (gdiplus::GdipLoadImageFromFile(StillWidePath(path).c_str(), &image) != gdiplus::Ok || !image)
        return -1;
    const int32_t width = int32_t(image->GetWidth()), height = int32_t(image->GetHeight());
    const int32_t w = targetSize ? targetSize->x : width, h = targetSize ? targetSize->y : height;
    if (w < 1 || h < 1 || w > kStillMaxSide || h > kStillMaxSide) return -1;
    // The depth is chosen from the file's format: pictures of 32, 48 or 64 bits are kept at 32,
    // the rest are drawn at 24.
    const int32_t depth = IsDeepStillFormat(image->GetPixelFormat()) ? 32 : 24;
    std::unique_ptr<WinGDIPIPixmap> pixmap;
    try {
        pixmap = std::make_unique<WinGDIPIPixmap>(w, h, depth, nullptr, false);
    } catch (const KV_X&) {
        return -1;
    }
    gdiplus::Graphics* graphics = pixmap->AcquireGraphics();
    graphics->SetInterpolationMode(gdiplus::InterpolationModeHighQualityBicubic);
    // A new 32-bit pixmap is cleared to transparent first, so that see-through parts of the image
    // are not blended with whatever it held.
    if (depth == 32) graphics->Clear(0);
    std::unique_ptr<gdiplus::Image> small;
    // Drawing uses the full image unless a thumbnail is wanted, both sides are under the limit and
    // GDI+ delivers one. A failed thumbnail therefore costs speed, not the picture.
    const gdiplus::Image* drawn = image.get();
    if (thumbnail && w < kThumbnailLimit && h < kThumbnailLimit &&
        gdiplus::GdipGetImageThumbnail(image.get(), uint32_t(w), uint32_t(h), &small) == gdiplus::Ok)
        drawn = small.get();
    const gdiplus::Status drawnStatus =
        graphics->DrawImage(drawn->GetBitmap(), gdiplus::Rect{0, 0, w, h}, 0, 0, int32_t(drawn->GetWidth()),
                            int32_t(drawn->GetHeight()), gdiplus::UnitPixel);
    // Released before the status is tested, so the graphics is given back on failure too.
    pixmap->ReleaseGraphics();
    if (drawnStatus != gdiplus::Ok) return -1;
    picture_ = std::move(pixmap);
    return 0;
}

int32_t CWinImageDecoder::Open(const std::string& path, bool thumbnail, const PixelPoint* targetSize) {
    TesmarAutoCriticalSection guard(&lock_);
    // The old picture is closed before the new file is tried, so a failed open leaves the decoder
    // closed rather than showing the previous picture.
    CloseLocked();
    if (OpenFileLocked(path, thumbnail, targetSize) != 0) return -1;
    OpenedLocked(path);
    auto info = std::make_unique<MediaInfo>();
    // A missing description does not fail the open. Without info_, however, SelectLayer accepts
    // only 0, and for a qzv file this call is also what opens the layer parser.
    if (InfoFromFileLocked(path, info.get())) info_ = std::move(info);
    return 0;
}

int32_t CWinImageDecoder::OpenFromDIB(const void* header, const void* bits) {
    TesmarAutoCriticalSection guard(&lock_);
    CloseLocked();
    // The header is checked with an unknown length, as the caller passes no size; header and bits
    // may lie in separate memory.
    if (!header || !bits || !IsUsablePackedDIB(header, kDIBLengthUnknown)) return -1;
    try {
        // Bitmaps of 24 bits or more are taken directly. Lower depths, such as 8-bit ones with a
        // palette, are first drawn into a 24-bit pixmap.
        if (DIBBitCount(header) >= 24) {
            picture_ = std::make_unique<WinGDIPIPixmap>(header, bits, false);
        } else {
            WinPIPixmap plain(header, bits, true);
            auto pixmap =
                std::make_unique<WinGDIPIPixmap>(plain.GetWidth(), plain.GetHeight(), 24, nullptr, false);
            pixmap->Draw(&plain, PixelRect{0, 0, plain.GetWidth(), plain.GetHeight()},
                         PixelRect{0, 0, plain.GetWidth(), plain.GetHeight()}, 8);
            picture_ = std::move(pixmap);
        }
    } catch (const KV_X&) {
        picture_.reset();
        return -1;
    }
    OpenedLocked("");
    return 0;
}

int32_t CWinImageDecoder::OpenBlank(int32_t width, int32_t height) {
    TesmarAutoCriticalSection guard(&lock_);
    ReleaseLocked();
    // The size is checked before the allocation, so that zero, negative and oversized requests
    // fail without an exception.
    if (width < 1 || height < 1 || width > kStillMaxSide || height > kStillMaxSide) return -1;
    try {
        picture_ = std::make_unique<WinGDIPIPixmap>(width, height, 24, nullptr, false);
    } catch (const KV_X&) {
        return -1;
    }
    // 0xFF000000 is opaque black in GDI+'s alpha, red, green, blue order.
    picture_->AcquireGraphics()->Clear(0xFF000000u);
    picture_->ReleaseGraphics();
    OpenedLocked("");
    return 0;
}

int32_t CWinImageDecoder::OpenFromFrame(StillFrameSource* frame) {
    TesmarAutoCriticalSection guard(&lock_);
    ReleaseLocked();
    if (!frame) return -1;
    frame->Lock();
    // The frame stays locked while its pixels are read, and the destructor unlocks it on each
    // return below as well as on a throw.
    struct Unlocker {
        StillFrameSource* frame;
        ~Unlocker() { frame->Unlock(); }
    } unlocker{frame};
    const int32_t width = frame->GetWidth(), height = frame->GetHeight(), depth = frame->GetBitsPerPixel();
    const int32_t stride = frame->GetStride();
    const uint8_t* pixels = frame->GetPixels();
    // Computed in 64 bits, so an extreme width cannot overflow before the checks below reject it.
    const int64_t rowBytes = int64_t(width) * (depth / 8);
    // The stride must cover a full row whatever its sign; otherwise the copy would run into the
    // next row and, at the last one, past the frame.
    if ((depth != 24 && depth != 32) || width < 1 || height < 1 || width > kStillMaxSide ||
        height > kStillMaxSide || !pixels || std::abs(int64_t(stride)) < rowBytes)
        return -1;
    // The rows packed at the bitmap stride, in the frame's memory order.
    const uint32_t packedStride = DIBStride(width, depth);
    std::vector<uint8_t> packed(size_t(packedStride) * size_t(height), 0);
    // Rows are read upward in memory from the pixel pointer by the stride's size alone. Its sign
    // is not used here but goes to the pixmap as the row order.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(packed.data() + size_t(y) * packedStride, pixels + int64_t(y) * std::abs(int64_t(stride)),
                    size_t(rowBytes));
    try {
        picture_ = std::make_unique<WinGDIPIPixmap>(width, height, depth, packed.data(), false, stride > 0);
    } catch (const KV_X&) {
        return -1;
    }
    // Marks the picture as a live frame: Paint then shows it whatever layer is selected and leaves
    // the overlay off. StopLocked clears the mark.
    liveFrame_ = true;
    OpenedLocked("");
    return 0;
}

// ---- description

bool CWinImageDecoder::InfoFromFileLocked(const std::string& path, MediaInfo* record) {
    record->kind = kMediaUnknown;
    uint64_t bytes = 0;
    if (!StillFileSize(path, bytes)) return false;
    record->reserved64 = bytes;
    MediaKind kind = GetKindFromExtension(path);
    const std::string ext = StillExtension(path);
    int32_t width = 0, height = 0, depth = 0;
    if (kind != kMediaUnknown) {
        std::unique_ptr<gdiplus::Image> image;
        if (gdiplus::GdipLoadImageFromFile(StillWidePath(path).c_str(), &image) != gdiplus::Ok || !image)
            return false;
        width = int32_t(image->GetWidth());
        height = int32_t(image->GetHeight());
        depth = StillDepthOfFormat(image->GetPixelFormat());
    } else {
        if (ext == "qzv") {
            // The parser is kept after the description, because drawing a layer needs it later.
            // One already open is used again.
            if (!dapplor_) {
                dapplor_ = std::make_unique<CQzvParse>();
                if (!dapplor_->Open(path.c_str())) dapplor_.reset();
            }
            if (dapplor_ && dapplor_->GrabDapplor(record)) {
                record->kind = kMediaStillLayered;
                return true;
            }
            // If the layers cannot be read, the parser is dropped, and the file is described
            // through QuickTime like a flat picture.
            dapplor_.reset();
        }
        if (ext != "qzv" && ext != "tga" && ext != "pct") return false;
        if (ReadPictureInfo(path, width, height, depth) != qt::noErr) return false;
        kind = ext == "tga" ? kMediaStillTGA : ext == "pct" ? kMediaStillPICT : kMediaStillLayered;
    }
    record->kind = kind;
    record->width = width;
    record->height = height;
    record->frameCount = 1;
    // The depth here is that of the file, such as 8 for a palette picture, and may differ from the
    // 24 or 32 bits the decoded picture has.
    record->stills.push_back(PlainStillEntry(width, height, depth));
    return true;
}

bool CWinImageDecoder::GetMediaInfo(const std::string& path, MediaInfo* record) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!record) return false;
    std::string where = path;
    // While a picture is open the path argument is ignored and the open picture is described, from
    // the stored description if there is one.
    if (picture_) {
        where = openPath_;
        if (info_) {
            *record = *info_;
            return true;
        }
        // Pictures made from a bitmap, a frame or a blank have no file, so size and depth come
        // from the pixels and the byte count is 0.
        if (where.empty()) {
            record->kind = kMediaStillBMP;
            record->reserved64 = 0;
            record->width = picture_->GetWidth();
            record->height = picture_->GetHeight();
            record->frameCount = 1;
            record->stills.push_back(PlainStillEntry(record->width, record->height, picture_->GetDepth()));
            return true;
        }
    } else {
        // Without a picture only an empty path is answered, for the file opened last. This is how
        // a layered file with no composite is described.
        if (!where.empty()) return false;
        where = openPath_;
        if (where.empty()) return false;
    }
    return InfoFromFileLocked(where, record);
}

int32_t CWinImageDecoder::GetWidth() {
    TesmarAutoCriticalSection guard(&lock_);
    return picture_ ? picture_->GetWidth() : 0;
}
int32_t CWinImageDecoder::GetHeight() {
    TesmarAutoCriticalSection guard(&lock_);
    return picture_ ? picture_->GetHeight() : 0;
}
int32_t CWinImageDecoder::GetDepth() {
    TesmarAutoCriticalSection guard(&lock_);
    return picture_ ? picture_->GetDepth() : 0;
}
bool CWinImageDecoder::GetSize(int32_t* width, int32_t* height) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_ || !width || !height) return false;
    *width = picture_->GetWidth();
    *height = picture_->GetHeight();
    return true;
}
bool CWinImageDecoder::GetDuration(double* seconds) {
    TesmarAutoCriticalSection guard(&lock_);
    // On a closed decoder this gives -1.0 and still answers true, so callers must check the value
    // and not just the result.
    if (seconds) *seconds = duration_;
    return true;
}

// ---- drawing

bool CWinImageDecoder::RenderSelectedLayer(std::unique_ptr<WinPIPixmap>& layer, bool wholeCanvas,
                                           PixelRect* crop) {
    layer = std::make_unique<WinPIPixmap>();
    // dapplor_ must be set; the callers test it together with layer_ first.
    return dapplor_->RenderLayer(layer_, layer.get(), wholeCanvas, crop);
}

bool CWinImageDecoder::DrawToPixmap(WinPIPixmap* pixmap, bool wholeCanvas, PixelRect* crop,
                                    const PixelPoint* targetSize) {
    TesmarAutoCriticalSection guard(&lock_);
    return DrawToPixmapLocked(pixmap, wholeCanvas, crop, targetSize);
}

bool CWinImageDecoder::DrawToSurface(TesmarSurface::WinSurface* surface, bool wholeCanvas, PixelRect* crop,
                                     const PixelPoint* targetSize) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!surface) return false;
    WinPIPixmap drawn;
    // The picture is drawn into a pixmap first and then copied, so layers and scaling follow the
    // same path as DrawToPixmap.
    if (!DrawToPixmapLocked(&drawn, wholeCanvas, crop, targetSize)) return false;
    const int32_t width = drawn.GetWidth(), height = drawn.GetHeight(), depth = drawn.GetDepth();
    try {
        surface->CreateFromDepth(width, height, depth, nullptr, 0, TesmarSurface::kSurfaceNew);
    } catch (const KV_X&) {
        return false;
    }
    // Whole bytes per pixel are assumed, which holds for the 24 and 32 bits of opened pictures.
    const size_t rowBytes = size_t(width) * size_t(depth / 8);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = surface->GetRowPointer(y);
        const uint8_t* in = StillPictureRow(&drawn, y);
        if (out && in) std::memcpy(out, in, rowBytes);
    }
    return true;
}

bool CWinImageDecoder::DrawToPixmapLocked(WinPIPixmap* pixmap, bool wholeCanvas, PixelRect* crop,
                                          const PixelPoint* targetSize) {
    if (!pixmap) return false;
    PIPixmap* source = picture_.get();
    std::unique_ptr<WinPIPixmap> layer;
    // A layer number above 0 replaces the composite as the source. With no target size the layer
    // is rendered straight into the caller's pixmap, otherwise into a temporary one that is then
    // scaled.
    if (dapplor_ && layer_ > 0) {
        if (!targetSize) return dapplor_->RenderLayer(layer_, pixmap, wholeCanvas, crop);
        if (!RenderSelectedLayer(layer, wholeCanvas, crop)) return false;
        source = layer.get();
    }
    if (!source) return false;
    // crop is used only when a layer is rendered; the composite is always drawn whole.
    const PixelRect whole{0, 0, source->GetWidth(), source->GetHeight()};
    try {
        if (targetSize) {
            if (targetSize->x < 1 || targetSize->y < 1 || targetSize->x > kStillMaxSide ||
                targetSize->y > kStillMaxSide)
                return false;
            pixmap->Allocate(targetSize->x, targetSize->y, source->GetDepth(), nullptr, false, false);
            pixmap->Draw(source, PixelRect{0, 0, targetSize->x, targetSize->y}, whole, layer ? 9 : 8);
        } else {
            pixmap->Allocate(whole.width, whole.height, source->GetDepth(), nullptr, false, false);
            PixLock from(source);
            for (int32_t y = 0; y < whole.height; ++y) {
                // Picture row y of the source into picture row y of the target, whatever their memory orders.
                const uint8_t* in = StillPictureRow(source, y);
                uint8_t* out = StillPictureRow(pixmap, y);
                // The smaller of the target's row length and the source's pixel bytes is copied,
                // so neither buffer is overrun where row padding differs.
                if (in && out)
                    std::memcpy(out, in,
                                std::min<size_t>(pixmap->GetRowBytes(),
                                                 size_t(whole.width) * size_t(source->GetDepth() / 8)));
            }
        }
    } catch (const KV_X&) {
        return false;
    }
    return true;
}

bool CWinImageDecoder::GetFrameBits(uint8_t* buffer, uint32_t* size, bool wholeCanvas, PixelRect* crop) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!size) return false;
    std::unique_ptr<WinPIPixmap> layer;
    PIPixmap* source = picture_.get();
    // A selected layer is rendered anew on each call, so a size query followed by a copy renders
    // it twice.
    if (dapplor_ && layer_ > 0) {
        if (!RenderSelectedLayer(layer, wholeCanvas, crop)) return false;
        source = layer.get();
    }
    if (!source) return false;
    const uint32_t needed = source->ExportDIB(nullptr);
    // A null buffer asks only for the size. With one that is too small, *size receives what is
    // needed and the answer is false, the same convention as in CWinDecoders::GetFrameBits.
    if (!buffer) {
        *size = needed;
        return true;
    }
    if (*size < needed) {
        *size = needed;
        return false;
    }
    *size = source->ExportDIB(buffer);
    return true;
}

// ---- clock

double CWinImageDecoder::Now() const {
    // The division is done on integers, so the time moves in whole milliseconds: 1234567
    // microseconds give 1.234 seconds.
    return double(GetMicroseconds() / 1000) * 0.001;
}

// No running counter is kept. While playing, the position is the distance from startTime_; paused,
// it is the value stored by Pause; stopped, it is 0. With the clock off, the fixed position is
// given in every state.
double CWinImageDecoder::PositionLocked() {
    if (!clockOn_) return fixedPosition_;
    if (state_ == kStillPaused) return pausedPosition_;
    if (state_ == kStillPlaying) return Now() - startTime_;
    return 0.0;
}

bool CWinImageDecoder::Play() {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return false;
    // Resuming moves the start back by the time already shown: paused at 4 and resumed at 100,
    // startTime_ becomes 96 and the position continues from 4.
    startTime_ = state_ == kStillPaused ? Now() - pausedPosition_ : Now();
    state_ = kStillPlaying;
    return true;
}

bool CWinImageDecoder::Stop(int32_t) {
    TesmarAutoCriticalSection guard(&lock_);
    StopLocked();
    return true;
}

bool CWinImageDecoder::Pause() {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return false;
    // The position must be read before the state changes; once paused, PositionLocked would return
    // the old pausedPosition_.
    pausedPosition_ = PositionLocked();
    state_ = kStillPaused;
    return true;
}

bool CWinImageDecoder::IsDone() {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return true;
    // A negative duration means the still has no end.
    if (duration_ < 0.0) return false;
    if (PositionLocked() >= duration_) {
        // Reaching the end also stops the clock, so the position then reads 0.0 when the clock is
        // on. The caller has to remember the answer, as CWinDecoders does in done_.
        state_ = kStillStopped;
        return true;
    }
    return false;
}

bool CWinImageDecoder::GetState(int32_t* state) {
    TesmarAutoCriticalSection guard(&lock_);
    if (state) *state = state_;
    return true;
}

bool CWinImageDecoder::Seek(double seconds) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return false;
    // Paused, the stored position is replaced; playing, the start is shifted so that the distance
    // to now equals seconds. A stopped still accepts the call without moving, and the next Play
    // begins at 0.
    if (state_ == kStillPaused) pausedPosition_ = seconds;
    if (state_ == kStillPlaying) startTime_ = Now() - seconds;
    return true;
}

bool CWinImageDecoder::SeekFrame(int64_t frame, double* seconds) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return false;
    const double time = double(frame) * framePeriod_;
    if (seconds) *seconds = time;
    // Seek takes the lock a second time on the same thread, so lock_ has to be one that allows
    // this.
    return Seek(time);
}

bool CWinImageDecoder::GetPosition(double* seconds) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_ || !seconds) return false;
    *seconds = PositionLocked();
    return true;
}

bool CWinImageDecoder::SetFixedPosition(double seconds) {
    TesmarAutoCriticalSection guard(&lock_);
    fixedPosition_ = seconds;
    return true;
}

bool CWinImageDecoder::GetFramePosition(int64_t* frame) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_ || !frame) return false;
    const double frames = PositionLocked() / framePeriod_;
    *frame = std::isfinite(frames) ? int64_t(std::clamp(frames, -9.0e18, 9.0e18)) : 0;
    return true;
}

bool CWinImageDecoder::SetFrameInfo(int64_t count, double period) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return false;
    frameCount_ = count;
    framePeriod_ = period;
    // The duration follows from the two values: 300 frames of 0.04 seconds last 12 seconds. This
    // replaces any value set earlier by SetDuration.
    duration_ = double(count) * period;
    return true;
}

bool CWinImageDecoder::SetDuration(double seconds) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return false;
    duration_ = seconds;
    return true;
}

bool CWinImageDecoder::SetClockOn(bool on) {
    TesmarAutoCriticalSection guard(&lock_);
    clockOn_ = on;
    return true;
}

bool CWinImageDecoder::SelectLayer(int32_t index) {
    TesmarAutoCriticalSection guard(&lock_);
    // Layers are numbered from 1, and 0 means the whole picture. With 3 stills, 1 to 3 are
    // accepted, while 4 or -1 falls back to 0; so does any index when there is no description.
    layer_ = info_ && index >= 0 && size_t(index) <= info_->stills.size() ? index : 0;
    return true;
}

bool CWinImageDecoder::InsertOverlayRenderer() {
    return true;
}

// ---- window

bool CWinImageDecoder::SetWindowRect(int32_t top, int32_t left, int32_t width, int32_t height) {
    TesmarAutoCriticalSection guard(&lock_);
    if (!picture_) return false;
    // The arguments come as top, left, but the rectangle is stored as left, top.
    paintRect_ = PixelRect{left, top, width, height};
    return true;
}

bool CWinImageDecoder::ShowWindow(int32_t) {
    return false;
}

// ---- overlay

void CWinImageDecoder::SetColours(uint8_t (&table)[4][4], const StillColourEntry (&colours)[4]) {
    for (int i = 0; i < 4; ++i) {
        // Only the low 4 bits of the contrast count. 0 stays 0 and 1 to 15 become 2 to 16, so full
        // contrast reaches the whole 16 sixteenths.
        const uint32_t k = colours[i].contrast & 0x0F;
        const uint32_t w = k == 0 ? 0 : k + 1;
        // The colour is stored already weighted, and the last byte holds the share left to the
        // picture. Contrast 7 gives w = 8: a colour byte of 200 is stored as 100 with 8 sixteenths
        // for the picture.
        for (int c = 0; c < 3; ++c) table[i][c] = uint8_t(colours[i].colour[c] * w / 16);
        table[i][3] = uint8_t(16 - w);
    }
}

bool CWinImageDecoder::SetOverlayImage(const void* header, const void* bits, int32_t y, int32_t x,
                                       const StillColourEntry (&colours)[4]) {
    if (!header || !bits) return DetachOverlay();
    TesmarAutoCriticalSection guard(&lock_);
    // The old overlay is dropped before the new one is checked, so a rejected bitmap leaves no
    // overlay at all.
    overlay_.reset();
    // Accepts only plain bitmaps of 8 bits per pixel: a header of at least 40 bytes, one plane
    // (offset 12) and no compression (offset 16). BuildComposite reads one index byte per pixel
    // and depends on this.
    if (StillLE32(header, 0) < 40 || DIBBitCount(header) != 8 || StillLE16(header, 12) != 1 ||
        StillLE32(header, 16) != 0 || !IsUsablePackedDIB(header, kDIBLengthUnknown))
        return false;
    try {
        // Rows kept top-down: the bitmap's rows in picture order.
        auto overlay = std::make_unique<WinPIPixmap>(header, bits, true);
        if (!overlay->IsTopDown()) {
            overlay->FlipVertical();
            overlay->ToggleRowOrder();
        }
        overlay_ = std::move(overlay);
    } catch (const KV_X&) {
        return false;
    }
    // The overlay is placed at its own size. x and y may be negative or beyond the picture;
    // BuildComposite clips it.
    overlayRect_ = PixelRect{x, y, std::max(0, overlay_->GetWidth()), std::max(0, overlay_->GetHeight())};
    SetColours(normal_, colours);
    return true;
}

bool CWinImageDecoder::SetHighlight(int32_t y, int32_t x, int32_t width, int32_t height,
                                    const StillColourEntry (&colours)[4]) {
    TesmarAutoCriticalSection guard(&lock_);
    if (width != 0 && height != 0) {
        highlightRect_ = PixelRect{x, y, width, height};
        SetColours(highlight_, colours);
    } else {
        // A width or height of 0 clears the highlight. The zeroed table would paint opaque black
        // if used, but the empty rectangle matches no pixel inside the picture.
        highlightRect_ = PixelRect{};
        std::memset(highlight_, 0, sizeof highlight_);
    }
    return true;
}

bool CWinImageDecoder::DetachOverlay() {
    TesmarAutoCriticalSection guard(&lock_);
    // Resets the overlay and both colour tables but leaves the rectangles; without an overlay
    // BuildComposite stops before it looks at them.
    overlay_.reset();
    std::memset(normal_, 0, sizeof normal_);
    std::memset(highlight_, 0, sizeof highlight_);
    return true;
}

// Blends the overlay onto a copy, so picture_ stays unchanged and the next call starts clean. The
// result belongs to composite_ and is valid only until the next call, which frees it first.
WinGDIPIPixmap* CWinImageDecoder::BuildComposite() {
    TesmarAutoCriticalSection guard(&lock_);
    composite_.reset();
    if (!picture_ || !overlay_) return nullptr;
    const int32_t width = picture_->GetWidth(), height = picture_->GetHeight(), depth = picture_->GetDepth();
    if (depth != 24 && depth != 32) return nullptr;
    auto composite = std::make_unique<WinGDIPIPixmap>(width, height, depth, nullptr, false);
    composite->Draw(picture_.get(), PixelRect{0, 0, width, height}, PixelRect{0, 0, width, height}, 8);
    // True when all eight colours are either fully opaque (0 left for the picture) or fully
    // transparent (16), so that no pixel needs arithmetic.
    bool simple = true;
    for (int i = 0; i < 4; ++i)
        simple &=
            (normal_[i][3] == 0 || normal_[i][3] == 16) && (highlight_[i][3] == 0 || highlight_[i][3] == 16);
    const int32_t step = depth / 8;
    const PixelRect& o = overlayRect_;
    const PixelRect& h = highlightRect_;
    // The overlay's own bytes at (c, r), blended at (overlay x + c, overlay y + r) of the picture;
    // only what lies in both the overlay bitmap and the picture, one picture pixel (3 or 4 bytes)
    // at a time.
    const int32_t firstRow = std::max(0, -o.top), lastRow = std::min(o.height, height - o.top);
    const int32_t firstColumn = std::max(0, -o.left), lastColumn = std::min(o.width, width - o.left);
    PixLock to(composite.get());
    PixLock from(overlay_.get());
    for (int32_t r = firstRow; r < lastRow; ++r) {
        const uint8_t* indexes = overlay_->GetRowPointer(uint16_t(r));
        uint8_t* row = composite->GetRowPointer(uint16_t(o.top + r));
        if (!indexes || !row) continue;
        // The highlight is in picture coordinates while r counts overlay rows, hence the
        // subtraction of o.top. The test takes in one row above the rectangle: top 10 and height 5
        // match picture rows 9 to 14.
        const bool highlightRow = r >= h.top - o.top - 1 && r < h.top + h.height - o.top;
        for (int32_t c = firstColumn; c < lastColumn; ++c) {
            const bool highlighted =
                highlightRow && c >= h.left - o.left && c < h.left + h.width - o.left + 1;
            // The two lowest bits of the overlay byte choose one of the four colours.
            const uint8_t* entry = (highlighted ? highlight_ : normal_)[indexes[c] & 3];
            uint8_t* pixel = row + size_t(o.left + c) * size_t(step);
            // The weight is the picture's share in sixteenths: 0 replaces the pixel, 16 leaves it
            // as it is, and values between mix the two.
            const uint8_t weight = entry[3];
            if (simple) {
                if (weight == 0) std::memcpy(pixel, entry, 3);
            } else if (weight == 0) {
                std::memcpy(pixel, entry, 3);
            } else if (weight != 16) {
                // The overlay's part is already scaled, so only the picture's is multiplied: a
                // pixel byte of 100 with weight 8 and a stored colour of 100 gives 50 + 100 = 150.
                // A fourth byte is left alone.
                for (int b = 0; b < 3; ++b)
                    pixel[b] = uint8_t(std::min(255, pixel[b] * weight / 16 + entry[b]));
            }
        }
    }
    composite_ = std::move(composite);
    return composite_.get();
}

void CWinImageDecoder::Paint(gdi::HDC dc) {
    TesmarAutoCriticalSection guard(&lock_);
    // Draws only the whole picture or a live frame; with a layer selected nothing is painted here.
    if (!visible_ || !picture_ || !(layer_ == 0 || liveFrame_)) return;
    WinGDIPIPixmap* shown = picture_.get();
    // If no composite can be built, for instance at an unsuitable depth, the plain picture is
    // shown instead. Live frames are painted without the overlay.
    if (overlay_ && !liveFrame_ && BuildComposite()) shown = composite_.get();
    std::unique_ptr<gdiplus::Graphics> graphics = gdiplus::Graphics::FromHDC(dc);
    if (!graphics || !shown->GetBitmap()) return;
    graphics->DrawImage(shown->GetBitmap(),
                        gdiplus::Rect{paintRect_.left, paintRect_.top, paintRect_.width, paintRect_.height},
                        0, 0, shown->GetWidth(), shown->GetHeight(), gdiplus::UnitPixel);
}
