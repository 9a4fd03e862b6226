// Tests of the command forms, the remote-control key commands, button numbering and the menu-template
// slot operations over a fake slot map.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace commandforms_test {

using navproject::At;
using navproject::Project;

// ---- Command forms --------------------------------------------------------------------------------

struct FormRow {
    // SCOPED_TRACE prints this text, so a failed expectation in the shared loop names its row.
    const char* form;
    // The form under test. It receives the command by reference and writes into the tree node
    // behind it, so the loop can read the result back through the same editor.
    std::function<void(CommandEditor&)> write;
    // The command type also decides the IsJumpAnywhere expectation at the end of the loop: rows of
    // type 3 must answer true, and the others false.
    uint32_t commandType, specificCommand;
    const char* mainDestination;
    const char* subDestination;
    // For a go-to this is one above the argument: MakeGoTo(c, 0) stores 1 and MakeGoTo(c, 6)
    // stores 7. The other forms leave it at 0.
    uint32_t commandNum, linkSIns, setArgOne, setArgTwo;
    bool directSet;
    bool clearsFirst; // a key written before (compArgOne 9) is gone
};

// Runs each form on a command of its own, appended to one shared list, so that nothing written by
// one row can reach the next. Besides the fields a form sets, a row also states the fields it must
// leave at zero or empty, which catches a form that writes too much.
TEST(CommandForms, FormTable) {
    Project project("DR = { PGC = [ P = { entryPoint = [ e0 = { } ] } ] }");
    // Must stay in scope while the rows are used, because the "link to chain" row captures it by
    // reference.
    PGCEditor target = project.Chain("P");
    // "link to chain" passes no entry point name and still expects "e0": SetLinkToPGC takes it
    // from the chain. "jump anywhere" with an empty name keeps the sub destination empty, although
    // the chain has an entry point.
    const FormRow rows[] = {
        {"jump anywhere", [](CommandEditor& c) { CommandLinks::SetJumpAnywhere(c, "P", "e0"); }, 3,
         2147483647, "P", "e0", 0, 0, 0, 0, false, true},
        {"jump anywhere, no entry point", [](CommandEditor& c) { CommandLinks::SetJumpAnywhere(c, "P", ""); },
         3, 2147483647, "P", "", 0, 0, 0, 0, false, true},
        {"link to chain", [&target](CommandEditor& c) { CommandLinks::SetLinkToPGC(c, target); }, 3,
         2147483647, "P", "e0", 0, 0, 0, 0, false, true},
        {"go to 0", [](CommandEditor& c) { CommandLinks::MakeGoTo(c, 0); }, 1, 1, "", "", 1, 0, 0, 0, false,
         false},
        {"go to 6", [](CommandEditor& c) { CommandLinks::MakeGoTo(c, 6); }, 1, 1, "", "", 7, 0, 0, 0, false,
         false},
        {"named link", [](CommandEditor& c) { CommandLinks::MakeNamedLink(c, "Q"); }, 2, 4, "Q", "", 0, 0, 0,
         0, false, false},
        {"default link", [](CommandEditor& c) { CommandLinks::MakeDefaultLink(c); }, 2, 1, "", "", 0, 5, 0, 0,
         false, true},
        {"set", [](CommandEditor& c) { CommandLinks::MakeSet(c, 13, 7); }, 4, 1, "", "", 0, 0, 13, 7, true,
         false},
        {"set one", [](CommandEditor& c) { CommandLinks::MakeSetOne(c, 15); }, 4, 1, "", "", 0, 0, 15, 0,
         true, false},
    };
    CommandArray commands = project.Chain("P").GetPreCommandArray();
    for (const FormRow& row : rows) {
        SCOPED_TRACE(row.form);
        CommandEditor command = commands.Append();
        // Planted before the form runs. No row expects the form itself to write compArgOne, so a 9
        // that survives shows that the form wrote over the existing components, and a 0 shows that
        // it emptied them first.
        command.GetComponents().SetCompArgOne(9);
        row.write(command);
        // Fetched after the write, so the checks don't depend on a components editor taken before
        // the form emptied or rewrote them.
        const ComponentsEditor c = command.GetComponents();
        EXPECT_EQ(c.GetCommandType(), row.commandType);
        EXPECT_EQ(c.GetSpecificCommand(), row.specificCommand);
        EXPECT_EQ(c.GetMainDestination(), row.mainDestination);
        EXPECT_EQ(c.GetSubDestination(), row.subDestination);
        EXPECT_EQ(c.GetCommandNum(), row.commandNum);
        EXPECT_EQ(c.GetLinkSIns(), row.linkSIns);
        EXPECT_EQ(c.GetSetArgOne(), row.setArgOne);
        EXPECT_EQ(c.GetSetArgTwo(), row.setArgTwo);
        EXPECT_EQ(c.GetDirectSet(), row.directSet);
        // The jump forms and the default link start from empty components. Go-to, named link and
        // the two set forms keep keys they don't write, so a caller that reuses a command for one
        // of these still finds the old values in it.
        EXPECT_EQ(c.GetCompArgOne(), row.clearsFirst ? 0u : 9u);
        EXPECT_EQ(command.IsJumpAnywhere(), row.commandType == 3);
    }
}

// The go-to acts as a witness. MakeGoTo(command, 2) stores 3, and the jump form would reset that
// number to 0. Reading 3 after the exception shows that SetLinkToPGC looks for the entry point
// before it touches the command.
TEST(CommandForms, LinkToAChainWithoutEntryPointsChangesNothing) {
    Project project("DR = { PGC = [ P = { } ] }");
    PGCEditor pgc = project.Chain("P");
    CommandEditor command = pgc.GetPreCommandArray().Append();
    CommandLinks::MakeGoTo(command, 2);
    EXPECT_THROW(CommandLinks::SetLinkToPGC(command, pgc), std::runtime_error);
    EXPECT_EQ(command.GetComponents().GetCommandNum(), 3u);
}

TEST(CommandForms, DestinationsTable) {
    struct Row {
        uint32_t specificCommand, domainID;
        const char* main;
        const char* sub;
    };
    // The specific command picks which stored names count. 2 and 2147483647 give both names. 6
    // also depends on the domain: 1 and 3 give the main name alone, 2 returns the sub name as the
    // main destination, and 4 gives nothing. 4 and 1 give nothing, even though both names are
    // stored.
    const Row rows[] = {
        {2, 0, "M", "S"}, {2147483647, 0, "M", "S"},
        {6, 1, "M", ""},  {6, 3, "M", ""},
        {6, 2, "S", ""},  {6, 4, "", ""},
        {4, 0, "", ""},   {1, 1, "", ""},
    };
    Project project("DR = { PGC = [ P = { } ] }");
    // One command serves every row. That works because each row overwrites all four fields that it
    // depends on, so the order of the rows doesn't matter.
    CommandEditor command = project.Chain("P").GetPreCommandArray().Append();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.specificCommand) + "/" + std::to_string(row.domainID));
        ComponentsEditor c = command.GetComponents();
        c.SetSpecificCommand(row.specificCommand);
        c.SetDomainID(row.domainID);
        c.SetMainDestination("M");
        c.SetSubDestination("S");
        // A value that no row expects. It shows that GetDestinations writes the output string even
        // when there is no sub destination, instead of leaving the caller's old text in place.
        std::string sub = "old";
        EXPECT_EQ(CommandLinks::GetDestinations(command, sub), row.main);
        EXPECT_EQ(sub, row.sub);
    }
}

// ---- Remote-control key commands ------------------------------------------------------------------

TEST(RemoteCommands, SetRCKeyToPGCWritesTheFirstCommandOfTheKeysList) {
    Project project("DR = { PGC = [ P = { entryPoint = [ e0 = { } ] } ] }");
    PGCEditor pgc = project.Chain("P");
    EntryPointEditor entry = pgc.GetEntryPointAt(0);
    // Left unbound on purpose. The odd keys pass it and expect an empty sub destination, although
    // the chain does have e0: SetRCKeyToPGC doesn't fall back to the chain's entry point as
    // SetLinkToPGC does.
    EntryPointEditor none;
    RemoteCommandEditor remote = project.root.GetRemoteCommand();
    // Each key index names its list.
    const std::function<CommandArray()> lists[] = {
        [&] { return remote.GetTitleCommandArray(); },    [&] { return remote.GetRootCommandArray(); },
        [&] { return remote.GetAngleCommandArray(); },    [&] { return remote.GetAudioCommandArray(); },
        [&] { return remote.GetSubtitleCommandArray(); }, [&] { return remote.GetChapterCommandArray(); },
    };
    // The lists start empty here, so the call has to add the command itself; a count of 1 also
    // shows that it adds no more than one. Even keys link to e0 and odd keys to the chain alone.
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        CommandLinks::SetRCKeyToPGC(remote, k, pgc, k % 2 == 0 ? entry : none);
        ASSERT_EQ(lists[k]().GetChildCount(), 1u);
        EXPECT_EQ(At(lists[k](), 0).GetMainDestination(), "P");
        EXPECT_EQ(At(lists[k](), 0).GetSubDestination(), k % 2 == 0 ? "e0" : "");
        EXPECT_TRUE(lists[k]().GetAt(0).IsJumpAnywhere());
    }
    // A list with commands: the first is rewritten (its go-to target gone), the others stay.
    CommandArray root = remote.GetRootCommandArray();
    // The command that key 1 received in the loop above. Turning it into a go-to stores command
    // number 5, which must read 0 once the key is linked again.
    CommandEditor first = root.GetAt(0);
    CommandLinks::MakeGoTo(first, 4);
    CommandEditor second = root.Append();
    CommandLinks::MakeSetOne(second, 3);
    CommandLinks::SetRCKeyToPGC(remote, 1, pgc, entry);
    ASSERT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(At(root, 0).GetCommandNum(), 0u);
    EXPECT_EQ(At(root, 0).GetCommandType(), 3u);
    // Still the set command appended above: linking a key rewrites index 0 and neither clears nor
    // shortens the rest of the list.
    EXPECT_EQ(At(root, 1).GetCommandType(), 4u);
}

TEST(RemoteCommands, IndexOutsideTheSixListsIsRefusedAndNothingIsWritten) {
    Project project("DR = { PGC = [ P = { entryPoint = [ e0 = { } ] } ] }");
    PGCEditor pgc = project.Chain("P");
    EntryPointEditor entry = pgc.GetEntryPointAt(0);
    RemoteCommandEditor remote = project.root.GetRemoteCommand();
    // The whole tree as text, taken after the editors are fetched, so that anything those getters
    // might add is already part of it and only the refused calls can make a difference.
    const std::string before = roottest::TreeText(*project.tree);
    // 6 is the first index past the chapter list. 0xFFFFFFFF is what -1 becomes in a uint32_t, so
    // a check done on signed values would let it through.
    for (const uint32_t k : {6u, 7u, 0xFFFFFFFFu}) {
        CommandEditor command;
        EXPECT_THROW(CommandLinks::SetRCKeyToPGC(remote, k, pgc, entry), std::out_of_range) << k;
        EXPECT_THROW(CommandLinks::RemoveRCKeyCommand(remote, k), std::out_of_range) << k;
        EXPECT_THROW(CommandLinks::GetRCKeyCommand(remote, k, command), std::out_of_range) << k;
    }
    EXPECT_EQ(roottest::TreeText(*project.tree), before);
}

TEST(RemoteCommands, GetRCKeyCommandFindsTheFirstKind3CommandAndClearEmptiesTheList) {
    Project project("DR = { PGC = [ P = { entryPoint = [ e0 = { } ] } ] }");
    PGCEditor pgc = project.Chain("P");
    // This record belongs to the chain, while the tests above use the one at the root. The key
    // functions take either.
    RemoteCommandEditor remote = pgc.GetRemoteCommand();
    CommandArray chapters = remote.GetChapterCommandArray();
    CommandEditor goTo = chapters.Append();
    // A go-to has type 1, so it stands in front of the link as a command that the search has to
    // pass over.
    CommandLinks::MakeGoTo(goTo, 0);
    CommandEditor found;
    CommandLinks::GetRCKeyCommand(remote, 5, found);
    // A list without a command of type 3 is no error: the call returns normally and the output
    // stays unbound. Callers have to test IsValid before using it.
    EXPECT_FALSE(found.IsValid());
    CommandEditor jump = chapters.Append();
    CommandLinks::SetJumpAnywhere(jump, "P", "e0");
    CommandLinks::GetRCKeyCommand(remote, 5, found);
    ASSERT_TRUE(found.IsValid());
    // The result is the node inside the list and not a copy, so edits made through it change the
    // key's own command.
    EXPECT_TRUE(found.IsSameNode(jump));
    CommandLinks::RemoveRCKeyCommand(remote, 5);
    // The go-to is gone along with the jump: removal empties the whole list and doesn't pick out
    // the link that GetRCKeyCommand would find.
    EXPECT_EQ(remote.GetChapterCommandArray().GetChildCount(), 0u);
}

// ---- Button numbers and slots ---------------------------------------------------------------------

// A menu chain "M" whose highlight track shows the menu of entry "Msf", a title "T" with entry points
// e0 and e1, and a second menu entry "Nsf". Items are labelled "category:index" for the fake slot map.
std::string MenuProject(const std::string& items, const std::string& otherItems = "") {
    // The item texts are pasted in as they are, so they must be valid tree text, separated by
    // commas; an empty string gives an empty item list. "T" has no highlight track, which lets the
    // tests use it as a chain that is no menu.
    return R"(DR = { sessionFiles = { Msf = { SFType = 1; menu = { MenuItems = [ )" + items +
           R"( ] } }; Nsf = { SFType = 1; menu = { MenuItems = [ )" + otherItems + R"( ] } } };
        PGC = [ M = { domain = "VMGM"; track = [ h = { trackType = "HILITE";
                     Stream = [ s = { streamRef = { SFRef = "Msf" } } ] } ] },
                T = { domain = "VTS"; entryPoint = [ e0 = { }, e1 = { pgcRelativeTime = 5.0 } ] } ] })";
}

// A slot item: label, text layer on, and one jump-anywhere command.
std::string SlotItem(const char* node, const char* label, const char* main, const char* sub,
                     uint32_t specific = 2147483647) {
    // The names go between quotes without escaping, so they must not contain quotes themselves.
    // The default specific command makes the link a jump-anywhere one; another value, such as 4,
    // keeps command type 3 but no longer counts as such a link.
    return std::string(node) + " = { Label = \"" + label +
           "\"; TextLayer = { On = true }; HLILayer = { Commands = [ " +
           "c = { components = { commandType = 3; specificCommand = " + std::to_string(specific) +
           "; mainDestination = \"" + main + "\"; subDestination = \"" + sub + "\" } } ] } }";
}

// Item A carries the number under test and item B receives the next one. Numbers run up to 36: 35
// gives 36, while 36 leaves no room and is refused. With no numbered item the count starts at 1,
// and a stored 256 also leads to 1 and not to a refusal.
TEST(ButtonNumbers, NextNumberUpTo36) {
    struct Row {
        const char* numbers; // of the enabled items
        // Signed and wider than the button number, so that -1 can stand beside the real values.
        int64_t expected;    // -1: refused
    };
    const Row rows[] = {{"", 1},
                        {"HLILayer = { ButtonNumber = 3 }", 4},
                        {"HLILayer = { ButtonNumber = 35 }", 36},
                        {"HLILayer = { ButtonNumber = 36 }", -1},
                        {"HLILayer = { ButtonNumber = 256 }", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.numbers);
        Project project(MenuProject(std::string("A = { ") + row.numbers + " }, B = { }"));
        PGCEditor menuPGC = project.Chain("M");
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(menuPGC, menu);
        MenuCore::HLILayerEditor layer;
        menu.GetMenuItem(1).GetHLILayer(layer);
        // Kept for the refused row, where the layer must still hold the number it had before the
        // call.
        const uint32_t before = layer.GetButtonNumber();
        if (row.expected < 0) {
            // Written as try and catch because the error's domain, code and message are all
            // checked, which EXPECT_THROW can't do.
            try {
                AssignButtonNumber(menu, layer);
                ADD_FAILURE() << "no error";
            } catch (const KV_X& error) {
                EXPECT_EQ(error.GetDomain(), kDomainDVD);
                EXPECT_EQ(error.GetError(), -37011);
                EXPECT_STREQ(error.what(), "Invalid button number specified");
            }
            EXPECT_EQ(layer.GetButtonNumber(), before);
        } else {
            AssignButtonNumber(menu, layer);
            EXPECT_EQ(layer.GetButtonNumber(), static_cast<uint32_t>(row.expected));
        }
    }
}

TEST(LinkButton, EmptiesTheHighlightLayerAndLinksTheButton) {
    // The item starts with a link to X/y. A count of 1 after the call therefore shows that the old
    // command was replaced; appending would give 2.
    Project project(MenuProject(SlotItem("A", "7:0", "X", "y")));
    PGCEditor menuPGC = project.Chain("M");
    PGCEditor title = project.Chain("T");
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    MenuCore::MenuItemEditor item = menu.GetMenuItem(0);
    // Stored in the highlight layer and not written again by the test, so its absence at the end
    // shows that LinkButton empties the layer. A caller that needs a number must assign it after
    // linking.
    item.SetButtonNumber(4);
    EntryPointEditor entry = title.GetEntryPointAt(1);
    CommandLinks::LinkButton(item, title, entry);
    MenuCore::HLILayerEditor layer;
    CommandArray commands = item.GetHLILayer(layer).GetCommands();
    ASSERT_EQ(commands.GetChildCount(), 1u);
    EXPECT_EQ(At(commands, 0).GetMainDestination(), "T");
    EXPECT_EQ(At(commands, 0).GetSubDestination(), "e1");
    EXPECT_TRUE(commands.GetAt(0).IsJumpAnywhere());
    EXPECT_NE(item.GetButtonNumber(), 4u); // the layer was emptied
}

// Slot map of a menu: slot (c, i) is the item labelled "c:i", which is its highlight, text and button
// item. Counts the links it cleared.
class FakeSlots : public MenuTemplate {
public:
    // The counter belongs to whoever installed the factory and must outlive this map. The map
    // holds its own menu editor, through which writes reach the same tree that the tests read.
    FakeSlots(MenuCore::MenuEditor& menu, int* linksCleared) : menu_(menu), linksCleared_(linksCleared) {}

    // The guard that the other operations use: for an absent slot the readers return an empty or
    // false value and the writers do nothing. Item relies on this check having been made.
    bool HasSlot(uint32_t c, uint32_t i) override { return menu_.HasItemWithLabel(Label(c, i)); }
    MenuSlotRecord GetSlotRecord(uint32_t c, uint32_t i) override {
        if (!HasSlot(c, i)) return MenuSlotRecord();
        MenuCore::MenuItemEditor item = Item(c, i);
        MenuCore::HLILayerEditor layer;
        // Carries the item's command list and the item itself, so changes made through the record,
        // as in ClearSlotLink, land in the menu.
        return MenuSlotRecord{item.GetHLILayer(layer).GetCommands(), item};
    }
    std::u16string GetSlotText(uint32_t c, uint32_t i) override {
        return HasSlot(c, i) ? Item(c, i).GetText() : std::u16string();
    }
    void SetSlotText(uint32_t c, uint32_t i, const std::u16string& text) override {
        if (HasSlot(c, i)) Item(c, i).SetText(text);
    }
    bool GetSlotTextUserEdited(uint32_t c, uint32_t i) override {
        return HasSlot(c, i) && Item(c, i).IsTextUserEdited();
    }
    void SetSlotTextUserEdited(uint32_t c, uint32_t i, bool value) override {
        if (HasSlot(c, i)) Item(c, i).SetTextUserEdited(value);
    }
    // The item stores the opposite flag, so enabled means present and not disabled. An absent slot
    // therefore reads as not enabled.
    bool IsSlotEnabled(uint32_t c, uint32_t i) override { return HasSlot(c, i) && !Item(c, i).GetDisabled(); }
    void EnableSlot(uint32_t c, uint32_t i) override {
        if (HasSlot(c, i)) Item(c, i).SetDisabled(false);
    }
    void DisableSlot(uint32_t c, uint32_t i) override {
        if (HasSlot(c, i)) Item(c, i).SetDisabled(true);
    }
    // The count rises only for a slot that exists, so a test can tell a real repair from a call
    // that had nothing to work on.
    void ClearSlotLink(uint32_t c, uint32_t i) override {
        if (!HasSlot(c, i)) return;
        ++*linksCleared_;
        MenuSlotRecord record = GetSlotRecord(c, i);
        // An empty list gets a new command first, because there is no index 0 to rewrite.
        CommandEditor first =
            record.commands.GetChildCount() ? record.commands.GetAt(0) : record.commands.Append();
        // Clearing keeps the command and blanks both names. The list doesn't shrink, and later
        // commands in it stay.
        CommandLinks::SetJumpAnywhere(first, "", "");
    }

private:
    // Slot (7, 0) becomes "7:0", the form in which the test projects label their items.
    static std::string Label(uint32_t c, uint32_t i) { return std::to_string(c) + ":" + std::to_string(i); }
    MenuCore::MenuItemEditor Item(uint32_t c, uint32_t i) { return menu_.GetItemByLabel(Label(c, i)); }

    MenuCore::MenuEditor menu_;
    int* linksCleared_;
};

// Installs the fake slot maps for the life of the object.
struct FakeSlotFactory {
    int linksCleared = 0;
    MenuTemplate::Factory previous;
    FakeSlotFactory() {
        // The lambda keeps a pointer to this object for its counter, so it must not stay installed
        // after the object is gone. The destructor puts the earlier factory back for that reason.
        previous = MenuTemplate::InstallFactory(
            [this](MenuCore::MenuEditor& menu) { return std::make_unique<FakeSlots>(menu, &linksCleared); });
    }
    ~FakeSlotFactory() { MenuTemplate::InstallFactory(std::move(previous)); }
    // A copy would restore the earlier factory a second time, while the installed lambda went on
    // counting in the first object.
    FakeSlotFactory(const FakeSlotFactory&) = delete;
    FakeSlotFactory& operator=(const FakeSlotFactory&) = delete;
};

TEST(MenuTemplateSlots, SlotTargetTable) {
    struct Row {
        const char* slot;
        const char* targetChain; // "" unbound
        const char* targetEntry; // "" unbound
        // A repair does two things together: the link is cleared and the slot is disabled. The
        // loop checks both.
        bool repaired;
    };
    const Row rows[] = {
        {"7:0", "T", "e1", false}, // a chapter of the title
        {"7:1", "T", "", false},   // the title without an entry point
        {"7:2", "", "", false},    // back to the menu chain itself
        {"7:3", "", "", true},     // an entry point that no longer exists
        {"7:4", "", "", true},     // an empty chain name
        {"7:5", "", "", false},    // a chain that no longer exists, no entry point
        {"7:6", "", "", false},    // not a jump-anywhere link
        {"9:9", "", "", false},    // no such slot
    };
    FakeSlotFactory factory;
    // Items A to G fill slots 7:0 to 7:6 in order. G is given specific command 4, which makes it
    // the row that is no jump-anywhere link. No item is labelled "9:9".
    Project project(MenuProject(SlotItem("A", "7:0", "T", "e1") + ", " + SlotItem("B", "7:1", "T", "") +
                                ", " + SlotItem("C", "7:2", "M", "") + ", " +
                                SlotItem("D", "7:3", "T", "gone") + ", " + SlotItem("E", "7:4", "", "e0") +
                                ", " + SlotItem("F", "7:5", "Nochain", "") + ", " +
                                SlotItem("G", "7:6", "T", "e1", 4)));
    PGCEditor menuPGC = project.Chain("M");
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        // Takes the digits at positions 0 and 2, so "7:3" gives c = 7 and i = 3. This works only
        // while both numbers have one digit.
        const uint32_t c = static_cast<uint32_t>(row.slot[0] - '0');
        const uint32_t i = static_cast<uint32_t>(row.slot[2] - '0');
        // The counter runs on across the rows, so each row compares the difference: 1 for a
        // repair, otherwise 0.
        const int clearedBefore = factory.linksCleared;
        // Both outputs start out bound, to T and e0. A row that expects "" thus shows that the
        // call unbinds them and doesn't merely leave them alone.
        PGCEditor pgc = project.Chain("T");
        EntryPointEditor entry = pgc.GetEntryPointAt(0);
        MenuTemplatePGC::GetSlotTarget(pgc, entry, menuPGC, c, i);
        EXPECT_EQ(pgc.IsValid() ? pgc.GetName() : "", row.targetChain);
        EXPECT_EQ(entry.IsValid() ? entry.GetName() : "", row.targetEntry);
        EXPECT_EQ(factory.linksCleared - clearedBefore, row.repaired ? 1 : 0);
        // The 9:9 row has no item whose state could be read.
        if (menu.HasItemWithLabel(row.slot)) {
            EXPECT_EQ(menu.GetItemByLabel(row.slot).GetDisabled(), row.repaired);
        }
        // Comes after the clear count has been compared, so a repair made by this second lookup
        // can't disturb the row's result. For 7:3 and 7:4 it already sees the cleared link.
        PGCEditor only;
        MenuTemplatePGC::GetSlotTargetPGC(only, menuPGC, c, i);
        EXPECT_EQ(only.IsValid() ? only.GetName() : "", row.targetChain);
    }
    // Through the menu itself, the slot back to the menu chain gives that chain.
    PGCEditor self;
    PGCArray pgcs = project.root.GetPGCArray();
    // Takes the menu and not the chain that shows it. Slot 7:2, which gave no target in the table,
    // therefore yields "M" here.
    MenuTemplate::GetSlotTargetPGC(self, pgcs, menu, 7, 2);
    EXPECT_TRUE(self.IsSameNode(menuPGC));
}

TEST(MenuTemplateSlots, SetSlotCommandsCopiesAListOrDisablesTheSlot) {
    FakeSlotFactory factory;
    Project project(MenuProject(SlotItem("A", "7:0", "T", "e1")));
    PGCEditor menuPGC = project.Chain("M");
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(menuPGC, menu);
    MenuCore::MenuItemEditor item = menu.GetItemByLabel("7:0");
    // Two commands of different types show that the whole list is copied and not just its link.
    CommandArray source = project.Chain("T").GetPreCommandArray();
    CommandEditor link = source.Append();
    CommandLinks::SetJumpAnywhere(link, "T", "e0");
    CommandEditor set = source.Append();
    CommandLinks::MakeSetOne(set, 2);
    // The ID must rise by exactly one for the whole copy, however many commands it writes.
    const uint32_t notify = item.GetNotifyID();
    MenuTemplate::SetSlotCommands(source, menu, 7, 0);
    MenuCore::HLILayerEditor layer;
    CommandArray slotCommands = item.GetHLILayer(layer).GetCommands();
    // The slot began with one command, to e1. Two commands, the first to e0, show that the old
    // list was replaced; appending would give three.
    ASSERT_EQ(slotCommands.GetChildCount(), 2u);
    EXPECT_EQ(At(slotCommands, 0).GetSubDestination(), "e0");
    EXPECT_EQ(At(slotCommands, 1).GetCommandType(), 4u);
    EXPECT_FALSE(item.GetDisabled());
    EXPECT_EQ(item.GetNotifyID(), notify + 1);
    // An empty (or unbound) list disables the slot.
    CommandArray none;
    MenuTemplate::SetSlotCommands(none, menu, 7, 0);
    EXPECT_TRUE(item.GetDisabled());
    // An absent slot: nothing.
    const std::string before = roottest::TreeText(*project.tree);
    MenuTemplate::SetSlotCommands(source, menu, 3, 3);
    EXPECT_EQ(roottest::TreeText(*project.tree), before);
}

TEST(MenuTemplateSlots, CopySlotCarriesCommandsThumbTextAndState) {
    FakeSlotFactory factory;
    // The first menu holds 7:0 and 7:1, the second 6:0 and 6:1, so the copies below cross from one
    // session file to another and change both slot numbers. The target items begin with a link to
    // "M", which a copy has to replace.
    Project project(MenuProject(SlotItem("A", "7:0", "T", "e1") + ", " + SlotItem("B", "7:1", "T", ""),
                                SlotItem("X", "6:0", "M", "") + ", " + SlotItem("Y", "6:1", "M", "")));
    MenuCore::MenuEditor source;
    project.root.GetSessionFileByName("Msf").GetMenu(source);
    MenuCore::MenuEditor target;
    project.root.GetSessionFileByName("Nsf").GetMenu(target);
    MenuCore::MenuItemEditor from = source.GetItemByLabel("7:0");
    from.SetText(u"Chapter 1");
    from.SetTextUserEdited(true);
    MenuCore::ThumbLayerEditor thumb;
    // GetThumbLayer also binds `thumb` to the item's layer, and the next line needs that binding
    // to set the flag.
    from.GetThumbLayer(thumb).SetStreamPos(2.5);
    thumb.SetUserEditedSreamPos(true);
    source.GetItemByLabel("7:1").SetDisabled(true);

    MenuTemplate::CopySlot(source, 7, 0, target, 6, 0);
    MenuCore::MenuItemEditor to = target.GetItemByLabel("6:0");
    MenuCore::HLILayerEditor layer;
    CommandArray commands = to.GetHLILayer(layer).GetCommands();
    ASSERT_EQ(commands.GetChildCount(), 1u);
    EXPECT_EQ(At(commands, 0).GetMainDestination(), "T");
    EXPECT_EQ(At(commands, 0).GetSubDestination(), "e1");
    EXPECT_EQ(to.GetText(), u"Chapter 1");
    EXPECT_TRUE(to.IsTextUserEdited());
    MenuCore::ThumbLayerEditor toThumb;
    // This call binds `toThumb`, so it has to come before the flag check below it.
    EXPECT_DOUBLE_EQ(to.GetThumbLayer(toThumb).GetStreamPos(), 2.5);
    EXPECT_TRUE(toThumb.GetUserEditedSreamPos());
    EXPECT_FALSE(to.GetDisabled());

    // A disabled source slot disables the target; a missing source slot too.
    MenuTemplate::CopySlot(source, 7, 1, target, 6, 0);
    EXPECT_TRUE(to.GetDisabled());
    // Sets the slot to enabled explicitly, so that the disabled state checked next can only come
    // from the copy.
    target.GetItemByLabel("6:1").SetDisabled(false);
    MenuTemplate::CopySlot(source, 8, 8, target, 6, 1);
    EXPECT_TRUE(target.GetItemByLabel("6:1").GetDisabled());
    // A missing target slot: nothing changes.
    const std::string before = roottest::TreeText(*project.tree);
    MenuTemplate::CopySlot(source, 7, 0, target, 5, 5);
    EXPECT_EQ(roottest::TreeText(*project.tree), before);
}

TEST(MenuTemplateSlots, TextUserEditedThroughTheMenuChain) {
    FakeSlotFactory factory;
    Project project(MenuProject(SlotItem("A", "1:0", "T", "")));
    PGCEditor menuPGC = project.Chain("M");
    EXPECT_FALSE(MenuTemplatePGC::GetSlotTextUserEdited(menuPGC, 1, 0));
    MenuTemplatePGC::SetSlotTextUserEdited(true, menuPGC, 1, 0);
    EXPECT_TRUE(MenuTemplatePGC::GetSlotTextUserEdited(menuPGC, 1, 0));
    // A chain that is no menu has no menu to work on.
    PGCEditor title = project.Chain("T");
    // "T" has no highlight track and so no menu. The call fails and doesn't answer false, which
    // would look like a slot whose text nobody edited.
    EXPECT_THROW(MenuTemplatePGC::GetSlotTextUserEdited(title, 1, 0), std::runtime_error);
}

TEST(MenuTemplateSlots, WithoutAnInstalledSlotMapTheOperationsFail) {
    // Installing null leaves no factory and hands back the current one. That setting is shared by
    // the whole process, so it goes back at the end of the test. ADD_FAILURE doesn't end a test,
    // which means the restoring line is reached even if no error is thrown.
    const MenuTemplate::Factory previous = MenuTemplate::InstallFactory(nullptr);
    Project project(MenuProject(SlotItem("A", "1:0", "T", "")));
    PGCEditor menuPGC = project.Chain("M");
    try {
        MenuTemplatePGC::GetSlotTextUserEdited(menuPGC, 1, 0);
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
    MenuTemplate::InstallFactory(previous);
}

} // namespace commandforms_test
