// The editor pattern over a small editor of one real key: construction, keyed access on keys with a
// change record, refresh and commit against document items, the limits of relative commits, the
// report chain, the shared lock and the release of what the editor owns.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "title/editing/editors/tests/EditorTesting.h"
#include "title/framework/EnumerationValues.h"

namespace {

using namespace editor_tests;
using Lumaret::Implementation::Absolute;
using Lumaret::Implementation::Relative;
using Lumaret::Implementation::Untouched;

// Structure types handed to TestEditor together with a key name. The tests of limits pass no
// limits of their own, only such a type and key, so the two have to match: "angle" goes with the
// placement type, "opacity" with the render group and "top start" with the ramp.
constexpr int32_t kTextChainAttributes = 0x108E8;
constexpr int32_t kPlacement = 0x108B6;
constexpr int32_t kRenderGroup = 0x108F2;
constexpr int32_t kTwoColourRamp = 0x107EE;

// The item is an object id, but the leading belongs to the object's text chain, so the chain key
// is looked up on every call.
bool ReadLeading(LDLayout layout, uint32_t item, double* value) {
    return LDGetChainLeading(layout, LDGetChainKey(layout, item), value) != 0;
}
// Answers true whatever the set call did, so the tests judge a write by reading the document back.
bool WriteLeading(LDLayout layout, uint32_t item, double value) {
    LDSetChainLeading(layout, LDGetChainKey(layout, item), value);
    return true;
}
bool ReadRotation(LDLayout layout, uint32_t item, double* value) {
    return LDGetObjectRotation(layout, item, value) != 0;
}
bool WriteRotation(LDLayout layout, uint32_t item, double value) {
    return LDSetObjectRotation(layout, item, value) != 0;
}

// Items of the test's own (render group opacities, ramp starts), by id.
std::map<uint32_t, double> stored;
// An id without an entry answers false and leaves the value as it was. The layout is not used, so
// these items need no objects in the document.
bool ReadStored(LDLayout, uint32_t item, double* value) {
    const auto found = stored.find(item);
    if (found == stored.end()) return false;
    *value = found->second;
    return true;
}
// Adds the item if its id is new and overwrites it otherwise.
bool WriteStored(LDLayout, uint32_t item, double value) {
    stored[item] = value;
    return true;
}

// Fixture for editors of one real key. Each test builds its own TestEditor from a structure type,
// a key name and a read and write function, lists its targets, and then runs the cycle of Refresh,
// which merges the targets' values into the record, changes through the structure, and Commit,
// which writes them back to each target.
class EditorPattern : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
        // The map is shared by the whole process, so items left by an earlier test are dropped
        // here.
        stored.clear();
    }
    // The editors are locals of the test bodies and have ended by the time the layout is
    // destroyed.
    void TearDown() override { LDDestroyLayout(layout); }

    // A text object whose chain has the leading.
    uint32_t TextWithLeading(double leading) {
        const uint32_t id = LDCreateObject(layout, 0, 20, 30, 13);
        EXPECT_NE(id, 0u);
        LDSetChainLeading(layout, LDGetChainKey(layout, id), leading);
        return id;
    }
    // Reads the document and not the editor's record, so a change that is still pending does not
    // show here.
    double Leading(uint32_t id) {
        double value = 0;
        EXPECT_TRUE(ReadLeading(layout, id, &value));
        return value;
    }
    double Rotation(uint32_t id) {
        double value = 0;
        EXPECT_TRUE(ReadRotation(layout, id, &value));
        return value;
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
};

TEST_F(EditorPattern, ConstructionLeavesEveryMergedKeyUntouchedAndTheBallHoldingEnumerationThenStructure) {
    TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
    ASSERT_NE(editor.structure, nullptr);
    ASSERT_NE(editor.record->kindEnumeration, nullptr);
    EXPECT_STREQ(editor.ball->Name(), "test editor ball");
    EXPECT_EQ(editor.record->valueChange.state, Untouched);
    // Offset 0 and scale 1 change nothing: a relative commit gives each item its own value times
    // the scale plus the offset.
    EXPECT_EQ(editor.record->valueChange.offset, 0.0);
    EXPECT_EQ(editor.record->valueChange.scale, 1.0);
    EXPECT_EQ(editor.record->kindChange.state, Untouched);
    EXPECT_FALSE(editor.record->modified);
    EXPECT_EQ(ReadReal(editor.structure, "leading").code, 150);
    int32_t code = 0;
    ReadName(editor.structure, "kind", &code);
    EXPECT_EQ(code, 150) << "the enumeration reads its key's record";
    const auto& views = editor.ball->HeldViews();
    ASSERT_EQ(views.size(), 2u);
    // The views are compared as reference count pointers, because the address of a base part may
    // differ from that of the object holding it.
    EXPECT_EQ(views[0], static_cast<Lumaret::ReferenceCount*>(editor.record->kindEnumeration));
    EXPECT_EQ(views[1], static_cast<Lumaret::ReferenceCount*>(editor.structure));
    EXPECT_GE(editor.ball->CallbackCapacity(), 1u) << "the record's free is registered";
    int32_t type = 0;
    EXPECT_TRUE(editor.structure->GetStructureType(&type));
    EXPECT_EQ(type, kTextChainAttributes);
}

// Every (mode, operation) on a key with a record: the code, the value read afterwards through the
// record, and the flags.
struct KeyedCase {
    // Names the row in the message of a failed check.
    const char* what;
    // The state the key's change record is put into before the operation.
    int32_t mode;
    int operation; // 0 read, 1 write 5, 2 add 2, 3 multiply 3
    int32_t code;
    int32_t modeAfter;
    double valueAfter; // the record's value
    // Offset and scale move only in the relative state; an absolute key changes its value instead.
    double offsetAfter;
    double scaleAfter;
    bool flagged; // written and modified flags set
};

TEST_F(EditorPattern, KeyedAccessFollowsTheKeysChangeRecord) {
    // Each row starts from value 4, offset 1 and scale 2. Untouched refuses everything with 150.
    // Relative keeps the value and folds the change: adding 2 makes the offset 3, and multiplying
    // by 3 makes the offset 3 and the scale 6, since what was added before is multiplied too. A
    // plain write turns relative into absolute. Absolute works on the value itself: 4 + 2 = 6, 4 *
    // 3 = 12.
    const KeyedCase cases[] = {
        {"untouched read", Untouched, 0, 150, Untouched, 4.0, 1.0, 2.0, false},
        {"untouched write", Untouched, 1, 150, Untouched, 4.0, 1.0, 2.0, false},
        {"untouched add", Untouched, 2, 150, Untouched, 4.0, 1.0, 2.0, false},
        {"untouched multiply", Untouched, 3, 150, Untouched, 4.0, 1.0, 2.0, false},
        {"relative read", Relative, 0, 120, Relative, 4.0, 1.0, 2.0, false},
        {"relative write", Relative, 1, 0, Absolute, 5.0, 1.0, 2.0, true},
        {"relative add", Relative, 2, 0, Relative, 4.0, 3.0, 2.0, true},
        {"relative multiply", Relative, 3, 0, Relative, 4.0, 3.0, 6.0, true},
        {"absolute read", Absolute, 0, 0, Absolute, 4.0, 1.0, 2.0, false},
        {"absolute write", Absolute, 1, 0, Absolute, 5.0, 1.0, 2.0, true},
        {"absolute add", Absolute, 2, 0, Absolute, 6.0, 1.0, 2.0, true},
        {"absolute multiply", Absolute, 3, 0, Absolute, 12.0, 1.0, 2.0, true},
    };
    for (const KeyedCase& c : cases) {
        TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
        editor.record->value = 4.0;
        // The record is filled by hand, without a refresh, so every state can be tried with no
        // targets or document values behind it.
        editor.record->valueChange = {c.mode, 1.0, 2.0};
        // The link is shared by all rows and its counter keeps rising, so each row compares with
        // the count at its own start.
        const int before = link.changes;
        Lumaret::Structure* const s = editor.structure;
        // A start value that none of the rows expects, so an operation that was not run cannot
        // pass.
        int32_t code = -99;
        double read = 0.0;
        switch (c.operation) {
        case 0:
            code = s->GetReal("leading", &read);
            // The value is checked only on code 0; with a refusal there is no value to rely on.
            if (code == 0) {
                EXPECT_EQ(read, 4.0) << c.what;
            }
            break;
        case 1:
            code = s->SetReal("leading", 5.0);
            break;
        case 2:
            code = s->AddReal("leading", 2.0);
            break;
        default:
            code = s->MultiplyReal("leading", 3.0);
            break;
        }
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(editor.record->valueChange.state, c.modeAfter) << c.what;
        EXPECT_EQ(editor.record->value, c.valueAfter) << c.what;
        EXPECT_EQ(editor.record->valueChange.offset, c.offsetAfter) << c.what;
        EXPECT_EQ(editor.record->valueChange.scale, c.scaleAfter) << c.what;
        EXPECT_EQ(editor.record->valueWritten != 0, c.flagged) << c.what;
        EXPECT_EQ(editor.record->modified, c.flagged) << c.what;
        EXPECT_EQ(link.changes > before, c.flagged) << c.what << ": every change climbs to the editing state";
    }
}

TEST_F(EditorPattern, NullLayoutsAnswerFalseAndAnEditorWithoutTargetsCommitsNothing) {
    TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
    EXPECT_FALSE(editor.Refresh(nullptr));
    EXPECT_FALSE(editor.Commit(nullptr));
    EXPECT_TRUE(editor.Refresh(layout));
    // A refresh over no targets leaves the key untouched, so it reads 150 and refuses writes and
    // adds with the same code. The commit still succeeds, having nothing to write.
    EXPECT_EQ(ReadReal(editor.structure, "leading").code, 150);
    EXPECT_EQ(editor.structure->SetReal("leading", 3.0), 150);
    EXPECT_EQ(editor.structure->AddReal("leading", 3.0), 150);
    EXPECT_FALSE(editor.record->modified);
    EXPECT_TRUE(editor.Commit(layout));
    EXPECT_EQ(editor.writes, 0);
}

TEST_F(EditorPattern, ACommitRightAfterARefreshLeavesTheDocumentAlone) {
    TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
    const uint32_t first = TextWithLeading(2.0);
    editor.targets = {first, TextWithLeading(4.0)};
    ASSERT_TRUE(editor.Refresh(layout));
    // The leadings 2 and 4 merge to mixed. That alone is the relative state with offset 0 and
    // scale 1, and a commit must not take it for a change and rewrite the items.
    EXPECT_EQ(ReadReal(editor.structure, "leading").code, 120);
    EXPECT_TRUE(editor.Commit(layout));
    EXPECT_EQ(editor.writes, 0);
    EXPECT_EQ(Leading(first), 2.0);
}

TEST_F(EditorPattern, OneValueEveryItemAgreesOnReadsBackAndAWriteReachesEveryItem) {
    TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
    // The two values are 0.0000005 apart, which the merge takes as equal. The key then shows the
    // first item's value, exactly 2.0, and not 120.
    const uint32_t first = TextWithLeading(2.0), second = TextWithLeading(2.0000005);
    editor.targets = {first, second};
    ASSERT_TRUE(editor.Refresh(layout));
    EXPECT_EQ(ReadReal(editor.structure, "leading").code, 0);
    EXPECT_EQ(ReadReal(editor.structure, "leading").value, 2.0);
    EXPECT_EQ(editor.structure->SetReal("leading", 25.0), 0);
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_EQ(Leading(first), 25.0);
    EXPECT_EQ(Leading(second), 25.0);
}

// Adding to a mixed key must reach the document: the add folds into the record and flags the change.
TEST_F(EditorPattern, RelativeChangesReachEachItemsOwnValue) {
    struct Fold {
        const char* what;
        std::vector<std::pair<char, double>> steps; // '+' add, '*' multiply
        double first;
        double second;
    };
    // The items start at 2 and 4. Adding 2 and multiplying by 3 folds to scale 3 and offset 6,
    // giving 2 * 3 + 6 = 12 and 4 * 3 + 6 = 18. Adding 1 and multiplying by 2 folds to scale 2 and
    // offset 2, giving 6 and 10. Had the offset been left out of the multiplication, the results
    // would be 8 and 14, and 5 and 9.
    const Fold folds[] = {
        {"add 1", {{'+', 1.0}}, 3.0, 5.0},
        {"add 1, then -1", {{'+', 1.0}, {'+', -1.0}}, 2.0, 4.0},
        {"add 2, multiply by 3", {{'+', 2.0}, {'*', 3.0}}, 12.0, 18.0},
        {"add 1, multiply by 2", {{'+', 1.0}, {'*', 2.0}}, 6.0, 10.0},
    };
    for (const Fold& fold : folds) {
        TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
        const uint32_t first = TextWithLeading(2.0), second = TextWithLeading(4.0);
        editor.targets = {first, second};
        ASSERT_TRUE(editor.Refresh(layout));
        for (const auto& [kind, amount] : fold.steps) {
            EXPECT_EQ(kind == '+' ? editor.structure->AddReal("leading", amount)
                                  : editor.structure->MultiplyReal("leading", amount),
                      0)
                << fold.what;
        }
        // The key stays mixed after any number of relative steps, as the items still have
        // different values.
        EXPECT_EQ(ReadReal(editor.structure, "leading").code, 120) << fold.what;
        ASSERT_TRUE(editor.Commit(layout));
        EXPECT_EQ(Leading(first), fold.first) << fold.what;
        EXPECT_EQ(Leading(second), fold.second) << fold.what;
    }
}

// What a host's panel writes that the document cannot take: nothing of it reaches an item.
TEST_F(EditorPattern, ANonFiniteValueNeverReachesTheDocument) {
    TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
    const uint32_t first = TextWithLeading(2.0), second = TextWithLeading(4.0);
    editor.targets = {first, second};
    ASSERT_TRUE(editor.Refresh(layout));
    // The structure accepts the infinite factor with code 0 and the commit succeeds as well; the
    // value is dropped on the way to the items, where 2 times infinity is not finite.
    EXPECT_EQ(editor.structure->MultiplyReal("leading", std::numeric_limits<double>::infinity()), 0);
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_EQ(Leading(first), 2.0);
    // Loads the record from the document again, so the infinite scale is not carried into the NaN
    // case.
    ASSERT_TRUE(editor.Refresh(layout));
    EXPECT_EQ(editor.structure->SetReal("leading", std::numeric_limits<double>::quiet_NaN()), 0);
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_EQ(Leading(first), 2.0);
    EXPECT_EQ(Leading(second), 4.0);
    // Counted over both commits: the write function was not called even once, so the items were
    // not merely given their old values again.
    EXPECT_EQ(editor.writes, 0);
}

TEST_F(EditorPattern, UnknownKeysAndWrongTypesGetTheFrameworksCodes) {
    TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
    editor.targets = {TextWithLeading(2.0)};
    ASSERT_TRUE(editor.Refresh(layout));
    EXPECT_EQ(ReadReal(editor.structure, "no such key").code, Lumaret::Result::kNoValue);
    EXPECT_EQ(editor.structure->SetReal("no such key", 1.0), Lumaret::Result::kNoValue);
    // The key exists but is an enumeration, so the answer is about the type of the value and
    // differs from that for an unknown key.
    EXPECT_EQ(editor.structure->SetReal("kind", 1.5), Lumaret::Result::kNotConvertible)
        << "an enumeration takes no real";
    EXPECT_EQ(ReadReal(editor.structure, "leading").value, 2.0) << "nothing changed";
}

TEST_F(EditorPattern, RelativeCommitsKeepTheKeysLimits) {
    // Rotations wrap into [0, 360).
    TestEditor rotations(&state, &link, kPlacement, "angle", ReadRotation, WriteRotation);
    const uint32_t first = LDCreateObject(layout, 0, 20, 30, 13),
                   second = LDCreateObject(layout, 0, 60, 30, 13);
    ASSERT_TRUE(WriteRotation(layout, first, 350.0));
    ASSERT_TRUE(WriteRotation(layout, second, 10.0));
    rotations.targets = {first, second};
    ASSERT_TRUE(rotations.Refresh(layout));
    // 350 + 20 = 370 wraps round to 10, while 10 + 20 = 30 is already in range.
    EXPECT_EQ(rotations.structure->AddReal("angle", 20.0), 0);
    ASSERT_TRUE(rotations.Commit(layout));
    EXPECT_NEAR(Rotation(first), 10.0, 1e-9);
    EXPECT_NEAR(Rotation(second), 30.0, 1e-9);

    // Opacities stay within [0, 1].
    TestEditor opacities(&state, &link, kRenderGroup, "opacity", ReadStored, WriteStored);
    // The ids 1 and 2 are entries of the test's map. Adding 0.5 brings the first to exactly 1.0;
    // the second would be 1.25 and is held at 1.0.
    stored = {{1, 0.5}, {2, 0.75}};
    opacities.targets = {1, 2};
    ASSERT_TRUE(opacities.Refresh(layout));
    EXPECT_EQ(opacities.structure->AddReal("opacity", 0.5), 0);
    ASSERT_TRUE(opacities.Commit(layout));
    EXPECT_EQ(stored[1], 1.0);
    EXPECT_EQ(stored[2], 1.0);
}

// "top start" never falls below the same item's own "bottom start".
class OwnBottoms final : public Lumaret::Implementation::NamedBounds {
public:
    // Keeps a reference to the editor, because the item being handled is known only while the
    // editor runs through its targets.
    explicit OwnBottoms(const TestEditor& editor) : editor_(editor) {}
    bool Integer(const char*, int32_t*) override { return false; }
    bool Real(const char* key, double* out) override {
        // Only this one name is answered; for any other the false tells the caller that there is
        // no such bound.
        if (std::string(key) != "bottom start") return false;
        *out = bottoms.at(editor_.currentItem);
        return true;
    }
    // Needs an entry for each target, since the lookup throws for an item that has none.
    std::map<uint32_t, double> bottoms;

private:
    const TestEditor& editor_;
};

TEST_F(EditorPattern, ABoundByNameIsTheItemsOwnValueOfTheNamedKey) {
    TestEditor tops(&state, &link, kTwoColourRamp, "top start", ReadStored, WriteStored);
    OwnBottoms bottoms(tops);
    bottoms.bottoms = {{1, 30.0}, {2, 10.0}};
    tops.named = &bottoms;
    stored = {{1, 40.0}, {2, 60.0}};
    tops.targets = {1, 2};
    ASSERT_TRUE(tops.Refresh(layout));
    // Item 1 would go from 40 to 20 and is raised to its bottom of 30. Item 2 goes from 60 to 40,
    // well above its own bottom of 10. A single bound for both items would show up here: the
    // stored results depend on each item's own entry.
    EXPECT_EQ(tops.structure->AddReal("top start", -20.0), 0);
    ASSERT_TRUE(tops.Commit(layout));
    EXPECT_EQ(stored[1], 30.0) << "20 under its bottom start of 30";
    EXPECT_EQ(stored[2], 40.0);
}

TEST_F(EditorPattern, TheBallLocksTheEditingStatesLock) {
    TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
    auto& stateWrite = static_cast<Lumaret::ThreadSafetyWrite&>(state);
    auto& ballWrite = static_cast<Lumaret::ThreadSafetyWrite&>(*editor.ball);
    const Lumaret::LockToken held = stateWrite.Lock();
    ASSERT_NE(held, 0u);
    // The lock can be taken again by the thread that has it; otherwise this refresh would wait for
    // itself.
    EXPECT_TRUE(editor.Refresh(layout)) << "the state's thread takes the lock again";
    std::atomic<bool> refused{false}, refreshed{false};
    std::promise<void> tried;
    std::thread other([&] {
        // TryLock answers 0 instead of waiting when the lock is not to be had, so the refusal can
        // be recorded while the main thread still holds the state's lock.
        refused = ballWrite.TryLock() == 0;
        // Signals after the refused attempt and before the refresh. Signalling after the refresh
        // would hang the test, as the main thread waits for this before it unlocks.
        tried.set_value();
        refreshed = editor.Refresh(layout); // waits for the state's lock
    });
    tried.get_future().wait();
    EXPECT_TRUE(refused.load()) << "another thread is refused the ball's lock while the state holds it";
    // The other thread cannot finish its refresh while this one holds the state's lock.
    EXPECT_FALSE(refreshed.load());
    // The unlock takes the token that Lock returned.
    stateWrite.Unlock(held);
    // The join comes before the last check, so the refresh has finished and its result is stored,
    // and the thread no longer uses the locals it captured by reference.
    other.join();
    EXPECT_TRUE(refreshed.load());
}

// Has the form of a destroy callback; the pointer registered with it is the counter to raise.
void CountCall(void* count) {
    ++*static_cast<int*>(count);
}

// A part joined to an object's destroy list: counts the object's ends.
class EndCount final : public Lumaret::Implementation::HasDestroyCode {
public:
    // The cast to a reference throws if the object has no destroy list. The list keeps a pointer
    // to this part, so the part must live until the object has ended.
    explicit EndCount(Lumaret::ReferenceCount* object) {
        dynamic_cast<Lumaret::Implementation::NoneOfYourBusiness::Destroyable&>(*object).AddDestroyCode(this);
    }
    void DestroyCode() override { ++ends; }
    // A count and not a flag, so that an object ending twice would be noticed.
    int ends = 0;
};

TEST_F(EditorPattern, TheEditorsEndReleasesEnumerationsStructureAndRecordOnce) {
    int callbacks = 0;
    // Declared outside the inner block so that the counters outlive the editor: they are called
    // while it ends and read afterwards.
    std::unique_ptr<EndCount> enumeration, structure;
    {
        TestEditor editor(&state, &link, kTextChainAttributes, "leading", ReadLeading, WriteLeading);
        editor.ball->AddDestroyCallback(&callbacks, CountCall);
        enumeration = std::make_unique<EndCount>(editor.record->kindEnumeration);
        structure = std::make_unique<EndCount>(editor.structure);
        // Nothing may have ended so far; the counts of 1 below then come from the editor's end
        // alone.
        EXPECT_EQ(enumeration->ends + structure->ends + callbacks, 0);
    }
    EXPECT_EQ(callbacks, 1) << "the ball ended once, and the record's free with it";
    EXPECT_EQ(enumeration->ends, 1);
    EXPECT_EQ(structure->ends, 1);
}

} // namespace
