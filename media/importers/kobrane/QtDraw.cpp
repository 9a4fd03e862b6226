// Kobrane's drawn frames: the movie drawn at the asked time into a 32-bit QuickTime world, then turned
// into the host's bottom-up B, G, R, A pixels, scaled through a buffer of the movie's size when the box
// differs from it.
#include "media/importers/kobrane/QtImport.h"

#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"

namespace kobrane {

namespace {

// Play hints: high quality on, and the scrub and quality hints cleared after drawing.
constexpr int32_t kHighQuality = 0x100;
constexpr int32_t kScrubMode = 0x1;
constexpr int32_t kDrawHints = kHighQuality | kScrubMode;
// Host global: scrubbing is wanted when non-zero.
constexpr int32_t kGlobalScrub = 175;
constexpr int32_t kRowBytesMask = 0x3FFF;

// What has to be freed after a frame, whichever way it ends.
struct Drawing {
    qt::GWorldPtr savedPort = nullptr;
    void* savedDevice = nullptr;
    qt::GWorldPtr world = nullptr;
    host::Vrpix* intermediate = nullptr;
    qt::Movie movie = nullptr;

    ~Drawing() {
        qtDisposeGWorld(world);
        host::vrpixDispose(intermediate);
        if (movie != nullptr) qtSetMoviePlayHints(movie, 0, kDrawHints);
        qtSetGWorld(savedPort, savedDevice);
    }
};

} // namespace

int32_t DrawFrame(QtImportPrivate& file, host::ImportFrameRec& request) {
    if (file.movie == nullptr && OpenMovie(file) != qt::noErr) return host::kImportNothing;
    auto* movie = static_cast<qt::Movie>(file.movie);
    host::Vrpix* destination = host::pwGetVrpix(request.pixelBufferIndex);
    Drawing drawing;
    qtGetGWorld(&drawing.savedPort, &drawing.savedDevice);
    drawing.movie = movie;
    qtSetMoviePlayHints(movie, kHighQuality, kDrawHints);

    const int32_t movieWidth = file.info.width, movieHeight = file.info.height;
    const host::Rect box{request.left, request.top, request.left + request.width,
                         request.top + request.height};
    // A 32-bit picture keeps its alpha only when drawn at its own size: then it is scaled afterwards.
    const bool throughMovieSize =
        file.info.depth == 32 && (request.width != movieWidth || request.height != movieHeight);
    const int32_t drawWidth = throughMovieSize ? movieWidth : request.width;
    const int32_t drawHeight = throughMovieSize ? movieHeight : request.height;
    if (destination == nullptr || drawWidth <= 0 || drawHeight <= 0) return host::kImportNoMemory;
    const qt::Rect bounds{0, 0, int16_t(drawHeight), int16_t(drawWidth)};
    if (qtNewGWorld(&drawing.world, qt::k32ARGBPixelFormat, &bounds) != qt::noErr) drawing.world = nullptr;
    if (throughMovieSize) drawing.intermediate = host::vrpixNew(movieWidth, movieHeight);
    if (drawing.world == nullptr || (throughMovieSize && drawing.intermediate == nullptr))
        return host::kImportNoMemory;

    qtSetMovieGWorld(movie, drawing.world);
    if (host::GetAGlobal(kGlobalScrub) != 0) qtSetMoviePlayHints(movie, kScrubMode, kScrubMode);
    qt::Rect current;
    qtGetMovieBox(movie, &current);
    if (current.top != bounds.top || current.left != bounds.left || current.bottom != bounds.bottom ||
        current.right != bounds.right)
        qtSetMovieBox(movie, &bounds);
    if (qtGetMovieRate(movie) != 0) qtStopMovie(movie);
    // The time shown, handed back in the host's scale.
    const int32_t shown = ShownTime(file, request.time);
    request.time = shown;
    qtSetMovieTimeValue(movie, MovieTime(file, shown));
    qtUpdateMovie(movie);
    qtMoviesTask(movie, 0);
    AttachToHostWindow(file);

    qtLockPixels(drawing.world);
    const uint8_t* source = qtGetPixBaseAddr(drawing.world);
    const int32_t sourceRowBytes = GetPixRowBytes(GetPortPixMap(drawing.world)) & kRowBytesMask;
    if (throughMovieSize) {
        host::Con32ToQ32(source, sourceRowBytes, host::vrpixGetPixels(drawing.intermediate),
                         host::vrpixGetRowbytes(drawing.intermediate), drawWidth, drawHeight);
        const host::Rect whole{0, 0, movieWidth, movieHeight};
        host::vrpixCopy(drawing.intermediate, &whole, destination, &box);
    } else {
        // The box's bottom row in the host's bottom-up buffer.
        const host::Rect all = host::vrpixGetBounds(destination);
        if (box.left < all.left || box.top < all.top || box.right > all.right || box.bottom > all.bottom) {
            qtUnlockPixels(drawing.world);
            return host::kImportNoMemory;
        }
        const int32_t rowBytes = host::vrpixGetRowbytes(destination);
        uint8_t* bottom = host::vrpixGetPixels(destination) +
                          size_t(all.bottom - box.bottom) * size_t(rowBytes) +
                          size_t(box.left - all.left) * 4;
        host::Con32ToQ32(source, sourceRowBytes, bottom, rowBytes, drawWidth, drawHeight);
    }
    qtUnlockPixels(drawing.world);
    return host::kImportOk;
}

} // namespace kobrane
