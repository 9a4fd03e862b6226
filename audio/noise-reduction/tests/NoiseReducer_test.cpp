// The spectral noise reducer: gain tables against an independent Bessel evaluation, cutoff bins,
// tracker alternation, silence, the unity floor, shared gains, the empty top band at 48 kHz, freeze,
// the state record, records out of the processing's ranges, and block-size independence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "audio/noise-reduction/NoiseReducer.h"

namespace {

using audio::CSpectralNoiseReducer;

// The seed fixes the samples, so a test sees the same noise on every run. Tests give each channel
// or feeding its own seed, which keeps the noises from being copies of one another.
std::vector<float> gaussian(int frames, float sigma, unsigned seed) {
    std::mt19937 generator(seed);
    std::normal_distribution<float> normal(0.0f, sigma);
    std::vector<float> s(static_cast<size_t>(frames));
    for (float& x : s) x = normal(generator);
    return s;
}

// Processes in place: afterwards the channels hold the output, not the input. Channel 0 sets the
// length, so the others must be at least as long, and call must be positive for the loop to
// advance. The last call takes what is left: 1000 frames in calls of 512 go as 512 and 488.
void feed(CSpectralNoiseReducer& reducer, std::vector<std::vector<float>>& channels, int call) {
    const int frames = static_cast<int>(channels[0].size());
    std::vector<float*> p(channels.size());
    for (int done = 0; done < frames; done += call) {
        const int n = std::min(call, frames - done);
        for (size_t c = 0; c < channels.size(); ++c) p[c] = channels[c].data() + done;
        reducer.process(p.data(), p.data(), n);
    }
}

// Takes the signal by value, so the caller's vector keeps the input for later comparison although
// feed overwrites its buffer. The reducer is not reset here; a second call continues the same
// stream.
std::vector<float> feedMono(CSpectralNoiseReducer& reducer, std::vector<float> s, int call = 512) {
    std::vector<std::vector<float>> channels{std::move(s)};
    feed(reducer, channels, call);
    return channels[0];
}

// The reducer as the effect builds it.
struct Reducer : CSpectralNoiseReducer {
    Reducer(int channels, int rate) : CSpectralNoiseReducer(channels, 1024, rate) { setReduction(0.5f); }
};

float floatAt(const std::vector<std::uint8_t>& record, int offset) {
    // Each byte is widened to 32 unsigned bits before its shift, since a plain byte would become a
    // signed int and a high one shifted by 24 would reach the sign bit. Bytes 0, 0, 128, 63 give
    // 0x3F800000, which is 1.0f.
    const std::uint32_t bits = static_cast<std::uint32_t>(record[static_cast<size_t>(offset)]) |
                               static_cast<std::uint32_t>(record[static_cast<size_t>(offset) + 1]) << 8 |
                               static_cast<std::uint32_t>(record[static_cast<size_t>(offset) + 2]) << 16 |
                               static_cast<std::uint32_t>(record[static_cast<size_t>(offset) + 3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The gain formula with the standard library's exact Bessel functions.
double exactGain(double a, double xi) {
    // The table's first axis holds a = gamma - 1, so one is added back here. With a = 0 and xi =
    // 1, gamma is 1 and v is 0.5.
    const double gamma = a + 1, v = xi / (1 + xi) * gamma;
    const double f =
        std::exp(-v / 2) * ((1 + v) * std::cyl_bessel_i(0.0, v / 2) + v * std::cyl_bessel_i(1.0, v / 2));
    // The root is the usual factor sqrt(pi) / 2 * sqrt(v) / gamma in another form, because v /
    // gamma^2 equals xi / ((1 + xi) * gamma).
    return f * std::sqrt(std::numbers::pi / 4 * xi / ((1 + xi) * gamma));
}

TEST(MmseGainTable, EntriesFollowTheFormulaAndLookupIsBilinear) {
    const Reducer reducer(1, 48000);
    // The four tables divide the a-priori SNR axis into decades that meet at their ends, while the
    // a axis is the same for all of them.
    const double ranges[4][2] = {{0.01, 0.1}, {0.1, 1}, {1, 10}, {10, 100}};
    for (int t = 0; t < 4; ++t) {
        const audio::CMmseGainTable& table = reducer.gainTable(t);
        // The step is (100 - 0.01) / 63, so index 63 lands on 100 and index 64 lies one step
        // beyond, at 0.01 + 64 * 1.587143 = 101.587. The extra row and column give a cell that
        // starts at index 63 its full four corners.
        EXPECT_NEAR(table.a(64), 101.587, 5e-4);
        EXPECT_DOUBLE_EQ(table.xi(0), ranges[t][0]);
        EXPECT_NEAR(table.xi(63), ranges[t][1], 1e-12);
        for (int i = 0; i < 65; ++i)
            for (int j = 0; j < 65; ++j)
                ASSERT_NEAR(table.at(i, j),
                            exactGain(0.01 + i * (100 - 0.01) / 63,
                                      ranges[t][0] + j * (ranges[t][1] - ranges[t][0]) / 63),
                            1e-4)
                    << t << " " << i << " " << j;
        // A grid point gives its entry, a cell's centre the mean of its corners.
        EXPECT_NEAR(table.lookup(static_cast<float>(table.a(10)), static_cast<float>(table.xi(20))),
                    table.at(10, 20), 1e-5);
        // Halfway along both axes each corner weighs a quarter. The positions are rounded to float
        // on the way in, hence a tolerance instead of equality.
        const float centre = table.lookup(static_cast<float>((table.a(10) + table.a(11)) / 2),
                                          static_cast<float>((table.xi(20) + table.xi(21)) / 2));
        EXPECT_NEAR(centre, (table.at(10, 20) + table.at(11, 20) + table.at(10, 21) + table.at(11, 21)) / 4,
                    1e-5);
    }
}

TEST(SpectralNoiseReducer, CutoffBinsFollowTheRate) {
    // The count does not simply scale with the rate: 32 kHz is expected to give the same 464 as
    // 44.1 kHz. With eight bands of 64 bins the top band starts at bin 448, so 464 reaches into it
    // and 427 does not.
    for (const auto& [rate, bins] : {std::pair{44100, 464}, std::pair{48000, 427}, std::pair{32000, 464}})
        EXPECT_EQ(Reducer(1, rate).cutoffBins(), bins) << rate;
}

TEST(SpectralNoiseReducer, HistogramsAndEstimateAlternateAcrossResets) {
    // Two channels: one frame per hop of 256.
    Reducer reducer(2, 48000);
    std::vector<std::vector<float>> hop{gaussian(256, 0.02f, 1), gaussian(256, 0.02f, 2)};
    feed(reducer, hop, 256);
    EXPECT_TRUE(reducer.alternation());
    float counted = 0;
    // The sum leaves out the end bins 0 and 127, so a count of 64 also shows that none of the
    // band's 64 values was pushed to an end of the histogram.
    for (int bin = 1; bin < 127; ++bin) counted += reducer.histogramCount(0, 1, bin);
    EXPECT_EQ(counted, 64.0f) << "the first frame fills the histograms";
    EXPECT_EQ(reducer.liveNoisePower(0, 10), 0.0f) << "and estimates nothing yet";
    reducer.reset();
    // If reset cleared the alternation, the next frame would fill the histograms again and the
    // estimate expected below would not come.
    EXPECT_TRUE(reducer.alternation()) << "the engine's reset keeps the alternation";
    // The buffers must be refilled, as feed has replaced the first hop's noise with the reducer's
    // output.
    hop = {gaussian(256, 0.02f, 3), gaussian(256, 0.02f, 4)};
    feed(reducer, hop, 256);
    EXPECT_FALSE(reducer.alternation());
    EXPECT_GT(reducer.liveNoisePower(0, 10), 0.0f);
}

TEST(SpectralNoiseReducer, DigitalSilenceAddsNothingAndShowsTheLevelFloor) {
    Reducer reducer(1, 44100);
    // Every band is walked at 44.1 kHz (cutoff 464): their reset counts go, and silence adds none.
    feedMono(reducer, std::vector<float>(44100));
    // The comparison is exact: neither a remainder of the reset counts nor a single count from the
    // silent frames may be left in any bin.
    for (int band = 0; band < 8; ++band)
        for (int bin = 0; bin < 128; ++bin)
            ASSERT_EQ(reducer.histogramCount(0, band, bin), 0.0f) << band << " " << bin;
    float spectrum[128];
    reducer.getSpectrum(spectrum);
    for (float level : spectrum) EXPECT_EQ(level, -140.0f);
}

TEST(SpectralNoiseReducer, UnityFloorPassesTheInputAfterTheLatency) {
    Reducer reducer(1, 48000);
    // A floor of 0 dB is a factor of 1, so no band can be turned down and only the transform path
    // and its delay remain.
    reducer.setFloor(0.0f);
    const std::vector<float> in = gaussian(48000, 0.02f, 7);
    const std::vector<float> out = feedMono(reducer, in, 1000);
    float worst = 0;
    // Output sample t belongs to input sample t - 1024. The first 1024 outputs have no input to
    // compare with, so the loop starts after them.
    for (size_t t = 1024; t < in.size(); ++t) worst = std::max(worst, std::fabs(out[t] - in[t - 1024]));
    EXPECT_LT(worst, 1e-5f);
}

TEST(SpectralNoiseReducer, TwoChannelsShareTheirBandGains) {
    Reducer reducer(2, 48000);
    // The second channel's noise is five times the first's, about 14 dB louder, so gains worked
    // out per channel would come out different.
    std::vector<std::vector<float>> in{gaussian(24000, 0.02f, 8), gaussian(24000, 0.1f, 9)};
    feed(reducer, in, 512);
    int differing = 0;
    for (int b = 0; b < 128; ++b) {
        EXPECT_EQ(reducer.currentGain(0, b), reducer.currentGain(1, b)) << b;
        // Counts the bands whose gain is not 1. Without this count, a reducer that left every gain
        // at 1 would pass the equality above.
        differing += reducer.currentGain(0, b) != 1.0f;
    }
    EXPECT_GT(differing, 0) << "the gains are at work";
}

TEST(SpectralNoiseReducer, EmptyTopBandAt48kHzSettlesOnBin123AndIsCapped) {
    Reducer reducer(1, 48000);
    feedMono(reducer, gaussian(96000, 0.02f, 10));
    // The histogram runs from -120 dB in 127 steps of 100 / 127 dB, so bin 123 is at -120 + 96.85
    // = -23.15 dB. Band levels are kept as a tenth of that, the base-10 logarithm of the power.
    // The sum is done in double and rounded once, as the next line compares exactly.
    const float bin123 = static_cast<float>((-120.0 + 123 * 100.0 / 127) / 10);
    EXPECT_EQ(reducer.bandLevel(0, 7), bin123);
    EXPECT_NEAR(10 * bin123, -23.15f, 0.01f);
    float mean = 0, robust = 0;
    for (int h = 0; h < 8; ++h) mean += reducer.bandLevel(0, h) / 8;
    // Each level is capped at the plain mean before averaging again, which limits the pull of one
    // high band. Seven bands at -6 and one at -2.3 have a mean of -5.54; with the last capped
    // there, the result is -5.94.
    for (int h = 0; h < 8; ++h) robust += std::min(reducer.bandLevel(0, h), mean) / 8;
    EXPECT_LT(robust, bin123);
    EXPECT_FLOAT_EQ(reducer.noiseLevel(), 10 * robust);
    // The last 16 of the 128 noise powers belong to histogram band 7. They must follow the capped
    // mean and not that band's own, much higher level.
    for (int b = 112; b < 128; ++b)
        EXPECT_FLOAT_EQ(reducer.liveNoisePower(0, b), std::pow(10.0f, robust)) << b;
}

TEST(SpectralNoiseReducer, FreezeHoldsTheDerivedNoiseWhileLiveLevelsMove) {
    Reducer reducer(1, 48000);
    feedMono(reducer, gaussian(96000, 0.02f, 11));
    reducer.setFreeze(true);
    std::vector<float> levels(8), noise(128), profile(8);
    for (int h = 0; h < 8; ++h) {
        levels[static_cast<size_t>(h)] = reducer.bandLevel(0, h);
        // Freezing copies the live levels at once, before another sample is processed.
        EXPECT_EQ(reducer.frozenLevel(0, h), levels[static_cast<size_t>(h)]);
    }
    reducer.getNoiseProfile(profile.data());
    feedMono(reducer, gaussian(1024, 0.2f, 12));
    // The powers are read only after 1024 further samples, so both sides of the later comparison
    // were derived while the freeze was on.
    for (int b = 0; b < 128; ++b) noise[static_cast<size_t>(b)] = reducer.liveNoisePower(0, b);
    // Ten times the noise for three seconds.
    feedMono(reducer, gaussian(144000, 0.2f, 13));
    // Ten times the amplitude is a hundred times the power, a rise of 2 in these logarithmic
    // levels. The check asks for half of that, 10 dB.
    EXPECT_GT(reducer.bandLevel(0, 2), levels[2] + 1.0f) << "the live levels follow the louder noise";
    for (int b = 0; b < 128; ++b) EXPECT_EQ(reducer.liveNoisePower(0, b), noise[static_cast<size_t>(b)]) << b;
    std::vector<float> after(8);
    reducer.getNoiseProfile(after.data());
    EXPECT_EQ(after, profile);
}

TEST(SpectralNoiseReducer, StateRecordLayoutSaveAndRestore) {
    Reducer reducer(1, 48000);
    feedMono(reducer, gaussian(48000, 0.02f, 14));
    reducer.setFreeze(true);
    std::vector<std::uint8_t> record(18616);
    reducer.saveState(record.data());
    // The last 16 bytes are four little-endian words: 0, 1, 0 and the tag 222. The two middle
    // ones, at 18604 and 18608, are flags.
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 18600, record.end()),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 222, 0, 0, 0}));
    for (int b = 0; b < 128; ++b) {
        // Per-band tables hold six slots of 128 floats, 512 bytes each, so they start 3072 bytes
        // apart: 9216 is the noise power, 12288 the gain. From 18432 on, each value has one float
        // per slot, 24 bytes in all.
        ASSERT_EQ(floatAt(record, 9216 + 4 * b), reducer.liveNoisePower(0, b));
        ASSERT_EQ(reducer.storedNoisePower(0, b), reducer.liveNoisePower(0, b))
            << "saving stores the live power";
        ASSERT_EQ(floatAt(record, 9216 + 512 + 4 * b), 0.0f) << "slot 1 is unused";
        ASSERT_EQ(floatAt(record, 12288 + 4 * b), reducer.currentGain(0, b));
    }
    EXPECT_EQ(floatAt(record, 18576), reducer.noiseLevel());

    // Records that change nothing: a wrong tag, and (mended) a tagged record with a non-finite value.
    std::vector<std::uint8_t> wrongTag = record, damaged = record;
    // The noise powers are zeroed as well, because a record differing only in its tag would leave
    // the same state whether it was taken or refused.
    for (int b = 0; b < 128; ++b) std::memset(wrongTag.data() + 9216 + 4 * b, 0, 4);
    wrongTag[18612] = 221;
    const float nan = std::nanf("");
    // Byte 40 of a table is the float of band 10 in slot 0, here a smoothed gain.
    std::memcpy(damaged.data() + 15360 + 40, &nan, 4);
    for (const auto& bad : {wrongTag, damaged}) {
        reducer.restoreState(bad.data());
        std::vector<std::uint8_t> again(18616);
        reducer.saveState(again.data());
        // Comparing the whole saved record shows that nothing was taken over in part. It also
        // means the next bad record meets the same state as this one did.
        EXPECT_EQ(again, record);
    }
    // A restored record feeds both live and stored noise power.
    std::vector<std::uint8_t> edited = record;
    const float power = 3.5e-6f;
    for (int b = 0; b < 128; ++b) std::memcpy(edited.data() + 9216 + 4 * b, &power, 4);
    Reducer fresh(1, 48000);
    fresh.restoreState(edited.data());
    for (int b = 0; b < 128; ++b) {
        EXPECT_EQ(fresh.liveNoisePower(0, b), power);
        EXPECT_EQ(fresh.storedNoisePower(0, b), power);
    }
    // And the damaged record's NaN never reaches the output of a reducer that is offered it.
    Reducer offered(1, 48000);
    offered.restoreState(damaged.data());
    // Turning the stored profile on makes the processing draw on what a restore would have left
    // behind.
    offered.setUseStoredProfile(true);
    for (float x : feedMono(offered, gaussian(8192, 0.02f, 15))) ASSERT_TRUE(std::isfinite(x));
}

// A record that keeps its tag but holds a value the processing never leaves there is refused whole, as
// an untagged one is: the state stays as it was. The values at the ends of the ranges are taken.
TEST(SpectralNoiseReducer, RecordsOutOfTheProcessingsRangesChangeNothing) {
    Reducer reducer(1, 48000);
    feedMono(reducer, gaussian(48000, 0.02f, 21));
    std::vector<std::uint8_t> record(18616);
    reducer.saveState(record.data());
    const auto put = [](std::vector<std::uint8_t>& bytes, int offset, float value) {
        std::memcpy(bytes.data() + offset, &value, 4); // the record's words are little-endian, as here
    };
    // Just below the largest float and still finite, so a check for finite values alone would let
    // it pass.
    const float huge = 3.4e38f;
    struct Case {
        const char* what;
        int offset; // of slot 0's first value
        float value;
    };
    const Case refused[] = {
        {"posterior beyond the SNR limit", 0, 100.5f},
        {"posterior below 0", 0, -0.5f},
        {"a-priori SNR below its limit", 3072, 0.005f},
        {"a-priori SNR huge", 3072, huge},
        {"memory below 0", 6144, -1.0f},
        {"noise power huge", 9216, huge},
        {"noise power below 0", 9216, -huge},
        {"noise power at 0 dBFS", 9216, 1.0f},
        {"gain huge", 12288, huge},
        {"gain below 0", 12288, -0.1f},
        {"smoothed gain above 1", 15360, 1.5f},
        {"smoothed gain huge", 15360, huge},
        {"attack coefficient above 1", 18432, 2.0f},
        {"release coefficient huge", 18456, huge},
        {"attack time below 1 ms", 18480, 0.5f},
        {"attack time above 6 ms", 18480, 7.0f},
        {"release time below 5 ms", 18504, 4.0f},
        {"slow envelope below 0", 18528, -huge},
        {"fast envelope infinite", 18552, INFINITY},
        {"noise level above -19 dB", 18576, 0.0f},
        {"noise level huge", 18576, -huge},
    };
    for (const Case& c : refused) {
        std::vector<std::uint8_t> bad = record;
        // Below 18432 the offset moves on to band 10 of slot 0. The values above have a single
        // float per slot, and there 40 more bytes would hit another value: 18432 + 40 lies among
        // the release coefficients at 18456.
        put(bad, c.offset + (c.offset < 18432 ? 40 : 0), c.value);
        reducer.restoreState(bad.data());
        std::vector<std::uint8_t> again(18616);
        reducer.saveState(again.data());
        EXPECT_EQ(again, record) << c.what;
    }
    for (const int flag : {18604, 18608}) {
        std::vector<std::uint8_t> bad = record;
        // Setting the low byte turns the little-endian flag word into 2, where the processing
        // leaves 0 or 1.
        bad[static_cast<size_t>(flag)] = 2;
        reducer.restoreState(bad.data());
        std::vector<std::uint8_t> again(18616);
        reducer.saveState(again.data());
        EXPECT_EQ(again, record) << "flag at " << flag;
    }
    // Values at the ends of their ranges are what the processing can leave: taken.
    std::vector<std::uint8_t> edges = record;
    put(edges, 0, 100.0f);
    put(edges, 3072, 0.01f);
    // The memory, the release time and the slow envelope have a lower limit but take even this
    // huge value; the attack time, in contrast, ends at 6 ms.
    put(edges, 6144, huge);
    put(edges, 9216, 0.0f);
    put(edges, 15360, 1.0f);
    put(edges, 18480, 6.0f);
    put(edges, 18504, huge);
    put(edges, 18528, huge);
    put(edges, 18576, -120.0f);
    Reducer fresh(1, 48000);
    // One record carries all the edge values together, so a single one wrongly refused would keep
    // the whole record out.
    fresh.restoreState(edges.data());
    EXPECT_EQ(fresh.storedNoisePower(0, 0), 0.0f);
    EXPECT_EQ(fresh.noiseLevel(), -120.0f);
}

TEST(SpectralNoiseReducer, HostCallSizesGiveBitIdenticalOutput) {
    std::vector<float> in = gaussian(96000, 0.02f, 16);
    for (size_t t = 0; t < in.size(); ++t)
        in[t] += 0.25f * std::sin(2 * std::numbers::pi_v<float> * 1000 * t / 48000);
    Reducer reference(1, 48000);
    reference.setFloor(-30);
    // The reference gets the whole signal in one call. Any split must give the same bits, so frame
    // boundaries may depend only on the number of samples so far, never on where a host call ends.
    const std::vector<float> whole = feedMono(reference, in, 96000);
    std::mt19937 generator(171);
    std::uniform_int_distribution<int> length(1, 5000);
    // The -1 stands for a new random length from 1 to 5000 at every call; the fixed seed repeats
    // the same sequence on each run.
    for (int call : {1, 7, 4096, -1}) {
        Reducer reducer(1, 48000);
        reducer.setFloor(-30);
        std::vector<float> s = in;
        std::vector<float*> p(1);
        for (int done = 0; done < 96000;) {
            // The cap keeps the last call inside the buffer: calls of 4096 leave 1792 of the 96000
            // samples for the end.
            const int n = std::min(call > 0 ? call : length(generator), 96000 - done);
            p[0] = s.data() + done;
            reducer.process(p.data(), p.data(), n);
            done += n;
        }
        EXPECT_EQ(s, whole) << call;
    }
}

} // namespace
