// What the tests of layouts and their rendering share: the document library started over the test font
// folder, an image of the caller's over a plain buffer, and layouts filled through the document
// library with solid rectangles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "outside/ruskade/tests/TestFontFolder.h"
#include "title/document/Restrel.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/layout/ImageInterfaces.h"

namespace layout_tests {

// The document library started for each test and stopped at its end.
class StartedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ruskade_test::InstallTestFontFolder().Ready())
            << "the test faces of scripts/packages.txt are not installed";
        ASSERT_EQ(LDInitialize(), 0);
    }
    void TearDown() override { LDTerminate(); }
};

// A w × h image of 32-bit B, G, R, A pixels with rows of `stride` bytes (0: w × 4), access counted;
// refuse makes every access fail.
class TestImage final : public Lumaret::Image,
                        public Lumaret::Implementation::ReferenceCount,
                        public Lumaret::Implementation::NotThreadSafe {
public:
    TestImage(int32_t w, int32_t h, int32_t stride = 0)
        : ReferenceCount("TestImage"), width(w), height(h), rowBytes(stride != 0 ? stride : w * 4),
          pixels(size_t(rowBytes) * size_t(h > 0 ? h : 0), 0) {}

    int32_t GetWidth() override { return width; }
    int32_t GetHeight() override { return height; }
    bool GetSize(int32_t* w, int32_t* h) override {
        if (width <= 0 || height <= 0) return false;
        *w = width;
        *h = height;
        return true;
    }
    int32_t NotificationState() override { return 0; }
    void NotificationReset() override {}
    void NotifyChanged(int32_t, int32_t, int32_t, int32_t) override {}
    Lumaret::ImageAccessToken BeginAccess(uint8_t** address, int32_t* w, int32_t* h,
                                          int32_t* stride) override {
        ++begun;
        if (refuse) return nullptr;
        *address = nullAddress ? nullptr : pixels.data();
        *w = width;
        *h = height;
        *stride = rowBytes;
        return &token_;
    }
    Lumaret::ImageAccessToken BeginAccessRect(int32_t, int32_t, int32_t, int32_t, uint8_t**, int32_t*,
                                              int32_t*, int32_t*) override {
        return nullptr;
    }
    int32_t AccessValue3(int32_t, int32_t, int32_t) override { return 0; }
    int32_t AccessValue5(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void EndAccess(Lumaret::ImageAccessToken token) override {
        if (token == &token_) ++ended;
    }

    uint32_t At(int32_t x, int32_t y) const {
        uint32_t p;
        std::memcpy(&p, pixels.data() + size_t(y) * size_t(rowBytes) + size_t(x) * 4, 4);
        return p;
    }

    int32_t width, height, rowBytes;
    std::vector<uint8_t> pixels;
    bool refuse = false;
    bool nullAddress = false;
    int begun = 0, ended = 0;

private:
    int token_ = 0;
};

// A rectangle graphic of the document's default look covering [x, x + w) × [y, y + h); its id.
inline uint16_t AddRectangle(LDLayout layout, double x, double y, double w, double h) {
    const uint16_t id = LDCreateObject(layout, 0, x, y, 1);
    if (id == 0) return 0;
    LDSetObjectWidth(layout, id, w);
    LDSetObjectHeight(layout, id, h);
    LDSetObjectX(layout, id, x);
    LDSetObjectY(layout, id, y);
    return id;
}

// A rectangle placed so that the document's content (which counts the look's shadow and outline
// beyond the rectangle, and starts at the frame's near edge) ends at `end` along the scroll: the bottom
// for a roll, the right edge for a crawl; false when the library cannot be brought there.
inline bool AddContent(LDLayout layout, double end, bool crawl) {
    // Placed at the end first, so that it stays the content's far edge while it is moved back.
    double at = end, edges[4] = {};
    const uint16_t id = AddRectangle(layout, crawl ? at : 0, crawl ? 0 : at, 8, 8);
    if (id == 0) return false;
    for (int round = 0; round < 8; ++round) {
        LDUpdateContentExtent(layout);
        LDGetContentBounds(layout, edges);
        const double reached = crawl ? edges[2] : edges[3];
        if (std::fabs(reached - end) < 1e-6) return true;
        at += end - reached;
        if (crawl)
            LDSetObjectX(layout, id, at);
        else
            LDSetObjectY(layout, id, at);
    }
    return false;
}

// The document's default text description set to DejaVu Sans of the given width and height (doubles
// at 8 and 16 of the type record), the face taken from the library's font list (its full name, at 8
// of a font description, is "DejaVuSans"); false when the face or the record is missing.
inline bool UseDejaVuByDefault(LDLayout layout, double size) {
    const uint32_t td = LDGetDefaultTextDescription(layout);
    std::vector<uint8_t> record(368, 0);
    byteorder::PutLE32(record.data(), 368);
    byteorder::PutLE32(record.data() + 4, 3);
    if (LDGetTypeSpec(layout, record.data(), td, 1) == 0) return false;
    auto name = [](const uint8_t* text) {
        std::u16string out;
        for (size_t i = 0; i < 64 && byteorder::GetLE16(text + 2 * i) != 0; ++i)
            out.push_back(char16_t(byteorder::GetLE16(text + 2 * i)));
        return out;
    };
    bool found = false;
    for (int32_t n = 0; n < LDGetFontCount() && !found; ++n) {
        std::vector<uint8_t> description(288, 0);
        if (LDGetFontInfo(n, description.data()) == 0 || name(description.data() + 8) != u"DejaVuSans")
            continue;
        std::copy(description.begin(), description.end(), record.begin() + 80);
        found = true;
    }
    if (!found) return false;
    byteorder::PutLE64(record.data() + 8, std::bit_cast<uint64_t>(size));
    byteorder::PutLE64(record.data() + 16, std::bit_cast<uint64_t>(size));
    if (LDSetTypeSpec(layout, td, record.data(), 0) == 0) return false;
    std::vector<uint8_t> back(368, 0);
    byteorder::PutLE32(back.data(), 368);
    byteorder::PutLE32(back.data() + 4, 3);
    return LDGetTypeSpec(layout, back.data(), td, 1) != 0 && name(back.data() + 88) == u"DejaVuSans";
}

} // namespace layout_tests
