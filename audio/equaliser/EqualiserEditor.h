// The equaliser's editor: the skinned editor with the transfer-function plot fed from the response
// record, the two-way mapping between the plot's handles and the band parameters, the displays'
// texts ("---" for a band gain in cut mode) and a reset button that sends every default.
#pragma once

#include <array>
#include <cstdint>

#include "audio/equaliser/EqualiserDsp.h"
#include "audio/equaliser/TransferPlot.h"
#include "audio/framework/PluginEditor.h"

namespace audio {

class CEqualizerEditor : public CPluginEditor {
public:
    // The displays in the order their tags are looked up.
    static constexpr int32_t kDisplays = 14;

    CEqualizerEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin);

    void close() override;
    // A changed response goes to the plot before the base's refresh.
    void idle() override;
    void setParameter(int32_t index, float value) override;
    void formatValue(float value, char* text, int32_t tag) override;
    void createAllControls() override;
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;

    CTransferPlot* plot() const { return plot_; }
    int32_t plotTag() const { return plotTag_; }
    int32_t resetTag() const { return resetTag_; }
    int32_t displayTag(int32_t k) const { return displayTags_[static_cast<size_t>(k)]; }
    const std::array<float, kResponsePoints>& response() const { return response_; }

private:
    // The cut-mode switch of the low (4) or high (20) band: its gain knob and display take no mouse.
    void cutModeChanged(int32_t index, bool cut);

    CTransferPlot* plot_ = nullptr;
    std::array<float, kResponsePoints> response_{};
    vstgui::CControl* lowGainDisplay_ = nullptr;
    vstgui::CControl* highGainDisplay_ = nullptr;
    vstgui::CControl* lowGainKnob_ = nullptr;
    vstgui::CControl* highGainKnob_ = nullptr;
    int32_t plotTag_ = -1;
    int32_t resetTag_ = -1;
    std::array<int32_t, kDisplays> displayTags_{};
};

} // namespace audio
