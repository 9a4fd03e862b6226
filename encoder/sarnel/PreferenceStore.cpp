// The keyed record file of Sarnel's preferences and the job names kept in it.
#include "encoder/sarnel/PreferenceStore.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "outside/win32/CRuntime.h"
#include "outside/win32/shell/ShellFolders.h"

namespace sarnel {

namespace {

// Keeps preference records in an ordered map and moves them to and from one binary file. ReadFile
// hands every complete record to Set, and WriteFile rewrites the whole file from the map, so a
// load before the save is what preserves records under other keys. Text and SetText lay UTF-16
// text over the same bytes. LoadJobPreferences and SaveJobPreferences join these steps for a job's
// two names.
constexpr char kPreferencesFolder[] = "Corvane\\Marquel Pro\\7.0\\";
constexpr char kPreferencesFile[] = "Sarnel.preferences";

// unique_ptr calls this only for a non-null file, so a failed open needs no special case and every
// early return still closes an open one.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Builds the number byte by byte, so the result does not depend on the machine's byte order: E8 03
// 00 00 gives 1000. On a short read value stays as it was.
bool ReadI32(std::FILE* file, int32_t& value) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                    uint32_t(bytes[3]) << 24);
    return true;
}

void PutI32(std::vector<uint8_t>& out, int32_t value) {
    const auto v = uint32_t(value);
    // Lowest byte first, the order ReadI32 expects; the unsigned copy lets negative keys pass
    // through the shifts unchanged.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}

} // namespace

bool PreferenceStore::Has(int32_t key) const {
    return records_.count(key) != 0;
}

void PreferenceStore::Get(int32_t key, void* buffer, int32_t* size) const {
    const auto found = records_.find(key);
    if (found == records_.end()) {
        *size = 0;
        return;
    }
    *size = int32_t(found->second.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (buffer != nullptr && !found->second.empty())
        std::memcpy(buffer, found->second.data(), found->second.size());
}

void PreferenceStore::Set(int32_t key, const void* bytes, int32_t size) {
    // The lookup creates a missing record, so Has answers true even after an empty Set. bytes must
    // not point into this same record, since assign cannot take its source from its own vector.
    std::vector<uint8_t>& record = records_[key];
    if (size < 1 || bytes == nullptr) {
        record.clear();
        return;
    }
    const auto* at = static_cast<const uint8_t*>(bytes);
    record.assign(at, at + size);
}

void PreferenceStore::ReadFile(const std::string& path) {
    const File file(win32::OpenFileA(path.c_str(), "rb"));
    if (!file) return;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return;
    try {
        long position = 0;
        std::vector<uint8_t> bytes;
        for (;;) {
            int32_t key = 0, size = 0;
            if (!ReadI32(file.get(), key) || !ReadI32(file.get(), size)) break;
            position += 8;
            bytes.clear();
            if (size >= 1) {
                // position already counts this record's 8 header bytes. In a 20-byte file the
                // first record may hold up to 12 bytes; a size of 13 ends the reading.
                if (size > length - position) break; // the record is cut short
                bytes.resize(size_t(size));
                if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) break;
                position += size;
            }
            Set(key, bytes.data(), size);
        }
    } catch (const std::bad_alloc&) {
        records_.clear();
    }
}

void PreferenceStore::WriteFile(const std::string& path) {
    const File file(win32::OpenFileA(path.c_str(), "wb"));
    if (!file) return;
    try {
        std::vector<uint8_t> out;
        for (const auto& [key, bytes] : records_) {
            PutI32(out, key);
            PutI32(out, int32_t(bytes.size()));
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        (void)std::fwrite(out.data(), 1, out.size(), file.get());
    } catch (const std::bad_alloc&) {
        // Nothing of the store is written; the store is emptied as a failed read would leave it.
        records_.clear();
    }
}

std::u16string PreferenceStore::Text(int32_t key) const {
    const auto found = records_.find(key);
    if (found == records_.end()) return {};
    const std::vector<uint8_t>& bytes = found->second;
    std::u16string text;
    // Testing i + 1 skips an odd last byte (5 bytes give 2 units) and avoids a subtraction that
    // would wrap for an empty record.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (unit == u'\0') break;
        text.push_back(unit);
    }
    return text;
}

void PreferenceStore::SetText(int32_t key, const std::u16string& text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * (text.size() + 1));
    for (const char16_t unit : text) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    // The terminator is stored even for empty text, so such a record has size 2, not 0.
    bytes.push_back(0);
    bytes.push_back(0);
    Set(key, bytes.data(), int32_t(bytes.size()));
}

std::string PreferencesPath(bool create) {
    char folder[260] = {};
    const int32_t which = win32::kCsidlAppData | (create ? win32::kCsidlFlagCreate : 0);
    if (win32::SHGetFolderPathA(nullptr, which, nullptr, 0, folder) != 0) return {};
    return std::string(folder) + "\\" + kPreferencesFolder + kPreferencesFile;
}

void LoadJobPreferences(PreferenceStore& store, JobNames& names) {
    if (const std::string path = PreferencesPath(false); !path.empty()) store.ReadFile(path);
    int32_t size = 0;
    // A null buffer asks for the size alone. Without bytes in the record the name keeps the value
    // the caller gave it.
    store.Get(kPreferenceFormatName, nullptr, &size);
    if (size > 0) names.format = store.Text(kPreferenceFormatName);
    store.Get(kPreferencePresetName, nullptr, &size);
    if (size > 0) names.preset = store.Text(kPreferencePresetName);
    // Tested on the text and not on the record's size, so a record holding just a terminator also
    // ends in the default.
    if (names.format.empty()) names.format = u"Windows Media";
}

void SaveJobPreferences(PreferenceStore& store, const JobNames& names) {
    const std::string path = PreferencesPath(true);
    if (path.empty()) return;
    // An empty name does not erase anything: the record loaded earlier stays in the store and is
    // written back.
    if (!names.format.empty()) store.SetText(kPreferenceFormatName, names.format);
    if (!names.preset.empty()) store.SetText(kPreferencePresetName, names.preset);
    store.WriteFile(path);
}

} // namespace sarnel
