// Tests of the codec's input capabilities: the fixed answers, the frame-rate ranges of the Frame
// Rate item, the frame size of each format, level and standard, and the yes/no capabilities.
#include "encoder/gildane/codec/CodecObject.h"
#include "encoder/gildane/codec/InputCaps.h"
#include "encoder/gildane/codec/SettingsTree.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/tests/DefaultStringTable.h"
#include "encoder/gildane/tests/EncoderLibraryTest.h"
#include "outside/encoder-framework/Properties.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

// Capability queries are put to a settings tree built from the encoder library's own defaults, and
// the sizes, values and preferred values that come back are checked. Build() makes the tree for a
// format and standard, optionally changing the settings record first, and Ask() passes it with a
// fixed capability mask to AnswerInputCaps. A test therefore builds, perhaps alters an item
// through the property interfaces, and then asks. root_ is the state the helpers share; the
// fixture owns one reference to it and replaces it on each Build.
class InputCapsTest : public EncoderLibraryTest {
protected:
    void TearDown() override {
        // Released ahead of the base fixture's teardown, because the tree was created with that
        // fixture's services_.
        if (root_ != nullptr) root_->Release();
        EncoderLibraryTest::TearDown();
    }
    // The tree of the library's defaults for type and standard, with the record changed by edit.
    template <typename Edit> void Build(uint32_t type, uint32_t pal, Edit edit) {
        // The record and the source that points to it live just for this call, while the tree
        // stays in root_. The edit runs after the defaults are filled in and before the tree is
        // built, so its values override the defaults.
        vz::SettingsRecord record;
        calls_.defaults(record.Bytes(), type, pal);
        edit(record);
        // Lets a test call Build repeatedly, as the frame size table does, without leaking the
        // previous tree.
        if (root_ != nullptr) root_->Release();
        root_ = CPropertyCollection::Create(services_);
        TreeSource source;
        source.record = &record;
        source.pal = pal;
        ASSERT_EQ(BuildSettingsTree(root_, &strings_, source, services_), kVOk);
    }
    void Build(uint32_t type, uint32_t pal) {
        Build(type, pal, [](vz::SettingsRecord&) {});
    }
    VResult Ask(uint32_t code, void* buffer, uint32_t* size, void* preferred = nullptr,
                uint32_t* preferredSize = nullptr) {
        // 0x44000 is 0x40000 | 0x4000, the bits of two yes/no capabilities that are expected to
        // answer 1 further down.
        return AnswerInputCaps(root_, kInitialCapabilities | 0x44000, code, buffer, size, preferred,
                               preferredSize);
    }
    // Width and height of the frame size answer.
    std::pair<uint32_t, uint32_t> FrameSize() {
        uint8_t out[12] = {};
        uint32_t size = 0;
        EXPECT_EQ(Ask(kCodecCapsFrameSize, out, &size), kVOk);
        EXPECT_EQ(size, 12u);
        uint32_t words[3];
        std::memcpy(words, out, 12);
        EXPECT_EQ(words[0], 1u);
        return {words[1], words[2]};
    }
    DefaultStringTable strings_;
    CPropertyCollection* root_ = nullptr;
};

TEST_F(InputCapsTest, ColourSpacesWithoutABufferGiveOnlySizeAndPreferred) {
    Build(vz::kDvd, 0);
    // The 9 is a marker: it must be overwritten with 4 here, and with 0 for the inputs query
    // below, which has no preferred value.
    uint32_t size = 0, preferred = 0, preferredSize = 9;
    ASSERT_EQ(Ask(kCodecCapsColourSpaces, nullptr, &size, &preferred, &preferredSize), kVOk);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(preferred, 32u);
    EXPECT_EQ(preferredSize, 4u);
    uint32_t set = 0;
    ASSERT_EQ(Ask(kCodecCapsColourSpaces, &set, &size), kVOk);
    // A set of flags: 32 + 128 + 2048 + 8192 = 10400. The preferred 32 is one of them.
    EXPECT_EQ(set, 10400u);
    uint32_t inputs = 0;
    preferredSize = 9;
    ASSERT_EQ(Ask(kCodecCapsInputs, &inputs, &size, &preferred, &preferredSize), kVOk);
    EXPECT_EQ(inputs, 1u);
    EXPECT_EQ(preferredSize, 0u);
    // The size pointer is required even when a buffer is given.
    EXPECT_EQ(Ask(kCodecCapsInputs, &inputs, nullptr), kVErrNullPointer);
}

TEST_F(InputCapsTest, DropFrameRateIsPreferredWithinTheNtscRange) {
    Build(vz::kDvd, 0);
    IVProperty* property = nullptr;
    // Key 3 is the Frame Rate item. QueryInterface adds a reference of its own, so the first
    // pointer can be released at once and the list pointer is released after use.
    ASSERT_EQ(root_->FindByKey(3, &property), kVOk);
    void* out = nullptr;
    ASSERT_EQ(property->QueryInterface(kIID_IVListProperty, &out), kVOk);
    property->Release();
    auto* list = static_cast<IVListProperty*>(out);
    ASSERT_EQ(list->SelectText(u"29.97 fps drop frame"), kVOk);
    list->Release();
    float range[2] = {};
    float preferred = 0;
    uint32_t size = 0, preferredSize = 0;
    ASSERT_EQ(Ask(kCodecCapsFrameRate, range, &size, &preferred, &preferredSize), kVOk);
    // Two floats, the lowest and highest rate; the preferred rate is a single float of 4 bytes.
    EXPECT_EQ(size, 8u);
    EXPECT_FLOAT_EQ(range[0], 23.0f);
    EXPECT_FLOAT_EQ(range[1], 30.0f);
    EXPECT_FLOAT_EQ(preferred, 29.97f);
    EXPECT_EQ(preferredSize, 4u);
}

TEST_F(InputCapsTest, PalRateAndAnUnknownRateItem) {
    Build(vz::kDvd, 1);
    float range[2] = {};
    float preferred = 0;
    uint32_t size = 0, preferredSize = 0;
    ASSERT_EQ(Ask(kCodecCapsFrameRate, range, &size, &preferred, &preferredSize), kVOk);
    EXPECT_FLOAT_EQ(preferred, 25.0f);
    // Without a tree the rate item reads 0: the wide range and no preferred rate.
    CPropertyCollection* kept = root_;
    root_ = nullptr;
    // Cleared so that the 25 from the first query can't be mistaken for an answer to the second.
    preferred = 0;
    ASSERT_EQ(Ask(kCodecCapsFrameRate, range, &size, &preferred, &preferredSize), kVOk);
    EXPECT_FLOAT_EQ(range[1], 30.5f);
    // A size of 0 is how the caller learns that there is no preferred rate. The range itself is
    // still answered, unlike the frame size, which fails without a tree.
    EXPECT_EQ(preferredSize, 0u);
    EXPECT_EQ(preferred, 0.0f);
    EXPECT_NE(Ask(kCodecCapsFrameSize, nullptr, &size), kVOk) << "no Video Type to read";
    root_ = kept;
}

TEST_F(InputCapsTest, FrameSizeFollowsFormatLevelRateAndStandard) {
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t pal;
        uint32_t profile;
        uint32_t level;
        uint32_t width;
        uint32_t height;
    } cases[] = {
        {"MPEG-2 High at 29.97", vz::kMpeg2, 0, 1, 4, 1920, 960},
        {"MPEG-2 High 1440 at 29.97", vz::kMpeg2, 0, 1, 6, 1440, 960},
        {"MPEG-2 High at 25", vz::kMpeg2, 1, 1, 4, 1920, 1152},
        {"MPEG-2 Main at PAL", vz::kMpeg2, 1, 1, 8, 720, 576},
        {"MPEG-2 Low at 29.97", vz::kMpeg2, 0, 4, 10, 352, 240},
        {"VCD NTSC", vz::kVcd, 0, 0, 0, 352, 240},
        {"VCD PAL", vz::kVcd, 1, 0, 0, 352, 288},
        {"SVCD NTSC", vz::kSvcd, 0, 0, 0, 480, 480},
        {"SVCD PAL", vz::kSvcd, 1, 0, 0, 480, 576},
        {"DVD NTSC", vz::kDvd, 0, 0, 0, 720, 480},
        {"DVD PAL", vz::kDvd, 1, 0, 0, 720, 576},
    };
    for (const Case& row : cases) {
        // Adds the row's name to a failure, since the expectation sits in a helper and a loop.
        SCOPED_TRACE(row.name);
        Build(row.type, row.pal, [&](vz::SettingsRecord& record) {
            if (row.level == 0) return;
            record.SetU32(field::kProfile, row.profile);
            record.SetU32(field::kLevel, row.level);
        });
        EXPECT_EQ(FrameSize(), std::make_pair(row.width, row.height));
    }
}

TEST_F(InputCapsTest, MpegOneSizeComesFromTheWidthAndHeightKeys) {
    Build(vz::kMpeg1, 0);
    // Key 1 is the width and key 2 the height. Both are changed in the finished tree and not in
    // the record, which shows that the answer is read from the tree at the time of asking.
    for (const auto& [key, value] : {std::pair{1u, 320u}, std::pair{2u, 240u}}) {
        IVProperty* property = nullptr;
        ASSERT_EQ(root_->FindByKey(key, &property), kVOk);
        void* out = nullptr;
        ASSERT_EQ(property->QueryInterface(kIID_IVIntegerProperty, &out), kVOk);
        property->Release();
        auto* integer = static_cast<IVIntegerProperty*>(out);
        EXPECT_EQ(integer->SetValue(value), kVOk);
        integer->Release();
    }
    EXPECT_EQ(FrameSize(), std::make_pair(320u, 240u));
}

TEST_F(InputCapsTest, YesNoCapabilitiesAndUnknownCodes) {
    Build(vz::kDvd, 0);
    const std::pair<uint32_t, uint8_t> rows[] = {{0x4000, 1},  {0x8000, 0},  {0x10000, 0},  {0x20000, 0},
                                                 {0x40000, 1}, {0x80000, 1}, {0x100000, 1}, {0x200000, 1}};
    for (const auto& [code, expected] : rows) {
        // A marker that is neither 0 nor 1, so an answer that was never written fails in every
        // row.
        uint8_t answer = 9;
        uint32_t size = 0;
        ASSERT_EQ(Ask(code, &answer, &size), kVOk) << code;
        EXPECT_EQ(size, 1u);
        EXPECT_EQ(answer, expected) << code;
    }
    uint32_t size = 77;
    uint32_t preferredSize = 5;
    EXPECT_EQ(Ask(0x3000, nullptr, &size, nullptr, &preferredSize), kVCapabilityUnknown);
    // For an unknown code the size is left as it was, but the preferred size is still set to 0. A
    // caller must go by the result and not by the size.
    EXPECT_EQ(size, 77u);
    EXPECT_EQ(preferredSize, 0u);
}

} // namespace
} // namespace gildane
