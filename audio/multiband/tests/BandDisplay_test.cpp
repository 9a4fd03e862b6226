// The band display by its own rules: the frequency range by rate, the rulers' ticks, the half-octave
// spacing of the edges, Ctrl and Shift on the handles, the labels' texts and places, ruler texts clear
// of every line wherever the bands stand, the hit test's margin, the change flags and the bands inserted
// by dragging an outer edge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/multiband/BandDisplay.h"
#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"

namespace {

using audio::CBandDisplay;
using audio::CMultibandFilterDisplay;
using audio::CScaleAxis;
using vstgui::CPoint;

// A 3-band display of 300 x 120 at the frame's origin, at 44100 Hz, dragged by the scripted mouse.
struct BandDisplayTest : ::testing::Test {
    BandDisplayTest() : display({0, 0, 300, 120}, nullptr, 1, 3, 44100, nullptr) {}
    void TearDown() override { vstgui::SetMouseScriptForTesting({}); }
    // Presses at from with the modifiers, moves along path, releases; answers the change flags.
    int32_t drag(CPoint from, const std::vector<CPoint>& path, int32_t modifiers = 0) {
        std::vector<vstgui::MouseStep> steps{{from, vstgui::kLButton | modifiers}};
        for (const CPoint& p : path) steps.push_back({p, vstgui::kLButton | modifiers});
        vstgui::SetMouseScriptForTesting(steps);
        display.takeChangeFlags();
        display.mouse(&context, from);
        return display.takeChangeFlags();
    }
    CMultibandFilterDisplay display;
    vstgui::COffscreenContext context{nullptr, 300, 120};
};

TEST(BandDisplayRange, RunsFrom25HzToHalfTheRateOr24kHz) {
    const struct {
        int32_t rate;
        float high;
    } cases[] = {{44100, 22050}, {48000, 24000}, {96000, 24000}, {22050, 11025}};
    for (const auto& c : cases) {
        const CBandDisplay d({0, 0, 300, 120}, nullptr, 0, 3, c.rate, nullptr);
        EXPECT_FLOAT_EQ(d.freqMin(), 25.0f);
        EXPECT_FLOAT_EQ(d.freqMax(), c.high) << c.rate;
        EXPECT_NEAR(d.getEdgeHz(0), 25.0, 1e-3);
        EXPECT_NEAR(d.getEdgeHz(3), c.high, 0.05) << c.rate;
    }
}

TEST(ScaleAxisTicks, FrequencyMajorsDoubleAndLevelMajorsEveryFiveDecibels) {
    const CScaleAxis frequency({0, 0, 10, 10}, true, 0.025f, 22.05f, true, 2, CScaleAxis::Ticks::Logarithmic,
                               "kHz");
    const std::vector<float> majors = frequency.majorTicks();
    const std::vector<float> expected = {0.025f, 0.05f, 0.1f, 0.2f, 0.4f, 0.8f, 1.6f, 3.2f, 6.4f, 12.8f};
    ASSERT_EQ(majors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(majors[i], expected[i], 1e-6) << i;
    const CScaleAxis level({0, 0, 10, 10}, false, -20, 20, false, 10, CScaleAxis::Ticks::Linear, "dB");
    std::vector<float> levelMajors, levelMinors;
    for (const auto& t : level.ticks()) (t.major ? levelMajors : levelMinors).push_back(t.value);
    EXPECT_EQ(levelMajors, (std::vector<float>{-20, -15, -10, -5, 0, 5, 10, 15, 20}));
    EXPECT_EQ(levelMinors.size(), 32u);
    for (const float v : levelMinors) EXPECT_FLOAT_EQ(v, std::round(v)) << "every whole dB";
    const CScaleAxis none({0, 0, 10, 10}, false, 5, 5, false, 10, CScaleAxis::Ticks::Linear, "dB");
    EXPECT_TRUE(none.ticks().empty()) << "no span: no ticks";
}

TEST_F(BandDisplayTest, EdgesStayHalfAnOctaveApartAndPushTheirNeighbours) {
    display.setEdgeHz(1, 200);
    display.setEdgeHz(2, 2000);
    display.setEdgeLog2(1, display.getEdgeLog2(2) - 0.1f);
    EXPECT_NEAR(display.getEdgeLog2(1), std::log2(2000.0f) - 0.5f, 1e-5) << "stops half an octave below";
    display.setEdgeHz(2, 100);
    EXPECT_NEAR(display.getEdgeLog2(2), display.getEdgeLog2(1) + 0.5f, 1e-5);
    // The top edge pushes the crossovers below it down.
    display.setEdgeLog2(2, 13.0f);
    display.setEdgeLog2(1, 12.0f);
    display.setEdgeLog2(3, 12.9f);
    EXPECT_NEAR(display.getEdgeLog2(2), 12.4f, 1e-5);
    EXPECT_NEAR(display.getEdgeLog2(1), 11.9f, 1e-5);
    for (int32_t j = 1; j <= 3; ++j)
        EXPECT_GE(display.getEdgeLog2(j) - display.getEdgeLog2(j - 1), 0.5f - 1e-5f);
    // Outer edges held at the ends.
    display.setLockOuterEdges(true);
    display.setEdgeLog2(0, 9.0f);
    EXPECT_NEAR(display.getEdgeHz(0), 25.0, 1e-3);
    display.setEdgeHz(3, 1000.0f);
    EXPECT_NEAR(display.getEdgeHz(3), 22050.0, 0.05);
    display.setBandCount(0, true);
    display.setBandCount(4, true);
    EXPECT_EQ(display.bandCount(), 3) << "counts outside 1 .. maxBands are ignored";
}

TEST_F(BandDisplayTest, ControlResetsAndShiftMovesFinely) {
    display.setGainInSet0(1, 12.0f);
    EXPECT_EQ(drag(display.gainPoint(1), {}, vstgui::kControl), 1 | audio::kBandGainMoved);
    EXPECT_EQ(display.getGain(1), 0.0f) << "Ctrl on a gain handle: 0 dB";
    EXPECT_EQ(display.selectedBand(), 1);

    display.setEdgeHz(2, 8000);
    const float evenly = std::log2(25.0f) + 2.0f / 3.0f * std::log2(22050.0f / 25.0f);
    EXPECT_EQ(drag(display.edgePoint(2), {}, vstgui::kControl), 2 | audio::kBandEdgeMoved);
    EXPECT_NEAR(display.getEdgeLog2(2), evenly, 1e-5) << "Ctrl on a crossover: its evenly spaced place";

    // Shift: 0.01 dB per pixel up, 0.001 octave per pixel across.
    const CPoint g = display.gainPoint(0);
    drag(g, {CPoint{g.x, g.y - 20}}, vstgui::kShift);
    EXPECT_NEAR(display.getGain(0), 0.2f, 1e-5);
    const float before = display.getEdgeLog2(1);
    const CPoint e = display.edgePoint(1);
    drag(e, {CPoint{e.x + 30, e.y}}, vstgui::kShift);
    EXPECT_NEAR(display.getEdgeLog2(1), before + 0.03f, 1e-5);
    // A plain drag follows the pointer: the plot's top row is the top of the level range.
    EXPECT_EQ(drag(display.gainPoint(2), {CPoint{display.gainPoint(2).x, display.plot().top}}),
              2 | audio::kBandGainMoved);
    EXPECT_FLOAT_EQ(display.getGain(2), 20.0f);
    EXPECT_FALSE(display.labelVisible()) << "hidden again at the release";
    EXPECT_EQ(display.grabbed(), -1);
}

TEST_F(BandDisplayTest, LabelsShowHertzBelowOneKilohertz) {
    display.setEdgeHz(1, 999.0f);
    EXPECT_EQ(display.labelText(3 + 1), " 999 Hz");
    display.setEdgeHz(2, 4000.0f);
    display.setEdgeHz(1, 1000.0f);
    EXPECT_EQ(display.labelText(3 + 1), " 1.0 kHz");
    display.setGainInSet0(2, -7.25f);
    EXPECT_EQ(display.labelText(2), " -7.2 dB");
    // Mode 1: the 40 x 10 box centred 15 pixels above the handle, or 25 below near the top, kept
    // inside the sides.
    const audio::CValueLabel& label = display.label();
    EXPECT_EQ(label.placeAt(CPoint{100, 80}), (vstgui::CRect{80, 60, 120, 70}));
    EXPECT_EQ(label.placeAt(CPoint{100, 12}), (vstgui::CRect{80, 32, 120, 42}));
    EXPECT_EQ(label.placeAt(CPoint{6, 80}), (vstgui::CRect{5, 60, 45, 70}));
}

TEST_F(BandDisplayTest, HitsWithinFivePixelsAndFlagsWhatChanged) {
    const CPoint g = display.gainPoint(0);
    EXPECT_EQ(display.hitTest(CPoint{g.x + 8, g.y}), 0);
    EXPECT_EQ(display.hitTest(CPoint{g.x, g.y - 8}), 0);
    EXPECT_EQ(display.hitTest(CPoint{g.x + 9, g.y}), -1);
    // A click on an empty part of band 2 (index 1) selects it and changes no gain.
    display.setGainInSet0(1, -15.0f);
    EXPECT_EQ(drag(CPoint{display.gainPoint(1).x, display.plot().top + 2}, {}), 1 | audio::kBandClicked);
    EXPECT_EQ(display.selectedBand(), 1);
    EXPECT_FLOAT_EQ(display.getGain(1), -15.0f);
    // Points far outside the control are taken at 5 (and the plot's last column): no crash.
    EXPECT_EQ(drag(CPoint{100000, -100000}, {CPoint{-5, 40000}}), 0 | audio::kBandClicked);
}

TEST(BandDisplayInsert, DraggingAnOuterEdgeInsertsOrRemovesABand) {
    CMultibandFilterDisplay d({0, 0, 300, 120}, nullptr, 1, 4, 44100, nullptr);
    vstgui::COffscreenContext context(nullptr, 300, 120);
    d.setBandCount(3, true);
    d.setAutoInsert(true);
    const CPoint edge0 = d.edgePoint(0);
    vstgui::SetMouseScriptForTesting(
        {{edge0, vstgui::kLButton}, {CPoint{edge0.x + 20, edge0.y}, vstgui::kLButton}});
    CPoint at = edge0;
    d.mouse(&context, at);
    EXPECT_EQ(d.bandCount(), 4);
    EXPECT_EQ(d.takeChangeFlags() & 0xF0, audio::kBandEdgeMoved) << "the edge's own flag comes last";
    // Without the auto-insert nothing is added or removed.
    d.setAutoInsert(false);
    const CPoint edge1 = d.edgePoint(1);
    vstgui::SetMouseScriptForTesting(
        {{edge1, vstgui::kLButton}, {CPoint{d.plot().left, edge1.y}, vstgui::kLButton}});
    at = edge1;
    d.mouse(&context, at);
    EXPECT_EQ(d.bandCount(), 4);
    vstgui::SetMouseScriptForTesting({});
}

// Solo on: the selected band's gain handle, then its inner edges (edges 1 and 2 for band 1, edge 2 for
// band 2, edge 1 otherwise), and no other handle.
TEST_F(BandDisplayTest, SoloDrawsTheSelectedBandsHandlesOnly) {
    const auto drawn = [&](const CPoint& c) {
        int32_t filled = 0;
        for (int32_t y = c.y - 4; y <= c.y + 4; ++y)
            for (int32_t x = c.x - 6; x <= c.x + 6; ++x)
                filled += (context.pixels()[y * 300 + x] & 0xFFFFFF) == 0xC8C8C8 ? 1 : 0;
        return filled > 10;
    };
    const struct {
        int32_t band;
        bool edge1, edge2;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, true}};
    display.setSoloSelected(true);
    for (const auto& c : cases) {
        display.setSelectedBand(c.band);
        display.draw(&context);
        for (int32_t b = 0; b < 3; ++b)
            EXPECT_EQ(drawn(display.gainPoint(b)), b == c.band) << c.band << " " << b;
        EXPECT_EQ(drawn(display.edgePoint(1)), c.edge1) << c.band;
        EXPECT_EQ(drawn(display.edgePoint(2)), c.edge2) << c.band;
    }
}

// A crossover's value is labelled while it is dragged.
TEST_F(BandDisplayTest, DraggingACrossoverShowsItsLabel) {
    struct Seen : vstgui::CControlListener {
        void valueChanged(vstgui::CDrawContext*, vstgui::CControl* control) override {
            auto* d = static_cast<CBandDisplay*>(control);
            visible = d->labelVisible();
            if (!d->label().lines().empty()) text = d->label().lines()[0];
        }
        bool visible = false;
        std::string text;
    } seen;
    display.setListener(&seen);
    display.setEdgeHz(2, 8000.0f);
    display.setEdgeHz(1, 1000.0f);
    drag(display.edgePoint(1), {}, vstgui::kShift);
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.text, " 1.0 kHz");
    EXPECT_FALSE(display.labelVisible());
}

TEST(MultibandControl, KeepsTheFramesViewWhileInAFrame) {
    vstgui::CFrame frame({0, 0, 300, 120}, 0, nullptr);
    auto* first = new vstgui::CView({0, 0, 10, 10});
    auto* display = new CBandDisplay({0, 0, 300, 120}, nullptr, 1, 3, 44100, nullptr);
    display->takeFrameView(0);
    EXPECT_EQ(display->frameView(), nullptr) << "no frame yet";
    frame.addView(first);
    frame.addView(display);
    display->takeFrameView(0);
    EXPECT_EQ(display->frameView(), first);
    display->takeFrameView(1);
    EXPECT_EQ(display->frameView(), display);
    display->takeFrameView(2);
    EXPECT_EQ(display->frameView(), nullptr) << "past the last view";
    display->takeFrameView(-1);
    EXPECT_EQ(display->frameView(), nullptr);
}

// With the dB mapping a tick sits at its linear amplitude: -6.02 dB halfway along a -60 ... 0 dB axis.
TEST(ScaleAxisMapping, DecibelsPlaceTicksByAmplitude) {
    CScaleAxis axis({0, 0, 101, 10}, true, -60, 0, false, 10, CScaleAxis::Ticks::DecibelList, "dB");
    EXPECT_NEAR(axis.position(-6.0206f, 101), 90.0f - 0.0343f, 1e-2) << "linear in dB";
    axis.setDecibelMapping(true);
    EXPECT_NEAR(axis.position(-6.0206f, 101), (0.5 - 0.001) / 0.999 * 100.0, 1e-3);
    EXPECT_NEAR(axis.position(0, 101), 100.0f, 1e-4);
    EXPECT_NEAR(axis.position(-60, 101), 0.0f, 1e-4);
}

// Wherever the crossovers and the gains stand, at the editor's level range and at the display's own:
// every ruler text lies within the plot's frame, over no other and under no line the display draws
// (grid, frame, band outlines, handles, ticks), so that each reads whole.
TEST_F(BandDisplayTest, EveryRulerTextIsWholeWhereverTheBandsStand) {
    size_t texts = 0;
    for (const bool editorRange : {false, true}) {
        if (editorRange) display.setLevelRange(-12.0f, 24.0f);
        for (const float crossover : {6.0f, 7.69f, 9.3f, 11.06f, 13.4f})
            for (const float gain : {-12.0f, 0.0f, 5.0f, 20.0f}) {
                display.setEdgeLog2(1, crossover);
                display.setEdgeLog2(2, crossover + 1.5f);
                for (int32_t band = 0; band < 3; ++band) display.setGain(band, gain + 2.0f * float(band));
                vstgui::SetTextRecordForTesting(true);
                display.draw(&context);
                const std::vector<vstgui::DrawnText> drawn = vstgui::TextRecordForTesting(&context);
                const std::vector<vstgui::DrawnLine> lines = vstgui::LineRecordForTesting(&context);
                vstgui::SetTextRecordForTesting(false);
                const vstgui::CRect& plot = display.plot();
                const std::string where = std::to_string(crossover) + " " + std::to_string(gain);
                for (size_t i = 0; i < drawn.size(); ++i) {
                    const vstgui::CRect& box = drawn[i].box;
                    EXPECT_TRUE(box.left > plot.left && box.top > plot.top && box.right < plot.right &&
                                box.bottom < plot.bottom)
                        << drawn[i].text << " at " << where;
                    for (size_t j = i + 1; j < drawn.size(); ++j) {
                        const vstgui::CRect& other = drawn[j].box;
                        EXPECT_TRUE(box.right <= other.left || other.right <= box.left ||
                                    box.bottom <= other.top || other.bottom <= box.top)
                            << drawn[i].text << " and " << drawn[j].text << " at " << where;
                    }
                    for (const vstgui::DrawnLine& line : lines)
                        EXPECT_FALSE(vstgui::LineCrosses(line, box))
                            << drawn[i].text << " crossed by the line from (" << line.from.x << ", "
                            << line.from.y << ") to (" << line.to.x << ", " << line.to.y << ") at " << where;
                }
                texts += drawn.size();
            }
    }
    // Most texts find a place (the two units and up to nineteen labels a drawing): only those whose
    // places the bands' lines take are left out.
    EXPECT_GT(texts, 2u * 5u * 4u * 10u);
}

// Without a bitmap the ground and the rulers take the background colour; handles their own two.
TEST_F(BandDisplayTest, DrawsInTheColoursItIsGiven) {
    display.setBackgroundColour(vstgui::CColor{1, 2, 3, 255});
    display.setHandleColours(vstgui::CColor{4, 5, 6, 255}, vstgui::CColor{7, 8, 9, 255});
    display.draw(&context);
    const auto at = [&](int32_t x, int32_t y) { return context.pixels()[y * 300 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(1, 1), 0x010203u) << "the ground";
    EXPECT_EQ(
        at(display.plot().left, display.plot().bottom - 1 - int32_t(display.levelAxis().position(-12, 108))),
        0x010203u)
        << "a level tick";
    const CPoint g = display.gainPoint(1);
    EXPECT_EQ(at(g.x, g.y), 0x070809u) << "a handle's fill";
    EXPECT_EQ(at(g.x, g.y - 6), 0x040506u) << "its frame";
}

} // namespace
