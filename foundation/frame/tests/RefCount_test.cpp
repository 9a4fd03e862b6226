// Tests of the reference counts, counted objects and the smart-pointer base through a typed smart
// pointer derived from it, as clients write one.
#include "FrameTestSupport.h"

#include "foundation/frame/RefCount.h"

#include <type_traits>

namespace {

// The base's access as clients see it: made and assigned only through a derived pointer class,
// destroyed and tested for null by anyone.
static_assert(!std::is_default_constructible_v<U_RCPtrBase>);
static_assert(!std::is_copy_constructible_v<U_RCPtrBase>);
static_assert(!std::is_copy_assignable_v<U_RCPtrBase>);
static_assert(std::is_destructible_v<U_RCPtrBase>);
static_assert(std::is_copy_constructible_v<U_ReferenceCount> && std::is_copy_assignable_v<U_ReferenceCount>);
static_assert(std::has_virtual_destructor_v<U_RCObject>);

using frametest::FrameTest;
using frametest::Reports;

struct Counted : U_RCObject {
    explicit Counted(int* destroyed) : destroyed_(destroyed) {}
    ~Counted() override { ++*destroyed_; }
    int* destroyed_;
};

// A client's typed smart pointer: reaches the base only through its protected members.
class CountedPtr : public U_RCPtrBase {
public:
    CountedPtr() = default;
    explicit CountedPtr(Counted* object) : U_RCPtrBase(object) {}
    CountedPtr(const CountedPtr& other) : U_RCPtrBase(other) {}
    CountedPtr(const U_RCPtrNull& null) : U_RCPtrBase(null) {}
    CountedPtr& operator=(const CountedPtr& other) {
        ResetBase(other);
        return *this;
    }
    void Reset(Counted* object) { ResetBase(object); }
    void Clear() { ClearBase(); }
    Counted* Get() const { return static_cast<Counted*>(Pointer()); }
    bool Same(const CountedPtr& other) const { return Compare(other); }
    bool Holds(const Counted* object) const { return ComparePointer(object); }
    bool IsNull() const { return CompareNull(); }
    static void AddReference(Counted* object) { Hack_AddReference(object); }
    static void RemoveReference(Counted* object) { Hack_RemoveReference(object); }
};

TEST_F(FrameTest, TheLastReferenceDestroysTheObjectWithoutWarning) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    CountedPtr first(object);
    CountedPtr second(first);
    EXPECT_TRUE(first.Same(second));
    EXPECT_TRUE(second.Holds(object));
    first.Clear();
    EXPECT_TRUE(first.IsNull());
    EXPECT_TRUE(!first);
    EXPECT_EQ(destroyed, 0);
    second.Reset(object); // the pointer already held: the count stays
    EXPECT_EQ(destroyed, 0);
    second.Reset(nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FrameTest, SmartPointersFollowAssignmentAndScope) {
    int destroyed = 0;
    {
        CountedPtr a(new Counted(&destroyed));
        CountedPtr b(U_rcNULL);
        EXPECT_TRUE(b.IsNull());
        b = a;
        CountedPtr c(new Counted(&destroyed));
        c = b; // c's first object goes
        EXPECT_EQ(destroyed, 1);
        CountedPtr::AddReference(a.Get());
        CountedPtr::RemoveReference(a.Get());
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FrameTest, ACountStillHeldIsReportedWhenDestroyed) {
    {
        U_ReferenceCount count;
        count.Increment();
        count.Increment();
        EXPECT_TRUE(count.IsShared());
        EXPECT_FALSE(count.IsUniquelyReferenced());
        count.Increment();
        U_ReferenceCount copy(count);
        EXPECT_TRUE(copy.IsUnreferenced()); // copying does not copy the count
        copy = count;
        EXPECT_TRUE(copy.IsUnreferenced());
        EXPECT_FALSE(count.Decrement());
        EXPECT_TRUE(Reports().empty());
    }
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text,
              "Frame test error: internal verification failure, sorry! {Warning: Reference count not zero.}");
    EXPECT_EQ(Reports()[0].severity, 8);
    U_ReferenceCount balanced;
    balanced.Increment();
    EXPECT_TRUE(balanced.Decrement());
}

} // namespace
