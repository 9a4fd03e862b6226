// File version information over the resource table of a module file, mapped as data.
#include "outside/win32/FileVersion.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "outside/win32/AsciiCase.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

namespace win32 {

namespace {

inline constexpr uint32_t kErrorInsufficientBufferCode = 122;

uint16_t Little16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t Align4(uint32_t offset) {
    return (offset + 3u) & ~3u;
}

// The version resource of the file's table; false with the last error set.
bool ReadVersionResource(const char* file, std::vector<uint8_t>* bytes) {
    if (file == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    const HMODULE module = LoadLibraryExA(file, nullptr, kLoadLibraryAsDatafile);
    if (module == nullptr) return false;
    const HRSRC found = FindResourceA(module, MakeIntResourceA(1), MakeIntResourceA(kResourceTypeVersion));
    bool ok = false;
    if (found != nullptr) {
        const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        const uint32_t size = SizeofResource(module, found);
        // A root block shorter than its header, or longer than the resource, is no version resource.
        if (data != nullptr && size >= 6 && Little16(data) >= 6 && Little16(data) <= size) {
            bytes->assign(data, data + size);
            ok = true;
        } else {
            SetLastError(kErrorResourceDataNotFound);
        }
    }
    const uint32_t error = GetLastError();
    FreeLibrary(module);
    SetLastError(ok ? 0 : error);
    return ok;
}

// One block of the tree, with offsets from the start of the whole block.
struct Node {
    uint32_t offset = 0;
    uint32_t end = 0; // offset + length
    uint16_t valueLength = 0;
    uint16_t type = 0;
    std::u16string key;
    uint32_t value = 0;    // offset of the value
    uint32_t children = 0; // offset of the first child
};

// Reads the block at offset, which must end by limit; false when it does not fit.
bool ReadNode(const uint8_t* block, uint32_t offset, uint32_t limit, Node* node) {
    if (offset + 6 > limit) return false;
    const uint16_t length = Little16(block + offset);
    if (length < 6 || offset + length > limit) return false;
    node->offset = offset;
    node->end = offset + length;
    node->valueLength = Little16(block + offset + 2);
    node->type = Little16(block + offset + 4);
    node->key.clear();
    uint32_t at = offset + 6;
    for (;;) {
        if (at + 2 > node->end) return false;
        const uint16_t unit = Little16(block + at);
        at += 2;
        if (unit == 0) break;
        node->key.push_back(static_cast<char16_t>(unit));
    }
    node->value = Align4(at);
    const uint32_t valueBytes = node->type == 1 ? node->valueLength * 2u : node->valueLength;
    if (node->value + valueBytes > node->end) {
        if (valueBytes != 0) return false;
        node->value = node->end;
    }
    node->children = Align4(node->value + valueBytes);
    return true;
}

bool KeyMatches(const std::u16string& key, std::string_view name) {
    if (key.size() != name.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] > 0x7F ||
            detail::FoldAsciiCase(static_cast<char>(key[i])) != detail::FoldAsciiCase(name[i]))
            return false;
    }
    return true;
}

} // namespace

uint32_t GetFileVersionInfoSizeA(const char* file, uint32_t* handle) {
    if (handle != nullptr) *handle = 0;
    std::vector<uint8_t> bytes;
    if (!ReadVersionResource(file, &bytes)) return 0;
    return Align4(static_cast<uint32_t>(bytes.size())) * 2;
}

bool GetFileVersionInfoA(const char* file, uint32_t, uint32_t size, void* data) {
    if (data == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ReadVersionResource(file, &bytes)) return false;
    const uint32_t needed = Align4(static_cast<uint32_t>(bytes.size())) * 2;
    if (size < needed) {
        SetLastError(kErrorInsufficientBufferCode);
        return false;
    }
    std::memset(data, 0, needed);
    std::memcpy(data, bytes.data(), bytes.size());
    return true;
}

bool VerQueryValueA(void* blockPointer, const char* subBlock, void** value, uint32_t* length) {
    if (blockPointer == nullptr || subBlock == nullptr || value == nullptr || length == nullptr) return false;
    auto* block = static_cast<uint8_t*>(blockPointer);
    const uint32_t rootLength = Little16(block);
    Node node;
    if (!ReadNode(block, 0, rootLength, &node)) return false;
    std::string_view path(subBlock);
    while (!path.empty()) {
        const size_t start = path.find_first_not_of('\\');
        if (start == std::string_view::npos) break;
        path.remove_prefix(start);
        const size_t stop = path.find('\\');
        const std::string_view name = path.substr(0, stop);
        path.remove_prefix(stop == std::string_view::npos ? path.size() : stop);
        Node child;
        bool found = false;
        for (uint32_t at = node.children; at < node.end; at = Align4(child.end)) {
            if (!ReadNode(block, at, node.end, &child)) break;
            if (KeyMatches(child.key, name)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
        node = child;
    }
    if (node.type != 1) {
        *value = block + node.value;
        *length = node.valueLength;
        return true;
    }
    // A text: its ANSI form goes into the room behind the resource, at the text's own offset, so
    // that each text has a place of its own that holds two bytes per unit.
    if (node.valueLength == 0) {
        static char empty[1] = {'\0'};
        *value = empty;
        *length = 1;
        return true;
    }
    std::u16string text;
    for (uint32_t i = 0; i < node.valueLength; ++i) {
        const char16_t unit = static_cast<char16_t>(Little16(block + node.value + 2 * i));
        if (unit == 0) break;
        text.push_back(unit);
    }
    char* ansi = reinterpret_cast<char*>(block + Align4(rootLength) + node.value);
    const int32_t room = static_cast<int32_t>(node.valueLength) * 2;
    int32_t written = 0;
    if (!text.empty())
        written = WideCharToMultiByte(kCodePageAnsi, text.data(), static_cast<int32_t>(text.size()), ansi,
                                      room - 1);
    ansi[written] = '\0';
    *value = ansi;
    *length = static_cast<uint32_t>(written) + 1;
    return true;
}

} // namespace win32
