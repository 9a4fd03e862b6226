// Editor toolkit stand-in: drawing contexts, offscreen surfaces and the scripted mouse.
#include "outside/vstgui/DrawContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "outside/gdi/Regions.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/OwnerDraw.h"

namespace vstgui {

const char* FontFace(int32_t font) {
    // The system font and the symbol font have faces of their own; the others share one.
    if (font == kSystemFont) return "DejaVu Sans";
    if (font == kSymbolFont) return "DejaVu Sans Mono";
    return "Liberation Sans";
}

namespace {

struct TextRecord {
    std::mutex lock;
    std::atomic<bool> on{false};
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;
};

// Stands in for "anywhere" as the place a line drawn into a context can be seen.
constexpr CRect kEverywhere{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

TextRecord& Texts() {
    static TextRecord record;
    return record;
}

CRect Intersection(const CRect& a, const CRect& b) {
    return CRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

// Records the text at its box in context, when a test records and the box is not empty.
void RecordText(const CDrawContext* context, const char* text, const CRect& box) {
    TextRecord& record = Texts();
    std::lock_guard<std::mutex> guard(record.lock);
    if (record.on && !box.isEmpty()) record.texts.push_back(DrawnText{context, text, box});
}

// Records a stretch of line drawn into context, when a test records and it draws a pixel.
void RecordLine(const CDrawContext* context, const CPoint& from, const CPoint& to) {
    TextRecord& record = Texts();
    if (!record.on || (from.x == to.x && from.y == to.y)) return;
    std::lock_guard<std::mutex> guard(record.lock);
    record.lines.push_back(DrawnLine{context, from, to, kEverywhere});
}

} // namespace

void SetTextRecordForTesting(bool on) {
    TextRecord& record = Texts();
    std::lock_guard<std::mutex> guard(record.lock);
    record.on = on;
    record.texts.clear();
    record.lines.clear();
}

std::vector<DrawnLine> LineRecordForTesting(const CDrawContext* context) {
    TextRecord& record = Texts();
    std::lock_guard<std::mutex> guard(record.lock);
    std::vector<DrawnLine> lines;
    for (const DrawnLine& drawn : record.lines)
        if (drawn.context == context) lines.push_back(drawn);
    return lines;
}

bool LineCrosses(const DrawnLine& line, const CRect& box) {
    const CRect where = Intersection(box, line.seen);
    if (where.isEmpty()) return false;
    const int32_t dx = line.to.x - line.from.x, dy = line.to.y - line.from.y;
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    for (int32_t k = 0; k < steps; ++k) {
        const int32_t x = line.from.x + static_cast<int32_t>(std::lround(double(dx) * k / steps));
        const int32_t y = line.from.y + static_cast<int32_t>(std::lround(double(dy) * k / steps));
        if (x >= where.left && x < where.right && y >= where.top && y < where.bottom) return true;
    }
    return false;
}

std::vector<DrawnText> TextRecordForTesting(const CDrawContext* context) {
    TextRecord& record = Texts();
    std::lock_guard<std::mutex> guard(record.lock);
    std::vector<DrawnText> texts;
    for (const DrawnText& drawn : record.texts)
        if (drawn.context == context) texts.push_back(drawn);
    return texts;
}

CDrawContext::CDrawContext(CFrame* frame, gdi::HDC dc, bool ownsDc)
    : frame_(frame), dc_(dc), ownsDc_(ownsDc) {
    if (dc_ == nullptr) return;
    gdi::SetBkMode(dc_, gdi::kTransparent);
    selectPen();
    selectBrush();
    setFont(kNormalFont);
}

CDrawContext::~CDrawContext() {
    {
        TextRecord& record = Texts();
        std::lock_guard<std::mutex> guard(record.lock);
        std::erase_if(record.texts, [this](const DrawnText& drawn) { return drawn.context == this; });
        std::erase_if(record.lines, [this](const DrawnLine& drawn) { return drawn.context == this; });
    }
    if (dc_ == nullptr) return;
    // Puts back what the dc held at first before the context's own objects are deleted.
    if (firstPen_ != nullptr) gdi::SelectObject(dc_, firstPen_);
    if (firstBrush_ != nullptr) gdi::SelectObject(dc_, firstBrush_);
    if (firstFont_ != nullptr) gdi::SelectObject(dc_, firstFont_);
    if (pen_ != nullptr) gdi::DeleteObject(pen_);
    if (brush_ != nullptr) gdi::DeleteObject(brush_);
    if (gdiFont_ != nullptr) gdi::DeleteObject(gdiFont_);
    if (ownsDc_) gdi::DeleteDC(dc_);
}

void CDrawContext::selectPen() {
    if (dc_ == nullptr) return;
    gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, lineWidth_, frameColour_.colourRef());
    if (pen == nullptr) return;
    gdi::HPEN before = gdi::SelectObject(dc_, pen);
    if (firstPen_ == nullptr) firstPen_ = before;
    if (pen_ != nullptr) gdi::DeleteObject(pen_);
    pen_ = pen;
}

void CDrawContext::selectBrush() {
    if (dc_ == nullptr) return;
    gdi::HBRUSH brush = gdi::CreateSolidBrush(fillColour_.colourRef());
    if (brush == nullptr) return;
    gdi::HBRUSH before = gdi::SelectObject(dc_, brush);
    if (firstBrush_ == nullptr) firstBrush_ = before;
    if (brush_ != nullptr) gdi::DeleteObject(brush_);
    brush_ = brush;
}

void CDrawContext::setFrameColor(const CColor& colour) {
    if (colour == frameColour_) return;
    frameColour_ = colour;
    selectPen();
}

void CDrawContext::setFillColor(const CColor& colour) {
    if (colour == fillColour_) return;
    fillColour_ = colour;
    selectBrush();
}

void CDrawContext::setFontColor(const CColor& colour) {
    fontColour_ = colour;
}

void CDrawContext::setLineWidth(int32_t width) {
    if (width < 1 || width == lineWidth_) return;
    lineWidth_ = width;
    selectPen();
}

void CDrawContext::moveTo(const CPoint& point) {
    penPosition_ = point;
    if (dc_ != nullptr) gdi::MoveToEx(dc_, point.x, point.y, nullptr);
}

void CDrawContext::lineTo(const CPoint& point) {
    const CPoint from = penPosition_;
    penPosition_ = point;
    if (dc_ == nullptr) return;
    if (lineStyle_ != kLineOnOffDash) {
        gdi::LineTo(dc_, point.x, point.y);
        RecordLine(this, from, point);
        return;
    }
    // Dashes along the line, one pixel step along its longer axis at a time; the end point is not
    // drawn, as with a solid line.
    const int32_t dx = point.x - from.x, dy = point.y - from.y;
    const int32_t steps = std::max(std::abs(dx), std::abs(dy));
    for (int32_t start = 0; start < steps; start += 2 * kDashLength) {
        const int32_t end = std::min(start + kDashLength, steps);
        const auto at = [&](int32_t k) {
            return gdi::Point{from.x + static_cast<int32_t>(std::lround(double(dx) * k / steps)),
                              from.y + static_cast<int32_t>(std::lround(double(dy) * k / steps))};
        };
        const gdi::Point a = at(start), b = at(end);
        gdi::MoveToEx(dc_, a.x, a.y, nullptr);
        gdi::LineTo(dc_, b.x, b.y);
        RecordLine(this, CPoint{a.x, a.y}, CPoint{b.x, b.y});
    }
    gdi::MoveToEx(dc_, point.x, point.y, nullptr);
}

void CDrawContext::polyLine(const CPoint* points, int32_t count) {
    if (dc_ == nullptr || points == nullptr || count < 2) return;
    if (lineStyle_ == kLineOnOffDash) {
        moveTo(points[0]);
        for (int32_t i = 1; i < count; ++i) lineTo(points[i]);
        return;
    }
    std::vector<gdi::Point> line(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) line[size_t(i)] = gdi::Point{points[i].x, points[i].y};
    gdi::Polyline(dc_, line.data(), count);
    for (int32_t i = 1; i < count; ++i) RecordLine(this, points[i - 1], points[i]);
}

void CDrawContext::fillRect(const CRect& rect) {
    if (dc_ == nullptr || rect.isEmpty()) return;
    gdi::PatBlt(dc_, rect.left, rect.top, rect.width(), rect.height(), gdi::kPatCopy);
}

void CDrawContext::fillPolygon(const CPoint* points, int32_t count) {
    if (dc_ == nullptr || brush_ == nullptr || points == nullptr || count < 3) return;
    std::vector<gdi::Point> corners(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) corners[size_t(i)] = gdi::Point{points[i].x, points[i].y};
    gdi::HRGN region = gdi::CreatePolygonRgn(corners.data(), count, gdi::kAlternate);
    if (region == nullptr) return;
    gdi::FillRgn(dc_, region, brush_);
    gdi::DeleteObject(region);
}

void CDrawContext::drawRect(const CRect& rect) {
    if (rect.isEmpty()) return;
    const CPoint corners[5] = {{rect.left, rect.top},
                               {rect.right - 1, rect.top},
                               {rect.right - 1, rect.bottom - 1},
                               {rect.left, rect.bottom - 1},
                               {rect.left, rect.top}};
    polyLine(corners, 5);
    // The closing point is the first one, which the first line already drew.
}

void CDrawContext::setFont(int32_t font, int32_t size, int32_t style) {
    if (font < 0 || font >= kNumStandardFonts) font = kNormalFont;
    font_ = font;
    fontSize_ = size > 0 ? size : kFontNominalSizes[font];
    if (dc_ == nullptr) return;
    gdi::LogFontA request;
    // Negative heights ask GDI for pixels per em, positive ones for the cell height.
    request.height = -fontSize_;
    request.weight = (style & kBoldFace) != 0 ? 700 : 400;
    request.italic = (style & kItalicFace) != 0 ? 1 : 0;
    request.underline = (style & kUnderlineFace) != 0 ? 1 : 0;
    std::strncpy(request.faceName, FontFace(font), sizeof request.faceName - 1);
    gdi::HFONT made = gdi::CreateFontIndirectA(&request);
    if (made == nullptr) return;
    gdi::HFONT before = gdi::SelectObject(dc_, made);
    if (firstFont_ == nullptr) firstFont_ = before;
    if (gdiFont_ != nullptr) gdi::DeleteObject(gdiFont_);
    gdiFont_ = made;
}

void CDrawContext::drawString(const char* text, const CRect& rect, int32_t align) {
    if (dc_ == nullptr || text == nullptr || rect.isEmpty()) return;
    gdi::SetTextColor(dc_, fontColour_.colourRef());
    uint32_t format = win32::kDtSingleLine | win32::kDtVCenter | win32::kDtNoPrefix;
    if (align == kCenterText) format |= win32::kDtCenter;
    if (align == kRightText) format |= win32::kDtRight;
    const win32::Rect box{rect.left, rect.top, rect.right, rect.bottom};
    win32::DrawTextA(dc_, text, -1, &box, format);
    gdi::Size extent;
    if (Texts().on &&
        gdi::GetTextExtentPoint32A(dc_, text, static_cast<int32_t>(std::strlen(text)), &extent)) {
        // Where DrawTextA puts the line: placed by the alignment, centred vertically.
        int32_t x = rect.left;
        if (align == kCenterText) x = rect.left + (rect.width() - extent.cx) / 2;
        if (align == kRightText) x = rect.right - extent.cx;
        const int32_t y = rect.top + (rect.height() - extent.cy) / 2;
        RecordText(this, text, Intersection(CRect{x, y, x + extent.cx, y + extent.cy}, rect));
    }
}

int32_t CDrawContext::getStringWidth(const char* text) {
    gdi::Size size;
    if (dc_ == nullptr || text == nullptr ||
        !gdi::GetTextExtentPoint32A(dc_, text, static_cast<int32_t>(std::strlen(text)), &size))
        return 0;
    return size.cx;
}

namespace {

struct MouseScript {
    std::mutex lock;
    std::vector<MouseStep> steps;
    size_t next = 0;
    bool running = false;
};

MouseScript& Script() {
    static MouseScript script;
    return script;
}

void ApplyButtons(int32_t buttons) {
    win32::SetKeyStateForTesting(win32::kVkLButton, (buttons & kLButton) != 0);
    win32::SetKeyStateForTesting(win32::kVkRButton, (buttons & kRButton) != 0);
    win32::SetKeyStateForTesting(win32::kVkShift, (buttons & kShift) != 0);
    win32::SetKeyStateForTesting(win32::kVkControl, (buttons & kControl) != 0);
    win32::SetKeyStateForTesting(win32::kVkMenu, (buttons & kAlt) != 0);
}

// Moves the input state to the script's next step, or releases everything when it has run out.
void NextScriptStep() {
    MouseScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    if (!script.running) return;
    if (script.next < script.steps.size()) {
        const MouseStep& step = script.steps[script.next++];
        win32::SetCursorPos(step.where.x, step.where.y);
        ApplyButtons(step.buttons);
        return;
    }
    ApplyButtons(0);
    script.running = false;
}

} // namespace

void SetMouseScriptForTesting(std::vector<MouseStep> steps) {
    MouseScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.running = !steps.empty();
    script.steps = std::move(steps);
    script.next = 0;
}

size_t MouseStepsLeftForTesting() {
    MouseScript& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    return script.steps.size() - script.next;
}

int32_t CDrawContext::getMouseButtons() {
    NextScriptStep();
    const auto down = [](int32_t key) { return (win32::GetAsyncKeyState(key) & 0x8000) != 0; };
    int32_t buttons = 0;
    const bool swapped = win32::MouseButtonsSwapped();
    if (down(swapped ? win32::kVkRButton : win32::kVkLButton)) buttons |= kLButton;
    if (down(swapped ? win32::kVkLButton : win32::kVkRButton)) buttons |= kRButton;
    if (down(win32::kVkShift)) buttons |= kShift;
    if (down(win32::kVkControl)) buttons |= kControl;
    if (down(win32::kVkMenu)) buttons |= kAlt;
    return buttons;
}

void CDrawContext::getMouseLocation(CPoint& where) {
    win32::Point point;
    if (!win32::GetCursorPos(&point)) return;
    where = CPoint{point.x, point.y};
}

namespace {

gdi::HDC MakeMemoryDc() {
    return gdi::CreateCompatibleDC(nullptr);
}

} // namespace

COffscreenContext::COffscreenContext(CFrame* frame, int32_t width, int32_t height, const CColor& background)
    : COffscreenContext(frame, MakeMemoryDc(), width, height, background) {}

COffscreenContext::COffscreenContext(CFrame* frame, gdi::HDC dc, int32_t width, int32_t height,
                                     const CColor& background)
    : CDrawContext(frame, dc, true), width_(std::max(width, 0)), height_(std::max(height, 0)) {
    if (dc == nullptr || width_ == 0 || height_ == 0) return;
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width_;
    header.height = -height_; // rows top first
    header.planes = 1;
    header.bitCount = 32;
    void* bits = nullptr;
    bitmap_ = gdi::CreateDIBSection(dc, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    if (bitmap_ == nullptr) return;
    first_ = gdi::SelectObject(dc, bitmap_);
    pixels_ = static_cast<uint32_t*>(bits);
    const CColor fill = getFillColor();
    setFillColor(background);
    fillRect(CRect{0, 0, width_, height_});
    setFillColor(fill);
}

COffscreenContext::~COffscreenContext() {
    gdi::HDC dc = getSystemContext();
    if (dc == nullptr) return;
    if (first_ != nullptr) gdi::SelectObject(dc, first_);
    if (bitmap_ != nullptr) gdi::DeleteObject(bitmap_);
}

void COffscreenContext::copyFrom(CDrawContext* destination, const CRect& destRect, const CPoint& source) {
    if (destination == nullptr || destination->getSystemContext() == nullptr || pixels_ == nullptr ||
        destRect.isEmpty())
        return;
    gdi::BitBlt(destination->getSystemContext(), destRect.left, destRect.top, destRect.width(),
                destRect.height(), getSystemContext(), source.x, source.y, gdi::kSrcCopy);
    TextRecord& record = Texts();
    std::lock_guard<std::mutex> guard(record.lock);
    if (!record.on) return;
    const size_t count = record.texts.size();
    for (size_t i = 0; i < count; ++i) {
        if (record.texts[i].context != this) continue;
        CRect moved = record.texts[i].box;
        moved.offset(destRect.left - source.x, destRect.top - source.y);
        const CRect seen = Intersection(moved, destRect);
        if (!seen.isEmpty()) record.texts.push_back(DrawnText{destination, record.texts[i].text, seen});
    }
    const size_t lines = record.lines.size();
    for (size_t i = 0; i < lines; ++i) {
        if (record.lines[i].context != this) continue;
        DrawnLine moved = record.lines[i];
        const int32_t x = destRect.left - source.x, y = destRect.top - source.y;
        moved.context = destination;
        moved.from = CPoint{moved.from.x + x, moved.from.y + y};
        moved.to = CPoint{moved.to.x + x, moved.to.y + y};
        // The surface itself ends where its pixels do.
        CRect seen = Intersection(moved.seen, CRect{0, 0, width_, height_});
        seen.offset(x, y);
        moved.seen = Intersection(seen, destRect);
        if (!moved.seen.isEmpty()) record.lines.push_back(moved);
    }
}

} // namespace vstgui
