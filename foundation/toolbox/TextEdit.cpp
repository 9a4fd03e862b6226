// TextEdit records over "JM_Edit" and "JM_Static" child windows: making them, copying text and
// selection both ways with the line-ending change, framing by kind, and the edit window's procedure.
#include "foundation/toolbox/TextEdit.h"

#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/TextDrawing.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/DebuggerOutput.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kTextKept = kTETextCapacity - 1; // bytes of text the handle keeps before its NUL
constexpr int32_t kMultiLineHeight = 22;           // a taller field or view is multi-line
// Neither edit style holds the visible bit, so a new window stays hidden until TEUpdate shows it.
// kEsWantReturn is absent too, so with this style TeKeyGoesToParent answers true for Return.
constexpr uint32_t kMultiLineEditStyle = win32::kWsChild | win32::kWsVScroll | win32::kWsTabStop |
                                         win32::kEsMultiline | win32::kEsAutoVScroll | win32::kEsAutoHScroll;
constexpr uint32_t kSingleLineEditStyle = win32::kWsChild | win32::kWsTabStop | win32::kEsAutoHScroll;
static_assert(kMultiLineEditStyle == 0x402100C4);
// One stop value makes the control repeat it: a tab stop every 8 dialog units.
constexpr int32_t kTeTabStop = 8;
constexpr win32::WParam kTeEscape = 27;
constexpr win32::WParam kTeReturn = 13;
constexpr win32::WParam kTeTab = 9;
constexpr win32::WParam kTeUp = 0x26;
constexpr win32::WParam kTeDown = 0x28;
constexpr int16_t kTeKindAllKeys = 9;   // every key-down goes to the parent
constexpr int16_t kTeKindMultiLine = 8; // typed Return and Tab reach the control
constexpr int32_t kTeSystemFont = 13;   // the stock object windows without a font measure with

// The edit class's own procedure, which every "JM_Edit" window of a record hands on to.
win32::WndProc g_teEditProc = nullptr;

// TeNewRecord stores this, TeDefaultClickLoop and TeNoHook in the record, so a caller that runs a
// hook finds a function there and not null.
Boolean TeDefaultWordBreak(Ptr, int16_t) {
    win32::OutputDebugStringA("NA DefaultWordBreak(), TextEdit\r\n");
    return 0;
}

Boolean TeDefaultClickLoop() {
    win32::OutputDebugStringA("NA DefaultClickLoop(), TextEdit\r\n");
    return 0;
}

int32_t TeNoHook() {
    return 0;
}

// Folds a null handle and a handle with a null block into one null, so callers need a single test.
TEPtr TeRecord(TEHandle record) {
    return record != nullptr ? *record : nullptr;
}

// The window class tells an edit record from a static one. Replacing the window procedure in
// TeMake does not change the class name, so the test holds for the windows made here.
bool TeIsEditWindow(win32::Hwnd window) {
    char name[16] = {};
    return window != 0 && win32::GetClassNameA(window, name, sizeof name) > 0 &&
           std::strcmp(name, "JM_Edit") == 0;
}

bool TeIsStaticWindow(win32::Hwnd window) {
    char name[16] = {};
    return window != 0 && win32::GetClassNameA(window, name, sizeof name) > 0 &&
           std::strcmp(name, "JM_Static") == 0;
}

// Update now, internal paint, invalidate.
void TeRedraw(win32::Hwnd window) {
    // The order matters: UpdateWindow paints at once, but only when something has been
    // invalidated.
    win32::InvalidateRect(window, nullptr, true);
    win32::UpdateWindow(window);
}

// How many bytes of text[0, count) can be kept without splitting a double-byte character.
int32_t TeWholeCharacters(const char* text, int32_t count) {
    // The walk has to start at the beginning, because a trail byte can have the value of a lead
    // byte. For "a", a lead byte and its trail byte, a count of 2 gives 1 and a count of 3 gives
    // 3.
    int32_t at = 0;
    while (at < count) {
        const int32_t step = win32::IsDBCSLeadByte(static_cast<uint8_t>(text[at])) ? 2 : 1;
        if (at + step > count) break;
        at += step;
    }
    return at;
}

// The window's text into the text handle, at most kTextKept bytes, cut on a character boundary and
// terminated; answers its length. CR LF pairs are kept.
int32_t TeReadWindowText(TERec& r) {
    char* text = *r.hText;
    // GetWindowTextA counts the terminating zero in its limit, so at most kTextKept bytes of text
    // arrive.
    const int32_t copied = win32::GetWindowTextA(r.window, text, kTETextCapacity);
    const int32_t kept = TeWholeCharacters(text, std::clamp(copied, 0, kTextKept));
    text[kept] = '\0';
    return kept;
}

// Out-of-range values stick at the limit and do not wrap: 40000 becomes 32767, not a negative
// number.
int16_t TeCount16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Reads the record back from the window: the text with CR LF as CR and lone LF as CR, the selection
// moved down past each removed LF, the line count.
void TeSynchronise(TERec& r) {
    // Window messages and TEGetText both lead here, so a record without a window or text block has
    // to be left as it is.
    if (r.window == 0 || r.hText == nullptr || *r.hText == nullptr) return;
    const int32_t length = TeReadWindowText(r);
    int32_t start = 0;
    int32_t end = 0;
    win32::SendMessageA(r.window, win32::kEmGetSel, reinterpret_cast<win32::WParam>(&start),
                        reinterpret_cast<win32::LParam>(&end));
    char* text = *r.hText;
    // Adjusted copies: the comparisons in the loop need the offsets as the window gave them.
    int32_t newStart = start;
    int32_t newEnd = end;
    // The text is rewritten in place. No step writes more bytes than it reads, so out never
    // overtakes at.
    int32_t out = 0;
    // Counts breaks plus one, so an empty text has one line, as in a new record.
    int32_t lines = 1;
    for (int32_t at = 0; at < length;) {
        const char byte = text[at];
        // A double-byte character is copied whole, so its trail byte is never tested as a break or
        // as a lead byte.
        if (win32::IsDBCSLeadByte(static_cast<uint8_t>(byte)) && at + 1 < length) {
            text[out++] = byte;
            text[out++] = text[at + 1];
            at += 2;
            continue;
        }
        if (byte == '\r' || byte == '\n') {
            text[out++] = '\r';
            ++lines;
            if (byte == '\r' && at + 1 < length && text[at + 1] == '\n') {
                // For "ab\r\ncd" with 4 to 6 selected, removed is 3, so the selection becomes 3 to
                // 5 in "ab\rcd". An offset of 3, between CR and LF, stays 3, just after the CR.
                const int32_t removed = at + 1; // offsets after the removed LF move down
                if (start > removed) --newStart;
                if (end > removed) --newEnd;
                at += 2;
            } else {
                ++at;
            }
            continue;
        }
        text[out++] = byte;
        ++at;
    }
    text[out] = '\0';
    r.teLength = TeCount16(out);
    r.nLines = TeCount16(lines);
    r.selStart = TeCount16(newStart);
    r.selEnd = TeCount16(newEnd);
}

// Turns a record offset into the distance to its window offset, since each CR here is CR LF in the
// window. In "ab\rcd" offset 4 has one CR before it and is 5 in the window. Offsets past the text
// count all its CRs; negative ones count none.
int32_t TeCarriageReturnsBefore(const TERec& r, int32_t offset) {
    const char* text = *r.hText;
    const int32_t limit = std::min<int32_t>(offset, r.teLength);
    int32_t count = 0;
    for (int32_t at = 0; at < limit; ++at) count += text[at] == '\r' ? 1 : 0;
    return count;
}

// The text metrics of the window's font (the system font when it has none) in the window's dc.
bool TeWindowFontMetrics(win32::Hwnd window, gdi::TextMetricA* metrics) {
    const gdi::HDC dc = win32::GetDC(window);
    if (dc == nullptr) return false;
    auto* font = reinterpret_cast<gdi::HFONT>(win32::SendMessageA(window, win32::kWmGetFont, 0, 0));
    if (font == nullptr) font = reinterpret_cast<gdi::HFONT>(win32::GetStockObject(kTeSystemFont));
    // A dc from GetDC does not carry the window's font, so it is selected for the reading and the
    // former font put back before the dc is released.
    gdi::HFONT previous = font != nullptr ? gdi::SelectObject(dc, font) : nullptr;
    const bool read = gdi::GetTextMetricsA(dc, metrics);
    if (previous != nullptr) gdi::SelectObject(dc, previous);
    win32::ReleaseDC(window, dc);
    return read;
}

// A record decides by its frame kind. A window without one is judged by height: its client area
// becomes a rectangle with top 0, where a height of 22 is single-line and 23 is multi-line.
bool TeMultiLineWindow(win32::Hwnd window, TEHandle record) {
    if (TeRecord(record) != nullptr) return elvast::toolbox::IsMultiLineEdit(record, nullptr);
    win32::Rect client;
    if (!win32::GetClientRect(window, &client)) return false;
    // The fields run top, left, bottom, right. The limit keeps a very tall client area from
    // becoming negative in 16 bits.
    const Rect rect{0, 0, static_cast<int16_t>(std::min(client.bottom, 0x7FFF)), 0};
    return elvast::toolbox::IsMultiLineEdit(nullptr, &rect);
}

// Key-downs the window hands on to its parent, by key and frame kind.
bool TeKeyGoesToParent(win32::Hwnd window, win32::WParam key, int16_t kind) {
    // A true answer means a copy is posted; it does not keep the key from the control, which has
    // already been dealt with in JmEditWindowProc.
    switch (key) {
    case kTeTab:
    case kTeUp:
    case kTeDown:
        return true;
    case kTeReturn: {
        const auto style = static_cast<uint32_t>(win32::GetWindowLongPtrA(window, win32::kGwlStyle));
        return (style & win32::kEsWantReturn) == 0 || kind == kTeKindAllKeys;
    }
    case kTeEscape:
        // Kinds 1 to 9 hand Escape on. Kind 0, which also stands for a window without a record,
        // and kinds from 10 up do not.
        return kind >= 1 && kind <= kTeKindAllKeys;
    default:
        return kind == kTeKindAllKeys;
    }
}

// The colour of a class's background brush: solid brushes of the GDI stand-in carry theirs.
win32::LResult TeStaticColours(win32::Hwnd window, win32::WParam dc) {
    const win32::Hwnd parent = win32::GetParent(window);
    char name[256] = {};
    win32::WndClassA parentClass;
    // The class is looked up by the parent's class name under hExeInst. When that fails the answer
    // is 0, and no colour is set.
    if (win32::GetClassNameA(parent, name, sizeof name) <= 0 ||
        !win32::GetClassInfoA(hExeInst, name, &parentClass))
        return 0;
    gdi::BrushDescription brush;
    // The text background takes the brush's colour, so the character cells match the area the
    // returned brush fills.
    if (gdi::DescribeBrush(reinterpret_cast<gdi::HBRUSH>(parentClass.background), &brush))
        gdi::SetBkColor(reinterpret_cast<gdi::HDC>(dc), brush.colour);
    return static_cast<win32::LResult>(parentClass.background);
}

// Runs in three steps: decide whether the control may see the message, let the control's own
// procedure act, then tell the parent or read the record back. Until TeMake has stored the handle
// in the window's extra bytes the record is null and the kind 0. A message held back answers 1.
win32::LResult JmEditWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                win32::LParam lParam) {
    const auto record = reinterpret_cast<TEHandle>(win32::GetWindowLongPtrA(window, JM_EDIT_EXTRA_OFFSET));
    TEPtr r = TeRecord(record);
    const int16_t kind = r != nullptr ? r->frameKind : 0;
    bool pass = true;
    // The control gets neither the key-down nor the character of Escape; the parent can still
    // receive the key-down through the switch below.
    if ((message == win32::kWmKeyDown || message == win32::kWmChar) && wParam == kTeEscape) {
        pass = false;
    } else if (message == win32::kWmChar && wParam == kTeReturn) {
        // The top byte of lParam holds key flags, such as the extended-key bit and the
        // previous-state bit. 0x001C0001 is a plain Return and can pass; 0x011C0001, from the
        // keypad's Enter, and 0x401C0001, a repeat, are held back.
        const bool flagged = ((static_cast<uint64_t>(lParam) >> 24) & 0xFF) != 0;
        pass = !flagged && TeMultiLineWindow(window, record);
    } else if (message == win32::kWmChar && wParam == kTeTab) {
        pass = TeMultiLineWindow(window, record);
    }
    // The control acts before the switch, so TeSynchronise below reads the text as it is after an
    // undo, cut or paste.
    const win32::LResult result =
        pass ? win32::CallWindowProcA(g_teEditProc, window, message, wParam, lParam) : 1;
    const win32::Hwnd parent = win32::GetParent(window);
    switch (message) {
    case win32::kWmSetFocus:
    case win32::kWmKillFocus:
        elvast::toolbox::NotifyFocusChange(window, message, wParam);
        break;
    case win32::kWmMouseActivate:
        win32::PostMessageA(parent, message, wParam, lParam);
        break;
    case win32::kWmKeyDown:
        // Posted, not sent: the parent handles the key after this procedure has returned.
        if (TeKeyGoesToParent(window, wParam, kind)) win32::PostMessageA(parent, message, wParam, lParam);
        break;
    case win32::kWmLButtonDown: {
        // The casts keep the sign of each half: 0xFFFE is -2, not 65534.
        win32::Point point{static_cast<int16_t>(lParam & 0xFFFF),
                           static_cast<int16_t>((lParam >> 16) & 0xFFFF)};
        // Goes through screen coordinates to the parent's. If the control's client area starts at
        // (30, 40) in the parent, a click at (5, 6) is posted as (35, 46), packed with x in the
        // low half as 0x002E0023.
        win32::ClientToScreen(window, &point);
        win32::ScreenToClient(parent, &point);
        const auto moved = static_cast<win32::LParam>((static_cast<uint32_t>(point.x) & 0xFFFF) |
                                                      (static_cast<uint32_t>(point.y) & 0xFFFF) << 16);
        win32::PostMessageA(parent, message, wParam, moved);
        break;
    }
    case win32::kWmCtlColorStatic:
        // The brush returned here replaces the control's own answer.
        return TeStaticColours(window, wParam);
    case win32::kEmUndo:
    case win32::kWmCut:
    case win32::kWmPaste:
        if (r != nullptr) TeSynchronise(*r);
        break;
    case win32::kWmCommand:
        // The notification code is in the high half of wParam and the control id in the low half.
        if ((wParam >> 16 & 0xFFFF) == win32::kEnChange && (wParam & 0xFFFF) == kTEControlId && r != nullptr)
            TeSynchronise(*r);
        break;
    default:
        break;
    }
    return result;
}

// The record (window 0) in a new handle with its text handle; null, nothing kept, without memory.
TEHandle TeNewRecord(const Rect& destination, const Rect& view) {
    // The block is zeroed, so the window, the frame kind and the selection start at 0 without
    // being set below.
    auto record = reinterpret_cast<TEHandle>(NewHandleClear(sizeof(TERec)));
    if (record == nullptr || *record == nullptr) return nullptr;
    Handle text = NewHandleClear(kTETextCapacity);
    // The record owns its text block, so a record without one is not kept: what was allocated so
    // far is disposed first.
    if (text == nullptr || *text == nullptr) {
        if (text != nullptr) DisposeHandle(text);
        DisposeHandle(reinterpret_cast<Handle>(record));
        return nullptr;
    }
    TERec& r = **record;
    GrafPtr port = qd.thePort;
    FontInfo info{};
    // Selects the current port's font as it measures. Without a port all values are 0, and so is
    // the line height; ascent 12, descent 3 and leading 1 make 16.
    GetFontInfo(&info);
    r.destRect = destination;
    r.viewRect = view;
    r.lineHeight = int16_t(info.ascent + info.descent + info.leading);
    r.fontAscent = info.ascent;
    r.wordBreak = TeDefaultWordBreak;
    r.clickLoop = TeDefaultClickLoop;
    r.hText = text;
    r.crOnly = 1;
    // The port's text settings are copied, so TEUpdate can set them again after the port has
    // changed to other fonts.
    if (port != nullptr) {
        r.txFont = port->txFont;
        r.txFace = port->txFace;
        r.txMode = port->txMode;
        r.txSize = port->txSize;
    }
    r.inPort = port;
    r.highHook = TeNoHook;
    r.caretHook = TeNoHook;
    r.nLines = 1;
    return record;
}

void TeDisposeRecord(TEHandle record) {
    // The text goes first, because its handle is reached through the record.
    DisposeHandle((*record)->hText);
    DisposeHandle(reinterpret_cast<Handle>(record));
}

// The record is made first and given back if the window fails, so a caller gets a complete pair or
// null. The caller owns the result and ends it with TEDispose.
TEHandle TeMake(const Rect* destination, const Rect* view, bool edit) {
    if (destination == nullptr || view == nullptr) return nullptr;
    TEHandle record = TeNewRecord(*destination, *view);
    if (record == nullptr) return nullptr;
    GrafPtr port = qd.thePort;
    const Rect portRect = port != nullptr ? port->portRect : Rect{0, 0, 0, 0};
    const int32_t height = view->bottom - view->top;
    // The height decides here, as no frame kind has been set yet: a view 22 high gets the
    // single-line style, one 23 high the multi-line style.
    const bool multiLine = edit && elvast::toolbox::IsMultiLineEdit(nullptr, view);
    const uint32_t style = !edit ? win32::kWsChild : multiLine ? kMultiLineEditStyle : kSingleLineEditStyle;
    // The position comes from the destination rectangle and the size from the view. Both are port
    // coordinates, so the port rectangle's corner is taken off: destination left 20 in a port
    // starting at 10 gives x 10.
    const win32::Hwnd window = win32::CreateWindowExA(
        edit ? win32::kWsExClientEdge : 0, edit ? "JM_Edit" : "JM_Static", "", style,
        destination->left - portRect.left, destination->top - portRect.top, view->right - view->left, height,
        GetMacWindowPtrHwnd(reinterpret_cast<WindowPtr>(port)), static_cast<win32::HMenu>(kTEControlId),
        hExeInst, nullptr);
    if (window == 0) {
        TeDisposeRecord(record);
        return nullptr;
    }
    (*record)->window = window;
    if (edit) {
        // The procedure being replaced is kept in one variable shared by all edit records, which
        // relies on all of these windows starting with the same class procedure.
        g_teEditProc = reinterpret_cast<win32::WndProc>(win32::SetWindowLongPtrA(
            window, win32::kGwlpWndProc, reinterpret_cast<intptr_t>(JmEditWindowProc)));
        // The handle is stored, not the record's address, so the procedure goes through the handle
        // for each message.
        win32::SetWindowLongPtrA(window, JM_EDIT_EXTRA_OFFSET, reinterpret_cast<intptr_t>(record));
    }
    // Brings port->currentFont up to date before it is read. Without a port or a current font, the
    // application font is used.
    EMUL_SelectFont(port);
    gdi::HFONT font = port != nullptr ? static_cast<gdi::HFONT>(port->currentFont) : nullptr;
    if (font == nullptr && elvast::toolbox::ApplicationFont(&font) != 0) font = nullptr;
    // An edit window gets the message even with a null font, which stands for the system font; a
    // static window is then left alone.
    if (font != nullptr || edit)
        win32::SendMessageA(window, win32::kWmSetFont, reinterpret_cast<win32::WParam>(font), 0);
    if (multiLine) {
        const int32_t stop = kTeTabStop;
        win32::SendMessageA(window, win32::kEmSetTabStops, 1, reinterpret_cast<win32::LParam>(&stop));
    }
    return record;
}

// How TEUpdate frames an edit window of each kind: added to the view's and the destination's top,
// left, bottom and right; a row with fontHeight first sets both bottoms to top + the font's height.
struct TeFrame {
    int16_t kind;
    bool fontHeight;
    int16_t view[4];
    int16_t destination[4];
};
// Kinds without a row (0, 3, 4 and 7, for instance) keep their rectangles. For kind 1 a view with
// top 10, left 10, bottom 30, right 100 becomes 6, 7, 33, 102.
constexpr TeFrame kTeFrames[] = {
    {1, false, {-4, -3, 3, 2}, {-4, -3, 3, 0}}, {2, false, {-3, -2, 2, 2}, {-3, -2, 2, 0}},
    {5, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}},  {6, false, {-3, -3, 4, 2}, {-3, -3, 4, 0}},
    {8, false, {-4, -2, 3, 0}, {-4, -2, 3, 0}}, {9, false, {-4, -2, 3, 2}, {-4, -2, 3, 2}},
    {10, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}}, {11, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}},
    {12, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}}, {13, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}},
    {14, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}}, {15, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}},
    {16, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}}, {17, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}},
    {18, true, {-3, -3, 3, 3}, {-3, -3, 3, 3}},
};

void TeApplyFrame(Rect& rect, const int16_t (&change)[4], bool fontHeight, int32_t height) {
    // Done before the top moves, so the height counts from the old top. With top 10, height 16 and
    // changes of -3 and 3, the bottom is 26 and then 29, and the top is 7.
    if (fontHeight) rect.bottom = int16_t(rect.top + height);
    rect.top = int16_t(rect.top + change[0]);
    rect.left = int16_t(rect.left + change[1]);
    rect.bottom = int16_t(rect.bottom + change[2]);
    rect.right = int16_t(rect.right + change[3]);
}

void TeStub(const char* call) {
    StubError("TextEdit", call);
}

} // namespace

bool elvast::toolbox::IsMultiLineEdit(TEHandle record, const Rect* rect) {
    // An existing record is judged by its kind alone and the rectangle is ignored; height counts
    // only while there is no record.
    if (TEPtr r = TeRecord(record)) return r->frameKind == kTeKindMultiLine;
    return rect != nullptr && rect->bottom - rect->top > kMultiLineHeight;
}

ELVAST_C TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
    return TeMake(destRect, viewRect, true);
}

ELVAST_C TEHandle TENewStatic(const Rect* destRect, const Rect* viewRect) {
    return TeMake(destRect, viewRect, false);
}

ELVAST_C void TEDispose(TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr) return;
    GrafPtr port = qd.thePort;
    // The window may still use the port's font, so it is handed the font that one displaced before
    // the port's lock is released. This has to precede EMUL_UnselectFont, which clears savedFont.
    if (r->window != 0 && port != nullptr && port->savedFont != kNoSavedObject)
        win32::SendMessageA(r->window, win32::kWmSetFont, reinterpret_cast<win32::WParam>(port->savedFont),
                            0);
    EMUL_UnselectFont(port);
    // Destroyed while the record still exists, because JmEditWindowProc reads the record for
    // messages that arrive during destruction.
    if (r->window != 0) win32::DestroyWindow(r->window);
    TeDisposeRecord(record);
}

ELVAST_C void TEActivate(TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr) return;
    r->active = 1;
    // The active mark is set for any record, but only an edit window that is already visible is
    // enabled.
    if (TeIsEditWindow(r->window) && win32::IsWindowVisible(r->window)) win32::EnableWindow(r->window, true);
}

ELVAST_C void TEDeactivate(TEHandle record) {
    // The window is neither disabled nor does it lose the focus here.
    if (TEPtr r = TeRecord(record)) r->active = 0;
}

// The character is ignored: this takes the text over from the window. CR LF pairs stay as they
// are, so "ab\r\n" gives a length of 4, and the selection fields are not touched.
ELVAST_C void TEKey(int16_t, TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr || r->window == 0) return;
    r->teLength = TeCount16(TeReadWindowText(*r));
}

ELVAST_C void TECopy(TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r != nullptr && r->window != 0) win32::SendMessageA(r->window, win32::kWmCopy, 0, 0);
}

ELVAST_C void TECut(TEHandle record) {
    TEPtr r = TeRecord(record);
    // On an edit window this reaches JmEditWindowProc, which reads the record back once the
    // control has cut, so no extra step is needed here. TEPaste works the same way.
    if (r != nullptr && r->window != 0) win32::SendMessageA(r->window, win32::kWmCut, 0, 0);
}

ELVAST_C void TEPaste(TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r != nullptr && r->window != 0) win32::SendMessageA(r->window, win32::kWmPaste, 0, 0);
}

// A text longer than the handle keeps its first 32766 bytes (fewer when that would split a double-byte
// character), in the record and in the window alike. When the window's copy cannot be allocated the
// window keeps its text.
ELVAST_C void TESetText(const void* text, int32_t length, TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr || r->hText == nullptr || *r->hText == nullptr) return;
    const auto* source = static_cast<const char*>(text);
    // A null text or a negative length sets the empty text.
    const int32_t kept = source != nullptr ? TeWholeCharacters(source, std::clamp(length, 0, kTextKept)) : 0;
    char* stored = *r->hText;
    if (kept > 0) std::memmove(stored, source, size_t(kept)); // the text may be the record's own
    stored[kept] = '\0';
    r->teLength = int16_t(kept);
    if (r->window == 0) return;
    // Room for the worst case, in which each byte is a break and becomes two, plus the terminating
    // zero.
    Ptr copy = NewPtr(2 * kept + 1);
    if (copy == nullptr) return;
    int32_t out = 0;
    // "a\rb\nc" goes to the window as "a\r\nb\r\nc". The stored bytes are not changed, so a LF
    // given by the caller stays in the handle until TeSynchronise next folds it.
    for (int32_t at = 0; at < kept; ++at) {
        const char byte = stored[at];
        if (byte == '\r') {
            copy[out++] = '\r';
            copy[out++] = '\n';
            // Skips the LF of a pair that is already there, which would otherwise become a second
            // break.
            if (at + 1 < kept && stored[at + 1] == '\n') ++at;
        } else if (byte == '\n') {
            copy[out++] = '\r'; // a LF after a CR was taken with it above
            copy[out++] = '\n';
        } else {
            copy[out++] = byte;
        }
    }
    copy[out] = '\0';
    // The window copies the text while it handles the message, so the block can be disposed below.
    win32::SendMessageA(r->window, win32::kWmSetText, 0, reinterpret_cast<win32::LParam>(copy));
    if (win32::IsWindowVisible(r->window)) TeRedraw(r->window);
    DisposePtr(copy);
}

ELVAST_C Handle TEGetText(TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr) return nullptr;
    // Brings the text, length, line count and selection up to date first. The handle returned is
    // the record's own, not a copy: it changes with the next read-back and ends with TEDispose.
    TeSynchronise(*r);
    return r->hText;
}

ELVAST_C void TETextBox(const void* text, int32_t length, const Rect* box, int16_t justification) {
    GrafPtr port = qd.thePort;
    if (port == nullptr || text == nullptr || box == nullptr) return;
    // Alive until the function returns, so a basic port's bits are copied back after the text is
    // drawn.
    elvast::toolbox::BasicPortBracket bracket(*port);
    const gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    // MacDrawText and DrawChar leave the dc aligned on the baseline, while DrawTextA is to place
    // the text from the top of the rectangle.
    gdi::SetTextAlign(dc, gdi::kTaTop);
    EMUL_SelectFont(port);
    // This rectangle runs left, top, right, bottom, unlike Rect, so the fields are listed by name.
    win32::Rect rect{box->left, box->top, box->right, box->bottom};
    const uint32_t alignment = justification == -1  ? win32::kDtRight
                               : justification == 1 ? win32::kDtCenter
                                                    : win32::kDtLeft;
    // A negative length becomes 0, because DrawTextA takes -1 to mean text up to a terminating
    // zero. The text wraps at words, and the port's pen does not move.
    win32::DrawTextA(dc, static_cast<const char*>(text), std::max(length, 0), &rect,
                     win32::kDtWordBreak | alignment);
}

ELVAST_C void TESetAlignment(int16_t justification, TEHandle record) {
    TEPtr r = TeRecord(record);
    // Edit windows are turned away here, so TEUpdate can call this for both kinds of record.
    if (r == nullptr || !TeIsStaticWindow(r->window)) return;
    const uint32_t wanted = justification == -1  ? win32::kSsRight
                            : justification == 1 ? win32::kSsCenter
                                                 : win32::kSsLeft;
    const auto style = static_cast<uint32_t>(win32::GetWindowLongPtrA(r->window, win32::kGwlStyle));
    if ((style & 0x3) == wanted) return;
    // Replaces the two alignment bits and keeps the rest: 0x50000000 centred becomes 0x50000001.
    win32::SetWindowLongPtrA(r->window, win32::kGwlStyle, static_cast<intptr_t>((style & ~0x3u) | wanted));
    r->just = justification;
}

ELVAST_C int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr || r->window == 0) return 0;
    gdi::TextMetricA metrics;
    if (!TeWindowFontMetrics(r->window, &metrics)) return 0;
    int64_t lines = 0;
    // An edit control counts its own lines. For a static window the text is read back and its CRs
    // counted, plus one.
    if (TeIsEditWindow(r->window)) {
        lines = win32::SendMessageA(r->window, win32::kEmGetLineCount, 0, 0);
    } else {
        TeSynchronise(*r);
        lines = 1 + TeCarriageReturnsBefore(*r, r->teLength);
    }
    // The line numbers matter only by their difference: of 10 lines, an end of 3 and a start of 0
    // give 3. An end at or before the start gives a height of 0.
    lines = std::min<int64_t>(lines, int64_t(endLine) - startLine);
    if (lines <= 0) return 0;
    // The external leading lies between lines, not after the last: 3 lines of height 16 with
    // leading 2 are 52 high.
    return int32_t(lines * metrics.height + (lines - 1) * metrics.externalLeading);
}

ELVAST_C void TEUpdate(const void*, TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr || r->window == 0) return;
    // Copies, so the frame is added to the record's own rectangles anew on each update and does
    // not build up.
    Rect view = r->viewRect;
    Rect destination = r->destRect;
    GrafPtr port = qd.thePort;
    // Sets the current port's text fields to the record's, and they stay that way after the call.
    TextSize(r->txSize);
    TextFace(r->txFace);
    TextFont(r->txFont);
    EMUL_SelectFont(port);
    // Sent only when the window has another font, which spares it a font change on each update.
    if (port != nullptr && port->currentFont != nullptr &&
        reinterpret_cast<void*>(win32::SendMessageA(r->window, win32::kWmGetFont, 0, 0)) != port->currentFont)
        win32::SendMessageA(r->window, win32::kWmSetFont, reinterpret_cast<win32::WParam>(port->currentFont),
                            0);
    TESetAlignment(r->just, record);
    if (TeIsEditWindow(r->window)) {
        for (const TeFrame& frame : kTeFrames) {
            if (frame.kind != r->frameKind) continue;
            gdi::TextMetricA metrics;
            // When the metrics cannot be read the height is 0, and the bottom then starts out
            // equal to the top.
            const int32_t height =
                frame.fontHeight && TeWindowFontMetrics(r->window, &metrics) ? metrics.height : 0;
            TeApplyFrame(view, frame.view, frame.fontHeight, height);
            TeApplyFrame(destination, frame.destination, frame.fontHeight, height);
        }
    }
    const Rect portRect = port != nullptr ? port->portRect : Rect{0, 0, 0, 0};
    // The window covers the overlap of the two framed rectangles. A view from 10 to 110 and a
    // destination from 12 to 100 give 12 to 100; with the port starting at 2, x is 10 and the
    // width 88.
    const int32_t left = std::max(view.left, destination.left);
    const int32_t top = std::max(view.top, destination.top);
    const int32_t right = std::min(view.right, destination.right);
    const int32_t bottom = std::min(view.bottom, destination.bottom);
    // Moved without drawing, since TeRedraw below paints the window once it is in place and shown.
    win32::SetWindowPos(r->window, 0, left - portRect.left, top - portRect.top, right - left, bottom - top,
                        win32::kSwpNoActivate | win32::kSwpNoRedraw | win32::kSwpNoZOrder);
    win32::ShowWindow(r->window, win32::kSwShow);
    TeRedraw(r->window);
}

ELVAST_C void TESetSelect(int32_t start, int32_t end, TEHandle record) {
    TEPtr r = TeRecord(record);
    if (r == nullptr) return;
    if (TeIsEditWindow(r->window)) {
        // Read back first, so the limit and the CR count below apply to the text the window holds
        // now.
        TeSynchronise(*r);
        start = std::max(start, 0);
        // An end past the text means its end, so 32767 selects through to the last character.
        end = std::min<int32_t>(end, r->teLength);
        // In "ab\rcd" a selection of 3 to 5 is 4 to 6 in the window, because the CR before it is
        // CR LF there.
        const int32_t windowStart = start + TeCarriageReturnsBefore(*r, start);
        const int32_t windowEnd = end + TeCarriageReturnsBefore(*r, end);
        const win32::Hwnd parent = win32::GetParent(r->window);
        // The parent's drawing is held off while the focus and the selection change, and must be
        // switched on again right after. SetFocus also runs NotifyFocusChange through the window's
        // procedure.
        win32::SendMessageA(parent, win32::kWmSetRedraw, 0, 0);
        win32::SetFocus(r->window);
        win32::SendMessageA(r->window, win32::kEmSetSel, static_cast<win32::WParam>(windowStart), windowEnd);
        win32::SendMessageA(parent, win32::kWmSetRedraw, 1, 0);
        r->selStart = TeCount16(windowStart);
        r->selEnd = TeCount16(windowEnd);
    } else {
        // Without an edit window there is nothing to select in, so the values are just remembered.
        r->selStart = TeCount16(start);
        r->selEnd = TeCount16(end);
    }
    if (r->window != 0 && win32::IsWindowVisible(r->window)) TeRedraw(r->window);
}

// This and the calls down to TEGetPoint report their name through TeStub and leave the record
// unchanged; those with a result answer zero.
ELVAST_C void TEClick(Point, Boolean, TEHandle) {
    TeStub("TEClick");
}

ELVAST_C void TEGetStyle(int16_t, void*, int16_t*, int16_t*, TEHandle) {
    TeStub("TEGetStyle");
}

ELVAST_C void TEDelete(TEHandle) {
    TeStub("TEDelete");
}

ELVAST_C void TEInsert(const void*, int32_t, TEHandle) {
    TeStub("TEInsert");
}

ELVAST_C Boolean TEContinuousStyle(int16_t*, void*, TEHandle) {
    TeStub("TEContinuousStyle");
    return 0;
}

ELVAST_C int16_t TEGetOffset(Point, TEHandle) {
    TeStub("TEGetOffset");
    return 0;
}

ELVAST_C Point TEGetPoint(int16_t, TEHandle) {
    TeStub("TEGetPoint");
    return Point{0, 0};
}

// These five do nothing and, unlike the calls above, report nothing.
ELVAST_C void TESetClickLoop(TEClickLoopProcPtr, TEHandle) {}
ELVAST_C void TEAutoView(Boolean, TEHandle) {}
ELVAST_C void TEInit() {}
ELVAST_C void TEIdle(TEHandle) {}
ELVAST_C void TECalText(TEHandle) {}

// Both scrap calls answer 0 without moving any text, so a caller cannot read a transfer from the
// result.
ELVAST_C OSErr TEFromScrap() {
    return 0;
}

ELVAST_C OSErr TEToScrap() {
    return 0;
}
