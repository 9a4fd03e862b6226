// The base of every effect's editor: builds its window from the effect's skin (bitmaps, control
// records, parameters), makes one control per record through a factory keyed by the record's type,
// and keeps controls and parameters in step both ways. Shows tooltips, re-skins from a resource or
// a dropped file while open, and passes keys to the effect's snapshots.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "audio/framework/ControlRecord.h"
#include "outside/vstgui/Controls.h"
#include "outside/vstgui/Frame.h"
#include "outside/vstgui/GuiEditor.h"

namespace vstgui {
class CViewContainer;
class CTextLabel;
} // namespace vstgui

namespace audio {

class CParameterSet;
class CPluginEffect;
class CSkinReader;
class CAboutBox;
class CTriBitmapControl;

// A skin resource the program does not hold, or cannot load.
class CResourceNotFound : public std::runtime_error {
public:
    CResourceNotFound() : std::runtime_error("Resource Not Found") {}
};

// The skin resources an editor reads: ids first to last, then main once more with everything.
// The editor's skin-resource record: the first, main and last skin resource ids, then five numbers
// that some effects hand over (zero) and nothing reads.
struct SkinDescriptor {
    int32_t first = -1;
    int32_t main = -1;
    int32_t last = -1;
    int32_t unread[5] = {};
};

// Skin parse flags.
inline constexpr int32_t kSkinResources = 1;
inline constexpr int32_t kSkinControls = 2;
inline constexpr int32_t kSkinParameters = 4;
inline constexpr int32_t kSkinDefaults = 8;
// Resources, controls and parameters with the present values kept.
inline constexpr int32_t kSkinReload = 247;

// The editor's containers by container number; higher numbers are ignored with a warning.
inline constexpr int32_t kMaxContainers = 64;

// The toolkit's font number of a skin font size: 12, 18, 14, 11, 10, 9, 13 give 0, 1, 2, 4, 5, 6, 7
// (the first equal size wins), -10 gives 8, -9 gives 9, -11 gives 10 in the framework rows that say
// so, anything else 5.
int32_t SkinFontIndex(int32_t size);

// The skin's bitmaps by resource id, loaded from the program's bitmap resources. Only listed ids
// hold an entry, however far apart they are.
class CSkinBitmapBank {
public:
    CSkinBitmapBank() = default;
    ~CSkinBitmapBank() { release(); }
    CSkinBitmapBank(const CSkinBitmapBank&) = delete;
    CSkinBitmapBank& operator=(const CSkinBitmapBank&) = delete;

    // Loads each listed id from module (drops what was held first). The default is defaultId, or
    // the lowest listed id when it is -1.
    void build(const std::vector<int32_t>& ids, int32_t defaultId, void* module);
    // Null when the id is not listed or its bitmap did not load.
    vstgui::CBitmap* bitmap(int32_t id) const;
    vstgui::CBitmap* defaultBitmap() const { return bitmap(defaultId_); }
    int32_t width(int32_t id) const;
    int32_t height(int32_t id) const;
    // Drops every bitmap.
    void release();
    size_t size() const { return bitmaps_.size(); }

private:
    std::map<int32_t, vstgui::CBitmap*> bitmaps_;
    int32_t defaultId_ = -1;
};

// Told when files (drop type 0) or other things are dropped on the editor's window.
class CSkinDropTarget {
public:
    virtual ~CSkinDropTarget() = default;
    virtual bool loadSkinFile(const char* const* paths, int32_t count, int32_t dropType,
                              const vstgui::CPoint& where) = 0;
};

// The editor's frame: keeps the last dropped file, and notes mouse activity until the editor's idle
// pass takes the note.
class CPluginFrame : public vstgui::CFrame {
public:
    CPluginFrame(const vstgui::CRect& size, win32::Hwnd parent, vstgui::AEffGUIEditor* editor);

    void setDropTarget(CSkinDropTarget* target) { dropTarget_ = target; }
    // Hands the drop to the drop target, then keeps the first path of a drop of files.
    void onDrop(const char* const* paths, int32_t count, int32_t dropType, const vstgui::CPoint& where);
    const std::string& droppedFile() const { return droppedFile_; }
    bool hasDroppedFile() const { return hasDroppedFile_; }

    // A click: noted, then passed to the topmost view under the pointer that takes the mouse.
    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    // A click note (none with the earlier library).
    void noteMouseActivity();
    // The note since the last call, cleared; also true while a click is being handled.
    bool takeMouseActivity();
    // The pointer in the frame's coordinates.
    vstgui::CPoint mouseLocation() const;

private:
    CSkinDropTarget* dropTarget_ = nullptr;
    std::string droppedFile_;
    bool hasDroppedFile_ = false;
    bool mouseActivity_ = false;
    bool handlingMouse_ = false;
};

class CPluginEditor : public vstgui::AEffGUIEditor, public vstgui::CControlListener, public CSkinDropTarget {
public:
    // Registers the editor with the effect, which then owns it and announces an editor to the host.
    // Without a skin no skin is read.
    CPluginEditor(CPluginEffect* effect, CParameterSet* parameters, const SkinDescriptor* skin = nullptr);
    ~CPluginEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    // Keys go to the effect's snapshots; true when they were taken.
    bool onKeyDown(vst2::VstKeyCode& key) override;
    // Shows a parameter's new normalised value on every control bound to it.
    void setParameter(int32_t index, float value) override;
    // A control was moved by the user: its parameter follows.
    void valueChanged(vstgui::CDrawContext* context, vstgui::CControl* control) override;
    bool loadSkinFile(const char* const* paths, int32_t count, int32_t dropType,
                      const vstgui::CPoint& where) override;

    // Reads the skin resources (a missing one is reported to the debug log, never raised further).
    virtual void loadSkin();
    // A program recall wrote a byte-block parameter. Nothing here.
    virtual void blobChanged(int32_t index, const void* data, int32_t length, int32_t offset);
    virtual void takeControlRecords(const ControlRecord* records, int32_t count);
    virtual void hideControl(int32_t index);
    virtual void showControl(int32_t index);
    // The effect's sample rate changed. Nothing here.
    virtual void onSampleRate(float rate);
    // Reads, deciphers and parses the "BINARY" resource id by flags; raises CResourceNotFound.
    virtual void loadSkinResource(int32_t id, int32_t flags);
    // "%.1f"; the text of number displays and menus.
    virtual void formatValue(float value, char* text, int32_t tag);
    virtual void convertText(const char* source, char* destination, int32_t tag);
    virtual void createAllControls();
    // Fills the about box (when there is one) with "Version: " and the file version, and the legal
    // notice, each in its rectangle (one with no extent gets no text) with the colour and alignment.
    virtual void showAbout(const vstgui::CRect& versionRect, const vstgui::CRect& noticeRect,
                           const vstgui::CColor& colour, int32_t align);
    // The control factory: true when a control was made for the record at index.
    virtual bool createControls(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index,
                                int32_t parameter, vstgui::CBitmap* background, vstgui::CBitmap* handle);
    // Stores the offset and re-pushes every parameter with tracks at its new place.
    virtual void setTrackOffset(int32_t offset);
    virtual void decipherSkinStream(std::istream& input, std::ostream& output);

    // Look-ups by control name, letter case ignored.
    vstgui::CControl* findControl(const char* name) const;
    const ControlRecord* findControlRecord(const char* name) const;
    int32_t findControlTag(const char* name) const;

    int32_t controlCount() const { return controlCount_; }
    int32_t recordCount() const { return static_cast<int32_t>(records_.size()); }
    bool controlsReady() const { return controlsReady_; }
    vstgui::CControl* control(int32_t index) const;
    // Puts a control the derived editor made itself into the control table (the table grows to the
    // index); the editor's frame, not the table, owns it.
    void setControl(int32_t index, vstgui::CControl* control);
    const ControlRecord* record(int32_t index) const;
    const CSkinBitmapBank& bitmaps() const { return bank_; }
    vstgui::CViewContainer* container(int32_t number) const;
    vstgui::CTextLabel* tooltipView() const { return tooltip_; }
    int32_t tooltipState() const { return tooltipState_; }
    int32_t trackOffset() const { return trackOffset_; }
    const vst2::ERect& windowRect() const { return rect; }
    CAboutBox* aboutBox() const { return aboutBox_; }

    int32_t m_nVstParameters = 0;

protected:
    CPluginEffect* pluginEffect() const { return pluginEffect_; }
    CParameterSet* parameterSet() const { return parameters_; }
    // Parses deciphered skin text by flags; 0 (after "Error 21") when it does not parse.
    int32_t parseSkin(std::istream& text, int32_t flags);
    void setTooltipsEnabled(bool on) { tooltipsEnabled_ = on; }
    void setExtendedControls(bool on) { extendedControls_ = on; }
    void setKeepBitmaps(bool on) { keepBitmaps_ = on; }
    void requestSkinReload() { skinReloadPending_ = true; }
    void setHoverNotification(bool on) { hoverEnabled_ = on; }
    // Controls told when the mouse is over them.
    void addHoverControl(CTriBitmapControl* control);
    // A reset button: parameters 0 to count - 1 go back to their defaults (normalised) through the
    // effect's automation, so that the host records every change.
    void automateDefaults(int32_t count);

private:
    // The effect's name, the caption of the skin's error box.
    std::string effectName() const;
    void addToParent(vstgui::CView* view, int32_t containerNumber);
    void rebuildControls();
    void updateFollowers();
    void updateHover(const vstgui::CPoint& where);
    void updateTooltip(CPluginFrame* frame);
    // The tooltip of the control, 22 pixels below the pointer (nothing for a control the skin did not
    // make).
    void showToolTip(vstgui::CControl* control);
    void hideTooltip();
    int32_t controlAt(const vstgui::CPoint& where) const;
    // The record's parameter index after the track offset.
    int32_t boundParameter(const ControlRecord& record) const;

    std::unique_ptr<CSkinReader> reader_;
    CSkinBitmapBank bank_;
    CPluginEffect* pluginEffect_;
    CParameterSet* parameters_;
    CAboutBox* aboutBox_ = nullptr;
    int32_t controlCount_ = 0;
    int32_t trackOffset_ = 0;
    bool controlsReady_ = false;
    std::vector<ControlRecord> records_;
    std::vector<vstgui::CControl*> controls_;
    std::vector<bool> hidden_; // removed from the frame by hideControl
    vstgui::CViewContainer* containers_[kMaxContainers] = {};
    vstgui::CColor defaultText_ = {255, 255, 255, 255};
    vstgui::CColor defaultBack_ = {0, 0, 0, 255};
    int32_t backgroundId_ = -1;
    bool keepBitmaps_ = false;
    bool openedBefore_ = false;
    bool extendedControls_ = false;
    bool skinReloadPending_ = false;
    int32_t tooltipIndex_ = -1;
    int32_t tooltipState_ = 0;
    bool tooltipsEnabled_ = true;
    bool hoverEnabled_ = false;
    struct Hover {
        CTriBitmapControl* control;
        bool over;
    };
    std::vector<Hover> hover_;
    vstgui::CTextLabel* tooltip_ = nullptr;
    vstgui::CRect tooltipRect_;
    uint32_t firstClock_ = 0;
    uint32_t secondClock_ = 0;
    bool skinPresent_ = false;
    SkinDescriptor skin_;
};

} // namespace audio
