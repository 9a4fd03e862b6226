// The entry's link seam for its tests: the environment this program gives the entry in place of the
// engine's GetLumaretEnvironment, a fake whose factory makes fake layouts (kind, size, aspect, the layout
// XML they stand for), whose renderer records what it is asked and draws a marker, and whose start-up
// can be held at a gate, so that the entry code runs over values the tests choose and calls the tests
// can count.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"
#include "title/layout/Environment.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRenderer.h"

namespace entry_tests {

// The layout XML a fake layout exports unless a test gives it another.
extern const std::u16string kFakeLayoutXml;

class FakeLayout : public Lumaret::Layout,
                   public Lumaret::Implementation::ReferenceCount,
                   public Lumaret::Implementation::NotThreadSafe {
public:
    FakeLayout(int32_t kind, int32_t width, int32_t height, double aspect);

    int32_t AttachOwner(Lumaret::LayoutOwner*) override { return 0; }
    int32_t GetLayoutKind() override { return kind; }
    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    int32_t GetTotalWidth() override { return width; }
    int32_t GetTotalHeight() override { return height; }
    double GetScreenAspect() override { return aspect; }
    int32_t SetLayoutKind(int32_t k) override {
        kind = k;
        return 0;
    }
    int32_t ExtendLayout(double left, double top, double right, double bottom, uint32_t flags) override;
    int32_t GetContentWidth() override { return 0; }
    int32_t GetContentHeight() override { return 0; }
    void GetContentExtent(Lumaret::Box*) override {}

    int32_t kind, width, height;
    double aspect;
    std::u16string xml = kFakeLayoutXml; // what Export writes
    struct Margins {
        double left, top, right, bottom;
        uint32_t flags;
    };
    std::vector<Margins> extended;
    int32_t content = 0; // a value the copies carry from source to destination
};

// A fake layout that reports its writes, as the engine's layouts do: the factory's copies into it count
// one, and a test counts its own edits.
class WriteCountedFakeLayout final : public FakeLayout, public Lumaret::Implementation::WriteCounted {
public:
    using FakeLayout::FakeLayout;
    uint64_t WriteTransactions() const override { return writes; }
    uint64_t writes = 0;
};

class FakeState final : public Lumaret::SequenceRenderState,
                        public Lumaret::Implementation::ReferenceCount,
                        public Lumaret::Implementation::NotThreadSafe {
public:
    FakeState(int32_t w, int32_t h) : width(w), height(h) {}
    int32_t GetFieldMode() override { return 10; }
    uint32_t GetFrameCount() override { return 0; }
    uint32_t SetFrameCount(uint32_t count) override { return count; }
    int32_t GetFrameSize(int32_t* w, int32_t* h) override {
        *w = width;
        *h = height;
        return 0;
    }
    int32_t RenderFrameToImage(Lumaret::Image* image, uint32_t frame) override;
    int32_t RenderFrame(uint8_t*, int32_t, int32_t, int32_t, uint32_t) override { return 0; }
    int32_t RenderEvenFieldToImage(Lumaret::Image*, uint32_t) override { return 0; }
    int32_t RenderOddFieldToImage(Lumaret::Image*, uint32_t) override { return 0; }
    int32_t RenderEvenField(uint8_t*, int32_t, int32_t, int32_t, uint32_t) override { return 0; }
    int32_t RenderOddField(uint8_t*, int32_t, int32_t, int32_t, uint32_t) override { return 0; }

    int32_t width, height;
};

// A call of CreateSequenceEx.
struct SequenceRequest {
    int32_t kind, fieldMode;
    uint32_t frameCount;
    double easeIn, easeOut;
    bool blankStart, blankEnd;
};

// Everything the fakes record and answer; one per process, Reset between tests.
struct FakeRecord {
    // The environment.
    int startUps = 0, shutdowns = 0;
    bool holdStartUp = false; // StartUp waits for Release
    bool startUpEntered = false, startUpFinished = false, released = false;
    // The image manager.
    int registrations = 0, unregistrations = 0;
    void* registrationAnswer = reinterpret_cast<void*>(7);
    int32_t unregisterAnswer = 0;
    Lumaret::CanLoadImageCallback canLoad = nullptr;
    Lumaret::ImageSizeCallback imageSize = nullptr;
    Lumaret::LoadImageCallback loadImage = nullptr;
    void* loaderUser = nullptr;
    // The factory.
    int32_t createAnswer = 0;
    int32_t exportSizeAnswer = 0;
    int32_t copyAnswer = 0, updateAnswer = 0;
    int copies = 0, keptSizeCopies = 0, updates = 0, imports = 0;
    std::vector<uint8_t> lastImport;                  // the bytes of the last imported block
    std::vector<FakeLayout::Margins> margins;         // every ExtendLayout of any fake layout
    std::vector<std::u16string> fileNames, fontNames; // what the passes offer the callbacks
    int32_t fileAnswers = 0, fontAnswers = 0;         // the callbacks' last answers
    // The renderer.
    std::vector<SequenceRequest> sequences;
    std::vector<uint32_t> framesDrawn;
    int stillsDrawn = 0;
    bool refuseSequences = false;
    // The factory's copies, exports, export sizes and passes and the renderer's drawing and sequences
    // run out of memory (throw std::bad_alloc), as the engine's may.
    bool outOfMemory = false;
    int32_t stateWidth = 40, stateHeight = 30;
};

FakeRecord& Fake();
// Clears the record (the start-up fields too).
void ResetFake();
// Lets a held StartUp finish.
void ReleaseStartUp();
// Waits until StartUp was entered.
void WaitForStartUpEntered();

// The fake factory's layouts as the tests make them directly.
FakeLayout* MakeFakeLayout(int32_t kind, int32_t width, int32_t height, double aspect);

} // namespace entry_tests
