// Descriptors of the generated schema classes: the transcode parameters and the unattended production
// settings of a project.
#include "dvd/model/ProductionSchemas.h"

#include <iterator>

#include "dvd/model/EncodeClipSchemas.h"
#include "dvd/schemas/stream/StreamSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

constinit const SchemaChild kTranscodeParamsChildren[] = {
    {&TranscodeParamsKeys::AudioEncodeParams, SchemaChildKind::Tree, &Stream::AudioEncParamsEditorBase::kSchema, nullptr},
    {&TranscodeParamsKeys::MPEGEncodeParams, SchemaChildKind::Tree, &Stream::MPVEPARAMEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kAutoDVDChildren[] = {
    {&AutoDVDKeys::encodeClips, SchemaChildKind::Array, &DravelCore::EncodeClipEditorBase::kSchema, &AutoDVDKeys::encodeClipsElement},
};

} // namespace

constinit const SchemaClass TranscodeParamsEditorBase::kSchema{"DravelCore::TranscodeParamsEditorBase", &TranscodeParamsKeys::kGroup,
    std::begin(kTranscodeParamsChildren), std::end(kTranscodeParamsChildren)};
constinit const SchemaClass AutoDVDEditorBase::kSchema{"DravelCore::AutoDVDEditorBase", &AutoDVDKeys::kGroup,
    std::begin(kAutoDVDChildren), std::end(kAutoDVDChildren)};

} // namespace DravelCore
// clang-format on
