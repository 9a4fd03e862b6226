// Link keywords of menu templates, the link text read and written with them, and the menu layout constants
// beside them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct DoubleRect;

namespace LinkKeywords {

// The keywords by link kind; index 0 is the empty text (no link).
inline constexpr int32_t kKeywordCount = 15;
extern const std::string kKeywords[kKeywordCount];

// A template item's link: kind (index of its keyword), number (0 none, -1 any: "X") and a 26-bit
// set of flags, letter n of the alphabet being bit n - 1.
struct Link {
    int32_t kind = 0;
    int32_t number = 0;
    uint32_t flags = 0;
    bool operator==(const Link&) const = default;
};

// The keyword, then " " and the number (or "X" for -1) when it is not 0, then " " and the letters
// of the set flags in alphabetical order when any is set. A kind outside 0 to 14 writes no keyword.
std::string WriteLink(const Link& link);

// Reads any text, of any length and bytes, upper-cased and split into fields at single spaces (a
// space inside double quotes or a bracket pair ( ), < >, [ ], { } does not split; consecutive
// spaces make empty fields): shorter than four characters, or a first field that is no keyword,
// gives no link. A second field beginning with a digit is the number (digits beyond 32 bits stop at
// the largest signed 32-bit value), and the third field is then read, ending the parse when empty.
// A field "X" there makes the number -1 and the third field is read. The letters 'A' to 'Z' of the
// field in hand set the flags; other characters are ignored.
Link ReadLink(std::string_view text);

// The menu frame in which template items are placed (0, 0, 640 x 480) and the inner area of a
// menu relative to it (0.1, 0.1, 0.8 x 0.8); mapped into the frame it is 64, 48, 512 x 384.
extern const DoubleRect kMenuFrame;
extern const DoubleRect kMenuInnerArea;

extern const std::string kCacheImageExtension; // ".bmp"
extern const std::string kUniqueCountsName;    // "uniqueCounts"

// Start-up order of the image retrieval statics that belong to the session layer: its lock is
// built at load with these constants and destroyed at unload; its single instance is made on
// first use and deleted at unload by its owner.

} // namespace LinkKeywords
