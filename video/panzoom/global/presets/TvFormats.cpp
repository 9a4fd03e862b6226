// TV-format presets: reading the preset file and looking a frame size up.
#include "video/panzoom/global/presets/TvFormats.h"

#include "outside/win32/Profile.h"
#include "outside/win32/Registry.h"
#include "video/panzoom/global/settings/Settings.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace morvith {

namespace {

// Each value text is read into this many bytes (its closing zero included); the section list too.
constexpr uint32_t kValueBytes = 40;
constexpr uint32_t kSectionListBytes = 2048;

std::mutex g_tableLock;
std::vector<TvFormat> g_table;

// One integer as C's "%hi" reads it (leading blanks, a sign, decimal, 0x hexadecimal or leading-0
// octal), kept as its low 16 bits; false when no digits follow.
bool ReadShort(const char*& text, uint16_t& value) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text, &end, 0);
    if (end == text) return false;
    value = static_cast<uint16_t>(static_cast<unsigned long>(number));
    text = end;
    return true;
}

// Integers separated as a scanf format with `separator` between them reads them: the separator
// character right after each number, then any blanks (the next number skips them too).
bool ReadShorts(const char* text, char separator, uint16_t* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*text != separator) return false;
            ++text;
        }
        if (!ReadShort(text, values[i])) return false;
    }
    return true;
}

std::string ProfileValue(const char* section, const char* key, const char* path) {
    char value[kValueBytes] = {};
    win32::GetPrivateProfileStringA(section, key, "", value, sizeof value, path);
    return value;
}

float ReadAspect(const std::string& text) {
    float aspect = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), aspect);
    (void)end;
    return error != std::errc() || aspect == 0.0f ? 1.0f : aspect;
}

} // namespace

std::vector<TvFormat> ReadTvFormats(const char* profilePath) {
    std::vector<TvFormat> formats;
    std::vector<char> names(kSectionListBytes, '\0');
    if (win32::GetPrivateProfileStringA(nullptr, nullptr, "", names.data(), kSectionListBytes, profilePath) ==
        0)
        return formats;
    for (const char* section = names.data(); *section != '\0'; section += std::strlen(section) + 1) {
        TvFormat format;
        uint16_t frame[2] = {};
        if (!ReadShorts(ProfileValue(section, "Frame", profilePath).c_str(), 'x', frame, 2)) continue;
        format.width = frame[0];
        format.height = frame[1];
        format.pixelAspect = ReadAspect(ProfileValue(section, "PAspect", profilePath));
        if (!ReadShorts(ProfileValue(section, "Underscan", profilePath).c_str(), ',', format.underscan, 4))
            continue;
        formats.push_back(format);
    }
    return formats;
}

void LoadTvFormats() {
    char folder[260] = {};
    uint32_t size = sizeof folder - 1;
    std::vector<TvFormat> formats;
    if (ReadMachineValue(win32::kRegSz, nullptr, "DestDir", folder, &size, nullptr)) {
        folder[sizeof folder - 1] = '\0';
        const std::string path = std::string(folder) + "\\Presets\\TvFormats.cfg";
        formats = ReadTvFormats(path.c_str());
    }
    std::lock_guard<std::mutex> hold(g_tableLock);
    g_table = std::move(formats);
}

void FreeTvFormats() {
    std::lock_guard<std::mutex> hold(g_tableLock);
    g_table.clear();
    g_table.shrink_to_fit();
}

bool CheckVideoFormat(uint32_t frameSize, float* pixelAspect, uint16_t underscan[4]) {
    const auto width = static_cast<uint16_t>(frameSize & 0xFFFF);
    const auto height = static_cast<uint16_t>(frameSize >> 16);
    std::lock_guard<std::mutex> hold(g_tableLock);
    for (const TvFormat& format : g_table) {
        if (format.width != width || format.height != height) continue;
        if (pixelAspect != nullptr) *pixelAspect = format.pixelAspect;
        if (underscan != nullptr) std::memcpy(underscan, format.underscan, sizeof format.underscan);
        return true;
    }
    return false;
}

} // namespace morvith
