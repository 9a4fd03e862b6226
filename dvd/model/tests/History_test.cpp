// Tests of the edit history: recording edits, the record list, the latest edit and the factory paths.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "dvd/model/HistoryEditor.h"
#include "dvd/model/tests/RootTestSupport.h"

namespace {

using App = DravelCore::eApplication;

// A plain copy of the six values of one record, so that a record from the list and the latest edit
// are checked by the same code. ReadRecord and the braced lists in the tests fill it by position,
// so a change in the order of the fields here has to be made in all of them.
struct HistoryValues {
    App application;
    uint32_t version;
    uint32_t modDate;
    std::string serial;
    std::string name;
    uint32_t features;
};

// Reads through the getters, so a field the record's node does not hold comes back as its default,
// 0 or "". The tests rely on this to see which fields an edit left out.
HistoryValues ReadRecord(const ScriptEdited& record) {
    return {record.GetApplication(),   record.GetVersion(),         record.GetMod_date(),
            record.GetSerial_number(), record.GetApplicationName(), record.GetFeatures()};
}

// Uses EXPECT and not ASSERT, so one run reports every field that differs.
void ExpectValues(const HistoryValues& got, const HistoryValues& want) {
    EXPECT_EQ(got.application, want.application);
    EXPECT_EQ(got.version, want.version);
    EXPECT_EQ(got.modDate, want.modDate);
    EXPECT_EQ(got.serial, want.serial);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.features, want.features);
}

// Names of the children the node holds (plain nodes store only values that differ from defaults).
size_t StoredChildren(const ScriptEdited& record) {
    return record.GetNode()->ChildCount();
}

// The parameter chooses the project: false leaves it plain, true binds it with flags 8 before the
// history is taken.
class HistoryTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        if (GetParam()) project.editor.BindSchema(8);
        history = project.editor.GetHistory();
    }
    // gtest builds a new fixture for each test and each parameter, so no record passes from one
    // test to the next.
    roottest::Project project{true};
    HistoryEditor history;
};

TEST_P(HistoryTest, NeverRecordedHasNoHistoryButLastEditReadsDefaults) {
    EXPECT_FALSE(history.HasEditHistory());
    App app{};
    // The numbers and texts start away from the defaults, so the zeros and empty strings expected
    // below show that the call wrote them.
    uint32_t version = 1, date = 1, features = 1;
    std::string serial = "x", name = "y";
    history.GetLastEditValues(app, version, date, serial, name, features);
    EXPECT_EQ(app, App(0));
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(date, 0u);
    EXPECT_EQ(serial, "");
    EXPECT_EQ(name, "");
    EXPECT_EQ(features, 0u);
    EXPECT_FALSE(history.HasEditHistory()); // reading the latest edit made no record
}

// What the session records on creating a project: application 2, version 0, a date, "", "Dravel", 0.
TEST_P(HistoryTest, FirstRecordHoldsOnlyFieldsThatDifferFromDefaults) {
    history.RecordEdit(App(2), 0, 912345678, "", "Dravel", 0);
    ASSERT_TRUE(history.HasEditHistory());
    HistoryEditorArray records;
    history.GetEditHistoryArray(records);
    ASSERT_EQ(records.GetCount(), 1u);
    const ScriptEdited record = records.GetAt(0);
    ExpectValues(ReadRecord(record), {App(2), 0, 912345678, "", "Dravel", 0});
    ScriptEdited last;
    history.GetLastEdit(last);
    // Nothing was recorded before, so the difference to the defaults and the full latest edit are
    // the same here. From the second edit on they part.
    ExpectValues(ReadRecord(last), {App(2), 0, 912345678, "", "Dravel", 0});
    // The number of stored children is stated for plain nodes only; the bound run is checked by
    // its values and its static container.
    if (!GetParam()) {
        EXPECT_EQ(StoredChildren(record), 3u); // application, mod_date, applicationName
        EXPECT_EQ(StoredChildren(last), 3u);
    }
    EXPECT_EQ(record.GetNode()->HasStaticContainer(), GetParam());
}

TEST_P(HistoryTest, SameValuesTwiceGiveTwoRecordsTheNewerEmpty) {
    history.RecordEdit(App(1), 3, 1000, "SN", "Dravel", 4);
    // The whole subtree as text, so that a child added to or dropped from the latest edit would
    // show too, not just a changed value.
    const std::string lastBefore = roottest::TreeText(*project.editor.GetHistory().GetLastEditNode().node);
    history.RecordEdit(App(1), 3, 1000, "SN", "Dravel", 4);
    HistoryEditorArray records;
    history.GetEditHistoryArray(records);
    ASSERT_EQ(records.GetCount(), 2u);
    // The newest record stands at index 0. No value differs from the latest edit, so it reads as
    // all defaults, yet the edit still gets its record.
    ExpectValues(ReadRecord(records.GetAt(0)), {App(0), 0, 0, "", "", 0});
    ExpectValues(ReadRecord(records.GetAt(1)), {App(1), 3, 1000, "SN", "Dravel", 4});
    EXPECT_EQ(roottest::TreeText(*project.editor.GetHistory().GetLastEditNode().node), lastBefore);
}

TEST_P(HistoryTest, ChangedFieldsOnlyGoIntoTheNewestRecordAndLastEditKeepsTheRest) {
    history.RecordEdit(App(2), 0, 1000, "", "Dravel", 0);
    history.RecordEdit(App(1), 0, 2000, "", "Dravel", 0);
    HistoryEditorArray records;
    history.GetEditHistoryArray(records);
    ASSERT_EQ(records.GetCount(), 2u);
    // Between the two edits only the application (2 to 1) and the date (1000 to 2000) change.
    // "Dravel" equals the latest edit's name and is left out, so the record reads "". An empty
    // value in a record can therefore mean "unchanged"; the full values come from GetLastEdit.
    ExpectValues(ReadRecord(records.GetAt(0)), {App(1), 0, 2000, "", "", 0});
    ScriptEdited last;
    history.GetLastEdit(last);
    ExpectValues(ReadRecord(last), {App(1), 0, 2000, "", "Dravel", 0});
}

// Bool() gives false and true, so each TEST_P above runs on a plain and on a bound project.
INSTANTIATE_TEST_SUITE_P(PlainAndBound, HistoryTest, ::testing::Bool());

TEST(HistoryEditorArray, InsertNewAtOnAnUnboundListRaises) {
    // A default-constructed list has no node behind it, so the insertion has to raise before it
    // touches a tree.
    HistoryEditorArray records;
    ScriptEdited record;
    EXPECT_THROW(records.InsertNewAt(0, record), BadEditorExcept);
}

TEST(HistoryFactory, RecordPathsGiveTheRecordPrototype) {
    roottest::EnsurePrototypes();
    const EditorBase* record = DravelCore::ScriptEditedEditorBase::kSchema.GetPrototype();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(typeid(*record), typeid(ScriptEdited));
    const EditorBase* list = DravelCore::HistoryKeys::EditHistoryElement.GetPrototype();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(typeid(*list), typeid(HistoryEditorArray));
    const SchemaClass& historyClass = DravelCore::HistoryEditorBase::kSchema;
    // The element name is free: whatever stands below EditHistory leads to the same prototype
    // object as LastEdit, which is why pointers are compared and not only types.
    EXPECT_EQ(historyClass.FindEditor("EditHistory/anyRecord"), record);
    EXPECT_EQ(historyClass.FindEditor("LastEdit"), record);
    EXPECT_EQ(historyClass.FindEditor("EditHistory"), list);
    // A path that goes on below a record, or a key in another letter case, gives null and does not
    // raise.
    EXPECT_EQ(historyClass.FindEditor("LastEdit/x"), nullptr);
    EXPECT_EQ(historyClass.FindEditor("lastEdit"), nullptr);
    const EditorBase* own = historyClass.FindEditor("");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(typeid(*own), typeid(HistoryEditor));
    // The root class follows the path through the history class and ends at the same object.
    EXPECT_EQ(DravelCore::DREditorBase::kSchema.FindEditor("History/EditHistory/Ahist"), record);
}

} // namespace
