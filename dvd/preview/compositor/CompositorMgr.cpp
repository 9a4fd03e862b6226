// The compositor manager, its render-bot registry and the pixmap contexts.
#include "dvd/preview/compositor/CompositorMgr.h"

#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/preview/compositor/RenderBotGDI.h"
#include "dvd/preview/compositor/RenderBotGL.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Startup.h"
#include "outside/opengl/Wgl.h"

#include <new>
#include <unistd.h>

namespace TesmarCompositor {
namespace {

// Keeps three id-keyed or kind-keyed stores: menu compositors, pixmap contexts and render bots. A
// pixmap context is the drawing target; it owns, holds or borrows a pixmap and keeps a clip set on
// its GDI+ graphics. Threads obtain their own borrowing context through AcquireContext and end it
// with ReleaseContext. The registry starts GDI+ before a bot exists and stops it after the last
// one is gone, so tear-down runs compositors, contexts, registry. The context map is guarded by
// the manager's lock word, while the static words below serialise whole operations.
CompositorMgr* gInstance = nullptr;

// Process-wide lock words, one per guarded operation.
int32_t gInitializeLock = 0;
// AcquireContext and ReleaseContext take their own word first and the manager's lockWord_ inside
// it; new code has to keep that order.
int32_t gAcquireContextLock = 0;
int32_t gReleaseContextLock = 0;
int32_t gCreateBotLock = 0;
// CreateBots calls CreateBot, and SelectBot calls FindBot, while still holding their own locks, so
// the inner operations need different words.
int32_t gCreateBotsLock = 0;
int32_t gFindBotLock = 0;
int32_t gSelectBotLock = 0;
int32_t gDeleteAllBotsLock = 0;

// Bits of the registry's kind mask and the type codes they ask for, in the order they are made.
struct BotMaskRow {
    int32_t bit;
    int32_t typeCode;
};
// Row order is creation order. Mask 0x11 makes the GDI bot, then the GL bot; a mask containing
// 0x1000 raises at the first row, before a bot is made.
constexpr BotMaskRow kBotMaskRows[] = {
    {0x1000, 4096},
    {0x1, kRenderBotTypeGDI},
    {0x10, kRenderBotTypeGL},
    {0x100, kRenderBotTypeD3D},
};

constexpr int32_t kPreviewCanvasWidth = 720;
constexpr int32_t kPreviewCanvasHeight = 576;
constexpr int32_t kBuildCanvasSide = 10;
constexpr int32_t kScreenDepth = 32;

} // namespace

// This is the kernel's thread id, which can be reused once a thread has ended, so a thread's
// shared contexts are to be released before it finishes.
uint32_t CurrentThreadId() {
    return uint32_t(::gettid());
}

UpdateReceiver::~UpdateReceiver() = default;

// ---- Pixmap contexts.

CompositorPixmapContext::CompositorPixmapContext(int32_t id) : id_(id), threadId_(CurrentThreadId()) {
    ResetClip();
}

// sharedFrom_ decides the way out: a borrowed pixmap must only be forgotten, while ReleasePixmap
// may delete it. Zero means not shared, which works because 0 is never given out as a context id.
CompositorPixmapContext::~CompositorPixmapContext() {
    if (sharedFrom_ != 0)
        Unshare();
    else
        ReleasePixmap();
}

WinGDIPIPixmap* CompositorPixmapContext::GetGdiPixmap() const {
    return dynamic_cast<WinGDIPIPixmap*>(pixmap_);
}

// The old pixmap is released, and deleted if owned, before the new pointer is stored, so an owned
// pixmap must not be passed in again.
void CompositorPixmapContext::SetPixmap(WinPIPixmap* pixmap, bool owns) {
    if (pixmap_) ReleasePixmap();
    pixmap_ = pixmap;
    ownsPixmap_ = owns;
    ClipToPixmap();
}

void CompositorPixmapContext::ReplacePixmap(WinPIPixmap* pixmap) {
    const bool owns = ownsPixmap_;
    SetPixmap(pixmap, owns);
}

void CompositorPixmapContext::DropClipGraphics() {
    if (clipHolder_) clipHolder_->ReleaseGraphics();
    clipHolder_ = nullptr;
}

// The order matters: the clip's graphics is given back while the pixmap still exists, OpenGL then
// finishes into its pixels, and only after that may it be deleted. With pixmap_ already null, the
// final ResetClip only zeroes the stored rectangle. ownsPixmap_ keeps its value.
void CompositorPixmapContext::ReleasePixmap() {
    if (!pixmap_) return;
    DropClipGraphics();
    if (glContext_) {
        WinPIPixmapUtils utilities;
        utilities.PostOpenGLDrawToPixmap(pixmap_, deviceContext_, glContext_);
        glContext_ = nullptr;
        deviceContext_ = nullptr;
    }
    if (ownsPixmap_) delete pixmap_;
    pixmap_ = nullptr;
    ResetClip();
}

// Meant for a fresh context, since a pixmap already held would be overwritten without being
// released. The clip is not copied, so a new borrower starts with (0, 0, 0, 0) until SetClip or
// ClipToPixmap is called.
void CompositorPixmapContext::ShareFrom(const CompositorPixmapContext& source) {
    sharedFrom_ = source.id_;
    pixmap_ = source.pixmap_;
    ownsPixmap_ = false;
    deviceContext_ = source.deviceContext_;
    if (source.glContext_ && deviceContext_) {
        // A context of this thread's own on the same dc, sharing the source's lists and textures.
        glContext_ = wgl::CreateContext(deviceContext_);
        if (glContext_) {
            wgl::ShareLists(source.glContext_, glContext_);
            wgl::MakeCurrent(deviceContext_, glContext_);
        }
    }
}

// Giving back the clip's graphics touches the borrowed pixmap, so the source's pixmap must still
// exist here. The OpenGL context is this object's own and is made non-current on the calling
// thread before deletion; the device context belongs to the source and is only forgotten.
void CompositorPixmapContext::Unshare() {
    DropClipGraphics();
    if (glContext_) {
        wgl::MakeCurrent(nullptr, nullptr);
        wgl::DeleteContext(glContext_);
    }
    glContext_ = nullptr;
    sharedFrom_ = 0;
    pixmap_ = nullptr;
    ownsPixmap_ = false;
    deviceContext_ = nullptr;
}

// The results go through locals, so a failure leaves both fields null and a later call tries
// again. On success, ReleasePixmap makes the matching PostOpenGLDrawToPixmap call.
void CompositorPixmapContext::EnsureGLContext() {
    if (!pixmap_ || glContext_) return;
    WinPIPixmapUtils utilities;
    gdi::DcObject* dc = nullptr;
    wgl::ContextObject* context = nullptr;
    if (utilities.PreOpenGLDrawToPixmap(pixmap_, &dc, &context) && context) {
        deviceContext_ = dc;
        glContext_ = context;
    }
}

// The rectangle is stored even when ApplyClip has no GDI+ bitmap to set it on, and it is not cut
// to the pixmap's size.
void CompositorPixmapContext::SetClip(const ContextRect& clip) {
    clip_ = clip;
    ApplyClip(clip_);
}

void CompositorPixmapContext::ResetClip() {
    clip_ = ContextRect{};
    ApplyClip(clip_);
}

void CompositorPixmapContext::ClipToPixmap() {
    clip_ = pixmap_ ? ContextRect{0, 0, pixmap_->GetWidth(), pixmap_->GetHeight()} : ContextRect{};
    ApplyClip(clip_);
}

void CompositorPixmapContext::ApplyClip(const ContextRect& clip) {
    WinGDIPIPixmap* pixmap = GetGdiPixmap();
    if (!pixmap || !pixmap->GetBitmap()) return;
    // The graphics stays acquired while this context holds the pixmap, so that the clip set on it
    // stays in place for every drawing call in between.
    if (clipHolder_ != pixmap) {
        DropClipGraphics();
        pixmap->AcquireGraphics();
        clipHolder_ = pixmap;
    }
    // This acquire is paired with the release below; the earlier one, remembered in clipHolder_,
    // lasts until DropClipGraphics.
    gdiplus::Graphics* graphics = pixmap->AcquireGraphics();
    graphics->SetClipRectI(clip.x, clip.y, clip.width, clip.height, gdiplus::CombineModeReplace);
    pixmap->ReleaseGraphics();
}

// ---- Render-bot registry.

RenderBotRegistry::RenderBotRegistry() {
    gdiplus::GdiplusStartupInput input;
    if (gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr) != gdiplus::Ok) ThrowKVErr(kErrOutOfMemory);
}

RenderBotRegistry::~RenderBotRegistry() {
    // GDI+ requires its objects to be gone before shutdown, so the bots are deleted first.
    DeleteAllBots();
    gdiplus::GdiplusShutdown(gdiplusToken_);
}

bool RenderBotRegistry::CreateBots(int32_t mask) {
    WinSpinLock lock(&gCreateBotsLock);
    kindMask_ = mask;
    for (const BotMaskRow& row : kBotMaskRows)
        if (mask & row.bit) CreateBot(row.typeCode);
    return true;
}

int32_t RenderBotRegistry::CreateBot(int32_t typeCode) {
    WinSpinLock lock(&gCreateBotLock);
    std::unique_ptr<RenderBot> bot;
    try {
        switch (typeCode) {
        case kRenderBotTypeGDI:
            bot = std::make_unique<RenderBotGDI>(kRenderBotGDI, kRenderBotTypeGDI);
            break;
        case kRenderBotTypeGL:
            bot = std::make_unique<RenderBotGL>(kRenderBotGL, kRenderBotTypeGL);
            break;
        case kRenderBotTypeD3D:
            bot = std::make_unique<RenderBotD3D>(kRenderBotD3D, kRenderBotTypeD3D);
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        bot.reset();
    }
    if (!bot) ThrowKVErr(kErrOutOfMemory);
    // The map key is the bot's kind, not the type code: type code 16 is stored, and later found,
    // under kind 2. The kind is read before the pointer is moved away.
    const int32_t kind = bot->GetKind();
    bots_.emplace(kind, std::move(bot)); // an existing bot of the kind stays; the new one goes
    return kind;
}

RenderBot* RenderBotRegistry::FindBot(int32_t kind) {
    WinSpinLock lock(&gFindBotLock);
    auto found = bots_.find(kind);
    return found == bots_.end() ? nullptr : found->second.get();
}

// The kind is recorded even when no bot of it exists; the current bot is then null, so callers
// test GetCurrentBot. The returned kind lets a caller switch back.
int32_t RenderBotRegistry::SelectBot(int32_t kind) {
    WinSpinLock lock(&gSelectBotLock);
    const int32_t previous = currentKind_;
    currentKind_ = kind;
    currentBot_ = FindBot(kind);
    return previous;
}

void RenderBotRegistry::DeleteAllBots() {
    WinSpinLock lock(&gDeleteAllBotsLock);
    // The plain pointer is cleared before the map deletes the bot it refers to. currentKind_ is
    // left as it was.
    currentBot_ = nullptr;
    bots_.clear();
}

// ---- Manager.

CompositorMgr::CompositorMgr() {
    try {
        registry_ = std::make_unique<RenderBotRegistry>();
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    // Set last, so a manager whose registry failed to start never becomes the instance.
    gInstance = this;
}

CompositorMgr::~CompositorMgr() {
    // Compositors first: each deletes its canvas context through this manager.
    compositors_.clear();
    previewCompositor_ = nullptr;
    buildCompositor_ = nullptr;
    {
        // Taken only once the compositors are gone, because the DeleteContext calls they make take
        // this same lock word. The contexts go before the registry because they can hold GDI+
        // graphics.
        WinSpinLock lock(&lockWord_);
        contexts_.clear();
    }
    registry_.reset();
    if (gInstance == this) gInstance = nullptr;
}

CompositorMgr* CompositorMgr::Instance() {
    return gInstance;
}

// CreateBots takes a mask bit, SelectBot a kind. A second call builds a GDI bot that is discarded,
// then begins the scene again on the first one.
void CompositorMgr::Initialize() {
    WinSpinLock lock(&gInitializeLock);
    registry_->CreateBots(0x1);
    registry_->SelectBot(kRenderBotGDI);
    if (RenderBot* bot = registry_->GetCurrentBot()) bot->BeginScene();
}

void CompositorMgr::Update(int32_t, int32_t) {}

int32_t CompositorMgr::NewCompositor(int32_t kind) {
    const int32_t id = ++lastCompositorId_; // a refused kind uses up its id too
    if (kind < kCompositorPlain || kind > kCompositorOther) ThrowKVErr(kErrOutOfMemory);
    std::unique_ptr<MenuCompositor> compositor;
    try {
        compositor = std::make_unique<MenuCompositor>(id);
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    if (kind == kCompositorPreview) {
        compositor->SetFrameSwitch(true);
        compositor->SetHandleSize(6, 6);
    } else if (kind == kCompositorBuild) {
        compositor->SetBuildFlag(true);
    }
    compositors_.emplace(id, std::move(compositor));
    return id;
}

MenuCompositor* CompositorMgr::GetCompositor(int32_t id) {
    auto found = compositors_.find(id);
    if (found == compositors_.end()) ThrowKVErr(kErrOutOfMemory);
    return found->second.get();
}

MenuCompositor* CompositorMgr::GetPreviewCompositor() {
    if (!previewCompositor_) {
        previewCompositor_ = GetCompositor(NewCompositor(kCompositorPreview));
        std::unique_ptr<WinGDIPIPixmap> canvas =
            CreateCompositorPixmap(kPreviewCanvasWidth, kPreviewCanvasHeight, 0);
        // Ownership of the canvas passes to the context. If the canvas could not be made,
        // release() yields null and the compositor gets a context without a pixmap.
        CompositorPixmapContext* context = NewPixmapContext(canvas.release(), true);
        previewCompositor_->SetContext(context);
        if (RenderBot* bot = registry_->GetCurrentBot()) bot->ClearMarker(context);
    }
    return previewCompositor_;
}

MenuCompositor* CompositorMgr::GetBuildCompositor() {
    if (!buildCompositor_) {
        buildCompositor_ = GetCompositor(NewCompositor(kCompositorBuild));
        buildCompositor_->SetCanvasSize(kBuildCanvasSide, kBuildCanvasSide);
    }
    return buildCompositor_;
}

// The caller must hold lockWord_. Zero is skipped because it stands for "not shared" and "no
// context". With the counter at 5 and id 6 in use, the answer is 7; with it at -1, the search
// resumes at 1.
int32_t CompositorMgr::NextContextIdLocked() {
    do {
        lastContextId_ = lastContextId_ == -1 ? 1 : lastContextId_ + 1;
    } while (lastContextId_ == 0 || contexts_.count(lastContextId_) != 0);
    return lastContextId_;
}

int32_t CompositorMgr::NextContextId() {
    WinSpinLock lock(&lockWord_);
    return NextContextIdLocked();
}

void CompositorMgr::SetLastContextId(int32_t id) {
    WinSpinLock lock(&lockWord_);
    lastContextId_ = id;
}

int32_t CompositorMgr::NewContext() {
    WinSpinLock lock(&lockWord_);
    const int32_t id = NextContextIdLocked();
    try {
        contexts_.emplace(id, std::make_unique<CompositorPixmapContext>(id));
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    return id;
}

CompositorPixmapContext* CompositorMgr::NewPixmapContext(WinPIPixmap* pixmap, bool owns) {
    WinSpinLock lock(&lockWord_);
    const int32_t id = NextContextIdLocked();
    std::unique_ptr<CompositorPixmapContext> context;
    try {
        context = std::make_unique<CompositorPixmapContext>(id);
    } catch (const std::bad_alloc&) {
        // An owned pixmap already belongs to this call, so it is deleted before raising.
        if (owns) delete pixmap;
        ThrowKVErr(kErrOutOfMemory);
    }
    if (pixmap) context->SetPixmap(pixmap, owns);
    CompositorPixmapContext* made = context.get();
    contexts_.emplace(id, std::move(context));
    return made;
}

CompositorPixmapContext* CompositorMgr::FindContextLocked(int32_t id) {
    auto found = contexts_.find(id);
    return found == contexts_.end() ? nullptr : found->second.get();
}

// The lock covers only the lookup. The returned pointer stays valid until the context is deleted,
// as the map stores it by unique_ptr.
CompositorPixmapContext* CompositorMgr::GetContext(int32_t id) {
    WinSpinLock lock(&lockWord_);
    CompositorPixmapContext* context = FindContextLocked(id);
    if (!context) ThrowKVErr(kErrOutOfMemory);
    return context;
}

size_t CompositorMgr::GetContextCount() {
    WinSpinLock lock(&lockWord_);
    return contexts_.size();
}

void CompositorMgr::DeleteContext(int32_t id) {
    // The whole deletion holds the lock, so no other thread finds the context half destroyed.
    WinSpinLock lock(&lockWord_);
    auto found = contexts_.find(id);
    if (found == contexts_.end()) return;
    contexts_.erase(found);
}

void CompositorMgr::DeleteContext(CompositorPixmapContext* context) {
    if (context) DeleteContext(context->GetId());
}

int32_t CompositorMgr::AcquireContext(int32_t id) {
    WinSpinLock lock(&gAcquireContextLock);
    // Tested before the preview compositor is asked for, so with no contexts an id of 0 answers 0
    // and creates nothing.
    if (GetContextCount() == 0) return 0;
    CompositorPixmapContext* source = nullptr;
    if (id != 0) {
        source = GetContext(id);
    } else {
        source = GetPreviewCompositor()->GetContext();
        if (!source) ThrowKVErr(kErrOutOfMemory);
        // Replacing 0 by the real id makes AcquireContext(0) and a call naming the preview canvas
        // find the same shared context below.
        id = source->GetId();
    }
    const uint32_t thread = CurrentThreadId();
    {
        WinSpinLock mapLock(&lockWord_);
        for (const auto& [key, context] : contexts_)
            if (context->GetSharedFrom() == id && context->GetThreadId() == thread) return key;
    }
    // The constructor records the calling thread, which the search above compares. If thread T
    // acquires context 3 and gets 7, its next call for 3 finds 7 again. The map lock is dropped
    // first because NewContext takes it.
    const int32_t made = NewContext();
    GetContext(made)->ShareFrom(*source);
    return made;
}

// There is no use count: one release ends a context however often it was acquired. With id 0 the
// map's order picks the thread's lowest shared id; if none is found, id stays 0 and GetContext
// raises.
void CompositorMgr::ReleaseContext(int32_t id) {
    WinSpinLock lock(&gReleaseContextLock);
    if (id == 0) {
        const uint32_t thread = CurrentThreadId();
        WinSpinLock mapLock(&lockWord_);
        for (const auto& [key, context] : contexts_)
            if (context->GetThreadId() == thread && context->GetSharedFrom() != 0) {
                id = key;
                break;
            }
    }
    // An explicit id must name a shared context, because Unshare forgets the pixmap without
    // deleting it.
    GetContext(id)->Unshare();
    DeleteContext(id);
}

std::unique_ptr<WinGDIPIPixmap> CreateCompositorPixmap(int32_t width, int32_t height, int32_t depth) {
    if (width < 0 || height < 0) return nullptr;
    try {
        // A zero side gives an empty pixmap object and ignores the depth, whereas a negative side
        // gives null: (0, 576) is empty, (-1, 576) is null. A 720 x 576 request with depth 0 is
        // made with 32 bits.
        if (width == 0 || height == 0) return std::make_unique<WinGDIPIPixmap>();
        return std::make_unique<WinGDIPIPixmap>(width, height, depth == 0 ? kScreenDepth : depth, nullptr,
                                                false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const KV_X&) {
        return nullptr;
    }
}

} // namespace TesmarCompositor
