// The stream encoder that re-encodes a source video through a plug-in transcoder.
#pragma once

#include "dvd/transcode/StreamEncoder.h"

class M2VPluginTranscoder;

namespace DVDStreamEncoders {

class MPEGPluginEncoder : public StreamEncoder {
public:
    // Drives `transcoder`, which the caller owns and has set up; it must outlive the encoder.
    explicit MPEGPluginEncoder(M2VPluginTranscoder& transcoder) : transcoder_(&transcoder) {}

    // Transcodes source into output (its full path) with the transcoder, reporting whole percentages
    // through the progress callback (ReportEncodeProgress). A non-zero answer cancels: the transcoder
    // stops, the partial output is deleted and KV_X ('DVer', -19012) is raised, so that a cancelled
    // encode never leaves a file that looks finished. When anything fails the output file is deleted
    // (when it exists) and the failure thrown again.
    void Encode(const FileSpec& source, const FileSpec& output, StreamEncodeProgressProc progress,
                void* userData) override;

    // The transcoder's progress function: percent = fraction x 100 truncated toward zero, passed as
    // (percent, 100) to the encoder's callback. True (cancel) when the callback answers non-zero;
    // false without a callback or without an encoder.
    static bool ReportEncodeProgress(StreamEncoder* encoder, float fraction);

private:
    M2VPluginTranscoder* transcoder_;
    bool cancelled_ = false;
};

} // namespace DVDStreamEncoders
