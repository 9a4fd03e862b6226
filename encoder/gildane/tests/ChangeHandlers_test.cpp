// Tests of the property-change handlers as the framework's options dialog runs them: modes, unchanged
// values, and the changes of mode 2 reported in tree order.
#include "encoder/gildane/rules/ChangeHandlers.h"

#include "encoder/gildane/tests/RulesTree.h"
#include "outside/encoder-framework/ConfigManagers.h"

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace vz = vivezudadev;

class ChangeHandlersTest : public RulesTreeTest {
protected:
    void TearDown() override {
        if (registry_ != nullptr) registry_->Release();
        RulesTreeTest::TearDown();
    }
    void Register() {
        registry_ = CreateDependencyRegistry();
        ASSERT_EQ(RegisterChangeHandlers(registry_, ChangeHandlers(), &context_, &handles_), kVOk);
    }
    // The dialog selects the item of the value in the list of key.
    VResult Select(uint32_t key, uint32_t value, CRecordingChangeSink* sink) {
        uint32_t count = 0;
        List(key)->GetCount(&count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t item = 0, length = 0;
            List(key)->GetItem(i, nullptr, &length, &item);
            if (item == value) return dialog_.ChangeProperty(registry_, root_, key, &i, 4, sink);
        }
        ADD_FAILURE() << "no item " << value << " in " << key;
        return kVErrNotFound;
    }
    uint32_t Position(uint32_t key) {
        uint32_t position = 0;
        IVProperty* property = nullptr;
        root_->FindByKeyAt(key, &property, &position);
        if (property != nullptr) property->Release();
        return position;
    }

    IVDependencyRegistry* registry_ = nullptr;
    std::vector<uint32_t> handles_;
    CEncOptionsDialog dialog_;
};

TEST_F(ChangeHandlersTest, MpegTwoToVcdReportsHiddenProfileAndFixedBufferInTreeOrder) {
    Build(vz::kMpeg2, 0);
    Register();
    const std::vector<PropertyShot> before = Snapshot();
    CRecordingChangeSink sink;
    ASSERT_EQ(Select(406, vz::kVcd, &sink), kVOk);
    const CRecordingChangeSink::Change* profile = sink.Find(315);
    const CRecordingChangeSink::Change* level = sink.Find(316);
    const CRecordingChangeSink::Change* buffer = sink.Find(408);
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(profile->kind, 4u);
    EXPECT_EQ(level->kind, 4u);
    EXPECT_EQ(FlagsOf(profile->copy) & 13, 8u);
    EXPECT_EQ(buffer->kind, 1u);
    EXPECT_EQ(FlagsOf(buffer->copy) & 13, 13u);
    void* out = nullptr;
    ASSERT_EQ(buffer->copy->QueryInterface(kIID_IVIntegerProperty, &out), kVOk);
    auto* vbv = static_cast<IVIntegerProperty*>(out);
    uint32_t minimum = 0, maximum = 0, value = 0;
    vbv->GetMinimum(&minimum);
    vbv->GetMaximum(&maximum);
    vbv->GetValue(&value);
    vbv->Release();
    EXPECT_EQ(minimum, 20u);
    EXPECT_EQ(maximum, 20u);
    EXPECT_EQ(value, 20u);
    // Tree order, not rule order: Profile's rule runs after Aspect Ratio's but Width comes later in
    // the tree than both, and Bitrate Encoding (rule 8) before M Frames.
    uint32_t last = 0;
    for (const CRecordingChangeSink::Change& change : sink.Changes()) {
        const uint32_t position = Position(change.key);
        EXPECT_GE(position, last) << change.key;
        last = position;
    }
    EXPECT_GT(sink.Changes().size(), 30u);
    // The tree itself holds only the new Video Type.
    const std::vector<PropertyShot> after = Snapshot();
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i].key != 406) {
            EXPECT_EQ(after[i], before[i]) << after[i].key;
        }
    }
}

TEST_F(ChangeHandlersTest, ModeOneOtherModesAndUnchangedValuesChangeNothing) {
    Build(vz::kMpeg2, 0);
    const std::vector<PropertyShot> before = Snapshot();
    for (uint32_t mode : {1u, 3u, 7u}) {
        for (uint32_t key : kHandlerKeys) {
            CRecordingChangeSink sink;
            IVProperty* property = Find(key);
            EXPECT_EQ(Handler(key)(property, property, &sink, &context_, mode), kVOk) << key;
            EXPECT_TRUE(sink.Changes().empty()) << key << " mode " << mode;
        }
    }
    EXPECT_EQ(Snapshot(), before);
    // An unchanged Video Type, TV Standard, Frame Rate or Bitrate Encoding stops at once.
    for (uint32_t key : {406u, 32u, 3u, 31u}) {
        for (uint32_t mode : {0u, 2u}) {
            CRecordingChangeSink sink;
            IVProperty* previous = nullptr;
            ASSERT_EQ(Find(key)->Clone(&previous), kVOk);
            EXPECT_EQ(Handler(key)(previous, Find(key), &sink, &context_, mode), kVOk);
            previous->Release();
            EXPECT_TRUE(sink.Changes().empty()) << key;
        }
    }
    EXPECT_EQ(Snapshot(), before);
    // Without a context a handler does nothing.
    for (uint32_t key : kHandlerKeys) EXPECT_EQ(Handler(key)(nullptr, nullptr, nullptr, nullptr, 0), kVOk);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ChangeHandlersTest, ModeZeroChangesTheTreeAndReportsNothing) {
    Build(vz::kMpeg2, 0);
    CRecordingChangeSink sink;
    ASSERT_EQ(ChangeList(406, vz::kVcd, 0, &sink), kVOk);
    EXPECT_TRUE(sink.Changes().empty());
    EXPECT_EQ(Flags(315) & 13, 8u);
    EXPECT_EQ(Selected(408), 20u);
    EXPECT_EQ(Texts(31), std::vector<std::u16string>{u"CBR"});
}

TEST_F(ChangeHandlersTest, AHandlerAnswersTheLastLookupOfATreeThatLacksAKey) {
    Build(vz::kDvd, 0);
    ASSERT_EQ(root_->RemoveByKey(469), kVOk);
    IVProperty* rate = Find(3);
    EXPECT_EQ(Handler(3)(nullptr, rate, nullptr, &context_, 0), kVErrEncoderLibrary);
    // The rules still ran on what the tree has.
    EXPECT_EQ(Selected(468), 720u);
}

TEST_F(ChangeHandlersTest, TheDialogRefusesAValueTheListenerOrRangeRefusesWithoutRunningHandlers) {
    Build(vz::kDvd, 0);
    Register();
    CRecordingChangeSink sink;
    // Macroblock Quantization takes 1 to 31.
    const uint32_t tooLarge = 50;
    EXPECT_EQ(dialog_.ChangeProperty(registry_, root_, 407, &tooLarge, 4, &sink), kVValueOutOfRange);
    EXPECT_TRUE(sink.Changes().empty());
    EXPECT_EQ(dialog_.ChangeProperty(registry_, root_, 99999, &tooLarge, 4, &sink), kVErrEncoderLibrary);
    EXPECT_EQ(dialog_.ChangeProperty(nullptr, root_, 407, &tooLarge, 4, &sink), kVErrNullPointer);
}

} // namespace
} // namespace gildane
