// The preferences record packed field by field, little-endian, at fixed offsets.
#include "encoder/korvel/ExportSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "outside/win32/CRuntime.h"
#include "outside/win32/shell/ShellFolders.h"

namespace korvel {

namespace {

void PutLe32(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(bits >> shift));
}

int32_t GetLe32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// One kept field: its offset and size in the file and where it lies in the record.
struct PreferenceField {
    size_t offset;
    size_t size;
    void (*read)(const uint8_t* at, ExportSettings& settings);
    void (*write)(const ExportSettings& settings, std::vector<uint8_t>& out);
};

void ReadText(const uint8_t* at, char (&text)[260]) {
    std::memcpy(text, at, sizeof text);
    text[sizeof text - 1] = '\0'; // a file without NUL still gives a terminated text
}

void WriteText(const char (&text)[260], std::vector<uint8_t>& out) {
    out.insert(out.end(), text, text + sizeof text);
}

constexpr PreferenceField kPreferenceFields[] = {
    {0, 260, [](const uint8_t* at, ExportSettings& s) { ReadText(at, s.presetName); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { WriteText(s.presetName, out); }},
    {260, 260, [](const uint8_t* at, ExportSettings& s) { ReadText(at, s.burnerName); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { WriteText(s.burnerName, out); }},
    {520, 4, [](const uint8_t* at, ExportSettings& s) { s.presetFromSystemList = GetLe32(at); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { PutLe32(out, s.presetFromSystemList); }},
    {524, 4, [](const uint8_t* at, ExportSettings& s) { s.fieldOrder = GetLe32(at); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { PutLe32(out, s.fieldOrder); }},
    {528, 4, [](const uint8_t* at, ExportSettings& s) { s.exportRange = GetLe32(at); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { PutLe32(out, s.exportRange); }},
    {532, 1, [](const uint8_t* at, ExportSettings& s) { s.maxBitrate = *at; },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { out.push_back(s.maxBitrate); }},
    {533, 1, [](const uint8_t* at, ExportSettings& s) { s.forceVBR = *at; },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { out.push_back(s.forceVBR); }},
    {534, 1, [](const uint8_t* at, ExportSettings& s) { s.chaptersAtMarkers = *at; },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { out.push_back(s.chaptersAtMarkers); }},
    {535, 1, [](const uint8_t* at, ExportSettings& s) { s.loopPlayback = *at; },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { out.push_back(s.loopPlayback); }},
    {536, 4, [](const uint8_t* at, ExportSettings& s) { s.recorderIndex = GetLe32(at); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { PutLe32(out, s.recorderIndex); }},
    {540, 4, [](const uint8_t* at, ExportSettings& s) { s.copies = GetLe32(at); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { PutLe32(out, s.copies); }},
    {544, 4, [](const uint8_t* at, ExportSettings& s) { s.burnMode = GetLe32(at); },
     [](const ExportSettings& s, std::vector<uint8_t>& out) { PutLe32(out, s.burnMode); }},
};

} // namespace

Tondrel::VResult PresetStream::Read(void* buffer, uint32_t size, uint32_t* got) {
    if (got == nullptr || (buffer == nullptr && size != 0)) return Tondrel::kVErrNullPointer;
    const size_t take = std::min<size_t>(size, bytes_.size() - std::min(position_, bytes_.size()));
    if (take != 0) std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    *got = uint32_t(take);
    return Tondrel::kVOk;
}

Tondrel::VResult PresetStream::Write(const void* buffer, uint32_t size) {
    if (buffer == nullptr && size != 0) return Tondrel::kVErrNullPointer;
    if (position_ + size > bytes_.size()) bytes_.resize(position_ + size);
    if (size != 0) std::memcpy(bytes_.data() + position_, buffer, size);
    position_ += size;
    return Tondrel::kVOk;
}

Tondrel::VResult PresetStream::Seek(uint64_t position) {
    if (position > bytes_.size()) return Tondrel::kVErrOutOfRange;
    position_ = size_t(position);
    return Tondrel::kVOk;
}

std::string PreferencesPath() {
    char folder[260] = {};
    if (win32::SHGetFolderPathA(nullptr, win32::kCsidlAppData, nullptr, 0, folder) != 0) return {};
    return std::string(folder) + "\\Corvane\\Marquel Pro\\7.0\\Korvel.preferences";
}

std::vector<uint8_t> PackPreferences(const ExportSettings& settings) {
    std::vector<uint8_t> out;
    out.reserve(kPreferencesBytes);
    for (const PreferenceField& field : kPreferenceFields) field.write(settings, out);
    return out;
}

void UnpackPreferences(const uint8_t* bytes, size_t size, ExportSettings& settings) {
    for (const PreferenceField& field : kPreferenceFields) {
        if (field.offset + field.size > size) break;
        field.read(bytes + field.offset, settings);
    }
}

int ReadPreferences(const std::string& path, ExportSettings& settings) {
    if (path.empty()) return 1;
    std::FILE* file = win32::OpenFileA(path.c_str(), "rb");
    if (file == nullptr) return 1;
    uint8_t bytes[kPreferencesBytes] = {};
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    UnpackPreferences(bytes, got, settings);
    return 1;
}

int WritePreferences(const std::string& path, const ExportSettings& settings) {
    if (path.empty()) return 1;
    std::FILE* file = win32::OpenFileA(path.c_str(), "wbc");
    if (file == nullptr) return 1;
    const std::vector<uint8_t> bytes = PackPreferences(settings);
    (void)std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    std::fclose(file);
    return 1;
}

} // namespace korvel
