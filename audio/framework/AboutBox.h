// The about box: a splash screen whose bitmap carries a legal-notice line and a version line.
#pragma once

#include <cstdint>

#include "outside/vstgui/TextEdit.h"

namespace audio {

class CAboutBox : public vstgui::CSplashScreen {
public:
    // Texts are kept up to this many characters; longer ones are cut.
    static constexpr size_t kMaxLine = 127;

    CAboutBox(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
              vstgui::CBitmap* bitmap, const vstgui::CRect& displayRect, const vstgui::CPoint& offset = {});

    // Nothing while the value is 0; else the bitmap, then the legal line and the version line, each in
    // its colour and rectangle with its alignment, in the normal font at size 10.
    void draw(vstgui::CDrawContext* context) override;
    void setVersionLine(const char* text, const vstgui::CRect& rect, const vstgui::CColor& colour,
                        int32_t align);
    void setLegalLine(const char* text, const vstgui::CRect& rect, const vstgui::CColor& colour,
                      int32_t align);

    struct Line {
        char text[kMaxLine + 1] = {};
        vstgui::CRect rect;
        vstgui::CColor colour;
        int32_t align = 0;
        bool present = false;
    };
    const Line& legalLine() const { return legal_; }
    const Line& versionLine() const { return version_; }

private:
    static void setLine(Line& line, const char* text, const vstgui::CRect& rect, const vstgui::CColor& colour,
                        int32_t align);

    Line legal_;
    Line version_;
};

} // namespace audio
