// Tests of the GOP builder: presentation order and temporal-reference repairs from header bytes, field
// pairs, repeat_first_field durations, the reference shift and incomplete GOPs; entry times on the
// map's time line (GOP and navigation-unit entries, whole-field alignment, the last entry).
#include "dvd/streams/mpeg/GOPBuilder.h"

#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/mpeg/EntryTimes.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/undo/UndoLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace gop_builder_tests {
namespace {

// One field at 60000/1001 fields a second in 27 MHz units: 27000000 * 1001 / 60000 = 450450.
constexpr uint64_t kField = 450450;

// Appends bit fields most significant first and pads the last byte with zeros.
struct GopBits {
    std::vector<uint8_t> bytes;
    // Number of bits taken in the last byte. The start value of 8 means that no bit is free, so
    // the first Put appends a byte and back() is never called on an empty vector.
    int used = 8;
    void Put(uint32_t value, int count) {
        // Only the low count bits of value are written. For example, Put(5, 10) and then Put(1, 3)
        // give the bytes 0x01 0x48, with used at 5.
        for (int b = count - 1; b >= 0; --b) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((value >> b) & 1) bytes.back() |= uint8_t(0x80 >> used);
            ++used;
        }
    }
};

void GopStartCode(std::vector<uint8_t>& out, uint8_t id) {
    out.insert(out.end(), {0x00, 0x00, 0x01, id});
}

// A picture header (temporal reference, coding type 1 I / 2 P / 3 B) with its f codes.
void GopPicture(std::vector<uint8_t>& out, uint32_t tr, uint32_t type) {
    GopStartCode(out, 0x00);
    GopBits b;
    b.Put(tr, 10);
    b.Put(type, 3);
    b.Put(0xFFFF, 16);
    // P pictures carry a forward vector field and B pictures also a backward one, each a zero bit
    // and the code 111. This makes the header longer by type: 46 bits for I, 50 for P and 54 for
    // B, before padding.
    if (type >= 2) b.Put(0x7, 4);
    if (type == 3) b.Put(0x7, 4);
    b.Put(0, 1);
    b.Put(0, 16);
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
}

// A picture coding extension: structure 1 top field, 2 bottom field, 3 frame.
void GopCoding(std::vector<uint8_t>& out, uint32_t structure, uint32_t tff, uint32_t rff) {
    GopStartCode(out, 0xB5);
    GopBits b;
    // The id 8 marks a picture coding extension. All fields together take 48 bits, so the
    // extension fills six bytes without padding.
    b.Put(8, 4);
    b.Put(0xFFFF, 16);
    b.Put(0, 2);
    b.Put(structure, 2);
    b.Put(tff, 1);
    b.Put(0, 5);
    b.Put(rff, 1);
    b.Put(0, 1);
    b.Put(1, 1);
    b.Put(0, 1);
    b.Put(0, 14);
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
}

void GopHeaders(std::vector<uint8_t>& out) {
    GopStartCode(out, 0xB3);
    // The sequence header describes 720x480 at frame rate code 4. The GOP header below has time
    // code zero, with only the marker bit and the closed GOP bit set.
    out.insert(out.end(), {0x2D, 0x01, 0xE0, 0x24, 0xFF, 0xFF, 0xE0, 0x18, 0x00});
    GopStartCode(out, 0xB8);
    out.insert(out.end(), {0x00, 0x08, 0x00, 0x40});
}

// A picture described as (coding type, temporal reference, structure, tff, rff).
struct GopPic {
    uint32_t type;
    uint32_t tr;
    uint32_t structure = 3;
    uint32_t tff = 1;
    uint32_t rff = 0;
};

// Writes the headers once, before the first picture, then the pictures in decoding order and a
// sequence end code. Without extensions the builder gets no structure or repeat flags, and the
// pictures count as plain frames of two fields.
std::vector<uint8_t> GopStream(const std::vector<GopPic>& pics, bool withExtensions) {
    std::vector<uint8_t> out;
    GopHeaders(out);
    for (const GopPic& p : pics) {
        GopPicture(out, p.tr, p.type);
        if (withExtensions) GopCoding(out, p.structure, p.tff, p.rff);
        // Stands for the slice data: never captured.
        out.insert(out.end(), {0x00, 0x00, 0x01, 0x01, 0x12, 0x34});
    }
    GopStartCode(out, 0xB7);
    return out;
}

// Feeds the whole stream in one block. EndOnce is needed for a stream that stops inside a unit, as
// no later start code closes that unit.
GOPBuilder GopFeed(const std::vector<uint8_t>& data, bool progressive) {
    GOPBuilder builder(kField, progressive);
    builder.bytesOffered += data.size();
    builder.Consume(data.data(), data.data() + data.size());
    builder.EndOnce();
    return builder;
}

// One GOP with its flags and the expected result. The index ref counts in decoding order and names
// the picture that gets the start time; with -1 the first picture in presentation order gets it.
struct GopCase {
    const char* name;
    std::vector<GopPic> pics;
    bool extensions;
    bool progressive;
    int32_t ref;
    // Expected: decode-order indices in presentation order, their temporal references after the repair,
    // times in fields from start, the end in fields, and the repair lines.
    std::vector<size_t> order;
    std::vector<uint64_t> fields;
    uint64_t endFields;
    std::vector<std::string> lines;
    // Temporal references in presentation order after the repair (empty: 0, 1, 2, ...).
    std::vector<int32_t> refs = {};
};

TEST(GopBuilderOrder, PresentationOrderRepairsAndTimes) {
    const uint64_t start = 54000000; // 2 s
    const std::string tail = " Time27M pts = 54000000 seconds 2";
    // A reference picture is shown only when the next one arrives, so I B B P in decoding order is
    // presented as B B I P, indices 1, 2, 0, 3. In the first case all references are 0: the first
    // B keeps 0, and the others become 1, 2 and 3, with one repair line each. A repeated top-first
    // frame lasts 6 fields in a progressive sequence and 3 in an interlaced one.
    const std::vector<GopCase> cases = {
        {"IBBP all references 0",
         {{1, 0}, {3, 0}, {3, 0}, {2, 0}},
         false,
         false,
         -1,
         {1, 2, 0, 3},
         {0, 2, 4, 6},
         8,
         {"ComputePTSs B - Fixing temp ref - was 0, changed to 1" + tail,
          "ComputePTSs I or P Fld1Frame - Fixing temp ref - was 0, changed to 2" + tail,
          "ComputePTSs Final Ref Frame or field 1 - Fixing temp ref - was 0, changed to 3" + tail}},
        {"open GOP",
         {{1, 2}, {3, 0}, {3, 1}, {2, 5}, {3, 3}, {3, 4}},
         true,
         false,
         -1,
         {1, 2, 0, 4, 5, 3},
         {0, 2, 4, 6, 8, 10},
         12,
         {}},
        {"closed GOP I P P", {{1, 0}, {2, 1}, {2, 2}}, true, false, -1, {0, 1, 2}, {0, 2, 4}, 6, {}},
        {"reference index 1 gets the start",
         {{1, 2}, {3, 0}, {3, 1}, {2, 3}},
         true,
         false,
         1,
         {1, 2, 0, 3},
         {0, 2, 4, 6},
         8,
         {}},
        {"I field pair then P frames",
         {{1, 0, 1}, {1, 0, 2}, {2, 1}, {2, 2}},
         true,
         false,
         -1,
         {0, 1, 2, 3},
         {0, 1, 2, 4},
         6,
         {},
         {0, 0, 1, 2}},
        {"progressive repeat top first: 6 fields",
         {{1, 0, 3, 1, 1}, {2, 1}},
         true,
         true,
         -1,
         {0, 1},
         {0, 6},
         8,
         {}},
        {"progressive repeat bottom first: 4 fields",
         {{1, 0, 3, 0, 1}, {2, 1}},
         true,
         true,
         -1,
         {0, 1},
         {0, 4},
         6,
         {}},
        {"interlaced repeat: 3 fields", {{1, 0, 3, 1, 1}, {2, 1}}, true, false, -1, {0, 1}, {0, 3}, 5, {}},
        {"lone I field at the end is placed once",
         {{2, 0}, {1, 1, 1}},
         true,
         false,
         -1,
         {0, 1},
         {0, 2},
         3,
         {}},
    };
    for (const GopCase& c : cases) {
        SCOPED_TRACE(c.name);
        GOPBuilder builder = GopFeed(GopStream(c.pics, c.extensions), c.progressive);
        ASSERT_EQ(builder.GetPictures().size(), c.pics.size());
        // Repairs are reported while ComputePTSs runs, so the capture must start before it. With
        // no lines listed, the expected output is empty and any message fails the case.
        debugcapture::Start();
        const uint64_t end = builder.ComputePTSs(start, c.ref);
        const std::string out = debugcapture::Take();
        std::string expectedOut;
        for (const std::string& line : c.lines) expectedOut += line + "\n";
        EXPECT_EQ(out, expectedOut);
        // With a reference index the reference picture (decode order) sits at start.
        const uint64_t origin =
            c.ref < 0 ? start
                      : start - c.fields[size_t(std::find(c.order.begin(), c.order.end(), size_t(c.ref)) -
                                                c.order.begin())] *
                                    kField;
        EXPECT_EQ(end, origin + c.endFields * kField);
        for (size_t k = 0; k < c.order.size(); ++k) {
            const GOPPicture& p = builder.GetInPresentionOrder(int32_t(k));
            // Comparing addresses shows that the presentation order refers to the same picture
            // objects as the decoding list, not to copies.
            EXPECT_EQ(&p, &builder.GetPictures()[c.order[k]]) << k;
            EXPECT_EQ(p.pts, origin + c.fields[k] * kField) << k;
            // Where refs is given, two pictures may share a reference: both fields of a pair have
            // 0 and the next frame has 1.
            EXPECT_EQ(p.temporalReference, c.refs.empty() ? int32_t(k) : c.refs[k]) << k;
        }
        EXPECT_THROW(builder.GetInPresentionOrder(int32_t(c.order.size())), std::out_of_range);
    }
}

TEST(GopBuilderRecords, HeaderFlagsAndSequenceEndAreRecorded) {
    GOPBuilder builder = GopFeed(GopStream({{1, 0}, {2, 1}}, true), false);
    const auto& pics = builder.GetPictures();
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0].sequenceHeaderBefore, 1);
    EXPECT_EQ(pics[0].gopHeaderBefore, 1);
    EXPECT_EQ(pics[1].sequenceHeaderBefore, 0);
    EXPECT_EQ(pics[1].gopHeaderBefore, 0);
    EXPECT_EQ(pics[0].sequenceEndFollows, 0);
    EXPECT_EQ(pics[1].sequenceEndFollows, 1);
    // The duration is already set when the headers have been read; ComputePTSs isn't called in
    // this test.
    EXPECT_EQ(pics[1].duration, 2 * kField);
    try {
        // Two pictures have been recorded, but the presentation order doesn't exist before
        // ComputePTSs, so even index 0 is out of range.
        builder.GetInPresentionOrder(0);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "GOPBuilder::GetInPresentionOrder -- no such picture.");
    }
}

TEST(GopBuilderErrors, IncompleteGOPsThrow20409) {
    struct Bad {
        const char* name;
        std::vector<GopPic> pics;
        int32_t ref;
    };
    // A first field must be followed by its second field, not by a frame; a lone field at the very
    // end is accepted, as the order test shows. With two pictures the reference indices are 0 and
    // 1, so 2 is already past the list, and -1 is the only negative value allowed.
    const std::vector<Bad> cases = {
        {"no pictures", {}, -1},
        {"I field followed by a frame", {{1, 0, 1}, {2, 1}}, -1},
        {"reference index past the list", {{1, 0}, {2, 1}}, 2},
        {"reference index below -1", {{1, 0}}, -2},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        GOPBuilder builder = GopFeed(GopStream(c.pics, true), false);
        try {
            builder.ComputePTSs(0, c.ref);
            ADD_FAILURE() << "no exception";
        } catch (const GOPBuilder::IncompleteGOPErr& e) {
            EXPECT_EQ(e.GetError(), -20409);
            EXPECT_EQ(e.GetDomain(), kDomainDVD);
        }
    }
}

TEST(GopBuilderErrors, TruncatedHeaderBytesNeverCrash) {
    const std::vector<uint8_t> whole = GopStream({{1, 0}, {3, 0}, {3, 1}, {2, 5}}, true);
    // Every length from nothing to the whole stream is tried, so the cut falls once at each byte
    // of each header. A normal return and IncompleteGOPErr both pass; any other exception fails
    // the test.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        GOPBuilder builder = GopFeed(part, false);
        debugcapture::Start();
        try {
            builder.ComputePTSs(0, -1);
        } catch (const GOPBuilder::IncompleteGOPErr&) {
        }
        // Stands after the catch so that each Start is matched by a Take, also when ComputePTSs
        // throws. The text itself doesn't matter here.
        debugcapture::Take();
    }
}

constexpr uint32_t kUnset = 0xFFFFFFFF;
// One field at 50 fields a second: 27000000 / 50 = 540000, and divided by 300 that is 1800.
constexpr uint64_t kField25 = 540000; // 1800 in 90 kHz units

struct EntryCase {
    const char* name;
    // Entry fields; header: the pictures of "HeaderData" (coding type, temporal reference).
    std::vector<GopPic> header;
    uint32_t pts;
    uint32_t pictureNumber;
    uint32_t startPTM;
    uint32_t endPTM;
    uint32_t firstRefEA;
    uint32_t sptm;
    bool last;
    // Expected: result, "PTS", "VideoDuration", "SPTM", the running time after (90 kHz units).
    int32_t result;
    uint32_t wantPTS;
    uint32_t wantDuration;
    uint32_t wantSPTM;
    uint64_t wantRunning;
};

class GopBuilderEntryTimes : public ::testing::Test {
protected:
    void SetUp() override { RegisterStreamEditorPrototypes(); }
    Stream::EntryEditor NewEntry() {
        // The counter gives each entry its own name under the shared root, e0, e1 and so on, and
        // the schema is bound to the node before an editor is made for it.
        const std::string name = "e" + std::to_string(made++);
        AVTreeMultiNode* node =
            root->AsMultiNode()->AddChild(new AVTree(InternName(name.c_str()))).AsMultiNode();
        Stream::EntryEditorBase::kSchema.BindSchema(node, 0);
        return Stream::EntryEditor(EditorLocator{node, root->AsMultiNode(), accessor, nullptr});
    }
    uint32_t made = 0;
    NodePtr root{new AVTree(InternName("StreamFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    // Must be declared after undoRoot, since members are built in the order of declaration and
    // this one takes its pointer.
    AVUndoAccessor accessor{undoRoot.Get()};
};

TEST_F(GopBuilderEntryTimes, EntriesFollowTheRunningTimeInWholeFields) {
    // Running time 90000 (1 s); an I B B P GOP lasts 8 fields (14400), its first picture in presentation
    // order is the first B (reference index -1) or, with picture number 0, the I two pictures later.
    const std::vector<GopPic> ibbp = {{1, 2}, {3, 0}, {3, 1}, {2, 3}};
    // Distances from the running time are rounded to whole fields of 1800: 2520 is 1.4 fields and
    // moves the entry by 1, 2700 is 1.5 and moves it by 2. With picture number 0 the PTS belongs
    // to the I, four fields after the first B, so 99720 - 7200 = 92520 and the result is again
    // 91800. A navigation unit of 6120 units is 3.4 fields and lasts 3, or 5400.
    const std::vector<EntryCase> cases = {
        {"PTS -1 continues at the running time", ibbp, kUnset, kUnset, kUnset, kUnset, 0, kUnset, false, 0,
         90000, 14400, 90000, 104400},
        {"1.4 fields after: 1 field after", ibbp, 92520, kUnset, kUnset, kUnset, 0, kUnset, false, 0, 91800,
         14400, 91800, 106200},
        {"1.5 fields after: 2 fields after", ibbp, 92700, kUnset, kUnset, kUnset, 0, kUnset, false, 0, 93600,
         14400, 93600, 108000},
        {"the last entry starts at the running time", ibbp, 92700, kUnset, kUnset, kUnset, 0, kUnset, true, 0,
         90000, 14400, 90000, 104400},
        {"an entry before the running time is moved to it", ibbp, 80000, kUnset, kUnset, kUnset, 0, 5, false,
         0, 90000, 14400, 5, 104400},
        {"picture number 0 times the I: first B 1.4 fields after", ibbp, 90000 + 7200 + 2520, 0, kUnset,
         kUnset, 0, kUnset, false, 0, 91800, 14400, 91800, 106200},
        {"navigation unit of 3.4 fields",
         {},
         kUnset,
         kUnset,
         1000,
         1000 + 6120,
         0,
         kUnset,
         false,
         0,
         90000,
         0,
         90000,
         90000 + 5400},
        {"navigation unit of 3.5 fields",
         {},
         kUnset,
         kUnset,
         1000,
         1000 + 6300,
         0,
         kUnset,
         false,
         0,
         90000,
         0,
         90000,
         90000 + 7200},
        {"a reference address makes it a GOP", ibbp, kUnset, kUnset, 1000, 7300, 12, kUnset, false, 0, 90000,
         14400, 90000, 104400},
        {"GOP without pictures",
         {},
         kUnset,
         kUnset,
         kUnset,
         kUnset,
         0,
         kUnset,
         false,
         -20409,
         1,
         1,
         1,
         90000},
        {"picture number past the list", ibbp, 90000, 4, kUnset, kUnset, 0, kUnset, false, -20409, 1, 1, 1,
         90000},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stream::EntryEditor entry = NewEntry();
        const std::vector<uint8_t> header =
            c.header.empty() ? std::vector<uint8_t>() : GopStream(c.header, true);
        // Built from a pair of iterators because the header bytes contain zeros, at which a C
        // string would end.
        entry.SetHeaderData(std::string(header.begin(), header.end()));
        entry.SetPTS(c.pts);
        entry.SetPTSPictureNumber(c.pictureNumber);
        entry.SetVOBUSPTM(c.startPTM);
        entry.SetVOBUEPTM(c.endPTM);
        entry.SetVOBU1STREFEA(c.firstRefEA);
        entry.SetSPTM(c.sptm);
        // A value that no successful case expects, so an entry whose duration was left untouched
        // is noticed.
        entry.SetVideoDuration(1);
        entry.SetGOPEnd(2048);
        // The cases give times in 90 kHz units, while EntryTimes works in 27 MHz units, 300 times
        // finer.
        uint64_t running = 90000 * 300;
        uint64_t bytes = 100;
        int calls = 0;
        debugcapture::Start();
        const int32_t result = EntryTimes(entry, running, bytes, kField25, false, c.last,
                                          [&](GOPBuilder& b) { calls += b.GetPictures().empty() ? 0 : 1; });
        debugcapture::Take();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(running, c.wantRunning * 300);
        // On failure the running time, the byte count and the entry's PTS must stay as they were.
        // The remaining expected values are only fillers in these cases, so the checks below are
        // skipped.
        if (c.result != 0) {
            EXPECT_EQ(bytes, 100u);
            EXPECT_EQ(entry.GetPTS(), c.pts);
            continue;
        }
        EXPECT_EQ(calls, c.header.empty() ? 0 : 1);
        // The byte count grows by the GOP end set above: 100 + 2048.
        EXPECT_EQ(bytes, 2148u);
        EXPECT_EQ(entry.GetPTS(), c.wantPTS);
        EXPECT_EQ(entry.GetVideoDuration(), c.wantDuration);
        // An SPTM that was unset takes the new PTS, while one already set, such as 5, is kept.
        EXPECT_EQ(entry.GetSPTM(), c.wantSPTM);
        // The PTS now belongs to the first picture in presentation order, so the picture number is
        // cleared, also where it was 0 before.
        EXPECT_EQ(entry.GetPTSPictureNumber(), kUnset);
    }
}

} // namespace
} // namespace gop_builder_tests
