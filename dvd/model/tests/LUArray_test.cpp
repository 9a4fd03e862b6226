// Menu language units and title sets: units by language code, search-pointer look-ups and removals,
// the menu subpicture stream count, registration and binding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "PgcTestSupport.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"

using navtest::NavProject;
using navtest::Order;
using navtest::PgcRow;
using LuNames = std::vector<std::string>;

namespace {

// The menu subpicture stream count of the title set and the length of its stream list.
std::pair<uint32_t, uint32_t> LuMenuSubpictures(VTSEditor& vts) {
    // The count and the stream list are two separate places in the tree. Returning both lets a
    // test catch one changing without the other.
    AudioSPUAttributeEditor subpicture = vts.GetMenuStreamAttributes().GetSubpicture();
    return {subpicture.GetStreamCount(), subpicture.GetStreams().GetChildCount()};
}

// Adds a search pointer naming the program chain to the unit.
SRPEditor LuAddSRP(LUEditor unit, const std::string& pgcName, uint32_t menu = 0) {
    // The unit is passed by value, but an editor refers to its node, so the pointer is added to
    // the caller's unit in the project tree.
    SRPEditor srp = unit.GetLU_PGCI_SRPArray().Append();
    // Only the name is stored here. No program chain is looked up, so the tests can use names such
    // as "p" without making a chain first.
    srp.SetBpIDReference(pgcName);
    srp.SetMenuID(menu);
    return srp;
}

} // namespace

TEST(LUArrayFind, FindByLCDCreatesOnce) {
    NavProject doc;
    LUArray units = doc.vts.GetVTSM().GetVTSM_LUArray();
    ASSERT_EQ(units.GetChildCount(), 1u); // the project's unit 0x656E
    // Without the create flag an unknown code gives an invalid editor and adds no unit. Callers
    // have to test IsValid before they use the result.
    EXPECT_FALSE(units.FindByLCD(0x6672, false).IsValid());
    EXPECT_EQ(units.GetChildCount(), 1u);
    const LUEditor created = units.FindByLCD(0x6672, true);
    EXPECT_EQ(created.GetLCD(), 0x6672u);
    EXPECT_EQ(units.GetChildCount(), 2u);
    // The second call with the create flag finds the unit made above, so the flag means "create if
    // missing" and a code does not get two units.
    EXPECT_TRUE(units.FindByLCD(0x6672, true).IsSameNode(created));
    EXPECT_EQ(units.GetChildCount(), 2u);
    EXPECT_TRUE(units.FindByLCD(0x656E, false).IsSameNode(doc.unit));
}

TEST(LUArrayFind, CodesAreComparedAsSixteenBits) {
    NavProject doc;
    doc.unit.SetLCD(0x1656Eu); // a code from a file with a bit above the low 16
    LUArray units = doc.vts.GetVTSM().GetVTSM_LUArray();
    // 0x1656E cut to its low 16 bits is 0x656E, so the unit matches. A comparison of the whole
    // value would miss it and, with the create flag set, add a second unit; the count of 1 rules
    // that out.
    EXPECT_TRUE(units.FindByLCD(0x656E, true).IsSameNode(doc.unit));
    EXPECT_EQ(units.GetChildCount(), 1u);
    const SRPEditor srp = LuAddSRP(doc.unit, "p", 7);
    // The code is cut to 16 bits on the way out as well, here and in FindSRP below.
    EXPECT_EQ(units.GetLCDOfSRP(srp.GetName()), 0x656E);
    uint32_t menu = 0;
    uint16_t code = 0;
    units.FindSRP(srp.GetName(), menu, code);
    EXPECT_EQ(menu, 7u);
    EXPECT_EQ(code, 0x656E);
}

TEST(LUArrayFind, MissingSearchPointers) {
    NavProject doc;
    LUArray units = doc.vts.GetVTSM().GetVTSM_LUArray();
    LuAddSRP(doc.unit, "p");
    // GetLCDOfSRP throws a plain text, FindSRP the engine error ('EDer', -1); both the same words.
    for (const std::string name : {"Zsrp", ""}) {
        try {
            units.GetLCDOfSRP(name);
            // Without this line a call that returned normally would pass unnoticed, as the checks
            // stand in the catch block.
            ADD_FAILURE() << "no throw";
        } catch (const std::string& text) {
            EXPECT_EQ(text, "Failed to find PGC SRP " + name);
        }
        // Start values that can be recognised afterwards: 5 and 9 must still be there once FindSRP
        // has thrown.
        uint32_t menu = 5;
        uint16_t code = 9;
        try {
            units.FindSRP(name, menu, code);
            ADD_FAILURE() << "no throw";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), 0x45446572u); // 'EDer'
            EXPECT_EQ(error.GetError(), -1);
            // The empty name is no special case: the text then simply ends with the space after
            // "SRP".
            EXPECT_EQ(std::string(error.what()), "Failed to find PGC SRP " + name);
        }
        EXPECT_EQ(menu, 5u); // outputs untouched
        EXPECT_EQ(code, 9u);
        // The title set passes on both kinds of exception unchanged, so a handler for KV_X does
        // not catch a failed GetLCDOfMenuSRP.
        EXPECT_THROW(doc.vts.GetLCDOfMenuSRP(name), std::string);
        EXPECT_THROW(doc.vts.FindMenuSRP(name, menu, code), KV_X);
    }
}

TEST(LUArrayRemove, RemoveSRPByReferenceRemovesTheFirstMatchOnly) {
    NavProject doc;
    LUArray units = doc.vts.GetVTSM().GetVTSM_LUArray();
    LUEditor second = units.FindByLCD(0x6672, true);
    LuAddSRP(doc.unit, "q");
    LuAddSRP(doc.unit, "p", 1);
    LuAddSRP(doc.unit, "p", 2);
    LuAddSRP(second, "p", 3);
    // The first unit holds q, p (menu 1) and p (menu 2), the second p (menu 3). The search goes
    // through the units in order and stops at the first "p", the one with menu 1.
    units.RemoveSRPByReference("p");
    EXPECT_EQ(Order(doc.unit.GetLU_PGCI_SRPArray()), (LuNames{"q", "p"}));
    // Both pointers named "p", so the menu number is what tells which of them is left.
    EXPECT_EQ(doc.unit.GetSRPAt(1).GetMenuID(), 2u);
    EXPECT_EQ(second.GetSRPCount(), 1u);
    // A name that no pointer refers to is ignored without an exception.
    units.RemoveSRPByReference("nothing");
    EXPECT_EQ(doc.unit.GetSRPCount(), 2u);
    EXPECT_EQ(second.GetSRPCount(), 1u);
    // Each call takes one more pointer: the first removes the p with menu 2, and only the second
    // call reaches the other unit and removes the p with menu 3.
    doc.vts.RemoveMenuSRPByReference("p");
    doc.vts.RemoveMenuSRPByReference("p");
    EXPECT_EQ(Order(doc.unit.GetLU_PGCI_SRPArray()), (LuNames{"q"}));
    EXPECT_EQ(second.GetSRPCount(), 0u);
}

TEST(LUArrayRemove, RemoveEmptyLUsKeepsTheUnitsWithSearchPointers) {
    NavProject doc;
    LUArray units = doc.vts.GetVTSM().GetVTSM_LUArray();
    LUEditor full = units.FindByLCD(2, true);
    units.FindByLCD(3, true);
    LuAddSRP(full, "p");
    // Empty units stand on both sides of the kept one, so an index that slips while units are
    // being removed would show.
    units.RemoveEmptyLUs(); // [empty, full, empty]
    ASSERT_EQ(units.GetChildCount(), 1u);
    EXPECT_TRUE(units.GetAt(0).IsSameNode(full));
}

TEST(VTSMenuUnits, GetMenuLUMakesTheSubpictureCountOne) {
    for (const bool create : {false, true}) {
        NavProject doc;
        ASSERT_EQ(LuMenuSubpictures(doc.vts), (std::pair<uint32_t, uint32_t>{0, 0}));
        // The look-up is not read-only: even without the create flag, and with no unit found, it
        // brings the menu subpicture count and the stream list from 0 to 1.
        const LUEditor unit = doc.vts.GetMenuLU(0x6A61, create); // no unit of that code
        EXPECT_EQ(unit.IsValid(), create);
        // The project brings one unit of its own, so a created one makes two.
        EXPECT_EQ(doc.vts.GetMenuLUCount(), create ? 2u : 1u);
        EXPECT_EQ(LuMenuSubpictures(doc.vts), (std::pair<uint32_t, uint32_t>{1, 1})) << create;
    }
}

TEST(VTSMenuUnits, RemoveEmptyMenuLUs) {
    NavProject doc;
    doc.vts.GetMenuLU(0x6672, true);
    ASSERT_EQ(LuMenuSubpictures(doc.vts).first, 1u);
    doc.vts.RemoveEmptyMenuLUs(); // every unit is empty
    EXPECT_EQ(doc.vts.GetMenuLUCount(), 0u);
    // With the last unit gone the subpicture stream goes too, so the count and the list are back
    // at 0 together.
    EXPECT_EQ(LuMenuSubpictures(doc.vts), (std::pair<uint32_t, uint32_t>{0, 0}));

    NavProject kept;
    LuAddSRP(kept.vts.GetMenuLU(0x6672, true), "p");
    kept.vts.RemoveEmptyMenuLUs();
    // The project's own unit 0x656E was empty and is removed. The unit with a pointer moves to
    // index 0, and as a unit remains the subpicture count stays at 1.
    EXPECT_EQ(kept.vts.GetMenuLUCount(), 1u);
    EXPECT_EQ(kept.vts.GetMenuLUAt(0).GetLCD(), 0x6672u);
    EXPECT_EQ(LuMenuSubpictures(kept.vts).first, 1u);
}

TEST(VTSMenuUnits, FindMenuEntryPGCName) {
    NavProject doc;
    doc.Fill(doc.Menu(), {PgcRow{"plain", false, "", 2, ""}, PgcRow{"entry2", true, "", 2, ""},
                          PgcRow{"entry3", true, "", 3, ""}});
    // "plain" comes first and has the same menu number 2, but its flag is false, so the search
    // passes over it.
    EXPECT_EQ(doc.vts.FindMenuEntryPGCName(0x656E, 2, doc.pgcs, false), "entry2");
    // No match gives an empty name and not an exception, so callers have to check for "".
    EXPECT_EQ(doc.vts.FindMenuEntryPGCName(0x656E, 4, doc.pgcs, false), "");
    // Another language: none without fallback, the first unit's with it.
    EXPECT_EQ(doc.vts.FindMenuEntryPGCName(0x6672, 3, doc.pgcs, false), "");
    EXPECT_EQ(doc.vts.FindMenuEntryPGCName(0x6672, 3, doc.pgcs, true), "entry3");
    doc.vts.GetMenuLU(0x6672, true); // an empty unit of that language falls back too
    EXPECT_EQ(doc.vts.FindMenuEntryPGCName(0x6672, 3, doc.pgcs, true), "entry3");
}

TEST(VTSMenuUnits, SortSRPsSortsMenusAndTitles) {
    NavProject doc;
    // Each list is filled in the reverse of the expected order, so a sort that did nothing would
    // fail.
    doc.Fill(doc.Menu(), {PgcRow{"m2", true, "", 2, ""}, PgcRow{"m1", true, "", 1, ""}});
    doc.Fill(doc.Titles(), {PgcRow{"b", true, "", 0, "t2"}, PgcRow{"a", true, "", 0, "t1"}});
    LUEditor other = doc.vts.GetMenuLU(0x6672, true);
    LuAddSRP(other, "m2", 2);
    LuAddSRP(other, "m1", 1);
    // The sort changes several lists. The action around it joins these changes into one step of
    // the log, so that the single Undo below restores them all.
    const uint32_t action = doc.Log().BeginAction(1);
    doc.vts.SortSRPs(doc.project.editor);
    doc.Log().EndAction(action);
    EXPECT_EQ(Order(doc.Menu()), (LuNames{"m1", "m2"}));
    // The second unit is checked as well, since a sort of the first unit alone would pass the line
    // above.
    EXPECT_EQ(Order(other.GetLU_PGCI_SRPArray()), (LuNames{"m1", "m2"}));
    EXPECT_EQ(Order(doc.Titles()), (LuNames{"a", "b"}));
    doc.Undo(); // one undo for the whole sort
    EXPECT_EQ(Order(doc.Menu()), (LuNames{"m2", "m1"}));
    EXPECT_EQ(Order(other.GetLU_PGCI_SRPArray()), (LuNames{"m2", "m1"}));
    EXPECT_EQ(Order(doc.Titles()), (LuNames{"b", "a"}));
}

TEST(VTSTitles, LookUpsAndCounts) {
    NavProject doc;
    doc.Fill(doc.Titles(), {PgcRow{"a1", false, "", 0, "t1"}, PgcRow{"A", true, "", 0, "t1"},
                            PgcRow{"B", true, "", 0, "t2"}});
    // "a1" is the first pointer of title t1, but its flag is false, so the result is "A".
    EXPECT_EQ(doc.vts.FindEntryPGCNameOfTitle("t1", doc.pgcs), "A");
    EXPECT_EQ(doc.vts.FindEntryPGCNameOfTitle("t3", doc.pgcs), "");
    // Three pointers but two titles, as "a1" and "A" share t1. GetTitleSRPCount below counts the
    // pointers.
    EXPECT_EQ(doc.vts.GetTitleCount(), 2u);
    EXPECT_EQ(doc.vts.GetTTAt(1).GetName(), "t2");
    EXPECT_TRUE(doc.vts.GetTTByName("t1").IsValid());
    // An empty name finds no title; it does not stand for the first one.
    EXPECT_FALSE(doc.vts.GetTTByName("").IsValid());
    EXPECT_EQ(doc.vts.GetTitleSRPCount(), 3u);
    EXPECT_TRUE(
        doc.vts.GetTitleSRPByName(doc.vts.GetTitleSRPAt(2).GetName()).IsSameNode(doc.vts.GetTitleSRPAt(2)));
    EXPECT_FALSE(doc.vts.GetTitleSRPByName("nothing").IsValid());
    VTSEditor second = doc.project.editor.AppendVTS();
    second.GetVTSTTArray().Append();
    // The total runs over all title sets: two titles here and the one just appended to the second
    // set.
    EXPECT_EQ(doc.project.editor.GetVTSArray().GetTotalTitleCount(), 3u);
    EXPECT_FALSE(doc.vts.TitlesHaveLine21Data(1, doc.pgcs));
    EXPECT_FALSE(doc.vts.MenusHaveLine21Data(2, doc.pgcs));
}

TEST(LURegistration, FactoriesHandOutTheUnitAndSearchPointerClasses) {
    roottest::EnsurePrototypes();
    const SchemaClass& lu = DravelCore::LUEditorBase::kSchema;
    // dynamic_cast of a null pointer is null, so each of these checks fails both for a missing
    // prototype and for one of the wrong class.
    EXPECT_NE(dynamic_cast<LUEditor*>(lu.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<MenuSRPArray*>(lu.FindEditor("LU_PGCI_SRP")), nullptr);
    EXPECT_NE(dynamic_cast<SRPEditor*>(lu.FindEditor("LU_PGCI_SRP/Asrp")), nullptr);
    EXPECT_EQ(lu.FindEditor("LU_PGCI_SRP/Asrp/more"), nullptr);
    const SchemaClass& vts = DravelCore::VTSEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<VTSEditor*>(vts.FindEditor("")), nullptr);
    EXPECT_NE(dynamic_cast<EditorArray<SRPEditor>*>(vts.FindEditor("VTS_PGCI_SRP")), nullptr);
    EXPECT_NE(dynamic_cast<SRPEditor*>(vts.FindEditor("VTS_PGCI_SRP/Asrp")), nullptr);
    // The steps on the way have no prototype of their own, though the longer paths below them do.
    // A null for a path therefore says nothing about the paths under it.
    EXPECT_EQ(vts.FindEditor("VTSM"), nullptr); // no menu-domain prototype
    EXPECT_EQ(vts.FindEditor("VTSM/VTSM_LU"), nullptr);
    EXPECT_NE(dynamic_cast<LUEditor*>(vts.FindEditor("VTSM/VTSM_LU/Alu")), nullptr);
    EXPECT_NE(dynamic_cast<MenuSRPArray*>(vts.FindEditor("VTSM/VTSM_LU/Alu/LU_PGCI_SRP")), nullptr);
    const SchemaClass& root = DravelCore::DREditorBase::kSchema;
    EXPECT_NE(dynamic_cast<LUArray*>(root.FindEditor("VMG/VMGM_LU")), nullptr);
    EXPECT_NE(dynamic_cast<LUArray*>(root.FindEditor("AMG/AMGM_LU")), nullptr);
}

TEST(LUBinding, NewNodesAndBindingWithChildren) {
    NavProject doc;
    // GetMenuLU hands out a unit that can be used at once: it starts without pointers, and an
    // appended pointer reads as defaults, an empty reference and menu 0.
    LUEditor fresh = doc.vts.GetMenuLU(0x6672, true);
    EXPECT_EQ(fresh.GetSRPCount(), 0u);
    const SRPEditor srp = fresh.GetLU_PGCI_SRPArray().Append();
    EXPECT_EQ(srp.GetBpIDReference(), "");
    EXPECT_EQ(srp.GetMenuID(), 0u);

    const NodePtr tree = roottest::ParseTree("lu = { LCD = 25966; LU_PGCI_SRP = [ Asrp = { MenuID = 2 } ] }");
    ASSERT_TRUE(tree);
    LUEditor unit(EditorLocator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr});
    // Taken before the binding, so the checks below watch the same element node before and after
    // each call.
    const SRPEditor element = unit.GetSRPAt(0);
    // With flags 0 the binding stops at the unit and leaves its element plain; with flags 8 it
    // reaches the children too.
    unit.BindSchema(0);
    EXPECT_FALSE(element.AsTree().HasStaticContainer());
    unit.BindSchema(8);
    EXPECT_TRUE(element.AsTree().HasStaticContainer());
    // Binding keeps the values read from the text: menu 2, and 25966, which is 0x656E.
    EXPECT_EQ(element.GetMenuID(), 2u);
    EXPECT_EQ(unit.GetLCD(), 25966u);
    EXPECT_EQ(pgctest::RaisedText<BadEditorExcept>([] { LUEditor().BindSchema(8); }),
              "Use of invalid editor : DravelCore::LUEditorBase");
}

TEST(VTSTitles, TitleOperationsOnTheTitleSet) {
    NavProject doc;
    doc.Fill(doc.Titles(), {PgcRow{"A", true, "", 0, "t1"}, PgcRow{"a1", false, "", 0, "t1"},
                            PgcRow{"B", true, "", 0, "t2"}});
    for (const char* name : {"A", "a1", "B"}) doc.pgcs.FindByName(name).SetDomainType(4);
    // One PTT entry point each in "A" and "a1", both of title t1, and none in "B". That gives 1 +
    // 1 = 2 for t1 and 0 for t2.
    doc.pgcs.FindByName("A").InsertEntryPointAt(0).SetIsPTT(true);
    doc.pgcs.FindByName("a1").InsertEntryPointAt(0).SetIsPTT(true);
    EXPECT_EQ(doc.vts.GetPTTCountOfTitleIndex(0, doc.pgcs), 2);
    EXPECT_EQ(doc.vts.GetPTTCountOfTitle("t2", doc.pgcs), 0);
    std::string pgcName;
    // The numbers count from 1 here, while GetPTTCountOfTitleIndex above takes 0 for t1. The
    // second PTT of t1 is searched across its chains in order: "A" holds the first, "a1" the
    // second, and pgcName receives the chain it was found in.
    EXPECT_EQ(doc.vts.FindPTTEntryPoint(1, 2, pgcName, doc.pgcs),
              doc.pgcs.FindByName("a1").GetEntryPointAt(0).GetName());
    EXPECT_EQ(pgcName, "a1");

    // Title t1 has two title program chains, t2 one plain one.
    doc.project.editor.GetVTSArray().UpdateTitleTypes(doc.pgcs);
    EXPECT_EQ(doc.vts.GetTTAt(0).GetTT_PB_TY().GetTT_TY(), 1u);
    EXPECT_EQ(doc.vts.GetTTAt(1).GetTT_PB_TY().GetTT_TY(), 0u);

    doc.vts.GetVTSTTArray().Append(); // a title no program chain names
    doc.vts.RemoveUnreferencedTitles(doc.pgcs);
    // Of the three titles only the appended one goes; t1 and t2 are named by search pointers and
    // stay.
    EXPECT_EQ(doc.vts.GetTitleCount(), 2u);
}
