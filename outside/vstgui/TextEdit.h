// Editor toolkit stand-in: the text edit field (its editor is headless: the test types into it) and the
// splash screen that shows a bitmap while its value is on.
#pragma once

#include <cstdint>
#include <string>

#include "outside/vstgui/Controls.h"

namespace vstgui {

// A field that shows a line of text and, given the focus, opens a text editor; losing the focus takes
// the typed text (through convertTypedText) and tells the listener.
class CTextEdit : public CControl {
public:
    // Texts are kept up to 255 characters.
    static constexpr size_t kMaxText = 255;

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);

    // Null: empty. Longer texts are cut.
    virtual void setText(const char* text);
    const char* getText() const { return text_.c_str(); }
    int32_t getStyle() const { return style_; }
    void setStyle(int32_t style) { style_ = style; }

    void setFont(int32_t font) { font_ = font; }
    int32_t getFont() const { return font_; }
    virtual void setFontSize(int32_t size) { fontSize_ = size; }
    int32_t getFontSize() const { return fontSize_; }
    void setFontColor(const CColor& colour) { fontColour_ = colour; }
    void setBackColor(const CColor& colour) { backColour_ = colour; }
    void setHoriAlign(int32_t align) { align_ = align; }

    // The background bitmap (or the back colour without one), then the text in the field's font.
    void draw(CDrawContext* context) override;
    void drawText(CDrawContext* context, const char* text);

    // Opens the text editor on the present text.
    virtual void takeFocus();
    // Closes the editor: the typed text, converted, becomes the text and the listener is told.
    virtual void looseFocus();
    bool isEditing() const { return editing_; }
    // What the user types into the open editor (replacing its text); nothing while it is closed.
    void typeText(const char* text);

protected:
    // What was typed into the open editor.
    const std::string& typedText() const { return typed_; }
    // The typed text as the field keeps it; the same text here.
    virtual std::string convertTypedText(const std::string& typed);

private:
    std::string text_;
    std::string typed_;
    int32_t style_;
    int32_t font_;
    int32_t fontSize_;
    int32_t align_;
    CColor fontColour_;
    CColor backColour_;
    bool editing_ = false;
};

// Shows its bitmap in the display rectangle (from offset on) while the value is not 0; a click toggles
// the value and makes the screen the frame's modal view while it is shown.
class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                  const CRect& displayRect, const CPoint& offset = {});

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, int32_t buttons = -1) override;
    const CRect& getDisplayRect() const { return displayRect_; }

private:
    CRect displayRect_;
    CPoint offset_;
};

} // namespace vstgui
