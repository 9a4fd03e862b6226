// The base kinds of every concrete adornment: PreferenceAdornment, whose visibility and blinking come
// from the user's adornment preferences ("on", "blinking" in its own structure below "CG Preferences" /
// "adornments"), and MultiColourPreferenceAdornment, which adds colours named in those preferences.
#pragma once

#include <cstdint>
#include <vector>

#include "title/editing/tools/AdornmentInterface.h"

namespace Lumaret {
class ReadOnlyStructure;
}

namespace Lumaret::Implementation {

class PreferenceAdornment : public BasicAdornment {
public:
    // The path of key names (static text, not owned) from the adornment preferences to this
    // adornment's own structure; an empty path names the adornment preferences themselves.
    PreferenceAdornment(const char* const* first, const char* const* last);

    AdornmentDrawingManager* GetOwner() override { return owner_; }
    int32_t GetHandle() override { return handle_; }
    int32_t GetGroup() override { return group_; }
    Lumaret::InteractiveHost* GetHost() override { return host_; }
    void Attach(AdornmentDrawingManager* owner, int32_t handle, int32_t group) override;
    void SetHost(Lumaret::InteractiveHost* host) override { host_ = host; }
    bool IsVisible() override;
    void Show() override;
    void Hide() override;
    void SetBlinkPhase(bool phase) override;
    void SetScale(double scaleX, double scaleY) override {
        (void)scaleX;
        (void)scaleY;
    }
    void SetVisibleRect(const Rect& rect) override { (void)rect; }
    void PreferencesChanged() override;
    void Update() override;
    bool AddLayoutExtent(std::vector<Rect>& rects) override {
        (void)rects;
        return false;
    }
    bool AddDisplayExtent(std::vector<Rect>& rects) override {
        (void)rects;
        return false;
    }
    void DrawSpan(uint32_t* pixels, int32_t x, int32_t count, int32_t y) override {
        (void)pixels;
        (void)x;
        (void)count;
        (void)y;
    }

    // The owner's visible rectangle in display pixels / layout units; all zeros without an owner.
    virtual Rect GetDisplayVisibleRect();
    virtual Rect GetVisibleRect();
    // Takes this adornment's settings from its structure (null: none found).
    virtual void ReadPreferences(Lumaret::ReadOnlyStructure* structure);

    void SetPreferencePath(const char* const* first, const char* const* last);

    // For tests and kinds: the state the preferences set.
    bool Shown() const { return shown_; }
    bool Blinking() const { return blinking_; }
    bool SwitchedOff() const { return switchedOff_; }
    bool PreferencesStale() const { return preferencesStale_; }

protected:
    // The visibility of the base rule alone: shown, in phase when blinking, and not switched off.
    bool BaseVisible() const { return shown_ && (!blinking_ || blinkPhase_) && !switchedOff_; }
    // MarkDirty for the handle, with an owner.
    void RequestRedraw();
    // Evaluates visibility around a change and asks for a redraw when it changed.
    template <class Change> void Notify(Change change) {
        const bool before = IsVisible();
        change();
        if (IsVisible() != before) RequestRedraw();
    }

private:
    AdornmentDrawingManager* owner_ = nullptr;
    int32_t handle_ = 0;
    int32_t group_ = 0;
    Lumaret::InteractiveHost* host_ = nullptr;
    bool shown_ = false;
    bool blinkPhase_ = true;
    bool blinking_ = false;
    bool switchedOff_ = false;
    std::vector<const char*> preferencePath_;
    bool preferencesStale_ = true;
};

class MultiColourPreferenceAdornment : public PreferenceAdornment {
public:
    // The path as for PreferenceAdornment; the colour names (static text) are the kind's.
    MultiColourPreferenceAdornment(const char* const* pathFirst, const char* const* pathLast,
                                   const char* const* namesFirst, const char* const* namesLast);

    // The base rule, and at least one colour with a non-zero alpha.
    bool IsVisible() override;
    void ReadPreferences(Lumaret::ReadOnlyStructure* structure) override;
    // 0 for a name that is not the kind's, or before the first read.
    virtual uint32_t GetColour(const char* name);

    void SetColourNames(const char* const* first, const char* const* last);
    const std::vector<uint32_t>& Colours() const { return colours_; }

protected:
    bool AnyColourVisible() const;

private:
    std::vector<const char*> colourNames_;
    std::vector<uint32_t> colours_;
};

// The kinds with the single colour named "colour".
class SingleColourPreferenceAdornment : public MultiColourPreferenceAdornment {
public:
    SingleColourPreferenceAdornment(const char* const* pathFirst, const char* const* pathLast);
};

// Walks the path of key names below the adornment preferences: false when the preferences are
// missing; otherwise *found is the structure at the path with one reference, null when a key is missing.
bool FindAdornmentStructure(const char* const* first, const char* const* last,
                            Lumaret::ReadOnlyStructure** found);

// One channel of a preference colour: the low 8 bits of the integer part of value x 255 + 0.5,
// truncated toward zero (values above 1 wrap); NaN and infinities give 0.
uint8_t ColourChannel(double value);

} // namespace Lumaret::Implementation
