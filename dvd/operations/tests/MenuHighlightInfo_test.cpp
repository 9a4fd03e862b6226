// A menu's highlight information: the automatic routing over button geometry, button numbering and
// its offset, named neighbours and their write-back, highlight durations and the button commands
// copied into the menu's highlight segment.
#include "dvd/operations/engine/MenuCompiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/ButtonActionEditor.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/tests/MotionSourceProject.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace menu_highlight_info_test {

using motionsource::Item;

struct Box {
    uint32_t left, top, right, bottom;
};
// Neighbours of one button: up, down, left, right.
struct Around {
    uint32_t up, down, left, right;
    bool operator==(const Around&) const = default;
};

// A free-standing highlight of buttons at the boxes; `preset` neighbours are set before routing.
class Highlight {
public:
    explicit Highlight(const std::vector<Box>& boxes) {
        for (size_t i = 0; i < boxes.size(); ++i) {
            hli.AddButton("");
            Stream::HLIButtonEditor b = hli.GetButton(int32_t(i + 1), 1);
            b.SetLeft(boxes[i].left);
            b.SetTop(boxes[i].top);
            b.SetRight(boxes[i].right);
            b.SetBottom(boxes[i].bottom);
        }
    }
    Around At(int32_t number) {
        return Around{hli.GetUpperNeighbour(number), hli.GetLowerNeighbour(number),
                      hli.GetLeftNeighbour(number), hli.GetRightNeighbour(number)};
    }
    NodePtr tree{new AVTree(InternName("HLI"))};
    Stream::HLIEditor hli{EditorLocator{tree->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr}};
};

TEST(AutoRouteButtons, FillsTheNeighboursFromTheButtonGeometry) {
    const struct {
        const char* name;
        std::vector<Box> boxes;
        bool wrap;
        std::vector<Around> expected;
    } cases[] = {
        {"one button stays alone", {{0, 0, 10, 10}}, true, {{0, 0, 0, 0}}},
        {"two buttons point at each other",
         {{0, 0, 10, 10}, {300, 300, 310, 310}},
         false,
         {{2, 2, 2, 2}, {1, 1, 1, 1}}},
        // Rows of one button each; the lower neighbours wrap from the last to the first.
        {"a column with wrap",
         {{0, 0, 10, 10}, {0, 20, 10, 30}, {0, 40, 10, 50}},
         true,
         {{3, 2, 0, 2}, {1, 3, 1, 3}, {2, 1, 2, 0}}},
        {"a 2 x 2 grid without wrap",
         {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}},
         false,
         {{0, 3, 0, 2}, {0, 4, 1, 0}, {1, 0, 0, 4}, {2, 0, 3, 0}}},
        // One row: a tall button and a column of two beside it, routed on its own first.
        {"a column group inside a row",
         {{0, 0, 10, 30}, {20, 0, 30, 10}, {20, 15, 30, 25}},
         false,
         {{0, 0, 0, 3}, {0, 3, 1, 0}, {2, 0, 1, 0}}},
        // Given in another order than the geometry: the numbers stay the array positions.
        {"buttons listed bottom-up",
         {{0, 40, 10, 50}, {0, 20, 10, 30}, {0, 0, 10, 10}},
         false,
         {{2, 0, 0, 0}, {3, 1, 0, 0}, {0, 2, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Highlight h(c.boxes);
        AutoRouteButtons(h.hli, c.wrap);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(h.At(int32_t(i + 1)), c.expected[i]) << i + 1;
    }
}

TEST(AutoRouteButtons, NeverChangesANeighbourThatIsSet) {
    Highlight h({{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}});
    h.hli.SetRightNeighbour(1, 4);
    h.hli.SetUpperNeighbour(4, 4);
    AutoRouteButtons(h.hli, false);
    EXPECT_EQ(h.At(1), (Around{0, 3, 0, 4}));
    EXPECT_EQ(h.At(4), (Around{4, 0, 3, 0}));
    // Every group follows the first.
    Highlight two({{0, 0, 10, 10}, {300, 300, 310, 310}});
    AutoRouteButtons(two.hli, false);
    EXPECT_EQ(two.hli.GetButton(1, 1).GetLeftButton(), 2u);
}

// Menu M played by chain P (a HILITE segment over M with a still chapter); items numbered as each
// test writes them.
class HighlightBuild : public filespectest::FileSpecDrive {
protected:
    void Load(const std::string& items, const std::string& menuFields = "", uint32_t stillTime = 255) {
        project = std::make_unique<motionsource::TextProject>(
            "DR = { sessionFiles = { M = { SFType = 1; menu = { " + menuFields + " MenuItems = [ " + items +
            " ]; }; }; }; VTS = [ V1 = { } ]; PGC = [ P = { domain = \"VTSM\"; vtsIDReference = \"V1\"; "
            "entryPoint = [ pe = { stillTime = " +
            std::to_string(stillTime) +
            "; } ]; track = [ V = { trackType = \"VIDEO\"; Stream = [ v = { pgcRelativePlayTime = 0.5005; "
            "streamRef = { SFRef = \"M\"; StreamID = 1; }; } ]; }, H = { trackType = \"HILITE\"; Stream = "
            "[ h = { pgcRelativePlayTime = 0.5005; streamRef = { SFRef = \"M\"; StreamID = 3; }; buttons = [ "
            "Old = { } ]; } ]; } ]; } ]; }");
        ASSERT_TRUE(project->root);
        menu = project->Menu("M");
        pgc = project->editor.GetPGCByName("P");
        compiler = std::make_unique<DravelCore::MenuCompiler>(pgc, menu);
    }
    void TearDown() override {
        compiler.reset();
        project.reset();
        FileSpecDrive::TearDown();
    }
    // A button item at the pixel box of the 720 x 480 frame.
    static std::string Button(const std::string& name, uint32_t number, Box box,
                              const std::string& more = "") {
        return Item(name, box.left / 720.0, box.top / 480.0, box.right / 720.0, box.bottom / 480.0,
                    "HLILayer = { ButtonNumber = " + std::to_string(number) + "; " + more +
                        " Commands = [ Go = { components = { commandType = 3; specificCommand = 2147483647; "
                        "mainDestination = \"T" +
                        std::to_string(number) + "\"; }; } ]; };");
    }
    std::string Built(Stream::HLIEditor& hli) {
        try {
            compiler->BuildHighlightInfo(hli);
        } catch (const KV_X& error) {
            return std::to_string(error.GetError()) + " " + error.what();
        }
        return "";
    }
    std::unique_ptr<motionsource::TextProject> project;
    MenuCore::MenuEditor menu;
    PGCEditor pgc;
    std::unique_ptr<DravelCore::MenuCompiler> compiler;
};

TEST_F(HighlightBuild, NumberingOffsetNamedNeighboursAndTheirWriteBack) {
    // Numbers 3, 4, 5: offset 2. C names B as its left neighbour; A's left is "auto".
    Load(Button("A", 3, {0, 0, 72, 48}, "LeftItem = \"auto\";") + ", " + Button("B", 4, {216, 0, 288, 48}) +
             ", " +
             Button("C", 5, {432, 0, 504, 48},
                    "LeftItem = \"B\"; RightItem = \"Nobody\"; AutoActivate = true;"),
         "wrapButtonsDuringAutoRoute = false;");
    if (HasFatalFailure()) return;
    Highlight h({});
    EXPECT_EQ(Built(h.hli), "");
    EXPECT_EQ(h.hli.GetButtonCount(), 3u);
    EXPECT_EQ(h.hli.GetNNumericalSelectButtons(), 3u);
    EXPECT_EQ(h.hli.GetButtonOffset(), 2u);
    Stream::HLIButtonEditor c = h.hli.GetButton(3, 1);
    EXPECT_EQ(c.EditorBase::GetName(), "C");
    EXPECT_EQ(c.GetLeft(), 432u);
    EXPECT_EQ(c.GetTop(), 0u);
    EXPECT_EQ(c.GetRight(), 504u);
    EXPECT_EQ(c.GetBottom(), 48u);
    EXPECT_TRUE(c.GetSelectionAction());
    EXPECT_FALSE(h.hli.GetButton(1, 1).GetSelectionAction());
    EXPECT_EQ(c.GetLeftButton(), 2u);
    // One row without wrap: A's right comes from the routing; its left and the vertical sides
    // stay 0; C keeps the named B.
    EXPECT_EQ(h.At(1), (Around{0, 0, 0, 2}));
    EXPECT_EQ(h.At(2), (Around{0, 0, 1, 3}));
    EXPECT_EQ(h.At(3), (Around{0, 0, 2, 0}));
    // Written back as item names, 0 as "auto".
    MenuCore::HLILayerEditor layer;
    menu.GetMenuItemByName("A").GetHLILayer(layer);
    EXPECT_EQ(layer.GetLeftItem(), "auto");
    EXPECT_EQ(layer.GetRightItem(), "B");
    EXPECT_EQ(layer.GetUpItem(), "auto");
    menu.GetMenuItemByName("C").GetHLILayer(layer);
    EXPECT_EQ(layer.GetRightItem(), "auto");
    EXPECT_EQ(layer.GetLeftItem(), "B");
    // The still chapter ends with the segment: no end. The segment's actions are the items'.
    EXPECT_EQ(h.hli.GetDuration(), -1.0);
    EXPECT_EQ(h.hli.GetSelectDuration(), -1.0);
    ButtonActionArray actions = pgc.GetHiliteTrack().GetFirstSegment().GetButtonsArray();
    ASSERT_EQ(actions.GetCount(), 3u);
    EXPECT_EQ(actions.GetAt(0).GetName(), "A");
    CommandArray commands;
    actions.GetAt(2).GetCommandArray(commands);
    ASSERT_EQ(commands.GetCount(), 1u);
    EXPECT_EQ(commands.GetAt(0).GetComponents().GetMainDestination(), "T5");
}

TEST_F(HighlightBuild, RoutingAllButtonsIgnoresTheNamesAndAPlainSegmentKeepsItsTime) {
    Load(Button("A", 1, {0, 0, 72, 48}, "RightItem = \"A\";") + ", " + Button("B", 2, {0, 240, 72, 288}),
         "autoRouteAllButtons = true;", 0);
    if (HasFatalFailure()) return;
    Highlight h({});
    EXPECT_EQ(Built(h.hli), "");
    EXPECT_EQ(h.hli.GetButtonOffset(), 0u);
    EXPECT_EQ(h.At(1), (Around{2, 2, 2, 2}));
    EXPECT_EQ(h.hli.GetDuration(), 0.5005);
}

TEST_F(HighlightBuild, BadNumberingAndNoButtons) {
    Load(Button("A", 1, {0, 0, 72, 48}) + ", " + Button("B", 2, {0, 96, 72, 144}) + ", " +
         Button("C", 4, {0, 192, 72, 240}));
    if (HasFatalFailure()) return;
    Highlight bad({});
    EXPECT_EQ(Built(bad.hli), "-46001 Invalid Button Nubmering");
    EXPECT_EQ(bad.hli.GetButtonCount(), 0u);
    compiler.reset();

    // Without buttons nothing is routed, and the segment keeps its actions.
    Load(Item("Bg", 0, 0, 1, 1, ""));
    if (HasFatalFailure()) return;
    Highlight none({});
    EXPECT_EQ(Built(none.hli), "");
    EXPECT_EQ(none.hli.GetButtonCount(), 0u);
    ButtonActionArray actions = pgc.GetHiliteTrack().GetFirstSegment().GetButtonsArray();
    ASSERT_EQ(actions.GetCount(), 1u);
    EXPECT_EQ(actions.GetAt(0).GetName(), "Old");
}

} // namespace menu_highlight_info_test
