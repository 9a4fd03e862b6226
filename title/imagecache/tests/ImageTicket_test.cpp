// Tests of the image cache's value types: range and region intersection, name strings keeping their
// holder's kind, step and ticket order, and flushing every picture made with a load step.
#include "title/imagecache/ImageTicket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/nethrin/Nethrin.h"

namespace {

using namespace imagecache;

// Every test ends with every string reference dropped.
class ImageTicketTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(nethrin::LiveStrings(), 0); }
};

// The bounds are stored as given, without sorting, so a reversed range can be built on purpose.
// The whole flag keeps its default until an intersection sets it.
Range MakeRange(int32_t lo, int32_t hi, bool infinite = false) {
    Range r;
    r.lo = lo;
    r.hi = hi;
    r.infinite = infinite;
    return r;
}

TEST_F(ImageTicketTest, RangeIntersectionEdgeCases) {
    struct Case {
        Range range;
        Range other;
        int32_t lo, hi;
        // Expected to be true when the result has exactly the bounds of the other range, that is,
        // when nothing of the other was cut off.
        bool whole;
    };
    // The low bound becomes the greater of the two lows and the high bound the smaller of the two
    // highs; a high below the low is then raised to it. For 0..2 against 5..9 that gives low 5 and
    // high 2, so the result is the empty 5..5.
    const Case cases[] = {
        {MakeRange(5, 2), MakeRange(0, 10), 5, 5, false},     // reversed: still empty
        {MakeRange(0, 0, true), MakeRange(3, 8), 3, 8, true}, // infinite takes the other whole
        {MakeRange(0, 4), MakeRange(3, 8), 3, 4, false},      {MakeRange(3, 8), MakeRange(3, 8), 3, 8, true},
        {MakeRange(0, 2), MakeRange(5, 9), 5, 5, false},    // disjoint
        {MakeRange(-4, 20), MakeRange(-2, 6), -2, 6, true}, // covering: equal to the other
    };
    for (const Case& c : cases) {
        // Intersect changes its object in place, so it works on a copy; the untouched case still
        // supplies the failure text and the flag compared below.
        Range r = c.range;
        r.Intersect(c.other);
        EXPECT_EQ(r.lo, c.lo) << c.range.lo << "," << c.range.hi;
        EXPECT_EQ(r.hi, c.hi) << c.range.lo << "," << c.range.hi;
        EXPECT_EQ(r.whole, c.whole) << c.range.lo << "," << c.range.hi;
        // The infinite flag outlives the intersection, even in the second case, where the bounds
        // have become 3..8.
        EXPECT_EQ(r.infinite, c.range.infinite);
    }
    EXPECT_TRUE(MakeRange(5, 2).IsEmpty());
    Range moved = MakeRange(10, 20);
    // Offset subtracts its argument, 10 - 4 = 6 and 20 - 4 = 16. It moves the object itself and
    // also returns the moved value.
    const Range copy = moved.Offset(4);
    EXPECT_TRUE(moved.lo == 6 && moved.hi == 16 && copy.lo == 6 && copy.hi == 16);
}

TEST_F(ImageTicketTest, RegionIntersection) {
    Region all(true);
    EXPECT_TRUE(all.infinite && all.x.infinite && all.y.infinite && !all.whole);
    const Region frame(MakeRange(0, 640), MakeRange(0, 480), false);
    all.Intersect(frame);
    EXPECT_TRUE(all.whole);
    EXPECT_TRUE(all.x.lo == 0 && all.x.hi == 640 && all.y.lo == 0 && all.y.hi == 480);
    Region zero(false);
    EXPECT_TRUE(zero.IsEmpty());
    // Only x sticks out: 600..700 is cut to 600..640 while y stays 10..20. The part does not cover
    // the frame, so whole must be false.
    Region part(MakeRange(600, 700), MakeRange(10, 20), false);
    part.Intersect(frame);
    EXPECT_FALSE(part.whole);
    EXPECT_TRUE(part.x.lo == 600 && part.x.hi == 640);
    EXPECT_FALSE(part.IsEmpty());
    // The order looks at the bounds only.
    Region a(MakeRange(0, 5), MakeRange(0, 5), true);
    // Differs from the region above in the constructor's flag alone, so neither may order before
    // the other.
    Region b(MakeRange(0, 5), MakeRange(0, 5), false);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(b < Region(MakeRange(0, 5), MakeRange(0, 6), false));
}

TEST_F(ImageTicketTest, NameStringsKeepTheHoldersKind) {
    NameString shared("logo");
    ASSERT_NE(shared.Object(), nullptr);
    EXPECT_TRUE(shared.Object()->IsSharedKind());
    NameString copy(shared);
    EXPECT_EQ(copy.Object(), shared.Object()); // copies share
    NameString plain;
    plain = "";
    plain = NameString("x"); // the same kind: shared
    EXPECT_TRUE(plain.Object()->IsSharedKind());

    // A holder of the plain kind assigned from a shared one gets a new plain object, same text.
    NameString holder(NethrinPlainString("old"), NameString::Made{});
    EXPECT_FALSE(holder.Object()->IsSharedKind());
    holder = shared;
    // Sharing the object would turn this holder into the shared kind, so assignment has to copy
    // the text instead.
    EXPECT_NE(holder.Object(), shared.Object());
    EXPECT_FALSE(holder.Object()->IsSharedKind());
    EXPECT_STREQ(holder.Text(), "logo");
    EXPECT_TRUE(holder.Equals(shared));
    holder = "map"; // from text: still of its own kind
    EXPECT_FALSE(holder.Object()->IsSharedKind());
    EXPECT_STREQ(holder.Text(), "map");
    EXPECT_TRUE(shared.Less(holder));
    const NameString& same = holder;
    // An assignment that dropped the old object before reading the source would lose the only
    // reference to "map" here.
    holder = same; // itself: nothing is lost
    EXPECT_STREQ(holder.Text(), "map");
    // The first two holders share one "logo", which counts once. "old" and the plain copy of
    // "logo" were dropped when their holder was assigned again.
    EXPECT_EQ(nethrin::LiveStrings(), 3); // "logo", "x", "map"
}

// The tests use these entries for their addresses, which tell step kinds apart, and do not call
// them. The different return values keep the two bodies distinct, so a linker that folds identical
// functions cannot merge them into one address.
bool ApplyA(ImageData*, ImageData*, StepParameter) {
    return true;
}
bool ApplyB(ImageData*, ImageData*, StepParameter) {
    return false;
}
void Extent(Region*, Region, StepParameter) {}
void Source(Region*, Region, StepParameter, Region) {}
ImageFactory* Create(TicketStep) {
    return nullptr;
}

// Kinds in the order of their Apply entries' addresses.
StepKind KindOf(bool (*apply)(ImageData*, ImageData*, StepParameter)) {
    StepKind kind;
    kind.Apply = apply;
    kind.GetExtent = &Extent;
    kind.GetSourceRegion = &Source;
    kind.CreateFactory = &Create;
    return kind;
}

TicketStep Load(const char* name) {
    TicketStep step;
    step.header = KindOf(&ApplyA);
    step.parameter.name = name;
    return step;
}

TicketStep Key(int32_t k) {
    TicketStep step;
    step.header = KindOf(&ApplyB);
    step.parameter.key = k;
    return step;
}

// Starts from a key step and so shares its Apply entry; the null GetSourceRegion is what makes the
// kind differ. The target size is stored as a region from the origin.
TicketStep Scale(int32_t w, int32_t h) {
    TicketStep step = Key(0);
    step.parameter.key = 0;
    step.parameter.region = Region(MakeRange(0, w), MakeRange(0, h), false);
    step.header.GetSourceRegion = nullptr; // a third kind
    return step;
}

ImageTicket TicketOf(std::vector<TicketStep> steps) {
    ImageTicket ticket;
    ticket.steps = std::move(steps);
    return ticket;
}

TEST_F(ImageTicketTest, TicketsOrderByStepCountThenPairwise) {
    const ImageTicket twoSteps = TicketOf({Scale(100, 50), Load("a")});
    const ImageTicket oneStep = TicketOf({Load("b")});
    // The step count decides before any name is looked at: one step comes first although "b" sorts
    // after "a".
    EXPECT_TRUE(oneStep < twoSteps);
    EXPECT_FALSE(twoSteps < oneStep);
    EXPECT_TRUE(TicketOf({Load("a")}) < TicketOf({Load("b")}));
    ImageTicket sectioned = TicketOf({Load("a")});
    sectioned.section = Region(MakeRange(0, 10), MakeRange(0, 10), false);
    // The section is left out of the order, so tickets that differ only there are equivalent and
    // can be served from one cached picture.
    EXPECT_FALSE(sectioned < TicketOf({Load("a")}));
    EXPECT_FALSE(TicketOf({Load("a")}) < sectioned);
    // The first unequal pair decides: key 1 against key 2 settles it, and the names "z" and "a"
    // are not reached.
    EXPECT_TRUE(TicketOf({Key(1), Load("z")}) < TicketOf({Key(2), Load("a")}));
    EXPECT_TRUE(Equivalent(Load("same"), Load("same")));
    EXPECT_FALSE(Equivalent(Load("same"), Key(3)));
    EXPECT_TRUE(TicketStep{}.parameter.IsEmpty());
    EXPECT_FALSE(Key(4).parameter.IsEmpty() && Load("n").parameter.IsEmpty());
    EXPECT_FALSE(Load("n").parameter.IsEmpty());
}

// A cache that holds tickets only and flushes them as the template does.
class TicketList final : public ImageCacheT {
public:
    std::vector<ImageTicket> tickets;
    std::vector<bool> flushed;
    bool Get(ImageTicket, ImageData*) override { return false; }
    bool Return(ImageData) override { return false; }
    bool Invalidate(ImageTicket) override { return false; }
    bool Flush(const FlushPredicate& predicate) override {
        // Resets the answers of any earlier flush and keeps one entry per ticket, so an index
        // means the same in both lists.
        flushed.assign(tickets.size(), false);
        for (size_t i = 0; i < tickets.size(); ++i) flushed[i] = predicate(tickets[i]);
        return true;
    }
    bool FlushAll() override { return Flush(FlushPredicate()); }
    int32_t SetSize(int32_t) override { return 0; }
    int32_t GetSize() override { return 0; }
};

TEST_F(ImageTicketTest, FlushingALoadStepReachesEveryChainThatLoadsTheName) {
    TicketList cache;
    // The load of "n" stands at index 0, 1 and 2 in the first three tickets, so a predicate that
    // looked at one fixed position would miss some. The two "m" tickets have the same shapes and
    // must stay.
    cache.tickets = {TicketOf({Load("n")}), TicketOf({Key(5), Load("n")}),
                     TicketOf({Scale(8, 8), Key(5), Load("n")}), TicketOf({Load("m")}),
                     TicketOf({Scale(8, 8), Key(5), Load("m")})};
    FlushImagesWithStep(&cache, Load("n"));
    EXPECT_EQ(cache.flushed, (std::vector<bool>{true, true, true, false, false}));
    // A null cache has to be accepted as nothing to flush; the test passes by returning from the
    // call.
    FlushImagesWithStep(nullptr, Load("n"));
}

} // namespace
