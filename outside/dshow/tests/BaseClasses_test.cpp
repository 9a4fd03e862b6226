// The filter-writing base classes: the allocator's pool of counted samples (sizing, commitment, waits
// for a buffer, samples cleared on their return and kept alive downstream), and a push source built
// on CSource/CSourceStream in a graph (buffers sized on connecting, delivery held back while every
// buffer is out downstream, thread start failures and fill errors, the clock the graph hands it).
#include "outside/dshow/BaseClasses.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using com::GUID;
using com::HRESULT;
using dshow::AllocatorProperties;
using dshow::CMediaSample;
using dshow::CMemAllocator;
using dshow::Ref;

// Walks one pool through its states in order: unsized, sized, committed, decommitted with a sample
// still out, and idle again. Each refusal has its own error code, so a caller can tell which step
// is missing.
TEST(AllocatorTest, RefusesBadSizesAndCallsOutOfTurn) {
    CMemAllocator allocator;
    CMediaSample* sample = nullptr;
    EXPECT_EQ(allocator.GetBuffer(&sample), dshow::kErrorNotCommitted);
    EXPECT_EQ(allocator.Commit(), dshow::kErrorSizeNotSet);
    const AllocatorProperties bad[] = {{-1, 16, 1, 0}, {2, -1, 1, 0}, {2, 16, 0, 0}};
    for (const AllocatorProperties& request : bad)
        EXPECT_EQ(allocator.SetProperties(request, nullptr), dshow::kErrorInvalidArgument) << request.buffers;

    AllocatorProperties actual;
    ASSERT_EQ(allocator.SetProperties({2, 16, 4, 8}, &actual), dshow::kOk);
    EXPECT_EQ(actual.buffers, 2);
    EXPECT_EQ(actual.bufferSize, 16);
    EXPECT_EQ(actual.align, 1); // no alignment or prefix beyond what memory gives
    EXPECT_EQ(actual.prefix, 0);
    ASSERT_EQ(allocator.Commit(), dshow::kOk);
    // Resizing is refused for two separate reasons: first because the pool is committed, then,
    // after Decommit, because one sample is still out.
    EXPECT_EQ(allocator.SetProperties({3, 16, 1, 0}, nullptr), dshow::kErrorAlreadyCommitted);
    ASSERT_EQ(allocator.GetBuffer(&sample), dshow::kOk);
    EXPECT_EQ(sample->GetSize(), 16);
    ASSERT_EQ(allocator.Decommit(), dshow::kOk);
    EXPECT_EQ(allocator.SetProperties({3, 16, 1, 0}, nullptr), dshow::kErrorBuffersOutstanding);
    EXPECT_EQ(allocator.Outstanding(), 1);
    // The last sample's return makes the pool resizable without a new allocator; the 32 bytes read
    // below show that the new size took effect.
    sample->Release();
    EXPECT_EQ(allocator.Outstanding(), 0);
    EXPECT_EQ(allocator.SetProperties({3, 32, 1, 0}, nullptr), dshow::kOk);
    ASSERT_EQ(allocator.Commit(), dshow::kOk);
    ASSERT_EQ(allocator.GetBuffer(&sample), dshow::kOk);
    EXPECT_EQ(sample->GetSize(), 32);
    sample->Release();
}

// With every buffer out, GetBuffer waits for one to come back: the waiter gets the very sample that
// was released. Decommit ends such a wait.
TEST(AllocatorTest, GetBufferWaitsForAReturnOrTheDecommit) {
    CMemAllocator allocator;
    ASSERT_EQ(allocator.SetProperties({2, 8, 1, 0}, nullptr), dshow::kOk);
    ASSERT_EQ(allocator.Commit(), dshow::kOk);
    CMediaSample* first = nullptr;
    CMediaSample* second = nullptr;
    ASSERT_EQ(allocator.GetBuffer(&first), dshow::kOk);
    ASSERT_EQ(allocator.GetBuffer(&second), dshow::kOk);
    EXPECT_NE(first, second);

    CMediaSample* third = nullptr;
    int32_t answer = -1;
    // The result holds whichever thread gets there first: if Release runs before the wait begins,
    // GetBuffer finds the sample already back. The join orders the thread's writes to answer and
    // third before the checks.
    std::thread waiter([&] { answer = allocator.GetBuffer(&third); });
    second->Release();
    waiter.join();
    EXPECT_EQ(answer, dshow::kOk);
    EXPECT_EQ(third, second);

    // The pool is empty again, since first and third are both out. third still points at a sample
    // from the earlier wait, so the null check below shows that a failed GetBuffer clears its
    // output.
    std::thread cut([&] { answer = allocator.GetBuffer(&third); });
    allocator.Decommit();
    cut.join();
    EXPECT_EQ(answer, dshow::kErrorNotCommitted);
    EXPECT_EQ(third, nullptr);
    first->Release();
    // third was the same sample as second, so this gives back the reference the waiter obtained;
    // the one from the first GetBuffer went with the earlier Release.
    second->Release();
}

TEST(AllocatorTest, ASampleComesBackClearedAndItsTimesReadAsSet) {
    CMemAllocator allocator;
    // With a single buffer the next GetBuffer can only hand out the same sample, so anything left
    // over from its first use would show.
    ASSERT_EQ(allocator.SetProperties({1, 8, 1, 0}, nullptr), dshow::kOk);
    ASSERT_EQ(allocator.Commit(), dshow::kOk);
    CMediaSample* sample = nullptr;
    ASSERT_EQ(allocator.GetBuffer(&sample), dshow::kOk);
    int64_t start = 0, stop = 0;
    EXPECT_EQ(sample->GetTime(&start, &stop), dshow::kErrorSampleTimeNotSet);
    EXPECT_EQ(sample->GetMediaTime(&start, &stop), dshow::kErrorSampleTimeNotSet);
    // With a start but no stop, GetTime answers kNoStopTime rather than plain success and reports
    // a stop one unit after the start: 400000 gives 400001.
    const int64_t from = 400000;
    sample->SetTime(&from, nullptr);
    EXPECT_EQ(sample->GetTime(&start, &stop), dshow::kNoStopTime);
    EXPECT_EQ(start, 400000);
    EXPECT_EQ(stop, 400001);
    const int64_t to = 800000;
    sample->SetTime(&from, &to);
    sample->SetMediaTime(&from, &to);
    sample->SetSyncPoint(true);
    sample->SetDiscontinuity(true);
    sample->SetPreroll(true);
    // The limit is inclusive: 8 bytes fill the 8-byte buffer exactly, and 9 are refused.
    ASSERT_EQ(sample->SetActualDataLength(8), dshow::kOk);
    EXPECT_EQ(sample->SetActualDataLength(9), dshow::kErrorBufferOverflow);

    {
        // The inner scope matters: if streamed were still alive at the GetBuffer below, the only
        // buffer would be out and the call would wait forever.
        const dshow::StreamSample streamed = sample->ToStream(); // holds the sample while it lives
        EXPECT_EQ(streamed.time, 400000);
        EXPECT_EQ(streamed.stop, 800000);
        EXPECT_EQ(streamed.mediaStart, 400000);
        EXPECT_EQ(streamed.mediaStop, 800000);
        EXPECT_TRUE(streamed.syncPoint && streamed.discontinuity && streamed.preroll && streamed.hasTimes);
        EXPECT_EQ(streamed.size, 8);
    }

    sample->Release();
    CMediaSample* again = nullptr;
    ASSERT_EQ(allocator.GetBuffer(&again), dshow::kOk);
    EXPECT_EQ(again, sample);
    EXPECT_EQ(again->GetTime(&start, &stop), dshow::kErrorSampleTimeNotSet);
    EXPECT_EQ(again->GetMediaTime(&start, &stop), dshow::kErrorSampleTimeNotSet);
    EXPECT_FALSE(again->IsSyncPoint() || again->IsDiscontinuity() || again->IsPreroll());
    EXPECT_EQ(again->GetActualDataLength(), 0);
    again->Release();
}

// A sample streamed downstream stays out of the pool while a copy of it is held, and its bytes stay
// valid even after the allocator has gone.
TEST(AllocatorTest, AHeldSampleOutlivesItsAllocator) {
    // Declared outside the allocator's scope so that it is still there once the allocator has been
    // destroyed.
    dshow::StreamSample held;
    {
        CMemAllocator allocator;
        ASSERT_EQ(allocator.SetProperties({1, 4, 1, 0}, nullptr), dshow::kOk);
        ASSERT_EQ(allocator.Commit(), dshow::kOk);
        CMediaSample* sample = nullptr;
        ASSERT_EQ(allocator.GetBuffer(&sample), dshow::kOk);
        uint8_t* bytes = nullptr;
        sample->GetPointer(&bytes);
        std::memcpy(bytes, "DVSD", 4);
        sample->SetActualDataLength(4);
        held = sample->ToStream();
        // Gives up the test's own reference; held still has one, so the sample goes on counting as
        // outstanding.
        sample->Release();
        EXPECT_EQ(allocator.Outstanding(), 1);
        allocator.Decommit();
        CMediaSample* none = nullptr;
        // Decommit has to come first: on a committed pool whose only buffer is out, this call
        // would wait instead of failing.
        EXPECT_EQ(allocator.GetBuffer(&none), dshow::kErrorNotCommitted);
    }
    ASSERT_EQ(held.size, 4);
    EXPECT_EQ(std::memcmp(held.data, "DVSD", 4), 0);
    // Lets go of what keeps the bytes alive, so held.data must not be read after this.
    held.holder.reset();
}

// CountingStream offers this one subtype and accepts no other.
const dshow::Guid kTestSubtype{0x54534554, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

class CountingSource;

// A stream of numbered 16-byte samples from a pool of three buffers; counts are set by the test.
class CountingStream final : public dshow::CSourceStream {
public:
    CountingStream(HRESULT* result, dshow::CSource* filter)
        : CSourceStream("Counting", result, filter, u"Out") {}
    // Offers a single type at position 0. Later positions answer kVfwSNoMoreItems, a success code
    // that ends the enumeration, while a negative position is an error.
    HRESULT GetMediaType(int32_t position, dshow::MediaType* type) override {
        if (position < 0) return com::kEInvalidArg;
        if (position > 0) return dshow::kVfwSNoMoreItems;
        *type = dshow::MediaType();
        type->majorType = dshow::kMediaTypeVideo;
        type->subtype = kTestSubtype;
        return com::kSOk;
    }
    HRESULT CheckMediaType(const dshow::MediaType& type) override {
        return type.subtype == kTestSubtype ? com::kSOk : com::kEInvalidArg;
    }
    // Replaces the count and size in the request with 3 buffers of 16 bytes and sizes the pool
    // itself. When refusing, it leaves the allocator untouched and returns the error, which fails
    // the connection.
    HRESULT DecideBufferSize(CMemAllocator* allocator, AllocatorProperties* request) override {
        request->buffers = 3;
        request->bufferSize = 16;
        return refuseBuffers ? dshow::kVfwENoAllocator : allocator->SetProperties(*request, nullptr);
    }
    // The end is checked before anything is written, so endAfter = 5 makes 4 the last number sent.
    // filled is not reset between runs, so a second run continues the numbering. The match is
    // exact, so endAfter must not be set below filled, and its default of -1 never matches.
    HRESULT FillBuffer(CMediaSample* sample) override {
        if (filled == endAfter) return endAnswer;
        uint8_t* bytes = nullptr;
        sample->GetPointer(&bytes);
        bytes[0] = uint8_t(filled++);
        sample->SetActualDataLength(1);
        return com::kSOk;
    }
    // A failure here becomes the result of the graph's Run, and neither FillBuffer nor
    // OnThreadDestroy is called for that attempt.
    HRESULT OnThreadCreate() override { return createAnswer; }
    HRESULT OnThreadDestroy() override {
        ++destroyed;
        return com::kSOk;
    }

    // These fields are plain, not atomic, yet the streaming thread uses them. Tests set them
    // before Run and read the counters after Stop, which joins that thread.
    bool refuseBuffers = false;
    HRESULT createAnswer = com::kSOk;
    int endAfter = -1; // the fill that answers endAnswer instead
    HRESULT endAnswer = com::kSFalse;
    int filled = 0, destroyed = 0;
};

class CountingSource final : public dshow::CSource {
public:
    CountingSource() : CSource("Counting source", nullptr, GUID{}) {
        HRESULT made = com::kSOk;
        AddPin(std::make_unique<CountingStream>(&made, this));
    }
    // The cast holds because the constructor adds a CountingStream as the first and only pin.
    CountingStream& Stream() const { return static_cast<CountingStream&>(*Pins()[0]); }

private:
    // Ends streaming while the base part that holds the pin is still whole. Being private, the
    // destructor is reached through Release, so the object has to be created with new.
    ~CountingSource() override { StopStreaming(); }
};

// Keeps every sample it receives (so their buffers stay out of the source's pool) until told to let go.
class HoldingSink final : public dshow::RendererFilter {
public:
    HoldingSink() : RendererFilter(GUID{}) { AddPin(dshow::kPinInput, u"In"); }
    // Called on the source's streaming thread. It returns at once; storing the copy is what keeps
    // the buffer out, so the source blocks later, when it asks for its next buffer.
    HRESULT Receive(dshow::BasePin&, const dshow::StreamSample& sample) override {
        std::lock_guard hold(mutex_);
        held_.push_back(sample);
        arrived_.notify_all();
        return com::kSOk;
    }
    void EndOfStream(dshow::BasePin& input) override {
        {
            // The inner scope releases mutex_ before the base class handles the end, so its work
            // does not run under this lock.
            std::lock_guard hold(mutex_);
            ended_ = true;
        }
        RendererFilter::EndOfStream(input);
    }
    // Samples that came before the call count too. There is no timeout: with three buffers and
    // nothing let go, waiting for a fourth sample would never return.
    void WaitFor(size_t count) {
        std::unique_lock hold(mutex_);
        arrived_.wait(hold, [&] { return held_.size() >= count; });
    }
    // Reads the number FillBuffer put in each sample's first byte, in order of arrival. The bytes
    // are valid because held_ still keeps the buffers.
    std::vector<int> Numbers() {
        std::lock_guard hold(mutex_);
        std::vector<int> numbers;
        for (const dshow::StreamSample& sample : held_) numbers.push_back(sample.data[0]);
        return numbers;
    }
    void LetGo() {
        std::lock_guard hold(mutex_);
        held_.clear();
    }
    bool Ended() {
        std::lock_guard hold(mutex_);
        return ended_;
    }

private:
    ~HoldingSink() override = default;
    // Guards held_ and ended_, which the streaming thread writes and the test's thread reads.
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<dshow::StreamSample> held_;
    bool ended_ = false;
};

// Gives each test a new graph with source and sink added but not connected, so a test can set the
// stream's fields before calling Connect.
class SourceStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        com::CoInitialize(nullptr);
        // Has to precede the CoCreateInstance below, which looks the filter graph up by its class
        // id.
        dshow::RegisterSystemClasses();
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIGraphBuilder, graph_.OutVoid()),
                  com::kSOk);
        ASSERT_EQ(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaControl, control_), com::kSOk);
        ASSERT_EQ(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaEvent, events_), com::kSOk);
        ASSERT_EQ(graph_->AddFilter(source_, u"Source"), com::kSOk);
        ASSERT_EQ(graph_->AddFilter(sink_, u"Sink"), com::kSOk);
    }
    void TearDown() override {
        // Stopping comes first so that no thread is still delivering while the filters are taken
        // out. The interfaces are then released before CoUninitialize. RemoveFilter's results are
        // ignored because a test may have removed a filter already.
        control_->Stop();
        graph_->RemoveFilter(source_);
        graph_->RemoveFilter(sink_);
        source_->Release();
        sink_->Release();
        control_.Reset();
        events_.Reset();
        graph_.Reset();
        com::CoUninitialize();
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. The null type
    // leaves the choice of media type to the connection.
    HRESULT Connect() {
        Ref<dshow::IPin> out, in;
        EXPECT_EQ(source_->FindPin(u"Out", out.Out()), com::kSOk);
        EXPECT_EQ(sink_->FindPin(u"In", in.Out()), com::kSOk);
        return graph_->ConnectDirect(out.Get(), in.Get(), nullptr);
    }
    // The events queued so far.
    std::vector<std::pair<int32_t, intptr_t>> Events() {
        // Polls with a zero timeout until no event is left, which empties the queue. Only the code
        // and first parameter are kept.
        std::vector<std::pair<int32_t, intptr_t>> got;
        int32_t code = 0;
        intptr_t a = 0, b = 0;
        while (events_->GetEvent(&code, &a, &b, 0) == com::kSOk) got.emplace_back(code, a);
        return got;
    }

    Ref<dshow::IGraphBuilder> graph_;
    Ref<dshow::IMediaControl> control_;
    Ref<dshow::IMediaEvent> events_;
    // The fixture owns the reference each filter is created with and gives it back in TearDown,
    // apart from those the graph holds.
    CountingSource* source_ = new CountingSource();
    HoldingSink* sink_ = new HoldingSink();
};

// Three buffers: with all three held downstream the source waits for one to come back; stopping ends
// that wait, and the thread's end runs once.
TEST_F(SourceStreamTest, DeliveryWaitsWhileEveryBufferIsHeldDownstream) {
    ASSERT_EQ(Connect(), com::kSOk);
    AllocatorProperties granted;
    ASSERT_NE(source_->Stream().Allocator(), nullptr);
    ASSERT_EQ(source_->Stream().Allocator()->GetProperties(&granted), dshow::kOk);
    EXPECT_EQ(granted.buffers, 3);
    EXPECT_EQ(granted.bufferSize, 16);
    ASSERT_EQ(control_->Run(), com::kSOk);
    sink_->WaitFor(3);
    ASSERT_EQ(control_->Stop(), com::kSOk); // joins the thread waiting for a fourth buffer
    EXPECT_EQ(sink_->Numbers(), (std::vector<int>{0, 1, 2}));
    // A fill needs a buffer first, so the count stays at 3 whether or not the thread had reached
    // its fourth request when Stop came.
    EXPECT_EQ(source_->Stream().filled, 3);
    EXPECT_EQ(source_->Stream().destroyed, 1);
    EXPECT_FALSE(sink_->Ended()); // stopped, not ended

    // Once the sink lets go, a new run fills the buffers again.
    sink_->LetGo();
    EXPECT_EQ(source_->Stream().Allocator()->Outstanding(), 0);
    // filled stands at 3, so this run sends 3 and 4 and then ends. Two held samples leave the
    // third buffer free for the fill that reports the end.
    source_->Stream().endAfter = 5;
    ASSERT_EQ(control_->Run(), com::kSOk);
    sink_->WaitFor(2);
    int32_t code = 0;
    EXPECT_EQ(events_->WaitForCompletion(-1, &code), com::kSOk);
    ASSERT_EQ(control_->Stop(), com::kSOk);
    EXPECT_EQ(sink_->Numbers(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(sink_->Ended());
}

TEST_F(SourceStreamTest, AFailedBufferDecisionFailsTheConnection) {
    source_->Stream().refuseBuffers = true;
    EXPECT_TRUE(com::Failed(Connect()));
    Ref<dshow::IPin> in, peer;
    ASSERT_EQ(sink_->FindPin(u"In", in.Out()), com::kSOk);
    EXPECT_EQ(in->ConnectedTo(peer.Out()), dshow::kVfwENotConnected);
    EXPECT_EQ(source_->Stream().Allocator(), nullptr);
    // Unconnected, the stream starts no thread.
    ASSERT_EQ(control_->Run(), com::kSOk);
    ASSERT_EQ(control_->Stop(), com::kSOk);
    EXPECT_EQ(source_->Stream().destroyed, 0);
}

TEST_F(SourceStreamTest, AThreadThatCannotStartFailsTheRun) {
    ASSERT_EQ(Connect(), com::kSOk);
    // The cast turns the unsigned literal into a negative HRESULT, which is what marks a failure.
    source_->Stream().createAnswer = int32_t(0x80004005);
    EXPECT_EQ(control_->Run(), int32_t(0x80004005));
    EXPECT_EQ(source_->Stream().filled, 0);
    EXPECT_EQ(source_->Stream().destroyed, 0);
    source_->Stream().createAnswer = com::kSOk;
    // The same connection must run normally after the failed start. Ending at the first fill lets
    // it complete without sending a sample.
    source_->Stream().endAfter = 0;
    ASSERT_EQ(control_->Run(), com::kSOk);
    int32_t code = 0;
    EXPECT_EQ(events_->WaitForCompletion(-1, &code), com::kSOk);
    ASSERT_EQ(control_->Stop(), com::kSOk);
}

// A fill error ends the stream downstream and tells the graph EC_ERRORABORT with the error.
TEST_F(SourceStreamTest, AFillErrorEndsTheStreamAndAbortsWithTheError) {
    ASSERT_EQ(Connect(), com::kSOk);
    // The first fill sends number 0 and the second returns the error, so exactly one sample
    // reaches the sink.
    source_->Stream().endAfter = 1;
    source_->Stream().endAnswer = int32_t(0x8007000E);
    ASSERT_EQ(control_->Run(), com::kSOk);
    int32_t code = 0;
    EXPECT_EQ(events_->WaitForCompletion(-1, &code), com::kSOk);
    ASSERT_EQ(control_->Stop(), com::kSOk);
    EXPECT_EQ(sink_->Numbers(), std::vector<int>{0});
    bool aborted = false;
    // Searches the whole queue because other events may stand beside the abort. Going through
    // int32_t sign-extends the code to match the parameter where intptr_t is 64 bits wide.
    for (const auto& [event, param] : Events())
        aborted = aborted || (event == dshow::kEcErrorAbort && param == intptr_t(int32_t(0x8007000E)));
    EXPECT_TRUE(aborted);
}

// A clock that stands where the test puts it.
class StandingClock final : public dshow::IReferenceClock {
public:
    HRESULT QueryInterface(const GUID&, void**) override { return com::kENoInterface; }
    // Only counts and never deletes, since the clock lives on the test's stack; the count shows
    // who still holds it.
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    HRESULT GetTime(int64_t* time) override {
        *time = now;
        return com::kSOk;
    }
    int64_t now = 0;
    uint32_t references = 0;
};

// The graph hands a filter its own clock on joining, another clock when one is set on the graph, and
// takes it back when the filter leaves.
TEST_F(SourceStreamTest, TheGraphHandsItsClockToTheFilters) {
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph_.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    Ref<dshow::IReferenceClock> graphs, filters;
    ASSERT_EQ(timing->GetSyncSource(graphs.Out()), com::kSOk);
    ASSERT_TRUE(graphs);
    ASSERT_EQ(source_->GetSyncSource(filters.Out()), com::kSOk);
    EXPECT_EQ(filters.Get(), graphs.Get());

    StandingClock clock;
    clock.now = 1000;
    ASSERT_EQ(timing->SetSyncSource(&clock), com::kSOk);
    ASSERT_EQ(source_->GetSyncSource(filters.Out()), com::kSOk);
    EXPECT_EQ(filters.Get(), &clock);
    // Drops the test's own reference, which would spoil the counts below and, as filters is
    // declared before clock, would be released after the clock was gone.
    filters.Reset();
    ASSERT_EQ(Connect(), com::kSOk);
    source_->Stream().endAfter = 0;
    ASSERT_EQ(control_->Run(), com::kSOk);
    clock.now = 1250;
    int64_t time = 0;
    // Stream time is the clock's time less its time at Run: 1250 - 1000 = 250.
    EXPECT_EQ(source_->StreamTime(&time), com::kSOk);
    EXPECT_EQ(time, 250);
    ASSERT_EQ(control_->Stop(), com::kSOk);

    ASSERT_EQ(graph_->RemoveFilter(source_), com::kSOk);
    EXPECT_EQ(source_->StreamTime(&time), dshow::kVfwENoClock);
    EXPECT_EQ(clock.references, 1u); // the graph's own reference only
    // Needed before the test ends: the graph lives until TearDown, by which time the clock on this
    // stack no longer exists.
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    EXPECT_EQ(clock.references, 0u);
}

} // namespace
