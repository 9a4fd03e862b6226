// Korvel's service functions for the framework, its preset parser and its configuration manager.
#include "encoder/korvel/EncoderServices.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/PresetQueries.h"
#include "encoder/shared/OutputHints.h"
#include "encoder/shared/PresetsFolder.h"
#include "outside/encoder-framework/CodecInfo.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/host/HostRecords.h"
#include "outside/win32/files/WinPath.h"

namespace korvel {

namespace {

using Tondrel::VResult;

bool SameName(const char* name, const char* known, size_t knownSize) {
    return std::strncmp(name, known, knownSize) == 0; // knownSize counts the NUL
}

// Memory Service.
void* Allocate(uint32_t size, uint32_t /*flags*/) {
    return std::malloc(size != 0 ? size : 1);
}
void Free(void* block) {
    std::free(block);
}

VResult BaseFolder(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().ApplicationFolder, buffer, count);
}
VResult WritersFolder(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().ApplicationFolder + "Sarnel\\Writers\\", buffer, count);
}
VResult CodecsFolder(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().ApplicationFolder + "Sarnel\\Codecs\\", buffer, count);
}
VResult SystemPresets(char16_t* buffer, uint32_t* count) {
    return encoder_shared::HostText(Module().ApplicationFolder + "Sarnel\\Presets\\system\\", buffer, count);
}

// Hint Service: the services session's output record, or kVErrNoProject.
const uint8_t* HintRecord() {
    const ExportSession* session = Module().servicesSession;
    return session != nullptr && session->compile != nullptr ? session->compile->output : nullptr;
}

std::unique_ptr<Tondrel::CEncOptionsDialog> g_optionsDialog;
std::unique_ptr<Tondrel::CPresetParser> g_presetParser;

// The video (kMediaVideo) or audio codec property lists kept in the options dialog.
constexpr uint32_t kVideoProperties[] = {32, 5, 8, 3, 27, 409, 323, 31, 30, 11, 10, 9, 411, 410};
constexpr uint32_t kAudioProperties[] = {202, 25, 50};

template <size_t N> bool Listed(const uint32_t (&list)[N], uint32_t id) {
    for (const uint32_t one : list) {
        if (one == id) return true;
    }
    return false;
}

uint32_t TagOf(Tondrel::IVCodecInfo* codec) {
    uint32_t tag = 0;
    if (codec == nullptr || codec->GetFourCC(&tag) != Tondrel::kVOk) return 0;
    return tag;
}

} // namespace

VResult ProvideService(const char* name, uint32_t /*zero*/, void* table) {
    if (name == nullptr || table == nullptr) return Tondrel::kVErrNullPointer;
    if (SameName(name, Tondrel::kHostServiceName, sizeof Tondrel::kHostServiceName)) {
        auto* host = static_cast<Tondrel::HostService*>(table);
        host->baseFolder = BaseFolder;
        host->writersFolder = WritersFolder;
        host->codecsFolder = CodecsFolder;
        host->systemPresetsFolder = SystemPresets;
        host->language = encoder_shared::Language;
        return Tondrel::kVOk;
    }
    if (SameName(name, Tondrel::kMemoryServiceName, sizeof Tondrel::kMemoryServiceName)) {
        auto* memory = static_cast<Tondrel::MemoryService*>(table);
        memory->allocate = Allocate;
        memory->freeObject = Free;
        return Tondrel::kVOk;
    }
    if (SameName(name, Tondrel::kHintServiceName, sizeof Tondrel::kHintServiceName)) {
        encoder_shared::FillHintSlots<HintRecord, encoder_shared::ChannelMaskRefusal::kAnswer>(
            *static_cast<Tondrel::HintService*>(table));
        return Tondrel::kVOk;
    }
    return Tondrel::kVErrNotFound;
}

Tondrel::CPresetParser* EnsurePresetParser() {
    if (g_presetParser != nullptr) return g_presetParser.get();
    try {
        auto dialog = std::make_unique<Tondrel::CEncOptionsDialog>();
        dialog->SetConfigManager(Module().userPresets);
        if (dialog->Init(ProvideService) != Tondrel::kVOk || dialog->GetServiceManager() == nullptr)
            return nullptr;
        auto parser = std::make_unique<Tondrel::CPresetParser>();
        if (parser->Init() != Tondrel::kVOk) return nullptr;
        g_optionsDialog = std::move(dialog);
        g_presetParser = std::move(parser);
    } catch (...) {
        return nullptr;
    }
    return g_presetParser.get();
}

void DisposePresetParser() {
    g_presetParser.reset();
    g_optionsDialog.reset();
}

std::string UserPresetsFolder() {
    return encoder_shared::UserPresetsFolder(Module().ApplicationFolder);
}

std::string SystemPresetsFolder() {
    return Module().ApplicationFolder + "Sarnel\\Presets\\System";
}

CDVDConfigManager::CDVDConfigManager() {
    SetActiveCategories(28);
}

CDVDConfigManager::~CDVDConfigManager() {
    SetVideoCodecInfo(nullptr);
    SetAudioCodecInfo(nullptr);
}

VResult CDVDConfigManager::OnInitEncOptionsDialog(Tondrel::CEncOptionsDialog* dialog) {
    presetSaved_ = presetDeleted_ = false;
    const VResult result = CDVDLegalConfigManager::OnInitEncOptionsDialog(dialog);
    if (dialog != nullptr) dialog->SetVisibleElements(1280, true);
    return result;
}

VResult CDVDConfigManager::OnSavePresetData(const char16_t* name, const Tondrel::Preset& preset) {
    presetSaved_ = true;
    return CDVDLegalConfigManager::OnSavePresetData(name, preset);
}

VResult CDVDConfigManager::OnDeletePreset(uint32_t index) {
    presetDeleted_ = true;
    return CDVDLegalConfigManager::OnDeletePreset(index);
}

VResult CDVDConfigManager::OnListNextPresetEx(uint32_t index, bool systemList, std::u16string* name,
                                              bool* leaveOut, bool* second) {
    const VResult result =
        CDVDLegalConfigManager::OnListNextPresetEx(index, systemList, name, leaveOut, second);
    if (result != Tondrel::kVOk || leaveOut == nullptr || *leaveOut) return result;
    const VResult loaded =
        systemListMode_ && systemList ? LoadSystemPresetData(index) : OnLoadPresetData(index);
    if (loaded != Tondrel::kVOk) return result; // a preset that cannot be loaded stays listed
    PresetStream stream;
    if (Tondrel::WritePreset(stream, CurrentPreset()) == Tondrel::kVOk && PresetLacksVideoOrAudio(stream))
        *leaveOut = true;
    return result;
}

VResult CDVDConfigManager::OnListNextProperty(uint32_t propertyId, void* /*property*/, bool* hide) {
    if (hide == nullptr) return Tondrel::kVErrNullPointer;
    // The system list's codec objects would come from the options dialog's writer, which this
    // framework's dialog does not hand out: those lists show every property.
    if (systemListMode_ || video_ == nullptr || audio_ == nullptr) {
        *hide = false;
        return Tondrel::kVOk;
    }
    const uint32_t videoTag = TagOf(video_);
    const uint32_t audioTag = TagOf(audio_);
    const bool inVideo = Tondrel::CodecHasProperty(Tondrel::kMediaVideo, propertyId);
    const bool inAudio = Tondrel::CodecHasProperty(Tondrel::kMediaAudio, propertyId);
    if (inVideo && videoTag == kTagMpegVideo)
        *hide = !Listed(kVideoProperties, propertyId);
    else if (inAudio && (audioTag == kTagMpegAudio || audioTag == kTagPcmAudio))
        *hide = !Listed(kAudioProperties, propertyId);
    else
        *hide = !inVideo && !inAudio;
    return Tondrel::kVOk;
}

VResult CDVDConfigManager::OnListNextCodec(uint32_t mediaType, uint32_t index, bool* leaveOut) {
    const VResult result = CDVDLegalConfigManager::OnListNextCodec(mediaType, index, leaveOut);
    if (leaveOut != nullptr && mediaType != Tondrel::kMediaAudio && mediaType != Tondrel::kMediaVideo)
        *leaveOut = true;
    return result;
}

void CDVDConfigManager::SetVideoCodecInfo(Tondrel::IVCodecInfo* codec) {
    if (codec != nullptr) codec->AddRef();
    if (video_ != nullptr) video_->Release();
    video_ = codec;
}

void CDVDConfigManager::SetAudioCodecInfo(Tondrel::IVCodecInfo* codec) {
    if (codec != nullptr) codec->AddRef();
    if (audio_ != nullptr) audio_->Release();
    audio_ = codec;
}

} // namespace korvel
