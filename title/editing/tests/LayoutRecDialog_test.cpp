// The property dialog over an editing state: its two keys, the structures it hands out, attaching a
// layout through it, and one change notification per write transaction in which the selection
// changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/editing/LayoutRecState.h"
#include "title/framework/EditorPreferences.h"
#include "title/framework/FrameworkStructures.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRecDialog.h"
#include "title/layout/tests/LayoutTesting.h"

namespace {

using Lumaret::Implementation::LayoutRecState;
using Lumaret::Implementation::WriteLock;

// Tests a property dialog built over an editing state, with a layout attached through the dialog
// and selections made directly on the state. The dialog holds a reference to its state, which the
// tests follow by reading the count as structures are handed out and released. Selection changes
// are gathered while a write lock is held and reported to the listener when it is released. The
// listener records the dialog it was called with, so one list shows both how often it was called
// and by whom.
class CountingListener final : public Lumaret::UIDialogChangeListener {
public:
    int32_t DialogChanged(Lumaret::UIDialog* dialog) override {
        dialogs.push_back(dialog);
        return 0;
    }
    std::vector<Lumaret::UIDialog*> dialogs;
};

// Counts one reference of a counted object the way its owner sees it.
int32_t Count(Lumaret::ReferenceCount* object) {
    return object->GetReferenceCount();
}

class PropertyDialog : public layout_tests::StartedLibrary {
protected:
    static void SetUpTestSuite() {
        GetLumaretEnvironment(); // the registries, which the preferences are built over
        Lumaret::Implementation::RegisterFrameworkStructures();
    }
    void SetUp() override {
        StartedLibrary::SetUp();
        // The dialog needs the state, so the state comes first. A failed ASSERT leaves SetUp at
        // once with the later pointers still null; TearDown runs even then and checks each one
        // before releasing it.
        layout_ = Lumaret::Implementation::CreateLayoutRec(720, 486, 1.0, 0);
        ASSERT_NE(layout_, nullptr);
        state_ = Lumaret::Implementation::CreateLayoutRecState();
        ASSERT_NE(state_, nullptr);
        dialog_ = Lumaret::Implementation::CreateLayoutRecDialog(state_);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        // Released before the state, which the dialog still refers to. It is null here when a test
        // has already given up the last reference itself.
        if (dialog_ != nullptr) dialog_->Release();
        if (state_ != nullptr) StateCount()->Release();
        if (layout_ != nullptr) layout_->Release();
        StartedLibrary::TearDown();
    }
    Lumaret::ReferenceCount* StateCount() { return static_cast<Lumaret::ReferenceCount*>(state_); }
    Lumaret::ThreadSafety* DialogLock() { return static_cast<Lumaret::ThreadSafety*>(dialog_); }
    // Two graphic objects of the layout.
    std::vector<uint16_t> TwoObjects() {
        const LDLayout doc = layout_->GetLayoutRec();
        return {layout_tests::AddRectangle(doc, 10, 10, 20, 20),
                layout_tests::AddRectangle(doc, 50, 50, 20, 20)};
    }

    Lumaret::Implementation::LayoutRecInterface* layout_ = nullptr;
    LayoutRecState* state_ = nullptr;
    Lumaret::UIDialog* dialog_ = nullptr;
    // As a member of the fixture it is destroyed only after TearDown has released the dialog, so a
    // late call would still find it alive.
    CountingListener listener_; // outlives the dialog
};

TEST_F(PropertyDialog, TwoStructureKeysInOrderAndNoTriggers) {
    const struct {
        const char* key;
        // Keys are matched with their case, so "Layout" is unknown. Unknown, empty and null keys
        // all answer -1.
        int32_t type;
    } cases[] = {{"layout", 60}, {"preferences", 60}, {"Layout", -1}, {"", -1}, {nullptr, -1}};
    for (const auto& c : cases) EXPECT_EQ(dialog_->GetType(c.key), c.type) << (c.key ? c.key : "(null)");
    EXPECT_EQ(structure_testing::KeyNames(dialog_), (std::vector<std::string>{"layout", "preferences"}));
    // A known key that cannot be triggered gives 130, while a key the dialog does not have gives
    // 100.
    EXPECT_EQ(dialog_->Trigger("layout"), 130);
    EXPECT_EQ(dialog_->Trigger("preferences"), 130);
    EXPECT_EQ(dialog_->Trigger("actions"), 100);
    int32_t type = 0;
    EXPECT_FALSE(dialog_->GetStructureType(&type));
    EXPECT_EQ(static_cast<Lumaret::Observation::Structure::Observable*>(dialog_)->AddObserver(1, 2, 3), 0);
}

TEST_F(PropertyDialog, HandsOutTheStatesPropertyRootAndThePreferencesWithOneReference) {
    EXPECT_EQ(Count(StateCount()), 2); // the creator's and the dialog's
    // The property root has no count of its own: a reference to it shows up on the state, which
    // goes from 2 to 3. The read-only getter returns the same object but adds another reference,
    // making 4, so each result needs its own Release to get back to 2.
    Lumaret::Structure* const layout = dialog_->GetDialogLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout, state_->GetLayoutStructure());
    EXPECT_EQ(Count(StateCount()), 3) << "the root counts with its state";
    Lumaret::ReadOnlyStructure* const readOnly = dialog_->GetDialogLayoutReadOnly();
    EXPECT_EQ(readOnly, static_cast<Lumaret::ReadOnlyStructure*>(layout));
    EXPECT_EQ(Count(StateCount()), 4);
    readOnly->Release();
    layout->Release();
    EXPECT_EQ(Count(StateCount()), 2);

    Lumaret::Structure* const preferences = dialog_->GetDialogPreferences();
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences, GetPreferencesBall());
    // The preferences object is shared, so its total is not fixed. The count is read after the
    // first getter and only the increase is checked.
    const int32_t held = Count(preferences);
    Lumaret::ReadOnlyStructure* const preferencesReadOnly = dialog_->GetDialogPreferencesReadOnly();
    EXPECT_EQ(preferencesReadOnly, static_cast<Lumaret::ReadOnlyStructure*>(preferences));
    EXPECT_EQ(Count(preferences), held + 1);
    preferencesReadOnly->Release();
    preferences->Release();
}

TEST_F(PropertyDialog, AttachLayoutPassesTheLayoutObjectOrNullToTheState) {
    EXPECT_EQ(dialog_->AttachLayout(layout_), 0);
    EXPECT_EQ(state_->GetLayoutRecInterface(), layout_);
    EXPECT_EQ(dialog_->AttachLayout(nullptr), 0);
    EXPECT_EQ(state_->GetLayoutRecInterface(), nullptr);
    // A layout of some other kind is no layout object: the state is detached all the same.
    class ForeignLayout final : public Lumaret::Layout,
                                public Lumaret::Implementation::ReferenceCount,
                                public Lumaret::Implementation::NotThreadSafe {
    public:
        int32_t AttachOwner(Lumaret::LayoutOwner*) override { return -1; }
        int32_t GetLayoutKind() override { return 0; }
        int32_t GetWidth() override { return 0; }
        int32_t GetHeight() override { return 0; }
        int32_t GetTotalWidth() override { return 0; }
        int32_t GetTotalHeight() override { return 0; }
        double GetScreenAspect() override { return 1.0; }
        int32_t SetLayoutKind(int32_t) override { return -1; }
        int32_t ExtendLayout(double, double, double, double, uint32_t) override { return -1; }
        int32_t GetContentWidth() override { return 0; }
        int32_t GetContentHeight() override { return 0; }
        void GetContentExtent(Lumaret::Box*) override {}
    };
    auto* const foreign = new ForeignLayout;
    // The real layout is attached again first. The state was detached just above, so without this
    // step the null at the end would not show that the foreign layout caused it.
    EXPECT_EQ(dialog_->AttachLayout(layout_), 0);
    // The call reports success although the object is not taken up.
    EXPECT_EQ(dialog_->AttachLayout(foreign), 0);
    EXPECT_EQ(state_->GetLayoutRecInterface(), nullptr);
    // Gives back the reference that came with new; the cast names the counting base to release
    // through.
    static_cast<Lumaret::ReferenceCount*>(foreign)->Release();
}

TEST_F(PropertyDialog, OneNotificationPerWriteTransactionWithSelectionChanges) {
    ASSERT_EQ(dialog_->AttachLayout(layout_), 0);
    const std::vector<uint16_t> ids = TwoObjects();
    EXPECT_EQ(dialog_->SetChangeListener(&listener_), 0);
    // Counting starts here, whatever setting the listener may have reported.
    listener_.dialogs.clear();
    {
        // The inner block sets the length of the transaction: the lock's destructor ends it, and
        // that is when the listener is called.
        const WriteLock lock(DialogLock());
        ASSERT_TRUE(lock.IsLocked());
        ASSERT_TRUE(state_->SelectObject(ids[0]));
        state_->Validate();
        ASSERT_TRUE(state_->SelectObject(ids[1]));
        state_->Validate();
        EXPECT_TRUE(listener_.dialogs.empty()) << "not before the lock is released";
    }
    // Two selections under one lock give a single entry, and that entry is this dialog.
    EXPECT_EQ(listener_.dialogs, (std::vector<Lumaret::UIDialog*>{dialog_}));
    {
        const WriteLock lock(DialogLock()); // no selection change: nothing
    }
    EXPECT_EQ(listener_.dialogs.size(), 1u);

    // Without a listener the change is forgotten, so that a listener set later does not hear of it.
    EXPECT_EQ(dialog_->SetChangeListener(nullptr), 0);
    {
        // This change happens while no listener is set. If it were kept as pending, the empty
        // transaction below would deliver it and the count would rise to 2.
        const WriteLock lock(DialogLock());
        ASSERT_TRUE(state_->SelectObject(ids[0]));
        state_->Validate();
    }
    EXPECT_EQ(dialog_->SetChangeListener(&listener_), 0);
    { const WriteLock lock(DialogLock()); }
    EXPECT_EQ(listener_.dialogs.size(), 1u);
}

TEST_F(PropertyDialog, AfterTheLastReleaseTheStateNeverCallsTheDialog) {
    ASSERT_EQ(dialog_->AttachLayout(layout_), 0);
    const std::vector<uint16_t> ids = TwoObjects();
    dialog_->SetChangeListener(&listener_);
    EXPECT_EQ(Count(StateCount()), 2);
    // False is the answer for the last reference. The dialog gives up its hold on the state at the
    // same time, so the state's count drops from 2 to 1.
    EXPECT_FALSE(dialog_->Release());
    // Keeps TearDown from releasing the dialog a second time.
    dialog_ = nullptr;
    EXPECT_EQ(Count(StateCount()), 1);
    listener_.dialogs.clear();
    {
        // The lock is taken through the state, as the dialog is gone. The same kind of transaction
        // would have called the listener while the dialog existed.
        const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(state_));
        ASSERT_TRUE(state_->SelectObject(ids[1]));
        state_->Validate();
    }
    EXPECT_TRUE(listener_.dialogs.empty());
}

TEST_F(PropertyDialog, PassesTheSelectionStateThroughToTheState) {
    ASSERT_EQ(dialog_->AttachLayout(layout_), 0);
    const std::vector<uint16_t> ids = TwoObjects();
    ASSERT_TRUE(state_->SelectObject(ids[1]));
    uint32_t fromDialog = 0, fromState = 0;
    ASSERT_EQ(dialog_->GetSelectionStateSize(&fromDialog), 0);
    // The two sizes are compared with each other and not with a number, so the test does not
    // depend on how the selection is stored.
    ASSERT_EQ(state_->GetSelectionStateSize(&fromState), 0);
    EXPECT_EQ(fromDialog, fromState);
    // Pasting with null arguments is refused with -30.
    EXPECT_EQ(dialog_->PasteFrom(nullptr, nullptr, 0, 0, nullptr), -30);
    // A dialog cannot exist without a state, so the factory answers null.
    EXPECT_EQ(Lumaret::Implementation::CreateLayoutRecDialog(nullptr), nullptr);
}

} // namespace
