// The list of every key group of the vocabulary, for the schema checks and the tests.
#include "dvd/vocabulary/KeyGroup.h"

#include <iterator>

#include "dvd/vocabulary/AVSetupKeys.h"
#include "dvd/vocabulary/AlternateEncodingKeys.h"
#include "dvd/vocabulary/AudioEncoderKeys.h"
#include "dvd/vocabulary/AudioManagerKeys.h"
#include "dvd/vocabulary/AudioStillVideoKeys.h"
#include "dvd/vocabulary/AudioTitleSetKeys.h"
#include "dvd/vocabulary/ButtonActionKeys.h"
#include "dvd/vocabulary/DirEntryKeys.h"
#include "dvd/vocabulary/EditHistoryKeys.h"
#include "dvd/vocabulary/EncodeClipKeys.h"
#include "dvd/vocabulary/EntryPointKeys.h"
#include "dvd/vocabulary/FadeEffectKeys.h"
#include "dvd/vocabulary/FileReferenceKeys.h"
#include "dvd/vocabulary/FrameCacheKeys.h"
#include "dvd/vocabulary/GeometryKeys.h"
#include "dvd/vocabulary/HighlightKeys.h"
#include "dvd/vocabulary/ImageInfoKeys.h"
#include "dvd/vocabulary/ImageOptionKeys.h"
#include "dvd/vocabulary/ImageScriptKeys.h"
#include "dvd/vocabulary/ImageSinkKeys.h"
#include "dvd/vocabulary/LegacyEncoderSetKeys.h"
#include "dvd/vocabulary/LegacyMapOverlayKeys.h"
#include "dvd/vocabulary/LegacySessionFileKeys.h"
#include "dvd/vocabulary/LegacySessionReferenceKeys.h"
#include "dvd/vocabulary/LegacySourceMediaKeys.h"
#include "dvd/vocabulary/LegacyVideoEncoderParamKeys.h"
#include "dvd/vocabulary/MasterOptionKeys.h"
#include "dvd/vocabulary/MediaMetaDataKeys.h"
#include "dvd/vocabulary/MenuCommonKeys.h"
#include "dvd/vocabulary/MenuItemKeys.h"
#include "dvd/vocabulary/MenuKeys.h"
#include "dvd/vocabulary/MpegMapKeys.h"
#include "dvd/vocabulary/MpegVideoEncoderKeys.h"
#include "dvd/vocabulary/OverlayGraphicsKeys.h"
#include "dvd/vocabulary/PreferenceKeys.h"
#include "dvd/vocabulary/ProductionKeys.h"
#include "dvd/vocabulary/ProgramChainControlKeys.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"
#include "dvd/vocabulary/ProofPreferenceKeys.h"
#include "dvd/vocabulary/RegisterBitFieldKeys.h"
#include "dvd/vocabulary/SceneListKeys.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"
#include "dvd/vocabulary/StreamAttributeKeys.h"
#include "dvd/vocabulary/StreamFileKeys.h"
#include "dvd/vocabulary/StreamInfoKeys.h"
#include "dvd/vocabulary/SubpictureKeys.h"
#include "dvd/vocabulary/SvcdModelKeys.h"
#include "dvd/vocabulary/SvcdTrackListKeys.h"
#include "dvd/vocabulary/TapeListKeys.h"
#include "dvd/vocabulary/TextDataKeys.h"
#include "dvd/vocabulary/TimelineParameterKeys.h"
#include "dvd/vocabulary/TitleSetKeys.h"
#include "dvd/vocabulary/TrackKeys.h"
#include "dvd/vocabulary/TrackOverlayKeys.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"
#include "dvd/vocabulary/VideoManagerKeys.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"
#include "dvd/vocabulary/VolumeParamKeys.h"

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
    {"SvcdModelKeys", "DravelCore", &DravelCore::SVCDKeys::kGroup},
    {"SvcdModelKeys", "DravelCore", &DravelCore::SearchSectorsKeys::kGroup},
    {"SvcdModelKeys", "DravelCore", &DravelCore::TracksSectorsKeys::kGroup},
    {"SvcdModelKeys", "DravelCore", &DravelCore::EndListKeys::kGroup},
    {"SvcdModelKeys", "DravelCore", &DravelCore::ListIDKeys::kGroup},
    {"SvcdModelKeys", "DravelCore", &DravelCore::SVCDSPItemKeys::kGroup},
    {"SvcdModelKeys", "DravelCore", &DravelCore::VSTKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::VMGKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::VMGOverviewKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::PTLLevelKeys::kGroup},
    {"VideoManagerKeys", "DravelCore", &DravelCore::VMGIKeys::kGroup},
    {"TextDataKeys", "DravelCore", &DravelCore::TextDataKeys::kGroup},
    {"TextDataKeys", "DravelCore", &DravelCore::TextDataSRPKeys::kGroup},
    {"AudioManagerKeys", "DravelCore", &DravelCore::AMGKeys::kGroup},
    {"AudioManagerKeys", "DravelCore", &DravelCore::AMGIKeys::kGroup},
    {"AudioManagerKeys", "DravelCore", &DravelCore::GroupKeys::kGroup},
    {"AudioManagerKeys", "DravelCore", &DravelCore::ATTKeys::kGroup},
    {"RegisterBitFieldKeys", "DravelCore", &DravelCore::CMDKeys::kGroup},
    {"RegisterBitFieldKeys", "DravelCore", &DravelCore::GPRMBitFieldKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::StreamAttributesKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::AudioSPUAttributeKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::StreamAttributeKeys::kGroup},
    {"StreamAttributeKeys", "DravelCore", &DravelCore::VideoKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::AOSKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::ATSKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::AOBKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::ATrackKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::IndexKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::DownMixMatrixKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::APGCKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::APGKeys::kGroup},
    {"AudioTitleSetKeys", "DravelCore", &DravelCore::DListKeys::kGroup},
    {"AudioStillVideoKeys", "DravelCore", &DravelCore::ASVSKeys::kGroup},
    {"AudioStillVideoKeys", "DravelCore", &DravelCore::SPPaletteEntryKeys::kGroup},
    {"AudioStillVideoKeys", "DravelCore", &DravelCore::ASVUKeys::kGroup},
    {"AudioStillVideoKeys", "DravelCore", &DravelCore::ASVKeys::kGroup},
    {"AudioStillVideoKeys", "DravelCore", &DravelCore::ASVStreamKeys::kGroup},
    {"EditHistoryKeys", "DravelCore", &DravelCore::HistoryKeys::kGroup},
    {"EditHistoryKeys", "DravelCore", &DravelCore::ScriptEditedKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::FadeKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::FXKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::ParamSetKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::psBoolKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::psDoubleKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::psLongKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::psStringKeys::kGroup},
    {"FadeEffectKeys", "DravelCore", &DravelCore::psUInt32Keys::kGroup},
    {"TrackOverlayKeys", "DravelCore", &DravelCore::TLTransitionKeys::kGroup},
    {"TrackOverlayKeys", "DravelCore", &DravelCore::TLFontKeys::kGroup},
    {"TrackOverlayKeys", "DravelCore", &DravelCore::FontInfoKeys::kGroup},
    {"TrackOverlayKeys", "DravelCore", &DravelCore::FontRectKeys::kGroup},
    {"TrackOverlayKeys", "DravelCore", &DravelCore::FontScaleKeys::kGroup},
    {"TrackOverlayKeys", "DravelCore", &DravelCore::TLEffectKeys::kGroup},
    {"SlideTransitionKeys", "DravelCore", &DravelCore::SlideKeys::kGroup},
    {"SlideTransitionKeys", "DravelCore", &DravelCore::slKeys::kGroup},
    {"SlideTransitionKeys", "DravelCore", &DravelCore::TransitionKeys::kGroup},
    {"SlideTransitionKeys", "DravelCore", &DravelCore::tsKeys::kGroup},
    {"SlideTransitionKeys", "DravelCore", &DravelCore::SlideshowKeys::kGroup},
    {"SlideTransitionKeys", "DravelCore", &DravelCore::TimelineKeys::kGroup},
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
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::SVCDTrackKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::AVTrackKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::EStreamKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::EPKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::SVCDSelectListKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::SAKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::SOFKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::SVCDPlayListKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::PINKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::SVCDCommandListKeys::kGroup},
    {"SvcdTrackListKeys", "DravelCore", &DravelCore::CommLstKeys::kGroup},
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
    {"MediaMetaDataKeys", "Stream", &Stream::MetaDataKeys::kGroup},
    {"MediaMetaDataKeys", "Stream", &Stream::EditableMetaDataKeys::kGroup},
    {"MediaMetaDataKeys", "Stream", &Stream::StaticMetaDataKeys::kGroup},
    {"MpegMapKeys", "Stream", &Stream::MPEGMapKeys::kGroup},
    {"MpegMapKeys", "Stream", &Stream::AudioFramesizeKeys::kGroup},
    {"MpegMapKeys", "Stream", &Stream::EntryKeys::kGroup},
    {"MpegMapKeys", "Stream", &Stream::MPVNavContainersKeys::kGroup},
    {"MpegMapKeys", "Stream", &Stream::GOP_HeaderKeys::kGroup},
    {"MpegMapKeys", "Stream", &Stream::Pic_HeaderKeys::kGroup},
    {"MpegMapKeys", "Stream", &Stream::Seq_HeaderKeys::kGroup},
    {"OverlayGraphicsKeys", "Stream", &Stream::OGTParamsKeys::kGroup},
    {"OverlayGraphicsKeys", "Stream", &Stream::AreaKeys::kGroup},
    {"OverlayGraphicsKeys", "Stream", &Stream::YCbCrMixKeys::kGroup},
    {"OverlayGraphicsKeys", "Stream", &Stream::RectKeys::kGroup},
    {"SceneListKeys", "Stream", &Stream::SceneListKeys::kGroup},
    {"SceneListKeys", "Stream", &Stream::SceneKeys::kGroup},
    {"SceneListKeys", "Stream", &Stream::SceneDetectorKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::SPUParamsKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::SPUTracksKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::DataKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::ColorKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::ContrastKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::DisplayAreaKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::ImageOffsetKeys::kGroup},
    {"SubpictureKeys", "Stream", &Stream::StillParamsKeys::kGroup},
    {"TimelineParameterKeys", "Stream", &Stream::CommonTLAccessorsKeys::kGroup},
    {"TimelineParameterKeys", "Stream", &Stream::TLCONTPARAMSKeys::kGroup},
    {"TimelineParameterKeys", "Stream", &Stream::TLPOINTPARAMSKeys::kGroup},
    {"TimelineParameterKeys", "Stream", &Stream::TLPARAMKeys::kGroup},
    {"FileReferenceKeys", "FileReference", &FileReference::FileReferenceKeys::kGroup},
    {"FileReferenceKeys", "FileReference", &FileReference::aliasKeys::kGroup},
    {"FileReferenceKeys", "FileReference", &FileReference::entryInformationKeys::kGroup},
    {"FrameCacheKeys", "TesmarCacheBase", &TesmarCacheBase::TesmarCacheKeys::kGroup},
    {"FrameCacheKeys", "TesmarCacheBase", &TesmarCacheBase::CleanUpThreadKeys::kGroup},
    {"FrameCacheKeys", "TesmarCacheBase", &TesmarCacheBase::LRUListKeys::kGroup},
    {"FrameCacheKeys", "TesmarCacheBase", &TesmarCacheBase::NameListKeys::kGroup},
    {"FrameCacheKeys", "TesmarCacheBase", &TesmarCacheBase::InternalStorageKeys::kGroup},
    {"GeometryKeys", "Geometry", &Geometry::PointKeys::kGroup},
    {"GeometryKeys", "Geometry", &Geometry::SizeKeys::kGroup},
    {"GeometryKeys", "Geometry", &Geometry::RectKeys::kGroup},
    {"GeometryKeys", "Geometry", &Geometry::GeometryKeys::kGroup},
    {"ImageScriptKeys", "Image", &Image::ImageScriptKeys::kGroup},
    {"ImageScriptKeys", "Image", &Image::ImagerUniqueCountsKeys::kGroup},
    {"ImageScriptKeys", "Image", &Image::ImageSourceKeys::kGroup},
    {"ImageScriptKeys", "Image", &Image::ImageFolderKeys::kGroup},
    {"ImageOptionKeys", "Image", &Image::ImageOptionsKeys::kGroup},
    {"DirEntryKeys", "Image", &Image::DirEntryKeys::kGroup},
    {"DirEntryKeys", "Image", &Image::DirEntryUniqueCountsKeys::kGroup},
    {"ImageSinkKeys", "Image", &Image::DeviceInfoKeys::kGroup},
    {"ImageSinkKeys", "Image", &Image::SupportedSpeedsKeys::kGroup},
    {"ImageSinkKeys", "Image", &Image::ImageSinkKeys::kGroup},
    {"MasterOptionKeys", "Image", &Image::MasterOptionsKeys::kGroup},
    {"MasterOptionKeys", "Image", &Image::LayerOptionsKeys::kGroup},
    {"MasterOptionKeys", "Image", &Image::T5TextKeys::kGroup},
    {"ImageInfoKeys", "Image", &Image::ImageInfoKeys::kGroup},
    {"ImageInfoKeys", "Image", &Image::CssInfoKeys::kGroup},
    {"ImageInfoKeys", "Image", &Image::VobTableKeys::kGroup},
    {"ImageInfoKeys", "Image", &Image::ImageAdditionsKeys::kGroup},
    {"VolumeParamKeys", "Image", &Image::VolumeParamsKeys::kGroup},
    {"VolumeParamKeys", "Image", &Image::PhysicalMediaKeys::kGroup},
    {"VolumeParamKeys", "Image", &Image::MediaContentsKeys::kGroup},
    {"VolumeParamKeys", "Image", &Image::session_infoKeys::kGroup},
    {"VolumeParamKeys", "Image", &Image::disc_sessionKeys::kGroup},
    {"VolumeParamKeys", "Image", &Image::TrackRZoneKeys::kGroup},
    {"MenuItemKeys", "MenuCore", &MenuCore::MenuItemKeys::kGroup},
    {"MenuItemKeys", "MenuCore", &MenuCore::HLILayerKeys::kGroup},
    {"MenuItemKeys", "MenuCore", &MenuCore::ImageLayerKeys::kGroup},
    {"MenuItemKeys", "MenuCore", &MenuCore::ShadowLayerKeys::kGroup},
    {"MenuItemKeys", "MenuCore", &MenuCore::SubpictureLayerKeys::kGroup},
    {"MenuItemKeys", "MenuCore", &MenuCore::TextLayerKeys::kGroup},
    {"MenuItemKeys", "MenuCore", &MenuCore::ThumbLayerKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::MenuKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::MenuCoreKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::ColorInfoKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::DeltaHSLKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::HSLKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::FontKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::PointKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::RectKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::SubRectKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::ShadowKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::SizeKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::ColorContrastKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::DefaultsEffectsKeys::kGroup},
    {"MenuKeys", "MenuCore", &MenuCore::AlphaMaskKeys::kGroup},
    {"MenuCommonKeys", "MenuCore", &MenuCore::MenuCoreCommonKeys::kGroup},    {"LegacySourceMediaKeys", "OldStreams", &OldStreams::SrcVideoParamsKeys::kGroup},
    {"LegacySourceMediaKeys", "OldStreams", &OldStreams::SrcMPEGVideoParamsKeys::kGroup},
    {"LegacySourceMediaKeys", "OldStreams", &OldStreams::SrcBasicParamsKeys::kGroup},
    {"LegacySourceMediaKeys", "OldStreams", &OldStreams::SrcAudioParamsKeys::kGroup},
    {"LegacySourceMediaKeys", "OldStreams", &OldStreams::SrcMPEGAudioParamsKeys::kGroup},
    {"LegacyEncoderSetKeys", "OldStreams", &OldStreams::MPVSKeys::kGroup},
    {"LegacyEncoderSetKeys", "OldStreams", &OldStreams::AudioEncParamsKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::SessionFileKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::StreamInfoKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::ChapterPointKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::StreamFileKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::sourceKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::SystemStreamPartKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::AudioParamsKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::AudioSrcParamsKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::VideoParamsKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::VideoSrcParamsKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::GOP_HeaderKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::Pic_HeaderKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::Seq_HeaderKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::TapeListKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::TapeKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::CPNameKeys::kGroup},
    {"LegacySessionFileKeys", "OldStreams", &OldStreams::CPTimeKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::MPEGMapKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::EntryKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::SPUParamsKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::SPUTracksKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::DataKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::ColorKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::ContrastKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::DisplayAreaKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::ImageOffsetKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::HLIParamsKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::HLITracksKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::hli_infoKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::OGTParamsKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::AreaKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::YCbCrMixKeys::kGroup},
    {"LegacyMapOverlayKeys", "OldStreams", &OldStreams::RectKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::MPVEPARAMKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::MPVDYNAMICPARAMSKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::MPVINTERMEDIATEKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::MPVSTATICITEMKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::CommonTLAccessorsKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::TLCONTPARAMSKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::TLPOINTPARAMSKeys::kGroup},
    {"LegacyVideoEncoderParamKeys", "OldStreams", &OldStreams::TLPARAMKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::StreamRefKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::SFKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::SFStreamKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::SFStreamDescriptionKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::StreamSesInfoKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::StreamStrInfoKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::FrameCacheRefKeys::kGroup},
    {"LegacySessionReferenceKeys", "OldSF", &OldSF::SourceMediaInfoKeys::kGroup},
    {"AVSetupKeys", "GrenwickPrefs", &GrenwickPrefs::IOSetupKeys::kGroup},
    {"AVSetupKeys", "GrenwickPrefs", &GrenwickPrefs::AVSetupIOParamsKeys::kGroup},
    {"AVSetupKeys", "GrenwickPrefs", &GrenwickPrefs::IpPatchMapParamsKeys::kGroup},
    {"AVSetupKeys", "GrenwickPrefs", &GrenwickPrefs::OpPatchMapParamsKeys::kGroup},
    {"ProofPreferenceKeys", "GrenwickPrefs", &GrenwickPrefs::ProofPrefsKeys::kGroup},
    {"ProofPreferenceKeys", "GrenwickPrefs", &GrenwickPrefs::WinPosKeys::kGroup},
};
// clang-format on

} // namespace

const KeyGroupEntry* AllKeyGroupsBegin() noexcept {
    return std::begin(kAllKeyGroups);
}
const KeyGroupEntry* AllKeyGroupsEnd() noexcept {
    return std::end(kAllKeyGroups);
}
