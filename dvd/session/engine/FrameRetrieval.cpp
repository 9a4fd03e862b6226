// Frame and thumbnail retrieval through the frame cache.
#include "dvd/session/engine/FrameRetrieval.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "dvd/files/FrameCache.h"
#include "dvd/model/DREditor.h"
#include "dvd/operations/engine/FrameGrab.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"

namespace {

// Serialises extraction and the storing of its result, process-wide.
TesmarCriticalSection& RetrievalSection() {
    // The lock is a local static, so it is constructed on the first call, and the language makes
    // that construction happen once even when several threads arrive together.
    static TesmarCriticalSection section;
    return section;
}

// Pixmap heights are signed here and the sign is dropped, so a height of -480 counts as 480 rows
// in size comparisons and drawing rectangles.
int32_t RetrievalHeight(const WinPIPixmap& picture) {
    return std::abs(picture.GetHeight());
}

// The test is against zero rather than for a positive value, since a negative height still
// describes a picture.
bool RetrievalHasSize(const WinPIPixmap& picture) {
    return picture.GetWidth() != 0 && picture.GetHeight() != 0;
}

} // namespace

namespace DREditorMacros {

ImageRetriever::~ImageRetriever() = default;

// The steps are fixed here and the three virtual methods supply the policy. One of two pixmaps
// receives the picture: `target` when it can be taken as it comes, `working` when it must still be
// stretched into `target`.
void ImageRetriever::Retrieve(DVDStream& stream, double seconds, CWinDecoders& decoders,
                              TesmarCacheEditor* cache, WinPIPixmap& target, uint32_t stillOption,
                              const PixelPoint* size, const PixelRect* rect) {
    WinPIPixmap working;
    // The 1 x 1 is a placeholder; `wanted` is read only once `scale` is set, and both places that
    // set it assign a real size first.
    PixelPoint wanted{1, 1};
    bool scale = false;
    bool compose = false;
    WinPIPixmap* extractInto = &target;
    if (size != nullptr) {
        wanted = *size;
        scale = true;
    }
    // An already sized target overrides `size`: a 720 x 480 target without `rect` wants 720 x 480
    // whatever the caller passed. Extraction is diverted to `working` because the target's own
    // pixels are the drawing surface.
    if (RetrievalHasSize(target)) {
        wanted = rect != nullptr ? PixelPoint{rect->width, rect->height}
                                 : PixelPoint{target.GetWidth(), RetrievalHeight(target)};
        scale = true;
        compose = true;
        extractInto = &working;
    }
    const int32_t frame = FrameIndexAtTime(stream, seconds);

    const bool bound = cache != nullptr && cache->IsValid();
    bool extract = true;
    if (bound && stream.HasFrameCacheRef(static_cast<uint32_t>(frame))) {
        try {
            const std::string id = GetCacheID(stream, frame);
            if (!id.empty() && cache->Contains(id)) {
                // A cached picture has the size it was stored with, so when a size is wanted it is
                // loaded aside for stretching; otherwise it goes straight into the target.
                WinPIPixmap& into = scale ? working : target;
                if (WinPIPixmapUtils::LoadFromCache(*cache, id, into)) {
                    extract = false;
                    if (scale) {
                        // Cached pictures are only ever shrunk or kept: for a wanted 720 x 480, a
                        // cached 320 x 240 is extracted again, while a cached 1440 x 960 serves.
                        // Falling short in one dimension is enough.
                        if (into.GetWidth() < wanted.x || RetrievalHeight(into) < wanted.y) {
                            extract = true;
                        } else if (!RetrievalHasSize(target)) {
                            // An empty target needs an area before the final draw, so it gets the
                            // wanted size at the cached picture's depth. The extraction path skips
                            // this, as Extract receives the size and fills the target itself.
                            target.Allocate(wanted.x, wanted.y, into.GetDepth(), nullptr, false, false);
                            compose = true;
                        }
                    }
                }
            }
        } catch (...) {
            // An unreadable cached picture is extracted anew, never reported.
            extract = true;
        }
    }
    if (extract) {
        TesmarAutoCriticalSection held(&RetrievalSection());
        Extract(stream, seconds, decoders, *extractInto, stillOption, scale ? &wanted : nullptr);
        if (bound) {
            // The ID exists only once the picture is stored, so it is recorded on the stream
            // second. An exception from Extract or from the store leaves the stream's old ID in
            // place.
            const std::string id = WinPIPixmapUtils::StoreInCache(*cache, *extractInto);
            SetCacheID(stream, frame, id);
        }
    }
    if (compose) {
        const PixelRect to =
            rect != nullptr ? *rect : PixelRect{0, 0, target.GetWidth(), RetrievalHeight(target)};
        target.Draw(&working, to, PixelRect{0, 0, working.GetWidth(), RetrievalHeight(working)}, 0);
    }
}

std::string FrameRetriever::GetCacheID(DVDStream& stream, int32_t frame) {
    // The index -1 of a negative time arrives here as 4294967295, in the getter and the setter
    // alike, so both address the same entry.
    return stream.GetFrameCacheID(static_cast<uint32_t>(frame));
}
void FrameRetriever::SetCacheID(DVDStream& stream, int32_t frame, const std::string& id) {
    stream.SetFrameCacheID(static_cast<uint32_t>(frame), id);
}
void FrameRetriever::Extract(DVDStream& stream, double seconds, CWinDecoders& decoders, WinPIPixmap& target,
                             uint32_t stillOption, const PixelPoint* size) {
    FrameGrab::GetFrame(decoders, stream, seconds, target, stillOption, size);
}

std::string ThumbRetriever::GetCacheID(DVDStream& stream, int32_t frame) {
    return stream.GetThumbCacheID(static_cast<uint32_t>(frame));
}
void ThumbRetriever::SetCacheID(DVDStream& stream, int32_t frame, const std::string& id) {
    stream.SetThumbCacheID(static_cast<uint32_t>(frame), id);
}
void ThumbRetriever::Extract(DVDStream& stream, double seconds, CWinDecoders& decoders, WinPIPixmap& target,
                             uint32_t, const PixelPoint*) {
    FrameGrab::GetThumbnail(decoders, stream, seconds, target);
}

void RetrieveFrame(DVDStream& stream, double seconds, CWinDecoders& decoders, TesmarCacheEditor* cache,
                   WinPIPixmap& target, uint32_t stillOption, const PixelPoint* size, const PixelRect* rect) {
    FrameRetriever retriever;
    retriever.Retrieve(stream, seconds, decoders, cache, target, stillOption, size, rect);
}

void RetrieveStreamImage(DVDStream& stream, double seconds, CWinDecoders& decoders, TesmarCacheEditor* cache,
                         WinPIPixmap& target) {
    // Without a size, an empty target takes the picture unscaled, while a target still holding a
    // picture has the new one stretched into it.
    RetrieveFrame(stream, seconds, decoders, cache, target, 0, nullptr, nullptr);
}

void RetrieveProjectStreamFrame(DREditor& project, const std::string& sessionFile, uint32_t streamId,
                                double seconds, WinPIPixmap* target) {
    if (target == nullptr) return;
    // The manager is declared first so that it is destroyed last: the stream passed below is
    // obtained from it and must stay usable throughout the retrieval.
    BasicSessionFileMgr manager(project, sessionFile, streamId);
    CWinDecoders decoders;
    TesmarCacheEditor cache = project.GetCache();
    RetrieveStreamImage(manager.GetStream(), seconds, decoders, &cache, *target);
}

void FindPosterFrame(DVDStream& stream, double start, CWinDecoders& decoders, TesmarCacheEditor* cache,
                     WinPIPixmap& target, double& chosen) {
    constexpr double kPosterSpan = 15.0;
    constexpr uint64_t kPosterBudgetMs = 5000;
    constexpr uint16_t kPosterDeviation = 33;
    double duration = stream.GetDuration();
    // A damaged session file's duration must not send the search to times no stream has.
    if (!std::isfinite(duration)) duration = 0.0;
    // At this step the limit is 15 / 0.33 = 45.45, which allows 46 tries.
    double step = 0.33;
    int32_t warmUp = 3;
    uint16_t bestDeviation = 0;
    double bestTime = 0.0;
    int32_t tries = 0;
    double t = start;
    // Set before the first retrieval, so a caller still has a defined time if that retrieval
    // throws.
    chosen = start;
    const uint64_t searchStart = GetMilliseconds();
    do {
        const uint64_t tryStart = GetMilliseconds();
        RetrieveStreamImage(stream, t, decoders, cache, target);
        const auto deviation = static_cast<uint16_t>(PixmapGetColourDeviation(&target));
        // The strict comparison keeps the earliest of equally varied pictures and leaves time 0
        // when every deviation is 0.
        if (deviation > bestDeviation) {
            bestDeviation = deviation;
            bestTime = t;
        }
        if (deviation >= kPosterDeviation) {
            chosen = t;
            return;
        }
        const uint64_t now = GetMilliseconds();
        if (now - searchStart > kPosterBudgetMs) break;
        // The first three tries leave the step alone, however long they take.
        if (warmUp > 0) {
            --warmUp;
        } else {
            const double tookSeconds = double(now - tryStart) * 0.001;
            if (tookSeconds > 0.33) {
                // The subtraction is unsigned and cannot wrap, because a search over budget has
                // already left the loop.
                const double leftSeconds = double(kPosterBudgetMs - (now - searchStart)) * 0.001;
                // The remaining span is spread over the tries that still fit. From start 0 the
                // fourth try is at 0.99 s; if it took 0.5 s with 3 s left, six tries fit and the
                // step becomes 14.01 / 6, about 2.3 s. The loop limit then falls to about 6.4
                // tries.
                step = (kPosterSpan - t) / (leftSeconds / tookSeconds);
            }
        }
        t += step;
        // Written as a negation so that a time that is not a number is also replaced by the
        // duration.
        if (!(t < duration)) t = duration;
        // Without the release the next picture would be stretched into the size of this one.
        target.Release();
        ++tries;
    } while (double(tries) < kPosterSpan / step);
    target.Release();
    chosen = bestTime;
    // Only the time of the best picture was kept, so the picture is retrieved again; with a bound
    // cache it can come from there.
    RetrieveStreamImage(stream, bestTime, decoders, cache, target);
}

void FindPosterTime(DVDStream& stream, TesmarCacheEditor* cache, double start, double& chosen) {
    CWinDecoders decoders;
    WinPIPixmap picture;
    FindPosterFrame(stream, start, decoders, cache, picture, chosen);
}

void FindPosterTimeFromStart(DVDStream& stream, TesmarCacheEditor* cache, double& chosen) {
    FindPosterTime(stream, cache, 0.0, chosen);
}

} // namespace DREditorMacros

int32_t FrameIndexAtTicks(DVDStream& stream, int64_t ticks) {
    const double rate = stream.GetStreamInfo().GetFrameRate();
    // Truncation makes a frame cover its whole duration: at 25 frames per second, 66,150,000 ticks
    // (0.05 s) give 1.25 and so frame 1.
    return static_cast<int32_t>(std::trunc(rate * double(ticks) / double(kRetrievalTicksPerSecond)));
}

int32_t FrameIndexAtTime(DVDStream& stream, double seconds) {
    if (seconds < 0) return -1;
    // Adding 0.5 before the cast rounds to the nearest tick, so a time a hair below a frame
    // boundary through floating-point error is not keyed to the frame before. At rate 25, 0.04 s
    // becomes 52,920,000 ticks, exactly frame 1.
    return FrameIndexAtTicks(stream, static_cast<int64_t>(seconds * double(kRetrievalTicksPerSecond) + 0.5));
}

double FrameStartTime(DVDStream& stream, double seconds) {
    const double rate = stream.GetStreamInfo().GetFrameRate();
    // The rate is checked before it is used as a divisor below.
    if (seconds < 0 || !std::isfinite(rate) || rate <= 0) return seconds;
    // At 25 frames per second, 0.05 s belongs to frame 1 and gives 0.04 s.
    return FrameIndexAtTime(stream, seconds) / rate;
}

void GetStreamPictureSize(DVDStream& stream, uint16_t& width, uint16_t& height) {
    width = 0;
    height = 0;
    if (!stream.IsVideoOrStill()) return;
    Stream::StreamInfoEditor info = stream.GetStreamInfo();
    RectEditor frame;
    info.GetFrameRect(frame);
    // The edges are taken as the size, which fits a rectangle starting at 0, 0; each is cut to 16
    // bits.
    width = static_cast<uint16_t>(frame.GetRight());
    height = static_cast<uint16_t>(frame.GetBottom());
}
