// Tests of the video manager: parental fields and tables, region flags, menu language units and prototypes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RootTestSupport.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/VideoManagerKeys.h"

namespace {

// A logged project whose video manager is reached through the root (bound to its key tables when
// asked, as a new project is).
struct VmgProject {
    roottest::Project project{true};
    // Starts unbound and is assigned in the constructor, once the tree has its final form.
    VMGEditor vmg;

    explicit VmgProject(bool bound = false) {
        roottest::EnsurePrototypes();
        // Binding comes after the prototypes and before GetVMG, so the video manager editor is
        // taken from the bound tree.
        if (bound) project.editor.BindSchema(8);
        vmg = project.editor.GetVMG();
    }
    // The number of the last logged change. Tests compare it before and after a call, because
    // building the project may already have recorded changes.
    uint32_t Changes() const { return project.editor.GetAccessor().GetLog().LastChangeNumber(); }
};

// A project read from its text and bound as an opened project (flags 10).
struct VmgFile {
    // Holds the parsed tree for the two editors declared after it; members are destroyed in
    // reverse order, so the editors go first.
    NodePtr root;
    DREditor editor;
    VMGEditor vmg;

    explicit VmgFile(const std::string& vmgText) {
        roottest::EnsurePrototypes();
        // The caller passes just the content of the VMG node, and the wrapping makes it a whole
        // project text.
        root = roottest::ParseTree("DR = { VMG = { " + vmgText + " } }");
        editor = DREditor(root->AsMultiNode(), AVUndoAccessor());
        editor.BindSchema(10);
        vmg = editor.GetVMG();
    }
};

constexpr uint16_t kVmgUS = 0x5553; // "US": first letter in the high byte

// Without a country the field has a single bit at position 2 * (level - 1): level 3 gives bit 4,
// which is 0x0010, and level 8 gives bit 14, which is 0x4000. Levels outside 1 to 8 give 0, also
// 40, which would be too far to shift a 32-bit value.
TEST(VmgParental, NoCountryGivesOneBitPerLevelWithoutTables) {
    struct Row {
        int32_t level;
        uint16_t field;
    };
    const Row rows[] = {{1, 0x0001}, {2, 0x0004}, {3, 0x0010}, {8, 0x4000}, {0, 0}, {9, 0}, {-1, 0}, {40, 0}};
    VmgProject plain;
    VmgFile withTables("PTL_MAI = [ ZZ = [ a = { PTL_ID_FLD_VMG = 7 } ] ]");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        EXPECT_EQ(plain.vmg.GetParentalIDField(VMGEditor::kNoCountry, row.level), row.field);
        // The code 0x5A5A spells "ZZ", and the file has a table of that name holding 7. The result
        // is still the one-bit pattern, so that table is not consulted for this code.
        EXPECT_EQ(withTables.vmg.GetParentalIDField(0x5A5A, row.level), row.field);
    }
    // The lookups above must not create a table as a side effect.
    EXPECT_EQ(plain.vmg.GetPTL_MAIArray().GetChildCount(), 0u);
}

// Level n reads the record at index n - 1 whatever its name, so level 2 is `b`. 74565 is 0x12345,
// and the field keeps the low 16 bits, 0x2345.
TEST(VmgParental, CountryTablesAreNamedHighByteFirstAndCutTo16Bits) {
    VmgFile file("PTL_MAI = [ US = [ a = { PTL_ID_FLD_VMG = 16 }, b = { PTL_ID_FLD_VMG = 74565 }, "
                 "c = { PTL_ID_FLD_VMG = 65535 } ] ]");
    EXPECT_TRUE(file.vmg.HasCountryTable(kVmgUS));
    // The two letters swapped must not match, which fixes the byte order of the code.
    EXPECT_FALSE(file.vmg.HasCountryTable(0x5355)); // "SU"
    EXPECT_FALSE(file.vmg.HasCountryTable(0x5500)); // a zero byte names no table
    EXPECT_FALSE(file.vmg.HasCountryTable(0x0055));
    EXPECT_EQ(file.vmg.GetParentalIDField(kVmgUS, 1), 0x0010);
    EXPECT_EQ(file.vmg.GetParentalIDField(kVmgUS, 2), 0x2345); // 0x12345 cut to 16 bits
    EXPECT_EQ(file.vmg.GetParentalIDField(kVmgUS, 3), 0xFFFF);
    EXPECT_EQ(file.vmg.GetParentalIDField(0x4652, 1), 0); // "FR": no table
    // The level range is checked before the records: 0 and 9 give 0 even though the table exists,
    // while 4 to 8 are legal levels that may lack a record.
    EXPECT_EQ(file.vmg.GetParentalIDField(kVmgUS, 0), 0);
    EXPECT_EQ(file.vmg.GetParentalIDField(kVmgUS, 9), 0);
    // Too few level records: the index error, nothing changed.
    const std::string before = roottest::TreeText(*file.root);
    // Level 4 needs index 3, but the table has just three records, at 0 to 2. A missing record is
    // an error, whereas a missing table gives 0.
    EXPECT_EQ(testsupport::Raised([&] { file.vmg.GetParentalIDField(kVmgUS, 4); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(testsupport::Raised([&] { file.vmg.GetParentalIDField(kVmgUS, 8); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(roottest::TreeText(*file.root), before);
}

// Binding has to go through the country arrays down to the level records, since the countries are
// data and not names known to the schema. The empty table DE must pass as well.
TEST(VmgParental, OpeningBindsTheLevelRecordsOfEveryCountryTable) {
    VmgFile file("PTL_MAI = [ US = [ a = { PTL_ID_FLD_VMG = 3 } ], DE = [ ], FR = [ a = { }, b = { "
                 "PTL_ID_FLD_VMG = 9 } ] ]");
    const PTLCountryArray tables = file.vmg.GetPTL_MAIArray();
    ASSERT_EQ(tables.GetChildCount(), 3u);
    for (const PTLLevelArray& table : tables) {
        SCOPED_TRACE(table.GetNode()->GetNameText());
        EXPECT_EQ(table.GetNode()->GetStorageClass(), StorageClass::Array); // the tables stay arrays
        // A static container marks a record as bound to its key table, while the array around it
        // keeps its storage class.
        for (const PTLLevelEditor& level : table) EXPECT_TRUE(level.GetNode()->HasStaticContainer());
    }
    EXPECT_EQ(file.vmg.GetParentalIDField(0x4652, 2), 9);
    // The record `a` exists without the key, so this is the key's default and not a missing
    // record.
    EXPECT_EQ(tables.FindByName("FR").GetAt(0).GetPTL_ID_FLD_VMG(), 0u);
    // An unknown key in a level record is refused as in any other node, and dropped with flag 2.
    const NodePtr strict = roottest::ParseTree("DR = { VMG = { PTL_MAI = [ US = [ a = { bogus = 1 } ] ] } }");
    // The refusal names the full path down to the record, which shows that the check runs at that
    // depth.
    EXPECT_EQ(roottest::RefusalOf([&] { DREditor(strict->AsMultiNode(), AVUndoAccessor()).BindSchema(8); }),
              "Named item (bogus) not found in container at DR/VMG/PTL_MAI/US/a");
    // The values survive saving and reading again.
    const NodePtr again = roottest::ParseTree(roottest::TreeText(*file.root));
    DREditor reread(again->AsMultiNode(), AVUndoAccessor());
    reread.BindSchema(10);
    EXPECT_EQ(reread.GetVMG().GetParentalIDField(kVmgUS, 1), 3);
    EXPECT_EQ(reread.GetVMG().GetParentalIDField(0x4652, 2), 9);
}

// The first letter goes to the high byte and the second to the low byte. "F" gives 0x4600, the
// empty string gives 0, and "GBR" is cut to "GB", 0x4742.
TEST(VmgParental, CountriesAreTwoLettersWithMissingOnesZero) {
    VmgFile file("overview = { parentalCountries = [ \"US\", \"F\", \"\", \"GBR\" ] }");
    EXPECT_EQ(file.vmg.GetParentalCountryCount(), 4u);
    // Five expected values for four countries: the last index lies past the end and has to give 0
    // without an error.
    const std::vector<uint16_t> expected = {0x5553, 0x4600, 0x0000, 0x4742, 0x0000};
    for (uint32_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.vmg.GetParentalCountry(i), expected[i]);
    }
    VmgProject empty;
    EXPECT_EQ(empty.vmg.GetParentalCountryCount(), 0u);
    EXPECT_EQ(empty.vmg.GetParentalCountry(0), 0);
}

TEST(VmgParental, ClearingErasesEveryCountryTableAsUndoableChanges) {
    VmgProject doc(true);
    PTLCountryArray tables = doc.vmg.GetPTL_MAIArray();
    // US gets one level record and DE stays empty, so the change count further down covers a
    // filled table and an empty one.
    tables.InsertNamed(0, "US").Append();
    tables.InsertNamed(1, "DE");
    EXPECT_TRUE(doc.vmg.HasCountryTable(kVmgUS));
    // A table created by name already knows the class of its elements, which Append needs to make
    // a level record.
    EXPECT_EQ(tables.FindByName("US").GetElementClass()->Text(), "PTLLevel");
    const uint32_t before = doc.Changes();
    doc.vmg.ClearPTL_MAI();
    EXPECT_EQ(tables.GetChildCount(), 0u);
    EXPECT_FALSE(doc.vmg.HasCountryTable(kVmgUS));
    // Two tables give two changes. The level record inside US is erased together with its table
    // and is not counted separately.
    EXPECT_EQ(doc.Changes(), before + 2);
    doc.vmg.ClearPTL_MAI(); // nothing left: nothing recorded
    EXPECT_EQ(doc.Changes(), before + 2);
}

// Flag i is bit i of the mask: 0x02 sets VMG_CAT(1) alone. The return value says whether some
// region remains playable, so it is false just for 0xFF; 0xFE still leaves the first region free.
TEST(VmgRegions, MaskFollowsTheRegionFlags) {
    struct Row {
        uint8_t set;
        bool playable;
    };
    const Row rows[] = {{0xFF, false}, {0x02, true}, {0x00, true}, {0x7F, true}, {0xFE, true}};
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        VmgProject doc(bound);
        // Starts with a pattern that is not the expected result, so the check for 0 proves that
        // the call wrote the mask.
        uint8_t mask = 0x55;
        EXPECT_TRUE(doc.vmg.GetRegionMask(mask));
        EXPECT_EQ(mask, 0);
        // The rows run on one project in order. 0x02 after 0xFF therefore has to clear seven flags
        // as well as set one.
        for (const Row& row : rows) {
            SCOPED_TRACE(int(row.set));
            doc.vmg.SetRegionMask(row.set);
            EXPECT_EQ(doc.vmg.GetRegionMask(mask), row.playable);
            EXPECT_EQ(mask, row.set);
            const VMGIEditor info = doc.vmg.GetVMGI();
            for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(info.GetVMG_CAT(i), ((row.set >> i) & 1) != 0) << i;
            // Clearing stores false and keeps the element; the array stays at eight entries even
            // for mask 0.
            EXPECT_EQ(BoolArrayKey::Count(DravelCore::VMGIKeys::VMG_CAT, info.AsTree()), 8u);
        }
    }
}

// Writing index 5 into a fresh array grows it to six elements, with false at 0 to 4. The mask then
// has bit 5 alone, 0x20, although elements 6 and 7 do not exist.
TEST(VmgRegions, SettingOneFlagPadsWithFalse) {
    VmgProject doc;
    VMGIEditor info = doc.vmg.GetVMGI();
    const uint32_t before = doc.Changes();
    info.SetVMG_CAT(5, true);
    EXPECT_GT(doc.Changes(), before);
    EXPECT_EQ(BoolArrayKey::Count(DravelCore::VMGIKeys::VMG_CAT, info.AsTree()), 6u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_FALSE(info.GetVMG_CAT(i)) << i;
    EXPECT_TRUE(info.GetVMG_CAT(5));
    EXPECT_FALSE(info.GetVMG_CAT(6)); // past the end: the element default
    uint8_t mask = 0;
    EXPECT_TRUE(doc.vmg.GetRegionMask(mask));
    EXPECT_EQ(mask, 0x20);
}

// Plain and bound trees must agree on the defaults. The identifier is twelve blanks and not empty,
// so code that tests for an empty identifier would not notice a new project.
TEST(VmgSchema, DefaultsOfANewVideoManager) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "plain");
        VmgProject doc(bound);
        EXPECT_EQ(doc.vmg.GetId(), "            ");
        EXPECT_EQ(doc.vmg.GetId().size(), 12u);
        EXPECT_EQ(doc.vmg.GetBpIDFirstPlayReference(), "");
        EXPECT_FALSE(doc.vmg.GetHasTextDataManager());
        EXPECT_FALSE(doc.vmg.GetInitialHasPTL());
        const VMGIEditor info = doc.vmg.GetVMGI();
        EXPECT_EQ(info.GetVolumeCount(), 1u);
        EXPECT_EQ(info.GetVolumeNumber(), 1u);
        EXPECT_EQ(info.GetPOS_CD(), 0u);
        EXPECT_EQ(info.GetPVR_ID(), "");
        EXPECT_EQ(doc.vmg.GetTextDataLUCount(), 0u);
        EXPECT_EQ(doc.vmg.GetMenuLUCount(), 0u);
        EXPECT_STREQ(doc.vmg.GetClassName(), "DravelCore::VMGEditorBase");
        EXPECT_STREQ(info.GetClassName(), "DravelCore::VMGIEditorBase");
    }
    VMGEditor unbound;
    // An editor without a node can still answer this, because the no-country pattern is computed
    // from the level alone. The calls below need the node and raise the error.
    EXPECT_EQ(testsupport::Raised([&] { unbound.GetParentalIDField(VMGEditor::kNoCountry, 1); }),
              "no error"); // no table read
    EXPECT_EQ(testsupport::Raised([&] { unbound.GetParentalCountryCount(); }),
              "Use of invalid editor : DravelCore::VMGEditorBase");
    uint8_t mask = 0;
    EXPECT_EQ(testsupport::Raised([&] { unbound.GetRegionMask(mask); }),
              "Use of invalid editor : DravelCore::VMGEditorBase");
}

// A dynamic_cast of a null pointer is null again, so each cast check covers both that a prototype
// exists and that it has the right class.
TEST(VmgSchema, FactoryHandsOutTheVideoManagerClasses) {
    roottest::EnsurePrototypes();
    const SchemaClass& root = DravelCore::DREditorBase::kSchema;
    EXPECT_NE(dynamic_cast<VMGEditor*>(root.FindEditor("VMG")), nullptr);
    EXPECT_NE(dynamic_cast<VMGOverviewEditor*>(root.FindEditor("VMG/overview")), nullptr);
    EXPECT_NE(dynamic_cast<VMGIEditor*>(root.FindEditor("VMG/VMGI")), nullptr);
    EXPECT_NE(dynamic_cast<PTLCountryArray*>(root.FindEditor("VMG/PTL_MAI")), nullptr);
    // The path ends at the country list: neither a country nor a level record resolves from the
    // root. The level class is reached through its own schema further down.
    EXPECT_EQ(root.FindEditor("VMG/PTL_MAI/x"), nullptr);
    EXPECT_EQ(root.FindEditor("VMG/PTL_MAI/US/a"), nullptr);
    EXPECT_EQ(root.FindEditor("VMG/VMGI/VMG_CAT"), nullptr);
    EXPECT_EQ(root.FindEditor("VMG/overview/parentalCountries"), nullptr);
    EXPECT_NE(dynamic_cast<LUEditor*>(root.FindEditor("VMG/VMGM_LU/Alu")), nullptr);
    EXPECT_NE(dynamic_cast<EditorArray<TextDataEditor>*>(root.FindEditor("VMG/TXTDT_LU")), nullptr);
    EXPECT_NE(dynamic_cast<StreamAttributesEditor*>(root.FindEditor("VMG/MenuStreamAttributes")), nullptr);
    EXPECT_NE(dynamic_cast<PTLLevelEditor*>(DravelCore::PTLLevelEditorBase::kSchema.FindEditor("")), nullptr);
    EXPECT_EQ(DravelCore::PTLLevelEditorBase::kSchema.FindEditor("PTL_ID_FLD_VMG"), nullptr);
}

// The menu subpicture block: its declared count and its stream records.
void ExpectOneMenuSubpictureStream(VMGEditor& vmg) {
    // The count and the list are stored separately and can disagree, so both are checked.
    AudioSPUAttributeEditor subpicture = vmg.GetMenuStreamAttributes().GetSubpicture();
    EXPECT_EQ(subpicture.GetStreamCount(), 1u);
    EXPECT_EQ(subpicture.GetStreams().GetChildCount(), 1u);
}

// GetMenuLU first brings the menu subpicture block to exactly one stream, whether or not a unit is
// found or created. A plain lookup can therefore change the project.
TEST(VmgMenuUnits, AskingForAUnitLeavesOneMenuSubpictureStream) {
    struct Row {
        const char* name;
        uint32_t count;   // streamCount before
        uint32_t records; // stream records before
        // Passed to GetMenuLU; without it a missing unit gives an invalid editor.
        bool create;
    };
    const Row rows[] = {{"absent block, not created", 0, 0, false},
                        {"absent block, created", 0, 0, true},
                        {"three streams", 3, 3, false},
                        {"count 1, no record", 1, 0, false},
                        {"count 0, two records", 0, 2, true},
                        {"already one", 1, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        VmgProject doc;
        AudioSPUAttributeEditor subpicture = doc.vmg.GetMenuStreamAttributes().GetSubpicture();
        // Records and count are set independently to produce mismatched blocks. "count 0, two
        // records" must lose a record, and "count 1, no record" must gain one.
        for (uint32_t i = 0; i < row.records; ++i) subpicture.GetStreams().Append();
        subpicture.SetStreamCount(row.count);
        // 0x656E is "en", again with the first letter in the high byte.
        const LUEditor unit = doc.vmg.GetMenuLU(0x656E, row.create);
        EXPECT_EQ(unit.IsValid(), row.create);
        ExpectOneMenuSubpictureStream(doc.vmg);
        EXPECT_EQ(doc.vmg.GetMenuLUCount(), row.create ? 1u : 0u);
    }
}

// A video manager with the menu units [en: menu 3 -> "p1" (not an entry), "p2" (entry); menu 4 ->
// "p3" (entry)] and [fr: none].
struct VmgMenuProject : VmgProject {
    VmgMenuProject() {
        PGCArray pgcs = project.editor.GetPGCArray();
        const struct {
            const char* name;
            bool entry;
            uint32_t menu;
        } rows[] = {{"p1", false, 3}, {"p2", true, 3}, {"p3", true, 4}};
        // Created before the "fr" unit, so it is the first unit, the one a fallback search uses.
        LUEditor en = vmg.GetMenuLU(0x656E, true);
        for (const auto& row : rows) {
            // The program chain goes into the root's list, and the search pointer below refers to
            // it by name. The entry flag belongs to the chain and the menu number to the pointer,
            // so a search has to look at both.
            pgcs.InsertNamed(pgcs.GetChildCount(), row.name).SetEntryType(row.entry);
            SRPEditor srp = en.GetLU_PGCI_SRPArray().Append();
            srp.SetBpIDReference(row.name);
            srp.SetMenuID(row.menu);
        }
        // Leaves this unit without search pointers, as the case of a unit that exists but is
        // empty.
        vmg.GetMenuLU(0x6672, true);
    }
};

// For "en" and menu 3 the pointer to p1 matches the number but is passed over because p1 is no
// entry, which leaves p2. Menu 5 in "en" gives nothing even with fallback, since fallback applies
// when the unit is missing or empty and not when the menu is.
TEST(VmgMenuUnits, EntryProgramChainOfAMenuWithAndWithoutFallback) {
    struct Row {
        uint16_t code;
        uint32_t menu;
        bool fallback;
        const char* expected;
    };
    const Row rows[] = {
        {0x656E, 3, false, "p2"}, {0x656E, 4, false, "p3"}, {0x656E, 5, true, ""},
        {0x6672, 3, false, ""},   {0x6672, 3, true, "p2"}, // empty unit: the first one instead
        {0x6465, 4, false, ""},   {0x6465, 4, true, "p3"}, // no unit
    };
    VmgMenuProject doc;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " menu " + std::to_string(row.menu));
        EXPECT_EQ(doc.vmg.FindMenuEntryPGCName(row.code, row.menu, doc.project.editor, row.fallback),
                  row.expected);
    }
    EXPECT_EQ(doc.vmg.GetMenuLUCount(), 2u); // nothing created
    ExpectOneMenuSubpictureStream(doc.vmg);
}

// With no units the plain search ends with an empty name. The fallback asks for the first unit of
// an empty list, which raises the index error, so callers must have at least one unit before they
// allow it.
TEST(VmgMenuUnits, FallbackWithoutAnyUnitIsTheIndexError) {
    VmgProject doc;
    EXPECT_EQ(doc.vmg.FindMenuEntryPGCName(0x656E, 1, doc.project.editor, false), "");
    EXPECT_EQ(testsupport::Raised([&] { doc.vmg.FindMenuEntryPGCName(0x656E, 1, doc.project.editor, true); }),
              "Use of invalid editor : Not multi-node in container.");
    EXPECT_EQ(doc.vmg.GetMenuLUCount(), 0u);
}

// Three units are made and just the middle one gets a search pointer. After the removal it has
// moved from index 1 to index 0, so indexes held from before are no longer valid.
TEST(VmgMenuUnits, EmptyUnitsAreRemovedAndSearchPointersFound) {
    VmgProject doc;
    LUArray units = doc.vmg.GetVMGM_LUArray();
    units.Append().SetLCD(1);
    LUEditor middle = units.Append();
    middle.SetLCD(2);
    SRPEditor srp = middle.GetLU_PGCI_SRPArray().InsertNamed(0, "Bsrp");
    srp.SetMenuID(7);
    srp.SetBpIDReference("p9");
    units.Append().SetLCD(3);
    doc.vmg.RemoveEmptyMenuLUs();
    ASSERT_EQ(doc.vmg.GetMenuLUCount(), 1u);
    EXPECT_EQ(doc.vmg.GetMenuLUAt(0).GetLCD(), 2u);
    uint32_t menu = 0;
    uint16_t code = 0;
    // Returns the menu number and the language code of the unit through the two references; 2 is
    // the code set on the middle unit.
    doc.vmg.FindMenuSRP("Bsrp", menu, code);
    EXPECT_EQ(menu, 7u);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(doc.vmg.GetLCDOfMenuSRP("Bsrp"), 2);
    // A name that is in no unit raises an error instead of leaving the results untouched silently.
    EXPECT_EQ(testsupport::Raised([&] { doc.vmg.FindMenuSRP("none", menu, code); }), "KV_X EDer -1");
    // Takes the name of the program chain referred to, "p9", and not the pointer's own name
    // "Bsrp". The unit itself stays, now empty, until RemoveEmptyMenuLUs is called again.
    doc.vmg.RemoveMenuSRPByReference("p9");
    EXPECT_EQ(doc.vmg.GetMenuLUAt(0).GetSRPCount(), 0u);
}

} // namespace
