// The Encoding page of the export settings dialog: the preset list (user presets, the custom
// preset, system presets, "新建..."), the preset's description, export range, field order and the
// size estimate's boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "encoder/korvel/PageBase.h"
#include "encoder/korvel/SizeEstimate.h"

namespace Tondrel {
class CPort;
}

namespace korvel {

class CDVDConfigManager;

inline constexpr int32_t kIdPresetList = 1022;  // owner-drawn drop-down of presets
inline constexpr int32_t kIdDescription = 1025; // read-only edit: the preset's description
inline constexpr int32_t kIdEditPreset = 1026;  // "编辑..."
inline constexpr int32_t kIdExportRange = 1028; // "全部时间线", "工作区域"
inline constexpr int32_t kIdFieldOrder = 1033;  // "无", "上半场", "下半场"

// Ids carried by the preset list's entries besides a manager's preset index.
inline constexpr int32_t kPresetCustom = -1;
inline constexpr int32_t kPresetNew = -2;
inline constexpr int32_t kPresetSeparator = -3;

// The page's settings block (texts narrow, code page 936). The size estimate's fields, the maximum
// bit rate and force VBR bytes among them, are in `estimate`.
struct EncodingSettings {
    int32_t presetId = 0;   // index in its manager's list, or one of the ids above
    int32_t presetList = 0; // 0 user presets, 1 system presets
    uint8_t exportAudio = 1;
    uint8_t exportVideo = 1;
    int32_t fields = 0; // 0 none, 1 upper field first, 2 lower field first
    std::string tempPresetPath;
    std::string presetName; // the text of the chosen list entry
    uint8_t notEnoughSpace = 0;
    SizeEstimateState estimate;
};

class CEncodingControls final : public CControls {
public:
    // Either manager may be null (the core lacks it); both outlive the page. capacityMB is the
    // disc capacity the maximum bit rate fills.
    CEncodingControls(CDVDConfigManager* userPresets, CDVDConfigManager* systemPresets);
    ~CEncodingControls() override;

    EncodingSettings& Settings() { return settings_; }
    void SetCapacity(double capacityMB) { capacityMB_ = capacityMB; }
    // The chosen preset (null: none); owned by the page until Cleanup.
    Tondrel::CPort* PresetStream() const { return preset_.get(); }
    // The export takes the stream at Burn; the page no longer holds it.
    std::unique_ptr<Tondrel::CPort> TakePresetStream() { return std::move(preset_); }

    void Create(Hwnd dialog) override;
    void Load() override;
    void Show() override;
    void Hide() override;
    // 1022, 1028 and 1033 (selection changes), 1034 and 1035 (clicks).
    int32_t OnCommand(uint16_t code, int32_t id, Hwnd control, int32_t* handled) override;
    // The preset list's items, 200 x 16 pixels; answers 1 (other ids: nothing changed).
    int32_t OnMeasureItem(int32_t id, MeasureItemStruct* item) override;
    // Draws a preset list entry into the record's dc: a selected entry (not a separator) on the
    // highlight colour in the highlight text colour, any other on the dc's background colour; a
    // separator as a one-pixel line across the middle in the button-shadow colour, any other entry
    // its text in the default GUI font, 2 pixels in, vertically centred. The dc's colours, mode,
    // pen and font are given back. Answers 1.
    int32_t OnDrawItem(int32_t id, DrawItemStruct* item) override;
    void Cleanup() override;
    // Rebuilt afresh: the preset and its description, the preset's own sections, then the
    // page's overrides.
    CSummary* GetSummary() override;

    // Refills the preset list from both managers; a manager's entries with an empty or
    // unconvertible-to-empty name, or that it leaves out, are skipped.
    void FillPresetList();
    // Selects the entry of that text (any case), else entry 0 (entry 2 when entry 0 is the custom
    // one); the custom entry itself is never the answer: the one two below is. Answers the selection.
    int32_t SelectPresetByName(const std::string& name);
    // Loads the preset of the entry; on failure the page keeps the stream it had.
    void LoadSelectedPreset(int32_t index);
    // Switches the list to the custom entry when the field order differs from the preset's or the
    // maximum bit rate is on.
    void MarkCustomIfChanged();
    // Copies the chosen preset into a new file of the temporary folder ("Tondrel" prefix), which
    // becomes the page's stream: 1, or 0 (no temporary folder, no stream, a write failed) with the
    // page's stream as it was.
    int32_t CopyPresetToTempFile();
    // Opens the options dialog on the user presets: 1 when it was cancelled, 0 otherwise. A
    // confirmed edit whose preset is named "自定义" leaves the page on the custom entry over a
    // temporary file; any other name is looked up in the (refilled) list and loaded.
    int32_t EditPreset();

private:
    int32_t Selection() const;
    void Select(int32_t index) const;
    int32_t EntryCount() const;
    int32_t EntryId(int32_t index) const;
    bool EntryIsSystem(int32_t index) const;
    std::string EntryText(int32_t index) const;
    int32_t FirstCustomEntry() const;
    void SelectDefault() const;
    void SkipUnselectable(int32_t index) const;
    void ListManager(CDVDConfigManager* manager, bool system);
    void ShowPresetDescription();
    void FieldsFromPreset();
    void ComputeRate();
    void PresetReset();
    void ChoosePreset();
    void EditChosenPreset();
    void RefillIfChanged();
    std::string StreamPresetName() const;

    CDVDConfigManager* userPresets_;
    CDVDConfigManager* systemPresets_;
    double capacityMB_ = 4072;
    EncodingSettings settings_;
    std::unique_ptr<Tondrel::CPort> preset_;
};

} // namespace korvel
