// Editor toolkit stand-in: drawing contexts over memory device contexts of the GDI stand-in (lines,
// rectangles, text in the toolkit's ten fonts), offscreen surfaces, and the mouse as the user-interface
// stand-in's input state, which a test script moves one step per read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Pens.h"
#include "outside/vstgui/Controls.h"

namespace vstgui {

// The toolkit's fonts, by number, and their nominal sizes: pixels per em, or for a negative size its
// magnitude as the height of the whole character cell.
enum CFont : int32_t {
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont,
    kNormalFontSmall,
    kNormalFontSmaller,
    kNormalFontVerySmall,
    kSymbolFont,
    kNormalFontCell10,
    kNormalFontCell9,
    kNumStandardFonts
};
inline constexpr int32_t kFontNominalSizes[kNumStandardFonts] = {12, 18, 14, 12, 11, 10, 9, 13, -10, -9};
// The face each font is drawn in (fontconfig finds the nearest installed one).
const char* FontFace(int32_t font);

// Text styles and alignments of drawString.
inline constexpr int32_t kBoldFace = 1;
inline constexpr int32_t kItalicFace = 2;
inline constexpr int32_t kUnderlineFace = 4;
enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText, kRightText };
// Line styles: solid, or dashes of kDashLength pixels on and as many off.
enum CLineStyle : int32_t { kLineSolid = 0, kLineOnOffDash };
inline constexpr int32_t kDashLength = 3;

// Where drawing goes: a dc that the context does not own (a window's, or an offscreen's). Coordinates
// are the dc's. Pens, brushes and fonts it makes are its own and deleted with it, and so is the dc
// when ownsDc.
class CDrawContext : public CReferenceCounter {
public:
    CDrawContext(CFrame* frame, gdi::HDC dc, bool ownsDc = false);
    ~CDrawContext() override;

    CFrame* getFrame() const { return frame_; }
    gdi::HDC getSystemContext() const { return dc_; }

    void setFrameColor(const CColor& colour);
    CColor getFrameColor() const { return frameColour_; }
    void setFillColor(const CColor& colour);
    CColor getFillColor() const { return fillColour_; }
    void setFontColor(const CColor& colour);
    CColor getFontColor() const { return fontColour_; }
    // Line width in pixels (1 at first).
    void setLineWidth(int32_t width);
    // Solid at first. The pens of the device context are solid only: the dashes are drawn here.
    void setLineStyle(int32_t style) { lineStyle_ = style; }
    int32_t getLineStyle() const { return lineStyle_; }

    void moveTo(const CPoint& point);
    // A line in the frame colour from the pen position to point (not including point), which
    // becomes the pen position.
    void lineTo(const CPoint& point);
    void polyLine(const CPoint* points, int32_t count);
    // The rectangle (right and bottom excluded) filled with the fill colour; drawRect frames it with
    // one-pixel lines in the frame colour.
    void fillRect(const CRect& rect);
    void drawRect(const CRect& rect);
    // The polygon's inside (alternate filling) in the fill colour, over the GDI stand-in's polygon
    // regions; fewer than 3 points fill nothing.
    void fillPolygon(const CPoint* points, int32_t count);

    // One of the ten fonts (another number: the normal font) at size pixels per em (0: its nominal
    // size), with the style bits.
    void setFont(int32_t font, int32_t size = 0, int32_t style = 0);
    int32_t getFont() const { return font_; }
    int32_t getFontSize() const { return fontSize_; }
    // The text on one line in the font colour, placed in rect by the alignment, centred vertically,
    // cut to rect; the background is left as it is.
    void drawString(const char* text, const CRect& rect, int32_t align = kCenterText);
    int32_t getStringWidth(const char* text);

    // The mouse: buttons and modifiers (kLButton ... kApple) as the input state has them, after the
    // next step of the mouse script when there is one; the pointer's position in frame coordinates.
    int32_t getMouseButtons();
    void getMouseLocation(CPoint& where);

private:
    void selectPen();
    void selectBrush();

    CFrame* frame_;
    gdi::HDC dc_;
    bool ownsDc_;
    CColor frameColour_ = kBlackCColor;
    CColor fillColour_ = kWhiteCColor;
    CColor fontColour_ = kBlackCColor;
    int32_t lineWidth_ = 1;
    int32_t lineStyle_ = kLineSolid;
    CPoint penPosition_{};
    int32_t font_ = kNormalFont;
    int32_t fontSize_ = kFontNominalSizes[kNormalFont];
    gdi::HPEN pen_ = nullptr;
    gdi::HBRUSH brush_ = nullptr;
    gdi::HFONT gdiFont_ = nullptr;
    gdi::HPEN firstPen_ = nullptr;
    gdi::HBRUSH firstBrush_ = nullptr;
    gdi::HFONT firstFont_ = nullptr;
};

// A drawing surface of its own: width x height 32-bit pixels (rows top first) in a memory dc, filled
// with the background colour. When the pixels cannot be had, the surface has no pixels and every
// drawing into it does nothing.
class COffscreenContext : public CDrawContext {
public:
    COffscreenContext(CFrame* frame, int32_t width, int32_t height, const CColor& background = kBlackCColor);
    ~COffscreenContext() override;

    int32_t getWidth() const { return width_; }
    int32_t getHeight() const { return height_; }
    // Pixel (x, y) as 0x00RRGGBB; null when there are no pixels.
    const uint32_t* pixels() const { return pixels_; }
    // Copies the surface from source on into destination's rectangle destRect.
    void copyFrom(CDrawContext* destination, const CRect& destRect, const CPoint& source = {});

private:
    COffscreenContext(CFrame* frame, gdi::HDC dc, int32_t width, int32_t height, const CColor& background);

    int32_t width_;
    int32_t height_;
    gdi::HBITMAP bitmap_ = nullptr;
    gdi::HBITMAP first_ = nullptr;
    uint32_t* pixels_ = nullptr;
};

// Texts and lines drawn while a test records them. A text: the context drawn into, the text and the box
// its line takes (the text's extent placed as drawString places it, cut to the rectangle it was drawn
// in). A line: each stretch a line, a polyline, a frame or a dash drew, from its start to its end point
// (not drawn), and the rectangle it can be seen in. Copying an offscreen records its texts and lines
// again for the destination, moved and cut as the copy moves and cuts its pixels, so that a window's
// record holds what its user sees and where; a context's own record goes with it. Process-wide, for
// tests: starting clears the record.
struct DrawnText {
    const CDrawContext* context = nullptr;
    std::string text;
    CRect box;
};
struct DrawnLine {
    const CDrawContext* context = nullptr;
    CPoint from;
    CPoint to;
    CRect seen;
};
void SetTextRecordForTesting(bool on);
// The texts recorded for the context, in drawing order.
std::vector<DrawnText> TextRecordForTesting(const CDrawContext* context);
// The lines recorded for the context, in drawing order.
std::vector<DrawnLine> LineRecordForTesting(const CDrawContext* context);
// True when a pixel of the line (one a step along its longer axis, the end point left out) that can be
// seen lies inside the box.
bool LineCrosses(const DrawnLine& line, const CRect& box);

// One step of a scripted mouse: the pointer's place on the screen (the frame's window lies at the
// screen's origin) and the buttons and modifiers held (kLButton ... kAlt).
struct MouseStep {
    CPoint where;
    int32_t buttons = 0;
};
// Every later read of the buttons first moves the input state to the next step; when the steps run
// out, the buttons and modifiers are released (the pointer stays), so a drag loop always ends.
// Process-wide, for tests; an empty script ends one that is running.
void SetMouseScriptForTesting(std::vector<MouseStep> steps);
// Steps not yet read.
size_t MouseStepsLeftForTesting();

} // namespace vstgui
