// Bubble help: the server's help files and topic look-up, the bubble's rendering, placement and
// messages, and the window class that hands every message to its bubble.
#include "video/panzoom/global/help/FxHelp.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Raster.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32-ui/RichEdit.h"
#include "outside/win32-ui/Timers.h"
#include "outside/win32-ui/WindowActions.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Registry.h"
#include "video/panzoom/global/settings/Settings.h"
#include "video/panzoom/global/skin/ZuiSkin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace morvith {
namespace {

// Finds a help topic by number in up to three help files and shows its rich text in a pop-up
// window that closes itself. Calls enter at FxHelpCall, which turns the integer handle back into a
// server; Show finds the record, reads its bytes and builds a bubble. The bubble renders the text
// into a bitmap before its window exists, and painting then just copies that bitmap.
// HelpWindowProc routes the window's messages to the bubble and deletes it with the window.
// RegisterHelpClass has to run before the first bubble, since it sets the class and module that
// window creation uses.
constexpr uint32_t kHelpPathBytes = 256;
constexpr uintptr_t kTimerId = 1;
constexpr uint32_t kTimerPeriod = 100;
constexpr uint32_t kNoTimeOut = 0xFFFFFFFF;
constexpr int32_t kSizeSteps = 20;
constexpr int32_t kSizeStep = 50;
constexpr uint32_t kAnimation = 200;
constexpr uint32_t kBubbleStyle = win32::kWsPopup | win32::kWsBorder;
constexpr int32_t kReadPiece = 1024;

void* g_helpModule = nullptr;

win32::LParam HelpArgument(const void* p) {
    return static_cast<win32::LParam>(reinterpret_cast<intptr_t>(p));
}

// "<DestDir>\Help\" ("." without an installation folder).
std::string HelpFolder() {
    char folder[kHelpPathBytes] = ".";
    char fallback[kHelpPathBytes] = ".";
    // One byte less than the buffer, so that the zero written below does not cut off a value of
    // the full length.
    uint32_t size = sizeof folder - 1;
    ReadMachineValue(win32::kRegSz, nullptr, "DestDir", folder, &size, fallback);
    folder[sizeof folder - 1] = '\0';
    return std::string(folder) + "\\Help\\";
}

// The own help file's name: no spaces from the first one on, and ".RFH".
std::string OwnFileName(const char* base) {
    std::string name = base;
    // "My Help File" becomes "MyHelpFile.RFH"; a name without a space just gets the extension.
    const size_t space = name.find(' ');
    if (space != std::string::npos)
        name.erase(std::remove(name.begin() + std::ptrdiff_t(space), name.end(), ' '), name.end());
    return name + ".RFH";
}

// Ticks a tracking bubble may stay: "BubbleHelpTimeOut" milliseconds in 100 ms steps, or none.
uint32_t TimeOutTicks() {
    uint32_t milliseconds = 0;
    const uint32_t fallback = 0;
    uint32_t size = sizeof milliseconds;
    if (!ReadUserValue(win32::kRegDword, "GUI", "BubbleHelpTimeOut", &milliseconds, &size, &fallback) ||
        milliseconds == 0)
        return kNoTimeOut;
    // 2500 ms gives 25 ticks. A value below 100 gives 0, and the bubble then closes at its first
    // timer message.
    return milliseconds / kTimerPeriod;
}

// The topic's bytes, read in pieces so that a record claiming more than the file holds ends at what
// is there.
std::string ReadTopic(CFxResEntryStream& entry) {
    std::string bytes;
    const int32_t size = entry.GetSize();
    char piece[kReadPiece];
    for (int32_t at = 0; at < size;) {
        const int32_t got = entry.ReadAt(at, piece, std::min(kReadPiece, size - at));
        // Nothing read ends the loop, which would otherwise ask for the same offset again without
        // end.
        if (got <= 0) break;
        bytes.append(piece, size_t(got));
        at += got;
    }
    return bytes;
}

// Streams the whole rich text into the control from one string.
struct TextSource {
    const std::string* text;
    size_t at = 0;
};
// The control calls this repeatedly during kEmStreamIn. The cookie is the TextSource's address, at
// remembers how far earlier calls got, and a call that hands over 0 bytes tells the control that
// the text has ended. The return value 0 means no error.
uint32_t ReadText(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done) {
    auto* source = reinterpret_cast<TextSource*>(cookie);
    const size_t n = std::min(size_t(std::max(count, 0)), source->text->size() - source->at);
    std::memcpy(buffer, source->text->data() + source->at, n);
    source->at += n;
    *done = int32_t(n);
    return 0;
}

// The bubble's address travels as the creation parameter and is stored in the window's user data
// at kWmNcCreate, the first point where it is available. Messages that arrive before that, or
// after the address is cleared, get the default handling.
win32::LResult HelpWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                              win32::LParam lParam) {
    if (message == win32::kWmNcCreate) {
        const auto* create = reinterpret_cast<const win32::CreateStructA*>(static_cast<intptr_t>(lParam));
        if (create)
            win32::SetWindowLongPtrA(window, win32::kGwlUserData,
                                     reinterpret_cast<intptr_t>(create->createParams));
    }
    auto* bubble = reinterpret_cast<CFxHelpBubble*>(win32::GetWindowLongPtrA(window, win32::kGwlUserData));
    if (!bubble) return win32::DefWindowProcA(window, message, wParam, lParam);
    // The answer is taken before the deletion below, since Message runs on the bubble itself.
    const win32::LResult answer = bubble->Message(window, message, wParam, lParam);
    // The last message a window gets, so the bubble can go here. The stored address is cleared
    // first, so that no later look-up finds a freed object.
    if (message == win32::kWmNcDestroy) {
        win32::SetWindowLongPtrA(window, win32::kGwlUserData, 0);
        delete bubble;
    }
    return answer;
}

} // namespace

// ---- Server ----

bool CFxHelpServer::OpenSlot(int slot, const std::string& path) {
    // Opens read-only and fills the slot only on success, so a failed file leaves nothing for the
    // destructor to release.
    auto* file = new CFxResFile();
    if (!file->Open(path.c_str(), false)) {
        delete file;
        return false;
    }
    files_[slot] = file;
    paths_[slot] = path;
    return true;
}

CFxHelpServer* CFxHelpServer::Create(const FxHelpInit& init) {
    auto* server = new CFxHelpServer();
    server->version_ = init.version;
    server->flags_ = init.version > 1 ? init.flags : 0;
    // Loading the library registers the rich-edit window class that Render creates its control
    // from, so it stays loaded as long as the server lives.
    server->richEdit_ = win32::LoadLibraryA("RichEd32");
    const std::string folder = HelpFolder();
    int slot = 0;
    bool opened = true;
    if (!(server->flags_ & kFxHelpNoCommonFile))
        opened = server->OpenSlot(slot++, folder + kFxCommonHelpFile);
    // A null name uses up no slot: without the common file and with helpFile1 null, helpFile2
    // lands in slot 0. After one failure the remaining names are skipped, and deleting the server
    // releases the files already opened.
    for (const char* own : {init.helpFile1, init.helpFile2}) {
        if (!opened || own == nullptr) continue;
        opened = server->OpenSlot(slot++, folder + OwnFileName(own));
    }
    if (!opened) {
        delete server;
        return nullptr;
    }
    return server;
}

CFxHelpServer::~CFxHelpServer() {
    for (CFxResFile*& file : files_) {
        if (!file) continue;
        // Gives back the reference that Open took. An entry still open would keep the file's
        // handle past this call; the delete that follows closes it in either case.
        file->Release();
        delete file;
        file = nullptr;
    }
    if (richEdit_) win32::FreeLibrary(richEdit_);
}

int32_t CFxHelpServer::FindTopic(uint32_t key, int32_t* index) {
    // Going down from slot 2 lets a topic in the caller's own file win over one with the same key
    // in the common file.
    for (int32_t slot = 2; slot >= 0; --slot) {
        if (!files_[slot]) continue;
        const int32_t found = files_[slot]->Find(0, key);
        if (found >= 0) {
            *index = found;
            return slot;
        }
    }
    return -1;
}

bool CFxHelpServer::HasHelp(uint16_t helpId) {
    int32_t index = -1;
    // The kind sits in the upper 16 bits and the identifier in the lower: 0x0123 looks for
    // 0x00010123. Identifier 0 leaves the item number empty, which Find takes as a match for the
    // first record of the kind.
    return FindTopic(kFxHelpTopicKind + helpId, &index) >= 0;
}

// The topic is copied into a string before the bubble is built, so the bubble needs neither the
// entry nor the file afterwards.
int32_t CFxHelpServer::Show(const FxHelpRequest& request, bool tracking) {
    char trace[48];
    std::snprintf(trace, sizeof trace, "Display Help ID: %i\n", request.helpId);
    win32::OutputDebugStringA(trace);
    int32_t index = -1;
    const int32_t slot = FindTopic(kFxHelpTopicKind + request.helpId, &index);
    if (slot < 0) return 0;
    CFxResEntryStream entry;
    if (!entry.Open(files_[slot], index, false)) return 0;
    const std::string topic = ReadTopic(entry);
    auto* bubble = new CFxHelpBubble(request, tracking, topic);
    if (bubble->Window() == 0) delete bubble; // no window: nothing owns it
    // Gives back the reference that entry.Open took on the file; without it the server's Release
    // would find the file still in use.
    return entry.Close();
}

// ---- Bubble ----

CFxHelpBubble::CFxHelpBubble(const FxHelpRequest& request, bool tracking, const std::string& topic)
    : anchor_{request.x, request.y}, tracking_(tracking), ticks_(TimeOutTicks()) {
    // Has to come first: it sets width_ and height_, which the window creation below uses.
    Render(topic);
    brush_ = gdi::CreateSolidBrush(ZCGetSysColor(win32::kColorInfoBk));
    // Passing this lets HelpWindowProc reach the bubble while creation is still running, so
    // kWmCreate already starts the timer of a tracking bubble.
    window_ = win32::CreateWindowExA(win32::kWsExTopmost, kFxHelpWindowClass, "", kBubbleStyle, anchor_.x,
                                     anchor_.y, width_, height_, request.parent, 0, g_helpModule, this);
    if (window_ != 0) Place();
}

// Frees the two GDI objects; the window is already going when HelpWindowProc deletes the bubble,
// or was not made at all.
CFxHelpBubble::~CFxHelpBubble() {
    if (brush_) gdi::DeleteObject(brush_);
    if (bitmap_) gdi::DeleteObject(bitmap_);
}

// Uses a rich-edit control without a parent as a text engine: it streams the topic in, tries
// growing sizes until the text fits, then has the control draw into a memory bitmap. If the
// control or the memory DC is missing, width and height stay 0 and the bubble is just its margins,
// 6 by 6 pixels.
void CFxHelpBubble::Render(const std::string& topic) {
    const uint32_t background = ZCGetSysColor(win32::kColorInfoBk);
    const win32::Hwnd control =
        win32::CreateWindowExA(0, win32::kRichEdit1Class, "", win32::kEsMultiline | win32::kEsWantReturn, 0,
                               0, 0, 0, 0, 0, nullptr, nullptr);
    gdi::HDC screen = gdi::CreateScreenDC();
    gdi::HDC memory = gdi::CreateCompatibleDC(screen);
    int32_t width = 0, height = 0;
    if (control != 0 && memory) {
        win32::SendMessageA(control, win32::kEmSetBkgndColor, 0, background);
        win32::SendMessageA(control, win32::kWmSetFont, reinterpret_cast<uintptr_t>(gdi::GetDefaultGuiFont()),
                            0);
        win32::CharFormatA format;
        format.size = sizeof format;
        format.mask = win32::kCfmColor | win32::kCfmBold | win32::kCfmItalic | win32::kCfmUnderline |
                      win32::kCfmStrikeOut;
        format.effects = 0;
        format.textColor = ZCGetSysColor(win32::kColorInfoText);
        win32::SendMessageA(control, win32::kEmSetCharFormat, win32::kScfAll, HelpArgument(&format));
        // The prefix opens a brace that the added "}" closes. The string and the source must
        // outlive the stream message, which reads them through pointers.
        const std::string text = kFxHelpRtfPrefix + topic + "}";
        TextSource source{&text};
        win32::EditStream stream{reinterpret_cast<uintptr_t>(&source), 0, &ReadText};
        win32::SendMessageA(control, win32::kEmStreamIn, win32::kSfRtf, HelpArgument(&stream));

        // The control measures in twips, 1440 to the inch: at 96 dots per inch a pixel is 15
        // twips, so a width of 50 pixels is 750.
        const int32_t twipsX = 1440 / std::max(gdi::GetDeviceCaps(screen, gdi::kLogPixelsX), 1);
        const int32_t twipsY = 1440 / std::max(gdi::GetDeviceCaps(screen, gdi::kLogPixelsY), 1);
        const auto length = win32::SendMessageA(control, win32::kWmGetTextLength, 0, 0);
        win32::FormatRange range;
        range.dc = memory;
        range.targetDc = memory;
        // From the first character to -1 stands for the whole text.
        range.range = win32::CharRange{0, -1};
        // Tries 50 by 16 pixels, then 100 by 33, and so on up to 1000 by 333, keeping about three
        // to one. With wParam 0 the control measures without drawing and answers where the next
        // page would begin, so an answer at or past the text length means that all of it fits.
        // Longer text is cut at the largest size.
        for (int32_t step = 0; step < kSizeSteps; ++step) {
            width += kSizeStep;
            height = width / 3;
            range.rect = win32::Rect{0, 0, width * twipsX, height * twipsY};
            range.page = range.rect;
            if (win32::SendMessageA(control, win32::kEmFormatRange, 0, HelpArgument(&range)) >= length) break;
        }
        bitmap_ = gdi::CreateCompatibleBitmap(screen, width, height);
        if (bitmap_) {
            gdi::HGDIOBJ before = gdi::SelectObject(memory, bitmap_);
            gdi::HBRUSH black = gdi::CreateSolidBrush(0);
            const win32::Rect all{0, 0, width, height};
            // Black marks what the control does not paint, which the trimming below relies on.
            win32::FillRect(memory, &all, black);
            gdi::DeleteObject(black);
            gdi::SetBkColor(memory, background);
            // Draws with the rectangle left by the last step, the same size the bitmap was made
            // for.
            win32::SendMessageA(control, win32::kEmFormatRange, 1, HelpArgument(&range));
            // A null range makes the control free what it cached for formatting.
            win32::SendMessageA(control, win32::kEmFormatRange, 0, 0);
            // Rows below the text stay black: drop them.
            while (height > 0 && (gdi::GetPixel(memory, width - 1, height - 1) & 0x00FFFFFF) == 0) --height;
            // The bitmap must be out of the memory DC before that DC is deleted and before Draw
            // selects it into another.
            gdi::SelectObject(memory, before);
        }
    }
    if (memory) gdi::DeleteDC(memory);
    if (screen) gdi::DeleteDC(screen);
    if (control != 0) win32::DestroyWindow(control);
    width_ = width + 2 * kMargin;
    height_ = height + 2 * kMargin;
}

// Chooses a side of the anchor, sizes the window and slides it in. With a screen width of 1024, an
// anchor at 1000 and a bubble 206 wide, the right edge would be at 1206, so x becomes 794. A
// tracking bubble goes above the anchor and drops to it if the top would be cut; the other kind
// goes below and flips up at the screen's bottom.
void CFxHelpBubble::Place() {
    const int32_t screenWidth = win32::GetSystemMetrics(win32::kSmCxScreen);
    const int32_t screenHeight = win32::GetSystemMetrics(win32::kSmCyScreen);
    int32_t x = anchor_.x;
    if (anchor_.x + width_ >= screenWidth) x = anchor_.x - width_;
    int32_t y;
    if (tracking_) {
        y = anchor_.y - height_;
        if (y < 0) y = anchor_.y;
    } else {
        y = anchor_.y;
        if (anchor_.y + height_ >= screenHeight) y = anchor_.y - height_;
    }
    win32::Rect outer{0, 0, width_, height_};
    // width_ and height_ are client sizes; the border has to be added, or the text would lose
    // those pixels.
    win32::AdjustWindowRectEx(&outer, kBubbleStyle, false, win32::kWsExTopmost);
    if (tracking_)
        win32::SetWindowPos(window_, win32::kHwndTopmost, x, y, outer.right - outer.left,
                            outer.bottom - outer.top, win32::kSwpNoActivate);
    else
        win32::SetWindowPos(window_, win32::kHwndTop, x, y, outer.right - outer.left,
                            outer.bottom - outer.top, win32::kSwpNoZOrder);
    // The slide runs away from the anchor: leftwards when the bubble lies left of it, upwards when
    // it lies above.
    const uint32_t slide = win32::kAwSlide | (x < anchor_.x ? win32::kAwHorNegative : win32::kAwHorPositive) |
                           (y < anchor_.y ? win32::kAwVerNegative : win32::kAwVerPositive);
    win32::AnimateWindow(window_, kAnimation, slide);
}

// Posts instead of destroying, because destruction deletes the bubble while the handler that
// called Close may still be using it.
void CFxHelpBubble::Close() {
    if (window_ != 0 && win32::IsWindow(window_)) win32::PostMessageA(window_, kFxHelpCloseMessage, 0, 0);
}

void CFxHelpBubble::Draw(gdi::HDC dc) {
    if (!dc || !bitmap_) return;
    gdi::HDC memory = gdi::CreateCompatibleDC(dc);
    if (!memory) return;
    gdi::HGDIOBJ before = gdi::SelectObject(memory, bitmap_);
    // The size without both margins is the trimmed bitmap's own size, so its black rows are not
    // copied.
    gdi::BitBlt(dc, kMargin, kMargin, width_ - 2 * kMargin, height_ - 2 * kMargin, memory, 0, 0,
                gdi::kSrcCopy);
    gdi::SelectObject(memory, before);
    gdi::DeleteDC(memory);
}

// Reacts to the window's messages; members must not be touched after the DestroyWindow below,
// which deletes the bubble before it returns.
win32::LResult CFxHelpBubble::Message(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                      win32::LParam lParam) {
    switch (message) {
    case win32::kWmCreate:
        window_ = window; // messages of the creation come before CreateWindowExA answers
        if (tracking_) win32::SetTimer(window, kTimerId, kTimerPeriod, nullptr);
        return 0;
    case win32::kWmDestroy:
        if (tracking_) win32::KillTimer(window, kTimerId);
        return 0;
    case win32::kWmActivate:
        // The low word holds the activation state; the high word, which tells whether the window
        // is minimized, is masked off.
        if ((wParam & 0xFFFF) == win32::kWaInactive) Close();
        return 0;
    case win32::kWmKillFocus:
    case win32::kWmKeyDown:
        Close();
        return 0;
    case win32::kWmPaint: {
        win32::PaintStruct paint;
        gdi::HDC dc = win32::BeginPaint(window, &paint);
        Draw(dc);
        win32::EndPaint(window, &paint);
        return 0;
    }
    // AnimateWindow has the window draw itself into a given DC with this message, so without it
    // the slide would lack the text.
    case win32::kWmPrintClient:
        Draw(reinterpret_cast<gdi::HDC>(wParam));
        return 0;
    case win32::kWmEraseBkgnd: {
        win32::Rect client;
        win32::GetClientRect(window, &client);
        win32::FillRect(reinterpret_cast<gdi::HDC>(wParam), &client, brush_);
        // Tells the system that the background is already erased.
        return 1;
    }
    case win32::kWmLButtonDown:
    case win32::kWmLButtonUp:
    case win32::kWmRButtonDown:
    case win32::kWmRButtonUp:
    case win32::kWmNcLButtonDown:
    case win32::kWmNcLButtonUp:
    case win32::kWmNcRButtonDown:
    case win32::kWmNcRButtonUp:
        // Clicks close a tracking bubble; the other kind stays until it loses activation or focus,
        // or a key is pressed.
        if (tracking_) Close();
        return 0;
    case win32::kWmTimer: {
        win32::Point cursor;
        win32::GetCursorPos(&cursor);
        // The cursor may stray 3 pixels from the anchor on either axis. With 25 ticks, 25 timer
        // messages count down and the 26th closes the bubble, after about 2.6 seconds. Without a
        // time-out the count starts at 0xFFFFFFFF, which at ten a second lasts for years.
        if (std::abs(cursor.x - anchor_.x) <= 3 && std::abs(cursor.y - anchor_.y) <= 3 && ticks_ > 0)
            --ticks_;
        else
            Close();
        return 0;
    }
    case kFxHelpCloseMessage:
        // Sends kWmDestroy and kWmNcDestroy within this call, and the second one deletes the
        // bubble.
        win32::DestroyWindow(window);
        return 0;
    default:
        return win32::DefWindowProcA(window, message, wParam, lParam);
    }
}

// ---- Export and class ----

intptr_t FxHelpCall(int32_t call, intptr_t server, intptr_t argument) {
    auto* help = reinterpret_cast<CFxHelpServer*>(server);
    switch (call) {
    case FXHELP_CREATE: {
        const auto* init = reinterpret_cast<const FxHelpInit*>(argument);
        return init ? reinterpret_cast<intptr_t>(CFxHelpServer::Create(*init)) : 0;
    }
    case FXHELP_DESTROY:
        delete help;
        return 1;
    case FXHELP_SHOW:
    case FXHELP_TRACK: {
        const auto* request = reinterpret_cast<const FxHelpRequest*>(argument);
        if (!help || !request) return 0;
        return help->Show(*request, call == FXHELP_TRACK);
    }
    case FXHELP_HASHELP:
        // Just the low 16 bits count, so 0x10005 asks for topic 5.
        return help && help->HasHelp(static_cast<uint16_t>(argument & 0xFFFF)) ? 1 : 0;
    default:
        return 0;
    }
}

bool RegisterHelpClass(void* module) {
    // Kept for CreateWindowExA and for unregistering, which both need the module the class was
    // registered with.
    g_helpModule = module;
    win32::WndClassA windowClass;
    windowClass.style = kFxHelpClassStyle;
    windowClass.windowProc = &HelpWindowProc;
    windowClass.instance = module;
    windowClass.className = kFxHelpWindowClass;
    return win32::RegisterClassA(&windowClass) != 0;
}

void UnregisterHelpClass() {
    win32::UnregisterClassA(kFxHelpWindowClass, g_helpModule);
    g_helpModule = nullptr;
}

} // namespace morvith
