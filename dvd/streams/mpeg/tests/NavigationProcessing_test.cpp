// Tests of the navigation pass: display-order recording of pictures within a GOP, the keys of sequence
// and GOP units, the trimming of a file without end code, the pass's errors, and an outside check of
// the containers of an ffmpeg-made MPEG-2 file against mediainfo and ffprobe.
#include "dvd/streams/mpeg/NavigationProcessing.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/streams/mpeg/NavContainersEditor.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace nav_processing_tests {
namespace {

using namespace MPVNav;

// Gives 0 when nothing is raised, so a test expecting a nonzero code also fails when the call
// succeeds.
template <class F> int32_t NavCode(F f) {
    try {
        f();
    } catch (const KV_X& e) {
        return e.GetError();
    }
    return 0;
}

// Only the position is set; the other fields keep their defaults, here and in the next two helpers
// as far as they are not passed.
SequenceHeaderInfo NavSeq(uint64_t position) {
    SequenceHeaderInfo s;
    s.position = position;
    return s;
}

GOPHeaderInfo NavGop(uint64_t position, bool closed = false) {
    GOPHeaderInfo g;
    g.position = position;
    g.closedGop = closed ? 1 : 0;
    return g;
}

// The defaults describe a frame picture: two fields and picture structure 3, where 1 and 2 are the
// top and bottom field. Types are 1 for I, 2 for P and 3 for B.
NavPictureRecord NavPic(uint64_t position, uint16_t temporalReference, uint8_t type, uint8_t fields = 2,
                        uint8_t structure = 3) {
    NavPictureRecord p;
    p.header.position = position;
    p.header.temporalReference = temporalReference;
    p.header.pictureCodingType = type;
    p.header.fields = fields;
    p.values.pictureStructure = structure;
    return p;
}

TEST(NavProcessing, PicturesOfAGopAreRecordedInDisplayOrder) {
    EncoderVideoParamsEditor params;
    // With true as second argument the final sentinel lies behind the 4-byte end code, at 5004 for
    // an end code at 5000. With false it lies at the end code itself.
    CAVTreeNavigationProcessing nav(params, true);
    nav.OnSequenceHeader(NavSeq(0));
    nav.OnGOPHeader(NavGop(100, true));
    nav.OnPicture(NavPic(120, 0, 1));
    nav.OnPicture(NavPic(1000, 1, 2));
    // Second GOP without sequence header; pictures in decode order 2, 0, 1.
    nav.OnGOPHeader(NavGop(2000));
    // The first picture after a GOP header takes over the bytes before it: its offset is the GOP's
    // 2000 and its header bytes are 2010 - 2000 = 10. The pictures after it start at their own
    // headers, with 0 header bytes.
    nav.OnPicture(NavPic(2010, 2, 2));
    nav.OnPicture(NavPic(3000, 0, 3));
    nav.OnPicture(NavPic(4000, 1, 3));
    nav.OnSequenceEnd(5000);
    EXPECT_EQ(nav.GetState(), CAVTreeNavigationProcessing::kFinished);

    const auto& pics = params.GetPicHeaders(false).Units();
    ASSERT_EQ(pics.size(), 6u);
    const std::vector<uint64_t> offsets = {0, 1000, 3000, 4000, 2000, 5004};
    // Keys count fields, two for each frame. The second GOP starts at 4, after two frames, and a
    // picture's key is 4 + 2 * its temporal reference, so the one decoded first, with reference 2,
    // gets 8 and comes last.
    const std::vector<uint32_t> keys = {0, 2, 4, 6, 8, 10};
    const std::vector<uint16_t> refs = {0, 1, 0, 1, 2, 0};
    // The first 120 bytes hold the sequence and GOP headers, which belong to the first picture.
    const std::vector<uint16_t> headerBytes = {120, 0, 0, 0, 10, 0};
    for (size_t i = 0; i < pics.size(); ++i) {
        EXPECT_EQ(pics[i].sort.offset, offsets[i]) << i;
        EXPECT_EQ(pics[i].sort.key, keys[i]) << i;
        EXPECT_EQ(pics[i].element.temporalReference, refs[i]) << i;
        EXPECT_EQ(pics[i].element.headerBytes, headerBytes[i]) << i;
    }
    // The two top bits hold the coding type given to NavPic: 0x62 >> 6 is 1, and 0xE2 >> 6 is 3.
    EXPECT_EQ(pics[0].element.flags, 0x62); // I frame, progressive by default
    EXPECT_EQ(pics[2].element.flags, 0xE2); // B frame
    EXPECT_EQ(pics[5].element.flags, kSentinelPictureFlags);
    const auto& gops = params.GetGOPHeaders(false).Units();
    ASSERT_EQ(gops.size(), 3u);
    EXPECT_EQ(gops[0].sort.key, 0u);
    EXPECT_TRUE(gops[0].element);
    EXPECT_EQ(gops[1].sort.key, 4u); // the key of its temporal reference 0
    EXPECT_EQ(gops[1].sort.offset, 2000u);
    // The three containers end with the same sentinel; its key 10 is the five frames' field total.
    EXPECT_EQ(gops[2].sort, (HeaderSortUnit{5004, 10}));
    const auto& seqs = params.GetSeqHeaders(false).Units();
    ASSERT_EQ(seqs.size(), 2u);
    EXPECT_EQ(seqs[1].sort, (HeaderSortUnit{5004, 10}));
}

TEST(NavProcessing, FieldPicturesKeepFileOrderAndCountOneField) {
    EncoderVideoParamsEditor params;
    CAVTreeNavigationProcessing nav(params, false);
    nav.OnSequenceHeader(NavSeq(0));
    nav.OnGOPHeader(NavGop(12));
    nav.OnPicture(NavPic(20, 0, 1, 1, 1));
    // Both fields of a frame carry temporal reference 0, so the reference cannot order them. They
    // stay in file order, and each moves the key on by 1 instead of 2.
    nav.OnPicture(NavPic(500, 0, 2, 1, 2));
    nav.OnSequenceEnd(900);
    const auto& pics = params.GetPicHeaders(false).Units();
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(pics[0].sort, (HeaderSortUnit{0, 0}));
    EXPECT_EQ(pics[0].element.flags, 0x42);
    EXPECT_EQ(pics[1].sort, (HeaderSortUnit{500, 1}));
    EXPECT_EQ(pics[1].element.flags, 0x92);
    EXPECT_EQ(pics[2].sort, (HeaderSortUnit{900, 2})); // the end code's bytes not included
}

TEST(NavProcessing, MissingEndCodeTrimsTheLastGop) {
    EncoderVideoParamsEditor params;
    CAVTreeNavigationProcessing nav(params, true);
    nav.OnSequenceHeader(NavSeq(0));
    nav.OnGOPHeader(NavGop(12));
    nav.OnPicture(NavPic(20, 0, 1));
    nav.OnPicture(NavPic(300, 1, 2));
    // Without an end code the pass cannot tell whether the last GOP is whole, so everything from
    // this sequence header on is dropped: the header, its GOP and its picture.
    nav.OnSequenceHeader(NavSeq(700));
    nav.OnGOPHeader(NavGop(712));
    nav.OnPicture(NavPic(720, 0, 1));
    // Capturing has to start before the call that prints the warning.
    debugcapture::Start();
    nav.OnEndOfStream(1000);
    EXPECT_EQ(debugcapture::Take(),
              "Warning no seq end code found before end of stream.  Trimming back to last complete GOP.\n");
    const auto& pics = params.GetPicHeaders(false).Units();
    ASSERT_EQ(pics.size(), 3u);
    // The sentinel moves back to where the dropped part began, offset 700, with key 4 for the two
    // frames kept.
    EXPECT_EQ(pics[2].sort, (HeaderSortUnit{700, 4}));
    ASSERT_EQ(params.GetSeqHeaders(false).Units().size(), 2u);
    EXPECT_EQ(params.GetSeqHeaders(false).Units()[1].sort, (HeaderSortUnit{700, 4}));
    ASSERT_EQ(params.GetGOPHeaders(false).Units().size(), 2u);

    // Nothing left after trimming.
    EncoderVideoParamsEditor lone;
    CAVTreeNavigationProcessing single(lone, true);
    single.OnSequenceHeader(NavSeq(0));
    single.OnGOPHeader(NavGop(12));
    single.OnPicture(NavPic(20, 0, 1));
    debugcapture::Start();
    // The only GOP is also the last one, so trimming would leave no picture, and the pass raises
    // an error instead of completing empty containers.
    EXPECT_EQ(NavCode([&] { single.OnEndOfStream(500); }), -26305);
    // Ends the capture; the text was already checked above.
    debugcapture::Take();
}

// The pass accepts a sequence header, then a GOP header, then pictures, and each wrong step has
// its own code: -26301 for a GOP, -26302 for a picture and -26303 for an end code.
TEST(NavProcessing, HeadersOutOfOrderAreRefused) {
    struct OrderCase {
        const char* what;
        int32_t code;
        std::function<void(CAVTreeNavigationProcessing&)> run;
    };
    const OrderCase cases[] = {
        {"GOP first", -26301, [](CAVTreeNavigationProcessing& n) { n.OnGOPHeader(NavGop(0)); }},
        {"picture first", -26302, [](CAVTreeNavigationProcessing& n) { n.OnPicture(NavPic(0, 0, 1)); }},
        {"picture after sequence", -26302,
         [](CAVTreeNavigationProcessing& n) {
             n.OnSequenceHeader(NavSeq(0));
             // A sequence header alone does not admit a picture; a GOP header has to come between
             // them.
             n.OnPicture(NavPic(20, 0, 1));
         }},
        {"end code after GOP", -26303,
         [](CAVTreeNavigationProcessing& n) {
             n.OnSequenceHeader(NavSeq(0));
             n.OnGOPHeader(NavGop(12));
             // A GOP without a picture cannot be closed by an end code.
             n.OnSequenceEnd(20);
         }},
    };
    for (const OrderCase& c : cases) {
        // New containers and a new pass for each case, so that no state is carried over from the
        // one before.
        EncoderVideoParamsEditor params;
        CAVTreeNavigationProcessing nav(params, true);
        EXPECT_EQ(NavCode([&] { c.run(nav); }), c.code) << c.what;
    }
    // An empty file records nothing.
    EncoderVideoParamsEditor params;
    CAVTreeNavigationProcessing nav(params, true);
    // Unlike a stream that breaks off after some headers, one with no headers at all raises
    // nothing and leaves the state unchanged.
    nav.OnEndOfStream(0);
    EXPECT_EQ(nav.GetState(), CAVTreeNavigationProcessing::kNothingSeen);
}

TEST(NavProcessing, CompletedContainersRefuseNewUnits) {
    EncoderVideoParamsEditor params;
    // The sentinel is set before the pass starts. The pass gets this same container from params,
    // and its first unit is refused because no edits were begun.
    params.GetOrCreateSeqHeaders(true).CompleteWith({10, 2}, NullElement());
    CAVTreeNavigationProcessing nav(params, true);
    EXPECT_EQ(NavCode([&] { nav.OnSequenceHeader(NavSeq(0)); }), -26103);
}

// ---------------------------------------------------------------------------------------------------
// Outside check

// A picture or GOP/sequence header as mediainfo lists it, in file order.
struct NavListed {
    uint64_t offset;
    std::string kind;
    // Stays -1 when no such row follows, since 0 is a valid temporal reference.
    int temporalReference = -1;
    int codingType = 0;
};

// Reads the listing row by row. A row naming a unit opens a new entry, and a field row fills the
// latest entry if that is a picture. Other rows are skipped, as are field rows ahead of the first
// unit.
std::vector<NavListed> NavMediainfo(const std::string& text) {
    // A unit's name follows its offset after exactly one space, while the field pattern below
    // allows deeper indentation.
    static const std::regex unit(R"(^([0-9A-F]+) (picture_start|group_start|sequence_header)\b.*)");
    static const std::regex field(R"(^[0-9A-F]+ +(temporal_reference|picture_coding_type): +([0-9]+) .*)");
    std::vector<NavListed> listed;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        std::smatch m;
        if (std::regex_match(row, m, unit)) {
            // Offsets are listed in hexadecimal: 000078 is byte 120.
            listed.push_back({std::stoull(m[1].str(), nullptr, 16), m[2].str()});
        } else if (std::regex_match(row, m, field) && !listed.empty() &&
                   listed.back().kind == "picture_start") {
            (m[1].str() == "temporal_reference" ? listed.back().temporalReference
                                                : listed.back().codingType) = std::stoi(m[2].str());
        }
    }
    return listed;
}

class NavOutside : public mpegoutside::Scratch {
protected:
    // Runs the pass over the file's bytes; answers its result.
    int32_t RunPass(const std::vector<uint8_t>& bytes, EncoderVideoParamsEditor& params) {
        // The parser reads the bytes, the creator drives the pass with what the parser finds, and
        // the pass records into params. Each object refers to the ones before it, so the order of
        // these declarations matters. The result is 0 on success.
        MemoryStream stream(bytes);
        CMPEGFileParser parser(&stream);
        parser.SetVerbosity(0);
        CAVTreeNavigationProcessing nav(params, true);
        CNavigationCreator creator(parser, nav);
        return creator.Run();
    }
    // The file is made once for the program and written into each test's folder.
    std::vector<uint8_t> MakeM2v(const std::string& path) {
        // Runs on the first call only, with that call's path. If ffmpeg fails, the empty result is
        // kept for the rest of the program, which is why the tests check the size before they use
        // the bytes.
        static const std::vector<uint8_t> made = [&] {
            mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                             "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 2 -c:v mpeg2video "
                             "-threads 1 -g 15 -bf 2 "
                             "-f mpeg2video '" +
                             path + "' 2>&1");
            return mpegoutside::ReadFile(path);
        }();
        // Needed on later calls, where ffmpeg does not run and the earlier test's folder is
        // already removed.
        mpegoutside::WriteFile(path, made);
        return made;
    }
};

TEST_F(NavOutside, ContainersAgreeWithMediainfoAndFfprobe) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is not installed";
    ASSERT_TRUE(mpegoutside::HaveTool("mediainfo")) << "mediainfo is not installed";
    std::vector<uint8_t> bytes = MakeM2v(Path("x.m2v"));
    ASSERT_GT(bytes.size(), 10000u);
    // Adds a sequence end code so that the pass keeps the last GOP. The file is written again
    // below, since mediainfo and ffprobe must see the same bytes as the pass.
    bytes.insert(bytes.end(), {0x00, 0x00, 0x01, 0xB7});
    mpegoutside::WriteFile(Path("x.m2v"), bytes);

    EncoderVideoParamsEditor params;
    ASSERT_EQ(RunPass(bytes, params), 0);
    const auto& pics = params.GetPicHeaders(false).Units();
    const auto& gops = params.GetGOPHeaders(false).Units();
    const auto& seqs = params.GetSeqHeaders(false).Units();

    const std::vector<NavListed> listed =
        NavMediainfo(mpegoutside::Run("mediainfo --Details=1 '" + Path("x.m2v") + "'"));
    std::vector<NavListed> listedPictures;
    std::vector<uint64_t> listedSeqs, listedGops;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].kind == "picture_start") listedPictures.push_back(listed[i]);
        if (listed[i].kind == "sequence_header") listedSeqs.push_back(listed[i].offset);
        if (listed[i].kind == "group_start") listedGops.push_back(listed[i].offset);
    }
    // One more than listed, for the sentinel, which the outside tools know nothing of.
    ASSERT_EQ(pics.size(), listedPictures.size() + 1);
    // Pictures in file order: the header's own position is offset + header bytes.
    std::vector<size_t> fileOrder(pics.size() - 1);
    for (size_t i = 0; i < fileOrder.size(); ++i) fileOrder[i] = i;
    // The container is in display order and mediainfo's list in file order, so indices are sorted
    // by header position. Pictures coded I P B B, for example, are stored as I B B P and have to
    // be matched back.
    std::sort(fileOrder.begin(), fileOrder.end(), [&](size_t a, size_t b) {
        return pics[a].sort.offset + pics[a].element.headerBytes <
               pics[b].sort.offset + pics[b].element.headerBytes;
    });
    for (size_t i = 0; i < fileOrder.size(); ++i) {
        const auto& u = pics[fileOrder[i]];
        EXPECT_EQ(u.sort.offset + u.element.headerBytes, listedPictures[i].offset) << i;
        EXPECT_EQ(u.element.temporalReference, listedPictures[i].temporalReference) << i;
        EXPECT_EQ(u.element.CodingType(), listedPictures[i].codingType) << i;
        EXPECT_EQ(u.element.fields, 2) << i;
    }
    ASSERT_EQ(gops.size(), listedGops.size() + 1);
    // GOPs and sequences are compared index by index: display order only moves pictures within a
    // GOP, so these units are already in file order.
    for (size_t i = 0; i < listedGops.size(); ++i) EXPECT_EQ(gops[i].sort.offset, listedGops[i]) << i;
    ASSERT_EQ(seqs.size(), listedSeqs.size() + 1);
    for (size_t i = 0; i < listedSeqs.size(); ++i) EXPECT_EQ(seqs[i].sort.offset, listedSeqs[i]) << i;
    // The end code is the last thing in the file and counts as part of the stream, so the
    // sentinel's offset is the file size.
    EXPECT_EQ(pics.back().sort.offset, bytes.size());
    // Two fields for each picture, with the sentinel itself not counted: 60 pictures give key 120.
    EXPECT_EQ(pics.back().sort.key, 2 * (pics.size() - 1));

    // Display order: ffprobe's frame types in presentation order.
    std::string types =
        mpegoutside::Run("ffprobe -v error -select_streams v -show_entries frame=pict_type -of "
                         "default=nw=1:nk=1 '" +
                         Path("x.m2v") + "'");
    // ffprobe prints one letter on each line; without the line breaks they form a string such as
    // IBBP.
    types.erase(std::remove(types.begin(), types.end(), '\n'), types.end());
    std::string ours;
    // The coding type picks the letter: 1 is I, 2 is P, 3 is B, and 0 would show as a question
    // mark. The mask keeps the index inside the string, and i + 1 leaves the sentinel out.
    for (size_t i = 0; i + 1 < pics.size(); ++i) ours += "?IPB"[pics[i].element.CodingType() & 3];
    EXPECT_EQ(ours, types);
}

// Runs the pass twice over the same video, with and without an end code, so the full result shows
// where the trimmed one has to stop.
TEST_F(NavOutside, FileWithoutEndCodeLosesItsLastGop) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is not installed";
    const std::vector<uint8_t> bytes = MakeM2v(Path("y.m2v"));
    ASSERT_GT(bytes.size(), 10000u);
    std::vector<uint8_t> ended = bytes;
    ended.insert(ended.end(), {0x00, 0x00, 0x01, 0xB7});
    EncoderVideoParamsEditor full;
    ASSERT_EQ(RunPass(ended, full), 0);
    EncoderVideoParamsEditor trimmed;
    debugcapture::Start();
    ASSERT_EQ(RunPass(bytes, trimmed), 0);
    EXPECT_EQ(debugcapture::Take(),
              "Warning no seq end code found before end of stream.  Trimming back to last complete GOP.\n");
    const auto& all = full.GetGOPHeaders(false).Units();
    const auto& cut = trimmed.GetGOPHeaders(false).Units();
    // Both counts include a sentinel, so exactly one GOP is lost.
    ASSERT_EQ(cut.size() + 1, all.size());
    // The sentinel lies where the last GOP's access unit began (its sequence header, when it has one): the
    // offset of the GOP's first decoded picture, the lowest offset of its pictures.
    const uint32_t lastKey = all[all.size() - 2].sort.key;
    // The first decoded picture need not be the first displayed one, so all the GOP's pictures are
    // searched. The sentinel passes the key test too, but lies at the file's end and cannot lower
    // the minimum.
    uint64_t lowest = UINT64_MAX;
    for (const auto& u : full.GetPicHeaders(false).Units())
        if (u.sort.key >= lastKey) lowest = std::min(lowest, u.sort.offset);
    EXPECT_EQ(cut.back().sort.offset, lowest);
    // Strictly lower, because the sequence header in front of the last GOP header is cut away with
    // it.
    EXPECT_LT(cut.back().sort.offset, all[all.size() - 2].sort.offset);
    // The last picture unit of the trimmed result is its sentinel, which takes the key at which
    // the dropped GOP would have started.
    EXPECT_EQ(trimmed.GetPicHeaders(false).Last()->sort.key, all[all.size() - 2].sort.key);

    // Not an MPEG video file: the parser's code.
    EncoderVideoParamsEditor none;
    // A hundred bytes of 0x47 contain no start code, so the run has to end with a nonzero result.
    EXPECT_NE(RunPass(std::vector<uint8_t>(100, 0x47), none), 0);
}

} // namespace
} // namespace nav_processing_tests
