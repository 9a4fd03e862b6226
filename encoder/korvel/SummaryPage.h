// The Summary page of the export settings dialog: the other pages' summaries written into one
// read-only rich-text box as bold headings and "label: value" lines.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/korvel/PageBase.h"

namespace korvel {

inline constexpr int32_t kIdSummaryText = 1053; // "RichEdit20A"

class CSummaryControls final : public CControls {
public:
    // Keeps the handle and gives the rich-text box the button-face background.
    void Create(Hwnd dialog) override;
    // Shows the box and renders the summaries afresh (nothing before Create).
    void Show() override;
    void Hide() override;
    int32_t OnCommand(uint16_t code, int32_t id, Hwnd control, int32_t* handled) override;
    // The summaries to render, in order; owned by the other pages, which outlive this list.
    void SetSummaries(const std::vector<CSummary*>& summaries) { summaries_ = summaries; }

private:
    void Render() const;

    Hwnd text_ = 0;
    std::vector<CSummary*> summaries_;
};

} // namespace korvel
