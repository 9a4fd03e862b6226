// What the one-unit streams (subpicture, subtitle picture, highlight) share: their data file opened for
// reading and writing without truncation, exact reads of a unit's bytes, the unit taken from StreamInfo,
// and the source and data files that the subtitle streams of one session share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dvd/streams/DVDBaseStream.h"

class FileSpec;
struct VideoAccessUnit;
class buffered_file_stream;
class rt_stream;
class universal_file_rt_stream;
namespace Stream {
class StreamInfoEditor;
}

// Opens `path` into an empty `slot` for reading and writing: a missing file is created, an existing one
// is opened as it is. Any failure empties the slot and raises -19013 with `failText`.
void OpenUnitDataFile(std::unique_ptr<universal_file_rt_stream>& slot, const std::string& path,
                      const char* failText);
// Reads exactly `n` bytes at `at`; a short read means the unit runs past the end of its file: the
// stream's own error when it has one, else -19902 with `what`.
void ReadUnitBytes(rt_stream& stream, int64_t at, void* buffer, uint32_t n, const char* what);
// The part of [position, position + length) inside a unit of `unitSize` bytes (0 when none).
uint32_t UnitReadCount(int64_t length, int64_t position, uint64_t unitSize);
// The size of an open file; its error raised.
int64_t UnitFileSize(universal_file_rt_stream& stream);
// Appends the unit's bytes at the end of the data file and answers where they start; the file's error
// raised, a short write -19906 "short write to spu file".
int64_t AppendUnitBytes(universal_file_rt_stream& stream, const std::string& bytes);
// The stream's one unit as StreamInfo describes it: its class, offset "AUInfoOffset" and size
// "AUInfoSize", at time 0 with duration 0.
void LoadSingleUnit(VideoAccessUnit& unit, Stream::StreamInfoEditor& info);

// The files the subtitle streams of one session share (stream-data slot 0): the data file they append
// to and the source they read, with its buffered reader.
class SharedSubtitleFiles : public DVDBaseStreamData {
public:
    ~SharedSubtitleFiles() override;

    // Opens the source for reading behind a buffered reader; errors: `noMemory` with "no memory for
    // fFileStream" / "no memory for bufferedStream", the file's own code with "file stream open error",
    // the reader's with "buffered stream open error". Marks the source open first, so that a caller's
    // close after a failure releases what was made.
    void OpenSource(FileSpec& source, int32_t noMemory);
    // Closes the source and the data file that are open.
    void CloseAll();
    // Closes the data file when it is open.
    void CloseDataFile();

    std::unique_ptr<universal_file_rt_stream> dataFile;
    bool dataFileOpen = false;
    bool sourceOpen = false;
    std::unique_ptr<universal_file_rt_stream> sourceFile;
    std::unique_ptr<buffered_file_stream> buffered;
};
