// Rich text: the stream record both directions share, and the renderer's one control per process,
// kept for the thread that made it.
#include "video/panzoom/global/text/RichText.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Raster.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32-ui/RichEdit.h"
#include "outside/win32/Modules.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace morvith {
namespace {

// The renderer's control holds at most this many characters; a description holds at most as many
// bytes of rich text.
constexpr uint32_t kTextLimit = 1024;
constexpr size_t kDescriptionText = sizeof(FXSTextDesc::rtf);
constexpr uint32_t kRenderTextMode = win32::kTmRichText | win32::kTmMultiLevelUndo | win32::kTmMultiCodePage;

// mode 0: out of the control into `buffer`; 1: into the control from `text`.
struct RichStream {
    uint32_t mode = 0;
    int32_t position = 0;
    int32_t limit = 0; // buffer size minus 1, or the text's length
    char* buffer = nullptr;
    const char* text = nullptr;
};

uint32_t StreamCallback(uintptr_t cookie, uint8_t* bytes, int32_t count, int32_t* done) {
    auto* stream = reinterpret_cast<RichStream*>(cookie);
    const int32_t left = std::max(stream->limit - stream->position, 0);
    const int32_t moved = std::clamp(count, 0, left);
    if (stream->mode == 0) {
        std::memcpy(stream->buffer + stream->position, bytes, size_t(moved));
    } else {
        std::memcpy(bytes, stream->text + stream->position, size_t(moved));
    }
    stream->position += moved;
    *done = moved;
    // Out of the control, bytes that could not be taken stop the stream.
    return stream->mode == 0 && moved < count ? 1 : 0;
}

win32::LParam StreamArgument(const void* p) {
    return static_cast<win32::LParam>(reinterpret_cast<intptr_t>(p));
}

int32_t StreamIn(win32::Hwnd control, const char* text, size_t length) {
    RichStream stream;
    stream.mode = 1;
    stream.limit = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
    stream.text = text;
    win32::EditStream edit{reinterpret_cast<uintptr_t>(&stream), 0, &StreamCallback};
    return static_cast<int32_t>(win32::SendMessageA(
        control, win32::kEmStreamIn, win32::kSfRtf | win32::kSffPlainRtf, StreamArgument(&edit)));
}

struct Renderer {
    std::mutex lock;
    win32::Hwnd control = 0;
    std::thread::id thread;
    win32::HMODULE library = nullptr;
};

Renderer& TheRenderer() {
    static Renderer renderer;
    return renderer;
}

// The control for this thread: reused when this thread made it, else made anew (one another thread
// made is destroyed first). 0 when it cannot be made.
win32::Hwnd ControlForThisThread() {
    Renderer& r = TheRenderer();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.control != 0 && r.thread == std::this_thread::get_id()) return r.control;
    if (r.control != 0) win32::DestroyWindow(r.control);
    r.control =
        win32::CreateWindowExA(0, win32::kRichEditClass, "", win32::kEsMultiline | win32::kEsWantReturn, 0, 0,
                               0, 0, 0, 0, nullptr, nullptr);
    r.thread = std::this_thread::get_id();
    if (r.control == 0) return 0;
    win32::SendMessageA(r.control, win32::kEmSetTextMode, kRenderTextMode, 0);
    win32::SendMessageA(r.control, win32::kEmExLimitText, 0, kTextLimit);
    return r.control;
}

gdi::HBITMAP Section(gdi::HDC screen, int32_t width, int32_t height, void** bits) {
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width;
    header.height = height; // positive: rows bottom-up
    header.planes = 1;
    header.bitCount = 32;
    header.compression = gdi::kBiRgb;
    return gdi::CreateDIBSection(screen, &header, gdi::kDibRgbColors, bits, nullptr, 0);
}

} // namespace

int32_t SetRichText(win32::Hwnd control, const char* rtf) {
    if (rtf == nullptr) return 0;
    return StreamIn(control, rtf, std::strlen(rtf));
}

int32_t GetRichText(win32::Hwnd control, char* buffer, int32_t size) {
    if (buffer == nullptr || size < 1) return 0;
    RichStream stream;
    stream.mode = 0;
    stream.limit = size - 1;
    stream.buffer = buffer;
    win32::EditStream edit{reinterpret_cast<uintptr_t>(&stream), 0, &StreamCallback};
    win32::SendMessageA(control, win32::kEmStreamOut, win32::kSfRtf | win32::kSffPlainRtf,
                        StreamArgument(&edit));
    if (edit.error != 0) {
        buffer[0] = '\0';
        return 0;
    }
    buffer[stream.position] = '\0';
    return stream.position;
}

gdi::HBITMAP RenderText(const FXSTextDesc* description, int32_t width, int32_t height) {
    int32_t scale = 0;
    // A negative height would make a top-down section; neither size can be empty.
    if (description == nullptr || width <= 0 || height <= 0 ||
        !RenderScale(width, description->layoutWidth, &scale))
        return nullptr;
    const win32::Hwnd control = ControlForThisThread();
    if (control == 0) return nullptr;
    gdi::HDC screen = gdi::CreateScreenDC();
    void* resultBits = nullptr;
    void* workBits = nullptr;
    gdi::HBITMAP result = Section(screen, width, height, &resultBits);
    gdi::HBITMAP work = result ? Section(screen, 2 * width, 2 * height, &workBits) : nullptr;
    if (!result || !work) {
        if (result) gdi::DeleteObject(result);
        if (screen) gdi::DeleteDC(screen);
        win32::SetWindowTextA(control, "");
        return nullptr;
    }
    win32::SendMessageA(control, win32::kEmSetBkgndColor, 0, description->background);
    const win32::Rect layout{0, 0, description->layoutWidth, description->layoutHeight};
    win32::SendMessageA(control, win32::kEmSetRect, 0, StreamArgument(&layout));
    StreamIn(control, description->rtf, strnlen(description->rtf, kDescriptionText));

    gdi::HDC memory = gdi::CreateCompatibleDC(screen);
    gdi::HGDIOBJ before = gdi::SelectObject(memory, work);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(description->background);
    const win32::Rect all{0, 0, 2 * width + 1, 2 * height + 1};
    win32::FillRect(memory, &all, brush);
    gdi::DeleteObject(brush);
    gdi::SetMapMode(memory, gdi::kMmAnisotropic);
    gdi::SetWindowExtEx(memory, 1000, 1000, nullptr);
    gdi::SetViewportExtEx(memory, scale, scale, nullptr);
    const double twipsX = 1440.0 / gdi::GetDeviceCaps(screen, gdi::kLogPixelsX);
    const double twipsY = 1440.0 / gdi::GetDeviceCaps(screen, gdi::kLogPixelsY);
    win32::FormatRange range;
    range.dc = memory;
    range.targetDc = memory;
    range.rect = win32::Rect{0, 0, static_cast<int32_t>(twipsX * description->layoutWidth),
                             static_cast<int32_t>(twipsY * description->layoutHeight + 1440)};
    range.page = range.rect;
    range.range = win32::CharRange{0, -1};
    win32::SendMessageA(control, win32::kEmFormatRange, 1, StreamArgument(&range));
    win32::SendMessageA(control, win32::kEmFormatRange, 0, 0);
    gdi::SelectObject(memory, before);
    gdi::DeleteDC(memory);
    gdi::DeleteDC(screen);
    win32::SetWindowTextA(control, "");

    ReduceWorkPicture(static_cast<const uint8_t*>(workBits), static_cast<uint8_t*>(resultBits), width, height,
                      description->background, description->alphaMode);
    gdi::DeleteObject(work);
    return result;
}

void RichTextInit() {
    Renderer& r = TheRenderer();
    std::lock_guard<std::mutex> hold(r.lock);
    if (!r.library) r.library = win32::LoadLibraryA("RichEd20");
}

void RichTextShutdown() {
    Renderer& r = TheRenderer();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.control != 0) win32::DestroyWindow(r.control);
    r.control = 0;
    if (r.library) win32::FreeLibrary(r.library);
    r.library = nullptr;
}

win32::Hwnd RenderControl() {
    Renderer& r = TheRenderer();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.control;
}

} // namespace morvith
