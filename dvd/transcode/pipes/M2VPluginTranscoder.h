// Re-encoding of a source video into an MPEG-1 or MPEG-2 video stream through the current transcoder
// plug-in: a frame reader (QuickTime for ".mov" and ".qt", the video graph otherwise), the image
// scaler and the plug-in encoder filter in one chain, with progress and cancelling through a callback.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/operations/streams/Tickler.h"

class EncoderPlugin;
class FileSpec;
class StreamEncoder;

namespace TesmarPipes {
class Filter;
class FrameReaderFilterSyncBase;
} // namespace TesmarPipes

// Progress of a transcode: the encoder handed to Transcode and the fraction of frames done; a
// non-zero answer cancels.
using M2VProgressCallback = int32_t (*)(StreamEncoder* encoder, float fraction);

// One job: construct, set the members, Transcode, destroy. Only one transcode runs at a time in a
// process (the progress target is process-wide).
class M2VPluginTranscoder {
public:
    // Takes the registry's current plug-in; engine error 1 when no registry exists.
    M2VPluginTranscoder();
    virtual ~M2VPluginTranscoder() = default;

    void SetOutputPath(const std::string& path) { outputPath = path; }
    void SetProgressCallback(M2VProgressCallback callback) { progressCallback = callback; }

    // Encodes the source into the output path. Up to 3 attempts 1000 ms apart, each with a new
    // video-graph reader (the QuickTime reader only in the first); the last failure is thrown.
    // A failed run may leave a partial output file: the caller deletes it.
    void Transcode(const FileSpec& source, StreamEncoder* encoder);
    // 0, -1000 (picture size not allowed), -997 (wide flag not 0 or 1) or -996 (MPEG-2 flag not 0 or 1).
    [[nodiscard]] int32_t Validate() const;
    // The GOP length (parameter 11) from the lengths a plug-in offers: the largest not above 17
    // (NTSC) or 15 (otherwise); 0 when every one is larger.
    static int32_t ChooseGopLength(std::vector<int32_t> offered, bool ntscVideo);
    // One run of the chain with the chosen reader.
    void RunChain(TesmarPipes::FrameReaderFilterSyncBase& reader, StreamEncoder* encoder);

    int32_t ntsc = 1;
    int32_t wide = 0;
    int32_t mpeg2 = 1;
    int32_t width = 720;
    int32_t height = 480;
    int32_t bitRate = 8000000;
    double startTime = 0.0;
    double endTime = 0.0; // 0 or less: the whole source
    std::string outputPath;
    M2VProgressCallback progressCallback = nullptr;
    EncoderPlugin* plugin = nullptr;
    bool progressiveSource = true;
    // A wide source into a picture that is not: letterboxed (ImageScalerFilter::letterbox).
    bool letterbox = false;
};

// The form the engine's stream transcode builds, with its setters.
class M2VMotionPluginTranscoder : public M2VPluginTranscoder {
public:
    // NTSC unless the standard code is 1; the further value is kept and never read.
    void Init(int32_t standard, int32_t mpeg2Flag, int32_t pictureWidth, int32_t pictureHeight,
              int32_t wideFlag, int32_t extra);
    void SetBitRate(int32_t bits) { bitRate = bits; }
    void SetStartTime(double seconds) { startTime = seconds; }
    void SetEndTime(double seconds) { endTime = seconds; }

    int32_t extraValue = 0;
};

// Calls the stop operation of a started pipe element and swallows whatever it throws: a run that
// ends (also by an exception) stops every element it started.
void StopIgnoringErrors(TesmarPipes::Filter& element) noexcept;
// Empties the process-wide slot that holds the progress function of the transcode run under way.
void ClearTranscodeCallback() noexcept;

// Reports the reader's frame position to the process-wide progress target as a fraction of the
// run's frames; a non-zero answer of the callback cancels.
class CM2VProgressTicklerImpl : public OpenTicklerImplBase {
public:
    void Progress(int64_t framesDone) override;
    int32_t cancelValue = 0;
};
