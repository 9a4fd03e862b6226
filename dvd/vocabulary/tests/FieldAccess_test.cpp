// Tests of the vocabulary on real trees: defaults read without being stored, values equal to a
// default never stored, other values kept exactly through the text format, typed arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/AudioEncoderKeys.h"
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
#include "dvd/vocabulary/StreamFileKeys.h"
#include "dvd/vocabulary/StreamInfoKeys.h"
#include "dvd/vocabulary/TapeListKeys.h"
#include "dvd/vocabulary/TextDataKeys.h"
#include "dvd/vocabulary/TitleSetKeys.h"
#include "dvd/vocabulary/TrackKeys.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"
#include "dvd/vocabulary/VideoManagerKeys.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"
#include "dvd/vocabulary/tests/VocabularyTestSupport.h"

namespace {

using namespace vocabtest;
using namespace std::string_literals;

// One case: a key of a node type, an optional value set through the key, whether the node then
// stores a child for the key, and the value it reads (after a save to the text format and a reload
// too). A case runs on a node with named children and on a node bound to the type's key table.
struct FieldCase {
    // Shown in the failure trace, so it should tell the case apart from its neighbours.
    const char* what;
    // Supplies both the name of the node to create and, for the bound run, the key table to bind
    // it to.
    const KeyGroup* group;
    const AVTreeKey* key;
    // Empty means that nothing is written and the case tests the default alone.
    std::optional<Value> set;
    // Also fixes the number of children after a reload: 1 if true, 0 if false. A value set to its
    // default therefore has to be listed with false.
    bool stored;
    // Passed to the reading helper as well as compared with its result, so the kind of value
    // matters: the default volume name is expected as UTF-16 in one row and as UTF-8 bytes in the
    // next.
    Value reads;
};

// Builds the table on the first call and hands out the same one afterwards, so the runs with named
// and with bound nodes go through identical cases.
const std::vector<FieldCase>& FieldCases() {
    using namespace DravelCore;
    using namespace Stream;
    // The literal decides the kind of value: 1 is an integer, 1.0 a double, int64_t{0} a 64-bit
    // integer. The s suffix keeps zero bytes inside a text, and the alias is split after \x02
    // because the "a" that follows would be taken as another hexadecimal digit. In the track name
    // each UTF-16 unit is converted on its own, so the surrogate pair D83D DE00 becomes the six
    // bytes ED A0 BD ED B8 80.
    static const std::vector<FieldCase> cases = {
        {"new project: NTSC", &DROverviewKeys::kGroup, &DROverviewKeys::isNTSC, {}, false, true},
        {"new project: zoom", &DROverviewKeys::kGroup, &DROverviewKeys::monitorZoom, {}, false, 1.0},
        {"new project: style", &DROverviewKeys::kGroup, &DROverviewKeys::styleName, {}, false, "Chrome"s},
        {"new project: theme",
         &DROverviewKeys::kGroup,
         &DROverviewKeys::themeName,
         {},
         false,
         "DefaultStyle"s},
        {"new project: menu number",
         &DROverviewKeys::kGroup,
         &DROverviewKeys::untitledMenuNumber,
         {},
         false,
         1},
        {"new project: default title",
         &DROverviewKeys::kGroup,
         &DROverviewKeys::useDefaultTitle,
         {},
         false,
         true},
        {"style set to its default", &DROverviewKeys::kGroup, &DROverviewKeys::styleName, "Chrome"s, false,
         "Chrome"s},
        {"another style", &DROverviewKeys::kGroup, &DROverviewKeys::styleName, "Glass"s, true, "Glass"s},
        {"no version number", &DRKeys::kGroup, &DRKeys::VersionNumber, {}, false, 0},
        {"new preferences: encode audio",
         &GrenwickPrefs::EncodeSetupKeys::kGroup,
         &GrenwickPrefs::EncodeSetupKeys::encodeAudio,
         {},
         false,
         true},
        {"new preferences: encode video",
         &GrenwickPrefs::EncodeSetupKeys::kGroup,
         &GrenwickPrefs::EncodeSetupKeys::encodeVideo,
         {},
         false,
         true},
        {"new preferences: cached video",
         &GrenwickPrefs::GrenwickPrefsKeys::kGroup,
         &GrenwickPrefs::GrenwickPrefsKeys::keepCachedVideo,
         {},
         false,
         false},
        {"cached video kept", &GrenwickPrefs::GrenwickPrefsKeys::kGroup,
         &GrenwickPrefs::GrenwickPrefsKeys::keepCachedVideo, true, true, true},
        {"new track: decode type", &TrackKeys::kGroup, &TrackKeys::decodeType, {}, false, "NONE"s},
        {"new track: track type", &TrackKeys::kGroup, &TrackKeys::trackType, {}, false, ""s},
        {"track name as UTF-8, one unit at a time", &TrackKeys::kGroup, &TrackKeys::trackName,
         u"\u00e9\U0001F600"s, true, "\xC3\xA9\xED\xA0\xBD\xED\xB8\x80"s},
        {"new volume: UDF", &VolInfoKeys::kGroup, &VolInfoKeys::BuildUDF, {}, false, true},
        {"new volume: encryption", &VolInfoKeys::kGroup, &VolInfoKeys::discEncryptionStatus, {}, false, 2},
        {"new volume: layers", &VolInfoKeys::kGroup, &VolInfoKeys::discLayerCount, {}, false, 1},
        {"new volume: side", &VolInfoKeys::kGroup, &VolInfoKeys::discSide, {}, false, 1},
        {"new volume: sides", &VolInfoKeys::kGroup, &VolInfoKeys::discSideCount, {}, false, 1},
        {"new volume: size", &VolInfoKeys::kGroup, &VolInfoKeys::discSize, {}, false, 2},
        {"new volume: sector size", &VolInfoKeys::kGroup, &VolInfoKeys::sectorSize, {}, false, 2048},
        {"new volume: tape version", &VolInfoKeys::kGroup, &VolInfoKeys::TapeDDVVersion, {}, false, 2},
        {"new volume: name", &VolInfoKeys::kGroup, &VolInfoKeys::disk_name, {}, false, u"DVDVolume"s},
        {"volume name set to its default", &VolInfoKeys::kGroup, &VolInfoKeys::disk_name, u"DVDVolume"s,
         false, "DVDVolume"s},
        {"another volume name", &VolInfoKeys::kGroup, &VolInfoKeys::disk_name, u"Disque \u00e9t\u00e9"s, true,
         "Disque \xC3\xA9t\xC3\xA9"s},
        {"new entry point: valid", &EntryPointKeys::kGroup, &EntryPointKeys::isValidBP, {}, false, true},
        {"new entry point: type", &EntryPointKeys::kGroup, &EntryPointKeys::bPointType, {}, false, ""s},
        {"new palette entry: group", &PaletteEntryKeys::kGroup, &PaletteEntryKeys::IsGroup, {}, false, true},
        {"new palette entry: expanded",
         &PaletteEntryKeys::kGroup,
         &PaletteEntryKeys::IsExpanded,
         {},
         false,
         true},
        {"new program chain: title order", &PGCKeys::kGroup, &PGCKeys::TitleOrderingNumber, {}, false, -1},
        {"new program chain: palette", &PGCKeys::kGroup, &PGCKeys::UseGlobalPalette, {}, false, true},
        {"new program chain: domain", &PGCKeys::kGroup, &PGCKeys::domain, {}, false, ""s},
        {"new overview: country",
         &PGCOverviewKeys::kGroup,
         &PGCOverviewKeys::ptlCountryCode,
         {},
         false,
         808475226},
        {"new title: angles", &TTKeys::kGroup, &TTKeys::AGL_Ns, {}, false, 1},
        {"new title: playback bit 1", &TT_PB_TYKeys::kGroup, &TT_PB_TYKeys::TT_PB_TY1, {}, false, 1},
        {"new title: playback bit 4", &TT_PB_TYKeys::kGroup, &TT_PB_TYKeys::TT_PB_TY4, {}, false, 1},
        {"new title: title type", &TT_PB_TYKeys::kGroup, &TT_PB_TYKeys::TT_TY, {}, false, 0},
        {"new language unit", &LUKeys::kGroup, &LUKeys::LCD, {}, false, 0},
        {"unattended: disc copies", &AutoDVDKeys::kGroup, &AutoDVDKeys::dvdrCopies, {}, false, 1},
        {"unattended: tape copies", &AutoDVDKeys::kGroup, &AutoDVDKeys::dltCopies, {}, false, 1},
        {"unattended: image option", &AutoDVDKeys::kGroup, &AutoDVDKeys::imageOption, {}, false, 1},
        {"unattended: volume", &AutoDVDKeys::kGroup, &AutoDVDKeys::writeDVDVolume, {}, false, true},
        {"alias with zero bytes", &AutoDVDKeys::kGroup, &AutoDVDKeys::srcDirAlias,
         "\0\x01\x02"
         "alias\0\xff"s,
         true,
         "\0\x01\x02"
         "alias\0\xff"s},
        {"identifier of twelve spaces", &VMGKeys::kGroup, &VMGKeys::id, {}, false, "            "s},
        {"identifier set to twelve spaces", &VMGKeys::kGroup, &VMGKeys::id, "            "s, false,
         "            "s},
        {"identifier with a zero byte", &VMGKeys::kGroup, &VMGKeys::id, "           \0"s, true,
         "           \0"s},
        {"manager overview: first play",
         &VMGOverviewKeys::kGroup,
         &VMGOverviewKeys::initialHasFP,
         {},
         false,
         true},
        {"manager overview: menus",
         &VMGOverviewKeys::kGroup,
         &VMGOverviewKeys::initialHasVMGM,
         {},
         false,
         true},
        {"manager overview: title sets",
         &VMGOverviewKeys::kGroup,
         &VMGOverviewKeys::initialVTSCount,
         {},
         false,
         1},
        {"manager information: volumes", &VMGIKeys::kGroup, &VMGIKeys::VolumeCount, {}, false, 1},
        {"text data: character set", &TextDataKeys::kGroup, &TextDataKeys::CHRS, {}, false, 1},
        {"play list: entry type", &PlayListKeys::kGroup, &PlayListKeys::SourceEPType, {}, false, 1},
        {"motion menus: bit rate", &MMenuEncParmsKeys::kGroup, &MMenuEncParmsKeys::Bitrate, {}, false, 0},
        {"source: compatible version", &sourceKeys::kGroup, &sourceKeys::CompatibleVersion, {}, false, 1},
        {"source: time-code mode", &sourceKeys::kGroup, &sourceKeys::TCMode, {}, false, 3},
        {"source: type", &sourceKeys::kGroup, &sourceKeys::Type, {}, false, 1},
        {"tape list: time-code format", &TapeListKeys::kGroup, &TapeListKeys::TCFormat, {}, false, 19},
        {"MPVS: width", &MPVSKeys::kGroup, &MPVSKeys::SRCHDIM, {}, false, 720},
        {"MPVS: height", &MPVSKeys::kGroup, &MPVSKeys::SRCVDIM, {}, false, 480},
        {"MPVS: NTSC", &MPVSKeys::kGroup, &MPVSKeys::VIDEOFORMAT, {}, false, 2},
        {"MPVS: frame rate", &MPVSKeys::kGroup, &MPVSKeys::FRAMERATECODE, {}, false, 4},
        {"MPVS: main profile", &MPVSKeys::kGroup, &MPVSKeys::PROFILE, {}, false, 4},
        {"MPVS: main level", &MPVSKeys::kGroup, &MPVSKeys::LEVEL, {}, false, 8},
        {"MPVS: mean rate", &MPVSKeys::kGroup, &MPVSKeys::MEANBITRATE, {}, false, 4000000},
        {"MPVS: minimum rate", &MPVSKeys::kGroup, &MPVSKeys::MINBITRATE, {}, false, 2000000},
        {"MPVS: maximum rate", &MPVSKeys::kGroup, &MPVSKeys::MAXBITRATE, {}, false, 8000000},
        {"MPVS: group size", &MPVSKeys::kGroup, &MPVSKeys::GOPSIZE, {}, false, 13},
        {"MPVS: B pictures", &MPVSKeys::kGroup, &MPVSKeys::BPICTURES, {}, false, 2},
        {"MPVS: encoder", &MPVSKeys::kGroup, &MPVSKeys::ENCODERNAME, {}, false, "DERI2ZIZ2"s},
        {"MPVS: set name", &MPVSKeys::kGroup, &MPVSKeys::SETNAME, {}, false, "VideoParams"s},
        {"MPVS: mean rate set to its default", &MPVSKeys::kGroup, &MPVSKeys::MEANBITRATE, 4000000, false,
         4000000},
        {"audio: sampling rate",
         &AudioEncParamsKeys::kGroup,
         &AudioEncParamsKeys::AudioSamplingRate,
         {},
         false,
         48000},
        {"audio: channels", &AudioEncParamsKeys::kGroup, &AudioEncParamsKeys::AudioChannels, {}, false, 2},
        {"audio: sample size",
         &AudioEncParamsKeys::kGroup,
         &AudioEncParamsKeys::AudioBitsPerChannel,
         {},
         false,
         8},
        {"audio: bit rate", &AudioEncParamsKeys::kGroup, &AudioEncParamsKeys::AudioBitRate, {}, false, 96000},
        {"audio: format", &AudioEncParamsKeys::kGroup, &AudioEncParamsKeys::AudioFormat, {}, false, 1},
        {"audio: encoder", &AudioEncParamsKeys::kGroup, &AudioEncParamsKeys::EncoderName, {}, false, "QSE"s},
        {"audio: set name",
         &AudioEncParamsKeys::kGroup,
         &AudioEncParamsKeys::SetName,
         {},
         false,
         "AudioParams"s},
        {"dialogue normalisation is signed",
         &AudioEncParamsKeys::kGroup,
         &AudioEncParamsKeys::DolbyDialogNormalization,
         {},
         false,
         -26},
        {"dialogue normalisation kept", &AudioEncParamsKeys::kGroup,
         &AudioEncParamsKeys::DolbyDialogNormalization, -31, true, -31},
        {"original set to its default", &AudioEncParamsKeys::kGroup, &AudioEncParamsKeys::DolbyOriginal, true,
         false, true},
        {"highlight: one group", &HLIKeys::kGroup, &HLIKeys::nButtonGroups, {}, false, 1},
        {"button: colour table 1", &HLIButtonKeys::kGroup, &HLIButtonKeys::buttonColor, {}, false, 1},
        {"stream: field order", &StreamInfoKeys::kGroup, &StreamInfoKeys::topFieldFirst, {}, false, 1},
        {"stream: layer", &StreamInfoKeys::kGroup, &StreamInfoKeys::Layer, {}, false, 1},
        {"stream: file", &StreamInfoKeys::kGroup, &StreamInfoKeys::File, {}, false, true},
        {"stream: aspect ratio", &StreamInfoKeys::kGroup, &StreamInfoKeys::AspectRatio, {}, false, 0},
        {"access-unit offset above 2^32", &StreamInfoKeys::kGroup, &StreamInfoKeys::AUInfoOffset,
         int64_t{0x123456789}, true, int64_t{0x123456789}},
        {"size with a zero low word", &StreamInfoKeys::kGroup, &StreamInfoKeys::Size, int64_t{1} << 32, true,
         int64_t{1} << 32},
        {"encoder parameters: time-code mode", &MPVEPARAMKeys::kGroup, &MPVEPARAMKeys::TCMODE, {}, false, 2},
        {"session file: version", &SessionFileKeys::kGroup, &SessionFileKeys::CurrentVersion, {}, false, 0},
        {"system-stream part: from",
         &SystemStreamPartKeys::kGroup,
         &SystemStreamPartKeys::From,
         {},
         false,
         int64_t{0}},
    };
    return cases;
}

// Takes one case through three stages, the node itself, its text form and its binary form, and
// expects the same value and the same decision about storing in each. The flag chooses whether the
// first node keeps the value as a named child or in a slot of its bound table.
void RunFieldCase(const FieldCase& c, bool bound) {
    // All cases fail on the same source lines, so the trace has to name the case and the kind of
    // node.
    SCOPED_TRACE(std::string(c.what) + (bound ? " (bound)" : " (named children)"));
    const KeyGroup& group = *c.group;
    NodePtr node = NewTree(group.nodeName->Text());
    // Has to happen before the write; otherwise the value would be set on a plain node and the
    // bound run would not test writing to a slot.
    if (bound) node.AsTree()->SetStatic(group.begin(), group.end(), 0);
    if (c.set) Write(*c.key, *node, *c.set);
    // The answer must be the same for both kinds of node, whether the value sits in a child or in
    // a slot.
    EXPECT_EQ(Stores(*node, *c.key), c.stored);
    EXPECT_EQ(Read(*c.key, *node, c.reads), c.reads);

    // Kept in a variable so that the failure messages below can show the text that was parsed.
    const std::string text = WriteText(*node);
    NodePtr reloaded = ParseText(text);
    // The node is dereferenced next, so a failed parse must end this case. The assertion returns
    // from this function alone, and the calling loop goes on with the next case.
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(Stores(*reloaded, *c.key), c.stored) << text;
    // Counts all children, not just the one of this key. For a bound node this shows that the
    // other slots, still at their defaults, wrote nothing.
    EXPECT_EQ(reloaded.AsTree()->ChildCount(), c.stored ? 1u : 0u) << text;
    EXPECT_EQ(Read(*c.key, *reloaded, c.reads), c.reads) << text;

    // The binary file omits a value equal to its default just as the text file does.
    MemoryStream out;
    WriteAVTreeBinary(out, *node);
    // A second stream over the written bytes, so reading starts at the beginning.
    MemoryStream in(out.Data());
    NodePtr fromBinary(ReadAVTreeBinary(in));
    ASSERT_TRUE(fromBinary);
    // The count stands in for the check by key made on the text form: one child for a stored
    // value, none for a default.
    EXPECT_EQ(fromBinary.AsTree()->ChildCount(), c.stored ? 1u : 0u);
    EXPECT_EQ(Read(*c.key, *fromBinary, c.reads), c.reads);
}

// Here each value that is stored becomes a child found by name.
TEST(FieldAccess, DocumentedCasesOnNodesWithNamedChildren) {
    for (const FieldCase& c : FieldCases()) RunFieldCase(c, false);
}

// Repeats the same rows with the values in slots; a difference between the two tests points to the
// slot handling, not to the expected values.
TEST(FieldAccess, DocumentedCasesOnNodesBoundToTheirKeyTable) {
    for (const FieldCase& c : FieldCases()) RunFieldCase(c, true);
}

// Covers the way back, which the case table does not: a value is stored first and then overwritten
// with the default, and the stored entry must disappear rather than stay behind holding the
// default.
TEST(FieldAccess, SettingAStoredValueBackToItsDefaultRemovesTheChild) {
    NodePtr prefs = NewTree("GrenwickPrefs");
    const AVTreeKey& key = GrenwickPrefs::GrenwickPrefsKeys::keepCachedVideo;
    // The default of this key is false, so true is a value that has to be stored.
    FieldKey::Set<bool>(key, *prefs, true);
    // Asserted first, since the check for removal below would prove nothing if no child had ever
    // been created.
    ASSERT_TRUE(prefs->FindConst(key.GetName()).IsValid());
    FieldKey::Set<bool>(key, *prefs, false);
    EXPECT_FALSE(prefs->FindConst(key.GetName()).IsValid());
    // Comparing with the text of an untouched node shows that the removed child left no other
    // trace.
    EXPECT_EQ(WriteText(*prefs), WriteText(*NewTree("GrenwickPrefs")));

    // The same for a text: "Glass" is stored, then "Chrome", the default, takes the child away
    // again.
    NodePtr overview = NewTree("DROverview");
    FieldKey::Set<std::string>(DravelCore::DROverviewKeys::styleName, *overview, "Glass");
    FieldKey::Set<std::string>(DravelCore::DROverviewKeys::styleName, *overview, "Chrome");
    EXPECT_EQ(overview.AsTree()->ChildCount(), 0u);
}

// The country code default is the four bytes "ZZ00" in little-endian memory order.
TEST(FieldAccess, TheCountryCodeDefaultSpellsZZ00) {
    const int32_t code = DravelCore::PGCOverviewKeys::ptlCountryCode.GetDefault<int32_t>();
    // The number appears in the case table as 808475226; in hexadecimal the bytes can be read off,
    // with 5A for "Z" and 30 for "0".
    EXPECT_EQ(code, 0x30305A5A);
    // Takes the bytes out by shifting, lowest first, which gives 5A 5A 30 30 whatever the byte
    // order of the machine running the test.
    const unsigned char bytes[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                                    static_cast<unsigned char>(code >> 16),
                                    static_cast<unsigned char>(code >> 24)};
    // The length is given because the four bytes have no terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "ZZ00");
}

// Reads one default through a signed and an unsigned type. The node is left empty, so both reads
// come from the key: the bits FFFFFFE6 are -26 when signed and 4294967296 - 26 = 4294967270 when
// unsigned.
TEST(FieldAccess, DialogueNormalisationReadsSignedNotAsAnUnsignedValue) {
    NodePtr params = NewTree("AudioEncParams");
    EXPECT_EQ(FieldKey::Get<int32_t>(Stream::AudioEncParamsKeys::DolbyDialogNormalization, *params), -26);
    EXPECT_EQ(FieldKey::Get<uint32_t>(Stream::AudioEncParamsKeys::DolbyDialogNormalization, *params),
              4294967270u); // the same 32 bits
}

// Typed arrays: reading past the end yields the element default and stores nothing; setting
// pads with default elements; the elements survive the text format.
TEST(FieldAccess, TypedArraysReadTheirElementDefaultAndPadOnSet) {
    NodePtr pgc = NewTree("PGC");
    const AVTreeKey& uop = DravelCore::PGCKeys::UOP;
    // No array exists yet, so even this index counts as past the end and gives the element default
    // false.
    EXPECT_FALSE(FieldKey::GetElement<bool>(uop, *pgc, 24));
    // Reading must not create the array as a side effect.
    EXPECT_EQ(pgc.AsTree()->ChildCount(), 0u);
    // Setting index 24 creates the array and pads indices 0 to 23 with false, which makes the 25
    // elements counted below.
    FieldKey::SetElement<bool>(uop, *pgc, 24, true);
    // Guards the next line, which dereferences the result.
    ASSERT_NE(FieldKey::FindArray(uop, *pgc), nullptr);
    EXPECT_EQ(FieldKey::FindArray(uop, *pgc)->ChildCount(), 25u);
    NodePtr reloaded = ParseText(WriteText(*pgc));
    // Runs to index 25, one past the end, so it covers the padding, the element that was set and a
    // read beyond the array after the reload. The padding has to be written even though it equals
    // the element default, or the set element would move to another index.
    for (uint32_t i = 0; i < 26; ++i) EXPECT_EQ(FieldKey::GetElement<bool>(uop, *reloaded, i), i == 24) << i;

    // The reads that follow repeat the check with other groups and element types; these nodes are
    // only read, which the last line of the test relies on.
    NodePtr vmgi = NewTree("VMGI");
    EXPECT_FALSE(FieldKey::GetElement<bool>(DravelCore::VMGIKeys::VMG_CAT, *vmgi, 9));
    NodePtr overview = NewTree("VMGOverview");
    EXPECT_EQ(FieldKey::GetElement<std::string>(DravelCore::VMGOverviewKeys::parentalCountries, *overview, 3),
              "");
    NodePtr cmd = NewTree("CMD");
    EXPECT_EQ(FieldKey::GetElement<std::string>(DravelCore::CMDKeys::gprmNames, *cmd, 0), "");
    NodePtr pgcOverview = NewTree("PGCOverview");
    EXPECT_EQ(
        FieldKey::GetElement<double>(DravelCore::PGCOverviewKeys::chapterPtsPGCRelativeTime, *pgcOverview, 2),
        0.0);
    // A negative number in the third place: indices 0 and 1 are padded with 0, and the reload must
    // return -7 in its old position with its sign.
    FieldKey::SetElement<int32_t>(DravelCore::PGCOverviewKeys::receivedLinks, *pgcOverview, 2, -7);
    NodePtr again = ParseText(WriteText(*pgcOverview));
    EXPECT_EQ(FieldKey::GetElement<int32_t>(DravelCore::PGCOverviewKeys::receivedLinks, *again, 0), 0);
    EXPECT_EQ(FieldKey::GetElement<int32_t>(DravelCore::PGCOverviewKeys::receivedLinks, *again, 2), -7);
    // The counts are unsigned, so a sum of zero means that each of the three nodes is still empty.
    // The overview node of the program chain is left out because it was written to.
    EXPECT_EQ(vmgi.AsTree()->ChildCount() + overview.AsTree()->ChildCount() + cmd.AsTree()->ChildCount(), 0u);
}

// Values that differ from a key's default only slightly: each is stored and read back exactly.
std::vector<Value> OtherValues(const AVTreeKey& key) {
    // Each class gets values that a careless comparison with the default would take for equal.
    // Classes without a branch give an empty list, and callers use the first and last element, so
    // they must skip such keys beforehand.
    switch (key.GetStorageClass()) {
    case StorageClass::Bool:
        // A flag has just one value besides its default.
        return {!key.GetDefault<bool>()};
    case StorageClass::Int: {
        // Read as unsigned so that the top bit can be flipped without signed overflow.
        const auto d = key.GetDefault<uint32_t>();
        // Flips the lowest and then the highest bit. A default of 48000 gives 48001 and
        // -2147435648.
        return {static_cast<int32_t>(d ^ 1u), static_cast<int32_t>(d ^ 0x80000000u)};
    }
    case StorageClass::Int64: {
        const auto d = key.GetDefault<uint64_t>();
        // Adding 2^32 leaves the low 32 bits unchanged, so a comparison limited to them would
        // mistake the value for the default: 0 gives 1 and 4294967296.
        return {static_cast<int64_t>(d ^ 1u), static_cast<int64_t>(d + (uint64_t{1} << 32))};
    }
    case StorageClass::Float: {
        const double d = key.GetDefault<double>();
        // The first value is the next representable double above the default, for 1.0 about
        // 1.0000000000000002, so the text format has to keep full precision. The second is a
        // plain, clearly different number.
        return {std::nextafter(d, 1e300), d - 0.5};
    }
    case StorageClass::String: {
        const std::string d = key.GetDefault<std::string>();
        // Adds a zero byte at the end, one at the front, and two unusual bytes at the end. A
        // comparison that stops at a zero byte would take "Chrome" followed by zero for "Chrome"
        // itself.
        std::vector<Value> values = {d + "\0"s, "\0"s + d, d + "\x01\xff"s};
        // An empty default has nothing to shorten: the length 0 - 1 would wrap round, and the
        // result would be the empty text again, which is the default and not another value.
        if (!d.empty()) values.push_back(d.substr(0, d.size() - 1));
        return values;
    }
    default:
        return {};
    }
}

// Over every key of every group: a value equal to the default (also given as the same bytes in a
// new string) is never stored, every other value is stored and kept exactly, also through the
// text format, and a node bound to the table writes nothing while its slots hold defaults.
TEST(FieldAccess, EveryKeyRecognisesItsDefaultAndKeepsEveryOtherValue) {
    // Counts tested values rather than keys, since most classes contribute more than one value per
    // key.
    std::size_t checked = 0;
    for (const KeyGroupEntry& entry : AllGroups()) {
        const KeyGroup& group = *entry.group;
        const std::string name = group.nodeName->Text();
        // The two nodes play different parts. This one is set back to the default after each key
        // and must end empty, while the bound one collects the last value of every scalar key
        // until the group is done.
        NodePtr named = NewTree(name);
        NodePtr bound = NewTree(name);
        bound.AsTree()->SetStatic(group.begin(), group.end(), 0);
        // Tested before any write: a table full of default slots must give the same text as a node
        // with nothing in it.
        EXPECT_EQ(WriteText(*bound), WriteText(*named)) << Label(entry);

        for (const AVTreeKey* key : group) {
            // Arrays and other classes without a single value have no list of other values, and
            // taking the first element of an empty list below would be undefined.
            if (!IsScalar(*key)) continue;
            SCOPED_TRACE(Label(entry) + "/" + key->GetNameText());
            const Value def = DefaultOf(*key);
            // Writes the default explicitly on a node that does not hold the key, which must not
            // create an entry.
            Write(*key, *named, def);
            EXPECT_FALSE(Stores(*named, *key));
            for (const Value& other : OtherValues(*key)) {
                // Each value replaces the previous one without a reset in between, so overwriting
                // a stored value is covered too.
                Write(*key, *named, other);
                EXPECT_TRUE(Stores(*named, *key));
                // The value given as the second argument's counterpart is compared exactly, so a
                // changed last bit or a lost zero byte fails here.
                EXPECT_EQ(Read(*key, *named, other), other);
                Write(*key, *bound, other);
                EXPECT_TRUE(Stores(*bound, *key));
                ++checked;
            }
            const std::vector<Value> others = OtherValues(*key);
            // Earlier keys have been set back to their defaults, so the saved text holds this one
            // value and the reload tests the key by itself.
            Write(*key, *named, others.front());
            NodePtr reloaded = ParseText(WriteText(*named));
            EXPECT_EQ(Read(*key, *reloaded, others.front()), others.front());
            // Clears the node for the next key; without it the final count of zero children could
            // not hold.
            Write(*key, *named, def);
            EXPECT_FALSE(Stores(*named, *key));
        }
        // Every value left in the bound node survives a save and reload as named children.
        NodePtr reloaded = ParseText(WriteText(*bound));
        // A second pass is needed because the bound node has the values of all its scalar keys
        // only after the first pass has ended.
        for (const AVTreeKey* key : group) {
            if (!IsScalar(*key)) continue;
            // The list depends on nothing but the key's default, so building it again gives the
            // same last value that the first pass left in the bound node.
            const Value last = OtherValues(*key).back();
            EXPECT_EQ(Read(*key, *reloaded, last), last) << Label(entry) << "/" << key->GetNameText();
        }
        // Every key was returned to its default, so nothing may remain, whatever was stored in
        // between.
        EXPECT_EQ(named.AsTree()->ChildCount(), 0u) << Label(entry);
    }
    // Protects against a pass without work: if the list of groups were empty or too many keys were
    // skipped, the loops above would report no failure.
    EXPECT_GT(checked, 900u);
}

// A default made of zero bytes keeps its length, and only that exact text counts as the default.
TEST(FieldAccess, AZeroByteDefaultIsRecognisedByItsWholeLength) {
    // Built for this test alone and without a slot, so its value is stored by name. The text is
    // given with an explicit length because a plain character pointer would end at the first zero
    // byte.
    const AVTreeKey zeros = AVTreeKey::MakeString("zeros", std::string(32, '\0'), 0, -1);
    EXPECT_EQ(zeros.GetDefault<std::string>(), std::string(32, '\0'));
    NodePtr node = NewTree("node");
    FieldKey::Set<std::string>(zeros, *node, std::string(32, '\0'));
    EXPECT_EQ(node.AsTree()->ChildCount(), 0u);
    // Differs from the default in length alone: 31 zero bytes against 32. Compared as C strings
    // both would look empty and the value would be lost.
    FieldKey::Set<std::string>(zeros, *node, std::string(31, '\0'));
    EXPECT_EQ(node.AsTree()->ChildCount(), 1u);
    NodePtr reloaded = ParseText(WriteText(*node));
    // The shorter text must come back with its own length; a result of 32 bytes would mean that it
    // was dropped and the default read instead.
    EXPECT_EQ(FieldKey::Get<std::string>(zeros, *reloaded), std::string(31, '\0'));
}

} // namespace
