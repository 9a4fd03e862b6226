// Tests of the MPEG audio frame-size predictor: the padding pattern, resync points, stepping both ways,
// and an outside check against the frame sizes mpg123 lists for an ffmpeg-made Layer II file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/operations/streams/AudioFrameSizePredictor.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

using Point = AudioFrameSizePredictor::ResyncPoint;

// 417.959 bytes a frame.
constexpr uint32_t kNumerator = 417959;
constexpr uint32_t kModulus = 1000;

TEST(AudioFrameSizePredictorTest, PredictsFrameZeroPaddedThenOneUnpaddedFrameEvery24Or25) {
    AudioFrameSizePredictor predictor(kNumerator, kModulus);
    EXPECT_EQ(predictor.GetBaseSize(), 417u);
    EXPECT_EQ(predictor.GetRemainder(), 959u);
    AudioFrameSizePredictor::Cursor cursor(predictor);
    std::vector<uint32_t> unpadded;
    for (uint32_t frame = 0; frame < 100; ++frame, cursor.Forward()) {
        ASSERT_EQ(cursor.GetFrameIndex(), frame);
        EXPECT_EQ(cursor.GetFrameSize(), cursor.IsPadded() ? 418u : 417u);
        if (!cursor.IsPadded()) unpadded.push_back(frame);
    }
    EXPECT_EQ(unpadded, (std::vector<uint32_t>{1, 25, 49, 74, 98}));
}

TEST(AudioFrameSizePredictorTest, ObservedSizesAddResyncPointsAndStepBackRestoresTheirAccumulator) {
    AudioFrameSizePredictor predictor(kNumerator, kModulus);
    predictor.AddFrame(417); // predicted 418: resync at frame 0, accumulator 0
    predictor.AddFrame(418); // as predicted
    predictor.AddFrame(417); // predicted 418: resync at frame 2, accumulator 917
    predictor.AddFrame(418);
    EXPECT_EQ(predictor.GetResyncPoints(), (std::vector<Point>{{0, 0}, {2, 917}}));
    EXPECT_EQ(predictor.GetCursor().GetFrameIndex(), 4u);

    // A cursor over the points, forward to frame 4 and back to frame 0: after a flip the cursor is
    // unpadded at 999; stepping back over frame 2 takes 917 from its point before losing 959.
    const struct {
        uint32_t frame;
        bool padded;
        uint32_t accumulator;
    } states[] = {{0, false, 999}, {1, true, 958}, {2, false, 999}, {3, true, 958}, {4, true, 917}};
    AudioFrameSizePredictor::Cursor cursor(predictor);
    for (const auto& state : states) {
        SCOPED_TRACE(state.frame);
        EXPECT_EQ(cursor.GetFrameIndex(), state.frame);
        EXPECT_EQ(cursor.IsPadded(), state.padded);
        EXPECT_EQ(cursor.GetAccumulator(), state.accumulator);
        if (state.frame < 4) cursor.Forward();
    }
    EXPECT_EQ(cursor.GetAccumulator(), predictor.GetCursor().GetAccumulator());
    for (int i = 4; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cursor.GetFrameIndex(), states[i].frame);
        EXPECT_EQ(cursor.IsPadded(), states[i].padded);
        EXPECT_EQ(cursor.GetAccumulator(), states[i].accumulator);
        cursor.Back();
    }
    // Frame 0 has nothing before it.
    EXPECT_EQ(cursor.GetFrameIndex(), 0u);
    EXPECT_EQ(cursor.GetAccumulator(), 999u);
    cursor.Move(3);
    EXPECT_EQ(cursor.GetFrameIndex(), 3u);
    cursor.Move(-2);
    EXPECT_EQ(cursor.GetFrameIndex(), 1u);
    EXPECT_EQ(cursor.GetAccumulator(), 958u);
}

TEST(AudioFrameSizePredictorTest, RebuiltFromItsPointsTheCursorStartsAtTheGivenFrame) {
    AudioFrameSizePredictor predictor(kNumerator, kModulus);
    for (uint32_t size : {417u, 417u, 418u, 418u, 417u, 418u, 418u}) predictor.AddFrame(size);
    AudioFrameSizePredictor rebuilt(kNumerator, kModulus, predictor.GetResyncPoints(), 7);
    EXPECT_EQ(rebuilt.GetCursor().GetFrameIndex(), 7u);
    EXPECT_EQ(rebuilt.GetCursor().GetAccumulator(), predictor.GetCursor().GetAccumulator());
    EXPECT_EQ(rebuilt.GetCursor().IsPadded(), predictor.GetCursor().IsPadded());
    // Frame by frame, the rebuilt sequence gives back the sizes that were added.
    AudioFrameSizePredictor::Cursor cursor(rebuilt);
    std::vector<uint32_t> sizes;
    for (int i = 0; i < 7; ++i, cursor.Forward()) sizes.push_back(cursor.GetFrameSize());
    EXPECT_EQ(sizes, (std::vector<uint32_t>{417, 417, 418, 418, 417, 418, 418}));
}

TEST(AudioFrameSizePredictorTest, SizeOtherThanBaseOrOneMoreIsRejectedAndChangesNothing) {
    AudioFrameSizePredictor predictor(kNumerator, kModulus);
    predictor.AddFrame(417);
    for (uint32_t size : {419u, 416u, 0u, 836u}) {
        SCOPED_TRACE(size);
        try {
            predictor.AddFrame(size);
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Bad MPEG audio frame size.");
        }
        EXPECT_EQ(predictor.GetCursor().GetFrameIndex(), 1u);
        EXPECT_EQ(predictor.GetResyncPoints().size(), 1u);
    }
    // A zero sample rate cannot make a frame size at all.
    EXPECT_THROW(AudioFrameSizePredictor(kNumerator, 0), std::runtime_error);
    EXPECT_THROW(AudioFrameSizePredictor(kNumerator, 0, {}, 5), std::runtime_error);
}

// --- Outside check: mpg123's reading of an ffmpeg-made 44.1 kHz, 128 kbit/s Layer II file ---

// Frame sizes from the Layer II headers of the file: MPEG-1, 128 kbit/s, 44.1 kHz, so 417 bytes plus
// the padding bit. Empty when a header is not one of these.
std::vector<uint32_t> PredictorFrameSizesFromHeaders(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> sizes;
    size_t position = 0;
    while (position + 4 <= bytes.size()) {
        const uint8_t* header = &bytes[position];
        // Sync, MPEG-1, Layer II; bit-rate index 8 (128 kbit/s), sampling index 0 (44.1 kHz).
        if (header[0] != 0xFF || (header[1] & 0xFE) != 0xFC || (header[2] & 0xFC) != 0x80) return {};
        const uint32_t size = 417 + ((header[2] >> 1) & 1);
        sizes.push_back(size);
        position += size;
    }
    return sizes;
}

// The frame sizes from mpg123's verbose status lines "> FRAME+LEFT ... SIZE B acc ...", by frame
// number. At the highest verbosity it writes one for nearly every frame, but it throttles its status
// output by wall time, so a busy machine loses some: only the frames it lists are known.
std::map<uint32_t, uint32_t> PredictorFrameSizesFromMpg123(const std::string& output) {
    std::map<uint32_t, uint32_t> byFrame;
    const std::regex status(R"(^> *(\d+)\+(\d+) .* (\d+) B acc)");
    std::string text = output;
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, status)) continue;
        // A line whose LEFT is 0 follows the last frame and repeats its size.
        if (std::stoul(match[2].str()) == 0) continue;
        byFrame[uint32_t(std::stoul(match[1].str()))] = uint32_t(std::stoul(match[3].str()));
    }
    return byFrame;
}

TEST(AudioFrameSizePredictorTest, PaddingPatternMatchesTheFramesMpg123ListsForAnFfmpegLayerIIFile) {
    ASSERT_TRUE(outsidetool::OnPath("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    ASSERT_TRUE(outsidetool::OnPath("mpg123")) << "mpg123 is missing (scripts/packages.txt)";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("predictor-mp2-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "tone.mp2").string();
    const std::string make =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 -t 10 -ac 2 -c:a mp2 -b:a 128k -ar 44100 '" +
        file + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes(streamrest::ReadRest(in));
    const std::string listing = outsidetool::Run("mpg123 -t -vvvv '" + file + "' 2>&1");
    std::filesystem::remove_all(folder);

    const std::vector<uint32_t> observed = PredictorFrameSizesFromHeaders(bytes);
    const std::map<uint32_t, uint32_t> listed = PredictorFrameSizesFromMpg123(listing);
    ASSERT_GT(observed.size(), 300u) << "ffmpeg did not make a 128 kbit/s, 44.1 kHz Layer II file";
    ASSERT_GE(listed.size(), observed.size() / 4) << listing.substr(0, 2000);
    // mpg123 reads the frames as our header walk does.
    for (const auto& [frame, size] : listed) {
        ASSERT_LT(frame, observed.size());
        EXPECT_EQ(size, observed[frame]) << "frame " << frame;
    }

    // As the map builder does: 128000 / 8 x 1152 bytes per 44100 frames, one AddFrame a frame.
    const uint32_t numerator = 128000 / 8 * 1152;
    AudioFrameSizePredictor predictor(numerator, 44100);
    for (uint32_t size : observed) predictor.AddFrame(size);
    // The encoder's pattern is the one predicted, apart from a few re-anchored phases.
    EXPECT_LE(predictor.GetResyncPoints().size(), observed.size() / 50);

    // Rebuilt from its points, the sequence gives every size mpg123 lists, walking forward and back.
    AudioFrameSizePredictor rebuilt(numerator, 44100, predictor.GetResyncPoints(), 0);
    AudioFrameSizePredictor::Cursor cursor(rebuilt);
    size_t forwardMismatches = 0;
    for (size_t frame = 0; frame < observed.size(); ++frame, cursor.Forward()) {
        auto it = listed.find(uint32_t(frame));
        if (it != listed.end() && cursor.GetFrameSize() != it->second) ++forwardMismatches;
    }
    EXPECT_EQ(forwardMismatches, 0u);
    size_t backMismatches = 0;
    for (size_t frame = observed.size(); frame-- > 0;) {
        cursor.Back();
        auto it = listed.find(uint32_t(frame));
        if (cursor.GetFrameIndex() != frame || (it != listed.end() && cursor.GetFrameSize() != it->second))
            ++backMismatches;
    }
    EXPECT_EQ(backMismatches, 0u);
}

} // namespace
