// The graph manager of the stand-in: named filters, connections, rendering of output pins onto the
// default renderers, and the media-type copies and identifiers of the graph interfaces.
#include "outside/dshow/Graph.h"

#include "outside/dshow/Enumerators.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/SystemFilters.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace dshow {

MediaType* CreateMediaType(const MediaType& type) {
    auto* made = new MediaType{};
    CopyMediaType(*made, type);
    return made;
}

void CopyMediaType(MediaType& target, const MediaType& source) {
    target = source;
    target.format = nullptr;
    target.formatSize = 0;
    if (source.format && source.formatSize > 0) {
        target.format = new uint8_t[source.formatSize];
        std::memcpy(target.format, source.format, source.formatSize);
        target.formatSize = source.formatSize;
    }
}

void FreeMediaType(MediaType& type) {
    delete[] type.format;
    type.format = nullptr;
    type.formatSize = 0;
}

void DeleteMediaType(MediaType* type) {
    if (!type) return;
    FreeMediaType(*type);
    delete type;
}

namespace {

// Drains an enumerator obtained by a call that answered result.
template <typename Enumerator, typename Item>
HRESULT Drain(HRESULT result, Ref<Enumerator>& list, std::vector<Ref<Item>>& items) {
    if (com::Failed(result)) return result;
    if (!list) return com::kEPointer;
    Item* item = nullptr;
    while (list->Next(1, &item, nullptr) == com::kSOk) {
        items.emplace_back();
        items.back().Attach(item);
    }
    return com::kSOk;
}

} // namespace

HRESULT ListPins(IBaseFilter* filter, std::vector<Ref<IPin>>& pins) {
    pins.clear();
    if (!filter) return com::kEPointer;
    Ref<IEnumPins> list;
    return Drain(filter->EnumPins(list.Out()), list, pins);
}

HRESULT ListFilters(IFilterGraph* graph, std::vector<Ref<IBaseFilter>>& filters) {
    filters.clear();
    if (!graph) return com::kEPointer;
    Ref<IEnumFilters> list;
    return Drain(graph->EnumFilters(list.Out()), list, filters);
}

namespace {

std::vector<Ref<IPin>> PinsOf(IBaseFilter* filter) {
    std::vector<Ref<IPin>> pins;
    ListPins(filter, pins);
    return pins;
}

PinDirection DirectionOf(IPin* pin) {
    PinDirection direction = kPinInput;
    pin->QueryDirection(&direction);
    return direction;
}

bool IsConnected(IPin* pin) {
    Ref<IPin> peer;
    return pin->ConnectedTo(peer.Out()) == com::kSOk;
}

class FilterGraph final : public CountedObject<IGraphBuilder> {
public:
    FilterGraph() = default;

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        if (iid == kIidIFilterGraph) return CountedObject::QueryInterface(kIidIGraphBuilder, object);
        return CountedObject::QueryInterface(iid, object);
    }

    HRESULT AddFilter(IBaseFilter* filter, const char16_t* name) override {
        if (!filter) return com::kEPointer;
        std::u16string wanted = name && *name ? name : u"Filter";
        std::u16string chosen = wanted;
        HRESULT result = com::kSOk;
        for (int number = 1; Find(chosen) != nullptr; ++number) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, " %04d", number);
            chosen = wanted;
            for (const char* c = suffix; *c; ++c) chosen.push_back(char16_t(*c));
            result = kVfwSDuplicateName;
        }
        const HRESULT joined = filter->JoinFilterGraph(this, chosen.c_str());
        if (com::Failed(joined)) return joined;
        std::lock_guard lock(mutex_);
        filters_.push_back({Ref<IBaseFilter>(filter), chosen});
        ++version_;
        return result;
    }

    HRESULT RemoveFilter(IBaseFilter* filter) override {
        if (!filter) return com::kEPointer;
        Ref<IBaseFilter> held;
        {
            std::lock_guard lock(mutex_);
            for (auto entry = filters_.begin(); entry != filters_.end(); ++entry) {
                if (entry->filter.Get() == filter) {
                    held = entry->filter;
                    filters_.erase(entry);
                    ++version_;
                    break;
                }
            }
        }
        if (!held) return kVfwENotFound;
        for (Ref<IPin>& pin : PinsOf(filter)) {
            Ref<IPin> peer;
            if (pin->ConnectedTo(peer.Out()) == com::kSOk) {
                peer->Disconnect();
                pin->Disconnect();
            }
        }
        filter->JoinFilterGraph(nullptr, nullptr);
        return com::kSOk;
    }

    HRESULT EnumFilters(IEnumFilters** filters) override {
        if (!filters) return com::kEPointer;
        *filters = new RefEnumerator<IEnumFilters, IBaseFilter>(
            Snapshot(), kIidIEnumFilters, [this] { return Snapshot(); },
            [this] {
                std::lock_guard lock(mutex_);
                return version_;
            });
        return com::kSOk;
    }

    HRESULT FindFilterByName(const char16_t* name, IBaseFilter** filter) override {
        if (!name || !filter) return com::kEPointer;
        *filter = Find(name);
        if (!*filter) return kVfwENotFound;
        (*filter)->AddRef();
        return com::kSOk;
    }

    HRESULT ConnectDirect(IPin* output, IPin* input, const MediaType* type) override {
        if (!output || !input) return com::kEPointer;
        return output->Connect(input, type);
    }

    HRESULT Disconnect(IPin* pin) override {
        if (!pin) return com::kEPointer;
        return pin->Disconnect();
    }

    HRESULT Connect(IPin* output, IPin* input) override {
        if (!output || !input) return com::kEPointer;
        const HRESULT direct = output->Connect(input, nullptr);
        return com::Succeeded(direct) ? com::kSOk : kVfwECannotConnect;
    }

    // Connects the pin to a free input of a filter already in the graph, else to a new default
    // renderer for its type, then renders the outputs of what it reached; one pass over a worklist.
    HRESULT Render(IPin* output) override {
        if (!output) return com::kEPointer;
        if (DirectionOf(output) != kPinOutput) return kVfwEInvalidDirection;
        if (IsConnected(output)) return kVfwEAlreadyConnected;
        std::vector<Ref<IPin>> work{Ref<IPin>(output)};
        HRESULT result = com::kSOk;
        while (!work.empty()) {
            Ref<IPin> pin = std::move(work.back());
            work.pop_back();
            Ref<IBaseFilter> reached;
            const HRESULT step = RenderOne(pin.Get(), reached);
            if (com::Failed(step)) {
                if (pin.Get() == output) return step;
                result = step;
                continue;
            }
            for (Ref<IPin>& next : PinsOf(reached.Get())) {
                if (DirectionOf(next.Get()) == kPinOutput && !IsConnected(next.Get())) work.push_back(next);
            }
        }
        return result;
    }

private:
    struct Entry {
        Ref<IBaseFilter> filter;
        std::u16string name;
    };

    const GUID& InterfaceId() const override { return kIidIGraphBuilder; }

    ~FilterGraph() override {
        std::vector<Entry> left;
        {
            std::lock_guard lock(mutex_);
            left.swap(filters_);
        }
        // Connections hold their filters; break them so that every filter goes.
        for (Entry& entry : left) {
            for (Ref<IPin>& pin : PinsOf(entry.filter.Get())) pin->Disconnect();
            entry.filter->JoinFilterGraph(nullptr, nullptr);
        }
    }

    std::vector<Ref<IBaseFilter>> Snapshot() {
        std::lock_guard lock(mutex_);
        std::vector<Ref<IBaseFilter>> list;
        for (const Entry& entry : filters_) list.push_back(entry.filter);
        return list;
    }

    IBaseFilter* Find(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : filters_) {
            if (entry.name == name) return entry.filter.Get();
        }
        return nullptr;
    }

    HRESULT RenderOne(IPin* output, Ref<IBaseFilter>& reached) {
        PinInfo own;
        output->QueryPinInfo(&own);
        Ref<IBaseFilter> owner;
        owner.Attach(own.filter);
        for (Ref<IBaseFilter>& filter : Snapshot()) {
            if (filter.Get() == owner.Get()) continue;
            for (Ref<IPin>& input : PinsOf(filter.Get())) {
                if (DirectionOf(input.Get()) != kPinInput || IsConnected(input.Get())) continue;
                if (com::Succeeded(output->Connect(input.Get(), nullptr))) {
                    reached = filter;
                    return com::kSOk;
                }
            }
        }
        // A default renderer by the stream's major type.
        Ref<IEnumMediaTypes> types;
        if (com::Failed(output->EnumMediaTypes(types.Out())) || !types) return kVfwECannotRender;
        MediaType* type = nullptr;
        while (types->Next(1, &type, nullptr) == com::kSOk) {
            const Guid major = type->majorType;
            DeleteMediaType(type);
            const GUID* clsid = nullptr;
            const char16_t* name = nullptr;
            if (major == kMediaTypeVideo) {
                clsid = &kClsidVideoRenderer;
                name = u"Video Renderer";
            } else if (major == kMediaTypeAudio) {
                clsid = &kClsidAudioRenderer;
                name = u"Default DirectSound Device";
            } else {
                continue;
            }
            Ref<IBaseFilter> renderer;
            if (com::Failed(com::CoCreateInstance(*clsid, nullptr, com::kClsctxInprocServer, kIidIBaseFilter,
                                                  renderer.OutVoid())))
                continue;
            if (com::Failed(AddFilter(renderer.Get(), name))) continue;
            for (Ref<IPin>& input : PinsOf(renderer.Get())) {
                if (com::Succeeded(output->Connect(input.Get(), nullptr))) {
                    reached = renderer;
                    return com::kSOk;
                }
            }
            RemoveFilter(renderer.Get());
        }
        return kVfwECannotRender;
    }

    std::mutex mutex_;
    std::vector<Entry> filters_;
    uint64_t version_ = 0;
};

} // namespace

HRESULT CreateFilterGraph(const GUID& iid, void** object) {
    return CreateObject<FilterGraph>(iid, object);
}

const GUID kIidIBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIEnumPins = {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIEnumFilters = {0x56A86893, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIEnumMediaTypes = {
    0x89C31040, 0x846B, 0x11CE, {0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
const GUID kIidIFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidISampleGrabber = {
    0x6B652FFF, 0x11FE, 0x4FCE, {0x92, 0xAD, 0x02, 0x66, 0xB5, 0xD7, 0xC7, 0x8F}};
const GUID kIidISampleGrabberCB = {
    0x0579154A, 0x2B53, 0x4994, {0xB0, 0xD0, 0xE7, 0x73, 0x14, 0x8E, 0xFF, 0x85}};
const GUID kIidIFileSourceFilter = {
    0x56A868A6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIMixerPinConfig = {
    0x593CDDE1, 0x0759, 0x11D1, {0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B}};
const GUID kIidIVideoWindow = {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidIBasicAudio = {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kIidICaptureGraphBuilder2 = {
    0x93E5A4E0, 0x2D50, 0x11D2, {0xAB, 0xFA, 0x00, 0xA0, 0xC9, 0xC6, 0xE3, 0x8D}};
const GUID kIidIXml2Dex = {0x18C628ED, 0x962A, 0x11D2, {0x8D, 0x08, 0x00, 0xA0, 0xC9, 0x44, 0x1E, 0x20}};
const GUID kIidIWMMetadataEditor = {
    0x96406BD9, 0x2B2B, 0x11D3, {0xB3, 0x6B, 0x00, 0xC0, 0x4F, 0x61, 0x08, 0xFF}};

const GUID kClsidFilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kClsidNullRenderer = {
    0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const GUID kClsidSampleGrabber = {
    0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
const GUID kClsidAsyncReader = {0xE436EBB5, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
const GUID kClsidOverlayMixer = {
    0xCD8743A1, 0x3736, 0x11D0, {0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B}};
const GUID kClsidOverlayMixer2 = {
    0xA0025E90, 0xE45B, 0x11D1, {0xAB, 0xE9, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};
const GUID kClsidVideoRenderer = {
    0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
const GUID kClsidAudioRenderer = {
    0x79376820, 0x07D0, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
const GUID kClsidCaptureGraphBuilder2 = {
    0xBF87B6E1, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
const GUID kClsidXml2Dex = {0x18C628EE, 0x962A, 0x11D2, {0x8D, 0x08, 0x00, 0xA0, 0xC9, 0x44, 0x1E, 0x20}};

} // namespace dshow
