// BMP files: a 14-byte file header in front of a packed DIB, read from and written to byte streams and paths.
#pragma once

#include <cstdint>
#include <vector>

class rt_stream;

// The file header is little-endian: "BM", the file size, two reserved 16-bit words (written 0,
// not read), and the offset of the pixels (14 + header size + colour-table bytes when written;
// not read: the packed DIB is taken to start at byte 14). Header, masks and colour table are
// packed field by field in both directions.
//
// Readers refuse (answer an empty block) a wrong signature, a file that ends before its stated
// size, a stated size below 14 + the header's size, and any packed DIB that IsUsablePackedDIB
// refuses for the stated length; nothing is allocated beyond what actually arrived.

// Reads one BMP file from the stream's read position: the packed DIB (file size - 14 bytes), or
// an empty block on failure.
std::vector<uint8_t> ReadBMP(rt_stream& stream);
// Writes the file header and the packed DIB at the stream's write position. False when the DIB
// is refused by IsUsablePackedDIB (nothing is written then) or a write fails or falls short.
[[nodiscard]] bool WriteBMP(const void* dib, rt_stream& stream);

// Paths are the engine's ANSI path texts, resolved by the Windows kernel stand-in.
// Reads a file (shared reading) through ReadBMP.
std::vector<uint8_t> LoadBMPFile(const char* path);
// Creates or replaces the file and writes it through WriteBMP; a refused DIB creates no file,
// and a failed write closes and deletes the file.
[[nodiscard]] bool SaveBMPFile(const void* dib, const char* path);
