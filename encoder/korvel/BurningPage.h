// The DVD burning page of the export settings dialog: the recorder, its state, the number of
// copies and the burn option (burn, test only, test then burn); the write speed stays automatic.
#pragma once

#include <cstdint>
#include <string>

#include "encoder/korvel/PageBase.h"

namespace korvel {

class DiscBuilder;

// Control ids of the page (dialog 129).
inline constexpr int32_t kIdRecorderList = 1038; // entries carry the recorder index
inline constexpr int32_t kIdRescan = 1039;
inline constexpr int32_t kIdRecorderState = 1046;
inline constexpr int32_t kIdBurnOnly = 1048; // radio buttons of burn options 0, 1 and 2
inline constexpr int32_t kIdTestOnly = 1049;
inline constexpr int32_t kIdTestThenBurn = 1050;
inline constexpr int32_t kIdCopiesSpinner = 1051;
inline constexpr int32_t kIdCopies = 1052;
// The range of copies; a typed value outside it is pulled in, so the record never carries 0.
inline constexpr int32_t kMinCopies = 1;
inline constexpr int32_t kMaxCopies = 100;

// The page's settings block; the dialog copies the record's fields in before Load and out after.
struct BurningSettings {
    int32_t recorderIndex = -1; // -1: none
    int32_t recorderSpeed = 1;
    int32_t copies = 1;
    int32_t burnOption = 0;    // 0 burn, 1 test only, 2 test then burn
    int32_t notReady = 0;      // the recorder's state is not "就绪"
    int32_t refresh = 0;       // set by Rescan: the dialog refreshes its space line
    std::string savedRecorder; // the record's burnerName
    std::string stateText;
};

// Drives the core's recorder list through `core`, which outlives the page. Load runs on the
// dialog's loading thread while the page is hidden; the other operations on the dialog's thread.
class CDVDBurningControls final : public CControls {
public:
    explicit CDVDBurningControls(DiscBuilder& core) : core_(core) {}
    BurningSettings& Settings() { return settings_; }

    void Create(Hwnd dialog) override;
    // Fills the recorder list and selects the saved recorder (else the first); stops after an
    // enumeration error or cancel, with the list as far as it came.
    void Load() override;
    void Show() override;
    void Hide() override;
    // 1038 (selection), 1039 (Rescan), 1048 to 1050 (clicks), 1052 (text changed); clears the
    // refresh flag first.
    int32_t OnCommand(uint16_t code, int32_t id, Hwnd control, int32_t* handled) override;
    CSummary* GetSummary() override;

private:
    int32_t FillRecorderList();
    void CheckBurnOption();
    void ApplyTestMode();
    void UpdateRecorderStatus();
    int32_t SelectedRecorder() const;

    DiscBuilder& core_;
    BurningSettings settings_;
};

} // namespace korvel
