// Version checks of the framework's two libraries, the framework's warning box, and the program
// file's own version resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

// A library's version stamp, compared field by field.
struct VersionStamp {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t build = 0;
    bool operator==(const VersionStamp&) const = default;
};

// What the plug-in base expects of the standard library, and what an effect expects of the plug-in
// library.
inline constexpr VersionStamp kExpectedMenthiraStamp = {2003, 1, 14, 0};
inline constexpr VersionStamp kExpectedKavronaStamp = {2003, 4, 30, 0};
// The earlier plug-in library the reverb is built with and for.
inline constexpr VersionStamp kEarlyKavronaStamp = {2003, 3, 3, 0};

// "%d. %d. %d. %d".
std::string FormatStamp(const VersionStamp& stamp);

// The standard library Menthira and the plug-in library Kavrona: each carries its own stamp, set
// when the program starts, and compares a stamp with it.
namespace menthira {
bool isStampEqual(const VersionStamp& stamp);
// Makes the library carry *stamp (null: its own again), as a library of another build would; for tests.
void setStampForTesting(const VersionStamp* stamp);
} // namespace menthira
namespace kavrona {
bool isStampEqual(const VersionStamp& stamp);
void setStampForTesting(const VersionStamp* stamp);
} // namespace kavrona

// The framework's warning: when condition is false, a system-modal message box with the text and the
// caption ("Assertion" for a null caption); otherwise nothing.
void assertMessage(bool condition, const char* text, const char* caption);

// The check each library's user makes at start-up: when equal is false, format (holding one %s)
// filled with the expected stamp goes to assertMessage with the caption.
void checkVersion(bool equal, const char* format, const VersionStamp& expected, const char* caption);

// The check every effect makes at construction: the plug-in library Kavrona against the stamp the
// effect was built for (2003.4.30.0; 2003.3.3.0 in a build with the earlier library), "Please use
// version: %s" under the caption "Kavrona".
void checkEffectLibraryVersion();

// The version resource of the module file that holds the framework (the program itself when the
// framework is linked into it).
class CVersionInfo {
public:
    CVersionInfo();
    // The version resource's "FileVersion" / "LegalCopyright" string; false (text empty) without one.
    bool getFileVersion(std::string& text) const;
    bool getLegalNotice(std::string& text) const;
    // The version resource block; empty when the file has none or no translation table.
    const std::vector<uint8_t>& block() const { return block_; }
    // The first translation entry with its halves swapped: language in the upper 16 bits.
    uint32_t translation() const { return translation_; }
    // The query path of a string: "\StringFileInfo\%08lx\%s".
    std::string stringPath(const char* key) const;

private:
    bool queryString(const char* key, std::string& text) const;

    std::vector<uint8_t> block_;
    uint32_t translation_ = 0;
};

} // namespace audio
