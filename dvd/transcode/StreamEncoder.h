// Abstract base of the engine's stream encoders, with the progress forwarding they share.
#pragma once

#include <cstdint>

class FileSpec;

// Progress of an encode: work done of total; a non-zero answer asks to cancel.
using StreamEncodeProgressProc = int32_t (*)(int64_t done, int64_t total, void* userData);

class StreamEncoder {
public:
    StreamEncoder() = default;
    StreamEncoder(const StreamEncoder&) = delete;
    StreamEncoder& operator=(const StreamEncoder&) = delete;
    virtual ~StreamEncoder();

    // Encodes the source file into the output file, reporting through the callback (may be null).
    virtual void Encode(const FileSpec& source, const FileSpec& output, StreamEncodeProgressProc progress,
                        void* userData) = 0;

    // The encoder's callback with (done, total, user data), or 0 when it has none.
    static int32_t ReportProgress(int32_t done, int32_t total, StreamEncoder& encoder);

protected:
    StreamEncodeProgressProc progress_ = nullptr;
    void* userData_ = nullptr;
};
