// UDF file structure descriptors, implementation-use extended attributes and the attribute header reader.
#include "dvd/image/udf/UdfFileStructures.h"

#include <cstring>
#include <ctime>
#include <string>

#include "base/ByteOrder.h"
#include "dvd/vocabulary/UdfEntityIdentifiers.h"

using namespace byteorder;

namespace {

constexpr uint32_t kFileSetLength = 512;
constexpr uint32_t kFileEntryFixed = 176;
constexpr uint32_t kIdentifierFixed = 38;
constexpr uint32_t kAttributeHeader = ImplementationUseEA::kHeaderBytes;

uint32_t RoundUp4(uint64_t value) {
    const uint64_t rounded = (value + 3) & ~uint64_t{3};
    return rounded > 0xFFFFFFFFu ? 0xFFFFFFFCu : static_cast<uint32_t>(rounded);
}

// Names of the implementation-use attributes, rows of the shared identifier table.
const std::string& FreeEASpaceName() {
    return UdfEntityIdentifiers::kIdentifiers[0].text; // "*UDF FreeEASpace"
}
const std::string& CgmsInfoName() {
    return UdfEntityIdentifiers::kIdentifiers[1].text; // "*UDF DVD CGMS Info"
}
const std::string& MacVolumeInfoName() {
    return UdfEntityIdentifiers::kIdentifiers[4].text; // "*UDF Mac VolumeInfo"
}
const std::string& MacFinderInfoName() {
    return UdfEntityIdentifiers::kIdentifiers[5].text; // "*UDF Mac FinderInfo"
}
const std::string& MacUniqueIDTableName() {
    return UdfEntityIdentifiers::kIdentifiers[6].text; // "*UDF Mac UniqueIDTable"
}
const std::string& MacResourceForkName() {
    return UdfEntityIdentifiers::kIdentifiers[7].text; // "*UDF Mac ResourceFork"
}

} // namespace

// ---- File set

FileSetDesc::FileSetDesc() : TaggedDescriptor(kTagFileSet, kFileSetLength) {
    SetDefaults();
}

int32_t FileSetDesc::Validate() const {
    return logicalVolumeCharSet.Validate() != 0 || fileSetCharSet.Validate() != 0 ||
                   domainIdentifier.Validate() != 0
               ? kUdfMissingArray
               : 0;
}

void FileSetDesc::Clear() {
    recordingTime.Clear();
    interchangeLevel.Clear();
    maximumInterchangeLevel.Clear();
    characterSetList.Clear();
    maximumCharacterSetList.Clear();
    fileSetNumber.Clear();
    fileSetDescriptorNumber.Clear();
    logicalVolumeCharSet.Clear();
    logicalVolumeIdentifier.ClearText();
    fileSetCharSet.Clear();
    fileSetIdentifier.ClearText();
    copyrightFileIdentifier.ClearText();
    abstractFileIdentifier.ClearText();
    rootDirectoryIcb.Clear();
    domainIdentifier.Clear();
    nextExtent.Clear();
}

void FileSetDesc::SetDefaults() {
    recordingTime.SetFromTime(std::time(nullptr));
    interchangeLevel.Set(3);
    maximumInterchangeLevel.Set(3);
    characterSetList.Set(1);
    maximumCharacterSetList.Set(1);
}

void FileSetDesc::WriteBody(uint8_t* buffer) const {
    recordingTime.Write(buffer);
    interchangeLevel.Write(buffer);
    maximumInterchangeLevel.Write(buffer);
    characterSetList.Write(buffer);
    maximumCharacterSetList.Write(buffer);
    fileSetNumber.Write(buffer);
    fileSetDescriptorNumber.Write(buffer);
    logicalVolumeCharSet.Write(buffer);
    logicalVolumeIdentifier.Write(buffer);
    fileSetCharSet.Write(buffer);
    fileSetIdentifier.Write(buffer);
    copyrightFileIdentifier.Write(buffer);
    abstractFileIdentifier.Write(buffer);
    rootDirectoryIcb.Write(buffer);
    domainIdentifier.Write(buffer);
    nextExtent.Write(buffer);
    ZeroBytes(464, 48).Write(buffer);
}

int32_t FileSetDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kFileSetLength)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    logicalVolumeCharSet.Read(at);
    fileSetCharSet.Read(at);
    recordingTime.Read(at);
    interchangeLevel.Read(at);
    maximumInterchangeLevel.Read(at);
    characterSetList.Read(at);
    maximumCharacterSetList.Read(at);
    fileSetNumber.Read(at);
    fileSetDescriptorNumber.Read(at);
    logicalVolumeIdentifier.Read(at, TextEncodingUnder(logicalVolumeCharSet));
    const int32_t encoding = TextEncodingUnder(fileSetCharSet);
    fileSetIdentifier.Read(at, encoding);
    copyrightFileIdentifier.Read(at, encoding);
    abstractFileIdentifier.Read(at, encoding);
    rootDirectoryIcb.Read(at);
    domainIdentifier.Read(at);
    nextExtent.Read(at);
    return 0;
}

// ---- ICB tag

IcbFlags::IcbFlags(uint16_t offset)
    : BitGroup(offset, 2, {{0, 3, false, 0}, {3, 10, false, 0}, {13, 3, false, 0}}) {}

void IcbFlags::WriteAt(uint8_t* at) const {
    IcbFlags written = *this;
    written.Set(2, 0);
    written.BitGroup::WriteAt(at);
}

IcbTag::IcbTag(uint16_t offset, uint8_t fileType, uint32_t allocationType)
    : offset_(offset), defaultFileType_(fileType), defaultAllocationType_(allocationType) {
    Clear();
}

void IcbTag::WriteAt(uint8_t* at) const {
    priorDirectEntries.Write(at);
    strategyType.Write(at);
    strategyParameter.Write(at);
    maximumEntries.Write(at);
    at[10] = 0;
    fileType.Write(at);
    parentIcb.Write(at);
    flags.Write(at);
}

void IcbTag::ReadAt(const uint8_t* at) {
    priorDirectEntries.Read(at);
    strategyType.Read(at);
    strategyParameter.Read(at);
    maximumEntries.Read(at);
    fileType.Read(at);
    parentIcb.Read(at);
    flags.Read(at);
}

void IcbTag::Clear() {
    priorDirectEntries.Clear();
    strategyType.Set(4);
    strategyParameter.Clear();
    maximumEntries.Set(1);
    fileType.Set(defaultFileType_);
    parentIcb.Clear();
    flags.Clear();
    flags.SetAllocationType(defaultAllocationType_);
}

int32_t IcbTag::AllocationKind() const {
    const uint32_t type = flags.AllocationType();
    return type <= 3 ? static_cast<int32_t>(type) : -1;
}

// ---- File entry

FileEntry::FileEntry(uint16_t count, int32_t kind)
    : TaggedDescriptor(kTagFileEntry, kFileEntryFixed), icbTag(16, 0, static_cast<uint32_t>(kind) & 7u),
      permissions(44, 4, {{0, 15, false, 0}, {15, 17, false, 0}}),
      allocationDescriptors(static_cast<uint16_t>(kFileEntryFixed), count, kind) {
    SetDefaults();
}

void FileEntry::SetLength() {
    SetDescriptorLength(kFileEntryFixed + extendedAttributesLength.Get() + allocationDescriptorsLength.Get());
}

int32_t FileEntry::SetExtendedAttributesLength(uint32_t blockSize, uint32_t length) {
    extendedAttributesLength.Set(0);
    extendedAttributes.Resize(0);
    SetLength();
    if (length == 0) return 0;
    if (blockSize < DescriptorLength() || blockSize - DescriptorLength() < length) return kUdfDoesNotFit;
    if (length % 4 != 0) return kUdfBadAttributeLength;
    if (length > 0xFFFF) return kUdfDoesNotFit;
    extendedAttributesLength.Set(length);
    extendedAttributes.Resize(static_cast<uint16_t>(length));
    extendedAttributes.Clear();
    SetLength();
    return 0;
}

int32_t FileEntry::SetAllocationDescriptors(uint32_t blockSize, uint16_t count, int32_t kind) {
    icbTag.flags.SetAllocationType(static_cast<uint32_t>(kind) & 7u);
    allocationDescriptors.Resize(count, kind);
    allocationDescriptorsLength.Set(allocationDescriptors.Width());
    SetLength();
    if (blockSize < DescriptorLength()) {
        allocationDescriptors.Resize(0, kind);
        allocationDescriptorsLength.Set(0);
        SetLength();
        return kUdfDoesNotFit;
    }
    return 0;
}

int32_t FileEntry::Validate() const {
    return implementationIdentifier.Validate() != 0 || extendedAttributes.Validate() != 0 ||
                   allocationDescriptors.Validate() != 0
               ? kUdfMissingArray
               : 0;
}

void FileEntry::Clear() {
    icbTag.Clear();
    uid.Clear();
    gid.Clear();
    permissions.Clear();
    fileLinkCount.Clear();
    recordFormat.Clear();
    recordDisplayAttributes.Clear();
    recordLength.Clear();
    informationLength.Clear();
    logicalBlocksRecorded.Clear();
    accessTime.Clear();
    modificationTime.Clear();
    attributeTime.Clear();
    checkpoint.Clear();
    extendedAttributeIcb.Clear();
    implementationIdentifier.Clear();
    uniqueId.Clear();
    extendedAttributes.Clear();
    allocationDescriptors.Clear();
}

void FileEntry::SetDefaults() {
    fileLinkCount.Set(0);
    recordFormat.Set(0);
    recordDisplayAttributes.Set(0);
    recordLength.Set(0);
    checkpoint.Set(1);
    implementationIdentifier.marker.Set(0);
    uniqueId.SetUint64(0);
    allocationDescriptorsLength.Set(allocationDescriptors.Width());
    SetLength();
}

void FileEntry::WriteBody(uint8_t* buffer) const {
    icbTag.Write(buffer);
    uid.Write(buffer);
    gid.Write(buffer);
    permissions.Write(buffer);
    fileLinkCount.Write(buffer);
    recordFormat.Write(buffer);
    recordDisplayAttributes.Write(buffer);
    recordLength.Write(buffer);
    informationLength.Write(buffer);
    logicalBlocksRecorded.Write(buffer);
    accessTime.Write(buffer);
    modificationTime.Write(buffer);
    attributeTime.Write(buffer);
    checkpoint.Write(buffer);
    extendedAttributeIcb.Write(buffer);
    implementationIdentifier.Write(buffer);
    uniqueId.Write(buffer);
    extendedAttributesLength.Write(buffer);
    allocationDescriptorsLength.Write(buffer);
    extendedAttributes.Write(buffer);
    allocationDescriptors.Write(buffer + extendedAttributesLength.Get());
}

int32_t FileEntry::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kFileEntryFixed)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    const uint32_t eaLength = GetLE32(at + 168);
    const uint32_t adLength = GetLE32(at + 172);
    if (eaLength > 0xFFFF || adLength > buffer.size() ||
        !Fits(buffer, static_cast<std::size_t>(kFileEntryFixed) + eaLength + adLength))
        return kUdfDoesNotFit;
    icbTag.Read(at);
    uid.Read(at);
    gid.Read(at);
    permissions.Read(at);
    fileLinkCount.Read(at);
    recordFormat.Read(at);
    recordDisplayAttributes.Read(at);
    recordLength.Read(at);
    informationLength.Read(at);
    logicalBlocksRecorded.Read(at);
    accessTime.Read(at);
    modificationTime.Read(at);
    attributeTime.Read(at);
    checkpoint.Read(at);
    extendedAttributeIcb.Read(at);
    implementationIdentifier.Read(at);
    uniqueId.Read(at);
    extendedAttributesLength.Read(at);
    allocationDescriptorsLength.Read(at);
    extendedAttributes.Resize(static_cast<uint16_t>(eaLength));
    extendedAttributes.Read(at);
    // Types 4-7 give an empty table (an unknown kind holds nothing).
    const int32_t kind = icbTag.AllocationKind() >= 0 ? icbTag.AllocationKind() : static_cast<int32_t>(4);
    const uint32_t count = ADTable::CountForLength(adLength, kind);
    allocationDescriptors.Resize(static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count), kind);
    allocationDescriptors.Read(at + eaLength);
    SetLength();
    return 0;
}

// ---- Indirect entry

IndirectEntry::IndirectEntry() : TaggedDescriptor(kTagIndirectEntry, 52), icbTag(16, 3, 0) {
    SetDefaults();
}

void IndirectEntry::Clear() {
    icbTag.Clear();
    indirectIcb.Clear();
}

void IndirectEntry::WriteBody(uint8_t* buffer) const {
    icbTag.Write(buffer);
    indirectIcb.Write(buffer);
}

int32_t IndirectEntry::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, 52)) return kUdfDoesNotFit;
    icbTag.Read(buffer.data());
    indirectIcb.Read(buffer.data());
    return 0;
}

// ---- File identifier

FileIdentifierDesc::FileIdentifierDesc(const EncodedText& identifier)
    : TaggedDescriptor(kTagFileIdentifier, kIdentifierFixed),
      characteristics(18, 1, {{0, 1, false, 0}, {1, 1, false, 0}, {2, 1, false, 0}, {3, 1, false, 0}}) {
    SetDefaults();
    SetFileIdentifier(identifier);
}

void FileIdentifierDesc::SetLength() {
    const uint32_t used = kIdentifierFixed + implementationUse.Width() + identifierLength_;
    SetDescriptorLength(RoundUp4(used));
}

void FileIdentifierDesc::SetFileIdentifier(const EncodedText& identifier) {
    identifier_ = identifier;
    if (identifier_.encoding == kRecordedEncoding) {
        if (identifier_.bytes.size() > 255) identifier_.bytes.resize(255);
        identifierLength_ = static_cast<uint8_t>(identifier_.bytes.size());
    } else {
        if (identifier_.bytes.size() > 254) identifier_.bytes.resize(254);
        identifierLength_ =
            identifier_.bytes.empty() ? 0 : static_cast<uint8_t>(identifier_.bytes.size() + 1);
    }
    SetLength();
}

void FileIdentifierDesc::Clear() {
    fileVersionNumber.Clear();
    characteristics.Clear();
    icb.Clear();
    implementationUse.Resize(0);
    identifier_ = EncodedText();
    identifierLength_ = 0;
    SetLength();
}

void FileIdentifierDesc::SetDefaults() {
    fileVersionNumber.Set(1);
    implementationUse.Resize(0);
    icb.length.SetType(0);
    SetLength();
}

void FileIdentifierDesc::WriteBody(uint8_t* buffer) const {
    fileVersionNumber.Write(buffer);
    characteristics.Write(buffer);
    buffer[18] &= 0x0F; // bits 4-7 are always 0
    buffer[19] = identifierLength_;
    icb.Write(buffer);
    PutLE16(buffer + 36, implementationUse.Width());
    implementationUse.Write(buffer);
    if (identifierLength_ == 0) return;
    uint8_t* at = buffer + kIdentifierFixed + implementationUse.Width();
    const std::string& bytes = identifier_.bytes;
    if (identifier_.encoding == kRecordedEncoding) {
        std::memcpy(at, bytes.data(), identifierLength_);
    } else if (identifier_.encoding == kWideEncoding) {
        at[0] = 16;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            at[1 + i] = static_cast<uint8_t>(bytes[i + 1]);
            at[2 + i] = static_cast<uint8_t>(bytes[i]);
        }
    } else {
        at[0] = 8;
        std::memcpy(at + 1, bytes.data(), bytes.size());
    }
    const uint32_t end = kIdentifierFixed + implementationUse.Width() + identifierLength_;
    std::memset(buffer + end, 0, DescriptorLength() - end);
}

int32_t FileIdentifierDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, kIdentifierFixed)) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    const uint8_t identifierLength = at[19];
    const uint16_t useLength = GetLE16(at + 36);
    if (!Fits(buffer, static_cast<std::size_t>(kIdentifierFixed) + useLength + identifierLength))
        return kUdfDoesNotFit;
    fileVersionNumber.Read(at);
    characteristics.Read(at);
    icb.Read(at);
    implementationUse.Resize(useLength);
    implementationUse.Read(at);
    identifier_.bytes.assign(reinterpret_cast<const char*>(at + kIdentifierFixed + useLength),
                             identifierLength);
    identifier_.encoding = kRecordedEncoding;
    identifierLength_ = identifierLength;
    SetLength();
    return 0;
}

// ---- Extended attribute header descriptor

ExtendedAttrHeaderDesc::ExtendedAttrHeaderDesc() : TaggedDescriptor(kTagExtendedAttributeHeader, 24) {
    SetDefaults();
}

void ExtendedAttrHeaderDesc::Clear() {
    implementationAttributesLocation.Clear();
    applicationAttributesLocation.Clear();
}

void ExtendedAttrHeaderDesc::WriteBody(uint8_t* buffer) const {
    implementationAttributesLocation.Write(buffer);
    applicationAttributesLocation.Write(buffer);
}

int32_t ExtendedAttrHeaderDesc::ReadBody(std::span<const uint8_t> buffer) {
    if (!Fits(buffer, 24)) return kUdfDoesNotFit;
    implementationAttributesLocation.Read(buffer.data());
    applicationAttributesLocation.Read(buffer.data());
    return 0;
}

// ---- Implementation-use extended attributes

ImplementationUseEA::ImplementationUseEA(const char* name, uint32_t dataWidth) {
    identifier.SetIdentifier(name);
    implementationUseLength.Set(2 + dataWidth);
    attributeLength.Set(MinimumLength());
}

uint32_t ImplementationUseEA::MinimumLength() const {
    return RoundUp4(uint64_t{kAttributeHeader} + implementationUseLength.Get() - 2);
}

int32_t ImplementationUseEA::SetAttributeLength(uint32_t length) {
    if (length < MinimumLength() || length % 4 != 0) return kUdfBadAttributeLength;
    attributeLength.Set(length);
    return 0;
}

bool ImplementationUseEA::Write(std::span<uint8_t> buffer) const {
    if (buffer.size() < attributeLength.Get() || !WriteHeader(buffer)) return false;
    WriteData(buffer.data());
    return true;
}

bool ImplementationUseEA::WriteHeader(std::span<uint8_t> buffer) const {
    if (buffer.size() < kAttributeHeader) return false;
    uint8_t* at = buffer.data();
    attributeType.Write(at);
    attributeSubtype.Write(at);
    std::memset(at + 5, 0, 3);
    attributeLength.Write(at);
    implementationUseLength.Write(at);
    identifier.Write(at);
    uint32_t sum = 0;
    for (int i = 0; i < 48; ++i) sum += at[i];
    PutLE16(at + 48, sum & 0xFFFF);
    return true;
}

FreeEASpaceEA::FreeEASpaceEA(uint32_t size)
    : ImplementationUseEA(FreeEASpaceName().c_str(), size > kAttributeHeader ? size - kAttributeHeader : 0) {}

void FreeEASpaceEA::WriteData(uint8_t* attribute) const {
    std::memset(attribute + kAttributeHeader, 0, implementationUseLength.Get() - 2);
}

MacVolumeInfoEA::MacVolumeInfoEA() : ImplementationUseEA(MacVolumeInfoName().c_str(), 56) {}

void MacVolumeInfoEA::WriteData(uint8_t* attribute) const {
    lastModification.Write(attribute);
    lastBackup.Write(attribute);
    finderInformation.Write(attribute);
}

void UDFDInfo::WriteAt(uint8_t* at) const {
    for (int i = 0; i < 4; ++i) PutLE16(at + 2 * i, frRect[i]);
    PutLE16(at + 8, frFlags);
    PutLE16(at + 10, frLocation[0]);
    PutLE16(at + 12, frLocation[1]);
    PutLE16(at + 14, frView);
}

void UDFDXInfo::WriteAt(uint8_t* at) const {
    PutLE16(at, frScroll[0]);
    PutLE16(at + 2, frScroll[1]);
    PutLE32(at + 4, frOpenChain);
    at[8] = frScript;
    at[9] = frXFlags;
    PutLE16(at + 10, frComment);
    PutLE32(at + 12, frPutAway);
}

void UDFFInfo::WriteAt(uint8_t* at) const {
    PutLE32(at, fdType);
    PutLE32(at + 4, fdCreator);
    PutLE16(at + 8, fdFlags);
    PutLE16(at + 10, fdLocation[0]);
    PutLE16(at + 12, fdLocation[1]);
    PutLE16(at + 14, fdFldr);
}

void UDFFXInfo::WriteAt(uint8_t* at) const {
    PutLE16(at, fdIconID);
    std::memset(at + 2, 0, 6);
    at[8] = fdScript;
    at[9] = fdXFlags;
    PutLE16(at + 10, fdComment);
    PutLE32(at + 12, fdPutAway);
}

MacFinderInfoEA::MacFinderInfoEA(bool directory)
    : ImplementationUseEA(MacFinderInfoName().c_str(), directory ? 38 : 46), directory_(directory) {}

void MacFinderInfoEA::WriteData(uint8_t* attribute) const {
    std::memset(attribute + 50, 0, 2);
    PutLE32(attribute + 52, parentDirectoryId);
    if (directory_) {
        directoryInfo.WriteAt(attribute + 56);
        directoryExtendedInfo.WriteAt(attribute + 72);
        return;
    }
    fileInfo.WriteAt(attribute + 56);
    fileExtendedInfo.WriteAt(attribute + 72);
    PutLE32(attribute + 88, resourceForkDataLength);
    PutLE32(attribute + 92, resourceForkAllocatedLength);
}

MacUniqueIDTableEA::MacUniqueIDTableEA(uint32_t maps)
    : ImplementationUseEA(
          MacUniqueIDTableName().c_str(),
          static_cast<uint32_t>(6 + 8 * static_cast<uint64_t>(maps > 0x1FFFFFF0u ? 0x1FFFFFF0u : maps))),
      maps_(maps > 0x1FFFFFF0u ? 0x1FFFFFF0u : maps) {}

void MacUniqueIDTableEA::WriteData(uint8_t* attribute) const {
    std::memset(attribute + 50, 0, 2);
    PutLE32(attribute + 52, maps_);
    std::memset(attribute + 56, 0, 8 * static_cast<std::size_t>(maps_));
}

MacResourceForkEA::MacResourceForkEA(uint32_t forkBytes)
    : ImplementationUseEA(MacResourceForkName().c_str(), forkBytes) {}

CgmsInfoEA::CgmsInfoEA() : ImplementationUseEA(CgmsInfoName().c_str(), 6) {}

void CgmsInfoEA::SetCgms(std::optional<uint8_t> value) {
    cgmsInformation.Set(value ? static_cast<uint8_t>(0x80 | ((*value & 3) << 4)) : 0);
}

void CgmsInfoEA::WriteData(uint8_t* attribute) const {
    cgmsInformation.Write(attribute);
    dataStructureType.Write(attribute);
    protectionSystemInformation.Write(attribute);
}

// ---- Attribute header reader

namespace {

bool KnownAttributeType(uint32_t type) {
    return type == 1 || type == 3 || type == 5 || type == 6 || type == 12 || type == 2048 || type == 65536;
}

} // namespace

void EAHeaderReader::Clear() {
    attributeType.Clear();
    attributeSubtype.Clear();
    attributeLength.Clear();
    length = 0;
    identifier.Clear();
    headerChecksum = 0;
    fixedHeaderLength = 0;
}

int32_t EAHeaderReader::Parse(std::span<const uint8_t> buffer) {
    Clear();
    if (buffer.size() < 12) return kUdfDoesNotFit;
    const uint8_t* at = buffer.data();
    const uint32_t type = GetLE32(at);
    const bool implementation = type == 2048 || type == 65536;
    const std::size_t needed = implementation ? 50 : (KnownAttributeType(type) && type != 3 ? 16 : 12);
    if (buffer.size() < needed) return kUdfDoesNotFit;
    attributeType.Read(at);
    attributeSubtype.Read(at);
    attributeLength.Read(at);
    if (KnownAttributeType(type) && type != 3) length = GetLE32(at + 12);
    if (implementation) {
        identifier.Read(at);
        headerChecksum = GetLE16(at + 48);
    }
    switch (type) {
    case 1:
        fixedHeaderLength = 17;
        break;
    case 3:
        fixedHeaderLength = 18;
        break;
    case 5:
    case 6:
        fixedHeaderLength = 20;
        break;
    case 12:
        fixedHeaderLength = 24;
        break;
    case 2048:
    case 65536:
        fixedHeaderLength = 48;
        break;
    default:
        fixedHeaderLength = attributeLength.Get();
        break;
    }
    return 0;
}

int32_t EAHeaderReader::Validate() const {
    if (identifier.Validate() != 0) return kUdfMissingArray;
    if (attributeLength.Get() < RoundUp4(uint64_t{fixedHeaderLength} + length)) return kUdfBadAttributeLength;
    return 0;
}
