// The bitmap buttons driven by the scripted mouse, and the native button through the frame's window.
#include "audio/framework/Buttons.h"

#include "audio/framework/PluginEditor.h"
#include "audio/framework/tests/ControlFixture.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/win32-ui/Monitors.h"

namespace {

using audio::CTriBitmapButton;
using audio::CTwoBitmapButton;
using audio::CTwoBitmapKickButton;
using audio::CWinButton;
using audio::testing::ControlTest;
using audio::testing::Rgb;
using vstgui::CPoint;
using vstgui::CRect;
using vstgui::kLButton;

// The colours differ from each other and from the empty screen's 0, so a single pixel tells which
// image was drawn, or that none was.
constexpr uint32_t kOff = Rgb(10, 20, 30), kOffShifted = Rgb(40, 50, 60), kOn = Rgb(200, 210, 220);

class TwoBitmapButton : public ControlTest {
protected:
    // The off bitmap is two halves: the button shows the right one through its off offset.
    template <typename Button> Button* make(vstgui::CBitmap* on) {
        auto* off = new vstgui::CBitmap(40, 20);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 40; ++x) off->pixels()[y * 40 + x] = x < 20 ? kOff : kOffShifted;
        auto* button = new Button(CRect{0, 0, 20, 20}, &log, 3, off, on, CPoint{20, 0});
        // This drops the test's own reference, and the button goes on using the bitmap. The on
        // bitmap stays the caller's to release, which is why the tests call forget on it after
        // make.
        off->forget();
        frame.addView(button);
        return button;
    }
};

TEST_F(TwoBitmapButton, TogglesOnTheIntegerPart) {
    vstgui::CBitmap* on = Filled(20, 20, kOn);
    auto* button = make<CTwoBitmapButton>(on);
    on->forget();
    button->draw(&screen);
    EXPECT_EQ(pixel(0, 0), kOffShifted) << "off image from its offset";
    CPoint where{5, 5};
    button->mouse(&screen, where, kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 1);
    EXPECT_EQ(pixel(0, 0), kOn);
    struct Row {
        float before;
        float after;
    };
    // The value is cut towards zero before it is judged: 0.4 and -0.5 both count as 0 and switch
    // on, while 1, 1.7 and 2 count as on and go to 0.
    for (const Row row : {Row{1, 0}, Row{1.7f, 0}, Row{0.4f, 1}, Row{-0.5f, 1}, Row{2, 0}}) {
        button->setValue(row.before);
        button->mouse(&screen, where, kLButton);
        EXPECT_FLOAT_EQ(button->getValue(), row.after) << row.before;
    }
    // One report came from the first click and five from the table. The setValue calls add none,
    // so only the mouse tells the listener.
    EXPECT_EQ(log.values.size(), 6u);
    button->mouse(&screen, where, vstgui::kRButton);
    EXPECT_EQ(log.values.size(), 6u) << "left button only";
    button->setMouseEnabled(false);
    button->mouse(&screen, where, kLButton);
    EXPECT_EQ(log.values.size(), 6u) << "mouse input off (the LED kind)";
}

TEST_F(TwoBitmapButton, MissingBitmapDrawsNothing) {
    auto* button = make<CTwoBitmapButton>(nullptr);
    // The off bitmap is there and the value is still 0, yet nothing appears: one missing image of
    // the pair is enough to stop the drawing.
    button->draw(&screen);
    EXPECT_EQ(pixel(0, 0), 0u);
    // A bitmap missing from the module's resources is a bitmap that is not loaded.
    auto* missing = new vstgui::CBitmap(nullptr, 65000);
    EXPECT_FALSE(missing->isLoaded());
    auto* other = make<CTwoBitmapButton>(missing);
    missing->forget();
    // The value 1 selects the image that could not be loaded. Here the pointer is not null, so the
    // button has to go by whether the bitmap is loaded.
    other->setValue(1);
    other->draw(&screen);
    EXPECT_EQ(pixel(0, 0), 0u);
}

TEST_F(TwoBitmapButton, KickButtonDraggedOutReportsOnOldThenZero) {
    vstgui::CBitmap* on = Filled(20, 20, kOn);
    auto* button = make<CTwoBitmapKickButton>(on);
    on->forget();
    CPoint where{5, 5};
    // The button is held through three positions and counts as released when the script runs out.
    // Pressing inside reports 1, leaving reports the old value 0, and the third position, still
    // outside, reports nothing new. The last 0 comes after end-edit, so a listener must expect a
    // value outside the begin and end pair.
    vstgui::SetMouseScriptForTesting({{{5, 5}, kLButton}, {{50, 5}, kLButton}, {{60, 5}, kLButton}});
    button->mouse(&screen, where, kLButton);
    EXPECT_EQ(log.values, (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin 3", "value", "value", "end 3", "value"}));
    EXPECT_FLOAT_EQ(button->getValue(), 0);
    EXPECT_EQ(frame.idleCount(), 3);
}

TEST_F(TwoBitmapButton, KickButtonAlreadyReleasedToggles) {
    vstgui::CBitmap* on = Filled(20, 20, kOn);
    auto* button = make<CTwoBitmapKickButton>(on);
    on->forget();
    CPoint where{5, 5};
    // With no script there is no held button to follow, so the click is handled as a single change
    // to 1 and no return to 0 follows.
    button->mouse(&screen, where, kLButton); // the input state has every button up
    EXPECT_EQ(log.values, (std::vector<float>{1}));
    EXPECT_FLOAT_EQ(button->getValue(), 1);
}

class TriBitmapButton : public ControlTest {
protected:
    static constexpr uint32_t kOffHover = Rgb(1, 2, 3), kOnColour = Rgb(100, 0, 0), kOnHover = Rgb(0, 100, 0);
    CTriBitmapButton* make(int32_t mode = audio::kDrawPlain, uint8_t alpha = 255,
                           uint32_t onColour = kOnColour) {
        // The order is off, off hovered, on, on hovered, the same as the constructor's arguments.
        // The references taken here are dropped once the button has been built.
        vstgui::CBitmap* bitmaps[4] = {Filled(20, 20, kOff), Filled(20, 20, kOffHover),
                                       Filled(20, 20, onColour), Filled(20, 20, kOnHover)};
        auto* button = new CTriBitmapButton({0, 0, 20, 20}, &log, 4, bitmaps[0], bitmaps[1], bitmaps[2],
                                            bitmaps[3], mode, alpha);
        for (vstgui::CBitmap* b : bitmaps) b->forget();
        frame.addView(button);
        return button;
    }
    static uint32_t face() {
        // The system colour has red in its lowest byte, while the screen's pixels have it in the
        // third, so the bytes are swapped before the two are compared.
        const uint32_t c = win32::GetSysColor(win32::kColorBtnFace);
        return Rgb(uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16));
    }
};

TEST_F(TriBitmapButton, ReleasedOutsideKeepsItsValueAndTellsNothing) {
    CTriBitmapButton* button = make();
    CPoint where{5, 5};
    // The last position before the release decides. The press starts inside and ends at x = 40,
    // beyond the 20 wide button, so begin and end are logged with no value between them. The
    // second script goes the other way and switches the button on.
    vstgui::SetMouseScriptForTesting({{{5, 5}, kLButton}, {{40, 5}, kLButton}});
    button->mouse(&screen, where, kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 0);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"begin 4", "end 4"}));
    EXPECT_EQ(pixel(0, 0), kOff);
    EXPECT_FALSE(button->isPressed());
    // Released inside: on, and told once.
    where = {5, 5};
    vstgui::SetMouseScriptForTesting({{{40, 5}, kLButton}, {{6, 6}, kLButton}});
    button->mouse(&screen, where, kLButton);
    EXPECT_FLOAT_EQ(button->getValue(), 1);
    EXPECT_EQ(log.values, (std::vector<float>{1}));
    EXPECT_EQ(pixel(0, 0), kOnColour);
}

TEST_F(TriBitmapButton, HoverImagesOnlyWhileNotPressed) {
    CTriBitmapButton* button = make();
    button->setHover(true);
    // Setting the hover state only marks the button as needing a redraw; the new image appears
    // with the next draw.
    EXPECT_TRUE(button->isDirty());
    button->draw(&screen);
    EXPECT_EQ(pixel(0, 0), kOffHover);
    // While held, the pressed button shows its on image, not the on-hover one.
    uint32_t whileHeld = 0;
    // The hook runs inside the mouse call, while the script still holds the button down, and is
    // the only chance to see the pressed picture. The value is still 0 when the press begins, so
    // the on image comes from the pressed state.
    frame.setIdleHook([&] { whileHeld = pixel(0, 0); });
    CPoint where{5, 5};
    vstgui::SetMouseScriptForTesting({{{5, 5}, kLButton}});
    button->mouse(&screen, where, kLButton);
    EXPECT_EQ(whileHeld, kOnColour);
    EXPECT_EQ(pixel(0, 0), kOnHover) << "released: hovered again";
    button->setHover(false);
    button->draw(&screen);
    EXPECT_EQ(pixel(0, 0), kOnColour);
}

TEST_F(TriBitmapButton, DrawModes) {
    // The on bitmap in the transparent colour shows the button face through mode 1.
    const uint32_t magenta = Rgb(255, 0, 255);
    struct Row {
        int32_t mode;
        uint8_t alpha;
        uint32_t colour;
        uint32_t expected;
    };
    const uint32_t f = face();
    // One colour channel of the bitmap laid over the button face at alpha 128, with 127 added so
    // that the division by 255 rounds to the nearest. Were the face's channel 200, the bitmap's
    // 100 would give (12800 + 25400 + 127) / 255 = 150. The result is shifted back, so the three
    // channels can be joined with or.
    const auto mix = [&](int shift) {
        const uint32_t a = (f >> shift) & 0xFF, b = (Rgb(200, 100, 0) >> shift) & 0xFF;
        return ((b * 128 + a * 127 + 127) / 255) << shift;
    };
    for (const Row row :
         {Row{audio::kDrawPlain, 255, magenta, magenta}, Row{audio::kDrawTransparent, 255, magenta, f},
          Row{audio::kDrawAlpha, 128, Rgb(200, 100, 0), mix(16) | mix(8) | mix(0)}, Row{3, 255, kOnColour, f},
          Row{-1, 255, kOnColour, f}}) {
        CTriBitmapButton* button = make(row.mode, row.alpha, row.colour);
        // The row's colour is in the on bitmap, so the button must be on to show it. The modes 3
        // and -1 match no way of drawing and leave just the button face.
        button->setValue(1);
        button->draw(&screen);
        EXPECT_EQ(pixel(10, 10), row.expected) << row.mode;
        frame.removeView(button);
    }
}

// An editor whose frame has a window, and which logs what its buttons tell it.
struct ButtonEditor : audio::CPluginEditor {
    explicit ButtonEditor() : CPluginEditor(nullptr, nullptr) {
        frame = new vstgui::CFrame({0, 0, 200, 100}, 0, this);
    }
    ~ButtonEditor() override {
        frame->forget();
        // The base destructor runs after this one, so the pointer is cleared to keep it from
        // meeting a frame that has already been released.
        frame = nullptr;
    }
    void valueChanged(vstgui::CDrawContext*, vstgui::CControl* control) override {
        values.push_back(control->getValue());
    }
    std::vector<float> values;
};

class WinButton : public ControlTest {
protected:
    // The tag also serves as the native control's identifier, which is how a command sent to the
    // frame's window finds its button.
    CWinButton* make(int32_t kind, int32_t tag = 12) {
        auto* button = new CWinButton({10, 10, 90, 30}, &editor, tag, "Learn", kind);
        editor.getFrame()->addView(button);
        return button;
    }
    ButtonEditor editor;
};

TEST_F(WinButton, KindsShowTheirState) {
    struct Row {
        int32_t kind;
        uint32_t style;
        win32::LResult shown; // BM_GETSTATE after drawing the value 1
    };
    // The kick button has the push button's native style but does not stay down: drawing it with
    // the value 1 leaves its state at 0, where the plain push button shows as pushed.
    for (const Row row : {Row{audio::kWinPushButton, win32::kBsPushButton, win32::kBstPushed},
                          Row{audio::kWinCheckBox, win32::kBsCheckBox, win32::kBstChecked},
                          Row{audio::kWinRadioButton, win32::kBsRadioButton, win32::kBstChecked},
                          Row{audio::kWinKickButton, win32::kBsPushButton, 0}}) {
        CWinButton* button = make(row.kind);
        ASSERT_NE(button->window(), 0u);
        const auto style = uint32_t(win32::GetWindowLongPtrA(button->window(), win32::kGwlStyle));
        // The low four bits of the style hold the kind of button; the bits above them carry window
        // flags such as the child flag checked next.
        EXPECT_EQ(style & 0x0F, row.style) << row.kind;
        EXPECT_NE(style & win32::kWsChild, 0u);
        EXPECT_EQ(win32::GetParent(button->window()), editor.getFrame()->getSystemWindow());
        EXPECT_EQ(win32::GetDlgCtrlID(button->window()), 12);
        button->setValue(1);
        button->draw(&screen);
        EXPECT_EQ(win32::SendMessageA(button->window(), win32::kBmGetState, 0, 0), row.shown) << row.kind;
        // The rows share one identifier, so the button is taken out before the next one is made.
        editor.getFrame()->removeView(button);
    }
}

TEST_F(WinButton, CheckBoxClicksReportOneZeroOne) {
    CWinButton* button = make(audio::kWinCheckBox);
    for (int click = 0; click < 3; ++click) {
        // The focus is given anew in each round because the click before took it away. Without
        // this, the check after the second and third click would pass with nothing to show.
        win32::SetFocus(button->window());
        win32::SendMessageA(button->window(), win32::kBmClick, 0, 0);
        EXPECT_EQ(win32::GetFocus(), 0u) << "the focus is taken from the button";
    }
    EXPECT_EQ(editor.values, (std::vector<float>{1, 0, 1}));
    EXPECT_EQ(win32::SendMessageA(button->window(), win32::kBmGetCheck, 0, 0), win32::kBstChecked);
    EXPECT_TRUE(editor.getFrame()->isDirty());
}

TEST_F(WinButton, CommandsForOthersAreIgnored) {
    CWinButton* button = make(audio::kWinPushButton, 12);
    const win32::Hwnd frameWindow = editor.getFrame()->getSystemWindow();
    // Another control's identifier, then this one's with a notification other than a click.
    win32::SendMessageA(frameWindow, win32::kWmCommand, 13, 0);
    // The low word of the command holds the identifier and the high word the notification, so this
    // is button 12 with notification 5. The plain 12 sent further down has notification 0, a
    // click, and is accepted although it names no control window.
    win32::SendMessageA(frameWindow, win32::kWmCommand, 12 | (5u << 16), 0);
    EXPECT_TRUE(editor.values.empty());
    EXPECT_FLOAT_EQ(button->getValue(), 0);
    win32::SendMessageA(frameWindow, win32::kWmCommand, 12, 0);
    EXPECT_EQ(editor.values, (std::vector<float>{1}));
}

TEST_F(WinButton, FontShowAndEnable) {
    CWinButton* button = make(audio::kWinKickButton);
    button->setFont("DejaVu Sans", 16, 0);
    const auto font =
        reinterpret_cast<gdi::HFONT>(win32::SendMessageA(button->window(), win32::kWmGetFont, 0, 0));
    ASSERT_NE(font, nullptr);
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    // The metrics and the face name are read from whatever font the device context has selected,
    // so the button's font has to be selected first. The font is not deleted here, because the
    // button's window still uses it.
    gdi::SelectObject(dc, font);
    gdi::TextMetricA metrics;
    ASSERT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
    EXPECT_EQ(metrics.weight, 400);
    char face[32] = {};
    gdi::GetTextFaceA(dc, sizeof face, face);
    EXPECT_STREQ(face, "DejaVu Sans");
    gdi::DeleteDC(dc);
    button->setEnabled(false);
    EXPECT_FALSE(win32::IsWindowEnabled(button->window()));
    button->setEnabled(true);
    EXPECT_TRUE(win32::IsWindowEnabled(button->window()));
    EXPECT_TRUE(win32::IsWindowVisible(button->window()));
    // Taking the view out releases the frame's reference. This extra one keeps the button alive so
    // that its window can still be asked about, and the forget at the end balances it.
    button->remember();
    editor.getFrame()->removeView(button);
    EXPECT_FALSE(win32::IsWindowVisible(button->window())) << "hidden when removed";
    button->forget();
}

TEST_F(WinButton, WithoutAFrameThereIsNoWindow) {
    audio::CPluginEditor closed(nullptr, nullptr);
    // The button lives on the stack and is added to no frame, so no reference count may free it.
    // Having no window, it must still take a draw and answer a click command with 0.
    CWinButton button({0, 0, 10, 10}, &closed, 1, "x", audio::kWinCheckBox);
    EXPECT_EQ(button.window(), 0u);
    button.draw(&screen);
    EXPECT_EQ(button.notifyCommand(1, 0), 0);
}

} // namespace
