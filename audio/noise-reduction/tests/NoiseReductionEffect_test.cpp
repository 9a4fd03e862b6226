// The noise-reduction effect as hosts drive it: identity through the loaded module, refused sample
// rates, parameter texts, learning, transport saves, programs, and the reference signal's SNR gain
// judged against sox's noise reduction.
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
#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "audio/noise-reduction/tests/ReferenceSignal.h"
#include "outside/vst2/ArdourHosts.h"
#include "outside/vst2/TestHost.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using audio::CNoiseReductionEffect;

constexpr int kRate = audio::testing::kReferenceRate;

// An effect made in this program and driven through the test host as a loaded one.
struct EffectHarness {
    CNoiseReductionEffect* make() {
        auto* created = new CNoiseReductionEffect(&vst2::TestVstHost::Callback);
        host.attach(created->getAeffect());
        created->initialise();
        return created;
    }
    // Runs the mono signal through processReplacing in blocks of the given size.
    std::vector<float> run(const std::vector<float>& in, int block) {
        std::vector<float> out(in.size());
        for (size_t done = 0; done < in.size(); done += static_cast<size_t>(block)) {
            const auto n =
                static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), in.size() - done));
            float* i = const_cast<float*>(in.data()) + done;
            float* o = out.data() + done;
            host.processReplacing(&i, &o, n);
        }
        return out;
    }
    vst2::TestVstHost host;
};

struct EffectTest : ::testing::Test, EffectHarness {};

// SNR of a 1 kHz sine in the signal over 4 to 11 s: a least-squares fit of sine and cosine, so the
// delay does not matter. Also answers the fitted amplitude.
double sineSnr(const std::vector<float>& y, double* amplitude = nullptr) {
    const size_t from = 4 * kRate, to = 11 * kRate;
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
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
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

TEST(SolvaneModule, ArdoursScannerReadsIt) {
    vst2::ArdourRun run;
    run.home = vst2::MakeTemporaryFolder();
    ASSERT_FALSE(run.home.empty());
    run.preload = CORVANE_SANITIZER_RUNTIME;
    const std::string output = vst2::ScanWithArdour(PLUGIN_SOLVANE, run);
    std::filesystem::remove_all(run.home);
    EXPECT_NE(output.find("Found Plugin"), std::string::npos) << output;
    for (const char* field :
         {"name=\"Quelmar\"", "creator=\"Orvelle GmbH\"", "category=\"Restoration\"", "n_inputs=\"1\"",
          "n_outputs=\"1\"", "can_process_replace=\"1\"", "has_editor=\"1\""})
        EXPECT_NE(output.find(field), std::string::npos) << field << "\n" << output;
}

TEST_F(EffectTest, RefusedRatesShowTheMessageAndLeaveTheOutputs) {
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
        EXPECT_EQ(out, std::vector<float>(512, 7.0f));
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
        // The largest block first: a growing block would prepare again and restart the DSP.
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

TEST_F(EffectTest, ReferenceSignalGainsAtLeastAsMuchAsSox) {
    make();
    host.dispatch(vst2::effSetBlockSize, 0, 4096);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    host.dispatch(vst2::effMainsChanged, 0, 1);
    host.setParameter(audio::kFloorRecord, 0.5f);  // -30 dB
    host.setParameter(audio::kOffsetRecord, 0.5f); // 0 dB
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

} // namespace
