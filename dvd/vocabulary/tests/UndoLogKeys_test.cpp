// Tests of the undo log's key tables against their documented rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/KeyTableCheck.h"
#include "dvd/vocabulary/UndoLogKeys.h"

namespace {

// One documented row: key, storage class, default as text ("(none)" for subtrees), slot.
struct UndoKeyRow {
    // Compared with the key's own name text, so the spelling must agree letter by letter, case
    // included.
    const char* key;
    int32_t storageClass;
    // Holds the text DefaultText makes, not the raw value: a number as decimal digits, a string
    // inside quotation marks.
    const char* defaultText;
};

struct Table {
    const char* what;
    // Points at a group defined with the key tables; the test only reads it.
    const KeyGroup* group;
    std::vector<UndoKeyRow> rows; // in slot order
};

// Turns a default of whichever class into text, so that one column can hold them all. The
// quotation marks keep an empty string, shown as two marks, apart from a missing subtree, shown as
// (none).
std::string DefaultText(const AVTreeKey& key) {
    switch (key.GetStorageClass()) {
    case StorageClass::Bool:
        return key.GetDefault<bool>() ? "true" : "false";
    case StorageClass::Int:
        return std::to_string(key.GetDefault<int32_t>());
    case StorageClass::String:
        return "\"" + key.GetDefault<std::string>() + "\"";
    default:
        // No row expects the question mark, so a key that does have a default subtree fails its
        // comparison.
        return key.GetDefaultSlot().subtree == nullptr ? "(none)" : "?";
    }
}

TEST(UndoLogKeys, EveryTableHoldsItsDocumentedRows) {
    // The rows stand in slot order, which in all four tables is alphabetical without regard to
    // case: ActionArray, an, cn, UndoArray.
    const Table tables[] = {
        {"undo root",
         &UndoLog::UndoRootKeys::kGroup,
         {{"lastUndoSN", StorageClass::Int, "0"},
          {"RedoStack", StorageClass::Tree, "(none)"},
          {"UndoStack", StorageClass::Tree, "(none)"}}},
        {"undo stack",
         &UndoLog::UndoStackKeys::kGroup,
         {{"ActionArray", StorageClass::Array, "(none)"},
          {"an", StorageClass::Int, "0"},
          {"cn", StorageClass::Int, "0"},
          {"UndoArray", StorageClass::Array, "(none)"}}},
        {"action",
         &UndoLog::ActionKeys::kGroup,
         {{"End", StorageClass::Int, "0"},
          {"ID", StorageClass::Int, "0"},
          {"Repeated", StorageClass::Bool, "false"},
          {"Start", StorageClass::Int, "0"},
          {"Type", StorageClass::Int, "0"}}},
        {"change",
         &UndoLog::ChangeKeys::kGroup,
         {{"cn", StorageClass::Int, "0"},
          {"data", StorageClass::Tree, "(none)"},
          {"from", StorageClass::Int, "0"},
          {"name", StorageClass::String, "\"\""},
          {"path", StorageClass::String, "\"\""},
          {"to", StorageClass::Int, "0"},
          {"type", StorageClass::Int, "0"}}},
    };
    for (const Table& table : tables) {
        const KeyGroup& group = *table.group;
        EXPECT_EQ(group.nodeName, nullptr) << table.what;
        EXPECT_EQ(group.prototype, nullptr) << table.what;
        EXPECT_EQ(group.firstElement, group.lastElement) << table.what;
        // Comparing with an empty list, instead of testing for emptiness, makes a failure print
        // what CheckKeyTable complained about.
        EXPECT_EQ(CheckKeyTable(group.begin(), group.end()), std::vector<std::string>()) << table.what;
        // The loop below indexes the group by row, so the sizes must agree first. A mismatch ends
        // the whole test, and the tables after this one are not checked.
        ASSERT_EQ(group.size(), table.rows.size()) << table.what;
        for (std::size_t slot = 0; slot < table.rows.size(); ++slot) {
            const UndoKeyRow& row = table.rows[slot];
            const AVTreeKey& key = *group.begin()[slot];
            EXPECT_EQ(key.GetNameText(), row.key) << table.what;
            EXPECT_EQ(key.GetStorageClass(), row.storageClass) << row.key;
            EXPECT_EQ(key.GetElementClass(), StorageClass::None) << row.key;
            EXPECT_EQ(DefaultText(key), row.defaultText) << row.key;
            EXPECT_EQ(key.GetFlags(), 0) << row.key;
            // The slot is the row's position, so a key inserted in the middle of a table moves the
            // slots of the keys after it.
            EXPECT_EQ(key.GetSlotIndex(), static_cast<int32_t>(slot)) << row.key;
        }
    }
}

// The two cn keys share one name but are separate keys: slot 2 in the stack's table, slot 0 in the
// change table. Using one with the other's group would address the wrong slot.
TEST(UndoLogKeys, ChangeNumbersHaveOneKeyPerGroupAndMissingValuesReadAsDefaults) {
    EXPECT_EQ(UndoLog::UndoStackKeys::cn.GetSlotIndex(), 2);
    EXPECT_EQ(UndoLog::ChangeKeys::cn.GetSlotIndex(), 0);
    EXPECT_EQ(UndoLog::UndoStackKeys::cn.GetName(), UndoLog::ChangeKeys::cn.GetName());

    const NodePtr change = new AVTree(InternName("change")); // a change record stays dynamic
    // Nothing was stored in this node, so the key's default 0 is what comes back, here read as
    // unsigned.
    EXPECT_EQ(FieldKey::Get<uint32_t>(UndoLog::ChangeKeys::type, *change), 0u);
    const NodePtr root = new AVTree(InternName("undo"));
    // The root gets the static slots of its key group but no values, so the read below covers the
    // default of a static node as the one above does for a dynamic node.
    root->AsMultiNode()->SetStatic(UndoLog::UndoRootKeys::kGroup.begin(), UndoLog::UndoRootKeys::kGroup.end(),
                                   0);
    EXPECT_EQ(FieldKey::Get<uint32_t>(UndoLog::UndoRootKeys::lastUndoSN, *root), 0u);
}

} // namespace
