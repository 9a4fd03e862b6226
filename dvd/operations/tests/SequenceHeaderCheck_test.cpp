// Tests of the sequence-header check on ffmpeg-made MPEG-2 video elementary streams (a sequence header
// before every GOP) and on copies with the second sequence header or every GOP header renamed, and the
// edges of the search window.
#include "dvd/operations/streams/SequenceHeaderCheck.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace seqhdr_check_tests {
namespace {

using SeqBytes = std::vector<uint8_t>;

// Positions of the start codes 00 00 01 id.
std::vector<size_t> SeqCodes(const SeqBytes& data, uint8_t id) {
    std::vector<size_t> found;
    for (size_t k = 0; k + 4 <= data.size(); ++k)
        if (data[k] == 0 && data[k + 1] == 0 && data[k + 2] == 1 && data[k + 3] == id) found.push_back(k);
    return found;
}

bool SeqCheck(const SeqBytes& data) {
    MemoryStream stream(data);
    return HasSequenceHeaderBeforeGOPs(stream);
}

class SequenceHeaderCheck : public mpegoutside::Scratch {
protected:
    // An MPEG-2 elementary stream of three GOPs of 12 pictures.
    SeqBytes MakeStream() {
        EXPECT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is missing";
        const std::string path = folder_ + "/es.m2v";
        mpegoutside::Run(
            std::string(mpegoutside::Ffmpeg()) +
            "-f lavfi -i testsrc2=size=176x144:rate=25 -t 1.2 -c:v mpeg2video -threads 1 -g 12 -bf 2 "
            "-f mpeg2video '" +
            path + "'");
        return mpegoutside::ReadFile(path);
    }
};

TEST_F(SequenceHeaderCheck, AnswersFromTheHeadersAfterTheFirstGOP) {
    const SeqBytes made = MakeStream();
    const std::vector<size_t> sequences = SeqCodes(made, 0xB3);
    const std::vector<size_t> gops = SeqCodes(made, 0xB8);
    ASSERT_GE(gops.size(), 2u);
    ASSERT_GE(sequences.size(), 2u);
    ASSERT_LT(sequences[1], gops[1]);
    ASSERT_GT(sequences[1], gops[0]);

    // ffmpeg repeats the sequence header before every GOP.
    EXPECT_TRUE(SeqCheck(made));

    // The second sequence header turned into a reserved start code: the second GOP has none before it.
    SeqBytes missing = made;
    missing[sequences[1] + 3] = 0xB0;
    EXPECT_FALSE(SeqCheck(missing));

    // Every GOP header renamed: no GOP at all.
    SeqBytes noGop = made;
    for (size_t at : gops) noGop[at + 3] = 0xB0;
    EXPECT_TRUE(SeqCheck(noGop));

    // 1,715,000 bytes without a start code after the first GOP header: the next header lies beyond the
    // window.
    SeqBytes far = missing;
    far.insert(far.begin() + long(gops[0] + 8), kSequenceHeaderWindow, 0xFF);
    EXPECT_TRUE(SeqCheck(far));
}

TEST(SequenceHeaderCheckWindow, EdgesOfTheWindowAndOfTheData) {
    struct Case {
        const char* name;
        SeqBytes data;
        bool expected;
    };
    // A GOP start code, n filler bytes, then a second GOP start code: the window runs from the GOP
    // code's second byte, so the second code lies at 3 + n bytes into it.
    auto twoGops = [](size_t n) {
        SeqBytes d = {0x00, 0x00, 0x01, 0xB8};
        d.insert(d.end(), n, 0xFF);
        d.insert(d.end(), {0x00, 0x00, 0x01, 0xB8, 0x00, 0x00, 0x00, 0x00});
        return d;
    };
    const std::vector<Case> cases = {
        {"empty", {}, true},
        {"only a sequence header", {0x00, 0x00, 0x01, 0xB3, 0x16, 0x00, 0xF0, 0x15}, true},
        {"GOP at the very end", {0x12, 0x00, 0x00, 0x01, 0xB8}, true},
        {"GOP, picture, GOP",
         {0x00, 0x00, 0x01, 0xB8, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xB8},
         false},
        {"GOP, picture, sequence, GOP",
         {0x00, 0x00, 0x01, 0xB8, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xB3, 0x00, 0x00, 0x01, 0xB8},
         true},
        {"second GOP at the last byte of the window", twoGops(kSequenceHeaderWindow - 4), false},
        {"second GOP just past the window", twoGops(kSequenceHeaderWindow - 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SeqCheck(c.data), c.expected);
    }
}

} // namespace
} // namespace seqhdr_check_tests
