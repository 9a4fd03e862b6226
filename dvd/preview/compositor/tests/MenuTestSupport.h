// Shared fixtures of the menu compositor tests: a recording render bot over the GDI+ bot, a
// manager with a compositor, menus and projects parsed from tree text, and pixel helpers.
#pragma once

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorCache.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/compositor/RenderBotGDI.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/gdiplus/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace menutest {

// One call seen by the recording bot.
struct BotCall {
    std::string op;
    PixelRect rect;
    float depth = 0.0f;
    TesmarCompositor::RenderColour colour;
    std::u16string text;
    double scaleX = 0.0;
    double scaleY = 0.0;
    std::optional<TesmarCompositor::ShadowParams> shadow;
};

// The GDI+ bot that also records the calls the items make; drawing still happens.
class RecordingBot : public TesmarCompositor::RenderBotGDI {
public:
    RecordingBot() : RenderBotGDI(TesmarCompositor::kRenderBotGDI, TesmarCompositor::kRenderBotTypeGDI) {}
    void FillRect(TesmarCompositor::CompositorPixmapContext* context, const FloatRect& rect, float depth,
                  const TesmarCompositor::RenderColour& colour) override {
        calls.push_back({"FillRect", RoundRect(rect), depth, colour, {}, 0, 0, {}});
        RenderBotGDI::FillRect(context, rect, depth, colour);
    }
    void DrawDashedRect(TesmarCompositor::CompositorPixmapContext* context, const PixelRect& rect,
                        float depth, const TesmarCompositor::RenderColour& colour) override {
        calls.push_back({"DrawDashedRect", rect, depth, colour, {}, 0, 0, {}});
        RenderBotGDI::DrawDashedRect(context, rect, depth, colour);
    }
    void DrawText(TesmarCompositor::CompositorPixmapContext* context, const std::u16string& text,
                  int32_t unused, const PixelRect& rect, int32_t alignment, int32_t speed,
                  int32_t unused2) override {
        calls.push_back({"DrawText", rect, 0.0f, {}, text, textScaleX_, textScaleY_, {}});
        RenderBotGDI::DrawText(context, text, unused, rect, alignment, speed, unused2);
    }
    void DrawTextSimple(TesmarCompositor::CompositorPixmapContext* context, const std::u16string& text,
                        const PixelRect& rect, int32_t alignment,
                        const TesmarCompositor::ShadowParams* shadow, float depth) override {
        calls.push_back({"DrawTextSimple", rect, depth, {}, text, textScaleX_, textScaleY_, {}});
        if (shadow) calls.back().shadow = *shadow;
        RenderBotGDI::DrawTextSimple(context, text, rect, alignment, shadow, depth);
    }
    std::vector<BotCall> Named(const std::string& op) const {
        std::vector<BotCall> found;
        for (const BotCall& call : calls)
            if (call.op == op) found.push_back(call);
        return found;
    }
    std::vector<BotCall> calls;
};

// A GDI+ pixmap that keeps the debug names it is given, in order.
class NamedPixmap : public WinGDIPIPixmap {
public:
    NamedPixmap(int32_t width, int32_t height) : WinGDIPIPixmap(width, height, 32, nullptr, false, false) {}
    void SetDebugName(const char* name) override { names.emplace_back(name); }
    std::vector<std::string> names;
};

// A manager, a compositor with a canvas, and a project "DR" holding the menu "M" and the PGC "P".
class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        manager_ = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager_->Initialize();
        compositor_ = manager_->GetCompositor(manager_->NewCompositor(TesmarCompositor::kCompositorPlain));
        compositor_->SetCanvasSize(720, 480);
    }
    void TearDown() override { manager_.reset(); }
    // Parses "DR = { <body> }" and binds the menu "M" and PGC "P" (children of the root).
    void LoadProject(const std::string& body) {
        project_ = roottest::ParseTree("DR = { " + body + " }");
        ASSERT_TRUE(project_);
        AVTreeMultiNode* root = project_->AsMultiNode();
        AVTreeMultiNode* menuNode = roottest::NodeAt(project_, {"M"});
        AVTreeMultiNode* pgcNode = roottest::NodeAt(project_, {"P"});
        AVUndo::SetChildFactory(root, DravelCore::DREditorBase::kSchema.GetChildFactory());
        menu_ = MenuCore::MenuEditor(EditorLocator{menuNode, root, accessor_, nullptr});
        pgc_ = PGCEditor(EditorLocator{pgcNode, root, accessor_, nullptr});
    }
    // Parses a whole project text and binds the menu of the session file "S" and the PGC "P", where a
    // project keeps them (so that the tree's notifications know their classes).
    void LoadSessionProject(const std::string& text) {
        project_ = roottest::ParseTree(text);
        ASSERT_TRUE(project_);
        AVTreeMultiNode* root = project_->AsMultiNode();
        AVUndo::SetChildFactory(root, DravelCore::DREditorBase::kSchema.GetChildFactory());
        menu_ = MenuCore::MenuEditor(EditorLocator{roottest::NodeAt(project_, {"sessionFiles", "S", "menu"}),
                                                   root, accessor_, nullptr});
        pgc_ = PGCEditor(EditorLocator{roottest::NodeAt(project_, {"PGC", "P"}), root, accessor_, nullptr});
        ASSERT_TRUE(menu_.IsValid());
        ASSERT_TRUE(pgc_.IsValid());
    }
    DREditor Root() { return DREditor(project_->AsMultiNode(), accessor_); }
    static uint32_t PixelAt(WinPIPixmap* pixmap, int32_t x, int32_t y) {
        PixLock held(pixmap);
        const uint8_t* p = pixmap->GetRowPointer(uint16_t(y)) + 4 * x;
        return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    // Fills the canvas with one ARGB colour.
    void FillCanvas(uint32_t argb) {
        auto* canvas = compositor_->GetContext()->GetGdiPixmap();
        canvas->AcquireGraphics()->Clear(argb);
        canvas->ReleaseGraphics();
    }

    std::unique_ptr<TesmarCompositor::CompositorMgr> manager_;
    TesmarCompositor::MenuCompositor* compositor_ = nullptr;
    NodePtr project_;
    NodePtr undoRoot_{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor_{undoRoot_.Get()};
    MenuCore::MenuEditor menu_;
    PGCEditor pgc_;
};

} // namespace menutest
