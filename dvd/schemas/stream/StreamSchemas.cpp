// Descriptors of the least forms of the stream schema classes that project nodes hold: session file, stream
// information, encoder parameters.
#include "dvd/schemas/stream/StreamSchemas.h"

#include "dvd/vocabulary/AudioEncoderKeys.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/StreamInfoKeys.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"

// clang-format off
namespace Stream {

constinit const SchemaClass SessionFileEditorBase::kSchema{"Stream::SessionFileEditorBase", &SessionFileKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass StreamInfoEditorBase::kSchema{"Stream::StreamInfoEditorBase", &StreamInfoKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass AudioEncParamsEditorBase::kSchema{"Stream::AudioEncParamsEditorBase", &AudioEncParamsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass MPVEPARAMEditorBase::kSchema{"Stream::MPVEPARAMEditorBase", &MPVEPARAMKeys::kGroup, nullptr, nullptr};

} // namespace Stream
// clang-format on
