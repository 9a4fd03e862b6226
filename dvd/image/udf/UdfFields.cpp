// The UDF field types: little-endian serialisation, bit groups, d-string and time-stamp rules.
#include "dvd/image/udf/UdfFields.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "base/ByteOrder.h"
#include "dvd/files/LocalTime.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/vocabulary/UdfEntityIdentifiers.h"

using namespace byteorder;

// ---- Integers

template <class T> void UintField<T>::WriteAt(uint8_t* at) const {
    if constexpr (sizeof(T) == 1)
        at[0] = value_;
    else if constexpr (sizeof(T) == 2)
        PutLE16(at, value_);
    else
        PutLE32(at, value_);
}

template <class T> void UintField<T>::ReadAt(const uint8_t* at) {
    if constexpr (sizeof(T) == 1)
        value_ = at[0];
    else if constexpr (sizeof(T) == 2)
        value_ = GetLE16(at);
    else
        value_ = GetLE32(at);
}

template class UintField<uint8_t>;
template class UintField<uint16_t>;
template class UintField<uint32_t>;

// ---- Bit groups

namespace {

uint32_t LowMask(uint8_t width) {
    return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u);
}

} // namespace

BitGroup::BitGroup(uint16_t offset, uint8_t wordBytes, std::initializer_list<BitSubField> subFields)
    : offset_(offset), wordBytes_(wordBytes) {
    for (const BitSubField& field : subFields) {
        if (count_ == fields_.size()) break;
        fields_[count_++] = field;
    }
    Clear();
}

uint32_t BitGroup::Normalise(std::size_t i, uint32_t value) const {
    const BitSubField& field = fields_[i];
    if (field.width == 1) return value != 0 ? (1u << field.position) : 0;
    uint32_t bits = value & LowMask(field.width);
    if (field.isSigned && field.width < 32 && (bits & (1u << (field.width - 1))) != 0)
        bits |= ~LowMask(field.width);
    return bits;
}

uint32_t BitGroup::Get(std::size_t i) const {
    return i < count_ ? values_[i] : 0;
}

void BitGroup::Set(std::size_t i, uint32_t value) {
    if (i < count_) values_[i] = Normalise(i, value);
}

void BitGroup::Clear() {
    for (std::size_t i = 0; i < count_; ++i) values_[i] = Normalise(i, fields_[i].defaultValue);
}

uint32_t BitGroup::ReadWord(const uint8_t* at) const {
    if (wordBytes_ == 1) return at[0];
    if (wordBytes_ == 2) return GetLE16(at);
    return GetLE32(at);
}

void BitGroup::WriteWord(uint8_t* at, uint32_t word) const {
    if (wordBytes_ == 1)
        at[0] = static_cast<uint8_t>(word);
    else if (wordBytes_ == 2)
        PutLE16(at, word);
    else
        PutLE32(at, word);
}

void BitGroup::WriteAt(uint8_t* at) const {
    uint32_t word = ReadWord(at);
    for (std::size_t i = 0; i < count_; ++i) {
        const BitSubField& field = fields_[i];
        if (field.width == 1) {
            word = (word & ~(1u << field.position)) | values_[i];
        } else {
            const uint32_t mask = LowMask(field.width) << field.position;
            word = (word & ~mask) | ((values_[i] << field.position) & mask);
        }
    }
    WriteWord(at, word);
}

void BitGroup::ReadAt(const uint8_t* at) {
    const uint32_t word = ReadWord(at);
    for (std::size_t i = 0; i < count_; ++i) {
        const BitSubField& field = fields_[i];
        if (field.width == 1)
            values_[i] = word & (1u << field.position);
        else
            values_[i] = Normalise(i, word >> field.position);
    }
}

FlagWord16::FlagWord16(uint16_t offset) : BitGroup(offset, 2, {{0, 1, false, 0}, {1, 15, false, 0}}) {}

TypedLength32::TypedLength32(uint16_t offset) : BitGroup(offset, 4, {{0, 30, false, 0}, {30, 2, false, 0}}) {}

// ---- Byte buffers

namespace {

std::unique_ptr<uint8_t[]> ZeroedBytes(uint16_t length) {
    const std::size_t allocated = length == 0 ? 1 : length;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[allocated]);
    if (bytes) std::memset(bytes.get(), 0, allocated);
    return bytes;
}

} // namespace

ByteBuffer::ByteBuffer(uint16_t length) : bytes_(ZeroedBytes(length)), length_(length) {}

ByteBuffer::ByteBuffer(const ByteBuffer& other) : bytes_(ZeroedBytes(other.length_)), length_(other.length_) {
    if (bytes_ && other.bytes_) std::memcpy(bytes_.get(), other.bytes_.get(), length_);
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        ByteBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void ByteBuffer::Resize(uint16_t length) {
    if (length == length_ && bytes_) return;
    std::unique_ptr<uint8_t[]> grown = ZeroedBytes(length);
    if (grown && bytes_) std::memcpy(grown.get(), bytes_.get(), length < length_ ? length : length_);
    bytes_ = std::move(grown);
    length_ = length;
}

void ByteBuffer::Zero() {
    if (bytes_) std::memset(bytes_.get(), 0, length_ == 0 ? 1 : length_);
}

// ---- stringable, Bytes, ZeroBytes

std::string stringable::AsString() const {
    const uint16_t width = FieldWidth();
    std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[width + 1u]());
    if (!scratch) return std::string();
    WriteAt(scratch.get());
    return std::string(reinterpret_cast<const char*>(scratch.get()));
}

Bytes::Bytes(uint16_t offset, uint16_t width) : offset_(offset), buffer_(width) {}

void Bytes::SetText(const std::string& text) {
    if (!buffer_.Allocated()) return;
    buffer_.Zero();
    std::memcpy(buffer_.Data(), text.data(), text.size() < Width() ? text.size() : Width());
}

std::string Bytes::TextUpToZero() const {
    if (!buffer_.Allocated()) return std::string();
    const uint8_t* data = buffer_.Data();
    std::size_t n = 0;
    while (n < Width() && data[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(data), n);
}

void Bytes::WriteAt(uint8_t* at) const {
    if (buffer_.Allocated()) std::memcpy(at, buffer_.Data(), Width());
}

void Bytes::ReadAt(const uint8_t* at) {
    if (buffer_.Allocated()) std::memcpy(buffer_.Data(), at, Width());
}

void ZeroBytes::WriteAt(uint8_t* at) const {
    std::memset(at, 0, width_);
}

// ---- Entity identifiers

RegID::RegID(uint16_t offset)
    : flags(0, 1, {{0, 1, false, 0}, {1, 1, false, 0}, {2, 6, false, 0}}), identifier(1, 23), offset_(offset),
      suffix_(24, 8) {}

void RegID::WriteAt(uint8_t* at) const {
    flags.Write(at);
    identifier.Write(at);
    WriteSuffix(at);
}

void RegID::ReadAt(const uint8_t* at) {
    flags.Read(at);
    identifier.Read(at);
    ReadSuffix(at);
}

void RegID::Clear() {
    flags.Clear();
    identifier.Clear();
    ClearSuffix();
}

int32_t RegID::Validate() const {
    return identifier.Validate() != 0 || suffix_.Validate() != 0 ? 1 : 0;
}

void RegID::WriteSuffix(uint8_t* at) const {
    suffix_.Write(at);
}

void RegID::ReadSuffix(const uint8_t* at) {
    suffix_.Read(at);
}

void RegID::ClearSuffix() {
    suffix_.Clear();
}

DomainRegID::DomainRegID(uint16_t offset)
    : RegID(offset), domainFlags(26, 1, {{0, 1, false, 0}, {1, 1, false, 0}, {2, 6, false, 0}}) {
    SetIdentifier(UdfEntityIdentifiers::kDomainCompliant.text);
}

void DomainRegID::SetWriteProtection(int32_t mode) {
    domainFlags.Set(0, mode == 2 || mode == 3 ? 1 : 0);
    domainFlags.Set(1, mode == 1 || mode == 3 ? 1 : 0);
}

void DomainRegID::Clear() {
    RegID::Clear();
    SetIdentifier(UdfEntityIdentifiers::kDomainCompliant.text);
}

void DomainRegID::WriteSuffix(uint8_t* at) const {
    revision.Write(at);
    domainFlags.Write(at);
    std::memset(at + 27, 0, 5);
}

void DomainRegID::ReadSuffix(const uint8_t* at) {
    revision.Read(at);
    domainFlags.Read(at);
}

void DomainRegID::ClearSuffix() {
    revision.Set(0x0102);
    domainFlags.Clear();
}

OSTARegID::OSTARegID(uint16_t offset) : RegID(offset) {}

void OSTARegID::WriteSuffix(uint8_t* at) const {
    revision.Write(at);
    osClass.Write(at);
    osIdentifier.Write(at);
    std::memset(at + 28, 0, 4);
}

void OSTARegID::ReadSuffix(const uint8_t* at) {
    revision.Read(at);
    osClass.Read(at);
    osIdentifier.Read(at);
}

void OSTARegID::ClearSuffix() {
    revision.Set(0x0102);
    osClass.Clear();
    osIdentifier.Clear();
}

ImplRegID::ImplRegID(uint16_t offset) : RegID(offset) {
    SetIdentifier(UdfEntityIdentifiers::kOwnImplementation.text);
}

void ImplRegID::Clear() {
    RegID::Clear();
    SetIdentifier(UdfEntityIdentifiers::kOwnImplementation.text);
}

void ImplRegID::WriteSuffix(uint8_t* at) const {
    osClass.Write(at);
    osIdentifier.Write(at);
    marker.Write(at);
    byte27.Write(at);
    word28.Write(at);
    byte30.Write(at);
    byte31.Write(at);
}

void ImplRegID::ReadSuffix(const uint8_t* at) {
    osClass.Read(at);
    osIdentifier.Read(at);
    marker.Read(at);
    byte27.Read(at);
    word28.Read(at);
    byte30.Read(at);
    byte31.Read(at);
}

void ImplRegID::ClearSuffix() {
    osClass.Clear();
    osIdentifier.Clear();
    marker.Clear();
    byte27.Clear();
    word28.Clear();
    byte30.Clear();
    byte31.Clear();
}

// ---- Character sets

CharSpec::CharSpec(uint16_t offset) : offset_(offset) {
    Clear();
}

void CharSpec::WriteAt(uint8_t* at) const {
    type.Write(at);
    information.Write(at);
}

void CharSpec::ReadAt(const uint8_t* at) {
    type.Read(at);
    information.Read(at);
}

void CharSpec::Clear() {
    type.Set(0);
    information.SetText(UdfEntityIdentifiers::kCharacterSet.text);
}

bool IsOstaCs0(const CharSpec& charSpec) {
    return charSpec.type.Get() == 0 &&
           charSpec.information.TextUpToZero() == UdfEntityIdentifiers::kCharacterSet.text;
}

int32_t TextEncodingUnder(const CharSpec& charSpec) {
    return IsOstaCs0(charSpec) ? kRecordedEncoding : kNarrowEncoding;
}

// ---- Text

EncodedText MakeEncodedText(const std::u16string& text) {
    EncodedText encoded;
    if (TryWideToNarrow(text, encoded.bytes)) {
        encoded.encoding = kNarrowEncoding;
        return encoded;
    }
    encoded.encoding = kWideEncoding;
    encoded.bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        encoded.bytes.push_back(static_cast<char>(unit & 0xFF));
        encoded.bytes.push_back(static_cast<char>(unit >> 8));
    }
    return encoded;
}

Dstring::Dstring(uint16_t offset, uint8_t size) : offset_(offset), size_(size < 2 ? 2 : size) {}

void Dstring::SetText(const EncodedText& text) {
    text_ = text;
    const std::size_t room = static_cast<std::size_t>(size_) - 2;
    if (text_.bytes.size() > room) text_.bytes.resize(room);
    lengthByte_ = static_cast<uint8_t>(text_.bytes.size() + 1);
}

void Dstring::ClearText() {
    text_ = EncodedText();
    lengthByte_ = 0;
}

void Dstring::WriteAt(uint8_t* at) const {
    const std::size_t characters = static_cast<std::size_t>(size_) - 1;
    std::memset(at, 0, characters);
    at[characters] = lengthByte_;
    if (lengthByte_ == 0) return;
    const std::string& bytes = text_.bytes;
    if (text_.encoding == kRecordedEncoding) {
        // Already in recorded form: compression identifier and characters as read.
        std::memcpy(at, bytes.data(), bytes.size() < characters ? bytes.size() : characters);
        return;
    }
    const std::size_t room = characters - 1;
    if (text_.encoding == kWideEncoding) {
        at[0] = 16;
        const std::size_t units = bytes.size() / 2 < room / 2 ? bytes.size() / 2 : room / 2;
        for (std::size_t i = 0; i < units; ++i) {
            at[1 + 2 * i] = static_cast<uint8_t>(bytes[2 * i + 1]);
            at[2 + 2 * i] = static_cast<uint8_t>(bytes[2 * i]);
        }
    } else {
        at[0] = 8;
        std::memcpy(at + 1, bytes.data(), bytes.size() < room ? bytes.size() : room);
    }
}

void Dstring::ReadAt(const uint8_t* at, int32_t encoding) {
    const std::size_t characters = static_cast<std::size_t>(size_) - 1;
    lengthByte_ = at[characters];
    const std::size_t taken = lengthByte_ < characters ? lengthByte_ : characters;
    text_.bytes.assign(reinterpret_cast<const char*>(at), taken);
    text_.encoding = encoding;
}

// ---- Time stamps

TimeStamp::TimeStamp(uint16_t offset)
    : typeAndZone(0, 2, {{0, 12, true, 0}, {12, 4, false, 1}}), offset_(offset) {}

void TimeStamp::SetTimeZone(int32_t minutes) {
    const int32_t zone = minutes < -1440 || minutes > 1440 ? kNoTimeZone : minutes;
    typeAndZone.Set(0, static_cast<uint32_t>(zone));
}

int32_t TimeStamp::ZoneOf(std::time_t t) {
    if (t == static_cast<std::time_t>(-1)) return kNoTimeZone;
    std::tm utc{};
    std::tm local{};
    // Where the zone is steady around the moment, its offset is what the round through mktime
    // below finds (mktime reads the zone file at every call).
    if (const std::optional<long> offset = LocalTime::SteadyOffsetAt(t, local)) {
        const long minutes = *offset / 60;
        return minutes < -1440 || minutes > 1440 ? kNoTimeZone : static_cast<int32_t>(minutes);
    }
    if (gmtime_r(&t, &utc) == nullptr || localtime_r(&t, &local) == nullptr) return kNoTimeZone;
    utc.tm_isdst = local.tm_isdst;
    const std::time_t back = std::mktime(&utc);
    if (back == static_cast<std::time_t>(-1)) return kNoTimeZone;
    const int64_t minutes = (static_cast<int64_t>(t) - static_cast<int64_t>(back)) / 60;
    return minutes < -1440 || minutes > 1440 ? kNoTimeZone : static_cast<int32_t>(minutes);
}

int32_t TimeStamp::CurrentTimeZone() {
    return ZoneOf(std::time(nullptr));
}

void TimeStamp::SetFromTime(std::time_t t) {
    typeAndZone.Set(1, 1);
    SetTimeZone(ZoneOf(t));
    std::tm local{};
    if (t == static_cast<std::time_t>(-1) || localtime_r(&t, &local) == nullptr) {
        local = std::tm{};
        local.tm_mday = 1;
    }
    year.Set(static_cast<uint16_t>(local.tm_year + 1900));
    month.Set(static_cast<uint8_t>(local.tm_mon + 1));
    day.Set(static_cast<uint8_t>(local.tm_mday));
    hour.Set(static_cast<uint8_t>(local.tm_hour));
    minute.Set(static_cast<uint8_t>(local.tm_min));
    second.Set(static_cast<uint8_t>(local.tm_sec));
    centiseconds.Clear();
    hundredsOfMicroseconds.Clear();
    microseconds.Clear();
}

std::time_t TimeStamp::ToTime() const {
    const std::time_t now = std::time(nullptr);
    std::tm present{};
    int summer = localtime_r(&now, &present) != nullptr ? present.tm_isdst : -1;
    std::time_t result = static_cast<std::time_t>(-1);
    // A time inside a spring-forward gap flips the flag on every conversion: two rounds settle every
    // other time, and the gap keeps the second result.
    for (int round = 0; round < 2; ++round) {
        std::tm fields{};
        fields.tm_year = static_cast<int>(year.Get()) - 1900;
        fields.tm_mon = static_cast<int>(month.Get()) - 1;
        fields.tm_mday = day.Get();
        fields.tm_hour = hour.Get();
        fields.tm_min = minute.Get();
        fields.tm_sec = second.Get();
        fields.tm_isdst = summer;
        result = std::mktime(&fields);
        if (fields.tm_isdst == summer) break;
        summer = fields.tm_isdst;
    }
    // The correction uses the local zone of the moment itself, not of today: a summer stamp read in
    // winter is otherwise an hour off.
    const int32_t localZone = ZoneOf(result);
    const int32_t stored = TimeZone();
    if (localZone == kNoTimeZone || stored == kNoTimeZone) return result;
    return result + static_cast<std::time_t>(localZone - stored) * 60;
}

void TimeStamp::WriteAt(uint8_t* at) const {
    typeAndZone.Write(at);
    year.Write(at);
    month.Write(at);
    day.Write(at);
    hour.Write(at);
    minute.Write(at);
    second.Write(at);
    centiseconds.Write(at);
    hundredsOfMicroseconds.Write(at);
    microseconds.Write(at);
}

void TimeStamp::ReadAt(const uint8_t* at) {
    typeAndZone.Read(at);
    year.Read(at);
    month.Read(at);
    day.Read(at);
    hour.Read(at);
    minute.Read(at);
    second.Read(at);
    centiseconds.Read(at);
    hundredsOfMicroseconds.Read(at);
    microseconds.Read(at);
}

void TimeStamp::Clear() {
    typeAndZone.Clear();
    year.Clear();
    month.Clear();
    day.Clear();
    hour.Clear();
    minute.Clear();
    second.Clear();
    centiseconds.Clear();
    hundredsOfMicroseconds.Clear();
    microseconds.Clear();
}

// ---- Extents and allocation descriptors

void WordPair::SetUint64(uint64_t value) {
    first.Set(static_cast<uint32_t>(value));
    second.Set(static_cast<uint32_t>(value >> 32));
}

uint64_t WordPair::GetUint64() const {
    return static_cast<uint64_t>(first.Get()) | (static_cast<uint64_t>(second.Get()) << 32);
}

void WordPair::Write(uint8_t* base) const {
    first.Write(base);
    second.Write(base);
}

void WordPair::Read(const uint8_t* base) {
    first.Read(base);
    second.Read(base);
}

void WordPair::WriteAt(uint8_t* at) const {
    first.WriteAt(at);
    second.WriteAt(at + 4);
}

void WordPair::ReadAt(const uint8_t* at) {
    first.ReadAt(at);
    second.ReadAt(at + 4);
}

void WordPair::Clear() {
    first.Clear();
    second.Clear();
}

LbAddr::LbAddr(uint16_t offset) : block(0), partition(4), offset_(offset) {}

void LbAddr::WriteAt(uint8_t* at) const {
    block.Write(at);
    partition.Write(at);
}

void LbAddr::ReadAt(const uint8_t* at) {
    block.Read(at);
    partition.Read(at);
}

void LbAddr::Clear() {
    block.Clear();
    partition.Clear();
}

ShortAd::ShortAd(uint16_t offset) : length(0), position(4), offset_(offset) {}

void ShortAd::WriteAt(uint8_t* at) const {
    length.Write(at);
    position.Write(at);
}

void ShortAd::ReadAt(const uint8_t* at) {
    length.Read(at);
    position.Read(at);
}

void ShortAd::Clear() {
    length.Clear();
    position.Clear();
}

LongAd::LongAd(uint16_t offset)
    : length(0), location(4), flags(10), implementationUse(12, 4), offset_(offset) {}

void LongAd::WriteAt(uint8_t* at) const {
    length.Write(at);
    location.Write(at);
    flags.Write(at);
    implementationUse.Write(at);
}

void LongAd::ReadAt(const uint8_t* at) {
    length.Read(at);
    location.Read(at);
    flags.Read(at);
    implementationUse.Read(at);
}

void LongAd::Clear() {
    length.Clear();
    location.Clear();
    flags.Clear();
    implementationUse.Clear();
}

ExtAd::ExtAd(uint16_t offset)
    : length(0), recordedLength(4), informationLength(8), location(12), implementationUse(18),
      offset_(offset) {}

void ExtAd::WriteAt(uint8_t* at) const {
    length.Write(at);
    recordedLength.Write(at);
    informationLength.Write(at);
    location.Write(at);
    implementationUse.Write(at);
}

void ExtAd::ReadAt(const uint8_t* at) {
    length.Read(at);
    recordedLength.Read(at);
    informationLength.Read(at);
    location.Read(at);
    implementationUse.Read(at);
}

void ExtAd::Clear() {
    length.Clear();
    recordedLength.Clear();
    informationLength.Clear();
    location.Clear();
    implementationUse.Clear();
}

PartitionMap1::PartitionMap1(uint16_t offset) : offset_(offset) {}

void PartitionMap1::WriteAt(uint8_t* at) const {
    type.Write(at);
    length.Write(at);
    volumeSequenceNumber.Write(at);
    partitionNumber.Write(at);
}

void PartitionMap1::ReadAt(const uint8_t* at) {
    type.Read(at);
    length.Read(at);
    volumeSequenceNumber.Read(at);
    partitionNumber.Read(at);
}

void PartitionMap1::Clear() {
    type.Set(1);
    length.Set(6);
    volumeSequenceNumber.Clear();
    partitionNumber.Clear();
}

// ---- Tables

namespace udfdetail {

template <class Entry> void EntryArray<Entry>::Resize(uint16_t count) {
    if (count == count_ && entries_) {
        Clear();
        return;
    }
    entries_.reset(new (std::nothrow) Entry[count == 0 ? 1 : count]);
    count_ = count;
    Clear();
}

template <class Entry> void EntryArray<Entry>::Clear() {
    if (!entries_) return;
    for (std::size_t i = 0; i < count_; ++i) entries_[i].Clear();
}

template <class Entry> void EntryArray<Entry>::Write(uint8_t* base) const {
    if (!entries_) return;
    for (std::size_t i = 0; i < count_; ++i) entries_[i].WriteAt(base + offset_ + i * Entry::kWidth);
}

template <class Entry> void EntryArray<Entry>::Read(const uint8_t* base) {
    if (!entries_) return;
    for (std::size_t i = 0; i < count_; ++i) entries_[i].ReadAt(base + offset_ + i * Entry::kWidth);
}

template class EntryArray<Uint32Field>;
template class EntryArray<PartitionMap1>;

} // namespace udfdetail

uint16_t PartMapTable::FieldWidth() const {
    const uint32_t width = entries_.Width();
    return static_cast<uint16_t>(width > 0xFFFE ? 0xFFFE : width);
}

void PartMapTable::WriteAt(uint8_t* at) const {
    // The entries count from the table's own offset; shift the base so that they land at `at`.
    for (std::size_t i = 0; i < entries_.Count(); ++i) entries_.At(i).WriteAt(at + i * PartitionMap1::kWidth);
}

ADTable::ADTable(uint16_t offset, uint16_t count, int32_t kind) : offset_(offset) {
    Resize(count, kind);
}

uint32_t ADTable::EntryWidth(int32_t kind) {
    switch (kind) {
    case kShortAds:
        return ShortAd::kWidth;
    case kLongAds:
        return LongAd::kWidth;
    case kExtAds:
        return ExtAd::kWidth;
    case kEmbeddedData:
        return 1;
    default:
        return 0;
    }
}

uint32_t ADTable::CountForLength(uint32_t bytes, int32_t kind) {
    const uint32_t width = EntryWidth(kind);
    return width == 0 ? 0 : bytes / width;
}

void ADTable::Resize(uint16_t count, int32_t kind) {
    if (count == count_ && kind == kind_) {
        Clear();
        return;
    }
    shorts_.reset();
    longs_.reset();
    exts_.reset();
    embedded_.Resize(0);
    kind_ = kind;
    count_ = EntryWidth(kind) == 0 ? 0 : count;
    const std::size_t allocated = count_ == 0 ? 1 : count_;
    switch (kind_) {
    case kShortAds:
        shorts_.reset(new (std::nothrow) ShortAd[allocated]);
        break;
    case kLongAds:
        longs_.reset(new (std::nothrow) LongAd[allocated]);
        break;
    case kExtAds:
        exts_.reset(new (std::nothrow) ExtAd[allocated]);
        break;
    case kEmbeddedData:
        embedded_.Resize(count_);
        break;
    default:
        break;
    }
    Clear();
}

void ADTable::ResizeForLength(uint32_t bytes, int32_t kind) {
    const uint32_t count = CountForLength(bytes, kind);
    Resize(static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count), kind_);
}

ShortAd* ADTable::ShortAt(std::size_t i) {
    return shorts_ && i < count_ ? &shorts_[i] : nullptr;
}

LongAd* ADTable::LongAt(std::size_t i) {
    return longs_ && i < count_ ? &longs_[i] : nullptr;
}

ExtAd* ADTable::ExtAt(std::size_t i) {
    return exts_ && i < count_ ? &exts_[i] : nullptr;
}

const ShortAd* ADTable::ShortAt(std::size_t i) const {
    return shorts_ && i < count_ ? &shorts_[i] : nullptr;
}

const LongAd* ADTable::LongAt(std::size_t i) const {
    return longs_ && i < count_ ? &longs_[i] : nullptr;
}

const ExtAd* ADTable::ExtAt(std::size_t i) const {
    return exts_ && i < count_ ? &exts_[i] : nullptr;
}

void ADTable::Clear() {
    for (std::size_t i = 0; i < count_; ++i) {
        if (shorts_) shorts_[i].Clear();
        if (longs_) longs_[i].Clear();
        if (exts_) exts_[i].Clear();
    }
    embedded_.Zero();
}

void ADTable::Write(uint8_t* base) const {
    uint8_t* at = base + offset_;
    for (std::size_t i = 0; i < count_; ++i) {
        if (shorts_) shorts_[i].WriteAt(at + i * ShortAd::kWidth);
        if (longs_) longs_[i].WriteAt(at + i * LongAd::kWidth);
        if (exts_) exts_[i].WriteAt(at + i * ExtAd::kWidth);
    }
    if (kind_ == kEmbeddedData && embedded_.Allocated()) std::memcpy(at, embedded_.Data(), count_);
}

void ADTable::Read(const uint8_t* base) {
    const uint8_t* at = base + offset_;
    for (std::size_t i = 0; i < count_; ++i) {
        if (shorts_) shorts_[i].ReadAt(at + i * ShortAd::kWidth);
        if (longs_) longs_[i].ReadAt(at + i * LongAd::kWidth);
        if (exts_) exts_[i].ReadAt(at + i * ExtAd::kWidth);
    }
    if (kind_ == kEmbeddedData && embedded_.Allocated()) std::memcpy(embedded_.Data(), at, count_);
}

int32_t ADTable::Validate() const {
    if (count_ == 0) return 0;
    switch (kind_) {
    case kShortAds:
        return shorts_ ? 0 : 1;
    case kLongAds:
        if (!longs_) return 1;
        for (std::size_t i = 0; i < count_; ++i)
            if (longs_[i].Validate() != 0) return 1;
        return 0;
    case kExtAds:
        return exts_ ? 0 : 1;
    case kEmbeddedData:
        return embedded_.Allocated() ? 0 : 1;
    default:
        return 0;
    }
}

// ---- Helpers

bool SameBytes(const uint8_t* a, std::size_t lengthA, const uint8_t* b, std::size_t lengthB) {
    if (lengthA != lengthB) return false;
    return lengthA == 0 || std::memcmp(a, b, lengthA) == 0;
}

void DumpWideText(const std::u16string& text) {
    DebugPrintf("%s", WideToNarrow(text).c_str());
    DebugPrintf("(");
    for (char16_t unit : text) DebugPrintf("%x ", static_cast<unsigned>(unit));
    DebugPrintf(")");
}
