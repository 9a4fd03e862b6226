// The still-picture decoder: one picture from a file (GDI+ formats, Targa and Dapplor files through
// QuickTime), from a bitmap in memory or blank, reported as a 30-second silent movie, drawn into
// pixmaps, with a play clock and a DVD-style subpicture overlay and highlight.
#pragma once

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/transcode/dshow/AVDecoderAPI.h"
#include "outside/gdi/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>

class CQzvParse;
class WinGDIPIPixmap;
class WinPIPixmap;
namespace TesmarSurface {
class WinSurface;
}

// Play states.
inline constexpr int32_t kStillClosed = 0;
inline constexpr int32_t kStillStopped = 1;
inline constexpr int32_t kStillPaused = 2;
inline constexpr int32_t kStillPlaying = 3;

// A colour entry of the overlay and highlight tables as callers give it: three colour bytes (in the
// picture's byte order: blue, green, red) and a contrast 0..15.
struct StillColourEntry {
    uint8_t colour[3] = {};
    uint8_t contrast = 0;
};

// A decoded frame handed to OpenFromFrame: locked while it is read; rows `GetStride` bytes apart
// from the pixel address (the first row in memory), a negative stride meaning top-down rows.
class StillFrameSource {
public:
    virtual ~StillFrameSource() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetBitsPerPixel() = 0;
    virtual int32_t GetStride() = 0;
    virtual const uint8_t* GetPixels() = 0;
};

// One decoder holds one picture. Every public operation takes the decoder's critical section; the
// decoder is used from the engine's thread (and a window's paint). Opens answer 0 or -1; queries
// answer false or 0 when nothing is open.
class CWinImageDecoder {
public:
    // Refills the extension map from the GDI+ decoder list.
    CWinImageDecoder();
    CWinImageDecoder(const CWinImageDecoder&) = delete;
    CWinImageDecoder& operator=(const CWinImageDecoder&) = delete;
    virtual ~CWinImageDecoder();

    virtual bool IsOpen();
    // Describes the open picture, or the file at `path` when nothing is open (an empty path: the
    // last opened file).
    virtual bool GetMediaInfo(const std::string& path, MediaInfo* record);
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();
    virtual int32_t GetDepth();
    virtual bool GetSize(int32_t* width, int32_t* height);
    // The picture, or the selected layer (rendered by the Dapplor reader with the whole-canvas flag
    // and crop), into the pixmap: scaled to `targetSize` when given, else as a copy.
    virtual bool DrawToPixmap(WinPIPixmap* pixmap, bool wholeCanvas, PixelRect* crop,
                              const PixelPoint* targetSize);
    // The same picture into a surface of its size and depth, row 0 the top row.
    virtual bool DrawToSurface(TesmarSurface::WinSurface* surface, bool wholeCanvas, PixelRect* crop,
                               const PixelPoint* targetSize);
    // The picture or the selected layer as a packed bitmap (40-byte header, colour table, bottom-up
    // rows). Without a buffer: the size and true; a buffer smaller than `*size` needs: the size and
    // false.
    virtual bool GetFrameBits(uint8_t* buffer, uint32_t* size, bool wholeCanvas, PixelRect* crop);
    virtual bool GetDuration(double* seconds);
    // Opens a file: GDI+ kinds by extension, else "qzv", "tga" (QuickTime) or -1 ("pct" files have no
    // importer here and give -1). With `thumbnail` and a target under 352 x 352 the GDI+ thumbnail is
    // used. A "qzv" whose composite cannot be read still opens, without a picture.
    virtual int32_t Open(const std::string& path, bool thumbnail, const PixelPoint* targetSize);
    virtual void Close();
    virtual void ReleasePicture();
    // The paint rectangle in the window's client coordinates; false when nothing is open.
    virtual bool SetWindowRect(int32_t top, int32_t left, int32_t width, int32_t height);
    // No preview window is made by this decoder yet: false.
    virtual bool ShowWindow(int32_t ignored);
    // A copy of a bitmap in memory (below 24 bits drawn into a 24-bit picture); -1 for a header the
    // pixmaps refuse.
    virtual int32_t OpenFromDIB(const void* header, const void* bits);
    // A black 24-bit picture; -1 for a size outside 1..32767.
    virtual int32_t OpenBlank(int32_t width, int32_t height);
    // A copy of the frame's 24- or 32-bit pixels; -1 for another depth, a size outside 1..32767 or
    // a stride shorter than a row.
    virtual int32_t OpenFromFrame(StillFrameSource* frame);
    // Draws the picture (with the overlay composite) into the dc's paint rectangle; nothing unless
    // visible and open.
    virtual void Paint(gdi::HDC dc);
    virtual bool Play();
    virtual bool Stop(int32_t ignored);
    virtual bool Pause();
    virtual bool IsDone();
    virtual bool GetState(int32_t* state);
    virtual bool Seek(double seconds);
    virtual bool SeekFrame(int64_t frame, double* seconds);
    virtual bool GetPosition(double* seconds);
    virtual bool SetFixedPosition(double seconds);
    virtual bool GetFramePosition(int64_t* frame);
    virtual bool SetFrameInfo(int64_t count, double period);
    virtual bool SetDuration(double seconds);
    virtual bool SetClockOn(bool on);
    // Layer 0 is the picture; 1..the number of still entries of the cached description the Dapplor
    // layers. Any other index selects 0. True.
    virtual bool SelectLayer(int32_t index);
    virtual bool InsertOverlayRenderer();
    // The subpicture overlay: an 8-bit, 1-plane, uncompressed bitmap of colour indexes 0..3 placed
    // at (x, y) of the picture, with the four normal colours. No header or bits: DetachOverlay and
    // true. Another bitmap kind: false.
    virtual bool SetOverlayImage(const void* header, const void* bits, int32_t y, int32_t x,
                                 const StillColourEntry (&colours)[4]);
    // The highlight rectangle and its colours; a zero width or height clears both. True.
    virtual bool SetHighlight(int32_t y, int32_t x, int32_t width, int32_t height,
                              const StillColourEntry (&colours)[4]);
    virtual bool DetachOverlay();

    // The picture with the overlay blended in (null without picture or overlay), rebuilt on each
    // call and kept until the next; what Paint draws.
    WinGDIPIPixmap* BuildComposite();
    // The stored tables: per entry three weighted colour bytes and the weight left to the picture.
    const uint8_t (&GetNormalColours() const)[4][4] { return normal_; }
    const uint8_t (&GetHighlightColours() const)[4][4] { return highlight_; }
    int32_t GetSelectedLayer() const { return layer_; }
    PixelRect GetHighlightRect() const { return highlightRect_; }

    static MediaKind GetKindFromExtension(const std::string& path);
    static MediaKind KindFromMimeType(const std::u16string& mime);
    static void RegisterGdiplusExtensions();

private:
    double Now() const;
    double PositionLocked();
    void StopLocked();
    void CloseLocked();
    void ReleaseLocked();
    void OpenedLocked(const std::string& path);
    int32_t OpenFileLocked(const std::string& path, bool thumbnail, const PixelPoint* targetSize);
    bool InfoFromFileLocked(const std::string& path, MediaInfo* record);
    // The selected layer rendered, or null when none is selected; false when rendering fails.
    bool DrawToPixmapLocked(WinPIPixmap* pixmap, bool wholeCanvas, PixelRect* crop,
                            const PixelPoint* targetSize);
    bool RenderSelectedLayer(std::unique_ptr<WinPIPixmap>& layer, bool wholeCanvas, PixelRect* crop);
    static void SetColours(uint8_t (&table)[4][4], const StillColourEntry (&colours)[4]);

    double startTime_ = 0.0;
    double pausedPosition_ = 0.0;
    double duration_ = -1.0;
    int64_t frameCount_ = 0;
    double framePeriod_;
    double fixedPosition_ = 0.0;
    bool clockOn_ = false;
    std::string openPath_;
    std::unique_ptr<MediaInfo> info_;
    int32_t layer_ = 0;
    PixelRect paintRect_; // left, top, width, height
    int32_t state_ = kStillClosed;
    bool visible_ = false;
    bool done_ = true;
    std::unique_ptr<WinGDIPIPixmap> picture_;
    std::unique_ptr<WinPIPixmap> overlay_;
    std::unique_ptr<WinGDIPIPixmap> composite_;
    std::unique_ptr<CQzvParse> dapplor_;
    PixelRect overlayRect_;
    uint8_t normal_[4][4] = {};
    bool liveFrame_ = false;
    PixelRect highlightRect_;
    uint8_t highlight_[4][4] = {};
    TesmarCriticalSection lock_;
};
