// The tab-stop list model over real document-library chains, with a small tab editor that keeps the
// property editors' contract: reading and writing the stop at its index, its offset, its modified mark.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "title/document/Restrel.h"
#include "title/framework/ReferenceBalls.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/document/TabList.h"
#include "title/layout/Environment.h"

namespace tab_list_test {
namespace {

using Lumaret::Implementation::CreateTabList;
using Lumaret::Implementation::SuperReferenceBall;
using Lumaret::Implementation::TabEditor;
using Lumaret::Implementation::TabListImpl;
using Lumaret::Implementation::TabPlacement;
using TabBytes = std::array<uint8_t, 16>;

// A chain's tab stop record packed by hand: version word at 0, position (f64) at 4, justification at
// 12, little-endian.
TabBytes Pack(double position, int32_t justification) {
    TabBytes b{};
    uint64_t bits = 0;
    std::memcpy(&bits, &position, 8);
    b[0] = 1;
    for (int i = 0; i < 8; ++i) b[size_t(4 + i)] = uint8_t(bits >> (8 * i));
    for (int i = 0; i < 4; ++i) b[size_t(12 + i)] = uint8_t(uint32_t(justification) >> (8 * i));
    return b;
}
double PositionOf(const TabBytes& b) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(b[size_t(4 + i)]) << (8 * i);
    double position = 0;
    std::memcpy(&position, &bits, 8);
    return position;
}

// The positions of a chain's stops.
std::vector<double> Stops(LDLayout layout, int32_t chain) {
    uint32_t count = 0;
    EXPECT_EQ(LDGetChainTabCount(layout, chain, &count), 1);
    std::vector<double> positions;
    for (uint32_t i = 0; i < count; ++i) {
        TabBytes b = Pack(0, 0);
        EXPECT_EQ(LDGetChainTab(layout, chain, i, b.data()), 1);
        positions.push_back(PositionOf(b));
    }
    return positions;
}

// The editor's record: its one key is the shown location.
struct FakeRecord {
    double location = 0.0;
};
constexpr Lumaret::Implementation::KeyTableRow kFakeKeys[] = {
    {"location", Lumaret::ValueType::kReal, 0, 0, offsetof(FakeRecord, location), -1}};

class FakeTabEditor : public TabEditor {
public:
    explicit FakeTabEditor(SuperReferenceBall* ball)
        : structure_(Lumaret::Implementation::CreateBallChild(
              ball, &record_, Lumaret::Implementation::RecordEnd(&record_), std::begin(kFakeKeys),
              std::end(kFakeKeys), 0x108CA)) {
        ++made;
    }
    ~FakeTabEditor() override { ++deleted; }

    bool Commit(LDLayout layout, int32_t chain) override {
        if (layout == nullptr || placement_.detached) return false;
        ++commits;
        if (!modified) return true;
        const TabBytes wanted = Pack(record_.location - offset, 0);
        TabBytes current = Pack(0, 0);
        if (LDGetChainTab(layout, chain, uint32_t(placement_.index), current.data()) != 0 &&
            std::abs(PositionOf(current) - PositionOf(wanted)) < 1e-6) {
            modified = false;
            return true;
        }
        const bool written = LDSetChainTab(layout, chain, uint32_t(placement_.index), wanted.data()) != 0;
        if (written) modified = false;
        return written;
    }
    bool Refresh(LDLayout layout, int32_t chain) override {
        if (layout == nullptr || placement_.detached) return false;
        TabBytes b = Pack(0, 0);
        const bool read = LDGetChainTab(layout, chain, uint32_t(placement_.index), b.data()) != 0;
        if (read) {
            record_.location = PositionOf(b) + offset;
            modified = false;
        }
        return read;
    }
    TabPlacement GetTab() override { return placement_; }
    void SetTab(int32_t tag, int32_t index, bool detached) override { placement_ = {tag, index, detached}; }
    void SetOffset(double value) override { offset = value; }
    void MarkModified() override { modified = true; }
    Lumaret::Structure* GetStructure() override { return structure_; }

    double Location() const { return record_.location; }
    void Move(double location) {
        record_.location = location;
        modified = true;
    }

    static inline int made = 0;
    static inline int deleted = 0;
    int commits = 0;
    bool modified = false;
    double offset = 0.0;

private:
    FakeRecord record_;
    TabPlacement placement_;
    Lumaret::Structure* structure_;
};

TabEditor* MakeFake(SuperReferenceBall* ball, Lumaret::TransactionSafety*) {
    return new FakeTabEditor(ball);
}

// An editor that keeps no placement of its own: it always answers index 7.
class UnplacedTabEditor final : public FakeTabEditor {
public:
    using FakeTabEditor::FakeTabEditor;
    TabPlacement GetTab() override { return {1, 7, false}; }
};
TabEditor* MakeUnplaced(SuperReferenceBall* ball, Lumaret::TransactionSafety*) {
    return new UnplacedTabEditor(ball);
}

FakeTabEditor* Fake(TabListImpl& model, size_t at) {
    return static_cast<FakeTabEditor*>(model.Editors().at(at));
}

// The property editor's ball that the model's ball is a child of, and a layout whose box chains are
// made by the document library.
class TabListModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(LDInitialize(), 0);
        GetLumaretEnvironment()->StartUp();
    }
    static void TearDownTestSuite() { LDTerminate(); }
    void SetUp() override {
        Lumaret::Implementation::SetTabEditorFactory(&MakeFake);
        FakeTabEditor::made = FakeTabEditor::deleted = 0;
        layout_ = LDCreateLayoutSized(720, 480, 1.0);
        ASSERT_NE(layout_, nullptr);
        model_ = dynamic_cast<TabListImpl*>(CreateTabList(1, &parent_, &parent_));
        ASSERT_NE(model_, nullptr);
    }
    void TearDown() override {
        delete model_;
        EXPECT_EQ(FakeTabEditor::deleted, FakeTabEditor::made); // the ball freed every editor
        LDDestroyLayout(layout_);
        Lumaret::Implementation::SetTabEditorFactory(nullptr);
    }
    // A box chain with the stops: its first line's id and the chain's key.
    std::pair<uint32_t, int32_t> Chain(const std::vector<double>& stops) {
        const uint32_t id = LDCreateObject(layout_, 0, 20, 20, 100);
        const int32_t key = LDGetChainKey(layout_, id);
        EXPECT_NE(key, 0);
        for (size_t i = 0; i < stops.size(); ++i)
            EXPECT_EQ(LDSetChainTab(layout_, key, uint32_t(i), Pack(stops[i], 0).data()), 1);
        return {id, key};
    }

    struct Parent : Lumaret::Implementation::ReferenceCount,
                    Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::NotThreadSafe> {
        Parent() : ReferenceCount("property editor") {}
    } parent_;
    LDLayout layout_ = nullptr;
    TabListImpl* model_ = nullptr;
};

TEST_F(TabListModel, LoadFillsTheListAndADeletedTabsEditorIsParkedThenReused) {
    const auto [id, key] = Chain({36.0, 72.0, 108.0});
    model_->SetObjects({id});
    model_->SetOrigin(10.0);
    model_->Load(layout_);
    EXPECT_EQ(model_->Origin(), 0.0); // loading starts from origin 0
    ASSERT_EQ(model_->CountInUse(), 3);
    EXPECT_EQ(FakeTabEditor::made, 3);
    EXPECT_FALSE(model_->Changed());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Fake(*model_, i)->GetTab().index, int32_t(i));
        EXPECT_EQ(Fake(*model_, i)->Location(), 36.0 * double(i + 1));
    }
    // The "list" key holds the editors' structures in tab order.
    Lumaret::Structure* const structure = model_->GetStructure();
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(structure->GetType("list"), Lumaret::ValueType::kListDynamic);
    EXPECT_EQ(structure->GetType("tab style"), Lumaret::ValueType::kEnumeration);

    // Deleting the middle tab through the list parks its editor at the end, marked with those after it.
    FakeTabEditor* const first = Fake(*model_, 0);
    FakeTabEditor* const middle = Fake(*model_, 1);
    FakeTabEditor* const last = Fake(*model_, 2);
    Lumaret::DynamicList* list = nullptr;
    ASSERT_EQ(structure->GetDynamicList("list", &list), 0);
    Lumaret::DynamicDataIterator* const it = list->CreateDynamicIterator();
    ASSERT_NE(it, nullptr);
    ASSERT_TRUE(it->Next());
    EXPECT_EQ(it->DeleteAndRelease(), 0);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(model_->CountInUse(), 2);
    EXPECT_EQ(model_->Editors(), (std::vector<TabEditor*>{first, last, middle}));
    EXPECT_EQ(last->GetTab().index, 1);
    EXPECT_EQ(middle->GetTab().index, 2);
    EXPECT_FALSE(first->modified);
    EXPECT_TRUE(middle->modified && last->modified);
    EXPECT_TRUE(model_->Changed());
    // The next addition takes the parked editor instead of making one.
    ASSERT_TRUE(model_->AppendTab());
    EXPECT_EQ(FakeTabEditor::made, 3);
    EXPECT_EQ(model_->Editors().back(), middle);
    EXPECT_EQ(middle->GetTab().index, 2);
    EXPECT_EQ(list->GetCount(), 3);
    static_cast<Lumaret::ReferenceCount*>(list)->Release();
}

TEST_F(TabListModel, SavingAfterADeletionLeavesTheStopDeleted) {
    const auto [id, key] = Chain({36.0, 72.0, 108.0});
    model_->SetObjects({id});
    model_->Load(layout_);
    ASSERT_TRUE(model_->RemoveLastTab());
    Fake(*model_, 0)->Move(40.0);
    model_->Save(layout_);
    // The parked editor is marked and numbered 2, the new count: committing it would append 108 again.
    EXPECT_EQ(Stops(layout_, key), (std::vector<double>{40.0, 72.0}));
    EXPECT_EQ(Fake(*model_, 2)->commits, 0);
}

TEST_F(TabListModel, TwoChainsLoadTheSmallerKeyAndSaveNothing) {
    const auto [first, firstKey] = Chain({10.0, 20.0});
    const auto [second, secondKey] = Chain({30.0});
    ASSERT_LT(firstKey, secondKey);
    model_->SetObjects({second, first, second});
    EXPECT_EQ(TabListImpl::CollectChainKeys(layout_, {second, first, second, 9999}),
              (std::vector<int32_t>{firstKey, secondKey}));
    model_->Load(layout_);
    EXPECT_EQ(model_->CountInUse(), 2);
    ASSERT_TRUE(model_->AppendTab());
    Fake(*model_, 0)->Move(99.0);
    model_->Save(layout_);
    EXPECT_EQ(Stops(layout_, firstKey), (std::vector<double>{10.0, 20.0}));
    EXPECT_EQ(Stops(layout_, secondKey), (std::vector<double>{30.0}));
    // Objects in one chain: the count and the moved stop are written.
    model_->SetObjects({first});
    model_->Save(layout_);
    EXPECT_EQ(Stops(layout_, firstKey), (std::vector<double>{99.0, 20.0, 0.0}));
}

TEST_F(TabListModel, OriginMovesOnlyByTheToleranceAndReachesNewEditors) {
    struct Case {
        double given, stored;
    };
    for (const Case c :
         {Case{0.0000005, 0.0}, Case{-0.0000009, 0.0}, Case{0.000001, 0.000001}, Case{5.0, 5.0}}) {
        model_->SetOrigin(0.0);
        model_->SetOrigin(c.given);
        EXPECT_EQ(model_->Origin(), c.stored) << c.given;
    }
    ASSERT_TRUE(model_->AppendTab());
    EXPECT_EQ(Fake(*model_, 0)->offset, 5.0);
    model_->SetOrigin(7.0);
    EXPECT_EQ(Fake(*model_, 0)->offset, 5.0);
    // RemoveAll keeps the changed mark only when asked to.
    model_->RemoveAll(true);
    EXPECT_EQ(model_->CountInUse(), 0);
    EXPECT_TRUE(model_->Changed());
    EXPECT_FALSE(model_->RemoveLastTab());
    ASSERT_TRUE(model_->AppendTab());
    model_->RemoveAll(false);
    EXPECT_FALSE(model_->Changed());
}

TEST_F(TabListModel, TheListsOwnEditsReachTheModel) {
    const auto [id, key] = Chain({});
    model_->SetObjects({id});
    model_->Load(layout_);
    Lumaret::DynamicList* list = nullptr;
    ASSERT_EQ(model_->GetStructure()->GetDynamicList("list", &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CreateDynamicIterator(), nullptr);
    EXPECT_EQ(list->AppendElement(), 0);
    EXPECT_EQ(list->AppendElement(), 0);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(model_->CountInUse(), 2);
    model_->Save(layout_);
    EXPECT_EQ(Stops(layout_, key).size(), 2u);
    // Without a factory no tab can be made.
    Lumaret::Implementation::SetTabEditorFactory(nullptr);
    model_->RemoveAll(false);
    EXPECT_EQ(list->AppendElement(), 0); // the parked editors serve
    EXPECT_EQ(list->AppendElement(), 0);
    EXPECT_EQ(list->AppendElement(), -1);
    static_cast<Lumaret::ReferenceCount*>(list)->Release();
}

TEST_F(TabListModel, TheTabStyleKeyReadsAndWritesTheChainsTabMode) {
    const auto [id, key] = Chain({36.0});
    ASSERT_EQ(LDSetChainTabMode(layout_, key, 0), 1);
    model_->SetObjects({id});
    Lumaret::Enumeration* style = nullptr;
    Lumaret::KeyAccess::Read::HighLevelTypes* const keys = model_->GetStructure();
    ASSERT_EQ(keys->GetEnumeration("tab style", &style), 0);
    ASSERT_NE(style, nullptr);
    // Before a load there is no value to change.
    EXPECT_NE(style->SetIndex(1), 0);
    model_->Load(layout_);
    EXPECT_FALSE(model_->Changed());
    // "Word Processor" chosen: the save writes its mode to the chain.
    EXPECT_EQ(style->SetIndex(1), 0);
    EXPECT_TRUE(model_->Changed());
    model_->Save(layout_);
    int32_t mode = -1;
    ASSERT_EQ(LDGetChainTabMode(layout_, key, &mode), 1);
    EXPECT_EQ(mode, 1);
    static_cast<Lumaret::ReferenceCount*>(style)->Release();
}

TEST_F(TabListModel, ATabThatCannotBeParkedIsNotReportedRemoved) {
    Lumaret::Implementation::SetTabEditorFactory(&MakeUnplaced);
    ASSERT_TRUE(model_->AppendTab());
    // Answering true here would make every "remove until false" loop spin without end.
    EXPECT_FALSE(model_->RemoveLastTab());
    EXPECT_EQ(model_->CountInUse(), 1);
    model_->RemoveAll(false);
    EXPECT_EQ(model_->CountInUse(), 1);
}

} // namespace
} // namespace tab_list_test
