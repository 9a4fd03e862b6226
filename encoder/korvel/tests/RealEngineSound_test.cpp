// End-to-end exports over the real engine with the system preset "DVD" (the MPEG video codec, MPEG
// audio) in both television standards, at the host's 48 and 44.1 kHz and from stereo and 5.1
// timelines, through Korvel's code in this program and through the deliverable the test host loads:
// each disc builds with sound it carries and the host's pictures frame by frame, as libdvdread,
// libdvdnav, a strict decode, the tones of the host's channels and its numbered frames show.
#include "encoder/korvel/tests/RealEngineFixture.h"

#include <cstdlib>
#include <numeric>

namespace korvel_test::real_engine {
namespace {

struct SoundCase {
    bool pal;
    int32_t sampleRate; // the host's
    int32_t layout;     // the host's channel layout: 2 stereo, 3 5.1
};

std::string CaseName(const ::testing::TestParamInfo<SoundCase>& info) {
    return std::string(info.param.pal ? "Pal" : "Ntsc") + std::to_string(info.param.sampleRate) +
           (info.param.layout == 3 ? "FiveOne" : "Stereo");
}

// The system preset "DVD": the MPEG video codec's DVD settings (video type DVD, the television
// standard, constant rate, one pass) and MPEG audio at the codec's own rate.
Tondrel::Preset SystemDvdPreset(bool pal) {
    return CodecPreset("DVD", pal, Tondrel::kAudioCodecMpeg);
}

// The frequency of one channel of interleaved 16-bit stereo, from its zero crossings after the first
// tenth of a second; 0 without samples.
double ToneFrequency(const std::string& samples, int channel, double sampleRate) {
    const size_t frames = samples.size() / 4;
    const size_t first = size_t(sampleRate / 10);
    if (frames <= first + 1) return 0;
    const auto at = [&samples, channel](size_t frame) {
        const size_t i = frame * 4 + size_t(channel) * 2;
        return int16_t(uint16_t(uint8_t(samples[i])) | uint16_t(uint8_t(samples[i + 1])) << 8);
    };
    size_t crossings = 0;
    size_t firstCrossing = 0;
    size_t lastCrossing = 0;
    for (size_t f = first + 1; f < frames; ++f) {
        if ((at(f - 1) < 0) != (at(f) < 0)) {
            if (crossings == 0) firstCrossing = f;
            lastCrossing = f;
            ++crossings;
        }
    }
    if (crossings < 3) return 0;
    return double(crossings - 1) / 2.0 / (double(lastCrossing - firstCrossing) / sampleRate);
}

// The strip of the host's pictures the disc's are judged by: columns 0 to 255 of rows 16 to 47. The
// test pattern's blue is x + 4 x frame (modulo 256) in every row, so the strip holds the one column where
// it wraps, which moves 4 columns left from one frame to the next and comes back every 64 frames.
constexpr int32_t kStripWidth = 256;
constexpr int32_t kStripTop = 16;
constexpr int32_t kStripHeight = 32;

// The host's frame each decoded picture (a strip of B, G, R rows) shows: of the frames within 31 of its
// own place, the one whose blue its column means match best up to a constant (the encoder's colour
// rounding moves a picture's level by a few steps, as much as a frame's step, but not where the
// pattern wraps).
std::vector<int32_t> FramesShown(const std::string& strips, int32_t frames) {
    constexpr size_t kBytes = size_t(kStripWidth) * kStripHeight * 3;
    std::vector<int32_t> shown;
    for (size_t at = 0; at + kBytes <= strips.size(); at += kBytes) {
        const auto* picture = reinterpret_cast<const uint8_t*>(strips.data()) + at;
        double columns[kStripWidth] = {};
        for (int32_t y = 0; y < kStripHeight; ++y)
            for (int32_t x = 0; x < kStripWidth; ++x)
                columns[x] += picture[(size_t(y) * kStripWidth + size_t(x)) * 3] / double(kStripHeight);
        const auto place = int32_t(shown.size());
        int32_t best = -1;
        double bestSpread = 0;
        for (int32_t f = std::max(0, place - 31); f < std::min(frames, place + 32); ++f) {
            double residual[kStripWidth];
            double mean = 0;
            for (int32_t x = 0; x < kStripWidth; ++x) {
                uint8_t bgra[4];
                host::TestPixel(f, x, kStripTop, bgra);
                residual[x] = columns[x] - bgra[0];
                mean += residual[x] / kStripWidth;
            }
            double spread = 0;
            for (const double r : residual) spread += (r - mean) * (r - mean);
            if (best < 0 || spread < bestSpread) {
                bestSpread = spread;
                best = f;
            }
        }
        shown.push_back(best);
    }
    return shown;
}

class SystemPresetSound : public RealEngineTest, public ::testing::WithParamInterface<SoundCase> {
protected:
    // The disc of the case as the user gets it: 48 kHz stereo sound the disc carries (on PAL the
    // preset's MPEG sound, on NTSC linear PCM), whole navigation, a VOB a strict decode takes, the host's
    // 125 frames one after the other, and the tones of the host's channels.
    void ExpectTheDiscWithItsTones(const SoundCase& c);
};

void SystemPresetSound::ExpectTheDiscWithItsTones(const SoundCase& c) {
    ExpectVideoStandard(Image(1), c.pal ? "PAL" : "NTSC", c.pal ? "576" : "480", c.pal ? "25.00" : "29.97");
    // The title set's one sound track as libdvdread reads it: 48 kHz stereo; on PAL the preset's MPEG
    // sound, on NTSC (which carries no MPEG sound) 16-bit linear PCM.
    videots::Reader reader(Image(1));
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    const videots::Reader::Ifo titleSet = reader.Open(1);
    ASSERT_NE(titleSet, nullptr) << reader.log;
    const vtsi_mat_t& table = *titleSet->vtsi_mat;
    ASSERT_EQ(table.nr_of_vts_audio_streams, 1);
    const audio_attr_t attributes = table.vts_audio_attr[0];
    EXPECT_EQ(unsigned(attributes.audio_format), c.pal ? 2u : 4u); // MPEG-1, LPCM
    EXPECT_EQ(unsigned(attributes.quantization), 0u);              // LPCM: 16 bits
    EXPECT_EQ(unsigned(attributes.sample_frequency), 0u);          // 48 kHz
    EXPECT_EQ(unsigned(attributes.channels) + 1, 2u);
    // libdvdread and libdvdnav find the disc's navigation whole.
    ExpectNavigation(Image(1));

    // A strict decode of the title's VOB, a strip of each picture as it comes and its sound as 16-bit
    // stereo at 48 kHz in the same run; the host's channels are tones of 440 Hz and 880 Hz.
    const fs::path files = root_ / "Recorder" / "files";
    ASSERT_EQ(
        RunCommand("7z x -y -o'" + files.string() + "' '" + Image(1).string() + "' >/dev/null 2>&1").second,
        0);
    const fs::path vob = files / "VIDEO_TS" / "VTS_01_1.VOB";
    const fs::path sound = root_ / "sound.raw";
    const fs::path pictures = root_ / "pictures.raw";
    const std::string strip =
        std::to_string(kStripWidth) + ":" + std::to_string(kStripHeight) + ":0:" + std::to_string(kStripTop);
    const auto [errors, status] =
        RunCommand("ffmpeg -nostdin -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" +
                   vob.string() + "' -map 0:v:0 -vf crop=" + strip +
                   " -fps_mode passthrough -f rawvideo -pix_fmt bgr24 '" + pictures.string() +
                   "' -map 0:a:0 -f s16le -ar 48000 -ac 2 '" + sound.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    // The disc's pictures are the host's 125 frames, one after the other.
    std::ifstream picturesIn(pictures, std::ios::binary);
    const std::vector<int32_t> shown = FramesShown(
        std::string((std::istreambuf_iterator<char>(picturesIn)), std::istreambuf_iterator<char>()), 125);
    std::vector<int32_t> frames(125);
    std::iota(frames.begin(), frames.end(), 0);
    EXPECT_EQ(shown, frames);
    std::ifstream in(sound, std::ios::binary);
    const std::string samples((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NEAR(double(samples.size()) / 4 / 48000, 125 / (c.pal ? 25.0 : 29.97), 0.1);
    EXPECT_NEAR(ToneFrequency(samples, 0, 48000), 440.0, 440.0 * 0.01);
    EXPECT_NEAR(ToneFrequency(samples, 1, 48000), 880.0, 880.0 * 0.01);
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

TEST_P(SystemPresetSound, TheDiscBuildsWithSoundItCarriesAndTheTonesOfTheTimeline) {
    const SoundCase c = GetParam();
    UseTheMpegVideoCodec();
    if (c.pal)
        MakeTimeline(576, 25, 1, c.sampleRate);
    else
        MakeTimeline(480, 30000, 1001, c.sampleRate);
    host::SetOutputU32(host_->Compile().output, korvel::kOutChannelLayout, uint32_t(c.layout));
    ChooseInOwnDialog(SystemDvdPreset(c.pal), {});
    Export();
    if (HasFailure()) return;
    ExpectTheDiscWithItsTones(c);
}

// The same export on the road of a host: the test host loads Korvel.prm from the application's
// plug-ins folder and drives its selectors over its own suites; the user picks the system preset
// "DVD" and the simulated recorder in Korvel's dialog and burns.
class DeliverableSystemPresetSound : public SystemPresetSound {};

TEST_P(DeliverableSystemPresetSound, TheDiscBuildsWithSoundItCarriesAndTheTonesOfTheTimeline) {
    const SoundCase c = GetParam();
    UseTheMpegVideoCodec();
    ChooseInOwnDialog(SystemDvdPreset(c.pal), {});
    const std::string shown = c.pal ? ExportThroughTheDeliverable(576, 25, 1, c.sampleRate, c.layout)
                                    : ExportThroughTheDeliverable(480, 30000, 1001, c.sampleRate, c.layout);
    ASSERT_EQ(shown, "");
    ASSERT_FALSE(HasFailure());
    ExpectTheDiscWithItsTones(c);
}

INSTANTIATE_TEST_SUITE_P(RealEngine, SystemPresetSound,
                         ::testing::Values(SoundCase{false, 48000, 2}, SoundCase{false, 44100, 2},
                                           SoundCase{false, 48000, 3}, SoundCase{false, 44100, 3},
                                           SoundCase{true, 48000, 2}, SoundCase{true, 44100, 2},
                                           SoundCase{true, 48000, 3}, SoundCase{true, 44100, 3}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(RealEngine, DeliverableSystemPresetSound,
                         ::testing::Values(SoundCase{false, 48000, 2}, SoundCase{true, 48000, 2},
                                           SoundCase{false, 44100, 3}),
                         CaseName);

} // namespace
} // namespace korvel_test::real_engine
