// The menu compositor's canvas, settings and invalid area.
#include "dvd/preview/compositor/MenuCompositor.h"

#include "dvd/platform/pixmaps/GdiPlusPixmap.h"
#include "dvd/preview/compositor/CompositorItem.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/RenderBot.h"

#include <algorithm>

namespace TesmarCompositor {
namespace {
constexpr int32_t kCanvasLimit = 4096;
}

MenuCompositor::MenuCompositor(int32_t id) : id_(id) {}

MenuCompositor::~MenuCompositor() {
    if (CompositorMgr* manager = CompositorMgr::Instance()) manager->DeleteContext(context_);
}

void MenuCompositor::SetContext(CompositorPixmapContext* context) {
    if (context_ == context) return;
    if (context_)
        if (CompositorMgr* manager = CompositorMgr::Instance()) manager->DeleteContext(context_);
    context_ = context;
    WinPIPixmap* pixmap = context ? context->GetPixmap() : nullptr;
    width_ = pixmap ? pixmap->GetWidth() : 0;
    height_ = pixmap ? pixmap->GetHeight() : 0;
}

void MenuCompositor::SetCanvasSize(int32_t width, int32_t height) {
    width = std::clamp(width, 0, kCanvasLimit);
    height = std::clamp(height, 0, kCanvasLimit);
    CompositorMgr* manager = CompositorMgr::Instance();
    if (!manager) return;
    std::unique_ptr<WinGDIPIPixmap> canvas = CreateCompositorPixmap(width, height, 0);
    CompositorPixmapContext* context = manager->NewPixmapContext(canvas.get(), true);
    canvas.release();
    SetContext(context);
    width_ = width;
    height_ = height;
}

void MenuCompositor::Invalidate(const PixelRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    invalid_.push_back(rect);
}

void MenuCompositor::InvalidateRect(const FloatRect& rect) {
    CompositorMgr* manager = CompositorMgr::Instance();
    RenderBot* bot = manager ? manager->GetRegistry().GetCurrentBot() : nullptr;
    if (bot) Invalidate(bot->RoundRect(rect));
}

void MenuCompositor::InvalidateItem(CompositorItem* item) {
    if (item) InvalidateRect(item->pixelRect);
}

std::vector<PixelRect> MenuCompositor::TakeInvalid() {
    std::vector<PixelRect> taken;
    taken.swap(invalid_);
    return taken;
}

} // namespace TesmarCompositor
