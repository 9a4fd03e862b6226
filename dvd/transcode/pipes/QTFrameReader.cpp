// The QuickTime frame reader.
#include "dvd/transcode/pipes/QTFrameReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace TesmarPipes {

namespace {

constexpr const char* kNoBufferText = "QuickTime could not allocate space to hold movie data";

void ThrowIfMovieError(const char* message) {
    const qt::OSErr error = qt::GetMoviesError();
    if (error != qt::noErr) ThrowOSErrMsg(error, message);
}

} // namespace

QTFrameReaderFilterSync::QTFrameReaderFilterSync() = default;

QTFrameReaderFilterSync::~QTFrameReaderFilterSync() {
    ReleaseBuffer();
    CloseMovie();
}

void QTFrameReaderFilterSync::Open(const FileSpec& spec) {
    OpenSource(spec);
}

void QTFrameReaderFilterSync::CloseMovie() {
    if (!movieOpen) return;
    qt::DisposeMovie(movie);
    movie = nullptr;
    (void)qt::CloseMovieFile(movieFile);
    movieFile = 0;
    movieOpen = false;
}

void QTFrameReaderFilterSync::ReleaseBuffer() {
    if (pictureBuffer == nullptr) return;
    if (movie != nullptr) qt::SetMovieGWorld(movie, nullptr);
    qt::UnlockPixels(pictureBuffer);
    qt::DisposeGWorld(pictureBuffer);
    pictureBuffer = nullptr;
}

void QTFrameReaderFilterSync::Load() {
    ReleaseBuffer();
    CloseMovie();
    qt::FSSpec spec;
    qt::OSErr rc = qt::NativePathNameToFSSpec(path.c_str(), &spec);
    if (rc != qt::noErr) ThrowOSErrMsg(rc, "Quicktime could not find file");
    rc = qt::OpenMovieFile(&spec, &movieFile);
    if (rc != qt::noErr) ThrowOSErrMsg(rc, "Quicktime could not open movie file");
    rc = qt::NewMovieFromFile(&movie, movieFile);
    if (rc != qt::noErr) {
        (void)qt::CloseMovieFile(movieFile);
        movieFile = 0;
        ThrowOSErrMsg(rc, "Quicktime could not create Movie");
    }
    movieOpen = true;
    ReadMovieInfo();
}

void QTFrameReaderFilterSync::ReadMovieInfo() {
    timeScale = qt::GetMovieTimeScale(movie);
    ThrowIfMovieError("QuickTime movie information");
    duration = qt::GetMovieDuration(movie);
    ThrowIfMovieError("QuickTime movie information");
    if (timeScale <= 0) ThrowKVErrMsg(1, "QuickTime reported an invalid time scale");
    start = double(qt::GetMovieBeginTime(movie)) / timeScale;
    end = double(qt::GetMovieEndTime(movie)) / timeScale;
    selectedStart = start;
    selectedEnd = end;
    frameRate = 30.0;
    qt::Rect box;
    qt::GetMovieBox(movie, &box);
    if (box.right - box.left <= 0 || box.bottom - box.top <= 0)
        ThrowKVErrMsg(1, "QuickTime reported invalid display region");
    width = box.right - box.left;
    height = box.bottom - box.top;
    targetWidth = width;
    targetHeight = height;
    const int32_t tracks = qt::GetMovieTrackCount(movie);
    for (int32_t index = 1; index <= tracks; ++index) {
        qt::OSType type = 0;
        std::string handler;
        qt::GetMediaHandlerDescription(qt::GetTrackMedia(qt::GetMovieIndTrack(movie, index)), &type,
                                       &handler);
        name = handler;
        if (type == qt::kVideoMediaType) break;
    }
}

void QTFrameReaderFilterSync::Close() {
    ReleaseBuffer();
    CloseMovie();
    stopped = true;
}

void QTFrameReaderFilterSync::Start() {
    if (!movieOpen) ThrowKVErr(1);
    ComputeCrop();
    ReleaseBuffer();
    qt::Rect bounds;
    bounds.bottom = int16_t(height);
    bounds.right = int16_t(width);
    const qt::OSErr rc = qt::NewGWorld(&pictureBuffer, qt::k24BGRPixelFormat, &bounds);
    if (rc != qt::noErr) ThrowOSErrMsg(rc, kNoBufferText);
    if (pictureBuffer == nullptr) ThrowKVErrMsg(1, kNoBufferText);
    qt::SetMovieGWorld(movie, pictureBuffer);
    qt::SetMovieBox(movie, &bounds);
    (void)qt::LockPixels(pictureBuffer);
    const qt::OSErr preroll = qt::PrerollMovie(movie);
    if (preroll != qt::noErr) ThrowOSErrMsg(preroll, "QuickTime could not prepare the movie");
    Rewind();
    nextFrameNumber = 0;
    stopped = false;
}

void QTFrameReaderFilterSync::Stop() {
    if (!stopped) ReleaseBuffer();
    stopped = true;
}

void QTFrameReaderFilterSync::SeekToCurrent() {
    qt::SetMovieTimeValue(movie, qt::TimeValue(currentTime * timeScale + 0.5));
    qt::UpdateMovie(movie);
    ThrowIfMovieError("QuickTime could not draw the movie");
}

void QTFrameReaderFilterSync::Rewind() {
    currentTime = selectedStart;
    SeekToCurrent();
}

void QTFrameReaderFilterSync::EndOfRange() {
    if (loop)
        Rewind();
    else
        Stop();
}

void QTFrameReaderFilterSync::Pump() {
    if (currentTime >= selectedEnd) EndOfRange();
}

WinPIPixmap* QTFrameReaderFilterSync::GetNextFrame() {
    if (pictureBuffer == nullptr) ThrowKVErr(1);
    SeekToCurrent();
    std::unique_ptr<WinPIPixmap> picture(new (std::nothrow) WinPIPixmap(width, height, 24));
    if (!picture || picture->GetBits() == nullptr) ThrowKVErr(1);
    const uint8_t* base = qt::GetPixBaseAddr(pictureBuffer);
    const int32_t rowBytes = qt::GetPixRowBytes(pictureBuffer);
    const size_t copy = std::min<size_t>(size_t(rowBytes), size_t(width) * 3);
    // Buffer rows top first into memory rows in the same order: the DIB then stands upside down,
    // which the flip turns upright.
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(picture->GetRowAddress(uint16_t(r)), base + size_t(r) * size_t(rowBytes), copy);
    if (flip) picture->FlipVertical();
    if (!sameSize) {
        std::unique_ptr<WinPIPixmap> sized(new (std::nothrow) WinPIPixmap(targetWidth, targetHeight, 24));
        if (!sized || sized->GetBits() == nullptr) ThrowKVErr(1);
        DrawFrame(picture.get(), sized.get());
        picture = std::move(sized);
    }
    currentTime += 1.0 / frameRate;
    return picture.release();
}

int32_t QTFrameReaderFilterSync::FramesReady() {
    return stopped ? 0 : 1;
}

bool QTFrameReaderFilterSync::MoreToDeliver() {
    return currentTime < selectedEnd;
}

int64_t QTFrameReaderFilterSync::DeliveryPosition() {
    return int64_t(frameRate * (currentTime - selectedStart));
}

int64_t QTFrameReaderFilterSync::Process(OpenTickler progress, int64_t count) {
    if (stopped) return 0;
    return DeliverFrames(progress, count, nextFrameNumber);
}

} // namespace TesmarPipes
