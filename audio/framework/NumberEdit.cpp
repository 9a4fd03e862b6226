// The number field.
#include "audio/framework/NumberEdit.h"

#include <cmath>
#include <cstdio>

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"

namespace audio {

// Accepts a decimal comma: "3,5" gives 3.5. Reading stops at the first character that does not
// fit, so "12 dB" gives 12 and "1,234.5" gives 1.234. Text without a leading number, or empty,
// gives 0.
float ParseNumberText(const std::string& text) {
    std::string point = text;
    for (char& c : point)
        if (c == ',') c = '.';
    float value = 0;
    if (std::sscanf(point.c_str(), "%f", &value) != 1) return 0;
    return value;
}

CNumberEdit::CNumberEdit(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                         vstgui::CBitmap* background, int32_t style)
    : CTextEdit(size, listener, tag, nullptr, background, style) {
    // The base version is named because this class's own setFontSize() would also select a font.
    CTextEdit::setFontSize(10);
    plain_ = getMin();
}

float CNumberEdit::clampValue(float plain) const {
    if (!(plain >= getMin())) return getMin(); // NaN too
    if (plain > getMax()) return getMax();
    return plain;
}

// Maps [min, max] to 0 to 1; an empty range gives 0 instead of dividing by zero.
float CNumberEdit::normalised(float plain) const {
    const float range = getMax() - getMin();
    return range != 0 ? (plain - getMin()) / range : 0;
}

// The simple converter wins when both are set. A converter's text must fit the 256 characters
// including the terminator.
std::string CNumberEdit::formatValue(float plain) const {
    char text[256] = {};
    if (simple_ != nullptr)
        simple_(plain, text);
    else if (withData_ != nullptr)
        withData_(plain, text, userData_);
    else
        std::snprintf(text, sizeof text, "%2.2f", double(plain));
    text[sizeof text - 1] = 0;
    return text;
}

// Keeps three forms in step: the plain value, the control's 0 to 1 value and the text.
void CNumberEdit::setPlainValue(float plain) {
    plain_ = clampValue(plain);
    CControl::setValue(normalised(plain_));
    setText(formatValue(plain_).c_str());
}

void CNumberEdit::setValue(float value) {
    setPlainValue(getMin() + (getMax() - getMin()) * value);
}

float CNumberEdit::getPlainValue() const {
    // The text is the source, so its precision limits the result: 0.126 is written as "0.13" and
    // read back as 0.13. A converter's text must therefore begin with the number.
    plain_ = clampValue(ParseNumberText(getText()));
    return plain_;
}

float CNumberEdit::getValue() const {
    return normalised(getPlainValue());
}

void CNumberEdit::draw(vstgui::CDrawContext* context) {
    drawText(context, formatValue(plain_).c_str());
}

// Rounds to one decimal, so "3,14" becomes "3.1". The buffer holds even the largest float, which
// has 39 digits before the point.
std::string CNumberEdit::convertTypedText(const std::string& typed) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", double(ParseNumberText(typed)));
    return text;
}

void CNumberEdit::looseFocus() {
    // Taken before the base class ends the editing, while the typed text is still there.
    if (isEditing()) plain_ = clampValue(ParseNumberText(convertTypedText(typedText())));
    CTextEdit::looseFocus();
}

// Works on the 0 to 1 value. y grows downward, so moving up 5 pixels adds 5 steps. The fine step
// needs Shift as the only other key.
void CNumberEdit::dragStep(int32_t newY, int32_t oldY, int32_t buttons) {
    if (buttons == (vstgui::kLButton | vstgui::kControl)) {
        setValue(getDefaultValue());
    } else {
        const bool fine = (buttons & ~vstgui::kLButton) == vstgui::kShift;
        float value = getValue() - float(newY - oldY) * (fine ? fine_ : coarse_);
        value = std::fmin(1.0f, std::fmax(0.0f, value));
        setValue(value);
    }
    // Tells mouse() that this press was a drag and must not open the text for typing.
    dragged_ = true;
}

void CNumberEdit::mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons) {
    if (!getMouseEnabled() || context == nullptr) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & vstgui::kLButton) == 0) return;
    dragged_ = false;
    vstgui::CFrame* frame = getFrame();
    const bool control = (buttons & vstgui::kControl) != 0;
    // No drag starts while the frame has a modal view, such as this field being edited.
    if ((getStyle() & kNumberEditDrag) != 0 && (frame == nullptr || frame->getModalView() == nullptr)) {
        if (control) setValue(getDefaultValue());
        const int32_t cursor = frame != nullptr ? frame->getCursor() : vstgui::kCursorDefault;
        if (frame != nullptr) frame->setCursor(vstgui::kCursorVSize);
        vstgui::CPoint old = where;
        // Reads the buttons anew each time, so Shift or Control can change the step during the
        // drag.
        while (((buttons = context->getMouseButtons()) & vstgui::kLButton) != 0) {
            context->getMouseLocation(where);
            if (where != old) {
                dragStep(where.y, old.y, buttons);
                // Each step counts from the last point, unlike a distance from the press, so a
                // changed step size does not make the value jump.
                old = where;
                draw(context);
                notifyListener(context);
            }
            if (frame != nullptr) frame->doIdleStuff();
        }
        // Told once more at the end, even when the mouse did not move.
        notifyListener(context);
        if (frame != nullptr) frame->setCursor(cursor);
    }
    // Only a plain click inside the field, without Control or a drag, starts typing.
    if (getViewSize().pointInside(where) && (frame == nullptr || frame->getModalView() != this) && !control &&
        !dragged_)
        takeFocus();
}

void CNumberEdit::setFontSize(int32_t size) {
    if (size <= 0) return;
    CTextEdit::setFontSize(size);
    // A size without a matching standard font leaves the font as it was.
    for (int32_t font = 0; font < vstgui::kNumStandardFonts; ++font)
        if (vstgui::kFontNominalSizes[font] == size) setFont(font);
}

void CNumberEdit::setIncrements(float coarse, float fine) {
    coarse_ = coarse;
    fine_ = fine;
}

// Takes effect only while no simple converter is set. userData is handed back as given, so it must
// stay valid as long as the converter uses it.
void CNumberEdit::setValueToText(ValueToTextWithData convert, void* userData) {
    withData_ = convert;
    userData_ = userData;
}

void CNumberEdit::setValueToTextSimple(ValueToText convert) {
    simple_ = convert;
}

} // namespace audio
