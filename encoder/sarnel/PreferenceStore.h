// Sarnel's keyed preferences: the store of sized byte records kept in "Sarnel.preferences", and
// the format and preset names an encode job loads from it and saves back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnel {

inline constexpr int32_t kPreferenceFormatName = 1000; // wide text with its terminator
inline constexpr int32_t kPreferencePresetName = 1001; // the same form
inline constexpr int32_t kPreferenceHostBytes = 10000; // opaque bytes of Host Service slot 7

// Records by signed 32-bit key, in ascending key order; a record of size below 1 holds no bytes.
// Not thread-safe: the store lives inside one job.
class PreferenceStore {
public:
    bool Has(int32_t key) const;
    // Without the record *size becomes 0. Otherwise *size receives the record's size and, when
    // buffer is given, the bytes are copied into it (the caller gives at least that many).
    void Get(int32_t key, void* buffer, int32_t* size) const;
    // Replaces the record with a copy of size bytes; a size below 1 leaves an empty record.
    void Set(int32_t key, const void* bytes, int32_t size);

    // The file is key, size (both little-endian signed 32-bit) and size bytes per record, with no
    // header. Reading adds the file's records to the store (a later record of a key replaces an
    // earlier one) and stops at the first record cut short, which is dropped; a size larger than
    // what remains of the file is such a record, refused before anything is allocated. A file that
    // cannot be opened adds nothing. When memory runs out the store is left empty.
    void ReadFile(const std::string& path);
    // Writes every record in key order, sizes below 1 as 0 with no bytes; nothing when the file
    // cannot be opened (a missing folder). When memory runs out the store is left empty.
    void WriteFile(const std::string& path);

    // The record as wide text: its size / 2 units, cut at the first terminator; empty without the
    // record. A record without a terminator or of odd size is read only within its own bytes.
    std::u16string Text(int32_t key) const;
    // The text with its terminator, 2 x (length + 1) bytes.
    void SetText(int32_t key, const std::u16string& text);

private:
    std::map<int32_t, std::vector<uint8_t>> records_;
};

// The file's Windows path below the user's application-data folder (made when create is true, the
// folder alone, not the ones below it); empty when that folder cannot be determined.
std::string PreferencesPath(bool create);

// The names an encode job remembers from one export to the next; empty means none.
struct JobNames {
    std::u16string format;
    std::u16string preset;
};

// Job creation: reads the file into store, takes the names of records 1000 and 1001 when they hold
// bytes, and gives "Windows Media" as the format when none was found.
void LoadJobPreferences(PreferenceStore& store, JobNames& names);
// Job destruction: sets records 1000 and 1001 from the names the job has and writes the store;
// nothing is written when the application-data folder or the folders below it are missing.
void SaveJobPreferences(PreferenceStore& store, const JobNames& names);

} // namespace sarnel
