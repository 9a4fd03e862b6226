// The shared font listing over fontconfig and the faces opened through one FreeType library.
#include "outside/gdi/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <utility>

namespace gdi::fonts {
namespace {

// The FreeType library and its faces, closed when the process ends.
class FaceStore {
public:
    // Built at the first call, so fontconfig and FreeType start when a font function first runs.
    // The functions below reach it with FontLock() held, and that lock is what guards the map and
    // the library.
    static FaceStore& Instance() {
        static FaceStore store;
        return store;
    }

    // Every face FreeType can read, bitmap faces included; a file it cannot read is tried again at the
    // next call.
    FT_Face Open(const std::string& file, int32_t index) {
        // The index is part of the key because one font file can hold several faces.
        const auto key = std::make_pair(file, index);
        auto found = faces_.find(key);
        if (found != faces_.end()) return found->second;
        FT_Face face = nullptr;
        // A null library_ ends the test before FT_New_Face is reached, and a failed open returns
        // before the emplace, so the map holds only faces that opened.
        if (!library_ || FT_New_Face(library_, file.c_str(), index, &face) != 0 || !face) return nullptr;
        faces_.emplace(key, face);
        return face;
    }

private:
    FaceStore() {
        FcInit();
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    ~FaceStore() {
        // Faces go before the library: FT_Done_FreeType also destroys the faces still open in it,
        // and FT_Done_Face would then work on freed memory.
        for (auto& entry : faces_) FT_Done_Face(entry.second);
        if (library_) FT_Done_FreeType(library_);
    }

    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int32_t>, FT_Face> faces_;
};

// Folds ASCII letters only, so "ARIAL" equals "Arial", while other UTF-8 bytes must match exactly.
// Folding keeps the byte count, which is why the lengths can be compared first.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// The copy matters: the text belongs to the fontconfig pattern, which is destroyed before the
// callers hand their faces on.
std::string Text(const FcChar8* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// The face a pattern describes; false without a file.
bool ReadFace(FcPattern* font, InstalledFace* out) {
    FcChar8* file = nullptr;
    // Leaves before `out` is touched, so a false answer keeps the caller's face as it was.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    InstalledFace face;
    face.file = Text(file);
    // Reused for each number and stored only on a match; a property the pattern lacks keeps the
    // default of InstalledFace, such as weight 80 or width 100.
    int value = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &value) == FcResultMatch) face.index = value;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch) face.weight = value;
    if (FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch) face.slant = value;
    if (FcPatternGetInteger(font, FC_WIDTH, 0, &value) == FcResultMatch) face.width = value;
    FcChar8* text = nullptr;
    // A pattern can hold several family names; k walks them in order until an index has none.
    for (int k = 0; FcPatternGetString(font, FC_FAMILY, k, &text) == FcResultMatch; ++k)
        face.families.push_back(Text(text));
    if (FcPatternGetString(font, FC_STYLE, 0, &text) == FcResultMatch) face.style = Text(text);
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch && languages) {
        // The order counts: "ja" is tested first, so 128 stands at the front whenever it is
        // present, and the `japanese` test below looks only there.
        const std::pair<const char*, uint8_t> sets[] = {
            {"ja", 128}, {"ko", 129}, {"zh-cn", 134}, {"zh-tw", 136}};
        for (const auto& [language, set] : sets)
            if (FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual)
                face.doubleByteSets.push_back(set);
        face.japanese = !face.doubleByteSets.empty() && face.doubleByteSets.front() == 128;
    }
    *out = std::move(face);
    return true;
}

} // namespace

// A function-local static exists from the first call on, whichever caller comes first. Being
// recursive, it lets a thread that already holds it for a face call ListFaces or OpenFace.
std::recursive_mutex& FontLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::vector<InstalledFace> ListFaces(const std::string* family) {
    std::lock_guard guard(FontLock());
    FaceStore::Instance(); // fontconfig is started
    std::vector<InstalledFace> faces;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return faces;
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family->c_str()));
    // The listed patterns carry only the properties named here; one that ReadFace reads but this
    // list omits would silently keep its default.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, FC_LANG, nullptr);
    FcFontSet* set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i) {
        InstalledFace face;
        if (!ReadFace(set->fonts[i], &face)) continue;
        // Compares every family name of the face, not just the preferred one, and drops faces that
        // fontconfig listed without an equal name.
        if (family) {
            bool named = false;
            for (const std::string& name : face.families) named = named || SameName(name, *family);
            if (!named) continue;
        }
        faces.push_back(std::move(face));
    }
    // The faces hold copies of their strings, so the set can go before they are returned.
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return faces;
}

bool MatchFace(const std::string& family, int32_t weight, bool italic, InstalledFace* out) {
    std::lock_guard guard(FontLock());
    FaceStore::Instance();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // A weight of 0 adds nothing to the pattern and leaves the choice to the substitutions below.
    if (weight != 0) FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(weight));
    if (italic) FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    // FcFontMatch expects both substitutions first: the configuration's rules edit the request,
    // then the defaults fill what is still open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    const bool found = match && ReadFace(match, out);
    FcBool embolden = FcFalse;
    // Read from the match before it is destroyed, and only when ReadFace has filled `out`.
    if (found)
        out->embolden = FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

FT_FaceRec_* OpenFace(const std::string& file, int32_t index) {
    std::lock_guard guard(FontLock());
    FT_Face face = FaceStore::Instance().Open(file, index);
    // A face without an em square is refused here but stays in the store, where OpenFaceAsIs still
    // finds it.
    return face && face->units_per_EM != 0 ? face : nullptr;
}

FT_FaceRec_* OpenFaceAsIs(const std::string& file, int32_t index) {
    std::lock_guard guard(FontLock());
    return FaceStore::Instance().Open(file, index);
}

// Fontconfig's own conversion: 80 becomes 400 and 200 becomes 700.
int32_t LogFontWeight(int32_t fontconfigWeight) {
    return FcWeightToOpenType(fontconfigWeight);
}

int32_t FontconfigWeight(int32_t logFontWeight) {
    return FcWeightFromOpenType(logFontWeight);
}

// Takes the shortest form that fits, testing the ranges upwards. U+3042 falls in the third: 0xE0 |
// 3, 0x80 | 1 and 0x80 | 2 give the bytes E3 81 82.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        // Four bytes from 0x10000 on: U+1F600 becomes F0 9F 98 80.
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

uint8_t CharacterSet(const InstalledFace& face) {
    return face.japanese ? 128 : 0;
}

} // namespace gdi::fonts
