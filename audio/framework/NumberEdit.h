// The framework's number field: a text edit holding a plain value between the control's minimum and
// maximum, normalised at the toolkit's value interface, typed in or dragged up and down.
#pragma once

#include <cstdint>
#include <string>

#include "outside/vstgui/TextEdit.h"

namespace audio {

// The style bit that lets the field be dragged (the editor sets it when its extended controls are on).
inline constexpr int32_t kNumberEditDrag = int32_t(0x80000000u);

class CNumberEdit : public vstgui::CTextEdit {
public:
    // Write the text of a plain value into text (room for 256 bytes).
    using ValueToText = void (*)(float value, char* text);
    using ValueToTextWithData = void (*)(float value, char* text, void* userData);

    CNumberEdit(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                vstgui::CBitmap* background, int32_t style);

    // Normalised x: plain = min + (max - min) x, clamped; the field shows its text.
    void setValue(float value) override;
    // Parses the present text (a comma counts as the decimal point; 0 when nothing parses), clamps,
    // keeps and answers it normalised.
    float getValue() const override;
    float getPlainValue() const;
    void setPlainValue(float plain);
    float clampValue(float plain) const;

    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    void looseFocus() override;
    // One move of a drag from old y to new y (pixels, down positive) with the buttons held.
    void dragStep(int32_t newY, int32_t oldY, int32_t buttons);

    // A size above 0 is kept and picks the last of the toolkit's fonts of that nominal size.
    void setFontSize(int32_t size) override;
    void setIncrements(float coarse, float fine);
    void setValueToText(ValueToTextWithData convert, void* userData);
    void setValueToTextSimple(ValueToText convert);

    // The text the plain value is shown as: a callback's (the simple one first), else "%2.2f".
    std::string formatValue(float plain) const;
    bool wasDragged() const { return dragged_; }

protected:
    // Typed text is parsed and written back as "%.1f".
    std::string convertTypedText(const std::string& typed) override;

private:
    float normalised(float plain) const;

    float coarse_ = 0.01f;
    float fine_ = 0.0015f;
    bool dragged_ = false;
    mutable float plain_ = 0;
    ValueToText simple_ = nullptr;
    ValueToTextWithData withData_ = nullptr;
    void* userData_ = nullptr;
};

// Parses a number as the field reads it: a comma counts as the decimal point; 0 when nothing parses.
float ParseNumberText(const std::string& text);

} // namespace audio
