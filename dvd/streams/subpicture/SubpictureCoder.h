// Run-length coding of subpicture pixel data: a rectangle of a 2-bit pixmap to coded lines and back.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

class PIPixmap;

// The largest subpicture unit in bytes; a unit read from a stream is never longer.
inline constexpr uint32_t kMaxSubpictureUnitSize = 53220;
// The longest coded line in bits: 720 pixels at 2 bits.
inline constexpr uint32_t kMaxSubpictureLineBits = 1440;

// Pixel codes are one byte per pixel in the pixmap; only the low two bits are coded (0 background,
// 1 pattern, 2 emphasis 1, 3 emphasis 2). A run is coded in 4, 8, 12 or 16 bits by its length
// (1-3, 4-15, 16-63, 64-255): leading zero bits, the length, then the 2-bit value, most significant
// bit first. Coded lines start on byte boundaries; the top-field lines (0, 2, 4, ...) come first,
// then the bottom-field lines.

// Appends one run of `runLength` pixels of `value` at `bitPosition` (bits from `lineStart`, updated
// in place); runs longer than 255 are split into runs of 255 and the rest. A code that would not end
// before `bufferEnd` throws std::range_error "Subpicture encode buffer overflow.". A length of 0 or
// less writes nothing.
void EncodeSubpictureRun(int32_t runLength, uint8_t value, uint8_t* lineStart, const uint8_t* bufferEnd,
                         uint32_t& bitPosition);

// Codes the rectangle (top, left, height, width) of the pixmap (8 bits per pixel) into `buffer` of
// `bufferLength` bytes. Top -1 adds a blank line (value 0) above the pixmap, so picture line k shows
// pixmap row k - 1; height 0 means down to the bottom of the pixmap, width 0 up to its right edge.
// `codedSize` grows by the bytes written (callers set it to 0 first) and counts whole lines only;
// `lineTable` gets one byte offset (from `buffer`) per picture line, indexed in picture order.
// Pixmaps stored bottom row first code the same as the same picture stored top row first. The
// pixmap's lock state is restored on every exit.
//
// Throws std::range_error: "Top of subpicture invalid. (< -1)"; "Bottom of subpicture invalid. (top
// + height too large)" (also for a negative height); "Right of subpicture invalid. (left + width too
// large)" (also for a negative left or width); "Subpicture encode buffer overflow."; "Encoded
// subpicture line exceeds 1440 bits.". Bytes of the lines before the failing one stay written.
void EncodeSubpicturePixels(PIPixmap* pixmap, int32_t top, int32_t left, int32_t height, int32_t width,
                            uint8_t* buffer, uint32_t bufferLength, uint32_t& codedSize,
                            std::vector<uint32_t>& lineTable);

// Paints one coded line into picture line `line` of the pixmap (8 bits per pixel) from `codes`, of
// which `available` bytes may be read. Runs past the right edge are cut; the rest-of-line code fills
// the line. Answers the bytes consumed, a partly used last byte counted whole. When the bytes run
// out before the line is full, the pixels decoded so far are painted and `available` is answered.
// A pixmap narrower than 1 pixel, or a line outside it, paints nothing and answers 0.
uint32_t DecodeSubpictureLine(int32_t line, const uint8_t* codes, uint32_t available, PIPixmap* pixmap);

// Paints a whole unit of `unitLength` bytes into the pixmap: the top-field lines from
// `topFieldOffset` (4 when 0), the bottom-field lines from `bottomFieldOffset` (right after the top
// field when 0), both byte offsets from `unit`. Nothing outside the unit's bytes is read and nothing
// outside the pixmap written: lines whose codes lie beyond the unit stay as they were.
void DecodeSubpicturePixels(PIPixmap* pixmap, const uint8_t* unit, uint32_t unitLength,
                            uint16_t topFieldOffset, uint16_t bottomFieldOffset);

// The bytes of one unit read from a stream.
class SubpictureUnitBuffer {
public:
    std::vector<uint8_t> bytes;
};

// Reads one unit (at most kMaxSubpictureUnitSize bytes, fewer when the stream ends) and paints it
// with both field offsets 0. The stream's error state is left for the caller to clear.
void DecodeSubpictureStream(PIPixmap* pixmap, std::istream& input);

// The bytes one coded line of `width` pixels occupies at `codes` (at most `available`, which it
// answers when the line is not complete within them).
uint32_t MeasureSubpictureLine(int32_t width, const uint8_t* codes, uint32_t available);

// Steps over `lineCount` coded lines of `width` pixels from `startOffset` of `pixelData` (of
// `length` bytes) and answers the offset reached, at most `length`.
uint32_t SkipSubpictureLines(const uint8_t* pixelData, uint32_t length, uint32_t startOffset, int32_t width,
                             uint32_t lineCount);
