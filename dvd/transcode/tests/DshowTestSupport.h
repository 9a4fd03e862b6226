// Shared helpers of the video graph tests: a drive with a private registry and a C: drive, COM set up
// with the system classes, a filter made of listed pins, and graph queries by filter name.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/transcode/tests/PipesTestSupport.h"
#include "outside/com/Com.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/Graph.h"

namespace dshowtest {

using dshow::Ref;

// One pin of a TestFilter: direction, name and, for outputs, the one type it proposes; an input
// with a major type accepts only that.
struct PinSpec {
    dshow::PinDirection direction;
    std::u16string name;
    dshow::Guid major{};
    dshow::Guid subtype{};
};

inline const com::GUID kClsidTestFilter = com::GuidFromString("{0D5C0E4A-7A38-4F3B-9F1E-5A1D2C3B4A59}");

// A filter made of the listed pins; EnumPins answers enumFailure when that is set.
class TestFilter : public dshow::BaseFilter {
public:
    explicit TestFilter(const std::vector<PinSpec>& pins) : BaseFilter(kClsidTestFilter), specs_(pins) {
        for (const PinSpec& pin : pins) AddPin(pin.direction, pin.name);
    }
    dshow::HRESULT EnumPins(dshow::IEnumPins** pins) override {
        if (enumFailure != 0) return enumFailure;
        return BaseFilter::EnumPins(pins);
    }
    bool AcceptsType(const dshow::BasePin& pin, const dshow::MediaType& type) override {
        const PinSpec& spec = SpecOf(pin);
        if (pin.Direction() == dshow::kPinOutput) return BaseFilter::AcceptsType(pin, type);
        return spec.major == dshow::kGuidNull || type.majorType == spec.major;
    }
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin& pin) override {
        const PinSpec& spec = SpecOf(pin);
        if (pin.Direction() != dshow::kPinOutput) return {};
        dshow::MediaType type;
        type.majorType = spec.major;
        type.subtype = spec.subtype;
        return {type};
    }

    dshow::HRESULT enumFailure = 0;

private:
    const PinSpec& SpecOf(const dshow::BasePin& pin) const {
        for (size_t i = 0; i < Pins().size(); ++i) {
            if (Pins()[i].get() == &pin) return specs_[i];
        }
        return specs_.front();
    }
    std::vector<PinSpec> specs_;
};

// Makes a TestFilter held by the returned reference and, with a graph, adds it under name.
inline Ref<dshow::IBaseFilter> MakeFilter(dshow::IGraphBuilder* graph, const char16_t* name,
                                          const std::vector<PinSpec>& pins, TestFilter** made = nullptr) {
    auto* filter = new TestFilter(pins);
    Ref<dshow::IBaseFilter> held;
    held.Attach(filter);
    if (made) *made = filter;
    if (graph) {
        EXPECT_EQ(graph->AddFilter(filter, name), com::kSOk);
    }
    return held;
}

inline Ref<dshow::IPin> Pin(dshow::IBaseFilter* filter, const char16_t* name) {
    Ref<dshow::IPin> pin;
    EXPECT_EQ(filter->FindPin(name, pin.Out()), com::kSOk);
    return pin;
}

// The filter of the graph with that name, or empty.
inline Ref<dshow::IBaseFilter> Named(dshow::IGraphBuilder* graph, const char16_t* name) {
    Ref<dshow::IBaseFilter> filter;
    if (graph->FindFilterByName(name, filter.Out()) != com::kSOk) filter.Reset();
    return filter;
}

// The name of the filter at the other end of the pin's connection; empty when unconnected.
inline std::u16string PeerFilterName(dshow::IPin* pin) {
    Ref<dshow::IPin> peer;
    if (pin->ConnectedTo(peer.Out()) != com::kSOk) return {};
    dshow::PinInfo info;
    peer->QueryPinInfo(&info);
    Ref<dshow::IBaseFilter> owner;
    owner.Attach(info.filter);
    dshow::FilterInfo filterInfo;
    owner->QueryFilterInfo(&filterInfo);
    if (filterInfo.graph) filterInfo.graph->Release();
    return filterInfo.name;
}

// Drive T: and a C: drive with a TEMP folder on temporary folders, the registry's hives in a private
// folder of their own, COM initialised with the system classes registered, the display at 24 bits.
class GraphDrive : public pipestest::PipesDrive {
protected:
    void SetUp() override {
        PipesDrive::SetUp();
        const char* old = std::getenv("CORVANE_WIN32_REGISTRY");
        hadRegistry_ = old != nullptr;
        if (hadRegistry_) savedRegistry_ = old;
        hives_ = Host().parent_path() / "hives";
        std::filesystem::create_directories(hives_);
        std::filesystem::permissions(hives_, std::filesystem::perms::owner_all);
        setenv("CORVANE_WIN32_REGISTRY", hives_.c_str(), 1);
        MapExtraDrive('C', Config(), "c");
        std::filesystem::create_directories(CHost() / "TEMP");
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        dshow::SetDisplayBitsPerPixel(24);
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIGraphBuilder, graph.OutVoid()),
                  com::kSOk);
    }
    void TearDown() override {
        graph.Reset();
        dshow::SetDisplayBitsPerPixel(24);
        com::CoUninitialize();
        if (hadRegistry_)
            setenv("CORVANE_WIN32_REGISTRY", savedRegistry_.c_str(), 1);
        else
            unsetenv("CORVANE_WIN32_REGISTRY");
        PipesDrive::TearDown();
    }
    std::filesystem::path CHost() const { return Host().parent_path() / "c"; }

    // Media files live in T:\media\.
    std::string HostOf(const std::string& name) const { return (Host() / "media" / name).string(); }
    static std::string WinOf(const std::string& name) { return "T:\\media\\" + name; }
    // Makes a media file with ffmpeg (one thread); arguments go between the inputs and the output.
    void Make(const std::string& name, const std::string& inputs, const std::string& output) {
        std::filesystem::create_directories(Host() / "media");
        int status = -1;
        std::string errors;
        const std::string command = "ffmpeg -nostdin -v error -y " + inputs + " -threads 1 " + output;
        if (OnlyGenerated(inputs))
            outsidetool::MadeOnce(command, HostOf(name), &status, &errors);
        else
            errors = outsidetool::Run(command + " '" + HostOf(name) + "' 2>&1", &status);
        ASSERT_EQ(status, 0) << errors;
    }
    // Whether every input is one of ffmpeg's generated sources (the same file comes out every time,
    // so it is made once a run).
    static bool OnlyGenerated(const std::string& inputs) {
        const auto count = [&](const std::string& word) {
            size_t n = 0;
            for (size_t at = inputs.find(word); at != std::string::npos; at = inputs.find(word, at + 1)) ++n;
            return n;
        };
        return count("-i ") == count("-f lavfi -i ");
    }

    // A timeline of one 176 x 144 video group: 0.4 s of a dark clip, then 0.4 s of a light one.
    void MakeDarkThenLightTimeline(const std::string& name) {
        Make("dark.avi", "-f lavfi -i color=c=0x202020:size=176x144:rate=25:duration=0.4", "-c:v ffv1");
        Make("light.avi", "-f lavfi -i color=c=0xE0E0E0:size=176x144:rate=25:duration=0.4", "-c:v ffv1");
        MakeHostFile("media/" + name, "<timeline><group type=\"video\" width=\"176\" height=\"144\"><track>"
                                      "<clip src=\"T:\\media\\dark.avi\" start=\"0\" stop=\"0.4\"/>"
                                      "<clip src=\"T:\\media\\light.avi\" start=\"0\" stop=\"0.4\"/>"
                                      "</track></group></timeline>");
    }

    Ref<dshow::IGraphBuilder> graph;

private:
    std::filesystem::path hives_;
    bool hadRegistry_ = false;
    std::string savedRegistry_;
};

} // namespace dshowtest
