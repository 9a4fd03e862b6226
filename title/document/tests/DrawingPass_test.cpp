// What the drawing pass makes of turned lines, lines on a spline, underline runs and style runs: the
// pictures drawn into real layers through Valdric and Ulvane are judged by where the ink lands, and a
// recording call table shows which glyphs and underlines the pass asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TextChains.h"
#include "title/document/rendering/LineEdits.h"
#include "title/document/rendering/Measurement.h"
#include "title/document/rendering/ObjectBounds.h"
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
        restrel::TextChain* chain = restrel::FindChain(*layout, key);
        EXPECT_NE(chain, nullptr);
        restrel::TE_RECORD* line = restrel::AddTextObjectToChain(*chain, *layout, 0, nullptr, 0);
        EXPECT_NE(line, nullptr);
        line->XPos = x;
        line->txBase = y;
        const uint32_t style = layout->tables.defaultStyle;
        for (size_t i = 0; i < text.size(); ++i)
            restrel::InsertOneCharacter(*layout, *line, uint32_t(i), text[i], style, description ? description : td);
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
    void OnPath(restrel::TE_RECORD& line, restrel::Point2 position, restrel::Point2 from, restrel::Point2 to) {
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

TEST_F(DrawingPassTest, Experiment) {
    restrel::TE_RECORD* line = Line(u"HHg", 40, 120);
    const InkBox flat = Ink(Render());
    printf("flat %d %d %d %d\n", flat.left, flat.top, flat.right, flat.bottom);
    line->rotation = 90.0;
    for (restrel::CachedBox& box : line->boxes) box.valid = 0;
    const InkBox turned = Ink(Render());
    printf("turned %d %d %d %d\n", turned.left, turned.top, turned.right, turned.bottom);
    const restrel::Bounds b = line->GetBounds(*layout, 0x82);
    printf("bounds %g %g %g %g\n", b.left, b.top, b.right, b.bottom);
    line->rotation = 0.0;
    OnPath(*line, {20, 100}, {0, 0}, {150, 0});
    const InkBox path = Ink(Render());
    printf("path %d %d %d %d\n", path.left, path.top, path.right, path.bottom);
    const restrel::Bounds pb = line->GetBounds(*layout, 0x82);
    printf("path bounds %g %g %g %g\n", pb.left, pb.top, pb.right, pb.bottom);
    line->characters.resize(1);
    restrel::GE_RECORD* bar = restrel::CreateGraphicObjectRecord(*layout, restrel::AllocateObjectId(*layout, 0));
    bar->primitive = 1;
    bar->cursor = {40, 80};
    bar->size = {100, 20};
    bar->rotation = 30;
    bar->style = layout->tables.defaultStyle;
    layout->pages.front()->drawObjects.push_back(bar);
    const std::vector<uint8_t> a = Render();
    const InkBox right = Ink(a);
    printf("bar %d %d %d %d\n", right.left, right.top, right.right, right.bottom);
    for (int y = 0; y < kSide; ++y) if (a[size_t(y * kSide + 130)] > 10) { printf("x130 first ink y %d\n", y); break; }
    return;
    OnPath(*line, {20, 20}, {0, 0}, {0, 150});
    const InkBox down = Ink(Render());
    printf("down %d %d %d %d\n", down.left, down.top, down.right, down.bottom);
    const restrel::Bounds db = line->GetBounds(*layout, 0x82);
    printf("down bounds %g %g %g %g\n", db.left, db.top, db.right, db.bottom);
}

} // namespace drawing_pass_test
