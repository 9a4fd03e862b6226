// Panel events over the GDI stand-in (memory contexts, resource bitmaps, block transfers) and the
// shell and message-box stand-ins. Documents and web pages are opened with the shell's "open" verb on
// the path or address itself: nothing is made into a command line.
#include "video/stabiliser/StabiliserPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Resources.h"
#include "outside/win32/shell/ShellExecute.h"
#include "video/stabiliser/GlobalBlock.h"
#include "video/stabiliser/HelpFiles.h"

namespace stabiliser {

namespace {

using jostrum::EventRecord;
using jostrum::ParamDef;

// The right and bottom edges are outside, so two areas that share an edge never both claim a
// point. The test is in panel coordinates, with the frame's corner already taken off.
bool InArea(const jostrum::Rect32& area, int64_t x, int64_t y) {
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

// The slider's parameter when the list holds it as a slider.
ParamDef* SliderParam(ParamDef* params[], const StabiliserPanelSlider& slider) {
    // The list's length is not known here, so paramIndex must lie inside the list the host passes.
    if (params == nullptr) return nullptr;
    ParamDef* param = params[slider.paramIndex];
    return param != nullptr && param->type == jostrum::kParamSlider ? param : nullptr;
}

// Inclusive bounds: the track's right and bottom edge pixels count as on it.
bool SliderHit(const StabiliserPanelSlider& slider, const EventRecord& event) {
    // Widening to 64 bits before the subtraction keeps a far-off mouse or frame position from
    // overflowing.
    const int64_t x = int64_t(event.mouse.x) - event.frame.left, y = int64_t(event.mouse.y) - event.frame.top;
    return x >= slider.trackX && x <= slider.trackX + slider.trackWidth && y >= slider.trackY &&
           y <= slider.trackY + slider.trackHeight;
}

// Moves the first slider under the mouse to it; true when one was hit.
bool MoveSlider(ParamDef* params[], EventRecord& event) {
    // Where two tracks overlap, the earlier entry of kPanelSliders wins.
    for (const StabiliserPanelSlider& slider : kPanelSliders) {
        if (!SliderHit(slider, event)) continue;
        if (ParamDef* param = SliderParam(params, slider)) {
            param->slider.value = ValueAt(slider, event.mouse.x, event.frame.left, param->slider.sliderMin,
                                          param->slider.sliderMax);
            param->changeFlags = jostrum::kChangeValue;
        }
        // A hit counts even when the list holds no usable parameter for the slider, so the click
        // is used up and is not tried as a link.
        return true;
    }
    return false;
}

void OpenDocument(const char* name) {
    // One string serves both outcomes of find_help_file: the path to open on success, the text for
    // the message box on failure.
    std::string pathOrMessage;
    if (find_help_file(name, &pathOrMessage))
        win32::ShellExecuteA(0, "open", pathOrMessage.c_str(), nullptr, nullptr, win32::kSwShow);
    else
        win32::MessageBoxA(0, pathOrMessage.c_str(), "Error", win32::kMbOk);
}

void FollowLink(PanelLink link) {
    switch (link) {
    case PanelLink::Documentation:
        OpenDocument(kDocumentationFile);
        break;
    case PanelLink::UpgradeDocument:
        OpenDocument(kUpgradeFile);
        break;
    case PanelLink::ProductPage:
        win32::ShellExecuteA(0, "open", kProductPage, nullptr, nullptr, win32::kSwShow);
        break;
    case PanelLink::HomePage:
        win32::ShellExecuteA(0, "open", kHomePage, nullptr, nullptr, win32::kSwShow);
        break;
    }
}

// The result points into the kPanelLinks table, so the caller has nothing to free; null means no
// link is under the mouse.
const PanelLinkArea* LinkUnder(const EventRecord& event) {
    const int64_t x = int64_t(event.mouse.x) - event.frame.left, y = int64_t(event.mouse.y) - event.frame.top;
    for (const PanelLinkArea& link : kPanelLinks) {
        if (InArea(link.area, x, y)) return &link;
    }
    return nullptr;
}

// GDI objects of one drawing, given back whatever path it leaves by.
class PanelPainter {
public:
    PanelPainter(gdi::HDC target, void* module) : target_(target), module_(module) {
        memory_ = gdi::CreateCompatibleDC(target);
    }
    ~PanelPainter() {
        // Only the memory context is deleted. The target belongs to the host, which handed it out
        // for this drawing.
        if (memory_ != nullptr) gdi::DeleteDC(memory_);
    }
    // A copy would delete the same memory context a second time.
    PanelPainter(const PanelPainter&) = delete;
    PanelPainter& operator=(const PanelPainter&) = delete;

    bool Ready() const { return memory_ != nullptr; }

    // Copies the bitmap, at its own size or the one given, to (x, y) of the target; false when it
    // cannot be loaded.
    bool Blit(uint16_t id, int32_t x, int32_t y, int32_t width = 0, int32_t height = 0) {
        gdi::HBITMAP bitmap = gdi::LoadBitmapA(module_, win32::MakeIntResourceA(id));
        if (bitmap == nullptr) return false;
        // If either dimension is zero, both are taken from the bitmap, so giving just one has no
        // effect.
        if (width == 0 || height == 0) {
            gdi::BitmapDescription description;
            if (gdi::GetObjectA(bitmap, sizeof description, &description) == 0) {
                gdi::DeleteObject(bitmap);
                return false;
            }
            width = description.width;
            height = description.height;
        }
        // BitBlt reads from whatever bitmap the memory context holds, so ours is selected first.
        // The previous object goes back before DeleteObject, because GDI does not delete a bitmap
        // that is still selected into a context.
        gdi::HGDIOBJ previous = gdi::SelectObject(memory_, bitmap);
        if (previous != nullptr) {
            gdi::BitBlt(target_, x, y, width, height, memory_, 0, 0, gdi::kSrcCopy);
            gdi::SelectObject(memory_, previous);
        }
        gdi::DeleteObject(bitmap);
        // Tells whether the bitmap could be selected; the result of BitBlt itself is not passed
        // on.
        return previous != nullptr;
    }

private:
    gdi::HDC target_;
    void* module_;
    gdi::HDC memory_ = nullptr;
};

void Draw(jostrum::InputRecord& in, ParamDef* params[], const EventRecord& event) {
    if ((event.inFlags & jostrum::kEventInDontDraw) != 0 ||
        event.windowKind != jostrum::kWindowEffectControls)
        return;
    gdi::HDC dc = nullptr;
    if (in.callbacks->drawingDc(in.effectRef, event.context, &dc) != jostrum::kErrNone || dc == nullptr)
        return;
    void* module = ModuleInstanceOf(in);
    if (module == nullptr) return;
    PanelPainter painter(dc, module);
    if (!painter.Ready()) return;
    const int32_t left = event.frame.left, top = event.frame.top;
    // The background goes down first because the tracks and thumbs are painted over it.
    if (event.area == jostrum::kAreaControl)
        painter.Blit(kBitmapBackground, left, top, kBackgroundWidth, kBackgroundHeight);
    for (const StabiliserPanelSlider& slider : kPanelSliders) {
        const ParamDef* param = SliderParam(params, slider);
        // Without its track a slider gets no thumb either, but the loop still goes on to the next
        // slider.
        if (param == nullptr || !painter.Blit(slider.trackBitmap, left + slider.trackX, top + slider.trackY))
            continue;
        const int32_t thumb =
            ThumbLeft(slider, param->slider.value, param->slider.sliderMin, param->slider.sliderMax);
        // ThumbLeft already includes trackX, so only the frame's left is added across, while
        // trackY has to be added here.
        painter.Blit(slider.thumbBitmap, left + thumb, top + slider.trackY + slider.thumbOffsetY,
                     slider.thumbWidth, slider.thumbHeight);
    }
}

} // namespace

// Maps a value to the thumb's left edge within the panel. With travel 200, thumbOffsetX 2 and
// trackX 10, the value 7 in 5..15 gives f = 0.2 and 40 + 2 + 10 = 52.
int32_t ThumbLeft(const StabiliserPanelSlider& slider, int32_t value, int32_t minimum, int32_t maximum) {
    const double range = double(maximum) - double(minimum);
    // An empty or reversed range puts the thumb at the start instead of dividing by zero; values
    // outside the range stop at the ends.
    const double f = range > 0 ? std::clamp((double(value) - minimum) / range, 0.0, 1.0) : 0.0;
    return int32_t(f * slider.travel + slider.thumbOffsetX + slider.trackX);
}

int32_t ValueAt(const StabiliserPanelSlider& slider, int32_t x, int32_t left, int32_t minimum,
                int32_t maximum) {
    // The clamp comes before the scaling, so a mouse beyond either end of the travel gives exactly
    // the minimum or maximum. The travel must not be zero.
    const double f = std::clamp(
        (double(x) - slider.clickOrigin - (double(left) + slider.trackX)) / double(slider.travel), 0.0, 1.0);
    // Adding 0.5 before truncating rounds to the nearest whole value when the sum is not negative:
    // f = 0.27 over 5..15 gives 2.7 + 5 + 0.5 = 8.2, so 8.
    return int32_t(std::trunc(f * (double(maximum) - double(minimum)) + minimum + 0.5));
}

jostrum::ErrorCode HandlePanelEvent(jostrum::InputRecord& in, jostrum::OutputRecord& out, ParamDef* params[],
                                    EventRecord& event) {
    const bool effectWindow = event.windowKind == jostrum::kWindowEffectControls;
    switch (event.kind) {
    case jostrum::kEventMouseDown:
        if (!effectWindow) break;
        // Sliders are tried before links, and sendDrag is set only when one was hit, so pressing
        // on a link asks for no drag.
        if (MoveSlider(params, event)) {
            event.sendDrag = 1;
        } else if (const PanelLinkArea* link = LinkUnder(event)) {
            FollowLink(link->link);
        }
        break;
    case jostrum::kEventDrag:
        // Each drag event is hit-tested afresh, as nothing records which slider the press began
        // on.
        if (effectWindow) MoveSlider(params, event);
        break;
    case jostrum::kEventDraw:
        Draw(in, params, event);
        break;
    case jostrum::kEventIdle:
        out.flags |= jostrum::kOutFlagRefreshUi;
        break;
    case jostrum::kEventAdjustCursor:
        if (LinkUnder(event) != nullptr) event.cursor = jostrum::kCursorLink;
        break;
    default:
        break;
    }
    // Reached for every event kind, ignored ones included, and a drawing that gave up early still
    // answers success.
    event.outFlags |= jostrum::kEventOutHandled;
    return jostrum::kErrNone;
}

} // namespace stabiliser
