// Tests of preset loading: the layout the version text chooses, the copy rule of each key kind,
// where a copy stops, and handlers that run as values arrive.
#include "encoder/gildane/codec/PresetLoading.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/tests/RulesTree.h"
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/PresetReader.h"

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

// Make puts together a preset in memory, Load sends it through a reader into the tree under root_,
// and the tests then compare the tree's values with what the preset held. Tests may load several
// times into one tree, so a later load starts from what the earlier one left.
class PresetLoadingTest : public RulesTreeTest {
protected:
    // A preset whose tree component holds the version (unless null) and the entries.
    static Preset Make(const char* version, std::vector<PresetProperty> entries) {
        PresetComponent tree{kPresetTreeComponent, {}};
        // A null version leaves the entry out altogether, which is a different case from a text
        // without a number.
        if (version != nullptr) tree.properties.push_back(PresetTreeVersion(version));
        for (PresetProperty& entry : entries) tree.properties.push_back(std::move(entry));
        Preset preset;
        preset.name = "test";
        preset.components.push_back(std::move(tree));
        return preset;
    }
    VResult Load(const Preset& preset) {
        IVPresetReader* reader = CreatePresetReader(preset);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that has a result.
        EXPECT_NE(reader, nullptr);
        const VResult answer = LoadPresetTree(root_, reader);
        reader->Release();
        return answer;
    }
    uint8_t Automatic() {
        void* out = nullptr;
        EXPECT_EQ(Find(476)->QueryInterface(kIID_IVBooleanProperty, &out), kVOk);
        // 9 is neither false nor true, so a getter that writes nothing cannot pass for either.
        uint8_t value = 9;
        static_cast<IVBooleanProperty*>(out)->GetValue(&value);
        static_cast<IVBooleanProperty*>(out)->Release();
        return value;
    }
};

TEST_F(PresetLoadingTest, VersionTextsReadAsNumbers) {
    EXPECT_EQ(PresetVersionNumber(u"0.25"), 0.25);
    EXPECT_EQ(PresetVersionNumber(u"1.0"), 1.0);
    // Reading stops after the leading number. 1.2 has no exact binary form, so the result has to
    // be the same double as the literal.
    EXPECT_EQ(PresetVersionNumber(u"1.2 beta"), 1.2);
    // Text without a leading number, empty text and null all give 0.0, which puts such presets in
    // the older layout.
    EXPECT_EQ(PresetVersionNumber(u"beta"), 0.0);
    EXPECT_EQ(PresetVersionNumber(u""), 0.0);
    EXPECT_EQ(PresetVersionNumber(nullptr), 0.0);
}

TEST_F(PresetLoadingTest, OlderPresetsMatchListsByTextNewerOnesByValue) {
    // The entry's value says PAL, its text NTSC: the layout decides which the codec takes.
    struct Case {
        const char* version;
        uint32_t standard;
    };
    // The layouts part between 0.25 and 0.3: up to 0.25 the text NTSC wins and gives 0, from 0.3
    // the value 1 wins.
    const Case cases[] = {{"0.25", 0}, {nullptr, 0}, {"beta", 0}, {"0.3", 1}, {"1.0", 1}};
    for (const Case& c : cases) {
        Build(vz::kDvd, 0);
        // Starts from the opposite of the expected standard, so a load that copied nothing would
        // fail.
        ASSERT_EQ(List(32)->StoreValue(c.standard == 0 ? 1 : 0), kVOk);
        EXPECT_EQ(Load(Make(c.version, {PresetTreeList(32, "1", "NTSC")})), kVOk)
            << (c.version ? c.version : "none");
        EXPECT_EQ(Selected(32), c.standard) << (c.version ? c.version : "none");
    }
}

TEST_F(PresetLoadingTest, NewerBitratesAreBroughtIntoTheCodecsRange) {
    Build(vz::kDvd, 0, [](vz::SettingsRecord& r) { r.SetU32(field::kBitrateMode, 1); });
    EXPECT_EQ(Load(Make("1.0", {PresetTreeNumber(30, kVFloat, 12), PresetTreeNumber(9, kVDouble, 0.5)})),
              kVOk);
    // 12 comes down to 9 and 0.5 goes up to 1.5, and the load still answers kVOk: an adjusted
    // bitrate is not reported as an error.
    EXPECT_DOUBLE_EQ(RealValue(30), 9.0);
    EXPECT_DOUBLE_EQ(RealValue(9), 1.5);
    // Quality below its minimum is raised to it in the newer layout, refused in the older one.
    EXPECT_EQ(Load(Make("1.0", {PresetTreeNumber(5, kVFloat, 0.5)})), kVOk);
    EXPECT_DOUBLE_EQ(RealValue(5), 1.0);
    // The older layout does not adjust the value but passes the refusal on as the answer of the
    // load.
    EXPECT_EQ(Load(Make("0.2", {PresetTreeNumber(5, kVDouble, 0.5)})), kVValueOutOfRange);
    EXPECT_EQ(Load(Make("0.2", {PresetTreeNumber(5, kVDouble, 4.5)})), kVOk);
    EXPECT_DOUBLE_EQ(RealValue(5), 4.5);
}

TEST_F(PresetLoadingTest, AnOlderPresetStopsAtKey472AfterCopyingTheKeysBeforeIt) {
    Build(vz::kDvd, 0);
    // The order of the preset's entries does not matter, only that of the key list: 407 and 449
    // are copied although they stand after 472 here, and 465 is not although it stands first.
    const VResult answer =
        Load(Make("0.2", {PresetTreeList(465, "", "Enabled"), PresetTreeNumber(472, kVUInt32, 1),
                          PresetTreeNumber(449, kVUInt32, 50), PresetTreeNumber(407, kVUInt32, 5)}));
    EXPECT_EQ(answer, kVErrEncoderLibrary);
    // Values copied before the stop remain; a failed load is not rolled back.
    EXPECT_EQ(Selected(407), 5u);
    EXPECT_EQ(Selected(449), 50u);
    EXPECT_EQ(Selected(465), 0u) << "465 comes after 472 in the older list";
}

TEST_F(PresetLoadingTest, AutomaticGopPlacementIsCopiedOnlyFromABooleanAndKeptWithoutOne) {
    Build(vz::kDvd, 0, [](vz::SettingsRecord& r) { r.SetU32(field::kOptionBits, vz::kOptionSceneGop); });
    ASSERT_EQ(Automatic(), 1);
    // A key the preset lacks is skipped without an error, so the flag stays 1.
    EXPECT_EQ(Load(Make("1.0", {PresetTreeNumber(407, kVUInt32, 4)})), kVOk);
    EXPECT_EQ(Automatic(), 1);
    // The wrong kind is no error either: the load answers kVOk and stores false. That 0 also makes
    // the next load's 1 a real change.
    EXPECT_EQ(Load(Make("1.0", {PresetTreeNumber(476, kVUInt32, 1)})), kVOk);
    EXPECT_EQ(Automatic(), 0) << "not of the boolean kind: false";
    EXPECT_EQ(Load(Make("1.0", {PresetTreeNumber(476, kVBoolean, 1)})), kVOk);
    EXPECT_EQ(Automatic(), 1);
}

TEST_F(PresetLoadingTest, BadValuesStopTheCopyWithTheirStatus) {
    Build(vz::kDvd, 0);
    const uint32_t before = Selected(466);
    struct Case {
        const char* name;
        Preset preset;
        VResult answer;
    };
    // M 1 fails because a DVD offers 2 to 8. The last row stores 30 as an eight-byte double, while
    // the older layout takes four bytes for that key.
    const Case cases[] = {
        {"integer out of range", Make("1.0", {PresetTreeNumber(407, kVUInt32, 50)}), kVValueOutOfRange},
        {"list stored as integer", Make("1.0", {PresetTreeNumber(406, kVUInt32, 4)}), kVErrNotFound},
        {"list value the codec lacks", Make("1.0", {PresetTreeList(32, "7", "")}), kVErrNotFound},
        {"older list without text", Make("0.1", {PresetTreeList(32, "1", "")}), kVErrNotFound},
        {"M not allowed", Make("1.0", {PresetTreeNumber(411, kVEnumeratedInt, 1)}), kVErrNotFound},
        {"older raw bytes of a double", Make("0.1", {PresetTreeNumber(30, kVDouble, 5)}), kVErrNotFound},
    };
    // The cases share one tree, which works because none of them should change it.
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.preset), c.answer) << c.name;
        EXPECT_EQ(Selected(466), before) << c.name << ": keys after the failure are not copied";
    }
    EXPECT_EQ(LoadPresetTree(root_, nullptr), kVErrNullPointer);
    // An object that is no preset reader is turned down when it is asked for that interface, with
    // a different status from null.
    CountedUnknown other;
    EXPECT_EQ(LoadPresetTree(root_, &other), kVNoInterface);
}

TEST_F(PresetLoadingTest, OlderRawBytesOfTheRightLengthAreCopied) {
    Build(vz::kDvd, 0, [](vz::SettingsRecord& r) { r.SetU32(field::kBitrateMode, 1); });
    const float rate = 5.5f;
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &rate, 4);
    EXPECT_EQ(Load(Make("0.2", {PresetTreeBytes(30, bytes)})), kVOk);
    EXPECT_DOUBLE_EQ(RealValue(30), 5.5);
    // The first four bytes still hold 5.5, so only the length can be the reason for the refusal.
    bytes.resize(8);
    EXPECT_EQ(Load(Make("0.2", {PresetTreeBytes(30, bytes)})), kVErrNotFound);
    EXPECT_DOUBLE_EQ(RealValue(30), 5.5);
}

TEST_F(PresetLoadingTest, HandlersRunAsEachValueArrivesInKeyListOrder) {
    // The handlers are registered in both passes but attached to the tree only in the second, so
    // the differing bitrates come from the listener alone.
    for (bool listened : {false, true}) {
        Build(vz::kMpeg2, 0, [](vz::SettingsRecord& r) {
            r.SetU32(field::kBitrateMode, 1);
            r.SetU32(field::kLevel, 8);
        });
        IVDependencyRegistry* registry = CreateDependencyRegistry();
        std::vector<uint32_t> handles;
        ASSERT_EQ(RegisterChangeHandlers(registry, ChangeHandlers(), &context_, &handles), kVOk);
        if (listened) {
            ASSERT_EQ(AttachDependencyListener(root_, registry), kVOk);
        }
        // Video Type comes first in the key list and Bitrate Encoding before the bitrate: as a DVD in
        // CBR the bitrate's range is 3..9 when 30 arrives.
        EXPECT_EQ(Load(Make("1.0", {PresetTreeNumber(30, kVFloat, 12), PresetTreeList(31, "1", ""),
                                    PresetTreeList(406, "4", "")})),
                  kVOk);
        EXPECT_EQ(Selected(406), 4u);
        // With the listener, 406 and 31 have already narrowed the range to 3..9 and 12 becomes 9.
        // Without it the range is still the one the tree was built with, and 12 stays.
        EXPECT_DOUBLE_EQ(RealValue(30), listened ? 9.0 : 12.0);
        registry->Release();
    }
}

TEST_F(PresetLoadingTest, ReadersComeFromTheFrameworksPresetFiles) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time from writing to one file.
    const fs::path path =
        fs::temp_directory_path() / ("gildane-preset-" + std::to_string(getpid()) + ".preset");
    struct Remove {
        fs::path path;
        // Runs on an early return from an ASSERT too, so no file is left behind.
        ~Remove() { fs::remove(path); }
    } removeAtEnd{path};
    Build(vz::kDvd, 1);
    const Preset newer =
        Make("1.0", {PresetTreeList(32, "0", "PAL"), PresetTreeNumber(410, kVEnumeratedInt, 12)});
    // Loaded second, so it decides the final standard: the newer preset's value 0 comes first,
    // then this one brings 32 back to 1.
    const Preset older = Make("0.25", {PresetTreeList(32, "1", "PAL")});
    for (const Preset* preset : {&newer, &older}) {
        {
            // The inner block ends the port's life before the same file is opened for reading.
            CFilePort port;
            ASSERT_EQ(port.Open(win32::HostPathToDriveC(path.string()).c_str(), true), kVOk);
            ASSERT_EQ(WritePreset(port, *preset), kVOk);
        }
        IVPresetReader* reader = nullptr;
        ASSERT_EQ(OpenPresetReader(win32::HostPathToDriveC(path.string()).c_str(), &reader), kVOk);
        EXPECT_EQ(LoadPresetTree(root_, reader), kVOk);
        reader->Release();
    }
    EXPECT_EQ(Selected(410), 12u) << "newer: N frames by value";
    EXPECT_EQ(Selected(32), 1u) << "older: by the text PAL";
}

} // namespace
} // namespace gildane
