// The installed fonts that the GDI, 2-D graphics and font library stand-ins share: one listing through
// the current font configuration (which tests may replace) and faces opened once through one FreeType
// library.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace gdi::fonts {

// One installed face as the font configuration lists it.
struct InstalledFace {
    std::string file;
    int32_t index = 0;
    std::vector<std::string> families;   // as the configuration spells them, the preferred first
    std::string style;                   // "Regular", "Bold Italic", ...
    int32_t weight = 80;                 // fontconfig's scale: 80 regular, 200 bold
    int32_t slant = 0;                   // 0 roman, 100 italic, 110 oblique
    int32_t width = 100;                 // 100 normal
    bool japanese = false;               // the face's languages hold "ja"
    std::vector<uint8_t> doubleByteSets; // from the languages: 128 "ja", 129 "ko", 134 "zh-cn", 136 "zh-tw"
    bool embolden = false; // MatchFace only: bold asked of a face without it, to be drawn bolder
};

// The lock every use of a face from OpenFace holds (re-entrant); ListFaces and MatchFace take it
// themselves.
std::recursive_mutex& FontLock();

// Every installed face, or with a family name only the faces the configuration lists for it (any of
// their family names equal to it, case aside), in the configuration's order.
std::vector<InstalledFace> ListFaces(const std::string* family = nullptr);

// The configuration's best face for a family name (empty: its default face), a weight on the 0 to
// 1000 scale of LOGFONTA (0: regular) and a slant; false when it names none.
bool MatchFace(const std::string& family, int32_t weight, bool italic, InstalledFace* out);

// The face of a file, opened on first use and kept for the process; null when FreeType cannot read it
// or its em square has no size. The caller holds FontLock() while it uses the face. Every stand-in
// over FreeType opens its faces here: one library, each face opened once. A user of a face leaves its
// shared state (character map, transform) as it found it.
FT_FaceRec_* OpenFace(const std::string& file, int32_t index);
// The same face, also when it has no em square (a bitmap face); null only when FreeType cannot read it.
FT_FaceRec_* OpenFaceAsIs(const std::string& file, int32_t index);

// A fontconfig weight on the 0 to 1000 scale of LOGFONTA (400 regular, 700 bold), and back.
int32_t LogFontWeight(int32_t fontconfigWeight);
int32_t FontconfigWeight(int32_t logFontWeight);
// Appends a code point as UTF-8 (the encoding of the listing's names).
void AppendUtf8(std::string& out, uint32_t codePoint);

// The character set byte of a face's LOGFONTA: 128 (Shift-JIS) for a Japanese face, else 0.
uint8_t CharacterSet(const InstalledFace& face);

} // namespace gdi::fonts
