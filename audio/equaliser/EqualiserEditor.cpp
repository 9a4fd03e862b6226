// The equaliser's editor.
#include "audio/equaliser/EqualiserEditor.h"

#include <cstdio>

#include "audio/equaliser/EqualiserEffect.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/CommonControls.h"

namespace audio {

namespace {

// The displays, their parameters and texts, in the order of their tags.
struct Display {
    // The control's name in the skin, looked up once the controls are created.
    const char* name;
    int32_t parameter;
    // A printf format that takes exactly one double.
    const char* format;
};
// A row's position is its link to displayTags_: entry k there is the tag of row k here, so both
// must have the same length and order.
constexpr Display kDisplayTable[CEqualizerEditor::kDisplays] = {
    {"DspOutGain", 0, "%2.1f dB"},   {"DspLowGain", 3, "%2.1f dB"},   {"DspHighGain", 19, "%2.1f dB"},
    {"DspMid1Gain", 7, "%2.1f dB"},  {"DspMid2Gain", 11, "%2.1f dB"}, {"DspMid3Gain", 15, "%2.1f dB"},
    {"DspMid1Q", 8, "%2.2f oct"},    {"DspMid2Q", 12, "%2.2f oct"},   {"DspMid3Q", 16, "%2.2f oct"},
    {"DspLowFreq", 2, "%2.0f Hz"},   {"DspHighFreq", 18, "%2.0f Hz"}, {"DspMid1Freq", 6, "%2.0f Hz"},
    {"DspMid2Freq", 10, "%2.0f Hz"}, {"DspMid3Freq", 14, "%2.0f Hz"},
};

constexpr vstgui::CRect kPlotView{25, 47, 330, 153};
constexpr int32_t kLowRightLimit = 231;
constexpr int32_t kHighLeftLimit = 136;
constexpr int32_t kPlotBackground = 1001;

// The band of a parameter (0 low, 1-3 mid, 4 high) and what it is: 0 switch, 1 frequency, 2 gain,
// 3 bandwidth, 4 mode; -1 for the output gain and the records above 20.
struct BandParameter {
    // The defaults match no band and no kind, so setParameter passes such an index over without
    // touching a band of the plot.
    int32_t band = -1, kind = -1;
};
// Index 11 gives band (11 - 5) / 4 + 1 = 2 and kind (11 - 5) % 4 = 2, a gain. The edge bands have
// no bandwidth, so their fourth parameter is the mode and skips to kind 4.
BandParameter Classify(int32_t index) {
    if (index >= 1 && index <= 4) return {0, index == 1 ? 0 : index == 2 ? 1 : index == 3 ? 2 : 4};
    if (index >= 5 && index <= 16) return {(index - 5) / 4 + 1, (index - 5) % 4};
    if (index >= 17 && index <= 20) return {4, index == 17 ? 0 : index == 18 ? 1 : index == 19 ? 2 : 4};
    return {};
}

} // namespace

CEqualizerEditor::CEqualizerEditor(CPluginEffect* effect, CParameterSet* parameters,
                                   const SkinDescriptor* skin)
    : CPluginEditor(effect, parameters, skin) {
    m_nVstParameters = kEqVstParameters;
    // Until createAllControls finds the real tags, -1 keeps formatValue from matching any display.
    displayTags_.fill(-1);
    win32::InitCommonControls();
}

// These pointers are borrowed from the frame's views. They are cleared before the base class
// closes, so that idle and setParameter find null and not a view that is gone.
void CEqualizerEditor::close() {
    plot_ = nullptr;
    lowGainDisplay_ = highGainDisplay_ = lowGainKnob_ = highGainKnob_ = nullptr;
    CPluginEditor::close();
}

void CEqualizerEditor::idle() {
    // The effect hands the record over only while no block writes it.
    auto* effect = dynamic_cast<CEqualizerEffect*>(pluginEffect());
    // takeResponse stands last in the condition, so a record is taken only when there is a plot to
    // show it.
    if (getFrame() != nullptr && plot_ != nullptr && effect != nullptr &&
        effect->takeResponse(response_.data())) {
        plot_->setCurveData(0, response_.data(), kResponsePoints);
        plot_->setCurveStyle(0, 0);
        getFrame()->setDirty(true);
    }
    CPluginEditor::idle();
}

// Values arrive normalised. The plot takes gains in that form, but frequencies and bandwidths in
// plain units, hence toPlain for those two; createAllControls hands them over in the same forms.
void CEqualizerEditor::setParameter(int32_t index, float value) {
    CParameterSet* p = parameterSet();
    if (getFrame() == nullptr || p == nullptr) return;
    const BandParameter bp = Classify(index);
    // Keeps the response record, index 21, away from the plot.
    if (plot_ != nullptr && index < kEqVstParameters) {
        if (index == kEqOutputGain) {
            plot_->setOutputGain(value);
        } else if (bp.kind == 0) {
            if (value == 1.0f)
                plot_->enableBand(bp.band);
            else
                plot_->disableBand(bp.band);
        } else if (bp.kind == 1) {
            plot_->setBandFrequency(bp.band, p->toPlain(index, value));
        } else if (bp.kind == 2) {
            plot_->setBandGain(bp.band, value);
        } else if (bp.kind == 3) {
            plot_->setBandwidth(bp.band, p->toPlain(index, value));
        }
    }
    if (bp.kind == 4) {
        // The switch's own controls first, then the plot and the gain controls.
        CPluginEditor::setParameter(index, value);
        if (plot_ != nullptr) cutModeChanged(index, value == 1.0f);
    } else {
        CPluginEditor::setParameter(index, value);
    }
    postUpdate();
}

// Needs plot_ to be set, which both callers ensure, and a mode index: anything but kEqLowMode is
// treated as the high band.
void CEqualizerEditor::cutModeChanged(int32_t index, bool cut) {
    const bool low = index == kEqLowMode;
    if (low)
        plot_->setLowCutMode(cut);
    else
        plot_->setHighCutMode(cut);
    vstgui::CControl* knob = low ? lowGainKnob_ : highGainKnob_;
    vstgui::CControl* display = low ? lowGainDisplay_ : highGainDisplay_;
    if (knob == nullptr) return;
    // A cut has no gain, so the knob and its display stop taking the mouse until the band is a
    // shelf again.
    knob->setMouseEnabled(!cut);
    if (display != nullptr) {
        display->setMouseEnabled(!cut);
        // The gain itself has not changed, so the display must be told to redraw for its text to
        // switch between the number and the dashes.
        display->setDirty(true);
    }
}

// Writes up to 256 bytes including the terminator, so text must have that much room. Tags outside
// the table go to the base class.
void CEqualizerEditor::formatValue(float value, char* text, int32_t tag) {
    CParameterSet* p = parameterSet();
    for (size_t k = 0; k < kDisplays; ++k) {
        // The test for a negative tag is needed because displays not found in the skin may also
        // hold -1, and a control without a tag would match them.
        if (tag < 0 || tag != displayTags_[k]) continue;
        const Display& d = kDisplayTable[k];
        const bool cutLow = d.parameter == kEqLowGain && p != nullptr && p->getValue(kEqLowMode) == 1.0f;
        const bool cutHigh = d.parameter == kEqHighGain && p != nullptr && p->getValue(kEqHighMode) == 1.0f;
        if (cutLow || cutHigh)
            std::snprintf(text, 256, "%3s", "---");
        else
            std::snprintf(text, 256, d.format, static_cast<double>(value));
        return;
    }
    CPluginEditor::formatValue(value, text, tag);
}

void CEqualizerEditor::createAllControls() {
    vstgui::CFrame* frame = getFrame();
    CParameterSet* p = parameterSet();
    if (frame == nullptr) return;
    // Stays empty when the skin has no TFPlot record; otherwise the record's position and size
    // become left, top, right and bottom.
    vstgui::CRect inner{};
    if (const ControlRecord* r = findControlRecord("TFPlot")) {
        inner = vstgui::CRect{r->x, r->y, r->x + r->width, r->y + r->height};
        plotTag_ = r->tag;
    }
    // The frame owns the plot from here on.
    plot_ = new CTransferPlot(kPlotView, this, plotTag_, 1, inner, kLowRightLimit, kHighLeftLimit,
                              bitmaps().bitmap(kPlotBackground), vstgui::CPoint{});
    plot_->setCurve(0, kResponsePoints, -20.0f, 20.0f, vstgui::CColor{216, 216, 216});
    plot_->setCurveData(0, response_.data(), kResponsePoints);
    plot_->setCurveStyle(0, 0);
    if (p != nullptr) {
        constexpr int32_t frequency[5] = {2, 6, 10, 14, 18}, gain[5] = {3, 7, 11, 15, 19},
                          on[5] = {1, 5, 9, 13, 17};
        for (int32_t band = 0; band < 5; ++band) {
            // The NoClear read matters because the DSP applies only parameters whose changed mark
            // still stands.
            plot_->setBand(band, p->getValue(frequency[band]), p->getNormalisedNoClear(gain[band]));
            if (p->getValue(on[band]) == 1.0f)
                plot_->enableBand(band);
            else
                plot_->disableBand(band);
        }
        // Bands 1, 2 and 3 read parameters 8, 12 and 16. The edge bands have no bandwidth.
        for (int32_t band = 1; band <= 3; ++band) plot_->setBandwidth(band, p->getValue(4 + 4 * band));
        plot_->setLowCutMode(p->getValue(kEqLowMode) == 1.0f);
        plot_->setHighCutMode(p->getValue(kEqHighMode) == 1.0f);
    }
    // Added before the base class creates the other controls, so the plot is drawn first and they
    // lie on top of it.
    frame->addView(plot_);
    CPluginEditor::createAllControls();
    for (size_t k = 0; k < kDisplays; ++k) displayTags_[k] = findControlTag(kDisplayTable[k].name);
    // These lookups need the controls that the base class has just created. One that is missing
    // stays null, which cutModeChanged allows for.
    lowGainDisplay_ = findControl("DspLowGain");
    highGainDisplay_ = findControl("DspHighGain");
    lowGainKnob_ = findControl("KnobLowGain");
    highGainKnob_ = findControl("KnobHighGain");
    resetTag_ = findControlTag("ResetBut");
    if (plotTag_ >= 0) setControl(plotTag_, plot_);
    // The cut modes settle the gain controls' mouse input now that they exist.
    if (p != nullptr)
        for (const int32_t mode : {kEqLowMode, kEqHighMode}) cutModeChanged(mode, p->getValue(mode) == 1.0f);
    showAbout({0, 265, 312, 278}, {0, 282, 312, 295}, vstgui::kBlackCColor, 1);
    frame->setKnobMode(vstgui::kLinearMode);
}

void CEqualizerEditor::valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) {
    CParameterSet* p = parameterSet();
    CPluginEffect* effect = pluginEffect();
    if (control != nullptr && p != nullptr && effect != nullptr) {
        if (plot_ != nullptr && control == plot_) {
            const CTransferPlot::HandleValues v = plot_->getHandleValues();
            // The plot reports plain units while the host works with normalised values. Going
            // through setParameterAutomated lets the host record the drag.
            const auto send = [&](int32_t index, float plain) {
                effect->setParameterAutomated(index, p->toNormalised(index, plain));
            };
            // Handles 0 and 4 belong to the low and high band, 1 to 3 to the mid bands, and 5 to
            // 10 are pairs that set only a mid band's bandwidth.
            if (v.handle == 0 || v.handle == 4) {
                const bool low = v.handle == 0;
                send(low ? kEqLowFrequency : kEqHighFrequency, v.frequency);
                // A cut has no gain: only its frequency follows the handle.
                if (p->getValue(low ? kEqLowMode : kEqHighMode) == 0.0f)
                    send(low ? kEqLowGain : kEqHighGain, v.gain);
            } else if (v.handle >= 1 && v.handle <= 3) {
                // Handle 2 gives base 10: frequency 10, gain 11 and bandwidth 12.
                const int32_t base = 2 + 4 * v.handle;
                send(base, v.frequency);
                send(base + 1, v.gain);
                send(base + 2, v.bandwidth);
            } else if (v.handle >= 5 && v.handle <= 10) {
                // Two neighbouring handles share a band: 7 and 8 both give (h - 5) / 2 + 1 = 2, so
                // parameter 4 + 4 * 2 = 12.
                send(4 + 4 * ((v.handle - 5) / 2 + 1), v.bandwidth);
            }
            postUpdate();
            // Returns here because the plot stands for many parameters, and the base class must
            // not treat it as a control with a single value.
            return;
        }
        // The check for a negative tag keeps a skin without a reset button from matching a control
        // that has no tag.
        if (resetTag_ >= 0 && control->getTag() == resetTag_) {
            // The host records each reset as automation, in index order.
            automateDefaults(kEqVstParameters);
            postUpdate();
            return;
        }
    }
    CPluginEditor::valueChanged(context, control);
}

} // namespace audio
