// Change scopes: what the outermost scope delivers and in which order, the change sets, hooks and
// listeners, and a hook that changes the layout again while it is told of a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/document/model/ObjectMap.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using document_test::CallLog;
using document_test::CollectVisitor;
using document_test::LogListener;
using restrel::ChangeRecord;
using restrel::HookRecord;
using restrel::LayoutRecord;

using Lines = std::vector<std::string>;

// The tests here drive the change notifications of one layout: recorded object changes and noted
// style or extent changes fill the layout's change sets, and open scopes hold back what the hooks
// and listeners are told. The fixture installs a change hook and a style hook that write to one
// CallLog, and tests add LogListeners on the same log, so the order of delivery across all
// receivers can be compared as one list of lines. Change sets are read separately through
// CollectVisitor, because they fill even where nothing is delivered. Tests with their own hook
// install it over the fixture's.
ChangeRecord Record(uint16_t id) {
    ChangeRecord record;
    record.objectId = id;
    record.objectKey = id;
    return record;
}

class ChangeScopesTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = NewLayout();
        ASSERT_NE(layout_, nullptr);
        // Both sets are emptied after the layout is created, so a test finds only the changes it
        // makes itself.
        LDClearChangedObjects(layout_);
        LDClearChangedStyles(layout_);
        change_ = {reinterpret_cast<void*>(&document_test::LogChange), &log_};
        style_ = {reinterpret_cast<void*>(&document_test::LogStyle), &log_};
        // The layout keeps the address of the hook record, not a copy, so change_ and style_ are
        // members that live as long as the test.
        LDSetChangeCallbacks(layout_, &change_);
        LDSetStyleChangedHook(layout_, &style_);
    }
    LDLayout layout_ = nullptr;
    CallLog log_;
    HookRecord change_, style_;
};

TEST_F(ChangeScopesTest, TheOutermostScopeDeliversQueueThenListenersThenRecords) {
    // Both listeners share the log and differ only by name, which shows that they are told in the
    // order they were added.
    LogListener first(log_, "first"), second(log_, "second");
    LDAddChangeListener(layout_, &first);
    LDAddChangeListener(layout_, &second);
    {
        restrel::ChangeScopes outer(*layout_);
        {
            restrel::ChangeScopes inner(*layout_);
            restrel::RecordObjectChange(*layout_, Record(5));
            restrel::NoteStyleChange(*layout_, 4200, 1);
        }
        EXPECT_TRUE(log_.lines.empty()); // a nested scope delivers nothing
        restrel::RecordObjectChange(*layout_, Record(3));
        restrel::RecordObjectChange(*layout_, Record(5));
        // Id 0 gives a hook line at the end but no listener line and no entry in the object set.
        restrel::RecordObjectChange(*layout_, Record(0));
        restrel::NoteStyleChange(*layout_, 4201, 2);
        restrel::NoteStyleChange(*layout_, 4200, 1); // never merged
        restrel::NoteStyleChange(*layout_, 0, 1);    // id 0 reaches no style hook
    }
    // Styles come first, in the order noted. Listeners follow by ascending id, once for each id:
    // 5, 3, 5 was recorded, 3 and 5 are told. The change hook comes last and gets each record in
    // recording order, repeats and id 0 included.
    EXPECT_EQ(log_.lines, (Lines{"style 4200 1", "style 4201 2", "style 4200 1", "first 3", "second 3",
                                 "first 5", "second 5", "change 5 kind 0", "change 3 kind 0",
                                 "change 5 kind 0", "change 0 kind 0"}));
    CollectVisitor objects;
    LDVisitChangedObjects(layout_, &objects);
    EXPECT_EQ(objects.entries,
              (std::vector<std::pair<uint32_t, uint32_t>>{{3, 0xFFFFFFFF}, {5, 0xFFFFFFFF}}));
    // Closing the outermost scope leaves neither batch nor queue behind, so the next scope starts
    // with empty ones.
    EXPECT_EQ(layout_->state->objectBatch, nullptr);
    EXPECT_EQ(layout_->state->notificationQueue, nullptr);
}

TEST_F(ChangeScopesTest, ChangeSetsFillWithoutHooksAndVisitsDoNotEmptyThem) {
    LDSetChangeCallbacks(layout_, nullptr);
    LDSetStyleChangedHook(layout_, nullptr);
    restrel::RecordObjectChange(*layout_, Record(9)); // no scope open
    restrel::NoteStyleChange(*layout_, 4300, 8);
    restrel::NoteStyleChange(*layout_, 4300, 2);
    restrel::NoteExtentChange(*layout_);
    // The second pass must see the same entries as the first; a visit that emptied a set would
    // fail it.
    for (int visit = 0; visit < 2; ++visit) {
        CollectVisitor objects, keys, styles, extents;
        LDVisitChangedObjects(layout_, &objects);
        LDVisitChangedObjectKeys(layout_, &keys);
        LDVisitChangedStyles(layout_, &styles);
        LDVisitChangedExtents(layout_, &extents);
        // The entry {0, 2} comes from NoteExtentChange, which marks the object set as well as the
        // extent set.
        EXPECT_EQ(objects.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}, {9, 0xFFFFFFFF}}));
        EXPECT_EQ(keys.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{9, 1}}));
        // Two notes for one style share an entry and their flags are combined: 8 and 2 give 10.
        EXPECT_EQ(styles.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{4300, 10}}));
        EXPECT_EQ(extents.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 2}}));
    }
    LDClearChangedObjects(layout_);
    CollectVisitor after;
    LDVisitChangedObjects(layout_, &after);
    EXPECT_TRUE(after.entries.empty());
    EXPECT_TRUE(log_.lines.empty());
}

TEST_F(ChangeScopesTest, ANotificationWithNoOpenQueueIsLost) {
    restrel::NoteStyleChange(*layout_, 4400, 1);
    EXPECT_TRUE(log_.lines.empty());
    { restrel::NotificationScope scope(*layout_); }
    EXPECT_TRUE(log_.lines.empty());
    // The change set still holds the style, so only the notification is lost and not the change.
    CollectVisitor styles;
    LDVisitChangedStyles(layout_, &styles);
    EXPECT_EQ(styles.entries, (std::vector<std::pair<uint32_t, uint32_t>>{{4400, 1}}));
}

TEST_F(ChangeScopesTest, AWholeLayoutRecordReachesOnlyTheHook) {
    LogListener listener(log_);
    LDAddChangeListener(layout_, &listener);
    {
        restrel::ObjectBatchScope batch(*layout_);
        restrel::RecordObjectChange(*layout_, Record(0));
    }
    EXPECT_EQ(log_.lines, (Lines{"change 0 kind 0"}));
    CollectVisitor objects;
    LDVisitChangedObjects(layout_, &objects);
    EXPECT_TRUE(objects.entries.empty());
}

TEST_F(ChangeScopesTest, HooksAreReplacedAndListenersRemovedOnce) {
    HookRecord other{};
    // Setting a hook returns the one it replaces, which lets a caller put the earlier hook back.
    EXPECT_EQ(LDSetChangeCallbacks(layout_, &other), &change_);
    EXPECT_EQ(LDSetChangeCallbacks(layout_, &change_), &other);
    LogListener listener(log_);
    LDAddChangeListener(layout_, &listener);
    // A listener added twice is registered twice, and each removal takes away one registration, so
    // one is left for the record below.
    LDAddChangeListener(layout_, &listener);
    LDRemoveChangeListener(layout_, &listener);
    {
        restrel::ObjectBatchScope batch(*layout_);
        restrel::RecordObjectChange(*layout_, Record(2));
    }
    EXPECT_EQ(log_.lines, (Lines{"listener 2", "change 2 kind 0"}));
    LDRemoveChangeListener(layout_, &listener);
    LDRemoveChangeListener(layout_, &listener); // absent: nothing
    EXPECT_TRUE(layout_->listeners.empty());
}

// A change hook that changes the same layout again: its change goes through scopes of its own and is
// delivered at once, to the listeners too, instead of being appended to the batch being walked.
struct Reentry {
    CallLog* log;
    // Set before the nested change is made; otherwise the hook call for record 9 would record
    // another 9 without end.
    bool done = false;
};

void ChangeAgain(LayoutRecord* layout, const ChangeRecord* record, void* context) {
    auto* reentry = static_cast<Reentry*>(context);
    reentry->log->lines.push_back("change " + std::to_string(record->objectId));
    if (reentry->done) return;
    reentry->done = true;
    restrel::ChangeScopes scopes(*layout);
    restrel::RecordObjectChange(*layout, Record(9));
}

TEST_F(ChangeScopesTest, AHookThatChangesTheLayoutGetsFreshScopes) {
    Reentry reentry{&log_};
    HookRecord hook{reinterpret_cast<void*>(&ChangeAgain), &reentry};
    LDSetChangeCallbacks(layout_, &hook);
    LogListener listener(log_);
    LDAddChangeListener(layout_, &listener);
    {
        restrel::ChangeScopes scopes(*layout_);
        restrel::RecordObjectChange(*layout_, Record(4));
        restrel::RecordObjectChange(*layout_, Record(6));
    }
    // The listeners hear of 4 and 6 before the hook runs at all. The hook call for 4 then records
    // 9, whose own scopes close inside that call, so listener and hook get 9 before the outer walk
    // goes on to 6.
    EXPECT_EQ(log_.lines,
              (Lines{"listener 4", "listener 6", "change 4", "listener 9", "change 9", "change 6"}));
}

} // namespace
