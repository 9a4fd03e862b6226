// Tagged UDF descriptors of the file structure (file set, file entry with its ICB tag, indirect entry,
// file identifier, extended attribute header) and the implementation-use extended attributes that the
// image records with files, with a reader of extended attribute headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/image/udf/UdfFields.h"

// Answer of a setter whose length is not a multiple of 4 or too small for the header and data.
inline constexpr int32_t kUdfBadAttributeLength = 706;

// File set descriptor (identifier 256, 512 bytes).
class FileSetDesc : public TaggedDescriptor {
public:
    FileSetDesc();
    class TimeStamp recordingTime {
        16
    };
    Uint16Field interchangeLevel{28};
    Uint16Field maximumInterchangeLevel{30};
    Uint32Field characterSetList{32};
    Uint32Field maximumCharacterSetList{36};
    Uint32Field fileSetNumber{40};
    Uint32Field fileSetDescriptorNumber{44};
    CharSpec logicalVolumeCharSet{48};
    Dstring logicalVolumeIdentifier{112, 128};
    CharSpec fileSetCharSet{240};
    Dstring fileSetIdentifier{304, 32};
    Dstring copyrightFileIdentifier{336, 32};
    Dstring abstractFileIdentifier{368, 32};
    LongAd rootDirectoryIcb{400};
    DomainRegID domainIdentifier{416};
    LongAd nextExtent{448};
    int32_t Validate() const override;
    void Clear() override;
    // Recorded now, levels 3/3, character set lists 1/1.
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// ICB flags (16-bit): allocation descriptor type (bits 0-2), flag bits 3-12 as one value, bits 13-15
// written as 0.
class IcbFlags : public BitGroup {
public:
    explicit IcbFlags(uint16_t offset);
    uint32_t AllocationType() const { return Get(0); }
    void SetAllocationType(uint32_t type) { Set(0, type); }
    // Bits 3-12 as a value shifted down by 3.
    uint32_t Flags() const { return Get(1); }
    void SetFlags(uint32_t flags) { Set(1, flags); }
    // Bits 13-15 are cleared whatever was read.
    void WriteAt(uint8_t* at) const;
    void Write(uint8_t* base) const { WriteAt(base + Offset()); }
};

// ICB tag (20 bytes) at offset 16 of file and indirect entries.
class IcbTag {
public:
    static constexpr uint16_t kWidth = 20;
    IcbTag(uint16_t offset, uint8_t fileType, uint32_t allocationType);
    Uint32Field priorDirectEntries{0};
    Uint16Field strategyType{4};
    Uint16Field strategyParameter{6};
    Uint16Field maximumEntries{8};
    Uint8Field fileType{11};
    LbAddr parentIcb{12};
    IcbFlags flags{18};
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
    // Strategy 4, maximum entries 1, the construction's file type and allocation type.
    void Clear();
    // The `ADTable` kind of the allocation type: 0-3, or -1 for types 4-7.
    int32_t AllocationKind() const;

private:
    uint16_t offset_;
    uint8_t defaultFileType_;
    uint32_t defaultAllocationType_;
};

// File entry (identifier 261) with c allocation descriptors of kind k: 176 + L_EA + L_AD bytes.
class FileEntry : public TaggedDescriptor {
public:
    FileEntry(uint16_t count, int32_t kind);
    IcbTag icbTag;
    Uint32Field uid{36};
    Uint32Field gid{40};
    BitGroup permissions;
    Uint16Field fileLinkCount{48};
    Uint8Field recordFormat{50};
    Uint8Field recordDisplayAttributes{51};
    Uint32Field recordLength{52};
    WordPair informationLength{56};
    WordPair logicalBlocksRecorded{64};
    class TimeStamp accessTime {
        72
    };
    class TimeStamp modificationTime {
        84
    };
    class TimeStamp attributeTime {
        96
    };
    Uint32Field checkpoint{108};
    LongAd extendedAttributeIcb{112};
    ImplRegID implementationIdentifier{128};
    WordPair uniqueId{160};
    Uint32Field extendedAttributesLength{168};    // L_EA
    Uint32Field allocationDescriptorsLength{172}; // L_AD
    Bytes extendedAttributes{176, 0};
    // Offsets count from 176 + L_EA.
    ADTable allocationDescriptors;

    // 0; 90 when the area does not fit in the block with the rest of the entry; 706 when the length is
    // not a multiple of 4. L_EA stays 0 on failure.
    int32_t SetExtendedAttributesLength(uint32_t blockSize, uint32_t length);
    // 0; 90 (and no descriptors) when the entry would not fit in the block.
    int32_t SetAllocationDescriptors(uint32_t blockSize, uint16_t count, int32_t kind);
    uint32_t AllocationDescriptorsOffset() const { return 176u + extendedAttributesLength.Get(); }

    int32_t Validate() const override;
    void Clear() override;
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;

private:
    void SetLength();
};

// Indirect entry (identifier 259, 52 bytes).
class IndirectEntry : public TaggedDescriptor {
public:
    IndirectEntry();
    IcbTag icbTag;
    LongAd indirectIcb{36};
    void Clear() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// File identifier descriptor (identifier 257): 38 + L_IU + L_FI bytes padded to a multiple of 4.
class FileIdentifierDesc : public TaggedDescriptor {
public:
    explicit FileIdentifierDesc(const EncodedText& identifier = EncodedText());
    Uint16Field fileVersionNumber{16};
    // Hidden bit 0, directory bit 1, deleted bit 2, parent bit 3; bits 4-7 written as 0.
    BitGroup characteristics;
    LongAd icb{20};
    Bytes implementationUse{38, 0};

    // Cut to 254 bytes; L_FI = byte count + 1 (the compression identifier), 0 for an empty text. A text
    // in recorded form (encoding 1) already holds its compression identifier: L_FI = its byte count.
    void SetFileIdentifier(const EncodedText& identifier);
    const EncodedText& GetFileIdentifier() const { return identifier_; }
    uint8_t IdentifierLength() const { return identifierLength_; }
    uint16_t ImplementationUseLength() const { return implementationUse.Width(); }

    int32_t Validate() const override { return implementationUse.Validate(); }
    void Clear() override;
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;

private:
    void SetLength();
    EncodedText identifier_;
    uint8_t identifierLength_ = 0;
};

// Extended attribute header descriptor (identifier 262, 24 bytes).
class ExtendedAttrHeaderDesc : public TaggedDescriptor {
public:
    ExtendedAttrHeaderDesc();
    Uint32Field implementationAttributesLocation{16};
    Uint32Field applicationAttributesLocation{20};
    void Clear() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Implementation-use extended attribute (type 2048): common header, implementation use length at 12,
// identifier at 16, header checksum (sum of bytes 0-47 modulo 65536) at 48, the kind's data at 50.
class ImplementationUseEA {
public:
    virtual ~ImplementationUseEA() = default;
    ImplementationUseEA(const ImplementationUseEA&) = delete;
    ImplementationUseEA& operator=(const ImplementationUseEA&) = delete;

    Uint32Field attributeType{0, 2048};
    Uint8Field attributeSubtype{4, 1};
    Uint32Field attributeLength{8};
    Uint32Field implementationUseLength{12};
    OSTARegID identifier{16};

    // Writes the attribute at the buffer's start; false (nothing written) when the buffer is shorter
    // than the attribute length.
    bool Write(std::span<uint8_t> buffer) const;
    // Writes only the 50 bytes of the header (common header, implementation use length, identifier,
    // checksum) at the buffer's start, whatever the attribute length; false (nothing written) when the
    // buffer is shorter than 50 bytes. For an attribute whose data follows from elsewhere.
    bool WriteHeader(std::span<uint8_t> buffer) const;
    // Bytes of the header `WriteHeader` writes.
    static constexpr uint32_t kHeaderBytes = 50;
    // 0, or 706 (length kept) below 50 + data width rounded up to 4 or not a multiple of 4.
    int32_t SetAttributeLength(uint32_t length);
    // 50 + data width rounded up to a multiple of 4.
    uint32_t MinimumLength() const;

protected:
    ImplementationUseEA(const char* name, uint32_t dataWidth);
    virtual void WriteData(uint8_t* attribute) const = 0;
};

class FreeEASpaceEA : public ImplementationUseEA {
public:
    // An attribute of total size s: s - 50 zero bytes of data (none when s <= 50).
    explicit FreeEASpaceEA(uint32_t size);

protected:
    void WriteData(uint8_t* attribute) const override;
};

class MacVolumeInfoEA : public ImplementationUseEA {
public:
    MacVolumeInfoEA();
    class TimeStamp lastModification {
        50
    };
    class TimeStamp lastBackup {
        62
    };
    Int32Table finderInformation{74, 8};

protected:
    void WriteData(uint8_t* attribute) const override;
};

// Finder information of a directory (frRect, frFlags, frLocation, frView).
struct UDFDInfo {
    std::array<uint16_t, 4> frRect{}; // top, left, bottom, right
    uint16_t frFlags = 0;
    std::array<uint16_t, 2> frLocation{};
    uint16_t frView = 0;
    void WriteAt(uint8_t* at) const;
};

struct UDFDXInfo {
    std::array<uint16_t, 2> frScroll{};
    uint32_t frOpenChain = 0;
    uint8_t frScript = 0;
    uint8_t frXFlags = 0;
    uint16_t frComment = 0;
    uint32_t frPutAway = 0;
    void WriteAt(uint8_t* at) const;
};

struct UDFFInfo {
    uint32_t fdType = 0;
    uint32_t fdCreator = 0;
    uint16_t fdFlags = 0;
    std::array<uint16_t, 2> fdLocation{};
    uint16_t fdFldr = 0;
    void WriteAt(uint8_t* at) const;
};

struct UDFFXInfo {
    uint16_t fdIconID = 0;
    uint8_t fdScript = 0;
    uint8_t fdXFlags = 0;
    uint16_t fdComment = 0;
    uint32_t fdPutAway = 0;
    void WriteAt(uint8_t* at) const;
};

// "*UDF Mac FinderInfo": directory form (88 bytes) or file form (96 bytes, with the resource fork
// lengths).
class MacFinderInfoEA : public ImplementationUseEA {
public:
    explicit MacFinderInfoEA(bool directory);
    bool IsDirectory() const { return directory_; }
    uint32_t parentDirectoryId = 0;
    UDFDInfo directoryInfo;
    UDFDXInfo directoryExtendedInfo;
    UDFFInfo fileInfo;
    UDFFXInfo fileExtendedInfo;
    uint32_t resourceForkDataLength = 0;
    uint32_t resourceForkAllocatedLength = 0;

protected:
    void WriteData(uint8_t* attribute) const override;

private:
    bool directory_;
};

// "*UDF Mac UniqueIDTable" for u maps, written as zeros.
class MacUniqueIDTableEA : public ImplementationUseEA {
public:
    explicit MacUniqueIDTableEA(uint32_t maps);
    uint32_t MapCount() const { return maps_; }

protected:
    void WriteData(uint8_t* attribute) const override;

private:
    uint32_t maps_;
};

// "*UDF Mac ResourceFork" for r bytes of fork data; only the header is written.
class MacResourceForkEA : public ImplementationUseEA {
public:
    explicit MacResourceForkEA(uint32_t forkBytes);

protected:
    void WriteData(uint8_t*) const override {}
};

// "*UDF DVD CGMS Info" (56 bytes).
class CgmsInfoEA : public ImplementationUseEA {
public:
    CgmsInfoEA();
    Uint8Field cgmsInformation{50};
    Uint8Field dataStructureType{51};
    Uint32Field protectionSystemInformation{52};
    // No value: 0; a value v: bit 7 and v's two low bits in bits 5-4.
    void SetCgms(std::optional<uint8_t> value);

protected:
    void WriteData(uint8_t* attribute) const override;
};

// Reads the header of one extended attribute of any type.
class EAHeaderReader {
public:
    Uint32Field attributeType{0};
    Uint8Field attributeSubtype{4};
    Uint32Field attributeLength{8};
    uint32_t length = 0; // the 32-bit length at 12 where the type has one, else 0
    ImplRegID identifier{16};
    uint16_t headerChecksum = 0;
    uint32_t fixedHeaderLength = 0;

    // Parses the attribute at the buffer's start; 90 (after clearing) when the buffer holds fewer than
    // the 12 bytes of the common header or the header the type declares.
    int32_t Parse(std::span<const uint8_t> buffer);
    // 1 when the identifier's array is missing; 706 when the attribute length is below the fixed header
    // length + the length at 12, rounded up to 4; else 0.
    int32_t Validate() const;
    void Clear();
};
