// The pull-filter framework: filters, byte and queue pins, the filter net that pulls a chain until a
// whole pass does nothing, and the pass-through filter.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "dvd/operations/streams/Tickler.h"

class rt_stream;

namespace TesmarPipes {

// Root of every filter; always inherited as a virtual base so that one object can be a filter and
// something else at once. Start and Stop do nothing here.
class Filter {
public:
    Filter() = default;
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    virtual ~Filter();
    virtual void Start();
    virtual void Stop();
};

// A filter that can be pulled. Process does as much as the inputs hold, the outputs accept and count
// allows, never waits, and answers how many units it did (0 when nothing could be done); what a unit
// is belongs to each filter. Failures are exceptions, never codes.
class FilterSync : public virtual Filter {
public:
    virtual int64_t Process(OpenTickler progress, int64_t count) = 0;
};

// "As much as possible": the count the net gives every filter but the first.
inline constexpr int64_t kProcessAll = 2147483647;

// A byte pin: the stream it is connected to (null until connected; never owned) and its filter.
struct DataPin {
    explicit DataPin(Filter* ownerFilter) noexcept : owner(ownerFilter) {}
    bool IsConnected() const noexcept { return stream != nullptr; }

    rt_stream* stream = nullptr;
    Filter* owner;
};
struct IDataPin : DataPin {
    using DataPin::DataPin;
};
struct ODataPin : DataPin {
    using DataPin::DataPin;
};

// A record pin over a queue (a std::list, never owned). Queues are first in, first out: a producer
// inserts at the front, a consumer takes from the back. The builder connects two queue pins by
// pointing both at one queue.
template <class Queue> struct MetaDataPin {
    explicit MetaDataPin(Filter* ownerFilter) noexcept : owner(ownerFilter) {}
    bool IsConnected() const noexcept { return queue != nullptr; }

    Queue* queue = nullptr;
    Filter* owner;
};
template <class Queue> struct IMetaDataPin : MetaDataPin<Queue> { using MetaDataPin<Queue>::MetaDataPin; };
template <class Queue> struct OMetaDataPin : MetaDataPin<Queue> { using MetaDataPin<Queue>::MetaDataPin; };

// A chain of filters and the byte connections it made. It deletes the filters added as owned (first)
// and every stream Connect created (then), in that order; filters added as not owned, queues and
// streams the builder pointed pins at stay the builder's and must outlive the net.
class FilterNet {
public:
    FilterNet() = default;
    FilterNet(const FilterNet&) = delete;
    FilterNet& operator=(const FilterNet&) = delete;
    virtual ~FilterNet();

    // Appends the filter; the builder connects its pins through the filter's own type.
    void AddFilter(FilterSync* filter, bool owned);
    // Joins two byte pins by a new ring of bufferSize bytes. With tap, everything written into the
    // connection is also written to a file in the host program's folder (MakeTapName), through a
    // write buffer of tapBufferSize bytes. A tap file that cannot be made throws the file layer's
    // error; the connection is then not made. A ring that cannot be allocated reports its error
    // through the stream.
    void Connect(ODataPin& from, IDataPin& to, int32_t bufferSize, bool tap);

    // The tap name of the connection between the owners of from (a) and to (b), numbered index:
    // index as at least two digits, "_", a's class, "_", b's class; each class name is the text
    // after its last ':', cut to 12 characters, with '<' and '>' made '_'.
    static std::string MakeTapName(const Filter* a, const Filter* b, int32_t index);

    int32_t tapBufferSize = 65536;

protected:
    struct Member {
        FilterSync* filter;
        bool owned;
    };
    std::list<Member> filters_;
    std::list<rt_stream*> streams_;
};

// A net that is itself a filter: Start and Stop start and stop every member in list order, and
// Process runs the pull loop, so a whole chain can be handed to a driver as one filter.
class FilterNetSync : public FilterNet, public FilterSync {
public:
    void Start() override { StartAll(); }
    void Stop() override { StopAll(); }
    void StartAll();
    void StopAll();
    // Runs passes until one does nothing: the first filter gets progress and what is left of count,
    // the others an empty progress and kProcessAll. Answers the first filter's work (count minus what
    // is left); 0 at once without filters. Count 0 still runs one pass.
    int64_t Process(OpenTickler progress, int64_t count) override;
};

// Copies bytes from its input stream to its output stream.
class PassthroughFilter : public FilterSync {
public:
    PassthroughFilter() : input(this), output(this) {}
    // Up to count bytes (at most 2^31 - 1 per call, never more than the output's free space); 0 when a pin is
    // unconnected or count <= 0. A stream failure other than "no more data" is thrown as a DVD error with its
    // code.
    int64_t Process(OpenTickler progress, int64_t count) override;

    IDataPin input;
    ODataPin output;
};

} // namespace TesmarPipes
