// The adornment manager's Draw on a 1920 x 1080 overlay with 200 adornments (half of them blinking),
// after one blink tick and after a scale change, beside a memset of the same damage, Ulvane's composite
// over the whole overlay and, as the outside reference, pixman's OVER of the same damage rectangles
// (premultiplied: speed only). Then the polygon rasteriser over 1,080 rows of a 1,000-vertex polygon
// beside FreeType's smooth renderer of the same polygon and a memset of the same area. Last, the object
// adornment manager's Refresh over 300 visible objects after one object changed, against after a
// selection change (which rebuilds every object's set).
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "title/document/Restrel.h"
#include "title/editing/LayoutRecState.h"
#include "title/editing/tools/AdornmentManager.h"
#include "title/editing/tools/ObjectAdornmentManager.h"
#include "title/editing/tools/PolygonRasteriser.h"
#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/editing/tools/tests/FakeHost.h"
#include "title/editing/tools/tests/FreeTypeLoops.h"
#include "title/framework/ScopedLocks.h"
#include "title/layers/ulvane/Ulvane.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutServices.h"

namespace {

using Lumaret::Implementation::Rect;

constexpr int32_t kWidth = 1920, kHeight = 1080;

// A filled rectangle; the blinking ones follow the blink phase and ask for a redraw when it turns.
class BenchAdornment final : public Lumaret::Implementation::BasicAdornment {
public:
    BenchAdornment(Rect area, uint32_t colour, bool blinking)
        : area_(area), colour_(colour), blinking_(blinking) {}
    Lumaret::Implementation::AdornmentDrawingManager* GetOwner() override { return owner_; }
    int32_t GetHandle() override { return handle_; }
    int32_t GetGroup() override { return 0; }
    Lumaret::InteractiveHost* GetHost() override { return nullptr; }
    void Attach(Lumaret::Implementation::AdornmentDrawingManager* owner, int32_t handle, int32_t) override {
        owner_ = owner;
        handle_ = handle;
    }
    void SetHost(Lumaret::InteractiveHost*) override {}
    bool IsVisible() override { return !blinking_ || phase_; }
    void Show() override {}
    void Hide() override {}
    void SetBlinkPhase(bool phase) override {
        phase_ = phase;
        if (blinking_ && owner_ != nullptr) owner_->MarkDirty(handle_);
    }
    void SetScale(double, double) override {}
    void SetVisibleRect(const Rect&) override {}
    void PreferencesChanged() override {}
    void Update() override {}
    bool AddLayoutExtent(std::vector<Rect>& rects) override {
        rects.push_back(area_);
        return true;
    }
    bool AddDisplayExtent(std::vector<Rect>&) override { return false; }
    void DrawSpan(uint32_t* pixels, int32_t, int32_t count, int32_t) override {
        std::fill(pixels, pixels + count, colour_);
    }

private:
    Rect area_;
    uint32_t colour_;
    bool blinking_;
    bool phase_ = true;
    Lumaret::Implementation::AdornmentDrawingManager* owner_ = nullptr;
    int32_t handle_ = 0;
};

// One start-up of the layout environment for a scene's life, given back when the scene ends. The last
// shut-down ends the document library, which gives its font engine's component references back, so that
// the program leaves nothing behind when it exits, whichever scene ran first.
class EnvironmentRun {
public:
    EnvironmentRun() { GetLumaretEnvironment()->StartUp(); }
    ~EnvironmentRun() { GetLumaretEnvironment()->Shutdown(); }
    EnvironmentRun(const EnvironmentRun&) = delete;
    EnvironmentRun& operator=(const EnvironmentRun&) = delete;
};

// The manager over the fake host and a memory overlay with 200 adornments in a grid of 20 x 10, some
// overlapping their neighbours, in 4 depths.
struct Scene {
    EnvironmentRun environment; // first: it ends after the scene's own clean-up
    tools_tests::TestDisplayLock* display = new tools_tests::TestDisplayLock;
    tools_tests::FakeHost* host = new tools_tests::FakeHost;
    tools_tests::MemoryOverlay* overlay = new tools_tests::MemoryOverlay(kWidth, kHeight, 0, 0);
    Lumaret::Implementation::ActualAdornmentManager* manager = nullptr;
    std::vector<std::unique_ptr<BenchAdornment>> adornments;

    Scene() {
        host->SetImage(overlay);
        host->SetVisibleLayoutRect({0, 0, kWidth, kHeight});
        manager = new Lumaret::Implementation::ActualAdornmentManager(display);
        for (int i = 0; i < 200; ++i) {
            const Rect area{double(i % 20) * 95 + 5, double(i / 20) * 105 + 5, 110, 60};
            const uint32_t alpha = 0x40u + uint32_t(i % 4) * 0x30u;
            adornments.push_back(std::make_unique<BenchAdornment>(area, alpha << 24 | 0x3080C0u, i % 2 == 0));
            manager->AddAdornment(adornments.back().get(), uint32_t(i % 4));
        }
        manager->SetHost(host);
        manager->Draw();
    }
    ~Scene() {
        for (auto& a : adornments) manager->RemoveAdornment(a->GetHandle());
        delete static_cast<Lumaret::Implementation::AdornmentDrawingManager*>(manager);
        tools_tests::FlushTasks();
        host->SetImage(nullptr);
        overlay->Release();
        host->Release();
        display->Release();
    }
    // The damage of one blink tick (display pixels).
    std::vector<Rect> BlinkDamage() {
        manager->ToggleBlink();
        manager->Draw();
        return manager->LastDamage();
    }
};

void BM_DrawAfterBlink(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.manager->ToggleBlink();
        scene.manager->Draw();
    }
    state.counters["damage_rects"] = double(scene.manager->LastDamage().size());
}
BENCHMARK(BM_DrawAfterBlink)->Unit(benchmark::kMicrosecond);

void BM_DrawAfterScaleChange(benchmark::State& state) {
    Scene scene;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        scene.host->SetViewTransform({0, 0, wide ? 1.001 : 1.0, wide ? 1.001 : 1.0});
        scene.manager->Draw();
    }
}
BENCHMARK(BM_DrawAfterScaleChange)->Unit(benchmark::kMicrosecond);

// The reference of the blink: clearing the same damage rows.
void BM_MemsetOfTheBlinkDamage(benchmark::State& state) {
    Scene scene;
    const std::vector<Rect> damage = scene.BlinkDamage();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        for (const Rect& r : damage) {
            for (int32_t y = int32_t(r.y); y < int32_t(r.y + r.height); ++y) {
                std::memset(&pixels[size_t(y) * kWidth + size_t(r.x)], 0, size_t(r.width) * 4);
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_MemsetOfTheBlinkDamage)->Unit(benchmark::kMicrosecond);

void BM_UlvaneCompositeOfTheWholeOverlay(benchmark::State& state) {
    std::vector<uint32_t> top(size_t(kWidth) * kHeight, 0x803080C0u), bottom(top.size(), 0x40C08030u);
    const ulvane::TwoRunProc over = PLGetCompositeOverRoutine();
    for (auto _ : state) {
        over(bottom.data(), top.data(), bottom.data(), int32_t(top.size()));
        benchmark::DoNotOptimize(bottom.data());
    }
}
BENCHMARK(BM_UlvaneCompositeOfTheWholeOverlay)->Unit(benchmark::kMicrosecond);

// The outside reference: pixman's OVER of the blink's damage rectangles.
void BM_PixmanOverOfTheBlinkDamage(benchmark::State& state) {
    Scene scene;
    const std::vector<Rect> damage = scene.BlinkDamage();
    std::vector<uint32_t> source(size_t(kWidth) * kHeight, 0x80183060u), target(source.size(), 0x40302010u);
    pixman_image_t* const from =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    pixman_image_t* const to =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    for (auto _ : state) {
        for (const Rect& r : damage) {
            pixman_image_composite32(PIXMAN_OP_OVER, from, nullptr, to, int32_t(r.x), int32_t(r.y), 0, 0,
                                     int32_t(r.x), int32_t(r.y), int32_t(r.width), int32_t(r.height));
        }
        benchmark::DoNotOptimize(target.data());
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
}
BENCHMARK(BM_PixmanOverOfTheBlinkDamage)->Unit(benchmark::kMicrosecond);

// A 1,000-vertex polygon over 1,080 rows: a wavy ring around the centre.
std::vector<Lumaret::Implementation::Point> WavyPolygon() {
    std::vector<Lumaret::Implementation::Point> points;
    for (int i = 0; i < 1000; ++i) {
        const double angle = i * 2 * M_PI / 1000;
        const double radius = 500 + 30 * std::sin(angle * 40);
        points.push_back({960 + 1.7 * radius * std::cos(angle), 540 + 1.05 * radius * std::sin(angle)});
    }
    return points;
}

void BM_RasteriseRows(benchmark::State& state) {
    const auto points = WavyPolygon();
    Lumaret::Implementation::RasteriserState rasteriser =
        Lumaret::Implementation::BuildRasteriser(points.data(), points.data() + points.size());
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            Lumaret::Implementation::AdvanceToRow(rasteriser, y);
            Lumaret::Implementation::RasteriseSpan(rasteriser, row.data(), 0xFF3080C0u, 0, kWidth);
        }
        benchmark::DoNotOptimize(row.data());
    }
}
BENCHMARK(BM_RasteriseRows)->Unit(benchmark::kMicrosecond);

// The outside reference: FreeType's anti-aliased renderer of the same polygon into an 8-bit bitmap.
void BM_FreeTypeRenderOfTheSamePolygon(benchmark::State& state) {
    tools_tests::FreeTypeLoops renderer({WavyPolygon()}, kWidth, kHeight);
    for (auto _ : state) {
        renderer.Render();
        benchmark::DoNotOptimize(renderer.Pixels().data());
    }
}
BENCHMARK(BM_FreeTypeRenderOfTheSamePolygon)->Unit(benchmark::kMicrosecond);

void BM_MemsetOfTheSameArea(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        std::memset(pixels.data(), 0, pixels.size() * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_MemsetOfTheSameArea)->Unit(benchmark::kMicrosecond);

// An editing state over a layout of 300 rectangles in view, with "unselected graphic" on so that each
// has its set, the adornment manager over the state's lock and the object adornment manager.
struct ObjectScene {
    bool installed = LayoutServices::Install(); // the layout engine's own services, before the start-up
    EnvironmentRun environment;
    Lumaret::Implementation::LayoutRecInterface* layout = nullptr;
    Lumaret::Implementation::LayoutRecState* editing = nullptr;
    tools_tests::FakeHost* host = new tools_tests::FakeHost;
    tools_tests::MemoryOverlay* overlay = new tools_tests::MemoryOverlay(720, 486, 0, 0);
    Lumaret::Implementation::ActualAdornmentManager* manager = nullptr;
    ObjectAdornmentManager* objects = nullptr;
    Lumaret::Structure* unselected = nullptr;
    bool wasOn = false;
    std::vector<uint16_t> ids;

    ObjectScene() {
        unselected = tools_tests::PreferenceStructure({"unselected graphic"});
        if (unselected != nullptr) {
            unselected->GetBoolean("on", &wasOn);
            unselected->SetBoolean("on", true);
        }
        tools_tests::FlushTasks();
        layout = Lumaret::Implementation::CreateLayoutRec(720, 486, 1.0, 0);
        editing = Lumaret::Implementation::CreateLayoutRecState();
        editing->SetEditedLayout(layout);
        const LDLayout doc = editing->GetLayoutRec();
        for (int i = 0; i < 300; ++i) {
            const double x = 5 + (i % 20) * 35, y = 5 + (i / 20) * 30;
            const uint16_t id = LDCreateObject(doc, 0, x, y, 1);
            LDSetObjectWidth(doc, id, 20);
            LDSetObjectHeight(doc, id, 20);
            ids.push_back(id);
        }
        host->SetImage(overlay);
        host->SetVisibleLayoutRect({0, 0, 720, 486});
        manager = new Lumaret::Implementation::ActualAdornmentManager(editing);
        objects = CreateObjectAdornmentManager(editing, manager);
        manager->SetHost(host);
        tools_tests::FlushTasks();
        manager->Draw();
    }
    ~ObjectScene() {
        DestroyObjectAdornmentManager(objects);
        delete static_cast<Lumaret::Implementation::AdornmentDrawingManager*>(manager);
        tools_tests::FlushTasks();
        host->SetImage(nullptr);
        overlay->Release();
        host->Release();
        editing->SetEditedLayout(nullptr);
        editing->Release();
        layout->Release();
        if (unselected != nullptr) {
            unselected->SetBoolean("on", wasOn);
            unselected->Release();
        }
        tools_tests::FlushTasks();
    }
    // One Refresh as the paint makes it, under the display's lock, then the paint's end.
    void Refresh() {
        const Lumaret::Implementation::WriteLock lock(editing);
        objects->Refresh(false, false, false);
        objects->DrawFinished();
    }
};

void BM_ObjectRefreshAfterOneObjectChanged(benchmark::State& state) {
    ObjectScene scene;
    size_t i = 0;
    for (auto _ : state) {
        const uint16_t id = scene.ids[i++ % scene.ids.size()];
        scene.objects->ObjectsChanged(&id, &id + 1);
        scene.Refresh();
    }
    benchmark::DoNotOptimize(scene.objects->SetBuilds());
}
BENCHMARK(BM_ObjectRefreshAfterOneObjectChanged)->Unit(benchmark::kMicrosecond);

void BM_ObjectRefreshAfterASelectionChange(benchmark::State& state) {
    ObjectScene scene;
    for (auto _ : state) {
        scene.objects->SelectionChanged();
        scene.Refresh();
    }
    benchmark::DoNotOptimize(scene.objects->SetBuilds());
}
BENCHMARK(BM_ObjectRefreshAfterASelectionChange)->Unit(benchmark::kMicrosecond);

} // namespace
