// Descriptors of the generated schema classes: the video manager, its overview, parental levels and manager
// information.
#include "dvd/model/VideoManagerSchemas.h"

#include <iterator>

#include "dvd/model/StreamAttributeSchemas.h"
#include "dvd/model/TextDataSchemas.h"
#include "dvd/model/TitleSetSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Each row ties a child key to its storage kind, the schema class found beneath it and, for the
// list kinds, the key of an element. Tree rows have no element, hence the null. In the Array and
// ArrayOfArrays rows the class describes an element, not the list itself. The kind has to agree
// with the getter in the header: Tree children are fetched with GetChildTree, the others with
// GetChildContainer.
constinit const SchemaChild kVMGChildren[] = {
    {&VMGKeys::MenuStreamAttributes, SchemaChildKind::Tree, &DravelCore::StreamAttributesEditorBase::kSchema, nullptr},
    {&VMGKeys::overview, SchemaChildKind::Tree, &DravelCore::VMGOverviewEditorBase::kSchema, nullptr},
    {&VMGKeys::PTL_MAI, SchemaChildKind::ArrayOfArrays, &DravelCore::PTLLevelEditorBase::kSchema, &VMGKeys::PTL_MAIElement},
    {&VMGKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &VMGKeys::TXTDT_LUElement},
    {&VMGKeys::VMGI, SchemaChildKind::Tree, &DravelCore::VMGIEditorBase::kSchema, nullptr},
    {&VMGKeys::VMGM_LU, SchemaChildKind::Array, &DravelCore::LUEditorBase::kSchema, &VMGKeys::VMGM_LUElement},
};

} // namespace

// The two pointers form a half-open range, so a row added to the table is picked up without a
// count to adjust. constinit makes the compiler refuse a descriptor that needs run-time
// initialization, so static initializers in other files can rely on it.
constinit const SchemaClass VMGEditorBase::kSchema{"DravelCore::VMGEditorBase", &VMGKeys::kGroup,
    std::begin(kVMGChildren), std::end(kVMGChildren)};
// Null for both ends is an empty child range. The string array parentalCountries gets no row, as
// it is read element by element and not as a child node.
constinit const SchemaClass VMGOverviewEditorBase::kSchema{"DravelCore::VMGOverviewEditorBase", &VMGOverviewKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass PTLLevelEditorBase::kSchema{"DravelCore::PTLLevelEditorBase", &PTLLevelKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass VMGIEditorBase::kSchema{"DravelCore::VMGIEditorBase", &VMGIKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
