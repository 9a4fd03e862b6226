// The plug-in stream encoder: output path, percentage progress, and no output left after a failure
// or a cancel.
#include "dvd/transcode/MPEGPluginEncoder.h"

#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/transcode/pipes/M2VPluginTranscoder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace DVDStreamEncoders {

namespace {

int32_t PercentCallback(StreamEncoder* encoder, float fraction) {
    return MPEGPluginEncoder::ReportEncodeProgress(encoder, fraction) ? 1 : 0;
}

void RemoveOutput(const FileSpec& output) {
    FileSpec written = output;
    if (written.Exists()) (void)written.Remove();
}

} // namespace

bool MPEGPluginEncoder::ReportEncodeProgress(StreamEncoder* encoder, float fraction) {
    if (!encoder) return false;
    const bool cancel = StreamEncoder::ReportProgress(int32_t(fraction * 100.0f), 100, *encoder) != 0;
    if (auto* plugin = dynamic_cast<MPEGPluginEncoder*>(encoder); plugin && cancel) plugin->cancelled_ = true;
    return cancel;
}

void MPEGPluginEncoder::Encode(const FileSpec& source, const FileSpec& output,
                               StreamEncodeProgressProc progress, void* userData) {
    progress_ = progress;
    userData_ = userData;
    cancelled_ = false;
    try {
        transcoder_->SetOutputPath(output.GetPath());
        transcoder_->SetProgressCallback(PercentCallback);
        transcoder_->Transcode(source, this);
    } catch (...) {
        RemoveOutput(output);
        throw;
    }
    // A cancel ends the transcoder's run without an error; what it wrote is only part of the source.
    if (cancelled_) {
        RemoveOutput(output);
        throw KV_X(kDomainDVD, kErrUserCancel);
    }
}

} // namespace DVDStreamEncoders
