// The multiband editor with its window open through the test host: the band display, meters and
// curve plot it adds over the skin, drags on the display turned into automation (the upper crossover
// held at 0.33 x its fixed 44100 Hz), band selection, the reset button, the edit texts and which
// curves a parameter redraws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/tests/ControlFixture.h"
#include "audio/framework/tests/EditorWindow.h"
#include "audio/multiband/MultibandEditor.h"
#include "audio/multiband/MultibandEffect.h"
#include "outside/vst2/TestHost.h"
#include "outside/vstgui/Frame.h"

namespace {

using namespace audio;
using vstgui::CPoint;

struct MultibandEditorTest : ::testing::Test {
    void SetUp() override {
        effect = new CMultibandEffect(&vst2::TestVstHost::Callback);
        host.attach(effect->getAeffect());
        effect->initialise();
        editor = dynamic_cast<CMultibandEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        p = effect->parameterSet();
    }
    void TearDown() override {
        vstgui::SetMouseScriptForTesting({});
        host.unload();
    }
    void open(float rate = 44100.0f) {
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        host.dispatch(vst2::effSetBlockSize, 0, 512);
        host.dispatch(vst2::effMainsChanged, 0, 1);
        ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
        ASSERT_NE(editor->display(), nullptr);
    }
    // A press on the display at a point of the control, moves along path (control points), release.
    void drag(CPoint from, const std::vector<CPoint>& path) {
        const vstgui::CRect& r = editor->display()->getViewSize();
        const auto frame = [&](CPoint q) { return CPoint{q.x + r.left, q.y + r.top}; };
        std::vector<vstgui::MouseStep> steps{{frame(from), vstgui::kLButton}};
        for (const CPoint& q : path) steps.push_back({frame(q), vstgui::kLButton});
        vstgui::SetMouseScriptForTesting(steps);
        vstgui::COffscreenContext context(editor->getFrame(), 440, 300);
        CPoint at = frame(from);
        host.clearAutomations();
        editor->display()->mouse(&context, at);
    }
    // The last automated value of a parameter since the automations were cleared, or -1.
    float lastAutomated(int32_t index) const {
        float value = -1.0f;
        for (const auto& a : host.automations())
            if (a.index == index) value = a.value;
        return value;
    }
    std::string text(const char* control, float value) {
        char buffer[256] = {};
        editor->formatValue(value, buffer, editor->findControlTag(control));
        return buffer;
    }
    vst2::TestVstHost host;
    CMultibandEffect* effect = nullptr;
    CMultibandEditor* editor = nullptr;
    CParameterSet* p = nullptr;
};

TEST_F(MultibandEditorTest, OpeningAddsTheDisplayMetersAndPlotFromTheParameters) {
    open();
    CMultibandFilterDisplay* d = editor->display();
    const ControlRecord* r = editor->findControlRecord("FilterDisplay");
    EXPECT_EQ(d->getViewSize(), (vstgui::CRect{r->x, r->y, r->x + r->width, r->y + r->height}));
    EXPECT_EQ(d->bandCount(), 3);
    EXPECT_EQ(editor->sampleRate(), 44100);
    EXPECT_NEAR(d->getEdgeHz(0), 25.0, 1e-3);
    EXPECT_NEAR(d->getEdgeHz(3), 22050.0, 0.05);
    EXPECT_NEAR(d->getEdgeLog2(1), p->getValue(kMultibandCrossover1), 1e-5);
    EXPECT_NEAR(d->getEdgeLog2(2), p->getValue(kMultibandCrossover2), 1e-5);
    EXPECT_EQ(d->selectedBand(), 1);
    EXPECT_EQ(d->levelAxis().majorTicks(), (std::vector<float>{-10, -5, 0, 5, 10, 15, 20}));
    EXPECT_EQ(editor->control(editor->displayTag()), d);
    for (int32_t band = 0; band < 3; ++band) {
        CReductionMeter* m = editor->meter(band);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->tableSize(), 28);
        EXPECT_FALSE(m->peakHold());
        EXPECT_EQ(m->steps(), 100);
    }
    ASSERT_NE(editor->plot(), nullptr);
    EXPECT_EQ(editor->plot()->drawnPoints(), 1);
    EXPECT_EQ(editor->plot()->selectedBand(), 1) << "the band record 2 selects";
}

// The upper crossover dragged past 0.33 x 44100 Hz goes back to 14553 Hz, and that is what is sent,
// at every host rate.
TEST_F(MultibandEditorTest, TheUpperCrossoverStopsAtAThirdOfTheFixedRate) {
    for (const float rate : {44100.0f, 96000.0f}) {
        open(rate);
        CMultibandFilterDisplay* d = editor->display();
        const CPoint edge = d->edgePoint(2);
        drag(edge, {CPoint{d->plot().right - 2, edge.y}});
        const float sent = lastAutomated(kMultibandCrossover2);
        ASSERT_GE(sent, 0.0f) << rate;
        EXPECT_NEAR(p->toPlain(kMultibandCrossover2, sent), std::log2(14553.0f), 1e-4) << rate;
        host.dispatch(vst2::effEditClose);
    }
}

TEST_F(MultibandEditorTest, DraggingBandThreesGainSelectsItAndAClickSelectsBandTwo) {
    open();
    CMultibandFilterDisplay* d = editor->display();
    const CPoint gain = d->gainPoint(2);
    drag(gain, {CPoint{gain.x, gain.y - 30}});
    EXPECT_GT(p->getValue(19), 0.5f) << "record 19 follows the handle up";
    EXPECT_NEAR(p->getValue(19), d->getGain(2), 0.05f);
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 2), "High");
    // A click high above band 2's gain handle: band 2 is selected, no gain changes.
    const float before = p->getValue(14);
    drag(CPoint{d->gainPoint(1).x, d->plot().top + 1}, {});
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 2), "Mid");
    EXPECT_EQ(p->getValue(14), before);
    EXPECT_EQ(editor->plot()->selectedBand(), 1);
}

// A band selection beyond every band, or not a number, reaching the editor raw (a host's setParameter,
// a plain value written into the set before the window opens): the display and the plot select the
// nearest end band, NaN the first, and no conversion to an integer is undefined.
TEST_F(MultibandEditorTest, ABandSelectionOfNoNumberOrBeyondTheBandsSelectsAnEndBand) {
    struct Row {
        float value;
        int32_t band;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0}, {inf, 2}, {-inf, 0}, {1e30f, 2}, {-1e30f, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        p->setValue(kMultibandBandSelect, row.value);
        open();
        EXPECT_EQ(editor->display()->selectedBand(), row.band) << "opened over the plain value";
        editor->display()->setSelectedBand(1);
        editor->setParameter(kMultibandBandSelect, row.value);
        EXPECT_EQ(editor->display()->selectedBand(), row.band) << "set through the editor";
        EXPECT_EQ(editor->plot()->selectedBand(), row.band);
        host.dispatch(vst2::effEditClose);
    }
}

TEST_F(MultibandEditorTest, ResetSendsTheTwentyDefaultsInOrder) {
    open();
    for (int32_t index = 0; index < 20; ++index) host.setParameter(index, 0.8f);
    host.clearAutomations();
    vstgui::CControl* reset = editor->control(editor->resetTag());
    ASSERT_NE(reset, nullptr);
    editor->valueChanged(nullptr, reset);
    std::vector<int32_t> order;
    for (const auto& a : host.automations())
        if (order.empty() || order.back() != a.index) order.push_back(a.index);
    std::vector<int32_t> every(20);
    for (int32_t i = 0; i < 20; ++i) every[static_cast<size_t>(i)] = i;
    EXPECT_EQ(order, every);
    // What the host recorded last for each is its default (the band controls' rule then selects
    // band 3 inside the effect, as any host change of them does).
    for (int32_t index = 0; index < 20; ++index)
        EXPECT_NEAR(lastAutomated(index), p->getNormalisedDefault(index), 1e-6) << index;
}

TEST_F(MultibandEditorTest, EditTextsOfTimesLevelsAndRatios) {
    open();
    const struct {
        const char* control;
        float value;
        const char* shown;
    } cases[] = {{"EditRelease1", 99.99f, "99.99 ms"}, {"EditRelease2", 100.0f, "100.0 ms"},
                 {"EditAttack3", 999.9f, "999.9 ms"},  {"EditRelease3", 1234.4f, "1234 ms"},
                 {"EditThresh2", -20.0f, "-20.00 dB"}, {"EditGain", 1.5f, "1.50 dB"},
                 {"EditRatio1", 4.0f, "4.00"},         {"EditLowGain", 2.25f, "2.2"}};
    for (const auto& c : cases) EXPECT_EQ(text(c.control, c.value), c.shown) << c.control;
}

TEST_F(MultibandEditorTest, MakeUpRedrawsEveryCurveABandsRatioOnlyItsOwn) {
    open();
    CCompressorPlot* plot = editor->plot();
    const auto curves = [&] {
        std::vector<std::vector<CPoint>> all;
        for (int32_t k = 0; k < 3; ++k) all.push_back(plot->curve(k));
        return all;
    };
    const auto before = curves();
    host.setParameter(kMultibandMakeUp, p->toNormalised(kMultibandMakeUp, 6.0f));
    const auto lifted = curves();
    for (int32_t k = 0; k < 3; ++k) EXPECT_NE(lifted[size_t(k)], before[size_t(k)]) << k;
    host.setParameter(11, p->toNormalised(11, 8.0f));
    const auto ratio = curves();
    EXPECT_EQ(ratio[0], lifted[0]);
    EXPECT_NE(ratio[1], lifted[1]);
    EXPECT_EQ(ratio[2], lifted[2]);
}

// The whole window as the user sees it, against ImageMagick's picture built from the skin's bitmaps
// and the display's geometry: the band display's ground, grid and frame, the three band outlines at
// 0 dB (band 2 highlighted), the rulers' ticks, the curve plot's ground, the reduction meters split at
// -10, -20 and -30 dB. Texts (edit fields, ruler labels), the outlines' rounded corners, the handle
// diamonds and the curve's diagonal are masked in both; the handles and the curve's start are checked
// by their colours.
TEST_F(MultibandEditorTest, TheWholeWindowShowsTheSkinAtItsPlaces) {
    open();
    // Ratio 1 everywhere: every curve is the diagonal from (-60, -60) to (0, 0) dB.
    for (int32_t band = 0; band < 3; ++band) host.setParameter(kMultibandRatio + 5 * band, 0.0f);
    host.setParameter(kMultibandBandSelect, 0.5f);
    host.setParameter(kMultibandReduction, -10.0f);
    host.setParameter(kMultibandReduction + 1, -20.0f);
    host.setParameter(kMultibandReduction + 2, -30.0f);
    const audio::testing::PictureFolder pictures;
    const std::string dir = pictures.Path("tavrin-");
    const std::vector<uint32_t> window =
        audio::testing::WriteWindow(editor->getFrame(), dir + "window.ppm", 30);
    const auto at = [&](int32_t x, int32_t y) { return window[static_cast<size_t>(y * 440 + x)] & 0xFFFFFF; };
    const auto bitmap = [&](int32_t id) {
        const std::string path = dir + std::to_string(id) + ".ppm";
        audio::testing::WriteBitmap(editor->bitmaps().bitmap(id), path);
        return path;
    };
    const auto place = [&](int32_t id, int32_t w, int32_t h, int32_t fromX, int32_t x, int32_t y) {
        return audio::testing::PlacedCrop(bitmap(id), w, h, fromX, 0, x, y);
    };
    // Filled boxes in the display's coordinates, which start at (10, 10).
    const auto box = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::string& colour) {
        return audio::testing::FilledBox(x0 + 10, y0 + 10, x1 + 10, y1 + 10, colour);
    };
    const std::string white = "rgb(255,255,255)", grey = "rgb(197,197,197)", ruler = "rgb(61,61,61)";

    // The plot: the display inset by 5 and 6 pixels, columns 5 ... 294 and rows 6 ... 113.
    const double low = std::log2(25.0), span = std::log2(22050.0 / 25.0);
    const auto frequencyX = [&](double log2Hz) { return 5.0 + (log2Hz - low) / span * 289.0; };
    const auto levelY = [](double db) { return 113.0 - (db + 12.0) / 36.0 * 107.0; };
    const double majors[] = {0.025, 0.05, 0.1, 0.2, 0.4, 0.8, 1.6, 3.2, 6.4, 12.8};
    const int32_t levelMajors[] = {-10, -5, 0, 5, 10, 15, 20};

    std::string golden = "/usr/bin/convert " + bitmap(1003) + place(1010, 300, 120, 0, 10, 10);
    for (const double f : majors) {
        const auto x = int32_t(frequencyX(std::log2(f * 1000.0)));
        golden += box(x, 6, x, 113, "rgb(78,59,20)");
    }
    for (const int32_t v : levelMajors) {
        const auto y = int32_t(std::lround(levelY(v)));
        golden += box(5, y, 294, y, "rgb(78,59,20)");
    }
    const std::string frame = "rgb(141,115,35)";
    golden += box(5, 6, 294, 6, frame) + box(5, 113, 294, 113, frame) + box(5, 6, 5, 113, frame) +
              box(294, 6, 294, 113, frame);
    // Band outlines from their edge points up to 0 dB and across, 6 pixels above the plot's last row.
    const int32_t edgeX[] = {5, int32_t(std::lround(frequencyX(7.69))),
                             int32_t(std::lround(frequencyX(11.06))), 294};
    const int32_t level = int32_t(std::lround(levelY(0))), bottom = 107, radius = 9;
    std::string mask;
    const auto outline = [&](int32_t band, const std::string& colour) {
        const int32_t lx = edgeX[band], rx = edgeX[band + 1];
        golden += box(lx, level + radius + 1, lx, bottom, colour) +
                  box(rx, level + radius + 1, rx, bottom - 1, colour) +
                  box(lx + radius, level, rx - radius, level, colour);
        mask += box(lx - 1, level - 1, lx + radius + 1, level + radius + 1, "black") +
                box(rx - radius - 1, level - 1, rx + 1, level + radius + 1, "black");
    };
    for (int32_t band = 0; band < 3; ++band) outline(band, white);
    outline(1, grey);
    // The rulers: frequency ticks up from the plot's last row (9 and 4 pixels), level ticks right of
    // its left side.
    for (const double m : majors) {
        const auto tick = [&](double f, int32_t length) {
            const auto x = int32_t(frequencyX(std::log2(f * 1000.0)));
            golden += box(x, 113 - length + 1, x, 113, ruler);
        };
        tick(m, 9);
        for (const double share : {1.25, 1.5, 1.75})
            if (m * share <= 22.05) tick(m * share, 4);
    }
    for (int32_t v = -12; v <= 24; ++v) {
        const int32_t y = 113 - int32_t((v + 12.0) / 36.0 * 107.0);
        golden += box(5, y, 5 + (v % 5 == 0 ? 9 : 4) - 1, y, ruler);
    }
    // Handles: gain handles at the middle of their edges on the 0 dB row, edge handles on the last row.
    std::vector<CPoint> handles;
    for (int32_t band = 0; band < 3; ++band) handles.push_back({(edgeX[band] + edgeX[band + 1]) / 2, level});
    handles.push_back({edgeX[1], 113});
    handles.push_back({edgeX[2], 113});
    for (const CPoint& h : handles) {
        int32_t filled = 0;
        for (int32_t y = h.y - 3; y <= h.y + 3; ++y)
            for (int32_t x = h.x - 3; x <= h.x + 3; ++x) filled += at(x + 10, y + 10) == 0xC8C8C8 ? 1 : 0;
        EXPECT_GT(filled, 10) << "a handle at " << h.x << "," << h.y;
        mask += box(h.x - 7, h.y - 7, h.x + 7, h.y + 7, "black");
    }
    // Ruler labels (right of their ticks, clear of every line) and units (inside the frame's corners).
    mask += box(0, 90, 299, 104, "black") + box(15, 0, 44, 119, "black") + box(250, 7, 293, 18, "black");
    // The curve plot: its ground, and the diagonal masked; its start (0, 100) in the selected white.
    golden += place(1009, 101, 101, 0, 320, 10);
    mask += " -stroke black -strokewidth 7 -draw 'line 320,110 420,10' -stroke none";
    EXPECT_EQ(at(320, 110), 0xFFFFFFu);
    // Meters: unlit up to the split, lit from it (0.51, 0.267 and 0.14 of 100 columns).
    const int32_t splits[] = {51, 27, 14};
    for (int32_t k = 0; k < 3; ++k)
        golden += place(1008, splits[k], 10, 0, 320, 120 + 15 * k) +
                  place(1007, 100 - splits[k], 10, splits[k], 320 + splits[k], 120 + 15 * k);
    // The edit fields' texts, and the native reset button, which the system draws (the window's stored
    // picture holds it).
    for (const char* name :
         {"ButtonGlobalReset", "EditGain",   "EditBandSelect", "EditCrossoverFreq1", "EditCrossoverFreq2",
          "EditThresh1",       "EditRatio1", "EditAttack1",    "EditRelease1",       "EditLowGain",
          "EditThresh2",       "EditRatio2", "EditAttack2",    "EditRelease2",       "EditMidGain",
          "EditThresh3",       "EditRatio3", "EditAttack3",    "EditRelease3",       "EditHighGain"}) {
        const ControlRecord* r = editor->findControlRecord(name);
        ASSERT_NE(r, nullptr) << name;
        mask += box(r->x - 10, r->y - 10, r->x + r->width - 11, r->y + r->height - 11, "black");
    }
    EXPECT_EQ(audio::testing::MaskedDifference(dir + "window.ppm", golden, mask), "0");
}

// The whole window: every control inside the window, no ruler label over another or over the units,
// and every pixel as stored.
TEST_F(MultibandEditorTest, TheWholeWindowKeepsItsControlsInsideAndMatchesItsPicture) {
    open();
    host.setParameter(kMultibandBandSelect, 0.5f);
    const audio::testing::WindowPicture picture = audio::testing::DrawWindow(editor->getFrame(), 30);
    audio::testing::ExpectEveryControlInsideAndNoTextOverText(editor->getFrame(), picture);
    audio::testing::ExpectLikeStoredPicture(picture, "audio/multiband/tests/data/tavrin-window.png");
}

} // namespace
