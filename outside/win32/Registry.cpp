// Registry of the Windows kernel stand-in over text files: hive loading, saving, key paths and the value
// calls.
#include "outside/win32/Registry.h"
#include "outside/win32/AsciiCase.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/WinPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win32 {

struct RegistryKey {
    int hive = 0;     // index into kHiveNames
    std::string path; // canonical spelling, names joined by single backslashes; "" for the root
    bool canSetValues = false;
    bool canCreateKeys = false;
};

namespace {

constexpr const char* kHiveNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT"};
constexpr size_t kMaxKeyNameLength = 255;
// A hive file larger than this is not read (kErrorCantOpen): the store holds settings only.
constexpr uintmax_t kMaxHiveFileBytes = 64u << 20;

struct Value {
    std::string name;
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
    // Data of a string type held as the caller gave it: bytes that are no text of the code page (a
    // character cut in two), which would not come back whole through host text. Written "<type>r".
    bool raw = false;
};

struct Key {
    std::string path;
    std::vector<Value> values;
    // The key's lines as a save writes them, made when first needed and dropped by a change of its
    // values, so that a save makes again only the text of what changed.
    std::string text;
};

struct Hive {
    // Every key but the root, which always exists and has its own entry, in the order they were made
    // (the order of the file). Each key stays where it was made, so that the index below holds on
    // while others come and go.
    std::vector<std::unique_ptr<Key>> keys;
    Key root;
    // The keys by their path folded to lower case: a lookup does not walk every key.
    std::unordered_map<std::string, Key*> byPath;
};

std::mutex g_registryMutex;          // serialises every call of this process
std::set<const RegistryKey*> g_open; // handles given out and not closed
RegistryKey g_roots[3] = {{0, "", true, true}, {1, "", true, true}, {2, "", true, true}};
std::atomic<uint32_t> g_tempCounter{0};

// For each hive, the text last read from or written to its file, with what it parses to. Every call
// reads its hive file whole; when the text is the one kept here, the kept hive is the file's and the
// call reads or changes it in place (a change is then written back whole). A text that differs (another
// writer's change, another folder) is parsed again. Guarded by g_registryMutex.
struct ParsedHive {
    bool valid = false; // false: nothing kept, or the kept hive holds a change its file does not
    std::string file;
    std::string text;
    Hive hive;
};
ParsedHive g_parsed[3];
// The text of the last read, and the text of the next save: kept between calls, so that reading
// and writing a hive reuse their room. Guarded by g_registryMutex.
std::string g_readText;
std::string g_saveText;
// Change sets open in this process (RegBeginChangeSet), and for each hive whether the kept hive holds
// changes of the open sets that its file does not yet hold, in the file named. Guarded by
// g_registryMutex.
int g_changeSetDepth = 0;
bool g_pending[3] = {};
std::string g_pendingFile[3];
// Whether changes of the open sets were dropped unwritten (their hive read again from another folder),
// which the outermost RegEndChangeSet reports. Guarded by g_registryMutex.
bool g_changesDropped = false;

using detail::EqualAsciiNoCase;
using detail::FoldAsciiCase;

std::filesystem::path RegistryFolder() {
    const char* folder = std::getenv("CORVANE_WIN32_REGISTRY");
    std::string text = (folder != nullptr && folder[0] != '\0')
                           ? std::string(folder)
                           : "/tmp/corvane-win32-registry-" + std::to_string(getuid());
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::filesystem::path HiveFile(int hive) {
    return RegistryFolder() / (std::string(kHiveNames[hive]) + ".hive");
}

std::string FoldedPath(std::string_view path) {
    std::string folded(path);
    for (char& c : folded) c = FoldAsciiCase(c);
    return folded;
}

// ---- The text form: names escaped as %XX outside the printable range and for the characters
// that structure the file.

constexpr bool NeedsEscape(unsigned char c) {
    return c < 0x21 || c > 0x7E || c == '%' || c == '=' || c == '[' || c == ']' || c == ';';
}

struct EscapeTable {
    bool escaped[256];
};
constexpr EscapeTable kEscapeTable = [] {
    EscapeTable table{};
    for (unsigned c = 0; c < 256; ++c) table.escaped[c] = NeedsEscape(static_cast<unsigned char>(c));
    return table;
}();

// Appends text with every byte that needs it escaped: the runs between such bytes go in whole.
void AppendEscaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* at = run; at != end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if (!kEscapeTable.escaped[c]) continue;
        out.append(run, size_t(at - run));
        const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
        out.append(escaped, 3);
        run = at + 1;
    }
    out.append(run, size_t(end - run));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 2 >= text.size()) return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out.append(text.substr(run, i - run));
        out += char(high * 16 + low);
        i += 2;
        run = i + 1;
    }
    out.append(text.substr(run));
    return true;
}

// Splits a path into names; false when one is empty or too long.
bool SplitPath(std::string_view path, std::vector<std::string_view>& names) {
    names.clear();
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        const std::string_view name =
            path.substr(start, end == std::string_view::npos ? path.npos : end - start);
        if (name.empty() || name.size() > kMaxKeyNameLength) return false;
        names.push_back(name);
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

Key* FindKey(Hive& hive, std::string_view path) {
    if (path.empty()) return &hive.root;
    const auto found = hive.byPath.find(FoldedPath(path));
    return found == hive.byPath.end() ? nullptr : found->second;
}

// Adds a key that is not there yet, at the end.
Key& AddKey(Hive& hive, std::string path) {
    std::string folded = FoldedPath(path);
    Key& key = *hive.keys.emplace_back(std::make_unique<Key>(Key{std::move(path), {}, {}}));
    hive.byPath.emplace(std::move(folded), &key);
    return key;
}

Value* FindValue(Key& key, std::string_view name) {
    for (Value& value : key.values) {
        if (EqualAsciiNoCase(value.name, name)) return &value;
    }
    return nullptr;
}

void ParseValueLine(std::string_view line, Key& key) {
    const size_t equals = line.find('=');
    const size_t colon = line.find(':', equals);
    if (equals == line.npos || colon == line.npos) return;
    Value value;
    if (!Unescape(line.substr(0, equals), value.name)) return;
    std::string_view typeText = line.substr(equals + 1, colon - equals - 1);
    if (!typeText.empty() && typeText.back() == 'r') {
        value.raw = true;
        typeText.remove_suffix(1);
    }
    if (typeText.empty() || typeText.size() > 10) return;
    uint64_t type = 0;
    for (const char c : typeText) {
        if (c < '0' || c > '9') return;
        type = type * 10 + uint64_t(c - '0');
    }
    if (type > UINT32_MAX) return;
    value.type = uint32_t(type);
    const std::string_view hex = line.substr(colon + 1);
    if (hex.size() % 2 != 0) return;
    value.data.resize(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return;
        value.data[i / 2] = uint8_t(high * 16 + low);
    }
    if (Value* existing = FindValue(key, value.name)) {
        *existing = std::move(value);
    } else {
        key.values.push_back(std::move(value));
    }
}

void ParseHive(std::string_view text, Hive& hive) {
    hive = Hive{};
    Key* current = nullptr;
    std::string path;
    std::vector<std::string_view> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == text.npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            current = nullptr;
            if (line.back() != ']' || line.size() < 2) continue;
            if (!Unescape(line.substr(1, line.size() - 2), path)) continue;
            if (!SplitPath(path, names)) continue;
            current = FindKey(hive, path);
            if (current == nullptr) current = &AddKey(hive, path);
            continue;
        }
        if (current != nullptr) ParseValueLine(line, *current);
    }
}

// Reads a hive; a missing folder or file is an empty hive. On success *hive is the hive kept for
// the file, which the caller may read or change in place (a change must then be saved with
// SaveHive). 0 or kErrorCantOpen (also for a folder that is not private to the user, and for a hive
// file that is a link).
uint32_t LoadHive(int hiveIndex, Hive*& hive) {
    const std::filesystem::path file = HiveFile(hiveIndex);
    ParsedHive& kept = g_parsed[hiveIndex];
    if (g_pending[hiveIndex]) {
        // Inside a change set the kept hive is ahead of its file: it is the hive.
        if (kept.valid && g_pendingFile[hiveIndex] == file.native()) {
            hive = &kept.hive;
            return kErrorSuccess;
        }
        // Another folder: what was held back there is dropped, and the set's end says so.
        g_pending[hiveIndex] = false;
        g_changesDropped = true;
    }
    std::string& text = g_readText;
    text.clear();
    const uint32_t folderStatus = PrivateHostFolder(RegistryFolder().string(), false);
    if (folderStatus != kErrorFileNotFound && folderStatus != kErrorPathNotFound) {
        if (folderStatus != kErrorSuccess) return kErrorCantOpen;
        const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) return kErrorCantOpen;
        if (fd >= 0) {
            struct stat st {};
            bool readable =
                fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uintmax_t(st.st_size) <= kMaxHiveFileBytes;
            if (readable) {
                text.resize(size_t(st.st_size));
                size_t done = 0;
                while (done < text.size()) {
                    const ssize_t got = read(fd, text.data() + done, text.size() - done);
                    if (got < 0 && errno == EINTR) continue;
                    if (got <= 0) break;
                    done += size_t(got);
                }
                text.resize(done);
                readable = done == size_t(st.st_size);
            }
            close(fd);
            if (!readable) return kErrorCantOpen;
        }
    }
    ParsedHive& parsed = g_parsed[hiveIndex];
    if (!parsed.valid || parsed.file != file.native() || parsed.text != text) {
        parsed.valid = false;
        ParseHive(text, parsed.hive);
        parsed.file = file.native();
        parsed.text.swap(text);
        parsed.valid = true;
    }
    hive = &parsed.hive;
    return kErrorSuccess;
}

// Makes the key's text: its path line, then one line for each value in the order they were made.
void MakeKeyText(Key& key) {
    static const char kHex[] = "0123456789abcdef";
    std::string& out = key.text;
    out.clear();
    size_t size = key.path.size() + 3; // "[", "]\n"; escapes make it grow
    for (const Value& value : key.values) size += value.name.size() + 13 + 2 * value.data.size();
    out.reserve(size);
    out += '[';
    AppendEscaped(out, key.path);
    out.append("]\n", 2);
    for (const Value& value : key.values) {
        AppendEscaped(out, value.name);
        char number[16] = {'='};
        char* typeEnd = std::to_chars(number + 1, number + sizeof number - 2, value.type).ptr;
        if (value.raw) *typeEnd++ = 'r';
        *typeEnd = ':';
        out.append(number, size_t(typeEnd + 1 - number));
        // The data as hex digits, two a byte, written straight into the text's room.
        const size_t at = out.size();
        out.resize(at + 2 * value.data.size() + 1);
        char* digits = out.data() + at;
        const uint8_t* const bytes = value.data.data();
        for (size_t i = 0, count = value.data.size(); i < count; ++i) {
            digits[2 * i] = kHex[bytes[i] >> 4];
            digits[2 * i + 1] = kHex[bytes[i] & 15];
        }
        digits[2 * value.data.size()] = '\n';
    }
}

// Puts the written temporary file in the hive file's place, atomically for a reader (who sees the old
// file or the new one). Renaming over an existing file makes ext4 write the new file's blocks out
// first, its guard for programs that replace a file without syncing it: a few milliseconds a save, and
// registering a module saves about a thousand times. Exchanging the two names does not, and is as
// atomic; the temporary name then holds the old hive, which is removed. The first save of a hive (no
// file yet), a hive file that is not a regular file, and a file system without the exchange rename as
// before. False when the new file is not in place.
bool ReplaceHiveFile(const std::filesystem::path& temporary, const std::filesystem::path& file) {
    struct stat st {};
    if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0) {
        unlink(temporary.c_str());
        return true;
    }
    return rename(temporary.c_str(), file.c_str()) == 0;
}

// WriteHive: writes the hive kept for hiveIndex (changed in place by the caller) whole through a temporary
// file put in the hive file's place (ReplaceHiveFile), so that a reader sees the old file or the new one and
// never part of one. 0 or kErrorCantWrite; after a failure the kept hive is dropped, and the next call reads
// the file again (the change is lost, as the file does not hold it).
uint32_t WriteHive(int hiveIndex);

// Saves a changed hive (WriteHive), or inside a change set marks it to be written when the outermost
// set ends; the folder is checked (and made) at once either way, so that a folder that cannot hold
// the hive still fails the first change of the set that asked for it. 0 or kErrorCantWrite.
uint32_t SaveHive(int hiveIndex) {
    if (g_changeSetDepth == 0) return WriteHive(hiveIndex);
    const std::filesystem::path file = HiveFile(hiveIndex);
    if (g_pending[hiveIndex] && g_pendingFile[hiveIndex] == file.native()) return kErrorSuccess;
    const std::filesystem::path folder = RegistryFolder();
    std::error_code error;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
    if (error || PrivateHostFolder(folder.string(), true) != kErrorSuccess) {
        g_parsed[hiveIndex].valid = false;
        g_pending[hiveIndex] = false;
        return kErrorCantWrite;
    }
    g_pending[hiveIndex] = true;
    g_pendingFile[hiveIndex] = file.native();
    return kErrorSuccess;
}

uint32_t WriteHive(int hiveIndex) {
    ParsedHive& parsed = g_parsed[hiveIndex];
    parsed.valid = false; // until the file holds what the kept hive holds
    Hive& hive = parsed.hive;
    const std::string_view heading = "; registry hive ";
    size_t size = heading.size() + std::strlen(kHiveNames[hiveIndex]) + 1;
    auto measure = [&size](Key& key) {
        if (key.text.empty()) MakeKeyText(key);
        size += key.text.size();
    };
    measure(hive.root);
    for (const std::unique_ptr<Key>& key : hive.keys) measure(*key);
    std::string& text = g_saveText;
    text.clear();
    text.reserve(size);
    text.append(heading);
    text.append(kHiveNames[hiveIndex]);
    text += '\n';
    text.append(hive.root.text);
    for (const std::unique_ptr<Key>& key : hive.keys) text.append(key->text);

    const std::filesystem::path folder = RegistryFolder();
    std::error_code error;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
    if (error || PrivateHostFolder(folder.string(), true) != kErrorSuccess) return kErrorCantWrite;
    const std::filesystem::path file = HiveFile(hiveIndex);
    std::filesystem::path temporary = file;
    temporary += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1));
    // Made new (never an existing file or a link) and closed to others.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return kErrorCantWrite;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += size_t(put);
    }
    if (close(fd) != 0 || done != text.size()) {
        std::filesystem::remove(temporary, error);
        return kErrorCantWrite;
    }
    if (!ReplaceHiveFile(temporary, file)) {
        std::filesystem::remove(temporary, error);
        return kErrorCantWrite;
    }
    parsed.file = file.native();
    parsed.text.swap(text);
    parsed.valid = true;
    return kErrorSuccess;
}

// The key a handle stands for; null when it is neither a root nor open.
RegistryKey* Resolve(HKey key) {
    if (key == kHKeyCurrentUser) return &g_roots[0];
    if (key == kHKeyLocalMachine) return &g_roots[1];
    if (key == kHKeyClassesRoot) return &g_roots[2];
    if (key != nullptr && g_open.count(key) != 0) return key;
    return nullptr;
}

// The full path of subKey below parent, checked; false for a bad path.
bool FullPath(const RegistryKey& parent, const char* subKey, std::string& path) {
    path = parent.path;
    if (subKey == nullptr || subKey[0] == '\0') return true;
    if (!path.empty()) path += '\\';
    path += subKey;
    std::vector<std::string_view> names;
    return SplitPath(path, names);
}

uint32_t NewHandle(int hive, std::string path, bool canSetValues, bool canCreateKeys, HKey* result) {
    try {
        auto* handle = new RegistryKey{hive, std::move(path), canSetValues, canCreateKeys};
        g_open.insert(handle);
        *result = handle;
        return kErrorSuccess;
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
}

// The open key a value call changes, in its loaded hive: kErrorInvalidHandle, kErrorAccessDenied
// for a handle without kKeySetValue, the hive's error, or kErrorKeyDeleted. Called with the mutex held.
uint32_t LoadKeyToChange(HKey key, const RegistryKey*& handle, Key*& found) {
    handle = Resolve(key);
    if (handle == nullptr) return kErrorInvalidHandle;
    if (!handle->canSetValues) return kErrorAccessDenied;
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(handle->hive, hive); status != kErrorSuccess) return status;
    found = FindKey(*hive, handle->path);
    return found == nullptr ? kErrorKeyDeleted : kErrorSuccess;
}

// ---- Host text: key names, value names and the data of the string types are kept in the hive as
// host text (UTF-8), so that a hive reads the same in every code page and a person or a script can
// write it; the calls take and give them in the ANSI code page, converted once at the call.

// A name or path of the caller as host text; null stays null.
struct HostName {
    explicit HostName(const char* ansi) : present(ansi != nullptr), text(detail::AnsiToHost(ansi)) {}
    const char* get() const { return present ? text.c_str() : nullptr; }
    bool present;
    std::string text;
};

bool IsTextType(uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// Converts the runs of a string value's data between its terminating zeros, one way or the other.
// False (with the run and its letter) when a run held in the hive has no code-page form.
bool ConvertTextData(const uint8_t* data, size_t size, bool toHost, std::vector<uint8_t>& out,
                     std::string& refused, char32_t& letter) {
    out.clear();
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && data[end] != 0) ++end;
        const std::string run(reinterpret_cast<const char*>(data) + start, end - start);
        std::string converted;
        if (toHost) {
            converted = detail::AnsiToHost(run.c_str());
        } else if (!detail::HostToAnsiExact(run, converted, &letter)) {
            refused = run;
            return false;
        }
        out.insert(out.end(), converted.begin(), converted.end());
        if (end < size) out.push_back(0);
        start = end + 1;
    }
    return true;
}

// A refusal found while the registry's lock is held, said on the debug output after it is let go (the
// output's sink may call back into the registry).
struct RegistryRefusal {
    std::string call;
    std::string what;
    std::string text;
    char32_t letter = 0;
    bool made = false;
    void Set(std::string_view callName, std::string_view whatName, std::string_view held, char32_t missing) {
        call = callName;
        what = whatName;
        text = held;
        letter = missing;
        made = true;
    }
    // Says it (setting the last error); answers the call's code.
    uint32_t Said(uint32_t status) const {
        if (!made) return status;
        detail::RefuseHostText(call, what, text, letter);
        return kErrorNoUnicodeTranslation;
    }
};

// The value calls' work under the lock, their refusal said by the caller after it.
uint32_t QueryValue(HKey key, const char* valueNameText, uint32_t* reserved, uint32_t* type, uint8_t* data,
                    uint32_t* dataSize, RegistryRefusal& refusal);
uint32_t EnumValue(HKey key, uint32_t index, char* valueName, uint32_t* valueNameSize, uint32_t* type,
                   uint8_t* data, uint32_t* dataSize, RegistryRefusal& refusal);

} // namespace

uint32_t RegCreateKeyA(HKey key, const char* subKeyText, HKey* result) {
    const HostName subKeyName(subKeyText);
    const char* subKey = subKeyName.get();
    if (result == nullptr) return kErrorInvalidParameter;
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* parent = Resolve(key);
    if (parent == nullptr) return kErrorInvalidHandle;
    std::string path;
    if (!FullPath(*parent, subKey, path)) return kErrorBadPathname;
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(parent->hive, hive); status != kErrorSuccess) return status;
    if (const Key* found = FindKey(*hive, path)) {
        path = found->path; // the spelling it was created with
    } else {
        if (!parent->canCreateKeys) return kErrorAccessDenied;
        // Every missing key on the way is created, in order from the top.
        std::vector<std::string_view> names;
        SplitPath(path, names);
        std::string prefix;
        for (const std::string_view name : names) {
            if (!prefix.empty()) prefix += '\\';
            prefix += name;
            if (FindKey(*hive, prefix) == nullptr) AddKey(*hive, prefix);
        }
        if (const uint32_t status = SaveHive(parent->hive); status != kErrorSuccess) return status;
    }
    return NewHandle(parent->hive, std::move(path), true, true, result);
}

uint32_t RegOpenKeyExA(HKey key, const char* subKeyText, uint32_t /*options*/, uint32_t access,
                       HKey* result) {
    if (result == nullptr) return kErrorInvalidParameter;
    const HostName subKeyName(subKeyText);
    const char* subKey = subKeyName.get();
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* parent = Resolve(key);
    if (parent == nullptr) return kErrorInvalidHandle;
    // One trailing backslash after a name is ignored when opening, as the platform does.
    std::string trimmed = subKey != nullptr ? subKey : "";
    if (trimmed.size() > 1 && trimmed.back() == '\\' && trimmed[trimmed.size() - 2] != '\\')
        trimmed.pop_back();
    std::string path;
    if (!FullPath(*parent, trimmed.c_str(), path)) return kErrorBadPathname;
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(parent->hive, hive); status != kErrorSuccess) return status;
    const Key* found = FindKey(*hive, path);
    if (found == nullptr) return kErrorFileNotFound;
    return NewHandle(parent->hive, found->path, (access & kKeySetValue) != 0,
                     (access & kKeyCreateSubKey) != 0, result);
}

uint32_t RegQueryValueExA(HKey key, const char* valueNameText, uint32_t* reserved, uint32_t* type,
                          uint8_t* data, uint32_t* dataSize) {
    RegistryRefusal refusal;
    const uint32_t status = QueryValue(key, valueNameText, reserved, type, data, dataSize, refusal);
    return refusal.Said(status);
}

namespace {

uint32_t QueryValue(HKey key, const char* valueNameText, uint32_t* /*reserved*/, uint32_t* type,
                    uint8_t* data, uint32_t* dataSize, RegistryRefusal& refusal) {
    if (data != nullptr && dataSize == nullptr) return kErrorInvalidParameter;
    const HostName valueNameHost(valueNameText);
    const char* valueName = valueNameHost.get();
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* handle = Resolve(key);
    if (handle == nullptr) return kErrorInvalidHandle;
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(handle->hive, hive); status != kErrorSuccess) return status;
    Key* found = FindKey(*hive, handle->path);
    if (found == nullptr) return kErrorKeyDeleted;
    const Value* value = FindValue(*found, valueName == nullptr ? "" : valueName);
    if (value == nullptr) return kErrorFileNotFound;
    std::vector<uint8_t> text;
    const std::vector<uint8_t>* bytes = &value->data;
    if (IsTextType(value->type) && !value->raw) {
        std::string refused;
        char32_t letter = 0;
        if (!ConvertTextData(value->data.data(), value->data.size(), false, text, refused, letter)) {
            refusal.Set("RegQueryValueExA", "the value " + value->name, refused, letter);
            return kErrorNoUnicodeTranslation;
        }
        bytes = &text;
    }
    if (bytes->size() > UINT32_MAX) return kErrorMoreData;
    const auto size = uint32_t(bytes->size());
    if (type != nullptr) *type = value->type;
    if (data == nullptr) {
        if (dataSize != nullptr) *dataSize = size;
        return kErrorSuccess;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return kErrorMoreData;
    }
    if (size != 0) std::memcpy(data, bytes->data(), size);
    *dataSize = size;
    return kErrorSuccess;
}

} // namespace

uint32_t RegEnumValueA(HKey key, uint32_t index, char* valueName, uint32_t* valueNameSize,
                       uint32_t* /*reserved*/, uint32_t* type, uint8_t* data, uint32_t* dataSize) {
    RegistryRefusal refusal;
    const uint32_t status = EnumValue(key, index, valueName, valueNameSize, type, data, dataSize, refusal);
    return refusal.Said(status);
}

namespace {

uint32_t EnumValue(HKey key, uint32_t index, char* valueName, uint32_t* valueNameSize, uint32_t* type,
                   uint8_t* data, uint32_t* dataSize, RegistryRefusal& refusal) {
    if (valueName == nullptr || valueNameSize == nullptr || (data != nullptr && dataSize == nullptr))
        return kErrorInvalidParameter;
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* handle = Resolve(key);
    if (handle == nullptr) return kErrorInvalidHandle;
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(handle->hive, hive); status != kErrorSuccess) return status;
    const Key* found = FindKey(*hive, handle->path);
    if (found == nullptr) return kErrorKeyDeleted;
    if (index >= found->values.size()) return kErrorNoMoreItems;
    const Value& value = found->values[index];
    // The value's name and its text, as the caller's code page gives them.
    std::string name;
    char32_t letter = 0;
    if (!detail::HostToAnsiExact(value.name, name, &letter)) {
        refusal.Set("RegEnumValueA", "the value name", value.name, letter);
        return kErrorNoUnicodeTranslation;
    }
    std::vector<uint8_t> text;
    const std::vector<uint8_t>* bytes = &value.data;
    if (IsTextType(value.type) && !value.raw) {
        std::string refused;
        if (!ConvertTextData(value.data.data(), value.data.size(), false, text, refused, letter)) {
            refusal.Set("RegEnumValueA", "the value " + value.name, refused, letter);
            return kErrorNoUnicodeTranslation;
        }
        bytes = &text;
    }
    if (name.size() >= *valueNameSize || bytes->size() > UINT32_MAX) return kErrorMoreData;
    const auto size = uint32_t(bytes->size());
    if (data != nullptr && *dataSize < size) {
        *dataSize = size;
        return kErrorMoreData;
    }
    std::memcpy(valueName, name.c_str(), name.size() + 1);
    *valueNameSize = uint32_t(name.size());
    if (type != nullptr) *type = value.type;
    if (data != nullptr && size != 0) std::memcpy(data, bytes->data(), size);
    if (dataSize != nullptr) *dataSize = size;
    return kErrorSuccess;
}

} // namespace

uint32_t RegSetValueExA(HKey key, const char* valueNameText, uint32_t /*reserved*/, uint32_t type,
                        const uint8_t* ansiData, uint32_t ansiSize) {
    if (ansiData == nullptr && ansiSize != 0) return kErrorInvalidParameter;
    const HostName valueNameHost(valueNameText);
    const char* valueName = valueNameHost.get();
    // A string type's text goes to the hive as host text when it comes back whole from there; bytes that
    // are no text of the code page are kept as given.
    std::vector<uint8_t> text, back;
    const uint8_t* data = ansiData;
    size_t dataSize = ansiSize;
    bool raw = false;
    if (IsTextType(type)) {
        std::string unused;
        char32_t none = 0;
        ConvertTextData(ansiData, ansiSize, true, text, unused, none);
        raw = !ConvertTextData(text.data(), text.size(), false, back, unused, none) ||
              (ansiSize == 0 ? !back.empty()
                             : !std::equal(back.begin(), back.end(), ansiData, ansiData + ansiSize));
        if (!raw) {
            data = text.data();
            dataSize = text.size();
        }
    }
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* handle = nullptr;
    Key* found = nullptr;
    if (const uint32_t status = LoadKeyToChange(key, handle, found); status != kErrorSuccess) return status;
    const std::string_view name = valueName == nullptr ? "" : valueName;
    if (Value* existing = FindValue(*found, name)) {
        // Keeps the spelling it was created with.
        if (existing->type == type && existing->raw == raw && existing->data.size() == dataSize &&
            (dataSize == 0 || std::memcmp(existing->data.data(), data, dataSize) == 0))
            return kErrorSuccess; // the file holds it already
        existing->type = type;
        existing->data.assign(data, data + dataSize);
        existing->raw = raw;
    } else {
        found->values.push_back(
            Value{std::string(name), type, std::vector<uint8_t>(data, data + dataSize), raw});
    }
    found->text.clear();
    return SaveHive(handle->hive);
}

uint32_t RegCloseKey(HKey key) {
    std::lock_guard lock(g_registryMutex);
    if (key == kHKeyCurrentUser || key == kHKeyLocalMachine || key == kHKeyClassesRoot) return kErrorSuccess;
    if (key == nullptr || g_open.erase(key) == 0) return kErrorInvalidHandle;
    delete key;
    return kErrorSuccess;
}

} // namespace win32

namespace win32 {

uint32_t RegDeleteTreeA(HKey key, const char* subKeyText) {
    const HostName subKeyName(subKeyText);
    const char* subKey = subKeyName.get();
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* parent = Resolve(key);
    if (parent == nullptr) return kErrorInvalidHandle;
    std::string path;
    if (!FullPath(*parent, subKey, path)) return kErrorBadPathname;
    if (path.empty()) return kErrorAccessDenied; // a hive's root stays
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(parent->hive, hive); status != kErrorSuccess) return status;
    const Key* found = FindKey(*hive, path);
    if (found == nullptr) return kErrorFileNotFound;
    const std::string top = found->path;
    // One pass: the key itself and every key whose path continues it after a backslash.
    std::erase_if(hive->keys, [&](const std::unique_ptr<Key>& candidate) {
        const std::string_view path = candidate->path;
        if (path.size() < top.size() || !EqualAsciiNoCase(path.substr(0, top.size()), top)) return false;
        if (path.size() != top.size() && path[top.size()] != '\\') return false;
        hive->byPath.erase(FoldedPath(path));
        return true;
    });
    return SaveHive(parent->hive);
}

} // namespace win32

namespace win32 {

uint32_t RegDeleteValueA(HKey key, const char* valueNameText) {
    const HostName valueNameHost(valueNameText);
    const char* valueName = valueNameHost.get();
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* handle = nullptr;
    Key* found = nullptr;
    if (const uint32_t status = LoadKeyToChange(key, handle, found); status != kErrorSuccess) return status;
    const Value* value = FindValue(*found, valueName == nullptr ? "" : valueName);
    if (value == nullptr) return kErrorFileNotFound;
    found->values.erase(found->values.begin() + (value - found->values.data()));
    found->text.clear();
    return SaveHive(handle->hive);
}

} // namespace win32

namespace win32 {

namespace {

uint32_t EnumKey(HKey key, uint32_t index, char* name, uint32_t* nameSize, char* className,
                 uint32_t* classSize, RegistryRefusal& refusal);

// The name below `parent` when `path` is a direct sub-key of it, else empty.
std::string_view ChildName(std::string_view parent, std::string_view path) {
    if (parent.empty()) return path.find('\\') == std::string_view::npos ? path : std::string_view{};
    if (path.size() <= parent.size() + 1 || path[parent.size()] != '\\') return {};
    if (!EqualAsciiNoCase(path.substr(0, parent.size()), parent)) return {};
    const std::string_view rest = path.substr(parent.size() + 1);
    return rest.find('\\') == std::string_view::npos ? rest : std::string_view{};
}

} // namespace

uint32_t RegEnumKeyExA(HKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* /*reserved*/,
                       char* className, uint32_t* classSize, void* /*lastWriteTime*/) {
    RegistryRefusal refusal;
    const uint32_t status = EnumKey(key, index, name, nameSize, className, classSize, refusal);
    return refusal.Said(status);
}

namespace {

uint32_t EnumKey(HKey key, uint32_t index, char* name, uint32_t* nameSize, char* className,
                 uint32_t* classSize, RegistryRefusal& refusal) {
    if (name == nullptr || nameSize == nullptr) return kErrorInvalidParameter;
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* handle = Resolve(key);
    if (handle == nullptr) return kErrorInvalidHandle;
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(handle->hive, hive); status != kErrorSuccess) return status;
    const Key* found = FindKey(*hive, handle->path);
    if (found == nullptr) return kErrorKeyDeleted;
    uint32_t seen = 0;
    for (const std::unique_ptr<Key>& candidate : hive->keys) {
        const std::string_view held = ChildName(found->path, candidate->path);
        if (held.empty() || seen++ != index) continue;
        std::string child;
        char32_t letter = 0;
        if (!detail::HostToAnsiExact(held, child, &letter)) {
            refusal.Set("RegEnumKeyExA", "the key name", held, letter);
            return kErrorNoUnicodeTranslation;
        }
        if (child.size() >= *nameSize) return kErrorMoreData;
        std::memcpy(name, child.data(), child.size());
        name[child.size()] = '\0';
        *nameSize = uint32_t(child.size());
        if (className != nullptr && classSize != nullptr && *classSize > 0) className[0] = '\0';
        if (classSize != nullptr) *classSize = 0;
        return kErrorSuccess;
    }
    return kErrorNoMoreItems;
}

} // namespace

uint32_t RegDeleteKeyA(HKey key, const char* subKeyText) {
    const HostName subKeyName(subKeyText);
    const char* subKey = subKeyName.get();
    std::lock_guard lock(g_registryMutex);
    const RegistryKey* parent = Resolve(key);
    if (parent == nullptr) return kErrorInvalidHandle;
    std::string path;
    if (!FullPath(*parent, subKey, path)) return kErrorBadPathname;
    if (path.empty()) return kErrorAccessDenied;
    Hive* hive = nullptr;
    if (const uint32_t status = LoadHive(parent->hive, hive); status != kErrorSuccess) return status;
    const Key* found = FindKey(*hive, path);
    if (found == nullptr) return kErrorFileNotFound;
    for (const std::unique_ptr<Key>& candidate : hive->keys)
        if (!ChildName(found->path, candidate->path).empty()) return kErrorAccessDenied;
    const std::string folded = FoldedPath(found->path);
    std::erase_if(hive->keys,
                  [&](const std::unique_ptr<Key>& candidate) { return candidate.get() == found; });
    hive->byPath.erase(folded);
    return SaveHive(parent->hive);
}

void RegBeginChangeSet() {
    std::lock_guard lock(g_registryMutex);
    ++g_changeSetDepth;
}

uint32_t RegEndChangeSet() {
    std::lock_guard lock(g_registryMutex);
    if (g_changeSetDepth == 0) return kErrorInvalidParameter;
    if (--g_changeSetDepth > 0) return kErrorSuccess;
    uint32_t result = g_changesDropped ? kErrorCantWrite : kErrorSuccess;
    g_changesDropped = false;
    for (int hive = 0; hive < 3; ++hive) {
        if (!g_pending[hive]) continue;
        g_pending[hive] = false;
        // Written where the changes were made, even when the folder's variable moved since.
        const bool sameFile = HiveFile(hive).native() == g_pendingFile[hive];
        const uint32_t status = sameFile ? WriteHive(hive) : kErrorCantWrite;
        if (!sameFile) g_parsed[hive].valid = false;
        if (status != kErrorSuccess) result = status;
    }
    return result;
}

} // namespace win32
