// The stream encoder that re-encodes a source video through the plug-in transcoder.
#pragma once

#include "dvd/transcode/StreamEncoder.h"

namespace DVDStreamEncoders {

class MPEGPluginEncoder : public StreamEncoder {
public:
    // Transcodes source into output (its full path), reporting whole percentages through the
    // progress callback, whose non-zero answer cancels. When anything fails the output file is
    // deleted (when it exists) and the failure thrown again.
    void Encode(const FileSpec& source, const FileSpec& output, StreamEncodeProgressProc progress,
                void* userData) override;
};

} // namespace DVDStreamEncoders
