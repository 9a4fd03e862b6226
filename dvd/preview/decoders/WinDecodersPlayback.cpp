// Transport, positions, source facts, frames and demultiplexing of the preview decoder set.
#include "dvd/preview/decoders/WinDecoders.h"

#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/streams/pixmaps/Blitter.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinImageDecoder.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/EngineMessages.h"
#include "outside/com/Com.h"
#include "outside/gdi/Gdi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Stop spins on this word. It has file scope, so stops of all CWinDecoders objects run one after
// another, not just those of a single object.
int32_t gStopLockWord = 0;
// The limit is kept in milliseconds because WaitUntilPaused compares it with differences of
// GetMilliseconds. It is a variable rather than a constant so that SetPauseWaitLimitForTesting can
// replace it.
uint64_t gPauseWaitLimitMs = static_cast<uint64_t>(CWinDecoders::kPauseWaitSeconds * 1000.0);

// A decoder answers with this value when it lacks the call altogether. Callers decide what that
// means: Play, Stop and Pause accept it through Succeeded, while Seek and Transport refuse.
constexpr int32_t kUnsupported = -99;
constexpr int32_t kSplitRefused = static_cast<int32_t>(0x8004022BU);

// Counts a missing call as success, so a decoder without, say, Pause does not block the transport.
// Use it only where doing nothing is acceptable; code that needs the effect must compare with 0
// itself.
bool Succeeded(int32_t result) {
    return result == 0 || result == kUnsupported;
}

void Refusal(const char* text) {
    DebugPrintf("%s\n", text);
}

// The decoder hands back the Tickler as an untyped context. A null context means nobody is
// watching, so the work goes on; otherwise the answer turns false once the user has cancelled.
bool ReportProgress(void* context, int32_t done, int32_t total) {
    auto* tickler = static_cast<Tickler*>(context);
    if (tickler == nullptr) return true;
    // The signed counts are read as unsigned, so a count past 2147483647 still gives a sensible
    // fraction: 3000000000 arrives as -1294967296 and becomes 3000000000 again. A total of 0
    // reports 0.0 instead of dividing by zero.
    const auto d = static_cast<uint32_t>(done);
    const auto t = static_cast<uint32_t>(total);
    tickler->Tickle(t == 0 ? 0.0 : static_cast<double>(d) / static_cast<double>(t));
    return !tickler->IsCancelled();
}

// The ring and the consumer the decoder's PCM goes to.
struct AudioSink {
    ring_rt_stream* ring;
    TesmarPipes::FilterSync* consumer;
};

// Writes the block into the ring piece by piece, draining the ring into the consumer after each piece.
int32_t WriteAudio(const uint8_t* data, int32_t count, void* context) {
    auto* sink = static_cast<AudioSink*>(context);
    // A negative count is treated as an empty block; converted directly to unsigned it would
    // become a huge length and read far past the data.
    uint32_t left = count > 0 ? static_cast<uint32_t>(count) : 0;
    while (left > 0) {
        // A piece is never larger than the free space. With 4096 bytes free and 10000 to write,
        // the pieces are 4096, 4096 and 1808, provided the consumer empties the ring each time. A
        // full ring gives a piece of 0, and the Process call below then makes room.
        const uint32_t room = static_cast<uint32_t>(sink->ring->GetFreeSpace());
        const uint32_t piece = room < left ? room : left;
        uint32_t written = 0;
        const int32_t result = sink->ring->Write(data, piece, &written);
        if (result != 0) ThrowDVDErr(result);
        // The block advances by what the ring reports as written, not by the piece offered, so a
        // short write loses nothing and the rest is offered again on the next round.
        data += written;
        left -= written;
        const int64_t done = sink->consumer->Process(OpenTickler(), TesmarPipes::kProcessAll);
        // A consumer that takes nothing from a full ring would leave this loop spinning.
        if (written == 0 && done == 0) ThrowTesmarMessage(EngineMessages::kDecoderErrors[6]);
    }
    return 0;
}

} // namespace

void SetPauseWaitLimitForTesting(uint64_t milliseconds) {
    gPauseWaitLimitMs = milliseconds;
}

// Both decoders must exist, as neither pointer is tested here; Play calls this only when it has
// the pair. An answer of 0 from IsPaused means paused.
bool CWinDecoders::WaitUntilPaused() {
    // The decoders pause on their own threads; the wait polls without sleeping but gives up after a
    // bounded time, so that a decoder that never reports paused cannot hang the caller.
    const uint64_t start = GetMilliseconds();
    for (;;) {
        if (video_->IsPaused() == 0 && audio_->IsPaused() == 0) return true;
        // The limit is tested after the decoders have been asked, so even a limit of 0 gives them
        // one chance to report paused.
        if (GetMilliseconds() - start >= gPauseWaitLimitMs) return false;
        Yield();
    }
}

// Starts what is open and moves to the playing state only after every part has accepted. On a
// failure state_ is left as it was, though a decoder asked earlier may already have been paused or
// started.
bool CWinDecoders::Play(bool hidden) {
    if (state_ == kPreviewClosed) return false;
    // Visibility is set before the state is examined, so a call that arrives while already playing
    // still shows the picture.
    if (!hidden) SetVisible(true);
    if (state_ != kPreviewStopped && state_ != kPreviewPaused) return true;
    if (video_ && audio_) {
        // With separate picture and sound decoders, both are first paused and waited for, then
        // started back to back. Starting them from a standstill without the wait would let the
        // slower one lag behind the other.
        if (!Succeeded(video_->Pause())) return false;
        if (!Succeeded(audio_->Pause())) return false;
        if (!WaitUntilPaused()) return false;
        if (!Succeeded(video_->Play(false))) return false;
        if (!Succeeded(audio_->Play(hidden))) return false;
    } else {
        if (still_) {
            if (!still_->Play()) return false;
        } else if (video_ && !Succeeded(video_->Play(false))) {
            return false;
        }
        // Sound accompanying a still is started with the hidden flag set, whatever the caller
        // passed.
        if (audio_ && !Succeeded(audio_->Play(still_ != nullptr || hidden))) return false;
    }
    state_ = kPreviewPlaying;
    // Clearing the latch makes IsDone ask the decoders again; left set, it would keep reporting
    // the end of the previous run.
    done_ = false;
    return true;
}

// A still takes precedence over a video decoder, and the sound is stopped in either case. Only
// when each part has agreed does state_ become stopped, so a refused stop can be tried again.
bool CWinDecoders::Stop(bool /*ignored*/) {
    WinSpinLock lock(&gStopLockWord);
    if (state_ == kPreviewClosed) return false;
    if (state_ != kPreviewPaused && state_ != kPreviewPlaying) return true;
    bool ok = true;
    if (still_) {
        ok = still_->Stop(0);
    } else if (video_) {
        ok = Succeeded(video_->Stop(true));
    }
    // The sound is asked to stop even if the picture has just refused, so one failure does not
    // leave the other part running unasked.
    if (audio_ && !Succeeded(audio_->Stop(true))) ok = false;
    if (!ok) return false;
    state_ = kPreviewStopped;
    done_ = IsDone();
    return true;
}

bool CWinDecoders::Pause() {
    if (state_ == kPreviewClosed) return false;
    if (state_ != kPreviewStopped && state_ != kPreviewPlaying) return true;
    if (still_ && !still_->Pause()) return false;
    if (video_ && !Succeeded(video_->Pause())) return false;
    if (audio_ && !Succeeded(audio_->Pause())) return false;
    state_ = kPreviewPaused;
    return true;
}

// Shared body of FF and Rev. Stills are refused because they have no rate, and so is a set with no
// decoder at all. Unlike Play, an unsupported call counts as a failure here.
bool CWinDecoders::Transport(bool forward, double speed) {
    if (state_ == kPreviewClosed || still_) return false;
    if (!video_ && !audio_) return false;
    // The decoders take whole steps: a rate that is not a number or that no 32-bit step holds
    // is refused (converting it would be undefined).
    if (!std::isfinite(speed) || speed <= -2147483649.0 || speed >= 2147483648.0) return false;
    // The conversion drops the fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2. That is
    // why the lower bound above is -2147483649 exclusive: -2147483648.5 still truncates to a value
    // that fits.
    const auto step = static_cast<int32_t>(speed);
    const char* name = forward ? "FF" : "Rev";
    auto run = [&](AVDecoderAPI* decoder, const char* which) {
        // An absent decoder counts as having agreed, so a set with only video or only audio can
        // still change speed.
        if (decoder == nullptr) return true;
        const int32_t result = forward ? decoder->FastForward(step) : decoder->Reverse(step);
        if (result == 0) return true;
        if (result == kUnsupported) {
            DebugPrintf("CWinDecoders::%s: %s decoder does not support %s.\n", name, which, name);
        } else {
            DebugPrintf("CWinDecoders::%s: %s decoder failed to %s.\n", name, which, name);
        }
        return false;
    };
    // The video goes first, and its refusal keeps the audio from being asked. If the audio refuses
    // after the video agreed, state_ keeps its old value although the video has taken the new
    // rate.
    if (!run(video_.get(), "Video") || !run(audio_.get(), "Audio")) return false;
    state_ = forward ? kPreviewFastForward : kPreviewReverse;
    return true;
}

bool CWinDecoders::FF(double speed) {
    return Transport(true, speed);
}

bool CWinDecoders::Rev(double speed) {
    return Transport(false, speed);
}

// The answer is latched in done_: once true, no decoder is asked again until Play or LoopAudio
// clears it. A closed set returns the latch as it stands.
bool CWinDecoders::IsDone() {
    if (done_ || state_ == kPreviewClosed) return done_;
    done_ = still_ ? IsStillDone() : IsVideoDone();
    // Sound is asked only while the picture is unfinished, so whichever ends first ends the whole
    // preview.
    if (!done_) done_ = IsAudioDone();
    return done_;
}

bool CWinDecoders::IsVideoDone() {
    if (done_ || state_ == kPreviewClosed || !video_) return done_;
    const int32_t answer = video_->IsDone();
    // The decoder answers 0 for finished. One without the call leaves done_ false, so the end must
    // then come from the other decoder.
    if (answer == kUnsupported) {
        Refusal("CWinDecoders::IsDone: Video decoder doesn't have IsDone API.");
    } else {
        done_ = answer == 0;
    }
    return done_;
}

bool CWinDecoders::IsAudioDone() {
    if (done_ || state_ == kPreviewClosed || !audio_) return done_;
    const int32_t answer = audio_->IsDone();
    if (answer == kUnsupported) {
        Refusal("CWinDecoders::IsDone: Audio decoder doesn't have IsDone API.");
    } else {
        done_ = answer == 0;
    }
    return done_;
}

bool CWinDecoders::IsStillDone() {
    // The still is asked at most until it first says yes. Keeping that answer matters, because the
    // still stops itself at its end and its position then no longer shows that the end was
    // reached.
    if (!done_ && state_ != kPreviewClosed && still_) done_ = still_->IsDone();
    return done_;
}

// Restarts only the sound at the given time, in the order stop, seek, play; the picture and state_
// are untouched. A failure part way leaves the sound stopped or moved but not playing.
bool CWinDecoders::LoopAudio(double seconds) {
    if (state_ == kPreviewClosed || !audio_) return false;
    if (!Succeeded(audio_->Stop(true))) {
        Refusal("CWinDecoders::LoopAudio: Decoder refused to stop.");
        return false;
    }
    if (!Succeeded(audio_->Seek(seconds))) {
        Refusal("CWinDecoders::LoopAudio: Audio refused to seek.");
        return false;
    }
    if (!Succeeded(audio_->Play(false))) {
        Refusal("CWinDecoders::LoopAudio: Refused to play.");
        return false;
    }
    done_ = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Positions

bool CWinDecoders::Seek(double seconds) {
    if (state_ == kPreviewClosed) return false;
    // The video must move or the whole seek fails, before sound or still are touched. An
    // unsupported seek is a failure here, since the picture would otherwise stay where it was.
    if (video_) {
        const int32_t result = video_->Seek(seconds);
        if (result == kUnsupported) {
            Refusal("CWinDecoders::Seek: Video decoder does not support Seek.");
            return false;
        }
        if (result != 0) return false;
    }
    // The answer is dropped on purpose of the flow: a sound decoder that cannot seek does not fail
    // a seek the picture has made.
    SeekAudio(seconds);
    return still_ ? still_->Seek(seconds) : true;
}

bool CWinDecoders::SeekAudio(double seconds) {
    if (state_ == kPreviewClosed) return false;
    // Without a sound decoder there is nothing to move, which counts as success; a closed set is
    // still a failure.
    if (!audio_) return true;
    const int32_t result = audio_->Seek(seconds);
    if (result == 0) return true;
    if (result == kUnsupported) Refusal("CWinDecoders::Seek: Audio decoder does not support Seek.");
    return false;
}

// Tries the video first and reports the time the set then stands at. The still is used when there
// is no video or the video refuses, and it converts the frame into a time itself.
bool CWinDecoders::SeekFrame(int64_t frame, double* seconds) {
    if (state_ == kPreviewClosed) return false;
    if (video_ && video_->SeekFrame(frame) == 0) return GetPosition(seconds);
    if (!still_) {
        Refusal("CWinDecoders::SeekFrame: Video decoder failed to seek frame.");
        return false;
    }
    double reached = 0.0;
    const bool ok = still_->SeekFrame(frame, &reached);
    if (seconds != nullptr) *seconds = reached;
    // The sound follows to the time the still computed from the frame, so both stand at the same
    // moment. Here a sound decoder that cannot seek does fail the call, unlike in Seek.
    if (audio_ && audio_->Seek(reached) != 0) return false;
    return ok;
}

bool CWinDecoders::SeekByte(int64_t offset, double* seconds) {
    // The output is preset to -1.0, so a caller can tell a refused byte seek from one that landed
    // at 0.0.
    if (seconds != nullptr) *seconds = -1.0;
    if (video_ && video_->SeekByte(offset) == 0) return GetPosition(seconds);
    return false;
}

// The first source that answers wins, in the order video, audio, still. A decoder without a
// position call just passes the question on.
bool CWinDecoders::GetPosition(double* seconds) {
    if (state_ == kPreviewClosed) return false;
    if (video_ && video_->GetPosition(seconds) == 0) return true;
    if (audio_ && audio_->GetPosition(seconds) == 0) return true;
    return still_ && still_->GetPosition(seconds);
}

bool CWinDecoders::GetFramePosition(int64_t* frame) {
    if (state_ == kPreviewClosed) return false;
    if (video_ && video_->GetFramePosition(frame) == 0) return true;
    return still_ && still_->GetFramePosition(frame);
}

bool CWinDecoders::GetBytePosition(int64_t* offset) {
    return video_ && video_->GetBytePosition(offset) == 0;
}

// Both decoders receive the control even when the video refuses it. An unsupported call counts as
// a refusal, so the answer is true only if every decoder present accepted.
bool CWinDecoders::SendPrivateControl(uint32_t first, uint32_t second) {
    bool ok = true;
    if (video_ && video_->SendPrivateControl(first, second) != 0) ok = false;
    if (audio_ && audio_->SendPrivateControl(first, second) != 0) return false;
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Source facts

bool CWinDecoders::HasVideo() {
    return state_ != kPreviewClosed && video_ && video_->HasVideo() == 0;
}

bool CWinDecoders::HasAudio() {
    if (state_ == kPreviewClosed) return false;
    return (video_ && video_->HasAudio() == 0) || (audio_ && audio_->HasAudio() == 0);
}

bool CWinDecoders::IsStill() {
    return state_ != kPreviewClosed && still_ != nullptr;
}

bool CWinDecoders::GetVideoSize(int32_t* width, int32_t* height) {
    int32_t w = 0;
    int32_t h = 0;
    bool ok = false;
    if (still_) {
        ok = still_->GetSize(&w, &h);
    } else if (video_) {
        ok = video_->GetVideoSize(&w, &h) == 0;
    }
    // Both values go back to 0 on failure, in case a decoder wrote one of them before failing;
    // callers never see half a size.
    if (!ok) w = h = 0;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return ok;
}

bool CWinDecoders::GetLength(double* seconds) {
    if (video_ && video_->GetLength(nullptr, seconds) == 0) return true;
    if (audio_ && audio_->GetLength(nullptr, seconds) == 0) return true;
    return still_ && still_->GetDuration(seconds);
}

bool CWinDecoders::GetFrameCount(int64_t* frameCount) {
    if (video_ && video_->GetLength(frameCount, nullptr) == 0) return true;
    return audio_ && audio_->GetLength(frameCount, nullptr) == 0;
}

// The outputs are zeroed first, so a failure with no still leaves 0 rather than old values. Either
// pointer may be null.
bool CWinDecoders::GetFrameDuration(int64_t* frameCount, double* secondsPerFrame) {
    int64_t count = 0;
    double seconds = 0.0;
    if (frameCount != nullptr) *frameCount = 0;
    if (secondsPerFrame != nullptr) *secondsPerFrame = 0.0;
    if ((video_ && video_->GetLength(&count, &seconds) == 0) ||
        (audio_ && audio_->GetLength(&count, &seconds) == 0)) {
        if (frameCount != nullptr) *frameCount = count;
        // The average length of a frame: 300 frames over 12 seconds give 0.04. A decoder that
        // reports no frames gives 0.0 instead of a division by zero.
        if (secondsPerFrame != nullptr)
            *secondsPerFrame = count != 0 ? seconds / static_cast<double>(count) : 0.0;
        return true;
    }
    if (!still_) return false;
    // A still counts as one frame that lasts its whole duration, so 30 seconds of display are
    // reported as 1 frame of 30.0 seconds.
    if (frameCount != nullptr) *frameCount = 1;
    const bool ok = still_->GetDuration(&seconds);
    if (secondsPerFrame != nullptr) *secondsPerFrame = seconds;
    return ok;
}

bool CWinDecoders::SelectVideoStream(int32_t stream, int32_t first, int32_t kind) {
    // The caller numbers streams from first, the decoders from 0: stream 5 with first 3 is index
    // 2. For a still, index 0 selects the whole picture and higher ones its layers.
    int32_t index = stream - first;
    if (video_ && video_->SelectStream(1, &index, kind) == 0) return true;
    if (still_ && kind == 1) {
        still_->SelectLayer(index);
        return true;
    }
    return false;
}

bool CWinDecoders::SelectAudioStream(int32_t stream, int32_t first, int32_t kind) {
    int32_t index = stream - first;
    // Sound may come from the video decoder when no separate audio decoder is open, so that one is
    // asked instead.
    AVDecoderAPI* decoder = audio_ ? audio_.get() : video_.get();
    return decoder != nullptr && decoder->SelectStream(0, &index, kind) == 0;
}

bool CWinDecoders::SetVisible(bool visible) {
    visible_ = visible;
    return true;
}

bool CWinDecoders::Reserved() {
    return false;
}

void CWinDecoders::SetStillClock(bool on) {
    if (still_) still_->SetClockOn(on);
}

// ---------------------------------------------------------------------------------------------------
// Frames

bool CWinDecoders::GetFrameBits(double seconds, uint32_t* size, uint8_t* buffer, void* option) {
    if (size == nullptr) return false;
    // Works in two calls: with a null buffer it only reports the size needed, and with a buffer it
    // copies. A buffer that is too small fails, but *size then holds the size to allocate.
    if (video_) {
        int32_t needed = 0;
        if (video_->GetFrame(seconds, &needed, nullptr) == kUnsupported) return false;
        // A negative size is no size: taken as unsigned it would ask for a buffer of gigabytes.
        if (needed < 0) return false;
        if (buffer == nullptr) {
            *size = static_cast<uint32_t>(needed);
            return true;
        }
        if (*size < static_cast<uint32_t>(needed)) {
            *size = static_cast<uint32_t>(needed);
            return false;
        }
        // The size query above already named the time, so the copy passes -1.0 in its place and
        // uses the size just learned.
        return video_->GetFrame(-1.0, &needed, buffer) == 0;
    }
    if (still_) return still_->GetFrameBits(buffer, size, false, static_cast<PixelRect*>(option));
    return false;
}

bool CWinDecoders::GetFrameDIB(double seconds, void* option, std::unique_ptr<uint8_t[]>& holder,
                               int32_t* width, int32_t* height) {
    int32_t w = 0;
    int32_t h = 0;
    if (!GetVideoSize(&w, &h) || w == 0 || h == 0) return false;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    uint32_t size = 0;
    // A packed bitmap begins with a header of at least 40 bytes; anything shorter could not be
    // examined by the checks below.
    if (!GetFrameBits(seconds, &size, nullptr, option) || size < 40) return false;
    // The buffer starts zeroed, so bytes the decoder does not fill have a defined value.
    holder.reset(new uint8_t[size]());
    // The callers read the rows the bitmap's header describes: a header that describes more than
    // the decoder delivered is refused.
    if (!GetFrameBits(seconds, &size, holder.get(), option) || !IsUsablePackedDIB(holder.get(), size)) {
        // On failure the holder is emptied, so a caller cannot take a partly filled or rejected
        // bitmap for a frame.
        holder.reset();
        return false;
    }
    return true;
}

bool CWinDecoders::GrabFrame(WinPIPixmap* pixmap, double seconds, void* option,
                             const PixelPoint* targetSize) {
    if (pixmap == nullptr) return false;
    // A still draws itself, including layer choice and scaling, and ignores the time; only video
    // goes through a packed bitmap.
    if (still_) return still_->DrawToPixmap(pixmap, false, static_cast<PixelRect*>(option), targetSize);
    std::unique_ptr<uint8_t[]> frame;
    if (!GetFrameDIB(seconds, option, frame)) return false;
    if (targetSize != nullptr) {
        WinPIPixmap source;
        source.SetFromPackedDIB(frame.get());
        const int32_t width = source.GetWidth();
        // A bitmap's height may be negative to mark rows stored from the top. The source rectangle
        // needs the plain row count, so -480 becomes 480.
        const int32_t height = source.GetHeight() < 0 ? -source.GetHeight() : source.GetHeight();
        pixmap->Allocate(targetSize->x, targetSize->y, source.GetDepth(), nullptr, false, true);
        pixmap->Draw(&source, PixelRect{0, 0, targetSize->x, targetSize->y}, PixelRect{0, 0, width, height},
                     8);
    } else {
        pixmap->SetFromPackedDIB(frame.get());
    }
    return true;
}

bool CWinDecoders::GrabFrameToSurface(TesmarSurface::WinSurface* surface, double seconds, void* option,
                                      const PixelPoint* targetSize, bool flip) {
    if (surface == nullptr) return false;
    if (still_) return still_->DrawToSurface(surface, false, static_cast<PixelRect*>(option), targetSize);
    std::unique_ptr<uint8_t[]> frame;
    if (!GetFrameDIB(seconds, option, frame)) return false;
    // The header is copied out to read the sign of its height, which decides below whether the
    // rows must be turned over.
    gdi::BitmapInfoHeader header;
    std::memcpy(&header, frame.get(), sizeof header);
    const int32_t width = DIBWidth(frame.get());
    const int32_t height = DIBHeight(frame.get());
    const int32_t depth = DIBBitCount(frame.get());
    // A top-down bitmap and an explicit flip request lead to the same single flip; the two
    // together do not cancel out.
    const bool flipped = header.height < 0 || flip;
    const auto stride = static_cast<int32_t>(DIBStride(width, depth));
    uint8_t* bits = DIBBits(frame.get());
    if (targetSize != nullptr) {
        TesmarSurface::WinSurface source;
        // This surface only wraps the rows inside frame, so frame must stay alive until the blit
        // has finished.
        source.CreateFromDepth(width, height, depth, bits, stride, TesmarSurface::kSurfaceWrap);
        surface->CreateFromDepth(targetSize->x, targetSize->y, depth, nullptr, 0, TesmarSurface::kSurfaceNew);
        TesmarSurface::WinBlitter blitter;
        blitter.BlitWith(surface, &source, PixelRect{0, 0, targetSize->x, targetSize->y},
                         PixelRect{0, 0, width, height},
                         flipped ? TesmarSurface::kBlitFlipVertical : TesmarSurface::kBlitNone, 8);
    } else {
        // The rows are copied here because frame is freed on return. A negative stride tells the
        // surface that they run the other way.
        surface->CreateFromDepth(width, height, depth, bits, flipped ? -stride : stride,
                                 TesmarSurface::kSurfaceCopy);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Overlay forwarding

namespace {

using OverlayColours = std::array<uint32_t, kOverlayColours>;

// The first four entries of a colour table, 0 where the table ends early.
OverlayColours FirstColours(const std::vector<uint32_t>& table) {
    OverlayColours entries{};
    std::copy_n(table.begin(), std::min(table.size(), entries.size()), entries.begin());
    return entries;
}

// The same entries as the still decoder takes them: colour bytes 0-2, then the contrast.
void ToStillColours(const OverlayColours& entries, StillColourEntry (&still)[4]) {
    for (size_t i = 0; i < entries.size(); ++i) {
        // Unpacks the entry from its lowest byte up: 0x0F302010 gives colour bytes 0x10, 0x20 and
        // 0x30, and the contrast is 0x0F.
        for (int c = 0; c < 3; ++c) still[i].colour[c] = static_cast<uint8_t>(entries[i] >> (8 * c));
        still[i].contrast = static_cast<uint8_t>(entries[i] >> 24);
    }
}

} // namespace

bool CWinDecoders::InsertOverlayRenderer() {
    if (video_) return video_->InsertOverlayRenderer() == 0;
    if (still_) return still_->InsertOverlayRenderer();
    return false;
}

bool CWinDecoders::SetOverlayImage(WinPIPixmap* pixmap, int32_t y, int32_t x,
                                   const std::vector<uint32_t>& colours) {
    const OverlayColours entries = FirstColours(colours);
    if (video_)
        return video_->SetOverlayImage(pixmap, static_cast<uint32_t>(y), static_cast<uint32_t>(x),
                                       entries.data()) == 0;
    if (!still_) return false;
    StillColourEntry still[kOverlayColours];
    ToStillColours(entries, still);
    // A null pixmap is passed on as null header and bits, which makes the still drop its overlay.
    if (pixmap == nullptr) return still_->SetOverlayImage(nullptr, nullptr, y, x, still);
    // The lock is held until the still decoder has returned, since it reads the pixmap's header
    // and bits directly.
    PixLock lock(pixmap);
    return still_->SetOverlayImage(pixmap->GetHeader(), pixmap->GetBits(), y, x, still);
}

bool CWinDecoders::SetOverlayRect(int32_t top, int32_t left, int32_t width, int32_t height,
                                  const std::vector<uint32_t>& colours) {
    const OverlayColours entries = FirstColours(colours);
    // Video wins over a still, as in SetOverlayImage. For the still, a width or height of 0 clears
    // the highlight.
    if (video_) return video_->SetOverlayRect(top, left, width, height, entries.data()) == 0;
    if (!still_) return false;
    StillColourEntry still[kOverlayColours];
    ToStillColours(entries, still);
    return still_->SetHighlight(top, left, width, height, still);
}

// ---------------------------------------------------------------------------------------------------
// Audio extraction and demultiplexing

void CWinDecoders::ExtractAudio(TesmarPipes::FilterSync* consumer, TesmarPipes::IDataPin* input,
                                uint8_t channels, int32_t sampleRate, uint8_t bitsPerSample, double start,
                                double end, Tickler* tickler) {
    // The video decoder is preferred as the source of the sound, and the audio decoder serves only
    // when there is no video.
    AVDecoderAPI* decoder = video_ ? video_.get() : audio_.get();
    if (decoder == nullptr) ThrowTesmarMessage(EngineMessages::kDecoderErrors[0]);
    auto ring = std::make_unique<ring_rt_stream>(kAudioRingBytes);
    // The pin is given the ring before the consumer starts, so the input is in place when
    // WriteAudio first calls Process.
    input->stream = ring.get();
    AudioSink sink{ring.get(), consumer};
    int32_t result = 0;
    try {
        consumer->Start();
        result = decoder->ExtractAudioRange(channels, sampleRate, bitsPerSample, start, end, WriteAudio,
                                            &sink, ReportProgress, tickler);
        consumer->Stop();
    } catch (...) {
        // The consumer started above is stopped as on success (a failure of its stop does not
        // hide the decoder's); the ring goes with this call.
        try {
            consumer->Stop();
        } catch (...) {
        }
        input->stream = nullptr;
        throw;
    }
    // The ring goes with this call; the pin must not keep pointing at it.
    input->stream = nullptr;
    // The decoder's result is judged only after the consumer has stopped and the pin is cleared,
    // so these throws need no further tidying.
    if (result == kUnsupported) ThrowTesmarMessage(EngineMessages::kDecoderErrors[5]);
    if (result != 0) ThrowTesmarMessage(EngineMessages::kDecoderErrors[6]);
}

void CWinDecoders::SplitToStreams(const std::string& path, rt_stream* audio, rt_stream* video,
                                  double* videoStart, double* videoLength, double* audioStart,
                                  double* audioLength, Tickler* tickler) {
    // Each factory is tried in turn until one decoder splits the file. The member video_ holds the
    // candidate, and it is empty on every way out, so a video decoder that was open before does
    // not survive this call.
    bool split = false;
    try {
        for (const auto& factory : DecoderFactories()) {
            factory->CreateDecoder(video_);
            // A factory that supplies no decoder is passed over.
            if (!video_) continue;
            const int32_t result = video_->SplitToStreams(path.c_str(), audio, video, videoStart, videoLength,
                                                          audioStart, audioLength, ReportProgress, tickler);
            if (result == 0) {
                split = true;
                break;
            }
            // This one result ends the search at once and reaches the caller as a COM error; any
            // other failure lets the next factory try.
            if (result == kSplitRefused) throw com::_com_error(result, nullptr, com::GUID{});
        }
    } catch (...) {
        video_.reset();
        throw;
    }
    video_.reset();
    if (!split) ThrowTesmarMessage(EngineMessages::kDecoderErrors[0]);
}
