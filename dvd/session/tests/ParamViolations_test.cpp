// The source-stream rules of DVD, SVCD and VCD projects: every rule row with its boundaries, the
// message records the violations carry, and the collector over "StreamInfo" records in projects.
#include "dvd/session/compilation/ParamViolations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamEnums.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using SourceMedia::ParamViolationSet;

// Lists the codes in the set's own iteration order, so a comparison with an expected list checks
// order and absence of extras as well as content. Flags and texts are dropped here; tests that
// care about them look at the violations themselves.
std::vector<int32_t> Codes(const ParamViolationSet& set) {
    std::vector<int32_t> codes;
    for (const auto& violation : set) codes.push_back(violation.message.GetCode());
    return codes;
}

// Plain numbers rather than enumerators: the rule functions are called with them directly, and the
// fixture further down casts them to the schema enums before storing them in a project or record.
constexpr uint32_t DVD = 0, SVCD = 1, VCD = 2;
constexpr uint32_t M1 = 0, M2 = 1;
// These go in as the television system of the picture rules. The tables also pass bare numbers,
// such as system 3 in a resolution row and compression 2, to pin what happens for values without a
// constant here.
constexpr uint32_t PAL = 1, NTSC = 2, HD = 5;

// One call of a rule function with fixed arguments, and the exact codes it must leave in an empty
// set. An empty list means the input is accepted.
struct RuleRow {
    const char* name;
    // The rows use generic lambdas, which become callable with a ParamViolationSet when they are
    // stored here, so one table can drive rule functions with different parameter lists.
    std::function<void(ParamViolationSet&)> check;
    std::vector<int32_t> codes; // in set order: ascending code (all one domain), so -26560 before -26553
};

// Exercises the rule functions on their own, with no project or stream record. Limits are tested
// in pairs around the boundary: 9,800,000 bit/s passes for MPEG-2 on a DVD and 9,800,001 gives
// -26560. In the row that breaks all three video rules, 352x240 without progressive gives -26553,
// aspect 3 gives -26558 and the rate gives -26560, and the set lists them in ascending order
// whatever order the checks ran in.
TEST(ParamViolationRules, EveryRuleRow) {
    // The PCM rows can be read as sample rate x sample size x channels. The accepted ones reach at
    // most 6,144,000 bit/s (96,000 x 16 x 4, or 48,000 x 16 x 8), while the refused 48 and 96 kHz
    // rows that have channels start at 6,912,000 (96,000 x 24 x 3, or 48,000 x 24 x 6). The 44.1
    // kHz row is refused although it needs only 1,411,200, so the sample rate counts by itself,
    // and zero channels is refused too.
    const RuleRow rows[] = {
        // Resolution, MPEG-1.
        {"M1 SVCD any size",
         [](auto& s) { CheckVideoResolution(SVCD, M1, NTSC, 352, 240, false, s); },
         {-26585}},
        {"M1 VCD NTSC 352x240", [](auto& s) { CheckVideoResolution(VCD, M1, NTSC, 352, 240, false, s); }, {}},
        {"M1 VCD NTSC 704x480", [](auto& s) { CheckVideoResolution(VCD, M1, NTSC, 704, 480, false, s); }, {}},
        {"M1 VCD NTSC 720x480",
         [](auto& s) { CheckVideoResolution(VCD, M1, NTSC, 720, 480, false, s); },
         {-26550}},
        {"M1 DVD NTSC 352x240", [](auto& s) { CheckVideoResolution(DVD, M1, NTSC, 352, 240, false, s); }, {}},
        {"M1 DVD NTSC 704x480",
         [](auto& s) { CheckVideoResolution(DVD, M1, NTSC, 704, 480, false, s); },
         {-26550}},
        {"M1 VCD PAL 704x576", [](auto& s) { CheckVideoResolution(VCD, M1, PAL, 704, 576, false, s); }, {}},
        {"M1 VCD PAL 352x240",
         [](auto& s) { CheckVideoResolution(VCD, M1, PAL, 352, 240, false, s); },
         {-26551}},
        {"M1 DVD PAL 352x288", [](auto& s) { CheckVideoResolution(DVD, M1, PAL, 352, 288, false, s); }, {}},
        {"M1 DVD PAL 704x576",
         [](auto& s) { CheckVideoResolution(DVD, M1, PAL, 704, 576, false, s); },
         {-26551}},
        {"M1 DVD HD anything", [](auto& s) { CheckVideoResolution(DVD, M1, HD, 17, 3, false, s); }, {}},
        // Resolution, MPEG-2 and other compression values.
        {"M2 VCD", [](auto& s) { CheckVideoResolution(VCD, M2, NTSC, 720, 480, false, s); }, {-26586}},
        {"compression 2 VCD NTSC passes the DVD rows",
         [](auto& s) { CheckVideoResolution(VCD, 2, NTSC, 720, 480, false, s); },
         {}},
        {"M2 SVCD NTSC 480x480",
         [](auto& s) { CheckVideoResolution(SVCD, M2, NTSC, 480, 480, false, s); },
         {}},
        {"M2 SVCD NTSC 704x480",
         [](auto& s) { CheckVideoResolution(SVCD, M2, NTSC, 704, 480, false, s); },
         {}},
        {"M2 SVCD NTSC 720x480",
         [](auto& s) { CheckVideoResolution(SVCD, M2, NTSC, 720, 480, false, s); },
         {-26552}},
        {"M2 DVD NTSC 720x480", [](auto& s) { CheckVideoResolution(DVD, M2, NTSC, 720, 480, false, s); }, {}},
        {"M2 DVD NTSC 352x480", [](auto& s) { CheckVideoResolution(DVD, M2, NTSC, 352, 480, false, s); }, {}},
        {"M2 DVD NTSC 352x240 interlaced",
         [](auto& s) { CheckVideoResolution(DVD, M2, NTSC, 352, 240, false, s); },
         {-26553}},
        {"M2 DVD NTSC 352x240 progressive",
         [](auto& s) { CheckVideoResolution(DVD, M2, NTSC, 352, 240, true, s); },
         {}},
        {"M2 DVD NTSC 480x480",
         [](auto& s) { CheckVideoResolution(DVD, M2, NTSC, 480, 480, false, s); },
         {-26552}},
        {"M2 SVCD PAL 480x576", [](auto& s) { CheckVideoResolution(SVCD, M2, PAL, 480, 576, false, s); }, {}},
        {"M2 SVCD PAL 720x576",
         [](auto& s) { CheckVideoResolution(SVCD, M2, PAL, 720, 576, false, s); },
         {-26554}},
        {"M2 DVD PAL 704x576", [](auto& s) { CheckVideoResolution(DVD, M2, PAL, 704, 576, false, s); }, {}},
        {"M2 DVD PAL 352x288 interlaced",
         [](auto& s) { CheckVideoResolution(DVD, M2, PAL, 352, 288, false, s); },
         {-26555}},
        {"M2 DVD PAL 352x288 progressive",
         [](auto& s) { CheckVideoResolution(DVD, M2, PAL, 352, 288, true, s); },
         {}},
        {"M2 DVD PAL 720x480",
         [](auto& s) { CheckVideoResolution(DVD, M2, PAL, 720, 480, false, s); },
         {-26554}},
        {"M2 SVCD HD 1280x720", [](auto& s) { CheckVideoResolution(SVCD, M2, HD, 1280, 720, false, s); }, {}},
        {"M2 DVD HD 1920x1080",
         [](auto& s) { CheckVideoResolution(DVD, M2, HD, 1920, 1080, false, s); },
         {-26556}},
        {"M2 DVD other system", [](auto& s) { CheckVideoResolution(DVD, M2, 3, 1, 1, false, s); }, {}},
        // Aspect.
        {"M1 NTSC aspect 11", [](auto& s) { CheckVideoAspect(M1, NTSC, 11, s); }, {}},
        {"M1 NTSC aspect 7", [](auto& s) { CheckVideoAspect(M1, NTSC, 7, s); }, {-26557}},
        {"M1 PAL aspect 7", [](auto& s) { CheckVideoAspect(M1, PAL, 7, s); }, {}},
        {"M1 PAL aspect 1", [](auto& s) { CheckVideoAspect(M1, PAL, 1, s); }, {}},
        {"M1 PAL aspect 3", [](auto& s) { CheckVideoAspect(M1, PAL, 3, s); }, {-26557}},
        {"M1 HD aspect 3", [](auto& s) { CheckVideoAspect(M1, HD, 3, s); }, {}},
        {"M2 aspect 2", [](auto& s) { CheckVideoAspect(M2, PAL, 2, s); }, {}},
        {"M2 aspect 3", [](auto& s) { CheckVideoAspect(M2, NTSC, 3, s); }, {-26558}},
        // Bit rate (inclusive limits).
        {"SVCD 2,400,000", [](auto& s) { CheckVideoBitRate(SVCD, M2, 2400000, s); }, {}},
        {"SVCD 2,400,001", [](auto& s) { CheckVideoBitRate(SVCD, M2, 2400001, s); }, {-26560}},
        {"VCD 1,151,600", [](auto& s) { CheckVideoBitRate(VCD, M1, 1151600, s); }, {}},
        {"VCD 1,151,601", [](auto& s) { CheckVideoBitRate(VCD, M1, 1151601, s); }, {-26559}},
        {"DVD M1 1,856,001", [](auto& s) { CheckVideoBitRate(DVD, M1, 1856001, s); }, {-26559}},
        {"DVD M2 9,800,000", [](auto& s) { CheckVideoBitRate(DVD, M2, 9800000, s); }, {}},
        {"DVD M2 9,800,001", [](auto& s) { CheckVideoBitRate(DVD, M2, 9800001, s); }, {-26560}},
        {"DVD compression 2 any rate", [](auto& s) { CheckVideoBitRate(DVD, 2, 90000000, s); }, {}},
        // Video and still together: resolution, aspect and (video only) bit rate.
        {"video breaking all three",
         [](auto& s) { CheckVideoParams(DVD, 9800001, 352, 240, 29.97, NTSC, M2, 3, false, s); },
         {-26560, -26558, -26553}},
        {"still ignores the bit rate",
         [](auto& s) { CheckStillParams(DVD, 720, 480, NTSC, M2, 2, false, s); },
         {}},
        // PCM.
        {"PCM on SVCD", [](auto& s) { CheckPCMParams(SVCD, 48000, 16, 2, s); }, {-26587}},
        {"PCM 2 ch 96 kHz 24 bit", [](auto& s) { CheckPCMParams(DVD, 96000, 24, 2, s); }, {}},
        {"PCM 3 ch 96 kHz 24 bit", [](auto& s) { CheckPCMParams(DVD, 96000, 24, 3, s); }, {-26533}},
        {"PCM 4 ch 96 kHz 16 bit", [](auto& s) { CheckPCMParams(DVD, 96000, 16, 4, s); }, {}},
        {"PCM 4 ch 96 kHz 20 bit", [](auto& s) { CheckPCMParams(DVD, 96000, 20, 4, s); }, {-26533}},
        {"PCM 5 ch 96 kHz", [](auto& s) { CheckPCMParams(DVD, 96000, 16, 5, s); }, {-26533}},
        {"PCM 5 ch 48 kHz 24 bit", [](auto& s) { CheckPCMParams(DVD, 48000, 24, 5, s); }, {}},
        {"PCM 6 ch 48 kHz 24 bit", [](auto& s) { CheckPCMParams(DVD, 48000, 24, 6, s); }, {-26533}},
        {"PCM 8 ch 48 kHz 16 bit", [](auto& s) { CheckPCMParams(DVD, 48000, 16, 8, s); }, {}},
        {"PCM 8 ch 48 kHz 20 bit", [](auto& s) { CheckPCMParams(DVD, 48000, 20, 8, s); }, {-26533}},
        {"PCM 44.1 kHz", [](auto& s) { CheckPCMParams(DVD, 44100, 16, 2, s); }, {-26533}},
        {"PCM no channels", [](auto& s) { CheckPCMParams(DVD, 48000, 16, 0, s); }, {-26533}},
        // MPEG audio.
        {"MPA stereo 256k SVCD", [](auto& s) { CheckMPEGAudioParams(SVCD, 256000, 44100, 2, 1, 6, s); }, {}},
        {"MPA stereo 256k PAL DVD",
         [](auto& s) { CheckMPEGAudioParams(DVD, 256000, 48000, 2, 1, 6, s); },
         {}},
        {"MPA stereo 256k VCD",
         [](auto& s) { CheckMPEGAudioParams(VCD, 256000, 44100, 2, 1, 6, s); },
         {-26583}},
        {"MPA stereo 224k VCD", [](auto& s) { CheckMPEGAudioParams(VCD, 224000, 44100, 2, 1, 6, s); }, {}},
        {"MPA stereo 384,001 DVD",
         [](auto& s) { CheckMPEGAudioParams(DVD, 384001, 48000, 2, 1, 6, s); },
         {-26583}},
        {"MPA mono 192,001", [](auto& s) { CheckMPEGAudioParams(DVD, 192001, 48000, 1, 1, 6, s); }, {-26582}},
        {"MPA mono 63,999", [](auto& s) { CheckMPEGAudioParams(DVD, 63999, 48000, 1, 1, 6, s); }, {-26582}},
        {"MPA 6 channels any rate", [](auto& s) { CheckMPEGAudioParams(DVD, 1, 48000, 6, 1, 6, s); }, {}},
        {"MPA NTSC DVD", [](auto& s) { CheckMPEGAudioParams(DVD, 256000, 48000, 2, 1, 2, s); }, {-26511}},
        {"MPA NTSC DVD layer III: -26511 once",
         [](auto& s) { CheckMPEGAudioParams(DVD, 256000, 48000, 2, 2, 2, s); },
         {-26511}},
        {"MPA DVD 44.1 kHz", [](auto& s) { CheckMPEGAudioParams(DVD, 256000, 44100, 2, 1, 6, s); }, {-26510}},
        {"MPA VCD 48 kHz", [](auto& s) { CheckMPEGAudioParams(VCD, 224000, 48000, 2, 1, 6, s); }, {-26510}},
        // AC-3.
        {"AC-3 on VCD", [](auto& s) { CheckAC3Params(VCD, 192000, 48000, s); }, {-26587}},
        {"AC-3 448k 48 kHz", [](auto& s) { CheckAC3Params(DVD, 448000, 48000, s); }, {}},
        {"AC-3 448,001 44.1 kHz", [](auto& s) { CheckAC3Params(DVD, 448001, 44100, s); }, {-26531, -26530}},
        {"AC-3 63,999", [](auto& s) { CheckAC3Params(DVD, 63999, 48000, s); }, {-26530}},
    };
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh set for each row; a shared one would carry codes over and hide a rule that
        // reports nothing.
        ParamViolationSet set;
        row.check(set);
        // A non-fatal check, so one failing row does not keep the later rows from running.
        EXPECT_EQ(Codes(set), row.codes);
    }
}

// Gathers five violations in one set, then looks each up by code to compare its domain, text and
// flag. The texts are compared character for character, so a change of wording in the message
// table must be made here as well.
TEST(ParamViolationRules, ViolationsCarryTheirMessagesAndFlags) {
    const struct {
        int32_t code;
        const char* text;
        int32_t flag;
    } rows[] = {
        {-26553, "MPEG2 NTSC video with a resolution of 352x240 must have progressive sequence turned on.",
         0},
        {-26557, "MPEG1 video must have an aspect ratio of 4:3.", 1},
        {-26560, "MPEG2 video bitrate must not excced 9,800,000 bps", 0},
        {-26562, "Missing or erroneous system header.  The audio in this stream could not be recoverd.", 1},
        {-26583, "MPEG1 audio bitrate with two channels must be between 64,000 bps and 384,000 bps.", 0},
    };
    // Shared by all the calls below on purpose: each call is chosen to break exactly one rule,
    // with a code that no other call produces.
    ParamViolationSet set;
    CheckVideoResolution(DVD, M2, NTSC, 352, 240, false, set);
    CheckVideoAspect(M1, NTSC, 3, set);
    CheckVideoBitRate(SVCD, M2, 2400001, set);
    // A missing system header is something the collector reads from a stream record, not something
    // the rule functions called here can find, so it is put in by hand. AddFlagged is what gives
    // it the flag of 1 that the table expects.
    set.AddFlagged(-26562);
    CheckMPEGAudioParams(VCD, 256000, 44100, 2, 1, 6, set);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const SourceMedia::ParamViolation* violation = set.Find(row.code);
        // Fatal, because the next lines dereference the pointer that Find returned.
        ASSERT_NE(violation, nullptr);
        EXPECT_EQ(violation->message.GetDomain(), kDomainDVD);
        EXPECT_STREQ(violation->message.GetDefaultText(), row.text);
        EXPECT_EQ(violation->flag, row.flag);
    }
    // The first of two equivalent violations stays.
    set.Add(-26557);
    // The flagged -26557 came from the aspect check. Had the plain Add replaced it, the flag of 1
    // would be gone; equivalence therefore goes by the message and leaves the flag out.
    EXPECT_EQ(set.Find(-26557)->flag, 1);
    // Five codes from five calls: the repeated -26557 did not grow the set, and none of the calls
    // reported a second rule.
    EXPECT_EQ(set.size(), 5u);
}

// MPEG audio of Layer II in an NTSC DVD project breaks the disc's rule, not the layer rule, and its
// text says so; a Layer III stream breaks the layer rule first, which the set keeps, with its text.
TEST(ParamViolationRules, NtscMpegSoundNamesTheRuleOfTheDisc) {
    // Layer value 1 is Layer II and 2 is Layer III. The rate of 224,000 bit/s and the 48 kHz
    // sampling are both acceptable for stereo on a DVD, so nothing but the layer and disc rules
    // can speak.
    ParamViolationSet layerTwo;
    CheckMPEGAudioParams(DVD, 224000, 48000, 2, 1, 2, layerTwo);
    // Must be fatal: reading the first element of an empty set on the next line would be
    // undefined.
    ASSERT_EQ(Codes(layerTwo), std::vector<int32_t>{-26511});
    EXPECT_EQ(SourceMedia::ViolationText(*layerTwo.begin()), "NTSC discs carry LPCM or AC-3 sound.");
    ParamViolationSet layerThree;
    CheckMPEGAudioParams(DVD, 224000, 48000, 2, 2, 2, layerThree);
    // Both rules report -26511, so the code cannot tell which one was kept; only the text can. The
    // outcome rests on the layer check adding its violation before the disc check, and swapping
    // the two would change the message the user sees.
    ASSERT_EQ(Codes(layerThree), std::vector<int32_t>{-26511});
    EXPECT_EQ(SourceMedia::ViolationText(*layerThree.begin()),
              "MPEG1 Audio files must have layer 1 or layer 2 encoding.");
}

// The rate a sequence header declares: its 18-bit bit_rate_value (after 12 bits of width, 12 of
// height, 4 of aspect and 4 of frame rate) in units of 400 bit/s; all ones (a variable rate), no
// header or a header cut short declare none.
TEST(ParamViolationRules, TheRateASequenceHeaderDeclares) {
    const struct {
        const char* what;
        // Each string is built with an explicit length because the bytes contain zeros; without it
        // the string would end at the first one and hold no header at all.
        std::string bytes;
        // In bit/s, with 0 for "none declared". The ten-byte row shows why the length matters:
        // four bytes of start code and four of picture fields leave two bytes, 16 of the 18 bits
        // needed, and the result is 0 rather than a rate made from part of the value.
        uint32_t rate;
    } rows[] = {
        // 352x240, 4:3 of 525 lines, 29.97 Hz, 2875 x 400 = 1,150,000 bit/s.
        {"a Video CD's", std::string("\0\0\1\xB3\x16\x00\xF0\xC4\x02\xCE\xE0\x18", 12), 1150000},
        // 2879 x 400, the largest a Video CD takes.
        {"1,151,600", std::string("\0\0\1\xB3\x16\x00\xF0\xC4\x02\xCF\xE0\x18", 12), 1151600},
        {"after other bytes", std::string("\0\0\1\xB8\0\0\1\xB3\x16\x00\xF0\xC4\x00\x00\x40", 15), 400},
        {"variable", std::string("\0\0\1\xB3\x16\x00\xF0\xC4\xFF\xFF\xE0\x18", 12), 0},
        {"cut short", std::string("\0\0\1\xB3\x16\x00\xF0\xC4\x02\xCE", 10), 0},
        {"no header", std::string("\0\0\1\xB8\0\x08\0\0", 8), 0},
    };
    // The row's description is streamed into the failure message, as there is no scoped trace
    // here.
    for (const auto& row : rows) EXPECT_EQ(DeclaredVideoBitRate(row.bytes), row.rate) << row.what;
}

// A project of the type and a "StreamInfo" record of its own to collect from.
class CollectTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so settings made in one test never reach another.
    // Within a test, though, the project and the record keep what was last written to them.
    void SetUp() override {
        roottest::EnsurePrototypes();
        project_.editor.BindSchema(8);
        // The record lives in a tree of its own, outside the project, and reaches the collector
        // only as an argument.
        file_ = new AVTree(InternName("StreamFile"));
        AVTreeMultiNode* node =
            file_->AsMultiNode()->AddChild(new AVTree(InternName("StreamInfo"))).AsMultiNode();
        // The editor works on the node created just above, inside the tree that file_ holds. Until
        // this assignment info_ is default-constructed and refers to no record.
        info_ =
            Stream::StreamInfoEditor(EditorLocator{node, file_->AsMultiNode(), AVUndoAccessor(), nullptr});
        info_.BindSchema(8);
    }
    // Writes the stream's class, picture fields and bit rate only. Sound fields and the
    // missing-header marks keep their earlier values, and of the frame only the right and bottom
    // edges are set.
    void Video(uint32_t classType, uint32_t compression, uint32_t tv, int32_t width, int32_t height,
               uint32_t aspect, uint32_t bitRate) {
        info_.SetStreamClassType(static_cast<Stream::eStreamClassType>(classType));
        info_.SetCompression(static_cast<eMPEGType>(compression));
        info_.SetTVSystem(static_cast<eVideoFormatType>(tv));
        info_.SetFrameRight(width);
        info_.SetFrameBottom(height);
        info_.SetAspectRatio(static_cast<eAspectRatioType>(aspect));
        info_.SetBitRate(bitRate);
    }
    // Sets the project type, then runs the collector into a new set, so successive calls do not
    // add up. The type stays set in the project afterwards. A declared rate of 0 stands for a
    // stream that declares none.
    std::vector<int32_t> Collect(uint32_t type, bool isVideo = true, uint32_t declared = 0) {
        project_.editor.SetProjectType(static_cast<eProjectType>(type));
        ParamViolationSet set;
        CollectParamViolations(project_.editor, info_, isVideo, set, declared);
        return Codes(set);
    }
    roottest::Project project_;
    NodePtr file_;
    // Declared after file_ and so destroyed before it; the editor refers to a node of that tree
    // and must not outlive it.
    Stream::StreamInfoEditor info_;
};

TEST_F(CollectTest, VideoCDAspectOverrideAndHeaders) {
    // MPEG-1 NTSC 352x240 of aspect 3: a VCD that does not insist on compliance takes it; a
    // compliant VCD and a DVD report the aspect, flagged.
    Video(0x10001, M1, NTSC, 352, 240, 3, 1150000);
    // The measured 1,150,000 bit/s is within both the Video CD and the DVD limit and 352x240 is a
    // valid size for both, which leaves the aspect as the only possible complaint.
    project_.editor.GetSVCD().SetVCDCompliance(false);
    EXPECT_EQ(Collect(VCD), std::vector<int32_t>{});
    EXPECT_EQ(Collect(VCD, false), std::vector<int32_t>{-26557}); // not a video stream: no override
    // Compliance is still switched off here, which shows that the setting excuses the aspect on a
    // Video CD only.
    EXPECT_EQ(Collect(DVD), std::vector<int32_t>{-26557});
    project_.editor.GetSVCD().SetVCDCompliance(true);
    EXPECT_EQ(Collect(VCD), std::vector<int32_t>{-26557});
    // Missing headers: the sequence header only outside a VCD, the system header anywhere, flagged.
    project_.editor.GetSVCD().SetVCDCompliance(false);
    // Both marks stay on for the two calls below; only the project type changes between them.
    info_.SetMissingSeqHdr(true);
    info_.SetMissingSysHdr(true);
    EXPECT_EQ(Collect(VCD), (std::vector<int32_t>{-26562}));
    // The DVD adds the sequence header's -26561 and, having no aspect override, -26557.
    EXPECT_EQ(Collect(DVD), (std::vector<int32_t>{-26562, -26561, -26557}));
}

// A Video CD's video is judged by the rate it declares where it declares one, up to what a Video CD
// re-encode declares (1,151,929 bit/s in units of 400: 1,152,000): a stream measured a little above
// the limit passes at the nominal rate, one that declares more is refused with the Video CD rule's
// own text (not the DVD's MPEG-1 text of the code); without a declared rate the measured one is
// judged at 1,151,600, with a text that says so.
TEST_F(CollectTest, VideoCDVideoIsJudgedByItsDeclaredRate) {
    // The limit is a whole number of header units: 1,151,929 / 400 is 2,879.8, which rounds up to
    // 2,880, and 2,880 x 400 = 1,152,000.
    EXPECT_EQ(kVCDDeclaredBitRateLimit, 1152000u);
    // The measured 1,165,000 is above the 1,151,600 allowed without a declaration, so the empty
    // results below can only come from judging the declared rate.
    Video(0x10001, M1, NTSC, 352, 240, 11, 1165000);
    EXPECT_EQ(Collect(VCD, true, 1150000), std::vector<int32_t>{});
    EXPECT_EQ(Collect(VCD, true, 1152000), std::vector<int32_t>{});
    const struct {
        // 1,152,400 is 2,881 units of 400, the first rate a header can declare above the limit.
        // The 0 row falls back to the measured 1,165,000. Both give -26559, so the texts have to
        // tell them apart.
        uint32_t declared;
        const char* text;
    } refused[] = {
        {1152400, "Video CD video must declare at most 1,152,000 bit/s in its sequence header: the 1,151,929 "
                  "bit/s a Video CD re-encode keeps, in the header's units of 400 bit/s."},
        {0, "Video CD video that declares no constant rate must not average more than 1,151,600 bit/s."},
    };
    // Done by hand because Collect returns only the codes, while this loop needs the set itself to
    // get at the text.
    project_.editor.SetProjectType(static_cast<eProjectType>(VCD));
    for (const auto& row : refused) {
        SCOPED_TRACE(row.declared);
        ParamViolationSet set;
        CollectParamViolations(project_.editor, info_, true, set, row.declared);
        // Fatal for the sake of the next line, which reads the first element of the set.
        ASSERT_EQ(Codes(set), std::vector<int32_t>{-26559});
        EXPECT_EQ(SourceMedia::ViolationText(*set.begin()), row.text);
    }
    // A DVD's MPEG-1 video is judged by its measured rate whatever it declares.
    info_.SetBitRate(1900000);
    EXPECT_EQ(Collect(DVD, true, 1150000), std::vector<int32_t>{-26559});
    // Back under 1,151,600, so a Video CD stream that declares nothing is accepted on its measured
    // rate.
    info_.SetBitRate(1150000);
    EXPECT_EQ(Collect(VCD, true, 0), std::vector<int32_t>{});
}

// The class type of the record decides which group of rules runs. Since the picture and sound
// values are the same in every row, a difference in the result comes from the class type, the
// project type, the television system or the sub-type.
TEST_F(CollectTest, StreamGroupsDispatch) {
    const struct {
        const char* name;
        uint32_t classType, type;
        // Changes the project's system only; the record itself stays NTSC in every row. MPEG audio
        // is refused in the NTSC project and accepted in the PAL one, so the rule goes by the
        // project and not by the stream.
        bool ntscProject;
        // With sub-type 2 a PCM map is refused even on a DVD, with -26587, the same code that
        // sound of this kind gets on an SVCD.
        uint32_t subProjectType;
        // A class type without a rule group is not passed over in silence: it yields -26571 and
        // nothing else.
        std::vector<int32_t> codes;
    } rows[] = {
        {"MPEG still checks no bit rate", 0x20009, DVD, true, 0, {}},
        {"WAV on a DVD", 0x30001, DVD, true, 0, {}},
        {"PCM map on a DVD of sub-type 2", 0x30007, DVD, true, 2, {-26587}},
        {"AIFF on an SVCD", 0x30006, SVCD, true, 0, {-26587}},
        {"MPEG audio on an NTSC DVD", 0x30003, DVD, true, 0, {-26511}},
        {"MPEG audio map on a PAL DVD", 0x30008, DVD, false, 0, {}},
        {"AC-3 map on a DVD", 0x30009, DVD, true, 0, {}},
        {"AC-3 on an SVCD", 0x30004, SVCD, true, 0, {-26587}},
        {"DTS is not recognised", 0x30005, DVD, true, 0, {-26571}},
        {"subpicture is not recognised", 0x40001, DVD, true, 0, {-26571}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An MPEG-2 NTSC 720x480 4:3 picture; 48 kHz stereo 16-bit Layer II at 256,000 bit/s.
        Video(row.classType, M2, NTSC, 720, 480, 1, 256000);
        // These suit the PCM, MPEG audio and AC-3 rules of a DVD alike, so that a refusal comes
        // from the kind of project and not from the numbers.
        info_.SetSampleRate(48000);
        info_.SetSampleSize(16);
        info_.SetNumChannels(2);
        info_.SetLayer(static_cast<M1ATypes::eMPEGAudioLayer>(1));
        // Both project settings are written for every row, or the PAL system and the sub-type of
        // one row would leak into the next.
        project_.editor.GetOverview().SetIsNTSC(row.ntscProject);
        project_.editor.GetOverview().SetSubProjectType(static_cast<eSubProjectType>(row.subProjectType));
        // Passed as not being a video stream, since the rows are stills, sound and subpictures.
        EXPECT_EQ(Collect(row.type, false), row.codes);
    }
}

} // namespace
