// Tagged UDF descriptors: the descriptor tag with its checksum and CRC, and the descriptors of the
// volume structure (anchor, primary volume, implementation use, partition, logical volume, unallocated
// space, terminating, logical volume integrity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dvd/image/udf/UdfFields.h"

// Status codes of a descriptor; the classes throw nothing.
inline constexpr int32_t kUdfGood = 0;
inline constexpr int32_t kUdfMissingArray = 1;    // an owned array could not be allocated
inline constexpr int32_t kUdfTagChecksum = 4;     // tag checksum mismatch
inline constexpr int32_t kUdfCrcMismatch = 7;     // descriptor CRC mismatch
inline constexpr int32_t kUdfWrongIdentifier = 8; // the tag names another descriptor kind
inline constexpr int32_t kUdfDoesNotFit = 90;     // an area does not fit into the block

// Tag identifiers.
enum UdfTagIdentifier : uint16_t {
    kTagPrimaryVolume = 1,
    kTagAnchor = 2,
    kTagVolumePointer = 3,
    kTagImplementationUse = 4,
    kTagPartition = 5,
    kTagLogicalVolume = 6,
    kTagUnallocatedSpace = 7,
    kTagTerminating = 8,
    kTagLogicalVolumeIntegrity = 9,
    kTagFileSet = 256,
    kTagFileIdentifier = 257,
    kTagAllocationExtent = 258,
    kTagIndirectEntry = 259,
    kTagTerminalEntry = 260,
    kTagFileEntry = 261,
    kTagExtendedAttributeHeader = 262,
    kTagUnallocatedSpaceEntry = 263,
    kTagSpaceBitmap = 264,
    kTagPartitionIntegrity = 265,
};

// The identifier itself when it is one of the known tag identifiers, else 0.
uint16_t KnownTagIdentifier(uint16_t identifier);

// CRC-16 of the descriptors: polynomial 0x1021, initial value 0, most significant bit first, no final
// inversion.
uint16_t UdfCrc(const uint8_t* bytes, std::size_t length);

// Sum modulo 256 of tag bytes 0-3 and 5-15 (16 bytes at `tag`).
uint8_t UdfTagChecksum(const uint8_t* tag);

// The 16-byte descriptor tag at offset 0 of every descriptor.
struct DescriptorTag {
    uint16_t identifier = 0;
    uint16_t version = 2;
    uint8_t checksum = 0;
    uint8_t reserved = 0;
    uint16_t serialNumber = 0;
    uint16_t crc = 0;
    uint16_t crcLength = 0;
    uint32_t location = 0;

    void WriteAt(uint8_t* at) const;
    void ReadAt(const uint8_t* at);
};

// Base of every descriptor: the tag, the descriptor's length and a status (0 good, else one of the
// codes above). Once the status is not 0, `Write` writes nothing until `Reset`.
class TaggedDescriptor {
public:
    // Tag with version 2 and CRC length from the length.
    TaggedDescriptor(uint16_t identifier, uint32_t length);
    TaggedDescriptor(const TaggedDescriptor&) = delete;
    TaggedDescriptor& operator=(const TaggedDescriptor&) = delete;
    virtual ~TaggedDescriptor() = default;

    // 1 when an owned array is missing, else 0.
    virtual int32_t Validate() const { return 0; }
    // Numbers to 0, texts empty, character sets CS0, identifiers and tables reset.
    virtual void Clear() {}
    virtual void SetDefaults() {}

    // Length of the descriptor; CRC length = length - 16 (0 below 16).
    void SetDescriptorLength(uint32_t length);
    uint32_t DescriptorLength() const { return length_; }

    // Serialises into the caller's zero-filled buffer, which must hold the descriptor (else status 90
    // and nothing is written): body, tag with `tagLocation`, CRC over the CRC length, checksum.
    // Does nothing when the status is not 0 or `Validate` fails (the status then says why).
    void Write(std::span<uint8_t> buffer, uint32_t tagLocation);
    // Parses and checks one block read from a medium; the result is the status. A block too short
    // for the tag, a CRC length or a count whose area does not fit in the block gives 90 before
    // anything is allocated or read.
    void Read(std::span<const uint8_t> buffer);
    // The status when it is not 0, otherwise `Validate`().
    int32_t GetStatus() const { return status_ != 0 ? status_ : Validate(); }
    // Status 0, tag back to version 2 with everything but the identifier 0, then `Clear` and
    // `SetDefaults`. The length is kept, the CRC length is 0 until `SetDescriptorLength`.
    void Reset();

    DescriptorTag& Tag() { return tag_; }
    const DescriptorTag& Tag() const { return tag_; }

protected:
    virtual void WriteBody(uint8_t* buffer) const { (void)buffer; }
    // Reads the body from a block whose tag was checked; answers 0, or 90 when an area the body
    // declares does not fit in the block (nothing is read or allocated then).
    virtual int32_t ReadBody(std::span<const uint8_t> buffer) {
        (void)buffer;
        return 0;
    }
    // True when the block holds `bytes` from its start.
    static bool Fits(std::span<const uint8_t> buffer, std::size_t bytes) { return buffer.size() >= bytes; }

private:
    DescriptorTag tag_;
    uint32_t length_;
    int32_t status_ = 0;
};

// Anchor volume descriptor pointer (identifier 2, 512 bytes).
class AnchorVolumeDesc : public TaggedDescriptor {
public:
    AnchorVolumeDesc();
    WordPair mainSequence{16};    // length in bytes, first sector
    WordPair reserveSequence{24}; // length in bytes, first sector
    void Clear() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Primary volume descriptor (identifier 1, 512 bytes).
class PrimaryVolumeDesc : public TaggedDescriptor {
public:
    PrimaryVolumeDesc();
    Uint32Field sequenceNumber{16};
    Uint32Field primaryNumber{20};
    Dstring volumeIdentifier{24, 32};
    Uint16Field volumeSequenceNumber{56};
    Uint16Field maximumVolumeSequenceNumber{58};
    Uint16Field interchangeLevel{60};
    Uint16Field maximumInterchangeLevel{62};
    Uint32Field characterSetList{64};
    Uint32Field maximumCharacterSetList{68};
    Dstring volumeSetIdentifier{72, 128};
    CharSpec descriptorCharSet{200};
    CharSpec explanatoryCharSet{264};
    WordPair volumeAbstract{328};
    WordPair volumeCopyrightNotice{336};
    RegID applicationIdentifier{344};
    class TimeStamp recordingTime {
        376
    };
    ImplRegID implementationIdentifier{388};
    Bytes implementationUse{420, 64};
    Uint32Field predecessorLocation{484};
    FlagWord16 flags{488};

    int32_t Validate() const override;
    void Clear() override;
    // Volume identifier "empty", levels 3/3, character set lists 1/1, recorded now, flag bit 0 set,
    // marker byte 0.
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Implementation use volume descriptor in its generic form (identifier 4, 512 bytes); only parsed.
class ImplementUseVolumeDesc : public TaggedDescriptor {
public:
    ImplementUseVolumeDesc();
    Uint32Field sequenceNumber{16};
    ImplRegID implementationIdentifier{20};
    Bytes implementationUse{52, 460};
    int32_t Validate() const override;
    void Clear() override;
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Implementation use volume descriptor with the logical volume information (identifier 4, 512 bytes).
class OSTAVolumeDesc : public TaggedDescriptor {
public:
    OSTAVolumeDesc();
    Uint32Field sequenceNumber{16};
    OSTARegID implementationIdentifier{20};
    CharSpec lviCharSet{52};
    Dstring logicalVolumeIdentifier{116, 128};
    Dstring lvInfo1{244, 36};
    Dstring lvInfo2{280, 36};
    Dstring lvInfo3{316, 36};
    ImplRegID implementationId{352};
    Bytes implementationUse{384, 128};
    int32_t Validate() const override;
    void Clear() override;
    // Identifier "*UDF LV Info", marker byte 0.
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Partition header (128 bytes): five short allocation descriptors, then 88 zero bytes.
class PartitionHdrDesc : public stringable {
public:
    static constexpr uint16_t kWidth = 128;
    explicit PartitionHdrDesc(uint16_t offset);
    ShortAd unallocatedSpaceTable{0};
    ShortAd unallocatedSpaceBitmap{8};
    ShortAd partitionIntegrityTable{16};
    ShortAd freedSpaceTable{24};
    ShortAd freedSpaceBitmap{32};
    void Write(uint8_t* base) const { WriteAt(base + offset_); }
    void Read(const uint8_t* base) { ReadAt(base + offset_); }
    void WriteAt(uint8_t* at) const override;
    void ReadAt(const uint8_t* at);
    void Clear();

protected:
    uint16_t FieldWidth() const override { return kWidth; }

private:
    uint16_t offset_;
};

// Partition descriptor (identifier 5, 512 bytes).
class PartitionDesc : public TaggedDescriptor {
public:
    PartitionDesc();
    Uint32Field sequenceNumber{16};
    FlagWord16 flags{20};
    Uint16Field partitionNumber{22};
    RegID contents{24};
    PartitionHdrDesc contentsUse{56};
    Uint32Field accessType{184};
    Uint32Field startingLocation{188};
    Uint32Field length{192};
    ImplRegID implementationIdentifier{196};
    Bytes implementationUse{228, 128};
    int32_t Validate() const override;
    void Clear() override;
    // Allocation flag, "+NSR02", access type 3, marker byte 0.
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Logical volume descriptor (identifier 6) with m type 1 partition maps: 440 + 6m bytes.
class LogicalVolumeDesc : public TaggedDescriptor {
public:
    explicit LogicalVolumeDesc(uint16_t mapCount);
    Uint32Field sequenceNumber{16};
    CharSpec descriptorCharSet{20};
    Dstring logicalVolumeIdentifier{84, 128};
    Uint32Field logicalBlockSize{212};
    DomainRegID domainIdentifier{216};
    LongAd fileSetLocation{248};
    Uint32Field mapTableLength{264};
    Uint32Field mapCount{268};
    ImplRegID implementationIdentifier{272};
    Bytes implementationUse{304, 128};
    WordPair integritySequence{432};
    PartMapTable maps;
    // m maps with their length fields and the descriptor length.
    void ResizeMaps(uint16_t count);
    int32_t Validate() const override;
    void Clear() override;
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Unallocated space descriptor (identifier 7): sequence number and number of allocation descriptors,
// none held: 24 bytes, CRC length 8.
class UnallocatedSpaceDesc : public TaggedDescriptor {
public:
    UnallocatedSpaceDesc();
    Uint32Field sequenceNumber{16};
    Uint32Field allocationDescriptorCount{20};
    void Clear() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Terminating descriptor (identifier 8, 512 bytes, body zero).
class TerminatingDesc : public TaggedDescriptor {
public:
    TerminatingDesc();

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;
};

// Logical volume integrity descriptor (identifier 9) for n partitions. With the implementation
// identifier's marker byte 1 (the default) it ends after the maximum write revision (126 + 8n bytes);
// with marker 0 an extension length and k long allocation descriptors follow. A descriptor read keeps
// the layout it was read with (an extension only after this implementation's identifier and marker 0).
class LogicalVolumeIntegrityDesc : public TaggedDescriptor {
public:
    LogicalVolumeIntegrityDesc(uint16_t partitionCount, uint16_t extensionCount);
    class TimeStamp recordingTime {
        16
    };
    Uint32Field integrityType{28}; // 0 open, 1 close
    WordPair nextIntegrityExtent{32};
    WordPair uniqueId{40}; // 64-bit
    Bytes contentsUseRest{48, 24};
    Uint32Field partitionCount{72};
    Uint32Field implementationUseLength{76};
    Uint32Table freeSpaceTable; // at 80
    Uint32Table sizeTable;      // at 80 + 4n
    // The fields after the tables; their offsets count from 80 + 8n (`TailOffset`).
    ImplRegID implementationIdentifier{0};
    Uint32Field fileCount{32};
    Uint32Field directoryCount{36};
    Uint16Field minimumReadRevision{40};
    Uint16Field minimumWriteRevision{42};
    Uint16Field maximumWriteRevision{44};
    Uint32Field extensionLength{46}; // only with marker byte 0
    ADTable extension;               // long allocation descriptors at 50; only with marker byte 0
    uint32_t TailOffset() const { return 80u + 8u * freeSpaceTable.Count(); }

    // n partitions and k extension entries: offsets, counts, lengths.
    void Resize(uint16_t partitions, uint16_t extensionEntries);
    // Sets the marker byte and lays the descriptor out again.
    void SetMarker(uint8_t marker);
    int32_t Validate() const override;
    void Clear() override;
    // Recorded now, open, marker byte 1.
    void SetDefaults() override;

protected:
    void WriteBody(uint8_t* buffer) const override;
    int32_t ReadBody(std::span<const uint8_t> buffer) override;

private:
    void Layout();
    bool withExtension_ = false; // the extension length and table are part of the descriptor
};
