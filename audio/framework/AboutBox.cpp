// The about box.
#include "audio/framework/AboutBox.h"

#include <cstring>

#include "outside/vstgui/DrawContext.h"

namespace audio {

// Keeps two text lines and paints them over the splash bitmap while the value is not 0. Both
// setters go through setLine, which copies the text into the line's own buffer, so the caller's
// string need not live on.
CAboutBox::CAboutBox(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                     vstgui::CBitmap* bitmap, const vstgui::CRect& displayRect, const vstgui::CPoint& offset)
    : CSplashScreen(size, listener, tag, bitmap, displayRect, offset) {}

void CAboutBox::setLine(Line& line, const char* text, const vstgui::CRect& rect, const vstgui::CColor& colour,
                        int32_t align) {
    // A null text counts as length 0 and gives an empty line that is still marked present. A text
    // of 200 characters keeps 127, leaving the last of the 128 bytes for the terminator.
    const size_t length = text != nullptr ? strnlen(text, kMaxLine) : 0;
    std::memcpy(line.text, text != nullptr ? text : "", length);
    line.text[length] = 0;
    line.rect = rect;
    line.colour = colour;
    line.align = align;
    line.present = true;
}

void CAboutBox::setVersionLine(const char* text, const vstgui::CRect& rect, const vstgui::CColor& colour,
                               int32_t align) {
    setLine(version_, text, rect, colour, align);
}

void CAboutBox::setLegalLine(const char* text, const vstgui::CRect& rect, const vstgui::CColor& colour,
                             int32_t align) {
    setLine(legal_, text, rect, colour, align);
}

void CAboutBox::draw(vstgui::CDrawContext* context) {
    if (getValue() == 0 || context == nullptr) {
        setDirty(false);
        return;
    }
    CSplashScreen::draw(context);
    context->setFont(vstgui::kNormalFont, 10, 0);
    // The version line comes second, so it lies on top where the rectangles overlap.
    for (const Line* line : {&legal_, &version_}) {
        if (!line->present) continue;
        context->setFontColor(line->colour);
        context->drawString(line->text, line->rect, line->align);
    }
    setDirty(false);
}

} // namespace audio
