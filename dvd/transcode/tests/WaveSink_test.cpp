// The wave sink: which PCM types its pin takes, the 16-bit stereo it writes, its clock with gaps and
// overlaps, the clipping range, the adapter's interfaces, and extraction runs of the stand-in graph
// from a PCM source filter into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/transcode/dshow/WaveSink.h"
#include "dvd/transcode/tests/PcmCompare.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/dshow/FilterBase.h"

namespace wavesink {

// A WAVEFORMATEX block, little-endian.
std::vector<uint8_t> WaveBlock(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Bytes per frame: 2 channels of 16 bits give 4, and 1 channel of 8 bits gives 1. The average
    // byte rate follows from it, 176400 for 44100 Hz at 4 bytes.
    const uint32_t align = channels * bits / 8;
    const uint32_t average = rate * align;
    // The block is 18 bytes long. The last two, the size of any extra format data, are never
    // written and stay 0.
    std::vector<uint8_t> block(18, 0);
    // Writes the low byte first whatever the host's byte order: 44100 is 0xAC44 and becomes 44 AC
    // 00 00.
    auto put = [&](size_t at, uint32_t value, int count) {
        for (int i = 0; i < count; ++i) block[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(0, tag, 2);
    put(2, channels, 2);
    put(4, rate, 4);
    put(8, average, 4);
    put(12, align, 2);
    put(14, bits, 2);
    return block;
}

// The type only points into the block. The caller's vector must outlive it and must not be resized
// meanwhile, which is why a temporary is not accepted.
dshow::MediaType WaveType(std::vector<uint8_t>& block) {
    dshow::MediaType type;
    type.majorType = dshow::kMediaTypeAudio;
    type.formatType = dshow::kFormatWaveFormatEx;
    type.formatSize = uint32_t(block.size());
    type.format = block.data();
    return type;
}

// Every block written, and whether writing throws.
struct Written {
    std::vector<std::string> blocks;
    bool fail = false;
    // A static function, so it can serve as a plain callback; the context carries the Written
    // object. The bytes are copied into a string, so a block stays readable after the sink has
    // reused its buffer.
    static int32_t Write(const uint8_t* data, int32_t bytes, void* context) {
        auto* self = static_cast<Written*>(context);
        if (self->fail) throw std::runtime_error("disk full");
        self->blocks.emplace_back(reinterpret_cast<const char*>(data), size_t(bytes));
        return 0;
    }
    std::string All() const {
        std::string all;
        for (const std::string& block : blocks) all += block;
        return all;
    }
};

class WaveSinkPin : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts at a failure value, so the check below passes only if CreateWaveAdapter really
        // stores a success.
        dshow::HRESULT result = -1;
        adapter = CreateWaveAdapter(nullptr, &result);
        ASSERT_EQ(result, com::kSOk);
        ASSERT_NE(adapter, nullptr);
        // The reference taken here is what the fixture holds the adapter by; the adapter member
        // itself is a bare pointer without a count.
        ASSERT_EQ(adapter->NonDelegatingQueryInterface(dshow::kIidIBaseFilter, filter.OutVoid()), com::kSOk);
        adapter->SetWriter(Written::Write, &written);
    }
    // After this the bare adapter pointer must not be used. The written member is still alive at
    // this point, so the writer's context outlasts the fixture's hold on the sink.
    void TearDown() override { filter.Reset(); }
    // Wants PCM at the rate, channels and bits.
    void Want(uint16_t channels, uint32_t rate, uint16_t bits) {
        WaveFormat format;
        format.formatTag = 1;
        format.channels = channels;
        format.samplesPerSec = rate;
        format.bitsPerSample = bits;
        adapter->Pin()->SetWantedFormat(format);
    }
    dshow::HRESULT Deliver(const std::vector<uint8_t>& bytes, double seconds) {
        dshow::StreamSample sample;
        sample.data = bytes.data();
        sample.size = int32_t(bytes.size());
        // Stream times count units of 100 ns. Adding 0.5 rounds to the nearest unit, so a product
        // that falls just short of a whole number, as 1.1 - 0.01 may, does not lose one.
        sample.time = int64_t(seconds * 1e7 + 0.5);
        return adapter->Pin()->Receive(sample);
    }

    TesmarWaveAdapter* adapter = nullptr;
    dshow::Ref<dshow::IBaseFilter> filter; // holds the adapter
    Written written;
};

} // namespace wavesink

using wavesink::WaveSinkPin;

TEST_F(WaveSinkPin, TakesOnlyTheWantedPcm) {
    Want(2, 44100, 16);
    const struct {
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits;
        dshow::HRESULT result;
    } rows[] = {
        {1, 2, 44100, 16, com::kSOk},   {1, 2, 48000, 16, com::kEFail}, {1, 1, 44100, 16, com::kEFail},
        {3, 2, 44100, 16, com::kEFail}, {1, 2, 44100, 24, com::kEFail},
    };
    // Each offer after the first differs from the request in a single field: rate, channels, tag
    // or bits. A refusal can thus be traced to that field.
    for (const auto& row : rows) {
        auto block = wavesink::WaveBlock(row.tag, row.channels, row.rate, row.bits);
        EXPECT_EQ(adapter->Pin()->CheckMediaType(wavesink::WaveType(block)), row.result)
            << row.rate << " " << row.bits;
    }
    auto block = wavesink::WaveBlock(1, 2, 44100, 16);
    dshow::MediaType other = wavesink::WaveType(block);
    // A format type other than the wave one is answered with kSFalse, not with the failure code
    // that a wrong or absent format block gets.
    other.formatType = dshow::kFormatNone;
    EXPECT_EQ(adapter->Pin()->CheckMediaType(other), com::kSFalse);
    dshow::MediaType empty = wavesink::WaveType(block);
    empty.format = nullptr;
    EXPECT_EQ(adapter->Pin()->CheckMediaType(empty), com::kEFail);
    // An 8-bit offer to a 16-bit request is taken, and the pin then counts in 8-bit bytes.
    auto eight = wavesink::WaveBlock(1, 2, 44100, 8);
    EXPECT_EQ(adapter->Pin()->CheckMediaType(wavesink::WaveType(eight)), com::kSOk);
    EXPECT_EQ(adapter->Pin()->WantedFormat().bitsPerSample, 8);
    // A default WaveFormat lifts the request, and the pin then takes even the odd five-channel
    // offer below. It also clears the 8 bits that the previous offer left in the request.
    adapter->Pin()->SetWantedFormat(WaveFormat());
    auto any = wavesink::WaveBlock(7, 5, 8000, 24);
    EXPECT_EQ(adapter->Pin()->CheckMediaType(wavesink::WaveType(any)), com::kSOk);
}

TEST_F(WaveSinkPin, WritesSixteenBitStereo) {
    // An 8-bit value v becomes (v - 128) * 256 + v, so both ends of the 16-bit range are reached:
    // 0x00 gives -32768, 0x80 gives 128 and 0xFF gives 32767. In bytes, v comes first and then v
    // with its top bit flipped. Mono values are written twice, once per channel. Three channels
    // produce no output, yet the delivery still succeeds.
    const struct {
        uint16_t channels, bits;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    } rows[] = {
        {1, 8, {0x00, 0x80, 0xFF}, {0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x80, 0x00, 0xFF, 0x7F, 0xFF, 0x7F}},
        {2, 8, {0x10, 0x90}, {0x10, 0x90, 0x90, 0x10}},
        {1, 16, {0x34, 0x12, 0x78, 0x56}, {0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 0x78, 0x56}},
        {2, 16, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {3, 16, {1, 2, 3, 4, 5, 6}, {}},
    };
    for (const auto& row : rows) {
        written.blocks.clear();
        Want(row.channels, 44100, row.bits);
        // Every row is delivered at 1.0 s. Without this reset the clock would stand just past 1.0
        // after a row, and the next block would count as an overlap. At 0 no gap is filled in
        // front of the block either.
        adapter->Pin()->SetNextTime(0.0);
        EXPECT_EQ(Deliver(row.in, 1.0), com::kSOk);
        const std::string out(row.out.begin(), row.out.end());
        EXPECT_EQ(written.All(), out) << row.channels << " x " << row.bits;
    }
}

TEST_F(WaveSinkPin, GapsAreFilledWithTheBlocksOwnStart) {
    Want(1, 1000, 8); // 1000 bytes a second in, 4000 out
    std::vector<uint8_t> block(500);
    // A rising pattern, so that filler copied from the block's start can be told from silence or
    // from another part of the block.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i);
    EXPECT_EQ(Deliver(block, 1.0), com::kSOk);
    // The clock moves by the block's length: 500 bytes at 1000 a second are 0.5 s.
    EXPECT_DOUBLE_EQ(adapter->Pin()->GetNextTime(), 1.5);
    // 0.1 s late: 400 bytes of 16-bit stereo, below 401: no gap.
    EXPECT_EQ(Deliver(block, 1.6), com::kSOk);
    ASSERT_EQ(written.blocks.size(), 2u);
    // The clock went from 1.5 to 2.0, not to 2.1: a tolerated delay is not added to it. The next
    // block's delay is therefore measured from 2.0.
    EXPECT_DOUBLE_EQ(adapter->Pin()->GetNextTime(), 2.0);
    // 0.1025 s late: 410 bytes, rounded down to 408, written in front; the clock moves by them too.
    EXPECT_EQ(Deliver(block, 2.1025), com::kSOk);
    ASSERT_EQ(written.blocks.size(), 4u);
    // 0.1025 s at 4000 output bytes a second is 410 bytes, and whole frames of 4 bytes leave 408.
    // A partial frame would shift the channels of everything after it.
    EXPECT_EQ(written.blocks[2].size(), 408u);
    EXPECT_EQ(written.blocks[2], written.blocks[3].substr(0, 408));
    EXPECT_EQ(written.blocks[3].size(), 2000u);
    // 2.0 plus the block's 0.5 s plus 408 / 4000 = 0.102 s of filler.
    EXPECT_NEAR(adapter->Pin()->GetNextTime(), 2.5 + 0.102, 1e-6);
    // A gap longer than the block is cut to the block's input length (500 bytes).
    EXPECT_EQ(Deliver(block, 10.0), com::kSOk);
    ASSERT_EQ(written.blocks.size(), 6u);
    // The gap of about 7.4 s would be some 29600 bytes. The limit is the 500 input bytes, although
    // the block itself grows to 2000 bytes on output.
    EXPECT_EQ(written.blocks[4].size(), 500u);
}

TEST_F(WaveSinkPin, OverlapsBeyondAnEighthAreDropped) {
    Want(2, 1000, 16);                  // 4000 bytes a second
    std::vector<uint8_t> block(400, 7); // 0.1 s
    EXPECT_EQ(Deliver(block, 0.0 + 1.0), com::kSOk);
    // An eighth of the 0.1 s block is 0.0125 s, so 0.01 s early passes. The clock still moves by
    // the full block, to 1.2.
    EXPECT_EQ(Deliver(block, 1.1 - 0.01), com::kSOk); // less than an eighth early: kept
    EXPECT_EQ(written.blocks.size(), 2u);
    // 0.02 s early is beyond the 0.0125 s allowed. The block is dropped, but the delivery reports
    // success, so the stream goes on.
    EXPECT_EQ(Deliver(block, 1.2 - 0.02), com::kSOk); // more: dropped, the clock stays
    EXPECT_EQ(written.blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(adapter->Pin()->GetNextTime(), 1.2);
}

// The range's own span is written, to the sample: the blocks inside it whole, the ones that cross its
// start or end from the edge on or up to it (a block that crossed the end was dropped, and the sound
// ended up to a block short of the range; one that crossed the start was written whole).
TEST_F(WaveSinkPin, WritesOnlyInsideTheRange) {
    Want(2, 1000, 16);                  // 4000 bytes a second
    std::vector<uint8_t> block(400, 1); // 0.1 s each
    // The first byte of each 4-byte frame holds the frame's number, 0 to 99, so a cut at the wrong
    // frame changes the bytes compared below.
    for (size_t i = 0; i < block.size(); i += 4) block[i] = uint8_t(i / 4);
    adapter->SetRange(0.25, 0.45);
    // Six blocks cover 0 to 0.6 s. The first two and the last lie outside the range, and they too
    // are answered with success. The first block is stamped one 100 ns unit after zero.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Deliver(block, 0.1 * i + (i == 0 ? 1e-7 : 0.0)), com::kSOk);
    // 0.2-0.3 from 0.25, 0.3-0.4 whole, 0.4-0.5 up to 0.45: 0.2 s of 16-bit stereo.
    ASSERT_EQ(written.blocks.size(), 3u);
    // The range starts 0.05 s into this block, which is 200 bytes at 4000 a second.
    EXPECT_EQ(written.blocks[0], std::string(block.begin() + 200, block.end()));
    EXPECT_EQ(written.blocks[1], std::string(block.begin(), block.end()));
    EXPECT_EQ(written.blocks[2], std::string(block.begin(), block.begin() + 200));
    written.blocks.clear();
    adapter->SetRange(0.0, 0.0); // end 0: no end
    EXPECT_EQ(Deliver(block, 0.6), com::kSOk);
    EXPECT_EQ(written.blocks.size(), 1u);
}

TEST_F(WaveSinkPin, AThrowingWriterStopsTheStream) {
    Want(2, 1000, 16);
    written.fail = true;
    // The writer's C++ exception does not leave Receive; it comes back as a result code that the
    // upstream side can act on.
    EXPECT_EQ(Deliver(std::vector<uint8_t>(400, 1), 1.0), kWaveWriteFailed);
}

TEST_F(WaveSinkPin, AdapterAnswersThroughFilterAndPassThrough) {
    TesmarWaveFilter* own = adapter->Filter();
    // The interface held by the fixture and the adapter's own filter must be the same object, so
    // calls through either reach the same state.
    EXPECT_EQ(filter.Get(), static_cast<dshow::IBaseFilter*>(own));
    EXPECT_EQ(own->GetPinCount(), 1);
    EXPECT_EQ(own->GetPin(0), adapter->Pin());
    EXPECT_EQ(own->GetPin(1), nullptr);
    EXPECT_EQ(adapter->Pin()->Name(), u"Input");
    dshow::GUID clsid;
    EXPECT_EQ(filter->GetClassID(&clsid), com::kSOk);
    EXPECT_EQ(clsid, kClsidTesmarWaveFilter);
    dshow::Ref<dshow::IMediaFilter> media;
    EXPECT_EQ(filter->QueryInterface(dshow::kIidIMediaFilter, media.OutVoid()), com::kSOk);
    EXPECT_EQ(media->SetSyncSource(nullptr), com::kSOk);
    dshow::Ref<dshow::IMediaSeeking> seeking;
    ASSERT_EQ(filter->QueryInterface(dshow::kIidIMediaSeeking, seeking.OutVoid()), com::kSOk);
    int64_t value = 0;
    // The seeking interface can be had before anything is connected, but its calls then fail,
    // since there is no upstream pin to pass them to.
    EXPECT_EQ(seeking->GetDuration(&value), dshow::kVfwENotConnected); // nothing upstream
    dshow::Ref<dshow::IMediaSeeking> again;
    ASSERT_EQ(filter->QueryInterface(dshow::kIidIMediaSeeking, again.OutVoid()), com::kSOk);
    EXPECT_EQ(again.Get(), seeking.Get()); // made once
    dshow::Ref<dshow::IVideoWindow> none;
    EXPECT_EQ(filter->QueryInterface(dshow::kIidIVideoWindow, none.OutVoid()), com::kENoInterface);
    EXPECT_EQ(adapter->Pin()->QueryInternalConnections(nullptr, nullptr), com::kENotImpl);
    EXPECT_EQ(adapter->Pin()->NewSegment(0, 10, 1.0), com::kSOk);
    EXPECT_EQ(own->Pause(), com::kSOk);
    EXPECT_EQ(own->State(), dshow::kStatePaused);
}

namespace wavesink {

// A source of PCM blocks on its own streaming thread: `blocks` blocks of `bytes` bytes, then the end
// of the stream, or (hang) nothing more until the graph stops; with a start delay it first waits that
// long (as a decoder opening its file does). Its output answers seeking.
class PcmSource final : public dshow::BaseFilter {
public:
    // The output pin belongs to the filter once AddPin has taken it; output_ only refers to it.
    // rate_ is in bytes a second, worked out in double, and serves to turn byte positions into
    // times.
    PcmSource(uint16_t channels, uint32_t rate, uint16_t bits, int blocks, int32_t bytes, bool hang,
              std::chrono::milliseconds startDelay = {})
        : BaseFilter(kClsidPcmSource), block_(WaveBlock(1, channels, rate, bits)), blocks_(blocks),
          bytes_(bytes), hang_(hang), rate_(double(rate) * channels * bits / 8), startDelay_(startDelay) {
        output_ = &AddPin(std::make_unique<SeekingPin>(*this));
    }
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin&) override {
        dshow::MediaType type = WaveType(block_);
        // WaveType leaves the format pointing into block_. The proposal gets its own allocation
        // instead, so it does not share the filter's vector.
        type.format = new uint8_t[block_.size()];
        std::memcpy(type.format, block_.data(), block_.size());
        return {type};
    }
    // stop_ is cleared before the thread exists, so no lock is needed. A previous thread must have
    // been joined by StopStreaming, because assigning to a joinable std::thread ends the program.
    // The context is captured by reference and has to outlive the thread.
    void StartStreaming(dshow::StreamContext& context) override {
        stop_ = false;
        thread_ = std::thread([this, &context] { Stream(context); });
    }
    void StopStreaming() override {
        {
            // stop_ changes under the lock so that the streaming thread cannot test it, miss the
            // notification and then sleep for good.
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        woken_.notify_all();
        // The joinable test allows a stop without a start, and a second stop. After the join no
        // more samples come from this source.
        if (thread_.joinable()) thread_.join();
    }

private:
    static constexpr dshow::GUID kClsidPcmSource{0x5E1F0A11, 0x2B3C, 0x4D5E, {1, 2, 3, 4, 5, 6, 7, 8}};

    struct SeekingPin final : dshow::BasePin, dshow::IMediaSeeking {
        explicit SeekingPin(BaseFilter& filter) : BasePin(filter, dshow::kPinOutput, u"Output") {}
        // Both bases declare the three basic interface methods. Forwarding them to BasePin gives
        // the pin one identity and one count, whichever interface the caller holds.
        dshow::HRESULT QueryInterface(const dshow::GUID& iid, void** object) override {
            return BasePin::QueryInterface(iid, object);
        }
        uint32_t AddRef() override { return BasePin::AddRef(); }
        uint32_t Release() override { return BasePin::Release(); }
        void* FindPinInterface(const dshow::GUID& iid) override {
            // The cast has to come before the conversion to void*, because the IMediaSeeking part
            // lies at its own address inside the pin.
            return iid == dshow::kIidIMediaSeeking ? static_cast<dshow::IMediaSeeking*>(this) : nullptr;
        }
        dshow::HRESULT GetDuration(int64_t* d) override { return *d = 0, com::kSOk; }
        dshow::HRESULT GetCurrentPosition(int64_t* p) override { return *p = 0, com::kSOk; }
        dshow::HRESULT GetStopPosition(int64_t* s) override { return *s = 0, com::kSOk; }
        dshow::HRESULT SetPositions(int64_t*, uint32_t, int64_t*, uint32_t) override { return com::kSOk; }
    };

    void Stream(dshow::StreamContext& context) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            // A stop during the start delay ends the thread without an end of stream. With no
            // delay the wait only tests stop_ and goes on. The inner scope frees the lock before
            // delivery, so StopStreaming can take it while samples are flowing.
            if (woken_.wait_for(hold, startDelay_, [this] { return stop_; })) return;
        }
        std::vector<uint8_t> data(size_t(bytes_), 0x40);
        for (int i = 0; i < blocks_ && !context.Stopping(); ++i) {
            dshow::StreamSample sample;
            sample.data = data.data();
            sample.size = bytes_;
            // Computed from the block index, not summed up, so rounding errors do not pile up.
            // With 3200 bytes at 32000 a second, block 1 starts at 1000000 units, or 0.1 s.
            sample.time = int64_t(double(i) * bytes_ / rate_ * 1e7 + 0.5);
            // Any answer but kSOk ends the sending. A source that does not hang still delivers the
            // end of the stream afterwards.
            if (output_->Deliver(sample) != com::kSOk) break;
        }
        if (!hang_) {
            output_->DeliverEndOfStream();
            return;
        }
        std::unique_lock<std::mutex> hold(lock_);
        // Keeps the thread alive without sending anything, so the sink sees a stall and not an
        // end. Only StopStreaming ends this wait.
        woken_.wait(hold, [this] { return stop_; });
    }

    std::vector<uint8_t> block_;
    int blocks_;
    int32_t bytes_;
    bool hang_;
    double rate_;
    std::chrono::milliseconds startDelay_;
    dshow::BasePin* output_ = nullptr;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable woken_;
    bool stop_ = false;
};

struct Progress {
    std::vector<std::pair<int32_t, int32_t>> calls;
    // The number of the call, counted from 1, that answers false. The -1 matches no count, so by
    // default all calls answer true.
    int answerFalseAt = -1;
    static bool Call(void* context, int32_t done, int32_t total) {
        auto* self = static_cast<Progress*>(context);
        self->calls.emplace_back(done, total);
        return int(self->calls.size()) != self->answerFalseAt;
    }
};

void NoSleep(uint32_t) {}

// The engine's clock for the stall tests: a quarter of a second further at every reading, so that a
// second without progress passes in a few polls.
uint64_t g_fastClock = 0;
// Four readings make up one second. The counter is not reset between tests and just goes on
// rising.
uint64_t FastClock() {
    return g_fastClock += 250;
}

class WaveSinkRun : public WaveSinkPin {
protected:
    void SetUp() override {
        // The base part comes first, since the runs need its adapter and filter. The system
        // classes have to be registered before the filter graph can be created by its class id.
        WaveSinkPin::SetUp();
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIGraphBuilder, graph.OutVoid()),
                  com::kSOk);
    }
    void TearDown() override {
        // Both hooks are cleared whether or not the test set them, so that none carries over into
        // the next test. The graph and then the filter are released before CoUninitialize, because
        // no interface may be held past it.
        SetSleepFunction(nullptr);
        SetMillisecondsFunction(nullptr);
        graph.Reset();
        WaveSinkPin::TearDown();
        com::CoUninitialize();
    }
    // The source into the sink, connected directly.
    void Connect(PcmSource* source) {
        // The caller passes a bare new PcmSource and held takes charge of it, which keeps source
        // valid for the pin lookup below. Want must be called before Connect, because the sink
        // checks the offered type against the request while connecting.
        dshow::Ref<dshow::IBaseFilter> held;
        held.Attach(source);
        ASSERT_EQ(graph->AddFilter(held.Get(), u"PCM"), com::kSOk);
        ASSERT_EQ(graph->AddFilter(filter.Get(), nullptr), com::kSOk);
        dshow::IPin* output = source->Pins()[0].get();
        ASSERT_EQ(graph->ConnectDirect(output, adapter->Pin(), nullptr), com::kSOk);
    }
    std::string Run(double start, double end, Progress& progress) {
        // Errors become text, so one comparison with "" or with "KV_X" and a number shows both
        // that a run failed and how.
        std::string error;
        try {
            RunAudioExtraction(graph.Get(), adapter, Progress::Call, start, end, &progress);
        } catch (const KV_X& x) {
            error = "KV_X " + std::to_string(x.GetError());
        } catch (const com::_com_error& e) {
            error = "com " + std::to_string(e.Error());
        }
        return error;
    }

    dshow::Ref<dshow::IGraphBuilder> graph;
};

} // namespace wavesink

using wavesink::PcmSource;
using wavesink::Progress;
using wavesink::WaveSinkRun;

TEST_F(WaveSinkRun, EightBitMonoBecomesFourBytesAByte) {
    Want(1, 8000, 8);
    Connect(new PcmSource(1, 8000, 8, 20, 800, false)); // 2 s
    Progress progress;
    EXPECT_EQ(Run(0.0, 0.0, progress), ""); // end 0: to the end of the stream
    EXPECT_EQ(written.All().size(), size_t(20 * 800 * 4));
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back(), std::make_pair(0, 0));
    // By the 8-bit rule, 0x40 becomes the bytes 40 C0, here once for each channel.
    EXPECT_EQ(written.All().substr(0, 4), std::string("\x40\xC0\x40\xC0", 4));
}

TEST_F(WaveSinkRun, AFalseProgressAnswerStopsButReportsTheEnd) {
    Want(2, 8000, 16);
    // This source never ends its stream, so it is the false answer that should stop the run.
    // Exactly two calls are expected: the one answering false and the closing report at the full 5
    // of 5 seconds.
    Connect(new PcmSource(2, 8000, 16, 4, 3200, true)); // 0.4 s, then nothing
    Progress progress;
    progress.answerFalseAt = 1;
    EXPECT_EQ(Run(0.0, 5.0, progress), "");
    ASSERT_EQ(progress.calls.size(), 2u);
    EXPECT_EQ(progress.calls.back(), std::make_pair(5, 5));
}

TEST_F(WaveSinkRun, AStallLongBeforeTheEndIsAnError) {
    SetMillisecondsFunction(wavesink::FastClock);
    Want(2, 8000, 16);
    // One block of 0.1 s against a requested end of 10 s: 9.9 s are missing when the stream falls
    // silent.
    Connect(new PcmSource(2, 8000, 16, 1, 3200, true));
    Progress progress;
    EXPECT_EQ(Run(0.0, 10.0, progress), "KV_X -19004");
}

// The engine's sleeps return at once (as a test of a recorder makes them) while the decoder takes a
// while for its first block: the wait is still real, so the slow start is no stall and the run ends
// with the whole stream.
TEST_F(WaveSinkRun, ASkippedSleepDoesNotMakeASlowStartAStall) {
    SetSleepFunction(wavesink::NoSleep);
    Want(2, 8000, 16);
    Connect(new PcmSource(2, 8000, 16, 4, 3200, false, std::chrono::milliseconds(100)));
    Progress progress;
    EXPECT_EQ(Run(0.0, 0.0, progress), "");
    // The source is already 16-bit stereo, so the byte count passes through unchanged: 12800
    // bytes, or 0.4 s.
    EXPECT_EQ(written.All().size(), size_t(4 * 3200));
}

TEST_F(WaveSinkRun, AStallNearTheEndEndsTheRun) {
    SetMillisecondsFunction(wavesink::FastClock);
    Want(2, 8000, 16);
    // The same source as in the error case above. With the end at 1 s only 0.9 s are missing, and
    // the run counts as finished and reports 1 of 1.
    Connect(new PcmSource(2, 8000, 16, 1, 3200, true));
    Progress progress;
    EXPECT_EQ(Run(0.0, 1.0, progress), "");
    EXPECT_EQ(progress.calls.back(), std::make_pair(1, 1));
}

TEST_F(WaveSinkRun, ResamplesThroughTheAcmWrapper) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("wavesink");
    const std::string path = folder.Path("tone.wav");
    int status = -1;
    outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -ac 2 "
        "-threads 1 -c:a pcm_s16le '" +
            path + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    // Widens the path unit by unit, which is right for ASCII paths.
    const std::u16string source(path.begin(), path.end());
    Progress progress;
    std::string error;
    try {
        // The graph is still empty here, so the call gets the file name and builds the chain
        // itself. It also takes the writer directly; the fixture's own adapter plays no part.
        ExtractAudioThroughGraph(graph.Get(), source, nullptr, 2, 44100, 16, false, 0.0, 0.0,
                                 wavesink::Written::Write, &written, Progress::Call, &progress);
    } catch (const com::_com_error& e) {
        error = "com " + std::to_string(e.Error());
    }
    ASSERT_EQ(error, "");
    dshow::Ref<dshow::IBaseFilter> wrapper;
    // Proves that the step from 48000 to 44100 Hz went through the wrapper and not by some other
    // way.
    EXPECT_EQ(graph->FindFilterByName(u"ACM Wrapper", wrapper.Out()), com::kSOk);
    const std::string reference =
        outsidetool::Run("ffmpeg -v error -threads 1 -i '" + path + "' -ar 44100 -ac 2 -f s16le -", &status);
    ASSERT_EQ(status, 0);
    const std::string ours = written.All();
    // Two resamplers may differ in length at the ends, so 64 frames of 4 bytes are allowed. For
    // the same reason the contents are compared by signal-to-noise ratio and not byte by byte.
    EXPECT_NEAR(double(ours.size()), double(reference.size()), 4.0 * 64);
    EXPECT_GT(pcmcompare::AlignedSnr(ours, reference, 2), 40.0);
}

TEST_F(WaveSinkRun, TakesTheRenderedAudioAndDropsTheVideo) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    outsidetool::ScratchFolder folder("wavesink");
    const std::string path = folder.Path("clip.mov");
    int status = -1;
    outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i "
        "sine=sample_rate=44100:duration=1 -ac 2 -threads 1 -c:v mjpeg -c:a pcm_s16le '" +
            path + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const std::u16string source(path.begin(), path.end());
    ASSERT_EQ(graph->RenderFile(source.c_str(), nullptr), com::kSOk);
    dshow::Ref<dshow::IBaseFilter> found;
    // Both renderers have to be there beforehand, or finding them gone after the extraction would
    // prove nothing.
    ASSERT_TRUE(DirectShowUtils::FindVideoWindow(graph.Get(), found));
    ASSERT_TRUE(DirectShowUtils::FindBasicAudio(graph.Get(), found));
    Progress progress;
    std::string error;
    try {
        // The true goes with a graph that RenderFile has already built, unlike the empty graph of
        // the resampling test.
        ExtractAudioThroughGraph(graph.Get(), source, nullptr, 2, 44100, 16, true, 0.0, 0.0,
                                 wavesink::Written::Write, &written, Progress::Call, &progress);
    } catch (const com::_com_error& e) {
        error = "com " + std::to_string(e.Error());
    }
    ASSERT_EQ(error, "");
    EXPECT_FALSE(DirectShowUtils::FindVideoWindow(graph.Get(), found));
    EXPECT_FALSE(DirectShowUtils::FindBasicAudio(graph.Get(), found));
    // The whole second, from 0 to the graph's stop time, as 16-bit stereo at 44.1 kHz.
    EXPECT_NEAR(double(written.All().size()), 44100.0 * 4, 4.0 * 1024);
    ASSERT_FALSE(progress.calls.empty());
    // The end was passed as 0, yet the report says 1 of 1: for a rendered graph the length comes
    // from the graph's stop time.
    EXPECT_EQ(progress.calls.back(), std::make_pair(1, 1));
}
