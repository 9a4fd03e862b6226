// The equaliser effect as hosts drive it: the module's identity, the factory bank's bytes and
// programs, displays, the frequency limit below 40 kHz, one channel whatever the arrangement, the
// hand-over of parameters and response, the editor, and the response against sox's filters (program
// changes while the audio thread runs blocks are in EqualiserThreads_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "audio/equaliser/EqualiserBank.h"
#include "audio/equaliser/EqualiserEditor.h"
#include "audio/equaliser/EqualiserEffect.h"
#include "audio/equaliser/tests/EqualiserHarness.h"
#include "audio/equaliser/tests/FloatWav.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/tests/EditorWindow.h"
#include "outside/vst2/ArdourHosts.h"
#include "outside/vst2/TestHost.h"
#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Frame.h"

namespace {

using namespace audio;

// An expected row of the factory bank. The bank test compares these values with EXPECT_EQ, so each
// literal needs enough digits to round to the very float the bank stores; a shortened literal
// fails.
struct Program {
    const char* name;
    float values[kEqVstParameters];
};

// The ten factory programs: names and normalised values in parameter order.
const Program kPrograms[kEqPrograms] = {
    {"default",
     {0.5f,       1, 0.0151515f, 0.5f, 0,          1, 0.00900901f, 0.5f, 0.0909091f, 1, 0.0990991f, 0.5f,
      0.0909091f, 1, 0.249249f,  0.5f, 0.0909091f, 1, 0.49495f,    0.5f, 0}},
    {"master eq", {0.5f,     1, 0.020202f,  0.5f, 0,        1, 0.005005f, 0.5f, 0.59596f, 1, 0.0122122f, 0.5f,
                   0.59596f, 1, 0.0653153f, 0.5f, 0.59596f, 1, 0.407374f, 0.5f, 0}},
    {"bass enhance",
     {0.5f,       1, 0.0247475f, 0.7f,   0,         0, 0.00900901f, 0.5f, 0.0909091f, 0, 0.0990991f, 0.5f,
      0.0909091f, 1, 0.156807f,  0.575f, 0.480808f, 0, 0.49495f,    0.5f, 0}},
    {"dat de- preemphasis",
     {0.5f,      0, 0.0151515f, 0.5f,   0,         1, 0.00900901f, 0.5f,   0.191919f, 1, 0.0516517f, 0.5125f,
      0.191919f, 1, 0.247748f,  0.475f, 0.191919f, 1, 0.49495f,    0.295f, 0}},
    {"warm presence", {0.5f,      0,          0.0151515f, 0.5f,       0,        1,        0.00955956f,
                       0.6375f,   0.0820213f, 1,          0.0889389f, 0.6375f,  0.11134f, 1,
                       0.332933f, 0.6375f,    0.212121f,  0,          0.49495f, 0.5f,     0}},
    {"notch", {0.5f, 0, 0.0151515f, 0.5f,      0, 1, 0.049049f, 0,        0,    1, 0.049049f,
               0,    0, 1,          0.049049f, 0, 0, 0,         0.49495f, 0.5f, 0}},
    {"sweep maker",
     {0.5f,       0, 0.0151515f, 0.5f, 0,          0, 0.00900901f, 0.5f, 0.0909091f, 1, 0.11041f, 0.825f,
      0.0055436f, 0, 0.249249f,  0.5f, 0.0909091f, 0, 0.49495f,    0.5f, 0}},
    {"high enhance",
     {0.5f,       0, 0.0151515f, 0.5f, 0,          0, 0.00900901f, 0.5f,    0.0909091f, 0, 0.0990991f, 0.5f,
      0.0909091f, 0, 0.249249f,  0.5f, 0.0909091f, 1, 0.418737f,   0.7125f, 0}},
    {"1940\xB4s",
     {0.53f,    1, 0.111616f,  0.5f, 1,          1, 0.0104605f, 0,    0.0909091f, 1, 0.025976f, 0.855f,
      0.59596f, 1, 0.0842342f, 0,    0.0909091f, 1, 0.0936364f, 0.5f, 1}},
    {"loudness",
     {0.5f,       1, 0.0151515f, 0.59f,  0,        0, 0.00900901f, 0.5f, 0.0909091f, 0, 0.0990991f, 0.5f,
      0.0909091f, 1, 0.199199f,  0.575f, 0.79798f, 0, 0.49495f,    0.5f, 0}},
};

// 21 big-endian floats take 84 bytes and the name field 64, so a row is 148 bytes, its name starts
// at offset 84, and program k starts at k * 148.
constexpr int32_t kRow = kEqVstParameters * 4 + 64;

// Puts the bits together by shifts, so the result does not depend on the machine's byte order: 3F
// 00 00 00 becomes 0x3F000000, which is 0.5. The memcpy turns the bits into a float without an
// aliasing cast.
float BigEndianFloat(const uint8_t* p) {
    const uint32_t bits = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Takes two hex digits per byte, so "3F" gives 63. The loop looks at both digits before using
// them: an odd last digit is dropped, and nothing is read past the terminator. std::stoi throws if
// a pair does not start with a hex digit.
std::vector<uint8_t> DecodeHex(const char* text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(text + i, 2), nullptr, 16)));
    return bytes;
}

// Loads the built module, so the entry point is exercised as well as the effect class.
TEST(YarnelModule, AnswersTheHostWithItsIdentity) {
    vst2::TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_YARNEL)) << host.error();
    const vst2::AEffect* e = host.effect();
    // The four characters form one integer with the first in the top byte, 0x51563734. VST 2 hosts
    // recognise a plug-in by this number, so changing it detaches saved sessions from the effect.
    EXPECT_EQ(e->uniqueID, ('Q' << 24) | ('V' << 16) | ('7' << 8) | '4');
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 1);
    // The response is record 21 of the parameter set but no host parameter, so the host counts
    // indices 0 to 20.
    EXPECT_EQ(e->numParams, 21);
    EXPECT_EQ(e->numPrograms, 10);
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), 4);
    EXPECT_EQ(host.dispatch(vst2::effGetVstVersion), 2200);
    EXPECT_EQ(host.text(vst2::effGetEffectName), "EQ");
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvelle GmbH");
}

// The host speaks UTF-8: program 8's stored acute accent (the Windows byte 0xB4) reaches it as two
// bytes, through the current program's name and through the list of names the bank holds, and a
// name the host gives is kept as the store's Windows bytes.
TEST(YarnelModule, ProgramNamesReachTheHostAsUtf8) {
    vst2::TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_YARNEL)) << host.error();
    // Builds the expected text by treating a byte from 0x80 up as the code point of the same
    // number: 0xB4 gives 0xC0 | 2 = 0xC2, then 0x80 | 0x34 = 0xB4. That holds for Windows bytes
    // from 0xA0 up, which is enough for the factory names; 0x80 to 0x9F, such as the euro, would
    // need a table.
    const auto utf8 = [](const char* name) {
        std::string text;
        for (const char* c = name; *c != '\0'; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            if (byte < 0x80) {
                text += *c;
            } else {
                text += static_cast<char>(0xC0 | byte >> 6);
                text += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return text;
    };
    EXPECT_EQ(utf8(kPrograms[8].name), "1940\xC2\xB4s");
    for (int32_t k = 0; k < kEqPrograms; ++k) {
        // Asked before program k is selected, so from the second round on another program is
        // current and the answer has to come from the index. The same name is then read again as
        // the current program's.
        EXPECT_EQ(host.text(vst2::effGetProgramNameIndexed, k), utf8(kPrograms[k].name)) << k;
        host.dispatch(vst2::effSetProgram, 0, k);
        EXPECT_EQ(host.text(vst2::effGetProgramName), utf8(kPrograms[k].name)) << k;
    }
    char text[256] = "untouched";
    // The indices just past either end, 10 and -1, have no name, and the call reports that with 0.
    EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, kEqPrograms, 0, text), 0);
    EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, -1, 0, text), 0);
    char given[] = "Caf\xC3\xA9 \xC2\xB4 \xE2\x82\xAC \xE2\x88\x9E"; // e acute, acute, euro, infinity
    // The loop left program 9 selected, so that is the one renamed.
    host.dispatch(vst2::effSetProgramName, 0, 0, given);
    // The name comes back through the stored single bytes. The euro survives because code page
    // 1252 has it, at 0x80; infinity has no place there and stays a question mark.
    EXPECT_EQ(host.text(vst2::effGetProgramName), "Caf\xC3\xA9 \xC2\xB4 \xE2\x82\xAC ?");
    void* data = nullptr;
    // Index 1 asks for the current program alone and gives one row; index 0 asks for the whole
    // bank. The effect hands out a pointer to its own memory, so nothing is freed here.
    const auto size = host.dispatch(vst2::effGetChunk, 1, 0, &data);
    ASSERT_EQ(size, kRow);
    // The raw row, unlike the name the host reads, shows one byte per character: E9, B4 and 80,
    // right behind the 84 bytes of values.
    EXPECT_STREQ(static_cast<const char*>(data) + 84, "Caf\xE9 \xB4 \x80 ?");
}

TEST(EqualizerFactoryBank, DecodesToTenRowsOfTheTablesValues) {
    // Ten rows of 148 bytes at two digits a byte make 2960 characters. Both lengths are asserted
    // first because the loops below index the decoded bytes without further checks.
    ASSERT_EQ(std::strlen(kEqualizerFactoryBank), 2960u);
    const std::vector<uint8_t> bank = DecodeHex(kEqualizerFactoryBank);
    ASSERT_EQ(bank.size(), 10u * kRow);
    for (int32_t k = 0; k < kEqPrograms; ++k) {
        const uint8_t* row = bank.data() + k * kRow;
        for (int32_t i = 0; i < kEqVstParameters; ++i)
            EXPECT_EQ(BigEndianFloat(row + 4 * i), kPrograms[k].values[i]) << k << " " << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(row + 84), kPrograms[k].name) << k;
    }
    // The acute accent is the single code-page-1252 byte, not two bytes of UTF-8.
    EXPECT_EQ(bank[8 * kRow + 84 + 4], 0xB4);
    // "1940" fills name bytes 0 to 3, so the accent is byte 4 and the s must follow at byte 5. In
    // UTF-8 the s would have moved to byte 6.
    EXPECT_EQ(bank[8 * kRow + 84 + 5], 's');
}

TEST_F(EqualizerEffectTest, ProgramsLoadThroughSetChunkAndComeBackThroughGetChunk) {
    make();
    std::vector<uint8_t> bank = DecodeHex(kEqualizerFactoryBank);
    // Program 3 changed a little, loaded as a bank.
    bank[3 * kRow + 3] ^= 1;
    // Index 0 loads the data as a whole bank, with its size in bytes as the value argument; here 0
    // is the answer that means success.
    ASSERT_EQ(host.dispatch(vst2::effSetChunk, 0, static_cast<intptr_t>(bank.size()), bank.data()), 0);
    host.dispatch(vst2::effSetProgram, 0, 3);
    EXPECT_FLOAT_EQ(host.getParameter(0), BigEndianFloat(bank.data() + 3 * kRow));
    // Switching programs between loading and saving checks that the bank keeps the rows of
    // programs that are not current.
    host.dispatch(vst2::effSetProgram, 0, 0);
    void* data = nullptr;
    const auto size = static_cast<int32_t>(host.dispatch(vst2::effGetChunk, 0, 0, &data));
    ASSERT_EQ(size, 10 * kRow);
    const auto* out = static_cast<const uint8_t*>(data);
    // The values are compared with a tolerance, since they need not come back bit for bit; the
    // names must match exactly.
    for (int32_t k = 0; k < kEqPrograms; ++k) {
        for (int32_t i = 0; i < kEqVstParameters; ++i)
            EXPECT_NEAR(BigEndianFloat(out + k * kRow + 4 * i),
                        BigEndianFloat(bank.data() + k * kRow + 4 * i), 1e-6)
                << k << " " << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(out + k * kRow + 84), kPrograms[k].name);
    }
}

TEST_F(EqualizerEffectTest, DisplaysFollowTheParameterTable) {
    make();
    // Each case is a plain value, not a normalised one, with the text the host should read. A
    // switch at exactly 0.5 still reads off, frequencies are rounded and not cut (9999.6 gives
    // 10000), gains show one decimal and bandwidths two. Index 21, past the last host parameter,
    // also answers with two decimals.
    struct Display {
        int32_t index;
        float value;
        const char* text;
    };
    CParameterSet* p = effect->parameterSet();
    for (const Display d : {Display{1, 0.5f, "off"}, Display{1, 0.51f, "on"}, Display{4, 1, "on"},
                            Display{20, 0, "off"}, Display{0, 6, "6.0"}, Display{3, -12.5f, "-12.5"},
                            Display{2, 50, "50"}, Display{6, 1000.4f, "1000"}, Display{18, 9999.6f, "10000"},
                            Display{8, 1.5f, "1.50"}, Display{16, 0.25f, "0.25"}, Display{21, 2, "2.00"}}) {
        p->setValue(d.index, d.value);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, d.index), d.text) << d.index << " " << d.value;
    }
}

// The rate in hertz, then the parameter, the plain value sent and the plain value expected in the
// set. At 32 kHz the limit is 0.49 * 32000 = 15680, at 8 kHz it is 3920.
struct LimitCase {
    float rate;
    int32_t index;
    float asked, stored;
};

class FrequencyLimit : public ::testing::TestWithParam<LimitCase>, public Harness {};

// Below 40 kHz the mid and high frequencies stop at 0.49 of the rate; the low band is not limited.
TEST_P(FrequencyLimit, HoldsMidAndHighFrequencies) {
    const LimitCase& c = GetParam();
    make();
    // The rate has to be known before the frequency arrives, because the limit is worked out from
    // it.
    start(256, c.rate);
    setPlain(c.index, c.asked);
    // The tolerance is relative, about 0.16 Hz at 15680 Hz.
    EXPECT_NEAR(effect->parameterSet()->getValue(c.index), c.stored, c.stored * 1e-5f);
}

// Besides the limited cases, 15000 Hz at 32 kHz lies under the limit and must pass unchanged. From
// 44.1 kHz up the range's own end decides: 0.49 * 44100 is 21609, above the 20000 Hz a frequency
// can reach.
INSTANTIATE_TEST_SUITE_P(
    EqualizerEffect, FrequencyLimit,
    ::testing::Values(LimitCase{32000, 6, 20000, 15680}, LimitCase{32000, 10, 20000, 15680},
                      LimitCase{32000, 14, 16000, 15680}, LimitCase{32000, 18, 20000, 15680},
                      LimitCase{32000, 2, 2000, 2000}, LimitCase{8000, 18, 5000, 3920},
                      LimitCase{44100, 6, 20000, 20000}, LimitCase{48000, 18, 20000, 20000},
                      LimitCase{32000, 6, 15000, 15000}, LimitCase{96000, 14, 20000, 20000},
                      LimitCase{192000, 10, 20000, 20000}));

// Host text and automation beyond the ranges: decimal commas are read, other text changes nothing,
// and values beyond a range land on its end.
TEST_F(EqualizerEffectTest, TextEntryAndAutomationBeyondTheRanges) {
    make();
    start(256, 48000);
    CParameterSet* p = effect->parameterSet();
    char text[32] = "1000,5";
    EXPECT_TRUE(effect->string2parameter(6, text));
    EXPECT_EQ(p->getValue(6), 1000.5f);
    std::strcpy(text, "loud");
    // The call answers true for text it cannot read as well, so true does not mean that the value
    // changed; the check after it shows the old 1000.5 is kept.
    EXPECT_TRUE(effect->string2parameter(6, text));
    EXPECT_EQ(p->getValue(6), 1000.5f);
    std::strcpy(text, "99");
    EXPECT_TRUE(effect->string2parameter(kEqOutputGain, text));
    EXPECT_EQ(p->getValue(kEqOutputGain), 20.0f);
    // Automation is normalised, so 1.5 and -0.5 lie outside 0 to 1 and must land on the plain ends
    // of the gain range, +20 and -20 dB.
    host.setParameter(7, 1.5f);
    EXPECT_EQ(p->getValue(7), 20.0f);
    host.setParameter(7, -0.5f);
    EXPECT_EQ(p->getValue(7), -20.0f);
    // Every rate from 8 to 192 kHz builds a DSP that runs.
    for (const float rate : {8000.0f, 11025.0f, 22050.0f, 88200.0f, 192000.0f}) {
        start(256, rate);
        ASSERT_NE(effect->dsp(), nullptr) << rate;
        std::vector<float> in(256, 0.1f), out(256);
        float* inRows[] = {in.data()};
        float* outRows[] = {out.data()};
        host.processReplacing(inRows, outRows, 256);
        // This asks only for finite output, not for a level: coefficients that break down at an
        // extreme rate would show up as infinity or NaN.
        for (const float v : out) ASSERT_TRUE(std::isfinite(v)) << rate;
    }
}

TEST_F(EqualizerEffectTest, AStereoArrangementStillGivesOneChannel) {
    make();
    vst2::VstSpeakerArrangement in{}, out{};
    in.numChannels = out.numChannels = 2;
    // By the VST 2 convention the input arrangement travels as a pointer inside the integer
    // argument and the output arrangement in the pointer argument. The answer 1 means accepted.
    EXPECT_EQ(host.dispatch(vst2::effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out), 1);
    start(256, 44100);
    // The effect remembers the two channels the host asked for, while the DSP and the connected
    // pins stay at one. Code that sizes buffers must therefore not go by arrangementChannels().
    EXPECT_EQ(effect->arrangementChannels(), 2);
    ASSERT_NE(effect->dsp(), nullptr);
    EXPECT_EQ(effect->dsp()->lowShelf().channelCount, 1);
    EXPECT_EQ(effect->getNumConnectedInputs(), 1);
    EXPECT_EQ(effect->getNumConnectedOutputs(), 1);
}

// A mid band at 1 kHz, +6 dB: a 1 kHz sine comes out 6 dB up, and the response record, refreshed
// once per editor refresh, shows the same 6 dB near its 1 kHz point.
TEST_F(EqualizerEffectTest, AMidBandRaisesItsCentreAndPublishesTheCurve) {
    make();
    start(512, 48000);
    // The default program has all five bands on, so the other four are switched off to leave the
    // measured level to the first mid band.
    for (const int32_t off : {kEqLowOn, kEqMid2On, kEqMid3On, kEqHighOn}) setPlain(off, 0);
    setPlain(kEqOutputGain, 0);
    setPlain(kEqMid1On, 1);
    setPlain(6, 1000);
    setPlain(7, 6);
    setPlain(8, 1);
    std::vector<float> in(512), out(512);
    float* inRows[] = {in.data()};
    float* outRows[] = {out.data()};
    double inEnergy = 0, outEnergy = 0;
    for (int block = 0; block < 100; ++block) {
        // The sine's phase runs on from block * 512 + i; restarting it in every block would add
        // jumps, and their energy would disturb the measurement.
        for (int i = 0; i < 512; ++i)
            in[static_cast<size_t>(i)] =
                static_cast<float>(0.25 * std::sin(2 * M_PI * 1000.0 * (block * 512 + i) / 48000.0));
        host.processReplacing(inRows, outRows, 512);
        // The first 50 blocks, about half a second, let the filter and any glide settle before
        // energy is summed.
        if (block < 50) continue;
        for (int i = 0; i < 512; ++i) {
            inEnergy += static_cast<double>(in[static_cast<size_t>(i)]) * in[static_cast<size_t>(i)];
            outEnergy += static_cast<double>(out[static_cast<size_t>(i)]) * out[static_cast<size_t>(i)];
        }
    }
    // The sums are squares, hence 10 * log10 and not 20; +6 dB is an energy ratio of about 3.98.
    EXPECT_NEAR(10 * std::log10(outEnergy / inEnergy), 6.0, 0.05);
    CParameterSet* p = effect->parameterSet();
    // Sets the request flag the way an editor refresh would. The next processed block answers it
    // by publishing the curve and taking the flag back, so the order of these two calls matters.
    p->setEditorRefreshed(true);
    host.processReplacing(inRows, outRows, 512);
    std::vector<float> curve(kResponsePoints);
    ASSERT_EQ(p->getBlob(kEqResponse, curve.data(), kResponseBytes, 0), kResponseBytes);
    float top = -100;
    for (const float v : curve) top = std::max(top, v);
    // Neighbouring grid points lie about 2.7 percent apart, and the one nearest to 1 kHz is point
    // 146 at about 997 Hz. That is close enough to the centre of a one-octave band to read 6 dB
    // within the tolerance.
    EXPECT_NEAR(top, 6.0f, 0.05f);
    // Published once: no new request, no new copy.
    EXPECT_FALSE(p->editorRefreshed());
}

// The effect's whole road (host parameters, DSP, sub-blocks) for one mono signal at 44.1 kHz.
std::vector<float> RunEffect(Harness& h, std::vector<float> x) {
    std::vector<float> y(x.size());
    // The last block may be shorter: 22050 samples make 43 blocks of 512 and one of 34. The effect
    // must have been started with a block size of at least 512.
    for (size_t at = 0; at < x.size(); at += 512) {
        float* in[] = {x.data() + at};
        float* out[] = {y.data() + at};
        h.host.processReplacing(in, out, static_cast<int32_t>(std::min<size_t>(512, x.size() - at)));
    }
    return y;
}

// A scratch folder for the files exchanged with sox. The process id in its name keeps test
// processes running side by side apart, and the destructor removes it even when a failed ASSERT
// leaves the test early.
struct SoxFolder {
    SoxFolder() : path(std::filesystem::temp_directory_path() / ("yarnel-sox-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~SoxFolder() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// Both bands in cut mode through the effect equal sox's two-pole high-pass and low-pass with a
// quality of 1/sqrt(2), within 1e-5.
TEST_F(EqualizerEffectTest, CutModeMatchesSoxsHighpassAndLowpass) {
    make();
    start(512, 44100);
    host.dispatch(vst2::effMainsChanged, 0, 0); // no glide: the frequencies apply at once
    // The mid bands are on in the default program and have no counterpart in the sox command, so
    // they must be out of the path.
    for (const int32_t off : {kEqMid1On, kEqMid2On, kEqMid3On}) setPlain(off, 0);
    setPlain(kEqOutputGain, 0);
    for (const auto& [index, value] :
         {std::pair{kEqLowOn, 1.0f}, std::pair{kEqLowMode, 1.0f}, std::pair{kEqLowFrequency, 150.0f},
          std::pair{kEqHighOn, 1.0f}, std::pair{kEqHighMode, 1.0f}, std::pair{kEqHighFrequency, 6000.0f}})
        setPlain(index, value);
    std::vector<float> x(22050);
    uint32_t state = 99;
    for (float& v : x) {
        // A fixed seed and wrapping 32-bit arithmetic give the same noise on every run. The top 23
        // bits fit a float exactly, and the scaling brings them to -0.25 up to just below 0.25.
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 9) / static_cast<float>(1 << 23) * 0.5f - 0.25f;
    }
    std::vector<float> y = RunEffect(*this, x);
    const SoxFolder folder;
    WriteFloatWav(folder.file("in.wav"), x, 44100);
    // The frequencies are read back from the parameter set, so sox filters at the values the
    // effect really holds, not at the ones asked for. Float output matters too: a 16-bit step is
    // about 3e-5, coarser than the 1e-5 allowed.
    const std::string command =
        "sox " + folder.file("in.wav") + " -e floating-point " + folder.file("out.wav") + " highpass " +
        std::to_string(effect->parameterSet()->getValue(kEqLowFrequency)) + " 0.70710678q lowpass " +
        std::to_string(effect->parameterSet()->getValue(kEqHighFrequency)) + " 0.70710678q 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "sox must be installed: " << command;
    const std::vector<float> sox = ReadFloatWav(folder.file("out.wav"));
    // The lengths must agree before the loop, which indexes both signals with the same i.
    ASSERT_EQ(sox.size(), x.size());
    double worst = 0;
    for (size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, static_cast<double>(std::fabs(y[i] - sox[i])));
    EXPECT_LT(worst, 1e-5);
}

// A mid band reaches the centre gain of sox's equalizer of the same frequency, width and gain (the
// designs differ away from the centre): the RMS of a sine at the centre, read by sox's stat.
TEST_F(EqualizerEffectTest, AMidBandReachesSoxsEqualizerGainAtTheCentre) {
    make();
    start(512, 44100);
    host.dispatch(vst2::effMainsChanged, 0, 0);
    for (const int32_t off : {kEqLowOn, kEqMid2On, kEqMid3On, kEqHighOn}) setPlain(off, 0);
    setPlain(kEqOutputGain, 0);
    setPlain(kEqMid1On, 1);
    setPlain(6, 2000);
    setPlain(7, -9);
    setPlain(8, 1);
    // Both the sine and the sox command use the stored frequency and gain. A tone beside the
    // stored centre would measure the skirt, where the two designs differ.
    const double hertz = effect->parameterSet()->getValue(6);
    const double gain = effect->parameterSet()->getValue(7);
    std::vector<float> x(44100);
    for (size_t k = 0; k < x.size(); ++k)
        x[k] = static_cast<float>(0.25 * std::sin(2 * M_PI * hertz * static_cast<double>(k) / 44100.0));
    const SoxFolder folder;
    WriteFloatWav(folder.file("in.wav"), x, 44100);
    WriteFloatWav(folder.file("ours.wav"), RunEffect(*this, x), 44100);
    const std::string command = "sox " + folder.file("in.wav") + " -e floating-point " +
                                folder.file("sox.wav") + " equalizer " + std::to_string(hertz) + " 1o " +
                                std::to_string(gain) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "sox must be installed: " << command;
    const double input = vst2::SoxRms(folder.file("in.wav"), 0.5, 0.5);
    const double ours = vst2::SoxRms(folder.file("ours.wav"), 0.5, 0.5);
    const double sox = vst2::SoxRms(folder.file("sox.wav"), 0.5, 0.5);
    // Both readings are divisors below, so a zero has to stop the test here.
    ASSERT_GT(input, 0);
    ASSERT_GT(sox, 0);
    // RMS values are amplitudes, hence 20 * log10; -9 dB is a ratio of about 0.355. The first
    // check ties the effect to the asked gain, the second to sox.
    EXPECT_NEAR(20 * std::log10(ours / input), -9.0, 0.05);
    EXPECT_NEAR(20 * std::log10(ours / sox), 0.0, 0.05);
}

// The editor opened on the effect's skin, at 44.1 kHz.
struct EditorTest : ::testing::Test, Harness {
    // A fatal failure in here keeps the test body from running, so the tests use editor and its
    // plot without null checks. The editor is opened with no parent window.
    void SetUp() override {
        make();
        start(512, 44100);
        editor = dynamic_cast<CEqualizerEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
        ASSERT_NE(editor->plot(), nullptr);
    }
    // Runs after a failed SetUp as well.
    void TearDown() override { host.dispatch(vst2::effEditClose); }
    // The display's text for its parameter's present plain value.
    std::string text(const char* display) {
        char out[256] = {};
        // Goes from the display's name to its tag, from the tag to its record and from there to
        // the parameter. The formatter gets the tag too, since the text can depend on the display.
        // An unknown name yields a sentence that makes the comparison fail readably.
        const int32_t tag = editor->findControlTag(display);
        const ControlRecord* record = editor->record(tag);
        if (record == nullptr) return "no such display";
        editor->formatValue(effect->parameterSet()->getValue(record->parameter), out, tag);
        return out;
    }
    // Presses on a handle of the plot and drags it through the path.
    void drag(int32_t handle, const std::vector<vstgui::CPoint>& path) {
        // Every step holds the left button down. The script has to be in place before mouse() is
        // called, because the whole drag runs inside that call.
        std::vector<vstgui::MouseStep> steps;
        for (const vstgui::CPoint& p : path) steps.push_back({p, vstgui::kLButton});
        vstgui::SetMouseScriptForTesting(steps);
        vstgui::COffscreenContext context(editor->getFrame(), 400, 300);
        vstgui::CPoint at = editor->plot()->handles().getPixelPosition(handle);
        editor->plot()->mouse(&context, at);
    }
    CEqualizerEditor* editor = nullptr;
};

TEST_F(EditorTest, DisplayTextsAndTheCutModesDashes) {
    setPlain(kEqOutputGain, 1.5f);
    setPlain(8, 2.25f);
    setPlain(6, 1000.0f);
    EXPECT_EQ(text("DspOutGain"), "1.5 dB");
    EXPECT_EQ(text("DspMid1Q"), "2.25 oct");
    EXPECT_EQ(text("DspMid1Freq"), "1000 Hz");
    // The gain is shown as a number in shelf mode first, so the dashes that follow can only come
    // from the mode switch.
    setPlain(kEqLowGain, 3.0f);
    EXPECT_EQ(text("DspLowGain"), "3.0 dB");
    setPlain(kEqLowMode, 1.0f);
    EXPECT_EQ(text("DspLowGain"), "---");
    EXPECT_FALSE(editor->findControl("KnobLowGain")->getMouseEnabled());
    // The low band's mode must leave the high band's knob alone.
    EXPECT_TRUE(editor->findControl("KnobHighGain")->getMouseEnabled());
    setPlain(kEqLowMode, 0.0f);
    EXPECT_TRUE(editor->findControl("KnobLowGain")->getMouseEnabled());
}

TEST_F(EditorTest, DraggingLoInCutModeSendsOnlyItsFrequency) {
    setPlain(kEqLowOn, 1.0f);
    setPlain(kEqLowMode, 1.0f);
    // Drops the automation caused by the set-up, so the list below holds what the drag sent.
    host.clearAutomations();
    // Read after the switch to cut mode, as the mode decides the handle's height.
    const vstgui::CPoint at = editor->plot()->handles().getPixelPosition(0);
    const int64_t idles = editor->getFrame()->idleCount();
    // The path goes 20 pixels right and 30 up. A cut has no gain to set, so the upward part must
    // neither send a parameter nor move the handle.
    drag(0, {vstgui::CPoint{at.x + 20, at.y - 30}});
    EXPECT_GT(editor->getFrame()->idleCount(), idles) << "the drag loop lets the editor idle";
    ASSERT_FALSE(host.automations().empty());
    for (const auto& a : host.automations()) EXPECT_EQ(a.index, kEqLowFrequency);
    // The handle stayed on the output gain's level.
    EXPECT_EQ(editor->plot()->handles().getPixelPosition(0).y, at.y);
}

TEST_F(EditorTest, ResetSendsTwentyOneDefaultsInIndexOrder) {
    // Moves the parameters to a common value first, so that the reset has something to undo.
    for (int32_t i = 0; i < kEqVstParameters; ++i) host.setParameter(i, 0.3f);
    host.clearAutomations();
    vstgui::CControl* reset = editor->control(editor->resetTag());
    ASSERT_NE(reset, nullptr);
    // Calls the editor's listener directly in place of a click on the control.
    editor->valueChanged(nullptr, reset);
    std::vector<int32_t> order;
    // Folds repeats in a row, so a parameter may be sent more than once: 0, 0, 1, 1 becomes 0, 1.
    // A return to an earlier index, as in 0, 1, 0, is kept and fails the comparison.
    for (const auto& a : host.automations())
        if (order.empty() || order.back() != a.index) order.push_back(a.index);
    std::vector<int32_t> expected(kEqVstParameters);
    for (int32_t i = 0; i < kEqVstParameters; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(order, expected);
    for (int32_t i = 0; i < kEqVstParameters; ++i)
        EXPECT_FLOAT_EQ(host.getParameter(i), effect->parameterSet()->getNormalisedDefault(i)) << i;
}

// The value goes straight to the editor. Handles 2 and 7 belong to the same band, five apart, so
// one switch turns both off.
TEST_F(EditorTest, ASwitchJustBelowOneCountsAsOff) {
    editor->setParameter(kEqMid2On, 0.999f);
    EXPECT_FALSE(editor->plot()->handles().isEnabled(2));
    EXPECT_FALSE(editor->plot()->handles().isEnabled(7));
    editor->setParameter(kEqMid2On, 1.0f);
    EXPECT_TRUE(editor->plot()->handles().isEnabled(2));
}

TEST_F(EditorTest, OutputGainMovesEveryBandHandleButNoParameter) {
    int32_t before[5];
    float values[5];
    for (int32_t band = 0; band < 5; ++band) {
        before[band] = editor->plot()->handles().getPixelPosition(band).y;
        // The gain's index by band: 3 for the low band, 7, 11 and 15 for the mids (3 + 4 * band),
        // and 19 for the high band, which does not follow the formula.
        values[band] = host.getParameter(band == 0 ? 3 : band == 4 ? 19 : 3 + 4 * band);
    }
    setPlain(kEqOutputGain, 4.0f);
    const int32_t shift = editor->plot()->handles().getPixelPosition(0).y - before[0];
    // Pixel rows count downwards, so more gain means a smaller y.
    EXPECT_LT(shift, 0);
    for (int32_t band = 0; band < 5; ++band) {
        // Positions are whole pixels, so rounding may make a band's shift differ by one from the
        // low band's.
        EXPECT_NEAR(editor->plot()->handles().getPixelPosition(band).y - before[band], shift, 1) << band;
        EXPECT_EQ(host.getParameter(band == 0 ? 3 : band == 4 ? 19 : 3 + 4 * band), values[band]) << band;
    }
}

TEST_F(EditorTest, IdleCopiesAPublishedResponseIntoThePlot) {
    setPlain(kEqOutputGain, 2.0f);
    std::vector<float> in(512, 0.0f), out(512);
    float* inRows[] = {in.data()};
    float* outRows[] = {out.data()};
    effect->parameterSet()->setEditorRefreshed(true);
    host.processReplacing(inRows, outRows, 512);
    // The change mark carries the curve to the editor: the processing call sets it, and the idle
    // call copies the record and clears it. Without the mark the idle call would have nothing new
    // to fetch.
    ASSERT_TRUE(effect->parameterSet()->isChanged(kEqResponse));
    host.dispatch(vst2::effEditIdle);
    EXPECT_FALSE(effect->parameterSet()->isChanged(kEqResponse));
    EXPECT_EQ(editor->plot()->curve(0).count, kResponsePoints);
    // Bands at their defaults plus 2 dB of output gain: the curve is the published one.
    EXPECT_NEAR(editor->response()[0], effect->dsp()->response(0)[0], 1e-6f);
}

// The whole window: the plot with its band handles and labels, the displays, knobs and switches
// inside the window, no text over another, and every pixel as stored.
TEST_F(EditorTest, TheWholeWindowKeepsItsControlsInsideAndMatchesItsPicture) {
    std::vector<float> in(512, 0.0f), out(512);
    float* inRows[] = {in.data()};
    float* outRows[] = {out.data()};
    // A curve has to be published and then fetched by idle() before the window is drawn, or the
    // picture would lack the current response. Silence will do as input, since the curve comes
    // from the settings and not from the signal.
    effect->parameterSet()->setEditorRefreshed(true);
    host.processReplacing(inRows, outRows, 512);
    editor->idle();
    const audio::testing::WindowPicture picture = audio::testing::DrawWindow(editor->getFrame());
    // The layout rules are checked apart from the pixels, so they still hold the window to account
    // when the stored picture is replaced by a new one.
    audio::testing::ExpectEveryControlInsideAndNoTextOverText(editor->getFrame(), picture);
    audio::testing::ExpectLikeStoredPicture(picture, "audio/equaliser/tests/data/yarnel-window.png");
}

} // namespace
