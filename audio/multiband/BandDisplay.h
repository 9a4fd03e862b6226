// The multiband compressor's band display: a logarithmic frequency axis in kHz and a level axis in dB
// with their grid, one outlined area per band from its lower to its upper edge at the height of its
// gain, diamond handles for the gains and the edges, and a value label while a handle is dragged. Its
// rulers, grid and label are views of their own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outside/vstgui/DrawContext.h"

namespace audio {

// A ruler: ticks and "%g" labels of a linear or logarithmic range, along x or y.
class CScaleAxis : public vstgui::CView {
public:
    enum class Ticks { Linear, Logarithmic, DecibelList };
    CScaleAxis(const vstgui::CRect& size, bool horizontal, float min, float max, bool logarithmic,
               int32_t base, Ticks ticks, const char* unit);

    struct Tick {
        float value;
        bool major;
    };
    void setRange(float min, float max);
    // Minor ticks on also turns labels on every tick on; off turns both off.
    void setMinorTicks(bool on);
    void setLabelEveryTick(bool on) { labelEveryTick_ = on; }
    // Places ticks by the linear amplitude 10^(v / 20) of a dB value instead of the value itself.
    void setDecibelMapping(bool on) { decibelMapping_ = on; }
    void setColour(const vstgui::CColor& colour) { colour_ = colour; }
    // The ticks of the range, at most 64.
    const std::vector<Tick>& ticks() const { return ticks_; }
    std::vector<float> majorTicks() const;
    // The tick's place along the axis, in pixels from the axis's start (left or bottom).
    float position(float value, int32_t length) const;
    // A stretch of line from its start to its end point (not drawn), as the drawing context draws it.
    using Segment = std::pair<vstgui::CPoint, vstgui::CPoint>;
    // Ticks, then the unit and the labels of the labelled ticks, each in the first of its places (next
    // to its tick, then a little further along or across the axis) that lies inside the axis's frame,
    // is crossed by no line (the axis's own ticks, the lines to keep clear) and lies over neither the
    // unit's nor an earlier label's box nor one of the boxes to keep clear: a text cut by a line cannot
    // be read whole. A label with no such place is left out (its tick stays).
    void draw(vstgui::CDrawContext* context) override;
    // The ticks as draw draws them.
    std::vector<Segment> tickSegments() const;
    // Boxes (another axis's labels) that this axis's labels keep clear of.
    void setKeepClear(std::vector<vstgui::CRect> boxes) { keepClear_ = std::move(boxes); }
    // Lines drawn with the axis (grid, curves, handles, another axis's ticks) that its texts keep clear of.
    void setKeepClearLines(std::vector<Segment> lines) { keepClearLines_ = std::move(lines); }
    // The boxes the unit and the labels took at the last drawing.
    const std::vector<vstgui::CRect>& labelBoxes() const { return labelBoxes_; }

private:
    void makeTicks();

    bool horizontal_;
    float min_, max_;
    bool logarithmic_;
    int32_t base_;
    Ticks kind_;
    std::string unit_;
    bool minorTicks_ = true;
    bool labelEveryTick_ = true;
    bool decibelMapping_ = false;
    vstgui::CColor colour_{255, 255, 255, 255};
    std::vector<Tick> ticks_;
    std::vector<vstgui::CRect> keepClear_;
    std::vector<Segment> keepClearLines_;
    std::vector<vstgui::CRect> labelBoxes_;
};

// Grid lines of the plot at the axes' major ticks, in a line colour, framed in a frame colour.
struct CGridLines {
    vstgui::CRect plot;
    std::vector<int32_t> xs, ys;
    vstgui::CColor lineColour{10, 40, 30, 255};
    vstgui::CColor frameColour{10, 40, 30, 255};
    void draw(vstgui::CDrawContext* context) const;
    // The lines and the frame as draw draws them.
    std::vector<CScaleAxis::Segment> segments() const;
};

// A small text box of up to six lines near a point.
class CValueLabel {
public:
    explicit CValueLabel(const vstgui::CRect& area) : area_(area) {}
    // The text, cut at line breaks into at most six lines.
    void setText(const char* text);
    // Mode 1 centres the box above the point, mode 0 puts it beside.
    void setMode(int32_t mode) { mode_ = mode; }
    void setFrameColour(const vstgui::CColor& colour) { frameColour_ = colour; }
    void setFillColour(const vstgui::CColor& colour) { fillColour_ = colour; }
    // The box for a point (the area's coordinates).
    vstgui::CRect placeAt(const vstgui::CPoint& point) const;
    void draw(vstgui::CDrawContext* context, const vstgui::CPoint& point) const;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    vstgui::CRect area_;
    std::vector<std::string> lines_;
    int32_t width_ = 40;
    int32_t height_ = 10;
    int32_t mode_ = 1;
    vstgui::CColor fillColour_{61, 61, 61, 255};
    vstgui::CColor frameColour_{141, 115, 35, 255};
};

// Change flags the display leaves for its listener (the low four bits: the handle's band or edge).
inline constexpr int32_t kBandEdgeMoved = 0x10;
inline constexpr int32_t kBandGainMoved = 0x20;
inline constexpr int32_t kBandClicked = 0x40;
inline constexpr int32_t kBandInsertedOrRemoved = 0x80;

// The base of the multiband controls: a control that can keep one of its frame's views.
class CMultibandControl : public vstgui::CControl {
public:
    CMultibandControl(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag);
    // While the control sits in a frame, keeps the frame's view number index (null past the last).
    virtual void takeFrameView(int32_t index);
    vstgui::CView* frameView() const { return frameView_; }

protected:
    vstgui::CView* frameView_ = nullptr;
};

class CBandDisplay : public CMultibandControl {
public:
    CBandDisplay(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag, int32_t maxBands,
                 int32_t sampleRate, vstgui::CBitmap* background);
    ~CBandDisplay() override;

    virtual void setEdges(const float* hertz, const float* gains);
    virtual void getEdges(float* hertz, float* gains) const;
    virtual void setEdgeHz(int32_t edge, float hertz);
    virtual void setEdgeLog2(int32_t edge, float value);
    virtual void setGain(int32_t band, float db);
    virtual float getGain(int32_t band) const;
    virtual float getEdgeHz(int32_t edge) const;
    virtual float getEdgeLog2(int32_t edge) const;
    virtual int32_t takeMouseFlag();
    virtual int32_t copyEnabled(uint8_t* out) const;
    // The handle under a point of the control (handle rectangles grown by 5 pixels, the last first),
    // or -1.
    virtual int32_t hitTest(const vstgui::CPoint& local) const;
    // The highest band whose left edge point is at or left of x.
    virtual int32_t bandAt(int32_t x) const;
    // One drag step of an edge or a gain handle: local points, Ctrl and Shift as held.
    virtual void dragEdge(int32_t edge, const vstgui::CPoint& point, const vstgui::CPoint& previous,
                          bool control, bool shift);
    virtual void dragGain(int32_t band, const vstgui::CPoint& point, const vstgui::CPoint& previous,
                          bool control, bool shift);
    // A handle's rectangle: the point -3 ... +4 pixels both ways.
    virtual vstgui::CRect makeHandleRect(const vstgui::CPoint& point) const;
    // Puts the handle's value into the label and shows it.
    virtual void showValueLabel(int32_t handle);
    virtual void layout();
    virtual void insertBand(bool atTop);
    virtual void removeBand(bool atTop);
    // The selected band's gain handle and then its inner edges.
    virtual void drawSelectedHandles(vstgui::CDrawContext* context) const;
    // The gain handles of bands 0 to 2 and the handles of edges 1 and 2.
    virtual void drawHandles(vstgui::CDrawContext* context) const;
    virtual void drawBandOutline(vstgui::CDrawContext* context, int32_t band,
                                 const vstgui::CColor& colour) const;
    // One step of a drag: the point and the previous one in frame coordinates, modifiers as held.
    virtual void track(const vstgui::CPoint& point, const vstgui::CPoint& previous, int32_t buttons);

    void setBandCount(int32_t n, bool reset);
    void setLevelRange(float min, float max);
    int32_t takeChangeFlags();
    void setSelectedBand(int32_t band) {
        selectedBand_ = band;
        setDirty(true);
    }
    void setShowSelection(bool on) {
        showSelection_ = on;
        setDirty(true);
    }
    void setSoloSelected(bool on) {
        soloSelected_ = on;
        setDirty(true);
    }
    void setAutoInsert(bool on) { autoInsert_ = on; }
    void setLockOuterEdges(bool on) { lockOuterEdges_ = on; }
    void setGridColours(const vstgui::CColor& lines, const vstgui::CColor& frame);
    void setEnabledColour(const vstgui::CColor& colour) { enabledColour_ = colour; }
    void setSelectionColour(const vstgui::CColor& colour) { selectionColour_ = colour; }
    // The ground without a bitmap, also the rulers' colour.
    void setBackgroundColour(const vstgui::CColor& colour);
    void setDisabledColour(const vstgui::CColor& colour) { disabledColour_ = colour; }
    void setHandleColours(const vstgui::CColor& frame, const vstgui::CColor& fill) {
        handleFrame_ = frame;
        handleFill_ = fill;
    }
    void setHandleMarkColour(const vstgui::CColor& colour) { handleMark_ = colour; }
    void setLabelColour(const vstgui::CColor& colour) { label_.setFrameColour(colour); }

    void mouse(vstgui::CDrawContext* context, vstgui::CPoint& where, int32_t buttons = -1) override;
    void draw(vstgui::CDrawContext* context) override;

    int32_t bandCount() const { return bandCount_; }
    int32_t selectedBand() const { return selectedBand_; }
    int32_t grabbed() const { return grabbed_; }
    float freqMin() const { return freqMin_; }
    float freqMax() const { return freqMax_; }
    const vstgui::CRect& plot() const { return plot_; }
    vstgui::CPoint gainPoint(int32_t band) const { return gainPoints_[static_cast<size_t>(band)]; }
    vstgui::CPoint edgePoint(int32_t edge) const { return edgePoints_[static_cast<size_t>(edge)]; }
    const CScaleAxis& frequencyAxis() const { return frequencyAxis_; }
    const CScaleAxis& levelAxis() const { return levelAxis_; }
    const CValueLabel& label() const { return label_; }
    bool labelVisible() const { return labelVisible_; }
    // The label text a handle shows.
    std::string labelText(int32_t handle) const;

protected:
    // The gains the display works on (the multiband display switches between two sets).
    virtual std::vector<float>& activeGains() { return gains_; }
    virtual const std::vector<float>& activeGains() const { return gains_; }
    float defaultEdge(int32_t edge) const;
    float levelToY(float db) const;
    float yToLevel(float y) const;
    float log2ToX(float value) const;
    float xToLog2(float x) const;
    void drawHandle(vstgui::CDrawContext* context, int32_t handle) const;
    // The corners of a band's outline, in drawing order.
    std::vector<vstgui::CPoint> outlinePoints(int32_t band) const;
    // The closed diamond of a handle (five corners, the first again at the end); false for no handle.
    bool diamondPoints(int32_t handle, vstgui::CPoint (&corners)[5]) const;

    int32_t maxBands_;
    int32_t bandCount_;
    std::vector<float> edges_;
    std::vector<float> gains_;
    std::vector<uint8_t> enabled_;
    float gainMin_ = -20.0f, gainMax_ = 20.0f;
    float freqMin_ = 25.0f, freqMax_;
    float minSpacing_ = 0.5f;
    int32_t insertMargin_ = 10;
    int32_t selectedBand_ = -1;
    int32_t grabbed_ = -1;
    bool grabTried_ = false;
    int32_t changeFlags_ = 0;
    int32_t mouseFlag_ = 0;
    bool autoInsert_ = false, lockOuterEdges_ = false;
    bool showSelection_ = false, soloSelected_ = false, interactive_ = true, enabledDisplay_ = true;
    bool sameColour_ = false, labelVisible_ = false, moved_ = false;
    vstgui::CRect plot_;
    std::vector<vstgui::CPoint> gainPoints_, edgePoints_;
    std::vector<vstgui::CRect> handleRects_;
    CScaleAxis frequencyAxis_;
    CScaleAxis levelAxis_;
    CGridLines grid_;
    CValueLabel label_;
    vstgui::CBitmap* background_;
    vstgui::CColor backgroundColour_{61, 61, 61, 255};
    vstgui::CColor selectionColour_{0, 200, 0, 255};
    vstgui::CColor enabledColour_{100, 255, 0, 255};
    vstgui::CColor disabledColour_{150, 150, 150, 255};
    vstgui::CColor handleFrame_{100, 100, 100, 255};
    vstgui::CColor handleFill_{200, 200, 200, 255};
    vstgui::CColor handleMark_{250, 250, 0, 255};
};

// The band display over two gain sets (set 0 active from the start).
class CMultibandFilterDisplay : public CBandDisplay {
public:
    CMultibandFilterDisplay(const vstgui::CRect& size, vstgui::CControlListener* listener, int32_t tag,
                            int32_t bands, int32_t sampleRate, vstgui::CBitmap* background);
    void selectGainSet(int32_t set);
    // Band gain of set 0, held to the level range.
    void setGainInSet0(int32_t band, float db);
    void setExtraColour(int32_t which, const vstgui::CColor& colour);
    int32_t gainSet() const { return active_; }

protected:
    std::vector<float>& activeGains() override { return active_ == 0 ? gains_ : set1_; }
    const std::vector<float>& activeGains() const override { return active_ == 0 ? gains_ : set1_; }

private:
    std::vector<float> set1_;
    int32_t active_ = 0;
    vstgui::CColor extra_[4] = {
        {255, 255, 255, 255}, {0, 150, 250, 255}, {197, 197, 197, 255}, {0, 100, 200, 255}};
};

} // namespace audio
