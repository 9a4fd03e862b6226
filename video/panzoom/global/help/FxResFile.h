// Help resource files (".RFH"): numbered entries of bytes behind an index, and a table of short,
// language-tagged strings. Layout, all numbers little-endian: a 24-byte header ("RFOF", index
// offset, record size 28, string table size, record count, data base), the index of 28-byte
// records (key, offset from the data base, length, four extra words), then the data area: the
// string table (records of key u32, record length u16 = 8 + text + 1, language u16, text and zero,
// sorted by key) followed by the entries' data.
#pragma once

#include "video/panzoom/global/help/FxStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvith {

// One index record. The key holds the item number in its low 16 bits and the kind in its high 16;
// kind 0xFFFF marks a deleted record, kinds 0x8000 to 0xFFFE link entries, whose data is extra1
// pairs of u32 (target key, target index) that saving keeps pointing at the right records.
struct FxIndexRecord {
    uint32_t id = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t extra1 = 0;
    uint32_t extra2 = 0;
    uint32_t extra3 = 0;
    uint32_t extra4 = 0;
};
inline constexpr uint32_t kFxIndexRecordSize = 28;
inline constexpr uint32_t kFxResHeaderSize = 24;
inline constexpr uint16_t kFxDefaultLanguage = 1033;

class CFxResFile;

// The data area of an open help file as a stream: positions count from the data base.
class CFxResDataStream : public CFxStream {
public:
    explicit CFxResDataStream(CFxResFile& file) : file_(file) {}
    int32_t ReadAt(int32_t at, void* buffer, int32_t count) override;
    int32_t WriteAt(int32_t at, const void* buffer, int32_t count) override;
    int32_t GetSize() override;

private:
    CFxResFile& file_;
};

class CFxResFile {
public:
    CFxResFile();
    virtual ~CFxResFile();
    CFxResFile(const CFxResFile&) = delete;
    CFxResFile& operator=(const CFxResFile&) = delete;

    // Opens an existing file (read-only when asked, or when it cannot be opened for writing): 1, or 0
    // with error 2 (cannot be opened) or 3 (short or foreign header, a record size other than 28, a
    // short index).
    int32_t Open(const char* fileName, bool writable);
    // Drops a reference; the last closes the file (saving a modified writable file first) and answers
    // that. With references left: error 14 and 0.
    int32_t Release();

    virtual int32_t GetRecordCount();
    virtual uint32_t GetRecordKey(int32_t index);
    // The first index from `start` on whose key equals `key`; with item number 0 the first whose
    // kind equals the key's kind; -1 when none.
    virtual int32_t Find(int32_t start, uint32_t key);
    virtual int32_t Reserved() { return 0; }
    // The key's text in the language (0: the default), else its last 1033 text, else its first; the
    // text length with its zero, 0 when the key has none. A given buffer receives at most `size`
    // bytes, cut and terminated in the last byte.
    virtual int32_t GetString(uint32_t key, char* buffer, int32_t size, uint16_t language);
    virtual int32_t GetNthString(uint32_t key, int32_t n, char* buffer, int32_t size);
    // Stores the key's text in the language (0: the default), replacing its text in that language:
    // 1; 0 when the key already has exactly this text in it, or error 7 on a read-only file.
    virtual int32_t SetString(uint32_t key, const char* text, uint16_t language);
    virtual int32_t GetError() { return error_; }
    // Copies the code's name into buffer (29 bytes hold the longest): 1, or 0 with "" for a code
    // outside 0 to 15.
    virtual int32_t GetErrorText(int32_t code, char* buffer);
    // Copies out an entry's record and takes a reference: 1; 0 with error 1 (closed), 7 (writable
    // access to a read-only file) or 10 (bad index).
    virtual int32_t OpenEntry(int32_t index, FxIndexRecord* record, CFxResFile** file, bool writable);
    // A new empty entry at the end of the data area, with a reference: its index; -1 with error 1, 7,
    // 12 (the key exists) or 13.
    virtual int32_t AddEntry(uint32_t key, CFxResFile** file);
    // Takes the caller's extra words and, with a data stream, its data back into the file when
    // modified, then drops the entry's reference (the last one closes the file).
    virtual int32_t CloseEntry(int32_t index, const FxIndexRecord* record, CFxStream* data, bool modified);

    CFxStream& DataStream() { return data_; }
    bool IsOpen() const { return file_ != nullptr; }
    bool IsReadOnly() const { return readOnly_; }

private:
    friend class CFxResDataStream;
    struct StringRecord {
        uint32_t key = 0;
        uint16_t language = 0;
        std::string text;
    };

    // The string table, read on first use: false with error 3 when the header puts it past the end of
    // the file (checked before anything is allocated for it), 13 when it cannot be held, 5 when it
    // cannot be read.
    bool LoadStrings();
    // Whether bytes bytes from file offset at lie within the file as it stands.
    bool InFile(int64_t at, int64_t bytes) const;
    // Whether an index record's data lies within the file.
    bool RecordInFile(const FxIndexRecord& record) const;
    int32_t Drop();
    int32_t Close();
    bool Save();
    bool RefreshLinks();
    void Discard();

    int32_t references_ = 0;
    CFxResDataStream data_;
    bool readOnly_ = false;
    int64_t fileSize_ = 0;
    std::string name_;
    win32::KernelHandle* file_ = nullptr;
    uint32_t indexOffset_ = 0;
    uint32_t recordSize_ = 0;
    uint32_t stringsSize_ = 0;
    uint32_t dataBase_ = 0;
    std::vector<FxIndexRecord> index_;
    bool stringsLoaded_ = false;
    std::vector<StringRecord> strings_;
    uint16_t defaultLanguage_ = kFxDefaultLanguage;
    bool modified_ = false;
    int32_t error_ = FxFileErrorTmpFile;
};

// Reads and writes one entry of an open help file: from the file's data area until the first write,
// which copies the entry into a temporary stream of its own; closing hands the copy back.
class CFxResEntryStream : public CFxStream {
public:
    CFxResEntryStream() = default;
    ~CFxResEntryStream() override;
    CFxResEntryStream(const CFxResEntryStream&) = delete;
    CFxResEntryStream& operator=(const CFxResEntryStream&) = delete;

    int32_t Open(CFxResFile* file, int32_t index, bool writable);
    int32_t Create(CFxResFile* file, uint32_t key);
    int32_t Close();
    int32_t ReadAt(int32_t at, void* buffer, int32_t count) override;
    int32_t WriteAt(int32_t at, const void* buffer, int32_t count) override;
    int32_t GetSize() override { return static_cast<int32_t>(record_.length); }
    const FxIndexRecord& Record() const { return record_; }
    void SetExtra(uint32_t extra1, uint32_t extra2, uint32_t extra3, uint32_t extra4);

private:
    virtual std::unique_ptr<CFxTempStream> NewTempStream() { return std::make_unique<CFxTempStream>(); }

    FxIndexRecord record_;
    CFxResFile* file_ = nullptr;
    int32_t index_ = -1;
    CFxStream* source_ = nullptr;
    std::unique_ptr<CFxTempStream> copy_;
    bool writable_ = false;
    bool modified_ = false;
};

} // namespace morvith
