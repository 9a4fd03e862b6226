// What the drawing pass makes of turned lines, lines on a spline, underline runs and style runs: the
// pictures drawn into real layers through Valdric and Ulvane are judged by where the ink lands, and a
// recording call table shows which glyphs and underlines the pass asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/DrawingPass.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LineEdits.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"
#include "title/document/rendering/Placement.h"
#include "title/document/tests/DocumentTesting.h"
#include "title/document/tests/GlyphRecorder.h"

namespace drawing_pass_test {

constexpr int32_t kSide = 200;
constexpr double kSize = 40.0;

// The box of the pixels with any coverage, right and bottom exclusive; all zero without ink.
struct InkBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
};

class DrawingPassTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout = Keep(LDCreateLayoutSized(kSide, kSide, 1.0));
        ASSERT_NE(layout, nullptr);
        td = document_test::DejaVuDescription(layout, kSize);
        ASSERT_NE(td, 0u);
    }
    // A free line at (x, y) filled with the text one character at a time.
    restrel::TE_RECORD* Line(const std::u16string& text, double x, double y, uint32_t description = 0) {
        const int32_t key = restrel::CreateChain(*layout, 0, 0);
        restrel::TextChain* chain = restrel::FindChainOfObject(*layout, key);
        EXPECT_NE(chain, nullptr);
        restrel::TE_RECORD* line = restrel::AddTextObjectToChain(*chain, *layout, 0, nullptr, 0);
        EXPECT_NE(line, nullptr);
        line->XPos = x;
        line->txBase = y;
        const uint32_t style = layout->tables.defaultStyle;
        for (size_t i = 0; i < text.size(); ++i)
            restrel::InsertOneCharacter(*layout, *line, uint32_t(i), text[i], style,
                                        description ? description : td);
        Remeasure(*line);
        return line;
    }
    void Remeasure(restrel::TE_RECORD& line) {
        line.remeasure = 1;
        restrel::RemeasureTextObject(*layout, line);
        for (restrel::CachedBox& box : line.boxes) box.valid = 0;
    }
    // The line set on a straight path from (x0, y0) to (x1, y1), the path's points kept from its
    // position.
    void OnPath(restrel::TE_RECORD& line, restrel::Point2 position, restrel::Point2 from,
                restrel::Point2 to) {
        line.enclosingType = restrel::kSplineText;
        line.cursor = position;
        line.controlPoints.clear();
        for (restrel::Point2 p : {from, to}) {
            restrel::ControlPoint c;
            c.point = {p.x / layout->pSCREENAR, p.y};
            line.controlPoints.push_back(c);
        }
        line.size = {std::fabs(to.x - from.x) + 1.0, std::fabs(to.y - from.y) + 1.0};
        restrel::MarkLineLayoutStale(line);
        Remeasure(line);
    }
    // A 100 x 20 rectangle at (40, 80) in the default style.
    restrel::GE_RECORD* Bar() {
        restrel::GE_RECORD* bar =
            restrel::CreateGraphicObjectRecord(*layout, restrel::AllocateObjectId(*layout, 0));
        bar->primitive = 1;
        bar->cursor = {40, 80};
        bar->size = {100, 20};
        bar->style = layout->tables.defaultStyle;
        layout->pages.front()->drawObjects.push_back(bar);
        return bar;
    }
    std::vector<uint8_t> Render() {
        PLLayer layer = PLCreateLayer(kSide, kSide);
        EXPECT_NE(layer, nullptr);
        EXPECT_EQ(LDRenderLayoutRect(layout, 0, 0, kSide, kSide, 3, layer), 1);
        std::vector<uint8_t> alpha(size_t(kSide * kSide));
        LayerAccess access;
        if (PLBeginLayerAccess(&access, layer)) {
            for (int32_t y = 0; y < kSide; ++y)
                for (int32_t x = 0; x < kSide; ++x)
                    alpha[size_t(y * kSide + x)] = access.address[ptrdiff_t(y) * access.stride + x * 4 + 3];
            PLEndLayerAccess(&access);
        }
        PLReleaseLayer(layer);
        return alpha;
    }
    static InkBox Ink(const std::vector<uint8_t>& alpha, int32_t rows0 = 0, int32_t rows1 = kSide) {
        InkBox box{kSide, kSide, 0, 0, false};
        for (int32_t y = rows0; y < rows1; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                if (alpha[size_t(y * kSide + x)] > 10) {
                    box.any = true;
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    LDLayout layout = nullptr;
    uint32_t td = 0;
};

// The box of the four corners of a box turned about a centre, counter-clockwise on the screen (y grows
// downwards), as the document turns objects.
InkBox Turned(const InkBox& box, double cx, double cy, double degrees) {
    const double a = degrees * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (double x : {double(box.left), double(box.right)})
        for (double y : {double(box.top), double(box.bottom)}) {
            const double u = x - cx, v = y - cy;
            const double tx = cx + u * c + v * s, ty = cy - u * s + v * c;
            x0 = std::min(x0, tx);
            y0 = std::min(y0, ty);
            x1 = std::max(x1, tx);
            y1 = std::max(y1, ty);
        }
    return InkBox{int32_t(std::lround(x0)), int32_t(std::lround(y0)), int32_t(std::lround(x1)),
                  int32_t(std::lround(y1)), true};
}

void ExpectNear(const InkBox& got, const InkBox& want, int32_t tolerance, const std::string& what) {
    ASSERT_TRUE(got.any) << what;
    EXPECT_NEAR(got.left, want.left, tolerance) << what;
    EXPECT_NEAR(got.top, want.top, tolerance) << what;
    EXPECT_NEAR(got.right, want.right, tolerance) << what;
    EXPECT_NEAR(got.bottom, want.bottom, tolerance) << what;
}

// The ink lies within the bounds, give or take a tolerance in pixels.
void ExpectInside(const InkBox& ink, const restrel::Bounds& bounds, int32_t tolerance) {
    ASSERT_TRUE(ink.any);
    EXPECT_LE(bounds.left, ink.left + tolerance);
    EXPECT_LE(bounds.top, ink.top + tolerance);
    EXPECT_GE(bounds.right, ink.right - tolerance);
    EXPECT_GE(bounds.bottom, ink.bottom - tolerance);
}

// A turned line's glyphs stand where its unturned picture, turned about the line's position, puts
// them (quarter turns keep the ink box exact); a bar turns about its centre. Both stay inside the
// bounds the pass culls by.
TEST_F(DrawingPassTest, TurnedTextAndGraphicsLandWhereTheirBoundsTurnThem) {
    restrel::TE_RECORD* line = Line(u"HHg", 60, 110);
    const InkBox flat = Ink(Render());
    ASSERT_TRUE(flat.any);
    for (double angle : {90.0, 180.0, 270.0}) {
        line->rotation = angle;
        for (restrel::CachedBox& box : line->boxes) box.valid = 0;
        const InkBox turned = Ink(Render());
        ExpectNear(turned, Turned(flat, 60, 110, angle), 1, "line at " + std::to_string(angle));
        ExpectInside(turned, line->GetBounds(*layout, 0x82), 0);
    }
    // A column: the characters run down from the line's position, inside its bounds.
    line->rotation = 0.0;
    line->verticalText = 1;
    Remeasure(*line);
    const std::vector<uint8_t> columnAlpha = Render();
    const InkBox column = Ink(columnAlpha);
    ASSERT_TRUE(column.any);
    EXPECT_GT(column.bottom - column.top, column.right - column.left);
    EXPECT_GE(column.top, 110 - 2);
    ExpectInside(column, line->GetBounds(*layout, 0x82), 0);
    line->verticalText = 0;
    line->characters.resize(1); // only the terminator: nothing drawn
    EXPECT_FALSE(Ink(Render()).any);

    restrel::GE_RECORD* bar = Bar();
    const InkBox upright = Ink(Render());
    ExpectNear(upright, InkBox{40, 80, 140, 100, true}, 1, "bar");
    for (double angle : {30.0, 90.0}) {
        bar->rotation = angle;
        ExpectNear(Ink(Render()), Turned(InkBox{40, 80, 140, 100, true}, 90, 90, angle), 1,
                   "bar at " + std::to_string(angle));
    }
}

// Turns and positions read from a file may be anything: a NaN or huge turn still renders (the sanitisers
// of the test build watch the conversions), and a line at a NaN position or on a path without points
// or length draws nothing.
TEST_F(DrawingPassTest, BadTurnsAndPathsDrawNothingWrong) {
    restrel::TE_RECORD* line = Line(u"Hg", 60, 110);
    restrel::GE_RECORD* bar = Bar();
    for (double bad : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()}) {
        line->rotation = bad;
        bar->rotation = bad;
        for (restrel::CachedBox& box : line->boxes) box.valid = 0;
        Render();
    }
    // Only the bar shows where the line has no place.
    const InkBox barOnly{40, 80, 140, 100, true};
    line->rotation = bar->rotation = 0.0;
    line->XPos = std::nan("");
    Remeasure(*line);
    ExpectNear(Ink(Render()), barOnly, 1, "line at a NaN position");
    line->XPos = 60.0;
    line->enclosingType = restrel::kSplineText;
    line->controlPoints.clear();
    restrel::MarkLineLayoutStale(*line);
    Remeasure(*line);
    layout->tables.textDescriptions.Find(td)->txUnderline = 1;
    ExpectNear(Ink(Render()), barOnly, 1, "path without points");
    OnPath(*line, {20, 100}, {0, 0}, {0, 0});
    ExpectNear(Ink(Render()), barOnly, 1, "path of no length");
}

// Text on a path: the placed characters are drawn along it (a path going down gives a tall column of
// ink inside the line's bounds), those past its end are not, and the underline follows the path as a
// band below it that ends with the last character placed.
TEST_F(DrawingPassTest, PathTextFollowsItsPathAndEndsWithIt) {
    restrel::TE_RECORD* line = Line(u"HHHH", 0, 0);
    OnPath(*line, {100, 20}, {0, 0}, {0, 170});
    const InkBox down = Ink(Render());
    ASSERT_TRUE(down.any);
    EXPECT_GT(down.bottom - down.top, 2 * (down.right - down.left));
    const restrel::Bounds b = line->GetBounds(*layout, 0x82);
    ExpectInside(down, b, 1);

    // Across at y 100, long enough for two and a half of the four characters.
    const double advance = line->characters[1].advance;
    layout->tables.textDescriptions.Find(td)->txUnderline = 1;
    OnPath(*line, {20, 100}, {0, 0}, {2.5 * advance, 0});
    std::vector<restrel::PathCharacter> placed;
    const uint32_t count = restrel::SetPathCharacters(*layout, *line, placed);
    ASSERT_GE(count, 2u);
    ASSERT_LT(count, 4u);
    {
        document_test::RecordingGlyphCalls recorder;
        Render();
        int characters = 0, underlines = 0;
        for (const std::string& call : recorder.Take()) {
            characters += call.rfind("newCharacter ", 0) == 0 && call.find(" 72") != std::string::npos;
            underlines += call.rfind("newCharacter 0000D009 ", 0) == 0;
        }
        EXPECT_EQ(characters, int(count));
        EXPECT_EQ(underlines, 1);
    }
    const std::vector<uint8_t> alpha = Render();
    // Thickness 40 x 0.05 = 2, its middle 1.5 thicknesses below the path: rows 101 to 105.
    const InkBox under = Ink(alpha, 101, 106);
    ASSERT_TRUE(under.any);
    const InkBox above = Ink(alpha, 60, 100);
    EXPECT_NEAR(under.left, above.left, 3);
    EXPECT_LE(under.right, int32_t(20 + placed[count - 1].offset + advance + 2));
    EXPECT_FALSE(Ink(alpha, 108, kSide).any) << "nothing below the band";

    // Turned a quarter (its points turned with it), text and band turn about the middle of the path.
    const InkBox flat = Ink(alpha);
    restrel::RotateControlPoints(line->controlPoints, line->size, 90.0);
    line->rotation = 90.0;
    restrel::MarkLineLayoutStale(*line);
    Remeasure(*line);
    const double middle = 20.0 + 2.5 * advance / 2.0;
    ExpectNear(Ink(Render()), Turned(flat, middle, 100, 90.0), 2, "turned path");
}

// Underline runs on a straight line: one per stretch of equal settings, ended by a character without
// underline, and drawn before the glyphs they lie under.
// A spline underline run ends half an advance past the centre of its last character, the centre
// taken over the advance less its inset.
TEST(SplineUnderlineRuns, TheRunEndsHalfAnAdvancePastItsLastCentre) {
    restrel::SplineRun run;
    run.start = 3.0;
    restrel::TextCharacter c;
    c.advance = 10.0;
    c.advanceAdjustment = 2.0;
    restrel::SetUnderlineRunEnd(run, 40.0, c);
    EXPECT_EQ(run.lastAdvance, 10.0);
    EXPECT_EQ(run.lastCentre, 44.0);
    EXPECT_EQ(run.end, 49.0);
    EXPECT_EQ(run.start, 3.0);
}

TEST_F(DrawingPassTest, UnderlineRunsSplitAtOtherSettings) {
    const uint32_t second = restrel::DuplicateTextDescription(layout, td);
    ASSERT_NE(second, 0u);
    const uint32_t plain = restrel::DuplicateTextDescription(layout, td);
    layout->tables.textDescriptions.Find(td)->txUnderline = 1;
    layout->tables.textDescriptions.Find(second)->txUnderline = 1;
    struct Case {
        std::vector<uint32_t> descriptions; // of "ABCD"
        int runs;
    };
    const std::vector<Case> cases = {{{td, td, td, td}, 1},
                                     {{td, td, second, second}, 2},
                                     {{td, plain, td, td}, 2},
                                     {{plain, plain, plain, plain}, 0}};
    for (const Case& c : cases) {
        for (const std::unique_ptr<restrel::Page>& page : layout->pages) page->chains.clear();
        restrel::TE_RECORD* line = Line(u"ABCD", 10, 100);
        for (size_t i = 0; i < 4; ++i) line->characters[i].textDescription = c.descriptions[i];
        Remeasure(*line);
        document_test::RecordingGlyphCalls recorder;
        Render();
        int runs = 0, glyphsBefore = 0, glyphs = 0;
        for (const std::string& call : recorder.Take()) {
            if (call.rfind("newCharacter 0000C008 ", 0) == 0) {
                ++runs;
                glyphsBefore += glyphs;
            } else if (call.rfind("newCharacter ", 0) == 0) {
                ++glyphs;
            }
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(glyphsBefore, 0) << "underlines go first";
        EXPECT_EQ(glyphs, 4);
    }
}

// A style whose painters run over the line ("Line") paints every glyph with the ramp of the line's
// box; "Style Run By Line" with the box of the run of its characters; "Basic" with each glyph's own.
TEST_F(DrawingPassTest, StyleRunsLayTheirPaintersOverTheLineOrTheRun) {
    restrel::StyleRecord& look = *layout->tables.styles.Find(layout->tables.defaultStyle);
    ASSERT_FALSE(look.fragments.empty());
    restrel::ShaderRecord* shader =
        layout->tables.shaders.Find(look.painterShaders[look.fragments.front().painterMix[0]]);
    ASSERT_NE(shader, nullptr);
    shader->colorOption = 0;
    shader->rampType = 0;
    shader->colors[0] = {255, 0, 0, 0};
    shader->colors[1] = {0, 255, 0, 0};
    shader->colors[2] = {0, 0, 255, 0};
    shader->colors[3] = {255, 255, 0, 0};
    const uint32_t other = restrel::DuplicateStyle(layout, layout->tables.defaultStyle);
    ASSERT_NE(other, 0u);
    restrel::TE_RECORD* line = Line(u"HHHH", 10, 100);
    line->characters[2].style = line->characters[3].style = other;
    Remeasure(*line);
    const auto ramps = [&] {
        document_test::RecordingGlyphCalls recorder;
        Render();
        std::vector<std::string> found;
        for (const std::string& call : recorder.Take())
            if (call.rfind("createFourCornerRamp ", 0) == 0) found.push_back(call);
        return found;
    };
    struct Case {
        uint32_t rampType;
        std::vector<int> sameAs; // for each glyph, the first glyph with the same ramp
    };
    const std::vector<Case> cases = {{0, {0, 1, 2, 3}}, {1, {0, 0, 0, 0}}, {2, {0, 0, 2, 2}}};
    for (const Case& c : cases) {
        layout->tables.styles.Find(layout->tables.defaultStyle)->PainterRampType = c.rampType;
        layout->tables.styles.Find(other)->PainterRampType = c.rampType;
        const std::vector<std::string> found = ramps();
        ASSERT_EQ(found.size(), 4u) << c.rampType;
        for (size_t i = 0; i < 4; ++i) {
            size_t first = 0;
            while (found[first] != found[i]) ++first;
            EXPECT_EQ(int(first), c.sameAs[i]) << c.rampType << " glyph " << i;
        }
    }
    // "Line": the ramp's corners are the line's box, from the line's start past its last glyph.
    layout->tables.styles.Find(layout->tables.defaultStyle)->PainterRampType = 1;
    layout->tables.styles.Find(other)->PainterRampType = 1;
    const std::vector<std::string> found = ramps();
    ASSERT_FALSE(found.empty());
    double x0 = 0, y0 = 0;
    ASSERT_EQ(std::sscanf(found[0].c_str(), "createFourCornerRamp %*d %*d %lf %lf", &x0, &y0), 2);
    EXPECT_NEAR(x0, 10.0, 1.0);
    EXPECT_LT(y0, 100.0 - 0.7 * kSize);
}

} // namespace drawing_pass_test
