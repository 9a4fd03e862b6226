// A picture of one moment of a stream through the project's frame cache: looked up first, extracted
// from the stream when the cache cannot serve it, then stored and its cache ID kept on the stream.
#pragma once

#include <cstdint>
#include <string>

class CWinDecoders;
class DREditor;
class DVDStream;
class TesmarCacheEditor;
class WinPIPixmap;
struct PixelPoint;
struct PixelRect;

namespace DREditorMacros {

// A retrieval policy: where the cache ID of a frame is kept and how a picture is extracted.
class ImageRetriever {
public:
    virtual ~ImageRetriever();
    virtual std::string GetCacheID(DVDStream& stream, int32_t frame) = 0;
    virtual void SetCacheID(DVDStream& stream, int32_t frame, const std::string& id) = 0;
    virtual void Extract(DVDStream& stream, double seconds, CWinDecoders& decoders, WinPIPixmap& target,
                         uint32_t stillOption, const PixelPoint* size) = 0;

    // The picture at `seconds` into the target (a null or unbound cache: always extracted, nothing
    // stored). A target that already has a size gets the picture stretched into its whole area or
    // into `rect`. Extraction and storing run under one process-wide lock; a cached picture that
    // cannot be read, or is smaller than the wanted size, is extracted again. Extraction errors
    // (-47009, -47010, -19901, 'DVer') pass through with the cache untouched.
    void Retrieve(DVDStream& stream, double seconds, CWinDecoders& decoders, TesmarCacheEditor* cache,
                  WinPIPixmap& target, uint32_t stillOption, const PixelPoint* size, const PixelRect* rect);
};

// Full frames, keyed by the stream's "FrameCacheID".
class FrameRetriever : public ImageRetriever {
public:
    std::string GetCacheID(DVDStream& stream, int32_t frame) override;
    void SetCacheID(DVDStream& stream, int32_t frame, const std::string& id) override;
    void Extract(DVDStream& stream, double seconds, CWinDecoders& decoders, WinPIPixmap& target,
                 uint32_t stillOption, const PixelPoint* size) override;
};

// Thumbnails, keyed by the stream's "ThumbCacheID"; extraction ignores the still option and size.
class ThumbRetriever : public ImageRetriever {
public:
    std::string GetCacheID(DVDStream& stream, int32_t frame) override;
    void SetCacheID(DVDStream& stream, int32_t frame, const std::string& id) override;
    void Extract(DVDStream& stream, double seconds, CWinDecoders& decoders, WinPIPixmap& target,
                 uint32_t stillOption, const PixelPoint* size) override;
};

// Retrieve through a FrameRetriever made for the call.
void RetrieveFrame(DVDStream& stream, double seconds, CWinDecoders& decoders, TesmarCacheEditor* cache,
                   WinPIPixmap& target, uint32_t stillOption, const PixelPoint* size, const PixelRect* rect);
void RetrieveStreamImage(DVDStream& stream, double seconds, CWinDecoders& decoders, TesmarCacheEditor* cache,
                         WinPIPixmap& target);
// RetrieveFrame of the project's stream (session-file entry name, stream "UniqueID") through the
// project's frame cache, with a decoder set made for the call: the compositor's retrieval, installed
// at engine start-up (InstallStreamFrameRetrieval). A missing entry or stream raises the session
// layer's error.
void RetrieveProjectStreamFrame(DREditor& project, const std::string& sessionFile, uint32_t streamId,
                                double seconds, WinPIPixmap* target);

// Steps from `start` through the stream (0.33 s at first) until a picture's largest channel deviation
// is 33 or more, within 5,000 ms of the millisecond clock and 15 / step tries; `chosen` is that time,
// else the time of the most varied picture (0 when none varies), whose picture the target then holds.
// Times never pass the stream's duration; a duration that is not finite counts as 0.
void FindPosterFrame(DVDStream& stream, double start, CWinDecoders& decoders, TesmarCacheEditor* cache,
                     WinPIPixmap& target, double& chosen);
// FindPosterFrame on a decoder set and a picture of its own, both discarded.
void FindPosterTime(DVDStream& stream, TesmarCacheEditor* cache, double start, double& chosen);
void FindPosterTimeFromStart(DVDStream& stream, TesmarCacheEditor* cache, double& chosen);

} // namespace DREditorMacros

// Ticks of the retrieval's time base per second.
inline constexpr int64_t kRetrievalTicksPerSecond = 1323000000;

// truncate(frame rate x ticks / 1,323,000,000), the rate from the stream's "FrameRate".
int32_t FrameIndexAtTicks(DVDStream& stream, int64_t ticks);
// The frame index the retrieval keys `seconds` by: FrameIndexAtTicks of the time rounded to ticks;
// -1 (no particular frame) for a negative time.
int32_t FrameIndexAtTime(DVDStream& stream, double seconds);
// The time, seconds, at which the frame the retrieval serves for `seconds` starts (its index over the
// stream's "FrameRate"); `seconds` itself for a negative time or a rate that is not positive and
// finite (a still).
double FrameStartTime(DVDStream& stream, double seconds);
// The "FrameRect" right and bottom edges of a video or still stream; 0 x 0 for any other.
void GetStreamPictureSize(DVDStream& stream, uint16_t& width, uint16_t& height);
