// The block library: sub-block cutting, the delay line in every call shape, the delay line with its
// own buffer, cell arrays and channel buffers, and the FFT against a plain double-precision DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "audio/framework/BlockProcessors.h"
#include "audio/framework/RealFft.h"
#include "outside/spl/Nsp.h"

namespace {

// Remembers every piece the sub-block hook sees: its offset in the caller's block and its length.
class PieceRecorder : public audio::CBlockedProcessor {
public:
    // The base must point into the same buffer that is later handed to processInPlace, because the
    // offsets are plain pointer differences from it. The middle argument, 256, is the piece length
    // the test below expects.
    PieceRecorder(float* base) : CBlockedProcessor(1, 256, 1), base_(base) {}
    void processSubBlock(float** in, float** out, int frames) override {
        pieces.emplace_back(static_cast<int>(in[0] - base_), frames);
        // Both pointer tables must have moved on together. If only the input pointer advanced,
        // later pieces would be written over the start of the block.
        EXPECT_EQ(in[0], out[0]) << "in place stays in place";
    }
    std::vector<std::pair<int, int>> pieces;

private:
    float* base_;
};

// A full piece is 256 frames and the last one carries the rest: 600 gives 256, 256 and 88,
// starting at 0, 256 and 512. An exact 256 leaves no empty piece behind it, and a count of zero or
// below never reaches the hook.
TEST(BlockedProcessor, CutsIntoPiecesOfTheBlockSize) {
    struct Case {
        int frames;
        std::vector<std::pair<int, int>> pieces;
    };
    const Case cases[] = {
        {600, {{0, 256}, {256, 256}, {512, 88}}}, {256, {{0, 256}}}, {1, {{0, 1}}}, {0, {}}, {-5, {}},
    };
    std::vector<float> samples(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        PieceRecorder recorder(samples.data());
        float* io[] = {samples.data()};
        recorder.processInPlace(io, c.frames);
        EXPECT_EQ(recorder.pieces, c.pieces);
    }
}

// Starting at 1 keeps the samples apart from the silence that a delay puts before them. The values
// are small whole numbers, which a float holds exactly, so the tests can compare with plain
// equality.
std::vector<float> Ramp(int n, float start = 1.0f) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = start + static_cast<float>(i);
    return v;
}

// The input delayed by d frames with silence before it.
std::vector<float> Delayed(const std::vector<float>& input, int d) {
    // The output keeps the input's length, so the last d input samples fall off the end. Ramp(250)
    // delayed by 100 gives a hundred zeros and then 1 to 150.
    std::vector<float> out(input.size(), 0.0f);
    for (size_t i = static_cast<size_t>(d); i < input.size(); ++i) out[i] = input[i - static_cast<size_t>(d)];
    return out;
}

// Runs the two channels of input through the line in calls of the given lengths, in place or not.
std::vector<float> RunInCalls(audio::CDelayLine& line, const std::vector<float>& input,
                              const std::vector<int>& calls, bool inPlace) {
    std::vector<float> left = input;
    std::vector<float> right(input.size());
    // The right channel is the left one negated, so a line that mixed up its channels or shared
    // one ring between them would break the sign check after the loop.
    for (size_t i = 0; i < input.size(); ++i) right[i] = -input[i];
    std::vector<float> outLeft(input.size()), outRight(input.size());
    // The position runs on across the calls, so their lengths may not add up to more than the
    // input holds, or the pointers would leave the vectors. If they add up to less, the tail of
    // the result stays unprocessed.
    int at = 0;
    for (int n : calls) {
        float* in[] = {left.data() + at, right.data() + at};
        float* out[] = {outLeft.data() + at, outRight.data() + at};
        line.process(in, inPlace ? in : out, n);
        at += n;
    }
    const std::vector<float>& l = inPlace ? left : outLeft;
    const std::vector<float>& r = inPlace ? right : outRight;
    for (size_t i = 0; i < input.size(); ++i) EXPECT_EQ(r[i], -l[i]) << "channels kept apart at " << i;
    return l;
}

// No setDelay is called here: the line starts at the maximum given to its constructor, and
// getLatency reports that delay.
TEST(DelayLine, NewLineDelaysByItsMaximum) {
    audio::CDelayLine line(2, 100);
    EXPECT_EQ(line.getLatency(), 100);
    const std::vector<float> input = Ramp(250);
    EXPECT_EQ(RunInCalls(line, input, {250}, false), Delayed(input, 100));
}

TEST(DelayLine, AnySplitOfCallsGivesTheSameStream) {
    const std::vector<float> input = Ramp(211);
    // Each split adds up to 211. The calls of 63, 64 and 65 frames lie just below, at and just
    // above the delay of 64, and those of 200 and 211 are longer than the line's maximum of 100,
    // so one call has to deliver samples it has itself taken in.
    const std::vector<std::vector<int>> splits = {{211}, {10, 200, 1}, {1, 1, 63, 64, 65, 17}};
    for (const bool inPlace : {false, true}) {
        for (const auto& split : splits) {
            SCOPED_TRACE(::testing::Message() << "in place " << inPlace << ", " << split.size() << " calls");
            audio::CDelayLine line(2, 100);
            line.setDelay(64);
            EXPECT_EQ(RunInCalls(line, input, split, inPlace), Delayed(input, 64));
        }
    }
}

// With no delay the current input must come out in the same call, so a sample has to be stored
// before it is read. The single-frame call is held to the same rule as the blocks.
TEST(DelayLine, DelayZeroPassesStraightThrough) {
    audio::CDelayLine line(2, 8);
    line.setDelay(0);
    const std::vector<float> input = Ramp(20);
    EXPECT_EQ(RunInCalls(line, input, {3, 17}, false), input);
    float frame[] = {5.0f, -5.0f};
    float out[2] = {};
    line.processFrame(frame, out);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[1], -5.0f);
}

// The single-frame calls are held to Delayed, the same reference the block calls are measured by,
// so both ways through the line must give one stream.
TEST(DelayLine, FramesAndBlocksAgree) {
    audio::CDelayLine line(2, 16);
    line.setDelay(5);
    const std::vector<float> input = Ramp(40);
    std::vector<float> got;
    for (float x : input) {
        float frame[] = {x, -x};
        line.processFrameInPlace(frame);
        EXPECT_EQ(frame[1], -frame[0]);
        got.push_back(frame[0]);
    }
    EXPECT_EQ(got, Delayed(input, 5));
}

TEST(DelayLine, SetDelaySilencesWhatIsInTheRing) {
    audio::CDelayLine line(2, 10);
    line.setDelay(4);
    const std::vector<float> first = Ramp(30);
    RunInCalls(line, first, {30}, false);
    // The delay is set to the value it already has, and the ring must still be emptied. Otherwise
    // 27 to 30, the last four samples of the first run, would come out ahead of the second ramp.
    line.setDelay(4);
    const std::vector<float> second = Ramp(12, 100.0f);
    EXPECT_EQ(RunInCalls(line, second, {12}, false), Delayed(second, 4));
    // reset silences too and keeps the delay.
    RunInCalls(line, first, {30}, false);
    line.reset();
    EXPECT_EQ(RunInCalls(line, second, {12}, false), Delayed(second, 4));
}

TEST(DelayLine, WrapSplitsACopyInTwo) {
    audio::CDelayLine line(1, 4); // ring of 8, write position 4
    std::vector<float> data = Ramp(6);
    float* src[] = {data.data()};
    // Writing six samples from position 4 fills cells 4 to 7 with 1 to 4, then goes on at cell 0
    // with 5 and 6. The write position ends at (4 + 6) mod 8 = 2.
    line.writeBlock(src, 0, 6);
    EXPECT_EQ(line.writeIndex, 2);
    EXPECT_EQ(line.ring.rows[0][4], 1.0f);
    EXPECT_EQ(line.ring.rows[0][7], 4.0f);
    EXPECT_EQ(line.ring.rows[0][0], 5.0f);
    EXPECT_EQ(line.ring.rows[0][1], 6.0f);
    std::vector<float> out(8);
    float* dst[] = {out.data()};
    // Reading four from cell 6 takes cells 6, 7, 0 and 1, which hold 3, 4, 5 and 6. They land at
    // offset 1 of the output, and the cells around them keep their zeros.
    line.readIndex = 6;
    line.readBlock(dst, 1, 4);
    EXPECT_EQ(line.readIndex, 2);
    EXPECT_EQ(out, (std::vector<float>{0, 3, 4, 5, 6, 0, 0, 0}));
}

TEST(DelayLineProcessor, WritesToItsOwnBufferUnlessTold) {
    audio::CDelayLineProcessor line(2, 50, 32);
    line.setDelay(3);
    std::vector<float> in0 = Ramp(32), in1 = Ramp(32, -40.0f);
    // The 7 is a marker that neither ramp's delayed beginning holds, so an untouched caller's
    // buffer can be told from one that was written with silence or signal.
    std::vector<float> out0(32, 7.0f), out1(32, 7.0f);
    float* in[] = {in0.data(), in1.data()};
    float* out[] = {out0.data(), out1.data()};
    line.process(in, out, 32);
    EXPECT_EQ(out0, std::vector<float>(32, 7.0f));
    EXPECT_EQ(out1, std::vector<float>(32, 7.0f));
    EXPECT_EQ(std::vector<float>(line.delayed.rows[0], line.delayed.rows[0] + 32), Delayed(in0, 3));
    EXPECT_EQ(std::vector<float>(line.delayed.rows[1], line.delayed.rows[1] + 3),
              std::vector<float>(3, 0.0f));
    EXPECT_EQ(line.delayed.rows[1][3], in1[0]);

    // Changing the destination does not empty the ring. With a delay of 3, the second call
    // therefore begins with the last three samples of the first, in0[29] to in0[31], and in0[0]
    // follows at frame 3.
    line.setOutputToCaller(true);
    line.process(in, out, 32);
    EXPECT_EQ(out0[0], in0[29]);
    EXPECT_EQ(out0[3], in0[0]);
}

TEST(Buffers, ZeroFilledResizedAndFilled) {
    audio::CChannelBuffer buffer(3, 5);
    ASSERT_NE(buffer.rows, nullptr);
    EXPECT_EQ(buffer.numRows, 3);
    EXPECT_EQ(buffer.rows[2][4], 0.0f);
    buffer.fill(2.5f);
    EXPECT_EQ(buffer.rows[1][3], 2.5f);
    buffer.resize(2, 7);
    EXPECT_EQ(buffer.numCols, 7);
    EXPECT_EQ(buffer.rows[1][6], 0.0f);

    audio::CDoubleBuffer empty;
    EXPECT_EQ(empty.rows, nullptr);
    EXPECT_EQ(empty.numRows, 0);
    empty.fill(1.0); // no storage: nothing
    empty.resize(1, 2);
    empty.fill(0.125);
    EXPECT_EQ(empty.rows[0][1], 0.125);

    audio::CDoubleArray cells(4);
    EXPECT_EQ(cells.cells[3], 0.0);
    cells.fill(-1.0);
    // Resizing clears the cells and does not carry old values over: cell 1 held -1 before the call
    // and reads 0 after it.
    cells.resize(2);
    EXPECT_EQ(cells.size, 2);
    EXPECT_EQ(cells.cells[1], 0.0);
    cells.free();
    EXPECT_EQ(cells.cells, nullptr);
    // The operand of sizeof is not evaluated, so no array is built here and no null cell pointer
    // is followed.
    static_assert(sizeof(*audio::CChannelPointers().cells) == sizeof(float*), "pointer cells hold a pointer");
    static_assert(sizeof(*audio::CCellArray().cells) == 4, "sample cells stay 32-bit");

    float** table = nullptr;
    // The answer 1 means that the table and its rows were made. The caller then owns them and
    // hands them back with the same number of rows.
    ASSERT_EQ(audio::allocateChannelBuffers(&table, 2, 3), 1);
    EXPECT_EQ(table[1][2], 0.0f);
    audio::freeChannelBuffers(table, 2);
    audio::FreeChannelBuffers(nullptr, 2);
}

TEST(ChannelCopies, CopyRunsFromTheLastSampleDown) {
    // Overlapping forwards by one: a copy from the last element down moves each sample once.
    std::vector<float> data = {1, 2, 3, 4, 5};
    float* src[] = {data.data()};
    float* dst[] = {data.data()};
    // Going upwards instead would read cells it had already overwritten and spread the first
    // sample over the whole buffer, as 1, 1, 1, 1, 1.
    audio::CopyChannels(1, src, 0, dst, 1, 4);
    EXPECT_EQ(data, (std::vector<float>{1, 1, 2, 3, 4}));
    data = {1, 2, 3, 4, 5};
    audio::MoveChannels(1, src, 1, dst, 0, 4);
    EXPECT_EQ(data, (std::vector<float>{2, 3, 4, 5, 5}));
    audio::CopyChannels(1, src, 0, dst, 1, 0);
    EXPECT_EQ(data, (std::vector<float>{2, 3, 4, 5, 5}));
}

TEST(RealFft, OrderIsTheNearestExponent) {
    // The rounding is done on the exponent, not on the size. The border between 1024 and 2048 is 2
    // to the power 10.5, about 1448.15, so 1448 goes down to 10 and 1449 up to 11. The size itself
    // is kept as it was asked for.
    const std::pair<int, int> cases[] = {{1024, 10}, {1000, 10}, {1500, 11}, {1448, 10},
                                         {1449, 11}, {1, 0},     {2, 1}};
    for (const auto& [size, order] : cases) {
        audio::CRealFft fft(size);
        EXPECT_EQ(fft.order, order) << size;
        EXPECT_EQ(fft.size, size);
    }
}

TEST(RealFft, MatchesAPlainDft) {
    constexpr int n = 1024;
    std::mt19937 random(1024);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; ++i) {
        re[static_cast<size_t>(i)] = sample(random);
        im[static_cast<size_t>(i)] = sample(random);
    }
    // The reference is worked out first because forward overwrites re and im with the spectrum.
    // The sum has a negative exponent and no scaling, and taking k times t modulo n keeps the
    // angle within one turn, where the double-precision sine and cosine lose least.
    std::vector<std::complex<double>> expected(n);
    const double pi = std::acos(-1.0);
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (int t = 0; t < n; ++t)
            sum += std::complex<double>(re[static_cast<size_t>(t)], im[static_cast<size_t>(t)]) *
                   std::polar(1.0, -2.0 * pi * static_cast<double>((static_cast<long>(k) * t) % n) / n);
        expected[static_cast<size_t>(k)] = sum;
    }
    audio::CRealFft fft(n);
    fft.forward(re.data(), im.data());
    double error = 0, norm = 0;
    for (int k = 0; k < n; ++k) {
        const auto& e = expected[static_cast<size_t>(k)];
        error += std::norm(std::complex<double>(re[static_cast<size_t>(k)], im[static_cast<size_t>(k)]) - e);
        norm += std::norm(e);
    }
    // This is the error's length relative to the spectrum's, over all bins together, so the bound
    // does not depend on the level of the input.
    EXPECT_LT(std::sqrt(error / norm), 1e-5);
}

TEST(RealFft, TablesArePreparedPerOrderAndReleased) {
    const int before = spl::nspPreparedCount(9);
    {
        audio::CRealFft a(512);
        audio::CRealFft b(500);
        // Sizes 512 and 500 both round to order 9, and the count rises once for each object even
        // so. Comparing with the count taken beforehand keeps the test independent of what else
        // holds tables of this order.
        EXPECT_EQ(spl::nspPreparedCount(9), before + 2);
        ASSERT_NE(a.workBuffer, nullptr);
        a.workBuffer[2 * 512 - 1] = 1.0f; // room for 512 complex values
    }
    EXPECT_EQ(spl::nspPreparedCount(9), before);
    // An order the kit does not prepare leaves the data alone.
    audio::CRealFft huge(1 << 26);
    EXPECT_EQ(huge.workBuffer, nullptr);
    // One element is enough only because forward has to return without touching the arrays; a
    // transform of this size would run far past them.
    float re[1] = {3.0f}, im[1] = {4.0f};
    huge.forward(re, im);
    EXPECT_EQ(re[0], 3.0f);
}

// DSPs are rebuilt on a host's thread while other effects rebuild theirs on another:
// preparing and releasing the tables of one order from several threads keeps the count right (and the
// thread sanitizer build sees no race in the planner).
TEST(RealFft, TablesArePreparedFromSeveralThreads) {
    const int before = spl::nspPreparedCount(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int round = 0; round < 25; ++round) {
                audio::CRealFft fft(256);
                std::vector<float> re(256, 1.0f), im(256, 0.0f);
                fft.forward(re.data(), im.data());
                // The transform of 256 ones has their plain sum, 256, in bin 0, so tables released
                // or half built by another thread would show here.
                EXPECT_FLOAT_EQ(re[0], 256.0f);
            }
        });
    // The count may be read only after all threads have ended, since a running one could still
    // hold its tables.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(spl::nspPreparedCount(8), before);
}

// One version is accepted, and two that each differ from it in a single field, the last or the
// first, are refused.
TEST(LibraryVersion, ComparesEveryField) {
    EXPECT_TRUE(audio::isLibraryVersion({2003, 1, 14, 0}));
    EXPECT_FALSE(audio::isLibraryVersion({2003, 1, 14, 1}));
    EXPECT_FALSE(audio::isLibraryVersion({2004, 1, 14, 0}));
}

} // namespace
