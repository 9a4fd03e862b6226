// Frame retrieval of the engine session as the compositor uses it: a frame of a project's
// session-file stream decoded into a pixmap. The retrieval itself sits in a higher link row, which
// installs it at engine start-up; tests may install fixture pictures instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DREditor;
class WinPIPixmap;

namespace DREditorMacros {

// Fills the target pixmap with the frame of the stream at `time` seconds. The source raises the
// decoder's errors as KV_X ('DVer').
using FrameSource =
    std::function<void(const std::string& sessionFile, uint32_t streamId, double time, WinPIPixmap* target)>;

// Installs fixture pictures for the process, served in place of the retrieval (an empty source
// removes them). Not locked: install it before the compositor runs.
void SetFrameSource(FrameSource source);

// The frame retrieval over the project's stream (session-file entry name and stream "UniqueID");
// installed once at engine start-up (null removes it). Not locked.
using StreamFrameRetrieval = void (*)(DREditor& project, const std::string& sessionFile, uint32_t streamId,
                                      double time, WinPIPixmap* target);
void InstallStreamFrameRetrieval(StreamFrameRetrieval retrieval);

// Decodes the frame at the time into the target: through the fixture source when one is
// installed, else through the installed retrieval; with neither, or for an unbound project, raises
// -47001 ('DVer', no decoder for this stream type). The retrieval's errors (a missing stream, -47009, -47010,
// -19901) pass on.
void RetrieveFrame(DREditor& project, const std::string& sessionFile, uint32_t streamId, double time,
                   WinPIPixmap* target);

} // namespace DREditorMacros
