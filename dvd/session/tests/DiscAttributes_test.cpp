// Tests of the copy-protection attributes of a program chain's domain: shared nodes, refused domains
// and their undoable actions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dvd/model/RootLookup.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/session/model/PGCDefaults.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/UndoLog.h"

namespace discattributes_test {

using navproject::Project;

// One title set with a title and a menu, a manager menu, and chains without attributes: first play,
// unplaced, an audio-manager menu, an audio group and a title of a title set that does not exist.
constexpr const char* kProject = R"(DR = {
    VTS = [ V1 = { } ];
    PGC = [ T = { domain = "VTS"; vtsIDReference = "V1"; },
            M = { domain = "VTSM"; vtsIDReference = "V1"; },
            VM = { domain = "VMGM"; },
            FP = { domain = "FP"; },
            U = { },
            AM = { domain = "AMGM"; },
            AG = { domain = "AG"; },
            X = { domain = "VTS"; vtsIDReference = "V9"; } ] })";

TEST(DiscAttributes, TitleAndTitleSetMenuOfOneSetShareOneNode) {
    Project project(kProject);
    PGCEditor title = project.Chain("T");
    PGCEditor menu = project.Chain("M");
    PGCEditor managerMenu = project.Chain("VM");
    EXPECT_TRUE(GetDomainStreamAttributes(title).IsSameNode(GetDomainStreamAttributes(menu)));
    EXPECT_TRUE(GetDomainStreamAttributes(title).IsSameNode(
        project.root.GetVTSByName("V1").GetTitleStreamAttributes()));
    EXPECT_TRUE(
        GetDomainStreamAttributes(managerMenu).IsSameNode(project.root.GetVMG().GetMenuStreamAttributes()));

    SetAPSLevel(title, 3);
    EXPECT_EQ(GetAPSLevel(menu), 3u);
    SetCopyrights(menu, 2);
    EXPECT_EQ(GetCopyrights(title), 2u);
    SetIsCSSEnabled(title, true);
    EXPECT_TRUE(GetIsCSSEnabled(menu));
    SetIsCopyrightedMaterial(menu, true);
    EXPECT_TRUE(project.root.GetIsCopyrighted(4, "V1"));
    // Values are stored as given, without range checks.
    SetAPSLevel(menu, 0xFFFFFFFF);
    EXPECT_EQ(GetAPSLevel(title), 0xFFFFFFFFu);
    // The manager's menus keep their own attributes.
    EXPECT_EQ(GetAPSLevel(managerMenu), 0u);
    EXPECT_FALSE(GetIsCSSEnabled(managerMenu));
    SetAPSLevel(managerMenu, 1);
    EXPECT_EQ(GetAPSLevel(managerMenu), 1u);
    EXPECT_EQ(GetAPSLevel(title), 0xFFFFFFFFu);
}

struct Setter {
    const char* error;
    std::function<void(PGCEditor&)> call;
};

TEST(DiscAttributes, DomainsWithoutAttributesRefuseEverySetterAndReadAsZero) {
    const Setter setters[] = {
        {"SetIsCopyrightedMaterial - Invalid domain",
         [](PGCEditor& p) { SetIsCopyrightedMaterial(p, true); }},
        {"SetCopyrights - Invalid domain", [](PGCEditor& p) { SetCopyrights(p, 1); }},
        {"SetIsCSSEnabled - Invalid domain", [](PGCEditor& p) { SetIsCSSEnabled(p, true); }},
        {"SetAPSLevel - Invalid domain", [](PGCEditor& p) { SetAPSLevel(p, 2); }},
    };
    Project project(kProject, true);
    for (const char* name : {"FP", "U", "AM", "AG", "X"}) {
        PGCEditor pgc = project.Chain(name);
        EXPECT_FALSE(GetDomainStreamAttributes(pgc).IsValid()) << name;
        for (const Setter& setter : setters) {
            SCOPED_TRACE(std::string(name) + ": " + setter.error);
            const std::string before = roottest::TreeText(*project.tree);
            try {
                setter.call(pgc);
                ADD_FAILURE() << "no error";
            } catch (const KV_X& error) {
                EXPECT_EQ(error.GetDomain(), kDomainKV);
                EXPECT_EQ(error.GetError(), 2);
                EXPECT_STREQ(error.what(), setter.error);
            }
            EXPECT_EQ(roottest::TreeText(*project.tree), before);
        }
        EXPECT_EQ(GetAPSLevel(pgc), 0u);
        EXPECT_EQ(GetCopyrights(pgc), 0u);
        EXPECT_FALSE(GetIsCSSEnabled(pgc));
    }
}

TEST(DiscAttributes, EachSetterIsOneUndoableActionOfItsCode) {
    struct Row {
        uint32_t code;
        std::function<void(PGCEditor&)> set;
        std::function<bool(PGCEditor&)> isSet;
    };
    const Row rows[] = {
        {11, [](PGCEditor& p) { SetIsCopyrightedMaterial(p, true); },
         [](PGCEditor& p) { return GetDREditor(p).GetIsCopyrighted(4, "V1"); }},
        {12, [](PGCEditor& p) { SetCopyrights(p, 3); }, [](PGCEditor& p) { return GetCopyrights(p) == 3; }},
        {13, [](PGCEditor& p) { SetIsCSSEnabled(p, true); }, [](PGCEditor& p) { return GetIsCSSEnabled(p); }},
        {14, [](PGCEditor& p) { SetAPSLevel(p, 2); }, [](PGCEditor& p) { return GetAPSLevel(p) == 2; }},
    };
    Project project(kProject, true);
    PGCEditor title = project.Chain("T");
    const AVUndoAccessor log = project.root.GetAccessor().GetLog();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        row.set(title);
        EXPECT_TRUE(row.isSet(title));
        EXPECT_EQ(log.Actions().Last().GetType(), row.code);
        project.root.GetAccessor().Undo(project.tree.Get(), false);
        EXPECT_FALSE(row.isSet(title));
    }
}

} // namespace discattributes_test
