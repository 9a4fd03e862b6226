// Tests of finishing characters and closing surfaces: the character lock and the floating-point guard
// on every way out, the empty character kept in the grid cache, a character found on a second surface
// without asking for its outline, the bypass flag, closing without plans, plans made behind, and two
// threads finishing on two surfaces.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "title/glyphs/Surface.h"
#include "title/glyphs/paint/Shaders.h"
#include "title/glyphs/render/CharacterCache.h"
#include "title/glyphs/tests/GlyphFixtures.h"
#include "title/glyphs/tests/OutlineCachesFixture.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

constexpr int32_t kSurfaceWide = 64, kSurfaceHigh = 48;

// Serves a square of 400 units (or no outline) and counts the calls.
struct Outline {
    // The square is 400 units wide. With 400 units per em and a face size of 40 it covers 40 x 40
    // pixels.
    Bytes block = LinePolygon({{0, 0}, {400, 0}, {400, 400}, {0, 400}});
    bool none = false;
    // Atomic because the two threads of the last test are served by one Outline.
    std::atomic<int32_t> calls{0};
};

// Follows the size-then-data protocol: with no buffer it only reports the length of the block,
// with one it copies no more than fits. Both kinds of call are counted, so the tests compare the
// counter with an earlier reading and not with a fixed number.
int32_t ServeSquare(void* context, uint16_t, uint8_t*, int32_t size, uint8_t* buffer, const GRFixedMatrix*) {
    auto* o = static_cast<Outline*>(context);
    ++o->calls;
    if (o->none) return 0;
    if (size > 0 && buffer != nullptr)
        std::memcpy(buffer, o->block.data(), std::min(size_t(size), o->block.size()));
    return int32_t(o->block.size());
}

using Finishing = OutlineCachesFixture;

// Owns the pixels that the library surface paints into. The record holds a bare pointer to them,
// so the vector must not be resized while the surface is open. Finishing a character only adds a
// plan; the pixels are painted on closing, so tests look at them after Close.
struct Surface {
    Surface() : pixels(kSurfaceWide * kSurfaceHigh, 0) {
        const GRSurfaceRecord record{pixels.data(), kSurfaceWide, kSurfaceHigh, 4 * kSurfaceWide, 1.0};
        surface = CreateSurface(&record);
    }
    // Tests that have closed the surface themselves come through here again with a null surface,
    // so CloseSurface has to accept null.
    ~Surface() { Close(); }
    void Close() {
        CloseSurface(surface);
        surface = nullptr;
    }
    // One character: a face over the square at (x, 40), a filled face of painter 2 in colour.
    int32_t Character(Outline* outline, int32_t code, uint32_t flags, double x, uint32_t colour = 0xFF2080C0,
                      int32_t behind = 0, bool fragment = true, int32_t mode = 1) {
        // A null outline also drops the callback, which is how the table below reaches the case
        // without one.
        NewCharacter(surface, outline, flags, 400, outline != nullptr ? &ServeSquare : nullptr, code);
        GRFaceRecord face;
        face.size = 40.0;
        face.verticalScale = face.horizontalScale = 1.0;
        face.originX = x;
        face.originY = 40.0;
        SetFace(surface, &face);
        const uint8_t ids[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        if (fragment) SetFragment(surface, ids, 0, 0.0, 0.0, 0.0);
        SetColor(surface, 2, colour);
        // The result is the index of the new plan, counted from 1, or 0 when the character gives
        // none.
        return FinishCharacter(surface, mode, behind, 0, 0);
    }
    // Counts the pixels that are not 0, which works because the surface starts out all 0.
    int32_t Inked() const {
        int32_t n = 0;
        for (uint32_t p : pixels) n += p != 0 ? 1 : 0;
        return n;
    }
    std::vector<uint32_t> pixels;
    CSurface* surface = nullptr;
};

// Rounding is set to a mode other than the default first, so a path that forgets to restore the
// caller's state, or resets it to the default, shows up. It is checked after finishing and again
// after closing.
TEST_F(Finishing, LockAndFloatingPointStateComeBackOnEveryPath) {
    Outline square, none;
    none.none = true;
    const struct Row {
        const char* name;
        Outline* outline;
        uint32_t flags;
        bool fragment;
        int32_t planned;
    } rows[] = {
        {"a plan", &square, 0, true, 1},
        {"no fragment", &square, 0, false, 0},
        {"bypass", &square, 0x8000, true, 1},
        {"no outline", &none, 0, true, 0},
        {"no outline callback", nullptr, 0, true, 0},
    };
    int32_t code = 1000;
    for (const Row& row : rows) {
        Surface s;
        ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
        // A new code for each row keeps a row from being answered by the cache entry of an earlier
        // one, which would skip the path under test.
        EXPECT_EQ(s.Character(row.outline, ++code, row.flags, 10.0, 0xFF2080C0, 0, row.fragment), row.planned)
            << row.name;
        EXPECT_EQ(std::fegetround(), FE_UPWARD) << row.name;
        s.Close();
        EXPECT_EQ(std::fegetround(), FE_UPWARD) << row.name;
        // Back to the default before the lock is checked, so that later rows and tests do not run
        // with upward rounding.
        std::fesetround(FE_TONEAREST);
        const imagecache::ReaderWriterLock::Snapshot lock = CharacterLock().Inspect();
        EXPECT_EQ(lock.writer, 0) << row.name;
        // The depth is checked besides the writer, since a writer that entered twice and left once
        // would still hold the lock.
        EXPECT_EQ(lock.writerDepth, 0) << row.name;
    }
}

// A character without an outline is remembered too, as an entry that has a value but an image
// width and size of 0. Without it, each space in a text would ask the callback again.
TEST_F(Finishing, SpaceIsKeptAsTheEmptyEntry) {
    Outline none;
    none.none = true;
    Surface first;
    EXPECT_EQ(first.Character(&none, 2001, 0, 10.0), 0);
    const int32_t calls = none.calls;
    EXPECT_GT(calls, 0);
    // Fatal on failure, because the next line indexes the list.
    ASSERT_EQ(first.surface->gridEntries.size(), 1u);
    const CacheEntry& entry = GridCache().Entry(first.surface->gridEntries[0]);
    EXPECT_EQ(*static_cast<const uint8_t*>(entry.value), 74);
    EXPECT_EQ(entry.results.imageWidth, 0);
    EXPECT_EQ(entry.size, 0);
    Surface second;
    EXPECT_EQ(second.Character(&none, 2001, 0, 10.0), 0);
    EXPECT_EQ(none.calls, calls) << "stopped at the empty entry";
}

// Both surfaces are open at once, so the use count of the shared entry can be followed from 2
// through 1 to 0 as they close.
TEST_F(Finishing, SecondSurfaceTakesTheCachedCharacter) {
    Outline square;
    Surface first, second;
    EXPECT_EQ(first.Character(&square, 3001, 0, 10.0), 1);
    const int32_t calls = square.calls;
    EXPECT_GT(calls, 0);
    EXPECT_EQ(second.Character(&square, 3001, 0, 10.0), 1);
    EXPECT_EQ(square.calls, calls) << "no outline asked for";
    // The entry was found before an outline was needed, so none was attached to the surface.
    EXPECT_EQ(second.surface->outlineSource, nullptr);
    ASSERT_EQ(first.surface->gridEntries, second.surface->gridEntries);
    const int32_t entry = first.surface->gridEntries[0];
    EXPECT_EQ(GridCache().Entry(entry).useCount, 2);
    EXPECT_EQ(second.surface->plans.plans[1].packed, 1) << "the entry keeps the grid compressed";
    first.Close();
    EXPECT_EQ(GridCache().Entry(entry).useCount, 1);
    // The first surface closing must not free the grid, because the plan of the second still
    // paints from it.
    EXPECT_NE(GridCache().Entry(entry).value, nullptr);
    second.Close();
    EXPECT_EQ(GridCache().Entry(entry).useCount, 0);
    EXPECT_GT(first.Inked(), 100);
    EXPECT_EQ(first.pixels, second.pixels);
}

// The same code is finished twice with flag 0x8000. Neither call adds a grid entry or takes a
// reference to one, and the plan holds its own grid. The pixels must still agree.
TEST_F(Finishing, BypassRendersEveryTime) {
    Outline square;
    const size_t entries = GridCache().Entries().size();
    Surface first, second;
    ASSERT_EQ(first.Character(&square, 4001, 0x8000, 10.0), 1);
    ASSERT_EQ(second.Character(&square, 4001, 0x8000, 10.0), 1);
    EXPECT_EQ(GridCache().Entries().size(), entries);
    EXPECT_TRUE(second.surface->gridEntries.empty());
    EXPECT_EQ(second.surface->plans.plans[1].cached, 0);
    EXPECT_NE(second.surface->plans.plans[1].grid, nullptr) << "a grid of its own";
    first.Close();
    second.Close();
    EXPECT_EQ(first.pixels, second.pixels);
}

TEST_F(Finishing, ClosingWithoutPlansWritesNoPixel) {
    Surface s;
    // A pattern other than 0 also reveals a close that clears the surface.
    std::fill(s.pixels.begin(), s.pixels.end(), 0x55667788u);
    Outline square;
    NewCharacter(s.surface, &square, 0, 400, &ServeSquare, 'x'); // started, never finished
    s.Close();
    // Fatal, so that a failure reports one pixel and not all 3072.
    for (uint32_t p : s.pixels) ASSERT_EQ(p, 0x55667788u);
}

// The squares cover x from 2 to 42 (blue), 14 to 54 (green) and 8 to 48 (red). Red is finished
// last but behind, so it takes index 1 and moves the other two up by one.
TEST_F(Finishing, BehindPutsThePlanFirst) {
    Outline square;
    Surface s;
    const uint32_t blue = 0xFF0000FF, green = 0xFF00FF00, red = 0xFFFF0000;
    // Separate mode paints the plans in index order, later ones over earlier ones.
    EXPECT_EQ(s.Character(&square, 5001, 0, 2.0, blue, 0, true, 2), 1);
    EXPECT_EQ(s.Character(&square, 5002, 0, 14.0, green, 0, true, 2), 2);
    EXPECT_EQ(s.Character(&square, 5003, 0, 8.0, red, 1, true, 2), 1);
    // Three plans and the unused index 0.
    ASSERT_EQ(s.surface->plans.plans.size(), 4u);
    EXPECT_EQ(s.surface->plans.plans[1].painters->slots[2]->colour.r, 255.0f);
    EXPECT_EQ(s.surface->plans.plans[2].painters->slots[2]->colour.b, 255.0f) << "the first plan moved to 2";
    EXPECT_EQ(s.surface->plans.plans[3].painters->slots[2]->colour.g, 255.0f);
    s.Close();
    // The red square lies within the union of the other two: painted first, it is covered everywhere.
    int32_t seen[3] = {};
    // Only exact colours are counted, so blended edge pixels fall into none of the three.
    for (uint32_t p : s.pixels) {
        seen[0] += p == blue ? 1 : 0;
        seen[1] += p == green ? 1 : 0;
        seen[2] += p == red ? 1 : 0;
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_EQ(seen[2], 0);
}

// The ids of the soft shadow's casting painter (index 3: id value 4) leave the plan's grid on every
// path: rendered afresh and found in the grid cache. The cache's own grid keeps them.
TEST_F(Finishing, CastingPainterIdsLeaveThePlansOwnGridOnly) {
    Outline square;
    // Both surfaces finish the same code with the same settings: the first call renders the grid,
    // the second finds it in the cache.
    auto finish = [&](Surface& s) {
        NewCharacter(s.surface, &square, 0, 400, &ServeSquare, 7001);
        GRFaceRecord face;
        face.size = 40.0;
        face.verticalScale = face.horizontalScale = 1.0;
        face.originX = 10.0;
        face.originY = 40.0;
        SetFace(s.surface, &face);
        // Clearing the casting painter's id value from the ids is a matter of bits: 5 is 0101, and
        // without 4 (0100) it becomes 1 (0001). The counts below therefore look for 5 before and 1
        // after.
        const uint8_t ids[16] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
        SetFragment(s.surface, ids, 0, 0.0, 0.0, 0.0);
        SetColor(s.surface, 5, 0xFF2080C0);
        SetSoftShadowColor(s.surface, 3, 1.0, 0x80000000, 2.0, 2.0, 0, 0);
        return FinishCharacter(s.surface, 0, 0, 0, 0);
    };
    // How many sub-samples of rows 0 .. H − 3 hold each id.
    auto count = [](const uint16_t* grid, int32_t w, int32_t h, int32_t id) {
        int32_t n = 0;
        // A pixel row is w · 4 words, and each word packs four ids of 4 bits, which makes 16
        // sub-samples a pixel.
        for (size_t i = 0; i < size_t(w) * 4 * size_t(h - 2); ++i)
            for (int32_t shift = 0; shift < 16; shift += 4) n += ((grid[i] >> shift) & 0xF) == id ? 1 : 0;
        return n;
    };
    Surface fresh, found;
    ASSERT_EQ(finish(fresh), 1);
    ASSERT_EQ(finish(found), 1);
    ASSERT_EQ(fresh.surface->gridEntries, found.surface->gridEntries);
    const CacheEntry& entry = GridCache().Entry(fresh.surface->gridEntries[0]);
    const uint16_t* cached =
        entry.compressed != 0 ? entry.expanded : static_cast<const uint16_t*>(entry.value);
    // A compressed entry may not have been expanded yet, so the cache is asked for the expanded
    // grid before anything is counted.
    if (cached == nullptr) cached = GridCache().ExpandedGrid(fresh.surface->gridEntries[0]);
    const int32_t w = entry.results.imageWidth, h = entry.results.imageHeight;
    const int32_t covered = count(cached, w, h, 5);
    EXPECT_GT(covered, 100);
    EXPECT_EQ(count(cached, w, h, 1), 0);
    // Both plans need a private, unpacked grid, even the one found in the cache: removing the ids
    // in the shared grid would spoil it for other users of the entry. Equal counts show that each
    // 5 became a 1 and none was lost.
    for (Surface* s : {&fresh, &found}) {
        const CPlan& plan = s->surface->plans.plans[1];
        EXPECT_EQ(plan.cached, 0);
        EXPECT_EQ(plan.packed, 0);
        ASSERT_NE(plan.grid, cached);
        EXPECT_EQ(count(static_cast<const uint16_t*>(plan.grid), w, h, 5), 0);
        EXPECT_EQ(count(static_cast<const uint16_t*>(plan.grid), w, h, 1), covered);
    }
    fresh.Close();
    found.Close();
    EXPECT_EQ(fresh.pixels, found.pixels);
}

// A title whose characters have bevels (inner, offset, outer), cast a soft shadow (casting painter 1: id
// value 2 leaves the band's ids 7, which become the ramp's 5), fill their face with a stack painter of
// shaders and their outside band with a ramp: the second surface takes everything from the caches and paints
// the same pixels.
TEST_F(Finishing, ShadowedShadedTitleIsTheSameFreshAndFromTheCaches) {
    Outline square;
    auto title = [&](std::vector<uint32_t>* out) {
        std::vector<uint32_t> pixels(kSurfaceWide * kSurfaceHigh, 0xFF404040u);
        const GRSurfaceRecord record{pixels.data(), kSurfaceWide, kSurfaceHigh, 4 * kSurfaceWide, 1.0};
        CSurface* surface = CreateSurface(&record);
        for (int32_t i = 0; i < 3; ++i) {
            NewCharacter(surface, &square, 0, 400, &ServeSquare, 8001 + i);
            GRFaceRecord face;
            face.size = 16.0;
            face.verticalScale = face.horizontalScale = 1.0;
            face.originX = 6.0 + 18.0 * i;
            face.originY = 30.0;
            SetFace(surface, &face);
            uint8_t ids[16];
            // The ids are chosen around the casting id value 2 (0010): 4 (0100) and 8 (1000) do
            // not contain that bit and keep their painters, while 7 (0111) turns into 5 (0101).
            std::fill(std::begin(ids), std::end(ids), uint8_t(4));
            SetFragment(surface, ids, kFragmentFace, 0.0, 0.0, 0.0);
            std::fill(std::begin(ids), std::end(ids), uint8_t(7));
            SetFragment(surface, ids, kFragmentOutlineOut, 2.0, 0.0, 0.0);
            // Opaque red for painter 7 is a marker: it would show only if ids 7 survived into the
            // painting, and the last check counts it.
            SetColor(surface, 7, 0xFFFF0000);
            SetStackPainter(surface, 4, 0);
            AddPainterShader(surface, 4, new CSetRGBA(1, 200, 40, 40, 255));
            const double corners[8] = {0, 0, 64, 0, 64, 48, 0, 48};
            const uint32_t colours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
            AddPainterShader(surface, 4, new CClassicFourCornerRamp(2, 0, corners, colours));
            AddPainterShader(surface, 4, new CClassicMixAlphaAlpha(0, 1, 2, 0.5));
            GRRampRecord ramp;
            ramp.corners[0] = ramp.corners[1] = 0xFF20C0C0;
            ramp.corners[2] = ramp.corners[3] = 0xFFC0C020;
            CColorApplicator* made = nullptr;
            SetRamp(surface, 5, &ramp, nullptr, nullptr, nullptr, &made);
            std::fill(std::begin(ids), std::end(ids), uint8_t(8));
            SetFragment(surface, ids, kFragmentOutlineIn, 1.5, 0.0, 0.0);
            GRBevelRecord bevel;
            // The three characters differ in code and in kind of bevel, so one title covers all
            // three kinds.
            bevel.kind = i; // inner, offset and outer bevels
            bevel.colourA = 0xFFFFFFFF;
            bevel.colourB = 0xFF000000;
            bevel.size = 1.5;
            bevel.distance = 45.0;
            bevel.shinePosition = 1.0;
            SetBevel(surface, 8, &bevel, nullptr, nullptr, nullptr);
            SetSoftShadowColor(surface, 1, 6.0, 0xB0000000, 2.0, 2.0, 0, 0);
            EXPECT_GT(FinishCharacter(surface, 0, 0, 0, 0), 0) << i;
        }
        CloseSurface(surface);
        *out = pixels;
    };
    std::vector<uint32_t> fresh, cached;
    title(&fresh);
    // Read between the two titles, since the first one has to ask for outlines and the second must
    // not.
    const int32_t calls = square.calls;
    title(&cached);
    EXPECT_EQ(square.calls, calls) << "every character from the caches";
    EXPECT_EQ(fresh, cached);
    std::set<uint32_t> colours(fresh.begin(), fresh.end());
    EXPECT_GT(colours.size(), 20u) << "shadow, ramp and shaded faces";
    // The background's lowest byte is 0x40, so a smaller one means that something was painted over
    // it.
    const auto darker =
        std::count_if(fresh.begin(), fresh.end(), [](uint32_t p) { return (p & 0xFF) < 0x40; });
    EXPECT_GT(darker, 20) << "the soft shadow darkens the background";
    // All four corners of the ramp have 0xC0 in the green byte, so green stays at that value while
    // red and blue change across the band.
    EXPECT_GT(std::count_if(fresh.begin(), fresh.end(), [](uint32_t p) { return (p >> 8 & 0xFF) == 0xC0; }),
              5)
        << "the ramp band";
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), 0xFFFF0000u), 0) << "no id 7 is left to paint";
}

// The bevel images of the three kinds of bevel that draw differently: the offset ramp's leaves every
// shade byte 0, the lit bevels shade where their spokes reached.
TEST_F(Finishing, BevelImagesByKind) {
    Outline square;
    for (int32_t kind : {0, 1, 2}) {
        Surface s;
        NewCharacter(s.surface, &square, 0, 400, &ServeSquare, 9001 + kind);
        GRFaceRecord face;
        face.size = 32.0;
        face.verticalScale = face.horizontalScale = 1.0;
        face.originX = 10.0;
        face.originY = 40.0;
        SetFace(s.surface, &face);
        const uint8_t ids[16] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
        SetFragment(s.surface, ids, kFragmentFace, 0.0, 0.0, 0.0);
        GRBevelRecord bevel;
        bevel.kind = kind;
        bevel.size = 3.0;
        bevel.distance = 30.0;
        bevel.shinePosition = 2.0;
        SetBevel(s.surface, 3, &bevel, nullptr, nullptr, nullptr);
        ASSERT_EQ(FinishCharacter(s.surface, 0, 0, 0, 0), 1) << kind;
        // The image is read while the surface is still open, because it hangs on the painters of
        // the surface's plan.
        const CImage* image = s.surface->plans.plans[1].painters->slots[3]->image;
        ASSERT_NE(image, nullptr) << kind;
        EXPECT_EQ(image->bytesPerPixel, 2);
        size_t shaded = 0, high = 0, low = 0;
        // Two bytes a pixel: the first is the shade, the second is tested on its own. A shade of 0
        // or 128 does not count as shaded, so a bevel filled evenly with 128 would fail.
        for (size_t i = 0; i < image->pixels.size(); i += 2) {
            low += image->pixels[i] != 0 ? 1 : 0;
            shaded += image->pixels[i] != 0 && image->pixels[i] != 128 ? 1 : 0;
            high += image->pixels[i + 1] > 10 ? 1 : 0;
        }
        if (kind == 2)
            EXPECT_EQ(low, 0u) << "every shade byte 0";
        else
            EXPECT_GT(shaded, 10u) << kind;
        EXPECT_GT(high, 10u) << kind;
    }
}

// A line of characters on its own surface; the pixels.
std::vector<uint32_t> Line(Outline* outline, int32_t firstCode) {
    // Six characters share three codes, so each code comes twice in a line. The squares are 40
    // pixels wide but 7.5 apart, so they overlap and the order of painting matters; the last runs
    // past the right edge at 64. The two modes alternate.
    Surface s;
    for (int32_t i = 0; i < 6; ++i)
        s.Character(outline, firstCode + i % 3, 0, 2.0 + 7.5 * i, 0xFF000000u | uint32_t(0x203040 * (i + 1)),
                    0, true, i % 2);
    // Closed by hand because the return value is copied before the destructor runs; without this
    // the pixels would be returned unpainted.
    s.Close();
    return s.pixels;
}

// The threads use codes that the single run did not, so they start without its cache entries and
// compete to create the same ones. The codes do not change the shape, which is why the pixels can
// be compared with the single run.
TEST_F(Finishing, TwoThreadsOnTwoSurfacesPaintAsOne) {
    Outline square;
    const std::vector<uint32_t> alone = Line(&square, 6001);
    std::vector<uint32_t> a, b;
    std::thread one([&] { a = Line(&square, 6101); });
    std::thread two([&] { b = Line(&square, 6101); });
    // Both threads must have ended before a and b are read.
    one.join();
    two.join();
    EXPECT_EQ(a, alone);
    EXPECT_EQ(b, alone);
}

} // namespace
