// Sarnel's encoder options dialog (it remembers the chosen format and preset names) and the
// configuration objects that decide, per output format, what the framework's dialog lists.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "outside/encoder-framework/ConfigManagers.h"

namespace sarnel {

inline constexpr char16_t kDefaultWindowsMediaPreset[] = u"WM9 NTSC 256K download";
inline constexpr char16_t kDefaultRealMediaPreset[] = u"RM9 NTSC download 256";
// The dialog's element groups Sarnel switches: 1 enabled by the caller's switch, 0x400 shown for
// every format but Windows Media and RealMedia.
inline constexpr uint32_t kElementsSwitched = 1;
inline constexpr uint32_t kElementsFormatDependent = 0x400;
// The interface the Windows Media configuration asks of the dialog's component 4 for key 115.
inline constexpr Tondrel::_VGUID kIID_WindowsMediaKey115 = {
    0xA84C62F3, 0xE977, 0x4E39, {0x8A, 0xD8, 0x4B, 0x67, 0xB7, 0x5B, 0x29, 0xEF}};
inline constexpr uint32_t kWindowsMediaComponent = 4;
inline constexpr uint32_t kWindowsMediaHiddenKey = 115;

class CSarnelEncOptionsDialog : public Tondrel::CEncOptionsDialog {
public:
    // format and preset are the job's names (empty: none); enable switches element group 1.
    CSarnelEncOptionsDialog(uint32_t owner, std::u16string format, std::u16string preset, bool enable);
    ~CSarnelEncOptionsDialog() override;

    const std::u16string& FormatName() const { return format_; }
    const std::u16string& PresetName() const { return preset_; }
    void SetPresetName(std::u16string name) { preset_ = std::move(name); }
    // The folder OnSetupDialog worked out for the user's presets (empty before).
    const std::u16string& UserPresetsFolder() const { return userFolder_; }

    // Exposed for the framework's calls.
    Tondrel::VResult OnSetupDialog() override;
    bool OnFormatChanged(uint32_t number, const char16_t* name) override;
    bool OnPresetChosen(uint32_t number, const char16_t* name) override;
    bool OnPresetSaved(uint32_t number, uint32_t second, const char16_t* name) override;

private:
    std::u16string format_;
    std::u16string preset_;
    std::u16string userFolder_;
    bool enable_;
};

// What every Sarnel configuration does: it marks the dialog's format among the listed formats and
// the dialog's preset among the listed presets (with no preset name, the first listed with number
// 0 and the flag set becomes it), and never leaves an entry out. The dialog is not owned.
template <class Base> class CSarnelConfig : public Base {
public:
    explicit CSarnelConfig(CSarnelEncOptionsDialog* dialog);
    Tondrel::VResult OnListNextEncodingFormat(uint32_t index, std::u16string* name, bool* leaveOut,
                                              bool* selected) override;
    Tondrel::VResult OnListNextPresetEx(uint32_t index, bool systemList, std::u16string* name, bool* leaveOut,
                                        bool* selected) override;

protected:
    CSarnelEncOptionsDialog* dialog_;
};

// The key tables of a disc format's property filter.
struct PropertyKeyTables {
    std::span<const uint32_t> video; // shown for the MPEG video codec ("MCVd")
    std::span<const uint32_t> audio; // shown for the MPEG audio or PCM codec ("MCAu", "PCMA")
};
const PropertyKeyTables& VcdKeys();
const PropertyKeyTables& SvcdKeys();
const PropertyKeyTables& DvdKeys();

// A disc format's configuration: hides the keys of the dialog writer's codecs that its tables do
// not list (every key of a codec other than those the tables are for is shown; a key neither
// codec has, or any key without a writer, is shown only when it is 200 or 250).
template <class Base> class CKeyedConfig : public CSarnelConfig<Base> {
public:
    CKeyedConfig(CSarnelEncOptionsDialog* dialog, const PropertyKeyTables& tables);
    Tondrel::VResult OnListNextProperty(uint32_t key, void* property, bool* hide) override;

private:
    const PropertyKeyTables& tables_;
};

class CMPEGConfigManager final : public CSarnelConfig<Tondrel::CConfigManager> {
public:
    explicit CMPEGConfigManager(CSarnelEncOptionsDialog* dialog);
};
class CMqVCDConfigManager final : public CKeyedConfig<Tondrel::CConfigManager> {
public:
    explicit CMqVCDConfigManager(CSarnelEncOptionsDialog* dialog);
};
class CMqSVCDConfigManager final : public CKeyedConfig<Tondrel::CConfigManager> {
public:
    explicit CMqSVCDConfigManager(CSarnelEncOptionsDialog* dialog);
};
class CMqDVDConfigManager final : public CKeyedConfig<Tondrel::CDVDLegalConfigManager> {
public:
    explicit CMqDVDConfigManager(CSarnelEncOptionsDialog* dialog);
    // Takes no codec out of the list.
    Tondrel::VResult OnListNextCodec(uint32_t mediaType, uint32_t index, bool* leaveOut) override;
};
// Windows Media and RealMedia: key 115 is hidden (after the dialog's component 4 was told through
// its interface {A84C62F3-...}, slot 4), every other key shown.
class CMqWMVConfigManager final : public CSarnelConfig<Tondrel::CConfigManager> {
public:
    explicit CMqWMVConfigManager(CSarnelEncOptionsDialog* dialog);
    Tondrel::VResult OnListNextProperty(uint32_t key, void* property, bool* hide) override;
};
class CMqGeneralConfigManager final : public CSarnelConfig<Tondrel::CConfigManager> {
public:
    explicit CMqGeneralConfigManager(CSarnelEncOptionsDialog* dialog);
};

// The configuration for a format name: MPEG1 and MPEG2, MPEG1-VCD, MPEG2-SVCD, MPEG2-DVD, Windows
// Media and RealMedia, else the general one (also for no name).
std::unique_ptr<Tondrel::CConfigManager> MakeFormatConfig(const std::u16string& format,
                                                          CSarnelEncOptionsDialog* dialog);
// True for the names the table knows (the general configuration's are not).
bool IsKnownFormat(const std::u16string& format);

} // namespace sarnel
