// Button thumbnails: frames of linked streams, relinking, alpha masks and menu miniatures.
#include "dvd/model/CommandEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/tests/MenuTestSupport.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/MenuPGC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TesmarCompositor;

// A highlight layer whose one command links to the chain's entry point.
std::string Link(const std::string& pgc, const std::string& entryPoint) {
    return "HLILayer = { Commands = [ Go = { components = { commandType = 3; specificCommand = 2147483647; "
           "mainDestination = \"" +
           pgc + "\"; subDestination = \"" + entryPoint + "\"; }; } ]; };";
}

// A button with its bounds (left, top, right, bottom as fractions of the canvas) and more fields.
std::string Item(const std::string& name, const std::string& bounds, const std::string& rest) {
    return name + " = { Bounds = { " + bounds + " }; " + rest + " }";
}

const char kThumb[] = "ThumbLayer = { On = true; ThumbRect = { Right = 1.0; Bottom = 1.0; }; }; ";
const char kWhole[] = "Left = 0.0; Top = 0.0; Right = 1.0; Bottom = 1.0;";

// A chain whose video is one segment of the session file.
std::string Chain(const std::string& name, const std::string& sessionFile) {
    return name +
           " = { track = [ Avid = { trackType = \"VIDEO\"; Stream = [ Aseg = { pgcRelativePlayTime = " +
           "1.0; streamRef = { SFRef = \"" + sessionFile +
           "\"; }; } ]; }, Hl = { trackType = \"HILITE\"; Stream = [ " + "Hseg = { streamRef = { SFRef = \"" +
           sessionFile + "\"; }; } ]; } ]; }";
}

// On a 720 x 480 canvas (menu S): A (144 x 96 at (72, 48)) links to P's entry point E1 (5 s into P,
// whose video is stream 224 of V from 0.5 s); B has a thumbnail but no commands; C links to E0; D
// links to E0 with an alpha mask from stream 9 of Mk; E links to the menu N, F to the menu R; G
// links to X, whose video names a session file the project does not have. N holds a 36 x 36 and
// a 72 x 48 button linked to P and a 360 x 240 text; R's one button covers the canvas and links
// back to R.
std::string ThumbProject() {
    const std::string s =
        "S = { SFType = 1; menu = { MenuItems = [ " + Item("Bg", kWhole, "") + ", " +
        Item("A", "Left = 0.1; Top = 0.1; Right = 0.3; Bottom = 0.3;",
             "ThumbLayer = { On = true; ThumbRect = { Right = 1.0; Bottom = 1.0; }; StreamPos = 1.5; }; " +
                 Link("P", "E1")) +
        ", " + Item("B", "Left = 0.5; Top = 0.5; Right = 0.6; Bottom = 0.6;", kThumb) + ", " +
        Item("C", "Left = 0.5; Top = 0.1; Right = 0.7; Bottom = 0.3;", kThumb + Link("P", "E0")) + ", " +
        Item("D", "Left = 0.1; Top = 0.5; Right = 0.3; Bottom = 0.7;",
             "ThumbLayer = { On = true; ThumbRect = { Right = 1.0; Bottom = 1.0; }; AlphaMask = { On = true; "
             "Stream = { SFRef = \"Mk\"; StreamID = 9; }; }; }; " +
                 Link("P", "E0")) +
        ", " + Item("E", "Left = 0.7; Top = 0.7; Right = 0.95; Bottom = 0.95;", kThumb + Link("Q", "")) +
        ", " + Item("F", "Left = 0.7; Top = 0.4; Right = 0.95; Bottom = 0.65;", kThumb + Link("Rp", "")) +
        ", " + Item("G", "Left = 0.4; Top = 0.8; Right = 0.5; Bottom = 0.9;", kThumb + Link("X", "")) +
        " ]; }; }; ";
    const std::string n =
        "N = { SFType = 1; menu = { MenuItems = [ " +
        Item("Bg", kWhole,
             "ImageLayer = { Stream = { SFRef = \"W\"; StreamID = 3; }; }; ThumbLayer = { StreamPos = 2.0; "
             "};") +
        ", " + Item("K", "Left = 0.1; Top = 0.1; Right = 0.15; Bottom = 0.175;", Link("P", "E0")) + ", " +
        Item("L", "Left = 0.5; Top = 0.5; Right = 0.6; Bottom = 0.6;", Link("P", "E0")) + ", " +
        Item("T", "Left = 0.0; Top = 0.5; Right = 0.5; Bottom = 1.0;",
             "TextLayer = { On = true; Text = \"Go\"; };") +
        " ]; }; }; ";
    const std::string r =
        "R = { SFType = 1; menu = { MenuItems = [ " +
        Item("Bg", kWhole, "ImageLayer = { Stream = { SFRef = \"Wr\"; StreamID = 4; }; };") + ", " +
        Item("Z", kWhole, Link("Rp", "")) + " ]; }; }; ";
    const std::string p =
        "P = { entryPoint = [ E0 = { }, E1 = { pgcRelativeTime = 5.0; } ]; track = [ Avid = { trackType = "
        "\"VIDEO\"; Stream = [ Aseg = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 10.0; streamRef = "
        "{ SFRef = \"V\"; StreamID = 224; }; esRelativeStart = 0.5; } ]; } ]; }";
    return "DR = { sessionFiles = { " + s + "V = { SFType = 0; }; " + n + r + "}; PGC = [ " + p + ", " +
           Chain("Q", "N") + ", " + Chain("Rp", "R") + ", " + Chain("X", "Gone") + " ]; }";
}

struct Retrieval {
    std::string file;
    uint32_t stream = 0;
    double time = 0.0;
};

// The recording bot that also records scaled pixmap draws.
class PixmapBot : public menutest::RecordingBot {
public:
    void DrawPixmap(CompositorPixmapContext* context, const PixelRect& rect, int32_t flipHeight,
                    const float (&offset)[3], PIPixmap* source, const PixelRect& sourceRect) override {
        calls.push_back({"DrawPixmap", rect, 0.0f, {}, {}, 0, 0, {}});
        RecordingBot::DrawPixmap(context, rect, flipHeight, offset, source, sourceRect);
    }
};

class ButtonThumbnailTest : public menutest::MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        LoadSessionProject(ThumbProject());
        if (HasFatalFailure()) return;
        compositor_->SetSize(720, 480);
        compositor_->SetMenu(menu_, pgc_, true, true);
        // Frames: 288 x 192 of V, 720 x 480 backgrounds, a 2 x 2 mask with four alphas.
        DREditorMacros::SetFrameSource(
            [this](const std::string& file, uint32_t stream, double time, WinPIPixmap* target) {
                retrievals_.push_back({file, stream, time});
                const bool mask = file == "Mk";
                const int32_t w = mask ? 2 : file == "V" ? 288 : 720, h = mask ? 2 : file == "V" ? 192 : 480;
                target->Allocate(w, h, 32, nullptr, false, false);
                const uint8_t alphas[4] = {0x00, 0x40, 0x80, 0xFF};
                PixLock held(target);
                for (int32_t y = 0; y < h; ++y) {
                    uint8_t* row = target->GetRowPointer(uint16_t(y));
                    for (int32_t x = 0; x < w; ++x) {
                        row[4 * x] = 0x20;
                        row[4 * x + 1] = 0x40;
                        row[4 * x + 2] = 0x60;
                        row[4 * x + 3] = mask ? alphas[2 * y + x] : 0xFF;
                    }
                }
            });
    }
    void TearDown() override {
        DREditorMacros::SetFrameSource(nullptr);
        MenuFixture::TearDown();
    }
    MenuItem* Button(const char* name) {
        auto* button = dynamic_cast<MenuItem*>(compositor_->FindItemByName(name));
        if (button) button->renderBot = &bot_;
        return button;
    }
    size_t CountOf(const std::string& file) const {
        size_t n = 0;
        for (const Retrieval& r : retrievals_) n += r.file == file ? 1 : 0;
        return n;
    }

    PixmapBot bot_;
    std::vector<Retrieval> retrievals_;
};

TEST_F(ButtonThumbnailTest, AButtonWithoutCommandsHasNoThumbnail) {
    MenuItem* b = Button("B");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->LoadThumbnail(b->GetThumbCache()));
    b->DrawThumbLayer();
    EXPECT_TRUE(retrievals_.empty());
    EXPECT_FALSE(b->HasThumbSource());
    EXPECT_TRUE(bot_.Named("DrawPixmap").empty());
}

TEST_F(ButtonThumbnailTest, ALinkToAMissingSessionFileHasNoThumbnail) {
    MenuItem* g = Button("G");
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->LoadThumbnail(g->GetThumbCache()));
    g->DrawThumbLayer();
    EXPECT_TRUE(retrievals_.empty());
    EXPECT_FALSE(g->HasThumbSource());
}

TEST_F(ButtonThumbnailTest, ALinkedStreamGivesAHalfSizeFrameAtTheEntryPoint) {
    MenuItem* a = Button("A");
    ASSERT_NE(a, nullptr);
    a->DrawThumbLayer();
    ASSERT_EQ(retrievals_.size(), 1u);
    EXPECT_EQ(retrievals_[0].file, "V");
    EXPECT_EQ(retrievals_[0].stream, 224u);
    // The thumb position 1.5 plus entry point 5.0 into a segment whose stream starts at 0.5.
    EXPECT_DOUBLE_EQ(retrievals_[0].time, 7.0);
    EXPECT_EQ(a->GetLinkTarget(), "E1");
    ASSERT_TRUE(a->HasThumbSource());
    EXPECT_EQ(a->GetThumbCache()->GetSource()->GetWidth(), 144);
    EXPECT_EQ(a->GetThumbCache()->GetSource()->GetHeight(), 96);
    EXPECT_EQ(a->GetThumbCache()->GetFastSize().x, 144);
    EXPECT_EQ(a->GetThumbCache()->GetFastSize().y, 96);
    // Kept: the next draw decodes nothing.
    a->DrawThumbLayer();
    EXPECT_EQ(retrievals_.size(), 1u);
}

TEST_F(ButtonThumbnailTest, AFastBitmapAPixelOffIsBlittedTwoPixelsOffIsScaled) {
    struct Row {
        int32_t dw, dh;
        bool scaled;
    } rows[] = {{0, 0, false}, {-1, 0, false}, {0, -1, false}, {1, 1, false},
                {-2, 0, true}, {0, -2, true},  {2, 0, true}};
    MenuItem* a = Button("A");
    ASSERT_NE(a, nullptr);
    a->DrawThumbLayer();
    ASSERT_TRUE(a->HasThumbSource());
    for (const Row& row : rows) {
        a->GetThumbCache()->BuildFastBitmap(compositor_->GetContext()->GetPixmap(), 144 + row.dw,
                                            96 + row.dh);
        bot_.calls.clear();
        a->DrawThumbLayer();
        EXPECT_EQ(bot_.Named("DrawPixmap").size(), row.scaled ? 1u : 0u) << row.dw << " " << row.dh;
    }
    EXPECT_EQ(retrievals_.size(), 1u);
}

TEST_F(ButtonThumbnailTest, RelinkingTakesTheThumbnailOfTheButtonShowingTheTarget) {
    MenuItem* a = Button("A");
    MenuItem* c = Button("C");
    ASSERT_TRUE(a && c);
    a->DrawThumbLayer();
    CompositorCache* shown = a->GetThumbCache();
    ASSERT_TRUE(a->HasThumbSource());
    // C last showed another target and its command now leads to E1, which A shows.
    c->SetLinkTarget("E9");
    MenuCore::HLILayerEditor layer;
    MenuCore::MenuItemEditor node = menu_.GetMenuItemByName("C");
    CommandEditor command = node.GetHLILayer(layer).GetCommands().GetAt(0);
    CommandLinks::SetJumpAnywhere(command, "P", "E1");
    c->DrawThumbLayer();
    EXPECT_EQ(retrievals_.size(), 1u);
    EXPECT_EQ(c->GetThumbCache(), shown);
    EXPECT_EQ(shown->owner, c);
    EXPECT_EQ(c->GetLinkTarget(), "E1");
    EXPECT_NE(c->GetThumbCacheNumber(), 0);
    // A got a fresh, empty cache and decodes its own anew.
    EXPECT_NE(a->GetThumbCache(), shown);
    EXPECT_FALSE(a->HasThumbSource());
    a->DrawThumbLayer();
    EXPECT_EQ(retrievals_.size(), 2u);
    EXPECT_TRUE(a->HasThumbSource());
}

TEST_F(ButtonThumbnailTest, TheAlphaMaskIsTheFrameAtZerosAlphaOnAGreyRamp) {
    MenuItem* d = Button("D");
    ASSERT_NE(d, nullptr);
    d->DrawThumbLayer();
    ASSERT_EQ(CountOf("Mk"), 1u);
    for (const Retrieval& r : retrievals_)
        if (r.file == "Mk") {
            EXPECT_EQ(r.stream, 9u);
            EXPECT_EQ(r.time, 0.0);
        }
    WinPIPixmap* mask = d->GetThumbCache()->GetMask();
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->GetDepth(), 8);
    ASSERT_EQ(mask->GetWidth(), 2);
    ASSERT_EQ(mask->GetHeight(), 2);
    PixLock held(mask);
    const uint8_t expected[4] = {0x00, 0x40, 0x80, 0xFF};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(mask->GetRowPointer(uint16_t(y))[x], expected[2 * y + x]);
}

TEST_F(ButtonThumbnailTest, AMiniatureLeavesOutButtonsBelowTenPixels) {
    MenuItem* e = Button("E");
    ASSERT_NE(e, nullptr);
    CompositorCache* cache = e->GetThumbCache();
    cache->SetPicture(new WinPIPixmap(180, 120, 32));
    // 720 x 480 into 180 x 120: K's 36 x 36 becomes 9 x 9 and is left out; L's 72 x 48 becomes 18 x 12.
    e->DrawMenuMiniature("N", cache, PixelRect{0, 0, 180, 120}, 1);
    ASSERT_EQ(retrievals_.size(), 1u);
    EXPECT_EQ(retrievals_[0].file, "V");
    EXPECT_DOUBLE_EQ(retrievals_[0].time,
                     0.5); // T's text at its 90 x 60 place, the text scaled as 180 x 120 is to 720 x 540.
    const std::vector<menutest::BotCall> texts = bot_.Named("DrawTextSimple");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Go");
    EXPECT_EQ(texts[0].rect, (PixelRect{0, 0, 90, 60}));
    EXPECT_DOUBLE_EQ(texts[0].scaleX, 180 * 0.001388888888888889);
    EXPECT_DOUBLE_EQ(texts[0].scaleY, 120 * 0.001851851851851852);
    EXPECT_TRUE(texts[0].shadow.has_value());
}

TEST_F(ButtonThumbnailTest, AMenuLinkShowsItsBackgroundWithItsButtons) {
    MenuItem* e = Button("E");
    ASSERT_NE(e, nullptr);
    e->DrawThumbLayer();
    ASSERT_EQ(retrievals_.size(), 3u);
    EXPECT_EQ(retrievals_[0].file, "W");
    EXPECT_EQ(retrievals_[0].stream, 3u);
    EXPECT_DOUBLE_EQ(retrievals_[0].time, 2.0);
    EXPECT_EQ(CountOf("V"), 2u); // K and L, both above 10 pixels at full size
    EXPECT_TRUE(e->HasThumbSource());
}

TEST_F(ButtonThumbnailTest, MenusLinkingBackStopAtAFixedDepth) {
    MenuItem* f = Button("F");
    ASSERT_NE(f, nullptr);
    f->DrawThumbLayer();
    // R's button covers the canvas and links back to R: its background once for the thumbnail,
    // then once for each nested level until the nesting stops.
    EXPECT_EQ(CountOf("Wr"), 4u);
    EXPECT_EQ(retrievals_.size(), 4u);
    EXPECT_TRUE(f->HasThumbSource());
}

TEST_F(ButtonThumbnailTest, AMenuIsFoundThroughTheChainThatPlaysIt) {
    struct Case {
        const char* menu; // session file holding the menu
        const char* pgc;  // chain expected to play it ("" for none)
        const char* file; // background stream's session file
        uint32_t stream;
    };
    const Case cases[] = {{"N", "Q", "W", 3}, {"R", "Rp", "Wr", 4}, {"S", "", "", 0}};
    DREditor root = Root();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        MenuCore::MenuEditor menu;
        root.GetSessionFileByName(c.menu).GetMenu(menu);
        ASSERT_TRUE(menu.IsValid());
        PGCEditor pgc;
        MenuPGC::FindByMenu(menu, pgc);
        std::string file = "stale";
        uint32_t stream = 99;
        if (c.pgc[0] == '\0') {
            EXPECT_FALSE(pgc.IsValid());
            EXPECT_FALSE(MenuPGC::GetBackgroundStreamRef(pgc, file, stream));
        } else {
            ASSERT_TRUE(pgc.IsValid());
            EXPECT_EQ(pgc.GetNode(), root.GetPGCByName(c.pgc).GetNode());
            EXPECT_TRUE(MenuPGC::GetBackgroundStreamRef(pgc, file, stream));
        }
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(stream, c.stream);
    }
    // A chain whose menu track names no menu session file ("X" plays the missing "Gone"; "P" has none).
    for (const char* name : {"X", "P"}) {
        PGCEditor pgc = root.GetPGCByName(name);
        ASSERT_TRUE(pgc.IsValid()) << name;
        std::string file;
        uint32_t stream = 0;
        EXPECT_FALSE(MenuPGC::GetBackgroundStreamRef(pgc, file, stream)) << name;
    }
}

// A miniature's text item whose bounds in the project reach far past the canvas gets a text
// pixmap no larger than the normal text path allows (four times the target a side), not one of
// the item's whole size.
TEST_F(ButtonThumbnailTest, AMiniatureTextFarPastTheCanvasIsHeldToFourTimesTheTarget) {
    MenuItem* e = Button("E");
    ASSERT_NE(e, nullptr);
    MenuCore::MenuEditor menu;
    Root().GetSessionFileByName("N").GetMenu(menu);
    ASSERT_TRUE(menu.IsValid());
    MenuCore::MenuItemEditor text = menu.GetMenuItem(3);
    ASSERT_TRUE(text.IsTextLayerOn());
    MenuCore::SubRectEditor bounds;
    text.GetBounds(bounds);
    bounds.SetRight(20000.0);
    bounds.SetBottom(20000.0);
    CompositorCache* cache = e->GetThumbCache();
    cache->SetPicture(new WinPIPixmap(180, 120, 32));
    e->DrawMenuMiniature("N", cache, PixelRect{0, 0, 180, 120}, 1);
    const std::vector<menutest::BotCall> texts = bot_.Named("DrawTextSimple");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect, (PixelRect{0, 0, 4 * 180, 4 * 120}));
}

// Asking which chain plays a menu and where its background is makes nothing in the project: a menu
// session file without its menu and a background item without a picture layer stay as they were,
// and a background without a picture is no background stream.
TEST_F(ButtonThumbnailTest, MenuQueriesMakeNothingInTheProject) {
    const auto tree = roottest::ParseTree(
        "DR = { sessionFiles = { Bare = { SFType = 1; }; Plain = { SFType = 1; menu = { MenuItems = [ " +
        Item("Bg", kWhole, "") + " ]; }; }; }; PGC = [ " + Chain("Bp", "Bare") + ", " + Chain("Pp", "Plain") +
        " ]; }");
    ASSERT_TRUE(tree);
    AVUndo::SetChildFactory(tree->AsMultiNode(), DravelCore::DREditorBase::kSchema.GetChildFactory());
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    MenuCore::MenuEditor menu;
    root.GetSessionFileByName("Plain").GetMenu(menu);
    ASSERT_TRUE(menu.IsValid());
    PGCEditor pgc;
    MenuPGC::FindByMenu(menu, pgc);
    ASSERT_TRUE(pgc.IsValid());
    EXPECT_EQ(pgc.GetNode(), root.GetPGCByName("Pp").GetNode());
    EXPECT_EQ(roottest::NodeAt(tree, {"sessionFiles", "Bare", "menu"}), nullptr);
    std::string file = "stale";
    uint32_t stream = 99;
    EXPECT_FALSE(MenuPGC::GetBackgroundStreamRef(pgc, file, stream));
    EXPECT_EQ(file, "");
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(roottest::NodeAt(tree, {"sessionFiles", "Plain", "menu", "MenuItems", "Bg", "ImageLayer"}),
              nullptr);
}

} // namespace
