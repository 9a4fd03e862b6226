// The list of every schema class of the project model.
#include "dvd/model/SchemaList.h"

#include <iterator>

#include "dvd/model/AudioManagerSchemas.h"
#include "dvd/model/AudioStillVideoSchemas.h"
#include "dvd/model/AudioTitleSetSchemas.h"
#include "dvd/model/ButtonActionSchemas.h"
#include "dvd/model/EditHistorySchemas.h"
#include "dvd/model/EncodeClipSchemas.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/FadeEffectSchemas.h"
#include "dvd/model/ProductionSchemas.h"
#include "dvd/model/ProgramChainControlSchemas.h"
#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/ProjectRootSchemas.h"
#include "dvd/model/RegisterBitFieldSchemas.h"
#include "dvd/model/SlideTransitionSchemas.h"
#include "dvd/model/StreamAttributeSchemas.h"
#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/model/SvcdTrackListSchemas.h"
#include "dvd/model/TextDataSchemas.h"
#include "dvd/model/TitleSetSchemas.h"
#include "dvd/model/TrackOverlaySchemas.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/model/VideoManagerSchemas.h"
#include "dvd/model/VolumeInfoSchemas.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/schemas/stream/StreamSchemas.h"

namespace {

// clang-format off
constinit const SchemaClass* const kAllProjectSchemas[] = {
    &DravelCore::DREditorBase::kSchema,
    &DravelCore::DROverviewEditorBase::kSchema,
    &DravelCore::ToDoEditorBase::kSchema,
    &DravelCore::uniqueCountsEditorBase::kSchema,
    &DravelCore::TrackEditorBase::kSchema,
    &DravelCore::AudioChannelEditorBase::kSchema,
    &DravelCore::TrackOverviewEditorBase::kSchema,
    &DravelCore::SegmentEditorBase::kSchema,
    &DravelCore::SegmentOverviewEditorBase::kSchema,
    &DravelCore::StreamRefEditorBase::kSchema,
    &DravelCore::SFEditorBase::kSchema,
    &DravelCore::VolInfoEditorBase::kSchema,
    &DravelCore::PrimaryVolumeDescriptorEditorBase::kSchema,
    &DravelCore::LayerBreakEditorBase::kSchema,
    &DravelCore::EntryPointEditorBase::kSchema,
    &DravelCore::RemoteCommandEditorBase::kSchema,
    &DravelCore::TXTDT_PTTEditorBase::kSchema,
    &DravelCore::PaletteEditorBase::kSchema,
    &DravelCore::PaletteEntryEditorBase::kSchema,
    &DravelCore::PGCEditorBase::kSchema,
    &DravelCore::PGCOverviewEditorBase::kSchema,
    &DravelCore::CommandEditorBase::kSchema,
    &DravelCore::ComponentsEditorBase::kSchema,
    &DravelCore::VTSEditorBase::kSchema,
    &DravelCore::VTSMEditorBase::kSchema,
    &DravelCore::LUEditorBase::kSchema,
    &DravelCore::SRPEditorBase::kSchema,
    &DravelCore::TTEditorBase::kSchema,
    &DravelCore::TT_PB_TYEditorBase::kSchema,
    &DravelCore::TranscodeParamsEditorBase::kSchema,
    &DravelCore::AutoDVDEditorBase::kSchema,
    &DravelCore::SVCDEditorBase::kSchema,
    &DravelCore::SearchSectorsEditorBase::kSchema,
    &DravelCore::TracksSectorsEditorBase::kSchema,
    &DravelCore::EndListEditorBase::kSchema,
    &DravelCore::ListIDEditorBase::kSchema,
    &DravelCore::SVCDSPItemEditorBase::kSchema,
    &DravelCore::VSTEditorBase::kSchema,
    &DravelCore::VMGEditorBase::kSchema,
    &DravelCore::VMGOverviewEditorBase::kSchema,
    &DravelCore::PTLLevelEditorBase::kSchema,
    &DravelCore::VMGIEditorBase::kSchema,
    &DravelCore::TextDataEditorBase::kSchema,
    &DravelCore::TextDataSRPEditorBase::kSchema,
    &DravelCore::AMGEditorBase::kSchema,
    &DravelCore::AMGIEditorBase::kSchema,
    &DravelCore::GroupEditorBase::kSchema,
    &DravelCore::ATTEditorBase::kSchema,
    &DravelCore::CMDEditorBase::kSchema,
    &DravelCore::GPRMBitFieldEditorBase::kSchema,
    &DravelCore::StreamAttributesEditorBase::kSchema,
    &DravelCore::AudioSPUAttributeEditorBase::kSchema,
    &DravelCore::StreamAttributeEditorBase::kSchema,
    &DravelCore::VideoEditorBase::kSchema,
    &DravelCore::AOSEditorBase::kSchema,
    &DravelCore::ATSEditorBase::kSchema,
    &DravelCore::AOBEditorBase::kSchema,
    &DravelCore::ATrackEditorBase::kSchema,
    &DravelCore::IndexEditorBase::kSchema,
    &DravelCore::DownMixMatrixEditorBase::kSchema,
    &DravelCore::APGCEditorBase::kSchema,
    &DravelCore::APGEditorBase::kSchema,
    &DravelCore::DListEditorBase::kSchema,
    &DravelCore::ASVSEditorBase::kSchema,
    &DravelCore::SPPaletteEntryEditorBase::kSchema,
    &DravelCore::ASVUEditorBase::kSchema,
    &DravelCore::ASVEditorBase::kSchema,
    &DravelCore::ASVStreamEditorBase::kSchema,
    &DravelCore::HistoryEditorBase::kSchema,
    &DravelCore::ScriptEditedEditorBase::kSchema,
    &DravelCore::FadeEditorBase::kSchema,
    &DravelCore::FXEditorBase::kSchema,
    &DravelCore::ParamSetEditorBase::kSchema,
    &DravelCore::psBoolEditorBase::kSchema,
    &DravelCore::psDoubleEditorBase::kSchema,
    &DravelCore::psLongEditorBase::kSchema,
    &DravelCore::psStringEditorBase::kSchema,
    &DravelCore::psUInt32EditorBase::kSchema,
    &DravelCore::TLTransitionEditorBase::kSchema,
    &DravelCore::TLFontEditorBase::kSchema,
    &DravelCore::FontInfoEditorBase::kSchema,
    &DravelCore::FontRectEditorBase::kSchema,
    &DravelCore::FontScaleEditorBase::kSchema,
    &DravelCore::TLEffectEditorBase::kSchema,
    &DravelCore::SlideEditorBase::kSchema,
    &DravelCore::slEditorBase::kSchema,
    &DravelCore::TransitionEditorBase::kSchema,
    &DravelCore::tsEditorBase::kSchema,
    &DravelCore::SlideshowEditorBase::kSchema,
    &DravelCore::TimelineEditorBase::kSchema,
    &DravelCore::ButtonActionEditorBase::kSchema,
    &DravelCore::eDVDEventEditorBase::kSchema,
    &DravelCore::eDVDTimeMarkerEditorBase::kSchema,
    &DravelCore::SPStreamControlEditorBase::kSchema,
    &DravelCore::AudStreamControlEditorBase::kSchema,
    &DravelCore::NavigationControlEditorBase::kSchema,
    &DravelCore::ColorPaletteEditorBase::kSchema,
    &DravelCore::GlobalRCOverrideEditorBase::kSchema,
    &DravelCore::PlayListEditorBase::kSchema,
    &DravelCore::MMenuEncParmsEditorBase::kSchema,
    &DravelCore::EncodeClipEditorBase::kSchema,
    &DravelCore::SVCDTrackEditorBase::kSchema,
    &DravelCore::AVTrackEditorBase::kSchema,
    &DravelCore::EStreamEditorBase::kSchema,
    &DravelCore::EPEditorBase::kSchema,
    &DravelCore::SVCDSelectListEditorBase::kSchema,
    &DravelCore::SAEditorBase::kSchema,
    &DravelCore::SOFEditorBase::kSchema,
    &DravelCore::SVCDPlayListEditorBase::kSchema,
    &DravelCore::PINEditorBase::kSchema,
    &DravelCore::SVCDCommandListEditorBase::kSchema,
    &DravelCore::CommLstEditorBase::kSchema,
    &Stream::SessionFileEditorBase::kSchema,
    &Stream::StreamInfoEditorBase::kSchema,
    &Stream::AudioEncParamsEditorBase::kSchema,
    &Stream::MPVEPARAMEditorBase::kSchema,
    &MenuCore::MenuEditorBase::kSchema,
    &MenuCore::HSLEditorBase::kSchema,
    &MenuCore::DefaultsEffectsEditorBase::kSchema,
    &MenuCore::FontEditorBase::kSchema,
    &MenuCore::ShadowEditorBase::kSchema,
    &MenuCore::RectEditorBase::kSchema,
    &Image::ImageScriptEditorBase::kSchema,
};
// clang-format on

} // namespace

std::span<const SchemaClass* const> AllProjectSchemas() noexcept {
    return kAllProjectSchemas;
}
