// For DVD output: where the video codec writes its index file, and the creator data the writer
// is given from the host's settings items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {
struct SettingsSuite;
}

namespace sarnel {

class EncodeJob;

// The output path cut at its last dot (anywhere in the text, a folder's too) with ".m2v" appended,
// then ".mcses": D:\video\movie.mpg gives D:\video\movie.m2v.mcses, D:\video\movie gives
// D:\video\movie.mcses.
std::string IndexPathOf(const std::string& outputPath);

// The host's creator record (settings item 5), read little-endian: unsigned 32-bit at 0, signed
// 32-bit at 4, signed 16-bit at 8 and 10, unsigned 32-bit at 12 and 16, narrow texts at 20 and 36
// (each at most 16 bytes) and at 52 (at most 255 characters).
// The line "#%u# #%d# #%d# #%d# #%u# #%u# #%s# #%s# #%s#" of its nine fields in that order.
std::string CreatorLine(const uint8_t* record);

// The writer's metadata item that holds the creator line.
inline constexpr char16_t kCreatorItemName[] = u"Creator Atom Cr8r Metadata";

// When the encoder's video codec has the extras interface and the writer's property 250 is 7:
// hands the codec the index path of outputPath and, when a settings suite is given, sets the
// writer metadata's title (key 1041) to item 3, its author (key 1011) to item 5's text at byte 52
// and stores the creator line as the metadata item. Host values go to the suite with the compile
// record's first field. Every missing object or failed call ends it quietly; every object taken
// is released.
void WriteIndexAndCreatorData(EncodeJob& job, const host::SettingsSuite* settings,
                              const std::string& outputPath);

} // namespace sarnel
