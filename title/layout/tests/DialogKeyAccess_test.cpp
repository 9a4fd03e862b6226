// The property tree's root: two structure keys, and the typed reads and writes that work on their
// "Default" values.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/UniversalKeyAccessor.h"
#include "title/framework/tests/FrameworkTesting.h"
#include "title/framework/tests/StructureTesting.h"
#include "title/framework/tests/WritableTesting.h"
#include "title/layout/DialogKeyAccess.h"

namespace {

using Lumaret::Implementation::DialogKeyAccessor;
using Lumaret::Implementation::KeyTableRow;
using Lumaret::Implementation::MutexThreadSafe;
using Lumaret::Implementation::UA_Details::UniversalKeyAccessor;
using structure_testing::SampleRecord;
namespace ValueType = Lumaret::ValueType;

// A root over two structures the test owns; the dialog's locks are its own.
class TestRoot final : public DialogKeyAccessor,
                       public Lumaret::Implementation::ReferenceCount,
                       public Lumaret::Implementation::TransactionSafety_base<MutexThreadSafe> {
public:
    TestRoot() : ReferenceCount("TestRoot") {}
    // Plain pointers without a reference: the test that sets them keeps the structures alive. The
    // overrides below return the value of the moment, so a test may swap a structure between two
    // calls. Null stands for a root whose structure is missing.
    Lumaret::Structure* layout = nullptr;
    Lumaret::Structure* preferences = nullptr;
    Lumaret::Implementation::LayoutRecState* GetLayoutRecState() override { return nullptr; }

private:
    Lumaret::Structure* GetLayoutStructure() override { return layout; }
    Lumaret::Structure* GetPreferencesStructure() override { return preferences; }
};

// A writable structure over a record, with the keys given.
class RecordStructure {
public:
    // The key table goes to Create as a pointer range into keys_, and the value bytes as a range
    // into record. Neither member is moved or resized afterwards, so both ranges stay valid while
    // this object lives, and a test can change a value behind the structure's back with
    // record.Put.
    explicit RecordStructure(std::vector<KeyTableRow> keys) : keys_(std::move(keys)) {
        structure_ =
            UniversalKeyAccessor::Create(owner_, record.bytes, record.bytes + sizeof record.bytes,
                                         keys_.data(), keys_.data() + keys_.size(), -1, nullptr, nullptr);
    }
    // The structure goes before the owner it was created on, and both before the record, which as
    // a member outlives this body. The null test covers a Create that handed out nothing.
    ~RecordStructure() {
        if (structure_ != nullptr) structure_->Release();
        static_cast<Lumaret::ReferenceCount*>(owner_)->Release();
    }
    Lumaret::Structure* get() { return structure_; }
    SampleRecord record;

private:
    framework_testing::TransactionObject<MutexThreadSafe>* owner_ =
        new framework_testing::TransactionObject<MutexThreadSafe>;
    std::vector<KeyTableRow> keys_;
    Lumaret::Structure* structure_ = nullptr;
};

// The offset is the value's byte position in the record: Row("scale", kReal, 8) reads the double
// stored by record.Put(8, 9.5). An integer at 0 and a real at 8 therefore never overlap.
KeyTableRow Row(const char* key, int32_t type, size_t offset) {
    return {key, type, 0, 0, offset, -1};
}

class DialogKeyAccess : public ::testing::Test {
protected:
    // Layout stays null until a test sets it, while preferences is present from the start.
    DialogKeyAccess() { root_.preferences = preferences_.get(); }
    // Checked after each test: an access that kept a reference to the root fails the test that
    // made it.
    ~DialogKeyAccess() override { EXPECT_EQ(root_.GetReferenceCount(), 1); }

    TestRoot root_;
    // An integer "Default" and a real "scale".
    RecordStructure defaulted_{{Row("Default", ValueType::kInteger, 0), Row("scale", ValueType::kReal, 8)}};
    // A real "scale" alone.
    RecordStructure plain_{{Row("scale", ValueType::kReal, 8)}};
    RecordStructure preferences_{{Row("scale", ValueType::kReal, 8)}};
};

// Keys match exactly: another case, a trailing space, the empty string and null are all unknown
// and answer -1.
TEST_F(DialogKeyAccess, TheRootHasTwoStructureKeysInOrder) {
    const struct {
        const char* key;
        int32_t type;
    } cases[] = {{"layout", 60}, {"preferences", 60}, {"Layout", -1},
                 {"", -1},       {"layout ", -1},     {nullptr, -1}};
    for (const auto& c : cases) EXPECT_EQ(root_.GetType(c.key), c.type) << (c.key ? c.key : "(null)");

    // A new iterator already stands on the first key, hence the do-while: calling Next before the
    // first GetKey would skip "layout".
    Lumaret::KeyDataIterator* keys = root_.CreateKeyIterator();
    ASSERT_NE(keys, nullptr);
    std::vector<std::string> seen;
    do {
        seen.emplace_back(keys->GetKey());
    } while (keys->Next());
    static_cast<Lumaret::ReferenceCount*>(keys)->Release();
    EXPECT_EQ(seen, (std::vector<std::string>{"layout", "preferences"}));

    // The codes tell a known key that cannot be triggered (130) from a key the root does not have
    // (100).
    EXPECT_EQ(root_.Trigger("layout"), 130);
    EXPECT_EQ(root_.Trigger("preferences"), 130);
    EXPECT_EQ(root_.Trigger("actions"), 100);
    // The 7 is a marker: it must survive, since a refused question leaves the caller's variable
    // alone.
    int32_t type = 7;
    EXPECT_FALSE(root_.GetStructureType(&type));
    EXPECT_EQ(type, 7);
}

TEST_F(DialogKeyAccess, SetIntegerRefusesWithoutDefaultAndWritesTheDefaultBeforeRefusingTheRoot) {
    root_.layout = plain_.get();
    EXPECT_EQ(root_.SetInteger("layout", 5), 130);

    defaulted_.record.Put(0, int32_t{1});
    root_.layout = defaulted_.get();
    // The -40 does not mean that nothing happened: "Default" goes from 1 to 5 and the refusal
    // comes after it. A caller cannot take this code as proof of an unchanged structure.
    EXPECT_EQ(root_.SetInteger("layout", 5), -40);
    int32_t held = 0;
    EXPECT_EQ(defaulted_.get()->GetInteger("Default", &held), 0);
    EXPECT_EQ(held, 5);
    // The typed read finds the value written.
    int32_t read = 0;
    EXPECT_EQ(root_.GetInteger("layout", &read), 0);
    EXPECT_EQ(read, 5);
}

// Add and multiply read through the typed read and write back through the typed write: the failing
// read's code, or the root's refusal after the "Default" took the new value.
TEST_F(DialogKeyAccess, AddAndMultiplyGoThroughTheTypedReadAndWrite) {
    root_.layout = plain_.get();
    // The read fails first, so its -1 comes back and not the 130 that a direct SetInteger on the
    // same structure gives.
    EXPECT_EQ(root_.AddInteger("layout", 2), -1);
    EXPECT_EQ(root_.MultiplyReal("layout", 0.5), -1);

    defaulted_.record.Put(0, int32_t{3});
    root_.layout = defaulted_.get();
    // Worked through: 3 + (-5) stores -2, and the multiplication then reads that -2 and stores -2
    // * 3 = -6. Both answer -40 although both values were kept.
    EXPECT_EQ(root_.AddInteger("layout", -5), -40);
    int32_t held = 0;
    EXPECT_EQ(defaulted_.get()->GetInteger("Default", &held), 0);
    EXPECT_EQ(held, -2);
    EXPECT_EQ(root_.MultiplyInteger("layout", 3), -40);
    EXPECT_EQ(defaulted_.get()->GetInteger("Default", &held), 0);
    EXPECT_EQ(held, -6);
    EXPECT_EQ(root_.AddInteger("actions", 1), -1);
}

TEST_F(DialogKeyAccess, ReadsWithoutDefaultAnswerTheRootsCodeAndHandNothingOut) {
    // A converting structure answers -1 for a key it does not know; that code is passed on.
    root_.layout = plain_.get();
    // The variables start with values that a failed read must not replace: true here, 3 below.
    bool flag = true;
    EXPECT_EQ(root_.GetBoolean("layout", &flag), -1);
    EXPECT_TRUE(flag);
    // A missing structure gives the same -1 as one without "Default".
    root_.layout = nullptr;
    int32_t value = 3;
    EXPECT_EQ(root_.GetInteger("layout", &value), -1);
    EXPECT_EQ(value, 3);
}

TEST_F(DialogKeyAccess, KeysOutsideTheRootAnswerMinusOneAndTouchNothing) {
    defaulted_.record.Put(0, int32_t{9});
    root_.layout = defaulted_.get();
    int32_t value = 4;
    Lumaret::Structure* structure = nullptr;
    // "Default" is a key inside the layout structure, not one of the root's, so it is refused
    // although the structure holds it.
    EXPECT_EQ(root_.GetInteger("Default", &value), -1);
    EXPECT_EQ(root_.GetStructure("text attributes", &structure), -1);
    EXPECT_EQ(root_.SetInteger("Layout", 5), -1);
    EXPECT_EQ(root_.SetStructure("", plain_.get()), -1);
    EXPECT_EQ(root_.SetReal(nullptr, 1.0), -1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(structure, nullptr);
    int32_t held = 0;
    EXPECT_EQ(defaulted_.get()->GetInteger("Default", &held), 0);
    // The 9 is still there, so the write under "Layout" was not taken for one under "layout".
    EXPECT_EQ(held, 9);
}

TEST_F(DialogKeyAccess, GetStructureHandsOutTheStructureWithOneReference) {
    // Counts are compared with this starting value, so the test does not depend on how many
    // references the structure holds by itself.
    const int32_t before = preferences_.get()->GetReferenceCount();
    Lumaret::ReadOnlyStructure* view = nullptr;
    ASSERT_EQ(root_.GetStructure("preferences", &view), 0);
    EXPECT_EQ(view, static_cast<Lumaret::ReadOnlyStructure*>(preferences_.get()));
    EXPECT_EQ(preferences_.get()->GetReferenceCount(), before + 1);
    view->Release();
    EXPECT_EQ(preferences_.get()->GetReferenceCount(), before);
    // The cast picks the read-only overload; a bare nullptr would fit the writable one as well. A
    // missing place for the result answers -30, even for a valid key.
    EXPECT_EQ(root_.GetStructure("preferences", static_cast<Lumaret::ReadOnlyStructure**>(nullptr)), -30);
}

TEST_F(DialogKeyAccess, SetStructureCopiesOnlyTheSourcesKeys) {
    defaulted_.record.Put(0, int32_t{1});
    defaulted_.record.Put(8, 2.0);
    plain_.record.Put(8, 9.5);
    root_.layout = defaulted_.get();
    // A merge, not a replacement: the source has "scale" alone, so 2.0 becomes 9.5 while "Default"
    // keeps its 1.
    EXPECT_EQ(root_.SetStructure("layout", plain_.get()), 0);
    int32_t kept = 0;
    double copied = 0.0;
    EXPECT_EQ(defaulted_.get()->GetInteger("Default", &kept), 0);
    EXPECT_EQ(defaulted_.get()->GetReal("scale", &copied), 0);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(copied, 9.5);
    EXPECT_EQ(root_.SetStructure("layout", nullptr), -1);
}

// Two roots whose "Default" names the other one: the alias road ends with 130 instead of recursing.
TEST_F(DialogKeyAccess, AliasesNamingEachOtherStopWith130) {
    // Each structure needs two steps: "Default" names "link", and "link" names the other root key.
    // The full circle is layout, Default, link, preferences, Default, link and layout again.
    RecordStructure toPreferences{{Row("Default", ValueType::kAlias, 0), Row("link", ValueType::kAlias, 8)}};
    RecordStructure toLayout{{Row("Default", ValueType::kAlias, 0), Row("link", ValueType::kAlias, 8)}};
    // The cast stores a pointer instead of a character array. The literals live for the whole
    // program, so the stored pointers stay valid.
    for (RecordStructure* s : {&toPreferences, &toLayout}) s->record.Put(0, static_cast<const char*>("link"));
    toPreferences.record.Put(8, static_cast<const char*>("preferences"));
    toLayout.record.Put(8, static_cast<const char*>("layout"));
    root_.layout = toPreferences.get();
    root_.preferences = toLayout.get();
    const char* name = nullptr;
    // Asking for the alias itself succeeds: it resolves to the other root key's name and stops
    // there. Only the reads below, which need a value, go round the circle.
    ASSERT_EQ(root_.GetAlias("layout", &name), 0);
    EXPECT_STREQ(name, "preferences");
    int32_t value = 0;
    double real = 0.0;
    Lumaret::Guid guid{};
    Lumaret::ReadOnlyList* list = nullptr;
    EXPECT_EQ(root_.GetInteger("layout", &value), 130);
    EXPECT_EQ(root_.GetReal("preferences", &real), 130);
    EXPECT_EQ(root_.GetIdentifier("layout", &guid), 130);
    EXPECT_EQ(root_.GetList("layout", &list), 130);
    EXPECT_EQ(list, nullptr);
}

// The 8-bit read with a null buffer reaches the structure with the record {0, null}.
class RecordWatch : public writable_testing::SlotStructure {
public:
    // Neither -5 nor the address 1 can be mistaken for the expected 0 and null, so the checks also
    // prove that Get was reached.
    int32_t capacity = -5;
    char* buffer = reinterpret_cast<char*>(1);
    int32_t GetType(const char*) override { return ValueType::kString; }
    int32_t Get(const char*, Lumaret::StringBuffer* record) override {
        capacity = record->capacity;
        buffer = record->buffer;
        return 0;
    }
};

TEST_F(DialogKeyAccess, TextReadWithANullBufferUsesAnEmptyRecord) {
    RecordWatch watch;
    root_.layout = &watch;
    // The caller's 10 is dropped along with the null buffer: the record must not promise room that
    // does not exist.
    EXPECT_EQ(root_.Get("layout", static_cast<char*>(nullptr), 10), 0);
    EXPECT_EQ(watch.capacity, 0);
    EXPECT_EQ(watch.buffer, nullptr);
    EXPECT_EQ(watch.GetReferenceCount(), 1);
}

} // namespace
