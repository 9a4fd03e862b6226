// Edge antialiasing on small frames, with pixels worked out by hand from the walk's rules: the cells a
// shallow edge crosses, the slope limits between the two walks, the edges that change nothing, the
// alpha curve, field views, batches that read what an earlier batch wrote, and a neighbour above the
// first row.
#include "video/panzoom/importer/render/EdgeAntialias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace panzoom;

// A frame whose rows differ: row r holds r + 200 on odd rows and r on even rows (colour bytes), alpha
// 255. columns: the same pattern by column instead.
struct Frame {
    Frame(int32_t width, int32_t height, bool byColumn = false, int32_t fieldFlags = 0)
        : pixels(static_cast<size_t>(width) * height * 4) {
        view = FrameViewOf(FXSBuffer{1, width, height, 4 * width, 32, pixels.data()}, fieldFlags);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int32_t n = byColumn ? x : y;
                uint8_t* p = At(x, y);
                p[0] = p[1] = p[2] = static_cast<uint8_t>(Original(n));
                p[3] = 255;
            }
        }
        original = pixels;
    }
    static int32_t Original(int32_t n) { return (n % 2) * 200 + n; }
    uint8_t* At(int32_t x, int32_t y) {
        return pixels.data() + (static_cast<size_t>(y) * view.width + x) * 4;
    }
    int32_t Colour(int32_t x, int32_t y) { return At(x, y)[0]; }
    bool Unchanged() const { return pixels == original; }
    // The largest change of a colour byte (mixing equal neighbours may lose one to truncation).
    int32_t MaxChange() const {
        int32_t most = 0;
        for (size_t n = 0; n < pixels.size(); ++n) {
            most = std::max(most, std::abs(int32_t{pixels[n]} - int32_t{original[n]}));
        }
        return most;
    }
    bool RowUnchanged(int32_t y) const {
        const size_t row = static_cast<size_t>(view.width) * 4;
        return std::equal(pixels.begin() + y * row, pixels.begin() + (y + 1) * row,
                          original.begin() + y * row);
    }
    void Edge(float x0, float y0, float x1, float y1, uint32_t options = 0) {
        map_vertex v[2] = {{0, 0, 0, x0, y0}, {0, 0, 0, x1, y1}};
        AntialiasEdges(view, v, 2, false, options);
    }

    std::vector<uint8_t> pixels;
    std::vector<uint8_t> original;
    CFxFrameView view;
};

TEST(EdgeAntialias, ShallowEdgeMixesTheRowsAboveAndBelow) {
    Frame frame(40, 20);
    frame.Edge(10.5f, 10.5f, 30.5f, 12.5f);
    // Column 10 is the first cell: cover 0.5 between rows 9 and 11; then 0.6 ...
    EXPECT_EQ(frame.Colour(10, 10), 210);
    EXPECT_EQ(frame.Colour(11, 10), 209);
    // Column 15 leaves row 10 through its bottom (cover 0.9875), and row 11's cell (cover 0.0125)
    // reads the pixel just written above it.
    EXPECT_EQ(frame.Colour(15, 10), 209);
    EXPECT_EQ(frame.Colour(15, 11), 14);
    // Not crossed: left of the edge, and below its first cells.
    EXPECT_EQ(frame.Colour(9, 10), 10);
    EXPECT_EQ(frame.Colour(10, 11), 211);
    EXPECT_EQ(frame.At(10, 10)[3], 255);
}

TEST(EdgeAntialias, SlopeLimitsChooseTheWalk) {
    // A steep walk mixes columns, a shallow one rows: on a frame whose columns differ only the steep
    // walk changes pixels much, on one whose rows differ only the shallow one.
    struct Row {
        float dy; // over 10 pixels to the right
        bool steep;
    };
    for (const Row& row : {Row{7.5f, true}, Row{7.4f, false}, Row{-3.0f, true}, Row{-2.9f, false}}) {
        Frame columns(40, 40, true);
        columns.Edge(10.5f, 20.5f, 20.5f, 20.5f + row.dy);
        EXPECT_EQ(columns.MaxChange() > 50, row.steep) << row.dy;
        Frame rows(40, 40, false);
        rows.Edge(10.5f, 20.5f, 20.5f, 20.5f + row.dy);
        EXPECT_EQ(rows.MaxChange() > 50, !row.steep) << row.dy;
    }
}

TEST(EdgeAntialias, EdgesOutsideTheirRangeChangeNothing) {
    Frame frame(40, 20);
    frame.Edge(0.2f, 5.0f, 0.9f, 15.0f);   // both left of x = 1
    frame.Edge(5.5f, 1.5f, 30.5f, 1.5f);   // horizontal in row 1
    frame.Edge(5.5f, 18.5f, 30.5f, 18.5f); // horizontal in row height - 2
    EXPECT_TRUE(frame.Unchanged());
    // Row 2 is mixed half and half from rows 1 and 3, from column 5 to 30.
    frame.Edge(5.5f, 2.5f, 30.5f, 2.5f);
    EXPECT_EQ(frame.Colour(5, 2), 202);
    EXPECT_EQ(frame.Colour(30, 2), 202);
    EXPECT_EQ(frame.Colour(4, 2), 2);
    EXPECT_EQ(frame.Colour(31, 2), 2);
}

TEST(EdgeAntialias, AlphaCurve) {
    const std::pair<int32_t, int32_t> rows[] = {{126, 0}, {127, 63}, {128, 64}, {200, 172}, {255, 255}};
    for (const auto& [a, curved] : rows) {
        EXPECT_EQ(AlphaCurve(a), curved) << a;
    }
    // Alpha only: the colour stays, the alpha of a half-and-half mix of 255 and 0 becomes 0.
    Frame frame(40, 20);
    for (int32_t x = 0; x < 40; ++x) {
        frame.At(x, 3)[3] = 0;
    }
    frame.Edge(5.5f, 2.5f, 30.5f, 2.5f, kEdgeAlphaOnly);
    EXPECT_EQ(frame.Colour(10, 2), 2);
    EXPECT_EQ(frame.At(10, 2)[3], 63); // half of 255 truncates to 127
}

TEST(EdgeAntialias, FieldViewsWriteTheirOwnRowsFromTwoRowsAway) {
    Frame frame(40, 20, false, 3);
    frame.Edge(10.5f, 10.5f, 30.5f, 12.5f);
    for (int32_t y = 0; y < 20; y += 2) {
        EXPECT_TRUE(frame.RowUnchanged(y)) << y;
    }
    // Row 11's cell in column 15 (cover 0.0125) between rows 9 and 13.
    EXPECT_EQ(frame.Colour(15, 11), 212);
}

TEST(EdgeAntialias, LaterBatchesReadWhatEarlierOnesWrote) {
    // Every tenth cell the edge goes down a row; the 32nd cell (column 30, row 4) ends the first batch
    // and the 33rd (column 30, row 5) reads it.
    Frame frame(60, 20);
    frame.Edge(1.5f, 2.1f, 41.5f, 6.1f);
    EXPECT_EQ(frame.Colour(10, 2), 201);
    EXPECT_EQ(frame.Colour(10, 3), 6);
    EXPECT_EQ(frame.Colour(30, 4), 203);
    EXPECT_EQ(frame.Colour(30, 5), 8);
}

TEST(EdgeAntialias, NeighbourAboveTheFirstRowIsTheFieldsFirstRow) {
    Frame frame(40, 20, false, 3);
    frame.Edge(2.5f, 1.2f, 12.5f, 2.2f);
    // Cover 0.2 of row -1, that is row 1 itself, and 0.8 of row 3.
    EXPECT_EQ(frame.Colour(2, 1), 202);
}

} // namespace
