// Descriptors of the alternate versions of a stream file.
#include "dvd/schemas/stream/AlternatesSchemas.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/vocabulary/AlternateEncodingKeys.h"

// clang-format off
namespace Stream {

namespace {

constinit const SchemaChild kAlternatesChildren[] = {
    {&AlternatesKeys::AlternatesArray, SchemaChildKind::Array, &altSchema::kSchema, &AlternatesKeys::AlternatesArrayElement},
};
constinit const SchemaChild kAltChildren[] = {
    {&altKeys::AlternateFile, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&altKeys::AudioEncodeParams, SchemaChildKind::Tree, &AudioEncParamsEditorBase::kSchema, nullptr},
    {&altKeys::MPEGEncodeParams, SchemaChildKind::Tree, &MPVEPARAMEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass AlternatesSchema::kSchema{"Stream::AlternatesEditorBase", &AlternatesKeys::kGroup,
    std::begin(kAlternatesChildren), std::end(kAlternatesChildren)};
constinit const SchemaClass altSchema::kSchema{"Stream::altEditorBase", &altKeys::kGroup,
    std::begin(kAltChildren), std::end(kAltChildren)};

} // namespace Stream
// clang-format on
