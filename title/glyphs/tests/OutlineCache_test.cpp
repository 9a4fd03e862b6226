// Tests of the character outline cache: the ticket order, the record's byte layout from its size rule and
// field table, the two caches' creation and destruction, requests through the outline source (cached,
// shared, direct), refused callback sizes, and the lock order of the two caches on two threads.
#include "title/glyphs/outline/OutlineCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <thread>
#include <utility>
#include <vector>

#include "outside/morlane/Morlane.h"
#include "title/glyphs/outline/OutlineRecord.h"
#include "title/glyphs/outline/TriangleEdges.h"
#include "title/glyphs/tests/OutlineBlocks.h"
#include "title/glyphs/tests/OutlineCachesFixture.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace {

using namespace glyphs;
using namespace glyphs_test;

// Checks the outline cache in three layers: the ticket order, the record bytes, and requests made
// through CCachedOutlineSource on live caches. Word and Real assemble little-endian values from
// single bytes, so the layout tests can state offsets as plain numbers. The request tests pass
// Serve as the callback, which answers a size query and then a fill from a Served; its call count
// shows whether an outline was produced or came from a cache. The fixture makes both caches over a
// new swap folder before each test, so entry counts start from nothing.
int32_t Word(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// The low word comes first. Word returns a signed value, so each half goes through uint32_t before
// it is widened; without that, a low word with its top bit set would spread ones over the high
// half.
double Real(const uint8_t* at) {
    const uint64_t bits = uint64_t(uint32_t(Word(at))) | uint64_t(uint32_t(Word(at + 4))) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

TEST(CharacterTicket, OrderOfItsFields) {
    auto base = [] { return MakeCharacterTicket(nullptr, 0x1234, 100, nullptr, 65, 8, 2); };
    const CharacterTicket t = base();
    EXPECT_STREQ(t.name, "00001234");
    // Index 8 holds the terminator that the string comparison has already covered. The bytes after
    // it must be zero too, so that equal names are also equal byte for byte.
    for (size_t i = 9; i < sizeof t.name; ++i) EXPECT_EQ(t.name[i], 0);
    const struct {
        const char* field;
        void (*change)(CharacterTicket&);
        bool ordered; // false: takes no part in the order
    } cases[] = {
        {"name", [](CharacterTicket& x) { std::strcpy(x.name, "00001235"); }, true},
        {"first spare byte", [](CharacterTicket& x) { x.spare = 1; }, true},
        {"code", [](CharacterTicket& x) { x.code = 66; }, true},
        {"scale", [](CharacterTicket& x) { x.scale = 101; }, true},
        {"kind", [](CharacterTicket& x) { x.kind = 9; }, true},
        {"second spare byte", [](CharacterTicket& x) { x.secondSpare = 1; }, false},
        {"context", [](CharacterTicket& x) { x.context = &x; }, false},
        {"callback",
         [](CharacterTicket& x) {
             x.callback = [](void*, uint16_t, uint8_t*, int32_t, uint8_t*, const GRFixedMatrix*) {
                 return 0;
             };
         },
         false},
        {"flags field", [](CharacterTicket& x) { x.flags = 0xFFFF; }, false},
        {"option word", [](CharacterTicket& x) { x.options = 7; }, false},
    };
    // Each row raises one field of an otherwise equal ticket. An ordered field must give base <
    // changed and not the reverse. For an unordered field both comparisons are false, which makes
    // the two tickets the same key, so requests that differ only there can share one entry.
    for (const auto& row : cases) {
        CharacterTicket larger = base();
        row.change(larger);
        EXPECT_EQ(t < larger, row.ordered) << row.field;
        EXPECT_FALSE(larger < t) << row.field;
    }
    // The name decides before the code: a lower name with a higher code comes first.
    CharacterTicket a = base(), b = base();
    std::strcpy(a.name, "00001233");
    a.code = 999;
    EXPECT_TRUE(a < b);
    // The scale value compares signed.
    a = base(), b = base();
    // With the other fields equal, -5 must sort before 100. Compared as unsigned, -5 would become
    // a huge value and sort after it.
    a.scale = -5;
    EXPECT_TRUE(a < b);
}

// Holes and extra vertices stay empty, so the triangle indices refer to outline points alone;
// tests that need more add it to the returned shape.
CShape ShapeOf(const std::vector<Pt>& outline, std::vector<int32_t> triangles) {
    CShape s;
    s.outline = ContourOf(outline);
    s.triangles = std::move(triangles);
    return s;
}

TEST(OutlineRecord, OneShapeLaidOutByTheSizeRule) {
    for (uint32_t points : {3u, 4u, 7u}) {
        std::vector<Pt> outline;
        // The points lie on a rising parabola: (0, -1.5), (1, -0.5), (2, 2.5) and so on. The first
        // point therefore holds both minima and the last both maxima, and all the values are exact
        // in a double, which allows the bounds to be compared with EXPECT_EQ.
        for (uint32_t i = 0; i < points; ++i) outline.push_back({double(i), double(i * i) - 1.5});
        CShapeSet set;
        set.shapes.push_back(ShapeOf(outline, {0, 1, 2}));
        uint8_t metrics[20];
        // Twenty different bytes, 0xA0 to 0xB3, so that a shifted or reordered copy fails the
        // comparison.
        for (int i = 0; i < 20; ++i) metrics[i] = uint8_t(0xA0 + i);
        const OutlineRecordBlock block = BuildOutlineRecord(set, -77, metrics);
        ASSERT_NE(block.record, nullptr);
        const uint8_t* r = block.record;
        // 64 bytes of record header, 8 for the shape offset, 32 for the shape header, 24 per
        // point, and 16 for three 4-byte indices padded to a multiple of 8. Three points give 192
        // bytes, four give 216 and seven give 288.
        const int32_t size = int32_t(64 + 8 + 32 + 24 * points + 16);
        EXPECT_EQ(block.size, size);
        EXPECT_EQ(Word(r + 32), size);
        EXPECT_EQ(Word(r + 36), -77);
        EXPECT_EQ(Word(r + 40), 1);
        EXPECT_EQ(std::memcmp(r + 44, metrics, 20), 0);
        EXPECT_EQ(Word(r + 64), 72) << "the shape header";
        // Offsets stored in the shape header count from the start of the record, not from the
        // header itself: the points offset is 104 = 72 + 32, and with 3 points the indices start
        // at 104 + 72 = 176.
        const uint8_t* h = r + 72;
        EXPECT_EQ(Word(h), 3);
        EXPECT_EQ(Word(h + 4), int32_t(104 + 24 * points)) << "the indices";
        EXPECT_EQ(Word(h + 8), int32_t(points));
        EXPECT_EQ(Word(h + 12), 104) << "the points";
        EXPECT_EQ(Word(h + 16), 0);
        for (uint32_t i = 0; i < points; ++i) {
            EXPECT_EQ(Real(r + 104 + 24 * i), outline[i].x);
            EXPECT_EQ(Real(r + 104 + 24 * i + 8), outline[i].y);
        }
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Word(r + 104 + 24 * points + 4 * size_t(k)), k);
        EXPECT_EQ(Real(r), 0.0);
        EXPECT_EQ(Real(r + 8), -1.5);
        EXPECT_EQ(Real(r + 16), double(points - 1));
        EXPECT_EQ(Real(r + 24), double((points - 1) * (points - 1)) - 1.5);
        EXPECT_EQ(size % 8, 0);
        // The block is owned by the caller of BuildOutlineRecord, so each pass releases its own.
        FreeOutlineRecord(block.record);
    }
}

TEST(OutlineRecord, ShapesHolesAndExtraVertices) {
    CShapeSet set;
    set.shapes.push_back(ShapeOf({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}));
    CShape holed = ShapeOf({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, {0, 1, 2, 3, 4, 5});
    holed.holes.push_back(ContourOf({{1, 1}, {1, 2}, {2, 2}}));
    holed.extraVertices = ContourOf({{100, 100}});
    set.shapes.push_back(holed);
    // A shape without triangles adds no index bytes, only its 32-byte header and 72 bytes of
    // points. Three indices count as 16 bytes and six as 24.
    set.shapes.push_back(ShapeOf({{0, 0}, {2, 0}, {0, 2}}, {}));
    // 64 + 4 × 4 + (32 + 72 + 16) + (32 + 8 + 96 + 72 × 3 + 24 + 24) + (32 + 72).
    EXPECT_EQ(OutlineRecordSize(set), 64 + 16 + 120 + 400 + 104);
    const OutlineRecordBlock block = BuildOutlineRecord(set, 1, nullptr);
    ASSERT_NE(block.record, nullptr);
    const uint8_t* r = block.record;
    EXPECT_EQ(Word(r + 64), 80);
    EXPECT_EQ(Word(r + 68), 80 + 32);
    EXPECT_EQ(Word(r + 72), 80 + 32 + 40) << "a header with one hole is 40 bytes";
    const uint8_t* second = outline_record::Shape(r, 1);
    EXPECT_EQ(outline_record::HoleCount(second), 1);
    EXPECT_EQ(outline_record::HolePointCount(second, 0), 3);
    // Shape 0's data: 3 points, 3 indices and 4 bytes; shape 1's points follow without a gap.
    const int32_t data = 80 + 32 + 40 + 32;
    // All three shape headers come before any point data, so data is 80 + 32 + 40 + 32 = 184.
    // Shape 1's outline then starts at 184 + 72 + 16 = 272, its hole at 368, its extra vertex at
    // 440 and its indices at 464.
    EXPECT_EQ(Word(outline_record::Shape(r, 0) + 12), data);
    EXPECT_EQ(Word(second + 12), data + 72 + 16);
    EXPECT_EQ(Word(second + 28), data + 72 + 16 + 96) << "the hole's points follow the outline's";
    // The extra vertex sits between the hole's points and the indices.
    EXPECT_EQ(Word(second + 4), data + 72 + 16 + 96 + 72 + 24);
    // Points of a shape are numbered straight through outline, holes and extra vertices, so after
    // 4 outline and 3 hole points the extra vertex is number 7, at byte 272 + 7 × 24 = 440.
    EXPECT_EQ(outline_record::PointAt(outline_record::OutlinePoints(r, 1), 7).x, 100.0);
    EXPECT_EQ(Real(r), -5.0) << "bounds from outline and hole points only";
    EXPECT_EQ(Real(r + 16), 5.0);
    EXPECT_EQ(Real(r + 24), 5.0);
    FreeOutlineRecord(block.record);
    EXPECT_EQ(BuildOutlineRecord(CShapeSet(), 1, nullptr).record, nullptr) << "no shape, no record";
}

// An outline callback serving one block and counting its calls.
struct Served {
    Bytes block;
    // Atomic because the two-thread test lets both threads produce outlines from the same Served.
    std::atomic<int> calls{0};
    int32_t sizeAnswer = -2; // -2: the block's size
    int32_t fillAnswer = -2;
    // Runs in the fill call only, before the copy, on whichever thread is producing the outline.
    // It therefore fires once per production, though calls rises by two.
    std::function<void()> onFill;
};

int32_t Serve(void* context, uint16_t, uint8_t* metrics, int32_t size, uint8_t* buffer,
              const GRFixedMatrix* m) {
    auto* s = static_cast<Served*>(context);
    ++s->calls;
    EXPECT_EQ(m->m11.value, 1);
    EXPECT_EQ(m->m22.value, 1);
    EXPECT_EQ(m->m12.value, 0);
    metrics[0] = 42;
    // A call with no size or no buffer is the size query and must leave before the copy below.
    if (size == 0 || buffer == nullptr) return s->sizeAnswer == -2 ? int32_t(s->block.size()) : s->sizeAnswer;
    if (s->onFill) s->onFill();
    // The copy is bounded by the buffer's size whatever fillAnswer claims, so a test can return an
    // oversized answer without writing past the buffer.
    std::memcpy(buffer, s->block.data(), std::min(size_t(size), s->block.size()));
    return s->fillAnswer == -2 ? int32_t(s->block.size()) : s->fillAnswer;
}

class OutlineCacheTest : public glyphs_test::OutlineCachesFixture {
protected:
    void SetUp() override {
        OutlineCachesFixture::SetUp();
        served_.block = LinePolygon({{0, 0}, {10, 0}, {5, 8}});
    }
    OutlineHolder* Request(CCachedOutlineSource& source, uint32_t flags = 0, void* context = nullptr) {
        // Scale, code and kind are fixed, so repeated calls build equivalent tickets and differ
        // only in flags and context.
        return source.Request(context ? context : &served_, flags, 100, &Serve, 'A', kFinishRequestKind);
    }
    Served served_;
};

TEST_F(OutlineCacheTest, InitializeAndTerminateOnce) {
    EXPECT_FALSE(InitializeOutlineCaches()) << "a second call changes nothing";
    EXPECT_NE(MemoryOutlineCacheLock(), nullptr);
    EXPECT_TRUE(TerminateOutlineCaches());
    EXPECT_FALSE(TerminateOutlineCaches());
    EXPECT_EQ(MemoryOutlineCacheLock(), nullptr);
    CCachedOutlineSource source;
    EXPECT_EQ(Request(source), nullptr) << "without caches a request has no record";
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(served_.calls, 0);
    // Caches can be made again after being destroyed, and the test ends with them in place, as
    // SetUp left them.
    ASSERT_TRUE(InitializeOutlineCaches());
}

TEST_F(OutlineCacheTest, SameRequestTwiceIsServedFromTheCache) {
    CCachedOutlineSource first, second;
    first.AddFlags(2);
    OutlineHolder* held = Request(first);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->fromCache, 1);
    EXPECT_EQ(served_.calls, 2) << "size query, then fill";
    EXPECT_EQ(first.GetShapeCount(), 1);
    EXPECT_EQ(first.GetTriangleIndexCount(0), 3);
    EXPECT_EQ(first.GetScaleValue(), 100.0);
    EXPECT_EQ(outline_record::Metrics(first.GetRecord())[0], 42) << "the metrics the callback filled";
    // Another option word and another context: the same entry while it is cached.
    Served other;
    // The first source asked with option word 2 and the second asks with 1, through another
    // context. Neither takes part in the ticket order, so the second request finds the first one's
    // entry and other is never called.
    second.AddFlags(1);
    OutlineHolder* again = Request(second, 0, &other);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->record, held->record);
    EXPECT_EQ(served_.calls, 2);
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(MemoryOutlineCacheEntries(), 1);
    EXPECT_EQ(SwapOutlineCacheEntries(), 1);
}

TEST_F(OutlineCacheTest, DirectFlagCallsTheCallbackEveryTimeAndCachesNothing) {
    CCachedOutlineSource source;
    for (int i = 1; i <= 3; ++i) {
        OutlineHolder* held = Request(source, kFlagDirectOutline);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->fromCache, 0);
        EXPECT_EQ(served_.calls, 2 * i);
    }
    EXPECT_EQ(MemoryOutlineCacheEntries(), 0);
    EXPECT_EQ(SwapOutlineCacheEntries(), 0);
}

TEST_F(OutlineCacheTest, EdgeNumbersAreKeptBesideTheCachedRecord) {
    // A square: two triangles sharing one edge.
    served_.block = LinePolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Compared after the source that returned it is gone, so the numbers have to belong to the
    // cache entry and not to the source.
    const TriangleEdges* kept = nullptr;
    {
        CCachedOutlineSource first;
        ASSERT_NE(Request(first), nullptr);
        kept = first.GetTriangleEdges(0);
        ASSERT_NE(kept, nullptr) << "a cached record's shapes are numbered on the first call";
        const int32_t count = first.GetTriangleIndexCount(0);
        ASSERT_EQ(count, 6);
        const TriangleEdges expected =
            FindTriangleEdges(reinterpret_cast<const int32_t*>(first.GetTriangleIndices(0)), count / 3);
        EXPECT_EQ(kept->numbers, expected.numbers);
        // Two triangles have six sides; the shared diagonal counts once, which leaves the four
        // sides of the square and the diagonal.
        EXPECT_EQ(kept->count, 5);
        EXPECT_EQ(first.GetTriangleEdges(1), nullptr) << "no second shape";
        EXPECT_EQ(first.GetTriangleEdges(-1), nullptr);
    }
    // Later requests, one thread after another or several at once, get the entry's numbers.
    auto ask = [&] {
        for (int i = 0; i < 20; ++i) {
            CCachedOutlineSource source;
            ASSERT_NE(Request(source), nullptr);
            EXPECT_EQ(source.GetTriangleEdges(0), kept);
        }
    };
    std::thread other(ask);
    ask();
    other.join();
    EXPECT_EQ(served_.calls, 2) << "produced once";
    // A record produced directly has numbers of its own from the second call for a shape, until the
    // next request.
    CCachedOutlineSource direct;
    // The second round shows that a new request drops the earlier numbers: the first call for the
    // shape gives null again and the second call numbers it anew.
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(Request(direct, kFlagDirectOutline), nullptr);
        EXPECT_EQ(direct.GetTriangleEdges(0), nullptr) << round;
        const TriangleEdges* own = direct.GetTriangleEdges(0);
        ASSERT_NE(own, nullptr) << round;
        EXPECT_NE(own, kept);
        EXPECT_EQ(own->numbers, kept->numbers) << round;
    }
}

TEST_F(OutlineCacheTest, NoOutlineLeavesTheEntryAndAsksAgain) {
    // The size query still reports the whole block; only the fill reports nothing. Each request
    // thus costs two calls, and the failure is not remembered as an answer for the next one.
    served_.fillAnswer = 0;
    CCachedOutlineSource source;
    EXPECT_EQ(Request(source), nullptr);
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(Request(source), nullptr);
    EXPECT_EQ(served_.calls, 4) << "each request asks the callback again";
}

TEST_F(OutlineCacheTest, CallbackSizesItCannotMean) {
    const struct {
        const char* name;
        int32_t size, fill;
        int calls;
        bool record;
    } cases[] = {
        {"negative size", -5, -2, 1, false},
        {"beyond 16 MiB", (16 << 20) + 1, -2, 1, false},
        {"zero size", 0, -2, 2, false},
        {"fill answers more than the buffer holds", -2, 1 << 30, 2, true},
        {"fill answers nothing", -2, 0, 2, false},
    };
    for (const auto& row : cases) {
        // A fresh Served per row keeps the counts apart, and the direct flag keeps one row's
        // result from being served to the next. A refused size stops after the query, hence one
        // call. The oversized fill answer still gives a record, because the whole block is already
        // in the buffer.
        Served s;
        s.block = served_.block;
        s.sizeAnswer = row.size;
        s.fillAnswer = row.fill;
        CCachedOutlineSource source;
        EXPECT_EQ(source.Request(&s, kFlagDirectOutline, 0, &Serve, 'B', 8) != nullptr, row.record)
            << row.name;
        EXPECT_EQ(s.calls, row.calls) << row.name;
    }
}

// Inside the swap cache's production both locks are held by the producing thread: the memory cache's
// was taken first (the swap request runs inside it).
TEST_F(OutlineCacheTest, MemoryLockBeforeSwapLockOnTwoThreads) {
    std::atomic<int> checked{0};
    served_.onFill = [&] {
        const int32_t me = int32_t(morlane::SysGetCurrentThreadId());
        EXPECT_EQ(MemoryOutlineCacheLock()->Inspect().writer, me);
        EXPECT_EQ(SwapOutlineCacheLock()->Inspect().writer, me);
        ++checked;
    };
    auto work = [&](int first) {
        for (int i = 0; i < 40; ++i) {
            CCachedOutlineSource source;
            // One thread asks for 'a' to 'a' + 7 and the other for 'a' + 4 to 'a' + 11. Four codes
            // overlap, so 80 requests cover 12 different codes, and a count of 12 shows that
            // threads meeting on a shared code still produce it once.
            const int32_t code = first + i % 8;
            OutlineHolder* held = source.Request(&served_, 0, 100, &Serve, code, kFinishRequestKind);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(source.GetShapeCount(), 1);
        }
    };
    std::thread other(work, 'a');
    work('a' + 4);
    other.join();
    EXPECT_EQ(checked.load(), 12) << "each of the 12 codes produced once";
}

} // namespace
