// The program stream files of a disc's jacket pictures: an MPEG still wrapped into 2048-byte packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FileSpec;

// The packs of one jacket still: each 2048 bytes with one video PES packet (the first with PTS
// 83003 (NTSC) or 83600 (PAL) and DTS 80000 in 90 kHz units and a P-STD extension of 232 x 1024
// bytes); up to 7 stuffing bytes where the still's end falls just short of a pack, or a filler
// packet (stream 0xE8) in the last pack. The clock steps by 2048 bytes at 1,260,000 bytes/s.
std::vector<uint8_t> MakeJacketPacks(bool ntsc, const uint8_t* still, std::size_t size);
// Reads the still file whole and writes its packs as `output` (removed first and made anew). File
// errors pass through.
void WriteJacketProgramStream(bool ntsc, const FileSpec& input, const FileSpec& output);
