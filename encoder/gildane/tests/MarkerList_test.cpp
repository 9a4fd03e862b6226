// Tests of the codec's marker list: refused kinds, sizes and copies of a read marker, positions
// and durations brought to frames and milliseconds, and removal.
#include "encoder/gildane/codec/MarkerList.h"
#include "encoder/gildane/tests/GildaneTestServices.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace gildane {
namespace {

using namespace testing_services;

// Holds one marker list per test, created on the services_ inherited from GildaneTest. The fixture
// owns a single reference to it, so a test that gains another one, as a successful QueryInterface
// does, must release it before TearDown.
class MarkerListTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        // Create takes services_, so the base SetUp runs first. The null check is an ASSERT
        // because every test in this fixture uses list_ without checking it again.
        list_ = CMarkerList::Create(services_);
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override {
        if (list_ != nullptr) {
            // A count of 0 proves that the test left no reference behind; one forgotten Release
            // would show here as 1. The list goes before the base TearDown because it was built on
            // the fixture's services.
            EXPECT_EQ(list_->Release(), 0u);
        }
        GildaneTest::TearDown();
    }
    // Builds a time code from its form and four values. As the cases below use them, form 0 counts
    // milliseconds, form 1 counts 100-ns units, form 2 holds minutes, seconds and milliseconds in
    // values 1 to 3, and form 3 counts frames.
    static TonvelTimeCode Time(uint32_t form, uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0) {
        TonvelTimeCode time;
        time.form = form;
        time.values[0] = a;
        time.values[1] = b;
        time.values[2] = c;
        time.values[3] = d;
        return time;
    }
    CMarkerList* list_ = nullptr;
};

TEST_F(MarkerListTest, KindWithBitTwoIsRefusedAndNothingIsAdded) {
    TonvelTimelineObject marker;
    marker.kind = 4;
    EXPECT_EQ(list_->AddTimelineObject(&marker, Time(3, 5)), kVNotSupported);
    EXPECT_EQ(list_->AddTimelineObject(nullptr, Time(3, 5)), kVErrNullPointer);
    // Starts at 7 so that the 0 expected below must have been written by GetMarkerCount and cannot
    // be a leftover.
    uint32_t count = 7;
    ASSERT_EQ(list_->GetMarkerCount(&count), kVOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list_->GetMarkerCount(nullptr), kVErrNullPointer);
}

TEST_F(MarkerListTest, ReadMarkerCarriesItsOwnNameAndDatumBehindTheRecord) {
    std::u16string name = u"Chapter";
    std::u16string datum = u"x";
    TonvelTimelineObject marker;
    marker.kind = 1;
    marker.note = name.c_str();
    marker.firstText = datum.c_str();
    // The 99 must not survive: the copy of "x" takes two 16-bit units with its terminator, so the
    // marker read back says 4.
    marker.firstTextLength = 99; // replaced by the size of the list's own copy
    marker.secondTime = Time(0, 1234);
    ASSERT_EQ(list_->AddTimelineObject(&marker, Time(0, 40)), kVOk);
    name = u"changed"; // the list keeps copies
    datum = u"y";
    uint32_t size = 0;
    // A null buffer asks for the size alone; the second call then fills a buffer of exactly that
    // size.
    ASSERT_EQ(list_->GetMarker(0, nullptr, &size, nullptr), kVOk);
    // "Chapter" takes 7 units and a terminator, 8 * 2 = 16 bytes, and "x" takes 4. The last 2
    // bytes are counted even for a marker without texts, as the next test shows.
    EXPECT_EQ(size, sizeof(TonvelTimelineObject) + 16 + 4 + 2);
    std::vector<uint8_t> buffer(size);
    TonvelTimeCode position;
    ASSERT_EQ(list_->GetMarker(0, buffer.data(), &size, &position), kVOk);
    TonvelTimelineObject copy;
    // Copied out because a byte vector is not typed as a record. The text pointers in the copy
    // still point into buffer, so buffer must stay alive and unresized while they are read.
    std::memcpy(&copy, buffer.data(), sizeof copy);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy.note), buffer.data() + sizeof copy);
    EXPECT_EQ(std::u16string(copy.note), u"Chapter");
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(copy.firstText), buffer.data() + sizeof copy + 16);
    EXPECT_EQ(std::u16string(copy.firstText), u"x");
    EXPECT_EQ(copy.firstTextLength, 4u);
    EXPECT_EQ(copy.secondTime.values[0], 1234u);
    EXPECT_EQ(position.form, 0u);
    EXPECT_EQ(position.values[0], 40u);
    EXPECT_EQ(list_->GetMarker(1, nullptr, &size, nullptr), kVErrOutOfRange);
    EXPECT_EQ(list_->GetMarker(0, nullptr, nullptr, nullptr), kVErrNullPointer);
}

TEST_F(MarkerListTest, NullTextsAndAHugeDatumSizeNeverOverrunTheBuffer) {
    TonvelTimelineObject bare;
    bare.kind = 2; // text kind without a datum: its size field is kept as given
    // With no datum to measure, this number reaches the size calculation unchanged. Added to the
    // record size and 2 in 32 bits it would wrap round to 14 bytes less than the record itself, so
    // the list has to refuse the read.
    bare.firstTextLength = 0xFFFFFFF0u;
    ASSERT_EQ(list_->AddTimelineObject(&bare, Time(3, 0)), kVOk);
    uint32_t size = 5;
    EXPECT_EQ(list_->GetMarker(0, nullptr, &size, nullptr), kVErrNotFound);
    // A refused read leaves the caller's size as it was, so 5 is still there.
    EXPECT_EQ(size, 5u);
    TonvelTimelineObject plain;
    plain.kind = 1;
    ASSERT_EQ(list_->AddTimelineObject(&plain, Time(3, 0)), kVOk);
    ASSERT_EQ(list_->GetMarker(1, nullptr, &size, nullptr), kVOk);
    EXPECT_EQ(size, sizeof(TonvelTimelineObject) + 2);
}

struct FrameCase {
    const char* name;
    TonvelTimeCode position;
    uint32_t frame;
};

// At 25 frames a second, 62.5 s gives 1562.5 and rounds up to 1563, 0.019 s gives 0.475 and rounds
// down to 0, and 20,000,000 units of 100 ns are 2 s, or 50 frames. A position already in frames
// keeps its 77.
TEST_F(MarkerListTest, PositionsBecomeFramesRoundedToNearestAtTheSetRate) {
    const FrameCase cases[] = {
        {"1 min 2.5 s", Time(2, 0, 1, 2, 500), 1563},  {"40 ms", Time(0, 40), 1},
        {"19 ms rounds down", Time(0, 19), 0},         {"100-ns units of 2 s", Time(1, 20000000), 50},
        {"frame form kept", Time(3, 77, 1, 2, 3), 77},
    };
    TonvelTimelineObject marker;
    marker.kind = 0x10000;
    for (const FrameCase& row : cases) ASSERT_EQ(list_->AddTimelineObject(&marker, row.position), kVOk);
    // The rate is set after the markers were added and still applies to them, so the conversion
    // belongs to reading and not to adding.
    list_->SetFrameRate(25.0);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        TonvelTimelineObject out;
        TonvelTimeCode position;
        ASSERT_EQ(list_->GetMarkerInFrames(i, &out, &position), kVOk) << cases[i].name;
        EXPECT_EQ(position.form, 3u) << cases[i].name;
        EXPECT_EQ(position.values[0], cases[i].frame) << cases[i].name;
        // Conversion replaces the form and value 0 and leaves value 1 alone: the first case still
        // carries its 1 minute beside frame 1563.
        EXPECT_EQ(position.values[1], cases[i].position.values[1]) << cases[i].name;
    }
    TonvelTimelineObject out;
    TonvelTimeCode position;
    EXPECT_EQ(list_->GetMarkerInFrames(9, &out, &position), kVErrOutOfRange);
    EXPECT_EQ(list_->GetMarkerInFrames(0, nullptr, &position), kVErrNullPointer);
}

// No SetFrameRate call is made here. The read succeeds all the same and hands the position back in
// form 2 with its minute in place.
TEST_F(MarkerListTest, WithoutARatePositionsKeepTheirForm) {
    TonvelTimelineObject marker;
    ASSERT_EQ(list_->AddTimelineObject(&marker, Time(2, 0, 1, 2, 500)), kVOk);
    TonvelTimelineObject out;
    TonvelTimeCode position;
    ASSERT_EQ(list_->GetMarkerInFrames(0, &out, &position), kVOk);
    EXPECT_EQ(position.form, 2u);
    EXPECT_EQ(position.values[1], 1u);
}

// 2,500,000 units of 100 ns are 250 ms, and 3 s with 7 ms are 3007 ms. A duration in frames is not
// converted, even though a rate is set, and the read answers kVErrNotFound.
TEST_F(MarkerListTest, DurationsOfKindEightBecomeMilliseconds) {
    struct Case {
        TonvelTimeCode duration;
        VResult answer;
        uint32_t form;
        uint32_t milliseconds;
    } cases[] = {
        {Time(1, 2500000), kVOk, 0, 250},
        {Time(2, 0, 0, 3, 7), kVOk, 0, 3007},
        {Time(0, 42), kVOk, 0, 42},
        {Time(3, 10), kVErrNotFound, 3, 10},
    };
    for (const Case& row : cases) {
        TonvelTimelineObject marker;
        marker.kind = 8;
        // The duration sits at a byte offset inside the record, so it is written and read with
        // memcpy instead of through a member.
        std::memcpy(reinterpret_cast<uint8_t*>(&marker) + kDurationOffset, &row.duration,
                    sizeof row.duration);
        ASSERT_EQ(list_->AddTimelineObject(&marker, Time(3, 0)), kVOk);
    }
    list_->SetFrameRate(25.0);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        TonvelTimelineObject out;
        TonvelTimeCode position;
        // An EXPECT and not an ASSERT, since the last case answers an error and its record is
        // still examined: out must hold the duration unchanged, form 3 with value 10.
        EXPECT_EQ(list_->GetMarkerInFrames(i, &out, &position), cases[i].answer) << i;
        TonvelTimeCode duration;
        std::memcpy(&duration, reinterpret_cast<const uint8_t*>(&out) + kDurationOffset, sizeof duration);
        EXPECT_EQ(duration.form, cases[i].form) << i;
        EXPECT_EQ(duration.values[0], cases[i].milliseconds) << i;
    }
}

TEST_F(MarkerListTest, RemovingTheFirstOfThreeMovesTheOthersUp) {
    TonvelTimelineObject marker;
    for (uint32_t frame : {10u, 20u, 30u}) ASSERT_EQ(list_->AddTimelineObject(&marker, Time(3, frame)), kVOk);
    ASSERT_EQ(list_->RemoveMarker(0), kVOk);
    // Two markers are left at indexes 0 and 1, so the index that was valid for the third marker is
    // now out of range.
    EXPECT_EQ(list_->RemoveMarker(2), kVErrOutOfRange);
    uint32_t count = 0, size = 0;
    ASSERT_EQ(list_->GetMarkerCount(&count), kVOk);
    ASSERT_EQ(count, 2u);
    TonvelTimeCode position;
    // The position is filled in even when the buffer is null and just the size is asked for.
    ASSERT_EQ(list_->GetMarker(0, nullptr, &size, &position), kVOk);
    EXPECT_EQ(position.values[0], 20u);
    ASSERT_EQ(list_->GetMarker(1, nullptr, &size, &position), kVOk);
    EXPECT_EQ(position.values[0], 30u);
}

TEST_F(MarkerListTest, KindsAndInterfacesAnswered) {
    // The second number is the expected answer, with -1 standing for kVErrNotFound. Kind 3 joins
    // the bits of 1 and 2, which are both answered singly, and is still not found: kinds are
    // matched as whole values.
    const std::pair<uint32_t, int> kinds[] = {{1, 1}, {256, 1}, {2, 0}, {4, 0}, {8, 0}, {16, 0}, {3, -1}};
    for (const auto& [kind, expected] : kinds) {
        uint8_t supported = 9;
        const VResult answer = list_->IsKindSupported(kind, 0, &supported, 0);
        if (expected < 0) {
            EXPECT_EQ(answer, kVErrNotFound) << kind;
        } else {
            EXPECT_EQ(answer, kVOk) << kind;
            EXPECT_EQ(supported, expected) << kind;
        }
    }
    EXPECT_EQ(list_->IsKindSupported(1, 0, nullptr, 0), kVErrNullPointer);
    void* out = nullptr;
    ASSERT_EQ(list_->QueryInterface(kIID_IVMarkerList, &out), kVOk);
    EXPECT_EQ(out, static_cast<IVMarkerList*>(list_));
    // Gives back the reference taken by the successful query, without which TearDown would see 1
    // instead of 0. The refused query below needs no release.
    list_->Release();
    EXPECT_EQ(list_->QueryInterface(kIID_IVCodecInfo, &out), kVNoInterface);
}

TEST_F(MarkerListTest, ShortMemoryAddsNothing) {
    std::u16string name = u"name";
    TonvelTimelineObject marker;
    marker.note = name.c_str();
    // Set after the marker is ready, so that the failure falls within AddTimelineObject. The count
    // of 0 then shows that no half-made entry stays in the list.
    FailAllocationsAfter(0);
    EXPECT_EQ(list_->AddTimelineObject(&marker, Time(3, 0)), kVErrNoMemory);
    uint32_t count = 9;
    ASSERT_EQ(list_->GetMarkerCount(&count), kVOk);
    EXPECT_EQ(count, 0u);
}

} // namespace
} // namespace gildane
