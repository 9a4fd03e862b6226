// The noise-reduction editor: plot, noise-floor display and reset button over the skinned editor.
#include "audio/noise-reduction/NoiseReductionEditor.h"

#include <cstdio>

#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "audio/noise-reduction/NoiseReductionEffect.h"
#include "outside/vstgui/Frame.h"

namespace audio {

namespace {

// Builds the plot and the noise-floor display and keeps them fed from the parameter records.
// createAllControls creates the plot and looks up the tags that formatValue and valueChanged later
// compare against. From then on idle moves changed records into the three plot curves and the
// display, so the DSP is not touched from here. idle and setParameter do their own work only while
// a frame is open.
constexpr int32_t kPlotBitmap = 1003;
constexpr int32_t kVstParameters = 3;
constexpr float kPlotMinimum = -140.0f;
constexpr float kPlotMaximum = 0.0f;

} // namespace

// curve_ is sized once for the spectrum and reused for the profile, so kHistogramBands must not
// exceed kGainBands.
CNoiseReductionEditor::CNoiseReductionEditor(CPluginEffect* effect, CParameterSet* parameters,
                                             const SkinDescriptor* skin)
    : CPluginEditor(effect, parameters, skin), curve_(CSpectralNoiseReducer::kGainBands) {
    m_nVstParameters = kVstParameters;
}

void CNoiseReductionEditor::createAllControls() {
    vstgui::CRect rect;
    if (const ControlRecord* r = findControlRecord("Plot")) {
        rect = {r->x, r->y, r->x + r->width, r->y + r->height};
        plotTag_ = r->tag;
    }
    plot_ = new CSpectrumPlot(rect, this, bitmaps().bitmap(kPlotBitmap), 3, plotTag_);
    // Curve 0 is the threshold: two points of equal height make a horizontal line. Curve 1 is the
    // noise profile and curve 2 the spectrum; idle relies on these numbers.
    plot_->setCurve(0, 2, kPlotMinimum, kPlotMaximum, {0, 255, 0, 0});
    plot_->setCurve(1, CSpectralNoiseReducer::kHistogramBands, kPlotMinimum, kPlotMaximum, {255, 255, 0, 0});
    plot_->setCurve(2, CSpectralNoiseReducer::kGainBands, kPlotMinimum, kPlotMaximum, {216, 216, 216, 0});
    if (vstgui::CFrame* f = getFrame()) f->addView(plot_);
    // If the effect is of another type, the rate last given to onSampleRate, or 44100 at first,
    // stays in use.
    if (auto* effect = dynamic_cast<CNoiseReductionEffect*>(pluginEffect()))
        sampleRate_ = effect->currentSampleRate();
    plot_->setSampleRate(sampleRate_);
    CPluginEditor::createAllControls();
    resetTag_ = findControlTag("ResetBut");
    // Has to follow the base call, which sets up the skin's own controls, so that the plot is the
    // one registered under its tag.
    setControl(plotTag_, plot_);
    noiseFloor_ = findControl("DspNoiseFloor");
    noiseFloorTag_ = findControlTag("DspNoiseFloor");
    showAbout({0, 265, 312, 278}, {0, 282, 312, 295}, vstgui::kBlackCColor, 1);
}

void CNoiseReductionEditor::idle() {
    CParameterSet* p = parameterSet();
    if (getFrame() != nullptr && p != nullptr) {
        if (p->isChanged(kNoiseLevelRecord)) {
            const float level = p->getValueAndClear(kNoiseLevelRecord);
            if (noiseFloor_ != nullptr) noiseFloor_->setValue(level);
            postUpdate();
        }
        if (p->isChanged(kProfileRecord) && plot_ != nullptr) {
            float threshold[2];
            // The offset is read without clearing its change mark, because pushParameters in the
            // effect still needs that mark to pass the offset to the DSP. A level of -70 with an
            // offset of 5 draws the line at -65.
            threshold[0] = threshold[1] = p->getValue(kNoiseLevelRecord) + p->getValue(kOffsetRecord);
            plot_->setCurveValues(0, threshold, 2);
            p->getBlobAndClear(kProfileRecord, curve_.data(), CSpectralNoiseReducer::kHistogramBands * 4, 0);
            plot_->setCurveValues(1, curve_.data(), CSpectralNoiseReducer::kHistogramBands);
            postUpdate();
        }
        if (p->isChanged(kSpectrumRecord) && plot_ != nullptr) {
            p->getBlobAndClear(kSpectrumRecord, curve_.data(), CSpectralNoiseReducer::kGainBands * 4, 0);
            plot_->setCurveValues(2, curve_.data(), CSpectralNoiseReducer::kGainBands);
            postUpdate();
        }
    }
    CPluginEditor::idle();
}

void CNoiseReductionEditor::setParameter(int32_t index, float value) {
    if (getFrame() == nullptr || parameterSet() == nullptr) return;
    CPluginEditor::setParameter(index, value);
    postUpdate();
}

void CNoiseReductionEditor::onSampleRate(float rate) {
    sampleRate_ = rate;
    if (plot_ != nullptr) plot_->setSampleRate(rate);
}

void CNoiseReductionEditor::formatValue(float value, char* text, int32_t tag) {
    if (text == nullptr) return;
    // The tag test keeps a missing display, whose tag is -1, from matching a control without a
    // tag.
    if (tag >= 0 && tag == noiseFloorTag_) {
        // Exactly 0 stands for no measurement. The limits themselves, -120 and -30, are still
        // printed as numbers.
        if (value == 0.0f)
            std::snprintf(text, 32, "n.a.");
        else if (value < -120.0f)
            std::snprintf(text, 32, "<0");
        else if (value > -30.0f)
            std::snprintf(text, 32, ">100");
        else
            std::snprintf(text, 32, "%2.2f dB", static_cast<double>(value + kPlotLevelOffset));
        return;
    }
    std::snprintf(text, 32, "%2.1f dB", static_cast<double>(value));
}

void CNoiseReductionEditor::resetParameters() {
    automateDefaults(kVstParameters);
}

void CNoiseReductionEditor::valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) {
    // The button is handled here completely; the base class does not see its change.
    if (control != nullptr && resetTag_ >= 0 && control->getTag() == resetTag_) {
        resetParameters();
        postUpdate();
        return;
    }
    CPluginEditor::valueChanged(context, control);
}

} // namespace audio
