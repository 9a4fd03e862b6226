// Names and paths as text, in the system code page.
#include "foundation/file/FileNames.h"

#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/file/VolumeRoot.h"
#include "foundation/frame/Reporting.h"
#include "foundation/frame/Strings.h"

#include <cstdio>
#include <cstring>

namespace elvast::file {
namespace {

// Counts the terminating zero, so 259 bytes of text fit.
constexpr int32_t kPathSize = 260;

// Characters a clean name may not hold.
constexpr char kUnsafeInNames[] = "\\/:*?\"<>|";

// True when the byte at offset starts or is a single-byte character (not a trail byte).
bool IsCharacterStart(const char* text, size_t offset) {
    // U_CharByte is negative for a lead byte, 0 for a single-byte character and positive for a
    // trail byte. The narrowing to 16 bits holds because callers pass offsets into buffers of
    // kPathSize bytes.
    return U_CharByte(text, static_cast<int16_t>(offset)) <= 0;
}

// Copies at most 259 characters of source, whole characters only.
void CopyPath(const char* source, char* destination) {
    // A null source leaves an empty string, so callers need no null test of their own.
    destination[0] = '\0';
    if (source != nullptr) U_CopyString(source, kPathSize, destination);
}

// Works in place because each replacement is one byte for one byte; only the final cut changes the
// length. For example ".a?b" becomes "_a-b".
int32_t Clean(char* name, int32_t longest) {
    if (name == nullptr) return 0;
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < length; ++i) {
        if (U_CharByte(name + i, 0) < 0) { // i is a character start: classify from it
            ++i;                           // a lead byte: its trail byte is part of the same character
            continue;
        }
        // A trail byte can have the same value as a backslash or a bar, which is why the lead-byte
        // branch above skips it; replacing it would corrupt the character. name[i] is never zero
        // here, which matters because strchr would also match the terminator of the list.
        if (std::strchr(kUnsafeInNames, name[i]) != nullptr) name[i] = '-';
    }
    if (name[0] == '.') name[0] = '_';
    return U_TruncateString(longest, name);
}

// The volume text of a lower-cased path copy, as GetVolumeNameFromFullPath gives it.
void VolumeText(const char* path, char* out) {
    char head[kVolumeTextSize];
    U_CopyString(path, sizeof head, head);
    out[0] = '\0';
    const bool drive = head[0] != '\0' && head[1] == ':';
    bool share = false;
    if (head[0] == '\\' && head[1] == '\\') {
        // The search starts behind the two leading backslashes and finds the one that ends the
        // server name. A bare "\\server" has none and so yields an empty volume text.
        const char* afterServer = U_strchr(head + 2, '\\');
        share = afterServer != nullptr;
    }
    if (!drive && !share) return;
    char root[kVolumeRootSize];
    VolumeRootOfPath(head, root);
    U_CopyString(root, kVolumeTextSize, out);
}

// Whether the file record's name is taken: by the file system, else by the caller's routine.
int32_t IsTaken(Handle spec, void* user, FILE_ExistsProc exists, bool* taken) {
    // The caller's routine is asked only when the lookup succeeded and found nothing. The taken
    // flag has meaning only when the result is 0.
    Boolean found = 0;
    int32_t result = InqExist(spec, &found);
    if (result == 0 && found == 0 && exists != nullptr) result = exists(user, spec, &found);
    *taken = found != 0;
    return result;
}

} // namespace

int32_t NameFromPath(const char* path, int32_t style, int32_t size, char* out) {
    if (out == nullptr || path == nullptr || size <= 0 ||
        (style != kColonSeparated && style != kBackslashSeparated)) {
        U_ReportFailedVerification(0, 438, nullptr, "FILE_NameFromPath: invalid parameters.");
        return kInvalidParameter;
    }
    const char separator = style == kColonSeparated ? ':' : '\\';
    char copy[kPathSize];
    CopyPath(path, copy);
    const size_t length = std::strlen(copy);
    // Only one final separator goes: "C:\dir\" becomes "C:\dir" and yields "dir", while a doubled
    // one at the end yields an empty name. The character test keeps a trail byte that merely
    // equals the separator.
    if (length > 0 && copy[length - 1] == separator && IsCharacterStart(copy, length - 1))
        copy[length - 1] = '\0';
    const char* last = U_strrchr(copy, separator);
    U_CopyString(last != nullptr ? last + 1 : copy, size, out);
    return 0;
}

int32_t CleanFilename(char* name) {
    return Clean(name, kLongestName);
}

int32_t CleanFilenameXplat(char* name) {
    return Clean(name, kLongestPortableName);
}

int32_t ExtFromName(const char* name, char* ext, int32_t* length) {
    // Both outputs are cleared first, so the early returns below leave an empty extension of
    // length 0.
    if (ext != nullptr) ext[0] = '\0';
    if (length != nullptr) *length = 0;
    if (name == nullptr || ext == nullptr) return 0;
    // The full stop belongs to the extension: "Report.TXT" gives ".txt" and length 4, and "name."
    // gives "." and length 1.
    const char* dot = U_strrchr(name, '.');
    if (dot == nullptr) return 0;
    U_CopyString(dot, kLongestName + 1, ext);
    U_StringToLower(ext);
    if (length != nullptr) *length = static_cast<int32_t>(std::strlen(ext));
    return 0;
}

int32_t GetVolumeNameFromFullPath(const char* path, char* out) {
    if (out == nullptr) return 0;
    out[0] = '\0';
    if (path != nullptr) VolumeText(path, out);
    return 0;
}

// Example: base "C:\a\b\" and target "C:\a\c\x.txt" share text up to the backslash at index 4. The
// offset is 5, leaving "c\x.txt", and levels is 2 for the base's backslashes at 4 and 6.
// ResolveRelativePaths takes these two values to rebuild the target.
int32_t CompareRelativePaths(const char* base, const char* target, int32_t* same, int32_t* levels,
                             int32_t* offset) {
    char b[kPathSize];
    char t[kPathSize];
    CopyPath(base, b);
    CopyPath(target, t);
    U_StringToLower(b);
    U_StringToLower(t);
    char baseVolume[kVolumeTextSize];
    char targetVolume[kVolumeTextSize];
    VolumeText(b, baseVolume);
    VolumeText(t, targetVolume);
    const bool onOneVolume = t[0] != '\0' && std::strcmp(baseVolume, targetVolume) == 0;
    int32_t levelCount = 0;
    int32_t at = 0;
    // Without a common first byte, levels and offset both stay 0.
    if (onOneVolume && b[0] == t[0]) {
        // Walk the common start, remembering the last single-byte backslash in each text.
        long lastInBase = -1;
        long lastInTarget = -1;
        for (size_t k = 0; b[k] != '\0' && t[k] != '\0' && b[k] == t[k]; ++k)
            if (b[k] == '\\') {
                if (IsCharacterStart(b, k)) lastInBase = static_cast<long>(k);
                if (IsCharacterStart(t, k)) lastInTarget = static_cast<long>(k);
            }
        // With no shared backslash this is -1 + 1 = 0, the whole target.
        at = static_cast<int32_t>(lastInTarget + 1);
        // Counting includes the shared backslash itself, because resolving cuts there and then
        // puts one backslash back.
        const size_t from = lastInBase < 0 ? 0 : static_cast<size_t>(lastInBase);
        for (size_t k = from; b[k] != '\0'; ++k)
            if (b[k] == '\\' && IsCharacterStart(b, k)) ++levelCount;
    }
    if (same != nullptr) *same = onOneVolume ? 1 : 0;
    if (levels != nullptr) *levels = levelCount;
    if (offset != nullptr) *offset = at;
    return 0;
}

// Example: base "C:\a\b\doc", relative "c\x.txt", levels 2, offset 0. The cuts leave "C:\a\b",
// then "C:\a", and the join gives "C:\a\c\x.txt".
int32_t ResolveRelativePaths(const char* base, const char* relative, int32_t levels, int32_t offset,
                             char* out) {
    if (out == nullptr) return kInvalidParameter;
    out[0] = '\0';
    const size_t relativeLength = relative != nullptr ? std::strlen(relative) : 0;
    // An offset equal to the length is allowed and appends nothing after the backslash. A null
    // relative text counts as length 0, so only offset 0 passes.
    if (offset < 0 || static_cast<size_t>(offset) > relativeLength) return kInvalidParameter;
    char path[kPathSize];
    CopyPath(base, path);
    for (int32_t i = 0; i < levels; ++i) {
        char* last = U_strrchr(path, '\\');
        // Running out of components answers 0 with an empty out, so callers must test the text as
        // well as the status.
        if (last == nullptr) return 0;
        *last = '\0';
    }
    char volume[kVolumeTextSize];
    VolumeText(path, volume);
    // Cutting can eat into the volume: "\\server\share\a" less two levels is "\\server", which has
    // no share and gives an empty result.
    if (path[0] == '\0' || volume[0] == '\0') return 0;
    int32_t result = U_ConcatString("\\", kPathSize, path);
    if (result == 0 && relative != nullptr) result = U_ConcatString(relative + offset, kPathSize, path);
    std::strcpy(out, path);
    return result;
}

int32_t InqExtension(Handle spec, char* ext, int32_t* length) {
    if (ext != nullptr) ext[0] = '\0';
    if (length != nullptr) *length = 0;
    char name[kNameTextSize];
    const int32_t result = InqName(spec, kNameOnly, name);
    if (result != 0) return result;
    return ExtFromName(name, ext, length);
}

} // namespace elvast::file

namespace elvast::file {

// Only the name in the record changes; no file is created or renamed here. The first free
// candidate stays in the record.
int32_t EnsureUnique(Handle spec, void* user, FILE_ExistsProc exists, FILE_ShortenProc shorten,
                     Boolean* changed) {
    if (changed != nullptr) *changed = 0;
    FILEp_SpecRec* record = CheckedRecord(0, spec);
    if (record == nullptr) return kDamaged;
    bool taken = false;
    int32_t result = IsTaken(spec, user, exists, &taken);
    const bool firstTaken = taken;
    if (result == 0 && taken) {
        char name[kLongestName + 1];
        // The record's name is a length byte followed by the text, without a terminator; 255 bytes
        // and the added zero just fit.
        std::memcpy(name, record->name + 1, record->name[0]);
        name[record->name[0]] = '\0';
        char extension[kLongestName + 1] = "";
        // "Photo.jpg" splits into the base "Photo" and the extension ".jpg", which keeps its full
        // stop.
        if (char* dot = U_strrchr(name, '.'); dot != nullptr) {
            std::strcpy(extension, dot);
            *dot = '\0';
        }
        const size_t extensionLength = std::strlen(extension);
        for (int32_t n = 1; result == 0 && taken; ++n) {
            if (n > kMostUniqueTries) {
                char quoted[kLongestName + 1];
                std::memcpy(quoted, record->name + 1, record->name[0]);
                quoted[record->name[0]] = '\0';
                result = ReportError(0, kFileExists, quoted);
                break;
            }
            char suffix[16];
            const int suffixLength = std::snprintf(suffix, sizeof suffix, "_%d", static_cast<int>(n));
            // Keeps base, suffix and extension within 255 together, the most the length byte can
            // hold. With "_1" and ".txt" the base may have 255 - 2 - 4 = 249 bytes, with "_10" one
            // less.
            const int32_t room = kLongestName - suffixLength - static_cast<int32_t>(extensionLength);
            if (room < 0) { // the extension alone leaves no room for a suffix
                result = ReportMessage(0, 8, kMessageNameTooLong);
                // A report that answers 0 must not turn the failure into success.
                if (result == 0) result = kInvalidParameter;
                break;
            }
            char candidate[kLongestName + 1];
            // Each try starts from the original base, so suffixes do not pile up as in "_1_2".
            std::strcpy(candidate, name);
            if (shorten != nullptr) {
                result = shorten(user, spec, room, candidate);
                if (result != 0) break;
                candidate[kLongestName] = '\0'; // the routine may not lengthen it past the buffer
            }
            // Enforces the room even when the shorten routine ignored it or none was given.
            U_TruncateString(room, candidate);
            // Measured after the cut, which may stop short of the room to keep a double-byte
            // character whole.
            const size_t candidateLength = std::strlen(candidate);
            {
                // The access ends with this block, before IsTaken looks up the new name.
                SpecAccess access(spec);
                record->name[0] = static_cast<uint8_t>(candidateLength + suffixLength + extensionLength);
                std::memcpy(record->name + 1, candidate, candidateLength);
                std::memcpy(record->name + 1 + candidateLength, suffix, static_cast<size_t>(suffixLength));
                std::memcpy(record->name + 1 + candidateLength + suffixLength, extension, extensionLength);
                // Facts cached for the old name must go before the next existence test, which is
                // about the new one.
                ResetNameFacts(*record);
            }
            result = IsTaken(spec, user, exists, &taken);
        }
    }
    if (changed != nullptr) *changed = firstTaken ? 1 : 0;
    return result;
}

} // namespace elvast::file
