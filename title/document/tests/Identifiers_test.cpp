// Object ids and the object map: handing out, requesting, releasing, wrapping and rebuilding ids, and
// look-ups checked by class.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "title/document/model/ObjectMap.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::ObjectIdSet;

// One step on a set: allocate (request 0 for the next free id), request an id, or release one.
struct Step {
    enum Kind { kAllocate, kRelease } kind;
    // Wider than an object id on purpose, so that a request such as 0x10007 can carry bits above
    // the low 16.
    uint32_t id;
    uint16_t expected; // the id handed out; for a release 1 when it released
};

// The hint is the id at which the search for a free one starts. Both the ids in use and the hint
// are set directly, which reaches states that would otherwise take thousands of allocations.
struct IdCase {
    const char* name;
    std::vector<uint16_t> initial;
    uint16_t hint;
    std::vector<Step> steps;
    std::vector<uint16_t> final; // empty: not checked
};

// Gives 1 to 65534 in ascending order without the gaps. Neither 0, which reports failure, nor
// 65535, which is never chosen by the search, is included.
std::vector<uint16_t> AllBut(std::initializer_list<uint16_t> gaps) {
    std::vector<uint16_t> ids(65534);
    std::iota(ids.begin(), ids.end(), uint16_t(1));
    for (uint16_t gap : gaps) std::erase(ids, gap);
    return ids;
}

TEST(Identifiers, ObjectIdCases) {
    const std::vector<uint16_t> full = AllBut({});
    const IdCase cases[] = {
        {"fresh set counts up",
         {},
         1,
         {{Step::kAllocate, 0, 1}, {Step::kAllocate, 0, 2}, {Step::kAllocate, 0, 3}},
         {}},
        {"a released id comes back first, then the walk moves on",
         {1, 2, 3},
         4,
         {{Step::kRelease, 2, 1}, {Step::kAllocate, 0, 2}, {Step::kAllocate, 0, 4}},
         {1, 2, 3, 4}},
        {"a requested free id leaves the hint",
         {1, 2},
         3,
         {{Step::kAllocate, 7, 7}, {Step::kAllocate, 0, 3}, {Step::kAllocate, 0, 4}},
         {1, 2, 3, 4, 7}},
        {"a requested id in use gives the next free one", {1, 2}, 3, {{Step::kAllocate, 2, 3}}, {1, 2, 3}},
        {"only the low 16 bits of a request count", {}, 1, {{Step::kAllocate, 0x10007, 7}}, {7}},
        {"65535 may be requested but is never handed out",
         {65534},
         65534,
         {{Step::kAllocate, 65535, 65535}, {Step::kAllocate, 0, 1}},
         {1, 65534, 65535}},
        {"the walk wraps at the top and finds 5", AllBut({5}), 65534, {{Step::kAllocate, 0, 5}}, full},
        {"releasing an id not in the set", {1}, 2, {{Step::kRelease, 4, 0}}, {1}},
    };
    // Each case has a layout of its own, so no ids carry over. In the release case, freeing 2
    // brings the hint back to it; after 2 is given again, the walk passes 3, which is in use, and
    // gives 4.
    for (const IdCase& c : cases) {
        LDLayout layout = LDCreateLayout(0);
        ASSERT_NE(layout, nullptr);
        layout->defaults.objectIds.Assign(c.initial, c.hint);
        for (const Step& step : c.steps) {
            if (step.kind == Step::kAllocate) {
                // The step checks do not abort the test, so the loop still reaches the call that
                // destroys the layout.
                EXPECT_EQ(restrel::AllocateObjectId(*layout, step.id), step.expected) << c.name;
            } else {
                EXPECT_EQ(restrel::ReleaseObjectId(*layout, uint16_t(step.id)) ? 1 : 0, step.expected)
                    << c.name;
            }
        }
        if (!c.final.empty()) {
            // The ids are kept ascending whatever the order of allocation: 7 is handed out before
            // 3 and 4, yet the set reads 1, 2, 3, 4, 7.
            EXPECT_EQ(layout->defaults.objectIds.Ids(), c.final) << c.name;
        }
        LDDestroyLayout(layout);
    }
}

TEST(Identifiers, AFullSetGivesZeroAndStaysUnchanged) {
    // Starting at the bottom, inside and at the top, the search must stop after a full round
    // instead of circling forever, and a failed search must not move the hint.
    for (uint16_t hint : {1, 300, 65534}) {
        ObjectIdSet set;
        set.Assign(AllBut({}), hint);
        EXPECT_EQ(set.NextFreeId(), 0) << hint;
        EXPECT_EQ(set.Ids().size(), 65534u);
        EXPECT_EQ(set.Hint(), hint);
    }
}

TEST(Identifiers, ChainIdsWrapBelowTheTop) {
    restrel::ChainIdSet set;
    // 4294967294 is the highest id this 32-bit set hands out, as 65534 is for objects. With it in
    // use and the hint on it, the search wraps to 1, skipping both 4294967295 and 0.
    set.Assign({4294967294u}, 4294967294u);
    EXPECT_EQ(set.NextFreeId(), 1u);
    EXPECT_EQ(restrel::ChainIdSet::Next(4294967293u), 4294967294u);
    EXPECT_EQ(restrel::ChainIdSet::Next(4294967294u), 1u);
}

class ObjectMapTest : public document_test::StartedModule {};

TEST_F(ObjectMapTest, RebuildFromIdsThreeAndNineHandsOutOneTwoFour) {
    LDLayout layout = NewLayout();
    restrel::Page& page = *layout->pages[0];
    restrel::TextChain& chain = page.chains.emplace_back();
    chain.key = 12;
    // The records are made under chosen ids without allocating them, so the sets learn of 3, 9 and
    // chain 12 only through the rebuild.
    chain.lines.push_back(restrel::CreateTextObjectRecord(*layout, 3));
    page.drawObjects.push_back(restrel::CreateGraphicObjectRecord(*layout, 9));
    // A deliberately wrong state: 5 and 40 belong to no object and must vanish, and the hint of 41
    // must return to 1.
    layout->defaults.objectIds.Assign({3, 5, 9, 40}, 41);
    restrel::RebuildIdentifierSets(*layout);
    EXPECT_EQ(layout->defaults.objectIds.Ids(), (std::vector<uint16_t>{3, 9}));
    EXPECT_EQ(layout->defaults.objectIds.Hint(), 1);
    EXPECT_EQ(layout->defaults.chainIds.Ids(), (std::vector<uint32_t>{12}));
    EXPECT_EQ(restrel::AllocateObjectId(*layout, 0), 1);
    EXPECT_EQ(restrel::AllocateObjectId(*layout, 0), 2);
    // 3 is in use by the text line, so the walk steps over it.
    EXPECT_EQ(restrel::AllocateObjectId(*layout, 0), 4);
}

TEST_F(ObjectMapTest, LookupsAreCheckedByClass) {
    LDLayout layout = NewLayout();
    restrel::CreateGraphicObjectRecord(*layout, 4);
    restrel::CreateTextObjectRecord(*layout, 5);
    // A null from a look-up by class does not mean the id is free: 4 is mapped, but to a graphic.
    EXPECT_EQ(restrel::LookupTextObject(*layout, 4), nullptr);
    EXPECT_NE(restrel::LookupObject(*layout, 4), nullptr);
    EXPECT_NE(restrel::LookupGraphicObject(*layout, 4), nullptr);
    EXPECT_EQ(restrel::LookupGraphicObject(*layout, 5), nullptr);
    EXPECT_NE(restrel::LookupTextObject(*layout, 0x10005), nullptr); // the low 16 bits
    EXPECT_EQ(restrel::LookupObject(*layout, 6), nullptr);
    // Deleting an id that is not mapped changes nothing; both records remain.
    restrel::DeleteObjectRecord(*layout, 6);
    EXPECT_EQ(layout->objects.size(), 2u);
    // A second record under a mapped id keeps the first.
    EXPECT_EQ(restrel::CreateGraphicObjectRecord(*layout, 5), nullptr);
    EXPECT_NE(restrel::LookupTextObject(*layout, 5), nullptr);
}

TEST_F(ObjectMapTest, EmptyChainsAreRemovedOnlyWhenEmpty) {
    LDLayout layout = NewLayout();
    restrel::Page& page = *layout->pages[0];
    // The ids are unsigned while a chain's key is signed, hence the casts when they are stored as
    // keys.
    const uint32_t empty = restrel::AllocateChainId(*layout), full = restrel::AllocateChainId(*layout);
    page.chains.emplace_back().key = int32_t(empty);
    restrel::TextChain& used = page.chains.emplace_back();
    used.key = int32_t(full);
    used.lines.push_back(restrel::CreateTextObjectRecord(*layout, 1));
    // The chain is empty but lies on layer 0, so a removal that names layer 1 does not find it.
    EXPECT_FALSE(restrel::RemoveEmptyChain(*layout, 1, empty));
    // The right layer, but the chain still has a line, and removing it would leave that line
    // without its chain.
    EXPECT_FALSE(restrel::RemoveEmptyChain(*layout, 0, full));
    EXPECT_TRUE(restrel::RemoveEmptyChainAnywhere(*layout, empty));
    // Removal also releases the chain's id, so it can be given out again.
    EXPECT_FALSE(layout->defaults.chainIds.Contains(empty));
    EXPECT_EQ(page.chains.size(), 1u);
}

} // namespace
