// A VOB of NAV and AC-3 packs multiplexed and packed by the back end from an ffmpeg-made AC-3 stream, read
// back by ffprobe: the streams by id and every AC-3 frame decodable in order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dvd/build/DataPacker.h"
#include "dvd/build/MuxDriver.h"
#include "dvd/build/NavPacker.h"
#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/tests/PackerTestReader.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"

namespace {

using packertest::MemoryReader;
using plannertest::EvenUnits;
using plannertest::PlannerVOB;

// 192000 bits/s over a 32 ms frame is 6144 bits, or 768 bytes.
constexpr uint32_t kOutsideAC3Frame = 768; // 192 kbit/s at 48 kHz
// 1536 samples at 48 kHz last 32 ms, which is 864000 ticks of 27 MHz.
constexpr int64_t kOutsideAC3Ticks = 864000;

class PackerOutside : public mpegoutside::Scratch {};

TEST_F(PackerOutside, AMultiplexedAC3VOBReadsBackFrameByFrame) {
    // A missing tool fails the test instead of skipping it.
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is missing";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is missing";
    const std::string ac3Path = Path("a.ac3");
    mpegoutside::Run(
        std::string(mpegoutside::Ffmpeg()) +
        "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 2 -ac 2 -threads 1 -b:a 192k -c:a ac3 '" +
        ac3Path + "' 2>&1");
    const std::vector<uint8_t> ac3 = mpegoutside::ReadFile(ac3Path);
    // 40 frames last 1.28 s, so the audio is sure to reach into the second one-second VOBU.
    ASSERT_GE(ac3.size(), 40u * kOutsideAC3Frame);
    // The planned units below are all 768 bytes; a file with any other frame size would put their
    // borders in the wrong places.
    ASSERT_EQ(ac3.size() % kOutsideAC3Frame, 0u);
    const int frames = static_cast<int>(ac3.size() / kOutsideAC3Frame);

    PlannerVOB p(3, 27000000);
    p.AddStream(kStreamNAV, 0, EvenUnits(3, kNavAccessUnitBytes, 27000000));
    p.AddStream(kStreamAC3, 0, EvenUnits(frames, kOutsideAC3Frame, kOutsideAC3Ticks));
    // Works on the streams registered so far, so both must be added before this call.
    MultiplexTitleSet(p.set, Tickler(), true);

    // The reader hands out bytes strictly in order, so the audio packs must be packed in stream
    // order. Reads past the end give 0xAA filler, which would spoil the decoding below.
    MemoryReader reader(ac3);
    int64_t lastSCR = -1;
    const std::vector<uint8_t> vob =
        packertest::PackStraight(p.set, reader, [&](TitlePackIterator& packs, uint32_t) {
            // SCRs may repeat but never go back from one pack to the next, across both streams.
            EXPECT_GE(packs.Current().SCR(), lastSCR);
            lastSCR = packs.Current().SCR();
        });
    const std::string vobPath = Path("VTS_01_1.VOB");
    mpegoutside::WriteFile(vobPath, vob);

    const std::string streams =
        mpegoutside::Run("ffprobe -v error -show_entries stream=index,id,codec_name -of compact=nokey=1 '" +
                         vobPath + "' 2>&1");
    // The search text starts after the stream index, so the order in which ffprobe finds the
    // streams does not matter.
    EXPECT_NE(streams.find("|dvd_nav_packet|0x1bf\n"), std::string::npos) << streams;
    EXPECT_NE(streams.find("|ac3|0x80\n"), std::string::npos) << streams;
    const std::string decoded = mpegoutside::Run(
        "ffprobe -v error -count_frames -select_streams a -show_entries stream=nb_read_frames "
        "-of compact=nokey=1 '" +
        vobPath + "' 2>&1");
    // Error output is merged into the text, so the exact match fails on a reported error as well
    // as on a wrong frame count.
    EXPECT_EQ(decoded, "stream|" + std::to_string(frames) + "\n");
    // Decodes the audio alone and discards the result; any message at all fails the check below.
    const std::string errors =
        mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) + "-threads 1 -xerror -i '" + vobPath +
                         "' -map 0:a -f null - 2>&1");
    EXPECT_EQ(errors, "");
}

} // namespace
