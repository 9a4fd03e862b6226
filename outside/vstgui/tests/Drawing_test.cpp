// Editor toolkit stand-in: drawing contexts and offscreens over GDI memory dcs, bitmap copies (plain,
// transparent, alpha-blended, cut to the bitmap), the LED meter's fall, the scripted mouse, the frame's
// command forwarding, the text edit's headless editor, the splash screen, the frame's native buttons and
// the record of the texts a window shows.
#include <gtest/gtest.h>

#include <vector>

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"
#include "outside/vstgui/GuiEditor.h"
#include "outside/vstgui/Knob.h"
#include "outside/vstgui/TextEdit.h"
#include "outside/vstgui/Views.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Windows.h"

namespace {

using namespace vstgui;

uint32_t At(const COffscreenContext& c, int32_t x, int32_t y) {
    return c.pixels()[y * c.getWidth() + x] & 0x00FFFFFF;
}

TEST(VstGuiDrawing, RectanglesAndLinesArePixelExact) {
    COffscreenContext context(nullptr, 20, 10, CColor{0, 0, 255, 255});
    ASSERT_NE(context.pixels(), nullptr);
    EXPECT_EQ(At(context, 19, 9), 0x0000FFu) << "filled with the background";
    context.setFillColor(CColor{255, 0, 0, 255});
    context.fillRect(CRect{2, 2, 5, 4});
    EXPECT_EQ(At(context, 2, 2), 0xFF0000u);
    EXPECT_EQ(At(context, 4, 3), 0xFF0000u);
    EXPECT_EQ(At(context, 5, 3), 0x0000FFu) << "right edge excluded";
    EXPECT_EQ(At(context, 4, 4), 0x0000FFu) << "bottom edge excluded";
    context.setFrameColor(CColor{0, 255, 0, 255});
    context.drawRect(CRect{10, 2, 14, 6});
    EXPECT_EQ(At(context, 10, 2), 0x00FF00u);
    EXPECT_EQ(At(context, 13, 5), 0x00FF00u);
    EXPECT_EQ(At(context, 11, 3), 0x0000FFu) << "framed, not filled";
    EXPECT_EQ(At(context, 14, 2), 0x0000FFu);
    context.moveTo(CPoint{0, 8});
    context.lineTo(CPoint{5, 8});
    EXPECT_EQ(At(context, 0, 8), 0x00FF00u);
    EXPECT_EQ(At(context, 4, 8), 0x00FF00u);
    EXPECT_EQ(At(context, 5, 8), 0x0000FFu) << "the end point is not drawn";
    // Empty and inverted rectangles draw nothing.
    context.fillRect(CRect{8, 8, 8, 9});
    context.fillRect(CRect{9, 9, 7, 7});
    EXPECT_EQ(At(context, 8, 8), 0x0000FFu);
}

// Dashes of three pixels on and three off, a filled triangle, and a display's optional frame.
TEST(VstGuiDrawing, DashedLinesFilledPolygonsAndFramedDisplays) {
    COffscreenContext context(nullptr, 30, 20, CColor{0, 0, 0, 255});
    ASSERT_NE(context.pixels(), nullptr);
    context.setFrameColor(CColor{255, 255, 255, 255});
    context.setLineStyle(kLineOnOffDash);
    context.moveTo(CPoint{0, 1});
    context.lineTo(CPoint{14, 1});
    const char expected[] = "111000111000110"; // the end point is not drawn
    for (int32_t x = 0; x < 15; ++x) EXPECT_EQ(At(context, x, 1), expected[x] == '1' ? 0xFFFFFFu : 0u) << x;
    context.setLineStyle(kLineSolid);
    context.setFillColor(CColor{255, 0, 0, 255});
    const CPoint triangle[3] = {{2, 4}, {12, 4}, {2, 14}};
    context.fillPolygon(triangle, 3);
    EXPECT_EQ(At(context, 3, 5), 0xFF0000u);
    EXPECT_EQ(At(context, 4, 10), 0xFF0000u);
    EXPECT_EQ(At(context, 11, 13), 0u) << "outside the hypotenuse";
    context.fillPolygon(triangle, 2); // fewer than 3 points: nothing
    CTextLabel label(CRect{16, 4, 28, 12}, "");
    label.setBackColor(CColor{0, 0, 255, 255});
    label.draw(&context);
    EXPECT_EQ(At(context, 16, 4), 0x0000FFu) << "no frame until a colour is set";
    label.setFrameColor(CColor{0, 255, 0, 255});
    label.draw(&context);
    EXPECT_EQ(At(context, 16, 4), 0x00FF00u);
    EXPECT_EQ(At(context, 27, 11), 0x00FF00u);
    EXPECT_EQ(At(context, 20, 8), 0x0000FFu);
}

TEST(VstGuiDrawing, BitmapCopiesAreCutToTheBitmap) {
    auto* bitmap = new CBitmap(4, 4);
    for (int32_t i = 0; i < 16; ++i) bitmap->pixels()[i] = i % 4 == 0 ? 0xFF00FFu : 0x112233u;
    COffscreenContext context(nullptr, 10, 10);
    bitmap->draw(&context, CRect{0, 0, 10, 10}, CPoint{2, 1});
    EXPECT_EQ(At(context, 0, 0), 0x112233u);
    EXPECT_EQ(At(context, 1, 2), 0x112233u);
    EXPECT_EQ(At(context, 2, 0), 0u) << "only what the bitmap holds from the offset on";
    EXPECT_EQ(At(context, 0, 3), 0u);
    bitmap->drawTransparent(&context, CRect{5, 5, 9, 9});
    EXPECT_EQ(At(context, 5, 5), 0u) << "the transparent colour is left out";
    EXPECT_EQ(At(context, 6, 5), 0x112233u);
    bitmap->drawAlphaBlend(&context, CRect{0, 6, 4, 10}, CPoint{}, 255);
    EXPECT_EQ(At(context, 1, 6), 0x112233u);
    // Offsets outside the bitmap and a null context draw nothing and do not crash.
    bitmap->draw(&context, CRect{0, 0, 10, 10}, CPoint{9, 9});
    bitmap->draw(nullptr, CRect{0, 0, 10, 10});
    bitmap->forget();
}

// The LED meter's lit part falls by the decrease step per drawing and rises at once; a step of 1 (the
// start) follows every value at once.
TEST(VstGuiDrawing, VuMeterFallsByItsDecreaseStep) {
    auto* on = new CBitmap(100, 4);
    for (int32_t i = 0; i < 400; ++i) on->pixels()[i] = 0x00FF00u;
    CVuMeter meter(CRect{0, 0, 100, 4}, on, nullptr, 100, kHorizontal);
    on->forget();
    EXPECT_EQ(meter.getDecreaseStepValue(), 1.0f);
    const auto litWidth = [&](COffscreenContext& context) {
        int32_t width = 0;
        while (width < 100 && At(context, width, 1) == 0x00FF00u) ++width;
        return width;
    };
    meter.setDecreaseStepValue(0.25f);
    meter.setValue(1.0f);
    {
        COffscreenContext context(nullptr, 100, 4);
        meter.draw(&context);
        EXPECT_EQ(litWidth(context), 100) << "rises at once";
    }
    meter.setValue(0.0f);
    for (const int32_t width : {75, 50, 25, 0, 0}) {
        COffscreenContext context(nullptr, 100, 4);
        meter.draw(&context);
        EXPECT_EQ(litWidth(context), width);
    }
    meter.setDecreaseStepValue(1.0f);
    meter.setValue(1.0f);
    COffscreenContext full(nullptr, 100, 4);
    meter.draw(&full);
    meter.setValue(0.0f);
    COffscreenContext empty(nullptr, 100, 4);
    meter.draw(&empty);
    EXPECT_EQ(litWidth(empty), 0);
}

TEST(VstGuiDrawing, BitmapsLoadFromTheModulesResources) {
    auto* bitmap = new CBitmap(nullptr, 200);
    ASSERT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 3);
    EXPECT_EQ(bitmap->getHeight(), 2);
    COffscreenContext context(nullptr, 5, 5);
    bitmap->draw(&context, CRect{1, 1, 5, 5});
    EXPECT_EQ(At(context, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(At(context, 3, 1), 0x808080u);
    EXPECT_EQ(At(context, 1, 2), 0xFF0000u);
    EXPECT_EQ(At(context, 3, 2), 0x0000FFu);
    EXPECT_EQ(At(context, 4, 2), 0u);
    bitmap->forget();
    // A resource that is missing or cut short gives a bitmap that is not loaded and draws nothing.
    for (const uint16_t id : {uint16_t(201), uint16_t(202)}) {
        auto* missing = new CBitmap(nullptr, id);
        EXPECT_FALSE(missing->isLoaded()) << id;
        EXPECT_EQ(missing->getWidth(), 0);
        missing->draw(&context, CRect{0, 0, 5, 5});
        missing->forget();
    }
    EXPECT_EQ(At(context, 0, 0), 0u);
}

TEST(VstGuiDrawing, OffscreenCopiesToAnotherContext) {
    COffscreenContext from(nullptr, 4, 4, CColor{9, 8, 7, 255});
    COffscreenContext to(nullptr, 10, 10);
    from.copyFrom(&to, CRect{3, 3, 5, 6});
    EXPECT_EQ(At(to, 3, 3), 0x090807u);
    EXPECT_EQ(At(to, 4, 5), 0x090807u);
    EXPECT_EQ(At(to, 5, 5), 0u);
    // A surface that cannot be made has no pixels and draws nothing.
    COffscreenContext empty(nullptr, 0, 5);
    EXPECT_EQ(empty.pixels(), nullptr);
    empty.fillRect(CRect{0, 0, 5, 5});
    empty.copyFrom(&to, CRect{0, 0, 5, 5});
    EXPECT_EQ(At(to, 0, 0), 0u);
}

TEST(VstGuiDrawing, FontsHaveTheirNominalSizes) {
    COffscreenContext context(nullptr, 100, 30, CColor{255, 255, 255, 255});
    struct Row {
        int32_t font;
        int32_t size;
    };
    for (const Row row : {Row{kSystemFont, 12}, Row{kNormalFontVeryBig, 18}, Row{kNormalFontBig, 14},
                          Row{kNormalFont, 12}, Row{kNormalFontSmall, 11}, Row{kNormalFontSmaller, 10},
                          Row{kNormalFontVerySmall, 9}, Row{kSymbolFont, 13}, Row{99, 12}}) {
        context.setFont(row.font);
        EXPECT_EQ(context.getFontSize(), row.size) << row.font;
    }
    context.setFont(kNormalFont, 20);
    EXPECT_EQ(context.getFontSize(), 20);
    context.setFontColor(CColor{0, 0, 0, 255});
    context.drawString("HH", CRect{0, 0, 100, 30}, kLeftText);
    int dark = 0;
    for (int32_t x = 0; x < 100; ++x)
        for (int32_t y = 0; y < 30; ++y) dark += At(context, x, y) == 0 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the text is drawn";
    EXPECT_GT(context.getStringWidth("HH"), context.getStringWidth("H"));
}

TEST(VstGuiMouse, ScriptStepsOnEveryReadThenReleases) {
    win32::ResetInputForTesting();
    COffscreenContext context(nullptr, 4, 4);
    SetMouseScriptForTesting({{{5, 6}, kLButton | kShift}, {{7, 8}, kLButton | kControl | kAlt}});
    EXPECT_EQ(context.getMouseButtons(), kLButton | kShift);
    CPoint where;
    context.getMouseLocation(where);
    EXPECT_EQ(where, (CPoint{5, 6}));
    EXPECT_EQ(MouseStepsLeftForTesting(), 1u);
    EXPECT_EQ(context.getMouseButtons(), kLButton | kControl | kAlt);
    EXPECT_EQ(context.getMouseButtons(), 0) << "after the last step every button is up";
    context.getMouseLocation(where);
    EXPECT_EQ(where, (CPoint{7, 8})) << "the pointer stays";
    // Without a script the input state is read as the tests set it.
    win32::SetKeyStateForTesting(win32::kVkRButton, true);
    EXPECT_EQ(context.getMouseButtons(), kRButton);
    win32::ResetInputForTesting();
}

struct Counter : CControlListener {
    void valueChanged(CDrawContext*, CControl* control) override { values.push_back(control->getValue()); }
    std::vector<float> values;
};

struct CommandView : CView {
    CommandView() : CView(CRect{}) {}
    intptr_t notifyCommand(uintptr_t wParam, intptr_t) override {
        seen.push_back(wParam);
        return wParam == 2 ? 1 : 0;
    }
    std::vector<uintptr_t> seen;
};

TEST(VstGuiFrame, CommandsOfItsWindowGoToTheViews) {
    AEffGUIEditor editor(nullptr);
    CFrame frame(CRect{0, 0, 50, 50}, 0, &editor);
    ASSERT_NE(frame.getSystemWindow(), 0u);
    auto* first = new CommandView;
    auto* second = new CommandView;
    frame.addView(first);
    frame.addView(second);
    EXPECT_EQ(first->getFrame(), &frame);
    EXPECT_EQ(win32::SendMessageA(frame.getSystemWindow(), win32::kWmCommand, 1, 0), 0);
    EXPECT_EQ(win32::SendMessageA(frame.getSystemWindow(), win32::kWmCommand, 2, 0), 1);
    EXPECT_EQ(first->seen, (std::vector<uintptr_t>{1, 2}));
    EXPECT_EQ(second->seen, (std::vector<uintptr_t>{1})) << "the first view took the second command";
}

TEST(VstGuiTextEdit, TypedTextArrivesWhenTheFocusGoes) {
    Counter counter;
    CTextEdit edit(CRect{0, 0, 40, 12}, &counter, 1, "abc");
    edit.typeText("ignored"); // no editor open
    edit.looseFocus();
    EXPECT_TRUE(counter.values.empty());
    edit.takeFocus();
    edit.typeText("xyz");
    EXPECT_STREQ(edit.getText(), "abc");
    edit.looseFocus();
    EXPECT_STREQ(edit.getText(), "xyz");
    EXPECT_EQ(counter.values.size(), 1u);
    const std::string longText(400, 'q');
    edit.setText(longText.c_str());
    EXPECT_EQ(std::string(edit.getText()).size(), CTextEdit::kMaxText);
    edit.setText(nullptr);
    EXPECT_STREQ(edit.getText(), "");
}

TEST(VstGuiSplashScreen, ClickShowsTheBitmapAsModalView) {
    AEffGUIEditor editor(nullptr);
    CFrame frame(CRect{0, 0, 50, 50}, 0, &editor);
    auto* bitmap = new CBitmap(10, 10);
    for (int32_t i = 0; i < 100; ++i) bitmap->pixels()[i] = 0x445566;
    Counter counter;
    auto* splash = new CSplashScreen(CRect{0, 0, 5, 5}, &counter, 1, bitmap, CRect{20, 20, 30, 30});
    bitmap->forget();
    frame.addView(splash);
    COffscreenContext screen(&frame, 50, 50);
    splash->draw(&screen);
    EXPECT_EQ(At(screen, 25, 25), 0u);
    CPoint where{1, 1};
    splash->mouse(&screen, where, kLButton);
    EXPECT_EQ(frame.getModalView(), splash);
    splash->draw(&screen);
    EXPECT_EQ(At(screen, 25, 25), 0x445566u);
    splash->mouse(&screen, where, kLButton);
    EXPECT_EQ(frame.getModalView(), nullptr);
    EXPECT_EQ(counter.values, (std::vector<float>{1, 0}));
}

TEST(VstGuiKnob, AnglesRunClockwiseFromTheLowerLeft) {
    CKnob knob(CRect{0, 0, 100, 100}, nullptr, 1, nullptr, nullptr);
    struct Row {
        CPoint where;
        float value;
    };
    for (const Row row : {Row{{0, 100}, 0}, Row{{0, 50}, 1.0f / 6}, Row{{50, 0}, 0.5f},
                          Row{{100, 50}, 5.0f / 6}, Row{{100, 100}, 1}, Row{{60, 100}, 1}, Row{{40, 100}, 0}})
        EXPECT_NEAR(knob.valueFromPoint(row.where), row.value, 1e-5) << row.where.x << "," << row.where.y;
    knob.setMax(4);
    EXPECT_NEAR(knob.valueFromPoint(CPoint{50, 0}), 2, 1e-5);
}

// The frame draws its native buttons over its views as the system paints them: a check box shows its
// tick only while checked, a radio button its dot, a push button its raised face and a sunk one while
// pushed, each with its caption, in grey while disabled; windows of other classes are not drawn.
TEST(VstGuiDrawing, TheFrameDrawsItsNativeButtonsWithTheirStates) {
    CFrame frame(CRect{0, 0, 200, 40}, 0, nullptr);
    ASSERT_NE(frame.getSystemWindow(), 0u);
    const auto make = [&](const char* caption, uint32_t style, int32_t x) {
        return win32::CreateWindowExA(0, "BUTTON", caption, win32::kWsChild | win32::kWsVisible | style, x,
                                      10, 60, 20, frame.getSystemWindow(), 0, nullptr, nullptr);
    };
    const win32::Hwnd check = make("Gate", win32::kBsCheckBox, 0);
    const win32::Hwnd radio = make("One", win32::kBsRadioButton, 70);
    const win32::Hwnd push = make("Reset", win32::kBsPushButton, 140);
    win32::CreateWindowExA(0, "STATIC", "Static", win32::kWsChild | win32::kWsVisible, 0, 0, 200, 8,
                           frame.getSystemWindow(), 0, nullptr, nullptr);
    const auto draw = [&](COffscreenContext& window) {
        SetTextRecordForTesting(true);
        frame.draw(&window);
        std::vector<DrawnText> texts = TextRecordForTesting(&window);
        SetTextRecordForTesting(false);
        return texts;
    };
    COffscreenContext off(&frame, 200, 40, CColor{0, 0, 255, 255});
    const std::vector<DrawnText> texts = draw(off);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text + texts[1].text + texts[2].text, "ResetOneGate") << "front first: the last made";
    for (const DrawnText& t : texts) {
        EXPECT_GE(t.box.top, 10);
        EXPECT_LE(t.box.bottom, 30);
    }
    EXPECT_GE(texts[2].box.left, 13) << "the check box's caption after its square";
    EXPECT_EQ(At(off, 5, 2), 0x0000FFu) << "the static window is not drawn";
    EXPECT_EQ(At(off, 0, 10), 0xF0F0F0u) << "the button face";
    // The tick's middle, the dot and the push button's top edge.
    const int32_t boxTop = 10 + (20 - 13) / 2;
    EXPECT_EQ(At(off, 5, boxTop + 8), 0xFFFFFFu) << "no tick while unchecked";
    EXPECT_EQ(At(off, 76, boxTop + 6), 0xFFFFFFu) << "no dot while unchecked";
    EXPECT_EQ(At(off, 150, 10), 0xFFFFFFu) << "raised: the highlight above";

    win32::SendMessageA(check, win32::kBmSetCheck, win32::kBstChecked, 0);
    win32::SendMessageA(radio, win32::kBmSetCheck, win32::kBstChecked, 0);
    win32::SendMessageA(push, win32::kBmSetState, 1, 0);
    win32::EnableWindow(check, false);
    COffscreenContext on(&frame, 200, 40, CColor{0, 0, 255, 255});
    draw(on);
    EXPECT_EQ(At(on, 5, boxTop + 8), 0x6D6D6Du) << "the tick, grey while disabled";
    EXPECT_EQ(At(on, 76, boxTop + 6), 0x000000u) << "the dot";
    EXPECT_EQ(At(on, 150, 10), 0xA0A0A0u) << "pushed: the shadow above";
    size_t caption = 0;
    for (int32_t y = 10; y < 30; ++y)
        for (int32_t x = 16; x < 60; ++x) caption += At(on, x, y) == 0x6D6D6Du ? 1 : 0;
    EXPECT_GT(caption, 10u) << "the disabled caption in grey";
}

// An offscreen's texts are recorded again where a copy puts them, cut as the copy cuts them, and go
// with the context they were drawn into.
TEST(VstGuiDrawing, TheTextRecordFollowsOffscreenCopies) {
    COffscreenContext window(nullptr, 100, 50);
    SetTextRecordForTesting(true);
    {
        COffscreenContext part(nullptr, 60, 20);
        part.drawString("Left", CRect{0, 0, 60, 20}, kLeftText);
        part.drawString("Cut", CRect{40, 0, 60, 20}, kLeftText);
        part.copyFrom(&window, CRect{30, 20, 80, 40}, CPoint{0, 0});
        ASSERT_EQ(TextRecordForTesting(&part).size(), 2u);
    }
    const std::vector<DrawnText> seen = TextRecordForTesting(&window);
    SetTextRecordForTesting(false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "Left");
    EXPECT_EQ(seen[0].box.left, 30);
    EXPECT_GE(seen[0].box.top, 20);
    EXPECT_LE(seen[0].box.bottom, 40);
    EXPECT_EQ(seen[1].text, "Cut");
    EXPECT_EQ(seen[1].box.left, 70);
    EXPECT_EQ(seen[1].box.right, 80) << "cut to the copy's rectangle";
}

// Lines, polylines, frames and dashes are recorded as the stretches they draw; a copy records them
// again moved, seen only within its rectangle and the surface it copies from; LineCrosses finds a box
// any seen pixel of a line lies in, and none it only touches past its end point.
TEST(VstGuiDrawing, TheLineRecordFollowsDrawingAndCopies) {
    COffscreenContext window(nullptr, 100, 50);
    SetTextRecordForTesting(true);
    {
        COffscreenContext part(nullptr, 40, 20);
        part.moveTo(CPoint{0, 5});
        part.lineTo(CPoint{39, 5});
        const CPoint corner[3] = {{2, 0}, {2, 19}, {10, 19}};
        part.polyLine(corner, 3);
        part.drawRect(CRect{20, 8, 30, 12});
        part.setLineStyle(kLineOnOffDash);
        part.moveTo(CPoint{0, 15});
        part.lineTo(CPoint{12, 15});
        const std::vector<DrawnLine> own = LineRecordForTesting(&part);
        // One line, two stretches of the polyline, four of the frame, two dashes.
        ASSERT_EQ(own.size(), 9u);
        EXPECT_EQ(own[0].from.x, 0);
        EXPECT_EQ(own[0].to.x, 39);
        EXPECT_EQ(own[7].from.x, 0);
        EXPECT_EQ(own[7].to.x, 3) << "a dash of three pixels";
        EXPECT_EQ(own[8].from.x, 6);
        part.copyFrom(&window, CRect{50, 10, 70, 30}, CPoint{0, 0});
    }
    const std::vector<DrawnLine> seen = LineRecordForTesting(&window);
    SetTextRecordForTesting(false);
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[0].from.x, 50);
    EXPECT_EQ(seen[0].from.y, 15);
    EXPECT_EQ(seen[0].seen.right, 70) << "the copy's width of the line is seen";
    EXPECT_TRUE(LineCrosses(seen[0], CRect{60, 14, 65, 16}));
    EXPECT_FALSE(LineCrosses(seen[0], CRect{75, 14, 80, 16})) << "drawn, but beyond the copy";
    EXPECT_FALSE(LineCrosses(seen[0], CRect{60, 16, 65, 18})) << "below the line";
    // The polyline's first stretch ends at its corner, which the second draws.
    EXPECT_FALSE(LineCrosses(seen[1], CRect{52, 29, 53, 30}));
    EXPECT_TRUE(LineCrosses(seen[2], CRect{52, 29, 53, 30}));
    // Between the dashes nothing is drawn.
    EXPECT_FALSE(LineCrosses(seen[7], CRect{53, 25, 56, 26}));
    EXPECT_FALSE(LineCrosses(seen[8], CRect{53, 25, 56, 26}));
    EXPECT_TRUE(LineCrosses(seen[8], CRect{56, 25, 57, 26}));
}

} // namespace
