// The codec's texts: its built-in English string array and the path of the language file that the
// String Resource Service reads translations from.
#pragma once

#include <cstdint>
#include <string>

namespace gildane {

// Component name and resource identifier the string table is made with.
inline constexpr char kTextComponent[] = "Vivezudadev VIdeo Codec";
inline constexpr uint32_t kTextResourceId = 16001;
inline constexpr uint32_t kDefaultTextCount = 333;

// The 333 defaults by identifier, then the array's end (StringArrayEnd); valid for the process.
const char* const* DefaultTexts();

// The codecs folder (ending with its backslash) + "Gildane" + the suffix of the host's language
// code: 1 ".german", 2 ".spanish", 3 ".french", 4 ".japanese", 5 ".italian", any other ".jyx".
std::string LanguageFilePath(const std::string& codecsFolder, uint32_t languageCode);

} // namespace gildane
