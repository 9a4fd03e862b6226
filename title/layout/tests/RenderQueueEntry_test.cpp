// The render-queue entry over real documents: request coalescing, the processing pass with its copy
// of the document, full redraws and stale passes, failing surfaces, and a scripted editing session
// whose incremental repaints end equal to a full render.
#include "title/layout/RenderQueueEntry.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "title/framework/DeferredTasks.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/TransactionSafety.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/RenderLayoutChanges.h"
#include "title/layout/tests/BoxChecks.h"
#include "title/layout/tests/LayoutTestSupport.h"
#include "title/layout/tests/SurfaceDoubles.h"

namespace layout_tests {
namespace {

using Lumaret::Box;
using Lumaret::ChangedObject;
using Lumaret::Implementation::LayoutRecInterface;
using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

// An editing state reduced to what the entries use: its lock, the document of a layout object, and the
// layout's changed objects passed on to every render target at each commit.
class DocumentState final
    : public Lumaret::Implementation::RenderLayoutChanges,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    explicit DocumentState(LayoutRecInterface* layout) : ReferenceCount("DocumentState"), layout_(layout) {
        if (layout_ != nullptr) listener_ = layout_->AddObjectsChangedListener(&Forward, this);
    }
    ~DocumentState() override {
        if (layout_ != nullptr) {
            layout_->RemoveObjectsChangedListener(listener_);
            layout_->Release();
        }
    }
    LDLayout GetLayoutRec() override { return layout_ != nullptr ? layout_->GetLayoutRec() : nullptr; }
    LayoutRecInterface* Layout() const { return layout_; }

private:
    static void Forward(const ChangedObject* first, const ChangedObject* end, void* self) {
        static_cast<DocumentState*>(self)->AddChangesToAllTargets(first, end);
    }
    LayoutRecInterface* const layout_;
    int32_t listener_ = 0;
};

// The ids of the objects a document draws over a large region, in its order (background 0 first).
std::vector<uint16_t> DrawnIds(LDLayout document) {
    Lumaret::Implementation::LocationList list;
    Lumaret::Implementation::BuildLocationList(list, Box{-10000, -10000, 20000, 20000}, document);
    std::vector<uint16_t> ids;
    for (const auto& entry : list)
        if (entry.id != 0) ids.push_back(entry.id);
    return ids;
}

double ObjectX(LDLayout document, uint16_t id) {
    double x = std::numeric_limits<double>::quiet_NaN();
    LDGetObjectX(document, id, &x);
    return x;
}

class RenderEntry : public StartedLibrary {
protected:
    static void SetUpTestSuite() {
        Lumaret::Implementation::GetDeferredTaskManager();
        RenderQueue::StartWorker();
    }
    void SetUp() override {
        StartedLibrary::SetUp();
        layout_ = Lumaret::Implementation::CreateLayoutRec(64, 48, 1.0, 0);
        ASSERT_NE(layout_, nullptr);
        state_ = new DocumentState(layout_);
        document_ = layout_->GetLayoutRec();
    }
    void TearDown() override {
        for (InternalRenderQueueObject* entry : entries_) RenderQueue::Dispose(entry);
        RenderQueue::Flush();
        DrainDeferredTasks();
        state_->Release();
        surface_->Release();
        display_->Release();
        StartedLibrary::TearDown();
    }
    InternalRenderQueueObject* Make() {
        InternalRenderQueueObject* entry = InternalRenderQueueObject::Create(state_, surface_, display_);
        entries_.push_back(entry);
        return entry;
    }
    // Edits the document under the state's and the layout's write locks: the layout's commit hands
    // the changed objects to the state's render targets.
    template <class Edit> void Edit(Edit edit) {
        WriteLock stateLock(state_);
        WriteLock layoutLock(layout_);
        edit(document_);
    }
    // Keeps the worker in a pass until released, so that requests pile up.
    void HoldWorker() {
        gate_.duringPass = [this] {
            started_.Open();
            release_.Wait();
        };
        gate_.RenderAll();
        started_.Wait();
    }
    void ReleaseWorker() { release_.Open(); }

    LayoutRecInterface* layout_ = nullptr;
    DocumentState* state_ = nullptr;
    LDLayout document_ = nullptr;
    TestSurface* surface_ = new TestSurface(64, 48);
    TestDisplay* display_ = new TestDisplay;
    RecordingEntry gate_{nullptr, 0};
    Latch started_, release_;

private:
    std::vector<InternalRenderQueueObject*> entries_;
};

const Box kWhole{0, 0, 64, 48};

TEST_F(RenderEntry, ChangesMergeByIdWithTheirFlagsJoined) {
    InternalRenderQueueObject* const entry = Make();
    HoldWorker();
    const ChangedObject pending[] = {{3, 4}, {5, 1}};
    const ChangedObject added[] = {{3, 1}, {7, 2}};
    entry->AddChanges(std::begin(pending), std::end(pending));
    entry->AddChanges(std::begin(added), std::end(added));
    const auto state = entry->PendingState();
    EXPECT_EQ(state.changes, (std::vector<ChangedObject>{{3, 5}, {5, 1}, {7, 2}}));
    EXPECT_TRUE(state.queued);
    ReleaseWorker();
    RenderQueue::Flush();
    EXPECT_TRUE(entry->PendingState().changes.empty());
}

TEST_F(RenderEntry, AFullRedrawAndAHundredChangesBeforeThePassAreOnePass) {
    AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    HoldWorker();
    entry->RenderAll();
    for (uint16_t n = 0; n < 100; ++n) {
        const ChangedObject change{uint16_t(1 + n % 7), 1};
        entry->AddChanges(&change, &change + 1);
    }
    EXPECT_EQ(RenderQueue::WaitingEntries().size(), 1u) << "queued once";
    ReleaseWorker();
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented(), (std::vector<std::vector<Box>>{{kWhole}}));
}

TEST_F(RenderEntry, MarkLayoutReplacedWaitsForTheNextRequestWhichCopiesEveryObjectAnew) {
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    const uint16_t b = AddRectangle(document_, 30, 20, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ASSERT_EQ(DrawnIds(entry->WorkLayout()), (std::vector<uint16_t>{a, b}));

    // The document loses b without a change report: only a fresh copy of everything shows it.
    LDDeleteObject(document_, b);
    entry->MarkLayoutReplaced();
    EXPECT_TRUE(entry->PendingState().layoutReplaced);
    EXPECT_FALSE(entry->PendingState().queued);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), 1u) << "no pass of its own";
    const Box tiny{60, 44, 1, 1};
    entry->AddRects(&tiny, &tiny + 1);
    RenderQueue::Flush();
    EXPECT_EQ(DrawnIds(entry->WorkLayout()), std::vector<uint16_t>{a});
    EXPECT_EQ(LDGetXPixels(entry->WorkLayout()), 64u);
    EXPECT_EQ(LDGetYLines(entry->WorkLayout()), 48u);
    EXPECT_FALSE(entry->PendingState().layoutReplaced);
}

TEST_F(RenderEntry, OnlyTheChangedIdsAreCopiedRescaledToTheDisplaysSize) {
    display_->width = 128;
    display_->height = 96;
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    const uint16_t b = AddRectangle(document_, 30, 20, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(ObjectX(entry->WorkLayout(), a), 8.0) << "drawn at twice the size";
    EXPECT_EQ(ObjectX(entry->WorkLayout(), b), 60.0);
    LDSetObjectX(document_, a, 10);
    LDSetObjectX(document_, b, 40);
    const ChangedObject onlyA{a, 1};
    entry->AddChanges(&onlyA, &onlyA + 1);
    RenderQueue::Flush();
    EXPECT_EQ(ObjectX(entry->WorkLayout(), a), 20.0);
    EXPECT_EQ(ObjectX(entry->WorkLayout(), b), 60.0) << "outside the range: kept as it was";
}

TEST_F(RenderEntry, ASizeChangeBetweenThePassesTwoReadsDeliversNothingAndHoldsTheFullRedraw) {
    AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    display_->beforeGeometry = [this](int call) {
        if (call == 2) display_->width = 80;
    };
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_TRUE(surface_->Presented().empty());
    auto pending = entry->PendingState();
    EXPECT_TRUE(pending.renderAll);
    EXPECT_FALSE(pending.queued) << "the full redraw waits for the next request";
    display_->beforeGeometry = nullptr;
    const Box tiny{1, 1, 1, 1};
    entry->AddRects(&tiny, &tiny + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented(), (std::vector<std::vector<Box>>{{kWhole}}));
    EXPECT_EQ(LDGetXPixels(entry->WorkLayout()), 80u);
}

// The document's changed objects since its change set was last cleared.
class ChangeList final : public restrel::ChangeVisitor {
public:
    explicit ChangeList(LDLayout document) {
        LDVisitChangedObjects(document, this);
        LDClearChangedObjects(document);
    }
    void Visit(uint32_t key, uint32_t flags) override {
        changes.push_back(ChangedObject{uint16_t(key), flags});
    }
    std::vector<ChangedObject> changes;
};

// An edit that lands after a pass took its changes and before it copies the document (here: typing
// that gives a text chain a new line) is copied by that pass with every id it changed: a copy of the
// earlier ids alone would bind the chain to a line the working document lacks.
TEST_F(RenderEntry, AnEditLandingDuringAPassIsCopiedWithAllItsIds) {
    const uint16_t rect = AddRectangle(document_, 40, 30, 10, 10);
    const uint16_t text = LDCreateObject(document_, 0, 8, 20, 13);
    restrel::TextCaret caret{text, 0, 0, 0};
    ASSERT_EQ(LDInsertText(document_, &caret, u"ab", 2, 0), 1);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ChangeList{document_};
    const size_t objects = DrawnIds(document_).size();
    bool typed = false;
    display_->beforeGeometry = [&](int call) {
        if (call != 3 || std::exchange(typed, true)) return; // the second pass's first read
        restrel::TextCaret at{text, 1, 0, 0};
        LDInsertText(document_, &at, u"x", 1, 0);
        const ChangeList typing(document_);
        entry->AddChanges(typing.changes.data(), typing.changes.data() + typing.changes.size());
    };
    LDSetObjectX(document_, rect, 44);
    const ChangedObject moved{rect, 1};
    entry->AddChanges(&moved, &moved + 1);
    RenderQueue::Flush();
    ASSERT_TRUE(typed);
    ASSERT_GT(DrawnIds(document_).size(), objects) << "the typing made a new line";
    EXPECT_EQ(DrawnIds(entry->WorkLayout()), DrawnIds(document_));
    EXPECT_TRUE(entry->PendingState().changes.empty()) << "taken into the pass";
}

// A pass whose surface gives no image draws nothing, though the working document took the changes:
// the next request, however small, repaints everything.
TEST_F(RenderEntry, APassWithoutAnImageDrawsNothingAndTheNextRequestDrawsEverything) {
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ASSERT_EQ(surface_->Presented().size(), 1u);
    const uint32_t before = surface_->image->At(8, 8);

    surface_->failImage = true;
    LDSetObjectX(document_, a, 40);
    const ChangedObject moved{a, 1};
    entry->AddChanges(&moved, &moved + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), 1u);
    EXPECT_EQ(surface_->image->At(8, 8), before) << "nothing drawn";
    EXPECT_TRUE(entry->PendingState().renderAll);
    EXPECT_FALSE(entry->PendingState().queued);

    surface_->failImage = false;
    const Box far{62, 46, 1, 1};
    entry->AddRects(&far, &far + 1);
    RenderQueue::Flush();
    ASSERT_EQ(surface_->Presented().size(), 2u);
    EXPECT_EQ(surface_->Presented()[1], std::vector<Box>{kWhole});
    EXPECT_EQ(surface_->image->At(44, 8), before) << "drawn at its new place";
}

// The document draws over what the image holds: with the layout's background off, the old place of a
// moved object is cleared before it is drawn again.
TEST_F(RenderEntry, TheOldPlaceOfAMovedObjectIsClearedWithTheBackgroundOff) {
    const uint16_t a = AddRectangle(document_, 4, 4, 10, 10);
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    ASSERT_NE(surface_->image->At(8, 8), 0u);
    ASSERT_EQ(surface_->image->At(60, 40), 0u) << "no background";
    LDSetObjectX(document_, a, 40);
    const ChangedObject moved{a, 1};
    entry->AddChanges(&moved, &moved + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->image->At(8, 8), 0u);
    EXPECT_NE(surface_->image->At(44, 8), 0u);
}

TEST_F(RenderEntry, RectanglesThatAllTurnOutEmptyArePresentedAsAnEmptyRange) {
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    const Box outside{200, 200, 5, 5};
    entry->AddRects(&outside, &outside + 1);
    RenderQueue::Flush();
    ASSERT_EQ(surface_->Presented().size(), 2u);
    EXPECT_TRUE(surface_->Presented()[1].empty());
}

TEST_F(RenderEntry, PresentedRectanglesAreRelativeToTheVisibleArea) {
    AddRectangle(document_, 20, 20, 10, 10);
    surface_->SetVisibleArea({16, 8, 32, 32});
    InternalRenderQueueObject* const entry = Make();
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented(), (std::vector<std::vector<Box>>{{{0, 0, 32, 32}}}));
    const Box box{20, 10, 4, 4};
    entry->AddRects(&box, &box + 1);
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented()[1], (std::vector<Box>{{4, 2, 4, 4}}));
}

// What a host may hand over: a NaN, empty or failing visible area, an image smaller than the render
// size, a zero render size. Nothing crashes or draws outside the image (the sanitizers watch).
TEST_F(RenderEntry, BadSurfacesAndSizesDrawNothingOutsideTheImage) {
    AddRectangle(document_, 4, 4, 50, 40);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Box& area : {Box{nan, 0, 64, 48}, Box{0, 0, nan, 48}, Box{0, 0, 0, 0}, Box{10, 10, -5, -5}}) {
        surface_->SetVisibleArea(area);
        InternalRenderQueueObject* const entry = Make();
        entry->RenderAll();
        RenderQueue::Flush();
        ASSERT_FALSE(surface_->Presented().empty());
        EXPECT_TRUE(surface_->Presented().back().empty());
    }
    surface_->SetVisibleArea(kWhole);
    surface_->failArea = true;
    Make()->RenderAll();
    RenderQueue::Flush();
    surface_->failArea = false;

    TestSurface* const small = new TestSurface(16, 8);
    small->SetVisibleArea(kWhole);
    InternalRenderQueueObject* const entry = InternalRenderQueueObject::Create(state_, small, display_);
    entry->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(small->Presented(), (std::vector<std::vector<Box>>{{kWhole}}));
    EXPECT_NE(small->image->At(10, 6), 0u);
    RenderQueue::Dispose(entry);
    DrainDeferredTasks();
    small->Release();

    display_->width = 0;
    const size_t presented = surface_->Presented().size();
    Make()->RenderAll();
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), presented) << "no render size, nothing drawn";
    EXPECT_EQ(InternalRenderQueueObject::Create(nullptr, surface_, display_), nullptr);
    EXPECT_EQ(InternalRenderQueueObject::Create(state_, nullptr, display_), nullptr);
}

TEST_F(RenderEntry, TheStatesRenderTargetsMakeEntriesThroughTheMaker) {
    const int32_t surfaceCount = surface_->GetReferenceCount();
    state_->AddTarget(surface_, display_);
    ASSERT_EQ(state_->Targets().size(), 1u);
    auto* const entry = dynamic_cast<InternalRenderQueueObject*>(state_->Targets()[0].entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(surface_->GetReferenceCount(), surfaceCount + 2) << "the record's and the entry's";
    EXPECT_FALSE(entry->PendingState().queued);
    Edit([](LDLayout document) { AddRectangle(document, 4, 4, 10, 10); });
    RenderQueue::Flush();
    EXPECT_EQ(surface_->Presented().size(), 1u) << "the layout's commit reached the entry";
    state_->RemoveTarget(surface_);
    DrainDeferredTasks();
    DrainDeferredTasks();
    EXPECT_EQ(surface_->GetReferenceCount(), surfaceCount);
}

// Requests racing the removal of their target: once RemoveTarget returns, the entry is neither run
// nor queued again.
TEST_F(RenderEntry, RequestsRacingRemoveTargetNeverRunAfterTheRemoval) {
    AddRectangle(document_, 4, 4, 10, 10);
    TestSurface* const small = new TestSurface(8, 8);
    for (int round = 0; round < 1000; ++round) {
        state_->AddTarget(small, display_);
        std::atomic<bool> go{true};
        std::thread requester([&] {
            const ChangedObject change{1, 1};
            while (go.load()) {
                state_->RenderAllTargets();
                state_->AddChangesToAllTargets(&change, &change + 1);
            }
        });
        while (small->Presented().empty() && round == 0) std::this_thread::yield();
        state_->RemoveTarget(small);
        const size_t after = small->Presented().size();
        go = false;
        requester.join();
        RenderQueue::Flush();
        ASSERT_EQ(small->Presented().size(), after) << "round " << round;
    }
    DrainDeferredTasks();
    DrainDeferredTasks();
    small->Release();
}

namespace fs = std::filesystem;

// A folder of this process's own under the temporary folder, removed with its files at the end.
struct fs_path_holder {
    fs::path path;
    static fs_path_holder Make() {
        fs_path_holder holder{fs::temp_directory_path() / ("title-render-entry-" + std::to_string(getpid()))};
        fs::create_directories(holder.path);
        return holder;
    }
    ~fs_path_holder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

namespace session {

bool WritePng(const fs::path& file, const TestImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(image.width);
    png.height = uint32_t(image.height);
    png.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), image.rowBytes, nullptr) != 0;
}

// A full render of a fresh copy of the document at the surface's size.
void FullRender(LDLayout document, TestImage& image) {
    const LDLayout fresh = LDCreateLayout(1);
    ASSERT_NE(fresh, nullptr);
    LDResetLayoutDimensions(fresh, uint32_t(image.width), uint32_t(image.height), 1.0);
    LDCopyLayoutEx(fresh, document, nullptr, nullptr, 0x306);
    const Box whole{0, 0, double(image.width), double(image.height)};
    EXPECT_EQ(Lumaret::Implementation::RenderLayoutRegions(fresh, &image, whole, &whole, &whole + 1), 0);
    LDDestroyLayout(fresh);
}

} // namespace session

// Fifty scripted edits through the document library under the state's write lock (moves, resizes,
// recolouring, deletions, new objects, typing, moves of several objects at once) while the render
// worker repaints the surface incrementally: afterwards the surface shows exactly what a full render
// of the document shows, with the layout's background on and off, and every presented rectangle lay
// in the visible area. ImageMagick's compare agrees.
TEST_F(RenderEntry, AnEditingSessionRepaintedIncrementallyEndsEqualToAFullRender) {
    constexpr int32_t kW = 96, kH = 64;
    // How far a cut glyph's levels may lie from the whole glyph's.
    constexpr int kGlyphCutLevels = 32;
    const fs_path_holder folder = fs_path_holder::Make();
    struct Session {
        bool backgroundOn, withText;
        const char* name;
    };
    for (const Session& session :
         {Session{true, false, "on"}, Session{false, false, "off"}, Session{true, true, "text"}}) {
        SCOPED_TRACE(session.name);
        const bool backgroundOn = session.backgroundOn, withText = session.withText;
        LayoutRecInterface* const layout = Lumaret::Implementation::CreateLayoutRec(kW, kH, 1.0, 0);
        ASSERT_NE(layout, nullptr);
        DocumentState* const state = new DocumentState(layout);
        const LDLayout document = layout->GetLayoutRec();
        restrel::BackgroundData background{};
        background.version = 4;
        ASSERT_EQ(LDGetBackground(document, &background), 1);
        background.On = backgroundOn ? 1 : 0;
        ASSERT_EQ(LDSetBackground(document, &background), 1);
        // A second look for recolouring: the default style's copy with a red face.
        const uint32_t red = LDDuplicateStyle(document, LDGetDefaultStyle(document));
        restrel::ShaderRefRecord face{1, 0};
        for (int32_t painter = 0; painter < 16 && face.shader == 0; ++painter)
            LDGetShaderRef(document, red, painter, &face);
        ASSERT_NE(face.shader, 0u);
        restrel::ShaderData shader{};
        shader.version = 4;
        ASSERT_EQ(LDGetShader(document, face.shader, &shader), 1);
        for (restrel::ColorSpecRecord& colour : shader.colors) colour = {255, 0, 0, 0};
        ASSERT_EQ(LDSetShader(document, face.shader, &shader), 1);
        std::vector<uint16_t> objects;
        for (int n = 0; n < 6; ++n)
            objects.push_back(AddRectangle(document, 6 + 14 * n, 6 + 8 * (n % 3), 10, 9));
        std::vector<uint16_t> lines;
        for (const double y : {20.0, 44.0}) {
            if (!withText) break;
            const uint16_t line = LDCreateObject(document, 0, 8, y, 13);
            restrel::TextCaret caret{line, 0, 0, 0};
            ASSERT_EQ(LDInsertText(document, &caret, u"ab", 2, 0), 1);
            lines.push_back(line);
        }
        LDUpdateContentExtent(document);

        TestSurface* const surface = new TestSurface(kW, kH);
        TestDisplay* const display = new TestDisplay;
        display->width = kW;
        display->height = kH;
        std::atomic<int> outside{0};
        surface->onPresent = [&outside](const std::vector<Box>& rects) {
            for (const Box& r : rects)
                if (r.x < 0 || r.y < 0 || r.x + r.width > kW || r.y + r.height > kH) ++outside;
        };
        state->AddTarget(surface, display);
        state->RenderAllTargets();

        std::mt19937 random(backgroundOn ? 199 : 117);
        if (withText) random.seed(211);
        const auto pick = [&random](const std::vector<uint16_t>& ids) {
            return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
        };
        const auto coordinate = [&random](int limit) {
            return double(std::uniform_int_distribution<int>(-8, limit)(random));
        };
        for (int edit = 0; edit < 50; ++edit) {
            WriteLock stateLock(state);
            WriteLock layoutLock(layout);
            switch (edit % 7) {
            case 0: // move
                if (!objects.empty()) {
                    const uint16_t id = pick(objects);
                    LDSetObjectX(document, id, coordinate(kW));
                    LDSetObjectY(document, id, coordinate(kH));
                }
                break;
            case 1: // resize
                if (!objects.empty()) LDSetObjectWidth(document, pick(objects), 4 + coordinate(30) / 2 + 4);
                break;
            case 2: // recolour
                if (!objects.empty()) LDSetGraphicStyle(document, pick(objects), red);
                break;
            case 3: // delete, while a few remain
                if (objects.size() > 3) {
                    const uint16_t id = pick(objects);
                    LDDeleteObject(document, id);
                    objects.erase(std::find(objects.begin(), objects.end(), id));
                }
                break;
            case 4: // create
                objects.push_back(AddRectangle(document, coordinate(kW), coordinate(kH), 8, 6));
                break;
            case 5: { // typing
                if (lines.empty()) break;
                const uint16_t line = pick(lines);
                restrel::TextCaret caret{line, 1, 0, 0};
                LDInsertText(document, &caret, u"x", 1, 0);
                break;
            }
            default: // several objects moved together
                for (const uint16_t id : objects) {
                    double x = 0;
                    LDGetObjectX(document, id, &x);
                    LDSetObjectX(document, id, x + 3);
                }
                break;
            }
            LDUpdateContentExtent(document);
            layoutLock.Release();
            stateLock.Release();
            // Every third edit the worker catches up: passes of few changes; the others pile up on a
            // pass under way.
            if (edit % 3 == 2) RenderQueue::Flush();
        }
        // Changes made while a pass runs queue the entry again only when that pass ends, after a wait
        // that began meanwhile: the second wait covers that pass.
        Lumaret::Implementation::LayoutRecRenderer().WaitForRenders();
        Lumaret::Implementation::LayoutRecRenderer().WaitForRenders();

        TestImage expected(kW, kH);
        session::FullRender(document, expected);
        EXPECT_GT(surface->Presented().size(), 16u);
        EXPECT_EQ(outside.load(), 0);
        // The text lines' places: a glyph that a repaint rectangle cuts across is drawn by the document
        // library a few levels apart from the glyph drawn whole, so that only there the pixels may differ.
        std::vector<Box> textPlaces;
        Lumaret::Implementation::LocationList drawn;
        Lumaret::Implementation::BuildLocationList(drawn, Box{0, 0, kW, kH}, document);
        for (const auto& entry : drawn)
            if (std::find(lines.begin(), lines.end(), entry.id) != lines.end())
                textPlaces.push_back(entry.clip);
        const auto inText = [&textPlaces](int32_t x, int32_t y) {
            for (const Box& place : textPlaces)
                if (x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height)
                    return true;
            return false;
        };
        size_t differing = 0;
        int worstInText = 0;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const uint32_t shown = surface->image->At(x, y), full = expected.At(x, y);
                if (shown == full) continue;
                if (!inText(x, y)) {
                    ++differing;
                    continue;
                }
                for (int shift = 0; shift < 32; shift += 8)
                    worstInText = std::max(
                        worstInText, std::abs(int((shown >> shift) & 0xFF) - int((full >> shift) & 0xFF)));
            }
        EXPECT_EQ(differing, 0u);
        EXPECT_LE(worstInText, kGlyphCutLevels);
        if (!withText) {
            const fs::path shown = folder.path / (std::string("shown-") + session.name + ".png");
            const fs::path full = folder.path / (std::string("full-") + session.name + ".png");
            ASSERT_TRUE(session::WritePng(shown, *surface->image) && session::WritePng(full, expected));
            const std::string psnr = ruskade_test::CommandOutput("compare -metric PSNR " + shown.string() +
                                                                 " " + full.string() + " null: 2>&1");
            EXPECT_EQ(psnr.rfind("inf", 0), 0u) << "ImageMagick's compare (imagemagick) says: " << psnr;
        }

        state->RemoveTarget(surface);
        RenderQueue::Flush();
        DrainDeferredTasks();
        DrainDeferredTasks();
        state->Release();
        surface->Release();
        display->Release();
    }
}

} // namespace
} // namespace layout_tests
