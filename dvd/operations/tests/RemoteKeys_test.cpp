// Remote keys and user operations of the built copy: keys led to the first menu or removed without
// menus, and the root-menu prohibition of titles and menus.
#include "dvd/operations/compilation/RemoteKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/vocabulary/ProgramChainControlKeys.h"

namespace {

constexpr int32_t kKeysMenu = 3, kKeysTitle = 4;

// A title T (entry point T0) then menus M (entry points M0, M1) and N, unless without menus.
class RemoteKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        project_.editor.BindSchema(8);
        title_ = AddChain(kKeysTitle, 1);
    }
    PGCEditor AddChain(int32_t domain, int entryPoints) {
        PGCEditor pgc = project_.editor.GetPGCArray().Append();
        pgc.SetDomainType(domain);
        for (int i = 0; i < entryPoints; ++i) pgc.GetEntryPointArray().Append();
        return pgc;
    }
    // Main and sub destination of the key's link; "-" without a link.
    std::string Link(uint32_t key) {
        RemoteCommandEditor keys = project_.editor.GetRemoteCommand();
        CommandEditor link;
        CommandLinks::GetRCKeyCommand(keys, key, link);
        if (!link.IsValid()) return "-";
        ComponentsEditor c = link.GetComponents();
        return c.GetMainDestination() + "/" + c.GetSubDestination();
    }
    void LinkKey(uint32_t key, PGCEditor& pgc, int entryPoint) {
        RemoteCommandEditor keys = project_.editor.GetRemoteCommand();
        EntryPointEditor at =
            entryPoint < 0 ? EntryPointEditor() : pgc.GetEntryPointArray().GetAt(entryPoint);
        CommandLinks::SetRCKeyToPGC(keys, key, pgc, at);
    }
    roottest::Project project_;
    PGCEditor title_;
};

TEST_F(RemoteKeysTest, KeysLeadToTheFirstMenu) {
    PGCEditor menu = AddChain(kKeysMenu, 2);
    PGCEditor other = AddChain(kKeysMenu, 1);
    const std::string m = menu.GetName();
    const std::string m0 = menu.GetEntryPointArray().GetAt(0).GetName();
    const std::string m1 = menu.GetEntryPointArray().GetAt(1).GetName();
    const struct {
        const char* name;
        PGCEditor* rootTarget; // null: no root key
        int rootEntry;
        std::string root, title; // after the pass
    } rows[] = {
        {"no keys", nullptr, -1, m + "/", m + "/"},
        {"root to the title", &title_, 0, m + "/", m + "/"},
        {"root to another menu", &other, -1, m + "/", m + "/"},
        {"root to the menu's first entry point kept", &menu, 0, m + "/" + m0, m + "/"},
        {"root to the menu's second entry point", &menu, 1, m + "/", m + "/"},
        {"root to the menu kept", &menu, -1, m + "/", m + "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RemoteCommandEditor keys = project_.editor.GetRemoteCommand();
        CommandLinks::RemoveRCKeyCommand(keys, 0);
        CommandLinks::RemoveRCKeyCommand(keys, 1);
        if (row.rootTarget != nullptr) LinkKey(1, *row.rootTarget, row.rootEntry);
        ResolveRemoteKeys(project_.editor);
        EXPECT_EQ(Link(1), row.root);
        EXPECT_EQ(Link(0), row.title);
        EXPECT_NE(Link(1), m + "/" + m1);
    }
}

TEST_F(RemoteKeysTest, WithoutMenusTheKeysGo) {
    LinkKey(1, title_, 0);
    LinkKey(0, title_, -1);
    LinkMenusForBuild(project_.editor);
    EXPECT_EQ(Link(1), "-");
    EXPECT_EQ(Link(0), "-");
    EXPECT_EQ(project_.editor.GetRemoteCommand().GetRootCommandArray().GetCount(), 0u);
    EXPECT_TRUE(title_.GetUOP(11)); // nothing answers the root-menu key
}

TEST_F(RemoteKeysTest, RootMenuProhibitionOfTitlesAndMenus) {
    PGCEditor menu = AddChain(kKeysMenu, 1);
    PGCEditor firstPlay = AddChain(1, 1);
    const struct {
        const char* name;
        bool ownRootCommand, takesProjectRoot;
        bool uop11;
    } rows[] = {
        {"no own key, no override", false, false, true},
        {"no own key, takes the project's root key", false, true, false},
        {"own key (any command)", true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (PGCEditor* pgc : {&title_, &menu, &firstPlay}) {
            pgc->SetUOP(6, true);
            pgc->SetUOP(7, true);
            CommandArray own = pgc->GetRemoteCommand().GetRootCommandArray();
            while (own.GetCount() > 0) own.Erase(0);
            if (row.ownRootCommand) {
                CommandEditor added = own.Append();
                CommandLinks::MakeDefaultLink(added);
            }
            GlobalRCOverrideEditor override = pgc->GetGlobalRCOverride();
            FieldKey::Set<bool>(DravelCore::GlobalRCOverrideKeys::Root, override.AsTree(),
                                row.takesProjectRoot);
        }
        ResolveRemoteKeys(project_.editor); // the project's root key leads to the menu
        for (PGCEditor* pgc : {&title_, &menu}) {
            for (uint32_t flag = 0; flag < 25; ++flag)
                EXPECT_EQ(pgc->GetUOP(flag), flag == 11 && row.uop11) << flag;
        }
        EXPECT_TRUE(firstPlay.GetUOP(6)); // first play is neither title nor menu: left alone
    }
}

} // namespace
