// Editor toolkit stand-in: the text edit field and the splash screen.
#include "outside/vstgui/TextEdit.h"

#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"

namespace vstgui {

// Provides a text field and a splash picture switched by clicks. The field keeps typed input apart
// from its text between takeFocus and looseFocus, so draw shows the old text until the edit ends.
// The splash uses its value as the shown flag and makes itself the frame's modal view while shown.
CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text,
                     CBitmap* background, int32_t style)
    : CControl(size, listener, tag, background), style_(style), font_(kNormalFont),
      fontSize_(kFontNominalSizes[kNormalFont]), align_(kCenterText), fontColour_(kBlackCColor),
      backColour_(kWhiteCColor) {
    setText(text);
    setDirty(false);
}

void CTextEdit::setText(const char* text) {
    std::string next = text != nullptr ? std::string(text) : std::string();
    if (next.size() > kMaxText) next.resize(kMaxText);
    // Compared after the cut, so a text that differs only beyond kMaxText does not mark the field
    // dirty.
    if (next != text_) setDirty(true);
    text_ = std::move(next);
}

void CTextEdit::draw(CDrawContext* context) {
    drawText(context, text_.c_str());
}

void CTextEdit::drawText(CDrawContext* context, const char* text) {
    if (getBackground() != nullptr) {
        if (getTransparency())
            getBackground()->drawTransparent(context, getViewSize());
        else
            getBackground()->draw(context, getViewSize());
    } else if (!getTransparency()) {
        context->setFillColor(backColour_);
        context->fillRect(getViewSize());
    }
    context->setFont(font_, fontSize_);
    context->setFontColor(fontColour_);
    context->drawString(text, getViewSize(), align_);
    setDirty(false);
}

void CTextEdit::takeFocus() {
    editing_ = true;
    typed_ = text_;
}

void CTextEdit::looseFocus() {
    // Without a takeFocus before it, this does nothing, so one edit notifies the listener once.
    if (!editing_) return;
    editing_ = false;
    // Going through setText applies the length limit to the converted text too; the listener is
    // told afterwards, even when nothing changed.
    setText(convertTypedText(typed_).c_str());
    notifyListener(nullptr);
}

void CTextEdit::typeText(const char* text) {
    // Replaces the whole pending text rather than appending, and is ignored outside an edit.
    if (editing_) typed_ = text != nullptr ? text : "";
}

std::string CTextEdit::convertTypedText(const std::string& typed) {
    return typed;
}

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CRect& displayRect, const CPoint& offset)
    : CControl(size, listener, tag, background), displayRect_(displayRect), offset_(offset) {}

void CSplashScreen::draw(CDrawContext* context) {
    if (getValue() != 0 && getBackground() != nullptr) {
        if (getTransparency())
            getBackground()->drawTransparent(context, displayRect_, offset_);
        else
            getBackground()->draw(context, displayRect_, offset_);
    }
    setDirty(false);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&, int32_t buttons) {
    if (!getMouseEnabled()) return;
    // -1 asks for the buttons to be read here, which also uses up a step of a running mouse
    // script.
    if (buttons == -1 && context != nullptr) buttons = context->getMouseButtons();
    if ((buttons & kLButton) == 0) return;
    setValue(getValue() == 0 ? 1.0f : 0.0f);
    // Done before the listener is told, so it finds the value and the modal view already in step.
    if (getFrame() != nullptr) getFrame()->setModalView(getValue() != 0 ? this : nullptr);
    setDirty(true);
    notifyListener(context);
}

} // namespace vstgui
