// The General page of the export settings dialog (disc label, chapters at markers, loop playback)
// and the small dialog that asks for a label of the user's own.
#pragma once

#include <cstdint>
#include <string>

#include "encoder/korvel/PageBase.h"

namespace korvel {

// Control ids of the page (dialog 129) and of the label dialog (dialog 202, which reuses 1010 and
// 1014 for its edit and caption).
inline constexpr int32_t kIdLabelChoice = 1010; // drop-down: the default label, "自定义..."
inline constexpr int32_t kIdMarkerChapters = 1011;
inline constexpr int32_t kIdLoopPlayback = 1015;
inline constexpr int32_t kIdLabelCaption = 1014;
inline constexpr int32_t kIdChaptersCaption = 1016;
// The most bytes of a disc label; the dialog cuts a longer text at a whole character.
inline constexpr size_t kDiscLabelBytes = 32;

// The page's settings block; the dialog copies the markers and loop bytes from the settings record
// before Create and back after the dialog ends. Texts are narrow, code page 936.
struct GeneralSettings {
    std::string discLabel;
    std::string customLabel; // last accepted in the label dialog, empty at start
    uint8_t chaptersAtMarkers = 0;
    uint8_t chaptersAtEdits = 0; // always 0
    uint8_t loopPlayback = 0;
};

// The modal label dialog: OK answers 1 and keeps the edit's text (at most 32 bytes), Cancel
// answers 2 and keeps the text given. Runs on the calling thread.
class CDiscName {
public:
    void SetText(const std::string& text) { text_ = text; }
    const std::string& Text() const { return text_; }
    // -1 when the dialog cannot be made.
    intptr_t DoModal(uint32_t owner);

private:
    static intptr_t Procedure(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t lParam);
    std::string text_;
};

// The label built from the local time, "%Y%d%m_%H%M%S " (year, day, month; one trailing space).
std::string DefaultDiscLabel();

class CGeneralControls final : public CControls {
public:
    GeneralSettings& Settings() { return settings_; }

    // Proposes the default label from the clock (never one kept from an earlier export).
    void Create(Hwnd dialog) override;
    void Show() override;
    void Hide() override;
    void Enable() override;
    void Disable() override;
    // 1010 (selection change), 1011 and 1015 (clicks).
    int32_t OnCommand(uint16_t code, int32_t id, Hwnd control, int32_t* handled) override;
    CSummary* GetSummary() override;

private:
    void ChooseLabel();

    GeneralSettings settings_;
};

} // namespace korvel
