// The built-in string array, made once from its rows, and the language file's path.
#include "encoder/gildane/codec/CodecTexts.h"

#include <array>

#include "outside/encoder-framework/Services.h"

namespace gildane {

// Supplies each text from static storage, so callers share one table and must not free it; the
// path function works independently of that table and returns a string of its own.
const char* const* DefaultTexts() {
    static const std::array<const char*, kDefaultTextCount + 1> texts = [] {
        std::array<const char*, kDefaultTextCount + 1> made{};
        // Identifiers without a row then read as an empty string instead of a null pointer.
        made.fill("");
#define GILDANE_TEXT(id, text) made[id] = text;
#include "encoder/gildane/codec/DefaultTexts.def"
#undef GILDANE_TEXT
        made[kDefaultTextCount] = Tondrel::StringArrayEnd();
        return made;
    }();
    return texts.data();
}

std::string LanguageFilePath(const std::string& codecsFolder, uint32_t languageCode) {
    static constexpr const char* kSuffixes[] = {".jyx",    ".german",   ".spanish",
                                                ".french", ".japanese", ".italian"};
    const char* suffix = languageCode < std::size(kSuffixes) ? kSuffixes[languageCode] : kSuffixes[0];
    return codecsFolder + "Gildane" + suffix;
}

} // namespace gildane
