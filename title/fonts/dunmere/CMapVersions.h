// CMap file versions: the version a CMap file's "/CMapVersion" line carries, read from the file, and the
// comparison of two files' versions. No state between calls; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace dunmere {

// Result codes.
inline constexpr int32_t kVersionRead = 0;
inline constexpr int32_t kCannotOpen = -1;    // the file cannot be opened (or the path does not fit)
inline constexpr int32_t kNoOpenFile = -4;    // read without an open file
inline constexpr int32_t kReadError = -8;     // a read error before a version line
inline constexpr int32_t kNoVersionLine = -9; // end of file first, or a short line without a newline
// CompCMapVers: a lower, higher, equal, or the two do not compare (a version is not a number).
inline constexpr int32_t kLower = 2, kHigher = 3, kEqual = 4, kIncomparable = 0;

inline constexpr size_t kMaxPath = 255;     // characters of an 8-bit path
inline constexpr size_t kLinePiece = 111;   // a longer line is read in pieces of this many characters
inline constexpr size_t kVersionChars = 19; // characters kept of the version token

// One file's version as it is read: the path, the open file, the version text and its value.
class CMapVersionFile {
public:
    CMapVersionFile() = default;
    CMapVersionFile(const CMapVersionFile&) = delete;
    CMapVersionFile& operator=(const CMapVersionFile&) = delete;
    ~CMapVersionFile();

    // Opens a Windows path on a mapped drive for reading as text; kCannotOpen for a path longer than
    // kMaxPath characters or a file that cannot be opened.
    int32_t Open(const char* path);
    // Reads up to the version line and parses it; the file is closed afterwards in every case.
    int32_t ReadVersion();

    const char* text() const { return text_; }
    float version() const { return version_; }

private:
    void Close();

    std::FILE* file_ = nullptr;
    char text_[kVersionChars + 1] = {};
    float version_ = 0;
};

// The version text of the file into out (at least kVersionChars + 1 bytes): kVersionRead, or a
// negative code with out untouched.
int32_t GetCMapVer(const char* path, char* out);
// kLower, kHigher, kEqual or kIncomparable; the first negative code of reading a, then b.
int32_t CompCMapVers(const char* a, const char* b);

} // namespace dunmere
