// The rasteriser's diagnostic trace: on for the life of the library when the file "C:\test_pamric.txt"
// exists as it is loaded. Each line is appended by opening the file, writing and closing it, under a
// lock of the trace's own; a line that cannot be appended is dropped.
#pragma once

namespace glyphs {

inline constexpr char kTraceFile[] = "C:\\test_pamric.txt";

// At load: when the file opens for reading, empties it, switches the trace on and writes the start line.
void StartTrace();
// At unload: the end lines, then the trace is off.
void EndTrace();
bool Tracing();
// Appends one printf-formatted line while tracing.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace glyphs
