// The multiband compressor effect as hosts drive it: the module's identity and latency, the crossover
// and band-selection rules of setParameter and their pause during a program recall, text entry and
// displays, the values the DSP receives, the meter hand-over, suspend, and a tone through the module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "audio/framework/ParameterSet.h"
#include "audio/multiband/MultibandEditor.h"
#include "audio/multiband/MultibandEffect.h"
#include "outside/vst2/TestHost.h"

namespace {

using namespace audio;

// An editor that records what the effect tells it.
class RecordingEditor : public CMultibandEditor {
public:
    using CMultibandEditor::CMultibandEditor;
    // Each call is noted before the base class acts on it, so told keeps the order in which the
    // effect spoke to its editor. The base still runs, because the suspend test reads the real
    // meter controls afterwards.
    void setParameter(int32_t index, float value) override {
        told.emplace_back(index, value);
        CMultibandEditor::setParameter(index, value);
    }
    std::vector<std::pair<int32_t, float>> told;
};

// A parameter set that records the order of plain writes.
class RecordingParameters : public CMultibandParameters {
public:
    // Only the index is kept, which is enough to check which records were written and in what
    // order. Writes that do not pass through this override are not seen.
    void setValue(int32_t index, float value) override {
        writes.push_back(index);
        CMultibandParameters::setValue(index, value);
    }
    std::vector<int32_t> writes;
};

// Swaps in the two recording classes and keeps typed pointers to them, so tests can look at both
// without casts.
class TestEffect : public CMultibandEffect {
public:
    TestEffect() : CMultibandEffect(&vst2::TestVstHost::Callback) {}
    int32_t initialise() override {
        // The parameter set has to be installed first, because the editor takes parameterSet() in
        // its constructor. The skin is loaded before initPrograms, and program 0 is later expected
        // to equal the defaults in the records.
        setParameterSet(parameters = new RecordingParameters);
        const SkinDescriptor skin{kMultibandSkin, kMultibandSkin, kMultibandSkin};
        editor = new RecordingEditor(this, parameterSet(), &skin);
        editor->loadSkin();
        return initPrograms();
    }
    RecordingParameters* parameters = nullptr;
    RecordingEditor* editor = nullptr;
};

// Owns two channels of samples and the pointer array that processReplacing expects. The pointers
// in rows aim into data, so the channels must not be resized, and a copied Stereo would still
// point at the buffers of the one it was copied from.
struct Stereo {
    explicit Stereo(size_t frames) : data(2, std::vector<float>(frames, 0.0f)) {
        for (auto& row : data) rows.push_back(row.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

// Attaches the effect to the test host before initialising it. The shortcut to the parameter set
// is fetched last, since the set is only created inside initialise.
struct MultibandEffectTest : ::testing::Test {
    void SetUp() override {
        effect = new TestEffect;
        host.attach(effect->getAeffect());
        effect->initialise();
        p = effect->parameterSet();
    }
    // Block size and sample rate go in before the effect is switched on, so the DSP starts with
    // both known. The block travels in the integer value argument, the rate in the trailing float.
    void start(int32_t block = 512, float rate = 44100.0f) {
        host.dispatch(vst2::effSetBlockSize, 0, block);
        host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        host.dispatch(vst2::effMainsChanged, 0, 1);
    }
    // Takes a value in the record's own unit, such as dB or a ratio, and sends it normalised
    // through the host's entry point. The effect's rules therefore apply, unlike with a direct
    // p->setValue.
    void setPlain(int32_t index, float plain) { host.setParameter(index, p->toNormalised(index, plain)); }
    vst2::TestVstHost host;
    TestEffect* effect = nullptr;
    CParameterSet* p = nullptr;
};

TEST(TavrinModule, AnswersTheHostWithItsIdentityAndLatency) {
    vst2::TestVstHost host;
    ASSERT_TRUE(host.load(PLUGIN_TAVRIN)) << host.error();
    const vst2::AEffect* e = host.effect();
    EXPECT_EQ(e->uniqueID, ('Q' << 24) | ('V' << 16) | ('7' << 8) | '2');
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    // The host is offered 20 parameters although the set holds 24 records: 20 to 23 have the
    // external style and stay hidden from it.
    EXPECT_EQ(e->numParams, 20);
    EXPECT_EQ(e->numPrograms, 10);
    EXPECT_EQ(host.text(vst2::effGetVendorString), "Orvelle GmbH");
    const char* fixed[] = {"MakeUp", "BandSelect", "CrossoverFreq1", "CrossoverFreq2"};
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(host.text(vst2::effGetParamName, i), fixed[i - 1]);
    // The host sees the skin's localized names, and the name where the skin gives none.
    EXPECT_EQ(host.text(vst2::effGetParamName, 0), "Solo");
    EXPECT_EQ(host.text(vst2::effGetParamName, 5), "Low Threshold");
    EXPECT_EQ(host.text(vst2::effGetParamName, 19), "High Gain");
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(vst2::effSetBlockSize, 0, 512);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    // With blocks of N = 512 the latency is 87 + 2 * 256 + 512 = 1111 samples, where 87 is the
    // part that depends on the sample rate.
    EXPECT_EQ(e->initialDelay, 1111);
}

TEST_F(MultibandEffectTest, NoSnapshotBankAndTheRecordsTheSkinGives) {
    EXPECT_EQ(effect->snapshotBank(), nullptr);
    EXPECT_EQ(p->count(), 24);
    EXPECT_EQ(p->getStyle(19), kStyleAutomatable);
    for (const int32_t index : {20, 21, 22, 23}) EXPECT_EQ(p->getStyle(index), kStyleExternal) << index;
    // The crossovers start where the DSP's bands start at 44100 Hz.
    EXPECT_NEAR(std::exp2(p->getValue(3)), 206.6, 0.5);
    // Crossovers are stored as base-2 logarithms of the frequency, so exp2 brings them back to Hz.
    EXPECT_NEAR(std::exp2(p->getValue(4)), 2134.4, 1.0);
}

TEST_F(MultibandEffectTest, CrossoversKeepTheirDistanceAndRanges) {
    struct Case {
        int32_t index;
        float other; // normalised value of the other crossover, set first
        float asked;
        float stored; // normalised value kept
    };
    // The rows cover three limits: a distance of 0.041666 to the other crossover, and a lowest and
    // a highest position for each one. Asking for 0.6 on crossover 3 with the other at 0.5 gives
    // 0.458334. With the other far off at 0.9, a request for 0.0 stops at 0.0953217 and one for
    // 0.8 at 0.777417. The last row breaks no limit and is kept as asked.
    const Case cases[] = {
        {3, 0.5f, 0.6f, 0.5f - 0.041666f},
        {3, 0.9f, 0.0f, 0.0953217f},
        {3, 0.9f, 0.8f, 0.777417f},
        {4, 0.5f, 0.4f, 0.5f + 0.041666f},
        {4, 0.0f, 0.0f, 0.136989f},
        {4, 0.0f, 1.0f, 0.819083f},
        {3, 0.5f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        const int32_t other = c.index == 3 ? 4 : 3;
        // Written straight into the set, past the effect's rules, so the other crossover may sit
        // at places such as 0.0 or 0.9 that the host could not give it. This write also sets the
        // change mark checked below.
        p->setPlainValue(other, c.other);
        host.setParameter(c.index, c.asked);
        EXPECT_NEAR(p->getNormalisedNoClear(c.index), c.stored, 1e-5) << c.index << " " << c.asked;
        // The other crossover's change mark is left alone by the rule.
        EXPECT_TRUE(p->isChanged(other));
    }
}

TEST_F(MultibandEffectTest, ARecallStoresTheProgramAsSavedAndSelectsNoBand) {
    // A program whose crossovers violate the spacing and whose band-3 control is set.
    p->setValue(20, 0.0f);
    // Set directly, because through the host the spacing rule would pull 0.7 down to about 0.158,
    // just below the other crossover at 0.2.
    p->setPlainValue(3, 0.7f);
    p->setPlainValue(4, 0.2f);
    p->setValue(2, 0.0f);
    effect->storeProgram(4);
    // Moves both crossovers away from the stored values, so the checks after the recall can only
    // pass if the program was really loaded.
    p->setPlainValue(3, 0.3f);
    p->setPlainValue(4, 0.6f);
    host.dispatch(vst2::effSetProgram, 0, 4);
    EXPECT_NEAR(p->getNormalisedNoClear(3), 0.7f, 1e-5);
    EXPECT_NEAR(p->getNormalisedNoClear(4), 0.2f, 1e-5);
    // Had the recall gone through the band-selection rule, the controls 5 to 19 would have left a
    // band chosen by the last of them instead of the saved 0.
    EXPECT_EQ(p->getValue(2), 0.0f);
    EXPECT_EQ(p->getValue(20), 0.0f);
}

// The factory programs: program 0 is the skin's defaults, each loads by name, and each keeps the
// crossover rules, so that a host entering its crossovers again changes nothing.
TEST_F(MultibandEffectTest, FactoryProgramsLoadByNameAndKeepTheCrossoverRules) {
    for (int32_t index = 0; index < 20; ++index)
        EXPECT_FLOAT_EQ(p->getValue(index), p->record(index)->defaultValue) << index;
    const char* names[] = {"Default",        "Gentle Glue", "Broadcast", "Bass Tamer",  "De-Esser",
                           "Vocal Presence", "Drum Punch",  "Mastering", "Heavy Limit", "Mid Band Solo"};
    for (int32_t k = 0; k < 10; ++k) {
        char stored[64];
        // The stored name is read by program number before that program is selected. The host's
        // query after the switch must give the same text.
        effect->getStoredProgramName(stored, k);
        EXPECT_STREQ(stored, names[k]);
        host.dispatch(vst2::effSetProgram, 0, k);
        EXPECT_EQ(host.text(vst2::effGetProgramName), names[k]);
        for (const int32_t index : {3, 4}) {
            const float saved = host.getParameter(index);
            // Sends the host its own reading back. A program that broke the spacing or a range
            // would be corrected here, and the comparison would fail.
            host.setParameter(index, saved);
            EXPECT_FLOAT_EQ(host.getParameter(index), saved) << names[k] << " " << index;
        }
    }
    // Program 4 is checked through its displays: the crossovers appear in Hz although they are
    // stored as logarithms, and 15 and 17 belong to the third band.
    host.dispatch(vst2::effSetProgram, 0, 4);
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 2), "High");
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 3), "2000");
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 4), "5000");
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 15), "-36.00");
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 17), "0.50");
}

TEST_F(MultibandEffectTest, TouchingABandControlSelectsThatBand) {
    for (int32_t index = 5; index < 20; ++index) {
        effect->editor->told.clear();
        host.setParameter(index, 0.5f);
        // Integer division maps five controls to each band: 5 to 9 give 0, 10 to 14 give 1 and 15
        // to 19 give 2. Index 13, for example, gives 8 / 5 = 1.
        const int32_t band = (index - 5) / 5;
        EXPECT_EQ(p->getValue(2), static_cast<float>(band)) << index;
        // An assertion rather than an expectation, since reading told[0] below is undefined when
        // nothing was recorded.
        ASSERT_GE(effect->editor->told.size(), 2u);
        // The editor hears of the band selection first and of the touched control last. The
        // selector runs from 0 to 2, so its normalised value is half the band number: band 1
        // arrives as 0.5.
        EXPECT_EQ(effect->editor->told[0], (std::pair<int32_t, float>{2, 0.5f * band}));
        EXPECT_EQ(effect->editor->told.back().first, index);
    }
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 2), "High");
    // Internal records are passed on raw and bypass every rule.
    effect->editor->told.clear();
    // A raw -7.5 lies outside the normalised range, so any conversion or clamping would show. The
    // band formula would also give a band 3 here, which does not exist, and the single recorded
    // call proves no selection took place.
    host.setParameter(21, -7.5f);
    EXPECT_EQ(p->getValue(21), -7.5f);
    EXPECT_EQ(effect->editor->told, (std::vector<std::pair<int32_t, float>>{{21, -7.5f}}));
}

TEST_F(MultibandEffectTest, TextEntryAndDisplays) {
    struct Entry {
        int32_t index;
        const char* text;
        float before;
        float after;
    };
    // Numbers may use a comma or a point, and are clamped to the record's range, as 99 becomes 24.
    // Words must match a whole name regardless of case. Rejected text keeps the earlier value, so
    // those rows start from a value that a wrong match would change. A crossover of 0 Hz has no
    // finite logarithm and leaves 11 in place.
    const Entry entries[] = {
        {3, "1000", 8.0f, static_cast<float>(std::log2(1000.0))},
        {5, "0,5", -10.0f, 0.0f}, // clamped to the threshold's maximum of 0 dB
        {5, "-12,5", -10.0f, -12.5f},
        {2, "Mid", 0.0f, 1.0f},
        {2, "high", 0.0f, 2.0f},
        {2, "Medium", 2.0f, 2.0f},
        {0, "on", 0.0f, 1.0f},
        {0, "Off", 1.0f, 0.0f},
        {0, "maybe", 1.0f, 1.0f},
        {7, "fast", 10.0f, 10.0f},
        {1, "0.5", 0.0f, 0.5f},
        {1, "99", 0.0f, 24.0f},
        {4, "0", 11.0f, 11.0f},
    };
    for (const Entry& e : entries) {
        p->setValue(e.index, e.before);
        effect->editor->told.clear();
        char text[64];
        // The text is copied because string2parameter takes a writable buffer.
        std::strcpy(text, e.text);
        // The call reports success even for text that changes nothing, so only the stored value
        // tells whether an entry was accepted.
        EXPECT_TRUE(effect->string2parameter(e.index, text));
        EXPECT_NEAR(p->getValue(e.index), e.after, 1e-5) << e.index << " " << e.text;
        EXPECT_TRUE(effect->editor->told.empty());
    }
    p->setValue(3, static_cast<float>(std::log2(1000.0)));
    EXPECT_EQ(host.text(vst2::effGetParamDisplay, 3), "1000");
    struct Display {
        int32_t index;
        float value;
        const char* text;
    };
    // The switch turns on from 0.5, while the band selector drops the fraction: 0.9 is still Low,
    // and 3.0 has no name and shows as empty text. A crossover stored as 11 reads 2 to the power
    // 11, or 2048 Hz.
    for (const Display d :
         {Display{0, 0.5f, "On"}, Display{0, 0.49f, "Off"}, Display{2, 0.9f, "Low"}, Display{2, 1.0f, "Mid"},
          Display{2, 2.5f, "High"}, Display{2, 3.0f, ""}, Display{1, -3.0f, "-3.00"},
          Display{6, 2.5f, "2.50"}, Display{4, 11.0f, "2048"}}) {
        p->setValue(d.index, d.value);
        EXPECT_EQ(host.text(vst2::effGetParamDisplay, d.index), d.text) << d.index << " " << d.value;
    }
}

TEST_F(MultibandEffectTest, ParametersReachTheDsp) {
    start();
    ASSERT_NE(effect->dsp(), nullptr);
    EXPECT_EQ(effect->getAeffect()->initialDelay, effect->dsp()->getLatency());
    setPlain(15, -30.0f);
    setPlain(11, 6.0f);
    setPlain(9, 3.0f);
    host.setParameter(3, p->toNormalised(3, static_cast<float>(std::log2(500.0))));
    setPlain(1, -6.0f);
    setPlain(0, 1.0f);
    // The selector comes last because touching control 9 above has already selected band 0.
    // Written earlier, it would have been overwritten.
    setPlain(2, 2.0f);
    Stereo in(512), out(512);
    // The values are checked only after a block has been processed, which is when they have been
    // handed to the core.
    host.processReplacing(in.rows.data(), out.rows.data(), 512);
    CMultibandCore& core = *effect->dsp()->core;
    EXPECT_NEAR(core.compressors[2]->threshold, -30.0f, 1e-4);
    EXPECT_NEAR(core.compressors[1]->ratio, 6.0f, 1e-4);
    // Gains in dB arrive as linear factors: 3 dB gives about 1.413 here, and -6 dB gives about
    // 0.501 for the output below.
    EXPECT_FLOAT_EQ(core.compressors[0]->makeUpGain, static_cast<float>(std::pow(10.0, 3.0 / 20.0)));
    EXPECT_NEAR(core.bandEdges[0].second, 500.0, 0.5);
    EXPECT_FLOAT_EQ(core.outputGain, static_cast<float>(std::pow(10.0, -0.3)));
    EXPECT_EQ(core.soloBand, 2);
    // Nothing reaches the DSP while a recall holds the set.
    p->raiseRecallDepth();
    setPlain(15, -10.0f);
    host.processReplacing(in.rows.data(), out.rows.data(), 512);
    EXPECT_NEAR(core.compressors[2]->threshold, -30.0f, 1e-4);
    p->lowerRecallDepth();
    // The change made during the recall is held back, not lost: the first block after the depth
    // drops again delivers -10.
    host.processReplacing(in.rows.data(), out.rows.data(), 512);
    EXPECT_NEAR(core.compressors[2]->threshold, -10.0f, 1e-4);
}

TEST_F(MultibandEffectTest, MetersOncePerRequestMarkAndSuspendClearsThem) {
    start();
    for (const int32_t index : {5, 10, 15}) setPlain(index, -30.0f);
    for (const int32_t index : {6, 11, 16}) setPlain(index, 8.0f);
    Stereo loud(512), out(512);
    for (auto& row : loud.data)
        for (size_t i = 0; i < 512; ++i)
            row[i] = 0.8f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
    p->setEditorRefreshed(false);
    // 40 blocks of 512 are 20480 samples, nearly half a second, well past the latency, so the
    // compressors have time to settle.
    for (int k = 0; k < 40; ++k) host.processReplacing(loud.rows.data(), out.rows.data(), 512);
    effect->parameters->writes.clear();
    // With the refresh mark cleared, a processed block must not touch any record, the meters
    // included.
    host.processReplacing(loud.rows.data(), out.rows.data(), 512);
    EXPECT_TRUE(effect->parameters->writes.empty());
    p->setEditorRefreshed(true);
    effect->editor->told.clear();
    host.processReplacing(loud.rows.data(), out.rows.data(), 512);
    // One block with the mark set writes the three meters in band order and clears the mark, so no
    // further update comes until it is set again.
    EXPECT_EQ(effect->parameters->writes, (std::vector<int32_t>{21, 22, 23}));
    EXPECT_FALSE(p->editorRefreshed());
    EXPECT_LT(p->getValue(22), -5.0f) << "the mid band compresses the 1 kHz tone";
    ASSERT_EQ(effect->editor->told.size(), 3u);
    EXPECT_EQ(effect->editor->told[1].first, 22);
    // Suspend: the core starts again; with the window closed the meters are left alone, with it open
    // they show no reduction (the records' tops, 0 dB).
    effect->editor->told.clear();
    host.dispatch(vst2::effMainsChanged, 0, 0);
    EXPECT_TRUE(effect->editor->told.empty());
    // The old reading survives the suspend, which shows that the meters were not reset while the
    // window was closed.
    EXPECT_LT(p->getValue(22), -5.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    // The effect is switched on again before the window opens, so the next suspend is a full one
    // with an editor present.
    ASSERT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 1);
    host.dispatch(vst2::effMainsChanged, 0, 0);
    for (const int32_t index : {21, 22, 23}) EXPECT_EQ(p->getValue(index), 0.0f) << index;
    // The records hold 0 dB, the top of their range, so the meter controls show it as the
    // normalised 1.0.
    for (int32_t band = 0; band < 3; ++band) EXPECT_EQ(effect->editor->meter(band)->getValue(), 1.0f) << band;
    host.dispatch(vst2::effEditClose);
    EXPECT_EQ(effect->dsp()->core->fill, 0);
    EXPECT_EQ(effect->dsp()->core->compressors[1]->gain, 1.0f);
}

TEST_F(MultibandEffectTest, IdentitySettingsPassAToneAtItsLevel) {
    start();
    // A ratio of 1 gives no reduction at any level, so the module should only delay the tone.
    for (const int32_t index : {5, 10, 15}) setPlain(index, 0.0f);
    for (const int32_t index : {6, 11, 16}) setPlain(index, 1.0f);
    const size_t frames = 44100;
    Stereo in(frames), out(frames);
    for (auto& row : in.data)
        for (size_t i = 0; i < frames; ++i)
            row[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
    // 44100 frames make 86 full blocks and a last one of 68, so the shorter final block is
    // exercised too.
    for (size_t at = 0; at < frames; at += 512) {
        std::vector<float*> src = {in.rows[0] + at, in.rows[1] + at};
        std::vector<float*> dst = {out.rows[0] + at, out.rows[1] + at};
        host.processReplacing(src.data(), dst.data(),
                              static_cast<int32_t>(std::min<size_t>(512, frames - at)));
    }
    const size_t latency = static_cast<size_t>(effect->getAeffect()->initialDelay);
    // Output sample i is compared with input sample i - latency. Starting at latency skips the
    // silence at the beginning and keeps the unsigned index from wrapping below zero.
    for (size_t i = latency; i < frames; ++i) ASSERT_NEAR(out.data[0][i], in.data[0][i - latency], 1e-5) << i;
}

} // namespace
