// The skinned editor: skin loading and parsing, the bitmap bank, opening and closing the window,
// the two directions between controls and parameters, the idle pass with its tooltips, and the frame.
#include "audio/framework/PluginEditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "audio/framework/AboutBox.h"
#include "audio/framework/FrameworkVariant.h"
#include "audio/framework/ParameterSet.h"
#include "audio/framework/PluginEffect.h"
#include "audio/framework/SkinCipher.h"
#include "audio/framework/SkinReader.h"
#include "audio/framework/TriBitmapControl.h"
#include "audio/framework/VersionInfo.h"
#include "base/StreamRest.h"
#include "outside/vstgui/DrawContext.h"
#include "outside/vstgui/Views.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Clock.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

namespace audio {

namespace {

// The module that holds the effect's code, and with it the skin and bitmap resources.
void* ownModule() {
    return win32::ModuleOfAddress(reinterpret_cast<const void*>(&ownModule));
}

// A dropped skin file larger than this is refused before it is read: stored skins are a few kilobytes.
constexpr std::streamoff kMaxSkinFile = 1 << 20;

constexpr uint32_t kTooltipDelay = 2000;
constexpr uint32_t kTooltipShown = 8000;
constexpr int32_t kTooltipTag = 999999;
constexpr int32_t kTooltipFont = 8;

vstgui::CColor sysColour(int32_t index) {
    const uint32_t c = win32::GetSysColor(index);
    return {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
            static_cast<uint8_t>((c >> 16) & 0xFF), 255};
}

bool isChildOf(vstgui::CViewContainer* parent, vstgui::CView* view) {
    const auto& views = parent->views();
    return std::find(views.begin(), views.end(), view) != views.end();
}

} // namespace

void CSkinBitmapBank::build(const std::vector<int32_t>& ids, int32_t defaultId, void* module) {
    release();
    for (const int32_t id : ids) {
        if (id < 0 || id > 0xFFFF || bitmaps_.count(id) != 0) continue;
        auto* bitmap = new vstgui::CBitmap(module, static_cast<uint16_t>(id));
        if (bitmap->getWidth() <= 0) {
            bitmap->forget();
            bitmap = nullptr;
        }
        bitmaps_.emplace(id, bitmap);
    }
    defaultId_ = defaultId != -1 || bitmaps_.empty() ? defaultId : bitmaps_.begin()->first;
}

vstgui::CBitmap* CSkinBitmapBank::bitmap(int32_t id) const {
    const auto found = bitmaps_.find(id);
    return found != bitmaps_.end() ? found->second : nullptr;
}

int32_t CSkinBitmapBank::width(int32_t id) const {
    const vstgui::CBitmap* b = bitmap(id);
    return b != nullptr ? b->getWidth() : 0;
}

int32_t CSkinBitmapBank::height(int32_t id) const {
    const vstgui::CBitmap* b = bitmap(id);
    return b != nullptr ? b->getHeight() : 0;
}

void CSkinBitmapBank::release() {
    for (auto& [id, bitmap] : bitmaps_)
        if (bitmap != nullptr) bitmap->forget();
    bitmaps_.clear();
}

CPluginFrame::CPluginFrame(const vstgui::CRect& size, win32::Hwnd parent, vstgui::AEffGUIEditor* editor)
    : CFrame(size, parent, editor) {}

void CPluginFrame::onDrop(const char* const* paths, int32_t count, int32_t dropType,
                          const vstgui::CPoint& where) {
    if (dropTarget_ != nullptr) dropTarget_->loadSkinFile(paths, count, dropType, where);
    if (dropType == 0 && count > 0 && paths != nullptr && paths[0] != nullptr) {
        droppedFile_ = paths[0];
        hasDroppedFile_ = true;
    }
}

void CPluginFrame::mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons) {
    // The earlier library keeps no note of clicks, only that one is being handled.
    if (!CurrentFrameworkVariant().earlyLibrary) mouseActivity_ = true;
    handlingMouse_ = true;
    const auto& children = views();
    for (auto view = children.rbegin(); view != children.rend(); ++view) {
        const vstgui::CRect& size = (*view)->getViewSize();
        if ((*view)->getMouseEnabled() && where.x >= size.left && where.x < size.right &&
            where.y >= size.top && where.y < size.bottom) {
            (*view)->mouse(context, where, buttons);
            break;
        }
    }
    handlingMouse_ = false;
}

void CPluginFrame::noteMouseActivity() {
    if (!CurrentFrameworkVariant().earlyLibrary) mouseActivity_ = true;
}

bool CPluginFrame::takeMouseActivity() {
    const bool active = mouseActivity_ || handlingMouse_;
    mouseActivity_ = false;
    return active;
}

vstgui::CPoint CPluginFrame::mouseLocation() const {
    win32::Point point;
    if (!win32::GetCursorPos(&point)) return {-1, -1};
    win32::ScreenToClient(getSystemWindow(), &point);
    return {point.x, point.y};
}

CPluginEditor::CPluginEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin)
    : AEffGUIEditor(effect), pluginEffect_(effect), parameters_(parameters) {
    if (skin != nullptr) {
        skinPresent_ = true;
        skin_ = *skin;
    }
}

CPluginEditor::~CPluginEditor() {
    if (frame != nullptr) close();
}

std::string CPluginEditor::effectName() const {
    char name[vst2::kMaxEffectNameLen + 1] = {};
    if (pluginEffect_ != nullptr) pluginEffect_->getEffectName(name);
    name[vst2::kMaxEffectNameLen] = 0;
    return name;
}

void CPluginEditor::loadSkin() {
    if (!skinPresent_) {
        skin_ = {};
        return;
    }
    reader_ = std::make_unique<CSkinReader>();
    if (parameters_ != nullptr) reader_->setParameterLimit(parameters_->count());
    try {
        for (int32_t id = skin_.first; id <= skin_.last && id >= 0; ++id) loadSkinResource(id, 0);
        loadSkinResource(skin_.main, kSkinResources | kSkinControls | kSkinParameters | kSkinDefaults);
    } catch (const std::exception& error) {
        // The host never sees it: the editor stays without the skin.
        win32::OutputDebugStringA((std::string("Skin: ") + error.what() + "\n").c_str());
    }
    rect = {0, 0, static_cast<int16_t>(bank_.height(backgroundId_)),
            static_cast<int16_t>(bank_.width(backgroundId_))};
    bank_.release();
}

void CPluginEditor::loadSkinResource(int32_t id, int32_t flags) {
    void* module = ownModule();
    win32::HRSRC resource =
        id >= 0 && id <= 0xFFFF
            ? win32::FindResourceA(module, win32::MakeIntResourceA(static_cast<uint16_t>(id)), "BINARY")
            : nullptr;
    const void* data = resource != nullptr ? win32::LoadResource(module, resource) : nullptr;
    if (data == nullptr) throw CResourceNotFound();
    std::istringstream input(
        std::string(static_cast<const char*>(data), win32::SizeofResource(module, resource)));
    std::ostringstream output;
    decipherSkinStream(input, output);
    std::istringstream text(output.str());
    static_cast<void>(parseSkin(text, flags));
}

void CPluginEditor::decipherSkinStream(std::istream& input, std::ostream& output) {
    DecipherStream(SkinKey().data(), input, output);
}

int32_t CPluginEditor::parseSkin(std::istream& text, int32_t flags) {
    if (reader_ == nullptr) {
        reader_ = std::make_unique<CSkinReader>();
        if (parameters_ != nullptr) reader_->setParameterLimit(parameters_->count());
    }
    try {
        // A deciphered text that holds no element before its zero padding is no skin (random bytes
        // can decipher to a zero byte first): taken as one, it would leave the editor without
        // controls.
        const std::string whole(streamrest::ReadRest(text));
        if (whole.substr(0, whole.find('\0')).find('<') == std::string::npos) throw CSkinError("no element");
        std::istringstream skin(whole);
        reader_->parse(skin);
    } catch (const std::exception&) {
        win32::MessageBoxA(0, "Error 21", effectName().c_str(), win32::kMbSystemModal);
        return 0;
    }
    backgroundId_ = reader_->backgroundId();
    // Hidden controls go back into the frame first, so that the rebuild below releases them too.
    if (frame != nullptr)
        for (int32_t i = 0; i < static_cast<int32_t>(controls_.size()); ++i) showControl(i);
    if (flags & kSkinResources) {
        bank_.build(reader_->resourceIds(), backgroundId_, ownModule());
        rect = {0, 0, static_cast<int16_t>(bank_.height(backgroundId_)),
                static_cast<int16_t>(bank_.width(backgroundId_))};
    }
    if (flags & kSkinControls) {
        const auto& records = reader_->controlRecords();
        takeControlRecords(records.data(), static_cast<int32_t>(records.size()));
    }
    if ((flags & kSkinParameters) && parameters_ != nullptr) {
        const auto& records = reader_->parameterRecords();
        parameters_->loadRecords(records.data(), static_cast<int32_t>(records.size()),
                                 !(flags & kSkinDefaults));
    }
    if (frame != nullptr) rebuildControls();
    return 1;
}

void CPluginEditor::rebuildControls() {
    hideTooltip();
    for (int32_t i = 0; i < static_cast<int32_t>(controls_.size()); ++i) showControl(i);
    hover_.clear();
    frame->removeAll();
    std::fill(std::begin(containers_), std::end(containers_), nullptr);
    aboutBox_ = nullptr;
    controlsReady_ = false;
    createAllControls();
    frame->setDirty(true);
}

bool CPluginEditor::loadSkinFile(const char* const* paths, int32_t count, int32_t dropType,
                                 const vstgui::CPoint&) {
    if (dropType != 0 || count < 1 || paths == nullptr || paths[0] == nullptr) return false;
    try {
        std::ifstream file(paths[0], std::ios::binary | std::ios::ate);
        if (!file) return false;
        if (file.tellg() <= 0) return false; // nothing to parse: the skin in use stays
        if (file.tellg() > kMaxSkinFile) {
            win32::OutputDebugStringA("Skin: the dropped file is too large for a skin\n");
            return false;
        }
        file.seekg(0);
        std::ostringstream output;
        decipherSkinStream(file, output);
        std::istringstream text(output.str());
        return parseSkin(text, kSkinReload) != 0;
    } catch (...) {
        // A drop never ends the editor.
        return false;
    }
}

bool CPluginEditor::open(void* parentWindow) {
    if (skinPresent_) {
        try {
            const int32_t flags =
                keepBitmaps_ && openedBefore_ ? kSkinControls : kSkinResources | kSkinControls;
            loadSkinResource(skin_.main, flags);
        } catch (const std::exception& error) {
            win32::OutputDebugStringA((std::string("Skin: ") + error.what() + "\n").c_str());
        }
    }
    openedBefore_ = true;
    const int32_t width = bank_.width(backgroundId_);
    const int32_t height = bank_.height(backgroundId_);
    rect = {0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    AEffGUIEditor::open(parentWindow);
    auto* pluginFrame = new CPluginFrame(
        {0, 0, width, height}, static_cast<win32::Hwnd>(reinterpret_cast<uintptr_t>(parentWindow)), this);
    pluginFrame->setDropTarget(this);
    frame = pluginFrame;
    createAllControls();
    return true;
}

void CPluginEditor::close() {
    if (frame != nullptr) {
        hideTooltip();
        for (int32_t i = 0; i < static_cast<int32_t>(controls_.size()); ++i) showControl(i);
    }
    controlsReady_ = false;
    if (!keepBitmaps_) bank_.release();
    if (frame != nullptr) {
        frame->forget();
        frame = nullptr;
    }
    std::fill(controls_.begin(), controls_.end(), nullptr);
    std::fill(std::begin(containers_), std::end(containers_), nullptr);
    hover_.clear();
    aboutBox_ = nullptr;
    tooltipState_ = 0;
    tooltipIndex_ = -1;
    AEffGUIEditor::close();
}

void CPluginEditor::takeControlRecords(const ControlRecord* records, int32_t count) {
    records_.assign(records, records + std::max(count, 0));
    for (ControlRecord& r : records_) {
        r.normalised = true;
        r.followsParameter = false;
    }
    controls_.assign(records_.size(), nullptr);
    hidden_.assign(records_.size(), false);
    hover_.clear();
}

void CPluginEditor::hideControl(int32_t index) {
    vstgui::CControl* c = control(index);
    if (c == nullptr || frame == nullptr || hidden_[static_cast<size_t>(index)] || !isChildOf(frame, c))
        return;
    frame->removeView(c, true);
    hidden_[static_cast<size_t>(index)] = true;
}

void CPluginEditor::showControl(int32_t index) {
    vstgui::CControl* c = control(index);
    // Only a control this editor hid goes back: the others already sit in the frame or a container.
    if (c == nullptr || frame == nullptr || !hidden_[static_cast<size_t>(index)]) return;
    frame->addView(c);
    c->setDirty(true);
    hidden_[static_cast<size_t>(index)] = false;
}

void CPluginEditor::addToParent(vstgui::CView* view, int32_t containerNumber) {
    vstgui::CViewContainer* parent = frame;
    if (containerNumber >= 0 && containerNumber < kMaxContainers && containers_[containerNumber] != nullptr &&
        containers_[containerNumber] != view)
        parent = containers_[containerNumber];
    parent->addView(view);
}

void CPluginEditor::createAllControls() {
    if (frame == nullptr) return;
    vstgui::CBitmap* background = bank_.bitmap(backgroundId_);
    frame->setBackground(background);
    if (background != nullptr) frame->setViewSize({0, 0, background->getWidth(), background->getHeight()});
    std::fill(controls_.begin(), controls_.end(), nullptr);
    hidden_.assign(records_.size(), false);
    int32_t missing = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(records_.size()); ++i) {
        const ControlRecord& r = records_[static_cast<size_t>(i)];
        if (r.tag != i) win32::MessageBoxA(0, "iControlTag!=i", r.name, win32::kMbSystemModal);
        vstgui::CBitmap* back = r.background != -1 ? bank_.bitmap(r.background) : nullptr;
        vstgui::CBitmap* handle = r.handle != -1 ? bank_.bitmap(r.handle) : nullptr;
        if (parameters_ != nullptr && r.parameter >= 0) parameters_->setControlIndex(r.parameter, i);
        if (createControls(r.x, r.y, r.width, r.height, i, r.parameter, back, handle) &&
            controls_[static_cast<size_t>(i)] != nullptr)
            addToParent(controls_[static_cast<size_t>(i)], r.container);
        else
            ++missing;
    }
    controlCount_ = static_cast<int32_t>(records_.size()) - missing;
    controlsReady_ = true;
    if (parameters_ != nullptr)
        for (int32_t p = 0; p < parameters_->count(); ++p)
            setParameter(p, parameters_->getNormalisedNoClear(p));
}

vstgui::CControl* CPluginEditor::control(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(controls_.size())
               ? controls_[static_cast<size_t>(index)]
               : nullptr;
}

void CPluginEditor::setControl(int32_t index, vstgui::CControl* control) {
    if (index < 0) return;
    if (size_t(index) >= controls_.size()) {
        controls_.resize(size_t(index) + 1, nullptr);
        hidden_.resize(size_t(index) + 1, false);
    }
    controls_[size_t(index)] = control;
}

const ControlRecord* CPluginEditor::record(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(records_.size()) ? &records_[static_cast<size_t>(index)]
                                                                       : nullptr;
}

vstgui::CViewContainer* CPluginEditor::container(int32_t number) const {
    return number >= 0 && number < kMaxContainers ? containers_[number] : nullptr;
}

int32_t CPluginEditor::findControlTag(const char* name) const {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < records_.size(); ++i)
        if (strcasecmp(records_[i].name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

const ControlRecord* CPluginEditor::findControlRecord(const char* name) const {
    return record(findControlTag(name));
}

vstgui::CControl* CPluginEditor::findControl(const char* name) const {
    return control(findControlTag(name));
}

int32_t CPluginEditor::boundParameter(const ControlRecord& r) const {
    return parameters_ != nullptr && parameters_->getTracks(r.parameter) > 0 ? r.parameter + trackOffset_
                                                                             : r.parameter;
}

void CPluginEditor::automateDefaults(int32_t count) {
    if (pluginEffect_ == nullptr || parameters_ == nullptr) return;
    for (int32_t index = 0; index < count; ++index)
        pluginEffect_->setParameterAutomated(index, parameters_->getNormalisedDefault(index));
}

void CPluginEditor::valueChanged(vstgui::CDrawContext* context, vstgui::CControl* c) {
    if (c == nullptr || parameters_ == nullptr || pluginEffect_ == nullptr) return;
    const ControlRecord* r = record(c->getTag());
    if (r == nullptr || r->parameter < 0) return;
    const int32_t index = boundParameter(*r);
    float value = c->getValue();
    if (r->groupValue >= 0)
        value = parameters_->toNormalised(index, static_cast<float>(r->groupValue));
    else if (!r->normalised)
        value = parameters_->toNormalised(index, value);
    if (m_nVstParameters == 0)
        win32::MessageBoxA(
            0,
            "m_nVstParameters not set. \n Please set m_nVstParameters = kNumControlsVST in Editor\n "
            "or call 20 ;)",
            "Warning!", win32::kMbSystemModal);
    if (index < m_nVstParameters)
        pluginEffect_->setParameterAutomated(index, value);
    else
        pluginEffect_->setParameter(index, value);
    if (context != nullptr && c->isDirty()) c->draw(context);
}

void CPluginEditor::setParameter(int32_t index, float value) {
    if (!controlsReady_ || parameters_ == nullptr) return;
    for (size_t i = 0; i < records_.size(); ++i) {
        const ControlRecord& r = records_[i];
        vstgui::CControl* c = controls_[i];
        if (c == nullptr || r.parameter < 0 || boundParameter(r) != index) continue;
        if (r.groupValue < 0)
            c->setValue(r.normalised ? value : parameters_->toPlain(index, value));
        else
            c->setValue(parameters_->getValue(index) == static_cast<float>(r.groupValue) ? 1.0f : 0.0f);
        c->setDirty(true);
    }
    if (tooltip_ != nullptr && CurrentFrameworkVariant().tooltipRedrawOnUpdate) tooltip_->setDirty(true);
    postUpdate();
}

void CPluginEditor::setTrackOffset(int32_t offset) {
    trackOffset_ = offset;
    if (parameters_ == nullptr) return;
    for (const ControlRecord& r : records_) {
        if (r.parameter < 0 || parameters_->getTracks(r.parameter) <= 0) continue;
        const int32_t index = r.parameter + offset;
        setParameter(index, parameters_->getNormalisedNoClear(index));
    }
}

void CPluginEditor::formatValue(float value, char* text, int32_t) {
    std::snprintf(text, 256, "%.1f", static_cast<double>(value));
}

void CPluginEditor::convertText(const char* source, char* destination, int32_t) {
    std::snprintf(destination, 256, "%s", source != nullptr ? source : "");
}

void CPluginEditor::showAbout(const vstgui::CRect& versionRect, const vstgui::CRect& noticeRect,
                              const vstgui::CColor& colour, int32_t align) {
    if (aboutBox_ == nullptr) return;
    const CVersionInfo info;
    std::string text;
    const auto extent = [](const vstgui::CRect& r) { return r.right + r.bottom - r.left - r.top; };
    if (extent(versionRect) > 0) {
        info.getFileVersion(text);
        aboutBox_->setVersionLine(("Version: " + text).c_str(), versionRect, colour, align);
    }
    if (extent(noticeRect) > 0) {
        text.clear();
        info.getLegalNotice(text);
        aboutBox_->setLegalLine(text.c_str(), noticeRect, colour, align);
    }
}

void CPluginEditor::addHoverControl(CTriBitmapControl* c) {
    if (c != nullptr) hover_.push_back({c, false});
}

void CPluginEditor::updateFollowers() {
    for (size_t i = 0; i < records_.size(); ++i) {
        const ControlRecord& r = records_[i];
        vstgui::CControl* c = controls_[i];
        if (c == nullptr || !r.followsParameter || r.parameter < 0) continue;
        const int32_t index = boundParameter(r);
        if (!parameters_->isChanged(index)) continue;
        if (r.normalised)
            c->setValue(parameters_->getNormalised(index));
        else if (parameters_->getStyle(index) != 0)
            c->setValue(parameters_->getValueAndClear(index));
        else
            continue;
        c->setDirty(true);
        // The earlier library leaves the tooltip as it is drawn.
        if (tooltip_ != nullptr && !CurrentFrameworkVariant().earlyLibrary) tooltip_->setDirty(true);
    }
}

int32_t CPluginEditor::controlAt(const vstgui::CPoint& where) const {
    for (size_t i = controls_.size(); i-- > 0;) {
        const vstgui::CControl* c = controls_[i];
        if (c == nullptr || hidden_[i]) continue;
        const vstgui::CRect& size = c->getViewSize();
        if (where.x >= size.left && where.x < size.right && where.y >= size.top && where.y < size.bottom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void CPluginEditor::updateHover(const vstgui::CPoint& where) {
    const int32_t over = controlAt(where);
    for (Hover& h : hover_) {
        const bool now = over >= 0 && controls_[static_cast<size_t>(over)] == h.control;
        if (now != h.over) {
            h.control->setHover(now);
            h.over = now;
        }
    }
}

void CPluginEditor::showToolTip(vstgui::CControl* control) {
    hideTooltip();
    auto* pluginFrame = dynamic_cast<CPluginFrame*>(frame);
    const auto found = std::find(controls_.begin(), controls_.end(), control);
    if (pluginFrame == nullptr || control == nullptr || found == controls_.end()) return;
    const ControlRecord& r = records_[static_cast<size_t>(found - controls_.begin())];
    const vstgui::CPoint where = pluginFrame->mouseLocation();
    const int32_t windowWidth = frame->getViewSize().width();
    const int32_t windowHeight = frame->getViewSize().height();
    int32_t left = where.x;
    int32_t top = where.y + 22;
    const int32_t width = r.tooltipWidth;
    const int32_t height = r.tooltipHeight;
    if (left + width > windowWidth) left = std::max(windowWidth - 2 - width, 0);
    if (top + height > windowHeight) top = std::max(where.y - 2 - height, 0);
    tooltipRect_ = {left, top, left + width, top + height};
    tooltip_ = new vstgui::CTextLabel(tooltipRect_, r.tooltipText);
    tooltip_->setTag(kTooltipTag);
    tooltip_->setMouseEnabled(false);
    tooltip_->setFont(kTooltipFont);
    if (CurrentFrameworkVariant().earlyLibrary) {
        // The earlier library's fixed colours: pale yellow with black text and frame.
        tooltip_->setBackColor(vstgui::CColor{250, 248, 183});
        tooltip_->setFontColor(vstgui::kBlackCColor);
        tooltip_->setFrameColor(vstgui::kBlackCColor);
    } else {
        tooltip_->setBackColor(sysColour(win32::kColorInfoBk));
        tooltip_->setFontColor(sysColour(win32::kColorInfoText));
    }
    frame->addView(tooltip_);
}

void CPluginEditor::hideTooltip() {
    if (tooltip_ == nullptr || frame == nullptr) return;
    frame->removeView(tooltip_);
    tooltip_ = nullptr;
    frame->setDirty(true);
}

void CPluginEditor::updateTooltip(CPluginFrame* pluginFrame) {
    const uint32_t now = win32::timeGetTime();
    const vstgui::CPoint where = pluginFrame->mouseLocation();
    const int32_t over = controlAt(where);
    if (pluginFrame->takeMouseActivity()) {
        hideTooltip();
        tooltipState_ = over >= 0 && over == tooltipIndex_ ? 3 : 0;
        return;
    }
    if (over < 0 || !records_[static_cast<size_t>(over)].hasTooltip) {
        hideTooltip();
        tooltipState_ = 0;
        return;
    }
    const auto restart = [&] {
        firstClock_ = now;
        tooltipIndex_ = over;
        tooltipState_ = 1;
    };
    switch (tooltipState_) {
    case 0:
        restart();
        break;
    case 1:
        if (over != tooltipIndex_) {
            restart();
        } else if (now - firstClock_ >= kTooltipDelay) {
            showToolTip(controls_[static_cast<size_t>(over)]);
            secondClock_ = now;
            tooltipState_ = 2;
        }
        break;
    case 2:
        if (over != tooltipIndex_) {
            hideTooltip();
            restart();
        } else if (now - secondClock_ >= kTooltipShown) {
            hideTooltip();
            tooltipState_ = 3;
        }
        break;
    default:
        if (over != tooltipIndex_) restart();
        break;
    }
}

void CPluginEditor::idle() {
    if (skinReloadPending_) {
        skinReloadPending_ = false;
        controlsReady_ = false;
        bank_.release();
        try {
            loadSkinResource(skin_.main, kSkinReload);
        } catch (const std::exception& error) {
            win32::OutputDebugStringA((std::string("Skin: ") + error.what() + "\n").c_str());
        }
    }
    const bool refreshing = controlsReady_ && parameters_ != nullptr;
    if (refreshing) {
        parameters_->raiseEditorUpdateDepth();
        updateFollowers();
    }
    if (auto* pluginFrame = dynamic_cast<CPluginFrame*>(frame)) {
        if (hoverEnabled_) updateHover(pluginFrame->mouseLocation());
        if (tooltipsEnabled_ && controlsReady_) updateTooltip(pluginFrame);
    }
    AEffGUIEditor::idle();
    if (parameters_ != nullptr) {
        if (refreshing) parameters_->lowerEditorUpdateDepth();
        parameters_->setEditorRefreshed(true);
    }
}

bool CPluginEditor::onKeyDown(vst2::VstKeyCode& key) {
    return pluginEffect_ != nullptr && pluginEffect_->onSnapshotKey(key) != 0;
}

void CPluginEditor::blobChanged(int32_t, const void*, int32_t, int32_t) {}

void CPluginEditor::onSampleRate(float) {}

} // namespace audio
