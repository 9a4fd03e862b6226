// The action index and keyboard shortcuts over an action source made here the way the action
// catalogue makes its own: categories of trigger keys under "actions", each trigger's identifier the
// "resource guid" of its key description in the category's registered descriptor.
#include "title/editing/tools/ActionIndex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "title/editing/tools/tests/ToolTesting.h"
#include "title/framework/HeavyKeyAccessors.h"
#include "title/framework/StructureDescriptor.h"
#include "title/framework/StructureManager.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;
using UA_Details::StandAloneUniversalKeyAccessor;
using UA_Details::UniversalKeyAccessor;

// Identifiers as the shortcut table's rows give them.
constexpr Lumaret::Guid kNavigateLeft{
    0xAFF94F19, 0x58DE, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Lumaret::Guid kNudgeLeft{
    0x6ED03231, 0x3AD9, 0x11D5, {0xA0, 0xA0, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Lumaret::Guid kNavigateWordLeft{
    0xAFF94F1B, 0x58DE, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Lumaret::Guid kSelectLeft{
    0xAFF94F2F, 0x58DE, 0x11D6, {0xA0, 0xCE, 0x00, 0xB0, 0xD0, 0x7B, 0xDC, 0x14}};
constexpr Lumaret::Guid kUnknown{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

// Two categories of a registered type each: "navigate" (left, word left, select left) and "nudge"
// (left); a trigger may fire while its enabled flag is set, and counts its firings.
class ActionSource {
public:
    struct Trigger {
        Trigger(const char* k, const Lumaret::Guid& g) : key(k), guid(g) {}
        const char* key;
        Lumaret::Guid guid;
        bool enabled = true;
        int fired = 0;
        TriggerRecord record;
        Lumaret::Guid attributeGuid;
        Lumaret::ReadOnlyStructure* description = nullptr;
    };

    ActionSource(Lumaret::TransactionSafety* owner, int32_t navigateType, int32_t nudgeType) {
        MakeCategory(owner, navigateType, &navigate_, &navigateTriggers_);
        MakeCategory(owner, nudgeType, &nudge_, &nudgeTriggers_);
        static const KeyTableRow actionRows[] = {
            {"navigate", 60, 0, 0, offsetof(Actions, navigate), -1},
            {"nudge", 60, 0, 0, offsetof(Actions, nudge), -1},
        };
        actions_.navigate = navigate_;
        actions_.nudge = nudge_;
        actionsStructure_ =
            UniversalKeyAccessor::Create(owner, &actions_, &actions_ + 1, std::begin(actionRows),
                                         std::end(actionRows), -1, nullptr, nullptr);
        static const KeyTableRow rootRows[] = {{"actions", 60, 0, 0, offsetof(Root, actions), -1}};
        root_.actions = actionsStructure_;
        source_ = UniversalKeyAccessor::Create(owner, &root_, &root_ + 1, std::begin(rootRows),
                                               std::end(rootRows), -1, nullptr, nullptr);
    }
    ~ActionSource() {
        for (Lumaret::ReferenceCount* s :
             std::initializer_list<Lumaret::ReferenceCount*>{source_, actionsStructure_, navigate_, nudge_})
            if (s != nullptr) s->Release();
        // The registered descriptors stay with the manager; their types are never asked for again.
        for (std::vector<Trigger>* list : {&navigateTriggers_, &nudgeTriggers_})
            for (Trigger& t : *list)
                if (t.description != nullptr) t.description->Release();
    }
    Lumaret::Structure* Source() { return source_; }
    Trigger& At(const char* key) {
        for (std::vector<Trigger>* list : {&navigateTriggers_, &nudgeTriggers_})
            for (Trigger& t : *list)
                if (std::string(t.key) == key) return t;
        return navigateTriggers_.front();
    }

private:
    struct Category {
        TriggerRecord records[3];
    };
    struct Actions {
        Lumaret::Structure* navigate = nullptr;
        Lumaret::Structure* nudge = nullptr;
    };
    struct Root {
        Lumaret::Structure* actions = nullptr;
    };

    static void Fire(Lumaret::Structure*, void* user) { ++static_cast<Trigger*>(user)->fired; }
    static uint8_t Enabled(void* user) { return static_cast<Trigger*>(user)->enabled ? 1 : 0; }

    void MakeCategory(Lumaret::TransactionSafety* owner, int32_t type, Lumaret::Structure** out,
                      std::vector<Trigger>* triggers) {
        if (triggers == &navigateTriggers_)
            *triggers = {
                {"left", kNavigateLeft}, {"word left", kNavigateWordLeft}, {"select left", kSelectLeft}};
        else
            *triggers = {{"one pixel left", kNudgeLeft}};
        Category& category = triggers == &navigateTriggers_ ? navigateRecord_ : nudgeRecord_;
        std::vector<KeyTableRow>& rows = triggers == &navigateTriggers_ ? navigateRows_ : nudgeRows_;
        std::vector<KeyTableRow>& descriptionRows =
            triggers == &navigateTriggers_ ? navigateDesc_ : nudgeDesc_;
        for (size_t i = 0; i < triggers->size(); ++i) {
            Trigger& t = (*triggers)[i];
            category.records[i] = {&Fire, &t, &Enabled};
            rows.push_back({t.key, 100, 0, 0, offsetof(Category, records) + i * sizeof(TriggerRecord), -1});
            t.attributeGuid = t.guid;
            static const KeyTableRow guidRow[] = {{"resource guid", 30, 0, 0, 0, -1}};
            t.description = StandAloneUniversalKeyAccessor::Create(
                &t.attributeGuid, &t.attributeGuid + 1, std::begin(guidRow), std::end(guidRow), -1, nullptr);
            descriptionRows.push_back(
                {t.key, 61, 0, 0, reinterpret_cast<std::uintptr_t>(&t.description), -1});
        }
        *out = UniversalKeyAccessor::Create(owner, &category, &category + 1, rows.data(),
                                            rows.data() + rows.size(), type, nullptr, nullptr);
        Lumaret::ReadOnlyStructure* descriptions = StandAloneUniversalKeyAccessor::CreateOverTable(
            descriptionRows.data(), descriptionRows.data() + descriptionRows.size(), -1, nullptr);
        Lumaret::StructureDescriptor* descriptor =
            CreateStructureDescriptor(descriptions, nullptr, nullptr, type);
        FrameworkStructureManager()->Register(type, descriptor);
        descriptor->Release();
        descriptions->Release();
    }

    Category navigateRecord_{}, nudgeRecord_{};
    std::vector<KeyTableRow> navigateRows_, nudgeRows_, navigateDesc_, nudgeDesc_;
    std::vector<Trigger> navigateTriggers_, nudgeTriggers_;
    Lumaret::Structure* navigate_ = nullptr;
    Lumaret::Structure* nudge_ = nullptr;
    Actions actions_;
    Root root_;
    Lumaret::Structure* actionsStructure_ = nullptr;
    Lumaret::Structure* source_ = nullptr;
};

class ActionIndexTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        static int32_t nextType = 0x7F0100;
        source_ = std::make_unique<ActionSource>(state_, nextType, nextType + 1);
        nextType += 2;
        ASSERT_NE(source_->Source(), nullptr);
        procs_->Detach();
        DestroyUIProcs(std::exchange(procs_, nullptr));
        procs_ = CreateUIProcs(host_, state_, source_->Source());
        ASSERT_NE(procs_, nullptr);
    }
    void TearDown() override {
        Close();
        source_.reset();
    }
    std::unique_ptr<ActionSource> source_;
};

TEST_F(ActionIndexTest, EveryTriggerIsIndexedUnderItsResourceGuid) {
    ActionIndex* const index = procs_->Actions();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->Size(), 4u);
    ASSERT_NE(index->PathOf(kNudgeLeft), nullptr);
    EXPECT_EQ(*index->PathOf(kNudgeLeft), (ActionIndex::KeyPath{"actions", "nudge", "one pixel left"}));
    EXPECT_EQ(*index->PathOf(kNavigateLeft), (ActionIndex::KeyPath{"actions", "navigate", "left"}));
    EXPECT_EQ(index->PathOf(kUnknown), nullptr);
    EXPECT_FALSE(index->RunActionByGuid(kUnknown));
    EXPECT_TRUE(index->RunActionByGuid(kNavigateLeft));
    EXPECT_EQ(source_->At("left").fired, 1);
    source_->At("left").enabled = false;
    EXPECT_FALSE(index->RunActionByGuid(kNavigateLeft)) << "a trigger that may not fire";
    EXPECT_EQ(source_->At("left").fired, 1);
}

TEST_F(ActionIndexTest, CtrlAltLeftDropsCtrlThenAltAndRunsPlainLeft) {
    host_->HoldKeys({kCtrl, kAlt});
    EXPECT_TRUE(host_->KeyDown(37));
    EXPECT_EQ(source_->At("left").fired, 1) << "caret navigation first";
    EXPECT_EQ(source_->At("one pixel left").fired, 0);
    EXPECT_EQ(source_->At("word left").fired, 0);

    source_->At("left").enabled = false;
    EXPECT_TRUE(host_->KeyDown(37));
    EXPECT_EQ(source_->At("one pixel left").fired, 1) << "else the nudge";
}

TEST_F(ActionIndexTest, CtrlShiftLeftTriesCtrlShiftThenShiftThenPlain) {
    host_->HoldKeys({kCtrl, kShift});
    EXPECT_TRUE(host_->KeyDown(37));
    EXPECT_EQ(source_->At("select left").fired, 1) << "no Ctrl+Shift trigger here: the Shift row runs";
    source_->At("select left").enabled = false;
    EXPECT_TRUE(host_->KeyDown(37));
    EXPECT_EQ(source_->At("left").fired, 1) << "then the plain rows";
    host_->HoldKeys({kCtrl});
    EXPECT_TRUE(host_->KeyDown(37));
    EXPECT_EQ(source_->At("word left").fired, 1) << "Ctrl alone has its row";
    host_->HoldKeys({});
    EXPECT_TRUE(host_->KeyDown(65));
    EXPECT_EQ(source_->At("left").fired, 1) << "a key without rows runs nothing";
}

TEST_F(ActionIndexTest, TheShortcutTableHoldsTheRowsInArrayOrder) {
    const UIProcs::ShortcutTable& table = procs_->Shortcuts();
    ASSERT_EQ(table.size(), 32u);
    const auto plainLeft = table.equal_range({37, 0u});
    ASSERT_EQ(std::distance(plainLeft.first, plainLeft.second), 2);
    EXPECT_EQ(plainLeft.first->second, kNavigateLeft);
    EXPECT_EQ(std::next(plainLeft.first)->second, kNudgeLeft);
}

TEST_F(ActionIndexTest, ASourceWithoutActionsIndexesNothing) {
    // The state's property root holds the catalogue under "actions"; its "text attributes" holds none.
    Lumaret::Structure* attributes = nullptr;
    ASSERT_EQ(static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(state_->GetLayoutStructure())
                  ->GetStructure("text attributes", &attributes),
              0);
    ActionIndex empty(attributes);
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_FALSE(empty.RunActionByGuid(kNavigateLeft));
    attributes->Release();
    ActionIndex none(nullptr);
    EXPECT_EQ(none.Size(), 0u);
}

} // namespace
} // namespace tools_tests
