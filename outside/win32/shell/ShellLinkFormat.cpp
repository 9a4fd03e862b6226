// The Shell Link (.lnk) binary file format: explicit little-endian encoding and bounds-checked decoding.
#include "outside/win32/shell/ShellLinkFormat.h"

#include "outside/win32/CodePages.h"

#include <cstring>

namespace win32 {
namespace {

// Turns a ShellLinkData into the bytes of a .lnk file and back. EncodeShellLink works out the
// offsets inside the link info block from the text lengths, then has Writer append the fields in
// file order. DecodeShellLink walks the same order with a cursor that moves past each part the
// link flags announce, and leaves the link info block to DecodeLinkInfo, whose offsets count from
// the start of that block. The caller's struct is assigned only after the parts have decoded.
constexpr uint32_t kHeaderSize = 0x4C;
// Seven 32-bit fields make 0x1C bytes; the longer header adds two more offsets, for 16-bit texts.
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr uint32_t kLinkInfoHeaderSizeWithUnicode = 0x24;
constexpr uint32_t kVolumeIdHeaderSize = 0x10;
// 00021401-0000-0000-C000-000000000046 in its stored byte order.
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

class Writer {
public:
    // Only the low 16 bits of the value are written.
    void Put16(uint32_t value) { PutLe(value, 2); }
    void Put32(uint32_t value) { PutLe(value, 4); }
    void Put64(uint64_t value) { PutLe(value, 8); }
    void PutBytes(const void* data, size_t size) {
        // Byte by byte: GCC 12 misreads a range insert after the small appends above as an overflow.
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) out_.push_back(bytes[i]);
    }
    void PutCString(const std::string& text) { PutBytes(text.c_str(), text.size() + 1); }
    // Moves the buffer out, so the writer is finished after this call.
    std::vector<uint8_t> Take() { return std::move(out_); }

private:
    // Shifting instead of copying memory gives the same bytes on any host: 0x4C in 4 bytes is 4C
    // 00 00 00.
    void PutLe(uint64_t value, size_t count) {
        for (size_t i = 0; i < count; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    std::vector<uint8_t> out_;
};

// Little-endian reads within [0, size); every read checks its bounds first.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
    // Subtracting instead of adding avoids overflow with offsets taken from the file. With 100
    // bytes, offset 98 and count 4 fail because only 2 are left.
    bool Has(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
    // Does no bounds check itself: the caller must have established the range with Has or an
    // enclosing size check. The same holds for Get16, Get32 and At.
    uint64_t Get(uint64_t offset, size_t count) const {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes_[offset + i]) << (8 * i);
        return value;
    }
    uint32_t Get16(uint64_t offset) const { return static_cast<uint32_t>(Get(offset, 2)); }
    uint32_t Get32(uint64_t offset) const { return static_cast<uint32_t>(Get(offset, 4)); }
    // A zero-terminated 8-bit text at offset, ending before limit.
    bool CString(uint64_t offset, uint64_t limit, std::string* text) const {
        // With limit inside the buffer, the search for the terminator cannot leave it. An offset
        // equal to limit has no room even for an empty text's zero byte.
        if (limit > size_ || offset >= limit) return false;
        const void* end = std::memchr(bytes_ + offset, 0, limit - offset);
        if (end == nullptr) return false;
        text->assign(reinterpret_cast<const char*>(bytes_ + offset),
                     static_cast<const uint8_t*>(end) - bytes_ - offset);
        return true;
    }
    // A zero-terminated UTF-16 text at offset, ending before limit.
    bool WString(uint64_t offset, uint64_t limit, std::u16string* text) const {
        text->clear();
        // Both bytes of a unit must fit, so an odd last byte is never read. Reaching the end
        // without a zero unit is a failure.
        for (uint64_t at = offset; at + 2 <= limit && at + 2 <= size_; at += 2) {
            const char16_t unit = static_cast<char16_t>(Get16(at));
            if (unit == 0) return true;
            text->push_back(unit);
        }
        return false;
    }
    const uint8_t* At(uint64_t offset) const { return bytes_ + offset; }

private:
    const uint8_t* bytes_;
    size_t size_;
};

// The first conversion call only measures and the second fills the buffer. Empty text returns
// early because MultiByteToWideChar takes a length of 0 as an error.
std::u16string FromCodePage(const std::string& text) {
    if (text.empty()) return {};
    const int32_t units =
        MultiByteToWideChar(kCodePageAnsi, text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
    if (units <= 0) return {};
    std::u16string out(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(kCodePageAnsi, text.data(), static_cast<int32_t>(text.size()), out.data(), units);
    return out;
}

void PutStringData(Writer& writer, const std::u16string& text) {
    const size_t units = text.size() > 0xFFFF ? 0xFFFF : text.size(); // the count field holds 16 bits
    writer.Put16(static_cast<uint32_t>(units));
    for (size_t i = 0; i < units; ++i) writer.Put16(text[i]);
}

// The caller must have checked that infoSize bytes lie in the buffer and that they cover the 0x1C
// byte header, as the header fields are read straight away.
bool DecodeLinkInfo(const Reader& reader, uint64_t start, uint32_t infoSize, ShellLinkData* link) {
    const uint64_t end = start + infoSize;
    const uint32_t headerSize = reader.Get32(start + 4);
    const uint32_t flags = reader.Get32(start + 8);
    if (headerSize < kLinkInfoHeaderSize || headerSize > infoSize) return false;
    // A block without a local path is valid: decoding succeeds and hasLocalPath stays false.
    if ((flags & kLinkInfoVolumeIdAndLocalBasePath) == 0) return true;
    const uint64_t volume = start + reader.Get32(start + 12);
    // The offset comes from the file, so the fixed part must lie in both the buffer and this block
    // before its size can be read.
    if (!reader.Has(volume, kVolumeIdHeaderSize) || volume + kVolumeIdHeaderSize > end) return false;
    const uint32_t volumeSize = reader.Get32(volume);
    if (volumeSize < kVolumeIdHeaderSize || volume + volumeSize > end) return false;
    link->driveType = reader.Get32(volume + 4);
    link->driveSerialNumber = reader.Get32(volume + 8);
    const uint32_t labelOffset = reader.Get32(volume + 12);
    if (labelOffset == 0x14) {
        // The label is in UTF-16, at the offset that follows.
        if (volumeSize < 0x14) return false;
        std::u16string label;
        if (!reader.WString(volume + reader.Get32(volume + 16), volume + volumeSize, &label)) return false;
        link->volumeLabel.clear();
        // The label is kept as 8-bit text, in which units from 0x80 up become '?'.
        for (char16_t unit : label) link->volumeLabel.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    } else if (!reader.CString(volume + labelOffset, volume + volumeSize, &link->volumeLabel)) {
        return false;
    }
    if (!reader.CString(start + reader.Get32(start + 16), end, &link->localBasePath)) return false;
    const uint32_t suffixOffset = reader.Get32(start + 24);
    if (suffixOffset != 0) {
        std::string suffix;
        if (!reader.CString(start + suffixOffset, end, &suffix)) return false;
        // The target may be stored in two pieces: "C:\a\" and "b.txt" join to "C:\a\b.txt".
        link->localBasePath += suffix;
    }
    // The header was checked to fit in the block, so a header this long guarantees that the field
    // at 28 can be read.
    if (headerSize >= kLinkInfoHeaderSizeWithUnicode) {
        const uint32_t unicodeOffset = reader.Get32(start + 28);
        if (unicodeOffset != 0 && !reader.WString(start + unicodeOffset, end, &link->localBasePathUnicode)) {
            return false;
        }
    }
    link->hasLocalPath = true;
    return true;
}

} // namespace

// The flags are built from the parts present, not copied from link.linkFlags, because a reader
// relies on them to know which parts follow.
std::vector<uint8_t> EncodeShellLink(const ShellLinkData& link) {
    uint32_t flags = kLinkIsUnicode;
    if (link.hasLocalPath) flags |= kLinkHasLinkInfo;
    if (link.name) flags |= kLinkHasName;
    if (link.relativePath) flags |= kLinkHasRelativePath;
    if (link.workingDir) flags |= kLinkHasWorkingDir;
    if (link.arguments) flags |= kLinkHasArguments;
    if (link.iconLocation) flags |= kLinkHasIconLocation;

    Writer writer;
    // The fixed fields up to the last reserved one must add up to kHeaderSize: 4 + 16 + 4 + 4 + 24
    // + 12 + 4 + 8 = 76, which is 0x4C.
    writer.Put32(kHeaderSize);
    writer.PutBytes(kLinkClsid, sizeof kLinkClsid);
    writer.Put32(flags);
    writer.Put32(link.fileAttributes);
    writer.Put64(link.creationTime);
    writer.Put64(link.accessTime);
    writer.Put64(link.writeTime);
    writer.Put32(link.fileSize);
    writer.Put32(static_cast<uint32_t>(link.iconIndex));
    writer.Put32(link.showCommand);
    writer.Put16(link.hotKey);
    writer.Put16(0); // reserved
    writer.Put32(0);
    writer.Put32(0);

    if (link.hasLocalPath) {
        // With label "DISK" and path "C:\a.txt", volumeSize is 16 + 4 + 1 = 21, baseOffset 28 + 21
        // = 49, suffixOffset 49 + 8 + 1 = 58 and the whole block 59 bytes.
        const uint32_t volumeSize = kVolumeIdHeaderSize + static_cast<uint32_t>(link.volumeLabel.size()) + 1;
        const uint32_t baseOffset = kLinkInfoHeaderSize + volumeSize;
        const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(link.localBasePath.size()) + 1;
        writer.Put32(suffixOffset + 1); // LinkInfoSize: the suffix is one zero byte
        writer.Put32(kLinkInfoHeaderSize);
        writer.Put32(kLinkInfoVolumeIdAndLocalBasePath);
        writer.Put32(kLinkInfoHeaderSize); // VolumeIDOffset
        writer.Put32(baseOffset);
        writer.Put32(0); // no network location
        writer.Put32(suffixOffset);
        writer.Put32(volumeSize);
        writer.Put32(link.driveType);
        writer.Put32(link.driveSerialNumber);
        writer.Put32(kVolumeIdHeaderSize); // VolumeLabelOffset
        writer.PutCString(link.volumeLabel);
        writer.PutCString(link.localBasePath);
        // Writes the single zero byte that suffixOffset points to; without it the block would be
        // one byte shorter than its stated size.
        writer.PutCString(std::string());
    }
    // The strings carry no tag of their own, so this order must match the table in
    // DecodeShellLink.
    for (const std::optional<std::u16string>* text :
         {&link.name, &link.relativePath, &link.workingDir, &link.arguments, &link.iconLocation}) {
        if (*text) PutStringData(writer, **text);
    }
    writer.Put32(0); // terminal block
    return writer.Take();
}

bool DecodeShellLink(const uint8_t* bytes, size_t size, ShellLinkData* link) {
    if (bytes == nullptr || link == nullptr) return false;
    const Reader reader(bytes, size);
    if (!reader.Has(0, kHeaderSize) || reader.Get32(0) != kHeaderSize ||
        std::memcmp(reader.At(4), kLinkClsid, sizeof kLinkClsid) != 0) {
        return false;
    }
    ShellLinkData out;
    out.linkFlags = reader.Get32(20);
    out.fileAttributes = reader.Get32(24);
    out.creationTime = reader.Get(28, 8);
    out.accessTime = reader.Get(36, 8);
    out.writeTime = reader.Get(44, 8);
    out.fileSize = reader.Get32(52);
    out.iconIndex = static_cast<int32_t>(reader.Get32(56));
    out.showCommand = reader.Get32(60);
    out.hotKey = static_cast<uint16_t>(reader.Get16(64));
    // Kept in 64 bits, so adding 32-bit sizes from the file cannot wrap it around.
    uint64_t at = kHeaderSize;
    if ((out.linkFlags & kLinkHasTargetIdList) != 0) {
        if (!reader.Has(at, 2)) return false;
        const uint32_t listSize = reader.Get16(at);
        if (!reader.Has(at + 2, listSize)) return false;
        out.targetIdList.assign(reader.At(at + 2), reader.At(at + 2) + listSize);
        // The list size does not include its own two bytes, whereas the link info size below
        // includes its whole header.
        at += 2 + listSize;
    }
    if ((out.linkFlags & kLinkHasLinkInfo) != 0) {
        if (!reader.Has(at, kLinkInfoHeaderSize)) return false;
        const uint32_t infoSize = reader.Get32(at);
        // The minimum size is what lets DecodeLinkInfo read its header fields unchecked.
        if (infoSize < kLinkInfoHeaderSize || !reader.Has(at, infoSize)) return false;
        if (!DecodeLinkInfo(reader, at, infoSize, &out)) return false;
        at += infoSize;
    }
    const bool unicode = (out.linkFlags & kLinkIsUnicode) != 0;
    const std::pair<uint32_t, std::optional<std::u16string>*> strings[] = {
        {kLinkHasName, &out.name},
        {kLinkHasRelativePath, &out.relativePath},
        {kLinkHasWorkingDir, &out.workingDir},
        {kLinkHasArguments, &out.arguments},
        {kLinkHasIconLocation, &out.iconLocation},
    };
    for (const auto& [flag, text] : strings) {
        if ((out.linkFlags & flag) == 0) continue;
        if (!reader.Has(at, 2)) return false;
        const uint32_t count = reader.Get16(at);
        // The count is in characters: 5 take 10 bytes as UTF-16 and 5 in the code page.
        const uint64_t bytesNeeded = static_cast<uint64_t>(count) * (unicode ? 2 : 1);
        if (!reader.Has(at + 2, bytesNeeded)) return false;
        if (unicode) {
            std::u16string value;
            for (uint32_t i = 0; i < count; ++i)
                value.push_back(static_cast<char16_t>(reader.Get16(at + 2 + 2 * i)));
            *text = std::move(value);
        } else {
            *text = FromCodePage(std::string(reinterpret_cast<const char*>(reader.At(at + 2)), count));
        }
        at += 2 + bytesNeeded;
    }
    *link = std::move(out);
    // Bytes after the last string are not looked at, so further blocks there do not make decoding
    // fail.
    return true;
}

} // namespace win32
