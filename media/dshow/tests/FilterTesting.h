// What the filter libraries' tests share: a library loaded as the graph's owner loads it, with its
// four entry points; and a source that pushes given samples through its "Output" pin on a thread of
// its own, as a device or file source does.
#pragma once

#include "outside/com/Server.h"
#include "outside/dshow/FilterBase.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace media::dshow::testing {

using com::GUID;
using com::HRESULT;

// The filters' registration goes into a registry of this program's own for its whole run: the
// user's registry stays as it was, and programs run side by side do not change each other's keys.
inline win32_test::RegistryFolder programRegistry;

class FilterLibrary {
public:
    explicit FilterLibrary(const char* hostPath)
        : module_(win32::LoadLibraryA(win32::HostPathToDriveC(hostPath).c_str())) {
        EXPECT_NE(module_, nullptr) << hostPath;
    }
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;
    ~FilterLibrary() {
        if (module_ != nullptr) win32::FreeLibrary(module_);
    }

    template <typename Function> Function Entry(const char* name) const {
        return reinterpret_cast<Function>(win32::GetProcAddress(module_, name));
    }
    HRESULT Register() const { return Entry<HRESULT (*)()>("DllRegisterServer")(); }
    HRESULT Unregister() const { return Entry<HRESULT (*)()>("DllUnregisterServer")(); }
    HRESULT CanUnloadNow() const { return Entry<HRESULT (*)()>("DllCanUnloadNow")(); }
    // An object of the class through the library's class factory; the interface's result.
    HRESULT Create(const GUID& clsid, const GUID& iid, void** object) const {
        com::IClassFactory* factory = nullptr;
        const HRESULT got = Entry<com::DllGetClassObjectFunction>("DllGetClassObject")(
            clsid, com::kIidIClassFactory, reinterpret_cast<void**>(&factory));
        if (com::Failed(got)) return got;
        const HRESULT made = factory->CreateInstance(nullptr, iid, object);
        factory->Release();
        return made;
    }

private:
    win32::HMODULE module_;
};

// Runs a command through the shell: its standard output and exit status.
inline std::pair<std::string, int> RunTool(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    return {output, pclose(pipe)};
}

// The type of a PAL DV stream as a device delivers it (major type video, 144,000-byte samples).
inline ::dshow::MediaType DvType() {
    ::dshow::MediaType type;
    type.majorType = ::dshow::kMediaTypeVideo;
    type.sampleSize = 144000;
    return type;
}

// Pushes its samples (each with its time) when the graph starts streaming, then ends the stream.
class PushSource final : public ::dshow::BaseFilter {
public:
    PushSource(::dshow::MediaType type, std::vector<std::vector<uint8_t>> samples)
        : PushSource(std::vector<::dshow::MediaType>{type}, std::move(samples)) {}
    // A source that can give any of the types (proposed in this order).
    PushSource(std::vector<::dshow::MediaType> types, std::vector<std::vector<uint8_t>> samples)
        : BaseFilter(GUID{}), types_(std::move(types)), samples_(std::move(samples)) {
        AddPin(::dshow::kPinOutput, u"Output");
    }
    std::vector<::dshow::MediaType> ProposedTypes(const ::dshow::BasePin&) override {
        std::vector<::dshow::MediaType> copies(types_.size());
        for (size_t i = 0; i < types_.size(); ++i) ::dshow::CopyMediaType(copies[i], types_[i]);
        return copies;
    }
    void StartStreaming(::dshow::StreamContext&) override {
        thread_ = std::thread([this] {
            int64_t time = 0;
            for (size_t i = 0; i < samples_.size(); ++i) {
                const std::vector<uint8_t>& bytes = samples_[i];
                ::dshow::StreamSample sample;
                sample.data = bytes.data();
                sample.size = int32_t(bytes.size());
                sample.time = time;
                sample.stop = time + 400000;
                time += 400000;
                if (before) before(i, sample);
                results.push_back(Pins()[0]->Deliver(sample));
            }
            Pins()[0]->DeliverEndOfStream();
        });
    }
    void StopStreaming() override {
        if (thread_.joinable()) thread_.join();
    }
    std::vector<HRESULT> results; // read after StopStreaming
    // Called on the streaming thread before each sample goes out; may change it or wait.
    std::function<void(size_t index, ::dshow::StreamSample& sample)> before;

private:
    ~PushSource() override { StopStreaming(); }
    std::vector<::dshow::MediaType> types_;
    std::vector<std::vector<uint8_t>> samples_;
    std::thread thread_;
};

// A clock whose time the test sets.
class SetClock final : public ::dshow::IReferenceClock {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (iid != com::kIidIUnknown && iid != ::dshow::kIidIReferenceClock) return com::kENoInterface;
        *object = this;
        AddRef();
        return com::kSOk;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override { return --references_; } // lives on the test's stack
    HRESULT GetTime(int64_t* time) override {
        *time = now;
        return com::kSOk;
    }
    std::atomic<int64_t> now{0};

private:
    std::atomic<uint32_t> references_{0};
};

// A renderer that keeps a copy of every sample it receives, with its times and flags.
class CollectingSink final : public ::dshow::RendererFilter {
public:
    struct Received {
        std::vector<uint8_t> bytes;
        ::dshow::StreamSample sample; // data not valid after the call
    };
    CollectingSink() : RendererFilter(GUID{}) { AddPin(::dshow::kPinInput, u"Input"); }
    // A sink that takes only the subtype (a renderer of one format).
    explicit CollectingSink(const ::dshow::Guid& only) : CollectingSink() { only_ = only; }
    bool AcceptsType(const ::dshow::BasePin&, const ::dshow::MediaType& type) override {
        return only_ == ::dshow::Guid{} || type.subtype == only_;
    }
    HRESULT Receive(::dshow::BasePin&, const ::dshow::StreamSample& sample) override {
        std::unique_lock hold(mutex_);
        received_.push_back({std::vector<uint8_t>(sample.data, sample.data + sample.size), sample});
        received_.back().sample.data = nullptr;
        if (!holdSamples) received_.back().sample.holder.reset();
        if (gate_ != nullptr) {
            arrived_.notify_all();
            opened_.wait(hold, [this] { return gateOpen_; });
        }
        arrived_.notify_all();
        return com::kSOk;
    }
    std::vector<Received> Samples() {
        std::lock_guard hold(mutex_);
        std::vector<Received> copy = received_;
        for (Received& r : copy) r.sample.holder.reset();
        return copy;
    }
    // Lets go of the samples it held.
    void LetGo() {
        std::lock_guard hold(mutex_);
        for (Received& r : received_) r.sample.holder.reset();
    }
    // Waits until at least count samples have arrived (a wait on their arrival, not on a clock).
    void WaitFor(size_t count) {
        std::unique_lock hold(mutex_);
        arrived_.wait(hold, [&] { return received_.size() >= count; });
    }
    // While closed, Receive blocks after noting the sample, as a slow renderer would.
    void CloseGate() {
        std::lock_guard hold(mutex_);
        gate_ = &gateOpen_;
        gateOpen_ = false;
    }
    void OpenGate() {
        std::lock_guard hold(mutex_);
        gateOpen_ = true;
        opened_.notify_all();
    }
    bool holdSamples = false; // set before streaming

private:
    ~CollectingSink() override = default;
    std::mutex mutex_;
    std::condition_variable arrived_, opened_;
    bool* gate_ = nullptr;
    bool gateOpen_ = true;
    std::vector<Received> received_;
    ::dshow::Guid only_{};
};

// A graph made through the class table, with its control and events; filters added are removed when
// it goes.
class TestGraph {
public:
    TestGraph() {
        com::CoInitialize(nullptr);
        EXPECT_EQ(com::CoCreateInstance(::dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        ::dshow::kIidIGraphBuilder, graph_.OutVoid()),
                  com::kSOk);
        EXPECT_EQ(::dshow::QueryRef(graph_.Get(), ::dshow::kIidIMediaControl, control_), com::kSOk);
        EXPECT_EQ(::dshow::QueryRef(graph_.Get(), ::dshow::kIidIMediaEvent, events_), com::kSOk);
    }
    TestGraph(const TestGraph&) = delete;
    TestGraph& operator=(const TestGraph&) = delete;
    ~TestGraph() {
        control_->Stop();
        for (::dshow::Ref<::dshow::IBaseFilter>& filter : filters_) graph_->RemoveFilter(filter.Get());
        filters_.clear();
        control_.Reset();
        events_.Reset();
        graph_.Reset();
        com::CoUninitialize();
    }
    void Add(::dshow::IBaseFilter* filter, const char16_t* name) {
        EXPECT_EQ(graph_->AddFilter(filter, name), com::kSOk);
        filters_.emplace_back(filter);
    }
    // Connects the named output of one filter to the named input of another.
    HRESULT Connect(::dshow::IBaseFilter* from, const char16_t* output, ::dshow::IBaseFilter* to,
                    const char16_t* input) {
        ::dshow::Ref<::dshow::IPin> out, in;
        if (com::Failed(from->FindPin(output, out.Out())) || com::Failed(to->FindPin(input, in.Out())))
            return ::dshow::kVfwENotFound;
        return graph_->ConnectDirect(out.Get(), in.Get(), nullptr);
    }
    // Runs until every renderer saw the end of its stream, then stops.
    void RunToEnd() {
        ASSERT_EQ(control_->Run(), com::kSOk);
        int32_t code = 0;
        EXPECT_EQ(events_->WaitForCompletion(-1, &code), com::kSOk);
        EXPECT_EQ(code, ::dshow::kEcComplete);
        ASSERT_EQ(control_->Stop(), com::kSOk);
    }
    ::dshow::IMediaControl* Control() const { return control_.Get(); }
    ::dshow::IMediaEvent* Events() const { return events_.Get(); }
    // The graph's reference clock (null: none), handed by the graph to every filter in it.
    void SetClock(::dshow::IReferenceClock* clock) {
        ::dshow::Ref<::dshow::IMediaFilter> timing;
        ASSERT_EQ(::dshow::QueryRef(graph_.Get(), ::dshow::kIidIMediaFilter, timing), com::kSOk);
        ASSERT_EQ(timing->SetSyncSource(clock), com::kSOk);
    }

private:
    ::dshow::Ref<::dshow::IGraphBuilder> graph_;
    ::dshow::Ref<::dshow::IMediaControl> control_;
    ::dshow::Ref<::dshow::IMediaEvent> events_;
    std::vector<::dshow::Ref<::dshow::IBaseFilter>> filters_;
};

// A text or number value under HKEY_CLASSES_ROOT; "<none>" or ~0 when missing.
inline std::string RegistryText(const std::string& key, const char* name) {
    win32::HKey opened = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyClassesRoot, key.c_str(), 0, win32::kKeyRead, &opened) != 0)
        return "<none>";
    char value[512] = {};
    uint32_t size = sizeof value, type = 0;
    const uint32_t status =
        win32::RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<uint8_t*>(value), &size);
    win32::RegCloseKey(opened);
    return status == 0 ? std::string(value) : "<none>";
}

inline uint32_t RegistryNumber(const std::string& key, const char* name) {
    win32::HKey opened = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyClassesRoot, key.c_str(), 0, win32::kKeyRead, &opened) != 0)
        return ~0u;
    uint8_t value[4] = {};
    uint32_t size = sizeof value, type = 0;
    const uint32_t status = win32::RegQueryValueExA(opened, name, nullptr, &type, value, &size);
    win32::RegCloseKey(opened);
    return status == 0 && type == win32::kRegDword
               ? uint32_t(value[0] | value[1] << 8 | value[2] << 16 | uint32_t(value[3]) << 24)
               : ~0u;
}

} // namespace media::dshow::testing
