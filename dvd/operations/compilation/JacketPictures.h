// The jacket pictures of a disc: one frame of the project's jacket stream encoded as MPEG stills of
// three sizes, each wrapped into a program stream file of 2048-byte packs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class DREditor;
class FileSpec;

// The packs of one jacket still: each 2048 bytes with one video PES packet (the first with PTS
// 83003 (NTSC) or 83600 (PAL) and DTS 80000 in 90 kHz units and a P-STD extension of 232 x 1024
// bytes); up to 7 stuffing bytes where the still's end falls just short of a pack, or a filler
// packet (stream 0xE8) in the last pack. The clock steps by 2048 bytes at 1,260,000 bytes/s.
std::vector<uint8_t> MakeJacketPacks(bool ntsc, const uint8_t* still, std::size_t size);
// Reads the still file whole and writes its packs as `output` (removed first and made anew). File
// errors pass through.
void WriteJacketProgramStream(bool ntsc, const FileSpec& input, const FileSpec& output);

// The three jacket pictures of the project's "Jacket_P" stream: false, with nothing made, when the
// reference names no session-file entry or stream 0. Otherwise one frame (the frame at 0 s through
// the frame retrieval when the stream's data is available; else the data file decoded as a video
// source, then as a still image; else an empty picture) is scaled to 720 x 480, 176 x 112 and
// 96 x 64 ("J00___5L", "M", "S"; PAL: 720 x 576, 176 x 144, 96 x 80, "J00___6L", ...), each encoded
// as an MPEG still into "<name>.M2V" of the project's "Sources\Video" folder (a file already there
// is replaced) and wrapped (WrapJacketStill); true. A data path that cannot be found raises 'DVer'
// -19911 "File cannot be located"; session, decoder, encoder and file errors pass on.
bool MakeJacketPictures(DREditor& root);
// WriteJacketProgramStream of the still into "<still's base name>.MP2" of the project's "JACKET_P"
// folder (made when missing), for the project's TV standard.
void WrapJacketStill(DREditor& root, const FileSpec& still);
