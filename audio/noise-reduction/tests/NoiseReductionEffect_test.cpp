// The noise-reduction effect as hosts drive it: identity through the loaded module, refused sample
// rates, parameter texts, learning, transport saves, programs, the reference signal through Ardour's
// Lua host as through ours, and its SNR gain judged against sox's noise reduction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/tests/AutomatedSession.h"
#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "audio/noise-reduction/tests/NoiseReductionHarness.h"
#include "audio/noise-reduction/tests/ReferenceSignal.h"
#include "base/StreamRest.h"
#include "outside/vst2/ArdourHosts.h"
#include "outside/vst2/TestHost.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using audio::CNoiseReductionEffect;

constexpr int kRate = audio::testing::kReferenceRate;

using audio::testing::EffectHarness;
using audio::testing::EffectTest;

// SNR of a 1 kHz sine in the signal over the seconds from..to (4 to 11 s): a least-squares fit of
// sine and cosine, so the delay does not matter. Also answers the fitted amplitude.
double sineSnr(const std::vector<float>& y, double* amplitude = nullptr, size_t fromSecond = 4,
               size_t toSecond = 11) {
    const size_t from = fromSecond * kRate, to = toSecond * kRate;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t t = from; t < to; ++t) {
        const double p = 2 * std::numbers::pi * 1000.0 * static_cast<double>(t) / kRate;
        const double s = std::sin(p), c = std::cos(p);
        ss += s * s, cc += c * c, sc += s * c, ys += y[t] * s, yc += y[t] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double signal = 0, residual = 0;
    for (size_t t = from; t < to; ++t) {
        const double p = 2 * std::numbers::pi * 1000.0 * static_cast<double>(t) / kRate;
        const double fit = a * std::sin(p) + b * std::cos(p);
        signal += fit * fit;
        residual += (y[t] - fit) * (y[t] - fit);
    }
    if (amplitude != nullptr) *amplitude = std::hypot(a, b);
    return 10 * std::log10(signal / residual);
}

// Reads sox's 32-bit float mono output: the samples after the "data" chunk header.
std::vector<float> readWav(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes = streamrest::ReadRest(file);
    const std::string text(bytes.begin(), bytes.end());
    const size_t data = text.find("data");
    std::vector<float> s;
    if (data == std::string::npos) return s;
    for (size_t at = data + 8; at + 4 <= bytes.size(); at += 4) {
        float f;
        std::memcpy(&f, bytes.data() + at, 4);
        s.push_back(f);
    }
    return s;
}

TEST(SolvaneModule, AnswersTheHostWithItsIdentity) {
    vst2::TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_SOLVANE)) << host.error();
    const vst2::AEffect* e = host.effect();
    EXPECT_EQ(e->uniqueID, vst2::FourCC("QV71"));
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 1);
    EXPECT_EQ(e->numParams, 3);
    EXPECT_EQ(e->numPrograms, 5);
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), 8);
    EXPECT_EQ(host.text(vst2::effGetEffectName), "Quelmar");
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvelle GmbH");
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    EXPECT_EQ(e->initialDelay, 1024);
    EXPECT_EQ(host.text(vst2::effGetParamName, 0), "Floor");
    host.unload();

    vst2::TestVstHost old;
    old.script().version = 0;
    EXPECT_FALSE(old.load(PLUGIN_SOLVANE)) << "a host answering version 0 gets no effect";
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_THREAD_SANITIZER 1
#endif
#endif

TEST(SolvaneModule, ArdoursScannerReadsIt) {
    vst2::ArdourRun run;
    run.home = vst2::MakeTemporaryFolder();
    ASSERT_FALSE(run.home.empty());
#ifdef CORVANE_THREAD_SANITIZER
    // The scanner crashes with the ThreadSanitizer runtime preloaded: it reads the module's copy built
    // without sanitizers.
    const std::string module = SOLVANE_FOR_LUA;
#else
    run.preload = CORVANE_SANITIZER_RUNTIME;
    const std::string module = PLUGIN_SOLVANE;
#endif
    const std::string output = vst2::ScanWithArdour(module, run);
    std::filesystem::remove_all(run.home);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field :
         {"name=\"Quelmar\"", "creator=\"Orvelle GmbH\"", "category=\"Restoration\"", "n_inputs=\"1\"",
          "n_outputs=\"1\"", "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

// The reference signal as the Lua DSP source below makes it: a 1 kHz sine of 0.25 and Gaussian
// noise of 0.02 (Box-Muller of a hash of the sample position, so that every run of the session's
// transport over a range yields the same samples), in doubles and then as floats.
double PositionUniform(uint64_t k) {
    uint64_t h = (k * 2654435761u + 171u) & 0xFFFFFFFFu;
    h = ((h ^ (h >> 16)) * 0x45d9f3bu) & 0xFFFFFFFFu;
    h = ((h ^ (h >> 16)) * 0x45d9f3bu) & 0xFFFFFFFFu;
    h ^= h >> 16;
    return static_cast<double>(h + 1) / 4294967296.0;
}

std::vector<float> LuaReference(size_t samples) {
    std::vector<float> s(samples);
    for (size_t t = 0; t < samples; ++t) {
        const double z = std::sqrt(-2 * std::log(PositionUniform(2 * t))) *
                         std::cos(2 * std::numbers::pi * PositionUniform(2 * t + 1));
        s[t] = static_cast<float>(
            0.25 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(t) / kRate) + 0.02 * z);
    }
    return s;
}

constexpr char kLuaReference[] =
    R"lua(ardour { ["type"] = "dsp", name = "CorvaneReference", category = "Utility", license = "MIT",
  author = "Corvane", description = [[1 kHz sine of 0.25 and Gaussian noise of 0.02]] }
function dsp_ioconfig () return { { audio_in = -1, audio_out = -1 } } end
local rate = 48000
function dsp_init (r) rate = r end
local function uniform (k)
  local h = (k * 2654435761 + 171) & 0xFFFFFFFF
  h = ((h ~ (h >> 16)) * 0x45d9f3b) & 0xFFFFFFFF
  h = ((h ~ (h >> 16)) * 0x45d9f3b) & 0xFFFFFFFF
  h = h ~ (h >> 16)
  return (h + 1) / 4294967296.0
end
function dsp_run (ins, outs, n)
  local a = {}
  local t = Session:transport_sample ()
  for s = 1, n do
    local z = math.sqrt (-2 * math.log (uniform (2 * t))) * math.cos (2 * math.pi * uniform (2 * t + 1))
    a[s] = 0.25 * math.sin (2 * math.pi * 1000 * t / rate) + 0.02 * z
    t = t + 1
  end
  for c = 1, #outs do outs[c]:set_table (a, n) end
end
)lua";

constexpr int kLuaSeconds = 8;

// A session with a mono track, the reference source and the effect (floor -30 dB, offset 0 dB) on
// it, exported twice: with the effect ("wet"), then with it deactivated ("dry").
std::string LuaSession(const std::string& home) {
    const long samples = static_cast<long>(kLuaSeconds) * kRate;
    return vst2::LuaSessionStart(home) +
           R"lua(local source = ARDOUR.LuaAPI.new_luaproc (s, "CorvaneReference")
print ("source", source:isnil ())
track:add_processor_by_index (source, 0, nil, true)
local effect = ARDOUR.LuaAPI.new_plugin (s, "Quelmar", ARDOUR.PluginType.LXVST, "")
print ("effect", effect:isnil ())
track:add_processor_by_index (effect, 1, nil, true)
ARDOUR.LuaAPI.set_processor_param (effect, 0, 0.5)
ARDOUR.LuaAPI.set_processor_param (effect, 1, 0.5)
)lua" + vst2::LuaExport(home, "wet", samples) +
           "effect:deactivate ()\n" + vst2::LuaExport(home, "dry", samples) + "print (\"done\")\n";
}

// The first channel of an exported file as floats, through sox.
std::vector<float> ExportedChannel(const std::string& wav) {
    const std::string plain = wav + ".f32.wav";
    const std::string sox = "sox -q -V1 " + wav + " -e floating-point -b 32 " + plain + " remix 1";
    if (std::system(sox.c_str()) != 0) return {};
    return readWav(plain);
}

// Ardour's Lua interpreter plays the reference source through the module on a track and exports it
// with and without the effect; the SNR gain of its export matches that of the same samples through
// our test host.
TEST_F(EffectTest, ArdoursLuaHostGainsAsOurHostDoes) {
    std::string module;
    const vst2::ArdourRun ardour =
        vst2::MakeLuaHome(SOLVANE_FOR_LUA, "Solvane.so", "corvane_reference.lua", kLuaReference, &module);
    ASSERT_FALSE(ardour.home.empty());
    const std::filesystem::path home = ardour.home;
    std::ofstream(home / "session.lua") << LuaSession(ardour.home);

    const std::string scan = vst2::ScanWithArdour(module, ardour);
    const std::string output = vst2::RunArdourLua((home / "session.lua").string(), ardour, "done\n");
    const std::vector<float> wet = ExportedChannel((home / "out/wet.wav").string());
    const std::vector<float> dry = ExportedChannel((home / "out/dry.wav").string());
    std::filesystem::remove_all(home);
    ASSERT_NE(scan.find("Found Plugin"), std::string::npos) << scan;
    for (const char* line : {"source false", "effect false", "export wet true", "export dry true"})
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    const size_t samples = static_cast<size_t>(kLuaSeconds) * kRate;
    ASSERT_EQ(wet.size(), samples);
    ASSERT_EQ(dry.size(), samples);

    // The dry export is the reference as this program makes it, panned and at 16 bits.
    const std::vector<float> reference = LuaReference(samples);
    double cross = 0, power = 0;
    for (size_t t = 0; t < samples; ++t) cross += dry[t] * reference[t], power += reference[t] * reference[t];
    const double pan = cross / power;
    double worst = 0;
    for (size_t t = 0; t < samples; ++t) worst = std::max(worst, std::abs(dry[t] - pan * reference[t]));
    EXPECT_LT(worst, 2e-4) << "the dry export is not the reference (gain " << pan << ")";

    // The same samples through our test host, in the blocks of Ardour's Dummy backend. Ardour's
    // effect has run on the source's idle output before the export, ours has not: both are judged
    // once their noise estimates have settled (4 s on).
    make();
    prepareStrong(1024);
    const std::vector<float> ours = run(reference, 1024);
    const double ourGain =
        sineSnr(ours, nullptr, 4, kLuaSeconds) - sineSnr(reference, nullptr, 4, kLuaSeconds);
    const double ardourGain = sineSnr(wet, nullptr, 4, kLuaSeconds) - sineSnr(dry, nullptr, 4, kLuaSeconds);
    std::printf("SNR gain: our host %.2f dB, Ardour %.2f dB\n", ourGain, ardourGain);
    EXPECT_GT(ardourGain, 10.0);
    EXPECT_NEAR(ardourGain, ourGain, 0.5);
}

// A host plays what its buffers hold: at a refused rate the effect gives it the dry input.
TEST_F(EffectTest, RefusedRatesShowTheMessageAndGiveTheDryInput) {
    CNoiseReductionEffect* effect = make();
    for (float rate : {22050.0f, 0.0f, std::nanf(""), INFINITY, 1e9f}) {
        win32::ResetMessageBoxes();
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        EXPECT_FALSE(effect->isPrepared()) << rate;
        const auto boxes = win32::MessageBoxCalls();
        ASSERT_EQ(boxes.size(), 1u) << rate;
        EXPECT_EQ(boxes[0].text, "Sorry, incompatible sampling-frequency!");
        EXPECT_EQ(boxes[0].caption, "Quelmar");
        std::vector<float> in(512, 0.5f), out(512, 7.0f);
        float* i = in.data();
        float* o = out.data();
        host.processReplacing(&i, &o, 512);
        EXPECT_EQ(out, in);
    }
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    EXPECT_TRUE(effect->isPrepared());
    EXPECT_EQ(effect->getAeffect()->initialDelay, 1024);
}

TEST_F(EffectTest, ParameterTextsAndOneChannel) {
    CNoiseReductionEffect* effect = make();
    struct Case {
        int32_t index;
        float value;
        const char* text;
    };
    const Case cases[] = {{2, 0.7f, "on"}, {2, 0.5f, "off"}, {0, 0.5f, "-30.0"}, {1, 0.75f, "10.0"}};
    for (const Case& k : cases) {
        host.setParameter(k.index, k.value);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, k.index), k.text) << k.index << " " << k.value;
    }
    vst2::VstSpeakerArrangement in, out;
    in.numChannels = 2;
    out.numChannels = 2;
    EXPECT_EQ(host.dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(effect->channelsInUse(), 1);
    EXPECT_EQ(effect->dsp()->reducer().channelCount(), 1);
}

TEST_F(EffectTest, ParametersWaitWhileARecallRuns) {
    CNoiseReductionEffect* effect = make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(vst2::effMainsChanged, 0, 1);
    const std::vector<float> block(512, 0.1f);
    run(block, 512);
    const float before = effect->dsp()->reducer().floorGain();
    effect->parameterSet()->raiseRecallDepth();
    host.setParameter(audio::kFloorRecord, 0.0f); // -60 dB
    run(block, 512);
    EXPECT_EQ(effect->dsp()->reducer().floorGain(), before);
    effect->parameterSet()->lowerRecallDepth();
    run(block, 512);
    EXPECT_FLOAT_EQ(effect->dsp()->reducer().floorGain(), 1e-6f);
}

TEST_F(EffectTest, LearningCountsOnlyBlocksWithSignal) {
    CNoiseReductionEffect* effect = make();
    host.dispatch(vst2::effSetBlockSize, 0, 4800);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(vst2::effMainsChanged, 0, 1);
    run(std::vector<float>(10 * kRate), 4800);
    const std::vector<float> signal = audio::testing::ReferenceSignal(3.2);
    run(std::vector<float>(signal.begin(), signal.begin() + 2 * kRate), 4800);
    EXPECT_TRUE(effect->learning()) << "2 s of signal after silence: still the stored profile";
    run(std::vector<float>(signal.begin() + 2 * kRate, signal.end()), 4800);
    EXPECT_FALSE(effect->learning());
    // Resume and program recall start learning again; a resume in the host the base names keeps it.
    const std::vector<float> more(signal.begin(), signal.begin() + 3 * kRate + 4800);
    host.script().product = "WaveLab 6";
    host.dispatch(vst2::effMainsChanged, 0, 0);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    EXPECT_FALSE(effect->learning());
    host.script().product = "Corvane Test Host";
    host.dispatch(vst2::effMainsChanged, 0, 0);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    EXPECT_TRUE(effect->learning());
    run(more, 4800);
    EXPECT_FALSE(effect->learning());
    host.dispatch(vst2::effSetProgram, 0, 2);
    EXPECT_TRUE(effect->learning());
}

TEST_F(EffectTest, TransportStopsSaveTheStateOncePerStop) {
    CNoiseReductionEffect* effect = make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(vst2::effMainsChanged, 0, 1);
    audio::CParameterSet* parameters = effect->parameterSet();
    const std::vector<float> signal = audio::testing::ReferenceSignal(0.5);
    auto tag = [parameters] {
        std::vector<uint8_t> record(18616);
        parameters->getBlob(audio::kStateRecord, record.data(), 18616, 0);
        return std::vector<uint8_t>(record.end() - 4, record.end());
    };
    const std::vector<uint8_t> tagged{222, 0, 0, 0}, empty(4);
    const std::vector<uint8_t> zeros(18616);
    int saves = 0;
    for (int round = 0; round < 2; ++round) {
        host.script().timeInfo.flags = vst2::kVstTransportPlaying;
        run(signal, 1024);
        EXPECT_EQ(tag(), empty);
        host.script().timeInfo.flags = 0;
        run(std::vector<float>(signal.begin(), signal.begin() + 1024), 1024);
        saves += tag() == tagged;
        parameters->setBlob(audio::kStateRecord, zeros.data(), 18616, 0);
        run(std::vector<float>(signal.begin(), signal.begin() + 4096), 1024);
        EXPECT_EQ(tag(), empty) << "staying stopped saves nothing more";
    }
    EXPECT_EQ(saves, 2);
}

TEST_F(EffectTest, FactoryProgramsSetTheParameters) {
    make();
    struct Case {
        int32_t program;
        const char* name;
        const char* floor;
        const char* offset;
    };
    for (const Case& k : {Case{0, "Gentle", "-12.0", "0.0"}, Case{3, "Deep", "-45.0", "3.0"},
                          Case{4, "Hiss", "-24.0", "-3.0"}}) {
        host.dispatch(vst2::effSetProgram, 0, k.program);
        EXPECT_EQ(host.text(vst2::effGetProgramName), k.name);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, 0), k.floor) << k.name;
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, 1), k.offset) << k.name;
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, 2), "off") << k.name;
    }
}

TEST_F(EffectTest, StoredProgramsCarryTheStateWordSwapped) {
    CNoiseReductionEffect* effect = make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(vst2::effMainsChanged, 0, 1);
    run(audio::testing::ReferenceSignal(1.0), 1024);
    // Switching programs stores the current one (saving the state) and recalls the next.
    host.dispatch(vst2::effSetProgram, 0, 1);
    EXPECT_TRUE(effect->learning());
    host.dispatch(vst2::effSetProgram, 0, 0);
    void* chunk = nullptr;
    const auto size = host.dispatch(vst2::effGetChunk, 1, 0, &chunk);
    ASSERT_GT(size, 18616);
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    const std::vector<uint8_t> swappedTag{0, 0, 0, 222};
    bool found = false;
    for (intptr_t at = 0; at + 4 <= size && !found; ++at)
        found = std::equal(swappedTag.begin(), swappedTag.end(), bytes + at) && at >= 18612;
    EXPECT_TRUE(found) << "the tag 222 travels big-endian in the chunk";
}

TEST(SolvaneBlocks, HostBlockSizesAgreeUntilLearningEnds) {
    const std::vector<float> in = audio::testing::ReferenceSignal(2.5);
    std::mt19937 generator(171);
    std::uniform_int_distribution<int> length(1, 4096);
    std::vector<std::vector<float>> outputs;
    for (int block : {4096, 64, 1, -1}) {
        EffectHarness run;
        run.make();
        // The largest block announced first: the DSP is built for the longest call.
        run.host.dispatch(vst2::effSetBlockSize, 0, 4096);
        run.host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        run.host.dispatch(vst2::effMainsChanged, 0, 1);
        std::vector<float> out(in.size());
        for (size_t done = 0; done < in.size();) {
            const auto n = static_cast<int32_t>(std::min<size_t>(
                static_cast<size_t>(block > 0 ? block : length(generator)), in.size() - done));
            float* i = const_cast<float*>(in.data()) + done;
            float* o = out.data() + done;
            run.host.processReplacing(&i, &o, n);
            done += static_cast<size_t>(n);
        }
        outputs.push_back(out);
    }
    for (size_t k = 1; k < outputs.size(); ++k) EXPECT_EQ(outputs[k], outputs[0]) << k;
}

TEST_F(EffectTest, DamagedProgramsAndEmptyBlocksNeverReachTheOutput) {
    CNoiseReductionEffect* effect = make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(vst2::effMainsChanged, 0, 1);
    run(audio::testing::ReferenceSignal(1.0), 1024);
    host.dispatch(vst2::effSetProgram, 0, 1);
    host.dispatch(vst2::effSetProgram, 0, 0);
    void* chunk = nullptr;
    const auto size = host.dispatch(vst2::effGetChunk, 1, 0, &chunk);
    std::vector<uint8_t> program(static_cast<const uint8_t*>(chunk),
                                 static_cast<const uint8_t*>(chunk) + size);
    // The state's tag, big-endian in the chunk, ends the record; a NaN goes into its smoothed gains.
    const std::vector<uint8_t> swappedTag{0, 0, 0, 222};
    auto tag = std::search(program.begin(), program.end(), swappedTag.begin(), swappedTag.end());
    ASSERT_NE(tag, program.end());
    const auto record = static_cast<size_t>(tag - program.begin()) - 18612;
    const uint8_t nanBigEndian[] = {0x7f, 0xc0, 0, 0};
    std::memcpy(program.data() + record + 15360 + 40, nanBigEndian, 4);
    host.dispatch(vst2::effSetChunk, 1, static_cast<intptr_t>(program.size()), program.data());
    EXPECT_TRUE(effect->learning());
    // A chunk of the wrong size, and blocks of no frames.
    std::vector<uint8_t> wrong(100, 0xAB);
    host.dispatch(vst2::effSetChunk, 1, static_cast<intptr_t>(wrong.size()), wrong.data());
    host.dispatch(vst2::effSetChunk, 0, static_cast<intptr_t>(wrong.size()), wrong.data());
    float* none = nullptr;
    host.processReplacing(&none, &none, 0);
    for (float x : run(audio::testing::ReferenceSignal(4.0), 1024)) ASSERT_TRUE(std::isfinite(x));
}

// A preset chunk whose state record keeps its tag but whose every value is +-3.4e38 is no record the
// processing made: the reducer keeps its state (the record taken back is the one before), and the output
// stays within the input's level instead of reaching 1e37 or no number.
TEST_F(EffectTest, AStateRecordOutOfRangeInAChunkChangesNothing) {
    make();
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(vst2::effMainsChanged, 0, 1);
    run(audio::testing::ReferenceSignal(1.0), 1024);
    void* data = nullptr;
    const auto size = host.dispatch(vst2::effGetChunk, 1, 0, &data);
    const std::vector<uint8_t> before(static_cast<const uint8_t*>(data),
                                      static_cast<const uint8_t*>(data) + size);
    // The record follows the three host parameters; its tag is its last word.
    constexpr size_t kRecord = 12;
    ASSERT_EQ(std::vector<uint8_t>(before.begin() + kRecord + 18612, before.begin() + kRecord + 18616),
              (std::vector<uint8_t>{0, 0, 0, 222}));
    std::vector<uint8_t> hostile = before;
    for (size_t at = 0; at < 18600; at += 4) {
        const uint8_t word[] = {static_cast<uint8_t>(at % 8 == 0 ? 0x7F : 0xFF), 0x7F, 0xFF, 0xFF};
        std::memcpy(hostile.data() + kRecord + at, word, 4);
    }
    host.dispatch(vst2::effSetChunk, 1, static_cast<intptr_t>(hostile.size()), hostile.data());
    data = nullptr;
    host.dispatch(vst2::effGetChunk, 1, 0, &data);
    const auto* after = static_cast<const uint8_t*>(data);
    EXPECT_TRUE(std::equal(before.begin() + kRecord, before.begin() + kRecord + 18616, after + kRecord))
        << "the state record taken back is the one before";
    const std::vector<float> in = audio::testing::ReferenceSignal(2.0);
    float inPeak = 0, outPeak = 0;
    for (const float x : in) inPeak = std::max(inPeak, std::fabs(x));
    for (const float y : run(in, 1024)) {
        ASSERT_TRUE(std::isfinite(y));
        outPeak = std::max(outPeak, std::fabs(y));
    }
    EXPECT_LE(outPeak, 2 * inPeak);
}

TEST_F(EffectTest, ReferenceSignalGainsAtLeastAsMuchAsSox) {
    make();
    prepareStrong(4096);
    const std::vector<float> in = audio::testing::ReferenceSignal(12);
    double inputAmplitude = 0, outputAmplitude = 0;
    const double before = sineSnr(in, &inputAmplitude);
    const double gain = sineSnr(run(in, 4096), &outputAmplitude) - before;
    EXPECT_NEAR(before, 18.9, 0.3);
    EXPECT_NEAR(20 * std::log10(outputAmplitude / inputAmplitude), 0.0, 0.5) << "the sine keeps its level";

    // sox with a profile from 2 s of the same noise at 0.21.
    const auto folder = std::filesystem::temp_directory_path() / ("solvane-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    audio::testing::WriteFloatWav(folder / "in.wav", in);
    audio::testing::WriteFloatWav(folder / "noise.wav", audio::testing::ReferenceSignal(2, 0.0f, 0.02f, 99));
    const std::string sox = "sox -q -V1 " + (folder / "noise.wav").string() + " -n noiseprof " +
                            (folder / "prof").string() + " && sox -q -V1 " + (folder / "in.wav").string() +
                            " -e floating-point -b 32 " + (folder / "sox.wav").string() + " noisered " +
                            (folder / "prof").string() + " 0.21";
    ASSERT_EQ(std::system(sox.c_str()), 0) << "sox must be installed";
    const std::vector<float> soxOut = readWav(folder / "sox.wav");
    std::filesystem::remove_all(folder);
    ASSERT_GE(soxOut.size(), size_t{11} * kRate);
    const double soxGain = sineSnr(soxOut) - before;
    std::printf("SNR gain: effect %.1f dB, sox noisered %.1f dB\n", gain, soxGain);
    EXPECT_GT(soxGain, 7.0);
    EXPECT_GE(gain, soxGain);
}

// Every one of the 3 parameters automated for ten seconds in Ardour: a clean export, and memory that
// stays put.
TEST(SolvaneArdour, EveryParameterAutomatedForTenSecondsExportsCleanly) {
    audio::testing::ExpectAutomatedSessionClean(SOLVANE_FOR_LUA, "Solvane.so", "Quelmar", 3);
}

} // namespace
