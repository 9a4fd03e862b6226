// What every effect's test program checks of its effect against bad input, driven through the test host
// as a host drives it: broken samples (no number, infinity, a burst of denormals) leave the output finite
// again a block after they have passed the effect's delay; at a rate the effect does not process, a
// replacing call writes the dry input and an accumulating one adds nothing; chunks of the wrong length
// change nothing and whole chunks of hostile values leave every parameter in range; host values beyond
// 0..1, blocks of 0 and 1 frames and unusual rates keep it running with finite output; calls longer than
// the announced block sound as the announced ones would; every parameter jumping at every call of one or
// two frames keeps the output bounded, and it dies away once they stop. Nothing allocates inside a
// process call in any of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "audio/framework/PluginEffect.h"
#include "audio/framework/tests/AllocationCounter.h"
#include "audio/framework/tests/EffectHarness.h"

namespace audio::testing {

// What the checks need to know of an effect.
struct EffectShape {
    int32_t channels = 1;     // host channels in and out
    float rate = 44100.0f;    // a rate it processes
    float refusedRate = 0.0f; // a rate it does not process
    // Samples beyond its reported delay over which one input sample reaches its output (the frame of a
    // block transform); 0 for an effect that works sample by sample.
    int32_t spread = 0;
    // The most its parameters can raise a signal, in dB (every gain at its top, every boost at one
    // frequency): the random-parameter check plays its noise that much lower, so that only a filter gone
    // wrong reaches its ceiling.
    float loudestGainDb = 0.0f;
};

// The ceiling of the random-parameter check, +24 dBFS, and how far below it the noise's peak is played
// before the effect's loudest gain is taken off.
inline constexpr float kRandomCeiling = 15.848932f;
inline constexpr float kRandomHeadroomDb = 12.0f;

// The kinds of broken input.
enum class BrokenSample { kNoNumber, kInfinity, kDenormals };

inline const char* BrokenSampleName(BrokenSample kind) {
    return kind == BrokenSample::kNoNumber   ? "no number"
           : kind == BrokenSample::kInfinity ? "infinity"
                                             : "denormals";
}

// Samples of a that differ from b's.
inline size_t Differing(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b) {
    size_t differing = 0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i) differing += a[c][i] != b[c][i] ? 1 : 0;
    return differing;
}

template <class Effect> class HostileInput : public HostedEffect<Effect> {
public:
    static constexpr int32_t kBlock = 256;

    explicit HostileInput(const EffectShape& shape)
        : shape_(shape), in_(static_cast<size_t>(shape.channels), kBlock),
          out_(static_cast<size_t>(shape.channels), kBlock) {}

    // A fresh effect resumed at the shape's rate in blocks of kBlock.
    Effect* fresh() {
        if (this->effect != nullptr) this->host.unload();
        this->make();
        this->start(kBlock, shape_.rate);
        return this->effect;
    }

    // The input rows filled with noise of amplitude 0.25 (frames of them, kBlock at most).
    void noise(int32_t frames = kBlock) {
        for (auto& row : in_.data)
            for (int32_t i = 0; i < frames; ++i) {
                state_ = state_ * 1664525u + 1013904223u;
                row[static_cast<size_t>(i)] =
                    0.5f * (static_cast<float>(state_ >> 8) / static_cast<float>(1 << 24) - 0.5f);
            }
    }

    // One replacing call of frames over the input rows, counting allocations inside it; false (with a
    // failure) when it allocated or wrote a sample that is no finite number.
    bool processFinite(int32_t frames, const std::string& what) {
        allocations_.start();
        this->host.processReplacing(in_.table(), out_.table(), frames);
        allocations_.stop();
        EXPECT_EQ(allocations_.count(), 0) << what << ": the process call allocated";
        if (allocations_.count() != 0) return false;
        for (const auto& row : out_.data)
            for (int32_t i = 0; i < frames; ++i)
                if (!std::isfinite(row[static_cast<size_t>(i)])) {
                    ADD_FAILURE() << what << ": output sample " << i << " is " << row[static_cast<size_t>(i)];
                    return false;
                }
        return true;
    }

    // Noise with one broken sample in every channel (or a block of denormals), then noise: the output
    // is finite from the block after the one the broken sample reaches the output in (the reported delay
    // and the shape's spread on), and finite throughout for denormals.
    void brokenSamples() {
        for (const BrokenSample kind :
             {BrokenSample::kNoNumber, BrokenSample::kInfinity, BrokenSample::kDenormals}) {
            fresh();
            ASSERT_TRUE(this->effect->isPrepared()) << BrokenSampleName(kind);
            const int32_t delay = this->effect->getAeffect()->initialDelay;
            constexpr int32_t kBrokenBlock = 8, kBrokenFrame = 100;
            // The last block whose output the broken sample may reach.
            const int32_t reached = (kBrokenBlock * kBlock + kBrokenFrame + delay + shape_.spread) / kBlock;
            for (int32_t block = 0; block <= reached + 4; ++block) {
                noise();
                if (block == kBrokenBlock ||
                    (kind == BrokenSample::kDenormals && block >= kBrokenBlock && block < kBrokenBlock + 4)) {
                    for (auto& row : in_.data) {
                        if (kind == BrokenSample::kNoNumber)
                            row[kBrokenFrame] = std::numeric_limits<float>::quiet_NaN();
                        if (kind == BrokenSample::kInfinity) row[kBrokenFrame] = INFINITY;
                        if (kind == BrokenSample::kDenormals) std::fill(row.begin(), row.end(), 1e-40f);
                    }
                }
                const std::string what =
                    std::string(BrokenSampleName(kind)) + ", block " + std::to_string(block);
                allocations_.start();
                this->host.processReplacing(in_.table(), out_.table(), kBlock);
                allocations_.stop();
                ASSERT_EQ(allocations_.count(), 0) << what << ": the process call allocated";
                if (kind == BrokenSample::kDenormals || block < kBrokenBlock || block > reached) {
                    for (const auto& row : out_.data)
                        for (size_t i = 0; i < row.size(); ++i)
                            ASSERT_TRUE(std::isfinite(row[i])) << what << " frame " << i;
                }
            }
        }
    }

    // At the refused rate (and at unusual rates, where the effect either processes or is refused):
    // a replacing call writes each output channel's dry input, an accumulating one leaves the outputs as
    // they were.
    void unpreparedRates() {
        for (const float rate : {shape_.refusedRate, 11111.0f, 50000.0f, 300000.0f}) {
            fresh();
            this->host.dispatch(vst2::effMainsChanged, 0, 0);
            this->start(kBlock, rate);
            noise();
            for (auto& row : out_.data) std::fill(row.begin(), row.end(), 0.777f);
            const bool prepared = this->effect->isPrepared();
            if (rate == shape_.refusedRate) {
                EXPECT_FALSE(prepared) << rate;
            }
            if (prepared) {
                processFinite(kBlock, "rate " + std::to_string(rate));
                continue;
            }
            this->host.processReplacing(in_.table(), out_.table(), kBlock);
            EXPECT_EQ(Differing(out_.data, in_.data), 0u)
                << "a replacing call at " << rate << " Hz writes the dry input";
            for (auto& row : out_.data) std::fill(row.begin(), row.end(), 0.25f);
            const std::vector<std::vector<float>> before = out_.data;
            this->host.process(in_.table(), out_.table(), kBlock);
            EXPECT_EQ(Differing(out_.data, before), 0u)
                << "an accumulating call at " << rate << " Hz adds nothing";
        }
    }

    // The effect's chunk (preset or bank) as bytes.
    std::vector<uint8_t> chunk(bool preset) {
        void* data = nullptr;
        const intptr_t size = this->host.dispatch(vst2::effGetChunk, preset ? 1 : 0, 0, &data);
        if (data == nullptr || size <= 0) return {};
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }

    // Chunks one byte short, one byte long, empty, of a negative or a huge size change nothing; whole
    // chunks whose every word is a hostile value leave every parameter within 0..1 and the effect running
    // with finite output and no allocation; then noise still gives finite output.
    void hostileChunks() {
        fresh();
        const int32_t parameters = this->effect->getAeffect()->numParams;
        for (const bool preset : {true, false}) {
            this->host.setParameter(0, 0.3f);
            const std::vector<uint8_t> before = chunk(preset);
            ASSERT_FALSE(before.empty());
            const auto size = static_cast<intptr_t>(before.size());
            std::vector<uint8_t> bytes(before.size() + 1, 0x41);
            for (const intptr_t wrong : {size - 1, size + 1, intptr_t{0}, intptr_t{-5}, intptr_t{1} << 30}) {
                this->host.dispatch(vst2::effSetChunk, preset ? 1 : 0, wrong, bytes.data());
                ASSERT_EQ(chunk(preset), before)
                    << (preset ? "preset" : "bank") << " of " << wrong << " bytes";
            }
            for (const uint32_t word :
                 {0x7F7FFFFFu, 0xFF7FFFFFu, 0x7FC00000u, 0x7F800000u, 0xFF800000u, 0x40000000u}) {
                std::vector<uint8_t> hostile = before;
                // Every word of every cell but the name cells.
                for (size_t at = 0; at + 4 <= hostile.size(); at += 4)
                    for (int b = 0; b < 4; ++b)
                        hostile[at + static_cast<size_t>(b)] = static_cast<uint8_t>(word >> (24 - 8 * b));
                const int32_t programSize = this->effect->programSize();
                for (int32_t program = 0; program * programSize < static_cast<int32_t>(hostile.size());
                     ++program)
                    std::memcpy(hostile.data() + program * programSize + programSize - 64, "Hostile", 8);
                this->host.dispatch(vst2::effSetChunk, preset ? 1 : 0, static_cast<intptr_t>(hostile.size()),
                                    hostile.data());
                char hex[16];
                std::snprintf(hex, sizeof hex, "%08X", word);
                for (int32_t i = 0; i < parameters; ++i) {
                    const float value = this->host.getParameter(i);
                    EXPECT_TRUE(value >= 0.0f && value <= 1.0f)
                        << hex << ": parameter " << i << " is " << value;
                }
                EXPECT_TRUE(this->effect->isPrepared()) << hex;
                for (int32_t block = 0; block < 8; ++block) {
                    noise();
                    ASSERT_TRUE(processFinite(kBlock, std::string("chunk of ") + hex));
                }
            }
        }
    }

    // Host values beyond 0..1 (and no number) for every parameter, each followed by blocks of kBlock, 1
    // and 0 frames: every parameter reads within 0..1 and the output is finite, without allocation.
    void hostileParameters() {
        fresh();
        const int32_t parameters = this->effect->getAeffect()->numParams;
        const float values[] = {
            -1e30f, -1.0f, 2.0f, 1e30f, INFINITY, -INFINITY, std::numeric_limits<float>::quiet_NaN()};
        for (int32_t i = 0; i < parameters; ++i)
            for (const float value : values) {
                // Hosts automate from their audio thread too: setting a value allocates nothing either.
                allocations_.start();
                this->host.setParameter(i, value);
                allocations_.stop();
                ASSERT_EQ(allocations_.count(), 0)
                    << "setting parameter " << i << " to " << value << " allocated";
                const float read = this->host.getParameter(i);
                EXPECT_TRUE(read >= 0.0f && read <= 1.0f)
                    << "parameter " << i << " given " << value << " reads " << read;
                const std::string what = "parameter " + std::to_string(i) + " given " + std::to_string(value);
                noise();
                ASSERT_TRUE(processFinite(kBlock, what));
                for (int32_t k = 0; k < 3; ++k) ASSERT_TRUE(processFinite(1, what + ", a block of 1"));
                ASSERT_TRUE(processFinite(0, what + ", a block of 0"));
            }
    }

    // Announced blocks of 512 frames and host calls of 4096 and 8192 (an offline render with a larger
    // buffer): three such calls, then 100 ms of 512-frame calls, give exactly the output of the same noise
    // in 512-frame calls throughout (the effect goes on with its running state, nothing restarts), and
    // no long call allocates.
    void longCalls() {
        constexpr int32_t kAnnounced = 512;
        const auto tail = static_cast<int32_t>(shape_.rate / 10) / kAnnounced * kAnnounced;
        for (const int32_t frames : {4096, 8192}) {
            const int32_t total = 3 * frames + tail;
            ChannelRows in(static_cast<size_t>(shape_.channels), static_cast<size_t>(total));
            for (auto& row : in.data)
                for (float& v : row) {
                    state_ = state_ * 1664525u + 1013904223u;
                    v = 0.5f * (static_cast<float>(state_ >> 8) / static_cast<float>(1 << 24) - 0.5f);
                }
            std::vector<std::vector<std::vector<float>>> outputs;
            for (const int32_t call : {kAnnounced, frames}) {
                if (this->effect != nullptr) this->host.unload();
                this->make();
                this->start(kAnnounced, shape_.rate);
                ASSERT_TRUE(this->effect->isPrepared()) << frames;
                const int32_t prepared = this->effect->getAeffect()->initialDelay;
                ChannelRows out(static_cast<size_t>(shape_.channels), static_cast<size_t>(total));
                for (int32_t done = 0; done < total;) {
                    const int32_t n = done < 3 * frames ? call : kAnnounced;
                    std::vector<float*> from = in.at(static_cast<size_t>(done));
                    std::vector<float*> to = out.at(static_cast<size_t>(done));
                    allocations_.start();
                    this->host.processReplacing(from.data(), to.data(), n);
                    allocations_.stop();
                    ASSERT_EQ(allocations_.count(), 0) << "a call of " << n << " frames at " << done;
                    done += n;
                }
                EXPECT_EQ(this->effect->getAeffect()->initialDelay, prepared) << "calls of " << call;
                EXPECT_EQ(this->effect->getBlockSize(), kAnnounced) << "calls of " << call;
                outputs.push_back(out.data);
            }
            for (size_t c = 0; c < outputs[0].size(); ++c)
                for (size_t i = 0; i < outputs[0][c].size(); ++i)
                    ASSERT_EQ(outputs[1][c][i], outputs[0][c][i])
                        << "calls of " << frames << ": channel " << c << ", frame " << i;
        }
    }

    // Every parameter random every call (a tenth of the values 0, a tenth 1, the rest anywhere between)
    // for a second of noise in calls of 1 and of 2 frames after an announced 512, then the last values
    // held for two seconds of silence: every output sample is finite and below +24 dBFS, and what sounds
    // in the last quarter second is at most a tenth of what sounded in the first quarter second of the
    // silence (or 80 dB below the noise's peak). The noise peaks 12 dB below the ceiling less the
    // effect's loudest gain. Nothing allocates.
    void randomParameters() {
        const auto second = static_cast<int32_t>(shape_.rate);
        const int32_t quarter = second / 4;
        const float level =
            kRandomCeiling * std::pow(10.0f, -(kRandomHeadroomDb + shape_.loudestGainDb) / 20.0f);
        for (const int32_t call : {1, 2}) {
            if (this->effect != nullptr) this->host.unload();
            this->make();
            this->start(512, shape_.rate);
            ASSERT_TRUE(this->effect->isPrepared());
            const int32_t parameters = this->effect->getAeffect()->numParams;
            uint32_t random = 977u + static_cast<uint32_t>(call);
            auto next = [&random] {
                random = random * 1664525u + 1013904223u;
                return static_cast<float>(random >> 8) / static_cast<float>(1 << 24);
            };
            float firstQuarter = 0, lastQuarter = 0;
            for (int32_t at = 0; at < 3 * second; at += call) {
                const bool changing = at < second;
                for (auto& row : in_.data)
                    for (int32_t i = 0; i < call; ++i)
                        row[static_cast<size_t>(i)] = changing ? 2.0f * level * (next() - 0.5f) : 0.0f;
                allocations_.start();
                if (changing)
                    for (int32_t p = 0; p < parameters; ++p) {
                        const float pick = next();
                        this->host.setParameter(p, pick < 0.1f ? 0.0f : pick < 0.2f ? 1.0f : next());
                    }
                this->host.processReplacing(in_.table(), out_.table(), call);
                allocations_.stop();
                ASSERT_EQ(allocations_.count(), 0) << "calls of " << call << " at frame " << at;
                for (size_t c = 0; c < out_.data.size(); ++c)
                    for (int32_t i = 0; i < call; ++i) {
                        const float v = out_.data[c][static_cast<size_t>(i)];
                        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < kRandomCeiling)
                            << "calls of " << call << ": frame " << at + i << " of channel " << c << " is "
                            << v;
                        if (at >= second && at < second + quarter)
                            firstQuarter = std::max(firstQuarter, std::fabs(v));
                        if (at >= 3 * second - quarter) lastQuarter = std::max(lastQuarter, std::fabs(v));
                    }
            }
            EXPECT_TRUE(lastQuarter <= 0.1f * firstQuarter || lastQuarter < 1e-4f * level)
                << "calls of " << call << ": the held silence ends at " << lastQuarter
                << " after starting at " << firstQuarter;
        }
    }

private:
    EffectShape shape_;
    ChannelRows in_;
    ChannelRows out_;
    AllocationCounter allocations_;
    uint32_t state_ = 12345;
};

} // namespace audio::testing

// The hostile-input tests of one effect: a suite of six tests, each over a fresh harness.
#define CORVANE_HOSTILE_INPUT_TESTS(Suite, Effect, shape)                                                    \
    TEST(Suite, BrokenSamplesLeaveTheOutputFiniteABlockAfterTheyPass) {                                      \
        ::audio::testing::HostileInput<Effect>(shape).brokenSamples();                                       \
    }                                                                                                        \
    TEST(Suite, AtARateItDoesNotProcessTheHostGetsTheDryInput) {                                             \
        ::audio::testing::HostileInput<Effect>(shape).unpreparedRates();                                     \
    }                                                                                                        \
    TEST(Suite, WrongChunksChangeNothingAndHostileOnesStayInRange) {                                         \
        ::audio::testing::HostileInput<Effect>(shape).hostileChunks();                                       \
    }                                                                                                        \
    TEST(Suite, HostValuesBeyondTheRangeAndTinyBlocksKeepItRunning) {                                        \
        ::audio::testing::HostileInput<Effect>(shape).hostileParameters();                                   \
    }                                                                                                        \
    TEST(Suite, CallsLongerThanAnnouncedSoundAsTheAnnouncedOnesAndNeverAllocate) {                           \
        ::audio::testing::HostileInput<Effect>(shape).longCalls();                                           \
    }                                                                                                        \
    TEST(Suite, EveryParameterRandomInCallsOfOneAndTwoFramesStaysBoundedAndDecays) {                         \
        ::audio::testing::HostileInput<Effect>(shape).randomParameters();                                    \
    }
