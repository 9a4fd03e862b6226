// Descriptors of the generated schema classes: the project root, its overview, to-do record and counters.
#include "dvd/model/ProjectRootSchemas.h"

#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/files/FrameCache.h"
#include "dvd/model/AudioManagerSchemas.h"
#include "dvd/model/AudioTitleSetSchemas.h"
#include "dvd/model/EditHistorySchemas.h"
#include "dvd/model/EncodeClipSchemas.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/FadeEffectSchemas.h"
#include "dvd/model/ProductionSchemas.h"
#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/RegisterBitFieldSchemas.h"
#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/model/TitleSetSchemas.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/model/VideoManagerSchemas.h"
#include "dvd/model/VolumeInfoSchemas.h"
#include "dvd/schemas/menu/MenuSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Describes the project root for schema-driven code, along with its overview, to-do record and
// counters. The root's table leads to the rest of the project: its rows point at descriptors
// defined in other source files, among them the program chains in the PGC array, which have tables
// of their own. Tree rows hold one node and no element key, while Array and Set rows add the key
// of their elements. The uniqueCounts row has a null descriptor, so code that follows a row must
// test that pointer first.
constinit const SchemaChild kDRChildren[] = {
    {&DRKeys::AMG, SchemaChildKind::Tree, &DravelCore::AMGEditorBase::kSchema, nullptr},
    {&DRKeys::AudioZone, SchemaChildKind::Tree, &DravelCore::AOSEditorBase::kSchema, nullptr},
    {&DRKeys::autoDVD, SchemaChildKind::Tree, &DravelCore::AutoDVDEditorBase::kSchema, nullptr},
    {&DRKeys::Cache, SchemaChildKind::Tree, &TesmarCacheBase::TesmarCacheEditorBase::kSchema, nullptr},
    {&DRKeys::cmdEditor, SchemaChildKind::Tree, &DravelCore::CMDEditorBase::kSchema, nullptr},
    {&DRKeys::DirectoryReference, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&DRKeys::Fades, SchemaChildKind::Set, &DravelCore::FadeEditorBase::kSchema, &DRKeys::FadesElement},
    {&DRKeys::FX, SchemaChildKind::Set, &DravelCore::FXEditorBase::kSchema, &DRKeys::FXElement},
    {&DRKeys::GlobalPalette, SchemaChildKind::Array, &MenuCore::HSLEditorBase::kSchema, &DRKeys::GlobalPaletteElement},
    {&DRKeys::History, SchemaChildKind::Tree, &DravelCore::HistoryEditorBase::kSchema, nullptr},
    {&DRKeys::Jacket_P, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
    {&DRKeys::MMenuEncParms, SchemaChildKind::Tree, &DravelCore::MMenuEncParmsEditorBase::kSchema, nullptr},
    {&DRKeys::overview, SchemaChildKind::Tree, &DravelCore::DROverviewEditorBase::kSchema, nullptr},
    {&DRKeys::Palette, SchemaChildKind::Tree, &DravelCore::PaletteEditorBase::kSchema, nullptr},
    {&DRKeys::PGC, SchemaChildKind::Array, &DravelCore::PGCEditorBase::kSchema, &DRKeys::PGCElement},
    {&DRKeys::RemoteCommand, SchemaChildKind::Tree, &DravelCore::RemoteCommandEditorBase::kSchema, nullptr},
    {&DRKeys::sessionFiles, SchemaChildKind::Set, &DravelCore::SFEditorBase::kSchema, &DRKeys::sessionFilesElement},
    {&DRKeys::SVCD, SchemaChildKind::Tree, &DravelCore::SVCDEditorBase::kSchema, nullptr},
    {&DRKeys::ToDo, SchemaChildKind::Tree, &DravelCore::ToDoEditorBase::kSchema, nullptr},
    {&DRKeys::TranscodeParams, SchemaChildKind::Tree, &DravelCore::TranscodeParamsEditorBase::kSchema, nullptr},
    {&DRKeys::uniqueCounts, SchemaChildKind::Tree, nullptr, nullptr},
    {&DRKeys::VMG, SchemaChildKind::Tree, &DravelCore::VMGEditorBase::kSchema, nullptr},
    {&DRKeys::volInfo, SchemaChildKind::Tree, &DravelCore::VolInfoEditorBase::kSchema, nullptr},
    {&DRKeys::VTS, SchemaChildKind::Array, &DravelCore::VTSEditorBase::kSchema, &DRKeys::VTSElement},
};
// The overview's only child comes from the menu schemas, so its descriptor lies in MenuCore and
// not in DravelCore.
constinit const SchemaChild kDROverviewChildren[] = {
    {&DROverviewKeys::Defaults, SchemaChildKind::Tree, &MenuCore::DefaultsEffectsEditorBase::kSchema, nullptr},
};

} // namespace

// The child range spans the 24 rows above. std::begin and std::end take the bounds from the array
// type, so rows can be added or removed without touching this line. A row's descriptor must have
// static storage, since its address has to be a constant for constinit to accept it.
constinit const SchemaClass DREditorBase::kSchema{"DravelCore::DREditorBase", &DRKeys::kGroup,
    std::begin(kDRChildren), std::end(kDRChildren)};
// Kept apart from the PGCOverview descriptor: both nodes hang under a key called overview, but
// they have different key groups and children.
constinit const SchemaClass DROverviewEditorBase::kSchema{"DravelCore::DROverviewEditorBase", &DROverviewKeys::kGroup,
    std::begin(kDROverviewChildren), std::end(kDROverviewChildren)};
// A null range marks a node without child rows; the to-do record consists of fields alone.
constinit const SchemaClass ToDoEditorBase::kSchema{"DravelCore::ToDoEditorBase", &ToDoKeys::kGroup, nullptr, nullptr};
// This descriptor is complete even though the root's uniqueCounts row does not point to it. Code
// gets at it by constructing uniqueCountsEditorBase, not by following kDRChildren.
constinit const SchemaClass uniqueCountsEditorBase::kSchema{"DravelCore::uniqueCountsEditorBase", &uniqueCountsKeys::kGroup, nullptr, nullptr};

} // namespace DravelCore
// clang-format on
