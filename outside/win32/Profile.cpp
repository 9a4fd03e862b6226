// Private profile integer reads of the Windows kernel stand-in, over the file calls.
#include "outside/win32/Profile.h"
#include "outside/win32/AsciiCase.h"

#include "outside/win32/files/Files.h"

#include <string>
#include <string_view>

namespace win32 {

namespace {

constexpr uint32_t kMaxProfileBytes = 16u << 20;

using detail::EqualAsciiNoCase;

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole file, or false when it cannot be opened or read or is too large.
bool ReadWholeFile(const char* fileName, std::string& contents) {
    const Handle file = CreateFileA(fileName, kGenericRead, kFileShareRead | kFileShareWrite, nullptr,
                                    kOpenExisting, kFileAttributeNormal, nullptr);
    if (file == kInvalidHandleValue) return false;
    uint32_t sizeHigh = 0;
    const uint32_t size = GetFileSize(file, &sizeHigh);
    bool ok = size != kInvalidFileSize && sizeHigh == 0 && size <= kMaxProfileBytes;
    if (ok) {
        contents.resize(size);
        uint32_t read = 0;
        ok = size == 0 || ReadFile(file, contents.data(), size, &read, nullptr);
        contents.resize(ok ? read : 0);
    }
    CloseHandle(file);
    return ok;
}

uint32_t ParseLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint64_t value = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        if (value <= UINT32_MAX) value = value * 10 + uint64_t(text[i] - '0');
    }
    if (!any || negative) return 0;
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

} // namespace

uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue,
                               const char* fileName) {
    const auto fallback = static_cast<uint32_t>(defaultValue);
    if (section == nullptr || key == nullptr || fileName == nullptr) return fallback;
    std::string contents;
    if (!ReadWholeFile(fileName, contents)) return fallback;

    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    bool inSection = false;
    std::string_view rest = contents;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = Trim(rest.substr(0, end));
        rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            inSection =
                close != line.npos && EqualAsciiNoCase(Trim(line.substr(1, close - 1)), wantedSection);
            continue;
        }
        if (!inSection) continue;
        const size_t equals = line.find('=');
        if (equals == line.npos || !EqualAsciiNoCase(Trim(line.substr(0, equals)), wantedKey)) continue;
        return ParseLeadingNumber(line.substr(equals + 1));
    }
    return fallback;
}

} // namespace win32
