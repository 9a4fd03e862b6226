// Tagged UDF descriptors: tag checksum and CRC, and the layouts of the volume structure's descriptors.
#include "dvd/image/udf/UdfDescriptors.h"

#include <array>
#include <ctime>

#include "base/ByteOrder.h"
#include "dvd/vocabulary/UdfEntityIdentifiers.h"

using namespace byteorder;

namespace {

// Length of the descriptors with a fixed block layout. The logical volume and integrity
// descriptors calculate theirs from their tables instead, and the unallocated space descriptor has
// 24 bytes.
constexpr uint32_t kVolumeDescriptorLength = 512;

} // namespace

// Returns 0 for identifiers outside the two ranges. TaggedDescriptor::Read takes that 0 as "no
// expectation" and then accepts whatever identifier the tag holds.
uint16_t KnownTagIdentifier(uint16_t identifier) {
    if ((identifier >= kTagPrimaryVolume && identifier <= kTagLogicalVolumeIntegrity) ||
        (identifier >= kTagFileSet && identifier <= kTagPartitionIntegrity))
        return identifier;
    return 0;
}

uint16_t UdfCrc(const uint8_t* bytes, std::size_t length) {
    // The CRC of each byte value, the bits of the polynomial worked through once.
    static constexpr std::array<uint16_t, 256> kTable = [] {
        // Built at compile time, since the lambda initialises a constexpr object; no run-time
        // set-up or locking is involved.
        std::array<uint16_t, 256> table{};
        for (uint32_t value = 0; value < 256; ++value) {
            uint16_t crc = static_cast<uint16_t>(value << 8);
            // Shifts the high bit out first and applies the polynomial 0x1021 whenever that bit
            // was set. For the value 1 seven shifts lead to 0x8000, and the eighth drops the bit
            // and leaves 0x1021.
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
            table[value] = crc;
        }
        return table;
    }();
    // Starts at 0 and has no final inversion, so zero bytes of input give 0 and the single byte
    // 0x01 gives 0x1021. Another start value would make the CRCs of existing images fail.
    uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kTable[static_cast<uint8_t>((crc >> 8) ^ bytes[i])]);
    return crc;
}

// Sums the 16 tag bytes modulo 256, leaving out byte 4, where the sum itself is stored. That
// allows the same function to serve for writing and for checking.
uint8_t UdfTagChecksum(const uint8_t* tag) {
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4) sum += tag[i];
    return static_cast<uint8_t>(sum);
}

// ---- Tag

void DescriptorTag::WriteAt(uint8_t* at) const {
    // Stores the fields as they stand. The CRC and the checksum are not calculated here;
    // TaggedDescriptor::Write sees to that, in the order they need.
    PutLE16(at, identifier);
    PutLE16(at + 2, version);
    at[4] = checksum;
    at[5] = reserved;
    PutLE16(at + 6, serialNumber);
    PutLE16(at + 8, crc);
    PutLE16(at + 10, crcLength);
    PutLE32(at + 12, location);
}

// Overwrites all fields, the identifier too, and checks nothing. TaggedDescriptor::Read therefore
// notes the expected identifier before it calls this.
void DescriptorTag::ReadAt(const uint8_t* at) {
    identifier = GetLE16(at);
    version = GetLE16(at + 2);
    checksum = at[4];
    reserved = at[5];
    serialNumber = GetLE16(at + 6);
    crc = GetLE16(at + 8);
    crcLength = GetLE16(at + 10);
    location = GetLE32(at + 12);
}

// ---- Base

TaggedDescriptor::TaggedDescriptor(uint16_t identifier, uint32_t length) : length_(length) {
    // The defaults are not set here, because a base constructor cannot reach an override of the
    // derived class. The derived constructors call SetDefaults in their own bodies.
    tag_.identifier = identifier;
    SetDescriptorLength(length);
}

// Keeps the CRC length in step with the descriptor length: the CRC covers what follows the 16-byte
// tag, so 512 gives 496. Lengths below 16 give 0 instead of wrapping, as for the integrity
// descriptor, which starts with 0 until Layout runs.
void TaggedDescriptor::SetDescriptorLength(uint32_t length) {
    length_ = length;
    tag_.crcLength = static_cast<uint16_t>(length < 16 ? 0 : length - 16);
}

// The body goes first, then the tag, because the CRC is taken over the finished body bytes and the
// checksum over the finished tag. Bytes of the buffer beyond the descriptor stay untouched.
void TaggedDescriptor::Write(std::span<uint8_t> buffer, uint32_t tagLocation) {
    // An error sticks: after a failed read or write nothing is written until Reset or a successful
    // Read has set the status back to 0.
    if (status_ != 0) return;
    status_ = Validate();
    if (status_ != 0) return;
    // The CRC length can come from a tag that was read and need not match length_. The larger of
    // the two is required, so that neither the body nor the CRC runs past the buffer.
    const std::size_t needed = length_ > 16u + tag_.crcLength ? length_ : 16u + tag_.crcLength;
    if (buffer.size() < needed) {
        status_ = kUdfDoesNotFit;
        return;
    }
    uint8_t* at = buffer.data();
    WriteBody(at);
    tag_.location = tagLocation;
    tag_.crc = UdfCrc(at + 16, tag_.crcLength);
    // The tag is stored with a zero checksum first, then summed in its stored form, and byte 4 is
    // filled in last. This works because the sum leaves that byte out.
    tag_.checksum = 0;
    tag_.WriteAt(at);
    tag_.checksum = UdfTagChecksum(at);
    at[4] = tag_.checksum;
}

// Checks the checksum, the identifier, the CRC length and the CRC in turn before the body is read.
// Unlike Write it pays no heed to an earlier error but replaces the status on each path.
void TaggedDescriptor::Read(std::span<const uint8_t> buffer) {
    // Taken before ReadAt, which overwrites the identifier.
    const uint16_t expected = KnownTagIdentifier(tag_.identifier);
    if (buffer.size() < 16) {
        status_ = kUdfDoesNotFit;
        return;
    }
    const uint8_t* at = buffer.data();
    tag_.ReadAt(at);
    if (UdfTagChecksum(at) != tag_.checksum) {
        status_ = kUdfTagChecksum;
        // A tag with a bad checksum may hold any identifier, so the object's own is put back.
        tag_.identifier = expected;
        return;
    }
    if (expected != 0 && KnownTagIdentifier(tag_.identifier) != expected) {
        status_ = kUdfWrongIdentifier;
        // The object stays a descriptor of its own kind for a later read.
        tag_.identifier = expected;
        return;
    }
    // The length comes from the data, so it is compared with the buffer before UdfCrc uses it. A
    // CRC length of 496 needs a buffer of 512 bytes.
    if (16u + tag_.crcLength > buffer.size()) {
        status_ = kUdfDoesNotFit;
        return;
    }
    if (UdfCrc(at + 16, tag_.crcLength) != tag_.crc) {
        status_ = kUdfCrcMismatch;
        // The body fields still have their former values at this point, but the tag fields are
        // already those that were read.
        return;
    }
    const int32_t body = ReadBody(buffer);
    // An error of the layout takes precedence; Validate judges the fields only if the body could
    // be read.
    status_ = body != 0 ? body : Validate();
}

// Clears the error status, so that Write works again, and keeps the identifier, which says what
// kind of descriptor the object is. Clear has to run before SetDefaults, or it would wipe out the
// defaults.
void TaggedDescriptor::Reset() {
    status_ = 0;
    const uint16_t identifier = tag_.identifier;
    tag_ = DescriptorTag();
    tag_.identifier = identifier;
    Clear();
    SetDefaults();
}

// ---- Anchor

AnchorVolumeDesc::AnchorVolumeDesc() : TaggedDescriptor(kTagAnchor, kVolumeDescriptorLength) {
    SetDefaults();
}

void AnchorVolumeDesc::Clear() {
    mainSequence.Clear();
    reserveSequence.Clear();
}

void AnchorVolumeDesc::WriteBody(uint8_t* buffer) const {
    mainSequence.Write(buffer);
    reserveSequence.Write(buffer);
    // Covers bytes 32 to 511, so that nothing the caller's buffer held before ends up in the image
    // or in the CRC.
    ZeroBytes(32, 480).Write(buffer);
}

int32_t AnchorVolumeDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kVolumeDescriptorLength)) return kUdfDoesNotFit;
    // Each field knows its own offset, so the fields all receive the start of the descriptor. This
    // holds for the other bodies as well.
    mainSequence.Read(buffer.data());
    reserveSequence.Read(buffer.data());
    return 0;
}

// ---- Primary volume

PrimaryVolumeDesc::PrimaryVolumeDesc() : TaggedDescriptor(kTagPrimaryVolume, kVolumeDescriptorLength) {
    SetDefaults();
}

// Any field that fails gives the same code, so the status does not tell which one it was.
int32_t PrimaryVolumeDesc::Validate() const {
    return descriptorCharSet.Validate() != 0 || explanatoryCharSet.Validate() != 0 ||
                   applicationIdentifier.Validate() != 0 || implementationIdentifier.Validate() != 0
               ? kUdfMissingArray
               : 0;
}

void PrimaryVolumeDesc::Clear() {
    sequenceNumber.Clear();
    primaryNumber.Clear();
    volumeIdentifier.ClearText();
    volumeSequenceNumber.Clear();
    maximumVolumeSequenceNumber.Clear();
    interchangeLevel.Clear();
    maximumInterchangeLevel.Clear();
    characterSetList.Clear();
    maximumCharacterSetList.Clear();
    volumeSetIdentifier.ClearText();
    descriptorCharSet.Clear();
    explanatoryCharSet.Clear();
    volumeAbstract.Clear();
    volumeCopyrightNotice.Clear();
    applicationIdentifier.Clear();
    recordingTime.Clear();
    implementationIdentifier.Clear();
    implementationUse.Clear();
    predecessorLocation.Clear();
    flags.Clear();
}

void PrimaryVolumeDesc::SetDefaults() {
    volumeIdentifier.SetText(EncodedText{"empty", kNarrowEncoding});
    interchangeLevel.Set(3);
    maximumInterchangeLevel.Set(3);
    characterSetList.Set(1);
    maximumCharacterSetList.Set(1);
    // The time is that of construction or of the last Reset, not that of Write. Set the field
    // again if the moment of recording matters.
    recordingTime.SetFromTime(std::time(nullptr));
    flags.SetFlag(true);
    implementationIdentifier.marker.Set(0);
}

void PrimaryVolumeDesc::WriteBody(uint8_t* buffer) const {
    sequenceNumber.Write(buffer);
    primaryNumber.Write(buffer);
    volumeIdentifier.Write(buffer);
    volumeSequenceNumber.Write(buffer);
    maximumVolumeSequenceNumber.Write(buffer);
    interchangeLevel.Write(buffer);
    maximumInterchangeLevel.Write(buffer);
    characterSetList.Write(buffer);
    maximumCharacterSetList.Write(buffer);
    volumeSetIdentifier.Write(buffer);
    descriptorCharSet.Write(buffer);
    explanatoryCharSet.Write(buffer);
    volumeAbstract.Write(buffer);
    volumeCopyrightNotice.Write(buffer);
    applicationIdentifier.Write(buffer);
    recordingTime.Write(buffer);
    implementationIdentifier.Write(buffer);
    implementationUse.Write(buffer);
    predecessorLocation.Write(buffer);
    flags.Write(buffer);
    // 490 + 22 = 512: zeroes the rest of the block, which the CRC covers too.
    ZeroBytes(490, 22).Write(buffer);
}

int32_t PrimaryVolumeDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kVolumeDescriptorLength)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    // The character sets come first, out of their order in the block, because the two identifiers
    // below are decoded with the encoding found here. Reading them earlier would use the set of
    // the previous contents.
    descriptorCharSet.Read(at);
    explanatoryCharSet.Read(at);
    const int32_t encoding = TextEncodingUnder(descriptorCharSet);
    sequenceNumber.Read(at);
    primaryNumber.Read(at);
    volumeIdentifier.Read(at, encoding);
    volumeSequenceNumber.Read(at);
    maximumVolumeSequenceNumber.Read(at);
    interchangeLevel.Read(at);
    maximumInterchangeLevel.Read(at);
    characterSetList.Read(at);
    maximumCharacterSetList.Read(at);
    volumeSetIdentifier.Read(at, encoding);
    volumeAbstract.Read(at);
    volumeCopyrightNotice.Read(at);
    applicationIdentifier.Read(at);
    recordingTime.Read(at);
    implementationIdentifier.Read(at);
    implementationUse.Read(at);
    predecessorLocation.Read(at);
    flags.Read(at);
    return 0;
}

// ---- Implementation use, generic form

ImplementUseVolumeDesc::ImplementUseVolumeDesc()
    : TaggedDescriptor(kTagImplementationUse, kVolumeDescriptorLength) {
    SetDefaults();
}

// Runs in Write before any byte is stored and in Read after the body, so an object that fails here
// is not written, and a read that ends so reports the error.
int32_t ImplementUseVolumeDesc::Validate() const {
    return implementationIdentifier.Validate() != 0 || implementationUse.Validate() != 0 ? kUdfMissingArray
                                                                                         : 0;
}

void ImplementUseVolumeDesc::Clear() {
    sequenceNumber.Clear();
    implementationIdentifier.Clear();
    implementationUse.Clear();
}

void ImplementUseVolumeDesc::SetDefaults() {
    implementationIdentifier.marker.Set(0);
}

void ImplementUseVolumeDesc::WriteBody(uint8_t* buffer) const {
    sequenceNumber.Write(buffer);
    implementationIdentifier.Write(buffer);
    implementationUse.Write(buffer);
}

int32_t ImplementUseVolumeDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kVolumeDescriptorLength)) return kUdfDoesNotFit;
    sequenceNumber.Read(buffer.data());
    implementationIdentifier.Read(buffer.data());
    implementationUse.Read(buffer.data());
    return 0;
}

// ---- Logical volume information

OSTAVolumeDesc::OSTAVolumeDesc() : TaggedDescriptor(kTagImplementationUse, kVolumeDescriptorLength) {
    SetDefaults();
}

int32_t OSTAVolumeDesc::Validate() const {
    return implementationIdentifier.Validate() != 0 || lviCharSet.Validate() != 0 ||
                   implementationId.Validate() != 0 || implementationUse.Validate() != 0
               ? kUdfMissingArray
               : 0;
}

void OSTAVolumeDesc::Clear() {
    sequenceNumber.Clear();
    implementationIdentifier.Clear();
    lviCharSet.Clear();
    logicalVolumeIdentifier.ClearText();
    lvInfo1.ClearText();
    lvInfo2.ClearText();
    lvInfo3.ClearText();
    implementationId.Clear();
    implementationUse.Clear();
}

void OSTAVolumeDesc::SetDefaults() {
    // The tag identifier is the same as that of ImplementUseVolumeDesc, so the tag check cannot
    // tell the two apart; this entity identifier is what marks the logical volume information.
    implementationIdentifier.SetIdentifier(UdfEntityIdentifiers::kLVInfo.text);
    implementationId.marker.Set(0);
}

void OSTAVolumeDesc::WriteBody(uint8_t* buffer) const {
    sequenceNumber.Write(buffer);
    implementationIdentifier.Write(buffer);
    lviCharSet.Write(buffer);
    logicalVolumeIdentifier.Write(buffer);
    lvInfo1.Write(buffer);
    lvInfo2.Write(buffer);
    lvInfo3.Write(buffer);
    implementationId.Write(buffer);
    implementationUse.Write(buffer);
}

int32_t OSTAVolumeDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kVolumeDescriptorLength)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    // As in the primary volume, the character set has to be known before the four texts are
    // decoded.
    lviCharSet.Read(at);
    const int32_t encoding = TextEncodingUnder(lviCharSet);
    sequenceNumber.Read(at);
    // Stores whatever identifier the data holds, without comparing it with the default set in
    // SetDefaults.
    implementationIdentifier.Read(at);
    logicalVolumeIdentifier.Read(at, encoding);
    lvInfo1.Read(at, encoding);
    lvInfo2.Read(at, encoding);
    lvInfo3.Read(at, encoding);
    implementationId.Read(at);
    implementationUse.Read(at);
    return 0;
}

// ---- Partition

PartitionHdrDesc::PartitionHdrDesc(uint16_t offset) : offset_(offset) {}

// Has no tag, status or CRC of its own. Offsets count from `at`, and the zeroes from 40 on fill
// the header up to 128 bytes.
void PartitionHdrDesc::WriteAt(uint8_t* at) const {
    unallocatedSpaceTable.Write(at);
    unallocatedSpaceBitmap.Write(at);
    partitionIntegrityTable.Write(at);
    freedSpaceTable.Write(at);
    freedSpaceBitmap.Write(at);
    ZeroBytes(40, 88).Write(at);
}

// The caller must provide the whole header, as no length is passed. The reserved bytes are not
// kept: whatever they held, WriteAt stores zeroes there.
void PartitionHdrDesc::ReadAt(const uint8_t* at) {
    unallocatedSpaceTable.Read(at);
    unallocatedSpaceBitmap.Read(at);
    partitionIntegrityTable.Read(at);
    freedSpaceTable.Read(at);
    freedSpaceBitmap.Read(at);
}

void PartitionHdrDesc::Clear() {
    unallocatedSpaceTable.Clear();
    unallocatedSpaceBitmap.Clear();
    partitionIntegrityTable.Clear();
    freedSpaceTable.Clear();
    freedSpaceBitmap.Clear();
}

PartitionDesc::PartitionDesc() : TaggedDescriptor(kTagPartition, kVolumeDescriptorLength) {
    SetDefaults();
}

int32_t PartitionDesc::Validate() const {
    return contents.Validate() != 0 || implementationIdentifier.Validate() != 0 ||
                   implementationUse.Validate() != 0
               ? kUdfMissingArray
               : 0;
}

void PartitionDesc::Clear() {
    sequenceNumber.Clear();
    flags.Clear();
    partitionNumber.Clear();
    contents.Clear();
    contentsUse.Clear();
    accessType.Clear();
    startingLocation.Clear();
    length.Clear();
    implementationIdentifier.Clear();
    implementationUse.Clear();
}

// Reset calls this after Clear, so these values come back and replace any the caller had set,
// while the location, length and number stay cleared.
void PartitionDesc::SetDefaults() {
    flags.SetFlag(true);
    contents.SetIdentifier("+NSR02");
    accessType.Set(3);
    implementationIdentifier.marker.Set(0);
}

void PartitionDesc::WriteBody(uint8_t* buffer) const {
    sequenceNumber.Write(buffer);
    flags.Write(buffer);
    partitionNumber.Write(buffer);
    contents.Write(buffer);
    contentsUse.Write(buffer);
    accessType.Write(buffer);
    startingLocation.Write(buffer);
    length.Write(buffer);
    implementationIdentifier.Write(buffer);
    implementationUse.Write(buffer);
    // 356 + 156 = 512: the tail of the block is zeroed, as in the other descriptors of fixed
    // length.
    ZeroBytes(356, 156).Write(buffer);
}

int32_t PartitionDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kVolumeDescriptorLength)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    sequenceNumber.Read(at);
    flags.Read(at);
    partitionNumber.Read(at);
    contents.Read(at);
    contentsUse.Read(at);
    accessType.Read(at);
    startingLocation.Read(at);
    length.Read(at);
    implementationIdentifier.Read(at);
    implementationUse.Read(at);
    return 0;
}

// ---- Logical volume

namespace {
// Size of the fixed part. The partition maps follow directly, so this is both the offset of the
// first map and the shortest valid length.
constexpr uint32_t kMapsOffset = 440;
}

LogicalVolumeDesc::LogicalVolumeDesc(uint16_t count)
    : TaggedDescriptor(kTagLogicalVolume, kMapsOffset + PartitionMap1::kWidth * count),
      maps(static_cast<uint16_t>(kMapsOffset), count) {
    // The maps member already has its size here, because members are initialised before the
    // constructor's body. SetDefaults relies on that.
    SetDefaults();
}

// The array, its length in bytes, the map count and the descriptor length with its CRC length
// change together. Resizing `maps` alone would leave the recorded sizes wrong.
void LogicalVolumeDesc::ResizeMaps(uint16_t count) {
    maps.Resize(count);
    mapTableLength.Set(static_cast<uint32_t>(PartitionMap1::kWidth) * count);
    mapCount.Set(count);
    SetDescriptorLength(kMapsOffset + PartitionMap1::kWidth * count);
}

int32_t LogicalVolumeDesc::Validate() const {
    return descriptorCharSet.Validate() != 0 || domainIdentifier.Validate() != 0 ||
                   implementationIdentifier.Validate() != 0 || implementationUse.Validate() != 0 ||
                   maps.Validate() != 0
               ? kUdfMissingArray
               : 0;
}

void LogicalVolumeDesc::Clear() {
    sequenceNumber.Clear();
    descriptorCharSet.Clear();
    logicalVolumeIdentifier.ClearText();
    logicalBlockSize.Clear();
    domainIdentifier.Clear();
    fileSetLocation.Clear();
    mapTableLength.Clear();
    mapCount.Clear();
    implementationIdentifier.Clear();
    implementationUse.Clear();
    integritySequence.Clear();
    maps.Clear();
}

void LogicalVolumeDesc::SetDefaults() {
    // Both values are taken from the array, since Clear has just set the recorded ones back when
    // this runs in Reset.
    mapTableLength.Set(static_cast<uint32_t>(PartitionMap1::kWidth) * maps.Count());
    mapCount.Set(maps.Count());
    implementationIdentifier.marker.Set(0);
}

void LogicalVolumeDesc::WriteBody(uint8_t* buffer) const {
    sequenceNumber.Write(buffer);
    descriptorCharSet.Write(buffer);
    logicalVolumeIdentifier.Write(buffer);
    logicalBlockSize.Write(buffer);
    domainIdentifier.Write(buffer);
    fileSetLocation.Write(buffer);
    mapTableLength.Write(buffer);
    mapCount.Write(buffer);
    implementationIdentifier.Write(buffer);
    implementationUse.Write(buffer);
    integritySequence.Write(buffer);
    // There is no padding after the maps: the descriptor ends with the last one, as its length
    // says.
    maps.Write(buffer);
}

int32_t LogicalVolumeDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kMapsOffset)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    // The map count is taken straight from the bytes, so that it can be checked before any member
    // changes.
    const uint32_t count = GetLE32(at + 268);
    // The count must fit the 16 bits ResizeMaps accepts, and the maps must lie within the buffer.
    // Testing the range first keeps the product small, and a failure here leaves the fields as
    // they were.
    if (count > 0xFFFF ||
        !Fits(buffer, kMapsOffset + static_cast<std::size_t>(PartitionMap1::kWidth) * count))
        return kUdfDoesNotFit;
    descriptorCharSet.Read(at);
    sequenceNumber.Read(at);
    logicalVolumeIdentifier.Read(at, TextEncodingUnder(descriptorCharSet));
    logicalBlockSize.Read(at);
    domainIdentifier.Read(at);
    fileSetLocation.Read(at);
    implementationIdentifier.Read(at);
    implementationUse.Read(at);
    integritySequence.Read(at);
    // The array needs its size before maps.Read fills it. The two fields read next replace the
    // values calculated here, so the recorded table length is kept even if it differs. The CRC
    // length now follows from the map count and not from the tag read.
    ResizeMaps(static_cast<uint16_t>(count));
    mapTableLength.Read(at);
    mapCount.Read(at);
    maps.Read(at);
    return 0;
}

// ---- Unallocated space and terminating

UnallocatedSpaceDesc::UnallocatedSpaceDesc() : TaggedDescriptor(kTagUnallocatedSpace, 24) {
    SetDefaults();
}

void UnallocatedSpaceDesc::Clear() {
    sequenceNumber.Clear();
    allocationDescriptorCount.Clear();
}

void UnallocatedSpaceDesc::WriteBody(uint8_t* buffer) const {
    sequenceNumber.Write(buffer);
    allocationDescriptorCount.Write(buffer);
}

int32_t UnallocatedSpaceDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, 24)) return kUdfDoesNotFit;
    sequenceNumber.Read(buffer.data());
    // Takes over the number only; allocation descriptors that follow in the data are not read.
    allocationDescriptorCount.Read(buffer.data());
    return 0;
}

TerminatingDesc::TerminatingDesc() : TaggedDescriptor(kTagTerminating, kVolumeDescriptorLength) {
    SetDefaults();
}

void TerminatingDesc::WriteBody(uint8_t* buffer) const {
    // All that follows the tag is zero. The block is still written in full, so that its CRC covers
    // defined bytes.
    ZeroBytes(16, kVolumeDescriptorLength - 16).Write(buffer);
}

int32_t TerminatingDesc::ReadBody(std::span<const uint8_t> buffer) {
    // The contents of the body are not looked at; a block of sufficient length is accepted.
    return Fits(buffer, kVolumeDescriptorLength) ? 0 : kUdfDoesNotFit;
}

// ---- Logical volume integrity

namespace {

// Bytes of the implementation use from the implementation identifier to the maximum write revision.
constexpr uint32_t kIntegrityImplementationUse = 46;
// The 46 bytes before it and the four bytes of the extension's length field add up to 50.
constexpr uint32_t kIntegrityExtensionAt = 50; // from the tail

// ReadBody lets the marker byte announce an extension only for these two identifiers. For others
// the bytes after the fixed part are not interpreted.
bool KnownIntegrityImplementation(const std::string& identifier) {
    return identifier == UdfEntityIdentifiers::kOtherImplementation.text ||
           identifier == UdfEntityIdentifiers::kOwnImplementation.text;
}

} // namespace

LogicalVolumeIntegrityDesc::LogicalVolumeIntegrityDesc(uint16_t partitions, uint16_t extensionEntries)
    : TaggedDescriptor(kTagLogicalVolumeIntegrity, 0), freeSpaceTable(80, partitions),
      sizeTable(80, partitions),
      extension(static_cast<uint16_t>(kIntegrityExtensionAt), extensionEntries, kLongAds) {
    SetDefaults();
}

// Recalculates everything that depends on the table sizes and the marker: partition count,
// extension flag, implementation use length, descriptor length and CRC length. It must run after
// each change of these, which is why Resize and SetMarker end with it.
void LogicalVolumeIntegrityDesc::Layout() {
    partitionCount.Set(freeSpaceTable.Count());
    uint32_t implementationUse = kIntegrityImplementationUse;
    uint32_t length = TailOffset() + kIntegrityImplementationUse;
    withExtension_ = implementationIdentifier.marker.Get() == 0;
    // The extension adds its own width plus the four bytes of its length field to both lengths.
    // Without it the implementation use is just the fixed 46 bytes.
    if (withExtension_) {
        extensionLength.Set(extension.Width());
        implementationUse += 4 + extension.Width();
        length += 4 + extension.Width();
    }
    implementationUseLength.Set(implementationUse);
    SetDescriptorLength(length);
}

void LogicalVolumeIntegrityDesc::Resize(uint16_t partitions, uint16_t extensionEntries) {
    freeSpaceTable.Resize(partitions);
    sizeTable.Resize(partitions);
    extension.Resize(extensionEntries, kLongAds);
    Layout();
}

// Use this rather than setting the marker directly: the value 0 switches the extension on, and the
// flag and lengths have to follow.
void LogicalVolumeIntegrityDesc::SetMarker(uint8_t marker) {
    implementationIdentifier.marker.Set(marker);
    Layout();
}

int32_t LogicalVolumeIntegrityDesc::Validate() const {
    if (freeSpaceTable.Validate() != 0 || sizeTable.Validate() != 0 ||
        implementationIdentifier.Validate() != 0)
        return kUdfMissingArray;
    // An extension that is not going to be written cannot make the descriptor invalid.
    if (withExtension_ && extension.Validate() != 0) return kUdfMissingArray;
    return 0;
}

void LogicalVolumeIntegrityDesc::Clear() {
    recordingTime.Clear();
    integrityType.Clear();
    nextIntegrityExtent.Clear();
    uniqueId.Clear();
    contentsUseRest.Clear();
    implementationUseLength.Clear();
    freeSpaceTable.Clear();
    sizeTable.Clear();
    implementationIdentifier.Clear();
    fileCount.Clear();
    directoryCount.Clear();
    minimumReadRevision.Clear();
    minimumWriteRevision.Clear();
    maximumWriteRevision.Clear();
    extensionLength.Clear();
    extension.Clear();
}

void LogicalVolumeIntegrityDesc::SetDefaults() {
    recordingTime.SetFromTime(std::time(nullptr));
    integrityType.Set(0);
    // A marker other than 0 means that a new descriptor has no extension. Layout comes after it
    // because it reads the marker.
    implementationIdentifier.marker.Set(1);
    Layout();
}

void LogicalVolumeIntegrityDesc::WriteBody(uint8_t* buffer) const {
    recordingTime.Write(buffer);
    integrityType.Write(buffer);
    nextIntegrityExtent.Write(buffer);
    uniqueId.Write(buffer);
    contentsUseRest.Write(buffer);
    partitionCount.Write(buffer);
    implementationUseLength.Write(buffer);
    freeSpaceTable.Write(buffer);
    // The sizes follow the free space values, each with four bytes per partition. With two
    // partitions the free space takes 80 to 87 and the sizes 88 to 95.
    sizeTable.Write(buffer + 4u * freeSpaceTable.Count());
    // The position of the implementation use moves with the number of partitions, so its fields
    // hold offsets from this point, not from the start of the descriptor.
    uint8_t* tail = buffer + TailOffset();
    implementationIdentifier.Write(tail);
    fileCount.Write(tail);
    directoryCount.Write(tail);
    minimumReadRevision.Write(tail);
    minimumWriteRevision.Write(tail);
    maximumWriteRevision.Write(tail);
    if (withExtension_) {
        extensionLength.Write(tail);
        extension.Write(tail);
    }
}

int32_t LogicalVolumeIntegrityDesc::ReadBody(std::span<const uint8_t> buffer) {
    // The fixed part must be there before the partition count at byte 72 may be read.
    if (!Fits(buffer, 80)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    const uint32_t partitions = GetLE32(at + 72);
    // Eight bytes per partition, four in each table. One partition puts the tail at 88, and the
    // buffer must then hold at least 88 + 46 = 134 bytes.
    const std::size_t tailOffset = 80u + 8u * static_cast<std::size_t>(partitions);
    if (partitions > 0xFFFF || !Fits(buffer, tailOffset + kIntegrityImplementationUse)) return kUdfDoesNotFit;
    const uint8_t* tail = at + tailOffset;
    // The extension's length is checked before any table is resized.
    ImplRegID identifier(0);
    // Read into a local object, so that the member stays unchanged if one of the length checks
    // below fails.
    identifier.Read(tail);
    const bool known = KnownIntegrityImplementation(identifier.Identifier());
    const bool withExtension = known && identifier.marker.Get() == 0;
    uint32_t extensionBytes = 0;
    if (withExtension) {
        if (!Fits(buffer, tailOffset + kIntegrityExtensionAt)) return kUdfDoesNotFit;
        extensionBytes = GetLE32(tail + 46);
        // The recorded length is turned into entries, which must fit the 16-bit table size and lie
        // within the buffer.
        const uint32_t entries = ADTable::CountForLength(extensionBytes, kLongAds);
        if (entries > 0xFFFF || !Fits(buffer, tailOffset + kIntegrityExtensionAt +
                                                  static_cast<std::size_t>(entries) * LongAd::kWidth))
            return kUdfDoesNotFit;
    }
    // All length checks are passed at this point and no error is returned from here on, so a body
    // that does not fit leaves the former fields intact.
    recordingTime.Read(at);
    integrityType.Read(at);
    nextIntegrityExtent.Read(at);
    uniqueId.Read(at);
    contentsUseRest.Read(at);
    // The tables get their size before they are read. Resize of this class is not used, because
    // its call of Layout would judge by the marker still held from before.
    freeSpaceTable.Resize(static_cast<uint16_t>(partitions));
    sizeTable.Resize(static_cast<uint16_t>(partitions));
    freeSpaceTable.Read(at);
    sizeTable.Read(at + 4u * partitions);
    implementationIdentifier.Read(tail);
    fileCount.Read(tail);
    directoryCount.Read(tail);
    minimumReadRevision.Read(tail);
    minimumWriteRevision.Read(tail);
    maximumWriteRevision.Read(tail);
    if (withExtension) {
        extension.ResizeForLength(extensionBytes, kLongAds);
        extension.Read(tail);
    } else {
        // Gives the table a defined size of one entry instead of whatever an earlier read or
        // Resize left.
        extension.Resize(1, kLongAds);
    }
    // The layout read, not the one the marker alone would give: another implementation's marker byte
    // says nothing about an extension.
    partitionCount.Read(at);
    // Takes the recorded length as it is; Layout would replace it by a calculated one.
    implementationUseLength.Read(at);
    // Validate and WriteBody go by this flag, so a descriptor with an unknown identifier and
    // marker 0 is written back without an extension until Layout runs again.
    withExtension_ = withExtension;
    if (withExtension)
        extensionLength.Read(tail);
    else
        extensionLength.Set(0);
    // The same sum as in Layout, but built from what was read. It also replaces the CRC length
    // taken from the tag, so a later Write covers just the bytes that WriteBody stores.
    SetDescriptorLength(static_cast<uint32_t>(tailOffset + kIntegrityImplementationUse +
                                              (withExtension ? 4u + extension.Width() : 0u)));
    return 0;
}
