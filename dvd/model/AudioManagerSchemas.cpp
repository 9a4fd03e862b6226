// Descriptors of the generated schema classes: the DVD-Audio audio manager: its information block, title
// groups and titles.
#include "dvd/model/AudioManagerSchemas.h"

#include <iterator>

#include "dvd/model/StreamAttributeSchemas.h"
#include "dvd/model/TextDataSchemas.h"
#include "dvd/model/TitleSetSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Constant tables that tell the schema editors which children each kind of audio manager node may
// have. Each child row pairs a key with a kind and the schema of the child's own editor, so the
// schemas link into a tree from AMG through Group to ATT. Array rows also name the key of their
// elements; Tree rows pass null there.
constinit const SchemaChild kAMGChildren[] = {
    {&AMGKeys::AMGI, SchemaChildKind::Tree, &DravelCore::AMGIEditorBase::kSchema, nullptr},
    {&AMGKeys::AMGM_LU, SchemaChildKind::Array, &DravelCore::LUEditorBase::kSchema, &AMGKeys::AMGM_LUElement},
    {&AMGKeys::ATTG, SchemaChildKind::Array, &DravelCore::GroupEditorBase::kSchema, &AMGKeys::ATTGElement},
    {&AMGKeys::MenuStreamAttributes, SchemaChildKind::Tree, &DravelCore::StreamAttributesEditorBase::kSchema, nullptr},
    {&AMGKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &AMGKeys::TXTDT_LUElement},
};
constinit const SchemaChild kGroupChildren[] = {
    {&GroupKeys::ATT, SchemaChildKind::Array, &DravelCore::ATTEditorBase::kSchema, &GroupKeys::ATTElement},
};

} // namespace

// The children are given as a begin and end pointer into the table above. constinit demands
// compile-time initialization, so schemas in different source files can point at each other
// without depending on startup order.
constinit const SchemaClass AMGEditorBase::kSchema{"DravelCore::AMGEditorBase", &AMGKeys::kGroup,
    std::begin(kAMGChildren), std::end(kAMGChildren)};
// A null pair is an empty range: this node has fields but no child nodes.
constinit const SchemaClass AMGIEditorBase::kSchema{"DravelCore::AMGIEditorBase", &AMGIKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass GroupEditorBase::kSchema{"DravelCore::GroupEditorBase", &GroupKeys::kGroup,
    std::begin(kGroupChildren), std::end(kGroupChildren)};
constinit const SchemaClass ATTEditorBase::kSchema{"DravelCore::ATTEditorBase", &ATTKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
