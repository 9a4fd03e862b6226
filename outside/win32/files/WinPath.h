// Windows path texts of the file stand-in (internal): conversions, case, parsing, host resolution.
#pragma once

#include "outside/win32/files/Drives.h"

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32::detail {

// UTF-8 (host names) and UTF-16 (Windows names). Bad sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Utf16ToUtf8 appending to out (whose buffer a caller may reuse).
void AppendUtf8(std::u16string_view text, std::string& out);
// 8-bit text of the ANSI code page to UTF-16 and back ('?' for what the code page lacks).
std::u16string AnsiToWide(const char* text);
std::string WideToAnsi(std::u16string_view text);

// Text for a narrow caller, converted once and exactly: true with `out` in the ANSI code page when every
// character has a form there that reads back as itself; false when one has none (an unpaired surrogate,
// a byte of the host text that is no UTF-8: U+FFFD, which no code page has), with that character in
// *missing (may be null) and `out` unspecified. The host form is UTF-8.
bool WideToAnsiExact(std::u16string_view text, std::string& out, char32_t* missing = nullptr);
bool HostToAnsiExact(std::string_view host, std::string& out, char32_t* missing = nullptr);
// Code-page text of a narrow caller as host text (UTF-8); null or empty gives "".
std::string AnsiToHost(const char* text);
// The refusal of host text a narrow caller cannot be given: sets the last error
// kErrorNoUnicodeTranslation and sends one line to the debug output (DebuggerOutput.h), in UTF-8 since
// the letter has no code-page form: "<call>: <what> <text> holds the letter <letter> (U+XXXX), which
// the ANSI code page <number> lacks".
void RefuseHostText(std::string_view call, std::string_view what, std::string_view text, char32_t letter);

// The upper-case form of one unit: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// full-width Latin letters; every other unit is its own upper case.
char16_t UpperUnit(char16_t unit);
std::u16string UpperCase(std::u16string_view text);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// Mapped network shares stand in the drive table under keys that are no letters (1 to 32). The key
// of a share root ("\\server\share", any case), or 0 when that share is not mapped; a key's root text
// as it was mapped (empty for a key that is not a mapped share).
bool IsShareKey(char key);
char ShareKey(std::u16string_view root);
std::u16string ShareRoot(char key);

// A parsed Windows path: the drive letter (or share key) and the names below its root.
struct WinPath {
    uint32_t error = 0;  // Windows error of a path that cannot be used
    bool device = false; // "\\.\X:": the drive's volume
    bool raw = false;    // written with the "\\?\" prefix
    char letter = 0;     // upper case, or a share's key (IsShareKey)
    std::vector<std::u16string> names;
    std::u16string stream; // named stream of the last name; empty for the data
    bool trailingSeparator = false;

    // "X:\name\name" (a root is "X:\"; on a share "\\server\share\name"), without the stream.
    std::u16string Text() const;
};

struct ParseOptions {
    bool wildcards = false; // '*' and '?' allowed in the last name
    bool validate = true;   // check characters and lengths and split off the stream
};

// Parses a path as the calls take it (see Files.h); relative forms use the current folder.
WinPath ParseWinPath(std::u16string_view path, const ParseOptions& options = {});

// The process's current folder (a parsed absolute path) and its replacement.
WinPath CurrentFolder();
void SetCurrentFolder(const WinPath& folder);

// A copy of a mapped drive's settings; false when the letter is not mapped.
bool SnapshotDrive(char letter, DriveConfig* config);
// The settings of a mapped drive as they stand (a later mapping replaces them, never changes
// them); null when the letter is not mapped.
std::shared_ptr<const DriveConfig> SharedDrive(char letter);

// Where a parsed path lies on the host.
struct HostPath {
    uint32_t error = 0; // kErrorPathNotFound for a missing folder on the way, etc.
    WinPath win;
    std::shared_ptr<const DriveConfig> drive; // the drive's settings; null when it is not mapped
    bool isRoot = false;
    std::string folder;    // host folder that holds the entry (the drive's folder for a root)
    std::string path;      // host path of the entry: its name as found, or as given when missing
    std::string givenName; // the last name as given, UTF-8
    bool exists = false;
    bool isLink = false;         // the entry is a host symbolic link to an existing target
    bool isDanglingLink = false; // the entry is a host symbolic link whose target is missing
    struct stat st = {};         // of the entry when it exists (of a link's target)
    // Named stream (win.stream not empty); the file itself must exist.
    std::string streamFolder; // the store folder of the file; may not exist yet
    std::string streamPath;   // the stream's host file: as found, or as given when missing
    bool streamExists = false;
    struct stat streamSt = {};

    bool IsDirectory() const { return exists && S_ISDIR(st.st_mode); }
};

// Resolves a parsed path: each name is looked up as written, then without regard to case.
HostPath ResolveHostPath(const WinPath& path);
// The same, taking the parsed path over instead of copying it.
HostPath ResolveHostPath(WinPath&& path);
// ParseWinPath and ResolveHostPath in one.
HostPath ResolvePath(std::u16string_view path, const ParseOptions& options = {});

// Whether the folder's times, as its status st read at now by the coarse clock shows them, tell every
// change made after now (the rule the kept folder names go by).
bool FolderTimesSettled(const std::string& folder, const struct stat& st, const struct timespec& now);

// The host name of the entry of folder whose name equals name without regard to case.
std::optional<std::string> FindHostChild(const std::string& folder, std::u16string_view name);
std::string JoinHost(const std::string& folder, const std::string& name);

} // namespace win32::detail
