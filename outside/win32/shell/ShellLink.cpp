// The shell's link object of the Windows stand-in over the Shell Link format and the file stand-in.
#include "outside/win32/shell/ShellLink.h"

#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/WinPath.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <utility>

namespace win32 {
namespace {

constexpr uint32_t kLargestLinkFile = 1 << 20; // bytes; a shortcut is a few hundred
constexpr int kSearchDepth = 3;
constexpr int kSearchEntries = 4096;

// Joins both halves so that times compare and store as one number: high 1 and low 2 give
// 0x100000002.
uint64_t TimeValue(const FileTime& time) {
    return (static_cast<uint64_t>(time.highDateTime) << 32) | time.lowDateTime;
}

// With no last error set, HResultFromWin32 would give kSOk and the failure would read as success,
// hence kEFail.
HResult LastErrorResult() {
    const uint32_t error = GetLastError();
    return error == 0 ? kEFail : HResultFromWin32(error);
}

// The size must be at least 1, as both callers check, since 0 would wrap around in the
// subtraction. "abcdef" with size 4 leaves "abc" and the terminator.
void CopyTruncated(const std::string& text, char* buffer, int32_t size) {
    const size_t bytes = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), bytes);
    buffer[bytes] = '\0';
}

// "X:\a\b" gives "X:\a" and "X:\a" gives "X:\", but "X:\" gives itself again, so a loop that
// climbs with this needs its own stop at the root.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash == 2 ? 3 : slash); // "X:\" keeps its backslash
}

std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool IsFolder(const std::string& path) {
    const uint32_t attributes = GetFileAttributesA(path.c_str());
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) != 0;
}

// Calls visit(name, data) for the entries of a folder other than "." and ".."; stops when visit
// answers false.
template <class Visit> void ForEachEntry(const std::string& folder, Visit visit) {
    FindDataA data;
    const Handle search = FindFirstFileA(Join(folder, "*").c_str(), &data);
    if (search == kInvalidHandleValue) return;
    do {
        // In a do-while, continue still runs the condition, so the search moves on to the next
        // entry.
        if (std::strcmp(data.fileName, ".") == 0 || std::strcmp(data.fileName, "..") == 0) continue;
        if (!visit(std::string(data.fileName), data)) break;
    } while (FindNextFileA(search, &data));
    FindClose(search);
}

} // namespace

// Works on data_.localBasePath, so that must be set first. Facts of a missing target are zeroed
// rather than left over from an earlier one, and the zero creation time later keeps Resolve from
// searching for a renamed file.
void ShellLink::ReadTargetFacts() {
    FindDataA found;
    const Handle search = FindFirstFileA(data_.localBasePath.c_str(), &found);
    if (search != kInvalidHandleValue) {
        FindClose(search);
        data_.fileAttributes = found.fileAttributes;
        data_.creationTime = TimeValue(found.creationTime);
        data_.accessTime = TimeValue(found.lastAccessTime);
        data_.writeTime = TimeValue(found.lastWriteTime);
        // Only the low 32 bits are kept, the width of the size field in the link file; Resolve
        // compares the same low half.
        data_.fileSize = found.fileSizeLow;
    } else {
        data_.fileAttributes = 0;
        data_.creationTime = data_.accessTime = data_.writeTime = 0;
        data_.fileSize = 0;
    }
    const std::string root = data_.localBasePath.substr(0, 3);
    data_.driveType = GetDriveTypeA(root.c_str());
    char label[256] = {};
    uint32_t serial = 0;
    if (GetVolumeInformationA(root.c_str(), label, sizeof label, &serial, nullptr, nullptr, nullptr, 0)) {
        data_.volumeLabel = label;
        data_.driveSerialNumber = serial;
    } else {
        data_.volumeLabel.clear();
        data_.driveSerialNumber = 0;
    }
}

HResult ShellLink::SetPath(const char* path) {
    if (path == nullptr) return kEInvalidArg;
    if (*path == '\0') {
        data_.hasLocalPath = false;
        data_.localBasePath.clear();
        data_.localBasePathUnicode.clear();
        return kSOk;
    }
    char full[kMaxPath];
    const uint32_t length = GetFullPathNameA(path, sizeof full, full, nullptr);
    if (length == 0) return LastErrorResult();
    // A result as large as the buffer is the length that would have been needed, so full does not
    // hold the path then.
    if (length >= sizeof full) return HResultFromWin32(kErrorFilenameExcedRange);
    data_.hasLocalPath = true;
    data_.localBasePath = full;
    // GetPath prefers the 16-bit path, so one left from a loaded file would hide the new target.
    data_.localBasePathUnicode.clear();
    ReadTargetFacts();
    return kSOk;
}

HResult ShellLink::GetPath(char* buffer, int32_t size, uint32_t) const {
    if (buffer == nullptr || size < 1) return kEInvalidArg;
    // A link file may hold its path in 16-bit text, which the code page may lack a letter of.
    std::string path = data_.localBasePath;
    char32_t missing = 0;
    if (!data_.localBasePathUnicode.empty() &&
        !detail::WideToAnsiExact(data_.localBasePathUnicode, path, &missing)) {
        detail::RefuseHostText("IShellLinkA::GetPath", "the target",
                               detail::Utf16ToUtf8(data_.localBasePathUnicode), missing);
        buffer[0] = '\0';
        return HResultFromWin32(kErrorNoUnicodeTranslation);
    }
    // kSFalse is not negative, so Failed() does not report it; a caller that needs a path has to
    // compare with kSOk, as Resolve does.
    if (!data_.hasLocalPath || path.empty()) {
        buffer[0] = '\0';
        return kSFalse;
    }
    CopyTruncated(path, buffer, size);
    return kSOk;
}

HResult ShellLink::SetDescription(const char* description) {
    if (description == nullptr) return kEInvalidArg;
    // An empty description is still a present one: Save then writes a name of length 0 instead of
    // leaving the name out.
    data_.name = detail::AnsiToWide(description);
    return kSOk;
}

HResult ShellLink::GetDescription(char* buffer, int32_t size) const {
    if (buffer == nullptr || size < 1) return kEInvalidArg;
    std::string name;
    char32_t missing = 0;
    if (data_.name && !detail::WideToAnsiExact(*data_.name, name, &missing)) {
        detail::RefuseHostText("IShellLinkA::GetDescription", "the description",
                               detail::Utf16ToUtf8(*data_.name), missing);
        buffer[0] = '\0';
        return HResultFromWin32(kErrorNoUnicodeTranslation);
    }
    // Without a description the text is empty and the answer is still kSOk, unlike GetPath without
    // a path.
    CopyTruncated(name, buffer, size);
    return kSOk;
}

HResult ShellLink::Resolve(uint32_t flags) {
    char pathBuffer[kMaxPath];
    if (GetPath(pathBuffer, sizeof pathBuffer, 0) != kSOk) return kEFail;
    const std::string path = pathBuffer;
    if (GetFileAttributesA(path.c_str()) != kInvalidFileAttributes) return kSOk;
    if ((flags & kSlrNoSearch) != 0) return HResultFromWin32(kErrorFileNotFound);

    const bool wantFolder = (data_.fileAttributes & kFileAttributeDirectory) != 0;
    const auto sameKind = [wantFolder](const FindDataA& data) {
        return ((data.fileAttributes & kFileAttributeDirectory) != 0) == wantFolder;
    };
    const std::string oldFolder = FolderOf(path);
    // If the path has no backslash, npos + 1 is 0 and the whole path is the name.
    const std::u16string name = detail::AnsiToWide(path.substr(path.find_last_of('\\') + 1).c_str());
    std::optional<std::string> found;

    // Renamed: the same size and creation time in the old folder.
    if (data_.creationTime != 0 && IsFolder(oldFolder)) {
        // Runs only with a recorded creation time. The name plays no part here, and the first
        // match ends the walk.
        ForEachEntry(oldFolder, [&](const std::string& entry, const FindDataA& data) {
            if (sameKind(data) && data.fileSizeLow == data_.fileSize &&
                TimeValue(data.creationTime) == data_.creationTime) {
                found = Join(oldFolder, entry);
            }
            return !found;
        });
    }
    // Moved: the same name below the nearest existing folder above the old one.
    if (!found) {
        // Starts one level above the old folder: for "C:\a\b\x.txt" it tries "C:\a", then "C:\".
        // The length test ends the climb at a root that does not exist, where FolderOf would
        // repeat itself forever.
        std::string start = FolderOf(oldFolder);
        while (!start.empty() && !IsFolder(start) && start.size() > 3) start = FolderOf(start);
        int visited = 0;
        std::deque<std::pair<std::string, int>> pending;
        if (IsFolder(start)) pending.emplace_back(start, 0);
        // The queue makes the search go level by level, so a match nearer to the start wins over a
        // deeper one. The start has depth 0 and folders down to depth 3 are listed, but their
        // subfolders are not.
        while (!pending.empty() && !found && visited < kSearchEntries) {
            // Plain copies, so the lambda below can capture them on every compiler.
            const std::string folder = pending.front().first;
            const int depth = pending.front().second;
            pending.pop_front();
            ForEachEntry(folder, [&](const std::string& entry, const FindDataA& data) {
                // Counts files and folders across the whole search, not per folder, so the limit
                // can also end the walk in the middle of a folder.
                ++visited;
                const std::string entryPath = Join(folder, entry);
                if (sameKind(data) && detail::EqualNoCase(detail::AnsiToWide(entry.c_str()), name)) {
                    found = entryPath;
                } else if ((data.fileAttributes & kFileAttributeDirectory) != 0 && depth < kSearchDepth) {
                    pending.emplace_back(entryPath, depth + 1);
                }
                return !found && visited < kSearchEntries;
            });
        }
    }
    if (!found) return HResultFromWin32(kErrorFileNotFound);
    return SetPath(found->c_str());
}

HResult ShellLink::Load(const char16_t* path, uint32_t) {
    if (path == nullptr) return kEInvalidArg;
    const Handle file = CreateFileW(path, kGenericRead, kFileShareRead, nullptr, kOpenExisting,
                                    kFileAttributeNormal, nullptr);
    if (file == kInvalidHandleValue) return LastErrorResult();
    uint32_t high = 0;
    const uint32_t size = GetFileSize(file, &high);
    // The size is bounded before the buffer is allocated, so a huge file named as a shortcut costs
    // no memory.
    if (size == kInvalidFileSize || high != 0 || size > kLargestLinkFile) {
        CloseHandle(file);
        return kEFail;
    }
    std::vector<uint8_t> bytes(size);
    uint32_t read = 0;
    const bool readOk = ReadFile(file, bytes.data(), size, &read, nullptr);
    // The error is taken before CloseHandle, which could replace the last error.
    const HResult readResult = readOk ? kSOk : LastErrorResult();
    CloseHandle(file);
    if (!readOk) return readResult;
    ShellLinkData decoded;
    // Decodes only the bytes really read, which may be fewer than the size asked for, and into a
    // separate object so that a failure leaves data_ alone.
    if (!DecodeShellLink(bytes.data(), read, &decoded)) return kEFail;
    data_ = std::move(decoded);
    currentFile_ = path;
    return kSOk;
}

HResult ShellLink::Save(const char16_t* path, bool remember) {
    if (path == nullptr) return kEInvalidArg;
    const std::vector<uint8_t> bytes = EncodeShellLink(data_);
    const Handle file =
        CreateFileW(path, kGenericWrite, 0, nullptr, kCreateAlways, kFileAttributeNormal, nullptr);
    if (file == kInvalidHandleValue) return LastErrorResult();
    uint32_t written = 0;
    const bool writeOk =
        WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &written, nullptr);
    const HResult writeResult = writeOk ? kSOk : LastErrorResult();
    // A failed close counts as a failed save, but an earlier write error takes precedence because
    // it is the first cause.
    if (!CloseHandle(file) && writeOk) return LastErrorResult();
    if (!writeOk) return writeResult;
    if (remember) currentFile_ = path;
    return kSOk;
}

} // namespace win32
