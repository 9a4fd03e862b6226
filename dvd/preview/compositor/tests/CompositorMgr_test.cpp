// Compositor manager: context ids, acquiring and releasing shared contexts, bots, the engine's
// compositors and clips.
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/gdiplus/Graphics.h"
#include "outside/gdiplus/Startup.h"
#include "outside/opengl/Wgl.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace TesmarCompositor;

// Expects KV_X ('KVer', 1) from the call.
template <typename Call> void ExpectKVer1(Call call) {
    // Reaching the line after the call means that nothing was thrown. That failure is not fatal,
    // so the rest of the test still runs; an exception of another type is not caught here and
    // fails the test by itself.
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 1);
        EXPECT_EQ(error.GetDomain(), 0x4B566572u); // 'KVer'
    }
}

// Each test has a manager of its own, so context and compositor ids start afresh and the numbers
// expected below do not depend on which tests ran before.
class CompositorMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = std::make_unique<CompositorMgr>();
        manager_->Initialize();
    }
    void TearDown() override { manager_.reset(); }

    std::unique_ptr<CompositorMgr> manager_;
};

TEST_F(CompositorMgrTest, InstanceLivesWithTheManagerAndGdiplusWithTheRegistry) {
    EXPECT_EQ(CompositorMgr::Instance(), manager_.get());
    // The session count belongs to the whole process and may include sessions held elsewhere, so
    // the test compares it before and after instead of expecting a fixed number.
    const int32_t sessions = gdiplus::GdiplusSessionCount();
    EXPECT_GE(sessions, 1);
    // Destroys the manager early; the reset in TearDown then finds an empty pointer and does
    // nothing.
    manager_.reset();
    EXPECT_EQ(CompositorMgr::Instance(), nullptr);
    EXPECT_EQ(gdiplus::GdiplusSessionCount(), sessions - 1);
}

TEST_F(CompositorMgrTest, ContextIdsStartAtOneWrapAndSkipLiveIds) {
    EXPECT_EQ(manager_->NewContext(), 1);
    EXPECT_EQ(manager_->NewContext(), 2);
    // Ids count up through the negative numbers. The step from -1 leaves out 0, which
    // AcquireContext and ReleaseContext take as an argument that names no particular context.
    manager_->SetLastContextId(-2);
    EXPECT_EQ(manager_->NextContextId(), -1);
    // After -1 comes 1, which is in use, and 2, which is in use too.
    EXPECT_EQ(manager_->NextContextId(), 3);
    manager_->DeleteContext(1);
    // With context 1 deleted its number is free again, so the same wrap now stops at 1 instead of
    // going on to 3.
    manager_->SetLastContextId(-1);
    EXPECT_EQ(manager_->NextContextId(), 1);
    manager_->DeleteContext(12345); // unknown: nothing
    ExpectKVer1([&] { manager_->GetContext(12345); });
}

TEST_F(CompositorMgrTest, AcquireAndRelease) {
    // No context at all: 0, nothing made.
    EXPECT_EQ(manager_->AcquireContext(0), 0);
    EXPECT_EQ(manager_->GetContextCount(), 0u);
    // Nothing was acquired on this thread, so there is nothing to release, and that is an error
    // and not a silent return.
    ExpectKVer1([&] { manager_->ReleaseContext(0); });

    // Asking for the preview compositor creates its canvas context. From then on AcquireContext(0)
    // has something to share from.
    MenuCompositor* preview = manager_->GetPreviewCompositor();
    CompositorPixmapContext* canvas = preview->GetContext();
    ASSERT_NE(canvas, nullptr);
    const int32_t mine = manager_->AcquireContext(0);
    EXPECT_NE(mine, 0);
    // A thread that already holds a shared context gets the same id again. Acquires are not
    // counted: the single release further down ends it, and a second release throws.
    EXPECT_EQ(manager_->AcquireContext(0), mine);
    CompositorPixmapContext* shared = manager_->GetContext(mine);
    EXPECT_EQ(shared->GetSharedFrom(), canvas->GetId());
    EXPECT_EQ(shared->GetPixmap(), canvas->GetPixmap());

    int32_t theirs = 0;
    // Shared contexts are kept per thread, so this one gets a different id and must release it
    // itself. The join comes before theirs is read, so no lock is needed.
    std::thread other([&] {
        theirs = manager_->AcquireContext(0);
        manager_->ReleaseContext(0);
    });
    other.join();
    EXPECT_NE(theirs, 0);
    EXPECT_NE(theirs, mine);

    // Releasing deletes the shared context but not the borrowed canvas.
    manager_->ReleaseContext(0);
    ExpectKVer1([&] { manager_->GetContext(mine); });
    // Reading the width shows that the canvas pixmap is still alive after the context that
    // borrowed it has gone.
    EXPECT_EQ(canvas->GetPixmap()->GetWidth(), 720);
    ExpectKVer1([&] { manager_->ReleaseContext(0); });
    ExpectKVer1([&] { manager_->AcquireContext(999); });
}

TEST_F(CompositorMgrTest, OwnedPixmapsGoWithTheirContext) {
    // A pixmap whose deletion is observed.
    struct Watched : WinGDIPIPixmap {
        explicit Watched(bool* gone) : WinGDIPIPixmap(4, 4, 32, nullptr, false), gone_(gone) {}
        ~Watched() override { *gone_ = true; }
        bool* gone_;
    };
    // Declared before the pixmaps, because the destructor of the local one writes its flag when
    // the test ends.
    bool firstGone = false, secondGone = false, borrowedGone = false;
    CompositorPixmapContext* context = manager_->NewPixmapContext(new Watched(&firstGone), true);
    // Replacing an owned pixmap deletes the old one at once, not when the context goes.
    context->SetPixmap(new Watched(&secondGone), true);
    EXPECT_TRUE(firstGone);
    // Lives on the stack, so it must be handed over as not owned; a context that deleted it would
    // destroy it twice.
    Watched borrowed(&borrowedGone);
    CompositorPixmapContext* holder = manager_->NewPixmapContext(&borrowed, false);
    const int32_t sharing = manager_->NewContext();
    // Sharing never passes on ownership: deleting first the sharer and then the holder leaves the
    // borrowed pixmap untouched.
    manager_->GetContext(sharing)->ShareFrom(*holder);
    manager_->DeleteContext(sharing);
    manager_->DeleteContext(holder);
    EXPECT_FALSE(borrowedGone);
    manager_->DeleteContext(context);
    EXPECT_TRUE(secondGone);
}

TEST_F(CompositorMgrTest, ClipsOfContexts) {
    const int32_t empty = manager_->NewContext();
    // A context without a pixmap has no size to clip to and ends up with an empty rectangle.
    manager_->GetContext(empty)->ClipToPixmap();
    EXPECT_EQ(manager_->GetContext(empty)->GetClip(), (ContextRect{0, 0, 0, 0}));

    auto* pixmap = new WinGDIPIPixmap(40, 30, 32, nullptr, false);
    CompositorPixmapContext* context = manager_->NewPixmapContext(pixmap, true);
    EXPECT_EQ(context->GetClip(), (ContextRect{0, 0, 40, 30}));
    context->SetClip(ContextRect{5, 6, 7, 8});
    gdiplus::Graphics* graphics = pixmap->AcquireGraphics();
    EXPECT_TRUE(graphics->IsClipped());
    EXPECT_EQ(graphics->GetClipRect().X, 5);
    // The height is 8, not 8 - 6 = 2, so the last two numbers of a clip are a size and not the
    // right and bottom edges.
    EXPECT_EQ(graphics->GetClipRect().Height, 8);
    pixmap->ReleaseGraphics();

    // A plain pixmap gets no GDI+ clip, and nothing breaks.
    auto* plain = new WinPIPixmap(40, 30, 32);
    CompositorPixmapContext* plainContext = manager_->NewPixmapContext(plain, true);
    plainContext->SetClip(ContextRect{1, 1, 2, 2});
    EXPECT_EQ(plainContext->GetClip(), (ContextRect{1, 1, 2, 2}));
    EXPECT_EQ(plainContext->GetGdiPixmap(), nullptr);
}

TEST_F(CompositorMgrTest, BotsAndCompositors) {
    RenderBotRegistry& registry = manager_->GetRegistry();
    EXPECT_EQ(registry.GetBotCount(), 1u);
    EXPECT_EQ(registry.GetKindMask(), 0x1);
    ASSERT_NE(registry.FindBot(kRenderBotGDI), nullptr);
    EXPECT_EQ(registry.FindBot(kRenderBotGL), nullptr);
    EXPECT_EQ(registry.GetCurrentBot(), registry.FindBot(kRenderBotGDI));
    // An unknown bot type is refused, and so is a mask with an unknown bit in the next call.
    ExpectKVer1([&] { registry.CreateBot(2); });
    ExpectKVer1([&] { registry.CreateBots(0x1000); });
    RenderBot* gdi = registry.FindBot(kRenderBotGDI);
    // CreateBot takes a type but returns a kind, the value that FindBot and SelectBot work with.
    EXPECT_EQ(registry.CreateBot(kRenderBotTypeGDI), kRenderBotGDI);
    EXPECT_EQ(registry.FindBot(kRenderBotGDI), gdi); // the older bot stays
    EXPECT_EQ(registry.CreateBot(kRenderBotTypeD3D), kRenderBotD3D);
    // SelectBot returns the kind selected before. No GL bot exists, so the current bot becomes
    // null, yet the choice is remembered: the next call returns GL.
    EXPECT_EQ(registry.SelectBot(kRenderBotGL), kRenderBotGDI);
    EXPECT_EQ(registry.GetCurrentBot(), nullptr);
    EXPECT_EQ(registry.SelectBot(kRenderBotGDI), kRenderBotGL);

    // The build compositor is made once, with a 10 x 10 canvas; the preview one is 720 x 576 red.
    MenuCompositor* build = manager_->GetBuildCompositor();
    EXPECT_EQ(manager_->GetBuildCompositor(), build);
    EXPECT_TRUE(build->GetBuildFlag());
    ASSERT_NE(build->GetContext(), nullptr);
    EXPECT_EQ(build->GetContext()->GetPixmap()->GetWidth(), 10);
    EXPECT_EQ(build->GetContext()->GetPixmap()->GetHeight(), 10);
    MenuCompositor* preview = manager_->GetPreviewCompositor();
    EXPECT_TRUE(preview->GetFrameSwitch());
    EXPECT_EQ(preview->GetHandleSize(), (PixelPoint{6, 6}));
    WinPIPixmap* canvas = preview->GetContext()->GetPixmap();
    ASSERT_EQ(canvas->GetWidth(), 720);
    ASSERT_EQ(canvas->GetHeight(), 576);
    // The pairs are row first, then column: the first pixel, the last one at (575, 719), and one
    // inside.
    for (auto [row, column] : {std::pair{0, 0}, std::pair{575, 719}, std::pair{300, 400}}) {
        uint8_t r = 0, g = 0, b = 0;
        canvas->GetPixelRGB(uint16_t(row), uint16_t(column), r, g, b);
        EXPECT_EQ(r, 255);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 0);
    }
    EXPECT_EQ(manager_->GetCompositorCount(), 2u);
    ExpectKVer1([&] { manager_->NewCompositor(4); }); // the refused kind has used up id 3
    ExpectKVer1([&] { manager_->GetCompositor(77); });
    // The build and preview compositors have ids 1 and 2 and the refused one used up 3, so the
    // next is 4.
    EXPECT_EQ(manager_->NewCompositor(0), 4);
}

TEST_F(CompositorMgrTest, SharedContextsGetOpenGLContextsOfTheirOwn) {
    // The canvas is only lent to the manager, which outlives this test body. The context must
    // therefore be deleted at the end, before the canvas goes out of scope.
    WinPIPixmap canvas(64, 48, 32);
    CompositorPixmapContext* source = manager_->NewPixmapContext(&canvas, false);
    source->EnsureGLContext();
    ASSERT_NE(source->GetGLContext(), nullptr);
    source->EnsureGLContext(); // a second call keeps the context
    wgl::ContextObject* sourceGl = source->GetGLContext();
    wgl::ContextObject* theirs = nullptr;
    bool current = false;
    // An OpenGL context can be current in only one thread at a time, so the shared context needs
    // one of its own. Acquiring also makes it current on this thread, and releasing leaves the
    // thread with none.
    std::thread other([&] {
        const int32_t id = manager_->AcquireContext(source->GetId());
        CompositorPixmapContext* shared = manager_->GetContext(id);
        theirs = shared->GetGLContext();
        current = wgl::GetCurrentContext() == theirs;
        manager_->ReleaseContext(0);
        EXPECT_EQ(wgl::GetCurrentContext(), nullptr);
    });
    other.join();
    EXPECT_NE(theirs, nullptr);
    // The other thread has already released its context, so this pointer is only compared and not
    // followed.
    EXPECT_NE(theirs, sourceGl);
    EXPECT_TRUE(current);
    manager_->DeleteContext(source);
}

TEST(CompositorPixmapTest, SizesAndDepths) {
    // Depth 0 asks for no particular depth and gives 32 bits.
    auto screen = CreateCompositorPixmap(8, 6, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetDepth(), 32);
    EXPECT_EQ(CreateCompositorPixmap(8, 6, 24)->GetDepth(), 24);
    EXPECT_EQ(CreateCompositorPixmap(8, 6, 7), nullptr);
    EXPECT_EQ(CreateCompositorPixmap(-1, 6, 32), nullptr);
    // The byte count would be about 2^31 * 2^31 * 4 = 2^64, too much even for 64 bits, so the
    // sizes have to be checked before they are multiplied. The answer is null, not an exception.
    EXPECT_EQ(CreateCompositorPixmap(INT32_MAX, INT32_MAX, 32), nullptr);
    // Zero is a valid width, unlike a negative one: the result is an empty pixmap and not null.
    auto empty = CreateCompositorPixmap(0, 6, 32);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetWidth(), 0);
}

} // namespace
