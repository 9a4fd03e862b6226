// Encoder parameters and the plug-in encoder filter against a scripted in-process unit that logs every
// request as "<unit> <selector> <argument 1> [<argument 2 when it is a value>]".
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/transcode/pipes/EncoderParams.h"
#include "dvd/transcode/tests/PipesTestSupport.h"

using namespace TesmarPipes;
using pipestest::Raised;

namespace {

// Replaces the encoder plug-in with one function, ScriptedDispatch, which answers requests from
// the global gUnit and logs each one. A test sets the byte counts, statuses or types the unit
// should report, calls the parameters or the filter, and then compares the log, the queues and the
// output stream. The script must be reset before each case, which the fixtures do in SetUp and
// some loops repeat by calling SetUp themselves. Transfers lower the scripted byte counts, so the
// code's polling loops see the unit run empty as a real one would.
std::string SelectorText(uint32_t selector) {
    return {char(selector >> 24), char(selector >> 16), char(selector >> 8), char(selector)};
}

// The scripted unit. Reset before each test.
struct ScriptedUnit {
    std::vector<std::string> log;
    // Numbers listed here get 0 for both support questions, IPSP and IPAV.
    std::set<int32_t> unsupported;
    // Written by SPAR and read by GPAR; a number that was not set reads as 0.
    std::map<int32_t, int32_t> values;
    // Makes the unit claim another type than EngineType gives, to provoke a mismatch.
    std::map<int32_t, int32_t> typeOverride;
    std::vector<int32_t> listValues;
    int32_t listCount = -1; // -1: the size of listValues
    int32_t unitStatus = 0;
    int32_t inputKindAnswer = 0;
    int32_t dynamicRoom = 0;
    int32_t headerBytes = 0;
    int32_t outputBytes = 0;
    int32_t blockSize = 2048;
    // Returned in the status word of all three polls, for dynamic parameters, headers and output.
    int32_t pollStatus = 0;
    bool releaseOnSend = false;
    // The addresses as they were sent, not owned here: each is good only while the filter keeps
    // its frame.
    std::vector<PluginHostPicture*> pictures;
    // Runs on over all transfers, so output byte i has the value i & 0xFF and a lost, doubled or
    // swapped byte shows up.
    int64_t outputMoved = 0;
};
// Global because the dispatch is a plain function without a context argument through which a test
// could hand it its script.
ScriptedUnit gUnit;

// The engine's type of each parameter number (202: the on/off twin of 201).
int32_t EngineType(int32_t number) {
    static const std::set<int32_t> continuous = {1, 21, 22, 23, 24, 111, 200, 201, 502, 503, 504, 505, 603};
    static const std::set<int32_t> onOff = {12, 20, 106, 107, 108, 109, 110, 112, 202, 500, 501, 601};
    // Numbers in neither set are lists, such as 11, which a test below reads as a list of values.
    return continuous.count(number) ? kParamContinuous : onOff.count(number) ? kParamOnOff : kParamList;
}

int32_t ScriptedDispatch(int32_t unit, uint32_t selector, intptr_t arg1, intptr_t arg2) {
    const std::string name = SelectorText(selector);
    // Only the cast happens here. For some selectors the argument is a value and not an address,
    // so it is written through only in the cases that answer with a number.
    auto* out = reinterpret_cast<int32_t*>(arg2);
    // The second argument is logged for these three alone; for the others it may be an address,
    // which would differ from run to run and spoil the exact comparisons.
    const bool valueArg =
        selector == PluginSel::kSPAR || selector == PluginSel::kPREP || selector == PluginSel::kISND;
    gUnit.log.push_back(std::to_string(unit) + " " + name + " " + std::to_string(arg1) +
                        (valueArg ? " " + std::to_string(arg2) : ""));
    // The request is already logged at this point, so a call to a wrong unit both fails and can be
    // seen.
    if (unit != 1) return -1;
    const int32_t number = int32_t(arg1);
    switch (selector) {
    case PluginSel::kIPSP:
    case PluginSel::kIPAV:
        *out = gUnit.unsupported.count(number) ? 0 : 1;
        return 0;
    case PluginSel::kGPTP:
        *out = gUnit.typeOverride.count(number) ? gUnit.typeOverride[number] : EngineType(number);
        return 0;
    case PluginSel::kGPAR:
        *out = gUnit.values[number];
        return 0;
    // The default tells which parameter was asked for: 151 answers 1151.
    case PluginSel::kGPDF:
        *out = 1000 + number;
        return 0;
    case PluginSel::kSPAR:
        gUnit.values[number] = int32_t(arg2);
        return 0;
    case PluginSel::kGPSP: {
        auto* list = reinterpret_cast<PluginParamList*>(arg2);
        for (size_t i = 0; i < gUnit.listValues.size(); ++i) list->values[i] = gUnit.listValues[i];
        // The count can be set apart from the values written, so a test can claim 256 entries
        // while only three were stored.
        list->count = gUnit.listCount >= 0 ? gUnit.listCount : int32_t(gUnit.listValues.size());
        return 0;
    }
    case PluginSel::kUSTS:
        *out = gUnit.unitStatus;
        return 0;
    case PluginSel::kISSP:
        *out = gUnit.inputKindAnswer;
        return 0;
    case PluginSel::kOSSP:
        *out = 0;
        return 0;
    case PluginSel::kDSPL:
    case PluginSel::kSSPL:
    case PluginSel::kOSPL: {
        auto* status = reinterpret_cast<PluginStreamStatus*>(arg2);
        // One structure serves three polls, and the selector decides which counter is reported:
        // room for dynamic parameters, or bytes ready for headers and output.
        status->byteCount = selector == PluginSel::kDSPL   ? gUnit.dynamicRoom
                            : selector == PluginSel::kSSPL ? gUnit.headerBytes
                                                           : gUnit.outputBytes;
        status->blockSize = gUnit.blockSize;
        status->status = gUnit.pollStatus;
        return 0;
    }
    case PluginSel::kDSXF:
        // Each record taken uses up 12 bytes of room, whatever it contains.
        gUnit.dynamicRoom -= 12;
        return 0;
    case PluginSel::kSSXF: {
        auto* transfer = reinterpret_cast<PluginTransferInfo*>(arg2);
        std::memset(transfer->data, 0x5A, size_t(transfer->byteCount));
        gUnit.headerBytes -= transfer->byteCount;
        return 0;
    }
    case PluginSel::kOSXF: {
        auto* transfer = reinterpret_cast<PluginTransferInfo*>(arg2);
        auto* bytes = static_cast<uint8_t*>(transfer->data);
        for (int32_t i = 0; i < transfer->byteCount; ++i) bytes[i] = uint8_t(gUnit.outputMoved++ & 0xFF);
        gUnit.outputBytes -= transfer->byteCount;
        // The entry for this request was added at the top, so it is still the last one. The size
        // appended here lets a test read how large each piece was.
        gUnit.log.back() += " n=" + std::to_string(transfer->byteCount);
        return 0;
    }
    case PluginSel::kISNA: {
        auto* picture = reinterpret_cast<PluginHostPicture*>(arg2);
        gUnit.pictures.push_back(picture);
        // The flag is set before the send returns, which is the earliest moment at which a unit
        // can release a picture.
        if (gUnit.releaseOnSend) *picture->released = 1;
        return 0;
    }
    // Opening, preparing, draining and closing need no script; they succeed and leave their trace
    // in the log.
    default:
        return 0;
    }
}

class PipesParams : public ::testing::Test {
protected:
    // Binding sends no request, since a test below compares the whole log from its first entry.
    // Tests call this again in the middle to start a new case.
    void SetUp() override {
        gUnit = ScriptedUnit();
        params.BindAll(&ScriptedDispatch);
    }
    // The SPAR requests of the log as "number value".
    static std::vector<std::string> Sets() {
        std::vector<std::string> sets;
        for (const std::string& entry : gUnit.log)
            if (entry.rfind("1 SPAR ", 0) == 0) sets.push_back(entry.substr(7));
        return sets;
    }
    PluginEncoderMPVParams params;
};

// The common tail of every preset with width, height and T.
std::vector<std::string> PresetTail(const std::string& w, const std::string& h, const std::string& t) {
    // Parameter 154 is expected twice in a row. The lists are compared with order and repeats, so
    // dropping the second request would fail the presets.
    return {"150 4",    "151 8",    "202 0", "300 " + w, "301 " + h, "152 1", "153 " + t,
            "154 " + t, "154 " + t, "108 0", "302 " + w, "303 " + h, "600 0", "602 0"};
}

// The head is taken by value, so the tail is added to a copy.
std::vector<std::string> PresetJoin(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

} // namespace

TEST_F(PipesParams, PresetsSetTheirTables) {
    struct Case {
        const char* name;
        void (PluginEncoderMPVParams::*preset)();
        bool vcdSupported;
        std::vector<std::string> sets;
    };
    const Case cases[] = {
        {"MPEG2NTSC", &PluginEncoderMPVParams::PresetMPEG2NTSC, true,
         PresetJoin({"2 4", "3 2", "0 1", "4 720", "5 480", "10 1", "1 8000000", "12 1", "11 15", "13 2",
                     "106 0", "100 1"},
                    PresetTail("720", "480", "6"))},
        {"MPEG2PAL", &PluginEncoderMPVParams::PresetMPEG2PAL, true,
         PresetJoin({"2 3", "3 1", "0 1", "4 720", "5 576", "10 1", "1 8000000", "12 1", "11 15", "13 2",
                     "106 0", "100 1"},
                    PresetTail("720", "576", "5"))},
        // The unit keeps the VCD constraint on: the VCD bit rate.
        {"MPEG1NTSC", &PluginEncoderMPVParams::PresetMPEG1NTSC, true,
         PresetJoin({"2 4", "3 2", "0 0", "4 352", "5 240", "10 11", "106 1", "1 1140000", "12 1", "11 15",
                     "13 2", "100 1"},
                    PresetTail("352", "240", "1"))},
        {"MPEG1PAL", &PluginEncoderMPVParams::PresetMPEG1PAL, true,
         PresetJoin({"2 3", "3 1", "0 0", "4 352", "5 288", "10 7", "106 1", "1 1140000", "12 1", "11 15",
                     "13 2", "100 1"},
                    PresetTail("352", "288", "1"))},
        // Without the constraint: the other MPEG-1 bit rate.
        {"MPEG1NTSC no 106", &PluginEncoderMPVParams::PresetMPEG1NTSC, false,
         PresetJoin(
             {"2 4", "3 2", "0 0", "4 352", "5 240", "10 11", "1 1856000", "12 1", "11 15", "13 2", "100 1"},
             PresetTail("352", "240", "1"))},
    };
    for (const Case& c : cases) {
        // Clears the log and the unsupported set of the case before; without it the requests would
        // pile up and the missing VCD constraint would carry over.
        SetUp();
        // Has to follow SetUp, which empties this set. With the constraint unsupported, "106 1"
        // drops out of the list and the rate becomes 1856000 instead of 1140000.
        if (!c.vcdSupported) gUnit.unsupported.insert(kParamVcd);
        (params.*c.preset)();
        EXPECT_EQ(Sets(), c.sets) << c.name;
    }
    // The second steps.
    const struct {
        void (PluginEncoderMPVParams::*step)();
        std::vector<std::string> sets;
    } extras[] = {
        {&PluginEncoderMPVParams::PresetMPEG2Extra, {"156 1", "103 1", "104 1", "105 1", "102 2"}},
        {&PluginEncoderMPVParams::PresetMPEG1Extra, {"156 1", "103 0", "104 0", "105 0", "102 0"}},
        {&PluginEncoderMPVParams::PresetMotionMenuExtra, {"156 2", "103 0", "104 0", "105 0", "102 0"}},
    };
    // Each second step runs alone on a fresh script, so its list holds just its own five settings.
    for (const auto& e : extras) {
        SetUp();
        (params.*e.step)();
        EXPECT_EQ(Sets(), e.sets);
    }
}

TEST_F(PipesParams, UnsupportedParameterGetsOnlyIPSP) {
    gUnit.unsupported = {150, 600};
    PluginEncoderParam* p = params.Find(150);
    ASSERT_NE(p, nullptr);
    // This call and the two after it each ask IPSP once and stop there, which gives three equal
    // entries. The answer is asked for anew each time and not remembered.
    p->ApplyDefault();
    p->CheckType();
    params.SetIfAvailable(150, 4);
    EXPECT_EQ(gUnit.log, (std::vector<std::string>{"1 IPSP 150", "1 IPSP 150", "1 IPSP 150"}));
    // A supported one: default taken and set.
    gUnit.log.clear();
    // A supported parameter goes through four requests: supported, available, default, set. The
    // value 1151 is the script's default for 151, so the value set is the one the unit gave.
    params.Find(151)->ApplyDefault();
    EXPECT_EQ(gUnit.log,
              (std::vector<std::string>{"1 IPSP 151", "1 IPAV 151", "1 GPDF 151", "1 SPAR 151 1151"}));
}

TEST_F(PipesParams, TypeChecksAgreeAndMismatchNamesUnitAndParameter) {
    params.CheckTypes();
    // All 54 were asked, in member order.
    size_t asked = 0;
    // The comparison counts as 0 or 1, so the sum is the number of type requests.
    for (const std::string& entry : gUnit.log) asked += entry.rfind("1 GPTP ", 0) == 0;
    EXPECT_EQ(asked, 54u);
    // EngineType makes parameter 1 continuous, so a list is a mismatch. It also passed the check
    // just above, so the override alone causes the error.
    gUnit.typeOverride[1] = kParamList;
    try {
        params.CheckTypes();
        // Without this line a check that raised nothing would pass the test.
        ADD_FAILURE() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -14);
        EXPECT_STREQ(error.what(), "Parameter mismatch err - Unit 1 Parameter Selector 1 \n");
    }
}

TEST_F(PipesParams, ListValuesAreSortedAndBounded) {
    // The cast gives null if parameter 11 is not of the class for lists of values, and the
    // assertion below then stops the test.
    auto* gop = dynamic_cast<PluginEncoderParamSpecific*>(params.Find(11));
    ASSERT_NE(gop, nullptr);
    // The old entry must be gone after the call: GetValues replaces the vector's content instead
    // of adding to it.
    std::vector<int32_t> values = {99};
    gUnit.listValues = {15, 12, 18};
    gop->GetValues(&values);
    EXPECT_EQ(values, (std::vector<int32_t>{12, 15, 18}));
    gUnit.listCount = 0;
    gop->GetValues(&values);
    EXPECT_TRUE(values.empty());
    // The greatest count accepted. The script still writes just three values, so only the size is
    // compared.
    gUnit.listCount = 255;
    gop->GetValues(&values);
    EXPECT_EQ(values.size(), 255u);
    // One more than the limit is refused with an error instead of being cut down to 255.
    gUnit.listCount = 256;
    EXPECT_EQ(Raised([&] { gop->GetValues(&values); }), "KV_X DVer -4");
}

namespace {

class PipesEncoder : public ::testing::Test {
protected:
    void SetUp() override {
        gUnit = ScriptedUnit();
        filter.Bind(&ScriptedDispatch);
    }
    // The queue holds plain pointers made with new, so frames still waiting at the end have to be
    // deleted here.
    void TearDown() override { pipestest::DeleteFrames(frames); }
    // Connects picture input and output (and optionally the other pins).
    void Connect(bool dynamic, bool header) {
        // The filter gets addresses, not copies, so the tests can fill and read the queues while
        // it works. A pin left null counts as not connected.
        filter.pictureInput.queue = &frames;
        filter.output.stream = &sink;
        if (dynamic) filter.dynamicInput.queue = &dynamicQueue;
        if (header) filter.headerOutput.queue = &headers;
    }
    std::vector<std::string> Selectors() const {
        std::vector<std::string> names;
        // Keeps the first six characters, unit and selector: "1 PREP 4 0" becomes "1 PREP".
        for (const std::string& entry : gUnit.log) names.push_back(entry.substr(0, 6));
        return names;
    }

    PluginMPVFilterSimple filter;
    FrameQueue frames;
    DynamicParamQueue dynamicQueue;
    HeaderInfoQueue headers;
    ring_rt_stream sink{1 << 16};
};

} // namespace

TEST_F(PipesEncoder, StartAndStopOpenAndCloseConnectedStreams) {
    Connect(true, true);
    // The unit is prepared last, after each connected stream has been opened.
    filter.Start();
    EXPECT_EQ(gUnit.log,
              (std::vector<std::string>{"1 ISOP 0", "1 DSOP 0", "1 OSOP 0", "1 SSOP 0", "1 PREP 4 0"}));
    gUnit.log.clear();
    // Stop drains first, then polls headers and output for what is left, and closes the streams
    // last, in the order in which they were opened. Closing earlier would leave no stream for the
    // remaining data.
    filter.Stop();
    EXPECT_EQ(Selectors(), (std::vector<std::string>{"1 DRAN", "1 SSPL", "1 OSPL", "1 ISCL", "1 DSCL",
                                                     "1 OSCL", "1 SSCL"}));
    // Only pictures and output.
    PluginMPVFilterSimple plain;
    plain.Bind(&ScriptedDispatch);
    plain.pictureInput.queue = &frames;
    plain.output.stream = &sink;
    gUnit.log.clear();
    // The streams that are not connected are not opened, polled or closed: the dynamic and header
    // selectors are missing from this log.
    plain.Start();
    plain.Stop();
    EXPECT_EQ(Selectors(), (std::vector<std::string>{"1 ISOP", "1 OSOP", "1 PREP", "1 DRAN", "1 OSPL",
                                                     "1 ISCL", "1 OSCL"}));
}

TEST_F(PipesEncoder, DynamicParametersNeedMoreThanOneRecordOfRoom) {
    // Each row: room reported, records sent.
    const std::pair<int32_t, size_t> rows[] = {{12, 0}, {13, 1}, {24, 1}, {25, 2}, {100, 3}};
    for (const auto& [room, sent] : rows) {
        SetUp();
        Connect(true, false);
        dynamicQueue.assign(3, HostDynamicParam());
        // A record is sent while the room is greater than 12, not equal to it. From 25 the first
        // leaves 13 and the second leaves 1, so two go out; 24 leaves 12 after the first and stops
        // at one. With 100 the queue's three records are the limit.
        gUnit.dynamicRoom = room;
        gUnit.outputBytes = 0;
        EXPECT_EQ(filter.Process(OpenTickler(), 5), 0);
        EXPECT_EQ(dynamicQueue.size(), 3 - sent) << room;
    }
}

TEST_F(PipesEncoder, HeaderQueueIsCappedAt1024) {
    Connect(false, true);
    // Room for 29 records, of which 28 are fetched in one call.
    gUnit.headerBytes = 29 * 28;
    EXPECT_EQ(filter.Process(OpenTickler(), 1), 0);
    // More than 28 bytes ready fetches one record: 28 left over is not more than 28.
    EXPECT_EQ(headers.size(), 28u);
    // The queue is already full, so the 2800 bytes on offer stay with the unit: not one header
    // transfer may appear in the log.
    headers.assign(1024, msHdrInfoStruct());
    gUnit.headerBytes = 100 * 28;
    gUnit.log.clear();
    EXPECT_EQ(filter.Process(OpenTickler(), 1), 0);
    EXPECT_EQ(headers.size(), 1024u);
    for (const std::string& entry : gUnit.log) EXPECT_NE(entry.substr(0, 6), "1 SSXF");
}

TEST_F(PipesEncoder, OutputMovesInBlocksAndTheRestAtStop) {
    Connect(false, false);
    filter.Start();
    // Two blocks are ready. The first call moves one because 4096 is more than a block; the second
    // sees exactly 2048 left and waits.
    gUnit.outputBytes = 4096;
    gUnit.blockSize = 2048;
    EXPECT_EQ(filter.Process(OpenTickler(), 1), 0);
    EXPECT_EQ(sink.GetReadRemaining(), 2048);
    // Exactly one block left: nothing more while encoding.
    EXPECT_EQ(filter.Process(OpenTickler(), 1), 0);
    EXPECT_EQ(sink.GetReadRemaining(), 2048);
    // Stop has no more blocks to wait for and fetches the remainder, here the second 2048 bytes.
    filter.Stop();
    EXPECT_EQ(sink.GetReadRemaining(), 4096);
    std::string bytes(4096, '\0');
    uint32_t got = 0;
    ASSERT_EQ(sink.Read(bytes.data(), 4096, &got), 0);
    // The pattern runs on over both transfers, so this also shows that the part fetched by Stop
    // follows the first without a gap.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(uint8_t(bytes[size_t(i)]), uint8_t(i & 0xFF)) << i;
}

TEST_F(PipesEncoder, BadBlockSizeAndPollStatusesAreErrors) {
    Connect(false, false);
    gUnit.outputBytes = 4096;
    gUnit.blockSize = 0;
    EXPECT_EQ(Raised([&] { filter.Process(OpenTickler(), 1); }), "KV_X DVer -8");
    gUnit.blockSize = -5;
    EXPECT_EQ(Raised([&] { filter.Process(OpenTickler(), 1); }), "KV_X DVer -8");
    // A valid size again, so the errors below come from the status word alone.
    gUnit.blockSize = 2048;
    // Each row: status word, engine error.
    const std::pair<int32_t, const char*> rows[] = {{-1, "KV_X DVer -12"},
                                                    {-2, "KV_X DVer -10"},
                                                    {-3, "KV_X DVer -11"},
                                                    {7, "KV_X DVer -8"},
                                                    {0, "no error"}};
    // The statuses -1, -2 and -3 have errors of their own, while an unlisted one such as 7 falls
    // back to -8. The row with 0 comes last and shows that the same filter works again after
    // raising.
    for (const auto& [status, raised] : rows) {
        gUnit.pollStatus = status;
        EXPECT_EQ(Raised([&] { filter.Process(OpenTickler(), 1); }), raised) << status;
    }
}

TEST_F(PipesEncoder, AFullOutputStreamEndsTheStopDrain) {
    ring_rt_stream small(100);
    filter.pictureInput.queue = &frames;
    filter.output.stream = &small;
    gUnit.outputBytes = 1000;
    filter.Stop();
    // The stream took what it could; the loop ended instead of spinning on a full stream.
    EXPECT_EQ(small.GetReadRemaining(), 100);
    // The unit gave up 100 of its 1000 bytes, exactly what the stream could hold, so nothing was
    // fetched that had no place to go.
    EXPECT_EQ(gUnit.outputBytes, 900);
}

// A file-like output offers no buffer memory: the bytes go through Write in bounded pieces, however many
// the unit reports ready, and all of them arrive.
TEST_F(PipesEncoder, FileOutputTakesEveryByteInBoundedPieces) {
    MemoryStream file;
    filter.pictureInput.queue = &frames;
    filter.output.stream = &file;
    // This is 3,145,733 bytes. With pieces of at most 1,048,576 it takes at least four transfers,
    // and the odd 5 bytes test the short one.
    gUnit.outputBytes = (3 << 20) + 5;
    filter.Stop();
    EXPECT_EQ(gUnit.outputBytes, 0);
    ASSERT_EQ(file.Data().size(), size_t(3 << 20) + 5);
    size_t wrong = 0;
    // Wrong bytes are counted and compared once, as a check on each of three million bytes would
    // flood the output when it fails.
    for (size_t i = 0; i < file.Data().size(); ++i) wrong += file.Data()[i] != uint8_t(i & 0xFF);
    EXPECT_EQ(wrong, 0u);
    size_t largest = 0;
    for (const std::string& entry : gUnit.log)
        if (entry.rfind("1 OSXF", 0) == 0)
            largest = std::max<size_t>(largest, std::stoul(entry.substr(entry.find("n=") + 2)));
    // Equality and not just an upper bound: the pieces do reach 1 MiB but go no further.
    EXPECT_EQ(largest, size_t(1) << 20);
}

TEST_F(PipesEncoder, FramesLiveUntilReleased) {
    Connect(false, false);
    // New frames enter at the front and the filter takes them from the back, so they are sent in
    // the order 0, 1, 2.
    for (int i = 0; i < 3; ++i) frames.push_front(new PluginEncoderPUBitmap(pipestest::RowPicture(16, 8), i));
    // Released during 'ISNA': gone in the same call.
    gUnit.releaseOnSend = true;
    // The second argument limits how many pictures one call sends, and the result is the number
    // sent.
    EXPECT_EQ(filter.Process(OpenTickler(), 1), 1);
    EXPECT_TRUE(filter.inFlight.empty());
    ASSERT_EQ(gUnit.pictures.size(), 1u);
    // Kept while not released, deleted in the call after its release.
    gUnit.releaseOnSend = false;
    EXPECT_EQ(filter.Process(OpenTickler(), 1), 1);
    ASSERT_EQ(filter.inFlight.size(), 1u);
    // This address may be read because the frame is still in flight; the one sent before it
    // belongs to a frame already deleted.
    PluginHostPicture* held = gUnit.pictures.back();
    EXPECT_EQ(held->frameNumber, 1);
    EXPECT_EQ(held->width, 16);
    EXPECT_EQ(held->height, 8);
    EXPECT_EQ(held->bitsPerPixel, 24);
    EXPECT_EQ(held->kind, 1);
    // The unit is given the frame's own pixels and not a copy, which is why the frame has to live
    // until the unit releases it.
    EXPECT_EQ(held->pixels, filter.inFlight.front()->pixmap->GetBits());
    *held->released = 1;
    // One call does two things here: it deletes frame 1, released above, and sends frame 2. The
    // limit of 5 does not matter, as one frame was waiting.
    EXPECT_EQ(filter.Process(OpenTickler(), 5), 1);
    EXPECT_EQ(filter.inFlight.size(), 1u); // the last frame, not released
    EXPECT_TRUE(frames.empty());
}

TEST_F(PipesEncoder, UnconnectedPicturesMoveOnlyTheRest) {
    filter.output.stream = &sink;
    filter.headerOutput.queue = &headers;
    // From 3000 bytes one block of 2048 goes out and the remaining 952 are less than a block. From
    // 50 header bytes one record of 28 is fetched, and 22 are too few for another.
    gUnit.outputBytes = 3000;
    gUnit.headerBytes = 50;
    EXPECT_EQ(filter.Process(OpenTickler(), 5), 0);
    EXPECT_EQ(sink.GetReadRemaining(), 2048);
    EXPECT_EQ(headers.size(), 1u);
    for (const std::string& name : Selectors()) EXPECT_NE(name, "1 ISNA");
}

TEST_F(PipesEncoder, OpenCheckAnswersWhetherTheUnitFits) {
    EXPECT_TRUE(filter.OpenCheck());
    // OpenCheck answers false where RequireUnit raises -7 for the same status, so a caller can ask
    // without having to catch an error.
    gUnit.unitStatus = 1;
    EXPECT_FALSE(filter.OpenCheck());
    EXPECT_EQ(Raised([&] { filter.RequireUnit(); }), "KV_X DVer -7");
    // Each obstacle is taken away before the next is set, so each false answer has a single cause.
    gUnit.unitStatus = 0;
    gUnit.inputKindAnswer = 4;
    EXPECT_FALSE(filter.OpenCheck());
    EXPECT_EQ(Raised([&] { filter.CheckInputKind(4); }), "KV_X DVer -15");
    gUnit.inputKindAnswer = 0;
    // The unit now calls the on/off parameter 202 continuous, so OpenCheck covers the parameter
    // types as well as the unit's status and input kind.
    gUnit.typeOverride[202] = kParamContinuous;
    EXPECT_FALSE(filter.OpenCheck());
}
