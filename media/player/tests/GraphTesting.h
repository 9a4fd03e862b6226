// What the player's graph tests share: reading how the filters of a graph are connected, and the
// machine-wide DV settings the graphs read.
#pragma once

#include "media/player/DvDeviceGraph.h"
#include "outside/dshow/Graph.h"
#include "outside/win32/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace playertest {

inline constexpr char kTavolen[] = "Software\\Corvane\\Marquel\\7.0\\Settings\\Tavolen";

inline void SetMachineDword(const char* name, uint32_t value) {
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, kTavolen, &key), 0u);
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    ASSERT_EQ(win32::RegSetValueExA(key, name, 0, win32::kRegDword, bytes, 4), 0u);
    win32::RegCloseKey(key);
}

// Whether the device graph's filter graph runs.
inline bool GraphRuns(delvar::DvDeviceGraph& graph) {
    void* control = nullptr;
    if (graph.FilterGraph()->QueryInterface(dshow::kIidIMediaControl, &control) != com::kSOk) return false;
    dshow::FilterState state = dshow::kStateStopped;
    static_cast<dshow::IMediaControl*>(control)->GetState(0, &state);
    static_cast<dshow::IMediaControl*>(control)->Release();
    return state == dshow::kStateRunning;
}

// The name of the filter the named filter's named pin is connected to; "" when it is not.
inline std::string PeerOf(dshow::IGraphBuilder* graph, const char16_t* filterName, const char16_t* pinName) {
    dshow::IBaseFilter* filter = nullptr;
    if (graph->FindFilterByName(filterName, &filter) != com::kSOk) return "(no filter)";
    dshow::IPin* pin = nullptr;
    std::string answer;
    if (filter->FindPin(pinName, &pin) != com::kSOk) {
        answer = "(no pin)";
    } else {
        dshow::IPin* peer = nullptr;
        if (pin->ConnectedTo(&peer) == com::kSOk && peer != nullptr) {
            dshow::PinInfo info;
            peer->QueryPinInfo(&info);
            dshow::FilterInfo named;
            info.filter->QueryFilterInfo(&named);
            if (named.graph != nullptr) named.graph->Release();
            info.filter->Release();
            answer = std::string(named.name.begin(), named.name.end()) + "/" +
                     std::string(info.name.begin(), info.name.end());
            peer->Release();
        }
        pin->Release();
    }
    filter->Release();
    return answer;
}

inline bool HasFilter(dshow::IGraphBuilder* graph, const char16_t* name) {
    dshow::IBaseFilter* filter = nullptr;
    if (graph->FindFilterByName(name, &filter) != com::kSOk) return false;
    filter->Release();
    return true;
}

} // namespace playertest
