// libavcodec's messages in the outside encoder libraries: at the level FFmpeg keeps, they go to the
// debug output as a library's own diagnostics would (a library prints nothing on its host's standard
// error).
#pragma once

#include <cstdarg>

extern "C" {
#include <libavutil/log.h>
}

#include "outside/win32/DebuggerOutput.h"

namespace vivezudadev {

// FFmpeg's message callback. Each source that includes it has its own copy (internal linkage), so a
// module that installs it puts FFmpeg's default back before it is unloaded.
static inline void LibavToDebugOutput(void* context, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level()) return;
    char line[1024];
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    win32::OutputDebugStringA(line);
}

// Sends FFmpeg's messages to the debug output through this source's callback, or gives FFmpeg its
// default back (process-wide).
static inline void RouteLibavMessages() {
    av_log_set_callback(&LibavToDebugOutput);
}
static inline void UnrouteLibavMessages() {
    av_log_set_callback(&av_log_default_callback);
}

} // namespace vivezudadev
