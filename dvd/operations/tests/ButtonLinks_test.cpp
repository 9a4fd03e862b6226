// Menu button link targets: the first link command of the highlight layer, its names, and the chain
// and entry point they find in the project.
#include "dvd/operations/media/ButtonLinks.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// One menu item's highlight-layer text per row, in a project with chain P (entry points E0, E1).
struct LinkRow {
    const char* what;
    const char* hli;
    // Both GetButtonLinkNames and GetButtonLinkTarget must return this code. A name that finds
    // nothing is still a link: the rows for "Q" and "E9" expect 0, and only the found flags tell
    // them apart.
    int32_t result;
    // The names are expected as written in the link command, whether or not the project holds
    // them, and empty when there is no link.
    const char* pgcName;
    const char* entryName;
    bool pgcFound;
    bool entryFound;
};

// Each hli text is pasted between the braces of item B, so it must be empty or a complete
// "HLILayer = ...;" entry.
const LinkRow kLinkRows[] = {
    {"no highlight layer", "", kErrMenuItemHasNoLink, "", "", false, false},
    {"no commands", "HLILayer = { Commands = [ ]; };", kErrMenuItemHasNoLink, "", "", false, false},
    {"only a default link",
     "HLILayer = { Commands = [ D = { components = { commandType = 2; specificCommand = 1; }; } ]; };",
     kErrMenuItemHasNoLink, "", "", false, false},
    {"jump anywhere after a default link",
     "HLILayer = { Commands = [ D = { components = { commandType = 2; }; }, J = { components = { commandType "
     "= 3; "
     "specificCommand = 2147483647; mainDestination = \"P\"; subDestination = \"E1\"; }; } ]; };",
     0, "P", "E1", true, true},
    {"link without entry point",
     "HLILayer = { Commands = [ J = { components = { commandType = 3; specificCommand = 2; mainDestination = "
     "\"P\"; }; "
     "} ]; };",
     0, "P", "", true, false},
    {"link to a chain the project lacks",
     "HLILayer = { Commands = [ J = { components = { commandType = 3; specificCommand = 2; mainDestination = "
     "\"Q\"; "
     "subDestination = \"E1\"; }; } ]; };",
     0, "Q", "E1", false, false},
    {"link to an entry point the chain lacks",
     "HLILayer = { Commands = [ J = { components = { commandType = 3; specificCommand = 2; mainDestination = "
     "\"P\"; "
     "subDestination = \"E9\"; }; } ]; };",
     0, "P", "E9", true, false},
};

// Every row builds its own project and undo tree, reads the names first, then resolves the same
// item to editors, so no row sees another's state.
TEST(ButtonLinks, FirstLinkCommandGivesNamesAndTargets) {
    roottest::EnsurePrototypes();
    for (const LinkRow& row : kLinkRows) {
        NodePtr project = roottest::ParseTree(
            std::string("DR = { sessionFiles = { S = { menu = { MenuItems = [ B = { ") + row.hli +
            " } ]; }; }; }; PGC = [ P = { entryPoint = [ E0 = { }, E1 = { } ]; } "
            "]; }");
        // A parse failure ends the whole test here, while the EXPECT checks below let the
        // remaining rows run.
        ASSERT_TRUE(project) << row.what;
        // Declared before the accessor, which gets its raw pointer, so the node reference is
        // released only after the accessor and editors are gone.
        NodePtr undoRoot(new AVTree(InternName("Undo")));
        AVUndoAccessor accessor(undoRoot.Get());
        AVTreeMultiNode* root = project->AsMultiNode();
        DREditor dr(root, accessor);
        MenuCore::MenuEditor menu(
            EditorLocator{roottest::NodeAt(project, {"sessionFiles", "S", "menu"}), root, accessor, nullptr});
        MenuCore::MenuItemEditor item = menu.GetMenuItems().FindByName("B");
        // The "old" filler shows that the outputs are cleared: rows without a link expect both to
        // become empty.
        std::string pgcName = "old", entryName = "old";
        EXPECT_EQ(GetButtonLinkNames(item, pgcName, entryName), row.result) << row.what;
        EXPECT_EQ(pgcName, row.pgcName) << row.what;
        EXPECT_EQ(entryName, row.entryName) << row.what;
        // Both editors start on existing nodes, so a stale one shows up. With "Q" both must end
        // invalid, with "E9" only the entry point, and the "E1" row must move it off E0.
        PGCEditor pgc = dr.GetPGCByName("P");
        EntryPointEditor entryPoint = pgc.GetEntryPointByName("E0");
        EXPECT_EQ(GetButtonLinkTarget(dr, item, pgc, entryPoint), row.result) << row.what;
        EXPECT_EQ(pgc.IsValid(), row.pgcFound) << row.what;
        if (row.pgcFound) {
            EXPECT_EQ(pgc.GetName(), "P") << row.what;
        }
        EXPECT_EQ(entryPoint.IsValid(), row.entryFound) << row.what;
        if (row.entryFound) {
            EXPECT_EQ(entryPoint.GetName(), row.entryName) << row.what;
        }
    }
    // An unbound item links nowhere.
    MenuCore::MenuItemEditor unbound;
    std::string pgcName, entryName;
    // The strings start empty here, so only the return code is checked.
    EXPECT_EQ(GetButtonLinkNames(unbound, pgcName, entryName), kErrMenuItemHasNoLink);
}

} // namespace
