// Video encoder dynamic parameters: the static item in force, splitting the item list, neighbours,
// re-timing the fifteen time lines, the first item's settings, the frame-rate family and factories.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace encoder_params_test {

// Every item of the tests carries "GOPSIZE" 100 + its time, so that copied settings show.
uint32_t GopOf(double time) {
    return 100 + static_cast<uint32_t>(time);
}
constexpr uint32_t kDefaultGop = 13;

struct Item {
    double time;
    uint32_t gop;
    bool operator==(const Item& other) const { return time == other.time && gop == other.gop; }
};

void PrintTo(const Item& item, std::ostream* out) {
    *out << "{" << item.time << ", " << item.gop << "}";
}

// A document root with an undo log and one "MPVEPARAM" node below it. Times are PAL movie times
// (0.02 s ticks); every node starts at a stream time other than 0.
class EncoderDoc : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStreamEditorPrototypes();
        AVTreeMultiNode* node =
            root->AsMultiNode()->AddChild(new AVTree(InternName("MPEGVideoParams"))).AsMultiNode();
        params = Stream::MPVEPARAMEditor(EditorLocator{node, root->AsMultiNode(), accessor, nullptr});
    }

    static MovieSeconds Seconds(double seconds) { return MovieSeconds(seconds, kVideoRatePAL); }

    // Items at the relative times, each with its own "GOPSIZE".
    void MakeItems(const std::vector<double>& times) {
        Stream::MPVSTATICITEMArray items = params.GetMPVSTATICARRAY();
        for (const double time : times) {
            Stream::MPVSTATICITEMEditor item = items.InsertNew(items.GetCount());
            item.SetTIME(time);
            Stream::MPVSEditor settings;
            item.GetMPVSTATICENTRY(settings).SetGOPSIZE(GopOf(time));
        }
    }
    std::vector<Item> ReadItems() {
        const Stream::MPVSTATICITEMArray items = params.GetMPVSTATICARRAY();
        std::vector<Item> out;
        for (uint32_t i = 0; i < items.GetCount(); ++i) {
            Stream::MPVSTATICITEMEditor item = items.GetAt(i);
            Stream::MPVSEditor settings;
            out.push_back({item.GetTIME(), item.GetMPVSTATICENTRY(settings).GetGOPSIZE()});
        }
        return out;
    }

    NodePtr root{new AVTree(InternName("SessionFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
    Stream::MPVEPARAMEditor params;
};

// ---- The item in force.

TEST_F(EncoderDoc, FindStaticItemAtTheEdgesAndWithinTheTolerance) {
    MakeItems({0, 10});
    params.SetMPVPARAMDURATION(20.0);
    // The probe is one movie time; the start is chosen so that it lies `offset` after the start.
    const MovieSeconds probe = Seconds(60.0);
    struct Row {
        double offset;
        bool found;
        double itemTime;
    };
    const Row rows[] = {
        {10.0, true, 10}, {9.999999, true, 10}, {9.99, true, 0},   {0.0, true, 0},
        {20.0, true, 10}, {-0.02, false, 0},    {20.02, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        params.SetMPVPARAMSTART(probe.GetSeconds() - row.offset);
        Stream::MPVSTATICITEMEditor item;
        ASSERT_EQ(params.FindStaticItem(item, probe), row.found);
        if (row.found) {
            EXPECT_EQ(item.GetTIME(), row.itemTime);
        }
        if (!row.found) {
            EXPECT_FALSE(item.IsValid());
        }
    }
}

TEST_F(EncoderDoc, SpanNextAndPrevious) {
    MakeItems({0, 10, 20});
    params.SetMPVPARAMSTART(40.0);
    params.SetMPVPARAMDURATION(20.0);
    Stream::MPVSTATICITEMEditor item;
    MovieSeconds spanStart = Seconds(0), spanLength = Seconds(0);
    ASSERT_TRUE(params.GetStaticItemSpan(item, Seconds(52.0), spanStart, spanLength));
    EXPECT_DOUBLE_EQ(spanStart.GetSeconds(), 50.0);
    EXPECT_DOUBLE_EQ(spanLength.GetSeconds(), 10.0);
    ASSERT_TRUE(params.GetStaticItemSpan(item, Seconds(43.0), spanStart, spanLength));
    EXPECT_DOUBLE_EQ(spanStart.GetSeconds(), 40.0);
    EXPECT_DOUBLE_EQ(spanLength.GetSeconds(), 10.0);

    MovieSeconds next = Seconds(1.0);
    EXPECT_TRUE(params.GetNextItemTime(Seconds(45.0), next));
    EXPECT_DOUBLE_EQ(next.GetSeconds(), 50.0);
    EXPECT_FALSE(params.GetNextItemTime(Seconds(52.0), next)); // the item at the duration is ignored
    EXPECT_DOUBLE_EQ(next.GetSeconds(), 50.0);

    MovieSeconds previous = Seconds(1.0);
    EXPECT_TRUE(params.GetPreviousItemTime(Seconds(50.0), previous)); // at an item: the one before
    EXPECT_DOUBLE_EQ(previous.GetSeconds(), 40.0);
    EXPECT_TRUE(params.GetPreviousItemTime(Seconds(52.0), previous));
    EXPECT_DOUBLE_EQ(previous.GetSeconds(), 50.0);
    previous = Seconds(1.0);
    EXPECT_FALSE(params.GetPreviousItemTime(Seconds(40.0), previous));
    EXPECT_DOUBLE_EQ(previous.GetSeconds(), 1.0);
}

TEST_F(EncoderDoc, AStoredListWhoseFirstItemIsLaterAnswersFalse) {
    MakeItems({5, 10}); // not written by any operation: item 0 should be at 0
    params.SetMPVPARAMSTART(40.0);
    params.SetMPVPARAMDURATION(20.0);
    Stream::MPVSTATICITEMEditor item;
    MovieSeconds spanStart = Seconds(7.0), spanLength = Seconds(7.0);
    EXPECT_FALSE(params.FindStaticItem(item, Seconds(42.0)));
    EXPECT_FALSE(params.GetStaticItemSpan(item, Seconds(42.0), spanStart, spanLength));
    EXPECT_FALSE(item.IsValid());
    EXPECT_DOUBLE_EQ(spanStart.GetSeconds(), 7.0);
    MovieSeconds previous = Seconds(7.0);
    EXPECT_FALSE(params.GetPreviousItemTime(Seconds(42.0), previous));
    ASSERT_TRUE(params.FindStaticItem(item, Seconds(46.0)));
    EXPECT_EQ(item.GetTIME(), 5.0);
}

TEST_F(EncoderDoc, InsertItemRangeNeverCopiesSettingsFromBeforeTheFirstItem) {
    MakeItems({5, 10});
    debugcapture::Start();
    Stream::MPVSTATICITEMEditor item = params.GetMPVSTATICARRAY().InsertItemRange(1.0, 2.0, 20.0);
    debugcapture::Take();
    EXPECT_EQ(item.GetTIME(), 1.0);
    // No end item at 2: no settings were in force before it. The new item has no settings record.
    EXPECT_EQ(params.GetMPVSTATICARRAY().GetCount(), 3u);
    EXPECT_EQ(FieldKey::FindSubtree(Stream::MPVSTATICITEMKeys::MPVSTATIC_ENTRY, *item.GetNode()), nullptr);
    EXPECT_EQ(ReadItems(), (std::vector<Item>{{1, kDefaultGop}, {5, GopOf(5)}, {10, GopOf(10)}}));

    // Through the node's editor: no settings are in force at the start, so the new item keeps the
    // defaults; the range covers the first item, which is erased, and its settings resume at the end.
    params.SetMPVPARAMSTART(40.0);
    params.SetMPVPARAMDURATION(20.0);
    params.GetMPVSTATICARRAY().Clear();
    MakeItems({5, 10});
    debugcapture::Start();
    item = params.InsertStaticItem(Seconds(41.0), Seconds(6.0));
    debugcapture::Take();
    EXPECT_EQ(item.GetTIME(), 1.0);
    EXPECT_EQ(ReadItems(), (std::vector<Item>{{1, kDefaultGop}, {7, GopOf(5)}, {10, GopOf(10)}}));
}

// ---- Splitting the item list.

struct SplitRow {
    const char* name;
    std::vector<double> before;
    double start, length; // relative to the node's start
    std::vector<Item> after;
    double answered;
};

TEST_F(EncoderDoc, InsertStaticItemGivesTheItemsAndSettingsOfTheTable) {
    const SplitRow rows[] = {
        {"inside the first item",
         {0, 10},
         4,
         2,
         {{0, GopOf(0)}, {4, GopOf(0)}, {6, GopOf(0)}, {10, GopOf(10)}},
         4},
        {"over an item", {0, 3, 8}, 2, 4, {{0, GopOf(0)}, {2, GopOf(0)}, {6, GopOf(3)}, {8, GopOf(8)}}, 2},
        {"the whole of the only item", {0}, 0, 25, {{0, GopOf(0)}}, 0},
        {"the start of the only item", {0}, 0, 5, {{0, GopOf(0)}, {5, GopOf(0)}}, 0},
        {"after the last item past the end",
         {0, 10},
         15,
         10,
         {{0, GopOf(0)}, {10, GopOf(10)}, {15, GopOf(10)}},
         15},
        {"over the last item past the end", {0, 10}, 5, 20, {{0, GopOf(0)}, {5, GopOf(0)}}, 5},
        {"no items", {}, 4, 2, {{0, kDefaultGop}, {4, kDefaultGop}, {6, kDefaultGop}}, 4},
    };
    for (const SplitRow& row : rows) {
        SCOPED_TRACE(row.name);
        params.GetMPVSTATICARRAY().Clear();
        MakeItems(row.before);
        params.SetMPVPARAMSTART(40.0);
        params.SetMPVPARAMDURATION(20.0);
        debugcapture::Start();
        Stream::MPVSTATICITEMEditor item =
            params.InsertStaticItem(Seconds(40.0 + row.start), Seconds(row.length));
        debugcapture::Take();
        EXPECT_EQ(item.GetTIME(), row.answered);
        EXPECT_EQ(ReadItems(), row.after);
    }
}

TEST_F(EncoderDoc, InsertItemRangeOnAnEmptyListMakesItemZeroAndLogsTheList) {
    Stream::MPVSTATICITEMArray items = params.GetMPVSTATICARRAY();
    debugcapture::Start();
    Stream::MPVSTATICITEMEditor item = items.InsertItemRange(7.0, 9.0, 20.0);
    debugcapture::Take();
    EXPECT_EQ(item.GetTIME(), 0.0);
    EXPECT_EQ(items.GetCount(), 1u);
    EXPECT_EQ(items.GetAt(0).GetName(), "Ame");

    items.InsertNew(1).SetTIME(2.5);
    debugcapture::Start();
    items.Log();
    EXPECT_EQ(debugcapture::Take(), "MPVSTATICITEMArray::Log :: \nIndex 0  Time 0\nIndex 1  Time 2.5\n");
}

TEST_F(EncoderDoc, CopySettingsToCopiesRecordPassStyleAndSegmentButNotTime) {
    MakeItems({0, 4});
    Stream::MPVSTATICITEMArray items = params.GetMPVSTATICARRAY();
    Stream::MPVSTATICITEMEditor from = items.GetAt(0), to = items.GetAt(1);
    from.SetPASSSTYLE(2);
    from.SetSEGMENT(true);
    from.CopySettingsTo(to);
    EXPECT_EQ(ReadItems(), (std::vector<Item>{{0, GopOf(0)}, {4, GopOf(0)}}));
    EXPECT_EQ(to.GetPASSSTYLE(), 2u);
    EXPECT_TRUE(to.GetSEGMENT());

    Stream::MPVSTATICITEMEditor same = items.InsertNew(2);
    same.SetTIME(4.0000015); // the same time as `to`: nothing is copied
    to.SetPASSSTYLE(5);
    to.CopySettingsTo(same);
    EXPECT_EQ(same.GetPASSSTYLE(), 0u);
}

TEST_F(EncoderDoc, ResetStaticItemsLeavesOneNewItemAtZero) {
    MakeItems({0, 3, 8});
    Stream::MPVSTATICITEMEditor item = params.ResetStaticItems();
    EXPECT_EQ(params.GetMPVSTATICARRAY().GetCount(), 1u);
    EXPECT_EQ(item.GetTIME(), 0.0);
    EXPECT_EQ(ReadItems(), (std::vector<Item>{{0, kDefaultGop}}));
}

// ---- Time lines.

TEST_F(EncoderDoc, SetParamStartCreatesAllFifteenTimeLinesAndLeavesTheDataFileAlone) {
    params.SetMPVPARAMDURATION(20.0);
    params.SetParamStart(Seconds(40.0));
    EXPECT_EQ(params.GetMPVPARAMSTART(), 40.0);
    MovieSeconds start = Seconds(0);
    params.GetParamStart(start);
    EXPECT_EQ(start.GetSeconds(), 40.0);

    AVTree& node = params.GetTreeNode();
    const AVTree* dynamicParams = FieldKey::FindSubtree(Stream::MPVEPARAMKeys::MPVDYNAMICPARAMS, node);
    const AVTree* dynamicInfo = FieldKey::FindSubtree(Stream::MPVEPARAMKeys::MPVDYNAMICINFO, node);
    ASSERT_NE(dynamicParams, nullptr);
    ASSERT_NE(dynamicInfo, nullptr);
    struct Line {
        const AVTree* parent;
        const AVTreeKey* key;
    };
    namespace P = Stream::MPVDYNAMICPARAMSKeys;
    namespace I = Stream::MPVDYNAMICINFOKeys;
    const Line lines[] = {
        {dynamicParams, &P::BITRATE},    {dynamicParams, &P::CPOINT},
        {dynamicParams, &P::EXTIVT},     {dynamicParams, &P::IFORCE},
        {dynamicParams, &P::TBYTEDELTA}, {dynamicParams, &P::VBRMQ},
        {dynamicInfo, &I::VBVLEVEL},     {dynamicInfo, &I::DCCOEFFMATCH},
        {dynamicInfo, &I::DCCOEFFPAIR},  {dynamicInfo, &I::IVTREDUNDANCY},
        {dynamicInfo, &I::IVTREGION},    {dynamicInfo, &I::IVTREDUNDANTFIELD},
        {dynamicInfo, &I::SEQHDR},       {dynamicInfo, &I::GOPHDR},
        {dynamicInfo, &I::PICHDR},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.key->GetNameText());
        const AVTree* timeLine = FieldKey::FindSubtree(*line.key, *line.parent);
        ASSERT_NE(timeLine, nullptr);
        EXPECT_EQ(FieldKey::Get<double>(Stream::TLCONTPARAMSKeys::TLSTART, *timeLine), 40.0);
        EXPECT_EQ(FieldKey::Get<double>(Stream::TLCONTPARAMSKeys::TLDURATION, *timeLine), 20.0);
    }
    EXPECT_EQ(FieldKey::FindSubtree(I::CXYDATA, *dynamicInfo), nullptr);

    // A new duration reaches every line too.
    params.SetParamDuration(Seconds(30.0));
    Stream::MPVDYNAMICINFOEditor info;
    Stream::TLPOINTPARAMSEditor picHeaders;
    EXPECT_EQ(params.GetMPVDYNAMICINFO(info).GetPICHDR(picHeaders).GetTLDURATION(), 30.0);
    EXPECT_EQ(picHeaders.GetTLSTART(), 40.0);
}

TEST_F(EncoderDoc, ResetDetectionInfoResetsTheFourDetectionLinesOnly) {
    Stream::MPVDYNAMICINFOEditor info;
    params.GetMPVDYNAMICINFO(info);
    Stream::TLCONTPARAMSEditor region;
    info.GetIVTREGION(region).SetTLSTART(40.0);
    region.SetTLDURATION(20.0);
    region.InsertRange(6, 45.0, 2.0);
    params.ResetDetectionInfo();
    Stream::TLCONTPARAMSEditor line;
    for (Stream::TLCONTPARAMSEditor* reset :
         {&info.GetDCCOEFFMATCH(line), &info.GetDCCOEFFPAIR(line), &info.GetIVTREDUNDANCY(line),
          &info.GetIVTREDUNDANTFIELD(line)}) {
        SCOPED_TRACE(reset->GetNode()->GetPathText());
        const Stream::TLPARAMArray list = reset->GetParamArray();
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(list.TimeAt(0), 0.0);
        EXPECT_EQ(list.ValueAt(0), 0u);
    }
    EXPECT_EQ(region.GetEntryCount(), 1u);
    EXPECT_EQ(region.GetParamArray().ValueAt(0), 6u);
}

// ---- Settings of the first item.

TEST_F(EncoderDoc, SettingGettersCreateItemZeroAndAnswerTheDefaults) {
    EXPECT_EQ(params.GetMPEGFormat(), static_cast<eMPEGType>(1));
    EXPECT_EQ(params.GetMPVSTATICARRAY().GetCount(), 1u);
    EXPECT_EQ(params.GetMPVSTATICARRAY().GetAt(0).GetTIME(), 0.0);
    EXPECT_EQ(params.GetSourceWidth(), 720u);
    EXPECT_EQ(params.GetMeanBitRate(), 4000000u);
    EXPECT_EQ(params.GetMPVSTATICARRAY().GetCount(), 1u);

    params.SetMeanBitRate(6000000);
    params.SetSourceHeight(576);
    params.SetProgressiveSequence(true);
    Stream::MPVSTATICITEMEditor first = params.GetMPVSTATICARRAY().GetAt(0);
    Stream::MPVSEditor settings;
    first.GetMPVSTATICENTRY(settings);
    EXPECT_EQ(settings.GetMEANBITRATE(), 6000000u);
    EXPECT_EQ(settings.GetSRCVDIM(), 576u);
    EXPECT_TRUE(params.GetProgressiveSequence());
    EXPECT_EQ(params.GetTCMode(), 2u);
}

TEST_F(EncoderDoc, IsPALRateByFrameRateCode) {
    struct Row {
        uint32_t code;
        bool pal;
        bool raises;
    };
    const Row rows[] = {
        {3, true, false},  {6, true, false}, {4, false, false}, {5, false, false}, {7, false, false},
        {8, false, false}, {1, false, true}, {2, false, true},  {9, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        Stream::MPVSTATICITEMEditor first;
        params.GetFirstStaticItem(first, true);
        Stream::MPVSEditor settings;
        first.GetMPVSTATICENTRY(settings).SetFRAMERATECODE(static_cast<eMPEGFrameRateCode>(row.code));
        if (!row.raises) {
            EXPECT_EQ(params.IsPALRate(), row.pal);
            continue;
        }
        try {
            params.IsPALRate();
            ADD_FAILURE() << "no error";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), -19007);
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
        }
    }
    // A movie time made with the node as its rate source takes the node's rate and time-code mode.
    Stream::MPVSTATICITEMEditor first;
    Stream::MPVSEditor settings;
    params.GetFirstStaticItem(first, false);
    first.GetMPVSTATICENTRY(settings).SetFRAMERATECODE(static_cast<eMPEGFrameRateCode>(3));
    const MovieSeconds pal(1.0, params);
    EXPECT_EQ(pal.GetVideoRate(), kVideoRatePAL);
    EXPECT_EQ(pal.GetTCMode(), 2);
}

// ---- Names and factories.

TEST_F(EncoderDoc, FactoriesReachEveryChildClass) {
    const SchemaClass& schema = Stream::MPVEPARAMEditorBase::kSchema;
    struct Row {
        const char* path;
        const EditorBase* expected;
    };
    const Row rows[] = {
        {"", schema.GetPrototype()},
        {"MPVDYNAMICINFO", Stream::MPVDYNAMICINFOEditorBase::kSchema.GetPrototype()},
        {"MPVDYNAMICINFO/CXYDATA", FileReference::FileReferenceEditorBase::kSchema.GetPrototype()},
        {"MPVDYNAMICINFO/VBVLEVEL", Stream::TLCONTPARAMSEditorBase::kSchema.GetPrototype()},
        {"MPVDYNAMICINFO/GOPHDR/TLPARAM_ARRAY",
         GetElementPrototype(Stream::TLPOINTPARAMSKeys::TLPARAM_ARRAYElement)},
        {"MPVDYNAMICPARAMS/IFORCE", Stream::TLPOINTPARAMSEditorBase::kSchema.GetPrototype()},
        {"MPVDYNAMICPARAMS/BITRATE/TLPARAM_ARRAY/0", Stream::TLPARAMEditorBase::kSchema.GetPrototype()},
        {"MPVSTATIC_ARRAY", GetElementPrototype(Stream::MPVEPARAMKeys::MPVSTATIC_ARRAYElement)},
        {"MPVSTATIC_ARRAY/Ame", Stream::MPVSTATICITEMEditorBase::kSchema.GetPrototype()},
        {"MPVSTATIC_ARRAY/Ame/MPVSTATIC_ENTRY", Stream::MPVSEditorBase::kSchema.GetPrototype()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        ASSERT_NE(row.expected, nullptr); // registered
        EXPECT_EQ(schema.FindEditor(row.path), row.expected);
    }
    EXPECT_EQ(schema.FindEditor("TCMODE"), nullptr);
    EXPECT_EQ(schema.FindEditor("MPVDYNAMICPARAMS/TLSTART"), nullptr);
    EXPECT_EQ(schema.FindEditor("MPVDYNAMICINFO/Cxydata"), nullptr);
    EXPECT_STREQ(params.GetClassName(), "Stream::MPVEPARAMEditorBase");
    EXPECT_STREQ(Stream::MPVSTATICITEMEditor().GetClassName(), "Stream::MPVSTATICITEMEditorBase");
    EXPECT_STREQ(Stream::MPVDYNAMICINFOEditor().GetClassName(), "Stream::MPVDYNAMICINFOEditorBase");
    EXPECT_STREQ(Stream::MPVDYNAMICPARAMSEditor().GetClassName(), "Stream::MPVDYNAMICPARAMSEditorBase");
}

TEST_F(EncoderDoc, RecursiveBindingReachesItemsSettingsAndTimeLines) {
    MakeItems({0, 4});
    params.SetMPVPARAMDURATION(20.0);
    params.SetParamStart(Seconds(40.0));
    Stream::MPVDYNAMICPARAMSEditor dynamicParams;
    Stream::TLCONTPARAMSEditor bitRate;
    params.GetMPVDYNAMICPARAMS(dynamicParams).GetBITRATE(bitRate).InsertRange(5000, 42.0, 3.0);
    params.BindSchema(8);
    EXPECT_TRUE(params.GetNode()->HasStaticContainer());
    EXPECT_TRUE(params.GetMPVSTATICARRAY().GetAt(1).GetNode()->HasStaticContainer());
    EXPECT_EQ(ReadItems(), (std::vector<Item>{{0, GopOf(0)}, {4, GopOf(4)}}));
    params.GetMPVDYNAMICPARAMS(dynamicParams).GetBITRATE(bitRate);
    EXPECT_TRUE(bitRate.GetNode()->HasStaticContainer());
    uint32_t value = 0;
    EXPECT_TRUE(bitRate.GetValueAt(value, 43.0));
    EXPECT_EQ(value, 5000u);
}

} // namespace encoder_params_test
