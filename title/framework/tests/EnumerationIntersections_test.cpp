// Enumeration intersections over scripted members and over real integer enumerations: the common
// index, the typed reads through the first member (the lowest address), SetIndex stopping at the first
// failure, the broadcast results, exclusion and re-adding, and text records measured before they reach
// the members.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "title/framework/EnumerationIntersections.h"
#include "title/framework/EnumerationValues.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/layout/Environment.h"

namespace enumeration_intersections_test {
namespace {

using namespace structure_testing;
using Lumaret::Implementation::ChildEnumerationIntersection;
using Lumaret::Implementation::EnumerationImpl;
using Lumaret::Implementation::EnumerationImpl_base;
using Lumaret::Implementation::MixInAccessor;
namespace ValueType = Lumaret::ValueType;

// A member whose index answers, SetIndex answers and write answers the test sets; it notes the texts
// its one-argument Set receives.
class ScriptedMember final : public MixInAccessor<EnumerationImpl_base<int32_t>>,
                             public Lumaret::Implementation::ReferenceCount,
                             public Lumaret::Implementation::NotThreadSafe {
public:
    ScriptedMember() : ReferenceCount("ScriptedMember") {}
    // Zero is success for the three answers, so a fresh member sits at index 0 and accepts every
    // call. writeAnswer serves the integer and the text writes alike, while indexAnswer also
    // decides whether GetInteger succeeds.
    int32_t indexAnswer = 0, index = 0, count = 8, setAnswer = 0, setCalls = 0, writeAnswer = 0;
    int32_t identifier = -1;
    std::vector<std::string> texts;

    int32_t GetCount() override { return count; }
    // On a failing answer the output keeps its old content, and a null output is accepted.
    int32_t GetIndex(int32_t* out) override {
        if (indexAnswer == 0 && out != nullptr) *out = index;
        return indexAnswer;
    }
    int32_t SetIndex(int32_t value) override {
        // Counted before the answer is looked at, so a refused call counts too; zero calls proves
        // that the member was not asked.
        ++setCalls;
        if (setAnswer == 0) index = value;
        return setAnswer;
    }
    bool GetID(int32_t* out) override {
        if (identifier != -1 && out != nullptr) *out = identifier;
        return identifier != -1;
    }
    int32_t GetInteger(int32_t* out) override {
        // A failing index fails the typed read with the same code. Otherwise the value is ten
        // times the index, so index 2 reads as 20 and a value cannot be mistaken for an index.
        if (indexAnswer != 0) return indexAnswer;
        *out = 10 * index;
        return 0;
    }
    int32_t AddInteger(int32_t) override { return writeAnswer; }
    int32_t SetInteger(int32_t) override { return writeAnswer; }
    using MixInAccessor<EnumerationImpl_base<int32_t>>::Set;
    int32_t Set(const char* text) override {
        // A std::string cannot be built from a null pointer, so a null text is noted under a
        // visible marker.
        texts.emplace_back(text != nullptr ? text : "(null)");
        return writeAnswer;
    }
};

// An intersection whose exclusion and validity a test sets.
class Intersection final : public ChildEnumerationIntersection {
public:
    explicit Intersection(framework_testing::MutexObject* parent)
        : ChildEnumerationIntersection(parent, parent) {}
    // The member stays in the selection and is merely listed as excluded; adding it again is
    // expected to undo this.
    void Exclude(Lumaret::Enumeration* member) { excluded_.insert(member); }
    void Invalidate() { invalid_ = 1; }
};

// Members in set order, that is, by the address of their enumeration face.
template <size_t N> class Members {
public:
    // The order is by the Enumeration face, because the cast to a base may shift the pointer away
    // from the object's own address. After sorting, members[0] is the one the intersection treats
    // as first, whatever order the allocations came in.
    Members() {
        for (auto& member : owned_) member = std::make_unique<ScriptedMember>();
        for (size_t i = 0; i < N; ++i) sorted_[i] = owned_[i].get();
        std::sort(sorted_.begin(), sorted_.end(), [](ScriptedMember* a, ScriptedMember* b) {
            // std::less gives a total order even for pointers into unrelated allocations, which a
            // plain < does not promise.
            return std::less<Lumaret::Enumeration*>()(Face(a), Face(b));
        });
    }
    ScriptedMember& operator[](size_t i) { return *sorted_[i]; }
    static Lumaret::Enumeration* Face(ScriptedMember* member) {
        return static_cast<Lumaret::Enumeration*>(member);
    }
    void AddTo(Intersection& intersection) {
        // The leading null entry goes into every AddTo, so each test also checks that a null is
        // passed over; MemberCount answering 2 below relies on it.
        std::vector<Lumaret::Enumeration*> faces{nullptr};
        for (ScriptedMember* member : sorted_) faces.push_back(Face(member));
        intersection.AddMembers(faces.data(), faces.data() + faces.size());
    }

private:
    std::array<std::unique_ptr<ScriptedMember>, N> owned_;
    std::array<ScriptedMember*, N> sorted_{};
};

class EnumerationIntersections : public ::testing::Test {
protected:
    framework_testing::MutexObject parent_;
    // Declared after parent_ because it is built with the parent's address; members are destroyed
    // in reverse order, so the parent outlives this holder.
    Held<Intersection> intersection_{new Intersection(&parent_)};
    Intersection& Under() { return *intersection_.get(); }
    Lumaret::Enumeration& Face() { return *static_cast<Lumaret::Enumeration*>(intersection_.get()); }
};

// 150 is also the answer when every member is gone, so an empty selection and a vanished one look
// the same to the caller. GetCount, GetType and GetID have no error code and answer 0, -1 and
// false.
TEST_F(EnumerationIntersections, AnEmptySelectionAnswers150) {
    int32_t value = 0;
    EXPECT_EQ(Face().GetIndex(&value), 150);
    EXPECT_EQ(Face().GetInteger(&value), 150);
    EXPECT_EQ(Face().SetIndex(0), 150);
    EXPECT_EQ(Face().SetInteger(1), 150);
    EXPECT_EQ(Face().AddInteger(1), 150);
    EXPECT_EQ(Face().GetCount(), 0);
    EXPECT_EQ(Face().GetType(), -1);
    EXPECT_FALSE(Face().GetID(&value));
    EXPECT_STREQ(static_cast<Lumaret::Implementation::ReferenceCount*>(intersection_.get())->TypeName(),
                 "ChildEnumration");
}

TEST_F(EnumerationIntersections, ReadsNeedOneCommonIndex) {
    Members<3> members;
    members[0].index = 2;
    members[1].index = 2;
    members[2].index = 5;
    members.AddTo(Under());
    int32_t value = 0;
    const char* name = nullptr;
    char text[8];
    Held<Lumaret::ReadOnlyStructure> structure;
    // Indexes 2, 2 and 5 disagree, which gives 120 for the index and for each kind of read.
    EXPECT_EQ(Face().GetIndex(&value), 120);
    EXPECT_EQ(Face().GetInteger(&value), 120);
    EXPECT_EQ(Face().GetAlias(&name), 120);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String&>(Face()).Get(text, 8), 120);
    EXPECT_EQ(
        static_cast<Lumaret::Access::Read::ReadOnlyHighLevelTypes&>(Face()).GetStructure(structure.out()),
        120);
    EXPECT_EQ(Face().GetType(), -1);
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String&>(Face()).GetLength(), 0);

    // A member that is gone is left out of the index; the reads still ask the first member.
    members[2].indexAnswer = 150;
    // With members[2] answering 150, the two left agree on index 2, and members[0] supplies 10 * 2
    // = 20.
    EXPECT_EQ(Face().GetIndex(&value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(Face().GetInteger(&value), 0);
    EXPECT_EQ(value, 20);
    // The common index is still 2 through members[1], but the integer read goes to members[0]
    // regardless and brings back its 150. GetID instead finds the identifier of members[1], as
    // members[0] has none.
    members[0].indexAnswer = 150;
    members[1].identifier = 0x55;
    EXPECT_EQ(Face().GetInteger(&value), 150) << "the first member answers for the reads";
    EXPECT_TRUE(Face().GetID(&value));
    EXPECT_EQ(value, 0x55);
    // 150 is skipped, any other failure is returned. The scripted GetID would still deliver 0x55
    // here, so the false below comes from the failing index.
    members[1].indexAnswer = -30;
    EXPECT_EQ(Face().GetIndex(&value), -30) << "another failure at once";
    EXPECT_FALSE(Face().GetID(&value));
}

TEST_F(EnumerationIntersections, SetIndexStopsAtTheFirstFailure) {
    Members<3> members;
    members.AddTo(Under());
    members[1].setAnswer = -30;
    EXPECT_EQ(Face().SetIndex(4), -30);
    // There is no rollback: members[0] keeps the new index 4 although the whole call failed, and
    // members[2] was never reached.
    EXPECT_EQ(members[0].index, 4);
    EXPECT_EQ(members[1].index, 0);
    EXPECT_EQ(members[2].setCalls, 0);
    // 150 does not stop the walk. The other two members take index 3 and the result is 0.
    members[1].setAnswer = 150;
    EXPECT_EQ(Face().SetIndex(3), 0);
    EXPECT_EQ(members[2].index, 3);
    // Now all three answer 150, members[1] still from the step above, and with no success to
    // report the call answers 150.
    members[0].setAnswer = members[2].setAnswer = 150;
    EXPECT_EQ(Face().SetIndex(1), 150);
}

TEST_F(EnumerationIntersections, WritesAnswerAnySuccessElseTheLastFailure) {
    struct Row {
        int32_t first, second, expected;
    };
    // One 0 wins in either position. Without it the last failure other than 150 counts: 130 then
    // -40 gives -40, -40 then 130 gives 130, and 130 then 150 stays 130. Two 150s give 150.
    const Row rows[] = {{130, 0, 0},     {0, 130, 0},     {130, -40, -40}, {-40, 130, 130},
                        {150, 150, 150}, {150, 130, 130}, {130, 150, 130}};
    // Scripted writes store nothing for integers, so one selection can serve all the rows.
    Members<2> members;
    members.AddTo(Under());
    for (const Row& row : rows) {
        members[0].writeAnswer = row.first;
        members[1].writeAnswer = row.second;
        EXPECT_EQ(Face().AddInteger(1), row.expected) << row.first << ", " << row.second;
        EXPECT_EQ(Face().SetInteger(1), row.expected) << row.first << ", " << row.second;
    }
}

TEST_F(EnumerationIntersections, CountExclusionAndAddingAgain) {
    Members<2> members;
    members[0].count = 3;
    members[1].count = 7;
    members.AddTo(Under());
    EXPECT_EQ(Face().GetCount(), 7);
    Under().Exclude(Members<2>::Face(&members[1]));
    EXPECT_EQ(Face().GetCount(), 3);
    // This member would now fail SetIndex with -30, so the 0 below can come about only if it is
    // passed over.
    members[1].setAnswer = -30;
    EXPECT_EQ(Face().SetIndex(2), 0) << "an excluded member is not asked";
    members.AddTo(Under());
    EXPECT_EQ(Face().GetCount(), 7) << "added again, it takes part";
    // Adding the same members a third time creates no duplicates: the count of members stays 2.
    members.AddTo(Under());
    EXPECT_EQ(Under().MemberCount(), 2u);
    // An invalid intersection answers 150 as an empty one does, even though its two members are
    // still there.
    Under().Invalidate();
    int32_t value = 0;
    EXPECT_EQ(Face().GetIndex(&value), 150);
    EXPECT_EQ(Face().GetInteger(&value), 150);
    EXPECT_EQ(Face().SetIndex(0), 150);
    EXPECT_EQ(Face().AddInteger(1), 150);
}

// A text record reaches each member as a terminated text of at most its count - 1 characters: a
// record whose text runs past its count is not read past it.
TEST_F(EnumerationIntersections, TextRecordsReachMembersAsTerminatedTexts) {
    Members<2> members;
    members.AddTo(Under());
    auto& text = static_cast<Lumaret::Access::Write::String&>(Face());
    // The count includes the terminator: 3 lets both characters of "ab" through, while 2 cuts
    // "abc" down to "a".
    EXPECT_EQ(text.Set(3, "ab"), 0);
    EXPECT_EQ(text.Set(2, "abc"), 0);
    EXPECT_EQ(text.Set("xyz"), 0);
    // The typed null selects the text overload and arrives at the members as null.
    EXPECT_EQ(text.Set(static_cast<const char*>(nullptr)), 0);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(members[i].texts, (std::vector<std::string>{"ab", "a", "xyz", "(null)"}));
}

// Over two integer enumerations of a registered kind: the common value reads through, and a selection
// reaches both bound variables.
TEST_F(EnumerationIntersections, OverIntegerEnumerations) {
    // Static because the elements of the registered kind read this record, and the kind stays
    // registered after the test.
    static SampleRecord record;
    constexpr int32_t kKind = 0x7F7D0001;
    std::vector<ReadOnlyStructure*> given;
    for (int i = 0; i < 3; ++i) {
        // The elements are 10, 20 and 30, stored four bytes apart.
        record.Put(static_cast<size_t>(4 * i), int32_t{10 * (i + 1)});
        Held<ReadOnlyStructure> element =
            MakeStructure(record, {{"Value", ValueType::kInteger, 0, static_cast<size_t>(4 * i)}});
        // The list holds bare pointers, so this extra reference keeps the element alive once the
        // holder leaves the loop body.
        element->AddRef();
        given.push_back(element.get());
    }
    Held<Lumaret::EnumerationDescriptor> descriptor(Lumaret::Implementation::CreateEnumerationDescriptor(
        kKind, given.data(), given.data() + given.size(), 0));
    ASSERT_EQ(GetLumaretEnvironment()->GetEnumerationManager()->Register(kKind, descriptor.get()), 0);
    int32_t first = 0, second = 0;
    // Both start at index 1, so both bound variables hold 20 and the selection has a common value
    // from the outset.
    Held<Lumaret::Enumeration> a(
        EnumerationImpl<int32_t>::Create(&parent_, kKind, 1, &first, nullptr, nullptr, nullptr));
    Held<Lumaret::Enumeration> b(
        EnumerationImpl<int32_t>::Create(&parent_, kKind, 1, &second, nullptr, nullptr, nullptr));
    Lumaret::Enumeration* const both[] = {a.get(), b.get()};
    Under().AddMembers(std::begin(both), std::end(both));
    int32_t value = 0;
    EXPECT_EQ(Face().GetInteger(&value), 0);
    EXPECT_EQ(value, 20);
    EXPECT_EQ(Face().GetCount(), 3);
    EXPECT_EQ(Face().GetType(), ValueType::kInteger);
    EXPECT_EQ(Face().SetIndex(2), 0);
    EXPECT_EQ(first, 30);
    EXPECT_EQ(second, 30);
    // Three elements allow the indexes 0 to 2; 3 is refused.
    EXPECT_EQ(Face().SetIndex(3), -30);
    EXPECT_EQ(Face().SetInteger(5), -40) << "enumeration values refuse value writes";
    // Moving one enumeration on its own leaves the indexes at 0 and 2, so the selection has no
    // common index any more.
    EXPECT_EQ(a->SetIndex(0), 0);
    EXPECT_EQ(Face().GetIndex(&value), 120);
}

} // namespace
} // namespace enumeration_intersections_test
