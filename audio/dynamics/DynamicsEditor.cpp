// The dynamics editor: its meters and indicator over the skin, the edit texts and the reset button.
#include "audio/dynamics/DynamicsEditor.h"

#include <cmath>
#include <cstdio>

#include "audio/dynamics/DynamicsEffect.h"
#include "audio/framework/Buttons.h"
#include "audio/framework/Meters.h"
#include "audio/framework/ParameterSet.h"
#include "outside/vstgui/Frame.h"
#include "outside/vstgui/Views.h"
#include "outside/win32-ui/CommonControls.h"

namespace audio {

using vstgui::CRect;

namespace {

// Adds two reduction bars and a gate indicator to the skinned window and keeps them, the limiter
// lamp and the edit texts in step with the parameter set. createAllControls makes the controls
// once a frame exists, and close drops the pointers before the window goes. In between, meter
// values come by two routes: idle polls the two reduction records, while gate state and limiter
// values are pushed in through setParameter. onResume and onSuspend keep running_, which decides
// whether the gate indicator may light.
constexpr const char* kEditNames[] = {"EditAGThresh", "EditAGAttack", "EditAGRelease", "EditAGHold",
                                      "EditCThresh",  "EditCRatio",   "EditCAttack",   "EditCRelease",
                                      "EditCMakeUp",  "EditEThresh",  "EditERatio",    "EditLThresh",
                                      "EditLRelease"};
enum class EditText { Decibels, Milliseconds, Release, Plain };
// Entry k is the format for kEditNames[k], whose tag sits in editTags_[k], so all three must keep
// the same order and length. Index 3, the hold field, uses the release format.
constexpr EditText kEditTexts[] = {
    EditText::Decibels, EditText::Milliseconds, EditText::Release, EditText::Release,  EditText::Decibels,
    EditText::Plain,    EditText::Milliseconds, EditText::Release, EditText::Decibels, EditText::Decibels,
    EditText::Plain,    EditText::Decibels,     EditText::Release};
constexpr const char* kSwitchButtons[] = {"ButtonAGOn", "ButtonCOn", "ButtonEOn", "ButtonSCOn", "ButtonLOn"};

// The rectangle of a skin record.
CRect RecordRect(const ControlRecord& r) {
    return CRect{r.x, r.y, r.x + r.width, r.y + r.height};
}

} // namespace

// Pairs run from position 1 at 0 dB down to position 0 at -40 dB. The scale is stretched near the
// top: the first 2 dB take 0.15 of the bar, the last 2.5 dB only 0.038.
const float kReductionTable[2 * kReductionTableSize] = {
    1.0f,   0,       0.96f,  -0.5f,  0.92f,  -1,      0.89f, -1.5f, 0.85f,  -2,      0.82f,  -3,
    0.78f,  -4,      0.74f,  -5,     0.65f,  -7,      0.61f, -8,    0.56f,  -9,      0.51f,  -10,
    0.485f, -11.25f, 0.457f, -12.5f, 0.428f, -13.75f, 0.4f,  -15,   0.352f, -16.25f, 0.323f, -17.5f,
    0.295f, -18.75f, 0.267f, -20,    0.22f,  -22.5f,  0.2f,  -25,   0.17f,  -27.5f,  0.14f,  -30,
    0.104f, -32.5f,  0.07f,  -35,    0.038f, -37.5f,  0.0f,  -40};

void FormatReleaseTime(float milliseconds, char* text, size_t size) {
    if (milliseconds < 100.0f)
        std::snprintf(text, size, "%.2f ms", static_cast<double>(milliseconds));
    else if (milliseconds < 1000.0f)
        std::snprintf(text, size, "%.1f ms", static_cast<double>(milliseconds));
    else
        std::snprintf(text, size, "%d ms", static_cast<int>(std::trunc(milliseconds + 0.5f)));
}

void SetUpReductionMeter(CReductionMeter* meter) {
    if (meter == nullptr) return;
    meter->setPeakHold(false);
    // The table has to be in place before setValue below, because the meter converts a value
    // through its table at the moment it is set.
    meter->setTable(kReductionTable, kReductionTableSize);
    meter->setPeakDecay(0.1f);
    meter->setHoldTime(1.0f);
    meter->setValue(0.0f);
    meter->setTransparency(true);
}

CDynamicsEditor::CDynamicsEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin)
    : CPluginEditor(effect, parameters, skin) {
    m_nVstParameters = kDynamicsVstParameters;
    // -1 means no such field; formatValue passes over negative tags.
    editTags_.fill(-1);
    win32::InitCommonControls();
}

bool CDynamicsEditor::windowOpen() const {
    // Includes the parameter set, so callers may use parameterSet() without a null test once this
    // returns true.
    return getFrame() != nullptr && parameterSet() != nullptr;
}

void CDynamicsEditor::close() {
    // The frame destroys the added controls with the window.
    compressorMeter_ = expanderMeter_ = nullptr;
    // Cleared before the base closes the window, so later calls find null and not a destroyed
    // control.
    gateLed_ = nullptr;
    CPluginEditor::close();
}

void CDynamicsEditor::createAllControls() {
    vstgui::CFrame* frame = getFrame();
    if (frame == nullptr) return;
    frame->setKnobMode(vstgui::kLinearMode);
    const auto makeMeter = [&](const char* name, int32_t* tag) -> CReductionMeter* {
        const ControlRecord* r = findControlRecord(name);
        // A skin without this record simply has no such meter. The member stays null, and its
        // users test for that.
        if (r == nullptr) return nullptr;
        *tag = r->tag;
        // The record's width is also the number of steps, one per pixel. The meter refuses a table
        // with more pairs than steps, so a bar narrower than 28 would keep its identity table.
        auto* meter =
            new CReductionMeter(RecordRect(*r), bitmaps().bitmap(kReductionLitBitmap),
                                bitmaps().bitmap(kReductionUnlitBitmap), r->width, kReductionToRight);
        frame->addView(meter);
        SetUpReductionMeter(meter);
        return meter;
    };
    compressorMeter_ = makeMeter("MeterReduction1", &compressorMeterTag_);
    expanderMeter_ = makeMeter("MeterReduction2", &expanderMeterTag_);
    if (const ControlRecord* r = findControlRecord("MeterAutoGate")) {
        gateLedTag_ = r->tag;
        vstgui::CBitmap* strip = bitmaps().bitmap(kGateStripBitmap);
        // The strip gives the size; without it the record's size stands.
        const int32_t w = strip != nullptr ? strip->getWidth() : r->width;
        const int32_t h = strip != nullptr ? strip->getHeight() : r->height;
        gateLed_ = new CGateLed(CRect{r->x, r->y, r->x + w, r->y + h}, strip,
                                bitmaps().bitmap(kGateBackgroundBitmap));
        frame->addView(gateLed_);
    }
    // Tags are looked up before the base creates its controls, so a formatValue call made during
    // that work already finds them.
    for (size_t k = 0; k < editTags_.size(); ++k) editTags_[k] = findControlTag(kEditNames[k]);
    resetTag_ = findControlTag("ButtonGlobalReset");
    CPluginEditor::createAllControls();
    for (const char* name : kSwitchButtons)
        if (auto* button = dynamic_cast<CWinButton*>(findControl(name))) button->setFont("Tahoma", 13, 0);
    // The limiter lamp shows each new value at once, whichever meter the skin made.
    vstgui::CControl* limit = findControl("MeterLimit");
    if (auto* lamp = dynamic_cast<CLedMeter*>(limit)) lamp->setDecreaseStepValue(1.0f);
    if (auto* lamp = dynamic_cast<vstgui::CVuMeter*>(limit)) lamp->setDecreaseStepValue(1.0f);
    // The added controls were constructed with tag 0; the tag from the skin record is supplied
    // here.
    if (compressorMeter_ != nullptr) setControl(compressorMeterTag_, compressorMeter_);
    if (expanderMeter_ != nullptr) setControl(expanderMeterTag_, expanderMeter_);
    if (gateLed_ != nullptr) setControl(gateLedTag_, gateLed_);
    showAbout({0, 265, 312, 278}, {0, 282, 312, 295}, vstgui::kBlackCColor, 1);
    // Starts at 2, the open state, until the first gate state arrives.
    if (gateLed_ != nullptr) gateLed_->setValue(2.0f);
}

void CDynamicsEditor::idle() {
    CParameterSet* p = parameterSet();
    // p may be null up to here; windowOpen has to succeed before it is used.
    if (windowOpen()) {
        const float compressor = p->getValueAndClear(kCompressorReductionMeter);
        const float expander = p->getValueAndClear(kExpanderReductionMeter);
        if (compressorMeter_ != nullptr) compressorMeter_->setValue(compressor);
        if (expanderMeter_ != nullptr) expanderMeter_->setValue(expander);
    }
    if (vstgui::CTextLabel* hint = tooltipView()) hint->setDirty(true);
    CPluginEditor::idle();
}

void CDynamicsEditor::setLimitMeter(float value) {
    // A skin may lack this lamp, and then nothing happens.
    if (vstgui::CControl* limit = findControl("MeterLimit")) {
        limit->setValue(value);
        limit->setDirty(true);
    }
}

void CDynamicsEditor::setParameter(int32_t index, float value) {
    if (!windowOpen()) return;
    CParameterSet* p = parameterSet();
    switch (index) {
    case kGateOn:
        CPluginEditor::setParameter(index, value);
        if (gateLed_ != nullptr) {
            // Lighting needs both the switch on and the effect resumed. A gate switched on while
            // suspended stays dark until onResume.
            if (value > 0.5f && running_ != 0)
                gateLed_->light();
            else
                gateLed_->unlight();
            gateLed_->setDirty(true);
        }
        break;
    case kCompressorOn:
        CPluginEditor::setParameter(index, value);
        // Returns the bar to 0 dB, so the last reduction does not stay on display after the stage
        // is switched off.
        if (value < 0.5f && compressorMeter_ != nullptr) compressorMeter_->setValue(0.0f);
        break;
    case kExpanderOn:
        CPluginEditor::setParameter(index, value);
        if (value < 0.5f && expanderMeter_ != nullptr) expanderMeter_->setValue(0.0f);
        break;
    case kLimiterOn:
        CPluginEditor::setParameter(index, value);
        if (value < 0.5f) setLimitMeter(0.0f);
        break;
    case kCompressorReductionMeter:
        // A reduction pushed in while the compressor is off is dropped. This record and the
        // expander's go only to their bars, not to the base.
        if (p->getValue(kCompressorOn) != 0 && compressorMeter_ != nullptr) compressorMeter_->setValue(value);
        break;
    case kExpanderReductionMeter:
        if (p->getValue(kExpanderOn) != 0 && expanderMeter_ != nullptr) expanderMeter_->setValue(value);
        break;
    case kGateStateMeter:
        if (gateLed_ != nullptr) {
            gateLed_->setValue(value);
            gateLed_->setDirty(true);
        }
        break;
    case kLimiterMeter:
        // The lamp follows only while the limiter is on, but the base receives the value either
        // way.
        if (p->getValue(kLimiterOn) != 0) setLimitMeter(value);
        CPluginEditor::setParameter(index, value);
        break;
    default:
        CPluginEditor::setParameter(index, value);
        break;
    }
    postUpdate();
}

void CDynamicsEditor::valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) {
    // The tag is -1 when the skin has no reset button, and the sign test keeps a control tagged -1
    // from acting as one. The early return keeps the button away from the base's parameter
    // handling.
    if (control != nullptr && resetTag_ >= 0 && control->getTag() == resetTag_) {
        automateDefaults(kDynamicsVstParameters);
        postUpdate();
        return;
    }
    CPluginEditor::valueChanged(context, control);
}

void CDynamicsEditor::formatValue(float value, char* text, int32_t tag) {
    // The base writes its text first, and fields without a match keep it. The buffer must hold 256
    // characters, the limit passed to every call below.
    CPluginEditor::formatValue(value, text, tag);
    for (size_t k = 0; k < editTags_.size(); ++k) {
        if (tag < 0 || tag != editTags_[k]) continue;
        const auto v = static_cast<double>(value);
        switch (kEditTexts[k]) {
        case EditText::Decibels:
            std::snprintf(text, 256, "%.2f dB", v);
            break;
        case EditText::Milliseconds:
            std::snprintf(text, 256, "%.2f ms", v);
            break;
        case EditText::Release:
            FormatReleaseTime(value, text, 256);
            break;
        case EditText::Plain:
            std::snprintf(text, 256, "%.2f", v);
            break;
        }
    }
}

void CDynamicsEditor::onResume() {
    // Recorded before the window test, because a gate switch made after the window opens depends
    // on it.
    running_ = 1;
    if (!windowOpen() || gateLed_ == nullptr) return;
    if (parameterSet()->getValue(kGateOn) != 0) gateLed_->light();
    gateLed_->setDirty(true);
}

void CDynamicsEditor::onSuspend() {
    running_ = 0;
    if (!windowOpen()) return;
    CParameterSet* p = parameterSet();
    if (gateLed_ != nullptr) {
        gateLed_->unlight();
        gateLed_->setDirty(true);
    }
    // idle reads these two records, so zeroing them brings the bars to 0 dB on its next pass. The
    // limiter lamp is not polled and is therefore cleared directly.
    p->setValue(kCompressorReductionMeter, 0.0f);
    p->setValue(kExpanderReductionMeter, 0.0f);
    setLimitMeter(0.0f);
    p->setValue(kLimiterMeter, 0.0f);
}

} // namespace audio
