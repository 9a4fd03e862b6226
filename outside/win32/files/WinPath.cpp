// Windows path texts of the file stand-in: conversions, case folding, parsing and host resolution.
#include "outside/win32/files/WinPath.h"

#include "outside/win32/CodePages.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Metadata.h"

#include <dirent.h>
#include <sys/statfs.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace win32::detail {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
char UpperLetter(char16_t c) {
    return static_cast<char>(c >= u'a' ? c - 32 : c);
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Characters no name may hold; '/' only counts under the "\\?\" prefix, where it is not a separator.
bool IsReservedUnit(char16_t c, bool wildcards, bool raw) {
    if (c < 0x20) return true;
    switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
        return true;
    case u'*':
    case u'?':
        return !wildcards;
    case u'/':
    case u'\\':
        return raw;
    default:
        return false;
    }
}

bool HasReserved(std::u16string_view name, bool wildcards, bool raw) {
    for (char16_t c : name) {
        if (IsReservedUnit(c, wildcards, raw)) return true;
    }
    return false;
}

// How many names text splits into at separator (one more than the separators).
size_t SplitCount(std::u16string_view text, char16_t separator) {
    size_t count = 1;
    for (const char16_t c : text) count += c == separator ? 1 : 0;
    return count;
}

// The length of path.Text(), without building it (the share root is only looked up on a share).
size_t TextLength(const WinPath& path) {
    size_t length = IsShareKey(path.letter) ? ShareRoot(path.letter).size() + 1 : 3;
    for (const std::u16string& name : path.names) length += name.size();
    if (!path.names.empty()) length += path.names.size() - 1;
    return length;
}

bool AllDots(std::u16string_view name) {
    return name.find_first_not_of(u'.') == std::u16string_view::npos;
}

// Takes the stream off the last name and checks every name; sets path.error on a bad name.
void Validate(WinPath& path, const ParseOptions& options) {
    for (size_t i = 0; i < path.names.size(); ++i) {
        std::u16string& name = path.names[i];
        const bool last = i + 1 == path.names.size();
        if (last) {
            const size_t colon = name.find(u':');
            if (colon != std::u16string::npos) {
                std::u16string stream = name.substr(colon + 1);
                name.resize(colon);
                const size_t typeColon = stream.find(u':');
                if (typeColon != std::u16string::npos) {
                    // "name:stream:$DATA" and "name::$DATA"; no other stream type exists here.
                    if (!EqualNoCase(std::u16string_view(stream).substr(typeColon), u":$DATA")) {
                        path.error = kErrorInvalidName;
                        return;
                    }
                    stream.resize(typeColon);
                } else if (stream.empty()) {
                    path.error = kErrorInvalidName;
                    return;
                }
                if (name.empty() || HasReserved(stream, false, true)) {
                    path.error = kErrorInvalidName;
                    return;
                }
                path.stream = std::move(stream);
            }
        }
        if (name.empty() || HasReserved(name, last && options.wildcards, path.raw)) {
            path.error = kErrorInvalidName;
            return;
        }
    }
    if (!path.raw && TextLength(path) + 1 > kMaxPath) path.error = kErrorFilenameExcedRange;
}

WinPath ParseRaw(std::u16string_view rest, const ParseOptions& options) {
    WinPath path;
    path.raw = true;
    if (rest.size() >= 4 && EqualNoCase(rest.substr(0, 4), u"UNC\\")) {
        path.error = kErrorBadNetPath;
        return path;
    }
    if (rest.size() < 2 || !IsAsciiLetter(rest[0]) || rest[1] != u':' ||
        (rest.size() > 2 && rest[2] != u'\\')) {
        path.error = kErrorInvalidName;
        return path;
    }
    path.letter = UpperLetter(rest[0]);
    if (rest.size() <= 3) {
        path.trailingSeparator = rest.size() == 3;
        return path;
    }
    const std::u16string_view tail = rest.substr(3);
    path.names.reserve(SplitCount(tail, u'\\'));
    size_t start = 0;
    for (bool more = true; more;) {
        const size_t end = tail.find(u'\\', start);
        more = end != std::u16string_view::npos;
        const std::u16string_view piece = tail.substr(start, more ? end - start : std::u16string_view::npos);
        start = end + 1;
        if (piece.empty() && !more) {
            path.trailingSeparator = true;
            break;
        }
        if (piece.empty() || piece == u"." || piece == u"..") {
            path.error = kErrorInvalidName;
            return path;
        }
        path.names.emplace_back(piece);
    }
    if (options.validate) Validate(path, options);
    return path;
}

WinPath ParseNormal(std::u16string_view given, const ParseOptions& options) {
    std::u16string text(given);
    for (char16_t& c : text) {
        if (c == u'/') c = u'\\';
    }
    WinPath path;
    std::u16string_view tail = text;
    // The current folder is only read for the forms that start from it.
    if (StartsWith(text, u"\\\\")) {
        // "\\server\share" and what follows: the share must be mapped.
        const size_t serverEnd = text.find(u'\\', 2);
        const size_t shareEnd =
            serverEnd == std::u16string::npos ? serverEnd : text.find(u'\\', serverEnd + 1);
        const std::u16string_view root = std::u16string_view(text).substr(0, shareEnd);
        path.letter = serverEnd == std::u16string::npos || serverEnd == 2 || serverEnd + 1 == root.size()
                          ? 0
                          : ShareKey(root);
        if (path.letter == 0) {
            path.error = kErrorBadNetPath;
            return path;
        }
        tail = shareEnd == std::u16string::npos ? std::u16string_view() : tail.substr(shareEnd);
    } else if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == u':') {
        path.letter = UpperLetter(text[0]);
        tail.remove_prefix(2);
        if (tail.empty() || tail[0] != u'\\') {
            WinPath current = CurrentFolder();
            if (current.letter == path.letter) path.names = std::move(current.names);
        }
    } else {
        WinPath current = CurrentFolder();
        path.letter = current.letter;
        if (tail[0] != u'\\') path.names = std::move(current.names);
    }
    path.trailingSeparator = !tail.empty() && tail.back() == u'\\';
    path.names.reserve(path.names.size() + SplitCount(tail, u'\\'));
    size_t start = 0;
    for (bool more = true; more;) {
        const size_t end = tail.find(u'\\', start);
        more = end != std::u16string_view::npos;
        std::u16string_view piece = tail.substr(start, more ? end - start : std::u16string_view::npos);
        start = end + 1;
        if (piece.empty() || piece == u".") continue;
        if (piece == u"..") {
            if (!path.names.empty()) path.names.pop_back(); // never above the root
            continue;
        }
        if (!more && !path.trailingSeparator) {
            // The last name loses all trailing dots and spaces.
            const size_t keep = piece.find_last_not_of(u". ");
            piece = piece.substr(0, keep == std::u16string_view::npos ? 0 : keep + 1);
        } else if (!AllDots(piece) && piece.back() == u'.') {
            piece.remove_suffix(1); // any other name loses one trailing dot
        }
        if (!piece.empty()) path.names.emplace_back(piece);
    }
    if (path.names.empty() && !tail.empty()) path.trailingSeparator = false;
    if (options.validate) Validate(path, options);
    return path;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        uint32_t code = kReplacement;
        size_t length = 1;
        uint32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            length = 0;
        }
        bool good = length > 0 && i + length <= text.size();
        for (size_t k = 1; good && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) good = false;
            code = (code << 6) | (next & 0x3F);
        }
        if (length > 1 && good && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            good = false;
        }
        if (!good) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    AppendUtf8(text, out);
    return out;
}

void AppendUtf8(std::u16string_view text, std::string& out) {
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = kReplacement;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

std::u16string AnsiToWide(const char* text) {
    if (text == nullptr || *text == '\0') return {};
    const int32_t units = MultiByteToWideChar(kCodePageAnsi, text, -1, nullptr, 0);
    if (units <= 0) return {};
    std::u16string out(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(kCodePageAnsi, text, -1, out.data(), units);
    out.resize(static_cast<size_t>(units) - 1);
    return out;
}

std::string WideToAnsi(std::u16string_view text) {
    if (text.empty()) return {};
    const std::u16string terminated(text);
    const int32_t bytes = WideCharToMultiByte(kCodePageAnsi, terminated.c_str(), -1, nullptr, 0);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(kCodePageAnsi, terminated.c_str(), -1, out.data(), bytes);
    out.resize(static_cast<size_t>(bytes) - 1);
    return out;
}

bool WideToAnsiExact(std::u16string_view text, std::string& out, char32_t* missing) {
    out = WideToAnsi(text);
    if (AnsiToWide(out.c_str()) == text && out.find('\0') == std::string::npos) return true;
    // Rare: find the first character whose own conversion does not read back (a pair of surrogates is
    // one character).
    for (size_t i = 0; i < text.size();) {
        const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        const std::u16string_view one = text.substr(i, pair ? 2 : 1);
        if (one[0] == 0 || AnsiToWide(WideToAnsi(one).c_str()) != one) {
            if (missing != nullptr)
                *missing = pair ? 0x10000 + ((char32_t(one[0]) - 0xD800) << 10) + (char32_t(one[1]) - 0xDC00)
                                : char32_t(one[0]);
            return false;
        }
        i += one.size();
    }
    // Each character reads back alone but not the whole (a code page that shifts): the first one.
    if (missing != nullptr) *missing = text.empty() ? 0 : char32_t(text[0]);
    return false;
}

bool HostToAnsiExact(std::string_view host, std::string& out, char32_t* missing) {
    bool ascii = true;
    for (const char c : host) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && c != '\0';
    if (ascii) {
        out.assign(host);
        return true;
    }
    return WideToAnsiExact(Utf8ToUtf16(host), out, missing);
}

std::string AnsiToHost(const char* text) {
    return Utf16ToUtf8(AnsiToWide(text));
}

void RefuseHostText(std::string_view call, std::string_view what, std::string_view text, char32_t letter) {
    std::string line(call);
    line += ": ";
    line += what;
    line += ' ';
    line += text;
    line += " holds the letter ";
    if (letter >= 0x20 && letter != 0xFFFD) {
        std::u16string unit;
        if (letter >= 0x10000) {
            unit.push_back(static_cast<char16_t>(0xD800 + ((letter - 0x10000) >> 10)));
            unit.push_back(static_cast<char16_t>(0xDC00 + ((letter - 0x10000) & 0x3FF)));
        } else {
            unit.push_back(static_cast<char16_t>(letter));
        }
        line += Utf16ToUtf8(unit) + ' ';
    }
    char code[16];
    std::snprintf(code, sizeof code, "(U+%04X)", static_cast<unsigned>(letter));
    line += code;
    line += ", which the ANSI code page " + std::to_string(GetACP()) + " lacks";
    OutputDebugStringA(line.c_str());
    SetLastError(kErrorNoUnicodeTranslation);
}

char16_t UpperUnit(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
    if (c == 0xFF) return 0x178;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return static_cast<char16_t>(c & ~1u);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return (c & 1u) ? c : static_cast<char16_t>(c - 1);
    }
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9) return static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
    return c;
}

std::u16string UpperCase(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = UpperUnit(c);
    return out;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperUnit(a[i]) != UpperUnit(b[i])) return false;
    }
    return true;
}

std::u16string WinPath::Text() const {
    std::u16string text;
    if (IsShareKey(letter)) {
        text = ShareRoot(letter) + u"\\";
    } else {
        text.push_back(static_cast<char16_t>(letter));
        text += u":\\";
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text.push_back(u'\\');
        text += names[i];
    }
    return text;
}

WinPath ParseWinPath(std::u16string_view path, const ParseOptions& options) {
    WinPath parsed;
    if (path.empty()) {
        parsed.error = kErrorPathNotFound;
        return parsed;
    }
    if (StartsWith(path, u"\\\\.\\")) {
        const std::u16string_view rest = path.substr(4);
        if (rest.size() == 2 && IsAsciiLetter(rest[0]) && rest[1] == u':') {
            parsed.device = true;
            parsed.letter = UpperLetter(rest[0]);
        } else {
            parsed.error = kErrorFileNotFound;
        }
        return parsed;
    }
    if (StartsWith(path, u"\\\\?\\")) return ParseRaw(path.substr(4), options);
    return ParseNormal(path, options);
}

namespace {

// out = folder "/" name, reusing out's buffer.
void JoinInto(std::string& out, const std::string& folder, std::string_view name) {
    out.reserve(folder.size() + 1 + name.size());
    out.assign(folder);
    if (out.empty() || out.back() != '/') out.push_back('/');
    out.append(name);
}

} // namespace

std::string JoinHost(const std::string& folder, const std::string& name) {
    std::string path;
    JoinInto(path, folder, name);
    return path;
}

namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A host entry's name against a wanted name, without regard to case. The case table maps ASCII only
// to ASCII and nothing else to ASCII, so an ASCII name can only match an ASCII one, unit by unit:
// the common case is decided without converting every entry of a folder to UTF-16.
bool HostNameMatches(std::string_view hostName, std::u16string_view name, bool nameIsAscii) {
    const bool hostIsAscii = IsAscii(hostName);
    if (hostIsAscii != nameIsAscii) return false;
    if (!hostIsAscii) return EqualNoCase(Utf8ToUtf16(hostName), name);
    if (hostName.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (UpperUnit(static_cast<char16_t>(hostName[i])) != UpperUnit(name[i])) return false;
    return true;
}

// The first of a folder's host names that is `name` without regard to case; nullopt when none is.
std::optional<std::string> FirstMatch(const std::vector<std::string>& names, std::u16string_view name,
                                      bool nameIsAscii) {
    for (const std::string& hostName : names)
        if (HostNameMatches(hostName, name, nameIsAscii)) return hostName;
    return std::nullopt;
}

} // namespace

namespace {

// The names of the host folders searched last, each kept while its folder is unchanged: a search
// without regard to case for a name that is not there (a support file, a module) reads the whole
// folder, and the same few names are asked for again and again. A folder's names are kept only when
// its last change (its modification and status-change times) lies at least a second before it was
// read, by the coarse clock the host stamps changes with, so that any change made after the reading
// moves one of those times even where the host keeps whole seconds; a later search that finds both
// times as they were uses the names kept. Only folders on local file systems that stamp each change
// to the second or finer are kept (ext4, XFS, Btrfs, tmpfs): FAT keeps two seconds, and network file
// systems answer a folder's status from a cache of their own. At most kKeptFolders folders of at
// most kKeptNames names each; guarded by a mutex.
std::atomic<bool> g_keptAtOnce{false};

// Whether the folder lies on a local file system that stamps each change to the second or finer.
bool StampsEachChange(const std::string& folder) {
    struct statfs fs;
    if (statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683EUL: // Btrfs
    case 0x01021994UL: // tmpfs
        return true;
    default:
        return false;
    }
}
// Whether time lies a second or more before now.
bool SecondBefore(const struct timespec& time, const struct timespec& now) {
    return time.tv_sec + 1 < now.tv_sec || (time.tv_sec + 1 == now.tv_sec && time.tv_nsec <= now.tv_nsec);
}

} // namespace

bool FolderTimesSettled(const std::string& folder, const struct stat& st, const struct timespec& now) {
    const bool settled = SecondBefore(st.st_mtim, now) && SecondBefore(st.st_ctim, now);
    if (!settled && !g_keptAtOnce.load(std::memory_order_relaxed)) return false;
    return StampsEachChange(folder);
}

namespace {

class FolderNamesKept {
public:
    // Whether the names of the folder with status `st` are kept and still hold; when they are, `match`
    // receives the first of them that is `name` without regard to case (nullopt when none is), found
    // where they are kept instead of in a copy of them all.
    bool Match(const struct stat& st, std::u16string_view name, bool nameIsAscii,
               std::optional<std::string>& match) {
        std::lock_guard lock(mutex_);
        for (const Kept& kept : kept_) {
            if (kept.device == st.st_dev && kept.inode == st.st_ino && Same(kept.modified, st.st_mtim) &&
                Same(kept.changed, st.st_ctim)) {
                match = FirstMatch(kept.names, name, nameIsAscii);
                return true;
            }
        }
        return false;
    }
    // Keeps the names read from the folder whose status before the reading was `st`, read at `now`.
    void Keep(const std::string& folder, const struct stat& st, const struct timespec& now,
              std::vector<std::string> names) {
        if (names.size() > kKeptNames) return;
        if (!FolderTimesSettled(folder, st, now)) return;
        std::lock_guard lock(mutex_);
        for (Kept& kept : kept_) {
            if (kept.device == st.st_dev && kept.inode == st.st_ino) {
                kept = Kept{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, std::move(names)};
                return;
            }
        }
        if (kept_.size() >= kKeptFolders) kept_.erase(kept_.begin());
        kept_.push_back(Kept{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, std::move(names)});
    }

private:
    static constexpr size_t kKeptFolders = 32;
    static constexpr size_t kKeptNames = 4096;
    struct Kept {
        dev_t device;
        ino_t inode;
        struct timespec modified;
        struct timespec changed;
        std::vector<std::string> names;
    };
    static bool Same(const struct timespec& a, const struct timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }
    std::mutex mutex_;
    std::vector<Kept> kept_;
};

FolderNamesKept& KeptFolderNames() {
    static FolderNamesKept kept;
    return kept;
}

// The names of a folder's entries other than "." and ".."; false when it cannot be read.
bool ReadFolderNames(const std::string& folder, std::vector<std::string>& names) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view hostName(entry->d_name);
        if (hostName != "." && hostName != "..") names.emplace_back(hostName);
    }
    return true;
}

// The host name of the entry of folder that matches name without regard to case, by a scan (of
// the names kept for the folder while it is unchanged). `folderStatus`, when given, is the folder's
// status just taken by the caller (through links, and a folder); else it is taken here.
std::optional<std::string> ScanForChild(const std::string& folder, std::u16string_view name, bool nameIsAscii,
                                        const struct stat* folderStatus = nullptr) {
    struct stat st;
    if (folderStatus != nullptr) {
        st = *folderStatus;
    } else if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    std::optional<std::string> match;
    if (KeptFolderNames().Match(st, name, nameIsAscii, match)) return match;
    std::vector<std::string> names;
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (!ReadFolderNames(folder, names)) return std::nullopt;
    match = FirstMatch(names, name, nameIsAscii);
    KeptFolderNames().Keep(folder, st, now, std::move(names));
    return match;
}

// What one name of a path found in a host folder.
enum class Child {
    kMissing, // no entry of that name in any case; path is folder "/" the given name
    kFound,   // path is the entry's host path and own its lstat
    kGone,    // found by the scan, then gone before its lstat; path is its host path
};

// FindHostChild that also answers the entry's own status: exact is name in UTF-8, path receives
// the host path. The exact name's lstat answers for the entry, so a plain entry needs no second look.
Child LookUpChild(const std::string& folder, std::u16string_view name, const std::string& exact,
                  std::string& path, struct stat& own) {
    JoinInto(path, folder, exact);
    if (lstat(path.c_str(), &own) == 0) return Child::kFound;
    const std::optional<std::string> found = ScanForChild(folder, name, IsAscii(exact));
    if (!found) return Child::kMissing;
    JoinInto(path, folder, *found);
    return lstat(path.c_str(), &own) == 0 ? Child::kFound : Child::kGone;
}

// Where the walk of ResolveHostPath begins: below the first `names` names of the path, in `folder`
// (their host path as given); at the drive's own folder when names is 0.
struct WalkStart {
    size_t names = 0;
    std::string folder;
};

// The deepest folder above the one that holds the last name which the host finds as given and is a
// folder (or a link to one), looked for upwards from that holder's parent. The walk would come to that
// folder name by name, each found under its name as given, exactly as the host's own look found it
// (the reasoning of ResolveAsGiven): beginning there, it gives what it gives from the drive's folder.
// Only the lower half of the path is looked at, so that a path whose names are missing from high up
// costs no more than about one and a half walks; when none is found, or the host answers anything but
// "missing" or "not a folder", `start` stays at the drive's folder. The names must all be short enough
// for the drive (ResolveAsGiven has checked them).
void FindWalkStart(const HostPath& host, WalkStart& start) {
    const std::vector<std::u16string>& names = host.win.names;
    if (names.size() < 3) return;
    // prefixes[k] is the host path of the first k names as given.
    std::vector<std::string> prefixes(names.size() - 1);
    prefixes[0] = host.drive->hostFolder;
    for (size_t k = 1; k < prefixes.size(); ++k) {
        prefixes[k] = prefixes[k - 1];
        if (prefixes[k].empty() || prefixes[k].back() != '/') prefixes[k].push_back('/');
        AppendUtf8(names[k - 1], prefixes[k]);
    }
    // The holder (all names but the last) was looked at by the caller; its parent comes first.
    for (size_t k = names.size() - 2; k >= 1 && 2 * k + 1 >= names.size(); --k) {
        struct stat st;
        if (stat(prefixes[k].c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) continue; // a file on the way: the walk says so from higher up
            start.names = k;
            start.folder = std::move(prefixes[k]);
            return;
        }
        if (errno != ENOENT && errno != ENOTDIR) return;
    }
}

// The walk of ResolveHostPath in one look: every name as given, joined below the drive's folder,
// and one lstat of the whole. When the host finds that path, each name on the way is a folder or a
// link to a folder (the host follows those as the walk does) found under its name as given, which
// the walk also tries first; that lstat then answers for the entry as the walk's own would, and
// `host` is filled as the walk fills it. When only the last name is not there as given, and the
// folder that holds it is (found as given, a folder or a link to one), the walk would come to that
// folder the same way: the last name is then searched for without regard to case there alone. False,
// with `host` as it was, when a name is too long for the drive or the host does not find the path
// or its folder as given: the walk then decides, with its errors and its search without regard to
// case. A path of n names costs one look (a missing one two and the search) instead of n + 1. When
// the folder that holds the last name is not a folder as given, `start` receives the deepest folder
// above it that is (found by FindWalkStart), where the walk may begin.
bool ResolveAsGiven(HostPath& host, WalkStart& start) {
    const WinPath& win = host.win;
    if (win.names.empty()) return false;
    for (const std::u16string& name : win.names)
        if (name.size() > host.drive->maximumComponentLength) return false;
    std::string folder = host.drive->hostFolder;
    std::string exact;
    for (size_t i = 0; i + 1 < win.names.size(); ++i) {
        if (folder.empty() || folder.back() != '/') folder.push_back('/');
        AppendUtf8(win.names[i], folder);
    }
    AppendUtf8(win.names.back(), exact);
    std::string path;
    JoinInto(path, folder, exact);
    struct stat own;
    bool found = lstat(path.c_str(), &own) == 0;
    if (!found) {
        if (errno != ENOENT) return false;
        struct stat holder;
        if (stat(folder.c_str(), &holder) != 0 || !S_ISDIR(holder.st_mode)) {
            FindWalkStart(host, start);
            return false;
        }
        if (const std::optional<std::string> other =
                ScanForChild(folder, win.names.back(), IsAscii(exact), &holder)) {
            JoinInto(path, folder, *other);
            found = lstat(path.c_str(), &own) == 0; // else gone meanwhile: missing, under its host name
        }
    }
    host.folder = std::move(folder);
    host.path = std::move(path);
    host.givenName = std::move(exact);
    if (!found) return true;
    if (S_ISLNK(own.st_mode)) {
        host.exists = stat(host.path.c_str(), &host.st) == 0;
        host.isLink = host.exists;
        host.isDanglingLink = !host.exists;
    } else {
        host.exists = true;
        host.st = own;
    }
    return true;
}

} // namespace

std::optional<std::string> FindHostChild(const std::string& folder, std::u16string_view name) {
    std::string exact = Utf16ToUtf8(name);
    std::string path;
    JoinInto(path, folder, exact);
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return exact;
    return ScanForChild(folder, name, IsAscii(exact));
}

namespace {

// The walk of ResolveHostPath name by name from the drive's folder, or from the folder `start` names:
// each name as given, then without regard to case. Sets host.error on a missing folder on the way or
// a name too long.
void ResolveByWalk(HostPath& host, WalkStart&& start) {
    const WinPath& win = host.win;
    // The folder being searched: the drive's own (or the start's) until a name below it is found.
    std::string folder;
    const std::string* at = &host.drive->hostFolder;
    struct stat st;
    if (start.names > 0) {
        folder = std::move(start.folder);
        at = &folder;
    } else if (stat(at->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        host.error = kErrorPathNotFound;
        return;
    } else if (win.names.empty()) {
        host.isRoot = true;
        host.folder = *at;
        host.path = *at;
        host.exists = true;
        host.st = st;
    }
    std::string path;
    std::string exact;
    for (size_t i = start.names; i < win.names.size(); ++i) {
        const std::u16string& name = win.names[i];
        if (name.size() > host.drive->maximumComponentLength) {
            host.error = kErrorFilenameExcedRange;
            return;
        }
        exact.clear();
        AppendUtf8(name, exact);
        struct stat own;
        const Child child = LookUpChild(*at, name, exact, path, own);
        // A link is followed to its target; any other entry is what its lstat found.
        const bool isLink = child == Child::kFound && S_ISLNK(own.st_mode);
        if (i + 1 < win.names.size()) {
            const bool folderFound =
                child == Child::kFound &&
                (isLink ? stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) : S_ISDIR(own.st_mode));
            if (!folderFound) {
                host.error = kErrorPathNotFound;
                return;
            }
            folder.swap(path);
            at = &folder;
            continue;
        }
        host.folder = at == &folder ? std::move(folder) : *at;
        host.path = std::move(path);
        host.givenName = std::move(exact);
        if (isLink) {
            host.exists = stat(host.path.c_str(), &host.st) == 0;
            host.isLink = host.exists;
            host.isDanglingLink = !host.exists;
        } else if (child == Child::kFound) {
            host.exists = true;
            host.st = own;
        }
        break;
    }
}

} // namespace

HostPath ResolveHostPath(const WinPath& win) {
    return ResolveHostPath(WinPath(win));
}

HostPath ResolveHostPath(WinPath&& parsed) {
    HostPath host;
    host.win = std::move(parsed);
    const WinPath& win = host.win;
    if (win.error != 0) {
        host.error = win.error;
        return host;
    }
    host.drive = SharedDrive(win.letter);
    if (host.drive == nullptr) {
        host.error = kErrorPathNotFound;
        return host;
    }
    if (!host.drive->mediumPresent) {
        host.error = kErrorNotReady;
        return host;
    }
    if (WalkStart start; !ResolveAsGiven(host, start)) ResolveByWalk(host, std::move(start));
    if (host.error != 0) return host;
    if (!win.stream.empty()) {
        if ((host.drive->fileSystemFlags & kFileNamedStreams) == 0) {
            host.error = kErrorInvalidName;
            return host;
        }
        if (!host.exists) {
            host.error = kErrorFileNotFound;
            return host;
        }
        bool folderPresent = false;
        host.streamFolder = StreamFolderOf(host.path, host.st, &folderPresent);
        if (host.streamFolder.empty()) {
            host.error = kErrorAccessDenied;
            return host;
        }
        const std::string streamName = Utf16ToUtf8(win.stream);
        if (!folderPresent) {
            // A file without a stream folder has no stream: the name stays as given.
            JoinInto(host.streamPath, host.streamFolder, streamName);
            return host;
        }
        struct stat own;
        const Child child = LookUpChild(host.streamFolder, win.stream, streamName, host.streamPath, own);
        // A stream file is looked at through links as before: its own status when it is none.
        if (child == Child::kFound && !S_ISLNK(own.st_mode)) {
            host.streamExists = true;
            host.streamSt = own;
        } else {
            host.streamExists =
                child != Child::kMissing && stat(host.streamPath.c_str(), &host.streamSt) == 0;
        }
    }
    return host;
}

HostPath ResolvePath(std::u16string_view path, const ParseOptions& options) {
    return ResolveHostPath(ParseWinPath(path, options));
}

} // namespace win32::detail

namespace win32 {

void SetFolderNamesKeptAtOnceForTesting(bool on) {
    detail::g_keptAtOnce.store(on, std::memory_order_relaxed);
}

} // namespace win32
