// The observation master over a small tree of structures: ids, bits, links, ordering and delivery.
#include "title/editing/ObservationMaster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/DeferredTasks.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/layout/tests/LayoutTestSupport.h"

namespace {

using namespace Lumaret::Implementation;

// A structure of the tree: its children by key name; every read other than GetStructure fails.
class TreeStructure final : public virtual Lumaret::ReadOnlyStructure, public virtual MutexThreadSafe {
public:
    explicit TreeStructure(std::string name) : name(std::move(name)) {}
    std::string name;
    std::map<std::string, TreeStructure*> children;
    // Starts at 1 for the fixture, which owns the node, and must be back at 1 in TearDown. It is
    // atomic because deliveries on the task worker and the test's own threads can count at the
    // same time.
    std::atomic<int32_t> references{1};

    // A child found is handed out with one reference added, which the receiver has to release. An
    // unknown name returns 100 and leaves `out` untouched.
    int32_t GetStructure(const char* key, Lumaret::ReadOnlyStructure** out) override {
        const auto found = children.find(key);
        if (found == children.end()) return 100;
        found->second->AddRef();
        *out = found->second;
        return 0;
    }
    int32_t AddRef() override { return ++references; }
    // Deletes nothing at zero, since the fixture owns the storage. A reference released too often
    // therefore shows up as a wrong count in TearDown and not as a freed node.
    bool Release() override { return --references > 0; }
    int32_t GetReferenceCount() override { return references.load(); }
    int32_t GetType(const char*) override { return -1; }
    int32_t GetBoolean(const char*, bool*) override { return 100; }
    int32_t GetInteger(const char*, int32_t*) override { return 100; }
    int32_t GetReal(const char*, double*) override { return 100; }
    int32_t GetIdentifier(const char*, Lumaret::Guid*) override { return 100; }
    int32_t GetAlias(const char*, const char**) override { return 100; }
    int32_t GetOpaque(const char*, int32_t*) override { return 100; }
    int32_t GetLength(const char*) override { return 0; }
    int32_t Get(const char*, char*, int32_t) override { return 100; }
    int32_t Get(const char*, Lumaret::StringBuffer*) override { return 100; }
    int32_t Get(const char*, char16_t*, int32_t) override { return 100; }
    int32_t Get(const char*, Lumaret::WStringBuffer*) override { return 100; }
    int32_t GetList(const char*, Lumaret::ReadOnlyList**) override { return 100; }
    int32_t GetEnumeration(const char*, Lumaret::ReadOnlyEnumeration**) override { return 100; }
    Lumaret::ReadOnlyDataIterator* CreateIterator() override { return nullptr; }
    Lumaret::ReadOnlyKeyDataIterator* CreateKeyIterator() override { return nullptr; }
    bool GetStructureType(int32_t*) override { return false; }
};

// One callback as it was received. The defaulted comparison covers all three members, so comparing
// lists checks place, bits, context and order at once.
struct Call {
    std::string at; // the name of the structure handed to the callback
    int32_t bits;
    uintptr_t context;
    bool operator==(const Call&) const = default;
};

// gtest finds this function by argument-dependent lookup and prints calls with it when two lists
// differ.
void PrintTo(const Call& call, std::ostream* out) {
    *out << "{" << call.at << ", " << call.bits << ", " << call.context << "}";
}

// Record is a plain function and can't carry the fixture with it, so it reaches the running test's
// list through this pointer. SetUp points it at `recorded`, and TearDown clears it once the master
// is gone.
std::vector<Call>* calls = nullptr;
// Optional hook that runs inside the callback, which lets a test act on the master in the middle
// of a delivery.
std::function<void(uintptr_t)> duringCall;

void Record(Lumaret::ReadOnlyStructure* structure, int32_t bits, uintptr_t context) {
    // TreeStructure derives virtually from ReadOnlyStructure, and static_cast can't go down from a
    // virtual base, so dynamic_cast is needed. The call is recorded before the hook runs, so the
    // list is complete whatever the hook does.
    calls->push_back(Call{dynamic_cast<TreeStructure*>(structure)->name, bits, context});
    if (duringCall) duringCall(context);
}

// A tree root / a / b / c, x / b, and three names ordered as signed bytes: "\xC3" < "a" < "b".
class ObservationMasterTest : public ::testing::Test {
public:
    void SetUp() override {
        calls = &recorded;
        duringCall = nullptr;
        for (const char* name : {"a", "b", "c", "x", "xb", "\xC3"})
            nodes.emplace(name, std::make_unique<TreeStructure>(name));
        // Node b hangs under both the root and a, so its recorded name doesn't tell the two paths
        // apart; the context does. The child b of x is a node of its own, named "xb", and can be
        // told by name.
        root.children = {{"a", Node("a")}, {"x", Node("x")}, {"b", Node("b")}, {"\xC3", Node("\xC3")}};
        Node("a")->children = {{"b", Node("b")}};
        Node("b")->children = {{"c", Node("c")}};
        Node("x")->children = {{"b", Node("xb")}};
        master.reset(CreateObservationMaster(nullptr, &owner));
        ASSERT_NE(master, nullptr);
    }
    void TearDown() override {
        // The master goes before the counts are checked, so that references it gives back while
        // being destroyed are included.
        master.reset();
        calls = nullptr;
        duringCall = nullptr;
        EXPECT_EQ(root.references.load(), 1) << "every reference given back";
        for (auto& [name, node] : nodes) EXPECT_EQ(node->references.load(), 1) << name;
    }
    TreeStructure* Node(const std::string& name) { return nodes.at(name).get(); }

    // A path of names that are copies: the master compares names, not pointers.
    NamePath Path(std::initializer_list<const char*> names) {
        NamePath path;
        for (const char* name : names) {
            // A path element is the address of the text as an integer, so the text must outlive
            // every use of the path. The string is held by pointer because a short string keeps
            // its characters inside the object, and they would move whenever the vector grew.
            texts.push_back(std::make_unique<std::string>(name));
            path.push_back(reinterpret_cast<uintptr_t>(texts.back()->c_str()));
        }
        return path;
    }
    int32_t Observe(std::initializer_list<const char*> names, int32_t mask, uintptr_t context) {
        return master->AddObserver(Path(names), &Record, mask, context);
    }

    // Members are destroyed in reverse order, so the owner and the nodes declared here outlast the
    // master, which is declared last.
    MutexThreadSafe owner;
    TreeStructure root{"root"};
    std::map<std::string, std::unique_ptr<TreeStructure>> nodes;
    std::vector<std::unique_ptr<std::string>> texts;
    std::vector<Call> recorded;
    std::unique_ptr<ObservationMaster> master;
};

// Ids are numbered across all paths, not per path. Removal needs both the right path and the right
// id; once 3142 is free it is given out again, even at another path, before the count goes on to
// 3144.
TEST_F(ObservationMasterTest, IdsStartAt3141AndAreReused) {
    EXPECT_EQ(Observe({"a"}, 4, 1), 3141);
    EXPECT_EQ(Observe({"a"}, 4, 2), 3142);
    EXPECT_EQ(Observe({"b"}, 4, 3), 3143);
    EXPECT_FALSE(master->RemoveObserver(Path({"b"}), 3142)) << "not at that path";
    EXPECT_FALSE(master->RemoveObserver(Path({"q"}), 3142)) << "no such path";
    EXPECT_TRUE(master->RemoveObserver(Path({"a"}), 3142));
    EXPECT_EQ(Observe({"x"}, 4, 4), 3142);
    EXPECT_EQ(Observe({"x"}, 4, 5), 3144);
}

// Each row marks, then one delivery runs; the calls it makes are the row's.
TEST_F(ObservationMasterTest, MarkingGivesTheBitsOfTheTable) {
    // Bit 4 means a change at the observed node, 8 a change below it, and both add up to 12. The
    // mask filters them: a change at a/b/c would give a the bit 8, but its mask of 4 lets nothing
    // through, so only b is called.
    const struct {
        const char* what;
        std::function<void(ObservationMasterTest&)> mark;
        std::vector<Call> expected;
    } rows[] = {
        {"below the observer",
         [](ObservationMasterTest& t) {
             t.master->MarkChanged(t.Path({"a", "b", "c"}));
         },
         {{"b", 8, 12}}},
        {"at the observer",
         [](ObservationMasterTest& t) {
             t.master->MarkChanged(t.Path({"a", "b"}));
         },
         {{"b", 4, 12}}},
        {"both before one delivery",
         [](ObservationMasterTest& t) {
             t.master->MarkChanged(t.Path({"a", "b", "c"}));
             t.master->MarkChanged(t.Path({"a", "b"}));
         },
         {{"b", 12, 12}}},
        {"a change below a mask-4 observer",
         [](ObservationMasterTest& t) { t.master->MarkChanged(t.Path({"a"})); },
         {{"a", 4, 4}}},
        {"a subtree change: ancestors get 12",
         [](ObservationMasterTest& t) {
             // Here the ancestors get bit 4 as well as 8, so the root and a are called despite
             // their mask of 4, unlike in the first row.
             t.master->MarkSubtreeChanged(t.Path({"a", "b"}));
         },
         {{"root", 4, 0}, {"a", 4, 4}, {"b", 12, 12}}},
        {"an empty path marks the root's observers with 4",
         [](ObservationMasterTest& t) { t.master->MarkChanged(NamePath{}); },
         {{"root", 4, 0}}},
        {"an empty subtree path marks nothing",
         [](ObservationMasterTest& t) { t.master->MarkSubtreeChanged({}); },
         {}},
    };
    // Registered once for all rows. Each row relies on the delivery before it having cleared the
    // pending bits, or they would show up in its own calls.
    Observe({"a", "b"}, 12, 12);
    Observe({"a"}, 4, 4);
    Observe({}, 4, 0);
    for (const auto& row : rows) {
        recorded.clear();
        row.mark(*this);
        master->Deliver(&root);
        EXPECT_EQ(recorded, row.expected) << row.what;
    }
    recorded.clear();
    // q lies below b, so b gets 8 just as it does for the existing child c.
    master->MarkChanged(Path({"a", "b", "q"})); // a missing name: marks the nodes up to it
    master->Deliver(&root);
    EXPECT_EQ(recorded, (std::vector<Call>{{"b", 8, 12}}));
}

TEST_F(ObservationMasterTest, LinksMirrorChangesAndACycleEnds) {
    Observe({"x", "b"}, 12, 1);
    Observe({"x"}, 12, 2);
    // The first path mirrors the second: a change at a/b is also marked at x/b. Seen from x that
    // is a change below, hence 8, and at x/b itself it is 4.
    master->AddLink(Path({"x"}), Path({"a"}));
    master->MarkChanged(Path({"a", "b"}));
    master->Deliver(&root);
    EXPECT_EQ(recorded, (std::vector<Call>{{"x", 8, 2}, {"xb", 4, 1}}));

    // Two paths linked both ways: marking follows each link once and returns.
    recorded.clear();
    master->AddLink(Path({"a"}), Path({"x"}));
    master->MarkChanged(Path({"a", "b"}));
    // The mirrored change at a/b gives 8 to x and 4 to x/b; marking the subtree of x supplies the
    // missing bits. Each observer is still called just once, with 12.
    master->MarkSubtreeChanged(Path({"x"}));
    master->Deliver(&root);
    EXPECT_EQ(recorded, (std::vector<Call>{{"x", 12, 2}, {"xb", 12, 1}}));

    // Equal paths add no link.
    Lumaret::Implementation::ReportPath same = Path({"b"}), again = Path({"b"});
    // The two paths hold different addresses with the same text, so the answer 1 also shows that
    // equality goes by name.
    EXPECT_EQ(master->ForwardPathChange(&same, &again), 1);
}

// A node comes before its children, and its own observers are called by rising id. The root's two
// hold 3143 and 3145, giving contexts 3 and 5. Among the children the byte 0xC3 is -61 when signed
// and sorts before 'a', which is 97. The order of registering and marking plays no part.
TEST_F(ObservationMasterTest, DeliveryOrderIsObserversByIdThenChildrenByName) {
    Observe({"b"}, 4, 1);
    Observe({"\xC3"}, 4, 2);
    Observe({}, 4, 3);
    Observe({"a"}, 4, 4);
    Observe({}, 4, 5);
    master->MarkSubtreeChanged(Path({"\xC3"}));
    master->MarkSubtreeChanged(Path({"a"}));
    master->MarkSubtreeChanged(Path({"b"}));
    master->Deliver(&root);
    EXPECT_EQ(recorded,
              (std::vector<Call>{{"root", 4, 3}, {"root", 4, 5}, {"\xC3", 4, 2}, {"a", 4, 4}, {"b", 4, 1}}));
}

TEST_F(ObservationMasterTest, ACallbackThatRemovesAnotherObserverPreventsItsCall) {
    const int32_t first = Observe({"a"}, 4, 1);
    const int32_t second = Observe({"a"}, 4, 2);
    // Guards the premise: the lower id is called first, so the removal comes before the second
    // observer's turn.
    ASSERT_LT(first, second);
    duringCall = [&](uintptr_t context) {
        // This calls the master from inside its own delivery on the same thread, so the delivery
        // must allow such a call and must notice that an observer has gone since it began.
        if (context == 1) master->RemoveObserver(Path({"a"}), second);
    };
    master->MarkChanged(Path({"a"}));
    master->Deliver(&root);
    EXPECT_EQ(recorded, (std::vector<Call>{{"a", 4, 1}}));
}

TEST_F(ObservationMasterTest, TwoSchedulesQueueOneDeliveryOnTheTaskWorker) {
    Observe({"a"}, 12, 1);
    layout_tests::Latch hold, done;
    std::string deliveredOn;
    duringCall = [&](uintptr_t) { deliveredOn = layout_tests::CurrentThreadName(); };
    // The worker waits behind a first task, so that both schedules come before the delivery runs.
    Lumaret::DeferredTaskManager* const tasks = GetDeferredTaskManager();
    // Tasks run in the order they were queued, so nothing behind this one starts until the latch
    // is opened.
    tasks->Queue([](void* latch) { static_cast<layout_tests::Latch*>(latch)->Wait(); }, &hold);
    master->MarkChanged(Path({"a", "b"}));
    master->ScheduleDelivery(&root);
    master->MarkChanged(Path({"a"}));
    master->ScheduleDelivery(&root);
    hold.Open();
    // Queued behind the delivery, so once it has run the delivery is over. Only after this wait
    // may the test thread read `recorded` and `deliveredOn`, which the worker writes without a
    // lock.
    tasks->Queue([](void* latch) { static_cast<layout_tests::Latch*>(latch)->Open(); }, &done);
    done.Wait();
    // The change below a gave 8 and the one at a gave 4. Both were pending when the single
    // delivery ran, so they arrive as one call with 12.
    EXPECT_EQ(recorded, (std::vector<Call>{{"a", 12, 1}}));
    EXPECT_EQ(deliveredOn, "VexilTaskQ");
    recorded.clear();
    master->ScheduleDelivery(&root); // nothing pending: nothing queued
    // The count is still 1 right after the call, so no waiting delivery is holding the root.
    EXPECT_EQ(root.references.load(), 1);
}

} // namespace

namespace {

// Threads mark and schedule while deliveries run on the task worker: each mark is delivered (nothing
// stays pending once the tasks have run) and every reference is given back.
TEST_F(ObservationMasterTest, MarksAndSchedulesFromManyThreads) {
    std::atomic<int> delivered{0};
    // Only a lambda without captures converts to a plain function pointer. A static variable needs
    // no capture, so the callback gets to this test's counter through it.
    static std::atomic<int>* counter = nullptr;
    counter = &delivered;
    master->AddObserver(
        Path({"a"}), [](Lumaret::ReadOnlyStructure*, int32_t, uintptr_t) { ++*counter; }, 4, 0);
    const NamePath path = Path({"a"});
    std::vector<std::thread> markers;
    for (int t = 0; t < 4; ++t)
        markers.emplace_back([&] {
            // Four threads make 800 marks in all, but marks pending together merge into one call.
            // The number of calls depends on timing, which is why only a lower limit of 1 is
            // checked below.
            for (int round = 0; round < 200; ++round) {
                master->MarkChanged(path);
                master->ScheduleDelivery(&root);
            }
        });
    // All threads must have ended before the latch task is queued; otherwise a delivery could
    // still be queued behind it and run after the wait.
    for (std::thread& marker : markers) marker.join();
    layout_tests::Latch done;
    GetDeferredTaskManager()->Queue([](void* latch) { static_cast<layout_tests::Latch*>(latch)->Open(); },
                                    &done);
    done.Wait();
    EXPECT_GE(delivered.load(), 1);
    const int after = delivered.load();
    // A mark still pending would make this direct delivery call the observer. An unchanged count
    // shows that the queued deliveries had taken every mark.
    master->Deliver(&root);
    EXPECT_EQ(delivered.load(), after) << "nothing left pending";
}

} // namespace
