// The small field types every UDF structure of a disc image is made of: integers, bit groups, entity
// identifiers, character sets, d-strings, time stamps, extents, allocation descriptors and tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <string>

// Conventions of every field here. A field knows its byte offset within the enclosing structure (a
// composite's sub-fields count from the composite) and its width. `Write`(base) writes the field at
// base + offset and touches no other byte; `Read`(base) reads it from there. Both trust the caller to
// have checked that the enclosing structure lies inside the buffer (the descriptors do that against
// the block before reading). Integers are little-endian. Arrays are allocated without throwing: a
// failed allocation leaves the array absent, `Validate`() then answers 1 (else 0), and writing or
// reading that field does nothing.

// An unsigned little-endian integer field of 1, 2 or 4 bytes.
template <class T> class UintField {
public:
    static constexpr uint16_t kWidth = sizeof(T);
    explicit UintField(uint16_t offset = 0, T value = 0) : offset_(offset), value_(value) {}
    T Get() const { return value_; }
    void Set(T value) { value_ = value; }
    uint16_t Offset() const { return offset_; }
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    void Clear() { value_ = 0; }

private:
    uint16_t offset_;
    T value_;
};
using Uint8Field = UintField<uint8_t>;
using Uint16Field = UintField<uint16_t>;
using Uint32Field = UintField<uint32_t>;

// One sub-field of a bit group: position of its lowest bit, width in bits, whether it reads signed
// (sign-extended from its top bit) and its default value.
struct BitSubField {
    uint8_t position = 0;
    uint8_t width = 1;
    bool isSigned = false;
    uint32_t defaultValue = 0;
};

// A word of 1, 2 or 4 bytes split into at most four sub-fields, applied in order to the word found in
// the buffer. A one-bit sub-field (a flag) holds 0 or its own bit (1 << position), so a set flag reads
// back as that bit. A wider one holds a plain number: writing replaces its bits, reading gives
// (word >> position) & mask.
class BitGroup {
public:
    BitGroup(uint16_t offset, uint8_t wordBytes, std::initializer_list<BitSubField> subFields);
    // The value of sub-field i as stored (a flag: 0 or its bit); 0 for an index beyond the group.
    uint32_t Get(std::size_t i) const;
    // Sub-field i read as a signed number (the signed sub-fields keep their sign-extended value).
    int32_t GetSigned(std::size_t i) const { return static_cast<int32_t>(Get(i)); }
    // A flag becomes its bit for any non-zero value; a wider sub-field keeps value & mask (a signed
    // one keeps the sign-extended result). Ignored for an index beyond the group.
    void Set(std::size_t i, uint32_t value);
    uint16_t Offset() const { return offset_; }
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    // Every sub-field back to its default.
    void Clear();

private:
    uint32_t Normalise(std::size_t i, uint32_t value) const;
    uint32_t ReadWord(const uint8_t* at) const;
    void WriteWord(uint8_t* at, uint32_t word) const;

    std::array<BitSubField, 4> fields_{};
    std::array<uint32_t, 4> values_{};
    std::size_t count_ = 0;
    uint16_t offset_;
    uint8_t wordBytes_;
};

// 16-bit group: flag (bit 0) and rest (bits 1-15).
class FlagWord16 : public BitGroup {
public:
    explicit FlagWord16(uint16_t offset = 0);
    bool Flag() const { return Get(0) != 0; }
    void SetFlag(bool on) { Set(0, on ? 1 : 0); }
};

// 32-bit extent length of an allocation descriptor: length in bytes (bits 0-29), extent type (30-31).
class TypedLength32 : public BitGroup {
public:
    explicit TypedLength32(uint16_t offset = 0);
    uint32_t Length() const { return Get(0); }
    uint32_t Type() const { return Get(1); }
    void SetLength(uint32_t bytes) { Set(0, bytes); }
    void SetType(uint32_t type) { Set(1, type); }
};

// Owned bytes with a 16-bit length; at least one byte is allocated even for length 0; zero-filled.
class ByteBuffer {
public:
    explicit ByteBuffer(uint16_t length = 0);
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&&) noexcept = default;
    ByteBuffer& operator=(ByteBuffer&&) noexcept = default;
    ~ByteBuffer() = default;
    // Keeps the common prefix, zero-fills growth; no change when the length is the same.
    void Resize(uint16_t length);
    uint8_t* Data() { return bytes_.get(); }
    const uint8_t* Data() const { return bytes_.get(); }
    uint16_t Length() const { return length_; }
    bool Allocated() const { return bytes_ != nullptr; }
    void Zero();

private:
    std::unique_ptr<uint8_t[]> bytes_;
    uint16_t length_ = 0;
};

// A field that can show itself as text: it is written alone into a zero-filled scratch buffer of its
// width + 1 bytes and the bytes before the first zero byte are the text (diagnostics only).
class stringable {
public:
    virtual ~stringable() = default;
    virtual std::string AsString() const;

protected:
    stringable() = default;
    stringable(const stringable&) = default;
    stringable& operator=(const stringable&) = default;
    virtual uint16_t FieldWidth() const = 0;
    virtual void WriteAt(uint8_t* at) const = 0;
};

// Bytes written and read verbatim.
class Bytes : public stringable {
public:
    Bytes(uint16_t offset, uint16_t width);
    uint16_t Offset() const { return offset_; }
    uint16_t Width() const { return buffer_.Length(); }
    uint8_t* Data() { return buffer_.Data(); }
    const uint8_t* Data() const { return buffer_.Data(); }
    // The text's bytes cut to the width, the rest zero.
    void SetText(const std::string& text);
    // Bytes before the first zero byte (all of them when none is zero).
    std::string TextUpToZero() const;
    void Resize(uint16_t width) { buffer_.Resize(width); }
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const override;
    void ReadAt(const uint8_t* at);
    void Clear() { buffer_.Zero(); }
    int32_t Validate() const { return buffer_.Allocated() ? 0 : 1; }

protected:
    uint16_t FieldWidth() const override { return Width(); }

private:
    uint16_t offset_;
    ByteBuffer buffer_;
};

// Reserved bytes: writes zeros, ignores what it reads.
class ZeroBytes : public stringable {
public:
    ZeroBytes(uint16_t offset, uint16_t width) : offset_(offset), width_(width) {}
    uint16_t Width() const { return width_; }
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t*) {}
    void WriteAt(uint8_t* at) const override;
    void Clear() {}

protected:
    uint16_t FieldWidth() const override { return width_; }

private:
    uint16_t offset_;
    uint16_t width_;
};

// Entity identifier (32 bytes): flags (dirty bit 0, protected bit 1) at 0, identifier (23 bytes) at
// 1, identifier suffix (8 bytes) at 24. The variants below give the suffix its fields.
class RegID : public stringable {
public:
    static constexpr uint16_t kWidth = 32;
    explicit RegID(uint16_t offset = 0);
    BitGroup flags;
    Bytes identifier;
    // The text's bytes cut to 23, zero-padded.
    void SetIdentifier(const std::string& text) { identifier.SetText(text); }
    std::string Identifier() const { return identifier.TextUpToZero(); }
    uint16_t Offset() const { return offset_; }
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const override;
    void ReadAt(const uint8_t* at);
    virtual void Clear();
    virtual int32_t Validate() const;

protected:
    uint16_t FieldWidth() const override { return kWidth; }
    virtual void WriteSuffix(uint8_t* at) const;
    virtual void ReadSuffix(const uint8_t* at);
    virtual void ClearSuffix();

private:
    uint16_t offset_;
    Bytes suffix_;
};

// Domain identifier: "*OSTA UDF Compliant"; suffix UDF revision 0x0102 (16-bit at 24), domain flags
// (hard write protection bit 0, soft bit 1) at 26, five zero bytes.
class DomainRegID : public RegID {
public:
    explicit DomainRegID(uint16_t offset = 0);
    Uint16Field revision{24, 0x0102};
    BitGroup domainFlags;
    // 1: soft protection only; 2: hard only; 3: both; any other mode clears both.
    void SetWriteProtection(int32_t mode);
    void Clear() override;

protected:
    void WriteSuffix(uint8_t* at) const override;
    void ReadSuffix(const uint8_t* at) override;
    void ClearSuffix() override;
};

// Identifier whose text its owner sets; suffix UDF revision 0x0102 at 24, OS class and OS identifier
// (0) at 26 and 27, four zero bytes.
class OSTARegID : public RegID {
public:
    explicit OSTARegID(uint16_t offset = 0);
    Uint16Field revision{24, 0x0102};
    Uint8Field osClass{26};
    Uint8Field osIdentifier{27};

protected:
    void WriteSuffix(uint8_t* at) const override;
    void ReadSuffix(const uint8_t* at) override;
    void ClearSuffix() override;
};

// The implementation identifier of this engine; suffix OS class (24) and OS identifier (25) 0, the
// owning descriptor's marker byte at 26, then zeros. `Clear` restores the identifier and leaves the
// marker 0.
class ImplRegID : public RegID {
public:
    explicit ImplRegID(uint16_t offset = 0);
    Uint8Field osClass{24};
    Uint8Field osIdentifier{25};
    Uint8Field marker{26};
    Uint8Field byte27{27};
    Uint16Field word28{28};
    Uint8Field byte30{30};
    Uint8Field byte31{31};
    void Clear() override;

protected:
    void WriteSuffix(uint8_t* at) const override;
    void ReadSuffix(const uint8_t* at) override;
    void ClearSuffix() override;
};

// Character set (64 bytes): type (0 = CS0) at 0, information (63 bytes) at 1, "OSTA Compressed
// Unicode" by default.
class CharSpec : public stringable {
public:
    static constexpr uint16_t kWidth = 64;
    explicit CharSpec(uint16_t offset = 0);
    Uint8Field type{0};
    Bytes information{1, 63};
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const override;
    void ReadAt(const uint8_t* at);
    // Back to CS0 with the OSTA information.
    void Clear();
    int32_t Validate() const { return information.Validate(); }

protected:
    uint16_t FieldWidth() const override { return kWidth; }

private:
    uint16_t offset_;
};

// Encoding codes of an `EncodedText`.
inline constexpr int32_t kNarrowEncoding = 0;   // 8-bit characters
inline constexpr int32_t kRecordedEncoding = 1; // the bytes as recorded, compression identifier first
inline constexpr int32_t kWideEncoding = 2;     // UTF-16 code units as little-endian byte pairs

// The value of a d-string or a file identifier.
struct EncodedText {
    std::string bytes;
    int32_t encoding = kNarrowEncoding;
};

// 8-bit text (encoding 0) when every unit is below 256, else the units as little-endian pairs
// (encoding 2).
EncodedText MakeEncodedText(const std::u16string& text);

// A d-string of n bytes (n at most 255): n - 1 bytes of characters, the length byte at n - 1.
class Dstring : public stringable {
public:
    Dstring(uint16_t offset, uint8_t size);
    uint8_t Size() const { return size_; }
    // Keeps the encoding; text above n - 2 bytes is cut to n - 2; the length byte becomes the byte
    // count + 1 (the compression identifier counts).
    void SetText(const EncodedText& text);
    void ClearText();
    const EncodedText& Text() const { return text_; }
    uint8_t LengthByte() const { return lengthByte_; }
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    // Text: the first L bytes as recorded (L the length byte, at most n - 1) with the given encoding.
    void Read(const uint8_t* base, int32_t encoding = kNarrowEncoding) { ReadAt(base + offset_, encoding); }
    // Length 0: zeros. Encoding 1: the recorded bytes as they are. Otherwise compression identifier 8
    // and up to n - 2 bytes, or 16 (encoding 2) and up to (n - 2) / 2 units big-endian; zeros up to
    // n - 2; the length byte last.
    void WriteAt(uint8_t* at) const override;
    void ReadAt(const uint8_t* at, int32_t encoding);
    void Clear() { ClearText(); }

protected:
    uint16_t FieldWidth() const override { return size_; }

private:
    uint16_t offset_;
    uint8_t size_;
    EncodedText text_;
    uint8_t lengthByte_ = 0;
};

// Time zone value meaning "no time zone specified".
inline constexpr int32_t kNoTimeZone = -2047;

// Members of this type are declared as `class TimeStamp`: the engine's build log has a function of the
// same name, and a translation unit that sees both would otherwise take the name for the function.
// Time stamp (12 bytes): type and time zone (zone bits 0-11 signed minutes, type bits 12-15) at 0,
// year (16-bit) at 2, month, day, hour, minute, second, centiseconds, hundreds of microseconds,
// microseconds at 4-11.
class TimeStamp : public stringable {
public:
    static constexpr uint16_t kWidth = 12;
    explicit TimeStamp(uint16_t offset = 0);
    BitGroup typeAndZone;
    Uint16Field year{2};
    Uint8Field month{4}, day{5}, hour{6}, minute{7}, second{8};
    Uint8Field centiseconds{9}, hundredsOfMicroseconds{10}, microseconds{11};

    int32_t TimeZone() const { return typeAndZone.GetSigned(0); }
    uint32_t Type() const { return typeAndZone.Get(1); }
    // Minutes east of UTC; outside -1440..1440 it is stored as -2047.
    void SetTimeZone(int32_t minutes);
    // Type 1, the zone of t, the local calendar fields of t; 1900-01-01 00:00:00 when t has no local
    // time.
    void SetFromTime(std::time_t t);
    // The stored local time as a calendar time, corrected by (local zone of that moment - stored zone)
    // minutes unless either is -2047. The summer-time flag is settled in at most two conversions, so a time
    // in a spring-forward gap ends with the second result.
    std::time_t ToTime() const;
    // Zone of the moment t in minutes east of UTC; -2047 for t = -1, no UTC time or a zone beyond a day.
    static int32_t ZoneOf(std::time_t t);
    static int32_t CurrentTimeZone();

    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const override;
    void ReadAt(const uint8_t* at);
    // Type 1, zone 0, every date and time field 0.
    void Clear();

protected:
    uint16_t FieldWidth() const override { return kWidth; }

private:
    uint16_t offset_;
};

// Two 32-bit words: an extent (length, location) or a 64-bit integer (low word first).
class WordPair {
public:
    static constexpr uint16_t kWidth = 8;
    explicit WordPair(uint16_t offset = 0) : first(offset), second(static_cast<uint16_t>(offset + 4)) {}
    Uint32Field first, second;
    void SetUint64(uint64_t value);
    uint64_t GetUint64() const;
    void Write(uint8_t* base) const;
    void Read(const uint8_t* base);
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    void Clear();
};

// Logical block number (32-bit at 0) and partition reference number (16-bit at 4).
class LbAddr {
public:
    static constexpr uint16_t kWidth = 6;
    explicit LbAddr(uint16_t offset = 0);
    Uint32Field block;
    Uint16Field partition;
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    void Clear();

private:
    uint16_t offset_;
};

// Short allocation descriptor (8 bytes): extent length, extent position.
class ShortAd {
public:
    static constexpr uint16_t kWidth = 8;
    explicit ShortAd(uint16_t offset = 0);
    TypedLength32 length;
    Uint32Field position;
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    void Clear();

private:
    uint16_t offset_;
};

// Long allocation descriptor (16 bytes): extent length, location, implementation use (flags with the
// erased-extent bit at 10, four bytes at 12).
class LongAd {
public:
    static constexpr uint16_t kWidth = 16;
    explicit LongAd(uint16_t offset = 0);
    TypedLength32 length;
    LbAddr location;
    FlagWord16 flags;
    Bytes implementationUse;
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    void Clear();
    int32_t Validate() const { return implementationUse.Validate(); }

private:
    uint16_t offset_;
};

// Extended allocation descriptor (20 bytes).
class ExtAd {
public:
    static constexpr uint16_t kWidth = 20;
    explicit ExtAd(uint16_t offset = 0);
    TypedLength32 length;
    TypedLength32 recordedLength;
    Uint32Field informationLength;
    LbAddr location;
    FlagWord16 implementationUse;
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    void Clear();

private:
    uint16_t offset_;
};

// Type 1 partition map (6 bytes): type 1, length 6, volume sequence number, partition number.
class PartitionMap1 {
public:
    static constexpr uint16_t kWidth = 6;
    explicit PartitionMap1(uint16_t offset = 0);
    Uint8Field type{0, 1};
    Uint8Field length{1, 6};
    Uint16Field volumeSequenceNumber{2};
    Uint16Field partitionNumber{4};
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    // Type 1, length 6, numbers 0.
    void Clear();

private:
    uint16_t offset_;
};

namespace udfdetail {

// The entries of a table: a count apart from the allocation (at least one entry allocated), laid one
// after another from the table's offset, and a default entry that `At` gives for an index beyond the
// count or when nothing is allocated.
template <class Entry> class EntryArray {
public:
    EntryArray(uint16_t offset, uint16_t count) : offset_(offset) { Resize(count); }
    EntryArray(const EntryArray&) = delete;
    EntryArray& operator=(const EntryArray&) = delete;
    void Resize(uint16_t count);
    uint16_t Count() const { return count_; }
    uint16_t Offset() const { return offset_; }
    uint32_t Width() const { return static_cast<uint32_t>(Entry::kWidth) * count_; }
    Entry& At(std::size_t i) { return Usable(i) ? entries_[i] : fallback_; }
    const Entry& At(std::size_t i) const { return Usable(i) ? entries_[i] : fallback_; }
    void Clear();
    void Write(uint8_t* base) const;
    void Read(const uint8_t* base);
    int32_t Validate() const { return entries_ == nullptr && count_ > 0 ? 1 : 0; }

private:
    bool Usable(std::size_t i) const { return entries_ != nullptr && i < count_; }
    uint16_t offset_;
    uint16_t count_ = 0;
    std::unique_ptr<Entry[]> entries_;
    Entry fallback_{};
};

} // namespace udfdetail

// Tables of 4-byte integers; `At` beyond the count gives a shared default entry of value 0.
class Uint32Table {
public:
    Uint32Table(uint16_t offset, uint16_t count) : entries_(offset, count) {}
    virtual ~Uint32Table() = default;
    Uint32Field& At(std::size_t i) { return entries_.At(i); }
    const Uint32Field& At(std::size_t i) const { return entries_.At(i); }
    uint16_t Count() const { return entries_.Count(); }
    uint32_t Width() const { return entries_.Width(); }
    // Same count: values to 0; else a new array of zero entries.
    void Resize(uint16_t count) { entries_.Resize(count); }
    void Clear() { entries_.Clear(); }
    void Write(uint8_t* base) const { entries_.Write(base); }
    void Read(const uint8_t* base) { entries_.Read(base); }
    int32_t Validate() const { return entries_.Validate(); }

private:
    udfdetail::EntryArray<Uint32Field> entries_;
};

class Int32Table {
public:
    Int32Table(uint16_t offset, uint16_t count) : entries_(offset, count) {}
    virtual ~Int32Table() = default;
    int32_t Get(std::size_t i) const { return static_cast<int32_t>(entries_.At(i).Get()); }
    void Set(std::size_t i, int32_t value) { entries_.At(i).Set(static_cast<uint32_t>(value)); }
    uint16_t Count() const { return entries_.Count(); }
    uint32_t Width() const { return entries_.Width(); }
    void Resize(uint16_t count) { entries_.Resize(count); }
    void Clear() { entries_.Clear(); }
    void Write(uint8_t* base) const { entries_.Write(base); }
    void Read(const uint8_t* base) { entries_.Read(base); }
    int32_t Validate() const { return entries_.Validate(); }

private:
    udfdetail::EntryArray<Uint32Field> entries_;
};

// Table of type 1 partition maps.
class PartMapTable : public stringable {
public:
    PartMapTable(uint16_t offset, uint16_t count) : entries_(offset, count) {}
    PartitionMap1& At(std::size_t i) { return entries_.At(i); }
    const PartitionMap1& At(std::size_t i) const { return entries_.At(i); }
    uint16_t Count() const { return entries_.Count(); }
    uint32_t Width() const { return entries_.Width(); }
    void Resize(uint16_t count) { entries_.Resize(count); }
    void Clear() { entries_.Clear(); }
    void Write(uint8_t* base) const { entries_.Write(base); }
    void Read(const uint8_t* base) { entries_.Read(base); }
    int32_t Validate() const { return entries_.Validate(); }

protected:
    uint16_t FieldWidth() const override;
    void WriteAt(uint8_t* at) const override;

private:
    udfdetail::EntryArray<PartitionMap1> entries_;
};

// Allocation descriptor kinds of an `ADTable` (the ICB flags' allocation types).
inline constexpr int32_t kShortAds = 0;
inline constexpr int32_t kLongAds = 1;
inline constexpr int32_t kExtAds = 2;
inline constexpr int32_t kEmbeddedData = 3;

// Table of allocation descriptors of one kind, or embedded data (one byte per entry). A kind other
// than 0-3 gives an empty table.
class ADTable {
public:
    ADTable(uint16_t offset, uint16_t count, int32_t kind);
    virtual ~ADTable() = default;
    // Entries of the table's kind; null for another kind or an index beyond the count.
    ShortAd* ShortAt(std::size_t i);
    LongAd* LongAt(std::size_t i);
    ExtAd* ExtAt(std::size_t i);
    const ShortAd* ShortAt(std::size_t i) const;
    const LongAd* LongAt(std::size_t i) const;
    const ExtAd* ExtAt(std::size_t i) const;
    // The embedded bytes (kind 3), count bytes long.
    ByteBuffer& Embedded() { return embedded_; }
    const ByteBuffer& Embedded() const { return embedded_; }
    int32_t Kind() const { return kind_; }
    uint16_t Count() const { return count_; }
    uint16_t Offset() const { return offset_; }
    uint32_t Width() const { return EntryWidth(kind_) * count_; }
    // Same count and kind: clears the entries; otherwise new cleared entries of the kind.
    void Resize(uint16_t count, int32_t kind);
    void ResizeForLength(uint32_t bytes, int32_t kind);
    // bytes / entry size of the kind; bytes itself for kind 3; 0 for an unknown kind.
    static uint32_t CountForLength(uint32_t bytes, int32_t kind);
    static uint32_t EntryWidth(int32_t kind);
    void Clear();
    void Write(uint8_t* base) const;
    void Read(const uint8_t* base);
    int32_t Validate() const;

private:
    uint16_t offset_;
    uint16_t count_ = 0;
    int32_t kind_ = -1;
    std::unique_ptr<ShortAd[]> shorts_;
    std::unique_ptr<LongAd[]> longs_;
    std::unique_ptr<ExtAd[]> exts_;
    ByteBuffer embedded_;
};

// True when the type is 0 and the information, up to its first zero byte, is "OSTA Compressed Unicode".
bool IsOstaCs0(const CharSpec& charSpec);

// Encoding code for text read under the character set: 1 (as recorded) for OSTA CS0, else 0.
int32_t TextEncodingUnder(const CharSpec& charSpec);

// True only when the lengths are equal and all bytes match.
bool SameBytes(const uint8_t* a, std::size_t lengthA, const uint8_t* b, std::size_t lengthB);

// Debugging aid: prints the text in the ANSI code page, then "(", each unit as "%x ", and ")".
void DumpWideText(const std::u16string& text);
