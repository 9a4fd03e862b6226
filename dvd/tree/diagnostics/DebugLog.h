// The process-wide debug log file, the debug switches, and one-value registry reads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace win32 {
struct RegistryKey;
}

// Opens the process-wide debug log, a text file of time-stamped lines kept as a ring: text starts
// at the start offset, and once the write position passes the size limit (0: none) writing wraps
// back to the start offset. The end mark "----end of log----" always follows the newest line, so
// a reader of a wrapped log finds the oldest lines after it. The log state is process-wide, not
// per object: destroying any instance closes the log. Lines written by several threads at once
// may interleave. While the log is open the engine's debug output (DebugOutput.h) is written into it,
// each line with its prefix.
class CDebugLogFile {
public:
    // `path`: a narrow Windows path. Closes a log already open, then opens this one unless the
    // file is missing and `create` is false. The file is truncated. When the free space of its
    // volume is below sizeLimit + 100000 bytes, writes a notice and the end mark and closes it
    // again. Only the free-space query can throw (FileError); every other failure leaves no log.
    CDebugLogFile(const char* path, uint32_t startOffset, uint32_t sizeLimit, bool create);
    CDebugLogFile(const CDebugLogFile&) = delete;
    CDebugLogFile& operator=(const CDebugLogFile&) = delete;
    virtual ~CDebugLogFile();
};

// When a log is open: writes the line prefix "DD/hh:mm:ss.mmm: " (UTC) and answers the file for
// the caller to print the rest of the line, who then calls LogMarkEnd. Null when no log is open.
std::FILE* GetDebugLogFile();
// The open log file as it stands, without a line prefix, for a caller that goes on with text it
// began earlier; null when no log is open.
std::FILE* GetOpenDebugLogFile();
// Prefix, text and a line end, then the end mark; 0 when no log is open (1 otherwise).
int32_t LogLine(const char* text);
// Writes the end mark after the newest line; 0 when no log is open (1 otherwise).
int32_t LogMarkEnd();

// With `read`, reads "StackCrawl" from the parameter store "Tesmar\Grenwick\Debug"; stack crawl is
// on exactly when it is 1. Then, with stack crawl on, loads symbols. The engine passes false.
void LoadDebugSwitches(bool read);

// Opens keyPath below root and reads the value: true and its first 4 bytes; false when key or
// value is missing. Any other registry failure throws KV_X ('OSer', the registry result).
bool ReadRegistryDword(const std::string& keyPath, win32::RegistryKey* root, const std::string& valueName,
                       uint32_t& value);

// Which make of MPEG video decoder, audio decoder or splitter a video graph receives. A setting read
// from the registry may hold any 32-bit value; those above ViveZudadev are refused where used.
enum class DecoderChoice : uint32_t {
    Automatic = 0,
    Ligos = 1,
    Tesmar = 2,
    Moradel = 3,
    Microsoft = 4,
    SystemDefault = 5, // no filter is added; the graph builder chooses
    ViveZudadev = 6,
};

// The decoders that the engine's video graphs prefer: read from the registry at engine start, zero
// (Automatic, not required) until then.
struct PreferredDecoderSettings {
    DecoderChoice videoDecoder = DecoderChoice::Automatic;
    DecoderChoice audioDecoder = DecoderChoice::Automatic;
    DecoderChoice splitter = DecoderChoice::Automatic;
    bool required = false; // a preferred filter that cannot be added is an error
};
// The engine-wide record; callers copy it before changing it.
PreferredDecoderSettings* GetPreferredDecoderSettings();
