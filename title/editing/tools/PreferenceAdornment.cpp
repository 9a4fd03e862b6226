// Preference-driven visibility, blinking and named colours of the adornment base kinds.
#include "title/editing/tools/PreferenceAdornment.h"

#include <cmath>
#include <cstring>

#include "title/editing/tools/AdornmentManager.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/Structures.h"
#include "title/framework/WritableStructures.h"

namespace Lumaret::Implementation {

namespace {

// Reads an adornment's switches and named colours from the preferences and decides from them
// whether it can be seen. A change notice only marks the settings as stale and asks the owner for
// a redraw; the next Update walks the preference path and passes the structure found to
// ReadPreferences, which the multi-colour kind extends with its colours. Colours are stored by the
// position of their name, and an adornment whose colours all have zero alpha counts as invisible.
// Paths and names are held as pointers, so their strings must outlive the adornment.
constexpr char kColourKey[] = "colour";
const char* const kSingleColourNames[] = {kColourKey};

// A nonzero result from GetStructure is a failure and gives null. A child that is returned carries
// a reference the caller has to release.
Lumaret::ReadOnlyStructure* Child(Lumaret::ReadOnlyStructure* parent, const char* key) {
    Lumaret::ReadOnlyStructure* child = nullptr;
    if (static_cast<Lumaret::KeyAccess::Read::ReadOnlyHighLevelTypes*>(parent)->GetStructure(key, &child) !=
        0) {
        return nullptr;
    }
    return child;
}

} // namespace

// Rounds to the nearest step, so 0.5 gives 128. Values outside 0 to 1 wrap instead of being
// clamped: 2.0 gives 510 and then 254. Infinities and NaN give 0.
uint8_t ColourChannel(double value) {
    const double scaled = std::trunc(value * 255 + 0.5);
    if (!std::isfinite(scaled)) return 0;
    // The remainder is exact for every finite double: the low 8 bits of the integer, also past 64 bits.
    double low = std::fmod(scaled, 256.0);
    // fmod keeps the sign of its first operand: -1.0 gives -254, which becomes 2 here.
    if (low < 0) low += 256.0;
    return static_cast<uint8_t>(low);
}

PreferenceAdornment::PreferenceAdornment(const char* const* first, const char* const* last)
    : preferencePath_(first, last) {}

void PreferenceAdornment::Attach(AdornmentDrawingManager* owner, int32_t handle, int32_t group) {
    owner_ = owner;
    handle_ = handle;
    group_ = group;
}

bool PreferenceAdornment::IsVisible() {
    return BaseVisible();
}

void PreferenceAdornment::RequestRedraw() {
    // Without an owner there is nobody to tell, and the request is dropped.
    if (owner_ != nullptr) owner_->MarkDirty(handle_);
}

void PreferenceAdornment::Show() {
    Notify([&] { shown_ = true; });
}

void PreferenceAdornment::Hide() {
    Notify([&] { shown_ = false; });
}

void PreferenceAdornment::SetBlinkPhase(bool phase) {
    Notify([&] { blinkPhase_ = phase; });
}

void PreferenceAdornment::PreferencesChanged() {
    // Further notices before the next Update change nothing, so a burst of them asks for one
    // redraw.
    if (preferencesStale_) return;
    preferencesStale_ = true;
    RequestRedraw();
}

bool FindAdornmentStructure(const char* const* first, const char* const* last,
                            Lumaret::ReadOnlyStructure** found) {
    *found = nullptr;
    Lumaret::Structure* const group = GetAdornmentPreferences();
    // False means there are no preferences at all. A path that breaks off returns true with a null
    // structure, and Update treats the two differently.
    if (group == nullptr) return false;
    Lumaret::ReadOnlyStructure* here = group;
    // The extra reference lets the loop release every level alike while the group keeps its own
    // until the end. An empty path therefore returns the group itself, and the caller has to
    // release whatever is found.
    here->AddRef();
    for (const char* const* key = first; key != last; ++key) {
        Lumaret::ReadOnlyStructure* const next = *key != nullptr ? Child(here, *key) : nullptr;
        here->Release();
        here = next;
        if (here == nullptr) break;
    }
    group->Release();
    *found = here;
    return true;
}

void PreferenceAdornment::Update() {
    if (!preferencesStale_) return;
    Lumaret::ReadOnlyStructure* here = nullptr;
    // Without preferences the earlier settings stay as they are. A missing structure, in contrast,
    // reaches ReadPreferences as null and switches the adornment off.
    if (FindAdornmentStructure(preferencePath_.data(), preferencePath_.data() + preferencePath_.size(),
                               &here)) {
        ReadPreferences(here);
        if (here != nullptr) here->Release();
    }
    // Cleared even when nothing could be read, so another attempt waits for the next
    // PreferencesChanged.
    preferencesStale_ = false;
}

Rect PreferenceAdornment::GetDisplayVisibleRect() {
    return owner_ != nullptr ? owner_->GetDisplayVisibleRect() : Rect{};
}

Rect PreferenceAdornment::GetVisibleRect() {
    return owner_ != nullptr ? owner_->GetVisibleRect() : Rect{};
}

void PreferenceAdornment::ReadPreferences(Lumaret::ReadOnlyStructure* structure) {
    if (structure == nullptr) {
        switchedOff_ = true;
        blinking_ = false;
        return;
    }
    bool on = false;
    // A value that cannot be read leaves the earlier setting alone.
    if (structure->GetBoolean("on", &on) == 0) switchedOff_ = !on;
    bool blinking = false;
    if (structure->GetBoolean("blinking", &blinking) == 0) blinking_ = blinking;
}

void PreferenceAdornment::SetPreferencePath(const char* const* first, const char* const* last) {
    preferencePath_.assign(first, last);
    PreferencesChanged();
}

MultiColourPreferenceAdornment::MultiColourPreferenceAdornment(const char* const* pathFirst,
                                                               const char* const* pathLast,
                                                               const char* const* namesFirst,
                                                               const char* const* namesLast)
    : PreferenceAdornment(pathFirst, pathLast), colourNames_(namesFirst, namesLast) {}

bool MultiColourPreferenceAdornment::AnyColourVisible() const {
    for (uint32_t colour : colours_) {
        if ((colour >> 24) != 0) return true;
    }
    return false;
}

bool MultiColourPreferenceAdornment::IsVisible() {
    return BaseVisible() && AnyColourVisible();
}

void MultiColourPreferenceAdornment::ReadPreferences(Lumaret::ReadOnlyStructure* structure) {
    PreferenceAdornment::ReadPreferences(structure);
    // Every name gets a slot, fully transparent until its colour has been read, so a missing or
    // incomplete colour does not keep its old value.
    colours_.assign(colourNames_.size(), 0);
    if (structure == nullptr) return;
    for (size_t i = 0; i < colourNames_.size(); ++i) {
        Lumaret::ReadOnlyStructure* const colour =
            colourNames_[i] != nullptr ? Child(structure, colourNames_[i]) : nullptr;
        if (colour == nullptr) continue;
        double red = 0, blue = 0, green = 0, alpha = 0;
        bool read = false;
        {
            // One lock spans the four reads so that they belong to the same colour. Its block ends
            // before Release, as the lock must not outlast the structure.
            ReadLock lock(colour);
            read = colour->GetReal("red", &red) == 0 && colour->GetReal("blue", &blue) == 0 &&
                   colour->GetReal("green", &green) == 0 && colour->GetReal("alpha", &alpha) == 0;
        }
        colour->Release();
        if (!read) continue;
        // Packed as alpha, red, green, blue from the top byte down: alpha 1, red 1, green 0.5 and
        // blue 0 give 0xFFFF8000.
        colours_[i] = uint32_t{ColourChannel(alpha)} << 24 | uint32_t{ColourChannel(red)} << 16 |
                      uint32_t{ColourChannel(green)} << 8 | uint32_t{ColourChannel(blue)};
    }
}

uint32_t MultiColourPreferenceAdornment::GetColour(const char* name) {
    if (name == nullptr) return 0;
    for (size_t i = 0; i < colourNames_.size(); ++i) {
        if (colourNames_[i] == nullptr || std::strcmp(colourNames_[i], name) != 0) continue;
        // New names may already be set while the colours still await the next Update, so the index
        // is checked against the colour list too.
        return i < colours_.size() ? colours_[i] : 0;
    }
    return 0;
}

void MultiColourPreferenceAdornment::SetColourNames(const char* const* first, const char* const* last) {
    colourNames_.assign(first, last);
    PreferencesChanged();
}

SingleColourPreferenceAdornment::SingleColourPreferenceAdornment(const char* const* pathFirst,
                                                                 const char* const* pathLast)
    : MultiColourPreferenceAdornment(pathFirst, pathLast, std::begin(kSingleColourNames),
                                     std::end(kSingleColourNames)) {}

} // namespace Lumaret::Implementation
