// The buffered file stream the codec hands the encoder library as its output: one file, or on
// request a numbered series of files, written through the stream's own buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vivezudadev {
struct bufstream;
}

namespace gildane {

// Receives one narrow text when an open fails; may be null.
using StreamMessageCallback = void (*)(const char* text);

// A file stream on the Windows path (under 256 characters) with a buffer of bufferSize bytes; null,
// after one message to the callback, when the path is too long, the file cannot be opened or memory
// is short. The first form creates or truncates the file; the second updates an existing file from
// its beginning and creates it when it is missing.
vivezudadev::bufstream* bufstream_open_file(const char* path, uint32_t bufferSize,
                                            StreamMessageCallback callback);
vivezudadev::bufstream* bufstream_reopen_file(const char* path, uint32_t bufferSize,
                                              StreamMessageCallback callback);

// The path of the next file of a split series, in place in path (capacity bytes with the
// terminator). *counter is the position of the three-digit counter, negative before the first split:
// then the first "000" of the path is the counter, or "000" goes before the last '.' (at the end
// without one). False, with path and *counter unchanged, when the counter is at "999" or the path
// would not fit.
bool AdvanceSplitPath(char* path, size_t capacity, int32_t* counter);

} // namespace gildane
