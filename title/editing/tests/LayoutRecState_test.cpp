// The editing state over a real layout object: its property root, the attachment to a layout and the
// observers it keeps there, the shared lock, its listeners, "current object", and the collection of a
// transaction's changes with their flush.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "title/editing/LayoutActions.h"
#include "title/editing/LayoutRecState.h"
#include "title/editing/editors/BackgroundEditor.h"
#include "title/editing/tests/SelectionTesting.h"
#include "title/framework/DeferredTasks.h"
#include "title/framework/FrameworkStructures.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"
#include "title/layout/RenderQueueEntry.h"
#include "title/layout/tests/LayoutTestSupport.h"
#include "title/layout/tests/SurfaceDoubles.h"

namespace selection_tests {
namespace {

using Lumaret::Implementation::CreateLayoutRecState;
using Lumaret::Implementation::LayoutStateChangeObserver;
using Lumaret::Implementation::NamePath;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

// What a listener heard, in order.
class RecordingListener final : public LayoutStateChangeObserver {
public:
    // The layout reports its changed objects after every write transaction, mostly none: only
    // reports that name objects are written down.
    void ObjectsChanged(const uint16_t* first, const uint16_t* end) override {
        // An empty range is dropped here so that tests can compare the whole call list exactly.
        // Otherwise each write transaction would add a bare "objects" to vectors such as {"lists",
        // "settings", "selection"}.
        if (first == end) return;
        std::string text = "objects";
        // The range is half open, with end one past the last id. Ids 3 and 4 give the single entry
        // "objects 3 4".
        for (const uint16_t* id = first; id != end; ++id) text += " " + std::to_string(*id);
        calls.push_back(text);
    }
    void ListsChanged() override { calls.push_back("lists"); }
    void SettingsChanged() override { calls.push_back("settings"); }
    void SelectionChanged() override { calls.push_back("selection"); }
    void HighlightChanged() override { calls.push_back("highlight"); }
    std::vector<std::string> calls;
};

// A state whose attribute editors' refreshes are written down (the base bodies still run).
class RecordingState final : public LayoutRecStateImpl {
public:
    // Each override logs before it runs the base body, so the log shows the order in which the
    // steps were entered. Tests that call a refresh with the TextAttributesState:: prefix bypass
    // these overrides and write nothing to the log.
    void CommitEditors() override {
        log.push_back("commit");
        TextAttributesState::CommitEditors();
    }
    void RefreshTabs() override {
        log.push_back("lists");
        TextAttributesState::RefreshTabs();
    }
    void RefreshBackgroundIfCurrent(uint32_t shader) override {
        log.push_back("shader " + std::to_string(shader));
        TextAttributesState::RefreshBackgroundIfCurrent(shader);
    }
    void RefreshActionAreas() override {
        log.push_back("settings");
        TextAttributesState::RefreshActionAreas();
    }
    void RefreshTextSpecification(const std::vector<uint32_t>& ids) override {
        log.push_back("text descriptions" + Ids(ids));
        TextAttributesState::RefreshTextSpecification(ids);
    }
    void RefreshStyleData(const std::vector<uint32_t>& ids) override {
        log.push_back("styles" + Ids(ids));
        TextAttributesState::RefreshStyleData(ids);
    }
    std::vector<std::string> log;

private:
    // Every id brings its own leading space, so the result can be appended directly to a step
    // name. Ids {2, 9} turn "text descriptions" into "text descriptions 2 9", and an empty list
    // leaves the name as it is.
    static std::string Ids(const std::vector<uint32_t>& ids) {
        std::string text;
        for (const uint32_t id : ids) text += " " + std::to_string(id);
        return text;
    }
};

// The implicit conversion selects the key reading interface of the structure, through which the
// tests call GetEnumeration and GetStructure. No reference is taken, so the result is good only as
// long as the caller's structure.
Lumaret::KeyAccess::Read::HighLevelTypes* Read(Lumaret::Structure* structure) {
    return structure;
}

// Returns once every deferred task queued before the call has run.
void RunQueuedTasks() {
    // The latch lives on this stack frame and the queued task gets only its address. The function
    // must therefore not return before Wait has seen the latch opened.
    layout_tests::Latch done;
    Lumaret::Implementation::GetDeferredTaskManager()->Queue(
        [](void* latch) { static_cast<layout_tests::Latch*>(latch)->Open(); }, &done);
    done.Wait();
}

// Each test gets a fresh state with one reference and no layout attached. Tests that need layout
// events call SetEditedLayout(layout_) themselves. The layout and its document come from
// SelectionFixture, so the state is released before that fixture is torn down.
class EditingState : public SelectionFixture {
protected:
    // Runs once for the suite, before the first state is made, because SetUp already builds a
    // property root from the registered structures.
    static void SetUpTestSuite() {
        GetLumaretEnvironment(); // the registries' sources
        Lumaret::Implementation::RegisterFrameworkStructures();
    }
    void SetUp() override {
        SelectionFixture::SetUp();
        // The new state starts with one reference, owned by the fixture and given back in
        // TearDown. Tests that compare reference counts start from this 1.
        state_ = new RecordingState;
        ASSERT_TRUE(state_->InitialiseState());
    }
    void TearDown() override {
        RunQueuedTasks(); // deliveries hold the property root, and with it the state
        // The pointer is still null if set-up ended before a state was made. A test that takes
        // further references has to give them back itself, or this would not be the last release.
        if (state_ != nullptr) Count(state_)->Release();
        RunQueuedTasks(); // render entries end on the task worker
        SelectionFixture::TearDown();
    }
    static Lumaret::ReferenceCount* Count(LayoutRecStateImpl* state) {
        return static_cast<Lumaret::ReferenceCount*>(state);
    }
    // After attachment this is the same lock as the layout's, so holding it also keeps a layout
    // transaction open. Several tests use that to look at collected changes before they are
    // flushed.
    Lumaret::ThreadSafety* StateLock() { return static_cast<Lumaret::ThreadSafety*>(state_); }
    // Event needs the implementation type because it calls NotifyEvent on it.
    LayoutRecImpl* Layout() { return dynamic_cast<LayoutRecImpl*>(layout_); }
    // Sends one change record through the layout's event listeners.
    void Event(uint16_t kind, uint16_t value) {
        // The kind picks the set that is filled and the value names the entry: 1 lists, 2 shader,
        // 3 setting, 5 text description, 6 style. Without an outer lock the transaction ends
        // within the call. Under a WriteLock the changes stay collected until the lock is
        // released. A failed assertion here leaves only this helper, and the calling test goes on.
        Lumaret::LayoutEvent event;
        event.kind = kind;
        event.value = value;
        ASSERT_TRUE(Layout()->NotifyEvent(&event));
    }
    int32_t CurrentObject() {
        // -1 stands both for a missing enumeration and for a failed GetIndex. The valid answers
        // are 0 for text, 1 for graphics and 2 for text and graphics, as the cases of the
        // selection test show.
        int32_t index = -1;
        Lumaret::Enumeration* const current = state_->PropertyRecord().currentObject;
        if (current == nullptr || current->GetIndex(&index) != 0) return -1;
        return index;
    }

    RecordingState* state_ = nullptr;
    RecordingListener listener_; // outlives the state's last release in TearDown
};

// Pins the public shape of the property root: key names, their order, the type of each key, and
// how references taken from the root count on the state.
TEST_F(EditingState, PropertyRootHasElevenKeysInTableOrder) {
    Lumaret::Structure* const root = state_->GetLayoutStructure();
    ASSERT_NE(root, nullptr);
    int32_t type = 0;
    EXPECT_TRUE(root->GetStructureType(&type));
    EXPECT_EQ(type, 65537);
    const std::vector<std::string> keys = {"text attributes",
                                           "graphics attributes",
                                           "text and graphics attributes",
                                           "current object",
                                           "background",
                                           "action areas",
                                           "actions",
                                           "control point attributes",
                                           "default attributes",
                                           "multiple object position",
                                           "layout properties"};
    // Comparing whole vectors checks the order and the number of keys as well as their names, so a
    // key added, removed or moved in the table has to be changed here too.
    EXPECT_EQ(structure_testing::KeyNames(root), keys);
    for (const std::string& key : keys)
        EXPECT_EQ(root->GetType(key.c_str()), key == "current object" ? 90 : 60) << key;

    // "current object" is the enumeration 85546 over the three attribute groups.
    Lumaret::Enumeration* current = nullptr;
    // GetEnumeration answers 0 on success and hands out a reference that the test must release.
    ASSERT_EQ(Read(root)->GetEnumeration("current object", &current), 0);
    int32_t id = 0;
    EXPECT_TRUE(current->GetID(&id));
    EXPECT_EQ(id, 85546);
    EXPECT_EQ(current->GetCount(), 3);
    // This reference goes back before the state's count is read. The 2 expected below is then
    // exactly the fixture's reference plus the one that came with "text attributes".
    static_cast<Lumaret::ReferenceCount*>(current)->Release();
    // A structure of the root carries one reference of the state.
    Lumaret::Structure* text = nullptr;
    ASSERT_EQ(Read(root)->GetStructure("text attributes", &text), 0);
    // The root hands out the very object kept in the property record, not a second accessor for
    // the same key.
    EXPECT_EQ(text, state_->PropertyRecord().textAttributes);
    EXPECT_EQ(Count(state_)->GetReferenceCount(), 2);
    text->Release();
    EXPECT_EQ(Count(state_)->GetReferenceCount(), 1);
    // "actions" is the root of the state's catalogue of named actions.
    Lumaret::Structure* actions = nullptr;
    ASSERT_EQ(Read(root)->GetStructure("actions", &actions), 0);
    int32_t actionsType = 0;
    EXPECT_TRUE(actions->GetStructureType(&actionsType));
    EXPECT_EQ(actionsType, 95536);
    actions->Release();
}

// A catalogue of actions made by the installed maker: its structure is "actions" of the property root,
// and the state deletes it at its end.
class TestCatalogue final : public Lumaret::Implementation::LayoutActions {
public:
    // The structure is created as a child of the state and is given the one-byte range from &byte_
    // to &byte_ + 1. That range lies inside this object, so the catalogue has to live as long as
    // its structure may read it.
    explicit TestCatalogue(Lumaret::Implementation::LayoutRecState* state)
        : structure_(Lumaret::Implementation::UA_Details::ChildUniversalKeyAccessor::Create(
              state, state, &byte_, &byte_ + 1, nullptr, nullptr, -1, nullptr, nullptr)) {}
    ~TestCatalogue() override {
        // The destructor body runs before the members end, so byte_ still exists while the
        // structure is released. The static counter is what the test can still read once the
        // object is gone.
        Lumaret::ReleaseReference(structure_);
        ++destroyed;
    }
    Lumaret::Structure* GetActions() override { return structure_; }
    static int destroyed;

private:
    // Declared before structure_ because members are initialised in declaration order, and the
    // constructor passes the address of this byte to Create.
    uint8_t byte_ = 0;
    Lumaret::Structure* structure_;
};
int TestCatalogue::destroyed = 0;

TEST_F(EditingState, TheInstalledCatalogueGivesTheActionsStructure) {
    using Lumaret::Implementation::SetLayoutActionsMaker;
    // The call returns the maker installed so far, which the test keeps in order to put it back.
    // The lambda captures nothing and can therefore be converted to a plain function pointer.
    const Lumaret::Implementation::LayoutActionsMaker catalogue = SetLayoutActionsMaker(
        [](Lumaret::Implementation::LayoutRecState* state) -> Lumaret::Implementation::LayoutActions* {
            return new TestCatalogue(state);
        });
    EXPECT_EQ(catalogue, &CreateLayoutActions) << "the catalogue of named actions is the first maker";
    TestCatalogue::destroyed = 0;
    Lumaret::Implementation::LayoutRecState* const made = CreateLayoutRecState();
    // The maker is shared by all states, so the earlier one is restored straight after the
    // creation and before any assertion can leave the test. Later tests would otherwise get
    // TestCatalogue.
    SetLayoutActionsMaker(catalogue);
    ASSERT_NE(made, nullptr);
    Lumaret::Structure* actions = nullptr;
    ASSERT_EQ(Read(made->GetLayoutStructure())->GetStructure("actions", &actions), 0);
    EXPECT_EQ(actions, dynamic_cast<LayoutRecStateImpl*>(made)->PropertyRecord().actions);
    // A structure taken from the root keeps a reference of the state, so it must go back before
    // the release below can be the last one.
    actions->Release();
    // Release answers false when it gives back the last reference. The counter then reaches 1,
    // which shows that the state deleted its catalogue exactly once.
    EXPECT_FALSE(static_cast<Lumaret::ReferenceCount*>(made)->Release());
    EXPECT_EQ(TestCatalogue::destroyed, 1);
}

// The observation master exists from creation on, so observers can be registered before a layout
// is attached. Both layout getters answer null until then.
TEST_F(EditingState, CreatedStateHoldsOneReferenceAndNoLayout) {
    Lumaret::Implementation::LayoutRecState* const made = CreateLayoutRecState();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Lumaret::ReferenceCount*>(made)->GetReferenceCount(), 1);
    EXPECT_EQ(made->GetLayoutRecInterface(), nullptr);
    EXPECT_EQ(made->GetLayoutRec(), nullptr);
    EXPECT_NE(made->GetObservationMaster(), nullptr);
    EXPECT_FALSE(static_cast<Lumaret::ReferenceCount*>(made)->Release());
}

TEST_F(EditingState, AttachingTheSameLayoutAgainRegistersNothingTwice) {
    // The baseline of 1 is the fixture's own reference. Attaching adds one for the state, which
    // makes 2.
    EXPECT_EQ(layout_->GetReferenceCount(), 1);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    EXPECT_EQ(layout_->GetReferenceCount(), 2);
    EXPECT_EQ(state_->GetLayoutRecInterface(), layout_);
    EXPECT_EQ(state_->GetLayoutRec(), doc_);
    const auto first = state_->Registrations();
    // A registration id of 0 means not registered, as the detaching test shows. Four nonzero ids
    // mean that all four observers are in place on the layout.
    EXPECT_NE(first.structure, 0);
    EXPECT_NE(first.flush, 0);
    EXPECT_NE(first.render, 0);
    EXPECT_NE(first.objects, 0);

    // Attaching the same layout again succeeds and changes nothing. If the state took the layout
    // anew without letting go of the old one, the count would be 3 and the ids would differ.
    EXPECT_TRUE(state_->SetEditedLayout(layout_));
    const auto again = state_->Registrations();
    EXPECT_EQ(again.structure, first.structure);
    EXPECT_EQ(again.flush, first.flush);
    EXPECT_EQ(layout_->GetReferenceCount(), 2);
    // One event reaches the state once.
    state_->AddStateListener(&listener_);
    // Whatever was heard before is dropped, so that the list below holds only what the single
    // NotifyChanged causes. An observer registered twice would show up as repeated entries.
    listener_.calls.clear();
    layout_->NotifyChanged();
    // Replaced as a whole: lists and settings, then the selection worked out anew.
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"lists", "settings", "selection"}));
}

TEST_F(EditingState, DetachingReleasesTheLayoutAndItsObserversAndKeepsTheSelection) {
    const uint16_t g = Spline(3);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    ASSERT_TRUE(state_->SelectObject(g));
    Lumaret::SelectionSnapshot before;
    // The snapshot is the reference value for the whole selection. The assertion that follows
    // makes sure it is not empty, since comparing two empty snapshots would prove little.
    state_->TakeSnapshot(&before);
    ASSERT_EQ(before.graphicObjects, (std::vector<uint16_t>{g}));

    // The listener is added before the detachment, so the empty call list below covers both the
    // detachment itself and the later change of the layout.
    state_->AddStateListener(&listener_);
    EXPECT_TRUE(state_->SetEditedLayout(nullptr));
    EXPECT_EQ(layout_->GetReferenceCount(), 1);
    EXPECT_EQ(state_->GetLayoutRecInterface(), nullptr);
    const auto ids = state_->Registrations();
    EXPECT_EQ(ids.structure, 0);
    EXPECT_EQ(ids.flush, 0);
    EXPECT_EQ(ids.render, 0);
    EXPECT_EQ(ids.objects, 0);
    layout_->NotifyChanged(); // nobody of the state hears it
    EXPECT_TRUE(listener_.calls.empty());
    Lumaret::SelectionSnapshot after;
    state_->TakeSnapshot(&after);
    EXPECT_EQ(after, before);
}

TEST_F(EditingState, AttachedStateAndLayoutShareOneLock) {
    // Tries for the layout's write lock from a second thread. The thread that holds the lock may
    // take it again, as the tests that send events under an outer lock do, so a try from this
    // thread would prove nothing. TryLock returns token 0 when refused instead of waiting, so the
    // helper cannot hang.
    auto writerOnLayout = [this] {
        bool granted = false;
        std::thread other([&] {
            auto* const write = static_cast<Lumaret::ThreadSafetyWrite*>(layout_);
            const Lumaret::LockToken token = write->TryLock();
            granted = token != 0;
            // The token is given back on the thread that obtained it, before that thread ends, so
            // a successful try leaves the layout unlocked.
            if (granted) write->Unlock(token);
        });
        // The join orders the write to granted before the read below, so a plain bool is enough.
        other.join();
        return granted;
    };
    {
        const WriteLock lock(StateLock());
        ASSERT_TRUE(lock.IsLocked());
        EXPECT_TRUE(writerOnLayout()) << "not attached yet: the state's own lock";
    }
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    {
        const WriteLock lock(StateLock());
        ASSERT_TRUE(lock.IsLocked());
        EXPECT_FALSE(writerOnLayout());
    }
    // With the lock of the block above released, the writer gets through again. The refusal
    // therefore came from the held lock and not from a layout that stays locked after attachment.
    EXPECT_TRUE(writerOnLayout());
}

TEST_F(EditingState, ListenerIdsCountUpAndAreNeverReused) {
    RecordingListener a, b, c, d;
    // A null listener is refused with 0 and uses up no id, so the first real listener gets 1.
    EXPECT_EQ(state_->AddStateListener(nullptr), 0);
    EXPECT_EQ(state_->AddStateListener(&a), 1);
    EXPECT_EQ(state_->AddStateListener(&b), 2);
    EXPECT_EQ(state_->AddStateListener(&c), 3);
    state_->RemoveStateListener(2);
    state_->RemoveStateListener(99); // not registered: nothing
    // Id 2 is free by now, yet the next listener gets 4. An id kept by a removed listener can
    // therefore never take off somebody else's registration.
    EXPECT_EQ(state_->AddStateListener(&d), 4);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    layout_->NotifyChanged();
    EXPECT_FALSE(a.calls.empty());
    EXPECT_TRUE(b.calls.empty());
    EXPECT_EQ(c.calls, a.calls);
    EXPECT_EQ(d.calls, a.calls);
    // The four listeners are locals, while the state lives until TearDown and holds their
    // addresses. They have to be taken off before they go out of scope.
    for (const int32_t id : {1, 3, 4}) state_->RemoveStateListener(id);
}

// A change reported by a structure below the root climbs to the state, which marks itself changed,
// and on to the master, whose observer of that structure hears of it once the transaction ended.
TEST_F(EditingState, AChangeBelowTheRootReachesItsObserverAfterTheTransaction) {
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    // The callback must be a plain function pointer and so cannot capture, which is why it writes
    // to statics. They are reset below because statics keep their values if the test runs again in
    // the same process.
    static int32_t heard = 0;
    static uintptr_t context = 0;
    heard = 0;
    Lumaret::Structure* const background = state_->PropertyRecord().background;
    const Lumaret::Implementation::ObserverCallback callback = [](Lumaret::ReadOnlyStructure*, int32_t bits,
                                                                  uintptr_t value) {
        heard |= bits;
        context = value;
    };
    // The mask 12 is 4 + 8 and asks for changes at the structure as well as below it. The 7 is a
    // context value that comes back unchanged to the callback.
    const int32_t id = static_cast<Lumaret::Observation::Structure::Observable*>(background)
                           ->AddObserver(reinterpret_cast<uintptr_t>(callback), 12, 7);
    EXPECT_EQ(id, Lumaret::Implementation::kFirstObserverId);
    {
        const WriteLock lock(StateLock());
        state_->ClearFirst();
        // The report climbs during the call itself. Both flags are read while the lock is still
        // held, because the end of the transaction clears them.
        dynamic_cast<Lumaret::Implementation::ReportBacker*>(background)->ReportValueChange(0);
        EXPECT_TRUE(state_->IsFirstSet());
        EXPECT_TRUE(state_->IsSecondSet());
    }
    RunQueuedTasks();
    // Only bit 4 arrives although the mask also admits 8: the change was reported at the observed
    // structure and not below it.
    EXPECT_EQ(heard, 4);
    EXPECT_EQ(context, 7u);
}

// A listener that takes itself off while the state calls its listeners: the walk goes on, over its
// copy, to the next one.
TEST_F(EditingState, AListenerRemovingItselfDoesNotDerailTheWalk) {
    // State and id are filled in after construction, since the id is known only once the listener
    // has been added.
    class Leaving final : public LayoutStateChangeObserver {
    public:
        void ObjectsChanged(const uint16_t*, const uint16_t*) override {}
        void ListsChanged() override {
            ++calls;
            state->RemoveStateListener(id);
        }
        void SettingsChanged() override {}
        void SelectionChanged() override {}
        void HighlightChanged() override {}
        LayoutRecStateImpl* state = nullptr;
        int32_t id = 0;
        int calls = 0;
    } leaving;
    leaving.state = state_;
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    leaving.id = state_->AddStateListener(&leaving);
    state_->AddStateListener(&listener_);
    listener_.calls.clear();
    // The first event reaches both listeners, and the first of them removes itself during its
    // call. The second event finds only listener_. The result is one call for leaving and two
    // "lists" entries for listener_.
    Event(1, 0);
    Event(1, 0);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"lists", "lists"}));
}

TEST_F(EditingState, ChangeRecordsByKindFillTheirSetsAndOthersAreIgnored) {
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    state_->AddStateListener(&listener_);
    // One event, the number of entries expected in each of the five sets after it, and what the
    // listeners hear at once.
    struct Case {
        uint16_t kind;
        uint16_t value;
        size_t lists, shaders, settings, descriptions, styles;
        std::vector<std::string> heard;
    };
    // Lists and settings are told to listeners when the event arrives, not at the flush, while
    // shaders, text descriptions and styles are only collected. Kind 2 with value 7 gives one
    // shader entry and no call. Kinds 0, 4, 7 and 200 fill no set.
    const std::vector<Case> cases = {
        {1, 0, 1, 0, 0, 0, 0, {"lists"}}, {2, 7, 0, 1, 0, 0, 0, {}},  {3, 2, 0, 0, 1, 0, 0, {"settings"}},
        {4, 5, 0, 0, 0, 0, 0, {}},        {5, 11, 0, 0, 0, 1, 0, {}}, {6, 12, 0, 0, 0, 0, 1, {}},
        {7, 13, 0, 0, 0, 0, 0, {}},       {0, 14, 0, 0, 0, 0, 0, {}}, {200, 15, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        listener_.calls.clear();
        // Under an outer lock the transaction does not end: the sets are seen before the flush.
        const WriteLock lock(StateLock());
        Event(c.kind, c.value);
        EXPECT_EQ(state_->ListsChangedSet().size(), c.lists);
        EXPECT_EQ(state_->ChangedShaders().size(), c.shaders);
        EXPECT_EQ(state_->ChangedSettings().size(), c.settings);
        EXPECT_EQ(state_->ChangedTextDescriptions().size(), c.descriptions);
        EXPECT_EQ(state_->ChangedStyles().size(), c.styles);
        EXPECT_EQ(listener_.calls, c.heard);
        // Empties the sets while the lock is still held, so each case counts from zero.
        state_->FlushChanges();
    }
    // A setting code is a signed 16-bit value.
    const WriteLock lock(StateLock());
    // Read as a signed 16-bit value, 0xFFFF is -1 and not 65535. The set of 32-bit integers must
    // hold the sign-extended value.
    Event(3, 0xFFFF);
    EXPECT_EQ(state_->ChangedSettings(), (std::set<int32_t>{-1}));
}

TEST_F(EditingState, FlushRunsItsStepsInOrderAndEmptiesTheSets) {
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    // An observer of "text attributes" (the tabs' path lies below it) at the master shows that the
    // delivery was scheduled.
    static int backgroundBits = 0;
    // Reset for the same reason as any static written by a callback: its value survives a repeated
    // run of the test.
    backgroundBits = 0;
    // The path element passed to the master is the address of this key string cast to an integer,
    // so the string has to stay in place as long as the observer is registered.
    static const char kBackground[] = "text attributes";
    state_->GetObservationMaster()->AddObserver(
        NamePath{reinterpret_cast<uintptr_t>(kBackground)},
        [](Lumaret::ReadOnlyStructure*, int32_t bits, uintptr_t) { backgroundBits |= bits; }, 12, 0);
    {
        const WriteLock lock(StateLock());
        state_->log.clear();
        // Both flags are set so that the flush begins with "commit". Event records alone do not
        // cause it, as the shader test shows, and the second flag alone causes no refresh at all.
        state_->SetFirst();
        state_->SetSecond();
        // The events are mixed on purpose and some repeat. Shaders arrive as 5, 3, 5 and are
        // refreshed as 3, 5; text descriptions arrive as 9, 2 and are passed on as 2 9. The order
        // of the log thus comes from the flush steps and the sorted sets, not from the order of
        // arrival.
        Event(6, 4);
        Event(5, 9);
        Event(2, 5);
        Event(3, 1);
        Event(5, 2);
        Event(2, 3);
        Event(2, 5);
        Event(1, 0);
        Event(3, 1); // code 1 twice: one entry
        EXPECT_EQ(state_->ChangedSettings().size(), 1u);
    }
    // The outermost unlock ended the transaction: the flush ran once, in its order.
    EXPECT_EQ(state_->log, (std::vector<std::string>{"commit", "lists", "shader 3", "shader 5", "settings",
                                                     "text descriptions 2 9", "styles 4"}));
    // Entries left behind would be refreshed again by the next transaction, so all five sets must
    // be empty afterwards.
    EXPECT_TRUE(state_->ChangedShaders().empty());
    EXPECT_TRUE(state_->ChangedSettings().empty());
    EXPECT_TRUE(state_->ListsChangedSet().empty());
    EXPECT_TRUE(state_->ChangedTextDescriptions().empty());
    EXPECT_TRUE(state_->ChangedStyles().empty());
    EXPECT_FALSE(state_->IsSecondSet());
    RunQueuedTasks();
    // The observer asked for 4 and 8 but gets 8 alone: the refreshed paths lie below "text
    // attributes", and nothing was reported at the key itself.
    EXPECT_EQ(backgroundBits, 8);
}

// Each refresh of the attribute editors reports its property path; observers of the root keys on the
// way hear of it (4: at the key, 8: below it).
TEST_F(EditingState, EachRefreshReportsItsPropertyPath) {
    // Holds pairs of context and bits. The context is the index in keys, so {1, 8} reads as a
    // change below "text and graphics attributes" and {2, 4} as a change at "action areas".
    static std::vector<std::pair<uintptr_t, int32_t>> heard;
    const Lumaret::Implementation::ObserverCallback callback = [](Lumaret::ReadOnlyStructure*, int32_t bits,
                                                                  uintptr_t context) {
        heard.emplace_back(context, bits);
    };
    Lumaret::Implementation::ObservationMaster* const master = state_->GetObservationMaster();
    const char* const keys[] = {"text attributes", "text and graphics attributes", "action areas",
                                "background"};
    // The index doubles as the context of the observer. Changing the order of keys therefore
    // changes the numbers expected in the cases below.
    for (uintptr_t i = 0; i < std::size(keys); ++i)
        ASSERT_NE(master->AddObserver({reinterpret_cast<uintptr_t>(keys[i])}, callback, 12, i), 0);
    struct Case {
        const char* name;
        std::function<void()> refresh;
        std::vector<std::pair<uintptr_t, int32_t>> expected;
    };
    // The qualified calls run the base bodies directly, past the logging overrides. The case
    // "other background" relies on 3 not being the shader id of the current background, because a
    // refresh for any other shader must report nothing.
    const std::vector<Case> cases = {
        {"lists", [&] { state_->TextAttributesState::RefreshTabs(); }, {{0, 8}}},
        {"text descriptions", [&] { state_->TextAttributesState::RefreshTextSpecification({1}); }, {{0, 8}}},
        // No style is a target of the style structures: nothing to refresh, nothing reported.
        {"styles", [&] { state_->TextAttributesState::RefreshStyleData({1}); }, {}},
        {"style data", [&] { state_->ReportStyleDataChanged(); }, {{1, 8}}},
        {"settings", [&] { state_->TextAttributesState::RefreshActionAreas(); }, {{2, 4}}},
        {"other background", [&] { state_->TextAttributesState::RefreshBackgroundIfCurrent(3); }, {}},
        {"background",
         [&] {
             // Asking the background editor for its shader id makes this refresh match, whatever
             // id it starts with.
             state_->TextAttributesState::RefreshBackgroundIfCurrent(state_->Background()->GetShaderId());
         },
         {{3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        c.refresh();
        // Deliver is called directly, so the observers have run when it returns and no deferred
        // tasks need to be waited for.
        master->Deliver(state_->GetLayoutStructure());
        EXPECT_EQ(heard, c.expected);
    }
}

TEST_F(EditingState, AShaderReportedTwiceRefreshesOnce) {
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    {
        const WriteLock lock(StateLock());
        state_->log.clear();
        // Both events fall into one transaction and the set keeps shader 7 once. Without the outer
        // lock each event would end a transaction of its own.
        Event(2, 7);
        Event(2, 7);
    }
    EXPECT_EQ(state_->log, (std::vector<std::string>{"shader 7"}));
}

TEST_F(EditingState, ATransactionWithoutReportsRefreshesNothingButStillSchedulesDelivery) {
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    static int rootBits = 0;
    rootBits = 0;
    Lumaret::Implementation::ObservationMaster* const master = state_->GetObservationMaster();
    // The empty path stands for the root itself, and the mask 4 asks only for changes at that
    // place.
    master->AddObserver(
        {}, [](Lumaret::ReadOnlyStructure*, int32_t bits, uintptr_t) { rootBits |= bits; }, 4, 0);
    {
        const WriteLock lock(StateLock());
        state_->log.clear();
        // Marks the change at the master alone, which touches neither the flags nor the sets of
        // the state. The refresh log can therefore stay empty while the end of the transaction
        // still has something to deliver.
        master->MarkChanged({}); // pending from elsewhere
    }
    EXPECT_TRUE(state_->log.empty());
    RunQueuedTasks();
    EXPECT_EQ(rootBits, 4);
}

TEST_F(EditingState, ValuesChangedAloneRefreshesNothingAndIsCleared) {
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    {
        const WriteLock lock(StateLock());
        state_->log.clear();
        // Only the second flag is set. The end of the transaction must clear it without running an
        // editor refresh, or it would carry over into the next transaction.
        state_->SetSecond();
    }
    EXPECT_TRUE(state_->log.empty());
    EXPECT_FALSE(state_->IsSecondSet());
}

TEST_F(EditingState, TransactionEndAnswersAndClearsTheChangedFlag) {
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    // With the lock held no transaction ends by itself, so the flag changes only through the
    // direct calls below.
    const WriteLock lock(StateLock());
    state_->SetFirst();
    // The answer is the state of the flag before the call, and the call clears it: true the first
    // time, false the second. A null state is answered with false.
    EXPECT_TRUE(LayoutRecStateImpl::OnTransactionEnd(state_));
    EXPECT_FALSE(state_->IsFirstSet());
    EXPECT_FALSE(LayoutRecStateImpl::OnTransactionEnd(state_));
    EXPECT_FALSE(LayoutRecStateImpl::OnTransactionEnd(nullptr));
}

TEST_F(EditingState, AChangeBelowTheRootMarksTheStateChanged) {
    Lumaret::Implementation::ReportPath path;
    const WriteLock lock(StateLock());
    // 0x101 has the low byte 1 and sets only the first flag. 0x100 has the low byte 0 and sets the
    // second one as well.
    state_->ForwardChange(&path, 0x101); // low byte not 0: the changed flag alone
    EXPECT_TRUE(state_->IsFirstSet());
    EXPECT_FALSE(state_->IsSecondSet());
    state_->ClearFirst();
    state_->ForwardChange(&path, 0x100);
    EXPECT_TRUE(state_->IsFirstSet());
    EXPECT_TRUE(state_->IsSecondSet());
}

TEST_F(EditingState, CurrentObjectFollowsTheSelectionAndIsWrittenOnlyWhenItDiffers) {
    const uint16_t a = Text(40, 60, u"Hello");
    const uint16_t g = Spline(3);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    state_->AddStateListener(&listener_);
    // Held for the whole test so that no end of transaction clears the first flag between a
    // selection and the check of what it wrote.
    const WriteLock lock(StateLock());
    struct Case {
        const char* name;
        std::vector<uint16_t> objects;
        int32_t current;
        bool written;
    };
    // A write reports up the property tree, which marks the state changed.
    const std::vector<Case> cases = {
        {"graphics", {g}, 1, true}, {"graphics again", {g}, 1, false}, {"text and graphics", {a, g}, 2, true},
        {"text", {a}, 0, true},     {"text again", {a}, 0, false},     {"nothing", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_->ClearFirst();
        listener_.calls.clear();
        ASSERT_TRUE(state_->SelectObjects(c.objects));
        state_->Validate();
        EXPECT_EQ(CurrentObject(), c.current);
        EXPECT_EQ(state_->IsFirstSet(), c.written);
        // Listeners hear of the selection in every case, even when the index stays the same and
        // nothing is written.
        EXPECT_EQ(listener_.calls, (std::vector<std::string>{"selection"}));
    }
    // Moves the index to 1 first, so that the 0 expected after setting the caret has to come from
    // the caret.
    ASSERT_TRUE(state_->SelectObject(g));
    state_->Validate();
    ASSERT_TRUE(state_->SetCaret(a, 2));
    state_->Validate();
    EXPECT_EQ(CurrentObject(), 0) << "a caret";
}

TEST_F(EditingState, ObjectChangesReachListenersAndTheSelection) {
    const uint16_t g = Spline(3);
    const uint16_t h = Spline(4);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    state_->AddStateListener(&listener_);
    {
        const WriteLock lock(StateLock());
        ASSERT_TRUE(state_->SelectObjects({g, h}));
        state_->Validate();
        // Drops the calls caused by the selection, so the first entry looked at below belongs to
        // the deletion.
        listener_.calls.clear();
        ASSERT_NE(LDDeleteObject(doc_, g), 0);
    }
    // The layout's change set reached the listener, then the selection dropped the deleted object.
    ASSERT_FALSE(listener_.calls.empty());
    // rfind with position 0 matches only at the start, which makes this a prefix test. The ids
    // that follow are left open.
    EXPECT_EQ(listener_.calls.front().rfind("objects", 0), 0u) << listener_.calls.front();
    std::vector<uint16_t> graphics;
    ASSERT_TRUE(state_->GetSelectedGraphicObjects(&graphics));
    // Both objects were selected and only g was deleted, so h must remain selected.
    EXPECT_EQ(graphics, (std::vector<uint16_t>{h}));
}

TEST_F(EditingState, HighlightChangesReachListeners) {
    Spline(3); // selected when the layout is attached
    const uint16_t h = Spline(4);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    state_->AddStateListener(&listener_);
    state_->SetHighlight(h);
    // The same object a second time is no change, so the listener hears a single "highlight".
    state_->SetHighlight(h);
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"highlight"}));
}

// A render entry that notes what the state asks of it (nothing is queued).
class NotingEntry final : public layout_tests::RecordingEntry {
public:
    NotingEntry() : RecordingEntry(nullptr, 0) {}
    void RenderAll() override { Note("render all"); }
    void AddChanges(const Lumaret::ChangedObject* first, const Lumaret::ChangedObject* end) override {
        std::string text = "changes";
        for (const Lumaret::ChangedObject* c = first; c != end; ++c) text += " " + std::to_string(c->id);
        Note(text);
    }
    void MarkLayoutReplaced() override { Note("replaced"); }
    // Static because the maker creates the entry and the state keeps it, so the test has no
    // pointer to ask. It has to be cleared before each step that is checked.
    static std::vector<std::string> noted;

private:
    static void Note(std::string text) { noted.push_back(std::move(text)); }
};
std::vector<std::string> NotingEntry::noted;

// Adds reference counting and a mutex to a plain test double, so one template serves both the
// surface and the display, whose lifetimes are shared between the test and the state.
template <class Interface>
class CountedTarget final : public Interface,
                            public Lumaret::Implementation::ReferenceCount,
                            public Lumaret::Implementation::MutexThreadSafe {};

TEST_F(EditingState, RenderTargetsHearOfTheReplacedLayoutAndOfChangedObjects) {
    const uint16_t g = Spline(3);
    // The maker is shared by the whole process. It is replaced only around AddTarget and restored
    // before the first assertion, so a failure cannot leave later tests with NotingEntry.
    Lumaret::Implementation::SetRenderEntryMaker(
        [](Lumaret::Implementation::HasLayoutRec*, Lumaret::RenderTarget*,
           Lumaret::UIDisplay*) -> QueuedRender* { return new NotingEntry; });
    auto* const surface = new CountedTarget<layout_tests::SurfaceDouble>;
    auto* const display = new CountedTarget<layout_tests::DisplayDouble>;
    state_->AddTarget(surface, display);
    Lumaret::Implementation::SetRenderEntryMaker(Lumaret::Implementation::CreateRenderQueueEntry);
    ASSERT_EQ(state_->Targets().size(), 1u);
    // Notes made while the target was added are dropped, so "replaced" below can come only from
    // the attachment.
    NotingEntry::noted.clear();
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    EXPECT_EQ(NotingEntry::noted, (std::vector<std::string>{"replaced"}));
    NotingEntry::noted.clear();
    {
        const WriteLock lock(StateLock());
        // The lock keeps the move inside one transaction. When it ends, the entry must get a
        // single "changes" note naming g, with no request to render everything.
        LDSetObjectX(doc_, g, 120);
    }
    EXPECT_EQ(NotingEntry::noted, (std::vector<std::string>{"changes " + std::to_string(g)}));
    // The surface and display are released with the target when the state ends (in TearDown).
    static_cast<Lumaret::ReferenceCount*>(surface)->Release();
    // These give back only the references the test got by creating the doubles. The state still
    // holds its own for the target.
    static_cast<Lumaret::ReferenceCount*>(display)->Release();
}

// The last release of an attached state takes its observers off the layout, which then goes on
// changing without calling it.
TEST_F(EditingState, TheLastReleaseOfAnAttachedStateLeavesTheLayoutUsable) {
    Lumaret::Implementation::LayoutRecState* const made = CreateLayoutRecState();
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->SetEditedLayout(layout_));
    EXPECT_EQ(layout_->GetReferenceCount(), 2);
    // A pending delivery holds the property root and through it the state. Letting the queue run
    // dry first ensures that the release below is really the last one.
    RunQueuedTasks();
    EXPECT_FALSE(static_cast<Lumaret::ReferenceCount*>(made)->Release());
    EXPECT_EQ(layout_->GetReferenceCount(), 1);
    // The fixture's own state is not attached in this test, so an observer left behind by the
    // ended state would be the one called here. The event and the new object below exercise the
    // other routes by which the layout reports changes.
    layout_->NotifyChanged();
    Event(2, 7);
    const uint16_t g = Spline(3);
    EXPECT_NE(g, 0);
    {
        // The layout shared its lock with the state while attached. Taking it now shows that the
        // lock still works after the state has ended.
        const WriteLock lock(static_cast<Lumaret::ThreadSafety*>(layout_));
        EXPECT_TRUE(lock.IsLocked());
        LDDeleteObject(doc_, g);
    }
}

TEST_F(EditingState, SelectionStateTravelsThroughTheState) {
    const uint16_t g = Spline(3);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    ASSERT_TRUE(state_->SelectObject(g));
    uint32_t size = 0;
    // The answer 0 means success and the size comes back through the pointer.
    ASSERT_EQ(state_->GetSelectionStateSize(&size), 0);
    EXPECT_GT(size, 2u);
    // Without a source the call must answer with the error code -30 instead of touching the
    // selection data.
    EXPECT_EQ(state_->PasteFrom(nullptr, nullptr, 0, 0, nullptr), -30);
}

} // namespace
} // namespace selection_tests
