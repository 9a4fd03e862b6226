// Look-ups over a project's menu chains: menu numbers by name, the selected menu, the title key's
// target, first entry points, chapters menus and the project kinds.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/editors/EditorErrors.h"

namespace menu_lookups_test {

using filespectest::RaisedBy;

// [title, menu, menu] (domains 4, 3, 2).
class MenuLookups : public ::testing::Test {
protected:
    void SetUp() override {
        // The order fixes the indexes used below: the title is at 0, the menus at 1 and 2.
        for (int32_t domain : {4, 3, 2}) p.root.AppendPGC().SetDomainType(domain);
    }
    PGCEditor At(uint32_t index) { return p.root.GetPGCAt(index); }
    navproject::Project p;
};

TEST_F(MenuLookups, MenuNumbersByNameAndTheirError) {
    const PGCArray pgcs = p.root.GetPGCArray();
    EXPECT_EQ(p.root.CountMenus(), 2u);
    // Menu numbers start at 0 and skip titles, so the chain at index 2 is menu 1.
    EXPECT_EQ(pgcs.IndexOfMenuByName(At(2).GetName()), 1u);
    PGCEditor second = At(2);
    EXPECT_EQ(MenuPGC::GetMenuIndex(second), 1u);
    const std::string title = At(0).GetName();
    try {
        // The title exists in the array but is not a menu, so its name must fail just as an absent
        // one would; the message carries the name.
        pgcs.IndexOfMenuByName(title);
        ADD_FAILURE() << "a title is no menu";
    } catch (const NamedItemNotFound& error) {
        EXPECT_EQ(std::string(error.what()), "Item " + title + " not found in array.");
    }
    PGCEditor first = At(0);
    EXPECT_THROW(MenuPGC::GetMenuIndex(first), NamedItemNotFound);
}

TEST_F(MenuLookups, NoSelectedMenuGivesUnboundEditors) {
    At(0).SetSelected(true); // a title does not count
    PGCEditor selected;
    p.root.GetPGCArray().GetSelectedMenu(selected);
    EXPECT_FALSE(selected.IsValid());
    MenuCore::MenuEditor menu;
    GetSelectedMenuEditor(p.root, menu);
    // With no menu selected, the editor is left unbound and no error is raised.
    EXPECT_FALSE(menu.IsValid());
    At(2).SetSelected(true);
    p.root.GetPGCArray().GetSelectedMenu(selected);
    // The title is still selected too, and is passed over. The index is the position among all
    // chains, not the menu number, hence 2.
    EXPECT_EQ(selected.GetIndexInParent(), 2);
}

TEST_F(MenuLookups, TitleKeyTargetAndDestinationCommands) {
    PGCEditor target;
    // The title key has no commands yet.
    GetTitleKeyTarget(p.root, target);
    EXPECT_FALSE(target.IsValid());
    CommandArray commands = p.root.GetRemoteCommand().GetTitleCommandArray();
    // A command of type 2 comes first, to show that the search skips it and stops at the one of
    // type 3, at index 1.
    commands.Append().GetComponents().SetCommandType(2);
    CommandEditor destination = commands.Append();
    destination.GetComponents().SetCommandType(3);
    CommandEditor found;
    commands.FindDestinationCommand(found);
    EXPECT_EQ(found.GetIndexInParent(), 1);
    GetTitleKeyTarget(p.root, target); // an empty destination
    EXPECT_FALSE(target.IsValid());
    destination.GetComponents().SetMainDestination(At(1).GetName());
    GetTitleKeyTarget(p.root, target);
    EXPECT_EQ(target.GetIndexInParent(), 1);
    // The target is still bound from the previous look-up; a name that matches no chain must
    // unbind it, not leave the old result standing.
    destination.GetComponents().SetMainDestination("gone");
    GetTitleKeyTarget(p.root, target);
    EXPECT_FALSE(target.IsValid());
}

TEST_F(MenuLookups, FirstEntryPointsChaptersMenusAndProjectKinds) {
    PGCEditor title = At(0);
    EntryPointEditor first = title.InsertEntryPointAt(0);
    EntryPointEditor second = title.InsertEntryPointAt(1);
    EXPECT_TRUE(title.IsFirstEntryPoint(first));
    EXPECT_FALSE(title.IsFirstEntryPoint(second));
    PGCEditor unbound;
    // An unbound chain raises an error here, whereas IsChaptersMenu below simply answers false for
    // one.
    EXPECT_EQ(RaisedBy([&] { unbound.IsFirstEntryPoint(first); }), "KV_X DVer -37002");
    PGCEditor menu = At(1);
    EXPECT_FALSE(menu.IsChaptersMenu());
    menu.GetOverview().SetIsChaptersMenuPGC(true);
    EXPECT_TRUE(menu.IsChaptersMenu());
    // The flag counts only on a menu: a title that carries it is still no chapters menu.
    title.GetOverview().SetIsChaptersMenuPGC(true);
    EXPECT_FALSE(title.IsChaptersMenu());
    EXPECT_FALSE(unbound.IsChaptersMenu());
    // The last field is true when either of the other two is: type 1 is SVCD, type 2 is VCD, and
    // type 0 is neither.
    struct Kind {
        uint32_t type;
        bool vcd, svcd, either;
    };
    for (const Kind k :
         {Kind{0, false, false, false}, Kind{1, false, true, true}, Kind{2, true, false, true}}) {
        p.root.SetProjectType(static_cast<eProjectType>(k.type));
        // The type is added to the failure message to tell which row failed.
        EXPECT_EQ(p.root.IsVCDProject(), k.vcd) << k.type;
        EXPECT_EQ(p.root.IsSVCDProject(), k.svcd) << k.type;
        EXPECT_EQ(p.root.IsVideoCDProject(), k.either) << k.type;
    }
}

} // namespace menu_lookups_test
