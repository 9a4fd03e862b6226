// The services Korvel fills for the encoder framework (Host, Memory and Hint), the process-wide
// preset parser and options dialog, and Korvel's configuration manager of a presets folder.
#pragma once

#include <cstdint>
#include <string>

#include "outside/encoder-framework/ConfigManagers.h"

namespace Tondrel {
class IVCodecInfo;
}

namespace korvel {

// The framework's services callback: for "Tonvel Host Service" fills slots 3, 4, 5, 6 and 9, for
// "Tonvel Memory Service" slots 0 and 1, for "Tonvel Hint Service" slots 1, 2, 3, 5, 7, 8, 9 and 10
// (names compared with their NUL); other slots and names are left alone (kVErrNotFound for an
// unknown name). Hint answers read the services session's compile record; without one they answer
// kVErrNoProject.
Tondrel::VResult ProvideService(const char* name, uint32_t zero, void* table);

// The process-wide preset parser, made on first use with an options dialog over the user-presets
// manager (null when that fails); disposed of, with the dialog, when the session ends.
Tondrel::CPresetParser* EnsurePresetParser();
void DisposePresetParser();

// Korvel's manager: categories 28, presets without video or audio left out of the list, and only
// the DVD-relevant properties of the MPEG video and audio codecs shown.
class CDVDConfigManager final : public Tondrel::CDVDLegalConfigManager {
public:
    CDVDConfigManager();
    ~CDVDConfigManager() override;

    Tondrel::VResult OnInitEncOptionsDialog(Tondrel::CEncOptionsDialog* dialog) override;
    Tondrel::VResult OnSavePresetData(const char16_t* name, const Tondrel::Preset& preset) override;
    Tondrel::VResult OnDeletePreset(uint32_t index) override;
    Tondrel::VResult OnListNextPresetEx(uint32_t index, bool systemList, std::u16string* name, bool* leaveOut,
                                        bool* second) override;
    Tondrel::VResult OnListNextProperty(uint32_t propertyId, void* property, bool* hide) override;
    Tondrel::VResult OnListNextCodec(uint32_t mediaType, uint32_t index, bool* leaveOut) override;

    // A preset was saved or deleted since the options dialog opened.
    bool OnIsPresetListChanged() const { return presetSaved_ || presetDeleted_; }
    void SetSystemListMode(bool on) { systemListMode_ = on; }
    bool GetSystemListMode() const { return systemListMode_; }
    // Keep one reference to the codec object (may be null), releasing the one kept before.
    void SetVideoCodecInfo(Tondrel::IVCodecInfo* codec);
    void SetAudioCodecInfo(Tondrel::IVCodecInfo* codec);

private:
    bool presetSaved_ = false;
    bool presetDeleted_ = false;
    bool systemListMode_ = false;
    Tondrel::IVCodecInfo* video_ = nullptr;
    Tondrel::IVCodecInfo* audio_ = nullptr;
};

// The codec tags the property filter knows.
inline constexpr uint32_t kTagMpegVideo = 0x4D435664; // "dVCM" in memory
inline constexpr uint32_t kTagMpegAudio = 0x4D434175; // "uACM"
inline constexpr uint32_t kTagPcmAudio = 0x50434D41;  // "AMCP"

// The presets folders of a session: the user's below the application-data folder (made when
// missing), else below the application folder; the system's below the application folder.
std::string UserPresetsFolder();
std::string SystemPresetsFolder();

} // namespace korvel
