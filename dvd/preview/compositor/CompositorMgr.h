// The engine-wide compositor manager: render bots (and the start and stop of GDI+), the engine's
// menu compositors by id and the pixmap contexts, the drawing targets of every render bot.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class WinGDIPIPixmap;
class WinPIPixmap;
namespace gdi {
struct DcObject;
}
namespace wgl {
struct ContextObject;
}

namespace TesmarCompositor {

class MenuCompositor;
class RenderBot;

// A receiver of (value, value) updates.
class UpdateReceiver {
public:
    UpdateReceiver() = default;
    UpdateReceiver(const UpdateReceiver&) = delete;
    UpdateReceiver& operator=(const UpdateReceiver&) = delete;
    virtual ~UpdateReceiver();
    virtual void Update(int32_t first, int32_t second) = 0;
};

// A clip or canvas rectangle of a context: x, y, width, height in pixels.
struct ContextRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const ContextRect&) const = default;
};

// A pixmap with its device context, optional OpenGL context, clip rectangle and the thread that
// made it. Made and deleted only through the manager. A context either owns its pixmap (deleted
// when the context lets it go), holds one it does not own, or borrows another context's pixmap
// and device context (shared; the borrowed pixmap is never deleted here). One thread at a time.
class CompositorPixmapContext {
public:
    // No pixmap, not shared, the calling thread recorded, clip (0, 0, 0, 0).
    explicit CompositorPixmapContext(int32_t id);
    CompositorPixmapContext(const CompositorPixmapContext&) = delete;
    CompositorPixmapContext& operator=(const CompositorPixmapContext&) = delete;
    // A shared context unshares; any other releases its pixmap.
    virtual ~CompositorPixmapContext();

    // Releases the current pixmap first; then holds this one and clips to it.
    void SetPixmap(WinPIPixmap* pixmap, bool owns);
    // Ends an OpenGL context on the pixmap (its picture lands in the pixels), deletes an owned
    // pixmap, forgets the pixmap and resets the clip. Nothing without a pixmap.
    void ReleasePixmap();
    // Borrows the source's pixmap and device context; when the source has an OpenGL context, a
    // new one sharing its lists is made on that device context and made current on the calling
    // thread.
    void ShareFrom(const CompositorPixmapContext& source);
    // Deletes an own OpenGL context and forgets what was borrowed.
    void Unshare();
    // With a pixmap and no OpenGL context yet: makes one drawing into the pixmap, current on the
    // calling thread. A pixmap OpenGL cannot draw into leaves the context without one.
    void EnsureGLContext();
    void SetClip(const ContextRect& clip);
    // Clip (0, 0, 0, 0).
    void ResetClip();
    // Clip to the whole pixmap, or (0, 0, 0, 0) without one.
    void ClipToPixmap();
    // Hands the rectangle to the GDI+ graphics of a GDI+ pixmap (replacing its clip); a failing
    // status stays in the graphics. Other pixmaps, and no pixmap, get nothing.
    void ApplyClip(const ContextRect& clip);

    int32_t GetId() const { return id_; }
    bool OwnsPixmap() const { return ownsPixmap_; }
    WinPIPixmap* GetPixmap() const { return pixmap_; }
    // The pixmap when it is a GDI+ pixmap, else null.
    WinGDIPIPixmap* GetGdiPixmap() const;
    gdi::DcObject* GetDeviceContext() const { return deviceContext_; }
    wgl::ContextObject* GetGLContext() const { return glContext_; }
    uint32_t GetThreadId() const { return threadId_; }
    int32_t GetSharedFrom() const { return sharedFrom_; }
    const ContextRect& GetClip() const { return clip_; }
    // Puts a new pixmap in place of the current one (the picture operations of the render bots),
    // keeping the own-the-pixmap flag as it was.
    void ReplacePixmap(WinPIPixmap* pixmap);

private:
    void DropClipGraphics();

    int32_t id_;
    bool ownsPixmap_ = false;
    WinPIPixmap* pixmap_ = nullptr;
    gdi::DcObject* deviceContext_ = nullptr;
    wgl::ContextObject* glContext_ = nullptr;
    uint32_t threadId_ = 0;
    int32_t sharedFrom_ = 0;
    ContextRect clip_;
    // The GDI+ pixmap whose graphics this context holds so that the clip it set stays in place.
    WinGDIPIPixmap* clipHolder_ = nullptr;
};

// The render bots by kind and the engine's GDI+ session. Every operation runs under a process-wide
// lock of its own.
class RenderBotRegistry {
public:
    // Starts GDI+ (KV_X ('KVer', 1) when it refuses).
    RenderBotRegistry();
    RenderBotRegistry(const RenderBotRegistry&) = delete;
    RenderBotRegistry& operator=(const RenderBotRegistry&) = delete;
    // Deletes every bot, then stops GDI+.
    ~RenderBotRegistry();

    // Stores the mask, then makes the bots of its bits in the order 0x1000 (no such kind: KV_X
    // ('KVer', 1)), 0x1, 0x10, 0x100. Answers true.
    bool CreateBots(int32_t mask);
    // Type code 1 makes the GDI+ bot (kind 1), 16 the OpenGL bot (kind 2), 256 the Direct3D bot
    // (kind 3); another code raises KV_X ('KVer', 1). An existing bot of the kind is kept (the new
    // one is deleted). Answers the kind.
    int32_t CreateBot(int32_t typeCode);
    RenderBot* FindBot(int32_t kind);
    // Makes the kind's bot (none when it was not made) the current one; answers the old kind.
    int32_t SelectBot(int32_t kind);
    void DeleteAllBots();

    int32_t GetKindMask() const { return kindMask_; }
    int32_t GetCurrentKind() const { return currentKind_; }
    RenderBot* GetCurrentBot() const { return currentBot_; }
    size_t GetBotCount() const { return bots_.size(); }

private:
    int32_t kindMask_ = 0;
    int32_t currentKind_ = 0;
    RenderBot* currentBot_ = nullptr;
    std::map<int32_t, std::unique_ptr<RenderBot>> bots_;
    uintptr_t gdiplusToken_ = 0;
};

// Compositor kinds of NewCompositor.
inline constexpr int32_t kCompositorPlain = 0;
inline constexpr int32_t kCompositorPreview = 1;
inline constexpr int32_t kCompositorBuild = 2;
inline constexpr int32_t kCompositorOther = 3;

// The manager. Construction registers it as the instance (an older instance must have been
// deleted first); destruction deletes the compositors, then the remaining contexts, then the
// registry (bots, then GDI+), and clears the instance. Unknown ids raise KV_X ('KVer', 1).
class CompositorMgr : public UpdateReceiver {
public:
    CompositorMgr();
    ~CompositorMgr() override;

    // The manager, or null before start-up and after shut-down.
    static CompositorMgr* Instance();

    // Makes the GDI+ bot, selects it and begins its scene.
    void Initialize();
    // Does nothing.
    void Update(int32_t first, int32_t second) override;

    // A new compositor with the next id (1, 2, 3 ..., never reused) and the kind's settings: 1 frame
    // switch on and handle size (6, 6), 2 the build flag on, 0 and 3 nothing. Another kind raises
    // KV_X ('KVer', 1).
    int32_t NewCompositor(int32_t kind);
    MenuCompositor* GetCompositor(int32_t id);
    // The kind-1 compositor, made on first use with a 720 x 576 canvas cleared to the marker.
    MenuCompositor* GetPreviewCompositor();
    // The kind-2 compositor, made on first use with a 10 x 10 canvas.
    MenuCompositor* GetBuildCompositor();

    // A context without pixmap; answers its id.
    int32_t NewContext();
    // A context holding the pixmap (a null pixmap makes a context without one).
    CompositorPixmapContext* NewPixmapContext(WinPIPixmap* pixmap, bool owns);
    CompositorPixmapContext* GetContext(int32_t id);
    // Deletes the context; an unknown id (or a null context) does nothing.
    void DeleteContext(int32_t id);
    void DeleteContext(CompositorPixmapContext* context);
    // A context of the calling thread that shares the canvas of context `id` (0: the preview
    // compositor's canvas). The same thread gets the same context again. 0 when there is no
    // context at all.
    int32_t AcquireContext(int32_t id);
    // Unshares and deletes the context (0: the calling thread's first shared context). KV_X
    // ('KVer', 1) when there is no such context.
    void ReleaseContext(int32_t id);
    // The next free context id: counts up from the last one, 1 after -1, skipping ids in use.
    int32_t NextContextId();

    RenderBotRegistry& GetRegistry() { return *registry_; }
    size_t GetContextCount();
    size_t GetCompositorCount() const { return compositors_.size(); }
    // Where the context-id counter stands (tests set it to exercise the wrap).
    void SetLastContextId(int32_t id);

private:
    int32_t NextContextIdLocked();
    CompositorPixmapContext* FindContextLocked(int32_t id);

    int32_t lockWord_ = 0;
    std::unique_ptr<RenderBotRegistry> registry_;
    MenuCompositor* previewCompositor_ = nullptr;
    MenuCompositor* buildCompositor_ = nullptr;
    int32_t lastCompositorId_ = 0;
    std::map<int32_t, std::unique_ptr<MenuCompositor>> compositors_;
    int32_t lastContextId_ = 0;
    std::map<int32_t, std::unique_ptr<CompositorPixmapContext>> contexts_;
};

// A new GDI+ pixmap of the size; depth 0 asks for one like the screen (32 bits here, there being
// no screen). Null when it cannot be made (no memory, a size not above 0, an unsupported depth).
std::unique_ptr<WinGDIPIPixmap> CreateCompositorPixmap(int32_t width, int32_t height, int32_t depth);

// The calling thread's identifier.
uint32_t CurrentThreadId();

} // namespace TesmarCompositor
