// The reverb's editor: the skinned editor with the decay plot, whose handles set the pre-delay, the
// mix and the absorption, the edit fields' texts and a reset button that sends every default.
#pragma once

#include <array>
#include <cstdint>

#include "audio/framework/PluginEditor.h"
#include "audio/framework/ValueScale.h"
#include "audio/reverb/CurvePad.h"

namespace audio {

// The reverb's envelope: a bar for the direct sound (P0 its left edge, P1 its top), the pre-delay
// gap up to P2, and a block as high as the mix (P3) falling to P4 (1 - absorption).
class CDecayPlot : public CCurvePad {
public:
    static constexpr int32_t kPositions = 5;

    CDecayPlot(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
               vstgui::CBitmap* background, int32_t style);

    // Pixel ends of a position's range; x2's are offsets from x0 and x4's from x2.
    void setRange0(int32_t a, int32_t b) { setRangeOf(0, a, b); }
    void setRange1(int32_t a, int32_t b) { setRangeOf(1, a, b); }
    void setRange2(int32_t a, int32_t b) { setRangeOf(2, a, b); }
    void setRange3(int32_t a, int32_t b) { setRangeOf(3, a, b); }
    void setRange4(int32_t a, int32_t b) { setRangeOf(4, a, b); }
    // Clamped to 0..1; the positions that depend on it follow.
    void setValue0(float v) { setValueOf(0, v); }
    void setValue1(float v) { setValueOf(1, v); }
    void setValue2(float v) { setValueOf(2, v); }
    void setValue3(float v) { setValueOf(3, v); }
    void setValue4(float v) { setValueOf(4, v); }
    void setRangeOf(int32_t position, int32_t a, int32_t b);
    void setValueOf(int32_t position, float value);
    float value(int32_t position) const { return values_[static_cast<size_t>(position)]; }
    int32_t pixel(int32_t position) const { return pixels_[static_cast<size_t>(position)]; }
    bool changed(int32_t position) const { return changed_[static_cast<size_t>(position)]; }
    bool handleEnabled(int32_t position) const { return enabled_[static_cast<size_t>(position)]; }
    const vstgui::CRect& handleSquare(int32_t position) const {
        return squares_[static_cast<size_t>(position)];
    }
    void enableHandle0(bool state) { enabled_[0] = state; }
    void enableHandle1(bool state) { enabled_[1] = state; }

    void draw(vstgui::CDrawContext* context) override;
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;

private:
    static bool horizontal(int32_t position) { return position % 2 == 0; }
    // The position's pixel range as it stands (x2 and x4 moved by their bases).
    void effectiveRange(int32_t position, int32_t* low, int32_t* high) const;
    void place(int32_t position);
    void placeSquares();

    std::array<float, kPositions> values_{};
    std::array<int32_t, kPositions> pixels_{};
    std::array<int32_t, kPositions> a_{}, b_{};
    std::array<bool, kPositions> enabled_{};
    std::array<bool, kPositions> changed_{};
    std::array<vstgui::CRect, kPositions> squares_{};
};

class CReverbEditor : public CPluginEditor {
public:
    CReverbEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin);

    void close() override;
    void setParameter(int32_t index, float value) override;
    void createAllControls() override;
    void formatValue(float value, char* text, int32_t tag) override;
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;

    CDecayPlot* decayPlot() const { return decayPlot_; }
    int32_t plotTag() const { return plotTag_; }
    int32_t resetTag() const { return resetTag_; }
    int32_t editTag(int32_t k) const { return editTags_[static_cast<size_t>(k)]; }

private:
    int32_t plotTag_ = -1;
    std::array<int32_t, 7> editTags_{};
    int32_t resetTag_ = -1;
    CDecayPlot* decayPlot_ = nullptr;
};

} // namespace audio
