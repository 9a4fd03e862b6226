// The plug-in stream encoder: output path, percentage progress, and no output left after a failure.
#include "dvd/transcode/MPEGPluginEncoder.h"

#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/transcode/pipes/M2VPluginTranscoder.h"

namespace DVDStreamEncoders {

namespace {

int32_t ReportPercent(StreamEncoder* encoder, float fraction) {
    if (!encoder) return 0;
    return StreamEncoder::ReportProgress(int32_t(fraction * 100.0f), 100, *encoder);
}

} // namespace

void MPEGPluginEncoder::Encode(const FileSpec& source, const FileSpec& output,
                               StreamEncodeProgressProc progress, void* userData) {
    progress_ = progress;
    userData_ = userData;
    try {
        M2VMotionPluginTranscoder transcoder;
        transcoder.SetOutputPath(output.GetPath());
        transcoder.SetProgressCallback(ReportPercent);
        transcoder.Transcode(source, this);
    } catch (...) {
        FileSpec written = output;
        if (written.Exists()) (void)written.Remove();
        throw;
    }
}

} // namespace DVDStreamEncoders
