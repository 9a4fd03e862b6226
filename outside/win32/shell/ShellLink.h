// The shell's link object of the Windows stand-in: a shortcut's target and description in .lnk files.
#pragma once

#include "outside/win32/shell/ShellLinkFormat.h"

#include <cstdint>

namespace win32 {

// COM result codes that the link answers.
using HResult = int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kSFalse = 1;
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057);
// The HRESULT that carries a Windows error code (0 stays kSOk).
constexpr HResult HResultFromWin32(uint32_t error) {
    return error == 0 ? kSOk : static_cast<HResult>(0x80070000u | (error & 0xFFFFu));
}
constexpr bool Failed(HResult result) {
    return result < 0;
}

// Resolve flags taken.
inline constexpr uint32_t kSlrNoUi = 0x0001;
inline constexpr uint32_t kSlrAnyMatch = 0x0002;
inline constexpr uint32_t kSlrNoSearch = 0x0010;
// GetPath flags (all give the stored path here: there are no short names and no network paths).
inline constexpr uint32_t kSlgpShortPath = 0x0001;
inline constexpr uint32_t kSlgpUncPriority = 0x0002;
inline constexpr uint32_t kSlgpRawPath = 0x0004;

// Storage modes of Load.
inline constexpr uint32_t kStgmRead = 0x00000000;

// One shell link object: what IShellLinkA and IPersistFile do on it. Creating the object,
// initialising COM and asking for its interfaces have no counterpart here: construct one and
// call it. Files are reached through the file stand-in (drive letters, Files.h). One thread at a time.
class ShellLink {
public:
    // Makes path absolute against the current folder and takes it as the target; the target's
    // attributes, times and size and its drive's type, serial number and label are read when it
    // exists. kEInvalidArg for null.
    HResult SetPath(const char* path);
    // The target path (8-bit), cut to size - 1 bytes and terminated; kSFalse with an empty text
    // when the link has none; kEInvalidArg for a null buffer or a size below 1. The path is in the ANSI
    // code page: a link file's 16-bit path with a letter the code page lacks answers
    // HResultFromWin32(kErrorNoUnicodeTranslation) with an empty text (said on the debug output).
    HResult GetPath(char* buffer, int32_t size, uint32_t flags) const;
    // The description, kept as the link's name string (refused as GetPath's path is). kEInvalidArg for
    // null.
    HResult SetDescription(const char* description);
    HResult GetDescription(char* buffer, int32_t size) const;

    // Makes sure the target still exists. When it has gone and kSlrNoSearch is not given, looks
    // for it: a file of the same size and creation time in its old folder (renamed), then an
    // entry of its name in the nearest existing folder above its old one and three levels below
    // that (moved), at most 4096 entries; a found target becomes the link's path. kSOk when the
    // target exists or was found, HResultFromWin32(kErrorFileNotFound) otherwise, kEFail without
    // a path.
    HResult Resolve(uint32_t flags);

    // Reads a shortcut file; HResultFromWin32 of the open or read error, kEFail for bytes that
    // are not a shell link. The link is unchanged on failure.
    HResult Load(const char16_t* path, uint32_t mode);
    // Writes the link to path (replacing a file there) and, when remember is true, takes path as
    // the link's current file. HResultFromWin32 of the failing call.
    HResult Save(const char16_t* path, bool remember);

    // The link's content, for tests and diagnostics.
    const ShellLinkData& data() const { return data_; }

private:
    void ReadTargetFacts();

    ShellLinkData data_;
    std::u16string currentFile_;
};

} // namespace win32
