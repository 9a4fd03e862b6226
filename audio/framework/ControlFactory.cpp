// The editor's control factory: one control per skin record, chosen by the record's type name
// (letter case ignored), sized from its bitmaps, with the record's fonts, colours and styles.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/framework/AboutBox.h"
#include "audio/framework/Buttons.h"
#include "audio/framework/FrameworkVariant.h"
#include "audio/framework/LogKnob.h"
#include "audio/framework/Meters.h"
#include "audio/framework/NumberEdit.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEditor.h"
#include "outside/vstgui/TextEdit.h"
#include "outside/vstgui/Views.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/DebuggerOutput.h"

namespace audio {

namespace {

enum class Kind {
    Knob,
    LogKnob,
    Button,
    WinButton,
    RollOver,
    OldButton,
    Led,
    OldKick,
    Kick,
    Display,
    Edit,
    TextEdit,
    OptionMenu,
    HSlider,
    VSlider,
    About,
    LedMeter,
    AnalogMeter,
    Movie,
    Animation,
    AnimKnob,
    LogAnimKnob,
    User,
    Container,
};

struct TypeRow {
    const char* name;
    Kind kind;
    int32_t variant; // the native button's kind
};

constexpr TypeRow kTypes[] = {
    {"dial", Kind::Knob, 0},
    {"knob", Kind::Knob, 0},
    {"knob_log", Kind::LogKnob, 0},
    {"button", Kind::Button, 0},
    {"WinButton", Kind::WinButton, kWinPushButton},
    {"WinKickButton", Kind::WinButton, kWinKickButton},
    {"WinCheckBox", Kind::WinButton, kWinCheckBox},
    {"WinRadioButton", Kind::WinButton, kWinRadioButton},
    {"RollOverButton", Kind::RollOver, 0},
    {"button_old", Kind::OldButton, 0},
    {"LED", Kind::Led, 0},
    {"kickButton_old", Kind::OldKick, 0},
    {"kickbutton", Kind::Kick, 0},
    {"display", Kind::Display, 0},
    {"edit", Kind::Edit, 0},
    {"textEdit", Kind::TextEdit, 0},
    {"OptionMenu", Kind::OptionMenu, 0},
    {"HorizontalSlider", Kind::HSlider, 0},
    {"HSlider", Kind::HSlider, 0},
    {"VerticalSlider", Kind::VSlider, 0},
    {"VSlider", Kind::VSlider, 0},
    {"AboutBox", Kind::About, 0},
    {"MeterLED", Kind::LedMeter, 0},
    {"MeterAnalog", Kind::AnalogMeter, 0},
    {"MovieBitmap", Kind::Movie, 0},
    {"Animation", Kind::Animation, 0},
    {"AnimKnob", Kind::AnimKnob, 0},
    {"AnimKnob_Log", Kind::LogAnimKnob, 0},
    {"User", Kind::User, 0},
    {"Container", Kind::Container, 0},
};

const TypeRow* findType(const char* name) {
    for (const TypeRow& row : kTypes)
        if (strcasecmp(row.name, name) == 0) return &row;
    return nullptr;
}

void warn(const char* text, const char* caption) {
    win32::MessageBoxA(0, text, caption, win32::kMbSystemModal);
}

// "%d,%d,%d,%d" (red, green, blue, fourth byte), each kept to 0..255; empty or unreadable: fallback.
vstgui::CColor parseColour(const char* text, const vstgui::CColor& fallback) {
    int parts[4] = {0, 0, 0, 0};
    if (text[0] == 0 || std::sscanf(text, "%d,%d,%d,%d", &parts[0], &parts[1], &parts[2], &parts[3]) < 3)
        return fallback;
    auto byte = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return {byte(parts[0]), byte(parts[1]), byte(parts[2]), byte(parts[3])};
}

// Pictures in a stacked bitmap of the control's height; at least one.
int32_t pictureCount(const vstgui::CBitmap* bitmap, int32_t controlHeight) {
    if (bitmap == nullptr || controlHeight <= 0) return 1;
    return std::max(bitmap->getHeight() / controlHeight, 1);
}

void formatThrough(float value, char* text, void* control) {
    auto* c = static_cast<vstgui::CControl*>(control);
    if (auto* editor = dynamic_cast<CPluginEditor*>(c->getListener()))
        editor->formatValue(value, text, c->getTag());
}

} // namespace

int32_t SkinFontIndex(int32_t size) {
    constexpr int32_t kSizes[] = {12, 18, 14, 12, 11, 10, 9, 13};
    if (size > 0)
        for (int32_t i = 0; i < 8; ++i)
            if (kSizes[i] == size) return i;
    if (size == -10) return 8;
    if (size == -9) return 9;
    if (size == -11 && CurrentFrameworkVariant().fontCodeMinus11) return 10;
    return 5;
}

bool CPluginEditor::createControls(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                                   int32_t parameter, vstgui::CBitmap* background, vstgui::CBitmap* handle) {
    ControlRecord& r = records_[static_cast<size_t>(index)];
    const TypeRow* type = findType(r.type);
    if (type == nullptr) {
        warn("No standard control found", r.type);
        return false;
    }
    if (type->kind == Kind::User) return false;
    // Positions and sizes from the skin are kept to what a window can hold.
    constexpr int32_t kLimit = 32767;
    x = std::clamp(x, -kLimit, kLimit);
    y = std::clamp(y, -kLimit, kLimit);
    width = std::clamp(width, -1, kLimit);
    height = std::clamp(height, -1, kLimit);
    const int32_t givenHeight = height;
    if (width == -1)
        width = background != nullptr ? background->getWidth() : handle != nullptr ? handle->getWidth() : -1;
    if (height == -1)
        height = background != nullptr ? background->getHeight()
                 : handle != nullptr   ? handle->getHeight()
                                       : -1;
    if (width == -1 || height == -1) {
        warn("BackgroundBitmap Invalid", r.name);
        width = std::max(width, 0);
        height = std::max(height, 0);
    }
    vstgui::CRect size{x, y, x + width, y + height};
    if (type->kind == Kind::Container) {
        if (r.container < 0 || r.container >= kMaxContainers) {
            win32::OutputDebugStringA("Skin: a container beyond the editor's 64 is ignored\n");
            return false;
        }
        auto* box = new vstgui::CViewContainer(size);
        frame->addView(box);
        containers_[r.container] = box;
        return false;
    }

    vstgui::CBitmap* window = bank_.bitmap(backgroundId_);
    // Knobs, buttons and sliders: their own background (drawn transparent) or the window's under them.
    vstgui::CBitmap* under = background != nullptr ? background : window;
    const vstgui::CPoint offset = background != nullptr ? vstgui::CPoint{} : vstgui::CPoint{x, y};
    const bool ownBackground = background != nullptr;
    const vstgui::CColor textColour = parseColour(r.textColour, defaultText_);
    const vstgui::CColor backColour = parseColour(r.backgroundColour, defaultBack_);
    const bool systemBack = std::strcmp(r.backgroundColour, "SystemColorBack") == 0;
    const int32_t font = SkinFontIndex(r.fontSize);
    const float base = r.logBase > 0 ? r.logBase : 2.0f;
    bool defaultValue = false;
    vstgui::CControl* made = nullptr;
    auto stackedHeight = [&](vstgui::CBitmap* bitmap) {
        return givenHeight == -1 && bitmap != nullptr ? bitmap->getHeight() / 2 : givenHeight;
    };

    switch (type->kind) {
    case Kind::Knob:
        made = new vstgui::CKnob(size, this, index, under, handle, offset);
        defaultValue = true;
        break;
    case Kind::LogKnob:
        made = new CLogKnob(size, this, index, under, handle, offset, base);
        defaultValue = true;
        break;
    case Kind::Button:
    case Kind::Led:
    case Kind::Kick:
        if (handle == nullptr) warn("Button has no handle bitmap", r.name);
        if (type->kind == Kind::Kick)
            made = new CTwoBitmapKickButton(size, this, index, under, handle, offset);
        else
            made = new CTwoBitmapButton(size, this, index, under, handle, offset);
        if (type->kind == Kind::Led) {
            made->setMouseEnabled(false);
            r.followsParameter = true;
        }
        break;
    case Kind::WinButton: {
        auto* button = new CWinButton(size, this, index, r.buttonText, type->variant);
        button->setFont("Tahoma", 12, 0);
        made = button;
        break;
    }
    case Kind::RollOver: {
        if (r.handleOver == -1 || bank_.bitmap(r.handleOver) == nullptr)
            warn("Button has no handleOver bitmap", r.name);
        if (r.backgroundOver == -1 || bank_.bitmap(r.backgroundOver) == nullptr)
            warn("Button has no backgroundOver bitmap", r.name);
        if (handle == nullptr) warn("Button has no handle bitmap", r.name);
        if (background == nullptr) warn("Button has no background bitmap", r.name);
        if (r.drawMode < 0 || r.drawMode > 2) r.drawMode = 0;
        if (!(r.alpha >= 0 && r.alpha <= 255)) r.alpha = 128;
        made =
            new CTriBitmapButton(size, this, index, handle, bank_.bitmap(r.handleOver), background,
                                 bank_.bitmap(r.backgroundOver), r.drawMode, static_cast<uint8_t>(r.alpha));
        break;
    }
    case Kind::OldButton:
    case Kind::OldKick: {
        vstgui::CBitmap* bitmap = background != nullptr ? background : handle;
        if (background == nullptr && type->kind == Kind::OldButton)
            warn("Button has no BackgroundBitmap", r.name);
        size.bottom = y + std::max(stackedHeight(bitmap), 0);
        if (type->kind == Kind::OldButton)
            made = new vstgui::COnOffButton(size, this, index, bitmap);
        else
            made = new vstgui::CKickButton(size, this, index, size.height(), bitmap);
        break;
    }
    case Kind::Display:
    case Kind::OptionMenu: {
        vstgui::CParamDisplay* display = nullptr;
        if (type->kind == Kind::Display)
            display = new vstgui::CParamDisplay(size, background, systemBack ? vstgui::kSystemColorStyle : 0);
        else
            display = new vstgui::COptionMenu(size, this, index, background,
                                              systemBack ? 0x4400 : vstgui::kCheckStyle);
        display->setFont(font);
        display->setFontColor(textColour);
        display->setBackColor(backColour);
        display->setStringConvert(&formatThrough, display);
        r.normalised = false;
        made = display;
        break;
    }
    case Kind::Edit: {
        int32_t style = systemBack ? vstgui::kSystemColorStyle : 0;
        if (extendedControls_) style |= kNumberEditDrag;
        auto* edit = new CNumberEdit(size, this, index, background, style);
        if (const ParameterRecord* p = parameters_ != nullptr ? parameters_->record(parameter) : nullptr) {
            edit->setMin(p->min);
            edit->setMax(p->max);
            const float steps = p->steps > 0 ? p->steps : 100.0f;
            edit->setIncrements(1.0f / steps, 0.1f / steps);
        }
        edit->setFontSize(r.fontSize);
        edit->setFontColor(textColour);
        edit->setBackColor(backColour);
        edit->setValueToText(&formatThrough, edit);
        defaultValue = true;
        made = edit;
        break;
    }
    case Kind::TextEdit: {
        auto* edit = new vstgui::CTextEdit(size, this, index, nullptr, background, 0);
        edit->setFont(font);
        edit->setFontColor(textColour);
        edit->setBackColor(backColour);
        made = edit;
        break;
    }
    case Kind::HSlider:
    case Kind::VSlider: {
        const int32_t handleWidth = handle != nullptr ? handle->getWidth() : 0;
        const int32_t handleHeight = handle != nullptr ? handle->getHeight() : 0;
        const bool right = strcasecmp(r.style, "right") == 0;
        const bool top = strcasecmp(r.style, "top") == 0;
        if (type->kind == Kind::HSlider)
            made = new vstgui::CHorizontalSlider(size, this, index, x, x + width - handleWidth, handle, under,
                                                 offset, right ? vstgui::kRight : vstgui::kLeft);
        else
            made = new vstgui::CVerticalSlider(size, this, index, y, y + height - handleHeight, handle, under,
                                               offset, top ? vstgui::kTop : vstgui::kBottom);
        defaultValue = true;
        break;
    }
    case Kind::About: {
        if (background == nullptr) warn("AboutBox has no Bitmap", r.name);
        const vstgui::CRect shown{0, 0, background != nullptr ? background->getWidth() : 0,
                                  background != nullptr ? background->getHeight() : 0};
        auto* about = new CAboutBox(size, this, index, background, shown);
        aboutBox_ = about;
        made = about;
        break;
    }
    case Kind::LedMeter: {
        if (background == nullptr) warn("MeterLED has no BackgroundBitmap", r.name);
        if (handle == nullptr) warn("MeterLED has no HandleBitmap", r.name);
        const bool horizontal = strcasecmp(r.style, "horizontal") == 0;
        const int32_t leds = background == nullptr ? 0
                             : horizontal          ? background->getWidth()
                                                   : background->getHeight();
        const int32_t style = horizontal ? vstgui::kHorizontal : vstgui::kVertical;
        if (extendedControls_)
            made = new CLedMeter(size, handle, background, leds, style);
        else
            made = new vstgui::CVuMeter(size, handle, background, leds, style);
        made->setTransparency(true);
        r.followsParameter = true;
        r.normalised = false;
        break;
    }
    case Kind::AnalogMeter: {
        if (background == nullptr) warn("MeterAnalog has no BackgroundBitmap", r.name);
        auto* meter = new CAnalogMeter(size, background);
        meter->setNeedleColour(textColour);
        r.followsParameter = true;
        made = meter;
        break;
    }
    case Kind::Movie:
    case Kind::Animation: {
        vstgui::CBitmap* bitmap = background != nullptr ? background : handle;
        const int32_t frames = pictureCount(bitmap, height);
        if (type->kind == Kind::Movie)
            made = new vstgui::CMovieBitmap(size, this, index, frames, height, bitmap, {});
        else {
            made = new vstgui::CAutoAnimation(size, this, index, frames, height, bitmap, {});
            r.normalised = false;
        }
        break;
    }
    case Kind::AnimKnob: {
        vstgui::CBitmap* bitmap = handle != nullptr ? handle : background;
        made = new vstgui::CAnimKnob(size, this, index, pictureCount(bitmap, height), height, bitmap, {});
        made->setTransparency(true);
        defaultValue = true;
        break;
    }
    case Kind::LogAnimKnob: {
        vstgui::CBitmap* bitmap = handle != nullptr ? handle : background;
        made = new CLogAnimKnob(size, this, index, pictureCount(bitmap, height), height, bitmap, {}, base);
        defaultValue = true;
        break;
    }
    case Kind::User:
    case Kind::Container:
        return false;
    }
    if (ownBackground && type->kind != Kind::Display && type->kind != Kind::OptionMenu &&
        type->kind != Kind::Edit && type->kind != Kind::TextEdit)
        made->setTransparency(true);
    made->setListener(this);
    made->setTag(index);
    if (strcasecmp(r.style, "noMouse") == 0) made->setMouseEnabled(false);
    if (defaultValue && parameters_ != nullptr && parameter >= 0)
        made->setDefaultValue(parameters_->getNormalisedDefault(parameter));
    controls_[static_cast<size_t>(index)] = made;
    return true;
}

} // namespace audio
