// Keyed structures: the text records' copy rules, unknown keys, the structure type identifier, key
// iteration with flag keys, the universal accessors' refusal of rows outside their record, and which
// operations run on a refused lock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "title/framework/InternalError.h"
#include "title/framework/StructureManager.h"
#include "title/framework/tests/StructureTesting.h"

namespace {

using namespace structure_testing;
namespace ValueType = Lumaret::ValueType;

// Each row is run three times: narrow text into a narrow record, 16-bit text into a 16-bit record,
// and narrow text widened into a 16-bit record. If both flags were set, nullSource would win over
// ownBuffer.
struct AssignRow {
    const char* name;
    int32_t capacity;
    bool nullSource;
    bool nullBuffer;
    bool ownBuffer;
    const char* expected; // the buffer afterwards ("########" untouched)
};

// Capacity counts the terminator: "abcde" needs 6, and 4 leaves room for "abc" plus the
// terminator. Capacity 1 still writes, giving an empty string, while 0 and below leave the buffer
// as it was.
const AssignRow kAssignRows[] = {
    {"fits", 8, false, false, false, "abcde"},
    {"exactly fits", 6, false, false, false, "abcde"},
    {"cut to capacity - 1", 4, false, false, false, "abc"},
    {"capacity 1 holds the terminator", 1, false, false, false, ""},
    {"capacity 0 writes nothing", 0, false, false, false, "########"},
    {"negative capacity writes nothing", -5, false, false, false, "########"},
    {"null source writes nothing", 8, true, false, false, "########"},
    {"null buffer is never written", 8, false, true, false, "########"},
    {"own buffer is left alone", 8, false, false, true, "########"},
};

TEST(TextRecords, AssignCopiesAtMostCapacityMinusOneAndATerminator) {
    for (const AssignRow& row : kAssignRows) {
        // Eight marks and a terminator fill the nine elements, so an untouched buffer still
        // compares as a string, and the largest capacity in the table, 8, stays inside it.
        char buffer[9] = "########";
        Lumaret::StringBuffer record{row.capacity, row.nullBuffer ? nullptr : buffer};
        record.Assign(row.nullSource ? nullptr : row.ownBuffer ? buffer : "abcde");
        // The comparison reads the local buffer, not the record. In the null buffer row the record
        // has no pointer to it, so that row mainly shows that Assign returns without writing
        // through null.
        EXPECT_STREQ(buffer, row.expected) << row.name;

        char16_t wide[9] = u"########";
        Lumaret::WStringBuffer wideRecord{row.capacity, row.nullBuffer ? nullptr : wide};
        wideRecord.Assign(row.nullSource ? nullptr : row.ownBuffer ? wide : u"abcde");
        EXPECT_EQ(Narrow(wide), row.expected) << row.name << " (16-bit)";

        char16_t widened[9] = u"########";
        Lumaret::WStringBuffer widenedRecord{row.capacity, row.nullBuffer ? nullptr : widened};
        // The source here is narrow and the destination 16-bit, so a record cannot be given its
        // own buffer as source. That row skips the call and its expected marks hold trivially.
        if (!row.ownBuffer) widenedRecord.AssignFromString(row.nullSource ? nullptr : "abcde");
        EXPECT_EQ(Narrow(widened), row.expected) << row.name << " (widened)";
    }
}

TEST(TextRecords, ReadsIntoARecordCutTheTextAndNeverWriteANullBuffer) {
    SampleRecord record;
    // The 13 characters and their terminator make 14 bytes, well inside the 32 that the key's row
    // declares.
    std::memcpy(record.bytes, "a longer text", 14);
    Held<ReadOnlyStructure> structure = MakeStructure(record, {{"text", ValueType::kString, 32, 0}});
    auto& text = *static_cast<Lumaret::KeyAccess::Read::String*>(structure.get());
    EXPECT_EQ(text.GetLength("text"), 32) << "a text key's length is its field's capacity";
    char buffer[6] = "#####";
    // A capacity of 5 keeps four characters, "a lo", and the terminator. Cutting the text is not
    // an error: the answer is still 0.
    EXPECT_EQ(text.Get("text", buffer, 5), 0);
    EXPECT_STREQ(buffer, "a lo");
    Lumaret::StringBuffer none{5, nullptr};
    // A null buffer also answers 0, so a code of 0 alone does not tell a caller that text was
    // delivered.
    EXPECT_EQ(text.Get("text", &none), 0);
    char untouched[6] = "#####";
    EXPECT_EQ(text.Get("text", untouched, 0), 0);
    EXPECT_STREQ(untouched, "#####");
}

TEST(Structures, UnknownKeysAnswerMinusOneEverywhere) {
    SampleRecord record;
    Held<ReadOnlyStructure> structure = MakeStructure(record, {{"x", ValueType::kReal, 0, 0}});
    EXPECT_EQ(structure->GetType("y"), -1);
    EXPECT_EQ(structure->GetType("X"), -1) << "keys are compared byte for byte";
    // The unknown key must give the same code whichever of the seven targets is asked for, so no
    // conversion error may take the place of -1.
    for (Target target : {Target::kBoolean, Target::kInteger, Target::kReal, Target::kGuid, Target::kName,
                          Target::kText, Target::kWText}) {
        EXPECT_EQ(Read(structure.get(), "y", target).code, -1) << static_cast<int>(target);
    }
    Held<ReadOnlyStructure> nested;
    EXPECT_EQ(structure->GetStructure("y", nested.out()), -1);
    EXPECT_EQ(nested.get(), nullptr);
    // The value 7 is a marker: a failed lookup must leave the caller's variable unwritten.
    int32_t index = 7;
    EXPECT_EQ(structure->GetOpaque("y", &index), -1);
    EXPECT_EQ(index, 7);
}

TEST(Structures, TheStructureTypeIsReportedOnlyWhenSet) {
    SampleRecord record;
    Held<ReadOnlyStructure> without = MakeStructure(record, {{"x", ValueType::kReal, 0, 0}});
    int32_t type = 5;
    EXPECT_FALSE(without->GetStructureType(&type));
    EXPECT_EQ(type, 5);
    // The last argument sets the structure type. The first structure leaves it out, so its
    // GetStructureType answers false and the marker 5 survives.
    Held<ReadOnlyStructure> with = MakeStructure(record, {{"x", ValueType::kReal, 0, 0}}, nullptr, 0x1E);
    // A null output is allowed, which lets a caller ask only whether a type is set.
    EXPECT_TRUE(with->GetStructureType(nullptr));
    EXPECT_TRUE(with->GetStructureType(&type));
    EXPECT_EQ(type, 0x1E);
}

TEST(Structures, KeyIterationWalksTheTableKeysThenTheFlagsAndReadsEachValue) {
    SampleRecord record;
    record.Put(0, 2.5);
    // The real takes bytes 0 to 7, so the integer starts at 8, the same offset its table row gives
    // below.
    record.Put(8, int32_t{3});
    // The null pointer ends the list of flag keys. Flags have no offset in the record; a flag that
    // is listed reads as true.
    static const char* const kFlags[] = {"Angle", "Modulo", nullptr};
    Held<ReadOnlyStructure> structure = MakeStructure(
        record, {{"real", ValueType::kReal, 0, 0}, {"integer", ValueType::kInteger, 0, 8}}, kFlags);
    EXPECT_EQ(structure->GetType("Angle"), ValueType::kFlag);
    bool present = false;
    EXPECT_EQ(structure->GetBoolean("Modulo", &present), 0);
    EXPECT_TRUE(present);

    Held<Lumaret::ReadOnlyKeyDataIterator> keys(structure->CreateKeyIterator());
    ASSERT_NE(keys.get(), nullptr);
    std::vector<std::string> names;
    std::vector<int32_t> types;
    // A new iterator already stands on the first key, so the loop reads before it moves. Calling
    // Next first would lose "real".
    do {
        names.emplace_back(keys->GetKey());
        types.push_back(static_cast<Lumaret::Access::Read::Type*>(keys.get())->GetType());
    } while (keys->Next());
    EXPECT_EQ(names, (std::vector<std::string>{"real", "integer", "Angle", "Modulo"}));
    EXPECT_EQ(types, (std::vector<int32_t>{ValueType::kReal, ValueType::kInteger, ValueType::kFlag,
                                           ValueType::kFlag}));
    // A refused Next does not move the iterator: from "Modulo", the fourth key, exactly three
    // Previous calls lead back to "real", and the fourth is refused. The reads below rely on
    // standing there.
    EXPECT_FALSE(keys->Next());
    EXPECT_TRUE(keys->Previous());
    EXPECT_TRUE(keys->Previous());
    EXPECT_TRUE(keys->Previous());
    EXPECT_FALSE(keys->Previous());
    int32_t integer = 0;
    EXPECT_EQ(keys->GetInteger(&integer), 0);
    EXPECT_EQ(integer, 2) << "the real 2.5 read as an integer";
    char text[8];
    // The capacity is judged by the value's type, not by its text: "2.5" would fit in 8
    // characters, yet the read is refused with -30.
    EXPECT_EQ(static_cast<Lumaret::Access::Read::String*>(keys.get())->Get(text, 8), -30)
        << "a real needs a record of 12";

    Held<Lumaret::ReadOnlyDataIterator> data(structure->CreateIterator());
    EXPECT_NE(data.get(), nullptr);
}

TEST(Structures, AStructureWithoutKeysHasNoKeyIteration) {
    SampleRecord record;
    Held<ReadOnlyStructure> empty = MakeStructure(record, {});
    // An empty table still makes a structure; only its iterators are null. Callers must therefore
    // check the iterator before a loop that reads first.
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty->CreateKeyIterator(), nullptr);
    EXPECT_EQ(empty->CreateIterator(), nullptr);
}

TEST(Structures, ARowWhoseValueLiesOutsideTheRecordMakesNoStructure) {
    // Two doubles give a record of 16 bytes. A real at offset 8 ends exactly at 16 and is
    // accepted, at offset 9 it would end at 17, and a text of capacity 17 at offset 0 passes the
    // end as well.
    double record[2] = {};
    const KeyTableRow inside[] = {{"b", ValueType::kReal, 0, 0, 8, -1}};
    const KeyTableRow outside[] = {{"c", ValueType::kReal, 0, 0, 9, -1}};
    const KeyTableRow text[] = {{"t", ValueType::kString, 17, 0, 0, -1}};
    Held<ReadOnlyStructure> fits(StandAloneUniversalKeyAccessor::Create(
        record, record + 2, std::begin(inside), std::end(inside), -1, nullptr));
    EXPECT_NE(fits.get(), nullptr);
    EXPECT_EQ(StandAloneUniversalKeyAccessor::Create(record, record + 2, std::begin(outside),
                                                     std::end(outside), -1, nullptr),
              nullptr);
    EXPECT_EQ(StandAloneUniversalKeyAccessor::Create(record, record + 2, std::begin(text), std::end(text), -1,
                                                     nullptr),
              nullptr);
    // No record range is passed here, and a row whose numbers are all 0 makes no structure either.
    const KeyTableRow noAddress[] = {{"n", ValueType::kReal, 0, 0, 0, 0}};
    EXPECT_EQ(StandAloneUniversalKeyAccessor::CreateOverTable(std::begin(noAddress), std::end(noAddress), -1,
                                                              nullptr),
              nullptr);
}

// The keyed getters run on a refused lock (token 0); the structure manager refuses instead.
TEST(RefusedLocks, KeyedGettersStillReadWhileTheManagerRefuses) {
    SampleRecord record;
    record.Put(0, 2.5);
    Held<ReadOnlyStructure> structure = MakeStructure(record, {{"real", ValueType::kReal, 0, 0}});
    // A cast to a reference throws std::bad_cast if the object lacks this interface, so no null
    // check is needed.
    auto& internal = dynamic_cast<Lumaret::Implementation::ThreadSafetyInternal&>(*structure.get());
    internal.DisableLocking();
    ASSERT_EQ(static_cast<Lumaret::ThreadSafetyRead*>(structure.get())->Lock(), 0u);
    EXPECT_EQ(structure->GetType("real"), ValueType::kReal);
    EXPECT_EQ(Read(structure.get(), "real", Target::kInteger), (Answer{0, "2"}));
    EXPECT_EQ(Read(structure.get(), "real", Target::kText, 16), (Answer{0, "2.5"}));

    Lumaret::Implementation::StructureManager manager;
    static_cast<Lumaret::Implementation::ThreadSafetyInternal&>(manager).DisableLocking();
    EXPECT_EQ(manager.Find(0x1E, nullptr), -40);
    // The answer is a plain bool, so a refused lock looks the same as an unregistered type; Find
    // tells it apart with -40.
    EXPECT_FALSE(manager.IsRegistered(0x1E));

    // Its end of life disables the locking a second time: reported once for each of its transaction
    // safety's two locks (read-write and exclusive), and nothing else happens.
    const uint32_t reported = Lumaret::Implementation::InternalErrorCount();
    // The structure is given up here, not at the end of the scope, so that the count can be
    // compared afterwards. The comparison uses a difference because the counter may already have
    // been raised before this test.
    structure.Reset();
    EXPECT_EQ(Lumaret::Implementation::InternalErrorCount(), reported + 2);
}

} // namespace
