// Tests of the sorted header containers: unit bytes, searches around the sentinel, edits, errors with
// their texts, save and load in both byte orders, loads checked against the file, and stable re-sorting.
#include "dvd/streams/mpeg/SortedContainers.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorted_container_tests {
namespace {

using namespace MPVNav;
using Bytes = std::vector<uint8_t>;

// Runs f and answers the domain, code and message of the KV_X it raises.
template <class F> KV_X SortedCaught(F f) {
    // Just KV_X is caught, so another type of exception passes through to the test framework. When
    // f returns normally, a failure is recorded and a default KV_X is handed back, which lets the
    // caller's remaining checks still run.
    try {
        f();
    } catch (const KV_X& e) {
        return e;
    }
    ADD_FAILURE() << "no KV_X raised";
    return KV_X();
}

// Units at keys 0, 30, 60 and the sentinel at 90.
void FillKeys(PicHeaderContainer& c) {
    // Offsets are the key times 100 and the temporal reference is the key divided by 30, so key 60
    // gives offset 6000 and reference 2. Both sort values rise together, which keeps the order the
    // same under either one.
    for (uint32_t key : {0u, 30u, 60u})
        c.Add(PictureHeader{0, uint16_t(key / 30), 30, 0x48}, {key * 100u, key});
    c.CompleteEdits({9000, 90});
}

TEST(SortedContainers, UnitsHaveTheirFileBytes) {
    MemoryStream file;
    PicHeaderContainer pictures;
    // The four element fields are header bytes, temporal reference, field count and flags. They
    // take six bytes, and two zero bytes then pad the element to eight, which with the 12 bytes of
    // offset and key makes a unit of 20.
    pictures.Add(PictureHeader{0x1234, 5, 3, PictureHeader::MakeFlags(2, 3, true, false, false)},
                 {0x0102030405060708u, 0x0A0B0C0Du});
    pictures.CompleteEdits({0x1000, 0x20});
    pictures.Save(file, 0);
    const Bytes expected = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x34,
                            0x12, 0x05, 0x00, 0x03, 0xA8, 0x00, 0x00,
                            // sentinel: I frame, top field first
                            0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x68, 0x00, 0x00};
    EXPECT_EQ(file.Data(), expected);

    // CompleteWith takes the sentinel's element from the caller, unlike CompleteEdits, which
    // supplies its own. The bool fills one byte and three zero bytes follow, giving 8 + 4 + 4 =
    // 16.
    MemoryStream gopFile;
    GOPHeaderContainer gops;
    gops.Add(true, {0x20, 7});
    gops.CompleteWith({0x30, 9}, false);
    gops.Save(gopFile, 0);
    EXPECT_EQ(gopFile.Data(), (Bytes{0x20, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0,
                                     0x30, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}));

    // An element without content still takes four zero bytes after the key. The offset of five
    // 0xFF bytes shows that values above 32 bits survive in the 8-byte field.
    MemoryStream seqFile;
    SeqHeaderContainer seqs;
    seqs.CompleteWith({0xFFFFFFFFFFu, 0xFFFFFFFFu}, NullElement());
    seqs.Save(seqFile, 0);
    EXPECT_EQ(seqFile.Data(),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(PicHeaderContainer::kUnitSize, 20u);
    EXPECT_EQ(GOPHeaderContainer::kUnitSize, 16u);
    EXPECT_EQ(SeqHeaderContainer::kUnitSize, 16u);
}

// The byte holds the coding type in its top two bits, then the structure less one, then the three
// booleans. Here 3 << 6 is 0xC0, (2 - 1) << 4 is 0x10, and the last two booleans add 0x04 and
// 0x02, giving 0xD6.
TEST(SortedContainers, PictureFlagsDecode) {
    const PictureHeader p{0, 0, 2, PictureHeader::MakeFlags(3, 2, false, true, true)};
    EXPECT_EQ(p.flags, 0xD6);
    EXPECT_EQ(p.CodingType(), 3);
    EXPECT_EQ(p.Structure(), 2);
    EXPECT_FALSE(p.TopFieldFirst());
    EXPECT_TRUE(p.RepeatFirstField());
    EXPECT_TRUE(p.ProgressiveFrame());
}

// One search: before picks the direction, inclusive says whether a unit with the same key counts,
// and found is the value expected through the pointer.
struct FindCase {
    uint32_t key;
    bool before;
    bool inclusive;
    int32_t found;
    uint32_t foundKey; // when found
};

// The sentinel is never an answer. Key 95 searched backwards gives 60 and not 90, and key 61
// searched forwards finds nothing although the sentinel follows it. Nothing lies before key 0 when
// equality is excluded, so that search fails too.
TEST(SortedContainers, FindAroundTheSentinel) {
    PicHeaderContainer c;
    FillKeys(c);
    const FindCase cases[] = {
        {45, true, true, 1, 30},  {45, false, true, 1, 60}, {60, false, false, 0, 0},
        {95, true, true, 1, 60},  {30, true, false, 1, 0},  {0, true, false, 0, 0},
        {0, false, true, 1, 0},   {60, true, true, 1, 60},  {60, false, true, 1, 60},
        {90, true, false, 1, 60}, {61, false, true, 0, 0},  {29, false, false, 1, 30},
    };
    for (const FindCase& f : cases) {
        // Starting at -1 makes a search that never writes its result fail the comparison, since
        // both valid answers are 0 and 1.
        int32_t found = -1;
        const auto it = c.Find({0, f.key}, f.before, f.inclusive, &found);
        EXPECT_EQ(found, f.found) << f.key << " " << f.before << f.inclusive;
        if (f.found == 1) {
            EXPECT_EQ(it->sort.key, f.foundKey) << f.key << " " << f.before << f.inclusive;
        } else {
            // The same failed search without the result pointer raises KV_X with code 0, so a
            // caller that leaves the pointer out must be ready for the exception.
            const KV_X e = SortedCaught([&] { c.Find({0, f.key}, f.before, f.inclusive); });
            EXPECT_EQ(e.GetError(), 0);
        }
    }
    // Last answers the sentinel, while NumEntries leaves it out: four units are stored and three
    // are counted.
    EXPECT_EQ(c.Last()->sort.key, 90u);
    EXPECT_EQ(c.First()->sort.key, 0u);
    EXPECT_EQ(c.NumEntries(), 3u);
}

// Two states without real units are searched: one container with nothing at all, not even
// completed, and one holding just its sentinel. Neither may answer a unit, whichever side of the
// sentinel's key the search starts from.
TEST(SortedContainers, EmptyAndSingleUnitContainersFailAtOnce) {
    PicHeaderContainer empty;
    int32_t found = -1;
    empty.Find({0, 0}, false, true, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(empty.NumEntries(), 0u);
    PicHeaderContainer single;
    single.CompleteEdits({100, 10});
    single.Find({0, 50}, true, true, &found);
    EXPECT_EQ(found, 0);
    single.Find({0, 5}, false, true, &found);
    EXPECT_EQ(found, 0);
}

// Three states refuse a call, each with its own code: saving before completion, adding after
// completion, and editing without permission. The texts are compared exactly, so rewording one
// breaks this test.
TEST(SortedContainers, ErrorsCarryTheirCodesAndTexts) {
    PicHeaderContainer c;
    c.Add(PictureHeader{}, {0, 0});
    KV_X e = SortedCaught([&] {
        MemoryStream file;
        c.Save(file, 0);
    });
    EXPECT_EQ(e.GetDomain(), kDomainDVD);
    EXPECT_EQ(e.GetError(), -26101);
    EXPECT_STREQ(e.what(), "CompleteEdits must be called before Save");
    c.CompleteEdits({10, 2});
    e = SortedCaught([&] { c.Add(PictureHeader{}, {1, 1}); });
    EXPECT_EQ(e.GetError(), -26103);
    EXPECT_STREQ(e.what(), "Adding an element to a container that has already been completed is not allowed");

    MemoryStream file;
    c.Save(file, 0);
    // The count passed to the loading constructor leaves out the sentinel, so 1 reads two units.
    // The last argument refuses edits, and that refusal is reported with -26102 by both Add and
    // BeginEdits.
    PicHeaderContainer readOnly(file, 0, 1, false);
    e = SortedCaught([&] { readOnly.Add(PictureHeader{}, {1, 1}); });
    EXPECT_EQ(e.GetError(), -26102);
    EXPECT_STREQ(e.what(), "Container was opened with read permission.  Adding an element is not allowed.");
    e = SortedCaught([&] { readOnly.BeginEdits(); });
    EXPECT_EQ(e.GetError(), -26102);
}

TEST(SortedContainers, SaveAndLoadRoundTripInBothByteOrders) {
    PicHeaderContainer c;
    FillKeys(c);
    EXPECT_TRUE(c.IsModified());
    MemoryStream file;
    // Seven filler bytes push the container to an unaligned position, which shows that Save and
    // the loading constructor both honour their offset.
    file.Data().assign(7, 0xEE);
    c.Save(file, 7);
    // A successful Save clears the modified mark, and a freshly loaded container starts without
    // it.
    EXPECT_FALSE(c.IsModified());
    PicHeaderContainer loaded(file, 7, 3, true);
    EXPECT_EQ(loaded.Units(), c.Units());
    EXPECT_TRUE(loaded.IsCompleted());
    EXPECT_FALSE(loaded.IsModified());

    // The same units stored big-endian.
    Bytes big;
    // Each number is reversed on its own, not the unit as a whole. The one-byte fields and the two
    // padding bytes stay where they are.
    for (const auto& u : c.Units()) {
        for (int i = 7; i >= 0; --i) big.push_back(uint8_t(u.sort.offset >> (8 * i)));
        for (int i = 3; i >= 0; --i) big.push_back(uint8_t(u.sort.key >> (8 * i)));
        big.insert(big.end(),
                   {uint8_t(u.element.headerBytes >> 8), uint8_t(u.element.headerBytes),
                    uint8_t(u.element.temporalReference >> 8), uint8_t(u.element.temporalReference),
                    u.element.fields, u.element.flags, 0, 0});
    }
    MemoryStream bigFile(big);
    // The fifth argument set to false selects big-endian reading; left out, the little-endian
    // layout written by Save is expected.
    PicHeaderContainer fromBig(bigFile, 0, 3, false, false);
    EXPECT_EQ(fromBig.Units(), c.Units());
}

TEST(SortedContainers, LoadIsCheckedAgainstTheFileFirst) {
    PicHeaderContainer c;
    FillKeys(c);
    MemoryStream file;
    c.Save(file, 0);
    struct LoadCase {
        uint64_t offset;
        uint32_t count;
    };
    // The file holds 4 units of 20 bytes, 80 in all. Count 4 plus the sentinel needs 100, and
    // offset 1 with count 3 needs 81. The huge values catch arithmetic that wraps: 0xFFFFFFFF + 1
    // units is 0 in 32 bits, and 0x80000000 units times 20 also leaves 0 there.
    for (const LoadCase& l : {LoadCase{0, 4}, LoadCase{0, 0xFFFFFFFFu}, LoadCase{1, 3}, LoadCase{81, 0},
                              LoadCase{UINT64_MAX, 0}, LoadCase{0, 0x7FFFFFFFu}}) {
        const KV_X e = SortedCaught([&] { PicHeaderContainer bad(file, l.offset, l.count, false); });
        EXPECT_EQ(e.GetError(), -19013) << l.offset << " " << l.count;
        EXPECT_STREQ(e.what(),
                     "Error reading sorted container from file, did not get requested number of bytes.");
    }
    // A failing stream reports its own code.
    file.FailReadsAt(10, -5000);
    const KV_X e = SortedCaught([&] { PicHeaderContainer bad(file, 0, 3, false); });
    EXPECT_EQ(e.GetError(), -5000);
}

TEST(SortedContainers, SaveReportsTheStreamsFailure) {
    PicHeaderContainer c;
    FillKeys(c);
    MemoryStream file;
    // Byte 30 lies inside the second unit, so the write breaks off partway. The container must
    // stay marked as modified, because its content has not been stored.
    file.FailWritesAt(30, -5001);
    const KV_X e = SortedCaught([&] { c.Save(file, 0); });
    EXPECT_EQ(e.GetError(), -5001);
    EXPECT_TRUE(c.IsModified());
}

TEST(SortedContainers, BeginEditsReplacesTheSentinel) {
    PicHeaderContainer c;
    FillKeys(c);
    MemoryStream file;
    c.Save(file, 0);
    PicHeaderContainer loaded(file, 0, 3, true);
    // Permission to edit is not enough: a loaded container counts as completed, and Add is refused
    // until BeginEdits has run.
    EXPECT_THROW(loaded.Add(PictureHeader{}, {9000, 90}), KV_X);
    // BeginEdits removes the sentinel, leaving three units. The new picture can then take the old
    // sentinel's place at key 90, and CompleteEdits puts a fresh sentinel behind it, which makes
    // five.
    loaded.BeginEdits();
    EXPECT_FALSE(loaded.IsCompleted());
    EXPECT_EQ(loaded.Units().size(), 3u);
    loaded.Add(PictureHeader{0, 3, 30, 0x48}, {9000, 90});
    loaded.CompleteEdits({12000, 120});
    ASSERT_EQ(loaded.Units().size(), 5u);
    EXPECT_EQ(loaded.Units()[3].sort.key, 90u);
    EXPECT_EQ(loaded.Last()->sort.key, 120u);
    EXPECT_EQ(loaded.Last()->element.flags, kSentinelPictureFlags);
}

TEST(SortedContainers, ResortIsStableAndKeepsTheSentinel) {
    PicHeaderContainer c;
    // Display order keys with offsets in decode order; two units share an offset.
    const uint64_t offsets[] = {300, 100, 200, 100, 400};
    // The temporal reference records the order of insertion, so the expected lists show directly
    // how units moved. Units 1 and 3 share offset 100 and must keep that order.
    for (uint32_t i = 0; i < 5; ++i) c.Add(PictureHeader{0, uint16_t(i), 2, 0}, {offsets[i], i * 2});
    c.CompleteEdits({50, 10}); // a sentinel below every offset stays last
    HeaderOffsetComparator byOffset;
    c.Resort(&byOffset);
    std::vector<uint16_t> order;
    for (const auto& u : c.Units()) order.push_back(u.element.temporalReference);
    EXPECT_EQ(order, (std::vector<uint16_t>{1, 3, 2, 0, 4, 0}));
    EXPECT_EQ(c.Last()->sort.offset, 50u);
    int32_t found = -1;
    // Find follows the comparator of the last Resort. The key of 0 is ignored here and offset 200
    // leads to unit 2; a search by key would have stopped at unit 0.
    const auto it = c.Find({200, 0}, true, true, &found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(it->element.temporalReference, 2);
    // A null comparator brings back the order by key. The final 0 in both lists belongs to the
    // sentinel and not to the first picture.
    c.Resort(nullptr);
    order.clear();
    for (const auto& u : c.Units()) order.push_back(u.element.temporalReference);
    EXPECT_EQ(order, (std::vector<uint16_t>{0, 1, 2, 3, 4, 0}));
}

} // namespace
} // namespace sorted_container_tests
