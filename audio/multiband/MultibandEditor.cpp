// The multiband editor: its band display, meters and curve plot over the skin.
#include "audio/multiband/MultibandEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/dynamics/DynamicsEditor.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "outside/vstgui/Frame.h"
#include "outside/win32-ui/CommonControls.h"

namespace audio {

using vstgui::CColor;
using vstgui::CRect;

namespace {

constexpr CColor kGridLines{78, 59, 20, 255};
constexpr CColor kGridFrame{141, 115, 35, 255};
constexpr CColor kWhite{255, 255, 255, 255};
constexpr CColor kGrey{197, 197, 197, 255};
// The highest upper crossover the display lets a drag reach, as a share of its fixed rate.
constexpr float kHighestCrossoverShare = 0.33f;

// The band (0 to 2) a band-selection value names: held to the bands as a double before it becomes an
// integer, so that no value (NaN is the first band, infinities the ends) makes an undefined conversion.
int32_t SelectedBand(double value) {
    // The cast drops the fraction after the clamp: 1.9 is band 1, and 7 is band 2.
    return static_cast<int32_t>(std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 2.0));
}

// The record holds a corner and a size, the rectangle two corners: x 10, y 20, 100 wide and 30
// high gives 10, 20, 110, 50.
CRect RecordRect(const ControlRecord& r) {
    return CRect{r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace

CMultibandEditor::CMultibandEditor(CPluginEffect* effect, CParameterSet* parameters,
                                   const SkinDescriptor* skin)
    : CPluginEditor(effect, parameters, skin) {
    m_nVstParameters = kMultibandVstParameters;
    // The framework editor's two switches: skin bitmaps are not kept between openings, and the
    // extended controls are on.
    setKeepBitmaps(false);
    setExtendedControls(true);
    // A tag of -1 stands for a control that the skin does not have.
    thresholdTags_.fill(-1);
    attackTags_.fill(-1);
    releaseTags_.fill(-1);
    ratioTags_.fill(-1);
    meterTags_.fill(-1);
    win32::InitCommonControls();
}

bool CMultibandEditor::windowOpen() const {
    return getFrame() != nullptr && parameterSet() != nullptr;
}

void CMultibandEditor::close() {
    // The frame destroys the added controls with the window.
    display_ = nullptr;
    // Cleared before the base closes, since setParameter(), updateCurve() and resetMeters() tell
    // by a null pointer that a control is not there.
    meters_.fill(nullptr);
    plot_ = nullptr;
    CPluginEditor::close();
}

// Builds the editor's own controls first, then looks up the skin's tags, replays the stored values
// and lets the base build its controls; the meters and the display are entered under their tags
// after that. A record missing from the skin leaves its pointer null, and the editor goes on
// without that control.
void CMultibandEditor::createAllControls() {
    vstgui::CFrame* frame = getFrame();
    CParameterSet* p = parameterSet();
    if (frame == nullptr || p == nullptr) return;
    frame->setKnobMode(vstgui::kLinearMode);
    if (const ControlRecord* r = findControlRecord("FilterDisplay")) {
        displayTag_ = r->tag;
        display_ = new CMultibandFilterDisplay(RecordRect(*r), this, r->tag, 3, sampleRate_,
                                               bitmaps().bitmap(kMultibandDisplayBitmap));
        frame->addView(display_);
        display_->setBandCount(3, true);
        display_->setSelectedBand(SelectedBand(p->getValue(kMultibandBandSelect)));
        display_->setLevelRange(-12.0f, 24.0f);
        display_->setAutoInsert(false);
        display_->setLockOuterEdges(true);
        display_->setShowSelection(true);
        display_->setGridColours(kGridLines, kGridFrame);
        display_->setEnabledColour(kWhite);
        display_->setExtraColour(0, kWhite);
        display_->setSelectionColour(kGrey);
        display_->setExtraColour(1, kGrey);
        display_->setEdgeLog2(1, p->getValue(kMultibandCrossover1));
        display_->setEdgeLog2(2, p->getValue(kMultibandCrossover2));
        // A parameter of one band lies five places after the same parameter of the band before,
        // hence the 5 * k here and in updateCurve().
        for (int32_t k = 0; k < 3; ++k) display_->setGainInSet0(k, p->getValue(kMultibandBandGain + 5 * k));
    }
    const char* meterNames[] = {"MeterReduction1", "MeterReduction2", "MeterReduction3"};
    for (size_t k = 0; k < 3; ++k) {
        const ControlRecord* r = findControlRecord(meterNames[k]);
        if (r == nullptr) continue;
        meterTags_[k] = r->tag;
        meters_[k] =
            new CReductionMeter(RecordRect(*r), bitmaps().bitmap(kMultibandMeterLitBitmap),
                                bitmaps().bitmap(kMultibandMeterUnlitBitmap), r->width, kReductionToRight);
        frame->addView(meters_[k]);
        SetUpReductionMeter(meters_[k]);
    }
    if (const ControlRecord* r = findControlRecord("CompressPlot")) {
        plotTag_ = r->tag;
        plot_ = new CCompressorPlot(RecordRect(*r), 2, bitmaps().bitmap(kMultibandPlotBitmap));
        plot_->setRanges(-60, 0, -60, 0, kWhite, kGrey);
        frame->addView(plot_);
        for (int32_t k = 0; k < 3; ++k) updateCurve(k);
    }
    // Builds names such as EditThresh1 to EditThresh3: the skin counts the bands from 1, the
    // arrays from 0.
    const auto tagsOf = [&](std::array<int32_t, 3>& tags, const char* stem) {
        for (size_t k = 0; k < 3; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%zu", stem, k + 1);
            tags[k] = findControlTag(name);
        }
    };
    tagsOf(thresholdTags_, "EditThresh");
    tagsOf(attackTags_, "EditAttack");
    tagsOf(releaseTags_, "EditRelease");
    tagsOf(ratioTags_, "EditRatio");
    gainTag_ = findControlTag("EditGain");
    resetTag_ = findControlTag("ButtonGlobalReset");
    // Sends the stored values through setParameter(), the path a later change takes, so that
    // display and curves start from the parameter set. This works only with the frame and the
    // parameters present, as tested above; otherwise setParameter() returns at once.
    for (const int32_t index : {3, 4, 5, 10, 15, 6, 11, 16, 9, 14, 19})
        setParameter(index, p->getNormalisedNoClear(index));
    CPluginEditor::createAllControls();
    for (size_t k = 0; k < 3; ++k)
        if (meters_[k] != nullptr) setControl(meterTags_[k], meters_[k]);
    if (display_ != nullptr) setControl(displayTag_, display_);
    showAbout({0, 265, 312, 278}, {0, 282, 312, 295}, vstgui::kBlackCColor, 1);
}

// Reads threshold, ratio and gains from the parameter set, so a new value shows only if it was
// stored there before the call.
void CMultibandEditor::updateCurve(int32_t band) {
    CParameterSet* p = parameterSet();
    if (plot_ == nullptr || p == nullptr || band < 0 || band > 2) return;
    const float threshold = p->getValue(kMultibandThreshold + 5 * band);
    const float ratio = p->getValue(kMultibandRatio + 5 * band);
    const float gain = p->getValue(kMultibandBandGain + 5 * band);
    // A ratio below 1 is no compression: the line of unity slope.
    curvePoint_[0] = threshold;
    // The output level for an input of 0 dB, since above the threshold the curve rises by 1/ratio.
    // A threshold of -20 with a ratio of 4 gives -20 x (1 - 1/4) = -15; a ratio of 1 gives 0.
    curvePoint_[1] = threshold * (1.0f - 1.0f / std::max(ratio, 1.0f));
    plot_->setBandCurve(curvePoint_, p->getValue(kMultibandMakeUp) + gain, band);
}

// The cases leave by break rather than return, so that each ends in postUpdate(). With the window
// closed nothing is done, and createAllControls() reads the parameter set at the next opening.
void CMultibandEditor::setParameter(int32_t index, float value) {
    if (!windowOpen()) return;
    CParameterSet* p = parameterSet();
    switch (index) {
    case kMultibandSolo:
        CPluginEditor::setParameter(index, value);
        if (display_ != nullptr) display_->setSoloSelected(value != 0);
        break;
    case kMultibandMakeUp:
        // The make-up gain shifts the curve of every band, so all three are set again.
        for (int32_t k = 0; k < 3; ++k) updateCurve(k);
        CPluginEditor::setParameter(index, value);
        break;
    case kMultibandBandSelect: {
        // The normalised values 0, 0.5 and 1 stand for bands 0, 1 and 2; valueChanged() sends them
        // with the matching factor of 0.5.
        const int32_t band = SelectedBand(double(value) * 2);
        if (plot_ != nullptr) plot_->selectBand(band);
        if (display_ != nullptr) {
            display_->setSelectedBand(band);
            display_->setDirty(true);
        }
        break;
    }
    case kMultibandCrossover1:
    case kMultibandCrossover2:
        if (display_ != nullptr)
            display_->setEdgeLog2(index - 2, value < 1 ? p->toPlain(index, value) : value);
        break;
    case 5:
    case 6:
    case 10:
    case 11:
    case 15:
    case 16:
        // Integer division brings a band's two parameters to one number: 5 and 6 give 0, 10 and 11
        // give 1, 15 and 16 give 2.
        updateCurve((index - 5) / 5);
        CPluginEditor::setParameter(index, value);
        break;
    case 9:
    case 14:
    case 19: {
        const int32_t band = (index - 9) / 5;
        // The display takes the plain gain from the parameter set, since value is normalised.
        if (display_ != nullptr) display_->setGainInSet0(band, p->getValue(index));
        updateCurve(band);
        CPluginEditor::setParameter(index, value);
        break;
    }
    case 21:
    case 22:
    case 23:
        if (CReductionMeter* m = meters_[static_cast<size_t>(index - 21)]) m->setValue(value);
        break;
    default:
        CPluginEditor::setParameter(index, value);
        break;
    }
    postUpdate();
}

// Turns a control's change into parameter changes. The reset button is dealt with completely and
// returns, while a change of the display is translated first and then still goes to the base.
void CMultibandEditor::valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) {
    CPluginEffect* effect = pluginEffect();
    CParameterSet* p = parameterSet();
    if (control == nullptr || effect == nullptr || p == nullptr) return;
    if (resetTag_ >= 0 && control->getTag() == resetTag_) {
        automateDefaults(kMultibandVstParameters);
        postUpdate();
        return;
    }
    if (display_ != nullptr && control == display_) {
        const int32_t flags = display_->takeChangeFlags();
        // The low four bits name the handle. For a gain it is the band, 0 to 2; for an edge only
        // the inner ones, 1 and 2, have a parameter, so the outer edges send nothing.
        const int32_t handle = flags & 0xF;
        if ((flags & kBandGainMoved) != 0) {
            if (handle >= 0 && handle <= 2) {
                const int32_t index = kMultibandBandGain + 5 * handle;
                effect->setParameterAutomated(index, p->toNormalised(index, display_->getGain(handle)));
            }
        } else if ((flags & kBandEdgeMoved) != 0) {
            // The limit is applied before the edge is read back, so the parameter gets the held
            // value and not the one dragged to. A rate of 44100 would put it at 14553 Hz.
            const float highest = kHighestCrossoverShare * float(sampleRate_);
            if (display_->getEdgeHz(2) > highest) display_->setEdgeHz(2, highest);
            if (handle == 1 || handle == 2) {
                const int32_t index = kMultibandCrossover1 + handle - 1;
                effect->setParameterAutomated(index, p->toNormalised(index, display_->getEdgeLog2(handle)));
            }
        } else if ((flags & kBandClicked) != 0) {
            effect->setParameterAutomated(kMultibandBandSelect, float(display_->selectedBand()) * 0.5f);
        }
        // Moving a gain handle selects its band.
        if ((flags & (kBandGainMoved | kBandInsertedOrRemoved)) != 0)
            effect->setParameterAutomated(kMultibandBandSelect, float(display_->selectedBand()) * 0.5f);
    }
    CPluginEditor::valueChanged(context, control);
}

void CMultibandEditor::formatValue(float value, char* text, int32_t tag) {
    // The base's text stands for every tag not matched below. text needs room for 256 characters,
    // the size passed to each formatter here.
    CPluginEditor::formatValue(value, text, tag);
    // Without this test a tag of -1 would match the entries of controls that the skin lacks.
    if (tag < 0) return;
    const auto among = [tag](const std::array<int32_t, 3>& tags) {
        return tags[0] == tag || tags[1] == tag || tags[2] == tag;
    };
    if (among(thresholdTags_) || tag == gainTag_)
        std::snprintf(text, 256, "%.2f dB", static_cast<double>(value));
    else if (among(ratioTags_))
        std::snprintf(text, 256, "%.2f", static_cast<double>(value));
    else if (among(attackTags_) || among(releaseTags_))
        FormatReleaseTime(value, text, 256);
}

void CMultibandEditor::resetMeters() {
    if (!windowOpen()) return;
    CParameterSet* p = parameterSet();
    for (int32_t k = 0; k < 3; ++k) {
        // The parameter is set even where the skin has no such meter; where there is one, both
        // hold the same value.
        p->setPlainValue(kMultibandReduction + k, 1.0f);
        if (CReductionMeter* m = meters_[static_cast<size_t>(k)]) {
            m->setValue(1.0f);
            m->setDirty(true);
        }
    }
}

} // namespace audio
