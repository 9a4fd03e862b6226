// A manager over a counted display lock, attached to the fake host with a memory overlay, and the
// recording adornments a test adds (kept until the manager is gone).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "title/editing/tools/AdornmentManager.h"
#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/editing/tools/tests/FakeHost.h"

namespace tools_tests {

class AdornmentManagerFixture : public ::testing::Test {
protected:
    using Rect = Lumaret::Implementation::Rect;

    static void SetUpTestSuite() { StartEnvironment(); }

    explicit AdornmentManagerFixture(int32_t width = 200, int32_t height = 100,
                                     uint32_t fill = MemoryOverlay::kSentinel)
        : overlay(new MemoryOverlay(width, height, 0, fill)) {
        host->SetImage(overlay);
        host->SetVisibleLayoutRect({0, 0, double(width), double(height)});
        manager = new Lumaret::Implementation::ActualAdornmentManager(display);
    }
    ~AdornmentManagerFixture() override {
        delete static_cast<Lumaret::Implementation::AdornmentDrawingManager*>(manager);
        FlushTasks();
        host->SetImage(nullptr);
        overlay->Release();
        host->Release();
        display->Release();
    }

    void Attach() {
        manager->SetHost(host);
        FlushTasks();
    }
    RecordingAdornment* Make(std::vector<Rect> area, uint32_t colour = 0xFF102030u) {
        adornments.push_back(std::make_unique<RecordingAdornment>(std::move(area), colour));
        return adornments.back().get();
    }
    // The pixels of one overlay row from x0 to x1 - 1.
    std::vector<uint32_t> Row(int32_t y, int32_t x0, int32_t x1) const {
        std::vector<uint32_t> row;
        for (int32_t x = x0; x < x1; ++x) row.push_back(overlay->At(x, y));
        return row;
    }

    TestDisplayLock* display = new TestDisplayLock;
    FakeHost* host = new FakeHost;
    MemoryOverlay* overlay;
    std::deque<std::unique_ptr<RecordingAdornment>> adornments;
    Lumaret::Implementation::ActualAdornmentManager* manager = nullptr;
};

} // namespace tools_tests
