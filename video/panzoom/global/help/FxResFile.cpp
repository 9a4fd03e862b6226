// Help resource files: opening, the index, the string table, entries and saving.
#include "video/panzoom/global/help/FxResFile.h"

#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvith {

namespace {

// Keeps keyed entries and strings in one container: a header, an index of 28-byte records, then a
// data area that begins with the string table. Open loads the index, strings load at first use,
// and entry bytes are read on demand. A successful OpenEntry or AddEntry adds a reference beside
// the opener's own, and giving back the last one closes the file, saving first if it changed. An
// entry stream works on its own copy of the record and, from the first write, on a temporary copy
// of the data, which CloseEntry brings back. Save writes a whole new file.
constexpr uint8_t kMagic[4] = {'R', 'F', 'O', 'F'};

// Numbers are stored with the lowest byte first, whatever the machine: the bytes 78 56 34 12 give
// 0x12345678.
uint32_t Get32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}
uint16_t Get16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
void Put32(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

// A key is a kind in the upper 16 bits and an item number in the lower: 0x00010123 is item 0x0123
// of kind 1.
uint32_t KindOf(uint32_t key) {
    return key >> 16;
}
// Kinds 0x8000 to 0xFFFE are links; 0xFFFF is left out because it marks a deleted record.
bool IsLink(uint32_t key) {
    return KindOf(key) >= 0x8000 && KindOf(key) < 0xFFFF;
}

// Fails on a short read as well, so a caller that gets true has the full count. It seeks first
// because all readers share the handle's one file position.
bool ReadExactly(win32::Handle file, int64_t at, void* buffer, uint32_t count) {
    uint32_t got = 0;
    return win32::SetFilePointerEx(file, at, nullptr, win32::kFileBegin) &&
           win32::ReadFile(file, buffer, count, &got, nullptr) && got == count;
}
// A count of 0 succeeds after the seek, which lets Save pass an empty gap, index or table without
// a special case.
bool WriteExactly(win32::Handle file, int64_t at, const void* buffer, uint32_t count) {
    uint32_t put = 0;
    return win32::SetFilePointerEx(file, at, nullptr, win32::kFileBegin) &&
           (count == 0 || (win32::WriteFile(file, buffer, count, &put, nullptr) && put == count));
}

// Writes the seven words in the order in which Open reads them back. Record 2 starts at byte 56,
// and its offset field at byte 60.
std::vector<uint8_t> PackIndex(const std::vector<FxIndexRecord>& index) {
    std::vector<uint8_t> bytes(index.size() * kFxIndexRecordSize);
    for (size_t i = 0; i < index.size(); ++i) {
        const FxIndexRecord& r = index[i];
        const uint32_t words[7] = {r.id, r.offset, r.length, r.extra1, r.extra2, r.extra3, r.extra4};
        for (int w = 0; w < 7; ++w) Put32(&bytes[i * kFxIndexRecordSize + 4 * w], words[w]);
    }
    return bytes;
}

// The index's capacity: the records rounded up to a multiple of 8.
size_t Capacity(size_t records) {
    // 0 stays 0, 1 and 8 give 8, 9 gives 16.
    return (records + 7) / 8 * 8;
}

} // namespace

// Offsets count from the data base, not from the start of the file. The answer may be smaller than
// count near the end of the file, so callers compare it with what they asked for; 0 bytes at the
// end sets FxFileErrorEof.
int32_t CFxResDataStream::ReadAt(int32_t at, void* buffer, int32_t count) {
    if (file_.file_ == nullptr) {
        error = FxFileErrorNotInitialized;
        return 0;
    }
    if (count <= 0) return 0;
    if (at < 0 ||
        !win32::SetFilePointerEx(file_.file_, int64_t{file_.dataBase_} + at, nullptr, win32::kFileBegin)) {
        error = FxFileErrorInvalidOffset;
        return 0;
    }
    uint32_t got = 0;
    if (!win32::ReadFile(file_.file_, buffer, static_cast<uint32_t>(count), &got, nullptr)) {
        error = FxFileErrorReadFile;
        return 0;
    }
    error = got == 0 ? FxFileErrorEof : FxFileErrorNone;
    return static_cast<int32_t>(got);
}

// Writes at an offset from the data base and answers count or 0, with nothing in between.
int32_t CFxResDataStream::WriteAt(int32_t at, const void* buffer, int32_t count) {
    if (file_.file_ == nullptr) {
        error = FxFileErrorNotInitialized;
        return 0;
    }
    if (file_.readOnly_) {
        error = FxFileErrorReadOnly;
        return 0;
    }
    if (count <= 0) return 0;
    const int64_t where = int64_t{file_.dataBase_} + at;
    if (at < 0 || !WriteExactly(file_.file_, where, buffer, static_cast<uint32_t>(count))) {
        error = FxFileErrorWriteFile;
        return 0;
    }
    // Keeps the known size in step, since new data is placed at fileSize_. With the data base at
    // 500, 50 bytes written at offset 100 reach 650; a write inside the old size changes nothing
    // here.
    file_.fileSize_ = std::max(file_.fileSize_, where + count);
    error = FxFileErrorNone;
    return count;
}

int32_t CFxResDataStream::GetSize() {
    // The size of the whole data area, string table included, and not of one entry.
    return static_cast<int32_t>(file_.fileSize_ - file_.dataBase_);
}

// data_ works on this object's handle, base and size through the reference, so it follows each
// open and close by itself.
CFxResFile::CFxResFile() : data_(*this) {}

// Closes the handle without saving; changes reach the disk through Close, by way of Release or the
// last CloseEntry.
CFxResFile::~CFxResFile() {
    Discard();
}

// Returns the object to its unopened state. error_ is left alone, so that the reason for a failed
// save or open can still be asked for.
void CFxResFile::Discard() {
    if (file_ != nullptr) win32::CloseHandle(file_);
    file_ = nullptr;
    index_.clear();
    strings_.clear();
    stringsLoaded_ = false;
    references_ = 0;
    modified_ = false;
}

int32_t CFxResFile::Open(const char* fileName, bool writable) {
    // One object holds one file at a time; a second Open is refused and leaves the first file as
    // it is.
    if (fileName == nullptr || file_ != nullptr) {
        error_ = fileName == nullptr ? FxFileErrorFileNotFound : FxFileErrorUnknown;
        return 0;
    }
    name_ = fileName;
    readOnly_ = !writable;
    win32::Handle file = win32::kInvalidHandleValue;
    if (writable)
        file = win32::CreateFileA(fileName, win32::kGenericRead | win32::kGenericWrite, win32::kFileShareRead,
                                  nullptr, win32::kOpenExisting, win32::kFileFlagRandomAccess, nullptr);
    // Reached when reading alone was asked for, and also when opening for writing failed. In that
    // case Open still succeeds but readOnly_ is set, and writable entries are refused later.
    if (file == win32::kInvalidHandleValue) {
        readOnly_ = true;
        file = win32::CreateFileA(fileName, win32::kGenericRead, win32::kFileShareRead, nullptr,
                                  win32::kOpenExisting, win32::kFileFlagRandomAccess, nullptr);
    }
    if (file == win32::kInvalidHandleValue) {
        error_ = FxFileErrorFileNotFound;
        return 0;
    }
    file_ = file;
    uint8_t header[kFxResHeaderSize];
    int64_t size = 0;
    // Seeking 0 bytes from the end reports the file's size, which the range check on the index
    // needs.
    const bool sized = win32::SetFilePointerEx(file, 0, &size, win32::kFileEnd);
    if (!sized || !ReadExactly(file, 0, header, sizeof header) || std::memcmp(header, kMagic, 4) != 0) {
        Discard();
        error_ = FxFileErrorInvalidFile;
        return 0;
    }
    // The header after the magic: index offset at 4, record size at 8, string table size at 12,
    // record count at 16, data base at 20.
    indexOffset_ = Get32(header + 4);
    recordSize_ = Get32(header + 8);
    stringsSize_ = Get32(header + 12);
    const uint32_t recordCount = Get32(header + 16);
    dataBase_ = Get32(header + 20);
    // The index holds 28-byte records: any other record size would read past them. An index reaching
    // past the end of the file is a short read.
    const int64_t indexBytes = int64_t{recordCount} * kFxIndexRecordSize;
    // Worked in 64 bits, so that a large count cannot wrap to a small size. The check comes before
    // the buffer is allocated, which bounds that buffer by the file's own size.
    if (recordSize_ != kFxIndexRecordSize || int64_t{indexOffset_} + indexBytes > size) {
        Discard();
        error_ = FxFileErrorInvalidFile;
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(indexBytes));
    try {
        index_.reserve(Capacity(recordCount));
    } catch (const std::bad_alloc&) {
        Discard();
        error_ = FxFileErrorOutOfMemory;
        return 0;
    }
    if (!bytes.empty() &&
        !ReadExactly(file, indexOffset_, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        Discard();
        error_ = FxFileErrorInvalidFile;
        return 0;
    }
    for (uint32_t i = 0; i < recordCount; ++i) {
        const uint8_t* r = &bytes[size_t{i} * kFxIndexRecordSize];
        index_.push_back({Get32(r), Get32(r + 4), Get32(r + 8), Get32(r + 12), Get32(r + 16), Get32(r + 20),
                          Get32(r + 24)});
    }
    fileSize_ = size;
    // The opener's own reference, which Release gives back; each open entry adds one to it.
    references_ = 1;
    error_ = FxFileErrorNone;
    return 1;
}

int32_t CFxResFile::GetRecordCount() {
    return static_cast<int32_t>(index_.size());
}

uint32_t CFxResFile::GetRecordKey(int32_t index) {
    // 0 stands for an index out of range.
    return index >= 0 && static_cast<size_t>(index) < index_.size() ? index_[index].id : 0;
}

// Searches forward from start, and a negative start counts as 0. An item number of 0 in the key is
// a wildcard: 0x00010000 finds the first record of kind 1, while 0x00010005 needs that exact key.
// Passing the last answer plus 1 goes on to the next match.
int32_t CFxResFile::Find(int32_t start, uint32_t key) {
    for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < index_.size(); ++i) {
        const bool match = (key & 0xFFFF) != 0 ? index_[i].id == key : KindOf(index_[i].id) == KindOf(key);
        if (match) return static_cast<int32_t>(i);
    }
    return -1;
}

// Reads and splits the string table at the first need and keeps the result. strings_ is replaced
// only after the whole table proved sound, so a failure leaves it untouched and the next call
// tries again.
bool CFxResFile::LoadStrings() {
    if (stringsLoaded_) return true;
    if (file_ == nullptr) {
        error_ = FxFileErrorNotInitialized;
        return false;
    }
    // The table the header declares must lie in the file before anything is allocated for it: a size
    // past the end (up to 4 GB, or one that wraps round 32 bits from the data base) is a damaged file.
    if (!InFile(dataBase_, stringsSize_)) {
        error_ = FxFileErrorInvalidFile;
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(stringsSize_);
    } catch (const std::bad_alloc&) {
        error_ = FxFileErrorOutOfMemory;
        return false;
    }
    // The table lies at offset 0 of the data area, and a short read counts as failure.
    if (!bytes.empty() && data_.ReadAt(0, bytes.data(), static_cast<int32_t>(bytes.size())) !=
                              static_cast<int32_t>(bytes.size())) {
        error_ = FxFileErrorReadFile;
        return false;
    }
    std::vector<StringRecord> records;
    for (size_t at = 0; at < bytes.size();) {
        // A record shorter than its fixed part, or reaching past the table, ends the table badly.
        if (bytes.size() - at < 8) {
            error_ = FxFileErrorInvalidFile;
            return false;
        }
        // A record is the key (4 bytes), its full length (2), the language (2) and the text with
        // its zero. "Help" takes 8 + 4 + 1 = 13 bytes. The length must cover the fixed part, or at
        // would not move on properly.
        const uint16_t length = Get16(&bytes[at + 4]);
        if (length < 8 || length > bytes.size() - at) {
            error_ = FxFileErrorInvalidFile;
            return false;
        }
        // The search for the zero stops at the record's end, so a text without one does not run
        // into the next record.
        const char* text = reinterpret_cast<const char*>(&bytes[at + 8]);
        records.push_back(
            {Get32(&bytes[at]), Get16(&bytes[at + 6]), std::string(text, strnlen(text, length - 8))});
        at += length;
    }
    strings_ = std::move(records);
    stringsLoaded_ = true;
    return true;
}

// Picks the key's text in the wanted language, else a fallback, and answers its length with the
// zero. The answer does not depend on the buffer: a null buffer just asks for the size, and a
// 10-character text with size 5 copies 4 characters and a zero but returns 11. For a missing key
// the answer is 0 with no error set, which tells it apart from a table that failed to load.
int32_t CFxResFile::GetString(uint32_t key, char* buffer, int32_t size, uint16_t language) {
    if (language == 0) language = defaultLanguage_;
    if (!LoadStrings()) return 0;
    const StringRecord* chosen = nullptr;
    const StringRecord* fallback = nullptr;
    for (const StringRecord& record : strings_) {
        // Relies on the strings being sorted by key, as SetString and Save keep them: the first
        // greater key ends the search.
        if (record.key < key) continue;
        if (record.key > key) break;
        if (record.language == language) {
            chosen = &record;
            break;
        }
        // The last text in the default language, else the key's first.
        if (record.language == kFxDefaultLanguage || fallback == nullptr) fallback = &record;
    }
    if (chosen == nullptr) chosen = fallback;
    error_ = FxFileErrorNone;
    if (chosen == nullptr) return 0;
    if (buffer != nullptr && size > 0) {
        const size_t copied = std::min(chosen->text.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, chosen->text.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<int32_t>(chosen->text.size() + 1);
}

// Counts the texts under the key from 0 in table order, whatever their language, so raising n
// until the answer is 0 lists them all.
int32_t CFxResFile::GetNthString(uint32_t key, int32_t n, char* buffer, int32_t size) {
    if (!LoadStrings()) return 0;
    error_ = FxFileErrorNone;
    for (const StringRecord& record : strings_) {
        // n goes down only for records with this key, because the first half of the condition
        // skips the second for others.
        if (record.key != key || n-- != 0) continue;
        if (buffer != nullptr && size > 0) {
            const size_t copied = std::min(record.text.size(), static_cast<size_t>(size) - 1);
            std::memcpy(buffer, record.text.data(), copied);
            buffer[copied] = '\0';
        }
        return static_cast<int32_t>(record.text.size() + 1);
    }
    return 0;
}

// Changes the table in memory; Save writes it. The answer is 1 for a change and 0 otherwise, so an
// unchanged text differs from a failure only by the error, which is then FxFileErrorNone.
int32_t CFxResFile::SetString(uint32_t key, const char* text, uint16_t language) {
    if (readOnly_) {
        error_ = FxFileErrorReadOnly;
        return 0;
    }
    if (text == nullptr || !LoadStrings()) return 0;
    if (language == 0) language = defaultLanguage_;
    const size_t length = std::strlen(text);
    // A record's length is 16 bits: 8 bytes of fixed part, the text and its zero.
    if (length > 0xFFFF - 9) {
        error_ = FxFileErrorOutOfMemory;
        return 0;
    }
    // The same text in the same language under this key changes nothing; under another key it is a
    // text of its own.
    for (const StringRecord& record : strings_)
        if (record.key == key && record.language == language && record.text == text) {
            error_ = FxFileErrorNone;
            return 0;
        }
    modified_ = true;
    for (auto it = strings_.begin(); it != strings_.end(); ++it)
        if (it->key == key && it->language == language) {
            // Takes off what the old record occupied; the same sum for the new text is added after
            // the insertion.
            stringsSize_ -= static_cast<uint32_t>(8 + it->text.size() + 1);
            strings_.erase(it);
            break;
        }
    // Inserting behind the last record with this key keeps the table sorted by key, which
    // GetString needs to stop early.
    const auto after =
        std::upper_bound(strings_.begin(), strings_.end(), key,
                         [](uint32_t wanted, const StringRecord& r) { return wanted < r.key; });
    try {
        strings_.insert(after, StringRecord{key, language, text});
    } catch (const std::bad_alloc&) {
        error_ = FxFileErrorOutOfMemory;
        return 0;
    }
    stringsSize_ += static_cast<uint32_t>(8 + length + 1);
    error_ = FxFileErrorNone;
    return 1;
}

int32_t CFxResFile::GetErrorText(int32_t code, char* buffer) {
    const char* name = FxFileErrorName(code);
    // Without a buffer the call just tells whether the code has a name.
    if (buffer == nullptr) return name != nullptr ? 1 : 0;
    std::strcpy(buffer, name != nullptr ? name : "");
    return name != nullptr ? 1 : 0;
}

// Hands out a copy of the record and takes a reference that CloseEntry gives back. Changes to the
// copy do not touch the index before then.
int32_t CFxResFile::OpenEntry(int32_t index, FxIndexRecord* record, CFxResFile** file, bool writable) {
    if (file_ == nullptr) {
        error_ = FxFileErrorNotInitialized;
        return 0;
    }
    if (writable && readOnly_) {
        error_ = FxFileErrorReadOnly;
        return 0;
    }
    if (index < 0 || static_cast<size_t>(index) >= index_.size()) {
        error_ = FxFileErrorIndexInvalid;
        return 0;
    }
    if (record != nullptr) *record = index_[index];
    if (file != nullptr) *file = this;
    ++references_;
    error_ = FxFileErrorNone;
    return 1;
}

// Appends an empty record and answers its index, or -1. The reference it takes is given back by
// CloseEntry, just as for OpenEntry.
int32_t CFxResFile::AddEntry(uint32_t key, CFxResFile** file) {
    if (file_ == nullptr) {
        error_ = FxFileErrorNotInitialized;
        return -1;
    }
    if (readOnly_) {
        error_ = FxFileErrorReadOnly;
        return -1;
    }
    // A key with item number 0 is refused as soon as any record of its kind exists, because Find
    // treats it as a wildcard.
    if (Find(0, key) >= 0) {
        error_ = FxFileErrorTagExist;
        return -1;
    }
    try {
        if (index_.size() == index_.capacity()) index_.reserve(index_.size() + 8);
        // The record points at the end of the data area with length 0: with a file size of 900 and
        // a data base of 600 its offset is 300. Going at the back leaves the indices held by open
        // entries valid.
        index_.push_back({key, static_cast<uint32_t>(fileSize_ - dataBase_), 0, 0, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        error_ = FxFileErrorOutOfMemory;
        return -1;
    }
    if (file != nullptr) *file = this;
    ++references_;
    modified_ = true;
    error_ = FxFileErrorNone;
    return static_cast<int32_t>(index_.size() - 1);
}

// Takes an entry's changed record and data into the file and gives its reference back. data is
// null when no copy was made, and then just the four extra values are taken over. A refused change
// still gives the reference back, so the caller must not close again.
int32_t CFxResFile::CloseEntry(int32_t index, const FxIndexRecord* record, CFxStream* data, bool modified) {
    if (file_ == nullptr) {
        error_ = FxFileErrorNotInitialized;
        return 0;
    }
    if (index < 0 || static_cast<size_t>(index) >= index_.size()) {
        error_ = FxFileErrorIndexInvalid;
        return 0;
    }
    bool refused = false;
    if (modified && !readOnly_ && record != nullptr) {
        FxIndexRecord& kept = index_[index];
        kept.extra1 = record->extra1;
        kept.extra2 = record->extra2;
        kept.extra3 = record->extra3;
        kept.extra4 = record->extra4;
        if (data != nullptr) {
            // In place when it fits the old length, else at the end of the file.
            const uint32_t offset =
                record->length <= kept.length ? kept.offset : static_cast<uint32_t>(fileSize_ - dataBase_);
            const int32_t length = static_cast<int32_t>(record->length);
            if (data_.CopyFrom(static_cast<int32_t>(offset), data, 0, length) != length) {
                error_ = FxFileErrorWriteFile;
                refused = true;
            } else {
                // Offset and length change after the full copy, so a failed append leaves the
                // record pointing at its old data.
                kept.offset = offset;
                kept.length = record->length;
            }
        }
        modified_ = true;
    } else if (modified && readOnly_) {
        refused = true;
        error_ = FxFileErrorReadOnly;
    }
    // The opener has already let go, so this was the last user. The file is closed here, with a
    // save if needed, and the answer is that of the closing.
    if (references_ <= 1) return Close();
    --references_;
    if (!refused) error_ = FxFileErrorNone;
    return refused ? 0 : 1;
}

// Gives back the opener's reference. With one entry open the count goes from 2 to 1 and the answer
// is 0 with FxFileErrorLinked: the file stays open, and the entry's CloseEntry closes it.
int32_t CFxResFile::Release() {
    if (file_ == nullptr) {
        error_ = FxFileErrorNotInitialized;
        return 0;
    }
    if (references_ > 1) {
        --references_;
        error_ = FxFileErrorLinked;
        return 0;
    }
    return Close();
}

// Discards the open state whether or not the save worked; 0 tells that the changes did not reach
// the file.
int32_t CFxResFile::Close() {
    const bool saved = !modified_ || readOnly_ || Save();
    Discard();
    return saved ? 1 : 0;
}

bool CFxResFile::InFile(int64_t at, int64_t bytes) const {
    // Compares with fileSize_ - at instead of adding, so that large values cannot overflow. In a
    // file of 1000 bytes, 100 bytes at 900 fit and 101 do not.
    return at >= 0 && bytes >= 0 && at <= fileSize_ && bytes <= fileSize_ - at;
}

bool CFxResFile::RecordInFile(const FxIndexRecord& record) const {
    // The offset is widened before the addition, so that the sum cannot wrap round 32 bits.
    return InFile(int64_t{dataBase_} + record.offset, record.length);
}

// A link entry's data is a list of 8-byte pairs, a target's key and its position in the index,
// with the number of pairs in extra1. Positions change when Save sorts and drops records, so each
// one is looked up again here, after both steps.
bool CFxResFile::RefreshLinks() {
    for (FxIndexRecord& record : index_) {
        if (!IsLink(record.id)) continue;
        if (uint64_t{record.extra1} * 8 > record.length) {
            error_ = FxFileErrorInvalidFile;
            return false;
        }
        std::vector<uint8_t> pairs(size_t{record.extra1} * 8);
        if (!pairs.empty() &&
            data_.ReadAt(static_cast<int32_t>(record.offset), pairs.data(),
                         static_cast<int32_t>(pairs.size())) != static_cast<int32_t>(pairs.size())) {
            error_ = FxFileErrorReadFile;
            return false;
        }
        size_t kept = 0;
        for (size_t i = 0; i < record.extra1; ++i) {
            const uint32_t target = Get32(&pairs[8 * i]);
            const int32_t found = Find(0, target);
            // A pair whose target is gone is dropped. kept does not run ahead of i, so moving
            // pairs down overwrites none that is still unread. Of three pairs with the second
            // target missing, two remain: extra1 becomes 2 and the length 16.
            if (found < 0) continue;
            Put32(&pairs[8 * kept], target);
            Put32(&pairs[8 * kept + 4], static_cast<uint32_t>(found));
            ++kept;
        }
        record.extra1 = static_cast<uint32_t>(kept);
        record.length = static_cast<uint32_t>(kept * 8);
        // The pairs go back to their old place in the current file, from where Save copies them
        // like other data.
        if (kept > 0 && data_.WriteAt(static_cast<int32_t>(record.offset), pairs.data(),
                                      static_cast<int32_t>(kept * 8)) != static_cast<int32_t>(kept * 8))
            return false;
    }
    return true;
}

// Builds the new file beside the old one and then puts it in the old one's place. The old file
// remains the source of the entry data until the copying is done. Success leaves file_ null, so
// the file has to be opened again before further use; Close discards the state right after.
bool CFxResFile::Save() {
    // The strings must be in memory before the new file is written, since its table is built from
    // strings_ alone.
    if (!LoadStrings()) return false;
    // Kinds descending, item numbers ascending: deleted records (kind 0xFFFF) lead and are dropped,
    // then the link entries.
    std::stable_sort(index_.begin(), index_.end(), [](const FxIndexRecord& a, const FxIndexRecord& b) {
        if (KindOf(a.id) != KindOf(b.id)) return KindOf(a.id) > KindOf(b.id);
        return (a.id & 0xFFFF) < (b.id & 0xFFFF);
    });
    index_.erase(index_.begin(), std::find_if(index_.begin(), index_.end(),
                                              [](const FxIndexRecord& r) { return KindOf(r.id) != 0xFFFF; }));
    // What the save reads must be in the file before anything is read, allocated or written: each
    // entry's data as its record places it, and a link entry's pairs (which must fit the entry; the save
    // writes the entry's length from them). Anything past the end is a damaged file.
    for (const FxIndexRecord& record : index_) {
        const bool inFile = IsLink(record.id)
                                ? uint64_t{record.extra1} * 8 <= record.length &&
                                      InFile(int64_t{dataBase_} + record.offset, int64_t{record.extra1} * 8)
                                : RecordInFile(record);
        if (!inFile) {
            error_ = FxFileErrorInvalidFile;
            return false;
        }
    }
    if (!RefreshLinks()) return false;
    // Strings of keys without a record go.
    strings_.erase(std::remove_if(strings_.begin(), strings_.end(),
                                  [this](const StringRecord& s) {
                                      return std::none_of(
                                          index_.begin(), index_.end(),
                                          [&](const FxIndexRecord& r) { return r.id == s.key; });
                                  }),
                   strings_.end());
    std::vector<uint8_t> table;
    for (const StringRecord& s : strings_) {
        const size_t at = table.size();
        table.resize(at + 8 + s.text.size() + 1);
        Put32(&table[at], s.key);
        Put16(&table[at + 4], static_cast<uint16_t>(8 + s.text.size() + 1));
        Put16(&table[at + 6], s.language);
        std::memcpy(&table[at + 8], s.text.data(), s.text.size());
    }
    stringsSize_ = static_cast<uint32_t>(table.size());

    std::string newName = name_;
    // The last dot or backslash decides: "A.RFH" gives "A.TMP", but in "v1.2\Help" the backslash
    // comes last, so the folder's dot is left alone and ".TMP" is appended.
    const size_t dot = newName.find_last_of(".\\");
    if (dot != std::string::npos && newName[dot] == '.') newName.erase(dot);
    newName += ".TMP";
    // kCreateNew fails if the name is already taken, so an existing file is not overwritten.
    win32::Handle out = win32::CreateFileA(newName.c_str(), win32::kGenericRead | win32::kGenericWrite, 0,
                                           nullptr, win32::kCreateNew, win32::kFileFlagRandomAccess, nullptr);
    if (out == win32::kInvalidHandleValue) {
        error_ = FxFileErrorWriteFile;
        return false;
    }
    // The index keeps its offset and the data area follows it directly: an index at 100 with 3
    // records puts the base at 100 + 84 = 184.
    const uint32_t newBase = indexOffset_ + static_cast<uint32_t>(index_.size()) * kFxIndexRecordSize;
    uint8_t header[kFxResHeaderSize] = {};
    std::memcpy(header, kMagic, 4);
    Put32(header + 4, indexOffset_);
    Put32(header + 8, kFxIndexRecordSize);
    Put32(header + 12, stringsSize_);
    Put32(header + 16, static_cast<uint32_t>(index_.size()));
    Put32(header + 20, newBase);
    // Fills the space between header and index with zeros if the index does not follow the header
    // at once.
    std::vector<uint8_t> gap(indexOffset_ > kFxResHeaderSize ? indexOffset_ - kFxResHeaderSize : 0, 0);
    bool ok = WriteExactly(out, 0, header, sizeof header) &&
              WriteExactly(out, kFxResHeaderSize, gap.data(), static_cast<uint32_t>(gap.size()));
    std::vector<uint8_t> packed = PackIndex(index_);
    // Written here with the old offsets to take up its space; the right ones are known after the
    // data is copied, and the index is then written again.
    ok = ok && WriteExactly(out, indexOffset_, packed.data(), static_cast<uint32_t>(packed.size()));
    if (!ok) {
        win32::CloseHandle(out);
        win32::DeleteFileA(newName.c_str());
        error_ = FxFileErrorWriteFile;
        return false;
    }
    ok = WriteExactly(out, newBase, table.data(), static_cast<uint32_t>(table.size()));
    // Each entry's data after the strings, in index order.
    int64_t at = int64_t{newBase} + table.size();
    uint8_t chunk[kFxCopyChunk];
    for (FxIndexRecord& record : index_) {
        if (!ok) break;
        // Offsets count from the new base, and the string table comes first: with a table of 40
        // bytes and entries of 100 and 50, the offsets are 40 and 140.
        const uint32_t newOffset = static_cast<uint32_t>(at - newBase);
        for (uint32_t done = 0; ok && done < record.length;) {
            const int32_t want = static_cast<int32_t>(std::min<uint32_t>(record.length - done, kFxCopyChunk));
            ok = data_.ReadAt(static_cast<int32_t>(record.offset + done), chunk, want) == want &&
                 WriteExactly(out, at, chunk, static_cast<uint32_t>(want));
            done += static_cast<uint32_t>(want);
            at += want;
        }
        // Set after the loop, because the reads above still need the offset in the old file.
        record.offset = newOffset;
    }
    packed = PackIndex(index_);
    ok = ok && WriteExactly(out, indexOffset_, packed.data(), static_cast<uint32_t>(packed.size()));
    win32::CloseHandle(out);
    if (!ok) {
        win32::DeleteFileA(newName.c_str());
        error_ = FxFileErrorWriteFile;
        return false;
    }
    // The new file takes the old one's place in one step, so that no moment is without either.
    win32::CloseHandle(file_);
    file_ = nullptr;
    if (!win32::MoveFileExA(newName.c_str(), name_.c_str(), win32::kMoveFileReplaceExisting)) {
        error_ = FxFileErrorTmpFile;
        return false;
    }
    modified_ = false;
    error_ = FxFileErrorNone;
    return true;
}

CFxResEntryStream::~CFxResEntryStream() = default;

// Reads go straight to the file's data area at first; the record is a copy of the stream's own. A
// successful Open must be matched by Close, since destroying the stream does not give back the
// file's reference.
int32_t CFxResEntryStream::Open(CFxResFile* file, int32_t index, bool writable) {
    if (file == nullptr) {
        error = FxFileErrorNotInitialized;
        return 0;
    }
    CFxResFile* owner = nullptr;
    if (!file->OpenEntry(index, &record_, &owner, writable)) {
        error = file->GetError();
        return 0;
    }
    file_ = owner;
    index_ = index;
    source_ = &file->DataStream();
    writable_ = writable;
    modified_ = false;
    position = 0;
    error = FxFileErrorNone;
    return 1;
}

// The temporary stream is made before the entry is added, so that a failure there leaves the index
// without a half-made record.
int32_t CFxResEntryStream::Create(CFxResFile* file, uint32_t key) {
    if (file == nullptr) {
        error = FxFileErrorNotInitialized;
        return 0;
    }
    copy_ = NewTempStream();
    if (copy_ == nullptr || !copy_->IsOpen()) {
        copy_.reset();
        error = FxFileErrorTmpFile;
        return 0;
    }
    CFxResFile* owner = nullptr;
    const int32_t index = file->AddEntry(key, &owner);
    if (index < 0) {
        copy_.reset();
        error = file->GetError();
        return 0;
    }
    file_ = owner;
    index_ = index;
    // The data lives in the copy, so the offset starts at 0; the place in the file is chosen at
    // CloseEntry.
    record_ = FxIndexRecord{key, 0, 0, 0, 0, 0, 0};
    source_ = copy_.get();
    writable_ = true;
    // Set at once, so that closing hands over the entry even if nothing was written to it.
    modified_ = true;
    position = 0;
    error = FxFileErrorNone;
    return 1;
}

// The values stay in the stream's record until Close passes them on, and a file that is read-only
// refuses them there.
void CFxResEntryStream::SetExtra(uint32_t extra1, uint32_t extra2, uint32_t extra3, uint32_t extra4) {
    record_.extra1 = extra1;
    record_.extra2 = extra2;
    record_.extra3 = extra3;
    record_.extra4 = extra4;
    modified_ = true;
}

// Keeps reads inside the entry, though the source goes on beyond it: with a length of 100, asking
// for 50 bytes at 90 gives 10. Exactly at the end the error is FxFileErrorEof, beyond it
// FxFileErrorInvalidOffset.
int32_t CFxResEntryStream::ReadAt(int32_t at, void* buffer, int32_t count) {
    if (source_ == nullptr) {
        error = FxFileErrorNotInitialized;
        return 0;
    }
    if (at < 0 || static_cast<uint32_t>(at) > record_.length) {
        error = FxFileErrorInvalidOffset;
        return 0;
    }
    count = static_cast<int32_t>(std::min<int64_t>(count, int64_t{record_.length} - at));
    if (count <= 0) {
        error = FxFileErrorEof;
        return 0;
    }
    const int32_t got = source_->ReadAt(static_cast<int32_t>(record_.offset) + at, buffer, count);
    error = got == 0 ? source_->error : FxFileErrorNone;
    return got;
}

// Writes go to the temporary copy, so the file's own data stays unchanged until Close.
int32_t CFxResEntryStream::WriteAt(int32_t at, const void* buffer, int32_t count) {
    if (source_ == nullptr) {
        error = FxFileErrorNotInitialized;
        return 0;
    }
    if (!writable_) {
        error = FxFileErrorReadOnly;
        return 0;
    }
    if (copy_ == nullptr) {
        // The first write: the entry moves into a copy of its own, and the file stays as it was.
        std::unique_ptr<CFxTempStream> copy = NewTempStream();
        const int32_t length = static_cast<int32_t>(record_.length);
        if (copy == nullptr || !copy->IsOpen() ||
            copy->CopyFrom(0, source_, static_cast<int32_t>(record_.offset), length) != length) {
            error = FxFileErrorTmpFile;
            return 0;
        }
        copy_ = std::move(copy);
        source_ = copy_.get();
        // The copy holds this entry alone, starting at 0, so reads through source_ need the offset
        // reset along with it.
        record_.offset = 0;
        modified_ = true;
    }
    const int32_t put = copy_->WriteAt(at, buffer, count);
    // The length follows the copy's size, so a write past the old end makes the entry longer.
    record_.length = static_cast<uint32_t>(copy_->GetSize());
    error = copy_->error;
    return put;
}

// Hands record and data back to the file and detaches the stream, whatever the result. A second
// call finds no source and answers 0.
int32_t CFxResEntryStream::Close() {
    if (source_ == nullptr || file_ == nullptr) {
        error = FxFileErrorNotInitialized;
        return 0;
    }
    CFxResFile* file = file_;
    const int32_t result = file->CloseEntry(index_, &record_, copy_.get(), modified_);
    // Freed after CloseEntry, which reads the changed data from this copy.
    copy_.reset();
    source_ = nullptr;
    file_ = nullptr;
    error = result ? FxFileErrorNone : file->GetError();
    return result;
}

} // namespace morvith
