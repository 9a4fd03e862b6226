// Frame retrieval through the installed frame source.
#include "dvd/session/EditorMacros.h"

#include "dvd/tree/diagnostics/KV_X.h"

#include <utility>

namespace DREditorMacros {
namespace {

constexpr int32_t kNoDecoderForStream = -47001;

FrameSource& Source() {
    static FrameSource source;
    return source;
}

} // namespace

void SetFrameSource(FrameSource source) {
    Source() = std::move(source);
}

void RetrieveFrame(const std::string& sessionFile, uint32_t streamId, double time, WinPIPixmap* target) {
    if (!Source()) ThrowDVDErr(kNoDecoderForStream);
    Source()(sessionFile, streamId, time, target);
}

} // namespace DREditorMacros
