// Descriptors of the generated schema classes: the motion-menu encoding parameters and the clips of an
// automated encode.
#include "dvd/model/EncodeClipSchemas.h"

#include <iterator>

// clang-format off
namespace DravelCore {

constinit const SchemaClass MMenuEncParmsEditorBase::kSchema{"DravelCore::MMenuEncParmsEditorBase", &MMenuEncParmsKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass EncodeClipEditorBase::kSchema{"DravelCore::EncodeClipEditorBase", &EncodeClipKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
