// The number field (typing, dragging, texts and fonts) and the about box.
#include "audio/framework/NumberEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/framework/AboutBox.h"
#include "audio/framework/tests/ControlFixture.h"

namespace {

using audio::CAboutBox;
using audio::CNumberEdit;
using audio::testing::ControlTest;
using audio::testing::Rgb;
using vstgui::CPoint;
using vstgui::CRect;
using vstgui::kControl;
using vstgui::kLButton;
using vstgui::kShift;

// Fixture for number fields with the range -60..0. The field deals in two scales: the plain value
// within that range and the normalised value 0..1 that getValue returns and the listener hears.
// The frame holds the fields that make() creates, and a style of 0 leaves dragging off.
class NumberEdit : public ControlTest {
protected:
    CNumberEdit* make(int32_t style = 0) {
        auto* edit = new CNumberEdit({0, 0, 60, 20}, &log, 5, nullptr, style);
        edit->setMin(-60);
        edit->setMax(0);
        frame.addView(edit);
        return edit;
    }
};

TEST_F(NumberEdit, TypedCommaCountsAsDecimalPoint) {
    CNumberEdit* edit = make();
    edit->takeFocus();
    ASSERT_TRUE(edit->isEditing());
    edit->typeText("-12,5");
    // Losing the focus is what takes over the typed text: it is parsed, stored and told to the
    // listener once. The value is (-12.5 + 60) / 60 = 0.791667.
    edit->looseFocus();
    EXPECT_FLOAT_EQ(edit->getPlainValue(), -12.5f);
    EXPECT_NEAR(edit->getValue(), 0.791667f, 1e-6);
    EXPECT_STREQ(edit->getText(), "-12.5") << "typed text is rewritten with one decimal";
    EXPECT_EQ(log.values.size(), 1u);
    EXPECT_NEAR(log.values[0], 0.791667f, 1e-6);
}

// Text that does not start with a number counts as 0, and text after the number, such as " dB", is
// ignored. The clamp comes after the parsing, so -80 becomes -60 and 15 becomes 0.
TEST_F(NumberEdit, ParsingClampsAndFallsBackToZero) {
    CNumberEdit* edit = make();
    struct Row {
        const char* text;
        float plain;
    };
    for (const Row row : {Row{"-12.5", -12.5f}, Row{"-80", -60}, Row{"15", 0}, Row{"abc", 0}, Row{"", 0},
                          Row{"-3,25 dB", -3.25f}}) {
        edit->setText(row.text);
        EXPECT_FLOAT_EQ(edit->getPlainValue(), row.plain) << row.text;
    }
}

TEST_F(NumberEdit, TextComesFromTheCallbacksOrTwoDecimals) {
    CNumberEdit* edit = make();
    edit->setValue(0.5f);
    EXPECT_STREQ(edit->getText(), "-30.00");
    edit->setValue(1.5f);
    EXPECT_STREQ(edit->getText(), "0.00") << "clamped to the maximum";
    // A lambda can be passed as a plain function pointer only if it captures nothing, so the
    // variable it writes to has to be static.
    static void* seenData = nullptr;
    edit->setValueToText(
        [](float value, char* text, void* data) {
            seenData = data;
            std::snprintf(text, 256, "%.0f dB", double(value));
        },
        &seenData);
    // The callback is handed the plain value, not the normalised one: 0.25 of the way from -60 to
    // 0 is -45.
    edit->setValue(0.25f);
    EXPECT_STREQ(edit->getText(), "-45 dB");
    EXPECT_EQ(seenData, &seenData);
    edit->setValueToTextSimple(
        [](float value, char* text) { std::snprintf(text, 256, "[%g]", double(value)); });
    // The callback with data is still set at this point, so the text in brackets shows which of
    // the two wins. The plain -6 is stored as 54 / 60 = 0.9.
    edit->setPlainValue(-6);
    EXPECT_STREQ(edit->getText(), "[-6]") << "the simple callback first";
    EXPECT_NEAR(edit->vstgui::CControl::getValue(), 0.9f, 1e-6);
}

// Ten pixels change the value by 0.1, so the whole range takes 100 pixels; with Shift the same way
// gives 0.015. Up is the direction of falling y, from 10 to 0.
TEST_F(NumberEdit, DragTenPixelsUp) {
    struct Row {
        int32_t modifiers;
        float change;
    };
    for (const Row row : {Row{0, 0.1f}, Row{kShift, 0.015f}}) {
        CNumberEdit* edit = make(audio::kNumberEditDrag);
        edit->setValue(0.5f);
        int32_t cursorWhileDragging = -1;
        // The cursor is changed just for the time of the drag, so it has to be read from inside
        // it. The idle hook runs while the button is held; the start value -1 would remain if it
        // did not run.
        frame.setIdleHook([&] { cursorWhileDragging = frame.getCursor(); });
        CPoint where{10, 10};
        vstgui::SetMouseScriptForTesting({{{10, 0}, kLButton | row.modifiers}});
        // The log is shared by both rounds, and the count of 2 below is meant for this round
        // alone.
        log.values.clear();
        edit->mouse(&screen, where, kLButton | row.modifiers);
        EXPECT_NEAR(edit->getValue(), 0.5f + row.change, 1e-3) << row.modifiers;
        EXPECT_TRUE(edit->wasDragged());
        EXPECT_FALSE(edit->isEditing()) << "a drag opens no editor";
        EXPECT_EQ(cursorWhileDragging, vstgui::kCursorVSize);
        EXPECT_EQ(frame.getCursor(), vstgui::kCursorDefault) << "restored";
        EXPECT_EQ(log.values.size(), 2u) << "the move, then once more after release";
        frame.removeView(edit);
    }
}

// dragStep is called directly, without a mouse script. With Control the distance does not matter
// and the default of 0.25 is set. With Shift and Alt together the full step applies, 0.25 + 0.1 =
// 0.35, where the fine step would give 0.265.
TEST_F(NumberEdit, DragStepsWithControlRestoreTheDefault) {
    CNumberEdit* edit = make(audio::kNumberEditDrag);
    edit->setDefaultValue(0.25f);
    edit->setValue(0.5f);
    edit->dragStep(0, 10, kLButton | kControl);
    EXPECT_NEAR(edit->getValue(), 0.25f, 1e-3);
    // Shift with another modifier is not the fine step.
    edit->dragStep(0, 10, kLButton | kShift | vstgui::kAlt);
    EXPECT_NEAR(edit->getValue(), 0.35f, 1e-3);
    // A Control click sets the default and opens no editor.
    edit->setValue(0.5f);
    CPoint where{10, 10};
    edit->mouse(&screen, where, kLButton | kControl);
    EXPECT_NEAR(edit->getValue(), 0.25f, 1e-3);
    EXPECT_FALSE(edit->isEditing());
}

// A field reacts to a click either by dragging or by opening its editor. The scripted move would
// add 0.1 if it were taken as a drag, so an unchanged 0.5 together with an open editor shows which
// way was taken.
TEST_F(NumberEdit, WithoutTheDragBitAClickOpensTheEditor) {
    CNumberEdit* edit = make();
    edit->setValue(0.5f);
    CPoint where{10, 10};
    vstgui::SetMouseScriptForTesting({{{10, 0}, kLButton}});
    edit->mouse(&screen, where, kLButton);
    EXPECT_TRUE(edit->isEditing());
    EXPECT_NEAR(edit->getValue(), 0.5f, 1e-6);
    // While another view is modal, the drag bit does not drag either.
    CNumberEdit* dragging = make(audio::kNumberEditDrag);
    dragging->setValue(0.5f);
    CNumberEdit* modal = make();
    // The modal view is a different field from the one clicked, and that is what turns the drag
    // off here.
    frame.setModalView(modal);
    where = {10, 10};
    vstgui::SetMouseScriptForTesting({{{10, 0}, kLButton}});
    dragging->mouse(&screen, where, kLButton);
    EXPECT_NEAR(dragging->getValue(), 0.5f, 1e-6);
    EXPECT_TRUE(dragging->isEditing());
}

// The rows are in an order that matters: the last one leaves size 13 and font 7, and the checks
// after the loop build on both. A size of 0 changes nothing, while 15 is kept as the size although
// no font matches it.
TEST_F(NumberEdit, FontSizeTakesTheLastFontOfThatNominalSize) {
    CNumberEdit* edit = make();
    EXPECT_EQ(edit->getFontSize(), 10);
    struct Row {
        int32_t size;
        int32_t font;
    };
    for (const Row row :
         {Row{12, 3}, Row{18, 1}, Row{14, 2}, Row{11, 4}, Row{10, 5}, Row{9, 6}, Row{13, 7}}) {
        edit->setFontSize(row.size);
        EXPECT_EQ(edit->getFont(), row.font) << row.size;
        EXPECT_EQ(edit->getFontSize(), row.size);
    }
    edit->setFontSize(0);
    EXPECT_EQ(edit->getFontSize(), 13) << "sizes of 0 or below are not kept";
    edit->setFontSize(15);
    EXPECT_EQ(edit->getFont(), 7) << "no font of that size: the font stays";
    EXPECT_EQ(edit->getFontSize(), 15);
}

// Fixture for the about box, which draws nothing until its value is set to something other than 0.
class AboutBox : public ControlTest {};

TEST_F(AboutBox, DrawsBitmapThenLegalThenVersion) {
    vstgui::CBitmap* bitmap = Filled(120, 80, Rgb(0, 0, 90));
    auto* about = new CAboutBox({0, 0, 160, 140}, nullptr, 9, bitmap, CRect{10, 10, 130, 90});
    bitmap->forget();
    frame.addView(about);
    // Both lines in one rectangle: the version line is drawn last, over the legal one.
    const CRect line{20, 40, 120, 60};
    about->setLegalLine("MMMM", line, vstgui::CColor{255, 0, 0, 255}, vstgui::kCenterText);
    about->setVersionLine("MMMM", line, vstgui::CColor{0, 255, 0, 255}, vstgui::kCenterText);
    about->draw(&screen);
    EXPECT_EQ(pixel(15, 15), 0u) << "nothing while the value is 0";
    about->setValue(1);
    about->draw(&screen);
    EXPECT_EQ(pixel(15, 15), Rgb(0, 0, 90));
    EXPECT_EQ(pixel(9, 9), 0u);
    EXPECT_EQ(screen.getFont(), vstgui::kNormalFont);
    EXPECT_EQ(screen.getFontSize(), 10);
    // Pixels of the full colour are counted; those blended with the background at the edges of the
    // letters match neither colour.
    int green = 0, red = 0;
    for (int32_t y = line.top; y < line.bottom; ++y)
        for (int32_t x = line.left; x < line.right; ++x) {
            if (pixel(x, y) == Rgb(0, 255, 0)) ++green;
            if (pixel(x, y) == Rgb(255, 0, 0)) ++red;
        }
    EXPECT_GT(green, 20) << "the text is drawn";
    EXPECT_EQ(red, 0) << "the version line covers the legal line";
}

TEST_F(AboutBox, VersionTextHasTheInkOfItsFontAtSize10) {
    // ImageMagick draws the same line in the face fontconfig gives the normal font at 10 pixels per em;
    // the ink of ours must match its size within a pixel or two (rendering details may differ).
    auto* about = new CAboutBox({0, 0, 160, 140}, nullptr, 9, nullptr, CRect{0, 0, 160, 140});
    frame.addView(about);
    about->setVersionLine("Version: 1.2.3", CRect{0, 0, 160, 40}, vstgui::CColor{255, 255, 255, 255},
                          vstgui::kLeftText);
    about->setValue(1);
    about->draw(&screen);
    // The bounds start inverted, so the first inked pixel sets all four. If nothing was drawn,
    // right stays at -1, below left, and the check after the loop stops the test.
    int32_t left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x)
            if (pixel(x, y) != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "the text is drawn";
    // The font's name is first resolved to a file, so that both pictures use the same face.
    std::string face =
        Run("/usr/bin/fc-match -f '%{file}' '" + std::string(vstgui::FontFace(vstgui::kNormalFont)) + "'");
    ASSERT_FALSE(face.empty());
    // At a density of 72 one point is one pixel, so 10 points match the 10 pixels of the control.
    // Trimming cuts the white border off, and the printed width and height are those of the ink
    // alone.
    const std::string geometry =
        Run("/usr/bin/convert -size 300x40 xc:white -font '" + face +
            "' -density 72 -pointsize 10 -fill black -annotate +5+25 'Version: 1.2.3' "
            "-trim -format '%w %h' info:");
    int width = 0, height = 0;
    ASSERT_EQ(std::sscanf(geometry.c_str(), "%d %d", &width, &height), 2) << geometry;
    // Left and right are both inked columns, so the width is their difference plus 1; the same
    // goes for the height.
    EXPECT_NEAR(right - left + 1, width, 2) << geometry;
    EXPECT_NEAR(bottom - top + 1, height, 1) << geometry;
}

// The 300 characters must be cut and still be ended by a zero, or strlen would run on past the
// text. A shorter line is kept whole.
TEST_F(AboutBox, LongLinesAreCutTo127Characters) {
    CAboutBox about({0, 0, 10, 10}, nullptr, 9, nullptr, CRect{0, 0, 10, 10});
    const std::string longText(300, 'x');
    about.setLegalLine(longText.c_str(), {}, {}, 0);
    EXPECT_EQ(std::strlen(about.legalLine().text), 127u);
    about.setVersionLine("Version: 1.2.3", {}, {}, 0);
    EXPECT_STREQ(about.versionLine().text, "Version: 1.2.3");
    EXPECT_TRUE(about.versionLine().present);
}

} // namespace
