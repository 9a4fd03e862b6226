// Frame retrieval of the engine session as the compositor uses it: a frame of a session file's
// stream decoded into a pixmap. Until the decoders are joined, the frames come from a source the
// caller installs (tests hand in fixture pictures).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class WinPIPixmap;

namespace DREditorMacros {

// Fills the target pixmap with the frame of the stream at `time` seconds (negative: the current
// position). The source raises the decoder's errors as KV_X ('DVer').
using FrameSource =
    std::function<void(const std::string& sessionFile, uint32_t streamId, double time, WinPIPixmap* target)>;

// Installs the source for the process (an empty one removes it). Not locked: install it before
// the compositor runs.
void SetFrameSource(FrameSource source);

// Decodes the frame at the time into the target through the installed source; with none, raises
// -47001 ('DVer', no decoder for this stream type).
void RetrieveFrame(const std::string& sessionFile, uint32_t streamId, double time, WinPIPixmap* target);

} // namespace DREditorMacros
