// The preferred MPEG decoders and splitter: settings, the filters they add to a graph, and the Ligos
// player's registry values.
#include "dvd/preview/decoders/PreferredDecoders.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/DecoderFilterNames.h"
#include "outside/dshow/OutsideFilters.h"
#include "outside/win32/Registry.h"

void ReadPreferredDecoderSettings(win32::RegistryKey* root, const std::string& subKey) {
    PreferredDecoderSettings& settings = *GetPreferredDecoderSettings();
    settings = PreferredDecoderSettings{};
    uint32_t value = 0;
    if (ReadRegistryDword(subKey, root, "PrefVideoDecoder", value))
        settings.videoDecoder = DecoderChoice(value);
    if (ReadRegistryDword(subKey, root, "PrefAudioDecoder", value))
        settings.audioDecoder = DecoderChoice(value);
    if (ReadRegistryDword(subKey, root, "PrefSplitter", value)) settings.splitter = DecoderChoice(value);
    if (ReadRegistryDword(subKey, root, "PrefRequired", value)) settings.required = value != 0;
}

namespace DirectShowUtils {

namespace {

using dshow::GUID;
using dshow::IBaseFilter;
using dshow::IGraphBuilder;
using dshow::Ref;

// One preferred filter: its class and its name in the graph (an index of the vocabulary's names, in
// their order).
struct PreferredFilter {
    GUID clsid;
    int nameIndex;
};

const PreferredFilter kLigosSplitter{dshow::kClsidLigosSplitter, 0};
const PreferredFilter kLigosAudio{dshow::kClsidLigosAudio, 1};
const PreferredFilter kLigosVideo{dshow::kClsidLigosVideo, 2};
const PreferredFilter kTesmarVideo{dshow::kClsidTesmarVideo, 3};
const PreferredFilter kTesmarAudioPro{dshow::kClsidTesmarAudioPro, 4};
const PreferredFilter kTesmarAudioConsumer{dshow::kClsidTesmarAudioConsumer, 5};
const PreferredFilter kTesmarAudioNoAc3{dshow::kClsidTesmarAudioNoAc3, 6};
const PreferredFilter kMoradelVideo{dshow::kClsidMoradelVideo, 7};
const PreferredFilter kMoradelAudio{dshow::kClsidMoradelAudio, 8};
const PreferredFilter kMoradelSplitter{dshow::kClsidMoradelSplitter, 9};
const PreferredFilter kMicrosoftSplitter{dshow::kClsidMicrosoftSplitter, 10};
const PreferredFilter kViveZudadevSplitter{dshow::kClsidViveZudadevSplitter, 11};
const PreferredFilter kViveZudadevAudio{dshow::kClsidViveZudadevAudio, 12};
const PreferredFilter kViveZudadevVideo{dshow::kClsidViveZudadevVideo, 13};

enum class Role { Video, Audio, Splitter };

// The slot and name of a role in the set.
std::pair<Ref<IBaseFilter>*, std::u16string*> SlotOf(PreferredDecoderSet& set, Role role) {
    switch (role) {
    case Role::Video:
        return {&set.videoDecoder, &set.videoDecoderName};
    case Role::Audio:
        return {&set.audioDecoder, &set.audioDecoderName};
    case Role::Splitter:
        break;
    }
    return {&set.splitter, &set.splitterName};
}

bool AddToSlot(IGraphBuilder* graph, const GUID& clsid, const std::u16string& name, PreferredDecoderSet& set,
               Role role) {
    auto [slot, slotName] = SlotOf(set, role);
    Ref<IBaseFilter> filter;
    const com::HRESULT found = graph->FindFilterByName(name.c_str(), filter.Out());
    if (!filter || found == dshow::kVfwENotFound) {
        filter.Reset();
        const bool made = com::Succeeded(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer,
                                                               dshow::kIidIBaseFilter, filter.OutVoid())) &&
                          filter && com::Succeeded(graph->AddFilter(filter.Get(), name.c_str()));
        if (!made) {
            slot->Reset();
            return false;
        }
    }
    *slot = filter;
    *slotName = name;
    return true;
}

bool Add(IGraphBuilder* graph, const PreferredFilter& filter, PreferredDecoderSet& set, Role role) {
    return AddToSlot(graph, filter.clsid, DecoderFilterNames::kFilterNames[filter.nameIndex], set, role);
}

// The Moradel audio decoder stays only when its control accepts mode 0; otherwise it leaves the
// graph and the slot again. A failure of the interface request other than its absence is raised.
bool AddCheckedMoradelAudio(IGraphBuilder* graph, PreferredDecoderSet& set) {
    if (!Add(graph, kMoradelAudio, set, Role::Audio)) return false;
    Ref<dshow::IMoradelAudioDecoderControl> control;
    const com::HRESULT asked =
        dshow::QueryRef(set.audioDecoder.Get(), dshow::kIidIMoradelAudioDecoderControl, control);
    if (asked != com::kENoInterface) com::CheckResult(asked, nullptr, dshow::kIidIMoradelAudioDecoderControl);
    if (control && com::Succeeded(control->Configure(0))) return true;
    graph->RemoveFilter(set.audioDecoder.Get());
    set.audioDecoder.Reset();
    return false;
}

// The Tesmar audio sequence: professional AC-3, the checked Moradel decoder, consumer AC-3, no AC-3.
bool AddTesmarAudioDecoder(IGraphBuilder* graph, PreferredDecoderSet& set) {
    return Add(graph, kTesmarAudioPro, set, Role::Audio) || AddCheckedMoradelAudio(graph, set) ||
           Add(graph, kTesmarAudioConsumer, set, Role::Audio) ||
           Add(graph, kTesmarAudioNoAc3, set, Role::Audio);
}

// One filter tried for a role, and the choice in use when it is added.
using Step = bool (*)(IGraphBuilder* graph, PreferredDecoderSet& set);
struct Attempt {
    Step step = nullptr;
    DecoderChoice inUse = DecoderChoice::Automatic;
};
// What each choice (0 to 6) of a role tries, in order; a choice without attempts adds nothing.
using RoleSequences = Attempt[7][3];

template <const PreferredFilter& filter, Role role>
bool AddRow(IGraphBuilder* graph, PreferredDecoderSet& set) {
    return Add(graph, filter, set, role);
}

// clang-format off
constexpr RoleSequences kVideoSequences = {
    /* Automatic */     {{AddRow<kTesmarVideo, Role::Video>, DecoderChoice::Tesmar}, {AddRow<kLigosVideo, Role::Video>, DecoderChoice::Ligos}},
    /* Ligos */         {{AddRow<kLigosVideo, Role::Video>, DecoderChoice::Ligos}},
    /* Tesmar */        {{AddRow<kTesmarVideo, Role::Video>, DecoderChoice::Tesmar}},
    /* Moradel */       {{AddRow<kMoradelVideo, Role::Video>, DecoderChoice::Moradel}},
    /* Microsoft */     {},
    /* SystemDefault */ {},
    /* ViveZudadev */   {{AddRow<kViveZudadevVideo, Role::Video>, DecoderChoice::ViveZudadev}},
};
constexpr RoleSequences kAudioSequences = {
    /* Automatic */     {{AddTesmarAudioDecoder}, {AddCheckedMoradelAudio}, {AddRow<kLigosAudio, Role::Audio>}},
    /* Ligos */         {{AddRow<kLigosAudio, Role::Audio>, DecoderChoice::Ligos}},
    /* Tesmar */        {{AddTesmarAudioDecoder, DecoderChoice::Tesmar}},
    /* Moradel */       {{AddRow<kMoradelAudio, Role::Audio>, DecoderChoice::Moradel}},
    /* Microsoft */     {},
    /* SystemDefault */ {},
    /* ViveZudadev */   {{AddRow<kViveZudadevAudio, Role::Audio>, DecoderChoice::ViveZudadev}},
};
constexpr RoleSequences kSplitterSequences = {
    /* Automatic */     {{AddRow<kMoradelSplitter, Role::Splitter>, DecoderChoice::Moradel}, {AddRow<kLigosSplitter, Role::Splitter>, DecoderChoice::Ligos}},
    /* Ligos */         {{AddRow<kLigosSplitter, Role::Splitter>, DecoderChoice::Ligos}},
    /* Tesmar: the engine's maker offers no splitter of its own */
                        {{AddRow<kMoradelSplitter, Role::Splitter>, DecoderChoice::Tesmar}},
    /* Moradel */       {{AddRow<kMoradelSplitter, Role::Splitter>, DecoderChoice::Moradel}},
    /* Microsoft */     {{AddRow<kMicrosoftSplitter, Role::Splitter>, DecoderChoice::Microsoft}},
    /* SystemDefault */ {},
    /* ViveZudadev */   {{AddRow<kViveZudadevSplitter, Role::Splitter>, DecoderChoice::ViveZudadev}},
};
// clang-format on

// The choice in use after a role: that of the attempt that added its filter, the choice itself
// when it tries nothing, SystemDefault after a failure (DVD error -59002 instead with required). A
// choice above ViveZudadev raises DVD error -59001.
DecoderChoice HandleRole(IGraphBuilder* graph, PreferredDecoderSet& set, DecoderChoice choice, bool required,
                         const RoleSequences& sequences) {
    if (uint32_t(choice) > uint32_t(DecoderChoice::ViveZudadev))
        ThrowTesmarMessage(DecoderFilterNames::kDecoderChoiceMessages[0]);
    const Attempt(&attempts)[3] = sequences[uint32_t(choice)];
    if (attempts[0].step == nullptr) return choice;
    for (const Attempt& attempt : attempts) {
        if (attempt.step != nullptr && attempt.step(graph, set)) return attempt.inUse;
    }
    if (required) ThrowTesmarMessage(DecoderFilterNames::kDecoderChoiceMessages[1]);
    return DecoderChoice::SystemDefault;
}

std::unique_ptr<CLigosDecoderRegistry>& LigosInstance() {
    static std::unique_ptr<CLigosDecoderRegistry> instance;
    return instance;
}

} // namespace

bool AddPreferredVideoDecoder(IGraphBuilder* graph, const GUID& clsid, const std::u16string& name,
                              PreferredDecoderSet& set) {
    return AddToSlot(graph, clsid, name, set, Role::Video);
}

bool AddPreferredAudioDecoder(IGraphBuilder* graph, const GUID& clsid, const std::u16string& name,
                              PreferredDecoderSet& set) {
    return AddToSlot(graph, clsid, name, set, Role::Audio);
}

bool AddPreferredSplitter(IGraphBuilder* graph, const GUID& clsid, const std::u16string& name,
                          PreferredDecoderSet& set) {
    return AddToSlot(graph, clsid, name, set, Role::Splitter);
}

void AddPreferredDecoders(Ref<IGraphBuilder> graph, PreferredDecoderSet& set,
                          const PreferredDecoderSettings& settings) {
    set.videoDecoder.Reset();
    set.audioDecoder.Reset();
    set.splitter.Reset();
    if (!graph) throw com::_com_error(com::kEPointer, nullptr, dshow::kIidIGraphBuilder);
    const DecoderChoice video =
        HandleRole(graph.Get(), set, settings.videoDecoder, settings.required, kVideoSequences);
    HandleRole(graph.Get(), set, settings.audioDecoder, settings.required, kAudioSequences);
    const DecoderChoice splitter =
        HandleRole(graph.Get(), set, settings.splitter, settings.required, kSplitterSequences);
    if (video != DecoderChoice::Ligos) return;
    if (splitter == DecoderChoice::Ligos)
        CLigosDecoderRegistry::Instance().PrepareForLigosSplitter();
    else
        CLigosDecoderRegistry::Instance().PrepareForOtherSplitter();
}

void AddPreferredDecodersFromSettings(Ref<IGraphBuilder> graph, PreferredDecoderSet& set) {
    AddPreferredDecoders(std::move(graph), set, *GetPreferredDecoderSettings());
}

PreferredDecoderSettings ByteStreamDecoderSettings(const PreferredDecoderSettings& settings) {
    PreferredDecoderSettings copy = settings;
    if (copy.splitter == DecoderChoice::Ligos)
        copy.splitter = DecoderChoice::Microsoft;
    else if (copy.splitter == DecoderChoice::Automatic)
        copy.splitter = DecoderChoice::Tesmar;
    return copy;
}

CDecoderRegistry::CDecoderRegistry(win32::RegistryKey* root, std::string subKey)
    : root_(root), subKey_(std::move(subKey)) {}

bool CDecoderRegistry::ReadValue(const std::string& name, uint32_t& value) const {
    return ReadRegistryDword(subKey_, root_, name, value);
}

void CDecoderRegistry::WriteValue(const std::string& name, uint32_t value) const {
    win32::HKey key = nullptr;
    const uint32_t opened = win32::RegCreateKeyA(root_, subKey_.c_str(), &key);
    if (opened != 0) ThrowOSErr(int32_t(opened));
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    const uint32_t written = win32::RegSetValueExA(key, name.c_str(), 0, win32::kRegDword, bytes, 4);
    win32::RegCloseKey(key);
    if (written != 0) ThrowOSErr(int32_t(written));
}

CLigosDecoderRegistry::CLigosDecoderRegistry()
    : CDecoderRegistry(win32::kHKeyCurrentUser, "Software\\Ligos\\LSX-MPEG Player") {
    for (Saved* saved : {&useOverlayMixer_, &mpeg2Only_, &splitterOnly_}) {
        if (!ReadValue(saved->name, saved->value)) saved->value = 0;
    }
}

CLigosDecoderRegistry::~CLigosDecoderRegistry() {
    for (Saved* saved : {&useOverlayMixer_, &mpeg2Only_, &splitterOnly_}) {
        if (!saved->changed) continue;
        try {
            WriteValue(saved->name, saved->value);
        } catch (...) {
            // The restore is best effort: the engine is unloading.
        }
    }
}

CLigosDecoderRegistry& CLigosDecoderRegistry::Instance() {
    std::unique_ptr<CLigosDecoderRegistry>& instance = LigosInstance();
    if (!instance) instance = std::make_unique<CLigosDecoderRegistry>();
    return *instance;
}

void CLigosDecoderRegistry::DestroyInstance() {
    LigosInstance().reset();
}

void CLigosDecoderRegistry::Clear(Saved& saved) {
    WriteValue(saved.name, 0);
    saved.changed = true;
}

void CLigosDecoderRegistry::PrepareForLigosSplitter() {
    Clear(useOverlayMixer_);
    Clear(mpeg2Only_);
}

void CLigosDecoderRegistry::PrepareForOtherSplitter() {
    Clear(useOverlayMixer_);
    Clear(mpeg2Only_);
    Clear(splitterOnly_);
}

} // namespace DirectShowUtils
