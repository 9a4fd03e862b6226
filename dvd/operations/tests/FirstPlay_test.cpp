// Where first play leads: the first link command of the first-play chain's pre-commands, by name.
#include "dvd/operations/compilation/FirstPlay.h"

#include <gtest/gtest.h>

#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/tree/editors/EditorArray.h"

namespace {

TEST(FirstPlay, TheFirstLinkCommandNamesTheChain) {
    // Each row: the first-play chain (if any) and its pre-commands in order.
    const struct {
        const char*
            commands; // s: set command, m: link to the menu, t: link to the title, e: empty link, x: missing
        bool firstPlay;
        const char* expected; // "menu", "title" or "" (unbound)
    } rows[] = {
        {"", false, ""}, {"", true, ""},   {"sm", true, "menu"}, {"tm", true, "title"},
        {"e", true, ""}, {"xm", true, ""}, {"s", true, ""},
    };
    for (const auto& row : rows) {
        roottest::EnsurePrototypes();
        roottest::Project p;
        p.editor.BindSchema(8);
        PGCEditor menu = p.editor.AppendPGC();
        menu.SetDomainType(3);
        PGCEditor title = p.editor.AppendPGC();
        title.SetDomainType(4);
        if (row.firstPlay) {
            PGCEditor fp = p.editor.AppendPGC();
            fp.SetDomainType(1);
            for (const char* c = row.commands; *c; ++c) {
                CommandEditor command = fp.GetPreCommandArray().Append();
                if (*c == 's') CommandLinks::MakeSetOne(command, 3);
                if (*c == 'm') CommandLinks::SetJumpAnywhere(command, menu.GetName(), "");
                if (*c == 't') CommandLinks::SetJumpAnywhere(command, title.GetName(), "");
                if (*c == 'e') CommandLinks::SetJumpAnywhere(command, "", "");
                if (*c == 'x') CommandLinks::SetJumpAnywhere(command, "nowhere", "");
            }
        }
        PGCEditor found = title; // any earlier binding is replaced
        GetFirstPlayTarget(p.editor, found);
        const std::string expected = row.expected;
        if (expected.empty()) {
            EXPECT_FALSE(found.IsValid()) << row.commands;
        } else {
            ASSERT_TRUE(found.IsValid()) << row.commands;
            EXPECT_EQ(found.GetName(), (expected == "menu" ? menu : title).GetName()) << row.commands;
        }
    }
}

} // namespace
