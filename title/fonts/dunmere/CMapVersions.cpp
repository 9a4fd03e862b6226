// Reading the version line of a CMap file in pieces of at most 111 characters, and comparing versions.
#include "title/fonts/dunmere/CMapVersions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "outside/win32/CRuntime.h"

namespace dunmere {
namespace {

constexpr std::string_view kVersionKey = "/cmapversion";
constexpr size_t kSkippedCharacters = 13; // the key's length and one

// Lower-cases the ASCII letters only, so that the bytes of a multibyte character stay as they are.
std::string Lowered(std::string_view line) {
    std::string lowered(line);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lowered;
}

// The word "version" at its position minus 5, else "/cmap" at its position, else -1.
int64_t Classify(std::string_view lowered) {
    const size_t version = lowered.find("version");
    if (version != std::string_view::npos) return int64_t(version) - 5;
    const size_t cmap = lowered.find("/cmap");
    return cmap == std::string_view::npos ? -1 : int64_t(cmap);
}

// The text as a decimal number; NaN when it does not start with one.
float ParseVersion(const char* text) {
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end == text ? std::nanf("") : value;
}

} // namespace

CMapVersionFile::~CMapVersionFile() {
    Close();
}

void CMapVersionFile::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

int32_t CMapVersionFile::Open(const char* path) {
    Close();
    // A longer path does not fit the record: refused rather than cut.
    if (!path || std::strlen(path) > kMaxPath) return kCannotOpen;
    file_ = win32::OpenFileA(path, "r");
    return file_ ? kVersionRead : kCannotOpen;
}

int32_t CMapVersionFile::ReadVersion() {
    if (!file_) return kNoOpenFile;
    char piece[kLinePiece + 1];
    std::string versionLine;
    bool found = false;
    while (!found && std::fgets(piece, int(sizeof piece), file_)) {
        // A NUL byte ends the piece where C text ends; what follows it on the line is not seen.
        const size_t length = std::strlen(piece);
        if (length < kLinePiece && (length == 0 || piece[length - 1] != '\n')) {
            Close();
            return kNoVersionLine;
        }
        const std::string lowered = Lowered(std::string_view(piece, length));
        if (Classify(lowered) < 0) continue;
        if (lowered.find(kVersionKey) == std::string::npos) continue;
        versionLine.assign(piece, length);
        found = true;
    }
    if (!found) {
        const bool failed = std::ferror(file_) != 0;
        Close();
        return failed ? kReadError : kNoVersionLine;
    }
    // The token after exactly 13 characters from the start of the line, up to the first space (or the
    // end of the line, its newline included); at most kVersionChars characters are kept.
    std::string_view rest = versionLine.size() > kSkippedCharacters
                                ? std::string_view(versionLine).substr(kSkippedCharacters)
                                : std::string_view();
    rest = rest.substr(0, rest.find(' '));
    const size_t kept = std::min(rest.size(), kVersionChars);
    std::memcpy(text_, rest.data(), kept);
    text_[kept] = 0;
    version_ = ParseVersion(text_);
    Close();
    return kVersionRead;
}

int32_t GetCMapVer(const char* path, char* out) {
    CMapVersionFile file;
    int32_t code = file.Open(path);
    if (code == kVersionRead) code = file.ReadVersion();
    if (code != kVersionRead) return code;
    if (out) std::memcpy(out, file.text(), std::strlen(file.text()) + 1);
    return kVersionRead;
}

int32_t CompCMapVers(const char* a, const char* b) {
    CMapVersionFile first, second;
    int32_t code = first.Open(a);
    if (code == kVersionRead) code = first.ReadVersion();
    if (code != kVersionRead) return code;
    code = second.Open(b);
    if (code == kVersionRead) code = second.ReadVersion();
    if (code != kVersionRead) return code;
    if (first.version() < second.version()) return kLower;
    if (first.version() > second.version()) return kHigher;
    if (first.version() == second.version()) return kEqual;
    return kIncomparable;
}

} // namespace dunmere
