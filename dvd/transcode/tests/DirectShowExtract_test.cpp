// Audio extraction of the graph decoder on files made by ffmpeg: PCM against ffmpeg's own decoding,
// a second extraction on the same open decoder, "to the end" ranges, and far or short time stamps
// that must never give a shorter result as a success.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/transcode/dshow/DirectShowDecoder.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "dvd/transcode/tests/PcmCompare.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

int32_t CollectPcm(const uint8_t* data, int32_t count, void* context) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(data), size_t(count));
    return 0;
}

// What an extraction answered: "ok", "KV_X <code>" or "COM <hex>".
template <class Call> std::string Outcome(Call&& call) {
    try {
        const int32_t answer = call();
        return answer == 0 ? "ok" : "answer " + std::to_string(answer);
    } catch (const KV_X& error) {
        return "KV_X " + std::to_string(error.GetError());
    } catch (const com::_com_error& error) {
        char text[24];
        std::snprintf(text, sizeof text, "COM %08X", unsigned(error.Error()));
        return text;
    }
}

// Moves the presentation time stamp of the `index`-th MPEG audio packet of a program stream
// `seconds` on (90 kHz units, 33 bits). False when there is no such packet with a stamp.
bool ShiftAudioStamp(std::vector<uint8_t>& bytes, int index, double seconds) {
    int seen = 0;
    for (size_t i = 0; i + 14 < bytes.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1 || bytes[i + 3] != 0xC0) continue;
        uint8_t* h = &bytes[i + 6];
        if ((h[0] & 0xC0) != 0x80 || (h[1] & 0x80) == 0) continue;
        if (seen++ != index) continue;
        uint8_t* p = &h[3];
        uint64_t pts = (uint64_t(p[0] >> 1) & 7) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
                       uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1);
        pts = (pts + uint64_t(seconds * 90000.0)) & ((uint64_t(1) << 33) - 1);
        p[0] = uint8_t((p[0] & 0xF0) | ((pts >> 29) & 0x0E) | 1);
        p[1] = uint8_t(pts >> 22);
        p[2] = uint8_t(((pts >> 14) & 0xFE) | 1);
        p[3] = uint8_t(pts >> 7);
        p[4] = uint8_t(((pts << 1) & 0xFE) | 1);
        return true;
    }
    return false;
}

class DSExtract : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    }
    // ffmpeg's decoding of the file's audio as 16-bit stereo at 48 kHz.
    std::string Reference(const std::string& name) {
        int status = -1;
        const std::string pcm = outsidetool::Run(
            "ffmpeg -v error -threads 1 -i '" + HostOf(name) + "' -vn -ar 48000 -ac 2 -f s16le -", &status);
        EXPECT_EQ(status, 0);
        return pcm;
    }
    std::string Extract(DirectShowDecoder& decoder, double start, double end, std::string* error = nullptr) {
        std::string pcm;
        const std::string outcome = Outcome([&] {
            return end == -2.0 ? decoder.ExtractAudio(2, 48000, 16, CollectPcm, &pcm, nullptr, nullptr)
                               : decoder.ExtractAudioRange(2, 48000, 16, start, end, CollectPcm, &pcm,
                                                           nullptr, nullptr);
        });
        if (error != nullptr)
            *error = outcome;
        else
            EXPECT_EQ(outcome, "ok");
        return pcm;
    }
    static constexpr double kWhole = -2.0; // ExtractAudio rather than a range
};

TEST_F(DSExtract, ASecondExtractionOnTheOpenDecoderGivesTheSamePcm) {
    Make("two.mpg",
         "-f lavfi -i testsrc=size=96x64:rate=25:duration=3 -f lavfi -i "
         "sine=frequency=440:sample_rate=48000:duration=3",
         "-c:v mpeg2video -c:a mp2 -b:a 192k -ac 2 -f vob");
    const std::string reference = Reference("two.mpg");
    DirectShowDecoder decoder(nullptr);
    ASSERT_GE(decoder.Open(WinOf("two.mpg").c_str(), 4), 0);
    const std::string first = Extract(decoder, 0.0, kWhole);
    EXPECT_NEAR(double(first.size()), double(reference.size()), 4.0 * 4800);
    EXPECT_GT(pcmcompare::AlignedSnr(first, reference, 2), 40.0);
    std::string error;
    const std::string second = Extract(decoder, 0.0, kWhole, &error);
    EXPECT_EQ(error, "ok");
    EXPECT_TRUE(second == first) << second.size() << " bytes against " << first.size();
    // Ranges "to the end": end 0 and end -1 mean the same, from the start on.
    for (const double end : {0.0, -1.0}) {
        const std::string tail = Extract(decoder, 1.0, end, &error);
        EXPECT_EQ(error, "ok") << end;
        EXPECT_NEAR(double(tail.size()), double(reference.size()) - 4.0 * 48000, 4.0 * 4800) << end;
    }
}

TEST_F(DSExtract, AFarTimeStampIsSkippedAndAShortStreamIsAnError) {
    Make("far.mpg",
         "-f lavfi -i testsrc=size=96x64:rate=25:duration=4 -f lavfi -i "
         "sine=frequency=440:sample_rate=48000:duration=4",
         "-c:v mpeg2video -c:a mp2 -b:a 192k -ac 2 -f vob");
    const std::string reference = Reference("far.mpg");
    {
        std::ifstream in(HostOf("far.mpg"), std::ios::binary);
        std::vector<uint8_t> bytes(streamrest::ReadRest(in));
        in.close();
        ASSERT_TRUE(ShiftAudioStamp(bytes, 3, 40000.0));
        std::ofstream out(HostOf("far.mpg"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    DirectShowDecoder decoder(nullptr);
    ASSERT_GE(decoder.Open(WinOf("far.mpg").c_str(), 4), 0);
    std::string error;
    const std::string pcm = Extract(decoder, 0.0, kWhole, &error);
    EXPECT_EQ(error, "ok");
    // The packet with the far stamp is lost (its time is filled), nothing after it.
    EXPECT_GT(double(pcm.size()), 0.95 * double(reference.size()));

    // Audio that ends two seconds before the file does: a short result is an error.
    Make("short.mpg",
         "-f lavfi -i testsrc=size=96x64:rate=25:duration=4 -f lavfi -i "
         "sine=frequency=440:sample_rate=48000:duration=1.5",
         "-c:v mpeg2video -c:a mp2 -b:a 192k -ac 2 -f vob");
    DirectShowDecoder shortAudio(nullptr);
    ASSERT_GE(shortAudio.Open(WinOf("short.mpg").c_str(), 4), 0);
    Extract(shortAudio, 0.0, kWhole, &error);
    EXPECT_EQ(error, "KV_X -19004");
    // A range that the audio covers is not short.
    Extract(shortAudio, 0.0, 1.0, &error);
    EXPECT_EQ(error, "ok");
}

} // namespace
