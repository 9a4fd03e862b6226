// Tests of the project's (S)VCD description: a data-driven round trip of every key of its kinds,
// fresh defaults, child factories, binding, list elements, the element editors and the node's
// replacement at the start of a build.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/undo/TreeCache.h"
#include "dvd/vocabulary/ProjectRootKeys.h"
#include "dvd/vocabulary/SvcdModelKeys.h"
#include "dvd/vocabulary/SvcdTrackListKeys.h"

namespace {

using roottest::ParseTree;
using roottest::TreeText;

// One (S)VCD kind as a project file holds it: the text of the root's "SVCD" child with one node of
// the kind whose every leaf key is at a value other than its default, the path from the root to that
// node, its key table, and "key = value" for every leaf key as the tree text writes it.
struct SvcdKindRow {
    const KeyGroup* group;
    // The same values stand here and in keys, once as input and once as expected output, so a
    // change to one needs the same change in the other.
    const char* svcdText;          // the inside of "SVCD = { ... }"
    // The path begins at the root's child, not at "DR", and for a list it names the list and then
    // the element, such as "SVCDLot", "Alot".
    std::vector<const char*> path; // node names from the root to the node of the kind
    std::vector<const char*> keys; // "name = value", one per leaf key of the table
};

const std::vector<SvcdKindRow>& SvcdKindRows() {
    using namespace DravelCore;
    // Built once, on the first call, and shared by reference afterwards. The values stay clear of
    // the defaults because bound defaults are not written out: VCDCompliance is false here since
    // it defaults to true, and a track's AudioDescription is 1 since it defaults to 2. A key at
    // its default would be missing from the written text and fail the search for it.
    static const std::vector<SvcdKindRow> rows = {
        {&SVCDKeys::kGroup,
         R"(AlbumID = "album"; AlbumSetSeqNumber = 2; CCMPEGUserDataPresent = true; DiscUseRestrictionCat = 3;
            FirstSegmentAddress = 1050; HasDefaultMenu = true; KaraokeBihPresent = true; MaxListID = 7;
            MaxSegmentNumber = 9; MultiSession = true; NumberOfVolumes = 2; NumOfSPItems = 4; NumOfTracks = 3;
            PSD_XSize = 96; PSDSize = 88; SpecialInfoEncMPEGPic = true; StartAtListID2 = true;
            StartAtSequence2 = true; VCDCompliance = false;)",
         {"SVCD"},
         {"AlbumID = \"album\"", "AlbumSetSeqNumber = 2", "CCMPEGUserDataPresent = true",
          "DiscUseRestrictionCat = 3", "FirstSegmentAddress = 1050", "HasDefaultMenu = true",
          "KaraokeBihPresent = true", "MaxListID = 7", "MaxSegmentNumber = 9", "MultiSession = true",
          "NumberOfVolumes = 2", "NumOfSPItems = 4", "NumOfTracks = 3", "PSD_XSize = 96", "PSDSize = 88",
          "SpecialInfoEncMPEGPic = true", "StartAtListID2 = true", "StartAtSequence2 = true",
          "VCDCompliance = false"}},
        {&SearchSectorsKeys::kGroup,
         R"(SearchSectors = { NoOfSectors = 5; StartSector = 150; };)",
         {"SVCD", "SearchSectors"},
         {"NoOfSectors = 5", "StartSector = 150"}},
        {&TracksSectorsKeys::kGroup,
         R"(TracksSectors = { NoOfSectors = 6; StartSector = 151; };)",
         {"SVCD", "TracksSectors"},
         {"NoOfSectors = 6", "StartSector = 151"}},
        {&ListIDKeys::kGroup,
         R"(SVCDLot = [ Alot = { ListIDOffset = 11; ListIDOffsetX = 12; } ];)",
         {"SVCD", "SVCDLot", "Alot"},
         {"ListIDOffset = 11", "ListIDOffsetX = 12"}},
        {&VSTKeys::kGroup,
         R"(VolumeStartTimes = [ Avst = { VolumeStartTime = 4500; } ];)",
         {"SVCD", "VolumeStartTimes", "Avst"},
         {"VolumeStartTime = 4500"}},
        {&EndListKeys::kGroup,
         R"(SVCDEndLists = [ Aend = { ChangeDiscPicture = 2; NextDisc = 3; } ];)",
         {"SVCD", "SVCDEndLists", "Aend"},
         {"ChangeDiscPicture = 2", "NextDisc = 3"}},
        {&SVCDSPItemKeys::kGroup,
         R"(SVCDSPItems = [ Aspi = { AudioDescription = 1; EPRefNo = 2; IsNotFirstSPItem = true; NoOfSectors = 300;
            OGTDescription = 3; PGCRefNo = 4; PlayTime = 2.5; StartSector = 1200; StartTime = 1.25;
            VideoDescription = 7; } ];)",
         {"SVCD", "SVCDSPItems", "Aspi"},
         {"AudioDescription = 1", "EPRefNo = 2", "IsNotFirstSPItem = true", "NoOfSectors = 300",
          "OGTDescription = 3", "PGCRefNo = 4", "PlayTime = 2.5", "StartSector = 1200", "StartTime = 1.25",
          "VideoDescription = 7"}},
        {&SVCDTrackKeys::kGroup,
         R"(SVCDTracks = [ Atrk = { AudioDescription = 1; AVTrackNo = 2; IsHighRes = true; IsMotionSPItem = true;
            IsNotFirstSPItem = true; IsPal = true; IsSlideShow = true; IsSPItem = true; IsStillMovie = true;
            MPEGType = 1; NoOfSectors = 750; NumOfButtons = 4; OGTDescription = 5; PGCRef = "Apgc"; PGCRefNo = 6;
            PlayTime = 12.5; SPItemNo = 7; StartSector = 600; StreamNo = 8; VideoDescription = 3; } ];)",
         {"SVCD", "SVCDTracks", "Atrk"},
         {"AudioDescription = 1",
          "AVTrackNo = 2",
          "IsHighRes = true",
          "IsMotionSPItem = true",
          "IsNotFirstSPItem = true",
          "IsPal = true",
          "IsSlideShow = true",
          "IsSPItem = true",
          "IsStillMovie = true",
          "MPEGType = 1",
          "NoOfSectors = 750",
          "NumOfButtons = 4",
          "OGTDescription = 5",
          "PGCRef = \"Apgc\"",
          "PGCRefNo = 6",
          "PlayTime = 12.5",
          "SPItemNo = 7",
          "StartSector = 600",
          "StreamNo = 8",
          "VideoDescription = 3"}},
        {&AVTrackKeys::kGroup,
         R"(SVCDTracks = [ Atrk = { AVTracks = [ Aavt = { TrackType = 2; } ]; } ];)",
         {"SVCD", "SVCDTracks", "Atrk", "AVTracks", "Aavt"},
         {"TrackType = 2"}},
        {&EStreamKeys::kGroup,
         R"(SVCDTracks = [ Atrk = { AVTracks = [ Aavt = { EStreams = [ Aes = { StreamBytes = 123456; } ]; } ]; } ];)",
         {"SVCD", "SVCDTracks", "Atrk", "AVTracks", "Aavt", "EStreams", "Aes"},
         {"StreamBytes = 123456"}},
        {&EPKeys::kGroup,
         R"(SVCDTracks = [ Atrk = { EntryPoints = [ Aep = { RelativeTime = 3.25; SectorAddress = 4575; } ]; } ];)",
         {"SVCD", "SVCDTracks", "Atrk", "EntryPoints", "Aep"},
         {"RelativeTime = 3.25", "SectorAddress = 4575"}},
        {&SVCDSelectListKeys::kGroup,
         R"(SVCDSelectLists = [ Asel = { BaseSelectionNo = 2; DefaultListOffset = 3; DefaultListOffsetX = 4;
            DefaultListSelectionArea = 5; DefaultPGCIndex = 6; JumpTimeing = true; ListID = 7; LoopCount = 8;
            NextListOffset = 9; NextListOffsetX = 10; NextListSelectionArea = 11; NextPGCIndex = 12;
            NoOfSelctions = 13; PlayItemNo = 1000; PrevListOffset = 14; PrevListOffsetX = 15;
            PrevListSelectionArea = 16; PrevPGCIndex = 17; RetListOffset = 18; RetListOffsetX = 19;
            RetListSelectionArea = 20; RetPGCIndex = 21; SelectionListFlags = true; ThisEntryNumber = 22;
            ThisPGCIndex = 23; TimeoutListOffset = 24; TimeoutListOffsetX = 25; TimeoutPGCIndex = 26;
            WaitTimeForTimeout = 255; } ];)",
         {"SVCD", "SVCDSelectLists", "Asel"},
         {"BaseSelectionNo = 2",
          "DefaultListOffset = 3",
          "DefaultListOffsetX = 4",
          "DefaultListSelectionArea = 5",
          "DefaultPGCIndex = 6",
          "JumpTimeing = true",
          "ListID = 7",
          "LoopCount = 8",
          "NextListOffset = 9",
          "NextListOffsetX = 10",
          "NextListSelectionArea = 11",
          "NextPGCIndex = 12",
          "NoOfSelctions = 13",
          "PlayItemNo = 1000",
          "PrevListOffset = 14",
          "PrevListOffsetX = 15",
          "PrevListSelectionArea = 16",
          "PrevPGCIndex = 17",
          "RetListOffset = 18",
          "RetListOffsetX = 19",
          "RetListSelectionArea = 20",
          "RetPGCIndex = 21",
          "SelectionListFlags = true",
          "ThisEntryNumber = 22",
          "ThisPGCIndex = 23",
          "TimeoutListOffset = 24",
          "TimeoutListOffsetX = 25",
          "TimeoutPGCIndex = 26",
          "WaitTimeForTimeout = 255"}},
        {&SAKeys::kGroup,
         R"(SVCDSelectLists = [ Asel = { SelectionAreaEntries = [ Asa = { SelectionArea = 9; } ]; } ];)",
         {"SVCD", "SVCDSelectLists", "Asel", "SelectionAreaEntries", "Asa"},
         {"SelectionArea = 9"}},
        {&SOFKeys::kGroup,
         R"(SVCDSelectLists = [ Asel = { SelectionOffsets = [ Asof = { SelectionOffset = 31; SelectionOffsetX = 32; } ];
            } ];)",
         {"SVCD", "SVCDSelectLists", "Asel", "SelectionOffsets", "Asof"},
         {"SelectionOffset = 31", "SelectionOffsetX = 32"}},
        {&SVCDPlayListKeys::kGroup,
         R"(SVCDPlayLists = [ Apl = { AutoPauseWaitTime = 2; ListID = 3; NextListOffset = 4; NextListOffsetX = 5;
            NextPGCIndex = 6; NoOfItems = 7; PlayingTime = 8; PlayItemWaitTime = 255; PrevListOffset = 9;
            PrevListOffsetX = 10; PrevPGCIndex = 11; RetListOffset = 12; RetListOffsetX = 13; RetPGCIndex = 14;
            ThisEntryNumber = 15; ThisPGCIndex = 16; } ];)",
         {"SVCD", "SVCDPlayLists", "Apl"},
         {"AutoPauseWaitTime = 2", "ListID = 3", "NextListOffset = 4", "NextListOffsetX = 5",
          "NextPGCIndex = 6", "NoOfItems = 7", "PlayingTime = 8", "PlayItemWaitTime = 255",
          "PrevListOffset = 9", "PrevListOffsetX = 10", "PrevPGCIndex = 11", "RetListOffset = 12",
          "RetListOffsetX = 13", "RetPGCIndex = 14", "ThisEntryNumber = 15", "ThisPGCIndex = 16"}},
        {&PINKeys::kGroup,
         R"(SVCDPlayLists = [ Apl = { PlayItemNos = [ Apin = { PlayItemNo = 1002; } ]; } ];)",
         {"SVCD", "SVCDPlayLists", "Apl", "PlayItemNos", "Apin"},
         {"PlayItemNo = 1002"}},
        {&SVCDCommandListKeys::kGroup,
         R"(SVCDCommandLists = [ Acl = { CommandCount = 2; ListID = 3; } ];)",
         {"SVCD", "SVCDCommandLists", "Acl"},
         {"CommandCount = 2", "ListID = 3"}},
        {&CommLstKeys::kGroup,
         R"(SVCDCommandLists = [ Acl = { CommandLists = [ Acm = { CommandType = 1; condition = 2; dddd = 3; i = 4;
            idx = 5; j = 6; k = 7; l = 8; xxx = 9; } ]; } ];)",
         {"SVCD", "SVCDCommandLists", "Acl", "CommandLists", "Acm"},
         {"CommandType = 1", "condition = 2", "dddd = 3", "i = 4", "idx = 5", "j = 6", "k = 7", "l = 8",
          "xxx = 9"}},
    };
    return rows;
}

// A plain editor that reads keys of any node through a field editor.
using SvcdProbe = editortest::PlainEditor;

template <class T> T SvcdRead(AVTreeMultiNode* node, const AVTreeKey& key) {
    // The locator has a node but no root and no undo target, which is enough for reading. T has to
    // suit the key's storage class; SvcdKeyText picks it from the key, and direct callers have to
    // match it themselves.
    const SvcdProbe probe(EditorLocator{node, nullptr, AVUndoAccessor(), nullptr});
    return StdFieldEditor<T>(probe, key).Get();
}

// The value a leaf key reads, as the tree text writes it: numbers in decimal, bools as true/false,
// strings quoted.
std::string SvcdKeyText(AVTreeMultiNode* node, const AVTreeKey& key) {
    switch (key.GetStorageClass()) {
    case StorageClass::Bool:
        return SvcdRead<bool>(node, key) ? "true" : "false";
    case StorageClass::Int:
        return std::to_string(SvcdRead<uint32_t>(node, key));
    // A stream is used instead of std::to_string, which would give "2.500000" for 2.5. The
    // stream's default format gives "2.5", as the rows list it, and "0" for 0.0, which the test of
    // the defaults counts on.
    case StorageClass::Float: {
        std::ostringstream out;
        out << SvcdRead<double>(node, key);
        return out.str();
    }
    case StorageClass::String:
        // The text is put in quotes without escaping, which fits the values used here, as none of
        // them contains a quote or a backslash.
        return "\"" + SvcdRead<std::string>(node, key) + "\"";
    default:
        // Trees and arrays have no single value. Callers leave them out with SvcdIsLeaf, so this
        // branch is just the fallback.
        return "";
    }
}

bool SvcdIsLeaf(const AVTreeKey& key) {
    return key.GetStorageClass() != StorageClass::Tree && key.GetStorageClass() != StorageClass::Array;
}

TEST(SvcdRoundTrip, EveryKeyOfEveryKindSurvivesReadWriteRead) {
    for (const SvcdKindRow& row : SvcdKindRows()) {
        SCOPED_TRACE(row.group->nodeName->Text());
        // The row lists every leaf key of the kind's table, once.
        std::map<std::string, std::string> expected;
        for (const char* text : row.keys) {
            const std::string entry = text;
            // For "PlayTime = 2.5" the separator is found at 8, so the name is the first 8
            // characters and the value starts at 8 + 3 = 11. The check that follows has to end the
            // test, as the position is used in both substr calls.
            const size_t eq = entry.find(" = ");
            ASSERT_NE(eq, std::string::npos) << entry;
            // emplace reports false in second when the name is already in the map, so a key listed
            // twice in a row fails here and is not silently merged.
            EXPECT_TRUE(expected.emplace(entry.substr(0, eq), entry.substr(eq + 3)).second) << entry;
        }
        size_t leaves = 0;
        for (const AVTreeKey* key : *row.group) {
            if (!SvcdIsLeaf(*key)) continue;
            ++leaves;
            // This shows that each leaf key of the table is listed. Together with the equal totals
            // after the loop it also rules out the reverse, a listed name that the table does not
            // have.
            EXPECT_EQ(expected.count(key->GetNameText()), 1u) << key->GetNameText();
        }
        EXPECT_EQ(leaves, expected.size());

        // The row's text is wrapped as the only content of the SVCD node and read as a whole
        // project, so it goes through the same binding as a file does.
        NodePtr first = roottest::ReadProject(std::string("DR = { SVCD = { ") + row.svcdText + " }; }");
        ASSERT_TRUE(first);
        const std::string written = TreeText(*first);
        for (const char* key : row.keys) EXPECT_NE(written.find(key), std::string::npos) << key << written;

        // The written text is read again and has to give the same text once more, so writing is
        // stable after one pass. The typed checks below use this second tree, so they cover values
        // that went through both a write and a read.
        NodePtr second = roottest::ReadProject(written);
        ASSERT_TRUE(second);
        EXPECT_EQ(TreeText(*second), written);
        AVTreeMultiNode* node = roottest::NodeAt(second, row.path);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->HasStaticContainer()); // bound to the kind's table, nothing dropped
        for (const AVTreeKey* key : *row.group) {
            if (SvcdIsLeaf(*key)) {
                // Looking up a name the row does not list would add an empty string to the map, so
                // such a key shows up as a mismatch and does not stop the loop.
                EXPECT_EQ(SvcdKeyText(node, *key), expected[key->GetNameText()]) << key->GetNameText();
            }
        }
    }
}

// Every leaf key of every (S)VCD kind on a bound node that holds nothing: the values listed, and 0,
// false, 0.0 or "" for all others. Bound defaults are not written out.
TEST(SvcdDefaults, FreshBoundNodesReadTheirKeyDefaults) {
    using namespace DravelCore;
    // Each node is present but empty, so that the reader has something to bind while no key is
    // stored. The values read below can then come from the key tables alone.
    NodePtr root = roottest::ReadProject(R"(DR = { SVCD = { SearchSectors = {}; TracksSectors = {};
        SVCDLot = [ Alot = {} ]; VolumeStartTimes = [ Avst = {} ]; SVCDEndLists = [ Aend = {} ];
        SVCDSPItems = [ Aspi = {} ];
        SVCDTracks = [ Atrk = { AVTracks = [ Aavt = { EStreams = [ Aes = {} ]; } ]; EntryPoints = [ Aep = {} ]; } ];
        SVCDSelectLists = [ Asel = { SelectionAreaEntries = [ Asa = {} ]; SelectionOffsets = [ Asof = {} ]; } ];
        SVCDPlayLists = [ Apl = { PlayItemNos = [ Apin = {} ]; } ];
        SVCDCommandLists = [ Acl = { CommandLists = [ Acm = {} ]; } ]; }; })");
    ASSERT_TRUE(root);
    const struct {
        const KeyGroup* group;
        std::vector<const char*> path;
        // Only defaults that differ from the general ones are listed. An empty map therefore says
        // that all leaf keys of that kind read 0, false or an empty string.
        std::map<std::string, std::string> listed; // key name -> value text
    } kinds[] = {
        {&SVCDKeys::kGroup,
         {"SVCD"},
         {{"VCDCompliance", "true"}, {"NumberOfVolumes", "1"}, {"AlbumSetSeqNumber", "1"}}},
        {&SearchSectorsKeys::kGroup, {"SVCD", "SearchSectors"}, {}},
        {&TracksSectorsKeys::kGroup, {"SVCD", "TracksSectors"}, {}},
        {&ListIDKeys::kGroup, {"SVCD", "SVCDLot", "Alot"}, {}},
        {&VSTKeys::kGroup, {"SVCD", "VolumeStartTimes", "Avst"}, {}},
        {&EndListKeys::kGroup, {"SVCD", "SVCDEndLists", "Aend"}, {}},
        {&SVCDSPItemKeys::kGroup, {"SVCD", "SVCDSPItems", "Aspi"}, {{"VideoDescription", "4"}}},
        {&SVCDTrackKeys::kGroup,
         {"SVCD", "SVCDTracks", "Atrk"},
         {{"AudioDescription", "2"}, {"VideoDescription", "6"}}},
        {&AVTrackKeys::kGroup, {"SVCD", "SVCDTracks", "Atrk", "AVTracks", "Aavt"}, {}},
        {&EStreamKeys::kGroup, {"SVCD", "SVCDTracks", "Atrk", "AVTracks", "Aavt", "EStreams", "Aes"}, {}},
        {&EPKeys::kGroup, {"SVCD", "SVCDTracks", "Atrk", "EntryPoints", "Aep"}, {}},
        {&SVCDSelectListKeys::kGroup,
         {"SVCD", "SVCDSelectLists", "Asel"},
         {{"ListID", "1"}, {"PlayItemNo", "1"}, {"BaseSelectionNo", "1"}, {"NoOfSelctions", "1"}}},
        {&SAKeys::kGroup, {"SVCD", "SVCDSelectLists", "Asel", "SelectionAreaEntries", "Asa"}, {}},
        {&SOFKeys::kGroup, {"SVCD", "SVCDSelectLists", "Asel", "SelectionOffsets", "Asof"}, {}},
        {&SVCDPlayListKeys::kGroup, {"SVCD", "SVCDPlayLists", "Apl"}, {{"ListID", "1"}, {"NoOfItems", "1"}}},
        {&PINKeys::kGroup, {"SVCD", "SVCDPlayLists", "Apl", "PlayItemNos", "Apin"}, {{"PlayItemNo", "1"}}},
        {&SVCDCommandListKeys::kGroup,
         {"SVCD", "SVCDCommandLists", "Acl"},
         {{"CommandCount", "1"}, {"ListID", "1"}}},
        {&CommLstKeys::kGroup, {"SVCD", "SVCDCommandLists", "Acl", "CommandLists", "Acm"}, {}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.group->nodeName->Text());
        AVTreeMultiNode* node = roottest::NodeAt(root, kind.path);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->HasStaticContainer());
        // Counts the listed names that were met in the key table. If it falls short of the map's
        // size at the end, the map names a key that the kind does not have, which the loop over
        // the table could not notice.
        size_t listedSeen = 0;
        for (const AVTreeKey* key : *kind.group) {
            if (!SvcdIsLeaf(*key)) continue;
            const std::string name = key->GetNameText();
            const auto listed = kind.listed.find(name);
            std::string expected;
            if (listed != kind.listed.end()) {
                expected = listed->second;
                ++listedSeen;
            } else {
                // Integers and floats share "0", because SvcdKeyText writes 0.0 without a decimal
                // point.
                expected = key->GetStorageClass() == StorageClass::Bool     ? "false"
                           : key->GetStorageClass() == StorageClass::String ? "\"\""
                                                                            : "0";
            }
            EXPECT_EQ(SvcdKeyText(node, *key), expected) << name;
        }
        EXPECT_EQ(listedSeen, kind.listed.size());
    }
    const std::string written = TreeText(*root);
    // The " =" behind each name matters: the text still has the list "PlayItemNos = [", and a
    // search for the bare "PlayItemNo" would find it there.
    for (const char* key : {"VCDCompliance =", "NumberOfVolumes =", "AudioDescription =", "NoOfSelctions =",
                            "NoOfItems =", "PlayItemNo =", "CommandCount ="}) {
        EXPECT_EQ(written.find(key), std::string::npos) << key << written;
    }
}

// The same defaults through the typed accessors, on a new project's SVCD node (bound) and on a plain
// project's (nothing stored).
TEST(SvcdDefaults, TypedAccessorsOfFreshNodes) {
    for (const bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        roottest::Project project(true);
        // The project is bound before the SVCD node is fetched. In the plain pass the accessors
        // have no bound table to lean on and still have to give the same defaults.
        if (bound) project.editor.BindSchema(8);
        SVCDEditor svcd = project.editor.GetSVCD();
        EXPECT_TRUE(svcd.GetVCDCompliance());
        EXPECT_EQ(svcd.GetNumberOfVolumes(), 1u);
        EXPECT_EQ(svcd.GetAlbumSetSeqNumber(), 1u);
        EXPECT_FALSE(svcd.GetHasDefaultMenu());
        EXPECT_EQ(svcd.GetAlbumID(), "");
        // The list editor is a temporary around the list's locator; the track it returns refers to
        // a node in the tree and stays usable after the temporary is gone.
        SVCDTrackEditor track = EditorArray<SVCDTrackEditor>(svcd.GetSVCDTracksNode()).Append();
        EXPECT_EQ(track.GetAudioDescription(), 2u);
        EXPECT_EQ(track.GetVideoDescription(), 6u);
        EXPECT_EQ(track.GetOGTDescription(), 0u);
        SVCDSelectListEditor select =
            EditorArray<SVCDSelectListEditor>(svcd.GetSVCDSelectListsNode()).Append();
        EXPECT_EQ(select.GetListID(), 1u);
        EXPECT_EQ(select.GetPlayItemNo(), 1u);
        EXPECT_EQ(select.GetWaitTimeForTimeout(), 0u);
        SVCDPlayListEditor play = EditorArray<SVCDPlayListEditor>(svcd.GetSVCDPlayListsNode()).Append();
        EXPECT_EQ(play.GetListID(), 1u);
        EXPECT_EQ(play.GetNoOfItems(), 1u);
        PINEditor pin = EditorArray<PINEditor>(play.GetPlayItemNosNode()).Append();
        EXPECT_EQ(pin.GetPlayItemNo(), 1u);
        // A value other than the default is written and read back, so the accessor is shown to
        // store and not just to return a constant.
        pin.SetPlayItemNo(1003);
        EXPECT_EQ(pin.GetPlayItemNo(), 1003u);
        // The plain project stores nothing but the empty lists.
        const std::string text = TreeText(project.Root());
        // PlayItemNo is not among the names searched for, since the element above has stored 1003
        // under it.
        for (const char* key : {"VCDCompliance", "AudioDescription", "ListID", "NoOfItems"}) {
            EXPECT_EQ(text.find(key), std::string::npos) << key << text;
        }
    }
}

// Installs prototypes for the (S)VCD kinds that start-up registration leaves without one, and empties
// the slots again at the end, so that the factory's mapping can be told apart from "no child".
class SvcdPrototypeGuard {
public:
    // The slots belong to static schema and element objects, so what is set here is seen by the
    // whole process until the destructor empties it again.
    SvcdPrototypeGuard() {
        using namespace DravelCore;
        SVCDEditorBase::kSchema.SetPrototype(SVCDEditor());
        ListIDEditorBase::kSchema.SetPrototype(ListIDEditor());
        EPEditorBase::kSchema.SetPrototype(EPEditor());
        EStreamEditorBase::kSchema.SetPrototype(EStreamEditor());
        PINEditorBase::kSchema.SetPrototype(PINEditor());
        SOFEditorBase::kSchema.SetPrototype(SOFEditor());
        // A list and its elements have separate slots: the element class holds the editor for the
        // list node, and the schema above holds the one for a single element. Both are needed for
        // "SVCDLot" and "SVCDLot/name" to give different editors.
        SetElementPrototype(SVCDKeys::SVCDLotElement, EditorArray<ListIDEditor>());
        SetElementPrototype(SVCDTrackKeys::EntryPointsElement, EditorArray<EPEditor>());
        SetElementPrototype(SVCDPlayListKeys::PlayItemNosElement, EditorArray<PINEditor>());
        SetElementPrototype(SVCDSelectListKeys::SelectionAreaEntriesElement, EditorArray<SAEditor>());
    }
    // Copies are ruled out because the first copy to be destroyed would empty the slots while
    // another guard still counts on them.
    SvcdPrototypeGuard(const SvcdPrototypeGuard&) = delete;
    SvcdPrototypeGuard& operator=(const SvcdPrototypeGuard&) = delete;
    ~SvcdPrototypeGuard() {
        using namespace DravelCore;
        // The two loops have to name the same six schemas and four element classes as the
        // constructor. A slot left out would keep its prototype, and the check that these paths
        // give null before the guard exists would then fail on a repeated run in the same process.
        for (const SchemaClass* schema :
             {&SVCDEditorBase::kSchema, &ListIDEditorBase::kSchema, &EPEditorBase::kSchema,
              &EStreamEditorBase::kSchema, &PINEditorBase::kSchema, &SOFEditorBase::kSchema}) {
            schema->keys->prototype->Reset();
        }
        for (ElementClass* element :
             {&SVCDKeys::SVCDLotElement, &SVCDTrackKeys::EntryPointsElement,
              &SVCDPlayListKeys::PlayItemNosElement, &SVCDSelectListKeys::SelectionAreaEntriesElement}) {
            element->Prototype().Reset();
        }
    }
};

TEST(SvcdFactory, PathsGiveThePrototypesOfTheirKinds) {
    using namespace DravelCore;
    roottest::EnsurePrototypes();
    // Start-up registers nothing for the (S)VCD kinds: every path below "SVCD" gives null.
    for (const char* path : {"SVCD", "SVCD/SVCDLot", "SVCD/SVCDLot/any", "SVCD/SVCDTracks/t/EntryPoints/e",
                             "SVCD/SVCDPlayLists/p/PlayItemNos"}) {
        EXPECT_EQ(DREditorBase::kSchema.FindEditor(path), nullptr) << path;
    }
    // The guard comes after the null checks, since it would make those paths resolve. Its
    // destructor also runs when an ASSERT leaves the test early, so the slots are emptied in that
    // case too.
    const SvcdPrototypeGuard guard;
    // The expected values are the prototypes' own addresses, fetched after the guard has set them.
    // FindEditor has to return the registered object itself; an equal copy would not match.
    const EditorBase* svcd = SVCDEditorBase::kSchema.GetPrototype();
    const EditorBase* lot = SVCDKeys::SVCDLotElement.GetPrototype();
    const EditorBase* listID = ListIDEditorBase::kSchema.GetPrototype();
    const EditorBase* ep = EPEditorBase::kSchema.GetPrototype();
    const EditorBase* eps = SVCDTrackKeys::EntryPointsElement.GetPrototype();
    const EditorBase* pin = PINEditorBase::kSchema.GetPrototype();
    const EditorBase* pins = SVCDPlayListKeys::PlayItemNosElement.GetPrototype();
    ASSERT_NE(lot, nullptr);
    ASSERT_NE(listID, nullptr);
    EXPECT_EQ(typeid(*lot), typeid(EditorArray<ListIDEditor>));
    EXPECT_EQ(typeid(*listID), typeid(ListIDEditor));
    struct Row {
        const SchemaClass* schema;
        const char* path;
        const EditorBase* expected;
    };
    // Path parts alternate between a child key and an element name, and the element name can be
    // anything: "SVCDLot/anyName" gives the ListID prototype, and one more part gives null, as
    // that kind has no children. The longer paths pass through "SVCDTracks" and "SVCDSelectLists",
    // for which the guard installs nothing, so a step on the way needs no prototype of its own.
    const Row rows[] = {
        {&SVCDEditorBase::kSchema, "", svcd},
        {&SVCDEditorBase::kSchema, "SVCDLot", lot},
        {&SVCDEditorBase::kSchema, "SVCDLot/anyName", listID},
        {&SVCDEditorBase::kSchema, "SVCDLot/anyName/more", nullptr},
        {&SVCDEditorBase::kSchema, "svcdlot", nullptr}, // heads match exactly
        {&SVCDEditorBase::kSchema, "AlbumID", nullptr}, // a leaf key is no child
        {&SVCDEditorBase::kSchema, "NoSuchChild", nullptr},
        {&SVCDEditorBase::kSchema, "SearchSectors", nullptr}, // no SearchSectors prototype
        {&SVCDEditorBase::kSchema, "SVCDTracks/t/EntryPoints", eps},
        {&SVCDEditorBase::kSchema, "SVCDTracks/t/AVTracks/a/EStreams/s",
         EStreamEditorBase::kSchema.GetPrototype()},
        {&SVCDEditorBase::kSchema, "SVCDSelectLists/s/SelectionOffsets/o",
         SOFEditorBase::kSchema.GetPrototype()},
        {&SVCDEditorBase::kSchema, "SVCDSelectLists/s/SelectionAreaEntries",
         SVCDSelectListKeys::SelectionAreaEntriesElement.GetPrototype()},
        {&DREditorBase::kSchema, "SVCD", svcd},
        {&DREditorBase::kSchema, "SVCD/SVCDLot", lot},
        {&DREditorBase::kSchema, "SVCD/SVCDLot/x", listID},
        {&DREditorBase::kSchema, "SVCD/SVCDLot/x/y", nullptr},
        {&SVCDTrackEditorBase::kSchema, "EntryPoints/e", ep},
        {&SVCDTrackEditorBase::kSchema, "EntryPoints/e/x", nullptr}, // EP has no children
        {&SVCDTrackEditorBase::kSchema, "NoSuchChild", nullptr},
        {&SVCDPlayListEditorBase::kSchema, "PlayItemNos", pins},
        {&SVCDPlayListEditorBase::kSchema, "PlayItemNos/p", pin},
        {&SVCDPlayListEditorBase::kSchema, "SelectionOffsets", nullptr},
        {&ListIDEditorBase::kSchema, "", listID},
        {&ListIDEditorBase::kSchema, "x", nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.schema->FindEditor(row.path), row.expected) << row.path;
    }
}

// Binding with flag 8 reaches every list of the node and creates no sector tree that is absent.
TEST(SvcdBinding, Flag8BindsEveryListAndCreatesNothing) {
    // SearchSectors and several lists are left out on purpose; the end of the test checks that the
    // binding did not add them. TracksSectors is there, so it has to be bound.
    NodePtr svcd = ParseTree(
        R"(SVCD = { TracksSectors = { NoOfSectors = 4; }; SVCDLot = [ Alot = { ListIDOffset = 3; } ];
        SVCDTracks = [ Atrk = { AVTracks = [ Aavt = { EStreams = [ Aes = {} ]; } ]; EntryPoints = [ Aep = {} ]; } ];
        SVCDSelectLists = [ Asel = { SelectionOffsets = [ Asof = {} ]; } ];
        SVCDPlayLists = [ Apl = { PlayItemNos = [ Apin = {} ]; } ];
        SVCDCommandLists = [ Acl = { CommandLists = [ Acm = {} ]; } ]; })");
    ASSERT_TRUE(svcd);
    DravelCore::SVCDEditorBase::kSchema.BindSchema(svcd->AsMultiNode(), 8);
    // The paths start at the SVCD node, so the empty one stands for that node. The deepest goes
    // through three nested lists, which a binding that stops at the first level would miss.
    const std::vector<std::vector<const char*>> paths = {
        {},
        {"TracksSectors"},
        {"SVCDLot", "Alot"},
        {"SVCDTracks", "Atrk"},
        {"SVCDTracks", "Atrk", "AVTracks", "Aavt"},
        {"SVCDTracks", "Atrk", "AVTracks", "Aavt", "EStreams", "Aes"},
        {"SVCDTracks", "Atrk", "EntryPoints", "Aep"},
        {"SVCDSelectLists", "Asel"},
        {"SVCDSelectLists", "Asel", "SelectionOffsets", "Asof"},
        {"SVCDPlayLists", "Apl"},
        {"SVCDPlayLists", "Apl", "PlayItemNos", "Apin"},
        {"SVCDCommandLists", "Acl"},
        {"SVCDCommandLists", "Acl", "CommandLists", "Acm"},
    };
    for (const auto& path : paths) {
        AVTreeMultiNode* node = roottest::NodeAt(svcd, path);
        ASSERT_NE(node, nullptr) << path.size();
        EXPECT_TRUE(node->HasStaticContainer()) << (path.empty() ? "SVCD" : path.back());
    }
    // "SelectionArea" is also the beginning of "SelectionAreaEntries", so this one search rules
    // out both the list and its key.
    const std::string text = TreeText(*svcd);
    for (const char* absent :
         {"SearchSectors", "VolumeStartTimes", "SVCDEndLists", "SVCDSPItems", "SelectionArea"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << text;
    }
    // The offset stored before the binding is still 3 afterwards, so the binding has kept the
    // values it found.
    EXPECT_EQ(
        SvcdRead<uint32_t>(roottest::NodeAt(svcd, {"SVCDLot", "Alot"}), DravelCore::ListIDKeys::ListIDOffset),
        3u);
}

// The sector trees are located and bound after their parent, but get no child factory of their own.
TEST(SvcdBinding, SectorTreesFollowTheirParentWithoutAFactory) {
    roottest::Project project(true);
    project.editor.BindSchema(8);
    SVCDEditor svcd = project.editor.GetSVCD();
    // The initializer list holds copies of both locators until the loop ends, so the reference
    // stays valid throughout.
    for (const EditorLocator& sectors : {svcd.GetSearchSectorsNode(), svcd.GetTracksSectorsNode()}) {
        ASSERT_NE(sectors.node, nullptr);
        EXPECT_TRUE(sectors.node->HasStaticContainer());
        const AVUndo::AVTreeCache* cache = AVUndo::FindCache(sectors.node);
        // A node may have no cache at all, or a cache made for some other purpose. Either will do,
        // as long as no child factory is set in it.
        EXPECT_TRUE(cache == nullptr || !cache->GetChildFactory());
    }
    // A list element's own getter does install its class's factory.
    SVCDTrackEditor track = EditorArray<SVCDTrackEditor>(svcd.GetSVCDTracksNode()).Append();
    const AVUndo::AVTreeCache* trackCache = AVUndo::FindCache(track.GetNode());
    ASSERT_NE(trackCache, nullptr);
    // The factory is compared with the one of the track's schema, so a factory of some other class
    // would not pass.
    EXPECT_TRUE(trackCache->GetChildFactory() == DravelCore::SVCDTrackEditorBase::kSchema.GetChildFactory());
}

// Appends an element of class E to the list and reports whether the new element is bound.
template <class E> bool SvcdAppendIsBound(const EditorLocator& list, E* out = nullptr) {
    E element = EditorArray<E>(list).Append();
    // The copy refers to the same node as the new element, which lets the caller go on to the
    // lists inside it.
    if (out != nullptr) *out = element;
    return element.GetNode()->HasStaticContainer();
}

// Elements handed out by the lists of a bound SVCD node are bound to their tables; under a plain
// project they stay plain.
TEST(SvcdLists, ElementsHandedOutUnderABoundSVCDAreBound) {
    for (const bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        roottest::Project project(true);
        if (bound) project.editor.BindSchema(8);
        SVCDEditor svcd = project.editor.GetSVCD();
        EXPECT_EQ(SvcdAppendIsBound<ListIDEditor>(svcd.GetSVCDLotNode()), bound);
        EXPECT_EQ(SvcdAppendIsBound<VSTEditor>(svcd.GetVolumeStartTimesNode()), bound);
        // The editors filled through the second argument serve as parents for the next level, so
        // the binding is followed down from the SVCD node to the track, the AV track and its
        // elementary streams.
        SVCDTrackEditor track;
        EXPECT_EQ(SvcdAppendIsBound<SVCDTrackEditor>(svcd.GetSVCDTracksNode(), &track), bound);
        EXPECT_EQ(SvcdAppendIsBound<EPEditor>(track.GetEntryPointsNode()), bound);
        AVTrackEditor avTrack;
        EXPECT_EQ(SvcdAppendIsBound<AVTrackEditor>(track.GetAVTracksNode(), &avTrack), bound);
        EXPECT_EQ(SvcdAppendIsBound<EStreamEditor>(avTrack.GetEStreamsNode()), bound);
        SVCDSelectListEditor select;
        EXPECT_EQ(SvcdAppendIsBound<SVCDSelectListEditor>(svcd.GetSVCDSelectListsNode(), &select), bound);
        EXPECT_EQ(SvcdAppendIsBound<SAEditor>(select.GetSelectionAreaEntriesNode()), bound);
        EXPECT_EQ(SvcdAppendIsBound<SOFEditor>(select.GetSelectionOffsetsNode()), bound);
        SVCDPlayListEditor play;
        EXPECT_EQ(SvcdAppendIsBound<SVCDPlayListEditor>(svcd.GetSVCDPlayListsNode(), &play), bound);
        EXPECT_EQ(SvcdAppendIsBound<PINEditor>(play.GetPlayItemNosNode()), bound);
    }
}

// The member bind: an element copied into a list is not bound; BindSchema(0) binds its own node only,
// BindSchema(8) its lists too. An unbound editor refuses.
TEST(SvcdLists, MemberBindBindsTheEditorsOwnNode) {
    roottest::Project project(true);
    project.editor.BindSchema(8);
    SVCDEditor svcd = project.editor.GetSVCD();
    NodePtr plain =
        ParseTree("SVCDTrack = { PlayTime = 2.5; EntryPoints = [ Aep = { RelativeTime = 1.5; } ]; }");
    ASSERT_TRUE(plain);
    // The probe makes a node of a separate, plain tree usable as the source of the copy. Its
    // content is then in the project's list, but without a binding, unlike an element made by
    // Append without arguments.
    const SvcdProbe source(EditorLocator{plain->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    SVCDTrackEditor track = EditorArray<SVCDTrackEditor>(svcd.GetSVCDTracksNode()).Append(source);
    EXPECT_FALSE(track.GetNode()->HasStaticContainer());
    const EditorLocator entry = track.FindChild("EntryPoints");
    ASSERT_NE(entry.node, nullptr);
    AVTreeMultiNode* ep = SvcdProbe(entry).GetChildAt(0).node;
    // With flag 0 the track's own node gets its table and the lists inside are left as they are.
    // PlayTime keeps the copied 2.5, while AudioDescription, absent from the source text, now
    // reads its default 2.
    track.BindSchema(0);
    EXPECT_TRUE(track.GetNode()->HasStaticContainer());
    EXPECT_EQ(track.GetPlayTime(), 2.5);
    EXPECT_EQ(track.GetAudioDescription(), 2u);
    // The entry point is looked up again after each binding, so the checks do not depend on an
    // earlier pointer having stayed valid.
    ep = SvcdProbe(track.GetEntryPointsNode()).GetChildAt(0).node;
    EXPECT_FALSE(ep->HasStaticContainer());
    track.BindSchema(8);
    ep = SvcdProbe(track.GetEntryPointsNode()).GetChildAt(0).node;
    EXPECT_TRUE(ep->HasStaticContainer());
    // The copied time of 1.5 has lasted through both bindings and is now read from a bound node.
    EXPECT_EQ(SvcdRead<double>(ep, DravelCore::EPKeys::RelativeTime), 1.5);

    // Both flags are refused alike on an editor without a node, and the message names the schema
    // class, not the editor class.
    EXPECT_EQ(testsupport::Raised([] { ListIDEditor().BindSchema(0); }),
              "Use of invalid editor : DravelCore::ListIDEditorBase");
    EXPECT_EQ(testsupport::Raised([] { PINEditor().BindSchema(8); }),
              "Use of invalid editor : DravelCore::PINEditorBase");
}

// Clone gives an editor of the same class over the same node; the class name is the schema class's.
template <class E> void SvcdExpectClone(const EditorLocator& locator, const char* className) {
    SCOPED_TRACE(className);
    const E editor(locator);
    const std::unique_ptr<EditorBase> clone(editor.Clone());
    ASSERT_NE(clone, nullptr);
    // typeid needs an expression of the base class type to give the dynamic class. With the named
    // reference the operand is a plain variable and not a call on the smart pointer.
    const EditorBase& cloned = *clone;
    EXPECT_EQ(typeid(cloned), typeid(E));
    EXPECT_EQ(clone->GetNode(), editor.GetNode());
    EXPECT_EQ(clone->GetRoot(), editor.GetRoot());
    EXPECT_STREQ(clone->GetClassName(), className);
    // Cloning an editor without a node is allowed: the copy has the right class and is just as
    // invalid as its source.
    const std::unique_ptr<EditorBase> unbound(E().Clone());
    EXPECT_FALSE(unbound->IsValid());
    const EditorBase& unboundClone = *unbound;
    EXPECT_EQ(typeid(unboundClone), typeid(E));
}

TEST(SvcdEditors, CloneKeepsClassAndNode) {
    roottest::Project project(true);
    project.editor.BindSchema(8);
    const EditorLocator svcd = project.editor.GetSVCDNode();
    NodePtr any = ParseTree("x = {}");
    // One empty plain node serves all the element kinds, because neither making nor cloning these
    // editors needs a node of the matching kind. The root comes from the project, so the clone's
    // root can be compared with something other than null.
    const EditorLocator node{any->AsMultiNode(), project.editor.GetRoot(), AVUndoAccessor(), nullptr};
    SvcdExpectClone<SVCDEditor>(svcd, "DravelCore::SVCDEditorBase");
    SvcdExpectClone<ListIDEditor>(node, "DravelCore::ListIDEditorBase");
    SvcdExpectClone<VSTEditor>(node, "DravelCore::VSTEditorBase");
    SvcdExpectClone<SVCDTrackEditor>(node, "DravelCore::SVCDTrackEditorBase");
    SvcdExpectClone<AVTrackEditor>(node, "DravelCore::AVTrackEditorBase");
    SvcdExpectClone<EStreamEditor>(node, "DravelCore::EStreamEditorBase");
    SvcdExpectClone<EPEditor>(node, "DravelCore::EPEditorBase");
    SvcdExpectClone<SVCDSelectListEditor>(node, "DravelCore::SVCDSelectListEditorBase");
    SvcdExpectClone<SAEditor>(node, "DravelCore::SAEditorBase");
    SvcdExpectClone<SOFEditor>(node, "DravelCore::SOFEditorBase");
    SvcdExpectClone<SVCDPlayListEditor>(node, "DravelCore::SVCDPlayListEditorBase");
    SvcdExpectClone<PINEditor>(node, "DravelCore::PINEditorBase");
}

// A previous SVCD node full of build results, with the two kept settings at the given values.
std::string SvcdPreviousProject(bool compliance, bool defaultMenu) {
    // Both kept settings are written out even when they equal their defaults, so a replacement
    // finds them stored in each case. The other entries are there to be lost.
    return std::string("DR = { SVCD = { AlbumID = \"old\"; MaxListID = 4; VCDCompliance = ") +
           (compliance ? "true" : "false") + "; HasDefaultMenu = " + (defaultMenu ? "true" : "false") +
           R"(; SearchSectors = { NoOfSectors = 2; }; SVCDLot = [ Alot = { ListIDOffset = 1; } ];
               SVCDTracks = [ Atrk = { IsSPItem = true; } ]; SVCDPlayLists = [ Apl = { ListID = 2; } ]; }; })";
}

// The start of a build keeps VCDCompliance as it was and HasDefaultMenu only when it was set and the
// project has one menu with buttons; everything else of the node is gone.
TEST(SvcdReplaceForBuild, KeepsOnlyComplianceAndTheDefaultMenu) {
    // expectedMenu is true exactly where defaultMenu and oneMenuWithButtons both are. In the
    // second case the old node has the menu set but the project does not have one menu with
    // buttons, so the setting is dropped, while compliance stays true.
    const struct {
        bool compliance, defaultMenu, oneMenuWithButtons;
        bool expectedMenu;
    } cases[] = {
        {true, true, true, true},    {true, true, false, false},  {false, true, true, true},
        {false, false, true, false}, {true, false, false, false}, {false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.compliance << c.defaultMenu << c.oneMenuWithButtons);
        NodePtr root = roottest::ReadProject(SvcdPreviousProject(c.compliance, c.defaultMenu));
        ASSERT_TRUE(root);
        NodePtr undo(new AVTree(InternName("undo")));
        // The project logs its edits in a separate undo tree here; the test of the plain project
        // runs the same replacement without one.
        DREditor project(root->AsMultiNode(), AVUndoAccessor(undo.Get()));
        const SVCDEditor fresh = SVCDEditor::ReplaceForBuild(project, c.oneMenuWithButtons);
        EXPECT_EQ(fresh.GetVCDCompliance(), c.compliance);
        EXPECT_EQ(fresh.GetHasDefaultMenu(), c.expectedMenu);
        EXPECT_EQ(fresh.GetAlbumID(), "");
        EXPECT_EQ(fresh.GetMaxListID(), 0u);
        EXPECT_TRUE(fresh.GetNode()->HasStaticContainer());
        // The project's own getter has to lead to the new node, so the returned editor does not
        // refer to a node outside the project.
        EXPECT_EQ(fresh.GetNode(), project.GetSVCD().GetNode());
        const std::string text = TreeText(*fresh.GetNode());
        for (const char* gone :
             {"AlbumID", "MaxListID", "SearchSectors", "SVCDLot", "SVCDTracks", "SVCDPlayLists"}) {
            EXPECT_EQ(text.find(gone), std::string::npos) << gone << text;
        }
        // The new node is bound, and bound defaults are not written out. Compliance defaults to
        // true and so appears in the text when it is false; the menu flag defaults to false and so
        // appears when it is true.
        EXPECT_EQ(text.find("VCDCompliance") != std::string::npos, !c.compliance) << text;
        EXPECT_EQ(text.find("HasDefaultMenu") != std::string::npos, c.expectedMenu) << text;
    }
}

// On a plain project the new node is plain too and stores only what differs from the defaults; a
// second replacement gives the same node text.
TEST(SvcdReplaceForBuild, PlainProjectStoresOnlyTheKeptSettings) {
    // ParseTree builds the tree without binding it, whereas ReadProject in the test above gives a
    // bound one.
    NodePtr root = ParseTree(SvcdPreviousProject(false, true));
    ASSERT_TRUE(root);
    DREditor project(root->AsMultiNode(), AVUndoAccessor());
    SVCDEditor fresh = SVCDEditor::ReplaceForBuild(project, true);
    EXPECT_FALSE(fresh.GetNode()->HasStaticContainer());
    const std::string once = TreeText(*root);
    // The expected text is parsed and written by the same code as the result, so spacing and
    // layout cannot cause a difference.
    EXPECT_EQ(once,
              TreeText(*ParseTree("DR = { SVCD = { HasDefaultMenu = true; VCDCompliance = false; }; }")))
        << once;
    // The second call finds the node the first one made and takes the two settings from there, so
    // keeping them must not depend on anything else in the old node.
    SVCDEditor::ReplaceForBuild(project, true);
    EXPECT_EQ(TreeText(*root), once);
}

// Stale SVCD nodes: unknown keys and values of the wrong class are dropped when a project is read;
// in a plain tree a kept setting that cannot be read as a bool stops the replacement before
// anything changes; an unbound project is refused.
TEST(SvcdReplaceForBuild, StaleNodesAndUnboundProjects) {
    NodePtr read =
        roottest::ReadProject(R"(DR = { SVCD = { Obsolete = 3; VCDCompliance = "no"; HasDefaultMenu = true;
        SVCDTracks = [ Atrk = { Gone = 1; EntryPoints = [ Aep = { SectorAddress = "x"; } ]; } ]; }; })");
    ASSERT_TRUE(read);
    EXPECT_EQ(TreeText(*read).find("Obsolete"), std::string::npos);
    DREditor readProject(read->AsMultiNode(), AVUndoAccessor());
    // The stored "no" is a string under a bool key and was dropped on reading, so compliance falls
    // back to its default, true. HasDefaultMenu was a proper bool, and with the second argument
    // true it is kept.
    EXPECT_TRUE(SVCDEditor::ReplaceForBuild(readProject, true).GetVCDCompliance());
    EXPECT_TRUE(readProject.GetSVCD().GetHasDefaultMenu());

    NodePtr plain = ParseTree(R"(DR = { SVCD = { VCDCompliance = "no"; AlbumID = "kept"; }; })");
    ASSERT_TRUE(plain);
    const std::string before = TreeText(*plain);
    DREditor plainProject(plain->AsMultiNode(), AVUndoAccessor());
    // In a plain tree nothing has dropped the string, so reading the setting as a bool fails. The
    // unchanged text below shows that the settings are read before the old node is removed; in the
    // other order AlbumID would already be gone.
    EXPECT_EQ(testsupport::Raised([&] { SVCDEditor::ReplaceForBuild(plainProject, true); }), "bad_cast");
    EXPECT_EQ(TreeText(*plain), before);

    // A default-made project editor has no node, and the error names the project's schema class,
    // since it is the project and not the SVCD node that is missing.
    DREditor unbound;
    EXPECT_EQ(testsupport::Raised([&] { SVCDEditor::ReplaceForBuild(unbound, true); }),
              "Use of invalid editor : DravelCore::DREditorBase");
}

} // namespace
