// Tests of tape-like navigation: when nothing is done, the stock menus, and the register-6 commands
// around the first title a main-menu button reaches.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCControlEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/operations/engine/VHSNavigation.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/session/streams/MenuTemplate.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/tree/AVTree.h"

namespace vhs_navigation_test {

// The main menu M (the title key's target) with buttons 1 (to title U, entry f0) and 2 (to T, e0) and,
// with `unrelated`, a pre-command comparing register 3 with 1; `flag` is "VHSNavigation".
std::string Project(bool flag, bool unrelated, bool titles = true, bool menus = true) {
    std::string text = std::string("DR = { overview = { isNTSC = true; VHSNavigation = ") +
                       (flag ? "true" : "false") + R"( };
        RemoteCommand = { TitleCommand = [ k = { components = { commandType = 3; specificCommand = 2147483647;
                          mainDestination = "M"; subDestination = "m0" } } ] };
        sessionFiles = { Msf = { SFType = 1; menu = { MenuItems = [
            A = { TextLayer = { On = true }; HLILayer = { ButtonNumber = 2; Commands = [ c = { components = {
                  commandType = 3; specificCommand = 2147483647; mainDestination = "T"; subDestination = "e0" } } ] } },
            B = { TextLayer = { On = true }; HLILayer = { ButtonNumber = 1; Commands = [ c = { components = {
                  commandType = 3; specificCommand = 2147483647; mainDestination = "U"; subDestination = "f0" } } ] } }
            ] } } };
        PGC = [ )";
    if (menus) {
        text += R"(M = { domain = "VMGM"; entryPoint = [ m0 = { } ]; track = [ h = { trackType = "HILITE";
                      Stream = [ s = { streamRef = { SFRef = "Msf" } } ] } ])";
        if (unrelated)
            text +=
                R"(; PreCommand = [ p = { components = { commandNum = 1; comparisonType = 4; compArgOne = 3;
                          directCompare = true; compArgTwo = 1 } } ])";
        text += " }";
    }
    if (titles)
        text += std::string(menus ? ", " : "") +
                R"(T = { domain = "VTS"; entryPoint = [ e0 = { }, e1 = { pgcRelativeTime = 5.0 } ] },
                U = { domain = "VTS"; entryPoint = [ f0 = { } ] })";
    return text + " ] }";
}

// The decoder set and, as start-up installs it, the template slot maps the menu chains use.
class VHSNavigationTest : public decoderproject::DecoderSetProjectTest {
protected:
    void SetUp() override {
        DecoderSetProjectTest::SetUp();
        InstallTemplateMapFactory();
        // The stock menus are compiled: their pictures are drawn by the compositor.
        manager_ = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager_->Initialize();
    }
    void TearDown() override {
        manager_.reset();
        DecoderSetProjectTest::TearDown();
    }
    std::string Text() {
        std::ostringstream out;
        out << *root.GetNode();
        return out.str();
    }
    // The value of a field of the command's components ("-" when absent).
    static std::string Field(CommandEditor command, const char* name) {
        const auto found = command.GetComponents().GetNode()->FindConstPath(name);
        if (!found.IsValid()) return "-";
        std::ostringstream out;
        found->WriteValue(out, 0);
        return out.str();
    }

    std::unique_ptr<TesmarCompositor::CompositorMgr> manager_;
};

TEST_F(VHSNavigationTest, NothingWithoutTheFlagTitlesOrMenus) {
    const struct {
        bool flag, titles, menus;
    } rows[] = {{false, true, true}, {true, false, true}, {true, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.flag) + std::to_string(row.titles) + std::to_string(row.menus));
        LoadProject(Project(row.flag, true, row.titles, row.menus));
        root.SetProjectFolder(FileSpec(Folder()));
        const std::string before = Text();
        VHSNavigation::AddVHSNavigation(root);
        EXPECT_EQ(Text(), before);
        EXPECT_FALSE(Exists(File("Sources/Menus/1stBlackMenu.bmp")));
    }
}

TEST_F(VHSNavigationTest, StockMenusAndTheRegisterSixCommands) {
    LoadProject(Project(true, true));
    root.SetProjectFolder(FileSpec(Folder()));
    root.GetGlobalPaletteArray().SetNewProjectEntries(); // as every new project has it
    const uint32_t before = root.GetPGCCount();
    VHSNavigation::AddVHSNavigation(root);
    // ImageMagick's view of the stock pictures: the full frame, black or pure blue.
    ASSERT_TRUE(outsidetool::InUsrBin("convert")) << "imagemagick is required (scripts/packages.txt)";
    const std::pair<const char*, const char*> pictures[] = {{"1stBlackMenu.bmp", "720 480 0,0,0"},
                                                            {"2ndBlackMenu.bmp", "720 480 0,0,0"},
                                                            {"BlueMenu.bmp", "720 480 0,0,255"}};
    for (const auto& [picture, seen] : pictures) {
        const std::string path = HostOf(File(std::string("Sources/Menus/") + picture));
        EXPECT_EQ(outsidetool::Run(
                      "convert '" + path +
                      "' -format '%w %h %[fx:int(255*p{359,239}.r+0.5)],%[fx:int(255*p{359,239}.g+0.5)],"
                      "%[fx:int(255*p{359,239}.b+0.5)]' info: 2>&1"),
                  seen)
            << picture;
    }

    // The three stock menus are the new menus, in the order first black, second black, blue.
    std::vector<PGCEditor> stock;
    for (uint32_t i = 0; i < root.GetPGCCount(); ++i) {
        PGCEditor pgc = root.GetPGCAt(i);
        if (pgc.IsMenu() && pgc.GetName() != "M") stock.push_back(pgc);
    }
    ASSERT_EQ(stock.size(), 3u);
    EXPECT_EQ(root.GetPGCCount(), before + 4u) << "three menus and a first play";
    PGCEditor& first = stock[0];
    PGCEditor& second = stock[1];
    PGCEditor& blue = stock[2];
    for (PGCEditor& menu : stock) {
        for (const uint32_t operation : {6u, 7u, 8u, 9u, 19u})
            EXPECT_TRUE(menu.GetUOP(operation)) << operation;
        EXPECT_FALSE(menu.GetUOP(5));
    }
    // Each stock menu is compiled: its still is an MPEG-2 picture of the frame, as ffprobe reads it.
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    for (PGCEditor& menu : stock) {
        const std::filesystem::path folder = HostOf(File("Sources/Menus"));
        std::string still;
        for (const auto& file : std::filesystem::directory_iterator(folder))
            if (file.path().filename().string().starts_with("Video_" + menu.GetName() + "_"))
                still = file.path();
        ASSERT_FALSE(still.empty()) << menu.GetName();
        EXPECT_EQ(outsidetool::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                   "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                                   still + "'"),
                  "mpeg2video,720,480,1,\n\n")
            << menu.GetName();
    }
    EXPECT_EQ(PGCTiming::GetEndMode(first), PGCTiming::kEndRunOn);
    EXPECT_EQ(PGCTiming::GetEndMode(second), PGCTiming::kEndRunOn);
    EXPECT_NEAR(PGCTiming::GetExtraTime(first), 15.0, 0.5);
    EXPECT_NEAR(PGCTiming::GetExtraTime(second), 15.0, 0.5);
    EXPECT_NE(PGCTiming::GetEndMode(blue), PGCTiming::kEndRunOn);

    PGCEditor main = root.GetPGCByName("M");
    EXPECT_EQ(main.GetNavigationControl().GetSrpIDReferenceGoUpPGCN(), first.GetSrpIDReference());
    EXPECT_FALSE(first.GetSrpIDReference().empty());
    // The gate goes in front of the unrelated command, whose go-to number moves up by one.
    CommandArray pre = main.GetPreCommandArray();
    ASSERT_EQ(pre.GetCount(), 2u);
    CommandEditor gate = pre.GetAt(0);
    EXPECT_EQ(Field(gate, "compArgOne"), "6");
    EXPECT_EQ(Field(gate, "compArgTwo"), "1");
    EXPECT_EQ(Field(gate, "directCompare"), "true");
    EXPECT_EQ(Field(gate, "commandType"), "2");
    EXPECT_EQ(Field(gate, "specificCommand"), "4");
    EXPECT_EQ(Field(gate, "mainDestination"), "\"" + second.GetName() + "\"");
    EXPECT_EQ(Field(pre.GetAt(1), "compArgOne"), "3");
    EXPECT_EQ(Field(pre.GetAt(1), "commandNum"), "2");

    // First black: register 6 := 1, then the first title button 1 reaches (U), at its first entry.
    CommandArray post = first.GetPostCommandArray();
    ASSERT_EQ(post.GetCount(), 2u);
    EXPECT_EQ(Field(post.GetAt(0), "commandType"), "4");
    EXPECT_EQ(Field(post.GetAt(0), "setArgOne"), "6");
    EXPECT_EQ(Field(post.GetAt(0), "setArgTwo"), "1");
    EXPECT_EQ(Field(post.GetAt(0), "directSet"), "true");
    EXPECT_EQ(Field(post.GetAt(1), "commandType"), "3");
    EXPECT_EQ(Field(post.GetAt(1), "specificCommand"), "2147483647");
    EXPECT_EQ(Field(post.GetAt(1), "mainDestination"), "\"U\"");
    EXPECT_EQ(Field(post.GetAt(1), "subDestination"), "\"f0\"");
    // Second black: on to the blue menu; blue: register 6 := 0 before it shows.
    CommandArray onward = second.GetPostCommandArray();
    ASSERT_EQ(onward.GetCount(), 1u);
    EXPECT_EQ(Field(onward.GetAt(0), "mainDestination"), "\"" + blue.GetName() + "\"");
    CommandArray reset = blue.GetPreCommandArray();
    ASSERT_EQ(reset.GetCount(), 1u);
    EXPECT_EQ(Field(reset.GetAt(0), "setArgOne"), "6");
    EXPECT_EQ(Field(reset.GetAt(0), "setArgTwo"), "0");

    // A second run rewrites the gate in place.
    VHSNavigation::AddVHSNavigation(root);
    EXPECT_EQ(root.GetPGCByName("M").GetPreCommandArray().GetCount(), 2u);
}

} // namespace vhs_navigation_test
