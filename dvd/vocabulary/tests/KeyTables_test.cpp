// Tests of the key tables against the documented tables (tests/data/key_tables.tsv) and of the
// invariants every registered group keeps: slot order, name order, no defaults on subtrees, records set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/KeyTableCheck.h"
#include "dvd/vocabulary/AlternateEncodingKeys.h"
#include "dvd/vocabulary/PreferenceKeys.h"
#include "dvd/vocabulary/SessionFileKeys.h"
#include "dvd/vocabulary/StreamFileKeys.h"
#include "dvd/vocabulary/TapeListKeys.h"
#include "dvd/vocabulary/TitleSetKeys.h"
#include "dvd/vocabulary/TrackKeys.h"
#include "dvd/vocabulary/VideoManagerKeys.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"
#include "dvd/vocabulary/tests/VocabularyTestSupport.h"

namespace {

using namespace vocabtest;

// One documented row: unit, node, key, storage word, default, flags, slot.
struct Row {
    // Cells stay as raw text: key names keep their double quotes, and the slot may be "-" instead
    // of a number, so each test converts what it needs.
    std::string unit, node, key, storage, defaultText, flags, slot;
    // Counted from 1 over the whole file, comments and blank lines included, so a failure message
    // points at the line an editor shows.
    int lineNumber = 0;
};

// Uses EXPECT rather than ASSERT because a gtest ASSERT needs a function returning void. A file
// that cannot be opened therefore records a failure and gives an empty vector, which the row count
// in TheDocumentedTablesAreReadable also catches.
std::vector<Row> LoadRows() {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/dvd/vocabulary/tests/data/key_tables.tsv");
    EXPECT_TRUE(in.good()) << "key_tables.tsv not found";
    std::vector<Row> rows;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Incremented before the skip below, so that comment and blank lines still count.
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream fields(line);
        // Splitting with getline keeps an empty cell in the middle of a line but yields nothing
        // after a trailing tab. A row with an empty last cell therefore has 6 cells and is
        // reported, which is why a missing slot has to be written as "-".
        std::string cell;
        while (std::getline(fields, cell, '\t')) cells.push_back(cell);
        EXPECT_EQ(cells.size(), 7u) << "line " << lineNumber;
        // The expectation above does not stop the loop, so a malformed row must be dropped here
        // before cells[0] to cells[6] are read.
        if (cells.size() != 7) continue;
        // The initializer is positional: the column order in the file, the order of the members in
        // Row and this list must stay the same.
        rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6], lineNumber});
    }
    return rows;
}

// The file is read once, on the first call, so read errors are reported in whichever test calls
// this first. The vector is not modified afterwards, which lets tests keep pointers to its rows.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = LoadRows();
    return rows;
}

// The text between the outer double quotes; ok is false when the cell is not quoted.
std::string Unquote(const std::string& cell, bool& ok) {
    // The size check rejects a lone quote, where front and back are the same character and size()
    // - 2 would wrap around. A cell holding just two quotes is valid and gives an empty text.
    ok = cell.size() >= 2 && cell.front() == '"' && cell.back() == '"';
    return ok ? cell.substr(1, cell.size() - 2) : std::string();
}

// A string default as documented: a quoted text, or a quoted text followed by a remark on its
// content ("(12 spaces)") that must agree with it, or a count of zero bytes ("32 zero bytes").
std::string TextDefault(const std::string& cell, bool& ok) {
    char* countEnd = nullptr;
    // Tries the byte count form first. For "32 zero bytes" strtol gives 32 and leaves " zero
    // bytes". For a cell that begins with a quote it converts nothing and leaves countEnd at the
    // start, so the quoted form below is tried.
    const long zeros = std::strtol(cell.c_str(), &countEnd, 10);
    if (countEnd != cell.c_str() && std::string(countEnd) == " zero bytes" && zeros > 0) {
        ok = true;
        return std::string(static_cast<std::size_t>(zeros), '\0');
    }
    // The search starts after the opening quote and stops at the next one, so a documented text
    // cannot itself contain a double quote.
    const std::size_t close = cell.find('"', 1);
    ok = !cell.empty() && cell[0] == '"' && close != std::string::npos;
    if (!ok) return {};
    // With three spaces between the quotes followed by " (3 spaces)", close is 4, the text is the
    // 3 characters from index 1, and the remark is everything after the closing quote.
    const std::string text = cell.substr(1, close - 1);
    const std::string remark = cell.substr(close + 1);
    if (remark.empty()) return text;
    char* end = nullptr;
    // The offset of 2 skips the " (" that the next statement requires. A remark too short to hold
    // it leaves end null.
    const long spaces = remark.size() > 2 ? std::strtol(remark.c_str() + 2, &end, 10) : -1;
    // The order of the conditions matters: the null test comes before a string is built from end,
    // and it also stops the evaluation before the -1 of a short remark could be used as a length.
    // A remark that disagrees with the text clears ok, and the caller then fails the row.
    ok = remark.rfind(" (", 0) == 0 && end != nullptr && std::string(end) == " spaces)" &&
         text == std::string(static_cast<std::size_t>(spaces), ' ');
    return text;
}

// What a storage word in the tables means in terms of key classes. The element class is None
// except for typed arrays, and wide marks a string whose default is also checked as UTF-16 text.
struct Storage {
    int32_t storageClass;
    int32_t elementClass;
    bool wide;
};

// Gives false for an unknown word and leaves out unchanged. "string" and "wide string" map to the
// same storage class, so the class comparison cannot tell them apart; the wide flag just adds a
// check in ExpectDefault. A plain "array" has element class None, which marks it as an array of
// named elements.
bool StorageOf(const std::string& word, Storage& out) {
    static const std::map<std::string, Storage> words = {
        {"bool", {StorageClass::Bool, StorageClass::None, false}},
        {"int", {StorageClass::Int, StorageClass::None, false}},
        {"int64", {StorageClass::Int64, StorageClass::None, false}},
        {"double", {StorageClass::Float, StorageClass::None, false}},
        {"string", {StorageClass::String, StorageClass::None, false}},
        {"wide string", {StorageClass::String, StorageClass::None, true}},
        {"tree", {StorageClass::Tree, StorageClass::None, false}},
        {"array", {StorageClass::Array, StorageClass::None, false}},
        {"array of bool", {StorageClass::Array, StorageClass::Bool, false}},
        {"array of int", {StorageClass::Array, StorageClass::Int, false}},
        {"array of double", {StorageClass::Array, StorageClass::Float, false}},
        {"array of string", {StorageClass::Array, StorageClass::String, false}},
    };
    const auto found = words.find(word);
    if (found == words.end()) return false;
    out = found->second;
    return true;
}

// Compares the key's default (or a typed array's element default, read from an empty node) with
// the documented default of the row.
void ExpectDefault(const AVTreeKey& key, const Row& row, const Storage& storage, const AVTreeBase& empty) {
    const std::string where = row.node + "/" + row.key + " (line " + std::to_string(row.lineNumber) + ")";
    // A typed array's element default may be documented as "<value> per element".
    const std::string perElement = " per element";
    // A copy, because the suffix may be cut off below while the row itself is shared by all tests.
    std::string d = row.defaultText;
    if (storage.storageClass == StorageClass::Array && d.size() > perElement.size() &&
        d.compare(d.size() - perElement.size(), perElement.size(), perElement) == 0) {
        // "0 per element" has 13 characters and the suffix 12, so "0" remains. The strict size
        // comparison leaves a cell that consists of the suffix alone uncut.
        d.resize(d.size() - perElement.size());
    }
    int32_t valueClass = storage.storageClass;
    // Subtrees and arrays of named elements have no value to compare. The table must say "(none)"
    // and the whole default slot must be zero, after which the typed checks below are skipped.
    if (storage.storageClass == StorageClass::Tree ||
        (storage.storageClass == StorageClass::Array && storage.elementClass == StorageClass::None)) {
        EXPECT_EQ(d, "(none)") << where;
        EXPECT_EQ(key.GetDefaultSlot().raw, 0u) << where;
        return;
    }
    // For a typed array the checks read element 0 of an array the empty node does not hold, so the
    // result is the element default. Other keys are asked for their default directly.
    const bool element = storage.storageClass == StorageClass::Array;
    if (element) valueClass = storage.elementClass;
    switch (valueClass) {
    case StorageClass::Bool: {
        // Any third word stops here instead of being taken as false. An ASSERT in this helper
        // leaves just the helper, so the calling test goes on with the next row.
        ASSERT_TRUE(d == "true" || d == "false") << where;
        const bool actual = element ? FieldKey::GetElement<bool>(key, empty, 0) : key.GetDefault<bool>();
        EXPECT_EQ(actual, d == "true") << where;
        break;
    }
    case StorageClass::Int: {
        char* end = nullptr;
        // Parsed as 64 bits and compared without narrowing: a documented 4294967296 differs from
        // an actual 0, whereas a cast to 32 bits would make them equal.
        const long long expected = std::strtoll(d.c_str(), &end, 10);
        // The emptiness test is needed because strtoll on an empty string also leaves end at the
        // terminator, and the cell would pass as 0.
        ASSERT_TRUE(!d.empty() && *end == '\0') << where;
        const int32_t actual =
            element ? FieldKey::GetElement<int32_t>(key, empty, 0) : key.GetDefault<int32_t>();
        EXPECT_EQ(actual, expected) << where;
        break;
    }
    case StorageClass::Int64: {
        char* end = nullptr;
        const long long expected = std::strtoll(d.c_str(), &end, 10);
        ASSERT_TRUE(!d.empty() && *end == '\0') << where;
        // No storage word describes an array of 64-bit integers, so this case needs no element
        // read.
        EXPECT_EQ(key.GetDefault<int64_t>(), expected) << where;
        break;
    }
    case StorageClass::Float: {
        char* end = nullptr;
        const double expected = std::strtod(d.c_str(), &end);
        // The decimal point is required, so "1.0" is accepted and "1" is not. This keeps a
        // floating default visibly different from an integer one in the tables.
        ASSERT_TRUE(!d.empty() && *end == '\0' && d.find('.') != std::string::npos) << where;
        const double actual =
            element ? FieldKey::GetElement<double>(key, empty, 0) : key.GetDefault<double>();
        // The comparison is exact, without tolerance: the documented digits must parse to the very
        // same double as the compiled default.
        EXPECT_EQ(actual, expected) << where;
        break;
    }
    case StorageClass::String: {
        bool ok = false;
        const std::string expected = TextDefault(d, ok);
        ASSERT_TRUE(ok) << where << ": " << d;
        const std::string actual =
            element ? FieldKey::GetElement<std::string>(key, empty, 0) : key.GetDefault<std::string>();
        EXPECT_EQ(actual, expected) << where;
        // Prints both lengths on a mismatch, which helps when the texts are runs of spaces or zero
        // bytes that look alike in a message.
        EXPECT_EQ(actual.size(), expected.size()) << where;
        if (storage.wide) {
            // The same default read as UTF-16 must equal the documented text widened character by
            // character from Latin-1.
            EXPECT_EQ(key.GetDefault<std::u16string>(), Latin1ToWide(expected)) << where;
        }
        break;
    }
    default:
        // Not reached with the words StorageOf accepts: trees and untyped arrays have returned
        // above, and the other classes have their own case. A new storage word with a new class
        // ends up here until a case is added.
        FAIL() << where;
    }
    // Reading a default must not create the child. The caller passes one node for all rows, so a
    // stored value would make every later row that gets this far fail as well, and the first
    // failure names the culprit.
    EXPECT_EQ(empty.AsMultiNode()->ChildCount(), 0u) << where << ": reading stored something";
}

TEST(KeyTables, TheDocumentedTablesAreReadable) {
    const auto& rows = Rows();
    // Guards the other tests against passing on nothing: with no rows loaded,
    // EveryTableMatchesItsDocumentedRows would skip each group. The number has to be changed
    // together with the table file.
    ASSERT_EQ(rows.size(), 1846u);
    for (const Row& row : rows) {
        Storage storage{};
        EXPECT_TRUE(StorageOf(row.storage, storage)) << "line " << row.lineNumber << ": " << row.storage;
        EXPECT_FALSE(row.node.empty() || row.node[0] == '?') << "line " << row.lineNumber;
    }
}

// Each compiled table equals its documented table row by row: name, storage class, typed default,
// flags 0 and slot.
TEST(KeyTables, EveryTableMatchesItsDocumentedRows) {
    // Keyed by unit and node, since one node name can occur in several units. Appending keeps the
    // file order, so position i in a vector is the documented position of the key in its group.
    std::map<std::pair<std::string, std::string>, std::vector<const Row*>> documented;
    for (const Row& row : Rows()) documented[{row.unit, row.node}].push_back(&row);

    // One node shared by all comparisons; ExpectDefault checks after each typed read that it is
    // still empty.
    const NodePtr empty = NewTree("empty");
    for (const KeyGroupEntry& entry : AllGroups()) {
        const KeyGroup& group = *entry.group;
        const auto found = documented.find({entry.unit, group.nodeName->Text()});
        if (found == documented.end()) continue; // checked by the registration test
        const std::vector<const Row*>& rows = found->second;
        // Must hold before the loop indexes the group by row number. As an ASSERT in the test body
        // it ends the whole test, so the groups after a mismatch are not compared in that run.
        ASSERT_EQ(group.size(), rows.size()) << Label(entry);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = *rows[i];
            const AVTreeKey& key = *group.begin()[i];
            const std::string where = Label(entry) + " row " + std::to_string(i);
            bool quoted = false;
            EXPECT_EQ(key.GetNameText(), Unquote(row.key, quoted)) << where;
            // Unquote returns an empty text for an unquoted cell; this separate check shows that
            // the table cell is at fault rather than the key name.
            EXPECT_TRUE(quoted) << where;
            Storage storage{};
            ASSERT_TRUE(StorageOf(row.storage, storage)) << where;
            EXPECT_EQ(key.GetStorageClass(), storage.storageClass) << where;
            EXPECT_EQ(key.GetElementClass(), storage.elementClass) << where;
            EXPECT_EQ(row.flags, "0") << where;
            EXPECT_EQ(key.GetFlags(), 0) << where;
            // A "-" in the table stands for slot index -1; any other cell is read as a number.
            EXPECT_EQ(key.GetSlotIndex(), row.slot == "-" ? -1 : std::atoi(row.slot.c_str())) << where;
            ExpectDefault(key, row, storage, *empty);
        }
    }
}

// The groups whose tables are documented as the current group of the same name (or, for the older
// "MPVS", by a rule over it) rather than row by row; LegacyKeys_test.cpp checks them against it.
const std::vector<std::pair<std::string, std::string>>& RuleCheckedGroups() {
    // The order matters: the registration test compares this list as a sequence with the groups
    // found in AllGroups, so a new entry belongs at its place in registration order.
    static const std::vector<std::pair<std::string, std::string>> groups = {
        {"LegacyEncoderSetKeys", "MPVS"},        {"LegacySessionFileKeys", "ChapterPoint"},
        {"LegacySessionFileKeys", "source"},     {"LegacySessionFileKeys", "GOP_Header"},
        {"LegacySessionFileKeys", "Pic_Header"}, {"LegacySessionFileKeys", "Seq_Header"},
        {"LegacySessionFileKeys", "TapeList"},   {"LegacySessionFileKeys", "Tape"},
        {"LegacySessionFileKeys", "CPName"},     {"LegacySessionFileKeys", "CPTime"},
        {"LegacyMapOverlayKeys", "SPUParams"},   {"LegacyMapOverlayKeys", "SPUTracks"},
        {"LegacyMapOverlayKeys", "Data"},        {"LegacyMapOverlayKeys", "Color"},
        {"LegacyMapOverlayKeys", "Contrast"},    {"LegacyMapOverlayKeys", "DisplayArea"},
        {"LegacyMapOverlayKeys", "ImageOffset"}, {"LegacyMapOverlayKeys", "HLIParams"},
        {"LegacyMapOverlayKeys", "HLITracks"},   {"LegacyMapOverlayKeys", "hli_info"},
        {"LegacyMapOverlayKeys", "OGTParams"},   {"LegacyMapOverlayKeys", "Area"},
        {"LegacyMapOverlayKeys", "YCbCrMix"},    {"LegacyMapOverlayKeys", "Rect"},
    };
    return groups;
}

// Every documented table is registered, in the documented order, and nothing else but the node
// types without keys and the groups checked by rule.
TEST(KeyTables, EveryDocumentedTableIsRegisteredAndNothingElse) {
    std::vector<std::pair<std::string, std::string>> documented;
    for (const Row& row : Rows()) {
        // Consecutive rows of one table collapse into a single entry. If the rows of a table were
        // split into two runs in the file, it would be listed twice and the comparison with the
        // registered groups would fail.
        if (documented.empty() || documented.back() != std::make_pair(row.unit, row.node)) {
            documented.emplace_back(row.unit, row.node);
        }
    }
    std::vector<std::pair<std::string, std::string>> registered;
    std::vector<std::pair<std::string, std::string>> keyless;
    std::vector<std::pair<std::string, std::string>> byRule;
    const auto& ruleChecked = RuleCheckedGroups();
    for (const KeyGroupEntry& entry : AllGroups()) {
        auto id = std::make_pair(std::string(entry.unit), entry.group->nodeName->Text());
        // Tested before the size, so a group on the rule list is kept out of both other lists
        // whether or not it has keys.
        if (std::find(ruleChecked.begin(), ruleChecked.end(), id) != ruleChecked.end()) {
            byRule.push_back(id);
            continue;
        }
        (entry.group->size() == 0 ? keyless : registered).push_back(id);
    }
    // Comparing vectors checks order and repetition as well as membership: a group that is
    // missing, extra, doubled or moved fails.
    EXPECT_EQ(registered, documented);
    const std::vector<std::pair<std::string, std::string>> expectedKeyless = {
        {"ProjectRootKeys", "uniqueCounts"},
        {"SessionFileKeys", "uniqueCounts"},
        {"SubpictureKeys", "StillParams"},
        {"FrameCacheKeys", "CleanUpThread"},
        {"FrameCacheKeys", "InternalStorage"},
        {"GeometryKeys", "Geometry"},
        {"ImageScriptKeys", "ImagerUniqueCounts"},
        {"DirEntryKeys", "DirEntryUniqueCounts"},
        {"MenuCommonKeys", "MenuCoreCommon"},
        {"LegacySessionReferenceKeys", "StreamSesInfo"},
        {"LegacySessionReferenceKeys", "StreamStrInfo"}};
    EXPECT_EQ(keyless, expectedKeyless);
    // Also proves that the rule list has no stale entry, since each pair in it must turn up among
    // the registered groups exactly once.
    EXPECT_EQ(byRule, RuleCheckedGroups());
}

TEST(KeyTables, SlotsAreInNameOrderWithoutGapsOrDuplicates) {
    for (const KeyGroupEntry& entry : AllGroups()) {
        const KeyGroup& group = *entry.group;
        // CheckKeyTable returns its findings as texts, so comparing with an empty vector prints
        // them when the check fails.
        EXPECT_EQ(CheckKeyTable(group.begin(), group.end()), std::vector<std::string>()) << Label(entry);
        for (std::size_t i = 0; i < group.size(); ++i) {
            const AVTreeKey* key = group.begin()[i];
            ASSERT_NE(key, nullptr) << Label(entry) << " " << i;
            // Slot equal to position, starting at 0, rules out gaps and duplicates in one
            // comparison.
            EXPECT_EQ(key->GetSlotIndex(), static_cast<int32_t>(i))
                << Label(entry) << " " << key->GetNameText();
            if (i > 0) {
                // Strictly less, so two names in a group that differ just in case also fail: they
                // compare as 0.
                EXPECT_LT(
                    CompareNoCase(ToLower(group.begin()[i - 1]->GetNameText()), ToLower(key->GetNameText())),
                    0)
                    << Label(entry) << " " << key->GetNameText();
            }
        }
    }
}

// "_" sorts before letters and case is folded: the orders the documented tables rely on.
TEST(KeyTables, NameOrderFoldsCaseAndPutsUnderscoreFirst) {
    const std::pair<const AVTreeKey*, const AVTreeKey*> pairs[] = {
        {&GrenwickPrefs::GrenwickPrefsKeys::AVSetup, &GrenwickPrefs::GrenwickPrefsKeys::avSetupInitialized},
        {&GrenwickPrefs::GrenwickPrefsKeys::avSetupInitialized,
         &GrenwickPrefs::GrenwickPrefsKeys::EncodeSetup},
        {&DravelCore::VolInfoKeys::application_name, &DravelCore::VolInfoKeys::BuildJoliet},
        {&DravelCore::VolInfoKeys::discSize, &DravelCore::VolInfoKeys::disk_name},
        {&DravelCore::VolInfoKeys::disk_name, &DravelCore::VolInfoKeys::divxFrequency},
        {&DravelCore::SegmentKeys::line21_field2, &DravelCore::SegmentKeys::line21_Offset_field1},
        {&DravelCore::TT_PB_TYKeys::TT_PB_TY4, &DravelCore::TT_PB_TYKeys::TT_TY},
    };
    // Both keys of a pair belong to the same group, because slot indexes can be compared within
    // one group alone. In plain byte order "line21_Offset_field1" would come before
    // "line21_field2", as 'O' is below 'f'; with case folded, 'f' comes before 'o' and the order
    // turns round.
    for (const auto& [before, after] : pairs) {
        EXPECT_LT(before->GetSlotIndex(), after->GetSlotIndex()) << after->GetNameText();
        EXPECT_LT(CompareNoCase(before->GetNameText(), after->GetNameText()), 0) << after->GetNameText();
    }
}

TEST(KeyTables, SubtreeKeysCarryNoDefaultAndEveryKeyHoldsFlagsZero) {
    std::size_t keys = 0;
    for (const KeyGroupEntry& entry : AllGroups()) {
        for (const AVTreeKey* key : *entry.group) {
            ++keys;
            EXPECT_EQ(key->GetFlags(), 0) << key->GetNameText();
            EXPECT_FALSE(key->GetName().IsNull());
            // Interning the key's text again must give the name the key already holds, so a lookup
            // by an interned name finds the key.
            EXPECT_EQ(key->GetName(), InternName(key->GetNameText())) << key->GetNameText();
            if (key->IsTreeOrArray()) {
                // Checks the pointer member of the default slot: a key for a tree or an array must
                // not point at a default subtree.
                EXPECT_EQ(key->GetDefaultSlot().subtree, nullptr) << key->GetNameText();
            } else {
                EXPECT_EQ(key->GetElementClass(), StorageClass::None) << key->GetNameText();
            }
            if (key->GetStorageClass() == StorageClass::String) {
                // A string key needs a string object for its default even when the default text is
                // empty; null is not accepted as a substitute.
                EXPECT_NE(key->GetDefaultSlot().stringValue, nullptr) << key->GetNameText();
            }
        }
    }
    // The documented tables have 1846 rows and the keyless groups add none, so the other 158 keys
    // belong to the groups listed in RuleCheckedGroups. Adding a key changes this total.
    EXPECT_EQ(keys, 2004u);
}

TEST(KeyTables, GroupsAreRegisteredOnceWithTheirRecordsSetAndPrototypesEmpty) {
    std::set<const KeyGroup*> groups;
    std::set<std::pair<std::string, std::string>> names;
    // The closed list of schema names a group may be registered under; a new schema has to be
    // added here.
    const std::set<std::string> schemas = {"GrenwickPrefs", "SubImportParam",  "DravelCore", "Stream",
                                           "FileReference", "TesmarCacheBase", "Geometry",   "Image",
                                           "MenuCore",      "OldStreams",      "OldSF"};
    for (const KeyGroupEntry& entry : AllGroups()) {
        const KeyGroup* group = entry.group;
        ASSERT_NE(group, nullptr);
        // insert reports false in second when the element was already there, which is how a group
        // registered twice is found.
        EXPECT_TRUE(groups.insert(group).second) << Label(entry);
        ASSERT_NE(group->nodeName, nullptr) << entry.unit;
        EXPECT_FALSE(group->nodeName->Text().empty()) << entry.unit;
        // Node names have to be unique within a schema, not overall: "Tape", for example, is
        // registered both as a current and as a legacy group.
        EXPECT_TRUE(names.insert({entry.schema, group->nodeName->Text()}).second) << Label(entry);
        EXPECT_EQ(schemas.count(entry.schema), 1u) << Label(entry);
        ASSERT_NE(group->prototype, nullptr) << Label(entry);
        // The holder has to exist but must not hold a prototype yet, and the node's name record
        // must not refer to one either.
        EXPECT_EQ(group->prototype->Get(), nullptr) << Label(entry);
        EXPECT_EQ(group->nodeName->GetPrototype(), nullptr) << Label(entry);
        // The key pointer is null exactly when the group has no keys, so code may test either one.
        EXPECT_EQ(group->begin() == nullptr, group->size() == 0) << Label(entry);
    }
    // Made up of 257 documented tables, 11 groups without keys and 24 checked by rule. The sum
    // changes with each registered group.
    EXPECT_EQ(groups.size(), 292u);
}

// Every array key has one element-name record; typed arrays (unnamed elements) have none; sets
// (tree keys) have one where their elements share a name.
TEST(KeyTables, ElementRecordsBelongToTheirGroupsArrayAndSetKeys) {
    std::size_t records = 0;
    for (const KeyGroupEntry& entry : AllGroups()) {
        const KeyGroup& group = *entry.group;
        std::map<const AVTreeKey*, int> perKey;
        // The records form a half-open range; a group without any has equal ends and the loop does
        // not run.
        for (const ElementRecord* record = group.firstElement; record != group.lastElement; ++record) {
            ++records;
            ASSERT_NE(record->name, nullptr) << Label(entry);
            EXPECT_FALSE(record->name->Text().empty()) << Label(entry);
            EXPECT_EQ(record->name->GetPrototype(), nullptr) << Label(entry);
            // A record without a key names elements that belong to no key of the group, as "si" in
            // StreamInfo. It counts towards the total but has no key to check.
            if (record->key == nullptr) continue;
            ++perKey[record->key];
            bool inGroup = false;
            // Compares addresses, not names: a key of the same name in another group does not
            // satisfy this.
            for (const AVTreeKey* key : group) inGroup = inGroup || key == record->key;
            EXPECT_TRUE(inGroup) << Label(entry) << " " << record->key->GetNameText();
            EXPECT_TRUE(record->key->GetStorageClass() == StorageClass::Tree ||
                        (record->key->GetStorageClass() == StorageClass::Array &&
                         record->key->GetElementClass() == StorageClass::None))
                << Label(entry) << " " << record->key->GetNameText();
        }
        for (const AVTreeKey* key : group) {
            const bool namedArray =
                key->GetStorageClass() == StorageClass::Array && key->GetElementClass() == StorageClass::None;
            // The count is looked up first so that asking for a key without records does not
            // insert an entry into the map.
            const int count = perKey.count(key) != 0 ? perKey[key] : 0;
            if (namedArray) {
                EXPECT_EQ(count, 1) << Label(entry) << " " << key->GetNameText();
            } else if (key->GetStorageClass() == StorageClass::Tree) {
                EXPECT_LE(count, 1) << Label(entry) << " " << key->GetNameText();
            } else {
                EXPECT_EQ(count, 0) << Label(entry) << " " << key->GetNameText();
            }
        }
    }
    // Equals the number of entries in kDocumentedElements, so a new element name means changing
    // both.
    EXPECT_EQ(records, 144u);
}

// The element names as documented with each node type: node, key (empty for a name a group makes
// without a key), element name.
struct DocumentedElement {
    const char* node;
    const char* key;
    const char* name;
};

// Listed in registration order and, within a group, in record order. Repeated lines such as those
// for "StreamFile" and "Tape" are intended: they come from separate groups with the same node
// name, and removing one breaks the sequence comparison.
constexpr DocumentedElement kDocumentedElements[] = {
    {"EncodeSetup", "AudioSets", "AudioSet"},
    {"EncodeSetup", "VideoSets", "VideoSet"},
    {"DR", "Fades", "fade"},
    {"DR", "FX", "fx"},
    {"DR", "GlobalPalette", "CP"},
    {"DR", "PGC", "pgc"},
    {"DR", "sessionFiles", "sf"},
    {"DR", "VTS", "vts"},
    {"Track", "AudioChannels", "AudioChannel"},
    {"Track", "Effect", "effect"},
    {"Track", "Stream", "strm"},
    {"Track", "TextOverlay", "text"},
    {"Track", "Transition", "trans"},
    {"Track", "TXTDT_LU", "td"},
    {"AudioChannel", "TXTDT_LU", "td"},
    {"Segment", "buttons", "btn"},
    {"VolInfo", "ISO9660", "PrimaryVolumeDescriptor"},
    {"VolInfo", "TXTDT_LU", "td"},
    {"EntryPoint", "CellCommand", "cmd"},
    {"EntryPoint", "TXTDT_LU", "td"},
    {"RemoteCommand", "AngleCommand", "cmd"},
    {"RemoteCommand", "AudioCommand", "cmd"},
    {"RemoteCommand", "ChapterCommand", "cmd"},
    {"RemoteCommand", "RootCommand", "cmd"},
    {"RemoteCommand", "SubtitleCommand", "cmd"},
    {"RemoteCommand", "TitleCommand", "cmd"},
    {"TXTDT_PTT", "TXTDT_LU", "td"},
    {"PaletteEntry", "Entries", "Entry"},
    {"PGC", "eDVDTimeMarker", "tm"},
    {"PGC", "entryPoint", "bp"},
    {"PGC", "NextCommand", "cmd"},
    {"PGC", "PGC_AST_CTLT", "PGC_AST_CTLT"},
    {"PGC", "PGC_PLT", "cp"},
    {"PGC", "PGC_SPST_CTLT", "sctl"},
    {"PGC", "PlayList", "pl"},
    {"PGC", "PostCommand", "cmd"},
    {"PGC", "PreCommand", "cmd"},
    {"PGC", "PreviousCommand", "cmd"},
    {"PGC", "track", "trk"},
    {"Components", "endAction", "cmd"},
    {"VTS", "VTS_PGCI_SRP", "srp"},
    {"VTS", "VTSTT", "tt"},
    {"VTSM", "VTSM_LU", "lu"},
    {"LU", "LU_PGCI_SRP", "srp"},
    {"TT", "TXTDT_LU", "td"},
    {"AutoDVD", "encodeClips", "encodeClip"},
    {"SVCD", "SVCDCommandLists", "SVCDCommandList"},
    {"SVCD", "SVCDEndLists", "EndList"},
    {"SVCD", "SVCDLot", "ListID"},
    {"SVCD", "SVCDPlayLists", "SVCDPlayList"},
    {"SVCD", "SVCDSelectLists", "SVCDSelectList"},
    {"SVCD", "SVCDSPItems", "SVCDSPItem"},
    {"SVCD", "SVCDTracks", "SVCDTrack"},
    {"SVCD", "VolumeStartTimes", "VST"},
    {"VMG", "PTL_MAI", "CountryTable"},
    {"VMG", "TXTDT_LU", "td"},
    {"VMG", "VMGM_LU", "lu"},
    {"TextData", "TXTDT_LU_SRP", "srp"},
    {"AMG", "AMGM_LU", "lu"},
    {"AMG", "ATTG", "attg"},
    {"AMG", "TXTDT_LU", "td"},
    {"Group", "ATT", "att"},
    {"CMD", "GPRMBitFields", "bf"},
    {"AudioSPUAttribute", "Streams", "attr"},
    {"AOS", "ATSS", "ats"},
    {"ATS", "AOBS", "aob"},
    {"ATS", "PGCS", "apgc"},
    {"AOB", "PGS", "atrk"},
    {"ATrack", "CELLS", "idx"},
    {"APGC", "PGS", "apg"},
    {"APG", "DLIST", "dlist"},
    {"ASVS", "ASVOBS_SP_PLT", "plt"},
    {"ASVS", "ASVU", "asvu"},
    {"ASVU", "ASV", "asv"},
    {"ASV", "ButtonEvent", "btn"},
    {"ASV", "stream", "asvsm"},
    {"History", "EditHistory", "eHistory"},
    {"ParamSet", "BoolSet", "psBool"},
    {"ParamSet", "DoubleSet", "psDouble"},
    {"ParamSet", "LongSet", "psLong"},
    {"ParamSet", "StringSet", "psString"},
    {"ParamSet", "UInt32Set", "psUInt32"},
    {"Slide", "SlideSet", "sl"},
    {"Transition", "TransitionSet", "ts"},
    {"ButtonAction", "Command", "cmd"},
    {"ButtonAction", "eDVDEvent", "event"},
    {"SVCDTrack", "AVTracks", "AVTrack"},
    {"SVCDTrack", "EntryPoints", "EP"},
    {"AVTrack", "EStreams", "EStream"},
    {"SVCDSelectList", "SelectionAreaEntries", "SA"},
    {"SVCDSelectList", "SelectionOffsets", "SOF"},
    {"SVCDPlayList", "PlayItemNos", "PIN"},
    {"SVCDCommandList", "CommandLists", "CommLst"},
    {"StreamFile", "ChapterPoints", "cp"},
    {"StreamFile", "FrameCacheRefs", "FrameCacheRef"},
    {"StreamFile", "SourceArray", "source"},
    {"StreamFile", "SystemStreamParts", "SystemStreamPart"},
    {"TapeList", "Tapes", "Tape"},
    {"Tape", "CPNames", "CPName"},
    {"Tape", "CPTimes", "CPTime"},
    {"HLI", "buttons1", "btn"},
    {"HLI", "buttons2", "btn"},
    {"HLI", "buttons3", "btn"},
    {"StreamInfo", "", "si"},
    {"SessionFile", "StreamFileArray", "S"},
    {"MPVEPARAM", "MPVSTATIC_ARRAY", "me"},
    {"Alternates", "AlternatesArray", "alt"},
    {"HLITracks", "HL_Info", "hli_info"},
    {"MPEGMap", "AudioFramesizes", "af"},
    {"MPEGMap", "EntryPoints", "e"},
    {"OGTParams", "Areas", "Area"},
    {"SceneList", "Scenes", "Scene"},
    {"SPUTracks", "SP_DCMetaCmds", "Data"},
    {"TLCONTPARAMS", "TLPARAM_ARRAY", "TLPARAM"},
    {"TLPOINTPARAMS", "TLPARAM_ARRAY", "TLPARAM"},
    {"TesmarCache", "elLRU", "LRUList"},
    {"TesmarCache", "elName", "NameList"},
    {"ImageScript", "additions", "fi"},
    {"ImageScript", "Targets", "tg"},
    {"ImageSource", "folders", "filedescriptor"},
    {"DirEntry", "entries", "entry"},
    {"DeviceInfo", "supportedSpeeds", "sp"},
    {"ImageInfo", "vob_table", "vob"},
    {"MediaContents", "track_rzone", "info"},
    {"session_info", "disc_sessions", "disc_session"},
    {"MenuItem", "GroupedItems", "item"},
    {"HLILayer", "Commands", "cmd"},
    {"Menu", "MenuItems", "MenuItem"},
    {"SessionFile", "StreamInfoArray", "StreamInfo"},
    {"StreamInfo", "ChapterPoints", "cp"},
    {"StreamFile", "SourceArray", "source"},
    {"StreamFile", "SystemStreamParts", "SystemStreamPart"},
    {"TapeList", "Tapes", "Tape"},
    {"Tape", "CPNames", "CPName"},
    {"Tape", "CPTimes", "CPTime"},
    {"MPEGMap", "EntryPoints", "e"},
    {"SPUTracks", "SP_DCMetaCmds", "Data"},
    {"HLITracks", "HL_Info", "hli_info"},
    {"OGTParams", "Areas", "Area"},
    {"MPVEPARAM", "MPVSTATIC_ARRAY", "me"},
    {"TLCONTPARAMS", "TLPARAM_ARRAY", "TLPARAM"},
    {"TLPOINTPARAMS", "TLPARAM_ARRAY", "TLPARAM"},
    {"SF", "streamDescriptions", "ID_"},
    {"SFStream", "FrameCacheRefs", "FrameCacheRef"},
};

TEST(KeyTables, ElementNamesAreTheDocumentedOnes) {
    std::vector<std::string> expected;
    for (const DocumentedElement& e : kDocumentedElements) {
        // Each entry becomes one text, such as "DR/Fades -> fade", so that a mismatch is readable
        // in the failure output. An empty key gives "StreamInfo/ -> si".
        expected.push_back(std::string(e.node) + "/" + e.key + " -> " + e.name);
    }
    std::vector<std::string> actual;
    for (const KeyGroupEntry& entry : AllGroups()) {
        const KeyGroup& group = *entry.group;
        for (const ElementRecord* record = group.firstElement; record != group.lastElement; ++record) {
            // A record without a key contributes an empty key text here, matching the empty string
            // in the documented list.
            actual.push_back(group.nodeName->Text() + "/" + (record->key ? record->key->GetNameText() : "") +
                             " -> " + record->name->Text());
        }
    }
    EXPECT_EQ(actual, expected);
}

// A node name may also name the elements of another node's array.
TEST(KeyTables, SomeNodeNamesAreAlsoElementNames) {
    const std::pair<const NameRecord*, const NameRecord*> pairs[] = {
        {&Stream::altKeys::kNodeName, &Stream::AlternatesKeys::AlternatesArrayElement},
        {&Stream::hli_infoKeys::kNodeName, &Stream::HLITracksKeys::HL_InfoElement},
        {&Stream::CPNameKeys::kNodeName, &Stream::TapeKeys::CPNamesElement},
        {&Stream::CPTimeKeys::kNodeName, &Stream::TapeKeys::CPTimesElement},
        {&Stream::FrameCacheRefKeys::kNodeName, &Stream::StreamFileKeys::FrameCacheRefsElement},
        {&Stream::sourceKeys::kNodeName, &Stream::StreamFileKeys::SourceArrayElement},
    };
    for (const auto& [node, element] : pairs) {
        // The two uses have separate name records with equal text, so comparing record addresses
        // cannot tell that a node is an element of that array; the text has to be compared.
        EXPECT_NE(node, element);
        EXPECT_EQ(node->Text(), element->Text());
    }
    // Kept out of the pairs above because its text differs from the name of the elements it is
    // used for.
    EXPECT_EQ(DravelCore::PTLLevelKeys::kNodeName.Text(), "PTLLevel"); // also names "CountryTable" elements
}

} // namespace
