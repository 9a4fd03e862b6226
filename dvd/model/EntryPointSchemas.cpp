// Descriptors of the generated schema classes: entry points, remote commands, part-of-title text data and the
// asset palette.
#include "dvd/model/EntryPointSchemas.h"

#include <iterator>

#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/TextDataSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Each row holds the child's key, its kind, the schema of the child or of the array's elements,
// and the element key, which is null for a Tree row because a single child has no elements. The
// accessors in the header follow the kinds: GetChildContainer for Array rows and GetChildTree for
// Tree rows, so a change of kind must be made in both places.
constinit const SchemaChild kEntryPointChildren[] = {
    {&EntryPointKeys::CellCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &EntryPointKeys::CellCommandElement},
    {&EntryPointKeys::RemoteCommand, SchemaChildKind::Tree, &DravelCore::RemoteCommandEditorBase::kSchema, nullptr},
    {&EntryPointKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &EntryPointKeys::TXTDT_LUElement},
    {&EntryPointKeys::TXTDT_PTT, SchemaChildKind::Tree, &DravelCore::TXTDT_PTTEditorBase::kSchema, nullptr},
};
// The rows share the command schema and differ only in their keys, so a command is described the
// same way whichever list holds it.
constinit const SchemaChild kRemoteCommandChildren[] = {
    {&RemoteCommandKeys::AngleCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &RemoteCommandKeys::AngleCommandElement},
    {&RemoteCommandKeys::AudioCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &RemoteCommandKeys::AudioCommandElement},
    {&RemoteCommandKeys::ChapterCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &RemoteCommandKeys::ChapterCommandElement},
    {&RemoteCommandKeys::RootCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &RemoteCommandKeys::RootCommandElement},
    {&RemoteCommandKeys::SubtitleCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &RemoteCommandKeys::SubtitleCommandElement},
    {&RemoteCommandKeys::TitleCommand, SchemaChildKind::Array, &DravelCore::CommandEditorBase::kSchema, &RemoteCommandKeys::TitleCommandElement},
};
// The same element schema as the TXTDT_LU row of the entry point, but under this group's own keys.
constinit const SchemaChild kTXTDT_PTTChildren[] = {
    {&TXTDT_PTTKeys::TXTDT_LU, SchemaChildKind::Array, &DravelCore::TextDataEditorBase::kSchema, &TXTDT_PTTKeys::TXTDT_LUElement},
};
constinit const SchemaChild kPaletteChildren[] = {
    {&PaletteKeys::PaletteEntry, SchemaChildKind::Tree, &DravelCore::PaletteEntryEditorBase::kSchema, nullptr},
};
// The table is recursive: the elements of Entries are palette entries again, so groups can nest to
// any depth. Only the address of the schema is taken, which is why it can be named here before its
// definition below.
constinit const SchemaChild kPaletteEntryChildren[] = {
    {&PaletteEntryKeys::Entries, SchemaChildKind::Array, &DravelCore::PaletteEntryEditorBase::kSchema, &PaletteEntryKeys::EntriesElement},
};

} // namespace

// The children are passed as a half-open range, so a row added to the table is picked up with no
// count to update. constinit makes the compiler reject an initialiser that would have to run at
// start-up, so the descriptor is ready before any dynamic initialisation, whatever the order of
// the source files.
constinit const SchemaClass EntryPointEditorBase::kSchema{"DravelCore::EntryPointEditorBase", &EntryPointKeys::kGroup,
    std::begin(kEntryPointChildren), std::end(kEntryPointChildren)};
constinit const SchemaClass RemoteCommandEditorBase::kSchema{"DravelCore::RemoteCommandEditorBase", &RemoteCommandKeys::kGroup,
    std::begin(kRemoteCommandChildren), std::end(kRemoteCommandChildren)};
constinit const SchemaClass TXTDT_PTTEditorBase::kSchema{"DravelCore::TXTDT_PTTEditorBase", &TXTDT_PTTKeys::kGroup,
    std::begin(kTXTDT_PTTChildren), std::end(kTXTDT_PTTChildren)};
constinit const SchemaClass PaletteEditorBase::kSchema{"DravelCore::PaletteEditorBase", &PaletteKeys::kGroup,
    std::begin(kPaletteChildren), std::end(kPaletteChildren)};
// Closes the loop with kPaletteEntryChildren, whose row points back to this descriptor.
constinit const SchemaClass PaletteEntryEditorBase::kSchema{"DravelCore::PaletteEntryEditorBase", &PaletteEntryKeys::kGroup,
    std::begin(kPaletteEntryChildren), std::end(kPaletteEntryChildren)};

} // namespace DravelCore
// clang-format on
