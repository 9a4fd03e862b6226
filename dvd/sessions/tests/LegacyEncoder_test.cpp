// Per-section encoder parameters of older session files: static setting sets over time, section
// start and length kept on the timeline parameters, the rate questions of the video parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/sessions/LegacyEncoderParams.h"
#include "dvd/sessions/LegacyParamNodes.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/formats/TreeText.h"

namespace legacy_encoder_test {

// Gives test times at the PAL rate. At 25 frames per second a whole second is a whole number of
// frames, so the tests can compare the resulting times with plain numbers.
MovieSeconds Pal(double seconds) {
    return MovieSeconds(seconds, kVideoRatePAL);
}

// Builds old-format parameter trees from text and reads them back. Each test works on one tree at
// a time, while the document root and the undo accessor serve all the trees of that test.
class LegacyEncoder : public ::testing::Test {
protected:
    // Replaces `node`, so the fixture holds only the newest tree. A test that needs several
    // sections finishes with one before it loads the next.
    EditorLocator Load(const char* text) {
        std::istringstream in(text);
        node = NodePtr(ParseAVTreeText(in));
        return EditorLocator{node->AsMultiNode(), docRoot->AsMultiNode(), accessor, nullptr};
    }
    // A bound section of length 20 at start 0 with items at the times; each item's settings carry
    // "MEANBITRATE" 1000 + its index.
    OldStreams::MPVEPARAMEditor Section(const std::vector<double>& times) {
        const EditorLocator at = Load("MPVEPARAM = { }");
        // The schema is bound to the tree before an editor is made at its root, and the setters
        // below work on that bound tree.
        OldStreams::MPVEPARAMEditorBase::kSchema.BindSchema(node->AsMultiNode(), 8);
        OldStreams::MPVEPARAMEditor section(at);
        section.SetMPVPARAMDURATION(20.0);
        OldStreams::MPVSTATICITEMArray items = section.GetMPVSTATICARRAY();
        for (size_t i = 0; i < times.size(); ++i) {
            // Inserting at the current count appends, so the items stand in the order of `times`.
            // Nothing here sorts them, and the callers pass ascending times.
            OldStreams::MPVSTATICITEMEditor item = items.InsertAt(items.GetCount());
            item.SetTIME(times[i]);
            OldStreams::MPVSEditor settings;
            item.GetEntrySettings(settings);
            // The value marks where settings came from: an item made by splitting the first one
            // reads 1000, one made from the second reads 1001. The write goes through `settings`
            // into the item, which is why Rate can read it with a fresh editor.
            settings.MEANBITRATEField()->Set(static_cast<uint32_t>(1000 + i));
        }
        return section;
    }
    // Keeps the list's own order, so a comparison with the result checks the position of inserted
    // items as well as their times.
    static std::vector<double> Times(OldStreams::MPVEPARAMEditor& section) {
        std::vector<double> out;
        OldStreams::MPVSTATICITEMArray items = section.GetMPVSTATICARRAY();
        for (uint32_t i = 0; i < items.GetCount(); ++i) out.push_back(items.At(i).GetTIME());
        return out;
    }
    static uint32_t Rate(OldStreams::MPVSTATICITEMEditor item) {
        OldStreams::MPVSEditor settings;
        item.GetEntrySettings(settings);
        return settings.GetMEANBITRATE();
    }
    NodePtr node;
    // The document root (keeps the element-name counters); the node under test is bound.
    NodePtr docRoot{new AVTree(InternName("Doc"))};
    // Must stay declared before `accessor`, which takes its pointer: members are initialised in
    // order of declaration.
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

// The range 4 to 6 falls in the item at 0, which is in force until 10. The new item at 4 carries
// settings to be edited for the range, and the one at 6 brings the earlier settings back, so a
// change made at 4 ends with the range.
TEST_F(LegacyEncoder, RangeInsideTheSectionSplitsTheItemInForce) {
    auto section = Section({0, 10});
    OldStreams::MPVSTATICITEMEditor item;
    debugcapture::Start();
    section.BeginStaticRange(item, Pal(4), Pal(2));
    const std::string trace = debugcapture::Take();
    EXPECT_EQ(Times(section), (std::vector<double>{0, 4, 6, 10}));
    EXPECT_EQ(item.GetTIME(), 4.0);
    EXPECT_EQ(Rate(item), 1000u);
    EXPECT_EQ(Rate(section.GetMPVSTATICARRAY().At(2)), 1000u); // at 6: the settings in force before
    EXPECT_EQ(Rate(section.GetMPVSTATICARRAY().At(3)), 1001u);
    EXPECT_NE(trace.find("MPVSTATICITEMArray::Log :: \nIndex 0  Time 0\n"), std::string::npos) << trace;
    // Index 3 exists only once both new items are in, so the log shows the list after the split.
    EXPECT_NE(trace.find("Index 3  Time 10\n"), std::string::npos) << trace;
}

TEST_F(LegacyEncoder, RangeCases) {
    // The range calls log the item list; the text is captured here and dropped at the end of the
    // test.
    debugcapture::Start();
    {
        // Empty list: an item at 0 first, then the range adds items at its start and end.
        auto section = Section({});
        OldStreams::MPVSTATICITEMEditor item;
        section.BeginStaticRange(item, Pal(2), Pal(3));
        EXPECT_EQ(Times(section), (std::vector<double>{0, 2, 5}));
        EXPECT_EQ(item.GetTIME(), 2.0);
    }
    {
        // After the last item, reaching the end: nothing at its end.
        auto section = Section({0});
        OldStreams::MPVSTATICITEMEditor item;
        // 15 + 5 = 20 is the section's length, and an item there would have no time to be in
        // force.
        section.BeginStaticRange(item, Pal(15), Pal(5));
        EXPECT_EQ(Times(section), (std::vector<double>{0, 15}));
    }
    {
        // Starting at the only item: that item, and an item at the end when before the length.
        auto section = Section({0});
        OldStreams::MPVSTATICITEMEditor item;
        section.BeginStaticRange(item, Pal(0), Pal(8));
        EXPECT_EQ(Times(section), (std::vector<double>{0, 8}));
        EXPECT_EQ(item.GetTIME(), 0.0);
        EXPECT_EQ(Rate(section.GetMPVSTATICARRAY().At(1)), 1000u);
    }
    {
        // A range ending before the first stored item adds nothing at its end.
        auto section = Section({2, 10});
        // Calls the array directly, with the section's length 20 as the last argument. No item is
        // in force before 2, so there are no earlier settings to bring back when the range ends.
        section.GetMPVSTATICARRAY().InsertRange(0.5, 1.0, 20.0);
        EXPECT_EQ(Times(section), (std::vector<double>{0.5, 2, 10}));
        // With a negative second argument the start still gets its item, and nothing is added for
        // an end.
        section.GetMPVSTATICARRAY().InsertRange(0.0, -1.0, 20.0);
        EXPECT_EQ(Times(section), (std::vector<double>{0, 0.5, 2, 10}));
    }
    debugcapture::Take();
}

// Item times count from the section's start, while the look-ups take and return times that include
// it. With start 100 and length 20, the time 112 is 12 inside the section, which finds the item at
// 10 and reports its start as 110.
TEST_F(LegacyEncoder, LookUpsAndNavigation) {
    auto section = Section({0, 10});
    section.SetMPVPARAMSTART(100.0);
    OldStreams::MPVSTATICITEMEditor item;
    MovieSeconds start = Pal(0), length = Pal(0), change = Pal(0);
    ASSERT_TRUE(section.GetStaticItemAndRange(item, Pal(112), start, length));
    EXPECT_EQ(item.GetTIME(), 10.0);
    EXPECT_DOUBLE_EQ(start.GetSeconds(), 110.0);
    EXPECT_DOUBLE_EQ(length.GetSeconds(), 10.0); // the last item runs to the end
    // This length is the gap to the next item, 10 - 0, not the rest of the section, which would be
    // 20.
    ASSERT_TRUE(section.GetStaticItemAndRange(item, Pal(105), start, length));
    EXPECT_DOUBLE_EQ(length.GetSeconds(), 10.0);
    // The section covers 100 to 120, so 99 and 121 lie just outside and find no item.
    EXPECT_FALSE(section.GetStaticItemAt(item, Pal(99)));
    EXPECT_FALSE(section.GetStaticItemAt(item, Pal(121)));

    // Both searches are strict: a change exactly at the given time is passed over, so from 100 the
    // next one is 110, and from 110 there is none.
    ASSERT_TRUE(section.GetNextStaticChange(Pal(100), change));
    EXPECT_DOUBLE_EQ(change.GetSeconds(), 110.0);
    EXPECT_FALSE(section.GetNextStaticChange(Pal(110), change));
    ASSERT_TRUE(section.GetPreviousStaticChange(Pal(110), change));
    EXPECT_DOUBLE_EQ(change.GetSeconds(), 100.0);
    EXPECT_FALSE(section.GetPreviousStaticChange(Pal(100), change));

    // An item at the section's length is not reported as a change.
    auto edge = Section({0, 20});
    EXPECT_FALSE(edge.GetNextStaticChange(Pal(1), change));

    auto empty = Section({});
    // With false, an empty list is only reported. With true, below, a first item is created, so
    // these two failing look-ups have to come before it.
    EXPECT_FALSE(empty.GetFirstStaticItem(item, false));
    EXPECT_FALSE(empty.GetStaticItemAt(item, Pal(1)));
    ASSERT_TRUE(empty.GetFirstStaticItem(item, true));
    EXPECT_EQ(empty.GetMPVSTATICARRAY().GetCount(), 1u);
    // A reset leaves one item in the list, not an empty list.
    empty.ResetStaticItems(item);
    EXPECT_EQ(empty.GetMPVSTATICARRAY().GetCount(), 1u);
}

// Start and length are copied to twelve timeline parameters, six dynamic and six intermediate.
// Entry times inside them stay as they are: the entry at 1.5 does not become 31.5 when the start
// moves to 30.
TEST_F(LegacyEncoder, StartAndLengthMoveEveryTimelineButNoEntry) {
    auto section = Section({0});
    OldStreams::MPVDYNAMICPARAMSEditor dynamic(section.GetMPVDYNAMICPARAMS());
    OldStreams::TLCONTPARAMSEditor bitrate(dynamic.GetBITRATE());
    bitrate.GetTLPARAMARRAY().InsertEntry(0, 1.5, 7);
    section.SetStartTime(Pal(30));
    section.SetDuration(Pal(12));
    MovieSeconds got = Pal(0);
    section.GetStartTime(got);
    EXPECT_DOUBLE_EQ(got.GetSeconds(), 30.0);
    OldStreams::MPVINTERMEDIATEEditor intermediate(section.GetMPVINTERMEDIATE());
    const std::vector<EditorLocator> all = {dynamic.GetBITRATE(),
                                            dynamic.GetCPOINT(),
                                            dynamic.GetEXTIVT(),
                                            dynamic.GetIFORCE(),
                                            dynamic.GetTBYTEDELTA(),
                                            dynamic.GetVBRMQ(),
                                            intermediate.GetDCCOEFFMATCH(),
                                            intermediate.GetDCCOEFFPAIR(),
                                            intermediate.GetIVTREDUNDANCY(),
                                            intermediate.GetIVTREDUNDANTFIELD(),
                                            intermediate.GetIVTREGION(),
                                            intermediate.GetVBVLEVEL()};
    for (const EditorLocator& at : all) {
        const OldStreams::TLCONTPARAMSEditor param(at);
        EXPECT_EQ(param.GetTLSTART(), 30.0);
        EXPECT_EQ(param.GetTLDURATION(), 12.0);
    }
    EXPECT_EQ(bitrate.GetTLPARAMARRAY().At(0).GetTIME(), 1.5);
    EXPECT_STREQ(section.GetClassName(), "OldStreams::MPVEPARAMEditorBase");
}

// Codes 3 and 6 answer true, 4, 5, 7 and 8 answer false, and the other codes tried raise an error
// instead of counting as not PAL.
TEST_F(LegacyEncoder, VideoParamsRateQuestions) {
    struct Case {
        uint32_t code;
        int expected; // 1 true, 0 false, -1 raises
    };
    const Case cases[] = {{3, 1}, {6, 1}, {4, 0}, {5, 0}, {7, 0}, {8, 0}, {1, -1}, {2, -1}, {9, -1}};
    for (const Case& c : cases) {
        const std::string text =
            "VideoParams = { MPVEncodeParams = { MPVSTATIC_ARRAY = [ me = { MPVSTATIC_ENTRY = "
            "{ FRAMERATECODE = " +
            std::to_string(c.code) + "; }; } ]; }; }";
        const EditorLocator at = Load(text.c_str());
        OldStreams::VideoParamsEditorBase::kSchema.BindSchema(node->AsMultiNode(), 8);
        OldStreams::VideoParamsEditor video(at);
        // The questions go through the interface, so the test covers the overrides that a caller
        // holding only a HasVideoRate reaches.
        HasVideoRate& rate = video;
        if (c.expected < 0) {
            // Caught by hand because the error number is checked as well as the type.
            try {
                rate.IsPALRate();
                ADD_FAILURE() << c.code;
            } catch (const KV_X& error) {
                EXPECT_EQ(error.GetError(), -19007);
            }
        } else {
            EXPECT_EQ(rate.IsPALRate(), c.expected == 1) << c.code;
        }
        // The text stores no TCMODE, and 2 is the answer in that case, also after IsPALRate has
        // raised. The stored 5 in the last part is returned unchanged.
        EXPECT_EQ(rate.GetTCMode(), 2u);
    }

    // An empty list gains an item at 0, whose code reads 0.
    const EditorLocator at = Load("VideoParams = { MPVEncodeParams = { TCMODE = 5; }; }");
    OldStreams::VideoParamsEditor video(at);
    // The item is added before its code is judged, so it stays in the list although the call
    // raises; the count of 1 below shows this.
    EXPECT_THROW(video.IsPALRate(), KV_X);
    OldStreams::MPVEPARAMEditor encoder(video.GetMPVEncodeParamsLocator());
    EXPECT_EQ(encoder.GetMPVSTATICARRAY().GetCount(), 1u);
    EXPECT_EQ(video.GetTCMode(), 5u);
}

} // namespace legacy_encoder_test
