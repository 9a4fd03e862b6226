// Tests of the node kinds that are only carried in the project file (fades, effects, parameter sets,
// encode clips, the DVD-Audio zone and manager): a data-driven round trip of every key, bound defaults and
// the child factories.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/model/AudioZoneEditors.h"
#include "dvd/model/FadeEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/AudioManagerKeys.h"
#include "dvd/vocabulary/AudioStillVideoKeys.h"
#include "dvd/vocabulary/AudioTitleSetKeys.h"
#include "dvd/vocabulary/FadeEffectKeys.h"
#include "dvd/vocabulary/ProductionKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace {

using roottest::ParseTree;
using roottest::TreeText;

// One schema-only kind as a project file holds it: the root's text for one node of the kind with
// every key at a value other than its default, the path from the root to that node, and the
// "key = value" texts that must come back after a read, a write and a second read.
struct SchemaOnlyRow {
    // Serves as the trace text when a row fails; the lookup itself uses `path`.
    const char* kind;
    // Held without the enclosing "DR = { }", which the round-trip test adds before reading.
    const char* rootText;          // the children of "DR"
    // The root itself is left out: {"Fades", "Afade"} starts at a child of "DR". Elements of lists
    // and sets are named like any other node.
    std::vector<const char*> path; // node names from the root to the node of the kind
    // These may belong to nodes below the one `path` leads to, because they are searched for in
    // the text of the whole project. The ASV row, for example, expects "isCompiled = true" from a
    // command two lists further down.
    std::vector<const char*> keys; // "name = value" as the tree text writes them
};

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<SchemaOnlyRow>& SchemaOnlyRows() {
    // Bound defaults are not written out, so a key left at its default would be missing from the
    // text and fail the search. That is why DRC is 100 here and not 128, IsATT is false,
    // displayMode is 0 and maskNumber is 9 and not 1. The values near 2^32, such as 4294967292
    // (2^32 - 4) for offsetX, check that large numbers come back in unsigned form.
    static const std::vector<SchemaOnlyRow> rows = {
        {"Fade",
         R"(Fades = { Afade = { blindData = "bd"; borderColor = 7; borderSoftness = 2; borderWidth = 3;
              FadeStream = { SFRef = "Asf"; StreamID = 5; }; maskName = "mask"; maskNumber = 9; offsetX = 4294967292;
              offsetY = 6; OKForRandomPick = false;
              ParamSet = { BoolSet = { on = { bool = true; }; }; DoubleSet = { gain = { double = 2.5; }; };
                LongSet = { steps = { long = 4294967293; }; }; StringSet = { label = { string = "x"; }; };
                UInt32Set = { mask = { uint32 = 77; }; }; };
              replicateX = 2; replicateY = 3; scaleX = 50; scaleY = 60; transitionGUID = "{g}";
              transitionID = 12; }; };)",
         {"Fades", "Afade"},
         {"blindData = \"bd\"",
          "borderColor = 7",
          "borderSoftness = 2",
          "borderWidth = 3",
          "SFRef = \"Asf\"",
          "StreamID = 5",
          "maskName = \"mask\"",
          "maskNumber = 9",
          "offsetX = 4294967292",
          "offsetY = 6",
          "OKForRandomPick = false",
          "bool = true",
          "double = 2.5",
          "long = 4294967293",
          "string = \"x\"",
          "uint32 = 77",
          "replicateX = 2",
          "replicateY = 3",
          "scaleX = 50",
          "scaleY = 60",
          "transitionGUID = \"{g}\"",
          "transitionID = 12"}},
        {"FX",
         R"(FX = { Afx = { FXStream = { SFRef = "Bsf"; StreamID = 8; };
              ParamSet = { LongSet = { depth = { long = 4; }; }; }; }; };)",
         {"FX", "Afx"},
         {"SFRef = \"Bsf\"", "StreamID = 8", "long = 4"}},
        {"EncodeClip",
         R"(autoDVD = { encodeClips = [ AencodeClip = { encodedFilename = "a.m2v"; encodedLocation = "/x";
              encoder = "enc"; encoderJob = "job"; encoderJobDode = true; encoderName = "name";
              isAudioExternalDolby = true; sessionRef = "Asf"; } ]; };)",
         {"autoDVD", "encodeClips", "AencodeClip"},
         {"encodedFilename = \"a.m2v\"", "encodedLocation = \"/x\"", "encoder = \"enc\"",
          "encoderJob = \"job\"", "encoderJobDode = true", "encoderName = \"name\"",
          "isAudioExternalDolby = true", "sessionRef = \"Asf\""}},
        // The DVD-Audio zone: each kind below its parents, which hold nothing else.
        {"AOS",
         R"(AudioZone = { AOSVersion = 2; DiskSide = 2; NumberOfVolumes = 3; PVR_ID = "pvr"; SAMGBaseSector = 9;
              VolumeNumber = 2; };)",
         {"AudioZone"},
         {"AOSVersion = 2", "DiskSide = 2", "NumberOfVolumes = 3", "PVR_ID = \"pvr\"", "SAMGBaseSector = 9",
          "VolumeNumber = 2"}},
        {"ATS",
         R"(AudioZone = { ATSS = [ Aats = { copyrights = 1; css = true; isCopyrighted = true; } ]; };)",
         {"AudioZone", "ATSS", "Aats"},
         {"copyrights = 1", "css = true", "isCopyrighted = true"}},
        {"AOB",
         R"(AudioZone = { ATSS = [ Aats = { AOBS = [ Aaob = { ChannelAssignment = 3; ChGroup2BitShift = 1; DRC = 100;
              IsPacked = true; Q1 = 2; Q2 = 3; RTTSource = true; SourceFile = "a.wav"; SR1 = 4; SR2 = 4294967295; } ];
              } ]; };)",
         {"AudioZone", "ATSS", "Aats", "AOBS", "Aaob"},
         {"ChannelAssignment = 3", "ChGroup2BitShift = 1", "DRC = 100", "IsPacked = true", "Q1 = 2", "Q2 = 3",
          "RTTSource = true", "SourceFile = \"a.wav\"", "SR1 = 4", "SR2 = 4294967295"}},
        {"ATrack",
         R"(AudioZone = { ATSS = [ Aats = { AOBS = [ Aaob = { PGS = [ Aatrk = { ISRC = "isrc"; UPC_EAN = "upc"; } ];
              } ]; } ]; };)",
         {"AudioZone", "ATSS", "Aats", "AOBS", "Aaob", "PGS", "Aatrk"},
         {"ISRC = \"isrc\"", "UPC_EAN = \"upc\""}},
        {"Index",
         R"(AudioZone = { ATSS = [ Aats = { AOBS = [ Aaob = { PGS = [ Aatrk = { CELLS = [ Aidx = { IsSilent = true;
              PlayTime = 1.5; } ]; } ]; } ]; } ]; };)",
         {"AudioZone", "ATSS", "Aats", "AOBS", "Aaob", "PGS", "Aatrk", "CELLS", "Aidx"},
         {"IsSilent = true", "PlayTime = 1.5"}},
        {"DownMixMatrix",
         R"(AudioZone = { ATSS = [ Aats = { AOBS = [ Aaob = { PGS = [ Aatrk = { DownMixMatrix = { Index = 4; }; } ];
              } ]; } ]; };)",
         {"AudioZone", "ATSS", "Aats", "AOBS", "Aaob", "PGS", "Aatrk", "DownMixMatrix"},
         {"Index = 4"}},
        {"APGC",
         R"(AudioZone = { ATSS = [ Aats = { PGCS = [ Aapgc = { IsATT = false; TitleGroup = 2; TitleNumber = 3; } ];
              } ]; };)",
         {"AudioZone", "ATSS", "Aats", "PGCS", "Aapgc"},
         {"IsATT = false", "TitleGroup = 2", "TitleNumber = 3"}},
        {"APG",
         R"(AudioZone = { ATSS = [ Aats = { PGCS = [ Aapgc = { PGS = [ Aapg = { asvuReference = "Aasvu";
              displayOrder = 1; displayTiming = 2; HomeDLIST = "Adlist"; pgReference = "Aapg"; } ]; } ]; } ]; };)",
         {"AudioZone", "ATSS", "Aats", "PGCS", "Aapgc", "PGS", "Aapg"},
         {"asvuReference = \"Aasvu\"", "displayOrder = 1", "displayTiming = 2", "HomeDLIST = \"Adlist\"",
          "pgReference = \"Aapg\""}},
        {"DList",
         R"(AudioZone = { ATSS = [ Aats = { PGCS = [ Aapgc = { PGS = [ Aapg = { DLIST = [ Adlist = {
              asvReference = "Aasv"; endEffectMode = 1; endEffectTime = 0.5; forceSelect = 1; maxDuration = 9.5;
              minDuration = 1.25; PTS = 3.5; startEffectMode = 2; startEffectTime = 0.25; } ]; } ]; } ]; } ]; };)",
         {"AudioZone", "ATSS", "Aats", "PGCS", "Aapgc", "PGS", "Aapg", "DLIST", "Adlist"},
         {"asvReference = \"Aasv\"", "endEffectMode = 1", "endEffectTime = 0.5", "forceSelect = 1",
          "maxDuration = 9.5", "minDuration = 1.25", "PTS = 3.5", "startEffectMode = 2",
          "startEffectTime = 0.25"}},
        {"ASVS",
         R"(AudioZone = { ASVS = { copyrights = 2; css = true; isCopyrighted = true; }; };)",
         {"AudioZone", "ASVS"},
         {"copyrights = 2", "css = true", "isCopyrighted = true"}},
        {"SPPaletteEntry",
         R"(AudioZone = { ASVS = { ASVOBS_SP_PLT = [ Aplt = { Cb = 128; Cr = 0; Luminance = 235; } ]; }; };)",
         {"AudioZone", "ASVS", "ASVOBS_SP_PLT", "Aplt"},
         {"Cb = 128", "Cr = 0", "Luminance = 235"}},
        {"ASVU",
         R"(AudioZone = { ASVS = { ASVU = [ Aasvu = { displayMode = 0; } ]; }; };)",
         {"AudioZone", "ASVS", "ASVU", "Aasvu"},
         {"displayMode = 0"}},
        {"ASV",
         R"(AudioZone = { ASVS = { ASVU = [ Aasvu = { ASV = [ Aasv = { ButtonEvent = [ Abtn = { Command = [
              Acmd = { isCompiled = true; } ]; } ]; stream = [ Aasvsm = { streamID = 1; } ]; } ]; } ]; }; };)",
         {"AudioZone", "ASVS", "ASVU", "Aasvu", "ASV", "Aasv"},
         {"isCompiled = true", "streamID = 1"}},
        {"ASVStream",
         R"(AudioZone = { ASVS = { ASVU = [ Aasvu = { ASV = [ Aasv = { stream = [ Aasvsm = { decodeType = "MPEG";
              sfReference = "Asf"; streamFilePath = "/p.m2v"; streamID = 7; } ]; } ]; } ]; }; };)",
         {"AudioZone", "ASVS", "ASVU", "Aasvu", "ASV", "Aasv", "stream", "Aasvsm"},
         {"decodeType = \"MPEG\"", "sfReference = \"Asf\"", "streamFilePath = \"/p.m2v\"", "streamID = 7"}},
        // The audio manager.
        {"AMG",
         R"(AMG = { AMGM = true; APFlag = true; ATTIsGenerated = true; copyrights = 1; css = true;
              hasTextDataManager = true; HGR_INF = 5; id = "ABCDEFGHIJKL"; isCopyrighted = true; };)",
         {"AMG"},
         {"AMGM = true", "APFlag = true", "ATTIsGenerated = true", "copyrights = 1", "css = true",
          "hasTextDataManager = true", "HGR_INF = 5", "id = \"ABCDEFGHIJKL\"", "isCopyrighted = true"}},
        {"AMGI",
         R"(AMG = { AMGI = { PVR_ID = "prov"; VolumeCount = 2; VolumeNumber = 2; }; };)",
         {"AMG", "AMGI"},
         {"PVR_ID = \"prov\"", "VolumeCount = 2", "VolumeNumber = 2"}},
        {"Group",
         R"(AMG = { ATTG = [ Aattg = { RTNmenu = true; } ]; };)",
         {"AMG", "ATTG", "Aattg"},
         {"RTNmenu = true"}},
        {"ATT",
         R"(AMG = { ATTG = [ Aattg = { ATT = [ Aatt = { ATTType = "AOTT"; pgcReference = "Aapgc"; } ]; } ]; };)",
         {"AMG", "ATTG", "Aattg", "ATT", "Aatt"},
         {"ATTType = \"AOTT\"", "pgcReference = \"Aapgc\""}},
    };
    return rows;
}

// A plain editor to read keys of any node through a field editor.
using SchemaOnlyProbe = editortest::PlainEditor;

// Wraps the node in a throwaway probe editor, with a default undo accessor, and lets a field
// editor of type T fetch the key. `root` must not be null, since it is dereferenced here, and it
// must own `node`, which is a plain pointer. T has to suit the key's storage class; AudioKeyText
// shows the pairing.
template <class T> T ReadSchemaOnlyKey(AVTreeMultiNode* node, const NodePtr& root, const AVTreeKey& key) {
    const SchemaOnlyProbe probe(EditorLocator{node, root->AsMultiNode(), AVUndoAccessor(), nullptr});
    return StdFieldEditor<T>(probe, key).Get();
}

// Works in two passes. The first reads the row's text, checks that the node is bound and that each
// expected text is written; the second reads that output and writes it again. An ASSERT that fails
// leaves the whole test, so the kinds after it are not checked in that run.
TEST(SchemaOnlyRoundTrip, EveryKeyOfEveryKindSurvivesReadWriteRead) {
    for (const SchemaOnlyRow& row : SchemaOnlyRows()) {
        SCOPED_TRACE(row.kind);
        NodePtr first = roottest::ReadProject(std::string("DR = { ") + row.rootText + " }");
        ASSERT_TRUE(first);
        // Finds the node by name from the root. A null result means the reader lost a node on the
        // path, and the next check would dereference it.
        AVTreeMultiNode* node = roottest::NodeAt(first, row.path);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->HasStaticContainer()); // bound to the kind's table, not dropped
        const std::string written = TreeText(*first);
        // This is a plain substring search over the whole text, so it also accepts a longer
        // number: "streamID = 1" would be found in "streamID = 12". Names match by case, which
        // keeps "StreamID" and "streamID" apart.
        for (const char* key : row.keys) EXPECT_NE(written.find(key), std::string::npos) << key << written;

        // The written text already includes the root node, so it is read as it stands, without the
        // wrapping the first read needed.
        NodePtr second = roottest::ReadProject(written);
        ASSERT_TRUE(second);
        // The comparison is between two written texts and not with rootText, whose spacing and
        // line breaks are those of the table. Equal texts show that nothing the writer puts out is
        // lost or changed by reading it again.
        EXPECT_EQ(TreeText(*second), written);
    }
}

// The keys each kind's table holds, against the rows: a key added to a table without a row fails.
TEST(SchemaOnlyRoundTrip, RowsCoverEveryKeyOfTheirTables) {
    // The counts include tree and list keys, which have no "name = value" text in the rows. Fade's
    // 17 are 15 plain keys plus FadeStream and ParamSet; ATrack's 4 are ISRC, UPC_EAN, CELLS and
    // DownMixMatrix. The rows themselves are not read here, so a new key needs both a value in its
    // row above and a higher count in this table.
    const struct {
        const KeyGroup* group;
        size_t keys;
    } tables[] = {
        {&DravelCore::FadeKeys::kGroup, 17},         {&DravelCore::FXKeys::kGroup, 2},
        {&DravelCore::ParamSetKeys::kGroup, 5},      {&DravelCore::psBoolKeys::kGroup, 1},
        {&DravelCore::psDoubleKeys::kGroup, 1},      {&DravelCore::psLongKeys::kGroup, 1},
        {&DravelCore::psStringKeys::kGroup, 1},      {&DravelCore::psUInt32Keys::kGroup, 1},
        {&DravelCore::EncodeClipKeys::kGroup, 8},    {&DravelCore::AOSKeys::kGroup, 8},
        {&DravelCore::ATSKeys::kGroup, 5},           {&DravelCore::AOBKeys::kGroup, 11},
        {&DravelCore::ATrackKeys::kGroup, 4},        {&DravelCore::IndexKeys::kGroup, 2},
        {&DravelCore::DownMixMatrixKeys::kGroup, 1}, {&DravelCore::APGCKeys::kGroup, 4},
        {&DravelCore::APGKeys::kGroup, 6},           {&DravelCore::DListKeys::kGroup, 9},
        {&DravelCore::ASVSKeys::kGroup, 5},          {&DravelCore::SPPaletteEntryKeys::kGroup, 3},
        {&DravelCore::ASVUKeys::kGroup, 2},          {&DravelCore::ASVKeys::kGroup, 2},
        {&DravelCore::ASVStreamKeys::kGroup, 4},     {&DravelCore::AMGKeys::kGroup, 14},
        {&DravelCore::AMGIKeys::kGroup, 3},          {&DravelCore::GroupKeys::kGroup, 2},
        {&DravelCore::ATTKeys::kGroup, 2},
    };
    for (const auto& table : tables) {
        // The group's begin() and end() span its key table, so their distance is the number of
        // keys.
        EXPECT_EQ(static_cast<size_t>(table.group->end() - table.group->begin()), table.keys)
            << table.group->nodeName->Text();
    }
}

TEST(SchemaOnlyDefaults, BoundNodesReadTheirKeyDefaults) {
    // The clip is empty and the fade holds nothing but a nested set, so each value read below must
    // come from a key table and not from the text.
    NodePtr root =
        roottest::ReadProject(R"(DR = { Fades = { Afade = { ParamSet = { BoolSet = { x = {}; }; }; }; };
        autoDVD = { encodeClips = [ AencodeClip = {} ]; }; })");
    ASSERT_TRUE(root);
    // Bound defaults are not written out; the bound nodes answer them through the table.
    AVTreeMultiNode* clip = roottest::NodeAt(root, {"autoDVD", "encodeClips", "AencodeClip"});
    ASSERT_NE(clip, nullptr);
    // Checked before the reads, because it is the bound table that answers for keys the node does
    // not hold.
    ASSERT_TRUE(clip->HasStaticContainer());
    for (const AVTreeKey* key :
         {&DravelCore::EncodeClipKeys::encodedFilename, &DravelCore::EncodeClipKeys::encoder,
          &DravelCore::EncodeClipKeys::sessionRef}) {
        EXPECT_EQ(ReadSchemaOnlyKey<std::string>(clip, root, *key), "");
    }
    for (const AVTreeKey* key :
         {&DravelCore::EncodeClipKeys::encoderJobDode, &DravelCore::EncodeClipKeys::isAudioExternalDolby}) {
        EXPECT_FALSE(ReadSchemaOnlyKey<bool>(clip, root, *key));
    }
    AVTreeMultiNode* fade = roottest::NodeAt(root, {"Fades", "Afade"});
    ASSERT_NE(fade, nullptr);
    // These two defaults differ from zero and false, so a read that merely returned an empty value
    // for an absent key would fail here, while it could pass the string and bool checks on the
    // clip.
    EXPECT_EQ(ReadSchemaOnlyKey<int32_t>(fade, root, DravelCore::FadeKeys::maskNumber), 1);
    EXPECT_TRUE(ReadSchemaOnlyKey<bool>(fade, root, DravelCore::FadeKeys::OKForRandomPick));
}

// A DVD-Audio zone and manager with one empty node of every kind, as a project file may hold them.
constexpr const char* kAudioSkeleton = R"(DR = {
    AudioZone = { ASVS = { ASVOBS_SP_PLT = [ Aplt = {} ]; ASVU = [ Aasvu = { ASV = [ Aasv = {
        stream = [ Aasvsm = {} ]; } ]; } ]; };
      ATSS = [ Aats = { AOBS = [ Aaob = { PGS = [ Aatrk = { CELLS = [ Aidx = {} ]; } ]; } ];
        PGCS = [ Aapgc = { PGS = [ Aapg = { DLIST = [ Adlist = {} ]; } ]; } ]; } ]; };
    AMG = { AMGI = {}; ATTG = [ Aattg = { ATT = [ Aatt = {} ]; } ]; }; })";

// The value a leaf key reads, as text: numbers in decimal, bools as true/false, strings quoted.
std::string AudioKeyText(AVTreeMultiNode* node, const NodePtr& root, const AVTreeKey& key) {
    // The storage class picks the C++ type for the read, so that one loop over a key group can
    // compare keys of different types as text.
    switch (key.GetStorageClass()) {
    case StorageClass::Bool:
        return ReadSchemaOnlyKey<bool>(node, root, key) ? "true" : "false";
    case StorageClass::Int:
        // Read as unsigned, so a default of -1 would appear as 4294967295.
        return std::to_string(ReadSchemaOnlyKey<uint32_t>(node, root, key));
    case StorageClass::Float: {
        // A stream prints 0.0 as "0", which lets integer and floating-point keys share one
        // expected text. std::to_string would give "0.000000" and break that.
        std::ostringstream out;
        out << ReadSchemaOnlyKey<double>(node, root, key);
        return out.str();
    }
    case StorageClass::String:
        // The quotes keep an empty string, shown as a pair of quotes, apart from the empty text
        // returned for trees and arrays.
        return "\"" + ReadSchemaOnlyKey<std::string>(node, root, key) + "\"";
    default:
        return "";
    }
}

// Every leaf key of every DVD-Audio kind reads its default on a bound node: the ones listed, and 0,
// false, 0.0 or "" for all others.
TEST(AudioSchemaOnly, BoundNodesReadTheirKeyDefaults) {
    // One project serves all the kinds: each path below leads to a different node of this
    // skeleton. The nodes hold no leaf values, so each leaf read has to be answered by a default.
    NodePtr root = roottest::ReadProject(kAudioSkeleton);
    ASSERT_TRUE(root);
    const struct {
        const KeyGroup* group;
        std::vector<const char*> path;
        // Holds just the defaults that differ from the plain zero value of their type. Texts must
        // have the form AudioKeyText gives, so a string carries its quotes.
        std::map<std::string, std::string> listed; // key name -> value text
    } kinds[] = {
        {&DravelCore::AOSKeys::kGroup,
         {"AudioZone"},
         {{"DiskSide", "1"}, {"NumberOfVolumes", "1"}, {"VolumeNumber", "1"}}},
        {&DravelCore::ATSKeys::kGroup, {"AudioZone", "ATSS", "Aats"}, {}},
        {&DravelCore::AOBKeys::kGroup, {"AudioZone", "ATSS", "Aats", "AOBS", "Aaob"}, {{"DRC", "128"}}},
        {&DravelCore::ATrackKeys::kGroup, {"AudioZone", "ATSS", "Aats", "AOBS", "Aaob", "PGS", "Aatrk"}, {}},
        {&DravelCore::IndexKeys::kGroup,
         {"AudioZone", "ATSS", "Aats", "AOBS", "Aaob", "PGS", "Aatrk", "CELLS", "Aidx"},
         {}},
        {&DravelCore::APGCKeys::kGroup, {"AudioZone", "ATSS", "Aats", "PGCS", "Aapgc"}, {{"IsATT", "true"}}},
        {&DravelCore::APGKeys::kGroup, {"AudioZone", "ATSS", "Aats", "PGCS", "Aapgc", "PGS", "Aapg"}, {}},
        {&DravelCore::DListKeys::kGroup,
         {"AudioZone", "ATSS", "Aats", "PGCS", "Aapgc", "PGS", "Aapg", "DLIST", "Adlist"},
         {}},
        {&DravelCore::ASVSKeys::kGroup, {"AudioZone", "ASVS"}, {}},
        {&DravelCore::SPPaletteEntryKeys::kGroup,
         {"AudioZone", "ASVS", "ASVOBS_SP_PLT", "Aplt"},
         {{"Cb", "16"}, {"Cr", "16"}, {"Luminance", "16"}}},
        {&DravelCore::ASVUKeys::kGroup, {"AudioZone", "ASVS", "ASVU", "Aasvu"}, {{"displayMode", "3"}}},
        {&DravelCore::ASVKeys::kGroup, {"AudioZone", "ASVS", "ASVU", "Aasvu", "ASV", "Aasv"}, {}},
        {&DravelCore::ASVStreamKeys::kGroup,
         {"AudioZone", "ASVS", "ASVU", "Aasvu", "ASV", "Aasv", "stream", "Aasvsm"},
         {{"decodeType", "\"NONE\""}}},
        {&DravelCore::AMGKeys::kGroup, {"AMG"}, {{"id", "\"            \""}}},
        {&DravelCore::AMGIKeys::kGroup, {"AMG", "AMGI"}, {{"VolumeCount", "1"}, {"VolumeNumber", "1"}}},
        {&DravelCore::GroupKeys::kGroup, {"AMG", "ATTG", "Aattg"}, {}},
        {&DravelCore::ATTKeys::kGroup, {"AMG", "ATTG", "Aattg", "ATT", "Aatt"}, {}},
    };
    // Goes from the key table to the node and not from the listed names, so a key newly added to a
    // group is checked without an edit here, and fails if its default is not the zero value.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.group->nodeName->Text());
        AVTreeMultiNode* node = roottest::NodeAt(root, kind.path);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->HasStaticContainer());
        // Counts the listed names that the key table really has. A misspelt or removed name would
        // otherwise go unnoticed, since the loop would simply not come across it.
        size_t listedSeen = 0;
        for (const AVTreeKey* key : *kind.group) {
            const int32_t storage = key->GetStorageClass();
            // Trees and arrays have no value to read as text; their own nodes are checked by other
            // entries of the table.
            if (storage == StorageClass::Tree || storage == StorageClass::Array) continue;
            const std::string name = key->GetNameText();
            const auto listed = kind.listed.find(name);
            std::string expected;
            if (listed != kind.listed.end()) {
                expected = listed->second;
                ++listedSeen;
            } else {
                // Integers and floating-point numbers both fall through to "0". For AOB, DRC is
                // listed and expects "128", while SR1 is not listed and ends up here.
                expected = storage == StorageClass::Bool     ? "false"
                           : storage == StorageClass::String ? "\"\""
                                                             : "0";
            }
            EXPECT_EQ(AudioKeyText(node, root, *key), expected) << name;
        }
        // For AOS this must reach 3: DiskSide, NumberOfVolumes and VolumeNumber.
        EXPECT_EQ(listedSeen, kind.listed.size());
    }
    // Bound defaults are not written out.
    const std::string written = TreeText(*root);
    // All seven have a default other than zero or false, and the reads above have just returned
    // those defaults. Their absence from the text shows that reading does not store the value in
    // the node. The search is by substring, so these names must not occur inside another name of
    // the skeleton.
    for (const char* key : {"DRC", "IsATT", "Cb", "displayMode", "decodeType", "DiskSide", "VolumeCount"}) {
        EXPECT_EQ(written.find(key), std::string::npos) << key << written;
    }
}

// Binding a track recursively binds its cells and creates no down-mix matrix when it has none.
TEST(AudioSchemaOnly, TrackWithoutDownMixMatrixGetsNone) {
    // Parsed on its own and not as a project, so that the binding under test is the explicit call
    // below. Paths given to NodeAt then start under "atrk".
    NodePtr track = ParseTree("atrk = { CELLS = [ Aidx = { PlayTime = 2.5; } ]; ISRC = \"i\"; }");
    ASSERT_TRUE(track);
    // With flags 8 the binding goes on into the children; the parameter set tests below show the
    // difference from flags 0.
    DravelCore::ATrackEditorBase::kSchema.BindSchema(track->AsMultiNode(), 8);
    EXPECT_TRUE(track->AsMultiNode()->HasStaticContainer());
    AVTreeMultiNode* cell = roottest::NodeAt(track, {"CELLS", "Aidx"});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->HasStaticContainer());
    // Binding must keep a value the node already holds. The exact comparison works because 2.5 has
    // an exact binary form.
    EXPECT_EQ(ReadSchemaOnlyKey<double>(cell, track, DravelCore::IndexKeys::PlayTime), 2.5);
    // The text would show a matrix node if binding had added one for the track's DownMixMatrix
    // key.
    EXPECT_EQ(TreeText(*track).find("DownMixMatrix"), std::string::npos) << TreeText(*track);

    // A project's track: read, written, read again, still without one.
    NodePtr root = roottest::ReadProject(kAudioSkeleton);
    // The skeleton's track has CELLS but no matrix, so a match in the text could come just from a
    // node made while reading.
    ASSERT_TRUE(root);
    EXPECT_EQ(TreeText(*root).find("DownMixMatrix"), std::string::npos);
}

// The factory paths of the DVD-Audio kinds, from the root and from the kinds' own classes.
TEST(AudioSchemaOnly, FactoryPathsGiveTheRegisteredPrototypes) {
    // Must come first, because the expected pointers below are taken from the registry.
    roottest::EnsurePrototypes();
    const EditorBase* downMix = DravelCore::DownMixMatrixEditorBase::kSchema.GetPrototype();
    ASSERT_NE(downMix, nullptr);
    // typeid of a dereferenced pointer gives the type of the object itself and throws
    // std::bad_typeid for null, hence the ASSERT before each of these checks. The exact editor
    // class is compared, so a class derived from it would fail too.
    EXPECT_EQ(typeid(*downMix), typeid(DownMixMatrixEditor));
    const EditorBase* palette = DravelCore::SPPaletteEntryEditorBase::kSchema.GetPrototype();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(typeid(*palette), typeid(SPPaletteEntryEditor));
    // The prototype of an element key is an editor for the whole list, while a schema class's
    // prototype edits a single node. That is why this type is an EditorArray.
    const EditorBase* streams = DravelCore::ASVKeys::streamElement.GetPrototype();
    ASSERT_NE(streams, nullptr);
    EXPECT_EQ(typeid(*streams), typeid(EditorArray<ASVStreamEditor>));
    const EditorBase* chains = DravelCore::ATSKeys::PGCSElement.GetPrototype();
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(typeid(*chains), typeid(EditorArray<APGCEditor>));
    struct Row {
        const SchemaClass* schema;
        const char* path;
        const EditorBase* expected;
    };
    // Single letters such as x and y stand where an element name goes and may be anything.
    // "AOBS/x/PGS/y/DownMixMatrix" passes through two lists and ends at a tree child; one more
    // segment, "/z", names no child of the matrix and gives null. ASVOBS_SP_PLT gives null for the
    // list itself, yet its element finds the palette editor, so the two lookups are independent.
    // Starting from the root must lead to the same objects as starting from the kind's own class.
    const Row rows[] = {
        {&DravelCore::ATSEditorBase::kSchema, "AOBS/x/PGS/y/DownMixMatrix", downMix},
        {&DravelCore::ATSEditorBase::kSchema, "AOBS/x/PGS/y/DownMixMatrix/z", nullptr},
        {&DravelCore::ATSEditorBase::kSchema, "PGCS", chains},
        {&DravelCore::DREditorBase::kSchema, "AudioZone/ATSS/a/AOBS/x/PGS/y/DownMixMatrix", downMix},
        {&DravelCore::ASVSEditorBase::kSchema, "ASVOBS_SP_PLT", nullptr},
        {&DravelCore::ASVSEditorBase::kSchema, "ASVOBS_SP_PLT/p", palette},
        {&DravelCore::ASVSEditorBase::kSchema, "ASVU/u/ASV/s/stream", streams},
        {&DravelCore::DREditorBase::kSchema, "AudioZone/ASVS/ASVOBS_SP_PLT", nullptr},
        {&DravelCore::DREditorBase::kSchema, "AudioZone/ASVS/ASVU/u/ASV/s/stream", streams},
        {&DravelCore::ASVStreamEditorBase::kSchema, "x", nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.schema->FindEditor(row.path), row.expected) << row.path;
    }
}

TEST(ParamSetBinding, Flag8BindsBothBoolEntriesWhateverTheirNames) {
    // The entry names are made up on purpose: the children of a set are not keys of a table, so
    // binding has to choose their class by the set they are in.
    NodePtr set = ParseTree("ParamSet = { BoolSet = { first = {}; zz_9 = {}; }; UInt32Set = { n = {}; }; }");
    ASSERT_TRUE(set);
    DravelCore::ParamSetEditorBase::kSchema.BindSchema(set->AsMultiNode(), 8);
    for (const char* name : {"first", "zz_9"}) {
        SCOPED_TRACE(name);
        AVTreeMultiNode* entry = roottest::NodeAt(set, {"BoolSet", name});
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->HasStaticContainer());
        // The empty entry answers false through its newly bound table.
        EXPECT_FALSE(ReadSchemaOnlyKey<bool>(entry, set, DravelCore::psBoolKeys::bool_));
    }
    // A second set with another value type shows that the binding is not special to BoolSet.
    EXPECT_TRUE(roottest::NodeAt(set, {"UInt32Set", "n"})->HasStaticContainer());
}

TEST(ParamSetBinding, FlagsZeroBindsTheSetNodeOnly) {
    NodePtr set = ParseTree("ParamSet = { BoolSet = { first = {}; }; }");
    ASSERT_TRUE(set);
    // The counterpart of the flags 8 case: the set node gets its table, and the entry one level
    // further down stays unbound.
    DravelCore::ParamSetEditorBase::kSchema.BindSchema(set->AsMultiNode(), 0);
    EXPECT_TRUE(set->AsMultiNode()->HasStaticContainer());
    EXPECT_FALSE(roottest::NodeAt(set, {"BoolSet", "first"})->HasStaticContainer());
}

// The factory paths of the kinds: the root's, the parameter set's and the auto-DVD node's.
TEST(SchemaOnlyFactory, PathsGiveThePrototypesTheirKindsRegister) {
    roottest::EnsurePrototypes();
    // Kept for identity checks: the path to any clip in the list must give this very object.
    const EditorBase* encodeClip = DravelCore::EncodeClipEditorBase::kSchema.GetPrototype();
    ASSERT_NE(encodeClip, nullptr);
    EXPECT_EQ(typeid(*encodeClip), typeid(EncodeClipEditor));
    const EditorBase* clipList = DravelCore::AutoDVDKeys::encodeClipsElement.GetPrototype();
    ASSERT_NE(clipList, nullptr);
    struct Row {
        const SchemaClass* schema;
        const char* path;
        const EditorBase* expected;
    };
    // A kind without a prototype gives null for its own path but does not block the way to its
    // children: "Fades/Afade" is null while "Fades/Afade/FadeStream" finds the stream reference
    // editor. "FX/Bfx/FadeStream" is null because an effect's stream child is called FXStream.
    // Parameter entries are null from the root and from the set's own class alike.
    const Row rows[] = {
        {&DravelCore::DREditorBase::kSchema, "Fades", DravelCore::DRKeys::FadesElement.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade", nullptr},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade/FadeStream",
         DravelCore::StreamRefEditorBase::kSchema.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "FX/Bfx/FXStream",
         DravelCore::StreamRefEditorBase::kSchema.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "FX/Bfx/FadeStream", nullptr},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade/ParamSet", nullptr},
        {&DravelCore::DREditorBase::kSchema, "Fades/Afade/ParamSet/UInt32Set/anyName", nullptr},
        {&DravelCore::ParamSetEditorBase::kSchema, "UInt32Set/anyName", nullptr},
        {&DravelCore::ParamSetEditorBase::kSchema, "NoSet", nullptr},
        {&DravelCore::DREditorBase::kSchema, "MMenuEncParms",
         DravelCore::MMenuEncParmsEditorBase::kSchema.GetPrototype()},
        {&DravelCore::DREditorBase::kSchema, "MMenuEncParms/x", nullptr},
        {&DravelCore::DREditorBase::kSchema, "autoDVD/encodeClips", clipList},
        {&DravelCore::DREditorBase::kSchema, "autoDVD/encodeClips/anyClip", encodeClip},
        {&DravelCore::DREditorBase::kSchema, "autoDVD/encodeClips/anyClip/more", nullptr},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.schema->FindEditor(row.path), row.expected) << row.path;
    }
    // The rows above take these prototypes as their expected values, so if either were missing,
    // null would equal null and the rows would pass.
    EXPECT_NE(DravelCore::StreamRefEditorBase::kSchema.GetPrototype(), nullptr);
    EXPECT_NE(DravelCore::MMenuEncParmsEditorBase::kSchema.GetPrototype(), nullptr);
    EXPECT_EQ(typeid(*clipList), typeid(EncodeClipArray));
}

// A new project as the session makes it: bound with flags 8, then the motion-menu bit rate.
TEST(FadeMotionMenu, NewProjectBitrateIsWrittenAndReadBack) {
    roottest::EnsurePrototypes();
    roottest::Project project(true);
    // Binding comes before the bit rate is set, so the parameters are edited in a tree that
    // already has its tables.
    project.editor.BindSchema(8);
    project.editor.GetMMenuEncParms().SetBitrate(6000000);
    const std::string text = TreeText(project.Root());
    // As a substring this would also match 60000000; the read at the end of the test settles the
    // exact number.
    EXPECT_NE(text.find("Bitrate = 6000000"), std::string::npos) << text;
    NodePtr read = roottest::ReadProject(text);
    AVTreeMultiNode* parms = roottest::NodeAt(read, {"MMenuEncParms"});
    ASSERT_NE(parms, nullptr);
    // Reads the number through the key after a full write and read, so it also shows that the node
    // is found again under its name in the new tree.
    EXPECT_EQ(ReadSchemaOnlyKey<uint32_t>(parms, read, DravelCore::MMenuEncParmsKeys::Bitrate), 6000000u);
}

} // namespace
