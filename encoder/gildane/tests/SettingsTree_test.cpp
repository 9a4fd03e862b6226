// Tests of the settings tree built per format and television standard from a settings record over
// the encoder library's defaults, its Frame Rate hook, and the registrations of its change handlers.
#include "encoder/gildane/codec/CodecTexts.h"
#include "encoder/gildane/codec/EncoderSettings.h"
#include "encoder/gildane/codec/SettingsTree.h"
#include "encoder/gildane/properties/ChoiceProperties.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/properties/PropertyCollection.h"
#include "encoder/gildane/tests/DefaultStrings.h"
#include "encoder/gildane/tests/EncoderLibraryTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace vz = vivezudadev;
namespace field = vivezudadev::field;

// Keys and parents of the tree in the order of adding, as the settings tree's tables list them.
struct KeyParent {
    uint32_t key;
    uint32_t parent;
};
std::vector<KeyParent> ExpectedOrder() {
    std::vector<KeyParent> rows = {{33, 0},    {462, 0},   {463, 0},   {464, 0},   {436, 33},  {467, 436},
                                   {437, 33},  {450, 33},  {418, 436}, {422, 436}, {426, 436}, {430, 436},
                                   {440, 437}, {444, 437}, {451, 450}, {454, 450}};
    for (uint32_t k = 1; k <= 7; ++k) rows.push_back({5001 + k, 454});
    const std::vector<KeyParent> values = {
        {406, 0},   {5, 0},     {32, 0},    {8, 0},     {1, 0},     {2, 0},     {3, 0},     {325, 0},
        {315, 0},   {316, 0},   {409, 436}, {323, 436}, {31, 0},    {27, 0},    {30, 463},  {10, 464},
        {9, 464},   {11, 464},  {411, 462}, {410, 462}, {466, 462}, {407, 0},   {408, 436}, {413, 463},
        {477, 0},   {414, 0},   {317, 436}, {318, 436}, {468, 467}, {469, 467}, {412, 0},   {319, 0},
        {320, 0},   {415, 436}, {416, 436}, {417, 436}, {419, 418}, {421, 418}, {420, 418}, {423, 422},
        {425, 422}, {424, 422}, {427, 426}, {429, 426}, {428, 426}, {431, 430}, {433, 430}, {432, 430},
        {434, 0},   {324, 436}, {470, 436}, {438, 437}, {439, 437}, {441, 440}, {443, 440}, {442, 440},
        {445, 444}, {447, 444}, {446, 444}, {448, 437}, {449, 437}, {452, 451}, {453, 451}};
    rows.insert(rows.end(), values.begin(), values.end());
    for (uint32_t k = 1; k <= 7; ++k)
        for (uint32_t base : {5556u, 5657u, 5758u, 5859u}) rows.push_back({base + k, 5001 + k});
    const std::vector<KeyParent> last = {{465, 0}, {460, 0}, {461, 0}, {240, 0}, {241, 0}, {476, 462}};
    rows.insert(rows.end(), last.begin(), last.end());
    return rows;
}

class SettingsTreeTest : public EncoderLibraryTest {
protected:
    void TearDown() override {
        if (root_ != nullptr) root_->Release();
        EncoderLibraryTest::TearDown();
    }
    // The library's defaults for the format and standard; then the tree built from them.
    vz::SettingsRecord Defaults(uint32_t type, uint32_t pal) {
        vz::SettingsRecord record;
        calls_.defaults(record.Bytes(), type, pal);
        return record;
    }
    CPropertyCollection* Build(const vz::SettingsRecord& record, uint32_t pal) {
        if (root_ != nullptr) root_->Release();
        root_ = CPropertyCollection::Create(services_);
        TreeSource source;
        source.record = &record;
        source.pal = pal;
        EXPECT_EQ(BuildSettingsTree(root_, &strings_, source, services_), kVOk);
        return root_;
    }
    IVProperty* Find(uint32_t key) {
        IVProperty* found = nullptr;
        EXPECT_EQ(root_->FindByKey(key, &found), kVOk) << key;
        if (found != nullptr) found->Release();
        return found;
    }
    template <typename I> I* As(uint32_t key, const _VGUID& iid) {
        void* out = nullptr;
        EXPECT_EQ(Find(key)->QueryInterface(iid, &out), kVOk) << key;
        static_cast<IVUnknown*>(out)->Release();
        return static_cast<I*>(out);
    }
    uint32_t Flags(uint32_t key) {
        uint32_t flags = 0;
        Find(key)->GetFlags(&flags);
        return flags;
    }
    // List items as (value, text).
    std::vector<std::pair<uint32_t, std::u16string>> Items(uint32_t key) {
        auto* list = As<IVListProperty>(key, kIID_IVListProperty);
        uint32_t count = 0;
        list->GetCount(&count);
        std::vector<std::pair<uint32_t, std::u16string>> items;
        for (uint32_t i = 0; i < count; ++i) {
            char16_t text[128] = {};
            uint32_t length = 128, value = 0;
            EXPECT_EQ(list->GetItem(i, text, &length, &value), kVOk);
            items.emplace_back(value, text);
        }
        return items;
    }
    std::vector<uint32_t> EnumValues(uint32_t key) {
        auto* list = As<IVEnumProperty>(key, kIID_IVEnumProperty);
        uint32_t count = 0;
        list->GetCount(&count);
        std::vector<uint32_t> values(count);
        for (uint32_t i = 0; i < count; ++i) list->GetItem(i, &values[i]);
        return values;
    }
    // Minimum and maximum of a numeric property asked for as interface I.
    template <typename I, typename T> std::pair<T, T> Range(uint32_t key, const _VGUID& iid) {
        auto* numeric = As<I>(key, iid);
        std::pair<T, T> range;
        numeric->GetMinimum(&range.first);
        numeric->GetMaximum(&range.second);
        return range;
    }
    std::pair<uint32_t, uint32_t> IntegerRange(uint32_t key) {
        return Range<IVIntegerProperty, uint32_t>(key, kIID_IVIntegerProperty);
    }
    std::pair<double, double> RealRange(uint32_t key) {
        return Range<IVRealProperty, double>(key, kIID_IVRealProperty);
    }

    DefaultStrings strings_;
    CPropertyCollection* root_ = nullptr;
};

TEST_F(SettingsTreeTest, EveryFormatAddsGroupsThenValuesInTheListedOrderWithTheirParents) {
    const std::vector<KeyParent> expected = ExpectedOrder();
    for (uint32_t type = 0; type <= 4; ++type) {
        for (uint32_t pal = 0; pal <= 1; ++pal) {
            Build(Defaults(type, pal), pal);
            uint32_t count = 0;
            root_->GetCount(&count);
            ASSERT_EQ(count, expected.size()) << type;
            for (uint32_t i = 0; i < count; ++i) {
                IVProperty* property = nullptr;
                ASSERT_EQ(root_->GetAt(i, &property), kVOk);
                uint32_t key = 0, parent = 0, kind = 0, flags = 0;
                property->GetKey(&key);
                property->GetParentKey(&parent);
                property->GetDataType(&kind);
                property->GetFlags(&flags);
                property->Release();
                EXPECT_EQ(key, expected[i].key) << "type " << type << " position " << i;
                EXPECT_EQ(parent, expected[i].parent) << key;
                if (i < 23) {
                    EXPECT_EQ(kind, 11u) << key;
                    EXPECT_EQ(flags, 1u) << "groups keep flags 1: " << key;
                }
            }
        }
    }
}

TEST_F(SettingsTreeTest, KindsLabelsAndHelpComeFromTheStringTable) {
    Build(Defaults(vz::kDvd, 0), 0);
    struct Case {
        uint32_t key;
        uint32_t kind;
        const char16_t* label;
    };
    const Case cases[] = {
        {406, 7, u"Video Type"},
        {5, 8, u"Quality"},
        {1, 3, u"Width"},
        {411, 15, u"M Frames"},
        {461, 0, u"Do Half Pel Search"},
        {33, 11, u"Advanced Settings"},
        {5002, 11, u"B Frame 1"},
        {419, 7, u"Intra VLC Format - I Frame"},
        {420, 7, u"Intra VLC Format - B Frame"},
        {443, 3, u"Initial Global Complexity Measure - P Frame"},
        {452, 3, u"P Frame Motion Vectors - Forward Search Width"},
        {5557, 3, u"B Frame1 - Forward Search Width"},
        {5866, 3, u"B Frame7 - Backward Search Height"},
    };
    for (const Case& c : cases) {
        uint32_t kind = 99;
        Find(c.key)->GetDataType(&kind);
        EXPECT_EQ(kind, c.kind) << c.key;
        EXPECT_EQ(LabelOf(Find(c.key)), c.label) << c.key;
    }
    uint32_t length = 0;
    Find(421)->GetHelp(nullptr, &length);
    std::u16string help(length, u'\0');
    Find(421)->GetHelp(help.data(), &length);
    EXPECT_EQ(
        help.c_str(),
        std::u16string(u"Specifies variable length coding tables used for intra coded blocks in P frames."));
}

TEST_F(SettingsTreeTest, FlagsFollowFormatAndBitrateMode) {
    // Film rate, no pulldown, interlaced, sequence display extension written.
    struct Row {
        uint32_t key;
        uint32_t flags[5]; // MPEG-1, VCD, MPEG-2, SVCD, DVD
    };
    const Row rows[] = {
        {1, {9, 13, 8, 13, 13}},     {2, {9, 13, 8, 13, 13}},   {325, {8, 8, 9, 9, 9}},
        {315, {8, 8, 9, 9, 9}},      {316, {8, 8, 9, 9, 9}},    {409, {8, 8, 9, 9, 9}},
        {323, {8, 8, 9, 9, 9}},      {408, {9, 13, 9, 13, 13}}, {317, {8, 8, 9, 9, 9}},
        {318, {8, 8, 9, 9, 9}},      {468, {8, 8, 9, 9, 9}},    {412, {8, 8, 9, 9, 9}},
        {416, {8, 8, 9, 9, 9}},      {417, {8, 8, 9, 9, 9}},    {420, {8, 8, 9, 9, 9}},
        {424, {8, 8, 9, 9, 9}},      {324, {9, 9, 9, 13, 9}},   {406, {13, 13, 13, 13, 13}},
        {460, {13, 13, 13, 13, 13}}, {476, {9, 9, 9, 9, 9}},
    };
    // Key, flags in CBR mode, flags in VBR mode.
    const uint32_t modes[][3] = {{27, 8, 9}, {30, 9, 8},   {10, 8, 9},  {9, 8, 9},
                                 {11, 8, 9}, {413, 13, 8}, {448, 9, 8}, {449, 9, 8}};
    for (uint32_t type = 0; type <= 4; ++type) {
        for (uint32_t constant = 0; constant <= 1; ++constant) {
            vz::SettingsRecord record = Defaults(type, 0);
            record.SetU32(field::kFrameRateCode, 1);
            record.SetU32(field::kPulldown, 0);
            record.SetU32(field::kProgramSequence, 0);
            record.SetU32(field::kWriteSde, 1);
            record.SetU32(field::kBitrateMode, constant);
            Build(record, 0);
            for (const Row& row : rows)
                EXPECT_EQ(Flags(row.key), row.flags[type]) << "type " << type << " key " << row.key;
            for (const auto& mode : modes)
                EXPECT_EQ(Flags(mode[0]), constant != 0 ? mode[1] : mode[2])
                    << "type " << type << " key " << mode[0];
        }
    }
    // Field order is shown only without pulldown in an interlaced sequence; pulldown only at film rates.
    vz::SettingsRecord record = Defaults(vz::kMpeg2, 0);
    record.SetU32(field::kProgramSequence, 1);
    record.SetU32(field::kFrameRateCode, 3);
    Build(record, 0);
    EXPECT_EQ(Flags(323), 8u);
    EXPECT_EQ(Flags(325), 8u);
    EXPECT_EQ(Items(416), (std::vector<std::pair<uint32_t, std::u16string>>{{1, u"Progressive"}}));
}

TEST_F(SettingsTreeTest, PerFrameListsNarrowForMpeg1AndDvd) {
    using Pairs = std::vector<std::pair<uint32_t, std::u16string>>;
    Build(Defaults(vz::kMpeg1, 0), 0);
    EXPECT_EQ(Items(419), (Pairs{{0, u"Table 0"}}));
    EXPECT_EQ(Items(423), (Pairs{{1, u"Use Frame Prediction and DCT"}}));
    EXPECT_EQ(Items(417), (Pairs{{0, u"8 Bits"}}));
    Build(Defaults(vz::kDvd, 0), 0);
    EXPECT_EQ(Items(423), (Pairs{{1, u"Use Frame Prediction and DCT"}}));
    EXPECT_EQ(Items(431), (Pairs{{0, u"Zigzag"}, {1, u"Alternate"}}));
    EXPECT_EQ(Items(324), (Pairs{{0, u"Not Embed"}}));
    Build(Defaults(vz::kSvcd, 0), 0);
    EXPECT_EQ(Items(425),
              (Pairs{{0, u"Use Field or Frame Prediction and DCT"}, {1, u"Use Frame Prediction and DCT"}}));
    EXPECT_EQ(Items(417).size(), 4u);
    EXPECT_EQ(Items(324), (Pairs{{1, u"Embed"}}));
}

TEST_F(SettingsTreeTest, DvdAtPalHas25FpsAloneNFramesTo15AndFixedVbv) {
    Build(Defaults(vz::kDvd, 1), 1);
    EXPECT_EQ(Items(3), (std::vector<std::pair<uint32_t, std::u16string>>{{3, u"25 fps"}}));
    EXPECT_EQ(EnumValues(410), (std::vector<uint32_t>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(IntegerRange(408), (std::pair<uint32_t, uint32_t>{112, 112}));
    EXPECT_EQ(Flags(408), 13u);
    EXPECT_EQ(Items(319),
              (std::vector<std::pair<uint32_t, std::u16string>>{{5, u"ITU-R Rec. 624-4 System B, G"}}));
    EXPECT_EQ(RealRange(30), (std::pair<double, double>{3, 9}));
    EXPECT_EQ(RealRange(10), (std::pair<double, double>{1.5, 9}));
    Build(Defaults(vz::kDvd, 0), 0);
    EXPECT_EQ(EnumValues(410).back(), 18u);
    EXPECT_EQ(Items(3).size(), 3u);
    EXPECT_EQ(Items(3)[2], (std::pair<uint32_t, std::u16string>{0x80000004u, u"29.97 fps drop frame"}));
}

TEST_F(SettingsTreeTest, VcdIsConstantBitrateOnlyInItsNarrowRange) {
    Build(Defaults(vz::kVcd, 0), 0);
    EXPECT_EQ(Items(31), (std::vector<std::pair<uint32_t, std::u16string>>{{1, u"CBR"}}));
    for (uint32_t key : {30u, 10u, 9u, 11u}) {
        const auto range = RealRange(key);
        EXPECT_FLOAT_EQ(float(range.first), 1.14f) << key;
        EXPECT_FLOAT_EQ(float(range.second), 1.151929f) << key;
    }
    EXPECT_EQ(Items(8),
              (std::vector<std::pair<uint32_t, std::u16string>>{{12, u"1.0950 - CCIR601 525 lines (NTSC)"}}));
    EXPECT_EQ(Flags(315), 8u);
    EXPECT_EQ(Items(315).size(), 0u);
}

TEST_F(SettingsTreeTest, Mpeg2RangesFollowTheLevel) {
    struct Case {
        uint32_t level;
        double maximum;
        uint32_t vbv;
        size_t rates;
    };
    const Case cases[] = {{4, 80, 597, 9}, {6, 60, 448, 9}, {8, 14, 112, 6}, {10, 4, 29, 6}};
    for (const Case& c : cases) {
        vz::SettingsRecord record = Defaults(vz::kMpeg2, 0);
        record.SetU32(field::kProfile, 4);
        record.SetU32(field::kLevel, c.level);
        Build(record, 0);
        EXPECT_DOUBLE_EQ(RealRange(30).second, c.maximum) << c.level;
        EXPECT_DOUBLE_EQ(RealRange(9).second, c.maximum) << c.level;
        EXPECT_EQ(IntegerRange(408), (std::pair<uint32_t, uint32_t>{10, c.vbv})) << c.level;
        EXPECT_EQ(Items(3).size(), c.rates) << c.level;
        EXPECT_EQ(Items(316).size(), 4u);
        EXPECT_EQ(Flags(1), 8u);
    }
}

TEST_F(SettingsTreeTest, MFramesShowTheBFramesBelowIt) {
    vz::SettingsRecord record = Defaults(vz::kDvd, 0);
    record.SetU32(field::kMFrames, 3);
    Build(record, 0);
    for (uint32_t k = 1; k <= 7; ++k)
        for (uint32_t base : {5556u, 5657u, 5758u, 5859u})
            EXPECT_EQ(Flags(base + k), k <= 2 ? 13u : 8u) << base + k;
}

TEST_F(SettingsTreeTest, ValuesComeFromTheRecordAndTheCodec) {
    vz::SettingsRecord record = Defaults(vz::kDvd, 0);
    record.SetU8(field::kMotionSearch, 11);
    record.SetU32(132 + 32 * 2, 77);
    TreeSource source;
    source.record = &record;
    source.online = 0;
    source.level = 16;
    root_ = CPropertyCollection::Create(services_);
    ASSERT_EQ(BuildSettingsTree(root_, &strings_, source, services_), kVOk);
    double quality = 0;
    As<IVRealProperty>(5, kIID_IVRealProperty)->GetValue(&quality);
    EXPECT_FLOAT_EQ(float(quality), 3.5f);
    uint32_t value = 0;
    As<IVIntegerProperty>(460, kIID_IVIntegerProperty)->GetValue(&value);
    EXPECT_EQ(value, 5u);
    As<IVIntegerProperty>(5558, kIID_IVIntegerProperty)->GetValue(&value);
    EXPECT_EQ(value, 77u);
    As<IVIntegerProperty>(241, kIID_IVIntegerProperty)->GetMinimum(&value);
    EXPECT_EQ(value, 11u);
    EXPECT_DOUBLE_EQ(QualityShown(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(QualityShown(0, 31), 5.0);

    // What the tree shows fills the same record back.
    vz::SettingsRecord filled;
    ASSERT_EQ(FillSettingsRecord(root_, calls_, 0, &filled, nullptr), kVOk);
    for (size_t offset : {field::kNFrames, field::kMFrames, field::kVbvBufferSize, field::kAspectRatio,
                          field::kBitrateMode, field::kProfile, field::kLevel})
        EXPECT_EQ(filled.U32(offset), record.U32(offset)) << offset;
    EXPECT_NEAR(filled.F64(field::kMaximumBitrate), record.F64(field::kMaximumBitrate), 1.0);
}

TEST_F(SettingsTreeTest, FrameRateHookRenamesTheSelectedItem) {
    Build(Defaults(vz::kDvd, 0), 0);
    auto* rate = static_cast<CListProperty*>(As<IVListProperty>(3, kIID_IVListProperty));
    uint32_t selected = 0;
    rate->GetSelectedIndex(&selected);
    const std::u16string renamed = u"29.97 (NTSC)";
    EXPECT_EQ(rate->Core()->Hook()->Notify(reinterpret_cast<uintptr_t>(renamed.c_str())), kVOk);
    EXPECT_EQ(Items(3)[selected].second, renamed);
    EXPECT_EQ(rate->Core()->Hook()->Notify(0), kVErrNullPointer);
    EXPECT_EQ(Items(3)[selected].second, renamed);
}

std::vector<uint32_t> g_calledKeys;
VResult RecordKey(uint32_t key, void*) {
    g_calledKeys.push_back(key);
    return kVOk;
}

TEST_F(SettingsTreeTest, HandlersRegisterInOrderAndReplaceEarlierOnes) {
    IVDependencyRegistry* registry = CreateDependencyRegistry();
    std::vector<PropertyChangeHandler> handlers(kHandlerCount, &RecordKey);
    std::vector<uint32_t> handles;
    ASSERT_EQ(RegisterChangeHandlers(registry, handlers.data(), nullptr, &handles), kVOk);
    ASSERT_EQ(RegisterChangeHandlers(registry, handlers.data(), nullptr, &handles), kVOk);
    ASSERT_EQ(handles.size(), 15u);
    EXPECT_EQ(handles.front(), 16u) << "handles of the second round, after the first fifteen";
    g_calledKeys.clear();
    for (uint32_t key : kHandlerKeys) EXPECT_EQ(registry->NotifyChange(key), kVOk);
    EXPECT_EQ(g_calledKeys,
              (std::vector<uint32_t>{406, 32, 3, 31, 411, 315, 316, 325, 5, 9, 11, 10, 409, 416, 317}));
    EXPECT_EQ(RegisterChangeHandlers(nullptr, handlers.data(), nullptr, &handles), kVErrNullPointer);
    registry->Release();
}

TEST_F(SettingsTreeTest, ShortMemoryFailsTheBuildWithoutLeaks) {
    const vz::SettingsRecord record = Defaults(vz::kMpeg2, 0);
    root_ = CPropertyCollection::Create(services_);
    TreeSource source;
    source.record = &record;
    for (int allowed : {0, 5, 200}) {
        CPropertyCollection* root = CPropertyCollection::Create(services_);
        FailAllocationsAfter(allowed);
        EXPECT_EQ(BuildSettingsTree(root, &strings_, source, services_), kVErrNoMemory) << allowed;
        FailAllocationsAfter(-1);
        root->Release();
    }
    EXPECT_EQ(BuildSettingsTree(nullptr, &strings_, source, services_), kVErrNullPointer);
}

} // namespace
} // namespace gildane
