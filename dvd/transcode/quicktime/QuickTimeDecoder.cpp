// The QuickTime decoder: a movie opened through the Movie Toolbox, its transport kept as a state word,
// pictures taken with GetMoviePict, audio flattened into a 'snd ' handle and converted, and the preview
// window taken over from AVWindow so that the movie controller sees its messages.
#include "dvd/transcode/quicktime/QuickTimeDecoder.h"

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/preview/decoders/AVWindow.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdi/Gdi.h"
#include "outside/quicktime/MovieControllers.h"
#include "outside/quicktime/WindowPorts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Packs four characters into one 32-bit code with the first in the top byte, so "cvid" gives
// 0x63766964. The char[5] parameter accepts only literals of four characters plus the terminator,
// and a trailing space counts, as in "raw ". Going through uint8_t keeps a character above 0x7F
// from sign-extending over the others.
constexpr qt::OSType Code(const char (&c)[5]) {
    return qt::OSType(uint8_t(c[0])) << 24 | qt::OSType(uint8_t(c[1])) << 16 |
           qt::OSType(uint8_t(c[2])) << 8 | qt::OSType(uint8_t(c[3]));
}

// One row of the classification table: a four-character code and the media kind reported for it.
struct CodecKind {
    qt::OSType code;
    MediaKind kind;
};

// ClassifyCodec searches this table from the top and takes the first exact match, so a code must
// appear only once and its letter case matters. GetMediaInfo folds rows with bit 0x40000 into
// 0x10000 when they describe a video track.
constexpr CodecKind kCodecKinds[] = {
    {Code("IV41"), 0x10000}, {Code("cvid"), 0x10000}, {Code("h261"), 0x10000}, {Code("h263"), 0x10000},
    {Code("mjpa"), 0x10000}, {Code("mjpb"), 0x10000}, {Code("msvc"), 0x10000}, {Code("rpza"), 0x10000},
    {Code("vide"), 0x10000}, {Code("2vuy"), 0x10000}, {Code("yuvs"), 0x10000}, {Code("yuvu"), 0x10000},
    {Code("yuv2"), 0x10000}, {Code("MPEG"), 0x10002}, {Code("moov"), 0x10002}, {Code("myuv"), 0x10003},
    {Code("dvc "), 0x1000A}, {Code("dvcp"), 0x1000A}, {Code("dvpn"), 0x1000A}, {Code("dvpp"), 0x1000A},
    {Code("MAC3"), 0x20000}, {Code("MAC6"), 0x20000}, {Code("NONE"), 0x20000}, {Code("QDMC"), 0x20000},
    {Code("Qclp"), 0x20000}, {Code("alaw"), 0x20000}, {Code("cdx2"), 0x20000}, {Code("cdx4"), 0x20000},
    {Code("dvca"), 0x20000}, {Code("fl32"), 0x20000}, {Code("fl64"), 0x20000}, {Code("ima4"), 0x20000},
    {Code("in24"), 0x20000}, {Code("in32"), 0x20000}, {Code("musi"), 0x20000}, {Code("raw "), 0x20000},
    {Code("soun"), 0x20000}, {Code("sowt"), 0x20000}, {Code("twos"), 0x20000}, {Code("ulaw"), 0x20000},
    {0x6D730002, 0x20000},   {0x6D730011, 0x20000},   {0x6D730055, 0x20004},   {Code(".SGI"), 0x40000},
    {Code("3QTW"), 0x40000}, {Code("SVQ1"), 0x40000}, {Code("WRAW"), 0x40000}, {Code("b16g"), 0x40000},
    {Code("b32a"), 0x40000}, {Code("b48r"), 0x40000}, {Code("b64a"), 0x40000}, {Code("base"), 0x40000},
    {Code("clou"), 0x40000}, {Code("cmyk"), 0x40000}, {Code("dmb1"), 0x40000}, {Code("fire"), 0x40000},
    {Code("flic"), 0x40000}, {Code("kpcd"), 0x40000}, {Code("path"), 0x40000}, {Code("qdgx"), 0x40000},
    {Code("qdrw"), 0x40000}, {Code("ripl"), 0x40000}, {Code("rle "), 0x40000}, {Code("smc "), 0x40000},
    {Code("syv9"), 0x40000}, {Code("y420"), 0x40000}, {Code("WRLE"), 0x40001}, {Code("avr "), 0x40003},
    {Code("jpeg"), 0x40003}, {Code("tga "), 0x40004}, {Code("png "), 0x40005}, {Code("tiff"), 0x40006},
    {Code("gif "), 0x40007}, {Code("PNTG"), 0x40008},
};

// Sizes of the conversion steps, and the rates of the speed steps.
constexpr uint32_t kConvertInputBytes = 40960;
// Used by GetLength only while no counted number of frames is known: a 10-second movie is then
// taken as 300 frames.
constexpr int32_t kFramesPerSecondGuess = 30;

// The rate is unsigned in meaning; MoveAtRate negates it for backward play. Any step other than 1,
// 2 or 3, zero and negatives included, gives normal speed.
double RateOfStep(int32_t step) {
    switch (step) {
    case 1:
        return 0.5;
    case 2:
        return 2.0;
    case 3:
        return 4.0;
    default:
        return 1.0;
    }
}

// Seconds as a movie time, truncated. A time beyond what a 32-bit movie time holds is held at its
// ends (a far seek lands on the movie's end instead of overflowing); a time that is no number is 0.
qt::TimeValue MovieTimeOf(qt::TimeScale scale, double seconds) {
    // The product is formed in double, so it cannot overflow before the clamp: 2.5 seconds at a
    // scale of 600 gives 1500.
    const double units = double(scale) * seconds;
    // std::clamp would pass a NaN through, and converting that to an integer is undefined, so it
    // has to be caught first.
    if (std::isnan(units)) return 0;
    return qt::TimeValue(std::clamp(units, double(INT32_MIN), double(INT32_MAX)));
}

// The one bitmap header every GetFrame fills, and the progress target of the running extraction.
gdi::BitmapInfoHeader gFrameHeader;
// Target of QuickTimeProgress, which is installed with a reference value of 0 and so finds its
// callback here. ExtractAudioRange sets both before installing it and clears both afterwards; they
// serve one extraction at a time.
ProgressCallback gProgress = nullptr;
void* gProgressContext = nullptr;
// The running slice's share of the extraction's range (fractions of it), and whether the range
// takes more than one slice.
double gShareStart = 0.0;
// A range of two equal slices has start 0.0 and span 0.5 for the first, then 0.5 and 0.5. The
// defaults describe a range done in one slice.
double gShareSpan = 1.0;
// Selects the scale in both QuickTimeProgress and ReportConverted, so the two halves of a slice
// report in matching fractions.
bool gSliced = false;
// Seconds of movie time flattened at once: about 11 MB of 48 kHz stereo sound, whatever the
// length of the range.
constexpr int32_t kSliceSeconds = 60;
// The length in use, process-wide; SetSliceSecondsForTesting changes it for every decoder until it
// is set back.
int32_t gSliceSeconds = kSliceSeconds;
// The finer scale keeps progress visible when one slice is only a small part of a long range.
constexpr int32_t kSlicedProgressScale = 10000;

// The header in its stored form: 40 bytes, little-endian fields.
std::array<uint8_t, 40> PackHeader(const gdi::BitmapInfoHeader& h) {
    // Fields are written byte by byte at fixed offsets, so the result depends neither on the
    // padding of the struct nor on the byte order of the machine.
    std::array<uint8_t, 40> bytes{};
    // Writes the low byte first: the value 40 with a count of 4 becomes 28 00 00 00. A signed
    // field cast to uint32_t keeps its two's complement bits.
    auto put = [&](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(0, h.size, 4);
    put(4, uint32_t(h.width), 4);
    put(8, uint32_t(h.height), 4);
    put(12, h.planes, 2);
    put(14, h.bitCount, 2);
    put(16, h.compression, 4);
    put(20, h.sizeImage, 4);
    put(24, uint32_t(h.xPelsPerMeter), 4);
    put(28, uint32_t(h.yPelsPerMeter), 4);
    put(32, h.clrUsed, 4);
    put(36, h.clrImportant, 4);
    return bytes;
}

// Flattening covers the first half of the running slice's share of the range: 0 to 50 hundredths
// for a range in one slice, ten-thousandths of the whole range in slices.
qt::OSErr QuickTimeProgress(qt::Movie, int16_t message, int16_t, qt::Fixed percentDone, int32_t) {
    double fraction = 0.0;
    // Opening and closing have fixed fractions; only the messages between them read percentDone.
    if (message == qt::movieProgressOpen)
        fraction = 0.0;
    else if (message == qt::movieProgressClose)
        fraction = 1.0;
    else
        fraction = qt::Fix2X(percentDone);
    const int32_t scale = gSliced ? kSlicedProgressScale : 100;
    // The factor 0.5 leaves the second half of the share to ReportConverted. With start 0.5 and
    // span 0.5, a flattening that is half done gives 0.5 + 0.5 x 0.5 x 0.5 = 0.625, reported as
    // 6250 of 10000; a single slice fully flattened gives 50 of 100.
    const int32_t value = int32_t((gShareStart + gShareSpan * fraction * 0.5) * scale);
    // The procedure is installed even when the caller passed no callback, hence the test.
    if (gProgress != nullptr) gProgress(gProgressContext, value, scale);
    return qt::noErr;
}

// One sound converter over the slices of a range: opened on the first slice's format, fed every
// slice in steps of about kConvertInputBytes, drained once at the end. Each step's output goes to
// the write callback at once; the converter, its output block and the slice's lock are released
// on every path. A failure of the converter or of memory, or a callback that throws, ends it.
class SoundConversion {
public:
    // Only stores the output format and the callbacks. The converter is opened by the first
    // Convert, because the input format is known only once a slice has been flattened and parsed.
    SoundConversion(const qt::SoundComponentData& output, AudioWriteCallback write, void* writeContext,
                    ProgressCallback progress, void* progressContext)
        : output_(output), write_(write), writeContext_(writeContext), progress_(progress),
          progressContext_(progressContext) {}
    // Either pointer can still be null here, when no slice arrived or Begin stopped half way.
    // Begin leaves its partial work in the members and relies on this destructor to release it.
    ~SoundConversion() {
        if (converter_ != nullptr) qt::SoundConverterClose(converter_);
        if (block_ != nullptr) qt::DisposePtr(block_);
    }
    // The object owns the converter and the block; a copy would release both a second time.
    SoundConversion(const SoundConversion&) = delete;
    SoundConversion& operator=(const SoundConversion&) = delete;

    // Converts the frames of one flattened slice (its sound data from dataOffset).
    bool Convert(qt::Handle sound, qt::SoundComponentData input, uint32_t dataOffset, uint32_t frameCount) {
        // The lock keeps the handle's memory from moving while source points into it. The local
        // guard undoes it on each return and also when the write callback throws.
        qt::HLock(sound);
        struct Unlock {
            qt::Handle handle;
            ~Unlock() { qt::HUnlock(handle); }
        } unlock{sound};
        // Tells the converter that the sound data is locked. input is a by-value copy, so the
        // caller's description stays as it was.
        input.flags |= qt::kSoundDataLocked;
        // Only the first slice starts the converter. Later slices are read in that first format,
        // and the converter's state carries over, so no seam arises between slices.
        if (converter_ == nullptr && !Begin(input)) return false;
        const char* source = sound->bytes.data() + dataOffset;
        uint32_t remaining = frameCount;
        // If a step holds 10240 frames, a slice of 25000 frames goes through as 10240, 10240 and
        // 4520.
        uint32_t frames = std::min(framesPerStep_, remaining);
        while (remaining != 0) {
            uint32_t madeFrames = 0;
            uint32_t madeBytes = 0;
            // A failed step ends the slice at once; what earlier steps produced has already
            // reached the callback and is not taken back.
            if (qt::SoundConverterConvertBuffer(converter_, source, frames, block_, &madeFrames,
                                                &madeBytes) != qt::noErr)
                return false;
            // The size comes from the converter, not from the input frames, since a change of
            // rate, channels or sample size alters it. The block is reused by the next step, so
            // the callback must consume the bytes before it returns.
            write_(reinterpret_cast<const uint8_t*>(block_), int32_t(madeBytes), writeContext_);
            // inputBytes_ is the size of a full step, and every step but the last one of a slice
            // is full, so source stays aligned with the frames counted off in remaining.
            source += inputBytes_;
            remaining -= frames;
            // Shrinks only for the last step and becomes 0 together with remaining, which ends the
            // loop.
            frames = std::min(remaining, frames);
            if (progress_ != nullptr) ReportConverted(frameCount - remaining, frameCount);
        }
        return true;
    }

    // Drains what the converter still holds; false when it fails or never began.
    bool Finish() {
        // Must follow the last successful Convert. ExtractAudioRange does not call it after a
        // failed slice.
        if (converter_ == nullptr) return false;
        uint32_t madeFrames = 0;
        uint32_t madeBytes = 0;
        if (qt::SoundConverterEndConversion(converter_, block_, &madeFrames, &madeBytes) != qt::noErr)
            return false;
        // Resampling or decoding can hold frames back until the end; without this last write the
        // sound would lose its tail. Often there may be nothing left, and then the callback is not
        // called.
        if (madeFrames != 0)
            write_(reinterpret_cast<const uint8_t*>(block_), int32_t(madeBytes), writeContext_);
        // Equal value and total mean complete. The total differs from the one used by earlier
        // reports, so a progress callback has to take value over total each time and not remember
        // a scale.
        if (progress_ != nullptr)
            progress_(progressContext_, int32_t(framesPerStep_), int32_t(framesPerStep_));
        return true;
    }

private:
    // Opens the converter, sizes the steps, allocates the output block and begins the conversion,
    // in that order because each step needs the one before. A false result leaves whatever was
    // made to the destructor.
    bool Begin(const qt::SoundComponentData& input) {
        uint32_t outputBytes = 0;
        // Asks how many whole frames fit in about 40960 input bytes, how many bytes those frames
        // really take, and how much room their output needs. The size query runs only when the
        // converter has opened.
        if (qt::SoundConverterOpen(&input, &output_, &converter_) != qt::noErr ||
            qt::SoundConverterGetBufferSizes(converter_, kConvertInputBytes, &framesPerStep_, &inputBytes_,
                                             &outputBytes) != qt::noErr)
            return false;
        int32_t factor[2] = {};
        (void)qt::SoundConverterGetInfo(converter_, qt::siCompressionFactor, factor);
        // Sized for the output of one full step, so the same block serves every step of every
        // slice and the final drain.
        block_ = qt::NewPtr(int32_t(outputBytes));
        // A converter that refuses to begin has converted nothing: that is a failure, not an empty
        // success.
        return block_ != nullptr && qt::SoundConverterBeginConversion(converter_) == qt::noErr;
    }

    // The conversion covers the second half of the slice's share of the range. A range in one
    // slice reports (frames + done, 2 x frames), slices ten-thousandths of the whole range.
    void ReportConverted(uint32_t done, uint32_t frames) {
        // For a slice of 1000 frames with 500 done this reports 1500 of 2000, or 75 percent:
        // flattening was the first 50.
        if (!gSliced) {
            progress_(progressContext_, int32_t(frames + done), int32_t(2 * frames));
            return;
        }
        // Runs from 0.5 to 1.0 within the slice. With start 0.5 and span 0.5, a conversion that is
        // half done gives 0.75 here and 0.5 + 0.5 x 0.75 = 0.875 of the range, reported as 8750.
        // No frames counts as finished and avoids a division by zero.
        const double half = frames != 0 ? 0.5 + 0.5 * double(done) / double(frames) : 1.0;
        progress_(progressContext_, int32_t((gShareStart + gShareSpan * half) * kSlicedProgressScale),
                  kSlicedProgressScale);
    }

    qt::SoundComponentData output_;
    AudioWriteCallback write_;
    void* writeContext_;
    ProgressCallback progress_;
    void* progressContext_;
    // Owned from the first Convert until destruction. Null means that no slice has opened it yet,
    // which both Convert and Finish test.
    qt::SoundConverter converter_ = nullptr;
    qt::Ptr block_ = nullptr;
    // Size of a full step in frames and in input bytes, fixed by Begin for all slices.
    uint32_t framesPerStep_ = 0;
    uint32_t inputBytes_ = 0;
};

} // namespace

// The instance is kept as the module handle that CreateVideoWindow passes to AVWindow.
QuickTimeDecoder::QuickTimeDecoder(void* instance) : instance_(instance) {}

// The movie and its controller go first, while the window they may draw in still exists.
QuickTimeDecoder::~QuickTimeDecoder() {
    CloseMovie();
    // Destroying the window still calls WindowProc with this decoder, which is whole until here.
    window_.reset();
    mediaInfo_.reset();
}

// Codes that are not in the table give kMediaUnknown; callers decide what to make of that.
MediaKind QuickTimeDecoder::ClassifyCodec(qt::OSType code) {
    for (const CodecKind& row : kCodecKinds)
        if (row.code == code) return row.kind;
    return kMediaUnknown;
}

// Returns 0, -2 when the movie refers to media that cannot be found, and -1 for every other
// refusal. The path is judged before CloseMovie, so a file refused by its type leaves the movie
// already open in place, while a failure after that point leaves the decoder closed.
int32_t QuickTimeDecoder::Open(const char* path, int32_t mode) {
    if (path == nullptr) return -1;
    if (DirectShowUtils::IsWindowsMediaFile(NarrowToWide(path))) return -1;
    path_ = path;
    mode_ = mode;
    const size_t dot = path_.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path_.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char can hold for characters above
    // 0x7F, so each goes through uint8_t.
    for (char& c : extension) c = char(std::tolower(uint8_t(c)));
    if (extension != "aif" && extension != "aiff" && extension != "qt" && extension != "mov") return -1;
    CloseMovie();

    qt::FSSpec spec;
    int16_t file = 0;
    // The file is opened only when the path could be turned into a file specification; either
    // failure ends the same way.
    if (qt::NativePathNameToFSSpec(path, &spec) != qt::noErr ||
        qt::OpenMovieFile(&spec, &file, qt::fsRdPerm) != qt::noErr) {
        CloseMovie();
        return -1;
    }
    int16_t resource = 0;
    bool changed = false;
    const qt::OSErr rc =
        qt::NewMovieFromFile(&movie_, file, &resource, nullptr,
                             qt::newMovieActive | qt::newMovieDontAskUnresolvedDataRefs, &changed);
    // Closed before the result is looked at, so success and failure both release the file. The
    // movie reaches its media through its own data references and does not need this one.
    qt::CloseMovieFile(file);
    if (rc != qt::noErr) {
        CloseMovie();
        return rc == qt::couldNotResolveDataRef ? -2 : -1;
    }
    qt::Rect box;
    qt::GetMovieBox(movie_, &box);
    movieWidth_ = box.right - box.left;
    movieHeight_ = box.bottom - box.top;
    const int32_t tracks = qt::GetMovieTrackCount(movie_);
    // Toolbox track indices start at 1. Both flags can be set by one movie, and tracks of other
    // types count for neither.
    for (int32_t i = 1; i <= tracks; ++i) {
        qt::OSType type = 0;
        qt::GetMediaHandlerDescription(qt::GetTrackMedia(qt::GetMovieIndTrack(movie_, i)), &type, nullptr);
        if (type == qt::kVideoMediaType) hasVideo_ = true;
        if (type == qt::kSoundMediaType) hasAudio_ = true;
    }
    // In mode 1 no offscreen surface is made, so the movie has no drawing target from here;
    // CreateVideoWindow can give it the port of a window.
    if (mode != 1) MakeOffscreen(movieWidth_, movieHeight_);
    state_ = kStopped;
    // A movie with neither video nor sound is of no use to callers and is closed again.
    if (hasVideo_ || hasAudio_) return 0;
    CloseMovie();
    return -1;
}

// Gives the movie a 24-bit surface of its own, so that it can draw without a window. The box
// starts at the origin and fills the surface; its edges are 16-bit, which limits the usable size.
void QuickTimeDecoder::MakeOffscreen(int32_t width, int32_t height) {
    surface_.reset();
    if (width <= 0 || height <= 0) return; // a sound-only movie draws nowhere
    surface_ = std::make_unique<TesmarSurface::WinSurface>(width, height, 24, nullptr, 0,
                                                           TesmarSurface::kSurfaceNew);
    qt::Rect box;
    box.bottom = int16_t(height);
    box.right = int16_t(width);
    qt::SetMovieBox(movie_, &box);
    // The movie keeps drawing to this surface without owning it, so it has to be detached before
    // surface_ is released, as CloseMovie does.
    qt::SetMovieGWorld(movie_, static_cast<qt::GWorldPtr>(surface_->GetGWorld()));
}

void QuickTimeDecoder::CloseMovie() {
    // The order matters: the controller refers to the movie and goes before it, the movie is
    // detached from its drawing target and disposed of next, and the surface is freed last, when
    // nothing draws to it any more.
    qt::DisposeMovieController(controller_);
    controller_ = nullptr;
    if (movie_ != nullptr) {
        qt::SetMovieGWorld(movie_, nullptr);
        qt::DisposeMovie(movie_);
    }
    movie_ = nullptr;
    movieWidth_ = 0;
    movieHeight_ = 0;
    hasVideo_ = false;
    hasAudio_ = false;
    // The window is hidden, not destroyed, so the next CreateVideoWindow can use it again.
    if (window_ != nullptr) window_->Show(false);
    state_ = kClosed;
    surface_.reset();
}

int32_t QuickTimeDecoder::Close() {
    CloseMovie();
    return 0;
}

// Opening with a separate audio file is not supported here.
int32_t QuickTimeDecoder::OpenWithAudio(const char*, const char*, void*, void*, int32_t) {
    return -1;
}

// Prepares the window, its port and the controller, then places and shows it. It can be called
// again for the same movie to give the window another parent or position. Note that top comes
// before left.
int32_t QuickTimeDecoder::CreateVideoWindow(win32::Hwnd* window, win32::Hwnd parent, int32_t top,
                                            int32_t left, int32_t width, int32_t height, bool show) {
    if (movie_ == nullptr) return -1;
    // A window destroyed with its parent is made anew.
    if (window_ != nullptr && !win32::IsWindow(window_->Window())) window_.reset();
    if (window_ == nullptr) {
        try {
            // Position and size are placeholders and the window starts hidden; the Move and Show
            // at the end apply the values asked for.
            auto made = std::make_unique<AVWindow>(static_cast<win32::HInstance>(instance_), parent, 100, 100,
                                                   300, 250, false);
            const win32::Hwnd handle = made->Window();
            // Has to be read before the procedure is replaced: WindowProc forwards the messages it
            // does not handle to this one.
            previousProc_ =
                reinterpret_cast<win32::WndProc>(win32::GetWindowLongPtrA(handle, win32::kGwlpWndProc));
            previousUserData_ = win32::GetWindowLongPtrA(handle, win32::kGwlUserData);
            // Without an association the window has no port for GetNativeWindowPort to return, and
            // the movie would have nowhere to draw.
            qt::CreatePortAssociation(handle, nullptr, 0);
            win32::SetWindowLongPtrA(handle, win32::kGwlpWndProc,
                                     reinterpret_cast<intptr_t>(&QuickTimeDecoder::WindowProc));
            // WindowProc is static and finds its decoder through this value.
            win32::SetWindowLongPtrA(handle, win32::kGwlUserData, reinterpret_cast<intptr_t>(this));
            // Ownership moves to the member only when the window is fully set up, so an exception
            // before this leaves window_ null.
            window_ = std::move(made);
        } catch (const KV_X&) {
            return -1; // no window could be made (a parent that is no window)
        }
    }
    // The handle is handed out here already, so the caller also receives it when making the
    // controller fails below.
    if (window != nullptr) *window = window_->Window();

    windowHandle_ = window_->Window();
    qt::GWorldPtr port = qt::GetNativeWindowPort(windowHandle_);
    // From here the movie draws into the window instead of the offscreen surface. ForgetWindowPort
    // switches it back when the window is destroyed.
    qt::SetGWorld(port, nullptr);
    qt::SetMovieGWorld(movie_, port);
    // A window kept from an earlier call may belong to another parent.
    win32::SetParent(windowHandle_, parent);

    // One controller serves until CloseMovie or ForgetWindowPort disposes of it. It is attached at
    // the movie's top left and its bar is hidden, yet it still receives the window's events
    // through WindowProc.
    if (controller_ == nullptr) {
        const qt::Rect empty;
        controller_ = qt::NewMovieController(movie_, &empty, qt::mcTopLeftMovie);
        if (controller_ == nullptr) return -1;
        qt::MCSetVisible(controller_, false);
    }

    window_->Move(top, left, width, height);
    // A zero width or height leaves the movie box as it was, so the picture is not squeezed to
    // nothing.
    if (width != 0 && height != 0) {
        qt::Rect box;
        box.bottom = int16_t(height);
        box.right = int16_t(width);
        qt::SetMovieBox(movie_, &box);
    }
    window_->Show(show);
    return 0;
}

int32_t QuickTimeDecoder::MoveVideoWindow(int32_t top, int32_t left, int32_t width, int32_t height) {
    if (!hasVideo_ || windowHandle_ == 0 || movie_ == nullptr || window_ == nullptr) return -1;
    // The window moves when the rectangle asked for is not where the window was last placed; comparing
    // the window's own rectangle with that last place would never move it once it had been placed.
    const win32::Rect wanted{left, top, left + width, top + height};
    if (wanted.left != windowRect_.left || wanted.top != windowRect_.top ||
        wanted.right != windowRect_.right || wanted.bottom != windowRect_.bottom)
        window_->Move(top, left, width, height);
    qt::Rect box;
    qt::GetMovieBox(movie_, &box);
    // With an unchanged size a redraw is enough; otherwise the movie box is set anew from the
    // origin, which scales the picture to the window.
    if (width == box.right - box.left && height == box.bottom - box.top) {
        qt::UpdateMovie(movie_);
    } else {
        box = qt::Rect{};
        box.bottom = int16_t(height);
        box.right = int16_t(width);
        qt::SetMovieBox(movie_, &box);
    }
    return 0;
}

int32_t QuickTimeDecoder::ShowVideoWindow(bool show) {
    if (window_ == nullptr || movie_ == nullptr) return -1;
    window_->Show(show);
    return 0;
}

// Runs while the window is being destroyed and must come before its port goes away. The movie
// falls back to the offscreen surface, or to no drawing target when there is none, so it does not
// keep a dead port.
void QuickTimeDecoder::ForgetWindowPort(win32::Hwnd window) {
    qt::GWorldPtr port = qt::GetNativeWindowPort(window);
    if (port == nullptr) return;
    if (movie_ != nullptr)
        qt::SetMovieGWorld(movie_,
                           surface_ != nullptr ? static_cast<qt::GWorldPtr>(surface_->GetGWorld()) : nullptr);
    // The controller belongs to the port; a later window gets a controller of its own.
    qt::DisposeMovieController(controller_);
    controller_ = nullptr;
    // Only the current window clears the handle; a late message from an older window must not
    // disturb its successor.
    if (window == windowHandle_) windowHandle_ = 0;
}

win32::LResult QuickTimeDecoder::WindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                            win32::LParam lParam) {
    // Null until a decoder has been stored for the window, so each use below tests it.
    auto* self = reinterpret_cast<QuickTimeDecoder*>(win32::GetWindowLongPtrA(window, win32::kGwlUserData));
    if (message == win32::kWmNcCreate) {
        const auto* create = reinterpret_cast<const win32::CreateStructA*>(lParam);
        if (create != nullptr && create->createParams != nullptr)
            win32::SetWindowLongPtrA(window, win32::kGwlUserData,
                                     reinterpret_cast<intptr_t>(create->createParams));
        // Windows abandons the creation of a window when this message answers 0.
        return 1; // the creation goes on
    }

    // The controller sees every message first, as a QuickTime event; mouse-downs stay with the window.
    qt::GWorldPtr port = qt::GetNativeWindowPort(window);
    if (self != nullptr && self->controller_ != nullptr && port != nullptr) {
        // The position packs x in the low and y in the high 16 bits, in screen coordinates. They
        // are read as signed because a monitor to the left of or above the main one has negative
        // ones: 0x0064FFF6 means x -10 and y 100.
        const uint32_t where = win32::GetMessagePos();
        const win32::Msg posted{window,
                                message,
                                wParam,
                                lParam,
                                win32::GetMessageTime(),
                                win32::Point{int16_t(where & 0xFFFF), int16_t(where >> 16)}};
        qt::EventRecord event;
        qt::WinEventToMacEvent(&posted, &event);
        if (event.what != qt::mouseDown) {
            const bool taken = qt::MCIsPlayerEvent(self->controller_, &event) != 0;
            // When the controller did not handle an update, the port is cleared to its background
            // here.
            if (event.what == qt::updateEvt && !taken) {
                // The current port and device are saved and restored around the erase, since other
                // QuickTime drawing depends on them.
                qt::GWorldPtr current = nullptr;
                void* device = nullptr;
                qt::GetGWorld(&current, &device);
                qt::SetGWorld(port, nullptr);
                qt::Rect bounds;
                qt::GetPortBounds(port, &bounds);
                qt::BeginUpdate(port);
                qt::EraseRect(&bounds);
                qt::EndUpdate(port);
                qt::SetGWorld(current, device);
            }
        }
    }

    // The cases below answer the message themselves and it does not reach the earlier procedure;
    // everything else is forwarded after the switch.
    switch (message) {
    case win32::kWmCreate:
        qt::CreatePortAssociation(window, nullptr, 0);
        return 0;
    case win32::kWmDestroy:
        // The movie and the controller let go of the port before the next line destroys it.
        if (self != nullptr) self->ForgetWindowPort(window);
        qt::DestroyPortAssociation(qt::GetNativeWindowPort(window));
        return 0;
    case win32::kWmMove:
        DebugPrintf("UpdatePort\n");
        if (self != nullptr && self->movie_ != nullptr) qt::UpdateMovie(self->movie_);
        return 0;
    case win32::kWmPaint: {
        win32::PaintStruct paint;
        // BeginPaint marks the window as painted. Without the pair Windows would keep sending the
        // paint message.
        win32::BeginPaint(window, &paint);
        if (self != nullptr && self->movie_ != nullptr) qt::UpdateMovie(self->movie_);
        win32::EndPaint(window, &paint);
        return 0;
    }
    case win32::kWmClose:
        // Closing the window closes the movie and hides the window. As the message is not passed
        // on, the window survives for reuse.
        if (self != nullptr) self->CloseMovie();
        return 0;
    case win32::kWmWindowPosChanged:
        // Keeps the last placed rectangle, in screen coordinates, for MoveVideoWindow.
        if (self != nullptr) win32::GetWindowRect(window, &self->windowRect_);
        return 0;
    case win32::kWmEnterSizeMove:
    case win32::kWmExitSizeMove:
        return 0;
    default:
        break;
    }
    // CallWindowProcA is needed here because a stored window procedure may be a handle that cannot
    // be called directly.
    if (self != nullptr && self->previousProc_ != nullptr)
        return win32::CallWindowProcA(self->previousProc_, window, message, wParam, lParam);
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// Gives the movie a port and a controller without showing anything; 10 by 10 is merely a non-zero
// size.
int32_t QuickTimeDecoder::CreateHiddenVideoWindow(win32::Hwnd* window, win32::Hwnd parent) {
    return CreateVideoWindow(window, parent, 0, 0, 10, 10, false);
}

// Refused while the playing bit is set, which includes fast and reverse play; Pause or Stop has to
// come first.
int32_t QuickTimeDecoder::Play(bool) {
    if (movie_ == nullptr || (state_ & kPlaying) != 0) return -1;
    // Restores normal speed, which an earlier MoveAtRate may have changed; StartMovie plays at the
    // preferred rate.
    qt::SetMoviePreferredRate(movie_, qt::X2Fix(1.0));
    qt::StartMovie(movie_);
    state_ = kPlaying;
    return 0;
}

int32_t QuickTimeDecoder::Pause() {
    if (movie_ == nullptr || (state_ & kPaused) != 0) return -1;
    qt::StopMovie(movie_);
    // The whole word is replaced, so a fast or reverse bit disappears as well. Stop does the same.
    state_ = kPaused;
    return 0;
}

int32_t QuickTimeDecoder::Stop(bool rewind) {
    if (movie_ == nullptr || (state_ & kStopped) != 0) return -1;
    qt::StopMovie(movie_);
    // Without rewind the movie stays where it stopped.
    if (rewind) qt::GoToBeginningOfMovie(movie_);
    state_ = kStopped;
    return 0;
}

// Shared by FastForward and Reverse. A movie that is playing at any speed has to be paused or
// stopped before the rate can change.
int32_t QuickTimeDecoder::MoveAtRate(int32_t step, bool backwards) {
    if (movie_ == nullptr || (state_ & kPlaying) != 0 || (state_ & (backwards ? kReverseBit : kFastBit)) != 0)
        return -1;
    (void)qt::GetMoviePreferredRate(movie_);
    const double rate = RateOfStep(step);
    // The sign carries the direction: step 3 gives 4.0 forwards and -4.0 backwards.
    qt::SetMoviePreferredRate(movie_, qt::X2Fix(backwards ? -rate : rate));
    if (state_ == kStopped || state_ == kPaused) qt::StartMovie(movie_);
    // The direction bit is kept beside the playing bit, so that Play, Seek and this method still
    // see a moving film.
    state_ = kPlaying | (backwards ? kReverseBit : kFastBit);
    return 0;
}

int32_t QuickTimeDecoder::FastForward(int32_t step) {
    return MoveAtRate(step, false);
}

int32_t QuickTimeDecoder::Reverse(int32_t step) {
    return MoveAtRate(step, true);
}

// Like the other yes-or-no queries here it answers 0 for yes and -1 for no. Without a movie the
// answer is -1 too, so that cannot be told from "not done".
int32_t QuickTimeDecoder::IsDone() {
    if (movie_ == nullptr) return -1;
    return qt::IsMovieDone(movie_) ? 0 : -1;
}

int32_t QuickTimeDecoder::IsPlaying() {
    // Compares the whole word, so fast and reverse play, which carry an extra bit, do not count as
    // playing.
    return state_ == kPlaying ? 0 : -1;
}

int32_t QuickTimeDecoder::IsPaused() {
    return state_ == kPaused ? 0 : -1;
}

int32_t QuickTimeDecoder::HasVideo() {
    return hasVideo_ ? 0 : -1;
}

int32_t QuickTimeDecoder::HasAudio() {
    return hasAudio_ ? 0 : -1;
}

int32_t QuickTimeDecoder::GetVideoSize(int32_t* width, int32_t* height) {
    // The size is the one measured in Open; resizing the preview window does not change it. Either
    // pointer may be null.
    const bool open = movie_ != nullptr;
    if (width != nullptr) *width = open ? movieWidth_ : 0;
    if (height != nullptr) *height = open ? movieHeight_ : 0;
    return open ? 0 : -1;
}

int32_t QuickTimeDecoder::GetLength(int64_t* frames, double* seconds) {
    if (movie_ == nullptr) {
        if (frames != nullptr) *frames = 0;
        if (seconds != nullptr) *seconds = 0.0;
        return -1;
    }
    // The cast comes before the division, so fractions of a second survive: 1500 units at a scale
    // of 600 are 2.5 seconds.
    const double length = double(qt::GetMovieDuration(movie_)) / qt::GetMovieTimeScale(movie_);
    if (seconds != nullptr) *seconds = length;
    // The frame count is exact only after GetMediaInfo has counted samples. Before that it is
    // estimated from the length, so the same movie can give two answers.
    if (frames != nullptr)
        *frames = mediaInfo_ != nullptr && mediaInfo_->frameCount != 0
                      ? mediaInfo_->frameCount
                      : int64_t(length * kFramesPerSecondGuess);
    return 0;
}

int32_t QuickTimeDecoder::GetPosition(double* seconds) {
    if (movie_ == nullptr) return -1;
    if (seconds != nullptr)
        *seconds = double(qt::GetMovieTime(movie_, nullptr)) / qt::GetMovieTimeScale(movie_);
    return 0;
}

int32_t QuickTimeDecoder::Seek(double seconds) {
    // Seeking without a movie succeeds and does nothing, unlike SeekFrame, which answers -1.
    if (movie_ == nullptr) return 0;
    const bool moving = (state_ & kPlaying) != 0;
    // A running movie is stopped for the jump and restarted at its preferred rate, so fast or
    // reverse play goes on afterwards. The state word does not change.
    if (moving) qt::StopMovie(movie_);
    qt::SetMovieTimeValue(movie_, MovieTimeOf(qt::GetMovieTimeScale(movie_), seconds));
    if (moving) qt::StartMovie(movie_);
    return 0;
}

qt::Track QuickTimeDecoder::FirstVisualTrack() const {
    const int32_t tracks = qt::GetMovieTrackCount(movie_);
    for (int32_t i = 1; i <= tracks; ++i) {
        // The index counts only enabled visual tracks, not all tracks of the movie. A returned
        // track with index 0 means that there is none.
        const qt::Track track =
            qt::GetMovieIndTrackType(movie_, i, qt::VisualMediaCharacteristic,
                                     qt::movieTrackCharacteristic | qt::movieTrackEnabledOnly);
        if (track.index != 0) return track;
    }
    return qt::Track();
}

int32_t QuickTimeDecoder::SeekFrame(int64_t frame) {
    if (movie_ == nullptr) return -1;
    const qt::Track track = FirstVisualTrack();
    if (track.index == 0) return -1;
    const qt::Media media = qt::GetTrackMedia(track);
    qt::TimeValue mediaTime = 0;
    // The toolbox takes a 32-bit sample number, so negative frames are held at 0 and very large
    // ones at INT32_MAX.
    qt::SampleNumToMediaTime(media, int32_t(std::clamp<int64_t>(frame, 0, INT32_MAX)), &mediaTime, nullptr);
    const qt::TimeScale mediaScale = qt::GetMediaTimeScale(media);
    // The time passes through whole seconds: a media time of 75075 at scale 30000 gives 2, which
    // at a movie scale of 600 becomes 1200. The movie therefore lands on the second in which the
    // frame lies. A media scale of 0 gives time 0.
    const int32_t whole = mediaScale > 0 ? mediaTime / mediaScale : 0;
    qt::SetMovieTimeValue(movie_, whole * qt::GetMovieTimeScale(movie_));
    return 0;
}

int32_t QuickTimeDecoder::GetFramePosition(int64_t* frame) {
    if (movie_ == nullptr) return -1;
    const qt::Track track = FirstVisualTrack();
    if (track.index == 0) return -1;
    const qt::Media media = qt::GetTrackMedia(track);
    const qt::TimeScale scale = qt::GetMovieTimeScale(movie_);
    // The reverse path of SeekFrame, also through whole seconds: movie time 1500 at scale 600
    // gives 2, and the sample looked up is the one at two seconds of media time.
    const int32_t whole = scale > 0 ? qt::GetMovieTime(movie_, nullptr) / scale : 0;
    int32_t sample = 0;
    qt::MediaTimeToSampleNum(media, whole * qt::GetMediaTimeScale(media), &sample, nullptr, nullptr);
    if (frame != nullptr) *frame = int64_t(sample);
    return 0;
}

// Byte positions have no meaning for a movie opened through the toolbox; GetBytePosition refuses
// as well.
int32_t QuickTimeDecoder::SeekByte(int64_t) {
    return -1;
}

// Accepted and ignored, so callers need no special case for this decoder.
int32_t QuickTimeDecoder::SendPrivateControl(uint32_t, uint32_t) {
    return 0;
}

int32_t QuickTimeDecoder::GetBytePosition(int64_t*) {
    return -1;
}

// Meant to be called twice: with a null buffer to learn the size, then with a buffer of at least
// that size. The result is a packed bitmap, header first and pixels after it. A negative time
// means the current position.
int32_t QuickTimeDecoder::GetFrame(double seconds, int32_t* size, uint8_t* buffer) {
    if (size == nullptr) return -1;
    if (movie_ == nullptr) return -1;
    gFrameHeader = gdi::BitmapInfoHeader();
    gFrameHeader.size = 40;
    gFrameHeader.width = movieWidth_;
    gFrameHeader.height = movieHeight_;
    gFrameHeader.planes = 1;
    gFrameHeader.bitCount = 24;
    gFrameHeader.compression = gdi::kBiRgb;
    const std::array<uint8_t, 40> header = PackHeader(gFrameHeader);
    // For 320 by 240 at 24 bits the bitmap takes 40 + 960 x 240 = 230440 bytes.
    const uint32_t needed =
        DIBPaletteBytes(header.data()) + DIBHeaderSize(header.data()) + DIBImageBytes(header.data());
    const qt::TimeValue at = seconds < 0.0 ? qt::GetMovieTime(movie_, nullptr)
                                           : MovieTimeOf(qt::GetMovieTimeScale(movie_), seconds);
    // A negative size is treated as 0, since as an unsigned number it would look huge and pass the
    // test. Both the size query and a buffer that is too small store the needed size, and both
    // move the movie to a time that is not negative; only the small buffer is an error.
    if (buffer == nullptr || uint32_t(std::max(*size, 0)) < needed) {
        if (seconds >= 0.0) Seek(seconds);
        *size = int32_t(needed);
        return buffer == nullptr ? 0 : -1;
    }
    // Takes the picture at the given time without moving the movie there.
    qt::PicHandle picture = qt::GetMoviePict(movie_, at);
    if (picture == nullptr) return -1;
    qt::Handle dib = qt::PictureToPackedDIB(picture);
    if (dib == nullptr) {
        qt::KillPicture(picture);
        return -1;
    }
    // Stays -1 until the pixels have been copied, so every failure below falls through to the same
    // cleanup.
    int32_t result = -1;
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    // The section has exactly the format promised in the header, and its pixels can be read
    // through bits for as long as it exists.
    gdi::HBITMAP section =
        dc != nullptr ? gdi::CreateDIBSection(dc, header.data(), gdi::kDibRgbColors, &bits, nullptr, 0)
                      : nullptr;
    if (section != nullptr && bits != nullptr) {
        gdi::HGDIOBJ previous = gdi::SelectObject(dc, section);
        const uint8_t* source = reinterpret_cast<const uint8_t*>(dib->bytes.data());
        gdi::SetStretchBltMode(dc, gdi::kColorOnColor);
        // Drawing converts whatever depth and size the picture's bitmap has into the 24-bit movie
        // size. The mode set before drops surplus rows and columns instead of merging them.
        gdi::StretchDIBits(dc, 0, 0, movieWidth_, movieHeight_, 0, 0, DIBWidth(source), DIBHeight(source),
                           DIBBits(source), source, gdi::kDibRgbColors, gdi::kSrcCopy);
        std::memcpy(buffer, header.data(), header.size());
        // Must happen before the section is deleted, because bits points into its memory.
        std::memcpy(buffer + header.size(), bits, needed - header.size());
        // GDI does not delete a bitmap that is still selected into a device context, so the
        // earlier one is put back first.
        if (previous != nullptr) gdi::SelectObject(dc, previous);
        result = 0;
    }
    if (section != nullptr) gdi::DeleteObject(section);
    if (dc != nullptr) gdi::DeleteDC(dc);
    qt::DisposeHandle(dib);
    qt::KillPicture(picture);
    return result;
}

int32_t QuickTimeDecoder::GetMediaInfo(int32_t size, MediaInfo* info) {
    // The size has to match exactly, which rejects callers built with another layout of the
    // structure.
    if (size != kMediaInfoSize || info == nullptr) return -1;
    // The description is built on the first request and later ones are answered from the stored
    // copy. It is stored only when complete, so an exception on the way leaves nothing half
    // filled.
    if (mediaInfo_ == nullptr) {
        if (movie_ == nullptr) return -1;
        auto built = std::make_unique<MediaInfo>();
        qt::OSType referenceType = 0;
        qt::GetMovieDefaultDataRef(movie_, nullptr, &referenceType);
        built->kind = ClassifyCodec(referenceType);
        // A kind below the table's range is reported as 0x10002, the kind that the table gives to
        // "moov".
        if (built->kind < 0x10000) built->kind = 0x10002;
        qt::Rect natural;
        // The natural bounds are independent of the movie box, which CreateVideoWindow and
        // MoveVideoWindow resize.
        qt::GetMovieNaturalBoundsRect(movie_, &natural);
        built->width = natural.right - natural.left;
        built->height = natural.bottom - natural.top;
        built->reserved64 = 0;
        built->frameCount = 0;
        built->duration = double(qt::GetMovieDuration(movie_)) / qt::GetMovieTimeScale(movie_);
        // Numbering runs on from the video tracks to the audio tracks: one of each gives 1 and 2.
        // Skipped tracks take no number.
        int32_t index = 0;
        for (int32_t i = 1;; ++i) {
            const qt::Track track =
                qt::GetMovieIndTrackType(movie_, i, qt::VisualMediaCharacteristic,
                                         qt::movieTrackCharacteristic | qt::movieTrackEnabledOnly);
            // An index past the last matching track yields index 0, which is what ends this loop
            // and the audio loop.
            if (track.index == 0) break;
            const qt::Media media = qt::GetTrackMedia(track);
            qt::OSType handler = 0;
            qt::GetMediaHandlerDescription(media, &handler, nullptr);
            if (handler != qt::kVideoMediaType) continue;
            qt::TimeValue sampleDuration = 0;
            // The duration of the first sample stands for all frames: 1001 units at scale 30000
            // give about 0.0334 seconds, or 29.97 frames per second.
            qt::SampleNumToMediaTime(media, 1, nullptr, &sampleDuration);
            const qt::TimeScale mediaScale = qt::GetMediaTimeScale(media);
            const double frameDuration = mediaScale > 0 ? double(sampleDuration) / mediaScale : 0.0;
            // The first video track with samples decides; later tracks do not add to the count.
            if (built->frameCount == 0) built->frameCount = qt::GetMediaSampleCount(media);
            qt::ImageDescription description;
            qt::GetMediaSampleDescription(media, 1, &description);
            if (description.cType == 0) continue;
            VideoStreamInfo video;
            video.index = ++index;
            video.kind = ClassifyCodec(description.cType);
            // Inside a video track a code such as "jpeg" (0x40003) describes moving pictures, so
            // it is reported as 0x10000.
            if ((video.kind & 0x40000) != 0) video.kind = 0x10000;
            video.width = description.width;
            video.height = description.height;
            video.frameDuration = frameDuration;
            video.bitRate = 0;
            video.frameRate = frameDuration > 0.0 ? 1.0 / frameDuration : 0.0;
            video.aspect = 0;
            built->video.push_back(video);
        }
        for (int32_t i = 1;; ++i) {
            const qt::Track track =
                qt::GetMovieIndTrackType(movie_, i, qt::AudioMediaCharacteristic,
                                         qt::movieTrackCharacteristic | qt::movieTrackEnabledOnly);
            if (track.index == 0) break;
            qt::SoundDescription description;
            qt::GetMediaSampleDescription(qt::GetTrackMedia(track), 1, &description);
            if (description.dataFormat == 0) continue;
            AudioStreamInfo audio;
            audio.index = ++index;
            audio.kind = ClassifyCodec(description.dataFormat);
            audio.channels = description.numChannels;
            // The rate is a 16.16 fixed-point number: 0xAC440000 shifted right by 16 is 44100.
            audio.sampleRate = int32_t(description.sampleRate >> 16);
            audio.bitsPerSample = description.sampleSize;
            audio.bitRate = audio.sampleRate * audio.bitsPerSample;
            built->audio.push_back(audio);
        }
        if (!built->video.empty()) hasVideo_ = true;
        if (!built->audio.empty()) hasAudio_ = true;
        mediaInfo_ = std::move(built);
    }
    info->kind = mediaInfo_->kind;
    info->reserved64 = mediaInfo_->reserved64;
    info->width = mediaInfo_->width;
    info->height = mediaInfo_->height;
    info->frameCount = mediaInfo_->frameCount;
    info->duration = mediaInfo_->duration;
    info->video = mediaInfo_->video;
    info->audio = mediaInfo_->audio;
    info->stills = mediaInfo_->stills;
    return 0;
}

// There is no overlay support in this decoder; the two methods that follow refuse in the same way.
int32_t QuickTimeDecoder::InsertOverlayRenderer() {
    return -1;
}

int32_t QuickTimeDecoder::SetOverlayImage(const void*, uint32_t, uint32_t, const uint32_t*) {
    return -1;
}

int32_t QuickTimeDecoder::SetOverlayRect(int32_t, int32_t, int32_t, int32_t, const uint32_t*) {
    return -1;
}

// Accepted without effect: no stream is selected.
int32_t QuickTimeDecoder::SelectStream(int32_t, void*, int32_t) {
    return 0;
}

void QuickTimeDecoder::DisableTracks(qt::OSType characteristic) {
    // The index counts only the tracks still enabled, so the first one is taken each time (counting
    // on would skip every other track); at most as many passes as the movie has tracks.
    const int32_t tracks = qt::GetMovieTrackCount(movie_);
    for (int32_t pass = 0; pass < tracks; ++pass) {
        const qt::Track track = qt::GetMovieIndTrackType(
            movie_, 1, characteristic, qt::movieTrackCharacteristic | qt::movieTrackEnabledOnly);
        // Ends early once no enabled track with this characteristic is left.
        if (track.index == 0) break;
        qt::SetTrackEnabled(track, false);
    }
}

// Besides HasVideo this affects MoveVideoWindow, SeekFrame and GetFramePosition, which then answer
// -1 because they find no enabled video.
int32_t QuickTimeDecoder::DisableVideo() {
    if (movie_ != nullptr) DisableTracks(qt::VisualMediaCharacteristic);
    hasVideo_ = false;
    return 0;
}

int32_t QuickTimeDecoder::DisableAudio() {
    if (movie_ != nullptr) DisableTracks(qt::AudioMediaCharacteristic);
    hasAudio_ = false;
    return 0;
}

int32_t QuickTimeDecoder::ExtractAudio(int32_t channels, int32_t rate, int32_t bits, AudioWriteCallback write,
                                       void* writeContext, ProgressCallback progress, void* progressContext) {
    if (movie_ == nullptr) return -1;
    // The end is worked out in seconds because the range method takes seconds; it converts them
    // back with the same scale.
    const double end = double(qt::GetMovieDuration(movie_)) / qt::GetMovieTimeScale(movie_);
    return ExtractAudioRange(channels, rate, bits, 0.0, end, write, writeContext, progress, progressContext);
}

qt::SoundComponentData QuickTimeDecoder::MakeOutputFormat(int32_t channels, int32_t rate, int32_t bits) {
    qt::SoundComponentData format;
    format.flags = 0;
    // Sound of up to 8 bits is unsigned, with silence at 128; anything larger is asked for as
    // signed little-endian 16-bit samples.
    format.format = bits <= 8 ? qt::kOffsetBinary : qt::k16BitLittleEndianFormat;
    format.numChannels = int16_t(channels);
    format.sampleSize = int16_t(bits);
    // 16.16 fixed point again. The shift is done unsigned because 48000 becomes 0xBB800000, which
    // does not fit a signed 32-bit number.
    format.sampleRate = qt::UnsignedFixed(uint32_t(rate) << 16);
    format.sampleCount = 0;
    format.buffer = nullptr;
    return format;
}

void QuickTimeDecoder::SetSliceSecondsForTesting(int32_t seconds) {
    // Zero or a negative value restores the standard length.
    gSliceSeconds = seconds > 0 ? seconds : kSliceSeconds;
}

int32_t QuickTimeDecoder::ExtractAudioRange(int32_t channels, int32_t rate, int32_t bits, double start,
                                            double end, AudioWriteCallback write, void* writeContext,
                                            ProgressCallback progress, void* progressContext) {
    if (movie_ == nullptr || write == nullptr) return -1;
    const qt::TimeScale scale = qt::GetMovieTimeScale(movie_);
    const qt::TimeValue duration = qt::GetMovieDuration(movie_);
    // A start outside the movie is moved to its nearest end; a start at or past the end leaves a
    // length of 0.
    const qt::TimeValue startTime = std::clamp<qt::TimeValue>(MovieTimeOf(scale, start), 0, duration);
    // An end of 0 or below means the end of the movie, as for the graph decoder: a range can
    // never end at or before the movie's start.
    qt::TimeValue length = duration - startTime;
    // For a 10-second movie at scale 600, start 2 and end 5 give a start time of 1200 and a length
    // of 1800. An end before the start gives 0, and one past the movie is cut to what remains.
    if (end > 0.0)
        length = std::clamp<qt::TimeValue>(MovieTimeOf(scale, end - start), 0, duration - startTime);
    // The range is flattened and converted a slice at a time (whole seconds of movie time, so that
    // every slice starts on the sample where the one before ended); one converter runs through all
    // slices, so the output is that of the whole range at once.
    const qt::TimeValue slice = qt::TimeValue(
        std::clamp<int64_t>(int64_t(scale) * gSliceSeconds, 1, std::max<qt::TimeValue>(length, 1)));

    // Starts empty; each slice is flattened into this same handle, so only one slice is held in
    // memory at a time.
    qt::Handle sound = qt::NewHandle(0);
    if (sound == nullptr) return -1;
    // The targets are set before the procedure is installed, so its first call already finds them.
    gProgress = progress;
    gProgressContext = progressContext;
    qt::SetMovieProgressProc(movie_, QuickTimeProgress, 0);
    SoundConversion conversion(MakeOutputFormat(channels, rate, bits), write, writeContext, progress,
                               progressContext);
    bool ok = true;
    try {
        qt::TimeValue done = 0;
        // The body runs once even for a length of 0, which is why the shares below guard their
        // divisions.
        do {
            // A range of 150 seconds at scale 600 is 90000 units and is done in parts of 36000,
            // 36000 and 18000; the last part is what remains.
            const qt::TimeValue part = std::min(slice, length - done);
            gShareStart = length > 0 ? double(done) / double(length) : 0.0;
            gShareSpan = length > 0 ? double(part) / double(length) : 1.0;
            gSliced = part < length;
            qt::SoundComponentData input;
            uint32_t frames = 0;
            uint32_t offset = 0;
            // The chain stops at the first failure, so the header is parsed only after a
            // successful flattening, and Convert sees only values that were filled in.
            ok = qt::PutMovieIntoTypedHandle(movie_, nullptr, qt::SoundDataHandleType, sound,
                                             startTime + done, part, 0, nullptr) == qt::noErr &&
                 qt::ParseSndHeader(sound, &input, &frames, &offset) == qt::noErr &&
                 conversion.Convert(sound, input, offset, frames);
            done += part;
        } while (ok && done < length);
        // The drain belongs after the last slice: ending the conversion between slices would break
        // the continuous output.
        ok = ok && conversion.Finish();
    } catch (...) {
        // A callback's exception ends the extraction like any other failure.
        ok = false;
    }
    // Reached on success, failure and exception alike, since the handler above lets nothing
    // escape. The procedure is removed before its targets are cleared.
    qt::SetMovieProgressProc(movie_, nullptr, 0);
    gProgress = nullptr;
    gProgressContext = nullptr;
    gSliced = false;
    qt::DisposeHandle(sound);
    return ok ? 0 : -1;
}

// Streams and splitting a file into streams are not supported; both methods answer -1 without
// touching their arguments.
int32_t QuickTimeDecoder::OpenStream(rt_stream*, const dshow::MediaType*, int32_t) {
    return -1;
}

int32_t QuickTimeDecoder::SplitToStreams(const char*, rt_stream*, rt_stream*, double*, double*, double*,
                                         double*, ProgressCallback, void*) {
    return -1;
}

// Options are accepted and dropped.
void QuickTimeDecoder::SetOption(uint32_t) {}

void QuickTimeDecoder::SetUserValue(uint64_t value) {
    userValue_ = value;
}
