// The published Shell Link (.lnk) binary file format: the parts this system encodes and decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

// LinkFlags bits.
inline constexpr uint32_t kLinkHasTargetIdList = 0x00000001;
inline constexpr uint32_t kLinkHasLinkInfo = 0x00000002;
inline constexpr uint32_t kLinkHasName = 0x00000004;
inline constexpr uint32_t kLinkHasRelativePath = 0x00000008;
inline constexpr uint32_t kLinkHasWorkingDir = 0x00000010;
inline constexpr uint32_t kLinkHasArguments = 0x00000020;
inline constexpr uint32_t kLinkHasIconLocation = 0x00000040;
inline constexpr uint32_t kLinkIsUnicode = 0x00000080;

// LinkInfoFlags bits.
inline constexpr uint32_t kLinkInfoVolumeIdAndLocalBasePath = 0x00000001;
inline constexpr uint32_t kLinkInfoCommonNetworkRelativeLink = 0x00000002;

// The content of a shortcut file. Times are file times (100 ns since 1601, UTC).
struct ShellLinkData {
    // Header. linkFlags is what a file declared; encoding sets it from the fields below.
    uint32_t linkFlags = 0;
    uint32_t fileAttributes = 0;
    uint64_t creationTime = 0;
    uint64_t accessTime = 0;
    uint64_t writeTime = 0;
    uint32_t fileSize = 0; // low 32 bits of the target's size
    int32_t iconIndex = 0;
    uint32_t showCommand = 1; // SW_SHOWNORMAL
    uint16_t hotKey = 0;

    // The target ID list, kept as its bytes (items and terminator); read, never written.
    std::vector<uint8_t> targetIdList;

    // LinkInfo with a volume and a local base path (8-bit, system code page).
    bool hasLocalPath = false;
    uint32_t driveType = 0;
    uint32_t driveSerialNumber = 0;
    std::string volumeLabel;
    std::string localBasePath;           // with the common path suffix appended when decoding
    std::u16string localBasePathUnicode; // only when a file carries it

    // String data (written as UTF-16).
    std::optional<std::u16string> name;
    std::optional<std::u16string> relativePath;
    std::optional<std::u16string> workingDir;
    std::optional<std::u16string> arguments;
    std::optional<std::u16string> iconLocation;
};

// The bytes of a shortcut file: header, LinkInfo (when hasLocalPath), the string data given,
// and the terminal block. No target ID list is written; readers take the target from LinkInfo.
std::vector<uint8_t> EncodeShellLink(const ShellLinkData& link);

// Reads a shortcut file's bytes. False when they are not a shell link or a declared size or
// offset lies outside the data; *link is then unchanged. Extra data blocks are skipped.
bool DecodeShellLink(const uint8_t* bytes, size_t size, ShellLinkData* link);

} // namespace win32
