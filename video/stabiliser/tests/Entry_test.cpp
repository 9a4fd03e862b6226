// Tests of the effect's entry through the test host: the property lists byte by byte, the about text,
// global, parameter and sequence set-up, the commands that do nothing, the slider update, the draft
// and full renders, and failures mapped to host codes.
#include "video/stabiliser/StabiliserEntry.h"
#include "video/stabiliser/StabiliserReport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <future>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "outside/win32/Modules.h"
#include "outside/win32/PropertyList.h"
#include "outside/win32/Resources.h"
#include "video/stabiliser/tests/ScalmorHost.h"

namespace stabiliser_test {
namespace {

using namespace jostrum;

// Appends the value least significant byte first, whatever the machine's own order: 0x00080400
// becomes 00 04 08 00.
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// The property list as the effect declaration's table gives it: vendor 'Y4RB' on each of the eleven
// properties, in the table's order.
std::vector<uint8_t> DeclaredList(uint16_t minor, uint32_t globalFlags, uint32_t aeFlags) {
    // The two lists the effect carries differ in the three parameters alone, so one builder serves
    // both. The key is held as four characters and the data without padding.
    struct Property {
        const char* key;
        std::vector<uint8_t> data;
    };
    // Text with its length in one leading byte, so it may have at most 255 characters. "Scalmor"
    // has 7 letters and takes 8 bytes, which then needs no padding.
    const auto counted = [](const std::string& text) {
        std::vector<uint8_t> data = {uint8_t(text.size())};
        data.insert(data.end(), text.begin(), text.end());
        return data;
    };
    const auto le32 = [](uint32_t value) {
        std::vector<uint8_t> data;
        Put32(data, value);
        return data;
    };
    // The order counts, because the result is compared byte by byte with the resource. In eSVR the
    // major and minor interface numbers are two 16-bit words, low byte first.
    const std::vector<Property> properties = {
        {"kind", le32(win32::PropertyCode('e', 'F', 'K', 'T'))},
        {"name", counted("Scalmor")},
        {"catg", counted("Quellin")},
        {"wx86", {'m', 'a', 'i', 'n', 0, 0, 0, 0}},
        {"ePVR", le32(2)},
        {"eSVR", {12, 0, uint8_t(minor), 0}},
        {"eVER", le32(0x00080400)},
        {"eINF", {0, 0}},
        {"eGLO", le32(globalFlags)},
        {"eMNA", counted("Scalmor")},
        {"aeFL", le32(aeFlags)},
    };
    // The list's head: the bytes 1 and 0, a zero word and the number of properties, ten bytes in
    // all before the first property.
    std::vector<uint8_t> bytes = {1, 0};
    Put32(bytes, 0);
    Put32(bytes, uint32_t(properties.size()));
    for (const Property& property : properties) {
        Put32(bytes, win32::PropertyCode('Y', '4', 'R', 'B'));
        Put32(bytes, win32::PropertyCode(property.key[0], property.key[1], property.key[2], property.key[3]));
        Put32(bytes, 0);
        // The length stated is that of the data alone; the padding added below is not counted in
        // it. For eINF it says 2 although 4 bytes follow.
        Put32(bytes, uint32_t(property.data.size()));
        bytes.insert(bytes.end(), property.data.begin(), property.data.end());
        // The outer remainder matters for data that already fits: 8 bytes give (4 - 0) % 4 = 0 and
        // add nothing, while 2 bytes give 2.
        bytes.resize(bytes.size() + (4 - property.data.size() % 4) % 4, 0); // the data padded to 4 bytes
    }
    return bytes;
}

// A resource that cannot be loaded gives an empty vector, so the comparison fails with a readable
// message instead of reading through a null pointer.
std::vector<uint8_t> ResourceBytes(win32::HMODULE module, win32::HRSRC resource) {
    const auto* data = static_cast<const uint8_t*>(win32::LoadResource(module, resource));
    return data != nullptr ? std::vector<uint8_t>(data, data + win32::SizeofResource(module, resource))
                           : std::vector<uint8_t>();
}

using ScalmorEntry = ScalmorHost;

// Looks at the lists twice: as the test host parses them, which names the field that is off, and
// as raw bytes, which also catches the layout, order and padding that a parser may pass over.
TEST_F(ScalmorEntry, DeclaresItselfInBothPropertyListsAsItsTableSays) {
    const EffectDescription& us = host_->Description();
    EXPECT_EQ(us.propertyCount, 11u);
    EXPECT_TRUE(us.oneVendor);
    EXPECT_EQ(us.vendor, win32::PropertyCode('Y', '4', 'R', 'B'));
    EXPECT_EQ(us.name, "Scalmor");
    EXPECT_EQ(us.category, "Quellin");
    EXPECT_EQ(us.entryName, "main");
    EXPECT_EQ(us.interfaceMajor, 12);
    EXPECT_EQ(us.interfaceMinor, 10);
    EXPECT_EQ(us.version, 0x00080400u);
    EXPECT_EQ(us.globalFlags, 0x00008003u);
    EXPECT_EQ(us.aeFlags, 8u);
    EXPECT_EQ(host_->BritishDescription().interfaceMinor, 5);
    EXPECT_EQ(host_->BritishDescription().globalFlags, 0x63u);
    EXPECT_EQ(host_->BritishDescription().aeFlags, 0u);

    void* module = host_->Module();
    // Both resources have the same type and the number 16000 and differ in language: 0x0409 is US
    // English and 0x0809 British English. The expected bytes come from the table above, not from
    // the effect.
    EXPECT_EQ(
        ResourceBytes(module, win32::FindResourceExA(module, "PIPL", win32::MakeIntResourceA(16000), 0x0409)),
        DeclaredList(10, 0x00008003, 8));
    EXPECT_EQ(
        ResourceBytes(module, win32::FindResourceExA(module, "PIPL", win32::MakeIntResourceA(16000), 0x0809)),
        DeclaredList(5, 0x63, 0));
}

// The head is compared exactly, with its carriage return after the version and line feed after the
// description. The notice that follows must be there and stay on one line, but its wording is left
// open.
TEST_F(ScalmorEntry, WritesItsAboutTextWithTheHostsPrint) {
    ASSERT_EQ(setup_->Command(kCommandAbout), kErrNone);
    const std::string text = setup_->Output().message;
    const std::string head = "Scalmor, v1.0\rStabilize an image sequence.\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    const std::string notice = text.substr(head.size());
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(notice.find('\n'), std::string::npos) << "one line";
}

// Follows one global block through its life: made, filled, freed, freed again, and refused by the
// host.
TEST_F(ScalmorEntry, GlobalSetUpKeepsTheModuleInstanceInA28ByteBlock) {
    std::unique_ptr<TestInstance> fresh = host_->NewInstance();
    // Set a bit beforehand to see that set-up adds its flags to those present: 0x100 together with
    // 0x8003 gives the 0x8103 expected below.
    fresh->Output().flags = 0x100;
    ASSERT_EQ(fresh->Command(kCommandGlobalSetup), kErrNone);
    EXPECT_EQ(fresh->Output().version, 0x80600u);
    EXPECT_EQ(fresh->Output().flags, 0x8103);
    EXPECT_EQ(fresh->Output().flags2, -9);
    const Handle block = host_->GlobalData();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(fresh->Input().callbacks->handleSize(block), 28u);
    void* module = nullptr;
    // The block begins with the module's handle. It is copied out byte by byte, which does not
    // depend on the block's alignment.
    std::memcpy(&module, *block, sizeof module);
    EXPECT_EQ(module, host_->Module());
    // The handle must be that of the module whose code holds the entry, since resources are looked
    // up through it.
    EXPECT_EQ(module, win32::ModuleOfAddress(reinterpret_cast<const void*>(host_->Entry())));

    // Set-down frees the block and empties the slot; without a block it does nothing.
    const size_t live = LiveHandleCount();
    // The count of live handles shows that the block was really given back, which an emptied slot
    // alone would not prove.
    ASSERT_EQ(fresh->Command(kCommandGlobalSetdown), kErrNone);
    EXPECT_EQ(host_->GlobalData(), nullptr);
    EXPECT_EQ(LiveHandleCount(), live - 1);
    EXPECT_EQ(fresh->Command(kCommandGlobalSetdown), kErrNone);
    // Without host memory the set-up fails as out of memory.
    FailNextHandles(1);
    // The host refuses the next allocation, and the slot must stay empty so that a later set-down
    // finds nothing to free.
    EXPECT_EQ(fresh->Command(kCommandGlobalSetup), kErrOutOfMemory);
    EXPECT_EQ(host_->GlobalData(), nullptr);
}

// Compares what the host was given for each parameter with a table. Valid range and slider range
// must agree, and the value must start at the default.
TEST_F(ScalmorEntry, DefinesThePanelAndTwoHiddenSliders) {
    const std::vector<ParamDef> params = host_->DefinedParams();
    ASSERT_EQ(params.size(), 3u);
    struct Row {
        const char* name;
        int32_t type, id, uiFlags, flags, minimum, maximum, value;
    };
    const Row rows[] = {
        {"Controls", 9, 1, 2, 2, 0, 0, 0},
        {"Smoothness", 1, 2, 8, 0x42, 0, 100, 80},
        {"Max Correction", 1, 3, 8, 0x42, 5, 15, 7},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        const ParamDef& def = params[i];
        EXPECT_STREQ(def.name, row.name);
        EXPECT_EQ(def.type, row.type) << row.name;
        EXPECT_EQ(def.id, row.id) << row.name;
        EXPECT_EQ(def.uiFlags, row.uiFlags) << row.name;
        EXPECT_EQ(def.flags, row.flags) << row.name;
        EXPECT_EQ(def.slider.validMin, row.minimum) << row.name;
        EXPECT_EQ(def.slider.sliderMin, row.minimum) << row.name;
        EXPECT_EQ(def.slider.validMax, row.maximum) << row.name;
        EXPECT_EQ(def.slider.sliderMax, row.maximum) << row.name;
        EXPECT_EQ(def.slider.defaultValue, row.value) << row.name;
        EXPECT_EQ(def.slider.value, row.value) << row.name;
        EXPECT_STREQ(def.slider.valueText, "");
        EXPECT_STREQ(def.slider.description, "");
    }
    EXPECT_EQ(params[0].uiWidth, 245);
    EXPECT_EQ(params[0].uiHeight, 370);
    ASSERT_EQ(host_->RegisteredUis().size(), 1u);
    const CustomUiInfo ui = host_->RegisteredUis()[0];
    EXPECT_EQ(ui.eventMask, 4);
    // The four values joined by OR are 0 just when each of them is 0.
    EXPECT_EQ(ui.width | ui.height | ui.horizontalAlign | ui.verticalAlign, 0);
    // One more than the three defined here, because parameter 0 is the input layer. This is also
    // why Smoothness is found at 2 and Max Correction at 3.
    EXPECT_EQ(setup_->Output().paramCount, 4);
}

// The third column tells how far set-up got. A failing panel is passed over and both sliders
// follow; a failing Smoothness ends set-up with the panel alone defined, and a failing Max
// Correction leaves the panel and Smoothness.
TEST(ScalmorParamsSetup, PassesOnTheHostsErrorForASliderButNotForThePanel) {
    struct Row {
        const char* failing;
        ErrorCode expected;
        size_t defined;
    };
    const Row rows[] = {{"Controls", kErrNone, 2}, {"Smoothness", 7, 1}, {"Max Correction", 7, 2}};
    for (const Row& row : rows) {
        // A new host per row, so parameters defined in one case are not counted in the next.
        TestHostConfig config;
        config.failParamName = row.failing;
        config.addParamAnswer = 7;
        TestHost host(config);
        ASSERT_TRUE(host.Load(win32::HostPathToDriveC(SCALMOR_FILE)));
        std::unique_ptr<TestInstance> instance = host.NewInstance();
        EXPECT_EQ(instance->Command(kCommandParamsSetup), row.expected) << row.failing;
        EXPECT_EQ(host.DefinedParams().size(), row.defined) << row.failing;
    }
}

// The block is 16 bytes plus the StateSize of the total time: for 300 that is 16 + 20 x 300 +
// 64008 = 70024. A total time of 0 gets a fixed 100016 instead.
TEST_F(ScalmorEntry, SizesTheSequenceBlockFromTheTotalTime) {
    struct Row {
        int32_t totalTime;
        uint64_t size;
    };
    const Row rows[] = {
        {0, 100016}, {1, 16 + 20 + 64008}, {300, 16 + 6000 + 64008}, {2500, 16 + 50000 + 64008}};
    for (const Row& row : rows) {
        host_->Config().totalTime = row.totalTime;
        std::unique_ptr<TestInstance> instance = host_->NewInstance();
        ASSERT_EQ(instance->Command(kCommandSequenceSetup), kErrNone) << row.totalTime;
        ASSERT_NE(instance->SequenceData(), nullptr);
        EXPECT_EQ(instance->Input().callbacks->handleSize(instance->SequenceData()), row.size)
            << row.totalTime;
        const auto* words = static_cast<const uint8_t*>(*instance->SequenceData());
        // The first four bytes are where the state marker goes. They must start as zero, or the
        // block would seem to hold an engine state before a render has stored one.
        EXPECT_EQ(words[0] | words[1] | words[2] | words[3], 0);
        EXPECT_EQ(instance->Command(kCommandSequenceSetdown), kErrNone);
        EXPECT_EQ(instance->SequenceData(), nullptr);
        // Set-down a second time finds no block and must still answer without an error.
        EXPECT_EQ(instance->Command(kCommandSequenceSetdown), kErrNone);
    }
    EXPECT_EQ(stabiliser::SequenceBlockSize(-1), 0u);
}

// Three causes lead to the same answer: an allocation the host refuses, a negative total time, and
// a size beyond the host's limit. In none of them may a handle be left behind.
TEST_F(ScalmorEntry, AnswersNoSequenceMemoryWhenTheHostGivesNone) {
    const size_t live = LiveHandleCount();
    std::unique_ptr<TestInstance> instance = host_->NewInstance();
    FailNextHandles(1);
    EXPECT_EQ(instance->Command(kCommandSequenceSetup), kErrNoSequenceMemory);
    host_->Config().totalTime = -5;
    EXPECT_EQ(instance->Command(kCommandSequenceSetup), kErrNoSequenceMemory);
    // At 20 bytes per unit of time this asks for some 40 thousand million bytes, more than 32 bits
    // can hold. A size cut down to 32 bits could slip through as a small one.
    host_->Config().totalTime = 2000000000;
    SetHandleLimit(1 << 20);
    EXPECT_EQ(instance->Command(kCommandSequenceSetup), kErrNoSequenceMemory);
    // The limit outlives this instance, so it is raised again before other tests ask for their
    // blocks.
    SetHandleLimit(uint64_t{1} << 30);
    EXPECT_EQ(instance->SequenceData(), nullptr);
    EXPECT_EQ(LiveHandleCount(), live);
}

// The byte at offset 20 is a mark: the same handle with the mark intact shows that the block was
// neither replaced nor cleared. After a set-down, the same command has to make a new block.
TEST_F(ScalmorEntry, ResetUpKeepsABlockThatIsThereAndMakesOneThatIsNot) {
    TestInstance& instance = Instance();
    const Handle block = instance.SequenceData();
    static_cast<uint8_t*>(*block)[20] = 0xAB;
    ASSERT_EQ(instance.Command(kCommandSequenceResetup), kErrNone);
    EXPECT_EQ(instance.SequenceData(), block);
    EXPECT_EQ(static_cast<uint8_t*>(*block)[20], 0xAB);
    ASSERT_EQ(instance.Command(kCommandSequenceSetdown), kErrNone);
    ASSERT_EQ(instance.Command(kCommandSequenceResetup), kErrNone);
    EXPECT_NE(instance.SequenceData(), nullptr);
}

// The numbers are commands that have nothing to do here, with an unknown one and a negative one
// among them. The output record is compared whole, so a change to one of its fields cannot hide.
TEST_F(ScalmorEntry, CommandsWithoutWorkChangeNothing) {
    TestInstance& instance = Instance();
    for (const int32_t command : {2, 7, 9, 10, 12, 13, 16, 99, -1}) {
        const OutputRecord before = instance.Output();
        const int32_t smoothness = instance.Param(2).slider.value;
        EXPECT_EQ(instance.Command(command), kErrNone) << command;
        EXPECT_EQ(std::memcmp(&before, &instance.Output(), sizeof before), 0) << command;
        EXPECT_EQ(instance.Param(2).slider.value, smoothness) << command;
    }
}

TEST_F(ScalmorEntry, UpdateCopiesTheSliderWordsOnlyWhileNoStateIsStored) {
    TestInstance& instance = Instance();
    auto* bytes = static_cast<uint8_t*>(*instance.SequenceData());
    // Three 32-bit words, low byte first: no marker, Smoothness 33 and Max Correction 12. The
    // command copies the second and third words to the sliders.
    const uint8_t words[] = {0, 0, 0, 0, 33, 0, 0, 0, 12, 0, 0, 0};
    std::memcpy(bytes, words, sizeof words);
    ASSERT_EQ(instance.Command(kCommandUpdateParamsUi), kErrNone);
    EXPECT_EQ(instance.Param(2).slider.value, 33);
    EXPECT_EQ(instance.Param(3).slider.value, 12);
    // The marker 0x3AC9F20B, little-endian: what follows is the engine's state.
    const uint8_t marked[] = {0x0B, 0xF2, 0xC9, 0x3A, 90, 0, 0, 0, 9, 0, 0, 0};
    std::memcpy(bytes, marked, sizeof marked);
    // The words behind the marker now read 90 and 9. If they were taken for slider values the
    // parameters would change, so the old 33 and 12 must still stand.
    ASSERT_EQ(instance.Command(kCommandUpdateParamsUi), kErrNone);
    EXPECT_EQ(instance.Param(2).slider.value, 33);
    EXPECT_EQ(instance.Param(3).slider.value, 12);
    // Without a block there is nothing to copy from, and the sliders keep their values.
    ASSERT_EQ(instance.Command(kCommandSequenceSetdown), kErrNone);
    ASSERT_EQ(instance.Command(kCommandUpdateParamsUi), kErrNone);
    EXPECT_EQ(instance.Param(2).slider.value, 33);
}

TEST(ScalmorDraftCrop, CropsEachAxisBySinglePrecisionCorrection) {
    struct Row {
        int32_t nearEdge, farEdge, maxCorrection, croppedNear, croppedFar;
    };
    // 480 x 0.1 in single precision is just below 48 (in double it is 48: wrong here).
    const Row rows[] = {{0, 480, 10, 47, 432},
                        {0, 720, 10, 71, 648},
                        {0, 480, 5, 23, 456},
                        {100, 200, 15, 130, 170},
                        {-50, 50, 7, -46, 46}};
    // The amount cropped is a share of the far edge, and both results lose their fraction toward
    // zero. For 100 to 200 at 15 it is 30, giving 130 and 170; for -50 to 50 at 7 it is 3.5,
    // giving -46 and 46.
    for (const Row& row : rows) {
        const stabiliser::CropAxis axis = stabiliser::DraftCrop(row.nearEdge, row.farEdge, row.maxCorrection);
        EXPECT_EQ(axis.nearEdge, row.croppedNear) << row.farEdge << " " << row.maxCorrection;
        EXPECT_EQ(axis.farEdge, row.croppedFar) << row.farEdge << " " << row.maxCorrection;
    }
}

class ScalmorPortrait : public ScalmorHost {
protected:
    // Two frames, taller than wide, so that a mix-up of width and height in the crop shows in the
    // numbers.
    void SetUp() override { LoadWith({}, 480, 720, 2); }
};

// Quality 0 asks for the draft, which is a single copy by the host from the cropped input to the
// full extent. The crop is that of DraftCrop's rows for 480 and 720 at 10.
TEST_F(ScalmorPortrait, DraftRenderCopiesTheCroppedInputIntoTheExtent) {
    TestInstance& instance = Instance();
    instance.Param(3).slider.value = 10;
    ASSERT_EQ(instance.Render(1, 0), kErrNone);
    ASSERT_EQ(host_->Copies().size(), 1u);
    const CopyCall copy = host_->Copies()[0];
    EXPECT_EQ(copy.source.left, 47);
    EXPECT_EQ(copy.source.right, 432);
    EXPECT_EQ(copy.source.top, 71);
    EXPECT_EQ(copy.source.bottom, 648);
    EXPECT_EQ(copy.target.left, 0);
    EXPECT_EQ(copy.target.right, 480);
    EXPECT_EQ(copy.target.top, 0);
    EXPECT_EQ(copy.target.bottom, 720);
    // The output's corner shows the input's pixel at the crop's corner.
    const std::vector<uint8_t>& input = host_->Frames().pictures[1];
    const std::vector<uint8_t>& output = instance.OutputPixels();
    // Rows follow each other without gaps, four bytes to a pixel: row 71, column 47 is pixel 71 x
    // 480 + 47 = 34127 and starts at byte 136508.
    EXPECT_EQ(std::memcmp(output.data(), input.data() + (71 * 480 + 47) * 4, 4), 0);
}

TEST_F(ScalmorEntry, AFullRenderWithoutSmoothingWarpsThroughTheIdentity) {
    TestInstance& instance = Instance();
    instance.Param(2).slider.value = 0; // Smoothness 0: the identity, no frame read by the engine
    ASSERT_EQ(instance.Render(2, 1), kErrNone);
    // Every pixel is the input's, the last column and row too.
    EXPECT_EQ(instance.OutputPixels(), host_->Frames().pictures[2]);
    // An empty list of checkouts shows that no other frame was asked of the host, so the picture
    // came from the input layer.
    EXPECT_TRUE(host_->Checkouts().empty());
}

// The render answers a failure and yet fills the output, so both are checked for each frame. Three
// frames make two pairs, hence the 2 of 2 in the message.
TEST_F(ScalmorEntry, EveryPixelOfTheSmallestFramesIsRendered) {
    // Frames of 1 x 1 up to 3 x 2 at full quality with the defaults: every output pixel written, and a
    // one-pixel frame is its input. No pair of such frames can be tracked, and the host hears so.
    for (const auto& [width, height] :
         std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {1, 3}, {3, 2}}) {
        LoadWith({}, width, height, 3);
        TestInstance& instance = Instance();
        for (int32_t frame = 0; frame < 3; ++frame) {
            // The last argument fills the output beforehand. A pixel whose four bytes are still
            // 0x5A afterwards counts as not written.
            ASSERT_EQ(instance.Render(frame, 1, 0x5A), kErrFailed) << width << "x" << height;
            EXPECT_EQ(
                std::string(instance.Output().message),
                "Scalmor could not stabilise the clip: tracking failed at 2 of 2 frame pairs around frame " +
                    std::to_string(frame) + ".")
                << width << "x" << height;
            const std::vector<uint8_t>& pixels = instance.OutputPixels();
            for (size_t i = 0; i < pixels.size(); i += 4)
                EXPECT_NE(pixels[i] == 0x5A && pixels[i + 1] == 0x5A && pixels[i + 2] == 0x5A &&
                              pixels[i + 3] == 0x5A,
                          true)
                    << width << "x" << height << " pixel " << i / 4;
            if (width == 1 && height == 1) {
                EXPECT_EQ(pixels, host_->Frames().pictures[size_t(frame)]);
            }
        }
    }
}

// The rectangles have the right edge before the left, the bottom above the top, and no width.
// Draft and full quality must both answer without an error and leave the fill of 0x77 as it was.
TEST_F(ScalmorEntry, AnEmptyExtentWritesNothing) {
    TestInstance& instance = Instance();
    const std::vector<Rect16> extents = {{10, 0, 5, 48}, {0, 30, 64, 20}, {0, 0, 0, 48}};
    for (const Rect16& extent : extents) {
        for (const int32_t quality : {0, 1}) {
            instance.Input().extent = extent;
            EXPECT_EQ(instance.Render(0, quality, 0x77), kErrNone);
            EXPECT_EQ(instance.OutputPixels(), std::vector<uint8_t>(instance.OutputPixels().size(), 0x77));
        }
    }
    EXPECT_TRUE(host_->Copies().empty());
}

// Reads the settings back out of the state that the render stored, which shows what the engine
// really received.
TEST_F(ScalmorEntry, SmoothnessReachesTheEngineScaledByTheFieldMode) {
    // Smoothness x 0.01 in field mode, x 0.005 for whole frames, in single precision: 0.8 and 0.4.
    const float slider = 80;
    for (const auto& [fieldMode, expected] : {std::pair{1, slider * 0.01f}, std::pair{0, slider * 0.005f}}) {
        TestInstance& instance = Instance();
        instance.Param(2).slider.value = 80;
        instance.Input().fieldMode = fieldMode;
        ASSERT_EQ(instance.Render(1, 1), kErrNone);
        // The engine stored its settings behind the sequence block's marker.
        const auto* block = static_cast<const uint8_t*>(*instance.SequenceData());
        // Puts the marker together from its bytes, low byte first. Without it the rest of the
        // block is not a state and reading it would mean nothing.
        ASSERT_EQ(block[0] | block[1] << 8 | block[2] << 16 | uint32_t(block[3]) << 24,
                  stabiliser::kStateMarker);
        // The state starts right behind the four marker bytes, so the stream gets the block's size
        // less 4.
        vsl_b_istream is(block + 4, instance.Input().callbacks->handleSize(instance.SequenceData()) - 4);
        stabiliser::StabiliserReport report;
        ASSERT_TRUE(stabiliser::ReadReport(is, report));
        // Compared exactly, not within a tolerance: the expected value comes from the same
        // single-precision product.
        EXPECT_EQ(report.settings.smoothness, expected) << fieldMode;
        EXPECT_EQ(report.settings.maxCrop, 0.07f);
        EXPECT_EQ(report.framesProcessed, 1);
    }
}

// Damages a stored state in a form that still reads without an error, so what is tested is the
// dropping of single values and not the refusal of a stream.
TEST_F(ScalmorEntry, AStoredStateOfMotionsNoAnalysisGivesRendersAsIfNoneWereStored) {
    TestInstance& instance = Instance();
    ASSERT_EQ(instance.Render(1, 1, 0x77), kErrNone);
    const std::vector<uint8_t> fresh = instance.OutputPixels();
    // The state the render left, every pair motion replaced by one that is not a number.
    auto* block = static_cast<uint8_t*>(*instance.SequenceData());
    const size_t capacity = instance.Input().callbacks->handleSize(instance.SequenceData()) - 4;
    vsl_b_istream is(block + 4, capacity);
    stabiliser::StabiliserReport report;
    ASSERT_TRUE(stabiliser::ReadReport(is, report));
    // Without stored pairs there would be nothing to damage, and the comparison at the end would
    // pass without testing anything.
    ASSERT_GT(report.pairs.Count(), 0u);
    // The ids are collected first because Insert removes and adds entries, which must not happen
    // while the cache is being walked.
    std::vector<int64_t> ids;
    report.pairs.ForEachOldestFirst([&](int64_t id, const stabiliser::PairMotion&) { ids.push_back(id); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The keys are present already, so Insert replaces their values and the number of pairs stays
    // the same.
    for (const int64_t id : ids) report.pairs.Insert(id, {nan, nan, nan, nan});
    // Writes over the old state in place. The marker in front of it is untouched, so the next
    // render still takes the block for a stored state.
    vsl_b_ostream os(block + 4, capacity);
    stabiliser::WriteReport(os, report);
    ASSERT_TRUE(os.good());
    // The pairs are tracked again and the frame comes out as the first time.
    ASSERT_EQ(instance.Render(1, 1, 0x77), kErrNone);
    EXPECT_EQ(instance.OutputPixels(), fresh);
}

// Size, length and time base agree, so the range and time base cannot tell the clips apart. What
// is left to tell them apart is the look of the frames kept in the state.
TEST_F(ScalmorEntry, AStateLeftByAnotherClipRendersAsIfNoneWereStored) {
    // Two clips of the same size, length and time base, cut from one still along other paths.
    std::optional<jostrum::ArgbFrames> still = LavfiStill("testsrc2", 240, 200);
    ASSERT_TRUE(still);
    // Each pair is the corner at which a frame of 160 x 120 is cut from the still, so the clip
    // moves as a camera would, by a few pixels from frame to frame.
    const jostrum::ArgbFrames clipA = CutFrames(*still, 160, 120, {{40, 40}, {46, 43}, {37, 38}, {44, 49}});
    const jostrum::ArgbFrames clipB = CutFrames(*still, 160, 120, {{10, 60}, {18, 54}, {15, 62}, {20, 57}});
    LoadWith({}, 160, 120, 1);
    host_->SetFrames(clipB);
    TestInstance& fresh = Instance();
    ASSERT_EQ(fresh.Render(2, 1), kErrNone);
    // The reference: clip B rendered by an instance that has seen no other clip.
    const std::vector<uint8_t> expected = fresh.OutputPixels();
    // The instance that rendered clip A renders clip B from B's own frames.
    host_->SetFrames(clipA);
    TestInstance& reused = Instance();
    ASSERT_EQ(reused.Render(2, 1), kErrNone);
    // Makes sure the two clips give different pictures; otherwise the last comparison could not
    // show that motions of clip A were used.
    EXPECT_NE(reused.OutputPixels(), expected);
    host_->SetFrames(clipB);
    ASSERT_EQ(reused.Render(2, 1), kErrNone);
    EXPECT_EQ(reused.OutputPixels(), expected);
}

TEST_F(ScalmorEntry, RecordsThatMakeNoPictureAreRefusedUntouched) {
    // Pixel aspects of 0 and below.
    for (const int32_t numerator : {0, -1, -59}) {
        host_->Config().pixelAspectNum = numerator;
        TestInstance& instance = Instance();
        EXPECT_EQ(instance.Render(1, 1, 0x77), kErrFailed) << numerator;
        EXPECT_EQ(instance.OutputPixels(), std::vector<uint8_t>(instance.OutputPixels().size(), 0x77))
            << numerator;
    }
    // Put back to a usable aspect, so that the cases below fail for their own reason.
    host_->Config().pixelAspectNum = 1;
    // An input or output of no size, without pixels or with rows shorter than its width.
    TestInstance& instance = Instance();
    ASSERT_EQ(instance.Render(1, 1), kErrNone); // the input layer is frame 1 now
    // One buffer serves as output in each case and as the bad input's pixels in some, so a write
    // through either shows as a byte other than 0x77.
    std::vector<uint8_t> pixels(64 * 48 * 4, 0x77);
    struct Row {
        const char* what;
        World world;
        bool asInput;
    };
    // A row of 64 pixels takes 256 bytes. The short output rows have 252 and the short input rows
    // 100, so the last pixels of a row would run into the next one.
    const Row rows[] = {{"output rows short", {64, 48, 64 * 4 - 4, pixels.data()}, false},
                        {"output of no width", {0, 48, 64 * 4, pixels.data()}, false},
                        {"output without pixels", {64, 48, 64 * 4, nullptr}, false},
                        {"input rows short", {64, 48, 100, pixels.data()}, true},
                        {"input of negative height", {64, -48, 64 * 4, pixels.data()}, true}};
    for (const Row& row : rows) {
        // The entry is called directly with a list built here, so that a malformed input or output
        // can be handed over. The input layer is a copy, which leaves the instance's own parameter
        // as it was.
        std::vector<ParamDef*> params;
        for (size_t i = 0; i < instance.ParamCount(); ++i) params.push_back(&instance.Param(i));
        ParamDef input = instance.Param(0);
        World output{64, 48, 64 * 4, pixels.data()};
        if (row.asInput)
            input.layer = row.world;
        else
            output = row.world;
        params[0] = &input;
        instance.Input().quality = 1;
        EXPECT_EQ(host_->Entry()(kCommandRender, &instance.Input(), &instance.Output(), params.data(),
                                 &output, nullptr),
                  kErrFailed)
            << row.what;
        EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0x77)) << row.what;
    }
}

// The frame 2147482990 fits 32 bits, but with 100000 added it is 2147582990, above the largest
// signed value of 2147483647. Ids therefore have to be wider than the frame numbers.
TEST_F(ScalmorEntry, FramesOfTheLastMomentsOfA32BitTimeAreNamed) {
    // A time step of 1 and a total time near 2^31: frame numbers beyond what 32-bit ids hold once
    // 100000 is added. The host can give no sequence block of that size; the render still works.
    host_->Config().timeStep = 1;
    host_->Config().totalTime = 2147483000;
    // The instance is made by hand, so that the refusal of its sequence set-up can be checked
    // rather than end the test.
    instances_.push_back(host_->NewInstance());
    TestInstance& instance = *instances_.back();
    EXPECT_EQ(instance.Command(kCommandSequenceSetup), kErrNoSequenceMemory);
    // The host shows its last picture at every later time: every pair is the identity.
    ASSERT_EQ(instance.Render(2147482990, 1, 0x5A), kErrNone);
    EXPECT_EQ(UnwrittenPixels(instance.OutputPixels(), 0x5A), 0u);
    // Frames were fetched for the analysis, so the render did not simply fall back to the input.
    EXPECT_GT(host_->Checkouts().size(), 3u);
}

// Ten frames give nine pairs, the total in each report. The callback notes the call before it
// decides, so the third call is the one that answers 1 and stops the work.
TEST_F(ScalmorEntry, TheHostHearsTheAnalysisAndMayStopIt) {
    // Ten frames: the first render tracks the nine pairs around frame 4 and tells the host of each.
    LoadWith({}, 64, 48, 10);
    std::vector<std::pair<int32_t, int32_t>> heard;
    bool stop = true;
    host_->Config().onProgress = [&](int32_t done, int32_t total) {
        heard.emplace_back(done, total);
        return ErrorCode(stop && heard.size() == 3 ? 1 : 0);
    };
    TestInstance& instance = Instance();
    // Stopped at the third pair: no frame, the output untouched, a failure answered.
    EXPECT_EQ(instance.Render(4, 1, 0x77), kErrFailed);
    EXPECT_EQ(instance.OutputPixels(), std::vector<uint8_t>(instance.OutputPixels().size(), 0x77));
    EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{0, 9}, {1, 9}, {2, 9}}));
    // A stop must not leave a frame checked out, so the number given back equals the number taken.
    EXPECT_EQ(host_->Checkins(), int32_t(host_->Checkouts().size())); // every frame given back
    // The next render goes on from there and renders the frame.
    stop = false;
    heard.clear();
    EXPECT_EQ(instance.Render(4, 1, 0x77), kErrNone);
    ASSERT_FALSE(heard.empty());
    // The first report already counts two pairs: they were tracked before the stop and kept in the
    // stored state, so they are not tracked again.
    EXPECT_EQ(heard.front(), (std::pair<int32_t, int32_t>{2, 9}));
    EXPECT_EQ(heard.back(), (std::pair<int32_t, int32_t>{9, 9}));
    EXPECT_NE(instance.OutputPixels(), std::vector<uint8_t>(instance.OutputPixels().size(), 0x77));
}

// The draft's copy is made by the host, which refuses an extent of 200 on frames 64 wide. The
// host's own code must come through, not a general failure.
TEST_F(ScalmorEntry, PassesOnARefusedCopy) {
    TestInstance& instance = Instance();
    instance.Input().extent = {0, 0, 200, 48}; // wider than the frames
    EXPECT_EQ(instance.Render(0, 0), kErrBadParameter);
}

// Makes the host throw from its print, its copy and its frame checkout in turn. No exception may
// leave the entry: lack of memory and other errors each have their own code.
TEST_F(ScalmorEntry, MapsExceptionsToOutOfMemoryAndFailure) {
    TestInstance& instance = Instance();
    struct Row {
        Throw what;
        ErrorCode expected;
    };
    for (const Row& row : {Row{Throw::BadAlloc, kErrOutOfMemory}, Row{Throw::Runtime, kErrFailed}}) {
        host_->Config().printThrows = row.what;
        EXPECT_EQ(instance.Command(kCommandAbout), row.expected);
        // Each fault is switched off before the next is set, so an answer can be traced to one
        // callback.
        host_->Config().printThrows = Throw::Nothing;
        host_->Config().copyThrows = row.what;
        EXPECT_EQ(instance.Render(0, 0), row.expected);
        host_->Config().copyThrows = Throw::Nothing;
        // A full render whose correction fails still fills the output, through the identity: every
        // pixel is the input's.
        host_->Config().checkoutThrows = row.what;
        EXPECT_EQ(instance.Render(1, 1, 0x77), row.expected);
        EXPECT_EQ(instance.OutputPixels(), host_->Frames().pictures[1]);
        host_->Config().checkoutThrows = Throw::Nothing;
        // The render lock was left: a render on another thread gets it.
        TestInstance& other = Instance();
        // The render runs on a second thread because a lock left held by this one would block it
        // there. The time limit turns such a wait into a failure that can be read.
        std::future<ErrorCode> elsewhere =
            std::async(std::launch::async, [&other] { return other.Render(1, 1); });
        ASSERT_EQ(elsewhere.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << "lock still held";
        EXPECT_EQ(elsewhere.get(), kErrNone);
    }
}

// Leaves out one record at a time: the input, the output, the callbacks, the parameter list and
// the event. The entry is called directly where the test host would fill the record in.
TEST_F(ScalmorEntry, RefusesMissingRecordsAndEvents) {
    TestInstance& instance = Instance();
    World output;
    EXPECT_EQ(host_->Entry()(kCommandRender, nullptr, &instance.Output(), nullptr, &output, nullptr),
              kErrFailed);
    EXPECT_EQ(host_->Entry()(kCommandAbout, &instance.Input(), nullptr, nullptr, nullptr, nullptr),
              kErrFailed);
    InputRecord noCallbacks;
    EXPECT_EQ(host_->Entry()(kCommandAbout, &noCallbacks, &instance.Output(), nullptr, nullptr, nullptr),
              kErrFailed);
    // The extent must not be empty here, since a render of an empty extent answers without an
    // error and would not reach the missing parameter list.
    instance.Input().extent = {0, 0, 8, 8};
    EXPECT_EQ(
        host_->Entry()(kCommandRender, &instance.Input(), &instance.Output(), nullptr, &output, nullptr),
        kErrFailed);
    EXPECT_EQ(instance.Command(kCommandEvent, nullptr), kErrFailed);
}

} // namespace
} // namespace stabiliser_test
