// Frame retrieval through the fixture source or the retrieval installed at start-up.
#include "dvd/session/streams/EditorMacros.h"

#include "dvd/model/DREditor.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <utility>

namespace DREditorMacros {
namespace {

constexpr int32_t kNoDecoderForStream = -47001;

FrameSource& Source() {
    static FrameSource source;
    return source;
}

StreamFrameRetrieval& Retrieval() {
    static StreamFrameRetrieval retrieval = nullptr;
    return retrieval;
}

} // namespace

void SetFrameSource(FrameSource source) {
    Source() = std::move(source);
}

void InstallStreamFrameRetrieval(StreamFrameRetrieval retrieval) {
    Retrieval() = retrieval;
}

void RetrieveFrame(DREditor& project, const std::string& sessionFile, uint32_t streamId, double time,
                   WinPIPixmap* target) {
    if (Source()) {
        Source()(sessionFile, streamId, time, target);
        return;
    }
    // Without a project no stream can be found to decode.
    if (Retrieval() == nullptr || !project.IsValid()) ThrowDVDErr(kNoDecoderForStream);
    Retrieval()(project, sessionFile, streamId, time, target);
}

} // namespace DREditorMacros
