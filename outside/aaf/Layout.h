// The AAF file's layout over the compound file, as the writer and the reader share it: stored forms,
// the root's and the meta-model's local identifications, storage names and the file's signature.
#pragma once

#include "outside/aaf/Aaf.h"

#include <cstdint>
#include <string>

namespace aaf::detail {
class TypeDefinition;
} // namespace aaf::detail

namespace aaf::layout {

// How a property's value is stored: in the properties stream, or as the name of a storage or of an
// index stream holding it.
inline constexpr uint16_t kFormData = 0x0082;
inline constexpr uint16_t kFormDataStream = 0x0042;
inline constexpr uint16_t kFormStrong = 0x0022;
inline constexpr uint16_t kFormStrongVector = 0x0032;
inline constexpr uint16_t kFormStrongSet = 0x003A;
inline constexpr uint16_t kFormWeak = 0x0002;
inline constexpr uint16_t kFormWeakVector = 0x0012;
inline constexpr uint16_t kFormWeakSet = 0x001A;

// The first bytes of a properties stream: little-endian values, format version 32.
inline constexpr uint8_t kLittleEndian = 0x4C;
inline constexpr uint8_t kFormatVersion = 0x20;

// The root object's two properties, and the stream of the paths weak references name.
inline constexpr uint16_t kRootMetaDictionary = 0x0001;
inline constexpr uint16_t kRootHeader = 0x0002;
inline constexpr char16_t kPropertiesStream[] = u"properties";
inline constexpr char16_t kReferencedProperties[] = u"referenced properties";
inline constexpr char16_t kIndexSuffix[] = u" index";

// The meta-model's local identifications the layout itself uses.
inline constexpr uint16_t kClassDefinitions = 0x0003;
inline constexpr uint16_t kTypeDefinitions = 0x0004;
inline constexpr uint16_t kMetaIdentification = 0x0005;
inline constexpr uint16_t kMetaName = 0x0006;
inline constexpr uint16_t kMetaDescription = 0x0007;
inline constexpr uint16_t kParentClass = 0x0008;
inline constexpr uint16_t kProperties = 0x0009;
inline constexpr uint16_t kIsConcrete = 0x000A;
inline constexpr uint16_t kPropertyType = 0x000B;
inline constexpr uint16_t kIsOptional = 0x000C;
inline constexpr uint16_t kLocalIdentification = 0x000D;
inline constexpr uint16_t kIsUniqueIdentifier = 0x000E;
inline constexpr uint16_t kIntegerSize = 0x000F;
inline constexpr uint16_t kIntegerSigned = 0x0010;
inline constexpr uint16_t kStrongReferencedType = 0x0011;
inline constexpr uint16_t kWeakReferencedType = 0x0012;
inline constexpr uint16_t kEnumElementType = 0x0014;
inline constexpr uint16_t kEnumNames = 0x0015;
inline constexpr uint16_t kEnumValues = 0x0016;
inline constexpr uint16_t kFixedElementType = 0x0017;
inline constexpr uint16_t kFixedCount = 0x0018;
inline constexpr uint16_t kVariableElementType = 0x0019;
inline constexpr uint16_t kSetElementType = 0x001A;
inline constexpr uint16_t kStringElementType = 0x001B;
inline constexpr uint16_t kMemberTypes = 0x001C;
inline constexpr uint16_t kMemberNames = 0x001D;
inline constexpr uint16_t kRenamedType = 0x001E;
inline constexpr uint16_t kExtEnumNames = 0x001F;
inline constexpr uint16_t kExtEnumValues = 0x0020;
inline constexpr uint16_t kHeaderDictionary = 0x3B04;
inline constexpr uint16_t kDefinitionIdentification = 0x1B01;
inline constexpr uint16_t kDefinitionName = 0x1B02;
// Local identifications from here down are a file's own (dynamic) ones.
inline constexpr uint16_t kFirstDynamicPid = 0x8000;

// The root storage's class: an AAF file of structured storage with 4096-byte sectors.
inline constexpr AUID kSignature4K = {
    0x0D010201, 0x0200, 0x0000, {0x06, 0x0E, 0x2B, 0x34, 0x03, 0x02, 0x01, 0x01}};

// A storage's name for a property: "<name>-<local identification in hex>", the name's characters that
// a compound-file name cannot hold made '_' and the name cut so that `room` more units fit in 31.
std::u16string StorageName(const std::u16string& property, uint16_t pid, size_t room);
// "<hex>" of a number, lower case.
std::u16string Hex(uint32_t value);
// The stored form of a property of the type: a reference or a list of references by its kind, a
// stream as a data stream, anything else as data.
uint16_t StoredForm(const detail::TypeDefinition* type);

} // namespace aaf::layout
