// The pull-filter framework: the net's pull loop, its connections and tap files, and the pass-through.
#include "dvd/transcode/pipes/Filters.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace TesmarPipes {

namespace {

// Process-wide number of the next tap file.
std::atomic<int32_t> gNextTapIndex{0};

// The readable class name of a filter, "" for none.
std::string ClassNameOf(const Filter* filter) {
    if (filter == nullptr) return "";
    const char* mangled = typeid(*filter).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
}

// The part of a class name a tap name shows.
std::string TapPart(const Filter* filter) {
    std::string name = ClassNameOf(filter);
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos) name.erase(0, colon + 1);
    if (name.size() > 12) name.resize(12);
    std::replace(name.begin(), name.end(), '<', '_');
    std::replace(name.begin(), name.end(), '>', '_');
    return name;
}

} // namespace

Filter::~Filter() = default;
void Filter::Start() {}
void Filter::Stop() {}

FilterNet::~FilterNet() {
    for (const Member& member : filters_)
        if (member.owned) delete static_cast<Filter*>(member.filter);
    // Newest first, so a tee goes before the buffer and ring under it and a buffer flushes into its
    // file before the file closes.
    for (auto it = streams_.rbegin(); it != streams_.rend(); ++it) delete *it;
}

void FilterNet::AddFilter(FilterSync* filter, bool owned) {
    filters_.push_back(Member{filter, owned});
}

std::string FilterNet::MakeTapName(const Filter* a, const Filter* b, int32_t index) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", index);
    return std::string(number) + "_" + TapPart(a) + "_" + TapPart(b);
}

void FilterNet::Connect(ODataPin& from, IDataPin& to, int32_t bufferSize, bool tap) {
    std::unique_ptr<rt_stream> ring = std::make_unique<ring_rt_stream>(bufferSize);
    rt_stream* bound = ring.get();
    if (!tap) {
        streams_.push_back(ring.release());
    } else {
        const std::string name = MakeTapName(from.owner, to.owner, gNextTapIndex.fetch_add(1));
        FileSpec spec;
        GetAppRelativeSpec(name, spec);
        std::unique_ptr<rt_stream> file =
            std::make_unique<universal_file_rt_stream>(&spec, kFileStreamWrite | kFileStreamTruncate);
        std::unique_ptr<rt_stream> buffer =
            std::make_unique<buffered_rt_stream>(file.get(), 0, tapBufferSize);
        std::unique_ptr<rt_stream> tee = std::make_unique<tee_rt_stream>(ring.get(), buffer.get());
        bound = tee.get();
        streams_.push_back(ring.release());
        streams_.push_back(file.release());
        streams_.push_back(buffer.release());
        streams_.push_back(tee.release());
    }
    from.stream = bound;
    to.stream = bound;
}

void FilterNetSync::StartAll() {
    for (const Member& member : filters_) member.filter->Start();
}

void FilterNetSync::StopAll() {
    for (const Member& member : filters_) member.filter->Stop();
}

int64_t FilterNetSync::Process(OpenTickler progress, int64_t count) {
    if (filters_.empty()) return 0;
    int64_t remaining = count;
    int64_t activity = 0;
    do {
        auto it = filters_.begin();
        const int64_t first = it->filter->Process(progress, remaining);
        remaining -= first;
        activity = first;
        for (++it; it != filters_.end(); ++it)
            activity = std::max(activity, it->filter->Process(OpenTickler(), kProcessAll));
    } while (activity != 0);
    return count - remaining;
}

int64_t PassthroughFilter::Process(OpenTickler, int64_t count) {
    if (!input.IsConnected() || !output.IsConnected() || count <= 0) return 0;
    // Never more than the output takes: a tapped connection's tee writes all it is given to its file
    // even when its ring takes less, so offering more would put bytes into the tap twice.
    const int64_t room = output.stream->GetMaxSize();
    const uint32_t n = uint32_t(std::min({count, kProcessAll, room}));
    if (n == 0) return 0;
    uint32_t copied = 0;
    const int32_t result = input.stream->CopyTo(output.stream, n, &copied);
    if (result != kStreamOK && result != kStreamNoMoreData) ThrowDVDErr(result);
    return int64_t(int32_t(copied));
}

} // namespace TesmarPipes
