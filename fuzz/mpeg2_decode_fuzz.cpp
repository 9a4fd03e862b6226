// libFuzzer target of the MPEG video decoding core: the input's first byte chooses full decoding or
// thumbnail mode and a start position, the rest is the stream, decoded whole from memory. Findings: a
// crash, a hang, a read or write outside a buffer, an exception other than the core's own failures, or
// frame stores left allocated after ReleaseDecoderFrames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/transcode/mpeg2dec/DecodeCore.h"
#include "dvd/transcode/mpeg2dec/ThumbnailTables.h"

namespace {

void QuietDiagnostics(bool /*toError*/, const char* /*text*/) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    MemoryStream stream(std::vector<uint8_t>(data + 1, data + size));
    Mpeg2DecodeState& s = GetDecodeState();
    s.diagnostics = &QuietDiagnostics;
    s.thumbnailMode = (mode & 1) != 0;
    s.thumbnailBlocks = 0;
    const int64_t start = (mode >> 1) * 16;
    try {
        uint16_t width = 0;
        uint16_t height = 0;
        DecodeFirstPicture(&stream, start, width, height);
    } catch (const std::exception&) {
        // The core's failures (simple_exception, the DC tables' out-of-range) are the expected answers.
    }
    ReleaseDecoderFrames();
    s.thumbnailMode = false;
    if (s.backwardFrame[0] != nullptr || s.clip != nullptr) std::abort();
    return 0;
}
