// libFuzzer target of the Dapplor layered-picture reader: any bytes as a "qzv" file, listed, then each of
// the first layers decoded alone and on the whole canvas with opaque-bounds cropping. Findings: a crash,
// a hang, a read or write outside a buffer, or an allocation beyond the reader's limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/QzvParse.h"
#include "dvd/transcode/dshow/AVDecoderAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CQzvParse parse;
    if (!parse.Adopt(fmemopen(bytes.data(), bytes.size(), "rb"))) return 0;
    MediaInfo info;
    parse.GrabDapplor(&info);
    const int32_t layers = int32_t(parse.GetLayers().size());
    for (int32_t number = 1; number <= layers && number <= 4; ++number) {
        WinPIPixmap alone;
        parse.RenderLayer(number, &alone, false, nullptr);
        WinPIPixmap canvas;
        PixelRect crop;
        parse.RenderLayer(number, &canvas, true, &crop);
    }
    return 0;
}
