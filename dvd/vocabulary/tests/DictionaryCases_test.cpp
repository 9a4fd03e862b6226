// Tests of the stream, file, disc-image, menu, (S)VCD, DVD-Audio and slide dictionaries on real
// trees: defaults read without being stored, defaults never stored, other values kept through the
// text and the binary tree formats.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/AudioManagerKeys.h"
#include "dvd/vocabulary/AudioStillVideoKeys.h"
#include "dvd/vocabulary/AudioTitleSetKeys.h"
#include "dvd/vocabulary/DirEntryKeys.h"
#include "dvd/vocabulary/FadeEffectKeys.h"
#include "dvd/vocabulary/FileReferenceKeys.h"
#include "dvd/vocabulary/FrameCacheKeys.h"
#include "dvd/vocabulary/GeometryKeys.h"
#include "dvd/vocabulary/ImageInfoKeys.h"
#include "dvd/vocabulary/ImageOptionKeys.h"
#include "dvd/vocabulary/ImageScriptKeys.h"
#include "dvd/vocabulary/ImageSinkKeys.h"
#include "dvd/vocabulary/MasterOptionKeys.h"
#include "dvd/vocabulary/MediaMetaDataKeys.h"
#include "dvd/vocabulary/MenuItemKeys.h"
#include "dvd/vocabulary/MenuKeys.h"
#include "dvd/vocabulary/MpegMapKeys.h"
#include "dvd/vocabulary/OverlayGraphicsKeys.h"
#include "dvd/vocabulary/SceneListKeys.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"
#include "dvd/vocabulary/SubpictureKeys.h"
#include "dvd/vocabulary/SvcdModelKeys.h"
#include "dvd/vocabulary/SvcdTrackListKeys.h"
#include "dvd/vocabulary/TimelineParameterKeys.h"
#include "dvd/vocabulary/TrackOverlayKeys.h"
#include "dvd/vocabulary/VolumeParamKeys.h"
#include "dvd/vocabulary/tests/VocabularyTestSupport.h"

namespace {

using namespace vocabtest;
using namespace std::string_literals;

// Keeps one node alive for the whole program, so that the node pool keeps its chunk between tests
// (of this file and the field-access tests).
const NodePtr kPoolHolder = NewTree("holder");

// The value that AVFinderInfo is expected to read when nothing is stored. It is built from a count
// and a character because a std::string made from a plain literal of zero bytes would end at the
// first one and be empty. The 31-byte and 33-byte cases below check that the length counts, not
// just the bytes.
const std::string kZeros32(32, '\0');

// One case: a key of a node type, the values set through the key in this order, whether the node
// then stores a child for the key, and the value it reads (also after saving it in the text and
// in the binary format and reading it back). Each case runs on a node with named children and on
// a node bound to the type's key table.
struct Case {
    // Goes into the failure trace and has no effect on the check itself, so it may be worded
    // freely. Distinct labels make it easier to find the failing row.
    const char* what;
    // Supplies the node name and, in the bound run, the key table. It is chosen separately from
    // the key, and nothing in RunCase checks that they belong together, so a new row must take
    // both from the same namespace.
    const KeyGroup* group;
    // Points to a key defined at namespace scope, which outlives the table; the case does not own
    // it.
    const AVTreeKey* key;
    // An empty list leaves the node untouched, so the case tests the plain default. With several
    // values the last one decides the outcome: {9000, -1} on PTS first stores 9000, and then -1,
    // the default, leaves no child behind.
    std::vector<Value> sets;
    // False when nothing was written or when the last value written equals the key's default. A
    // zero, false or empty value is still stored if the default is something else: 0 is kept for
    // ButtonNumber, whose default is 256, and an empty string is kept for RightItem, whose default
    // is "auto".
    bool stored;
    // The literal is typed like the field: int64_t{0} for BytePos but a plain 0 for VOBU_EA, 0.0
    // for a duration, ""s for narrow text and u""s for wide text. When nothing is stored, this is
    // the default that the key itself has to supply.
    Value reads;
};

// Builds the table on the first call and returns the same one afterwards, so both table tests run
// exactly the same rows and a new row is covered by both. The using-directives shorten the key
// names inside this function without opening those namespaces to the rest of the tests.
const std::vector<Case>& Cases() {
    using namespace DravelCore;
    using namespace Stream;
    using namespace Image;
    using namespace MenuCore;
    // Rows for one field often come in sets: the default when unset, the default written back, and
    // a value that looks empty but is not the default. For clear_page_falg, which defaults to
    // true, these are no write (no child), {false} (child kept) and {false, true} (child gone
    // again). TLTYPE shows that the default belongs to the key and not to the name: writing 1 is
    // stored in a continuous node, whose default is 0, but not in a point node, whose default is
    // 1. The s suffix on the alias record keeps all 11 bytes, including the leading zeros.
    static const std::vector<Case> cases = {
        // Media metadata.
        {"empty title", &EditableMetaDataKeys::kGroup, &EditableMetaDataKeys::title, {u""s}, false, u""s},
        {"camera make", &StaticMetaDataKeys::kGroup, &StaticMetaDataKeys::make, {u"Canon"s}, true, u"Canon"s},
        // MPEG map.
        {"map: presentation time unset", &MPEGMapKeys::kGroup, &MPEGMapKeys::EPTM, {}, false, -1},
        {"entry: duration unset", &EntryKeys::kGroup, &EntryKeys::Duration, {}, false, -1},
        {"entry: PTS unset", &EntryKeys::kGroup, &EntryKeys::PTS, {}, false, -1},
        {"entry: picture number unset", &EntryKeys::kGroup, &EntryKeys::PTSPictureNumber, {}, false, -1},
        {"entry: SPTM unset", &EntryKeys::kGroup, &EntryKeys::SPTM, {}, false, -1},
        {"entry: time code unset", &EntryKeys::kGroup, &EntryKeys::TimeCode, {}, false, -1},
        {"entry: video duration unset", &EntryKeys::kGroup, &EntryKeys::VideoDuration, {}, false, -1},
        {"entry: VOBU end unset", &EntryKeys::kGroup, &EntryKeys::VOBU_E_PTM, {}, false, -1},
        {"entry: VOBU block unset", &EntryKeys::kGroup, &EntryKeys::VOBU_LBN, {}, false, -1},
        {"entry: VOBU start unset", &EntryKeys::kGroup, &EntryKeys::VOBU_S_PTM, {}, false, -1},
        {"entry: sequence end unset", &EntryKeys::kGroup, &EntryKeys::VOBU_SE_PTM, {}, false, -1},
        {"entry: end address", &EntryKeys::kGroup, &EntryKeys::VOBU_EA, {}, false, 0},
        {"entry: byte position", &EntryKeys::kGroup, &EntryKeys::BytePos, {}, false, int64_t{0}},
        {"entry: time set and unset again", &EntryKeys::kGroup, &EntryKeys::PTS, {9000, -1}, false, -1},
        {"entry: time 0 kept", &EntryKeys::kGroup, &EntryKeys::VOBU_S_PTM, {0}, true, 0},
        {"entry: position past 4 GiB",
         &EntryKeys::kGroup,
         &EntryKeys::BytePos,
         {int64_t{0x1234567890}},
         true,
         int64_t{0x1234567890}},
        {"GOP table: byte order", &GOP_HeaderKeys::kGroup, &GOP_HeaderKeys::Endian, {}, false, 1},
        {"picture table: byte order", &Pic_HeaderKeys::kGroup, &Pic_HeaderKeys::Endian, {}, false, 1},
        {"sequence table: byte order", &Seq_HeaderKeys::kGroup, &Seq_HeaderKeys::Endian, {}, false, 1},
        {"sequence table: offset",
         &Seq_HeaderKeys::kGroup,
         &Seq_HeaderKeys::FileOffset,
         {},
         false,
         int64_t{0}},
        {"sequence table: entries", &Seq_HeaderKeys::kGroup, &Seq_HeaderKeys::NumEntries, {}, false, 0},
        {"byte order 0 kept", &Pic_HeaderKeys::kGroup, &Pic_HeaderKeys::Endian, {0}, true, 0},
        // Overlay graphics, scenes, subpictures, timelines.
        {"OGT: width", &OGTParamsKeys::kGroup, &OGTParamsKeys::H_Size, {}, false, 704},
        {"OGT: height", &OGTParamsKeys::kGroup, &OGTParamsKeys::V_Size, {}, false, 480},
        {"OGT: colour table", &OGTParamsKeys::kGroup, &OGTParamsKeys::CLUT_type, {}, false, 2},
        {"OGT: video format", &OGTParamsKeys::kGroup, &OGTParamsKeys::Video_Format, {}, false, 2},
        {"OGT: clear page", &OGTParamsKeys::kGroup, &OGTParamsKeys::clear_page_falg, {}, false, true},
        {"OGT: clear page off kept",
         &OGTParamsKeys::kGroup,
         &OGTParamsKeys::clear_page_falg,
         {false},
         true,
         false},
        {"OGT: clear page on again",
         &OGTParamsKeys::kGroup,
         &OGTParamsKeys::clear_page_falg,
         {false, true},
         false,
         true},
        {"scene detector: method", &SceneDetectorKeys::kGroup, &SceneDetectorKeys::Method, {}, false, 2},
        {"scene detector: noise",
         &SceneDetectorKeys::kGroup,
         &SceneDetectorKeys::NoiseThreshold,
         {},
         false,
         50},
        {"scene detector: dissolves",
         &SceneDetectorKeys::kGroup,
         &SceneDetectorKeys::IgnoreDissolves,
         {},
         false,
         false},
        {"SPU: width", &SPUParamsKeys::kGroup, &SPUParamsKeys::H_Size, {}, false, 720},
        {"SPU: height", &SPUParamsKeys::kGroup, &SPUParamsKeys::V_Size, {}, false, 480},
        {"SPU: aspect", &SPUParamsKeys::kGroup, &SPUParamsKeys::Aspect, {}, false, 1},
        {"SPU: MPEG type", &SPUParamsKeys::kGroup, &SPUParamsKeys::MPEG_Type, {}, false, 1},
        {"SPU: video format", &SPUParamsKeys::kGroup, &SPUParamsKeys::Video_Format, {}, false, 2},
        {"SPU: pixel data size", &SPUParamsKeys::kGroup, &SPUParamsKeys::PXD_Size, {}, false, 0},
        {"continuous parameter: type", &TLCONTPARAMSKeys::kGroup, &TLCONTPARAMSKeys::TLTYPE, {}, false, 0},
        {"point parameter: type", &TLPOINTPARAMSKeys::kGroup, &TLPOINTPARAMSKeys::TLTYPE, {}, false, 1},
        {"type 1 into a continuous node", &TLCONTPARAMSKeys::kGroup, &TLCONTPARAMSKeys::TLTYPE, {1}, true, 1},
        {"type 1 into a point node", &TLPOINTPARAMSKeys::kGroup, &TLPOINTPARAMSKeys::TLTYPE, {1}, false, 1},
        {"point parameter: start", &TLPOINTPARAMSKeys::kGroup, &TLPOINTPARAMSKeys::TLSTART, {}, false, 0.0},
        {"point: time", &TLPARAMKeys::kGroup, &TLPARAMKeys::TIME, {}, false, 0.0},
        // File references, frame cache, geometry.
        {"reference: version",
         &FileReference::FileReferenceKeys::kGroup,
         &FileReference::FileReferenceKeys::version,
         {},
         false,
         0},
        {"reference: Macintosh path",
         &FileReference::FileReferenceKeys::kGroup,
         &FileReference::FileReferenceKeys::MacPath,
         {},
         false,
         ""s},
        {"alias record with zero bytes",
         &FileReference::aliasKeys::kGroup,
         &FileReference::aliasKeys::alias,
         {"\0\0\x01\x02\0alias\0"s},
         true,
         "\0\0\x01\x02\0alias\0"s},
        {"cache: not initialised",
         &TesmarCacheBase::TesmarCacheKeys::kGroup,
         &TesmarCacheBase::TesmarCacheKeys::Initialized,
         {},
         false,
         false},
        {"cache: extension",
         &TesmarCacheBase::TesmarCacheKeys::kGroup,
         &TesmarCacheBase::TesmarCacheKeys::FileExtension,
         {},
         false,
         ""s},
        {"cache: use counter",
         &TesmarCacheBase::TesmarCacheKeys::kGroup,
         &TesmarCacheBase::TesmarCacheKeys::CurrentLRU,
         {43},
         true,
         43},
        {"frame rectangle: right", &Geometry::RectKeys::kGroup, &Geometry::RectKeys::Right, {720}, true, 720},
        {"frame rectangle: left", &Geometry::RectKeys::kGroup, &Geometry::RectKeys::Left, {}, false, 0},
        {"negative edge", &Geometry::RectKeys::kGroup, &Geometry::RectKeys::Top, {-16}, true, -16},
        // Disc-image script.
        {"folder: inclusion", &ImageFolderKeys::kGroup, &ImageFolderKeys::include_as, {}, false, 0},
        {"folder: ignored", &ImageFolderKeys::kGroup, &ImageFolderKeys::ignore_this_entry, {}, false, false},
        {"folder: application",
         &ImageFolderKeys::kGroup,
         &ImageFolderKeys::click_me_application,
         {},
         false,
         ""s},
        {"options: UDF", &ImageOptionsKeys::kGroup, &ImageOptionsKeys::build_udf, {}, false, true},
        {"options: Joliet", &ImageOptionsKeys::kGroup, &ImageOptionsKeys::build_joliet, {}, false, false},
        {"options: ISO 9660 version",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::build_iso9660_version,
         {},
         false,
         1},
        {"options: UDF version",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::build_UDF_version,
         {},
         false,
         1},
        {"options: application",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::application_name,
         {},
         false,
         "Tesmar Application"s},
        {"options: application set to its default",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::application_name,
         {"Other"s, "Tesmar Application"s},
         false,
         "Tesmar Application"s},
        {"options: empty application kept",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::application_name,
         {""s},
         true,
         ""s},
        {"options: volume identifier",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::volume_id,
         {},
         false,
         u""s},
        {"options: wide volume identifier",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::volume_id,
         {u"\u65E5\u672C \u00C9t\u00E9 \U0001F4C0"s},
         true,
         u"\u65E5\u672C \u00C9t\u00E9 \U0001F4C0"s},
        {"options: wide publisher",
         &ImageOptionsKeys::kGroup,
         &ImageOptionsKeys::publisher_id,
         {u"\u0416\u0443\u0440\u043D\u0430\u043B"s},
         true,
         u"\u0416\u0443\u0440\u043D\u0430\u043B"s},
        {"entry: sector size", &DirEntryKeys::kGroup, &DirEntryKeys::sector_size, {}, false, 2048},
        {"entry: extent", &DirEntryKeys::kGroup, &DirEntryKeys::Extent, {}, false, 0},
        {"entry: finder record", &DirEntryKeys::kGroup, &DirEntryKeys::AVFinderInfo, {}, false, kZeros32},
        {"entry: 32 zero bytes not stored",
         &DirEntryKeys::kGroup,
         &DirEntryKeys::AVFinderInfo,
         {kZeros32},
         false,
         kZeros32},
        {"entry: empty finder record kept",
         &DirEntryKeys::kGroup,
         &DirEntryKeys::AVFinderInfo,
         {""s},
         true,
         ""s},
        {"entry: 31 zero bytes kept",
         &DirEntryKeys::kGroup,
         &DirEntryKeys::AVFinderInfo,
         {std::string(31, '\0')},
         true,
         std::string(31, '\0')},
        {"entry: 33 zero bytes kept",
         &DirEntryKeys::kGroup,
         &DirEntryKeys::AVFinderInfo,
         {std::string(33, '\0')},
         true,
         std::string(33, '\0')},
        {"entry: finder record with a type",
         &DirEntryKeys::kGroup,
         &DirEntryKeys::AVFinderInfo,
         {"MooVTVOD"s + std::string(24, '\0')},
         true,
         "MooVTVOD"s + std::string(24, '\0')},
        {"entry: finder record cleared again",
         &DirEntryKeys::kGroup,
         &DirEntryKeys::AVFinderInfo,
         {"MooV"s + std::string(28, '\0'), kZeros32},
         false,
         kZeros32},
        {"device: test option", &DeviceInfoKeys::kGroup, &DeviceInfoKeys::intest, {}, false, 1},
        {"device: transport", &DeviceInfoKeys::kGroup, &DeviceInfoKeys::transport_id, {}, false, 1},
        {"device: writes DVD-R", &DeviceInfoKeys::kGroup, &DeviceInfoKeys::supports_DVD_R, {}, false, false},
        {"device: test option 0 kept", &DeviceInfoKeys::kGroup, &DeviceInfoKeys::intest, {0}, true, 0},
        {"device: test option back to 1", &DeviceInfoKeys::kGroup, &DeviceInfoKeys::intest, {0, 1}, false, 1},
        {"sink: one copy", &ImageSinkKeys::kGroup, &ImageSinkKeys::copies, {1}, false, 1},
        {"sink: segmented", &ImageSinkKeys::kGroup, &ImageSinkKeys::is_segmented, {true}, false, true},
        {"sink: two copies", &ImageSinkKeys::kGroup, &ImageSinkKeys::copies, {2}, true, 2},
        {"master: side", &MasterOptionsKeys::kGroup, &MasterOptionsKeys::disc_side, {}, false, 1},
        {"master: size", &MasterOptionsKeys::kGroup, &MasterOptionsKeys::disc_size, {}, false, 2},
        {"master: protocol", &MasterOptionsKeys::kGroup, &MasterOptionsKeys::protocol_version, {}, false, 1},
        {"master: layers", &MasterOptionsKeys::kGroup, &MasterOptionsKeys::layer_count, {}, false, 1},
        {"master: sides", &MasterOptionsKeys::kGroup, &MasterOptionsKeys::side_count, {}, false, 1},
        {"master: report",
         &MasterOptionsKeys::kGroup,
         &MasterOptionsKeys::create_ddp_report,
         {},
         false,
         false},
        {"master: regions", &MasterOptionsKeys::kGroup, &MasterOptionsKeys::playable_regions, {}, false, 192},
        {"master: regions 192 stored",
         &MasterOptionsKeys::kGroup,
         &MasterOptionsKeys::playable_regions,
         {192},
         false,
         192},
        {"master: regions 0 kept",
         &MasterOptionsKeys::kGroup,
         &MasterOptionsKeys::playable_regions,
         {0},
         true,
         0},
        {"image information: sector size",
         &ImageInfoKeys::kGroup,
         &ImageInfoKeys::sector_size,
         {},
         false,
         2048},
        {"addition: protection", &ImageAdditionsKeys::kGroup, &ImageAdditionsKeys::css_type, {}, false, 0},
        {"volume: identifier", &VolumeParamsKeys::kGroup, &VolumeParamsKeys::volume_id, {u""s}, false, u""s},
        {"volume: compressed",
         &VolumeParamsKeys::kGroup,
         &VolumeParamsKeys::id_is_compressed,
         {},
         false,
         false},
        {"track zone: blank", &TrackRZoneKeys::kGroup, &TrackRZoneKeys::blank, {}, false, false},
        {"track zone: minute", &TrackRZoneKeys::kGroup, &TrackRZoneKeys::minute, {}, false, 0},
        // Menus.
        {"item: no button", &HLILayerKeys::kGroup, &HLILayerKeys::ButtonNumber, {}, false, 256},
        {"item: button 256 written back",
         &HLILayerKeys::kGroup,
         &HLILayerKeys::ButtonNumber,
         {3, 256},
         false,
         256},
        {"item: button 0 kept", &HLILayerKeys::kGroup, &HLILayerKeys::ButtonNumber, {0}, true, 0},
        {"item: up", &HLILayerKeys::kGroup, &HLILayerKeys::UpItem, {}, false, "auto"s},
        {"item: down", &HLILayerKeys::kGroup, &HLILayerKeys::DownItem, {}, false, "auto"s},
        {"item: left", &HLILayerKeys::kGroup, &HLILayerKeys::LeftItem, {}, false, "auto"s},
        {"item: right", &HLILayerKeys::kGroup, &HLILayerKeys::RightItem, {}, false, "auto"s},
        {"item: no navigation kept", &HLILayerKeys::kGroup, &HLILayerKeys::RightItem, {""s}, true, ""s},
        {"item: label", &MenuItemKeys::kGroup, &MenuItemKeys::Label, {}, false, ""s},
        {"item: text layer off", &TextLayerKeys::kGroup, &TextLayerKeys::On, {}, false, false},
        {"thumbnail: chosen position",
         &ThumbLayerKeys::kGroup,
         &ThumbLayerKeys::UserEditedSreamPos,
         {true},
         true,
         true},
        {"menu: automatic routes", &MenuKeys::kGroup, &MenuKeys::autoRouteAllButtons, {}, false, true},
        {"menu: wrap", &MenuKeys::kGroup, &MenuKeys::wrapButtonsDuringAutoRoute, {}, false, true},
        {"menu: compiled", &MenuKeys::kGroup, &MenuKeys::compiled, {}, false, false},
        {"menu: motion duration", &MenuKeys::kGroup, &MenuKeys::motionDuration, {}, false, 0.0},
        {"font: face", &FontKeys::kGroup, &FontKeys::Face, {}, false, "Arial"s},
        {"font: size", &FontKeys::kGroup, &FontKeys::Size, {}, false, 12},
        {"font: character set", &FontKeys::kGroup, &FontKeys::UniCharSet, {}, false, -1},
        {"font: character set 0 kept", &FontKeys::kGroup, &FontKeys::UniCharSet, {0}, true, 0},
        {"shadow: blur", &ShadowKeys::kGroup, &ShadowKeys::Blur, {}, false, 1.0},
        {"shadow: opacity", &ShadowKeys::kGroup, &ShadowKeys::Opacity, {}, false, 1.0},
        {"shadow: angle", &ShadowKeys::kGroup, &ShadowKeys::Angle, {}, false, 0.0},
        // (S)VCD.
        {"SVCD: album set number", &SVCDKeys::kGroup, &SVCDKeys::AlbumSetSeqNumber, {}, false, 1},
        {"SVCD: volumes", &SVCDKeys::kGroup, &SVCDKeys::NumberOfVolumes, {}, false, 1},
        {"SVCD: compliance", &SVCDKeys::kGroup, &SVCDKeys::VCDCompliance, {}, false, true},
        {"SVCD: compliance off kept", &SVCDKeys::kGroup, &SVCDKeys::VCDCompliance, {false}, true, false},
        {"play item: video description",
         &SVCDSPItemKeys::kGroup,
         &SVCDSPItemKeys::VideoDescription,
         {},
         false,
         4},
        {"track: audio description", &SVCDTrackKeys::kGroup, &SVCDTrackKeys::AudioDescription, {}, false, 2},
        {"track: video description", &SVCDTrackKeys::kGroup, &SVCDTrackKeys::VideoDescription, {}, false, 6},
        {"track: video description 6 stored",
         &SVCDTrackKeys::kGroup,
         &SVCDTrackKeys::VideoDescription,
         {6},
         false,
         6},
        {"track: video description 0 kept",
         &SVCDTrackKeys::kGroup,
         &SVCDTrackKeys::VideoDescription,
         {0},
         true,
         0},
        {"selection list: identifier",
         &SVCDSelectListKeys::kGroup,
         &SVCDSelectListKeys::ListID,
         {},
         false,
         1},
        {"selection list: base",
         &SVCDSelectListKeys::kGroup,
         &SVCDSelectListKeys::BaseSelectionNo,
         {},
         false,
         1},
        {"selection list: selections",
         &SVCDSelectListKeys::kGroup,
         &SVCDSelectListKeys::NoOfSelctions,
         {},
         false,
         1},
        {"selection list: play item",
         &SVCDSelectListKeys::kGroup,
         &SVCDSelectListKeys::PlayItemNo,
         {},
         false,
         1},
        {"selection list: next offset",
         &SVCDSelectListKeys::kGroup,
         &SVCDSelectListKeys::NextListOffset,
         {},
         false,
         0},
        {"play-item number", &PINKeys::kGroup, &PINKeys::PlayItemNo, {}, false, 1},
        {"play-item number 0 kept", &PINKeys::kGroup, &PINKeys::PlayItemNo, {0}, true, 0},
        {"command list: count",
         &SVCDCommandListKeys::kGroup,
         &SVCDCommandListKeys::CommandCount,
         {},
         false,
         1},
        // DVD-Audio.
        {"audio manager: identifier", &AMGKeys::kGroup, &AMGKeys::id, {}, false, "            "s},
        {"audio manager: register without reader", &AMGKeys::kGroup, &AMGKeys::HGR_INF, {5}, true, 5},
        {"audio manager: volumes", &AMGIKeys::kGroup, &AMGIKeys::VolumeCount, {}, false, 1},
        {"audio manager: volume number", &AMGIKeys::kGroup, &AMGIKeys::VolumeNumber, {}, false, 1},
        {"audio object: dynamic range", &AOBKeys::kGroup, &AOBKeys::DRC, {}, false, 128},
        {"audio object: dynamic range 0 kept", &AOBKeys::kGroup, &AOBKeys::DRC, {0}, true, 0},
        {"audio program chain: title", &APGCKeys::kGroup, &APGCKeys::IsATT, {}, false, true},
        {"audio zone: side", &AOSKeys::kGroup, &AOSKeys::DiskSide, {}, false, 1},
        {"palette: luminance", &SPPaletteEntryKeys::kGroup, &SPPaletteEntryKeys::Luminance, {}, false, 16},
        {"palette: Cb", &SPPaletteEntryKeys::kGroup, &SPPaletteEntryKeys::Cb, {}, false, 16},
        {"palette: Cr 16 stored", &SPPaletteEntryKeys::kGroup, &SPPaletteEntryKeys::Cr, {16}, false, 16},
        {"still unit: display mode", &ASVUKeys::kGroup, &ASVUKeys::displayMode, {}, false, 3},
        {"still stream: decode type", &ASVStreamKeys::kGroup, &ASVStreamKeys::decodeType, {}, false, "NONE"s},
        {"still stream: NONE stored",
         &ASVStreamKeys::kGroup,
         &ASVStreamKeys::decodeType,
         {"NONE"s},
         false,
         "NONE"s},
        {"still stream: empty kept", &ASVStreamKeys::kGroup, &ASVStreamKeys::decodeType, {""s}, true, ""s},
        // Fades, overlays, slides.
        {"fade: mask number", &FadeKeys::kGroup, &FadeKeys::maskNumber, {}, false, 1},
        {"fade: random pick", &FadeKeys::kGroup, &FadeKeys::OKForRandomPick, {}, false, true},
        {"fade: mask number 0 kept", &FadeKeys::kGroup, &FadeKeys::maskNumber, {0}, true, 0},
        {"unsigned parameter", &psUInt32Keys::kGroup, &psUInt32Keys::uint32, {}, false, 0},
        {"transition: duration",
         &TLTransitionKeys::kGroup,
         &TLTransitionKeys::transitionDuration,
         {},
         false,
         -1.0},
        {"transition: duration 0.0 kept",
         &TLTransitionKeys::kGroup,
         &TLTransitionKeys::transitionDuration,
         {0.0},
         true,
         0.0},
        {"text overlay: fade", &TLFontKeys::kGroup, &TLFontKeys::fadeDuration, {}, false, -1.0},
        {"effect: fade", &TLEffectKeys::kGroup, &TLEffectKeys::fadeDuration, {}, false, -1.0},
        {"overlay text: alignment", &FontInfoKeys::kGroup, &FontInfoKeys::TextAlignment, {}, false, 1},
        {"overlay text: text", &FontInfoKeys::kGroup, &FontInfoKeys::Text, {}, false, u""s},
        {"slide: duration", &slKeys::kGroup, &slKeys::duration, {}, false, -1.0},
        {"slide: default background", &slKeys::kGroup, &slKeys::useDfltBkgColor, {}, false, true},
        {"slide: duration -1.0 stored", &slKeys::kGroup, &slKeys::duration, {5.0, -1.0}, false, -1.0},
        {"transition settings: fade", &tsKeys::kGroup, &tsKeys::fadeDuration, {}, false, -1.0},
        {"slideshow: archiving possible",
         &SlideshowKeys::kGroup,
         &SlideshowKeys::canArchiveSlides,
         {},
         false,
         true},
        {"slideshow: is one", &SlideshowKeys::kGroup, &SlideshowKeys::isSlideshow, {}, false, false},
        {"slideshow: archive", &SlideshowKeys::kGroup, &SlideshowKeys::archiveSlides, {}, false, false},
    };
    return cases;
}

// Saves the node in the binary format and reads it back as a separate tree; the node passed in is
// only read. The result has to be checked before it is dereferenced, as the callers do with
// ASSERT_TRUE.
NodePtr ThroughBinary(const AVTreeBase& node) {
    MemoryStream out;
    WriteAVTreeBinary(out, node);
    // A second stream is made from the bytes written, so reading does not depend on the position
    // at which writing left the first one.
    MemoryStream in(out.Data());
    return NodePtr(ReadAVTreeBinary(in));
}

// Runs one case on a fresh node: it binds the node if asked, applies the writes, checks the node
// in memory, then saves it in both formats and repeats the checks on the two reloaded trees. It
// returns void because ASSERT_TRUE leaves the function with a plain return. Such a failure ends
// this case only, and the calling loop goes on with the next row.
void RunCase(const Case& c, bool bound) {
    // All rows fail at the same source lines, so the trace has to say which row it was. The suffix
    // tells the two runs of a row apart.
    SCOPED_TRACE(std::string(c.what) + (bound ? " (bound)" : " (named children)"));
    const KeyGroup& group = *c.group;
    // Taking the name from the group's own record means that a row cannot misspell it, and that
    // the saved trees carry the name that the dictionary defines.
    NodePtr node = NewTree(group.nodeName->Text());
    // Binding comes before the first write, so that every value of this run is written to a node
    // that already has its key table. Bound later, the node would already hold children made
    // without the table, and the run would test a mixture of both kinds.
    if (bound) node.AsTree()->SetStatic(group.begin(), group.end(), 0);
    // Writes in list order. For ButtonNumber with {3, 256}, writing 3 makes a child, and writing
    // 256, the default, has to take it away again; leaving the 3 in place would give a wrong value
    // as well as a wrong child count.
    for (const Value& value : c.sets) Write(*c.key, *node, value);
    // Checked before the value is read, so that it shows the effect of the writes alone. Should
    // the read below add a child, that child would be in the tree when it is saved, and the child
    // counts of the reloaded trees would give it away.
    EXPECT_EQ(Stores(*node, *c.key), c.stored);
    EXPECT_EQ(Read(*c.key, *node, c.reads), c.reads);

    // Kept in a variable because it serves twice: as input for the parser and as the message of
    // the checks below. A failure on the binary tree thus also prints the contents of the node in
    // readable form.
    const std::string text = WriteText(*node);
    NodePtr fromText = ParseText(text);
    // Has to be an ASSERT, not an EXPECT: the loop below dereferences both pointers, so the case
    // must stop here if a tree could not be read.
    ASSERT_TRUE(fromText);
    NodePtr fromBinary = ThroughBinary(*node);
    ASSERT_TRUE(fromBinary);
    // Iterates over the addresses of the two local pointers, which stay alive for the whole loop.
    // The text tree is checked first, then the binary one, against the same expectations as the
    // node in memory.
    for (const NodePtr* reloaded : {&fromText, &fromBinary}) {
        EXPECT_EQ(Stores(**reloaded, *c.key), c.stored) << text;
        // A case uses a single key, so a reloaded tree has either exactly one child or none. The
        // count catches what a lookup of this key would miss, such as a default saved under
        // another key. For "SPU: width", which reads 720 unset, the count must be 0: the 720 comes
        // from the key and not from the saved data.
        EXPECT_EQ(reloaded->AsTree()->ChildCount(), c.stored ? 1u : 0u) << text;
        EXPECT_EQ(Read(*c.key, **reloaded, c.reads), c.reads) << text;
    }
}

// Here the node gets no key table, so a written value becomes a child found by its name. Failures
// are collected row by row, and one run reports all failing rows.
TEST(DictionaryCases, OnNodesWithNamedChildren) {
    for (const Case& c : Cases()) RunCase(c, false);
}

// Repeats the same rows with SetStatic applied first. The expectations are shared, so a row passes
// only if binding a node changes neither what is stored nor what is read.
TEST(DictionaryCases, OnNodesBoundToTheirKeyTable) {
    for (const Case& c : Cases()) RunCase(c, true);
}

// The element default of "PictureStart" is 0 at every index, and reading stores nothing.
TEST(DictionaryCases, PictureStartReadsZeroAtAnyIndex) {
    NodePtr entry = NewTree("Entry");
    // The indices run from the first element up to 0xFFFFFFFF, the largest value of the index
    // type. At that index, code that computed index + 1 in 32 bits would wrap round to 0, and code
    // that grew the array to fit would need over four thousand million elements.
    for (const uint32_t index : {0u, 1u, 15u, 4096u, 0xFFFFFFFFu}) {
        EXPECT_EQ(FieldKey::GetElement<int32_t>(Stream::EntryKeys::PictureStart, *entry, index), 0) << index;
    }
    // Checked after all five reads: not even an empty array may have been created by asking for an
    // element.
    EXPECT_EQ(entry.AsTree()->ChildCount(), 0u);
    // Writes index 2 into an entry that has no array yet, so indices 0 and 1 are left without a
    // value of their own. The reads after the reload depend on this gap.
    FieldKey::SetElement<int32_t>(Stream::EntryKeys::PictureStart, *entry, 2, 188);
    NodePtr reloaded = ThroughBinary(*entry);
    ASSERT_TRUE(reloaded);
    // Index 0 lies in the gap before the written element and index 3 lies just past the last one;
    // both must give the element default 0. Index 2 between them must still give 188, which shows
    // that the gap did not shift the element on its way through the binary format.
    EXPECT_EQ(FieldKey::GetElement<int32_t>(Stream::EntryKeys::PictureStart, *reloaded, 0), 0);
    EXPECT_EQ(FieldKey::GetElement<int32_t>(Stream::EntryKeys::PictureStart, *reloaded, 2), 188);
    EXPECT_EQ(FieldKey::GetElement<int32_t>(Stream::EntryKeys::PictureStart, *reloaded, 3), 0);
}

// The character set -1 is the unsigned value 4294967295 for readers of unsigned fields.
TEST(DictionaryCases, TheFontCharacterSetReadsAsAllOnesUnsigned) {
    NodePtr font = NewTree("Font");
    // The font is new and holds nothing, so both reads give the key's default. As a 32-bit
    // integer, -1 has all bits set, which read as unsigned is 2^32 - 1 = 4294967295. A reader of
    // the unsigned field must therefore compare with that number.
    EXPECT_EQ(FieldKey::Get<uint32_t>(MenuCore::FontKeys::UniCharSet, *font), 4294967295u);
    EXPECT_EQ(FieldKey::Get<int32_t>(MenuCore::FontKeys::UniCharSet, *font), -1);
}

// A stored finder record of zero bytes is told from the default by its length and bytes, never as
// a C string: every record below differs from the default and is written and read back whole.
TEST(DictionaryCases, FinderRecordsWithZeroBytesKeepTheirLengthThroughBothFormats) {
    // The lengths are 0, 1, 31, 33, 32, 32 and 64. The records of zero bytes differ from the
    // default in length alone. The two with 32 bytes have the right length and differ in one byte,
    // the last or the first. With the 0x01 at the end, a comparison that stopped at the first zero
    // byte would take the record for the default and drop it.
    const std::vector<std::string> records = {""s,
                                              "\0"s,
                                              std::string(31, '\0'),
                                              std::string(33, '\0'),
                                              std::string(31, '\0') + "\x01"s,
                                              "\x01"s + std::string(31, '\0'),
                                              std::string(64, '\0')};
    const AVTreeKey& key = Image::DirEntryKeys::AVFinderInfo;
    for (const std::string& record : records) {
        // The length is traced instead of the contents, because zero bytes are hard to make out in
        // a message. Both 32-byte records show the same number.
        SCOPED_TRACE(record.size());
        NodePtr entry = NewTree("DirEntry");
        FieldKey::Set<std::string>(key, *entry, record);
        // Looks the child up by name on the node itself, since reading through the key would not
        // tell a stored value from a default. If a record was taken for the default, the test ends
        // here, and the records after it are not run.
        ASSERT_TRUE(entry->FindConst(key.GetName()).IsValid());
        // Both trees are made before the loop body runs, and the list keeps them alive until the
        // loop ends. The entry itself is left as it was, with the record still stored for the step
        // after the loop.
        for (NodePtr reloaded : {ParseText(WriteText(*entry)), ThroughBinary(*entry)}) {
            ASSERT_TRUE(reloaded);
            const std::string read = FieldKey::Get<std::string>(key, *reloaded);
            // The length is compared on its own first, so that a record cut short or padded shows
            // up as two plain numbers and not as two strings of unprintable bytes.
            EXPECT_EQ(read.size(), record.size());
            EXPECT_EQ(read, record);
        }
        // Writing the default over the stored record has to remove the child, whatever the length
        // of the record was. For the 64-byte record, comparing only as many bytes as the new value
        // has would find no difference and could leave the old child in place.
        FieldKey::Set<std::string>(key, *entry, kZeros32);
        EXPECT_EQ(entry.AsTree()->ChildCount(), 0u);
    }
}

} // namespace
