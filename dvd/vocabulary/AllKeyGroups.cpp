// The list of every key group of the vocabulary, for the schema checks and the tests.
#include "dvd/vocabulary/KeyGroup.h"

#include <iterator>

#include "dvd/vocabulary/AlternateEncodingKeys.h"
#include "dvd/vocabulary/AudioEncoderKeys.h"
#include "dvd/vocabulary/ButtonActionKeys.h"
#include "dvd/vocabulary/EditHistoryKeys.h"
#include "dvd/vocabulary/EncodeClipKeys.h"
#include "dvd/vocabulary/EntryPointKeys.h"
#include "dvd/vocabulary/HighlightKeys.h"
#include "dvd/vocabulary/MpegVideoEncoderKeys.h"
#include "dvd/vocabulary/PreferenceKeys.h"
#include "dvd/vocabulary/ProductionKeys.h"
#include "dvd/vocabulary/ProgramChainControlKeys.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"
#include "dvd/vocabulary/RegisterBitFieldKeys.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/StreamAttributeKeys.h"
#include "dvd/vocabulary/StreamFileKeys.h"
#include "dvd/vocabulary/StreamInfoKeys.h"
#include "dvd/vocabulary/TapeListKeys.h"
#include "dvd/vocabulary/TextDataKeys.h"
#include "dvd/vocabulary/TitleSetKeys.h"
#include "dvd/vocabulary/TrackKeys.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"
#include "dvd/vocabulary/VideoManagerKeys.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"

namespace {

// clang-format off
constinit const KeyGroupEntry kAllKeyGroups[] = {
    {"PreferenceKeys", "GrenwickPrefs", &GrenwickPrefs::GrenwickPrefsKeys::kGroup},
    {"PreferenceKeys", "GrenwickPrefs", &GrenwickPrefs::EncodeSetupKeys::kGroup},
    {"PreferenceKeys", "SubImportParam", &SubImportParam::SubImportParamKeys::kGroup},
    {"PreferenceKeys", "SubImportParam", &SubImportParam::ContrastKeys::kGroup},
    {"ProjectRootKeys", "DravelCore", &DravelCore::DRKeys::kGroup},
    {"ProjectRootKeys", "DravelCore", &DravelCore::DROverviewKeys::kGroup},
    {"ProjectRootKeys", "DravelCore", &DravelCore::ToDoKeys::kGroup},
    {"ProjectRootKeys", "DravelCore", &DravelCore::uniqueCountsKeys::kGroup},
    {"TrackKeys", "DravelCore", &DravelCore::TrackKeys::kGroup},
    {"TrackKeys", "DravelCore", &DravelCore::AudioChannelKeys::kGroup},
    {"TrackKeys", "DravelCore", &DravelCore::TrackOverviewKeys::kGroup},
    {"TrackKeys", "DravelCore", &DravelCore::SegmentKeys::kGroup},
    {"TrackKeys", "DravelCore", &DravelCore::SegmentOverviewKeys::kGroup},
    {"TrackKeys", "DravelCore", &DravelCore::StreamRefKeys::kGroup},
    {"TrackKeys", "DravelCore", &DravelCore::SFKeys::kGroup},
    {"VolumeInfoKeys", "DravelCore", &DravelCore::VolInfoKeys::kGroup},
    {"VolumeInfoKeys", "DravelCore", &DravelCore::PrimaryVolumeDescriptorKeys::kGroup},
    {"VolumeInfoKeys", "DravelCore", &DravelCore::LayerBreakKeys::kGroup},
    {"EntryPointKeys", "DravelCore", &DravelCore::EntryPointKeys::kGroup},
    {"EntryPointKeys", "DravelCore", &DravelCore::RemoteCommandKeys::kGroup},
    {"EntryPointKeys", "DravelCore", &DravelCore::TXTDT_PTTKeys::kGroup},
    {"EntryPointKeys", "DravelCore", &DravelCore::PaletteKeys::kGroup},
    {"EntryPointKeys", "DravelCore", &DravelCore::PaletteEntryKeys::kGroup},
    {"ProgramChainKeys", "DravelCore", &DravelCore::PGCKeys::kGroup},
    {"ProgramChainKeys", "DravelCore", &DravelCore::PGCOverviewKeys::kGroup},
    {"ProgramChainKeys", "DravelCore", &DravelCore::CommandKeys::kGroup},
    {"ProgramChainKeys", "DravelCore", &DravelCore::ComponentsKeys::kGroup},
    {"TitleSetKeys", "DravelCore", &DravelCore::VTSKeys::kGroup},
    {"TitleSetKeys", "DravelCore", &DravelCore::VTSMKeys::kGroup},
    {"TitleSetKeys", "DravelCore", &DravelCore::LUKeys::kGroup},
    {"TitleSetKeys", "DravelCore", &DravelCore::SRPKeys::kGroup},
    {"TitleSetKeys", "DravelCore", &DravelCore::TTKeys::kGroup},
    {"TitleSetKeys", "DravelCore", &DravelCore::TT_PB_TYKeys::kGroup},
    {"ProductionKeys", "DravelCore", &DravelCore::TranscodeParamsKeys::kGroup},
    {"ProductionKeys", "DravelCore", &DravelCore::AutoDVDKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::VMGKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::VMGOverviewKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::PTLLevelKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::VMGIKeys::kGroup},
    {"TextDataKeys", "DravelCore", &DravelCore::TextDataKeys::kGroup},
    {"TextDataKeys", "DravelCore", &DravelCore::TextDataSRPKeys::kGroup},
    {"RegisterBitFieldKeys", "DravelCore", &DravelCore::CMDKeys::kGroup},
    {"RegisterBitFieldKeys", "DravelCore", &DravelCore::GPRMBitFieldKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::StreamAttributesKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::AudioSPUAttributeKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::StreamAttributeKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::VideoKeys::kGroup},
    {"EditHistoryKeys", "DravelCore", &DravelCore::HistoryKeys::kGroup},
    {"EditHistoryKeys", "DravelCore", &DravelCore::ScriptEditedKeys::kGroup},
    {"ButtonActionKeys", "DravelCore", &DravelCore::ButtonActionKeys::kGroup},
    {"ButtonActionKeys", "DravelCore", &DravelCore::eDVDEventKeys::kGroup},
    {"ButtonActionKeys", "DravelCore", &DravelCore::eDVDTimeMarkerKeys::kGroup},
    {"ProgramChainControlKeys", "DravelCore", &DravelCore::SPStreamControlKeys::kGroup},
    {"ProgramChainControlKeys", "DravelCore", &DravelCore::AudStreamControlKeys::kGroup},
    {"ProgramChainControlKeys", "DravelCore", &DravelCore::NavigationControlKeys::kGroup},
    {"ProgramChainControlKeys", "DravelCore", &DravelCore::ColorPaletteKeys::kGroup},
    {"ProgramChainControlKeys", "DravelCore", &DravelCore::GlobalRCOverrideKeys::kGroup},
    {"ProgramChainControlKeys", "DravelCore", &DravelCore::PlayListKeys::kGroup},
    {"EncodeClipKeys", "DravelCore", &DravelCore::MMenuEncParmsKeys::kGroup},
    {"EncodeClipKeys", "DravelCore", &DravelCore::EncodeClipKeys::kGroup},
    {"StreamFileKeys", "Stream", &Stream::StreamFileKeys::kGroup},
    {"StreamFileKeys", "Stream", &Stream::ChapterPointKeys::kGroup},
    {"StreamFileKeys", "Stream", &Stream::FrameCacheRefKeys::kGroup},
    {"StreamFileKeys", "Stream", &Stream::ScenesKeys::kGroup},
    {"StreamFileKeys", "Stream", &Stream::sourceKeys::kGroup},
    {"StreamFileKeys", "Stream", &Stream::SystemStreamPartKeys::kGroup},
    {"TapeListKeys", "Stream", &Stream::TapeListKeys::kGroup},
    {"TapeListKeys", "Stream", &Stream::TapeKeys::kGroup},
    {"TapeListKeys", "Stream", &Stream::CPNameKeys::kGroup},
    {"TapeListKeys", "Stream", &Stream::CPTimeKeys::kGroup},
    {"MpegVideoEncoderKeys", "Stream", &Stream::MPVSKeys::kGroup},
    {"AudioEncoderKeys", "Stream", &Stream::AudioEncParamsKeys::kGroup},
    {"HighlightKeys", "Stream", &Stream::HLIKeys::kGroup},
    {"HighlightKeys", "Stream", &Stream::HLIButtonColorKeys::kGroup},
    {"HighlightKeys", "Stream", &Stream::HLIColorKeys::kGroup},
    {"HighlightKeys", "Stream", &Stream::HLIButtonKeys::kGroup},
    {"StreamInfoKeys", "Stream", &Stream::StreamInfoKeys::kGroup},
    {"SessionFileKeys", "Stream", &Stream::SessionFileKeys::kGroup},
    {"SessionFileKeys", "Stream", &Stream::uniqueCountsKeys::kGroup},
    {"VideoEncoderRecordKeys", "Stream", &Stream::MPVEPARAMKeys::kGroup},
    {"VideoEncoderRecordKeys", "Stream", &Stream::MPVDYNAMICINFOKeys::kGroup},
    {"VideoEncoderRecordKeys", "Stream", &Stream::MPVDYNAMICPARAMSKeys::kGroup},
    {"VideoEncoderRecordKeys", "Stream", &Stream::MPVSTATICITEMKeys::kGroup},
    {"AlternateEncodingKeys", "Stream", &Stream::AlternatesKeys::kGroup},
    {"AlternateEncodingKeys", "Stream", &Stream::altKeys::kGroup},
    {"AlternateEncodingKeys", "Stream", &Stream::HLIParamsKeys::kGroup},
    {"AlternateEncodingKeys", "Stream", &Stream::HLITracksKeys::kGroup},
    {"AlternateEncodingKeys", "Stream", &Stream::hli_infoKeys::kGroup},
};
// clang-format on

} // namespace

const KeyGroupEntry* AllKeyGroupsBegin() noexcept {
    return std::begin(kAllKeyGroups);
}
const KeyGroupEntry* AllKeyGroupsEnd() noexcept {
    return std::end(kAllKeyGroups);
}
